// Chunk meshes on small hand-built terrains: which faces are drawn, their
// winding, corner shading and quad split, and that a parallel full build equals
// a serial one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "terrain_fixture.h"
#include "voxel/FaceMask.h"
#include "world/VoxelShape.h"

using namespace terraintest;

namespace {

struct Faces {
    int total = 0;
    int perDir[6] = {};  // -x, +x, -y, +y, -z, +z
};

Faces countFaces(const Terrain& t) {
    Faces f;
    std::vector<MeshVertex> v;
    std::vector<uint32_t> i;
    for (size_t c = 0; c < t.chunks.size(); ++c) {
        t.buildChunkMesh(int(c), v, i);
        EXPECT_EQ(i.size(), v.size() / 4 * 6);
        for (size_t q = 0; q < v.size(); q += 4) {
            const MeshVertex& m = v[q];
            for (int a = 0; a < 3; ++a)
                if (m.normal[a] != 0) ++f.perDir[2 * a + (m.normal[a] > 0 ? 1 : 0)];
            ++f.total;
        }
    }
    return f;
}

// The vertex of a face with the given normal axis/sign at a world corner.
const MeshVertex* findCorner(const std::vector<MeshVertex>& v, int axis, int sign, const glm::vec3& at) {
    for (const MeshVertex& m : v) {
        if (m.normal[axis] != sign * 127) continue;
        if (std::fabs(m.pos[0] - at.x) < 1e-4f && std::fabs(m.pos[1] - at.y) < 1e-4f && std::fabs(m.pos[2] - at.z) < 1e-4f)
            return &m;
    }
    return nullptr;
}

// A terrain of a few changed voxels, the faces it shows in all and facing down.
struct FaceCase {
    const char* what;
    std::vector<glm::ivec3> voxels;
    int faces;
    int bottomFaces;
};

// The chunk's mesh the plain way: every voxel of the chunk in y, z, x order,
// each face toward a cell that is not solid (below the world is solid; past
// the grid and in columns that are not resident, empty), its corners shaded
// from the cells around it, the quads grouped by direction.
void referenceChunkMesh(const Terrain& t, int chunkIndex, std::vector<MeshVertex>& vertices,
                        std::vector<uint32_t>& indices) {
    const TerrainChunk& c = t.chunks[size_t(chunkIndex)];
    const glm::ivec3 first(c.cx * kChunkSize, c.cy * kChunkSize, c.cz * kChunkSize);
    constexpr uint8_t kBrightness[4] = {114, 163, 211, 255};  // the terrain's table per occlusion level
    auto solid = [&](glm::ivec3 v) -> uint8_t { return v.y < 0 ? 1 : t.cellAt(v.x, v.y, v.z) != 0; };
    std::vector<MeshVertex> quads[6];
    std::vector<int> splits[6];
    for (int y = first.y; y < std::min(first.y + kChunkSize, t.ny); ++y)
        for (int z = first.z; z < std::min(first.z + kChunkSize, t.nz); ++z)
            for (int x = first.x; x < std::min(first.x + kChunkSize, t.nx); ++x) {
                const glm::ivec3 v(x, y, z);
                if (!solid(v)) continue;
                // The 3 x 3 x 3 cells around the voxel, laid out as the mesher's padded block.
                uint8_t cube[27];
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dz = -1; dz <= 1; ++dz)
                        for (int dx = -1; dx <= 1; ++dx)
                            cube[(dx + 1) + 3 * (dz + 1) + 9 * (dy + 1)] = solid(v + glm::ivec3(dx, dy, dz));
                const int st[3] = {1, 9, 3};
                const glm::vec3 colour = glm::clamp(t.voxelColor(v, t.cellAt(x, y, z)), glm::vec3(0.0f), glm::vec3(1.0f));
                for (int dir = 0; dir < 6; ++dir) {
                    const int a = dir / 2, side = dir % 2, u = (a + 1) % 3, w = (a + 2) % 3;
                    glm::ivec3 n = v;
                    n[a] += side ? 1 : -1;
                    if (solid(n)) continue;
                    int level[4];
                    faceCornerOcclusion(cube, 13, st, dir, level);
                    for (int k = 0; k < 4; ++k) {
                        glm::ivec3 corner = v;
                        corner[a] += side;
                        corner[u] += kCornerDu[side][k];
                        corner[w] += kCornerDv[side][k];
                        MeshVertex m{};
                        for (int e = 0; e < 3; ++e) m.pos[e] = t.origin[e] + t.voxelSize * float(corner[e]);
                        m.normal[a] = int8_t(side ? 127 : -127);
                        m.color[0] = uint8_t(colour.r * 255.0f);
                        m.color[1] = uint8_t(colour.g * 255.0f);
                        m.color[2] = uint8_t(colour.b * 255.0f);
                        m.ao = kBrightness[level[k]];
                        quads[dir].push_back(m);
                    }
                    splits[dir].insert(splits[dir].end(), level, level + 4);
                }
            }
    vertices.clear();
    indices.clear();
    for (int dir = 0; dir < 6; ++dir) {
        for (size_t q = 0; q < quads[dir].size(); q += 4) {
            const uint32_t base = uint32_t(vertices.size());
            vertices.insert(vertices.end(), quads[dir].begin() + ptrdiff_t(q), quads[dir].begin() + ptrdiff_t(q) + 4);
            uint32_t six[6];
            emitQuadIndices(six, base, &splits[dir][q]);
            indices.insert(indices.end(), six, six + 6);
        }
    }
}

