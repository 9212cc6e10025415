// Lakes and open sea: which cells fill, how the level sinks when a rim is dug
// away, breached lakes, blood, queries and the moving sea grid.
#include <gtest/gtest.h>

#include <cmath>

#include "terrain/Water.h"
#include "terrain_fixture.h"

namespace {

constexpr float kVoxel = 0.25f;

// A flat ground of `size` metres whose top is at 0 m (layers 0..7 solid), origin
// (-size/2, -2, -size/2), 16 layers high.
void makeGround(Terrain& t, float size) {
    const int n = int(size / kVoxel);
    terraintest::makeGrid(t, n, 16, n, glm::vec3(-size / 2.0f, -2.0f, -size / 2.0f));
    t.fillBox(0, n - 1, 0, 7, 0, n - 1, MatDirt);
}

// Voxel column index of a world coordinate.
int col(const Terrain& t, float c, float origin) { return int(std::floor((c - origin) / t.voxelSize)); }

// Empties the columns of a world box from the top down to a floor height.
void dig(Terrain& t, float x0, float x1, float z0, float z1, float floorY) {
    const int floorLayer = int(std::lround((floorY - t.origin.y) / kVoxel));  // first empty layer
    t.fillBox(col(t, x0, t.origin.x), col(t, x1, t.origin.x) - 1, floorLayer, t.ny - 1, col(t, z0, t.origin.z),
              col(t, z1, t.origin.z) - 1, MatEmpty);
    ++t.layoutVersion;
}

// A round bowl of the given radius whose floor is at `floorY`.
void digBowl(Terrain& t, float cx, float cz, float radius, float floorY) {
    const int floorLayer = int(std::lround((floorY - t.origin.y) / kVoxel));
    for (int z = 0; z < t.nz; ++z) {
        for (int x = 0; x < t.nx; ++x) {
            const glm::vec3 c = t.voxelCenter(x, 0, z);
            if (std::hypot(c.x - cx, c.z - cz) >= radius) continue;
            for (int y = floorLayer; y < t.ny; ++y) terraintest::set(t, x, y, z, MatEmpty);
        }
    }
    ++t.layoutVersion;
}

Lake lakeAt(float x, float z, float r) {
    Lake l;
    l.x = x;
    l.z = z;
    l.radius = r;
    return l;
}

void run(Water& w, float seconds) {
    for (float t = 0.0f; t < seconds - 1e-4f; t += 0.1f) w.update(0.1f);
}

}  // namespace

TEST(WaterLakes, BowlFillsBelowItsRimAndASeparateHollowStaysDry) {
    Terrain t;
    makeGround(t, 16.0f);
    digBowl(t, 0.0f, 0.0f, 2.0f, -1.0f);
    dig(t, 2.3f, 2.6f, -0.25f, 0.25f, -1.0f);  // a pit 0.3 m beyond the bowl's edge
    Water w;
    w.setupLakes(t, {lakeAt(0.0f, 0.0f, 2.0f)}, 0.0f);

    ASSERT_TRUE(w.active);
    EXPECT_FALSE(w.openSea);
    EXPECT_NEAR(w.level, -0.06f, 1e-5f);  // the rim at 0 m, less the margin
    EXPECT_FLOAT_EQ(w.targetLevel, w.level);
    EXPECT_NEAR(w.minX - t.origin.x, std::round((w.minX - t.origin.x) / kVoxel) * kVoxel, 1e-5f);  // on voxel corners

    for (float r : {0.0f, 0.6f, 1.1f, 1.8f}) {
        EXPECT_TRUE(w.hasWaterAt(r, 0.1f)) << r;
        EXPECT_NEAR(w.depthAt(r, 0.1f), 0.94f, 1e-4f) << r;
    }
    EXPECT_FALSE(w.hasWaterAt(2.45f, 0.1f));  // inside 1.35 radii, but not joined to the lake
    EXPECT_FALSE(w.hasWaterAt(2.1f, 0.1f));   // the ground between them
    EXPECT_FALSE(w.hasWaterAt(40.0f, 0.0f));  // off the grid
    EXPECT_FLOAT_EQ(w.depthAt(2.45f, 0.1f), 0.0f);

    std::vector<glm::vec2> triangles;
    w.surfaceTriangles(triangles);
    size_t wet = 0;
    for (uint8_t c : w.waterCells) wet += c;
    EXPECT_EQ(triangles.size(), wet * 6);
}

