// One fixed sub-step of the particle system: embers and particles move by their
// own simple physics against the voxel bytes, the water and the solid obstacle
// boxes; blood that hits something leaves stains and landings; debris chunks
// follow their bodies, and bloody ones drip, smear and stick to walls; effect
// shapes age. Particles never touch the physics library.
//
// One pass per list, no allocation per particle: a particle that ends is replaced
// by the last one, which is then handled in the same pass.
#include <algorithm>
#include <cmath>

#include "destruction/ParticleSystem.h"
#include "terrain/Terrain.h"
#include "terrain/Water.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"

namespace {

constexpr float kGravity = -9.81f;
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);

// The ember's colour at age t (0 at spawn, 1 at the end): orange-red, fading to a
// dim red by half its life, then to dark grey.
glm::vec3 emberColor(float t) {
    if (t < 0.2f) return {1.0f, 0.06f, 0.02f};
    if (t < 0.5f) {
        const float u = (t - 0.2f) / 0.3f;
        return {0.35f * u + (1.0f - u), 0.06f * (1.0f - u) + 0.03f * u, 0.02f * (1.0f - u) + 0.01f * u};
    }
    const float u = 2.0f * (t - 0.5f);
    return {0.12f * (1.0f - u) + 0.03f * u, 0.05f * (1.0f - u) + 0.03f * u, 0.04f * (1.0f - u) + 0.03f * u};
}

float sign(int value) { return value > 0 ? 1.0f : -1.0f; }

// Where a particle moving from `from` entered the solid voxel holding `to`: the
// face normal (the first axis whose cell changed, y before x before z; straight up
// when none did) and the point on that face.
void voxelContact(const Terrain& terrain, const glm::vec3& from, const glm::vec3& to, glm::vec3& normal,
                  glm::vec3& point) {
    const glm::ivec3 c0 = terrain.worldToCell(from);
    const glm::ivec3 c1 = terrain.worldToCell(to);
    int axis = 1;
    normal = kUp;
    if (c0.y != c1.y) {
        normal = glm::vec3(0.0f, sign(c0.y - c1.y), 0.0f);
    } else if (c0.x != c1.x) {
        axis = 0;
        normal = glm::vec3(sign(c0.x - c1.x), 0.0f, 0.0f);
    } else if (c0.z != c1.z) {
        axis = 2;
        normal = glm::vec3(0.0f, 0.0f, sign(c0.z - c1.z));
    }
    const float s = terrain.voxelSize;
    point = to;
    point[axis] = (float(c1[axis]) + 0.5f) * s + terrain.origin[axis] + normal[axis] * s * 0.5f;
}

// The face of the box nearest to `from`, first of equals in the order -x, +x, -y,
// +y, -z, +z; the contact is `to` moved onto that face.
void boxContact(const ObstacleBox& box, const glm::vec3& from, const glm::vec3& to, glm::vec3& normal,
                glm::vec3& point) {
    const float distances[6] = {std::fabs(from.x - box.min.x), std::fabs(box.max.x - from.x),
                                std::fabs(from.y - box.min.y), std::fabs(box.max.y - from.y),
                                std::fabs(from.z - box.min.z), std::fabs(box.max.z - from.z)};
    int face = 0;
    for (int f = 1; f < 6; ++f) {
        if (distances[f] < distances[face]) face = f;
    }
    const int axis = face / 2;
    const bool positive = face % 2 == 1;
    normal = glm::vec3(0.0f);
    normal[axis] = positive ? 1.0f : -1.0f;
    point = to;
    point[axis] = positive ? box.max[axis] : box.min[axis];
}

}  // namespace

void ParticleSystem::update(float dt, std::span<const ObstacleBox> boxes) {
    clock += dt;
    emberLandings.clear();
    if (!particles.empty()) boxIndex_.refresh(boxes);
    updateParticles(dt);
    updateDebris(dt);

    for (size_t i = 0; i < fxShapes.size();) {
        fxShapes[i].life -= dt;
        if (fxShapes[i].life > 0.0f) {
            ++i;
            continue;
        }
        fxShapes[i] = fxShapes.back();
        fxShapes.pop_back();
    }
}

