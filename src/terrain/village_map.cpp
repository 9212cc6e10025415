// The desert village (map kind 13): a 120 m square of sand made new from a seed
// on every build. Two crossing asphalt roads, up to six walled compounds with one
// or two flat-roofed houses, a gate and a palm each, up to twelve free-standing
// houses along the roads, palms and boulders, parked jeeps and villagers.
//
// `Terrain::generateVillage` writes the grid and the village lists that the
// drone missions read; `World::setupVillage` draws the seed and adds the far
// desert floor, the jeeps and the people.
#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "terrain/MapBuild.h"
#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

// 480 cells of 0.25 m make the 120 m side, so kHalf must stay half of kSizeXZ * kVoxel. The 56
// layers reach from -2 m to 12 m.
constexpr int32_t kSizeXZ = 480, kSizeY = 56;
constexpr float kVoxel = 0.25f;
constexpr float kHalf = 60.0f;

int32_t ix(float c) { return nearestIndex((c + kHalf) / kVoxel); }
// Gives the low edge of a cell, so index 240 is 0 m. For the middle of an inclusive range lo to
// hi, pass (lo + hi + 1) / 2, as the house roofs do.
float worldOf(float index) { return index * kVoxel - kHalf; }

// Rectangles already taken by compounds, houses, palms and boulders.
struct Occupied {
    float x = 0.0f, z = 0.0f;
    float a = 0.0f, b = 0.0f;  // half extents along x and z
};

// Takes one draw from the map's generator. Adding, dropping or reordering a draw changes
// everything generated after it for the same seed.
float drawSign(uint64_t& s) { return rngFloat(s) < 0.5f ? 1.0f : -1.0f; }

}  // namespace

// One flat-roofed house of 3.25 m storeys over an index box, with open windows,
// a door on the chosen side and a low rim round the roof.
RoofSpot buildVillageHouse(Terrain& t, int32_t x0, int32_t x1, int32_t z0, int32_t z1, int32_t storeys, uint8_t material,
                           int32_t doorSide) {
    for (int32_t i = 0; i < storeys; ++i) {
        // A storey is 13 layers: 11 of wall and a two-layer slab. The ground storey has walls at 8
        // to 18 and its slab at 19 and 20, so the next one starts at 21.
        const int32_t b = 8 + 13 * i;
        t.fillBox(x0, x1, b, b + 10, z0, z0 + 1, material);
        t.fillBox(x0, x1, b, b + 10, z1 - 1, z1, material);
        t.fillBox(x0, x0 + 1, b, b + 10, z0, z1, material);
        t.fillBox(x1 - 1, x1, b, b + 10, z0, z1, material);
        t.fillBox(x0, x1, b + 11, b + 12, z0, z1, MatConcrete);
        // Openings are four cells wide and 11 apart, and the limit keeps them clear of the far
        // corner. With x0 = 0 and x1 = 25 they cover cells 5 to 8 and 16 to 19; the next would
        // start at 27 and is dropped.
        for (int32_t wx = x0 + 8; wx - 3 < x1 - 6; wx += 11) {
            t.fillBox(wx - 3, wx, b + 4, b + 7, z0, z0 + 1, MatEmpty);
            t.fillBox(wx - 3, wx, b + 4, b + 7, z1 - 1, z1, MatEmpty);
        }
        for (int32_t wz = z0 + 8; wz - 3 < z1 - 6; wz += 11) {
            t.fillBox(x0, x0 + 1, b + 4, b + 7, wz - 3, wz, MatEmpty);
            t.fillBox(x1 - 1, x1, b + 4, b + 7, wz - 3, wz, MatEmpty);
        }
    }
    // The door is cut after the walls are filled, or they would close it again. It is five cells
    // wide and nine layers high, which leaves wall layers 17 and 18 above it as a lintel.
    const int32_t mx = (x0 + x1) / 2, mz = (z0 + z1) / 2;
    switch (doorSide) {
        case 0: t.fillBox(mx - 2, mx + 2, 8, 16, z0, z0 + 1, MatEmpty); break;
        case 1: t.fillBox(mx - 2, mx + 2, 8, 16, z1 - 1, z1, MatEmpty); break;
        case 2: t.fillBox(x0, x0 + 1, 8, 16, mz - 2, mz + 2, MatEmpty); break;
        default: t.fillBox(x1 - 1, x1, 8, 16, mz - 2, mz + 2, MatEmpty); break;
    }
    // First layer above the top slab: 21 for one storey, 34 for two. The roof point below uses the
    // same layer, giving 3.25 m or 6.5 m.
    const int32_t rim = 8 + 13 * storeys;
    t.fillBox(x0, x1, rim, rim + 1, z0, z0, material);
    t.fillBox(x0, x1, rim, rim + 1, z1, z1, material);
    t.fillBox(x0, x0, rim, rim + 1, z0, z1, material);
    t.fillBox(x1, x1, rim, rim + 1, z0, z1, material);
    const glm::vec3 centre(worldOf(float(x0 + x1 + 1) / 2.0f), float(rim) * kVoxel - 2.0f, worldOf(float(z0 + z1 + 1) / 2.0f));
    return RoofSpot{centre, float(storeys)};
}

