// The robot form's scenario ("--robottest", and "--robotcity" on the city map):
// the three skins, the grabs, the swing and the throw, the stretch, the rock,
// the ground pound, the laser, the punch, the car and back, the thrown car, the
// helicopter, the floor slam and the arm; then the hooks, walking and running
// and two heads banged together, or, in the city, a run through a wall. It
// drives the robot only through the player's input, its facing, a fixed
// camera and the people and vehicles it spawns, and prints the robot's counts.
#include "app/scripts/robot_scripts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/glm.hpp>

#include "robot/RobotQueries.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {

const glm::vec3 kUp(0.0f, 1.0f, 0.0f);

void civilianAt(World& world, const glm::vec3& at) { world.spawnPerson(false, at, false, 0, -1); }

bool wallMaterial(int material) { return material == 18 || material == 19 || material == 20 || material == 27; }

// The point lifted onto the terrain under it where that lies higher (up to a
// metre): the robot may stand in a crater while the run's start 6 m on is level
// ground, whose height the run line's heights are taken from.
glm::vec3 onGround(const World& world, const glm::vec3& at) {
    return glm::vec3(at.x, std::max(at.y, world.terrain.groundBelow(at + kUp)), at.z);
}

// The run at the wall starts 6 m short of it; the line from there to the wall
// must be clear at ankle, knee and chest height above the ground it starts on.
// Earlier tricks leave things lying on it (the jeep thrown at 21 s comes down
// against the nearest wall, a low piece of what was smashed can lie against its
// foot), and the robot's push cannot shove them into the wall: it would stop
// short and slide along them.
bool runLineClear(const World& world, const glm::vec3& start, const glm::vec3& d) {
    const glm::vec3 base = onGround(world, start);
    for (float h : {0.1f, 0.5f, 1.2f}) {
        RayHit hit;
        if (world.physics.rayCast(base + kUp * h, d, 6.0f, hit, BodyFilter{}, ~0u) && hit.distance < 5.5f &&
            !wallMaterial(world.materialAt(hit.point + d * 0.05f)))
            return false;
    }
    return true;
}

// Whether the wall met along `d` at chest height is met face on (within about
// 25 degrees): run at a wall on a slant, the robot glances off its face and
// slides along it instead of going through.
bool metFaceOn(const World& world, const glm::vec3& from, const glm::vec3& d, float reach) {
    RayHit hit;
    if (!world.physics.rayCast(from + kUp * 1.2f, d, reach, hit, BodyFilter{}, ~0u)) return false;
    return wallMaterial(world.materialAt(hit.point + d * 0.05f)) && glm::dot(hit.normal, -d) > 0.9f;
}

// The nearest wall to run at: sixty-four bearings, each stepped out from 3 m
// by half a metre to 40 m at chest height until it meets brick, concrete,
// plaster or glass. Answers the nearest such distance whose wall is met face on
// with a clear run line, and its bearing, or 1e9 (the bearing left as it was)
// when no bearing has one. (With sixteen, a robot standing 0.8 m from where it
// usually ends up met no wall face on along any of them.)
float nearestWall(const World& world, const glm::vec3& from, glm::vec3& heading) {
    float best = 1e9f;
    for (int b = 0; b < 64; ++b) {
        const float angle = 0.098175f * float(b);
        const glm::vec3 d(std::cos(angle), 0.0f, std::sin(angle));
        for (float r = 3.0f; r < 40.0f; r += 0.5f) {
            if (!wallMaterial(world.materialAt(from + d * r + kUp * 1.2f))) continue;
            if (r < best && metFaceOn(world, from, d, r + 0.5f) && runLineClear(world, from + d * (r - 6.0f), d)) {
                best = r;
                heading = d;
            }
            break;
        }
    }
    return best;
}

}  // namespace

