// One four-legged animal: a skeleton of 17 voxel parts driven as a puppet.
//
// Each part is a `VoxelObject` with its own box body, joined to its parent by a
// swing-twist joint. The puppet-ragdoll contract:
// - Standing: every part is kinematic; the gait and pose move it each physics
//   sub-step (`Physics::moveKinematic`), and the joints rest switched off.
// - Limp (knocked down, hurt, broken leg, dead): every part turns dynamic and
//   the skeleton falls as a ragdoll held by its joints.
// - Getting up: the parts turn kinematic again and blend from where they lie
//   into the standing pose over 0.55 s.
// - Frozen: kinematic in place, never woken, a statue until knocked over.
//
// The World owns every animal in one list (`World::animals.list`); everything
// else holds a `Ref<Quadruped>`. A part lost to the object sweep is forgotten
// by `World::pruneQuadrupedParts`; an animal without parts leaves the list in
// the World's animal update.
//
// Directions: forward f = (sin heading, 0, cos heading), side s = (cos heading,
// 0, -sin heading). Files: quadruped_body.cpp (build, ragdoll, removal),
// quadruped_gait.cpp (gait, pose, blocking), quadruped_life.cpp (update, life,
// death, getting up), quadruped_brain.cpp (behaviour), quadruped_damage.cpp
// (direct harm).
#pragma once

#include <array>
#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "animals/AnimalKinds.h"
#include "world/Physics.h"
#include "world/RecordRef.h"

class World;
class Person;
struct VoxelObject;

enum QuadGait : int { GaitWalk = 0, GaitTrot = 1, GaitGallop = 2 };
enum QuadBrainState : int { QuadGraze = 0, QuadWander = 1, QuadAlert = 2, QuadFlee = 3, QuadHunt = 4 };

// Where the pose solver puts every part: centre, rotation and the joint point
// where the part hangs from its parent.
struct QuadPose {
    std::array<glm::vec3, kQuadParts> centre{};
    std::array<glm::quat, kQuadParts> rotation{};
    std::array<glm::vec3, kQuadParts> joint{};
};

struct Quadruped {
    RecordLife life;

    // ---- body (quadruped_body.cpp) ----------------------------------------------
    const QuadSpecies* species = nullptr;  // never null after spawn
    std::array<VoxelObject*, kQuadParts> parts{};  // null once a part is lost
    bool deathCounted = false;  // the death was booked once
    bool huntCounted = false;   // the hunt mode judged this death
    std::array<ConstraintId, kQuadParts> joints{};  // to the parent; entry 0 always empty
    std::array<glm::vec3, kQuadParts> halfExtents{};
    std::array<int, kQuadParts> initialVoxels{};
    std::array<int, kQuadParts> lastVoxels{};
    int brainVoxels = 0;
    int heartVoxels = 0;
    float headDrop = 0.0f;  // how far the head model's centre sits above the head box
    bool dead = false;
    bool limp = false;      // the parts are dynamic (ragdoll)
    float age = 0.0f;
    float limpTime = 0.0f;

    // ---- gait (quadruped_gait.cpp) ------------------------------------------------
    glm::vec3 position{0.0f};  // ground point under the body centre
    float heading = 0.0f;
    float speed = 0.0f;
    float wantedSpeed = 0.0f;
    float wantedHeading = 0.0f;
    float turnRate = 0.0f;  // smoothed turning signal, bends the body
    float gaitPhase = 0.0f;
    std::array<float, kQuadLegs> legPhase{0.0f, 0.5f, 0.75f, 0.25f};
    int gait = GaitWalk;
    std::array<glm::vec3, kQuadLegs> footPlanted{};
    std::array<glm::vec3, kQuadLegs> footLift{};
    std::array<glm::vec3, kQuadLegs> footTarget{};
    std::array<glm::vec3, kQuadLegs> footPos{};
    std::array<bool, kQuadLegs> swinging{};
    std::array<bool, kQuadLegs> forcedStep{};
    std::array<float, kQuadLegs> swingProgress{-1.0f, -1.0f, -1.0f, -1.0f};
    float rearHipY = 0.0f;
    float frontHipY = 0.0f;
    float maxStretch = 0.0f;  // largest slide of a planted foot seen (m)
    float stepSoundCooldown = 0.0f;
    float headPitch = 0.6f;   // -0.95 grazing .. 0.95 head high
    float headYaw = 0.0f;
    float tailLift = 0.0f;    // -1.2 hanging .. 1 raised

    // ---- brain (quadruped_brain.cpp) ------------------------------------------------
    int state = QuadGraze;
    float stateTimer = 2.0f;
    float fleeTime = 0.0f;
    float alarmTime = 0.0f;
    glm::vec3 threat{0.0f};
    glm::vec3 goal{0.0f};
    bool alarmed = false;
    bool hasGoal = false;
    bool driven = false;
    float nextTrampleTime = 0.0f;
    float driveTimer = 0.0f;
    glm::vec3 seat{0.0f};  // the rider's seat, kept by the pose
    float blockedTimer = 0.0f;

