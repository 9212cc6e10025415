// What the seaplanes' sub-step throws about: the touchdown's splash, sound and
// jolt, the exhaust's smoke (the start's puffs, a flooded engine cranking, the
// idle run on the water), and the spray and ripples of the floats running on
// the water. Looks and sound only: every draw comes from the looks-only source.
#include <algorithm>
#include <cmath>
#include <optional>

#include <glm/geometric.hpp>

#include "aircraft/Seaplane.h"
#include "audio/Audio.h"
#include "destruction/ObjectDamage.h"
#include "voxel/FxRandom.h"
#include "world/World.h"

namespace {

// In the hull frame x runs right, y up and z towards the nose, so the stack sits ahead of the
// origin on the left. That is why the start and cranking smoke is blown towards minus right.
const glm::vec3 kExhaust(-0.5f, -0.4f, 2.5f);  // the exhaust stack, hull frame
const glm::vec3 kWarn(1.0f, 0.6f, 0.25f);
constexpr float kRippleEvery = 1.6f;           // m run on the water between two ripples
constexpr int kMostSpray = 6;                  // spray particles a sub-step

bool flownPlane(const World& world, const Seaplane& plane) { return planeState(world).flown.refersTo(&plane); }

// Shakes add up but stop at 1: a touchdown's 0.44 followed by the hard landing's 0.6 gives 1, not
// 1.04.
void addShake(World& world, float amount) { world.view.cameraShake = std::min(world.view.cameraShake + amount, 1.0f); }

float grey(float base, float spread) { return base + spread * rngFloat(fxRng()); }

// One puff at the exhaust, drifting up a little (negative weight) and fading.
void puff(World& world, const glm::vec3& at, const glm::vec3& velocity, float shade, float size, float life, float weight) {
    world.particles.spawnParticle(at, velocity, glm::vec3(shade), size, false, weight, false, life);
}

}  // namespace

// Works out who hears the sound and from where, then hands over to the overload below. A hull that
// is gone leaves no position to play from, so the player's own position stands in.
void playPlaneSound(World& world, const Seaplane& plane, Sfx id, float volume, float jitter) {
    if (!world.audio) return;
    const bool flown = flownPlane(world, plane);
    const VoxelObject* hull = plane.body.get();
    const bool placed = !flown && hull != nullptr && !hull->destroyed && world.physics.isValid(hull->body);
    playPlaneSound(world, flown, placed ? world.physics.bodyPosition(hull->body) : world.playerPosition(), id, volume,
                   jitter);
}

// The caller says whether the listener sits in the cockpit, because a capsize or crash throws the
// pilot out before its sounds play and the flown reference is empty by then.
void playPlaneSound(World& world, bool inCockpit, const glm::vec3& at, Sfx id, float volume, float jitter) {
    if (!world.audio) return;
    if (inCockpit) {
        world.audio->play(id, std::nullopt, volume, jitter);
    } else {
        world.playSound(id, at, volume, jitter);
    }
}

// Called from the sub-step when the floats meet the water after a spell in the air, with sink as
// the downward speed in m/s. A sink of 3 gives a splash of 1.0, a volume of 0.9, a view kick of
// 3.6 and a shake of 0.36. The lower clamps keep the effects present when sink is small or even
// negative.
void planeTouchdown(World& world, const Seaplane& plane, const glm::mat4& hull, float sink) {
    const glm::vec3 ahead = transformPoint(hull, glm::vec3(0.0f, 0.0f, 1.0f));
    world.waterSplash(glm::vec3(ahead.x, world.water.level, ahead.z), std::clamp(sink / 3.0f, 0.5f, 2.0f));
    playPlaneSound(world, plane, Sfx::plane_splash, std::clamp(0.45f + 0.15f * sink, 0.3f, 1.0f), 0.08f);
    // From here on it is the pilot's view being jolted, so a plane nobody flies stops at the
    // splash and its sound.
    if (!flownPlane(world, plane)) return;
    // Into the kick spring's velocity, as recoil feeds it: the angle itself is
    // radians and would tip the view by up to 6 for a frame.
    world.view.kickPitchVelocity += std::clamp(1.2f * sink, 0.6f, 6.0f);
    addShake(world, std::clamp(0.12f + 0.08f * sink, 0.1f, 0.5f));
    if (sink > kHardLandingSink) {
        addShake(world, 0.6f);
        world.showMessage("ATERRIZAJE DURO", kWarn, 0.7f);
    }
}