// Random voxels of a few materials at the given density (0..1) over the box.
void scatter(Terrain& t, uint32_t seed, float density, glm::ivec3 lo, glm::ivec3 hi) {
    const uint8_t materials[4] = {MatStone, MatGrass, MatBrick, MatSand};
    uint32_t s = seed;
    for (int y = lo.y; y <= hi.y; ++y)
        for (int z = lo.z; z <= hi.z; ++z)
            for (int x = lo.x; x <= hi.x; ++x) {
                s = s * 1664525u + 1013904223u;
                if (float(s >> 8) / 16777216.0f < density) t.voxels[size_t(t.cellIndex(x, y, z))] = materials[s % 4];
            }
}

void expectReferenceMeshes(const Terrain& t, const char* what) {
    std::vector<MeshVertex> v, rv;
    std::vector<uint32_t> i, ri;
    for (size_t c = 0; c < t.chunks.size(); ++c) {
        t.buildChunkMesh(int(c), v, i);
        referenceChunkMesh(t, int(c), rv, ri);
        ASSERT_EQ(v.size(), rv.size()) << what << ", chunk " << c;
        if (!v.empty()) {
            EXPECT_EQ(0, std::memcmp(v.data(), rv.data(), v.size() * sizeof(MeshVertex))) << what << ", chunk " << c;
        }
        EXPECT_EQ(i, ri) << what << ", chunk " << c;
    }
}

} // namespace

TEST(TerrainMesh, FaceCountsOfSmallTerrains) {
    const FaceCase cases[] = {
        {"a voxel on the floor shows no bottom face", {{10, 0, 10}}, 5, 0},
        {"a floating voxel shows six", {{10, 5, 10}}, 6, 1},
        {"two voxels side by side share no face", {{10, 5, 10}, {11, 5, 10}}, 10, 2},
        {"neighbours across a chunk border share no face", {{31, 5, 10}, {32, 5, 10}}, 10, 2},
        {"neighbours across a vertical chunk border", {{10, 31, 10}, {10, 32, 10}}, 10, 1},
        {"grid sides and the top layer show outward faces", {{0, 47, 0}, {63, 47, 63}}, 12, 2},
    };
    for (const FaceCase& c : cases) {
        Terrain t;
        makeGrid(t, 64, 48, 64);
        for (const glm::ivec3& v : c.voxels) set(t, v.x, v.y, v.z, MatStone);
        const Faces f = countFaces(t);
        EXPECT_EQ(f.total, c.faces) << c.what;
        EXPECT_EQ(f.perDir[2], c.bottomFaces) << c.what;
    }
}

