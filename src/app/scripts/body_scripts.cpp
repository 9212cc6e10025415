// Inline scripts of the player's own body: the view from behind the shoulder,
// aimed and fired at a civilian, then back to first person; the bat and the
// hammer swung at two civilians.
#include "app/scripts/body_scripts.h"

#include <array>
#include <cstdio>
#include <string>

#include <glm/glm.hpp>

#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "app/app_state.h"
#include "app/shell_world_rows.h"
#include "ui/menus/MenuState.h"
#include "voxel/Skeleton.h"
#include "weapons/WeaponDefs.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {
constexpr int kRifle = 2, kBat = 8, kHammer = 9;

// The rifle, or the desert sniper of a loaded definition (the last one listed wins).
int thirdPersonWeapon() {
    // The rifle's id stands when nothing matches. A definition replaces it when its path contains
    // the name and its slot is zero or more; null entries are skipped before their path is read.
    int id = kRifle;
    for (const WeaponDef* def : weaponDefList())
        if (def != nullptr && def->path.find("sniper_desierto") != std::string::npos && def->slot >= 0) id = def->slot;
    return id;
}
}  // namespace

// A civilian 9 m ahead; captures in first person, in third person from the hip
// and aimed, the shot from behind the shoulder, and first person again.
bool thirdPersonScript(ScenarioFrameContext& frame) {
    // The script runs once per frame, so whatever must outlast a call is static: the clock, the
    // aim point T, the civilian, and the weapon id chosen at 0.3 and fired at 3.1.
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 T{0.0f};
    static int weapon = kRifle;
    static Ref<Person> civilian;
    const auto [ctx, world, elapsed, crossed, shot] =
        scriptFrame(frame.scenario, clock, "/tp", shots, Invulnerable::Yes);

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
    // Aimed again on each frame after the spawn, at a point 1.2 m above T. T does not follow the
    // civilian, so the view keeps to one spot for the captures and the shot.
    if (elapsed > 0.3) world.lookAtPoint(T + glm::vec3(0.0f, 1.2f, 0.0f));
    if (crossed(1.0)) shot("fp_cadera");
    if (crossed(1.2)) world.setThirdPerson(true);
    if (crossed(2.0)) shot("tp_cadera");
    // Written into the input record on each frame between 2.2 and 3.4, which covers the aimed
    // capture at 3.0, the shot at 3.1 and the capture at 3.15, and stops before the return to
    // first person at 3.6.
    if (elapsed > 2.2 && elapsed < 3.4 && ctx.input != nullptr) ctx.input->aimHeld = true;
    if (crossed(3.0)) shot("tp_apuntando");
    if (crossed(3.1)) {
        // The civilian is checked again after the shot before it is read. In the printed line vivo
        // is 1 for alive, 0 for dead but still held and -1 for no longer held; with -1 the second
        // blood figure is just the default 1.00.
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

// The weapons panel puts the hammer on key 9; then a bat swing at a civilian's
// chest (third combo step) and a hammer blow on another's head, with both
// civilians' state every half second.
bool bluntScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static bool started = false;
    static glm::vec3 P{0.0f};
    static Ref<Person> A, B;
    static bool cameraTaken = false;
    static StageTimeline captures;
    static PeriodicTimer lines{0.5};
    // Timed against the steps below: 1.0 while the panel is open (0.3 to 1.4), 2.37 just after the
    // bat swing at 2.3, 2.8 for its outcome, 4.75 just after the hammer blow at 4.6, and 5.8 from
    // the fixed camera set at 5.3.
    static constexpr std::array<double, 5> kCaptures = {1.0, 2.37, 2.8, 4.75, 5.8};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock);
    // Gives the origin when the person is not held, so the status line can be printed before A is
    // spawned at 1.6: it then reads A(0.0,0.0,0.0) with "-" as the state.
    const auto partOf = [&](const Ref<Person>& person, int part) {
        return holdsPerson(world, person) ? world.bodyPartPosition(person.get(), part) : glm::vec3(0.0f);
    };
    const auto statusOf = [&](const Ref<Person>& person) {
        return holdsPerson(world, person) ? person->statusText() : std::string("-");
    };

    // P is taken once, on the first call; both civilians and the later camera are placed from it,
    // even if the player has moved since.
    if (!started) {
        started = true;
        P = world.playerPosition();
    }
    // Without an app the panel steps are skipped and the two blows still run. Slots count from
    // zero, so index 8 is key 9.
    if (crossed(0.3) && frame.app != nullptr) {
        frame.app->shell.weaponsMenuOpen = true;
        frame.app->arsenal.selectedWeapon = kHammer;
        world.setWeaponSlot(8, kHammer);
    }
    if (crossed(1.4) && frame.app != nullptr) frame.app->shell.weaponsMenuOpen = false;
    if (crossed(1.6)) A = spawnHeldPerson(world, false, P + glm::vec3(0.0f, 0.0f, 1.5f), false);
    // Aim, combo step and blow follow in this order within one frame, so the swing goes out with
    // the view already on A. Step 2 counts from zero, which makes it the third.
    if (crossed(2.3)) {
        if (holdsPerson(world, A)) world.lookAtPoint(partOf(A, PartChest));
        world.setMeleeMode(2);
        world.fireWeaponAs(kBat);
    }
    // Offsets are along the world axes, not the view, hence the aiming before each blow. A stands
    // 1.5 m from P and B about 1.56 m, the root of 1.0 squared plus 1.2 squared.
    if (crossed(4.0)) B = spawnHeldPerson(world, false, P + glm::vec3(-1.0f, 0.0f, 1.2f), false);
    if (crossed(4.6)) {
        if (holdsPerson(world, B)) world.lookAtPoint(partOf(B, PartHead));
        world.fireWeaponAs(kHammer);
    }
    // The camera is placed once, looking at where B's chest is at that moment; it does not follow
    // the body afterwards.
    if (crossed(5.3) && !cameraTaken) {
        cameraTaken = true;
        world.setFixedCamera(true, P + glm::vec3(-3.2f, 1.3f, 0.2f), partOf(B, PartChest));
    }
    stagedCapture(ctx, captures, elapsed, kCaptures, "/blunt");
    if (lines.due(elapsed, 0.5)) {
        const glm::vec3 a = partOf(A, PartChest);
        std::printf("t=%.1f A(%.1f,%.1f,%.1f): %s | B: %s\n", elapsed, a.x, a.y, a.z, statusOf(A).c_str(),
                    statusOf(B).c_str());
    }
    return elapsed > 7.0;
}

