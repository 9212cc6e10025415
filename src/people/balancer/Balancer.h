// Balancer: a humanoid active ragdoll that keeps itself on its feet.
//
// Fourteen voxel body parts, each a dynamic physics body, hang together by
// powered joints; a balance and stepping controller senses the body's centre of
// mass and the capture point of an inverted pendulum, decides when to stumble,
// places recovery steps that shrink (or, for a wounded stagger, grow) until it
// stands again, or lets it fall, bracing with the hands. It comes in two forms
// that share this record and the controller:
//
// - a stand-alone figure: the World builds its bodies and joints, owns it in
//   its balancer list and steps it every physics sub-step (world_balancers.cpp);
// - a borrowed balancer: a person that stumbles, is shoved or falls lends its
//   own ragdoll for a while; the person owns the record and steps it, the
//   balancer only drives the person's bodies and joints and hands them back.
//
// Files: balancer_body.cpp (building, joints, measuring, lost parts and the
// motor layer), balancer_control.cpp (sensing, the state machine, stumbles and
// steps), balancer_posture.cpp (spine, legs, arms and the helping forces),
// balancer_vitals.cpp (wounds, blows, pushes, blasts, borrowing, statistics and
// the debug log). Everything runs on the main thread inside the World's physics
// sub-step, while the physics is not stepping.
//
// Part indices are the skeleton's (voxel/Skeleton.h); the figure faces +z with
// +y up in its own frame, so +x is its left. Foot 0 is the left foot (part 10),
// foot 1 the right (part 13).
//
// Invariants: `parts[i]` null means `bodies[i]` is none; a stand-alone
// balancer's `partJointed[i]` means `joints[i]` is set (a borrowed one mirrors
// the person's flags). Joint targets are written only by `setJointTarget` and
// `setHingeTarget`; strengths reach the joints only through
// `applyMotorStrengths`, which also sends the targets.
#pragma once

#include <array>
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "people/BodyHit.h"
#include "people/Person.h"
#include "world/Physics.h"

class World;
struct VoxelObject;

constexpr int kBalancerParts = kPersonParts;

// Controller states.
enum BalancerState : int {
    BalancerSettling = 0,
    BalancerBalanced = 1,
    BalancerStepping = 2,
    BalancerFalling = 3,
    BalancerDown = 4,
    BalancerDead = 5,
};

// One foot as the controller senses it.
struct BalancerFoot {
    glm::vec3 groundPos{0.0f};                    // the foot body's position with y = 0
    glm::vec3 ankle{0.0f};                        // world position of the foot's joint pivot
    glm::vec3 forward{0.0f, 0.0f, 1.0f};          // horizontal unit vector the foot points along
    glm::vec3 lateral{1.0f, 0.0f, 0.0f};          // horizontal unit vector to the foot's left
    glm::vec3 pressPoint{0.0f};                   // where the support force pushes on this foot
    float groundHeight = 0.0f;
    float gap = 0.0f;                             // lowest corner of the foot box above the ground
    float weight = 0.0f;                          // share of the support on this foot, 0..1
    float yaw = 0.0f;
    bool contact = false;
    bool present = false;
};

// The counters and the clock, read by the self-tests and the debug log.
struct BalancerStats {
    int32_t state = 0;
    float t = 0.0f;                 // the balancer's own clock: seconds since it was built
    float upTime = 0.0f;            // seconds in a standing state
    int32_t steps = 0;              // steps since the last stumble began
    int32_t totalSteps = 0;
    int32_t stumbles = 0;
    bool regainedBalance = false;   // the last stumble ended with the balance regained
    float fallAt = -1.0f;           // clock time of the fall; -1 while it has not fallen
    int32_t stepsAtFall = 0;
    float handsDownAt = -1.0f;      // seconds from the fall until a forearm touched the ground
    float chestDownAt = -1.0f;
    float headDownAt = -1.0f;
    float pelvisDownAt = -1.0f;
    float minHandToWound = 99.0f;   // nearest the clutching hand came to the last wound
    float pressTime = 0.0f;         // seconds the hand spent within 0.1 m of the wound
    float drift = 0.0f;             // horizontal distance of the centre of mass from its start
    float height = 0.0f;            // height of the centre of mass above the ground
    float lean = 0.0f;
    float captureOut = 0.0f;
    float meanAssist = 0.0f;        // mean upright assist torque, N·m
};

