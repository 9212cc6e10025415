// Spears: charged over 0.9 s and thrown at 8 to 23 m/s. A flying spear is a
// point moved by ray casts under gravity. It runs people through and carries
// them (up to four on one shaft), nails them with pins to the wall or floor it
// then strikes, sticks in a body part or an animal, stands in the ground, or
// glances off a loose object. One that ends in the world becomes a spear object
// the player picks up again; the hand takes the next from the reserve.
//
// The frame update runs `updateSpear` (after the fists), the projectile step
// `updateFlyingSpears` (after the rockets), the render walk `drawFlyingSpears`.
// Pins and stuck spears use the shared lists of `weaponSide`.
#include <algorithm>
#include <cmath>
#include <optional>

#include <glm/gtc/matrix_transform.hpp>

#include "audio/Audio.h"
#include "render/Renderer.h"
#include "voxel/Random.h"
#include "weapons/ThrownWeapons.h"
#include "weapons/close_combat_shared.h"
#include "world/SmallVisuals.h"
#include "world/World.h"

namespace {

// Weapon id, used in heldWeaponMesh to pick the weapons that may show a separate tool mesh.
constexpr int kRpg = 23;
constexpr uint32_t kAllLayers = 7;
constexpr uint32_t kSolidLayers = 3;  // static and moving: a loaded spear passes through debris
// Body part index; a lethal spear hit on this part also sets brainKill.
constexpr int kHead = 3;

// A spear in the stuck list whose object is still there. The body first: once it
// is gone the object may be freed already (the clean-up of one frame runs
// before the next frame prunes the list).
bool spearStillStuck(const Physics& physics, const StuckWeapon& item) {
    return item.weaponId == thrown::kSpearId && physics.isValid(item.body);
}

// Returned by value, so spearHitsAnimal can change impulse and stun in its own copy.
WeaponStats spearRow() {
    return thrown::thrownWeaponRow({"Lanza", thrown::kSpearId, 1.0f, 40.0f, 20.0f, 1.0f, 0.3f, 4, int(Sfx::blunt_swing)});
}

}  // namespace

// Charge from 0 to 1, eased by smoothUnit. It sets the throw speed and also how far
// spearHoldOffset draws the arm back.
float World::spearCharge() const { return thrown::smoothUnit(thrownWeapons.spear.chargeTime / thrown::kSpearFullCharge); }

float World::spearLength() const {
    const float z = weaponView.weaponHalfExtents[size_t(thrown::kSpearId)].z;
    return z > 0.01f ? z : 0.9f;
}

// ---------------------------------------------------------------------------
// Frame update: taking a spear, charging, throwing
// ---------------------------------------------------------------------------
void World::updateSpear(float dt, const PlayerInput& input) {
    SpearState& s = thrownWeapons.spear;
    // A throwTime of -1 means no throw is running. It advances before the usable test, so the
    // throw movement ends even if the weapon is changed.
    if (s.throwTime >= 0.0f) {
        s.throwTime += dt;
        if (s.throwTime >= 0.45f) s.throwTime = -1.0f;
    }
    s.ready = std::min(s.ready + dt / 0.35f, 1.0f);
    const bool usable = weapons.weaponId == thrown::kSpearId && !player.dead && !drivenTank && !robotMode &&
                        !god.godMode && !weapons.usedTurret && weapons.grab.bodyId == kInvalidBodyId;
    if (!usable) {
        s.chargeTime = 0.0f;
        return;
    }
    int& magazine = weapons.magazine[size_t(thrown::kSpearId)];
    int& reserve = weapons.reserve[size_t(thrown::kSpearId)];
    if (magazine <= 0) {
        // The next spear comes once the throw movement of 0.45 s is over. A negative reserve
        // passes the test but is not counted down, so it does not run out; a reserve of 3 becomes
        // 2.
        if (s.throwTime < 0.0f && reserve != 0) {
            magazine = 1;
            if (reserve > 0) reserve -= 1;
            // Raising the new spear takes another 0.35 s, so about 0.8 s pass between a throw and
            // the next charge.
            s.ready = 0.0f;
            if (audio) audio->play(Sfx::grab, std::nullopt, 0.4f, 0.1f);
        }
        // Tested again because the refill above may just have put a spear in the hand.
        if (magazine <= 0) {
            s.chargeTime = 0.0f;
            return;
        }
    }
    // A spear still being raised, or a sprint, drops the charge without a throw. Holding fire
    // through it starts a new charge from zero afterwards.
    if (s.ready < 1.0f || moves.sprintBlend > 0.35f) {
        s.chargeTime = 0.0f;
        return;
    }
    // Aiming cancels the throw. The -1 then blocks charging until fire is released, so the held
    // button does not start again at once.
    if (s.chargeTime > 0.0f && input.aimPressed) {
        s.chargeTime = -1.0f;
        return;
    }
    if (s.chargeTime < 0.0f) {
        if (!input.fireHeld) s.chargeTime = 0.0f;
        return;
    }
    if (input.fireHeld) {
        if (s.chargeTime == 0.0f && audio) audio->play(Sfx::grab, std::nullopt, 0.25f, 0.15f);
        s.chargeTime = std::min(s.chargeTime + dt, thrown::kSpearFullCharge);
    } else if (s.chargeTime > 0.0f) {
        // Throw before clearing chargeTime, because spearCharge reads it.
        throwSpear(spearCharge());
        s.chargeTime = 0.0f;
    }
}

