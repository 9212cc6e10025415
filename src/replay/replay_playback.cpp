// Replay playback: the viewer's clock and sounds, the recorded and free cameras,
// decoding of instance chains, and the redraw of a stored frame blended toward
// the next one.
#include "replay/Replay.h"

#include "audio/Audio.h"
#include "render/FrameMath.h"
#include "render/Renderer.h"
#include "replay/ReplayWater.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace {

constexpr float kCutDistance = 3.0f;           // a camera or mesh jump farther than this is a cut
constexpr float kInstanceCutDistance = 0.6f;   // the same for one instanced box
constexpr float kShadowHalfExtent = 28.0f;

} // namespace

// ---------------------------------------------------------------------------
// Viewer, clock and sounds
// ---------------------------------------------------------------------------

void Replay::openViewer() {
    if (recording || frames.size() < 2) return;
    viewerOpen = true;
    time = 0.0f;
    speed = 1.0f;
    playing = true;
    freeCamera = true;
    camFov = 60.0f;
    forgetPlayback();
    grabCamera();

    // Pull back behind and above the first recorded eye, looking a little below it.
    const glm::vec3 eye = cameraAt(0.0f).eye;
    const glm::vec3 back = glm::normalize(glm::vec3(std::sin(camYaw) * std::cos(camPitch) + 0.0001f, 0.0001f,
                                                    std::cos(camYaw) * std::cos(camPitch) + 0.0001f));
    camPos = eye - 3.2f * back + glm::vec3(0.0f, 1.3f, 0.0f);
    const glm::vec3 d = glm::normalize(eye - glm::vec3(0.0f, 0.4f, 0.0f) - camPos);
    camYaw = std::atan2(d.x, d.z);
    camPitch = std::asin(std::clamp(d.y, -1.0f, 1.0f));
}

void Replay::advance(float dt) {
    if (!viewerOpen || !playing || !(dt >= 0.0f)) return;
    const float old = time;
    const float end = duration();
    time = std::min(old + speed * dt, end);
    if (time >= end) playing = false;
    if (!audio || speed <= 0.05f) return;

    const float pitch = replayPitch(speed);
    auto it = std::upper_bound(sounds.begin(), sounds.end(), old,
                               [](float t, const ReplaySound& s) { return t < s.time; });
    for (; it != sounds.end() && it->time <= time; ++it) {
        const glm::vec3 position =
            it->positioned ? it->pos : frames[static_cast<size_t>(frameIndexAt(it->time))].camera.eye;
        if (it->tracked) {
            // Left to end on their own.
            audio->playTracked(it->id, position, it->volume, 0.0f, pitch, false);
        } else {
            audio->play(it->id, position, it->volume, 0.04f, pitch);
        }
    }
}

void Replay::seek(float t) {
    if (!(t > 0.0f)) t = 0.0f;  // also a NaN
    time = std::min(t, duration());
}

int32_t Replay::frameIndexAt(float t) const {
    auto it = std::upper_bound(frames.begin(), frames.end(), t,
                               [](float value, const ReplayFrame& f) { return value < f.time; });
    if (it == frames.begin()) return 0;
    return static_cast<int32_t>(it - frames.begin()) - 1;
}

// ---------------------------------------------------------------------------
// Cameras
// ---------------------------------------------------------------------------

Replay::Blend Replay::blendAt(float t) const {
    Blend blend;
    if (frames.empty()) return blend;
    blend.i = frameIndexAt(t);
    blend.j = std::min(blend.i + 1, static_cast<int32_t>(frames.size()) - 1);
    const float ti = frames[static_cast<size_t>(blend.i)].time;
    const float tj = frames[static_cast<size_t>(blend.j)].time;
    if (tj > ti) blend.f = std::clamp((t - ti) / (tj - ti), 0.0f, 1.0f);
    return blend;
}

RecordedCamera Replay::cameraAt(float t) const {
    RecordedCamera out;
    if (frames.empty()) return out;
    const Blend blend = blendAt(t);
    const CameraView& a = frames[static_cast<size_t>(blend.i)].camera;
    const CameraView& b = frames[static_cast<size_t>(blend.j)].camera;
    out.rotation = blendRotation(glm::quat_cast(glm::mat3(a.view)), glm::quat_cast(glm::mat3(b.view)), blend.f);
    out.eye = glm::distance(a.eye, b.eye) > kCutDistance ? a.eye : glm::mix(a.eye, b.eye, blend.f);
    out.fovY = 2.0f * std::atan(1.0f / std::max(0.001f, a.proj[1][1]));
    return out;
}