// ---------------------------------------------------------------------------
// Particles and embers
// ---------------------------------------------------------------------------
void ParticleSystem::updateParticles(float dt) {
    FxRng& state = fxRng();
    const float gravity = kGravity * gravityScale;
    const bool hasWater = water != nullptr && water->active;
    const auto land = [this](const glm::vec3& at, const Particle& p, bool inWater) {
        if (int(bloodLandings.size()) >= kBloodLandingCap) return;
        bloodLandings.push_back(BloodLanding{at, p.color, bloodLandingAmount(p.size), inWater});
    };
    // A splat's size: mostly 2.5..5.5 drop sizes, one in twelve two and a half times that.
    const auto splatSize = [&state](float size) {
        const float r = rngFloat(state);
        const float m = rngFloat(state) < 0.08f ? 2.5f : 1.0f;
        return size * (2.5f + 3.0f * r) * m;
    };

    for (size_t i = 0; i < particles.size();) {
        Particle& p = particles[i];
        p.life -= dt;
        bool ends = false;

        if (p.fire) {
            const float t = std::clamp(1.0f - p.life / p.initialLife, 0.0f, 1.0f);
            const float heat = std::max(1.0f - 1.6f * t, 0.0f);
            const float damping = 1.0f - 2.4f * dt;
            p.velocity.x *= damping;
            p.velocity.z *= damping;
            p.velocity.y = (p.velocity.y + (7.0f * heat + 0.8f) * dt) * damping;
            // Flicker grows with age.
            const float amplitude = 2.5f * t;
            const float y = p.position.y;
            p.velocity.x += std::sin(3.1f * clock + p.phase + 1.7f * y) * amplitude * dt;
            p.velocity.z += std::cos(1.618f * p.phase + 2.6f * clock + 1.7f * y) * amplitude * dt;
            const float k = 0.9f * t * dt;
            p.velocity.x += (wind.x - p.velocity.x) * k;
            p.velocity.z += (wind.z - p.velocity.z) * k;
            const glm::vec3 old = p.position;
            p.position += p.velocity * dt;
            p.size = (1.0f + 3.0f * t) * p.initialSize;
            p.color = emberColor(t);
            p.emissive = t < 0.42f;
            if (terrain != nullptr) {
                if (terrain->isSolidAt(p.position)) {
                    p.position = old;
                    p.velocity.y = 0.3f * std::fabs(p.velocity.y) + 0.6f;
                    p.velocity.x *= 0.7f;
                    p.velocity.z *= 0.7f;
                    if (heat > 0.4f && (size_t(emberSerial) + i) % 7 == 0) emberLandings.push_back(old);
                }
            } else if (p.position.y < 0.0f) {
                p.position.y = 0.0f;
                p.velocity.y = 0.3f * std::fabs(p.velocity.y) + 0.6f;
            }
            if (p.life <= 0.0f) {
                liveEmbers -= 1;
                ends = true;
            }
        } else {
            const float g = p.gravityFactor;
            p.velocity.y += gravity * g * dt;
            p.velocity *= 1.0f - (g < 0.5f ? 1.8f : 0.4f) * dt;
            if (g < 0.0f) p.size += 0.05f * dt;  // smoke spreads
            const glm::vec3 old = p.position;
            p.position += p.velocity * dt;

            if (p.life <= 0.0f) {
                ends = true;
            } else if (hasWater && g > 0.0f && water->submersion(p.position) > 0.0f) {
                if (p.blood) land(p.position, p, true);
                ends = true;
            } else if (terrain != nullptr && p.position.y < terrain->origin.y) {
                ends = true;  // fell out of the grid
            } else if (terrain != nullptr && terrain->isSolidAt(p.position)) {
                glm::vec3 normal, contact;
                voxelContact(*terrain, old, p.position, normal, contact);
                if (p.blood) {
                    addSplat(contact, normal, splatSize(p.size), p.color);
                    if (normal.y > 0.5f) land(contact, p, false);
                }
                ends = true;
            } else if (terrain == nullptr && p.position.y <= 0.0f) {
                if (p.blood) addSplat(glm::vec3(p.position.x, 0.0f, p.position.z), kUp, splatSize(p.size), p.color);
                ends = true;
            } else if (!boxIndex_.empty()) {
                const int hit = boxIndex_.firstContaining(p.position);
                if (hit >= 0) {
                    glm::vec3 normal, contact;
                    boxContact(boxIndex_.box(hit), old, p.position, normal, contact);
                    if (p.blood) addSplat(contact, normal, p.size * (2.5f + 2.5f * rngFloat(state)), p.color);
                    ends = true;
                }
            }
        }

        if (!ends) {
            ++i;
            continue;
        }
        particles[i] = particles.back();
        particles.pop_back();
    }
}

