// The urban block (map kind 10): a fixed 80 m town square of three by three
// city blocks between asphalt streets. A park with a fountain and six trees in
// the middle, a service station on one block the seed picks, and one to four
// brick or concrete buildings on each of the other seven, with windows, panes,
// street doors and flat roofs; street lamps on every block; parked cars, a jeep,
// a motorbike and seventeen pedestrians.
//
// `Terrain::generateUrbanBlock` writes the voxels and the lists from the seed
// alone; `World::setupUrbanBlock` draws the seed and puts the movable things in.
#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "terrain/MapBuild.h"
#include "voxel/Materials.h"
#include "voxel/PropModels.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr int32_t kSizeXZ = 320, kSizeY = 76;
constexpr float kVoxel = 0.25f;
constexpr float kHalf = 40.0f;
constexpr float kFloor = -2.0f;  // the grid's bottom; the street's top is at 0 m

// Index of a world x or z coordinate.
int32_t ix(float c) { return nearestIndex((c + kHalf) / kVoxel); }

// A voxel-space point in world metres.
glm::vec3 toWorld(float x, float y, float z) { return {x * kVoxel - kHalf, y * kVoxel + kFloor, z * kVoxel - kHalf}; }

void addPane(Terrain& t, int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1, bool spansX) {
    WindowPane pane;
    pane.min = toWorld(float(x0), float(y0), float(z0));
    pane.max = toWorld(float(x1), float(y1), float(z1));
    pane.spansX = spansX ? 1 : 0;
    t.windowPanes.push_back(pane);
}

// The park in the middle block: lawn, fountain, stone column and six trees.
void buildPark(Terrain& t, int32_t x0, int32_t x1, int32_t z0, int32_t z1, float cx, float cz, glm::vec3& fountain) {
    t.fillBox(x0 + 2, x1 - 2, 8, 8, z0 + 2, z1 - 2, MatGrass);
    for (int32_t z = z0; z <= z1; ++z) {
        for (int32_t x = x0; x <= x1; ++x) {
            const float px = (float(x) + 0.5f) * kVoxel - kHalf, pz = (float(z) + 0.5f) * kVoxel - kHalf;
            const float d = std::sqrt((px - cx) * (px - cx) + (pz - cz) * (pz - cz));
            if (d < 3.0f) {
                t.fillBox(x, x, 5, 8, z, z, MatEmpty);
                t.fillBox(x, x, 4, 4, z, z, MatTile);  // the basin floor, top at -0.75 m
            } else if (d < 3.5f) {
                t.fillBox(x, x, 5, 10, z, z, MatStone);  // the rim, top at 0.75 m
            }
        }
    }
    fountain = glm::vec3(cx, 0.25f * 8.6f - 2.0f, cz);
    t.fillBox(ix(cx) - 1, ix(cx) + 1, 5, 15, ix(cz) - 1, ix(cz) + 1, MatStone);

    for (int n = 0; n < 6; ++n) {
        const float angle = 1.0472f * float(n) + 0.4f;
        const int32_t u = ix(cx + 6.5f * std::cos(angle)), v = ix(cz + 6.5f * std::sin(angle));
        t.fillBox(u, u + 1, 9, 22, v, v + 1, MatWood);
        for (int32_t dy = -5; dy <= 5; ++dy) {
            for (int32_t dz = -6; dz <= 6; ++dz) {
                for (int32_t dx = -6; dx <= 6; ++dx) {
                    const int32_t x = u + dx, y = 24 + dy, z = v + dz;
                    if (!t.isCellValid(x, y, z) || t.rawCell(x, y, z) != MatEmpty) continue;
                    const uint32_t h = (uint32_t(dy) * 19349663u) ^ (uint32_t(x) * 73856093u) ^
                                       (uint32_t(z) * 83492791u) ^ 2415085369u;
                    const float reach = 34.0f + 12.0f * crownHash(h);
                    if (reach > float(dx * dx + dz * dz) + 1.6f * float(dy * dy))
                        t.voxels[size_t(t.cellIndex(x, y, z))] = MatLeaves;
                }
            }
        }
    }
}

