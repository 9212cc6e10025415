// Loose pieces after cuts, and the structure box around damage.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "terrain_fixture.h"

using namespace terraintest;

namespace {

// Both ends are inclusive, so a column from 0 to 9 is ten voxels high. Passing material 0 would
// clear the cells instead.
void column(Terrain& t, int x, int z, int y0, int y1, uint8_t m) {
    for (int y = y0; y <= y1; ++y) set(t, x, y, z, m);
}

} // namespace

TEST(LoosePieces, ACutPillarFallsAndItsFootStays) {
    Terrain t;
    makeGrid(t, 16, 16, 16);
    column(t, 5, 5, 0, 9, MatStone);
    std::vector<VoxelList> pieces;
    // The damaged cell given here is still solid. The search starts from the neighbours of a
    // damaged cell, reaches (5, 8, 5) and walks down to the bottom layers, so nothing is loose.
    t.findLoosePieces({{5, 9, 5}}, 3000, pieces);
    EXPECT_TRUE(pieces.empty()) << "a pillar standing on the bottom layers is anchored";

    ASSERT_TRUE(t.removeVoxel({5, 3, 5}));
    // The cut at y = 3 has two solid neighbours. The one above leads to the six voxels 4..9, which
    // touch nothing else. The one below leads to the stump 0..2, which reaches the bottom and so
    // must not be reported.
    t.findLoosePieces({{5, 3, 5}}, 3000, pieces);
    ASSERT_EQ(pieces.size(), 1u);
    std::set<Cell> expected;
    for (int y = 4; y <= 9; ++y) expected.insert({5, y, 5});
    EXPECT_EQ(cellSet(pieces[0]), expected);
    EXPECT_EQ(pieces[0].front(), glm::ivec3(5, 4, 5)) << "members in the order they were reached";
    EXPECT_EQ(t.cellAt(5, 4, 5), MatStone) << "the search changes no voxel";
}

TEST(LoosePieces, SeparateFragmentsComeBackSeparatelyAndTouchingAnchorsHolds) {
    Terrain t;
    makeGrid(t, 16, 16, 16);
    column(t, 5, 5, 0, 12, MatStone);
    column(t, 9, 5, 0, 12, MatStone);
    set(t, 6, 10, 5, MatStone);  // a bracket from the first pillar...
    ASSERT_TRUE(t.removeVoxel({5, 3, 5}));
    ASSERT_TRUE(t.removeVoxel({5, 7, 5}));
    std::vector<VoxelList> pieces;
    // The part 4..6 borders both cuts: it lies above the first and below the second. It must still
    // come back once, so cells reached from one damaged cell have to be remembered when the next
    // is handled.
    t.findLoosePieces({{5, 3, 5}, {5, 7, 5}}, 3000, pieces);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].size(), 3u);  // 4..6
    EXPECT_EQ(pieces[1].size(), 6u);  // 8..12 and the bracket

    // The same upper part joined through one voxel to the second pillar is anchored.
    set(t, 7, 10, 5, MatStone);
    set(t, 8, 10, 5, MatStone);
    pieces.clear();
    // The bridge x = 6..8 at y = 10 now links 8..12 to the pillar at x = 9, which still stands on
    // the floor. The cut at y = 7 therefore has a held part above it and the loose part 4..6 below
    // it.
    t.findLoosePieces({{5, 7, 5}}, 3000, pieces);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].size(), 3u) << "only the middle part is loose now";
}

TEST(LoosePieces, PiecesAboveTheSizeLimitStayInTheTerrain) {
    Terrain t;
    makeGrid(t, 64, 16, 64);
    t.fillBox(2, 51, 8, 8, 2, 61, MatConcrete);  // 50 x 60 = 3,000
    set(t, 2, 9, 2, MatConcrete);                // and one more: 3,001
    column(t, 20, 20, 0, 7, MatConcrete);        // the post holding it
    ASSERT_TRUE(t.removeVoxel({20, 7, 20}));
    std::vector<VoxelList> pieces;
    // With the post cut at its top, the slab hangs free but has 3,001 voxels. A limit of 3,000
    // makes the search give up and count it as held. The limit itself is still allowed, so a piece
    // of exactly 3,000 would be loose.
    t.findLoosePieces({{20, 7, 20}}, 3000, pieces);
    EXPECT_TRUE(pieces.empty());
    t.findLoosePieces({{20, 7, 20}}, 6000, pieces);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].size(), 3001u);
}

