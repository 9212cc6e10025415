// The trench assault: the player's squad of ten takes the enemy's four lines one
// after the other. A line falls after 5 s with allies (or the player) in it and
// no enemy; its machine guns then turn to the player's side, the respawn moves
// up and the enemy falls back to the next line with a fresh reserve. Losing 120
// allies (each of the player's deaths is one) loses. At night parachute flares
// light the attacked line.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/localization.h"
#include "audio/Audio.h"
#include "modes/BattleModes.h"
#include "terrain/Environment.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr float kPi = 3.14159f;
// Both limits are half sizes measured from the centre, so a trench counts as 11 m deep in z and 92
// m wide in x. The tests against them are strict: a soldier exactly on the edge is outside.
constexpr float kTrenchDepth = 5.5f;  // |z - line z| inside a trench
constexpr float kTrenchReach = 46.0f;  // |x| inside a trench
// Distance in z between a gun and its gunner's seat. An enemy's seat is at the gun's z minus this,
// an ally's at the gun's z plus this, so the seat changes sides when the line is taken.
constexpr float kGunnerOffset = 0.85f;
const glm::vec3 kBlue(0.45f, 0.75f, 1.0f);
const glm::vec3 kRed(1.0f, 0.35f, 0.25f);

bool insideTrench(const glm::vec3& p, float lineZ) {
    return std::fabs(p.z - lineZ) < kTrenchDepth && std::fabs(p.x) < kTrenchReach;
}

bool near(const glm::vec2& a, const glm::vec2& b, float reach) { return glm::length(a - b) <= reach; }

// The vec2 holds x and z, so p.y is a depth on the map and the height comes from the terrain.
// Spots, seats and home points follow the same convention.
glm::vec3 onGround(const World& world, const glm::vec2& p) { return {p.x, world.terrain.heightAt(p.x, p.y), p.y}; }

}  // namespace

// ---------------------------------------------------------------------------
// Shared rules
// ---------------------------------------------------------------------------
bool disarmedSoldierExpires(float& unarmedTime) {
    // Adds a fixed 2 s instead of a frame time because both battle modes call it only on their
    // order tick, which comes every 2 s; calling it each frame would kill soldiers almost at once.
    // Twelve calls give 24, which is not yet over the limit, so the thirteenth one expires the
    // soldier. The caller sets the time back to zero while the soldier can use a weapon.
    unarmedTime += 2.0f;
    return unarmedTime > 24.0f;
}

// Clearing reachedHome matters as much as the new spot: the modes read that flag to decide who is
// due for another order, so a stale true would make them give a new one on the next frame.
void orderSoldier(Person& soldier, const glm::vec2& spot, bool hold, float yaw) {
    soldier.homePoint = spot;
    soldier.hasHomeHeading = hold;
    soldier.homeHeading = yaw;
    soldier.marchesHome = true;
    soldier.reachedHome = false;
}

// ---------------------------------------------------------------------------
// Set-up and soldiers
// ---------------------------------------------------------------------------
TrenchMode::TrenchMode(bool nightVariant) : night(nightVariant) {}

// Deals the firing positions of a line in turn and starts again after the last. With 3 spots the
// cursor runs 0, 1, 2 and is then 3, which the remainder brings back to 0. A line without spots
// answers its centre, and a line number out of range is clamped to 0..4 before it indexes the
// arrays.
glm::vec2 TrenchMode::nextSpot(int line) {
    line = std::clamp(line, 0, 4);
    const std::vector<glm::vec2>& spots = layout.firingPositions[line];
    if (spots.empty()) return {0.0f, layout.lineZ[line]};
    const int at = spotCursor[line] % int(spots.size());
    spotCursor[line] = at + 1;
    return spots[size_t(at)];
}

// The 5 cm above the terrain height keep the spawn point from lying exactly in the ground surface.
void TrenchMode::placeSpawnPoint(World& world, int line) {
    const glm::vec2 s = layout.lineSpawns[line];
    world.setSpawnPoint(glm::vec3(s.x, world.terrain.heightAt(s.x, s.y) + 0.05f, s.y));
}

