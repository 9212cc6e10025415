// Edits of the terrain: carving, single removals, extraction, generator and map
// editor writes, map documents, and the chunks each of them marks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "terrain/ValueNoiseColumn.h"
#include "terrain_fixture.h"
#include "voxel/Random.h"
#include "voxel/VoxelModel.h"

using namespace terraintest;

namespace {

std::set<int> dirtyChunks(const Terrain& t, bool collision) {
    std::set<int> out;
    for (size_t i = 0; i < t.chunks.size(); ++i)
        if (collision ? t.chunks[i].collisionDirty : t.chunks[i].meshDirty) out.insert(int(i));
    return out;
}

} // namespace

TEST(TerrainEdits, CarvedHoleRadiusDependsOnHardnessWithARaggedRim) {
    struct Case {
        uint8_t material;
        float inner;  // metres: every voxel centre this close goes
        float outer;  // metres: every voxel centre farther stays
    };
    // Dirt (hardness 1.3): 1 m / 1.075 x 0.8 .. 1.15; stone (5): half the radius.
    const Case cases[] = {{MatDirt, 0.74f, 1.07f}, {MatStone, 0.39f, 0.576f}};
    for (const Case& c : cases) {
        Terrain t;
        makeGrid(t, 32, 32, 32);
        t.fillBox(0, 31, 0, 31, 0, 31, c.material);
        const glm::vec3 centre = t.voxelCenter(16, 16, 16) + glm::vec3(0.05f, -0.03f, 0.02f);
        std::vector<RemovedVoxel> removed;
        t.carveSphere(centre, 1.0f, removed);
        int between = 0, betweenRemoved = 0;
        for (int y = 0; y < 32; ++y)
            for (int z = 0; z < 32; ++z)
                for (int x = 0; x < 32; ++x) {
                    const float d = glm::length(t.voxelCenter(x, y, z) - centre);
                    const bool gone = t.cellAt(x, y, z) == 0;
                    if (d <= c.inner) {
                        EXPECT_TRUE(gone) << int(c.material) << " at " << d;
                    }
                    if (d > c.outer) {
                        EXPECT_FALSE(gone) << int(c.material) << " at " << d;
                    }
                    if (d > c.inner && d <= c.outer) {
                        ++between;
                        betweenRemoved += gone;
                    }
                }
        // The rim is decided by the hash: some go, some stay.
        EXPECT_GT(betweenRemoved, 0);
        EXPECT_LT(betweenRemoved, between);
        for (const RemovedVoxel& r : removed) {
            const glm::ivec3 v = t.worldToCell(r.position);
            EXPECT_EQ(r.position, t.voxelCenter(v));
            EXPECT_EQ(r.material, c.material);
            EXPECT_EQ(r.color, t.voxelColor(v, c.material));
            EXPECT_EQ(t.cellAt(v.x, v.y, v.z), 0);
        }
    }
}

TEST(TerrainEdits, CarvingMarksExactlyTheTouchedChunks) {
    Terrain t;
    makeGrid(t, 96, 64, 96);
    t.fillBox(0, 95, 0, 40, 0, 95, MatDirt);
    clearFlags(t);
    const int before = t.layoutVersion;
    std::vector<RemovedVoxel> removed;
    // Around the corner where four chunk columns meet, close to a chunk layer.
    t.carveSphere(t.voxelCenter(32, 33, 64), 1.2f, removed);
    ASSERT_FALSE(removed.empty());
    std::set<int> expected;
    for (const RemovedVoxel& r : removed) {
        const glm::ivec3 v = t.worldToCell(r.position);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dz = -1; dz <= 1; ++dz)
                for (int dx = -1; dx <= 1; ++dx) {
                    const glm::ivec3 n = v + glm::ivec3(dx, dy, dz);
                    if (t.isCellValid(n.x, n.y, n.z)) expected.insert(t.chunkIndexOf(n.x / 32, n.y / 32, n.z / 32));
                }
    }
    EXPECT_EQ(dirtyChunks(t, true), expected);
    EXPECT_EQ(dirtyChunks(t, false), expected);
    EXPECT_EQ(expected.size(), 8u);
    EXPECT_EQ(t.layoutVersion, before + int(removed.size()));
}

