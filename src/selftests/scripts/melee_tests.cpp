// Scenario tests of the swung weapons, on the empty test map:
// - "--katanatptest": one katana swing at a tied hostage's chest in the
//   third-person view and one in first person, each measured by the voxels the
//   person lost ("CORTO" when the count fell), then a gang member surrenders and
//   is arrested ("arrestado=1").
// The people are held as references: one the World removed reads as gone, never
// as whatever record a later spawn put at its address.
#include "selftests/scripts/melee_tests.h"

#include <cmath>
#include <cstdio>

#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {

constexpr int kKatana = 6;
constexpr int kHostage = 5, kGangMember = 3;

Ref<Person> spawnStill(World& world, const glm::vec3& at, int role) {
    return Ref<Person>(world.spawnPerson(false, at, false, 0, role));
}

// The solid voxels of the person's present parts; 0 for one the World no longer has.
int countPersonVoxels(const World& world, const Ref<Person>& person) {
    if (!world.hasPerson(person)) return 0;
    int n = 0;
    for (const VoxelObject* part : person->parts)
        if (part != nullptr) n += part->model.countSolid();
    return n;
}

}  // namespace

bool katanaThirdPersonTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 origin{0.0f};
    static Ref<Person> target, suspect;
    static int voxelsBefore = 0;
    const auto [c, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/katanatp", shots, Invulnerable::Yes);
    const auto aimPoint = [&] {
        if (world.hasPerson(target) && target->parts[2] != nullptr) return world.bodyPartPosition(target.get(), 2);
        return origin + glm::vec3(0.0f, 1.2f, -1.3f);
    };
    const auto report = [&](const char* view) {
        const int now = countPersonVoxels(world, target);
        std::printf("katana %s: voxels %d -> %d (%s)\n", view, voxelsBefore, now, now < voxelsBefore ? "CORTO" : "NO CORTO");
    };

    if (crossed(0.3)) {
        origin = world.playerPosition();
        world.setWeaponId(kKatana);
        world.setThirdPerson(true);
        target = spawnStill(world, origin + glm::vec3(0.0f, 0.0f, -1.3f), kHostage);
    }
    if (elapsed > 0.5 && elapsed < 2.4) world.placePlayerLookingAt(origin, aimPoint());
    if (crossed(1.6)) {
        voxelsBefore = countPersonVoxels(world, target);
        if (ctx.input != nullptr) pressFire(*ctx.input);
    }
    if (crossed(1.66)) shot("tp_golpe");
    if (crossed(1.72)) shot("tp_golpe2");
    if (crossed(2.3)) report("3ra persona");
    if (crossed(2.4)) {
        world.setThirdPerson(false);
        target = spawnStill(world, origin + glm::vec3(0.0f, 0.0f, -1.3f), kHostage);
    }
    if (elapsed > 2.5 && elapsed < 4.4) world.placePlayerLookingAt(origin + glm::vec3(0.0f, 0.0f, 0.2f), aimPoint());
    if (crossed(3.6)) {
        voxelsBefore = countPersonVoxels(world, target);
        if (ctx.input != nullptr) pressFire(*ctx.input);
    }
    if (crossed(3.68)) shot("fp_golpe");
    if (crossed(4.3)) report("1ra persona");
    if (crossed(4.5)) suspect = spawnStill(world, origin + glm::vec3(2.5f, 0.0f, -2.0f), kGangMember);
    if (crossed(5.0) && world.hasPerson(suspect)) suspect->surrender(world);
    if (crossed(7.0) && world.hasPerson(suspect)) {
        const glm::vec3 B = suspect->bodyPosition(world);
        const float h = suspect->yaw;
        world.setFixedCamera(true, glm::vec3(B.x + 1.6f * std::sin(h), B.y + 0.4f, B.z + 1.6f * std::cos(h)), B);
        shot("rendido");
    }
    if (crossed(7.2) && world.hasPerson(suspect)) suspect->arrest(world);
    if (crossed(9.0) && world.hasPerson(suspect)) {
        const glm::vec3 B = suspect->bodyPosition(world);
        const float h = suspect->yaw;
        world.setFixedCamera(true,
                             glm::vec3(B.x - 1.3f * std::sin(h) + 0.9f * std::cos(h), B.y + 0.4f,
                                       B.z - 1.3f * std::cos(h) - 0.9f * std::sin(h)),
                             B);
        shot("esposado");
        std::printf("esposado: arrestado=%d\n", suspect->cuffed ? 1 : 0);
    }
    return elapsed > 9.4;
}
