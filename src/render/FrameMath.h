// Pure per-frame computations of the renderer, kept apart from GL so they can be
// tested and measured alone: which point lights shade the frame, where the sun's
// shadow box sits, the sky's matrices and the water's shared corners.
#pragma once
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "render/RenderTypes.h"

// The unit view direction of a yaw about +y (0 looks along +z) and a pitch up from
// the ground plane, both in radians: the convention of every camera in the game.
inline glm::vec3 directionFromAngles(float yaw, float pitch) {
    const float cp = std::cos(pitch);
    return glm::vec3(std::sin(yaw) * cp, std::sin(pitch), std::cos(yaw) * cp);
}

// Whether a box lies wholly outside one of the six planes of a view-projection
// matrix (conservative: a box near a frustum corner may count as inside). What
// such a box holds would be clipped away whole, so leaving it out of a pass
// never changes the picture.
bool boxOutsideFrustum(const glm::mat4& viewProj, const glm::vec3& boxMin, const glm::vec3& boxMax);

// The face directions (bit d for direction d of FaceGroups) that can face an eye
// from a box of faces: faces toward -a lie below boxMax[a], faces toward +a above
// boxMin[a]. Back faces are culled by the rasteriser anyway; leaving them out of
// a draw saves their vertex work, which a software rasteriser pays in full.
unsigned facingDirections(const glm::vec3& boxMin, const glm::vec3& boxMax, const glm::vec3& eye);
// The same for the sun's parallel light (toward the sun): the faces turned toward
// it, for every box alike. Nearly edge-on directions are kept.
unsigned sunFacingDirections(const glm::vec3& towardSun);

// The world box around a model-space box moved by an affine transform.
void transformBox(const glm::mat4& model, const glm::vec3& boxMin, const glm::vec3& boxMax, glm::vec3& outMin,
                  glm::vec3& outMax);

// The lit shaders take at most this many point lights.
constexpr int kMaxShadingLights = 16;

// Fills `out` with the lights to shade with: the list as given when it holds 16 or
// fewer, else the 16 whose spheres lie nearest the eye (|eye - pos| - radius) in
// ascending order. Reuses out's storage. Returns the count kept.
int selectShadingLights(const std::vector<PointLight>& lights, const glm::vec3& eye, std::vector<PointLight>& out);

// The sun's orthographic shadow box around a focus point, moved only in whole
// shadow-map texels so shadows do not shimmer while the camera moves.
struct ShadowBox {
    glm::mat4 view{1.0f};
    glm::mat4 proj{1.0f};
    glm::mat4 viewProj{1.0f};
    glm::vec2 centre{0.0f};  // light-space x, y of the box centre, a multiple of texel
    float texel = 0.0f;      // metres per shadow-map texel
};
ShadowBox computeShadowBox(const glm::vec3& sunDir, const glm::vec3& focus, float halfExtent, int shadowSize);

// inverse(projection x camera rotation): turns screen points into view directions.
glm::mat4 skyInverseViewProj(const CameraView& camera);
// The star sky's rotation with the hour, about the axis (0, 0.6, 0.8).
glm::mat4 skyTurnMatrix(float skyTurn);

// Triangle corners given one by one, as points and one index per corner: corners
// at the same point, bit for bit, share one point, kept in the order first met.
// The water's surface comes as separate triangles (six corners a grid cell); drawn
// through the indices, a software rasteriser shades each grid point about once
// instead of once per corner.
void shareCorners(std::span<const glm::vec2> corners, std::vector<glm::vec2>& points, std::vector<uint32_t>& indices);
