// The default hills map (map kind 0, every unknown kind, and the war and trench
// kinds without their game mode): a 96 m square of rolling grass hills around a
// flat central plain, always the same terrain (seed 1337), with walls, stone
// pillars and crates to take cover behind, loose crates and explosive barrels,
// a jeep, a motorbike and ten people.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "terrain/MapBuild.h"
#include "terrain/ValueNoiseColumn.h"
#include "voxel/Materials.h"
#include "voxel/PropModels.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

// Builds a fixed hill landscape and then dresses it for play. Terrain::generateHills computes a
// grid of column heights first and fills the columns from it in a second pass, since slopes depend
// on neighbouring columns. World::setupHills generates the terrain, rebuilds its chunks, and then
// adds walls, props, vehicles and people at heights that assume the central plain lies at 0 m. The
// ground depends only on the seed, while loose crates are scattered with the global generator.
constexpr int32_t kHillsSeed = 1337;
// These sizes belong together: 384 cells of 0.25 m make 96 m, and kHalf must remain half of that
// for the map to stay centred on the origin.
constexpr int32_t kSizeXZ = 384, kSizeY = 128;
constexpr float kHalf = 48.0f;
constexpr float kVoxel = 0.25f;

// Eases in and out with zero slope at both ends, so the hills meet the plain without a crease;
// 0.25 gives 0.0625 * 2.5, about 0.16.
float smoothstep01(float v) {
    const float c = std::clamp(v, 0.0f, 1.0f);
    return c * c * (3.0f - 2.0f * c);
}

// Height of the ground above 0 m at a column's centre: a plain within 22 m,
// small bumps from there and the hills between 27 m and 44 m.
float hillsHeight(float x, float z, int32_t seed) {
    const float r = std::sqrt(x * x + z * z);
    const float ridge = 1.0f - std::fabs(2.0f * fbmNoise2D(0.022f * x, 0.022f * z + 90.0f, seed + 3, 4) - 1.0f);
    // Subtracting 3 m and cutting at 0 turns the low parts into flat valleys. With both noises
    // giving 0.5 and 0.8 for the first term and ridge, the sum is 0.755 and the hill 18.12 - 3 =
    // 15.12 m.
    const float m = std::max(0.0f, (0.55f * fbmNoise2D(0.03f * x + 50.0f, 0.03f * z, seed, 5) + 0.75f * ridge * ridge) *
                                       24.0f - 3.0f);
    const float b = fbmNoise2D(0.09f * x, 0.09f * z, seed + 9, 3);
    // Both factors are exactly 0 within 22 m, which is why objects there can use fixed heights.
    // Halfway up the hill ramp, at 35.5 m, m counts half, while the bumps have had full weight
    // since 30 m.
    return smoothstep01((r - 27.0f) / 17.0f) * m + (b - 0.5f) * 1.6f * smoothstep01((r - 22.0f) / 8.0f);
}

// Ore grows more frequent with depth below 0 m.
// The column's noise is asked bottom to top (see ValueNoiseColumn).
bool isOre(ValueNoiseColumn& column, float yc) {
    // The threshold is 0.8 at 0 m and above, and falls by 0.012 per metre of depth: 5 m down it is
    // 0.74.
    const float threshold = 0.8f - std::min(0.1f, std::max(0.0f, -0.012f * yc));
    return column.exceeds(0.35f * yc, threshold);
}

}  // namespace

