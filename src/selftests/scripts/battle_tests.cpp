// Scenario tests of the battles:
//   "--wartest"         (war) a report every 5 s, the front from the air and the
//                       ground, the war forced to its end and its results;
//   "--warrpgtest"      (war) the player in a tank against an enemy rocket gunner,
//                       then on foot; without a tank it says so and ends;
//   "--trenchtest"      (trench by day) a report every 5 s, the lines from three
//                       cameras, the player out of the trench, every line taken
//                       and the results;
//   "--trenchnighttest" (trench at night) the nests, the flares, a grenade thrown
//                       back, line A's gunner, the captured gun in the player's hands;
//   "--perftest"        (war) the frame profiler's sections every 5 s.
// The lines carry what is expected; the runs end once their last line is printed.
#include "selftests/scripts/battle_tests.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "modes/BattleModes.h"
#include "people/Person.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "world/FrameProfiler.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {

constexpr int kRpg = 23;

void fixedCamera(World& world, const glm::vec3& eye, const glm::vec3& target) {
    world.setFixedCamera(true, eye, target);
}

// The people's mean milliseconds per fixed step since the last call (0 without
// steps); the sums start again.
double takePeopleTime(World& world) {
    SelfTestState& s = world.selfTest;
    const double mean = s.peopleUpdateSteps > 0 ? s.peopleUpdateMs / double(s.peopleUpdateSteps) : 0.0;
    s.peopleUpdateMs = 0.0;
    s.peopleUpdateSteps = 0;
    return mean;
}

// Fills a results record and prints over, built, title and rows through `format`
// (and the lines taken when `taken` is not negative).
void printResults(World& world, const char* format, int taken) {
    Results results;
    const bool built = world.buildResults(results);
    const int over = world.isGameOver() ? 1 : 0;
    if (taken >= 0)
        std::printf(format, over, built ? 1 : 0, results.title.c_str(), int(results.rows.size()), taken);
    else
        std::printf(format, over, built ? 1 : 0, results.title.c_str(), int(results.rows.size()));
    std::fflush(stdout);
}

float ground(const World& world, float x, float z) { return world.terrain.heightAt(x, z); }

// The lane of the tank and the rocket gunner: x = 84 (the tank at z = 40, the
// gunner 55 m down the z axis) unless the battlefield's hills hide the hull
// from the gunner's eye there; then the nearest lane, in steps of 6 m toward
// the middle and outward, over which the ground stays below that sight line.
float rocketLaneX(const World& world) {
    const auto clear = [&](float x) {
        const float eye = ground(world, x, -15.0f) + 1.6f;
        const float hull = ground(world, x, 40.0f) + 1.6f;
        for (float z = -13.0f; z <= 37.0f; z += 0.5f) {
            const float line = eye + (hull - eye) * (z + 15.0f) / 55.0f;
            if (ground(world, x, z) > line - 0.4f) return false;
        }
        return true;
    };
    for (const float x : {84.0f, 78.0f, 90.0f, 72.0f, 66.0f, 60.0f, 54.0f, 48.0f})
        if (clear(x)) return x;
    return 84.0f;
}

}  // namespace

