// Inline scripts of wounds and damage: wounds and bleeding reported over time,
// three pistol shots in one chest, a shotgun blast to the head, the faces of
// five kinds of people, a grenade in a house, a soldier shooting the player,
// and rapid fire into the ground and along a wall; how three civilians behave
// after a foot, a belly and a thigh shot, and a soldier looking for cover.
#include "app/scripts/wound_scripts.h"

#include <array>
#include <cmath>
#include <cstdio>

#include <glm/glm.hpp>

#include "app/shell_world_rows.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "voxel/Materials.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

constexpr int kPistol = 0, kShotgun = 1, kRifle = 2, kGrenadeLauncher = 4;

// A person of a kind (role -1: any) spawned at the point and held by the script.
Ref<Person> spawnHeld(World& world, const glm::vec3& at, bool zombie, bool soldier, int role) {
    return Ref<Person>(world.spawnPerson(zombie, at, soldier, 0, role));
}

glm::vec3 partOf(const World& world, const Ref<Person>& person, int part) {
    return world.bodyPartPosition(person.get(), part);
}

bool hasPart(const World& world, const Ref<Person>& person, int part) {
    return holdsPerson(world, person) && person->parts[size_t(part)] != nullptr;
}

}  // namespace

// Three civilians 9 m out; a thigh shot twice, an arm and a chest, then the
// wounds and bleeding of each every second.
bool damageScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static std::array<Ref<Person>, 3> slots{};
    static bool spawnFailed = false;
    static int stage = 0;
    static StageTimeline captures;
    static PeriodicTimer prints{1.0};
    static constexpr std::array<double, 4> kShotTimes = {1.0, 1.25, 1.5, 2.25};
    static constexpr std::array<std::pair<int, int>, 4> kShots = {{{0, 8}, {0, 8}, {1, 7}, {2, 2}}};
    static constexpr std::array<double, 2> kCaptures = {3.0, 6.0};
    static constexpr std::array<const char*, 3> kLabels = {"muslo ", "brazo ", "pecho "};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock);

    // The three keep coming back while the first is gone, unless the World refuses them.
    if (elapsed > 0.1 && !holdsPerson(world, slots[0]) && !spawnFailed) {
        const glm::vec3 points[3] = {{-1.6f, 0.0f, 9.0f}, {0.0f, 0.0f, 9.0f}, {1.6f, 0.0f, 9.0f}};
        for (size_t i = 0; i < slots.size(); ++i) slots[i] = spawnHeld(world, points[i], false, false, -1);
        if (!slots[0] || !slots[1] || !slots[2]) {
            spawnFailed = true;
            std::printf("danio: no se pudo crear a los tres civiles; no se reintenta\n");
        }
    }
    if (stage < int(kShots.size()) && elapsed >= kShotTimes[size_t(stage)]) {
        const auto [slot, part] = kShots[size_t(stage)];
        if (hasPart(world, slots[size_t(slot)], part)) shootAt(world, partOf(world, slots[size_t(slot)], part), kPistol);
        ++stage;
    }
    if (prints.due(elapsed, 1.0)) {
        for (size_t i = 0; i < slots.size(); ++i) {
            if (!holdsPerson(world, slots[i])) continue;
            std::printf("t=%.0f %s %s\n", elapsed, kLabels[i], slots[i]->statusText().c_str());
        }
        std::printf("t=%.0f cpu NPCs: %.3f ms/tick\n", elapsed, double(world.takeNpcCpuAverage()));
    }
    if (elapsed > 2.6 && hasPart(world, slots[1], PartChest)) {
        const glm::vec3 chest = partOf(world, slots[1], PartChest);
        world.setFixedCamera(true, chest + glm::vec3(2.2f, 0.4f, 1.2f), chest - glm::vec3(0.0f, 0.25f, 0.0f));
    }
    stagedCapture(ctx, captures, elapsed, kCaptures, "/damage");
    return elapsed > 12.5;
}