// Solid ground 40 voxels deep: whole rows of solid between solid rows show no
// face, and a single hole anywhere in them shows the faces around it.
TEST(TerrainMesh, HolesInSolidGroundShowTheFacesAroundThem) {
    const FaceCase cases[] = {
        {"unbroken ground shows its top and the grid's sides", {}, 0, 0},
        {"a hole inside a chunk shows six", {{10, 20, 10}}, 6, 1},
        {"a hole on a chunk border in x", {{31, 20, 10}}, 6, 1},
        {"a hole past a chunk border in x", {{32, 20, 10}}, 6, 1},
        {"a hole on a vertical chunk border", {{10, 31, 10}}, 6, 1},
        {"a hole past a vertical chunk border", {{10, 32, 10}}, 6, 1},
        {"a hole past a chunk border in z", {{10, 20, 32}}, 6, 1},
        {"a hole in the bottom layer shows no floor under it", {{10, 0, 10}}, 5, 1},
        {"a hole in the grid's side opens it", {{0, 20, 10}}, 4, 1},
        {"holes in a row along x", {{40, 20, 40}, {41, 20, 40}, {42, 20, 40}}, 14, 3},
    };
    // The top (64 x 64) and the grid's four sides (64 x 40 each); a case's faces
    // are those its holes add.
    const int ground = 64 * 64 + 4 * 64 * 40;
    for (const FaceCase& c : cases) {
        Terrain t;
        makeGrid(t, 64, 48, 64);
        for (int y = 0; y < 40; ++y)
            for (int z = 0; z < 64; ++z)
                for (int x = 0; x < 64; ++x) set(t, x, y, z, MatStone);
        for (const glm::ivec3& v : c.voxels) set(t, v.x, v.y, v.z, 0);
        const Faces f = countFaces(t);
        EXPECT_EQ(f.total, ground + c.faces) << c.what;
        EXPECT_EQ(f.perDir[2], c.bottomFaces) << c.what;
    }
}

TEST(TerrainMesh, FacesWindCounterClockwiseSeenFromOutsideAndSitInWorldSpace) {
    Terrain t;
    makeGrid(t, 32, 32, 32, glm::vec3(-4.0f, -2.0f, 1.0f));
    set(t, 5, 6, 7, MatConcrete);
    std::vector<MeshVertex> v;
    std::vector<uint32_t> i;
    t.buildChunkMesh(0, v, i);
    ASSERT_EQ(v.size(), 24u);
    for (size_t tri = 0; tri < i.size(); tri += 3) {
        const glm::vec3 a(v[i[tri]].pos[0], v[i[tri]].pos[1], v[i[tri]].pos[2]);
        const glm::vec3 b(v[i[tri + 1]].pos[0], v[i[tri + 1]].pos[1], v[i[tri + 1]].pos[2]);
        const glm::vec3 c(v[i[tri + 2]].pos[0], v[i[tri + 2]].pos[1], v[i[tri + 2]].pos[2]);
        const glm::vec3 n(v[i[tri]].normal[0], v[i[tri]].normal[1], v[i[tri]].normal[2]);
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), n), 0.0f) << "triangle " << tri / 3;
    }
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const MeshVertex& m : v) {
        lo = glm::min(lo, glm::vec3(m.pos[0], m.pos[1], m.pos[2]));
        hi = glm::max(hi, glm::vec3(m.pos[0], m.pos[1], m.pos[2]));
        EXPECT_EQ(m.pad, 0);
    }
    EXPECT_EQ(lo, t.origin + 0.25f * glm::vec3(5, 6, 7));
    EXPECT_EQ(hi, t.origin + 0.25f * glm::vec3(6, 7, 8));
    // Colour: the voxel's procedural colour, truncated to bytes.
    const glm::vec3 colour = t.voxelColor({5, 6, 7}, MatConcrete);
    EXPECT_EQ(v[0].color[0], uint8_t(colour.r * 255.0f));
    EXPECT_EQ(v[0].color[2], uint8_t(colour.b * 255.0f));
}

