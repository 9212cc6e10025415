// The player's weapon bookkeeping that modes and menus call: the wave shop's
// purchase, the police raid's loadout and the number-key slots.
#include <algorithm>
#include <array>

#include "audio/Audio.h"
#include "weapons/WeaponDefs.h"
#include "world/ShopItems.h"
#include "world/World.h"

// A row's position is its item number: the price lookup, the purchase and the row constants below
// all index by it, so a row that moves must take its constant along.
const std::array<ShopItem, kShopItemCount> shopItems = {{
    {"Municion", "Llena la reserva de todas tus armas y +2 granadas", 250},
    {"Chaleco", "+50 de blindaje (se come el 60% del daño)", 400},
    {"Botiquin", "Vida al maximo", 200},
    {"Torreta", "Una torreta para plantar con U", 600},
    {"Bombardeo", "Un bombardeo para pedir con M", 900},
    {"Escopeta", "Escopeta de bomba", 300},
    {"Doble caño", "Dos cartuchos a quemarropa", 500},
    {"Rifle", "Automatico, 30 balas", 400},
    {"Minigun", "250 balas de pura destruccion", 1500},
    {"Lanzagranadas", "Explosivos de a uno", 1000},
    {"Molotov x3", "Fuego en botella", 350},
    {"Railgun", "Perfora paredes y a todos en la linea", 1800},
    {"Barricadas x2", "Tablones para trabar puertas (tecla I)", 300},
    {"Lanzasierras", "Sierras que cortan miembros y rebotan", 1200},
    {"Singularidad", "Agujeros negros portatiles", 2500},
    {"Congelador", "Estatuas de hielo que se rompen", 1600},
}};

namespace {

// Only the rows whose effect is coded in the purchase switch; the others reach its default case
// and get what they grant from the weapon branch.
enum ShopRowId {
    ItemAmmunition = 0,
    ItemVest = 1,
    ItemMedkit = 2,
    ItemTurret = 3,
    ItemAirStrike = 4,
    ItemMolotovs = 10,
    ItemBarricades = 12,
};
constexpr int kMolotov = 13;
constexpr int kFists = 22;
constexpr int kRifle = 2;
constexpr int kMaxGrenades = 5;

}  // namespace

// A gun a raid may hand out: a known weapon, no blade, club, thrown weapon or tool.
bool raidLoadoutAllowed(int id) {
    // The id test comes first because the table lookup needs a valid index.
    if (!isUsableWeaponId(id) || weaponTable[size_t(id)].melee) return false;
    return id != 13 && id != 15 && id != 16 && (id < 25 || id > 28);
}

int World::shopItemPrice(int item) {
    return item >= 0 && item < kShopItemCount ? shopItems[size_t(item)].price : 0;
}

bool World::buyShopItem(int item) { return buyShopItem(item, waveStatusOrNull()); }

