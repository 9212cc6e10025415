// The close-quarters maps: the CQB building and its bank variant, the door and
// pane models, the arena, and the World's set-ups that hang the doors, glaze the
// windows, light the rooms, seat the crowd and furnish the hospital.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>

#include "audio/Audio.h"
#include "terrain/IndoorMaps.h"
#include "terrain_fixture.h"
#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "world/world_test_support.h"

namespace {

uint64_t gridHash(const Terrain& t) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t v : t.voxels) h = (h ^ v) * 1099511628211ull;
    return h;
}

// Voxel index of a world coordinate on the 48 m grids (x or z).
int cell(float metres) { return int(std::floor((metres + 24.0f) / 0.25f)); }

int roomVoxelArea(const RoomRect& r) { return (cell(r.x1) - cell(r.x0)) * (cell(r.z1) - cell(r.z0)); }

struct CqbBuild {
    Terrain terrain;
    RoomLayout layout;
    CqbBuild(int32_t seed, bool bank) {
        terrain.uploadMeshes = false;
        terrain.generateCqb(seed, layout, bank);
    }
    // Plaster or metal voxels of the interior walls on the floor layer.
    int interiorWallCells() const {
        int n = 0;
        for (int z = 14; z <= 177; ++z)
            for (int x = 14; x <= 177; ++x) {
                const uint8_t m = terrain.cellAt(x, 19, z);
                n += (m == MatPlaster || m == MatMetal) ? 1 : 0;
            }
        return n;
    }
};

// Every room lamp and light switch of a close-quarters build is wired to its
// room: one or two lamps inside each room (room 0's lit), at most one switch on
// a wall face of it (the wall behind, the room in front), each with its body and
// its tag. `sharedState`: the lamps of one room are on or off together (the
// hospital draws every lamp on its own); `roomZeroLit`: the entrance room's are
// on (the raid modes then switch whole circuits at random).
void expectLampsAndSwitchesOnTheirRooms(const World& world, bool sharedState, bool roomZeroLit) {
    const RoomLayout& l = world.indoor.roomLayout;
    const auto inside = [](const RoomRect& room, const glm::vec3& p, float margin) {
        return p.x >= room.x0 - margin && p.x <= room.x1 + margin && p.z >= room.z0 - margin &&
               p.z <= room.z1 + margin;
    };
    std::vector<int> perRoom(l.rooms.size(), 0);
    std::vector<int> roomOn(l.rooms.size(), -1);
    for (const auto& light : world.indoor.roomLights) {
        ASSERT_LT(size_t(light->room), l.rooms.size());
        const size_t r = size_t(light->room);
        ++perRoom[r];
        EXPECT_TRUE(inside(l.rooms[r], light->pos, 0.0f)) << r;
        EXPECT_TRUE(world.physics.isValid(light->bodyId));
        EXPECT_EQ(light->tag.kind, BodyKind::Lamp);
        EXPECT_EQ(light->tag.owner, light.get());
        EXPECT_FALSE(light->broken);
        EXPECT_FLOAT_EQ(light->pos.y, 2.94f);
        if (roomZeroLit && r == 0) {
            EXPECT_TRUE(light->on);
        }
        if (!sharedState) continue;
        if (roomOn[r] >= 0) {
            EXPECT_EQ(int(light->on), roomOn[r]) << "room " << r;
        }
        roomOn[r] = int(light->on);
    }
    for (size_t r = 0; r < l.rooms.size(); ++r) {
        const RoomRect& room = l.rooms[r];
        EXPECT_EQ(perRoom[r], (room.x1 - room.x0) * (room.z1 - room.z0) > 40.0f ? 2 : 1) << r;
    }
    std::vector<int> switchesPerRoom(l.rooms.size(), 0);
    for (const auto& s : world.indoor.lightSwitches) {
        ASSERT_LT(size_t(s->room), l.rooms.size());
        ++switchesPerRoom[size_t(s->room)];
        EXPECT_TRUE(inside(l.rooms[size_t(s->room)], s->pos, 0.05f)) << s->room;
        EXPECT_TRUE(world.physics.isValid(s->bodyId));
        EXPECT_EQ(s->tag.kind, BodyKind::LightSwitch);
        EXPECT_EQ(s->tag.owner, s.get());
        const glm::ivec3 behind = world.terrain.worldToCell(s->pos - 0.14f * s->normal);
        const glm::ivec3 front = world.terrain.worldToCell(s->pos + 0.1f * s->normal);
        EXPECT_NE(world.terrain.cellAt(behind.x, behind.y, behind.z), 0);
        EXPECT_EQ(world.terrain.cellAt(front.x, front.y, front.z), 0);
        EXPECT_FLOAT_EQ(s->pos.y, 1.3f);
    }
    for (const int n : switchesPerRoom) EXPECT_LE(n, 1);
    EXPECT_GE(world.indoor.lightSwitches.size(), 1u);
}

}  // namespace

