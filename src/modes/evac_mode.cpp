// The city evacuation: the helipad's choice, kill accounting, zombies up the
// streets, the helicopter's approach, wait and departure, the flare and the
// boarding.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "app/localization.h"
#include "modes/EvacMode.h"
#include "people/Person.h"
#include "voxel/Random.h"
#include "world/World.h"

// Runs an escape mission as a small state machine kept in status: state 0 counts down, 1 flies the
// helicopter in, 2 holds it over the roof, 3 is the boarded win and 4 the loss. setup has to run
// first, because it picks the helipad that the approach, the boarding test and the flare are
// measured from. An update counts dead enemies, then spawns zombies while the state is at most 2,
// then advances the mission, so spawning sees the previous frame's countdown. The free functions
// hold the rules as plain arithmetic, and results reads the final state.
float evacProgress(float countdown) { return std::clamp(1.0f - countdown / kEvacWait, 0.0f, 1.0f); }
// The cast drops the fraction: the cap is 10 at the start, 19 at p = 0.5 and 28 at the end.
int evacZombieCap(float p) { return 10 + int(18.0f * p); }
// A straight blend from 2.6 s down to 0.8 s between spawns; p = 0.5 gives 1.7 s.
float evacSpawnInterval(float p) { return (1.0f - p) * 2.6f + p * 0.8f; }

// Type 1 is tested first, so a low runnerDraw wins whatever bloaterDraw says. Up to and including
// p = 0.4 the result is always 0.
int evacZombieType(float p, float runnerDraw, float bloaterDraw) {
    if (p > 0.4f && runnerDraw < 0.35f) return 1;
    if (p > 0.6f && bloaterDraw < 0.12f) return 2;
    return 0;
}

// Two legs that meet at t = 9: the first ends 9 m above the pad, exactly where the second begins
// its descent to 1.4 m.
glm::vec3 evacApproachPosition(const glm::vec3& helipad, float t) {
    if (t < 9.0f) {
        const float u = t / 9.0f;
        // Smoothstep has zero slope at both ends, so the flight eases in and out instead of
        // jerking; u = 0.5 gives 0.5.
        const float s = (3.0f - 2.0f * u) * u * u;
        const glm::vec3 from = helipad + glm::vec3(80.0f, 40.0f, 80.0f);
        return from + (helipad + glm::vec3(0.0f, 9.0f, 0.0f) - from) * s;
    }
    // The descent takes 4 s, so t = 11 gives o = 0.5 and a height of 5.2 m. The clamp holds 1.4 m
    // from t = 13 on.
    const float o = std::clamp((t - 9.0f) * 0.25f, 0.0f, 1.0f);
    return helipad + glm::vec3(0.0f, 9.0f + (1.4f - 9.0f) * o, 0.0f);
}

bool evacCanBoard(const glm::vec3& player, const glm::vec3& helipad) {
    // Height is tested apart from ground distance, so standing in the street directly below a high
    // roof does not count as boarding.
    const float across = std::hypot(player.x - helipad.x, player.z - helipad.z);
    return across < kEvacBoardReach && std::fabs(player.y - helipad.y) < kEvacBoardHeight;
}

// Searches outward and stops at the first ring holding a roof with two or more floors. Failing
// that it takes the highest roof seen, and with no roof at all the given point; in both of those
// cases choice.fallback stays true.
HelipadChoice chooseHelipad(int32_t bx, int32_t bz, int32_t blocksX, int32_t blocksZ, const RoofSpotsOf& spots,
                            const glm::vec3& fallback, uint64_t& random) {
    HelipadChoice choice;
    choice.point = fallback;
    choice.fallback = true;
    bool anyRoof = false;
    glm::vec3 highest(0.0f);
    std::vector<CityWorldRoofSpot> found;
    // Ring 4 takes the blocks 3 and 4 away; each later ring only its own edge.
    const int32_t farthest = std::max({bx, bz, blocksX - 1 - bx, blocksZ - 1 - bz, 4});
    for (int32_t ring = 4; ring <= farthest; ++ring) {
        const int32_t inner = ring == 4 ? 3 : ring;
        float bestScore = -1.0f;
        for (int32_t i = -ring; i <= ring; ++i)
            for (int32_t j = -ring; j <= ring; ++j) {
                // The larger of the two offsets is the ring number, so this skips the blocks
                // nearer than the current ring.
                if (std::max(std::abs(i), std::abs(j)) < inner) continue;
                const int32_t x = bx + j, z = bz + i;
                if (x < 0 || z < 0 || x >= blocksX || z >= blocksZ) continue;
                // found is reused and not cleared here, so spots has to replace its contents, or
                // earlier roofs would be scored again.
                spots(x, z, found);
                for (const CityWorldRoofSpot& s : found) {
                    if (!anyRoof || s.point.y > highest.y) highest = s.point;
                    anyRoof = true;
                    if (s.floors < 2) continue;
                    // A floor is worth 10 and the draw at most 5, so a taller roof in the ring
                    // wins and chance only decides between equals: two floors score 20 to 25,
                    // three floors 30 to 35.
                    const float score = rngFloat(random) * 5.0f + float(s.floors) * 10.0f;
                    if (score > bestScore) {
                        bestScore = score;
                        choice.point = s.point;
                    }
                }
            }
        // bestScore is still -1 when no roof in this ring had enough floors, and the search then
        // widens.
        if (bestScore >= 0.0f) {
            choice.ring = ring;
            choice.fallback = false;
            return choice;
        }
    }
    if (anyRoof) choice.point = highest;
    return choice;
}

