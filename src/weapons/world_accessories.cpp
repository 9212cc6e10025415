// The World's weapon accessories: loading them, fitting them to weapon slots,
// the held weapon's questions (sight, aim distance, scope, multipliers, muzzle
// flash), their placement and drawing on the weapon, and the player's choices
// file. Loaded once by the set-up; fittings live as long as the World.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <glm/gtc/matrix_transform.hpp>

#include "app/asset_folders.h"
#include "app/localization.h"
#include "app/shown_text.h"
#include "app/text_files.h"
#include "render/Renderer.h"
#include "voxel/WeaponModels.h"
#include "world/World.h"

namespace fs = std::filesystem;

namespace {

// Loads accessories into a list and keeps, for each weapon, one index into that list per slot,
// with -1 for an empty slot. loadAccessories has to come first: it fills the list, derives the
// mount points and sets the starting fittings that setAttachment and the choices file change
// later. The questions about sight, zoom, laser and flash go through attachment, which turns an
// index outside the list into a null pointer. Slot numbers double as accessory types: 0 muzzle, 1
// optic, 2 grip, 3 side. An accessory is placed by moving its own mount onto the weapon's mount
// point.
constexpr int kSniperId = 3;
constexpr int kRailgunId = 17;
constexpr int kJavelinId = 24;
// 1 << 20 is 1048576 bytes; loadAttachmentChoices reads no further than this.
constexpr std::uintmax_t kMaxChoicesBytes = 1u << 20;
// A longer word ends the reading of the choices file; it is not cut to fit.
constexpr size_t kMaxWeaponWord = 63;
constexpr size_t kMaxAccessoryWord = 127;

// Tested before the fittings are indexed, since the size_t casts there would turn -1 into a huge
// index.
bool validWeapon(int id) { return id >= 0 && id < kWeaponCount; }
bool validSlot(int slot) { return slot >= 0 && slot < kAccessorySlots; }

// The accessories folder: the first candidate that is a directory, else none.
std::string accessoriesFolder() {
    // With an error code, is_directory answers false for a path it cannot examine and does not
    // throw, so the search moves on to the next root.
    std::error_code ec;
    for (const std::string& root : assetCandidates()) {
        // An empty root would make the absolute path "/accessories/".
        if (root.empty()) continue;
        const std::string folder = root + "/accessories/";
        if (fs::is_directory(folder, ec)) return folder;
    }
    return {};
}

// Regular files ending exactly in ".txt", byte-wise sorted.
std::vector<std::string> accessoryFiles(const std::string& folder) {
    std::vector<std::string> paths;
    std::error_code ec;
    if (folder.empty()) return paths;
    // An error while listing ends the loop without an exception and keeps the paths found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec, which the loop condition tests, so an entry whose type cannot be
        // read is skipped without ending the listing.
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || typeError) continue;
        const std::string name = it->path().filename().string();
        if (name.size() < 4 || !name.ends_with(".txt")) continue;
        paths.push_back(it->path().string());
    }
    // Directory order is unspecified, yet the order decides the list indices, which files fall
    // beyond the limit and which side accessory is fitted by default. Sorting makes all three
    // repeatable.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A whole word that is an int: optional sign, then digits only.
bool wordAsInt(const std::string& word, int& out) {
    size_t i = (!word.empty() && (word[0] == '-' || word[0] == '+')) ? 1 : 0;
    // At most nine digits, so the largest value, 999999999, fits an int and atoi cannot overflow.
    // A lone sign has no digits left and is refused.
    if (i >= word.size() || word.size() - i > 9) return false;
    for (size_t k = i; k < word.size(); ++k)
        if (word[k] < '0' || word[k] > '9') return false;
    out = std::atoi(word.c_str());
    return true;
}

// A fixed set of characters, independent of the locale; std::isspace would be undefined for a
// negative char, which UTF-8 bytes can be.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------
void World::releaseAccessoryMeshes() {
    for (Accessory& a : accessories) a.mesh.release();
}

