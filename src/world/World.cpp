// World construction, destruction and the small queries of the World object.
#include "world/World.h"

#include <array>

#include "app/localization.h"

World::World() = default;

// Members go in reverse order of declaration. Bodies were released by
// `shutdown`; a World that was never initialised makes no physics call here.
World::~World() = default;

bool World::isDynamicBody(BodyId id) const {
    return id != kInvalidBodyId && physics.isDynamic(id);
}

// ---------------------------------------------------------------------------
// Wave shop
// ---------------------------------------------------------------------------
namespace {

// The weapon each shop item sells (-1: not a weapon).
constexpr std::array<int, kShopItemCount> kShopItemWeapons = {
    -1, -1, -1, -1, -1, 1, 10, 2, 11, 4, -1, 17, -1, 18, 19, 20,
};

constexpr int kBodyArmourItem = 1;
constexpr int kFirstAidItem = 2;

}  // namespace

int World::shopItemWeapon(int item) {
    if (item < 0 || item >= kShopItemCount) return -1;
    return kShopItemWeapons[item];
}

bool World::shopItemOwned(int item) const {
    if (item == kBodyArmourItem) return player.armour >= 100.0f;
    if (item == kFirstAidItem) return player.hudHealth >= 100.0f;
    const int weapon = shopItemWeapon(item);
    return weapon >= 0 && weapons.ownedWeapons[weapon];
}

// ---------------------------------------------------------------------------
// Queries of the shell (window title, rich presence)
// ---------------------------------------------------------------------------
// The drone mission joins the World with its own work; until then its answer
// is that of an empty map. The particle counts are the particle system's
// (destruction/world_particles.cpp), the people's count lives with them
// (people/world_people.cpp).
// The held weapon's name from the weapon table, translated.
const char* World::weaponName() const {
    const WeaponStats* row = findWeaponRow(weapons.weaponId);
    return row != nullptr ? tr(row->name) : "";
}
int World::objectCount() const { return int(objects.size()); }

int World::countGlassPanes() const {
    int panes = 0;
    for (const VoxelObjectPtr& object : objects) panes += object && !object->destroyed && object->glassPane ? 1 : 0;
    return panes;
}
