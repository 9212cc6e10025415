// The SWAT loadout's rules (the screen's drawing is in SwatLoadout.cpp).
#include <algorithm>

#include "app/settings.h"
#include "ui/menus/SwatLoadout.h"
#include "weapons/WeaponTable.h"
#include "world/WorldRules.h"

namespace SwatLoadout {

namespace {
// The pointers lead into the caller's settings, in the same order as kDefaults; writing through
// them changes the settings at once.
std::array<int*, 3> slots(Settings& settings) { return {&settings.swat0, &settings.swat1, &settings.swat2}; }
}  // namespace

// Each slot is judged alone, so duplicates may remain: {1, -1, 0} becomes {1, 1, 0}.
bool repair(Settings& settings) {
    bool changed = false;
    const std::array<int*, 3> s = slots(settings);
    for (size_t j = 0; j < s.size(); ++j) {
        if (raidLoadoutAllowed(*s[j])) continue;
        *s[j] = kDefaults[j];
        changed = true;
    }
    return changed;
}

// The other slot must take the old weapon before it is overwritten. From {2, 1, 0} with slot 0
// selected, choosing 0 gives {0, 1, 2} and selects slot 1.
void choose(Settings& settings, int& swatSlot, int weapon) {
    const std::array<int*, 3> s = slots(settings);
    const int chosen = std::clamp(swatSlot, 0, 2);
    for (size_t j = 0; j < s.size(); ++j)
        if (int(j) != chosen && *s[j] == weapon) *s[j] = *s[size_t(chosen)];
    *s[size_t(chosen)] = weapon;
    swatSlot = (chosen + 1) % 3;
}

std::vector<int> offered() {
    std::vector<int> out;
    for (int id = 0; id < kWeaponCount; ++id)
        if (raidLoadoutAllowed(id)) out.push_back(id);
    return out;
}

std::array<int, 2> ammoLine(int weapon) {
    const WeaponStats* row = findWeaponRow(weapon);
    if (row == nullptr) return {0, 0};
    const int m = row->mag_size;
    // A magazine of 30 gives 150 in reserve for a stored 0, 90 for 90 and 150 for 400; an unknown
    // weapon gave {0, 0} above.
    return {m, row->reserve < 1 ? 5 * m : std::min(5 * m, row->reserve)};
}

}  // namespace SwatLoadout
