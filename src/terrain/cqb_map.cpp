// The CQB building (map kinds 1, 4, 8, 9, 12): a one-storey brick box with a
// concrete roof in a 48 m yard, windows on all sides, two entrances, and rooms
// split anew for every build by plaster walls with doorways. The bank variant
// walls off a hall behind a counter and lines the farthest room with metal.
//
// `Terrain::generateCqb` writes the voxels and the room layout from its own
// random state, so a seed always gives the same building. `World::setupCqb`
// draws the seed, reinforces what the build left unsupported and furnishes the
// rooms with lights, switches, crates and barrels from the global generator.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include <glm/gtc/quaternion.hpp>

#include "terrain/IndoorMaps.h"
#include "terrain/MapBuild.h"
#include "terrain/PlateBody.h"
#include "voxel/Materials.h"
#include "voxel/PropModels.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr int32_t kGrid = 192;
constexpr int32_t kLayers = 32;
constexpr float kVoxel = 0.25f;
constexpr float kOrigin = -24.0f;
constexpr int32_t kRoomMax = 30;  // a region with both sides at most this is never split
constexpr int32_t kMaxDepth = 5;
const glm::vec2 kSouthEntrance{-0.25f, -20.0f};  // just inside the south doorway

// World coordinate of the low face of voxel index i along x or z.
float face(int32_t i) { return kVoxel * float(i) + kOrigin; }

// A wall opening the splitting keeps new walls away from.
struct Opening {
    int32_t a0 = 0, a1 = 0;  // range along the wall
    int32_t b0 = 0, b1 = 0;  // the wall's thickness across it
    int32_t clearance = 0;
    uint8_t alongX = 0;      // 1: a0..a1 runs along x, in a wall of constant z
};

struct Region {
    int32_t x0 = 0, x1 = 0, z0 = 0, z1 = 0;
    int32_t depth = 0;
};

bool overlaps(const OpeningBox& a, const OpeningBox& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.z < b.max.z && b.min.z < a.max.z;
}

void addUnlessOverlapping(std::vector<OpeningBox>& list, const OpeningBox& box) {
    for (const OpeningBox& other : list)
        if (overlaps(box, other)) return;
    list.push_back(box);
}

void addWallBox(RoomLayout& layout, const glm::vec3& min, const glm::vec3& max) {
    layout.wallMins.push_back(min);
    layout.wallMaxs.push_back(max);
}

glm::vec2 roomCentre(const RoomRect& r) { return {0.5f * (r.x0 + r.x1), 0.5f * (r.z0 + r.z1)}; }

// The generator: its own random state, the openings made so far and the layout.
class CqbBuilder {
public:
    CqbBuilder(Terrain& terrain, RoomLayout& layout, int32_t seed) : t_(terrain), layout_(layout) {
        state_ = uint64_t(int64_t(seed)) * 7919u + 1u;
        if (state_ == 0) state_ = 1;
    }

    void build(bool bank) {
        buildShell();
        buildWindows();
        buildEntrances();
        std::vector<Region> stack{Region{14, 177, 14, 177, 0}};
        if (bank) {
            buildBankHall();
            stack.assign(1, Region{14, 177, 89, 177, 1});
        }
        split(stack);
        layout_.floorY = 0.0f;
        layout_.ceilingY = 3.0f;
        chooseEntranceRoom(bank);
        if (bank) lineVault();
        const glm::vec2 c = roomCentre(layout_.rooms[0]);
        layout_.startPoint = glm::vec3(c.x, 0.05f, c.y);
        layout_.outsidePoint = glm::vec3(-0.25f, 0.05f, -23.5f);
    }

    // Where a new wall across a region goes, away from the openings of the walls
    // it abuts; false when no position is left.
    bool pickWallPosition(uint8_t alongX, int32_t lo, int32_t length, int32_t acrossLo, int32_t acrossHi,
                          int32_t& position) {
        for (const double f : {0.38, 0.30}) {
            candidates_.clear();
            const int32_t first = lo + int32_t(std::floor(f * length));
            const int32_t last = lo + int32_t(std::floor((1.0 - f) * length));
            for (int32_t j = first; j <= last; ++j)
                if (!nearOpening(alongX, acrossLo, acrossHi, j)) candidates_.push_back(j);
            if (candidates_.empty()) continue;
            position = candidates_[rngMod(state_, uint32_t(candidates_.size()))];
            return true;
        }
        return false;
    }