// ---------------------------------------------------------------------------
// War
// ---------------------------------------------------------------------------
bool warTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    static int reports = 0;
    static float worstDt = 0.0f;
    const auto [c, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/war", shots, Invulnerable::Yes);
    auto* war = dynamic_cast<WarMode*>(world.gameMode());
    if (war == nullptr) {
        std::printf("guerra: el modo no esta activo\n");
        return true;
    }
    if (elapsed > 1.0) worstDt = std::max(worstDt, ctx.dt);
    if (elapsed >= 5.0 * (reports + 1)) {
        reports += 1;
        const glm::vec3 P = world.playerPosition();
        int far = 0;
        for (const PersonPtr& p : world.people.list)
            if (p && !p->removed && !p->dead && glm::length(p->position - P) > 55.0f) ++far;
        const double npc = takePeopleTime(world);
        std::printf("guerra %2.0f s: aliados %d (bajas %d)  enemigos %d (bajas %d)  gente %d (lejos %d)  objetos %d "
                    "(dibujados %d)  %.0f fps  peor cuadro %.0f ms  npc %.2f ms\n",
                    elapsed, war->alliesAlive, war->allyLosses, war->enemiesAlive, war->enemyLosses,
                    int(world.people.list.size()), far, int(world.objects.size()), world.renderWalk.drawnObjects,
                    double(ctx.fps), double(worstDt) * 1000.0, npc);
        std::fflush(stdout);
        worstDt = 0.0f;
    }
    if (crossed(1.0)) shot("base");
    if (crossed(11.0)) fixedCamera(world, glm::vec3(46.0f, 34.0f, 8.0f), glm::vec3(0.0f));
    if (crossed(12.0)) shot("frente_aire");
    if (crossed(21.0)) fixedCamera(world, glm::vec3(-14.0f, 3.0f, 30.0f), glm::vec3(0.0f, 1.5f, 0.0f));
    if (crossed(22.0)) shot("frente_piso");
    if (crossed(26.0)) {
        fixedCameraOff(world);
        // Together exactly the war's limit: the mode ends on its next update.
        war->allyLosses = 497;
        war->enemyLosses = 503;
    }
    if (crossed(33.0)) {
        printResults(world, "guerra: termino=%d resumen=%d titulo=\"%s\" filas=%d\n", -1);
        shot("resumen");
    }
    return elapsed > 33.5;
}

// ---------------------------------------------------------------------------
// War, the tank against a rocket gunner
// ---------------------------------------------------------------------------
bool warRpgTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    static Ref<World::Vehicle> tank;
    static Ref<Person> gunner;
    static int cameraState = 0;
    static int firedBase = 0, atPlayerBase = 0;
    static float hitHealth = -1.0f;
    static bool noTankTold = false;
    static float laneX = 84.0f;
    const auto [c, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/warrpg", shots);
    World::RocketState& rockets = world.rocketSide;

    if (crossed(1.0)) {
        laneX = rocketLaneX(world);
        std::printf("guerra rpg: carril x=%.0f\n", double(laneX));
        int deployed = 0;
        for (const PersonPtr& p : world.people.list)
            if (p && !p->removed && !p->dead && p->battleSide == 2 && p->weaponId == kRpg) ++deployed;
        std::printf("guerra rpg: enemigos con RPG desplegados=%d\n", deployed);
        tank = Ref<World::Vehicle>(
            world.spawnTank(glm::vec3(laneX, ground(world, laneX, 40.0f) + 0.3f, 40.0f), 3.14159f));
        if (tank) world.enterVehicle(*tank.get());
        gunner = Ref<Person>(
            world.spawnTeamPerson(glm::vec3(laneX, ground(world, laneX, -15.0f) + 0.3f, -15.0f), 2, 2, kRpg));
        firedBase = rockets.personRocketsFired;
        atPlayerBase = rockets.personRocketsNearPlayer;
        const bool inTank = world.drivenTank && world.drivenTank->isTank;
        std::printf("guerra rpg: en el tanque=%d, tirador con RPG=%d\n", inTank ? 1 : 0,
                    gunner && gunner->weaponId == kRpg ? 1 : 0);
        std::fflush(stdout);
    }
    if (elapsed < 1.1) return false;
    if (!tank) {
        // Without a tank there is nothing to watch: say so and end at the run's
        // own end instead of waiting for the window to close.
        if (!noTankTold) {
            noTankTold = true;
            std::printf("guerra rpg: no se pudo crear el tanque, no hay nada que medir\n");
            std::fflush(stdout);
        }
        return elapsed > 33.3;
    }
    world.selfTest.playerInvulnerable = true;

    if (cameraState == 0 && rockets.personRocketsFired > firedBase) {
        std::printf("guerra rpg: primer RPG a los %.1f s\n", elapsed - 1.0);
        cameraState = 1;
    }
    if (cameraState == 1) {
        const float g = ground(world, laneX, 12.0f) + 0.3f;
        fixedCamera(world, glm::vec3(laneX - 18.0f, g + 4.0f, 12.0f), glm::vec3(laneX, g + 1.0f, 12.0f));
        shot("rpg_al_tanque");
        cameraState = 2;
    } else if (cameraState == 2) {
        fixedCameraOff(world);
        cameraState = 3;
    }
    if (hitHealth < 0.0f && tank->health < 100.0f) {
        hitHealth = tank->health;
        std::printf("guerra rpg: tanque golpeado, vida=%.0f\n", double(hitHealth));
        shot("impacto_desde_adentro");
    }
    if (crossed(19.0)) {
        std::printf("guerra rpg: en 18 s tiraron %d RPG (%d al tanque), tanque vida=%.0f destruido=%d\n",
                    rockets.personRocketsFired - firedBase, rockets.personRocketsNearPlayer - atPlayerBase,
                    double(tank->health), tank->destroyed ? 1 : 0);
        world.leaveAllVehicles();
        firedBase = rockets.personRocketsFired;
        atPlayerBase = rockets.personRocketsNearPlayer;
    }
    // Whether the war's own rocket men have anybody in sight while the player
    // is on foot follows the battle's course (one knocked down, another with no
    // enemy in view, and none fired for the whole 14 s): a second gunner comes
    // up the lane with a soldier of the player's side 35 m in front of him.
    if (crossed(19.3)) {
        world.spawnTeamPerson(glm::vec3(laneX, ground(world, laneX, -10.0f) + 0.3f, -10.0f), 2, 2, kRpg);
        world.spawnTeamPerson(glm::vec3(laneX, ground(world, laneX, 25.0f) + 0.3f, 25.0f), 6, 1, -1);
    }
    if (crossed(33.0)) {
        const int alive = world.hasPerson(gunner) ? (gunner->dead ? 0 : 1) : -1;
        std::printf("guerra rpg: a pie: tiraron %d RPG (%d a vos), el tirador vivo=%d\n",
                    rockets.personRocketsFired - firedBase, rockets.personRocketsNearPlayer - atPlayerBase, alive);
        shot("a_pie");
    }
    std::fflush(stdout);
    return elapsed > 33.3;
}

