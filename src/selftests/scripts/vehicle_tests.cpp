// "--drifttest": an AUTO and then a VAN, each driven at full throttle from a
// corner of the empty map toward its centre and thrown into a hand-brake drift:
// full lock with the hand brake, a counter-steer, then straight on. The cars
// are held by references that read empty once the World lets them go.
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
