// Cost of translating the texts drawn every frame: cached tr answers, identifier texts,
// trString on built texts, and the first-use table lookup.
#include <benchmark/benchmark.h>

#include <string>

#include "app/localization.h"

namespace {

// Times each translation call in a loop, with the language, which the benchmarks share, set before
// timing starts. Those that pick another language put Spanish back at the end, so the next one
// does not inherit it.
void BM_TrCachedEnglish(benchmark::State& state) {
    setLanguage(kLanguageEnglish);
    const char* texts[] = {"Guardar", "Plata: $%d", "CONTROLES", "Texto sin traducir", "Guardar##slot"};
    for (auto _ : state) {
        for (const char* t : texts) benchmark::DoNotOptimize(tr(t));
    }
    // The 5 is the length of `texts`, so the rate counts single calls, not passes; change both
    // together.
    state.SetItemsProcessed(state.iterations() * 5);
    setLanguage(kLanguageSpanish);
}
BENCHMARK(BM_TrCachedEnglish);

void BM_TrSpanish(benchmark::State& state) {
    setLanguage(kLanguageSpanish);
    for (auto _ : state) benchmark::DoNotOptimize(tr("Guardar"));
}
BENCHMARK(BM_TrSpanish);

void BM_TrStringRussian(benchmark::State& state) {
    setLanguage(kLanguageRussian);
    // Built once outside the loop, so constructing the string is not timed.
    const std::string text = "Restablecer controles";
    for (auto _ : state) benchmark::DoNotOptimize(trString(text));
    setLanguage(kLanguageSpanish);
}
BENCHMARK(BM_TrStringRussian);

void BM_LookupTextMiss(benchmark::State& state) {
    setLanguage(kLanguageEnglish);
    const std::string text = "Un texto que no esta en la tabla";
    for (auto _ : state) benchmark::DoNotOptimize(lookupText(text.data(), text.size()));
    setLanguage(kLanguageSpanish);
}
BENCHMARK(BM_LookupTextMiss);

}  // namespace
