// The procedural forest (map kinds 3, 6 and 18): a 200 m square made new from a
// seed on every build. A flat clearing in the middle, hills, optional ridged
// mountains, a wall of high ground along the border, four to six lakes with wavy
// shores at one common level, and a forest of broadleaf trees and conifers.
//
// Everything the generator writes follows from the seed through its own
// xorshift state; the column passes run on every core and do not draw, so the
// result does not depend on the number of cores.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "terrain/MapBuild.h"
#include "terrain/ValueNoiseColumn.h"
#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

// Turns one seed into a finished forest in fixed stages: parameters and lakes are drawn, a height
// per column is computed and carved, columns are filled, and trees go in last. Each stage reads
// what earlier ones stored: the first lake sets the water level, slopes need the complete height
// grid, and trees look for grass in the filled columns. The serial stages share one generator
// state, so an added or removed draw changes everything drawn after it. World::setupForest then
// rebuilds the chunks before it places the player, jeep and people on the new ground.
constexpr int32_t kForestSize = 800, kForestHeight = 128;
constexpr float kVoxel = 0.25f;
constexpr float kHalf = kVoxel * kForestSize / 2.0f;  // 100 m
// The 40 spare layers are room for trees: on a surface at 88, a conifer with a 26-layer trunk ends
// its crown in layer 88 + 26 + 4 = 118, still inside the grid of 128.
constexpr int32_t kTopLimit = kForestHeight - 40;   // the surface never passes layer 87

// Needed only while building: Terrain::lakes keeps just centre and radius, so phases and depth are
// gone once generateForest returns.
struct ForestLake {
    float x = 0.0f, z = 0.0f;
    float radius = 0.0f;
    float p1 = 0.0f, p2 = 0.0f;  // shore phases
    float depth = 1.8f;          // the bed lies this far (plus 0.08 m) below the water
};

// The map parameters drawn at the start of a build.
struct ForestParams {
    int32_t seed = 0;
    float hills = 1.5f;      // A
    // Stays 0 on maps that draw no mountains, which cancels the ridge term in forestHeight.
    float mountains = 0.0f;  // M
    float frequency = 0.018f;
};

// Adds the border wall to hills and ridges that fade in away from the centre. The wall factor e
// uses the larger of |x| and |z|, so it follows the square edge: 0 up to 78 m, 1 from 96 m, and
// (87 - 78) / 18 = 0.5 at x = 87, z = 0. Hills fade in between 5 m and 16 m of radius and ridges
// between 20 m and 44 m, which keeps the clearing flat.
float forestHeight(const ForestParams& p, float x, float z) {
    const float h1 = fbmNoise2D(p.frequency * x + 11.0f, p.frequency * z, p.seed, 5);
    const float h2 = fbmNoise2D(0.02f * x, 0.02f * z + 70.0f, p.seed + 5, 4);
    const float h3 = fbmNoise2D(0.05f * x, 0.05f * z, p.seed + 13, 3);
    const float d = std::sqrt(x * x + z * z);
    const float e = std::clamp((std::max(std::fabs(x), std::fabs(z)) - (kHalf - 22.0f)) / 18.0f, 0.0f, 1.0f);
    const float a = std::clamp((d - 5.0f) / 11.0f, 0.0f, 1.0f);
    const float b = std::clamp((d - 20.0f) / 24.0f, 0.0f, 1.0f);
    // Folds the noise at 0.5 into a crest: h2 = 0.5 gives 1, while h2 = 0.25 gives 0.5, which the
    // squaring below lowers to 0.25.
    const float ridge = 1.0f - std::fabs(2.0f * h2 - 1.0f);
    return (8.0f * h3 + 10.0f) * smoothUnit(e) +
           smoothUnit(a) * (smoothUnit(b) * ridge * ridge * p.mountains + 2.0f * p.hills * (h1 - 0.45f));
}

