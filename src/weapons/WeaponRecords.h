// What the weapons leave in the world: live grenades and projectiles in flight
// (world/world_grenades.cpp, world/world_projectiles.cpp), turrets
// (player/combat/world_turrets.cpp, weapons/world_turret_use.cpp), railgun beams,
// lying saw blades, stuck weapons and pins, and the harpoon's line
// (world/world_harpoon_line.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "people/Person.h"
#include "voxel/VoxelObject.h"
#include "world/BodyTag.h"
#include "world/Physics.h"
#include "world/RecordRef.h"

// A live hand grenade (hand grenades).
struct Grenade {
    BodyTag tag{BodyKind::Grenade, nullptr};  // owner: this record
    BodyId bodyId = kInvalidBodyId;
    float fuse = 2.2f;  // s until it goes off; a bullet sets it to 0, a blast nearby shortens it
    float lastSpeed = 0.0f;  // m/s at the last tick (the bounce sound)
    bool flashbang = false;
    int kind = 0;            // 0 fragmentation, 1 gas, 2 incendiary
    bool enemy = false;      // thrown by an enemy: its blast is credited to nobody
    bool exploded = false;   // gone off; the tick deletes the record
    glm::mat4 transform{1.0f};  // the body's last transform
};

// Kinds of `Projectile` (projectiles in flight).
namespace ProjectileKind {
constexpr int LauncherGrenade = 0, Molotov = 1, Bolt = 2, Harpoon = 3, Knife = 4, Mine = 5, AcidSpit = 6,
              TankShell = 7, SawBlade = 8, Singularity = 9;
}

// Something thrown or shot that flies visibly (projectiles in flight).
struct Projectile {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    int kind = 0;        // ProjectileKind
    float spin = 0.0f;   // rad, for drawing
    int hits = 0;        // a saw blade's cuts so far
    bool bounced = false;  // a saw blade has glanced off once
    float life = 0.0f;   // s left
};

// A stationary machine gun (turrets): a placed turret the player plants, which
// finds targets by itself and has 180 rounds, or a mode's tripod emplacement,
// which works only with a gunner at its seat or the player on it. The gun fires
// along (-sin yaw cos pitch, sin pitch, -cos yaw cos pitch).
struct Turret {
    RecordLife life;
    VoxelObject* object = nullptr;  // its model; the sweep drops a turret whose object died
    glm::vec3 position{0.0f};  // the gun's pivot (muzzle origin)
    float yaw = 0.0f, pitch = 0.0f;  // current aim
    float cooldown = 0.0f;       // s to the next shot; keeps running below 0
    float barrelSpin = 0.0f;
    float elapsed = 0.0f;        // s since it was made
    float retargetTimer = 0.0f;  // s to the next target search
    int ammo = 180;              // 1,000,000 for an emplacement
    Ref<Person> target;
    BodyId dogTarget = kInvalidBodyId;  // the dog aimed at
    bool emplacement = false;  // a mode's emplacement, never removed by the player's placing
    bool active = true;
    uint8_t side = 0;           // 1 hostile to the player, 0 his side
    bool targetsPlayer = false;  // the hostile search chose the player
    bool manned = false;         // a person or the player is at the gun
    bool playerUsing = false;
    bool playerFiring = false;   // the player holds fire while at the gun
    float baseYaw = 0.0f;        // the emplacement's facing: its seat and field of fire follow it
    int solidAtPlacement = 0;    // solid voxels when built; below 60 % it breaks
};

// The trace of a railgun shot; it fades over 0.7 s (railgun).
struct RailBeam {
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};
    float life = 0.7f;  // s left; the frame update removes a spent beam
};

// A saw blade lying where it stopped (projectiles in flight); at most 30.
struct LyingSawBlade {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float life = 25.0f;  // s left
};

// A projectile lodged in a voxel object (a person's part or a prop). `object` is
// read only while `body` is still a valid body: the object sweep removes the body
// before it deletes the object, so a stale id means the object is gone.
// A thrown weapon (spear, bolt, knife) stuck in a voxel object; drawn at the
// object's transform times `local` and dropped once the object is gone.
struct StuckWeapon {
    VoxelObject* object = nullptr;
    BodyId body = kInvalidBodyId;  // the object's body when it stuck: a stale id means gone
    glm::mat4 local{1.0f};         // the weapon's model matrix in the object's frame
    int weaponId = 0;
};

// A pin nailing a body part to the spear or bolt through it. The sweep of
// destroyed objects removes the constraint as soon as either object goes.
struct BodyPin {
    ConstraintId constraint = kInvalidConstraintId;
    VoxelObject* anchor = nullptr;  // the spear or bolt
    VoxelObject* part = nullptr;    // the body part
    BodyId anchorBody = kInvalidBodyId;
    BodyId partBody = kInvalidBodyId;
};

// The harpoon's line (harpoon line). While an object is hooked the anchor
// follows it; once the object is gone the world point holds.
struct HarpoonLine {
    bool hooked = false;
    bool fixedAnchor = false;  // held by a fixed point or a heavy body: the reel pulls the player
    bool flying = false;       // the harpoon is in flight with the line out
    VoxelObject* object = nullptr;
    glm::vec3 localPoint{0.0f};  // the anchor in the object's frame
    glm::vec3 point{0.0f};       // the anchor in the world
    float reel = 0.0f;           // reset by the shot and the hit
};

struct WeaponSideLists {
    std::vector<std::unique_ptr<Grenade>> liveGrenades;  // throw order
    std::vector<Projectile> projectiles;
    std::vector<std::unique_ptr<Turret>> turrets;
    std::vector<RailBeam> railgunBeams;
    std::vector<LyingSawBlade> lyingSawBlades;
    std::vector<StuckWeapon> stuckWeapons;
    std::vector<BodyPin> bodyPins;
    HarpoonLine harpoon;
    int acidHitsTaken = 0;  // acid spit that splashed on the player's face
};
