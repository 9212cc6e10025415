// The structural support analysis on its worked examples, the copy variant, and
// the support pillars of map generators.
#include <gtest/gtest.h>

#include "terrain/SupportAnalysis.h"
#include "terrain_fixture.h"

using namespace terraintest;

namespace {

void column(Terrain& t, int x, int z, int y0, int y1, uint8_t m) {
    for (int y = y0; y <= y1; ++y) set(t, x, y, z, m);
}

struct Result {
    VoxelList list;
    float maxRatio = -1.0f;
    glm::ivec3 peak{-1};
};

// The analysis of the whole grid on the live terrain.
Result analyse(Terrain& t, float factor = 1.0f) {
    Result r;
    t.loadCapacityFactor = factor;
    glm::ivec3 lo(0), hi(t.nx - 1, t.ny - 1, t.nz - 1);
    t.findUnsupported(lo, hi, r.list, &r.maxRatio);
    r.peak = t.worldToCell(t.peakLoadPoint);
    return r;
}

// A concrete wall standing on the ground, with a one-voxel line sticking out
// sideways along +x from its top.
void wallWithLedge(Terrain& t, uint8_t wall, uint8_t ledge, int length, int wallTop = 12) {
    column(t, 5, 8, 0, wallTop, wall);
    for (int i = 0; i < length; ++i) set(t, 6 + i, wallTop, 8, ledge);
}

} // namespace

TEST(SupportAnalysis, MaterialTableAsData) {
    struct Row {
        uint8_t material;
        int cost;
        float section, span;
    };
    const Row rows[] = {{MatMetal, 4, 3000, 600},  {MatConcrete, 11, 640, 185}, {MatBrick, 28, 260, 45},
                        {MatPlaster, 36, 200, 12}, {MatTile, 20, 400, 80},      {MatGlass, 64, 40, 5},
                        {MatStone, 64, 40, 5}};
    for (const Row& r : rows) {
        EXPECT_EQ(lateralCost(r.material), r.cost);
        EXPECT_EQ(sectionCapacity(r.material), r.section);
        EXPECT_EQ(spanCapacity(r.material), r.span);
    }
    for (int m = 0; m < MaterialCount; ++m) {
        const bool structural = m == MatMetal || m == MatConcrete || m == MatBrick || m == MatPlaster || m == MatTile ||
                                m == MatGlass;
        EXPECT_EQ(isStructuralMaterial(uint8_t(m)), structural) << m;
    }
}

TEST(SupportAnalysis, SidewaysReachEndsWhereTheLevelRunsOut) {
    // A line of voxels out of a supported wall: reached while 255 minus the
    // steps' costs stays above 0; the rest is listed. These spans all hold.
    struct Case {
        uint8_t material;
        int reached;
    };
    const Case cases[] = {{MatConcrete, 23}, {MatMetal, 63}, {MatTile, 12}, {MatBrick, 9}, {MatPlaster, 7}};
    for (const Case& c : cases) {
        Terrain t;
        makeGrid(t, 96, 16, 16);
        wallWithLedge(t, MatConcrete, c.material, c.reached + 6, 10);
        const Result r = analyse(t);
        std::set<Cell> expected;
        for (int i = c.reached; i < c.reached + 6; ++i) expected.insert({6 + i, 10, 8});
        EXPECT_EQ(cellSet(r.list), expected) << "material " << int(c.material);
        // The root carries the whole reached line (the wall's sections may carry more).
        EXPECT_GE(r.maxRatio, float(c.reached) / spanCapacity(c.material) - 1e-5f) << "material " << int(c.material);
    }
}

TEST(SupportAnalysis, SupportNeverFlowsDownward) {
    Terrain t;
    makeGrid(t, 32, 16, 16);
    wallWithLedge(t, MatConcrete, MatConcrete, 4, 10);
    set(t, 8, 9, 8, MatConcrete);  // hangs under the beam, touching nothing else
    const Result r = analyse(t);
    EXPECT_EQ(cellSet(r.list), (std::set<Cell>{{8, 9, 8}}));
}

TEST(SupportAnalysis, ABrickColumnOnDirtIsCheckedSectionBySection) {
    Terrain t;
    makeGrid(t, 16, 24, 16);
    t.fillBox(0, 15, 0, 3, 0, 15, MatDirt);
    column(t, 8, 8, 4, 13, MatBrick);
    const Result r = analyse(t);
    EXPECT_TRUE(r.list.empty());
    EXPECT_FLOAT_EQ(r.maxRatio, 9.0f / 260.0f);  // the seed is not checked; the voxel above it carries 9
    EXPECT_EQ(r.peak, glm::ivec3(8, 5, 8));

    // The same column floating inside the box is entirely unsupported.
    Terrain f;
    makeGrid(f, 16, 24, 16);
    column(f, 8, 8, 4, 13, MatBrick);
    const Result floating = analyse(f);
    EXPECT_EQ(floating.list.size(), 10u);
    EXPECT_FLOAT_EQ(floating.maxRatio, 0.0f);
}

