// World set-up and shut-down: what needs the physics system or the GPU is
// created once by `init` and released by `shutdown`, before main tears the
// renderer and the window down. Also the ragdoll collision table, the
// per-weapon view points and the switch-off of every looping sound.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "aircraft/Boats.h"
#include "aircraft/Seaplane.h"
#include "audio/Audio.h"
#include "editors/maps/MapWorld.h"
#include "modes/Race.h"
#include "ocean/Leviathan.h"
#include "ocean/SeaLife.h"
#include "ocean/SeaSurface.h"
#include "ocean/Submarines.h"
#include "render/Renderer.h"
#include "voxel/WeaponModels.h"
#include "world/World.h"
#include "world/first_map.h"

namespace {

// The player's capsule: 80 kg, pushes with at most 300 N, walks slopes up to
// 50°, radius 0.3 m, cylinder half height 0.6 m, its centre 0.9 m above the feet.
CharacterSettings playerCharacterSettings() {
    CharacterSettings settings;
    settings.mass = 80.0f;
    settings.maxStrength = 300.0f;
    settings.maxSlopeAngle = glm::radians(50.0f);
    settings.radius = 0.3f;
    settings.halfHeight = 0.6f;
    settings.shapeOffsetY = 0.9f;
    settings.supportingHeight = 0.3f;
    return settings;
}

const glm::vec3 kCharacterStart(0.0f, 0.05f, 14.0f);

// ---------------------------------------------------------------------------
// Built-in weapon points, in voxels of each weapon's grid (weapons 0..29)
// ---------------------------------------------------------------------------
struct BuiltInWeaponPoints {
    glm::vec3 gripRight;
    glm::vec3 gripLeft;
    glm::vec3 magazine;
};

constexpr int kBuiltInWeaponRows = 30;
const BuiltInWeaponPoints kBuiltInWeaponPoints[kBuiltInWeaponRows] = {
    {{2, 3, 15}, {2, 1.5f, 13}, {2, 0.5f, 15}},
    {{2, 4, 38.5f}, {2, 3.5f, 12.5f}, {2, 3, 33}},
    {{2, 3.5f, 36}, {2, 6.3f, 16.5f}, {2, 1, 26}},
    {{2, 3, 43.5f}, {2, 5.5f, 31}, {2, 5, 37}},
    {{3, 2.5f, 33.5f}, {3, 3.5f, 22}, {3, 5, 26}},
    {{3, 5, 39.5f}, {3, 8, 22}, {3, 0, 35}},
    {{2.5f, 6.5f, 67}, {2.5f, 6.5f, 81}, {2.5f, 6.5f, 74}},
    {{5, 13.5f, 57}, {5, 17.5f, 28.5f}, {5, 10, 40}},
    {{5.5f, 5.5f, 55}, {5.5f, 5.5f, 63}, {5.5f, 5.5f, 40}},
    {{4.5f, 10.5f, 42}, {4.5f, 10.5f, 57}, {4.5f, 10.5f, 30}},
    {{3, 3.5f, 38}, {3, 5, 18}, {3, 9, 31}},
    {{6, 5, 64}, {6, 15.5f, 48}, {1, 2, 49}},
    {{19.5f, 1.5f, 33}, {19.5f, 3, 14}, {19.5f, 7, 20}},
    {{4.5f, 2.5f, 17}, {4.5f, 6.5f, 12}, {4.5f, 4.5f, 3}},
    {{2.5f, 2, 43}, {2.5f, 5, 20}, {2.5f, 8, 30}},
    {{1, 2, 20}, {1, 2, 24}, {1, 2, 20}},
    {{6, 1, 6}, {6, 3, 2}, {6, 3, 6}},
    {{2.5f, 2, 43.5f}, {2.5f, 6, 18}, {2.5f, 1.5f, 37}},
    {{3.5f, 1.5f, 33.5f}, {3.5f, 6, 14}, {3.5f, 13, 19}},
    {{3.5f, 1.5f, 27.5f}, {3.5f, 3, 8}, {3.5f, 12, 16}},
    {{3, 5, 39.5f}, {3, 8, 22}, {3, 0, 35}},
    {{2.5f, 3, 37.5f}, {2.5f, 6, 18}, {2.5f, 6, 30}},
    {{3.5f, 4, 4}, {3.5f, 4, 4}, {3.5f, 4, 4}},
    {{5.5f, 3, 58.5f}, {5.5f, 3, 43.5f}, {5, 10, 1}},
    {{4.5f, 4, 63.5f}, {4.5f, 4, 49.5f}, {15.5f, 16, 96}},
    {{2, 2, 78}, {2, 2, 60}, {2, 2, 78}},
    {{4, 4.5f, 4}, {4, 4.5f, 4}, {4, 4.5f, 4}},
    {{18, 33, 3}, {18, 33, 3}, {18, 33, 3}},
    {{6.5f, 54, 7}, {6.5f, 54, 7}, {6.5f, 54, 7}},
    {{1.5f, 8, 54.5f}, {1.5f, 8, 54.5f}, {1.5f, 8, 54.5f}},
};

// The looping channels the World may start, switched off in this order.
const Sfx kWorldLoops[] = {
    Sfx::music_calm,   Sfx::music_combat,   Sfx::chainsaw_idle, Sfx::chainsaw_cut,  Sfx::amb_wind,
    Sfx::amb_rain,     Sfx::amb_rain_roof,  Sfx::amb_night,     Sfx::amb_day,       Sfx::amb_indoor,
    Sfx::helicopter,   Sfx::tornado,        Sfx::earthquake,    Sfx::flies_buzz,    Sfx::police_siren,
    Sfx::blackhole,    Sfx::heartbeat,      Sfx::crowd_loop,    Sfx::robot_laser,   Sfx::drone_loop,
    Sfx::sea_deep,     Sfx::boat_engine,    Sfx::jetski_engine, Sfx::trawler_engine, Sfx::scooter_loop,
    Sfx::sub_cabin,    Sfx::sub_thruster,   Sfx::amb_sea,       Sfx::plane_engine,  Sfx::plane_starter,
    Sfx::plane_wind,   Sfx::plane_water,    Sfx::plane_stall,   Sfx::casino_amb,    Sfx::sub_alarm,
};
static_assert(sizeof(kWorldLoops) / sizeof(kWorldLoops[0]) == 35, "35 looping channels");

// Grows a rest box by one voxel on each side and tests it against another.
bool grownBoxesOverlap(const RagdollPartBox& a, const RagdollPartBox& b) {
    for (int axis = 0; axis < 3; ++axis) {
        const float reach = a.size[axis] / 2.0f + 1.0f + b.size[axis] / 2.0f + 1.0f;
        if (!(std::fabs(a.centre[axis] - b.centre[axis]) < reach)) return false;
    }
    return true;
}

// Voxels of the grid to metres from its centre.
glm::vec3 toMetres(const glm::vec3& voxels, const glm::vec3& grid, float voxelSize) {
    return voxelSize * voxels - grid * voxelSize / 2.0f;
}

}  // namespace

