// The match report run: a wave game in the night building lost on purpose,
// its report pictured, "JUGAR OTRA VEZ" taken, then a night in the forest
// pushed past dawn and its report pictured and read.
#include "app/scripts/hud_scripts.h"

#include <cmath>
#include <cstdio>

#include "app/shell_world_rows.h"
#include "modes/GameMode.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "world/World.h"

bool reportScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P{0.0f}, D{0.0f, 0.0f, 1.0f};
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(frame.scenario, clock, "/report", shots);

    // Three zombies ahead, shot with the rifle for a few kills on the report.
    if (crossed(0.3)) {
        P = world.playerPosition();
        D = groundDirection(world.viewDirection());
        world.setWeaponId(2);
        for (int i = 0; i < 3; ++i) world.spawnPerson(true, P + D * (4.0f + 1.5f * float(i)), false, 0, -1);
    }
    if (elapsed > 0.4 && elapsed < 2.0) {
        const glm::vec3 aim = P + D * 4.0f + glm::vec3(0.0f, 1.55f, 0.0f);
        lookAt(world, aim);
        if (std::fmod(elapsed, 0.15) < double(ctx.dt)) shootAt(world, aim, 2);
    }
    // A hit nobody survives ends the wave game.
    if (crossed(2.2)) world.damagePlayer(1000.0f, D, world.playerPosition() + glm::vec3(0.0f, 1.2f, 0.0f), true);
    if (crossed(5.5)) {
        shot("oleadas");
        std::printf("reporte: termino=%d\n", world.isGameOver() ? 1 : 0);
    }
    if (crossed(5.7)) setRestartRequest(world, 1);
    if (crossed(6.3)) {
        std::printf("reporte: despues de JUGAR OTRA VEZ termino=%d oleadas=%d\n", world.isGameOver() ? 1 : 0,
                    world.waveStatus().active ? 1 : 0);
        world.newGame(6, false);
    }
    if (crossed(6.8)) world.setNightHours(8.2f);
    if (crossed(10.5)) {
        shot("noche");
        Results results;
        const bool built = world.buildResults(results);
        std::printf("reporte noche: %d titulo=%s filas=%d\n", built ? 1 : 0, results.title.c_str(),
                    int(results.rows.size()));
    }
    return elapsed > 11.0;
}
