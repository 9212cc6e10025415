/*
 * Turns a main-menu result code into calls on a MenuShellActions. Codes that only need a map kind
 * and a wave flag come from a table in menuStartFor, which actOnMenuResult tries first; the rest
 * go through a switch, where a start may be followed by further calls such as god mode.
 */
#include "app/menu_results.h"

#include "app/settings.h"
#include "ui/menus/MainMenu.h"
#include "ui/menus/MenuState.h"

bool menuStartFor(int result, int& mapKind, bool& waves) {
    struct Start {
        int result, mapKind;
        bool waves;
    };
    static constexpr Start kStarts[] = {
        {1, 0, false},   {2, 3, false},   {3, 2, false},   {4, 5, false},   {5, 6, false},   {6, 7, true},
        {7, 8, false},   {8, 9, false},   {9, 10, false},  {10, 11, false}, {11, 1, true},   {12, 12, true},
        {13, 4, false},  {25, 15, false}, {26, 16, false}, {27, 17, false}, {28, 18, false}, {29, 19, false},
        {30, 20, false}, {31, 21, false},
    };
    // On a miss neither output is written, so the caller's values stay.
    for (const Start& start : kStarts) {
        if (start.result != result) continue;
        mapKind = start.mapKind;
        waves = start.waves;
        return true;
    }
    return false;
}

bool actOnMenuResult(int result, const Settings& settings, const MenuState& menu, MenuShellActions& shell) {
    int mapKind = 0;
    bool waves = false;
    if (menuStartFor(result, mapKind, waves)) {
        // The raids take the squad chosen on the loadout page.
        if (result == 7 || result == 8 || result == 13) shell.setRaidOptions(settings.swat0, settings.swat1, settings.swat2);
        // Comes after the squad is set, so the raid starts with it: result 7 sets the three
        // weapons and then starts map kind 8 without waves.
        shell.startMode(mapKind, waves);
        return true;
    }
    switch (result) {
        case 14: shell.openVoxelEditor(); return true;
        case 17: shell.quit(); return true;
        case 20:
            shell.startMode(MainMenu::godMapKind(menu.chosenMapIndex()), false);
            shell.setGodMode(true);
            shell.releaseCursor();
            return true;
        case 21:
            shell.startMode(MainMenu::godMapKind(menu.chosenMapIndex()), false);
            shell.setRobotMode(true);
            return true;
        case 22:
            shell.startMode(13, false);
            shell.startDroneMission();
            return true;
        case 23: shell.openMapEditor(); return true;
        case 24:
            // A map that fails to load starts no game, and false reports that nothing was done.
            if (!shell.loadCustomMap(menu.selectedMapPath())) return false;
            shell.startMode(14, false);
            return true;
        default: return false;
    }
}