// Expects a charge from 0 to 1 and a spear in the magazine: it takes one away without checking,
// and updateSpear has made sure it is there.
void World::throwSpear(float x) {
    uint64_t& state = rng();
    const glm::vec3 eye = eyePosition();
    const glm::vec3 v = viewDirection();
    const glm::vec3 r = glm::normalize(glm::cross(v, glm::vec3(0.0f, 1.0f, 0.0f)) + glm::vec3(1e-6f, 0.0f, 0.0f));
    glm::vec3 start = eye + 0.08f * r + 0.6f * v;
    RayHit hit;
    const glm::vec3 toStart = start - eye;
    const float reach = glm::length(toStart);
    // If something blocks the way to the starting point, begin at the eye, so that the spear does
    // not appear on the far side of a wall.
    if (reach > 1e-5f && physics.rayCast(eye, toStart / reach, reach, hit, BodyFilter{}, kAllLayers)) start = eye;
    FlyingSpear spear;
    spear.position = start;
    // The throw runs parallel to the view from 8 cm to the right. A small lift and half the
    // player's own velocity are added.
    spear.velocity = thrown::spearThrowSpeed(x) * v + glm::vec3(0.0f, 0.6f, 0.0f) + 0.5f * player.velocity;
    thrownWeapons.spear.flying.push_back(spear);
    weapons.magazine[size_t(thrown::kSpearId)] -= 1;
    // Starts the throw movement and, through updateSpear, the wait for the next spear.
    thrownWeapons.spear.throwTime = 0.0f;
    if (audio) {
        audio->play(Sfx::blunt_swing, std::nullopt, 0.55f + 0.45f * x, 0.08f);
        if (x > 0.6f) audio->play(Sfx::katana_swing, std::nullopt, 0.5f * x, 0.1f);
    }
    view.modelPositionVelocity += glm::vec3(0.0f, -0.3f, -1.0f - 1.2f * x);
    view.modelRotationVelocity += glm::vec3(-0.8f - x, rngRange(state, -0.2f, 0.2f), 0.4f);
    view.kickPitchVelocity += -0.6f - 1.4f * x;
    view.kickYawVelocity += rngRange(state, -0.3f, 0.3f);
    view.cameraShake = std::min(view.cameraShake + 0.04f + 0.1f * x, 1.0f);
    addStat("lanzas", nullptr);
}

