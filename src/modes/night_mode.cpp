// The night in the forest: kill accounting, the clock, single zombies and
// hordes (with wolves late in the night), the boss at 04:00 and the dawn.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/localization.h"
#include "modes/NightMode.h"
#include "people/Person.h"
#include "terrain/Environment.h"
#include "voxel/Random.h"
#include "world/World.h"

// Elapsed counts game hours from 22:00, so the eight hours to 06:00 map to 0..1: at 02:00 it is 4
// * 0.125 = 0.5. The rules below take this value as p and rely on it staying within 0..1.
float nightProgress(float elapsed) { return std::clamp(elapsed * 0.125f, 0.0f, 1.0f); }
int nightZombieCap(float p) { return 8 + int(14.0f * p); }
// Blends from 3.2 s at nightfall to 0.9 s at dawn; halfway through the night a single zombie is
// due every 2.05 s.
float nightSpawnInterval(float p) { return (1.0f - p) * 3.2f + p * 0.9f; }
float nightHordeInterval(float p) { return (1.0f - p) * 55.0f + p * 30.0f; }
int nightHordeSize(float p) { return 6 + int(8.0f * p); }
bool nightWolvesJoin(float p) { return p > 0.2f; }

// The tests run from the smallest r limit to the largest, so each type gets the slice between its
// limit and the one before. At p = 0.6 that gives type 3 6 %, type 4 8 %, type 2 14 %, type 1 27 %
// and type 0 the remaining 45 %. Reordering the lines would change these shares.
int nightZombieType(float p, float r) {
    if (p > 0.35f && r < 0.06f) return 3;
    if (p > 0.25f && r < 0.14f) return 4;
    if (p > 0.5f && r < 0.28f) return 2;
    if (p > 0.2f && r < 0.55f) return 1;
    return 0;
}

namespace {

glm::vec3 clampToMap(const World& world, glm::vec3 point, float margin) {
    // The margin must stay below halfMapSize, or the clamp's lower bound would exceed its upper
    // one.
    const float h = world.scenario.halfMapSize - margin;
    point.x = std::clamp(point.x, -h, h);
    point.z = std::clamp(point.z, -h, h);
    return point;
}

void keepKillRecord(World& world, int kills) {
    if (world.feedback.recordStats) world.feedback.stats.keepMax("noche_bajas_max", kills);
}

}  // namespace

void NightMode::setup(World&) {
    status = NightStatus();
    status.active = true;
}

// Makes up to eight tries at a point 25 to 34 units from the player near the given angle. It may
// place nobody, so callers can't count on one zombie per call.
void NightMode::spawnZombie(World& world, float angle, bool horde) {
    uint64_t& random = rng();
    const glm::vec3 player = world.playerPosition();
    const float p = nightProgress(status.elapsed);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const float d = 25.0f + rngFloat(random) * 9.0f;
        const float theta = angle + (rngFloat(random) - 0.5f) * (horde ? 0.6f : 1.0f);
        glm::vec3 point = clampToMap(world, player + glm::vec3(std::cos(theta), 0.0f, std::sin(theta)) * d, 2.0f);
        // Clamping to the map can pull a point close to the player, so the distance is measured
        // again here. A point too near or in water also discards the angle, since the same
        // direction would probably fail again; a horde member can then arrive from another side.
        if (glm::length(glm::vec2(point.x - player.x, point.z - player.z)) < 16.0f ||
            world.waterDepthAt(point.x, point.z) > 0.05f) {
            angle = rngFloat(random) * 6.2831f;
            continue;
        }
        point.y = world.terrain.heightAt(point.x, point.z);
        // Ground more than 8 above the player is refused, but the angle is kept and only distance
        // and spread are redrawn.
        if (point.y > player.y + 8.0f) continue;
        const int type = nightZombieType(p, rngFloat(random));
        Person* zombie = world.spawnPerson(true, point, false, type, -1);
        if (zombie != nullptr) {
            zombie->modeEnemy = true;
            zombie->huntsPlayer = true;
        }
        return;
    }
}