// The service station: forecourt, canopy on four pillars, two pump islands and
// the shop behind them.
void buildStation(Terrain& t, int32_t x0, int32_t x1, int32_t z0, int32_t z1, float cx, float cz) {
    t.fillBox(x0 + 1, x1 - 1, 8, 8, z0 + 1, z1 - 1, MatAsphalt);
    const float f = cz > 0.0f ? -1.0f : 1.0f;
    const float tz = cz + 3.0f * f, sz = cz - 6.0f * f;

    for (float px : {cx - 6.0f, cx + 6.0f}) {
        for (float pz : {tz - 2.5f, tz + 2.5f}) t.fillBox(ix(px), ix(px) + 1, 9, 25, ix(pz), ix(pz) + 1, MatConcrete);
    }
    t.fillBox(ix(cx - 7.5f), ix(cx + 7.5f), 26, 27, ix(tz - 4.0f), ix(tz + 4.0f), MatMetal);
    t.fillBox(ix(cx - 7.5f), ix(cx + 7.5f), 26, 26, ix(tz - 4.0f), ix(tz - 4.0f), MatPaint);
    t.fillBox(ix(cx - 7.5f), ix(cx + 7.5f), 26, 26, ix(tz + 4.0f), ix(tz + 4.0f), MatPaint);

    for (float ox : {-2.5f, 2.5f}) {
        t.fillBox(ix(cx + ox) - 1, ix(cx + ox) + 1, 9, 9, ix(tz) - 5, ix(tz) + 5, MatConcrete);
        t.fuelPumps.push_back(glm::vec3(cx + ox, 0.5f, tz - 0.7f));
        t.fuelPumps.push_back(glm::vec3(cx + ox, 0.5f, tz + 0.7f));
    }
    t.stationPos = glm::vec3(cx, 0.25f, tz);

    const int32_t u = ix(cx - 6.0f), w = ix(cx + 6.0f), j0 = ix(sz - 2.5f), j1 = ix(sz + 2.5f);
    t.fillBox(u, w, 9, 20, j0, j0 + 1, MatBrick);
    t.fillBox(u, w, 9, 20, j1 - 1, j1, MatBrick);
    t.fillBox(u, u + 1, 9, 20, j0, j1, MatBrick);
    t.fillBox(w - 1, w, 9, 20, j0, j1, MatBrick);
    t.fillBox(u, w, 21, 22, j0, j1, MatConcrete);

    const int32_t front = f > 0.0f ? j1 - 1 : j0;
    t.fillBox(u + 3, w - 12, 12, 17, front, front + 1, MatEmpty);
    addPane(t, u + 3, 12, front, w - 11, 18, front + 2, true);
    t.fillBox(w - 9, w - 5, 9, 17, front, front + 1, MatEmpty);
    t.roofSpots.push_back(RoofSpot{glm::vec3(cx, 23.0f * kVoxel + kFloor, sz), 1.0f});
}

struct Rect {
    int32_t x0 = 0, x1 = 0, z0 = 0, z1 = 0;
};

