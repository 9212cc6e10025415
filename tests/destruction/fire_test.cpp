// Fire on the terrain and on objects: who may catch, how the terrain spreads,
// what burning leaves behind, the light, embers and splits of burning objects,
// the burn marks of the streamed ring, and a small tree burning down.
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "audio/Audio.h"
#include "fire_fixture.h"
#include "world/Physics.h"

using namespace objecttest;

namespace {

// A toy streamed world: grass on the bottom four layers of every column.
void grassColumn(int32_t, int32_t, uint8_t* column) {
    // Cells are stored layer by layer, 32 x 32 = 1024 cells to a layer, so y * 1024 + i reaches
    // each cell of layers 0 to 3.
    for (int y = 0; y < 4; ++y)
        for (int i = 0; i < 1024; ++i) column[size_t(y) * 1024 + size_t(i)] = MatGrass;
}

}  // namespace

// ---------------------------------------------------------------------------
// Ignition
// ---------------------------------------------------------------------------
TEST_F(FireWorld, IgnitionRules) {
    // Each case answers the share of its ignitions that caught.
    struct Case {
        const char* rule;
        std::function<float()> share;
        // Both bounds are inclusive. A rule without chance in it sets them equal, so the share
        // must match exactly.
        float lo, hi;
    };
    const Case cases[] = {
        {"rain 1.0 refuses an open-air cell about 95 % of the time",
         [this] {
             world->scenario.environment.rain = 1.0f;
             int caught = 0;
             // The 400 tries go to 400 different cells, 80 to a row and five rows 0.25 m apart.
             // Trying one cell again would meet its burn mark after the first success and spoil
             // the share.
             for (int i = 0; i < 400; ++i) {
                 const glm::ivec3 c = floorCell(-10.0f + 0.25f * float(i % 80), -5.0f + 0.25f * float(i / 80));
                 paint(c, MatGrass);
                 caught += world->igniteTerrainCell(c) ? 1 : 0;
             }
             // A 5 % chance gives about 20 of 400; the bounds accept 8 to 36. The generator is
             // seeded in SetUp, so the count repeats from run to run.
             return float(caught) / 400.0f;
         },
         0.02f, 0.09f},
        {"under a roof rain never refuses",
         [this] {
             world->scenario.environment.rain = 1.0f;
             int caught = 0;
             for (int i = 0; i < 40; ++i) {
                 const glm::ivec3 c = floorCell(2.0f + 0.25f * float(i), 6.0f);
                 paint(c, MatGrass);
                 paint(c + glm::ivec3(0, 8, 0), MatConcrete);  // a slab 2 m above
                 caught += world->igniteTerrainCell(c) ? 1 : 0;
             }
             return float(caught) / 40.0f;
         },
         1.0f, 1.0f},
        {"the 4,001st burning cell is refused",
         [this] {
             for (int i = 0; i < 4001; ++i) paint(floorCell(-20.0f + 0.25f * float(i % 64), -20.0f + 0.25f * float(i / 64)), MatGrass);
             // These have to succeed one by one, or the last refusal could come from some other
             // rule than the limit. No fire step runs in between, so nothing burns out and frees a
             // place.
             for (int i = 0; i < 4000; ++i)
                 EXPECT_TRUE(world->igniteTerrainCell(floorCell(-20.0f + 0.25f * float(i % 64), -20.0f + 0.25f * float(i / 64))));
             // Index 4000 lands in column 32 of row 62, a painted cell not yet lit. Only the
             // number of burning cells can refuse it.
             return world->igniteTerrainCell(floorCell(-20.0f + 0.25f * float(4000 % 64), -20.0f + 0.25f * float(4000 / 64))) ? 1.0f : 0.0f;
         },
         0.0f, 0.0f},
        {"object ignitions stop at a count of 2,500",
         [this] {
             VoxelObject& crate = add(block(4, 4, 4, MatWood));
             // Setting the counter by hand saves lighting 2,499 voxels. Voxel 0 takes the last
             // place and voxel 1 is refused, so one of two burns and the share is 0.5.
             world->fire.burningVoxelCount = 2499;
             world->igniteObjectVoxel(crate, 0);
             world->igniteObjectVoxel(crate, 1);  // the count reached 2,500
             return float(crate.burningVoxels.size()) / 2.0f;
         },
         0.5f, 0.5f},
        {"invalid, non-flammable and empty cells or voxels are refused",
         [this] {
             VoxelObject& crate = add(block(4, 4, 4, MatWood));
             // Voxel 0 is emptied while the grid keeps its 64 places. The indices -1 and 64 below
             // lie just outside either end of it.
             crate.model.voxels[0].material = 0;
             VoxelObject& stone = add(block(2, 2, 2, MatStone), glm::vec3(2.0f, 3.0f, 0.0f));
             world->igniteObjectVoxel(crate, 0);
             world->igniteObjectVoxel(crate, -1);
             world->igniteObjectVoxel(crate, 64);
             world->igniteObjectVoxel(stone, 0);
             const glm::ivec3 floor = floorCell(0.0f, 0.0f);
             int caught = int(crate.burningVoxels.size() + stone.burningVoxels.size());
             caught += world->igniteTerrainCell(floor) ? 1 : 0;                           // the white floor
             caught += world->igniteTerrainCell(floor + glm::ivec3(0, 1, 0)) ? 1 : 0;     // air
             caught += world->igniteTerrainCell(glm::ivec3(-1, 0, 0)) ? 1 : 0;            // off the grid
             caught += world->igniteTerrainCell(glm::ivec3(0, 100000, 0)) ? 1 : 0;
             // This is the plain count and not a share, so a single wrongly accepted ignition
             // already breaks the upper bound of 0.
             return float(caught);
         },
         0.0f, 0.0f},
        {"a cell burns once per map, again after a level reset and on a new map",
         [this] {
             const glm::ivec3 c = floorCell(1.0f, 1.0f);
             paint(c, MatGrass);
             int caught = world->igniteTerrainCell(c) ? 1 : 0;
             // Emptying the list leaves the burn mark in place, so the next refusal can only come
             // from the mark and not from the cell still burning.
             world->fire.burningCells.clear();
             caught += world->igniteTerrainCell(c) ? 1 : 0;  // marked: refused
             world->resetLevel();
             paint(c, MatGrass);
             caught += world->igniteTerrainCell(c) ? 1 : 0;
             world->newGame(2, false);
             paint(c, MatGrass);
             caught += world->igniteTerrainCell(c) ? 1 : 0;
             // The four tries should give 1, 0, 1 and 1, which is 3 / 4 = 0.75. The cell is
             // painted again after each reset so that it is grass whatever the map restored.
             return float(caught) / 4.0f;
         },
         0.75f, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // The fixture has already been set up once when the body starts, so it is torn down first.
        // Each case then gets a fresh World, no burn marks or burning cells from the case before,
        // and the same seed.
        TearDown();
        SetUp();
        const float share = c.share();
        EXPECT_GE(share, c.lo);
        EXPECT_LE(share, c.hi);
    }
}

TEST_F(FireWorld, TheBurnMarksAreSizedOncePerMap) {
    const glm::ivec3 c = floorCell(0.0f, 0.0f);
    paint(c, MatGrass);
    ASSERT_TRUE(world->igniteTerrainCell(c));
    EXPECT_EQ(world->fire.burnMarks.size(), terrain().voxels.size());
    // A vector that reallocates moves its storage, so comparing this address later shows whether
    // the marks were sized again during the steps or by a second ignition.
    const uint8_t* storage = world->fire.burnMarks.data();
    for (int i = 0; i < 30; ++i) fireStep();
    paint(c + glm::ivec3(1, 0, 0), MatGrass);
    world->igniteTerrainCell(c + glm::ivec3(1, 0, 0));
    EXPECT_EQ(world->fire.burnMarks.data(), storage) << "the steps never reallocate the marks";
}

TEST_F(FireWorld, NearAPointTheCellBelowComesFirstThenItsSixNeighbours) {
    const glm::ivec3 below = floorCell(0.3f, 0.3f);
    paint(below, MatGrass);
    // A cell is 0.25 m high, so 0.2 m above its centre is already inside the air cell on top. The
    // grass is thus found as the cell below the point, not as the point's own cell.
    const glm::vec3 point = terrain().voxelCenter(below) + glm::vec3(0.0f, 0.2f, 0.0f);
    ASSERT_TRUE(world->igniteTerrainNear(point));
    EXPECT_EQ(world->fire.burningCells.back().cell, below);
    // A wooden post beside the point's own cell catches when nothing is below.
    const glm::ivec3 own = terrain().worldToCell(point + glm::vec3(0.0f, 1.0f, 0.0f));
    paint(own + glm::ivec3(0, 0, -1), MatWood);
    ASSERT_TRUE(world->igniteTerrainNear(terrain().voxelCenter(own)));
    EXPECT_EQ(world->fire.burningCells.back().cell, own + glm::ivec3(0, 0, -1));
    // Three metres along x is twelve cells away from the post, where neither the cell below nor a
    // neighbour can burn.
    EXPECT_FALSE(world->igniteTerrainNear(terrain().voxelCenter(own) + glm::vec3(3.0f, 0.0f, 0.0f)));
}

// ---------------------------------------------------------------------------
// Terrain spread
// ---------------------------------------------------------------------------
TEST(TerrainSpread, ClimbsLeansWithTheWindAndDriesOut) {
    const float T = 0.1f, f = 1.0f;
    const glm::vec3 calm(0.0f), gale(7.0f, 0.0f, 0.0f);  // full wind along +x
    // The other chances are divided by this one, so the table holds pure ratios and stays valid if
    // the base rate is retuned; only the check of 0.12 after the loop pins the rate itself.
    const float sideways = terrainSpreadChance({0, 0, 1}, f, T, calm, 0.0f);
    struct Case {
        const char* rule;
        glm::ivec3 offset;
        glm::vec3 wind;
        float rain;
        float ratio;  // to the calm, dry sideways chance
    };
    // A diagonal step up counts in full as up, and a wind blowing across the step changes nothing.
    // Rain does not act in proportion: half rain leaves a quarter of the chance, not a half.
    const Case cases[] = {
        {"up", {0, 1, 0}, calm, 0.0f, 2.5f},
        {"diagonally up", {1, 1, 0}, calm, 0.0f, 2.5f},
        {"down", {0, -1, 0}, calm, 0.0f, 0.4f},
        {"downwind", {1, 0, 0}, gale, 0.0f, 2.35f},
        {"upwind", {-1, 0, 0}, gale, 0.0f, 0.1f},
        {"across the wind", {0, 0, 1}, gale, 0.0f, 1.0f},
        {"half rain", {0, 0, 1}, calm, 0.5f, 0.25f},
        {"full rain", {0, 0, 1}, calm, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_NEAR(terrainSpreadChance(c.offset, f, T, c.wind, c.rain) / sideways, c.ratio, 1e-4f);
    }
    EXPECT_NEAR(sideways, 0.12f, 1e-6f);
    // A light breeze bends less than a gale.
    EXPECT_LT(windFactor({1, 0, 0}, glm::vec3(0.5f, 0.0f, 0.0f)), windFactor({1, 0, 0}, gale));
}

TEST_F(FireWorld, RainUnderARoofStillStopsTheSpreadButNotTheFire) {
    world->scenario.environment.rain = 1.0f;
    const glm::ivec3 c = floorCell(0.0f, 0.0f);
    // Five wooden cells lie in a row and the middle one is lit, so it has fuel on both sides. The
    // slab eight cells up covers the whole row, which is why the ignition below succeeds in full
    // rain.
    for (int dx = -2; dx <= 2; ++dx) {
        paint(c + glm::ivec3(dx, 0, 0), MatWood);
        paint(c + glm::ivec3(dx, 8, 0), MatConcrete);
    }
    ASSERT_TRUE(world->igniteTerrainCell(c));
    // The burn time is stretched far beyond the 50 steps (5 s), so the cell cannot burn out by
    // itself and a final count of 1 has one meaning: still alight and not spread.
    world->fire.burningCells[0].burnTime = 100.0f;
    for (int i = 0; i < 50; ++i) fireStep();
    EXPECT_EQ(world->burningCellCount(), 1) << "no spread in full rain, and the roof keeps it burning";
}

// ---------------------------------------------------------------------------
// Burn-out
// ---------------------------------------------------------------------------
TEST_F(FireWorld, BurnOutLeavesAshHolesOrCharcoalThatNeverBurnsAgain) {
    // Isolated cells two apart on the floor, so nothing spreads between them.
    const glm::ivec3 base = floorCell(-8.0f, -8.0f);
    // Twenty spots to a row, one cell above the floor's top layer: i = 45 gives the offset (10, 1,
    // 4).
    auto spot = [&](int i) { return base + glm::ivec3(2 * (i % 20), 1, 2 * (i / 20)); };
    // The original material is remembered here because burning out overwrites the cell, and the
    // checks below depend on what stood there.
    std::vector<uint8_t> material(60);
    for (int i = 0; i < 60; ++i) {
        material[size_t(i)] = i < 10 ? MatGrass : i < 20 ? MatLeaves : MatWood;
        paint(spot(i), material[size_t(i)]);
        ASSERT_TRUE(world->igniteTerrainCell(spot(i)));
    }
    // The loop ends early once all is out and gives up after 150 steps (15 s); the assertion after
    // it tells the two apart.
    for (int i = 0; i < 150 && world->burningCellCount() > 0; ++i) fireStep();
    ASSERT_EQ(world->burningCellCount(), 0);

    int charcoal = 0, gone = 0;
    for (int i = 0; i < 60; ++i) {
        const uint8_t now = cell(spot(i));
        switch (material[size_t(i)]) {
        case MatGrass: EXPECT_EQ(now, MatAsh); break;
        case MatLeaves: EXPECT_EQ(now, 0); break;
        default:
            EXPECT_TRUE(now == 0 || now == MatCharcoal);
            charcoal += now == MatCharcoal;
            gone += now == 0;
            if (now == MatCharcoal) {
                EXPECT_FALSE(world->igniteTerrainCell(spot(i))) << "its burn mark stays";
            }
        }
    }
    // Wood ends as charcoal or as a hole by chance. With 40 wooden cells the loose bounds only
    // demand that both endings really occur.
    EXPECT_GT(charcoal, 5);
    EXPECT_GT(gone, 5);
}

// ---------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------
TEST_F(FireWorld, FiftyBurningVoxelsGiveOneLightOfIntensityTwoPointSixAndRadiusFivePointFive) {
    // The plank has 10 x 5 x 1 = 50 voxels, so the loop below lights all of it and nothing is left
    // for the fire to spread to.
    VoxelObject& plank = add(block(10, 5, 1, MatWood));
    for (int i = 0; i < 50; ++i) world->igniteObjectVoxel(plank, i);
    // Long burn times keep voxels from burning out during the step, which would lower the count
    // that the light's intensity and radius are checked against.
    for (BurningVoxel& b : plank.burningVoxels) b.burnTime = 100.0f;
    fireStep();
    ASSERT_EQ(world->fire.fireLights.size(), 1u);
    const PointLight& light = world->fire.fireLights[0];
    EXPECT_NEAR(light.color.r, 2.6f, 1e-5f);
    EXPECT_NEAR(light.color.g, 0.35f * 2.6f, 1e-5f);
    EXPECT_NEAR(light.radius, 5.5f, 1e-5f);
    std::vector<PointLight> frame;
    world->appendFireLights(frame);
    EXPECT_EQ(frame.size(), 1u);
    EXPECT_EQ(world->burningObjectVoxelCount(), 50);
}

TEST_F(FireWorld, AVoxelShotAwayLeavesTheListAtTheNextStep) {
    VoxelObject& crate = add(block(4, 4, 4, MatStone));
    // A single wooden voxel in stone has no neighbour to light, so the list can only hold this one
    // entry.
    crate.model.voxels[5].material = MatWood;
    world->igniteObjectVoxel(crate, 5);
    ASSERT_EQ(crate.burningVoxels.size(), 1u);
    // The material is cleared directly, with no call that tells the fire about it. The step itself
    // has to notice the empty voxel, and before it gathers the lights, since no light may remain.
    crate.model.voxels[5].material = 0;
    fireStep();
    EXPECT_TRUE(crate.burningVoxels.empty());
    EXPECT_TRUE(world->fire.fireLights.empty());
    EXPECT_EQ(world->objectCount(), 1) << "nothing else happens";
}

TEST_F(FireWorld, AVoxelBurntAwaySplitsTheObject) {
    // Bars of stone joined by one cloth voxel each; cloth burns away four times in five.
    std::vector<VoxelObject*> bars;
    // The cloth sits in the middle, with three stone voxels on each side. At four chances in five,
    // the odds that none of the six bars splits are 0.2 to the sixth, about 0.00006.
    for (int k = 0; k < 6; ++k) {
        VoxelModel bar = block(7, 1, 1, MatStone);
        bar.voxels[3].material = MatCloth;
        VoxelObject& object = add(bar, glm::vec3(-3.0f + 1.2f * float(k), 3.0f, 0.0f));
        world->igniteObjectVoxel(object, 3);
        bars.push_back(&object);
    }
    const int before = world->objectCount();
    for (int i = 0; i < 60; ++i) fireStep();
    int split = 0;
    for (VoxelObject* bar : bars) {
        EXPECT_TRUE(bar->burningVoxels.empty());
        EXPECT_EQ(bar->burningFlags[3], 2) << "burnt out, never lit again";
        split += bar->model.voxels[3].material == 0;
    }
    EXPECT_GT(split, 0);
    // The original object keeps one half and its grid, so flag 3 can still be read above. Each
    // split therefore adds exactly one object.
    EXPECT_EQ(world->objectCount(), before + split);
}

TEST_F(FireWorld, AStepThrowsAtMostOneHundredTenEmbers) {
    VoxelObject& crate = add(block(10, 10, 4, MatWood));
    // The 400 voxels and up to 500 cells ask for far more embers than a step may throw, so the
    // budget is what limits the count.
    for (int i = 0; i < 400; ++i) world->igniteObjectVoxel(crate, i);
    const glm::ivec3 base = floorCell(-10.0f, -10.0f);
    for (int i = 0; i < 500; ++i) {
        const glm::ivec3 c = base + glm::ivec3(i % 40, 0, i / 40);
        paint(c, MatGrass);
        world->igniteTerrainCell(c);
    }
    for (int step = 0; step < 5; ++step) {
        // Only the fire runs between the two counts, not a whole World step, so the difference is
        // what this step threw.
        const int before = embers();
        fireStep();
        EXPECT_LE(embers() - before, kFireEmberBudget);
        EXPECT_GE(embers() - before, kFireEmberBudget - 5) << "the terrain takes what the objects left";
    }
}

TEST_F(FireWorld, APersonSetAlightBurnsAtHeadChestAbdomenAndUpperArms) {
    Person& person = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f));
    world->ignitePerson(person);
    int upper = 0;
    for (int part = 0; part < kPersonParts; ++part) {
        const VoxelObject* object = person.parts[size_t(part)];
        // A part can be missing, so null entries are skipped. The others must burn if chosen and
        // must not if they aren't.
        if (object == nullptr) continue;
        const bool chosen = part == 1 || part == 2 || part == 3 || part == 4 || part == 6;
        if (chosen) upper += !object->burningVoxels.empty();
        else EXPECT_TRUE(object->burningVoxels.empty()) << "part " << part;
    }
    EXPECT_GE(upper, 3) << "a pick may land on a voxel that does not burn";
    // Blood is read after the ignition, so the loss measured is that of the ten steps of burning
    // alone.
    const float blood = person.blood;
    for (int i = 0; i < 10; ++i) fireStep();
    EXPECT_LT(person.blood, blood) << "the burns hurt their owner";
}

