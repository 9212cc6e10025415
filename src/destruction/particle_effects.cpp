// Impact effects by surface and the effect shapes of gunfire and blasts.
//
// An impact is dust puffs tinted with the struck surface, then a burst whose
// make-up depends on the kind of surface (clods, chips, sparks, splinters,
// shards), all ordinary particles under the particle budget, plus a flash cube
// for sparks. Effect shapes are brief coloured boxes (muzzle and blast flashes,
// shock rings, bullet streaks, long-shot trails, blade trails) that the update
// ages and the upload narrows as they die.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "destruction/ParticleSystem.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"

namespace {

constexpr float kTwoPi = 6.2831f;
// Past this, a ring's segment count is kept (a radius that large is a caller's fault).
constexpr float kMaxRingSegments = 100000.0f;
constexpr float kMaxStrength = 1000.0f;

// A cube of edge `scale` turned by a random rotation (three Euler angles in [0, 6.28)).
glm::mat4 randomCube(const glm::vec3& centre, float scale) {
    FxRng& state = fxRng();
    const glm::vec3 euler(rngRange(state, 0.0f, 6.28f), rngRange(state, 0.0f, 6.28f), rngRange(state, 0.0f, 6.28f));
    return glm::scale(glm::translate(glm::mat4(1.0f), centre) * glm::mat4_cast(glm::quat(euler)), glm::vec3(scale));
}

// A direction n + k u with a fresh random unit vector u, normalised.
glm::vec3 scattered(const glm::vec3& n, float k) { return glm::normalize(n + k * randomUnitVector(fxRng())); }

// A box along unit direction d with the cross axes c1, c2 of d (crossAxes).
glm::mat4 boxAlong(const glm::vec3& centre, const glm::vec3& d, const glm::vec3& c1, const glm::vec3& c2, float length,
                   float width) {
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(c1 * width, 0.0f);
    m[1] = glm::vec4(c2 * width, 0.0f);
    m[2] = glm::vec4(d * length, 0.0f);
    m[3] = glm::vec4(centre, 1.0f);
    return m;
}

}  // namespace

void ParticleSystem::addFx(const glm::mat4& model, const glm::vec4& color, float life, float maxLife) {
    FxShape shape;
    shape.instance.model = model;
    shape.instance.color = color;
    shape.life = life;
    shape.maxLife = maxLife;
    fxShapes.push_back(shape);
}

void ParticleSystem::addFxAlong(const glm::vec3& centre, const glm::vec3& d, float length, float width,
                                const glm::vec4& color, float life, float maxLife) {
    glm::vec3 c1, c2;
    crossAxes(d, c1, c2);
    addFx(boxAlong(centre, d, c1, c2, length, width), color, life, maxLife);
}

