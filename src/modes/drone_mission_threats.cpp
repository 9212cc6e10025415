// The drone mission's other side: the radio voice, the flares, the hostiles'
// missile and rifle bursts at the drone, the head count that decides the end, the
// score and the statistics kept across missions.
#include <algorithm>
#include <cmath>

#include "app/localization.h"
#include "audio/Audio.h"
#include "modes/DroneMissionRules.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr float kHeadCountInterval = 0.25f;
constexpr float kMissileFlight = 5.2f;

}  // namespace

// An unforced line is dropped, not queued, while an earlier one is still playing. A forced line
// skips that check and then extends the busy time itself, with a 0.4 s gap after the phrase.
void World::droneRadio(const char* line, bool force) {
    DroneMission& m = droneMission;
    if (!audio || line == nullptr || *line == '\0') return;
    if (!force && m.radioBusyUntil > time.clock) return;
    const float length = audio->playPhrase("radio", line, std::nullopt, 0.95f);
    if (length > 0.0f) m.radioBusyUntil = time.clock + length + 0.4f;
}

void World::endDroneMission(int outcome, const char* reason) {
    DroneMission& m = droneMission;
    // The first outcome stands, so later calls cannot change the result, score twice or add to the
    // statistics again. Outcome 1 is a win and 2 a loss.
    if (m.outcome != 0) return;
    m.outcome = outcome;
    m.reason = reason ? reason : "";
    m.endTime = 0.0f;
    m.missileActive = false;
    // Scores from the mission's current counters, so kills and civilian deaths must be stored
    // before this is called.
    m.score = drone_rules::score(m.kills, m.evaded, m.civiliansDead, outcome == 1, m.fuel);
    if (outcome == 1) {
        if (feedback.recordStats) {
            StatsStore& stats = feedback.stats;
            stats.add("dron_misiones", 1.0);
            stats.keepMax("dron_nivel", double(m.level));
            if (m.civiliansDead == 0) stats.add("dron_sin_civiles", 1.0);
            stats.keepMax("dron_puntos_max", double(m.score));
        }
        droneRadio("win", true);
    } else if (m.hull >= 1) {
        droneRadio("abort", true);  // a downed drone already had its line
    }
}

