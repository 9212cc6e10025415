// Inline scripts of blows and cover: four people thrown against the floor at
// rising speeds, the player's dive under rifle fire with its landing dust, a
// smoke cloud between the player and a soldier, a street lamp shot out at night
// with a cooked grenade after it, and a crater dug by grenades.
#include "app/scripts/impact_scripts.h"

#include <array>
#include <cmath>
#include <cstdio>

#include <glm/glm.hpp>

#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {

constexpr int kPistol = 0;
constexpr int kRifle = 2;

}  // namespace

// Four civilians across the view, 6 m ahead, thrown up at 6, 12, 18 and 26 m/s.
bool impactScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P{0.0f};
    static glm::vec3 F{0.0f, 0.0f, 1.0f};
    static std::array<Ref<Person>, 4> civilians{};
    static constexpr std::array<float, 4> kSpeeds = {6.0f, 12.0f, 18.0f, 26.0f};
    const auto [ctx, world, elapsed, crossed, shot] =
        scriptFrame(frame.scenario, clock, "/impact", shots, Invulnerable::Yes);

    if (crossed(0.3)) {
        P = world.playerPosition();
        F = groundDirection(world.viewDirection());
        const glm::vec3 R = glm::normalize(glm::cross(F, glm::vec3(0.0f, 1.0f, 0.0f)));
        for (size_t i = 0; i < civilians.size(); ++i)
            civilians[i] = spawnHeldPerson(world, false, P + 6.0f * F + R * ((float(i) - 1.5f) * 1.8f), false);
    }
    if (elapsed > 0.3 && elapsed < 7.0) world.lookAtPoint(P + 6.0f * F + glm::vec3(0.0f, 0.3f, 0.0f));
    if (crossed(1.0)) {
        for (size_t i = 0; i < civilians.size(); ++i) {
            if (holdsPerson(world, civilians[i])) world.pushPerson(civilians[i].get(), glm::vec3(0.5f * F.x, kSpeeds[i], 0.5f * F.z));
        }
    }
    if (crossed(3.496483180428134)) shot("golpe12");
    if (crossed(7.0)) {
        shot("despues");
        for (size_t i = 0; i < civilians.size(); ++i) {
            const Ref<Person>& civilian = civilians[i];
            if (!holdsPerson(world, civilian)) {
                std::printf("golpe %.0f m/s: ya no esta (reventado)\n", kSpeeds[i]);
                continue;
            }
            std::printf("golpe %.0f m/s: vivo=%d miembros arrancados=%d sangre=%.1f L\n", kSpeeds[i],
                        world.isPersonAlive(civilian.get()) ? 1 : 0, world.personLostParts(civilian.get()),
                        world.personBloodLitres(civilian.get()));
        }
        std::printf("golpe: reventados_contra_el_piso=%.0f\n", world.feedback.stats.get("reventados_contra_el_piso"));
    }
    return elapsed > 7.4;
}

// Three zombies 11 m ahead; the player dives toward them and the rifle sweeps them
// while in the air. The movement step starts a dive only while walking, so the
// player walks forward from 0.6 s until the dive starts.
bool diveScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static PeriodicTimer prints{0.5};
    static glm::vec3 P{0.0f};
    static bool diveStarted = false;
    static double nextShot = 1.1;
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    if (crossed(0.3)) {
        P = world.playerPosition();
        for (int i = 0; i < 3; ++i) world.spawnPerson(true, P + glm::vec3(-1.5f + 1.5f * float(i), 0.0f, -11.0f), false, 0, -1);
    }
    if (world.isDiving()) diveStarted = true;
    if (elapsed >= 0.6 && !diveStarted && ctx.input != nullptr) ctx.input->moveZ = 1.0f;
    if (crossed(0.9)) {
        world.lookAtPoint(P + glm::vec3(0.0f, 1.0f, -11.0f));
        world.startDive();
    }
    if (world.isDiving() && elapsed >= nextShot) {
        nextShot = elapsed + 0.15;
        const float x = -1.5f + float(std::fmod(3.0 * elapsed, 3.0));
        shootAt(world, P + glm::vec3(x, 1.2f, -11.0f), kRifle);
    }

    static constexpr std::array<double, 2> kShots = {1.5, 3.5};
    stagedCapture(ctx, stages, elapsed, kShots, "/dive");
    if (prints.due(elapsed, 0.5)) {
        std::printf("t=%.1f volando=%d ojo=%.2f x=%.2f vivos=%d\n", elapsed, world.isDiving() ? 1 : 0, world.eyeHeight(),
                    world.playerPosition().x - P.x, world.livingPeopleCount());
    }
    return elapsed > 6.0;
}