// What a borrowing person reports every step.
struct BalancerInput {
    float strength = 1.0f;          // 0..1
    float pain = 0.0f;              // 0..100
    float bloodFraction = 1.0f;     // 0..1
    float stun = 0.0f;
    bool spineHit = false;
    bool legsUsable = true;         // the person can still stand on its legs
    int32_t hitPart = -1;           // the wound the person reacts to, -1 none
    glm::vec3 hitPoint{0.0f};       // that wound in the part's frame
    float hitTime = 0.0f;           // the person's wound-reaction timer
    float severity = 0.0f;
};

// Process-wide debug switches: the variable "TS_BAL_LOG" exists, and its value
// read as a strict decimal integer (-1 when absent or not a number in range).
struct BalancerDebugSwitch {
    bool flag = false;
    int32_t level = -1;
};
// The strict parse: an optional minus sign and digits, nothing else, inside the
// 32-bit range. Null (unset) gives no flag.
BalancerDebugSwitch parseBalancerLogLevel(const char* value);
// "TS_BAL_LOG", read once.
const BalancerDebugSwitch& balancerDebugSwitch();

// The two-bone solvers of the legs (thigh and shin 0.336 m) and the arms
// (upper arm 0.252 m, forearm with hand 0.356 m): the upper bone's world
// rotation and the hinge angle of the joint between the bones.
struct LimbSolution {
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float angle = 0.0f;
};
LimbSolution legIk(const glm::vec3& hip, const glm::vec3& target, const glm::vec3& pole);
LimbSolution armIk(const glm::vec3& shoulder, const glm::vec3& target, const glm::vec3& pole, float minBend);

// A hinge's target angle from a rotation about the part's side axis: twice the
// half-angle of the quaternion's x part, within +-0.5 rad.
float hingeAngleOf(const glm::quat& q);
// q / |q|; identity for a zero quaternion.
glm::quat normalizeQuat(const glm::quat& q);
// v shortened to length m when longer.
glm::vec3 clampLength(const glm::vec3& v, float m);
// v / |v|, or the fallback when |v|^2 <= 1e-10.
glm::vec3 normalizeOr(const glm::vec3& v, const glm::vec3& fallback);

// The strength a body has left: pain above 85 takes 30 % off, and the blood
// fraction scales it from none at 0.3 to full at 0.7.
float balancerStrength(float pain, float bloodFraction);

// The helping forces the controller may add besides its joint motors (the
// figure is not held up by anything else):
// - the vertical support through the feet: it lifts the centre of mass toward
//   the wanted height (stand height less an allowance) against its sinking
//   speed, never more than 1.3 times the body's weight (before the support
//   scale of the moment);
// - the push of one foot: its weight's share of the support along the line
//   from its press point to the centre of mass (`lineUp` is that line's
//   vertical component), full up to about 44 degrees off vertical, none beyond
//   53, none once the leg straightens past 0.668 m (from 0.648 m), and scaled by
//   the leg's strength;
// - the torque that turns the pelvis toward its wanted orientation (about the
//   horizontal axes only), at most 60 N m while balanced and 110 N m while
//   stepping, times the strength, fading out between a lean of 0.35 and
//   0.65 rad so that it never holds up a body that is falling.
constexpr float kAssistTorqueBalanced = 60.0f;
constexpr float kAssistTorqueStepping = 110.0f;
float balancerSupportForce(float wantedHeight, float comHeight, float comVelY, float mass, float gravity);
float footSupport(float supportForce, float weight, float lineUp, float legLength, float legStrength);
glm::vec3 uprightAssistTorque(const glm::quat& wanted, const glm::quat& pelvis, const glm::vec3& spin, float lean,
                              bool balanced, float strength);

// The restitution rule while balancers exist: 0 when either body's user data
// names a voxel object carrying the body-part flag, else the larger one.
bool isBalancerBodyPart(uint64_t userData);

