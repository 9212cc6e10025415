// Accessory files, the slot rules of the weapons and where each slot sits on a
// weapon model: everything of the accessories that does not need the World.
#include "weapons/Accessory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The format with its first "%s" replaced by `a` and the second by `b`. Built
// as a string, not in a fixed buffer, so a long line is never cut inside a
// character.
std::string line(std::string_view format, const std::string& a, const std::string& b = {}) {
    // Only the format is scanned, so a "%s" inside a path or message is copied as plain text. A
    // third "%s" in the format stays as it is.
    std::string out;
    int used = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's' && used < 2) {
            out += used++ == 0 ? a : b;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

// Multipliers come from players' files: finite (the parser's numbers are) and kept
// in a range where a shot still sounds, kicks and spreads.
float multiplierKey(const WeaponDef& def, std::string_view key) {
    // The default of 1 is the neutral factor for a key the file leaves out. A value of 25 becomes
    // 10 and -2 becomes 0.
    return std::clamp(def.number(key, 1.0f), 0.0f, 10.0f);
}

// Indexed by slot, in the same order as the numbers accessoryTypeFromName returns and the points
// weaponMountPoints fills. Reordering one means reordering all three.
constexpr std::string_view kSlotAllowKeys[kAccessorySlots] = {"allow_muzzle", "allow_optic", "allow_under", "allow_side"};

// These ids mean something for the built-in weapons only. attachmentAllowed checks the id against
// kBuiltInWeaponCount before asking.
bool neverTakesAccessories(int id) {
    switch (id) {
    case 5: case 11: case 13: case 15: case 16: case 20: case 21: case 26: case 27: case 28:
        return true;
    default:
        return false;
    }
}

}  // namespace

// A kind not listed gives 1, which leaves a product unchanged.
float Accessory::multiplier(int kind) const {
    switch (kind) {
    case kAccSoundVolume: return soundVolume;
    case kAccNoise: return noise;
    case kAccRecoil: return recoilMul;
    case kAccSpread: return spreadMul;
    case kAccAimSpeed: return adsSpeed;
    default: return 1.0f;
    }
}

// The match is exact and case-sensitive. The -1 for any other word makes accessoryFromDefinition
// reject the file.
int accessoryTypeFromName(std::string_view text) {
    if (text == "muzzle" || text == "boca") return 0;
    if (text == "optic" || text == "mira") return 1;
    if (text == "underbarrel" || text == "grip" || text == "bajo") return 2;
    if (text == "side" || text == "laser" || text == "costado") return 3;
    return -1;
}

// Keeps what follows the last '/', drops a lower-case ".txt" and replaces blanks, control
// characters, '=' and '#', so "mods/red dot.txt" gives "red_dot". The key is never empty: a file
// named just ".txt" gives "_".
std::string accessoryKeyFromFileName(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.ends_with(".txt")) name.remove_suffix(4);
    std::string key(name);
    for (char& c : key) {
        // Where char is signed, the bytes of accented letters are negative and would pass the <=
        // 0x20 test. The cast keeps them in the key instead of turning them into '_'.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f || c == '=' || c == '#') c = '_';
    }
    return key.empty() ? std::string("_") : key;
}

// Takes a point in cells from the grid's corner to metres from the grid's centre. With 20 cells of
// 0.01 along x, cell coordinate 10 gives 0 and coordinate 0 gives -0.1.
glm::vec3 voxelToModelMetres(const glm::vec3& p, const VoxelModel& model) {
    const float v = model.voxelSize;
    return v * p - v * glm::vec3(float(model.nx), float(model.ny), float(model.nz)) * 0.5f;
}