namespace {

// A copy of the settings dressed in the given appearance values.
Settings dressed(const Settings& base, std::initializer_list<std::pair<int Settings::*, int>> values) {
    // The base is left untouched. Pairs are applied in order, so a field listed twice would keep
    // its last value, and fields not listed keep the base's.
    Settings look = base;
    for (const auto& [field, value] : values) look.*field = value;
    return look;
}

}  // namespace

// Walks and films the body until 4.3, then shows the outfits until 5.6. The outfits are copies
// handed to updatePlayerLook and app.settings is not edited, which is what lets the last step
// restore the player's look from it.
bool bodyScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 S{0.0f}, f{0.0f, 0.0f, 1.0f};
    App& app = *frame.app;
    const auto [ctx, world, elapsed, crossed, shot] =
        scriptFrame(frame.scenario, clock, "/body", shots, Invulnerable::Yes);
    if (crossed(0.3)) {
        S = world.playerPosition();
        f = groundDirection(world.viewDirection());
        world.setWeaponId(2);
    }
    if (elapsed > 0.3 && elapsed < 1.0) lookAt(world, S + 12.0f * f + glm::vec3(0.0f, 1.2f, 0.0f));
    // Down at the own body, then walking straight ahead.
    if (elapsed > 1.0 && elapsed < 3.0) lookAt(world, world.playerPosition() + (elapsed < 2.0 ? 0.9f : 0.45f) * f);
    // The walk begins under the downward look, so the capture at 2.55 shows the body in motion,
    // and it goes on through most of the side view that follows.
    if (elapsed > 1.8 && elapsed < 4.2 && ctx.input != nullptr) {
        ctx.input->moveX = 0.0f;
        ctx.input->moveZ = 1.0f;
    }
    if (crossed(2.6)) std::printf("brazos estirados: izq %.2f der %.2f\n", double(armReach(world, 0)), double(armReach(world, 1)));
    if (elapsed > 3.0 && elapsed < 4.3) {
        const glm::vec3 Q = world.playerPosition();
        lookAt(world, Q + 12.0f * f + glm::vec3(0.0f, 1.4f, 0.0f));
        // Forward crossed with up gives the player's right: facing (0, 0, -1) it is (1, 0, 0). The
        // camera is rebuilt from the current position on each frame, so it keeps pace 2.6 m to the
        // side and 0.8 m ahead.
        const glm::vec3 r = glm::normalize(glm::cross(f, glm::vec3(0.0f, 1.0f, 0.0f)));
        world.setFixedCamera(true, Q + 2.6f * r + 0.8f * f + glm::vec3(0.0f, 1.3f, 0.0f), Q + glm::vec3(0.0f, 0.9f, 0.0f));
    }
    // Dressed under the pause menu's character editor, its garment row open.
    if (crossed(4.3)) {
        fixedCameraOff(world);
        world.updatePlayerLook(dressed(app.settings, {{&Settings::pHead, 3}, {&Settings::pPaint, 0},
                                                      {&Settings::pShirt, 10}, {&Settings::pShirtPat, 1},
                                                      {&Settings::pPants, 10}, {&Settings::pPantsPat, 1},
                                                      {&Settings::pVest, 2}, {&Settings::pAccent, 0},
                                                      {&Settings::pGloves, 1}}));
        app.shell.pauseOpen = true;
        app.menu->resetToTop();
        app.menu->openScreenAt(kMenuCharacter, 3);
        app.menu->setCharacterRow(3);
    }
    // Repeated on each frame while the editor shows. It has to stay above the closing step, which
    // sets it back to false in the same call.
    if (elapsed >= 4.3) world.setMenuOverWorld(true);
    // The second outfit starts again from app.settings, not from the first one, so the vest and
    // the two patterns return to the player's own values.
    if (crossed(4.9)) {
        world.updatePlayerLook(dressed(app.settings, {{&Settings::pHead, 1}, {&Settings::pPaint, 1}, {&Settings::pTop, 2},
                                                      {&Settings::pShirt, 3}, {&Settings::pPants, 5},
                                                      {&Settings::pAccent, 7}, {&Settings::pGloves, 2}}));
    }
    if (crossed(4.95)) app.menu->setCharacterRow(10);
    // The first four show the body and the walk; 4.8 catches the first outfit just before the
    // change at 4.9, and 5.4 the second.
    for (double t : {0.9, 1.5, 2.55, 3.6, 4.8, 5.4})
        if (crossed(t)) shot();
    // Menu, overlay and look are put back before the script reports that it is done.
    if (elapsed > 5.6) {
        app.shell.pauseOpen = false;
        world.setMenuOverWorld(false);
        world.updatePlayerLook(app.settings);
        return true;
    }
    return false;
}
