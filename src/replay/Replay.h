// The replay: keeps what the renderer drew in the last two minutes of play and
// draws it again from any camera.
//
// Recording keeps draw lists, not the simulation: 30 times per second of game time
// the camera, lighting, screen effects and every scene draw of the frame (meshes by
// their vertex arrays, instanced meshes by their instance lists, water surfaces),
// plus every sound started, for up to 120 s. Unchanged world meshes share one list
// between frames (Statics), instance lists are 40-byte compact boxes in chains of
// deltas (Blob), and the renderer keeps every mesh a stored frame drew alive.
//
// Use, per displayed frame:
//   recording: beginFrame(renderer, dt) before the World's render, storeFrame(renderer,
//              view) after it; start(audio) and stopRecording() around a recording.
//              beginFrame is passTime(dt) then beginCapture(renderer): a caller that
//              may skip drawing a frame passes every frame's time and draws at least
//              the frames whose passTime said a capture is due.
//   viewer:    openViewer(); then advance(dt), camera(w, h) (the listener), and between
//              PostFX::begin and PostFX::end render(renderer, w, h) with frameView(w, h);
//              close() drops the recording.
//
// Owns the stored frames, their shared lists and blobs, the recorded sounds, the
// capture block the renderer fills, the instanced meshes playback draws with and
// (through reset) the meshes and water the renderer kept for it. One instance for
// the process; main thread only. The shell calls reset() before the renderer and
// the sound engine shut down: the destructor touches neither GL nor sound.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "audio/Sfx.h"
#include "render/Mesh.h"
#include "render/PostFX.h"
#include "render/RenderTypes.h"
#include "replay/CompactInstance.h"
#include "replay/ReplayMath.h"

class Audio;
class Renderer;
struct ImFont;

// ---------------------------------------------------------------------------
// Stored records
// ---------------------------------------------------------------------------

// The world meshes of a frame drawn with the identity transform, white tint and
// layer 0, in draw order; shared by consecutive frames while it does not change.
struct ReplayStatics {
    struct Draw {
        uint32_t vao = 0;
        uint32_t indexCount = 0;
        glm::vec3 boundsMin{0.0f};  // world box of the mesh, for culling
        glm::vec3 boundsMax{0.0f};
        FaceGroups faceGroups{};    // a chunk mesh's face groups, or all zero
        bool operator==(const Draw&) const = default;
    };
    std::vector<Draw> draws;
};

// One saved instance list of one instanced mesh: the whole list (depth 0) or the
// entries that changed since the blob it is based on.
// Invariant: depth == 0 exactly when base is null; a delta's changed indices are
// ascending and below count, one per entry of instances.
struct ReplayBlob {
    uint32_t count = 0;
    uint32_t depth = 0;
    std::shared_ptr<const ReplayBlob> base;
    std::vector<uint32_t> changed;
    std::vector<CompactInstance> instances;
};

struct FrameMeshDraw {
    uint32_t vao = 0;
    uint32_t indexCount = 0;
    AffineModel model{1.0f};
    glm::vec3 tint{1.0f};
    uint8_t layer = 0;
    glm::vec3 boundsMin{0.0f};  // the mesh's box, model space
    glm::vec3 boundsMax{0.0f};
};

struct FrameInstancedDraw {
    uint32_t vao = 0;
    std::shared_ptr<const ReplayBlob> blob;
    uint8_t layer = 0;
    bool castsShadow = false;  // also drawn in the frame's shadow pass
};

struct ReplayFrame {
    float time = 0.0f;  // recording clock at the capture
    CameraView camera;
    RenderEnv env;
    std::vector<PointLight> lights;
    SpotLight spot;
    float wet = 0.0f;
    float snow = 0.0f;
    glm::vec4 sea{0.0f};
    glm::vec3 seaColor{0.0f};
    FrameView view;
    std::shared_ptr<const ReplayStatics> statics;
    std::vector<FrameMeshDraw> meshDraws;
    std::vector<FrameInstancedDraw> instancedDraws;
    std::vector<WaterDrawRecord> waterDraws;
};