// Both failures return before out is assigned, so a rejected file leaves the caller's accessory as
// it was and only adds to the log. A missing mount or lens is logged too, but the accessory is
// still accepted.
bool accessoryFromDefinition(WeaponDef def, Accessory& out, std::vector<std::string>& log) {
    const std::string path = escapedText(def.path);
    if (def.voxelCount <= 0) {
        log.push_back(line("Accesorio %s: no se pudo leer", path));
        return false;
    }
    for (const std::string& message : def.messages) log.push_back(line("Accesorio %s: %s", path, message));

    const std::string* typeText = def.findValue("type");
    const int type = typeText != nullptr ? accessoryTypeFromName(*typeText) : -1;
    if (type < 0) {
        log.push_back(line("Accesorio %s: falta 'type' (muzzle, optic, underbarrel o side)", path));
        return false;
    }

    Accessory a;
    a.type = type;
    a.key = accessoryKeyFromFileName(def.path);
    a.name = def.name.empty() ? a.key : def.name;

    const VoxelModel& model = def.model;
    glm::vec3 mount;
    if (!def.point("mount", mount)) {
        // Height 0 is the underside of the grid, so without a mount point the accessory rests on
        // its bottom face.
        mount = glm::vec3(float(model.nx) / 2.0f, 0.0f, float(model.nz) / 2.0f);
        log.push_back(line("Accesorio %s: falta 'mount' (uso el centro de abajo)", path));
    }
    a.mount = voxelToModelMetres(mount, model);
    // The three points below are converted whether or not the file gave them, so these flags are
    // what tells a real point from a leftover default.
    a.hasSight = def.hasPoint[DefAds];
    a.hasGripLeft = def.hasPoint[DefGripLeft];
    a.hasLaser = def.hasPoint[DefLaser];
    a.sight = voxelToModelMetres(def.ads, model);
    a.gripLeft = voxelToModelMetres(def.grip_left, model);
    a.laser = voxelToModelMetres(def.laser, model);

    a.adsDistance = def.ads_distance > 0.0f ? def.ads_distance : kDefaultOpticAdsDistance;
    // A zoom of 0 would close the view to nothing: kept to a usable range.
    a.zoom = std::clamp(def.number("zoom", 1.0f), 0.05f, 2.0f);
    a.scope = def.number("scope", 0.0f) != 0.0f;
    a.soundVolume = multiplierKey(def, "sound_volume");
    // "noise" is the drawing's brightness noise for the parser, so the alerting
    // radius multiplier has a key of its own.
    a.noise = multiplierKey(def, "noise_mul");
    a.recoilMul = multiplierKey(def, "recoil_mul");
    a.spreadMul = multiplierKey(def, "spread_mul");
    a.adsSpeed = multiplierKey(def, "ads_speed");
    a.flash = def.number("flash", 1.0f) != 0.0f;
    // An unknown word keeps the reticle the accessory starts with and logs nothing.
    if (const std::string* reticle = def.findValue("reticle")) {
        if (*reticle == "dot") a.reticle = 1;
        else if (*reticle == "holo") a.reticle = 2;
        else if (*reticle == "cross") a.reticle = 3;
    }

    glm::vec3 lensMin, lensMax;
    // A lens needs both corners; one alone counts as none. The warning covers only dot and holo
    // reticles without a scope.
    if (def.point("lens_min", lensMin) && def.point("lens_max", lensMax)) {
        a.hasLens = true;
        a.lensMin = voxelToModelMetres(lensMin, model);
        a.lensMax = voxelToModelMetres(lensMax, model);
    } else if ((a.reticle == 1 || a.reticle == 2) && !a.scope) {
        log.push_back(line("Accesorio %s: tiene reticula pero falta 'lens_min' / 'lens_max' (no se va a ver)", path));
    }

    log.push_back(line("Accesorio %s -> %s", path, shownFragment(*typeText)) + " (" + std::to_string(def.voxelCount) +
                  " voxels)");
    // The definition is moved last because model is a reference into it and the log line above
    // still reads its voxel count.
    a.def = std::move(def);
    out = std::move(a);
    return true;
}

bool readAccessoryFile(const std::string& path, Accessory& out, std::vector<std::string>& log) {
    WeaponDef def;
    if (!parseWeaponDef(path, def, true)) {
        log.push_back(line("Accesorio %s: no se pudo leer", escapedText(path)));
        return false;
    }
    // The path has to be set before the call below, which takes both the accessory's key and the
    // name shown in the log from it.
    def.path = path;
    return accessoryFromDefinition(std::move(def), out, log);
}

// The id is checked first because it then indexes weaponTable.
bool weaponAllowsAttachment(int weapon, int slot) {
    if (!isUsableWeaponId(weapon)) return false;
    return attachmentAllowed(weapon, weaponTable[size_t(weapon)], weaponDef(weapon), slot);
}

// The range test comes first since slot indexes kSlotAllowKeys further down. The rules after it
// can only refuse: a definition may close a slot, but its keys cannot reopen one that an earlier
// rule closed.
bool attachmentAllowed(int weapon, const WeaponStats& row, const WeaponDef* def, int slot) {
    if (slot < 0 || slot >= kAccessorySlots || weapon < 0 || weapon >= kWeaponCount) return false;
    if (row.melee || row.projectile) return false;
    if (weapon < kBuiltInWeaponCount && neverTakesAccessories(weapon)) return false;
    if (weapon == 0 && slot == 2) return false;
    if ((weapon == 3 || weapon == 17) && slot == 1) return false;
    if (def != nullptr) {
        // Only a key that is present and equal to 0 closes this slot. The allow_attachment key
        // below closes all slots in the same way.
        if (def->findValue(kSlotAllowKeys[slot]) != nullptr && def->number(kSlotAllowKeys[slot], 1.0f) == 0.0f)
            return false;
        if (def->findValue("allow_attachment") != nullptr && def->number("allow_attachment", 1.0f) == 0.0f)
            return false;
    }
    return true;
}