void planeStartPuffs(World& world, const Seaplane& plane, const FlightEvents& events) {
    const bool failed = events.startFailed || events.flooded;
    const VoxelObject* hull = plane.body.get();
    // The events come from the flight model, which says nothing about the hull, so the body is
    // checked before its transform and velocity are read.
    if ((!events.engineStarted && !failed) || hull == nullptr || hull->destroyed || !world.physics.isValid(hull->body)) return;
    const glm::mat4 m = world.physics.bodyTransform(hull->body);
    const glm::vec3 right = glm::normalize(glm::vec3(m[0]));
    const glm::vec3 nose = glm::normalize(glm::vec3(m[2]));
    const glm::vec3 exhaust = transformPoint(m, kExhaust);
    const glm::vec3 v = world.physics.linearVelocity(hull->body);
    FxRng& fx = fxRng();
    auto r = [&fx]() { return rngFloat(fx); };
    if (events.engineStarted) {
        for (int i = 0; i < 26; ++i) {
            // The hull's own velocity is the base, so the puffs start out moving with the plane;
            // the backward and leftward parts then carry them off the stack.
            const glm::vec3 velocity = v - (0.5f + 2.0f * r()) * nose - (0.5f + 1.5f * r()) * right + 0.6f * randomUnitVector(fx);
            puff(world, exhaust + 0.12f * randomUnitVector(fx), velocity, grey(0.5f, 0.25f), 0.05f + 0.07f * r(), 0.8f + r(),
                 -0.1f);
        }
    }
    // Not an else: a sub-step that reports both a start and a failure draws both sets. Flooding
    // gives 30 nearly black puffs, another failed start 12 lighter ones.
    if (failed) {
        const bool flooded = events.flooded != 0;
        const int count = flooded ? 30 : 12;
        for (int i = 0; i < count; ++i) {
            const glm::vec3 velocity = v - (0.3f + 1.2f * r()) * right + 0.5f * randomUnitVector(fx);
            const float shade = flooded ? grey(0.03f, 0.07f) : grey(0.2f, 0.2f);
            puff(world, exhaust + 0.1f * randomUnitVector(fx), velocity, shade, 0.05f + 0.06f * r(), 0.8f + 0.8f * r(),
                 -0.1f);
        }
    }
}

// Emits by chance, at most one puff a sub-step: the threshold scales with dt, so the smoke's
// density does not depend on the sub-step's length. A flooded engine smokes at a rate of 22 a
// second while cranked, a running one at 1.5 with the throttle shut and 6.5 with it open.
void planeEngineSmoke(World& world, const Seaplane& plane, const glm::mat4& hull, const glm::vec3& v, float dt) {
    const FlightModel& fm = plane.model;
    FxRng& fx = fxRng();
    auto r = [&fx]() { return rngFloat(fx); };
    const glm::vec3 right = glm::normalize(glm::vec3(hull[0]));
    const glm::vec3 nose = glm::normalize(glm::vec3(hull[2]));
    const glm::vec3 exhaust = transformPoint(hull, kExhaust);
    if (fm.engineState == FlightModel::EngineState::Flooded && plane.starterHeld && fm.rpm > 20.0f) {
        // Cranking a drowned engine blows black smoke.
        if (r() < 22.0f * dt) {
            const glm::vec3 velocity = v - (0.3f + 0.9f * r()) * right + glm::vec3(0.0f, 0.2f + 0.6f * r(), 0.0f);
            puff(world, exhaust + 0.08f * randomUnitVector(fx), velocity, grey(0.02f, 0.05f), 0.06f + 0.07f * r(),
                 1.0f + 1.2f * r(), -0.12f);
        }
    } else if (fm.engineState == FlightModel::EngineState::Running && plane.speed < 30.0f) {
        // Faster, the slipstream carries it off unseen.
        if (r() < (plane.throttle + 0.3f) * 5.0f * dt) {
            const glm::vec3 velocity = v - (1.0f + 2.0f * r()) * nose + 0.3f * randomUnitVector(fx);
            puff(world, exhaust, velocity, grey(0.45f, 0.15f), 0.03f + 0.04f * r(), 0.5f + 0.5f * r(), -0.08f);
        }
    }
}

