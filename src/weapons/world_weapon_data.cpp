// What the World reads of the weapon definitions: the table filled at set-up,
// the sight point of a model, a definition's points for the first-person view
// and for people's hands, and the aiming queries of the held weapon.
#include <array>

#include "weapons/WeaponDefs.h"
#include "world/World.h"

namespace {

// A definition's points as the view geometry reads them; built once, since
// the registry never changes after it is read.
const std::array<std::optional<WeaponPointKeys>, kWeaponCount>& definitionPointKeys() {
    static const auto keys = [] {
        std::array<std::optional<WeaponPointKeys>, kWeaponCount> out;
        for (const WeaponDef* def : weaponDefList()) {
            WeaponPointKeys k;
            const auto given = [def](int which) -> std::optional<glm::vec3> {
                if (!def->hasPoint[size_t(which)]) return std::nullopt;
                return def->pointAt(which);
            };
            k.gripRight = given(DefGripRight);
            k.gripLeft = given(DefGripLeft);
            k.magazine = given(DefMagazine);
            k.ads = given(DefAds);
            k.adsDistance = def->ads_distance;
            k.laser = given(DefLaser);
            if (def->hasChargingHandle) k.chargingHandle = def->charging_handle;
            out[size_t(def->slot)] = k;
        }
        return out;
    }();
    return keys;
}

// The hand anchors of definitions that place the right hand.
const std::array<std::optional<WeaponGripAnchors>, kWeaponCount>& definitionGripAnchors() {
    static const auto anchors = [] {
        std::array<std::optional<WeaponGripAnchors>, kWeaponCount> out;
        for (const WeaponDef* def : weaponDefList()) {
            if (!def->hasPoint[DefGripRight]) continue;
            WeaponGripAnchors a;
            a.grid = glm::ivec3(def->model.nx, def->model.ny, def->model.nz);
            a.voxelSize = def->model.voxelSize;
            a.grip = def->grip_right;
            if (def->hasPoint[DefGripLeft]) a.support = def->grip_left;
            if (def->hasPoint[DefMuzzle]) a.muzzle = def->muzzle;
            if (def->hasPoint[DefStock]) a.stock = def->stock;
            out[size_t(def->slot)] = a;
        }
        return out;
    }();
    return anchors;
}

bool isThrownWeapon(int id) { return id == 13 || id == 15 || id == 16; }

}  // namespace

void World::applyWeaponDefinitions() { ::applyWeaponDefinitions(); }

glm::vec3 World::defaultAdsPoint(const VoxelModel& model) const { return ::defaultAdsPoint(model); }

const WeaponPointKeys* World::weaponPointKeys(int weaponId) const {
    if (weaponId < 0 || weaponId >= kWeaponCount) return nullptr;
    const std::optional<WeaponPointKeys>& k = definitionPointKeys()[size_t(weaponId)];
    return k ? &*k : nullptr;
}

const WeaponGripAnchors* World::weaponGripAnchors(int weaponId) const {
    if (weaponId < 0 || weaponId >= kWeaponCount) return nullptr;
    const std::optional<WeaponGripAnchors>& a = definitionGripAnchors()[size_t(weaponId)];
    return a ? &*a : nullptr;
}

bool World::holdsMeleeOrThrownWeapon() const {
    const int id = weapons.weaponId;
    const WeaponStats* row = findWeaponRow(id);
    return id != 22 && row != nullptr && (row->melee || isThrownWeapon(id));
}

bool World::canAimDownSights() const {
    const int id = weapons.weaponId;
    if (holdsMeleeOrThrownWeapon() || aimsThroughScope()) return false;
    switch (id) {
        case 11: case 21: case 22: case 25: case 26: case 27: case 28: return false;  // minigun and the tools
        default: break;
    }
    return !player.humanShield;
}

// The weapon table's name of a row (empty outside the table or for an unfilled
// custom row): the per-weapon kill counter is keyed on it.
std::string World::weaponTableName(int weaponId) const {
    const WeaponStats* row = findWeaponRow(weaponId);
    return row != nullptr && row->name != nullptr ? std::string(row->name) : std::string();
}
