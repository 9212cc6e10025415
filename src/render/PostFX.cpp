// The post-processing stage: programs, render targets and the per-frame chain
// (bloom, ambient occlusion, composite, FXAA).
#include "render/PostFX.h"

#include "render/Renderer.h"
#include "render/gl.h"
#include "render/shaders.h"

#include <cstdio>

#include <glm/gtc/matrix_inverse.hpp>

namespace {

// Bright-pass threshold: above white in HDR, just below it when the scene is clamped.
constexpr float kThresholdHdr = 1.25f;
// runBloom picks between the two by hdr: an RGBA8 scene stores nothing above 1.0, so the HDR
// threshold of 1.25 would lie beyond every value it can hold.
constexpr float kThresholdLdr = 0.9f;
// Goggles below this strength are off (the composite's own test).
constexpr float kNightVisionOn = 0.001f;

// Size of one texel in texture coordinates; 1920x1080 gives about (0.00052, 0.00093). Neither side
// may be zero, which holds because createTarget clamps its sizes to 1 and end() stops when there
// is no scene target.
glm::vec2 texelOf(int w, int h) { return glm::vec2(1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h)); }

// Every pass: its target, the target's size, one triangle.
void drawPass(uint32_t fbo, int w, int h) {
    // The caller has already bound the program, its textures and the empty vertex array.
    // Framebuffer 0 is the window. The viewport is set on every pass because neighbouring passes
    // differ in size.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, w, h);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

// Works on whatever texture is bound to the active unit. The filters have to be set because GL's
// default minification filter expects mipmaps, and these textures have only level 0. Clamping
// keeps samples beyond a border from wrapping to the opposite side.
void setTextureSampling(bool linear) {
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// New textures hold undefined texels; the chain samples some targets before any
// pass wrote them (bloom while it is off, the output before the first FXAA frame).
void clearBoundTarget() {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Zeroing the record makes a second call harmless and lets createTarget fill it again without
// losing live handles.
void deleteTarget(PostTarget& target) {
    if (target.fbo) glDeleteFramebuffers(1, &target.fbo);
    if (target.tex) glDeleteTextures(1, &target.tex);
    target = PostTarget{};
}

} // namespace

PostFxSources defaultPostFxSources() {
    PostFxSources s;
    s.vertex = shaders::postVertex;
    s.bright = shaders::postBrightFragment;
    s.upsample = shaders::postUpsampleFragment;
    s.ambientOcclusion = shaders::postAoFragment;
    s.occlusionBlur = shaders::postAoBlurFragment;
    s.composite = shaders::postCompositeFragment;
    s.fxaa = shaders::postFxaaFragment;
    return s;
}

// ---------------------------------------------------------------------------
// Set-up and teardown
// ---------------------------------------------------------------------------

bool PostFX::init() { return init(defaultPostFxSources()); }

// Both composites come from the same fragment source; the define passed to the last build makes
// the night-vision variant, so a uniform added to one belongs to both.
bool PostFX::init(const PostFxSources& sources) {
    // In chain order, stopping at the first failure: one broken stage is enough
    // to turn the whole chain off.
    const bool built = bright.build(sources.vertex, sources.bright, "") &&
                       upsample.build(sources.vertex, sources.upsample, "") &&
                       ambientOcclusion.build(sources.vertex, sources.ambientOcclusion, "") &&
                       occlusionBlur.build(sources.vertex, sources.occlusionBlur, "") &&
                       composite.build(sources.vertex, sources.composite, "") &&
                       fxaa.build(sources.vertex, sources.fxaa, "") &&
                       compositeNight.build(sources.vertex, sources.composite, "#define NIGHT_VISION\n");
    if (!built) {
        std::fprintf(stderr, "PostFX: fallo un shader, se desactiva el post-procesado\n");
        enabled = false;
        return false;
    }
    // Created only when there is none yet, so calling init again does not leak the earlier vertex
    // array.
    if (vao == 0) glGenVertexArrays(1, &vao);
    enabled = true;
    return true;
}

void PostFX::destroy() {
    deleteTargets();
    // With the size back at zero, the first begin() after a later init sees a changed size and
    // creates the targets again.
    width = height = 0;
    if (vao) glDeleteVertexArrays(1, &vao);
    vao = 0;
    // The programs go with the GL context, like the renderer's.
    enabled = false;
}

// ---------------------------------------------------------------------------
// Targets
// ---------------------------------------------------------------------------

void PostFX::deleteTargets() {
    if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
    if (sceneColorTex) glDeleteTextures(1, &sceneColorTex);
    if (sceneDepthTex) glDeleteTextures(1, &sceneDepthTex);
    // sceneFbo at zero is also the signal end() tests to know there is nothing to process.
    sceneFbo = sceneColorTex = sceneDepthTex = 0;
    for (PostTarget& level : bloomLevels) deleteTarget(level);
    deleteTarget(aoRaw);
    deleteTarget(aoBlurred);
    deleteTarget(ldrTarget);
}

void PostFX::resize(int newWidth, int newHeight) {
    // Step 1: drop everything of the old size.
    deleteTargets();

    // Step 2: a zero size keeps no targets; end() then draws nothing.
    width = newWidth;
    height = newHeight;
    // The size is remembered even when it is empty, so begin() does not call resize again each
    // frame while it stays that way. sceneFbo is then 0, which begin() hands to the renderer.
    if (width <= 0 || height <= 0) return;

    // Step 3: floating point when the driver can render to it.
    hdr = createSceneTarget(GL_RGBA16F, GL_HALF_FLOAT);
    // The failed first attempt has already deleted its objects, so this one starts from zero
    // handles. hdr stays false, which selects the bloom format below and the threshold in
    // runBloom. If this attempt fails too, sceneFbo stays 0 and end() returns early.
    if (!hdr) createSceneTarget(GL_RGBA8, GL_UNSIGNED_BYTE);

    // Step 4: the bloom pyramid, from half the scene down.
    const GLenum bloomFormat = hdr ? GL_RGBA16F : GL_RGBA8;
    const GLenum bloomType = hdr ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE;
    int w = width / 2;
    int h = height / 2;
    // A 1920x1080 scene gives 960x540, 480x270, 240x135, 120x67 and 60x33, each side rounded down.
    for (PostTarget& level : bloomLevels) {
        createTarget(level, w, h, bloomFormat, GL_RGBA, bloomType, true);
        // A side stops at 1 instead of reaching 0: 3 halves to 1, and 1 stays 1.
        w = w / 2 < 2 ? 1 : w / 2;
        h = h / 2 < 2 ? 1 : h / 2;
    }

    // Step 5: occlusion at half size, the output at full size.
    createTarget(aoRaw, width / 2, height / 2, GL_R8, GL_RED, GL_UNSIGNED_BYTE, true);
    createTarget(aoBlurred, width / 2, height / 2, GL_R8, GL_RED, GL_UNSIGNED_BYTE, true);
    createTarget(ldrTarget, width, height, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, true);
    // createTarget leaves its own framebuffer bound, so the default one is restored once after the
    // last target.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    std::printf("PostFX: %dx%d %s\n", width, height, hdr ? "HDR (RGBA16F)" : "LDR (RGBA8)");
}

// Takes the size from width and height, which resize must have set before. On success the three
// scene handles are live; on failure all three are zero again, so the caller can retry with
// another format.
bool PostFX::createSceneTarget(uint32_t internalFormat, uint32_t type) {
    glGenTextures(1, &sceneColorTex);
    glBindTexture(GL_TEXTURE_2D, sceneColorTex);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, GL_RGBA, type, nullptr);
    setTextureSampling(true);

    glGenTextures(1, &sceneDepthTex);
    glBindTexture(GL_TEXTURE_2D, sceneDepthTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    // Nearest sampling, because a blend of two depths across an edge would be a depth that belongs
    // to neither surface. Depth is a texture so that runAmbientOcclusion can read it.
    setTextureSampling(false);
    glBindTexture(GL_TEXTURE_2D, 0);

    glGenFramebuffers(1, &sceneFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColorTex, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, sceneDepthTex, 0);
    const GLenum attachment = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &attachment);
    // Whether a floating-point colour format can be rendered to depends on the driver, and this
    // check is what decides between HDR and the fallback.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (complete) return true;

    glDeleteFramebuffers(1, &sceneFbo);
    glDeleteTextures(1, &sceneColorTex);
    glDeleteTextures(1, &sceneDepthTex);
    sceneFbo = sceneColorTex = sceneDepthTex = 0;
    return false;
}

void PostFX::createTarget(PostTarget& target, int targetWidth, int targetHeight, uint32_t internalFormat,
                          uint32_t format, uint32_t type, bool linear) {
    // Halving a scene side of 1 gives 0, which would make an incomplete framebuffer, so each side
    // is at least 1. The clamped size is stored because the passes take their viewport and texel
    // size from it.
    target.width = targetWidth < 1 ? 1 : targetWidth;
    target.height = targetHeight < 1 ? 1 : targetHeight;
    glGenTextures(1, &target.tex);
    glBindTexture(GL_TEXTURE_2D, target.tex);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), target.width, target.height, 0, format, type,
                 nullptr);
    setTextureSampling(linear);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &target.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.tex, 0);
    glViewport(0, 0, target.width, target.height);
    clearBoundTarget();
}