// ---------------------------------------------------------------------------
// Impacts
// ---------------------------------------------------------------------------
namespace {

// The particles of an impact in the order they are drawn, all on the
// looks-only source: a full budget skips them without moving any gameplay draw.
void impactParticles(ParticleSystem& ps, const glm::vec3& point, const glm::vec3& normal, const glm::vec3& c,
                     uint32_t kind, float s) {
    FxRng& state = fxRng();
    const auto r = [&state] { return rngFloat(state); };
    const glm::vec3& n = normal;
    const glm::vec3 p0 = point + normal * 0.02f;
    const auto particle = [&](const glm::vec3& velocity, const glm::vec3& color, float size, float life, float gravity,
                              bool emissive) {
        ps.spawnParticle(p0, velocity, color, size, false, gravity, emissive, life);
    };

    // 1. Dust puffs in the surface's colour.
    const int puffs = kind == SurfaceKind::Metal ? 2 : 2 + int(4.0f * s);
    for (int i = 0; i < puffs; ++i) {
        const glm::vec3 color = (c * 0.65f + 0.21f) * (0.85f + 0.25f * r());
        const glm::vec3 velocity = randomUnitVector(state) * 0.4f + n * (0.3f + 0.7f * r());
        const float size = (0.03f + 0.04f * r()) * (0.7f + 0.3f * s);
        particle(velocity, color, size, 0.5f + 0.7f * r(), -0.05f, false);
    }

    // 2. Sparks off hard surfaces (their flash is the caller's).
    if (kind == SurfaceKind::Stone || kind == SurfaceKind::Metal || kind == SurfaceKind::Glass) {
        const int sparks = kind == SurfaceKind::Metal ? 10 : 4;
        for (int i = 0; i < sparks; ++i) {
            const glm::vec3 color = kind == SurfaceKind::Glass ? glm::vec3(0.8f, 0.9f, 1.0f)
                                                               : glm::vec3(1.0f, 0.6f + 0.25f * r(), 0.3f);
            particle(scattered(n, 0.8f) * (2.0f + 4.0f * r()), color, 0.005f + 0.005f * r(), 0.1f + 0.2f * r(), 1.0f, true);
        }
    }

    // 3. The burst of the surface's own kind.
    switch (kind) {
        case SurfaceKind::Earth: {
            const glm::vec3 dirt = c * 0.45f + glm::vec3(0.198f, 0.143f, 0.088f);
            const glm::vec3 thrown = glm::normalize(n * 0.6f + glm::vec3(0.0f, 0.8f, 0.0f));  // up even from a wall
            const int clods = 6 + int(16.0f * s);
            for (int i = 0; i < clods; ++i) {
                const glm::vec3 color = (i % 3 == 0 ? c : dirt) * (0.6f + 0.4f * r());
                particle(scattered(thrown, 0.3f) * (3.0f + 5.0f * r()), color, 0.02f + 0.025f * r(), 0.6f + 0.5f * r(),
                         1.0f, false);
            }
            const glm::vec3 cloud(0.6f * dirt.r + 0.22f, 0.6f * dirt.g + 0.2f, 0.6f * dirt.b + 0.168f);
            for (int i = 0; i < 6; ++i) {
                const glm::vec3 velocity =
                    randomUnitVector(state) * 0.7f + n * (0.2f + 0.6f * r()) + glm::vec3(0.0f, 0.3f + 0.9f * r(), 0.0f);
                particle(velocity, cloud, 0.08f + 0.06f * r(), 1.0f + 0.8f * r(), -0.02f, false);
            }
            break;
        }
        case SurfaceKind::Stone: {
            const int chips = 3 + int(6.0f * s);
            for (int i = 0; i < chips; ++i) {
                particle(scattered(n, 0.9f) * (2.0f + 3.0f * r()), c * (0.7f + 0.35f * r()), 0.01f + 0.012f * r(),
                         0.6f + 0.5f * r(), 1.0f, false);
            }
            for (int i = 0; i < 3; ++i) {
                particle(randomUnitVector(state) * 0.3f + n * (0.2f + 0.3f * r()), c * 0.5f + 0.375f,
                         0.07f + 0.05f * r(), 1.4f + 0.8f * r(), -0.01f, false);
            }
            break;
        }
        case SurfaceKind::Metal: {
            for (int i = 0; i < 12; ++i) {
                const glm::vec3 color(1.0f, 0.7f + 0.25f * r(), 0.3f + 0.3f * r());
                particle(scattered(n, 1.1f) * (3.0f + 5.0f * r()), color, 0.004f + 0.004f * r(), 0.25f + 0.35f * r(),
                         1.4f, true);
            }
            break;
        }
        case SurfaceKind::Wood: {
            for (int i = 0; i < 5; ++i) {
                particle(scattered(n, 0.7f) * (1.5f + 2.5f * r()), c * (0.9f + 0.4f * r()), 0.008f + 0.008f * r(),
                         0.4f + 0.5f * r(), 1.0f, false);
            }
            const glm::vec3 pale(0.6f * c.r + 0.34f, 0.6f * c.g + 0.288f, 0.6f * c.b + 0.2f);
            const int splinters = 3 + int(7.0f * s);
            for (int i = 0; i < splinters; ++i) {
                particle(scattered(n, 0.6f) * (2.0f + 3.0f * r()), pale * (0.9f + 0.25f * r()), 0.012f + 0.014f * r(),
                         0.6f + 0.6f * r(), 1.0f, false);
            }
            break;
        }
        case SurfaceKind::Glass: {
            for (int i = 0; i < 14; ++i) {
                particle(scattered(n, 1.0f) * (1.0f + 3.0f * r()), glm::vec3(0.75f, 0.88f, 1.0f), 0.006f + 0.008f * r(),
                         0.5f + 0.6f * r(), 1.0f, i % 3 == 0);  // a glint on every third shard
            }
            break;
        }
        default: break;  // dust puffs only
    }
}

}  // namespace

