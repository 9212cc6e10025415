// The mesher: which faces are emitted, where their corners lie, how they wind, and
// the ambient-occlusion brightness at each corner.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <glm/geometric.hpp>

#include "mesh_check.h"
#include "voxel/FaceMask.h"
#include "voxel/Random.h"

namespace {

// Meshes small voxel grids and compares the vertex and index arrays with hand-worked counts,
// brightness values and index patterns, or with a slower second way of computing them. grid()
// fills the listed cells with one material and colour, and the helpers of meshcheck turn vertex
// positions back into grid corners, so that findFace() can look a face up by cell and direction.
// The code relies on a face being four vertices in a row and six indices, both in the same face
// order. The last tests use random cells from fixed seeds, checked against referenceModelMesh()
// and the one-cell mask function.
VoxelModel grid(int nx, int ny, int nz, const std::vector<std::array<int, 3>>& solid, float s = 0.1f) {
    VoxelModel m;
    m.voxelSize = s;
    m.init(nx, ny, nz);
    for (const auto& c : solid) m.setVoxel(c[0], c[1], c[2], 12, {0.5f, 0.25f, 1.0f});
    return m;
}

// Entry k of both arrays describes the same vertex, in the order the mesher wrote it. The diagonal
// test depends on that order, as it compares entries 0 and 2 with 1 and 3.
struct Face {
    std::array<meshcheck::Key, 4> corners;
    std::array<uint8_t, 4> ao;
};

// The quad of cell c facing along axis a on side sign (+1 or -1), or none.
bool findFace(const VoxelModel& m, const std::vector<MeshVertex>& v, std::array<int, 3> c, int a, int sign, Face& out) {
    for (size_t q = 0; q + 3 < v.size(); q += 4) {
        if (v[q].normal[a] != sign * 127) continue;
        // The face's plane coordinate and the cell it covers.
        int lo[3] = {1 << 20, 1 << 20, 1 << 20};
        // The smallest corner on each axis names the cell, whichever corner the mesher starts
        // with.
        for (int k = 0; k < 4; ++k) {
            const auto key = meshcheck::cornerOf(m, v[q + size_t(k)]);
            const int p[3] = {std::get<0>(key), std::get<1>(key), std::get<2>(key)};
            for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], p[i]);
        }
        int cell[3] = {lo[0], lo[1], lo[2]};
        // A face on the positive side lies one past its cell: the +x face of cell (0, 0, 0) has
        // its lowest corner at (1, 0, 0), so one is taken off along the facing axis. On the
        // negative side the lowest corner is already the cell.
        if (sign > 0) cell[a] -= 1;
        if (cell[0] != c[0] || cell[1] != c[1] || cell[2] != c[2]) continue;
        for (int k = 0; k < 4; ++k) {
            out.corners[size_t(k)] = meshcheck::cornerOf(m, v[q + size_t(k)]);
            out.ao[size_t(k)] = v[q + size_t(k)].ao;
        }
        return true;
    }
    // The caller's Face is left unchanged when nothing matches, so its contents count only after a
    // true result.
    return false;
}

// Occlusion level 0..3 back from a brightness byte.
int level(uint8_t brightness) {
    switch (brightness) {
    case 107: return 0;
    case 158: return 1;
    case 209: return 2;
    default: return 3;
    }
}

// Matches by position, so the expected values need not know the vertex order. For a point that is
// not on the face it returns 0, which is none of the four brightness values and fails the
// comparison.
uint8_t aoAtCorner(const Face& f, meshcheck::Key corner) {
    for (int k = 0; k < 4; ++k)
        if (f.corners[size_t(k)] == corner) return f.ao[size_t(k)];
    return 0;
}

} // namespace