void TrenchMode::setup(World& world) {
    // The mode is replaced by a new object so that counters, timers, cursors and flares of an
    // earlier battle are gone; the night variant is the one setting carried over. The layout is
    // emptied too, which is why the map has to be built before anything below reads it.
    const bool keepNight = night;
    *this = TrenchMode(keepNight);

    world.buildTrenchMap(layout);
    for (int line = 1; line <= 4; ++line)
        for (const glm::vec3& gun : layout.emplacements[line])
            world.spawnTurret(onGround(world, {gun.x, gun.z}), kPi, 1);
    world.scenario.halfMapSize = layout.halfSize - 6.0f;

    // Shuffles the spots of each line by swapping the last open place with a random one at or
    // before it. The cursor then deals them in random order without a repeat until the line is
    // used up. This must come before the first nextSpot call below.
    uint64_t& random = rng();
    for (std::vector<glm::vec2>& spots : layout.firingPositions)
        for (size_t n = spots.size(); n >= 2; --n) std::swap(spots[n - 1], spots[rngMod(random, uint32_t(n))]);

    placeSpawnPoint(world, 0);
    for (int i = 0; i < kSquad; ++i) {
        spawnAlly(world, true);
        glm::vec2 spot;
        if (i == 0 && !layout.emplacements[1].empty()) {
            const glm::vec3& gun = layout.emplacements[1][0];
            spot = glm::vec2(gun.x, gun.z - kGunnerOffset);
        } else {
            spot = nextSpot(1);
        }
        spawnEnemy(world, true, &spot);
    }
    std::printf("Trincheras: mapa de %.0f m, %d contra %d, %d lineas\n", double(layout.halfSize * 2.0f), kSquad, kSquad,
                4);
    std::fflush(stdout);
}

void TrenchMode::spawnAlly(World& world, bool atStart) {
    glm::vec2 at, target;
    if (atStart) {
        at = target = nextSpot(0);
    } else {
        uint64_t& random = rng();
        const int L = std::clamp(currentLine, 1, 4);
        const float r = rngFloat(random);
        const float z = L == 1 ? layout.alliedRearZ + r * 4.0f - 2.0f : layout.lineZ[L - 1] + 7.0f + r * 3.0f;
        const float x = rngFloat(random) * 56.0f - 28.0f;
        at = glm::vec2(x, z);
        target = nextSpot(L - 1);
    }
    Person* soldier = world.spawnTeamPerson(onGround(world, at), 6, 1, -1);
    if (soldier == nullptr) return;
    orderSoldier(*soldier, target, true, kPi);
    soldier->spreadFactor = 2.5f;
    // Keeps the count right until the next update recounts everyone. A failed spawn has returned
    // before this and adds nothing.
    alliesAlive += 1;
}

// A given spot is used as it is and does not advance the line's cursor. Reinforcements start about
// 16 m behind the attacked line, but the enemy rear limits how far back that can be, with a
// scatter of 1.5 m either way.
void TrenchMode::spawnEnemy(World& world, bool atStart, const glm::vec2* given) {
    const int L = attackedLine();
    const glm::vec2 spot = given != nullptr ? *given : nextSpot(L);
    glm::vec2 at = spot;
    if (!atStart) {
        uint64_t& random = rng();
        const float z = std::max(layout.enemyRearZ, layout.lineZ[L] - 16.0f) + rngFloat(random) * 3.0f - 1.5f;
        at = glm::vec2(rngFloat(random) * 60.0f - 30.0f, z);
    }
    Person* soldier = world.spawnTeamPerson(onGround(world, at), 2, 2, -1);
    if (soldier == nullptr) return;
    orderSoldier(*soldier, spot, true, 0.0f);
    enemiesAlive += 1;
}

