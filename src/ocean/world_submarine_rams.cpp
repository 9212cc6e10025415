// The blows that end or maim a submarine: the leviathan's ram and the hull
// giving way. Both throw the hull with impulses (which wake the body) and
// raise bubbles; the pilot feels them through the camera and the damage rules.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "audio/Audio.h"
#include "ocean/Leviathan.h"
#include "ocean/Submarines.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

void bubbleBurst(World& world, const glm::vec3& centre, int count, float spread, float minSpeed, float maxSpeed,
                 float rise, const glm::vec3& colour, float minSize, float maxSize, float gravity, float minLife,
                 float maxLife) {
    uint64_t& random = rng();
    for (int i = 0; i < count; ++i) {
        const glm::vec3 at = centre + spread * randomUnitVector(random);
        const glm::vec3 vel = rngRange(random, minSpeed, maxSpeed) * randomUnitVector(random) + glm::vec3(0.0f, rise, 0.0f);
        world.particles.spawnParticle(at, vel, colour, rngRange(random, minSize, maxSize), false, gravity, false,
                                      rngRange(random, minLife, maxLife));
    }
}

}  // namespace

bool ramSubmarine(World& world, const glm::vec3& point, const glm::vec3& direction) {
    SubmarineState& subs = submarineState(world);
    Submarine* hit = nullptr;
    for (const std::unique_ptr<Submarine>& owned : subs.list) {
        if (!submarineAfloat(world, *owned) || owned->ramCooldown > 0.0f) continue;
        if (submarineHullDistance(world, *owned, point) < 2.4f) {
            hit = owned.get();
            break;
        }
    }
    if (hit == nullptr) return false;
    Submarine& sub = *hit;
    uint64_t& random = rng();
    const BodyId body = sub.hullObject->body;
    const glm::vec3 centre(world.physics.bodyTransform(body)[3]);
    const float m = sub.systems.spec.mass;

    glm::vec3 push(centre.x - point.x, 0.0f, centre.z - point.z);
    if (glm::length(push) > 0.2f) {
        push = glm::normalize(push);
    } else {
        const float a = rngRange(random, 0.0f, 6.2831853f);
        push = glm::vec3(std::cos(a), 0.0f, std::sin(a));
    }
    sub.ramCooldown = 4.0f;
    sub.rams += 1;
    world.physics.addImpulseAt(body, (5.5f * direction + 3.5f * push) * m, point);
    world.physics.addAngularImpulse(body, 2.2f * m * randomUnitVector(random));
    bubbleBurst(world, centre, 120, 1.6f, 1.0f, 5.0f, 1.5f, {0.82f, 0.93f, 0.97f}, 0.015f, 0.06f, -0.3f, 0.6f, 1.8f);
    if (sub.lost) return true;

    sub.systems.damageHull(0.38f);
    sub.hitTimer = 3.7f;
    const bool boarded = subs.boarded.refersTo(&sub);
    if (boarded) {
        if (world.audio) world.audio->play(Sfx::hull_crash, std::nullopt, 1.0f, 0.06f, 1.0f);
        world.view.cameraShake = 1.0f;
        world.view.fovKick = std::min(world.view.fovKick + 7.0f, 12.0f);
        // A kick to the view's spring, as recoil gives it: the kick angles are
        // radians, and 6 added to them turned the view half over for a frame.
        world.view.kickPitchVelocity += rngRange(random, -6.0f, 6.0f);
        world.view.kickYawVelocity += rngRange(random, -6.0f, 6.0f);
        world.damagePlayer(10.0f, direction, world.playerPosition() + glm::vec3(0.0f, 1.0f, 0.0f), false);
        if (sub.systems.hull > 0.0f) world.showMessage("IMPACTO EN EL CASCO", glm::vec3(1.0f, 0.4f, 0.2f), 1.0f);
    } else {
        world.playSound(Sfx::hull_crash, centre, 1.0f, 0.06f);
        world.view.cameraShake = std::min(world.view.cameraShake + 0.4f, 1.0f);
    }
    // The monster struck the pilot's own hull: the jaws close on steel, not on the pilot.
    if (boarded) leviathanState(world).catchBlocked = true;
    return true;
}

void implodeSubmarine(World& world, Submarine& sub) {
    if (sub.lost || !submarineAfloat(world, sub)) return;
    SubmarineState& subs = submarineState(world);
    sub.lost = true;
    sub.blips.clear();  // the screen dies with the hull
    const BodyId body = sub.hullObject->body;
    const glm::vec3 centre(world.physics.bodyTransform(body)[3]);
    const float m = sub.systems.spec.mass;
    bubbleBurst(world, centre, 260, 1.2f, 1.0f, 7.0f, 2.0f, {0.84f, 0.94f, 0.98f}, 0.02f, 0.09f, -0.35f, 0.8f, 2.6f);
    world.physics.addAngularImpulse(body, m * 1.5f * randomUnitVector(rng()));

    if (!subs.boarded.refersTo(&sub)) {
        world.playSound(Sfx::hull_crash, centre, 1.0f, 0.06f);
        return;
    }
    if (world.audio) {
        world.audio->play(Sfx::hull_crash, std::nullopt, 1.0f, 0.06f, 1.0f);
        world.audio->play(Sfx::glass_break, std::nullopt, 0.9f, 0.1f, 1.0f);
    }
    world.view.cameraShake = 1.0f;
    world.view.fovKick = std::min(world.view.fovKick + 9.0f, 12.0f);
    subs.submarineLost = true;
    leaveSubmarine(world, true);
    world.player.flashlightOn = true;
    world.showMessage("EL CASCO CEDIO", glm::vec3(1.0f, 0.25f, 0.15f), 1.2f);

    // Crushed at depth, knocked about nearer the surface.
    const glm::vec3 hitPoint = world.playerPosition() + glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::vec3 down(0.0f, -1.0f, 0.0f);
    if (sub.systems.depth > 0.9f * sub.systems.spec.testDepth) {
        world.damagePlayer(400.0f, down, hitPoint, true);
        world.spawnBlood(hitPoint, down, 60, 1.0f, 1.0f, 4.0f, std::nullopt);
        world.water.addBlood(hitPoint, 1.5f);
        if (!world.player.dead && !playerSparedOutrightDeath(world)) {  // no zone survives an imploding cabin
            world.player.hudHealth = 0.0f;
            world.player.dead = true;
            world.player.respawnTimer = 3.0f;
            if (world.audio) world.audio->play(Sfx::death_groan, std::nullopt, 1.0f, 0.05f, 1.0f);
        }
    } else {
        world.damagePlayer(22.0f, down, hitPoint, false);
    }
}
