// "--drifttest": an AUTO and then a VAN, each driven at full throttle from a
// corner of the empty map toward its centre and thrown into a hand-brake drift:
// full lock with the hand brake, a counter-steer, then straight on.
// "--jeeptest": the player runs to a jeep, gets in, drives over a concrete bump
// shooting the pistol from the seat, climbs brick steps onto a plateau, brakes
// hard, turns and gets out. "--motortest": the motorbike parked, boarded, ridden off, through a tight
// curve, shooting the pistol from the saddle, braked hard, ridden on in the
// third-person view and left. "--motorsteptest": the motorbike ridden straight
// over a concrete bump, a low slab and brick steps onto a plateau, and off its
// far edge. The vehicles are
// held by references that read empty once the World lets them go.
#include "selftests/scripts/vehicle_tests.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "selftests/script_toolkit.h"
#include "vehicles/VehicleTypes.h"
#include "voxel/Materials.h"
#include "world/PlayerInput.h"
#include "world/VehiclePhysics.h"
#include "world/World.h"

namespace {
// Degrees in one radian (180 / pi); the angles below are worked out in radians and printed in
// degrees.
constexpr float kDegrees = 57.29578f;
}  // namespace

// A small state machine advanced once per call, with its state in the statics: spawn the car,
// board it, drive the approach, drift, report. An empty `car` means a run must be set up, and a
// negative `entryTime` means the drift has not begun. After the report of run 0 the same path is
// walked again with run 1, which swaps the car type and mirrors the course left to right.
bool driftTest(ScenarioContext& context) {
    static ScriptClock clock;
    static int shots = 0;
    static int run = 0;
    static Ref<World::Vehicle> car;
    static glm::vec3 start(0.0f);
    static double enterAt = 0.0, entryTime = -1.0, nextPrint = 0.0;
    // `minSpeed` and `minUp` start at or above what they can measure, so the first sample replaces
    // them. They are set again at each spawn, otherwise the van would inherit the first car's
    // extremes.
    static float entrySpeed = 0.0f, entryYaw = 0.0f, maxAngle = 0.0f, minSpeed = 1e9f, minUp = 1.0f;
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(context, clock, "/drift", shots, Invulnerable::Yes);
    PlayerInput& input = *ctx.input;
    const int type = run == 0 ? vehicles::kAuto : vehicles::kVan;
    const char* name = vehicles::carType(type).name;

    // 1. A car in the corner of the run, facing the map's centre.
    if (!car) {
        // This branch is also taken if the World lets the car go in mid-run: the reference reads
        // empty and the same run starts again from the spawn.
        if (elapsed <= 0.5) return false;
        // The sign mirrors the start and the heading together. Run 0 gives (-24, -24) with yaw
        // +0.785, which points to +x +z; run 1 gives (24, -24) with yaw -0.785, which points to -x
        // +z. Both aim at the centre, about 34 m away, so the 26 m approach ends some 8 m short of
        // it.
        const float f = run == 0 ? -1.0f : 1.0f;
        start = glm::vec3(24.0f * f, 0.0f, -24.0f);
        car = Ref<World::Vehicle>(world.spawnScriptCar(type, start, -0.785f * f, 3));
        placePlayer(world, start + glm::vec3(0.0f, 0.0f, -2.6f), start + glm::vec3(0.0f, 1.0f, 2.0f));
        entryTime = -1.0;
        maxAngle = entrySpeed = 0.0f;
        minSpeed = 1e9f;
        minUp = 1.0f;
        // The player stands beside the new car for 0.8 s before the boarding window opens.
        enterAt = elapsed + 0.8;
        return false;
    }
    // 2. Boarded only in its window.
    if (!world.physics.isValid(car->bodyId) || elapsed < enterAt) return false;
    if (elapsed < enterAt + 0.05) {
        // Tried on each frame of the 0.05 s window until he is in; the check keeps a later frame
        // from boarding a second time.
        if (!world.drivenCar) world.enterVehicle(*car.get());
        return false;
    }
    // 3. The car's frame and the slide.
    const glm::mat4 t = world.physics.bodyTransform(car->bodyId);
    // The columns of the transform are the car's own axes in world space: Z runs along its length,
    // X across it, Y up through the roof. Y.y is therefore 1 when upright, 0 on its side and
    // negative when overturned.
    const glm::vec3 pos(t[3]), X(t[0]), Y(t[1]), Z(t[2]);
    const glm::vec3 v = world.playerVelocity();
    const float speed = glm::length(v) * 3.6f;
    // The slide angle compares sideways speed with speed along the car: 10 m/s each way gives 45
    // degrees. Both are taken without sign, so it stays within 0 to 90 even when the car travels
    // backwards. The 0.1 floor keeps tiny drifts near standstill from reading as a large angle:
    // 0.01 m/s sideways gives about 6 degrees.
    const float angle = std::atan2(std::fabs(glm::dot(v, X)), std::max(std::fabs(glm::dot(v, Z)), 0.1f)) * kDegrees;
    const float yaw = std::atan2(Z.x, Z.z);
    world.player.thirdPerson = true;

    // 4. The approach: 26 m at full throttle.
    if (entryTime < 0.0) {
        input.moveZ = 1.0f;
        // Distance is measured on the ground plane, so bouncing on the springs does not count. The
        // speed and heading stored here are the reference for the final report.
        if (glm::length(glm::vec2(pos.x - start.x, pos.z - start.z)) > 26.0f) {
            entryTime = elapsed;
            entrySpeed = speed;
            entryYaw = yaw;
        }
        return false;
    }
    // 5. The drift: hand brake at full lock, counter-steer, straight on.
    const double d = elapsed - entryTime;
    // Steering is mirrored along with the course, so both cars turn toward the same side relative
    // to their start corner.
    const float s = run == 0 ? 1.0f : -1.0f;
    // Times count from the end of the approach: full lock with the hand brake (the jump key) up to
    // 1.4 s, 40% opposite lock up to 2.2 s, then straight until the run ends past 2.6 s.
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
    // The extremes are gathered only from here on, so the standing start of the approach cannot
    // pass for the lowest speed of the drift.
    maxAngle = std::max(maxAngle, angle);
    minSpeed = std::min(minSpeed, speed);
    minUp = std::min(minUp, Y.y);
    // 6-7. Readings every 0.2 s, the picture 0.7 s in.
    if (elapsed >= nextPrint) {
        nextPrint = elapsed + 0.2;
        std::printf("drift: %s d=%.1f %3.0f km/h angulo %4.0f agarre atras %.2f metros %.0f\n", name, d, speed, angle,
                    car->rearGrip, car->driftDistance);
    }
    // The window is a hair wider than one frame, so a frame falls inside it at a steady rate: at
    // 60 frames per second it spans 0.0169 s against a step of 0.0167 s. The small constant covers
    // rounding when two frames lie equally far from 0.7.
    if (std::fabs(d - 0.7) < ctx.dt * 0.5 + 0.0001) shot(run == 0 ? "sedan" : "van");
    // 8. The end of the run.
    if (d <= 2.6) return false;
    // The remainder brings the change of heading into -pi to pi, so going from 170 to -170 degrees
    // reads as 20 and not 340. A spin of more than half a turn consequently reads as less than
    // 180.
    std::printf("drift: %s FIN: entro a %.0f km/h, angulo maximo %.0f grados, minima %.0f km/h, giro %.0f grados, "
                "vertical minima %.2f (no vuelca: > 0.5)\n",
                name, entrySpeed, maxAngle, minSpeed, std::fabs(std::remainder(yaw - entryYaw, 6.2831853f)) * kDegrees,
                minUp);
    // Emptying the reference is what makes the next call spawn the next car. The interact key gets
    // the player out of this one, which the boarding step needs, since it enters a car only when
    // none is being driven.
    car = Ref<World::Vehicle>();
    input.interactPressed = true;
    run += 1;
    return run > 1;
}

