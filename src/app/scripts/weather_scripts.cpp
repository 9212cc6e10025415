// Inline scripts of the weather, the picture and the goggles: snow with a blast
// among people, the weather presets through a day with lightning and flames, the
// post-processing switch with wet ground and a hit on the player, and night
// vision in a dark hospital room.
#include "app/scripts/weather_scripts.h"

#include "app/app_state.h"

#include "app/settings.h"
#include "app/settings_apply.h"
#include "render/PostFX.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "world/World.h"

#include <array>
#include <cstdio>

#include <glm/glm.hpp>

namespace {

// The "postfx" option switched and pushed into the game as the options screen would.
void setPostFx(ScenarioFrameContext& frame, bool on) {
    App& app = *frame.app;
    app.settings.postfx = on;
    if (app.applyUserSettings) (*app.applyUserSettings)();
}

}  // namespace

// Snow on the demolition house's yard, three people and a small blast among them.
bool snowScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    if (crossed(0.2)) {
        world.scenario.environment.applyPreset(7);  // "Nevada"
        world.setSnowCover(1.0f);
        for (int i = 0; i < 3; ++i) world.spawnPerson(false, glm::vec3(-3.0f + 1.2f * float(i), 0.0f, 4.0f), false, 0, -1);
    }
    if (crossed(1.5)) world.explode({-1.8f, 0.3f, 4.2f}, 0.6f, false, 1.0f);
    world.setFixedCamera(true, {2.0f, 2.5f, 10.0f}, {-4.0f, 1.0f, -2.0f});

    static constexpr std::array<double, 2> kShots = {1.2, 3.5};
    stagedCapture(ctx, stages, elapsed, kShots, "/snow");
    return elapsed > 4.0;
}

// The weather presets through the day on the first map: sun, sunset, storm with a
// forced strike, clear night, fog, then flames in the sun and rain.
bool environmentScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static PeriodicTimer prints{0.5};
    static glm::vec3 anchor{0.0f};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);
    Environment& env = world.scenario.environment;

    if (crossed(0.0)) anchor = world.playerPosition();
    if (crossed(0.3)) {
        env.applyPreset(0);  // "Soleado"
        env.hour = 13.0f;
        world.lookAtPoint(anchor + glm::vec3(-20.0f, 3.0f, -30.0f));
    }
    if (crossed(2.0)) env.applyPreset(6);  // "Atardecer"
    if (crossed(4.0)) {
        env.applyPreset(3);  // "Tormenta"
        env.hour = 15.0f;
    }
    if (crossed(6.0)) world.triggerLightning();
    if (crossed(8.0)) env.applyPreset(5);  // "Noche despejada"
    if (crossed(10.0)) {
        env.applyPreset(4);  // "Niebla"
        env.hour = 9.0f;
    }
    if (crossed(12.0)) {
        env.applyPreset(0);
        env.wind = 0.3f;
        world.lookAtPoint(anchor + glm::vec3(0.0f, -0.5f, -4.0f));
    }
    if (elapsed > 12.3 && elapsed < 14.0) world.fireWeaponAs(5);  // the flamethrower, a shot every frame
    if (crossed(15.0)) env.applyPreset(2);                        // "Lluvia"

    static constexpr std::array<double, 8> kShots = {1.5, 3.3, 5.6, 6.04, 9.5, 11.5, 15.0, 17.5};
    stagedCapture(ctx, stages, elapsed, kShots, "/env");
    if (prints.due(elapsed, 1.0)) {
        std::printf("t=%.0f hora=%.1f lluvia=%.2f tormenta=%.2f dia=%.2f adentro=%d celdas_ardiendo=%d particulas=%d\n",
                    elapsed, env.hour, env.rain, env.storm, env.daylight(), world.isIndoors() ? 1 : 0,
                    world.burningCellCount(), world.particleCount());
    }
    return elapsed > 21.0;
}

// The picture with and without post-processing, a grenade, wet ground in the
// rain, a hit on the player, then the same look on the building map.
bool graphicsScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static PeriodicTimer prints{0.5};
    static glm::vec3 anchor{0.0f};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock);
    Environment& env = world.scenario.environment;

    if (crossed(0.0)) anchor = world.playerPosition();
    if (crossed(0.3)) {
        setPostFx(frame, true);
        env.applyPreset(0);  // "Soleado"
        env.hour = 15.5f;
        world.lookAtPoint(anchor + glm::vec3(-6.0f, 0.6f, -10.0f));
    }
    if (crossed(2.0)) setPostFx(frame, false);
    if (crossed(2.8)) {
        setPostFx(frame, true);
        world.lookAtPoint(anchor + glm::vec3(-2.0f, -0.6f, -9.0f));
    }
    if (crossed(3.2)) world.fireWeaponAs(4);  // the grenade launcher
    if (crossed(5.0)) {
        env.applyPreset(2);  // "Lluvia"
        world.setWetness(1.0f);
        world.lookAtPoint(anchor + glm::vec3(-3.0f, -1.2f, -6.0f));
    }
    if (crossed(8.0)) {
        env.applyPreset(0);
        world.setWetness(0.0f);
        world.damagePlayer(75.0f, {0.0f, 0.0f, 1.0f}, world.cameraEye(), 1);
    }
    if (crossed(10.0)) world.newGame(1, false);

    static constexpr std::array<double, 6> kShots = {1.5, 2.5, 3.62, 7.0, 8.3, 12.0};
    stagedCapture(ctx, stages, elapsed, kShots, "/gfx");
    if (prints.due(elapsed, 1.0)) {
        const bool post = frame.app->settings.postfx;
        const bool hdr = frame.app->postfx && frame.app->postfx->isHdr();
        std::printf("t=%.0f post=%d hdr=%d\n", elapsed, post ? 1 : 0, hdr ? 1 : 0);
    }
    return elapsed > 12.5;
}

// A hospital room from its far corner, before and after the goggles go on.
bool nightVisionScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    const auto [ctx, world, elapsed, crossed, shot] =
        scriptFrame(frame.scenario, clock, "/nv", shots, Invulnerable::Yes);

    glm::vec3 centre, a, b;
    if (world.roomBounds(3, centre, a, b)) {
        const float h = a.y;
        world.setFixedCamera(true, {b.x - 0.4f, h + 1.7f, b.z - 0.4f}, {a.x + 0.8f, h + 0.5f, a.z + 0.8f});
    }
    if (crossed(1.5)) shot();
    if (crossed(2.0)) world.setNightVision(true);
    if (crossed(2.5)) shot();
    return elapsed > 3.0;
}
