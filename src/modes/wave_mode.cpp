// The zombie waves: the rules as plain functions, then the mode's frame update,
// the start and end of a wave and where each enemy comes from.
#include "modes/WaveMode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "app/localization.h"
#include "audio/Audio.h"
#include "voxel/Random.h"
#include "world/World.h"

// ---------------------------------------------------------------------------
// Rules
// ---------------------------------------------------------------------------
int waveEnemyCount(int wave) { return 3 * (wave - 1) + 7; }

// Wave 1 waits 2.05 s between enemies and wave 10 waits 0.7 s; from wave 12 on the floor of 0.5 s
// holds.
float waveSpawnInterval(int wave) { return std::max(2.2f - 0.15f * float(wave), 0.5f); }

// True on waves 3, 6, 9 and so on until the caller records the wave, which limits it to one
// juggernaut per wave.
bool juggernautTurn(int wave, int lastJuggernautWave) {
    return wave >= 3 && wave % 3 == 0 && wave != lastJuggernautWave;
}

// One roll is checked against rising limits, so the order of the tests sets the shares. From wave
// 4 on they are 7 percent type 3, 8 percent type 4, 15 percent type 2, 28 percent type 1 and 42
// percent type 0. In wave 3 the first band falls to type 4.
int roomZombieType(int w, float r) {
    if (w >= 4 && r < 0.07f) return 3;
    if (w >= 3 && r < 0.15f) return 4;
    if (w >= 3 && r < 0.3f) return 2;
    if (w >= 2 && r < 0.58f) return 1;
    return 0;
}

// The same scheme with the limits a and b from the caller; b should lie between 0.15 and a, or a
// band vanishes. With 0.55 and 0.28, wave 3 gives 15 percent type 4, 13 percent type 2 and 27
// percent type 1.
int arenaZombieType(int w, float a, float b, float r) {
    if (w <= 2) return (w == 2 && r < a) ? 1 : 0;
    if (w >= 4 && r < 0.07f) return 3;
    if (r < 0.15f) return 4;
    if (r < b) return 2;
    if (r < a) return 1;
    return 0;
}

// A juggernaut is worth 1000 whether armed or not. An armed enemy killed by the head gives 150.
int waveKillPoints(bool juggernaut, bool armed, bool headKill) {
    int points = juggernaut ? 1000 : (armed ? 100 : 50);
    if (headKill) points += 50;
    return points;
}

bool outsideArena(const glm::vec3& p, float& timer, float dt) {
    const float d = std::sqrt(p.x * p.x + p.z * p.z);
    // A gateway is a strip 1.1 m to either side of the x or z axis, out to 22 m. At (20, 0, 0.5)
    // an enemy gets 15 s to come in; at (15, 0, 15) it gets 3 s. Being inside the 16 m circle at
    // normal height clears the time, which the caller keeps per enemy.
    const bool gateway = d < 22.0f && p.y < 3.0f && std::min(std::fabs(p.x), std::fabs(p.z)) < 1.1f;
    if (d < 16.0f && p.y > -1.0f && p.y < 3.0f)
        timer = 0.0f;
    else
        timer += dt;
    return timer > (gateway ? 15.0f : 3.0f);
}

// Turns two rolls into a bearing and a distance of 25 to 34 m. Near the map edge the clamp can
// bring the point closer than 25 m. The height is still the player's, so the caller has to put the
// point on the ground.
glm::vec3 ringSpawnPoint(const glm::vec3& player, float u, float v, float halfMapSize, float margin) {
    const float bearing = u * 6.2831853f;
    const float distance = 25.0f + 9.0f * v;
    const float limit = std::max(halfMapSize - margin, 0.0f);
    glm::vec3 p = player + glm::vec3(std::cos(bearing), 0.0f, std::sin(bearing)) * distance;
    p.x = std::clamp(p.x, -limit, limit);
    p.z = std::clamp(p.z, -limit, limit);
    return p;
}

// ---------------------------------------------------------------------------
// The mode
// ---------------------------------------------------------------------------
namespace {

// Caps the enemies alive at once; the rest of the wave waits in pending.
constexpr int kMaxAliveEnemies = 12;

float styleFactor(const World& world) { return float(world.styleRank()) * 0.15f + 1.0f; }

void keepMaxStat(World& world, const char* name, double value) {
    if (world.feedback.recordStats) world.feedback.stats.keepMax(name, value);
}

bool markedAlive(const Person& p) { return p.modeEnemy && !p.dead && !p.removed; }

}  // namespace

WaveMode::WaveMode(int variant) : variant_(variant) { status.active = true; }

