// How the player's weapons look and which the number keys hold: the paint
// finish and the blood on a weapon's voxel model, the loadout file's reader,
// and the swing plane of a melee weapon over its swing and combo.
#pragma once

#include <array>
#include <functional>
#include <string_view>

#include <glm/glm.hpp>

class VoxelModel;

constexpr int kWeaponFinishCount = 12;
// The finishes as the options list them, index 0 "Normal".
extern const std::array<const char*, kWeaponFinishCount> kWeaponFinishNames;

// Recolours every voxel with a material: the finish (0 leaves the colours;
// out-of-range finishes count as 0), then the blood of `bloodTenths` (0..10)
// gathering toward the muzzle at z = 0.
void paintWeaponModel(VoxelModel& model, int weaponId, int finish, int bloodTenths);

// Reads a loadout file's text into nine slots: "v3" then nine keys, "v2" then
// nine ids, or a headerless list of nine old ids (above 20 raised by one).
// All or nothing: a short or garbled text returns false and leaves `slots` as
// they were. `usable` says whether an id has a weapon (built-in or defined).
bool parseLoadout(std::string_view text, std::array<int, 9>& slots, const std::function<bool(int)>& usable);

// The swing plane of a melee swing in camera space: the blade sweeps from
// almost along `axis` through `forward` to the other side.
struct MeleeSwingPlane {
    glm::vec3 axis{0.0f};
    glm::vec3 forward{0.0f, 0.0f, -1.0f};
    glm::vec3 blade{0.0f};
    glm::vec3 normal{0.0f};
    float angle = 0.0f;  // radians
};
float meleeSwingLength(int weaponId);
// `swingTimer` below 0: at rest. `pullOut` > 0 with a stuck blade turns the axis
// toward the next step's; `stuckAngle` (when `stuck`) replaces the swing angle.
MeleeSwingPlane meleeSwingPlane(int weaponId, int comboStep, float swingTimer, bool stuck = false, float stuckAngle = 0.0f,
                                float pullOut = 0.0f);
