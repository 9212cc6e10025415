/*
 * Drives the menus by the clock in two parts, each with its own static clock. The first opens
 * screens and categories at set moments and asks for each picture a second or more after a change,
 * by setting capturePath. At 11.2 s it returns 13, the value it stored in raidResult before
 * opening the loadout. The second part waits for the game screen, reports the raid once, opens the
 * pause menu and writes menu5.bmp again.
 */
#include "app/scripts/menu_scripts.h"

#include <cstdio>
#include <string>

#include "app/app_state.h"
#include "selftests/script_timing.h"
#include "ui/menus/MenuState.h"
#include "world/World.h"

int menuTestMenuFrame(App& app, double now, float dt) {
    static ScriptClock clock;
    const double elapsed = clock.elapsed(now);
    const Crossed crossed(elapsed, dt);
    MenuState& menu = *app.menu;
    if (crossed(3.3)) menu.openScreenAt(kMenuTitle, 0);
    if (crossed(4.6)) menu.openScreenAt(kMenuPlay, 0);
    if (crossed(6.2)) menu.openScreenAt(kMenuOptions, 0);
    if (crossed(7.6)) menu.openCategory(2);
    if (crossed(8.9)) menu.openCategory(3);
    if (crossed(10.0)) {
        menu.raidResult = 13;
        menu.swatSlot = 0;
        menu.openScreenAt(kMenuSwat, 0);
    }
    // One stage a frame: stages a long frame passes follow in the next frames.
    static StageTimeline stages;
    static constexpr double kStages[] = {1.0, 3.0, 4.3, 5.9, 7.3, 8.8, 9.9, 11.0};
    if (const int i = stages.take(elapsed, kStages); i >= 0) {
        app.shell.capturePath = app.shell.outDir + "/menu" + std::to_string(i) + ".bmp";
        // What the picture shows: the screen, its category and how many buttons and
        // cards its last frame laid out.
        std::printf("menu %d: pantalla=%d categoria=%d botones=%d\n", i, menu.screen, menu.category, menu.widgetCount);
    }
    return crossed(11.2) ? 13 : 0;
}

bool menuTestScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static bool pictured = false;
    // Returning before the clock is read keeps time spent on other screens out of this part's
    // schedule.
    if (frame.app == nullptr || frame.app->shell.screen != kScreenGame) return false;
    App& app = *frame.app;
    const double elapsed = clock.elapsed(frame.scenario.now);
    static bool told = false;
    if (!told && frame.scenario.world != nullptr) {
        told = true;
        const World& world = *frame.scenario.world;
        const RaidStatus& raid = world.raidStatus();
        std::printf("menu: en juego mapa=%d redada=%d sospechosos=%d\n", world.scenario.mapKind, raid.active ? 1 : 0,
                    raid.suspects);
    }
    // Tested every frame, so a pause menu that gets closed is opened again; the picture at 2.6 s
    // leaves it about a second to be laid out.
    if (elapsed > 1.5 && !app.shell.pauseOpen) {
        app.shell.pauseOpen = true;
        app.menu->resetToTop();
    }
    if (elapsed > 2.6 && !pictured) {
        pictured = true;
        app.shell.capturePath = app.shell.outDir + "/menu5.bmp";
        std::printf("menu: pausa=%d pantalla=%d botones=%d\n", app.shell.pauseOpen ? 1 : 0, app.menu->screen,
                    app.menu->widgetCount);
    }
    return elapsed > 3.0;
}