// Only the status is reset; the variant is kept outside it and survives a restart.
void WaveMode::setup(World&) {
    status = WaveStatus{};
    status.active = true;
}

void WaveMode::countKills(World& world) {
    WaveStatus& s = status;
    for (PersonPtr& ptr : world.people.list) {
        Person* p = ptr.get();
        if (!p || p->removed || !p->modeEnemy || !p->dead || p->modeCounted) continue;
        // Marked before anything is awarded, since the body stays in the list and would score
        // again in the next update.
        p->modeCounted = true;
        s.kills += 1;
        if (variant_ == 2) world.exciteCrowd(p->brainKill ? 0.35f : 0.22f, 0.0f, -1.0f, false);
        if (p->isJuggernaut) {
            if (world.options.announcerOn) world.showMessage(tr("JUGGERNAUT ABATIDO"), glm::vec3(1.0f, 0.4f, 0.2f), 1.2f);
            world.addStylePoints(250.0f);
            if (world.feedback.recordStats) world.feedback.stats.add("juggernauts", 1.0);
        }
        if (p->brainKill) s.headshotKills += 1;
        // The style factor applies to the whole value and the fraction is dropped: at rank 1 a
        // plain kill gives 57, not 57.5.
        s.score += int(styleFactor(world) * float(waveKillPoints(p->isJuggernaut, p->isArmed, p->brainKill)));
        const float crateChance = p->isArmed ? 0.25f : 0.3f;
        if (rngFloat(rng()) < crateChance && p->hasAnyPart()) world.dropAmmoCrate(p->bodyPosition(world));
    }
}

void WaveMode::leashArena(World& world, float dt) {
    for (PersonPtr& ptr : world.people.list) {
        Person* p = ptr.get();
        if (!p || !markedAlive(*p) || !p->hasAnyPart()) continue;
        if (!outsideArena(p->bodyPosition(world), p->arenaTimer, dt)) continue;
        // The mark is taken off before the death so that countKills passes the body over. The
        // enemy goes back into pending instead, and a replacement comes through a gate.
        p->modeEnemy = false;
        p->die(world);
        status.pending += 1;
    }
    status.pending += world.takeWaveDogsWhere([dt](const glm::vec3& position, float& timer) {
        return outsideArena(position, timer, dt);
    });
}

// Dogs are not in the list of people, so they are counted separately; a wave would otherwise end
// with dogs still about.
int WaveMode::aliveEnemies(const World& world) const {
    int alive = world.countWaveDogs();
    for (const PersonPtr& p : world.people.list)
        if (p && markedAlive(*p)) ++alive;
    return alive;
}

void WaveMode::update(World& world, float dt) {
    WaveStatus& s = status;
    // Points grow by what the score has gained since the last update. As this runs before
    // countKills, a kill counted now turns into points in the next update.
    if (s.score > s.lastSeenScore) s.points += s.score - s.lastSeenScore;
    s.lastSeenScore = s.score;

    countKills(world);

    // State 0 is the break, 1 a running wave and 2 the end. The test on the state makes the
    // records be written once.
    if ((world.player.dead || world.god.godMode) && s.state != 2) {
        s.state = 2;
        keepMaxStat(world, "oleada_puntos_max", s.score);
        keepMaxStat(world, "oleada_max", s.wave);
    }

    if (s.state == 0) {
        // An open shop stops the break, so the next wave cannot start during a purchase.
        if (!world.shopIsOpen()) s.breakTimer -= dt;
        if (s.breakTimer <= 0.0f) startWave(world);
    } else if (s.state == 1) {
        // Runs before the count and the pending test, so an enemy taken out here is already due
        // again and the wave cannot be judged complete without it.
        if (variant_ == 2) leashArena(world, dt);
        const int alive = aliveEnemies(world);
        s.spawnTimer -= dt;
        if (s.pending >= 1) {
            // The timer keeps falling while the cap is reached, so the next enemy comes as soon as
            // a place is free.
            if (s.spawnTimer > 0.0f || alive >= kMaxAliveEnemies) return;
            spawnEnemy(world);
            s.pending -= 1;
            s.spawnTimer = waveSpawnInterval(s.wave);
            return;  // never judged complete in the update that spawned
        }
        if (alive == 0) completeWave(world);
    }
}

