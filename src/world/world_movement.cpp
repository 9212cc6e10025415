// Player movement step: once per fixed sub-step the movement keys become a
// wished velocity; the speed comes from the stance, aiming and water; the
// player accelerates toward it, dives, jumps, swims, falls and is pushed, and
// the capsule character carries the result through the world. Then the
// bookkeeping of a walking body: eye height, the dive's roll, footsteps, bloody
// footprints, the distance statistic and the fall out of the world.
//
// The special moves (vault, slide, stance, shoulder charge, lasso, boat deck,
// harpoon) are other features' steps, called here in a fixed order.
#include <algorithm>
#include <cmath>

#include "audio/Audio.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr float kGravity = 9.81f;
constexpr float kDiveSpeed = 7.5f;
constexpr float kDiveLift = 3.8f;
constexpr float kJumpSpeed = 5.2f;
constexpr float kWalkStepLength = 0.95f;
constexpr float kSprintStepLength = 1.25f;
constexpr float kFootprintSpacing = 0.62f;

glm::vec3 horizontal(const glm::vec3& v) { return glm::vec3(v.x, 0.0f, v.z); }

// Moves `value` toward `target` by the fraction min(rate, 1).
float approach(float value, float target, float rate) { return value + (target - value) * std::min(rate, 1.0f); }

// The horizontal velocity moves toward the target by at most `step`.
glm::vec3 accelerate(const glm::vec3& v, const glm::vec3& target, float step) {
    const glm::vec3 d = target - v;
    const float length = glm::length(d);
    if (length <= step || length < 1e-9f) return target;
    return v + d * (step / length);
}

float uniform(float lo, float hi) { return rngRange(rng(), lo, hi); }

}  // namespace

