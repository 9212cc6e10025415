// The unarmed brain: civilians, hostages, cuffed or surrendered people,
// disarmed hostiles, bare-handed brawlers and every zombie. A small state
// machine over `behaviour` (idle, wander, flee, chase the player, follow the
// player) with two overriding modes (running wild while on fire, walking to an
// ordered point). It only fills the move wish; the upright movement walks it.
//
// The slow decisions of zombies and brawlers (blows, door beating, the
// bloater's fuse, the screamer's call, the spitter's acid, groans) run in the
// perception tick, eight times a second; the screamer's call is the World's.
#include <algorithm>
#include <cmath>

#include "audio/VoiceLines.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

// Turns a person's state and the player's position into a move wish on every step, and into blows,
// calls and groans on the slower tick. The brain tries its modes in order and returns at the first
// that applies: burning beats an ordered walk, which beats fury, which beats the behaviour switch.
// The two rates meet in shared members: brawlerActions starts the chase that the brain then walks,
// and the mouthOpenTime set by a call or a spit stops the walker. Cooldowns in the tick functions
// drop by this constant and not by dt, so it must match the interval in Person::update.
constexpr float kPerceptionTick = 0.125f;

// Normalised, except that a vector of 1 cm or less stays as it is.
glm::vec3 normalisedWish(const glm::vec3& v) {
    const float length = glm::length(v);
    // Dividing a zero vector would give NaN. A tiny one kept as it is still yields almost no speed
    // once multiplied.
    return length > 0.01f ? v / length : v;
}

// Mostly sideways around an obstacle, a little forward (`sign` picks the side).
glm::vec3 sideStep(const glm::vec3& direction, float sign) {
    const glm::vec3 n = normalisedWish(direction);
    // Heading (0, 0, 1) with sign 1 gives (-1, 0, 0.3), and sign -1 gives (1, 0, 0.3). The result
    // is slightly longer than a unit vector, so callers normalise it again.
    return glm::vec3(0.3f * n.x - sign * n.z, 0.0f, sign * n.x + 0.3f * n.z);
}

float zombieChaseSpeed(const Person& p) {
    switch (p.zombieType) {
        case ZombieRunner: return 4.3f;
        case ZombieBloater: return 0.9f;
        case ZombieToxic: return 1.3f;  // the spitter
        // The hunting flag, which a screamer's call sets, lifts only the kinds without a case of
        // their own.
        default: return p.huntsPlayer ? 1.9f : 1.5f;
    }
}

// The unit direction of a blow at the player (never zero).
glm::vec3 blowDirection(const glm::vec3& from, const glm::vec3& player) {
    // Height is ignored. The constant y keeps the length above zero even when both stand on the
    // same spot, where normalising would otherwise fail.
    return glm::normalize(glm::vec3(player.x - from.x + 0.0001f, 0.0001f, player.z - from.z + 0.0001f));
}

}  // namespace

