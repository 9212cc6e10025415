// Scenario tests of the player's close combat, on the empty test map:
//   "--fiststest"      three light jabs and one charged punch at a tied hostage;
//   "--machetetest"    machete chops at a hostage's neck until the head comes off,
//                      then a chop into the ground that must bounce;
//   "--machetetptest"  the same machete script with the third-person view forced on;
//   "--brawltest"      a hostage smashed into a wall and a second into the floor,
//                      then the guard against a zombie's blows.
// The tests judge nothing: their lines carry what is expected. Every frame the
// player takes no damage. Terms (press fire, look at, place the player...) are
// the toolkit's (selftests/script_toolkit.h).
#include "selftests/scripts/close_combat_tests.h"

#include <cstdio>

#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "voxel/Materials.h"
#include "voxel/Skeleton.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {

constexpr int kFists = 22;
constexpr int kMachete = 29;
constexpr int kHostageLook = 5;

Ref<Person> spawnHostage(World& world, const glm::vec3& at) {
    world.spawnPerson(false, at, false, 0, kHostageLook);
    return Ref<Person>(world.personFromEnd(0));
}

int aliveFlag(const World& world, const Ref<Person>& person) {
    return holdsPerson(world, person) && !person->dead ? 1 : 0;
}

// The machete script, shared by the first- and third-person runs.
bool macheteScript(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 origin{0.0f};
    static Ref<Person> target;
    static bool spawned = false;
    static double nextSwing = 0.8;
    static bool stuckShown = false;
    static bool sideShotDone = false;
    static double cameraRestoreAt = -1.0;
    const auto [sc, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/machete", shots, Invulnerable::Yes);
    PlayerInput& input = *ctx.input;

    if (crossed(0.4)) {
        origin = world.playerPosition();
        target = spawnHostage(world, origin + glm::vec3(0.0f, 0.0f, -1.2f));
        spawned = bool(target);
        world.weapons.weaponId = kMachete;
    }
    if (!spawned || elapsed < 0.6) return false;

    const bool valid = holdsPerson(world, target);
    const VoxelObject* head = valid ? target->parts[PartHead] : nullptr;
    const bool headOn = head != nullptr && !head->destroyed && target->partJointed[PartHead];
    const int alive = aliveFlag(world, target);

    if (elapsed > 0.7 && elapsed < 11.0 && headOn) {
        placePlayer(world, origin, head->position() - glm::vec3(0.0f, 0.04f, 0.0f));
        if (elapsed >= nextSwing) {
            pressFire(input);
            nextSwing = elapsed + 0.5;
        }
    }
    if (!stuckShown && world.macheteState() == 1) {
        stuckShown = true;
        shot("clavado");
        std::printf("machete: clavado a t=%.2f, tajos=%d\n", elapsed, world.macheteSlashes());
    }
    for (const double mark : {2.0, 4.0, 6.0, 8.0, 10.0}) {
        if (!crossed(mark)) continue;
        std::printf("machete t=%.0f: clavado=%d tajos=%d dobles=%d arrancados=%d, cabeza puesta=%d, vivo=%d\n", mark,
                    world.macheteState() == 1 ? 1 : 0, world.macheteSlashes(), world.macheteDoubles(),
                    world.machetePullOuts(), headOn ? 1 : 0, alive);
    }
    if (!sideShotDone && world.macheteState() == 1 && world.macheteSlashes() >= 2) {
        sideShotDone = true;
        const glm::vec3 E = world.eyePosition();
        world.setFixedCamera(true, E + glm::vec3(1.3f, 0.2f, -0.5f), E + glm::vec3(0.0f, -0.1f, -0.7f));
        shot("clavado_costado");
        cameraRestoreAt = elapsed + 0.1;
    }
    if (cameraRestoreAt >= 0.0 && crossed(cameraRestoreAt)) fixedCameraOff(world);
    if (crossed(11.2)) {
        std::printf("machete 1: tajos=%d dobles=%d arrancados=%d rebotes=%d, cabeza puesta=%d\n", world.macheteSlashes(),
                    world.macheteDoubles(), world.machetePullOuts(), world.macheteBounces(), headOn ? 1 : 0);
        if (valid) {
            const glm::vec3 B = target->bodyPosition(world);
            world.setFixedCamera(true, B + glm::vec3(1.4f, 0.8f, 0.6f), B);
        }
    }
    if (crossed(11.3)) shot("final");
    if (crossed(11.4)) fixedCameraOff(world);
    // The ground swing, well clear of the body and of a head that may have
    // rolled away from it. Stepping away tears a blade still stuck in the body
    // out, and its 0.3 s rebound swallows the first press; the second swings.
    // Looking down as far as the view goes, the blade falls a little short of
    // flat ground, so the swing is at a low concrete kerb laid in front.
    const glm::vec3 spot = origin + glm::vec3(4.0f, 0.0f, 1.5f);
    if (crossed(11.6)) {
        const float floor = world.terrain.groundBelow(spot + glm::vec3(0.0f, 1.0f, 0.0f));
        fillTerrainBox(world, glm::vec3(spot.x - 0.5f, floor, spot.z + 0.3f),
                       glm::vec3(spot.x + 0.5f, floor + 0.3f, spot.z + 1.2f), MatConcrete);
    }
    if (elapsed > 11.6 && elapsed < 12.9) {
        placePlayer(world, spot, spot + glm::vec3(0.0f, 0.0f, 1.0f));
        if (crossed(11.7) || crossed(12.3)) pressFire(input);
        const glm::vec3 kerb(spot.x, 0.0f, spot.z + 0.6f);
        lookAt(world, glm::vec3(kerb.x, world.terrain.groundBelow(glm::vec3(kerb.x, spot.y + 1.5f, kerb.z)) + 0.02f, kerb.z));
    }
    if (crossed(13.0))
        std::printf("machete 2: rebotes=%d (tiene que ser >0), clavadas en madera=%d, clavado=%d\n", world.macheteBounces(),
                    world.macheteWoodSticks(), world.macheteState() == 1 ? 1 : 0);
    return elapsed > 13.1;
}

}  // namespace