// One building of `floors` storeys over a rectangle of a block whose middle
// column is (mx, mz).
void buildBuilding(Terrain& t, uint64_t& s, const Rect& r, int32_t floors, uint8_t wall, int32_t mx, int32_t mz) {
    for (int32_t n = 0; n < floors; ++n) {
        const int32_t b = 9 + 14 * n;
        t.fillBox(r.x0, r.x1, b, b + 11, r.z0, r.z0 + 1, wall);
        t.fillBox(r.x0, r.x1, b, b + 11, r.z1 - 1, r.z1, wall);
        t.fillBox(r.x0, r.x0 + 1, b, b + 11, r.z0, r.z1, wall);
        t.fillBox(r.x1 - 1, r.x1, b, b + 11, r.z0, r.z1, wall);
        t.fillBox(r.x0, r.x1, b + 12, b + 13, r.z0, r.z1, MatConcrete);

        // Windows every 2.5 m; the two lower floors are glazed, mostly.
        const bool glazed = n < 2;
        for (int32_t wx = r.x0 + 4; wx < r.x1 - 5; wx += 10) {
            t.fillBox(wx, wx + 4, b + 4, b + 8, r.z0, r.z0 + 1, MatEmpty);
            t.fillBox(wx, wx + 4, b + 4, b + 8, r.z1 - 1, r.z1, MatEmpty);
            if (!glazed) continue;
            if (rngFloat(s) >= 0.15f) addPane(t, wx, b + 4, r.z0, wx + 5, b + 9, r.z0 + 2, true);
            if (rngFloat(s) >= 0.15f) addPane(t, wx, b + 4, r.z1 - 1, wx + 5, b + 9, r.z1 + 1, true);
        }
        for (int32_t wz = r.z0 + 4; wz < r.z1 - 5; wz += 10) {
            t.fillBox(r.x0, r.x0 + 1, b + 4, b + 8, wz, wz + 4, MatEmpty);
            t.fillBox(r.x1 - 1, r.x1, b + 4, b + 8, wz, wz + 4, MatEmpty);
            if (!glazed) continue;
            if (rngFloat(s) >= 0.15f) addPane(t, r.x0, b + 4, wz, r.x0 + 2, b + 9, wz + 5, false);
            if (rngFloat(s) >= 0.15f) addPane(t, r.x1 - 1, b + 4, wz, r.x1 + 1, b + 9, wz + 5, false);
        }
    }

    // The street door, in the wall farther from the block's middle.
    const int32_t cxb = (r.x0 + r.x1) / 2, czb = (r.z0 + r.z1) / 2;
    if (std::abs(czb - mz) >= std::abs(cxb - mx)) {
        const int32_t z = czb < mz ? r.z0 : r.z1 - 1;
        t.fillBox(cxb - 3, cxb + 2, 9, 17, z, z + 1, MatEmpty);
    } else {
        const int32_t x = cxb < mx ? r.x0 : r.x1 - 1;
        t.fillBox(x, x + 1, 9, 17, czb - 3, czb + 2, MatEmpty);
    }

    // The parapet round the flat roof; whatever does not fit under the grid's
    // top is not written.
    const int32_t top = 14 * floors + 9;
    t.fillBox(r.x0, r.x1, top, top + 2, r.z0, r.z0, wall);
    t.fillBox(r.x0, r.x1, top, top + 2, r.z1, r.z1, wall);
    t.fillBox(r.x0, r.x0, top, top + 2, r.z0, r.z1, wall);
    t.fillBox(r.x1, r.x1, top, top + 2, r.z0, r.z1, wall);

    // A tall building's roof can lie above the grid; its roof spot then goes on
    // the highest slab that was written, so it always stands on something.
    int32_t roofFloors = floors;
    while (roofFloors > 0 && 14 * roofFloors + 9 > t.ny) --roofFloors;
    const float roofTop = float(14 * roofFloors + 9);
    t.roofSpots.push_back(RoofSpot{toWorld(float(r.x0 + r.x1 + 1) / 2.0f, roofTop, float(r.z0 + r.z1 + 1) / 2.0f),
                                   float(roofFloors)});
}

// Judgements of the post rounds; the first 150 squares needed at most about 200.
constexpr int32_t kUrbanPropRounds = 1200;

// Whether every cell of a pane's opening is empty.
bool paneOpen(const Terrain& t, const WindowPane& pane) {
    const glm::ivec3 lo = glm::ivec3(glm::round((pane.min - t.origin) / t.voxelSize));
    const glm::ivec3 hi = glm::ivec3(glm::round((pane.max - t.origin) / t.voxelSize));
    for (int32_t y = lo.y; y < hi.y; ++y)
        for (int32_t z = lo.z; z < hi.z; ++z)
            for (int32_t x = lo.x; x < hi.x; ++x)
                if (t.cellAt(x, y, z) != MatEmpty) return false;
    return true;
}

}  // namespace

// The pillar pass tops every pillar of a tile at the tile's lowest failing layer.
// In a building of four or five storeys that is a ground-floor pier beside the
// street door, which carries the lintel of the door and its two windows and which
// no pillar can relieve; the tile's passes end there, so the slabs above keep no
// support, and the pillars it does set on upper floors stand on slabs with
// nothing under them. Posts close what it leaves: 2 x 2 where they fit, in the
// middle of the lowest failing patch, each round judged within 32 voxels of the
// last post (judging the whole grid every round would cost seconds), the whole
// grid deciding whenever a region is done. A square the pillars already carry is
// left exactly as it was. A pane whose opening a post now fills is dropped: it
// would cut through the post.
int32_t propUrbanBlock(Terrain& terrain) {
    std::vector<uint8_t> wasOpen(terrain.windowPanes.size());
    for (size_t i = 0; i < wasOpen.size(); ++i) wasOpen[i] = paneOpen(terrain, terrain.windowPanes[i]) ? 1 : 0;

    PropSettings settings;
    settings.maxRounds = kUrbanPropRounds;
    settings.patchCentres = true;
    settings.squarePosts = true;
    settings.regionHalf = 32;
    const int32_t posts = terrain.propUnsupportedSpans(settings);
    if (posts == 0) return 0;

    size_t kept = 0;
    for (size_t i = 0; i < wasOpen.size(); ++i) {
        const WindowPane& pane = terrain.windowPanes[i];
        if (wasOpen[i] && !paneOpen(terrain, pane)) continue;
        terrain.windowPanes[kept++] = pane;
    }
    terrain.windowPanes.resize(kept);
    return posts;
}