// Mean ground height under a planned lake, from 16 directions 22.5 degrees apart that alternate
// between 0.9 and 0.4 of the radius, so rim and interior both count. It samples the uncarved
// ground, so lakes already accepted do not influence it.
float forestRingHeight(const ForestParams& p, float x, float z, float rho) {
    float sum = 0.0f;
    for (int i = 0; i < 16; ++i) {
        const float angle = 0.3927f * float(i);
        const float d = (i % 2 == 0 ? 0.9f : 0.4f) * rho;
        sum += forestHeight(p, x + d * std::cos(angle), z + d * std::sin(angle));
    }
    return sum / 16.0f;
}

// Distance to the lake's wavy shore, normalised: below 1 is inside.
float shoreDistance(const ForestLake& lake, float x, float z) {
    // The two waves change the radius by at most 0.16 + 0.08 = 0.24 of itself, so the divisor
    // stays positive; a radius of 10 m puts the shore between 7.6 m and 12.4 m. Whole multiples of
    // the angle make the outline close on itself where atan2 jumps from pi to -pi.
    const float theta = std::atan2(z - lake.z, x - lake.x);
    const float r = std::sqrt((x - lake.x) * (x - lake.x) + (z - lake.z) * (z - lake.z));
    return r / ((1.0f + 0.16f * std::sin(3.0f * theta + lake.p1) + 0.08f * std::sin(5.0f * theta + lake.p2)) * lake.radius);
}

// Compares lakes in units of their own shores, not in metres. Without lakes it returns 1e9 and
// leaves index untouched.
float nearestLakeDistance(const std::vector<ForestLake>& lakes, float x, float z, size_t* index = nullptr) {
    float best = 1e9f;
    for (size_t i = 0; i < lakes.size(); ++i) {
        const float n = shoreDistance(lakes[i], x, z);
        if (n < best) {
            best = n;
            if (index) *index = i;
        }
    }
    return best;
}

// Takes three draws in a fixed order and appends to both lists, so the carving data and the
// terrain's lake sites stay in step.
void addForestLake(Terrain& t, std::vector<ForestLake>& lakes, uint64_t& s, float x, float z, float radius) {
    ForestLake lake;
    lake.x = x, lake.z = z, lake.radius = radius;
    lake.p1 = 6.28f * rngFloat(s);
    lake.p2 = 6.28f * rngFloat(s);
    lake.depth = rngFloat(s) + 1.8f;
    lakes.push_back(lake);
    t.lakes.push_back(LakeSite{x, z, radius});
}

// A conifer's crown: four tiers narrowing upward from 1 m above the trunk's foot
// to a tip 1 m above its top.
void growConifer(Terrain& t, int32_t xi, int32_t zi, int32_t top, int32_t trunk, uint32_t q, float r) {
    // The crown spans exactly trunk layers, so the division below needs a positive trunk; the
    // caller passes at least 16.
    const int32_t b0 = top + 4, b1 = top + trunk + 4;
    for (int32_t y = b0; y <= std::min(b1, t.ny - 1); ++y) {
        const float f = float(y - b0) / float(b1 - b0);
        const float tier = 4.0f * f - std::floor(4.0f * f);
        // Radius in cells. Each tier shrinks to 0.65 of its width and then springs out again while
        // the whole narrows upward: with r = 0 it starts at 5.8, falls to about 3.2 just below a
        // quarter of the height, and jumps back to 4.55 there. The 0.8 keeps a small tip at the
        // very top.
        const float e = ((1.0f - tier) * 0.35f + 0.65f) * (1.0f - f) * (2.5f * r + 5.0f) + 0.8f;
        const int32_t l = int32_t(std::ceil(e));
        // The trunk covers offsets 0 and 1, so the axis lies at 0.5 and the range reaches one cell
        // further on the positive side.
        for (int32_t dz = -l; dz <= l + 1; ++dz) {
            for (int32_t dx = -l; dx <= l + 1; ++dx) {
                const int32_t x = xi + dx, z = zi + dz;
                if (!t.isCellValid(x, y, z) || t.rawCell(x, y, z) != MatEmpty) continue;
                const uint32_t v = (uint32_t(x) * 73856093u) ^ (q * 2654435761u) ^ (uint32_t(y) * 19349663u) ^
                                   (uint32_t(z) * 83492791u);
                const float reach = (0.85f + 0.3f * crownHash(v)) * e;
                const float ox = float(dx) - 0.5f, oz = float(dz) - 0.5f;
                if (std::sqrt(ox * ox + oz * oz) <= reach) t.voxels[size_t(t.cellIndex(x, y, z))] = MatLeaves;
            }
        }
    }
}

