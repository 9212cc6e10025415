// The machete: the one blade traced along its arc. During the first 45 % of a
// swing the melee update hands each frame's slice of the arc to `sweepBlade`,
// which casts a fan of rays 0.07 rad apart; the first surface that stops the
// blade decides: flesh is cut and holds it, wood takes it, leaves and glass let
// it through, metal, stone and concrete throw it back with sparks. A stuck blade
// drips, holds the part on it, trembles, and the hand tears it out by itself
// after about a second (sometimes after one tug), taking a limb that has been
// cut often enough. Walking away tears it out at once.
#include <algorithm>
#include <cmath>

#include "people/balancer/Balancer.h"
#include "voxel/Materials.h"
#include "audio/Audio.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "weapons/WeaponTable.h"
#include "weapons/close_combat_shared.h"
#include "world/World.h"

namespace {

// Runs the blade through three states kept in closeCombat.machete.state: 0 free, 1 stuck, 2
// springing back. sweepBlade casts rays while the state is 0 and passes their hits to bladeHit,
// which lets the blade through, sticks it with stickMachete or sends it into state 2. While it is
// stuck, updateStuckMachete counts time and tugs until pullOutMachete or beginMachetePullOut
// releases the part, and pullStuckBodyPart drags that part after the camera. The pose methods read
// the same state. Once state 2 has lasted reboundTime, updateStuckMachete returns to 0 and a new
// swing can hit.
constexpr int kMachete = 29;
constexpr float kPi = 3.14159f;
const glm::vec3 kPivot(0.15f, -0.22f, -0.4f);  // the first-person hand pivot, camera space
const glm::vec3 kChipColour(0.55f, 0.4f, 0.24f);

float uniform(uint64_t& state, float a, float b) { return a + (b - a) * rngFloat(state); }

void addShake(World& world, float amount) { world.view.cameraShake = std::min(1.0f, world.view.cameraShake + amount); }

void addVelocity(Physics& physics, uint32_t body, const glm::vec3& dv) {
    physics.setLinearVelocity(body, physics.linearVelocity(body) + dv);
}

// The stuck part while it is still in the object list, whole and with a body.
VoxelObject* validPart(const World& world, const StuckMachete& m) {
    VoxelObject* object = m.part.get();
    return object != nullptr && !object->destroyed && world.physics.isValid(object->body) ? object : nullptr;
}

// The object's grid coordinates of a world point.
glm::vec3 gridPoint(const VoxelObject& object, const glm::mat4& inverse, const glm::vec3& point) {
    // Body space has its origin at the middle of the grid, hence the half size: with 8 cells of
    // 0.05 on an axis, a local 0.1 is 2 cells from the middle, so grid coordinate 6.
    const VoxelModel& m = object.model;
    return glm::vec3(inverse * glm::vec4(point, 1.0f)) / m.voxelSize + 0.5f * glm::vec3(m.nx, m.ny, m.nz);
}

// One ray of the blade. Terrain cells the blade has just cut keep their
// collision until the chunk is rebuilt; the ray goes on through them.
bool castBlade(const World& world, const glm::vec3& origin, const glm::vec3& D, float reach, uint32_t mask, RayHit& hit) {
    glm::vec3 from = origin;
    float left = reach;
    // Eight tries bound the work when many cleared cells lie in a row; after them the ray counts
    // as a miss.
    for (int i = 0; i < 8 && left > 0.0f; ++i) {
        RayHit h;
        if (!world.physics.rayCast(from, D, left, h, BodyFilter{}, mask)) return false;
        const BodyTag* tag = reinterpret_cast<const BodyTag*>(static_cast<uintptr_t>(h.userData));
        const Terrain& t = world.terrain;
        if (tag != nullptr && tag->kind == BodyKind::TerrainChunk) {
            // The lookup goes 0.03 past the contact, because the hit point lies on the cell's face
            // and rounding could pick the neighbour in front.
            const glm::ivec3 c(glm::floor((h.point + 0.03f * D - t.origin) / t.voxelSize));
            if (t.cellAt(c.x, c.y, c.z) == 0) {
                const float skip = h.distance + 0.05f;
                from += skip * D;
                left -= skip;
                continue;
            }
        }
        hit = h;
        // Distances are reported from the first origin. With reach 1.9 and an emptied cell at 0.8,
        // the ray restarts at 0.85 with 1.05 left; a hit 0.2 further on gives 1.9 - 1.05 + 0.2 =
        // 1.05.
        hit.distance = reach - left + h.distance;
        return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// The stuck blade
// ---------------------------------------------------------------------------
void World::resetStuckMachete() {
    StuckMachete& m = closeCombat.machete;
    StuckMachete fresh;
    // The running totals outlive a reset; everything else, the state included, goes back to its
    // defaults.
    fresh.fleshCuts = m.fleshCuts;
    fresh.woodSticks = m.woodSticks;
    fresh.glances = m.glances;
    fresh.tugs = m.tugs;
    fresh.severs = m.severs;
    m = fresh;
}

// State 2 counts as stuck too, so this holds until the blade has finished springing back.
bool World::macheteStuck() const { return closeCombat.machete.state != 0; }

bool World::thirdPersonMelee() const { return weaponRow(weapons.weaponId).melee && view.thirdPersonBlend > 0.5f; }

// Enters state 1. A null part means the blade sits in terrain: localPoint then holds the world
// point and inObject is false, which stops stuckPartAlive from treating the absent part as lost.
void World::stickMachete(VoxelObject* part, const glm::vec3& point, bool inFlesh, float angle, const glm::vec3& sliceDir) {
    StuckMachete& m = closeCombat.machete;
    m.state = 1;
    m.stateTime = 0.0f;
    m.bladeAngle = angle;
    m.part = Ref<VoxelObject>(part);
    m.inObject = part != nullptr;
    m.person = part != nullptr && part->ownerPerson != nullptr ? Ref<Person>(part->ownerPerson) : Ref<Person>();
    // Kept in the part's own space so the blade follows the part as it moves and turns.
    m.localPoint = part != nullptr ? glm::vec3(glm::inverse(physics.bodyTransform(part->body)) * glm::vec4(point, 1.0f)) : point;
    m.worldPoint = point;
    m.swingDir = sliceDir;
    m.viewPoint = glm::vec3(cameraTransform() * glm::vec4(point, 1.0f));
    // The drawn first-person blade turns about kPivot and not about the eye the rays came from, so
    // its angle is worked out anew from pivot to contact in the swing plane.
    if (!thirdPersonMelee()) {
        glm::vec3 U, V, blade, normal;
        meleeSwingPose(U, V, blade, normal);
        const glm::vec3 d = m.viewPoint - kPivot;
        m.bladeAngle = std::atan2(glm::dot(d, V), glm::dot(d, U));
    }
    m.inFlesh = inFlesh;
    // Cleared here, so bladeHit has to set its own verdict after this call.
    m.severOnPull = false;
    const TugSchedule schedule = drawTugSchedule(rng());
    m.nextTugTime = schedule.nextTugTime;
    m.tugsNeeded = schedule.tugsNeeded;
    m.tugsDone = 0;
    // Minus one means no tug is playing; the dripTimer of zero below makes flesh drip on the first
    // update.
    m.tugTimer = -1.0f;
    m.dripTimer = 0.0f;
}

glm::vec3 World::stuckMachetePoint() const {
    const StuckMachete& m = closeCombat.machete;
    if (const VoxelObject* part = validPart(*this, m))
        return glm::vec3(physics.bodyTransform(part->body) * glm::vec4(m.localPoint, 1.0f));
    return m.worldPoint;
}

bool World::stuckPartAlive() const {
    const StuckMachete& m = closeCombat.machete;
    return !m.inObject || validPart(*this, m) != nullptr;
}

void World::updateStuckMachete(float dt) {
    StuckMachete& m = closeCombat.machete;
    if (m.state == 0) return;
    // Switching weapon or dying drops the blade at once, without blood, chips or a pull on the
    // part.
    if (weapons.weaponId != kMachete || player.dead) {
        resetStuckMachete();
        return;
    }
    m.stateTime += dt;
    if (m.state == 2) {
        if (m.stateTime >= m.reboundTime) {
            m.state = 0;
            shots.meleeSwing = 10.0f;
        }
        return;
    }
    // The part was destroyed or lost its body meanwhile, so there is nothing to tear and the blade
    // springs back without effects.
    if (!stuckPartAlive()) {
        beginMachetePullOut(m.bladeAngle, 0.3f);
        return;
    }
    uint64_t& state = rng();
    if (m.tugTimer >= 0.0f) {
        m.tugTimer += dt;
        if (m.tugTimer > 0.18f) m.tugTimer = -1.0f;
    }
    const glm::vec3 P = stuckMachetePoint();
    view.modelPositionVelocity += 0.02f * randomUnitVector(state);
    if (m.inFlesh) {
        m.dripTimer -= dt;
        if (m.dripTimer <= 0.0f) {
            m.dripTimer = 0.09f;
            const glm::vec3 base(-0.3f * m.swingDir.x, -0.4f - 0.3f * m.swingDir.y, -0.3f * m.swingDir.z);
            particles.spawnBlood(P, base, 2, 0.4f, 0.3f, 1.2f,
                                 hasPerson(m.person) ? m.person->customBloodColor() : std::nullopt);
        }
    }
    const glm::vec3 eye = eyePosition();
    if (glm::length(eye - P) > kMacheteWalkAway) {
        pullOutMachete();
        return;
    }
    if (m.stateTime <= m.nextTugTime) return;
    // The last of tugsNeeded is the tear itself: with 1 the blade comes out at the first deadline,
    // with 3 there are two tugs before it.
    if (m.tugsDone + 1 < m.tugsNeeded) {
        m.tugs += 1;
        m.tugsDone += 1;
        m.tugTimer = 0.0f;
        view.modelPositionVelocity += glm::vec3(0.0f, 0.1f, 0.9f);
        // Added to the old deadline and not to the current time, so a long frame does not push
        // later tugs back.
        m.nextTugTime += uniform(state, 0.28f, 0.4f);
        // The view-offset spring takes the jolt backwards.
        view.modelPositionVelocity.z += 1.1f;
        view.kickPitchVelocity += 1.0f;
        view.kickYawVelocity += uniform(state, -1.0f, 1.0f);
        addShake(*this, 0.1f);
        playSound(m.inFlesh ? Sfx::flesh_hit : Sfx::wood_hit, P, 0.6f, 0.2f);
        const glm::vec3 toEye(eye.x - P.x, 0.0f, eye.z - P.z);
        const VoxelObject* part = validPart(*this, m);
        // The length test avoids normalising a zero vector when the eye is straight above the
        // wound.
        if (part != nullptr && physics.isDynamic(part->body) && glm::length(toEye) > 0.001f)
            addVelocity(physics, part->body, 1.2f * glm::normalize(toEye));
        return;
    }
    pullOutMachete();
}

// Drags the stuck part towards viewPoint, the spot in front of the camera where it was hit, so
// turning or walking carries it along. It steers velocity and not position, leaving collisions to
// the physics.
void World::pullStuckBodyPart(float h) {
    const StuckMachete& m = closeCombat.machete;
    const VoxelObject* part = m.state == 1 ? validPart(*this, m) : nullptr;
    if (part == nullptr || !physics.isDynamic(part->body)) return;
    const glm::vec3 T = glm::vec3(glm::inverse(cameraTransform()) * glm::vec4(m.viewPoint, 1.0f));
    const glm::vec3 Q = glm::vec3(physics.bodyTransform(part->body) * glm::vec4(m.localPoint, 1.0f));
    const glm::vec3 e = T - Q;
    if (glm::length(e) < 0.04f) return;
    // The wanted speed is 7 per unit of distance, capped at 3.5 from a gap of 0.5 on; a gap of 0.1
    // asks for 0.7. The change per step is limited to 28 * h, about 0.47 at 60 steps a second, so
    // a hard jerk is spread over several steps.
    glm::vec3 w = 7.0f * e;
    if (glm::length(w) > 3.5f) w *= 3.5f / glm::length(w);
    glm::vec3 dv = w - physics.linearVelocity(part->body);
    const float cap = 28.0f * h;
    if (glm::length(dv) > cap) dv *= cap / glm::length(dv);
    addVelocity(physics, part->body, dv);
}

void World::beginMachetePullOut(float fromAngle, float duration) {
    StuckMachete& m = closeCombat.machete;
    // Has to come before the part is dropped, since the point is computed from it.
    m.worldPoint = stuckMachetePoint();
    m.reboundFrom = fromAngle;
    m.reboundTime = duration;
    m.part.reset();
    m.inObject = false;
    m.person.reset();
    m.state = 2;
    m.stateTime = 0.0f;
}

void World::pullOutMachete() {
    StuckMachete& m = closeCombat.machete;
    DamageSourceScope source(weapons.damageSource, kMachete);
    uint64_t& state = rng();
    const glm::vec3 P = stuckMachetePoint();
    const glm::vec3 eye = eyePosition();
    glm::vec3 dir = eye - P;
    // Cutting the height to 30 % keeps a part near the ground from being yanked steeply up towards
    // the eye.
    dir.y *= 0.3f;
    dir = glm::length(dir) < 0.001f ? -viewDirection() : glm::normalize(dir);
    VoxelObject* part = validPart(*this, m);

    // Flesh whose part is gone comes here as well, so the other branch can rely on `part`.
    if (!m.inFlesh || part == nullptr) {
        for (int i = 0; i < 7; ++i) {
            const glm::vec3 v = glm::normalize(dir + 0.6f * randomUnitVector(state)) * uniform(state, 1.0f, 3.0f);
            particles.spawnParticle(P, v, kChipColour * uniform(state, 0.8f, 1.2f), uniform(state, 0.01f, 0.02f), false,
                                    1.0f, false, -1.0f);
        }
        playSound(Sfx::wood_hit, P, 0.8f, 0.15f);
        if (part != nullptr && physics.isDynamic(part->body)) addVelocity(physics, part->body, 2.2f * dir);
    } else {
        const Person* owner = hasPerson(m.person) ? m.person.get() : nullptr;
        const std::optional<glm::vec3> blood = owner != nullptr ? owner->customBloodColor() : std::nullopt;
        const VoxelModel& model = part->model;
        const glm::vec3 centre = m.localPoint / model.voxelSize + 0.5f * glm::vec3(model.nx, model.ny, model.nz);
        std::vector<RemovedVoxel> removed;
        carveObjectSphere(*part, physics.bodyTransform(part->body), centre, 1.3f, true, removed);
        part->meshDirty = true;
        // Samples removed cells 0, 3, 6 and 9, so at most four pieces of debris fly.
        for (size_t i = 0; i <= 9 && i < removed.size(); i += 3) {
            const RemovedVoxel& r = removed[i];
            const glm::vec3 v = dir * uniform(state, 2.0f, 4.0f) + glm::vec3(0.0f, uniform(state, 0.5f, 1.5f), 0.0f) +
                                0.6f * randomUnitVector(state);
            particles.spawnDebris(r.position, v, r.color, 0.5f * model.voxelSize, materialInfo(r.material).organic);
        }
        particles.spawnBlood(P, dir + glm::vec3(0.0f, 0.35f, 0.0f), 34, 0.55f, 2.0f, 6.0f, blood);
        playSound(Sfx::blood_squirt, P, 0.9f, 0.15f);
        playSound(Sfx::flesh_hit, P, 0.9f, 0.15f);
        // Splitting can destroy the part, which is why `destroyed` is tested again after this and
        // after dismember.
        if (!removed.empty()) splitObject(*part);
        Person* person = hasPerson(m.person) ? m.person.get() : nullptr;
        const int index = part->bodyPart;
        // The person's slot must still hold this very part; a part that has already left the body
        // must not cost its owner another limb.
        if (person != nullptr && m.severOnPull && index >= 0 && person->parts[size_t(index)] == part) {
            if (!part->destroyed) person->dismember(*this, index);
            if (!part->destroyed && physics.isValid(part->body) && physics.isDynamic(part->body))
                addVelocity(physics, part->body, 4.5f * dir + glm::vec3(0.0f, 2.0f, 0.0f));
            m.severs += 1;
            time.hitStop = std::max(time.hitStop, 0.07f);
        } else if (!part->destroyed) {
            if (physics.isValid(part->body) && physics.isDynamic(part->body))
                addVelocity(physics, part->body, 3.2f * dir + glm::vec3(0.0f, 0.8f, 0.0f));
            // Someone alive and not down is shoved as a whole; otherwise body parts 0 to 2 are
            // nudged directly.
            if (person != nullptr && person->isAlive() && person->posture != PostureDown) {
                person->shove(*this, 1.8f * dir + glm::vec3(0.0f, 0.1f, 0.0f));
            } else if (person != nullptr) {
                for (int k : {0, 1, 2}) {
                    VoxelObject* o = person->parts[size_t(k)];
                    if (o != nullptr && !o->destroyed && physics.isValid(o->body) && physics.isDynamic(o->body))
                        addVelocity(physics, o->body, 1.2f * dir);
                }
            }
        }
    }
    view.modelPositionVelocity.z += 2.4f;  // the view-offset spring, backwards
    view.modelPositionVelocity += glm::vec3(0.0f, 0.3f, 1.9f);
    view.modelRotationVelocity += glm::vec3(1.4f, 0.0f, uniform(state, -0.6f, 0.6f));
    view.kickPitchVelocity += 2.2f;
    view.kickYawVelocity += uniform(state, -1.5f, 1.5f);
    addShake(*this, 0.2f);
    if (audio) audio->play(Sfx::katana_swing, std::nullopt, 0.55f, 0.15f);
    // P was measured at the start, before carving and splitting could change the part, so it is
    // reused rather than computed again.
    m.worldPoint = P;
    m.state = 2;
    m.stateTime = 0.0f;
    m.reboundFrom = m.bladeAngle;
    m.reboundTime = 0.3f;
    m.part.reset();
    m.inObject = false;
    m.person.reset();
}

// Gives the blade's angle in the swing plane and, through `blend`, how far the return has gone
// from 0 to 1.
float World::stuckMacheteDip(float& blend) const {
    const StuckMachete& m = closeCombat.machete;
    const float t = time.clock;
    if (m.state == 1) {
        blend = 0.0f;
        float angle = m.bladeAngle + 0.012f * std::sin(41.0f * t) + 0.008f * std::sin(23.0f * t);
        // A half sine moves the blade back by up to 0.16 in the middle of a 0.18 s tug and ends at
        // zero, so there is no jump.
        if (m.tugTimer >= 0.0f) angle -= 0.16f * std::sin(std::min(m.tugTimer / 0.18f, 1.0f) * kPi);
        return angle;
    }
    const float a = smoothUnit(m.reboundTime > 0.0f ? m.stateTime / m.reboundTime : 1.0f);
    blend = a;
    // Moves from the release angle to -0.3: starting at 1.2, a = 0.5 gives 0.6 - 0.15 = 0.45.
    return (1.0f - a) * m.reboundFrom - 0.3f * a;
}

glm::vec3 World::stuckMachetePull() const {
    const StuckMachete& m = closeCombat.machete;
    if (m.state == 0 || thirdPersonMelee()) return glm::vec3(0.0f);
    const glm::vec3 d = m.viewPoint - kPivot;
    const float e = glm::length(d);
    if (e <= 0.001f) return glm::vec3(0.0f);
    const float f = m.state == 1 ? 1.0f : 1.0f - smoothUnit(m.stateTime / m.reboundTime);
    // A contact within 0.5 of the pivot needs no shift; beyond that the hand moves by the excess,
    // at most 0.3, so 0.7 away gives 0.2.
    const float g = std::clamp(e - 0.5f, 0.0f, 0.3f);
    return d / e * g * f;
}

// Turns a world-space pose so that it points at the wound. `a` is the pull back from it, `c` how
// strongly the pose follows it and `b` the size of the tremble; state 0 leaves the pose untouched.
void World::stuckMacheteViewPose(glm::vec3& position, glm::vec3& forward, glm::vec3& up) const {
    const StuckMachete& m = closeCombat.machete;
    if (m.state == 0) return;
    const float t = time.clock;
    float a = 0.0f, c = 1.0f, b = 0.006f;
    if (m.state == 1) {
        if (m.tugTimer >= 0.0f) a = 0.07f * std::sin(std::min(m.tugTimer / 0.18f, 1.0f) * kPi);
    } else {
        const float d = std::clamp(m.stateTime / m.reboundTime, 0.0f, 1.0f);
        // The jerk back peaks at 0.28 when d is about 0.31 and is over at 0.625, while the aim
        // fades out over the whole rebound.
        a = 0.28f * std::sin(std::min(1.6f * d, 1.0f) * kPi);
        c = 1.0f - smoothUnit(d);
        b = 0.0f;
    }
    // The part reference is gone by state 2, so the stored point is used.
    const glm::vec3 point = m.state == 1 ? stuckMachetePoint() : m.worldPoint;
    const glm::vec3 target =
        point + b * glm::vec3(std::sin(41.0f * t), std::sin(37.0f * t + 1.0f), std::sin(29.0f * t + 2.0f)) - position;
    const float u = glm::length(target);
    if (u < 0.001f) return;
    forward = glm::normalize(glm::mix(forward, target / u, c));
    position += target / u * (std::min(std::max(u - 0.5f, 0.0f), 0.45f) * c - a);
    // Removes the share of `up` that lies along the new forward, keeping the two perpendicular; if
    // almost nothing remains, a cross product supplies a substitute.
    up -= glm::dot(up, forward) * forward;
    up = glm::length(up) < 0.001f ? glm::normalize(glm::cross(forward, glm::vec3(1.0f, 0.0f, 0.0f))) : glm::normalize(up);
}

// ---------------------------------------------------------------------------
// The sweep and its hits
// ---------------------------------------------------------------------------
void World::sweepBlade(float prevTime, float curTime, float duration, float startAngle, float endAngle) {
    // A blade still stuck or springing back, a swing that has already landed, and the later part
    // of the swing cast no rays.
    if (closeCombat.machete.state != 0 || shots.swingHit || prevTime / duration >= 0.45f) return;
    const float a0 = bladeSweepAngle(prevTime, duration, startAngle, endAngle);
    const float a1 = bladeSweepAngle(curTime, duration, startAngle, endAngle);
    const glm::vec3 F = viewDirection();
    const glm::vec3 R = glm::normalize(glm::vec3(-F.z + 0.0001f, 0.0f, F.x));
    glm::vec3 origin = eyePosition();
    float reach = 1.9f;
    if (thirdPersonMelee()) {
        origin = playerHandPoint();
        reach = 1.5f;
    }
    glm::vec3 a, forward, blade, normal;
    meleeSwingPose(a, forward, blade, normal);
    // `a` is in camera space, where forward is -z, hence the minus; R and the cross product supply
    // the camera's right and up.
    const glm::vec3 P = glm::normalize(a.x * R + a.y * glm::cross(R, F) - a.z * F);
    const int rays = bladeRayCount(a0, a1);
    const int n = rays - 1;
    const uint32_t mask = (1u << Layers::NON_MOVING) | (1u << Layers::MOVING) | (1u << Layers::DEBRIS);
    for (int i = 0; i <= n; ++i) {
        // The first ray lies on a0 and the last on a1, so slices that share a time meet without a
        // gap. n is a divisor, so bladeRayCount has to give at least 2.
        const float angle = a0 + (a1 - a0) * float(i) / float(n);
        const glm::vec3 D = glm::normalize(F * std::sin(angle) + P * std::cos(angle));
        RayHit hit;
        if (!castBlade(*this, origin, D, reach, mask, hit)) continue;
        // S is the derivative of D by the angle, the way the edge travels; at angle 0, D is P and
        // S is F.
        const glm::vec3 S = glm::normalize(F * std::cos(angle) - P * std::sin(angle));
        // A false result ends this ray but not the slice; the next ray is still tried.
        if (bladeHit(hit, origin, D, S, angle)) {
            shots.swingHit = true;
            return;
        }
    }
}

// Returns true when the blade is stopped. It gathers facts about the body hit, lets bladeAction
// decide, then acts. O is set for object targets alone, so the actions that use it without a test
// depend on bladeAction giving them just for those.
bool World::bladeHit(const RayHit& hit, const glm::vec3&, const glm::vec3& D, const glm::vec3& S, float angle) {
    DamageSourceScope source(weapons.damageSource, kMachete);
    uint64_t& state = rng();
    const glm::vec3 N = glm::length(hit.normal) < 0.5f ? -D : hit.normal;
    const BodyTag* tag = reinterpret_cast<const BodyTag*>(static_cast<uintptr_t>(hit.userData));
    const float impulse = weaponTable[kMachete].impulse;

    BladeHitFacts facts;
    VoxelObject* O = nullptr;
    glm::ivec3 cell{0};
    if (tag == nullptr || tag->kind == BodyKind::DebrisChunk || tag->kind == 3) {
        facts.target = BladeTarget::None;
    } else if (tag->kind == BodyKind::TerrainChunk) {
        facts.target = BladeTarget::Terrain;
        cell = glm::ivec3(glm::floor((hit.point + 0.03f * D - terrain.origin) / terrain.voxelSize));
        facts.material = terrain.cellAt(cell.x, cell.y, cell.z);
    } else if (tag->kind == BodyKind::VoxelObject) {
        O = static_cast<VoxelObject*>(tag->owner);
        if (O == nullptr || O->destroyed) return false;
        facts.target = BladeTarget::Object;
        facts.glass = O->glassPane;
        facts.explosive = O->explosive;
        facts.destructible = O->destructible;
        facts.vehicleBody = O->vehicleBody;
        facts.ofCreature = O->ownerPerson != nullptr || O->balancerPart || findBalancerByPart(*O) != nullptr ||
                           findQuadrupedByPart(*O) != nullptr;
        const glm::mat4 inverse = glm::inverse(physics.bodyTransform(O->body));
        facts.material = O->nearestVoxelMaterial(inverse, hit.point + 0.01f * D);
    } else {
        facts.target = BladeTarget::OtherBody;
    }

    const BladeAction action = bladeAction(facts);
    switch (action) {
    case BladeAction::Pass: return false;
    case BladeAction::CutLeaves: {
        const glm::vec3 colour = terrain.voxelColor(cell, facts.material);
        if (terrain.removeVoxel(cell)) {
            const glm::vec3 centre = terrain.voxelCenter(cell);
            for (int i = 0; i < 4; ++i)
                particles.spawnParticle(centre + 0.06f * randomUnitVector(state),
                                        uniform(state, 0.5f, 2.0f) * S + randomUnitVector(state), colour,
                                        uniform(state, 0.015f, 0.03f), false, 1.0f, false, -1.0f);
        }
        return false;
    }
    case BladeAction::StickWood: {
        const glm::vec3 colour = terrain.voxelColor(cell, facts.material);
        for (int i = 0; i < 8; ++i)
            particles.spawnParticle(hit.point + 0.01f * N, glm::normalize(N + 0.7f * randomUnitVector(state)) * uniform(state, 1.0f, 3.0f),
                                    colour * uniform(state, 0.8f, 1.15f), uniform(state, 0.01f, 0.025f), false, 1.0f, false, -1.0f);
        playSound(Sfx::wood_hit, hit.point, 1.0f, 0.1f);
        time.hitStop = std::max(time.hitStop, 0.06f);
        view.kickPitchVelocity -= 1.4f;
        view.kickYawVelocity += uniform(state, -1.5f, 1.5f);
        addShake(*this, 0.12f);
        closeCombat.machete.woodSticks += 1;
        stickMachete(nullptr, hit.point + 0.02f * D, false, angle, S);
        return true;
    }
    case BladeAction::Shatter:
        shatterObject(*O, hit.point, S);
        return false;
    case BladeAction::Explode:
        playSound(Sfx::metal_hit, hit.point, 0.8f, 0.08f);
        explodeObject(O, 0.0f);
        bladeImpactEffect(hit.point, MatMetal, N, S, angle);
        return true;
    case BladeAction::Glance:
        if (facts.target == BladeTarget::Terrain) {
            bladeImpactEffect(hit.point, facts.material, N, S, angle);
        } else if (facts.target == BladeTarget::Object) {
            bladeImpactEffect(hit.point, facts.material != 0 ? facts.material : uint8_t(MatStone), N, S, angle);
            // Parts of a person take the full impulse, other objects 60 %.
            if (physics.isValid(O->body) && physics.isDynamic(O->body))
                physics.addImpulseAt(O->body, D * impulse * (O->ownerPerson != nullptr ? 1.0f : 0.6f), hit.point);
        } else {
            bladeImpactEffect(hit.point, MatMetal, N, S, angle);
            if (physics.isValid(hit.bodyId) && physics.isDynamic(hit.bodyId))
                physics.addImpulseAt(hit.bodyId, D * impulse * 0.5f, hit.point);
        }
        return true;
    case BladeAction::CutFlesh:
    case BladeAction::CutWoodLike: break;
    }

    // A cut: three spheres along the ray and one along the edge.
    const bool flesh = action == BladeAction::CutFlesh;
    const glm::mat4 transform = physics.bodyTransform(O->body);
    const glm::mat4 inverse = glm::inverse(transform);
    const VoxelModel& model = O->model;
    // The centre lies one cell behind the surface. Spheres 1.7 cells before and behind it overlap:
    // in flesh, radius 1.6 cuts from -3.3 to +3.3 along the ray, and in wood 1.2 gives -2.9 to
    // +2.9. The smaller fourth one lengthens the cut in the direction the edge travels.
    const glm::vec3 L = gridPoint(*O, inverse, hit.point + D * model.voxelSize);
    const glm::vec3 Dl = glm::normalize(glm::vec3(inverse * glm::vec4(D, 0.0f)));
    const glm::vec3 Sl = glm::normalize(glm::vec3(inverse * glm::vec4(S, 0.0f)));
    const float r = flesh ? 1.6f : 1.2f;
    std::vector<RemovedVoxel> removed;
    carveObjectSphere(*O, transform, L - 1.7f * Dl, r, flesh, removed);
    carveObjectSphere(*O, transform, L, r, flesh, removed);
    carveObjectSphere(*O, transform, L + 1.7f * Dl, r, flesh, removed);
    carveObjectSphere(*O, transform, L + 1.4f * Sl, 0.8f * r, flesh, removed);
    O->meshDirty = true;
    // ownerPerson is a bare pointer, so it is checked with hasPerson before use.
    Person* person = O->ownerPerson != nullptr && hasPerson(Ref<Person>(O->ownerPerson)) ? O->ownerPerson : nullptr;

    if (flesh) {
        particles.spawnBlood(hit.point, 0.6f * N - 0.4f * S + glm::vec3(0.0f, 0.3f, 0.0f), 22, 0.6f, 1.2f, 4.5f,
                             person != nullptr ? person->customBloodColor() : std::nullopt);
        int chunks = 0;
        for (size_t i = 0; i < removed.size() && chunks < 2; i += 5) {
            if (!materialInfo(removed[i].material).organic || rngFloat(state) >= 0.5f) continue;
            const glm::vec3 v = uniform(state, 1.0f, 2.5f) * N + randomUnitVector(state) + glm::vec3(0.0f, 1.0f, 0.0f);
            particles.spawnDebris(removed[i].position, v, removed[i].color, 0.5f * model.voxelSize, true);
            chunks += 1;
        }
        BleedPoint spot;
        // Stored in the part's space so the bleeding point moves with it.
        spot.localPoint = glm::vec3(inverse * glm::vec4(hit.point, 1.0f));
        spot.localNormal = glm::normalize(glm::vec3(inverse * glm::vec4(N, 0.0f)) + glm::vec3(0.0f, 0.001f, 0.0f));
        spot.strength = 1.4f;
        spot.seconds = 6.0f;
        O->bleedPoints.push_back(spot);
        playSound(Sfx::flesh_hit, hit.point, 1.0f, 0.12f);
        if (audio) audio->play(Sfx::katana_slice, std::nullopt, 0.5f, 0.15f);
    } else {
        for (const RemovedVoxel& v : removed) {
            if (rngFloat(state) >= 0.5f) continue;
            particles.spawnParticle(v.position, glm::normalize(N + 0.7f * randomUnitVector(state)) * uniform(state, 1.0f, 3.0f),
                                    v.color, uniform(state, 0.01f, 0.022f), false, 1.0f, false, -1.0f);
        }
        playSound(Sfx::wood_hit, hit.point, 1.0f, 0.1f);
    }

    BodyHit record;
    record.part = -1;
    record.direction = S;
    record.force = weaponTable[kMachete].stun;
    // The wound is assessed before splitObject, which can break the object up; applyHit then works
    // from the finished record.
    assessWoundVoxels(*O, removed, hit.point, record);
    if (record.boneVoxels > 0) playSound(Sfx::bone_crack, hit.point, 0.8f, 0.15f);
    splitObject(*O);
    notePlayerHit(person);
    if (person != nullptr) {
        person->applyHit(*this, record);
    } else if (Balancer* balancer = findBalancerByPart(*O)) {
        balancer->applyHit(*this, record);
    }

    StuckMachete& m = closeCombat.machete;
    if (flesh) {
        meleeImpactFeedback(0.15f);
        m.fleshCuts += 1;
        // Zero means no threshold has been drawn yet. Abdomen and chest take 6 cuts, other parts 4
        // or 5 with even odds; the choice and the count stay with the object, so cuts from
        // separate swings add up.
        if (O->bladeHitsToStick == 0)
            O->bladeHitsToStick = O->bodyPart == PartAbdomen || O->bodyPart == PartChest ? 6 : (rngFloat(state) < 0.5f ? 4 : 5);
        O->bladeHits += 1;
    } else {
        time.hitStop = std::max(time.hitStop, 0.06f);
        view.kickPitchVelocity -= 1.4f;
        view.kickYawVelocity += uniform(state, -1.5f, 1.5f);
        addShake(*this, 0.12f);
        m.woodSticks += 1;
    }
    // The cut itself finished the object, so there is nothing to stick in and the blade goes
    // straight to state 2.
    if (O->destroyed) {
        beginMachetePullOut(angle, 0.3f);
        return true;
    }
    stickMachete(O, hit.point + 0.02f * D, flesh, angle, S);
    // Looked up again, because the hit and the split may have changed who owns the part.
    person = O->ownerPerson != nullptr && hasPerson(Ref<Person>(O->ownerPerson)) ? O->ownerPerson : nullptr;
    const int index = O->bodyPart;
    // A part that draws 4 holds the blade for three cuts and comes off when the blade is pulled
    // after the fourth. The root of the skeleton has no parent and is excluded.
    m.severOnPull = flesh && person != nullptr && index >= 0 && skeletonPart(index).parent >= 0 &&
                    person->parts[size_t(index)] == O && O->bladeHits >= O->bladeHitsToStick;
    return true;
}

// Shared ending of the hits that bounce: sparks, sound, a jolt to the view, and state 2 with a
// 0.22 s return, shorter than the 0.3 s of a pull-out.
void World::bladeImpactEffect(const glm::vec3& point, uint8_t material, const glm::vec3& N, const glm::vec3& S,
                              float angle) {
    uint64_t& state = rng();
    const bool hard = material == MatMetal || material == MatStone || material == MatConcrete;
    const int count = hard ? 10 : 6;
    for (int i = 0; i < count; ++i) {
        const glm::vec3 v = glm::normalize(N + 0.8f * randomUnitVector(state)) * uniform(state, 1.5f, 4.5f) - 0.5f * S;
        particles.spawnParticle(point + 0.01f * N, v, hard ? glm::vec3(1.0f, 0.82f, 0.45f) : glm::vec3(0.6f, 0.58f, 0.55f),
                                uniform(state, 0.006f, 0.014f), false, 1.0f, hard, uniform(state, 0.15f, 0.3f));
    }
    const Sfx sound = material == MatWood ? Sfx::wood_hit : material == MatMetal ? Sfx::metal_hit : Sfx::stone_hit;
    playSound(sound, point, 0.95f, 0.12f);
    // The maximum keeps a longer pause already running from being cut short.
    time.hitStop = std::max(time.hitStop, 0.03f);
    view.kickPitchVelocity += 1.2f;
    view.kickYawVelocity += uniform(state, -2.5f, 2.5f);
    addShake(*this, 0.16f);
    view.modelPositionVelocity += glm::vec3(0.0f, 0.15f, 0.8f);
    view.modelRotationVelocity += glm::vec3(-1.2f, 0.0f, uniform(state, -0.8f, 0.8f));
    StuckMachete& m = closeCombat.machete;
    m.glances += 1;
    // The return starts from the angle of the ray that struck, so the blade does not jump.
    m.reboundFrom = angle;
    m.state = 2;
    m.stateTime = 0.0f;
    m.reboundTime = 0.22f;
    m.part.reset();
    m.inObject = false;
    m.person.reset();
}