class Balancer {
public:
    // ---- Body and joints -----------------------------------------------------
    std::array<VoxelObject*, kBalancerParts> parts{};      // not owned; null once lost
    std::array<BodyId, kBalancerParts> bodies = filledBodies();
    std::array<ConstraintId, kBalancerParts> joints = noJoints();
    std::array<bool, kBalancerParts> partJointed{};
    std::array<float, kBalancerParts> partMass{};
    std::array<int32_t, kBalancerParts> partSolidCount{};
    std::array<glm::vec3, kBalancerParts> partHalfExtents{};
    std::array<glm::vec3, kBalancerParts> partPos{};
    std::array<glm::vec3, kBalancerParts> partVel{};
    std::array<glm::quat, kBalancerParts> partRot = identityRotations();
    std::array<bool, kBalancerParts> partConnected{};
    std::array<float, kBalancerParts> stiffnessTarget{};
    std::array<float, kBalancerParts> dampingTarget{};
    std::array<float, kBalancerParts> torqueTarget{};
    std::array<float, kBalancerParts> stiffness{};
    std::array<float, kBalancerParts> damping{};
    std::array<float, kBalancerParts> torqueLimit{};
    // The wanted relative orientation (swing-twist joints, child in parent) and
    // angle (hinges) of each joint, sent with the strengths.
    std::array<glm::quat, kBalancerParts> jointTarget = identityRotations();
    std::array<float, kBalancerParts> hingeTarget{};

    // ---- Counters and clock ----------------------------------------------------
    BalancerStats counters;