void World::movePlayer(float dt, const PlayerInput& input) {
    if (!player.character || !(dt > 0.0f)) return;
    CharacterController& character = *player.character;
    bool grounded = character.groundState() == GroundState::OnGround;
    const bool alive = !player.dead;
    const float g = kGravity * options.gravityScale;

    // 1. Wish.
    const float y = player.yaw;
    const glm::vec3 forward(std::sin(y), 0.0f, std::cos(y));
    const glm::vec3 right(-std::cos(y), 0.0f, std::sin(y));
    glm::vec3 wish = right * input.moveX + forward * input.moveZ;
    if (glm::length(wish) > 1.0f) wish = glm::normalize(wish);

    // 2. A vault moves the character itself.
    if (updateVault(dt, input)) return;

    // 3. Speed.
    float s = updateStance(dt, input, forward, wish, grounded);
    s *= 1.0f - 0.35f * std::clamp(view.aimAmount, 0.0f, 1.0f);
    if (weapons.weaponId == 11) s *= 1.0f - 0.45f * weapons.minigunSpin;

    // 4. Water.
    float d = playerSubmersion();
    if (player.deckTimer > 1.45f && d < 0.9f) d = 0.0f;
    const bool swimming = d > 1.15f && alive;
    const bool scooter = swimming && player.onScooter && input.moveZ > 0.1f;
    player.scooterThrottle = approach(player.scooterThrottle, scooter ? 1.0f : 0.0f, 5.0f * dt);

    // 5. Target speed and acceleration.
    float a = grounded ? 14.0f : 3.0f;
    if (scooter) {
        s = std::max(std::cos(player.pitch), 0.25f) * 7.0f;
        a = 5.0f;
    } else if (swimming) {
        s = input.sprintHeld ? 3.4f : 2.4f;
        a = 5.0f;
    } else if (d > 0.3f) {
        s *= d > 0.7f ? 0.55f : 0.75f;
    }
    glm::vec3 v = accelerate(horizontal(player.velocity), wish * s, a * s * dt);

    // 6. Dive start.
    const bool diveAsked = player.diveRequested;
    player.diveRequested = false;
    if (diveAsked && grounded && !swimming && !player.diving && player.diveRecovery <= 0.0f &&
        player.diveCooldown <= 0.0f && alive && !drivenTank && glm::length(v) > 0.5f) {
        player.diveDirection = glm::length(wish) > 0.2f ? glm::normalize(wish) : glm::normalize(v);
        player.diving = true;
        player.diveTime = 0.0f;
        player.diveCooldown = 1.2f;
        v = player.diveDirection * kDiveSpeed;
        player.velocity.y = kDiveLift;
        if (audio) audio->play(Sfx::blunt_swing, playerPosition(), 0.6f, 0.1f);
        view.kickPitchVelocity += 1.5f;
        view.fovKick = std::min(view.fovKick + 4.0f, 9.0f);
        if (feedback.recordStats && !scenario.menuScene) feedback.stats.add("saltos", 1.0);
        grounded = false;
    }

    // 7. Dive in flight and its landing.
    if (player.diving) {
        player.diveTime += dt;
        float speed = glm::length(v);
        if (player.diveTime < 0.1f && speed < 1.0f) speed = kDiveSpeed;
        v = player.diveDirection * speed;
        if ((grounded && player.diveTime > 0.15f) || swimming || player.diveTime > 2.5f) {
            player.diving = false;
            player.diveRecovery = 0.55f;
            if (input.crouchHeld) moves.prone = true;
            const glm::vec3 feet = playerPosition();
            if (audio) {
                audio->play(Sfx::body_fall, feet, 0.9f, 0.1f);
                audio->play(Sfx::step_dirt, feet, 0.6f, 0.1f);
            }
            view.cameraShake = std::min(view.cameraShake + 0.45f, 1.0f);
            const float side = glm::dot(player.diveDirection, right) < 0.0f ? -1.0f : 1.0f;
            view.kickPitchVelocity -= 5.0f;
            view.kickYawVelocity += 2.5f * side;
            view.rollKickVelocity += 14.0f * side;
            for (int i = 0; i < 14; ++i) {
                const float shade = 0.8f + 0.3f * rngFloat(rng());
                const glm::vec3 velocity(uniform(-1.5f, 1.5f), uniform(0.3f, 1.2f), uniform(-1.5f, 1.5f));
                const glm::vec3 at = feet + glm::vec3(uniform(-0.5f, 0.5f), 0.05f, uniform(-0.5f, 0.5f));
                spawnSmokeParticle(at, velocity, glm::vec3(0.5f, 0.46f, 0.4f) * shade, uniform(0.05f, 0.12f), -0.02f,
                                   uniform(0.6f, 1.2f));
            }
        }
    }

    // 8. Landing recovery.
    if (player.diveRecovery > 0.0f) {
        player.diveRecovery -= dt;
        v *= std::max(1.0f - 10.0f * dt, 0.0f);
    }
    if (swimming) moves.prone = false;

    // 9. Eye height.
    float eyeTarget = 1.62f;
    if (player.diving) {
        eyeTarget = 0.8f;
    } else if (player.diveRecovery > 0.0f) {
        eyeTarget = 0.45f;
    } else if (moves.prone) {
        eyeTarget = 0.42f;
    } else if (moves.sliding()) {
        eyeTarget = 0.95f;
    } else if (moves.crouching) {
        eyeTarget = 1.15f;
    }
    player.eyeHeight = approach(player.eyeHeight, eyeTarget, (eyeTarget < player.eyeHeight ? 9.0f : 5.0f) * dt);

    // 10. Dive roll.
    const bool rolling = player.diving || player.diveRecovery > 0.0f;
    const float rollTarget = rolling ? -0.35f * glm::dot(player.diveDirection, right) : 0.0f;
    player.diveRoll = approach(player.diveRoll, rollTarget, 6.0f * dt);

    // 11. Vertical speed.
    float w = player.velocity.y;
    if (grounded && w <= 0.0f && !swimming) w = 0.0f;

    // 12. Vault start.
    const bool standing = moves.proneBlend < 0.3f;
    if (input.jumpHeld && !swimming && !moves.sliding() && player.diveRecovery <= 0.0f && standing &&
        tryStartVault(forward))
        return;

    // 13. Slide.
    updateSlide(dt, input, wish, v, w, grounded);

    // 14. Vertical motion.
    if (swimming) {
        const float below = waterLevel() - eyePosition().y;
        float target = 2.0f;
        if (!input.jumpHeld) {
            // Only the driven scooter climbs and dives fast: backing off with it held is a plain stroke.
            target = (below > -0.12f ? 0.8f : -0.25f) + std::sin(player.pitch) * input.moveZ * (scooter ? 7.0f : 2.4f);
        }
        w = approach(w, target, 3.0f * dt);
        player.swimStrokeTimer -= dt;
        if (player.swimStrokeTimer <= 0.0f && glm::length(v) > 0.8f && below < 0.2f) {
            if (audio) audio->play(Sfx::swim, playerPosition(), 0.4f, 0.15f);
            player.swimStrokeTimer = 0.85f;
        }
    } else if (grounded && input.jumpHeld && player.diveRecovery <= 0.0f && standing) {
        w = kJumpSpeed - g * dt;
        view.kickPitchVelocity -= 0.6f;
    } else {
        w -= g * dt;
    }

    // 15. Harpoon grapple.
    harpoonGrapple(v, w, input.jumpHeld);

    // 16. Entering water.
    if (d > 0.05f && player.lastSubmersion <= 0.05f && player.velocity.y < -3.0f) {
        const glm::vec3 p = playerPosition();
        waterSplash(glm::vec3(p.x, waterLevel(), p.z), std::clamp(-player.velocity.y * 0.125f, 0.4f, 1.4f));
    }
    player.lastSubmersion = d;

    // 17. Disaster wind.
    const glm::vec3 wind = scenario.disasterWind;
    if (glm::dot(wind, wind) > 0.01f && alive) {
        v = v + (horizontal(wind) - v) * std::min(1.6f * dt, 1.0f);
        if (w < 1.6f * wind.y) w = approach(w, 1.6f * wind.y, 4.0f * dt);
    }

    // 18. Moving platform, shoulder charge, lasso.
    const glm::vec3 platform = boatDeckVelocity(dt);
    if (grounded && !swimming) shoulderCharge(dt, v);
    constrainPlayerToLasso(v);

    // 19. The character carries it.
    const glm::vec3 carried = swimming ? glm::vec3(0.0f) : platform;
    character.setLinearVelocity(glm::vec3(v.x, w, v.z) + carried);
    character.extendedUpdate(dt, glm::vec3(0.0f, -g, 0.0f), CharacterUpdateSettings{});
    player.velocity = character.linearVelocity() - carried;
    grounded = character.groundState() == GroundState::OnGround;

    // 20. Fall out of the world.
    if (character.position().y < fallOutFloor()) {
        character.setPosition(scenario.spawnPoint + glm::vec3(0.0f, 1.0f, 0.0f));
        character.setLinearVelocity(glm::vec3(0.0f));
        player.velocity = glm::vec3(0.0f);
    }

    // 21. Distance.
    const float q = glm::length(glm::vec2(player.velocity.x, player.velocity.z));
    const float m = q * dt;
    if (grounded && feedback.recordStats && !scenario.menuScene) feedback.stats.add("distancia", double(m));

    // 22. Footsteps: the first step after a stop comes soon.
    const glm::vec3 feet = character.position();
    if (grounded && q > 0.8f && scenario.environment.footsteps && alive) {
        player.stepDistance += m;
        const float stride = input.sprintHeld ? kSprintStepLength : kWalkStepLength;
        if (player.stepDistance >= stride) {
            player.stepDistance = 0.0f;
            if (audio) audio->play(footstepSound(feet), feet, input.sprintHeld ? 0.45f : 0.32f, 0.12f);
        }
    } else {
        player.stepDistance = std::min(player.stepDistance, 0.6f);
    }

    // 23. Bloody footprints.
    if (swimming) player.footprintBlood = 0.0f;
    if (!grounded || !alive || swimming) return;
    glm::vec3 poolColour(0.0f);
    if (bloodAround(feet, poolColour) > 0.04f) {
        player.footprintBlood = 1.0f;
        player.footprintColor = poolColour;
    }
    if (player.footprintBlood <= 0.08f || q <= 0.5f) return;
    player.footprintDistance += m;
    if (player.footprintDistance < kFootprintSpacing) return;
    player.footprintDistance = 0.0f;
    player.footprintSide = !player.footprintSide;
    const glm::vec3 walk = glm::normalize(glm::vec3(player.velocity.x, 0.0f, player.velocity.z));
    const glm::vec3 across(-walk.z, 0.0f, walk.x);
    glm::vec3 spot = feet + across * (player.footprintSide ? 0.11f : -0.11f);
    spot.y = groundBelow(spot + glm::vec3(0.0f, 0.3f, 0.0f));
    // Looks only: the pools underfoot come from where blood drops landed.
    if (rngFloat(fxRng()) < player.footprintBlood + 0.35f) {
        const glm::vec3 colour =
            (0.3f * player.footprintColor + glm::vec3(0.504f, 0.021f, 0.021f)) * (0.8f + 0.2f * player.footprintBlood);
        const glm::vec3 pointing = glm::dot(forward, walk) < -0.3f ? -walk : walk;
        addFootprint(spot, pointing, colour);
        player.footprintCount += 1;
    }
    player.footprintBlood *= 0.85f;
}

