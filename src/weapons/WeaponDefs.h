// Weapon and accessory definition files: players add weapons (and sights,
// muzzles, lights...) as plain text files. One file becomes one `WeaponDef`:
// three-language texts, the built-in weapon it replaces or that it is new, the
// row its numbers start from, a voxel drawing, the points where hands,
// magazine, muzzle, sight and laser sit, and any further "key = value" pairs.
//
// File format, one item a line ("#" starts a comment; keys are not case
// sensitive, colour IDs are):
//   slot = new | pistol | shotgun ...     base = rifle
//   name = ...  name_en = ...  name_ru = ...  desc = ...  category = ...
//   voxel = 0.012    noise = 0.05    size = X Y Z   (at most 96 x 96 x 256)
//   color ID wood|cloth|glass|metal r g b     (0..1, or 0..255 when any is above 1)
//   box x0 y0 z0 x1 y1 z1 ID    hole x0 y0 z0 x1 y1 z1
//   cyl x|y|z c1 c2 radius from to ID        vox x y z ID
//   grip_right = x y z (and grip_left, magazine, muzzle, stock, ads, laser,
//   charging_handle), ads_distance = m, hold = gangster
// Anything else is kept in `extras` for the stat keys of the weapon table and
// the accessory keys.
//
// The files come from players, so the parser trusts nothing: files over 4 MB
// are refused, lines over 4 KB skipped, drawing is clipped to the grid before
// any loop and has a work budget, numbers must be finite and fit their type,
// texts lose their control bytes, and a file reports its first few problems
// (the input they quote escaped and cut short, see app/shown_text.h) and then
// one line with how many more there were. Problems never stop the game: they
// are lines in `messages`.
//
// The registry reads the weapons folder once, on the first lookup; new weapons
// get the ids 30..93 in file-name order. Definitions live until the program
// ends, so the weapon table may point at their names.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "app/shown_text.h"
#include "voxel/VoxelModel.h"
#include "weapons/WeaponTable.h"

constexpr int kMaxNewWeapons = kWeaponCount - kBuiltInWeaponCount;  // 64
constexpr size_t kMaxDefFileBytes = 4u << 20;   // 4 MB
constexpr size_t kMaxDefLineBytes = 4u << 10;   // 4 KB
constexpr size_t kMaxDefMessages = kShownProblemsPerFile;  // then one line with the count of the rest
constexpr int kMaxDefGridX = 96, kMaxDefGridY = 96, kMaxDefGridZ = 256;

// The seven points of a definition, in the order of `WeaponDef::hasPoint`.
enum DefPoint : int { DefGripRight, DefGripLeft, DefMagazine, DefMuzzle, DefStock, DefAds, DefLaser, kDefPointCount };

// One definition file read into a record. Points are in voxels of the model's
// grid: x across, y up, z along the weapon with the muzzle toward z = 0.
struct WeaponDef {
    std::string path;        // as opened; names the file in every log line
    std::string key;         // new weapons only, set by the loader
    int32_t slot = -1;       // the weapon id it occupies; -1 none yet
    bool isNew = false;
    std::string name, name_en, name_ru;
    std::string category;
    std::string desc, desc_en, desc_ru;
    int32_t base = 2;        // built-in row a new weapon starts from (rifle)
    VoxelModel model;        // empty until "size"
    glm::vec3 grip_right{0.0f}, grip_left{0.0f}, magazine{0.0f}, muzzle{0.0f}, stock{0.0f}, ads{0.0f}, laser{0.0f};
    std::array<bool, kDefPointCount> hasPoint{};
    float ads_distance = -1.0f;  // m; -1 not given
    bool gangsterHold = false;   // "hold = gangster": held sideways
    glm::vec3 charging_handle{0.0f};
    bool hasChargingHandle = false;
    std::vector<std::pair<std::string, std::string>> extras;  // other keys, in file order
    std::vector<std::string> messages;                        // problems, in the order found
    int32_t voxelCount = 0;

    // The first extra value with exactly this key, or null.
    const std::string* findValue(std::string_view key) const;
    // The extra value's leading decimal number (0 when none or not finite), or
    // `fallback` when the key is absent.
    float number(std::string_view key, float fallback) const;
    // Three decimals "x y z" of the first extra pair with that key; false when
    // the key is absent or three finite numbers cannot be read.
    bool point(std::string_view key, glm::vec3& out) const;
    // The point by index (DefGripRight ...).
    const glm::vec3& pointAt(int which) const;
};

// ---------------------------------------------------------------------------
// Parsing
// ---------------------------------------------------------------------------
// Fills `def` (a default record) from the file. False when the file cannot be
// opened, is over 4 MB, has no "size" line or a voxel edge that is zero or
// negative; true otherwise, even with problems (they are in `def.messages`).
// Accessories skip the weapon checks at the end (grip and muzzle).
bool parseWeaponDef(const std::string& path, WeaponDef& def, bool isAccessory);
// The same for text already in memory; `def.path` is left as it is.
bool parseWeaponDefText(std::string_view text, WeaponDef& def, bool isAccessory);

