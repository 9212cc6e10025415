// The angles of a swing-twist joint's rotation in constraint space (x the twist
// axis, y the normal axis, z the plane axis): the swing about the normal and
// plane axes and the twist about x. Shared by the joint tests.
#pragma once

#include <cmath>

#include <glm/gtc/quaternion.hpp>

struct SwingTwistAngles {
    float normal = 0.0f, plane = 0.0f, twist = 0.0f;
};

inline SwingTwistAngles swingTwistAngles(glm::quat q) {
    if (q.w < 0.0f) q = -q;
    const glm::quat twist = glm::normalize(glm::quat(q.w, q.x, 0.0f, 0.0f));
    const glm::quat swing = q * glm::inverse(twist);
    const float s = glm::length(glm::vec3(swing.x, swing.y, swing.z));
    const float angle = 2.0f * std::atan2(s, swing.w);
    SwingTwistAngles a;
    if (s > 1e-7f) {
        a.normal = angle * swing.y / s;
        a.plane = angle * swing.z / s;
    }
    a.twist = 2.0f * std::atan2(twist.x, twist.w);
    return a;
}
