// Replay recording: the 30 Hz capture of the renderer's draw lists and the sounds
// started, shared static lists, instance lists as delta chains, and the limits.
#include "replay/Replay.h"

#include "audio/Audio.h"
#include "render/Renderer.h"
#include "replay/ReplayWater.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kMiB = 1048576.0;

bool isIdentity(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!(m[c][r] == (c == r ? 1.0f : 0.0f))) return false;
    return true;
}

bool isWhite(const glm::vec3& tint) { return tint.x == 1.0f && tint.y == 1.0f && tint.z == 1.0f; }

AffineModel affinePart(const glm::mat4& m) {
    AffineModel out(1.0f);
    for (int c = 0; c < 4; ++c) out[c] = glm::vec3(m[c]);
    return out;
}

uint64_t keptGpuBytes() { return retainedMeshBytes() + retainedWaterBytes(); }

} // namespace

Replay& Replay::instance() {
    static Replay replay;
    return replay;
}

// ---------------------------------------------------------------------------
// Start, stop, reset
// ---------------------------------------------------------------------------

void Replay::start(Audio* engine) {
    reset();
    audio = engine;
    recordTime = 0.0f;
    recording = true;
    filledUp = false;
    captureAccum = 1.0f;  // the first frame with time passing is captured
    setMeshRetention(true);
    keepInstanceCopies = true;
    if (audio) {
        audio->hook = [this](Sfx id, std::optional<glm::vec3> position, float volume, bool tracked) {
            onSound(id, position, volume, tracked);
        };
    }
    std::printf("Replay: grabando\n");
}

void Replay::stopRecording() {
    if (!recording) return;
    recording = false;
    captureDue_ = false;
    keepInstanceCopies = false;
    // A capture armed in this frame will not be stored any more.
    if (captureArmed) dropCapture();
    tracks.clear();
    if (audio) audio->hook = nullptr;
    std::printf("Replay: %.1f s, %d cuadros, %d sonidos, %.1f MB + %.1f MB de mallas guardadas\n",
                static_cast<double>(duration()), static_cast<int>(frames.size()), static_cast<int>(sounds.size()),
                static_cast<double>(frameBytes) / kMiB, static_cast<double>(keptGpuBytes()) / kMiB);
    // Mesh retention stays on: the kept meshes are what the stored frames draw.
}

void Replay::reset() {
    if (recording) stopRecording();
    viewerOpen = false;
    captureArmed = false;
    captureDue_ = false;
    std::vector<ReplayFrame>().swap(frames);
    std::vector<ReplaySound>().swap(sounds);
    tracks.clear();
    clearCapture();
    capture.savedInstances.clear();
    committedSaved_.clear();
    decodeCache.clear();
    for (InstancedMesh& mesh : playMeshes) mesh.release();
    playMeshes.clear();
    forgetPlayback();
    frameBytes = 0;
    recordTime = 0.0f;
    filledUp = false;
    setMeshRetention(false);
    releaseRetainedWater();
}

void Replay::onSound(Sfx id, const std::optional<glm::vec3>& position, float volume, bool tracked) {
    if (!recording) return;
    sounds.push_back({recordTime, id, position ? *position : lastEye, position.has_value(), tracked, volume});
}

// ---------------------------------------------------------------------------
// Per-frame capture
// ---------------------------------------------------------------------------

void Replay::clearCapture() {
    capture.layer = 0;
    capture.recordOnly = false;
    capture.sceneBegun = false;
    capture.lights.clear();
    capture.meshDraws.clear();
    capture.instancedDraws.clear();  // frees the instance data the records carried
    capture.shadowCasters.clear();
    capture.waterDraws.clear();
}

void Replay::dropCapture() {
    captureArmed = false;
    capture.savedInstances = committedSaved_;
}

void Replay::beginFrame(Renderer& renderer, float dt) {
    passTime(dt);
    beginCapture(renderer);
}

bool Replay::passTime(float dt) {
    captureDue_ = false;
    if (!recording || !(dt > 0.0f)) return false;

    recordTime += dt;
    captureAccum += dt;
    if (captureAccum < kCaptureInterval) return false;
    // Only the remainder is kept, so a slow display records one frame per frame
    // instead of catching up.
    captureAccum = std::fmod(captureAccum, kCaptureInterval);
    captureDue_ = true;
    return true;
}

void Replay::beginCapture(Renderer& renderer) {
    // A capture armed last frame and never stored: what the renderer booked for it
    // is not held by any frame.
    if (captureArmed) dropCapture();
    if (renderer.capture == &capture) renderer.capture = nullptr;
    if (!recording || !captureDue_) return;
    captureDue_ = false;

    clearCapture();
    renderer.capture = &capture;
    captureArmed = true;
}

