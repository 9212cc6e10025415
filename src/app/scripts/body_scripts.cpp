// Inline scripts of the player's own body: the view from behind the shoulder,
// aimed and fired at a civilian, then back to first person.
#include "app/scripts/body_scripts.h"

#include <cstdio>

#include <glm/glm.hpp>

#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "weapons/WeaponDefs.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {
constexpr int kRifle = 2;

// The rifle, or the desert sniper of a loaded definition (the last one listed wins).
int thirdPersonWeapon() {
    int id = kRifle;
    for (const WeaponDef* def : weaponDefList())
        if (def != nullptr && def->path.find("sniper_desierto") != std::string::npos && def->slot >= 0) id = def->slot;
    return id;
}
}  // namespace

// A civilian 9 m ahead; captures in first person, in third person from the hip
// and aimed, the shot from behind the shoulder, and first person again.
bool thirdPersonScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 T{0.0f};
    static int weapon = kRifle;
    static Ref<Person> civilian;
    ScenarioContext& ctx = frame.scenario;
    World& world = *ctx.world;
    const double elapsed = clock.elapsed(ctx.now);
    const Crossed crossed(elapsed, ctx.dt);
    const ShotNamer shot(*ctx.capturePath, *ctx.outDir, "/tp", shots);
    world.selfTest.playerInvulnerable = true;

    if (crossed(0.3)) {
        const glm::vec3 P = world.playerPosition();
        glm::vec3 v(0.0f);
        world.copyViewDirection(v);
        const glm::vec3 D = groundDirection(v);
        weapon = thirdPersonWeapon();
        world.setWeaponId(weapon);
        T = P + 9.0f * D;
        civilian = spawnHeldPerson(world, false, T, false);
    }
    if (elapsed > 0.3) world.lookAtPoint(T + glm::vec3(0.0f, 1.2f, 0.0f));
    if (crossed(1.0)) shot("fp_cadera");
    if (crossed(1.2)) world.setThirdPerson(true);
    if (crossed(2.0)) shot("tp_cadera");
    if (elapsed > 2.2 && elapsed < 3.4 && ctx.input != nullptr) ctx.input->aimHeld = true;
    if (crossed(3.0)) shot("tp_apuntando");
    if (crossed(3.1)) {
        const bool held = holdsPerson(world, civilian);
        const float before = held ? civilian->bloodFraction : 1.0f;
        world.fireWeaponAs(weapon);
        const int alive = holdsPerson(world, civilian) ? (civilian->isAlive() ? 1 : 0) : -1;
        const float after = holdsPerson(world, civilian) ? civilian->bloodFraction : 1.0f;
        std::printf("tiro en tercera persona al pecho: sangre %.2f -> %.2f vivo=%d\n", before, after, alive);
    }
    if (crossed(3.15)) shot("tp_disparo");
    if (crossed(3.6)) world.setThirdPerson(false);
    if (crossed(4.4)) shot("fp_vuelta");
    return elapsed > 4.6;
}