bool robotScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P0(0.0f), F(0.0f, 0.0f, 1.0f), S(1.0f, 0.0f, 0.0f), P2(0.0f), J(0.0f), W(0.0f), A(0.0f), B(0.0f);
    const auto [ctx, world, t, crossed, shot] = scriptFrame(frame.scenario, clock, "/robot", shots, Invulnerable::Yes);
    PlayerInput& in = *ctx.input;
    const bool city = frame.commandLine != nullptr && frame.commandLine->scripts.has("--robotcity");
    const glm::vec3 pos = world.playerPosition();
    const auto pressAimKey = [&] { in.aimHeld = in.aimPressed = true; };
    const auto pressFireKey = [&] { in.fireHeld = in.firePressed = true; };
    const auto pressCrouch = [&] { in.crouchHeld = in.crouchPressed = true; };

    // Facing, later rules winning.
    if (t > 0.3 && t < 9.6) world.faceRobotToward(pos + F * 3.0f + kUp);
    if (t > 9.6 && t < 11.4) world.faceRobotToward(pos - F * 3.0f + kUp * 0.6f);
    if (t > 11.4) world.faceRobotToward(pos + F * 3.0f + kUp * 1.2f);
    if (t > 14.0 && t < 14.7) world.faceRobotToward(pos + F * 5.0f);
    if (t > 19.3 && t < 21.0) world.faceRobotToward(J + kUp * 0.4f);
    if (t > 21.0) world.faceRobotToward(pos + F * 6.0f + kUp * 2.5f);
    if (t > 22.4 && t < 27.5 && world.isGunshipActive()) world.faceRobotToward(world.gunshipPosition());
    if (t > 27.8 && t < 33.0) world.faceRobotToward(pos + F * 3.0f + kUp);
    if (city && t > 33.0 && t < 35.5) world.faceRobotToward(pos + W * 5.0f + kUp * 1.9f);
    if (!city && t > 32.9 && t < 34.3) world.faceRobotToward(pos + F * 3.0f + kUp);
    if (!city && t > 34.4 && t < 37.0) world.faceRobotToward(pos - S * 6.0f + kUp * 1.9f);
    if (!city && t > 37.25 && t < 37.6) world.faceRobotToward(A + kUp * 1.3f);
    if (!city && t > 37.6 && t < 38.3) {
        glm::vec3 head(0.0f);
        if (isPersonNear(world, B, head)) faceRobotAt(world, head);
    }

    // Skins and the first look.
    if (crossed(0.3)) {
        world.setRobotMode(true);
        P0 = pos;
        glm::vec3 d;
        world.copyViewDirection(d);
        d.y = 0.0f;
        F = glm::length(d) > 1e-4f ? glm::normalize(d) : glm::vec3(0.0f, 0.0f, 1.0f);
        S = glm::vec3(F.z, 0.0f, -F.x);
    }
    if (t > 0.7 && t < 1.1) world.setFixedCamera(true, pos + F * 3.2f + kUp * 1.7f + S * 0.8f, pos + kUp * 1.3f);
    if (crossed(1.1)) world.setFixedCamera(false, glm::vec3(0.0f), glm::vec3(0.0f));
    if (crossed(0.72)) world.setRobotSkin(1);
    if (crossed(0.8)) shot("prime");
    if (crossed(0.84)) world.setRobotSkin(2);
    if (crossed(0.92)) shot("sombra");
    if (crossed(0.95)) world.setRobotSkin(0);
    if (crossed(1.0)) shot("frente");
    if (crossed(1.25)) shot("parado");
    if (crossed(1.3)) civilianAt(world, pos + F * 2.0f);
    if (crossed(1.45)) {
        shot("marca_agarre");
        glm::vec3 mark(0.0f);
        const bool marked = robotGrabMark(world, mark);
        glm::vec2 screen(0.0f);
        const bool onScreen = world.worldToScreen(mark, screen);
        std::printf("robot: marca=%d en pantalla=%d (%.2f %.2f)\n", marked ? 1 : 0, onScreen ? 1 : 0, screen.x, screen.y);
    }

    // Grab, swing and throw.
    if (crossed(1.5)) pressAimKey();
    if (crossed(2.2)) {
        shot("del_cuello");
        std::printf("robot: agarre=%d\n", world.robotGrabState());
    }
    if (t > 2.4 && t < 4.0) in.fireHeld = true;
    if (crossed(2.9)) {
        civilianAt(world, pos + S * 1.3f + F * 0.3f);
        civilianAt(world, pos - S * 1.3f + F * 0.3f);
    }
    if (crossed(3.5)) {
        shot("revoleo");
        std::printf("robot: revoleo=%.1f rad/s\n", robotSwingSpeed(world));
    }
    if (crossed(4.3)) {
        shot("tirado");
        std::printf("robot: tiros=%d agarre=%d mangual=%d\n", robotThrowCount(world), world.robotGrabState(),
                    robotFlailCount(world));
    }

    // Head and foot, the stretch.
    if (crossed(5.1)) civilianAt(world, pos + F * 2.0f);
    if (crossed(5.3) || crossed(6.0)) pressAimKey();
    if (crossed(6.6)) {
        shot("dos_manos");
        std::printf("robot: agarre=%d (2 = cabeza y pie)\n", world.robotGrabState());
    }
    if (t > 6.8 && t < 9.0) in.fireHeld = true;
    if (crossed(7.8)) {
        shot("estirando");
        std::printf("robot: tension=%.2f\n", robotTension(world));
    }
    if (crossed(9.2)) {
        shot("partido");
        std::printf("robot: partidos=%d\n", robotSplitCount(world));
    }

    // Earth, rock and the ground pound.
    if (crossed(9.5)) in.grenadePressed = true;
    if (crossed(10.2)) in.interactPressed = true;
    if (crossed(11.0)) {
        shot("roca");
        std::printf("robot: cachos de tierra=%d agarre=%d\n", robotEarthChunkCount(world), world.robotGrabState());
    }
    if (crossed(11.6)) pressFireKey();
    if (crossed(12.1)) shot("roca_tirada");
    if (crossed(12.95))
        for (int i = 0; i < 4; ++i)
            civilianAt(world, pos + F * 3.0f + glm::vec3(std::cos(1.6f * float(i)), 0.0f, std::sin(1.6f * float(i))) * 1.6f);
    if (crossed(13.2)) pressCrouch();
    if (crossed(13.62)) shot("golpe_piso");

    // Laser and punch.
    if (t > 14.0 && t < 14.7) in.grabHeld = true;
    if (crossed(14.5)) shot("laser");
    if (crossed(14.75))
        std::printf("robot: laser energia=%.2f golpes a gente=%d\n", robotLaserEnergy(world), robotLaserHits(world));
    if (crossed(14.8)) civilianAt(world, pos + F * 2.2f);
    if (crossed(15.0)) pressFireKey();
    if (crossed(15.2)) {
        shot("pina");
        std::printf("robot: pinas que pegaron=%d\n", robotPunchHits(world));
    }

    // To the car and back.
    if (crossed(15.75)) P2 = pos;
    if (crossed(15.8) || crossed(17.6)) in.kickPressed = true;
    if ((t > 15.8 && t < 16.85) || (t > 17.6 && t < 18.7))
        world.setFixedCamera(true, P2 + S * 4.5f + F * 1.0f + kUp * 1.6f, P2 + kUp * 0.9f);
    if (crossed(16.85) || crossed(18.7)) world.setFixedCamera(false, glm::vec3(0.0f), glm::vec3(0.0f));
    if (crossed(16.05)) shot("transf_a");
    if (crossed(16.3)) shot("transf_b");
    if (crossed(16.55)) shot("transf_c");
    if (crossed(16.8)) shot("transf_d");
    if (crossed(17.2)) {
        shot("auto");
        std::printf("robot: es auto=%d manejando=%d\n", hasRobotCar(world) ? 1 : 0, isDrivingTank(world) ? 1 : 0);
    }
    if (crossed(17.85)) shot("vuelta_a");
    if (crossed(18.15)) shot("vuelta_b");
    if (crossed(19.0)) {
        shot("de_vuelta");
        std::printf("robot: es auto=%d manejando=%d robot=%d\n", hasRobotCar(world) ? 1 : 0, isDrivingTank(world) ? 1 : 0,
                    world.isRobotMode() ? 1 : 0);
    }

    // The car lifted and thrown.
    if (crossed(19.2)) {
        J = pos + F * 4.0f;
        world.spawnScriptJeep(J, std::atan2(F.x, F.z) + 1.5708f, -1);
    }
    if (crossed(19.9)) pressAimKey();
    if (crossed(20.8)) {
        shot("auto_levantado");
        std::printf("robot: agarre=%d (3 = objeto)\n", world.robotGrabState());
    }
    if (crossed(21.2)) pressFireKey();
    if (crossed(21.7)) shot("auto_tirado");

    // The helicopter.
    if (crossed(22.3)) std::printf("robot: helicoptero=%d\n", world.spawnGunship() ? 1 : 0);
    if (t > 24.0 && t < 27.5) in.grabHeld = true;
    if (crossed(25.5)) shot("laser_helicoptero");
    if (crossed(27.6))
        std::printf("robot: helicoptero vida=%.2f activo=%d\n", world.gunshipHealthFraction(),
                    world.isGunshipActive() ? 1 : 0);

    // Against the floor, and an arm.
    if (crossed(27.9)) civilianAt(world, pos + F * 2.0f);
    if (crossed(28.1)) pressAimKey();
    if (crossed(28.8) || crossed(29.6)) pressCrouch();
    if (crossed(29.12)) shot("contra_el_piso");
    if (crossed(30.4)) {
        std::printf("robot: estrellados=%d agarre=%d\n", robotSmashCount(world), world.robotGrabState());
        in.interactPressed = true;
    }
    if (t > 30.7 && t < 32.5) in.fireHeld = true;
    if (crossed(31.8)) shot("arrancando_brazo");
    if (crossed(32.6)) std::printf("robot: partidos=%d agarre=%d\n", robotSplitCount(world), world.robotGrabState());

    if (city) {
        if (crossed(32.8)) {
            in.grenadePressed = true;
            const float best = nearestWall(world, pos, W);
            std::printf("robot: pared a %.1f m\n", best);
            if (best < 1e8f) {
                // The robot stands 6 m short of the wall and looks at it.
                P0 = onGround(world, pos + W * (best - 6.0f));
                world.placePlayerLookingAt(P0, P0 + W * 5.0f + kUp * 1.6f);
            }
        }
        if (t > 33.0 && t < 35.5) {
            in.moveZ = 1.0f;
            in.sprintHeld = true;
        }
        if (crossed(34.4)) shot("atravesando_pared");
        if (crossed(35.6)) std::printf("robot: paredes rotas=%d\n", robotWallBreaks(world));
        return t > 35.8;
    }

    if (crossed(32.85)) in.grenadePressed = true;
    if (crossed(33.0) || crossed(33.4) || crossed(33.8)) civilianAt(world, pos + F * 1.9f);
    if (crossed(33.1) || crossed(33.5) || crossed(33.9)) pressFireKey();
    if (crossed(34.15)) shot("gancho");
    if (crossed(34.3)) std::printf("robot: ganchos=%d pinas=%d\n", robotHookCount(world), robotPunchHits(world));
    if (t > 34.4 && t < 37.0) {
        in.moveZ = 1.0f;
        if (t > 35.7) in.sprintHeld = true;
        world.setFixedCamera(true, pos + F * 4.5f - S * 0.6f + kUp * 1.3f, pos + kUp * 1.1f);
    }
    if (crossed(35.2) || crossed(35.35)) shot("caminando");
    if (crossed(36.5) || crossed(36.62)) shot("corriendo");
    if (crossed(37.0)) world.setFixedCamera(false, glm::vec3(0.0f), glm::vec3(0.0f));
    if (crossed(37.2)) {
        in.grenadePressed = true;
        A = pos + F * 2.0f - S * 0.9f;
        B = pos + F * 2.0f + S * 0.9f;
        civilianAt(world, A);
    }
    if (crossed(37.9)) {
        B = pos + F * 2.0f + S * 0.9f;
        civilianAt(world, B);
    }
    if (crossed(37.45) || crossed(38.1)) pressAimKey();
    if (crossed(38.7)) {
        shot("uno_en_cada_mano");
        std::printf("robot: dos personas=%d\n", world.robotHoldsTwo() ? 1 : 0);
    }
    if (crossed(38.8)) pressFireKey();
    if (crossed(39.1)) shot("cabezazo");
    if (crossed(39.3)) {
        std::printf("robot: cabezazos=%d\n", robotHeadbuttCount(world));
        const std::string& log = world.voices.voiceLog;
        std::printf("robot: frases beg=%d choke=%d robot=%d\n", log.find(":beg") != std::string::npos ? 1 : 0,
                    log.find(":choke") != std::string::npos ? 1 : 0, log.find(":robot") != std::string::npos ? 1 : 0);
    }
    return t > 39.4;
}