    // The doorway starts of a new wall over lo..hi: one, or two 12 voxels apart.
    void pickDoorPositions(int32_t lo, int32_t hi, std::vector<int32_t>& out) {
        out.clear();
        const bool two = rngFloat(state_) < 0.3f;
        const uint32_t range = uint32_t(std::max(lo + 2, hi - 7) - lo - 1);
        const int32_t first = lo + 2 + int32_t(rngMod(state_, range));
        out.push_back(first);
        if (!two) return;
        for (int tries = 0; tries < 8; ++tries) {
            const int32_t c = lo + 2 + int32_t(rngMod(state_, range));
            if (std::abs(c - first) < 12) continue;
            out.push_back(c);
            return;
        }
    }

private:
    bool nearOpening(uint8_t alongX, int32_t acrossLo, int32_t acrossHi, int32_t j) const {
        for (const Opening& o : openings_) {
            if (o.alongX != alongX) continue;
            if (o.b1 + 1 != acrossLo && o.b0 != acrossHi + 1) continue;
            if (j >= o.a0 - o.clearance && j <= o.a1 + o.clearance) return true;
        }
        return false;
    }

    // Ground, tiled floor, brick walls and the concrete roof.
    void buildShell() {
        t_.fillBox(0, kGrid - 1, 0, 0, 0, kGrid - 1, MatBedrock);
        t_.fillBox(0, kGrid - 1, 1, 6, 0, kGrid - 1, MatConcrete);
        t_.fillBox(0, kGrid - 1, 7, 7, 0, kGrid - 1, MatGrass);
        t_.fillBox(12, 179, 7, 7, 12, 179, MatTile);
        t_.fillBox(12, 179, 8, 19, 12, 13, MatBrick);
        t_.fillBox(12, 179, 8, 19, 178, 179, MatBrick);
        t_.fillBox(12, 13, 8, 19, 12, 179, MatBrick);
        t_.fillBox(178, 179, 8, 19, 12, 179, MatBrick);
        t_.fillBox(12, 179, 20, 20, 12, 179, MatConcrete);
        addWallBox(layout_, {-21.0f, 0.0f, -21.0f}, {21.0f, 3.0f, -20.5f});
        addWallBox(layout_, {-21.0f, 0.0f, 20.5f}, {21.0f, 3.0f, 21.0f});
    }

    // Eight windows a wall, 1.25 m square, from 1 m to 2.25 m.
    void buildWindows() {
        for (int32_t a = 22; a < 171; a += 20) {
            t_.fillBox(a, a + 4, 12, 16, 12, 13, MatEmpty);
            t_.fillBox(a, a + 4, 12, 16, 178, 179, MatEmpty);
            addUnlessOverlapping(layout_.windows, {{face(a), 1.0f, -21.0f}, {face(a + 5), 2.25f, -20.5f}, 1});
            addUnlessOverlapping(layout_.windows, {{face(a), 1.0f, 20.5f}, {face(a + 5), 2.25f, 21.0f}, 1});
            openings_.push_back({a, a + 4, 12, 13, 1, 1});
            openings_.push_back({a, a + 4, 178, 179, 1, 1});
        }
        for (int32_t a = 22; a < 171; a += 20) {
            t_.fillBox(12, 13, 12, 16, a, a + 4, MatEmpty);
            t_.fillBox(178, 179, 12, 16, a, a + 4, MatEmpty);
            addUnlessOverlapping(layout_.windows, {{-21.0f, 1.0f, face(a)}, {-20.5f, 2.25f, face(a + 5)}, 0});
            addUnlessOverlapping(layout_.windows, {{20.5f, 1.0f, face(a)}, {21.0f, 2.25f, face(a + 5)}, 0});
            openings_.push_back({a, a + 4, 12, 13, 1, 0});
            openings_.push_back({a, a + 4, 178, 179, 1, 0});
        }
    }

