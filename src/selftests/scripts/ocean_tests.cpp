// "--oceantest": a swimmer 1.5 m under the open sea while the run stages the
// monster's pass under him, its circling and two rams; the log follows its
// state, its head's depth, the catch and the death, and the ocean mode ends the
// run. "--oceanlive": the same swimmer left alone with the monster for up to
// 130 s, one picture per telling moment of each state episode.
#include <algorithm>
#include <cstdio>

#include <glm/geometric.hpp>

#include "ocean/Leviathan.h"
#include "selftests/script_toolkit.h"
#include "selftests/scripts/ocean_tests.h"
#include "world/World.h"

namespace {

// The swimmer 1.5 m under the surface, away from the boats (and out of the
// submarine the open-sea map boards him into).
void swimmerStart(World& world, double elapsed) {
    // Repeated each frame for the first 0.3 s, so he is put back if anything moves him while the
    // map starts; after that he swims free.
    if (elapsed < 0.3) world.teleportPlayer(glm::vec3(60.0f, world.water.level - 1.5f, 45.0f));
}

// Positive under the surface, negative once the head rises out of the water.
float headDepth(World& world) { return world.water.level - leviathanState(world).head.y; }

}  // namespace

// The names follow the states' numeric order, so a new state needs a name here and a higher limit.
// They also name the pictures of the live run.
const char* leviathanStateName(LeviathanState state) {
    static const char* const kNames[] = {"lejos", "pasada", "ronda", "se_hunde", "embestida", "cae", "acecha"};
    const int i = int(state);
    return i >= 0 && i < 7 ? kNames[i] : "?";
}

float leviathanDistance(World& world) { return glm::distance(leviathanState(world).head, world.playerPosition()); }

// Also false in god mode, not only after a death.
bool playerAlive(const World& world) { return !world.playerDeadOrGodMode(); }

bool oceanTest(ScenarioContext& context) {
    static ScriptClock clock;
    static int pictures = 0;
    static float minDist = 1e9f, minFps = 1e9f;
    static double nextPrint = 0.0, catchTime = -1.0, secondRam = -1.0, deathTime = -1.0;
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(context, clock, "/mar", pictures);
    swimmerStart(world, elapsed);
    const glm::vec3 p = world.playerPosition();
    const float level = world.water.level;
    const Leviathan& monster = leviathanState(world);
    // The first ram must be survivable so that its catch can be watched; only from the second ram
    // on can he die.
    world.selfTest.playerInvulnerable = secondRam < 0.0;
    // The first second is left out so that the start-up frames don't set the minimum.
    if (elapsed > 1.0) minFps = std::min(minFps, ctx.fps);
    if (monster.active) minDist = std::min(minDist, leviathanDistance(world));

    if (crossed(0.8)) {
        std::printf("mar: abierto=%d nivel %.1f, pies %.2f m bajo el agua, bajo el agua=%d, leviatan=%d estado %d a %.0f m\n",
                    int(world.water.openSea), level, level - p.y, int(world.waterEffects.eyeUnderWater),
                    int(monster.active), int(monster.state), leviathanDistance(world));
        shot("superficie");
    }
    if (crossed(1.2)) spawnLeviathan(world, LeviathanState::Pass, 45.0f);
    if (crossed(6.6)) {
        fixedCameraOff(world);
        world.lookAtPoint(p + glm::vec3(3.0f, -5.0f, 2.0f));
    }
    if (crossed(7.0)) shot("mirando_abajo");
    // The camera is placed from the swimmer's position at this instant and does not follow him
    // afterwards.
    if (crossed(7.2)) world.setFixedCamera(true, p + glm::vec3(0.5f, 11.0f, 7.0f), p - glm::vec3(0.0f, 2.0f, 0.0f));
    if (crossed(7.6)) {
        std::printf("mar: pasada, estado %d, a %.1f m\n", int(monster.state), leviathanDistance(world));
        shot("sombra");
    }
    if (crossed(8.0)) world.setFixedCamera(true, p + glm::vec3(-13.0f, -3.5f, 12.0f), p + glm::vec3(4.0f, -8.0f, 0.0f));
    if (crossed(8.4)) shot("bajo_el_agua");
    if (crossed(10.0)) {
        // Printed before the circling starts, so the minimum still describes the pass alone.
        std::printf("mar: lo mas cerca que paso %.1f m\n", minDist);
        spawnLeviathan(world, LeviathanState::Circle, 22.0f);
        world.setFixedCamera(true, p + glm::vec3(0.0f, 16.0f, 20.0f), p);
    }
    if (crossed(13.0)) shot("ronda");
    // Looks from just below the swimmer toward where the head is now; the target is a fixed point,
    // not a tracked one.
    if (crossed(13.4)) world.setFixedCamera(true, p - glm::vec3(0.0f, 4.0f, 0.0f), monster.head);
    if (crossed(13.8)) shot("ronda_buceando");
    if (crossed(15.0)) {
        spawnLeviathan(world, LeviathanState::Ram, 36.0f);
        world.setFixedCamera(true, p + glm::vec3(5.0f, -2.0f, 5.0f), p + glm::vec3(1.0f, -14.0f, 0.5f));
    }
    // One line about every half second from the first ram on; the next time counts from the frame
    // that printed.
    if (elapsed > 15.0 && elapsed >= nextPrint) {
        nextPrint = elapsed + 0.5;
        std::printf("mar: t=%.1f estado %d, cabeza %.1f m bajo el nivel, a %.1f m, tragado=%d muerto=%d\n", elapsed,
                    int(monster.state), headDepth(world), leviathanDistance(world), int(monster.playerCaught),
                    int(!playerAlive(world)));
    }
    if (crossed(16.4)) shot("sube");
    // Taken once, and only after the first ram began at 15 s, so the printed delay is measured
    // from that ram.
    if (catchTime < 0.0 && elapsed > 15.0 && monster.playerCaught) {
        catchTime = elapsed;
        std::printf("mar: lo agarro a los %.2f s de arrancar la embestida\n", elapsed - 15.0);
        world.setFixedCamera(true, glm::vec3(p.x + 26.0f, level + 3.0f, p.z + 18.0f), glm::vec3(p.x, level + 5.0f, p.z));
    }
    // catchTime is -1 until the catch, so the check on it keeps these pictures from being timed
    // against a moment that never happened.
    if (catchTime >= 0.0 && crossed(catchTime + 0.5)) shot("salto");
    if (catchTime >= 0.0 && crossed(catchTime + 1.3)) shot("cae");
    // Comes 4.5 s after the catch, leaving time for the leap and fall pictures. If the first ram
    // never catches him there is no second one, he stays invulnerable and the run lasts until 40
    // s.
    if (catchTime >= 0.0 && secondRam < 0.0 && elapsed > catchTime + 4.5) {
        secondRam = elapsed;
        fixedCameraOff(world);
        spawnLeviathan(world, LeviathanState::Ram, 30.0f);
        // Needed in this very frame, because the line near the top ran while secondRam was still
        // negative.
        world.selfTest.playerInvulnerable = false;
    }
    if (secondRam >= 0.0 && deathTime < 0.0 && !playerAlive(world)) {
        deathTime = elapsed;
        std::printf("mar: muerto a los %.2f s de la segunda embestida, tragado=%d\n", elapsed - secondRam,
                    int(monster.playerCaught));
    }
    if (deathTime >= 0.0 && crossed(deathTime + 1.5)) shot("tragado");
    // Ends 4.5 s after the death, or at 40 s whichever comes first: a death at 25 s ends the run
    // at 29.5 s, one at 38 s at the cap.
    if (elapsed > 40.0 || (deathTime >= 0.0 && elapsed > deathTime + 4.5)) {
        std::printf("mar: fin. tragado=%d muerto=%d partida terminada=%d, fps minimo %.0f\n", int(monster.playerCaught),
                    int(!playerAlive(world)), int(world.gameMode() != nullptr && world.gameMode()->isOver()), minFps);
        return true;
    }
    return false;
}

