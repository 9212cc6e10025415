// STUB (replaced by the menus work): the arsenal screen as the shell sees it.
#pragma once
#include <string>

class ArsenalScreen {
public:
    std::string loadoutFile = "loadout.txt";
    std::string attachmentsFile = "accesorios.txt";
    // The weapon the screen shows (the firearm scripts select it).
    int selectedWeapon = 0;
    // Renders every weapon icon again with its fitted accessories; the stand-in
    // only counts the requests.
    void refreshIcons() { ++iconRefreshes; }
    int iconRefreshes = 0;
};