// A soldier 12 m ahead sees the player; a smoke grenade is thrown and a cloud
// put between them, already thick, so the soldier loses sight of the player.
bool smokeScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P{0.0f};
    static Ref<Person> soldier;
    const auto [ctx, world, elapsed, crossed, shot] =
        scriptFrame(frame.scenario, clock, "/smoke", shots, Invulnerable::Yes);

    if (crossed(0.3)) {
        P = world.playerPosition();
        soldier = spawnHeldPerson(world, false, P + glm::vec3(0.0f, 0.0f, -12.0f), true);
        world.setGrenadeType(1);  // smoke
    }
    if (crossed(0.8)) std::printf("antes del humo: te ve=%d\n", watcherSeesPlayer(world, soldier) ? 1 : 0);
    if (crossed(1.0)) {
        world.lookAtPoint(P + glm::vec3(0.0f, 1.5f, -6.0f));
        if (ctx.input != nullptr) ctx.input->grenadePressed = true;
        if (holdsPerson(world, soldier)) {
            const glm::vec3 M = 0.5f * (world.playerPosition() + world.personPosition(soldier.get()));
            world.addSmokeCloud(glm::vec3(M.x, P.y, M.z));
        }
    }
    if (crossed(2.0)) {
        std::printf("con humo: te ve=%d nubes=%d\n", watcherSeesPlayer(world, soldier) ? 1 : 0, world.smokeCloudCount());
    }
    if (crossed(6.2)) shot();
    return elapsed > 6.5;
}

// A crater dug by fourteen launcher grenades into the start map, each aimed
// 0.1 m deeper than the last from 0.5 s on, one every 0.35 s (a long frame fires
// one and the next frames catch up, one a frame); then a fixed camera looks into
// the hole and takes one picture.
bool digScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static double nextShot = 0.5;
    static int fired = 0;
    static int captures = 0;
    static int groundCells = -1;
    static constexpr int kGrenades = 14;
    static constexpr int kLauncher = 4;
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock);
    const glm::vec3 K(0.0f, 0.0f, 6.0f);

    if (fired < kGrenades && elapsed >= nextShot) {
        nextShot += 0.35;
        fired += 1;
        shootAt(world, K + glm::vec3(0.0f, -0.1f * float(fired), 0.0f), kLauncher);
    }
    if (elapsed > 6.5) world.setFixedCamera(true, K + glm::vec3(3.5f, 3.2f, 3.5f), K + glm::vec3(0.0f, -1.8f, 0.0f));
    if (elapsed >= 7.0 && captures == 0) {
        captures += 1;
        captureFrame(ctx, "/dig0.bmp");
    }
    // The ground about K, counted before the first grenade and after the last blast.
    const glm::vec3 pit = K + glm::vec3(0.0f, -1.0f, 0.0f);
    const glm::vec3 pitHalf(2.5f, 1.5f, 2.5f);
    if (groundCells < 0) groundCells = solidTerrainCells(world, pit, pitHalf);
    if (crossedAt(7.1, elapsed, ctx.dt)) {
        const int left = solidTerrainCells(world, pit, pitHalf);
        std::printf("hoyo: celdas %d -> %d (quitadas %d)\n", groundCells, left, groundCells - left);
    }
    return elapsed > 7.2;
}

// The urban block at 23 h: the nearest street lamp shot with the pistol, then a
// grenade pulled at 1.5 s, cooked while held and thrown when it is let go at 2.7 s.
bool polishScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    const auto [ctx, world, elapsed, crossed, shot] =
        scriptFrame(frame.scenario, clock, "/polish", shots, Invulnerable::Yes);

    if (crossed(0.2)) {
        world.scenario.environment.hour = 23.0f;
        std::printf("faroles=%d\n", world.lampCount());
    }
    if (crossed(0.8) && world.lampCount() > 0) {
        const glm::vec3 at = world.playerPosition();
        int nearest = 0;
        for (int i = 1; i < world.lampCount(); ++i) {
            if (glm::length(world.lampPosition(i) - at) < glm::length(world.lampPosition(nearest) - at)) nearest = i;
        }
        const float distance = glm::length(world.lampPosition(nearest) - at);  // the lamp leaves the list when it breaks
        shootAt(world, world.lampPosition(nearest), kPistol);
        std::printf("farol a %.1f m: rotos=%d quedan=%d\n", distance, world.brokenLampCount(), world.lampCount());
    }
    if (ctx.input != nullptr) {
        if (crossed(1.5)) {
            ctx.input->grenadePressed = true;
            ctx.input->grenadeHeld = true;
        } else if (elapsed > 1.5 && elapsed < 2.7) {
            ctx.input->grenadeHeld = true;
        }
    }
    if (crossed(2.4)) {
        shot();
        std::printf("cocinando=%.2f\n", world.grenadeCookTime());
    }
    if (crossed(2.9)) std::printf("despues de soltar: cocinando=%.2f\n", world.grenadeCookTime());
    return elapsed > 5.0;
}