void World::loadAccessories() {
    // Has to precede clear(), after which no entry is left to release a mesh through.
    releaseAccessoryMeshes();
    accessories.clear();
    std::vector<std::string> paths = accessoryFiles(accessoriesFolder());
    if (paths.size() > size_t(kMaxAccessoryFiles)) {
        std::printf("Accesorios: %zu archivos, leo los primeros %d (quedan afuera desde %s)\n", paths.size(),
                    kMaxAccessoryFiles, escapedText(paths[size_t(kMaxAccessoryFiles)]).c_str());
        paths.resize(size_t(kMaxAccessoryFiles));
    }
    std::vector<std::string> log;
    for (const std::string& path : paths) {
        Accessory a;
        log.clear();
        const bool ok = readAccessoryFile(path, a, log);
        for (const std::string& text : log) std::printf("%s\n", text.c_str());
        // A file that fails leaves no entry, so an accessory's index is not its place among the
        // files.
        if (!ok) continue;
        addTranslation(a.name.c_str(), a.def.name_en.c_str(), a.def.name_ru.c_str());
        // Without GPU meshes the rest of the accessory is still loaded, so sights, zoom and
        // multipliers answer the same.
        if (gpuMeshes_) {
            a.def.model.buildMesh(meshScratch_);
            a.mesh.upload(meshScratch_.vertices, meshScratch_.indices);
        }
        accessories.push_back(std::move(a));
    }

    for (int id = 0; id < kWeaponCount; ++id) {
        // The old cells index the list that was just replaced, so they are emptied before anything
        // is fitted.
        fittings.fitted[size_t(id)].fill(-1);
        const VoxelModel& model = weaponTypeModel(id);
        const size_t i = size_t(id);
        // The result is stored, so the weapon's sight, grip and laser points have to be set before
        // accessories are loaded.
        fittings.mountPoints[i] = weaponMountPoints(model, weaponView.weaponSightPoint[i], weaponView.weaponGripLeft[i],
                                                    weaponView.weaponLaserPoint[i], weaponDef(id));
    }
    // Picks the first side accessory in list order, which is the one with the lowest sorted path
    // among those that loaded.
    int side = -1;
    for (size_t k = 0; k < accessories.size() && side < 0; ++k)
        if (accessories[k].type == 3) side = int(k);
    for (int id = 0; id < kWeaponCount; ++id) {
        if (side >= 0 && weaponAllowsAttachment(id, 3)) fittings.fitted[size_t(id)][3] = side;
        const int optic = defaultOptic(id);
        if (optic >= 0) fittings.fitted[size_t(id)][1] = optic;
    }
}

// ---------------------------------------------------------------------------
// Fittings
// ---------------------------------------------------------------------------
void World::setAttachment(int weaponId, int slot, int index) {
    // A request that does not fit is ignored and the present fitting stays. A negative index
    // empties the slot before the permission test, so it works even where the weapon allows no
    // accessory.
    if (!validWeapon(weaponId) || !validSlot(slot)) return;
    int32_t& cell = fittings.fitted[size_t(weaponId)][size_t(slot)];
    if (index < 0) {
        cell = -1;
        return;
    }
    // Type has to equal slot: an optic (type 1) offered to slot 3 is refused.
    if (size_t(index) >= accessories.size() || accessories[size_t(index)].type != slot) return;
    if (!weaponAllowsAttachment(weaponId, slot)) return;
    cell = index;
}

int World::attachmentIndex(int weaponId, int slot) const {
    if (!validWeapon(weaponId) || !validSlot(slot)) return -1;
    // The stored index is checked against the list on each read, so callers can use a non-negative
    // answer as an index without another test.
    const int index = fittings.fitted[size_t(weaponId)][size_t(slot)];
    return index >= 0 && size_t(index) < accessories.size() ? index : -1;
}

// Points into the accessories vector, so the answer must not be kept across loadAccessories.
const Accessory* World::attachment(int weaponId, int slot) const {
    const int index = attachmentIndex(weaponId, slot);
    return index >= 0 ? &accessories[size_t(index)] : nullptr;
}

int World::fittedAccessory(int weaponId, int slot) const { return attachmentIndex(weaponId, slot); }

bool World::accessoryCarriesLaser(int index) const {
    return index >= 0 && size_t(index) < accessories.size() && accessories[size_t(index)].hasLaser;
}

// Gives -1 when the weapon has no definition, allows no optic, names no default, or names one that
// is not loaded as an optic.
int World::defaultOptic(int weaponId) const {
    const WeaponDef* def = weaponDef(weaponId);
    if (def == nullptr || !weaponAllowsAttachment(weaponId, 1)) return -1;
    const std::string* key = def->findValue("default_optic");
    if (key == nullptr) return -1;
    for (size_t k = 0; k < accessories.size(); ++k)
        if (accessories[k].type == 1 && accessories[k].key == *key) return int(k);
    return -1;
}

// ---------------------------------------------------------------------------
// The held weapon's questions
// ---------------------------------------------------------------------------
float World::attachmentMultiplier(int kind) const {
    // Starts at 1 so that a bare weapon is unchanged; factors multiply, so 0.8 and 0.9 give 0.72.
    float m = 1.0f;
    for (int slot = 0; slot < kAccessorySlots; ++slot)
        if (const Accessory* a = attachment(weapons.weaponId, slot)) m *= a->multiplier(kind);
    return m;
}

