// Perception: the slow decisions of a person, eight times a second (the tick
// calls `perceive` every 0.125 s). It tints the body by blood loss, frost and
// scorching, makes the person faint, sets the wound slow-down of walking,
// decides spontaneous surrender and running off, says the callouts ("alert",
// "rage", "panic", "taunt", "help"), runs the zombie and brawler actions and
// picks spontaneous cries of pain.
//
// Outside events reach people through `alertTo` (a threat at a point) and
// `World::emitNoise` (a loud noise); `hasLineOfSight` is the visibility test of
// every brain.
#include <algorithm>
#include <cmath>

#include "audio/VoiceLines.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

// Turns a person's wounds, fear and the player's position into tint, posture, speed, surrender and
// speech. Early returns decide how much of a tick each person gets: the dead stop after the tint,
// zombies after their own actions, the unconscious before coughing and moaning. Alerts do not
// speak at once: `alertTo`, also reached through `emitNoise`, leaves request flags that a later
// tick turns into callouts. Both sight tests share one ray cast. Timers drop by `kTick` per call,
// so calling `perceive` at another interval would make them run fast or slow.
constexpr float kTick = 0.125f;

// Skips the person's own part bodies and its weapon.
class OwnBodiesFilter : public BodyFilter {
public:
    explicit OwnBodiesFilter(const Person* person) : person_(person) {}
    // Returning false lets the ray pass through the body. Without a person nothing is skipped, so
    // any body the ray can meet blocks it.
    bool shouldCollide(BodyId id) const override {
        if (person_ == nullptr) return true;
        for (const VoxelObject* part : person_->parts)
            if (part != nullptr && part->body == id) return false;
        return person_->weaponBody == nullptr || person_->weaponBody->body != id;
    }

private:
    const Person* person_;
};

// Nothing but smoke-free air between the points, the person's bodies ignored.
bool clearSight(const World& world, const glm::vec3& from, const glm::vec3& to, const Person* person) {
    const glm::vec3 line = to - from;
    const float distance = glm::length(line);
    // Points this close count as visible, which also keeps the division by `distance` below away
    // from zero.
    if (distance < 0.3f) return true;
    if (world.smokeBlocksLine(from, to)) return false;
    RayHit hit;
    // The ray stops 0.3 short of `to`, so the surface of the target itself does not count as an
    // obstacle.
    return !world.physics.rayCast(from, line / distance, distance - 0.3f, hit, OwnBodiesFilter(person), 7u);
}

// The tint of the body by blood loss, scorching and frost.
glm::vec3 bodyTint(const Person& p) {
    // Frost through and through overrides every other tint, even that of the dead.
    if (p.frozen) return glm::vec3(0.5f, 0.78f, 1.9f);
    // Paling starts at 0.85 blood and is complete at 0.30. At 0.575 it is 0.275 / 0.55 = 0.5,
    // halfway between white and the pale colour. A green body ignores this value.
    const float pale = p.dead ? 1.0f : std::clamp((0.85f - p.bloodFraction) / 0.55f, 0.0f, 1.0f);
    glm::vec3 colour = p.tintGreen ? glm::vec3(0.68f, 0.84f, 0.62f)
                                   : glm::vec3(0.72f, 0.76f, 0.84f) * pale + glm::vec3(1.0f - pale);
    if (p.scorch > 0.0f) {
        const float s = std::min(p.scorch, 1.0f);
        colour *= glm::vec3(0.32f, 0.27f, 0.24f) * s + glm::vec3(1.0f - s);
    }
    // Frost is blended after scorching, so at a level of 1 it hides the scorch completely.
    if (p.frostLevel > 0.0f) {
        const float f = std::min(p.frostLevel, 1.0f);
        colour = colour * (1.0f - f) + glm::vec3(0.7f, 0.9f, 1.25f) * f;
    }
    return colour;
}

}  // namespace

