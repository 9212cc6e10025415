// The hint cards on the flat map: the cards let loose in the test's own seen
// mask (the wheel card comes first, then the bleeding card once the player is
// hurt), then each of the nine forced in turn and pictured.
#include "selftests/scripts/hud_tests.h"

#include <cstdio>
#include <string>

#include "player/PlayerHealth.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "ui/hud/HintCards.h"
#include "world/World.h"

bool tipsTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int lastShown = -2;
    static int shots = 0;
    const auto [c, world, elapsed, crossed] = scriptFrame(ctx, clock);

    if (crossed(0.05)) setHintCardTest(-1, true);
    if (elapsed < 12.0 && currentHintCard() != lastShown) {
        lastShown = currentHintCard();
        std::printf("ayudas t=%.1f: se muestra %d\n", elapsed, lastShown);
    }
    if (crossed(5.5)) captureFrame(ctx, "/tips_vivo.bmp");
    if (crossed(6.0)) {
        world.selfTest.playerInvulnerable = false;
        world.damagePlayer(22.0f, glm::vec3(0.0f, 0.0f, 1.0f), world.playerPosition() + glm::vec3(0.1f, 0.35f, 0.0f),
                           true);
        const bool realistic = world.healthModelActive() && !world.isRobotMode() && !world.isGodMode();
        std::printf("ayudas: herido, sangrado %.4f L/s danio realista=%d\n", double(world.injuries.health.bleedRate()),
                    realistic ? 1 : 0);
    }
    if (elapsed < 12.0) return false;
    const int d = int((elapsed - 12.0) / 0.7);
    if (d > 8) {
        setHintCardTest(-1, false);
        return true;
    }
    setHintCardTest(d, false);
    if (d == shots && elapsed - 12.0 - 0.7 * d > 0.4) {
        captureFrame(ctx, "/tips" + std::to_string(d) + ".bmp");
        ++shots;
    }
    return false;
}