// ---------------------------------------------------------------------------
// CQB building
// ---------------------------------------------------------------------------
TEST(CqbMap, SameSeedSameBuildingAnotherSeedAnother) {
    CqbBuild a(4711, false), b(4711, false), c(4712, false);
    EXPECT_EQ(a.terrain.nx, 192);
    EXPECT_EQ(a.terrain.ny, 32);
    EXPECT_EQ(a.terrain.voxels.size(), 1179648u);
    EXPECT_EQ(a.terrain.origin, glm::vec3(-24.0f, -2.0f, -24.0f));
    EXPECT_EQ(a.terrain.seed, 4711);
    EXPECT_FALSE(a.terrain.hasLakes);
    EXPECT_EQ(gridHash(a.terrain), gridHash(b.terrain));
    EXPECT_EQ(a.layout.rooms.size(), b.layout.rooms.size());
    EXPECT_EQ(a.layout.doors.size(), b.layout.doors.size());
    EXPECT_NE(gridHash(a.terrain), gridHash(c.terrain));
    // The generator leaves the global generator alone.
    const uint64_t before = rng();
    CqbBuild d(99, true);
    EXPECT_EQ(rng(), before);
}

TEST(CqbMap, ShellGroundRoofAndEntrances) {
    const CqbBuild b(17, false);
    const Terrain& t = b.terrain;
    EXPECT_EQ(t.cellAt(0, 0, 0), MatBedrock);
    EXPECT_EQ(t.cellAt(0, 3, 0), MatConcrete);
    EXPECT_EQ(t.cellAt(0, 7, 0), MatGrass);
    EXPECT_EQ(t.cellAt(0, 8, 0), 0);
    EXPECT_EQ(t.cellAt(100, 7, 100), MatTile);
    EXPECT_EQ(t.cellAt(100, 20, 100), MatConcrete);
    EXPECT_EQ(t.cellAt(100, 21, 100), 0);
    EXPECT_EQ(t.cellAt(5, 10, 12), 0);        // the yard
    EXPECT_EQ(t.cellAt(12, 10, 5), 0);
    EXPECT_EQ(t.cellAt(50, 10, 13), MatBrick);  // south wall between windows
    // South and east doorways: open from the floor to 2.25 m, brick above.
    for (int x = 92; x <= 97; ++x) {
        EXPECT_EQ(t.cellAt(x, 8, 12), 0);
        EXPECT_EQ(t.cellAt(x, 16, 13), 0);
        EXPECT_EQ(t.cellAt(x, 17, 13), MatBrick);
        EXPECT_EQ(t.cellAt(179, 16, x), 0);
    }
    ASSERT_EQ(b.layout.entrances.size(), 2u);
    EXPECT_EQ(b.layout.entrances[0], glm::vec3(-0.25f, 0.0f, -20.75f));
    EXPECT_EQ(b.layout.entrances[1], glm::vec3(20.75f, 0.0f, -0.25f));
    EXPECT_EQ(b.layout.outsidePoint, glm::vec3(-0.25f, 0.05f, -23.5f));
    EXPECT_FLOAT_EQ(b.layout.floorY, 0.0f);
    EXPECT_FLOAT_EQ(b.layout.ceilingY, 3.0f);
    // The entrances are not doorways: no door box lies in an outer wall.
    for (const OpeningBox& d : b.layout.doors) {
        EXPECT_GT(d.min.x, -20.5f - 1e-4f);
        EXPECT_LT(d.max.x, 20.5f + 1e-4f);
        EXPECT_GT(d.min.z, -20.5f - 1e-4f);
        EXPECT_LT(d.max.z, 20.5f + 1e-4f);
    }
}

TEST(CqbMap, ThirtyTwoWindowsOpenThroughBothWallLayers) {
    const CqbBuild b(3, false);
    const Terrain& t = b.terrain;
    ASSERT_EQ(b.layout.windows.size(), 32u);
    int alongX = 0;
    for (const OpeningBox& w : b.layout.windows) {
        EXPECT_FLOAT_EQ(w.min.y, 1.0f);
        EXPECT_FLOAT_EQ(w.max.y, 2.25f);
        const float width = w.spansX ? w.max.x - w.min.x : w.max.z - w.min.z;
        const float depth = w.spansX ? w.max.z - w.min.z : w.max.x - w.min.x;
        EXPECT_FLOAT_EQ(width, 1.25f);
        EXPECT_FLOAT_EQ(depth, 0.5f);
        alongX += w.spansX;
    }
    EXPECT_EQ(alongX, 16);
    // Window a = 22, 42, ..., 162 in each wall: open on layers 12..16, brick on 11 and 17.
    for (int a = 22; a < 171; a += 20) {
        for (int wall : {12, 13, 178, 179}) {
            for (int i = a; i <= a + 4; ++i) {
                for (int y = 12; y <= 16; ++y) {
                    EXPECT_EQ(t.cellAt(i, y, wall), 0) << a << " south/north " << wall;
                    EXPECT_EQ(t.cellAt(wall, y, i), 0) << a << " west/east " << wall;
                }
                EXPECT_EQ(t.cellAt(i, 11, wall), MatBrick);
                EXPECT_EQ(t.cellAt(i, 17, wall), MatBrick);
            }
        }
        const float x0 = 0.25f * float(a) - 24.0f;
        bool found = false;
        for (const OpeningBox& w : b.layout.windows)
            found = found || (w.spansX && w.min.x == x0 && w.min.z == -21.0f && w.max.x == x0 + 1.25f);
        EXPECT_TRUE(found) << a;
    }
}