// ---------------------------------------------------------------------------
// The perception tick
// ---------------------------------------------------------------------------
void Person::perceive(World& world) {
    uint64_t& random = rng();

    // 1. Tint, the dead included.
    const glm::vec4 tint(bodyTint(*this), 1.0f);
    for (VoxelObject* part : parts)
        if (part != nullptr) part->tint = tint;
    if (dead) return;

    // 2. Fainting.
    if (bloodFraction < 0.3f && !unconscious) {
        unconscious = true;
        fall(world);
    }
    // Runs on every tick below half blood, also right after fainting, so `fall` has to bear
    // repeated calls on someone already down.
    if (bloodFraction < 0.5f) fall(world);
    if (pain >= 90.0f && posture != PostureDown) fall(world);

    // 3. The wound slow-down of walking.
    float h = bloodFraction < 0.7f ? 0.7f : 1.0f;
    if (lungWound) h *= 0.65f;
    if (gutWound) h *= 0.8f;
    if (concussion > 0.0f) h *= 0.6f;
    if (boneBroken[PartLeftFoot] || boneBroken[PartRightFoot]) h *= 0.6f;
    moveSpeedFactor = (1.0f - 0.35f * std::max(limp[0], limp[1])) * h;

    // 4. The wound-pressing timers.
    woundSeverity = std::max(woundSeverity - 0.25f, 0.0f);
    coverWoundTime -= kTick;

    // 5. Giving up and running off.
    const glm::vec3 player = world.playerPosition();
    const glm::vec2 fromPlayer(position.x - player.x, position.z - player.z);
    const float d = glm::length(fromPlayer);
    const bool playerOpen = !world.player.dead && !world.god.godMode;
    const bool upright = posture == PostureUpright;
    if (!isZombie && !unconscious) {
        const glm::vec3 view = world.viewDirection();
        const glm::vec2 look(view.x, view.z);
        // The view is flattened to the ground, and 0.85 is the cosine of about 32 degrees to
        // either side. The length checks come first because neither vector can be normalised at
        // zero length.
        const bool watched = glm::length(look) > 1e-4f && d > 1e-4f &&
                             glm::dot(glm::normalize(look), fromPlayer / d) > 0.85f;
        const bool dazzled = dazzleTime > 0.0f;
        const bool weak = bloodFraction < 0.75f || std::max(limp[0], limp[1]) > 0.3f || blocked;
        auto giveUp = [&] {
            surrendered = true;
            pendingCue = voiceLine("surrender");
            pendingCueDelay = 0.2f;
            voiceDelay = 0.3f;
        };
        if (!surrendered) {
            // The random roll stands last, so it is drawn only when all else holds. At 0.08 per
            // tick, about half of those who qualify give up within a second (1 - 0.92^8 = 0.49).
            if (!isSquad && panicRunTime <= 0.0f && upright && !canUseWeapon() && d < 4.5f && watched && weak &&
                playerOpen && (weaponBody == nullptr || bloodFraction < 0.6f) && rngFloat(random) < 0.08f) {
                giveUp();
            } else if (role == KindGangMember && canUseWeapon() && upright && d < 6.5f && watched &&
                       (pain > 30.0f || bloodFraction < 0.85f || dazzled) && playerOpen &&
                       rngFloat(random) < (dazzled ? 0.3f : 0.12f)) {
                dropWeapon(world);
                giveUp();
            }
        } else if (!tied && !cuffed && (d > 9.0f || !playerOpen || !upright)) {
            surrendered = false;
            behaviour = BehaviourFlee;
            behaviourTimer = rngRange(random, 5.0f, 9.0f);
        }
    }

    // 6. Running wild.
    if (panicRunTime > 0.0f) {
        panicRunTime -= kTick;
        if (!unconscious && !isZombie && rngFloat(random) < 0.3f) cry(world, CryScream, 3);
    }

    // 11. Zombies go straight to their actions.
    if (isZombie) {
        zombieActions(world);
        return;
    }

    // 7. Callouts, the alert memory and the brawlers.
    dazzleTime = std::max(dazzleTime - kTick, 0.0f);
    // Someone unable to speak keeps the request flags, so the callout comes on the first tick that
    // passes this test.
    if (!unconscious && headChainIntact()) {
        if (alertRequest) {
            alertRequest = false;
            world.speak(*this, isBrawler() ? voiceLine("rage") : voiceLine("alert"), 4);
        }
        if (screamRequest) {
            // Cleared before the roll: each request gets one even chance of a scream, not a new
            // one every tick.
            screamRequest = false;
            if (rngFloat(random) < 0.5f) world.speak(*this, voiceLine("panic"), 3);
        }
        tauntTimer -= kTick;
        // The timer may run far below zero while the conditions fail; the taunt then comes as soon
        // as they hold.
        if (tauntTimer <= 0.0f && canUseWeapon() && targetSeen && (role == KindTerrorist || role == KindGangMember)) {
            world.speak(*this, voiceLine("taunt"), 2);
            tauntTimer = rngRange(random, 7.0f, 14.0f);
        }
        helpTimer -= kTick;
        if (tied && helpTimer <= 0.0f && glm::length(player - position) < 12.0f) {
            world.speak(*this, voiceLine("help"), 3);
            helpTimer = rngRange(random, 6.0f, 11.0f);
        }
    }
    // An armed person able to use the weapon does not calm down here; for the others the alert
    // runs out.
    if (!isArmed || !canUseWeapon()) alertTime = std::max(alertTime - kTick, 0.0f);
    brawlerActions(world);

    // 8. Nothing more while unconscious.
    if (unconscious) return;

    // 9. Coughing blood with a lung wound.
    coughTimer -= kTick;
    if (lungWound && coughTimer <= 0.0f && parts[PartHead] != nullptr) {
        coughTimer = rngRange(random, 3.0f, 7.0f);
        const BodyId head = parts[PartHead]->body;
        const glm::vec3 ahead = world.physics.bodyRotation(head) * glm::vec3(0.0f, 0.0f, 1.0f);
        const glm::vec3 mouth = world.physics.bodyPosition(head) + ahead * 0.15f - glm::vec3(0.0f, 0.1f, 0.0f);
        world.spawnBlood(mouth, ahead + glm::vec3(0.0f, 0.2f, 0.0f), 12, 0.4f, 0.5f, 2.5f, std::nullopt);
        cry(world, CryCough, 2);
    }

    // 10. Spontaneous cries of pain.
    voiceDelay -= kTick;
    if (voiceDelay > 0.0f) return;
    // Lying down (30) or surrendering (40) is enough alone to pass 25. Standing with blood 0.8 and
    // pain 10 gives 16 + 10 = 26, just a moan; without the pain it would take blood below about
    // 0.69.
    const float distress = (1.0f - bloodFraction) * 80.0f + pain + (posture == PostureDown ? 30.0f : 0.0f) +
                           (surrendered ? 40.0f : 0.0f);
    if (distress > 25.0f) {
        voiceDelay = rngRange(random, 2.5f, 5.5f);
        const bool gasping = heartWound || arteryCut[PartChest] || arteryCut[PartHead];
        cry(world, gasping ? CryGurgle : CryMoan, 1);
    } else if (bloodFraction < 0.8f || lungWound) {
        voiceDelay = rngRange(random, 3.0f, 6.0f);
        cry(world, CryBreath, 0);
    } else {
        // Rearmed even when silent, so distress is weighed every few seconds instead of every
        // tick.
        voiceDelay = rngRange(random, 2.0f, 4.0f);
    }
}