// ASCII A..Z to a..z, other bytes unchanged.
std::string lowerCased(std::string_view text);
// "wood"/"madera" 11, "cloth"/"tela"/"rubber"/"goma" 8, "glass"/"vidrio"/
// "lens"/"lente" 27, anything else 12 (metal); not case sensitive.
uint8_t materialFromName(std::string_view name);
// The sight point of a model without an "ads" point, in voxels: above the top
// row of its middle part, toward the back.
glm::vec3 defaultAdsPoint(const VoxelModel& model);
// The id of a built-in key (already lower case), or -1.
int builtInWeaponId(std::string_view key);
// The key a new weapon gets from its file name ("Fusil Largo.txt" ->
// "fusil_largo"): the name without ".txt", lower-cased, with "_" for every
// white space, control byte, "=" and "#", so it reads back as itself from the
// loadout files. Empty when nothing is left.
std::string weaponKeyFromFileName(std::string_view fileName);

// ---------------------------------------------------------------------------
// The registry
// ---------------------------------------------------------------------------
class WeaponDefRegistry {
public:
    // Clears the registry and reads the ".txt" files of one folder (not
    // recursing, in byte-wise name order). Each line it reports is printed on
    // standard output when `print` is set, and kept in `log()`.
    void load(const std::string& folder, bool print);

    // The definition that holds an id (a new weapon, or one replacing a
    // built-in weapon), or null.
    const WeaponDef* byId(int id) const;
    const std::vector<const WeaponDef*>& inIdOrder() const { return inIdOrder_; }
    const std::vector<std::string>& log() const { return log_; }
    // Built-in keys, then the keys of the new weapons in id order, then
    // "custom" and a number N (30 + N below 94); -1 otherwise. Not case sensitive.
    int idFromKey(std::string_view text) const;
    // The built-in key, a new weapon's key, or "?".
    const char* keyName(int id) const;

private:
    void report(std::string line, bool print);

    std::vector<std::unique_ptr<WeaponDef>> owned_;
    std::array<const WeaponDef*, kWeaponCount> byId_{};
    std::vector<const WeaponDef*> inIdOrder_;
    std::vector<std::string> log_;
};

// The game's registry, read from the first existing "assets/weapons/",
// "../assets/weapons/" or the source tree's weapons folder. Loading also lets
// the weapon model builder draw the definitions' models. A forced load re-reads
// the folder and leaves the table to be filled again (forgetWeaponDefinitions).
void loadWeaponDefs(bool force);
// Null outside 0..93 or without a definition; loads the registry first.
const WeaponDef* weaponDef(int id);
// Every definition in id order; loads the registry first.
const std::vector<const WeaponDef*>& weaponDefList();
// The built-in key for 0..29 (without loading); else the registry's key or "?".
const char* weaponKeyName(int id);
// The id of a key; does not load the registry, so before the first load only
// built-in keys and the "custom" form are found.
int weaponIdFromKey(std::string_view text);
// 0..29, and 30..93 when a definition holds the id.
bool isUsableWeaponId(int id);

// ---------------------------------------------------------------------------
// Definitions in the weapon table
// ---------------------------------------------------------------------------
// Prepares rows 30..93 as copies of the pistol's with an empty name, gives new
// weapons their base row (neither melee nor a projectile), names and their
// translations, and applies every definition's stat keys. Reported lines are
// appended to `log` (and printed when `print` is set). `design` gets each new
// weapon's base id.
void applyDefinitionsToTable(std::array<WeaponStats, kWeaponCount>& table, std::array<int32_t, kWeaponCount>& design,
                             const std::vector<const WeaponDef*>& defs, std::vector<std::string>& log, bool print);
// Once per run, during the World's set-up: the game's registry into `weaponTable`.
void applyWeaponDefinitions();
// The table back to its built-in rows (resetWeaponRows), so the next
// applyWeaponDefinitions() applies the registry again. A forced re-read of the
// weapons folder does this first: the table points at the names of the
// definitions it drops.
void forgetWeaponDefinitions();

// ---------------------------------------------------------------------------
// Export of the built-in weapons
// ---------------------------------------------------------------------------
// The definition text of a model: a palette of its colours, the points and
// boxes that cover its voxels. `key` names the slot.
std::string weaponFileText(const VoxelModel& model, std::string_view key, const glm::vec3& gripRight,
                           const glm::vec3& gripLeft, const glm::vec3& magazine);
// Writes the model of a weapon id as a definition file (atomically). False
// when the model has no voxel or the file cannot be written.
bool exportWeaponFile(const std::string& path, int id, const glm::vec3& gripRight, const glm::vec3& gripLeft,
                      const glm::vec3& magazine);
// "--exportguns FOLDER": the 30 built-in weapons, one "ok"/"ERROR" line each.
// Returns the exit code: 0 when all were written, 1 otherwise.
int runWeaponExport(const std::string& folder);
