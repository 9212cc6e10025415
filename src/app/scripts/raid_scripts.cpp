// Inline scripts of the police raids: each aims a fixed camera where the raid
// plays and prints the raid's status block at a fixed period.
#include "app/scripts/raid_scripts.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include <glm/glm.hpp>

#include "app/shell_world_rows.h"
#include "modes/RaidMode.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "terrain/IndoorMaps.h"
#include "voxel/PersonLook.h"
#include "voxel/Skeleton.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {

// What the scripts read of the building and of the police.
int doorCount(const World& world) {
    int n = 0;
    for (const Door& door : world.indoor.doors) n += door.object != nullptr ? 1 : 0;
    return n;
}
bool nearestWindow(const World& world, const glm::vec3& point, glm::vec3& centre, glm::vec3& normal) {
    return world.nearestWindowPane(point, centre, normal);
}
int countPolice(const World& world) {
    int n = 0;
    for (const PersonPtr& p : world.people.list) n += (p && !p->removed && !p->dead && p->isPolice) ? 1 : 0;
    return n;
}
int countPoliceCars(const World& world) {
    int n = 0;
    for (const auto& v : world.vehicles) n += (v && v->police && !v->destroyed) ? 1 : 0;
    return n;
}
bool isWanted(const World& world) { return world.police.policeSeesPlayer; }
// Enemy bullets that whistled past the player (one per 0.12 s at most).
int nearMissCount(const World& world) { return world.shots.whizCount; }

}  // namespace

// The SWAT raid: the suspects and hostages the set-up placed, a look at a
// hostage and at a gang member, then every suspect down and every hostage
// untied, which wins the raid.
bool raidScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static PeriodicTimer prints{0.5};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    if (crossed(0.3))
        std::printf("redada: %d sospechosos, %d rehenes, %d habitaciones\n", int(world.peopleWithRaidTag(1).size()),
                    int(world.peopleWithRaidTag(2).size()), int(world.rooms().size()));
    if (crossed(1.5)) {
        const std::vector<Person*> hostages = world.peopleWithRaidTag(2);
        if (!hostages.empty()) {
            const glm::vec3 X = world.bodyPartPosition(hostages.front(), PartChest);
            world.setFixedCamera(true, X + glm::vec3(1.6f, 0.8f, 1.6f), X);
        }
    }
    if (crossed(2.5)) {
        for (Person* suspect : world.peopleWithRaidTag(1)) {
            if (suspect->role != KindGangMember) continue;
            const glm::vec3 X = world.bodyPartPosition(suspect, PartChest);
            world.setFixedCamera(true, X + glm::vec3(1.4f, 0.5f, 1.4f), X);
            break;
        }
    }
    if (crossed(3.5)) {
        for (Person* suspect : world.peopleWithRaidTag(1)) suspect->die(world);
        for (Person* hostage : world.peopleWithRaidTag(2)) hostage->freeHostage(world);
    }
    static constexpr std::array<double, 4> kShots = {0.8, 2.2, 3.2, 4.2};
    stagedCapture(ctx, stages, elapsed, kShots, "/raid");
    if (prints.due(elapsed, 0.5)) {
        const RaidStatus& raid = world.raidStatus();
        std::printf("t=%.1f fase=%d restantes=%d abatidos=%d arrestados=%d rehenes=%d/%d muertos=%d puntos=%d\n", elapsed,
                    raid.result, raid.suspectsAtLarge, raid.suspectsKilled, raid.arrested, raid.hostagesSafe,
                    raid.hostages, raid.hostagesDead, raid.score);
    }
    return elapsed > 5.0;
}

// The bank: the vault from a corner while the next execution is brought forward.
bool bankScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static PeriodicTimer prints{1.0};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    const glm::vec3 V = vaultRoomCenter(world);
    world.setFixedCamera(true, V + glm::vec3(3.5f, 2.3f, -3.0f), V + glm::vec3(0.0f, 0.4f, 1.0f));
    if (crossed(2.5)) world.setRaidExecutionTimer(0.5f);
    static constexpr std::array<double, 3> kShots = {1.5, 3.2, 4.5};
    stagedCapture(ctx, stages, elapsed, kShots, "/bank");
    if (prints.due(elapsed, 1.0)) {
        const RaidStatus& raid = world.raidStatus();
        std::printf("t=%.0f ladrones=%d rehenes=%d ejecutados=%d ejecucion_en=%.0f\n", elapsed, raid.suspects,
                    raid.hostages, raid.hostagesExecuted, double(raid.executionTimer));
    }
    return elapsed > 5.0;
}

// The laboratory: a chemical drum set leaking, its cloud watched from beside it.
bool labScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static PeriodicTimer prints{1.0};
    static glm::vec3 G(0.0f);
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    if (crossed(1.0)) G = firstGasObjectPosition(world);
    if (elapsed >= 1.0) world.setFixedCamera(true, G + glm::vec3(2.2f, 1.9f, 2.2f), G + glm::vec3(0.0f, 0.5f, 0.0f));
    static constexpr std::array<double, 3> kShots = {1.5, 4.0, 8.0};
    stagedCapture(ctx, stages, elapsed, kShots, "/lab");
    if (prints.due(elapsed, 1.0)) {
        const RaidStatus& raid = world.raidStatus();
        std::printf("t=%.0f estaciones=%d/%d nubes=%d vivos=%d\n", elapsed, raid.stationsWrecked, raid.labStations,
                    world.gasLeakCount(), world.livingPeopleCount());
    }
    return elapsed > 9.0;
}