TEST(LoosePieces, SearchesNeverSeeEachOthersMarksOverManyCalls) {
    Terrain t;
    makeGrid(t, 32, 16, 32);
    // The lowest voxel is at y = 2, just above layers 0 and 1, which count as anchored. One layer
    // lower and this column would never be a piece.
    column(t, 5, 5, 2, 8, MatBrick);  // floating: always a piece
    column(t, 20, 20, 0, 8, MatBrick);
    for (int call = 0; call < 600; ++call) {
        std::vector<VoxelList> pieces;
        // Both kinds of search run in turn on one terrain, so a mark surviving from an earlier
        // call would show up here as a missing piece, or below as a box that is too small.
        t.findLoosePieces({{5, 9, 5}, {20, 9, 20}}, 3000, pieces);
        ASSERT_EQ(pieces.size(), 1u) << "call " << call;
        EXPECT_EQ(pieces[0].size(), 7u);
        glm::ivec3 lo, hi;
        ASSERT_TRUE(t.structureBox({{20, 9, 20}}, 80, lo, hi)) << "call " << call;
        // The damaged cell (20, 9, 20) is empty, yet the box must include it: the pillar ends at y
        // = 8 and the expected top is 9.
        EXPECT_EQ(lo, glm::ivec3(20, 0, 20));
        EXPECT_EQ(hi, glm::ivec3(20, 9, 20));
    }
}