bool fistsTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    static Ref<Person> target;
    static bool spawned = false;
    static bool charging = false;
    const auto [sc, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/fists", shots, Invulnerable::Yes);
    PlayerInput& input = *ctx.input;

    if (crossed(0.4)) {
        target = spawnHostage(world, world.playerPosition() + glm::vec3(0.0f, 0.0f, -1.15f));
        spawned = bool(target);
        world.weapons.weaponId = kFists;
    }
    glm::vec3 H;
    if (elapsed > 0.6 && elapsed < 5.2 && partPoint(world, target, PartHead, H)) {
        glm::vec3 Q = world.playerPosition();
        if (elapsed > 2.5 && elapsed < 2.6) {
            Q.x = H.x;
            Q.z = H.z + 0.55f;
        }
        placePlayer(world, Q, H);
    }
    if (crossed(1.0) || crossed(1.4) || crossed(1.8)) pressFire(input);
    if (crossed(1.5)) shot("jab");
    if (crossed(2.4)) {
        const int alive = !spawned ? -1 : aliveFlag(world, target);
        std::printf("puños: jabs que entraron=%d (de 3), vivo=%d, cabezas reventadas=%d\n", world.punchHits(), alive,
                    world.punchHeadBursts());
    }
    if (crossed(2.6)) {
        input.firePressed = true;
        charging = true;
    }
    if (charging) {
        if (elapsed <= 3.9) input.fireHeld = true;
        else charging = false;
    }
    if (crossed(3.1)) shot("cargando");
    if (crossed(3.55)) shot("impacto");
    if (crossed(4.6)) {
        std::printf("puños: despues del cargado: golpes=%d, cabezas reventadas=%d, vivo=%d, arma=%d (puños=%d)\n",
                    world.punchHits(), world.punchHeadBursts(), aliveFlag(world, target), world.weapons.weaponId, kFists);
        shot("despues");
    }
    return elapsed > 5.0;
}

bool macheteTest(ScenarioContext& ctx) { return macheteScript(ctx); }

bool macheteThirdPersonTest(ScenarioContext& ctx) {
    ctx.world->player.thirdPerson = true;
    return macheteScript(ctx);
}