TEST(Mesher, SingleVoxelGivesSixFullyLitFaces) {
    const VoxelModel m = grid(1, 1, 1, {{0, 0, 0}}, 0.2f);
    std::vector<MeshVertex> v;
    std::vector<uint32_t> i;
    m.buildMesh(v, i);
    ASSERT_EQ(v.size(), 24u);
    ASSERT_EQ(i.size(), 36u);
    // Faces in the order -x, +x, -y, +y, -z, +z.
    const int expectedNormals[6][3] = {{-127, 0, 0}, {127, 0, 0}, {0, -127, 0}, {0, 127, 0}, {0, 0, -127}, {0, 0, 127}};
    for (size_t k = 0; k < 24; ++k) {
        const MeshVertex& x = v[k];
        for (int a = 0; a < 3; ++a) {
            // The box is centred, so with a voxel size of 0.2 each coordinate of a lone cell is
            // half of that, on one side or the other.
            EXPECT_FLOAT_EQ(std::fabs(x.pos[a]), 0.1f);
            EXPECT_EQ(x.normal[a], expectedNormals[k / 4][a]);
        }
        // The padding byte has to be a fixed value, because a later test compares whole vertices
        // with memcmp.
        EXPECT_EQ(x.pad, 0);
        EXPECT_EQ(x.ao, 255);
        // Colours are cut down to a byte, not rounded: 0.5 * 255 = 127.5 becomes 127 and 0.25 *
        // 255 = 63.75 becomes 63.
        EXPECT_EQ(x.color[0], 127);
        EXPECT_EQ(x.color[1], 63);
        EXPECT_EQ(x.color[2], 255);
    }
    EXPECT_TRUE(meshcheck::isClosed(m, v, i));
}

TEST(Mesher, TrianglesWindCounterClockwiseSeenFromOutside) {
    const VoxelModel m = grid(1, 1, 1, {{0, 0, 0}});
    std::vector<MeshVertex> v;
    std::vector<uint32_t> idx;
    m.buildMesh(v, idx);
    for (size_t t = 0; t < idx.size(); t += 3) {
        const glm::vec3 a(v[idx[t]].pos[0], v[idx[t]].pos[1], v[idx[t]].pos[2]);
        const glm::vec3 b(v[idx[t + 1]].pos[0], v[idx[t + 1]].pos[1], v[idx[t + 1]].pos[2]);
        const glm::vec3 c(v[idx[t + 2]].pos[0], v[idx[t + 2]].pos[1], v[idx[t + 2]].pos[2]);
        const glm::vec3 n(v[idx[t]].normal[0], v[idx[t]].normal[1], v[idx[t]].normal[2]);
        // The cross product of two edges points to the side from which the triangle runs
        // counter-clockwise. It has to agree with the stored normal; only the sign matters, so
        // neither vector is normalised.
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), n), 0.0f) << "triangle " << t / 3;
    }
}

