// Scenario tests of the seaplane, each graded by "plane: PASS|FAIL step detail"
// lines and one "plane: RESULT n/m" line:
//   "--planecrash"  (open sea) the plane put 90 m over the sea at 55 m/s and dived
//                   60° into the water: it must be wrecked, the pilot out and hurt.
//   "--planeexit"   (open sea) the game changes map with the engine running: the
//                   pilot must be out of the plane and the new map without planes.
//   "--planelake"   (forest) the plane on lake 0: it floats level at its rest
//                   height, starts, and taxis round with the stick hard over.
// The open-sea runs keep the sea monster away by holding its timer.
#include "selftests/scripts/plane_tests.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "aircraft/Seaplane.h"
#include "ocean/Leviathan.h"
#include "ocean/Submarines.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "world/World.h"

namespace {

constexpr float kDegree = 0.0174533f;

// ---- routines the plane tests share ----------------------------------------

Seaplane* usablePlane(World& world, int index) {
    Seaplane* plane = planeAt(world, index);
    if (plane == nullptr || plane->wrecked || plane->body.get() == nullptr) return nullptr;
    return plane;
}

glm::mat4 frameOf(World& world, const Seaplane& plane) { return world.physics.bodyTransform(plane.body->body); }

glm::vec3 forwardOf(World& world, int index) {
    const Seaplane* plane = usablePlane(world, index);
    if (plane == nullptr) return glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 f(frameOf(world, *plane)[2]);
    return glm::length(f) > 1e-6f ? glm::normalize(f) : glm::vec3(0.0f, 0.0f, 1.0f);
}

bool engineRunning(World& world, int index) {
    const Seaplane* plane = planeAt(world, index);
    return plane != nullptr && plane->model.engineState == FlightModel::EngineState::Running;
}

int engineCode(World& world, int index) {
    const Seaplane* plane = planeAt(world, index);
    return plane != nullptr ? int(plane->model.engineState) : 0;
}

void command(World& world, int index, float throttle, float stick, const glm::vec3& aim, bool follow, bool starter) {
    setPlaneTestControls(world, index, throttle, stick, aim, follow, starter);
}

int spawnTestPlane(World& world) {
    const size_t before = planeState(world).list.size();
    const glm::vec3 spawn = world.scenario.spawnPoint;
    spawnPlane(world, 0, glm::vec3(spawn.x + 60.0f, world.water.level, spawn.z), 0.0f);
    return planeState(world).list.size() > before ? int(before) : -1;
}

void setPlaneControl(World& world, int index, CockpitControl control, int value, int direction) {
    for (int i = 0; i < 4; ++i) {
        const Seaplane* plane = planeAt(world, index);
        if (plane == nullptr || plane->model.control(control) == value) return;
        operatePlaneControl(world, index, int(control), direction);
    }
}

void pumpFuelPressure(World& world, int index) {
    for (int i = 0; i < 6; ++i) {
        const Seaplane* plane = planeAt(world, index);
        if (plane == nullptr || plane->model.fuelPressure >= 4.0f) return;
        operatePlaneControl(world, index, int(CockpitControl::FuelPump), 1);
    }
}

void primeEngine(World& world, int index, int strokes) {
    for (int i = 0; i < strokes; ++i) {
        pumpFuelPressure(world, index);
        operatePlaneControl(world, index, int(CockpitControl::Primer), 1);
    }
}

void runStartChecklist(World& world, int index) {
    for (CockpitControl c : {CockpitControl::Master, CockpitControl::FuelSelector, CockpitControl::Mixture})
        setPlaneControl(world, index, c, 1, 1);
    pumpFuelPressure(world, index);
    const Seaplane* plane = planeAt(world, index);
    if (plane != nullptr && plane->model.oilTemperature < 40.0f && plane->model.primerStrokes <= 2)
        primeEngine(world, index, 3 - plane->model.primerStrokes);
    for (int i = 0; i < 4; ++i) {
        plane = planeAt(world, index);
        if (plane == nullptr || plane->model.control(CockpitControl::Magnetos) == 3) return;
        operatePlaneControl(world, index, int(CockpitControl::Magnetos), 1);
    }
}

void reportCheck(int& passCount, bool pass, const char* name, const char* format, ...) {
    char detail[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(detail, sizeof detail, format, args);
    va_end(args);
    if (pass) ++passCount;
    std::printf("plane: %s %s %s\n", pass ? "PASS" : "FAIL", name, detail);
    std::fflush(stdout);
}

bool finish(int passCount, int steps) {
    std::printf("plane: RESULT %d/%d\n", passCount, steps);
    std::fflush(stdout);
    return true;
}

// The open sea's start: out of the submarine the map boards the player into,
// the sea monster held far away.
void openSeaFrame(World& world, double elapsed, bool holdMonster) {
    if (elapsed < 0.1 && submarineState(world).boarded) world.teleportPlayer(world.scenario.spawnPoint);
    if (holdMonster) leviathanState(world).timer = 200.0f;
}

// The plane spawned and boarded at 0.5 s; false (the RESULT line printed) when none appeared.
bool boardTestPlane(World& world, int& planeIndex, int steps) {
    planeIndex = spawnTestPlane(world);
    if (planeIndex < 0) {
        std::printf("plane: no aparecio el avion\n");
        finish(0, steps);
        return false;
    }
    enterPlane(world, planeIndex);
    return true;
}

}  // namespace

bool planeCrashTest(ScenarioContext& context) {
    static ScriptClock clock;
    static int shots = 0;
    static int planeIndex = -1;
    static int passCount = 0;
    static double diveStart = -1.0;
    static double crashTime = -1.0;
    static float healthBefore = 100.0f;
    static glm::vec3 diveHeading(0.0f, 0.0f, 1.0f);
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(context, clock, "/choque", shots);
    world.selfTest.playerInvulnerable = false;
    openSeaFrame(world, elapsed, true);
    if (crossed(0.5)) {
        if (!boardTestPlane(world, planeIndex, 3)) return true;
        healthBefore = world.player.hudHealth;
        runStartChecklist(world, planeIndex);
    }
    if (elapsed < 0.5 || planeIndex < 0) return elapsed > 3.0;

    if (diveStart < 0.0) {
        if (usablePlane(world, planeIndex) == nullptr) {
            std::printf("plane: FAIL choque el avion desaparecio antes de volar\n");
            return finish(0, 3);
        }
        const bool starter = elapsed > 0.8 && !engineRunning(world, planeIndex);
        command(world, planeIndex, 0.0f, 0.0f, forwardOf(world, planeIndex), false, starter);
        if ((engineRunning(world, planeIndex) && elapsed > 1.2) || elapsed > 5.5) {
            diveStart = elapsed;
            const glm::vec3 f = forwardOf(world, planeIndex);
            diveHeading = glm::normalize(glm::vec3(f.x, 0.0f, f.z + 1e-6f));
            std::printf("plane: motor %d a los %.1f s; a 90 m y 55 m/s, clavado 60 grados. Salud %.0f\n",
                        engineCode(world, planeIndex), elapsed, healthBefore);
            Seaplane& plane = *usablePlane(world, planeIndex);
            const glm::vec3 p = world.physics.bodyPosition(plane.body->body);
            placePlane(world, planeIndex, p + glm::vec3(0.0f, 90.0f, 0.0f), 55.0f * diveHeading, 0.0f);
            plane.externalCamera = 1;
        }
        return false;
    }
    if (crashTime < 0.0) {
        const glm::vec3 down = glm::normalize(glm::vec3(std::cos(60.0f * kDegree) * diveHeading.x, -std::sin(60.0f * kDegree),
                                                        std::cos(60.0f * kDegree) * diveHeading.z));
        command(world, planeIndex, 0.6f, 0.0f, down, true, false);
        if (crossedAt(diveStart + 1.0, elapsed, ctx.dt)) {
            if (const Seaplane* plane = usablePlane(world, planeIndex)) {
                const glm::vec3 f = forwardOf(world, planeIndex);
                std::printf("plane: picando: %.0f m sobre el agua, %.1f m/s, cabeceo %+.0f\n",
                            planeHeightAboveSurface(world, *plane), plane->speed,
                            std::asin(std::clamp(f.y, -1.0f, 1.0f)) / kDegree);
            }
            shot("picada");
        }
        if (usablePlane(world, planeIndex) != nullptr && elapsed - diveStart <= 8.0) return false;
        crashTime = elapsed;
        const bool gone = usablePlane(world, planeIndex) == nullptr;
        reportCheck(passCount, gone, "choque", "restos=%d a los %.1f s de clavarlo", gone ? 1 : 0, elapsed - diveStart);
    }
    if (crossedAt(crashTime + 0.3, elapsed, ctx.dt)) shot("estrellado");
    if (elapsed > crashTime + 0.8 || elapsed > 25.0) {
        const bool flying = world.flyingPlane();
        reportCheck(passCount, !flying, "piloto_afuera", "al mando=%d", flying ? 1 : 0);
        const float health = world.player.hudHealth;
        const bool hurt = health < healthBefore || world.playerDeadOrGodMode();
        reportCheck(passCount, hurt, "piloto_lastimado", "salud %.0f -> %.0f, muerto=%d", healthBefore, health,
                    world.playerDeadOrGodMode() ? 1 : 0);
        return finish(passCount, 3);
    }
    return false;
}

bool planeExitTest(ScenarioContext& context) {
    static ScriptClock clock;
    static int planeIndex = -1;
    static int passCount = 0;
    static double runningSince = -1.0;
    static double mapChange = -1.0;
    const auto [ctx, world, elapsed, crossed] = scriptFrame(context, clock, Invulnerable::Yes);
    openSeaFrame(world, elapsed, mapChange < 0.0);
    if (crossed(0.5)) {
        if (!boardTestPlane(world, planeIndex, 3)) return true;
        runStartChecklist(world, planeIndex);
    }
    if (elapsed < 0.5 || planeIndex < 0) return elapsed > 3.0;

    if (mapChange < 0.0) {
        Seaplane* plane = usablePlane(world, planeIndex);
        if (plane == nullptr) {
            std::printf("plane: FAIL salida el avion se perdio antes de cambiar de mapa\n");
            return finish(0, 3);
        }
        const bool starter = elapsed > 0.8 && !engineRunning(world, planeIndex);
        if (engineRunning(world, planeIndex)) {
            command(world, planeIndex, 0.3f, 0.0f, forwardOf(world, planeIndex), false, starter);
            if (runningSince < 0.0) {
                runningSince = elapsed;
                plane->externalCamera = 1;
            }
        } else {
            command(world, planeIndex, 0.0f, 0.0f, forwardOf(world, planeIndex), false, starter);
        }
        if ((runningSince >= 0.0 && elapsed > runningSince + 0.8) || elapsed > 5.5) {
            mapChange = elapsed;
            std::printf("plane: salida: al mando=%d, motor %d, camara de afuera=%d, aviones %d; cambio de mapa...\n",
                        world.flyingPlane() ? 1 : 0, engineCode(world, planeIndex), plane->externalCamera,
                        int(planeState(world).list.size()));
            std::fflush(stdout);
            world.newGame(3, false);
            reportCheck(passCount, true, "cambio_de_mapa", "armado sin caerse, mapa %d", world.scenario.mapKind);
        }
        return false;
    }
    if (elapsed > mapChange + 1.5 || elapsed > 10.0) {
        const bool flying = world.flyingPlane();
        reportCheck(passCount, !flying, "sin_piloto", "al mando=%d", flying ? 1 : 0);
        const int planes = int(planeState(world).list.size());
        reportCheck(passCount, planes == 0, "sin_aviones", "aviones %d, jugador vivo=%d a %.1f m de altura", planes,
                    world.player.dead ? 0 : 1, world.playerPosition().y);
        return finish(passCount, 3);
    }
    return false;
}

bool planeLakeTest(ScenarioContext& context) {
    static ScriptClock clock;
    static int shots = 0;
    static int planeIndex = -1;
    static int passCount = 0;
    static double taxiStart = -1.0;
    static float lakeLevel = 0.0f;
    static float maxSpeed = 0.0f;
    static float turnTotal = 0.0f;
    static float lastYaw = 0.0f;
    static glm::vec3 taxiFrom(0.0f);
    static PeriodicTimer status;
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(context, clock, "/avionlago", shots, Invulnerable::Yes);

    if (crossed(0.5)) {
        if (world.terrain.lakes.empty()) {
            std::printf("plane: este bosque no tiene lago\n");
            return finish(0, 3);
        }
        const LakeSite& lake = world.terrain.lakes.front();
        lakeLevel = world.water.level;
        const size_t before = planeState(world).list.size();
        spawnPlane(world, 0, glm::vec3(lake.x, lakeLevel, lake.z), 0.0f);
        if (planeState(world).list.size() == before) {
            std::printf("plane: no aparecio el avion\n");
            return finish(0, 3);
        }
        planeIndex = int(before);
        std::printf("plane: lago en (%.0f, %.0f) radio %.0f m, nivel %.2f, %.1f m de agua al centro\n", lake.x, lake.z,
                    lake.radius, lakeLevel, world.water.depthAt(lake.x, lake.z));
        world.setFixedCamera(true, glm::vec3(lake.x + 11.0f, lakeLevel + 4.5f, lake.z + 12.0f),
                             glm::vec3(lake.x, lakeLevel + 1.2f, lake.z));
    }
    if (elapsed < 0.5 || planeIndex < 0) return elapsed > 3.0;
    Seaplane* plane = usablePlane(world, planeIndex);
    if (plane == nullptr) {
        std::printf("plane: FAIL lago el avion se perdio a los %.1f s\n", elapsed);
        return finish(passCount, 3);
    }
    const glm::vec3 forward = forwardOf(world, planeIndex);
    const float yaw = std::atan2(forward.x, -forward.z);
    const glm::vec3 p = world.physics.bodyPosition(plane->body->body);
    const float upY = glm::normalize(glm::vec3(frameOf(world, *plane)[1])).y;
    if (crossed(2.5)) shot("flotando");
    if (crossed(3.0)) {
        world.setFixedCamera(false, glm::vec3(0.0f), glm::vec3(0.0f));
        enterPlane(world, planeIndex);
    }
    if (crossed(5.0)) {
        const float rest = lakeLevel - (plane->model.floatRestDepth + plane->model.floatBottomY);
        const bool level = upY > 0.97f && std::abs(p.y - rest) < 0.6f && plane->floatLoad > 0.02f;
        reportCheck(passCount, level, "flota", "derecho %.3f, centro %.2f m sobre el nivel (esperado %.2f), mojado %.2f, al mando=%d",
                    upY, p.y - lakeLevel, rest - lakeLevel, plane->floatLoad, world.flyingPlane() ? 1 : 0);
        runStartChecklist(world, planeIndex);
    }
    if (elapsed <= 5.0) return false;
    if (taxiStart < 0.0) {
        const bool starter = elapsed > 5.3 && !engineRunning(world, planeIndex);
        command(world, planeIndex, 0.0f, 0.0f, forward, false, starter);
        if (engineRunning(world, planeIndex) || elapsed > 9.6) {
            taxiStart = elapsed;
            reportCheck(passCount, engineRunning(world, planeIndex), "arranque", "motor %d a los %.1f s de arranque, falla %d, %.0f rpm",
                        engineCode(world, planeIndex), elapsed - 5.3, int(plane->model.failure), plane->model.rpm);
            setPlaneControl(world, planeIndex, CockpitControl::WaterRudders, 1, 1);
            taxiFrom = p;
            lastYaw = yaw;
            turnTotal = 0.0f;
            status.nextTime = elapsed;
        }
        return elapsed > 20.0 ? finish(passCount, 3) : false;
    }
    command(world, planeIndex, 0.3f, 1.0f, forward, false, false);
    float turn = yaw - lastYaw;
    while (turn > 3.14159265f) turn -= 6.2831853f;
    while (turn < -3.14159265f) turn += 6.2831853f;
    turnTotal += turn;
    lastYaw = yaw;
    maxSpeed = std::max(maxSpeed, plane->speed);
    if (status.due(elapsed, 2.0))
        std::printf("plane: lago t=%.0f: %.1f m/s, giro %+.0f grados, mojado %.2f, derecho %.2f, rpm %.0f, timones de agua %d\n",
                    elapsed, plane->speed, turnTotal / kDegree, plane->floatLoad, upY, plane->model.rpm,
                    plane->model.control(CockpitControl::WaterRudders));
    if (crossedAt(taxiStart + 4.0, elapsed, ctx.dt)) shot("carreteando");
    if (elapsed > taxiStart + 8.0) {
        const float moved = glm::length(glm::vec2(p.x - taxiFrom.x, p.z - taxiFrom.z));
        reportCheck(passCount, std::abs(turnTotal) > 40.0f * kDegree, "carreteo",
                    "giro %+.0f grados en 8 s (> 0 a la derecha), maxima %.1f m/s, se movio %.0f m, derecho %.2f",
                    turnTotal / kDegree, maxSpeed, moved, upY);
        return finish(passCount, 3);
    }
    if (elapsed > 20.0) {
        std::printf("plane: lago: se acabo el tiempo\n");
        return finish(passCount, 3);
    }
    return false;
}
