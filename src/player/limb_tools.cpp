// Limb and spring tools (player/LimbTools.h).
#include "player/LimbTools.h"

#include <cmath>

glm::quat lookRotation(const glm::vec3& direction, const glm::vec3& hint) {
    const float length = glm::length(direction);
    // A zero (or broken) direction hangs the limb straight down.
    const glm::vec3 d = (length > 1e-8f && std::isfinite(length)) ? direction / length : glm::vec3(0.0f, -1.0f, 0.0f);
    const glm::vec3 b = -d;
    glm::vec3 h = hint - glm::dot(hint, b) * b;
    if (!(glm::length(h) >= 1e-4f)) h = glm::cross(glm::vec3(1.0f, 0.0f, 0.0f), b);
    // The world X axis along the limb as well: any axis across it will do.
    if (!(glm::length(h) >= 1e-4f)) h = glm::cross(glm::vec3(0.0f, 0.0f, 1.0f), b);
    h = glm::normalize(h);
    const glm::mat3 m(glm::cross(b, h), b, h);
    return glm::normalize(glm::quat_cast(m));
}
