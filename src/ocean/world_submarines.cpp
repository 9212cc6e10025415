// Submarines in the World: spawning, pruning and the hull's physics sub-step.
//
// Each sub-step runs the pure systems (ocean/SubmarineSystems.h) on the water
// around the hull, plays their events for the boarded submarine, and drives
// the body: a vertical servo toward the ballast's commanded rise (which carries
// the full weight once submerged, so the physics world's own gravity is
// cancelled), water drag and thrust at the centre of mass, and an attitude
// servo written as the body's angular velocity. The hull never sleeps.
#include "ocean/Submarines.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "audio/Audio.h"
#include "ocean/SubmarineModel.h"
#include "voxel/Random.h"
#include "world/BodyDamping.h"
#include "world/World.h"

namespace {

// One record per live World (see ocean/Submarines.h).
std::unordered_map<const World*, std::unique_ptr<SubmarineState>>& submarineStates() {
    // Keyed by the World's address, so a record must be dropped with its World; otherwise a later
    // World at the same address would inherit it.
    static std::unordered_map<const World*, std::unique_ptr<SubmarineState>> states;
    return states;
}

// For the paths that clear the boarded mark without going through leaveSubmarine.
void stopSubmarineLoops(World& world) {
    if (!world.audio) return;
    world.audio->setLoop(Sfx::sub_cabin, false, 1.0f, 1.0f);
    world.audio->setLoop(Sfx::sub_thruster, false, 1.0f, 1.0f);
}

// The water around the hull centre P.
SubmarineEnv environmentAt(const World& world, const glm::vec3& p) {
    SubmarineEnv env;
    env.surfaceTemperature = submarineSurfaceTemperature(world.scenario.environment.daylight(), world.scenario.environment.snow);
    // Out of the water the other fields keep their defaults; the surface temperature is already
    // set.
    if (!world.water.active || !world.water.hasWaterAt(p.x, p.z)) return env;
    // Measured at the hull's centre, so it turns negative once the centre rises above the surface.
    env.depth = world.water.level - p.y;
    // The hull counts as 2.6 tall with its underside 1.05 below the centre. With the level at 0, a
    // centre at -0.25 gives 0.5; it is dry from +1.05 up and fully under from -1.55 down.
    env.submersion = std::clamp((world.water.level - (p.y - 1.05f)) / 2.6f, 0.0f, 1.0f);
    // Water left under the keel, held at 0 when the hull touches or overlaps the floor.
    env.floorClearance = std::max(0.0f, world.water.depthAt(p.x, p.z) - env.depth - kSubmarineKeelDrop);
    return env;
}

void bubble(World& world, const glm::vec3& at, const glm::vec3& velocity, const glm::vec3& colour, float size,
            float gravity, float life) {
    world.particles.spawnParticle(at, velocity, colour, size, false, gravity, false, life);
}

// The boarded submarine's sounds and message for this step's events.
void playEvents(World& world, const SubmarineEvents& e, const glm::vec3& p) {
    if (e.ping) world.playSound(Sfx::sonar_ping, p, 0.3f, 0.0f);
    if (e.creak) {
        world.playSound(Sfx::hull_creak, p, e.creakVolume, 0.18f);
        // Louder creaks shake more: a volume of 0.5 adds 0.11, and the total is capped at 1.
        world.view.cameraShake = std::min(world.view.cameraShake + e.creakVolume * 0.14f + 0.04f, 1.0f);
    }
    if (e.alarm) world.playSound(Sfx::sub_alarm, p, 0.55f, 0.0f);
    if (e.floodingStarted) {
        world.showMessage("VIA DE AGUA EN LA CABINA", glm::vec3(1.0f, 0.3f, 0.2f), 0.9f);
        world.playSound(Sfx::hull_creak, p, 1.0f, 0.1f);
    }
}

// Unit axes of the hull in world space, so offsets along them keep their length.
struct HullFrame {
    glm::vec3 right, up, forward, origin;
};

HullFrame frameOf(const glm::mat4& m) {
    return {glm::normalize(glm::vec3(m[0])), glm::normalize(glm::vec3(m[1])), glm::normalize(glm::vec3(m[2])),
            glm::vec3(m[3])};
}

glm::vec3 hullPoint(const HullFrame& f, const glm::vec3& local) {
    return f.origin + local.x * f.right + local.y * f.up + local.z * f.forward;
}

// Forces, attitude and water effects of one submerged (or partly submerged) hull.
void driveHull(World& world, Submarine& sub, const HullFrame& fr, float s, float dt) {
    const BodyId body = sub.hullObject->body;
    SubmarineSystems& sys = sub.systems;
    // Scaled as the world's gravity is, because the servo adds this same g to cancel it.
    const float g = 9.81f * world.options.gravityScale;
    const float m = sys.spec.mass;
    const glm::vec3 v = world.physics.linearVelocity(body);
    sub.speed = glm::length(v);
    uint64_t& random = rng();

    // Vertical servo: the commanded rise once under, the surface buoyancy while partly out.
    const float ay = s >= 0.999f ? std::clamp(1.8f * (sys.targetVerticalSpeed - v.y), -2.6f, 2.6f) + g
                                 : g * sys.surfaceBuoyancy * s - 2.5f * v.y * s;
    // Once under, a target of 1.0 against a rise of 0.5 leaves 0.9 after gravity is cancelled.
    // Partly out, the hull settles where surfaceBuoyancy times s equals 1: a buoyancy of 1.25
    // floats it with 80% under.
    world.physics.addForce(body, glm::vec3(0.0f, m * ay, 0.0f));

    // Drag along and across the heading, and the screw's thrust fading near top speed.
    const glm::vec3 h = glm::normalize(glm::vec3(fr.forward.x, 0.0f, fr.forward.z + 0.00001f));
    const glm::vec3 l(h.z, 0.0f, -h.x);
    const float ahead = glm::dot(v, h), across = glm::dot(v, l);
    // Sideways drag is about seven times the drag along the heading, so the hull soon travels
    // where it points. Both terms scale with mass, which makes them accelerations, and with the
    // part that is under water.
    glm::vec3 force = -(0.26f * ahead * h + 1.9f * across * l) * m * s;
    if (std::fabs(sys.throttle) > 0.02f) {
        const float top = sys.throttle > 0.0f ? sys.spec.maxSpeed : sys.spec.maxSpeed * sys.spec.reverseFactor;
        const float sign = sys.throttle > 0.0f ? 1.0f : -1.0f;
        // Full thrust up to 85% of the top speed, then a linear fade to none. With a top of 4 and
        // a speed of 3.7, k is 0.5. The sign lets the same formula serve reverse.
        const float k = std::clamp((top - ahead * sign) / (0.15f * top), 0.0f, 1.0f);
        force += k * sys.throttle * sys.spec.thrust * m * s * h;
    }
    world.physics.addForce(body, force);

    // Attitude: level pitch and roll (a wreck noses down), yaw from the rudder.
    const float pitch = std::asin(std::clamp(fr.forward.y, -1.0f, 1.0f));
    const float roll = std::asin(std::clamp(fr.right.y, -1.0f, 1.0f));
    // These starting values are the wreck's: bow down by half a radian and no steering.
    float pitchTarget = -0.5f, yawRate = 0.0f;
    if (!sys.wrecked) {
        pitchTarget = std::clamp(v.y / sys.spec.maxVerticalSpeed, -1.0f, 1.0f) * 0.14f;
        // The rudder works even at rest, at 45% of the turn rate, and reaches the full rate at a
        // speed of 2 either way.
        yawRate = -sys.rudder * sys.spec.turnRate * (0.45f + 0.55f * std::clamp(std::fabs(ahead) * 0.5f, 0.0f, 1.0f));
    }
    const float rollTarget = std::clamp(ahead / sys.spec.maxSpeed, 0.0f, 1.0f) * sys.rudder * 0.1f;
    // A positive turn about the right axis lowers the bow, so the pitch error is current minus
    // target, while the roll error is target minus current.
    const glm::vec3 wanted = 2.2f * (pitch - pitchTarget) * fr.right + 2.6f * (rollTarget - roll) * fr.forward +
                             glm::vec3(0.0f, yawRate, 0.0f);
    const float rate = sub.ramCooldown > 2.6f ? 0.6f : 3.5f;  // a ram's blow tumbles the hull for 1.4 s
    glm::vec3 w = world.physics.angularVelocity(body);
    // Closes only part of the gap per sub-step, so spin from collisions and rams shows before it
    // dies out. The cap at 1 prevents overshoot on a long step, and s weakens the hold of a hull
    // that is barely wet.
    w += (wanted - w) * std::min(dt * rate, 1.0f) * s;
    world.physics.setAngularVelocity(body, w);
    world.physics.activate(body);

    sub.propellerAngle += dt * sys.throttle * 22.0f;

    // Propeller wash.
    sub.washTimer -= dt;
    if (std::fabs(sys.throttle) > 0.25f && sub.washTimer <= 0.0f && s > 0.6f) {
        sub.washTimer = 0.05f;
        // Carries the throttle's sign, so in reverse the wash is thrown toward the bow.
        const float n = sys.throttle * rngRange(random, 1.0f, 3.0f);
        bubble(world, fr.origin - 2.63f * fr.forward - 0.05f * fr.up + 0.2f * randomUnitVector(random),
               -n * fr.forward + glm::vec3(0.0f, rngRange(random, 0.2f, 0.8f), 0.0f) + 0.3f * randomUnitVector(random),
               {0.8f, 0.92f, 0.96f}, rngRange(random, 0.01f, 0.03f), -0.25f, rngRange(random, 0.5f, 1.2f));
    }
    // The leaking cabin.
    if (sys.flooding > 0.0f && !sys.wrecked && randomChance(random, 9.0f * dt)) {
        // The chance of 9 * dt gives about nine bubbles a second, whatever the length of the
        // sub-step.
        bubble(world, hullPoint(fr, kSubmarineCabinCentre) + randomUnitVector(random),
               {rngRange(random, -0.3f, 0.3f), rngRange(random, 0.8f, 2.0f), rngRange(random, -0.3f, 0.3f)},
               {0.82f, 0.93f, 0.97f}, rngRange(random, 0.01f, 0.03f), -0.3f, rngRange(random, 0.6f, 1.4f));
    }
    // Ripples of a hull running on the surface.
    if (s < 0.98f && sub.speed > 1.0f && randomChance(random, 3.0f * dt))
        world.addRipple(glm::vec3(fr.origin.x, world.water.level, fr.origin.z), 0.6f);
}

}  // namespace