// ---------------------------------------------------------------------------
// Trench by day
// ---------------------------------------------------------------------------
bool trenchTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    static int reports = 0;
    static float worstDt = 0.0f;
    const auto [c, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/trench", shots, Invulnerable::Yes);
    auto* trench = dynamic_cast<TrenchMode*>(world.gameMode());
    if (trench == nullptr) {
        std::printf("trincheras: el modo no esta activo\n");
        return true;
    }
    const TrenchLayout& layout = trench->layout;
    if (elapsed > 1.0) worstDt = std::max(worstDt, ctx.dt);
    const glm::vec3 P = world.playerPosition();
    if (crossed(0.5)) {
        std::printf("trincheras: puestos %d/%d/%d/%d/%d  jugador y=%.2f (fondo del canal: cerca de -2)\n",
                    int(layout.firingPositions[0].size()), int(layout.firingPositions[1].size()),
                    int(layout.firingPositions[2].size()), int(layout.firingPositions[3].size()),
                    int(layout.firingPositions[4].size()), double(P.y));
    }
    if (elapsed >= 5.0 * (reports + 1)) {
        reports += 1;
        const int L = trench->attackedLine();
        float front = 1e9f;
        int defenders = 0, underground = 0;
        for (const PersonPtr& p : world.people.list) {
            if (!p || p->removed || p->dead) continue;
            if (p->battleSide == 1) front = std::min(front, p->position.z);
            if (p->battleSide != 2) continue;
            if (std::fabs(p->position.z - layout.lineZ[L]) < 5.5f) ++defenders;
            if (p->position.y < -0.4f) ++underground;
        }
        std::printf("trincheras %2.0f s: aliados %d (bajas %d)  enemigos %d (bajas %d, reserva %d)  tomadas %d  frente "
                    "aliado z=%.0f  defensores en linea %d (bajo tierra %d)  %.0f fps  peor cuadro %.0f ms\n",
                    elapsed, trench->alliesAlive, trench->allyLosses, trench->enemiesAlive, trench->enemyLosses,
                    trench->enemyReserve, trench->currentLine - 1, double(front), defenders, underground,
                    double(ctx.fps), double(worstDt) * 1000.0);
        worstDt = 0.0f;
    }
    const float Z0 = layout.lineZ[0], Z1 = layout.lineZ[1];
    if (crossed(1.0)) shot("jugador");
    if (crossed(3.0)) fixedCamera(world, glm::vec3(5.0f, 9.0f, Z0 + 6.0f), glm::vec3(0.0f, -1.0f, (Z0 + Z1) / 2.0f));
    if (crossed(4.0)) shot("aire");
    if (crossed(8.0)) fixedCamera(world, glm::vec3(15.0f, 2.6f, Z1 + 5.0f), glm::vec3(7.0f, -0.6f, Z1));
    if (crossed(9.0)) shot("linea_a");
    if (crossed(13.0)) fixedCamera(world, glm::vec3(-6.0f, 7.0f, Z0 + 9.0f), glm::vec3(-2.0f, 0.0f, Z0));
    if (crossed(14.0)) shot("linea_aliada");
    if (crossed(15.0)) {
        const float y = ground(world, 0.0f, Z1 + 7.0f) + 0.05f;
        world.placePlayerLookingAt(glm::vec3(0.0f, y, Z1 + 7.0f), glm::vec3(0.0f, y + 1.2f, Z1 - 3.0f));
        std::printf("trincheras: el jugador sale al asalto (z=%.0f)\n", double(Z1 + 7.0f));
    }
    if (crossed(24.0)) fixedCamera(world, glm::vec3(-20.0f, 14.0f, Z0 + 4.0f), glm::vec3(0.0f, 0.0f, Z1));
    if (crossed(25.0)) shot("asalto");
    if (crossed(40.0)) {
        fixedCameraOff(world);
        while (trench->currentLine - 1 < 4) trench->captureTrench(world);
    }
    if (crossed(44.0)) {
        printResults(world, "trincheras: termino=%d resumen=%d titulo=\"%s\" filas=%d tomadas=%d\n",
                     trench->currentLine - 1);
        shot("resumen");
    }
    std::fflush(stdout);
    return elapsed > 44.5;
}