void NightMode::update(World& world, float dt) {
    NightStatus& s = status;
    uint64_t& random = rng();
    // Runs before the ended check, so deaths after the end still raise kills and score.
    // modeCounted makes each body count once although the list is walked every frame.
    for (const auto& owned : world.people.list) {
        Person* q = owned.get();
        if (q == nullptr || q->removed || !q->modeEnemy || !q->dead || q->modeCounted) continue;
        q->modeCounted = true;
        s.kills += 1;
        // At style rank 4 the factor is 1.6, so a kill gives 80 points and a brain kill 160.
        s.score += int((float(world.styleRank()) * 0.15f + 1.0f) * (q->brainKill ? 100.0f : 50.0f));
        if (rngFloat(random) < 0.22f && q->hasAnyPart()) world.dropAmmoCrate(q->bodyPosition(world));
    }
    if (s.state != 0) {
        s.endTimer += dt;
        // Continues from the 06:00 at which the night stops and reaches 08:00 after 40 s.
        if (s.state == 1) world.environment().hour = std::min(6.0f + 0.05f * s.endTimer, 8.0f);
        return;
    }
    // Tested before the clock moves, so a player who is down in the frame that would bring the
    // dawn still loses.
    if (world.player.dead || world.isGodMode()) {
        s.state = 2;
        s.endTimer = 0.0f;
        keepKillRecord(world, s.kills);
        return;
    }
    // The factor is 1/52.5: one game hour lasts 52.5 s and the whole night 420 s.
    s.elapsed += dt * 0.01904762f;
    world.environment().hour = std::fmod(s.elapsed + 22.0f, 24.0f);
    const float p = nightProgress(s.elapsed);
    int alive = 0;
    for (const auto& owned : world.people.list)
        if (owned && !owned->removed && owned->modeEnemy && !owned->dead) alive += 1;
    s.spawnTimer -= dt;
    // At the cap the timer stays at or below zero, so a replacement comes in the first frame with
    // room for it.
    if (s.spawnTimer <= 0.0f && alive < nightZombieCap(p)) {
        spawnZombie(world, rngFloat(random) * 6.2831f, false);
        s.spawnTimer = nightSpawnInterval(p);
    }
    s.hordeTimer -= dt;
    if (s.hordeTimer <= 0.0f) {
        s.hordeTimer = nightHordeInterval(p);
        s.hordes += 1;
        const float a = rngFloat(random) * 6.2831f;
        // Hordes ignore the cap. Sharing the angle a makes the members arrive as one front.
        for (int i = 0, n = nightHordeSize(p); i < n; ++i) spawnZombie(world, a, true);
        if (nightWolvesJoin(p) && rngFloat(random) < 0.6f) {
            const int wolves = 2 + int(rngMod(random, 2));
            const glm::vec3 player = world.playerPosition();
            for (int i = 0; i < wolves; ++i) {
                const float b = a + rngFloat(random) * 0.6f - 0.3f;
                const float d = 24.0f + rngFloat(random) * 6.0f;
                glm::vec3 at = clampToMap(world, player + glm::vec3(std::cos(b), 0.0f, std::sin(b)) * d, 2.0f);
                // A wolf whose point falls in water is dropped without another try, so fewer than
                // the number drawn may appear.
                if (world.waterDepthAt(at.x, at.z) > 0.05f) continue;
                at.y = world.terrain.heightAt(at.x, at.z);
                world.spawnDog(at, true);
            }
        }
        // Placed 25 units away on the horde's side, so the sound tells the player where to look.
        const glm::vec3 growl = world.playerPosition() + glm::vec3(std::cos(a) * 25.0f, 7.5f, std::sin(a) * 25.0f);
        if (world.audio) world.audio->play(Sfx::zombie_growl, growl, 1.0f, 0.1f, 1.0f);
        world.showMessage("VIENE UNA HORDA", glm::vec3(0.95f, 0.35f, 0.2f), 1.1f);
    }
    if (s.elapsed >= 6.0f && !s.bossSpawned) {
        s.bossSpawned = true;
        const float a = rngFloat(random) * 6.2831f;
        glm::vec3 at = clampToMap(world, world.playerPosition() + glm::vec3(std::cos(a), 0.0f, std::sin(a)) * 28.0f, 4.0f);
        at.y = world.terrain.heightAt(at.x, at.z);
        world.spawnAbomination(at);
    }
    if (s.elapsed >= 8.0f) {
        // Leaving state 0 makes this block run once, so the bonus and the statistic are added a
        // single time.
        s.state = 1;
        s.endTimer = 0.0f;
        s.score += 1000;
        world.addStat("noches_sobrevividas", nullptr);
        keepKillRecord(world, s.kills);
        for (const auto& owned : world.people.list)
            if (owned && !owned->removed && owned->modeEnemy && owned->isZombie && !owned->dead && owned->hasAnyPart())
                world.ignitePerson(*owned);
    }
}

void NightMode::results(World&, Results& out) {
    out.won = status.state == 1;
    out.title = out.won ? tr("AMANECIÓ") : tr("TE COMIERON");
    out.reason = tr("Noche en el bosque");
    // The last step can carry elapsed slightly past 8, hence the limit.
    out.addRow("Horas sobrevividas", std::min(status.elapsed, 8.0f), ResultFormat::Hours, true);
    out.addRow("Hordas", status.hordes);
    out.addRow("Puntos", status.score, ResultFormat::Count, true);
}
