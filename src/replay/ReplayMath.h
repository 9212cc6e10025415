// Pure computations of replay playback: how recorded transforms, cameras and
// sounds are blended between two stored frames. No GL, no state.
#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

// A mesh draw's transform as stored: the four columns of the affine part.
using AffineModel = glm::mat4x3;

// The 4 x 4 matrix of a stored transform (bottom row 0, 0, 0, 1).
glm::mat4 completeModel(const AffineModel& model);

// Transform between two stored draws of one mesh at blend t: a's own matrix when
// the translations lie more than 3 m apart (a cut); otherwise each axis column is
// blended and rescaled to the blended length, so rotation and scale turn without
// the box shrinking half-way, and the translation is blended plainly.
glm::mat4 interpolateDraw(const AffineModel& a, const AffineModel& b, float t);

// Shortest-path spherical blend of two unit rotations; nearly equal rotations are
// blended linearly (not renormalised).
glm::quat blendRotation(const glm::quat& a, glm::quat b, float t);

// Pitch at which recorded sounds replay at a playback speed: sqrt(speed) kept
// within 0.5 .. 1, so slow motion lowers them without turning them into rumble.
float replayPitch(float speed);

// Whether a draw of a layer shows in a pass of the replay's main lists. Layer 1 is
// the player's first-person body (only through the player's eyes), layer 2 the full
// body (only from the free camera); layer 3, the view model, is drawn apart.
bool layerShownInLists(uint8_t layer, bool following);

// A stored mesh draw identified for matching across frames: its vertex array and
// which draw of that array it is within its frame (0 for the first).
struct DrawKey {
    uint32_t vao = 0;
    uint32_t occurrence = 0;
    int32_t index = 0;
};

// For every draw of `from` (given as vertex arrays in draw order), the index of the
// draw of `to` with the same vertex array and occurrence, or -1. The key vectors
// are work areas kept by the caller so repeated matching does not allocate.
void matchDraws(const std::vector<uint32_t>& from, const std::vector<uint32_t>& to, std::vector<int32_t>& out,
                std::vector<DrawKey>& fromKeys, std::vector<DrawKey>& toKeys);