// ---------------------------------------------------------------------------
// The brain
// ---------------------------------------------------------------------------
void Person::unarmedBrain(World& world, float dt, glm::vec3& wish) {
    uint64_t& random = rng();
    // Runs down before the overriding modes return, so a flight or a wander can time out while the
    // person is burning or walking to an order.
    behaviourTimer -= dt;
    const glm::vec3 player = world.playerPosition();
    const glm::vec3 toPlayer(player.x - position.x, 0.0f, player.z - position.z);
    const float d = glm::length(toPlayer);
    const glm::vec2 here(position.x, position.z);
    const bool grid = world.scenario.navGrid.exists();

    // Running wild while on fire.
    if (panicRunTime > 0.0f && !isZombie) {
        // The heading drifts by at most 6 radians a second either way. While blocked it also jumps
        // 2.5 radians (about 143 degrees) per step, unscaled by dt, to turn away from the obstacle
        // at once.
        panicRunHeading += (2.0f * rngFloat(random) - 1.0f) * 6.0f * dt + (blocked ? 2.5f : 0.0f);
        wish = glm::vec3(std::sin(panicRunHeading), 0.0f, std::cos(panicRunHeading)) * 3.2f;
        return;
    }

    // A walk-to order; one given with a time limit (`walkTo`) ends when it runs out.
    if (hasWalkPoint && walkPointEnabled && !isZombie && walkOrderTime > 0.0f) {
        walkOrderTime -= dt;
        // Clearing the flag makes the next test fail in this same step, so normal behaviour
        // resumes without a pause. An order with no time limit has walkOrderTime at zero and skips
        // this countdown.
        if (walkOrderTime <= 0.0f) hasWalkPoint = false;
    }
    if (hasWalkPoint && walkPointEnabled && !isZombie) {
        // Ground points are 2D: their y is the world's z.
        glm::vec3 direction(walkPoint.x - position.x, 0.0f, walkPoint.y - position.z);
        const float distance = glm::length(direction);
        if (blocked && sideStepTime <= 0.0f) {
            // The side is drawn once and kept for the whole detour; drawing it on every blocked
            // step would make the person jitter in place.
            sideStepTime = rngRange(random, 0.4f, 0.9f);
            sideStepSign = rngFloat(random) < 0.5f ? 1.0f : -1.0f;
        }
        // Within 1.5 m the detour is ignored and its time stands still, so the last stretch goes
        // straight to the point.
        if (sideStepTime > 0.0f && distance > 1.5f) {
            sideStepTime -= dt;
            direction = sideStep(direction, sideStepSign);
        }
        targetYaw = std::atan2(direction.x, direction.z);
        // Uses the distance measured before any side step. On arrival the order stays set: the
        // person stands there, and the behaviours below stay suspended until hasWalkPoint is
        // cleared.
        wish = normalisedWish(direction) * (distance > 0.95f ? 3.6f : 0.0f);
        return;
    }

    // Fury: a run at the target the fury step picked, unless running away.
    if (chasing && furious && !isZombie && behaviour != BehaviourFlee) {
        const glm::vec3 direction(chasePoint.x - position.x, 0.0f, chasePoint.y - position.z);
        targetYaw = std::atan2(direction.x, direction.z);
        wish = normalisedWish(direction) * (glm::length(direction) > 0.9f ? 4.2f : 0.0f);
        return;
    }

    glm::vec3 direction(0.0f);
    float speed = 0.0f;
    switch (behaviour) {
        case BehaviourWander: {
            if (blocked) pickWanderPoint(world, here);
            direction = glm::vec3(wanderPoint.x - position.x, 0.0f, wanderPoint.y - position.z);
            speed = 1.3f;
            // Arrival and time-out end the walk alike, so an unreachable point cannot hold the
            // person for good.
            if (glm::length(direction) < 0.8f || behaviourTimer <= 0.0f) {
                behaviour = BehaviourIdle;
                behaviourTimer = rngRange(random, 1.0f, 4.0f);
                speed = 0.0f;
            }
            break;
        }
        case BehaviourFlee: {
            const glm::vec2 source = hasFleeSource ? fleeSource : glm::vec2(player.x, player.z);
            // Left at full length on purpose of the border pull below, which adds 0.3 times the
            // distance from the centre: at 50 m out that is 15, enough to outweigh a source 5 m
            // away.
            direction = glm::vec3(position.x - source.x, 0.0f, position.z - source.y);
            // A quarter turn, to slide along the obstacle: (0, 0, 1) becomes (-1, 0, 0).
            if (blocked) direction = glm::vec3(-direction.z, 0.0f, direction.x);
            // Near the border: steer back toward the middle of the map.
            if (glm::length(here) > world.scenario.halfMapSize - 4.0f) direction -= 0.3f * glm::vec3(here.x, 0.0f, here.y);
            speed = 3.4f;
            if (behaviourTimer <= 0.0f) {
                behaviour = BehaviourWander;
                // Without this, a later flight with no source of its own would run from the old
                // one instead of from the player.
                hasFleeSource = false;
                pickWanderPoint(world, here);
                behaviourTimer = 10.0f;
            }
            break;
        }
        case BehaviourChase: {
            direction = toPlayer;
            if (d > 1.8f) {
                // With no grid there is no route around obstacles, so a blocked chaser side-steps
                // for a while; with one, the path direction replaces the straight line. Within 1.8
                // m both go straight.
                if (!grid) {
                    if (blocked && sideStepTime <= 0.0f) {
                        sideStepTime = rngRange(random, 0.5f, 1.1f);
                        sideStepSign = rngFloat(random) < 0.5f ? 1.0f : -1.0f;
                    }
                    if (sideStepTime > 0.0f) {
                        sideStepTime -= dt;
                        direction = sideStep(direction, sideStepSign);
                    }
                } else {
                    const glm::vec2 path = world.pathDirectionToPlayer(position);
                    direction = glm::vec3(path.x, 0.0f, path.y);
                }
            }
            // A person's chase surges and slackens between 1.16 and 2.9, about every 1.5 seconds.
            speed = isZombie ? zombieChaseSpeed(*this) : 2.9f * (0.7f + 0.3f * std::sin(4.3f * age));
            // The spitter stands between 3 and 7 m, inside its spitting range. Closer than 3 m it
            // walks in to strike.
            const bool spitterHolds = isZombie && zombieType == ZombieToxic && d > 3.0f && d < 7.0f;
            // Stopping at 1.1 m leaves the player inside the 1.4 m reach of the blows in the
            // perception tick.
            if (d <= 1.1f || mouthOpenTime > 0.0f || spitterHolds) {
                speed = 0.0f;
            } else if (world.findDoorAt(position, normalisedWish(direction)) != nullptr) {
                speed = 0.0f;  // it stops at the door and beats it
            }
            break;
        }
        case BehaviourFollow: {
            direction = toPlayer;
            if (d > 1.8f && grid) {
                const glm::vec2 path = world.pathDirectionToPlayer(position);
                direction = glm::vec3(path.x, 0.0f, path.y);
            }
            speed = d > 2.5f ? 2.6f : 0.0f;
            break;
        }
        default: {
            // These people never start wandering from here; they only turn to a random heading
            // every 2 to 6 seconds.
            if (isGuard || tied || cuffed) {
                if (behaviourTimer <= 0.0f) {
                    behaviourTimer = rngRange(random, 2.0f, 6.0f);
                    targetYaw = rngRange(random, 0.0f, 6.28f);
                }
            } else if (hasLookPoint || standingStill) {
                if (cowerTime > 0.0f) {
                    crouchTarget = 0.8f;
                    cowerTime -= dt;
                }
                if (behaviourTimer <= 0.0f) {
                    behaviourTimer = rngRange(random, 1.5f, 4.0f);
                    // Looks towards the point with up to 0.35 radians (20 degrees) of error, so
                    // the gaze wanders a little.
                    targetYaw = std::atan2(lookPoint.x - position.x, lookPoint.y - position.z) +
                                rngRange(random, -0.35f, 0.35f);
                }
            } else if (behaviourTimer <= 0.0f) {
                behaviour = BehaviourWander;
                pickWanderPoint(world, here);
                behaviourTimer = 15.0f;
            }
            break;
        }
    }
    wish = normalisedWish(direction) * speed;
    wish.y = 0.0f;
}

