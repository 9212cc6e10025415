// The renderer's passes for what is neither an opaque mesh nor a box instance:
// the water surface with its blood, the sight glass of the held weapon, and the
// 2-D rectangles drawn in window pixels over the finished frame.
#include "render/Renderer.h"
#include "render/FrameMath.h"

#include "render/gl.h"
#include "replay/ReplayWater.h"

#include <algorithm>
#include <array>

#include <glm/gtc/matrix_inverse.hpp>

namespace {

glm::vec3 toLinear(const glm::vec3& c) { return glm::pow(c, glm::vec3(2.2f)); }

// Blood amount as the texture's byte: clamped to 0..1, x 255, truncated. NaN
// counts as no blood.
uint8_t bloodByte(float amount) {
    if (!(amount > 0.0f)) return 0;
    if (amount >= 1.0f) return 255;
    return static_cast<uint8_t>(amount * 255.0f);
}

// Six vertices of (x, y, r, g, b, a) per rectangle.
constexpr int kFloatsPer2DVertex = 6;

} // namespace

// A surface a stored replay frame drew is handed to the replay instead of
// being refilled or deleted, so the replay never draws from a stale or deleted object.
namespace {

void handOverRecordedMesh(WaterMesh& mesh) {
    const uint64_t bytes = uint64_t(mesh.vertexCount > 0 ? mesh.vertexCount : 0) * 8u;
    if (mesh.vao && retainRecordedWaterMesh(mesh.vao, mesh.vbo, bytes)) {
        mesh.vao = 0;
        mesh.vbo = 0;
    }
}

void handOverRecordedBlood(WaterMesh& mesh) {
    const uint64_t bytes = uint64_t(mesh.bloodWidth > 0 ? mesh.bloodWidth : 0) * uint64_t(mesh.bloodHeight > 0 ? mesh.bloodHeight : 0);
    if (mesh.bloodTex && retainRecordedWaterBlood(mesh.bloodTex, bytes)) {
        mesh.bloodTex = 0;
        mesh.bloodWidth = 0;
        mesh.bloodHeight = 0;
    }
}

}  // namespace

void WaterMesh::release() {
    handOverRecordedMesh(*this);
    handOverRecordedBlood(*this);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
    if (bloodTex) glDeleteTextures(1, &bloodTex);
    *this = WaterMesh{};
}

// ---------------------------------------------------------------------------
// Water and blood
// ---------------------------------------------------------------------------

void Renderer::uploadWaterMesh(WaterMesh& waterMesh, std::span<const glm::vec2> xz) {
    handOverRecordedMesh(waterMesh);
    if (waterMesh.vao == 0) {
        glGenVertexArrays(1, &waterMesh.vao);
        glGenBuffers(1, &waterMesh.vbo);
    }
    // One buffer holds the corners' indices and, after them, the shared points:
    // the sea's grid is drawn with about one vertex a grid point instead of six a cell.
    std::vector<glm::vec2> points;
    std::vector<uint32_t> indices;
    shareCorners(xz, points, indices);
    const size_t indexBytes = indices.size() * sizeof(uint32_t);
    const size_t pointBytes = points.size() * sizeof(glm::vec2);
    glBindVertexArray(waterMesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, waterMesh.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes + pointBytes), nullptr, GL_DYNAMIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexBytes), indices.data());
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(indexBytes), static_cast<GLsizeiptr>(pointBytes),
                    points.data());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, reinterpret_cast<const void*>(indexBytes));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, waterMesh.vbo);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    waterMesh.vertexCount = static_cast<int32_t>(indices.size());
}

void Renderer::uploadWaterBlood(WaterMesh& waterMesh, std::span<const float> amounts, int width, int height) {
    if (width <= 0 || height <= 0) return;
    const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (amounts.size() < cells) return;
    bloodBytes_.resize(cells);
    std::transform(amounts.begin(), amounts.begin() + static_cast<std::ptrdiff_t>(cells), bloodBytes_.begin(),
                   bloodByte);

    handOverRecordedBlood(waterMesh);
    glActiveTexture(GL_TEXTURE2);
    // Byte rows have no padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (waterMesh.bloodTex == 0) glGenTextures(1, &waterMesh.bloodTex);
    glBindTexture(GL_TEXTURE_2D, waterMesh.bloodTex);
    if (width == waterMesh.bloodWidth && height == waterMesh.bloodHeight) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RED, GL_UNSIGNED_BYTE, bloodBytes_.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, bloodBytes_.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        waterMesh.bloodWidth = width;
        waterMesh.bloodHeight = height;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glActiveTexture(GL_TEXTURE0);
}

