// Putting free voxel objects into the World and taking pickups out again: a
// prop from an asset, an object placed with a heading and a mass, a dropped
// weapon, an ammunition crate, and the player's pick-up of the last two.
#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "audio/Audio.h"
#include "voxel/PropAsset.h"
#include "voxel/PropModels.h"
#include "voxel/Random.h"
#include "weapons/WeaponTable.h"
#include "world/World.h"

namespace {

// The weapon table index that gets two magazines from a crate instead of one.
constexpr int kGrenadeLauncher = 4;
constexpr int kMaxGrenades = 5;

glm::quat yawRotation(float yaw) { return glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f)); }

}  // namespace

// Stands the asset's trimmed model on point, turned towards the player. Returns null when trimming
// leaves no solid voxel.
VoxelObject* World::spawnVoxelModel(const PropAsset& asset, const glm::vec3& point) {
    VoxelObjectPtr object = makeVoxelObject();
    object->model = asset.trimmedModel();
    if (object->model.countSolid() == 0) return nullptr;
    object->explosive = asset.explosive;
    object->explosionPower = asset.power;
    object->destructible = asset.destructible;

    const glm::vec3 player = playerPosition();
    // With x first, atan2 gives the yaw that turns +Z towards the player: a player straight along
    // +X gives about 1.57.
    const float yaw = std::atan2(player.x - point.x, player.z - point.z);
    const VoxelModel& m = object->model;
    const glm::vec3 half = glm::vec3(float(m.nx), float(m.ny), float(m.nz)) * m.voxelSize * 0.5f;
    BodySpec spec;
    spec.halfExtents = half;
    // The body's position is its centre, while point is where the base goes. A model 20 voxels
    // high at 0.05 has half.y 0.5, so its centre sits 0.51 above point; the extra 0.01 keeps it
    // from starting inside the floor.
    spec.position = point + glm::vec3(0.0f, half.y + 0.01f, 0.0f);
    spec.rotation = yawRotation(yaw);
    spec.friction = asset.friction;
    spec.restitution = asset.bounce;
    if (asset.dynamic) {
        spec.motionType = Motion::Dynamic;
        spec.layer = Layers::MOVING;
        // The mass must come from the trimmed model, so it is worked out on a copy and the asset
        // stays unchanged.
        PropAsset trimmed = asset;
        trimmed.model = m;
        spec.mass = trimmed.resolvedMass();
    } else {
        spec.motionType = Motion::Static;
        spec.layer = Layers::NON_MOVING;
        object->isStatic = true;
        // The box the rotated prop takes up shelters like any other obstacle.
        const glm::mat3 r = glm::mat3_cast(spec.rotation);
        // Each world axis sums the absolute share of the three rotated half sizes. Halves of 1 in
        // x and 0.25 in z turned by 45 degrees give about 0.88 on both axes.
        glm::vec3 extent(0.0f);
        for (int i = 0; i < 3; ++i)
            extent[i] = std::fabs(r[0][i]) * half.x + std::fabs(r[1][i]) * half.y + std::fabs(r[2][i]) * half.z;
        ObstacleBox box;
        box.min = spec.position - extent;
        box.max = spec.position + extent;
        scenario.obstacleBoxes.push_back(box);
    }
    return addObject(std::move(object), spec);
}

VoxelObject* World::placeObject(VoxelObjectPtr object, const glm::vec3& point, float yaw, float mass) {
    if (!object) return nullptr;
    const VoxelModel& m = object->model;
    BodySpec spec;
    // As above, point is the base: 10 voxels of 0.1 put the centre 0.52 higher. The model is read
    // here, before the object is moved into addObject.
    spec.position = point + glm::vec3(0.0f, float(m.ny) * m.voxelSize * 0.5f + 0.02f, 0.0f);
    spec.rotation = yawRotation(yaw);
    spec.motionType = Motion::Dynamic;
    spec.layer = Layers::MOVING;
    spec.mass = mass;
    spec.friction = 0.8f;
    spec.restitution = 0.1f;
    return addObject(std::move(object), spec);
}

