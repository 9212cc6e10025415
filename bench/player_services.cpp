// The player's distance field, rebuilt every frame while a navigation grid exists:
//
//   BM_DistanceField/480      the largest fixed map's grid (480 x 480 cells of 0.5 m):
//                             walls every 24 cells both ways with a two-cell doorway in
//                             each wall of each room, the player in the middle.
//                             Target: at most 1 ms per rebuild on one core.
//   BM_DistanceField/192      the streamed maps' window (96 m at 0.5 m), same layout.
//   BM_PlainPass/480, /192    one pass over the same grids that reads every walkable
//                             flag and writes every distance: the floor any rebuild pays.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "terrain/NavGrid.h"
#include "world/DistanceField.h"

namespace {

// Rooms of 24 x 24 cells; every wall has a doorway two cells wide at its middle.
NavGrid roomsGrid(int32_t cells) {
    NavGrid grid;
    grid.cellsX = grid.cellsZ = cells;
    grid.cellSize = 0.5f;
    grid.originX = grid.originZ = -0.25f * float(cells);
    grid.walkable.assign(size_t(cells) * size_t(cells), 1);
    grid.distance.assign(size_t(cells) * size_t(cells), kNavUnreached);
    constexpr int32_t kRoom = 24;
    for (int32_t k = 0; k < cells; ++k)
        for (int32_t i = 0; i < cells; ++i) {
            const bool wallX = i % kRoom == kRoom - 1, wallZ = k % kRoom == kRoom - 1;
            const int32_t alongX = k % kRoom, alongZ = i % kRoom;
            const bool doorX = alongX == kRoom / 2 || alongX == kRoom / 2 - 1;
            const bool doorZ = alongZ == kRoom / 2 || alongZ == kRoom / 2 - 1;
            if ((wallX && !doorX) || (wallZ && !doorZ) || (wallX && wallZ)) grid.walkable[size_t(i + cells * k)] = 0;
        }
    return grid;
}

void BM_DistanceField(benchmark::State& state) {
    NavGrid grid = roomsGrid(int32_t(state.range(0)));
    std::vector<int32_t> queue;
    // The player in the middle of a room near the grid's centre.
    const float middle = grid.originX + grid.cellSize * (12.0f + 24.0f * float(grid.cellsX / 48));
    fillDistanceField(grid, middle, middle, queue);
    int64_t reached = 0;
    for (uint16_t d : grid.distance) reached += d != kNavUnreached ? 1 : 0;
    for (auto _ : state) {
        fillDistanceField(grid, middle, middle, queue);
        benchmark::DoNotOptimize(grid.distance.data());
        benchmark::ClobberMemory();
    }
    state.counters["reached"] = double(reached);
    state.SetItemsProcessed(state.iterations() * int64_t(grid.distance.size()));
}
BENCHMARK(BM_DistanceField)->Arg(480)->Arg(192)->Unit(benchmark::kMicrosecond);

void BM_PlainPass(benchmark::State& state) {
    NavGrid grid = roomsGrid(int32_t(state.range(0)));
    for (auto _ : state) {
        const uint8_t* walkable = grid.walkable.data();
        uint16_t* distance = grid.distance.data();
        const size_t cells = grid.distance.size();
        for (size_t c = 0; c < cells; ++c) distance[c] = walkable[c] != 0 ? uint16_t(c & 0x7fff) : kNavUnreached;
        benchmark::DoNotOptimize(grid.distance.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(grid.distance.size()));
}
BENCHMARK(BM_PlainPass)->Arg(480)->Arg(192)->Unit(benchmark::kMicrosecond);

}  // namespace
