// The weapon definition registry: reads the weapons folder once, gives new
// weapons the ids 30..93, and answers the lookups by id and by key.
#include "weapons/WeaponDefs.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/asset_folders.h"
#include "voxel/WeaponModels.h"

namespace fs = std::filesystem;

namespace {

// Compared with case, so a file ending in ".TXT" is not picked up.
constexpr std::string_view kDefExtension = ".txt";

// Regular files (links to them followed) whose name ends exactly in ".txt",
// in byte-wise order. FIFOs and devices are left alone: opening one would block.
std::vector<std::string> definitionFiles(const std::string& folder) {
    std::vector<std::string> paths;
    // The error-code overloads keep an unreadable folder from throwing. An error in the middle of
    // the listing ends the loop, and the names found so far are kept.
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) return paths;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Separate from `ec`, so one entry that cannot be examined is passed over without ending
        // the listing.
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || typeError) continue;
        const std::string name = it->path().filename().string();
        if (name.size() < kDefExtension.size() || !name.ends_with(kDefExtension)) continue;
        paths.push_back(it->path().string());
    }
    // The system lists files in no fixed order. Sorting makes the ids of new weapons, and which
    // file wins a shared slot, the same on each run; adding a file early in the order can still
    // shift the ids after it.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// "custom" followed by decimal digits only: 30 + N when below 94, else -1.
int customKeyId(std::string_view key) {
    // "custom0" is 30 and "custom63" is 93, while "custom64" and "custom" alone give -1.
    constexpr std::string_view kPrefix = "custom";
    if (!key.starts_with(kPrefix) || key.size() == kPrefix.size()) return -1;
    int n = 0;
    for (const char c : key.substr(kPrefix.size())) {
        if (c < '0' || c > '9') return -1;
        // Capping at each digit keeps `n * 10` small, so a key with hundreds of digits cannot
        // overflow and ends out of range.
        n = std::min(n * 10 + (c - '0'), kWeaponCount);  // saturates long numbers
    }
    return kBuiltInWeaponCount + n < kWeaponCount ? kBuiltInWeaponCount + n : -1;
}

// Built on first use, so it does not depend on the initialisation order of other globals.
WeaponDefRegistry& gameRegistry() {
    static WeaponDefRegistry registry;
    return registry;
}
bool gLoaded = false;

// The lookup handed to `setWeaponModelLookup`. The pointer refers to a definition owned by the
// registry and is good until the next load; null means the id has none.
const VoxelModel* definitionModel(int id) {
    const WeaponDef* def = gameRegistry().byId(id);
    return def != nullptr ? &def->model : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------
std::string weaponKeyFromFileName(std::string_view fileName) {
    if (fileName.ends_with(kDefExtension)) fileName.remove_suffix(kDefExtension.size());
    std::string key = lowerCased(fileName);
    for (char& c : key) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Blanks, '=' and '#' have a meaning in definition files and would split or cut a key. "My
        // Gun.txt" becomes "my_gun".
        if (u <= 0x20 || u == 0x7f || c == '=' || c == '#') c = '_';
    }
    return key;
}

// ---------------------------------------------------------------------------
// The registry
// ---------------------------------------------------------------------------
void WeaponDefRegistry::report(std::string line, bool print) {
    if (print) std::printf("%s\n", line.c_str());
    // Moves the line away, so printing has to come first.
    log_.push_back(std::move(line));
}

void WeaponDefRegistry::load(const std::string& folder, bool print) {
    // Destroys the definitions of the previous load, so pointers and key names obtained before
    // this call are no longer valid. The table and the list are emptied with them because they
    // hold plain pointers into `owned_`.
    owned_.clear();
    byId_.fill(nullptr);
    inIdOrder_.clear();
    log_.clear();

    int nextId = kBuiltInWeaponCount;
    for (const std::string& path : definitionFiles(folder)) {
        const std::string shown = "Arma " + escapedText(path);  // a file name may hold a line break
        auto def = std::make_unique<WeaponDef>();
        const bool parsed = parseWeaponDef(path, *def, false);
        // Messages are shown before the checks, so a rejected file still says why.
        for (const std::string& message : def->messages) report(shown + ": " + message, print);
        if (!parsed || def->voxelCount == 0) continue;
        if (def->isNew) {
            // Tested before an id is taken. A file that replaces a built-in weapon does not come
            // through here and still loads when the new ids are used up.
            if (nextId >= kWeaponCount) {
                report(shown + ": no hay mas lugar para armas nuevas (maximo " +
                           std::to_string(kMaxNewWeapons) + ")",
                       print);
                continue;
            }
            def->key = weaponKeyFromFileName(fs::path(path).filename().string());
            // A file named just ".txt" leaves nothing for a key. It is refused before `nextId`
            // advances, so no id is lost.
            if (def->key.empty()) {
                report(shown + ": el nombre del archivo no sirve de clave", print);
                continue;
            }
            def->slot = nextId++;
        }
        if (!def->isNew && (def->slot < 0 || def->slot >= kBuiltInWeaponCount)) continue;
        // A reference into the table, so assigning `place` below fills the slot itself.
        const WeaponDef*& place = byId_[size_t(def->slot)];
        // Only built-in slots can meet here, as new weapons get distinct ids. The later file takes
        // the slot; the earlier definition stays in `owned_`, out of reach of the lookups.
        if (place != nullptr)
            report(shown + ": reemplaza a " + keyName(def->slot) + " otra vez (queda la ultima)", print);
        place = def.get();
        char size[160];
        std::snprintf(size, sizeof size, " (%d voxels, %dx%dx%d de %.1f mm)", def->voxelCount, def->model.nx,
                      def->model.ny, def->model.nz, double(def->model.voxelSize) * 1000.0);
        // Moving the unique_ptr does not move the definition, so `place` stays valid for the
        // report below, whereas `def` is null from here on.
        owned_.push_back(std::move(def));
        report(shown + " -> " + escapedText(keyName(place->slot)) + size, print);
    }
    // Built from the table and not from `owned_`, which gives id order and leaves out replaced
    // definitions.
    for (const WeaponDef* def : byId_)
        if (def != nullptr) inIdOrder_.push_back(def);
}