// A burning object crackles at once, louder the more of it burns, then every
// 1.5 to 2.5 s: twice in its first three seconds.
TEST_F(FireWorld, ABurningCrateCracklesAtOnceThenEveryTwoSecondsOrSo) {
    std::vector<std::pair<glm::vec3, float>> crackles;
    Audio audio;
    // The hook records only crackles that carry a position; other sounds and crackles without a
    // place are ignored.
    audio.hook = [&crackles](Sfx id, std::optional<glm::vec3> at, float volume, bool) {
        if (id == Sfx::fire_crackle && at) crackles.push_back({*at, volume});
    };
    world->setAudio(&audio);
    VoxelObject& crate = add(block(8, 8, 8, MatWood, 0.1f), glm::vec3(0.0f, 3.0f, 0.0f), true);
    const int lit = world->igniteObjectAlongRay(crate, glm::vec3(0.0f, 3.0f, -2.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    ASSERT_GE(lit, 1);
    fireStep();
    ASSERT_EQ(crackles.size(), 1u);
    // The expected volume counts the voxels lit by the ray: 10 of them would give 0.3 + 0.2 = 0.5.
    EXPECT_FLOAT_EQ(crackles[0].second, std::min(0.3f + 0.02f * float(lit), 1.0f));
    EXPECT_LT(glm::distance(crackles[0].first, glm::vec3(0.0f, 3.0f, -0.4f)), 0.3f) << "on the burning face";
    // Thirty steps of 0.1 s in all. The first crackle comes at 0.1 s, the second between about 1.6
    // and 2.6 s, and a third at 3.1 s at the earliest, just after the end.
    for (int i = 1; i < 30; ++i) fireStep();
    EXPECT_EQ(crackles.size(), 2u);
    // The World belongs to the fixture and outlives the local Audio, so the pointer is taken back
    // before Audio is destroyed.
    world->setAudio(nullptr);
}

TEST_F(FireWorld, FireAlongARayLightsTheVoxelMetAndSomeAroundIt) {
    VoxelObject& crate = add(block(8, 8, 8, MatWood, 0.1f), glm::vec3(0.0f, 3.0f, 0.0f), true);
    const int lit = world->igniteObjectAlongRay(crate, glm::vec3(0.0f, 3.0f, -2.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_GE(lit, 1);
    EXPECT_LE(lit, 18);  // the face hit: the voxel met and at most 17 around it inside the grid
    // The crate is 0.8 m wide, so a ray 5 m to the side misses it and lights nothing.
    EXPECT_EQ(world->igniteObjectAlongRay(crate, glm::vec3(5.0f, 3.0f, -2.0f), glm::vec3(0.0f, 0.0f, 1.0f)), 0);
}

// ---------------------------------------------------------------------------
// The streamed ring
// ---------------------------------------------------------------------------
TEST_F(FireWorld, ANewColumnInARingSlotCanBurnWhereTheOldOneBurnt) {
    Terrain& t = terrain();
    t.clearChunks(world->physics);
    t.initStreamed(8, 16, 2, grassColumn, 2);
    auto middle = [&](int cx, int cz) {
        // A column is 32 cells wide, so 16 cells more lead to its middle: for cx = 2 that is cell
        // 80.
        return t.origin + glm::vec3(float(cx * 32 + 16) * t.voxelSize, 0.0f, float(cz * 32 + 16) * t.voxelSize);
    };
    t.streamAround(world->physics, middle(0, 0), 1000000);
    // Layer 2 is one of the four grass layers that grassColumn fills.
    const glm::ivec3 burnt(5, 2, 5);
    ASSERT_EQ(t.cellAt(burnt.x, burnt.y, burnt.z), MatGrass);
    ASSERT_TRUE(world->igniteTerrainCell(burnt));
    world->fire.burningCells.clear();
    EXPECT_FALSE(world->igniteTerrainCell(burnt));

    // Two columns over, column 2 takes ring slot 0.
    t.streamAround(world->physics, middle(2, 0), 1000000);
    const glm::ivec3 fresh = burnt + glm::ivec3(64, 0, 0);
    // Cells 64 apart, two columns of 32, share one storage place. Without this the test would
    // prove nothing: the fresh cell must sit on the very mark that the burnt one left, and still
    // catch.
    ASSERT_EQ(t.cellIndex(fresh.x, fresh.y, fresh.z), t.cellIndex(burnt.x, burnt.y, burnt.z));
    ASSERT_EQ(t.cellAt(fresh.x, fresh.y, fresh.z), MatGrass);
    EXPECT_TRUE(world->igniteTerrainCell(fresh));
    t.clearChunks(world->physics);
}

// ---------------------------------------------------------------------------
// End to end
// ---------------------------------------------------------------------------
TEST_F(FireWorld, ASmallTreeLitAtOneLeafBurnsDownWithinTwentySeconds) {
    const glm::ivec3 root = floorCell(3.0f, 3.0f) + glm::ivec3(0, 1, 0);
    for (int y = 0; y < 4; ++y) paint(root + glm::ivec3(0, y, 0), MatWood);  // a 1 m trunk
    // The crown is 5 x 5 x 3 = 75 leaves and also fills the three cells straight above the trunk.
    for (int y = 4; y < 7; ++y)
        for (int z = -2; z <= 2; ++z)
            for (int x = -2; x <= 2; ++x) paint(root + glm::ivec3(x, y, z), MatLeaves);
    // paint() changes only the grid. This test runs the whole World, so the chunks have to be
    // rebuilt to match the painted tree.
    terrain().rebuildAllChunks(world->physics);
    ASSERT_TRUE(world->igniteTerrainCell(root + glm::ivec3(1, 4, 0)));

    run(20 * 60);
    EXPECT_EQ(world->burningCellCount(), 0);
    int leaves = 0;
    for (int y = 4; y < 7; ++y)
        for (int z = -2; z <= 2; ++z)
            for (int x = -2; x <= 2; ++x) leaves += cell(root + glm::ivec3(x, y, z)) == MatLeaves;
    EXPECT_EQ(leaves, 0);
    int trunk = 0;
    for (int y = 0; y < 4; ++y) trunk += cell(root + glm::ivec3(0, y, 0)) == MatWood;
    EXPECT_LT(trunk, 4) << "the trunk burnt too";
    // Nothing of the trunk is left hanging in the terrain above a burnt-out cell:
    // what it held fell as a loose piece.
    int gap = -1;
    // Finds the lowest trunk cell that is no longer wood. With gap = 1, for example, cells 2 to 6
    // above it must all be free of wood.
    for (int y = 0; y < 4 && gap < 0; ++y)
        if (cell(root + glm::ivec3(0, y, 0)) != MatWood) gap = y;
    ASSERT_GE(gap, 0);
    for (int y = gap + 1; y < 7; ++y) EXPECT_NE(cell(root + glm::ivec3(0, y, 0)), MatWood) << y;
}
