// Per-frame costs of the input layer and of the texts built from bindings.
#include <benchmark/benchmark.h>

#include "app/input_actions.h"
#include "app/key_names.h"
#include "app/stats_store.h"

namespace {

// A keyboard with a few keys held, as in a firefight.
class BusyDevice final : public InputDevice {
public:
    bool keyDown(int key) const override { return key == 87 || key == 340 || key == 65; }
    bool mouseButtonDown(int button) const override { return button == 0; }
};

void BM_UpdateActions(benchmark::State& state) {
    const BusyDevice device;
    // Kept across iterations, so from the second pass on each update starts from the state the
    // last one left, with the same keys held.
    ActionState actions;
    for (auto _ : state) {
        updateActions(actions, device);
        benchmark::DoNotOptimize(actions);
    }
}
BENCHMARK(BM_UpdateActions);

void BM_RebindKeyHintsDefaults(benchmark::State& state) {
    // The bindings outlive each benchmark, so the table is reset here and the result does not
    // depend on what ran before.
    resetBindings(liveBindings());
    const std::string text = "[E] Arrestar   [R] RECARGAR   [W/S] acelerar   F = gritar ordenes";
    for (auto _ : state) benchmark::DoNotOptimize(rebindKeyHints(text));
}
BENCHMARK(BM_RebindKeyHintsDefaults);

void BM_RebindKeyHintsRebound(benchmark::State& state) {
    resetBindings(liveBindings());
    // Changes the first slot of two actions before timing; the text matches the defaults run, so
    // the two times compare.
    liveBindings()[21][0] = 70;
    liveBindings()[11][0] = 71;
    const std::string text = "[E] Arrestar   [R] RECARGAR   [W/S] acelerar   F = gritar ordenes";
    for (auto _ : state) benchmark::DoNotOptimize(rebindKeyHints(text));
    // Leaves no changed binding behind for whatever runs next.
    resetBindings(liveBindings());
}
BENCHMARK(BM_RebindKeyHintsRebound);

void BM_KeyNamesOfTheOptionsScreen(benchmark::State& state) {
    resetBindings(liveBindings());
    for (auto _ : state) {
        // One iteration names both slots of every action: the time reported covers 2 x
        // kActionCount calls.
        for (int i = 0; i < kActionCount; ++i) {
            benchmark::DoNotOptimize(keyName(liveBindings()[i][0]));
            benchmark::DoNotOptimize(keyName(liveBindings()[i][1]));
        }
    }
}
BENCHMARK(BM_KeyNamesOfTheOptionsScreen);

void BM_StatsAddExisting(benchmark::State& state) {
    StatsStore store;
    // With "bajas" the store holds 201 entries; that key is set before timing, so no timed add
    // meets a missing one.
    for (int i = 0; i < 200; ++i) store.set("desafio_" + std::to_string(i), i);
    store.set("bajas", 0);
    for (auto _ : state) store.add("bajas", 1);
    benchmark::DoNotOptimize(store.get("bajas"));
}
BENCHMARK(BM_StatsAddExisting);

}  // namespace