const WeaponDef* WeaponDefRegistry::byId(int id) const {
    return id >= 0 && id < kWeaponCount ? byId_[size_t(id)] : nullptr;
}

// Built-in names come first, so a new weapon from "pistol.txt" is not found by "pistol". Then
// loaded keys are tried, lowest id first, and last the "customN" form, which can return an id that
// has no definition; `isUsableWeaponId` tells them apart.
int WeaponDefRegistry::idFromKey(std::string_view text) const {
    const std::string key = lowerCased(text);
    if (const int id = builtInWeaponId(key); id >= 0) return id;
    for (int id = kBuiltInWeaponCount; id < kWeaponCount; ++id)
        if (byId_[size_t(id)] != nullptr && byId_[size_t(id)]->key == key) return id;
    return customKeyId(key);
}

const char* WeaponDefRegistry::keyName(int id) const {
    if (id >= 0 && id < kBuiltInWeaponCount) return kBuiltInWeaponKeys[size_t(id)];
    const WeaponDef* def = byId(id);
    // The text belongs to the definition and lasts until the next load; "?" stands for an id
    // without a name.
    return def != nullptr && !def->key.empty() ? def->key.c_str() : "?";
}

// ---------------------------------------------------------------------------
// The game's registry
// ---------------------------------------------------------------------------
void loadWeaponDefs(bool force) {
    if (gLoaded && !force) return;
    // The table's names point into the definitions about to be dropped.
    if (gLoaded) forgetWeaponDefinitions();
    // Set before the work starts, so a lookup made during loading returns at once from the check
    // above instead of starting a second load.
    gLoaded = true;
    std::vector<std::string> folders;
    for (const std::string& root : assetCandidates())
        if (!root.empty()) folders.push_back(root + "/weapons/");
    std::string folder;
    std::error_code ec;
    // The first candidate that exists is used alone; folders are not merged.
    for (const std::string& candidate : folders)
        if (fs::is_directory(candidate, ec)) {
            folder = candidate;
            break;
        }
    // If no folder was found the path is empty, and loading it leaves the registry empty, so the
    // built-in weapons have no replacements.
    gameRegistry().load(folder, true);
    setWeaponModelLookup(definitionModel);
}

const WeaponDef* weaponDef(int id) {
    // The range is checked first, so a bad id does not trigger the loading of files.
    if (id < 0 || id >= kWeaponCount) return nullptr;
    loadWeaponDefs(false);
    return gameRegistry().byId(id);
}

const std::vector<const WeaponDef*>& weaponDefList() {
    // Loads on first use. The returned list is the registry's own, so a forced reload changes its
    // contents under a caller that kept the reference.
    loadWeaponDefs(false);
    return gameRegistry().inIdOrder();
}

const char* weaponKeyName(int id) {
    // Built-in names come straight from the table, so asking for them does not load the
    // definitions.
    if (id >= 0 && id < kBuiltInWeaponCount) return kBuiltInWeaponKeys[size_t(id)];
    loadWeaponDefs(false);
    return gameRegistry().keyName(id);
}

int weaponIdFromKey(std::string_view text) { return gameRegistry().idFromKey(text); }

bool isUsableWeaponId(int id) {
    if (id >= 0 && id < kBuiltInWeaponCount) return true;
    // A new id is usable only when a definition holds it, and `weaponDef` loads the files if that
    // has not happened yet.
    return id >= kBuiltInWeaponCount && id < kWeaponCount && weaponDef(id) != nullptr;
}
