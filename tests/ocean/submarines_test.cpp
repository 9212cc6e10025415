// Submarines in a headless World over the flat test map (its floor at y = 0),
// with an open sea at 420 m laid over it: spawning afloat and on land, the
// ballast trim at rest (also under low gravity), diving at the commanded rate,
// and pruning the boarded submarine.
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "ocean/Submarines.h"
#include "world/world_test_support.h"

namespace {

constexpr float kSea = 420.0f;

class Submarines : public HeadlessWorld {
protected:
    void openSea() { world->water.setupOpenSea(kSea, 430.0f, 0.0f, 0.0f); }
    Submarine& spawn(const glm::vec3& at = glm::vec3(0.0f, 0.0f, 30.0f), float heading = 0.0f) {
        Submarine* sub = spawnSubmarine(*world, at, heading);
        EXPECT_NE(sub, nullptr);
        return *sub;
    }
    BodyId body(const Submarine& sub) const { return sub.hullObject->body; }
    glm::vec3 position(const Submarine& sub) const { return glm::vec3(world->physics.bodyTransform(body(sub))[3]); }
    float up(const Submarine& sub) const { return glm::normalize(glm::vec3(world->physics.bodyTransform(body(sub))[1])).y; }
    void seconds(float s) { run(int(s * 60.0f + 0.5f)); }
};

}  // namespace

TEST_F(Submarines, ASpawnedSubmarineTrimsToHalfAndFloatsAtItsRestDepthAlsoUnderLowGravity) {
    for (const bool lowGravity : {false, true}) {
        if (lowGravity) {  // a fresh World for the second round
            TearDown();
            SetUp();
        }
        openSea();
        if (lowGravity) world->setMutators(Mutator::LowGravity);
        Submarine& sub = spawn();
        EXPECT_NEAR(position(sub).y, kSea - kSubmarineRestDepth, 1e-3f);
        seconds(1.0f);
        EXPECT_NEAR(sub.systems.ballast, 0.5f, 1e-5f) << "low gravity " << lowGravity;
        seconds(7.0f);
        EXPECT_NEAR(position(sub).y, kSea - kSubmarineRestDepth, 0.12f) << "low gravity " << lowGravity;
        EXPECT_NEAR(world->physics.linearVelocity(body(sub)).y, 0.0f, 0.05f) << "low gravity " << lowGravity;
        EXPECT_GT(up(sub), 0.99f) << "low gravity " << lowGravity;
        EXPECT_EQ(sub.systems.battery, 1.0f);  // unmanned: nothing spent
    }
}

TEST_F(Submarines, ADiveCommandTakesItDownAtTheCommandedRate) {
    openSea();
    Submarine& sub = spawn();
    sub.externalControl = true;
    sub.diveInput = -1.0f;
    seconds(6.0f);
    // Fully flooded tanks command a 2.3 m/s sink once under.
    EXPECT_EQ(sub.systems.ballast, 1.0f);
    EXPECT_NEAR(world->physics.linearVelocity(body(sub)).y, -2.3f, 0.25f);
    EXPECT_NEAR(sub.systems.verticalSpeed, -2.3f, 0.25f);
    const float before = position(sub).y;
    seconds(2.0f);
    EXPECT_NEAR(before - position(sub).y, 4.6f, 0.5f);
    EXPECT_GT(up(sub), 0.97f);
    EXPECT_LT(sub.systems.battery, 1.0f);  // a pilot's script spends the battery

    // Neutral tanks hold it at its depth.
    sub.diveInput = 0.0f;
    seconds(4.0f);
    EXPECT_NEAR(world->physics.linearVelocity(body(sub)).y, 0.0f, 0.15f);
}

TEST_F(Submarines, OnLandItRestsOnTheFirstGroundBelow) {
    Submarine& sub = spawn(glm::vec3(0.0f, 0.0f, 30.0f), 0.7f);
    EXPECT_NEAR(position(sub).y, 1.41f, 0.02f);
    seconds(3.0f);
    EXPECT_NEAR(position(sub).y, 1.36f, 0.06f);
    EXPECT_GT(up(sub), 0.99f);
    EXPECT_EQ(sub.systems.depth, 0.0f);
}

TEST_F(Submarines, PruningTheBoardedSubmarineLeavesNoneBoardedAndRemovalEmptiesTheList) {
    openSea();
    Submarine& gone = spawn(glm::vec3(0.0f, 0.0f, 30.0f));
    Submarine& kept = spawn(glm::vec3(20.0f, 0.0f, 30.0f));
    submarineState(*world).boarded = Ref<Submarine>(&gone);
    gone.hullObject->destroyed = true;
    seconds(0.1f);
    ASSERT_EQ(submarineState(*world).list.size(), 1u);
    EXPECT_EQ(submarineState(*world).list[0].get(), &kept);
    EXPECT_FALSE(submarineState(*world).boarded);
    removeSubmarines(*world);
    EXPECT_TRUE(submarineState(*world).list.empty());
}