// Three pistol shots side by side in one chest, then two close looks at it.
bool woundScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 S{0.0f};
    static Ref<Person> P;
    static int chestVoxels = 0;
    const auto [ctx, world, elapsed, crossed, shot] =
        scriptFrame(frame.scenario, clock, "/wound", shots, Invulnerable::Yes);

    if (crossed(0.3)) {
        S = world.playerPosition();
        P = spawnHeld(world, S + glm::vec3(0.0f, 0.0f, -3.0f), false, false, -1);
    }
    for (double t : {0.8, 1.0, 1.2}) {
        if (!crossed(t) || !hasPart(world, P, PartChest)) continue;
        const float x = elapsed < 0.9 ? -0.06f : elapsed < 1.1 ? 0.06f : 0.0f;
        shootAt(world, partOf(world, P, PartChest) + glm::vec3(x, 0.03f, 0.0f), kPistol);
    }
    if (elapsed > 1.4 && elapsed < 2.1 && hasPart(world, P, PartChest)) {
        const glm::vec3 K = partOf(world, P, PartChest);
        const glm::vec3 d = groundDirection(K - S);
        world.setFixedCamera(true, K - 0.6f * d + glm::vec3(0.3f, 1.2f, 0.0f), K);
        if (crossed(1.6) || crossed(2.0)) shot();
    }
    // What the three shots left: the chest's hits and the voxels they carved out.
    if (crossed(0.5)) chestVoxels = partVoxels(world, P, PartChest);
    if (crossed(2.2)) {
        const int left = partVoxels(world, P, PartChest);
        std::printf("pecho: impactos=%d voxels %d -> %d (quitados %d)\n",
                    holdsPerson(world, P) ? P->hitsPerPart[size_t(PartChest)] : 0, chestVoxels, left, chestVoxels - left);
    }
    return elapsed > 2.3;
}

// A shotgun blast to a civilian's head, seen from the side.
bool headScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 S{0.0f};
    static Ref<Person> P;
    static int headVoxels = 0;
    const auto [ctx, world, elapsed, crossed, shot] =
        scriptFrame(frame.scenario, clock, "/head", shots, Invulnerable::Yes);

    if (crossed(0.3)) {
        S = world.playerPosition();
        P = spawnHeld(world, S + glm::vec3(0.0f, 0.0f, -2.5f), false, false, -1);
    }
    if (crossed(0.5)) headVoxels = partVoxels(world, P, PartHead);
    if (crossed(0.9) && hasPart(world, P, PartHead)) shootAt(world, partOf(world, P, PartHead), kShotgun);
    if (elapsed > 0.95) world.setFixedCamera(true, S + glm::vec3(2.2f, 1.7f, -1.2f), S + glm::vec3(0.0f, 1.4f, -2.8f));
    if (crossed(1.05) || crossed(1.8)) shot();
    // What the blast left of the head, and of the man.
    if (crossed(1.9)) {
        const int left = partVoxels(world, P, PartHead);
        std::printf("cabeza: voxels %d -> %d (quitados %d) vivo=%d\n", headVoxels, left, headVoxels - left,
                    holdsPerson(world, P) && P->isAlive() ? 1 : 0);
    }
    return elapsed > 2.0;
}

// Five kinds of people in a row 3 m ahead: the middle face close up, then the row.
bool faceScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 S{0.0f};
    const auto [ctx, world, elapsed, crossed, shot] =
        scriptFrame(frame.scenario, clock, "/face", shots, Invulnerable::Yes);

    if (crossed(0.3)) {
        S = world.playerPosition();
        world.spawnPerson(false, S + glm::vec3(-1.6f, 0.0f, -3.0f), false, 0, -1);  // a civilian
        world.spawnPerson(true, S + glm::vec3(-0.8f, 0.0f, -3.0f), false, 0, -1);   // a zombie
        world.spawnPerson(false, S + glm::vec3(0.0f, 0.0f, -3.0f), true, 0, -1);    // a soldier
        world.spawnPerson(false, S + glm::vec3(0.8f, 0.0f, -3.0f), false, 0, 3);    // a gangster
        world.spawnPerson(false, S + glm::vec3(1.6f, 0.0f, -3.0f), false, 0, 6);    // a SWAT officer
    }
    if (elapsed > 0.35 && elapsed < 1.2) {
        world.setFixedCamera(true, S + glm::vec3(0.0f, 1.6f, -0.9f), S + glm::vec3(0.0f, 1.5f, -3.0f));
    } else if (elapsed >= 1.2) {
        world.setFixedCamera(true, S + glm::vec3(-2.4f, 1.8f, -1.6f), S + glm::vec3(-0.8f, 1.5f, -3.0f));
    }
    if (crossed(1.0) || crossed(1.6)) shot();
    return elapsed > 1.8;
}

// A launcher grenade 9 m ahead in the house, seen from the side; pictures of the
// blast and of one second later.
bool boomScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 S{0.0f};
    static glm::vec3 f{0.0f, 0.0f, 1.0f};
    static double blastTime = -1.0;
    const auto [ctx, world, elapsed, crossed, shot] =
        scriptFrame(frame.scenario, clock, "/boom", shots, Invulnerable::Yes);

    if (crossed(0.3)) {
        S = world.playerPosition();
        glm::vec3 view(0.0f);
        f = groundDirection(world.copyViewDirection(view));
        shootAt(world, S + 9.0f * f, kGrenadeLauncher);
    }
    if (elapsed > 0.35) {
        const glm::vec3 r(-f.z, 0.0f, f.x);
        world.setFixedCamera(true, S + 9.0f * f + 9.0f * r + glm::vec3(0.0f, 2.5f, 0.0f), S + 9.0f * f + glm::vec3(0.0f, 1.0f, 0.0f));
    }
    if (blastTime < 0.0 && cameraTrauma(world) > 0.3f) {
        blastTime = elapsed;
        shot();
    }
    if (blastTime > 0.0 && shots == 1 && elapsed > blastTime + 1.0) shot();
    return elapsed > 3.5;
}