CameraView Replay::camera(int width, int height) const {
    CameraView cam;
    float fovY = glm::radians(camFov);
    if (freeCamera || frames.empty()) {
        cam.eye = camPos;
        cam.view = glm::lookAt(camPos, camPos + directionFromAngles(camYaw, camPitch), glm::vec3(0.0f, 1.0f, 0.0f));
    } else {
        const RecordedCamera recorded = cameraAt(time);
        const glm::mat3 r = glm::mat3_cast(recorded.rotation);
        cam.eye = recorded.eye;
        cam.view = glm::mat4(r);
        cam.view[3] = glm::vec4(-(r * recorded.eye), 1.0f);
        fovY = recorded.fovY;
    }
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    cam.proj = glm::perspective(fovY, aspect, 0.03f, 300.0f);
    return cam;
}

void Replay::grabCamera() {
    if (frames.empty()) return;
    const RecordedCamera recorded = cameraAt(time);
    const glm::mat3 r = glm::mat3_cast(recorded.rotation);
    camPos = recorded.eye;
    const glm::vec3 forward = -glm::vec3(r[0][2], r[1][2], r[2][2]);
    camYaw = std::atan2(forward.x, forward.z);
    camPitch = std::asin(std::clamp(forward.y, -1.0f, 1.0f));
}

FrameView Replay::frameView(int width, int height) const {
    FrameView view;
    if (!frames.empty()) view = frames[static_cast<size_t>(frameIndexAt(time))].view;
    view.proj = camera(width, height).proj;
    // The player's damage effects belong to the player's eyes.
    if (freeCamera) {
        view.hurt = 0.0f;
        view.lowHealth = 0.0f;
    }
    return view;
}

// ---------------------------------------------------------------------------
// Instance chains
// ---------------------------------------------------------------------------

const std::vector<CompactInstance>& Replay::decodeInstances(uint32_t vao, const Blob* blob) {
    static const std::vector<CompactInstance> kNone;
    if (!blob) return kNone;
    DecodeSlots& cache = decodeCache[vao];
    for (int32_t s = 0; s < 2; ++s) {
        if (cache.slots[s].key == blob) {
            cache.lastSlot = s;
            return cache.slots[s].list;
        }
    }

    // Walk back to the last decoded list or to the chain's full blob.
    const int32_t c = cache.lastSlot;
    DecodeSlots::Slot& from = cache.slots[c];
    DecodeSlots::Slot& into = cache.slots[1 - c];
    chain_.clear();
    const Blob* b = blob;
    bool fromCache = false;
    for (; b; b = b->base.get()) {
        if (b == from.key) {
            fromCache = true;
            break;
        }
        chain_.push_back(b);
    }
    size_t next = chain_.size();  // chain_[next - 1] is the oldest still to apply
    if (fromCache) {
        into.list = from.list;
    } else {
        into.list = chain_.back()->instances;  // the full blob the chain starts from
        --next;
    }
    while (next > 0) {
        const Blob& delta = *chain_[--next];
        into.list.resize(delta.count);
        const size_t n = std::min(delta.changed.size(), delta.instances.size());
        for (size_t k = 0; k < n; ++k)
            if (delta.changed[k] < delta.count) into.list[delta.changed[k]] = delta.instances[k];
    }
    into.key = blob;
    cache.lastSlot = 1 - c;
    return into.list;
}

// ---------------------------------------------------------------------------
// Redrawing a stored frame
// ---------------------------------------------------------------------------

void Replay::forgetPlayback() {
    matchedI_ = matchedJ_ = -1;
    uploaded_.assign(uploaded_.size(), Uploaded{});
    if (uploaded_.size() > playMeshes.size()) uploaded_.resize(playMeshes.size());
}

