// Blood pools on small hand-built terrains: where blood is kept or lost, the cap,
// spreading and running over edges, drying and stains, washing away, carved
// floors, the step's pacing, the footprint query, the index and the instances.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "destruction/BloodPools.h"
#include "terrain/Terrain.h"
#include "terrain/Water.h"
#include "terrain/terrain_fixture.h"

namespace {

// Runs the pools on floors built voxel by voxel, where results can be worked out by hand. Blood
// goes in through deposit, which takes a world point and checks the terrain, or through add, which
// takes a voxel as given. update then gathers time and, once 0.05 s is reached, spreads, removes
// and dries pools and appends stains to the list it is handed. Several tests keep amounts at or
// below 0.15625, where nothing spreads, so that ageing or removal can be seen alone.
constexpr float kS = 0.25f;
const glm::vec3 kRed(0.6f, 0.02f, 0.02f);
const glm::vec3 kDark(0.3f, 0.0f, 0.0f);

// A 16^3 grid at the origin: solid below level `top`, so pools lie at level `top`.
void buildFloor(Terrain& t, int top) {
    terraintest::makeGrid(t, 16, 16, 16);
    for (int x = 0; x < 16; ++x)
        for (int z = 0; z < 16; ++z)
            for (int y = 0; y < top; ++y) terraintest::set(t, x, y, z, 13);
}

// The world point on the floor in the middle of voxel column (x, z) at level y.
glm::vec3 floorPoint(int x, int y, int z) { return {(float(x) + 0.5f) * kS, float(y) * kS, (float(z) + 0.5f) * kS}; }

class PoolFloor : public ::testing::Test {
protected:
    void SetUp() override { buildFloor(terrain, 4); }

    // The pointer goes into the pool array, so use it before the next add, remove or step.
    const BloodPool* at(int x, int y, int z) const {
        const int32_t i = pools.find(x, y, z);
        return i < 0 ? nullptr : &pools.pools[size_t(i)];
    }
    float amount(int x, int y, int z) const {
        const BloodPool* p = at(x, y, z);
        return p ? p->amount : 0.0f;
    }
    // The default of 0.2 s is past the 0.05 s interval and equals the longest move, so a plain
    // call runs one full step.
    void step(float dt = 0.2f, float rain = 0.0f, const Water* water = nullptr) {
        pools.update(dt, terrain, water, rain, dried);
    }

    Terrain terrain;
    BloodPools pools;
    DriedStainList dried;
};

}  // namespace

// The point is raised by 2 cm before the lookup: 1.0 - 0.015 + 0.02 = 1.005 m, which is level 4 at
// 0.25 m a voxel. Without the lift it would fall in solid level 3 and the blood would be lost.
TEST_F(PoolFloor, BloodIsKeptOnlyInAnEmptyVoxelOverASolidOne) {
    terraintest::set(terrain, 8, 3, 8, 0);  // a hole in the floor
    struct Case {
        const char* what;
        glm::vec3 point;
        float amount;
        bool kept;
    };
    // Comparisons with NaN are false, so a test for amount <= 0 alone would let it in.
    const float nan = std::nanf("");
    const Case cases[] = {
        {"on the floor", floorPoint(4, 4, 4), 0.3f, true},
        {"just under the floor's top (2 cm up finds the pool voxel)", floorPoint(5, 4, 4) - glm::vec3(0, 0.015f, 0), 0.3f, true},
        {"in mid-air over a hole", floorPoint(8, 4, 8), 0.3f, false},
        {"in mid-air over the floor", floorPoint(4, 8, 4), 0.3f, false},
        {"inside the floor", floorPoint(4, 2, 4), 0.3f, false},
        {"outside the grid", glm::vec3(-1.0f, 1.0f, 1.0f), 0.3f, false},
        {"a point that is not a number", glm::vec3(nan, 1.0f, 1.0f), 0.3f, false},
        {"no blood", floorPoint(6, 4, 4), 0.0f, false},
        {"an amount that is not a number", floorPoint(6, 4, 4), nan, false},
    };
    for (const Case& c : cases) {
        pools.clear();
        pools.deposit(terrain, c.point, c.amount, kRed);
        EXPECT_EQ(pools.count(), c.kept ? 1 : 0) << c.what;
    }
}

