// Hidden OpenGL 3.3 core window for the renderer's GL tests, made once per test
// process, plus a few GL queries the game itself never calls and read-back helpers.
#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "render/Mesh.h"
#include "render/RenderTypes.h"
#include "render/gl.h"

namespace testgl {

// True when a 3.3 core context is current and the game's entry points are loaded.
bool ensureContext();

// Queries that are not in the game's table, loaded for the tests.
extern PFNGLGETINTEGERVPROC getIntegerv;
extern PFNGLISVERTEXARRAYPROC isVertexArray;
extern PFNGLISBUFFERPROC isBuffer;
extern PFNGLGETUNIFORMIVPROC getUniformiv;
extern PFNGLGETUNIFORMFVPROC getUniformfv;
extern PFNGLSCISSORPROC scissor;
extern PFNGLISTEXTUREPROC isTexture;
extern PFNGLISFRAMEBUFFERPROC isFramebuffer;
extern PFNGLGETTEXIMAGEPROC getTexImage;

// RGBA pixels of a framebuffer, bottom row first.
std::vector<uint8_t> readPixels(uint32_t fbo, int width, int height);

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    int luminance() const { return r * 3 + g * 6 + b; }
};
Rgba pixelAt(const std::vector<uint8_t>& pixels, int width, int x, int y);

// A perspective camera at `eye` looking at `at` with +y up.
CameraView lookingCamera(const glm::vec3& eye, const glm::vec3& at, float fovDegrees, float aspect, float nearPlane,
                         float farPlane);

// A box mesh of the given size and colour, centred on the origin.
void uploadBox(Mesh& mesh, float sx, float sy, float sz, uint8_t r, uint8_t g, uint8_t b);
// A flat square on y = 0, facing up.
void uploadGround(Mesh& mesh, float half, uint8_t r, uint8_t g, uint8_t b);

} // namespace testgl