// Makes the record on first use. The reference holds until dropSubmarineState erases it.
SubmarineState& submarineState(World& world) {
    std::unique_ptr<SubmarineState>& state = submarineStates()[&world];
    if (!state) state = std::make_unique<SubmarineState>();
    return *state;
}

// Even a const World can get a new record here; only its address is used, as the key, and the
// World itself is not changed.
const SubmarineState& submarineState(const World& world) { return submarineState(const_cast<World&>(world)); }

void dropSubmarineState(const World& world) {
    auto found = submarineStates().find(&world);
    if (found == submarineStates().end()) return;
    // The mesh is released by hand before the record that holds it is erased.
    found->second->partMesh.release();
    submarineStates().erase(found);
}

// ---------------------------------------------------------------------------
// Spawning and pruning
// ---------------------------------------------------------------------------

Submarine* spawnSubmarine(World& world, const glm::vec3& position, float heading) {
    VoxelObjectPtr object = makeVoxelObject();
    if (!object) return nullptr;
    buildSubmarineModel(object->model);
    object->ownFloat = true;
    object->destructible = false;
    object->buoyancy = 1.0f;

    float y = 0.0f;
    // On water the given height is ignored and the hull starts at its rest depth.
    if (world.water.active && world.water.hasWaterAt(position.x, position.z))
        y = world.water.level - kSubmarineRestDepth;
    else  // the keel on the first ground below 3 m over the given point
        y = world.terrain.groundBelow(position + glm::vec3(0.0f, 3.0f, 0.0f)) + kSubmarineKeelDrop + 0.05f;

    BodySpec spec;
    spec.shape = makeSubmarineShape();
    spec.position = glm::vec3(position.x, y, position.z);
    // A turn of `heading` radians about the vertical axis, in w, x, y, z order: 0 points the bow
    // along +z and a quarter turn along +x.
    spec.rotation = glm::quat(std::cos(0.5f * heading), 0.0f, std::sin(0.5f * heading), 0.0f);
    spec.motionType = Motion::Dynamic;
    spec.layer = Layers::MOVING;
    // driveHull scales its forces by the mass in the systems' spec. The two must agree, or the
    // lift no longer cancels the weight.
    spec.mass = submarineSpecDsv().mass;
    spec.friction = 0.5f;
    spec.restitution = 0.05f;
    spec.linearDamping = dampingFromRate(0.02f);
    spec.angularDamping = dampingFromRate(0.2f);

    auto sub = std::make_unique<Submarine>();
    VoxelObject* registered = world.addObject(std::move(object), spec);
    // On failure the new record is dropped before it reaches the list, so the list gains no entry
    // without a hull.
    if (registered == nullptr || !world.physics.isValid(registered->body)) return nullptr;
    world.physics.setSleepAllowed(registered->body, false);
    sub->hullObject = Ref<VoxelObject>(registered);
    SubmarineState& subs = submarineState(world);
    subs.list.push_back(std::move(sub));
    // The list holds pointers, so this address stays good as the list grows, until the entry is
    // pruned or removed.
    return subs.list.back().get();
}