TEST(TerrainEdits, CarvingNeverDigsBedrockAndDrawsOneSaltPerBlast) {
    Terrain t;
    makeGrid(t, 16, 16, 16);
    t.fillBox(0, 15, 0, 15, 0, 15, MatBedrock);
    const uint64_t state = rng();
    std::vector<RemovedVoxel> removed;
    t.carveSphere(t.voxelCenter(8, 8, 8), 2.0f, removed);
    EXPECT_TRUE(removed.empty());
    uint64_t expected = state;
    rngStep(expected);
    EXPECT_EQ(rng(), expected);
    // Non-finite blasts change nothing.
    t.carveSphere(glm::vec3(std::nanf("")), 2.0f, removed);
    t.carveSphere(glm::vec3(1.0f), INFINITY, removed);
    EXPECT_TRUE(removed.empty());
}

TEST(TerrainEdits, RemoveVoxelRefusesBedrockEmptyAndOutside) {
    Terrain t;
    makeGrid(t, 40, 16, 16);
    set(t, 31, 5, 5, MatBrick);
    set(t, 3, 0, 3, MatBedrock);
    clearFlags(t);
    const int version = t.layoutVersion;
    EXPECT_FALSE(t.removeVoxel({3, 0, 3}));
    EXPECT_FALSE(t.removeVoxel({4, 4, 4}));
    EXPECT_FALSE(t.removeVoxel({-1, 4, 4}));
    EXPECT_FALSE(t.removeVoxel({40, 4, 4}));
    EXPECT_EQ(t.layoutVersion, version);
    EXPECT_TRUE(dirtyChunks(t, false).empty());

    // Next to a chunk border both chunks get both flags.
    EXPECT_TRUE(t.removeVoxel({31, 5, 5}));
    EXPECT_EQ(t.layoutVersion, version + 1);
    EXPECT_EQ(dirtyChunks(t, true), (std::set<int>{0, 1}));
}

TEST(TerrainEdits, MapVoxelWriterMarksOnlyWhatItChanges) {
    Terrain t;
    makeGrid(t, 64, 32, 32);
    clearFlags(t);
    setMapVoxel(t, true, 10, 0, 10, MatStone);  // layer 0 is never written
    setMapVoxel(t, true, -1, 5, 10, MatStone);
    setMapVoxel(t, true, 64, 5, 10, MatStone);
    EXPECT_EQ(t.cellAt(10, 0, 10), 0);
    EXPECT_TRUE(dirtyChunks(t, false).empty());

    setMapVoxel(t, true, 10, 5, 10, MatBrick);
    EXPECT_EQ(dirtyChunks(t, true), std::set<int>{0});
    clearFlags(t);
    const int version = t.layoutVersion;
    setMapVoxel(t, true, 10, 5, 10, MatPlaster);  // colour only
    EXPECT_EQ(dirtyChunks(t, false), std::set<int>{0});
    EXPECT_TRUE(dirtyChunks(t, true).empty());
    EXPECT_EQ(t.layoutVersion, version);
    clearFlags(t);
    setMapVoxel(t, false, 40, 5, 10, MatBrick);  // a map built from scratch
    EXPECT_EQ(t.cellAt(40, 5, 10), MatBrick);
    EXPECT_TRUE(dirtyChunks(t, false).empty());
}

TEST(TerrainEdits, ExtractVoxelsCutsAPieceOutWithItsColours) {
    Terrain t;
    makeGrid(t, 32, 32, 32, glm::vec3(-4.0f, 0.0f, -4.0f));
    const VoxelList piece = {{5, 6, 7}, {6, 6, 7}, {6, 8, 7}, {6, 8, 7}, {3, 3, 3}};
    for (const glm::ivec3& v : piece) set(t, v.x, v.y, v.z, MatBrick);
    VoxelModel model;
    glm::vec3 centre(0.0f);
    ASSERT_TRUE(t.extractVoxels(piece, model, centre));
    EXPECT_EQ(glm::ivec3(model.nx, model.ny, model.nz), glm::ivec3(4, 6, 5));
    EXPECT_FLOAT_EQ(model.voxelSize, 0.25f);
    EXPECT_EQ(model.countSolid(), 4);  // the voxel listed twice is copied once
    const Voxel& cell = model.voxels[size_t(model.index(2, 3, 4))];
    const glm::vec3 colour = t.voxelColor({5, 6, 7}, MatBrick);
    EXPECT_EQ(cell.material, MatBrick);
    EXPECT_EQ(cell.r, uint8_t(colour.r * 255.0f));
    for (const glm::ivec3& v : piece) EXPECT_EQ(t.cellAt(v.x, v.y, v.z), 0);
    EXPECT_EQ(centre, t.origin + 0.25f * (glm::vec3(3, 3, 3) + glm::vec3(4, 6, 5) * 0.5f));

    glm::vec3 untouched(7.0f);
    EXPECT_FALSE(t.extractVoxels({}, model, untouched));
    EXPECT_EQ(model.cellCount(), 0);
    EXPECT_EQ(untouched, glm::vec3(7.0f));
}