    // The south and east doorways, 1.5 m wide and 2.25 m high, without doors.
    void buildEntrances() {
        t_.fillBox(92, 97, 8, 16, 12, 13, MatEmpty);
        t_.fillBox(178, 179, 8, 16, 92, 97, MatEmpty);
        openings_.push_back({92, 97, 12, 13, 3, 1});
        openings_.push_back({92, 97, 178, 179, 3, 0});
        layout_.entrances.push_back({-0.25f, 0.0f, -20.75f});
        layout_.entrances.push_back({20.75f, 0.0f, -0.25f});
    }

    // The bank hall: a counter wall at z 88 with two doorways, a tiled counter
    // in front of it with a gap in the middle, and the hall as room 0.
    void buildBankHall() {
        constexpr int32_t wallZ = 13 + (179 * 45 - 540) / 100;  // 88
        t_.fillBox(14, 177, 8, 19, wallZ, wallZ, MatPlaster);
        for (int32_t a : {65, 121}) {
            t_.fillBox(a, a + 4, 8, 16, wallZ, wallZ, MatEmpty);
            addUnlessOverlapping(layout_.doors, {{face(a), 0.0f, -2.0f}, {face(a + 5), 2.25f, -1.75f}, 1});
            openings_.push_back({a, a + 4, wallZ, wallZ, 3, 1});
        }
        t_.fillBox(20, 91, 8, 11, 77, 78, MatTile);
        t_.fillBox(99, 171, 8, 11, 77, 78, MatTile);
        layout_.counterPoints.push_back({-10.125f, 0.0f, -4.5f});
        layout_.counterPoints.push_back({9.75f, 0.0f, -4.5f});
        layout_.rooms.push_back({-20.5f, -20.5f, 20.5f, -2.0f});
        layout_.hallRoom = 0;
        addWallBox(layout_, {-20.5f, 0.0f, -2.0f}, {20.5f, 3.0f, -1.75f});
    }

    // Recursive splitting, last region first, until every region is a room.
    void split(std::vector<Region>& stack) {
        while (!stack.empty()) {
            const Region r = stack.back();
            stack.pop_back();
            const int32_t w = r.x1 - r.x0 + 1, d = r.z1 - r.z0 + 1;
            if ((w <= kRoomMax && d <= kRoomMax) || r.depth >= kMaxDepth) {
                addRoom(r);
                continue;
            }
            if (r.depth >= 3 && rngFloat(state_) < 0.25f) {
                addRoom(r);
                continue;
            }
            const bool acrossX = w > kRoomMax && (d <= kRoomMax || d < w || (w == d && rngFloat(state_) < 0.5f));
            int32_t g = 0;
            bool wallAtX = acrossX;
            bool found = acrossX ? pickWallPosition(1, r.x0, w, r.z0, r.z1, g)
                                 : pickWallPosition(0, r.z0, d, r.x0, r.x1, g);
            if (!found) {
                wallAtX = !acrossX;
                const int32_t otherExtent = acrossX ? d : w;
                if (otherExtent > kRoomMax)
                    found = wallAtX ? pickWallPosition(1, r.x0, w, r.z0, r.z1, g)
                                    : pickWallPosition(0, r.z0, d, r.x0, r.x1, g);
            }
            if (!found) {
                addRoom(r);
                continue;
            }
            if (wallAtX) {
                wallAtConstantX(r, g);
                stack.push_back({r.x0, g - 1, r.z0, r.z1, r.depth + 1});
                stack.push_back({g + 1, r.x1, r.z0, r.z1, r.depth + 1});
            } else {
                wallAtConstantZ(r, g);
                stack.push_back({r.x0, r.x1, r.z0, g - 1, r.depth + 1});
                stack.push_back({r.x0, r.x1, g + 1, r.z1, r.depth + 1});
            }
        }
    }

