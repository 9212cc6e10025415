// A bullet on a voxel object: the squad's vests and helmets, the juggernaut's
// plates, gas tanks, vehicles, window panes, the gunship, and every carvable
// object, people's parts first. On a carvable object the bullet eats its way
// through the voxels; a person's part turns what it cut into a wound, a kill
// pushes the body, and a strong killing head shot bursts the head.
#include <algorithm>
#include <cmath>

#include "audio/Audio.h"
#include "voxel/Materials.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "player/combat/ShotSparks.h"
#include "world/World.h"

namespace {

const glm::vec3 kDefaultBlood{0.55f, 0.03f, 0.03f};

// Accepts null, so a caller can pass the owner of an object that belongs to nobody.
glm::vec3 personBlood(const Person* person) {
    return person != nullptr ? person->customBloodColor().value_or(kDefaultBlood) : kDefaultBlood;
}

// A hit on a part outside this list skips the juggernaut's armour test in shotHitsObject and goes
// on to the later rules, even while armour is left.
bool armouredPart(int part) {
    return part == PartPelvis || part == PartAbdomen || part == PartChest || part == PartHead ||
           part == PartLeftUpperArm || part == PartRightUpperArm || part == PartLeftThigh || part == PartRightThigh;
}

// The material of the object's voxel that holds a world point; 0 outside.
uint8_t objectMaterialAt(const Physics& physics, const VoxelObject& object, const glm::vec3& point) {
    // An empty model or a voxel size that is zero, negative or NaN would make the grid conversion
    // meaningless.
    const VoxelModel& m = object.model;
    if (m.cellCount() <= 0 || !(m.voxelSize > 0.0f)) return 0;
    // World to body space, then to grid units, where the floor picks the cell.
    const glm::vec3 g = localToGrid(m, transformPoint(glm::inverse(physics.bodyTransform(object.body)), point));
    const glm::ivec3 c(glm::floor(g));
    if (!m.inside(c.x, c.y, c.z)) return 0;
    return m.voxels[size_t(m.index(c.x, c.y, c.z))].material;
}

}  // namespace