// ---------------------------------------------------------------------------
// Frame
// ---------------------------------------------------------------------------

void PostFX::begin(Renderer& renderer, int sceneWidth, int sceneHeight) {
    if (!enabled) return;
    if (sceneWidth != width || sceneHeight != height) resize(sceneWidth, sceneHeight);
    // Set on every frame, not just after a resize, because end() puts it back to 0.
    renderer.sceneFbo = sceneFbo;
}

void PostFX::end(Renderer& renderer, const FrameView& view, const PostFxSettings& settings, int windowWidth,
                 int windowHeight) {
    // Step 1: only with a scene target of this size.
    if (!enabled || sceneFbo == 0) return;
    if (windowWidth < 1 || windowHeight < 1) {
        windowWidth = width;
        windowHeight = height;
    }

    // Step 2: the scene is finished; every pass below is a flat full-screen triangle.
    renderer.sceneFbo = 0;
    // Blending must be off so that a pass replaces its target's old contents; runBloom enables it
    // for its upsampling only and disables it again.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    // The bloom and occlusion passes bind their source without choosing a unit, so unit 0 has to
    // be active before they run.
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao);

    // Steps 3 to 6.
    if (settings.bloom) runBloom();
    if (settings.ssao) runAmbientOcclusion(view);
    runComposite(view, settings, windowWidth, windowHeight);
    if (settings.fxaa) runFxaa(windowWidth, windowHeight);

    // Step 7: back to the state the scene passes assume. The chain's textures are
    // unbound so none stays bound while the next scene draws into it.
    for (GLenum unit : {GL_TEXTURE2, GL_TEXTURE1, GL_TEXTURE0}) {
        // Unit 0 comes last in the list so that it is the active unit afterwards.
        glActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
}

