// God mode on a headless World: the switch with its camera and civilians, tool
// and category selection, the time modes, the cinema path and the orbit, and the
// frame's keys while the camera plays.
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "god/GodTools.h"
#include "modes/GameMode.h"
#include "people/Person.h"
#include "voxel/Skeleton.h"
#include "world/world_test_support.h"

namespace {

class GodModeWorld : public HeadlessWorld {
protected:
    void SetUp() override {
        HeadlessWorld::SetUp();
        world->selfTest.holdGodInput = true;
    }
    // One god-mode frame of the World with that input.
    void frame(const GodInput& in = GodInput{}) {
        world->god.input = in;
        world->update(kFrame, PlayerInput{});
    }
    int peopleCount() const { return int(world->people.list.size()); }
};

}  // namespace

TEST_F(GodModeWorld, SwitchingOnPlacesTheCameraBehindThePlayerWithEightCiviliansAhead) {
    world->player.yaw = 0.7f;
    world->player.pitch = 0.0f;
    const glm::vec3 e = world->eyePosition();
    const glm::vec3 h = glm::normalize(glm::vec3(std::sin(0.7f), 0.0f, std::cos(0.7f)));
    world->setGodMode(true);
    EXPECT_TRUE(world->isGodMode());
    const glm::vec3 expected = e - 5.0f * h + glm::vec3(0.0f, 3.5f, 0.0f);
    EXPECT_NEAR(glm::length(world->god.cameraEye - expected), 0.0f, 0.01f);
    EXPECT_NEAR(world->god.cameraYaw, 0.7f, 1e-3f);
    EXPECT_FLOAT_EQ(world->god.cameraPitch, -0.4f);
    EXPECT_FLOAT_EQ(world->options.fov, 70.0f);
    EXPECT_EQ(world->god.godTimeMode, GodTimeMode::Normal);
    EXPECT_TRUE(world->scenario.fixedCamera);

    ASSERT_EQ(peopleCount(), 8);
    const glm::vec3 c = e + 4.0f * h;
    for (const PersonPtr& person : world->people.list) {
        const float d = glm::length(glm::vec2(person->position.x - c.x, person->position.z - c.z));
        EXPECT_GE(d, 2.0f - 1e-3f);
        EXPECT_LE(d, 6.0f + 1e-3f);
        EXPECT_FALSE(person->isZombie);
    }
    // Again: eight more, the camera placed again.
    world->setGodMode(true);
    EXPECT_EQ(peopleCount(), 16);

    world->setGodMode(false);
    EXPECT_FALSE(world->isGodMode());
    EXPECT_FALSE(world->scenario.fixedCamera);
}

TEST_F(GodModeWorld, LookingStraightUpStillGivesAFiniteCamera) {
    for (float pitch : {1.5707963f, -1.5707963f}) {
        world->player.yaw = 0.0f;
        world->player.pitch = pitch;
        world->setGodMode(true);
        const glm::vec3 eye = world->god.cameraEye;
        EXPECT_TRUE(std::isfinite(eye.x) && std::isfinite(eye.y) && std::isfinite(eye.z));
        EXPECT_TRUE(std::isfinite(world->god.cameraYaw));
        EXPECT_NEAR(eye.y - world->eyePosition().y, 3.5f, 0.05f);
    }
}

TEST_F(GodModeWorld, SelectionFollowsItsRules) {
    world->setGodMode(true);
    struct Step {
        const char* what;
        int category;  // -2: select a tool instead
        int tool;
        int wheelSign;  // instead of a selection: a wheel frame
        bool next;      // instead: the next-tool key
        int expectCategory;
        int expectTool;
    };
    const Step steps[] = {
        {"tool 3 in category 0", -2, 3, 0, false, 0, 3},
        {"the same tool again", -2, 3, 0, false, 0, 3},
        {"a tool past the end", -2, 6, 0, false, 0, 3},
        {"category 6 is ignored", 6, 0, 0, false, 0, 3},
        {"category -1 is ignored", -1, 0, 0, false, 0, 3},
        {"wheel up in category 0 gives 5", -3, 0, 1, false, 5, 0},
        {"wheel down wraps to 0", -3, 0, -1, false, 0, 3},
        {"category 0 kept its tool; next tool", -3, 0, 0, true, 0, 4},
        {"next tool", -3, 0, 0, true, 0, 5},
        {"next tool wraps", -3, 0, 0, true, 0, 0},
        {"category 2", 2, 0, 0, false, 2, 0},
        {"tool 7 in category 2", -2, 7, 0, false, 2, 7},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.category >= -1) {
            world->selectGodCategory(s.category);
        } else if (s.category == -2) {
            world->selectGodTool(s.tool);
        } else {
            GodInput in;
            in.wheel = float(s.wheelSign);
            in.reloadPressed = s.next;
            frame(in);
        }
        EXPECT_EQ(world->godCategory(), s.expectCategory);
        EXPECT_EQ(world->selectedGodTool(), s.expectTool);
    }
}