// ---------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------
// An ally at a gun of the last taken line keeps it; the others hold that line
// while the player is still behind it, go for the attacked line when the
// player is close to it, or else advance 8 m ahead of him.
void TrenchMode::orderAlly(World& world, Person& ally, bool tick) {
    // The current line is 5 once all four are taken, so the last taken line ranges from 0, the
    // allies' own trench, to 4.
    const int L = std::clamp(currentLine, 1, 5);
    const int taken = L - 1;
    if (taken >= 1 && taken <= 4) {
        // The home point is compared, not the position, so an ally still walking to a gun is left
        // alone as well. Both sides of the gun are tested, the enemy's seat and the allied one.
        for (const glm::vec3& gun : layout.emplacements[taken]) {
            if (near(ally.homePoint, {gun.x, gun.z + kGunnerOffset}, 0.3f) ||
                near(ally.homePoint, {gun.x, gun.z - kGunnerOffset}, 0.3f))
                return;
        }
    }
    // Between ticks only an ally who has arrived gets past here; on a tick everyone's order is
    // looked at again.
    if (!tick && !ally.reachedHome) return;
    const int attacked = attackedLine();
    const float Z = layout.lineZ[attacked];
    // While the player is down the squad takes its bearings from the spawn point instead of from
    // him.
    const float P = world.playerDeadOrGodMode() ? world.scenario.spawnPoint.z : world.playerPosition().z;
    int holdLine = -1;
    // The attack runs toward smaller z. With the taken line at z 20 and the attacked one at z -20,
    // a player at z 18 keeps the squad in the taken line. At z 10 the squad goes ahead to z 2. At
    // z -8 the point ahead would be -16, past the trench edge at -14.5, so the squad is given
    // spots in the attacked line.
    if (P > layout.lineZ[std::min(taken, 4)] - 4.0f) {
        holdLine = std::min(taken, 4);
    } else if (P - 8.0f <= Z + kTrenchDepth) {
        holdLine = attacked;
    }
    if (holdLine < 0) {
        // Keeping the ally's own x preserves the width of the squad; only the depth follows the
        // player. No heading is held, so the ally is not taken for one holding a trench later.
        orderSoldier(ally, glm::vec2(ally.homePoint.x, P - 8.0f), false, kPi);
        return;
    }
    const float lineZ = layout.lineZ[holdLine];
    // An ally who already has a place in the right line keeps it, otherwise each tick would send
    // him to another one. The exception is an ally who has arrived in the attacked line: he gets
    // the next spot and so keeps moving along the trench.
    const bool holding = ally.hasHomeHeading && std::fabs(ally.homePoint.y - lineZ) < kTrenchDepth;
    if (holding && !(ally.reachedHome && holdLine == attacked)) return;
    orderSoldier(ally, nextSpot(holdLine), true, kPi);
}

void TrenchMode::update(World& world, float dt) {
    battleTime += dt;
    orderTimer -= dt;
    const bool tick = orderTimer <= 0.0f;
    if (tick) orderTimer = 2.0f;
    // Both counts are rebuilt in the pass below; spawns later in the same update add to them, so
    // the HUD sees the newcomers at once.
    alliesAlive = enemiesAlive = 0;

    // One pass over the soldiers.
    const float Z = layout.lineZ[attackedLine()];
    int alliesInside = 0, enemiesInside = 0;
    for (const PersonPtr& ptr : world.people.list) {
        Person* p = ptr.get();
        if (p == nullptr || p->removed || p->battleSide == 0) continue;
        const bool ally = p->battleSide == 1;
        if (p->dead) {
            // modeCounted lets a body count as a loss once, though it stays in the list for many
            // frames. After the end deaths are no longer added, which freezes the result.
            if (!p->modeCounted && !over) {
                p->modeCounted = true;
                (ally ? allyLosses : enemyLosses) += 1;
            }
            continue;
        }
        // A soldier who cannot use a weapon is neither counted as alive nor as being in the trench
        // and gets no orders. He can therefore not hold up a capture, and his place is open for a
        // reinforcement.
        if (!p->canUseWeapon()) {
            if (tick && disarmedSoldierExpires(p->unarmedTime)) p->die(world);
            continue;
        }
        p->unarmedTime = 0.0f;
        (ally ? alliesAlive : enemiesAlive) += 1;
        if (insideTrench(p->position, Z)) (ally ? alliesInside : enemiesInside) += 1;
        if (ally && !over) orderAlly(world, *p, tick);
    }

    // The player's deaths are allied losses, one each.
    const bool down = world.playerDeadOrGodMode();
    // Counted on the change from up to down; a player who stays down for many frames costs one.
    if (down && !playerWasDown && !over) allyLosses += 1;
    playerWasDown = down;
    if (!down && insideTrench(world.playerPosition(), Z)) alliesInside += 1;

    // The clean-up goes on after the battle has ended. A frame adds to endTimer once, either here
    // or in the check below, because both return.
    if (tick) {
        world.removeCorpsesOlderThan(60.0f);
        world.removeOldLooseObjects(90.0f);
        if (over) {
            endTimer += dt;
            return;
        }
        manGuns(world);
    }
    if (over) {
        endTimer += dt;
        return;
    }
    if (night) updateFlares(world, dt);

    // Tested before the capture, so a frame that could bring both ends in defeat.
    if (allyLosses >= kLossLimit) {
        over = true;
        won = false;
        std::printf("Trincheras: derrota en %.0f s, lineas tomadas %d\n", double(battleTime), currentLine - 1);
        std::fflush(stdout);
        return;
    }

    // The hold must be unbroken: one enemy stepping in, or the last ally leaving, sets the time
    // back to zero.
    if (enemiesInside == 0 && alliesInside > 0) {
        holdTimer += dt;
    } else {
        holdTimer = 0.0f;
    }
    // Returns at once because the counts of this frame still belong to the line just taken.
    if (holdTimer > 5.0f) {
        captureTrench(world);
        return;
    }

    // At most one soldier a side comes every 2.5 s. Allies come without a reserve, bounded by the
    // loss limit; enemies use up the reserve of the line.
    reinforceTimer -= dt;
    if (reinforceTimer <= 0.0f) {
        reinforceTimer = 2.5f;
        if (alliesAlive < kSquad) spawnAlly(world, false);
        if (enemiesAlive <= kSquad - 1 && enemyReserve > 0) {
            enemyReserve -= 1;
            spawnEnemy(world, false, nullptr);
        }
    }
}