void PostFX::runBloom() {
    glUseProgram(bright.id);
    bright.setInt("uSrc", 0);
    bright.setFloat("uThreshold", hdr ? kThresholdHdr : kThresholdLdr);

    // Downsample: the scene into level 0 through the soft knee, then level by level.
    glBindTexture(GL_TEXTURE_2D, sceneColorTex);
    bright.setVec2("uTexel", 0.5f * texelOf(width, height));
    bright.setInt("uFirst", 1);
    drawPass(bloomLevels[0].fbo, bloomLevels[0].width, bloomLevels[0].height);
    bright.setInt("uFirst", 0);
    // Runs for i = 0 to 3 with five levels, filling levels 1 to 4, each from the level just
    // written.
    for (int i = 0; i + 1 < kBloomLevels; ++i) {
        const PostTarget& src = bloomLevels[i];
        const PostTarget& dst = bloomLevels[i + 1];
        glBindTexture(GL_TEXTURE_2D, src.tex);
        bright.setVec2("uTexel", 0.5f * texelOf(src.width, src.height));
        drawPass(dst.fbo, dst.width, dst.height);
    }

    // Upsample: each level's tent added onto the next larger one; level 0 ends with the bloom.
    glUseProgram(upsample.id);
    upsample.setInt("uSrc", 0);
    glEnable(GL_BLEND);
    // One plus one adds the source to what the downsample left in the target, so each level keeps
    // its own detail.
    glBlendFunc(GL_ONE, GL_ONE);
    // Goes from the smallest level up, 4 into 3 down to 1 into 0. The order matters: each source
    // already holds the sum of the smaller levels when it is added to the next.
    for (int i = kBloomLevels - 1; i > 0; --i) {
        const PostTarget& src = bloomLevels[i];
        const PostTarget& dst = bloomLevels[i - 1];
        glBindTexture(GL_TEXTURE_2D, src.tex);
        upsample.setVec2("uTexel", texelOf(src.width, src.height));
        drawPass(dst.fbo, dst.width, dst.height);
    }
    glDisable(GL_BLEND);
}