namespace {
// The pistol's rounds in the magazine and in reserve, 0 when not owned.
int pistolRounds(const World& world) {
    // Slot 0 is the weapon the jeep and motorbike tests put in his hand. A negative reserve counts
    // as zero, so 12 in the magazine with a reserve of -1 gives 12.
    if (!world.weapons.ownedWeapons[0]) return 0;
    return world.weapons.magazine[0] + std::max(world.weapons.reserve[0], 0);
}
}  // namespace

// The clock drives the boarding, up to 3 s; after that the jeep's x position decides when to
// shoot, take pictures and begin braking, so the course works whatever speed it reaches. Once
// `brakeTime` is set, the remaining steps are timed from that moment.
bool jeepTest(ScenarioContext& context) {
    static ScriptClock clock;
    static int shots = 0;
    static Ref<World::Vehicle> jeep;
    static float restFront = 0.0f, restRear = 0.0f;
    static glm::vec3 prevVelocity(0.0f);
    static float worstJolt = 0.0f, highestCentre = 0.0f, maxPitch = 0.0f, maxRoll = 0.0f, maxHand = 0.0f, maxSpeed = 0.0f;
    static float minUp = 1.0f, minFront = 1.0f;
    // -1 marks a count not taken yet; zero would not do, because it is a valid number of rounds.
    static int ammoBefore = -1;
    static double nextShot = 0.0, nextPrint = 3.0, brakeTime = -1.0;
    static bool bumpShot = false, firingShot = false, stepsShot = false, curveShot = false;
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(context, clock, "/jeep", shots, Invulnerable::Yes);
    PlayerInput& input = *ctx.input;

    // 1. A bump and brick steps up to a 1 m plateau; the jeep faces +x.
    if (crossed(0.5)) {
        const glm::vec3 J(-24.0f, 0.0f, 0.0f);
        // The bump is 0.25 m high and 0.25 m long, 7 m ahead of the jeep's spawn point. The steps
        // are nested boxes that share the far edge x = 0: they begin at x = -8, -7, -6 and -5 with
        // tops at 0.25, 0.50, 0.75 and 1.00 m. The plateau runs from -5 to 0 and ends in a 1 m
        // drop.
        fillTerrainBox(world, glm::vec3(-17.0f, 0.0f, -4.0f), glm::vec3(-16.75f, 0.25f, 4.0f), MatConcrete);
        for (int i = 0; i < 4; ++i)
            fillTerrainBox(world, glm::vec3(float(i) - 8.0f, 0.0f, -4.0f), glm::vec3(0.0f, 0.25f * float(i + 1), 4.0f), MatBrick);
        placePlayer(world, J + glm::vec3(-1.0f, 0.0f, -5.5f), J + glm::vec3(0.0f, 1.0f, 0.0f));
        jeep = Ref<World::Vehicle>(world.spawnScriptCar(vehicles::kJeep, J, 1.5708f, 5));
        world.weapons.weaponId = 0;
    }
    // 2. The jeep's frame.
    if (elapsed < 0.6 || !jeep || !world.physics.isValid(jeep->bodyId)) return false;
    const glm::mat4 t = world.physics.bodyTransform(jeep->bodyId);
    const glm::vec3 pos(t[3]), Y(t[1]), Fz(glm::normalize(glm::vec3(t[2])));
    // A horizontal vector at right angles to the heading. With the jeep facing +x it is +z, the
    // side away from the player, who waits at z = -5.5.
    const glm::vec3 H(-Fz.z, 0.0f, Fz.x);
    // The nose's rise as an angle; climbing 0.25 m per metre gives about 14 degrees. The clamp
    // matters because rounding can push the component just past 1, where asin returns NaN.
    const float pitch = std::asin(std::clamp(Fz.y, -1.0f, 1.0f)) * kDegrees;
    const bool driving = bool(world.drivenCar);
    const float speed = world.drivenSpeedKmh();
    const glm::vec3 below = pos - glm::vec3(0.0f, 0.1f, 0.0f);
    // As used below: 0 is the roll or lean in degrees, 1 and 2 the front and rear suspension
    // lengths, 3 how far the hand is on the weapon, from 0 to 1.
    float telemetry[4];
    world.vehicleTelemetry(telemetry);

    // 3-7. Parked, from the side and three quarters; the player runs to the door and gets in.
    if (elapsed > 1.0 && elapsed < 1.5) world.setFixedCamera(true, pos + 5.2f * H + glm::vec3(0.0f, 0.5f, 0.0f), below);
    if (crossed(1.4)) shot("estacionado");
    if (elapsed >= 1.5 && elapsed < 1.9)
        world.setFixedCamera(true, pos - 3.2f * H + 3.6f * Fz + glm::vec3(0.0f, 1.6f, 0.0f), below);
    if (crossed(1.8)) {
        std::printf("jeep: estacionado: vertical %.2f, centro a %.2f m del piso (1.00)\n", Y.y, pos.y);
        shot("tres_cuartos");
    }
    // He was placed facing the jeep, so running forward brings him to it before the interact key
    // is pressed at 1.9 s.
    if (elapsed > 0.7 && elapsed < 1.9 && !driving) {
        input.moveZ = 1.0f;
        input.sprintHeld = true;
        if (crossed(0.8)) input.sprintPressed = true;
    }
    if (crossed(1.9)) {
        world.setFixedCamera(false, glm::vec3(0.0f), glm::vec3(0.0f));
        input.interactPressed = true;
    }
    // 8-9. In the seat, at rest.
    if (crossed(2.6)) {
        // Taken before the throttle opens; the front value is the baseline for the nose dive
        // reported after braking.
        restFront = telemetry[1];
        restRear = telemetry[2];
        std::printf("jeep: arriba=%d, ojos a %.2f m del piso, suspension en reposo %.3f / %.3f (recorrido 0.12-0.50)\n",
                    driving ? 1 : 0, world.eyePosition().y - (pos.y - 1.0f), restFront, restRear);
        shot("primera_parado");
    }
    if (elapsed > 2.65 && elapsed < 2.95)
        world.setFixedCamera(true, pos + 3.4f * H + 2.2f * Fz + glm::vec3(0.0f, 1.3f, 0.0f), pos + glm::vec3(0.0f, 0.1f, 0.0f));
    if (crossed(2.9)) shot("conductor");
    if (crossed(2.95)) world.setFixedCamera(false, glm::vec3(0.0f), glm::vec3(0.0f));

    if (elapsed > 3.0) {
        // 10. The readings while driving.
        if (driving) {
            const glm::vec3 v = world.playerVelocity();
            // The jolt is the change of velocity over one frame: from 5 to 3 m/s on the same line
            // gives 2. It needs last frame's velocity, so `prevVelocity` is updated only after
            // this comparison.
            worstJolt = std::max(worstJolt, glm::length(v - prevVelocity));
            highestCentre = std::max(highestCentre, pos.y);
            maxPitch = std::max(maxPitch, std::fabs(pitch));
            maxRoll = std::max(maxRoll, std::fabs(telemetry[0]));
            maxHand = std::max(maxHand, telemetry[3]);
            maxSpeed = std::max(maxSpeed, speed);
            minUp = std::min(minUp, Y.y);
            // Counted only once braking has begun, otherwise the compression on the bump and the
            // steps would pass for nose dive.
            if (brakeTime >= 0.0) minFront = std::min(minFront, telemetry[1]);
            prevVelocity = v;
            if (elapsed >= nextPrint) {
                // Adding to the old mark keeps the readings on a 0.25 s grid; starting again from
                // `elapsed` would let each late frame push them back.
                nextPrint += 0.25;
                const VehicleId sim = jeep->simulation.id();
                float wheels[4];
                for (int w = 0; w < 4; ++w) wheels[w] = world.physics.wheelState(sim, w).suspensionLength;
                std::printf("jeep: t=%.2f x=%+6.1f z=%+5.1f alto %.2f  %3.0f km/h  rumbo %+4.0f  cabeceo %+5.1f  rolido %+5.1f  "
                            "ruedas %.3f %.3f | %.3f %.3f\n",
                            elapsed, pos.x, pos.z, pos.y, speed, std::atan2(Fz.x, Fz.z) * kDegrees, pitch, telemetry[0],
                            wheels[0], wheels[1], wheels[2], wheels[3]);
            }
        }
        // 11-12. Full throttle to the plateau's end; the pistol from the seat.
        if (pos.x < 1.0f && brakeTime < 0.0) input.moveZ = 1.0f;
        // The flat stretch between the bump, which ends at -16.75, and the first step at -8.
        if (pos.x > -14.5f && pos.x < -9.5f) {
            // The rounds are counted before the first trigger pull, so the report can compare
            // before and after.
            if (ammoBefore < 0) ammoBefore = pistolRounds(world);
            input.fireHeld = true;
            // The trigger stays held, with a fresh press every 0.2 s or so: crossing these 5 m at
            // 10 m/s gives three presses.
            if (elapsed >= nextShot) {
                input.firePressed = true;
                nextShot = elapsed + 0.2;
            }
        }
        // 13. The camera beside the bump and the steps.
        const bool watched = (pos.x > -19.0f && pos.x < -15.5f) || (pos.x > -8.5f && pos.x < 3.0f);
        // Set on each frame so the camera travels with the jeep; outside the two stretches,
        // `watched` is false and the view returns to the player.
        world.setFixedCamera(watched, pos + glm::vec3(0.6f, 0.9f, 6.0f), below);
    }
    // 14. One picture past each point.
    const auto once = [&](bool& taken, float x, const char* name) {
        // The flag keeps a jeep that rolls back over a mark from being photographed twice.
        if (taken || pos.x <= x) return;
        taken = true;
        shot(name);
    };
    once(bumpShot, -16.2f, "lomo");
    once(firingShot, -11.0f, "primera_disparando");
    once(stepsShot, -5.5f, "escalera");
    // 15. Past the plateau: the brake begins.
    if (pos.x > 3.5f && brakeTime < 0.0) {
        brakeTime = elapsed;
        std::printf("jeep: disparo desde adentro: mano en el arma %.2f, balas %d -> %d (el jeep sigue entero: hp %.0f)\n", maxHand,
                    ammoBefore, pistolRounds(world), drivenVehicleHp(world));
    }
    // 16. Hard braking, both jeeps hit, a slow turn, out.
    if (brakeTime >= 0.0) {
        const double b = brakeTime;
        if (elapsed < b + 1.3) input.moveZ = -1.0f;
        if (crossed(b + 0.2)) {
            // Equal damage goes to the driven jeep and to the first vehicle in the World's list.
            // The count covers the whole list, the driven one included, so its own alarm time is
            // printed separately.
            world.damageVehicle(*jeep.get(), 5.0f, false);
            if (!world.vehicles.empty()) world.damageVehicle(*world.vehicles.front(), 5.0f, false);
            int sounding = 0;
            for (const auto& v : world.vehicles) sounding += v->alarmTime > 0.0f ? 1 : 0;
            std::printf("jeep: golpe a los dos: alarma del que manejo %.0f s (tiene que ser 0), alarmas sonando en el mapa %d "
                        "(la del estacionado)\n",
                        jeep->alarmTime, sounding);
        }
        if (crossed(b + 0.3)) shot("primera_frenando");
        if (crossed(b + 1.3)) {
            // A shorter suspension means a lower nose: 0.300 at rest and 0.250 at the lowest gives
            // 50 mm.
            std::printf("jeep: frenada: la trompa se hunde %.0f mm (%.3f -> %.3f), en x=%.1f\n", (restFront - minFront) * 1000.0f,
                        restFront, minFront, pos.x);
            world.player.thirdPerson = true;
        }
        if (elapsed > b + 1.4 && elapsed < b + 4.4) {
            input.moveX = 0.8f;
            input.moveZ = 0.3f;
        }
        if (!curveShot && elapsed > b + 3.2) {
            curveShot = true;
            shot("tercera_curva");
        }
        // Pressed 0.1 s after the turning input stops; the final report follows 0.6 s later, when
        // `driving` should read 0.
        if (crossed(b + 4.5)) input.interactPressed = true;
    }
    // 17. The end.
    if (!((brakeTime >= 0.0 && elapsed > brakeTime + 5.1) || elapsed > 16.0)) return false;
    // Reached 5.1 s after braking began, or past 16 s in any case, so a jeep that gets stuck
    // before x = 3.5 still ends the test.
    std::printf("jeep: FIN: arriba=%d (se bajo con E)  maxima %.0f km/h  peor sacudon %.1f m/s en un cuadro  centro maximo %.2f m "
                "(meseta: 2.00)  vertical minima %.2f  cabeceo maximo %.0f  rolido maximo %.0f  en (%.0f, %.0f)\n",
                driving ? 1 : 0, maxSpeed, worstJolt, highestCentre, minUp, maxPitch, maxRoll, pos.x, pos.z);
    shot("bajado");
    return true;
}