void TrenchMode::captureTrench(World& world) {
    if (over || currentLine > 4) return;
    // The number of the fallen line is kept here because currentLine moves on before the spawn
    // point is placed.
    const int a = currentLine;
    static const char* const kTaken[4] = {"TRINCHERA A TOMADA", "TRINCHERA B TOMADA", "TRINCHERA C TOMADA",
                                          "TRINCHERA D TOMADA"};
    world.showMessage(tr(kTaken[a - 1]), kBlue, 1.2f);
    world.addStylePoints(150.0f);
    world.turnTurretsBetween(layout.lineZ[a] - 8.0f, layout.lineZ[a] + 8.0f);
    holdTimer = 0.0f;
    currentLine += 1;
    // After the last line no spawn point or orders follow. currentLine stays at 5, so the HUD and
    // results show four lines taken.
    if (a == 4) {
        over = true;
        won = true;
        std::printf("Trincheras: victoria en %.0f s, bajas aliadas %d, enemigas %d\n", double(battleTime), allyLosses,
                    enemyLosses);
        std::fflush(stdout);
        return;
    }
    placeSpawnPoint(world, a);
    int fighting = 0;
    for (const PersonPtr& ptr : world.people.list) {
        Person* p = ptr.get();
        if (p == nullptr || p->removed || p->dead || p->battleSide != 2) continue;
        // Survivors get spots in the next line but keep their heading settings. Disarmed ones fall
        // back too, yet do not count as fighting.
        orderSoldier(*p, nextSpot(currentLine), p->hasHomeHeading, p->homeHeading);
        if (p->canUseWeapon()) ++fighting;
    }
    // Tops the defenders up to 32 for the next line: 7 fighters bring a reserve of 25. With ten or
    // more the reserve stays at 22.
    enemyReserve = fighting < kSquad ? 32 - fighting : 22;
}

// Each gun of the attacked line wants an enemy behind it, each gun of the last
// taken line an ally (from within 30 m) in front of it.
void TrenchMode::manGuns(World& world) {
    const int L = attackedLine();
    for (int pass = 0; pass < 2; ++pass) {
        const int line = pass == 0 ? L : L - 1;
        if (line < 1) continue;
        const int side = pass == 0 ? 2 : 1;
        for (const glm::vec3& gun : layout.emplacements[line]) {
            if (!world.turretNear(gun)) continue;
            const glm::vec2 seat(gun.x, gun.z + (pass == 0 ? -kGunnerOffset : kGunnerOffset));
            Person* nearest = nullptr;
            // Enemies are taken from any distance. Allies have to be nearer than 30 m.
            float best = pass == 0 ? 1e9f : 30.0f;
            bool manned = false;
            for (const PersonPtr& ptr : world.people.list) {
                Person* p = ptr.get();
                if (p == nullptr || p->removed || p->dead || p->battleSide != side || !p->canUseWeapon()) continue;
                // A soldier whose home point is the seat counts as its gunner even while still on
                // the way; without this a second one would be sent on the next tick.
                if (near(p->homePoint, seat, 0.3f)) {
                    manned = true;
                    break;
                }
                const float d = glm::length(glm::vec2(p->position.x, p->position.z) - seat);
                if (d < best) {
                    best = d;
                    nearest = p;
                }
            }
            if (!manned && nearest != nullptr) orderSoldier(*nearest, seat, true, pass == 0 ? 0.0f : kPi);
        }
    }
}