// Returns true when the bullet goes on from next, false when it stops here. The special cases are
// tried before the carve, and the first that claims the hit ends it. Next must hold a usable point
// on entry, since the vehicle case can return true without setting it; traceShot presets it to H.
bool World::shotHitsObject(VoxelObject& object, const glm::vec3& H, const glm::vec3& N, const glm::vec3& D,
                           const WeaponStats& weapon, float& budget, int* goreBudget, IgnoreBodiesFilter& ignore,
                           glm::vec3& next, bool& passedPerson) {
    uint64_t& state = rng();
    Person* person = object.ownerPerson;
    const int part = object.bodyPart;
    const bool scatter = weapon.pellets > 1;
    // Kind 2 marks a hit that drew no tissue; shotHitsCarvable uses 1 when it did.
    const auto surfaceHit = [&] {
        shots.lastHit.kind = 2;
        shots.lastHit.point = H;
    };

    // Comes before the tests for life and armour, so a frozen person shatters whatever else would
    // have applied.
    if (person != nullptr && person->frozen) {
        shatterFrozenPerson(*person, D * (weapon.impulse + 2.0f));
        surfaceHit();
        return false;
    }
    if (person != nullptr && person->isSquad && person->isAlive()) {
        const bool torso = part == PartAbdomen || part == PartChest;
        // A living squad member's vest stops 70% of torso hits and the helmet 40% of head hits.
        // For other parts stop is 0 and the test ends before the roll, so no random number is
        // drawn. A failed roll falls through to the ordinary rules.
        const float stop = torso ? 0.7f : part == PartHead ? 0.4f : 0.0f;
        if (stop > 0.0f && rngFloat(state) < stop) {
            shotSparks(particles, H, N, 6);
            if (audio) audio->play(torso ? Sfx::imp_metal : Sfx::helmet_tunk, H, 0.8f, 0.15f);
            person->addStun(*this, 0.3f);
            return false;
        }
    }
    if (person != nullptr && person->isJuggernaut && person->armor > 0.0f && person->isAlive() && armouredPart(part)) {
        // A penetration of 40 takes off 22. While armour is left the bullet ends here, and so does
        // the one that breaks it; flesh is first reached by the next shot.
        person->armor = std::max(0.0f, person->armor - (weapon.penetration * 0.5f + 2.0f));
        shotSparks(particles, H, N, 7);
        if (audio) audio->play(Sfx::metal_hit, H, 0.6f, 0.2f);
        notePlayerHit(person);
        weapons.shotHit = true;
        view.hitMarker = std::max(view.hitMarker, 0.5f);
        // Runs once per breaking, because the branch needs armour above zero on entry.
        if (person->armor <= 0.0f) {
            if (options.announcerOn) showMessage("BLINDAJE ROTO", glm::vec3(1.0f, 0.75f, 0.2f), 1.0f);
            if (audio) audio->play(Sfx::metal_hit, H, 1.0f, 0.05f);
            for (int i = 0; i < 30; ++i)
                particles.spawnParticle(H, glm::vec3(0.0f, 1.5f, 0.0f) + randomUnitVector(fxRng()) * 3.0f,
                                        glm::vec3(0.15f, 0.15f, 0.16f), rngRange(fxRng(), 0.01f, 0.03f), false, 1.0f,
                                        false, 0.0f);
        }
        surfaceHit();
        return false;
    }
    // Starting the leak does not end the hit; the object still goes through the rules below.
    if (object.gasLeak) startGasLeak(&object, H);
    if (object.vehicleBody) {
        bool passes = false;
        // A false result means the vehicle rules did not claim the hit, and the object is handled
        // like others further down.
        if (shotHitsVehicle(object, H, D, weapon, passes)) {
            if (passes) return true;
            surfaceHit();
            return false;
        }
    }
    // A window pane bursts into glass and lets the bullet on at no cost.
    if (object.glassPane) {
        shatterObject(object, H, D);
        surfaceHit();
        next = H;
        return true;
    }
    if (object.gunshipBody) {
        // Pellets add less than single bullets: at a penetration of 20 a pellet does 11 and a
        // bullet 13.
        damageGunship(weapon.penetration * 0.5f + (scatter ? 1.0f : 3.0f));
        shotSparks(particles, H, N, 8);
        if (audio) audio->play(Sfx::metal_hit, H, 0.7f, 0.2f);
        weapons.shotHit = true;
        view.hitMarker = std::max(view.hitMarker, 0.5f);
        surfaceHit();
        return false;
    }
    if (object.destructible && !object.explosive && object.model.cellCount() > 0) {
        return shotHitsCarvable(object, H, D, weapon, budget, goreBudget, ignore, next, passedPerson);
    }
    if (object.explosive) {
        // A carvable explosive goes through the carve first; a plain one goes off here.
        if (object.destructible && object.model.cellCount() > 0)
            return shotHitsCarvable(object, H, D, weapon, budget, goreBudget, ignore, next, passedPerson);
        explodeObject(&object, 0.06f);
    }
    shotSparks(particles, H, N, 6);
    // The roll is reached for melee weapons alone, so about one blow in five rings while bullets
    // do so each time.
    if (audio && (!weapon.melee || rngFloat(state) < 0.2f)) audio->play(Sfx::metal_hit, H, 0.5f, 0.08f);
    surfaceHit();
    if (!object.isStatic && physics.isDynamic(object.body)) physics.addImpulseAt(object.body, D * (0.6f * weapon.impulse), H);
    return false;
}