void Terrain::generateUrbanBlock(int32_t mapSeed, std::vector<glm::vec3>& streetLamps,
                                 std::vector<ParkingSpot>& parkingSpots, glm::vec3& fountain) {
    origin = glm::vec3(-kHalf, kFloor, -kHalf);
    resize(kSizeXZ, kSizeY, kSizeXZ);
    clearGeneratorOutputs(mapSeed);
    streetLamps.clear();
    parkingSpots.clear();

    uint64_t s = uint64_t(int64_t(mapSeed)) * 7727ull + 3ull;
    if (s == 0) s = 1;
    rngStep(s);
    const int32_t stationBlock = int32_t((s >> 16) & 7u);

    fillBox(0, nx - 1, 0, 0, 0, nz - 1, MatBedrock);
    fillBox(0, nx - 1, 1, 6, 0, nz - 1, MatDirt);
    fillBox(0, nx - 1, 7, 7, 0, nz - 1, MatAsphalt);

    // Dashed street markings, 2 m dashes with 2 m gaps.
    for (float c : {-39.0f, -13.0f, 13.0f, 39.0f}) {
        const int32_t line = ix(c);
        if (line <= 0 || line >= nx) continue;
        for (int32_t j = 0; j < nx; ++j) {
            if ((j / 8) % 2 == 1) continue;
            voxels[size_t(cellIndex(line, 7, j))] = MatPaint;
            voxels[size_t(cellIndex(j, 7, line))] = MatPaint;
        }
    }

    int32_t blockNumber = 0;
    for (float cx : {-26.0f, 0.0f, 26.0f}) {
        for (float cz : {-26.0f, 0.0f, 26.0f}) {
            const int32_t x0 = ix(cx - 9.0f), x1 = ix(cx + 9.0f) - 1;
            const int32_t z0 = ix(cz - 9.0f), z1 = ix(cz + 9.0f) - 1;
            fillBox(x0, x1, 8, 8, z0, z1, MatConcrete);  // the pavement, 0.25 m above the street

            for (float a : {-0.8f, 0.0f, 0.8f}) {
                for (float h : {-1.0f, 1.0f}) {
                    const glm::vec2 posts[2] = {{cx + 8.4f * a, cz + 8.4f * h}, {cx + 8.4f * h, cz + 8.4f * a}};
                    for (const glm::vec2& post : posts) {
                        fillBox(ix(post.x), ix(post.x), 9, 26, ix(post.y), ix(post.y), MatMetal);
                        streetLamps.push_back(glm::vec3(post.x, 4.7f, post.y));
                    }
                }
            }

            if (cx == 0.0f && cz == 0.0f) {
                buildPark(*this, x0, x1, z0, z1, cx, cz, fountain);
                continue;
            }
            const int32_t number = blockNumber++;
            if (number == stationBlock) {
                buildStation(*this, x0, x1, z0, z1, cx, cz);
                continue;
            }

            // One, two or four buildings standing 1 m inside the curb.
            const int32_t mx = (x0 + x1) / 2, mz = (z0 + z1) / 2;
            const uint32_t layout = rngMod(s, 3);
            std::vector<Rect> rects;
            if (layout == 0) {
                rects.push_back(Rect{x0 + 4, x1 - 4, z0 + 4, z1 - 4});
            } else if (layout == 1) {
                rects.push_back(Rect{x0 + 4, mx - 2, z0 + 4, z1 - 4});
                rects.push_back(Rect{mx + 2, x1 - 4, z0 + 4, z1 - 4});
            } else {
                for (const glm::ivec2& xr : {glm::ivec2(x0 + 4, mx - 2), glm::ivec2(mx + 2, x1 - 4)}) {
                    rects.push_back(Rect{xr.x, xr.y, z0 + 4, mz - 2});
                    rects.push_back(Rect{xr.x, xr.y, mz + 2, z1 - 4});
                }
            }
            const uint32_t maxFloors = layout == 2 ? 3u : 5u;
            for (const Rect& r : rects) {
                const int32_t floors = int32_t(rngMod(s, maxFloors)) + 1;
                const uint8_t wall = rngFloat(s) < 0.6f ? MatBrick : MatConcrete;
                buildBuilding(*this, s, r, floors, wall, mx, mz);
            }

            // Most blocks have a car parked along one side.
            if (rngFloat(s) < 0.7f) {
                const float side = rngFloat(s) < 0.5f ? 1.0f : -1.0f;
                const float along = rngFloat(s);
                parkingSpots.push_back(ParkingSpot{glm::vec3(cx + 10.0f * along - 5.0f, 0.0f, cz + 10.3f * side), 1.5708f});
            }
        }
    }
    resetChunks();
}