// A broadleaf crown: a lumpy ball around the trunk's top layer.
void growBroadleaf(Terrain& t, int32_t xi, int32_t zi, int32_t c, uint32_t q, float r) {
    // 6 to 9 cells as r goes from 0 to 1. The box must cover 1.15 times that, the reach where the
    // noise is 1: for 9 cells, 10.35 rounds up to 11.
    const float radius = 3.0f * r + 6.0f;
    const int32_t l = int32_t(std::ceil(1.15f * radius));
    for (int32_t dy = -l; dy <= l; ++dy) {
        for (int32_t dz = -l; dz <= l; ++dz) {
            for (int32_t dx = -l; dx <= l; ++dx) {
                const int32_t x = xi + dx, y = c + dy, z = zi + dz;
                if (!t.isCellValid(x, y, z) || t.rawCell(x, y, z) != MatEmpty) continue;
                // Scaling the height by 1.3 flattens the ball, so a reach of 10.35 cells sideways
                // is only about 8 layers up or down.
                const float ox = float(dx) - 0.5f, oy = 1.3f * float(dy), oz = float(dz) - 0.5f;
                const float dist = std::sqrt(ox * ox + oy * oy + oz * oz);
                if (dist > 1.15f * radius) continue;  // beyond the largest reach the noise allows
                const float lump = valueNoise3D(0.3f * float(x), 0.3f * float(y), 0.3f * float(z), int32_t(q));
                if (dist <= (0.8f + 0.35f * lump) * radius) t.voxels[size_t(t.cellIndex(x, y, z))] = MatLeaves;
            }
        }
    }
}

}  // namespace

void Terrain::clearMapLists() {
    roofSpots.clear();
    fuelPumps.clear();
    stationPos = glm::vec3(0.0f);
    windowPanes.clear();
    streetPoints.clear();
    compounds.clear();
    villageHouses.clear();
}

// Must run before generation: the later noise calls read the stored seed, and lakes are appended,
// so sites from an earlier build would remain.
void Terrain::clearGeneratorOutputs(int32_t mapSeed) {
    seed = mapSeed;
    hasLakes = false;
    lakes.clear();
    clearMapLists();
}