bool oceanLiveTest(ScenarioContext& context) {
    static ScriptClock clock;
    static int pictures = 0;
    // Counts the pictures toward the limit of 8, apart from the counter given to scriptFrame.
    static int lastState = -1, shots = 0;
    static double stateStart = 0.0, deathTime = -1.0;
    static bool shotTaken = false;
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(context, clock, "/vivo", pictures);
    swimmerStart(world, elapsed);
    const Leviathan& monster = leviathanState(world);
    const int state = int(monster.state);
    const float distance = leviathanDistance(world);
    const float depth = headDepth(world);
    // A change of state opens a new episode: its clock restarts and it may take one picture again.
    // The same state coming back later counts as a new episode.
    if (state != lastState) {
        std::printf("mar en vivo: t=%.1f -> %s (a %.0f m)\n", elapsed, leviathanStateName(monster.state), distance);
        stateStart = elapsed;
        lastState = state;
        shotTaken = false;
    }
    // Keeps the head in view for as long as he lives; after that the view is left alone.
    if (playerAlive(world)) world.lookAtPoint(monster.head);
    const double inState = elapsed - stateStart;
    // The pass is judged by distance and the ram by the head's depth, while the circling and the
    // dive only need to have lasted a while. The other states are never pictured.
    bool telling = false;
    switch (monster.state) {
        case LeviathanState::Pass: telling = distance < 9.0f; break;
        case LeviathanState::Circle: telling = inState > 14.0; break;
        case LeviathanState::Dive: telling = inState > 1.5; break;
        case LeviathanState::Ram: telling = depth < 17.0f; break;
        default: break;
    }
    // An episode whose moment never comes gets no picture and uses none of the eight.
    if (telling && !shotTaken && shots < 8 && playerAlive(world)) {
        shotTaken = true;
        shots += 1;
        std::printf("mar en vivo: t=%.1f captura en %s, a %.1f m, cabeza a %.1f m de profundidad\n", elapsed,
                    leviathanStateName(monster.state), distance, depth);
        shot(leviathanStateName(monster.state));
    }
    if (deathTime < 0.0 && !playerAlive(world)) {
        deathTime = elapsed;
        std::printf("mar en vivo: t=%.1f muerto, tragado=%d\n", elapsed, int(monster.playerCaught));
    }
    // Leaves one second after the death before ending; a swimmer who survives is stopped after 130
    // s.
    if (elapsed > 130.0 || (deathTime >= 0.0 && elapsed > deathTime + 1.0)) {
        std::printf("mar en vivo: fin a los %.0f s, tragado=%d\n", elapsed, int(monster.playerCaught));
        return true;
    }
    return false;
}