glm::vec3 World::mountPoint(int weaponId, int slot) const {
    if (!validWeapon(weaponId) || !validSlot(slot)) return glm::vec3(0.0f);
    return fittings.mountPoints[size_t(weaponId)][size_t(slot)];
}

glm::vec3 World::sightPoint(int weaponId) const {
    if (!validWeapon(weaponId)) return glm::vec3(0.0f);
    const Accessory* optic = attachment(weaponId, 1);
    // The sight is given in the optic's own space, and fitting shifts it by mount point minus
    // mount. With mount point z -0.30, mount z 0.05 and sight z 0.10 it ends at z -0.25. The grip
    // and laser points use the same shift.
    if (optic != nullptr && optic->hasSight) return mountPoint(weaponId, 1) - optic->mount + optic->sight;
    return weaponView.weaponSightPoint[size_t(weaponId)];
}

float World::adsDistance(int weaponId) const {
    if (!validWeapon(weaponId)) return kDefaultOpticAdsDistance;
    const Accessory* optic = attachment(weaponId, 1);
    // The same condition as in sightPoint, so the sight and its distance come from the same
    // source. If they differed, an optic's sight would be paired with the weapon's distance.
    if (optic != nullptr && optic->hasSight) return optic->adsDistance;
    return weaponView.weaponSightDistance[size_t(weaponId)];
}

glm::vec3 World::leftGripPoint(int weaponId) const {
    if (!validWeapon(weaponId)) return glm::vec3(0.0f);
    const Accessory* grip = attachment(weaponId, 2);
    if (grip != nullptr && grip->hasGripLeft) return mountPoint(weaponId, 2) - grip->mount + grip->gripLeft;
    return weaponView.weaponGripLeft[size_t(weaponId)];
}

glm::vec3 World::laserPoint(int weaponId) const {
    if (!validWeapon(weaponId)) return glm::vec3(0.0f);
    const Accessory* side = attachment(weaponId, 3);
    if (side != nullptr && side->hasLaser) return mountPoint(weaponId, 3) - side->mount + side->laser;
    return weaponView.weaponLaserPoint[size_t(weaponId)];
}

glm::mat4 World::attachmentTransform(int weaponId, int slot) const {
    const Accessory* a = attachment(weaponId, slot);
    if (a == nullptr) return glm::mat4(1.0f);
    // A translation only, so an accessory's model has to share the weapon model's axes and scale
    // already.
    return glm::translate(glm::mat4(1.0f), mountPoint(weaponId, slot) - a->mount);
}

// Appends to out without clearing it. The mesh pointers refer into accessories and hold only until
// that list is loaded again. The weapon's matrix stands on the left, so the offset is applied in
// weapon space.
void World::collectAttachmentInstances(int weaponId, const glm::mat4& weaponMatrix,
                                       std::vector<std::pair<const Mesh*, glm::mat4>>& out) const {
    for (int slot = 0; slot < kAccessorySlots; ++slot)
        if (const Accessory* a = attachment(weaponId, slot))
            out.emplace_back(&a->mesh, weaponMatrix * attachmentTransform(weaponId, slot));
}

void World::drawAttachments(Renderer& renderer, int weaponId, const glm::mat4& weaponMatrix) const {
    std::vector<std::pair<const Mesh*, glm::mat4>> instances;
    collectAttachmentInstances(weaponId, weaponMatrix, instances);
    for (const auto& [mesh, model] : instances)
        if (mesh->indexCount > 0) renderer.drawMesh(*mesh, model, glm::vec3(1.0f));
}

bool World::showsMuzzleFlash() const {
    const Accessory* muzzle = attachment(weapons.weaponId, 0);
    return muzzle == nullptr || muzzle->flash;
}

float World::opticFovScale() const {
    const Accessory* optic = attachment(weapons.weaponId, 1);
    // A scope's zoom is left out here because scopeFov applies it; counting it in both would
    // narrow the view twice.
    return optic != nullptr && !optic->scope ? optic->zoom : 1.0f;
}

float World::scopeFov() const {
    if (weapons.weaponId == kJavelinId) return 18.0f;
    const Accessory* optic = attachment(weapons.weaponId, 1);
    // zoom scales the player's own field of view: 80 with zoom 0.25 gives 20. With no scope optic
    // the fixed 16 below applies.
    if (optic != nullptr && optic->scope) return options.playerFov * optic->zoom;
    return 16.0f;
}