// A palm: a one-voxel trunk 4.5 to 6.5 m tall and four fronds drooping outward.
void plantPalm(Terrain& t, uint64_t& s, float x, float z) {
    const int32_t i = ix(x), j = ix(z);
    // The tallest palm has f = 26, so its highest leaves lie at layer 35, well under the grid's
    // 56.
    const int32_t f = 18 + int32_t(rngMod(s, 9));
    t.fillBox(i, i, 8, 8 + f, j, j, MatWood);
    // Each step d moves one cell outward. Leaves sit one layer above the trunk's top for d up to
    // 2, level with it up to 5 and one below at 6 and 7, and they narrow from three cells to one
    // at d = 4.
    for (int32_t d = 1; d <= 7; ++d) {
        const int32_t h = 8 + f + (d <= 2 ? 1 : (d <= 5 ? 0 : -1));
        const int32_t w = d < 4 ? 1 : 0;
        for (int32_t m : {-d, d}) {
            t.fillBox(i + m, i + m, h, h, j - w, j + w, MatLeaves);
            t.fillBox(i - w, i + w, h, h, j + m, j + m, MatLeaves);
            // The diagonal arms end at d = 5, because five diagonal steps already reach about 7.1
            // cells, close to the 7 of the straight arms.
            if (d > 5) continue;
            t.fillBox(i + m, i + m, h, h, j + m, j + m, MatLeaves);
            t.fillBox(i + m, i + m, h, h, j - m, j - m, MatLeaves);
        }
    }
    // The d = 1 step has already written the ring of this square, so what this adds is the cell
    // directly above the trunk.
    t.fillBox(i - 1, i + 1, 9 + f, 9 + f, j - 1, j + 1, MatLeaves);
}