EvacMode::EvacMode() { reset(); }

void EvacMode::reset() {
    status = EvacStatus();
    status.active = true;
}

void EvacMode::setup(World& world) {
    reset();
    const glm::vec3 spawn = world.scenario.spawnPoint;
    for (const auto& owned : world.people.list)
        if (owned && !owned->removed && !owned->isZombie) owned->alertTo(spawn);

    const Terrain& terrain = world.terrain;
    const float block = float(kCityBlockCell) * terrain.voxelSize;
    // floor, unlike a plain cast, keeps a spawn just outside the terrain's low edge from landing
    // in block 0.
    const auto bx = int32_t(std::floor((spawn.x - terrain.origin.x) / block));
    const auto bz = int32_t(std::floor((spawn.z - terrain.origin.z) / block));
    const HelipadChoice pad = chooseHelipad(
        bx, bz, terrain.nx / kCityBlockCell, terrain.nz / kCityBlockCell,
        [&terrain](int32_t x, int32_t z, std::vector<CityWorldRoofSpot>& out) { terrain.cityRoofSpots(x, z, out); },
        spawn, rng());
    status.helipad = pad.point;

    world.clearRooms();
    // The same offset as the approach's starting point, so the helicopter does not jump when state
    // 1 begins.
    status.helicopter = status.helipad + glm::vec3(80.0f, 40.0f, 80.0f);
    world.setEvacHelicopter(false, status.helicopter, status.helipad, 0.0f);
    std::printf("Evacuacion: helipuerto en (%.0f, %.1f, %.0f)\n", double(status.helipad.x), double(status.helipad.y),
                double(status.helipad.z));
}

void EvacMode::update(World& world, float dt) {
    uint64_t& random = rng();
    for (const auto& owned : world.people.list) {
        Person* q = owned.get();
        // modeCounted makes a body count once, however long it stays in the list.
        if (q == nullptr || q->removed || !q->modeEnemy || !q->dead || q->modeCounted) continue;
        q->modeCounted = true;
        status.kills += 1;
        if (rngFloat(random) < 0.2f && q->hasAnyPart()) world.dropAmmoCrate(q->bodyPosition(world));
    }
    if (status.state <= 2) spawnZombies(world, dt);
    runEvacuation(world, dt);
}

void EvacMode::spawnZombies(World& world, float dt) {
    uint64_t& random = rng();
    const float p = evacProgress(status.countdown);
    int alive = 0;
    for (const auto& owned : world.people.list)
        if (owned && !owned->removed && owned->modeEnemy && !owned->dead) alive += 1;
    // The timer keeps falling while the cap is full, so a replacement comes on the first frame
    // with room.
    status.spawnTimer -= dt;
    if (status.spawnTimer > 0.0f || alive >= evacZombieCap(p)) return;
    // Restarted before the spawn is tried, so a failed spawn also waits the full interval.
    status.spawnTimer = evacSpawnInterval(p);

    const glm::vec3 player = world.playerPosition();
    const bool alongZ = rngFloat(random) < 0.5f;
    const float across = alongZ ? player.x : player.z;
    const float along = alongZ ? player.z : player.x;
    // Rounds to the nearest multiple of the block size, shifts by one block down, none or one up,
    // then scatters by up to 2.5 m either way.
    const float line = (std::round(across / kCityBlockMetres) + float(int(rngMod(random, 3)) - 1)) * kCityBlockMetres +
                       rngFloat(random) * 5.0f - 2.5f;
    const float distance = 34.0f + rngFloat(random) * 12.0f;
    const float sign = rngFloat(random) < 0.5f ? -1.0f : 1.0f;
    const float at = along + distance * sign;
    glm::vec3 point = alongZ ? glm::vec3(line, player.y, at) : glm::vec3(at, player.y, line);
    if (std::hypot(point.x - player.x, point.z - player.z) <= 15.0f) return;
    // Until here point.y held the player's height; the query starts at y = 1 even when the player
    // is up on a roof.
    point.y = world.terrain.groundBelow(glm::vec3(point.x, 1.0f, point.z));
    const float runnerDraw = rngFloat(random);
    const float bloaterDraw = rngFloat(random);
    Person* zombie = world.spawnPerson(true, point, false, evacZombieType(p, runnerDraw, bloaterDraw), -1);
    if (zombie != nullptr) {
        // modeEnemy is what the cap and the kill count look for; without it the zombie would be
        // invisible to both.
        zombie->modeEnemy = true;
        zombie->huntsPlayer = true;
    }
}

