// Inline scripts of the front end: key bindings through the option files, the
// key names and hints, the controls card and the options screen.
#include "app/scripts/frontend_scripts.h"

#include <cstdio>
#include <string>

#include "app/app_state.h"
#include "app/game_input.h"
#include "app/key_names.h"
#include "app/settings.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "ui/menus/MenuState.h"
#include "world/World.h"

namespace {

// Saves changed bindings with the option files, reads them into fresh settings
// and prints what came back under the keys' names.
void checkSavedBindings(const std::string& outDir) {
    Settings saved;
    saved.bindings[Action::Reload][0] = 71;    // G
    saved.bindings[Action::Laser][1] = 1004;   // mouse button 4
    saved.bindings[Action::Kick][0] = 0;       // none
    const std::string path = outDir + "/keys_settings.ini";
    saved.save(path);
    Settings read;
    read.load(path);
    const bool ok = read.bindings[Action::Reload][0] == 71 && read.bindings[Action::Laser][1] == 1004 &&
                    read.bindings[Action::Kick][0] == 0;
    std::printf("teclas: recargar=%s laser2=%s patear=%s adelante=%s (perfil %s)\n",
                keyName(read.bindings[Action::Reload][0]).c_str(), keyName(read.bindings[Action::Laser][1]).c_str(),
                keyName(read.bindings[Action::Kick][0]).c_str(), keyName(read.bindings[Action::MoveForward][0]).c_str(),
                ok ? "ok" : "MAL");
}

}  // namespace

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
    if (crossed(1.9)) app.shell.controlsShown = false;
    if (crossed(2.5)) shot("hud");
    if (crossed(2.7)) {
        app.shell.pauseOpen = true;
        app.menu->resetToTop();
        app.menu->openScreenAt(2, 0);  // the options
        app.menu->setScroll(420.0f);
    }
    if (crossed(3.9)) shot("opciones");
    return elapsed > 4.3;
}