// Which draw of frame j continues each draw of frame i; depends only on the pair.
void Replay::matchFrames(int32_t i, int32_t j) {
    if (i == matchedI_ && j == matchedJ_) return;
    matchedI_ = i;
    matchedJ_ = j;
    const ReplayFrame& a = frames[static_cast<size_t>(i)];
    const ReplayFrame& b = frames[static_cast<size_t>(j)];

    vaosI_.clear();
    for (const FrameMeshDraw& d : a.meshDraws) vaosI_.push_back(d.vao);
    vaosJ_.clear();
    for (const FrameMeshDraw& d : b.meshDraws) vaosJ_.push_back(d.vao);
    matchDraws(vaosI_, vaosJ_, meshMatch_, keysI_, keysJ_);

    instanceMatch_.assign(a.instancedDraws.size(), -1);
    for (size_t n = 0; n < a.instancedDraws.size(); ++n) {
        for (size_t m = b.instancedDraws.size(); m-- > 0;) {
            if (b.instancedDraws[m].vao == a.instancedDraws[n].vao) {
                instanceMatch_[n] = static_cast<int32_t>(m);
                break;
            }
        }
    }
}

void Replay::prepareMeshes(const Blend& blend) {
    const ReplayFrame& a = frames[static_cast<size_t>(blend.i)];
    const ReplayFrame& b = frames[static_cast<size_t>(blend.j)];
    blendedModels_.resize(a.meshDraws.size());
    for (size_t k = 0; k < a.meshDraws.size(); ++k) {
        const int32_t m = meshMatch_[k];
        const AffineModel& model = a.meshDraws[k].model;
        blendedModels_[k] = m >= 0 ? interpolateDraw(model, b.meshDraws[static_cast<size_t>(m)].model, blend.f)
                                   : completeModel(model);
    }
}

void Replay::prepareInstances(Renderer& renderer, const Blend& blend) {
    const ReplayFrame& a = frames[static_cast<size_t>(blend.i)];
    const ReplayFrame& b = frames[static_cast<size_t>(blend.j)];
    while (playMeshes.size() < a.instancedDraws.size()) {
        InstancedMesh mesh;
        mesh.create(renderer.cubeVbo, renderer.cubeIbo);
        playMeshes.push_back(mesh);
    }
    uploaded_.resize(playMeshes.size());

    for (size_t n = 0; n < a.instancedDraws.size(); ++n) {
        const FrameInstancedDraw& draw = a.instancedDraws[n];
        const int32_t m = instanceMatch_[n];
        const ReplayBlob* next = m >= 0 ? b.instancedDraws[static_cast<size_t>(m)].blob.get() : nullptr;
        const bool blended = next && next != draw.blob.get() && blend.f > 0.0f;
        // An unblended list already on the GPU needs no upload (paused playback,
        // lists that do not move).
        if (!blended && uploaded_[n].exact && uploaded_[n].blob == draw.blob.get()) continue;

        const std::vector<CompactInstance>& listA = decodeInstances(draw.vao, draw.blob.get());
        scratch.resize(listA.size());
        for (size_t k = 0; k < listA.size(); ++k) scratch[k] = unpackInstance(listA[k]);
        if (blended) {
            // listA stays valid: the second decode of one mesh fills its other slot.
            const std::vector<CompactInstance>& listB = decodeInstances(draw.vao, next);
            const size_t common = std::min(listA.size(), listB.size());
            for (size_t k = 0; k < common; ++k) {
                const glm::vec3 ta(listA[k].translation[0], listA[k].translation[1], listA[k].translation[2]);
                const glm::vec3 tb(listB[k].translation[0], listB[k].translation[1], listB[k].translation[2]);
                if (glm::distance(ta, tb) < kInstanceCutDistance)
                    scratch[k].model[3] = glm::vec4(glm::mix(ta, tb, blend.f), 1.0f);
            }
        }
        playMeshes[n].setInstances(scratch.data(), static_cast<int32_t>(scratch.size()));
        uploaded_[n] = {draw.blob.get(), !blended};
    }
}