void Terrain::generateForest(int32_t forestSeed) {
    clearGeneratorOutputs(forestSeed);
    origin = glm::vec3(-kHalf, -8.0f, -kHalf);
    resize(kForestSize, kForestHeight, kForestSize);

    // Unsigned arithmetic lets the product wrap for large or negative seeds. A xorshift state of 0
    // would never leave 0, hence the replacement by 1; seed 0 itself starts at 17.
    uint64_t s = uint64_t(int64_t(forestSeed)) * 2654435761ull + 17ull;
    if (s == 0) s = 1;
    rngStep(s);

    // Map parameters.
    ForestParams p;
    p.seed = forestSeed;
    p.hills = 4.5f * rngFloat(s) + 1.5f;
    // The height is drawn only when mountains occur, so the number of draws taken here depends on
    // the seed.
    if (rngFloat(s) < 0.6f) p.mountains = 16.0f * rngFloat(s) + 8.0f;
    p.frequency = 0.016000003f * rngFloat(s) + 0.018f;

    // The first lake sets the level every other lake must match.
    std::vector<ForestLake> forestLakes;
    {
        const float angle = 6.2831f * rngFloat(s);
        const float distance = 6.0f * rngFloat(s) + 14.0f;
        const float cx = distance * std::cos(angle), cz = distance * std::sin(angle);
        const float radius = 2.5f * rngFloat(s) + 6.0f;
        // The water lies 0.1 m below the mean ground around the first lake. This has to be known
        // before the loop below can judge other sites.
        lakeLevel = forestRingHeight(p, cx, cz, radius) - 0.1f;
        addForestLake(*this, forestLakes, s, cx, cz, radius);
    }
    const size_t wanted = size_t(rngMod(s, 3) + 4);
    // The attempt limit guarantees an end; if too few sites fit, the map keeps fewer lakes than
    // wanted.
    for (int attempt = 0; attempt < 400 && forestLakes.size() < wanted; ++attempt) {
        const float angle = 6.2831f * rngFloat(s);
        const float distance = rngFloat(s) * (kHalf - 56.0f) + 26.0f;
        const float radius = 7.0f * rngFloat(s) + 6.0f;
        const float cx = distance * std::cos(angle), cz = distance * std::sin(angle);
        bool crowded = false;
        for (const ForestLake& other : forestLakes) {
            const float d = std::sqrt((cx - other.x) * (cx - other.x) + (cz - other.z) * (cz - other.z));
            // Keeps banks apart, so carving by the nearest lake alone is enough. A bank ends at
            // 1.5 shores, at most 1.5 * 1.24 = 1.86 radii; for two lakes of 13 m that is 48.4 m
            // together, and this rule demands 51.6 m.
            if (d < (radius + other.radius) * 1.6f + 10.0f) crowded = true;
        }
        if (crowded || std::fabs(forestRingHeight(p, cx, cz, radius) - lakeLevel) > 1.4f) continue;
        addForestLake(*this, forestLakes, s, cx, cz, radius);
    }
    hasLakes = true;

    // Surface heights with the lake beds and their banks carved in.
    auto columnCentre = [this](int32_t i) { return (float(i) + 0.5f) * kVoxel - kHalf; };
    // Each column's distance to the nearest shore is kept for the column pass.
    std::vector<float> heights(size_t(nx) * size_t(nz)), shores(size_t(nx) * size_t(nz));
    // Rows may run in parallel because each writes only its own slots and the lakes are no longer
    // changed. The grid must be complete before the column pass, which reads neighbouring rows.
    forEachMapRow(nz, [&](int32_t k) {
        const float z = columnCentre(k);
        for (int32_t i = 0; i < nx; ++i) {
            const float x = columnCentre(i);
            float h = forestHeight(p, x, z);
            size_t lake = 0;
            const float n = nearestLakeDistance(forestLakes, x, z, &lake);
            shores[size_t(i) + size_t(nx) * size_t(k)] = n;
            if (n < 1.0f) {
                // At the centre the bed lies the full depth plus 0.08 m under the water, at n =
                // 0.5 about 0.68 of the depth, and at the shore just 0.08 m. Taking the minimum
                // never raises ground that is already lower.
                const float bed = lakeLevel - 0.08f - (1.0f - n * n) * forestLakes[lake].depth * (1.0f - 0.35f * n * n);
                h = std::min(h, bed);
            } else if (n < 1.5f) {
                // t runs from 0 at the shore to 1 where the untouched ground resumes. The larger
                // of two blends keeps low ground from draining the lake: with h 1 m below the rim
                // and t = 0.5, bank is 0.39 m below it and blend 0.25 m, so blend wins.
                const float t = 2.0f * (n - 1.0f);
                const float bank = (0.22f * std::sin(3.14159265f * t) + lakeLevel + 0.12f) * (1.0f - t) + t * h;
                const float blend = t * t * h + (1.0f - t * t) * (lakeLevel + 0.12f);
                h = std::max(bank, blend);
            }
            heights[size_t(i) + size_t(nx) * size_t(k)] = h;
        }
    });
    auto heightOf = [&](int32_t i, int32_t k) {
        return heights[size_t(std::clamp(i, 0, nx - 1)) + size_t(nx) * size_t(std::clamp(k, 0, nz - 1))];
    };

    // Columns: bedrock, stone, soil and grass, lake beds of dirt, veins of ore.
    const size_t layer = size_t(nx) * size_t(nz);
    forEachMapRow(nz, [&](int32_t k) {
        const float z = columnCentre(k);
        for (int32_t i = 0; i < nx; ++i) {
            const float x = columnCentre(i);
            const float h = heightOf(i, k);
            // Number of solid layers, counted from the origin at -8 m: h = 0 gives 32, so layer 31
            // is the surface and its upper face is at 0 m.
            const int32_t top = std::clamp(nearestIndex((h + 8.0f) / kVoxel), 2, kTopLimit);
            const float dx = heightOf(i + 1, k) - heightOf(i - 1, k);
            const float dz = heightOf(i, k + 1) - heightOf(i, k - 1);
            // The differences span two cells, 0.5 m, so 0.9 means a slope of 1.8, about 61
            // degrees.
            const bool rocky = std::sqrt(dx * dx + dz * dz) > 0.9f || h > 14.0f;
            const int32_t soil = 5 + int32_t(5.0f * valueNoise2D(0.15f * x, 0.15f * z, seed + 5));
            const float n = shores[size_t(i) + size_t(nx) * size_t(k)];
            const bool lakeBed = h < lakeLevel && n < 1.3f;
            ValueNoiseColumn ore(0.35f * x, 0.35f * z, seed + 7);

            uint8_t* column = &voxels[size_t(i) + size_t(nx) * size_t(k)];
            column[0] = MatBedrock;
            // Layers go upward because the ore noise must be asked in that order. v is the depth
            // below the surface layer, and the cells from top upward are left as resize made them.
            for (int32_t j = 1; j < top; ++j) {
                const int32_t v = top - 1 - j;
                uint8_t m = MatStone;
                if (v == 0) {
                    m = rocky ? MatStone : MatGrass;
                } else if (v <= soil) {
                    m = rocky ? MatStone : MatDirt;
                }
                // Near the lakes the ground stays soft even where it is steep.
                if (n < 1.6f && m == MatStone && v <= soil) m = v == 0 ? MatGrass : MatDirt;
                if (v <= 1 && lakeBed) {
                    m = MatDirt;
                } else if (m == MatStone && v > 4 && ore.exceeds(0.35f * (0.25f * float(j) - 8.0f), 0.82f)) {
                    m = MatOre;
                }
                column[layer * size_t(j)] = m;
            }
        }
    });

    // Trees on a jittered 2.5 m lattice, thinned by a noise mask; conifers win
    // on high ground. Each site draws in a fixed order, so this pass stays serial.
    auto solidTop = [&](int32_t x, int32_t z) {
        // Must match the formula of the column pass, or trunks would start above or inside the
        // ground.
        return std::clamp(nearestIndex((heightOf(x, z) + 8.0f) / kVoxel), 2, kTopLimit);
    };
    const float threshold = 0.20000002f * rngFloat(s) + 0.35f;
    int32_t trees = 0;
    for (int32_t zr = 6; zr < nz - 6; zr += 10) {
        for (int32_t xr = 6; xr < nx - 6; xr += 10) {
            // Jitter of -4 to 4 cells on a step of 10 leaves neighbouring sites at least 2 cells
            // apart, just enough for trunks two cells wide.
            const int32_t xi = xr - 4 + int32_t(rngMod(s, 9));
            const int32_t zi = zr - 4 + int32_t(rngMod(s, 9));
            const float x = columnCentre(xi), z = columnCentre(zi);
            if (std::sqrt(x * x + z * z) < 9.0f || nearestLakeDistance(forestLakes, x, z) < 1.6f) continue;
            const float density = fbmNoise2D(0.04f * x + 300.0f, 0.04f * z, seed + 11, 3);
            if (density < threshold) continue;
            // The chance grows with the excess over the threshold: density 0.55 against 0.45 gives
            // 0.3.
            if ((density - threshold) * 3.0f <= rngFloat(s)) continue;
            const int32_t top = solidTop(xi, zi);
            if (rawCell(xi, top - 1, zi) != MatGrass) continue;

            // From 0.35 at 0 m to 0.85 at 10 m and above; a surface at 5 m gives 0.25 + 0.35 =
            // 0.6.
            const float coniferChance = std::min(0.5f, std::max(0.0f, (0.25f * float(top) - 8.0f) / 20.0f)) + 0.35f;
            const bool conifer = rngFloat(s) < coniferChance;
            const int32_t trunk = conifer ? 16 + int32_t(rngMod(s, 11)) : 12 + int32_t(rngMod(s, 7));
            for (int32_t y = top; y < std::min(top + trunk, ny); ++y) {
                for (int32_t z2 = zi; z2 <= zi + 1; ++z2) {
                    for (int32_t x2 = xi; x2 <= xi + 1; ++x2) {
                        if (isCellValid(x2, y, z2) && rawCell(x2, y, z2) == MatEmpty)
                            voxels[size_t(cellIndex(x2, y, z2))] = MatWood;
                    }
                }
            }
            // Both values are drawn for either species. The crown comes after the trunk and fills
            // only empty cells, so the wood survives.
            const uint32_t crownSeed = rngMod(s, 100000);
            const float r = rngFloat(s);
            if (conifer) {
                growConifer(*this, xi, zi, top, trunk, crownSeed, r);
            } else {
                growBroadleaf(*this, xi, zi, top + trunk - 1, crownSeed, r);
            }
            ++trees;
        }
    }

    std::printf("Bosque: semilla %d, %.0f m, %d arboles, colinas %.1f, montañas %.1f, %d lagos (nivel %.2f)\n",
                forestSeed, double(2.0f * kHalf), trees, double(p.hills), double(p.mountains), int(lakes.size()),
                double(lakeLevel));
    resetChunks();
}