TEST(WaterLakes, TrenchToLowerGroundLowersTheLevelAndDriesTheShallows) {
    Terrain t;
    makeGround(t, 24.0f);
    digBowl(t, 0.0f, 0.0f, 2.0f, -1.0f);
    Water w;
    w.setupLakes(t, {lakeAt(0.0f, 0.0f, 2.0f)}, 0.0f);
    ASSERT_NEAR(w.level, -0.06f, 1e-5f);

    dig(t, 5.0f, 12.0f, -12.0f, 12.0f, -1.5f);   // lower ground to the east
    dig(t, 1.5f, 5.0f, -0.25f, 0.25f, -0.5f);    // a trench from the bowl to it
    w.recheckLakes(t);
    EXPECT_NEAR(w.targetLevel, -0.56f, 1e-4f);
    EXPECT_NEAR(w.level, -0.06f, 1e-5f);         // the surface sinks over time
    EXPECT_TRUE(w.hasWaterAt(2.5f, 0.0f));       // the fresh trench floods first

    run(w, 1.0f);
    EXPECT_NEAR(w.level, -0.31f, 1e-3f);         // 0.25 m a second
    run(w, 2.0f);
    EXPECT_NEAR(w.level, -0.56f, 1e-4f);
    EXPECT_FALSE(w.hasWaterAt(2.5f, 0.0f));      // the trench floor now stands above the water
    EXPECT_TRUE(w.hasWaterAt(0.0f, 0.0f));
    EXPECT_NEAR(w.depthAt(0.0f, 0.0f), 0.44f, 1e-3f);

    // Water never rises again, even once the trench is filled in.
    t.fillBox(col(t, 1.5f, t.origin.x), col(t, 5.0f, t.origin.x), 6, 7, col(t, -0.25f, t.origin.z),
              col(t, 0.25f, t.origin.z), MatDirt);
    w.recheckLakes(t);
    run(w, 1.0f);
    EXPECT_NEAR(w.level, -0.56f, 1e-4f);
}

TEST(WaterLakes, BreachingOneOfTwoLakesDrainsItWithinAboutEightSeconds) {
    Terrain t;
    makeGround(t, 32.0f);
    digBowl(t, -4.0f, 0.0f, 1.5f, -1.0f);
    digBowl(t, 4.0f, 0.0f, 1.5f, -1.0f);
    Water w;
    w.setupLakes(t, {lakeAt(-4.0f, 0.0f, 1.5f), lakeAt(4.0f, 0.0f, 1.5f)}, 0.0f);
    ASSERT_TRUE(w.hasWaterAt(-4.0f, 0.0f));
    ASSERT_TRUE(w.hasWaterAt(4.0f, 0.0f));

    dig(t, -16.0f, -9.0f, -16.0f, 16.0f, -1.5f);
    dig(t, -9.0f, -5.0f, -0.25f, 0.25f, -0.75f);
    w.recheckLakes(t);
    EXPECT_TRUE(w.lakes[0].breached);
    EXPECT_FALSE(w.lakes[1].breached);
    EXPECT_NEAR(w.level, -0.06f, 1e-5f);  // several lakes keep their level

    run(w, 4.0f);
    EXPECT_GT(w.lakes[0].drain, 0.4f);
    EXPECT_LT(w.lakes[0].drain, 0.55f);
    run(w, 4.4f);
    EXPECT_FLOAT_EQ(w.lakes[0].drain, 1.0f);
    EXPECT_FALSE(w.hasWaterAt(-4.0f, 0.0f));
    EXPECT_TRUE(w.hasWaterAt(4.0f, 0.0f));
    EXPECT_FLOAT_EQ(w.lakes[1].drain, 0.0f);
}

