// "--workshoptest": the Workshop browser from the main menu, then the map
// editor's Workshop box.
#include "app/scripts/workshop_scripts.h"

#include "app/app_state.h"
#include "app/settings.h"
#include "editors/MapEditorUi.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "steam/Workshop.h"
#include "ui/menus/MenuState.h"
#include "ui/menus/WorkshopBrowser.h"
#include "world/World.h"

int workshopTestMenuFrame(App& app, double now, float dt) {
    static ScriptClock clock;
    const double elapsed = clock.elapsed(now);
    const auto passing = [&](double T) { return elapsed > T && elapsed - double(dt) <= T; };
    const auto capture = [&app](const char* name) { app.shell.capturePath = app.shell.outDir + name; };
    MenuState& menu = *app.menu;
    if (passing(0.1)) {
        loadSampleWorkshopMaps();
        app.settings.workshopNotice = false;
        openWorkshopBrowser(menu, -1);
    }
    if (passing(0.9)) capture("/ws_aviso.bmp");
    if (passing(1.1)) app.settings.workshopNotice = true;
    if (passing(1.6)) capture("/ws_grilla.bmp");
    if (passing(1.8)) openWorkshopBrowser(menu, 0);
    if (passing(2.6)) capture("/ws_ficha_instalado.bmp");
    if (passing(2.8)) openWorkshopBrowser(menu, 1);
    if (passing(3.6)) capture("/ws_ficha_nuevo.bmp");
    return passing(3.8) ? 23 : 0;
}

bool workshopTestScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    App& app = *frame.app;
    if (app.shell.screen != kScreenGame || !app.world->isMapEditorOpen()) return false;
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock);
    if (crossed(1.5)) requestWorkshopShot();
    if (crossed(2.5)) captureFrame(ctx, "/ws_publicar.bmp");
    return elapsed > 3.0;
}