TEST(BloodPoolCap, AtTheCapNewPoolsAreRefusedWhileExistingOnesStillGrow) {
    Terrain terrain;
    terraintest::makeGrid(terrain, 100, 4, 100);
    for (int x = 0; x < 100; ++x)
        for (int z = 0; z < 100; ++z) terraintest::set(terrain, x, 0, z, 13);
    BloodPools pools;
    ASSERT_EQ(pools.cap, 7000);
    // Fills rows z = 0 to 69, so row 80 is still free for the refused pools and (3, 0) already
    // holds 0.1.
    for (int i = 0; i < 7000; ++i) pools.deposit(terrain, floorPoint(i % 100, 1, i / 100), 0.1f, kRed);
    ASSERT_EQ(pools.count(), 7000);
    pools.deposit(terrain, floorPoint(50, 1, 80), 0.1f, kRed);
    EXPECT_EQ(pools.count(), 7000);
    EXPECT_EQ(pools.find(50, 1, 80), -1);
    EXPECT_EQ(pools.add(51, 1, 80, 0.1f, kRed), -1);
    pools.deposit(terrain, floorPoint(3, 1, 0), 0.4f, kRed);
    EXPECT_FLOAT_EQ(pools.pools[size_t(pools.find(3, 1, 0))].amount, 0.5f);
    EXPECT_EQ(pools.count(), 7000);
}

// One unit of amount stands 16 mm deep on a voxel, so 0.15625 is 2.5 mm. The limit itself does not
// spread; 0.16 does.
TEST_F(PoolFloor, OnlyAPoolDeeperThanTwoAndAHalfMillimetresSpreads) {
    struct Case {
        float amount;
        bool spreads;
    };
    for (const Case c : {Case{0.1f, false}, Case{0.15625f, false}, Case{0.16f, true}, Case{1.0f, true}}) {
        pools.clear();
        pools.add(8, 4, 8, c.amount, kRed);
        for (int i = 0; i < 10; ++i) step();
        EXPECT_EQ(amount(8, 4, 8) < c.amount, c.spreads) << c.amount;
    }
}

TEST_F(PoolFloor, SpreadingKeepsTheBloodAndMixesColoursByAmount) {
    pools.add(8, 4, 8, 2.0f, kRed);
    pools.add(9, 4, 8, 1.0f, kDark);
    EXPECT_FLOAT_EQ(pools.totalAmount(), 3.0f);
    // Pool 8 gives away about 1.66. Pool 9 weighs (2 - 1) / 2 = 0.5 against 1 for an empty
    // neighbour, so it gets about 0.24. Nothing comes back, since on one level blood flows only
    // towards a smaller amount.
    step();
    EXPECT_NEAR(pools.totalAmount(), 3.0f, 1e-4f);
    EXPECT_LT(amount(8, 4, 8), 2.0f);
    EXPECT_GT(amount(7, 4, 8), 0.0f);
    // The lighter pool took in red from its deeper neighbour.
    EXPECT_GT(at(9, 4, 8)->color.r, kDark.r);
}

TEST_F(PoolFloor, TwoEqualNeighboursExchangeNothing) {
    // Each can only flow to the other: the rest of its level is walled in.
    for (int x = 6; x <= 11; ++x) {
        terraintest::set(terrain, x, 4, 7, 13);
        terraintest::set(terrain, x, 4, 9, 13);
    }
    terraintest::set(terrain, 7, 4, 8, 13);
    terraintest::set(terrain, 10, 4, 8, 13);
    pools.add(8, 4, 8, 0.8f, kRed);
    pools.add(9, 4, 8, 0.8f, kDark);
    // 0.8 is deep enough to spread; what holds it back is that a level neighbour must hold
    // strictly less.
    for (int i = 0; i < 5; ++i) step();
    EXPECT_FLOAT_EQ(amount(8, 4, 8), 0.8f);
    EXPECT_FLOAT_EQ(amount(9, 4, 8), 0.8f);
    EXPECT_EQ(at(8, 4, 8)->color, kRed);
}

