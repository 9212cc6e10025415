// The sea monster's sub-step: the deep's ambience, the scenario start and the
// catch, with the hold of a caught player (ocean/Leviathan.h).
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "aircraft/Boats.h"
#include "audio/Audio.h"
#include "ocean/Leviathan.h"
#include "aircraft/Seaplane.h"
#include "ocean/Submarines.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr float kSnoutReach = 4.6f;  // head centre to the tip of the snout, metres

// Expects a unit axis, since angleAxis does not normalise it; updateLeviathan passes either a
// normalised cross product or `right`.
glm::vec3 rotateAbout(const glm::vec3& v, const glm::vec3& axis, float angle) { return glm::angleAxis(angle, axis) * v; }

// The spine trails the head, each point kept one step behind the one before.
void followSpine(Leviathan& m) {
    // A wrong size, such as that of an empty spine after a reset, is repaired here, so spine[0]
    // below always exists.
    if (m.spine.size() != size_t(kLeviathanSpinePoints)) buildStraightSpine(m.spine, m.head, m.dir);
    m.spine[0] = m.head;
    for (size_t i = 1; i < m.spine.size(); ++i) {
        // Point i is pulled toward point i - 1, which has already moved in this pass, so the order
        // from head to tail matters. Each point keeps its own bearing, which makes the body follow
        // the head's curve instead of swinging round stiffly.
        const glm::vec3 v = m.spine[i] - m.spine[i - 1];
        const float length = glm::length(v);
        // Two coinciding points have no direction and would divide by zero; such a point is laid
        // straight behind, against the head's direction.
        m.spine[i] = length > 1e-4f ? m.spine[i - 1] + kLeviathanSpineStep * v / length
                                    : m.spine[i - 1] - kLeviathanSpineStep * m.dir;
    }
}

// The head bursts through the surface: a roar of spray and a jolt.
void breachLeviathan(World& world) {
    Leviathan& m = leviathanState(world);
    // Set here and tested by the Ram state, so that one ram bursts out once; entering the next
    // state clears it.
    m.breached = true;
    if (world.audio) world.audio->play(Sfx::leviathan_breach, std::nullopt, 1.0f, 0.05f, 1.0f);
    world.view.cameraShake = std::min(world.view.cameraShake + 0.8f, 1.0f);
    for (int i = 0; i < 7; ++i) {
        // The first splash sits in the centre, the other six on a 3.6 m ring at 0.9 to 5.4
        // radians, which nearly closes the circle.
        const float r = i == 0 ? 0.0f : 3.6f;
        const float a = 0.9f * float(i);
        world.waterSplash(glm::vec3(m.head.x + r * std::cos(a), kOceanSeaLevel, m.head.z + r * std::sin(a)), 1.7f);
    }
    uint64_t& random = rng();
    for (int i = 0; i < 520; ++i) {
        const float a = 6.2831f * rngFloat(random);
        const float ring = 1.5f + 4.0f * rngFloat(random);
        const glm::vec3 at(m.head.x + std::cos(a) * ring, kOceanSeaLevel + 0.1f, m.head.z + std::sin(a) * ring);
        // The outward speeds along x and z are drawn separately, so the spray does not fly off in
        // an even circle.
        const float outX = 1.0f + 7.0f * rngFloat(random);
        const float up = 6.0f + 15.0f * rngFloat(random);
        const float outZ = 1.0f + 7.0f * rngFloat(random);
        const float c = 0.85f + 0.25f * rngFloat(random);
        const float size = 0.09f + 0.25f * rngFloat(random);
        const float life = 1.6f + 1.6f * rngFloat(random);
        world.particles.spawnParticle(at, glm::vec3(std::cos(a) * outX, up, std::sin(a) * outZ),
                                      c * glm::vec3(0.86f, 0.93f, 0.96f), size, false, 1.0f, false, life);
    }
}

