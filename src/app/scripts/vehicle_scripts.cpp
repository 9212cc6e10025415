// Inline scripts of the vehicles: a motorbike ridden off, through a turn and to
// a stop ("--biketest"), the empty map's jeep driven through a line of zombies,
// parked and blown up beside the player sitting in it ("--cartest"), a tank
// driven, braked and fired three times at the demolition house ("--tanktest"),
// the enemy helicopter under the player's rifle ("--helitest"), the checkpoint
// race driven by an autopilot ("--racetest") and a parked jeep's alarm set off
// by a pistol shot, with a zombie drawn to it ("--alarmtest"). The vehicles
// drive through the scripted drive, which takes the place of the keys.
#include "app/scripts/vehicle_scripts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include <glm/glm.hpp>

#include "modes/Race.h"
#include "app/shell_world_rows.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "world/World.h"

namespace {
// The scripted drive (third value the hand brake) and its end (a driven tank is left).
void setScriptedDrive(World& world, float throttle, float steer, float handBrake) {
    world.setDriveOverride(throttle, steer, handBrake, true);
}
void stopScriptedDrive(World& world) {
    world.setDriveOverride(0.0f, 0.0f, 0.0f, false);
    if (world.drivenTank) world.leaveTank();
}

// The tank rows: whether the player drives a real tank (not a car in robot
// form), a shot of its gun as if clicked, and the shots fired so far.
bool isDrivingRealTank(const World& world) { return world.drivenTank && world.drivenTank->isTank; }
void requestTankFire(World& world) { world.driving.scriptedTankFire = true; }
int tankShellCount(const World& world) { return world.driving.tankShotCount; }

// The up axis's height of the newest vehicle's hull: 1 upright, 0 on its side.
float newestVehicleUp(const World& world) {
    const World::Vehicle* v = vehicleAt(world, vehicleCount(world) - 1);
    if (v == nullptr || v->body == nullptr) return 0.0f;
    return v->body->transform[1].y;
}
}  // namespace

bool bikeScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline captures;
    static PeriodicTimer lines{1.0};
    static constexpr std::array<double, 3> kCaptures = {3.0, 5.0, 6.0};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    if (crossed(0.3)) world.spawnScriptMotorbike(world.playerPosition() + glm::vec3(0.0f, 0.0f, -3.0f), 3.14159f);
    if (crossed(1.0)) {
        enterVehicleAt(world, vehicleCount(world) - 1);
        setScriptedDrive(world, 1.0f, 0.0f, 0.0f);
    }
    if (crossed(4.0)) setScriptedDrive(world, 0.6f, 1.0f, 0.0f);
    if (crossed(6.5)) setScriptedDrive(world, 0.0f, 0.0f, 1.0f);
    stagedCapture(ctx, captures, elapsed, kCaptures, "/bike");
    if (lines.due(elapsed, 0.5))
        std::printf("t=%.1f vel=%.0f km/h vertical=%.2f\n", elapsed, world.drivenSpeedKmh(), newestVehicleUp(world));
    return elapsed > 8.0;
}

bool carScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline captures;
    static PeriodicTimer lines{0.5};
    static constexpr std::array<double, 10> kCaptures = {1.0, 2.0, 2.6, 3.3, 5.8, 7.0, 8.4, 9.5, 11.0, 13.5};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    const World::Vehicle* car = vehicleAt(world, 0);
    const glm::vec3 H = car != nullptr && car->body != nullptr ? glm::vec3(car->body->transform[3]) : glm::vec3(0.0f);
    if (crossed(0.3))
        for (int i = 0; i < 6; ++i) {
            const float x = i % 2 == 0 ? 12.0f - 0.6f : 12.0f + 0.6f;
            world.spawnPerson(true, glm::vec3(x, 0.0f, -6.0f - 2.2f * float(i)), false, 0, -1);
        }
    if (crossed(0.6)) {
        enterVehicleAt(world, 0);
        setScriptedDrive(world, 1.0f, 0.0f, 0.0f);
    }
    if (crossed(3.9)) setScriptedDrive(world, 0.4f, 1.0f, 0.0f);
    if (crossed(5.0)) setScriptedDrive(world, 0.8f, -1.0f, 1.0f);
    if (crossed(6.2)) setScriptedDrive(world, 0.0f, 0.0f, 1.0f);
    if (crossed(7.6)) stopScriptedDrive(world);
    if (elapsed >= 7.6) world.setFixedCamera(true, H + glm::vec3(6.0f, 3.0f, 6.0f), H);
    if (crossed(8.2)) world.explode(H + glm::vec3(2.2f, 0.2f, 0.0f), 0.9f, true, 1.0f);
    if (crossed(10.5)) world.explode(H + glm::vec3(-1.8f, 0.2f, 0.5f), 0.8f, true, 1.0f);
    stagedCapture(ctx, captures, elapsed, kCaptures, "/car");
    if (lines.due(elapsed, 0.5)) {
        const bool driving = world.drivenCar || world.drivenTank;
        std::printf("t=%.1f manejando=%d vel=%.0f km/h hp=%.0f roto=%d vivos=%d atropellados=%.0f\n", elapsed,
                    driving ? 1 : 0, world.drivenSpeedKmh(), car != nullptr ? car->health : -1.0f,
                    car != nullptr ? (car->destroyed ? 1 : 0) : -1, world.livingPeopleCount(),
                    world.feedback.stats.get("atropellados"));
    }
    return elapsed > 14.0;
}