TEST(WaterLakes, SubmersionAndSegmentCrossings) {
    Terrain t;
    makeGround(t, 16.0f);
    digBowl(t, 0.0f, 0.0f, 2.0f, -1.0f);
    Water w;
    w.setupLakes(t, {lakeAt(0.0f, 0.0f, 2.0f)}, 0.0f);
    const float level = w.level;

    EXPECT_NEAR(w.submersion({0.0f, -0.5f, 0.0f}), level + 0.5f, 1e-5f);
    EXPECT_NEAR(w.submersion({0.0f, -1.2f, 0.0f}), level + 1.2f, 1e-5f);  // 0.2 m under the floor still counts
    EXPECT_FLOAT_EQ(w.submersion({0.0f, -1.4f, 0.0f}), 0.0f);             // 0.4 m does not
    EXPECT_FLOAT_EQ(w.submersion({0.0f, 0.5f, 0.0f}), 0.0f);
    EXPECT_FLOAT_EQ(w.submersion({2.5f, -0.5f, 2.5f}), 0.0f);             // a dry cell

    glm::vec3 out(9.0f);
    EXPECT_FALSE(w.segmentHit({0.0f, 1.0f, 0.0f}, {0.0f, 0.5f, 0.0f}, out));
    EXPECT_EQ(out, glm::vec3(9.0f));
    EXPECT_TRUE(w.segmentHit({0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, out));
    EXPECT_NEAR(out.y, level, 1e-5f);
    EXPECT_FALSE(w.segmentHit({2.5f, 1.0f, 2.5f}, {2.5f, -1.0f, 2.5f}, out));  // over dry ground
    EXPECT_NEAR(out.x, 2.5f, 1e-5f);
    EXPECT_NEAR(out.y, level, 1e-5f);
}

TEST(WaterBlood, AddedBloodTintsABlockAndFadesByHalfInAboutEightyThreeSeconds) {
    Terrain t;
    makeGround(t, 16.0f);
    digBowl(t, 0.0f, 0.0f, 2.0f, -1.0f);
    Water w;
    w.setupLakes(t, {lakeAt(0.0f, 0.0f, 2.0f)}, 0.0f);

    const glm::vec3 centre(0.1f, 0.0f, 0.1f);  // cell (i, k) holding the point
    w.addBlood(centre, 0.2f);
    EXPECT_TRUE(w.bloodChanged);
    for (int dk = -3; dk <= 3; ++dk) {
        for (int di = -3; di <= 3; ++di) {
            const glm::vec3 p = centre + glm::vec3(float(di), 0.0f, float(dk)) * kVoxel;
            const int ring = std::max(std::abs(di), std::abs(dk));
            const float want = ring <= 1 ? 0.6f : ring == 2 ? 0.2f : 0.0f;
            EXPECT_NEAR(w.bloodAt(p), want, 1e-5f) << di << "," << dk;
        }
    }
    w.addBlood(centre, 1.0f);
    EXPECT_FLOAT_EQ(w.bloodAt(centre), 1.0f);

    // An even tint only fades: half after about 83 s.
    for (size_t c = 0; c < w.blood.size(); ++c) w.blood[c] = w.waterCells[c] ? 0.5f : 0.0f;
    w.bloodChanged = false;
    run(w, 83.2f);
    EXPECT_NEAR(w.bloodAt(centre), 0.25f, 0.003f);
    EXPECT_TRUE(w.bloodChanged);
    EXPECT_FLOAT_EQ(w.bloodAt({2.5f, 0.0f, 2.5f}), 0.0f);  // dry cells stay clean
}

TEST(WaterBlood, ASpotSpreadsToItsNeighbours) {
    Water w;
    w.setupOpenSea(10.0f, 5.0f, 0.0f, 0.0f);
    const glm::vec3 p(0.25f, 10.0f, 0.25f);
    w.addBlood(p, 0.1f);
    const float before = w.bloodAt(p + glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(before, 0.0f);
    run(w, 1.0f);
    EXPECT_GT(w.bloodAt(p + glm::vec3(1.0f, 0.0f, 0.0f)), 0.0f);
    EXPECT_LT(w.bloodAt(p), 0.3f);
}

TEST(WaterSea, OpenSeaIsWaterEverywhereBetweenLevelAndDepth) {
    Water w;
    w.setupOpenSea(420.0f, 412.0f, 0.0f, 0.0f);
    EXPECT_TRUE(w.openSea);
    EXPECT_EQ(w.cellsX, 192);
    EXPECT_FLOAT_EQ(w.minX, -48.0f);
    EXPECT_FLOAT_EQ(w.maxZ, 48.0f);
    EXPECT_EQ(w.waterCells.size(), 36864u);
    EXPECT_TRUE(w.hasWaterAt(5000.0f, -300.0f));
    EXPECT_FLOAT_EQ(w.depthAt(5000.0f, 0.0f), 412.0f);
    EXPECT_FLOAT_EQ(w.submersion({0.0f, 400.0f, 0.0f}), 20.0f);
    EXPECT_FLOAT_EQ(w.submersion({0.0f, 7.0f, 0.0f}), 0.0f);  // below the sea floor
    glm::vec3 out;
    EXPECT_TRUE(w.segmentHit({3000.0f, 430.0f, 0.0f}, {3000.0f, 410.0f, 0.0f}, out));
    EXPECT_FLOAT_EQ(out.y, 420.0f);
}

TEST(WaterSea, GridMovesIn16MetreJumpsAndBloodStaysPutInTheWorld) {
    Water w;
    w.setupOpenSea(420.0f, 412.0f, 0.0f, 0.0f);
    const glm::vec3 stain(20.25f, 420.0f, 5.25f);
    w.addBlood(stain, 0.3f);
    const float tint = w.bloodAt(stain);
    ASSERT_GT(tint, 0.0f);

    w.bloodChanged = false;
    w.recentre(10.0f, 0.0f);  // the snapped centre moved 8 m: stay
    EXPECT_FLOAT_EQ(w.minX, -48.0f);
    EXPECT_FALSE(w.bloodChanged);

    w.recentre(12.0f, 0.0f);  // 16 m: jump
    EXPECT_FLOAT_EQ(w.minX, -32.0f);
    EXPECT_FLOAT_EQ(w.maxX, 64.0f);
    EXPECT_FLOAT_EQ(w.minZ, -48.0f);
    EXPECT_TRUE(w.bloodChanged);
    EXPECT_FLOAT_EQ(w.bloodAt(stain), tint);
    EXPECT_FLOAT_EQ(w.bloodAt(stain + glm::vec3(16.0f, 0.0f, 0.0f)), 0.0f);
}

TEST(WaterState, InactiveOrClearedWaterAnswersNoWater) {
    Terrain t;
    makeGround(t, 16.0f);
    Water w;
    EXPECT_FALSE(w.hasWaterAt(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(w.submersion({0.0f, -5.0f, 0.0f}), 0.0f);
    w.addBlood({0.0f, 0.0f, 0.0f}, 1.0f);
    EXPECT_FLOAT_EQ(w.bloodAt({0.0f, 0.0f, 0.0f}), 0.0f);

    w.setupOpenSea(1.0f, 1.0f, 0.0f, 0.0f);
    const int before = w.revision;
    w.clear();
    EXPECT_GT(w.revision, before);
    EXPECT_FALSE(w.active);
    EXPECT_FALSE(w.hasWaterAt(0.0f, 0.0f));
    EXPECT_EQ(w.cellsX, 0);

    // A lake list that is empty leaves no water rather than a grid of nothing.
    w.setupLakes(t, {}, 0.0f);
    EXPECT_FALSE(w.active);
    // A lake on flat ground has nowhere to hold water.
    w.setupLakes(t, {lakeAt(0.0f, 0.0f, 2.0f)}, 0.0f);
    EXPECT_TRUE(w.active);
    EXPECT_FALSE(w.hasWaterAt(0.0f, 0.0f));
}