void Terrain::generateHills(int32_t hillSeed) {
    hasLakes = false;
    lakes.clear();
    seed = hillSeed;
    origin = glm::vec3(-kHalf, -8.0f, -kHalf);
    resize(kSizeXZ, kSizeY, kSizeXZ);

    auto columnX = [](int32_t i) { return (float(i) + 0.5f) * kVoxel - kHalf; };
    std::vector<float> heights(size_t(nx) * size_t(nz));
    // Each row writes only its own slots, and the whole grid is finished before the next pass
    // compares rows k - 1 and k + 1.
    forEachMapRow(nz, [&](int32_t k) {
        for (int32_t i = 0; i < nx; ++i) heights[size_t(i) + size_t(nx) * size_t(k)] = hillsHeight(columnX(i), columnX(k), seed);
    });
    auto heightOf = [&](int32_t i, int32_t k) {
        // Clamping repeats the edge column, so border slopes are measured over one cell instead of
        // two.
        return heights[size_t(std::clamp(i, 0, nx - 1)) + size_t(nx) * size_t(std::clamp(k, 0, nz - 1))];
    };

    const size_t layer = size_t(nx) * size_t(nz);
    forEachMapRow(nz, [&](int32_t k) {
        for (int32_t i = 0; i < nx; ++i) {
            const float x = columnX(i), z = columnX(k);
            const float h = heightOf(i, k);
            // Count of solid layers: h = 0 gives 32, putting the upper face of layer 31 at 0 m.
            // The limits keep the bedrock and leave at least the topmost layer of the grid empty.
            const int32_t n = std::clamp(int32_t(std::lround((h + 8.0f) / kVoxel)), 1, ny - 1);
            const float dx = heightOf(i + 1, k) - heightOf(i - 1, k);
            const float dz = heightOf(i, k + 1) - heightOf(i, k - 1);
            // Measured across 0.5 m, so 0.9 is a slope of 1.8. Steep columns are stone from the
            // surface down, without any dirt.
            const bool steep = std::sqrt(dx * dx + dz * dz) > 0.9f || h > 15.0f;
            const int32_t dirtDepth = 6 + int32_t(std::floor(5.0f * valueNoise2D(0.15f * x, 0.15f * z, seed + 5)));

            uint8_t* column = &voxels[size_t(i) + size_t(nx) * size_t(k)];
            column[0] = MatBedrock;
            ValueNoiseColumn ore(0.35f * x, 0.35f * z, seed + 7);
            for (int32_t y = 1; y < n; ++y) {
                const int32_t t = n - 1 - y;  // depth below the top layer
                uint8_t m = MatStone;
                if (t == 0) {
                    m = steep ? MatStone : MatGrass;
                } else if (t <= dirtDepth && !steep) {
                    m = MatDirt;
                }
                // Ore needs at least four layers above it, so it does not show on the surface of
                // bare rock columns. The height passed is that of the cell's centre, and y rises
                // as the noise requires.
                if (m == MatStone && t > 3 && isOre(ore, (float(y) + 0.5f) * kVoxel - 8.0f)) m = MatOre;
                column[layer * size_t(y)] = m;
            }
        }
    });
    resetChunks();
}