// ---------------------------------------------------------------------------
// Zombie actions (perception tick)
// ---------------------------------------------------------------------------
void Person::zombieActions(World& world) {
    uint64_t& random = rng();
    const glm::vec3 player = world.playerPosition();
    const float d = glm::length(glm::vec2(player.x - position.x, player.z - position.z));
    const float rise = std::fabs(player.y - position.y);
    const bool upright = posture == PostureUpright;
    const bool playerOpen = !world.player.dead && !world.god.godMode;
    const bool bloater = zombieType == ZombieBloater;

    attackCooldown -= kPerceptionTick;

    // The bloater lights its fuse next to the player; the burst is the tick's.
    if (bloater && upright && playerOpen && d < 1.8f && fuseTime < 0.0f && !burst) {
        // A negative fuseTime means unlit. Person::update counts it down and bursts the body when
        // it passes below zero.
        fuseTime = 1.3f;
        // cry turns every zombie's kind into CryScream and a growl is played, so only the priority
        // of 4 sets this one apart.
        cry(world, CryGurgle, 4);
    }

    if (!bloater) {
        // Beating on a door between it and the player.
        if (upright && attackCooldown <= 0.0f && d >= 1.4f && isPartConnected(PartRightForearm)) {
            const glm::vec3 toward = blowDirection(position, player);
            if (VoxelObject* door = world.findDoorAt(position, toward)) {
                // Doors and bites share this cooldown, so a blow at a door also delays the next
                // bite.
                attackCooldown = rngRange(random, 0.8f, 1.2f);
                world.hitBarricade(*door, *this);
                flinchAxis = -toward;
                flinch = 0.5f;
                if (rngFloat(random) < 0.3f) cry(world, CryScream, 2);
            }
        }
        // A bite or a claw.
        if (upright && playerOpen && attackCooldown <= 0.0f && d < 1.4f && rise < 1.0f) {
            const bool runner = zombieType == ZombieRunner;
            // Cooldowns are only tested once a tick, so they round up: 0.9 s lasts eight ticks, a
            // full second. The runner hits more often but for less, so the damage over time comes
            // out about even.
            attackCooldown = runner ? rngRange(random, 0.5f, 0.7f) : rngRange(random, 0.9f, 1.3f);
            const float damage = runner ? rngRange(random, 5.0f, 8.0f) : rngRange(random, 9.0f, 14.0f);
            const glm::vec3 toward = blowDirection(position, player);
            world.parryMeleeAttack(*this, damage, toward);
            flinchAxis = -toward;
            flinch = 0.5f;
            cry(world, CryScream, 2);
        }
    }

    // The screamer's call and the spitter's acid, with the player in sight.
    callCooldown -= kPerceptionTick;
    // The brain reads this on every step and stands still while it is above zero.
    mouthOpenTime = std::max(mouthOpenTime - kPerceptionTick, 0.0f);
    const bool caller = zombieType == ZombiePale || zombieType == ZombieToxic;
    if (caller && upright && playerOpen && callCooldown <= 0.0f && headChainIntact() && parts[PartPelvis] != nullptr) {
        const glm::vec3 mouth = world.physics.bodyPosition(parts[PartHead]->body);
        const glm::vec3 eye = world.eyePosition();
        const bool visible = hasLineOfSight(world, mouth, eye);
        if (zombieType == ZombiePale) {
            if (d < 24.0f && visible) {
                mouthOpenTime = 1.8f;
                callCooldown = rngRange(random, 10.0f, 14.0f);
                world.screamerCall(*this, mouth);
            } else {
                // Four ticks until the next try, so a caller without a target casts its sight line
                // twice a second instead of eight times.
                callCooldown = 0.5f;
            }
        } else if (d > 2.5f && d < 17.0f && visible) {
            mouthOpenTime = 0.7f;
            callCooldown = rngRange(random, 2.8f, 4.2f);
            // Aimed half a metre below the eye, at the upper body.
            world.spitAcid(mouth, eye - glm::vec3(0.0f, 0.5f, 0.0f));
        } else {
            callCooldown = 0.5f;
        }
    }

    // Groans.
    groanTimer -= kPerceptionTick;
    if (groanTimer <= 0.0f && headChainIntact() && parts[PartPelvis] != nullptr) {
        // Reset whether or not the cry finds a free voice slot, so a drowned-out groan is skipped,
        // not retried on the next tick.
        groanTimer = rngRange(random, 4.0f, 9.0f);
        cry(world, CryScream, 1);
    }
}