    void wallAtConstantX(const Region& r, int32_t g) {
        t_.fillBox(g, g, 8, 19, r.z0, r.z1, MatPlaster);
        pickDoorPositions(r.z0, r.z1, doorStarts_);
        for (const int32_t c : doorStarts_) {
            t_.fillBox(g, g, 8, 16, c, c + 4, MatEmpty);
            addUnlessOverlapping(layout_.doors, {{face(g), 0.0f, face(c)}, {face(g + 1), 2.25f, face(c + 5)}, 0});
            openings_.push_back({c, c + 4, g, g, 3, 0});
        }
        addWallBox(layout_, {face(g), 0.0f, face(r.z0)}, {face(g + 1), 3.0f, face(r.z1 + 1)});
    }

    void wallAtConstantZ(const Region& r, int32_t g) {
        t_.fillBox(r.x0, r.x1, 8, 19, g, g, MatPlaster);
        pickDoorPositions(r.x0, r.x1, doorStarts_);
        for (const int32_t c : doorStarts_) {
            t_.fillBox(c, c + 4, 8, 16, g, g, MatEmpty);
            addUnlessOverlapping(layout_.doors, {{face(c), 0.0f, face(g)}, {face(c + 5), 2.25f, face(g + 1)}, 1});
            openings_.push_back({c, c + 4, g, g, 3, 1});
        }
        addWallBox(layout_, {face(r.x0), 0.0f, face(g)}, {face(r.x1 + 1), 3.0f, face(g + 1)});
    }

    void addRoom(const Region& r) {
        layout_.rooms.push_back({face(r.x0), face(r.z0), face(r.x1 + 1), face(r.z1 + 1)});
    }

    // Room 0 is the room just inside the south doorway (the hall on the bank).
    void chooseEntranceRoom(bool bank) {
        size_t nearest = 0;
        float best = 1e30f;
        for (size_t i = 0; i < layout_.rooms.size(); ++i) {
            const float dist = glm::distance(roomCentre(layout_.rooms[i]), kSouthEntrance);
            if (dist < best) {
                best = dist;
                nearest = i;
            }
        }
        if (!bank) std::swap(layout_.rooms[0], layout_.rooms[nearest]);
    }

    // The vault: the room farthest from the entrance, its walls turned to metal.
    void lineVault() {
        if (layout_.rooms.size() < 2) return;
        size_t farthest = 1;
        float best = -1.0f;
        for (size_t i = 1; i < layout_.rooms.size(); ++i) {
            const float dist = glm::distance(roomCentre(layout_.rooms[i]), kSouthEntrance);
            if (dist > best) {
                best = dist;
                farthest = i;
            }
        }
        layout_.vaultRoom = int32_t(farthest);
        const RoomRect& v = layout_.rooms[farthest];
        const int32_t vx0 = int32_t(std::floor((v.x0 + 24.0f) / kVoxel)) - 1, vx1 = int32_t(std::floor((v.x1 + 24.0f) / kVoxel));
        const int32_t vz0 = int32_t(std::floor((v.z0 + 24.0f) / kVoxel)) - 1, vz1 = int32_t(std::floor((v.z1 + 24.0f) / kVoxel));
        for (int32_t y = 8; y <= 19; ++y) {
            for (int32_t z = vz0; z <= vz1; ++z) {
                for (int32_t x = vx0; x <= vx1; ++x) {
                    if (x != vx0 && x != vx1 && z != vz0 && z != vz1) continue;
                    if (!t_.isCellValid(x, y, z)) continue;
                    uint8_t& cell = t_.voxels[size_t(t_.cellIndex(x, y, z))];
                    if (cell == MatPlaster || cell == MatBrick) cell = MatMetal;
                }
            }
        }
    }

    Terrain& t_;
    RoomLayout& layout_;
    uint64_t state_ = 1;
    std::vector<Opening> openings_;
    std::vector<int32_t> candidates_;
    std::vector<int32_t> doorStarts_;
};

