// The weapons as the player sees and fits them: accessory fittings
// (weapons/world_accessories.cpp), the first-person geometry of each model and
// the weapons' meshes (weapons/world_weapon_data.cpp, player/body/).
#pragma once

#include <array>
#include <cstdint>

#include <glm/glm.hpp>

#include "render/Mesh.h"
#include "weapons/Accessory.h"
#include "weapons/WeaponTable.h"

// Weapon accessories: the accessory index in each slot of each weapon (-1 none)
// and where each slot sits on each weapon model (metres about its centre).
struct AccessoryFittings {
    AccessoryFittings() {
        for (auto& slots : fitted) slots.fill(-1);
    }
    std::array<std::array<int32_t, kAccessorySlots>, kWeaponCount> fitted;
    std::array<std::array<glm::vec3, kAccessorySlots>, kWeaponCount> mountPoints{};
};

// First-person geometry of each weapon's model, metres from its centre.
struct WeaponViewGeometry {
    std::array<glm::vec3, kWeaponCount> weaponHalfExtents{};
    std::array<glm::vec3, kWeaponCount> weaponGrip{};
    std::array<glm::vec3, kWeaponCount> weaponGripLeft{};
    std::array<glm::vec3, kWeaponCount> weaponMagazinePoint{};
    std::array<glm::vec3, kWeaponCount> weaponSightPoint{};
    std::array<float, kWeaponCount> weaponSightDistance{};
    std::array<glm::vec3, kWeaponCount> weaponLaserPoint{};
    std::array<glm::vec3, kWeaponCount> weaponChargingHandle{};
    int modelsBuilt = 0;  // times the 94 first-person models were (re)built
};

// Meshes of weapons and of the player's kicking leg that the small visuals draw
// (player body and weapons build them; an empty mesh draws nothing).
struct WeaponMeshes {
    // One per weapon model, made at its first draw: read them through
    // World::weaponModelMesh, which builds one asked for since.
    std::array<Mesh, kWeaponCount> byWeapon{};
    std::array<bool, kWeaponCount> asked{};        // asked for and not made yet
    std::array<int8_t, kWeaponCount> askedFinish{};  // the finish it was asked with
    Mesh held;            // the player's own weapon, with finish and blood
    Mesh sawBlade;
    Mesh crossbowBolt;
    Mesh minigunHousing;
    Mesh minigunBarrels;
    Mesh thigh, shin, foot;  // body parts 11, 12 and 13
};