// Every 0.16 s one segment is checked; cutting the surface it leaves a ripple and foam.
void stirLeviathanWake(World& world, float dt) {
    Leviathan& m = leviathanState(world);
    m.wakeTimer -= dt;
    if (m.wakeTimer > 0.0f) return;
    m.wakeTimer = 0.16f;
    uint64_t& random = rng();
    // The index is drawn from the full segment count, while the list may be shorter, hence the
    // check that follows.
    const uint32_t k = uint32_t(rngStep(random) >> 16) % uint32_t(kLeviathanSegments);
    if (k >= m.segments.size()) return;
    const BodySegment& s = m.segments[k];
    // The front 62 % of the body gets an extra 1.3 radii of height for the fin, so it stirs the
    // surface while swimming deeper than the tail could.
    const float fin = float(k) / float(kLeviathanSegments - 1) < 0.62f ? 1.3f * s.radius : 0.0f;
    // The segment must reach above 419.85 and its underside must lie below 420.5. With a radius of
    // 1 m, a finned segment counts from a centre just above 417.55, one without a fin from just
    // above 418.85.
    if (s.centre.y + s.radius + fin <= 419.85f || s.centre.y - s.radius >= 420.5f) return;
    world.addRipple(glm::vec3(s.centre.x, kOceanSeaLevel, s.centre.z), 1.3f);
    for (int i = 0; i < 10; ++i) {
        const float x = rngRange(random, -1.0f, 1.0f);
        const float z = rngRange(random, -1.0f, 1.0f);
        const float vx = rngRange(random, -1.0f, 1.0f);
        const float vy = 0.8f + 1.8f * rngFloat(random);
        const float vz = rngRange(random, -1.0f, 1.0f);
        const float size = 0.02f + 0.03f * rngFloat(random);
        const float life = 0.5f + 0.5f * rngFloat(random);
        world.particles.spawnParticle(glm::vec3(s.centre.x + x, kOceanSeaLevel + 0.05f, s.centre.z + z),
                                      glm::vec3(vx, vy, vz), glm::vec3(0.8f, 0.88f, 0.92f), size, false, 1.0f, false, life);
    }
}

}  // namespace

// The meaning of `offset` depends on the state: depth below the surface for Dive and Ram, distance
// along x from the player for the others.
void spawnLeviathan(World& world, LeviathanState state, float offset) {
    if (!world.water.openSea) return;
    Leviathan& monster = leviathanState(world);
    // Everything from an earlier encounter is wiped first; the fields set below rely on the
    // defaults for the rest.
    monster = Leviathan{};
    monster.active = true;
    monster.state = state;
    // Far and Stalk count this down before they move on; the other states overwrite it before they
    // hand over to Far.
    monster.timer = 90.0f;
    monster.hunting = state != LeviathanState::Stalk;
    const glm::vec3 p = world.playerPosition();
    if (state == LeviathanState::Dive || state == LeviathanState::Ram) {
        monster.head = glm::vec3(p.x + 1.5f, kOceanSeaLevel - offset, p.z + 1.0f);
        monster.dir = glm::vec3(0.0f, 1.0f, 0.0f);
        monster.right = glm::vec3(1.0f, 0.0f, 0.0f);
        monster.speed = 10.0f;
    } else {
        monster.head = glm::vec3(p.x + offset, 411.0f, p.z);
        // Circle starts along the ring, at right angles to the offset; the others head along -x,
        // toward the player when the offset is positive.
        monster.dir = state == LeviathanState::Circle ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(-1.0f, 0.0f, 0.0f);
        monster.speed = 8.0f;
    }
    // A forced Pass counts itself as the second when it ends, so Circle comes next. With 2, the
    // next attack from Far skips the passes altogether.
    monster.passes = state == LeviathanState::Pass ? 1 : 2;
    buildStraightSpine(monster.spine, monster.head, monster.dir);
    updateLeviathanBody(monster);
}

// Starts the hold: a catchTime of 0 makes updateLeviathan carry the player from the same sub-step
// on, and clearing killDealt arms the single deadly bite.
void catchPlayer(World& world) {
    leaveBoatNow(world);
    Leviathan& monster = leviathanState(world);
    monster.playerCaught = true;
    monster.killDealt = false;
    monster.catchTime = 0.0f;

    const glm::vec3 q = world.playerPosition() + glm::vec3(0.0f, 1.0f, 0.0f);
    if (world.audio) {
        world.audio->play(Sfx::bone_crack, std::nullopt, 1.0f, 0.05f, 1.0f);
        world.audio->play(Sfx::gore_splat, std::nullopt, 1.0f, 0.05f, 1.0f);
    }
    world.particles.spawnBlood(q, glm::vec3(0.0f, 1.0f, 0.0f), 70, 1.0f, 1.5f, 7.0f);
    uint64_t& state = rng();
    for (int stain = 0; stain < 6; ++stain) {
        glm::vec3 n;
        float lengthSq;
        // Points outside the unit ball are redrawn so that directions come out evenly spread, and
        // points near zero because the division by the length below would blow up.
        do {
            n = glm::vec3(rngRange(state, -1.0f, 1.0f), rngRange(state, -1.0f, 1.0f), rngRange(state, -1.0f, 1.0f));
            lengthSq = glm::dot(n, n);
        } while (lengthSq <= 1e-4f || lengthSq > 1.0f);
        world.water.addBlood(q + 1.5f * n / std::sqrt(lengthSq), 0.6f);
    }
    // The shake is capped at 1 and the view kick at 12, however many effects pile up.
    world.view.cameraShake = std::min(world.view.cameraShake + 1.0f, 1.0f);
    world.view.fovKick = std::min(world.view.fovKick + 8.0f, 12.0f);
}