// Unlike the jeep's test, this one follows the clock alone. The windows for input, camera and
// pictures are tied to each other: a picture falls near the end of its camera window, and the
// braking readings cover exactly the braking input. Moving one time means moving its partners.
bool motorTest(ScenarioContext& context) {
    static ScriptClock clock;
    static int shots = 0;
    static Ref<World::Vehicle> bike;
    static float restFork = 0.0f, restRear = 0.0f, maxLean = 0.0f, maxHand = 0.0f, maxSpeed = 0.0f, maxRear = 0.0f;
    static float minFork = 1.0f;
    static double nextPrint = 2.5;
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(context, clock, "/moto", shots, Invulnerable::Yes);
    PlayerInput& input = *ctx.input;

    // 1-2. The motorbike parked facing -z, the pistol in hand.
    if (crossed(0.5)) {
        placePlayer(world, glm::vec3(-21.3f, 0.0f, 6.0f), glm::vec3(-20.0f, 1.2f, -24.0f));
        // atan2(0, -1) is pi, the yaw that points the motorbike to -z. The player stands 1.3 m to
        // its side, within reach of boarding without a run.
        bike = Ref<World::Vehicle>(world.spawnScriptMotorbike(glm::vec3(-20.0f, 0.0f, 6.0f), std::atan2(0.0f, -1.0f)));
        world.weapons.weaponId = 0;
    }
    if (elapsed < 0.6 || !bike || !world.physics.isValid(bike->bodyId)) return false;
    const glm::mat4 t = world.physics.bodyTransform(bike->bodyId);
    const glm::vec3 pos(t[3]), Y(t[1]), Fm(glm::normalize(glm::vec3(t[2])));
    const glm::vec3 Sm(-Fm.z, 0.0f, Fm.x);
    const bool driving = bool(world.drivenCar);
    const float speed = world.drivenSpeedKmh();
    float telemetry[4];
    world.vehicleTelemetry(telemetry);
    // The offsets are metres along the side, along the heading and straight up. The height follows
    // the world's vertical and not the motorbike's, so the camera stays level while it leans.
    const auto aimBikeCamera = [&](float a, float b, float c) {
        world.setFixedCamera(true, pos + a * Sm + b * Fm + glm::vec3(0.0f, c, 0.0f), pos + glm::vec3(0.0f, 0.25f, 0.0f));
    };
    const auto cameraOff = [&] { world.setFixedCamera(false, glm::vec3(0.0f), glm::vec3(0.0f)); };

    // 3. The readings while riding.
    if (driving) {
        maxLean = std::max(maxLean, std::fabs(telemetry[0]));
        maxHand = std::max(maxHand, telemetry[3]);
        maxSpeed = std::max(maxSpeed, speed);
        // The same 7.6 to 9.2 s as the braking input below, so the curve and the ride before it
        // leave no trace in these two extremes.
        if (elapsed > 7.6 && elapsed < 9.2) {
            minFork = std::min(minFork, telemetry[1]);
            maxRear = std::max(maxRear, telemetry[2]);
        }
        if (elapsed >= nextPrint) {
            nextPrint += 0.5;
            std::printf("moto: t=%.1f %3.0f km/h  inclinada %+5.1f  horquilla %.3f  atras %.3f  vertical %.2f\n", elapsed, speed,
                        telemetry[0], telemetry[1], telemetry[2], Y.y);
        }
    }
    // 4-6. Parked, seen from the side and three quarters; then get on.
    if (elapsed > 1.0 && elapsed < 1.5) aimBikeCamera(2.6f, 0.0f, 0.5f);
    if (crossed(1.4)) shot("estacionada");
    if (elapsed >= 1.5 && elapsed < 1.9) aimBikeCamera(1.7f, 1.9f, 0.9f);
    if (crossed(1.8)) {
        std::printf("moto: estacionada: vertical %.2f (1 = derecha), centro a %.2f m del piso (0.62), en (%.1f, %.1f)\n", Y.y, pos.y,
                    pos.x, pos.z);
        shot("tres_cuartos");
    }
    if (crossed(1.9)) {
        cameraOff();
        input.interactPressed = true;
    }
    // 7-8. Seated and still.
    if (crossed(2.6)) {
        restFork = telemetry[1];
        restRear = telemetry[2];
        std::printf("moto: arriba=%d, ojos a %.2f m del piso, suspension en reposo %.3f / %.3f (recorrido 0.06-0.34 / 0.10-0.30)\n",
                    driving ? 1 : 0, world.eyePosition().y - (pos.y - 0.62f), restFork, restRear);
        shot("primera_parado");
    }
    if (elapsed > 2.7 && elapsed < 3.1) aimBikeCamera(2.8f, 0.3f, 0.7f);
    if (crossed(3.0)) shot("piloto_parado");
    if (crossed(3.1)) cameraOff();
    // 9. Off at full throttle.
    if (elapsed > 3.2 && elapsed < 4.8) input.moveZ = 1.0f;
    // The rider's own view comes first, at 4.5 s; the outside camera takes over at 4.6 s for the
    // next picture.
    if (crossed(4.5)) shot("primera_andando");
    if (elapsed > 4.6 && elapsed < 4.8) aimBikeCamera(3.2f, 0.6f, 0.8f);
    if (crossed(4.75)) shot("piloto_andando");
    if (crossed(4.8)) cameraOff();
    // 10-12. A tight curve.
    if (elapsed >= 4.8 && elapsed < 6.8) {
        input.moveX = 1.0f;
        input.moveZ = 0.3f;
    }
    if (elapsed > 5.9 && elapsed < 6.2)
        world.setFixedCamera(true, pos - 3.6f * Fm + glm::vec3(0.0f, 1.0f, 0.0f), pos + glm::vec3(0.0f, 0.4f, 0.0f));
    if (crossed(6.1)) shot("curva_de_atras");
    if (crossed(6.2)) cameraOff();
    if (crossed(6.5)) shot("primera_curva");
    // The greatest lean since boarding, which is the curve's because the ride up to it was
    // straight.
    if (crossed(6.8)) std::printf("moto: curva: inclinacion maxima %.1f grados, sigue arriba=%d\n", maxLean, driving ? 1 : 0);
    // 13-14. The pistol fired from the saddle.
    if (elapsed >= 6.8 && elapsed < 7.6) input.moveZ = 0.3f;
    if (elapsed > 6.9 && elapsed < 7.5) input.fireHeld = true;
    if (crossed(7.3)) shot("primera_disparando");
    if (crossed(7.6)) std::printf("moto: disparo andando: mano derecha en el arma %.2f (0..1), a %.0f km/h\n", maxHand, speed);
    // 15-17. A hard stop, then the view from outside.
    if (elapsed >= 7.6 && elapsed < 9.2) input.moveZ = -1.0f;
    if (crossed(7.9)) shot("primera_frenando");
    // Braking shifts the load forward, so the fork is reported at its shortest and the rear at its
    // longest.
    if (crossed(9.2))
        std::printf("moto: frenada: horquilla %.3f -> %.3f (se hunde %.0f mm), atras %.3f -> %.3f\n", restFork, minFork,
                    (restFork - minFork) * 1000.0f, restRear, maxRear);
    if (crossed(9.3)) world.player.thirdPerson = true;
    // 18-21. Ridden on through a curve, then off.
    if (elapsed > 9.4 && elapsed < 11.2) {
        input.moveZ = 1.0f;
        if (elapsed > 10.2) input.moveX = -0.6f;
    }
    if (crossed(10.9)) shot("tercera_curva");
    if (crossed(11.3)) input.interactPressed = true;
    if (crossed(11.9)) {
        std::printf("moto: se bajo: arriba=%d, a %.1f m de la moto, en (%.0f, %.0f) de un mapa de +-28; maxima %.0f km/h\n",
                    driving ? 1 : 0, glm::distance(world.playerPosition(), pos), pos.x, pos.z, maxSpeed);
        shot("bajado");
    }
    return elapsed > 12.2;
}

