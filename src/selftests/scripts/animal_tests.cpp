// Scenario tests of the four-legged animals on the empty test map:
// "--animalstest": a cow, a pig and a sheep at rest, then a boar and a bear that
// come for the player; "--deertest": one deer driven at walk, trot and gallop,
// then three deer at rest, a broken leg, a destroyed head and a scare. They
// print what the animals did and save pictures; no verdicts here.
#include "selftests/scripts/animal_tests.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "animals/Quadruped.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "world/World.h"

namespace {

// An empty handle reads as -1, which is outside the printed states 0 to 4, so a failed spawn can't
// pass for a grazing animal (0).
int stateOf(const Ref<Quadruped>& a) { return a ? a->state : -1; }
float speedOf(const Ref<Quadruped>& a) { return a ? a->speed : 0.0f; }

}  // namespace

// ---------------------------------------------------------------------------
// Farm and wild animals
// ---------------------------------------------------------------------------
bool animalsTest(ScenarioContext& context) {
    // The function runs once a frame until it returns true, so everything that must last between
    // frames is static.
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P{0.0f}, F{0.0f, 0.0f, 1.0f}, S{-1.0f, 0.0f, 0.0f};
    static Ref<Quadruped> cow, pig, sheep, boar, bear;
    static bool wildSpawned = false;
    // The huge start value lets the first measured distance replace it. If a spawn fails, 1e9
    // stays and shows up in the report.
    static float closestBoar = 1e9f, closestBear = 1e9f;
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(context, clock, "/animals", shots, Invulnerable::Yes);

    // P has to be read before placePlayer moves the player 20 m back, because the animals and the
    // first camera are laid out from the old position.
    if (crossed(0.5)) {
        P = world.playerPosition();
        const GroundAxes axes = groundAxes(world);
        F = axes.forward;
        S = axes.side;
        placePlayer(world, P - 20.0f * F, P + glm::vec3(0.0f, 1.0f, 0.0f));
        // This yaw points along S, across the camera's view, so the farm animals stand side-on.
        const float h = std::atan2(S.x, S.z);
        cow = spawnAnimal(world, cowSpecies(), P + 6.0f * F - 3.2f * S, h);
        pig = spawnAnimal(world, pigSpecies(), P + 6.0f * F, h);
        sheep = spawnAnimal(world, sheepSpecies(), P + 6.0f * F + 2.0f * S, h);
        std::printf("animales: %d creados\n", world.countQuadrupeds(true));
    }
    // Until the setup at 0.5 s has run, P is still the origin, so no camera is placed before then.
    if (elapsed < 0.6) return false;
    // The sideways offset of -0.6 is the middle of the row: cow at -3.2 and sheep at 2.0 give
    // (-3.2 + 2.0) / 2.
    if (elapsed < 2.2)
        fixedCameraOn(world, P + 0.5f * F - 0.6f * S + glm::vec3(0.0f, 1.3f, 0.0f), P + 6.0f * F - 0.6f * S + glm::vec3(0.0f, 0.7f, 0.0f));
    if (crossed(1.8)) {
        std::printf("granja: vaca %d, cerdo %d, oveja %d (0 pasta, 1 pasea, 2 atento, 3 huye, 4 caza)\n", stateOf(cow),
                    stateOf(pig), stateOf(sheep));
        shot("granja");
    }
    if (crossed(2.3)) {
        const glm::vec3 Q = world.playerPosition();
        // The yaw of -F turns both animals back toward the player, who stands about 15.3 m from
        // the boar and 16.3 m from the bear.
        const float h2 = std::atan2(-F.x, -F.z);
        boar = spawnAnimal(world, boarSpecies(), Q + 15.0f * F - 3.0f * S, h2);
        bear = spawnAnimal(world, bearSpecies(), Q + 16.0f * F + 3.0f * S, h2);
        wildSpawned = true;
    }
    // The player's position is read again each frame, so the distances and the camera follow the
    // player if it gets moved.
    if (elapsed > 2.3 && wildSpawned) {
        const glm::vec3 Q = world.playerPosition();
        if (boar) closestBoar = std::min(closestBoar, glm::distance(Q, boar->position));
        if (bear) closestBear = std::min(closestBear, glm::distance(Q, bear->position));
        fixedCameraOn(world, Q - 3.5f * F + 5.5f * S + glm::vec3(0.0f, 2.2f, 0.0f), Q + 3.0f * F + glm::vec3(0.0f, 0.8f, 0.0f));
    }
    if (crossed(3.4)) shot("fieras_vienen");
    if (crossed(5.0)) shot("fieras_encima");
    // The distances are the smallest since the spawn, while the states and speeds are those of
    // this moment.
    if (crossed(6.5))
        std::printf("fieras: jabali llego a %.1f m (estado %d, %.1f m/s) | oso llego a %.1f m (estado %d, %.1f m/s)\n",
                    closestBoar, stateOf(boar), speedOf(boar), closestBear, stateOf(bear), speedOf(bear));
    if (elapsed > 6.8) {
        fixedCameraOff(world);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Deer gaits
// ---------------------------------------------------------------------------
bool deerTest(ScenarioContext& context) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P{0.0f}, F{0.0f, 0.0f, 1.0f}, S{-1.0f, 0.0f, 0.0f}, G{0.0f};
    static Ref<Quadruped> deer1, deer2, deer3, deer4;
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(context, clock, "/deer", shots, Invulnerable::Yes);

    if (crossed(0.5)) {
        P = world.playerPosition();
        const GroundAxes axes = groundAxes(world);
        F = axes.forward;
        S = axes.side;
        placePlayer(world, P - 24.0f * F, P + glm::vec3(0.0f, 1.0f, 0.0f));
        const float h = std::atan2(S.x, S.z);
        std::printf("ciervos: mapa de %.0f m de lado\n", 2.0f * world.scenario.halfMapSize);
        // G is the centre of the deer scene, 32 m ahead of where the player now stands.
        G = P + 8.0f * F;
        // The run starts 20 m to one side: at the three set speeds, 2.6 s each, it covers at most
        // about 2.6 * (1.1 + 3.4 + 10.5) = 39 m, ending near 19 m on the other side.
        deer1 = spawnAnimal(world, deerSpecies(), G - 20.0f * S, h);
        deer2 = spawnAnimal(world, deerSpecies(), G + 6.0f * F, h + 2.0f);
        deer3 = spawnAnimal(world, deerSpecies(), G + 9.0f * F + 3.0f * S, h);
        deer4 = spawnAnimal(world, deerSpecies(), G + 9.0f * F - 3.0f * S, h);
        std::printf("ciervos: %d creados, %d partes cada uno\n", world.countQuadrupeds(true), kQuadParts);
    }
    if (elapsed < 0.6) return false;

    // Three runs along S at the walk, trot and run speeds.
    const float speeds[3] = {1.1f, 3.4f, 10.5f};
    // The windows start at 1.0, 3.6 and 6.2 s and last 2.6 s. Each excludes its end, so a frame
    // drives the deer at one speed only, and the last ends at 8.8 s, when the camera turns to the
    // others.
    for (int i = 0; i < 3; ++i) {
        const double m = 1.0 + 2.6 * i;
        if (elapsed >= m && elapsed < m + 2.6 && deer1) {
            // The goal is set again every frame from the current position, so it stays 30 m ahead
            // and the deer doesn't arrive and stop.
            deer1->setGoal(deer1->position + 30.0f * S, speeds[i]);
            fixedCameraOn(world, deer1->position - 4.5f * F + glm::vec3(0.0f, 1.3f, 0.0f), deer1->position + glm::vec3(0.0f, 0.7f, 0.0f));
        }
        // The reading comes 2.2 s into the window, leaving time to settle into the new speed. The
        // name comes from the deer's own gait, not from the requested speed, so the line shows
        // which gait it really chose.
        if (crossed(m + 2.2) && deer1) {
            const char* name = gaitName(deer1->gait);
            std::printf("ciervos: a %.1f m/s va al %s (velocidad real %.1f), pies apoyados patinaron hasta %.1f cm\n", speeds[i],
                        name, deer1->speed, 100.0f * deer1->maxStretch);
            shot(name);
        }
    }
    if (elapsed >= 8.8 && elapsed < 11.5)
        fixedCameraOn(world, G + 2.0f * F - 5.0f * S + glm::vec3(0.0f, 1.6f, 0.0f), G + 8.0f * F + glm::vec3(0.0f, 0.6f, 0.0f));
    if (crossed(9.4)) {
        std::printf("ciervos: tranquilos: estado %d %d %d (0 pasta, 1 pasea, 2 atento, 3 huye)\n", stateOf(deer2),
                    stateOf(deer3), stateOf(deer4));
        shot("pastando");
    }
    // The wounds come after the calm reading at 9.4 s, which would otherwise show hurt animals.
    // deer2 is left whole for the scare.
    if (crossed(9.6)) {
        if (deer3) deer3->carvePart(world, 12, 0.6f);
        if (deer4) deer4->carvePart(world, QuadHead, 0.8f);
    }
    // deer2 was placed 6 m from G and the two carved deer about 9.5 m from it, all under 10 m.
    if (crossed(9.9)) world.scareQuadrupeds(G, 10.0f);
    // One second after the wounds and 0.7 s after the scare, there has been time to fall or to
    // start running.
    if (crossed(10.6)) {
        std::printf("ciervos: pata rota: de pie=%d vivo=%d | cabeza: vivo=%d de pie=%d | el tercero (asustado): estado %d, velocidad %.1f\n",
                    standingOf(deer3), aliveOf(deer3), aliveOf(deer4), standingOf(deer4), stateOf(deer2), speedOf(deer2));
        shot("caidos");
    }
    if (crossed(11.5))
        std::printf("ciervos: quedan vivos %d de %d\n", world.countQuadrupeds(true), world.countQuadrupeds(false));
    // The fixed camera stays on until it is turned off, so it is released before the test reports
    // that it is done.
    if (elapsed > 11.8) {
        fixedCameraOff(world);
        return true;
    }
    return false;
}