TEST(Mesher, FaceCountsOfSmallShapes) {
    struct Case { const char* name; VoxelModel model; size_t faces; };
    // Each cell brings six faces and each touching pair loses two: 2 * 6 - 2 = 10 for the pair, 3
    // * 6 - 4 = 14 for the L. The hollow box has 6 * 9 = 54 outside and 6 around the hole, and the
    // full cube has 6 * 16 = 96.
    const Case cases[] = {
        {"two touching along x", grid(2, 1, 1, {{0, 0, 0}, {1, 0, 0}}), 10},
        {"L of three", grid(2, 2, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), 14},
        {"edge neighbours share no face", grid(2, 2, 1, {{0, 0, 0}, {1, 1, 0}}), 12},
        {"hollow 3x3x3 box", [] {
             // The upper bounds of fillBox are inclusive, so 0 to 2 fills three cells an axis.
             // Setting the middle cell to material 0 empties it again, which exposes inner faces
             // that cannot be seen from outside.
             VoxelModel m = grid(3, 3, 3, {});
             m.fillBox(0, 0, 0, 2, 2, 2, 12, {1, 1, 1}, 0);
             m.setVoxel(1, 1, 1, 0, {0, 0, 0});
             return m;
         }(), 60},
        {"full 4x4x4", [] {
             VoxelModel m = grid(4, 4, 4, {});
             m.fillBox(0, 0, 0, 3, 3, 3, 12, {1, 1, 1}, 0);
             return m;
         }(), 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MeshVertex> v;
        std::vector<uint32_t> i;
        c.model.buildMesh(v, i);
        EXPECT_EQ(v.size(), c.faces * 4);
        EXPECT_EQ(i.size(), c.faces * 6);
        // Ties the hand-worked number to the count from the grid, so a wrong expectation is told
        // apart from a wrong mesh.
        EXPECT_EQ(meshcheck::exposedFaces(c.model), c.faces);
        EXPECT_TRUE(meshcheck::isClosed(c.model, v, i));
    }
}

TEST(Mesher, NoFaceBetweenTouchingCells) {
    const VoxelModel m = grid(2, 1, 1, {{0, 0, 0}, {1, 0, 0}});
    std::vector<MeshVertex> v;
    std::vector<uint32_t> i;
    m.buildMesh(v, i);
    Face f;
    EXPECT_FALSE(findFace(m, v, {0, 0, 0}, 0, +1, f));
    EXPECT_FALSE(findFace(m, v, {1, 0, 0}, 0, -1, f));
    // The two outer faces show that the search does find faces in this mesh; without them the two
    // negative checks would also pass if findFace() never matched.
    EXPECT_TRUE(findFace(m, v, {0, 0, 0}, 0, -1, f));
    EXPECT_TRUE(findFace(m, v, {1, 0, 0}, 0, +1, f));
}

TEST(Mesher, AmbientOcclusionLevels) {
    // The +y face of cell (0,0,0): the layer in front is y = 1. Its in-plane axes are
    // z (u) and x (v). Corner (x=1, y=1, z=1) of the face sees side cells (1,1,0) and
    // (0,1,1) and corner cell (1,1,1).
    const meshcheck::Key corner{1, 1, 1};
    struct Case { const char* name; std::vector<std::array<int, 3>> extra; uint8_t brightness; };
    // The level starts at 3 and drops by one for each filled cell among the two sides and the
    // corner. Two filled sides give level 0 at once, whether the corner cell is filled or not,
    // which is why the last two cases expect the same 107.
    const Case cases[] = {
        {"open", {}, 255},
        {"one side, empty corner", {{1, 1, 0}}, 209},
        {"corner only", {{1, 1, 1}}, 209},
        {"one side and corner", {{1, 1, 0}, {1, 1, 1}}, 158},
        {"both sides, empty corner", {{1, 1, 0}, {0, 1, 1}}, 107},
        {"both sides and corner", {{1, 1, 0}, {0, 1, 1}, {1, 1, 1}}, 107},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::array<int, 3>> cells = {{0, 0, 0}};
        cells.insert(cells.end(), c.extra.begin(), c.extra.end());
        const VoxelModel m = grid(2, 2, 2, cells);
        std::vector<MeshVertex> v;
        std::vector<uint32_t> i;
        m.buildMesh(v, i);
        Face f;
        // None of the extra cells is (0, 1, 0), the one directly in front, so this face has to
        // exist in each case. Stopping here keeps the checks below from reading an unfilled Face.
        ASSERT_TRUE(findFace(m, v, {0, 0, 0}, 1, +1, f));
        EXPECT_EQ(aoAtCorner(f, corner), c.brightness);
        // The opposite corner (0,1,0) sees only cells outside the grid: fully lit.
        EXPECT_EQ(aoAtCorner(f, {0, 1, 0}), 255);
    }
}

// Cells beyond the grid count as empty, so nothing in front of an outer face can darken it, even
// when the grid is filled to its border.
TEST(Mesher, OuterFacesOfAFullGridAreFullyLit) {
    VoxelModel m = grid(3, 2, 4, {});
    m.fillBox(0, 0, 0, 2, 1, 3, 12, {1, 1, 1}, 0);
    std::vector<MeshVertex> v;
    std::vector<uint32_t> i;
    m.buildMesh(v, i);
    // An empty mesh would pass the loop below without a single check.
    ASSERT_FALSE(v.empty());
    for (const MeshVertex& x : v) EXPECT_EQ(x.ao, 255);
}

TEST(Mesher, QuadSplitsAlongTheDiagonalAwayFromDarkCorners) {
    // A cell diagonally above another darkens one corner of the lower cell's +y face;
    // the split must then run between the other two corners.
    const VoxelModel m = grid(2, 2, 2, {{0, 0, 0}, {1, 1, 1}});
    std::vector<MeshVertex> v;
    std::vector<uint32_t> idx;
    m.buildMesh(v, idx);
    for (size_t q = 0; q < v.size(); q += 4) {
        const uint32_t b = uint32_t(q);
        // Four vertices and six indices a face: the quad that starts at vertex 8 has its indices
        // from 12 on.
        const size_t t = q / 4 * 6;
        const int l0 = level(v[q].ao), l1 = level(v[q + 1].ao), l2 = level(v[q + 2].ao), l3 = level(v[q + 3].ao);
        // The split joins the pair of opposite corners with the larger sum of levels. Equal sums
        // take the second branch, the 0-2 diagonal, so evenly lit faces have a fixed split too.
        if (l0 + l2 < l1 + l3) {
            const uint32_t want[6] = {b + 1, b + 2, b + 3, b + 1, b + 3, b};
            for (int k = 0; k < 6; ++k) EXPECT_EQ(idx[t + size_t(k)], want[k]);
        } else {
            const uint32_t want[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
            for (int k = 0; k < 6; ++k) EXPECT_EQ(idx[t + size_t(k)], want[k]);
        }
    }
    // At least one face of this shape is shaded unevenly enough to flip.
    Face f;
    // Here the corner at (1, 1, 1) has level 2 and the other three have level 3, so the sums are 5
    // and 6. This makes sure that the first branch above is reached.
    ASSERT_TRUE(findFace(m, v, {0, 0, 0}, 1, +1, f));
    EXPECT_LT(level(f.ao[0]) + level(f.ao[2]), level(f.ao[1]) + level(f.ao[3]));
}

TEST(Mesher, EmptyModelEmptiesTheArrays) {
    // Both arrays start with leftovers, so the mesher has to clear them itself even when there is
    // nothing to write.
    std::vector<MeshVertex> v(5);
    std::vector<uint32_t> i(7);
    const size_t capacity = v.capacity();
    VoxelModel none;
    none.buildMesh(v, i);
    EXPECT_TRUE(v.empty());
    EXPECT_TRUE(i.empty());
    // Clearing must keep the storage, so that a caller reusing its arrays does not allocate again.
    EXPECT_EQ(v.capacity(), capacity);

    v.resize(3);
    // A grid with dimensions but no filled cell, in contrast to the model above on which init was
    // never called. The vertices are refilled first so that there is something to clear.
    const VoxelModel hollow = grid(4, 4, 4, {});
    hollow.buildMesh(v, i);
    EXPECT_TRUE(v.empty());
    EXPECT_TRUE(i.empty());
}

TEST(Mesher, ReMeshingReplacesThePreviousMesh) {
    MeshData mesh;
    grid(2, 1, 1, {{0, 0, 0}, {1, 0, 0}}).buildMesh(mesh);
    grid(1, 1, 1, {{0, 0, 0}}).buildMesh(mesh);
    // The first mesh had 10 faces and 40 vertices. Appending instead of replacing would give 64
    // here.
    EXPECT_EQ(mesh.vertices.size(), 24u);
    EXPECT_EQ(mesh.indices.size(), 36u);
}

TEST(Mesher, BoxIsCentredOnTheOrigin) {
    // The two filled cells sit in opposite corners and so touch all six sides of the box, which
    // makes the mesh bounds equal to the box: 4 * 0.05 / 2 = 0.1 in x, 0.05 in y and 0.15 in z.
    const VoxelModel m = grid(4, 2, 6, {{0, 0, 0}, {3, 1, 5}}, 0.05f);
    std::vector<MeshVertex> v;
    std::vector<uint32_t> i;
    m.buildMesh(v, i);
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const MeshVertex& x : v)
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], x.pos[a]);
            hi[a] = std::max(hi[a], x.pos[a]);
        }
    EXPECT_NEAR(lo.x, -0.1f, 1e-6f);
    EXPECT_NEAR(hi.x, 0.1f, 1e-6f);
    EXPECT_NEAR(lo.y, -0.05f, 1e-6f);
    EXPECT_NEAR(hi.y, 0.05f, 1e-6f);
    EXPECT_NEAR(lo.z, -0.15f, 1e-6f);
    EXPECT_NEAR(hi.z, 0.15f, 1e-6f);
}

