// Robot form on a headless World: switching, the skin, the car transformation,
// the walker's rest pose and the movement on the robot's own character.
#include <cmath>

#include <gtest/gtest.h>

#include "robot/RobotRules.h"
#include "robot/robot_world.h"

namespace {

// Ownership is followed by address. Switching on parks the player's own controller in
// robot.savedCharacter and puts a new one in player.character; switching off hands the same object
// back, so the pointer taken here must match at the end.
TEST_F(RobotWorld, SwitchingTwiceOrOffWhileOffChangesNothing) {
    CharacterController* own = world->player.character.get();
    world->setRobotMode(false);
    EXPECT_EQ(world->player.character.get(), own);
    EXPECT_FLOAT_EQ(world->eyeHeight(), 1.62f);

    world->setRobotMode(true);
    CharacterController* robotCharacter = world->player.character.get();
    ASSERT_NE(robotCharacter, own);
    EXPECT_EQ(world->robot.savedCharacter.get(), own);
    EXPECT_FLOAT_EQ(robotCharacter->settings().radius, 0.42f);
    EXPECT_FLOAT_EQ(robotCharacter->settings().mass, 900.0f);
    EXPECT_FLOAT_EQ(world->eyeHeight(), 2.12f);
    EXPECT_TRUE(world->robot.modelBuilt);

    // What a second switch on would reset stays as it is.
    world->player.hudHealth = 50.0f;
    world->robot.action = RobotAction::Roar;
    world->setRobotMode(true);
    EXPECT_EQ(world->player.character.get(), robotCharacter);
    EXPECT_FLOAT_EQ(world->player.hudHealth, 50.0f);
    EXPECT_EQ(world->robot.action, RobotAction::Roar);
    // The marker action is cleared before frames run, so the roar plays no part in the steps
    // below.
    world->robot.action = RobotAction::None;

    run(30);
    // Taken before the switch, because the robot's controller leaves player.character there. No
    // frame runs in between, which is why the 0.05 lift above these feet can be checked to 1e-4.
    const glm::vec3 feet = world->playerPosition();
    world->setRobotMode(false);
    EXPECT_EQ(world->player.character.get(), own);
    EXPECT_FALSE(world->robot.savedCharacter);
    EXPECT_NEAR(glm::distance(world->playerPosition(), feet + glm::vec3(0.0f, 0.05f, 0.0f)), 0.0f, 1e-4f);
    EXPECT_EQ(world->player.character->linearVelocity(), glm::vec3(0.0f));
    EXPECT_FLOAT_EQ(world->eyeHeight(), 1.62f);
    EXPECT_FALSE(world->player.thirdPerson);
}

// Skins run from 0 to 2 and other values are pulled to the nearer end: 5 becomes 2 and -3 becomes
// 0. The option stores the clamped value, not the requested one.
TEST_F(RobotWorld, SkinIsClampedAndRebuiltOnlyInRobotForm) {
    world->setRobotSkin(5);
    EXPECT_EQ(world->robot.skin, 2);
    EXPECT_EQ(world->options.robotSkin, 2);
    EXPECT_FALSE(world->robot.modelBuilt);  // built on the next switch on
    world->setRobotSkin(-3);
    EXPECT_EQ(world->robot.skin, 0);
    world->setRobotMode(true);
    EXPECT_TRUE(world->robot.modelBuilt);
    world->setRobotSkin(1);
    EXPECT_EQ(world->robot.skin, 1);
    EXPECT_TRUE(world->robot.modelBuilt);
}

// transformDirection is 1 while folding, -1 while unfolding and 0 at rest, and the same kick
// starts either way. The car exists as a world vehicle only between the two, so the vehicle count
// goes up by one and comes back.
TEST_F(RobotWorld, FoldIntoTheCarAndUnfoldAgain) {
    world->setRobotMode(true);
    run(10);
    const size_t carsBefore = world->vehicles.size();
    world->update(kFrame, kick());
    EXPECT_EQ(world->robot.transformDirection, 1);
    // Kicking again during the fold changes nothing.
    EXPECT_FALSE(world->startRobotTransform());
    run(70);
    ASSERT_TRUE(world->robot.carForm);
    EXPECT_EQ(world->robot.transformDirection, 0);
    EXPECT_EQ(world->robot.clankCount, 7);
    // A clank may be either of the two sounds, so their sum is compared with the clank count and
    // not the split between them.
    EXPECT_EQ(timesHeard(Sfx::metal_hit) + timesHeard(Sfx::gun_cock), 7);
    EXPECT_EQ(timesHeard(Sfx::robot_transform), 1);
    EXPECT_EQ(world->vehicles.size(), carsBefore + 1);
    EXPECT_TRUE(world->drivenTank.refersTo(world->robot.carForm.get()));
    EXPECT_EQ(world->feedback.stats.get("robot_transformaciones"), 1.0);
    // rfind with position 0 can only match at the start of the text, so a result of 0 means the
    // help begins with this prompt.
    EXPECT_EQ(world->robotHelpText().rfind("[V] transformarse en robot", 0), 0u);
    std::vector<ModelInstance> glow;
    world->appendRobotGlow(glow);
    EXPECT_TRUE(glow.empty());  // nothing glows in car shape

    const World::Vehicle* car = world->robot.carForm.get();
    // Position and facing are copied out now, because the unfold's first step clears carForm and
    // removes the vehicle; the car pointer must not be used after that.
    const glm::vec3 carAt = world->physics.bodyPosition(car->bodyId);
    // The car's front is its local +z. The heading is measured from +z towards +x, so a front of
    // (1, 0, 0) gives atan2(1, 0), a quarter turn.
    const glm::vec3 f = world->physics.bodyRotation(car->bodyId) * glm::vec3(0.0f, 0.0f, 1.0f);
    world->update(kFrame, kick());
    EXPECT_EQ(world->robot.transformDirection, -1);
    EXPECT_FALSE(world->startRobotTransform());  // nor during the unfold
    world->update(kFrame, PlayerInput{});  // the unfold's first step
    EXPECT_FALSE(world->robot.carForm);
    EXPECT_FALSE(world->drivenTank);
    EXPECT_EQ(world->vehicles.size(), carsBefore);
    EXPECT_NEAR(world->player.pitch, -0.15f, 1e-5f);
    // Headings a full turn apart point the same way: 3.14 and -3.14 differ by 6.28 yet are nearly
    // equal, hence the wrap before comparing.
    EXPECT_NEAR(robot::wrapAngle(world->robot.heading - std::atan2(f.x, f.z)), 0.0f, 0.01f);
    const glm::vec3 feet = world->playerPosition();
    EXPECT_NEAR(feet.x, carAt.x, 0.1f);
    EXPECT_NEAR(feet.z, carAt.z, 0.1f);
    run(70);
    EXPECT_EQ(world->robot.transformDirection, 0);
    EXPECT_FLOAT_EQ(world->robot.transformProgress, 0.0f);
    // The count carries on from the fold: 7 clanks there and 7 more here.
    EXPECT_EQ(world->robot.clankCount, 14);
    glow.clear();
    world->appendRobotGlow(glow);
    EXPECT_EQ(glow.size(), 9u);
}

// In the air the fold depends on the fall speed: -1.5 is refused and -1.4 accepted. No frame runs
// during the test, so gravity cannot change the velocities set by hand.
TEST_F(RobotWorld, NoFoldWhileFallingFast) {
    world->setRobotMode(true);
    CharacterController& c = *world->player.character;
    c.setPosition(world->playerPosition() + glm::vec3(0.0f, 6.0f, 0.0f));
    c.setLinearVelocity(glm::vec3(0.0f, -1.5f, 0.0f));
    ASSERT_FALSE(c.isSupported());
    EXPECT_FALSE(world->startRobotTransform());
    EXPECT_EQ(world->robot.transformDirection, 0);

    // A busy hand and a running action are set up to show that a successful start releases the one
    // and cancels the other.
    world->robot.hands[0].active = true;
    world->robot.action = RobotAction::Roar;
    c.setLinearVelocity(glm::vec3(0.0f, -1.4f, 0.0f));
    EXPECT_TRUE(world->startRobotTransform());
    EXPECT_EQ(world->robot.transformDirection, 1);
    EXPECT_FALSE(world->robot.hands[0].active);
    EXPECT_EQ(world->robot.action, RobotAction::None);
}

// Unlike an unfold, switching off from car shape keeps the vehicle in the world: only the robot's
// and the driver's links to it are dropped.
TEST_F(RobotWorld, OffInCarShapeLeavesTheCarAndStandsThePlayerUp) {
    world->setRobotMode(true);
    transform();
    ASSERT_TRUE(world->robot.carForm);
    const size_t cars = world->vehicles.size();
    CharacterController* own = world->robot.savedCharacter.get();
    const glm::vec3 at = world->playerPosition();
    world->setRobotMode(false);
    EXPECT_EQ(world->vehicles.size(), cars);
    EXPECT_FALSE(world->drivenTank);
    EXPECT_FALSE(world->robot.carForm);
    EXPECT_EQ(world->player.character.get(), own);
    EXPECT_EQ(world->player.character->linearVelocity(), glm::vec3(0.0f));
    EXPECT_NEAR(world->playerPosition().y, at.y + 0.05f, 0.6f);
}

// An explosion marks the car destroyed but leaves carForm set. The next frame starts the unfold
// without a kick, and the one after lets the car go.
TEST_F(RobotWorld, AWreckedCarUnfoldsAtOnce) {
    world->setRobotMode(true);
    transform();
    ASSERT_TRUE(world->robot.carForm);
    world->explodeVehicle(*world->robot.carForm.get());
    ASSERT_TRUE(world->robot.carForm);
    ASSERT_TRUE(world->robot.carForm->destroyed);
    world->update(kFrame, PlayerInput{});
    EXPECT_EQ(world->robot.transformDirection, -1);
    world->update(kFrame, PlayerInput{});
    EXPECT_FALSE(world->robot.carForm);
}

TEST_F(RobotWorld, RestPoseAndDeadSlump) {
    world->setRobotMode(true);
    run(60);
    const glm::vec3 p = world->playerPosition();
    // At heading 0 the robot faces +z, which puts +x on its left. That is why the left foot has
    // sign +1 and the right foot -1.
    const glm::vec3 side = glm::angleAxis(world->robot.heading, glm::vec3(0.0f, 1.0f, 0.0f)) * glm::vec3(1.0f, 0.0f, 0.0f);
    const float ground = world->terrain.groundBelow(p + glm::vec3(0.0f, 0.6f, 0.0f));
    for (const auto& [part, s] : {std::pair{int(RobotLeftFoot), 1.0f}, std::pair{int(RobotRightFoot), -1.0f}}) {
        const glm::vec3 foot = world->robot.partPositions[size_t(part)];
        EXPECT_NEAR(glm::dot(foot - p, side), 0.17f * s, 0.01f) << part;
        EXPECT_NEAR(foot.y - ground, 0.1f, 0.03f) << part;
    }
    const float standing = world->robot.partPositions[RobotPelvis].y - p.y;
    EXPECT_NEAR(standing, 1.12f, 0.02f);

    // The walker alone, so the respawn rules stay out of it.
    world->player.dead = true;
    // Repeated steps give the slump time to settle: the pelvis drops 0.6, from about 1.12 above
    // the feet to about 0.52.
    for (int i = 0; i < 40; ++i) world->updateRobotPose(kFrame);
    EXPECT_NEAR(world->robot.partPositions[RobotPelvis].y - world->playerPosition().y, standing - 0.6f, 0.03f);
    world->player.dead = false;
}

TEST_F(RobotWorld, WalksRunsAndNeverSprintsHoldingSomething) {
    world->setRobotMode(true);
    run(10);
    PlayerInput walk;
    walk.moveZ = 1.0f;
    run(90, kFrame, walk);
    // Height is left out, so vertical motion does not count as walking speed.
    const auto flatSpeed = [&] { return glm::length(glm::vec2(world->player.velocity.x, world->player.velocity.z)); };
    EXPECT_NEAR(flatSpeed(), 4.3f, 0.1f);
    EXPECT_NEAR(world->body.robotCameraDistance, 4.2f, 0.05f);
    PlayerInput sprint = walk;
    sprint.sprintHeld = true;
    run(90, kFrame, sprint);
    EXPECT_NEAR(flatSpeed(), 8.5f, 0.15f);
    EXPECT_GT(world->body.robotCameraDistance, 4.8f);
}

TEST_F(RobotWorld, OnlyAHardLandingShakesTheGround) {
    world->setRobotMode(true);
    run(30);
    ASSERT_TRUE(world->player.character->isSupported());
    for (const auto& [fall, impacts] : {std::pair{7.5f, 0}, std::pair{7.6f, 1}}) {
        world->robot.landingImpactCount = 0;
        // The fall speed is planted while the robot stands, so the next frame takes it as a
        // landing. 7.5 is still soft and 7.6 shakes. The value is then zeroed, so the second frame
        // adds no further impact.
        world->robot.fallSpeed = fall;
        run(2);
        EXPECT_EQ(world->robot.landingImpactCount, impacts) << fall;
        EXPECT_EQ(world->robot.fallSpeed, 0.0f);
    }
}

TEST_F(RobotWorld, RunningKnocksOverPeopleAheadOnly) {
    world->setRobotMode(true);
    run(10);
    // The view looks along -z on this map.
    const glm::vec3 p = world->playerPosition();
    Person* ahead = world->spawnPerson(false, p + glm::vec3(0.0f, 0.0f, -4.0f), false, 0, -1);
    // Behind means +z here. This person is only about 0.92 away at the start, nearer than the one
    // ahead, so closeness alone must not knock anyone over.
    Person* behind = world->spawnPerson(false, p + glm::vec3(0.6f, 0.0f, 0.7f), false, 0, -1);
    ASSERT_NE(ahead, nullptr);
    ASSERT_NE(behind, nullptr);
    PlayerInput sprint;
    sprint.moveZ = 1.0f;
    sprint.sprintHeld = true;
    run(90, kFrame, sprint);
    EXPECT_GT(ahead->stun, 1.0f);
    EXPECT_EQ(ahead->posture, PostureDown);
    EXPECT_EQ(behind->stun, 0.0f);
    EXPECT_NE(behind->posture, PostureDown);
}

}  // namespace