void World::resetFuelPumps() { scenario.fuelPumpsPlaced = 0; }

void World::setupUrbanBlock() {
    const int32_t mapSeed = int32_t(drawMapSeed());
    std::vector<ParkingSpot> parkingSpots;
    glm::vec3 fountain(0.0f);
    terrain.generateUrbanBlock(mapSeed, scenario.streetLamps, parkingSpots, fountain);
    terrain.addSupportPillars(nullptr, {glm::vec3(0.0f, 0.0f, 13.0f)});
    propUrbanBlock(terrain);
    terrain.rebuildAllChunks(physics);
    glazeWindows(terrain.windowPanes);
    scenario.stationPosition = terrain.stationPos;

    // Fuel pumps: static, and each blows up into a fire.
    for (const glm::vec3& p : terrain.fuelPumps) {
        VoxelObjectPtr object = makeVoxelObject();
        if (!object) continue;
        buildFuelPumpModel(object->model);
        object->explosive = true;
        object->explosionPower = 1.5f;
        object->fuelFire = true;
        const float halfHeight = float(object->model.ny) * object->model.voxelSize * 0.5f;
        BodySpec spec = propBodySpec(object->model, glm::vec3(p.x, p.y + halfHeight + 0.01f, p.z), false, 0.0f);
        spec.rotation = glm::quat(std::cos(0.7854f), 0.0f, std::sin(0.7854f), 0.0f);
        addObject(std::move(object), spec);
        ++scenario.fuelPumpsPlaced;
    }

    water.setupSingleLake(terrain, fountain.x, fountain.z, 7.0f / 3.0f, fountain.y);
    scenario.waterLayoutVersion = terrain.layoutVersion;

    scenario.spawnPoint = glm::vec3(0.0f, 0.05f, 13.0f);
    scenario.halfMapSize = 38.0f;
    player.flashlightOn = false;

    for (const ParkingSpot& spot : parkingSpots) spawnCar(randomCarType(), spot.point, spot.heading, -1);
    spawnJeep(glm::vec3(4.0f, 0.0f, 11.0f), 1.5708f, 1);
    spawnMotorbike(glm::vec3(-3.0f, 0.0f, 11.5f), 1.5708f);

    // Pedestrians on or beside the street centre lines at +-13 m.
    uint64_t& state = rng();
    for (int n = 0; n < 17; ++n) {
        const float r1 = rngFloat(state);
        rngFloat(state);
        const bool nearSide = ((state >> 16) & 1u) == 0;
        const float r3 = rngFloat(state), r4 = rngFloat(state);
        const float across = 6.0f * r1 - 3.0f + (nearSide ? -13.0f : 13.0f);
        const float along = 72.0f * r3 - 36.0f;
        const glm::vec2 p = r4 < 0.5f ? glm::vec2(across, along) : glm::vec2(along, across);
        const float y = terrain.groundBelow(glm::vec3(p.x, 1.0f, p.y));
        spawnPerson(n >= 14 && options.zombieCrowds, glm::vec3(p.x, y, p.y), false, 0, -1);
    }
}
