// The sling: holding fire whirls a stone on a nine-point cord in front of the
// player, faster as the charge grows over 1.3 s; releasing throws it at 18 to
// 40 m/s toward the line of sight 30 m out. Stones fly as points under gravity:
// on a person they strike like a blunt blow (a fast one to the head, or any on a
// person lying down, bursts it); on anything else they push, bounce and drop as
// a loose pebble.
//
// The frame update runs `updateSling` (after the lasso), the sub-step
// `stepSlingSwing` (the cord) and the projectile step `updateSlingStones`; the
// render walk draws stones and cord through `drawSling`.
#include <algorithm>
#include <cmath>
#include <optional>

#include <glm/gtc/matrix_transform.hpp>

#include "audio/Audio.h"
#include "render/Renderer.h"
#include "voxel/Random.h"
#include "weapons/ThrownWeapons.h"
#include "world/SmallVisuals.h"
#include "world/World.h"

namespace {

// Body part index, compared with the bodyPart of the struck object. A hit on this part can take
// the bursting branch.
constexpr int kHead = 3;
// The three lowest layer bits. The ray of a stone therefore also meets loose debris.
constexpr uint32_t kAllLayers = 7;
// Stones fall with this fixed value. The cord uses 9.8 times options.gravityScale instead.
constexpr float kStoneGravity = 9.8f;
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);
const glm::vec4 kCordColour(0.62f, 0.52f, 0.36f, 1.0f);
const glm::vec4 kPouchColour(0.36f, 0.22f, 0.12f, 1.0f);

WeaponStats slingRow() {
    return thrown::thrownWeaponRow({"Honda", thrown::kSlingId, 1.3f, 2.5f, 0.0f, 2.2f, 0.4f, 4, int(Sfx::kick_hit)});
}


// The horizontal view direction, never zero.
glm::vec3 flatView(const glm::vec3& v) { return glm::normalize(glm::vec3(v.x + 0.0001f, 0.0001f, v.z + 0.0001f)); }

}  // namespace

// Derived from chargeTime on request, so there is no second charge value to keep in step.
float World::slingCharge() const { return thrown::slingChargeFraction(thrownWeapons.sling.chargeTime); }

