// Inline scripts of the animals and the forest: a dog and a wolf that come for
// the player and are shot down from 5 s ("--dogtest"), the forest's bird flocks
// startled by a shot ("--birdtest"; the flocks come with the weather and
// birds), and the night in the forest pushed on to 01:00 and to dawn
// ("--nighttest").
#include "app/scripts/animal_scripts.h"

#include <array>
#include <cstdio>

#include <glm/glm.hpp>

#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "modes/ModeStatus.h"
#include "world/World.h"

namespace {
// Runs three timed test scenes, each advanced one step per call by its own function, which returns
// true once the scene is over. Progress lives in function statics that nothing here resets, so a
// second run in the same process would not start afresh. One-time steps wait on crossed, while
// captures and status lines follow the same elapsed seconds.
constexpr int kDogShotgun = 1;  // the shotgun
constexpr int kRifle = 2;
}  // namespace

bool dogScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static glm::vec3 P{0.0f};
    static double nextShot = 5.0;
    static StageTimeline captures;
    static PeriodicTimer lines{1.0};
    static constexpr std::array<double, 3> kCaptures = {1.6, 3.2, 8.5};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock);

    // Until this step P is still the origin, so the fixed camera looks from there first and moves
    // to the player's spot afterwards.
    if (crossed(0.3)) {
        P = world.playerPosition();
        world.spawnDog(P + glm::vec3(-2.0f, 0.0f, -16.0f), false);
        world.spawnDog(P + glm::vec3(2.0f, 0.0f, -18.0f), true);
    }
    if (elapsed >= nextShot && elapsed < 9.0) {
        // Steps from the planned time, not from elapsed, so frame length adds no drift: shots fall
        // due at 5.0, 5.8, 6.6, 7.4 and 8.2 s.
        nextShot += 0.8;
        glm::vec3 at;
        // One shot per turn: index 1 is tried only when index 0 gives no position.
        for (int n = 0; n < 2; ++n)
            if (world.dogPosition(n, at)) {
                shootAt(world, at, kDogShotgun);
                break;
            }
    }
    if (elapsed < 5.0) world.setFixedCamera(true, P + glm::vec3(3.0f, 1.3f, 1.5f), P + glm::vec3(0.0f, 0.4f, -6.0f));
    else fixedCameraOff(world);
    stagedCapture(ctx, captures, elapsed, kCaptures, "/dog");
    if (lines.due(elapsed, 1.0))
        std::printf("t=%.0f perros_vivos=%d vida=%.0f\n", elapsed, world.countDogs(true), world.playerHealth());
    return elapsed > 9.5;
}

bool birdScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static glm::vec3 K{0.0f};
    static StageTimeline captures;
    static PeriodicTimer lines{1.0};
    // One picture comes before the shot at 3.0 s and two after it.
    static constexpr std::array<double, 3> kCaptures = {2.5, 3.6, 4.5};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    // K is looked up once, so the camera stays on this spot even after the birds leave; without a
    // flock it frames the origin.
    if (crossed(1.0) && !world.firstFlockPosition(K)) K = glm::vec3(0.0f);
    if (elapsed > 1.0) world.setFixedCamera(true, K + glm::vec3(3.5f, 1.8f, 3.5f), K + glm::vec3(0.0f, 0.3f, 0.0f));
    if (crossed(3.0)) shootAt(world, world.playerPosition() + glm::vec3(0.0f, 8.0f, -5.0f), kRifle);
    stagedCapture(ctx, captures, elapsed, kCaptures, "/bird");
    if (elapsed >= 1.0 && lines.due(elapsed, 1.0))
        std::printf("t=%.0f posados=%d volando=%d\n", elapsed, world.countBirds(false), world.countBirds(true));
    if (elapsed > 5.0) {
        fixedCameraOff(world);
        return true;
    }
    return false;
}

bool nightScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline captures;
    static PeriodicTimer lines{1.0};
    // Two pictures precede the first time jump at 6.0 s, one falls between the jumps, and two
    // follow the second at 9.0 s.
    static constexpr std::array<double, 5> kCaptures = {2.0, 5.5, 8.5, 11.0, 14.0};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    if (crossed(6.0)) world.setNightHours(3.0f);
    if (crossed(9.0)) world.setNightHours(7.93f);
    stagedCapture(ctx, captures, elapsed, kCaptures, "/night");
    if (lines.due(elapsed, 1.0)) {
        const NightStatus& night = world.nightStatus();
        std::printf("t=%.0f hora=%.2f fase=%d vivos=%d bajas=%d hordas=%d\n", elapsed, night.hour(), night.state,
                    world.livingPeopleCount(), night.kills, night.hordes);
    }
    return elapsed > 15.0;
}