// ---------------------------------------------------------------------------
// Pure rules
// ---------------------------------------------------------------------------
int buildRagdollTable(GroupFilterTable& table, std::span<const RagdollPartBox> parts) {
    const int partCount = std::min<int>(int(parts.size()), kRagdollSubGroups - 1);
    int enabled = 0;
    for (int j = 1; j < kRagdollSubGroups; ++j) {
        for (int i = 0; i < j; ++i) {
            table.enableCollision(uint32_t(i), uint32_t(j));
            bool disable = j == kRagdollSubGroups - 1;
            if (!disable && i < partCount && j < partCount) {
                const RagdollPartBox& a = parts[size_t(i)];
                const RagdollPartBox& b = parts[size_t(j)];
                disable = a.parent == j || b.parent == i || grownBoxesOverlap(a, b);
            }
            if (disable) {
                table.disableCollision(uint32_t(i), uint32_t(j));
            } else {
                ++enabled;
            }
        }
    }
    return enabled;
}

void weaponGripPoints(int weaponId, glm::vec3& gripRight, glm::vec3& gripLeft, glm::vec3& magazine) {
    const bool builtIn = weaponId >= 0 && weaponId < kBuiltInWeaponRows;
    gripRight = builtIn ? kBuiltInWeaponPoints[weaponId].gripRight : glm::vec3(0.0f);
    gripLeft = builtIn ? kBuiltInWeaponPoints[weaponId].gripLeft : glm::vec3(0.0f);
    magazine = builtIn ? kBuiltInWeaponPoints[weaponId].magazine : glm::vec3(0.0f);
}