// ---------------------------------------------------------------------------
// Frame update: charge, whirl, throw
// ---------------------------------------------------------------------------
void World::updateSling(float dt, const PlayerInput& input) {
    SlingState& s = thrownWeapons.sling;
    uint64_t& state = rng();
    // A releaseTime of -1 means idle; from 0 to 0.35 s it drives the forward thrust of the hand in
    // slingViewTransform. It advances before the usable test, so a change of weapon does not
    // freeze it halfway.
    if (s.releaseTime >= 0.0f) {
        s.releaseTime += dt;
        if (s.releaseTime > 0.35f) s.releaseTime = -1.0f;
    }
    s.cooldown = std::max(s.cooldown - dt, 0.0f);
    const bool usable = weapons.weaponId == thrown::kSlingId && !player.dead && !drivenTank && !robotMode &&
                        !god.godMode && !weapons.usedTurret && weapons.grab.bodyId == kInvalidBodyId;
    // Losing the weapon drops the charge without a throw. The cord needs no handling here, because
    // stepSlingSwing switches it off as soon as chargeTime is not positive.
    if (!usable) {
        s.chargeTime = 0.0f;
        return;
    }
    // A negative chargeTime marks a cancelled charge. It stays negative until fire is let go,
    // otherwise the button still held would start a new charge on the next frame.
    if (s.chargeTime < 0.0f) {
        if (!input.fireHeld) s.chargeTime = 0.0f;
        return;
    }
    // Fire is read as a held state and not as a press, so a button held through the cooldown
    // starts charging once it has run out.
    if (s.cooldown > 0.0f) return;
    if (input.fireHeld) {
        if (s.chargeTime > 0.0f && input.aimPressed) {
            s.chargeTime = -1.0f;
            s.ropeActive = false;
            return;
        }
        // The exact comparison works because zero is assigned, not reached by arithmetic. It marks
        // the first frame of a charge, where the whirl starts level and the cord is started
        // afresh.
        if (s.chargeTime == 0.0f) {
            s.whirlAngle = 0.0f;
            s.ropeActive = false;
            if (audio) audio->play(Sfx::grab, std::nullopt, 0.3f, 0.15f);
        }
        s.chargeTime = std::min(s.chargeTime + dt, thrown::kSlingFullCharge);
        const float k = thrown::slingChargeFraction(s.chargeTime);
        // The number of whole turns before the angle advances. When it changes, one swish is
        // played: at full charge a 1/60 s frame adds 0.4 rad, so 6.2 becomes 6.6 and the count
        // goes from 0 to 1.
        const float turns = std::floor(s.whirlAngle / 6.2831853f);
        // From 9 rad/s at the start to 24 rad/s at full charge, about 1.4 to 3.8 turns per second.
        s.whirlAngle += (9.0f + 15.0f * k) * dt;
        if (std::floor(s.whirlAngle / 6.2831853f) != turns && audio)
            audio->play(Sfx::blunt_swing, std::nullopt, 0.2f + 0.4f * k, 0.05f);
        return;
    }
    // From here on fire is not held. A charge of zero means there is nothing to let go.
    if (s.chargeTime <= 0.0f) return;

    // Read the fraction before chargeTime is cleared; the throw speed, sounds and view kick below
    // all depend on it.
    const float k = thrown::slingChargeFraction(s.chargeTime);
    s.chargeTime = 0.0f;
    // A short tap ends the whirl without a throw and without a cooldown.
    if (k < 0.06f) {
        s.ropeActive = false;
        return;
    }
    const glm::vec3 eye = eyePosition();
    const glm::vec3 v = viewDirection();
    // Looking straight up or down makes the cross product zero; the tiny x offset keeps normalize
    // from dividing by zero.
    const glm::vec3 r = glm::normalize(glm::cross(v, kUp) + glm::vec3(1e-6f, 0.0f, 0.0f));
    glm::vec3 start = eye + 0.5f * v + 0.2f * r;
    const glm::vec3 pouch = s.rope[thrown::kCordPoints - 1];
    // Start from the pouch, the last cord point, when it is more than 0.3 m in front of the eye.
    // During the back half of the whirl the fixed point beside the view is used.
    if (s.ropeActive && glm::dot(pouch - eye, v) > 0.3f) start = pouch;
    RayHit hit;
    const glm::vec3 toStart = start - eye;
    const float reach = glm::length(toStart);
    // If something lies between the eye and the starting point, throw from the eye, so that a
    // player close to a wall does not release the stone behind it.
    if (reach > 1e-5f && physics.rayCast(eye, toStart / reach, reach, hit, BodyFilter{}, kAllLayers)) start = eye;
    // Aiming from the real starting point at a spot 30 m along the view corrects the sideways
    // offset. With the fixed start, 0.2 m to the right, the direction turns inwards by about 0.4
    // degrees.
    const glm::vec3 d = directionOr(eye + 30.0f * v - start, v);
    const glm::vec3 velocity = thrown::slingThrowSpeed(k) * d + glm::vec3(0.0f, 1.2f, 0.0f) + 0.5f * player.velocity;
    s.stones.push_back(SlingStone{start, velocity, 0.0f, false});
    s.ropeActive = false;
    // Zero starts the thrust of the hand. The cooldown of 0.45 s outlasts its 0.35 s, so a new
    // charge cannot begin in the middle of it.
    s.releaseTime = 0.0f;
    s.cooldown = 0.45f;
    if (audio) {
        audio->play(Sfx::katana_swing, std::nullopt, 0.4f + 0.5f * k, 0.08f);
        audio->play(Sfx::blunt_swing, std::nullopt, 0.5f * k, 0.1f);
    }
    view.modelPositionVelocity += glm::vec3(0.0f, -0.2f, -0.7f - k);
    view.modelRotationVelocity += glm::vec3(-0.6f - k, rngRange(state, -0.2f, 0.2f), 0.3f);
    view.kickPitchVelocity += -0.3f - 0.8f * k;
    view.kickYawVelocity += rngRange(state, -0.2f, 0.2f);
    addStat("hondazos", nullptr);
}