bool brawlTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P0{0.0f};
    static GroundAxes axes;
    static Ref<Person> target;
    const auto [sc, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/brawl", shots, Invulnerable::Yes);
    PlayerInput& input = *ctx.input;
    const glm::vec3 P = world.playerPosition();

    const auto spawnInFront = [&](int kind, bool zombie, float distance) {
        const glm::vec3 D = groundDirection(world.viewDirection());
        world.spawnPerson(zombie, P + D * distance, false, 0, kind);
        target = Ref<Person>(world.personFromEnd(0));
    };
    const auto lookAtChest = [&] {
        glm::vec3 K;
        if (partPoint(world, target, PartChest, K)) placePlayer(world, P, K);
    };
    const auto flag = [&](bool value) { return value ? 1 : 0; };

    if (crossed(0.3)) {
        P0 = P;
        axes = groundAxes(world);
        const float h = 0.5f * world.terrain.voxelSize;
        for (float o = -1.5f; o <= 1.5f; o += h)
            for (float v = 0.05f; v < 2.5f; v += h)
                for (float a = 1.7f; a < 2.0f; a += h) {
                    const glm::vec3 point = P0 + a * axes.forward + o * axes.side + glm::vec3(0.0f, v, 0.0f);
                    const glm::ivec3 c = world.terrain.worldToCell(point);
                    if (!world.terrain.isCellValid(c.x, c.y, c.z)) continue;
                    const bool wasEmpty = world.terrain.cellAt(c.x, c.y, c.z) == 0;
                    setMapVoxel(world.terrain, false, c.x, c.y, c.z, 18);
                    world.terrain.markDirty(c, wasEmpty);
                }
        world.weapons.weaponId = kFists;
    }
    if (elapsed < 0.3) return false;
    const glm::vec3 F = axes.forward;
    if (crossed(1.0)) spawnInFront(kHostageLook, false, 1.0f);
    if (elapsed > 1.2 && elapsed < 1.6) lookAtChest();
    if (crossed(1.5)) pressAim(input);
    // Held where the wall was raised: a struggling hostage can shove the player back
    // out of the smash's reach of the wall, and the smash then goes to the floor.
    if (elapsed > 1.7 && elapsed < 3.6) placePlayer(world, P0, P0 + glm::vec3(0.0f, 1.62f, 0.0f) + 5.0f * F);
    if (crossed(2.2) || crossed(2.9)) input.kickPressed = true;
    if (crossed(2.42)) shot("pared");
    if (crossed(3.5))
        std::printf("cuerpo a cuerpo: contra la pared: estrellados=%d, sigue agarrado=%d, vivo=%d\n", world.shieldSmashes(),
                    flag(bool(world.player.humanShield)), aliveFlag(world, target));
    if (crossed(3.6)) pressAim(input);
    if (crossed(4.0)) placePlayer(world, P0, P0 + glm::vec3(0.0f, 1.62f, 0.0f) - 5.0f * F);
    if (crossed(4.2)) spawnInFront(kHostageLook, false, 1.0f);
    if (elapsed > 4.4 && elapsed < 4.8) lookAtChest();
    if (crossed(4.7)) pressAim(input);
    if (elapsed > 4.9 && elapsed < 6.0) placePlayer(world, P, P + glm::vec3(0.0f, 1.62f, 0.0f) - 5.0f * F);
    if (crossed(5.3)) input.kickPressed = true;
    if (crossed(5.52)) shot("piso");
    if (crossed(6.0))
        std::printf("cuerpo a cuerpo: contra el piso: estrellados=%d, sigue agarrado=%d (tiene que soltarlo)\n",
                    world.shieldSmashes(), flag(bool(world.player.humanShield)));
    if (crossed(6.2)) spawnInFront(-1, true, 4.0f);
    if (elapsed > 6.3 && elapsed < 11.0) {
        if (holdsPerson(world, target)) lookAtChest();
        if (elapsed < 8.6 || elapsed > 9.0) input.aimHeld = true;
    }
    if (crossed(8.0)) shot("guardia");
    if (crossed(11.0))
        std::printf("cuerpo a cuerpo: guardia: golpes frenados=%d, paradas=%d, agarrando=%d\n", world.meleeBlocks(),
                    world.meleeParries(), flag(bool(world.player.humanShield)));
    return elapsed > 11.3;
}
