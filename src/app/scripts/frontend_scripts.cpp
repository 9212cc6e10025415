// Inline scripts of the front end: key bindings through the option files, the
// key names and hints, the controls card and the options screen; purchases in
// the wave shop; the statistics of a few kills and the records screen.
#include "app/scripts/frontend_scripts.h"

#include <array>
#include <cstdio>
#include <span>
#include <string>

#include "app/app_state.h"
#include "app/game_input.h"
#include "app/key_names.h"
#include "app/settings.h"
#include "app/shell_world_rows.h"
#include "app/shop_window.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "people/Person.h"
#include "ui/menus/MenuState.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

// Saves changed bindings with the option files, reads them into fresh settings
// and prints what came back under the keys' names.
void checkSavedBindings(const std::string& outDir) {
    // Slot 0 and slot 1 of different actions are changed, plus one binding cleared to 0, so the
    // round trip covers both columns and an action left without a key.
    Settings saved;
    saved.bindings[Action::Reload][0] = 71;    // G
    saved.bindings[Action::Laser][1] = 1004;   // mouse button 4
    saved.bindings[Action::Kick][0] = 0;       // none
    const std::string path = outDir + "/keys_settings.ini";
    const bool written = saved.save(path);
    Settings read;
    // A file left by an earlier run must not pass for one this run wrote.
    const bool loaded = written && read.load(path);
    // A failed save or load leaves loaded false, so the line below ends in MAL. The forward key is
    // printed as an untouched binding and does not count towards the result.
    const bool ok = loaded && read.bindings[Action::Reload][0] == 71 && read.bindings[Action::Laser][1] == 1004 &&
                    read.bindings[Action::Kick][0] == 0;
    std::printf("teclas: recargar=%s laser2=%s patear=%s adelante=%s (perfil %s)\n",
                keyName(read.bindings[Action::Reload][0]).c_str(), keyName(read.bindings[Action::Laser][1]).c_str(),
                keyName(read.bindings[Action::Kick][0]).c_str(), keyName(read.bindings[Action::MoveForward][0]).c_str(),
                ok ? "ok" : "MAL");
}

}  // namespace

// Sets up its own clock, Crossed and ShotNamer instead of calling scriptFrame, and works on the
// app's shell and menu, so frame.app must be set.
bool keysScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    ScenarioContext& ctx = frame.scenario;
    App& app = *frame.app;
    const double elapsed = clock.elapsed(ctx.now);
    const Crossed crossed(elapsed, ctx.dt);
    const ShotNamer shot(*ctx.capturePath, *ctx.outDir, "/keys", shots);

    if (crossed(0.2)) {
        checkSavedBindings(*ctx.outDir);
        // A reference to the table in use, not a copy. The changes come before rebindKeyHints,
        // whose sample text names E and R, and nothing here undoes them, so the captures at 1.7,
        // 2.5 and 3.9 s are taken with G and F bound.
        BindingTable& live = liveBindings();
        live[Action::Reload][0] = 71;    // G
        live[Action::Interact][0] = 70;  // F
        std::printf("teclas: aviso='%s'\n", rebindKeyHints("[E] Arrestar   [R] RECARGAR").c_str());
    }
    if (crossed(0.4)) {
        app.shell.controlsShown = true;
        app.shell.controlsTimer = 0.0f;
    }
    if (crossed(1.7)) shot("tarjeta");
    // Closed by hand so that the card is gone from the HUD capture 0.6 s later.
    if (crossed(1.9)) app.shell.controlsShown = false;
    if (crossed(2.5)) shot("hud");
    if (crossed(2.7)) {
        app.shell.pauseOpen = true;
        // The reset comes first so that the options open from the same place whatever the menu
        // showed before; the scroll comes last so that it applies to the options screen.
        app.menu->resetToTop();
        app.menu->openScreenAt(2, 0);  // the options
        app.menu->setScroll(420.0f);
    }
    if (crossed(3.9)) shot("opciones");
    return elapsed > 4.3;
}

bool shopScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(frame.scenario, clock, "/shop", shots);
    if (crossed(0.5)) {
        setWaveMoney(world, 2500);
        // Item 1 is bought twice, first and last, to show a repeat purchase with less money left.
        for (int item : {1, 7, 3, 8, 1}) {
            // Read before the purchase, so plata is the balance going in: a price shows as the
            // drop on the following line, and the last item's price is not shown.
            const int money = world.waveStatus().points;
            const bool bought = world.buyShopItem(item);
            std::printf("compra %s: %d  plata=%d\n", shopRowName(item), bought ? 1 : 0, money);
        }
        std::printf("blindaje=%.0f torretas=%d\n", double(world.armor()), turretStock(world));
        frame.app->shell.shopOpen = true;
    }
    if (crossed(2.0)) shot();
    if (crossed(3.0)) {
        const WaveStatus& wave = world.waveStatus();
        std::printf("timer=%.1f fase=%d\n", double(wave.breakTimer), wave.state);
    }
    return elapsed > 3.5;
}

