/*
 * Works out melee swings, takedowns and stomps from the arguments alone; even the door's chance
 * takes its random number from the caller. A combo step picks the blade's direction, katanaBlade
 * turns that into a swing plane around the view, and the two blade tests judge points by their
 * coordinates in such a plane.
 */
#include "player/combat/MeleeRules.h"

#include <algorithm>
#include <cmath>

namespace melee {

SwingFigures swingFigures(int weaponId) {
    switch (weaponId) {
        case kKatana: return {0.30f, 0.16f, {0.85f, 0.92f, 1.0f, 1.4f}};
        case kBat: return {0.40f, 0.12f, {0.75f, 0.70f, 0.65f, 1.0f}};
        case kHammer: return {0.55f, 0.12f, {0.75f, 0.70f, 0.65f, 1.0f}};
        case kMachete: return {0.36f, -1.0f, {0.70f, 0.68f, 0.65f, 0.45f}};
        default: return {};
    }
}

int nextComboStep(int weaponId, int step) {
    // The bat alternates between 0 and 2; other weapons run 0, 1, 2 and start over.
    if (weaponId == kBat) return step == 0 ? 2 : 0;
    return (step + 1) % 3;
}

glm::vec3 swingBladeDirection(int step) {
    // The remainder keeps the sign of the step; a negative one points the blade almost straight up.
    switch (step % 3) {
        case 0: return glm::normalize(glm::vec3(0.75f, 1.0f, 0.0f));
        case 1: return glm::normalize(glm::vec3(-0.75f, 1.0f, 0.0f));
        case 2: return glm::vec3(1.0f, 0.02f, 0.0f);
        default: return glm::normalize(glm::vec3(0.12f, 1.0f, 0.0f));
    }
}

BladeCoordinates bladeCoordinates(const glm::vec3& q, const glm::vec3& f, const glm::vec3& d, const glm::vec3& n) {
    const float qf = glm::dot(q, f), qd = glm::dot(q, d);
    // The angle is 0 along d and grows toward f; the radius stays squared to save a root.
    return {std::fabs(glm::dot(q, n)), qf * qf + qd * qd, std::atan2(qf, qd)};
}

bool objectVoxelInBlade(const BladeCoordinates& c, float voxelSize, float reach) {
    // The inner limit is 0.15 squared. Voxels of 0.05 allow 0.0375 either side of the plane, and
    // very fine ones still get 0.012.
    return c.planeDistance <= std::max(0.012f, 0.75f * voxelSize) && c.radius2 >= 0.0225f &&
           c.radius2 <= reach * reach && c.angle >= -0.35f && c.angle <= 3.0f;
}

bool terrainCellInBlade(const BladeCoordinates& c, float voxelSize, float reach) {
    return c.planeDistance <= 0.5f * voxelSize && c.radius2 >= 0.0225f && c.radius2 <= reach * reach &&
           c.angle > -0.35f && c.angle < 3.0f;
}

void katanaBlade(const glm::vec3& f, int step, glm::vec3& d, glm::vec3& n) {
    glm::vec3 r(-f.z, 0.0f, f.x);
    // Looking straight up or down leaves r without length, and normalizing it would give NaN.
    r = glm::length(r) > 1e-6f ? glm::normalize(r) : glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 b = swingBladeDirection(step);
    d = glm::normalize(b.x * r + b.y * glm::cross(r, f) - b.z * f);
    n = glm::normalize(glm::cross(d, f));
}

glm::vec3 strikeAxis(int weaponId, int step, const glm::vec3& R, const glm::vec3& Up) {
    // The second remainder brings negative steps into 0 to 2, so -1 counts as 2.
    const int c = ((step % 3) + 3) % 3;
    glm::vec3 S;
    if (weaponId == kHammer || c == 0) S = 0.8f * Up + 0.6f * R;
    else if (c == 1 && weaponId != kBat) S = 0.8f * Up - 0.6f * R;
    else S = 0.02f * Up + R;
    return glm::normalize(S);
}

float sweepAngle(int k) {
    // k runs from 0 to 20, sweeping from -0.3 to 2.75 rad; 10 gives 1.225.
    const float t = float(k) / 20.0f;
    return 2.75f * t - 0.3f * (1.0f - t);
}

bool doorBreaksOff(int solidNow, int solidWhenBuilt, float u) {
    // Of 100 voxels built, 84 left raise the chance to 0.6, while 85 keep it at 0.22.
    const float chance = solidNow < solidWhenBuilt * 85 / 100 ? 0.6f : 0.22f;
    return u < chance;
}

bool takedownQualifies(const glm::vec2& d, float heading, const glm::vec2& v, float best) {
    const float o = glm::length(d);
    // The lower limit also keeps the divisions by o away from zero.
    if (o > best || o < 0.05f) return false;
    const float away = (std::sin(heading) * d.x + std::cos(heading) * d.y) / o;
    return away >= 0.7f && glm::dot(v, d) / o >= 0.7f;
}

float stompMiss(const glm::vec3& E, const glm::vec3& f, const glm::vec3& P, const glm::vec3& H) {
    // The slope limit guarantees a downward f and a nonzero divisor below; -1 means no stomp,
    // anything else is the horizontal miss.
    if (H.y < P.y - 0.8f || H.y > P.y + 0.6f || f.y > -0.45f) return -1.0f;
    const glm::vec3 meet = E + f * ((H.y - E.y) / f.y);
    const float w = glm::length(glm::vec2(meet.x - H.x, meet.z - H.z));
    const float B = glm::length(glm::vec2(P.x - H.x, P.z - H.z));
    if (B >= 1.5f) return -1.0f;
    return w;
}

}  // namespace melee