// The wall point of try i of a room's switch search, and its normal.
void switchTry(const RoomRect& r, float floorY, int i, glm::vec3& point, glm::vec3& normal) {
    const glm::vec2 c = roomCentre(r);
    const float y = floorY + 1.3f;
    const glm::vec3 points[4] = {{r.x0, y, c.y}, {r.x1, y, c.y}, {c.x, y, r.z0}, {c.x, y, r.z1}};
    const glm::vec3 normals[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    const int k = i % 4, q = i / 4;
    const float s = float(q) * 0.6f * ((q % 2) == 1 ? 1.0f : -1.0f);
    normal = normals[k];
    point = points[k] + s * glm::vec3(normal.z, 0.0f, normal.x);
}

}  // namespace

BodyId addPlateBody(Physics& physics, const glm::vec3& centre, const glm::vec3& halfExtents, const BodyTag& tag) {
    BodySpec spec;
    spec.halfExtents = halfExtents;
    spec.position = centre;
    spec.motionType = Motion::Static;
    spec.layer = Layers::NON_MOVING;
    spec.mass = 0.0f;
    spec.userData = tagUserData(&tag);
    return physics.createBody(spec);
}

// ---------------------------------------------------------------------------
// The generator
// ---------------------------------------------------------------------------
void Terrain::generateCqb(int32_t buildSeed, RoomLayout& layout, bool bank) {
    hasLakes = false;
    lakes.clear();
    seed = buildSeed;
    origin = glm::vec3(kOrigin, -2.0f, kOrigin);
    resize(kGrid, kLayers, kGrid);
    layout = RoomLayout{};
    CqbBuilder builder(*this, layout, buildSeed);
    builder.build(bank);
    resetChunks();
}

// ---------------------------------------------------------------------------
// The World's set-up
// ---------------------------------------------------------------------------
float World::navFloorLevel() const { return indoor.roomLayout.floorY; }

void World::removeLampsAndSwitches() {
    for (const std::unique_ptr<RoomLight>& light : indoor.roomLights) physics.removeBody(light->bodyId);
    for (const std::unique_ptr<LightSwitch>& plate : indoor.lightSwitches) physics.removeBody(plate->bodyId);
    indoor.roomLights.clear();
    indoor.lightSwitches.clear();
}

