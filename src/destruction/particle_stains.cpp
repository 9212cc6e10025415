// Stains: the decals that blood, footprints, bullet holes and scorch marks leave
// on the terrain, walls and props. Thin flat boxes in a ring of `stainCap`
// entries: they never fade, they are overwritten in ring order once the ring is
// full, wiped by blasts, or emptied with the map. Once the ring has reached its
// budget nothing allocates: every insertion overwrites in place.
#include <cmath>

#include "destruction/ParticleSystem.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"

namespace {

constexpr float kStainThickness = 0.002f;
constexpr float kFootprintLift = 0.004f;

glm::vec4 column(const glm::vec3& v, float w = 0.0f) { return glm::vec4(v, w); }

Stain makeStain(const glm::vec3& side, const glm::vec3& normal, const glm::vec3& along, const glm::vec3& centre,
                const glm::vec3& color) {
    Stain s;
    s.model[0] = column(side);
    s.model[1] = column(normal * kStainThickness);
    s.model[2] = column(along);
    s.model[3] = column(centre, 1.0f);
    s.color = glm::vec4(color, 1.0f);
    return s;
}

}  // namespace

// Appended while the ring has room; afterwards it overwrites the slot at the
// cursor. A ring longer than a lowered budget keeps its length, and new stains
// overwrite its first `stainCap` slots.
void ParticleSystem::insertStain(const Stain& stain) {
    if (stainCap <= 0) return;
    if (int32_t(stains.size()) < stainCap) {
        stains.push_back(stain);
        return;
    }
    if (stainCursor >= uint32_t(stainCap)) stainCursor = 0;
    stains[stainCursor] = stain;
    stainCursor = (stainCursor + 1) % uint32_t(stainCap);
}

void ParticleSystem::addSplat(const glm::vec3& point, const glm::vec3& normal, float size,
                              std::optional<glm::vec3> color) {
    if (!std::isfinite(point.x + point.y + point.z)) return;
    if (!std::isfinite(size) || size <= 0.0f || size > 2.0f) return;
    const float e = glm::length(normal);
    if (!std::isfinite(e) || e < 0.5f) return;
    const glm::vec3 n = normal / e;
    FxRng& state = fxRng();

    // A frame in the surface, turned by a random angle.
    glm::vec3 t1, t2;
    crossAxes(n, t1, t2);
    const float phi = rngRange(state, 0.0f, 6.2831f);
    const glm::vec3 a = t1 * std::cos(phi) + t2 * std::sin(phi);
    const glm::vec3 b = glm::cross(n, a);

    const float width = (0.7f + 0.6f * rngFloat(state)) * size;
    const float length = (0.7f + 0.6f * rngFloat(state)) * size;
    const float lift = 0.0015f + 0.0025f * rngFloat(state);  // off the surface, against depth fighting
    const float brightness = 0.85f + 0.25f * rngFloat(state);
    const glm::vec3 c = brightness * (color ? *color : randomBloodColor());
    insertStain(makeStain(a * width, n, b * length, point + n * lift, c));

    // Blood on a wall runs down in a darker streak below the splat.
    const bool bloodLike = c.r > 2.0f * c.g && c.r > 2.0f * c.b;
    if (bloodLike && std::fabs(n.y) < 0.5f && size > 0.03f && rngFloat(state) < 0.4f) {
        const glm::vec3 down(0.0f, -1.0f, 0.0f);
        const glm::vec3 d = glm::normalize(down - n * glm::dot(n, down));
        const glm::vec3 q = glm::cross(n, d);
        const float streakWidth = (0.08f + 0.1f * rngFloat(state)) * size;
        const float streakLength = (1.2f + 2.8f * rngFloat(state)) * size;
        const float offset = (0.6f * rngFloat(state) - 0.3f) * size;
        insertStain(makeStain(q * streakWidth, n, d * streakLength,
                              point + n * 0.0035f + d * (streakLength * 0.5f) + q * offset, c * 0.62f));
    }
    stainsDirty = true;
}

void ParticleSystem::addFootprint(const glm::vec3& position, const glm::vec3& heading, const glm::vec3& color,
                                  float scale) {
    const glm::vec2 flat(heading.x, heading.z);
    const float flatLength = glm::length(flat);
    const glm::vec3 f = flatLength > 0.01f ? glm::vec3(flat.x, 0.0f, flat.y) / flatLength : glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 side(-f.z, 0.0f, f.x);
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    const glm::vec3 lift(0.0f, kFootprintLift, 0.0f);
    const float k = scale;
    insertStain(makeStain(side * (0.09f * k), up, f * (0.16f * k), position + f * (0.045f * k) + lift, color));  // sole
    insertStain(makeStain(side * (0.075f * k), up, f * (0.07f * k), position - f * (0.1f * k) + lift, color));  // heel
    stainsDirty = true;
}

void ParticleSystem::eraseStains(const glm::vec3& centre, float radius) {
    const float r2 = radius * radius;
    bool wiped = false;
    for (Stain& s : stains) {
        const glm::vec3 d = glm::vec3(s.model[3]) - centre;
        if (glm::dot(d, d) >= r2) continue;
        s.model[0] = s.model[1] = s.model[2] = glm::vec4(0.0f);
        wiped = true;
    }
    if (wiped) stainsDirty = true;
}