// ---------------------------------------------------------------------------
// Projectile step: spears in flight
// ---------------------------------------------------------------------------
void World::updateFlyingSpears(float dt) {
    std::vector<FlyingSpear>& spears = thrownWeapons.spear.flying;
    for (size_t i = 0; i < spears.size();) {
        // Hits may append to other lists but never to this one.
        FlyingSpear& spear = spears[i];
        spear.age += dt;
        // Closes the gaps left by people who are gone or have lost the part the shaft goes
        // through. With three carried and the second lost, the third moves to slot 1, slot 2 is
        // released and the count becomes 2. The code below follows these references without a null
        // test, so this has to come first.
        int kept = 0;
        for (int k = 0; k < spear.carriedCount; ++k) {
            Person* person = spear.carried[size_t(k)].get();
            if (person == nullptr || person->removed || !thrown::livePart(*person, spear.carriedParts[size_t(k)])) continue;
            spear.carried[size_t(kept)] = spear.carried[size_t(k)];
            spear.carriedParts[size_t(kept)] = spear.carriedParts[size_t(k)];
            ++kept;
        }
        for (int k = kept; k < spear.carriedCount; ++k) spear.carried[size_t(k)].reset();
        spear.carriedCount = kept;

        spear.velocity.y -= 9.8f * dt;
        if (spear.carriedCount > 0) {
            spear.carryTime += dt;
            // People on the shaft slow it by about half its speed per second, which brings the
            // ending at 3 m/s nearer.
            spear.velocity *= 1.0f - 0.5f * dt;
        }
        const glm::vec3 m = dt * spear.velocity;
        const float L1 = glm::length(m);
        const glm::vec3 u = L1 > 0.00001f ? m / L1 : glm::vec3(0.0f, -1.0f, 0.0f);
        glm::vec3 crossing;
        // Splashes once. The step m was computed before, so the shorter path starts with the next
        // step, while a hit in this one already uses the lower speed.
        if (!spear.splashed && water.segmentHit(spear.position, spear.position + m, crossing)) {
            spear.splashed = true;
            waterSplash(crossing, spear.carriedCount > 0 ? 0.6f : 0.25f);
            spear.velocity *= 0.35f;
        }
        // Built anew for each spear, since it depends on whom the spear carries. Without these
        // entries the ray would strike the people already hanging on it.
        IgnoreBodiesFilter filter;
        ignorePlayerVehicles(filter);
        for (int k = 0; k < spear.carriedCount; ++k)
            for (const VoxelObject* part : spear.carried[size_t(k)]->parts)
                if (part != nullptr && !part->destroyed) filter.ignore(part->body);

        // Move: nothing stopped the spear, so it advances by m. Remove: it has ended. Skip: the
        // hit has already set its position, so the step must not be added on top.
        enum class Next { Move, Remove, Skip };
        Next next = Next::Move;
        // A loaded spear can push aside several loose objects in one step, each of which is
        // ignored before the ray is cast again. After four of them the step goes ahead without
        // another test.
        for (int cast = 0; cast < 4 && L1 > 0.00001f; ++cast) {
            RayHit hit;
            if (!physics.rayCast(spear.position, u, L1 + 0.02f, hit, filter, spear.carriedCount > 0 ? kSolidLayers : kAllLayers))
                break;
            VoxelObject* object = thrown::hitObject(hit);
            const bool isPart = object != nullptr && object->ownerPerson != nullptr && object->bodyPart >= 0;
            // Reached only with people on the shaft: a movable object that is no body part gets a
            // push and does not stop the spear.
            if (spear.carriedCount > 0 && object != nullptr && !isPart && !object->isStatic) {
                if (physics.isDynamic(object->body))
                    physics.addImpulseAt(object->body, 2.0f * glm::length(spear.velocity) * u, hit.point);
                filter.ignore(hit.bodyId);
                continue;
            }
            Quadruped* animal = object != nullptr ? findQuadrupedByPart(*object) : nullptr;
            if (animal != nullptr) {
                spearHitsAnimal(spear, u, hit, *animal);
                next = Next::Remove;
            } else if (isPart && spear.carriedCount < thrown::kSpearCarryMax) {
                spearHitsPerson(spear, u, hit);
                // spearHitsPerson returns nothing; it reports a stuck spear by setting the age to
                // kSpearStuckAge. Any ordinary age means the spear flies on.
                next = spear.age < 1e8f ? Next::Skip : Next::Remove;
            } else {
                spearHitsSurface(spear, u, hit);
                next = Next::Remove;
            }
            break;
        }
        if (next == Next::Skip) {
            ++i;
            continue;
        }
        if (next == Next::Move) {
            spear.position += m;
            const float Ls = spearLength();
            for (int k = 0; k < spear.carriedCount; ++k) {
                Person& person = *spear.carried[size_t(k)].get();
                const VoxelObject* held = person.parts[size_t(spear.carriedParts[size_t(k)])];
                const glm::vec3 at = physics.bodyPosition(held->body);
                // Steers the held part towards its place on the shaft: the velocity is 12 times
                // the gap plus that of the spear, so 10 cm of lag adds 1.2 m/s. The places lie
                // 0.55, 0.95, 1.35 and 1.75 m behind the spear's position.
                physics.setLinearVelocity(held->body, 12.0f * (spear.position - (0.55f + 0.4f * float(k)) * u - at) + spear.velocity);
                for (const VoxelObject* part : person.parts) {
                    if (part == nullptr || part == held || part->destroyed || !physics.isDynamic(part->body)) continue;
                    // The other limbs take over 15 % of the spear's velocity per step, so they
                    // trail behind instead of being torn along.
                    physics.setLinearVelocity(part->body, 0.85f * physics.linearVelocity(part->body) + 0.15f * spear.velocity);
                }
            }
            // A loaded flight ends after 1.6 s or below 3 m/s. The spear then stays in the first
            // person's part, and the others are no longer steered.
            if (spear.carriedCount > 0 && (spear.carryTime > 1.6f || glm::length(spear.velocity) < 3.0f)) {
                const float speed = glm::length(spear.velocity);
                const glm::vec3 d = speed > 0.1f ? spear.velocity / speed : u;
                VoxelObject* first = spear.carried[0].get()->parts[size_t(spear.carriedParts[0])];
                // The spear's place relative to the body, so that it follows the body from now on.
                // Its tip lies 0.25 m ahead of the flight position.
                const glm::mat4 local = glm::inverse(physics.bodyTransform(first->body)) *
                                        thrown::spearMatrix(spear.position + 0.25f * d - Ls * d, d);
                weaponSide.stuckWeapons.push_back(StuckWeapon{first, first->body, local, thrown::kSpearId});
                next = Next::Remove;
            } else if (spear.age > 10.0f || spear.position.y < -300.0f) {
                next = Next::Remove;
            }
        }
        if (next == Next::Remove) {
            // The last spear fills the gap and is handled in this same pass, because i does not
            // advance.
            spears[i] = std::move(spears.back());
            spears.pop_back();
        } else {
            ++i;
        }
    }
}

