// Scenario test of the drone mission:
//   "--dronestriketest"  (village map) a level-1 mission flown with the test's own
//                        free-camera input: the white-hot picture, a missile and a
//                        flare salvo, the cannon held on each hostile in turn for 2 s
//                        (the rest then fall outright), the black-hot and colour
//                        pictures, and the end with its results.
// The run ends as soon as the results line has printed.
#include "selftests/scripts/drone_mission_tests.h"

#include <cstdio>
#include <string>

#include "modes/GameMode.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "world/World.h"

namespace {

Person* firstLivingHostile(const World& world) {
    for (const Ref<Person>& ref : world.droneMission.hostiles)
        if (world.hasPerson(ref) && ref->isAlive()) return ref.get();
    return nullptr;
}

}  // namespace

bool droneStrikeTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    World& world = *ctx.world;
    DroneMission& m = world.droneMission;
    const double elapsed = clock.elapsed(ctx.now);
    const Crossed crossed(elapsed, ctx.dt);
    const ShotNamer shot(*ctx.capturePath, *ctx.outDir, "/dron", shots);
    GodInput in;

    if (crossed(0.3)) {
        world.selfTest.holdGodInput = true;
        world.startDroneMission(true, 1);
        std::printf("dron: activa=%d nivel=%d hostiles=%d civiles=%d municion=%d/%d/%d\n", m.active ? 1 : 0, m.level,
                    m.hostilesTotal, m.civiliansTotal, m.ammo[0], m.ammo[1], m.ammo[2]);
    }
    if (elapsed < 0.4) return false;
    if (!m.active) {
        world.failScenario("dron: la mision no arranco");
        return true;
    }
    Person* target = firstLivingHostile(world);
    if (target != nullptr && m.outcome == 0) {
        m.aimX = target->position.x;
        m.aimZ = target->position.z;
        // The script's shells land on the target even when it ran under a roof.
        if (elapsed > 3.0)
            for (DroneProjectile& p : m.projectiles)
                if (p.weapon == 0) p.target = target->bodyPosition(world);
    }
    // A missile at the first hostile, then the cannon held from 3 s on.
    if (crossed(1.0)) in.slot = 1;
    if (crossed(1.1)) in.primaryPressed = in.primaryHeld = true;
    if (crossed(1.5)) {
        std::printf("dron: misil en el aire=%d disparos=%d\n", int(m.projectiles.size()), m.shotsFired[1]);
        shot("blanco_misil");
    }
    if (crossed(2.0)) in.spacePressed = true;
    if (crossed(2.1)) std::printf("dron: bengalas=%d\n", m.flares);
    if (crossed(2.9)) in.slot = 0;
    // After 2 s of cannon fire the hostiles still standing fall outright: shelling
    // every compound brings the village's walls down, minutes of debris on one core.
    if (crossed(5.0)) {
        std::printf("dron: abatidos por el canon=%d de %d\n", m.kills, m.hostilesTotal);
        while (Person* standing = firstLivingHostile(world)) world.killPerson(standing);
        target = nullptr;
    }
    if (elapsed > 3.0 && m.outcome == 0 && target != nullptr) {  // the last shells land, then it ends
        in.primaryHeld = true;
        m.ammo[0] = std::max(m.ammo[0], 1);  // the script never runs the cannon dry
    }
    if (crossed(3.5) || crossed(4.5)) in.reloadPressed = true;
    if (crossed(4.0)) shot("negro");
    if (crossed(5.0)) {
        std::printf("dron: vision=%d\n", m.thermalMode);
        shot("color");
    }
    world.god.input = in;

    static bool reported = false;
    if (!reported && world.isGameOver()) {
        reported = true;
        Results results;
        const bool built = world.buildResults(results);
        std::printf("dron: fin resultado=%d resumen=%d titulo=%s bajas=%d/%d civiles=%d puntos=%d filas=%d nivel=%.0f\n",
                    m.outcome, built ? 1 : 0, results.title.c_str(), m.kills, m.hostilesTotal, m.civiliansDead, m.score,
                    int(results.rows.size()), world.feedback.stats.get("dron_nivel"));
        shot("fin");
        return false;  // the capture is taken this frame; close on the next
    }
    if (reported) return true;
    if (elapsed > 60.0) {
        std::printf("dron: sin final a los 60 s (hostiles vivos %d)\n", m.hostilesAlive);
        world.failScenario("dron: la mision no termino");
        return true;
    }
    return false;
}