TEST_F(GodModeWorld, TimeKeysToggleSlowAndFrozen) {
    world->setGodMode(true);
    struct Step {
        bool t, space;
        GodTimeMode expect;
    };
    const Step steps[] = {
        {true, false, GodTimeMode::Slow},   {true, false, GodTimeMode::Normal}, {false, true, GodTimeMode::Frozen},
        {true, false, GodTimeMode::Slow},   {false, true, GodTimeMode::Frozen}, {false, true, GodTimeMode::Normal},
        {true, true, GodTimeMode::Frozen},
    };
    for (const Step& s : steps) {
        GodInput in;
        in.slowMotionPressed = s.t;
        in.spacePressed = s.space;
        frame(in);
        EXPECT_EQ(world->god.godTimeMode, s.expect);
    }
    // Frozen: the world stands still while the camera still flies.
    const float clock = world->time.clock;
    const glm::vec3 eye = world->god.cameraEye;
    GodInput fly;
    fly.fly = glm::vec3(0.0f, 0.0f, 1.0f);
    frame(fly);
    EXPECT_FLOAT_EQ(world->time.clock, clock);
    EXPECT_GT(glm::length(world->god.cameraEye - eye), 0.05f);
}

TEST_F(GodModeWorld, KeyframesStoreTheShortTurnAndOneKeyNeverPlays) {
    world->setGodMode(true);
    world->god.cameraYaw = 3.0f;
    world->addCinemaKeyframe();
    world->toggleCinemaPlayback();
    EXPECT_FALSE(world->isCinemaPlaying());
    EXPECT_FLOAT_EQ(world->cinemaProgress(), 0.0f);

    world->god.cameraYaw = -3.0f;
    world->addCinemaKeyframe();
    ASSERT_EQ(world->cinemaKeyframeCount(), 2);
    EXPECT_NEAR(world->god.cinemaKeys[1].yaw, 3.28318f, 1e-5f);
    EXPECT_FLOAT_EQ(world->god.cameraYaw, -3.0f);  // the camera's own yaw is kept
}

TEST_F(GodModeWorld, ThePathPlaysFromTheFirstKeyToTheLastAndStops) {
    world->setGodMode(true);
    const glm::vec3 a(0.0f, 6.0f, 0.0f), b(12.0f, 8.0f, 4.0f);
    world->setGodCamera(a, a + glm::vec3(0.0f, 0.0f, 1.0f));
    frame(GodInput{});
    world->god.cameraEye = a;
    world->addCinemaKeyframe();
    world->god.cameraEye = b;
    world->addCinemaKeyframe();
    GodInput play;
    play.enterPressed = true;
    frame(play);
    ASSERT_TRUE(world->isCinemaPlaying());
    EXPECT_NEAR(glm::length(world->god.cameraEye - a), 0.0f, 0.01f);  // eased: barely moved
    EXPECT_GT(world->cinemaProgress(), 0.0f);
    for (int i = 0; i < 90; ++i) frame(GodInput{});  // 1.5 s of the 3 s path
    EXPECT_NEAR(world->cinemaProgress(), 91.0f / 180.0f, 0.01f);
    for (int i = 0; i < 120; ++i) frame(GodInput{});
    EXPECT_FALSE(world->isCinemaPlaying());
    EXPECT_FLOAT_EQ(world->cinemaProgress(), 0.0f);
    EXPECT_NEAR(glm::length(world->god.cameraEye - b), 0.0f, 0.01f);
}

TEST_F(GodModeWorld, DuringPlaybackClicksNumberKeysAndTheWheelDoNothing) {
    world->setGodMode(true);
    const int people = peopleCount();
    world->selectGodCategory(1);  // GENTE: CIVIL
    world->god.cameraEye = glm::vec3(0.0f, 6.0f, -8.0f);
    world->addCinemaKeyframe();
    world->god.cameraEye = glm::vec3(0.0f, 6.0f, 8.0f);
    world->addCinemaKeyframe();
    world->toggleCinemaPlayback();
    GodInput in;
    in.primaryPressed = in.primaryHeld = true;
    in.slot = 3;
    in.wheel = -1.0f;
    in.toolIndex = 2;
    for (int i = 0; i < 10; ++i) frame(in);
    EXPECT_TRUE(world->isCinemaPlaying());
    EXPECT_EQ(world->godCategory(), 1);
    EXPECT_EQ(world->selectedGodTool(), 0);
    EXPECT_EQ(peopleCount(), people);
}