void World::setupCqb() {
    const auto start = std::chrono::steady_clock::now();
    const int32_t buildSeed = int32_t(rngMod(rng(), 1000000u)) + 1;
    const bool bank = scenario.mapKind == 8;
    RoomLayout& layout = indoor.roomLayout;
    terrain.generateCqb(buildSeed, layout, bank);

    // Reinforce what the split left hanging, away from doorways and start points.
    std::vector<glm::vec3> keepClear{layout.startPoint, layout.outsidePoint};
    for (const OpeningBox& d : layout.doors) keepClear.push_back(0.5f * (d.min + d.max));
    for (const glm::vec3& e : layout.entrances) keepClear.push_back(e);
    if (layout.hallRoom >= 0) {
        const glm::vec2 c = roomCentre(layout.rooms[size_t(layout.hallRoom)]);
        for (const float a : {-1.5f, 0.0f, 1.5f})
            for (const float b : {-0.5f, 1.0f, 2.5f}) keepClear.push_back({c.x + a, 0.0f, c.y + b});
    }
    const int pillars = terrain.addSupportPillars(nullptr, keepClear);
    terrain.rebuildAllChunks(physics);
    std::printf("CQB: %d columnas de refuerzo\n", pillars);
    std::printf("CQB: %d habitaciones, generado en %.0f ms\n", int(layout.rooms.size()), millisecondsSince(start));

    scenario.spawnPoint = layout.startPoint;
    scenario.halfMapSize = 21.0f;
    for (size_t i = 0; i < layout.wallMins.size() && i < layout.wallMaxs.size(); ++i)
        scenario.obstacleBoxes.push_back(ObstacleBox{layout.wallMins[i], layout.wallMaxs[i], false});

    const float f = layout.floorY, c = layout.ceilingY;
    for (size_t r = 0; r < layout.rooms.size(); ++r) {
        const RoomRect& room = layout.rooms[r];
        const glm::vec2 centre = roomCentre(room);
        const bool on = r == 0 || rngFloat(rng()) < 0.25f;

        // Ceiling lights: two along the longer side of a large room.
        const float sx = room.x1 - room.x0, sz = room.z1 - room.z0;
        std::vector<glm::vec2> spots{centre};
        if (sx * sz > 40.0f) {
            const glm::vec2 along = sx > sz ? glm::vec2(0.25f * sx, 0.0f) : glm::vec2(0.0f, 0.25f * sz);
            spots = {centre - along, centre + along};
        }
        for (const glm::vec2& s : spots) {
            auto light = std::make_unique<RoomLight>();
            light->tag = BodyTag{BodyKind::Lamp, light.get()};
            light->pos = glm::vec3(s.x, c - 0.06f, s.y);
            light->room = int32_t(r);
            light->on = on;
            light->bodyId = addPlateBody(physics, light->pos, {0.18f, 0.05f, 0.18f}, light->tag);
            indoor.roomLights.push_back(std::move(light));
        }

        // The switch: the first wall point with wall behind it and room before it.
        for (int i = 0; i < 16; ++i) {
            glm::vec3 p, n;
            switchTry(room, f, i, p, n);
            const glm::ivec3 behind = terrain.worldToCell(p - 0.12f * n), before = terrain.worldToCell(p + 0.12f * n);
            if (terrain.cellAt(behind.x, behind.y, behind.z) == 0) continue;
            if (terrain.cellAt(before.x, before.y, before.z) != 0) continue;
            auto plate = std::make_unique<LightSwitch>();
            plate->tag = BodyTag{BodyKind::LightSwitch, plate.get()};
            plate->pos = p + 0.02f * n;
            plate->normal = n;
            plate->room = int32_t(r);
            const glm::vec3 half{0.06f * std::fabs(n.z) + 0.02f * std::fabs(n.x), 0.09f,
                                 0.06f * std::fabs(n.x) + 0.02f * std::fabs(n.z)};
            plate->bodyId = addPlateBody(physics, plate->pos, half, plate->tag);
            indoor.lightSwitches.push_back(std::move(plate));
            break;
        }

        // Crates, up to two, anywhere 0.8 m off the walls.
        const uint32_t crates = rngMod(rng(), 3u);
        for (uint32_t k = 0; k < crates; ++k) {
            const int colourSeed = propColourSeed();
            const float r1 = rngFloat(rng()), r2 = rngFloat(rng()), r3 = rngFloat(rng());
            VoxelObjectPtr object = makeVoxelObject();
            if (!object) continue;
            buildWoodenCrateModel(object->model, 12, 0.05f, colourSeed);
            const float half = float(object->model.ny) * object->model.voxelSize * 0.5f;
            const glm::vec3 at{room.x0 + 0.8f + r2 * (sx - 1.6f), f + half + 0.01f, room.z0 + 0.8f + r1 * (sz - 1.6f)};
            BodySpec spec = propBodySpec(object->model, at, true, 18.0f);
            spec.rotation = glm::angleAxis(6.28f * r3, glm::vec3(0.0f, 1.0f, 0.0f));
            addObject(std::move(object), spec);
        }

        // Now and then an explosive barrel, never in the entrance room.
        if (rngFloat(rng()) < 0.2f && r > 0) {
            VoxelObjectPtr object = makeVoxelObject();
            if (!object) continue;
            buildExplosiveBarrelModel(object->model, propColourSeed());
            object->explosive = true;
            const float r1 = rngFloat(rng()), r2 = rngFloat(rng());
            const float half = float(object->model.ny) * object->model.voxelSize * 0.5f;
            const glm::vec3 at{room.x0 + 0.6f + r2 * (sx - 1.2f), f + half + 0.01f, room.z0 + 0.6f + r1 * (sz - 1.2f)};
            BodySpec spec = propBodySpec(object->model, at, true, 30.0f);
            addObject(std::move(object), spec);
        }
    }

    player.flashlightOn = true;
    buildNavGrid();
}
