// "--drifttest": an AUTO and then a VAN, each driven at full throttle from a
// corner of the empty map toward its centre and thrown into a hand-brake drift:
// full lock with the hand brake, a counter-steer, then straight on.
// "--motorsteptest": the motorbike ridden straight over a concrete bump, a low
// slab and brick steps onto a plateau, and off its far edge. The vehicles are
// held by references that read empty once the World lets them go.
#include "selftests/scripts/vehicle_tests.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "selftests/script_toolkit.h"
#include "vehicles/VehicleTypes.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {
constexpr float kDegrees = 57.29578f;
constexpr uint8_t kConcrete = 18;
constexpr uint8_t kBrick = 19;
}  // namespace

bool driftTest(ScenarioContext& context) {
    static ScriptClock clock;
    static int shots = 0;
    static int run = 0;
    static Ref<World::Vehicle> car;
    static glm::vec3 start(0.0f);
    static double enterAt = 0.0, entryTime = -1.0, nextPrint = 0.0;
    static float entrySpeed = 0.0f, entryYaw = 0.0f, maxAngle = 0.0f, minSpeed = 1e9f, minUp = 1.0f;
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(context, clock, "/drift", shots, Invulnerable::Yes);
    PlayerInput& input = *ctx.input;
    const int type = run == 0 ? vehicles::kAuto : vehicles::kVan;
    const char* name = vehicles::carType(type).name;

    // 1. A car in the corner of the run, facing the map's centre.
    if (!car) {
        if (elapsed <= 0.5) return false;
        const float f = run == 0 ? -1.0f : 1.0f;
        start = glm::vec3(24.0f * f, 0.0f, -24.0f);
        car = Ref<World::Vehicle>(world.spawnScriptCar(type, start, -0.785f * f, 3));
        placePlayer(world, start + glm::vec3(0.0f, 0.0f, -2.6f), start + glm::vec3(0.0f, 1.0f, 2.0f));
        entryTime = -1.0;
        maxAngle = entrySpeed = 0.0f;
        minSpeed = 1e9f;
        minUp = 1.0f;
        enterAt = elapsed + 0.8;
        return false;
    }
    // 2. Boarded only in its window.
    if (!world.physics.isValid(car->bodyId) || elapsed < enterAt) return false;
    if (elapsed < enterAt + 0.05) {
        if (!world.drivenCar) world.enterVehicle(*car.get());
        return false;
    }
    // 3. The car's frame and the slide.
    const glm::mat4 t = world.physics.bodyTransform(car->bodyId);
    const glm::vec3 pos(t[3]), X(t[0]), Y(t[1]), Z(t[2]);
    const glm::vec3 v = world.playerVelocity();
    const float speed = glm::length(v) * 3.6f;
    const float angle = std::atan2(std::fabs(glm::dot(v, X)), std::max(std::fabs(glm::dot(v, Z)), 0.1f)) * kDegrees;
    const float yaw = std::atan2(Z.x, Z.z);
    world.player.thirdPerson = true;

    // 4. The approach: 26 m at full throttle.
    if (entryTime < 0.0) {
        input.moveZ = 1.0f;
        if (glm::length(glm::vec2(pos.x - start.x, pos.z - start.z)) > 26.0f) {
            entryTime = elapsed;
            entrySpeed = speed;
            entryYaw = yaw;
        }
        return false;
    }
    // 5. The drift: hand brake at full lock, counter-steer, straight on.
    const double d = elapsed - entryTime;
    const float s = run == 0 ? 1.0f : -1.0f;
    if (d < 1.4) {
        input.moveX = s;
        input.moveZ = 0.6f;
        input.jumpHeld = true;
    } else if (d < 2.2) {
        input.moveX = -0.4f * s;
        input.moveZ = 1.0f;
    } else {
        input.moveZ = 1.0f;
    }
    maxAngle = std::max(maxAngle, angle);
    minSpeed = std::min(minSpeed, speed);
    minUp = std::min(minUp, Y.y);
    // 6-7. Readings every 0.2 s, the picture 0.7 s in.
    if (elapsed >= nextPrint) {
        nextPrint = elapsed + 0.2;
        std::printf("drift: %s d=%.1f %3.0f km/h angulo %4.0f agarre atras %.2f metros %.0f\n", name, d, speed, angle,
                    car->rearGrip, car->driftDistance);
    }
    if (std::fabs(d - 0.7) < ctx.dt * 0.5 + 0.0001) shot(run == 0 ? "sedan" : "van");
    // 8. The end of the run.
    if (d <= 2.6) return false;
    std::printf("drift: %s FIN: entro a %.0f km/h, angulo maximo %.0f grados, minima %.0f km/h, giro %.0f grados, "
                "vertical minima %.2f (no vuelca: > 0.5)\n",
                name, entrySpeed, maxAngle, minSpeed, std::fabs(std::remainder(yaw - entryYaw, 6.2831853f)) * kDegrees,
                minUp);
    car = Ref<World::Vehicle>();
    input.interactPressed = true;
    run += 1;
    return run > 1;
}