// Asked after the bite's damage: a player still alive who matches none of these is killed
// outright.
bool playerSparedOutrightDeath(const World& world) {
    return world.selfTest.playerInvulnerable || world.options.immortal || world.god.godMode || world.robotMode;
}

void World::resetSeaMonster() { leviathanState(*this) = Leviathan{}; }  // inactive

// The jaws hold the player; the timer runs from the bite, -1 once let go.
bool World::seaMonsterAttack(float& timer) const {
    const Leviathan& monster = leviathanState(*this);
    timer = monster.catchTime;
    // playerCaught outlasts the hold, so this can return true with a timer of -1 until the fall
    // ends.
    return monster.active && monster.playerCaught;
}

// Each sub-step sets the ambience, then lets the current state choose a direction, speed, turn
// rate, threat and jaw goal, and finally eases the body toward them in code shared by all states.
// The hold, the clearance and the wake come last because they need the moved body. A state that
// reads the clearance therefore sees the value of the previous sub-step.
void World::updateLeviathan(float dt) {
    Leviathan& m = leviathanState(*this);
    float& seaThreat = feedback.leviathanDread;  // the music's and the heartbeat's dread
    // Away from the open sea the loop must be switched off and the dread cleared, or both would
    // linger from the last map.
    if (!water.openSea) {
        if (audio) audio->setLoop(Sfx::sea_deep, false, 1.0f, 1.0f);
        seaThreat = 0.0f;
        return;
    }
    const glm::vec3 target = god.godMode ? god.cameraEye : playerPosition();
    water.recentre(target.x, target.z);  // the sea's window follows the player
    if (audio && !scenario.menuScene) {
        const float depthGain = waterEffects.eyeUnderWater ? 0.85f : 0.3f;
        // A full hush takes away 90 % of the volume: under water it falls from 0.85 to 0.085.
        audio->setLoop(Sfx::sea_deep, true, (1.0f - 0.9f * m.hush) * depthGain, 1.0f);
    }
    if (!m.active) {
        seaThreat = 0.0f;
        return;
    }

    // The target and how it moves.
    const bool canTarget = !player.dead && !god.godMode;
    const glm::vec3 t = target + glm::vec3(0.0f, 1.0f, 0.0f);
    BoatState& boats = boatState(*this);
    const bool inSubmarine = aboardSubmarine();
    glm::vec3 targetVelocity(0.0f);
    if (!god.godMode) {
        const bool riding = bool(boats.boarded) || inSubmarine || flyingPlane();
        // Someone standing on a deck moves with the boat, so the deck's velocity counts; when
        // riding, the player's own velocity is used.
        targetVelocity = !riding && player.deckTimer > 0.0f ? boats.deckVelocity : player.velocity;
    }
    const float targetSpeed = std::sqrt(targetVelocity.x * targetVelocity.x + targetVelocity.z * targetVelocity.z);
    // The aim height never rises above the surface, even for a player on a high deck; for a
    // submarine it lies 3 m lower.
    const float aim = std::min(t.y + 2.0f, kOceanSeaLevel) - (inSubmarine ? 3.0f : 0.0f);

    m.sonarTime = std::max(m.sonarTime - dt, 0.0f);
    m.stateTime += dt;
    m.groanTimer -= dt;

    // A trawler afloat within 11 m widens the circle by 9 m, and also lets a ram that has struck
    // break off early.
    float trawlerBonus = 0.0f;
    for (const std::unique_ptr<Boat>& boat : boats.list) {
        if (boat->type != BoatKind::Trawler || !boatAfloat(*this, *boat)) continue;
        if (glm::length(glm::vec3(physics.bodyTransform(boat->object->body)[3]) - t) < 11.0f) trawlerBonus = 9.0f;
    }

    const float d = glm::length(glm::vec2(m.head.x - t.x, m.head.z - t.z));
    // Within 1 m the bearing is unsteady and could divide by zero, so a fixed direction stands in.
    const glm::vec3 away = d > 1.0f ? glm::vec3(m.head.x - t.x, 0.0f, m.head.z - t.z) / d : glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 perp = m.side * glm::vec3(-away.z, 0.0f, away.x);
    const glm::vec3 snout = m.head + kSnoutReach * m.dir;

    // Around the target on a ring of radius r, `depth` below the aim height.
    auto ringSteer = [&](float r, float depthTarget, float gain, float climbLimit) {
        // Outside the ring this is negative and steers inward. With a gain of 0.12 a head 4 m too
        // far out gets -0.48, and from about 8.3 m it is held at -1, an even mix of inward and
        // sideways.
        const float radial = std::clamp((r - d) * gain, -1.0f, 1.0f);
        const float vertical = std::clamp((depthTarget - m.head.y) * 0.1f, -climbLimit, climbLimit);
        // `perp` is at right angles to both other parts, so the sum cannot cancel to zero and
        // normalising holds.
        return glm::normalize(perp + radial * away + glm::vec3(0.0f, vertical, 0.0f));
    };
    auto circleSteer = [&](float r, float depth, float gain) { return ringSteer(r, aim - depth, gain, 0.55f); };
    // Clears only what belongs to a single state. `rammed`, `catchBlocked` and `timer` survive and
    // are set by the callers, mostly right after this call.
    auto enter = [&](LeviathanState next) {
        m.state = next;
        m.stateTime = 0.0f;
        m.aimLocked = m.breached = m.phaseDone = m.roared = false;
    };
    uint64_t& random = rng();

    // The state's behaviour.
    glm::vec3 desired = m.dir;
    float speedGoal = 0.0f, turnRate = 0.0f, threat = 0.0f, hushGoal = 0.0f, jawGoal = 0.0f;
    switch (m.state) {
    case LeviathanState::Far:
        desired = circleSteer(70.0f, 34.0f, 0.05f);
        speedGoal = 6.0f;
        turnRate = 0.6f;
        m.timer -= dt;
        // The timer runs on without a target, so the attack starts at once when one returns after
        // it has run out.
        if (m.timer <= 0.0f && canTarget) enter(m.passes >= 2 ? LeviathanState::Circle : LeviathanState::Pass);
        break;
    case LeviathanState::Pass:
        if (!m.phaseDone) {
            if (!m.aimLocked) {
                const glm::vec3 f = flatDirection(t - m.head);
                // The sideways offset is fixed once per pass, while the point it is added to keeps
                // following the target, so the monster glides by 2.5 m to one side.
                m.passOffset = 2.5f * m.side * glm::vec3(-f.z, 0.0f, f.x);
                m.aimLocked = true;
            }
            const glm::vec3 q = glm::vec3(t.x, aim - 7.5f, t.z) + m.passOffset;
            if (glm::length(q - m.head) > 1e-4f) desired = glm::normalize(q - m.head);
            turnRate = 0.8f;
            // The time limit ends an approach that never gets within 5 m; stateTime then restarts
            // to time the swim away.
            if (glm::length(q - m.head) < 5.0f || m.stateTime > 30.0f) {
                m.phaseDone = true;
                m.stateTime = 0.0f;
            }
        } else {
            // It swims on level for 5 s, then slopes down until the pass ends at 9 s.
            desired = glm::normalize(flatDirection(m.dir) + glm::vec3(0.0f, m.stateTime > 5.0f ? -0.4f : 0.0f, 0.0f));
            turnRate = 0.3f;
            if (m.stateTime > 9.0f) {
                m.passes += 1;
                // The next pass and circle go round the other way.
                m.side = -m.side;
                enter(LeviathanState::Far);
                // Must follow enter() only in sense, not in effect: enter() leaves the timer
                // alone, and Far waits 4 to 6 s on it.
                m.timer = 4.0f + 2.0f * rngFloat(random);
            }
        }
        speedGoal = 8.0f;
        // With 22.5 m of clearance this gives 0.175, half of the full 0.35; from 45 m on it is
        // zero.
        threat = 0.35f * std::clamp(1.0f - m.clearance / 45.0f, 0.0f, 1.0f);
        break;
    case LeviathanState::Circle: {
        const float p = std::clamp(m.stateTime / 20.0f, 0.0f, 1.0f);
        // The ring tightens from 32 m to 15 m over 20 s while the depth below the aim shrinks from
        // 9 m to 5 m; halfway that is 23.5 m and 7 m.
        const float r = 15.0f * p + 32.0f * (1.0f - p) + trawlerBonus;
        desired = ringSteer(r, aim - (5.0f * p + 9.0f * (1.0f - p)), 0.12f, 0.55f);
        speedGoal = 7.0f;
        turnRate = 0.95f;
        threat = 0.45f + 0.25f * p;
        // Shots that hit add to stateTime, so they bring the dive forward.
        if (m.stateTime > 21.0f || !canTarget) {
            enter(canTarget ? LeviathanState::Dive : LeviathanState::Far);
            if (canTarget) m.rammed = m.catchBlocked = false;
        }
        break;
    }
    case LeviathanState::Dive: {
        const glm::vec3 divePoint(t.x, aim - 46.0f, t.z);
        const float e = glm::length(divePoint - m.head);
        // Far from the point it swims straight there; once within 9 m it turns in a small ring
        // until the time is up.
        if (e > 9.0f) {
            desired = (divePoint - m.head) / e;
            speedGoal = 11.0f;
        } else {
            desired = circleSteer(6.0f, 46.0f, 0.2f);
            speedGoal = 4.0f;
        }
        turnRate = 1.3f;
        threat = 0.9f;
        // The ram starts after 7.5 s wherever the head is by then.
        if (m.stateTime > 7.5f) {
            enter(canTarget ? LeviathanState::Ram : LeviathanState::Far);
            if (canTarget) m.rammed = m.catchBlocked = false;
        }
        break;
    }
    case LeviathanState::Ram: {
        const float e = glm::length(t - snout);
        if (!m.aimLocked) {
            // The lead is the time to reach the target, at most 2.5 s. From 30 m at 15 m/s it is 2
            // s, so a target moving at 4 m/s is aimed at 8 m ahead.
            const float lead = std::clamp(e / std::max(6.0f, m.speed), 0.0f, 2.5f);
            const glm::vec3 aimPoint = t + glm::vec3(targetVelocity.x * lead, 0.0f, targetVelocity.z * lead);
            desired = glm::normalize(aimPoint - snout + glm::vec3(0.0f, 0.001f, 0.0f));
            turnRate = 1.7f;
            // Once locked, the turn rate stays 0 and the monster runs straight on, so a target
            // that moves aside in the last 13 m can escape.
            if (e < 13.0f || !canTarget) {
                m.aimLocked = true;
                if (inSubmarine && canTarget) extendSlowMotion(1.0f);
            }
        }
        speedGoal = std::min(7.0f + 8.0f * m.stateTime, 15.0f) + 0.6f * targetSpeed;
        threat = 1.0f;
        // The jaws shut while holding the player, and also once the target lies more than 1.5 m
        // behind the snout.
        const bool holding = m.catchTime >= 0.0f || m.playerCaught || glm::dot(t - snout, m.dir) < -1.5f;
        if (!holding) {
            // The jaws open smoothly from 34 m to 12 m; at 23 m they are half open.
            const float x = std::clamp((34.0f - e) / 22.0f, 0.0f, 1.0f);
            jawGoal = x * x * (3.0f - 2.0f * x);
        }
        if (!m.roared && e < 30.0f) {
            m.roared = true;
            if (audio) audio->play(Sfx::leviathan_roar, std::nullopt, 1.0f, 0.05f, 1.0f);
        }
        // The submarine is tried only when no boat was struck, and `rammed` limits it to one hit
        // per attack. A hit also locks the aim.
        if (!m.rammed && (ramBoat(*this, snout, m.dir) || ramSubmarine(*this, snout, m.dir)))
            m.rammed = m.aimLocked = true;
        if (canTarget && !m.playerCaught && !m.catchBlocked && e < 3.3f) catchPlayer(*this);
        if (!m.breached && m.head.y > 418.5f) breachLeviathan(*this);
        // The ram ends high above the water, far above a deep target or after 7 s. After striking
        // near a trawler it already ends at 414, before the head reaches the breach height.
        if (m.head.y > 427.0f || m.head.y > t.y + 30.0f || m.stateTime > 7.0f ||
            (m.rammed && trawlerBonus > 0.0f && m.head.y > 414.0f))
            enter(LeviathanState::Fall);
        break;
    }
    case LeviathanState::Fall:
        desired = glm::normalize(0.55f * flatDirection(m.dir) + glm::vec3(0.0f, -1.0f, 0.0f));
        speedGoal = 11.0f;
        turnRate = 1.5f;
        threat = canTarget ? 0.6f : 0.0f;
        // phaseDone keeps the re-entry splash to one per fall.
        if (!m.phaseDone && m.head.y < kOceanSeaLevel && m.dir.y < 0.0f) {
            m.phaseDone = true;
            for (int i = 0; i < 5; ++i) {
                const float a = 1.3f * float(i);
                waterSplash(glm::vec3(m.head.x + 3.0f * std::cos(a), kOceanSeaLevel, m.head.z + 3.0f * std::sin(a)), 1.6f);
            }
            view.cameraShake = std::min(view.cameraShake + 0.45f, 1.0f);
        }
        if (m.head.y < aim - 30.0f && m.stateTime > 3.0f) {
            if (canTarget) {
                // Counted before playerCaught is cleared below, or every catch would count as a
                // dodge.
                if (!m.playerCaught && !m.catchBlocked) m.dodges += 1;
                m.playerCaught = false;
            }
            // After a ram that struck, Far leads straight back to Circle after 3 to 5 s; after a
            // miss one more pass comes first.
            m.passes = m.rammed ? 2 : 1;
            m.timer = m.rammed ? 3.0f + 2.0f * rngFloat(random) : 5.0f + 3.0f * rngFloat(random);
            enter(LeviathanState::Far);
        }
        break;
    case LeviathanState::Stalk: {
        // It keeps 105 m below the target, but never aims lower than a height of 22 m, to stay off
        // the sea floor.
        desired = ringSteer(45.0f, std::max(t.y - 105.0f, 22.0f), 0.06f, 0.7f);
        speedGoal = 5.0f;
        turnRate = 0.6f;
        if (canTarget) {
            // A player diving below the surface brings the attack sooner.
            const float rate = m.timer > 8.5f ? 1.0f + std::max(kOceanSeaLevel - t.y, 0.0f) / 80.0f : 1.0f;
            // At 40 m below the surface time runs 1.5 times as fast. The last 8.5 s run at normal
            // speed, so the hush before the attack keeps its length.
            m.timer -= dt * rate;
        }
        // The sea falls silent between 8.5 s and 6.5 s before the attack.
        const float x = std::clamp((8.5f - m.timer) * 0.5f, 0.0f, 1.0f);
        hushGoal = x * x * (3.0f - 2.0f * x);
        threat = 0.75f * hushGoal;
        if (canTarget && m.groanTimer <= 0.0f && m.timer > 11.0f) {
            const float c = std::clamp(1.0f - m.timer / 90.0f, 0.0f, 1.0f);
            // Groans come every 10 to 17 s at first and up to 5 s sooner as the attack nears; they
            // stop at 11 s, ahead of the hush.
            m.groanTimer = 10.0f + 7.0f * rngFloat(random) - 5.0f * c;
            if (audio) audio->play(Sfx::leviathan_groan, std::nullopt, 0.22f + 0.5f * c, 0.3f, 1.0f);
            view.cameraShake = std::max(view.cameraShake, 0.1f * c);
            if (c > 0.2f && rngFloat(random) < 0.25f + 0.55f * c) m.sonarTime = 3.4f;
        }
        if (m.timer <= 0.0f && canTarget) {
            // The first attack: straight up from under the target.
            const float dz = -2.5f + 5.0f * rngFloat(random);
            const float dx = -2.5f + 5.0f * rngFloat(random);
            // The head jumps from its distant ring to as much as 58 m below the target, but no
            // lower than 12 m.
            m.head = glm::vec3(t.x + dx, std::max(t.y - 58.0f, 12.0f), t.z + dz);
            m.dir = glm::vec3(0.0f, 1.0f, 0.0f);
            float heading = 0.0f;
            const glm::vec3 f = boardedSubmarineHeading(*this, heading)
                                    ? glm::vec3(std::sin(heading), 0.0f, std::cos(heading))
                                    : flatDirection(viewDirection());
            // A vertical direction gives no sideways axis of its own, so it is taken from the
            // submarine's heading or the player's view.
            m.right = glm::vec3(-f.z, 0.0f, f.x);
            m.speed = 8.0f;
            // After the jump the old spine would trail off toward the place the monster left.
            buildStraightSpine(m.spine, m.head, m.dir);
            m.catchBlocked = false;
            m.hunting = true;
            m.passes = 1;
            enter(LeviathanState::Ram);
            m.rammed = false;
        }
        break;
    }
    }

    // Common motion.
    if (m.state != LeviathanState::Ram && m.state != LeviathanState::Fall)
        speedGoal = std::max(speedGoal, 1.15f * targetSpeed + 2.0f);
    // As in the other easings here, the factor is capped at 1 so that a long step lands on the
    // goal instead of overshooting.
    m.hush += (hushGoal - m.hush) * std::min(4.0f * dt, 1.0f);
    // Rounding can push the dot product just past 1, for which acos gives NaN.
    const float angle = std::acos(std::clamp(glm::dot(desired, m.dir), -1.0f, 1.0f));
    if (angle > 0.001f && turnRate > 0.0f) {
        glm::vec3 axis = glm::cross(m.dir, desired);
        // Opposite directions have no cross product to turn about, so the monster's right axis is
        // used.
        axis = glm::length(axis) < 1e-4f ? m.right : glm::normalize(axis);
        // Limiting the step to the remaining angle prevents swinging past the desired direction.
        m.dir = glm::normalize(rotateAbout(m.dir, axis, std::min(turnRate * dt, angle)));
    }
    m.speed += (speedGoal - m.speed) * std::min(1.6f * dt, 1.0f);
    // Head, spine and body must be updated in this order, as each step builds on the one before.
    m.head += m.dir * m.speed * dt;
    followSpine(m);
    // The jaws snap shut four times as fast as they open.
    const float jawRate = m.jaw > jawGoal ? 16.0f : 4.0f;
    m.jaw += (jawGoal - m.jaw) * std::min(jawRate * dt, 1.0f);
    m.swimPhase += 0.33f * m.speed * dt;
    updateLeviathanBody(m);

    // Holding a caught player in the jaws: the bite lands at 0.3 s and kills
    // anyone the game lets die; the jaws let go at 1.2 s.
    if (m.catchTime >= 0.0f) {
        // This runs outside the state switch because the ram can turn into a fall while the player
        // is still held.
        m.catchTime += dt;
        // Lowered by 1 m so that the player's middle, not the feet, sits at the snout.
        if (!god.godMode) teleportPlayer(m.head + kSnoutReach * m.dir - glm::vec3(0.0f, 1.0f, 0.0f));
        if (m.catchTime > 0.3f && !m.killDealt) {
            m.killDealt = true;
            damagePlayer(400.0f, m.dir, t, true);
            // Reached when the damage alone did not kill.
            if (!player.dead && !playerSparedOutrightDeath(*this)) {
                player.hudHealth = 0.0f;
                player.dead = true;
                player.respawnTimer = 3.0f;
                if (audio) audio->play(Sfx::death_groan, std::nullopt, 1.0f, 0.05f, 1.0f);
            }
        }
        if (m.catchTime > 1.2f) m.catchTime = -1.0f;
    }

    // Clearance, groans near the target, the threat and the wake.
    m.clearance = glm::length(t - (m.head + 3.0f * m.dir)) - 3.4f;
    for (const BodySegment& segment : m.segments)
        m.clearance = std::min(m.clearance, glm::length(t - segment.centre) - segment.radius);
    m.clearance = std::max(m.clearance, 0.0f);
    if (canTarget) {
        const bool near = m.state == LeviathanState::Pass || m.state == LeviathanState::Circle;
        if (m.groanTimer <= 0.0f && m.clearance < 46.0f && near) {
            m.groanTimer = 8.0f + 4.0f * rngFloat(random);
            if (audio)
                audio->play(Sfx::leviathan_groan, std::nullopt, std::clamp(1.15f - m.clearance / 55.0f, 0.4f, 1.0f), 0.1f, 1.0f);
        }
        // Takes the larger value instead of adding, so that the shake does not build up each
        // sub-step.
        if (m.clearance < 12.0f) view.cameraShake = std::max(view.cameraShake, 0.22f * (1.0f - m.clearance / 12.0f));
    } else {
        threat = 0.0f;
    }
    seaThreat += (threat - seaThreat) * std::min(1.5f * dt, 1.0f);
    stirLeviathanWake(*this, dt);
}
