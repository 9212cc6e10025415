// The weapon inspection's key poses: how a full weapon is turned and shown
// when reload is pressed with nothing to reload.
#pragma once

#include <glm/glm.hpp>

constexpr float kInspectLength = 3.2f;  // s

struct InspectKey {
    float yaw = 0.0f, pitch = 0.0f, roll = 0.0f;  // radians about the camera's Y, X, Z
    glm::vec3 offset{0.0f};                       // m, camera space
};

// The pose `seconds` into the inspection, eased between the keys.
InspectKey inspectKeyAt(float seconds);
// The camera-space weapon matrix turned by that pose about the right-hand grip.
glm::mat4 inspectedWeapon(const glm::mat4& weapon, const glm::vec3& rightGrip, float seconds);
