// World frame benchmarks: one frame update (steps, one fixed sub-step, the
// objects' transforms and sweep) of a headless World holding a number of
// falling voxel objects, and the worst frame that runs four sub-steps.
#include <benchmark/benchmark.h>

#include <memory>

#include "render/Renderer.h"
#include "world/World.h"

namespace {

void addCrates(World& world, int count) {
    for (int i = 0; i < count; ++i) {
        VoxelObjectPtr object = makeVoxelObject();
        object->model.init(4, 4, 4);
        object->model.setVoxel(1, 1, 1, 11, glm::vec3(0.6f, 0.4f, 0.2f));
        BodySpec spec;
        spec.halfExtents = glm::vec3(0.25f);
        spec.position = glm::vec3(float(i % 20) - 10.0f, 0.3f + float(i / 400), float((i / 20) % 20) - 10.0f);
        object->body = world.physics.createBody(spec);
        world.objects.push_back(std::move(object));
    }
}

void runFrames(benchmark::State& state, float dt) {
    Renderer renderer;  // no GL: meshes are built, never uploaded
    World world;
    world.init(renderer);
    addCrates(world, int(state.range(0)));
    const PlayerInput input;
    for (int i = 0; i < 30; ++i) world.update(1.0f / 60.0f, input);  // settle and mesh once
    for (auto _ : state) world.update(dt, input);
    state.SetItemsProcessed(state.iterations());
    world.shutdown();
}

void BM_WorldFrame(benchmark::State& state) { runFrames(state, 1.0f / 60.0f); }
void BM_WorldSlowFrame(benchmark::State& state) { runFrames(state, 0.1f); }

}  // namespace

BENCHMARK(BM_WorldFrame)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldSlowFrame)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);
