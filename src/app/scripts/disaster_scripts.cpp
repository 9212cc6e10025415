// Inline scripts of the disasters: a meteor shower watched from behind the
// player, an earthquake over the urban block, a tornado crossing the demolition
// yard, and a black hole opened among four people.
#include "app/scripts/disaster_scripts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include <glm/glm.hpp>

#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "world/World.h"

namespace {

constexpr int kSingularityGun = 19;

}  // namespace

// A meteor shower around the player, watched from behind and above.
bool meteorScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static glm::vec3 P{0.0f};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    if (crossed(0.3)) {
        P = world.playerPosition();
        // The shower is started inside the print's argument, so removing this line would remove
        // the shower too. It prints 1 when the start was accepted and 0 when not.
        std::printf("meteoritos: %d\n", world.startMeteorShower() ? 1 : 0);
    }
    // The camera stands 30 m behind the starting point and 14 m up, looking 10 m down over a run
    // of 35 m, about 16 degrees below level. P is fixed at 0.3, so the view stays put if the
    // player is moved.
    if (elapsed > 0.3) world.setFixedCamera(true, P + glm::vec3(0.0f, 14.0f, 30.0f), P + glm::vec3(0.0f, 4.0f, -5.0f));
    static constexpr std::array<double, 3> kShots = {4.0, 9.0, 19.0};
    stagedCapture(ctx, stages, elapsed, kShots, "/meteor");
    // Read half a second after the last picture and half a second before the end, so the count
    // covers nearly the whole run.
    if (crossed(19.5)) {
        std::printf("impactos=%d activo=%d\n", world.meteorImpactCount(), world.meteorShowerActive() ? 1 : 0);
    }
    return elapsed > 20.0;
}

// An earthquake over the urban block, watched from a fixed point.
bool quakeScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    // As with the meteors, the print's argument is what starts the earthquake.
    if (crossed(0.5)) std::printf("terremoto: %d\n", world.startEarthquake() ? 1 : 0);
    // World coordinates, not the player's position: the view is of the block around the origin, so
    // it can be set from the first frame.
    world.setFixedCamera(true, glm::vec3(-30.0f, 22.0f, 30.0f), glm::vec3(0.0f, 2.0f, 0.0f));
    static constexpr std::array<double, 3> kShots = {2.0, 12.0, 16.0};
    stagedCapture(ctx, stages, elapsed, kShots, "/quake");
    // Falls between the captures at 12.0 and 16.0; terremoto reads 0 if the shaking has ended by
    // then.
    if (crossed(15.5)) {
        std::printf("fin: terremoto=%d alarmas=%d\n", world.isEarthquake() ? 1 : 0, world.countCarAlarms());
    }
    return elapsed > 16.5;
}

// A tornado crossing the demolition yard toward the player.
bool tornadoScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static PeriodicTimer prints{2.0};
    static glm::vec3 P{0.0f};
    // Holds back the maxima until P is known; measured against the initial zero P they would
    // record the player's distance from the origin.
    static bool anchored = false;
    static float riseMax = 0.0f, pushMax = 0.0f, movedMax = 0.0f;
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    if (crossed(0.3)) {
        P = world.playerPosition();
        anchored = true;
        std::printf("tornado: %d\n", world.startTornado() ? 1 : 0);
    }
    // The camera stays at a fixed place 26 m behind the start and turns to follow the tornado,
    // aiming 8 m above its position. Once there is no tornado the view is no longer updated.
    if (world.isTornado()) {
        world.setFixedCamera(true, P + glm::vec3(0.0f, 9.0f, 26.0f), world.tornadoPosition() + glm::vec3(0.0f, 8.0f, 0.0f));
    }
    if (anchored) {
        const glm::vec3 now = world.playerPosition();
        // Height and ground distance are kept apart: a player carried from (0, 0, 0) to (3, 2, 4)
        // gives a rise of 2.0 and a move of 5.0. The maxima start at zero, so sinking below the
        // start leaves the rise at 0.
        riseMax = std::max(riseMax, now.y - P.y);
        pushMax = std::max(pushMax, glm::length(world.tornadoPlayerPush()));
        movedMax = std::max(movedMax, glm::length(glm::vec2(now.x - P.x, now.z - P.z)));
    }
    if (crossed(15.5)) std::printf("empuje_max=%.1f movido_max=%.1f\n", pushMax, movedMax);
    static constexpr std::array<double, 3> kShots = {4.0, 9.0, 14.0};
    stagedCapture(ctx, stages, elapsed, kShots, "/tornado");
    if (prints.due(elapsed, 2.0)) {
        // Filled in by the call below; they are local, so each line describes that moment, while
        // riseMax covers the run so far.
        int near = 0, down = 0;
        float highest = 0.0f;
        world.peopleNearTornado(near, down, highest);
        const glm::vec3 t = world.tornadoPosition();
        std::printf("t=%.0f tornado=(%.0f %.0f) cosas_levantadas=%d jugador_max_altura=%.1f vivos=%d | gente a <11 m: "
                    "%d, en ragdoll %d, la mas alta a %.1f m\n",
                    elapsed, t.x, t.z, world.tornadoLiftCount(), riseMax, world.livingPeopleCount(), near, down,
                    highest);
    }
    return elapsed > 16.0;
}

// The singularity gun fired among two zombies and two civilians.
bool holeScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static glm::vec3 P{0.0f};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    if (crossed(0.3)) {
        P = world.playerPosition();
        // Even indices are zombies and odd ones civilians, alternating along a row 8 m away: x
        // offsets -3, -1, 1 and 3.
        for (int i = 0; i < 4; ++i) {
            world.spawnPerson(i % 2 == 0, P + glm::vec3(-3.0f + 2.0f * float(i), 0.0f, -8.0f), false, 0, -1);
        }
    }
    // The target is 1 m beyond the row and midway between its two middle people, so the hole is
    // aimed among all four.
    if (crossed(1.0)) {
        shootAt(world, P + glm::vec3(0.0f, 0.0f, -9.0f), kSingularityGun);
    }
    // Starts 0.2 s after the shot, so the gun is fired before the view leaves the player for the
    // side.
    if (elapsed > 1.2) world.setFixedCamera(true, P + glm::vec3(8.0f, 4.0f, 3.0f), P + glm::vec3(0.0f, 1.5f, -9.0f));
    static constexpr std::array<double, 3> kShots = {3.0, 5.0, 7.2};
    stagedCapture(ctx, stages, elapsed, kShots, "/hole");
    // Two readings to compare: one with the first picture and one after the last, so the fall in
    // vivos shows the people lost in between.
    if (crossed(3.0) || crossed(7.5)) {
        std::printf("t=%.1f agujeros=%d abiertos=%d vivos=%d\n", elapsed, world.blackHoleRecordCount(),
                    world.blackHoleOpenedCount(), world.livingPeopleCount());
    }
    return elapsed > 8.0;
}