// Over many seeds: the rooms and one-voxel walls tile the interior exactly, every
// room is small enough or deep enough, room 0 is the one by the south door, and
// every doorway is 1.25 m by 2.25 m and open in its wall.
TEST(CqbMap, RoomsTileTheInteriorAndDoorwaysAreOpen) {
    for (int32_t seed = 1; seed <= 24; ++seed) {
        const CqbBuild b(seed, false);
        const RoomLayout& l = b.layout;
        ASSERT_GE(l.rooms.size(), 1u) << seed;
        int area = 0;
        for (const RoomRect& r : l.rooms) {
            EXPECT_GE(r.x0, -20.5f);
            EXPECT_LE(r.x1, 20.5f);
            EXPECT_GE(r.z0, -20.5f);
            EXPECT_LE(r.z1, 20.5f);
            area += roomVoxelArea(r);
        }
        EXPECT_EQ(area + b.interiorWallCells(), 164 * 164) << seed;

        // Room 0 is the nearest to the point just inside the south doorway.
        const glm::vec2 door{-0.25f, -20.0f};
        auto dist = [&](const RoomRect& r) { return glm::distance(glm::vec2(0.5f * (r.x0 + r.x1), 0.5f * (r.z0 + r.z1)), door); };
        for (const RoomRect& r : l.rooms) EXPECT_LE(dist(l.rooms[0]), dist(r) + 1e-5f) << seed;
        EXPECT_FLOAT_EQ(l.startPoint.x, 0.5f * (l.rooms[0].x0 + l.rooms[0].x1));
        EXPECT_FLOAT_EQ(l.startPoint.y, 0.05f);
        EXPECT_FLOAT_EQ(l.startPoint.z, 0.5f * (l.rooms[0].z0 + l.rooms[0].z1));
        EXPECT_EQ(l.hallRoom, -1);
        EXPECT_EQ(l.vaultRoom, -1);
        // Two outer wall boxes plus one per interior wall.
        EXPECT_EQ(l.wallMins.size(), l.wallMaxs.size());
        EXPECT_EQ(l.wallMins.size(), 2u + (l.rooms.size() - 1));

        for (const OpeningBox& d : l.doors) {
            const float width = d.spansX ? d.max.x - d.min.x : d.max.z - d.min.z;
            EXPECT_FLOAT_EQ(width, 1.25f);
            EXPECT_FLOAT_EQ(d.min.y, 0.0f);
            EXPECT_FLOAT_EQ(d.max.y, 2.25f);
            const int x = cell(0.5f * (d.min.x + d.max.x)), z = cell(0.5f * (d.min.z + d.max.z));
            EXPECT_EQ(b.terrain.cellAt(x, 8, z), 0) << seed;
            EXPECT_EQ(b.terrain.cellAt(x, 16, z), 0) << seed;
            EXPECT_EQ(b.terrain.cellAt(x, 17, z), MatPlaster) << seed;
        }
        EXPECT_GE(l.doors.size(), l.rooms.size() - 1) << seed;  // every wall has a doorway
    }
}

TEST(CqbMap, BankHasHallCounterAndMetalVault) {
    for (int32_t seed : {5, 6, 7}) {
        const CqbBuild b(seed, true);
        const RoomLayout& l = b.layout;
        const Terrain& t = b.terrain;
        ASSERT_GE(l.rooms.size(), 2u);
        EXPECT_EQ(l.hallRoom, 0);
        EXPECT_FLOAT_EQ(l.rooms[0].z1, -2.0f);
        EXPECT_FLOAT_EQ(l.rooms[0].x0, -20.5f);
        ASSERT_GE(l.vaultRoom, 1);
        ASSERT_EQ(l.counterPoints.size(), 2u);
        EXPECT_EQ(l.counterPoints[0], glm::vec3(-10.125f, 0.0f, -4.5f));
        EXPECT_EQ(l.counterPoints[1], glm::vec3(9.75f, 0.0f, -4.5f));
        // Counter wall at z 88 with doorways at x 65..69 and 121..125.
        EXPECT_EQ(t.cellAt(30, 12, 88), MatPlaster);
        EXPECT_EQ(t.cellAt(67, 12, 88), 0);
        EXPECT_EQ(t.cellAt(123, 12, 88), 0);
        EXPECT_EQ(l.doors[0].min, glm::vec3(-7.75f, 0.0f, -2.0f));
        EXPECT_EQ(l.doors[1].min, glm::vec3(6.25f, 0.0f, -2.0f));
        // The counter: 1 m of tile with a gap of 7 voxels in the middle.
        EXPECT_EQ(t.cellAt(50, 11, 77), MatTile);
        EXPECT_EQ(t.cellAt(50, 12, 77), 0);
        EXPECT_EQ(t.cellAt(95, 9, 78), 0);
        // The vault's border walls are metal; its doorways stay open.
        const RoomRect& v = l.rooms[size_t(l.vaultRoom)];
        int metal = 0, open = 0;
        for (int x = cell(v.x0) - 1; x <= cell(v.x1); ++x) {
            const uint8_t m = t.cellAt(x, 10, cell(v.z0) - 1);
            metal += m == MatMetal;
            open += m == 0;
            EXPECT_NE(m, MatPlaster);
            EXPECT_NE(m, MatBrick);
        }
        EXPECT_GT(metal, 0);
        EXPECT_LE(open, 10);
    }
}