namespace {

// The loose-piece search the slow way: marks in a map, every step a fresh look
// at the grid, the same order of steps and the same marks between the floods of
// one call.
std::vector<VoxelList> referenceLoosePieces(const Terrain& t, const VoxelList& damaged, int maxPieceSize) {
    // The order of these steps decides the order in which pieces are found and the order of voxels
    // within each. The random test compares both exactly, so reordering the steps breaks it even
    // when the same voxels are found.
    const glm::ivec3 steps[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    enum : int { kVisited = 1, kAnchored = 2 };
    std::map<Cell, int> marks;
    // Looking up a cell that has no entry creates one with value 0, which means not reached yet.
    auto markOf = [&](const glm::ivec3& v) -> int& { return marks[{v.x, v.y, v.z}]; };
    auto solid = [&](const glm::ivec3& v) { return t.cellAt(v.x, v.y, v.z) != 0; };
    std::vector<VoxelList> out;
    for (const glm::ivec3& d : damaged)
        for (const glm::ivec3& step : steps) {
            const glm::ivec3 start = d + step;
            // A start that already has a mark was settled by an earlier flood of this call: it
            // belongs to a piece already returned or to a part known to hold.
            if (!solid(start) || markOf(start) != 0) continue;
            VoxelList members, stack{start};
            markOf(start) = kVisited;
            bool anchored = false;
            while (!stack.empty() && !anchored) {
                const glm::ivec3 v = stack.back();
                stack.pop_back();
                members.push_back(v);
                // The voxel is added to the members before this check, so a flood stopped here
                // still marks it as anchored below. With a limit of 4, the fifth member ends the
                // flood.
                if (v.y <= 1 || int(members.size()) > maxPieceSize) {
                    anchored = true;
                    break;
                }
                for (const glm::ivec3& s : steps) {
                    const glm::ivec3 n = v + s;
                    if (!solid(n)) continue;
                    if (markOf(n) == kAnchored) {
                        // This leaves only the loop over the steps; the condition of the outer
                        // loop then ends the flood.
                        anchored = true;
                        break;
                    }
                    if (markOf(n) != kVisited) {
                        markOf(n) = kVisited;
                        stack.push_back(n);
                    }
                }
            }
            // An unanchored flood ends with an empty stack, so its members are a whole connected
            // part. Their visited marks can stay, since no later flood can touch them from
            // outside.
            if (!anchored) {
                out.push_back(members);
                continue;
            }
            for (const glm::ivec3& v : members) markOf(v) = kAnchored;
            // Cells still on the stack are marked visited but are not yet members. Left that way,
            // a later flood that meets them would take them for its own, skip them and could
            // report a held part as loose.
            for (const glm::ivec3& v : stack) markOf(v) = kAnchored;
        }
    return out;
}

} // namespace

// Blobs standing on the floor and floating ones, cut at random and searched
// with small and large size limits: every call gives the pieces, each in its
// order, that the cell-by-cell search gives, grid edges and all. On a fixed
// grid and on a streamed ring with a column missing (its cells are not solid).
TEST(LoosePieces, RandomCutsFindThePiecesOfTheCellByCellSearch) {
    constexpr int kSide = 64, kHeight = 19;
    std::vector<uint8_t> world(size_t(kSide) * kHeight * kSide, 0);  // x + side (z + side y)
    uint32_t state = 2024u;
    auto next = [&](uint32_t n) {
        state = state * 1664525u + 1013904223u;
        // The low bits of a generator with a power-of-two modulus repeat after short periods, so
        // the lowest eight are dropped before taking the remainder.
        return int((state >> 8) % n);
    };
    for (int blob = 0; blob < 140; ++blob) {
        const glm::ivec3 c(next(kSide), next(kHeight), next(kSide));
        // Half sizes of 0..3, 0..2 and 0..3 give blobs from a single voxel up to 7 x 5 x 7,
        // clipped at the edges of the world.
        const glm::ivec3 half(next(4), next(3), next(4));
        for (int y = std::max(c.y - half.y, 0); y <= std::min(c.y + half.y, kHeight - 1); ++y)
            for (int z = std::max(c.z - half.z, 0); z <= std::min(c.z + half.z, kSide - 1); ++z)
                for (int x = std::max(c.x - half.x, 0); x <= std::min(c.x + half.x, kSide - 1); ++x)
                    world[size_t(x) + size_t(kSide) * (size_t(z) + size_t(kSide) * size_t(y))] = blob % 3 ? MatBrick : MatStone;
    }
    for (const bool streamed : {false, true}) {
        Terrain t;
        if (!streamed) {
            // The fixed grid is 59 x 19 x 55, a cutout of the 64 x 64 world, so its sides don't
            // fall on multiples of 32. The world array is still indexed with its full side.
            makeGrid(t, kSide - 5, kHeight, kSide - 9);
            for (int y = 0; y < kHeight; ++y)
                for (int z = 0; z < t.nz; ++z)
                    for (int x = 0; x < t.nx; ++x) set(t, x, y, z, world[size_t(x) + size_t(kSide) * (size_t(z) + size_t(kSide) * size_t(y))]);
        } else {
            t.uploadMeshes = false;
            t.initStreamed(2, kHeight, 2, [&world](int32_t cx, int32_t cz, uint8_t* column) {
                for (int y = 0; y < kHeight; ++y)
                    for (int z = 0; z < 32; ++z)
                        for (int x = 0; x < 32; ++x)
                            column[size_t(x) + 32 * size_t(z) + 1024 * size_t(y)] =
                                world[size_t(32 * cx + x) + size_t(kSide) * (size_t(32 * cz + z) + size_t(kSide) * size_t(y))];
            }, 0);
            // Column (0, 1) is the one left out, so the cells with x in 0..31 and z in 32..63 are
            // missing. The slot is x + 2 z in the ring of 2 x 2.
            for (const glm::ivec2 c : {glm::ivec2(0, 0), glm::ivec2(1, 0), glm::ivec2(1, 1)}) t.loadColumn(c.x + 2 * c.y, c.x, c.y);
        }
        const int limits[3] = {4, 40, 3000};
        size_t pieces = 0;
        for (int call = 0; call < 40; ++call) {
            VoxelList damaged;
            for (int k = 0; k < 6; ++k) {
                const glm::ivec3 v(next(t.nx), next(kHeight), next(t.nz));
                // The result is ignored on purpose of the test data: the cell may already be
                // empty, and it is listed as damage either way. Cuts add up over the 40 calls.
                t.removeVoxel(v);
                damaged.push_back(v);
            }
            const int limit = limits[call % 3];
            // The reference only reads the terrain, so both searches see the same voxels.
            const std::vector<VoxelList> expected = referenceLoosePieces(t, damaged, limit);
            std::vector<VoxelList> got;
            t.findLoosePieces(damaged, limit, got);
            ASSERT_EQ(got.size(), expected.size()) << (streamed ? "ring" : "grid") << ", call " << call;
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_EQ(got[i], expected[i]) << (streamed ? "ring" : "grid") << ", call " << call << " piece " << i;
            pieces += got.size();
        }
        // Without this, two searches that both found nothing would pass every comparison above.
        EXPECT_GT(pieces, 10u) << (streamed ? "ring" : "grid") << ": the cuts free pieces";
    }
}

TEST(StructureBox, DirtHasNoStructure) {
    Terrain t;
    makeGrid(t, 32, 16, 32);
    t.fillBox(0, 31, 0, 8, 0, 31, MatDirt);
    // The value -7 can't come from a cell of the grid, so finding it unchanged shows that a failed
    // call leaves both outputs alone.
    glm::ivec3 lo(-7), hi(-7);
    ASSERT_TRUE(t.removeVoxel({10, 8, 10}));
    EXPECT_FALSE(t.structureBox({{10, 8, 10}}, 80, lo, hi));
    EXPECT_EQ(lo, glm::ivec3(-7));
    EXPECT_FALSE(t.structureBox({}, 80, lo, hi));
}

TEST(StructureBox, ReachesTheConnectedWallButNoFartherThanTheMargin) {
    Terrain t;
    makeGrid(t, 256, 16, 16);
    t.fillBox(0, 255, 0, 9, 5, 5, MatBrick);
    const VoxelList hole = {{128, 3, 5}, {128, 4, 5}, {129, 4, 5}};
    for (const glm::ivec3& v : hole) ASSERT_TRUE(t.removeVoxel(v));
    glm::ivec3 lo, hi;
    ASSERT_TRUE(t.structureBox(hole, 80, lo, hi));
    // The margin counts from the box around the whole hole, x = 128..129, which gives 48 and 209.
    // With 200 the window would reach from -72 to 329, so the ends of the wall at 0 and 255 decide
    // instead.
    EXPECT_EQ(lo, glm::ivec3(128 - 80, 0, 5));
    EXPECT_EQ(hi, glm::ivec3(129 + 80, 9, 5));
    ASSERT_TRUE(t.structureBox(hole, 200, lo, hi));
    EXPECT_EQ(lo, glm::ivec3(0, 0, 5));
    EXPECT_EQ(hi, glm::ivec3(255, 9, 5));
}

TEST(StructureBox, GlassJoinsWallsOnlyWhileItIsStructural) {
    Terrain t;
    makeGrid(t, 64, 16, 16);
    t.fillBox(10, 19, 0, 9, 5, 5, MatBrick);
    t.fillBox(20, 24, 3, 6, 5, 5, MatGlass);
    t.fillBox(25, 34, 0, 9, 5, 5, MatBrick);
    glm::ivec3 lo, hi;
    // The damaged cell is the empty one above the wall's top layer, so the search enters through
    // its neighbour (12, 9, 5). The glass at x = 20..24 is the only link to the second wall.
    ASSERT_TRUE(t.structureBox({{12, 10, 5}}, 80, lo, hi));
    EXPECT_EQ(hi.x, 34);
    t.glassIsStructural = false;
    ASSERT_TRUE(t.structureBox({{12, 10, 5}}, 80, lo, hi));
    EXPECT_EQ(lo.x, 10);
    EXPECT_EQ(hi.x, 19);
}

namespace {

// The structure box the slow way: a cell-by-cell flood of structural cells from
// the damaged cells and their neighbours, inside the margin's window and the grid.
bool referenceStructureBox(const Terrain& t, const VoxelList& given, int margin, glm::ivec3& min, glm::ivec3& max) {
    if (given.empty()) return false;
    glm::ivec3 lo = given.front(), hi = given.front();
    for (const glm::ivec3& v : given) lo = glm::min(lo, v), hi = glm::max(hi, v);
    const glm::ivec3 wLo = lo - margin, wHi = hi + margin;
    auto structural = [&](const glm::ivec3& v) {
        const uint8_t m = t.cellAt(v.x, v.y, v.z);
        return isStructuralMaterial(m) && (m != MatGlass || t.glassIsStructural);
    };
    // The zero step comes first so that seeding also tries the damaged cell itself. The flood
    // below starts at index 1 to skip it.
    const glm::ivec3 steps[7] = {{0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::set<Cell> seen;
    std::vector<glm::ivec3> stack;
    for (const glm::ivec3& v : given)
        for (const glm::ivec3& s : steps)
            if (structural(v + s) && seen.insert({v.x + s.x, v.y + s.y, v.z + s.z}).second) stack.push_back(v + s);
    // The outputs are written only after this point, so a search without any seed leaves them as
    // the caller set them.
    if (stack.empty()) return false;
    // Starting from the damaged box keeps the damaged cells inside the result even where they are
    // empty.
    min = lo, max = hi;
    while (!stack.empty()) {
        const glm::ivec3 v = stack.back();
        stack.pop_back();
        min = glm::min(min, v), max = glm::max(max, v);
        for (int k = 1; k < 7; ++k) {
            const glm::ivec3 n = v + steps[k];
            if (glm::any(glm::lessThan(n, wLo)) || glm::any(glm::greaterThan(n, wHi))) continue;
            if (structural(n) && seen.insert({n.x, n.y, n.z}).second) stack.push_back(n);
        }
    }
    return true;
}

}  // namespace

// Shapes whose runs split, rejoin and wind back under themselves, where a flood
// that fills a row at a time could stop short or leak past the margin.
TEST(StructureBox, RowFloodFindsTheSameBoxAsACellByCellFlood) {
    struct Case {
        const char* name;
        void (*build)(Terrain&);
        VoxelList damaged;
        int margin;
    };
    const Case cases[] = {
        {"a comb whose teeth join only at the far end",
         [](Terrain& t) {
             // The teeth are two empty rows apart and meet only at x = 40. From the damage in the
             // first tooth, the flood has to run to that end and then back along each other tooth
             // to x = 2.
             for (int z = 2; z <= 20; z += 3) t.fillBox(2, 40, 4, 4, z, z, MatConcrete);
             t.fillBox(40, 40, 4, 4, 2, 20, MatConcrete);
         },
         {{3, 4, 2}}, 80},
        {"a spiral stair of brick climbing back over itself",
         [](Terrain& t) {
             for (int y = 0; y < 12; ++y) {
                 const int k = y % 4;
                 // The corner moves through (4, 4), (20, 4), (20, 20) and (4, 20) in x and z, and
                 // both arms run from it to 20. Layer 2 of each turn is thus the single voxel (20,
                 // 20), the only way from layer 1 up to layer 3.
                 const int x0 = k == 0 || k == 3 ? 4 : 20, z0 = k < 2 ? 4 : 20;
                 t.fillBox(std::min(x0, 20), std::max(x0, 20), y, y, z0, z0, MatBrick);
                 t.fillBox(x0, x0, y, y, std::min(z0, 20), std::max(z0, 20), MatBrick);
             }
         },
         {{4, 0, 4}}, 80},
        {"a slab with holes and a far wall cut off by a small margin",
         [](Terrain& t) {
             // Damage at x = 5..6 and z = 5 with margin 12 ends the window at x = 18 and z = 17,
             // inside the slab. The wall at x = 30 stays out of reach although it is connected.
             t.fillBox(0, 47, 0, 2, 0, 31, MatConcrete);
             for (int x = 3; x < 47; x += 7) t.fillBox(x, x + 2, 0, 2, 10, 12, 0);
             t.fillBox(30, 30, 3, 9, 0, 31, MatPlaster);
             t.fillBox(22, 28, 6, 6, 15, 15, MatTile);  // floating: never reached
         },
         {{5, 2, 5}, {6, 2, 5}}, 12},
        {"glass in the middle of a run, and damage on the grid's edge",
         [](Terrain& t) {
             // The later fills overwrite parts of this row. When glass is not structural, the
             // flood from x = 0 must stop at x = 19.
             t.fillBox(0, 47, 0, 0, 0, 0, MatBrick);
             t.fillBox(20, 22, 0, 0, 0, 0, MatGlass);
             t.fillBox(47, 47, 0, 15, 0, 0, MatMetal);
         },
         {{0, 0, 0}}, 80},
    };
    for (const Case& c : cases) {
        for (const bool glass : {true, false}) {
            Terrain t;
            makeGrid(t, 48, 16, 32);
            c.build(t);
            t.glassIsStructural = glass;
            glm::ivec3 lo(-7), hi(-7), wantLo(-7), wantHi(-7);
            const bool want = referenceStructureBox(t, c.damaged, c.margin, wantLo, wantHi);
            ASSERT_EQ(t.structureBox(c.damaged, c.margin, lo, hi), want) << c.name;
            EXPECT_EQ(lo, wantLo) << c.name << (glass ? "" : " (glass not structural)");
            EXPECT_EQ(hi, wantHi) << c.name << (glass ? "" : " (glass not structural)");
        }
    }
}

// The box on porous random grids of mixed materials against a plain flood
// written here: the structural cells reached from the damaged cells and their
// six neighbours, stepping only inside the grid and within the margin of the
// damaged box. Margins from 0 (seeds outside the window) to wider than the
// grid, glass structural or not.
TEST(StructureBox, MatchesAPlainFloodOnRandomGrids) {
    // Two of the ten entries are air, which keeps the grids porous. The entries are single bytes,
    // so sizeof gives their number.
    const uint8_t palette[] = {0, 0, MatDirt, MatStone, MatBrick, MatConcrete, MatPlaster, MatGlass, MatMetal, MatWood};
    uint64_t state = 12345;
    auto next = [&state](uint32_t n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state >> 33) % n;
    };
    const int nx = 24, ny = 12, nz = 20;
    for (int round = 0; round < 48; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        Terrain t;
        makeGrid(t, nx, ny, nz);
        for (int y = 0; y < ny; ++y)
            for (int z = 0; z < nz; ++z)
                for (int x = 0; x < nx; ++x) set(t, x, y, z, palette[next(sizeof(palette))]);
        t.glassIsStructural = round % 3 != 0;
        // The margin repeats every five rounds and the glass setting every three, so each pairing
        // of them comes up within fifteen rounds.
        const int margin = std::vector<int>{0, 1, 3, 6, 80}[size_t(round % 5)];
        VoxelList given;
        for (int k = 0, n = 1 + int(next(4)); k < n; ++k)
            given.push_back({int(next(nx)), int(next(ny)), int(next(nz))});

        glm::ivec3 lo = given.front(), hi = given.front();
        for (const glm::ivec3& v : given) {
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
        auto bears = [&](const glm::ivec3& c) {
            if (c.x < 0 || c.y < 0 || c.z < 0 || c.x >= nx || c.y >= ny || c.z >= nz) return false;
            const uint8_t m = t.cellAt(c.x, c.y, c.z);
            return isStructuralMaterial(m) && (m != MatGlass || t.glassIsStructural);
        };
        auto inWindow = [&](const glm::ivec3& c) {
            return glm::all(glm::greaterThanEqual(c, lo - margin)) && glm::all(glm::lessThanEqual(c, hi + margin));
        };
        const glm::ivec3 steps[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        std::set<Cell> reached;
        std::vector<glm::ivec3> todo;
        for (const glm::ivec3& v : given) {
            // Index -1 stands for the damaged cell itself, the others for its six neighbours.
            for (int s = -1; s < 6; ++s) {
                const glm::ivec3 c = s < 0 ? v : v + steps[s];
                if (bears(c) && reached.insert(Cell{c.x, c.y, c.z}).second) todo.push_back(c);
            }
        }
        // These extremes let the first reached cell set the box. If nothing is reached they are
        // never used, because the round ends before the comparison.
        glm::ivec3 boxLo(INT32_MAX), boxHi(INT32_MIN);
        while (!todo.empty()) {
            const glm::ivec3 c = todo.back();
            todo.pop_back();
            boxLo = glm::min(boxLo, c);
            boxHi = glm::max(boxHi, c);
            for (const glm::ivec3& step : steps) {
                const glm::ivec3 n = c + step;
                if (inWindow(n) && bears(n) && reached.insert(Cell{n.x, n.y, n.z}).second) todo.push_back(n);
            }
        }

        glm::ivec3 gotLo(-7), gotHi(-7);
        const bool found = t.structureBox(given, margin, gotLo, gotHi);
        ASSERT_EQ(found, !reached.empty());
        if (!found) continue;
        // The expected box joins the reached cells with the damaged ones, as damaged cells may be
        // air or dirt that the flood never enters.
        EXPECT_EQ(gotLo, glm::min(boxLo, lo));
        EXPECT_EQ(gotHi, glm::max(boxHi, hi));
    }
}