void World::spearHitsPerson(FlyingSpear& spear, const glm::vec3& u, const RayHit& hit) {
    VoxelObject* object = thrown::hitObject(hit);
    if (object == nullptr || object->ownerPerson == nullptr) return;
    Person& person = *object->ownerPerson;
    const int k = object->bodyPart;
    const glm::vec3 P = hit.point;
    const float s = glm::length(spear.velocity);
    // A named local lasts until the method returns, so the source covers the whole hit whichever
    // way the switch below leaves.
    DamageSourceScope source(weapons.damageSource, thrown::kSpearId);
    const WeaponStats row = spearRow();
    int gore = 4;
    traceShot(P - 0.25f * u, u, P, row, &gore, nullptr, 0.0f, 1.2f);
    const std::optional<glm::vec3> blood = thrown::personBloodColour(person);
    particles.spawnBlood(P, -u, 22, 0.5f, 1.0f, 3.5f, blood);
    // A second spray 0.3 m further on, along the flight, as if from the far side of the body.
    particles.spawnBlood(P + 0.3f * u, u, 34, 0.6f, 2.0f, 6.0f, blood);
    playSound(Sfx::flesh_hit, P, 1.0f, 0.1f);
    playSound(Sfx::bolt_hit, P, 0.6f, 0.15f);
    notePlayerHit(&person);
    thrownWeapons.spear.hitCount += 1;

    // The blow first (a dead or stunned person falls limp), then what the shaft does.
    const float roll = rngFloat(rng());
    // Only the lethal result is used here. Whether the part is lost or loose is not known until
    // the blow has fallen, so both are passed as false and the method is asked again below.
    if (thrown::decideSpearHit(k, s, roll, false, false, spear.carriedCount).lethal) {
        if (k == kHead) person.brainKill = true;
        person.die(*this);
    } else {
        person.addStun(*this, 6.0f);
    }
    // Looked up after the trace and the blow, either of which may have cost the part. The test of
    // gone also keeps the next line from reading a missing part.
    const bool gone = !thrown::livePart(person, k);
    const bool dynamic = !gone && physics.isDynamic(person.parts[size_t(k)]->body);
    // The same roll as before, so the two answers rest on the same chance and differ only through
    // the state of the body.
    const thrown::SpearHitOutcome out = thrown::decideSpearHit(k, s, roll, gone, dynamic, spear.carriedCount);
    switch (out.pass) {
        case thrown::SpearPass::Through:
            spear.velocity *= out.slowdown;
            // Moved 0.3 m past the hit point; from the point itself the next ray would meet the
            // same body again.
            spear.position = P + 0.3f * u;
            return;
        case thrown::SpearPass::RunThrough:
            // The slot index is the old count, so the count goes up last. The caller has checked
            // that it is below kSpearCarryMax.
            spear.carried[size_t(spear.carriedCount)] = Ref<Person>(&person);
            spear.carriedParts[size_t(spear.carriedCount)] = k;
            spear.carriedCount += 1;
            // Another person on the shaft starts the 1.6 s of carrying again.
            spear.carryTime = 0.0f;
            spear.velocity *= out.slowdown;
            // The hit point will do here, unlike above: from the next step on, this person's parts
            // are in the ignore filter.
            spear.position = P;
            return;
        case thrown::SpearPass::Stick: {
            VoxelObject* part = person.parts[size_t(k)];
            const float L = spearLength();
            // Tip 0.25 m past the hit point, middle one half length behind it, stored relative to
            // the body part so that the spear moves with it.
            const glm::mat4 local = glm::inverse(physics.bodyTransform(part->body)) * thrown::spearMatrix(P + 0.25f * u - L * u, u);
            weaponSide.stuckWeapons.push_back(StuckWeapon{part, part->body, local, thrown::kSpearId});
            // Tells updateFlyingSpears to remove the flying spear; the entry just added has taken
            // its place.
            spear.age = thrown::kSpearStuckAge;
            return;
        }
    }
}