// A soldier 10 m to the side shoots the player; the run ends in the frame of the
// first bullet mark on the player's body. A mark on an arm or a leg leaves the
// health the HUD shows whole (it counts the head, the torso and blood).
bool playerDamageScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static bool marked = false;
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(frame.scenario, clock, "/dmg", shots);

    if (crossed(0.3)) {
        glm::vec3 view(0.0f);
        const glm::vec3 f = groundDirection(world.copyViewDirection(view));
        const glm::vec3 s(f.z, 0.0f, -f.x);
        world.spawnPerson(false, world.playerPosition() + 10.0f * s, true, 0, -1);
    }
    if (!marked && elapsed > 0.5 && world.bulletMarkCount() > 0) {
        marked = true;
        shot();
    }
    if (marked || crossed(8.0))
        std::printf("vida=%.0f marcas=%d\n", world.playerHealth(), world.bulletMarkCount());
    return marked || elapsed > 8.5;
}

// Rifle fire sweeping the ground 7 m ahead, then grenades around it; the worst
// faulty particle instances are reported as they appear.
bool groundScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 S{0.0f};
    static RapidFire fire{0.5};
    static int worst = 0;
    const auto [ctx, world, elapsed, crossed, shot] =
        scriptFrame(frame.scenario, clock, "/ground", shots, Invulnerable::Yes);

    if (crossed(0.3)) S = world.playerPosition();
    const glm::vec3 T = S + glm::vec3(0.0f, 0.0f, -7.0f);
    const float c = float(elapsed);
    if (elapsed > 0.3 && elapsed < 3.0 && fire.due(elapsed, 0.09))
        shootAt(world, T + glm::vec3(0.8f * std::sin(7.0f * c), 0.0f, 0.8f * std::cos(5.0f * c)), kRifle);
    if (crossed(3.5) || crossed(6.0)) shootAt(world, T, kGrenadeLauncher);
    for (double t : {4.3, 5.1, 6.8, 7.5}) {
        if (!crossed(t)) continue;
        const float a = 3.1f * c;
        shootAt(world, T + glm::vec3(3.0f * std::sin(a), 0.0f, -4.0f * std::fabs(std::cos(a))), kGrenadeLauncher);
    }
    std::string description;
    const int n = world.countRareParticles(description);
    if (n > worst) {
        worst = n;
        std::printf("t=%.2f instancias_raras=%d peor: %s\n", elapsed, n, description.c_str());
        if (shots < 3) shot();
    }
    if (elapsed > 9.0) {
        std::printf("fin: max_raras=%d terreno_suelto_mas_largo=%d\n", worst, world.longestLoosePiece());
        return true;
    }
    return false;
}

// A vertical wave of rifle shots into a wall five metres to the side.
bool wallScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 S{0.0f};
    static glm::vec3 s{1.0f, 0.0f, 0.0f};
    static RapidFire fire{0.5};
    static int wallCells = 0;
    const auto [ctx, world, elapsed, crossed, shot] =
        scriptFrame(frame.scenario, clock, "/wall", shots, Invulnerable::Yes);

    if (crossed(0.3)) {
        S = world.playerPosition();
        glm::vec3 view(0.0f);
        const glm::vec3 f = groundDirection(world.copyViewDirection(view));
        s = glm::vec3(f.z, 0.0f, -f.x);
    }
    // The wall's cells about the wave's line, counted before the first shot and after the last.
    const glm::vec3 band = S + glm::vec3(0.0f, 1.5f, 0.0f) + 5.0f * s;
    const glm::vec3 bandHalf(1.0f, 0.6f, 1.0f);
    if (crossed(0.3)) {
        wallCells = solidTerrainCells(world, band, bandHalf);
        // The indoor map's rooms are drawn at random: where the start room leaves
        // that side open (a wide room, a doorway), a plaster wall goes up across
        // the line, floor to ceiling, so the wave always meets one.
        if (wallCells == 0) {
            const glm::vec3 centre = S + 5.0f * s;
            const bool acrossX = std::fabs(s.x) >= std::fabs(s.z);
            const glm::vec3 half = acrossX ? glm::vec3(0.125f, 0.0f, 1.5f) : glm::vec3(1.5f, 0.0f, 0.125f);
            const glm::vec3 floor(centre.x, S.y - 0.05f, centre.z);
            fillTerrainBox(world, floor - half, floor + half + glm::vec3(0.0f, 3.0f, 0.0f), MatPlaster);
            wallCells = solidTerrainCells(world, band, bandHalf);
            std::printf("pared: levantada a 5 m (%d celdas)\n", wallCells);
        }
    }
    if (elapsed > 0.3 && elapsed < 2.0 && fire.due(elapsed, 0.09)) {
        const float c = float(elapsed);
        shootAt(world, S + glm::vec3(0.0f, 1.5f, 0.0f) + 5.0f * s + glm::vec3(0.0f, 0.3f * std::sin(9.0f * c), 0.0f), kRifle);
    }
    if (crossed(2.3)) shot();
    if (crossed(2.4)) {
        const int left = solidTerrainCells(world, band, bandHalf);
        std::printf("pared: celdas %d -> %d (quitadas %d)\n", wallCells, left, wallCells - left);
    }
    return elapsed > 2.6;
}