void Replay::storeFrame(Renderer& renderer, const FrameView& view) {
    renderer.capture = nullptr;
    if (!captureArmed) return;
    if (!recording || !capture.sceneBegun) {
        dropCapture();
        return;
    }
    captureArmed = false;

    ReplayFrame frame;
    frame.time = recordTime;
    frame.camera = capture.camera;
    frame.env = capture.env;
    frame.lights = capture.lights;
    frame.spot = capture.spot;
    frame.wet = capture.wet;
    frame.snow = capture.snow;
    frame.sea = capture.sea;
    frame.seaColor = capture.seaColor;
    frame.waterDraws = capture.waterDraws;
    frame.view = view;
    lastEye = capture.camera.eye;

    splitMeshDraws(frame);
    storeInstancedDraws(frame);
    for (const WaterDrawRecord& water : frame.waterDraws) noteRecordedWater(water);
    committedSaved_ = capture.savedInstances;

    frameBytes += 600 + 28 * frame.lights.size() + 72 * frame.meshDraws.size() + 32 * frame.instancedDraws.size() +
                  420 * frame.waterDraws.size();
    frames.push_back(std::move(frame));

    // Limits: length, frame memory and the GPU memory kept for the frames.
    const uint64_t kept = keptGpuBytes();
    if (recordTime >= kMaxSeconds || frameBytes >= kMaxFrameBytes || kept >= kMaxKeptGpuBytes) {
        std::printf("Replay: lleno (%.0f s, %.0f MB)\n", static_cast<double>(recordTime),
                    static_cast<double>(frameBytes) / kMiB);
        stopRecording();
        filledUp = true;
    }
}

// World meshes drawn untransformed go into the shared static list; every other
// draw keeps its transform, tint and layer.
void Replay::splitMeshDraws(ReplayFrame& frame) {
    staticsScratch_.clear();
    frame.meshDraws.reserve(capture.meshDraws.size());
    for (const MeshDrawRecord& draw : capture.meshDraws) {
        if (draw.layer == 0 && isWhite(draw.tint) && isIdentity(draw.model)) {
            staticsScratch_.push_back({draw.vao, draw.indexCount, draw.boundsMin, draw.boundsMax, draw.faceGroups});
            continue;
        }
        frame.meshDraws.push_back(
            {draw.vao, draw.indexCount, affinePart(draw.model), draw.tint, draw.layer, draw.boundsMin, draw.boundsMax});
    }

    const ReplayStatics* previous = frames.empty() ? nullptr : frames.back().statics.get();
    if (previous && previous->draws == staticsScratch_) {
        frame.statics = frames.back().statics;
        return;
    }
    auto statics = std::make_shared<ReplayStatics>();
    statics->draws = staticsScratch_;
    frameBytes += 8 * statics->draws.size();
    frame.statics = std::move(statics);
}

void Replay::storeInstancedDraws(ReplayFrame& frame) {
    const std::vector<uint32_t>& casters = capture.shadowCasters;
    frame.instancedDraws.reserve(capture.instancedDraws.size());
    for (const InstancedDrawRecord& draw : capture.instancedDraws) {
        std::shared_ptr<const Blob> blob;
        // An instanced mesh is never drawn empty, so data marked present but empty
        // is a failed read-back: the last saved list is the best there is.
        if (draw.hasData && !draw.data.empty()) {
            blob = saveInstances(draw.vao, draw.data);
        } else if (const InstanceTrack* track = findTrack(draw.vao)) {
            blob = track->last;
        }
        if (!blob) continue;
        const bool castsShadow = std::find(casters.begin(), casters.end(), draw.vao) != casters.end();
        frame.instancedDraws.push_back({draw.vao, std::move(blob), draw.layer, castsShadow});
    }
}

InstanceTrack* Replay::findTrack(uint32_t vao) {
    for (auto it = tracks.rbegin(); it != tracks.rend(); ++it)
        if (it->vao == vao) return &*it;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Instance lists as delta chains
// ---------------------------------------------------------------------------

std::shared_ptr<const Replay::Blob> Replay::saveInstances(uint32_t vao, const std::vector<ModelInstance>& instances) {
    InstanceTrack* track = findTrack(vao);
    if (!track) {
        tracks.push_back({});
        track = &tracks.back();
        track->vao = vao;
    }

    packScratch_.resize(instances.size());
    for (size_t k = 0; k < instances.size(); ++k) packScratch_[k] = packInstance(instances[k]);
    const uint32_t count = static_cast<uint32_t>(instances.size());

    auto blob = std::make_shared<Blob>();
    blob->count = count;
    bool delta = false;
    if (track->last && track->last->depth < kMaxDeltaDepth) {
        const std::vector<CompactInstance>& previous = track->previous;
        changedScratch_.clear();
        for (uint32_t j = 0; j < count; ++j)
            if (j >= previous.size() || !(packScratch_[j] == previous[j])) changedScratch_.push_back(j);

        if (changedScratch_.empty() && count == previous.size()) return track->last;
        if (3 * changedScratch_.size() < count) {
            delta = true;
            blob->base = track->last;
            blob->depth = track->last->depth + 1;
            blob->changed = changedScratch_;
            blob->instances.reserve(changedScratch_.size());
            for (uint32_t j : changedScratch_) blob->instances.push_back(packScratch_[j]);
        }
    }
    if (!delta) blob->instances = packScratch_;

    frameBytes += 40 * blob->instances.size() + 4 * blob->changed.size() + 72;
    // The new list becomes the one to compare with; the old one's storage is reused
    // for the next packing.
    std::swap(track->previous, packScratch_);
    track->last = blob;
    return blob;
}