// ---------------------------------------------------------------------------
// Brawlers (perception tick)
// ---------------------------------------------------------------------------
void Person::brawlerActions(World& world) {
    if (!isBrawler() || surrendered || unconscious || posture != PostureUpright) return;
    // Returning here also freezes attackCooldown, so a dazzled brawler resumes with the wait he
    // had left.
    if (world.player.dead || world.god.godMode || dazzleTime > 0.0f) return;
    uint64_t& random = rng();
    const glm::vec3 player = world.playerPosition();
    const float d = glm::length(glm::vec2(player.x - position.x, player.z - position.z));

    // Going for the player once alerted, or on seeing it near by.
    if (behaviour != BehaviourFlee && behaviour != BehaviourChase && (alertTime > 0.0f || d < 8.0f)) {
        const glm::vec3 from = parts[PartHead] != nullptr ? world.physics.bodyPosition(parts[PartHead]->body)
                                                           : position + glm::vec3(0.0f, 1.6f, 0.0f);
        // An alerted brawler needs neither sight nor nearness; an unalerted one needs both, within
        // 8 m.
        if (alertTime > 0.0f || hasLineOfSight(world, from, world.eyePosition())) {
            behaviour = BehaviourChase;
            // A guard would otherwise go back to standing at his post whenever he falls idle
            // again.
            isGuard = false;
            if (!world.speak(*this, voiceLine("rage"), 4)) cry(world, CryScream, 3);
        }
    }

    attackCooldown -= kPerceptionTick;
    if (behaviour == BehaviourChase && attackCooldown <= 0.0f && d < 1.4f && std::fabs(player.y - position.y) < 1.0f) {
        attackCooldown = rngRange(random, 0.8f, 1.2f);
        const float damage = rngRange(random, 6.0f, 10.0f);
        const glm::vec3 toward = blowDirection(position, player);
        world.parryMeleeAttack(*this, damage, toward);
        flinchAxis = -toward;
        flinch = 0.5f;
    }
}