TEST(TerrainMesh, CornerShadingFollowsTheTerrainTable) {
    // The top face of the voxel (5, 1, 5); its in-plane axes are u = z, v = x.
    auto topCorner = [](const Terrain& t, int x, int z) {
        std::vector<MeshVertex> v;
        std::vector<uint32_t> i;
        t.buildChunkMesh(0, v, i);
        const MeshVertex* m = findCorner(v, 1, 1, glm::vec3(x * 0.25f, 2 * 0.25f, z * 0.25f));
        return m ? int(m->ao) : -1;
    };
    {
        Terrain t;
        makeGrid(t, 16, 16, 16);
        set(t, 5, 1, 5, MatStone);
        EXPECT_EQ(topCorner(t, 5, 5), 255) << "fully open";
        set(t, 5, 2, 4, MatStone);  // side along -z
        set(t, 4, 2, 5, MatStone);  // side along -x; the corner cell (4, 2, 4) stays open
        EXPECT_EQ(topCorner(t, 5, 5), 114) << "two sides occlude";
        set(t, 4, 2, 5, 0);
        EXPECT_EQ(topCorner(t, 5, 5), 211) << "one side";
        set(t, 4, 2, 4, MatStone);
        EXPECT_EQ(topCorner(t, 5, 5), 163) << "one side and the corner";
    }
    {
        // Below the world counts as occluding: a floor voxel's side faces are
        // darker at their lower corners.
        Terrain t;
        makeGrid(t, 16, 16, 16);
        set(t, 5, 0, 5, MatStone);
        std::vector<MeshVertex> v;
        std::vector<uint32_t> i;
        t.buildChunkMesh(0, v, i);
        const MeshVertex* low = findCorner(v, 0, -1, glm::vec3(5 * 0.25f, 0.0f, 5 * 0.25f));
        const MeshVertex* high = findCorner(v, 0, -1, glm::vec3(5 * 0.25f, 0.25f, 5 * 0.25f));
        ASSERT_TRUE(low && high);
        EXPECT_EQ(low->ao, 163);  // side below and corner below both occlude
        EXPECT_EQ(high->ao, 255);
    }
}

TEST(TerrainMesh, QuadIsSplitAlongTheBrighterDiagonal) {
    // Corner cells alone: levels 3/2 by corner. Corners in order (x, z) = (5, 5),
    // (5, 6), (6, 6), (6, 5).
    struct Case {
        glm::ivec3 shade[2];
        uint32_t indices[6];
    };
    const Case cases[] = {
        {{{4, 2, 6}, {6, 2, 4}}, {0, 1, 2, 0, 2, 3}},  // levels (3, 2, 3, 2): the 0-2 diagonal
        {{{4, 2, 4}, {6, 2, 6}}, {1, 2, 3, 1, 3, 0}},  // levels (2, 3, 2, 3): the 1-3 diagonal
    };
    for (const Case& c : cases) {
        Terrain t;
        makeGrid(t, 16, 16, 16);
        set(t, 5, 1, 5, MatStone);
        for (const glm::ivec3& s : c.shade) set(t, s.x, s.y, s.z, MatStone);
        std::vector<MeshVertex> v;
        std::vector<uint32_t> i;
        t.buildChunkMesh(0, v, i);
        // The top face of the voxel: the quad whose first corner is (5, 2, 5) facing +y.
        size_t quad = v.size();
        for (size_t q = 0; q < v.size(); q += 4)
            if (v[q].normal[1] == 127 && std::fabs(v[q].pos[1] - 0.5f) < 1e-4f && std::fabs(v[q].pos[0] - 1.25f) < 1e-4f &&
                std::fabs(v[q].pos[2] - 1.25f) < 1e-4f)
                quad = q;
        ASSERT_LT(quad, v.size());
        const uint32_t b = uint32_t(quad);
        for (int k = 0; k < 6; ++k) EXPECT_EQ(i[quad / 4 * 6 + size_t(k)], b + c.indices[k]);
    }
}

TEST(TerrainMesh, AFaceTowardAColumnThatIsNotResidentIsDrawn) {
    Terrain t;
    t.uploadMeshes = false;
    t.streamed = true;
    t.nx = t.nz = 64;
    t.ny = 32;
    t.ringColumns = 2;
    t.ringVoxels = 64;
    t.voxels.assign(size_t(32) * 64 * 64, MatStone);  // both columns full of stone
    t.columnSlots.assign(4, ColumnSlot{});
    t.columnSlots[0] = ColumnSlot{0, 0, true, false};  // only column (0, 0) is resident
    t.chunksX = t.chunksZ = 2;
    t.chunksY = 1;
    t.chunks.resize(4);
    t.chunks[1].cx = 1;  // ring slots of the other three columns
    t.chunks[2].cz = 1;
    t.chunks[3].cx = 1;
    t.chunks[3].cz = 1;
    const Faces f = countFaces(t);
    // The resident 32 x 32 x 32 block shows its top and the two sides toward the
    // missing columns (its -x and -z sides are the world's border).
    EXPECT_EQ(f.perDir[3], 32 * 32);
    EXPECT_EQ(f.perDir[1], 32 * 32);
    EXPECT_EQ(f.perDir[5], 32 * 32);
    EXPECT_EQ(f.perDir[0], 32 * 32);
    EXPECT_EQ(f.perDir[2], 0);
}