// Every refusal comes before the first change, so a false result means that no points were spent
// and nothing was handed out.
bool World::buyShopItem(int item, WaveStatus* wave) {
    // Item range and null are tested before the price and the wave are read. Points equal to the
    // price are enough.
    if (item < 0 || item >= kShopItemCount || wave == nullptr || !wave->active || wave->state != 0 || player.dead ||
        wave->points < shopItems[size_t(item)].price)
        return false;
    const int weapon = shopItemWeapon(item);
    if (weapon >= 0 && weapons.ownedWeapons[size_t(weapon)]) return false;
    // A vest at 99 armour is still sold and adds only one point, as armour stops at 100.
    if ((item == ItemVest && player.armour >= 100.0f) || (item == ItemMedkit && player.hudHealth >= 100.0f)) return false;

    wave->points -= shopItems[size_t(item)].price;
    if (weapon >= 0) {
        const WeaponStats& row = weaponTable[size_t(weapon)];
        weapons.ownedWeapons[size_t(weapon)] = true;
        weapons.magazine[size_t(weapon)] = row.mag_size;
        // A negative reserve means unlimited and stays so. Otherwise half the table's reserve
        // replaces the old count, rounded down: 25 gives 12.
        if (weapons.reserve[size_t(weapon)] >= 0) weapons.reserve[size_t(weapon)] = row.reserve / 2;
        weapons.weaponId = weapon;
        weapons.reloading = false;
    }
    switch (item) {
        case ItemAmmunition:
            for (int id = 0; id < kWeaponCount; ++id)
                if (weapons.ownedWeapons[size_t(id)] && weapons.reserve[size_t(id)] >= 0)
                    weapons.reserve[size_t(id)] = weaponTable[size_t(id)].reserve;
            // Unlimited grenades stay negative; 4 become 5, not 6.
            if (weapons.grenades >= 0) weapons.grenades = std::min(weapons.grenades + 2, kMaxGrenades);
            break;
        case ItemVest: player.armour = std::min(player.armour + 50.0f, 100.0f); break;
        case ItemMedkit: player.hudHealth = 100.0f; break;
        case ItemTurret: weapons.turretStock += 1; break;
        case ItemAirStrike: weapons.airStrikeStock += 1; break;
        case ItemMolotovs:
            weapons.ownedWeapons[kMolotov] = true;
            weapons.magazine[kMolotov] = 1;
            // From an empty stock this gives two in reserve beside the one in the magazine, unless
            // the table's reserve is lower.
            weapons.reserve[kMolotov] =
                std::min(std::max(weapons.reserve[kMolotov], 0) + 2, weaponTable[kMolotov].reserve);
            break;
        case ItemBarricades: weapons.barricadeStock += 2; break;
        default: break;
    }
    if (audio) audio->play(Sfx::gun_cock, std::nullopt, 0.9f, 0.05f, 1.0f);
    addStat("compras", nullptr);
    return true;
}

// Strips everything first, then hands out the raid's list, so the ownership flags can double as
// the test for duplicates.
void World::applyRaidLoadout() {
    for (int id = 0; id < kWeaponCount; ++id) {
        weapons.ownedWeapons[size_t(id)] = false;
        weapons.magazine[size_t(id)] = weaponTable[size_t(id)].mag_size;
        weapons.reserve[size_t(id)] = 0;
    }
    // Set before the list is read, so fists listed there count as owned and take up no slot.
    weapons.ownedWeapons[kFists] = true;
    // Saved once only: a second call while the flag is set would otherwise overwrite the player's
    // own slots with the raid's.
    if (!weapons.slotsSaved) {
        weapons.savedWeaponSlots = weapons.weaponSlots;
        weapons.slotsSaved = true;
    }
    weapons.weaponSlots.fill(-1);

    int nextSlot = 0;
    for (const int id : weapons.raidWeapons) {
        if (!raidLoadoutAllowed(id) || weapons.ownedWeapons[size_t(id)]) continue;
        const WeaponStats& row = weaponTable[size_t(id)];
        weapons.ownedWeapons[size_t(id)] = true;
        const int fiveMagazines = row.mag_size * 5;
        // Five magazines, or the table's reserve if that is positive and smaller. With 30 rounds a
        // magazine, a table reserve of 90 gives 90, while 0 or -1 gives 150.
        weapons.reserve[size_t(id)] = row.reserve > 0 && row.reserve < fiveMagazines ? row.reserve : fiveMagazines;
        weapons.weaponSlots[size_t(nextSlot++)] = id;
    }
    // With no weapon accepted, slot 0 would still hold -1 and become the weapon in hand.
    if (nextSlot == 0) {
        weapons.ownedWeapons[kRifle] = true;
        weapons.reserve[kRifle] = 150;
        weapons.weaponSlots[0] = kRifle;
    }
    weapons.weaponId = weapons.weaponSlots[0];
    weapons.grenades = 4;
    weapons.reloading = false;
}

void World::setWeaponSlot(int slot, int weaponId) {
    if (slot < 0 || slot >= kWeaponSlotCount || weaponId < -1 || weaponId >= kWeaponCount) return;
    // A weapon sits in one slot at most: moving it from slot 0 to slot 3 leaves -1 in slot 0.
    // Clearing comes before the assignment, so setting the same slot again keeps the weapon. A
    // weaponId of -1 just empties the slot.
    if (weaponId >= 0)
        for (int& held : weapons.weaponSlots)
            if (held == weaponId) held = -1;
    weapons.weaponSlots[size_t(slot)] = weaponId;
}