// The throttle is only opened and closed by the clock; there is no steering and no brake, so the
// obstacles alone disturb the ride. Pictures and camera follow the x position.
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
        // The bump is 0.25 m long, the slab 5 m long at the same height. The nested steps begin at
        // x = 6, 7, 8 and 9, rising 0.25 m each up to 1 m, and share the edge at x = 15 where the
        // plateau drops off.
        fillTerrainBox(world, glm::vec3(-12.0f, 0.0f, -3.0f), glm::vec3(-11.75f, 0.25f, 3.0f), MatConcrete);
        fillTerrainBox(world, glm::vec3(-7.0f, 0.0f, -3.0f), glm::vec3(-2.0f, 0.25f, 3.0f), MatConcrete);
        for (int i = 0; i < 4; ++i)
            fillTerrainBox(world, glm::vec3(float(i) + 6.0f, 0.0f, -3.0f), glm::vec3(15.0f, 0.25f * float(i + 1), 3.0f), MatBrick);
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
        // The throttle closes at 6.6 s, while the watch for a fall goes on until 7.2 s.
        if (elapsed < 6.6) input.moveZ = 1.0f;
        const glm::vec3 v = world.playerVelocity();
        if (driving) {
            worstJolt = std::max(worstJolt, glm::length(v - prevVelocity));
            highestCentre = std::max(highestCentre, pos.y);
            maxRise = std::max(maxRise, v.y);
            minUp = std::min(minUp, Y.y);
            maxPitch = std::max(maxPitch, std::fabs(pitch));
        } else if (elapsed < 7.2) {
            // Any frame off the saddle in this window counts as a fall, so it reads 1 as well when
            // the player never got on.
            fell = true;
        }
        // Updated even when he is not riding, so the next comparison is always with the frame just
        // before.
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
    // The marks lie just past the bump's far side at -11.75, at the start of the third step, and 1
    // m beyond the plateau's edge.
    once(bumpShot, -11.6f, "lomo");
    once(stepsShot, 8.0f, "escalera");
    once(dropShot, 16.0f, "caida");
    // 7. The end.
    if (elapsed <= 7.3) return false;
    std::printf("escalon: FIN: se cayo=%d  peor sacudon %.1f m/s en un cuadro (7 = te tira)  subida maxima %.1f m/s  "
                "centro maximo %.2f m (meseta: 1.62)  vertical minima %.2f  cabeceo maximo %.0f\n",
                fell ? 1 : 0, worstJolt, maxRise, highestCentre, minUp, maxPitch);
    // The travelling camera may still be on if the motorbike stopped in a watched stretch, so it
    // is released before the test ends.
    world.setFixedCamera(false, glm::vec3(0.0f), glm::vec3(0.0f));
    return true;
}