WeaponViewPoints weaponViewPoints(int weaponId, const glm::ivec3& gridSize, float voxelSize, const glm::vec3& defaultAds,
                                  const WeaponPointKeys* keys) {
    static const WeaponPointKeys kNoKeys;
    const WeaponPointKeys& k = keys ? *keys : kNoKeys;
    const glm::vec3 grid(gridSize);
    const bool builtIn = weaponId >= 0 && weaponId < kBuiltInWeaponRows;
    const BuiltInWeaponPoints* row = builtIn ? &kBuiltInWeaponPoints[weaponId] : nullptr;

    // Right grip, left grip and magazine are worked in voxels.
    glm::vec3 gripRight(grid.x / 2.0f, grid.y / 4.0f, 0.7f * grid.z);
    if (k.gripRight) {
        gripRight = *k.gripRight;
    } else if (row) {
        gripRight = row->gripRight;
    }
    glm::vec3 gripLeft(grid.x / 2.0f, grid.y / 4.0f, 0.4f * grid.z);
    if (k.gripLeft) {
        gripLeft = *k.gripLeft;
    } else if (row) {
        gripLeft = row->gripLeft;
    } else if (k.gripRight) {
        // Toward the muzzle, which lies at z = 0.
        gripLeft = gripRight;
        gripLeft.z = std::max(0.0f, gripRight.z - 3.0f);
    }
    glm::vec3 magazine = grid / 2.0f;
    if (k.magazine) {
        magazine = *k.magazine;
    } else if (row) {
        magazine = row->magazine;
    } else if (k.gripRight) {
        magazine = gripRight;
    }

    WeaponViewPoints p;
    p.halfExtents = grid * voxelSize / 2.0f;
    p.grip = toMetres(gripRight, grid, voxelSize);
    p.gripLeft = toMetres(gripLeft, grid, voxelSize);
    p.magazinePoint = toMetres(magazine, grid, voxelSize);
    p.sightPoint = toMetres(k.ads ? *k.ads : defaultAds, grid, voxelSize);
    p.sightDistance = k.adsDistance > 0.0f ? k.adsDistance : (weaponId == 0 ? 0.34f : 0.22f);

    // The laser and the charging handle fall back to rules in metres.
    if (k.laser) {
        p.laserPoint = toMetres(*k.laser, grid, voxelSize);
    } else if (weaponId == 0) {
        p.laserPoint = glm::vec3(0.0f, p.grip.y + 0.01f, 0.03f - p.halfExtents.z);
    } else {
        p.laserPoint = glm::vec3(p.halfExtents.x + 0.012f, p.sightPoint.y - 0.035f,
                                 0.55f * p.grip.z - 0.45f * p.halfExtents.z);
    }
    if (k.chargingHandle) {
        p.chargingHandle = toMetres(*k.chargingHandle, grid, voxelSize);
    } else {
        p.chargingHandle = glm::vec3(0.0f, p.sightPoint.y - 0.015f, std::min(p.halfExtents.z - 0.01f, p.grip.z + 0.02f));
    }
    return p;
}

// ---------------------------------------------------------------------------
// init
// ---------------------------------------------------------------------------
bool World::init(Renderer& renderer) {
    gpuMeshes_ = renderer.cubeVbo != 0;
    terrain.uploadMeshes = gpuMeshes_;
    applyWeaponDefinitions();
    physics.init();
    initParticles(renderer);
    createSharedMeshes(renderer);
    buildRagdollFilter();

    // A fresh World has no weapon models yet (skin -1): build them once.
    if (options.weaponSkin != 0) {
        options.weaponSkin = 0;
        rebuildWeaponModels();
    }
    buildWeaponViewGeometry();
    loadAccessories();
    buildToolModels(renderer);

    if (weapons.pendingSlotsSet) {
        weapons.weaponSlots = weapons.pendingSlots;
        weapons.pendingSlotsSet = false;
    }
    // Every built-in and defined weapon, full magazines, unlimited reserve.
    for (int id = 0; id < kWeaponCount; ++id) {
        weapons.ownedWeapons[size_t(id)] = id < 30 || weaponRow(id).hasDefinition;
        weapons.magazine[size_t(id)] = weaponRow(id).magSize;
        weapons.reserve[size_t(id)] = -1;
    }
    weapons.ownedWeapons[22] = true;
    weapons.grenades = -1;
    weapons.reloading = false;

    buildPlayerLimbMeshes();
    player.character = std::make_shared<CharacterController>(physics, playerCharacterSettings(), kCharacterStart);
    // A caller that starts another map at once left the map kind "none": the
    // new game builds the only map.
    if (!firstMapPending(*this)) generateMap();
    return true;
}

// The meshes and first state of the tools that have meshes of their own: spray
// paint, the sling's stone, the lasso, the spear and the rockets.
void World::buildToolModels(Renderer& renderer) {
    initSprayPaint(renderer);
    buildSlingStoneMesh();                                    // the sling's stone and the cords' line boxes
    initLassoMesh(renderer);
    resetSpearReady();
    buildRocketMeshes();
}

void leaveFirstMapUnbuilt(World& world) { world.scenario.mapKind = kNoMapKind; }

bool firstMapPending(const World& world) { return world.scenario.mapKind == kNoMapKind; }