void World::setupHills() {
    scenario.spawnPoint = glm::vec3(0.0f, 0.05f, 14.0f);
    scenario.halfMapSize = 30.0f;
    player.flashlightOn = false;

    const auto generateStart = std::chrono::steady_clock::now();
    terrain.generateHills(kHillsSeed);
    const double generateMs = millisecondsSince(generateStart);
    const auto chunksStart = std::chrono::steady_clock::now();
    terrain.rebuildAllChunks(physics);
    std::printf("Terreno: generar %.0f ms, mallas+colision %.0f ms\n", generateMs, millisecondsSince(chunksStart));

    // Three low walls to take cover behind.
    const glm::vec4 wallColour(0.62f, 0.6f, 0.56f, 1.0f);
    addStaticBox(*this, {-8.0f, 0.6f, -6.0f}, {3.0f, 0.6f, 0.25f}, wallColour, true);
    addStaticBox(*this, {9.0f, 0.6f, 4.0f}, {0.25f, 0.6f, 3.0f}, wallColour, true);
    addStaticBox(*this, {0.0f, 1.2f, -18.0f}, {6.0f, 1.2f, 0.25f}, wallColour, true);

    // Static props: stone pillars and stacked crates, each an obstacle.
    auto addStaticProp = [this](VoxelModel& model, const glm::vec3& base) {
        // Taken before the model is moved into the object, because the obstacle box still needs it
        // afterwards. For 12 x 60 x 12 voxels of 0.05 m it is 0.3, 1.5, 0.3, and lifting the
        // centre by half.y stands the prop on its base point.
        const glm::vec3 half = glm::vec3(float(model.nx), float(model.ny), float(model.nz)) * model.voxelSize * 0.5f;
        const glm::vec3 centre = base + glm::vec3(0.0f, half.y, 0.0f);
        VoxelObjectPtr object = makeVoxelObject();
        if (!object) return;
        object->model = std::move(model);
        BodySpec spec = propBodySpec(object->model, centre, false, 0.0f);
        // The spec is made first since it reads the object's model, and the object is given away
        // here.
        addObject(std::move(object), spec);
        scenario.obstacleBoxes.push_back(ObstacleBox{centre - half, centre + half, true});
    };
    const glm::vec2 pillars[5] = {{-12.0f, -12.0f}, {12.0f, -12.0f}, {-12.0f, 12.0f}, {12.0f, 12.0f}, {0.0f, -8.0f}};
    for (const glm::vec2& p : pillars) {
        VoxelModel model;
        buildStonePillarModel(model, 12, 60, 0.05f, propColourSeed());
        addStaticProp(model, glm::vec3(p.x, 0.0f, p.y));
    }
    // The spacing follows the crate size, 16 * 0.05 = 0.8 m: the first two touch side by side and
    // the third rests on both.
    const glm::vec3 stacked[5] = {
        {-6.0f, 0.0f, 8.0f}, {-6.8f, 0.0f, 8.0f}, {-6.4f, 0.8f, 8.0f}, {16.0f, 0.0f, -4.0f}, {16.0f, 0.0f, -4.8f}};
    for (const glm::vec3& base : stacked) {
        VoxelModel model;
        buildWoodenCrateModel(model, 16, 0.05f, propColourSeed());
        addStaticProp(model, base);
    }

    // Loose crates scattered over the plain.
    uint64_t& state = rng();
    for (int i = 0; i < 8; ++i) {
        VoxelObjectPtr object = makeVoxelObject();
        if (!object) continue;
        buildWoodenCrateModel(object->model, 12, 0.05f, propColourSeed());
        // Separate variables fix the order of the draws; as function arguments they could be
        // evaluated in any order.
        const float r1 = rngFloat(state), r2 = rngFloat(state), r3 = rngFloat(state);
        const float half = float(object->model.ny) * object->model.voxelSize * 0.5f;
        // Scatters over x from -20 to 20 m and z from -20 to 5 m, with the underside starting 1 cm
        // above 0 m.
        BodySpec spec = propBodySpec(object->model, glm::vec3(40.0f * r2 - 20.0f, half + 0.01f, 25.0f * r1 - 20.0f),
                                     true, 18.0f);
        spec.rotation = glm::angleAxis(6.28f * r3, glm::vec3(0.0f, 1.0f, 0.0f));
        addObject(std::move(object), spec);
    }

    // Explosive barrels to blow up.
    const glm::vec2 barrels[7] = {{-3.0f, -4.0f}, {-2.2f, -4.6f}, {6.0f, -10.0f}, {-14.0f, 3.0f},
                                  {4.0f, 6.0f},   {18.0f, 10.0f}, {-18.0f, -16.0f}};
    placeExplosiveBarrels(*this, barrels);

    spawnJeep(glm::vec3(-8.0f, 0.0f, 11.0f), 1.5708f, 0);
    spawnMotorbike(glm::vec3(-5.0f, 0.0f, 13.5f), 1.5708f);

    // Six people here, two that follow the zombieCrowds option and two at fixed places make ten.
    for (int i = 0; i < 6; ++i) spawnPerson(false, std::nullopt, false, 0, -1);
    for (int i = 0; i < 2; ++i) spawnPerson(options.zombieCrowds, std::nullopt, false, 0, -1);
    spawnPerson(false, glm::vec3(-14.0f, 0.0f, -24.0f), true, 0, -1);
    spawnPerson(false, glm::vec3(14.0f, 0.0f, -24.0f), true, 0, -1);
}