TEST(TerrainMesh, ParallelBuildEqualsSerialBuild) {
    Terrain t;
    makeGrid(t, 96, 64, 96);
    // Rolling ground with caves and a few buildings: every face rule in play.
    for (int z = 0; z < 96; ++z)
        for (int x = 0; x < 96; ++x) {
            const int h = 20 + int(10.0f * valueNoise2D(x * 0.07f, z * 0.07f, 9));
            for (int y = 0; y < h; ++y) set(t, x, y, z, y + 1 == h ? MatGrass : (y < 3 ? MatBedrock : MatDirt));
        }
    for (int i = 0; i < 2000; ++i) {
        const int x = (i * 37) % 96, y = (i * 11) % 40, z = (i * 53) % 96;
        set(t, x, y, z, (i % 3) ? 0 : MatBrick);
    }
    std::vector<int> all(t.chunks.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = int(i);

    std::vector<MeshData> serial(all.size()), parallel(all.size());
    std::vector<int> serialBoxes(all.size()), parallelBoxes(all.size());
    std::vector<int> order;
    t.buildChunksParallel(all, true, 1, [&](int c, const MeshData& m, const ShapeRef& s) {
        serial[size_t(c)] = m;
        serialBoxes[size_t(c)] = s ? shapeBoxCount(s) : 0;
    });
    t.buildChunksParallel(all, true, 8, [&](int c, const MeshData& m, const ShapeRef& s) {
        order.push_back(c);
        parallel[size_t(c)] = m;
        parallelBoxes[size_t(c)] = s ? shapeBoxCount(s) : 0;
    });
    EXPECT_EQ(order, all) << "results come back in list order";
    size_t nonEmpty = 0;
    for (size_t c = 0; c < all.size(); ++c) {
        ASSERT_EQ(serial[c].vertices.size(), parallel[c].vertices.size()) << "chunk " << c;
        EXPECT_EQ(0, std::memcmp(serial[c].vertices.data(), parallel[c].vertices.data(),
                                 serial[c].vertices.size() * sizeof(MeshVertex)));
        EXPECT_EQ(serial[c].indices, parallel[c].indices);
        EXPECT_EQ(serialBoxes[c], parallelBoxes[c]);
        // And both equal the one-chunk builder into fresh arrays (the builds
        // above reuse theirs from chunk to chunk).
        std::vector<MeshVertex> v;
        std::vector<uint32_t> i;
        t.buildChunkMesh(int(c), v, i);
        EXPECT_EQ(i, serial[c].indices);
        ASSERT_EQ(v.size(), serial[c].vertices.size()) << "chunk " << c;
        EXPECT_EQ(0, std::memcmp(v.data(), serial[c].vertices.data(), v.size() * sizeof(MeshVertex))) << "chunk " << c;
        nonEmpty += serial[c].indices.empty() ? 0 : 1;
    }
    EXPECT_GT(nonEmpty, all.size() / 2);
}

TEST(TerrainMesh, QuadsComeGroupedByDirectionAndTheStartsFindEachGroup) {
    // A bumpy block with a ledge and a tunnel, spread over several chunks, so
    // every direction has faces and chunk borders cut through them.
    Terrain t;
    makeGrid(t, 48, 40, 48);
    for (int z = 0; z < 48; ++z)
        for (int x = 0; x < 48; ++x)
            for (int y = 0; y <= 6 + (x * 7 + z * 3) % 9; ++y) set(t, x, y, z, MatStone);
    for (int x = 10; x < 30; ++x)
        for (int z = 12; z < 20; ++z) set(t, x, 25, z, MatStone);
    for (int x = 0; x < 48; ++x) set(t, x, 3, 20, 0);
    const Faces all = countFaces(t);
    for (int d = 0; d < 6; ++d) EXPECT_GT(all.perDir[d], 0) << "direction " << d;

    std::vector<MeshVertex> v;
    std::vector<uint32_t> i;
    for (size_t c = 0; c < t.chunks.size(); ++c) {
        t.buildChunkMesh(int(c), v, i);
        FaceGroups starts;
        terrainFaceStarts(v, starts);
        ASSERT_EQ(starts[kTerrainFaceDirections], i.size()) << "chunk " << c;
        for (int d = 0; d < kTerrainFaceDirections; ++d) {
            ASSERT_LE(starts[d], starts[d + 1]) << "chunk " << c;
            for (uint32_t k = starts[d]; k < starts[d + 1]; k += 6) {
                const MeshVertex& m = v[k / 6 * 4];
                const int axis = d / 2;
                EXPECT_EQ(m.normal[axis], (d % 2) ? 127 : -127) << "chunk " << c << " quad " << k / 6;
                // Each quad's indices stay on its own four vertices.
                for (int j = 0; j < 6; ++j) EXPECT_EQ(i[k + uint32_t(j)] / 4, k / 6);
            }
        }
    }
    std::vector<MeshVertex> none;
    FaceGroups starts;
    terrainFaceStarts(none, starts);
    for (uint32_t s : starts) EXPECT_EQ(s, 0u);
}

// The mesher reads rows eight voxels at a time, skips chunks of air, empty rows
// and buried full rows: on grids of odd sizes (chunks cut off by the grid's end
// in every axis), sparse and dense, with solid slabs and holes in them, every
// chunk's arrays equal the plain voxel-by-voxel walk byte for byte.
TEST(TerrainMesh, EveryChunkEqualsThePlainWalkOverItsVoxels) {
    struct GridCase {
        const char* what;
        glm::ivec3 size;
        float density;
        int slabTop;  // solid ground below this layer, with random holes
    };
    const GridCase cases[] = {
        {"sparse voxels in a grid of odd sizes", {45, 37, 41}, 0.15f, 0},
        {"dense voxels", {70, 40, 33}, 0.8f, 0},
        {"holed ground under scattered voxels", {67, 50, 69}, 0.05f, 35},
        {"a grid narrower than a chunk", {5, 70, 9}, 0.5f, 20},
    };
    for (const GridCase& g : cases) {
        Terrain t;
        makeGrid(t, g.size.x, g.size.y, g.size.z, glm::vec3(-3.0f, -1.25f, 2.5f));
        scatter(t, 7u + uint32_t(g.size.x), g.density, glm::ivec3(0), g.size - 1);
        for (int y = 0; y < g.slabTop; ++y)
            for (int z = 0; z < g.size.z; ++z)
                for (int x = 0; x < g.size.x; ++x)
                    if ((x * 7 + y * 13 + z * 5) % 97 != 0) set(t, x, y, z, MatDirt);
        expectReferenceMeshes(t, g.what);
    }
}

// A streamed ring with some columns resident and some not: the faces toward a
// missing column are drawn, and a chunk of a missing column has none.
TEST(TerrainMesh, StreamedChunksEqualThePlainWalkBesideMissingColumns) {
    Terrain t;
    t.uploadMeshes = false;
    t.initStreamed(6, 70, 3, [](int32_t cx, int32_t cz, uint8_t* column) {
        for (int y = 0; y < 70; ++y)
            for (int i = 0; i < 1024; ++i) {
                const uint32_t h = uint32_t(cx) * 73856093u ^ uint32_t(cz) * 19349663u ^ uint32_t(y * 1024 + i) * 83492791u;
                const bool ground = y < 20 + (cx + cz) % 3 && (h >> 7) % 50 != 0;
                column[size_t(y) * 1024 + size_t(i)] = ground || (h >> 9) % 9 == 0 ? MatStone : 0;
            }
    }, 2);
    // Ring of 3 x 3 columns over a world of 6 x 6: columns 1..3 in x and z, the
    // middle row and the corners left out.
    for (const glm::ivec2 c : {glm::ivec2(1, 1), glm::ivec2(2, 1), glm::ivec2(3, 1), glm::ivec2(1, 3), glm::ivec2(3, 3),
                               glm::ivec2(2, 3)})
        t.loadColumn(c.x % 3 + 3 * (c.y % 3), c.x, c.y);
    expectReferenceMeshes(t, "streamed ring");
}