std::array<glm::vec3, kAccessorySlots> weaponMountPoints(const VoxelModel& model, const glm::vec3& sight,
                                                         const glm::vec3& grip, const glm::vec3& laser,
                                                         const WeaponDef* def) {
    std::array<glm::vec3, kAccessorySlots> out{};
    const int nx = model.nx, ny = model.ny, nz = model.nz;
    const float v = model.voxelSize;
    bool any = false;
    // An empty model returns all points at zero here. Going on needs at least one solid cell and a
    // positive voxel size, because layerOf divides by v and clamps to nz - 1.
    for (int i = 0; i < model.cellCount() && !any; ++i) any = model.voxels[size_t(i)].solid();
    if (!any || v <= 0.0f) return out;

    // Muzzle: the middle of the filled cells of the lowest filled layer.
    glm::vec3 muzzle(0.0f);
    for (int z = 0; z < nz; ++z) {
        double sx = 0.0, sy = 0.0;
        int n = 0;
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x)
                if (model.solidAt(x, y, z)) {
                    sx += x;
                    sy += y;
                    ++n;
                }
        if (n == 0) continue;
        // The half cell moves x and y from a cell's corner to its middle: filled columns 4 and 5
        // average 4.5 and give 5, the border between them. z gets no half, so the point lies on
        // the layer's outer face.
        muzzle = glm::vec3(float(sx / n) + 0.5f, float(sy / n) + 0.5f, float(z));
        break;
    }
    // Optic: on top of the layer a little ahead of the sight.
    const auto layerOf = [&](float metresZ, float ahead) {
        // Undoes voxelToModelMetres for z, then steps towards the muzzle, which is at low z. With
        // nz = 40, a sight at 0 m is at 20 cells; less 4.8 ahead that is 15.2, so layer 15.
        const float raw = (float(nz) * v / 2.0f + metresZ) / v - ahead;
        // The value is bounded before the cast because converting a float that does not fit an int
        // is undefined. NaN and infinity take layer 0.
        const int layer = std::isfinite(raw) ? int(std::clamp(raw, -1.0f, float(nz))) : 0;
        return std::clamp(layer, 0, nz - 1);
    };
    const int e = layerOf(sight.z, 0.12f * float(nz));
    // Scans from the top down, with 0 meaning nothing found yet, as a hit gives at least 1. If the
    // layer is empty, the optic ends up at the grid's bottom.
    int top = 0;
    for (int y = ny - 1; y >= 0 && top == 0; --y)
        for (int x = 0; x < nx; ++x)
            if (model.solidAt(x, y, e)) {
                top = y + 1;
                break;
            }
    glm::vec3 optic(float(nx) / 2.0f, float(top), float(e) + 0.5f);
    // Under-barrel: below the layer of the left hand.
    const int g = layerOf(grip.z, 0.0f);
    int low = -1;
    for (int y = 0; y < ny && low < 0; ++y)
        for (int x = 0; x < nx; ++x)
            if (model.solidAt(x, y, g)) {
                low = y;
                break;
            }
    if (low < 0) {
        // With no solid cell in the hand's layer, the hand's own height is used, in cells. It may
        // lie outside the grid, so the wide clamp only protects the cast.
        const float raw = (float(ny) * v / 2.0f + grip.y) / v;
        low = std::isfinite(raw) ? int(std::clamp(raw, -1.0e6f, 1.0e6f)) : 0;
    }
    glm::vec3 under(float(nx) / 2.0f, float(low), float(g) + 0.5f);

    if (def != nullptr) {
        glm::vec3 p;
        // An explicit mount_muzzle wins over the definition's general muzzle point. These
        // overrides are in cells, so they must be applied before the conversion below.
        if (def->point("mount_muzzle", p)) muzzle = p;
        else if (def->hasPoint[DefMuzzle]) muzzle = def->muzzle;
        if (def->point("mount_optic", p)) optic = p;
        if (def->point("mount_under", p)) under = p;
    }
    out[0] = voxelToModelMetres(muzzle, model);
    out[1] = voxelToModelMetres(optic, model);
    out[2] = voxelToModelMetres(under, model);
    // Already in metres from the centre, unlike the other three, so converting it would shift it.
    out[3] = laser;
    return out;
}

int previewWeaponId(std::string_view name, const std::vector<const WeaponDef*>& defs) {
    int id = weaponIdFromKey(name);
    // A definition whose path contains the name overrides the id found by key, and the last match
    // wins. The empty name is skipped because it would be found in every path.
    if (!name.empty())
        for (const WeaponDef* def : defs)
            if (def != nullptr && def->path.find(name) != std::string::npos) id = def->slot;
    return id;
}