TEST(SupportAnalysis, LedgesCarryWhatRestsOnThemAndFailureSpreads) {
    {
        // A plaster ledge of 5: the root carries 5 of its span capacity 12.
        Terrain t;
        makeGrid(t, 32, 16, 16);
        wallWithLedge(t, MatConcrete, MatPlaster, 5, 10);
        const Result r = analyse(t);
        EXPECT_TRUE(r.list.empty());
        EXPECT_FLOAT_EQ(r.maxRatio, 5.0f / 12.0f);
        EXPECT_EQ(r.peak, glm::ivec3(6, 10, 8));
    }
    {
        // A plaster ledge of 3 with a plaster post of 10 on its tip: tip 11,
        // middle 12, root 13. The root fails (13/12), the middle and tip follow
        // because their only support failed, and the post falls with them.
        Terrain t;
        makeGrid(t, 32, 32, 16);
        wallWithLedge(t, MatConcrete, MatPlaster, 3, 10);
        column(t, 8, 8, 11, 20, MatPlaster);
        const Result r = analyse(t);
        std::set<Cell> expected = {{6, 10, 8}, {7, 10, 8}, {8, 10, 8}};
        for (int y = 11; y <= 20; ++y) expected.insert({8, y, 8});
        EXPECT_EQ(cellSet(r.list), expected);
        EXPECT_FLOAT_EQ(r.maxRatio, 13.0f / 12.0f);
        EXPECT_EQ(r.peak, glm::ivec3(6, 10, 8));
    }
}

TEST(SupportAnalysis, ALowerCapacityFactorBreaksASectionThatHeld) {
    Terrain t;
    makeGrid(t, 16, 136, 16);
    t.fillBox(0, 15, 0, 1, 0, 15, MatDirt);
    column(t, 8, 8, 2, 122, MatPlaster);  // the lowest checked voxel carries 120: ratio 0.6
    const Result held = analyse(t, 1.0f);
    EXPECT_TRUE(held.list.empty());
    EXPECT_FLOAT_EQ(held.maxRatio, 0.6f);
    const Result broken = analyse(t, 0.55f);
    EXPECT_EQ(broken.list.size(), 120u) << "everything above the seed falls";
    EXPECT_NEAR(broken.maxRatio, 0.6f / 0.55f, 1e-5f);
}

TEST(SupportAnalysis, GlassCountsOnlyWhenStructural) {
    Terrain t;
    makeGrid(t, 32, 16, 16);
    wallWithLedge(t, MatConcrete, MatGlass, 5, 10);
    Result r = analyse(t);
    EXPECT_EQ(cellSet(r.list), (std::set<Cell>{{9, 10, 8}, {10, 10, 8}}));  // reached for 3
    t.glassIsStructural = false;
    r = analyse(t);
    EXPECT_TRUE(r.list.empty()) << "glass is neither supported nor listed";
}

TEST(SupportAnalysis, ACopiedBoxGivesTheSameAnswerAsTheLiveTerrain) {
    Terrain t;
    makeGrid(t, 48, 40, 48);
    t.fillBox(0, 47, 0, 3, 0, 47, MatDirt);
    // A small house: brick walls, a concrete slab, a plaster post, a glass pane,
    // a broken corner and an overhang.
    t.fillBox(10, 30, 4, 16, 10, 10, MatBrick);
    t.fillBox(10, 30, 4, 16, 30, 30, MatBrick);
    t.fillBox(10, 10, 4, 16, 10, 30, MatBrick);
    t.fillBox(30, 30, 4, 16, 10, 30, MatBrick);
    t.fillBox(10, 40, 17, 17, 10, 30, MatConcrete);
    t.fillBox(20, 20, 4, 12, 20, 20, MatPlaster);
    t.fillBox(15, 18, 8, 11, 10, 10, MatGlass);
    t.fillBox(10, 14, 4, 8, 10, 14, 0);
    column(t, 38, 20, 18, 30, MatBrick);
    t.fillBox(22, 26, 25, 25, 22, 22, MatBrick);  // a beam floating above the roof

    // A box inside the grid, the whole grid (read in place on the live
    // terrain) and a box whose rows are no multiple of eight cells long.
    const std::pair<glm::ivec3, glm::ivec3> boxes[] = {
        {{5, 2, 5}, {42, 35, 42}}, {{0, 0, 0}, {47, 39, 47}}, {{3, 0, 7}, {43, 30, 40}}};
    std::vector<uint8_t> bytes;
    for (const auto& [boxLo, boxHi] : boxes) {
        SCOPED_TRACE(::testing::Message() << "box from " << boxLo.x << "," << boxLo.y << "," << boxLo.z);
        glm::ivec3 lo = boxLo, hi = boxHi;
        VoxelList live;
        float liveRatio = -1.0f;
        t.findUnsupported(lo, hi, live, &liveRatio);
        const glm::ivec3 livePeak = t.worldToCell(t.peakLoadPoint);

        glm::ivec3 clo = boxLo, chi = boxHi;
        ASSERT_TRUE(t.copyBox(clo, chi, bytes));
        const glm::ivec3 size = boxHi - boxLo + 1;
        EXPECT_EQ(bytes.size(), size_t(size.x) * size_t(size.y) * size_t(size.z));
        VoxelList copied;
        float copyRatio = -1.0f;
        glm::ivec3 copyPeak(-1);
        solveSupportInCopy(bytes, clo, chi, t.glassIsStructural, t.loadCapacityFactor, copied, &copyRatio, &copyPeak);
        EXPECT_FALSE(live.empty());
        EXPECT_EQ(live, copied);
        EXPECT_EQ(liveRatio, copyRatio);
        EXPECT_EQ(livePeak, copyPeak);
        EXPECT_GT(liveRatio, 0.0f);
    }
    // A copy shorter than its corners is refused, not read past its end.
    glm::ivec3 clo(5, 2, 5), chi(42, 35, 42);
    VoxelList copied;
    float copyRatio = -1.0f;
    bytes.resize(10);
    solveSupportInCopy(bytes, clo, chi, true, 1.0f, copied, &copyRatio, nullptr);
    EXPECT_TRUE(copied.empty());
    EXPECT_EQ(copyRatio, 0.0f);
}