TEST(Mesher, RandomGridsAreClosedAndCountMatches) {
    uint64_t s = 99;
    for (int trial = 0; trial < 30; ++trial) {
        VoxelModel m = grid(1 + int(rngMod(s, 7)), 1 + int(rngMod(s, 7)), 1 + int(rngMod(s, 7)), {});
        // About half the cells are filled, which yields holes, loose cells and cells that meet
        // only along an edge. Such an edge occurs more than once in each direction, and isClosed()
        // handles that because it compares sorted lists with their duplicates.
        for (Voxel& c : m.voxels) c.material = rngFloat(s) < 0.5f ? 12 : 0;
        std::vector<MeshVertex> v;
        std::vector<uint32_t> i;
        m.buildMesh(v, i);
        ASSERT_EQ(v.size(), meshcheck::exposedFaces(m) * 4);
        ASSERT_TRUE(meshcheck::isClosed(m, v, i));
    }
}

namespace {

// The model's mesh the plain way: every cell in z, y, x order, each face toward
// an empty cell (outside the grid is empty), its corners shaded from the cells
// around it, the four corners and the split as the mesher's own pieces give them.
void referenceModelMesh(const VoxelModel& m, std::vector<MeshVertex>& vertices, std::vector<uint32_t>& indices) {
    constexpr uint8_t kBrightness[4] = {107, 158, 209, 255};  // the models' table per occlusion level
    auto solid = [&](int x, int y, int z) -> uint8_t {
        return m.solidAt(x, y, z);
    };
    // The result is compared byte for byte, so the form of this expression matters: one that is
    // equal on paper may round differently in the last bit.
    auto coord = [&](int axisCount, int i) { return float(i) * m.voxelSize - float(axisCount) * m.voxelSize * 0.5f; };
    vertices.clear();
    indices.clear();
    for (int z = 0; z < m.nz; ++z)
        for (int y = 0; y < m.ny; ++y)
            for (int x = 0; x < m.nx; ++x) {
                if (!solid(x, y, z)) continue;
                uint8_t cube[27];  // the 3 x 3 x 3 cells around, strides 1, 9 (y) and 3 (z)
                // The index is built from the strides in st, so the cell itself lands at 1 + 3 + 9
                // = 13 and its upper neighbour at 22. Neighbours outside the grid are read as
                // empty.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dz = -1; dz <= 1; ++dz)
                        for (int dx = -1; dx <= 1; ++dx) cube[(dx + 1) + 3 * (dz + 1) + 9 * (dy + 1)] = solid(x + dx, y + dy, z + dz);
                const int st[3] = {1, 9, 3};
                const int cell[3] = {x, y, z}, counts[3] = {m.nx, m.ny, m.nz};
                for (int dir = 0; dir < 6; ++dir) {
                    // Directions run -x, +x, -y, +y, -z, +z. The in-plane axes follow the facing
                    // axis in cyclic order: direction 3 is +y, with u = z and w = x.
                    const int a = dir / 2, side = dir % 2, u = (a + 1) % 3, w = (a + 2) % 3;
                    int n[3] = {x, y, z};
                    n[a] += side ? 1 : -1;
                    if (solid(n[0], n[1], n[2])) continue;
                    int level[4];
                    faceCornerOcclusion(cube, 13, st, dir, level);
                    // Has to be taken before the four vertices are added, since the indices of
                    // this face count from its first vertex.
                    const uint32_t base = uint32_t(vertices.size());
                    for (int k = 0; k < 4; ++k) {
                        int corner[3] = {x, y, z};
                        // The face plane is the cell's own coordinate on the negative side and one
                        // more on the positive side.
                        corner[a] = cell[a] + side;
                        corner[u] = cell[u] + kCornerDu[side][k];
                        corner[w] = cell[w] + kCornerDv[side][k];
                        // Zeroed so that the padding and the two unused normal components have
                        // known bytes for the comparison.
                        MeshVertex v{};
                        for (int e = 0; e < 3; ++e) v.pos[e] = coord(counts[e], corner[e]);
                        v.normal[a] = int8_t(side ? 127 : -127);
                        const Voxel& c = m.voxels[size_t(m.index(x, y, z))];
                        v.color[0] = c.r;
                        v.color[1] = c.g;
                        v.color[2] = c.b;
                        v.ao = kBrightness[level[k]];
                        vertices.push_back(v);
                    }
                    uint32_t six[6];
                    emitQuadIndices(six, base, level);
                    indices.insert(indices.end(), six, six + 6);
                }
            }
}

} // namespace