void World::dropWeaponPickup(int weaponId, const glm::vec3& point) {
    if (weaponId < 0 || weaponId >= kWeaponCount) return;
    const WeaponStats& row = weaponTable[size_t(weaponId)];
    VoxelObjectPtr object = makeVoxelObject();
    object->model = buildWeaponTypeModel(weaponId);
    if (object->model.countSolid() == 0) return;
    object->weaponId = weaponId;
    // Two magazines' worth, so a magazine of 30 gives 60: pickUpObject loads 30 and puts 30 in
    // reserve for a new owner.
    object->ammo = row.melee ? 1 : 2 * row.mag_size;
    object->destructible = false;
    BodySpec spec;
    spec.position = point;
    spec.rotation = yawRotation(rngFloat(rng()) * 6.28f);
    spec.motionType = Motion::Dynamic;
    spec.layer = Layers::DEBRIS;
    spec.mass = 3.0f;
    spec.friction = 0.6f;
    spec.restitution = 0.1f;
    // addObject may return null, and only a placed object has a body to toss upwards.
    if (VoxelObject* placed = addObject(std::move(object), spec))
        physics.setLinearVelocity(placed->body, glm::vec3(0.0f, 1.5f, 0.0f));
}

VoxelObject* World::dropAmmoCrate(const glm::vec3& point) {
    VoxelObjectPtr object = makeVoxelObject();
    buildAmmoBoxModel(object->model);
    object->ammoBox = true;
    object->loosePiece = true;
    object->destructible = false;
    BodySpec spec;
    spec.position = point + glm::vec3(0.0f, 0.3f, 0.0f);
    spec.motionType = Motion::Dynamic;
    spec.layer = Layers::DEBRIS;
    spec.mass = 4.0f;
    spec.friction = 0.6f;
    spec.restitution = 0.1f;
    VoxelObject* placed = addObject(std::move(object), spec);
    if (placed) {
        uint64_t& random = rng();
        glm::vec3 v(rngFloat(random) * 2.0f - 1.0f, rngFloat(random) * 2.0f - 1.0f, rngFloat(random) * 2.0f - 1.0f);
        const float length = glm::length(v);
        // A vector too short to normalise falls back to straight up. With the added 2.0, the
        // upward speed stays between 1 and 3.
        v = length > 1e-4f ? v / length : glm::vec3(0.0f, 1.0f, 0.0f);
        physics.setLinearVelocity(placed->body, v + glm::vec3(0.0f, 2.0f, 0.0f));
    }
    return placed;
}

void World::pickUpObject(VoxelObject& object) {
    // Keeps one pickup from being granted twice.
    if (object.destroyed) return;
    const int w = object.weaponId;
    if (w >= 0 && w < kWeaponCount) {
        const WeaponStats& row = weaponTable[size_t(w)];
        int& reserve = weapons.reserve[size_t(w)];
        if (weapons.ownedWeapons[size_t(w)]) {
            // A negative reserve is left alone, as it is not a count. Otherwise the row's limit
            // applies: 100 plus 60 with a limit of 120 gives 120, and the surplus is lost.
            if (reserve >= 0) reserve = std::min(reserve + object.ammo, row.reserve);
        } else {
            weapons.ownedWeapons[size_t(w)] = true;
            // A new weapon fills its magazine first, and what remains replaces the reserve instead
            // of adding to it. The player also switches to it, which cancels a running reload.
            weapons.magazine[size_t(w)] = std::min(row.mag_size, object.ammo);
            if (reserve >= 0) reserve = std::min(object.ammo - weapons.magazine[size_t(w)], row.reserve);
            weapons.weaponId = w;
            weapons.reloading = false;
        }
    } else if (object.ammoBox) {
        for (int id = 0; id < kWeaponCount; ++id) {
            int& reserve = weapons.reserve[size_t(id)];
            // A crate serves only owned weapons with a counted reserve.
            if (!weapons.ownedWeapons[size_t(id)] || reserve < 0) continue;
            const WeaponStats& row = weaponTable[size_t(id)];
            const int magazines = id == kGrenadeLauncher ? 2 : 1;
            reserve = std::min(reserve + magazines * row.mag_size, row.reserve);
        }
        if (weapons.grenades >= 0) weapons.grenades = std::min(weapons.grenades + 1, kMaxGrenades);
    } else {
        // Returning here skips the sound and leaves the object in the world.
        return;  // nothing to take
    }
    if (audio) audio->play(Sfx::gun_cock, std::nullopt, 0.8f, 0.08f, 1.0f);
    // The pickup is used up even when the stocks were already full.
    destroyObject(object);
}

// Dropped weapons and crates live in the object list; the level reset's sweep
// of every object takes them with it.
void World::removePickups() {
    for (VoxelObjectPtr& object : objects)
        if (object && !object->destroyed && (object->ammoBox || (object->weaponId >= 0 && object->holder == nullptr)))
            destroyObject(*object);
}
