// Inline scripts of the city and the game modes' maps.
#include "app/scripts/mode_scripts.h"

#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "world/World.h"

#include <array>

#include <glm/glm.hpp>

// The city map by day from above and along a street, then at night beside a lamp.
bool cityScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    if (elapsed < 2.0) {
        world.setFixedCamera(true, {34.0f, 26.0f, 42.0f}, {0.0f, 0.0f, 0.0f});
    } else if (elapsed < 4.0) {
        world.setFixedCamera(true, {13.0f, 1.7f, 36.0f}, {13.0f, 3.0f, -20.0f});
    } else {
        if (crossed(4.0)) world.scenario.environment.hour = 21.5f;
        world.setFixedCamera(true, {6.0f, 2.2f, 8.5f}, {0.0f, 0.5f, 0.0f});
    }
    static constexpr std::array<double, 3> kShots = {1.5, 3.5, 5.5};
    stagedCapture(ctx, stages, elapsed, kShots, "/city");
    return elapsed > 6.0;
}
