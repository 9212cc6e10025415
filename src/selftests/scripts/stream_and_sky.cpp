// Scenario tests of the maps built around the player and of the sky: leaving the
// streamed desert for an ordinary map, and the night sky, the moon and the sun
// under four weather presets.
#include "selftests/scripts/stream_and_sky.h"

#include "render/RenderTypes.h"
#include "selftests/script_timing.h"
#include "world/World.h"

#include <cstdio>
#include <string>

#include <glm/glm.hpp>

namespace {

// A picture under a fixed name in the output folder.
void fixedCapture(ScenarioContext& ctx, const char* name) { *ctx.capturePath = *ctx.outDir + name; }

// Looks from the player's eye height far along `d`.
void lookAlong(World& world, const glm::vec3& d) {
    world.lookAtPoint(world.playerPosition() + glm::vec3(0.0f, 1.6f, 0.0f) + 1000.0f * d);
}

RenderEnv currentSky(const World& world) {
    RenderEnv env;
    return world.scenario.environment.renderEnv(env, 0.0f);
}

}  // namespace

// Leaves the streamed desert (map kind 20) for the default hills map and reports
// that the new map stands under the player.
bool streamExitTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static bool switched = false;
    World& world = *ctx.world;
    const double elapsed = clock.elapsed(ctx.now);

    if (!switched && elapsed > 1.5) {
        switched = true;
        std::printf("salida de mapa por partes: del desierto a las montañas...\n");
        std::fflush(stdout);
        world.newGame(0, false);
        std::printf("salida de mapa por partes: armado sin caerse\n");
        std::fflush(stdout);
    }
    if (elapsed > 3.5) {
        std::printf("salida de mapa por partes: fin, mapa %d, piso bajo el jugador a %.1f m\n", world.scenario.mapKind,
                    world.playerPosition().y);
        return true;
    }
    return false;
}

// The night sky up high and at the horizon, the moon, a cloudy night, the day sun
// and the sunset sun, then the sky's strengths.
bool starsTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    World& world = *ctx.world;
    Environment& env = world.scenario.environment;
    const double elapsed = clock.elapsed(ctx.now);
    const Crossed crossed(elapsed, ctx.dt);

    if (crossed(0.3)) {
        env.applyPreset(5);  // "Noche despejada"
        env.hour = 23.0f;
    }
    if (crossed(0.6)) lookAlong(world, glm::normalize(glm::vec3(0.2f, 1.0f, 0.1f)));
    if (crossed(1.0)) fixedCapture(ctx, "/stars_up.bmp");
    if (crossed(1.2)) lookAlong(world, glm::normalize(glm::vec3(0.0f, 0.25f, 1.0f)));
    if (crossed(1.6)) fixedCapture(ctx, "/stars_horizon.bmp");
    if (crossed(1.8)) lookAlong(world, currentSky(world).moonDir);
    if (crossed(2.2)) fixedCapture(ctx, "/moon.bmp");
    if (crossed(2.4)) {
        env.applyPreset(1);  // "Nublado"
        lookAlong(world, glm::normalize(glm::vec3(0.2f, 1.0f, 0.1f)));
    }
    if (crossed(2.8)) fixedCapture(ctx, "/stars_cloudy.bmp");
    if (crossed(3.0)) {
        env.applyPreset(0);  // "Soleado"
        env.hour = 9.5f;
        lookAlong(world, currentSky(world).skySunDir);
    }
    if (crossed(3.4)) fixedCapture(ctx, "/sun_day.bmp");
    if (crossed(3.6)) {
        env.applyPreset(6);  // "Atardecer"
        env.hour = 17.7f;
        lookAlong(world, currentSky(world).skySunDir);
    }
    if (crossed(4.0)) fixedCapture(ctx, "/sun_sunset.bmp");
    if (crossed(4.2)) {
        const RenderEnv sky = currentSky(world);
        std::printf("cielo: estrellas=%.2f sol=%.2f luna=%.2f\n", sky.stars, sky.sunDisc.a, sky.moonDisc.a);
    }
    return elapsed > 4.4;
}