// ---------------------------------------------------------------------------
// Trench at night
// ---------------------------------------------------------------------------
bool trenchNightTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    const auto [c, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/night", shots, Invulnerable::Yes);
    auto* trench = dynamic_cast<TrenchMode*>(world.gameMode());
    if (trench == nullptr) {
        std::printf("noche: el modo no esta activo\n");
        return true;
    }
    PlayerInput& input = *ctx.input;
    const TrenchLayout& layout = trench->layout;
    const float Z0 = layout.lineZ[0], Z1 = layout.lineZ[1];
    // Line A's first nest; a battlefield without one prints -1 values and the
    // player is not moved to a gun.
    const bool hasNest = !layout.emplacements[1].empty();
    const glm::vec3 N = hasNest ? layout.emplacements[1][0] : glm::vec3(0.0f, 0.0f, Z1);
    const glm::vec2 Q(N.x, N.z - 0.85f);

    if (crossed(0.5))
        std::printf("noche: nidos enemigos=%d propios=%d\n", world.countTurretsOfSide(1), world.countTurretsOfSide(0));
    if (crossed(2.0)) fixedCamera(world, glm::vec3(8.0f, 7.0f, Z0 + 2.0f), glm::vec3(-6.0f, 0.0f, Z1));
    if (crossed(3.0)) shot("oscuro");
    if (crossed(9.5)) shot("bengala");
    if (crossed(10.0)) {
        fixedCameraOff(world);
        std::printf("noche: bengalas tiradas=%d\n", trench->flaresLaunched);
        const glm::vec3 P = world.playerPosition();
        world.throwGrenadeAt(glm::vec3(P.x, P.y + 1.5f, P.z - 1.0f), P);
    }
    if (elapsed > 10.5 && elapsed < 11.2) input.interactPressed = true;
    if (crossed(11.4)) std::printf("noche: granadas devueltas=%d\n", world.grenadesThrownBack());
    if (crossed(4.0) || crossed(8.0) || crossed(11.5)) {
        if (!hasNest) {
            std::printf("noche %.0f s: tirador vivo=-1 armado=-1 a -1.0 m del puesto (y=-1.00, puesto y=-1.00) "
                        "llego=-1\n",
                        elapsed);
        }
        for (const PersonPtr& p : world.people.list) {
            if (!hasNest || !p || p->removed || p->battleSide != 2) continue;
            if (glm::length(p->homePoint - Q) > 0.3f) continue;
            std::printf("noche %.0f s: tirador vivo=%d armado=%d a %.1f m del puesto (y=%.2f, puesto y=%.2f) llego=%d\n",
                        elapsed, p->dead ? 0 : 1, p->canUseWeapon() ? 1 : 0,
                        double(glm::length(glm::vec2(p->position.x, p->position.z) - Q)), double(p->position.y),
                        double(ground(world, Q.x, Q.y)), p->reachedHome ? 1 : 0);
        }
    }
    if (crossed(11.6))
        std::printf("noche: nidos con tirador=%d (el de la linea A tiene que tener un defensor atras)\n",
                    world.countMannedTurrets());
    if (crossed(12.0)) {
        trench->captureTrench(world);
        std::printf("noche: tomada la linea A: nidos con tirador=%d\n", world.countMannedTurrets());
        if (hasNest) {
            const float y = ground(world, N.x, N.z + 1.0f) + 0.05f;
            world.placePlayerLookingAt(glm::vec3(N.x, y, N.z + 1.0f), glm::vec3(N.x, y + 1.4f, N.z - 20.0f));
        }
    }
    if (crossed(12.4)) input.interactPressed = true;
    if (crossed(12.8)) std::printf("noche: el jugador maneja la ametralladora=%d\n", world.weapons.usedTurret ? 1 : 0);
    if (elapsed > 12.9 && elapsed < 14.0) input.fireHeld = true;
    if (crossed(13.4)) shot("ametralladora");
    if (crossed(14.2)) input.interactPressed = true;
    if (crossed(14.5))
        std::printf("noche: despues de soltarla, la maneja=%d\n", world.weapons.usedTurret ? 1 : 0);
    std::fflush(stdout);
    return elapsed > 14.8;
}

