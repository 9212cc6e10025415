// Inline scripts of the player on foot: the movement extras on the hills (the
// tactical sprint, a slide, a lean while aiming and a vault over the low wall),
// an armed soldier seen from beside and in front, and a civilian sent walking.
// "--soldiertest" and "--walktest" run on the map World initialisation built.
#include "app/scripts/move_scripts.h"

#include <array>
#include <cstdio>

#include <glm/glm.hpp>

#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {

constexpr int kRifle = 2;

}  // namespace

// The movement extras, one after the other: sprint with a double tap into the
// tactical sprint, crouch into a slide, lean right while aiming, then jump at
// the hills' low wall (z = -6) and vault over it.
bool moveScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(frame.scenario, clock, "/move", shots);
    if (ctx.input == nullptr) return false;
    PlayerInput& input = *ctx.input;
    world.selfTest.playerInvulnerable = true;
    const float speed = horizontalSpeed(world.playerVelocity());

    if (crossed(0.2)) {
        world.setWeaponId(kRifle);
        world.placePlayerLookingAt(glm::vec3(20.0f, 0.1f, 20.0f), glm::vec3(20.0f, 1.5f, -20.0f));
    }
    if (elapsed > 0.4 && elapsed < 2.9) {
        input.moveX = 0.0f;
        input.moveZ = 1.0f;
        input.sprintHeld = true;
    }
    if (crossed(0.9) || crossed(1.0)) input.sprintPressed = true;
    if (crossed(1.5)) {
        std::printf("sprint tactico=%d velocidad=%.1f\n", world.isTacticalSprint() ? 1 : 0, speed);
        shot("sprint_tactico");
    }
    if (crossed(2.2)) {
        std::printf("antes de deslizar: velocidad=%.1f\n", speed);
        input.crouchHeld = true;
        input.crouchPressed = true;
    }
    if (crossed(2.35)) {
        std::printf("deslizando=%d velocidad=%.1f\n", world.isSliding() ? 1 : 0, speed);
        shot("deslizando");
    }
    if (elapsed > 3.2 && elapsed < 4.0) {
        input.aimHeld = true;
        input.leanRightHeld = true;
    }
    if (crossed(3.8)) {
        std::printf("asomado=%.2f\n", world.leanAmount());
        shot("asomado");
    }
    if (crossed(4.1)) world.placePlayerLookingAt(glm::vec3(-8.0f, 0.1f, -5.0f), glm::vec3(-8.0f, 1.0f, -12.0f));
    if (elapsed > 4.3 && elapsed < 4.4) input.jumpHeld = true;
    if (crossed(4.45)) {
        std::printf("trepando=%d\n", world.isVaulting() ? 1 : 0);
        shot("saltando_muro");
    }
    if (crossed(5.3)) {
        std::printf("despues del muro: z=%.2f (el muro esta en z=-6)\n", world.playerPosition().z);
        shot("del_otro_lado");
    }
    return elapsed > 5.5;
}

// The sandbox's soldier spawn key, then a camera beside the soldier (in front of
// him for the third picture) while the HUD health is printed.
bool soldierScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static PeriodicTimer prints{0.5};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock);

    if (passedAt(0.1, elapsed, ctx.dt) && ctx.input != nullptr) ctx.input->spawnSoldierPressed = true;
    if (elapsed > 0.3) {
        const glm::vec3 S = world.newestPersonPosition();
        world.lookAtPoint(S - glm::vec3(0.0f, 0.1f, 0.0f));
        const glm::vec3 d = groundDirection(world.cameraEye() - S);
        const glm::vec3 q(-d.z, 0.0f, d.x);
        const glm::vec3 o = stages.next == 2 ? d * 2.2f + q * 0.6f : q * 2.4f + d * 0.6f;
        world.setFixedCamera(true, S + o + glm::vec3(0.0f, 0.25f, 0.0f), S + d * 0.3f);
    }
    static constexpr std::array<double, 3> kShots = {1.2, 2.5, 3.0};
    stagedCapture(ctx, stages, elapsed, kShots, "/soldier");
    if (prints.due(elapsed, 0.5)) {
        std::printf("t=%.1f vida=%.0f muerto=%d\n", elapsed, world.playerHealth(), world.playerDeadOrGodMode() ? 1 : 0);
    }
    return elapsed > 6.0;
}

// The sandbox's civilian spawn key, then the civilian is sent toward (-25, 10)
// and pictured six times, 0.12 s apart. At the end: how far he walked since
// the first order, how much nearer the point that brought him, and how far he
// still is from it.
bool walkScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static bool sent = false;
    static glm::vec3 start{0.0f};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock);
    const glm::vec2 target(-25.0f, 10.0f);

    if (passedAt(0.1, elapsed, ctx.dt) && ctx.input != nullptr) ctx.input->spawnCivilPressed = true;
    if (elapsed > 0.3) {
        if (!sent) start = world.newestPersonPosition();
        sent = true;
        world.sendNewestPersonTo(target.x, target.y);
        world.lookAtPoint(world.newestPersonPosition() - glm::vec3(0.0f, 0.35f, 0.0f));
    }
    static constexpr std::array<double, 6> kShots = {2.5, 2.62, 2.74, 2.86, 2.98, 3.1};
    stagedCapture(ctx, stages, elapsed, kShots, "/walk");
    if (elapsed <= 3.3) return false;
    const glm::vec3 at = world.newestPersonPosition();
    const float before = glm::length(glm::vec2(start.x, start.z) - target);
    const float now = glm::length(glm::vec2(at.x, at.z) - target);
    std::printf("civil: recorrido=%.1f m, acercamiento=%.1f m, al destino=%.1f m\n",
                glm::length(glm::vec2(at.x - start.x, at.z - start.z)), before - now, now);
    return true;
}
