// The shared hidden window of the GL tests.
#include "gl_context.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <glm/gtc/matrix_transform.hpp>

namespace testgl {

// Opens one hidden GLFW window with an OpenGL 3.3 core context, shares it between the tests of a
// process, and offers helpers for drawing simple shapes and checking the result. ensureContext has
// to succeed first: it makes the context current and fills the query pointers below, which are
// null until then. Meshes and read-backs depend on that context, while pixelAt and lookingCamera
// only compute. readPixels and pixelAt agree on one layout, four bytes per pixel with the bottom
// row first, so the output of one feeds the other.
PFNGLGETINTEGERVPROC getIntegerv = nullptr;
PFNGLISVERTEXARRAYPROC isVertexArray = nullptr;
PFNGLISBUFFERPROC isBuffer = nullptr;
PFNGLGETUNIFORMIVPROC getUniformiv = nullptr;
PFNGLGETUNIFORMFVPROC getUniformfv = nullptr;
PFNGLSCISSORPROC scissor = nullptr;
PFNGLISTEXTUREPROC isTexture = nullptr;
PFNGLISFRAMEBUFFERPROC isFramebuffer = nullptr;
PFNGLGETTEXIMAGEPROC getTexImage = nullptr;

namespace {

// Doubles as the sign that a window was made: while it is null, ensureContext runs the full
// set-up.
GLFWwindow* window = nullptr;

GLFWwindow* openWindow(int samples) {
    // GLFW keeps hints from one window to the next, so the reset lets a second attempt start from
    // the same state as the first.
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    // macOS grants a core context of this version only when forward compatibility is asked for.
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_SAMPLES, samples);
    return glfwCreateWindow(64, 64, "render test", nullptr, nullptr);
}

// The window lives until the process ends. glfwTerminate is deliberately not
// called: it unloads the GL driver, and the driver's own small leaks would then
// be reported without library names that the leak suppressions could match.

template <class F>
void loadQuery(F& slot, const char* name) {
    // GLFW looks names up in the current context, so this must run after glfwMakeContextCurrent.
    // The pointer type F is deduced from the slot, which keeps the cast in step with the
    // declaration.
    slot = reinterpret_cast<F>(glfwGetProcAddress(name));
}

} // namespace

bool ensureContext() {
    // Later calls only make the context current again and reload the game's table; the query
    // pointers keep the values from the first call.
    if (window) {
        glfwMakeContextCurrent(window);
        return loadGlFunctions(reinterpret_cast<GlProcLookup>(glfwGetProcAddress));
    }
    // Software rasterising on the calling thread: the tiny test images gain nothing
    // from worker threads, and the leak checker's exit scan is unreliable while
    // the driver's threads still run.
    setenv("LP_NUM_THREADS", "0", 0);
    if (!glfwInit()) return false;
    // Without multisampling on a display that cannot give it.
    window = openWindow(4);
    if (!window) window = openWindow(0);
    // The pointer is still null here, so the next call tries the whole set-up again.
    if (!window) return false;
    glfwMakeContextCurrent(window);
    if (!loadGlFunctions(reinterpret_cast<GlProcLookup>(glfwGetProcAddress))) return false;
    loadQuery(getIntegerv, "glGetIntegerv");
    loadQuery(isVertexArray, "glIsVertexArray");
    loadQuery(isBuffer, "glIsBuffer");
    loadQuery(getUniformiv, "glGetUniformiv");
    loadQuery(getUniformfv, "glGetUniformfv");
    loadQuery(scissor, "glScissor");
    loadQuery(isTexture, "glIsTexture");
    loadQuery(isFramebuffer, "glIsFramebuffer");
    loadQuery(getTexImage, "glGetTexImage");
    return true;
}

// Leaves framebuffer 0 bound, so a test that goes on drawing into its own target must bind it
// again. The pack alignment goes back to GL's default of 4.
std::vector<uint8_t> readPixels(uint32_t fbo, int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return pixels;
}

Rgba pixelAt(const std::vector<uint8_t>& pixels, int width, int x, int y) {
    // The height is not passed in but follows from the buffer: 16384 bytes at width 64 are 4096
    // pixels, hence 64 rows. A wrong width therefore shifts both the bounds and the pixel that is
    // read.
    const int height = static_cast<int>(pixels.size() / 4) / width;
    if (x < 0 || y < 0 || x >= width || y >= height) {
        // Records a failure without ending the test; the caller gets an all-zero colour and
        // carries on.
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") lies outside the " << width << "x" << height << " image";
        return {};
    }
    // For x = 8, y = 56 and width 64 the offset is (56 * 64 + 8) * 4 = 14368.
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void uploadBox(Mesh& mesh, float sx, float sy, float sz, uint8_t r, uint8_t g, uint8_t b) {
    const UnitCube cube = buildUnitCube();
    std::vector<Vertex20> vertices(24);
    for (int i = 0; i < 24; ++i) {
        // Each source vertex is six floats, position then normal. Only the position is scaled: the
        // faces stay square to the axes, so their normals hold for any positive size.
        const float* v = &cube.vertices[i * 6];
        Vertex20& out = vertices[static_cast<size_t>(i)];
        out.pos[0] = v[0] * sx;
        out.pos[1] = v[1] * sy;
        out.pos[2] = v[2] * sz;
        // Packs a unit normal into signed bytes: 1.0 becomes 127 and -1.0 becomes -127.
        for (int k = 0; k < 3; ++k) out.normal[k] = static_cast<int8_t>(v[3 + k] * 127.0f);
        out.color[0] = r;
        out.color[1] = g;
        out.color[2] = b;
        out.ao = 255;
    }
    std::vector<uint32_t> indices(cube.indices, cube.indices + 36);
    mesh.upload(vertices, indices);
}

void uploadGround(Mesh& mesh, float half, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<Vertex20> vertices(4);
    // The corners run round the square, and the two triangles share the diagonal from corner 0 to
    // corner 2. Going +x and then -z gives a cross product along +y, in line with the normal;
    // another corner order could turn a triangle face down. The side is twice `half`.
    const float corners[4][2] = {{-half, half}, {half, half}, {half, -half}, {-half, -half}};
    for (int i = 0; i < 4; ++i) {
        Vertex20& v = vertices[static_cast<size_t>(i)];
        v.pos[0] = corners[i][0];
        v.pos[1] = 0.0f;
        v.pos[2] = corners[i][1];
        v.normal[1] = 127;
        v.color[0] = r;
        v.color[1] = g;
        v.color[2] = b;
        v.ao = 255;
    }
    // Counter-clockwise seen from above.
    mesh.upload(vertices, std::vector<uint32_t>{0, 1, 2, 0, 2, 3});
}

// The line of sight must not run parallel to +y, or lookAt has no sideways axis to build from. The
// field of view is the vertical one, and nearPlane must be above zero for the perspective divide.
CameraView lookingCamera(const glm::vec3& eye, const glm::vec3& at, float fovDegrees, float aspect, float nearPlane,
                         float farPlane) {
    CameraView c;
    c.eye = eye;
    c.view = glm::lookAt(eye, at, glm::vec3(0.0f, 1.0f, 0.0f));
    c.proj = glm::perspective(glm::radians(fovDegrees), aspect, nearPlane, farPlane);
    return c;
}

} // namespace testgl