// A ledge at level 10 ends at x = 8; beyond it the floor lies `drop` voxels lower.
// Over a drop of up to six voxels blood runs down with weight 3 against the weight
// of at most 1 of a level neighbour; over seven or more it does not run.
TEST(BloodPoolEdges, BloodRunsOverADropOfUpToSixVoxelsWithWeightThree) {
    for (int drop = 1; drop <= 8; ++drop) {
        Terrain terrain;
        terraintest::makeGrid(terrain, 16, 16, 16);
        for (int x = 0; x < 16; ++x)
            for (int z = 0; z < 16; ++z) {
                const int top = x < 8 ? 10 : 10 - drop;  // first empty level
                for (int y = 0; y < top; ++y) terraintest::set(terrain, x, y, z, 13);
            }
        // Walls on both sides of the pool: one level neighbour (x = 6) and the edge.
        terraintest::set(terrain, 7, 10, 7, 13);
        terraintest::set(terrain, 7, 10, 9, 13);
        BloodPools pools;
        // With 1.0 here and nothing at x = 6, the level weight is (1 - 0) / 1 = 1, its largest,
        // against 3 for the edge. The ratio holds for a single step: in a second one the lower
        // pool, now about 0.32, would itself flow on.
        pools.add(7, 10, 8, 1.0f, kRed);
        DriedStainList dried;
        pools.update(0.1f, terrain, nullptr, 0.0f, dried);
        const int32_t below = pools.find(8, 10 - drop, 8);
        const int32_t level = pools.find(6, 10, 8);
        ASSERT_GE(level, 0) << drop;
        if (drop <= 6) {
            ASSERT_GE(below, 0) << drop;
            EXPECT_NEAR(pools.pools[size_t(below)].amount / pools.pools[size_t(level)].amount, 3.0f, 1e-4f) << drop;
        } else {
            EXPECT_EQ(below, -1) << drop;
            EXPECT_EQ(pools.count(), 2) << drop;
        }
    }
}

// One step without rain takes 0.0035 * 0.2 = 0.0007 from a pool over 40 s old. Such a pool goes
// once it is below 0.012, so 0.005 vanishes at once, while 0.15 drops to 0.1493 and stays. A
// younger pool loses nothing to drying and goes without a stain if it is below 0.002.
TEST_F(PoolFloor, DryingFollowsAgeAndRainAndLeavesAStainOnlyWithoutHeavyRain) {
    struct Case {
        const char* what;
        float age, amount, rain;
        bool stays, stain;
    };
    const Case cases[] = {
        {"young and thin: does not dry", 39.0f, 0.005f, 0.0f, true, false},
        {"young but almost nothing: gone without a stain", 39.0f, 0.0015f, 0.0f, false, false},
        {"old and thin: dries into a stain", 100.0f, 0.005f, 0.0f, false, true},
        {"old and thin in light rain: a stain", 100.0f, 0.005f, 0.29f, false, true},
        {"old and thin in rain of 0.3: no stain", 100.0f, 0.005f, 0.3f, false, false},
        {"old with blood left: still there", 100.0f, 0.15f, 0.0f, true, false},
    };
    for (const Case& c : cases) {
        pools.clear();
        dried.clear();
        const int32_t i = pools.add(5, 4, 5, c.amount, kRed);
        pools.pools[size_t(i)].age = c.age;
        step(0.2f, c.rain);
        EXPECT_EQ(pools.count() == 1, c.stays) << c.what;
        ASSERT_EQ(dried.size(), c.stain ? 1u : 0u) << c.what;
        if (c.stain) {
            EXPECT_EQ(dried[0].position, floorPoint(5, 4, 5)) << c.what;
            EXPECT_EQ(dried[0].color, kRed * 0.55f) << c.what;
        }
    }
}

TEST_F(PoolFloor, RainSpeedsUpTheDryingOfOldPools) {
    for (const float rain : {0.0f, 1.0f}) {
        pools.clear();
        const int32_t i = pools.add(5, 4, 5, 0.15f, kRed);
        pools.pools[size_t(i)].age = 50.0f;
        step(0.2f, rain);
        // Rain of 1 makes drying 26 times as fast: 0.15 - 0.0182 = 0.1318, against 0.1493 without
        // rain.
        EXPECT_NEAR(amount(5, 4, 5), 0.15f - (25.0f * rain + 1.0f) * 0.0035f * 0.2f, 1e-6f) << rain;
    }
}

// The age becomes the smaller of its own value and 5 s, so a pool younger than that keeps its age,
// while this one gets another 35 s before it dries.
TEST_F(PoolFloor, NewBloodOnAnOldPoolMakesItFiveSecondsOld) {
    const int32_t i = pools.add(5, 4, 5, 0.1f, kRed);
    pools.pools[size_t(i)].age = 100.0f;
    pools.deposit(terrain, floorPoint(5, 4, 5), 0.05f, kRed);
    EXPECT_FLOAT_EQ(pools.pools[size_t(i)].age, 5.0f);
    EXPECT_FLOAT_EQ(pools.pools[size_t(i)].amount, 0.15f);
}

