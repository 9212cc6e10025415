// The player's own body (player/body/): the pose the render walk builds, the
// look's meshes, the body motion, the ragdoll, the reload's visible side, the
// weapons' looks and the third-person camera.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "player/body/BulletMarks.h"
#include "render/Mesh.h"
#include "voxel/PersonLook.h"
#include "weapons/WeaponTable.h"
#include "world/Physics.h"

// A magazine dropped by a reload: a small physics box that lives 40 s.
struct DroppedMagazine {
    BodyId bodyId = kInvalidBodyId;
    glm::mat4 transform{1.0f};
    float secondsLeft = 40.0f;
    float lastVerticalSpeed = 0.0f;
    uint8_t landed = 0;  // the landing sound has played
};

// What the render walk's pose wrote last (`World::posePlayerBody`); drawing
// reads it, the magazine drop reads the weapon matrix.
struct PlayerBodyPose {
    glm::vec3 bodyRoot{0.0f};
    std::array<glm::vec3, 14> bodyPartPositions{};
    std::array<glm::quat, 14> bodyPartRotations{};
    glm::mat4 bodyWeaponMatrix{1.0f};
    std::array<float, 2> armStretch{1.0f, 1.0f};  // left, right
    glm::vec3 bodyMagazinePoint{0.0f};
    bool bodyMagazineShown = false;
    bool reinsHeld = false;
    glm::vec3 reinsPoint{0.0f};
    std::array<glm::vec3, 4> viewArmPositions{};
    std::array<glm::quat, 4> viewArmRotations{};
    std::array<float, 2> viewArmStretch{1.0f, 1.0f};
    glm::vec3 viewLeftHandPoint{0.0f};
    bool viewMagazineShown = false;
    int poses = 0;  // calls so far
};

// The body's motion state (moved by the frame update) and its look.
struct PlayerBodyState {
    // Look.
    PersonLook playerLook;
    uint32_t lookHash = 0;
    bool lookBuilt = false;
    int lookBuilds = 0;  // times the 14 meshes were rebuilt
    std::array<Mesh, 14> playerPartMeshes{};
    Mesh magazineMesh;  // a magazine in the hand and on the ground
    // Motion (angles in radians).
    float bodyYaw = 3.14159f;
    float walkPhase = 0.0f;  // 0..1, a full cycle is two steps
    float moveSpeed = 0.0f;
    float airborneBlend = 0.0f;
    glm::vec3 previousVelocity{0.0f};
    glm::vec3 smoothedAcceleration{0.0f};
    glm::vec3 swayVector{0.0f}, swayVelocity{0.0f};
    float stopJolt = 0.0f;     // the jolt of a sudden stop, 0..1
    float landingDip = 0.0f;   // the body's dip on landing, 0..1
    float lastVerticalSpeed = 0.0f;
    bool wasAirborne = false;
    float turnStepTime = 0.0f;
    float mountTime = 0.0f;
    glm::vec3 viewOffset{0.0f};
    glm::vec3 lastMoveDirection{0.0f, 0.0f, 1.0f};
    // Bullet marks, oldest first (player/body/world_bullet_marks.cpp).
    std::vector<BulletMark> bulletMarks;
    // Ragdoll.
    float ragdollTime = 0.0f;
    glm::vec3 ragdollCameraPoint{0.0f};
    glm::vec3 ragdollLookPoint{0.0f};
    int ragdollFalls = 0;
    // Reload, inspection and dropped magazines (oldest first, at most 12).
    std::vector<DroppedMagazine> droppedMagazines;
    float inspectTime = -1.0f;
    int inspectedWeapon = -1;
    // Weapon looks: blood tenths each mesh was built with; the melee combo step.
    std::array<int, kWeaponCount> bloodTenthsBuilt{};
    int weaponBuilds = 0;
    int meleeComboStep = 0;
    // Third-person camera.
    float cameraDistance = -1.0f;  // -1 inactive
    float lagYaw = 0.0f;
    float cameraDip = 0.0f, cameraDipVelocity = 0.0f;
    float cameraLift = 0.0f;
    float cameraBobHeight = 0.0f;
    glm::vec3 accelerationLag{0.0f};
    float robotCameraDistance = 4.2f;
};