void PostFX::runAmbientOcclusion(const FrameView& view) {
    glUseProgram(ambientOcclusion.id);
    ambientOcclusion.setInt("uDepth", 0);
    ambientOcclusion.setMat4("uProj", view.proj);
    ambientOcclusion.setMat4("uInvProj", glm::inverse(view.proj));
    // The texel is that of the full-size depth texture being read, not of the half-size target
    // being written.
    ambientOcclusion.setVec2("uTexel", texelOf(width, height));
    glBindTexture(GL_TEXTURE_2D, sceneDepthTex);
    drawPass(aoRaw.fbo, aoRaw.width, aoRaw.height);

    glUseProgram(occlusionBlur.id);
    occlusionBlur.setInt("uSrc", 0);
    // The blur writes to a second target because a texture cannot be sampled while it is being
    // rendered into.
    occlusionBlur.setVec2("uTexel", texelOf(aoRaw.width, aoRaw.height));
    glBindTexture(GL_TEXTURE_2D, aoRaw.tex);
    drawPass(aoBlurred.fbo, aoBlurred.width, aoBlurred.height);
}

void PostFX::runComposite(const FrameView& view, const PostFxSettings& settings, int windowWidth,
                          int windowHeight) {
    // The test is strict, so a strength of exactly 0.001 still uses the plain composite.
    ShaderProgram& program = view.nightVision > kNightVisionOn ? compositeNight : composite;
    glUseProgram(program.id);
    program.setInt("uScene", 0);
    program.setInt("uBloom", 1);
    program.setInt("uAO", 2);
    program.setFloat("uAOOn", settings.ssao ? 1.0f : 0.0f);
    program.setFloat("uBloomStr", settings.bloom ? settings.bloomStrength : 0.0f);
    program.setFloat("uExposure", view.exposure);
    program.setFloat("uContrast", view.contrast);
    program.setFloat("uSat", view.saturation);
    program.setVec3("uTint", view.tint);
    program.setFloat("uVignette", view.vignette);
    program.setFloat("uHurt", view.hurt);
    program.setFloat("uLow", view.lowHealth);
    program.setFloat("uTime", view.time);
    program.setInt("uFilter", view.filter);
    program.setFloat("uGrain", view.grain);
    program.setFloat("uNvg", view.nightVision);
    // The scene size, even when the composite is drawn straight into a larger window.
    program.setVec2("uRes", glm::vec2(static_cast<float>(width), static_cast<float>(height)));

    // The units match the sampler numbers set above. Binding from 2 down to 0 leaves unit 0
    // active, which runFxaa relies on when it binds its source.
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, aoBlurred.tex);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, bloomLevels[0].tex);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneColorTex);

    // With FXAA the composite stays at scene size and runFxaa scales it to the window; without it
    // this pass does the scaling, through the scene texture's linear filter.
    if (settings.fxaa) drawPass(ldrTarget.fbo, ldrTarget.width, ldrTarget.height);
    else drawPass(0, windowWidth, windowHeight);
}

void PostFX::runFxaa(int windowWidth, int windowHeight) {
    glUseProgram(fxaa.id);
    fxaa.setInt("uSrc", 0);
    // ldrTarget has the full scene size, so this is the texel of the image being read, whatever
    // the window size.
    fxaa.setVec2("uTexel", texelOf(width, height));
    glBindTexture(GL_TEXTURE_2D, ldrTarget.tex);
    drawPass(0, windowWidth, windowHeight);
}

bool PostFX::readback(std::vector<uint8_t>& pixels, int& outWidth, int& outHeight) {
    // On false the output arguments are left untouched.
    if (!enabled || ldrTarget.fbo == 0) return false;
    outWidth = ldrTarget.width;
    outHeight = ldrTarget.height;
    // Widened before multiplying so that the product is not computed in int. 1920x1080 takes
    // 8,294,400 bytes; at four bytes per pixel every row is a multiple of GL's default pack
    // alignment of 4, so rows carry no padding.
    pixels.resize(static_cast<size_t>(outWidth) * static_cast<size_t>(outHeight) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, ldrTarget.fbo);
    glReadPixels(0, 0, outWidth, outHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}