TEST_F(GodModeWorld, OrbitKeepsItsRadiusAndCircles) {
    world->setGodMode(true);
    // Straight down at the ground: the centre right under the camera.
    world->setGodCamera(glm::vec3(0.0f, 12.0f, 0.0f), glm::vec3(0.0f, 0.0f, 0.0f));
    world->toggleGodOrbit();
    ASSERT_TRUE(world->god.orbiting);
    EXPECT_FLOAT_EQ(world->god.orbitRadius, 1.5f);
    EXPECT_TRUE(world->isGodCameraAnimated());
    const glm::vec3 centre = world->god.orbitCentre;
    frame(GodInput{});
    const glm::vec3 eye = world->god.cameraEye;
    EXPECT_NEAR(glm::length(glm::vec2(eye.x - centre.x, eye.z - centre.z)), 1.5f, 1e-3f);
    // It looks at the centre.
    const glm::vec3 toCentre = glm::normalize(centre - eye);
    EXPECT_GT(glm::dot(world->godCameraForward(), toCentre), 0.999f);
    // O again ends it.
    GodInput o;
    o.oPressed = true;
    frame(o);
    EXPECT_FALSE(world->god.orbiting);
    EXPECT_FALSE(world->isGodCameraAnimated());
}

TEST_F(GodModeWorld, PickRayThroughTheCentreIsTheForwardVector) {
    world->setGodMode(true);
    world->setGodCamera(glm::vec3(0.0f, 5.0f, 0.0f), glm::vec3(3.0f, 1.0f, 7.0f));
    EXPECT_GT(glm::dot(world->godPickRay(glm::vec2(0.0f)), world->godCameraForward()), 0.9999f);
    // The right edge of the screen is half the field of view times the aspect away.
    const glm::vec3 right = world->godPickRay(glm::vec2(1.0f, 0.0f));
    const float h = std::tan(70.0f * 0.017453292f * 0.5f) * (16.0f / 9.0f);
    EXPECT_NEAR(std::acos(glm::dot(right, world->godCameraForward())), std::atan(h), 1e-3f);
}

// ---------------------------------------------------------------------------
// Tools at the cursor
// ---------------------------------------------------------------------------
namespace {

// Where a world point shows in the picture, in the cursor's device coordinates:
// through the projection and view the render walk draws the god camera with.
glm::vec2 shownAt(const World& w, const glm::vec3& point) {
    const glm::mat4 proj = glm::perspective(glm::radians(w.options.fov), w.god.aspect, 0.1f, 1000.0f);
    const glm::mat4 view = glm::lookAt(w.scenario.fixedEye, w.scenario.fixedTarget, w.scenario.fixedUp);
    const glm::vec4 clip = proj * view * glm::vec4(point, 1.0f);
    return glm::vec2(clip) / clip.w;
}

glm::vec3 partCentre(const World& w, const Person& p, int part) {
    return w.physics.bodyPosition(p.parts[size_t(part)]->body);
}

}  // namespace

TEST_F(GodModeWorld, ThePickRayMeetsWhatThePictureShowsUnderTheCursor) {
    world->setGodMode(true);
    world->setGodCamera(glm::vec3(0.0f, 5.0f, 0.0f), glm::vec3(3.0f, 1.0f, 7.0f));
    frame();  // the fixed camera follows the god camera
    for (const float fov : {70.0f, 30.0f, 100.0f}) {
        world->options.fov = fov;
        for (const float aspect : {16.0f / 9.0f, 4.0f / 3.0f}) {
            world->god.aspect = aspect;
            for (const glm::vec2 cursor : {glm::vec2(0.9f, 0.8f), glm::vec2(-0.95f, -0.9f), glm::vec2(0.7f, -0.2f)}) {
                SCOPED_TRACE(testing::Message() << fov << " " << aspect << " " << cursor.x << "," << cursor.y);
                const glm::vec3 point = world->god.cameraEye + 9.0f * world->godPickRay(cursor);
                const glm::vec2 shown = shownAt(*world, point);
                EXPECT_NEAR(shown.x, cursor.x, 1e-3f);
                EXPECT_NEAR(shown.y, cursor.y, 1e-3f);
            }
        }
    }
}

