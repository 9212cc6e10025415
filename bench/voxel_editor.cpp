// The voxel editor on a 128^3 grid (the largest the editor makes): one mirrored
// stroke of the size-5 brush followed by the mesh rebuild, against the rebuild
// alone (the stroke should add at most a tenth), and one undo snapshot (8 MiB).
#include <benchmark/benchmark.h>

#include "editors/voxel/VoxelEditor.h"

namespace {

constexpr int kN = 128;

VoxelEditor& bigEditor() {
    static VoxelEditor* editor = [] {
        auto* e = new VoxelEditor();
        e->setDocument(propFromTemplate(PropTemplateCrate, kN));
        e->tool = ToolPaint;
        e->brushSize = 5;
        e->mirrorX = true;
        return e;
    }();
    return *editor;
}

void BM_MeshRebuild(benchmark::State& state) {
    VoxelEditor& e = bigEditor();
    for (auto _ : state) {
        e.document.model.buildMesh(e.meshVertices, e.meshIndices);
        benchmark::DoNotOptimize(e.meshIndices.data());
    }
    state.counters["indices"] = double(e.meshIndices.size());
}
BENCHMARK(BM_MeshRebuild)->Unit(benchmark::kMillisecond);

void BM_MirroredStrokeAndRebuild(benchmark::State& state) {
    VoxelEditor& e = bigEditor();
    int i = 0;
    for (auto _ : state) {
        // Paint on the crate's front wall, a different spot each time.
        e.applyBrush(glm::ivec3(10 + (i % 40), 10 + (i / 40) % 100, 0));
        e.document.model.buildMesh(e.meshVertices, e.meshIndices);
        benchmark::DoNotOptimize(e.meshIndices.data());
        ++i;
    }
}
BENCHMARK(BM_MirroredStrokeAndRebuild)->Unit(benchmark::kMillisecond);

void BM_UndoSnapshot(benchmark::State& state) {
    VoxelEditor& e = bigEditor();
    for (auto _ : state) {
        e.snapshot();
        benchmark::DoNotOptimize(e.undoStack.back().voxels.data());
        e.undoStack.pop_back();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kN) * kN * kN * 4);
}
BENCHMARK(BM_UndoSnapshot)->Unit(benchmark::kMillisecond);

}  // namespace
