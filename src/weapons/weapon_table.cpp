// The weapon table's 30 built-in rows (see WeaponTable.h) and the World's view
// of a row (`World::weaponRow`, what the loadout, the trigger and the aim read).
#include "weapons/WeaponTable.h"

#include "audio/Sfx.h"
#include "weapons/WeaponDefs.h"
#include "world/World.h"

namespace {

// Holds the built-in weapon rows as constants and copies them into two writable globals,
// weaponTable and weaponDesign, which share one index, the weapon id. makeTable and makeDesigns
// build fresh copies both at start-up and in resetWeaponRows, so a reset undoes what was written
// to the globals in between. findWeaponRow is the range check on an id, and World::weaponRow goes
// through it before it condenses a row and its design into the fields the World's rules read. A
// change that touches a row's origin has to touch both arrays, or the kind a weapon reports no
// longer matches its numbers.
constexpr int32_t sfx(Sfx id) { return static_cast<int32_t>(id); }

// name, id, fire_interval, pellets, spread, crater, penetration, impulse, stun,
// gore, max_meat, automatic, recoil, sound, projectile, mag_size, reserve,
// reload_time, shell_by_shell, melee
constexpr std::array<WeaponStats, kBuiltInWeaponCount> kBuiltInRows = {{
    {"Pistola", 0, 0.16f, 1, 0.004f, 1.7f, 14, 22, 0.45f, 0.5f, 14, false, 0.06f, sfx(Sfx::pistol_shot), false, 12, 96, 1.4f, false, false},
    {"Escopeta", 1, 0.75f, 9, 0.06f, 1.35f, 8, 10, 0.18f, 0.45f, 5, false, 0.14f, sfx(Sfx::shotgun_shot), false, 6, 36, 0.5f, true, false},
    {"Rifle", 2, 0.085f, 1, 0.012f, 1.6f, 22, 16, 0.3f, 0.45f, 10, true, 0.035f, sfx(Sfx::rifle_shot), false, 30, 180, 2.1f, false, false},
    {"Francotirador", 3, 1.1f, 1, 0.0f, 2.9f, 200, 70, 2.0f, 0.6f, 30, false, 0.25f, sfx(Sfx::sniper_shot), false, 5, 25, 2.6f, false, false},
    {"Lanzagranadas", 4, 0.9f, 1, 0, 0, 0, 0, 0, 0, 0, false, 0.18f, sfx(Sfx::launcher_shot), true, 1, 8, 1.8f, false, false},
    {"Lanzallamas", 5, 0.035f, 1, 0, 0, 0, 0, 0, 0, 0, true, 0.0f, sfx(Sfx::flamethrower), false, 200, 600, 2.4f, false, false},
    {"Katana", 6, 0.42f, 1, 0, 0, 0, 9, 1.2f, 0.6f, 10, false, 0.0f, sfx(Sfx::katana_swing), false, 1, 0, 0.0f, false, true},
    {"Motosierra", 7, 0.045f, 1, 0, 1.5f, 3, 2.5f, 0.5f, 0.3f, 2, true, 0.0f, sfx(Sfx::chainsaw_cut), false, 1, 0, 0.0f, false, true},
    {"Bate", 8, 0.55f, 1, 0, 1.7f, 2, 40, 3.0f, 0.35f, 6, false, 0.0f, sfx(Sfx::blunt_swing), false, 1, 0, 0.0f, false, true},
    {"Martillo", 9, 0.85f, 1, 0, 2.4f, 3.5f, 34, 3.5f, 0.5f, 9, false, 0.0f, sfx(Sfx::blunt_swing), false, 1, 0, 0.0f, false, true},
    {"Doble caño", 10, 0.22f, 12, 0.075f, 1.5f, 9, 16, 0.3f, 0.5f, 7, false, 0.3f, sfx(Sfx::double_barrel), false, 2, 40, 1.5f, false, false},
    {"Minigun", 11, 0.03f, 1, 0.028f, 1.5f, 20, 13, 0.3f, 0.45f, 8, true, 0.012f, sfx(Sfx::minigun_fire), false, 250, 750, 4.0f, false, false},
    {"Ballesta", 12, 1.0f, 1, 0, 0, 0, 0, 0, 0, 0, false, 0.08f, sfx(Sfx::crossbow_shot), true, 1, 20, 1.3f, false, false},
    {"Molotov", 13, 0.9f, 1, 0, 0, 0, 0, 0, 0, 0, false, 0.0f, sfx(Sfx::blunt_swing), true, 1, 12, 0.7f, false, false},
    {"Arpon", 14, 0.5f, 1, 0, 0, 0, 0, 0, 0, 0, false, 0.1f, sfx(Sfx::harpoon_fire), true, 1, 30, 0.9f, false, false},
    {"Cuchillos", 15, 0.35f, 1, 0, 0, 0, 0, 0, 0, 0, false, 0.0f, sfx(Sfx::katana_swing), true, 5, 15, 0.6f, false, false},
    {"Minas", 16, 0.8f, 1, 0, 0, 0, 0, 0, 0, 0, false, 0.0f, sfx(Sfx::grenade_pin), true, 1, 8, 0.6f, false, false},
    {"Railgun", 17, 1.3f, 1, 0, 3.5f, 400, 70, 3.0f, 0.75f, 40, false, 0.4f, sfx(Sfx::railgun_fire), false, 4, 20, 2.8f, false, false},
    {"Lanzasierras", 18, 0.55f, 1, 0, 0, 0, 0, 0, 0, 0, false, 0.15f, sfx(Sfx::sawblade_fire), true, 6, 30, 2.0f, false, false},
    {"Singularidad", 19, 1.4f, 1, 0, 0, 0, 0, 0, 0, 0, false, 0.2f, sfx(Sfx::launcher_shot), true, 1, 6, 2.4f, false, false},
    {"Congelador", 20, 0.035f, 1, 0, 0, 0, 0, 0, 0, 0, true, 0.0f, sfx(Sfx::freeze_spray), false, 200, 600, 2.4f, false, false},
    {"Physgun", 21, 0.1f, 1, 0, 0, 0, 0, 0, 0, 0, false, 0.0f, sfx(Sfx::grenade_pin), false, 1, -1, 0.0f, false, false},
    {"Puños", 22, 0.26f, 1, 0, 1.1f, 1, 9, 1.2f, 0.2f, 1, false, 0.0f, sfx(Sfx::blunt_swing), false, 1, 0, 0.0f, false, true},
    {"RPG-7", 23, 1.0f, 1, 0, 0, 0, 0, 0, 0, 0, false, 0.3f, sfx(Sfx::rpg_fire), true, 1, 6, 2.6f, false, false},
    {"Javelin", 24, 1.5f, 1, 0, 0, 0, 0, 0, 0, 0, false, 0.15f, sfx(Sfx::javelin_launch), true, 1, 3, 3.2f, false, false},
    {"Lanza", 25, 0.5f, 1, 0, 0, 0, 0, 0, 0, 0, false, 0.0f, sfx(Sfx::blunt_swing), true, 1, 10, 0.5f, false, false},
    {"Grafiti", 26, 0.1f, 1, 0, 0, 0, 0, 0, 0, 0, true, 0.0f, sfx(Sfx::spray_hiss), false, 1, -1, 0.0f, false, false},
    {"Lazo", 27, 0.1f, 1, 0, 0, 0, 0, 0, 0, 0, false, 0.0f, sfx(Sfx::blunt_swing), false, 1, -1, 0.0f, false, false},
    {"Honda", 28, 0.1f, 1, 0, 0, 0, 0, 0, 0, 0, false, 0.0f, sfx(Sfx::blunt_swing), false, 1, -1, 0.0f, false, false},
    {"Machete", 29, 0.45f, 1, 0, 1.6f, 2, 14, 0.55f, 0.5f, 6, false, 0.0f, sfx(Sfx::katana_swing), false, 1, 0, 0.0f, false, true},
}};

// Ids from kBuiltInWeaponCount up start as default-constructed rows, so an id in range has a row
// to read even before custom weapons are applied.
std::array<WeaponStats, kWeaponCount> makeTable() {
    std::array<WeaponStats, kWeaponCount> table{};
    for (int id = 0; id < kWeaponCount; ++id) {
        // The constant array ends at kBuiltInWeaponCount, so the comparison has to come before the
        // index: id 29 copies the Machete row, id 30 takes an empty one.
        table[size_t(id)] = id < kBuiltInWeaponCount ? kBuiltInRows[size_t(id)] : WeaponStats{};
        // Written after the copy, because a default row does not carry its own index. For the
        // built-in rows it repeats the number in the constant, so index and id agree over the
        // whole table.
        table[size_t(id)].id = id;
    }
    return table;
}

// A built-in weapon is its own design. Custom slots stay at 0 from the value-initialised array
// until a definition with a base claims them: designs[17] is 17, designs[40] is 0.
std::array<int32_t, kWeaponCount> makeDesigns() {
    std::array<int32_t, kWeaponCount> designs{};
    for (int id = 0; id < kBuiltInWeaponCount; ++id) designs[size_t(id)] = id;
    return designs;
}

}  // namespace

