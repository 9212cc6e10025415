// An animal's brain: five states that only set targets for the gait and pose.
//
// Timid species graze, wander and flee the player (who can creep up crouched or
// prone), noises and other fleeing animals; aggressive species look for prey
// every half second and attack. Other code steers an animal through the small
// entry points here: a walking goal, `drive`, fear from a point and bites.
#include <algorithm>
#include <cmath>

#include "animals/Quadruped.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr float kPi = 3.14159265f;
// Sorted by size of turn, with both sides alternating, so the first free heading is also the
// smallest detour. The hunt uses only the first seven, up to 1.6 rad to either side.
constexpr float kEscapeOffsets[9] = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 1.6f, -1.6f, 2.4f, -2.4f};

// Brings an angle into (-pi, pi], so that a heading difference is the short way round: 3.0 -
// (-3.0) = 6.0 becomes about -0.28.
float wrapAngle(float a) {
    while (a > kPi) a -= 2.0f * kPi;
    while (a <= -kPi) a += 2.0f * kPi;
    return a;
}

// Angles start at +z and grow towards +x, hence x as atan2's first argument. This must match
// headingVector and Quadruped::forward.
float bearing(const glm::vec3& from, const glm::vec3& to) { return std::atan2(to.x - from.x, to.z - from.z); }
glm::vec3 headingVector(float h) { return {std::sin(h), 0.0f, std::cos(h)}; }
float flatDistance(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// The point a hunted person is aimed at: the lying body a little lower.
glm::vec3 personAimPoint(const World& world, const Person& person) {
    if (person.posture == PostureDown) return person.bodyPosition(world) - glm::vec3(0.0f, 0.3f, 0.0f);
    return person.position;
}

}  // namespace

// Returns false within 0.6 m of the point and then leaves heading and speed as they were, so the
// caller has to stop the animal.
bool Quadruped::steerTo(const glm::vec3& point, float wanted) {
    if (flatDistance(point, position) <= 0.6f) return false;
    wantedHeading = bearing(position, point);
    // For a turn of more than 1.2 rad, about 69 degrees, the speed drops to 40 percent, which
    // keeps the curve tight.
    wantedSpeed = std::abs(wrapAngle(wantedHeading - heading)) > 1.2f ? 0.4f * wanted : wanted;
    return true;
}

void Quadruped::setGoal(const glm::vec3& point, float wanted) {
    // While this is set, think skips prey, fear and the states. Arriving only brings the speed to
    // 0; the flag stays set.
    hasGoal = true;
    goal = point;
    wantedSpeed = wanted;
}

void Quadruped::drive(float h, float wanted) {
    wantedHeading = h;
    wantedSpeed = wanted;
    // A goal left standing would make think steer back to it, so direct driving cancels it.
    hasGoal = false;
    driven = true;
    driveTimer = 0.4f;
    state = QuadGraze;
    // Three seconds of grazing on the clock keep the animal from choosing a wander goal the moment
    // it is left to itself.
    stateTimer = 3.0f;
}

// Only timid species react. Fear of 1 or more starts a flight from any state, while less only
// alerts a grazing or wandering animal, so a weak fright cannot cut a flight short.
void Quadruped::fleeFrom(const glm::vec3& point, float fear) {
    if (!species->timid || dead || limp) return;
    threat = point;
    alarmed = true;
    if (fear >= 1.0f) {
        state = QuadFlee;
        // Each strong fright restarts the clock, so the 4 s minimum in think counts from the last
        // one.
        fleeTime = 0.0f;
    } else if (state == QuadGraze || state == QuadWander) {
        state = QuadAlert;
        alarmTime = 0.0f;
        stateTimer = 2.5f + 2.0f * rngFloat(rng());
    }
}

// Unlike fleeFrom this also moves aggressive species, but it leaves a driven animal to its driver.
void Quadruped::scatterFrom(const glm::vec3& point) {
    if (dead || limp || driven) return;
    threat = point;
    alarmed = true;
    state = QuadFlee;
    fleeTime = 0.0f;
}

// The disasters' and god tools' fright: a living, unfrozen animal flees the
// point and calls out.
void Quadruped::startle(World& world, const glm::vec3& point, float fear) {
    if (dead || frozen) return;
    fleeFrom(point, fear);
    // A negative sound index means none: the hurt sound is preferred, then the call, then silence.
    // The cry is played even when fleeFrom ignored the fright.
    const int32_t cry = species->hurtSound >= 0 ? species->hurtSound : species->callSound;
    if (cry >= 0) world.playSound(Sfx(cry), position, 0.8f, 0.1f);
}