void Renderer::drawWater(const WaterMesh& waterMesh, const CameraView& camera, float level,
                         const glm::vec4& bloodXform, float time, std::span<const glm::vec4, kWaterRipples> ripples) {
    // Step 1: only in the scene pass.
    if (waterMesh.vertexCount == 0 || pass != 2) return;

    // Step 2: the surface is always drawn; record-only does not apply to it.
    if (recordingScene()) {
        WaterDrawRecord record;
        record.vao = waterMesh.vao;
        record.bloodTex = waterMesh.bloodTex;
        record.vertexCount = waterMesh.vertexCount;
        record.level = level;
        record.time = time;
        record.bloodXform = bloodXform;
        std::copy(ripples.begin(), ripples.end(), record.ripples);
        capture->waterDraws.push_back(record);
    }

    // Step 3: the lighting set, then the water's own uniforms.
    ShaderProgram& program = *waterScene_;
    setLitUniforms(program, camera);
    // The live ripples first, in their order, so the shaders stop at the first
    // empty slot; the empty slots add nothing wherever they stand.
    std::array<glm::vec4, kWaterRipples> live{};
    int liveCount = 0;
    for (const glm::vec4& r : ripples)
        if (r.w > 0.0f) live[size_t(liveCount++)] = r;
    glUniform4fv(program.uniform("uRipples"), kWaterRipples, &live[0].x);
    program.setInt("uRippleCount", liveCount);
    program.setFloat("uLevel", level);
    program.setFloat("uTime", time);
    program.setInt("uBlood", 2);
    program.setVec4("uBloodXform", bloodXform);

    // Step 4: the blood beside the shadow map on unit 0.
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, waterMesh.bloodTex);
    glActiveTexture(GL_TEXTURE0);

    // Step 5: blended over the scene, both sides, without writing depth.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(waterMesh.vao);
    glDrawElements(GL_TRIANGLES, waterMesh.vertexCount, GL_UNSIGNED_INT, nullptr);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// ---------------------------------------------------------------------------
// Sight glass
// ---------------------------------------------------------------------------

void Renderer::drawSightGlass(const CameraView& camera, const glm::mat4& model, const glm::vec3& minCorner,
                              const glm::vec3& maxCorner, int reticle, float brightness) {
    // Step 1: scene pass only, never in thermal view, never recorded.
    if (pass != 2 || thermal != 0) return;

    // Step 2: where the weapon points, in camera space.
    const glm::mat4 modelView = camera.view * model;
    sightGlass.use();
    sightGlass.setMat4("uViewProj", camera.proj * camera.view);
    sightGlass.setMat4("uModel", model);
    sightGlass.setVec3("uMin", minCorner);
    sightGlass.setVec3("uMax", maxCorner);
    sightGlass.setMat4("uInvProj", glm::inverse(camera.proj));
    sightGlass.setMat4("uInvView", glm::inverse(camera.view));
    sightGlass.setVec3("uAxis", glm::normalize(-glm::vec3(modelView[2])));
    sightGlass.setVec3("uRight", glm::normalize(glm::vec3(modelView[0])));
    sightGlass.setVec3("uUp", glm::normalize(glm::vec3(modelView[1])));
    sightGlass.setInt("uReticle", reticle);
    sightGlass.setFloat("uBright", brightness);
    sightGlass.setVec3("uSunDir", sunDir);
    sightGlass.setVec3("uSunColor", env.sunColor);
    sightGlass.setVec3("uSkyColor", toLinear(env.skyColor) * 1.1f);
    sightGlass.setVec3("uGroundColor", toLinear(env.groundColor));
    sightGlass.setFloat("uAmbient", env.ambient);

    // Step 3: the glass adds its light and lets the scene through by its alpha.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(quadVao);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
}

// ---------------------------------------------------------------------------
// 2-D overlay
// ---------------------------------------------------------------------------

void Renderer::begin2D(int width, int height) {
    screenWidth = width;
    screenHeight = height;
    screenVerts.clear();
}

void Renderer::addRect2D(float x, float y, float w, float h, const glm::vec4& color) {
    const float corners[6][2] = {{x, y}, {x, y + h}, {x + w, y + h}, {x, y}, {x + w, y + h}, {x + w, y}};
    for (const auto& c : corners) {
        screenVerts.insert(screenVerts.end(), {c[0], c[1], color.r, color.g, color.b, color.a});
    }
}

void Renderer::flush2D() {
    if (screenVerts.empty() || screenWidth <= 0 || screenHeight <= 0) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Coordinates are window pixels, whatever size the last pass drew at.
    glViewport(0, 0, screenWidth, screenHeight);
    screen.use();
    screen.setVec2("uScreen", glm::vec2(static_cast<float>(screenWidth), static_cast<float>(screenHeight)));
    glBindVertexArray(screenVao);
    glBindBuffer(GL_ARRAY_BUFFER, screenVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(screenVerts.size() * sizeof(float)), screenVerts.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(screenVerts.size() / kFloatsPer2DVertex));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
}