// The building's doors: one closed, opened and closed with the use key, kicked
// twice, then a civilian kicked beside it and a window shot from outside.
bool doorScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static PeriodicTimer prints{0.5};
    static glm::vec3 D(0.0f), N(0.0f), Q(0.0f);
    static Ref<Person> M;
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::No);
    PlayerInput* input = ctx.input;
    float angle = 0.0f;
    bool hinge = false;

    if (crossed(0.5)) {
        std::printf("puertas=%d ventanas=%d\n", doorCount(world), world.countGlassPanes());
        const glm::vec3 P = world.playerPosition();
        glm::vec3 handle, push;
        if (world.nearestDoor(P, handle, push, angle, hinge)) {
            D = handle;
            N = push;
            const float k = glm::dot(P - D, N) >= 0.0f ? 1.0f : -1.0f;
            Q = D + 1.3f * k * N;
            Q.y = D.y - 1.1f;
            world.placePlayerLookingAt(glm::vec3(Q.x, D.y - 1.14f, Q.z), D - glm::vec3(0.0f, 0.1f, 0.0f));
        }
    }
    if (crossed(0.7)) {
        glm::vec3 handle, push;
        if (world.nearestDoor(Q, handle, push, angle, hinge) && std::fabs(angle) > 0.3f) world.useNearestDoor(Q);
    }
    if (crossed(2.4) || crossed(4.2)) world.useNearestDoor(Q);
    if ((crossed(6.0) || crossed(7.6)) && input != nullptr) input->kickPressed = true;
    if (crossed(9.5)) {
        fixedCameraOff(world);
        const glm::vec3 stand(Q.x, D.y - 1.14f, Q.z);
        world.placePlayerLookingAt(stand, Q + glm::vec3(0.0f, 0.4f, 0.0f) - 0.01f * N);
        glm::vec3 u(Q.x - D.x, 0.0f, Q.z - D.z);
        u = glm::length(u) > 1e-4f ? glm::normalize(u) : glm::vec3(0.0f, 0.0f, 1.0f);
        M = Ref<Person>(world.spawnPerson(false, stand + glm::vec3(-u.z, 0.0f, u.x), false, 0, -1));
    }
    if (crossed(10.1) && holdsPerson(world, M)) {
        world.lookAtPoint(world.bodyPartPosition(M.get(), PartChest));
        if (input != nullptr) input->kickPressed = true;
    }
    if (crossed(12.0)) {
        glm::vec3 W, n;
        if (nearestWindow(world, world.playerPosition(), W, n)) {
            glm::vec3 Y = W + 2.2f * n;
            if (glm::length(glm::vec2(W.x, W.z)) < glm::length(glm::vec2(Y.x, Y.z))) Y = W - 2.2f * n;
            world.placePlayerLookingAt(glm::vec3(Y.x, W.y - 1.7f, Y.z), W);
        }
    }
    if (elapsed >= 12.8 && input != nullptr) {
        if (crossed(12.8)) {
            input->firePressed = true;
            input->weaponSlot = 0;
        }
        input->fireHeld = true;
    }
    static constexpr std::array<double, 9> kShots = {2.2, 3.8, 6.3, 7.9, 8.8, 10.25, 11.3, 12.7, 13.4};
    stagedCapture(ctx, stages, elapsed, kShots, "/door");
    if (prints.due(elapsed, 0.5)) {
        angle = 0.0f;
        hinge = false;
        glm::vec3 handle, push;
        world.nearestDoor(Q, handle, push, angle, hinge);
        const std::string status = holdsPerson(world, M) ? M->statusText() : std::string("-");
        std::printf("t=%.1f puerta: angulo=%.2f %s | ventanas=%d | A: %s\n", elapsed, double(angle),
                    hinge ? "con bisagra" : "ARRANCADA", world.countGlassPanes(), status.c_str());
    }
    return elapsed > 14.0;
}

// The city at night with four stars of police attention.
bool wantedScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static PeriodicTimer prints{2.0};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    if (crossed(0.5)) {
        world.scenario.environment.hour = 22.5f;
        addWantedLevel(world, 4.0f);
    }
    if (crossed(9.0)) captureFrame(ctx, "/wanted0.bmp");
    // The dispatch's officers come from random spots and often fall in the
    // chase before they sight the player; one more walks up the street 22 m
    // off with the player in plain view, so that bullets whistle past him.
    if (crossed(11.0)) world.spawnPoliceOfficer(world.playerPosition() + glm::vec3(22.0f, 0.0f, 0.0f), 0);
    if (elapsed > 17.2) {
        const glm::vec3 P = world.playerPosition();
        world.setFixedCamera(true, P + glm::vec3(-6.0f, 5.0f, 8.0f), P + glm::vec3(0.0f, 2.0f, 0.0f));
    }
    if (crossed(18.0)) captureFrame(ctx, "/wanted1.bmp");
    if (prints.due(elapsed, 2.0)) {
        std::printf("t=%.0f estrellas=%d policias=%d patrulleros=%d te_ven=%d silbidos=%d\n", elapsed,
                    world.wantedStars(), countPolice(world), countPoliceCars(world), isWanted(world) ? 1 : 0,
                    nearMissCount(world));
    }
    return elapsed > 18.5;
}