// Carves first, then turns the removed voxels into a wound, effects and impulses. The order
// matters: life is read before applyHit so that a kill can be recognised, and the impulses come
// after the damage. On true, budget and next describe the bullet as it leaves; after a miss of the
// voxels next is simply H.
bool World::shotHitsCarvable(VoxelObject& object, const glm::vec3& H, const glm::vec3& D, const WeaponStats& weapon,
                             float& budget, int* goreBudget, IgnoreBodiesFilter& ignore, glm::vec3& next,
                             bool& passedPerson) {
    uint64_t& state = rng();
    Person* person = object.ownerPerson;
    const int part = object.bodyPart;
    const bool scatter = weapon.pellets > 1;
    shotHitsBoss(object, weapon);

    // A helmet stops what is not heavy.
    if (person != nullptr && part == PartHead && !weapon.melee && weapon.penetration < 100.0f &&
        objectMaterialAt(physics, object, H + D * 0.02f) == MatMetal) {
        // A penetration up to 16 has a stopping chance of 1.0, and above that, below 100, it is
        // 0.6. From 100 upwards, and for melee, the helmet is not consulted. The material is read
        // slightly beyond H so that the point lies inside the voxel and not on its face.
        const float stops = weapon.penetration <= 16.0f ? 1.0f : 0.6f;
        if (rngFloat(state) < stops) {
            shots.helmetStops += 1;
            if (audio) audio->play(Sfx::helmet_tunk, H, 1.0f, 0.1f);
            particles.spawnImpactEffect(H, -D, glm::vec3(0.45f, 0.47f, 0.45f), SurfaceKind::Metal, 1.0f);
            addLight(H + D * 0.05f, glm::vec3(3.0f, 2.4f, 1.5f), 2.5f, 0.06f);
            // The carved voxels are collected but not assessed, so the dent marks the helmet
            // without making a wound.
            std::vector<RemovedVoxel> dent;
            const glm::mat4 T = physics.bodyTransform(object.body);
            carveObjectSphere(object, T, localToGrid(object.model, transformPoint(glm::inverse(T), H)), 1.3f, false, dent);
            object.meshDirty = true;
            if (person->isAlive()) person->addStun(*this, scatter ? 0.5f : 0.75f);
            if (physics.isDynamic(object.body))
                physics.addImpulseAt(object.body, D * (0.5f * weapon.impulse + 2.0f), H);
            notePlayerHit(person);
            weapons.shotHit = true;
            view.hitMarker = std::max(view.hitMarker, 0.5f);
            if (glm::length(cameraEye() - H) < 40.0f) view.cameraShake = std::min(1.0f, view.cameraShake + 0.04f);
            shots.lastHit.kind = 2;
            shots.lastHit.point = H;
            return false;
        }
    }

    std::vector<RemovedVoxel> removed;
    const ShotThroughResult carve = shootThroughObject(object, H, D, weapon, budget, removed);
    // Done before the results are looked at, so the caller's next cast cannot strike this body
    // again even when the carve found nothing.
    ignore.ignore(object.body);
    // The ray touched the body but the bullet met no voxel, so it flies on from the point of
    // contact.
    if (!carve.hit) {
        next = H;
        return true;
    }
    // Reached only after the carve has met a voxel, so a bullet that slips through a gap does not
    // set the object off.
    if (object.explosive) {
        if (audio) audio->play(Sfx::metal_hit, carve.entryPoint, 0.7f, 0.08f);
        explodeObject(&object, 0.06f);
        return false;
    }

    // Stands in for a missing gore budget, which therefore counts as zero.
    int spare = 0;
    scatterRemovedVoxels(object, removed, D, carve, weapon, goreBudget != nullptr ? *goreBudget : spare);
    BodyHit hit;
    hit.direction = D;
    hit.force = weapon.stun * (part == PartHead ? 1.5f : 1.0f);
    // Fills in the tissue and bone counts that choose the sounds, the spray and the hit kind
    // below, so it has to run before them.
    assessWoundVoxels(object, removed, carve.entryPoint, hit);
    const int T = hit.tissueVoxels;
    const int B = hit.boneVoxels;
    shots.lastHit.kind = T >= 1 ? 1 : 2;
    shots.lastHit.point = carve.entryPoint;
    shots.lastHit.body = object.body;
    shots.lastHit.person = Ref<Person>(person);
    shots.lastHit.part = part;
    shots.lastHit.bloodColour = personBlood(person);

    if (!weapon.melee && T >= 1) {
        if (audio) {
            audio->play(Sfx::flesh_hit, carve.entryPoint, 0.8f, 0.15f);
            if (B >= 1) audio->play(Sfx::bone_crack, carve.entryPoint, part == PartHead ? 1.0f : 0.6f, 0.15f);
        }
    } else if (weapon.melee && B >= 1 && rngFloat(state) < 0.25f && audio) {
        audio->play(Sfx::bone_crack, carve.entryPoint, 0.5f, 0.2f);
    }

    // The spray back toward the shooter and, through and through, out of the far side.
    if (T >= 1 && !weapon.melee) {
        const glm::vec3 blood = person != nullptr ? personBlood(person) : kDefaultBlood;
        // Grows with the wound and then levels off: 12 tissue voxels give 6 drops, 27 give 9, and
        // 28 or more give 10.
        const int n = T < 28 ? T / 4 + 3 : 10;
        // Drawn from the effects' own generator, so the number of drops does not shift the rolls
        // that decide the fight.
        FxRng& looks = fxRng();
        for (int i = 0; i < n; ++i) {
            const glm::vec3 velocity = randomUnitVector(looks) * 0.9f - D * rngRange(looks, 0.5f, 2.0f);
            particles.spawnParticle(carve.entryPoint - D * 0.03f, velocity, blood * rngRange(looks, 0.8f, 1.2f),
                                    rngRange(looks, 0.012f, 0.03f), true, 1.0f, false, rngRange(looks, 0.2f, 0.45f));
        }
        // The far side gets four more drops than the near one, thrown faster and in a narrower
        // cone along the bullet's path.
        if (carve.exited) {
            for (int i = 0; i < n + 4; ++i) {
                const glm::vec3 velocity =
                    glm::normalize(D + randomUnitVector(looks) * 0.35f) * rngRange(looks, 2.0f, 5.5f);
                particles.spawnParticle(carve.exitPoint + D * 0.03f, velocity, blood * rngRange(looks, 0.8f, 1.2f),
                                        rngRange(looks, 0.015f, 0.04f), true, 1.0f, false, rngRange(looks, 0.25f, 0.55f));
            }
        }
    }

    bool plainImpact = false;
    // No tissue was cut. A bullet on an ownerless object gets the whole surface effect and sets
    // plainImpact, which keeps notePlayerHit from being called; a person's gear or a melee blow
    // gets just a sound for the first voxel's material.
    if (T < 1 && !removed.empty()) {
        if (!weapon.melee && person == nullptr) {
            shotSurfaceEffect(carve.entryPoint, -D, D, removed.front().material, removed.front().color, 1.0f, false,
                              false);
            plainImpact = true;
        } else if (audio) {
            const uint8_t m = removed.front().material;
            const Sfx sound = m == MatWood ? Sfx::wood_hit : m == MatMetal ? Sfx::metal_hit : Sfx::stone_hit;
            audio->play(sound, carve.entryPoint, 0.6f, 0.08f);
        }
    }
    // The steps below that push or burst the struck object test destroyed first, since it may be
    // gone by then.
    splitObject(object);
    if (!plainImpact) notePlayerHit(person);

    // The wound, and what a kill does to the body.
    const bool wasAlive = person != nullptr && person->isAlive();
    // A source of zero or more means the player fired; other shooters still wound and push but set
    // no head shot flag, screen punch or kill flash.
    const bool playerShot = weapons.damageSource >= 0;
    if (person != nullptr) {
        if (playerShot) {
            shots.headshot = part == PartHead;
            view.hitPunch = 1.0f;  // the screen's punch of a hit
        }
        person->applyHit(*this, hit);
    } else if (object.balancerPart) {
        balancerTakesHit(object, hit);
    }
    // True for the hit that kills and not for later hits on the body, so the extra push happens
    // once.
    if (wasAlive && !person->isAlive()) {
        if (playerShot) {
            shots.killFlash = 1.0f;
            if (part == PartHead) time.hitStop = std::max(time.hitStop, 0.06f);
        }
        // A penetration above 100 shoves less and pellets shove more: 0.45 and 2.2, or 0.99 for a
        // weapon that is both.
        const float m = (weapon.penetration > 100.0f ? 0.45f : 1.0f) * (scatter ? 2.2f : 1.0f);
        if (!weapon.melee && person->hasAnyPart()) {
            // With an impulse of 10 and m at 1, k is 12; the struck part gets 1.4 times that,
            // 16.8. The slight upward tilt of push lifts the body as it goes back.
            const float k = (0.6f * weapon.impulse + 6.0f) * m;
            const glm::vec3 push = glm::normalize(D + glm::vec3(0.0f, 0.25f, 0.0f));
            const int list[4] = {PartPelvis, PartAbdomen, PartChest, part};
            for (int p : list) {
                // The struck part's number comes from the object, so it is checked before it
                // indexes the person's parts.
                if (p < 0 || p >= kPersonParts) continue;
                VoxelObject* body = person->parts[size_t(p)];
                if (body == nullptr || body->destroyed || !physics.isDynamic(body->body)) continue;
                // A small random offset from the centre makes the push turn the part as well as
                // move it.
                const glm::vec3 at = physics.bodyPosition(body->body) + randomUnitVector(state) * (0.08f * rngFloat(state));
                physics.addImpulseAt(body->body, push * (k * (p == part ? 1.4f : 1.0f)), at);
            }
        }
        if (part == PartHead && !object.destroyed) {
            // A burst needs a penetration above 100, or pellets from closer than 5 units to the
            // camera. A weaker or melee kill spins the head instead, about the level axis across
            // the shot, so that it tips the way the bullet flew.
            const bool strong = weapon.penetration > 100.0f || (scatter && glm::length(H - cameraEye()) < 5.0f);
            if (strong && !weapon.melee) burstHead(object, H, D, weapon);
            else if (physics.isDynamic(object.body))
                physics.addAngularImpulse(object.body, glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), D) * (1.5f * m));
        }
    }
    if (!object.destroyed && physics.isDynamic(object.body))
        physics.addImpulseAt(object.body, D * (weapon.impulse * (person != nullptr ? 1.0f : 0.6f)), H);

    // A bullet that stayed inside or spent itself ends here. Otherwise the remainder becomes the
    // budget for the next object, and passedPerson tells traceShot to mute the dust on what lies
    // behind.
    if (!carve.exited || carve.penetrationLeft <= 0.0f) return false;
    budget = carve.penetrationLeft;
    next = carve.exitPoint;
    if (person != nullptr) passedPerson = true;
    return true;
}

