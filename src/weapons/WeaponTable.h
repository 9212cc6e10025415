// The weapon table: the one place where the behaviour numbers of every weapon
// live. 94 rows indexed by weapon id: rows 0..29 are the built-in weapons and
// tools, constants of the program; rows 30..93 are the places of the custom
// weapons that definition files fill once at start (the weapon data feature,
// which also may overwrite a built-in row). After start-up nothing writes it.
//
// Invariants, checked by the tests: `id` equals the row index in every row; the
// built-in rows have `pellets` and `mag_size` of at least 1. Rows 30..93 stay
// empty (an empty name, their id, every number zero) until definitions fill them;
// then each is a copy of the pistol's row with an empty name unless a new
// weapon's definition gives it its base weapon's numbers (weapons/WeaponDefs.h).
//
// Readers: the trigger and the reload rule of the frame update, the kill feed,
// the window title and, later, the fire routine, the shot trace, the HUD and
// the shop. Field names are the keys by which definition files set them.
#pragma once

#include <array>
#include <cstdint>

constexpr int kWeaponCount = 94;       // 30 built in, 64 from definition files
constexpr int kBuiltInWeaponCount = 30;

struct WeaponStats {
    const char* name = "";       // Spanish display name, shown through `tr`
    int32_t id = 0;              // the row's own index
    float fire_interval = 0.0f;  // s between two shots
    int32_t pellets = 0;         // rays per shot; 2 or more is a scatter shot
    float spread = 0.0f;         // pellet cone radius per metre
    float crater = 0.0f;         // how easily a hit knocks terrain loose
    float penetration = 0.0f;    // above 100: heavy bullets
    float impulse = 0.0f;
    float stun = 0.0f;
    float gore = 0.0f;           // 0..1
    int32_t max_meat = 0;        // chunks one shot may knock off
    bool automatic = false;      // fires while held
    float recoil = 0.0f;
    int32_t sound = 0;           // Sfx id of the shot
    bool projectile = false;     // launches or throws something, traces no pellets
    int32_t mag_size = 0;
    int32_t reserve = 0;         // most reserve cartridges; -1 for the tools without ammunition
    float reload_time = 0.0f;    // a full reload; one cartridge when shell by shell
    bool shell_by_shell = false;
    bool melee = false;          // blades, clubs and fists: no magazine, no reload
};

// The table, read by id 0..93.
extern std::array<WeaponStats, kWeaponCount> weaponTable;

// The built-in design each row is based on: its own id for rows 0..29; for a
// custom row the base weapon of its definition (the weapon data feature sets
// it; 0, the pistol, until then). The trigger reads it through `WeaponRowInfo`.
extern std::array<int32_t, kWeaponCount> weaponDesign;

// Both tables back as the program starts: the built-in rows, rows 30..93 empty,
// each design its own id. What definitions did to them is gone.
void resetWeaponRows();

// The row of an id, or null outside 0..93.
const WeaponStats* findWeaponRow(int id);

// The keys of the built-in weapons, "pistol" ... "machete": the texts by which
// files, the command line and definitions name them. The key functions of the
// definition registry (weapons/WeaponDefs.h) are their readers.
extern const std::array<const char*, kBuiltInWeaponCount> kBuiltInWeaponKeys;