bool tankScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline captures;
    static glm::vec3 start(0.0f);
    static constexpr std::array<double, 3> kCaptures = {5.05, 10.05, 12.0};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    if (crossed(0.3)) {
        world.spawnTank(world.playerPosition() + glm::vec3(0.0f, 0.0f, 5.0f), 0.0f);
        enterVehicleAt(world, vehicleCount(world) - 1);
        std::printf("tanque: manejando=%d\n", isDrivingRealTank(world) ? 1 : 0);
    }
    if (elapsed > 1.0 && elapsed < 3.5) setScriptedDrive(world, 1.0f, 0.0f, 0.0f);
    if (crossed(3.5)) setScriptedDrive(world, 0.0f, 0.0f, 1.0f);
    if (crossed(0.9)) start = world.playerPosition();
    if (crossed(2.5) || crossed(3.4))
        std::printf("velocidad=%.0f km/h avanzo=%.1f m\n", world.drivenSpeedKmh(),
                    glm::distance(world.playerPosition(), start));
    if (crossed(5.0) || crossed(7.5) || crossed(10.0)) requestTankFire(world);
    stagedCapture(ctx, captures, elapsed, kCaptures, "/tank");
    if (crossed(12.5)) std::printf("obuses=%d\n", tankShellCount(world));
    return elapsed > 13.0;
}

bool heliScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline captures;
    static PeriodicTimer lines{1.0};
    static double nextShot = 7.0;
    static constexpr std::array<double, 3> kCaptures = {5.5, 11.0, 15.5};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    if (crossed(0.3)) std::printf("helicoptero: %d\n", world.spawnGunship() ? 1 : 0);
    if (world.isGunshipActive()) {
        world.lookAtPoint(world.gunshipPosition());
        if (elapsed >= nextShot) {
            nextShot += 0.1;
            world.fireWeaponAs(2);
        }
    }
    stagedCapture(ctx, captures, elapsed, kCaptures, "/heli");
    if (lines.due(elapsed, 1.0))
        std::printf("t=%.0f activo=%d vida=%.2f disparos=%d\n", elapsed, world.isGunshipActive() ? 1 : 0,
                    world.gunshipHealthFraction(), world.gunshipShotCount());
    return elapsed > 17.0;
}

bool raceScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static PeriodicTimer lines{5.0};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    if (crossed(0.5)) std::printf("carrera: %d\n", startRace(world) ? 1 : 0);
    if (isRaceActive(world) && (world.drivenTank || world.drivenCar)) {
        const glm::vec3 d = nextCheckpointPosition(world) - world.playerPosition();
        glm::vec3 v(0.0f);
        world.copyViewDirection(v);
        float e = std::atan2(d.x, d.z) - std::atan2(v.x, v.z);
        while (e > 3.14159f) e -= 6.28318f;
        while (e < -3.14159f) e += 6.28318f;
        const float steer = std::clamp(-1.8f * e, -1.0f, 1.0f);
        // The circuit turns a right angle at every corner of the block, in a
        // street a jeep at 40 km/h cannot turn in: held at about 45 km/h (throttle
        // 0.2 above it, else 0.8) it runs on past the first corner into the wall
        // across the crossing and stays there. So the autopilot comes into a
        // checkpoint and any turn at a corner's speed, braking down to it first.
        const float distance = glm::length(glm::vec2(d.x, d.z));
        const float wanted = (distance < 14.0f || std::fabs(e) > 0.6f) ? 18.0f : 45.0f;
        const float speed = world.drivenSpeedKmh();
        const float throttle = speed > wanted + 4.0f ? -1.0f : (speed > wanted ? 0.2f : 0.8f);
        setScriptedDrive(world, throttle, steer, 0.0f);
    }
    if (crossed(1.2)) captureFrame(ctx, "/race0.bmp");
    if (crossed(9.0)) captureFrame(ctx, "/race1.bmp");
    if (lines.due(elapsed, 5.0))
        std::printf("t=%.0f activa=%d punto=%d/%d tiempo=%.1f velocidad=%.0f ultimo=%.1f\n", elapsed,
                    isRaceActive(world) ? 1 : 0, raceCheckpointIndex(world), raceCheckpointCount(world),
                    double(raceElapsed(world)), double(world.drivenSpeedKmh()), double(lastRaceTime(world)));
    return elapsed > 60.0 || (elapsed > 3.0 && !isRaceActive(world));
}

bool alarmScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static glm::vec3 P(0.0f);
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    if (crossed(0.3)) {
        P = world.playerPosition();
        world.spawnScriptJeep(P + glm::vec3(0.0f, 0.0f, -6.0f), 0.0f, -1);
        world.spawnPerson(true, P + glm::vec3(20.0f, 0.0f, -30.0f), false, 0, -1);
    }
    if (crossed(1.2)) shootAt(world, P + glm::vec3(0.0f, 0.8f, -6.0f), 0);
    if (crossed(1.5) || crossed(4.0) || crossed(7.0)) {
        glm::vec3 X(0.0f);
        const bool found = world.nearestLivingPartPosition(0, X);
        std::printf("t=%.1f alarmas=%d zombie_al_auto=%.1f m\n", elapsed, world.countCarAlarms(),
                    found ? double(glm::distance(X, P + glm::vec3(0.0f, 0.0f, -6.0f))) : -1.0);
    }
    if (crossed(1.9)) captureFrame(ctx, "/alarm0.bmp");
    return elapsed > 7.5;
}