// Runs one step of flares, missile, head count and rifle fire. It returns false when the missile
// downs the drone; an end decided by the head count still returns true, which is why later steps
// test the outcome themselves.
bool World::updateDroneThreats(float dt) {
    DroneMission& m = droneMission;
    const GodInput& in = god.input;
    // Timers, the choice of shooter and rifle bursts draw from random, while flare and smoke
    // particles draw from looks, so changing those effects does not shift the draws behind the
    // missile.
    uint64_t& random = rng();
    FxRng& looks = fxRng();

    // Flares: the salvo is spent whenever fired; it decoys only a missile past its arming time.
    if (in.spacePressed && m.flares > 0 && m.flareCooldown <= 0.0f) {
        m.flares -= 1;
        m.flareCooldown = 1.2f;
        if (audio) audio->play(Sfx::flares, std::nullopt, 0.9f, 0.05f, 1.0f);
        const glm::vec3 f = godCameraForward();
        // The small offset keeps normalize from dividing by zero when the camera looks straight
        // down and both horizontal parts are zero.
        const glm::vec3 side = glm::normalize(glm::vec3(-f.z, 0.0f, f.x) + glm::vec3(0.0001f));
        for (int j = 0; j < 22; ++j) {
            const float J = (0.3f + 0.7f * rngFloat(looks)) * ((j % 2) == 1 ? 1.0f : -1.0f);
            const glm::vec3 at = m.dronePos + (22.0f + 8.0f * rngFloat(looks)) * f + 3.0f * J * side + randomUnitVector(looks) * 0.8f;
            const glm::vec3 velocity = 7.0f * J * side + 5.0f * f + glm::vec3(0.0f, -3.0f, 0.0f) + randomUnitVector(looks) * 1.5f;
            // Flares shrink with a narrower field of view so that zooming in does not make them
            // fill the picture; the factor stops falling at 0.18.
            const float size = (0.16f + 0.14f * rngFloat(looks)) * std::max(m.fov / 34.0f, 0.18f);
            particles.spawnParticle(at, velocity, glm::vec3(1.0f, 0.9f, 0.6f), size, false, 0.35f, true, 1.4f + 1.2f * rngFloat(looks));
        }
        if (m.missileActive && drone_rules::flaresDecoy(m.missileTime, m.missileDecoyed)) {
            m.missileDecoyed = true;
            // Moves the missile to its last 0.9 s at the earliest: with a 5.2 s flight, a decoy at
            // 3 s jumps to 4.3, while one at 4.8 stays there. The max keeps time from running
            // backwards.
            m.missileTime = std::max(m.missileDuration - 0.9f, m.missileTime);
        }
    }

    if (m.missileActive) {
        m.missileTime += dt;
        const float h = std::clamp(m.missileTime / m.missileDuration, 0.0f, 1.0f);
        // The goal is recomputed on each step, so the missile follows a moving drone. A decoyed
        // one heads for a point ahead of the camera and 9 units lower.
        const glm::vec3 goal = m.missileDecoyed ? m.dronePos + 14.0f * godCameraForward() - glm::vec3(0.0f, 9.0f, 0.0f) : m.dronePos;
        // Squaring h makes the missile accelerate: halfway through its time it has covered a
        // quarter of the distance.
        const glm::vec3 at = m.missileLaunch * (1.0f - h * h) + goal * (h * h);
        // The stored position advances in steps of more than one unit, which spaces the smoke
        // puffs by distance instead of by frame rate.
        if (glm::length(at - m.missilePos) > 1.0f) {
            particles.spawnParticle(at + randomUnitVector(looks) * 0.2f, randomUnitVector(looks) * 0.3f, glm::vec3(0.8f),
                                    0.08f + 0.08f * rngFloat(looks), false, -0.02f, false, 1.0f + 0.8f * rngFloat(looks));
            m.missilePos = at;
        }
        if (!m.missileWarned && m.missileTime > 2.5f && !m.missileDecoyed) {
            m.missileWarned = true;
            if (audio) audio->play(Sfx::missile_warning, std::nullopt, 0.8f, 0.08f, 1.0f);
        }
        // Arrival is decided by elapsed time, not by distance, so flying away does not avoid a
        // hit.
        if (m.missileTime >= m.missileDuration) {
            m.missileActive = false;
            if (m.missileDecoyed) {
                particles.spawnBlastFlash(goal, 3.0f);
                if (audio) audio->play(Sfx::drone_boom, std::nullopt, 0.35f, 0.1f, 1.0f);
                droneRadio("evaded", true);
                m.evaded += 1;
                if (feedback.recordStats) feedback.stats.add("dron_esquivados", 1.0);
            } else {
                m.hull -= 1;
                m.damageFlash = 2.2f;
                m.shake = 1.0f;
                m.fuel = std::max(m.fuel - 60.0f, 0.0f);
                if (audio) audio->play(Sfx::drone_boom, std::nullopt, 1.0f, 0.05f, 1.0f);
                if (m.hull < 1) {
                    // Hull is already below 1 here, which keeps endDroneMission from playing the
                    // abort line before this one.
                    endDroneMission(2, "El dron fue derribado");
                    droneRadio("down", true);
                    return false;
                }
                droneRadio("damage", true);
            }
            // The next launch waits 0.9 to 1.4 intervals, so an interval of 34 gives 30.6 to 47.6
            // s. The countdown does not run while a missile is flying.
            m.missileTimer = (0.9f + 0.5f * rngFloat(random)) * m.missileInterval;
        }
    } else if (m.engaged && m.hostilesAlive > 1) {
        m.missileTimer -= dt;
        if (m.missileTimer <= 0.0f) {
            std::vector<Person*> shooters;
            for (const Ref<Person>& ref : m.hostiles)
                if (hasPerson(ref) && ref->isAlive()) shooters.push_back(ref.get());
            // hostilesAlive dates from the last head count and may be stale, so the list can be
            // empty; retrying in 6 s also avoids picking from zero shooters.
            if (shooters.empty()) {
                m.missileTimer = 6.0f;
            } else {
                Person* shooter = shooters[rngMod(random, uint32_t(shooters.size()))];
                m.missileActive = true;
                m.missileDecoyed = false;
                m.missileWarned = false;
                m.missileTime = 0.0f;
                m.missileDuration = kMissileFlight;
                // Starting missilePos at the launch point keeps the first trail distance from
                // being measured from the previous missile's end.
                m.missileLaunch = m.missilePos = shooter->position + glm::vec3(0.0f, 1.7f, 0.0f);
                particles.spawnBlastFlash(m.missileLaunch, 1.2f);
                if (audio) audio->play(Sfx::missile_warning, std::nullopt, 0.9f, 0.08f, 1.0f);
                droneRadio("launch", true);
            }
        }
    }

    m.checkTimer -= dt;
    if (m.checkTimer <= 0.0f) {
        m.checkTimer = kHeadCountInterval;
        droneHeadCount();
    }

    // Rifle bursts at the drone: seen and heard, never a hit.
    m.enemyFireTimer -= dt;
    // Fire lasts for 14 s after the latest impact, then stops until another one lands.
    if (m.outcome == 0 && m.engaged && time.clock - m.lastImpactTime < 14.0f && m.enemyFireTimer <= 0.0f && !m.hostiles.empty()) {
        m.enemyFireTimer = 0.07f + 0.15f * rngFloat(random);
        // The pick includes the dead, and the timer is already reset, so a dead pick skips this
        // burst and fire thins out as hostiles fall.
        const Ref<Person>& ref = m.hostiles[rngMod(random, uint32_t(m.hostiles.size()))];
        if (hasPerson(ref) && ref->isAlive()) {
            const glm::vec3 muzzle = ref->position + glm::vec3(0.0f, 1.45f, 0.0f);
            // Aims at a point 9 units from the drone in a random direction, so the streaks scatter
            // around it.
            const glm::vec3 a = glm::normalize(m.dronePos + randomUnitVector(random) * 9.0f - muzzle);
            particles.spawnMuzzleFlash(muzzle + 0.5f * a, a, 0.5f);
            particles.addShotStreak(muzzle + 0.6f * a, muzzle + (26.0f + 18.0f * rngFloat(random)) * a);
            if (rngFloat(random) < 0.3f) playSound(Sfx::rifle_shot, muzzle, 0.5f, 0.15f);
        }
    }

    if (m.outcome == 0 && !m.runnersCalled && m.engaged && time.clock - m.lastImpactTime > 1.6f && m.hostilesAlive > 2) {
        // Set even if the radio is busy and drops the line, so the call is tried once per mission.
        m.runnersCalled = true;
        droneRadio("runners", false);
    }
    return true;
}

