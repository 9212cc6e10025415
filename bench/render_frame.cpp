// Per-frame CPU work of the renderer that runs without a GL context: choosing the
// 16 shading lights, placing the shadow box, and the uniform-cache lookups every
// draw makes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "render/FrameMath.h"
#include "render/ShaderProgram.h"

namespace {

std::vector<PointLight> scatteredLights(int n) {
    std::vector<PointLight> lights;
    uint32_t state = 12345u;
    auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    };
    for (int i = 0; i < n; ++i)
        lights.push_back({glm::vec3(next() * 200.0f - 100.0f, next() * 10.0f, next() * 200.0f - 100.0f),
                          glm::vec3(1.0f), 2.0f + next() * 10.0f});
    return lights;
}

void BM_SelectShadingLights(benchmark::State& state) {
    const std::vector<PointLight> lights = scatteredLights(static_cast<int>(state.range(0)));
    std::vector<PointLight> out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(selectShadingLights(lights, glm::vec3(3.0f, 1.7f, -2.0f), out));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SelectShadingLights)->Arg(8)->Arg(64)->Arg(512);

void BM_ShadowBox(benchmark::State& state) {
    glm::vec3 focus(0.0f);
    for (auto _ : state) {
        focus.x += 0.01f;
        benchmark::DoNotOptimize(computeShadowBox(glm::normalize(glm::vec3(0.45f, 0.8f, 0.3f)), focus, 40.0f, 2048));
    }
}
BENCHMARK(BM_ShadowBox);

// The names drawMesh resolves per draw, served from a warm cache.
void BM_UniformCacheLookup(benchmark::State& state) {
    ShaderProgram program;
    const char* names[] = {"uModel", "uTint", "uHeat", "uViewProj", "uLightVP", "uSunDir", "uShadowTexel"};
    int32_t location = 0;
    for (const char* name : names) program.uniforms.emplace(name, location++);
    for (auto _ : state) {
        for (const char* name : {"uModel", "uTint", "uHeat"}) benchmark::DoNotOptimize(program.uniform(name));
    }
}
BENCHMARK(BM_UniformCacheLookup);

} // namespace