// Builds in a fixed order from one generator state: ground, roads, compounds, houses, palms and
// boulders, then jeep spots. Compounds, houses, palms and boulders are placed by trial: a
// candidate is drawn, tested against the roads and the occupied list, and dropped if it fails, so
// the counts are upper limits.
void Terrain::generateVillage(int32_t mapSeed, std::vector<ParkingSpot>& parkingSpots) {
    origin = glm::vec3(-kHalf, -2.0f, -kHalf);
    resize(kSizeXZ, kSizeY, kSizeXZ);
    clearGeneratorOutputs(mapSeed);
    parkingSpots.clear();

    // The seed is widened as a signed number first, so negative seeds work too. The odd factor
    // keeps different seeds on different starting states.
    uint64_t s = uint64_t(int64_t(mapSeed)) * 9173ull + 11ull;
    if (s == 0) s = 1;

    fillBox(0, nx - 1, 0, 0, 0, nz - 1, MatBedrock);
    fillBox(0, nx - 1, 1, 5, 0, nz - 1, MatDirt);
    // Layer 7 is the top of the ground, and its upper face lies at 8 * 0.25 - 2 = 0 m. Everything
    // that stands on the ground therefore starts at layer 8.
    fillBox(0, nx - 1, 6, 7, 0, nz - 1, MatSand);

    // Two crossing roads with dashed centre lines: b is the x road's z, c the z road's x.
    const float b = 12.0f * rngFloat(s) - 6.0f;
    const float c = 16.0f * rngFloat(s) - 8.0f;
    // Asphalt replaces the sand in layer 7, so roads and sand are flush. With b = 0 the strip
    // covers cells 228 to 252.
    fillBox(0, nx - 1, 7, 7, ix(b - 3.0f), ix(b + 3.0f), MatAsphalt);
    fillBox(ix(c - 3.0f), ix(c + 3.0f), 7, 7, 0, nz - 1, MatAsphalt);
    for (int32_t i = 0; i < nx; ++i) {
        // Eight painted cells, then eight bare ones: 2 m dashes and 2 m gaps. One loop serves both
        // roads because the grid is square.
        if ((i / 8) % 2 != 0) continue;
        voxels[size_t(cellIndex(i, 7, ix(b)))] = MatPaint;
        voxels[size_t(cellIndex(ix(c), 7, i))] = MatPaint;
    }
    for (int32_t e = -52; e <= 52; e += 8) {
        // Adds 14 points per road, alternating between the two. The sideways shift of up to 1.5 m
        // stays inside the road's 3 m half width. The very first point, at x = -52, becomes the
        // spawn point in setupVillage.
        streetPoints.push_back(glm::vec3(float(e), 0.0f, b + 3.0f * rngFloat(s) - 1.5f));
        streetPoints.push_back(glm::vec3(c + 3.0f * rngFloat(s) - 1.5f, 0.0f, float(e)));
    }

    std::vector<Occupied> occupied;
    auto overlaps = [&occupied](float x, float z, float a, float bb, float margin) {
        for (const Occupied& q : occupied) {
            // Two rectangles clash when they are too close on both axes at once. Half extents of 9
            // and 10 m with a 3 m margin need centres at least 22 m apart along x or along z.
            if (std::fabs(x - q.x) < a + q.a + margin && std::fabs(z - q.z) < bb + q.b + margin) return true;
        }
        return false;
    };

    // Walled compounds, each away from both roads and from each other.
    for (int attempt = 0; attempt < 220 && compounds.size() < 6; ++attempt) {
        const float x = 88.0f * rngFloat(s) - 44.0f, z = 88.0f * rngFloat(s) - 44.0f;
        const float A = 4.0f * rngFloat(s) + 9.0f, B = 4.0f * rngFloat(s) + 9.0f;
        if (std::fabs(x) + A > 56.0f || std::fabs(z) + B > 56.0f) continue;
        // The roads reach 3 m from their centre lines, so 4.5 m leaves 1.5 m between a road's edge
        // and the compound wall.
        if (std::fabs(z - b) < B + 4.5f || std::fabs(x - c) < A + 4.5f || overlaps(x, z, A, B, 3.0f)) continue;
        occupied.push_back(Occupied{x, z, A, B});

        VillageCompound compound;
        compound.center = glm::vec2(x, z);
        compound.halfSize = glm::vec2(A, B);
        const uint8_t wall = rngFloat(s) < 0.5f ? MatBrick : MatConcrete;
        const int32_t x0 = ix(x - A), x1 = ix(x + A), z0 = ix(z - B), z1 = ix(z + B);
        fillBox(x0, x1, 8, 18, z0, z0 + 1, wall);
        fillBox(x0, x1, 8, 18, z1 - 1, z1, wall);
        fillBox(x0, x0 + 1, 8, 18, z0, z1, wall);
        fillBox(x1 - 1, x1, 8, 18, z0, z1, wall);

        // The gate opens toward the nearer road.
        if (std::fabs(x - c) - A <= std::fabs(z - b) - B) {
            // The gate's middle lies within 0.4 * B of the wall's middle. At the smallest B, 9 m,
            // that is 3.6 m plus about 1.9 m for half the opening, so the gate cannot reach a
            // corner.
            const int32_t g = ix(z - 0.4f * B + 0.8f * B * rngFloat(s));
            const int32_t wx = x > c ? x0 : x1 - 1;
            fillBox(wx, wx + 1, 8, 18, g - 7, g + 7, MatEmpty);
            // The gate point lies 2 m outside the wall, on the road side of the opening.
            compound.gate = glm::vec3(x > c ? x - A - 2.0f : x + A + 2.0f, 0.0f, worldOf(float(g)));
        } else {
            const int32_t g = ix(x - 0.4f * A + 0.8f * A * rngFloat(s));
            const int32_t wz = z > b ? z0 : z1 - 1;
            fillBox(g - 7, g + 7, 8, 18, wz, wz + 1, MatEmpty);
            compound.gate = glm::vec3(worldOf(float(g)), 0.0f, z > b ? z - B - 2.0f : z + B + 2.0f);
        }

        // One house in a corner, a second in the opposite corner of a large compound.
        const int houses = A * B > 105.0f ? 2 : 1;
        // These signs pick the first house's corner. The second house takes the opposite corner,
        // and the palm a third one at -sx, +sz.
        const float sx = drawSign(s), sz = drawSign(s);
        for (int h = 0; h < houses; ++h) {
            float L = 0.0f, M = 0.0f;
            int32_t storeys = 1;
            if (h == 0) {
                L = 0.99999976f * rngFloat(s) + 3.2f;
                M = 0.79999995f * rngFloat(s) + 3.0f;
                rngStep(s);
                storeys = 1 + int32_t((s >> 16) & 1u);
            } else {
                L = 0.5999999f * rngFloat(s) + 2.2f;
                M = 0.5999999f * rngFloat(s) + 2.2f;
            }
            const float corner = h == 0 ? 1.0f : -1.0f;
            // Leaves 1.6 m between the house and the outer line of the compound wall. In the
            // tightest case, A = 9 m, the first house reaches 1 m past the middle while the second
            // stops 1.8 m short of it, so the two do not meet.
            const float hx = x + corner * sx * (A - L - 1.6f), hz = z + corner * sz * (B - M - 1.6f);
            const uint8_t material = rngFloat(s) >= 0.5f ? MatPlaster : MatBrick;
            // A house in the high z corner gets its door on its low z side, and the reverse, so
            // the door faces the yard and not the wall close behind.
            const int32_t side = corner * sz > 0.0f ? 0 : 1;
            compound.houses.push_back(buildVillageHouse(*this, ix(hx - L), ix(hx + L), ix(hz - M), ix(hz + M), storeys,
                                                        material, side));
        }

        // Courtyard spots on open ground inside the walls.
        for (int tries = 0; tries < 40 && compound.courtyardSpots.size() < 10; ++tries) {
            const float pz = z + 1.5f - B + (2.0f * B - 3.0f) * rngFloat(s);
            const float px = x + 1.5f - A + (2.0f * A - 3.0f) * rngFloat(s);
            const int32_t ci = ix(px), cj = ix(pz);
            bool open = true;
            // A spot needs five by five empty cells through layers 8 to 13, that is 1.25 m square
            // and 1.5 m high. The walls and houses must already be written for this test to see
            // them.
            for (int32_t y = 8; y <= 13 && open; ++y) {
                for (int32_t k = cj - 2; k <= cj + 2 && open; ++k) {
                    for (int32_t i = ci - 2; i <= ci + 2 && open; ++i) open = cellAt(i, y, k) == MatEmpty;
                }
            }
            if (open) compound.courtyardSpots.push_back(glm::vec3(px, 0.0f, pz));
        }

        if (rngFloat(s) < 0.7f) plantPalm(*this, s, x - sx * (A - 2.0f), z + sz * (B - 2.0f));
        compounds.push_back(std::move(compound));
    }

    // Free-standing houses, most of them along the roads.
    for (int attempt = 0; attempt < 300 && villageHouses.size() < 12; ++attempt) {
        const float hx = 104.0f * rngFloat(s) - 52.0f, hz = 104.0f * rngFloat(s) - 52.0f;
        const float L = 1.4000001f * rngFloat(s) + 2.6f, M = 1.4000001f * rngFloat(s) + 2.6f;
        // Uses the longer half extent on both axes, so whichever side faces a road stays at least
        // 1.5 m from its edge.
        const float E = std::max(L, M) + 4.5f;
        if (std::fabs(hz - b) < E || std::fabs(hx - c) < E || overlaps(hx, hz, L, M, 3.0f)) continue;
        const bool byRoad = std::fabs(hz - b) < 16.0f || std::fabs(hx - c) < 16.0f;
        // Spots more than 16 m from both roads are kept about seven times in ten. Roadside spots
        // skip this draw.
        if (!byRoad && rngFloat(s) >= 0.7f) continue;
        occupied.push_back(Occupied{hx, hz, L, M});
        int32_t side = hx > c ? 2 : 3;
        // The door faces the nearer road. A house 10 m from the z road and 5 m beyond the x road
        // on its high z side gets side 0, its low z wall.
        if (std::fabs(hx - c) > std::fabs(hz - b)) side = hz > b ? 0 : 1;
        const uint8_t material = rngFloat(s) < 0.6f ? MatPlaster : MatBrick;
        const int32_t storeys = rngFloat(s) < 0.25f ? 2 : 1;
        villageHouses.push_back(
            buildVillageHouse(*this, ix(hx - L), ix(hx + L), ix(hz - M), ix(hz + M), storeys, material, side));
    }

    // Palms and boulders off the roads.
    for (int attempt = 0; attempt < 26; ++attempt) {
        const float px = 112.0f * rngFloat(s) - 56.0f, pz = 112.0f * rngFloat(s) - 56.0f;
        if (std::fabs(pz - b) < 4.5f || std::fabs(px - c) < 4.5f || overlaps(px, pz, 0.0f, 0.0f, 4.0f)) continue;
        // The 1 m half extents add to the 4 m margin, so a later palm or boulder must be at least
        // 5 m away along one axis.
        occupied.push_back(Occupied{px, pz, 1.0f, 1.0f});
        if (rngFloat(s) < 0.65f) {
            plantPalm(*this, s, px, pz);
            continue;
        }
        const int32_t k = int32_t(rngMod(s, 3)), i = ix(px), j = ix(pz);
        // The base is 2k + 3 cells square and k + 2 layers high. The cap is one cell smaller each
        // way and so sits off centre: k = 0 gives a 3 x 3 base two layers high under a 2 x 2 cap.
        fillBox(i - k - 1, i + k + 1, 8, 9 + k, j - k - 1, j + k + 1, MatStone);
        fillBox(i - k, i + k + 1, 10 + k, 10 + k, j - k - 1, j + k, MatStone);
    }

    // Jeeps parked on the roads, never at the crossing.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const float r1 = rngFloat(s), r2 = rngFloat(s);
        const float p = 96.0f * r2 - 48.0f;
        // r1 picks the road and p the place along it. A place within 7 m of the crossing is
        // dropped without another try, so there are between zero and five jeeps.
        if (r1 < 0.5f && std::fabs(p - c) > 7.0f) {
            const float lane = rngFloat(s) < 0.5f ? 1.7f : -1.7f;
            parkingSpots.push_back(ParkingSpot{glm::vec3(p, 0.0f, b + lane), 1.5708f});
        } else if (r1 >= 0.5f && std::fabs(p - b) > 7.0f) {
            const float lane = rngFloat(s) < 0.5f ? 1.7f : -1.7f;
            parkingSpots.push_back(ParkingSpot{glm::vec3(c + lane, 0.0f, p), 0.0f});
        }
    }
    resetChunks();
}