void World::spearHitsAnimal(FlyingSpear& spear, const glm::vec3& u, const RayHit& hit, Quadruped& animal) {
    VoxelObject* object = thrown::hitObject(hit);
    const glm::vec3 P = hit.point;
    const float s = glm::length(spear.velocity);
    DamageSourceScope source(weapons.damageSource, thrown::kSpearId);
    WeaponStats row = spearRow();
    row.impulse = 1.5f;
    row.stun = 0.0f;
    int gore = 3;
    traceShot(P - 0.25f * u, u, P, row, &gore, nullptr, 0.0f, 0.9f);
    particles.spawnBlood(P, -u, 20, 0.5f, 1.0f, 3.5f);
    particles.spawnBlood(P + 0.3f * u, u, 26, 0.6f, 1.5f, 5.0f);
    playSound(Sfx::flesh_hit, P, 1.0f, 0.1f);
    playSound(Sfx::bolt_hit, P, 0.6f, 0.15f);
    thrownWeapons.spear.hitCount += 1;
    // The part's index is looked up after the trace. It is -1 when the object does not belong to
    // this animal, and then no wound is made.
    const int index = object != nullptr ? quadrupedPartIndex(animal, *object) : -1;
    if (index >= 0) woundQuadrupedPart(animal, index);
    // With the part destroyed there is no body left to hold the spear, so it drops loose at the
    // hit point and can be picked up.
    if (object == nullptr || object->destroyed) {
        placeSpear(P, u, false);
        return;
    }
    // The depth grows with speed from 0.2 m to 0.4 m at 23 m/s; 11.5 m/s gives 0.3 m.
    const float b = 0.2f + 0.2f * std::clamp(s / 23.0f, 0.0f, 1.0f);
    const glm::mat4 local = glm::inverse(physics.bodyTransform(object->body)) * thrown::spearMatrix(P + b * u - spearLength() * u, u);
    weaponSide.stuckWeapons.push_back(StuckWeapon{object, object->body, local, thrown::kSpearId});
}