// ---------------------------------------------------------------------------
// The war's frame budget
// ---------------------------------------------------------------------------
bool perfTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int frames = 0;
    static double windowStart = 0.0;
    static float worstDt = 0.0f;
    const auto [c, world, elapsed, crossed] = scriptFrame(ctx, clock, Invulnerable::Yes);
    if (elapsed < 2.0) {
        resetProfile();
        frames = 0;
        windowStart = ctx.now;
        return false;
    }
    frames += 1;
    worstDt = std::max(worstDt, ctx.dt);
    const double W = ctx.now - windowStart;
    if (W >= 5.0) {
        const double n = double(frames);
        const double npc = takePeopleTime(world);
        std::printf("perf %2.0f s: %.0f fps (cuadro %.1f ms, peor %.0f ms), gente %d, objetos %d (dibujados %d), pasos "
                    "fijos por cuadro %.2f, npc %.2f ms\n",
                    elapsed, n / W, W * 1000.0 / n, double(worstDt) * 1000.0, int(world.people.list.size()),
                    int(world.objects.size()), world.renderWalk.drawnObjects, double(fixedStepCount) / n, npc);
        char line[512];
        formatProfileReport(line, sizeof line, frames);
        std::fputs(line, stdout);
        std::fflush(stdout);
        resetProfile();
        frames = 0;
        worstDt = 0.0f;
        windowStart = ctx.now;
    }
    return elapsed > 22.5;
}
