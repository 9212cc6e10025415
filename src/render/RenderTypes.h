// Plain records the renderer is fed with every frame (lighting, lights, camera)
// and the capture block the replay recorder has it fill.
//
// Colours of RenderEnv are display-space 0..1 unless marked linear; the shaders
// raise them to 2.2 to light them.
#pragma once
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "render/Mesh.h"

// The lighting and atmosphere of one frame.
struct RenderEnv {
    glm::vec3 sunDir = glm::normalize(glm::vec3(0.45f, 0.8f, 0.3f)); // toward the sun (or moon at night)
    glm::vec3 sunColor{1.35f, 1.25f, 1.1f};   // linear colour and strength
    glm::vec3 skyColor{0.55f, 0.62f, 0.75f};
    glm::vec3 groundColor{0.35f, 0.3f, 0.27f};
    glm::vec3 fogColor{0.62f, 0.72f, 0.85f};  // also the clear colour, unconverted
    float ambient = 1.0f;
    float fogDensity = 0.012f;                // per metre
    bool shadows = true;
    float stars = 0.0f;                       // stars and milky way strength, 0 = none
    float skyTurn = 0.0f;                     // rotation of the star sky, radians
    glm::vec3 skySunDir{0.0f, 1.0f, 0.0f};    // where the sun disc is drawn
    glm::vec3 moonDir{0.0f, 1.0f, 0.0f};
    glm::vec4 sunDisc{0.0f};                  // rgb and visibility (a = 0: not drawn)
    glm::vec4 moonDisc{0.0f};
};

struct PointLight {
    glm::vec3 pos{0.0f};
    glm::vec3 color{1.0f};  // linear, may exceed 1
    float radius = 1.0f;    // metres; the light reaches zero here
};

// The one spot light of a frame (flashlight, vehicle lights).
struct SpotLight {
    bool on = false;
    glm::vec3 pos{0.0f};
    glm::vec3 dir{0.0f, 0.0f, -1.0f};  // need not be normalised
    glm::vec3 color{1.0f};
    float innerCos = 0.95f;  // full strength inside
    float outerCos = 0.85f;  // zero outside
    float range = 25.0f;
};

// The camera of a pass.
struct CameraView {
    glm::vec3 eye{0.0f};
    glm::mat4 view{1.0f};
    glm::mat4 proj{1.0f};
};

// ---------------------------------------------------------------------------
// Replay capture block
// ---------------------------------------------------------------------------

struct MeshDrawRecord {
    uint32_t vao = 0;
    uint32_t indexCount = 0;
    glm::mat4 model{1.0f};
    glm::vec3 tint{1.0f};
    uint8_t layer = 0;
    glm::vec3 boundsMin{0.0f};  // the mesh's box, model space
    glm::vec3 boundsMax{0.0f};
    // Face groups of a mesh drawn by direction (Renderer::drawMeshFaces); all
    // zero for any other mesh.
    FaceGroups faceGroups{};
};

struct InstancedDrawRecord {
    uint32_t vao = 0;
    int32_t version = 0;
    bool hasData = false;
    uint8_t layer = 0;
    std::vector<ModelInstance> data;  // empty unless hasData
};

// Ripples the water pass takes: (x, z, age in seconds, strength); strength <= 0
// marks an empty slot.
constexpr int kWaterRipples = 24;

// A water surface draw; filled by the water pass.
struct WaterDrawRecord {
    uint32_t vao = 0;
    uint32_t bloodTex = 0;
    int32_t vertexCount = 0;
    float level = 0.0f;
    float time = 0.0f;
    glm::vec4 bloodXform{0.0f};
    glm::vec4 ripples[kWaterRipples] = {};
};

// What the frame being recorded drew. The replay recorder owns it and clears it
// per recorded frame (all but savedInstances, which lives as long as the
// recording); the renderer only appends.
struct RenderCapture {
    uint8_t layer = 0;        // copied into every recorded draw
    bool recordOnly = false;  // scene draws are recorded but not drawn
    bool sceneBegun = false;  // set by Renderer::beginScene
    CameraView camera;
    RenderEnv env;
    std::vector<PointLight> lights;  // the whole list as set, not cut to 16
    SpotLight spot;
    float wet = 0.0f;
    float snow = 0.0f;
    glm::vec4 sea{0.0f};
    glm::vec3 seaColor{0.0f};
    std::vector<MeshDrawRecord> meshDraws;
    std::vector<InstancedDrawRecord> instancedDraws;
    std::vector<uint32_t> shadowCasters;  // instanced vertex arrays of the shadow pass
    std::vector<WaterDrawRecord> waterDraws;
    std::vector<std::pair<uint32_t, int32_t>> savedInstances;  // (vao, version) already held
};