void World::setupForest() {
    const auto start = std::chrono::steady_clock::now();
    const int32_t mapSeed = int32_t(drawMapSeed());
    terrain.generateForest(mapSeed);
    // Follows generation so that the chunks are built from the new voxels.
    terrain.rebuildAllChunks(physics);
    std::printf("Bosque generado en %.0f ms\n", millisecondsSince(start));

    scenario.spawnPoint = glm::vec3(0.0f, terrain.heightAt(0.0f, 0.0f) + 0.05f, 0.0f);
    player.flashlightOn = false;
    // 100 - 6 = 94 m, which ends the playable half inside the border wall.
    scenario.halfMapSize = -terrain.origin.x - 6.0f;

    uint64_t& state = rng();
    const float angle = 6.2831f * rngFloat(state);
    const float strength = 1.1f * rngFloat(state) + 0.4f;
    scenario.wind = glm::vec3(strength * std::cos(angle), 0.0f, strength * std::sin(angle));

    spawnJeep(glm::vec3(4.0f, terrain.heightAt(4.0f, 2.0f), 2.0f), 6.28f * rngFloat(state), 5);

    // Leaves before the people are spawned, so kind 6 has the wind and the jeep but none of the
    // five walkers.
    if (scenario.mapKind == 6) {
        player.flashlightOn = true;  // the night forest
        return;
    }
    for (int i = 0; i < 5; ++i) spawnPerson(false, std::nullopt, false, 0, -1);
}
