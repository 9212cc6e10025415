// STUB (replaced by the menus work): the arsenal screen as the shell sees it.
#pragma once
#include <string>

class ArsenalScreen {
public:
    std::string loadoutFile = "loadout.txt";
    std::string attachmentsFile = "accesorios.txt";
    int selectedWeapon = 0;  // the weapon the panel shows
};
