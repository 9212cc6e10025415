// The held item's pose in the first-person view, as a pure function of what the
// World holds for it, and the small rules of the weapon sway the tests share.
#pragma once

#include <functional>

#include <glm/glm.hpp>

#include "weapons/WeaponTable.h"

// Everything the view model's pose reads. Points are in the item's model space;
// the blade vectors in camera space (x right, y up, z back).
struct ViewModelInput {
    glm::mat4 view{1.0f};
    int weaponId = 0;
    glm::vec3 grip{0.0f}, halfExtents{0.1f}, sight{0.0f}, laser{0.0f};
    float adsDistance = 0.22f;
    bool definition = false;   // a weapon definition file shapes the hold
    bool gangster = false;     // held sideways
    bool laserOn = false;      // the laser sight leads the aim
    bool lensSight = false;    // a magnifying optic is fitted
    float kickTime = -1.0f;    // s into the player's kick, -1 none
    float seatDip = 0.0f;      // m the item sinks while getting into a car
    float shotKick = 0.0f, aimAmount = 0.0f;
    float sprintBlend = 0.0f, dashBlend = 0.0f, vaultBob = 0.0f, slideBlend = 0.0f;
    float wallTilt = 0.0f, wallPushBack = 0.0f;
    glm::vec3 recoilOffset{0.0f}, recoilAngles{0.0f};  // the sway's springs; angles pitch, yaw, roll
    float cycleTime = -1.0f;
    int cycleWeapon = -1;
    float chainsawRev = 0.0f;
    bool chainsawCutting = false;
    glm::vec3 shake{0.0f, 1.0f, 0.0f};  // unit direction of this frame's chainsaw shake
    bool reloading = false, shellByShell = false;
    float reloadTime = 0.0f, reloadDuration = 1.0f;
    glm::vec3 bladeDirection{0.0f, 0.0f, -1.0f}, bladeUp{0.0f, 1.0f, 0.0f};  // of the melee swing
    glm::vec3 machetePull{0.0f};
    // The inspection's move of the camera-space pose; none leaves it alone.
    std::function<glm::mat4(const glm::mat4&)> inspect;
};

// The held item's world transform.
glm::mat4 viewModelTransform(const ViewModelInput& in);
bool isSwungWeapon(int weaponId);  // katana, bat, hammer, machete

// How heavy the weapon feels to the sway: 0.3 for melee, else by the model's length.
float swayWeight(const WeaponStats& row, const glm::vec3& halfExtents);
// The crosshair's gap standing still.
float restingSpread(const WeaponStats& row);
