// Light selection, the shadow box, the sky matrices and the water's shared corners.
#include "render/FrameMath.h"

#include <algorithm>
#include <cmath>
#include <bit>
#include <cstdint>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

int selectShadingLights(const std::vector<PointLight>& lights, const glm::vec3& eye, std::vector<PointLight>& out) {
    out.clear();
    if (lights.size() <= static_cast<size_t>(kMaxShadingLights)) {
        out.insert(out.end(), lights.begin(), lights.end());
        return static_cast<int>(out.size());
    }
    // Each key once (a square root per light), then a partial sort of the keys;
    // the index breaks ties so the choice never depends on the sort's whims.
    [[gnu::tls_model("initial-exec")]] thread_local std::vector<std::pair<float, uint32_t>> keys;
    keys.clear();
    for (size_t i = 0; i < lights.size(); ++i)
        keys.emplace_back(glm::length(eye - lights[i].pos) - lights[i].radius, static_cast<uint32_t>(i));
    std::partial_sort(keys.begin(), keys.begin() + kMaxShadingLights, keys.end());
    for (int i = 0; i < kMaxShadingLights; ++i) out.push_back(lights[keys[static_cast<size_t>(i)].second]);
    return kMaxShadingLights;
}

ShadowBox computeShadowBox(const glm::vec3& sunDir, const glm::vec3& focus, float halfExtent, int shadowSize) {
    ShadowBox box;
    const glm::vec3 toward = -sunDir;
    // A sun straight overhead would make the look-at's up vector parallel to the
    // view direction and the matrix NaN; any other up serves then.
    glm::vec3 up(0.0f, 1.0f, 0.0f);
    const float len = glm::length(toward);
    if (len > 0.0f && glm::length(glm::cross(toward / len, up)) < 1e-4f) up = glm::vec3(0.0f, 0.0f, 1.0f);
    box.view = glm::lookAt(glm::vec3(0.0f), toward, up);

    const glm::vec4 c = box.view * glm::vec4(focus, 1.0f);
    box.texel = 2.0f * halfExtent / static_cast<float>(shadowSize);
    const float cx = std::floor(c.x / box.texel) * box.texel;
    const float cy = std::floor(c.y / box.texel) * box.texel;
    box.centre = glm::vec2(cx, cy);
    // 80 m in front of and behind the focus along the light.
    box.proj = glm::ortho(cx - halfExtent, cx + halfExtent, cy - halfExtent, cy + halfExtent, -c.z - 80.0f, -c.z + 80.0f);
    box.viewProj = box.proj * box.view;
    return box;
}

glm::mat4 skyInverseViewProj(const CameraView& camera) {
    glm::mat4 rotation = camera.view;
    rotation[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    return glm::inverse(camera.proj * rotation);
}

glm::mat4 skyTurnMatrix(float skyTurn) {
    return glm::rotate(glm::mat4(1.0f), skyTurn, glm::vec3(0.0f, 0.6f, 0.8f));
}

bool boxOutsideFrustum(const glm::mat4& viewProj, const glm::vec3& boxMin, const glm::vec3& boxMax) {
    // Planes r3 +- r0, r3 +- r1, r3 +- r2 from the rows of the matrix, unnormalised;
    // each is tested at the box corner farthest along its normal.
    const glm::vec4 r0(viewProj[0][0], viewProj[1][0], viewProj[2][0], viewProj[3][0]);
    const glm::vec4 r1(viewProj[0][1], viewProj[1][1], viewProj[2][1], viewProj[3][1]);
    const glm::vec4 r2(viewProj[0][2], viewProj[1][2], viewProj[2][2], viewProj[3][2]);
    const glm::vec4 r3(viewProj[0][3], viewProj[1][3], viewProj[2][3], viewProj[3][3]);
    const glm::vec4 planes[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (const glm::vec4& p : planes) {
        const glm::vec3 corner(p.x >= 0.0f ? boxMax.x : boxMin.x, p.y >= 0.0f ? boxMax.y : boxMin.y,
                               p.z >= 0.0f ? boxMax.z : boxMin.z);
        if (p.x * corner.x + p.y * corner.y + p.z * corner.z + p.w < 0.0f) return true;
    }
    return false;
}

void transformBox(const glm::mat4& model, const glm::vec3& boxMin, const glm::vec3& boxMax, glm::vec3& outMin,
                  glm::vec3& outMax) {
    const glm::vec3 centre = 0.5f * (boxMin + boxMax);
    const glm::vec3 half = 0.5f * (boxMax - boxMin);
    const glm::vec3 c = glm::vec3(model * glm::vec4(centre, 1.0f));
    glm::vec3 e(0.0f);
    for (int col = 0; col < 3; ++col) e += glm::abs(glm::vec3(model[col])) * half[col];
    outMin = c - e;
    outMax = c + e;
}

unsigned facingDirections(const glm::vec3& boxMin, const glm::vec3& boxMax, const glm::vec3& eye) {
    unsigned dirs = 0;
    for (int a = 0; a < 3; ++a) {
        if (eye[a] < boxMax[a]) dirs |= 1u << (2 * a);
        if (eye[a] > boxMin[a]) dirs |= 1u << (2 * a + 1);
    }
    return dirs;
}

unsigned sunFacingDirections(const glm::vec3& towardSun) {
    constexpr float kEdgeOn = 1e-3f;
    unsigned dirs = 0;
    for (int a = 0; a < 3; ++a) {
        if (towardSun[a] < kEdgeOn) dirs |= 1u << (2 * a);
        if (towardSun[a] > -kEdgeOn) dirs |= 1u << (2 * a + 1);
    }
    return dirs;
}

void shareCorners(std::span<const glm::vec2> corners, std::vector<glm::vec2>& points, std::vector<uint32_t>& indices) {
    points.clear();
    indices.resize(corners.size());
    // An open-addressed table of point indices keyed by the corner's bits, at most
    // half full; kEmpty marks a free slot.
    constexpr uint32_t kEmpty = UINT32_MAX;
    int bits = 4;
    while ((size_t(1) << bits) < 2 * corners.size()) ++bits;
    std::vector<uint32_t> table(size_t(1) << bits, kEmpty);
    const size_t mask = table.size() - 1;
    const auto keyOf = [](const glm::vec2& p) {
        return uint64_t(std::bit_cast<uint32_t>(p.x)) << 32 | std::bit_cast<uint32_t>(p.y);
    };
    for (size_t i = 0; i < corners.size(); ++i) {
        const uint64_t key = keyOf(corners[i]);
        size_t slot = size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - bits));
        while (table[slot] != kEmpty && keyOf(points[table[slot]]) != key) slot = (slot + 1) & mask;
        if (table[slot] == kEmpty) {
            table[slot] = uint32_t(points.size());
            points.push_back(corners[i]);
        }
        indices[i] = table[slot];
    }
}