TEST(TerrainEdits, FillBoxClampsToTheGrid) {
    Terrain t;
    makeGrid(t, 8, 8, 8);
    t.fillBox(-5, 2, 6, 20, 7, 7, MatConcrete);
    int count = 0;
    for (int y = 0; y < 8; ++y)
        for (int z = 0; z < 8; ++z)
            for (int x = 0; x < 8; ++x) count += t.cellAt(x, y, z) == MatConcrete;
    EXPECT_EQ(count, 3 * 2 * 1);
    t.fillBox(5, 2, 0, 7, 0, 7, MatConcrete);  // an inverted range writes nothing
    EXPECT_EQ(t.cellAt(3, 0, 0), 0);
}

TEST(TerrainEdits, MapDocumentMarksOnlyTheChangedChunksAndTheirNeighbours) {
    Terrain t;
    makeGrid(t, 160, 64, 160);  // 5 x 2 x 5 chunks
    auto paintWall = [](int x) {
        return [x](Terrain& terrain) {
            for (int y = 8; y < 12; ++y) setMapVoxel(terrain, false, x, y, 20, MatBrick);
        };
    };
    ASSERT_TRUE(t.applyMapDoc(MatGrass, paintWall(70)));
    EXPECT_EQ(t.cellAt(5, 0, 5), MatBedrock);
    EXPECT_EQ(t.cellAt(5, 5, 5), MatDirt);
    EXPECT_EQ(t.cellAt(5, 7, 5), MatGrass);
    EXPECT_EQ(t.cellAt(5, 8, 5), 0);
    EXPECT_EQ(t.cellAt(70, 9, 20), MatBrick);

    clearFlags(t);
    const int version = t.layoutVersion;
    ASSERT_TRUE(t.applyMapDoc(MatGrass, paintWall(70)));
    EXPECT_EQ(t.layoutVersion, version + 1);
    EXPECT_TRUE(dirtyChunks(t, false).empty()) << "an identical document marks nothing";

    ASSERT_TRUE(t.applyMapDoc(MatGrass, paintWall(130)));  // chunk x 2 loses, x 4 gains
    std::set<int> expected;
    for (int changedX : {2, 4})
        for (int cy = 0; cy < 2; ++cy)
            for (int cz = 0; cz < 2; ++cz)
                for (int cx = changedX - 1; cx <= std::min(changedX + 1, 4); ++cx) expected.insert(t.chunkIndexOf(cx, cy, cz));
    EXPECT_EQ(dirtyChunks(t, true), expected);
}