    // ---- Controller state ------------------------------------------------------
    uint64_t rng = 7;                   // the balancer's own xorshift state
    int32_t state = BalancerSettling;
    float stateTime = 0.0f;
    bool dead = false;
    float deadTime = 0.0f;
    float gravity = 9.81f;
    float mass = 70.0f;                 // of the connected parts
    glm::vec3 com{0.0f};
    glm::vec3 comVel{0.0f};
    glm::vec3 comVelSmooth{0.0f};
    glm::vec3 startCom{0.0f};
    float standHeight = 1.0f;           // centre of mass above the feet when standing
    float pelvisHeight = 0.87f;
    float comHeight = 1.0f;
    float omega = 3.1f;                 // sqrt(gravity / height)
    float groundY = 0.0f;
    glm::vec3 capturePoint{0.0f};       // y is 0
    glm::vec3 supportPoint{0.0f};
    glm::vec3 leanPivot{0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    glm::vec3 lateral{1.0f, 0.0f, 0.0f};
    float yaw = 0.0f;
    float lean = 0.0f;
    float captureOut = 0.0f;
    float supportScale = 0.0f;
    std::array<BalancerFoot, 2> feet{};
    std::array<float, 2> legStrength{1.0f, 1.0f};
    std::array<float, 2> legBuckle{};
    int32_t stepping = 0;
    int32_t swingFoot = 0;
    int32_t stepIndex = 0;
    float stepSize0 = 0.2f;
    float stepRatio = 0.7f;
    float stepLength = 0.0f;
    bool rescueMode = false;
    bool rescuePending = false;
    bool settled = false;
    bool pushLatched = false;
    int32_t maxRescueSteps = 6;
    glm::vec3 stepDir{0.0f, 0.0f, 1.0f};
    float outTime = 0.0f;
    float sinceStep = 0.0f;
    float stepTime = 0.0f;
    float stepDuration = 0.27f;
    float calmTime = 0.0f;
    float airTime = 0.0f;
    float leanTime = 0.0f;
    float sunkTime = 0.0f;
    glm::vec3 swingStart{0.0f};
    glm::vec3 footTarget{0.0f};
    glm::vec3 swingPos{0.0f};
    glm::vec3 swingVel{0.0f};
    float fallTimer = 0.0f;
    float restTime = 0.0f;
    glm::vec3 fallDir{0.0f, 0.0f, 1.0f};
    std::array<bool, 2> handDown{};
    std::array<float, 2> handDownTime{};

    // ---- Vitals and reactions ----------------------------------------------------
    float blood = 5.0f;
    float bloodFraction = 1.0f;
    float pain = 0.0f;
    float stun = 0.0f;
    float strength = 1.0f;
    std::array<float, kBalancerParts> bleedRate{};
    std::array<bool, kBalancerParts> woundOpen{};
    bool heartWound = false;
    bool spineHit = false;
    float heartTimer = 0.0f;
    int32_t hitPart = -1;
    int32_t hitSide = 0;                // which hand clutches the wound: 0 left, 1 right
    glm::vec3 hitPoint{0.0f};           // the wound in the hit part's frame
    float reactionTime = 0.0f;
    float reactionSeverity = 0.0f;
    float flinchDelay = 0.0f;
    float recoil = 0.0f;
    float hunch = 0.0f;
    float windedTime = 0.0f;
    glm::vec3 hitDir{0.0f, 0.0f, 1.0f};
    int32_t debugId = 0;
    float supportForce = 0.0f;
    float armPhase = 0.0f;
    float assistSum = 0.0f;
    float assistCount = 0.0f;
    float logTimer = 0.0f;
    float sleepAllowed = 0.0f;
    bool borrowed = false;
    BalancerInput input;

    // ---- Body (balancer_body.cpp) ----------------------------------------------
    // The fourteen parts and thirteen joints of a stand-alone figure standing
    // with its feet at `feetPoint`, facing `heading`; `group` is its collision
    // group, `serial` seeds its generator.
    void build(World& world, const glm::vec3& feetPoint, float heading, int serial, uint32_t group);
    void releaseJoint(World& world, int i);
    void measure(const World& world);
    void checkPartIntegrity(World& world);
    void severJoint(World& world, int i);
    void loosenBelow(World& world, int i);
    void setJointTarget(int i, const glm::quat& q);
    // Sets a hinge to an angle (clamped into its limits when it has them).
    void setHingeTarget(int i, float angle);
    void applyMotorStrengths(World& world, float dt);
    void setStrengths(int i, float k, float c, float t);
    bool isHingeJoint(int i) const;
    // The lowest corner of part i's box above the ground below it.
    float partClearance(const World& world, int i) const;

    // ---- Controller (balancer_control.cpp) ----------------------------------------
    void update(World& world, float dt);
    void sense(World& world, float dt);
    glm::vec3 supportProjection(const glm::vec3& p, float scale, bool storeFeet);
    void updateState(World& world, float dt);
    void stumble();
    void startStep(World& world);
    glm::vec3 planFoot(World& world);
    void endStep(World& world);
    void fall(World& world, const char* reason);
    void die(World& world);
    bool isStanding() const { return state < BalancerFalling; }
    bool isDown() const { return state == BalancerDown || state == BalancerDead; }
    bool isSettled() const { return state == BalancerBalanced && stateTime > 0.6f; }

    // ---- Posture, limbs and helping forces (balancer_posture.cpp) -----------------
    void drivePosture(World& world, float dt);
    void driveLegs(World& world, const glm::quat& pelvisWanted);
    void driveArms(World& world, float dt);
    void applyAssist(World& world, float dt, const glm::quat& pelvisWanted);
    glm::vec3 woundPoint() const;
    // A hand goes to the wound: one is known, still fresh, past the flinch, on
    // a connected part, and the figure is alive.
    bool clutchActive() const;

    // ---- Wounds, blows, borrowing and statistics (balancer_vitals.cpp) -------------
    void applyHit(World& world, const BodyHit& hit);
    void stagger(World& world, const BodyHit& hit);
    void push(World& world, const glm::vec3& dv, bool rescue);
    void applyPush(World& world, const glm::vec3& dv);
    void burn(int voxels, float dt);
    void updateVitals(World& world, float dt);
    void borrow(World& world, const std::array<VoxelObject*, kBalancerParts>& personParts,
                const std::array<ConstraintId, kBalancerParts>& personJoints,
                const std::array<bool, kBalancerParts>& jointed, int mode);
    void updateBorrowed(World& world, float dt, const std::array<VoxelObject*, kBalancerParts>& personParts,
                        const std::array<ConstraintId, kBalancerParts>& personJoints,
                        const std::array<bool, kBalancerParts>& jointed, const BalancerInput& in);
    void bindPersonBody(const World& world, const std::array<VoxelObject*, kBalancerParts>& personParts,
                        const std::array<ConstraintId, kBalancerParts>& personJoints,
                        const std::array<bool, kBalancerParts>& jointed);
    void returnBody(World& world, const std::array<VoxelObject*, kBalancerParts>& personParts,
                    const std::array<ConstraintId, kBalancerParts>& personJoints);
    void markRescue() { rescuePending = true; }
    void forgetPart(int i);
    const BalancerStats* stats() const { return &counters; }
    void recordStats(World& world, float dt);
    // Whether this balancer prints its debug lines.
    bool logs() const;

private:
    void senseFoot(World& world, int k);
    void updateBorrowedVitals(float dt);
    void decayReactions(float dt);
    void chooseHitSide(int part, const glm::vec3& localPoint);
    void printDebugLines(World& world);
    float drawRandom();

    static std::array<BodyId, kBalancerParts> filledBodies() {
        std::array<BodyId, kBalancerParts> b{};
        b.fill(kInvalidBodyId);
        return b;
    }
};

// Allocates one balancer with the defaults above into the owning pointer.
void makeBalancer(BalancerPtr& holder);
