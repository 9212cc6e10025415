// "--workshoptest": the Workshop browser from the main menu, then the map
// editor's Workshop box.
#include "app/scripts/workshop_scripts.h"

#include <cstdio>
#include <vector>

#include "app/app_state.h"
#include "app/settings.h"
#include "editors/MapEditorUi.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "steam/Workshop.h"
#include "ui/menus/MenuState.h"
#include "ui/menus/WorkshopBrowser.h"
#include "world/World.h"

// Plays a fixed sequence on its own clock: each step changes the menu or a setting, and its
// picture follows 0.5 to 0.8 s later, leaving the menu frames in which to draw the change.
int workshopTestMenuFrame(App& app, double now, float dt) {
    static ScriptClock clock;
    const double elapsed = clock.elapsed(now);
    const Crossed crossed(elapsed, dt);
    MenuState& menu = *app.menu;
    // Each picture with what it should show: the browser's screen, the maps loaded,
    // the card opened (-1 the grid) with its state, and whether the notice was accepted.
    const auto capture = [&app, &menu](const char* name) {
        app.shell.capturePath = app.shell.outDir + name;
        // The name starts with a slash to join it to the output folder; the report prints from
        // name + 1 to drop it.
        const std::vector<WorkshopItem>& items = workshopResults();
        const int open = menu.workshopSelected;
        WorkshopItemStatus status;
        // With the grid open (-1) or an index past the results there is no item to ask about, so
        // the status keeps its defaults.
        if (open >= 0 && size_t(open) < items.size()) status = workshopItemStatus(items[size_t(open)].id);
        std::printf("workshop %s: pantalla=%d mapas=%d ficha=%d instalado=%d suscrito=%d aviso aceptado=%d\n", name + 1,
                    menu.screen, int(items.size()), open, status.installed ? 1 : 0, status.subscribed ? 1 : 0,
                    app.settings.workshopNotice ? 1 : 0);
    };
    if (crossed(0.1)) {
        loadSampleWorkshopMaps();
        // Cleared before the browser opens, so the notice appears even where the user had accepted
        // it earlier.
        app.settings.workshopNotice = false;
        menu.openWorkshopBrowser(-1);
    }
    if (crossed(0.9)) capture("/ws_aviso.bmp");
    // Accepts the notice through the setting alone, without a click, so that the next picture
    // shows the grid.
    if (crossed(1.1)) app.settings.workshopNotice = true;
    if (crossed(1.6)) capture("/ws_grilla.bmp");
    if (crossed(1.8)) menu.openWorkshopBrowser(0);
    if (crossed(2.6)) capture("/ws_ficha_instalado.bmp");
    if (crossed(2.8)) menu.openWorkshopBrowser(1);
    if (crossed(3.6)) capture("/ws_ficha_nuevo.bmp");
    return crossed(3.8) ? 23 : 0;
}

bool workshopTestScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    App& app = *frame.app;
    // Must come before scriptFrame: the clock is not read until the editor is open, so time spent
    // in menus or loading does not use up the steps below.
    if (app.shell.screen != kScreenGame || !app.world->isMapEditorOpen()) return false;
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock);
    // Asked for one second ahead of the capture, so the box has its photo by then.
    if (crossed(1.5)) requestWorkshopShot();
    if (crossed(2.5)) {
        captureFrame(ctx, "/ws_publicar.bmp");
        std::printf("workshop: editor de mapas abierto=%d panel=%d\n", world.isMapEditorOpen() ? 1 : 0,
                    mapEditorUiState().openPanel);
    }
    return elapsed > 3.0;
}