void World::spearHitsSurface(FlyingSpear& spear, const glm::vec3& u, const RayHit& hit) {
    uint64_t& state = rng();
    const glm::vec3 P = hit.point;
    const glm::vec3 n = hit.normal;
    const float s = glm::length(spear.velocity);
    VoxelObject* object = thrown::hitObject(hit);
    if (spear.carriedCount == 0) {
        // A movable object is pushed and the spear glances off: its velocity is mirrored at the
        // surface and a fifth kept, so 20 m/s head-on comes back as 4 m/s.
        if (object != nullptr && !object->isStatic && physics.isDynamic(object->body)) {
            physics.addImpulseAt(object->body, 3.0f * s * u, P);
            // The tip is set 5 cm short of the surface, so the loose spear does not start inside
            // the object.
            VoxelObject* loose = placeSpear(P - 0.05f * u, u, false);
            const glm::vec3 v = spear.velocity;
            if (loose != nullptr) physics.setLinearVelocity(loose->body, 0.2f * (v - 2.0f * glm::dot(v, n) * n));
            playSound(Sfx::bolt_hit, P, 0.7f, 0.2f);
            return;
        }
        // On anything else the spear becomes a static object with its tip sunk in; the depth
        // depends on the impact speed.
        placeSpear(P + thrown::spearGroundDepth(s) * u, u, true);
        playSound(Sfx::bolt_hit, P, 0.9f, 0.12f);
        for (int k = 0; k < 7; ++k) {
            const glm::vec3 velocity = 0.8f * randomUnitVector(state) + n * rngRange(state, 0.5f, 2.0f);
            particles.spawnParticle(P - 0.02f * u, velocity, glm::vec3(0.5f, 0.45f, 0.4f), rngRange(state, 0.01f, 0.025f), false,
                                    1.0f, false, -1.0f);
        }
        return;
    }
    // The nailing: the people on the shaft are pinned where they hang on it.
    VoxelObject* anchor = placeSpear(P + 0.3f * u, u, true);
    for (int k = 0; k < spear.carriedCount; ++k) {
        Person* person = spear.carried[size_t(k)].get();
        if (person == nullptr) continue;
        VoxelObject* part = person->parts[size_t(spear.carriedParts[size_t(k)])];
        if (part == nullptr) continue;
        // Places along the shaft, 0.35, 0.75, 1.15 and 1.55 m back from the wall, so that people
        // do not hang inside one another.
        const glm::vec3 Q = P - (0.35f + 0.4f * float(k)) * u;
        // The part is moved to Q and stopped before the constraint is added; the joint then starts
        // at rest instead of jerking the body into place.
        physics.setPosition(part->body, Q, true);
        physics.setLinearVelocity(part->body, glm::vec3(0.0f));
        if (anchor != nullptr) {
            const ConstraintId pin = physics.addPointConstraint(anchor->body, part->body, Q);
            // Keeps the constraint together with both objects and bodies. isSpeared finds a pinned
            // person through this list.
            weaponSide.bodyPins.push_back(BodyPin{pin, anchor, part, anchor->body, part->body});
        }
        thrownWeapons.spear.pinCount += 1;
        particles.spawnBlood(Q, -u, 30, 0.6f, 1.5f, 4.0f, thrown::personBloodColour(*person));
    }
    playSound(Sfx::bolt_hit, P, 1.0f, 0.1f);
    playSound(Sfx::body_fall, P, 0.8f, 0.1f);
    // Raised 2 mm off the surface so that the stain does not coincide with it. The colour is that
    // of the first person on the shaft.
    particles.addSplat(P + 0.002f * n, n, 0.3f + 0.2f * rngFloat(state), 
                       spear.carried[0] ? thrown::personBloodColour(*spear.carried[0].get()) : std::nullopt);
    if (glm::length(eyePosition() - P) < 12.0f) view.cameraShake = std::min(view.cameraShake + 0.12f, 1.0f);
}