// ---------------------------------------------------------------------------
// Sub-step: the cord
// ---------------------------------------------------------------------------
void World::stepSlingSwing(float dt) {
    SlingState& s = thrownWeapons.sling;
    // This also catches a cancelled charge, whose chargeTime is negative, and a switch to another
    // weapon.
    if (weapons.weaponId != thrown::kSlingId || s.chargeTime <= 0.0f) {
        s.ropeActive = false;
        return;
    }
    // The whirl uses the levelled view, so its circle stays upright when the player looks up or
    // down. For a view along -z, R comes out as +x, the right-hand side.
    const glm::vec3 f = flatView(viewDirection());
    const glm::vec3 R(-f.z, 0.0f, f.x);
    // The pouch direction at this angle: 0 points ahead, a quarter turn points up.
    const glm::vec3 W = std::cos(s.whirlAngle) * f + std::sin(s.whirlAngle) * kUp;
    // The hand end of the cord. The 0.06 m along W lets the hand circle with the stone.
    const glm::vec3 H = eyePosition() + 0.38f * R - glm::vec3(0.0f, 0.18f, 0.0f) + 0.55f * f + 0.06f * W;
    thrown::stepSlingCord(s.rope, s.ropePrev, s.ropeActive, H, W, slingCharge(), 9.8f * options.gravityScale, dt);
}

// ---------------------------------------------------------------------------
// Projectile step: stones in flight
// ---------------------------------------------------------------------------
void World::updateSlingStones(float dt) {
    std::vector<SlingStone>& stones = thrownWeapons.sling.stones;
    uint64_t& state = rng();
    IgnoreBodiesFilter filter;
    ignorePlayerVehicles(filter);
    // The index advances only when a stone stays, because removal puts another stone in the same
    // slot.
    for (size_t i = 0; i < stones.size();) {
        // A reference into the vector: nothing called while it is in use may append to the stones.
        SlingStone& stone = stones[i];
        stone.age += dt;
        // Velocity is updated before the move, so this step already uses the new fall speed.
        stone.velocity.y -= kStoneGravity * dt;
        const glm::vec3 m = dt * stone.velocity;
        const float L = glm::length(m);
        const glm::vec3 u = L > 0.00001f ? m / L : glm::vec3(0.0f, -1.0f, 0.0f);
        glm::vec3 crossing;
        // The splash happens once per stone. The step m is already fixed, so the loss of speed
        // shortens the path from the next step on, while a hit in this same step already counts
        // with the reduced speed.
        if (!stone.splashed && water.segmentHit(stone.position, stone.position + m, crossing)) {
            stone.splashed = true;
            waterSplash(crossing, 0.2f);
            stone.velocity *= 0.3f;
        }
        RayHit hit;
        bool removed = false;
        // The ray covers the whole step plus 2 cm. At 40 m/s and 1/60 s a stone moves 0.67 m, so
        // testing the end point alone would let it jump through a thin wall.
        if (L > 0.00001f && physics.rayCast(stone.position, u, L + 0.02f, hit, filter, kAllLayers)) {
            VoxelObject* object = thrown::hitObject(hit);
            if (object != nullptr && !object->destroyed && object->ownerPerson != nullptr && object->bodyPart >= 0) {
                slingStoneHitsPerson(stone, u, hit);
            } else {
                const float speed = glm::length(stone.velocity);
                // The factor 0.5 equals the mass that dropSlingStone gives the pebble, so the
                // impulse is the stone's momentum: 10 at 20 m/s.
                if (object != nullptr && !object->isStatic && physics.isDynamic(object->body))
                    physics.addImpulseAt(object->body, 0.5f * speed * u, hit.point);
                playSound(Sfx::kick_hit, hit.point, std::min(speed / 25.0f, 1.0f), 0.2f);
                const glm::vec3 n = hit.normal;
                for (int k = 0; k < 6; ++k) {
                    const glm::vec3 velocity = 0.6f * randomUnitVector(state) + n * rngRange(state, 0.5f, 2.0f);
                    particles.spawnParticle(hit.point + 0.02f * n, velocity, glm::vec3(0.5f, 0.47f, 0.42f),
                                            rngRange(state, 0.008f, 0.018f), false, 1.0f, false, -1.0f);
                }
                const glm::vec3 v = stone.velocity;
                // The velocity mirrored at the surface, with a quarter kept: 20 m/s straight into
                // a wall comes back at 5 m/s. The 6 cm offset clears the pebble's half size of
                // 4.95 cm, so it does not start inside the wall.
                dropSlingStone(hit.point + 0.06f * n, 0.25f * (v - 2.0f * glm::dot(v, n) * n));
            }
            removed = true;
        } else {
            stone.position += m;
            // A stone that meets nothing for 6 s disappears without leaving a pebble.
            removed = stone.age > 6.0f;
        }
        if (removed) {
            // The last stone takes the free slot. Since i stays, it is still handled in this pass;
            // the order of the list is not kept.
            stones[i] = stones.back();
            stones.pop_back();
        } else {
            ++i;
        }
    }
}

