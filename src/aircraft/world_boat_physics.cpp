// The boats' physics sub-step: buoyancy samples in the wavy water, water drag,
// thrust and steering, banking, roll and pitch damping, and the water effects.
//
// Every force is handed to the physics wrapper anew each sub-step (forces last
// one step): a wet sample pushes at the middle of its wet part, the drag acts
// at the centre of mass, the thrust at the propeller; the yaw, banking and
// damping are written as the body's angular velocity. Runs after the loose
// objects float and before the physics step; allocates nothing.
#include <algorithm>
#include <cmath>

#include "aircraft/BoatModels.h"
#include "aircraft/Boats.h"
#include "terrain/WaterWaves.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

struct BoatFrame {
    glm::mat4 m;
    glm::vec3 x, up, forward, origin;  // unit axes and the body origin
};

// Columns 0, 1 and 2 of the transform are the body's side, up and forward axes, and column 3 is
// its position.
BoatFrame frameOf(const glm::mat4& m) {
    return {m, glm::normalize(glm::vec3(m[0])), glm::normalize(glm::vec3(m[1])), glm::normalize(glm::vec3(m[2])),
            glm::vec3(m[3])};
}

float wave(const Water& water, float x, float z, float t) {
    // Starting from the flat level gives a usable height even if the lookup leaves h unwritten,
    // since its result is not checked.
    float h = water.level;
    waterSurfaceHeightAt(water, glm::vec3(x, 0.0f, z), t, h);
    return h;
}

}  // namespace