// Per instanced mesh, the last list saved in this recording.
struct InstanceTrack {
    uint32_t vao = 0;
    std::shared_ptr<const ReplayBlob> last;
    std::vector<CompactInstance> previous;  // the full list as last saved
};

struct ReplaySound {
    float time = 0.0f;
    Sfx id = Sfx::pistol_shot;
    glm::vec3 pos{0.0f};
    bool positioned = false;
    bool tracked = false;
    float volume = 1.0f;
};

// The two most recently decoded lists of one instanced mesh.
struct DecodeSlots {
    struct Slot {
        const ReplayBlob* key = nullptr;  // identity of the decoded blob
        std::vector<CompactInstance> list;
    };
    Slot slots[2];
    int32_t lastSlot = 0;
};

// The recorded camera at a playback time.
struct RecordedCamera {
    glm::vec3 eye{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // of the view matrix
    float fovY = 1.0471976f;                      // radians
};

// ---------------------------------------------------------------------------
// Replay
// ---------------------------------------------------------------------------

class Replay {
public:
    using Statics = ReplayStatics;
    using Blob = ReplayBlob;

    // Recording ends at either limit of memory or at this length.
    static constexpr float kMaxSeconds = 120.0f;
    static constexpr uint64_t kMaxFrameBytes = 1400ull << 20;
    static constexpr uint64_t kMaxKeptGpuBytes = 700ull << 20;
    static constexpr float kCaptureInterval = 1.0f / 30.0f;
    // A chain holds one full blob and at most this many deltas.
    static constexpr uint32_t kMaxDeltaDepth = 30;

    static Replay& instance();

    Replay() = default;
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;

    // ---- recording ------------------------------------------------------------
    // Drops any earlier recording and starts a new one; `audio` may be null.
    void start(Audio* audio);
    void beginFrame(Renderer& renderer, float dt);
    // The recording clock takes a frame's game time (0 while the game stands still);
    // true when this frame's picture is due to be captured.
    bool passTime(float dt);
    bool captureDue() const { return captureDue_; }
    // Arms the renderer for the capture passTime found due (and drops one armed
    // earlier and never stored).
    void beginCapture(Renderer& renderer);
    void storeFrame(Renderer& renderer, const FrameView& view);
    void stopRecording();
    void reset();
    bool hasRecording() const { return !recording && frames.size() >= 2; }
    float duration() const { return frames.empty() ? 0.0f : frames.back().time; }
    bool isRecording() const { return recording; }
    bool isViewerOpen() const { return viewerOpen; }
    bool isFull() const { return filledUp; }

    // The blob for this frame's list of an instanced mesh (shared with the last one
    // when nothing changed); counts what it stores in frameBytes.
    std::shared_ptr<const Blob> saveInstances(uint32_t vao, const std::vector<ModelInstance>& instances);

    // ---- playback ---------------------------------------------------------------
    void openViewer();
    void close() { reset(); }
    void advance(float dt);
    void seek(float t);
    // Play or pause; playing from the end (within 0.01 s) starts again at 0.
    void togglePlaying() {
        if (!playing && time >= duration() - 0.01f) seek(0.0f);
        playing = !playing;
    }
    CameraView camera(int width, int height) const;
    void render(Renderer& renderer, int width, int height);
    FrameView frameView(int width, int height) const;
    void grabCamera();
    int32_t frameIndexAt(float t) const;
    RecordedCamera cameraAt(float t) const;
    // The whole list a blob stands for; valid until the next decode of this mesh
    // replaces the older of its two cached lists.
    const std::vector<CompactInstance>& decodeInstances(uint32_t vao, const Blob* blob);

    // ---- overlays (replay/ReplayViewer.cpp) ------------------------------------
    // The game-wide toast and, unless hidden, the viewer's control bar: 1 when
    // "SEGUIR JUGANDO" was clicked (the shell closes the viewer), 2 when the
    // camera choice changed (the shell toggles the free camera), else 0.
    int drawViewer(Audio* engine, bool hidden);
    // The game-wide toast and, while recording, the "REC" box in the top right.
    void drawRecordingIndicator(float dt);

