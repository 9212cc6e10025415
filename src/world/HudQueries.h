// What the HUD asks of the World (world/world_hud_queries.cpp): the held
// weapon's figures and the radar's marks.
#pragma once

#include <array>
#include <string>

#include <glm/glm.hpp>

#include "weapons/WeaponTable.h"

// What the HUD shows of the held weapon (world/world_hud_queries.cpp).
struct WeaponHud {
    std::string name;         // translated
    int magazine = 0;
    int capacity = 0;
    int reserve = 0;          // -1 unlimited
    float reloadProgress = -1.0f;  // 0..1 while reloading, -1 otherwise
    int grenades = 0;         // -1 unlimited
    std::array<bool, kWeaponCount> owned{};
    int weaponId = 0;
    bool noAmmoCounter = false;  // melee weapons and the tools show no cartridges
};

// One mark on the radar, relative to the player's flattened view.
enum RadarKind { RadarHostile = 0, RadarDog, RadarAlly, RadarOther, RadarVehicle, RadarBoss, RadarGunship, RadarCheckpoint };
struct RadarBlip {
    float side = 0.0f;    // m to the right
    float ahead = 0.0f;   // m along the view
    int kind = RadarOther;
    float height = 0.0f;  // m above the player
};

// A point another feature puts on the radar (dogs, the boss, the gunship, the race's checkpoint), with its kind.
struct RadarPoint {
    glm::vec3 position{0.0f};
    int kind = RadarOther;
};
