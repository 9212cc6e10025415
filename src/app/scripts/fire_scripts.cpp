// Inline scripts of fire: a tree crown set alight in the forest and watched from
// above while it spreads, flames on two crates and a civilian on the empty map,
// and rifle fire on the gas station's fuel pumps.
#include "app/scripts/fire_scripts.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include <glm/glm.hpp>

#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "voxel/PropAsset.h"
#include "world/World.h"

namespace {

constexpr int kRifle = 2;
constexpr int kFlamethrower = 5;

// The speed of the fastest of the person's parts that lie under physics (a
// part the pose carries moves as the pose is set, not as it is thrown).
float fastestLoosePart(const World& world, const Person& person) {
    float fastest = 0.0f;
    for (const VoxelObject* part : person.parts) {
        if (part == nullptr || !world.physics.isDynamic(part->body)) continue;
        fastest = std::max(fastest, glm::length(world.physics.linearVelocity(part->body)));
    }
    return fastest;
}

}  // namespace

// The nearest tree crown to the origin set alight, watched from above while the
// fire spreads with the wind.
bool forestScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static PeriodicTimer prints{2.0};
    static bool started = false;
    static glm::vec3 origin{0.0f};
    static int frames = 0;
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock);
    ++frames;

    if (elapsed > 2.0 && !started) {
        started = world.findNearestTree(glm::vec3(0.0f), origin);
        if (started) {
            const glm::vec3 wind = world.windVector();
            std::printf("fuego iniciado en (%.1f, %.1f, %.1f), viento (%.2f, %.2f)\n", origin.x, origin.y, origin.z,
                        wind.x, wind.z);
        }
    }
    const glm::vec3 target = started ? origin : glm::vec3(0.0f, world.terrain.heightAt(0.0f, 0.0f), 0.0f);
    world.setFixedCamera(true, target + glm::vec3(16.0f, 18.0f, 16.0f), target);

    static constexpr std::array<double, 4> kShots = {1.8, 12.0, 28.0, 45.0};
    stagedCapture(ctx, stages, elapsed, kShots, "/forest");
    if (prints.due(elapsed, 2.0)) {
        std::printf("t=%.0f celdas_ardiendo=%d objetos_ardiendo=%d particulas=%d objetos=%d fps=%.0f\n", elapsed,
                    world.burningCellCount(), world.burningObjectVoxelCount(), world.particleCount(),
                    world.objectCount(), double(frames) / 2.0);
        frames = 0;
    }
    return elapsed > 46.0;
}

// Two wooden crates under the flamethrower, then a civilian in a second burst.
// At the close the run also says how fast the civilian's fastest part flew once
// he was down, so that a check sees a limb thrown by the physics.
bool fireScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static PeriodicTimer prints{0.5};
    static double nextShot = 0.8;
    static Ref<Person> civilian;
    static bool civilianSpawned = false;
    static float fastestPart = 0.0f;
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock);

    if (passedAt(0.1, elapsed, ctx.dt)) {
        const PropAsset crate = propFromTemplate(1, 16);
        world.spawnVoxelModel(crate, glm::vec3(-0.6f, 0.0f, 2.0f));
        world.spawnVoxelModel(crate, glm::vec3(0.4f, 0.0f, 2.2f));
    }
    if (elapsed > 5.8 && !civilianSpawned) {
        civilianSpawned = true;
        civilian = spawnHeldPerson(world, false, glm::vec3(2.0f, 0.0f, 2.5f), false);
    }
    const Person* person = holdsPerson(world, civilian) ? civilian.get() : nullptr;
    if (person != nullptr) fastestPart = std::max(fastestPart, fastestLoosePart(world, *person));

    if (elapsed > 6.0 && elapsed < 6.05) nextShot = elapsed;
    const bool windowA = elapsed > 0.8 && elapsed < 3.3;
    const bool windowB = elapsed > 6.0 && elapsed < 7.2;
    if ((windowA || windowB) && elapsed >= nextShot) {
        nextShot = elapsed + 0.035;
        shootAt(world, windowA ? glm::vec3(-0.1f, 0.5f, 2.1f) : world.bodyPartPosition(person, 2), kFlamethrower);
    }
    if (elapsed > 8.0 && elapsed < 8.3) world.lookAtPoint(glm::vec3(-0.1f, 0.3f, 2.1f));

    static constexpr std::array<double, 4> kShots = {1.6, 4.5, 9.0, 12.5};
    stagedCapture(ctx, stages, elapsed, kShots, "/fire");
    if (prints.due(elapsed, 1.0)) {
        std::printf("t=%.1f ardiendo=%d voxels_cajas=%d particulas=%d civil: %s %s\n", elapsed,
                    world.burningObjectVoxelCount(), world.objectVoxelCount(), world.particleCount(),
                    person ? person->statusText().c_str() : "-", person && person->isBurning() ? "[EN LLAMAS]" : "");
    }
    if (elapsed <= 20.0) return false;
    std::printf("civil: parte mas rapida=%.1f m/s\n", double(fastestPart));
    return true;
}

// Rifle fire on the station's fuel pumps from the forecourt.
bool gasScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static PeriodicTimer prints{1.0};
    static double nextShot = 4.0;
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    const glm::vec3 S = world.gasStationPosition();
    const float side = S.z > 10.0f ? -1.0f : 1.0f;
    const std::vector<glm::vec3>& targets = world.terrainMarkers();
    const glm::vec3 aimRise(0.0f, 0.8f, 0.0f);
    if (crossed(0.3)) {
        world.placePlayerLookingAt(glm::vec3(S.x + 3.0f, 0.05f, S.z + 11.0f * side), S + glm::vec3(0.0f, 1.0f, 0.0f));
        std::printf("estacion en %.1f %.1f, surtidores=%d\n", S.x, S.z, world.fuelPumpsLeft());
    }
    if (crossed(2.0) && !targets.empty()) {
        shootAt(world, targets[0] + aimRise, kRifle);
    }
    if (elapsed >= nextShot && elapsed < 7.0 && world.fuelPumpsLeft() > 0 && !targets.empty()) {
        nextShot += 0.5;
        const size_t i = size_t((elapsed - 4.0) / 0.5) % targets.size();
        shootAt(world, targets[i] + aimRise, kRifle);
    }

    static constexpr std::array<double, 4> kShots = {1.5, 3.2, 7.0, 9.0};
    stagedCapture(ctx, stages, elapsed, kShots, "/gas");
    if (prints.due(elapsed, 1.0)) std::printf("t=%.0f surtidores_quedan=%d\n", elapsed, world.fuelPumpsLeft());
    return elapsed > 10.0;
}
