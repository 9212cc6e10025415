// The drone mission's scenarios, flown through the drone's free-camera input
// record as a player's mouse and keys would:
//   "--dronenight" (level 3, at night): the thermal picture, two zoom steps on a
//                  hostile and the camera stepped to colour.
//   "--dronetest"  (level 1, by day): the cannon held on a hostile, a missile and a
//                  bomb on two others, the camera modes, the target marker, an
//                  incoming missile and the flares, then the fuel run out and the
//                  results.
// The record is handed to the World by the shell's free-camera stage in place of
// the devices' one (App::scriptGodInput).
#include "app/scripts/drone_scripts.h"

#include <cstdio>

#include "app/app_state.h"
#include "modes/GameMode.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "world/World.h"

namespace {

// The drone looks at living hostile n ((0, 0) when there is none).
void aimAtHostile(World& world, int n) {
    const glm::vec3 p = world.droneHostilePosition(n);
    world.setDroneOrbitCenter(p.x, p.z);
}

}  // namespace

bool droneNightScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    const auto [ctx, world, t, crossed, shot] = scriptFrame(frame.scenario, clock, "/night", shots, Invulnerable::Yes);
    GodInput in;
    const DroneMission& m = world.droneMission;
    if (crossed(1.5)) {
        shot("termica");
        std::printf("dron noche: mision=%d noche=%d hostiles=%d civiles=%d fps=%.0f\n", m.level, (m.level - 1) % 3,
                    m.hostilesTotal, m.civiliansTotal, ctx.fps);
    }
    if (crossed(1.7)) {
        aimAtHostile(world, 1);
        in.wheel = 1.0f;
    }
    if (crossed(1.9)) in.wheel = 1.0f;
    if (crossed(3.0)) shot("zoom");
    if (crossed(3.1) || crossed(3.2)) in.reloadPressed = true;
    if (crossed(3.7)) shot("camara_de_dia");
    frame.app->scriptGodInput = in;
    return t > 4.2;
}

bool droneDayScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    const auto [ctx, world, t, crossed, shot] = scriptFrame(frame.scenario, clock, "/drone", shots, Invulnerable::Yes);
    static bool held = false;
    GodInput in;
    DroneMission& m = world.droneMission;

    if (crossed(0.3))
        std::printf("dron: activo=%d hostiles=%d civiles=%d municion=%d/%d/%d\n", m.active ? 1 : 0, m.hostilesTotal,
                    m.civiliansTotal, m.ammo[0], m.ammo[1], m.ammo[2]);
    if (crossed(1.0)) shot("vista");
    if (crossed(1.2)) {
        aimAtHostile(world, 0);
        in.wheel = 1.0f;
    }
    if (crossed(1.4)) in.wheel = 1.0f;
    if (crossed(2.4)) shot("zoom");
    // The cannon held on hostile 0 for 1.2 s.
    if (crossed(2.6)) {
        held = true;
        in.primaryPressed = true;
    }
    if (t > 2.6 && t < 3.8) aimAtHostile(world, 0);
    if (crossed(3.5)) shot("canon");
    if (crossed(3.8)) held = false;
    // A missile at hostile 2.
    if (crossed(4.6)) {
        std::printf("dron: despues del cañon hostiles=%d/%d civiles muertos=%d balas=%d\n", m.hostilesAlive,
                    m.hostilesTotal, m.civiliansDead, m.ammo[0]);
        in.slot = 1;
        in.wheel = -1.0f;
        aimAtHostile(world, 2);
    }
    if (crossed(4.9)) in.primaryPressed = true;
    if (crossed(5.6)) {
        shot("misil_vuelo");
        std::printf("dron: misil en vuelo=%d tiempo al impacto=%.1f\n", world.droneMissilesInFlight(),
                    world.droneMissileTimeToImpact());
    }
    if (crossed(7.75)) shot("misil_impacto");
    // The camera's modes.
    if (crossed(8.6) || crossed(9.1)) in.reloadPressed = true;
    if (crossed(9.0)) shot("negro_caliente");
    if (crossed(9.5)) shot("dia");
    // A bomb on hostile 4.
    if (crossed(9.6)) {
        in.reloadPressed = true;
        in.slot = 2;
        aimAtHostile(world, 4);
    }
    if (crossed(9.9)) in.primaryPressed = true;
    if (crossed(13.75)) shot("bomba");
    if (crossed(14.6)) {
        aimAtHostile(world, 0);
        in.wheel = 1.0f;
    }
    if (t > 14.6 && t < 15.6) aimAtHostile(world, 0);
    // The marker on the framed person, then a missile at the drone and the flares.
    if (crossed(15.5)) {
        DroneTargetMarker marker;
        const bool framed = world.droneTargetMarker(marker);
        std::printf("dron: encuadre=%d identificado=%d armado=%d\n", framed ? 1 : 0, marker.identified ? 1 : 0,
                    marker.armed ? 1 : 0);
        shot("identificado");
        world.armDroneMissileThreat(0.3f);
    }
    if (crossed(17.0)) shot("alarma");
    if (crossed(17.6)) {
        std::printf("dron: misil entrante=%d bengalas=%d casco=%d\n", m.missileActive ? 1 : 0, m.flares, m.hull);
        in.spacePressed = true;
    }
    if (crossed(18.1)) shot("bengalas");
    if (crossed(20.6)) {
        std::printf("dron: esquivados=%d casco=%d bengalas=%d hostiles=%d/%d civiles muertos=%d municion=%d/%d/%d\n",
                    m.evaded, m.hull, m.flares, m.hostilesAlive, m.hostilesTotal, m.civiliansDead, m.ammo[0], m.ammo[1],
                    m.ammo[2]);
        world.setDroneFuel(0.2f);
    }
    if (crossed(23.8)) {
        shot("fin");
        Results results;
        const bool summary = world.buildResults(results);
        std::printf("dron: fin fase=%d resumen=%d titulo=%s puntos=%d\n", m.outcome, summary ? 1 : 0,
                    results.title.c_str(), m.score);
    }
    in.primaryHeld = held;
    frame.app->scriptGodInput = in;
    return t > 24.4;
}