// The mesher finds faces eight cells at a time and visits only the cells with
// one: on models of odd sizes, sparse and dense, its arrays equal the plain
// cell-by-cell walk byte for byte.
TEST(Mesher, RandomModelsEqualThePlainWalkOverTheirCells) {
    // Widths along x below eight, one past a multiple of eight (9 and 17) and an exact multiple
    // (40), so that groups of eight end in different places.
    const std::array<int, 4> sizes[] = {{1, 1, 1, 0}, {9, 3, 5, 0}, {17, 11, 4, 0}, {40, 6, 7, 0}, {5, 30, 13, 0}};
    uint64_t s = 4242;
    for (const auto& size : sizes) {
        for (const float fill : {0.1f, 0.5f, 0.93f}) {
            VoxelModel m = grid(size[0], size[1], size[2], {});
            for (Voxel& c : m.voxels) {
                c.material = rngFloat(s) < fill ? 12 : 0;
                // Random colours give cells their own mark; with one colour throughout, a face
                // that took its colour from the wrong cell would go unnoticed.
                c.r = uint8_t(rngMod(s, 256));
                c.g = uint8_t(rngMod(s, 256));
                c.b = uint8_t(rngMod(s, 256));
            }
            std::vector<MeshVertex> v, rv;
            std::vector<uint32_t> i, ri;
            m.buildMesh(v, i);
            referenceModelMesh(m, rv, ri);
            // Must stop the test on a difference, because the memcmp below reads the length of v
            // from both arrays.
            ASSERT_EQ(v.size(), rv.size()) << size[0] << "x" << size[1] << "x" << size[2] << " fill " << fill;
            // A sparse model, above all the single cell, may have no faces, and the data pointer
            // of an empty vector may be null, which memcmp does not allow.
            if (!v.empty()) {
                EXPECT_EQ(0, std::memcmp(v.data(), rv.data(), v.size() * sizeof(MeshVertex)))
                    << size[0] << "x" << size[1] << "x" << size[2] << " fill " << fill;
            }
            EXPECT_EQ(i, ri) << size[0] << "x" << size[1] << "x" << size[2] << " fill " << fill;
        }
    }
}