// Four thin slabs surround the grid out to 450 m and leave a hole exactly its size. Their top lies
// 4 cm below the sand, so they do not share a plane with it. In the vec2 corners, y holds world z.
std::array<ModelInstance, 4> villageOuterGround(const Terrain& terrain) {
    constexpr float kReach = 450.0f, kTop = -0.04f, kThickness = 0.1f;
    const glm::vec2 lo(terrain.origin.x, terrain.origin.z);
    const glm::vec2 hi = lo + terrain.voxelSize * glm::vec2(float(terrain.nx), float(terrain.nz));
    // Two full-width strips beyond the grid in z, two in x between them.
    const glm::vec2 boxes[4][2] = {{{-kReach, -kReach}, {kReach, lo.y}},
                                   {{-kReach, hi.y}, {kReach, kReach}},
                                   {{-kReach, lo.y}, {lo.x, hi.y}},
                                   {{hi.x, lo.y}, {kReach, hi.y}}};
    const glm::vec4 sand(0.97f * terrain.voxelColor(glm::ivec3(440, 7, 440), MatSand), 1.0f);
    std::array<ModelInstance, 4> out;
    for (size_t i = 0; i < out.size(); ++i) {
        const glm::vec2 a = boxes[i][0], size = boxes[i][1] - boxes[i][0];
        const glm::vec3 centre(a.x + 0.5f * size.x, kTop - 0.5f * kThickness, a.y + 0.5f * size.y);
        out[i].model = glm::scale(glm::translate(glm::mat4(1.0f), centre), glm::vec3(size.x, kThickness, size.y));
        out[i].color = sand;
    }
    return out;
}

