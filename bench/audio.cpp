// Cost of the sound engine's per-frame work: starting a one-shot (must not
// allocate or touch files) and mixing a busy frame on the offline mixer.
// Uses the generated sound set (tools/make_sounds.sh); without it the engine
// is silent and the numbers only show the call overhead.
#include "audio/Audio.h"

#include <benchmark/benchmark.h>

namespace {

Audio& engine() {
    static Audio audio;
    static const bool started = audio.init(true);
    (void)started;
    return audio;
}

void BM_PlayOneShot(benchmark::State& state) {
    Audio& audio = engine();
    const glm::vec3 at(4.0f, 0.0f, -6.0f);
    for (auto _ : state) audio.play(Sfx::step_grass, at, 1.0f, 0.1f, 1.0f);
}
BENCHMARK(BM_PlayOneShot);

void BM_MixOneFrameWithTwentyVoices(benchmark::State& state) {
    Audio& audio = engine();
    audio.setEcho(0.3f, 0.14f);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 20; ++i)
            audio.play(static_cast<Sfx>(i % 8), glm::vec3(static_cast<float>(i), 0.0f, -5.0f), 1.0f, 0.1f, 1.0f);
        state.ResumeTiming();
        benchmark::DoNotOptimize(audio.measureRms(1.0f / 60.0f));
    }
}
BENCHMARK(BM_MixOneFrameWithTwentyVoices);

} // namespace