// ---------------------------------------------------------------------------
// Door and pane models
// ---------------------------------------------------------------------------
TEST(DoorModels, CqbDoorwayGivesSeventeenByThirtyFourLeafWithKnobsAtRowSixteen) {
    VoxelModel door;
    buildDoorModel(door, 1.25f, 2.25f);
    EXPECT_EQ(door.nx, 17);
    EXPECT_EQ(door.ny, 34);
    EXPECT_EQ(door.nz, 4);
    EXPECT_FLOAT_EQ(door.voxelSize, 0.0625f);
    EXPECT_EQ(door.countSolid(), 17 * 34 * 2 + 4);
    for (int col : {12, 13})
        for (int layer : {0, 3}) EXPECT_EQ(door.voxels[size_t(door.index(col, 16, layer))].material, MatMetal);
    EXPECT_EQ(door.voxels[size_t(door.index(8, 10, 1))].material, MatWood);
    EXPECT_EQ(door.voxels[size_t(door.index(8, 10, 0))].material, 0);
    // A narrow opening still gives six columns.
    VoxelModel narrow;
    buildDoorModel(narrow, 0.3f, 2.0f);
    EXPECT_EQ(narrow.nx, 6);
    EXPECT_EQ(narrow.ny, 30);
}

TEST(DoorModels, WindowPaneIsTwentySquareWithStreaksFromRowSix) {
    VoxelModel pane;
    buildPaneModel(pane, 1.25f, 1.25f);
    EXPECT_EQ(pane.nx, 20);
    EXPECT_EQ(pane.ny, 20);
    EXPECT_EQ(pane.nz, 1);
    EXPECT_EQ(pane.countSolid(), 400);
    auto bright = [&](int j, int i) { return pane.voxels[size_t(pane.index(j, i, 0))].r > 170; };
    for (int i = 0; i <= 5; ++i)
        for (int j = 0; j < 20; ++j) EXPECT_FALSE(bright(j, i)) << j << "," << i;
    EXPECT_TRUE(bright(7, 6));   // (6 + 7) mod 13 = 0
    EXPECT_TRUE(bright(8, 6));   // ... = 1
    EXPECT_FALSE(bright(9, 6));
    EXPECT_EQ(pane.voxels[0].material, MatGlass);
}

// ---------------------------------------------------------------------------
// Arena
// ---------------------------------------------------------------------------
class ArenaMap : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        arena = new Terrain();
        arena->uploadMeshes = false;
        arena->generateArena(gates, lamps, seats);
    }
    static void TearDownTestSuite() {
        delete arena;
        arena = nullptr;
    }
    // Open from the floor to `openTo` layers and stone from there to `top`.
    static int columnTop(int x, int z) {
        for (int y = arena->ny - 1; y >= 0; --y)
            if (arena->cellAt(x, y, z) != 0) return y;
        return -1;
    }
    static Terrain* arena;
    static std::vector<glm::vec3> gates, lamps;
    static std::vector<ArenaSeat> seats;
};
Terrain* ArenaMap::arena = nullptr;
std::vector<glm::vec3> ArenaMap::gates, ArenaMap::lamps;
std::vector<ArenaSeat> ArenaMap::seats;

TEST_F(ArenaMap, FixedGridEveryBuild) {
    EXPECT_EQ(arena->voxels.size(), 1474560u);
    EXPECT_EQ(arena->seed, 777);
    Terrain again;
    again.uploadMeshes = false;
    std::vector<glm::vec3> g, l;
    std::vector<ArenaSeat> s;
    again.generateArena(g, l, s);
    EXPECT_EQ(gridHash(again), gridHash(*arena));
    EXPECT_EQ(s.size(), seats.size());
}