// Applies one stone to a person: the trace and blunt blow first, then either the burst head or a
// little blood, and last the pebble. The caller removes the stone afterwards.
void World::slingStoneHitsPerson(SlingStone& stone, const glm::vec3& u, const RayHit& hit) {
    VoxelObject* object = thrown::hitObject(hit);
    if (object == nullptr || object->ownerPerson == nullptr) return;
    Person& person = *object->ownerPerson;
    const int part = object->bodyPart;
    const float s = glm::length(stone.velocity);
    uint64_t& state = rng();
    // Damage below is booked under the sling. The old source is put back on the last line, so a
    // return added in between would leave the wrong weapon set.
    const int savedSource = weapons.damageSource;
    weapons.damageSource = thrown::kSlingId;
    notePlayerHit(&person);
    thrownWeapons.sling.hits += 1;
    const WeaponStats row = slingRow();
    int gore = 4;
    // Whether he already lay on the ground: the blow below may knock him down,
    // and a slow stone that did so must not burst the head it just struck.
    const bool lyingDown = !person.isStanding();
    traceShot(hit.point - 0.2f * u, u, hit.point, row, &gore, nullptr, 0.0f, 0.6f);
    // The blow grows with speed, from 1.22 at 18 m/s to 2.1 at 40 m/s.
    person.bluntHit(*this, part, 0.5f + 0.04f * s);
    const bool dynamic = physics.isDynamic(object->body);
    if (dynamic) physics.addImpulseAt(object->body, 0.55f * s * u, hit.point);
    playSound(Sfx::kick_hit, hit.point, 1.0f, 0.15f);
    playSound(Sfx::bone_crack, hit.point, std::min(s / 25.0f, 1.0f), 0.15f);
    const std::optional<glm::vec3> blood = thrown::personBloodColour(person);
    if (part == kHead && (s > 20.0f || lyingDown)) {
        const glm::vec3 Q = dynamic ? physics.bodyPosition(object->body) : hit.point;
        // The hole is centred 60 % of the way from the hit point to Q. Its radius is 0.17 up to 20
        // m/s, 0.205 at 27.5 and 0.24 from 35 m/s.
        carveBodyPart(person, kHead, 0.4f * hit.point + 0.6f * Q, 0.17f + 0.07f * std::clamp((s - 20.0f) / 15.0f, 0.0f, 1.0f));
        person.die(*this);
        particles.spawnBlood(Q, 1.5f * u + glm::vec3(0.0f, 0.8f, 0.0f), 90, 1.2f, 2.0f, 8.0f, blood);
        for (int k = 0; k < 6; ++k) {
            const glm::vec3 at = Q + 0.05f * randomUnitVector(state);
            const glm::vec3 velocity = 2.0f * randomUnitVector(state) + rngRange(state, 2.0f, 4.0f) * u + glm::vec3(0.0f, 1.5f, 0.0f);
            const glm::vec3 colour(rngRange(state, 0.5f, 0.75f), rngRange(state, 0.05f, 0.15f), rngRange(state, 0.08f, 0.15f));
            particles.spawnDebris(at, velocity, colour, rngRange(state, 0.02f, 0.04f), true);
        }
        playSound(Sfx::gore_splat, hit.point, 1.0f, 0.1f);
        person.brainKill = true;
        // Taking the larger value keeps a longer slow motion that is already running.
        time.slowMotionTimer = std::max(time.slowMotionTimer, 0.3f);
        thrownWeapons.sling.headshots += 1;
    } else {
        particles.spawnBlood(hit.point, -u, 10, 0.6f, 0.5f, 2.0f, blood);
    }
    // Asked after the blow and the burst, so someone killed by this stone does not cry out.
    if (person.isAlive()) playPersonCry(&person, 0, hit.point, 4, person.isZombie);
    // The pebble falls back against the flight direction: a level hit at 30 m/s gives 3.6 m/s
    // backwards and 1 m/s up, with up to 0.5 m/s of scatter along x and z.
    const glm::vec3 drop(rngFloat(state) - 0.5f - 0.12f * s * u.x, 1.0f - 0.12f * s * u.y, rngFloat(state) - 0.5f - 0.12f * s * u.z);
    dropSlingStone(hit.point - 0.12f * u, drop);
    weapons.damageSource = savedSource;
}