// Carves a crater at the entry, a channel along the shot and a second crater at the last point
// inside the grid, then throws debris and blood from that far point. An empty model is left as it
// is.
void World::burstHead(VoxelObject& head, const glm::vec3& point, const glm::vec3& D, const WeaponStats& weapon) {
    VoxelModel& m = head.model;
    if (m.cellCount() <= 0 || !(m.voxelSize > 0.0f)) return;
    uint64_t& state = rng();
    const bool heavy = weapon.penetration > 100.0f;
    // The heavy shot goes in small and comes out large, 3.2 then 6.5 cells; the others tear nearly
    // evenly, 5.0 then 5.5.
    const float re = heavy ? 3.2f : 5.0f;
    const float rx = heavy ? 6.5f : 5.5f;
    const glm::mat4 T = physics.bodyTransform(head.body);
    const glm::mat4 toLocal = glm::inverse(T);
    // For a rotation the transpose is the inverse, so this turns the world direction into the
    // head's own axes without the translation.
    const glm::vec3 dir = glm::normalize(glm::transpose(glm::mat3(T)) * D);
    const float floorY = 0.6f * float(m.ny);
    // Lifts a sphere's centre so that its underside stays two cells above the bottom of the grid,
    // but asks for no more than 60% of the height. With 20 rows and a radius of 5 the centre is at
    // least 7, leaving rows 0 and 1 uncut.
    const auto raised = [&](glm::vec3 c, float r) {
        c.y = std::max(c.y, std::min(floorY, r + 2.0f));
        return c;
    };

    std::vector<RemovedVoxel> removed;
    glm::vec3 p = localToGrid(m, transformPoint(toLocal, point));
    carveObjectSphere(head, T, raised(p, re), re, true, removed);
    glm::vec3 last = p;
    // Steps are one cell long and no straight line through the grid is longer than the sum of its
    // sides, so this bound cannot cut the channel short.
    const int steps = m.nx + m.ny + m.nz;
    for (int i = 0; i < steps; ++i) {
        const glm::vec3 q = p + dir * float(i + 1);
        const glm::ivec3 c(glm::floor(q));
        if (!m.inside(c.x, c.y, c.z)) break;
        glm::vec3 centre = q;
        // The same lift for the channel's radius, 3.5 plus 2. Only the carving centre moves; q
        // stays on the true line, so the exit point is not shifted.
        centre.y = std::max(centre.y, std::min(floorY, 5.5f));
        carveObjectSphere(head, T, centre, 3.5f, false, removed);
        last = q;
    }
    // If the first step already leaves the grid, last is still p and both craters share one
    // centre.
    carveObjectSphere(head, T, raised(last, rx), rx, true, removed);

    const glm::vec3 exitWorld = transformPoint(T, gridToLocal(m, last));
    int thrown = 0;
    // Every second removed voxel becomes debris, up to 40 pieces: 50 removed give 25, and 200 give
    // 40.
    for (size_t i = 0; i < removed.size() && thrown < 40; i += 2, ++thrown) {
        const glm::vec3 velocity = glm::normalize(D + randomUnitVector(state) * 0.7f) * rngRange(state, 3.0f, 9.0f) +
                                   glm::vec3(0.0f, rngRange(state, 1.0f, 3.0f), 0.0f);
        particles.spawnDebris(removed[i].position, velocity, removed[i].color, rngRange(state, 0.02f, 0.04f),
                              materialInfo(removed[i].material).organic);
    }
    const Person* person = head.ownerPerson;
    const bool bloater = person != nullptr && person->isZombie && person->zombieType == ZombieBloater;
    const glm::vec3 blood = bloater ? kBloaterBlood : kDefaultBlood;
    particles.spawnBlood(exitWorld, D + glm::vec3(0.0f, 0.4f, 0.0f), 90, 1.2f, 2.0f, 8.0f,
                         bloater ? std::optional<glm::vec3>(kBloaterBlood) : std::nullopt);
    FxRng& looks = fxRng();
    for (int i = 0; i < 25; ++i)
        particles.spawnParticle(exitWorld, glm::normalize(D + randomUnitVector(looks) * 0.6f) * rngRange(looks, 3.0f, 7.0f),
                                blood * rngRange(looks, 0.8f, 1.2f), rngRange(looks, 0.02f, 0.05f), true, 1.0f, false,
                                rngRange(looks, 0.3f, 0.7f));
    // Position and direction are both in the head's own space, so the bleeding follows the head as
    // it rolls.
    head.bleedPoints.push_back(BleedPoint{gridToLocal(m, p), dir, 2.5f, 7.0f});
    head.meshDirty = true;
    if (audio) {
        audio->play(Sfx::bone_crack, exitWorld, 1.0f, 0.1f);
        audio->play(Sfx::flesh_hit, exitWorld, 1.0f, 0.1f);
    }
    // Left to the end, after the last use of the model and of the grid positions taken from it.
    splitObject(head);
}