TEST_F(PoolFloor, APoolGoesAtTheNextStepWhenItsFloorIsCarvedOrItsVoxelFilled) {
    pools.add(5, 4, 5, 0.1f, kRed);
    pools.add(9, 4, 9, 0.1f, kRed);
    pools.add(12, 4, 3, 0.1f, kRed);
    terraintest::set(terrain, 5, 3, 5, 0);   // floor carved out
    terraintest::set(terrain, 9, 4, 9, 13);  // the pool's own voxel filled
    // Terrain edits do not reach the pools by themselves; the step finds them by checking a pool's
    // voxel and the one below. The third pool shows that the others' removal leaves it alone.
    step();
    EXPECT_EQ(pools.count(), 1);
    EXPECT_GE(pools.find(12, 4, 3), 0);
}

TEST_F(PoolFloor, WaterWashesPoolsAway) {
    Water water;
    water.setupOpenSea(1.3f, 10.0f, 2.0f, 2.0f);  // 0.3 m over the floor
    pools.add(5, 4, 5, 0.5f, kRed);
    // 0.5 is deep enough to spread in this step, and water is checked after the spreading, so the
    // new pools round it go too.
    step(0.2f, 0.0f, &water);
    EXPECT_EQ(pools.count(), 0);
    EXPECT_TRUE(dried.empty());
}

TEST_F(PoolFloor, TheStepRunsTwentyTimesASecondAtMostAndMovesAtMostAFifthOfASecond) {
    const int32_t i = pools.add(5, 4, 5, 0.1f, kRed);
    step(0.04f);
    EXPECT_FLOAT_EQ(pools.pools[size_t(i)].age, 0.0f);  // 0.04 s gathered: nothing yet
    step(0.02f);
    EXPECT_NEAR(pools.pools[size_t(i)].age, 0.06f, 1e-6f);
    EXPECT_FLOAT_EQ(pools.accumulator, 0.0f);
    // Of the 3 s, 0.2 s are moved and the rest is dropped, not saved for later steps.
    step(3.0f);  // a long pause
    EXPECT_NEAR(pools.pools[size_t(i)].age, 0.26f, 1e-6f);

    // Without pools the time keeps gathering; the first step after still moves 0.2 s.
    pools.clear();
    step(1.0f);
    EXPECT_FLOAT_EQ(pools.accumulator, 1.0f);
    const int32_t j = pools.add(6, 4, 6, 0.1f, kRed);
    step(0.0f);
    EXPECT_NEAR(pools.pools[size_t(j)].age, 0.2f, 1e-6f);
}

TEST_F(PoolFloor, AmountAroundTakesTheFirstStrictlyLargestPoolNearTheFeet) {
    const glm::vec3 feet = floorPoint(4, 4, 4);
    glm::vec3 colour(-1.0f);
    EXPECT_EQ(pools.amountAround(terrain, feet, &colour), 0.0f);
    EXPECT_EQ(colour, glm::vec3(-1.0f));  // untouched without a pool

    pools.add(5, 4, 4, 0.5f, kDark);
    // Added second but at a lower x, so the choice follows the scan of the voxels and not the
    // order of the pools.
    pools.add(3, 4, 4, 0.5f, kRed);  // the same amount, earlier in x
    EXPECT_FLOAT_EQ(pools.amountAround(terrain, feet, &colour), 0.5f);
    EXPECT_EQ(colour, kRed);
    pools.add(5, 4, 4, 0.1f, kDark);  // now strictly larger
    EXPECT_FLOAT_EQ(pools.amountAround(terrain, feet, &colour), 0.6f);
    EXPECT_EQ(colour, kDark);

    // Two voxels to the side, or above the feet's voxel, is too far.
    pools.clear();
    pools.add(6, 4, 4, 0.5f, kRed);
    // add does not look at the terrain, so a pool can hang over an empty voxel here; a step would
    // remove it.
    pools.add(4, 5, 4, 0.5f, kRed);
    EXPECT_EQ(pools.amountAround(terrain, feet, nullptr), 0.0f);
}