void EvacMode::runEvacuation(World& world, float dt) {
    EvacStatus& s = status;
    uint64_t& random = rng();
    // God mode counts as dead throughout this mission.
    const bool dead = world.player.dead || world.isGodMode();
    const glm::vec3 sky(0.4f, 0.9f, 1.0f);
    if (s.state == 0) {
        s.countdown -= dt;
        // Death is tested before the countdown, so dying on the frame it runs out is still a loss.
        if (dead) {
            s.state = 4;
            s.reason = "Te comieron antes de que llegara";
        } else if (s.countdown <= 0.0f) {
            s.state = 1;
            s.approachTime = 0.0f;
            world.showMessage(tr("LLEGA EL HELICOPTERO"), sky, 1.2f);
            if (world.audio) world.audio->play(Sfx::radio_beep, std::nullopt, 0.9f, 0.02f, 1.0f);
        }
    } else if (s.state == 1) {
        s.approachTime += dt;
        s.helicopter = evacApproachPosition(s.helipad, s.approachTime);
        if (s.approachTime >= kEvacApproach) {
            s.state = 2;
            s.roofTimer = kEvacRoofWait;
            world.showMessage(tr("EL HELICOPTERO ESPERA EN EL TECHO"), sky, 1.0f);
        }
        // Tested after the arrival, so a death on that same frame overrides state 2.
        if (dead) {
            s.state = 4;
            s.reason = "Te comieron";
        }
    } else if (s.state == 2) {
        s.roofTimer -= dt;
        s.helicopter = s.helipad + glm::vec3(0.0f, 1.4f + 0.05f * std::sin(2.0f * world.time.clock), 0.0f);
        // Rate times dt is the chance per frame: 20 a second at dt = 0.02 is 0.4, with at most one
        // puff a frame.
        if (rngFloat(random) < 20.0f * dt)
            world.particles.spawnParticle(
                s.helipad + glm::vec3(rngFloat(random) * 6.0f - 3.0f, 0.1f, rngFloat(random) * 6.0f - 3.0f),
                glm::vec3(rngFloat(random) * 6.0f - 3.0f, 0.3f, rngFloat(random) * 6.0f - 3.0f), glm::vec3(0.55f),
                0.04f, false, -0.05f, false, 1.0f);
        if (dead) {
            s.state = 4;
            s.endTimer = 0.0f;
            s.reason = "Te comieron";
        } else if (evacCanBoard(world.playerPosition(), s.helipad)) {
            // Boarding is tested before the timer, so reaching the helicopter on the last frame
            // still wins.
            s.state = 3;
            s.endTimer = 0.0f;
            world.addStat("evacuaciones", nullptr);
            if (world.feedback.recordStats) world.feedback.stats.keepMax("evac_bajas_max", s.kills);
            world.leaveAllVehicles();
        } else if (s.roofTimer <= 0.0f) {
            s.state = 4;
            s.endTimer = 0.0f;
            s.reason = "El helicoptero se fue sin vos";
        }
    } else {
        s.endTimer += dt;
        // approachTime stays 0 if the player dies during the countdown, and the helicopter then
        // never moves. Otherwise its departure speed builds up over 2 s.
        if (s.approachTime > 0.0f) s.helicopter += glm::vec3(8.0f, 6.0f, 3.0f) * dt * std::min(s.endTimer * 0.5f, 1.0f);
        if (s.state == 3) world.teleportPlayer(s.helicopter - glm::vec3(0.0f, 1.2f, 0.0f));
    }
    // Reads the state after the changes above, so the flare stops on the very frame the mission is
    // decided.
    if (s.state == 1 || s.state == 2) {
        if (rngFloat(random) < 30.0f * dt)
            world.particles.spawnParticle(
                s.helipad + randomUnitVector(random) * 0.15f + glm::vec3(0.0f, 0.1f, 0.0f),
                randomUnitVector(random) * 0.3f + glm::vec3(0.0f, 1.0f + rngFloat(random), 0.0f),
                glm::vec3(0.95f, 0.15f, 0.1f), 0.03f + rngFloat(random) * 0.03f, false, -0.25f, false,
                2.0f + rngFloat(random) * 1.5f);
        world.addFrameLight(s.helipad + glm::vec3(0.0f, 0.4f, 0.0f), glm::vec3(4.0f, 0.6f, 0.4f), 10.0f);
    }
    if (world.audio) {
        // Volume falls in a straight line to silence at 110 m; at 55 m near is 0.5 and the loop
        // plays at 0.45.
        const float near = std::clamp(1.0f - glm::distance(world.eyePosition(), s.helicopter) / 110.0f, 0.0f, 1.0f);
        world.audio->setLoop(Sfx::helicopter, s.state > 0, 0.9f * near, 1.0f);
    }
    world.setEvacHelicopter(s.state > 0, s.helicopter, s.state == 1 ? s.helipad : world.playerPosition(), dt);
}

void EvacMode::results(World&, Results& out) {
    out.won = status.state == 3;
    out.title = out.won ? tr("EVACUADO") : tr("NO LLEGASTE");
    // status.reason holds the Spanish text and is translated only here.
    out.reason = out.won ? tr("Te subiste al helicóptero") : trString(status.reason);
    out.addRow("Zombies abatidos", status.kills, ResultFormat::Count, true);
}