// Says only that the hull and its body still exist. An imploded wreck or a hull on dry land passes
// too, so callers that care must also test `lost`.
bool submarineAfloat(const World& world, const Submarine& sub) {
    const VoxelObject* object = sub.hullObject.get();
    return object != nullptr && !object->destroyed && world.physics.isValid(object->body);
}

void pruneSubmarineList(World& world) {
    SubmarineState& subs = submarineState(world);
    // Walks backward so that erasing an entry does not shift one that is still to be checked.
    for (size_t i = subs.list.size(); i-- > 0;) {
        const VoxelObject* object = subs.list[i]->hullObject.get();
        if (object != nullptr && !object->destroyed) continue;
        // The mark is cleared and the loops stopped while the entry still exists; afterwards there
        // would be no boarded submarine through which to stop them.
        if (subs.boarded.refersTo(subs.list[i].get())) {
            subs.boarded.reset();
            stopSubmarineLoops(world);
        }
        subs.list.erase(subs.list.begin() + std::ptrdiff_t(i));
    }
}

void World::pruneSubmarines() { pruneSubmarineList(*this); }

// ---------------------------------------------------------------------------
// The sub-step
// ---------------------------------------------------------------------------
void World::stepSubmarines(float dt) { stepSubmarineHulls(*this, dt); }


