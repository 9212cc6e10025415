// Inline scripts of blood: a forest under blood rain, flies gathering over a
// shot civilian, a walk through a poured patch that leaves bloody prints, and a
// body dropped dead onto a shredder.
#include "app/scripts/blood_scripts.h"

#include <cstdio>

#include <glm/glm.hpp>

#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "voxel/Skeleton.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {

constexpr int kShotgun = 1;
constexpr uint32_t kBloodRainOnly = 1u << 13;  // "Lluvia de sangre"

}  // namespace

// Only the blood-rain mutator on; after 7 s the rain and the pools it left.
bool bloodRainScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(frame.scenario, clock, "/bloodrain", shots);

    if (crossed(0.2)) world.setMutators(kBloodRainOnly);
    if (crossed(7.0)) {
        shot();
        std::printf("lluvia=%.2f charcos=%d\n", world.scenario.environment.rain, world.bloodPoolCount());
    }
    return elapsed > 7.5;
}

// A civilian shot twice with the shotgun 2.5 m ahead, then watched from close by
// until flies gather over the body.
bool fliesScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P{0.0f};
    const auto [ctx, world, elapsed, crossed, shot] =
        scriptFrame(frame.scenario, clock, "/flies", shots, Invulnerable::Yes);

    if (crossed(0.3)) {
        P = world.playerPosition();
        world.spawnPerson(false, P + glm::vec3(0.0f, 0.0f, -2.5f), false, 0, -1);
    }
    if (crossed(0.8) || crossed(1.3)) {
        glm::vec3 chest(0.0f);
        if (world.nearestLivingPartPosition(PartChest, chest)) {
            shootAt(world, chest, kShotgun);
        }
    }
    if (elapsed > 20.0) world.setFixedCamera(true, P + glm::vec3(0.9f, 0.9f, -1.2f), P + glm::vec3(0.0f, 0.1f, -2.8f));
    if (crossed(23.0)) {
        shot();
        std::printf("cadaveres_con_moscas=%d\n", world.flyCorpseCount());
    }
    return elapsed > 23.5;
}

// Three litres poured 1.5 m ahead; the player walks straight through it for
// 3.5 s and the bloody prints are counted.
bool printsScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P{0.0f};
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(frame.scenario, clock, "/prints", shots);

    if (crossed(0.3)) {
        P = world.playerPosition();
        world.pourBloodPatch(P + glm::vec3(0.0f, 0.0f, -1.5f), 3.0f);
    }
    if (elapsed > 1.0 && elapsed < 4.5 && ctx.input != nullptr) {
        ctx.input->moveX = 0.0f;
        ctx.input->moveZ = 1.0f;
    }
    if (elapsed > 4.6) world.setFixedCamera(true, P + glm::vec3(2.5f, 3.0f, 1.0f), P + glm::vec3(0.0f, 0.0f, -7.0f));
    if (crossed(5.0)) shot();
    if (crossed(5.2)) {
        std::printf("huellas=%d avanzo=%.1f m\n", world.footprintCount(), glm::length(world.playerPosition() - P));
    }
    return elapsed > 5.5;
}

// A shredder 4 m ahead and a civilian killed 1.8 m above it, so the body drops
// onto the blades.
bool grindScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P{0.0f};
    static Ref<Person> civilian;
    const auto [ctx, world, elapsed, crossed, shot] =
        scriptFrame(frame.scenario, clock, "/grind", shots, Invulnerable::Yes);

    if (crossed(0.3)) {
        P = world.playerPosition();
        world.spawnShredder(P + glm::vec3(0.0f, 0.0f, -4.0f));
    }
    if (crossed(0.6)) civilian = spawnHeldPerson(world, false, P + glm::vec3(0.0f, 1.8f, -4.0f), false);
    if (crossed(0.7) && holdsPerson(world, civilian)) world.killPerson(civilian.get());
    world.setFixedCamera(true, P + glm::vec3(2.2f, 2.6f, -1.5f), P + glm::vec3(0.4f, 0.6f, -4.0f));
    if (crossed(3.0) || crossed(6.0)) shot();
    if (crossed(6.2)) std::printf("molidos=%d\n", world.groundUpCount());
    return elapsed > 6.5;
}