// Accepts a candidate only if its weighted distance beats best, which it then lowers for the next
// call. A person at 10 m with weight 1.1 counts as 11, so a player at 10.5 m wins.
bool Quadruped::canTarget(const glm::vec3& candidate, float weight, float& best) const {
    const float d = glm::distance(candidate, position) * weight;
    if (d >= best || std::abs(candidate.y - position.y) >= 4.0f) return false;
    const glm::vec3 to = quadNormalizeOr(glm::vec3(candidate.x - position.x, 0.0f, candidate.z - position.z), forward());
    // A dot product above -0.2 covers about 101 degrees to each side. Anything further behind is
    // noticed only within half the sight range, 12 m for a dog, unless the animal is already
    // hunting.
    if (glm::dot(to, forward()) > -0.2f || d < 0.5f * species->sightRange || state == QuadHunt) {
        best = d;
        return true;
    }
    return false;
}

bool Quadruped::findPrey(World& world) {
    // A later accepted candidate replaces the earlier one: 0 player, 1 person, 2 animal.
    int kind = -1;
    Person* person = nullptr;
    Quadruped* animal = nullptr;
    // Starting at the sight range makes it the outer limit, and the weights shorten it: 24 m
    // becomes about 21.8 m for a person.
    float best = species->sightRange;
    if (!world.player.dead && !world.isGodMode() && canTarget(world.playerPosition(), 1.0f, best)) kind = 0;
    for (const PersonPtr& candidate : world.people.list) {
        if (!candidate || candidate->removed || candidate->dead || candidate->frozen || !candidate->hasAnyPart()) continue;
        const glm::vec3 at = candidate->posture == PostureDown ? candidate->bodyPosition(world) : candidate->position;
        if (!canTarget(at, 1.1f, best)) continue;
        kind = 1;
        person = candidate.get();
    }
    if (species->huntsAnimals) {
        for (const auto& other : world.animals.list) {
            // Aggressive animals are passed over, so hunters do not prey on each other.
            if (!other || other.get() == this || other->species->aggressive || other->dead || other->limp) continue;
            if (!canTarget(other->position, 1.25f, best)) continue;
            kind = 2;
            animal = other.get();
        }
    }
    // All three targets are rewritten, so at most one is set. A search that finds nothing clears
    // them too, and that ends a running hunt.
    targetIsPlayer = kind == 0;
    targetPerson = kind == 1 ? Ref<Person>(person) : Ref<Person>();
    targetAnimal = kind == 2 ? Ref<Quadruped>(animal) : Ref<Quadruped>();
    return kind >= 0;
}

