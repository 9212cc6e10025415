// The tank grinding into a brick wall, on the flat test map: a tank settled on
// its wheels with a brick wall (7 m wide, 3 m high, 3 m thick) standing in its
// crush zone, rebuilt before every measurement.
//
//   BM_TankCrushFrame     one frame's crush step: the scan of the zone ahead of
//                         the hull, at most 90 cells removed with their debris
//                         chunks, and the release of what lost its support.
//                         Counters: `cells` removed; `bare_us`, the same cells
//                         removed with Terrain::removeVoxel and released with
//                         World::releaseLooseTerrain in the same run, nothing
//                         else; `ratio` = the crush step over that;
//                         `debris_us`, the step's debris chunks alone (one
//                         chunk body at each removed cell's centre, timed
//                         after the comparison);
//                         `ratio_median`, the median over the iterations of
//                         each iteration's crush over its own bare removal
//                         (a shared machine's pauses only ever add time, and
//                         to one side or the other: the median shrugs them off).
//
// Target: the ratio at most 1.2.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "render/Renderer.h"
#include "support/timing.h"
#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr int kFlatMap = 2;

struct WallScene {
    glm::mat4 hull{1.0f};
    glm::ivec3 lo{0}, hi{0};
};

// The tank settled on the ground, facing +z, and the wall's box ahead of it:
// from the ground up, across the whole zone and through it.
WallScene settleTank(World& world) {
    rng() = kGameRandomStart;
    world.newGame(kFlatMap, false);
    const glm::vec3 spot(-14.0f, 0.0f, -14.0f);
    const glm::vec3 ground(spot.x, world.terrain.groundBelow(spot + glm::vec3(0.0f, 20.0f, 0.0f)), spot.z);
    World::Vehicle* tank = world.spawnTank(ground, 0.0f);
    WallScene scene;
    if (tank == nullptr) return scene;
    for (int i = 0; i < 90; ++i) world.update(kStep, PlayerInput{});
    scene.hull = tank->body->transform;
    const glm::vec3 at(scene.hull[3]);
    scene.lo = world.terrain.worldToCell(glm::vec3(at.x - 3.5f, ground.y + 0.05f, at.z + 0.9f));
    scene.hi = world.terrain.worldToCell(glm::vec3(at.x + 3.5f, ground.y + 3.0f, at.z + 3.9f));
    return scene;
}

void rebuildWall(World& world, const WallScene& scene) {
    world.particles.clear();
    world.terrain.fillBox(scene.lo.x, scene.hi.x, scene.lo.y, scene.hi.y, scene.lo.z, scene.hi.z, MatBrick);
}

// The wall's cells the last crush removed, in the wall box's order.
VoxelList removedCells(const World& world, const WallScene& scene) {
    VoxelList cells;
    for (int z = scene.lo.z; z <= scene.hi.z; ++z)
        for (int y = scene.lo.y; y <= scene.hi.y; ++y)
            for (int x = scene.lo.x; x <= scene.hi.x; ++x)
                if (world.terrain.isCellValid(x, y, z) && world.terrain.cellAt(x, y, z) == MatEmpty)
                    cells.emplace_back(x, y, z);
    return cells;
}

void BM_TankCrushFrame(benchmark::State& state) {
    Renderer renderer;
    World world;
    world.scenario.mapKind = kFlatMap;
    world.init(renderer);
    const WallScene scene = settleTank(world);
    double crushSeconds = 0.0, bareSeconds = 0.0, debrisSeconds = 0.0;
    int cells = 0;
    std::vector<double> ratios;
    VoxelList last;
    ratios.reserve(400);
    for (auto _ : state) {
        rebuildWall(world, scene);
        auto start = Clock::now();
        cells = world.crushAheadOfTank(scene.hull);
        const double crush = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(crush);
        crushSeconds += crush;

        const VoxelList removed = removedCells(world, scene);
        rebuildWall(world, scene);
        start = Clock::now();
        for (const glm::ivec3& c : removed) world.terrain.removeVoxel(c);
        world.releaseLooseTerrain(removed, false);
        const double bare = std::chrono::duration<double>(Clock::now() - start).count();
        bareSeconds += bare;
        if (bare > 0.0) ratios.push_back(crush / bare);
        last = removed;
    }
    // The chunk bodies alone, after the comparison: creating and then dropping
    // ninety bodies between the two sides would leave the allocator and the
    // caches colder for whichever side came next.
    for (int64_t i = 0; i < state.iterations(); ++i) {
        world.particles.clear();
        const auto start = Clock::now();
        for (const glm::ivec3& c : last)
            world.particles.spawnDebris(world.terrain.voxelCenter(c), glm::vec3(0.0f, 2.0f, 0.0f), glm::vec3(0.5f), 0.06f,
                                        false);
        debrisSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double n = double(state.iterations());
    state.counters["cells"] = cells;
    state.counters["bare_us"] = 1e6 * bareSeconds / n;
    state.counters["ratio"] = crushSeconds / bareSeconds;
    state.counters["debris_us"] = 1e6 * debrisSeconds / n;
    if (!ratios.empty()) {
        std::nth_element(ratios.begin(), ratios.begin() + std::ptrdiff_t(ratios.size() / 2), ratios.end());
        state.counters["ratio_median"] = ratios[ratios.size() / 2];
    }
    world.shutdown();
}

}  // namespace

BENCHMARK(BM_TankCrushFrame)->Iterations(400)->UseManualTime()->Unit(benchmark::kMicrosecond);
