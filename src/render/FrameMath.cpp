// Light selection, the shadow box and the sky matrices.
#include "render/FrameMath.h"

#include <algorithm>
#include <cmath>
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
    thread_local std::vector<std::pair<float, uint32_t>> keys;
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
