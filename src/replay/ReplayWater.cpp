// Kept-alive water objects of stored replay frames.
#include "replay/ReplayWater.h"

#include "render/Renderer.h"

#include "render/gl.h"

#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// Draws a kept surface with the live water pass.
void drawRecordedWater(Renderer& renderer, const WaterDrawRecord& surface, const CameraView& camera, float time) {
    WaterMesh mesh;
    mesh.vao = surface.vao;
    mesh.bloodTex = surface.bloodTex;
    mesh.vertexCount = surface.vertexCount;
    // The caller has already worked out the wave time: a surface recorded at 5.0 in a frame at
    // 2.0, played at 2.5, arrives here with 5.5.
    renderer.drawWater(mesh, camera, surface.level, surface.bloodXform, time, surface.ripples);
}

}  // namespace

// Replay::render tests this pointer before each frame's water and draws none while it is null.
ReplayWaterDrawFn replayWaterDraw = drawRecordedWater;

namespace {

// A name waits in a recorded set until the water pass hands it over, then moves to the kept lists.
struct WaterRetention {
    std::unordered_set<uint32_t> recordedVaos;
    std::unordered_set<uint32_t> recordedTextures;
    std::vector<std::pair<uint32_t, uint32_t>> meshes;  // (vao, vbo)
    std::vector<uint32_t> textures;
    uint64_t bytes = 0;
};

WaterRetention& retention() {
    static WaterRetention state;
    return state;
}

} // namespace

void noteRecordedWater(const WaterDrawRecord& surface) {
    WaterRetention& state = retention();
    // Zero names no GL object. The set absorbs repeats, since successive frames usually note the
    // same surface.
    if (surface.vao != 0) state.recordedVaos.insert(surface.vao);
    if (surface.bloodTex != 0) state.recordedTextures.insert(surface.bloodTex);
}

bool retainRecordedWaterMesh(uint32_t vao, uint32_t vbo, uint64_t bytes) {
    WaterRetention& state = retention();
    // Taken out of the set: a name handed over twice must not be deleted twice.
    if (vao == 0 || state.recordedVaos.erase(vao) == 0) return false;
    state.meshes.emplace_back(vao, vbo);
    state.bytes += bytes;
    return true;
}

bool retainRecordedWaterBlood(uint32_t bloodTex, uint64_t bytes) {
    WaterRetention& state = retention();
    // Erasing nothing means no stored frame drew this texture, so ownership stays with the caller.
    if (bloodTex == 0 || state.recordedTextures.erase(bloodTex) == 0) return false;
    state.textures.push_back(bloodTex);
    state.bytes += bytes;
    return true;
}

uint64_t retainedWaterBytes() { return retention().bytes; }

void releaseRetainedWater() {
    WaterRetention& state = retention();
    for (const auto& [vao, vbo] : state.meshes) {
        glDeleteVertexArrays(1, &vao);
        if (vbo != 0) glDeleteBuffers(1, &vbo);
    }
    if (!state.textures.empty())
        glDeleteTextures(static_cast<GLsizei>(state.textures.size()), state.textures.data());
    // The recorded sets must go too: GL may reuse a deleted name, which would then pass for
    // recorded water.
    state = WaterRetention{};
}
