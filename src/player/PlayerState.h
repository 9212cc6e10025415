// The player on foot and the weapons he carries (player/, world/world_movement.cpp):
// angles, body, health, the ride's seat, the grab, ammunition and the hand-held
// actions.
#pragma once

#include <array>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "people/Person.h"
#include "weapons/WeaponTable.h"
#include "world/CharacterController.h"
#include "world/Physics.h"
#include "world/RecordRef.h"

struct Turret;

constexpr int kWeaponSlotCount = 9;  // number keys 1..9

// Where a ride holds the player's character, and the ride's velocity.
struct RideSeat {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
};

// The body held by the grab action (player/world_grab.cpp).
struct GrabState {
    BodyId bodyId = kInvalidBodyId;
    glm::vec3 localPoint{0.0f};  // grab point in the body's frame
    float distance = 3.0f;       // m from the eye at which the point is held
    Ref<Person> person;          // whose body part it is, or none
    float dragDistance = 0.0f;   // m a dragged corpse moved since its last stain
    glm::vec3 dragLastPosition{0.0f};
};

// The player on foot: angles, body, health and the capsule that carries it.
struct PlayerState {
    std::shared_ptr<CharacterController> character;
    float yaw = 3.14159f;
    float pitch = -0.1f;  // clamped to -1.5..1.5
    glm::vec3 velocity{0.0f};
    float eyeHeight = 1.62f;
    // Dive.
    bool diving = false;
    float diveTime = 0.0f;
    glm::vec3 diveDirection{0.0f, 0.0f, 1.0f};
    float diveRecovery = 0.0f;
    float diveCooldown = 0.0f;
    float diveRoll = 0.0f;
    // Water and moving platforms.
    float swimStrokeTimer = 0.0f;
    float lastSubmersion = 0.0f;
    bool onScooter = false;
    float scooterThrottle = 0.0f;
    float deckTimer = 0.0f;
    // Footsteps and bloody footprints.
    float stepDistance = 0.0f;
    float footprintBlood = 0.0f;
    glm::vec3 footprintColor{0.5f, 0.02f, 0.02f};
    float footprintDistance = 0.0f;
    bool footprintSide = false;
    int footprintCount = 0;
    // Eye offsets the camera adds: limping, landings and bumps (the lean's is
    // `PlayerMoves::leanOffset`).
    float limpDip = 0.0f;
    glm::vec3 viewOffset{0.0f};
    float hudHealth = 100.0f;  // the simple model's health; the realistic model's overall x 100
    float armour = 0.0f;
    float damageFlash = 0.0f;
    float lastDamageTime = -100.0f;
    bool dead = false;
    float respawnTimer = 0.0f;
    bool diveRequested = false;
    float flashBlind = 0.0f;
    bool flashlightOn = false;
    bool nightVision = false;
    float nightVisionBlend = 0.0f;
    bool laserOn = false;
    bool thirdPerson = false;
    std::string prompt;  // the interaction prompt of the frame, untranslated unless formatted
    Ref<Person> playerRagdoll;  // the player's ragdoll while knocked over
    glm::vec3 ragdollParkingPoint{0.0f};
    Ref<Person> humanShield;
    // Near misses: the whiz sound's timer, how long the suppression holds, the
    // suppression itself (0..1) and its screen flash.
    float whizTimer = 0.0f;
    float suppressionHold = 0.0f;
    float suppression = 0.0f;
    float nearMissFlash = 0.0f;
};

// Weapons, ammunition and the hand-held actions of the player.
struct PlayerWeapons {
    int weaponId = 0;
    std::array<int, kWeaponCount> magazine{};
    std::array<int, kWeaponCount> reserve{};  // -1 unlimited
    std::array<bool, kWeaponCount> ownedWeapons{};
    std::array<float, kWeaponCount> weaponBlood{};  // 0..1
    std::array<int, kWeaponSlotCount> weaponSlots{0, 1, 2, 3, 4, 5, 6, 7, 8};
    std::array<int, kWeaponSlotCount> pendingSlots{};
    bool pendingSlotsSet = false;
    int grenades = -1;  // -1 unlimited
    int grenadeType = 0;  // 0 fragmentation, 1 smoke, 2 incendiary
    bool grenadeCooking = false;
    float cookTime = 0.0f;
    float cookTickTimer = 0.0f;
    float grenadeCooldown = 0.0f;
    bool reloading = false;
    float reloadTime = 0.0f;
    int reloadStage = 0;  // the reload's last stage reached, 0..4 (player/combat/world_reload.cpp)
    bool emptyReload = false;
    float fireCooldown = 0.0f;
    float shotKick = 0.0f;
    float minigunSpin = 0.0f;
    float minigunBarrelAngle = 0.0f;
    float barrelHeat = 0.0f;  // 0..1.5: each shot adds, the casings step cools it
    float kickTime = -1.0f;  // -1 idle
    float kickCooldown = 0.0f;
    bool kickHitDone = false;
    float scopeBlend = 0.0f;
    int damageSource = -1;  // who the current action's harm is credited to; -1 nobody
    bool shotHit = false;   // a hit of the player's was registered since the fire routine cleared it
    int selectedGadget = 0;
    Ref<Turret> usedTurret;
    GrabState grab;
    // Support items bought in the wave shop, put down with their keys.
    int turretStock = 0;
    int airStrikeStock = 0;
    int barricadeStock = 0;
    float turretCooldown = 0.0f;  // s before the next turret may be placed
    // The police raid's three chosen weapons (-1 none) and the number-key
    // slots kept from before the raid.
    std::array<int, 3> raidWeapons{-1, -1, -1};
    std::array<int, kWeaponSlotCount> savedWeaponSlots{};
    bool slotsSaved = false;
};
