// The player's weapons as they look and as the number keys hold them
// (player/body/): meshes with finish and blood, the loadout file, the melee
// swing plane and the feedback of a melee hit.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "player/body/WeaponLooks.h"
#include "player/combat/MeleeRules.h"
#include "voxel/Random.h"
#include "weapons/WeaponDefs.h"
#include "world/World.h"

namespace {
constexpr std::streamsize kLoadoutMaxBytes = 64 * 1024;  // nine keys fit many times over

// The nearest tenth, halves away from zero: the mesh changes only on a tenth's step.
int bloodTenths(float blood) { return std::clamp(int(std::lround(blood * 10.0f)), 0, 10); }

// A melee hit's feel: the hit-stop it holds at least, the change of the view
// kick's pitch velocity (negative: the blow knocks the view down), the range of
// its yaw kick and the shake it adds.
struct MeleeFeel {
    int id;
    float hitStop, pitchKick, yawRange, shake;
};
constexpr MeleeFeel kMeleeFeel[] = {
    {8, 0.07f, -2.5f, 3.0f, 0.2f},
    {9, 0.07f, -2.5f, 3.0f, 0.2f},
    {29, 0.08f, -1.8f, 2.0f, 0.14f},
    {6, 0.04f, -0.8f, 1.5f, 0.08f},
};
}  // namespace

// The mesh itself is made at the weapon's first draw (weaponModelMesh), with
// the finish and the blood of this call: of the 94 models a session draws a
// few, and building all of them took a tenth of a short test run. Kept for the
// run, remade in place: never more than one mesh a weapon model.
void World::buildWeaponModel(int weaponId) {
    if (weaponId < 0 || weaponId >= kWeaponCount) return;
    const size_t i = size_t(weaponId);
    body.bloodTenthsBuilt[i] = bloodTenths(weapons.weaponBlood[i]);
    body.weaponBuilds += 1;
    if (!gpuMeshes_) return;
    weaponMeshes.byWeapon[i].release();
    weaponMeshes.asked[i] = true;
    weaponMeshes.askedFinish[i] = int8_t(options.weaponSkin);
}

const Mesh& World::weaponModelMesh(int weaponId) {
    const size_t i = size_t(std::clamp(weaponId, 0, kWeaponCount - 1));
    if (weaponMeshes.asked[i]) {
        weaponMeshes.asked[i] = false;
        VoxelModel model = buildWeaponTypeModel(int(i));
        paintWeaponModel(model, int(i), weaponMeshes.askedFinish[i], body.bloodTenthsBuilt[i]);
        model.buildMesh(meshScratch_);
        weaponMeshes.byWeapon[i].upload(meshScratch_.vertices, meshScratch_.indices);
    }
    return weaponMeshes.byWeapon[i];
}

// A weapon's mesh follows its blood a tenth at a time.
void World::addWeaponBlood(int weaponId, float change) {
    if (weaponId < 0 || weaponId >= kWeaponCount) return;
    float& blood = weapons.weaponBlood[size_t(weaponId)];
    if (!std::isfinite(change)) return;
    blood = std::clamp(blood + change, 0.0f, 1.0f);
    if (bloodTenths(blood) != body.bloodTenthsBuilt[size_t(weaponId)]) buildWeaponModel(weaponId);
}

bool World::loadLoadout(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::string text;
    text.resize(size_t(kLoadoutMaxBytes));
    file.read(text.data(), kLoadoutMaxBytes);
    text.resize(size_t(file.gcount()));
    std::array<int, 9> slots = weapons.weaponSlots;
    if (!parseLoadout(text, slots, [](int id) { return isUsableWeaponId(id); })) return false;
    if (!physics.isInitialised()) {
        // Before the World's set-up the slots wait; the set-up copies them in.
        weapons.pendingSlots = slots;
        weapons.pendingSlotsSet = true;
    } else {
        weapons.weaponSlots = slots;
    }
    return true;
}

void World::meleeSwingPose(glm::vec3& axis, glm::vec3& forward, glm::vec3& blade, glm::vec3& normal) const {
    // A blade stuck in a body, or swinging back out of it, shows its own angle:
    // it trembles, dips on a tug and returns to rest.
    const bool stuck = weapons.weaponId == melee::kMachete && macheteStuck();
    float pullOut = 0.0f;
    const float stuckAngle = stuck ? stuckMacheteDip(pullOut) : 0.0f;
    const MeleeSwingPlane plane =
        meleeSwingPlane(weapons.weaponId, body.meleeComboStep, shots.meleeSwing, stuck, stuckAngle, pullOut);
    axis = plane.axis;
    forward = plane.forward;
    blade = plane.blade;
    normal = plane.normal;
}

void World::meleeImpactFeedback(float amount) {
    addWeaponBlood(weapons.weaponId, amount);
    for (const MeleeFeel& feel : kMeleeFeel) {
        if (feel.id != weapons.weaponId) continue;
        time.hitStop = std::max(time.hitStop, feel.hitStop);
        view.kickPitchVelocity += feel.pitchKick;
        view.kickYawVelocity += rngFloat(rng()) * feel.yawRange - feel.yawRange / 2.0f;
        view.cameraShake = std::min(1.0f, view.cameraShake + feel.shake);
    }
}
