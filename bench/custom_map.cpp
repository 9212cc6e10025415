// Building a custom map into terrain: the 320 m sample town (houses and people
// on every plot) with every chunk meshed and its collision made, against the
// same document without elements in the same run. The town may cost at most
// 1.5 times the bare ground; compare the two rows' times.
//
// A room drawn in the map editor on a 248 m map: four walls and a roof painted
// into the live terrain and the chunks they marked rebuilt with their collision.
// Target: under 10 ms.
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

MapElement roomPart(int32_t kind, glm::vec3 a, glm::vec3 b, float height, uint8_t material) {
    MapElement e;
    e.kind = kind;
    e.a = a;
    e.b = b;
    e.height = height;
    e.material = material;
    return e;
}

void BM_EditorAddsARoom(benchmark::State& state) {
    Physics physics;
    physics.init();
    Terrain t;
    t.uploadMeshes = false;
    MapDoc doc;
    doc.size = 248.0f;
    t.buildFromMapDoc(doc);
    t.rebuildAllChunks(physics);
    const MapElement room[5] = {
        roomPart(MapElementKind::Wall, {-6, 0, -4}, {4, 0, -4}, 2.75f, MatBrick),
        roomPart(MapElementKind::Wall, {4, 0, -4}, {4, 0, 4}, 2.75f, MatBrick),
        roomPart(MapElementKind::Wall, {4, 0, 4}, {-6, 0, 4}, 2.75f, MatBrick),
        roomPart(MapElementKind::Wall, {-6, 0, 4}, {-6, 0, -4}, 2.75f, MatBrick),
        roomPart(MapElementKind::Slab, {-6.125f, 3, -4.125f}, {4.125f, 3, 4.125f}, 0.25f, MatConcrete),
    };
    for (auto _ : state) {
        for (const MapElement& e : room) rasterizeMapElement(t, e, true);
        t.updateChunks(physics, 1 << 20, 1 << 20);
        state.PauseTiming();
        t.applyMapDoc(doc.ground, [](Terrain&) {});
        t.updateChunks(physics, 1 << 20, 1 << 20);
        state.ResumeTiming();
    }
    physics.shutdown();
}
BENCHMARK(BM_EditorAddsARoom)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