TEST_F(ArenaMap, SandWallTerracesAndGates) {
    // Columns by their centre; the top layer follows from the radius (7 on the
    // floor, 23 on the wall, 24 + 3 per terrace metre), gate columns are open on
    // layers 8..19.
    struct Case {
        float x, z;
        int top;        // highest solid layer on the floor or the wall; -1: a terrace
        int openFrom;   // first empty layer above the floor, or -1 when solid from 8
        int openTo;
    };
    const Case cases[] = {
        {0.125f, 0.125f, 7, -1, -1},      // sand floor
        {10.125f, 10.125f, 7, -1, -1},    // r 14.3: still sand
        {11.625f, 11.625f, 23, -1, -1},   // r 16.4: the wall, 4 m high
        {12.125f, 12.125f, -1, -1, -1},   // r 17.15: the first terrace
        {20.625f, 0.125f, -1, 8, 19},     // in the +x gate
        {22.625f, 0.125f, -1, -1, -1},    // sixth terrace, solid
        {18.125f, 0.125f, -1, 8, 19},     // second terrace over the gate, top at 5 m
        {23.875f, 23.875f, 7, -1, -1},    // corner: flat stone
    };
    for (const Case& c : cases) {
        const int x = cell(c.x), z = cell(c.z);
        const float r = std::hypot((float(x) + 0.5f) * 0.25f - 24.0f, (float(z) + 0.5f) * 0.25f - 24.0f);
        int expectTop = c.top;
        if (r >= 17.0f && r < 23.0f) expectTop = std::min(39, 24 + 3 * int(std::floor(r - 17.0f)));
        EXPECT_EQ(columnTop(x, z), expectTop) << c.x << "," << c.z;
        EXPECT_EQ(arena->cellAt(x, 7, z), r < 16.2f ? MatSand : MatStone);
        if (c.openFrom < 0) {
            for (int y = 8; y <= expectTop; ++y) EXPECT_EQ(arena->cellAt(x, y, z), MatStone) << c.x << "," << c.z << " " << y;
        } else {
            for (int y = c.openFrom; y <= c.openTo; ++y) EXPECT_EQ(arena->cellAt(x, y, z), 0) << c.x << " " << y;
            EXPECT_EQ(arena->cellAt(x, c.openTo + 1, z), MatStone);
        }
    }
    EXPECT_EQ(columnTop(cell(18.125f), cell(0.125f)), 27);  // top at 5 m
}

TEST_F(ArenaMap, GatesLampsAndSeats) {
    ASSERT_EQ(gates.size(), 4u);
    const glm::vec3 expected[4] = {{20.5f, 0.02f, 0.0f}, {0.0f, 0.02f, 20.5f}, {-20.5f, 0.02f, 0.0f}, {0.0f, 0.02f, -20.5f}};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(glm::distance(gates[size_t(k)], expected[k]), 0.0f, 1e-4f);
    ASSERT_EQ(lamps.size(), 8u);
    for (const glm::vec3& l : lamps) {
        EXPECT_NEAR(std::hypot(l.x, l.z), 16.6f, 1e-4f);
        EXPECT_FLOAT_EQ(l.y, 4.2f);
    }
    EXPECT_EQ(seats.size(), 827u);
    std::set<int> rows;
    for (const ArenaSeat& s : seats) {
        const float r = std::hypot(s.x, s.z);
        const int row = int(std::lround(r - 17.5f));
        EXPECT_NEAR(r, 17.5f + float(row), 1e-3f);
        EXPECT_NEAR(s.y, 4.25f + 0.75f * float(row), 1e-5f);
        EXPECT_NEAR(std::cos(s.heading) * r, s.x, 1e-3f);
        rows.insert(row);
    }
    EXPECT_EQ(rows.size(), 6u);
}

// ---------------------------------------------------------------------------
// The World's set-ups
// ---------------------------------------------------------------------------
using IndoorWorld = HeadlessWorld;

