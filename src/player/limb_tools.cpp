// Limb and spring tools (player/LimbTools.h).
#include "player/LimbTools.h"

#include <cmath>

// Builds a rotation whose local -Y axis runs along the direction. Local Z is the hint with its
// part along the limb removed, so the hint only chooses the twist about the limb and need not be
// unit length or perpendicular.
glm::quat lookRotation(const glm::vec3& direction, const glm::vec3& hint) {
    const float length = glm::length(direction);
    // A zero (or broken) direction hangs the limb straight down.
    const glm::vec3 d = (length > 1e-8f && std::isfinite(length)) ? direction / length : glm::vec3(0.0f, -1.0f, 0.0f);
    const glm::vec3 b = -d;
    glm::vec3 h = hint - glm::dot(hint, b) * b;
    // The negated test is also true for a NaN hint. For a limb hanging straight down, b is (0, 1,
    // 0) and the cross product with X gives Z.
    if (!(glm::length(h) >= 1e-4f)) h = glm::cross(glm::vec3(1.0f, 0.0f, 0.0f), b);
    // The world X axis along the limb as well: any axis across it will do.
    if (!(glm::length(h) >= 1e-4f)) h = glm::cross(glm::vec3(0.0f, 0.0f, 1.0f), b);
    h = glm::normalize(h);
    // The column order matters: b cross h completes a right-handed basis, and with the factors
    // swapped the matrix would be a reflection, which no quaternion can hold.
    const glm::mat3 m(glm::cross(b, h), b, h);
    return glm::normalize(glm::quat_cast(m));
}

#include <algorithm>

#include "people/Person.h"

namespace {
constexpr float kSpringSubStep = 1.0f / 240.0f;

// A unit vector along v, or `fallback` when v is too short or not finite.
glm::vec3 unitOr(const glm::vec3& v, const glm::vec3& fallback) {
    const float length = glm::length(v);
    return (length > 1e-6f && std::isfinite(length)) ? v / length : fallback;
}
}  // namespace

namespace {
// One spring for floats and vectors alike.
template <typename T>
void dampedSpring(T& position, T& velocity, const T& target, float k, float c, float step) {
    // At most 0.1 s is simulated per call, so a long frame costs no more than about 24 sub-steps;
    // a zero or negative step changes nothing.
    float left = std::min(0.1f, step);
    while (left > 1e-6f) {
        const float s = std::min(kSpringSubStep, left);
        // Velocity is advanced first and the position then uses the new value; this order keeps a
        // stiff spring from gaining energy as it would with the old velocity.
        velocity += ((target - position) * k - velocity * c) * s;
        position += velocity * s;
        left -= s;
    }
}
}  // namespace

void springStep(float& position, float& velocity, float target, float k, float c, float step) {
    dampedSpring(position, velocity, target, k, c, step);
}

void springStep3(glm::vec3& position, glm::vec3& velocity, const glm::vec3& target, float k, float c, float step) {
    dampedSpring(position, velocity, target, k, c, step);
}

// Turns a part and moves it so that its joint meets the parent's. The parent must already be
// posed. For a root, the position on entry is taken as the joint itself.
void attachPart(BodyPoseArrays& pose, int part, const glm::quat& q) {
    const int parent = skeletonPart(part).parent;
    pose.rotation[size_t(part)] = q;
    const glm::vec3 joint = parent < 0 ? pose.position[size_t(part)]
                                       : pose.position[size_t(parent)] + pose.rotation[size_t(parent)] * jointOffsetFromParent(part);
    pose.position[size_t(part)] = joint - q * jointOffsetInPart(part);
}

// Poses the upper arm and the part after it by the law of cosines. The pole is read as the wanted
// elbow side and written back as the unit direction used; the return value is the stretch applied
// to both bones.
float solveArmIK(const glm::vec3& fallbackPole, BodyPoseArrays& pose, int upperArm, const glm::vec3& shoulder,
                 const glm::vec3& target, glm::vec3& pole, float scale, const glm::vec3& upperHint,
                 const glm::vec3& forearmHint) {
    const int fore = upperArm + 1;
    float l1 = (skeletonPart(upperArm).pivot.y - skeletonPart(fore).pivot.y) * kSkeletonUnit * scale;
    float l2 = 0.336f * scale;
    const glm::vec3 toTarget = target - shoulder;
    float distance = glm::length(toTarget);
    if (!std::isfinite(distance)) distance = 0.0f;
    // Bones lengthen up to 35 % for a far target: with lengths totalling 0.702, a distance of 0.84
    // gives 0.84 / 0.70 = 1.2. Beyond the limit the hand stops short.
    const float stretch = std::clamp(distance / (l1 + l2 - 0.002f), 1.0f, 1.35f);
    l1 *= stretch;
    l2 *= stretch;
    const float reach = std::min(l1 + l2 - 0.001f, std::max(0.05f, distance));
    const float cosA = std::clamp((reach * reach + l1 * l1 - l2 * l2) / (2.0f * l1 * reach), -1.0f, 1.0f);
    const float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
    // A hand target on the shoulder has no direction: the arm hangs straight down.
    const glm::vec3 d = unitOr(toTarget, glm::vec3(0.0f, -1.0f, 0.0f));
    const glm::vec3 side = pole - glm::dot(pole, d) * d;
    const float sideLength = glm::length(side);
    pole = (sideLength >= 1e-4f && std::isfinite(sideLength)) ? side / sideLength : unitOr(-fallbackPole, glm::vec3(0.0f, -1.0f, 0.0f));
    const glm::vec3 elbow = shoulder + d * (l1 * cosA) + pole * (l1 * sinA);
    const glm::vec3 hand = shoulder + d * reach;
    const float lengthScale = stretch * scale;
    // Only Y is scaled, because the bone's length runs along local Y.
    auto scaledOffset = [lengthScale](int part) {
        glm::vec3 o = jointOffsetInPart(part);
        o.y *= lengthScale;
        return o;
    };
    pose.rotation[size_t(upperArm)] = lookRotation(elbow - shoulder, upperHint);
    pose.position[size_t(upperArm)] = shoulder - pose.rotation[size_t(upperArm)] * scaledOffset(upperArm);
    pose.rotation[size_t(fore)] = lookRotation(hand - elbow, forearmHint);
    pose.position[size_t(fore)] = elbow - pose.rotation[size_t(fore)] * scaledOffset(fore);
    return stretch;
}

// Returns the knee and moves the target to the nearest reachable point on its line; unlike the
// arm, the leg never stretches.
glm::vec3 solveLeg(const glm::vec3& hip, glm::vec3& target, const glm::vec3& kneeHint, const glm::vec3& fallbackHint) {
    constexpr float kBone = 0.336f;
    const glm::vec3 v = target - hip;
    float length = glm::length(v);
    if (!std::isfinite(length)) length = 0.0f;
    // A target on the hip: the leg hangs straight down.
    const glm::vec3 d = unitOr(v, glm::vec3(0.0f, -1.0f, 0.0f));
    const float reach = std::clamp(length, 0.05f, 0.671f);
    target = hip + d * reach;
    // With two equal bones the law of cosines shrinks to reach / (2 * 0.336). A reach of 0.5376
    // gives cosine 0.8 and sine 0.6, so the knee lies 0.2688 along the line and 0.2016 out from
    // it.
    const float cosA = std::clamp(reach / 0.672f, -1.0f, 1.0f);
    const float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
    const glm::vec3 across = kneeHint - glm::dot(kneeHint, d) * d;
    const glm::vec3 n = unitOr(across, fallbackHint);
    return hip + d * (kBone * cosA) + n * (kBone * sinA);
}
