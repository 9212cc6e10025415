// The arsenal's rules, apart from its drawing: which category tab a weapon
// falls in, the blurb and bars its details column shows, the list a tab holds,
// and what a drop, a right click, a slot button, an equip and an accessory
// step do to the World. The screen (ArsenalScreen.cpp) draws from these.
#pragma once
#include <array>
#include <span>
#include <string>
#include <vector>

class World;
struct WeaponStats;

namespace arsenal {

constexpr int kCategoryCount = 8;  // 0 is "all"
constexpr int kSlotCount = 9;

// The tab label of a category 0..7 ("TODAS" ...), untranslated; "" outside.
const char* categoryName(int category);
// The category 1..7 of a built-in weapon id 0..29, else 0.
int builtInCategory(int id);
// The category of a weapon id given the built-in weapon its row is based on:
// a built-in id keeps its own; a custom id counts as its base when that base is
// a pistol, rifle, shotgun or sniper kind (1..4), otherwise it is a rifle (2).
int categoryFor(int id, int base);
// The same from the game's weapon registry (0 for an id that is not usable).
int weaponCategory(int id);

struct Bars {
    float damage = 0.5f, rate = 0.5f, range = 0.5f;
};
// One row of the built-in blurb table (the fallback row for ids above 29).
struct BlurbRow {
    const char* kind;
    const char* desc;
    Bars bars;
};
const BlurbRow& builtInBlurb(int id);
// Bars computed from a weapon table row, for weapons with a new slot.
Bars computedBars(const WeaponStats& row);

// What the details column shows for a weapon: the kind and the description
// (a definition file's "category" and "desc" replace the table's), the bars,
// and whether the texts are the built-in ones (translated when drawn).
struct Blurb {
    std::string kind, desc;
    Bars bars;
    bool builtInTexts = true;
};
Blurb weaponBlurb(int id);

// A tab's weapons: the counts per category (index 0 the total), the tab after
// its fallback (a tab with nothing in it becomes 0) and the weapon ids it lists,
// category 1..7 in turn and by id within each. `categories` holds a category
// per weapon id, 0 for an id that is not usable.
struct TabList {
    std::array<int, kCategoryCount> counts{};
    int tab = 0;
    std::vector<int> weapons;
};
TabList tabList(int tab, std::span<const int> categories);
// The categories of every weapon id from the registry.
std::vector<int> registryCategories();

// ---- Changes to the World; each returns whether something changed ----------
// A weapon dropped on a number-key box (it leaves any other box).
bool dropOnSlot(World& world, int slot, int weapon);
// A right click on a box empties it.
bool clearSlot(World& world, int slot);
// The details column's "1".."9": puts the weapon there, or empties the box
// when the weapon already sits in it.
bool toggleSlot(World& world, int slot, int weapon);
// The slot 0..8 that holds the weapon, -1 none.
int slotOf(const World& world, int weapon);
// Equipping (double click, "EQUIPAR"): only an owned weapon 0..93; it goes in
// hand, its reload is dropped and any melee swing ends.
bool equipWeapon(World& world, int weapon);

// The options of an accessory row: -1 ("none") first, then every accessory of
// that slot in the World's order; no "none" on the optic row of a weapon with
// a default optic. Empty when the weapon does not take the slot.
std::vector<int> accessoryOptions(const World& world, int weapon, int slot);
// The option `step` (+1 or -1) away from the fitted one, wrapping; the first
// option when the fitted one is not listed.
int steppedOption(const std::vector<int>& options, int fitted, int step);
// The untranslated name of an accessory row's slot 0..3.
const char* accessorySlotName(int slot);

}  // namespace arsenal