void stepSubmarineHulls(World& world, float dt) {
    SubmarineState& subs = submarineState(world);
    uint64_t& random = rng();
    // Nothing called in this loop may add or remove list entries. An implosion only marks its hull
    // as lost, and pruning is a separate pass.
    for (const std::unique_ptr<Submarine>& owned : subs.list) {
        Submarine& sub = *owned;
        if (!submarineAfloat(world, sub)) continue;
        const BodyId body = sub.hullObject->body;
        const HullFrame fr = frameOf(world.physics.bodyTransform(body));
        // Read once, so it stays true for the rest of this pass even if implodeSubmarine puts the
        // pilot out.
        const bool boarded = subs.boarded.refersTo(&sub);
        const bool manned = boarded || sub.externalControl;

        sub.ramCooldown = std::max(sub.ramCooldown - dt, 0.0f);
        sub.harpoonReload = std::max(sub.harpoonReload - dt, 0.0f);
        sub.hitTimer = std::max(sub.hitTimer - dt, 0.0f);
        sub.contactLostTimer = std::max(sub.contactLostTimer - dt, 0.0f);

        const SubmarineEnv env = environmentAt(world, fr.origin);
        // Fresh for each hull, so one submarine's events are not played for the next.
        SubmarineEvents events;
        sub.systems.step(events, dt, sub.controls(), env, manned);
        if (boarded) playEvents(world, events, fr.origin);
        if (events.ballastMoving) {
            if (boarded) world.playSound(Sfx::sub_ballast, fr.origin, 0.6f, 0.1f);
            for (int i = 0; i < 46; ++i) {
                // Even and odd turns alternate sides, giving 23 bubbles to each.
                const float side = (i % 2 == 0) ? -1.0f : 1.0f;
                const glm::vec3 at = fr.origin + side * fr.right - 0.2f * fr.up + rngRange(random, -1.5f, 1.2f) * fr.forward;
                const glm::vec3 vel(side * 0.5f + rngRange(random, -0.4f, 0.4f), rngRange(random, 0.6f, 2.2f),
                                    rngRange(random, -0.4f, 0.4f));
                bubble(world, at, vel, {0.82f, 0.93f, 0.97f}, rngRange(random, 0.012f, 0.04f), -0.3f,
                       rngRange(random, 0.8f, 2.0f));
            }
        }
        if (events.hullGaveWay) implodeSubmarine(world, sub);
        // A hull out of the water gets no servo, drag or steering and is left to the physics
        // world.
        if (world.isDynamicBody(body) && env.submersion > 0.01f) driveHull(world, sub, fr, env.submersion, dt);
        sweepSonar(world, sub, fr.origin, fr.forward, dt, manned, boarded, subs.sonarScratch);
        sub.lastSonarPhase = sub.systems.sonarPhase;  // an unmanned beam starts from here once manned
    }
}

void removeSubmarines(World& world) {
    SubmarineState& subs = submarineState(world);
    // The loops must be stopped before the reset, since the mark is what tells that they may be
    // running. The player is not moved, and the empty record stays ready for new hulls.
    if (subs.boarded) stopSubmarineLoops(world);
    subs.boarded.reset();
    subs.list.clear();  // their hull objects go with the map's object list
}