// Makes a spear object with its tip at the given point and its shaft along d: static when fixed,
// otherwise loose. Returns null when no object could be made, so callers must test the result
// before using it.
VoxelObject* World::placeSpear(const glm::vec3& tip, const glm::vec3& d, bool fixed) {
    VoxelObjectPtr object = makeVoxelObject();
    if (!object) return nullptr;
    object->model = buildWeaponTypeModel(thrown::kSpearId);
    object->loosePiece = true;
    object->disposable = true;
    object->destructible = false;
    // The object stands for one spear of this weapon.
    object->weaponId = thrown::kSpearId;
    object->ammo = 1;
    const VoxelModel& m = object->model;
    const glm::vec3 half = 0.5f * m.voxelSize * glm::vec3(float(m.nx), float(m.ny), float(m.nz));
    BodySpec spec;
    spec.halfExtents = half;
    // The collision shape is at least 5 mm thick in each half direction, since a shaft can be
    // thinner than that in voxels.
    spec.shape = makeBoxShape(glm::max(half, glm::vec3(0.005f)));
    spec.position = tip - spearLength() * d;
    // The model points along -z, so this rotation turns that axis onto d.
    spec.rotation = rotationBetween(glm::vec3(0.0f, 0.0f, -1.0f), d);
    spec.motionType = fixed ? Motion::Static : Motion::Dynamic;
    // Loose spears lie in the debris layer, which the ray of a loaded spear leaves out.
    spec.layer = fixed ? Layers::NON_MOVING : Layers::DEBRIS;
    spec.mass = 1.5f;
    spec.friction = 0.6f;
    spec.restitution = 0.1f;
    spec.linearDamping = 0.05f;
    spec.angularDamping = 0.1f;
    return addObject(std::move(object), spec);
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------
bool World::isSpeared(const Person& person) const {
    // Compares by owner, so any part of the person counts. Destroyed objects do not.
    const auto ofPerson = [&](const VoxelObject* object) {
        return object != nullptr && !object->destroyed && object->ownerPerson == &person;
    };
    for (const BodyPin& pin : weaponSide.bodyPins)
        if (ofPerson(pin.anchor) || ofPerson(pin.part)) return true;
    // The order matters: the body is checked first, because the object pointer may no longer be
    // readable once the body is gone.
    for (const StuckWeapon& item : weaponSide.stuckWeapons)
        if (spearStillStuck(physics, item) && ofPerson(item.object)) return true;
    // People carried in flight are in neither list yet, so the spears themselves are searched.
    for (const FlyingSpear& spear : thrownWeapons.spear.flying)
        for (int k = 0; k < spear.carriedCount; ++k)
            if (spear.carried[size_t(k)].refersTo(&person)) return true;
    return false;
}

int World::countSpearsInAnimals() const {
    int n = 0;
    // Counts spears and not animals: two spears in one animal give 2.
    for (const StuckWeapon& item : weaponSide.stuckWeapons)
        if (spearStillStuck(physics, item) && item.object != nullptr && !item.object->destroyed &&
            quadrupedOwnsObject(*item.object))
            ++n;
    return n;
}

// The list also holds thrown knives, and until the next frame's prune the
// entries of objects already gone.
int World::stuckSpearCount() const {
    return int(std::count_if(weaponSide.stuckWeapons.begin(), weaponSide.stuckWeapons.end(),
                             [&](const StuckWeapon& item) { return spearStillStuck(physics, item); }));
}

// ---------------------------------------------------------------------------
// Level reset and map build
// ---------------------------------------------------------------------------
void World::resetSpears() {
    // Covers flight and hand. Spears stuck in bodies are in the shared list, which clearSpears
    // empties.
    SpearState& s = thrownWeapons.spear;
    s.flying.clear();
    s.chargeTime = 0.0f;
    s.throwTime = -1.0f;
    // Fully raised, so a charge can begin without the wait of 0.35 s.
    s.ready = 1.0f;
    s.hitCount = 0;
}

void World::resetSpearReady() { thrownWeapons.spear.ready = 1.0f; }

// The map build empties the stuck weapons; pins go with their objects.
void World::clearSpears() { weaponSide.stuckWeapons.clear(); }

// ---------------------------------------------------------------------------
// First-person hand and drawing
// ---------------------------------------------------------------------------
glm::mat4 World::spearHoldOffset(const glm::mat4& camera) const {
    const SpearState& s = thrownWeapons.spear;
    const float c = spearCharge();
    const float t = s.throwTime;
    // Fraction of the throw movement; 0.45 must match updateSpear. At rest it is negative, but the
    // values made from it are used only while t is not negative.
    const float e = t / 0.45f;
    // The thrust is out by a quarter of the movement and draws back from 0.35 on. The arm sinks
    // from 0.4, and the tilt is complete at 0.3.
    const float f = thrown::smoothUnit(4.0f * e);
    const float g = 1.0f - thrown::smoothUnit((e - 0.35f) / 0.65f);
    const float h = thrown::smoothUnit((e - 0.4f) / 0.6f);
    const float a = thrown::smoothUnit(e / 0.3f);
    const float r = thrown::smoothUnit(s.ready);
    // Charging draws the spear back: z goes from -0.42 at rest to -0.12 at full charge.
    float x = 0.25f + 0.05f * c, y = 0.07f * c - 0.21f, z = 0.3f * c - 0.42f, angle = 0.03f + 0.1f * c;
    if (t >= 0.0f) {
        x -= 0.06f * f * g;
        y += 0.02f * f * g - 0.55f * h;
        z -= 0.32f * f * g;
        angle -= 0.25f * a;
    }
    // The empty hand ends the throw 0.55 lower, and a new spear starts with ready 0 at that same
    // depth. The two meet without a jump.
    y -= 0.55f * (1.0f - r);
    // Near full charge the arm trembles by 2 mm, about six times a second.
    const float o = c > 0.98f ? 0.002f * std::sin(37.0f * time.clock) : 0.0f;
    x += o;
    y += 0.6f * o;
    glm::mat4 m = glm::translate(glm::inverse(camera), glm::vec3(x, y, z));
    m = glm::rotate(m, 0.05f, glm::vec3(0.0f, 1.0f, 0.0f));
    m = glm::rotate(m, angle, glm::vec3(1.0f, 0.0f, 0.0f));
    m = glm::rotate(m, -0.12f, glm::vec3(0.0f, 0.0f, 1.0f));
    // Applied to the model first, so all three rotations turn around the grip.
    return glm::translate(m, -weaponView.weaponGrip[size_t(thrown::kSpearId)]);
}

void World::drawFlyingSpears(Renderer& renderer) {
    const Mesh& mesh = weaponModelMesh(thrown::kSpearId);
    const float L = spearLength();
    for (const FlyingSpear& spear : thrownWeapons.spear.flying) {
        // Hidden for the first 0.03 s, while the spear is still right in front of the camera.
        if (spear.age <= 0.03f) continue;
        const glm::vec3 d = directionOr(spear.velocity, glm::vec3(0.0f, 0.0f, -1.0f));
        // The flight position is the tip, so the mesh is centred one half length behind it. The
        // shaft follows the velocity and dips as the spear falls.
        renderer.drawMesh(mesh, thrown::spearMatrix(spear.position - L * d, d));
    }
}

const Mesh& World::heldWeaponMesh() {
    // The method returns a reference, so the empty hand needs a mesh that outlives the call.
    static const Mesh kNone{};
    const int id = std::clamp(weapons.weaponId, 0, kWeaponCount - 1);
    // Between the throw and the next spear from the reserve the hand holds nothing.
    if (id == thrown::kSpearId && weapons.magazine[size_t(id)] <= 0) return kNone;
    // While it whirls, the sling is drawn by drawSling as cord and stone; after the throw the hand
    // stays empty until the cooldown ends.
    if (id == thrown::kSlingId && (thrownWeapons.sling.chargeTime > 0.0f || thrownWeapons.sling.cooldown > 0.0f)) return kNone;
    if (id == kRpg || id == 26) {
        // Without a tool mesh these weapons fall through to their ordinary model.
        if (const Mesh* tool = heldToolMesh()) return *tool;
    }
    return weaponModelMesh(id);
}