void WaveMode::startWave(World& world) {
    WaveStatus& s = status;
    s.wave += 1;
    // Needs the wave number already raised: wave 1 brings 7 enemies, wave 4 brings 16.
    s.pending = waveEnemyCount(s.wave);
    world.addBarricades(1, 4);
    s.state = 1;
    s.spawnTimer = 0.5f;
    if (variant_ == 2) {
        // The wave just begun does not count yet, so the record is the one before it.
        keepMaxStat(world, "arena_oleada_max", s.wave - 1);
        if (world.audio) world.audio->play(Sfx::arena_gong, std::nullopt, 0.9f, 0.02f, 1.0f);
        if (s.wave % 5 == 0) world.spawnGunship();
        world.exciteCrowd(0.0f, 0.8f, 0.0f, false);
        world.showMessage(std::string(tr("OLEADA ")) + std::to_string(s.wave), glm::vec3(1.0f, 0.8f, 0.35f), 1.3f);
    } else if (variant_ == 1) {
        keepMaxStat(world, "hospital_oleada_max", s.wave - 1);
        const std::vector<RoomRect>& rooms = world.indoor.roomLayout.rooms;
        if (s.wave % 5 == 0 && !rooms.empty()) {
            const glm::vec3 player = world.playerPosition();
            size_t farthest = 0;
            float best = -1.0f;
            for (size_t i = 0; i < rooms.size(); ++i) {
                const float cx = 0.5f * (rooms[i].x0 + rooms[i].x1), cz = 0.5f * (rooms[i].z0 + rooms[i].z1);
                const float d = std::hypot(cx - player.x, cz - player.z);
                if (d > best) best = d, farthest = i;
            }
            const RoomRect& r = rooms[farthest];
            world.spawnAbomination(glm::vec3(0.5f * (r.x0 + r.x1), world.indoor.roomLayout.floorY, 0.5f * (r.z0 + r.z1)));
        }
    }
}

// A room out of the player's sight at least 12 m away, else the farthest; a
// point inside it on the floor. Without rooms, a point on the ground in a ring
// around the player.
glm::vec3 WaveMode::roomSpawnPoint(World& world) const {
    uint64_t& random = rng();
    const std::vector<RoomRect>& rooms = world.indoor.roomLayout.rooms;
    if (rooms.empty()) {
        const float u = rngFloat(random), v = rngFloat(random);
        glm::vec3 p = ringSpawnPoint(world.playerPosition(), u, v, world.scenario.halfMapSize, 2.0f);
        p.y = world.terrain.heightAt(p.x, p.z);
        return p;
    }
    const float floorY = world.indoor.roomLayout.floorY;
    const glm::vec3 eye = world.eyePosition();
    std::vector<size_t> candidates;
    size_t farthest = 0;
    float best = -1.0f;
    for (size_t i = 0; i < rooms.size(); ++i) {
        const glm::vec3 centre(0.5f * (rooms[i].x0 + rooms[i].x1), floorY + 1.2f, 0.5f * (rooms[i].z0 + rooms[i].z1));
        const glm::vec3 to = centre - eye;
        const float d = glm::length(to);
        if (d > best) best = d, farthest = i;
        // Also keeps the distance away from zero, by which the ray direction is divided next.
        if (d < 12.0f) continue;
        RayHit hit;
        // A hit between the eye and the room's centre, 1.2 m above the floor, means the view is
        // blocked, which makes the room a candidate.
        if (world.physics.rayCast(eye, to / d, d, hit, BodyFilter{}, RayMask::StaticAndMoving)) candidates.push_back(i);
    }
    const size_t pick = candidates.empty() ? farthest : candidates[rngMod(random, uint32_t(candidates.size()))];
    const RoomRect& r = rooms[pick];
    // The corners may come in either order, hence min and max. Half a metre is kept from each
    // wall.
    const float minX = std::min(r.x0, r.x1) + 0.5f, maxX = std::max(r.x0, r.x1) - 0.5f;
    const float minZ = std::min(r.z0, r.z1) + 0.5f, maxZ = std::max(r.z0, r.z1) - 0.5f;
    const float u = rngFloat(random), v = rngFloat(random);
    return glm::vec3(minX + (maxX - minX) * u, floorY, minZ + (maxZ - minZ) * v);
}

