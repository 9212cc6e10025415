// The robot form's record (robot/): hands, moves, walker, transformation and
// the 16 part meshes. One per World, beside the player's fields.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "people/Person.h"
#include "render/Mesh.h"
#include "vehicles/VehicleRecord.h"
#include "world/CharacterController.h"
#include "world/Physics.h"
#include "world/RecordRef.h"

constexpr int kRobotPartCount = 16;
constexpr int kRobotSkinCount = 3;

// The 16 parts. The robot faces +z in its own frame; its left side is +x.
enum RobotPart : int {
    RobotPelvis = 0,
    RobotWaist,
    RobotChest,
    RobotHead,
    RobotLeftUpperArm,
    RobotLeftForearm,
    RobotLeftHand,
    RobotRightUpperArm,
    RobotRightForearm,
    RobotRightHand,
    RobotLeftThigh,
    RobotLeftShin,
    RobotLeftFoot,
    RobotRightThigh,
    RobotRightShin,
    RobotRightFoot,
};

// The robot's timed moves.
enum class RobotAction : int32_t {
    None = 0,
    Punch = 1,
    GroundPound = 2,
    RipEarth = 3,
    Throw = 4,
    Roar = 5,
    CrushHead = 6,
    FloorSlam = 7,
    HeadClash = 8,
};

// One hand: what it holds and where its palm is. hands[0] is the right hand
// (palm on part 9), hands[1] the left (part 6).
struct RobotHand {
    bool active = false;
    BodyId bodyId = kInvalidBodyId;
    Ref<Person> person;            // the held person, or none
    int32_t part = -1;             // skeleton part held, -1 none
    glm::vec3 grabPoint{0.0f};     // in the held body's own frame
    glm::vec3 target{0.0f};        // palm point this frame (world)
    glm::vec3 previousTarget{0.0f};
    glm::vec3 targetVelocity{0.0f};
};

// A person a swung person recently struck, spared until the time runs out.
struct RobotFlailCooldown {
    Ref<Person> person;
    float seconds = 0.0f;
};

// A body the robot threw, watched for impacts.
struct RobotThrownBody {
    BodyId bodyId = kInvalidBodyId;
    float age = 0.0f;
    float damage = 0.0f;
};

struct RobotState {
    std::shared_ptr<CharacterController> savedCharacter;  // the player's own, set aside
    std::array<RobotHand, 2> hands{};
    Ref<VoxelObject> heldObject;  // carried in both hands
    bool holdingHalves = false;
    float tearProgress = 0.0f;
    float stretch = 0.0f;
    float chokeTime = 0.0f;
    bool tearCracked = false;
    float swingAngle = 0.0f;
    float swingSpeed = 0.0f;
    RobotAction action = RobotAction::None;
    float actionTime = 0.0f;
    bool actionFired = false;
    bool punchSide = false;
    float heading = 0.0f;
    float gaitPhase = 0.0f;
    float gaitSpeed = 0.0f;
    float airBlend = 0.0f;
    float bodyDrop = 0.0f;
    float landingDip = 0.0f;
    float fallSpeed = 0.0f;
    glm::vec3 moveDirection{0.0f, 0.0f, 1.0f};
    float stepDistance = 0.0f;
    float bumpTimer = 0.0f;
    float servoTimer = 0.0f;
    float fearTimer = 0.0f;
    bool stepSide = false;
    int32_t splitCount = 0;
    int32_t ripCount = 0;
    int32_t punchCount = 0;
    int32_t throwCount = 0;
    int32_t crushCount = 0;
    Ref<VehicleRecord> carForm;  // the car the robot is, none in robot shape
    float transformProgress = 0.0f;
    int32_t transformDirection = 0;  // +1 folding, -1 unfolding, 0 idle
    int32_t skin = 0;
    bool laserOn = false;
    float laserEnergy = 1.0f;
    float laserTickTimer = 0.0f;
    glm::vec3 laserFrom{0.0f};
    glm::vec3 laserTo{0.0f};
    int32_t laserHitCount = 0;
    std::vector<RobotFlailCooldown> flailCooldowns;
    int32_t flailHitCount = 0;
    int32_t floorSlamCount = 0;
    float wallSmashTimer = 0.0f;
    int32_t punchCombo = 0;
    float lastPunchTime = -100.0f;
    bool hookPunch = false;
    bool punchQueued = false;
    int32_t hookCount = 0;
    int32_t headClashCount = 0;
    bool grabTargetValid = false;
    glm::vec3 grabTarget{0.0f};
    int32_t wallSmashCount = 0;
    std::array<float, 2> grabAge{};
    std::vector<RobotThrownBody> thrownBodies;
    int32_t gunshipHitCount = 0;
    float lungeAmount = 0.0f;
    glm::vec3 lungeDirection{0.0f};
    bool modelBuilt = false;
    std::array<Mesh, kRobotPartCount> partMeshes{};
    std::array<glm::vec3, kRobotPartCount> partCentres{};
    std::array<glm::vec3, kRobotPartCount> partPositions{};
    std::array<glm::quat, kRobotPartCount> partRotations{};
    // What the scenario and the tests read back: clanks sounded since robot
    // form came on, and hard landings that called the landing impact.
    int32_t clankCount = 0;
    int32_t landingImpactCount = 0;
};