void ParticleSystem::spawnImpactEffect(const glm::vec3& point, const glm::vec3& normal, const glm::vec3& c,
                                       uint32_t kind, float strength) {
    // Counts are whole numbers of the strength: a broken one counts as 0 and a huge
    // one is kept where the conversion stays defined.
    const float s = std::isfinite(strength) ? std::clamp(strength, -kMaxStrength, kMaxStrength) : 0.0f;
    if (particleCount() < particleCap) impactParticles(*this, point, normal, c, kind, s);

    // A small flash off hard surfaces, a bright one off metal.
    const glm::vec3 p0 = point + normal * 0.02f;
    if (kind == SurfaceKind::Stone || kind == SurfaceKind::Metal || kind == SurfaceKind::Glass) {
        const float edge = kind == SurfaceKind::Metal ? 0.05f : 0.03f;
        addFx(glm::scale(glm::translate(glm::mat4(1.0f), p0), glm::vec3(edge)), glm::vec4(1.0f, 0.85f, 0.5f, 3.0f), 0.04f,
              0.04f);
    }
    if (kind == SurfaceKind::Metal) {
        addFx(glm::scale(glm::translate(glm::mat4(1.0f), p0), glm::vec3(0.09f)), glm::vec4(1.0f, 0.95f, 0.8f, 4.0f), 0.05f,
              0.05f);
    }
}

// ---------------------------------------------------------------------------
// Effect shapes
// ---------------------------------------------------------------------------
void ParticleSystem::spawnBlastFlash(const glm::vec3& centre, float size) {
    FxRng& state = fxRng();
    for (int i = 0; i < 3; ++i) {
        const float scale = (0.6f + 0.6f * rngFloat(state)) * size;
        const glm::vec4 color(1.0f, 0.55f + 0.25f * rngFloat(state), 0.2f, 3.0f);
        addFx(randomCube(centre, scale), color, 0.04f, 0.0f);
    }
}

void ParticleSystem::spawnMuzzleFlash(const glm::vec3& muzzle, const glm::vec3& direction, float size) {
    const float dl = glm::length(direction);
    if (!(dl > 0.0f) || !std::isfinite(dl)) return;
    FxRng& state = fxRng();
    const auto r = [&state] { return rngFloat(state); };
    const glm::vec3 d = direction / dl;
    const float w = 14.0f * size;

    addFx(randomCube(muzzle + d * (0.05f * w), 0.14f * w), glm::vec4(1.0f, 0.95f, 0.75f, 3.0f), 0.05f, 0.05f);  // core
    const glm::vec4 jet(1.0f, 0.55f + 0.2f * r(), 0.2f, 3.0f);
    const float jetLength = (0.35f + 0.15f * r()) * w;
    addFxAlong(muzzle + d * (jetLength * 0.5f), d, jetLength, 0.045f * w, jet, 0.05f, 0.05f);

    // Four petals around the jet.
    glm::vec3 c1, c2;
    crossAxes(d, c1, c2);
    const float phi0 = rngRange(state, 0.0f, 6.28f);
    for (int k = 0; k < 4; ++k) {
        const float phi = phi0 + float(k) * 1.5708f;
        const glm::vec3 petal = glm::normalize(std::cos(phi) * c1 + std::sin(phi) * c2 + 0.45f * d);
        const float length = (0.12f + 0.08f * r()) * w;
        addFxAlong(muzzle + petal * (length * 0.5f), petal, length, 0.03f * w, jet, 0.04f, 0.04f);
    }

    for (int i = 0; i < 2; ++i) {  // smoke puffs
        const float grey = 0.55f + 0.15f * r();
        const float puffSize = 0.007f + 0.007f * r();
        const float life = 0.3f + 0.3f * r();
        const glm::vec3 at = muzzle + d * ((0.3f + 0.3f * r()) * w);
        const glm::vec3 velocity = randomUnitVector(state) * 0.15f + d * (0.6f + 0.8f * r()) + glm::vec3(0.0f, 0.25f, 0.0f);
        spawnParticle(at, velocity, glm::vec3(grey), puffSize, false, -0.15f, false, life);
    }
    for (int i = 0; i < 2; ++i) {  // sparks
        const glm::vec3 velocity = randomUnitVector(state) * 1.5f + d * (3.0f + 4.0f * r());
        const float sparkSize = 0.005f + 0.004f * r();
        spawnParticle(muzzle, velocity, glm::vec3(1.0f, 0.75f, 0.3f), sparkSize, false, 1.0f, true, 0.08f + 0.1f * r());
    }
}