TEST(SupportAnalysis, BoxesAreClampedToTheGrid) {
    Terrain t;
    makeGrid(t, 16, 16, 16);
    glm::ivec3 lo(-5, -5, -5), hi(100, 100, 100);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(t.copyBox(lo, hi, bytes));
    EXPECT_EQ(lo, glm::ivec3(0));
    EXPECT_EQ(hi, glm::ivec3(15));
    glm::ivec3 elo(20, 0, 0), ehi(30, 5, 5);
    EXPECT_FALSE(t.copyBox(elo, ehi, bytes));
    VoxelList list;
    float ratio = -1.0f;
    glm::ivec3 flo(20, 0, 0), fhi(30, 5, 5);
    t.findUnsupported(flo, fhi, list, &ratio);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(ratio, 0.0f);
}

TEST(SupportPillars, AFloatingFloorGetsConcretePillarsDownToTheGround) {
    Terrain t;
    makeGrid(t, 64, 40, 64, glm::vec3(-8.0f, -1.0f, -8.0f));
    t.fillBox(0, 63, 0, 3, 0, 63, MatDirt);
    t.fillBox(20, 43, 16, 16, 20, 43, MatConcrete);  // 3 m above the dirt
    std::vector<glm::vec3> feet;
    const int placed = t.addSupportPillars(&feet, {});
    EXPECT_GT(placed, 0);
    EXPECT_EQ(int(feet.size()), placed);
    EXPECT_FLOAT_EQ(t.loadCapacityFactor, 1.0f) << "restored";
    for (const glm::vec3& foot : feet) {
        EXPECT_FLOAT_EQ(foot.y, 4 * 0.25f + t.origin.y);
        const glm::ivec3 c = t.worldToCell(foot) - glm::ivec3(1, 0, 1);
        for (int y = 4; y <= 15; ++y)
            for (int dz = 0; dz <= 1; ++dz)
                for (int dx = 0; dx <= 1; ++dx) EXPECT_EQ(t.cellAt(c.x + dx, y, c.z + dz), MatConcrete);
    }
    VoxelList left;
    glm::ivec3 lo(0), hi(63, 39, 63);
    t.findUnsupported(lo, hi, left, nullptr);
    EXPECT_TRUE(left.empty());
}

TEST(SupportPillars, NoPillarNearProtectedPointsOrTallerThan21Voxels) {
    {
        Terrain t;
        makeGrid(t, 64, 40, 64);
        t.fillBox(0, 63, 0, 3, 0, 63, MatDirt);
        t.fillBox(28, 35, 16, 16, 28, 35, MatConcrete);
        // Protect the whole slab: no column within 1.3 m of its middle qualifies.
        std::vector<glm::vec3> protect;
        for (int z = 20; z <= 44; z += 2)
            for (int x = 20; x <= 44; x += 2) protect.push_back(glm::vec3(x * 0.25f, 0.0f, z * 0.25f));
        EXPECT_EQ(t.addSupportPillars(nullptr, protect), 0);
    }
    {
        Terrain t;
        makeGrid(t, 64, 40, 64);
        t.fillBox(0, 63, 0, 3, 0, 63, MatDirt);
        t.fillBox(28, 35, 29, 29, 28, 35, MatConcrete);  // 25 empty layers below
        EXPECT_EQ(t.addSupportPillars(nullptr, {}), 0);
        EXPECT_FLOAT_EQ(t.loadCapacityFactor, 1.0f);
    }
}
