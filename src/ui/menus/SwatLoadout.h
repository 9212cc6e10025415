// The SWAT loadout screen shown before a police operation (main menu screen
// 7): three slots hold the squad's weapons ("swat0".."swat2" of the settings),
// a grid below offers every weapon a squad member may carry, "ENTRAR" starts
// the operation and "VOLVER" goes back to the police list.
#pragma once
#include <array>
#include <vector>

class MenuState;
struct Settings;

namespace SwatLoadout {

// What each slot holds when its value is no squad weapon: the rifle, the
// shotgun and the pistol.
constexpr std::array<int, 3> kDefaults = {2, 1, 0};

// Resets every slot whose weapon the squad may not carry (any value, negative
// or past the weapon table included) to its default; true when one changed.
bool repair(Settings& settings);
// The weapon chosen for the slot `swatSlot` (0..2): another slot holding it
// takes the chosen slot's old weapon (the two swap), the slot takes it, and
// the selection moves on to the next slot.
void choose(Settings& settings, int& swatSlot, int weapon);
// The weapons the grid offers, in id order.
std::vector<int> offered();
// The reserve line's two numbers for a weapon: its magazine and, as reserve,
// five magazines when its reserve is below 1, else at most five magazines.
std::array<int, 2> ammoLine(int weapon);

// One frame of the screen at top y0 on a W × H display with scale s; true when
// a slot changed (the repair included).
bool draw(MenuState& state, Settings& settings, float y0, float W, float H, float s);

}  // namespace SwatLoadout
