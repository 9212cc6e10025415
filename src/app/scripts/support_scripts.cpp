// Inline scripts of the defences and the support the player calls in.
#include "app/scripts/support_scripts.h"

#include <array>
#include <cmath>
#include <cstdio>

#include <glm/glm.hpp>

#include "app/shell_world_rows.h"
#include "people/Person.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "world/World.h"

namespace {

constexpr int kPistol = 0;
constexpr int kRifle = 2;
constexpr int kMine = 16;

}  // namespace

// A soldier with a ballistic shield under rifle fire from the front, then kicked
// from 1.3 m in front of him and fired at again.
bool shieldScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P0{0.0f};
    static Ref<Person> S;
    static double nextShot = 1.5;
    const auto [ctx, world, elapsed, crossed, shot] =
        scriptFrame(frame.scenario, clock, "/shield", shots, Invulnerable::Yes);

    if (crossed(0.3)) {
        P0 = world.playerPosition();
        world.spawnShielder(P0 + glm::vec3(0.0f, 0.0f, -7.0f));
        S = Ref<Person>(world.personFromEnd(0));
    }
    const bool held = holdsPerson(world, S);
    const glm::vec3 chest = held ? S->position + glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(0.0f);
    if (held && nextShot <= elapsed && elapsed < 3.5) {
        nextShot += 0.15;
        shootAt(world, chest, kRifle);
    }
    if (held && elapsed > 0.5 && elapsed < 4.0) world.setFixedCamera(true, P0 + glm::vec3(2.5f, 1.6f, 0.5f), chest);
    if (crossed(4.0)) world.setFixedCamera(false, glm::vec3(0.0f), glm::vec3(0.0f));
    if (crossed(2.5)) shot();
    if (crossed(3.6)) {
        std::printf("tras 13 tiros de frente: vivo=%d escudo=%d\n", held && S->isAlive() ? 1 : 0,
                    held && S->shieldBody != nullptr ? 1 : 0);
    }
    if (crossed(4.0) && held) {
        const glm::vec3 facing(std::sin(S->yaw), 0.0f, std::cos(S->yaw));
        world.placePlayerLookingAt(glm::vec3(S->position.x, P0.y, S->position.z) + 1.3f * facing,
                                   S->position + glm::vec3(0.0f, 0.9f, 0.0f));
    }
    if (crossed(4.2)) world.kickNow();
    if (crossed(4.5)) std::printf("patada: escudos_caidos=%d\n", world.shieldsKnockedOff());
    if (crossed(4.6)) shot();
    // The kick knocks the bearer down with his shield: the shots after it go to his
    // body where it lies, not to the chest height of a man standing.
    if (held && elapsed >= 5.0 && elapsed < 6.5 && elapsed >= nextShot) {
        nextShot = elapsed + 0.15;
        shootAt(world, S->isStanding() ? chest : S->bodyPosition(world), kRifle);
    }
    if (crossed(7.5)) std::printf("al final: vivos=%d\n", world.livingPeopleCount());
    return elapsed > 8.0;
}

// A turret placed ahead of the player and four zombies walking at it.
bool turretScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static PeriodicTimer prints{1.0};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);
    const glm::vec3 p = world.playerPosition();

    if (crossed(0.4)) {
        world.lookAtPoint(p + glm::vec3(0.0f, 0.0f, -4.0f));
        std::printf("torreta: %d\n", world.placeTurret() ? 1 : 0);
    }
    if (crossed(1.5))
        for (int i = 0; i < 4; ++i)
            world.spawnPerson(true, p + glm::vec3(-3.0f + 2.0f * float(i), 0.0f, -16.0f - 1.5f * float(i)), false, 0, -1);
    world.setFixedCamera(true, p + glm::vec3(2.5f, 1.6f, 1.5f), p + glm::vec3(0.0f, 0.5f, -8.0f));
    static constexpr std::array<double, 2> kShots = {3.0, 9.8};
    stagedCapture(ctx, stages, elapsed, kShots, "/turret");
    if (prints.due(elapsed, 1.0)) {
        std::printf("t=%.0f vivos=%d torretas=%d bajas_torreta=%d\n", elapsed, world.livingPeopleCount(),
                    world.turretCount(), world.turretKillCount());
    }
    return elapsed > 10.0;
}

// An air strike called on the demolition yard, filmed from a fixed point.
bool strikeScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    if (crossed(0.5)) {
        world.lookAtPoint(glm::vec3(6.0f, 0.2f, -21.0f));
        std::printf("bombardeo pedido: %d\n", world.callAirStrike() ? 1 : 0);
    }
    if (elapsed > 0.6) world.setFixedCamera(true, glm::vec3(2.0f, 7.0f, 6.0f), glm::vec3(6.0f, 1.5f, -21.0f));
    static constexpr std::array<double, 4> kShots = {1.5, 2.9, 3.8, 6.0};
    // With each picture, how far the barrage has come: the strikes under way
    // and the shells they have dropped.
    for (const double at : kShots) {
        if (!crossed(at)) continue;
        int shells = 0;
        for (const AirStrike& strike : world.disasters.airStrikes) shells += strike.shellsFired;
        std::printf("t=%.1f bombardeos=%d proyectiles=%d\n", at, int(world.disasters.airStrikes.size()), shells);
    }
    stagedCapture(ctx, stages, elapsed, kShots, "/strike");
    return elapsed > 7.0;
}

