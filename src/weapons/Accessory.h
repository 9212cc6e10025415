// Weapon accessories: muzzle devices (slot 0), optics (1), under-barrel grips (2)
// and side devices such as lasers (3). Each is a definition file of the weapons'
// format (WeaponDefs.h) with a few keys of its own: "type" (required), "mount",
// "zoom", "scope", "sound_volume", "recoil_mul", "spread_mul", "ads_speed",
// "flash", "reticle", "lens_min" / "lens_max". The World keeps the loaded list,
// which accessory sits in which slot of which weapon and where each slot sits on
// each weapon model (weapons/world_accessories.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "render/Mesh.h"
#include "weapons/WeaponDefs.h"

constexpr int kAccessorySlots = 4;
constexpr int kMaxAccessoryFiles = 256;
constexpr float kDefaultOpticAdsDistance = 0.26f;

// Multiplier kinds of an accessory, as the fire routine and the view ask for them.
enum AccessoryKind : int { kAccSoundVolume = 0, kAccNoise = 1, kAccRecoil = 2, kAccSpread = 3, kAccAimSpeed = 4 };

// One loaded accessory; its index in the World's list identifies it.
struct Accessory {
    std::string key;   // the file name without folder and ".txt" (case kept, see accessoryKeyFromFileName)
    std::string name;  // the definition's name, or the key
    int32_t type = -1; // slot 0..3
    WeaponDef def;     // the parsed file, model included
    Mesh mesh;         // uploaded once; empty in a World without a GL context
    // Metres about the centre of the accessory's own model.
    glm::vec3 mount{0.0f}, sight{0.0f}, gripLeft{0.0f}, laser{0.0f};
    bool hasSight = false, hasGripLeft = false, hasLaser = false;
    bool scope = false;
    bool flash = true;
    float adsDistance = kDefaultOpticAdsDistance;
    float zoom = 1.0f;
    float soundVolume = 1.0f, noise = 1.0f, recoilMul = 1.0f, spreadMul = 1.0f, adsSpeed = 1.0f;
    int32_t reticle = 0;  // 0 none, 1 dot, 2 holo, 3 cross
    bool hasLens = false;
    glm::vec3 lensMin{0.0f}, lensMax{0.0f};

    // The multiplier of a kind (AccessoryKind); 1 outside 0..4.
    float multiplier(int kind) const;
};

// "muzzle"/"boca" 0, "optic"/"mira" 1, "underbarrel"/"grip"/"bajo" 2,
// "side"/"laser"/"costado" 3, anything else -1 (case-sensitive).
int accessoryTypeFromName(std::string_view text);

// The key of an accessory file: the name without folder and ".txt", case kept,
// with "_" for every white space, control byte, "=" and "#", so that it reads back
// from the choices file as one word. "_" when nothing is left.
std::string accessoryKeyFromFileName(std::string_view path);

// A point of a model in voxel units to metres about the model's centre.
glm::vec3 voxelToModelMetres(const glm::vec3& p, const VoxelModel& model);

// Reads one accessory file (everything but its mesh). The lines it reports are
// appended to `log`. False when the accessory is dropped: the file cannot be read,
// has no voxel, or its "type" is missing or unknown.
bool readAccessoryFile(const std::string& path, Accessory& out, std::vector<std::string>& log);
// The same from a definition already parsed (its path names it in the lines).
bool accessoryFromDefinition(WeaponDef def, Accessory& out, std::vector<std::string>& log);

// Whether a weapon id takes an accessory in that slot: never for ids outside 0..93
// or not usable, melee and projectile rows, the flamethrower, minigun, molotov,
// knives, mines, freezer, physics gun, spray paint, lasso and sling; the pistol has
// no under-barrel slot, the sniper rifle and the railgun no optic; a definition's
// "allow_muzzle" / "allow_optic" / "allow_under" / "allow_side" 0 closes that slot,
// its "allow_attachment" 0 every slot.
bool weaponAllowsAttachment(int weapon, int slot);
// The same rule over a given table row and definition (null: none).
bool attachmentAllowed(int weapon, const WeaponStats& row, const WeaponDef* def, int slot);

// Where slots 0..2 sit on a weapon model, metres about its centre; slot 3 is the
// laser point. sight, grip and laser are the weapon's view points (metres); `def`
// (may be null) gives "mount_muzzle", "mount_optic", "mount_under" and "muzzle".
// A model without voxels gives four zero points.
std::array<glm::vec3, kAccessorySlots> weaponMountPoints(const VoxelModel& model, const glm::vec3& sight,
                                                         const glm::vec3& grip, const glm::vec3& laser,
                                                         const WeaponDef* def);

// The id the gun preview tool shows for a name: the key lookup (built-in keys in
// lower case, definition keys, "customN"), then every definition whose file path
// contains the name (case-sensitive) overrides it, the last (highest id) winning.
// -1 when nothing matches or the name is empty.
int previewWeaponId(std::string_view name, const std::vector<const WeaponDef*>& defs);