// Time frozen by Space, at a few frames a second: COLGAR on a standing
// civilian's neck and CLAVAR on another's chest each tie the part clicked,
// and a click on the sky ties nothing.
TEST_F(GodModeWorld, WithTimeFrozenTheHangAndNailToolsTieThePartUnderTheCursor) {
    constexpr float kSlowFrame = 0.4f;
    world->setGodMode(true);
    for (int i = 0; i < 10; ++i) frame();
    GodInput pause;
    pause.spacePressed = true;
    world->god.input = pause;
    world->update(kSlowFrame, PlayerInput{});
    ASSERT_EQ(world->god.godTimeMode, GodTimeMode::Frozen);
    const float clock = world->time.clock;

    struct Case {
        int tool, person, part, kind;
    };
    const Case cases[] = {{2, 0, PartHead, 0}, {3, 1, PartChest, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        world->selectGodTool(c.tool);
        Person& person = *world->people.list[size_t(c.person)];
        ASSERT_EQ(person.posture, 0) << "standing";
        const size_t before = world->god.ropeTies.size();
        GodInput click;
        // A part's body sits at its joint with the part below: the head's is the
        // neck, and the chest's middle lies half-way to the abdomen's.
        const glm::vec3 aim = c.part == PartHead ? partCentre(*world, person, PartHead)
                                                 : 0.5f * (partCentre(*world, person, PartChest) +
                                                           partCentre(*world, person, PartAbdomen));
        click.cursor = shownAt(*world, aim);
        click.primaryPressed = click.primaryHeld = true;
        world->god.input = click;
        world->update(kSlowFrame, PlayerInput{});
        world->god.input = GodInput{};
        world->update(kSlowFrame, PlayerInput{});
        ASSERT_EQ(world->god.ropeTies.size(), before + 1);
        const RopeTie& tie = world->god.ropeTies.back();
        EXPECT_EQ(tie.person.get(), &person);
        EXPECT_EQ(tie.kind, c.kind);
        EXPECT_EQ(tie.partIndex, c.part);
    }
    GodInput sky;
    sky.cursor = glm::vec2(0.0f, 0.95f);
    sky.primaryPressed = true;
    world->god.input = sky;
    world->update(kSlowFrame, PlayerInput{});
    EXPECT_EQ(world->ropeCount(), 2);
    EXPECT_EQ(world->god.godTimeMode, GodTimeMode::Frozen);
    EXPECT_FLOAT_EQ(world->time.clock, clock);
}

// A grab near the picture's corner, at four frames a second, holds the person
// under the cursor and drags the held part along as the cursor moves.
TEST_F(GodModeWorld, AGrabFarFromTheCentreHoldsThePersonUnderTheCursor) {
    constexpr float kSlowFrame = 0.25f;
    world->setGodMode(true);
    world->setGodCamera(glm::vec3(0.0f, 6.0f, -14.0f), glm::vec3(0.0f, 2.0f, 0.0f));
    frame();
    // A civilian standing where the ray through a point near the corner meets the ground.
    const glm::vec2 corner(0.8f, -0.6f);
    const glm::vec3 ray = world->godPickRay(corner);
    glm::vec3 ground = world->god.cameraEye;
    while (ground.y > world->terrain.heightAt(ground.x, ground.z) && glm::length(ground - world->god.cameraEye) < 60.0f)
        ground += 0.05f * ray;
    Person* person = world->spawnPerson(false, ground + glm::vec3(0.0f, 0.05f, 0.0f), false, 0, -1);
    ASSERT_NE(person, nullptr);
    frame();
    const glm::vec2 at = shownAt(*world, partCentre(*world, *person, PartChest));
    ASSERT_GT(std::abs(at.x), 0.6f) << "far from the centre";

    GodInput grab;
    grab.cursor = at;
    grab.primaryPressed = grab.primaryHeld = true;
    world->god.input = grab;
    world->update(kSlowFrame, PlayerInput{});
    const GodHand& hand = world->god.hands[0];
    ASSERT_TRUE(hand.active);
    EXPECT_EQ(hand.person.get(), person);

    // Held while the cursor comes a third of the way to the centre: the part follows.
    GodInput hold;
    hold.primaryHeld = true;
    hold.cursor = at * (2.0f / 3.0f);
    const glm::vec3 start = partCentre(*world, *person, hand.part);
    for (int i = 0; i < 8; ++i) {
        world->god.input = hold;
        world->update(kSlowFrame, PlayerInput{});
    }
    ASSERT_TRUE(hand.active);
    const glm::vec3 held = partCentre(*world, *person, hand.part);
    EXPECT_LT(glm::distance(held, hand.target), 0.5f * glm::distance(start, hand.target));
    world->god.input = GodInput{};
    world->update(kSlowFrame, PlayerInput{});
    EXPECT_FALSE(hand.active);
}