// ---------------------------------------------------------------------------
// Footstep sounds
// ---------------------------------------------------------------------------
Sfx World::footstepSound(const glm::vec3& foot) const {
    if (submersionAt(foot + glm::vec3(0.0f, 0.05f, 0.0f)) > 0.0f) return Sfx::wade;
    const float columnTop = groundHeightAt(foot.x, foot.z);
    if (scenario.groundSnow > 0.3f && columnTop <= foot.y + 0.3f) return Sfx::step_snow;
    const uint8_t material = terrainMaterialAt(foot - glm::vec3(0.0f, 0.12f, 0.0f));
    // Open ground close under the foot: no roof or upper floor overhead keeps the rain off.
    const bool groundNear = std::abs(columnTop - foot.y) <= 0.3f;
    if (scenario.environment.rain > 0.3f && groundNear && material != 0 && rngFloat(rng()) < 0.6f) return Sfx::step_wet;
    switch (material) {
        case 11: return Sfx::step_wood;
        case 13: case 15: case 16: case 24: case 25: return Sfx::step_dirt;
        case 14: case 23: return Sfx::step_grass;
        default: return Sfx::step_hard;
    }
}

// Frame update: the dive's cooldown runs down in real time, so a new dive may
// start 1.2 s after the last one started.
void World::ageMovementCooldown(float h) { player.diveCooldown = std::max(0.0f, player.diveCooldown - h); }

// A diver sinking toward the sea floor is brought back 6 m above it.
float World::fallOutFloor() const { return water.openSea ? water.level - water.seaDepth + 6.0f : -20.0f; }
