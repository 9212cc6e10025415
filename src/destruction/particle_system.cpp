// The particle system's life cycle, its four spawners with their budgets, and
// the forces other features put on debris chunks (see ParticleSystem.h).
#include "destruction/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "render/Renderer.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"

namespace {

constexpr float kScreenBloodRange = 2.4f;  // m from the eye
constexpr float kDebrisDensity = 1000.0f;

// Sum of components as the finiteness test: one NaN or infinity spoils it.
float componentSum(const glm::vec3& v) { return v.x + v.y + v.z; }

// Mass of a cube of side 2 * halfSize: half size 0.05 gives 0.001 m³, so 1 kg. The 0.01 kg floor
// takes over below a half size of about 0.011. pushDebris scales its impulse by this same value,
// so it has to stay the mass the body was created with.
float chunkMass(float halfSize) { return std::max(8.0f * halfSize * halfSize * halfSize * kDebrisDensity, 0.01f); }

}  // namespace

// ---------------------------------------------------------------------------
// Shared rules
// ---------------------------------------------------------------------------
uint32_t surfaceKindOfMaterial(uint8_t material) {
    switch (material) {
        case 11: case 25: return SurfaceKind::Wood;   // "Madera", "Carbon"
        case 12: return SurfaceKind::Metal;            // "Metal"
        case 27: return SurfaceKind::Glass;            // "Vidrio"
        case 13: case 16: case 17: case 18: case 19: case 20: case 21: case 22: case 29: case 30:
            return SurfaceKind::Stone;                 // stone, ore, bedrock, concrete, brick, plaster, tiles, paint
        default: return SurfaceKind::Earth;
    }
}

glm::vec3 randomBloodColor() {
    FxRng& state = fxRng();
    const float r = rngRange(state, 0.58f, 0.78f);
    const float g = rngRange(state, 0.0f, 0.04f);
    const float b = rngRange(state, 0.02f, 0.05f);
    return {r, g, b};
}

glm::vec3 randomRainbowColor() {
    // The hue runs round six sectors; in each, one channel is full, one is zero and x ramps the
    // third up or down. For h = 1.5, x is 0.5 and the result is (0.5, 1, 0) * 0.85 = (0.425, 0.85,
    // 0). The last branch also takes h = 6, where x is 0 and the colour is red again, as at h = 0.
    const float h = rngRange(fxRng(), 0.0f, 6.0f);
    const float x = 1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f);
    glm::vec3 c;
    if (h < 1.0f) {
        c = {1.0f, x, 0.0f};
    } else if (h < 2.0f) {
        c = {x, 1.0f, 0.0f};
    } else if (h < 3.0f) {
        c = {0.0f, 1.0f, x};
    } else if (h < 4.0f) {
        c = {0.0f, x, 1.0f};
    } else if (h < 5.0f) {
        c = {x, 0.0f, 1.0f};
    } else {
        c = {1.0f, 0.0f, x};
    }
    return c * 0.85f;
}

// Grows with the drop's volume above a small base: size 0.03 leaves about 0.0015, and the 0.01 cap
// is reached near size 0.06.
float bloodLandingAmount(float size) { return std::min(size * size * size * 45.0f + 0.0003f, 0.01f); }

// Expects d to be of unit length; c1 and c2 then form a right-angled unit frame with it. The
// reference switches to x when d is nearly vertical, because a cross product with a parallel axis
// is zero and cannot be normalized. For d = (0, 1, 0), c1 is (0, 0, -1) and c2 is (-1, 0, 0).
void crossAxes(const glm::vec3& d, glm::vec3& c1, glm::vec3& c2) {
    const glm::vec3 reference = std::fabs(d.y) < 0.9f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(1.0f, 0.0f, 0.0f);
    c1 = glm::normalize(glm::cross(d, reference));
    c2 = glm::cross(d, c1);
}

// ---------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------
void ParticleSystem::init(Renderer& renderer, Physics& physicsSystem) {
    physics = &physicsSystem;
    // Without a cube buffer no mesh is made, and the vao test lets a repeated init keep the meshes
    // it already has.
    if (renderer.cubeVbo != 0) {
        for (InstancedMesh* mesh : {&particleMesh, &stainMesh, &debrisMesh, &fxMesh}) {
            if (mesh->vao == 0) mesh->create(renderer.cubeVbo, renderer.cubeIbo);
        }
    }
    // The particle list holds its whole budget from the start, its memory
    // touched once here: spawning (the boats' spray every sub-step, a burst of
    // blood) never reallocates and never faults in fresh pages mid-frame.
    const size_t live = particles.size();
    // Growing and then shrinking writes every new slot but keeps the capacity. The test matters:
    // with a cap below the live count, the first resize would cut off live particles.
    if (size_t(std::max(particleCap, 0)) > live) {
        particles.resize(size_t(particleCap));
        particles.resize(live);
    }
    stains.reserve(size_t(std::max(stainCap, 0)));
    stainsDirty = true;
}