    // ---- life (quadruped_life.cpp) --------------------------------------------------
    float health = 1.0f;  // blood left; death below 0.35
    float bleeding = 0.0f;
    float pain = 0.0f;    // 0..100, slows the animal
    float deathCountdown = -1.0f;
    float flinch = 0.0f;
    bool jumping = false;
    float jumpHeight = 0.0f;
    float jumpVelocity = 0.0f;
    float jumpStartVelocity = 1.0f;
    float callTimer = 3.0f;
    bool targetIsPlayer = false;
    Ref<Person> targetPerson;
    Ref<Quadruped> targetAnimal;
    float preyCheckTimer = 0.0f;
    float firstHitTime = -1.0f;
    float deathTime = 0.0f;
    float lastBittenTime = -100.0f;
    float stamina = 1.0f;
    float threatHoldTimer = 0.0f;
    float attackCooldown = 0.0f;
    float repathTimer = 0.0f;
    std::array<bool, kQuadLegs> brokenLeg{};
    float downTimer = 0.0f;
    float agonyTime = 0.0f;
    float scorch = 0.0f;
    uint8_t agonyKinds = 0;
    bool frozen = false;
    bool impulsePending = false;
    glm::vec3 impulse{0.0f};
    bool impulseToss = false;
    float getUpBlend = 1.0f;
    std::array<glm::vec3, kQuadParts> ragdollPos{};
    std::array<glm::quat, kQuadParts> ragdollRot{};
    float corpseRestTime = 0.0f;  // seconds a dead ragdoll has lain still
    bool corpseSleepSpeeds = false;

    Quadruped();

    // ---- body -------------------------------------------------------------------------
    void build(World& world, const QuadSpecies& kind, const glm::vec3& point, float yaw, uint32_t groupId, uint32_t seed);
    void removeBodies(World& world);
    bool isGone() const;
    void goLimp(World& world);
    // The leg parts and the vital parts (rear body, chest, neck, head).
    bool anyLegBroken() const { return brokenLeg[0] || brokenLeg[1] || brokenLeg[2] || brokenLeg[3]; }
    // The forgotten part's joints (its own and its children's) are released.
    void forgetPart(World& world, int part);
    // A dead ragdoll that lay still for half a second sleeps, all parts together.
    void settleCorpse(World& world, float dt);
    glm::vec3 forward() const;
    glm::vec3 side() const;

    // ---- gait and pose ------------------------------------------------------------
    void updateGait(World& world, float dt);
    void solvePose(World& world, float dt, QuadPose& pose);
    void plantFoot(World& world, int leg, const glm::vec3& target);
    void jump(float upSpeed);
    bool isBlocked(const World& world, const glm::vec3& direction, float distance) const;
    glm::vec3 hipPoint(int leg) const;
    float groundUnder(const World& world, float x, float z) const;

    // ---- update, life and death -----------------------------------------------------
    void update(World& world, float dt);
    void updateLife(World& world, float dt);
    void tryGetUp(World& world, float dt);
    void kill(World& world);
    void moveParts(World& world, float dt, const QuadPose& pose);

    // ---- behaviour ----------------------------------------------------------------------
    void think(World& world, float dt);
    bool steerTo(const glm::vec3& point, float speed);
    void setGoal(const glm::vec3& point, float speed);
    void drive(float heading, float speed);
    void fleeFrom(const glm::vec3& point, float fear);
    void scatterFrom(const glm::vec3& point);
    void startle(World& world, const glm::vec3& point, float fear);
    bool findPrey(World& world);
    bool canTarget(const glm::vec3& candidate, float weight, float& best) const;
    void takeBite(World& world, const glm::vec3& biter, float fraction);

    // ---- direct harm ----------------------------------------------------------------------
    void woundPart(World& world, int part);
    void hitByVehicle(World& world, const glm::vec3& carVelocity, bool kill, bool cutInTwo);
    void hurt(World& world, float seconds, uint8_t kinds);
    void scorchBy(float amount);
    void freeze(World& world);
    void knockDown(World& world, float seconds);
    void carvePart(World& world, int part, float fraction);
    void updateTint();
};

// `upRotation`: local y along the direction, local x along direction × hint.
glm::quat quadUpRotation(const glm::vec3& direction, const glm::vec3& hint);
// `forwardRotation`: local z along the direction, local x along up × direction.
glm::quat quadForwardRotation(const glm::vec3& direction, const glm::vec3& up);
// The vector divided by its length, or the fallback when it is at most 0.0001 long.
glm::vec3 quadNormalizeOr(const glm::vec3& v, const glm::vec3& fallback);

// The skeleton: each part's parent (-1 for the rear body, the root).
int quadParentPart(int part);
// The mass a part's body carries in the solver (see quadruped_body.cpp).
float quadSolverMass(const QuadSpecies& species, int part);
// The swing-twist joint of a part at its joint point: twist from the joint
// point toward the part's centre, plane axis twist × side (× forward when the
// twist lies nearly along the side), the part's cone and twist limits.
SwingTwistSpec quadJointSpec(int part, BodyId parent, BodyId child, const glm::vec3& jointPoint,
                             const glm::vec3& partCentre, float heading);
// Back to the resting speeds of a living body (after lying as a corpse-still ragdoll).
void quadRestoreSleepSpeeds(World& world, Quadruped& animal);