namespace {

// Weapon ids as shootAt takes them; the shotgun and sniper values repeat those in
// firearm_scripts.cpp and must stay equal to them.
constexpr int kShotgun = 1, kSniper = 3, kLauncher = 4, kKatana = 6;

// The first of the people that is still alive, or none.
Person* firstAlive(const World& world, std::span<const Ref<Person>> people) {
    // holdsPerson has to pass before the person is dereferenced, as a Ref may outlive its person.
    // An empty span gives null.
    for (const Ref<Person>& person : people)
        if (holdsPerson(world, person) && person->isAlive()) return person.get();
    return nullptr;
}

}  // namespace

// Never returns true: after 5.5 s the run goes on in the menu, where statsTestMenuFrame has the
// end condition.
bool statsScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static PeriodicTimer printTimer{1.0};
    static bool anchored = false;
    static glm::vec3 P{0.0f};
    static std::array<Ref<Person>, 6> zombies;
    App& app = *frame.app;
    // Stands ahead of scriptFrame so that the clock is not advanced on other screens, and keeps
    // the script idle once the game has been left.
    if (app.shell.screen != kScreenGame) return false;
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);
    if (!anchored) {
        anchored = true;
        P = world.playerPosition();
    }
    if (crossed(0.3)) {
        for (int i = 0; i < 6; ++i) {
            // Two staggered ranks, 1 m apart sideways: i = 0 stands at x -2.5, z -2.2 and i = 5 at
            // x 2.5, z -2.8 from the player.
            const glm::vec3 at = P + glm::vec3(-2.5f + float(i), 0.0f, i % 2 == 0 ? -2.2f : -2.8f);
            zombies[size_t(i)] = spawnHeldPerson(world, true, at, false);
        }
    }
    const auto part = [&world](const Ref<Person>& person, int index) {
        return world.bodyPartPosition(holdsPerson(world, person) ? person.get() : nullptr, index);
    };
    if (crossed(1.2)) shootAt(world, part(zombies[0], PartHead), kSniper);
    if (crossed(1.9)) {
        // The mode is set before the swing it is meant for, which aims 0.14 m below the head's
        // position.
        world.setMeleeMode(2);
        shootAt(world, part(zombies[1], PartHead) - glm::vec3(0.0f, 0.14f, 0.0f), kKatana);
    }
    if (crossed(2.6)) shootAt(world, part(zombies[3], PartChest) + glm::vec3(0.0f, -1.0f, 0.0f), kLauncher);
    if (crossed(3.3) || crossed(3.9)) {
        // Skips the first two zombies, which had shots of their own, and picks anew each time,
        // since the launcher may have killed more than its target. With nobody left alive no shot
        // is fired.
        if (Person* target = firstAlive(world, std::span(zombies).subspan(2)))
            shootAt(world, world.bodyPartPosition(target, PartChest), kShotgun);
    }
    // Each capture follows a hit: 0.2 s after the katana, 0.4 s after the launcher, 0.3 s after
    // the second shotgun blast.
    static constexpr double kStages[] = {2.1, 3.0, 4.2};
    stagedCapture(ctx, stages, elapsed, kStages, "/stats");
    if (printTimer.due(elapsed, 1.0)) {
        StatsStore& stats = world.stats();
        std::printf(
            "t=%.0f bajas=%.0f headshots=%.0f decap=%.0f volados=%.0f racha_max=%.0f disparos=%.0f aciertos=%.0f "
            "sangre=%.1fL popups:",
            elapsed, stats.get("bajas"), stats.get("headshots"), stats.get("decapitaciones"), stats.get("volados"),
            stats.get("racha_max"), stats.get("disparos"), stats.get("aciertos"), stats.get("sangre_litros"));
        for (const HudMessage& message : world.feedback.hudMessages) std::printf(" [%s]", message.text.c_str());
        std::printf("\n");
    }
    if (crossed(5.5)) {
        // Saved before leaving for the menu, while the world that did the counting is still the
        // one being played.
        world.saveStats();
        backToMenu(app, false);
    }
    return false;
}

// Runs on its own clock, separate from the one in statsScript. The capture is asked for 1.4 s
// after the records open, and true comes 0.4 s later, which leaves frames for it to be taken.
bool statsTestMenuFrame(App& app, double now, float dt) {
    static ScriptClock clock;
    const double elapsed = clock.elapsed(now);
    if (passedAt(0.2, elapsed, dt)) app.menu->openScreenAt(kMenuRecords, 0);
    if (passedAt(1.6, elapsed, dt)) app.shell.capturePath = app.shell.outDir + "/stats3.bmp";
    return elapsed > 2.0;
}
