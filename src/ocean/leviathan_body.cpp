// The sea monster's record, its spine and its body segments (ocean/Leviathan.h).
#include "ocean/Leviathan.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include <glm/geometric.hpp>

#include "voxel/Random.h"

namespace {

// One record per live World (see ocean/Leviathan.h).
std::unordered_map<const World*, std::unique_ptr<Leviathan>>& leviathanStates() {
    static std::unordered_map<const World*, std::unique_ptr<Leviathan>> states;
    return states;
}

// The body's width profile along its length, t = 0 at the neck, 1 at the tail.
float bodyBreadth(float t) {
    // Both branches give 1.0 at t = 0.2, so the width has no step there: it grows from 0.8 at the
    // neck, then tapers to 0.07. The max keeps rounding near t = 1 from handing pow a negative
    // base, which would yield NaN.
    if (t < 0.2f) return 0.8f + t;
    return 0.07f + 0.93f * std::pow(std::max(1.0f - (t - 0.2f) / 0.8f, 0.0f), 0.75f);
}

}  // namespace

// The record is made on first use and held by pointer, so references stay valid when the map
// grows, until dropLeviathanState erases it. The key is the World's address: a record left behind
// would pass to a later World at that address.
Leviathan& leviathanState(World& world) {
    std::unique_ptr<Leviathan>& state = leviathanStates()[&world];
    if (!state) state = std::make_unique<Leviathan>();
    return *state;
}

// The cast only serves to form the key; this overload too creates a missing record.
const Leviathan& leviathanState(const World& world) { return leviathanState(const_cast<World&>(world)); }

void dropLeviathanState(const World& world) { leviathanStates().erase(&world); }

// Keeps the low 24 bits, which a float holds exactly, so the result is at least 0 and strictly
// below 1.
float leviathanHash01(uint32_t x) {
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return float(x & 0xFFFFFFu) / 16777216.0f;
}

glm::mat4 frameMatrix(const BodySegment& segment) {
    return glm::mat4(glm::vec4(segment.right, 0.0f), glm::vec4(segment.up, 0.0f), glm::vec4(segment.forward, 0.0f),
                     glm::vec4(segment.centre, 1.0f));
}

// A nearly vertical v has no usable heading, so +z is returned instead of dividing by almost zero.
glm::vec3 flatDirection(const glm::vec3& v) {
    const glm::vec3 flat(v.x, 0.0f, v.z);
    const float length = glm::length(flat);
    return length > 0.001f ? flat / length : glm::vec3(0.0f, 0.0f, 1.0f);
}

// Point 0 is the head and later points trail behind it; dir must be unit length for the spacing to
// hold.
void buildStraightSpine(std::vector<glm::vec3>& spine, const glm::vec3& head, const glm::vec3& dir) {
    spine.resize(kLeviathanSpinePoints);
    for (int k = 0; k < kLeviathanSpinePoints; ++k) spine[size_t(k)] = head - kLeviathanSpineStep * float(k) * dir;
}

void updateLeviathanBody(Leviathan& monster) {
    const glm::vec3 dir = monster.dir;

    // Roll axis: kept square to the swimming direction, never vanishing, and
    // easing back toward level while the monster is not swimming steeply.
    glm::vec3 roll = monster.right - glm::dot(monster.right, dir) * dir;
    // Reached when right lies along dir. The 0.001 keeps this nonzero for a vertical dir: (0, 1,
    // 0) gives +x once normalized.
    if (glm::length(roll) < 0.001f) roll = glm::vec3(dir.z + 0.001f, 0.0f, -dir.x);
    roll = glm::normalize(roll);
    // Below 0.93 the horizontal part of a unit dir is at least 0.37 long, so normalizing it is
    // sound. The 8% blend is per call, not per second.
    if (std::abs(dir.y) < 0.93f) {
        const glm::vec3 level = glm::normalize(glm::vec3(dir.z, 0.0f, -dir.x));
        roll = glm::normalize(0.08f * level + 0.92f * roll);
    }
    monster.right = roll;

    monster.headSegment = BodySegment{monster.head, roll, glm::cross(dir, roll), dir, kLeviathanHeadRadius};

    monster.segments.resize(kLeviathanSegments);
    if (monster.spine.size() < size_t(kLeviathanSpinePoints)) return;
    glm::vec3 side = roll;
    for (int i = 0; i < kLeviathanSegments; ++i) {
        const glm::vec3 p = monster.spine[size_t(i)];
        const glm::vec3 q = monster.spine[size_t(i) + 1];
        const float t = float(i) / float(kLeviathanSegments - 1);
        const float gap = glm::length(p - q);
        const glm::vec3 f = gap > 1e-4f ? (p - q) / gap : dir;
        // Side carries over from the previous segment and is only squared to the new direction, so
        // the frames follow bends without sudden twists.
        side -= glm::dot(side, f) * f;
        const float sideLength = glm::length(side);
        side = sideLength < 1e-4f ? monster.right : side / sideLength;
        // The swimming wave: small at the neck, up to 3.65 m at the tail.
        const float wave = std::sin(monster.swimPhase - 6.5f * t) * (0.25f + 3.4f * t * t);
        BodySegment& segment = monster.segments[size_t(i)];
        // The wave shifts only the drawn centre; the spine stays as it is, so the sway never
        // accumulates.
        segment.centre = 0.5f * (p + q) + side * wave;
        segment.right = side;
        segment.up = glm::cross(f, side);
        segment.forward = f;
        segment.radius = 2.9f * bodyBreadth(t) * (0.94f + 0.12f * leviathanHash01(1401181143u * uint32_t(i) - 626627309u));
    }
}

void wakeStalkingLeviathan(Leviathan& monster) {
    // Resetting comes first, since it wipes every field set below.
    monster = Leviathan{};
    monster.active = true;
    monster.state = LeviathanState::Stalk;
    monster.timer = 90.0f + 10.0f * rngFloat(rng());
    monster.speed = 5.0f;
    monster.groanTimer = 11.0f + 4.0f * rngFloat(rng());
    monster.side = rngFloat(rng()) < 0.5f ? 1.0f : -1.0f;
    const float angle = 6.2831f * rngFloat(rng());
    monster.head = glm::vec3(45.0f * std::cos(angle), 310.0f, 45.0f * std::sin(angle));
    // A tangent to the 45-wide circle, its sense set by side: angle 0 and side 1 give head (45,
    // 310, 0) and dir +z.
    monster.dir = glm::vec3(-std::sin(angle) * monster.side, 0.0f, std::cos(angle) * monster.side);
    buildStraightSpine(monster.spine, monster.head, monster.dir);
    updateLeviathanBody(monster);
}
