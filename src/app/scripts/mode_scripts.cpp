// Inline scripts of the city and the game modes' maps.
#include "app/scripts/mode_scripts.h"

#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

#include <array>
#include <cstdio>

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
        // The hour is changed once, while the camera is set every frame; the last picture comes
        // 1.5 s after nightfall.
        if (crossed(4.0)) world.scenario.environment.hour = 21.5f;
        world.setFixedCamera(true, {6.0f, 2.2f, 8.5f}, {0.0f, 0.5f, 0.0f});
    }
    // One picture falls inside each of the three camera phases.
    static constexpr std::array<double, 3> kShots = {1.5, 3.5, 5.5};
    stagedCapture(ctx, stages, elapsed, kShots, "/city");
    return elapsed > 6.0;
}

// The evacuation with its wait cut to 3 s: the roof watched while the
// helicopter comes in and lands, then the player set down beside it.
bool evacScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static PeriodicTimer prints{1.0};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    const EvacStatus& evac = world.evacStatus();
    const glm::vec3 R = evac.helipad;
    const glm::vec3 H = evac.helicopter;
    if (crossed(0.3)) world.setEvacWait(3.0f);
    // The view is rebuilt each frame from the helipad position just read. It stops at 19 s,
    // otherwise it would take back the camera that the next step hands to the player.
    if (elapsed > 0.3 && elapsed < 19.0) world.setFixedCamera(true, R + glm::vec3(10.0f, 5.0f, 10.0f), R + glm::vec3(0.0f, 2.0f, 0.0f));
    if (crossed(19.0)) {
        fixedCameraOff(world);
        // About 2.8 m from the pad's centre (2 m along x and along z), 5 cm above it and facing
        // it.
        placePlayer(world, R + glm::vec3(2.0f, 0.05f, 2.0f), R);
    }
    static constexpr std::array<double, 5> kShots = {1.0, 7.0, 12.0, 17.5, 22.0};
    stagedCapture(ctx, stages, elapsed, kShots, "/evac");
    if (prints.due(elapsed, 2.0))
        std::printf("t=%.0f fase=%d heli=(%.0f %.0f %.0f) vivos=%d bajas=%d\n", elapsed, evac.state, double(H.x),
                    double(H.y), double(H.z), world.livingPeopleCount(), evac.kills);
    return elapsed > 23.0;
}

// The hospital's wave game: two rooms from a corner while the first wave comes.
bool hospitalScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    glm::vec3 centre, A, B;
    // A is used as the low corner and B as the high one: the eye sits 0.4 m inside B, 2.4 m above
    // the floor, and looks down at the opposite corner. If the room does not exist the camera is
    // left alone.
    if (world.roomBounds(2, centre, A, B)) {
        const float h = A.y;
        world.setFixedCamera(true, {B.x - 0.4f, h + 2.4f, B.z - 0.4f}, {A.x + 0.8f, h + 0.3f, A.z + 0.8f});
    }
    // Runs after the first room's view and replaces it in the same frame. Without a room 4, the
    // view of room 2 simply stays, and the second picture shows that.
    if (elapsed > 3.0 && world.roomBounds(4, centre, A, B)) {
        const float h = A.y;
        world.setFixedCamera(true, {B.x - 0.4f, h + 2.4f, A.z + 0.4f}, {A.x + 0.8f, h + 0.3f, B.z - 0.8f});
    }
    static constexpr std::array<double, 2> kShots = {2.0, 4.0};
    stagedCapture(ctx, stages, elapsed, kShots, "/hospital");
    if (crossed(11.0)) std::printf("oleada=%d vivos=%d\n", world.waveStatus().wave, world.livingPeopleCount());
    return elapsed > 11.5;
}

// The arena's wave game: the crowd from above, then the minigun on whoever is nearest.
bool arenaScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static PeriodicTimer prints{1.0};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    if (elapsed < 2.0) world.setFixedCamera(true, {0.0f, 9.5f, 15.0f}, {0.0f, 1.0f, -4.0f});
    if (crossed(2.0)) {
        fixedCameraOff(world);
        world.setWeaponId(11);
    }
    if (elapsed > 2.0) {
        Person* target = world.nearestPersonToPlayer();
        // The trigger follows the target each frame, so firing pauses when nobody is found, and
        // the null check below keeps the aim from using a missing person.
        world.scriptTriggerHeld() = target != nullptr;
        if (target) world.lookAtPoint(world.bodyPartPosition(target, PartChest));
    }
    static constexpr std::array<double, 5> kShots = {1.0, 10.0, 16.0, 24.0, 30.0};
    stagedCapture(ctx, stages, elapsed, kShots, "/arena");
    if (prints.due(elapsed, 2.0)) {
        const WaveStatus& wave = world.waveStatus();
        std::printf("t=%.0f oleada=%d fase=%d bajas=%d vivos=%d publico=%.2f\n", elapsed, wave.wave, wave.state,
                    wave.kills, world.livingPeopleCount(), double(world.crowdExcitement()));
    }
    const bool done = elapsed > 31.0;
    // Has to come after the aiming block, which may have pressed the trigger in this same frame;
    // otherwise it would stay held when the script ends.
    if (done) world.scriptTriggerHeld() = false;
    return done;
}

// The night building's waves with the player's own life at stake: the torch on
// and off, then rifle shots at the nearest enemy within 14 m.
bool wavesScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static PeriodicTimer prints{1.0};
    static double nextShot = 7.0;
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock);

    // Two presses, on at 3.0 s and off at 3.8 s, so the pictures at 2.5 and 3.4 s show the scene
    // without and with the torch.
    if ((crossed(3.0) || crossed(3.8)) && ctx.input != nullptr) ctx.input->flashlightPressed = true;
    glm::vec3 X;
    if (elapsed >= nextShot && world.nearestLivingPartPosition(PartChest, X)) {
        // Steps from the planned time, not from now, so slots missed while nobody was alive are
        // spent one a frame later: a first enemy at 9.0 s finds the nine slots from 7.0 to 9.0
        // due. An enemy 14 m away or farther uses up a slot without a shot.
        nextShot += 0.25;
        if (glm::length(X - world.cameraEye()) < 14.0f) shootAt(world, X, 2);
    }
    static constexpr std::array<double, 4> kShots = {2.5, 3.4, 14.0, 22.0};
    stagedCapture(ctx, stages, elapsed, kShots, "/waves");
    if (prints.due(elapsed, 1.0)) {
        const WaveStatus& wave = world.waveStatus();
        // -1 stands for no living enemy, so it cannot be mistaken for a distance.
        const float nearest = world.nearestLivingPartPosition(PartChest, X) ? glm::length(X - world.cameraEye()) : -1.0f;
        std::printf("t=%.0f oleada=%d fase=%d por_venir=%d vivos=%d puntos=%d bajas=%d vida=%.0f "
                    "enemigo_mas_cerca=%.1fm npc=%.3fms\n",
                    elapsed, wave.wave, wave.state, wave.pending, world.livingPeopleCount(), wave.score, wave.kills,
                    double(world.playerHealth()), double(nearest), double(world.takeNpcCpuAverage()));
    }
    return elapsed > 24.0;
}