void TrenchMode::updateFlares(World& world, float dt) {
    flareTimer -= dt;
    if (flareTimer <= 0.0f) {
        uint64_t& random = rng();
        flareTimer = 13.0f + rngFloat(random) * 6.0f;
        const glm::vec3 player = world.playerPosition();
        Flare flare;
        // The flare goes up within 14 m of the player's x, held inside 40 m of the centre, and 8
        // to 18 m on the player's side of the attacked line.
        flare.position.x = std::clamp(player.x + rngFloat(random) * 28.0f - 14.0f, -40.0f, 40.0f);
        flare.position.y = 2.0f;
        flare.position.z = layout.lineZ[attackedLine()] + 8.0f + rngFloat(random) * 10.0f;
        flares.push_back(flare);
        flaresLaunched += 1;
        if (world.audio) world.audio->play(Sfx::flares, flare.position, 0.6f, 0.1f, 1.0f);
    }
    FxRng& fx = fxRng();
    for (Flare& f : flares) {
        f.age += dt;
        // The climb slows from 17 m/s to 6.8 m/s at 1.6 s, which takes the flare from 2 m to about
        // 21 m. It then sinks at 1.6 m/s and is near 8 m when it goes out.
        if (f.age < 1.6f)
            f.position.y += (1.0f - 0.375f * f.age) * 17.0f * dt;
        else
            f.position.y -= 1.6f * dt;
        f.position.x += 0.5f * dt;
        // Three factors shape the light: a flicker between 0.76 and 1, a fade-out over the last
        // 1.5 s and a fade-in over the first 0.4 s. At age 9.25 s the fade-out stands at half. The
        // light is zero at 10 s, so removing the flare then causes no visible jump.
        const float I = (0.88f + 0.12f * std::sin(31.0f * f.age)) * std::clamp((10.0f - f.age) / 1.5f, 0.0f, 1.0f) *
                        std::clamp(f.age / 0.4f, 0.0f, 1.0f) * 9.0f;
        world.addFrameLight(f.position, glm::vec3(I, 0.93f * I, 0.78f * I), 62.0f);
        world.particles.spawnParticle(f.position, 0.7f * randomUnitVector(fx) - glm::vec3(0.0f, 1.2f, 0.0f),
                                      glm::vec3(1.0f, 0.95f, 0.8f), 0.03f + rngFloat(fx) * 0.03f, false, 1.0f, true,
                                      0.3f);
    }
    std::erase_if(flares, [](const Flare& f) { return f.age >= 10.0f; });
}

// ---------------------------------------------------------------------------
// Environment, HUD and results
// ---------------------------------------------------------------------------
void TrenchMode::adjustEnvironment(Environment& e) {
    // Storm is set only at night; by day it keeps the value it came with.
    if (night) {
        e.hour = 1.5f;
        e.clouds = 0.9f;
        e.rain = 0.45f;
        e.storm = 0.1f;
        e.wind = 0.35f;
        e.fog = 0.06f;
    } else {
        e.hour = 8.2f;
        e.clouds = 0.88f;
        e.rain = 0.18f;
        e.wind = 0.3f;
        e.fog = 0.05f;
    }
}

void TrenchMode::hudLine(World&, ModeHud& hud) {
    hud.title = tr(night ? "TRINCHERAS: NOCHE" : "TRINCHERAS");
    hud.teams.push_back({tr("ALIADOS"), alliesAlive, allyLosses, kBlue.r, kBlue.g, kBlue.b});
    // The enemy figure includes the reserve still to come while the battle runs, and only the
    // living afterwards.
    hud.teams.push_back({tr("ENEMIGOS"), enemiesAlive + (over ? 0 : enemyReserve), enemyLosses, kRed.r, kRed.g, kRed.b});
    hud.progress = currentLine - 1;
    hud.progressMax = 4;
    // The attacked line and its guns are marked only during the battle.
    if (over) return;
    static const char* const kNames[4] = {"TRINCHERA A", "TRINCHERA B", "TRINCHERA C", "TRINCHERA D"};
    const int line = attackedLine();
    hud.markers.push_back({glm::vec3(0.0f, 2.5f, layout.lineZ[line]), tr(kNames[line - 1]), kRed.r, kRed.g, kRed.b});
    for (const glm::vec3& gun : layout.emplacements[line])
        hud.markers.push_back({gun + glm::vec3(0.0f, 2.2f, 0.0f), tr("AMETRALLADORA"), kRed.r, kRed.g, kRed.b});
}

void TrenchMode::results(World&, Results& out) {
    out.won = won;
    out.title = tr(won ? "VICTORIA" : "DERROTA");
    out.reason = tr("Guerra de trincheras");
    out.addRow("Trincheras tomadas", currentLine - 1, ResultFormat::Count, true);
    out.addRow("Bajas enemigas", enemyLosses, ResultFormat::Count, true);
    out.addRow("Bajas aliadas", allyLosses);
}
