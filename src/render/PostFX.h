// The post-processing stage: turns the scene image into the picture on screen.
//
// Each frame the main loop calls begin() before the world is drawn, which points
// the renderer's scene pass at an offscreen target (RGBA16F when the driver can
// render to it, else RGBA8), and end() afterwards, which runs bloom, ambient
// occlusion, the composite (exposure, grading, photo filters, vignette, damage
// edges, night vision, grain) and FXAA into the window. The scene may be smaller
// than the window (render scale): the last pass scales it up.
//
// When any program fails to build the stage switches itself off for the run:
// begin and end then do nothing and the renderer draws straight into the window.
// PostFX owns its programs and render targets; main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "render/ShaderProgram.h"

class Renderer;

// One colour target of the chain. All zero = none.
struct PostTarget {
    uint32_t fbo = 0;
    uint32_t tex = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The look of one frame, filled by the World's render walk, by photo mode or by
// the replay player.
struct FrameView {
    float exposure = 1.0f;     // brightness multiplier
    float contrast = 1.0f;     // around 0.45
    float saturation = 1.0f;   // 1 = unchanged
    glm::vec3 tint{1.0f};      // colour multiplier
    float vignette = 0.3f;
    float hurt = 0.0f;         // fresh damage: red edge and colour fringes
    float lowHealth = 0.0f;    // pulsing red edge, desaturation, fringes
    float time = 0.0f;         // seconds; drives pulses, grain and scintillation
    glm::mat4 proj{1.0f};      // the scene camera's projection, for ambient occlusion
    int32_t filter = 0;        // photo-mode filter 0..6 (see PhotoFilter)
    float grain = 0.022f;      // film grain strength
    float nightVision = 0.0f;  // goggles 0..1; 0 = off, rising values open the tubes
};

// The photo-mode filters of FrameView::filter.
enum PhotoFilter : int32_t {
    FilterNone = 0,
    FilterGrey = 1,
    FilterSepia = 2,
    FilterRedAccent = 3,
    FilterWarm = 4,
    FilterFadedGreen = 5,
    FilterVivid = 6,
};

// The user's switches of the chain ("bloom", "ssao", "fxaa"), chosen per frame.
struct PostFxSettings {
    bool bloom = true;
    bool ssao = true;
    bool fxaa = true;
    float bloomStrength = 0.4f;  // counts only while bloom is on
};
// The shell's name for the settings record.
using PostFXOptions = PostFxSettings;

// Sources of the chain's programs; init() uses the game's own. A test can hand in
// a broken one to see the stage switch itself off.
struct PostFxSources {
    const char* vertex = nullptr;  // the full-screen triangle shared by all stages
    const char* bright = nullptr;
    const char* upsample = nullptr;
    const char* ambientOcclusion = nullptr;
    const char* occlusionBlur = nullptr;
    const char* composite = nullptr;
    const char* fxaa = nullptr;
};
PostFxSources defaultPostFxSources();

class PostFX {
public:
    static constexpr int kBloomLevels = 5;

    PostFX() = default;
    // Owns GL objects; a copy would free them twice.
    PostFX(const PostFX&) = delete;
    PostFX& operator=(const PostFX&) = delete;

    // Builds the programs (the six stages and the night-vision composite), once
    // after Renderer::init. On a failure prints
    // "PostFX: fallo un shader, se desactiva el post-procesado" and stays off.
    bool init();
    bool init(const PostFxSources& sources);
    // Deletes the vertex array and every target and switches the stage off; at
    // shut-down, before the context goes (the programs go with the context).
    void destroy();

    bool isEnabled() const { return enabled; }
    bool isHdr() const { return hdr; }

    // Before the World's render walk: (re)creates the targets when the scene size
    // changed and points the renderer's scene pass at the scene target.
    void begin(Renderer& renderer, int sceneWidth, int sceneHeight);
    // After the render walk: runs the chain into the window. A window size below 1
    // on either side means "the scene size".
    void end(Renderer& renderer, const FrameView& view, const PostFxSettings& settings, int windowWidth,
             int windowHeight);
    // The last composite that went through FXAA, RGBA8, bottom row first. The
    // photo path forces FXAA so the image is that frame's.
    bool readback(std::vector<uint8_t>& pixels, int& outWidth, int& outHeight);
    // The shell's name for readback().
    bool readFrame(std::vector<uint8_t>& pixels, int& outWidth, int& outHeight) {
        return readback(pixels, outWidth, outHeight);
    }

    // ---- fields -------------------------------------------------------------
    ShaderProgram bright;  // bright pass and downsample
    ShaderProgram upsample;
    ShaderProgram ambientOcclusion;
    ShaderProgram occlusionBlur;
    ShaderProgram composite;
    ShaderProgram fxaa;
    ShaderProgram compositeNight;  // the composite with the night-vision image compiled in

    uint32_t vao = 0;  // empty; every pass is one vertex-less triangle

    uint32_t sceneFbo = 0;  // colour and depth at the full scene size
    uint32_t sceneColorTex = 0;
    uint32_t sceneDepthTex = 0;
    PostTarget bloomLevels[kBloomLevels];  // level 0 half the scene, each next half again
    PostTarget aoRaw;                      // half the scene, R8
    PostTarget aoBlurred;
    PostTarget ldrTarget;  // full scene size, RGBA8: the composite when FXAA runs

    int32_t width = 0;  // current scene size, 0 before the first begin
    int32_t height = 0;
    bool hdr = true;  // scene and bloom in half floats
    bool enabled = false;

private:
    void resize(int newWidth, int newHeight);
    void deleteTargets();
    bool createSceneTarget(uint32_t internalFormat, uint32_t type);
    void createTarget(PostTarget& target, int targetWidth, int targetHeight, uint32_t internalFormat,
                      uint32_t format, uint32_t type, bool linear);

    void runBloom();
    void runAmbientOcclusion(const FrameView& view);
    void runComposite(const FrameView& view, const PostFxSettings& settings, int windowWidth, int windowHeight);
    void runFxaa(int windowWidth, int windowHeight);
};