// Two soldiers at night, their laser sights seen from the side.
bool laserScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P0{0.0f};
    static bool pictured = false;
    const auto [ctx, world, elapsed, crossed, shot] =
        scriptFrame(frame.scenario, clock, "/laser", shots, Invulnerable::Yes);

    // The beams the picture shows: the render walk counts them as it draws, so
    // they are read the frame after the picture's.
    if (pictured) {
        std::printf("lasers=%d\n", laserCount(world));
        pictured = false;
    }

    if (crossed(0.2)) {
        world.scenario.environment.hour = 23.0f;
        P0 = world.playerPosition();
        world.spawnPerson(false, P0 + glm::vec3(-3.0f, 0.0f, -12.0f), true, 0, -1);
        world.spawnPerson(false, P0 + glm::vec3(4.0f, 0.0f, -14.0f), true, 0, -1);
    }
    if (elapsed > 0.3) world.setFixedCamera(true, P0 + glm::vec3(7.0f, 2.5f, 3.0f), P0 + glm::vec3(0.0f, 1.0f, -7.0f));
    if (crossed(4.0)) {
        shot();
        pictured = true;
    }
    return elapsed > 4.5;
}

// A barricade placed ahead and three zombies beating on it.
bool barricadeScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static PeriodicTimer prints{2.0};
    static glm::vec3 P0{0.0f};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    if (crossed(0.3)) {
        P0 = world.playerPosition();
        world.setBarricadeStock(1);
        world.lookAtPoint(P0 + glm::vec3(0.0f, 1.5f, -5.0f));
        std::printf("barricada: %d\n", world.placeBarricade() ? 1 : 0);
        for (int i = 0; i < 3; ++i)
            world.spawnPerson(true, P0 + glm::vec3(-0.6f + 0.6f * float(i), 0.0f, -7.0f - float(i)), false, 0, -1);
    }
    world.setFixedCamera(true, P0 + glm::vec3(2.8f, 1.8f, 0.5f), P0 + glm::vec3(0.0f, 0.7f, -2.0f));
    static constexpr std::array<double, 2> kShots = {6.0, 13.5};
    stagedCapture(ctx, stages, elapsed, kShots, "/barr");
    if (prints.due(elapsed, 2.0)) {
        std::printf("t=%.0f barricadas=%d rotas=%d\n", elapsed, world.barricadeCount(), world.brokenBarricadeCount());
    }
    return elapsed > 14.0;
}

// A mine laid ahead and a zombie walking onto it.
bool mineScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static PeriodicTimer prints{1.0};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);
    const glm::vec3 p = world.playerPosition();

    if (crossed(0.4)) {
        shootAt(world, p + glm::vec3(0.0f, 0.0f, -4.0f), kMine);
    }
    if (crossed(2.5)) world.spawnPerson(true, p + glm::vec3(0.3f, 0.0f, -9.0f), false, 0, -1);
    if (elapsed > 2.5) world.setFixedCamera(true, p + glm::vec3(3.5f, 2.0f, -1.0f), p + glm::vec3(0.0f, 0.3f, -5.0f));
    static constexpr std::array<double, 2> kShots = {2.4, 9.0};
    stagedCapture(ctx, stages, elapsed, kShots, "/mine");
    if (prints.due(elapsed, 1.0)) std::printf("t=%.0f vivos=%d\n", elapsed, world.livingPeopleCount());
    return elapsed > 10.0;
}

// A soldier provoked by a shot above his head throws grenades at the player;
// the first one within 7.5 m is reported and pictured once.
bool nadeScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static PeriodicTimer prints{1.0};
    static bool warned = false;
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    if (crossed(0.3)) {
        world.placePlayerLookingAt(glm::vec3(-2.0f, 0.02f, 3.0f), glm::vec3(-2.0f, 1.2f, 14.0f));
        world.spawnPerson(false, glm::vec3(-2.0f, 0.0f, 14.0f), true, 0, -1);
    }
    if (crossed(1.0)) {
        shootAt(world, glm::vec3(-2.0f, 6.0f, 14.0f), kPistol);
    }
    // Then the player hides behind the wall at his back, beside the hole the
    // soldier's bullets have made in it: in line with the hole, whether the
    // soldier still saw him through it depended on how its bricks fell.
    if (crossed(2.5)) world.placePlayerLookingAt(glm::vec3(-5.0f, 0.02f, -2.5f), glm::vec3(-2.0f, 0.8f, 1.0f));
    glm::vec3 grenade{0.0f};
    if (!warned && world.nearestEnemyGrenade(world.playerPosition(), 7.5f, grenade)) {
        warned = true;
        std::printf("t=%.1f AVISO: granada a %.1f m\n", elapsed, glm::distance(world.playerPosition(), grenade));
        captureFrame(ctx, "/nade0.bmp");
    }
    if (prints.due(elapsed, 1.0)) {
        std::printf("t=%.0f granadas enemigas=%d vida=%.0f\n", elapsed, world.enemyGrenadeCount(), world.playerHealth());
    }
    return elapsed > 11.0;
}
