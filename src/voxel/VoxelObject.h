// A voxel model living in the world as a physical thing: props, crates, severed body
// parts, loose pieces, doors and panes, dropped weapons, mines, vehicle debris.
//
// The World owns every object (one list of owning pointers), registers it (creates
// its body, sets the tag), copies the body transform every frame, re-meshes it when
// `meshDirty` is set, and removes it in two phases: `destroyed` marks it, the sweep
// drops every reference, removes the body, releases the mesh and deletes it. The
// object does not own its body or its GPU mesh.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "render/Mesh.h"
#include "voxel/VoxelModel.h"
#include "world/BodyTag.h"
#include "world/RecordRef.h"

class Person;

constexpr uint32_t kNoBody = 0xFFFFFFFFu;

// One cell on fire.
struct BurningVoxel {
    int cell = 0;          // cell index in the model
    float elapsed = 0.0f;  // seconds burnt so far
    float burnTime = 0.0f; // seconds it burns in all
};

// A point that spurts blood, in the object's local space (metres from the grid centre).
struct BleedPoint {
    glm::vec3 localPoint = glm::vec3(0.0f);
    glm::vec3 localNormal = glm::vec3(0.0f, 1.0f, 0.0f);
    float strength = 0.0f;
    float seconds = 0.0f;
};

struct VoxelObject {
    BodyTag tag;
    VoxelModel model;
    Mesh mesh;
    uint32_t body = kNoBody;
    glm::mat4 transform = glm::mat4(1.0f);
    glm::vec4 tint = glm::vec4(1.0f);
    bool meshDirty = true;
    bool repainted = false;      // spray paint recoloured it; its mesh is rebuilt at the next flush
    bool isStatic = false;
    bool disposable = false;     // swept like loose pieces once old enough
    bool explosive = false;      // cleared when it goes off
    float explosionPower = 1.3f;
    bool destructible = true;
    int weaponId = -1;           // a dropped weapon: what picking it up gives
    int ammo = 0;
    bool ammoBox = false;
    bool door = false;
    bool glassPane = false;
    bool loosePiece = false;
    bool gasLeak = false;        // cleared once the tank starts leaking
    bool proximityMine = false;  // armed once 1.5 s old
    bool fuelFire = false;
    bool hull = false;
    std::vector<BurningVoxel> burningVoxels;
    std::vector<uint8_t> burningFlags; // one byte per cell already set on fire
    float crackleTimer = 0.0f;
    bool destroyed = false;      // every system skips it from here until the sweep
    RecordLife life;             // what `Ref<VoxelObject>` holders watch
    Person* ownerPerson = nullptr;
    int bodyPart = -1;           // skeleton row when it is a person's body part
    bool balancerPart = false;
    bool deadBodyPart = false;   // a part of a dead animal's body
    float age = 0.0f;
    int registeredSolid = 0;     // solid cells at registration (doors and the boss's health read it)
    int solidCount = 0;          // solid cells now: set at registration, updated by every split
    uint32_t serial = 0;         // registration number; spreads the bleeding pulse over objects
    int bladeHits = 0;
    int bladeHitsToStick = 0;
    float health = 0.0f;         // a placed barricade's: blows lower it, at 0 it breaks

    // --- used by the destruction, people, vehicle and god-mode code ---------------
    float buoyancy = -1.0f;      // float factor in water; negative until computed
    bool ownFloat = false;       // its owner floats it (boat, seaplane, submarine hulls)
    bool floater = false;        // floats with the fixed factor of barrels and such
    bool hinged = false;         // hangs on a hinge
    bool inWater = false;
    glm::vec2 lastRipple = glm::vec2(0.0f);
    bool vehicleBody = false;    // skipped by the disaster and god tools
    bool gunshipBody = false;    // skipped by the disaster and god tools
    bool thrownRemains = false;  // remains the robot threw (set with loosePiece)
    bool crushes = false;        // a falling fragment that hurts what it lands on
    bool playerCaused = false;   // the player broke it loose
    float crushCooldown = 0.0f;
    float lastSpeed = 0.0f;
    float bleedStainTimer = 0.0f;
    Person* holder = nullptr;    // the person holding it as a weapon or carrying it as a shield
    std::vector<BleedPoint> bleedPoints;

    // Where it stands and how it is turned, read from `transform`: the rotation's
    // columns are the object's x axis, y axis (up) and z axis (forward) in the world.
    glm::vec3 position() const { return glm::vec3(transform[3]); }
    glm::mat3 rotation() const { return glm::mat3(transform); }

    // The material of the solid voxel nearest to a world point, searching two
    // cells around it on each axis; 0 when none. `inverseTransform` takes world
    // points into the object's frame.
    uint8_t nearestVoxelMaterial(const glm::mat4& inverseTransform, const glm::vec3& point) const;

    ~VoxelObject();
};

struct VoxelObjectDeleter {
    void operator()(VoxelObject* object) const;
};
using VoxelObjectPtr = std::unique_ptr<VoxelObject, VoxelObjectDeleter>;

// A new object with the defaults above; empty when the allocation fails.
VoxelObjectPtr makeVoxelObject();
// Destroys the held object, if any.
void releaseVoxelObject(VoxelObjectPtr& holder);
// Destroys an object given by plain pointer; null is ignored.
void deleteVoxelObject(VoxelObject* object);

// --- the boss's limbs and health bar (drawn and read by the World) -------------
// Joint matrix of one limb: base * translate(offset) * rotate(angle about x).
glm::mat4 abominationLimbJoint(const glm::mat4& base, const glm::vec3& offset, float angle);
// The limb's box matrix: joint * translate(0, -length/2, 0) * scale(size).
glm::mat4 abominationLimbBox(const glm::mat4& joint, const glm::vec3& size, float length);
// Health bar 0..1: clamp(min(health / 2000, 1 - (1 - solidNow / solidAtSpawn) / 0.22), 0, 1),
// solidAtSpawn read as 1 below 2; empty once 22 % of the body is gone.
float abominationHealthFraction(float health, int solidNow, int solidAtSpawn);
