#include "selftests/scripts/outfit_tests.h"

#include <cstdio>
#include <string>

#include "app/settings.h"
#include "selftests/scenario_registry.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "ui/menus/CharacterEditor.h"
#include "world/World.h"

bool outfitTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    const auto [c, world, elapsed, crossed] = scriptFrame(ctx, clock);
    world.setThirdPerson(true);
    if (crossed(0.3)) world.setWeaponId(26);  // the spray can
    const glm::vec3 F = groundDirection(world.viewDirection());
    const glm::vec3 P = world.playerPosition();
    const glm::vec3 target = P + glm::vec3(0.0f, 0.95f, 0.0f);

    const auto presets = CharacterEditor::presets();
    for (size_t g = 0; g < presets.size(); ++g) {
        const double h = 0.6 + 0.6 * double(g);
        const std::string name = presets[g].name;
        if (crossed(h)) {
            // A default record with the outfit; the run's own graphics choices kept.
            Settings dressed;
            dressed.shadows = world.options.shadowsOn;
            dressed.postfx = world.options.postFxEnabled;
            dressed.wet = world.options.wetEnabled;
            dressed.setAppearance(presets[g].values);
            dressed.pGloveCol = 3;
            world.applySettings(dressed);
            world.setFixedCamera(true, P + 3.2f * F + glm::vec3(0.0f, 1.3f, 0.0f), target);
        }
        if (crossed(h + 0.2)) captureFrame(ctx, "/outfit_" + name + "_frente.bmp");
        if (crossed(h + 0.3)) world.setFixedCamera(true, P - 3.2f * F + glm::vec3(0.0f, 1.3f, 0.0f), target);
        if (crossed(h + 0.5)) captureFrame(ctx, "/outfit_" + name + "_espalda.bmp");
    }
    if (crossed(5.4)) {
        Settings s;
        s.pHead = 11;
        s.pTop = 3;
        s.pBlood = 2;
        s.pBoots = 1;
        s.outfitValues[0] = s.appearance();
        s.outfitUsed[0] = true;
        s.pHead = s.pTop = s.pBlood = s.pBoots = 0;
        s.setAppearance(s.outfitValues[0]);
        std::printf("conjuntos: cargado cabeza=%d prenda=%d sangre=%d botas=%d (tiene que ser %d %d 2 1)\n", s.pHead,
                    s.pTop, s.pBlood, s.pBoots, 11, 3);
        world.setFixedCamera(false, glm::vec3(0.0f), glm::vec3(0.0f));
    }
    return elapsed > 5.6;
}