// Writable because definitions change rows after start-up. Static initialisers in other source
// files cannot count on these two being filled yet.
std::array<WeaponStats, kWeaponCount> weaponTable = makeTable();
std::array<int32_t, kWeaponCount> weaponDesign = makeDesigns();

// Assigns into the existing arrays, so a pointer from findWeaponRow stays valid but shows the
// built-in values again, and custom slots go back to empty rows with design 0.
void resetWeaponRows() {
    weaponTable = makeTable();
    weaponDesign = makeDesigns();
}

// The answer points into the live table, so it shows later edits to the row; an id outside
// 0..kWeaponCount - 1 gives nullptr, which callers have to test.
const WeaponStats* findWeaponRow(int id) {
    if (id < 0 || id >= kWeaponCount) return nullptr;
    return &weaponTable[size_t(id)];
}

// What the World's rules read of a row. Outside 0..93: the answer of an empty row.
WeaponRowInfo World::weaponRow(int weaponId) const {
    // The null test also covers the direct index into weaponDesign below: a row that was found
    // proves that weaponId is in range.
    const WeaponStats* row = findWeaponRow(weaponId);
    if (row == nullptr) return {};
    WeaponRowInfo info;
    info.magSize = row->mag_size;
    // Both conditions matter: Pistola (reserve 96) uses ammo, Katana is melee, and Physgun is not
    // melee but has reserve -1, so neither of those does.
    info.usesAmmo = !row->melee && row->reserve > 0;
    // An unclaimed custom slot has a row too, so the row alone cannot tell whether a definition
    // stands behind the id.
    info.hasDefinition = weaponDef(weaponId) != nullptr;
    info.melee = row->melee;
    info.name = row->name;
    // The design, not the id: a custom weapon in slot 35 built on Rifle reports 2, while Rifle
    // itself also reports 2.
    info.kind = weaponDesign[size_t(weaponId)];
    info.automatic = row->automatic;
    info.projectile = row->projectile;
    info.shellByShell = row->shell_by_shell;
    return info;
}