void ParticleSystem::clear() {
    // Bodies go before their chunks, since each body's user data points at a tag inside its chunk.
    for (const std::unique_ptr<DebrisChunk>& chunk : debris) {
        if (physics) physics->removeBody(chunk->bodyId);
    }
    debris.clear();
    particles.clear();
    // Must be zeroed together with the list: embers are counted down one by one only as they die
    // in updateParticles, so a leftover count would use up emberCap for good.
    liveEmbers = 0;
    stains.clear();
    stainCursor = 0;
    stainsDirty = true;
    fxShapes.clear();
}

void ParticleSystem::reset() {
    clear();
    for (InstancedMesh* mesh : {&particleMesh, &stainMesh, &debrisMesh, &fxMesh}) mesh->release();
}

// ---------------------------------------------------------------------------
// Spawners
// ---------------------------------------------------------------------------
void ParticleSystem::spawnEmber(const glm::vec3& position, const glm::vec3& velocity, float size, float life) {
    // Embers live in the common particle list, so they have to fit both budgets; one over either
    // is dropped, and no older particle makes room.
    if (liveEmbers >= emberCap || int32_t(particles.size()) >= particleCap) return;
    // An ember with a broken life would never end and hold its budget slot for good.
    if (!std::isfinite(componentSum(position) + componentSum(velocity) + size + life)) return;
    particles.emplace_back(position, velocity, glm::vec3(1.0f, 0.06f, 0.02f), life, size, 1.0f, life, size,
                           float(emberSerial) * 2.399963f, false, true, true);
    // Keeps counting through clear(), unlike liveEmbers, so successive embers get different phases
    // and do not sway in step.
    emberSerial += 1;
    liveEmbers += 1;
}

void ParticleSystem::spawnBlood(const glm::vec3& position, const glm::vec3& baseVelocity, int count, float spread,
                                float minSpeed, float maxSpeed, std::optional<glm::vec3> color) {
    const int n = count * bloodMultiplier;
    if (n <= 0) return;

    // Blood that flies at the camera splashes the lens (the World reads it each frame).
    if (!color) {
        // Only blood without a given colour counts, and it is judged by where it starts, not by
        // its velocity. Ten drops 1.2 m away in front of the eye add (1 - 1.2 / 2.4) * 10 = 5. The
        // lower limit on d avoids dividing by zero.
        const glm::vec3 toward = position - eyePosition;
        const float d = glm::length(toward);
        if (d > 0.01f && d < kScreenBloodRange && glm::dot(toward / d, viewDirection) > 0.2f)
            screenBlood += (1.0f - d / kScreenBloodRange) * float(n);
    }

    FxRng& state = fxRng();
    for (int i = 0; i < n; ++i) {
        // baseVelocity and spread set only the direction, as the speed is drawn afresh below. A
        // base of length 4 with spread 1 tilts drops by at most about 14 degrees.
        const glm::vec3 v = baseVelocity + randomUnitVector(state) * spread;
        const glm::vec3 direction = v / glm::length(v);
        glm::vec3 c;
        if (color) {
            c = *color * rngRange(state, 0.8f, 1.15f);
        } else {
            c = rainbowBlood ? randomRainbowColor() : randomBloodColor();
        }
        const float speed = rngRange(state, minSpeed, maxSpeed);
        const float size = rngRange(state, 0.012f, 0.03f);
        spawnParticle(position, direction * speed, c, size, true, 1.0f, false, 0.0f);
    }
}