void stepBoatForces(World& world, float dt) {
    const BoatState& boats = boatState(world);
    if (boats.list.empty()) return;
    const float g = 9.81f * world.options.gravityScale;
    const float t = world.time.clock;
    uint64_t& state = rng();
    auto r = [&state]() { return rngFloat(state); };

    for (const std::unique_ptr<Boat>& owned : boats.list) {
        Boat& boat = *owned;
        // A boat skipped here also keeps its ramCooldown, speed and flood as they were.
        if (!boatAfloat(world, boat) || !world.isDynamicBody(boat.object->body)) continue;
        const BodyId body = boat.object->body;
        const BoatType& row = boatType(int(boat.type));
        const BoatFrame fr = frameOf(world.physics.bodyTransform(body));
        boat.ramCooldown = std::max(boat.ramCooldown - dt, 0.0f);
        const glm::vec3 v = world.physics.linearVelocity(body);
        boat.speed = glm::length(v);
        // A holed boat takes 14 s to fill. flood then weakens the lift below and starts the
        // bubbles at the end of the loop.
        if (boat.holed) boat.flood = std::min(boat.flood + dt / 14.0f, 1.0f);

        // Buoyancy: vertical samples from the hull bottom to their top.
        const int n = row.samplesAcross * row.samplesAlong;
        const float height = row.hullTop - row.hullBottom;
        float sum = 0.0f;
        bool overWater = false;
        if (row.samplesAlong >= 1) {
            // Lift of one fully submerged sample, scaled so that the samples together carry the
            // boat's weight when wet up to the waterline. With the waterline at 0.4 of the height,
            // full immersion lifts 2.5 times the weight; at flood = 1 that falls to 0.5 times, so
            // the boat sinks.
            const float full = g * row.mass / float(n) / (row.waterline / height) * (1.0f - 0.8f * boat.flood);
            const float c = boat.type == BoatKind::Trawler ? 2.6f : 4.5f;
            for (int j = 0; j < row.samplesAlong; ++j) {
                for (int i = 0; i < row.samplesAcross; ++i) {
                    // A single sample sits on the centre line, which also avoids dividing by zero.
                    // Three samples land at -sampleHalfWidth, 0 and +sampleHalfWidth; the
                    // lengthwise positions work the same way.
                    const float sx = row.samplesAcross < 2 ? 0.0f
                                                           : -row.sampleHalfWidth + 2.0f * row.sampleHalfWidth * float(i) / float(row.samplesAcross - 1);
                    const float sz = row.samplesAlong < 2 ? 0.0f
                                                          : -row.sampleHalfLength + 2.0f * row.sampleHalfLength * float(j) / float(row.samplesAlong - 1);
                    glm::vec3 lo = transformPoint(fr.m, glm::vec3(sx, row.hullBottom, sz));
                    glm::vec3 hi = transformPoint(fr.m, glm::vec3(sx, row.hullTop, sz));
                    if (hi.y <= lo.y) std::swap(lo, hi);  // capsized: the deck is the low end
                    if (!world.water.active || !world.water.hasWaterAt(lo.x, lo.z)) continue;
                    overWater = true;
                    const float h = wave(world.water, lo.x, lo.z, t);
                    // Wet fraction of this sample. The 0.15 floor keeps the divisor away from zero
                    // when the boat lies on its side and both ends are at nearly the same height.
                    const float f = std::clamp((h - lo.y) / std::max(0.15f, hi.y - lo.y), 0.0f, 1.0f);
                    if (f <= 0.0f) continue;
                    // Dry samples add nothing but still count in n, so sum is the wet share of the
                    // whole hull, not of the samples that touch water.
                    sum += f / float(n);
                    const glm::vec3 at = lo + (hi - lo) * 0.5f * f;
                    const float vy = world.physics.pointVelocity(body, at).y;
                    // The second term resists vertical motion at the sample, which calms bobbing.
                    // It fades in with depth, reaching full strength at a third wet, and can turn
                    // the force downward when the sample rises fast.
                    const float lift = f * full - (row.mass / float(n)) * c * std::min(3.0f * f, 1.0f) * vy;
                    world.physics.addForceAt(body, glm::vec3(0.0f, lift, 0.0f), at);
                }
            }
        }
        boat.submerged = sum;
        // A boat out of the water or barely touching it gets no drag, thrust, spin control or
        // effects this sub-step, but submerged has already been updated.
        if (!overWater || boat.submerged <= 0.01f) continue;

        // Frame and speeds on the water.
        const glm::vec3 hf = glm::normalize(glm::vec3(fr.forward.x, 0.0f, fr.forward.z + 0.00001f));
        const glm::vec3 side(hf.z, 0.0f, -hf.x);
        // 1 when the boat sits at its waterline or deeper, less as it lifts out; it scales drag,
        // thrust and spin control alike.
        const float imm = std::clamp(boat.submerged / (row.waterline / height), 0.0f, 1.0f);
        const float vf = glm::dot(v, hf), vs = glm::dot(v, side);
        // Drag grows linearly with speed and has separate factors along and across the hull.
        // Vertical motion is left to the damping in the buoyancy samples.
        const glm::vec3 drag = -imm * row.mass * (row.forwardDrag * vf * hf + row.sideDrag * vs * side);

        // The helm: thrust at the propeller and a target yaw rate.
        const bool driven = (boats.boarded.refersTo(&boat) || boat.externallyDriven) && fr.up.y > 0.5f && !boat.holed;
        float yawTarget = 0.0f;
        if (driven) {
            const float limit = boat.throttle >= 0.0f ? row.topSpeed : 0.35f * row.topSpeed;
            const float sign = boat.throttle >= 0.0f ? 1.0f : -1.0f;
            if (std::fabs(boat.throttle) > 0.03f) {
                // Thrust is full up to 85% of the limit and fades to none at it: with a limit of
                // 10 it is whole at 8.5, half at 9.25 and gone at 10. sign lets the same formula
                // serve reverse, whose limit is 35% of the top speed.
                const float fade = std::clamp((limit - sign * vf) / (0.15f * limit), 0.0f, 1.0f);
                const float thrust = fade * boat.throttle * row.thrust * row.mass * imm;
                // propeller is a pair: x holds its height and y its position along the hull.
                world.physics.addForceAt(body, thrust * hf, transformPoint(fr.m, glm::vec3(0.0f, row.propeller.x, row.propeller.y)));
            }
            // The raft can turn while standing still, at half rate or more. The others need way
            // on: full rate comes at 30% of top speed, and k turns negative when moving astern,
            // which reverses the steering.
            const float k = boat.type == BoatKind::Raft ? std::max(std::fabs(boat.throttle), 0.5f)
                                                        : std::clamp(vf / (0.3f * row.topSpeed), -1.0f, 1.0f);
            yawTarget = -boat.steer * row.turnRate * k;
        }
        world.physics.addForce(body, drag);

        // Spin: roll and pitch damped, yaw toward the helm's rate (or dying out), banking.
        glm::vec3 w = world.physics.angularVelocity(body);
        // Fades spin by 1.6 per second at full immersion. The cap leaves at least a tenth of it,
        // so a long step cannot flip its direction.
        const float d = 1.0f - std::min(1.6f * imm * dt, 0.9f);
        w.x *= d;
        w.z *= d;
        if (driven) {
            // Closes the gap to the target at 3 per second; the cap at 1 stops a long step from
            // overshooting.
            w.y += std::min(3.0f * dt, 1.0f) * (yawTarget - w.y) * imm;
            const float lean = boat.type == BoatKind::Skiff ? 0.22f : boat.type == BoatKind::JetSki ? 0.45f : 0.0f;
            if (lean > 0.0f) {
                // Roll is read from how far the side axis points above the horizon. The clamp
                // keeps rounding just past 1 from making asin return NaN.
                const float roll = std::asin(std::clamp(fr.x.y, -1.0f, 1.0f));
                // Steers the roll toward a lean that grows with speed and helm: at top speed and
                // full steer 0.22 rad (about 13 degrees) for the skiff, 0.45 (about 26) for the
                // jet ski. The lean is into the turn.
                const float rollRate = (std::clamp(vf / row.topSpeed, 0.0f, 1.0f) * boat.steer * lean - roll) * 18.0f * dt;
                w += rollRate * fr.forward;
            }
        } else {
            w.y += std::min(0.9f * dt, 1.0f) * (0.0f - w.y) * imm;
        }
        world.physics.setAngularVelocity(body, w);
        // Keeps the body awake so that a boat lying still goes on following the waves.
        world.physics.activate(body);

        // Water effects.
        const float hs = std::sqrt(v.x * v.x + v.z * v.z);
        const float level = world.water.level;
        const glm::vec3 p = fr.origin;
        const float hx = row.halfExtents.x, hz = row.halfExtents.z;
        const bool trawler = boat.type == BoatKind::Trawler;
        const float m1 = trawler ? 1.8f : 1.0f, m2 = trawler ? 2.2f : 1.0f;
        // Effects start at the flat water level, not at the wave height the buoyancy uses.
        auto atLevel = [level](glm::vec3 q, float above) {
            q.y = level + above;
            return q;
        };
        if (hs > 1.5f && boat.submerged > 0.05f) {
            boat.wakeDistance += hs * dt;
            const float lift = std::min(0.125f * hs, 1.0f);
            // Up to six per sub-step, rounded down: none below about 2.9 m/s, three at 10 m/s.
            // Even ones leave at the stern and odd ones at the bow, thrown outward to their own
            // side.
            const int sprays = std::min(int(0.35f * hs), 6);
            for (int i = 0; i < sprays; ++i) {
                const float b = 0.85f + 0.25f * r();
                const glm::vec3 colour = b * glm::vec3(0.84f, 0.91f, 0.95f);
                const float up = (0.8f + 1.4f * r()) * lift;
                if (i % 2 == 1) {
                    const float across = (2.0f * r() - 1.0f) * hx;
                    const float sigma = across >= 0.0f ? 1.0f : -1.0f;
                    const glm::vec3 at = atLevel(p + 0.75f * hz * hf + across * side, 0.05f);
                    const glm::vec3 vel = sigma * (0.5f + 1.5f * r()) * side + glm::vec3(0.0f, up, 0.0f) + 0.3f * v;
                    world.particles.spawnParticle(at, vel, colour, (0.02f + 0.03f * r()) * m1, false, 1.0f, false, 0.4f + 0.5f * r());
                } else {
                    const float across = 0.6f * (2.0f * r() - 1.0f) * hx;
                    const glm::vec3 at = atLevel(p - 0.95f * hz * hf + across * side, 0.05f);
                    const glm::vec3 vel = -(0.2f + 1.3f * r()) * hf + glm::vec3(0.0f, up, 0.0f) + 0.3f * v;
                    world.particles.spawnParticle(at, vel, colour, (0.02f + 0.03f * r()) * m1, false, 1.0f, false, 0.4f + 0.5f * r());
                }
            }
            // One ripple per 1.6 m travelled, so their spacing does not depend on speed or step
            // length.
            if (boat.wakeDistance > 1.6f) {
                boat.wakeDistance = 0.0f;
                world.addRipple(p - hz * hf, std::clamp(0.125f * hs, 0.3f, 1.4f));
            }
            // 0 at 5 m/s and 1 at 15; it sets the number of bow waves, from two to five per
            // sub-step, and their force.
            const float q = std::clamp((hs - 5.0f) / 10.0f, 0.0f, 1.0f);
            if (q > 0.0f && boat.type != BoatKind::Raft) {
                const int passes = 2 + int(3.0f * q);
                for (int i = 0; i < passes; ++i) {
                    const float sigma = i % 2 == 1 ? 1.0f : -1.0f;
                    const glm::vec3 at = atLevel(p + (0.35f + 0.45f * r()) * hz * hf + sigma * 0.8f * hx * side, 0.05f);
                    const float out = (2.0f + 2.5f * r()) * sigma * q;
                    const glm::vec3 vel = out * side + glm::vec3(0.0f, (1.5f + 2.3f * r()) * q, 0.0f) + 0.55f * v;
                    const float b = 0.85f + 0.25f * r();
                    world.particles.spawnParticle(at, vel, b * glm::vec3(0.88f, 0.94f, 0.97f), (0.03f + 0.05f * r()) * m2, false, 1.0f,
                                            false, 0.4f + 0.4f * r());
                    const glm::vec3 foamAt = atLevel(p - (0.9f + 0.4f * r()) * hz * hf + (r() - 0.5f) * hx * side, 0.03f);
                    const glm::vec3 foamVel = glm::vec3(1.2f * r() - 0.6f, 0.3f + 0.9f * r(), 1.2f * r() - 0.6f) + 0.15f * v;
                    world.particles.spawnParticle(foamAt, foamVel, {0.9f, 0.95f, 0.97f}, (0.04f + 0.06f * r()) * m2, false, 0.4f, false,
                                            0.6f + 0.7f * r());
                }
            }
            if (driven && boat.type == BoatKind::JetSki && boat.throttle > 0.3f) {
                for (int i = 0; i < 3; ++i) {
                    const glm::vec3 at = atLevel(p - 0.95f * hz * hf + (0.2f * r() - 0.1f) * side, 0.1f);
                    const glm::vec3 vel = -(1.0f + 2.0f * r()) * hf + (r() - 0.5f) * side +
                                          glm::vec3(0.0f, (3.0f + 3.5f * r()) * boat.throttle, 0.0f) + 0.5f * v;
                    world.particles.spawnParticle(at, vel, {0.9f, 0.95f, 0.98f}, 0.025f + 0.035f * r(), false, 1.0f, false, 0.5f + 0.4f * r());
                }
            }
        }
        if (trawler && driven) {
            const float rate = 0.25f + 0.75f * std::fabs(boat.throttle);
            // A chance per sub-step that averages 14 puffs a second at full throttle and 3.5 at
            // idle, whatever the step length, as long as the product stays below 1.
            if (r() < 14.0f * rate * dt) {
                const float c = 0.1f + 0.1f * r();
                const glm::vec3 vel = fr.up * (1.2f + r()) + 0.3f * randomUnitVector(state) + 0.6f * v;
                world.particles.spawnParticle(transformPoint(fr.m, glm::vec3(0.9f, 2.05f, 1.4f)), vel, glm::vec3(c), 0.05f + 0.06f * r(),
                                        false, -0.12f, false, 1.5f + 1.5f * r());
            }
        }
        // Begins after about 4.2 s of flooding, then averages six bubbles a second spread over the
        // hull's outline.
        if (boat.holed && boat.flood > 0.3f && r() < 6.0f * dt) {
            const glm::vec3 at = atLevel(p + (2.0f * r() - 1.0f) * hz * hf + (2.0f * r() - 1.0f) * hx * side, 0.05f);
            const glm::vec3 vel(r() - 0.5f, 1.0f + 2.0f * r(), r() - 0.5f);
            world.particles.spawnParticle(at, vel, {0.85f, 0.92f, 0.95f}, 0.04f + 0.06f * r(), false, 1.0f, false, 0.5f + 0.5f * r());
        }
    }
}

void World::stepBoats(float dt) { stepBoatForces(*this, dt); }