// The map must be generated first, since the spawn point, jeeps and villagers are all placed from
// the lists it fills.
void World::setupVillage() {
    const int32_t mapSeed = int32_t(drawMapSeed());
    std::vector<ParkingSpot> parkingSpots;
    terrain.generateVillage(mapSeed, parkingSpots);
    terrain.rebuildAllChunks(physics);

    scenario.spawnPoint = glm::vec3(0.0f, 0.05f, 0.0f);
    if (!terrain.streetPoints.empty()) scenario.spawnPoint = terrain.streetPoints.front() + glm::vec3(0.0f, 0.05f, 0.0f);
    scenario.halfMapSize = 59.0f;
    player.flashlightOn = false;

    for (const ModelInstance& floor : villageOuterGround(terrain)) scenario.staticInstances.push_back(floor);

    for (const ParkingSpot& spot : parkingSpots) spawnJeep(spot.point, spot.heading, -1);

    // Villagers along the roads, then around the free-standing houses.
    uint64_t& state = rng();
    // Counted across both loops: the roads may supply 12, and the houses then fill up to 18 in
    // total. With 28 street points kept at 0.42 each, the road loop averages close to its limit.
    int people = 0;
    for (const glm::vec3& point : terrain.streetPoints) {
        if (people >= 12) break;
        if (rngFloat(state) >= 0.42f) continue;
        const float r2 = rngFloat(state), r3 = rngFloat(state);
        spawnPerson(false, glm::vec3(point.x + 3.0f * r3 - 1.5f, 0.05f, point.z + 3.0f * r2 - 1.5f), false, 0, -1);
        ++people;
    }
    for (const RoofSpot& house : terrain.villageHouses) {
        if (people >= 18) break;
        if (rngFloat(state) >= 0.5f) continue;
        const float signZ = rngFloat(state) < 0.5f ? 1.0f : -1.0f;
        // The offset is 4.5 to 6 m on both axes, more than the largest house half extent of 4 m,
        // so the villager stands outside the walls.
        const float dz = signZ * (1.5f * rngFloat(state) + 4.5f);
        const float signX = rngFloat(state) < 0.5f ? 1.0f : -1.0f;
        const float dx = signX * (1.5f * rngFloat(state) + 4.5f);
        const float x = house.point.x + dx, z = house.point.z + dz;
        // Open sand is at 0 m, so a height of 0.3 m or more means something stands there. The
        // house is then passed over without a second try.
        if (std::fabs(x) > 56.0f || std::fabs(z) > 56.0f || terrain.heightAt(x, z) >= 0.3f) continue;
        spawnPerson(false, glm::vec3(x, 0.05f, z), false, 0, -1);
        ++people;
    }
}