void ParticleSystem::spawnDebris(const glm::vec3& position, const glm::vec3& velocity, const glm::vec3& color,
                                 float halfSize, bool flesh) {
    // Both refusals come before the eviction below, so a request that cannot succeed does not cost
    // an older chunk its place.
    if (!std::isfinite(componentSum(position) + componentSum(velocity) + halfSize)) return;
    if (!physics) return;
    while (!debris.empty() && int32_t(debris.size()) >= debrisCap) removeDebrisAt(0);

    uint64_t& state = rng();
    auto chunk = std::make_unique<DebrisChunk>();
    // The body keeps a pointer to this tag, so the chunk must not move in memory. Owning it by
    // unique_ptr allows that: the list may grow or close gaps, and only the pointers shift.
    chunk->tag.owner = chunk.get();
    chunk->color = color;
    chunk->halfSize = halfSize;
    chunk->flesh = flesh;
    chunk->bleedTime = flesh ? rngRange(state, 0.5f, 2.5f) : 0.0f;
    if (flesh) {
        chunk->shapeScale = {rngRange(state, 0.65f, 1.35f), rngRange(state, 0.55f, 1.2f), rngRange(state, 0.7f, 1.5f)};
    } else {
        chunk->shapeScale = {rngRange(state, 0.8f, 1.2f), rngRange(state, 0.7f, 1.1f), rngRange(state, 0.8f, 1.3f)};
    }

    BodySpec spec;
    // The body is a plain cube; shapeScale does not change its collision shape or mass.
    spec.halfExtents = glm::vec3(halfSize);
    spec.position = position;
    const glm::vec3 euler(rngRange(state, 0.0f, 6.28f), rngRange(state, 0.0f, 6.28f), rngRange(state, 0.0f, 6.28f));
    spec.rotation = glm::quat(euler);
    spec.motionType = Motion::Dynamic;
    spec.layer = Layers::DEBRIS;
    spec.mass = chunkMass(halfSize);
    spec.friction = 0.8f;
    spec.restitution = 0.15f;
    spec.linearDamping = 0.05f;
    spec.angularDamping = 0.4f;
    spec.userData = tagUserData(&chunk->tag);
    spec.continuous = true;
    chunk->bodyId = physics->createBody(spec);
    // Every chunk in the list has a body: one the physics system refused is not kept.
    if (chunk->bodyId == kInvalidBodyId) return;
    // The square root of three times the half size is the distance from the cube's centre to a
    // corner.
    setSmallPieceRest(*physics, chunk->bodyId, std::sqrt(3.0f) * halfSize);

    physics->setLinearVelocity(chunk->bodyId, velocity);
    physics->setAngularVelocity(chunk->bodyId, randomUnitVector(state) * rngRange(state, 5.0f, 25.0f));
    debris.push_back(std::move(chunk));
}

// The body first, then the chunk; the others keep their order.
void ParticleSystem::removeDebrisAt(size_t index) {
    if (physics) physics->removeBody(debris[index]->bodyId);
    debris.erase(debris.begin() + std::ptrdiff_t(index));
}

// ---------------------------------------------------------------------------
// Forces on debris chunks
// ---------------------------------------------------------------------------
void ParticleSystem::pushDebris(const glm::vec3& centre, float radius, float strength) {
    if (!physics || !(radius > 0.0f)) return;
    uint64_t& state = rng();
    for (const std::unique_ptr<DebrisChunk>& chunk : debris) {
        // The position is the one updateDebris last copied from the body.
        const glm::vec3 x(chunk->transform[3]);
        const float d = glm::length(x - centre);
        // Written as a negation so that a NaN distance is skipped too.
        if (!(d <= radius)) continue;
        const glm::vec3 u = d > 0.001f ? (x - centre) / d : glm::vec3(0.0f, 1.0f, 0.0f);
        const float falloff = 1.0f - d / radius;
        const glm::vec3 v = randomUnitVector(state);
        // The mass factor cancels the body's own mass, so big and small chunks gain the same
        // speed. With radius 4, distance 1 and strength 10, falloff is 0.75: 7.5 m/s outward and 3
        // m/s up, plus the random part.
        physics->addImpulse(chunk->bodyId,
                            (u + 0.2f * v + glm::vec3(0.0f, 0.4f, 0.0f)) * chunkMass(chunk->halfSize) * strength * falloff);
    }
}

void ParticleSystem::steerDebris(const glm::vec3& centre, float radius, float dt,
                                 const std::function<glm::vec3(const glm::vec3&)>& field) {
    if (!physics || !field) return;
    // The share of the gap to the field's velocity closed in this call: 0.05 for a dt of 1/60.
    // Capped at 1 so that a long step cannot overshoot the field.
    const float blend = std::min(3.0f * dt, 1.0f);
    for (const std::unique_ptr<DebrisChunk>& chunk : debris) {
        if (chunk->remove) continue;
        const glm::vec3 x(chunk->transform[3]);
        // Height is ignored, so the field acts in an upright column around the centre.
        const glm::vec2 flat(x.x - centre.x, x.z - centre.z);
        if (glm::dot(flat, flat) > radius * radius) continue;
        const glm::vec3 v = physics->linearVelocity(chunk->bodyId);
        physics->setLinearVelocity(chunk->bodyId, v + (field(x) - v) * blend);
        // A sleeping body would not follow its new velocity.
        physics->activate(chunk->bodyId);
    }
}