TEST(PoolIndexTest, LookupsStayRightThroughManyInsertionsAndRemovals) {
    PoolIndex index;
    std::map<uint64_t, int32_t> reference;
    // A fixed seed repeats the same sequence. The 40 x 8 x 40 = 12,800 possible keys are far fewer
    // than the 60,000 rounds, so keys come back after being set or erased.
    std::mt19937 random(77);
    for (int i = 0; i < 60000; ++i) {
        const uint64_t key = PoolIndex::key(int32_t(random() % 40), int32_t(random() % 8), int32_t(random() % 40));
        if (random() % 3 == 0) {
            index.erase(key);
            reference.erase(key);
        } else {
            index.set(key, i);
            reference[key] = i;
        }
        if (i % 5000 == 0) {
            for (int x = 0; x < 40; ++x)
                for (int z = 0; z < 40; z += 3) {
                    const uint64_t k = PoolIndex::key(x, 3, z);
                    const auto it = reference.find(k);
                    ASSERT_EQ(index.find(k), it == reference.end() ? PoolIndex::kMissing : it->second);
                }
        }
    }
    // Equal sizes show that no erased key is left over, which the loop over the present keys
    // cannot notice.
    EXPECT_EQ(index.size(), reference.size());
    for (const auto& [key, value] : reference) ASSERT_EQ(index.find(key), value);
}

TEST_F(PoolFloor, RemovalMovesTheLastPoolIntoTheGapAndKeepsTheIndexRight) {
    for (int x = 1; x <= 5; ++x) pools.add(x, 4, 2, 0.1f * float(x), kRed);
    // The array goes from x = 1, 2, 3, 4, 5 to 1, 5, 3, 4. The index entry of x = 5 must change
    // from 4 to 1, or find would point past the end.
    pools.remove(1);
    ASSERT_EQ(pools.count(), 4);
    EXPECT_EQ(pools.pools[1].x, 5);
    for (int x : {1, 3, 4, 5}) {
        const int32_t i = pools.find(x, 4, 2);
        ASSERT_GE(i, 0) << x;
        EXPECT_EQ(pools.pools[size_t(i)].x, x);
    }
    EXPECT_EQ(pools.find(2, 4, 2), -1);
}

TEST_F(PoolFloor, InstancesAreThinBoxesLighterWhenShallowAndBrownerWhenOld) {
    pools.add(2, 4, 2, 0.05f, kRed);  // 0.8 mm: the thinnest box
    pools.add(4, 4, 2, 5.0f, kRed);   // 8 cm: the thickest box
    const int32_t old = pools.add(6, 4, 2, 1.0f, kRed);
    pools.pools[size_t(old)].age = 120.0f;
    pools.rebuildInstances(terrain);
    ASSERT_EQ(pools.instances.size(), 3u);
    EXPECT_FALSE(pools.dirty);
    const ModelInstance& thin = pools.instances[0];
    const ModelInstance& thick = pools.instances[1];
    // Depth is 16 mm per unit, held between 1.5 and 30 mm: 0.05 gives 0.8 mm and is raised, 5.0
    // gives 80 mm and is cut.
    EXPECT_FLOAT_EQ(thin.model[1][1], 0.0015f);
    EXPECT_FLOAT_EQ(thick.model[1][1], 0.03f);
    EXPECT_FLOAT_EQ(thin.model[0][0], 1.02f * kS);
    // The floor at 1.0 m, a lift of 4 mm, then half of the 30 mm box, since the matrix places its
    // centre.
    EXPECT_NEAR(thick.model[3].y, 1.0f + 0.004f + 0.015f, 1e-6f);
    // 0.05 lies a tenth of the way from the shallow factor 0.4 to the deep factor 0.28: 0.388 *
    // 0.6 = 0.2328.
    EXPECT_NEAR(thin.color.r, (0.4f * 0.9f + 0.28f * 0.1f) * kRed.r, 1e-5f);
    EXPECT_NEAR(thick.color.r, 0.28f * kRed.r, 1e-5f);
    const ModelInstance& brown = pools.instances[2];
    // At 120 s green and blue are cut more than red, which turns the colour brown.
    EXPECT_NEAR(brown.color.r, 0.28f * 0.75f * kRed.r, 1e-5f);
    EXPECT_NEAR(brown.color.g, 0.28f * 0.6f * kRed.g, 1e-5f);
    EXPECT_NEAR(brown.color.b, 0.28f * 0.55f * kRed.b, 1e-5f);
    EXPECT_EQ(thin.color.a, 1.0f);
}
