// The renderer: the one object through which the world is drawn.
//
// It owns the eight scene programs (and cheaper variants of the lit, water and
// sky ones for frames without shadows, point lights, rain, sea, thermal view or
// stars), the shared unit cube and unit quad, the 2048 x 2048 sun shadow map and
// the frame's lighting state. A frame is:
//   setLights / uploadRainMask (when the rain grid changed)
//   beginShadowPass(focus, halfExtent) ... drawMesh / drawInstanced ... endShadowPass(),
//     or skipShadowPass() when the frame has no shadows
//   beginScene(camera, width, height) ... drawMesh / drawInstanced / setHeat ...
//   drawWater(...) for lakes and sea, after the opaque draws
//   clearDepth() ... the view model ... drawSightGlass(...)
// and, over the finished frame, begin2D / addRect2D / flush2D.
// The render walk sets the public frame fields (sunDir, env, wet, snow, thermal,
// sea, seaColor) before the passes; the post-processing stage points sceneFbo at
// its scene target. While the replay records, `capture` points at its block and
// every scene draw is appended to it.
//
// renderPreview draws one mesh under a studio light into a RenderTarget between
// frames and gives every piece of frame state back. Main thread only.
#pragma once
#include <chrono>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "render/Mesh.h"
#include "render/RenderTypes.h"
#include "render/ShaderProgram.h"

class Renderer {
public:
    Renderer() = default;
    // One renderer owns its GL objects; a copy would free them twice.
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Builds lit and litInstanced (both attempted; false when either failed), the
    // cube, the quad, the shadow map and the 2-D overlay. Once, after
    // loadGlFunctions. Every other program is built by its first draw, which
    // reports a failed build on stderr as init does.
    bool init();
    // Builds every program not built yet; false when any build failed.
    bool buildAllPrograms();
    // Deletes the cube, quad, shadow texture and overlay buffers; before the window goes.
    void destroy();
    // The shell's name for destroy().
    void shutdown() { destroy(); }

    // ---- frame state --------------------------------------------------------
    void setLights(const std::vector<PointLight>& pointLights, const SpotLight& spotLight);
    // tops: width x height roof heights (world y), row by row; origin: world x, z of cell (0, 0).
    void uploadRainMask(const float* tops, int width, int height, const glm::vec3& origin, float cellSize);
    void setHeat(float h) { heat = h; }

    // ---- passes -------------------------------------------------------------
    void beginShadowPass(const glm::vec3& focus, float halfExtent);
    void endShadowPass();
    // In place of the shadow pass when the frame has no shadows: the map is not
    // drawn, and until the next beginShadowPass the scene and water draws use
    // programs that skip its lookup (what an empty map would give them).
    void skipShadowPass();
    void beginScene(const CameraView& camera, int width, int height);
    void drawSky(const CameraView& camera, int width, int height);
    // Makes the program current and sets the whole lighting set on it.
    void setLitUniforms(ShaderProgram& program, const CameraView& camera);
    void drawMesh(const Mesh& mesh, const glm::mat4& model, const glm::vec3& tint = glm::vec3(1.0f));
    // An untinted mesh grouped by face direction: only the groups in `dirs` (bit
    // d for direction d), neighbouring groups as one range, in one program set-up,
    // for a caller that knows the rest faces away. Groups that do not cover the
    // mesh draw it whole. A recording replay keeps the whole mesh with its groups,
    // so another camera can look at it.
    void drawMeshFaces(const Mesh& mesh, const glm::mat4& model, const FaceGroups& groups, unsigned dirs);
    void drawInstanced(InstancedMesh& instancedMesh);
    void clearDepth();

    // ---- water, sight glass and 2-D overlay (renderer_passes.cpp) -------------
    // Replaces the surface's triangles: (x, z) pairs in world metres, three per triangle.
    void uploadWaterMesh(WaterMesh& waterMesh, std::span<const glm::vec2> xz);
    // width x height blood amounts 0..1, row by row, one per water cell. Too few
    // amounts or an empty size change nothing.
    void uploadWaterBlood(WaterMesh& waterMesh, std::span<const float> amounts, int width, int height);
    // In the scene pass, after the opaque draws. bloodXform: (origin x, origin z,
    // 1 / grid width in metres, 1 / grid depth in metres); time: the World clock.
    void drawWater(const WaterMesh& waterMesh, const CameraView& camera, float level, const glm::vec4& bloodXform,
                   float time, std::span<const glm::vec4, kWaterRipples> ripples);
    // The glass pane of a reflex or holographic sight, after clearDepth and the
    // view model. model: the sight's transform; corners in model space (the plane
    // at minCorner.z); reticle 0 none, 1 red dot, 2 holographic; brightness 2.6 in play.
    void drawSightGlass(const CameraView& camera, const glm::mat4& model, const glm::vec3& minCorner,
                        const glm::vec3& maxCorner, int reticle, float brightness);
    // Rectangles in window pixels (origin top-left, y down) over the finished frame.
    void begin2D(int width, int height);
    void addRect2D(float x, float y, float w, float h, const glm::vec4& color);
    // Draws the list into the bound framebuffer; the list stays until begin2D.
    void flush2D();

