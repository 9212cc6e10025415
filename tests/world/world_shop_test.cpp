// The player's weapon bookkeeping: the wave shop (with a stand-in wave
// status), the police raid's loadout, the number-key slots and the aiming
// queries of the held weapon.
#include <gtest/gtest.h>

#include <functional>

#include "weapons/WeaponDefs.h"
#include "world/World.h"

namespace {

// Checks how a World's weapon state changes when the player shops, enters a raid, fills number-key
// slots or asks about the held weapon. Shop tests pass their own WaveStatus by pointer, so money
// is spent from that local copy and can be compared afterwards. The raid and slot tests seed the
// weapon arrays first, then call the method and compare the arrays. Throughout, -1 means an empty
// slot in the slot arrays but an unlimited supply in the reserves. No test here calls init on its
// World.
WaveStatus breakWithMoney(int money) {
    WaveStatus w;
    w.active = true;
    w.points = money;
    return w;
}

}  // namespace

TEST(WaveShop, RefusesAndChangesNothing) {
    struct Case {
        const char* name;
        int item;
        std::function<void(World&, WaveStatus&)> setup;
        // Passes a null wave pointer instead of the local status.
        bool noWave = false;
    };
    // Each row spoils one condition of a purchase that could otherwise go through. Item 5 sells
    // weapon 1, so owning that weapon blocks it.
    const Case cases[] = {
        {"during a wave", 7, [](World&, WaveStatus& w) { w.state = 1; }},
        {"after the game ended", 7, [](World&, WaveStatus& w) { w.state = 2; }},
        {"no active wave game", 7, [](World&, WaveStatus& w) { w.active = false; }},
        {"no wave game at all", 7, nullptr, true},
        {"dead", 7, [](World& world, WaveStatus&) { world.player.dead = true; }},
        {"poor", 7, [](World&, WaveStatus& w) { w.points = 399; }},
        {"owned", 5, [](World& world, WaveStatus&) { world.weapons.ownedWeapons[1] = true; }},
        {"full armour", 1, [](World& world, WaveStatus&) { world.player.armour = 100.0f; }},
        {"full health", 2, [](World& world, WaveStatus&) { world.player.hudHealth = 100.0f; }},
        {"item -1", -1, nullptr},
        {"item 16", 16, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        // Below full, so that only the full health row meets the full health refusal.
        world.player.hudHealth = 50.0f;
        WaveStatus wave = breakWithMoney(5000);
        // Rows with a null setup hold an empty std::function, and calling one would throw.
        if (c.setup) c.setup(world, wave);
        // Taken after the setup, so the row's own changes are not mistaken for effects of the
        // refused purchase.
        const WaveStatus before = wave;
        const PlayerWeapons weaponsBefore = world.weapons;
        const float armour = world.player.armour, health = world.player.hudHealth;
        EXPECT_FALSE(world.buyShopItem(c.item, c.noWave ? nullptr : &wave));
        EXPECT_EQ(wave.points, before.points);
        EXPECT_EQ(world.weapons.ownedWeapons, weaponsBefore.ownedWeapons);
        EXPECT_EQ(world.weapons.reserve, weaponsBefore.reserve);
        EXPECT_EQ(world.weapons.weaponId, weaponsBefore.weaponId);
        EXPECT_EQ(world.player.armour, armour);
        EXPECT_EQ(world.player.hudHealth, health);
    }
    World world;
    EXPECT_FALSE(world.buyShopItem(0));  // no wave game runs yet
}

// One World and one wave carry through the whole test, so each step starts from what the last one
// left: 2000 - 1500 for the minigun leaves 500, and 250 for ammunition leaves 250.
TEST(WaveShop, PurchasesGiveWhatTheyPromise) {
    World world;
    // Set beforehand so that the purchase, which also switches to the new gun, has a reload to
    // cancel.
    world.weapons.reloading = true;
    WaveStatus wave = breakWithMoney(2000);
    ASSERT_TRUE(world.buyShopItem(8, &wave));  // the minigun
    EXPECT_EQ(wave.points, 500);
    EXPECT_TRUE(world.weapons.ownedWeapons[11]);
    EXPECT_EQ(world.weapons.magazine[11], 250);
    EXPECT_EQ(world.weapons.reserve[11], 375);
    EXPECT_EQ(world.weapons.weaponId, 11);
    EXPECT_FALSE(world.weapons.reloading);
    EXPECT_FALSE(world.buyShopItem(8, &wave));  // owned now

    // Ammunition: full table reserve for owned weapons, unlimited ones kept,
    // two grenades up to five.
    world.weapons.ownedWeapons[0] = true;
    world.weapons.reserve[0] = 3;
    world.weapons.ownedWeapons[21] = true;
    world.weapons.reserve[21] = -1;
    world.weapons.reserve[2] = 7;  // not owned
    // One below the limit: 4 + 2 would be 6, and the purchase must stop at 5.
    world.weapons.grenades = 4;
    ASSERT_TRUE(world.buyShopItem(0, &wave));
    EXPECT_EQ(wave.points, 250);
    EXPECT_EQ(world.weapons.reserve[0], 96);
    // The minigun came with 375 rounds, half of the 750 that ammunition fills it to.
    EXPECT_EQ(world.weapons.reserve[11], 750);
    EXPECT_EQ(world.weapons.reserve[21], -1);
    EXPECT_EQ(world.weapons.reserve[2], 7);
    EXPECT_EQ(world.weapons.grenades, 5);

    // A bought weapon whose reserve is unlimited keeps it so.
    wave.points = 1000;
    world.weapons.reserve[1] = -1;
    ASSERT_TRUE(world.buyShopItem(5, &wave));
    EXPECT_EQ(world.weapons.reserve[1], -1);
    EXPECT_EQ(world.weapons.magazine[1], 6);

    wave.points = 5000;
    // Armour and health must be below 100 here, or the shop would refuse items 1 and 2.
    world.player.armour = 70.0f;
    world.player.hudHealth = 10.0f;
    world.weapons.reserve[13] = 11;
    ASSERT_TRUE(world.buyShopItem(1, &wave));
    ASSERT_TRUE(world.buyShopItem(2, &wave));
    ASSERT_TRUE(world.buyShopItem(3, &wave));
    ASSERT_TRUE(world.buyShopItem(4, &wave));
    ASSERT_TRUE(world.buyShopItem(10, &wave));
    ASSERT_TRUE(world.buyShopItem(12, &wave));
    // Barricades can be bought repeatedly: each purchase costs 300, and the two together leave a
    // stock of 4.
    ASSERT_TRUE(world.buyShopItem(12, &wave));
    EXPECT_EQ(world.player.armour, 100.0f);
    EXPECT_EQ(world.player.hudHealth, 100.0f);
    EXPECT_EQ(world.weapons.turretStock, 1);
    EXPECT_EQ(world.weapons.airStrikeStock, 1);
    EXPECT_TRUE(world.weapons.ownedWeapons[13]);
    EXPECT_EQ(world.weapons.magazine[13], 1);
    EXPECT_EQ(world.weapons.reserve[13], 12);  // 11 + 2, capped by the table
    EXPECT_EQ(world.weapons.barricadeStock, 4);
    EXPECT_EQ(wave.points, 5000 - 400 - 200 - 600 - 900 - 350 - 300 - 300);
    EXPECT_EQ(World::shopItemPrice(14), 2500);
    // An unknown item is priced at 0, yet buyShopItem still refuses it, so a zero price must not
    // be read as free.
    EXPECT_EQ(World::shopItemPrice(16), 0);
}

TEST(RaidLoadout, HandsOutTheChosenGuns) {
    struct Case {
        const char* name;
        std::array<int, 3> chosen;
        std::array<int, 3> slots;
        std::array<int, 3> reserves;
    };
    // Invalid and repeated choices are dropped and the rest close up: {11, 11, 3} fills slots 0
    // and 1 with 11 and 3. If nothing remains, weapon 2 is given. Reserves are five magazines,
    // such as 5 * 6 = 30 for weapon 1, but the minigun gets 750 rather than 5 * 250 = 1250.
    const Case cases[] = {
        {"nothing valid: the rifle", {-1, 6, 25}, {2, -1, -1}, {150, 0, 0}},
        {"a pistol: five magazines", {0, -1, -1}, {0, -1, -1}, {60, 0, 0}},
        {"a minigun: its table reserve", {11, 11, 3}, {11, 3, -1}, {750, 25, 0}},
        {"thrown weapons, tools and unknown ids", {13, 27, 93}, {2, -1, -1}, {150, 0, 0}},
        {"three guns in order", {1, 17, 2}, {1, 17, 2}, {30, 20, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        // Every slot starts filled and every weapon owned, so the loadout has to take things away
        // as well as hand them out.
        world.weapons.weaponSlots = {4, 5, 6, 7, 8, 9, 10, 11, 12};
        world.weapons.ownedWeapons.fill(true);
        world.weapons.raidWeapons = c.chosen;
        world.applyRaidLoadout();
        for (int slot = 0; slot < 3; ++slot) {
            EXPECT_EQ(world.weapons.weaponSlots[size_t(slot)], c.slots[size_t(slot)]);
            // An empty slot's -1 would become a huge index once cast to size_t.
            if (c.slots[size_t(slot)] >= 0) {
                EXPECT_EQ(world.weapons.reserve[size_t(c.slots[size_t(slot)])], c.reserves[size_t(slot)]);
            }
        }
        for (int slot = 3; slot < kWeaponSlotCount; ++slot) EXPECT_EQ(world.weapons.weaponSlots[size_t(slot)], -1);
        int owned = 0;
        for (bool o : world.weapons.ownedWeapons) owned += o ? 1 : 0;
        int given = 0;
        for (int id : c.slots) given += id >= 0 ? 1 : 0;
        // For {11, 3, -1} two guns are given, so three weapons are owned.
        EXPECT_EQ(owned, given + 1);  // and the fists
        EXPECT_TRUE(world.weapons.ownedWeapons[22]);
        EXPECT_EQ(world.weapons.weaponId, c.slots[0]);
        EXPECT_EQ(world.weapons.grenades, 4);
        // Holds in every row, including those that do not hand out the minigun.
        EXPECT_EQ(world.weapons.magazine[11], 250);
        EXPECT_EQ(world.weapons.savedWeaponSlots[0], 4);
        EXPECT_TRUE(world.weapons.slotsSaved);

        // A second raid keeps the slots saved before the first.
        world.applyRaidLoadout();
        // By now slot 0 holds a raid gun, so saving again would overwrite the player's own 4 and
        // lose the original layout.
        EXPECT_EQ(world.weapons.savedWeaponSlots[0], 4);
    }
}

TEST(WeaponSlots, AssignMoveAndRefuse) {
    World world;
    world.weapons.weaponSlots = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    // Weapon 3 moves rather than being copied: it replaces weapon 0 and leaves its old slot empty,
    // so it never sits under two keys.
    world.setWeaponSlot(0, 3);
    EXPECT_EQ(world.weapons.weaponSlots[0], 3);
    EXPECT_EQ(world.weapons.weaponSlots[3], -1);
    world.setWeaponSlot(8, -1);
    EXPECT_EQ(world.weapons.weaponSlots[8], -1);
    // Clearing the weapon's old slot must not wipe the slot it is being assigned to.
    world.setWeaponSlot(5, 5);  // already there
    EXPECT_EQ(world.weapons.weaponSlots[5], 5);

    // The whole array is compared because a refusal must come before any clearing: weapon 2 sits
    // in slot 2, and a failed move to slot 9 must not remove it from there.
    const std::array<int, kWeaponSlotCount> before = world.weapons.weaponSlots;
    for (const auto& [slot, id] : {std::pair{-1, 2}, {9, 2}, {1000000, 2}, {0, -2}, {0, 94}}) {
        world.setWeaponSlot(slot, id);
        EXPECT_EQ(world.weapons.weaponSlots, before) << slot << " " << id;
    }
}

TEST(WeaponQueries, AimingMeleeAndThrownWeapons) {
    struct Case {
        int id;
        bool canAim;
        bool meleeOrThrown;
    };
    // The two answers are not opposites: weapon 11 can neither aim down sights nor counts as melee
    // or thrown.
    const Case cases[] = {
        // The sniper rifle and the railgun aim through their scopes, not down the sights.
        {0, true, false},   {2, true, false},   {3, false, false},  {17, false, false}, {4, true, false},
        {6, false, true},   {29, false, true},  {13, false, true},  {15, false, true},  {16, false, true},
        {11, false, false}, {21, false, false}, {22, false, false}, {25, false, false}, {26, false, false},
        {27, false, false}, {28, false, false},
    };
    World world;
    for (const Case& c : cases) {
        world.weapons.weaponId = c.id;
        EXPECT_EQ(world.canAimDownSights(), c.canAim) << c.id;
        EXPECT_EQ(world.holdsMeleeOrThrownWeapon(), c.meleeOrThrown) << c.id;
    }
    for (int id : {0, 29}) EXPECT_TRUE(isUsableWeaponId(id));
    for (int id : {-1, 94, 1000}) EXPECT_FALSE(isUsableWeaponId(id));
}
