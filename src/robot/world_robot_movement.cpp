// The robot's movement on its heavy character, once per fixed sub-step: its
// speeds, gravity and jump, the heavy footsteps with their dust and prints,
// the landing that shakes the ground and the sprint that bursts through walls.
#include <algorithm>
#include <cmath>

#include "audio/Audio.h"
#include "robot/RobotMoves.h"
#include "robot/RobotRules.h"
#include "terrain/Terrain.h"
#include "voxel/FxRandom.h"
#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "world/CharacterController.h"
#include "world/CharacterPassThrough.h"
#include "world/World.h"

namespace {

// Moves by at most step and lands exactly on the target once it is within reach, so the speed
// can't overshoot and swing back. The tiny length test keeps the division away from zero.
glm::vec3 towards(const glm::vec3& from, const glm::vec3& to, float step) {
    const glm::vec3 d = to - from;
    const float len = glm::length(d);
    return len <= step || len < 1e-6f ? to : from + d * (step / len);
}

bool smashable(uint8_t material) {
    return isStructuralMaterial(material) || material == MatWood || material == MatLeaves || material == MatCharcoal;
}

}  // namespace

void World::updateRobotMovement(float dt, const PlayerInput& in) {
    if (!player.character || !(dt > 0.0f)) return;
    CharacterController& character = *player.character;
    RobotState& r = robot;
    const bool grounded = character.groundState() == GroundState::OnGround;
    const float G = options.gravityScale * robot::kGravity;

    // 1. Wish.
    const float yaw = player.yaw;
    // At yaw 0 moveZ points to +Z and moveX to -X; at a quarter turn moveZ points to +X.
    glm::vec3 wish(in.moveZ * std::sin(yaw) - in.moveX * std::cos(yaw), 0.0f,
                   in.moveZ * std::cos(yaw) + in.moveX * std::sin(yaw));
    if (glm::length(wish) > 1.0f) wish = glm::normalize(wish);
    const float wishLength = glm::length(wish);

    // 2. Speed.
    const int g = robotGrabState();
    float speed = robot::moveSpeed(g, in.sprintHeld, r.action, r.landingDip);
    // Set before the move because stride length, footstep strength and the wall burst below all
    // depend on it. A grab in progress rules it out.
    moves.sprinting = in.sprintHeld && wishLength > 0.1f && g == 0;
    const float submersion = playerSubmersion();
    if (submersion > 0.4f) speed *= submersion > 1.2f ? 0.5f : 0.75f;

    // 3. Horizontal velocity.
    glm::vec3 v = player.velocity;
    glm::vec3 flat(v.x, 0.0f, v.z);
    // lungeAmount is the time left. While it runs the speed is fixed at 7.5 and the wish is
    // ignored.
    if (r.lungeAmount > 0.0f) {
        r.lungeAmount -= dt;
        flat = r.lungeDirection * 7.5f;
    } else {
        // The change per second is 9 times the speed on the ground and 2 times in the air, with
        // the speed counted as at least 4 so that slow walking still answers: 36 against 8 at
        // speed 4. With no wish the same rate brakes.
        flat = towards(flat, wish * speed, dt * (grounded ? 9.0f : 2.0f) * std::max(speed, 4.0f));
    }

    // 4. Vertical velocity.
    float vy = v.y;
    // A rising robot can still count as grounded just after take-off; the sign of vy keeps that
    // from being taken as a landing. The impact is called before fallSpeed is cleared, as it needs
    // the value.
    if (grounded && vy <= 0.0f) {
        if (r.fallSpeed > robot::kHardLanding) robotLandingImpact(r.fallSpeed);
        r.fallSpeed = 0.0f;
        vy = 0.0f;
    }
    if (grounded && in.jumpHeld && g < 2 && r.action == RobotAction::None && vy <= 0.0f) {
        if (audio) {
            audio->play(Sfx::robot_servo, std::nullopt, 0.6f, 0.1f, 1.0f);
            audio->play(Sfx::body_fall, std::nullopt, 0.6f, 0.1f, 1.0f);
        }
        view.kickPitchVelocity += -0.5f;
        view.cameraShake = std::max(view.cameraShake, 0.15f);
        // This step's share of gravity is taken off here, since the branch below is skipped on a
        // jump.
        vy = robot::kJumpSpeed - G * dt;
    } else if (!(grounded && vy <= 0.0f)) {
        vy -= G * dt;
        // Keeps the greatest downward speed of the fall until the grounded branch above spends it.
        if (!grounded) r.fallSpeed = std::max(r.fallSpeed, -vy);
    }

    // 5. Disaster push.
    const glm::vec3 push = scenario.disasterWind;
    // The walk eases toward 30% of the wind, about 1% of the gap per step at 60 steps a second;
    // the cap at 1 stops a long step from overshooting.
    if (glm::dot(push, push) > 0.01f) {
        const glm::vec3 target(0.3f * push.x, 0.0f, 0.3f * push.z);
        flat += (target - flat) * std::min(0.6f * dt, 1.0f);
    }

    // 6. The character carries it, passing through what the hands hold: the
    // held bodies, every part of a held person and the carried object.
    std::vector<BodyId>& ignored = characterPassThrough(character);
    // Rebuilt each step, before the move, so that things let go since the last one block the robot
    // again.
    ignored.clear();
    for (const RobotHand& hand : r.hands) {
        if (!hand.active) continue;
        ignored.push_back(hand.bodyId);
        if (const Person* held = hand.person.get())
            for (const VoxelObject* piece : held->parts)
                if (piece != nullptr) ignored.push_back(piece->body);
    }
    if (const VoxelObject* carried = r.heldObject.get()) ignored.push_back(carried->body);
    CharacterUpdateSettings update;
    update.stickToFloorStepDown = 0.6f;
    update.walkStairsStepUp = 0.55f;
    character.setLinearVelocity(glm::vec3(flat.x, vy, flat.z));
    character.extendedUpdate(dt, glm::vec3(0.0f, -9.81f * options.gravityScale, 0.0f), update);
    player.velocity = character.linearVelocity();
    // Out of the world: back to one unit above the spawn point, at rest, so the downward velocity
    // doesn't come along.
    if (character.position().y < -20.0f) {
        character.setPosition(scenario.spawnPoint + glm::vec3(0.0f, 1.0f, 0.0f));
        character.setLinearVelocity(glm::vec3(0.0f));
        player.velocity = glm::vec3(0.0f);
    }

    // 7. The landing dip fades.
    r.landingDip = std::max(0.0f, r.landingDip - 1.6f * dt);

    // 8. Footsteps.
    const glm::vec3 p = character.position();
    const glm::vec3 hv(player.velocity.x, 0.0f, player.velocity.z);
    const float s = glm::length(hv);
    const bool onGround = character.groundState() == GroundState::OnGround;
    if (onGround && s > 0.8f) {
        r.stepDistance += s * dt;
        // Steps are spaced by distance, not time: walking at 4.6 gives four a second. stepDistance
        // keeps its value while the robot stands or flies.
        if (r.stepDistance >= (moves.sprinting ? 1.7f : 1.15f)) {
            r.stepDistance = 0.0f;
            r.stepSide = !r.stepSide;
            const glm::vec3 n = hv / s;
            // For n along +Z this points to -X, so stepSide true sets down the foot on the right.
            const glm::vec3 across(-n.z, 0.0f, n.x);
            const glm::vec3 foot = p + 0.2f * n + (r.stepSide ? 0.16f : -0.16f) * across;
            const bool running = moves.sprinting;
            if (audio) {
                audio->play(Sfx::robot_step, foot, running ? 0.85f : 0.55f, 0.1f, 1.0f);
                audio->play(footstepSound(p), foot, running ? 0.7f : 0.5f, 0.06f, 1.0f);
            }
            const float ground = groundBelow(foot + glm::vec3(0.0f, 0.4f, 0.0f));
            glm::vec3 pool(0.0f);
            // The condition is evaluated first, so pool already holds what bloodAround wrote when
            // the colour reads it.
            const glm::vec3 printColour = bloodAround(foot, pool) > 0.04f ? pool * 0.3f + glm::vec3(0.42f, 0.021f, 0.021f)
                                                                          : glm::vec3(0.10f, 0.09f, 0.08f);
            particles.addFootprint(glm::vec3(foot.x, ground + 0.003f, foot.z), n, printColour, 2.3f);
            view.cameraShake = std::max(view.cameraShake, running ? 0.16f : 0.08f);
            FxRng& fx = fxRng();
            for (int i = 0, count = running ? 7 : 4; i < count; ++i) {
                const float grey = 0.5f + 0.12f * rngFloat(fx);
                const glm::vec3 at = foot + 0.1f * randomUnitVector(fx);
                const glm::vec3 velocity = 0.6f * randomUnitVector(fx) + glm::vec3(0.0f, 0.2f + 0.4f * rngFloat(fx), 0.0f);
                particles.spawnParticle(at, velocity, glm::vec3(grey, 0.94f * grey, 0.84f * grey),
                                        0.05f + 0.05f * rngFloat(fx), false, -0.02f, false, 0.8f + 0.7f * rngFloat(fx));
            }
            robot::stampFallen(*this, foot);
        }
    }

    // 9. A sprint bursts through brick, concrete and wood.
    r.wallSmashTimer -= dt;
    // Asks for the wish, not the actual speed, so a robot the wall has already stopped still
    // breaks through.
    if (moves.sprinting && r.wallSmashTimer <= 0.0f && wishLength > 0.5f) {
        const glm::vec3 d = glm::normalize(wish);
        const float heights[3] = {0.5f, 1.2f, 1.9f};
        bool any = false;
        for (float h : heights) {
            const glm::ivec3 c = terrain.worldToCell(p + 0.75f * d + glm::vec3(0.0f, h, 0.0f));
            if (smashable(terrain.cellAt(c.x, c.y, c.z))) any = true;
        }
        if (any) {
            r.wallSmashTimer = 0.18f;
            std::vector<RemovedVoxel> removed;
            // Each height is tested again because the probe may have hit at just one of them.
            // Spheres of radius 0.62 spaced 0.7 apart overlap, so three hits open one tall gap,
            // from 0.17 below the position to 2.47 above it.
            const float carveHeights[3] = {0.45f, 1.15f, 1.85f};
            for (float h : carveHeights) {
                const glm::vec3 centre = p + 0.8f * d + glm::vec3(0.0f, h, 0.0f);
                const glm::ivec3 c = terrain.worldToCell(centre);
                if (smashable(terrain.cellAt(c.x, c.y, c.z))) terrain.carveSphere(centre, 0.62f, removed);
            }
            FxRng& fx = fxRng();
            int chunks = 0;
            bool glass = false;
            VoxelList cells;
            cells.reserve(removed.size());
            for (const RemovedVoxel& voxel : removed) {
                cells.push_back(terrain.worldToCell(voxel.position));
                glass = glass || voxel.material == MatGlass;
                // Until 30 chunks have flown, about 55% of the voxels become debris and 9%
                // particles (20% of the other 45%); after that the particle chance alone applies.
                if (chunks < 30 && randomChance(fx, 0.55f)) {
                    chunks += 1;
                    const glm::vec3 velocity = 1.5f * randomUnitVector(fx) + (3.0f + 5.0f * rngFloat(fx)) * d +
                                               glm::vec3(0.0f, 1.0f + 2.0f * rngFloat(fx), 0.0f);
                    particles.spawnDebris(voxel.position, velocity, voxel.color, 0.05f + 0.05f * rngFloat(fx), false);
                } else if (randomChance(fx, 0.2f)) {
                    particles.spawnParticle(voxel.position, randomUnitVector(fx) + (1.0f + 3.0f * rngFloat(fx)) * d,
                                            voxel.color, 0.05f + 0.07f * rngFloat(fx), false, -0.02f, false,
                                            1.0f + rngFloat(fx));
                }
            }
            if (!removed.empty()) {
                releaseLooseTerrain(cells, false);
                const glm::vec3 at = p + 0.8f * d + glm::vec3(0.0f, 1.2f, 0.0f);
                if (audio) {
                    audio->play(Sfx::rubble_hit, at, 1.0f, 0.1f, 1.0f);
                    audio->play(Sfx::robot_punch, at, 0.6f, 0.1f, 1.0f);
                    if (glass) audio->play(Sfx::glass_break, at, 1.0f, 0.1f, 1.0f);
                }
                view.cameraShake = std::max(view.cameraShake, 0.35f);
                r.wallSmashCount += 1;
                // The wall may have stopped the robot, so the run is put back to 7.5 along the
                // wish with the vertical speed kept. player.velocity and the character are set
                // together, since the next step starts from the former.
                player.velocity.x = 7.5f * d.x;
                player.velocity.z = 7.5f * d.z;
                character.setLinearVelocity(player.velocity);
            }
        }
    }

    // 10. Walking into people knocks them over, those ahead of the robot only.
    r.bumpTimer -= dt;
    const glm::vec3 moving(player.velocity.x, 0.0f, player.velocity.z);
    const float speedNow = glm::length(moving);
    // The pause is set after the loop, so one pass can knock over several people.
    if (speedNow > 3.5f && r.bumpTimer <= 0.0f) {
        const glm::vec3 dir = moving / speedNow;
        bool bumped = false;
        for (const auto& person : people.list) {
            if (!person || !person->hasAnyPart()) continue;
            if (r.hands[0].person.refersTo(person.get()) || r.hands[1].person.refersTo(person.get())) continue;
            const glm::vec3 b = person->bodyPosition(*this);
            if (!robot::bumpReaches(p, dir, b)) continue;
            // Someone lying down but already thrown faster than the robot moves is left alone, or
            // a person just bumped would be hit again on the next pass.
            if (person->posture == PostureDown) {
                const VoxelObject* torso = person->parts[2];
                if (torso != nullptr && glm::length(physics.linearVelocity(torso->body)) > speedNow) continue;
            }
            const int source = weapons.damageSource;
            // Source 101 holds just for notePlayerHit; the previous source is back before the stun
            // and the blow.
            weapons.damageSource = 101;
            notePlayerHit(person.get());
            weapons.damageSource = source;
            person->addStun(*this, 3.0f);
            for (VoxelObject* piece : person->parts) {
                if (piece == nullptr || !physics.isDynamic(piece->body)) continue;
                // At a speed of 4 the parts fly off at 8 forward and 4.2 up, plus a random unit
                // push, so they leave faster than the robot follows.
                physics.setLinearVelocity(piece->body, randomUnitVector() + (1.5f * speedNow + 2.0f) * dir +
                                                           glm::vec3(0.0f, 3.0f + 0.3f * speedNow, 0.0f));
            }
            // Strength is 1 at speed 6 and levels off at 1.6 from 9.6 on.
            person->bluntHit(*this, 2, std::clamp(speedNow / 6.0f, 0.5f, 1.6f));
            if (audio) {
                audio->play(Sfx::kick_hit, b, 0.9f, 0.1f, 1.0f);
                audio->play(Sfx::body_fall, b, 0.8f, 0.1f, 1.0f);
            }
            view.cameraShake = std::max(view.cameraShake, 0.25f);
            bumped = true;
        }
        if (bumped) r.bumpTimer = 0.12f;
    }
}