// ---------------------------------------------------------------------------
// Alerts, sight and noise
// ---------------------------------------------------------------------------
void Person::alertTo(const glm::vec3& point) {
    if (dead || tied || cuffed || surrendered || isZombie || isSquad || headDazeTime > 0.0f) return;
    // Must precede the raise of `alertTime` below, which would make the test fail every time. Only
    // a fresh alert asks for a callout; repeated ones just extend it.
    if (alertTime <= 0.0f && (role == KindTerrorist || role == KindGangMember || role == KindJunkie))
        alertRequest = true;
    alertTime = std::max(8.0f, alertTime);
    threatPoint = point;
    hasFleeSource = false;
    if (isBrawler() && behaviour != BehaviourFlee) behaviour = BehaviourChase;
    // Those who may stand their ground keep the alert and the threat point but neither cower nor
    // flee.
    if (isArmed || isBrawler() || raidRole != 0 || freed) return;
    // Someone keeping to a spot has a 60 percent chance to cower for 9 seconds. While that lasts,
    // further alerts return below without starting a flight.
    if (staysAtSpot && ((hasLookPoint && atSpot) || standingStill) && cowerTime <= 0.0f && rngFloat(rng()) < 0.6f) cowerTime = 9.0f;
    if (cowerTime > 0.0f) return;
    // Only the start of a flight asks for a scream; alerts during it merely reset the timer to 6
    // seconds.
    if (behaviour != BehaviourFlee) screamRequest = true;
    behaviour = BehaviourFlee;
    behaviourTimer = 6.0f;
}

bool Person::hasLineOfSight(const World& world, const glm::vec3& from, const glm::vec3& to) const {
    return clearSight(world, from, to, this);
}

bool World::personHasLineOfSight(const Person* person, const glm::vec3& from, const glm::vec3& to) const {
    // A pointer no longer in the list is replaced by null, so the filter never reads through it;
    // the sight test still runs, with no bodies ignored.
    return clearSight(*this, from, to, listsPerson(person) ? person : nullptr);
}

void World::emitNoise(const glm::vec3& point, float radius) {
    scareBirds(point, radius + 12.0f);
    scareQuadrupeds(point, radius);
    const glm::vec3 eye = eyePosition();
    for (const PersonPtr& person : people.list) {
        if (!person || person->removed || person->dead || !person->hasAnyPart()) continue;
        // Distance alone decides, walls do not muffle. The person is given the eye position, not
        // the source of the noise, as the threat point.
        if (glm::length(person->position - point) < radius) person->alertTo(eye);
    }
}