// Needs the floatLoad of the same sub-step, so it runs after the float samples. Below the load or
// speed limit it returns early and sprayDistance keeps what it had gathered.
void planeSpray(World& world, Seaplane& plane, const glm::mat4& hull, const glm::vec3& v, float dt) {
    const FlightModel& fm = plane.model;
    const float s = std::sqrt(v.x * v.x + v.z * v.z);
    if (!fm.hasFloats || plane.floatLoad <= 0.03f || s <= 1.5f) return;
    const glm::vec3 centre(hull[3]);
    const glm::vec3 nose = glm::normalize(glm::vec3(hull[2]));
    // The nose laid flat on the water. The tiny addition to z keeps a nose pointing straight up
    // from giving normalize a zero vector.
    const glm::vec3 h = glm::normalize(glm::vec3(nose.x, 0.0f, nose.z + 0.00001f));
    const glm::vec3 l(h.z, 0.0f, -h.x);
    const glm::vec3 flat(v.x, 0.0f, v.z);
    const float level = world.water.level;
    FxRng& fx = fxRng();
    auto r = [&fx]() { return rngFloat(fx); };

    plane.sprayDistance += s * dt;
    // Rises from 0 at 5 m/s to 1 at 17 m/s, so 11 m/s gives 0.5. It raises the throw of bow and
    // stern spray alike.
    const float m = std::clamp((s - 5.0f) / 12.0f, 0.0f, 1.0f);
    // The load factor is full from a floatLoad of 0.25. At 10 m/s that gives 1 + 3 = 4 particles;
    // at 20 m/s it would be 7 and the cap makes it 6.
    const int n = std::min(1 + int(std::min(std::max(4.0f * plane.floatLoad, 0.2f), 1.0f) * 0.3f * s), kMostSpray);
    for (int i = 0; i < n; ++i) {
        // Odd and even particles take turns between the two floats; q then scatters them up to 0.4
        // m about the float's centre line.
        const float side = (i & 1) != 0 ? 1.0f : -1.0f;
        const float q = 0.8f * r() - 0.4f + side * fm.floatOffsetX;
        float a = 0.0f;
        glm::vec3 velocity(0.0f);
        // Indices 0 to 3 are bow spray, 4 and 5 the stern's tail. The tail therefore needs at
        // least five particles, which at full load means a little over 13 m/s.
        if ((i & 4) == 0) {
            // Thrown out sideways from the bows, higher the faster.
            const float f = (1.0f - 0.5f * m) * (0.3f + 0.6f * r());
            a = f * fm.floatFrontZ + (1.0f - f) * 0.3f;
            velocity = (3.0f * r() + 1.0f) * side * (m + 0.3f) * l + 0.5f * flat;
            velocity.y += (2.5f * r() + 1.0f) * (m + 0.3f) + 0.5f * v.y;
        } else {
            // The sterns' rooster tail.
            a = fm.floatRearZ - 0.8f * r();
            velocity = -(0.5f + 2.0f * r()) * h + (0.8f * r() - 0.4f) * l + 0.4f * flat;
            velocity.y += (1.5f + 3.5f * r()) * m + 0.4f + 0.4f * v.y;
        }
        glm::vec3 at = centre + q * l + a * h;
        // Overwrites the height taken from the hull, so the spray starts at the calm water line
        // however the plane is pitched.
        at.y = level + 0.05f;
        const float k = 0.85f + 0.25f * r();
        world.particles.spawnParticle(at, velocity, k * glm::vec3(0.87f, 0.93f, 0.97f), 0.03f + 0.05f * r(), false, 1.0f,
                                      false, 0.4f + 0.5f * r());
    }
    // The distance restarts at zero and the overshoot is dropped, so a sub-step leaves at most one
    // ripple.
    if (plane.sprayDistance > kRippleEvery) {
        plane.sprayDistance = 0.0f;
        const glm::vec3 behind = centre - 2.0f * h;
        // Ripple strength follows speed: 1 at 8 m/s, held at 1.4 from 11.2 m/s up.
        world.addRipple(glm::vec3(behind.x, level, behind.z), std::clamp(s / 8.0f, 0.3f, 1.4f));
    }
}
