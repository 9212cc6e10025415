// The arsenal's rules, the SWAT loadout's rules and the health panel's action
// line, as tables.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "app/settings.h"
#include "player/PlayerHealth.h"
#include "ui/hud/HealthPanelRules.h"
#include "ui/menus/ArsenalRules.h"
#include "ui/menus/SwatLoadout.h"
#include "weapons/Accessory.h"
#include "weapons/WeaponTable.h"
#include "world/World.h"

using namespace arsenal;

TEST(ArsenalRules, Categories) {
    struct Case {
        int id, base, category;
    };
    const Case cases[] = {
        {0, 0, 1},   {1, 0, 3},  {2, 0, 2},   {3, 0, 4},   {4, 0, 6},  {5, 0, 7},  {6, 0, 5},  {10, 0, 3},
        {11, 0, 2},  {13, 0, 6}, {16, 0, 6},  {22, 0, 5},  {23, 0, 6}, {24, 0, 6}, {26, 0, 7}, {29, 0, 5},
        {21, 3, 7},  // a built-in id keeps its own category whatever the base says
        {30, 0, 1},  // custom weapons count as their base ...
        {31, 3, 4},  {40, 1, 3}, {93, 10, 3},
        {32, 6, 2},  // ... unless the base is no gun kind: a rifle
        {33, 4, 2},  {34, 12, 2}, {35, -1, 2}, {36, 94, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(categoryFor(c.id, c.base), c.category) << c.id << " base " << c.base;
    // Every built-in weapon has a category and a blurb of its own; past them the fallback row.
    for (int id = 0; id < kBuiltInWeaponCount; ++id) {
        EXPECT_GE(builtInCategory(id), 1) << id;
        EXPECT_LE(builtInCategory(id), 7) << id;
        EXPECT_NE(builtInBlurb(id).desc[0], '\0') << id;
    }
    EXPECT_STREQ(builtInBlurb(30).kind, "Fuego");
    EXPECT_STREQ(builtInBlurb(30).desc, "");
    EXPECT_STREQ(builtInBlurb(-1).kind, "Fuego");
    EXPECT_FLOAT_EQ(builtInBlurb(77).bars.rate, 0.5f);
    EXPECT_FLOAT_EQ(builtInBlurb(3).bars.damage, 1.0f);
    EXPECT_STREQ(categoryName(4), "PRECISIÓN");
    EXPECT_STREQ(categoryName(8), "");
}

TEST(ArsenalRules, ComputedBarsClamp) {
    struct Case {
        int pellets;
        float crater, interval, spread;
        Bars bars;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {1, 1.3f, 0.12f, 0.05f, {0.5f, 0.5f, 0.4f}},        // inside every clamp
        {9, 2.6f, 0.01f, 0.0f, {1.0f, 1.0f, 1.0f}},         // all at the top
        {1, 0.0f, 10.0f, 1.0f, {0.1f, 0.08f, 0.1f}},        // all at the bottom
        {0, 5.0f, 0.0f, -3.0f, {0.1f, 1.0f, 1.0f}},         // no pellets, no interval, negative spread
        {-4, nan, nan, nan, {0.1f, 0.08f, 0.1f}},           // odd numbers never give NaN
    };
    for (const Case& c : cases) {
        WeaponStats row;
        row.pellets = c.pellets;
        row.crater = c.crater;
        row.fire_interval = c.interval;
        row.spread = c.spread;
        const Bars b = computedBars(row);
        EXPECT_NEAR(b.damage, c.bars.damage, 1e-5f) << c.pellets << " " << c.crater;
        EXPECT_NEAR(b.rate, c.bars.rate, 1e-5f) << c.interval;
        EXPECT_NEAR(b.range, c.bars.range, 1e-5f) << c.spread;
    }
}

TEST(ArsenalRules, TabsCountAndFallBack) {
    std::vector<int> categories(94, 0);
    for (int id = 0; id < 30; ++id) categories[size_t(id)] = builtInCategory(id);
    categories[30] = 1;  // a custom pistol
    const TabList all = tabList(0, categories);
    EXPECT_EQ(all.counts[0], 31);
    EXPECT_EQ(all.counts[1], 2);
    EXPECT_EQ(all.counts[5], 6);
    EXPECT_EQ(all.counts[7], 13);
    ASSERT_EQ(all.weapons.size(), 31u);
    // Category by category, by id within each.
    EXPECT_EQ(all.weapons[0], 0);
    EXPECT_EQ(all.weapons[1], 30);
    EXPECT_EQ(all.weapons[2], 2);
    EXPECT_EQ(all.weapons[3], 11);

    const TabList pistols = tabList(1, categories);
    EXPECT_EQ(pistols.tab, 1);
    EXPECT_EQ(pistols.weapons, (std::vector<int>{0, 30}));

    // The custom pistol and the built-in one gone: the tab falls back to all.
    categories[0] = categories[30] = 0;
    const TabList gone = tabList(1, categories);
    EXPECT_EQ(gone.tab, 0);
    EXPECT_EQ(gone.counts[1], 0);
    EXPECT_EQ(gone.weapons.size(), 29u);
    EXPECT_EQ(tabList(-3, categories).tab, 0);
    EXPECT_EQ(tabList(8, categories).tab, 0);
}

TEST(ArsenalRules, SlotChanges) {
    World world;
    world.weapons.weaponSlots = {0, 1, 2, 3, 4, 5, 6, 7, -1};
    // Dropping a weapon on the box that holds it changes nothing.
    EXPECT_FALSE(dropOnSlot(world, 2, 2));
    // On another box it moves there and leaves its old box empty.
    EXPECT_TRUE(dropOnSlot(world, 8, 2));
    EXPECT_EQ(world.weapons.weaponSlots, (std::array<int, 9>{0, 1, -1, 3, 4, 5, 6, 7, 2}));
    // Right click: an empty box stays as it is, a filled one empties.
    EXPECT_FALSE(clearSlot(world, 2));
    EXPECT_TRUE(clearSlot(world, 0));
    EXPECT_EQ(slotOf(world, 0), -1);
    // The slot buttons toggle.
    EXPECT_TRUE(toggleSlot(world, 4, 9));
    EXPECT_EQ(slotOf(world, 9), 4);
    EXPECT_TRUE(toggleSlot(world, 4, 9));
    EXPECT_EQ(world.weapons.weaponSlots[4], -1);
    // Out of range changes nothing.
    EXPECT_FALSE(dropOnSlot(world, 9, 1));
    EXPECT_FALSE(dropOnSlot(world, -1, 1));
    EXPECT_FALSE(dropOnSlot(world, 1, 94));
    EXPECT_FALSE(clearSlot(world, 9));

    // A weapon not owned can be slotted but not equipped.
    world.weapons.ownedWeapons.fill(false);
    world.weapons.ownedWeapons[3] = true;
    world.weapons.weaponId = 3;
    EXPECT_TRUE(dropOnSlot(world, 0, 12));
    EXPECT_EQ(world.weapons.weaponSlots[0], 12);
    EXPECT_FALSE(equipWeapon(world, 12));
    EXPECT_EQ(world.weapons.weaponId, 3);
    EXPECT_FALSE(equipWeapon(world, -1));
    EXPECT_FALSE(equipWeapon(world, 94));
    world.weapons.ownedWeapons[6] = true;
    world.weapons.reloading = true;
    world.shots.meleeSwing = 0.2f;
    EXPECT_TRUE(equipWeapon(world, 6));
    EXPECT_EQ(world.weapons.weaponId, 6);
    EXPECT_FALSE(world.weapons.reloading);
    EXPECT_LT(world.shots.meleeSwing, 0.0f);
}

TEST(ArsenalRules, AccessoryRows) {
    World world;
    auto fixture = [](int type, const char* key) {
        Accessory a;
        a.key = a.name = key;
        a.type = type;
        return a;
    };
    world.accessories = {fixture(0, "silenciador"), fixture(1, "holo"), fixture(0, "freno"), fixture(3, "laser")};
    // The rifle takes a muzzle device: none and the two muzzles.
    const std::vector<int> muzzles = accessoryOptions(world, 2, 0);
    EXPECT_EQ(muzzles, (std::vector<int>{-1, 0, 2}));
    EXPECT_EQ(steppedOption(muzzles, -1, 1), 0);
    EXPECT_EQ(steppedOption(muzzles, -1, -1), 2);  // wraps
    EXPECT_EQ(steppedOption(muzzles, 2, 1), -1);
    EXPECT_EQ(steppedOption(muzzles, 7, 1), 0);  // not listed: from the first option
    // One accessory in the slot: two options that toggle.
    const std::vector<int> sides = accessoryOptions(world, 2, 3);
    if (weaponAllowsAttachment(2, 3)) {
        ASSERT_EQ(sides, (std::vector<int>{-1, 3}));
        EXPECT_EQ(steppedOption(sides, -1, 1), 3);
        EXPECT_EQ(steppedOption(sides, 3, 1), -1);
        EXPECT_EQ(steppedOption(sides, 3, -1), -1);
    }
    // A weapon that takes no accessory in a slot has no row; bad slots neither.
    EXPECT_TRUE(accessoryOptions(world, 22, 0).empty());
    EXPECT_TRUE(accessoryOptions(world, 2, 4).empty());
    EXPECT_TRUE(accessoryOptions(world, 94, 0).empty());
    EXPECT_EQ(steppedOption({}, -1, 1), -1);
    EXPECT_STREQ(accessorySlotName(2), "Bajo el caño");
}

TEST(SwatLoadoutRules, RepairAndChoose) {
    struct Case {
        int s0, s1, s2;
        bool changed;
        int r0, r1, r2;
    };
    const Case cases[] = {
        {2, 1, 0, false, 2, 1, 0},
        {2, 6, 0, true, 2, 1, 0},           // a katana in the second slot
        {-5, 1000000, 94, true, 2, 1, 0},   // out of the table
        {std::numeric_limits<int>::min(), 3, 22, true, 2, 3, 0},
        {11, 15, 16, true, 11, 1, 0},       // knives and a mine are no squad weapons
    };
    for (const Case& c : cases) {
        Settings s;
        s.swat0 = c.s0;
        s.swat1 = c.s1;
        s.swat2 = c.s2;
        EXPECT_EQ(SwatLoadout::repair(s), c.changed) << c.s0 << " " << c.s1 << " " << c.s2;
        EXPECT_EQ(s.swat0, c.r0);
        EXPECT_EQ(s.swat1, c.r1);
        EXPECT_EQ(s.swat2, c.r2);
    }

    Settings s;  // rifle, shotgun, pistol
    int slot = 0;
    // The weapon in slot 2 chosen for slot 0: the two swap, the selection moves on.
    SwatLoadout::choose(s, slot, 0);
    EXPECT_EQ(s.swat0, 0);
    EXPECT_EQ(s.swat2, 2);
    EXPECT_EQ(s.swat1, 1);
    EXPECT_EQ(slot, 1);
    // The weapon already in the selected slot: nothing moves but the selection.
    SwatLoadout::choose(s, slot, 1);
    EXPECT_EQ(s.swat0, 0);
    EXPECT_EQ(s.swat1, 1);
    EXPECT_EQ(s.swat2, 2);
    EXPECT_EQ(slot, 2);
    // A new weapon in slot 2; the selection wraps to 0.
    SwatLoadout::choose(s, slot, 3);
    EXPECT_EQ(s.swat2, 3);
    EXPECT_EQ(slot, 0);

    const std::vector<int> offer = SwatLoadout::offered();
    for (int id : {6, 7, 13, 15, 16, 22, 25, 26, 27, 28, 29}) EXPECT_EQ(std::count(offer.begin(), offer.end(), id), 0) << id;
    for (int id : {0, 1, 2, 3, 11, 23}) EXPECT_EQ(std::count(offer.begin(), offer.end(), id), 1) << id;
    // A weapon without ammunition (reserve below 1) shows five magazines of reserve.
    const WeaponStats& pistol = weaponTable[0];
    const std::array<int, 2> line = SwatLoadout::ammoLine(0);
    EXPECT_EQ(line[0], pistol.mag_size);
    EXPECT_EQ(line[1], pistol.reserve < 1 ? 5 * pistol.mag_size : std::min(5 * pistol.mag_size, pistol.reserve));
    EXPECT_EQ(SwatLoadout::ammoLine(-1)[0], 0);
}

TEST(HealthPanelRules, ActionLines) {
    struct Case {
        int answer;
        bool needsZone;
        int zone;
        const char* text;
        bool usable;
    };
    const Case cases[] = {
        {TreatmentOk, true, 1, "USAR EN TORSO", true},
        {TreatmentOk, true, 0, "USAR EN CABEZA", true},
        {TreatmentOk, false, 3, "INYECTAR", true},
        {TreatmentBusy, true, 1, "YA TE ESTÁS CURANDO", false},
        {TreatmentBusy, false, 1, "YA TE ESTÁS CURANDO", false},
        {TreatmentNoneLeft, true, 2, "NO TE QUEDAN", false},
        {TreatmentNotNeeded, true, 2, "NO HACE FALTA", false},
        {TreatmentWrongZone, true, 0, "NO SIRVE EN ESTA ZONA", false},
        {99, true, 0, "NO HACE FALTA", false},
    };
    for (const Case& c : cases) {
        const health_panel::ActionLine line = health_panel::actionLine(c.answer, c.needsZone, c.zone);
        EXPECT_EQ(line.text, c.text) << c.answer << " zone " << c.zone;
        EXPECT_EQ(line.usable, c.usable) << c.answer;
    }
}
