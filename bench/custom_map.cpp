// Building a custom map into terrain: the 320 m sample town (houses and people
// on every plot) with every chunk meshed and its collision made, against the
// same document without elements in the same run. The town may cost at most
// 1.5 times the bare ground; compare the two rows' times.
#include <benchmark/benchmark.h>

#include "editors/maps/MapDoc.h"
#include "terrain/Terrain.h"
#include "world/Physics.h"

namespace {

// Arg 1: the town; arg 0: its ground only.
void BM_BuildCustomMap(benchmark::State& state) {
    Physics physics;
    physics.init();
    Terrain t;
    t.uploadMeshes = false;
    MapDoc doc;
    makeLargeSampleMap(doc, 320.0f);
    if (state.range(0) == 0) doc.elements.clear();
    for (auto _ : state) {
        t.buildFromMapDoc(doc);
        t.rebuildAllChunks(physics);
        state.PauseTiming();
        t.clearChunks(physics);
        state.ResumeTiming();
    }
    state.counters["elements"] = double(doc.elements.size());
    physics.shutdown();
}
BENCHMARK(BM_BuildCustomMap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
