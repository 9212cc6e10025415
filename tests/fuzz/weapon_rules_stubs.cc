// The weapon table and registry as the accessory reader's slot rules see
// them: the reader itself never calls them, and linking the real ones would
// bring the whole game.
#include "weapons/Accessory.h"
#include "weapons/WeaponDefs.h"

std::array<WeaponStats, kWeaponCount> weaponTable{};
const WeaponDef* weaponDef(int) { return nullptr; }
int weaponIdFromKey(std::string_view) { return -1; }
bool isUsableWeaponId(int) { return false; }