// viewProj: the pass's view-projection; a mesh whose box lies outside it would be
// clipped away whole, so it is not submitted. eye: the camera of the lit pass; a
// chunk mesh leaves out the face groups turned away from it (from the sun in the
// shadow pass), which the rasteriser would cull anyway.
void Replay::drawLists(Renderer& renderer, const ReplayFrame& frame, bool following, bool shadowPass,
                       const glm::mat4& viewProj, const glm::vec3& eye) {
    const glm::mat4 identity(1.0f);
    const unsigned sunDirs = sunFacingDirections(renderer.sunDir);
    Mesh mesh;
    if (frame.statics) {
        for (const ReplayStatics::Draw& d : frame.statics->draws) {
            if (boxOutsideFrustum(viewProj, d.boundsMin, d.boundsMax)) continue;
            mesh.vao = d.vao;
            mesh.indexCount = d.indexCount;
            const unsigned dirs = shadowPass ? sunDirs : facingDirections(d.boundsMin, d.boundsMax, eye);
            renderer.drawMeshFaces(mesh, identity, d.faceGroups, dirs);
        }
    }
    for (size_t k = 0; k < frame.meshDraws.size(); ++k) {
        const FrameMeshDraw& d = frame.meshDraws[k];
        if (!layerShownInLists(d.layer, following)) continue;
        glm::vec3 worldMin, worldMax;
        transformBox(blendedModels_[k], d.boundsMin, d.boundsMax, worldMin, worldMax);
        if (boxOutsideFrustum(viewProj, worldMin, worldMax)) continue;
        mesh.vao = d.vao;
        mesh.indexCount = d.indexCount;
        renderer.drawMesh(mesh, blendedModels_[k], d.tint);
    }
    for (size_t n = 0; n < frame.instancedDraws.size(); ++n) {
        const FrameInstancedDraw& d = frame.instancedDraws[n];
        if (!layerShownInLists(d.layer, following)) continue;
        if (shadowPass && !d.castsShadow) continue;
        renderer.drawInstanced(playMeshes[n]);
    }
}

void Replay::render(Renderer& renderer, int width, int height) {
    if (frames.empty()) return;
    const Blend blend = blendAt(time);
    const CameraView cam = camera(width, height);
    const bool following = !freeCamera;
    const ReplayFrame& frame = frames[static_cast<size_t>(blend.i)];

    // Step 1: the frame's lighting as recorded.
    renderer.env = frame.env;
    renderer.sunDir = frame.env.sunDir;
    renderer.setLights(frame.lights, frame.spot);
    renderer.wet = frame.wet;
    renderer.snow = frame.snow;
    const bool seaPresent = frame.sea.y > 0.5f;
    renderer.sea = glm::vec4(frame.sea.x, seaPresent ? 1.0f : 0.0f, frame.sea.z,
                             seaPresent && frame.sea.x > cam.eye.y ? 1.0f : 0.0f);
    renderer.seaColor = frame.seaColor;
    renderer.thermal = 0;
    renderer.setHeat(0.0f);

    // Step 2: transforms and instance lists blended toward the next frame.
    matchFrames(blend.i, blend.j);
    prepareMeshes(blend);
    prepareInstances(renderer, blend);

    // Step 3: shadows around a point ahead of the camera.
    const glm::vec3 focus(cam.eye.x - 12.0f * cam.view[0][2], cam.eye.y, cam.eye.z - 12.0f * cam.view[2][2]);
    // A frame recorded without shadows (the option was off) plays without them, as drawn.
    if (frame.env.shadows) {
        renderer.beginShadowPass(focus, kShadowHalfExtent);
        drawLists(renderer, frame, following, true, renderer.lightViewProj, cam.eye);
        renderer.endShadowPass();
    } else {
        renderer.skipShadowPass();
    }

    // Step 4: the scene and its water, the wave clock running on from the recorded one.
    renderer.beginScene(cam, width, height);
    drawLists(renderer, frame, following, false, cam.proj * cam.view, cam.eye);
    if (replayWaterDraw) {
        for (const WaterDrawRecord& water : frame.waterDraws)
            replayWaterDraw(renderer, water, cam, water.time + (time - frame.time));
    }
    renderer.clearDepth();

    // Step 5: through the player's eyes, the view model over everything.
    if (!following) return;
    Mesh mesh;
    for (size_t k = 0; k < frame.meshDraws.size(); ++k) {
        const FrameMeshDraw& d = frame.meshDraws[k];
        if (d.layer != 3) continue;
        mesh.vao = d.vao;
        mesh.indexCount = d.indexCount;
        renderer.drawMesh(mesh, blendedModels_[k], d.tint);
    }
    for (size_t n = 0; n < frame.instancedDraws.size(); ++n)
        if (frame.instancedDraws[n].layer == 3) renderer.drawInstanced(playMeshes[n]);
}