void WaveMode::spawnEnemy(World& world) {
    uint64_t& random = rng();
    WaveStatus& s = status;
    const int w = s.wave;
    const bool juggernaut = juggernautTurn(w, s.lastJuggernautWave);
    // Recorded as soon as the turn is taken, so the remaining spawns of this wave are ordinary
    // ones.
    if (juggernaut) s.lastJuggernautWave = w;

    Person* spawned = nullptr;
    const std::vector<glm::vec3>& gates = world.indoor.arenaGates;
    if (variant_ == 2 && !gates.empty()) {
        const uint32_t count = uint32_t(gates.size());
        uint32_t index = rngMod(random, count);
        // A gate within 8 m of the player is swapped for the one two places on: of four gates, 3
        // becomes 1.
        if (glm::length(gates[index] - world.eyePosition()) < 8.0f) index = (index + 2) % count;
        const float jx = rngFloat(random) - 0.5f, jz = rngFloat(random) - 0.5f;
        const glm::vec3 point = gates[index] + glm::vec3(jx, 0.0f, jz);
        // The chance of a weapon grows from 15 percent in wave 1 to 45 percent from wave 7 on.
        const bool armed = rngFloat(random) < std::min(0.1f + 0.05f * float(w), 0.45f);
        int zombieType = 0;
        bool junkie = false;
        if (!armed) {
            zombieType = arenaZombieType(w, 0.55f, 0.28f, rngFloat(random));
            if (w >= 2 && rngFloat(random) < 0.2f) junkie = true;
        }
        if (juggernaut) {
            spawned = world.spawnJuggernaut(point);
        } else if (w >= 2 && rngFloat(random) < 0.18f && world.spawnWaveDog(point)) {
            // A dog has no person to mark, so it leaves here; aliveEnemies finds it through the
            // dog count. If no dog could be made, the next branch makes a person instead.
            return;
        } else {
            spawned = world.spawnPerson(!armed && !junkie, point, armed, zombieType, junkie ? 4 : -1);
            if (spawned && junkie) spawned->alertTo(world.playerPosition());
        }
    } else {
        const glm::vec3 point = roomSpawnPoint(world);
        // Weapons appear only in variant 0, from 30 percent in wave 1 to 60 percent from wave 7
        // on.
        const bool armed = variant_ == 0 && rngFloat(random) < std::min(0.25f + 0.05f * float(w), 0.6f);
        const int zombieType = armed ? 0 : roomZombieType(w, rngFloat(random));
        if (juggernaut) {
            spawned = world.spawnJuggernaut(point);
        } else if (w >= 2 && rngFloat(random) < 0.18f && world.spawnWaveDog(point)) {
            return;
        } else if (armed && w >= 5 && rngFloat(random) < 0.25f) {
            spawned = world.spawnShielder(point);
        } else if (variant_ == 1 && zombieType == 0) {
            spawned = world.spawnPatient(point);
        } else {
            spawned = world.spawnPerson(!armed, point, armed, zombieType, -1);
        }
    }
    // The mark goes on the person just made; a spawn that failed marks nobody.
    if (spawned) {
        spawned->modeEnemy = true;
        spawned->huntsPlayer = true;
    }
}

void WaveMode::completeWave(World& world) {
    uint64_t& random = rng();
    WaveStatus& s = status;
    world.extendSlowMotion(1.2f);
    world.announce("wave", true);
    world.showMessage(std::string(tr("OLEADA ")) + std::to_string(s.wave) + tr(" COMPLETA"), glm::vec3(0.5f, 1.0f, 0.5f),
                      1.1f);
    // Wave 4 pays 1000. The next update turns the gain into points, in time for the break.
    s.score += 250 * s.wave;
    keepMaxStat(world, "oleada_max", s.wave);
    // Back to the break, where update counts down the 10 s and starts the next wave.
    s.state = 0;
    s.breakTimer = 10.0f;
    world.fullHeal();
    if (variant_ == 2) {
        static constexpr std::array<int, 17> kDrops = {1, 2, 10, 11, 12, 13, 7, 9, 4, 5, 16, 15, 14, 17, 18, 19, 20};
        for (int i = 0; i < 2; ++i) {
            const float x = rngFloat(random) * 5.0f - 2.5f, z = rngFloat(random) * 5.0f - 2.5f;
            world.dropWeaponPickup(kDrops[rngMod(random, uint32_t(kDrops.size()))], glm::vec3(x, 1.5f, z));
        }
        const float x = rngFloat(random) * 4.0f - 2.0f, z = rngFloat(random) * 4.0f - 2.0f;
        world.dropAmmoCrate(glm::vec3(x, 0.5f, z));
        world.exciteCrowd(1.0f, 1.0f, 0.9f, true);
    }
    world.addGrenades(1, 5);
}

void WaveMode::results(World&, Results& out) {
    static constexpr const char* kNames[] = {"Oleadas: CQB nocturno", "Oleadas: hospital", "Arena gore"};
    // The waves have no last one; the game ends with the player's fall, so there is no victory to
    // report.
    out.won = false;
    out.title = tr("FIN DE LA PARTIDA");
    out.reason = tr(kNames[std::clamp(variant_, 0, 2)]);
    out.addRow("Oleada alcanzada", status.wave, ResultFormat::Count, true);
    out.addRow("Puntos", status.score, ResultFormat::Count, true);
}