void ParticleSystem::spawnShockRing(const glm::vec3& centre, float radius, float life, const glm::vec4& color) {
    if (!(radius > 0.0f) || !std::isfinite(radius)) return;
    const int n = std::max(12, int(std::min(std::floor(14.0f * radius), kMaxRingSegments)));
    const float segment = 1.1f * kTwoPi * radius / float(n);  // 10 % overlap between neighbours
    for (int i = 0; i < n; ++i) {
        const float theta = float(i) * kTwoPi / float(n);
        const glm::vec3 at = centre + glm::vec3(radius * std::cos(theta), 0.0f, radius * std::sin(theta));
        // Turned by -theta about y, the box's length follows the circle's tangent.
        glm::mat4 m = glm::rotate(glm::translate(glm::mat4(1.0f), at), -theta, glm::vec3(0.0f, 1.0f, 0.0f));
        m = glm::scale(m, glm::vec3(0.025f, 0.02f, segment));
        addFx(m, color, life, life);
    }
}

void ParticleSystem::addShotStreak(const glm::vec3& from, const glm::vec3& to) {
    const float length = glm::length(to - from);
    if (length < 0.01f) return;
    const glm::vec3 d = (to - from) / length;
    const glm::vec3 centre = (from + to) * 0.5f;
    glm::vec3 c1, c2;  // shared by the two boxes
    crossAxes(d, c1, c2);
    addFx(boxAlong(centre, d, c1, c2, length, 0.009f), glm::vec4(1.0f, 0.93f, 0.7f, 3.0f), 0.05f, 0.05f);          // hot core
    addFx(boxAlong(centre, d, c1, c2, 0.97f * length, 0.026f), glm::vec4(1.0f, 0.6f, 0.2f, 1.6f), 0.07f, 0.07f);  // glow
}

void ParticleSystem::addLongShotTrail(const glm::vec3& from, const glm::vec3& to) {
    const float length = glm::length(to - from);
    if (length < 0.5f) return;
    addFxAlong((from + to) * 0.5f, (to - from) / length, length, 0.018f, glm::vec4(0.92f, 0.94f, 0.97f, 1.0f), 0.9f, 0.9f);
}

void ParticleSystem::addTrailQuad(const glm::vec3& a0, const glm::vec3& a1, const glm::vec3& b0, const glm::vec3& b1,
                                  const glm::vec4& color, float life) {
    const glm::vec3 sweep = (b0 + b1) * 0.5f - (a0 + a1) * 0.5f;
    if (glm::dot(sweep, sweep) < 1e-6f) return;
    const glm::vec3 blade = ((b1 - b0) + (a1 - a0)) * 0.5f;
    const glm::vec3 n = glm::cross(sweep, blade);
    if (glm::dot(n, n) < 1e-8f) return;
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(sweep, 0.0f);
    m[1] = glm::vec4(blade, 0.0f);
    m[2] = glm::vec4(glm::normalize(n) * 0.004f, 0.0f);
    m[3] = glm::vec4((a0 + a1 + b0 + b1) * 0.25f, 1.0f);
    addFx(m, color, life, life);
}