// ---------------------------------------------------------------------------
// The screamer's call
// ---------------------------------------------------------------------------
void World::screamerCall(Person& screamer, const glm::vec3& mouth) {
    uint64_t& random = rng();
    ++people.screamerCalls;
    playSound(Sfx::zombie_scream, mouth, 1.0f, 0.08f);
    const float distance = glm::length(playerPosition() - mouth);
    // Full strength up to 5 m, 0.3 at 10 m and nothing from 25 m on. The maximum keeps a stronger
    // shake already under way.
    view.cameraShake = std::max(view.cameraShake, std::clamp(0.5f - 0.02f * distance, 0.0f, 0.4f));
    if (distance < 26.0f) showMessage("UN GRITON LLAMA A LA HORDA", glm::vec3(0.9f, 0.9f, 0.85f), 0.8f);

    // The horde hears it.
    for (const PersonPtr& other : people.list) {
        if (!other || other.get() == &screamer || other->removed || other->dead || !other->isZombie) continue;
        if (glm::length(other->position - mouth) >= 35.0f) continue;
        other->huntsPlayer = true;
        // They are sent to where the player is now, not to the screamer.
        other->alertTo(playerPosition());
    }

    // In a zombie mode two more come.
    if (!gameModeRunning() || !isZombieMode()) return;
    const bool indoorsNearby = waveModeIndoors() && isIndoorMapKind(scenario.mapKind);
    const glm::vec3 root = screamer.position;
    // Spawning waits until the walk over people.list is done, so new people cannot disturb that
    // loop or be alerted by it.
    for (int i = 0; i < 2; ++i) {
        const int kind = rngFloat(random) < 0.4f ? ZombieRunner : ZombiePlain;
        glm::vec3 point;
        if (indoorsNearby) {
            // Indoors they appear within half a metre of the screamer on each axis, since a ring
            // of 4 to 8 m could land beyond a wall.
            point = root + glm::vec3(rngRange(random, -0.5f, 0.5f), 0.0f, rngRange(random, -0.5f, 0.5f));
        } else {
            const float angle = rngRange(random, 0.0f, 6.28318531f);
            const float reach = rngRange(random, 4.0f, 8.0f);
            // The ring is centred on the mouth but takes the screamer's own height, as the mouth
            // is up at head level.
            point = glm::vec3(mouth.x + std::cos(angle) * reach, root.y, mouth.z + std::sin(angle) * reach);
        }
        // A spawn that returns null is skipped and not tried again, so fewer than two may come.
        if (Person* zombie = spawnPerson(true, point, false, kind, -1)) {
            zombie->huntsPlayer = true;
            zombie->summoned = true;
        }
    }
}