TEST(TerrainEdits, PatternedMaterialsRepeatOnTheirGrid) {
    Terrain t;
    // Brick: one voxel in four is mortar, shifted by two on every other layer.
    const glm::vec3 mortar(0.47f, 0.33f, 0.27f);
    for (int y = 0; y < 4; ++y) {
        int mortarCount = 0;
        for (int x = 0; x < 16; ++x) {
            const bool isMortar = t.voxelColor({x, y, 3}, MatBrick) == mortar;
            mortarCount += isMortar;
            EXPECT_EQ(isMortar, (x + 2 * (y % 2) + 3) % 4 == 0) << x << "," << y;
        }
        EXPECT_EQ(mortarCount, 4);
    }
    // Tile: a checkerboard of 2 x 2 squares.
    EXPECT_EQ(t.voxelColor({0, 0, 0}, MatTile), t.voxelColor({1, 5, 1}, MatTile));
    EXPECT_NE(t.voxelColor({1, 0, 0}, MatTile), t.voxelColor({2, 0, 0}, MatTile));
    EXPECT_EQ(t.voxelColor({2, 0, 0}, MatTile), t.voxelColor({0, 0, 2}, MatTile));
    // White floor: a grout line every fourth voxel in x and in z.
    const glm::vec3 grout(0.66f, 0.66f, 0.69f);
    EXPECT_EQ(t.voxelColor({4, 0, 1}, MatWhiteFloor), grout);
    EXPECT_EQ(t.voxelColor({1, 0, 8}, MatWhiteFloor), grout);
    EXPECT_EQ(t.voxelColor({1, 0, 1}, MatWhiteFloor), glm::vec3(0.78f));
    // Every material stays in the displayable range; unknown ids are grey.
    for (int m = 1; m < MaterialCount; ++m)
        for (int i = 0; i < 50; ++i) {
            const glm::vec3 c = t.voxelColor({i * 7, i * 3, i * 5}, uint8_t(m));
            EXPECT_TRUE(glm::all(glm::greaterThanEqual(c, glm::vec3(0.0f))) && glm::all(glm::lessThanEqual(c, glm::vec3(1.0f))))
                << "material " << m;
        }
    EXPECT_EQ(t.voxelColor({1, 2, 3}, MatMetal), glm::vec3(0.5f));
    // The same voxel always gets the same colour.
    EXPECT_EQ(t.voxelColor({9, 9, 9}, MatGrass), t.voxelColor({9, 9, 9}, MatGrass));
}

TEST(TerrainEdits, NoiseStaysInRangeAndFbmStartsWithValueNoise) {
    for (int i = 0; i < 500; ++i) {
        const float x = i * 0.731f - 100.0f, z = i * 1.37f - 50.0f;
        const float a = valueNoise2D(x, z, 7), b = valueNoise3D(x, z * 0.5f, z, 7), c = fbmNoise2D(x, z, 7, 5);
        EXPECT_TRUE(a >= 0.0f && a <= 1.0f);
        EXPECT_TRUE(b >= 0.0f && b <= 1.0f);
        EXPECT_TRUE(c >= 0.0f && c <= 1.0f);
        EXPECT_FLOAT_EQ(fbmNoise2D(x, z, 7, 1), valueNoise2D(x, z, 7));
    }
    // At lattice points value noise is the lattice hash; it is continuous between.
    EXPECT_NEAR(valueNoise2D(3.0f, 4.0f, 1), valueNoise2D(2.9999f, 3.9999f, 1), 1e-3f);
    EXPECT_NE(valueNoise2D(3.5f, 4.5f, 1), valueNoise2D(3.5f, 4.5f, 2));
}

// The column noise is the 3D noise bit for bit, however the column is walked:
// upward a voxel at a time (as the generators do), with gaps, downward, and
// across negative lattice cells.
TEST(TerrainEdits, ColumnNoiseEqualsTheThreeDimensionalNoiseEverywhere) {
    struct Walk {
        const char* what;
        float start, step;
        int count;
    };
    const Walk walks[] = {
        {"upward a voxel at a time", -3.1f, 0.0875f, 200},
        {"upward with gaps", -10.0f, 0.61f, 60},
        {"downward", 12.0f, -0.35f, 80},
        {"on lattice layers", -4.0f, 1.0f, 9},
    };
    for (const Walk& w : walks) {
        for (int c = 0; c < 12; ++c) {
            const float x = c * 3.71f - 20.3f, z = 15.2f - c * 2.93f;
            const int32_t seed = 100 + c;
            ValueNoiseColumn column(x, z, seed);
            for (int i = 0; i < w.count; ++i) {
                const float y = w.start + w.step * float(i);
                const float expected = valueNoise3D(x, y, z, seed);
                const float got = column.at(y);
                ASSERT_EQ(std::memcmp(&got, &expected, sizeof(float)), 0)
                    << w.what << " column " << c << " y " << y << ": " << got << " against " << expected;
                // The threshold test answers as the value does, also for thresholds
                // next to the value itself and out of its reach.
                for (const float threshold : {0.0f, 0.5f, 0.7f, 0.82f, 0.999f, expected, std::nextafter(expected, 0.0f),
                                              std::nextafter(expected, 1.0f)})
                    ASSERT_EQ(column.exceeds(y, threshold), expected > threshold)
                        << w.what << " column " << c << " y " << y << " threshold " << threshold;
            }
        }
    }
}