bool World::aimsThroughScope() const {
    const int id = weapons.weaponId;
    // Comes before the weapon tests, so with the laser on and something in the side slot even
    // Javelin and Francotirador aim without a scope.
    if (player.laserOn && attachment(id, 3) != nullptr) return false;
    if (id == kJavelinId) return true;
    const Accessory* optic = attachment(id, 1);
    // These two have a scope of their own; a fitted optic takes its place and then decides.
    if (id == kSniperId || id == kRailgunId) return optic == nullptr || optic->scope;
    if (optic != nullptr) return optic->scope;
    const WeaponDef* def = weaponDef(id);
    return def != nullptr && def->findValue("scope") != nullptr && def->number("scope", 0.0f) != 0.0f;
}

// The optic's glass and reticle on the held weapon, in the first-person pass.
void World::drawSightLens(Renderer& renderer, const CameraView& camera) {
    const int id = weapons.weaponId;
    const Accessory* optic = attachment(id, 1);
    // Optics that count as a scope draw no glass here; they are handled through aimsThroughScope
    // and scopeFov.
    if (optic == nullptr || !optic->hasLens || optic->scope) return;
    if (weapons.usedTurret || view.thirdPersonBlend > 0.5f) return;
    const glm::mat4 model = heldItemTransform(cameraTransform()) * attachmentTransform(id, 1);
    renderer.drawSightGlass(camera, model, optic->lensMin, optic->lensMax, optic->reticle, 2.6f);
}

// ---------------------------------------------------------------------------
// The choices file
// ---------------------------------------------------------------------------
bool World::loadAttachmentChoices(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::string text;
    char buffer[4096];
    size_t n = 0;
    // The last append is trimmed so that text never grows beyond kMaxChoicesBytes.
    while (text.size() < kMaxChoicesBytes && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, std::min(n, size_t(kMaxChoicesBytes) - text.size()));
    std::fclose(file);

    size_t at = 0;
    // Moves the shared position at past one word; at the end of the text the word comes out empty
    // and the answer is false.
    const auto nextWord = [&](std::string& word) {
        while (at < text.size() && isSpace(text[at])) ++at;
        const size_t start = at;
        while (at < text.size() && !isSpace(text[at])) ++at;
        word.assign(text, start, at - start);
        return !word.empty();
    };
    std::string weaponWord, slotWord, accessoryWord;
    // An entry is three words, and line breaks mean nothing. A malformed word breaks out, since
    // the triples can no longer be lined up; entries already applied stay and the result is still
    // true. A continue happens after all three words are consumed, so the next entry starts in the
    // right place.
    for (;;) {
        if (!nextWord(weaponWord) || weaponWord.size() > kMaxWeaponWord) break;
        int slot = 0;
        if (!nextWord(slotWord) || !wordAsInt(slotWord, slot)) break;
        if (!nextWord(accessoryWord) || accessoryWord.size() > kMaxAccessoryWord) break;

        const int weapon = weaponIdFromKey(weaponWord);
        if (weapon < 0 || !validSlot(slot)) continue;
        int index = -1;
        // Runs to the end of the list, so of two accessories with the same key the later one is
        // used.
        for (size_t k = 0; k < accessories.size(); ++k)
            if (accessories[k].key == accessoryWord) index = int(k);
        if (index < 0) {
            // For a weapon with a default optic, neither "-" nor an unknown name empties the optic
            // slot. In other slots "-" clears the cell and an unknown name leaves it alone.
            if (slot == 1 && defaultOptic(weapon) >= 0) continue;
            if (accessoryWord == "-") fittings.fitted[size_t(weapon)][size_t(slot)] = -1;
            continue;
        }
        if (accessories[size_t(index)].type == slot && weaponAllowsAttachment(weapon, slot))
            fittings.fitted[size_t(weapon)][size_t(slot)] = index;
    }
    return true;
}

bool World::saveAttachmentChoices(const std::string& path) const {
    AtomicFileWriter writer(path);
    if (!writer.open()) return false;
    std::FILE* out = writer.stream();
    for (int id = 0; id < kWeaponCount; ++id) {
        if (!isUsableWeaponId(id)) continue;
        for (int slot = 0; slot < kAccessorySlots; ++slot) {
            // Empty slots are written too, as "-", so that loading can clear a side accessory that
            // loadAccessories fitted by default.
            const Accessory* a = attachment(id, slot);
            std::fprintf(out, "%s %d %s\n", weaponKeyName(id), slot, a != nullptr ? a->key.c_str() : "-");
        }
    }
    // Success is the answer of commit, not of the writes before it.
    return writer.commit();
}