    // ---- state (the shell reads and sets the viewer's fields directly) ----------
    float time = 0.0f;  // playback position, s
    float speed = 1.0f;
    bool playing = false;
    bool freeCamera = true;
    glm::vec3 camPos{0.0f};
    float camYaw = 0.0f;    // radians
    float camPitch = 0.0f;  // radians
    float camFov = 60.0f;   // degrees

    bool recording = false;
    bool viewerOpen = false;
    bool filledUp = false;      // the last recording stopped because it was full
    bool captureArmed = false;  // the renderer fills the capture this frame
    bool captureDue_ = false;   // passTime found this frame's capture due

    float recordTime = 0.0f;
    float captureAccum = 0.0f;
    uint64_t frameBytes = 0;
    Audio* audio = nullptr;

    RenderCapture capture;
    std::vector<ReplayFrame> frames;
    std::vector<ReplaySound> sounds;
    std::vector<InstanceTrack> tracks;
    glm::vec3 lastEye{0.0f};

    std::unordered_map<uint32_t, DecodeSlots> decodeCache;
    std::vector<InstancedMesh> playMeshes;
    std::vector<ModelInstance> scratch;

private:
    // ---- recording helpers (replay_recording.cpp) ----
    void onSound(Sfx id, const std::optional<glm::vec3>& position, float volume, bool tracked);
    void clearCapture();
    void dropCapture();
    void splitMeshDraws(ReplayFrame& frame);
    void storeInstancedDraws(ReplayFrame& frame);
    InstanceTrack* findTrack(uint32_t vao);

    // ---- playback helpers (replay_playback.cpp) ----
    struct Blend {
        int32_t i = 0;
        int32_t j = 0;
        float f = 0.0f;
    };
    Blend blendAt(float t) const;
    void matchFrames(int32_t i, int32_t j);
    void prepareMeshes(const Blend& blend);
    void prepareInstances(Renderer& renderer, const Blend& blend);
    void drawLists(Renderer& renderer, const ReplayFrame& frame, bool following, bool shadowPass,
                   const glm::mat4& viewProj, const glm::vec3& eye);
    void forgetPlayback();

    // The savedInstances of the last stored frame: what the renderer booked for a
    // capture that is then dropped is rolled back to it, so no instance list is
    // counted as held unless a stored frame holds it.
    std::vector<std::pair<uint32_t, int32_t>> committedSaved_;
    std::vector<ReplayStatics::Draw> staticsScratch_;
    std::vector<CompactInstance> packScratch_;
    std::vector<uint32_t> changedScratch_;

    // Playback work areas, kept so a displayed frame does not allocate.
    int32_t matchedI_ = -1;
    int32_t matchedJ_ = -1;
    std::vector<int32_t> meshMatch_;      // per mesh draw of frame i: its draw in frame j, or -1
    std::vector<int32_t> instanceMatch_;  // per instanced draw of frame i: the last draw of frame j with its vao
    std::vector<uint32_t> vaosI_;
    std::vector<uint32_t> vaosJ_;
    std::vector<DrawKey> keysI_;
    std::vector<DrawKey> keysJ_;
    std::vector<glm::mat4> blendedModels_;
    std::vector<const ReplayBlob*> chain_;
    // What playMeshes[n] holds: exactly the list of `blob` (not blended), or unknown.
    struct Uploaded {
        const ReplayBlob* blob = nullptr;
        bool exact = false;
    };
    std::vector<Uploaded> uploaded_;
};

// Counts the game-wide toast down by dt and draws it while time is left
// (ReplayViewer.cpp). Only one of the two overlays runs in a frame.
void drawToast(float scale, float dt);
// An animated framed button of the replay overlays; true on the frame it is clicked.
bool drawReplayButton(ImFont* font, Audio* audio, int id, const char* label, float x, float y, float width,
                      float height, float scale, bool selected);
// "m:ss.s" of a time in seconds ("%d:%04.1f").
void formatReplayTime(float seconds, char* out, int capacity);
