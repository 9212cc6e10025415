// One loaded weapon accessory definition: its name (the file name without
// ".txt") and the slot it fits (0 muzzle, 1 optic, 2 under-barrel, 3 side).
// Its index is its place in the World's list.
#pragma once

#include <string>

struct AccessoryDef {
    std::string name;
    int slot = 0;
};