// The face masks of eight cells at once equal the masks cell by cell, on a
// padded block of random flags.
TEST(Mesher, EightCellFaceMasksEqualTheCellByCellMasks) {
    // A block of 12 x 5 x 5 flags, 300 in all, with steps of 1, 12 and 60 to the next cell along
    // the three axes.
    const int st[3] = {1, 12, 12 * 5};
    std::vector<uint8_t> flags(size_t(12 * 5 * 5) + 16, 0);
    uint64_t s = 7;
    for (int round = 0; round < 200; ++round) {
        for (size_t k = 0; k + 16 < flags.size(); ++k) flags[k] = rngFloat(s) < 0.6f ? 1 : 0;
        // Starts at 1 + 24 + 120 = 145, in the middle of the two longer steps. The eight cells
        // take positions 1 to 8 of a row of 12, so their neighbours in all six directions lie
        // inside the random part.
        const uint8_t* p = flags.data() + 1 + st[1] * 2 + st[2] * 2;
        const uint64_t masks = exposedFaceMasks8(p, st);
        // Byte k of the combined result belongs to cell k, lowest byte first. Empty cells are
        // compared as well, so both functions have to agree on them too.
        for (int k = 0; k < 8; ++k)
            ASSERT_EQ(unsigned((masks >> (8 * k)) & 0xFF), exposedFaceMask(p + k, st)) << "round " << round << " cell " << k;
    }
}