void World::dropSlingStone(const glm::vec3& point, const glm::vec3& velocity) {
    SlingState& s = thrownWeapons.sling;
    // An empty model has nx 0. It must be built before the lines below take the model and its size
    // from it.
    if (s.stoneModel.nx == 0) buildSlingStoneMesh();
    VoxelObjectPtr object = makeVoxelObject();
    if (!object) return;
    object->model = s.stoneModel;
    object->loosePiece = true;
    object->destructible = false;
    const glm::vec3 half = 0.5f * glm::vec3(float(s.stoneModel.nx), float(s.stoneModel.ny), float(s.stoneModel.nz)) *
                           s.stoneModel.voxelSize;
    BodySpec spec;
    spec.halfExtents = half;
    spec.shape = makeBoxShape(half);
    spec.position = point;
    spec.motionType = Motion::Dynamic;
    spec.layer = Layers::DEBRIS;
    spec.mass = 0.5f;
    spec.friction = 0.6f;
    spec.restitution = 0.25f;
    spec.linearDamping = 0.05f;
    spec.angularDamping = 0.1f;
    // Ownership moves to addObject, so from here on only the returned pointer may be used, and it
    // can be null.
    VoxelObject* pebble = addObject(std::move(object), spec);
    if (pebble == nullptr || !physics.isDynamic(pebble->body)) return;
    physics.setLinearVelocity(pebble->body, velocity);
    physics.setAngularVelocity(pebble->body, 6.0f * randomUnitVector(rng()));
}

// A slightly flattened stone of 9³ voxels of 11 mm, lighter on top.
void World::buildSlingStoneMesh() {
    VoxelModel& model = thrownWeapons.sling.stoneModel;
    model.voxelSize = 0.011f;
    model.init(9, 9, 9);
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y)
            for (int z = 0; z < 9; ++z) {
                // Stretching the y distance by 1.15 flattens the stone. The outermost layers lie
                // at 4.6, beyond the limit of 4.3, so y 0 and 8 stay empty while x and z reach the
                // edge.
                const float fx = float(x - 4), fy = 1.15f * float(y - 4), fz = float(z - 4);
                if (std::sqrt(fx * fx + fy * fy + fz * fz) > 4.3f) continue;
                float e = 0.45f + 0.07f * std::cos(0.6f * float(x) + 1.7f * float(z)) * std::sin(2.1f * float(x) + 1.3f * float(y));
                if (y >= 6) e += 0.04f;
                model.setVoxel(x, y, z, 13, glm::vec3(e, 0.97f * e, 0.92f * e));
            }
    // Without GPU meshes the voxel model is still complete, which is all that dropSlingStone needs
    // for the pebble's size and shape.
    if (!gpuMeshes_) return;
    model.buildMesh(meshScratch_);
    thrownWeapons.sling.stoneMesh.release();
    thrownWeapons.sling.stoneMesh.upload(meshScratch_.vertices, meshScratch_.indices);
}

void World::releaseSlingMesh() { thrownWeapons.sling.stoneMesh.release(); }

// Clears stones, charge and counters but keeps the model and its mesh. The whirl angle needs no
// reset, since a new charge sets it to zero.
void World::resetSling() {
    SlingState& s = thrownWeapons.sling;
    s.stones.clear();
    s.ropeActive = false;
    s.chargeTime = 0.0f;
    s.cooldown = 0.0f;
    s.hits = 0;
    s.headshots = 0;
    s.releaseTime = -1.0f;
}