TEST_F(IndoorWorld, CqbBuildPrintsLightsSwitchesDoorsAndPanes) {
    testing::internal::CaptureStdout();
    world->newGame(1, false);
    const std::string out = testing::internal::GetCapturedStdout();
    std::printf("%s", out.c_str());  // the generation times stay in the test log
    EXPECT_NE(out.find("CQB: "), std::string::npos);
    EXPECT_NE(out.find(" columnas de refuerzo\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" habitaciones, generado en "), std::string::npos) << out;
    EXPECT_NE(out.find(" ventanas\n"), std::string::npos) << out;

    const RoomLayout& l = world->indoor.roomLayout;
    EXPECT_EQ(world->terrain.nx, 192);
    EXPECT_EQ(world->scenario.spawnPoint, l.startPoint);
    EXPECT_FLOAT_EQ(world->scenario.halfMapSize, 21.0f);
    EXPECT_TRUE(world->player.flashlightOn);
    EXPECT_TRUE(world->scenario.navGrid.exists());
    EXPECT_EQ(world->scenario.obstacleBoxes.size(), l.wallMins.size());

    expectLampsAndSwitchesOnTheirRooms(*world, true, true);

    // Doors: most doorways get one, hinged with limits; panes in all 32 windows.
    int leaves = 0, panes = 0;
    for (const VoxelObjectPtr& o : world->objects) {
        leaves += o->door;
        if (o->glassPane) {
            ++panes;
            EXPECT_TRUE(o->isStatic);
            EXPECT_EQ(o->model.nx, 20);
        }
    }
    EXPECT_EQ(panes, 32);
    EXPECT_EQ(size_t(leaves), world->indoor.doors.size());
    EXPECT_LE(world->indoor.doors.size(), l.doors.size());
    for (const Door& d : world->indoor.doors) {
        EXPECT_TRUE(world->physics.isConstraintValid(d.hinge));
        EXPECT_TRUE(world->physics.hingeHasLimits(d.hinge));
        EXPECT_NEAR(world->physics.hingeAngle(d.hinge), 0.0f, 1e-3f);  // closed is angle 0, whichever wall
        EXPECT_EQ(d.solidAtHang, d.object->registeredSolid);
        EXPECT_FLOAT_EQ(std::fabs(d.axis.x) + std::fabs(d.axis.z), 1.0f);
        EXPECT_TRUE(d.motorTimer == 0.0f || d.motorTimer == 2.0f);
    }
}

TEST_F(IndoorWorld, EveryCloseQuartersMapWiresItsLampsAndSwitchesToTheirRooms) {
    for (const int kind : {4, 8, 9, 12}) {
        SCOPED_TRACE(kind);
        world->newGame(kind, false);
        ASSERT_FALSE(world->indoor.roomLayout.rooms.empty());
        expectLampsAndSwitchesOnTheirRooms(*world, kind != 12, false);
    }
}

TEST_F(IndoorWorld, RaidMapsFaceTheBuildingAndTheBankHasItsVault) {
    world->newGame(8, false);
    EXPECT_FLOAT_EQ(world->player.yaw, 0.0f);
    EXPECT_EQ(world->indoor.roomLayout.hallRoom, 0);
    EXPECT_GE(world->indoor.roomLayout.vaultRoom, 1);
    world->newGame(1, false);
    EXPECT_EQ(world->indoor.roomLayout.hallRoom, -1);
}

// A door swung hard stops at its hinge limit, and an ajar door's motor lets go
// after 2 s. The walls are taken away so nothing but the limit stops the leaf.
TEST_F(IndoorWorld, DoorSwungOpenStopsAtItsLimit) {
    world->newGame(1, false);
    ASSERT_FALSE(world->indoor.doors.empty());
    world->terrain.clearChunks(world->physics);
    world->physics.setGravity(glm::vec3(0.0f));
    Door& door = world->indoor.doors.front();
    // A hand keeps pushing well past the limit, one way then the other.
    world->physics.setHingeMotorVelocity(door.hinge, 4.0f, 500.0f);
    for (int i = 0; i < 90; ++i) world->physics.step(kFrame);
    EXPECT_NEAR(world->physics.hingeAngle(door.hinge), 1.75f, 0.08f);
    world->physics.setHingeMotorVelocity(door.hinge, -4.0f, 500.0f);
    for (int i = 0; i < 120; ++i) world->physics.step(kFrame);
    EXPECT_NEAR(world->physics.hingeAngle(door.hinge), -1.75f, 0.08f);
    // The leaf still hangs at its hinge point.
    EXPECT_NEAR(glm::distance(glm::vec2(world->physics.centerOfMassPosition(door.body).x,
                                        world->physics.centerOfMassPosition(door.body).z),
                              glm::vec2(door.hingePoint.x, door.hingePoint.z)),
                0.5f * (1.25f - 0.16f), 0.06f);
}

// A door turning faster than 1.2 rad/s creaks, at most once every 2.5 s; a slow
// swing is silent.
TEST_F(IndoorWorld, ADoorSwungFastCreaksAtMostEveryTwoAndAHalfSeconds) {
    world->newGame(1, false);
    ASSERT_FALSE(world->indoor.doors.empty());
    world->terrain.clearChunks(world->physics);
    world->physics.setGravity(glm::vec3(0.0f));
    for (Door& d : world->indoor.doors) {
        d.motorTimer = 0.0f;
        world->physics.setHingeMotorVelocity(d.hinge, 0.0f, 500.0f);
    }
    Audio audio;  // never started: every sound reaches the hook and nothing plays
    std::vector<glm::vec3> creaks;
    audio.hook = [&creaks](Sfx id, std::optional<glm::vec3> at, float, bool) {
        if (id == Sfx::door_creak && at) creaks.push_back(*at);
    };
    world->setAudio(&audio);
    Door& door = world->indoor.doors.front();
    auto swing = [&](float speed, int frames) {
        world->physics.setHingeMotorVelocity(door.hinge, speed, 500.0f);
        run(frames);
    };
    auto heard = [&] {
        return std::count_if(creaks.begin(), creaks.end(),
                             [&](const glm::vec3& p) { return glm::distance(p, door.hingePoint) < 1.5f; });
    };
    swing(0.6f, 30);
    EXPECT_EQ(heard(), 0) << "a slow swing";
    swing(4.0f, 15);
    EXPECT_EQ(heard(), 1);
    swing(-4.0f, 40);  // back again within the pause
    swing(0.0f, 80);
    EXPECT_EQ(heard(), 1);
    swing(4.0f, 20);  // more than 2.5 s after the first creak
    EXPECT_EQ(heard(), 2);
    world->setAudio(nullptr);
}

// The motor of an ajar door swings it open within the limits and lets go after
// 2 s. A crate or the player may stand in one leaf's way, so most, not all,
// ajar doors must have opened.
TEST_F(IndoorWorld, AjarDoorsMotorHoldsTwoSecondsThenStops) {
    std::vector<size_t> ajar;
    for (int tries = 0; tries < 6 && ajar.empty(); ++tries) {
        world->newGame(1, false);
        for (size_t i = 0; i < world->indoor.doors.size(); ++i)
            if (world->indoor.doors[i].motorTimer > 0.0f) ajar.push_back(i);
    }
    ASSERT_FALSE(ajar.empty());
    for (size_t i : ajar) EXPECT_NEAR(world->physics.hingeAngle(world->indoor.doors[i].hinge), 0.0f, 0.05f);  // hung closed
    run(60);
    size_t opened = 0;
    for (size_t i : ajar) {
        const float angle = std::fabs(world->physics.hingeAngle(world->indoor.doors[i].hinge));
        opened += angle > 0.5f ? 1u : 0u;
        EXPECT_LE(angle, 1.75f + 0.05f);
    }
    EXPECT_GE(2 * opened, ajar.size());
    run(75);
    for (const Door& d : world->indoor.doors) EXPECT_LE(d.motorTimer, 0.0f);
}

// The door upkeep: a leaf shot below 45 % of its wood breaks off its hinge, and a
// door whose leaf was swept away leaves the list.
TEST_F(IndoorWorld, ShotAwayLeafBreaksItsHingeAndRemovedLeafDropsTheDoor) {
    world->newGame(1, false);
    ASSERT_GE(world->indoor.doors.size(), 2u);
    const size_t doorsBefore = world->indoor.doors.size();
    Door& shot = world->indoor.doors[0];
    VoxelModel& wood = shot.object->model;
    const int keep = shot.solidAtHang * 45 / 100;  // exactly 45 % stays hinged
    int toRemove = wood.countSolid() - keep;
    for (Voxel& v : wood.voxels) {
        if (!v.solid() || toRemove == 0) continue;
        v = Voxel{};
        --toRemove;
    }
    ASSERT_EQ(wood.countSolid(), keep);
    run(1);
    EXPECT_TRUE(world->physics.isConstraintValid(shot.hinge));
    for (Voxel& v : wood.voxels)
        if (v.solid()) {
            v = Voxel{};
            break;
        }
    run(1);
    EXPECT_FALSE(world->physics.isConstraintValid(world->indoor.doors[0].hinge));

    world->destroyObject(*world->indoor.doors[1].object);
    run(2);
    EXPECT_EQ(world->indoor.doors.size(), doorsBefore - 1);
}

TEST_F(IndoorWorld, ArenaSeatsTheCrowdAndEmptiesTheRooms) {
    world->newGame(1, false);
    ASSERT_FALSE(world->indoor.roomLayout.rooms.empty());
    world->newGame(7, false);
    EXPECT_EQ(world->terrain.seed, 777);
    EXPECT_TRUE(world->indoor.roomLayout.rooms.empty());
    EXPECT_TRUE(world->indoor.roomLights.empty());
    EXPECT_TRUE(world->indoor.doors.empty());
    EXPECT_EQ(world->indoor.arenaCrowd.size(), 827u);
    EXPECT_EQ(world->indoor.arenaGates.size(), 4u);
    EXPECT_EQ(world->indoor.arenaLamps.size(), 8u);
    EXPECT_FLOAT_EQ(world->indoor.crowdExcitement, 0.4f);
    EXPECT_EQ(world->scenario.spawnPoint, glm::vec3(0.0f, 0.05f, 5.0f));
    EXPECT_FLOAT_EQ(world->scenario.halfMapSize, 15.5f);
    EXPECT_FALSE(world->player.flashlightOn);
    EXPECT_TRUE(world->scenario.navGrid.exists());
    std::set<std::tuple<float, float, float>> shirts;
    for (const Spectator& s : world->indoor.arenaCrowd) {
        EXPECT_GE(s.phase, 0.0f);
        EXPECT_LT(s.phase, 6.28f);
        shirts.insert({s.shirt.r, s.shirt.g, s.shirt.b});
    }
    EXPECT_GT(shirts.size(), 100u);  // brightness varies per person
}

TEST(GurneyModel, LegsDeckMattressPillowAndRail) {
    VoxelModel m;
    buildGurneyModel(m, 42);
    EXPECT_EQ(m.nx, 18);
    EXPECT_EQ(m.ny, 12);
    EXPECT_EQ(m.nz, 40);
    EXPECT_FLOAT_EQ(m.voxelSize, 0.05f);
    auto mat = [&](int x, int y, int z) { return m.voxels[size_t(m.index(x, y, z))].material; };
    EXPECT_EQ(mat(0, 0, 0), MatMetal);    // a leg
    EXPECT_EQ(mat(5, 0, 5), 0);           // under the deck
    EXPECT_EQ(mat(5, 5, 5), MatMetal);    // the deck
    EXPECT_EQ(mat(5, 6, 5), MatCloth);
    EXPECT_EQ(mat(5, 8, 35), MatCloth);   // the pillow
    EXPECT_EQ(mat(5, 8, 20), 0);
    EXPECT_EQ(mat(8, 10, 39), MatMetal);  // the head rail: multiples of 4
    EXPECT_EQ(mat(9, 10, 39), 0);
    EXPECT_EQ(mat(9, 11, 39), MatMetal);
    VoxelModel same;
    buildGurneyModel(same, 42);
    EXPECT_TRUE(same.voxels == m.voxels);
}

TEST_F(IndoorWorld, HospitalLeavesRoomZeroEmptyAndCountsItsGurneys) {
    testing::internal::CaptureStdout();
    world->newGame(12, false);
    const std::string out = testing::internal::GetCapturedStdout();
    std::printf("%s", out.c_str());
    const RoomLayout& l = world->indoor.roomLayout;
    int expected = 0;
    for (size_t r = 1; r < l.rooms.size(); ++r)
        expected += (l.rooms[r].x1 - l.rooms[r].x0) * (l.rooms[r].z1 - l.rooms[r].z0) > 30.0f ? 2 : 1;
    const std::string line = "Hospital: " + std::to_string(expected) + " camillas en " + std::to_string(l.rooms.size()) +
                             " habitaciones\n";
    EXPECT_NE(out.find(line), std::string::npos) << out;

    auto roomOf = [&l](float x, float z) {
        for (size_t r = 0; r < l.rooms.size(); ++r)
            if (x > l.rooms[r].x0 && x < l.rooms[r].x1 && z > l.rooms[r].z0 && z < l.rooms[r].z1) return int(r);
        return -1;
    };
    int gurneys = 0;
    for (const VoxelObjectPtr& o : world->objects) {
        if (o->model.nz != 40 || o->model.nx != 18) continue;
        ++gurneys;
        const glm::vec3 p = world->physics.bodyPosition(o->body);
        const int r = roomOf(p.x, p.z);
        ASSERT_GT(r, 0) << "a gurney outside the rooms behind the entrance: " << p.x << " " << p.z;
        EXPECT_TRUE(world->isDynamicBody(o->body));
        // In a row 1.2 m off the west or south wall, at a third, half or two
        // thirds of the room's longer side.
        const RoomRect& room = l.rooms[size_t(r)];
        const float w = room.x1 - room.x0, d = room.z1 - room.z0;
        const bool alongX = d < w;
        const float off = alongX ? p.z - room.z0 : p.x - room.x0;
        const float t = alongX ? (p.x - room.x0) / w : (p.z - room.z0) / d;
        EXPECT_NEAR(off, 1.2f, 1e-3f) << "room " << r;
        const float want = w * d > 30.0f ? (t < 0.5f ? 1.0f / 3.0f : 2.0f / 3.0f) : 0.5f;
        EXPECT_NEAR(t, want, 1e-3f) << "room " << r;
    }
    EXPECT_EQ(gurneys, expected);

    // Two to six blood pools a room behind the entrance (two may share a voxel),
    // none in the entrance room.
    std::vector<int> pools(l.rooms.size(), 0);
    for (const BloodPool& pool : world->bloodPools.pools) {
        const glm::vec3 c = world->terrain.voxelCenter(glm::ivec3(pool.x, pool.y, pool.z));
        const int r = roomOf(c.x, c.z);
        ASSERT_GE(r, 0) << c.x << " " << c.z;
        ++pools[size_t(r)];
    }
    EXPECT_EQ(pools[0], 0);
    for (size_t r = 1; r < l.rooms.size(); ++r) {
        EXPECT_GE(pools[r], 1) << "room " << r;
        EXPECT_LE(pools[r], 6) << "room " << r;
    }

    // Patients lie only at the middle of the rooms behind the entrance room.
    for (const PersonPtr& person : world->people.list) {
        const glm::vec3 p = person->bodyPosition(*world);
        bool atARoomCentre = false;
        for (size_t r = 1; r < l.rooms.size(); ++r) {
            const glm::vec2 c(0.5f * (l.rooms[r].x0 + l.rooms[r].x1), 0.5f * (l.rooms[r].z0 + l.rooms[r].z1));
            atARoomCentre = atARoomCentre || glm::length(glm::vec2(p.x, p.z) - c) < 0.6f;
        }
        EXPECT_TRUE(atARoomCentre) << p.x << " " << p.z;
    }
}

TEST_F(IndoorWorld, TheHospitalsWaveModeBringsItsOwnPatients) {
    testing::internal::CaptureStdout();
    world->newGame(12, true);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(world->waveStatus().active);
    EXPECT_TRUE(world->people.list.empty());
}