void buildFirstMapIfPending(World& world) {
    if (firstMapPending(world)) world.generateMap();
}

void World::buildRagdollFilter() {
    auto table = std::make_shared<GroupFilterTable>(kRagdollSubGroups);
    const int pairs = buildRagdollTable(*table, ragdollSkeleton());
    std::printf("Ragdoll: %d pares de partes que chocan entre si\n", pairs);
    ragdollFilter = std::move(table);
}

void World::rebuildWeaponModels() {
    for (int id = 0; id < kWeaponCount; ++id) buildWeaponModel(id);
    weaponView.modelsBuilt += 1;
}

void World::buildWeaponViewGeometry() {
    WeaponViewGeometry& g = weaponView;
    for (int id = 0; id < kWeaponCount; ++id) {
        const VoxelModel& model = weaponTypeModel(id);
        const WeaponViewPoints p = weaponViewPoints(id, glm::ivec3(model.nx, model.ny, model.nz), model.voxelSize,
                                                    defaultAdsPoint(model), weaponPointKeys(id));
        const size_t i = size_t(id);
        g.weaponHalfExtents[i] = p.halfExtents;
        g.weaponGrip[i] = p.grip;
        g.weaponGripLeft[i] = p.gripLeft;
        g.weaponMagazinePoint[i] = p.magazinePoint;
        g.weaponSightPoint[i] = p.sightPoint;
        g.weaponSightDistance[i] = p.sightDistance;
        g.weaponLaserPoint[i] = p.laserPoint;
        g.weaponChargingHandle[i] = p.chargingHandle;
    }
}

// ---------------------------------------------------------------------------
// Looping sounds
// ---------------------------------------------------------------------------
void World::stopLoopingSounds() {
    if (audio == nullptr) return;
    for (const Sfx loop : kWorldLoops) audio->setLoop(loop, false, 1.0f, 1.0f);
    robotLaserOff();
}

// ---------------------------------------------------------------------------
// shutdown
// ---------------------------------------------------------------------------
void World::shutdown() {
    if (!physics.isInitialised()) return;
    removeAllVehicles();
    removeDoors(true);
    removeAllPeople();
    clearQuadrupeds();
    clearBalancers();
    removeObjectsAndMapBodies();
    clearTerrainChunks();
    removePickups();
    removeLampsAndSwitches();
    // Bodies of short-lived things go too, so none outlives the physics system.
    removeGrenades();
    removeShellCasings();
    removeDroppedMagazines();
    resetTools();
    resetParticles();
    releaseToolMeshes();
    releaseAccessoryMeshes();
    releaseWeaponMeshes();
    releaseSharedMeshes();
    player.character.reset();
    physics.shutdown();
}

// The tools' meshes and every feature's per-World record that holds meshes or
// outlives a map, released before the physics system goes.
void World::releaseToolMeshes() {
    releaseSprayPaint();
    releaseLassoMesh();                                       // thrown weapons: the lasso's and the sling's meshes
    releaseSlingMesh();
    for (Mesh* mesh : {&rocketSide.launcherEmptyMesh, &rocketSide.rpgWarheadMesh, &rocketSide.rpgRocketMesh, &rocketSide.javelinMissileMesh})
        mesh->release();                                      // rockets
    for (Mesh& mesh : robot.partMeshes) mesh.release();       // robot: its part meshes, rebuilt on the next switch
    robot.modelBuilt = false;
    dropBoatState(*this);                                     // boats: the scooter's mesh and the boats' record
    dropMapDoc(*this);                                        // custom maps: the World's map document
    dropSubmarineState(*this);                                // submarines
    dropPlaneState(*this);                                    // seaplanes: the plane list
    dropLeviathanState(*this);                                // ocean: the sea monster's record
    dropSeaLifeState(*this);                                  // ocean: the fish schools and their mesh
    dropSeaSurfaceState(*this);                               // ocean: the sea grid's centre and the fog's light
    dropRaceState(*this);                                     // the checkpoint race: its record and ring mesh
}

// Every voxel object with its body and mesh, then the map's extra static bodies.
void World::removeObjectsAndMapBodies() {
    for (VoxelObjectPtr& object : objects) {
        if (!object) continue;
        physics.removeBody(object->body);
        object->body = kNoBody;
        object->mesh.release();
    }
    objects.clear();
    for (BodyId id : scenario.extraBodies) physics.removeBody(id);
    scenario.extraBodies.clear();
}

// Written only when statistics are recorded in this run and something changed.
void World::saveStats() {
    if (feedback.recordStats && feedback.stats.dirty()) feedback.stats.save(feedback.statsPath);
}