// ---------------------------------------------------------------------------
// First-person hand and drawing
// ---------------------------------------------------------------------------
glm::mat4 World::slingViewTransform(const glm::mat4& camera) const {
    const SlingState& s = thrownWeapons.sling;
    glm::vec3 o(0.23f, -0.2f, -0.42f);
    if (s.chargeTime > 0.0f) {
        // Over the first 0.15 s the hand moves from its rest position to the whirl position, where
        // it circles by 3 cm in step with the cord.
        const float a = thrown::smoothUnit(s.chargeTime / 0.15f);
        o.x = 0.23f * (1.0f - a) + 0.38f * a;
        o.y = -0.2f * (1.0f - a) - 0.18f * a + 0.03f * std::sin(s.whirlAngle);
        o.z = -0.42f * (1.0f - a) - 0.55f * a - 0.03f * std::cos(s.whirlAngle);
    }
    if (s.releaseTime >= 0.0f) {
        const float q = s.releaseTime / 0.35f;
        // The thrust rises until q is 0.25, holds until 0.35 and has gone back by the end.
        const float thrust = thrown::smoothUnit(4.0f * q) * (1.0f - thrown::smoothUnit((q - 0.35f) / 0.65f));
        const float b = 0.05f * thrust;
        o.x -= b;
        o.y += b;
        o.z -= 0.25f * thrust;
    }
    // The hand starts 0.35 lower after a throw and rises as the cooldown runs out. The 0.45 must
    // match the cooldown set in updateSling.
    o.y -= 0.35f * thrown::smoothUnit(s.cooldown / 0.45f);
    o += 0.4f * sway.recoilOffset;
    const glm::mat4 toWorld = glm::inverse(camera);
    // The grip offset is applied to the model first, so the grip itself lands on o and the turn
    // goes around it.
    return glm::translate(glm::rotate(glm::translate(toWorld, o), 0.3f, kUp), -weaponView.weaponGrip[size_t(thrown::kSlingId)]);
}

void World::drawSling(Renderer& renderer, const glm::mat4& camera) {
    SlingState& s = thrownWeapons.sling;
    for (const SlingStone& stone : s.stones) {
        // The spin comes from the age at 25 rad/s, so a stone needs no stored rotation.
        const glm::mat4 m = glm::rotate(glm::translate(glm::mat4(1.0f), stone.position), 25.0f * stone.age,
                                        glm::normalize(glm::vec3(1.0f, 0.3f, 0.0f)));
        renderer.drawMesh(s.stoneMesh, m);
    }
    // Stones in flight are drawn above this test, because they outlive a change of weapon. The
    // rest belongs to the whirl in the hand.
    if (weapons.weaponId != thrown::kSlingId || !s.ropeActive || player.dead || drivenTank) return;
    const bool thirdPerson = view.thirdPersonBlend > 0.001f && !view.bulletCam.active && !scenario.fixedCamera;
    const glm::vec3 A = thirdPerson || scenario.fixedCamera
                            ? s.rope[0]
                            : glm::vec3(heldItemTransform(camera) * glm::vec4(weaponView.weaponGrip[size_t(thrown::kSlingId)], 1.0f));
    // In first person the whole cord is shifted so that its first point meets the grip of the
    // drawn model. The simulated points are not changed; from outside the shift is zero.
    const glm::vec3 o = A - s.rope[0];
    const glm::vec3 T = glm::normalize(s.rope[8] - s.rope[7] + glm::vec3(0.0001f));
    const glm::vec3 q = 0.03f * glm::normalize(glm::cross(viewDirection(), T) + glm::vec3(0.0001f));
    std::vector<ModelInstance>& lines = renderWalk.visualScratch;
    lines.clear();
    for (int i = 0; i < thrown::kCordPoints - 1; ++i) {
        // Two strands start together at the hand and part with the square of the distance, up to 3
        // cm each side at the pouch; at point 4 it is 0.75 cm. The 8 is the index of the last cord
        // point.
        const float a = float(i) / 8.0f, b = float(i + 1) / 8.0f;
        for (float side : {1.0f, -1.0f}) {
            addLineBox(lines, s.rope[size_t(i)] + o + side * a * a * q, s.rope[size_t(i + 1)] + o + side * b * b * q, 0.012f,
                       kCordColour);
        }
    }
    addLineBox(lines, s.rope[8] + o + 1.3f * q, s.rope[8] + o - 1.3f * q, 0.05f, kPouchColour);
    if (thrownWeapons.lineMesh.vao != 0) {
        thrownWeapons.lineMesh.setInstances(lines.data(), int32_t(lines.size()));
        renderer.drawInstanced(thrownWeapons.lineMesh);
    }
    renderer.drawMesh(s.stoneMesh, glm::translate(glm::mat4(1.0f), s.rope[8] + o + 0.02f * T));
}