// Each state writes the wanted heading and speed, plus the local aims for head and tail that the
// last step eases towards. A strong fright in step 4 overrides a hunt begun in step 3, because the
// state is only acted on afterwards.
void Quadruped::think(World& world, float dt) {
    uint64_t& random = rng();
    const QuadSpecies& s = *species;
    const glm::vec3 f = forward();

    // 1. Clocks.
    stateTimer -= dt;
    blockedTimer -= dt;

    // 2. Walking to a goal is all an animal with one does.
    if (hasGoal) {
        if (!steerTo(goal, wantedSpeed)) wantedSpeed = 0.0f;
        const float h = wantedSpeed > s.trotSpeed ? 0.35f : 0.6f;
        // The cap at 1 stops a long frame from overshooting: from dt = 0.25 s on, the head lands
        // exactly on its aim.
        headPitch += (h - headPitch) * std::min(4.0f * dt, 1.0f);
        return;
    }

    // 3. Looking for prey.
    if (s.aggressive && state != QuadHunt) {
        // The hunt state counts this same timer down itself, which is why this step leaves it out.
        preyCheckTimer -= dt;
        if (preyCheckTimer <= 0.0f) {
            preyCheckTimer = 0.5f;
            if (findPrey(world)) {
                state = QuadHunt;
                fleeTime = 0.0f;
                if (s.attackSound >= 0) world.playSound(Sfx(s.attackSound), position, 1.0f, 0.1f);
            }
        }
    }

    // 4. Fear of the player, who creeps up crouched or prone.
    if (s.timid && !world.player.dead && !world.isGodMode()) {
        const float eye = world.player.eyeHeight;
        // Dividing by stealth makes a low player seem further away: at 10 m a prone one counts as
        // 25 m and a crouched one as about 15.4 m.
        const float stealth = eye < 0.7f ? 0.4f : eye < 1.3f ? 0.65f : 1.0f;
        const glm::vec3 player = world.playerPosition();
        const float perceived = glm::distance(player, position) / stealth;
        if (perceived < s.panicRange) {
            fleeFrom(player, 1.0f);
        } else if (perceived < s.sightRange) {
            const glm::vec3 to = quadNormalizeOr(player - position, f);
            // Sight covers about 107 degrees to each side; from behind, the player is noticed only
            // within 60 percent of the sight range.
            if (glm::dot(to, f) > -0.3f || perceived < 0.6f * s.sightRange) {
                fleeFrom(player, 0.3f);
                alarmTime += dt;
                // alarmTime starts from zero with each alert, so a player who lingers in view for
                // over 4 s at closer range turns watching into flight.
                if (alarmTime > 4.0f && perceived < 0.75f * s.sightRange) fleeFrom(player, 1.0f);
            }
        }
    }

    // 5. The state.
    float h = 0.0f, y = 0.0f, t = -1.2f;
    switch (state) {
        case QuadGraze: {
            wantedSpeed = 0.0f;
            // The sine passes 0.8 for about a fifth of its 17 s cycle, so the head comes up for
            // some 3.5 s. The random gaitPhase from build keeps a herd from doing it in step.
            h = std::sin(9.0f * gaitPhase + 0.37f * age) > 0.8f ? 0.75f : -0.95f;
            if (stateTimer <= 0.0f) {
                bool moved = false;
                // Up to six random directions are tried. Only the first 4 m are probed while the
                // goal lies 3 to 9 m off, so a wander can still meet an obstacle later.
                for (int i = 0; i < 6 && !moved; ++i) {
                    const glm::vec3 dir = headingVector(2.0f * kPi * rngFloat(random));
                    if (isBlocked(world, dir, 4.0f)) continue;
                    goal = position + dir * (3.0f + 6.0f * rngFloat(random));
                    state = QuadWander;
                    stateTimer = 4.0f + 4.0f * rngFloat(random);
                    moved = true;
                }
                // With every try blocked, the animal grazes for 2 s more before it searches again.
                if (!moved) stateTimer = 2.0f;
            }
            break;
        }
        case QuadWander:
            // steerTo stands last because it also sets heading and speed: it runs only when
            // neither the time limit nor an obstacle has ended the wander.
            if (stateTimer <= 0.0f || blockedTimer > 0.0f || !steerTo(goal, s.walkSpeed)) {
                state = QuadGraze;
                wantedSpeed = 0.0f;
                stateTimer = 4.0f + 6.0f * rngFloat(random);
            }
            h = 0.55f;
            break;
        case QuadAlert:
            wantedSpeed = 0.0f;
            // Only the head follows the threat, up to 1.3 rad or about 74 degrees; the body stays
            // put.
            y = std::clamp(wrapAngle(bearing(position, threat) - heading), -1.3f, 1.3f);
            h = 0.95f;
            if (stateTimer <= 0.0f) {
                state = QuadGraze;
                alarmTime = 0.0f;
                stateTimer = 3.0f + 4.0f * rngFloat(random);
            }
            break;
        case QuadFlee: {
            fleeTime += dt;
            // An animal standing right on the threat has no direction away from it and runs
            // straight ahead.
            const glm::vec3 away = quadNormalizeOr(glm::vec3(position.x - threat.x, 0.0f, position.z - threat.z), f);
            const float base = std::atan2(away.x, away.z);
            // If all nine headings are blocked, the previous wantedHeading stays.
            for (const float offset : kEscapeOffsets) {
                const float candidate = wrapAngle(base + offset);
                if (isBlocked(world, headingVector(candidate), 3.5f)) continue;
                wantedHeading = candidate;
                break;
            }
            // A rested animal tires from 1 to 0.55 in about 6.4 s; a dog then runs at 7.6 * 0.55 =
            // 4.2 instead of 7.6.
            stamina = std::max(stamina - 0.07f * dt, 0.55f);
            wantedSpeed = std::abs(wrapAngle(wantedHeading - heading)) > 1.4f ? s.trotSpeed : s.runSpeed * stamina;
            // Both time and distance must be met, so an animal frightened from afar still runs for
            // at least 4 s.
            if (fleeTime > 4.0f && flatDistance(position, threat) > 45.0f) {
                state = QuadAlert;
                alarmTime = 0.0f;
                stateTimer = 3.0f + 2.0f * rngFloat(random);
            }
            h = 0.4f;
            t = 1.0f;
            break;
        }
        case QuadHunt: {
            preyCheckTimer -= dt;
            if (preyCheckTimer <= 0.0f) {
                preyCheckTimer = 0.5f;
                // The search is repeated during the hunt, so nearer prey can take over. The result
                // is not needed here, as cleared targets fail the checks below.
                findPrey(world);
            }
            bool valid = false;
            glm::vec3 target(0.0f);
            if (targetIsPlayer && !world.player.dead && !world.isGodMode()) {
                target = world.playerPosition();
                valid = true;
            } else if (Person* person = targetPerson.get();
                       person != nullptr && !person->removed && !person->dead && person->hasAnyPart()) {
                target = personAimPoint(world, *person);
                valid = true;
            } else if (Quadruped* prey = targetAnimal.get(); prey != nullptr && !prey->dead) {
                target = prey->position;
                valid = true;
            }
            const float l = flatDistance(target, position);
            // Without a valid target, l is only the distance to the world's origin, so valid has
            // to be part of this test.
            if (!valid || l > 2.5f * s.sightRange) {
                targetIsPlayer = false;
                targetPerson.reset();
                targetAnimal.reset();
                state = QuadGraze;
                stateTimer = 5.0f + 4.0f * rngFloat(random);
                h = 0.3f;
                break;
            }
            const bool close = l < s.biteReach && std::abs(target.y - position.y) < 2.0f;
            attackCooldown -= dt;
            repathTimer -= dt;
            // A charger's bite sets this timer to 1.1 s. Until it runs out the heading is kept, so
            // the animal runs on past its victim before turning back.
            if (repathTimer <= 0.0f) {
                const float toTarget = bearing(position, target);
                wantedHeading = toTarget;
                // The probe ends 0.4 m short so that the target does not count as an obstacle: at
                // 2 m it looks 1.6 m ahead. It stays between 0.6 and 3 m.
                const float probe = std::min(std::max(l - 0.4f, 0.6f), 3.0f);
                for (int i = 0; i < 7; ++i) {
                    const float candidate = wrapAngle(toTarget + kEscapeOffsets[i]);
                    if (isBlocked(world, headingVector(candidate), probe)) continue;
                    wantedHeading = candidate;
                    break;
                }
            }
            // A charger keeps full speed even within reach; others stop to bite, trot within 14 m
            // and run beyond that.
            if (s.charges) wantedSpeed = s.runSpeed;
            else wantedSpeed = close ? 0.0f : l < 14.0f ? s.trotSpeed : s.runSpeed;
            if (close && attackCooldown <= 0.0f) {
                attackCooldown = s.biteInterval;
                const glm::vec3 dir = quadNormalizeOr(glm::vec3(target.x - position.x, 0.0f, target.z - position.z), f);
                if (targetIsPlayer) {
                    world.damagePlayer(s.biteDamage, dir, world.playerPosition() + glm::vec3(0.0f, 1.0f, 0.0f), true);
                } else if (Person* person = targetPerson.get()) {
                    // A charger's hit passes on its current speed, while a standing biter uses a
                    // fixed 3.
                    world.animalBitesPerson(*person, dir, s.biteDamage, s.charges ? speed : 3.0f);
                } else if (Quadruped* prey = targetAnimal.get()) {
                    prey->takeBite(world, position, 0.2f);
                }
                world.playSound(Sfx::flesh_hit, position, 1.0f, 0.1f);
                if (s.charges) repathTimer = 1.1f;
                else flinch = 0.6f;
            }
            h = close && !s.charges ? 0.95f : 0.3f;
            break;
        }
        default: break;
    }

    // 6. Stamina comes back outside a flight.
    if (state != QuadFlee) stamina = std::min(stamina + 0.05f * dt, 1.0f);

    // 7. Smoothing.
    headPitch += (h - headPitch) * (h > headPitch ? std::min(6.0f * dt, 1.0f) : std::min(2.5f * dt, 1.0f));
    tailLift += (t - tailLift) * std::min(8.0f * dt, 1.0f);
    headYaw += (y - headYaw) * std::min(5.0f * dt, 1.0f);
}