// Derives kills and losses by comparing fresh counts with the stored ones, then lets judge()
// decide whether the mission ends.
void World::droneHeadCount() {
    DroneMission& m = droneMission;
    int alive = 0;
    for (const Ref<Person>& ref : m.hostiles)
        if (hasPerson(ref) && ref->isAlive()) alive += 1;
    int dead = 0;
    // A civilian who no longer exists counts as dead, just as a missing hostile counts as not
    // alive.
    for (const Ref<Person>& ref : m.civilians)
        if (!hasPerson(ref) || !ref->isAlive()) dead += 1;
    if (alive < m.hostilesAlive) {
        // Going from 6 alive to 3 adds three kills and plays "multi"; one or two play "hit". The
        // last kill plays neither, leaving the radio to the win line.
        const int fallen = m.hostilesAlive - alive;
        m.kills += fallen;
        m.hitMarkerTime = 1.6f;
        m.lastKillCount = fallen;
        if (alive > 0) droneRadio(fallen > 2 ? "multi" : "hit", false);
    }
    if (dead > m.civiliansDead) {
        m.civilianHitTime = 2.2f;
        // At four deaths judge() ends the mission unless it is already won, so the closing line
        // takes over from this warning.
        if (dead < 4) droneRadio("civ", true);
    }
    // Must be stored before the verdict, because endDroneMission scores from civiliansDead.
    m.hostilesAlive = alive;
    m.civiliansDead = dead;

    drone_rules::HeadCount count;
    count.hostilesAlive = alive;
    count.civiliansDead = dead;
    count.fuel = m.fuel;
    count.ammunitionLeft = m.ammo[0] + m.ammo[1] + m.ammo[2];
    count.projectilesInAir = int(m.projectiles.size());
    const drone_rules::Verdict verdict = drone_rules::judge(count);
    if (verdict == drone_rules::Success) {
        endDroneMission(1, "");
    } else if (verdict != drone_rules::Running) {
        endDroneMission(2, drone_rules::reason(verdict));
    }
}

void World::droneMissionResults(Results& out) const {
    const DroneMission& m = droneMission;
    out.won = m.outcome == 1;
    out.title = out.won ? tr("MISIÓN CUMPLIDA") : tr("MISIÓN ABORTADA");
    out.reason = out.won ? tr("Todas las células hostiles fueron eliminadas") : tr(m.reason);
    out.addRow("Misión", m.level);
    out.addRow("Puntos", m.score, ResultFormat::Count, true);
    out.addRow("Hostiles eliminados", m.kills, ResultFormat::OfTotal, true);
    // Belongs to the row just added, so no other row may be inserted between the two lines.
    out.rows.back().total = m.hostilesTotal;
    out.addRow("Civiles muertos", m.civiliansDead, ResultFormat::Count, m.civiliansDead > 0);
    out.addRow("Tiempo", m.missionTime, ResultFormat::Time);
    out.addRow("Disparos de cañón", m.shotsFired[0]);
    out.addRow("Misiles lanzados", m.shotsFired[1]);
    out.addRow("Bombas lanzadas", m.shotsFired[2]);
    if (m.evaded > 0) out.addRow("Misiles esquivados", m.evaded);
}