    // ---- previews -----------------------------------------------------------
    using PreviewExtras = std::vector<std::pair<const Mesh*, glm::mat4>>;
    void renderPreview(RenderTarget& target, const Mesh& mesh, const glm::mat4& model, const glm::vec3& cameraOffset,
                       float fovDegrees, const glm::vec4& background, const PreviewExtras* extras);

    // ---- fields -------------------------------------------------------------
    glm::vec3 sunDir = glm::normalize(glm::vec3(0.45f, 0.8f, 0.3f));
    int32_t pass = 0;  // 0 none, 1 shadow pass, 2 scene pass

    ShaderProgram lit;
    ShaderProgram litInstanced;
    ShaderProgram shadow;
    ShaderProgram shadowInstanced;
    ShaderProgram screen;
    ShaderProgram water;
    ShaderProgram sightGlass;
    ShaderProgram sky;

    uint32_t cubeVbo = 0;
    uint32_t cubeIbo = 0;
    uint32_t quadVao = 0;  // also bound for the vertex-less full-screen draws
    uint32_t quadVbo = 0;
    uint32_t shadowFbo = 0;
    uint32_t shadowDepthTex = 0;
    uint32_t sceneFbo = 0;  // 0 = the window; the post-processing stage sets it

    float wet = 0.0f;
    float snow = 0.0f;
    int32_t thermal = 0;  // 0 normal, 1 white-hot, 2 black-hot
    float heat = 0.0f;
    glm::vec4 sea{0.0f};  // level, open sea present, absorption per metre, camera under water
    glm::vec3 seaColor{0.0f};

    uint32_t rainMaskTex = 0;
    int32_t rainMaskWidth = 0;
    int32_t rainMaskHeight = 0;
    glm::vec4 rainMaskXform{0.0f};

    int32_t shadowSize = 2048;
    glm::mat4 lightViewProj{1.0f};

    uint32_t screenVao = 0;
    uint32_t screenVbo = 0;
    std::vector<float> screenVerts;
    int32_t screenWidth = 1;
    int32_t screenHeight = 1;

    RenderEnv env;
    std::vector<PointLight> lights;
    SpotLight spot;

    RenderCapture* capture = nullptr;

private:
    // Whether scene draws go into the capture block now. Only a frame whose scene
    // was begun is kept by the recorder, so nothing is booked for any other.
    bool recordingScene() const { return capture && pass == 2 && capture->sceneBegun; }
    // Scene program variants: lit / litInstanced are variant 0; bit 0 leaves out
    // the shadow lookup (no shadow pass this frame), bit 1 the point lights (none
    // this frame), bit 2 rain, snow, the open sea and the thermal view (none of
    // them this frame). Each gives exactly what variant 0 gives in that case, cheaper.
    static constexpr int kNoShadowMap = 1;
    static constexpr int kNoPointLights = 2;
    static constexpr int kNoWetSeaThermal = 4;
    static constexpr int kSceneVariants = 8;
    ShaderProgram& litVariant(int variant) { return variant == 0 ? lit : litVariants_[variant - 1]; }
    ShaderProgram& litInstancedVariant(int variant) {
        return variant == 0 ? litInstanced : litInstancedVariants_[variant - 1];
    }
    // Picks the programs of this scene pass from the frame's shadow pass and lights.
    void chooseScenePrograms();

    std::vector<PointLight> shadingLights_;  // reused per frame by setLitUniforms
    std::vector<uint8_t> bloodBytes_;        // reused by uploadWaterBlood
    std::chrono::steady_clock::time_point skyClockStart_{};
    bool skyClockStarted_ = false;
    ShaderProgram litVariants_[kSceneVariants - 1];
    ShaderProgram litInstancedVariants_[kSceneVariants - 1];
    ShaderProgram waterUnshadowed_;
    ShaderProgram skyWithoutStars_;
    // The programs the scene pass draws with, chosen by beginScene.
    ShaderProgram* litScene_ = &lit;
    ShaderProgram* litInstancedScene_ = &litInstanced;
    ShaderProgram* waterScene_ = &water;
    bool shadowMapLive_ = true;    // false from skipShadowPass to the next beginShadowPass
    bool shadowMapEmpty_ = false;  // cleared by skipShadowPass and not drawn since
    bool shadowMapFull_ = false;   // the map has its full size (from the first beginShadowPass)
};