// Three civilians shot in a foot, the belly and a thigh (twice), watched from
// the side while each one's state is printed every second.
bool behaviorScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static std::array<Ref<Person>, 3> victims{};
    static bool spawnFailed = false;
    static int stage = 0;
    static StageTimeline captures;
    static PeriodicTimer prints{1.0};
    static constexpr std::array<double, 4> kShotTimes = {1.0, 1.3, 1.6, 1.8};
    static constexpr std::array<std::pair<int, int>, 4> kShots = {
        {{0, PartLeftFoot}, {1, PartAbdomen}, {2, PartRightThigh}, {2, PartRightThigh}}};
    static constexpr std::array<double, 3> kCaptures = {3.5, 6.0, 9.0};
    static constexpr std::array<const char*, 3> kLabels = {"pie    ", "abdomen", "muslo  "};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock);

    // The three come back while the first is gone, unless the World refuses them.
    if (elapsed > 0.1 && !holdsPerson(world, victims[0]) && !spawnFailed) {
        const glm::vec3 points[3] = {{-2.5f, 0.0f, 8.0f}, {0.0f, 0.0f, 7.0f}, {1.5f, 0.0f, 9.5f}};
        for (size_t i = 0; i < victims.size(); ++i) victims[i] = spawnHeld(world, points[i], false, false, -1);
        if (!victims[0]) {
            spawnFailed = true;
            std::printf("conducta: no se pudo crear a los tres civiles; no se reintenta\n");
        }
    }
    // One entry a frame; a victim or part that is gone uses up its entry unshot.
    if (stage < int(kShots.size()) && elapsed >= kShotTimes[size_t(stage)]) {
        const auto [victim, part] = kShots[size_t(stage)];
        if (hasPart(world, victims[size_t(victim)], part)) shootAt(world, partOf(world, victims[size_t(victim)], part), kPistol);
        ++stage;
    }
    if (elapsed > 2.0) world.setFixedCamera(true, glm::vec3(7.0f, 2.2f, 3.0f), glm::vec3(0.0f, 0.6f, 7.5f));
    stagedCapture(ctx, captures, elapsed, kCaptures, "/behave");
    if (prints.due(elapsed, 1.0)) {
        for (size_t i = 0; i < victims.size(); ++i) {
            if (!holdsPerson(world, victims[i])) continue;
            const glm::vec3 chest = partOf(world, victims[i], PartChest);
            std::printf("t=%.0f %s (%.1f,%.1f) %s\n", elapsed, kLabels[i], chest.x, chest.z, victims[i]->statusText().c_str());
        }
        std::printf("t=%.0f cpu NPCs: %.3f ms/tick\n", elapsed, double(world.takeNpcCpuAverage()));
    }
    return elapsed > 10.5;
}

// An armed soldier 6 m to the side; the player keeps facing him while he looks
// for cover and fights, seen from behind the soldier's side.
bool coverScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline captures;
    static PeriodicTimer prints{0.5};
    static constexpr std::array<double, 5> kCaptures = {1.0, 3.0, 4.2, 5.4, 6.6};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock);

    if (passedAt(0.1, elapsed, ctx.dt)) spawnHeld(world, glm::vec3(-6.0f, 0.0f, -1.0f), false, true, -1);
    if (elapsed > 0.2) {
        world.lookAtPoint(world.newestPersonPosition());
        world.setFixedCamera(true, glm::vec3(-14.0f, 3.5f, -1.0f), glm::vec3(-7.5f, 0.6f, -5.0f));
    }
    stagedCapture(ctx, captures, elapsed, kCaptures, "/cover");
    if (prints.due(elapsed, 0.5)) {
        const glm::vec3 S = world.newestPersonPosition();
        std::printf("t=%.1f soldado=(%.1f, %.2f, %.1f) vida=%.0f\n", elapsed, S.x, S.y, S.z, world.playerHealth());
    }
    return elapsed > 7.0;
}