void Quadruped::takeBite(World& world, const glm::vec3& biter, float fraction) {
    if (dead) return;
    uint64_t& random = rng();
    // A biter level with or ahead of the animal hits the front half, one behind it the rear.
    const bool front = glm::dot(forward(), biter - position) >= 0.0f;
    int part = front ? QuadChest : QuadRear;
    if (randomChance(random, 0.35f)) {
        // Legs 0 and 1 are the front pair, 2 and 3 the rear pair. The second draw picks upper or
        // lower leg, never the foot.
        const int leg = (front ? 0 : 2) + int(rngMod(random, 2));
        part = quadLegPart(leg, int(rngMod(random, 2)));
    }
    if (const VoxelObject* bitten = parts[size_t(part)])
        world.particles.spawnBlood(world.physics.bodyPosition(bitten->body), glm::vec3(0.0f, 1.0f, 0.0f), 30, 0.8f, 1.0f, 4.0f);
    // A part already lost is replaced by the rear body; if that is gone too, nothing is carved,
    // but the alarm below is still raised.
    if (parts[size_t(part)] == nullptr) part = QuadRear;
    if (parts[size_t(part)] != nullptr) carvePart(world, part, fraction);
    threat = biter;
    lastBittenTime = age;
    alarmed = true;
    threatHoldTimer = 1.0f;
}