bool motorStepTest(ScenarioContext& context) {
    static ScriptClock clock;
    static int shots = 0;
    static Ref<World::Vehicle> bike;
    static glm::vec3 prevVelocity(0.0f);
    static float worstJolt = 0.0f, highestCentre = 0.0f, maxRise = 0.0f, maxPitch = 0.0f, minUp = 1.0f;
    static bool fell = false, bumpShot = false, stepsShot = false, dropShot = false;
    static double nextPrint = 2.5;
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(context, clock, "/escalon", shots, Invulnerable::Yes);
    PlayerInput& input = *ctx.input;

    // 1. The course: a bump, a slab, steps up to a plateau that ends in a 1 m drop.
    if (crossed(0.5)) {
        const glm::vec3 M(-24.0f, 0.0f, 0.0f);
        fillTerrainBox(world, glm::vec3(-12.0f, 0.0f, -3.0f), glm::vec3(-11.75f, 0.25f, 3.0f), kConcrete);
        fillTerrainBox(world, glm::vec3(-7.0f, 0.0f, -3.0f), glm::vec3(-2.0f, 0.25f, 3.0f), kConcrete);
        for (int i = 0; i < 4; ++i)
            fillTerrainBox(world, glm::vec3(float(i) + 6.0f, 0.0f, -3.0f), glm::vec3(15.0f, 0.25f * float(i + 1), 3.0f), kBrick);
        placePlayer(world, M + glm::vec3(0.0f, 0.0f, 1.3f), M + glm::vec3(30.0f, 1.2f, 0.0f));
        bike = Ref<World::Vehicle>(world.spawnScriptMotorbike(M, 1.5708f));
    }
    // 2-3. Get on.
    if (elapsed < 0.6 || !bike || !world.physics.isValid(bike->bodyId)) return false;
    if (crossed(1.6)) input.interactPressed = true;
    const glm::mat4 t = world.physics.bodyTransform(bike->bodyId);
    const glm::vec3 pos(t[3]), Y(t[1]), Z(glm::normalize(glm::vec3(t[2])));
    const float pitch = std::asin(std::clamp(Z.y, -1.0f, 1.0f)) * kDegrees;
    const bool driving = bool(world.drivenCar);

    // 4. Full throttle, the readings while riding.
    if (elapsed > 2.2) {
        if (elapsed < 6.6) input.moveZ = 1.0f;
        const glm::vec3 v = world.playerVelocity();
        if (driving) {
            worstJolt = std::max(worstJolt, glm::length(v - prevVelocity));
            highestCentre = std::max(highestCentre, pos.y);
            maxRise = std::max(maxRise, v.y);
            minUp = std::min(minUp, Y.y);
            maxPitch = std::max(maxPitch, std::fabs(pitch));
        } else if (elapsed < 7.2) {
            fell = true;
        }
        prevVelocity = v;
        if (elapsed >= nextPrint) {
            nextPrint += 0.25;
            float telemetry[4];
            world.vehicleTelemetry(telemetry);
            std::printf("escalon: t=%.2f x=%+6.1f alto %.2f  %3.0f km/h  sube %+.1f m/s  cabeceo %+5.1f  horquilla %.3f atras %.3f  arriba=%d\n",
                        elapsed, pos.x, pos.y, world.drivenSpeedKmh(), v.y, pitch, telemetry[1], telemetry[2], driving ? 1 : 0);
        }
    }
    // 5. The camera beside the bump and the steps.
    const bool watched = elapsed > 2.2 && ((pos.x > -14.0f && pos.x < -9.0f) || (pos.x > 4.0f && pos.x < 19.0f));
    world.setFixedCamera(watched, pos + glm::vec3(0.5f, 0.9f, 4.2f), pos + glm::vec3(0.0f, 0.2f, 0.0f));
    // 6. One picture past each obstacle.
    const auto once = [&](bool& taken, float x, const char* name) {
        if (taken || pos.x <= x) return;
        taken = true;
        shot(name);
    };
    once(bumpShot, -11.6f, "lomo");
    once(stepsShot, 8.0f, "escalera");
    once(dropShot, 16.0f, "caida");
    // 7. The end.
    if (elapsed <= 7.3) return false;
    std::printf("escalon: FIN: se cayo=%d  peor sacudon %.1f m/s en un cuadro (7 = te tira)  subida maxima %.1f m/s  "
                "centro maximo %.2f m (meseta: 1.62)  vertical minima %.2f  cabeceo maximo %.0f\n",
                fell ? 1 : 0, worstJolt, maxRise, highestCentre, minUp, maxPitch);
    world.setFixedCamera(false, glm::vec3(0.0f), glm::vec3(0.0f));
    return true;
}