// ---------------------------------------------------------------------------
// Debris chunks
// ---------------------------------------------------------------------------
void ParticleSystem::updateDebris(float dt) {
    if (!physics) return;
    uint64_t& state = rng();  // how long a chunk sticks: it is a body
    FxRng& looks = fxRng();   // drips and smears
    int stuck = 0;
    for (const std::unique_ptr<DebrisChunk>& chunk : debris) stuck += chunk->stuckTimer >= 0.0f ? 1 : 0;

    for (const std::unique_ptr<DebrisChunk>& owned : debris) {
        DebrisChunk& chunk = *owned;
        chunk.transform = physics->bodyTransform(chunk.bodyId);
        // A chunk below the bottom of the terrain's grid left the map (off its edge
        // or through a hole): nothing can stop its fall any more, so it goes now
        // rather than falling, sweeping for contacts every step, for ever.
        if (terrain != nullptr && chunk.transform[3].y < terrain->origin.y) {
            chunk.remove = true;
            continue;
        }
        if (!chunk.flesh) continue;
        const glm::vec3 v = physics->linearVelocity(chunk.bodyId);
        glm::vec3 at(chunk.transform[3]);

        if (chunk.stuckTimer >= 0.0f) {
            chunk.stuckTimer -= dt;
            if (chunk.stuckTimer < 0.0f) {
                // Lets go: an ordinary falling chunk again.
                physics->setMotionType(chunk.bodyId, Motion::Dynamic, true);
                physics->setLinearVelocity(chunk.bodyId, glm::vec3(0.0f));
            } else if (rngFloat(looks) < 2.0f * dt) {
                spawnParticle(at - glm::vec3(0.0f, chunk.halfSize, 0.0f), glm::vec3(0.0f, -0.2f, 0.0f), randomBloodColor(),
                              0.008f + 0.006f * rngFloat(looks), true, 1.0f, false, 0.0f);
            }
        } else if (stuck < kMaxStuckChunks) {
            // A hard stop after a fast flight: the chunk may have met a wall.
            const float before = glm::length(chunk.lastVelocity);
            if (before > 5.0f && glm::length(v) < 0.35f * before) {
                const glm::vec3 d = chunk.lastVelocity / before;
                RayHit hit;
                const BodyFilter everything;
                if (physics->rayCast(at - 0.1f * d, d, 2.0f * chunk.halfSize + 0.3f, hit, everything, RayMask::StaticOnly) &&
                    hit.normal.y < 0.5f) {
                    physics->setMotionType(chunk.bodyId, Motion::Static, false);
                    physics->setPosition(chunk.bodyId, hit.point + hit.normal * (0.6f * chunk.halfSize), false);
                    chunk.transform = physics->bodyTransform(chunk.bodyId);
                    at = glm::vec3(chunk.transform[3]);
                    chunk.stuckTimer = 4.0f + 8.0f * rngFloat(state);
                    addSplat(hit.point, hit.normal, 0.05f + 0.07f * rngFloat(looks), randomBloodColor());
                    stuck += 1;
                }
            }
        }
        chunk.lastVelocity = v;

        if (chunk.bleedTime > 0.0f) {
            chunk.bleedTime -= dt;
            if (rngFloat(looks) < 10.0f * dt) {
                spawnParticle(at, randomUnitVector(looks) * 0.3f, randomBloodColor(), 0.01f + 0.008f * rngFloat(looks), true,
                              1.0f, false, 0.0f);
            }
            const float ground = terrain != nullptr ? terrain->groundBelow(at + glm::vec3(0.0f, 0.2f, 0.0f)) : 0.0f;
            if (at.y - ground < 2.5f * chunk.halfSize && rngFloat(looks) < 6.0f * dt &&
                glm::length(physics->linearVelocity(chunk.bodyId)) > 0.3f) {
                addSplat(glm::vec3(at.x, ground, at.z), kUp, 0.03f + 0.04f * rngFloat(looks), randomBloodColor());
            }
        }
    }

    // Chunks a shot discarded or that left the map go with their bodies; the rest
    // keep their order.
    size_t kept = 0;
    for (size_t i = 0; i < debris.size(); ++i) {
        if (debris[i]->remove) {
            physics->removeBody(debris[i]->bodyId);
            continue;
        }
        if (kept != i) debris[kept] = std::move(debris[i]);
        ++kept;
    }
    debris.resize(kept);
}