// Stamping on the fallen under a foot: the head first, then the torso, at most
// one part of each person per step.
void robot::stampFallen(World& w, const glm::vec3& foot) {
    for (const auto& person : w.people.list) {
        if (!person || !person->hasAnyPart() || person->posture != PostureDown) continue;
        // A missing head, or one out of reach, lets the torso be tried.
        for (int part : {3, 2}) {
            const VoxelObject* piece = person->parts[size_t(part)];
            if (piece == nullptr || !w.physics.isValid(piece->body)) continue;
            const glm::vec3 b = w.physics.bodyPosition(piece->body);
            const float across = glm::length(glm::vec2(b.x - foot.x, b.z - foot.z));
            if (across > 0.28f || b.y - foot.y >= 0.45f) continue;
            const int source = w.weapons.damageSource;
            w.weapons.damageSource = 101;
            w.notePlayerHit(person.get());
            w.weapons.damageSource = source;
            // Read before the carving, which may change it; the test of dead afterwards keeps die
            // from being called a second time.
            const bool wasAlive = !person->dead;
            w.carveBodyPart(*person, part, b, part == 3 ? 0.18f : 0.14f);
            const std::optional<glm::vec3> colour =
                person->isZombie && person->zombieType == 2 ? std::optional(glm::vec3(0.62f, 0.72f, 0.16f)) : std::nullopt;
            // The burst squirts up out from under the foot, not into the ground.
            w.particles.spawnBlood(b, glm::vec3(0.0f, 1.0f, 0.0f), 60, 1.2f, 1.5f, 6.0f, colour);
            if (w.audio) {
                w.audio->play(Sfx::bone_crack, b, 1.0f, 0.1f, 1.0f);
                w.audio->play(Sfx::gore_splat, b, 0.9f, 0.1f, 1.0f);
            }
            if ((part == 3 || wasAlive) && !person->dead) person->die(w);
            w.melee.stomps += 1;
            break;
        }
    }
}
