// Person: the one record that stands for a human in the world. Civilians,
// soldiers, terrorists, gangsters, junkies, hostages, squad members and zombies
// are all this record with different kind fields.
//
// A person is a ragdoll of 14 voxel part objects with physics bodies and the 13
// joints between them, plus the state that the wound model, the posture, the
// brains and the voice keep. Upright it is kinematic: its parts are moved to a
// computed pose every sub-step. Down it is a dynamic ragdoll whose joint motors
// brace, writhe or go slack.
//
// Ownership: the World's people list owns every Person (`World::people`); every
// other holder keeps a `Ref<Person>`. Removal is two-phase: `World::removePerson`
// frees the bodies and marks the record at once, the end-of-frame sweep deletes
// it, and from then on every Ref to it reads null. The part objects and the
// weapon object are owned by the World's object list; the record points at them
// and clears those pointers when it lets go of them.
//
// Part indices (the skeleton's, voxel/Skeleton.h): 0 pelvis, 1 abdomen, 2 chest,
// 3 head, 4/5 left upper arm and forearm, 6/7 right, 8/9/10 left thigh, shin and
// foot, 11/12/13 right. Side 0 is the left arm or leg, 1 the right. A person
// faces +z with +y up, so +x is its left.
//
// Invariants, checked by the tests:
// 1. A part is present while its `parts` entry is set; it is connected while it
//    and every part up its parent chain are present and jointed and the pelvis
//    is present.
// 2. `joints[0]` is always empty; `joints[i]` exists while part i hangs on its parent.
// 3. `deathTime` is -1 exactly while `dead` is false.
// 4. `bloodFraction` is `blood` / 5 clamped at 0 (a fat zombie's 8 litres give 1.6).
// 5. A part whose `partKinematic` flag is set is moved by the pose; a clear flag
//    means its body is simulated.
// 6. `posture` 0 or 2: the brains and the pose run; 1: the ragdoll lies under physics.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "voxel/PersonLook.h"
#include "voxel/VoxelObject.h"
#include "world/Physics.h"
#include "world/RecordRef.h"

class World;
class Balancer;
struct BalancerInput;
struct BodyHit;
struct Quadruped;

constexpr int kPersonParts = 14;
constexpr int kWeaponSubGroup = 14;  // the held weapon's (and shield's) sub-group in the ragdoll filter

// Postures.
enum PersonPosture : int { PostureUpright = 0, PostureDown = 1, PostureGettingUp = 2 };
// Down poses the joint motors hold.
enum DownPose : int { DownPoseNone = 0, DownPoseFalling = 1, DownPoseLying = 2, DownPoseDying = 3, DownPoseCrawling = 4 };
// Kinds of cry (the voice feature plays them).
enum CryKind : int { CryScream = 0, CryMoan = 1, CryBreath = 2, CryCough = 3, CryGurgle = 4, CryDeath = 5 };
// What the unarmed brain does (`behaviour`).
enum Behaviour : int { BehaviourIdle = 0, BehaviourWander = 1, BehaviourFlee = 2, BehaviourChase = 3, BehaviourFollow = 4 };

// What a ridden animal shows its rider, as the animals feature fills it in:
// whether it can still be ridden, its saddle point and axes, its speeds and
// its gait.
struct MountView {
    bool rideable = false;     // listed, of a rideable species
    bool downOrDead = false;
    glm::vec3 saddle{0.0f};
    float heading = 0.0f;      // yaw, 0 faces +z
    float speed = 0.0f;        // m/s
    float walkSpeed = 1.0f;
    float runSpeed = 1.0f;
    float topSpeed = 1.0f;
    float gaitPhase = 0.0f;    // 0..1
    bool gallop = false;       // in its gallop state
    float turn = 0.0f;         // its turn value, -1..1
    float seatWidth = 0.0f;    // m, from its species record
};

// A borrowed balancer's owner deletes it through this (the balancer is defined
// by its own feature).
struct BalancerDeleter {
    void operator()(Balancer* balancer) const;
};
using BalancerPtr = std::unique_ptr<Balancer, BalancerDeleter>;

// A part's joint pivot in metres: in the part's own frame (pivot - centre) and
// relative to its parent's centre (pivot - parent's centre). Zero for the pelvis.
glm::vec3 jointOffsetInPart(int part);
glm::vec3 jointOffsetFromParent(int part);

// Where a person's hands, shoulder and shots meet its weapon, in metres from
// the weapon model's centre (the muzzle toward -z): the built-in table by weapon
// id, or a definition's anchors when one is given.
struct PersonWeaponPoints {
    glm::vec3 grip{0.0f};
    glm::vec3 support{0.0f};
    glm::vec3 stock{0.0f};
    glm::vec3 muzzle{0.0f};
};
struct WeaponGripAnchors;
PersonWeaponPoints personWeaponPoints(int weaponId, const glm::ivec3& grid, float voxelSize,
                                      const WeaponGripAnchors* definition);

// One joint's motor in a down pose: off, a hinge angle (`h`), or a swing-twist
// target given as a forward swing `h` about the side axis from the standing
// pose and a sideways swing `l` (positive away from the body); frequency in Hz
// and the torque limit at full strength (N·m).
struct DownPoseMotor {
    bool on = false;
    bool hinge = false;
    float h = 0.0f;
    float l = 0.0f;
    float frequency = 4.0f;
    float torque = 0.0f;
};
// The motor of joint `part` in down pose `mode` at its running time t, by the
// last wounded part (-1 none) and whether the person is shell-shocked.
DownPoseMotor downPoseMotor(int part, int mode, float t, int lastWoundedPart, bool shellShocked);
// The constraint-space target of a swing-twist joint for (h, l).
glm::quat swingTwistTarget(int part, float h, float l);

// The body of a thing a person carries (its weapon, a shield): a box of the
// model's size, dynamic until switched, in the person's collision group with
// the sub-group that never meets the person's own parts.
BodySpec carriedBodySpec(const VoxelModel& model, const glm::vec3& position, const glm::quat& rotation, float mass,
                         const GroupFilterRef& filter, int group);

// The joint of a part with its parent: a hinge with its range (its angle grows
// as the child turns about the person's +x, a knee bending), or a swing-twist
// cone with its half-angles; the friction torque held while its motor is off.
struct PersonJointLimits {
    bool hinge = false;
    float normalHalfCone = 0.0f;
    float planeHalfCone = 0.0f;
    float twistHalfRange = 0.0f;
    float minAngle = 0.0f;
    float maxAngle = 0.0f;
    float frictionTorque = 0.0f;
};
PersonJointLimits personJointLimits(int part);
// The joint of `part` between two bodies standing in the skeleton's pose at a
// root turned by `yaw`; invalid for the pelvis.
ConstraintId addPersonJoint(Physics& physics, int part, BodyId parent, BodyId child, const glm::vec3& root, float yaw);

// (v.x, 0, v.z) made unit; +z when it has (almost) no horizontal part.
glm::vec3 horizontalUnit(const glm::vec3& v);

// The forward swing angle of a joint at rest, measured from the cone's centre
// (radians): abdomen and chest 0.125, head 0.15, upper arms -1, thighs -0.575,
// every other part 0.
float jointRestAngle(int part);

// Per-part arrays of a skeleton's joints and rotations, as a new record holds them.
inline std::array<ConstraintId, kPersonParts> noJoints() {
    std::array<ConstraintId, kPersonParts> j{};
    j.fill(kInvalidConstraintId);
    return j;
}
inline std::array<glm::quat, kPersonParts> identityRotations() {
    std::array<glm::quat, kPersonParts> r{};
    r.fill(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    return r;
}

class Person {
public:
    RecordLife life;

    // ---- Identity and kind ---------------------------------------------------
    Ref<Quadruped> mount;             // animal ridden; empty on foot
    bool inCargo = false;             // lies in a vehicle's cargo box: never taken by the corpse limit
    bool scripted = false;            // a scenario test makes its random reactions certain
    std::array<VoxelObject*, kPersonParts> parts{};  // null once destroyed or let go
    std::array<bool, kPersonParts> partJointed{};    // hangs on its joint to its parent
    bool isZombie = false;
    bool isArmed = false;
    int zombieType = 0;               // 0 plain, 1 fast, 2 fat (bloater), 3 screamer, 4 spitter
    bool huntsPlayer = false;
    bool summoned = false;            // a zombie called by a screamer
    int role = 0;                     // 0 civilian, 1 soldier, 2 terrorist, 3 gangster, 4 junkie, 5 hostage, 6 SWAT
    bool isGuard = false;
    bool calmUntilAlerted = false;
    bool hasLookPoint = false;
    glm::vec2 lookPoint{0.0f};
    bool staysAtSpot = false;         // keeps a stall or a standing spot: ducks when alarmed there
    bool atSpot = false;
    float cowerTime = 0.0f;           // s of cowering at its spot (ducked behind the counter)
    bool cuffed = false;
    bool tied = false;                // a hostage (role 5) is built tied
    bool freed = false;
    bool brawlsUnarmed = false;
    bool hasWalkPoint = false;        // a walk-to order (`walkTo`); zombies ignore it
    bool walkPointEnabled = false;
    glm::vec2 walkPoint{0.0f};
    float walkOrderTime = 0.0f;       // s a timed order (`walkTo`) still holds; 0: no limit
    int voiceIndex = 0;               // npc0 .. npc5
    bool isJuggernaut = false;
    bool isPolice = false;
    bool modeEnemy = false;           // counted by the game mode as one of its enemies
    bool modeCounted = false;         // the game mode has scored this death
    float arenaTimer = 0.0f;          // s spent outside the arena (its leash)
    int raidRole = 0;                 // 1 robber, 2 bystander (raid scenarios)
    float armor = 0.0f;                // the juggernaut's plates (0 for everyone else)
    float armorMax = 0.0f;
    bool brainKill = false;           // killed through the head or brain
    // Ragdoll slams (god/world_ragdoll_slams.cpp): the impact speeds summed and
    // decaying, each part's pause and last velocity; the velocities count only
    // once a check has seen the person down.
    float slamTotal = 0.0f;
    std::array<float, kPersonParts> slamCooldown{};
    std::array<glm::vec3, kPersonParts> slamPreviousVelocity{};
    bool slamVelocitiesValid = false;
    float playerHitTime = -100.0f;    // World clock of the player's last hit
    int playerHitSource = -1;         // its damage source
    bool killCounted = false;         // the World's kill processing counted this death
    bool dropsDone = false;           // its pickups were dropped
    bool kitRolled = false;           // the player's treatment-kit drop was rolled for this corpse
    bool deathNoted = false;          // a squad member's death was announced
    bool crimeDeathNoted = false;     // the police counted this death as a crime
    float callPoliceTime = 0.0f;      // a witness calls the police when it runs out; 0 none
    int witnessedCrime = 0;

    // ---- Squad -----------------------------------------------------------------
    bool isSquad = false;
    int squadIndex = 0;               // voice swat1..3 = squadIndex mod 3 + 1
    int squadOrder = 0;               // 0 follow, 1 hold a point, 2 clear a room
    glm::vec2 orderPoint{0.0f};
    int orderRoom = -1;
    std::vector<glm::vec2> clearPath;
    int clearPathIndex = 0;
    Ref<Person> squadTarget;
    float targetSearchTimer = 0.0f;
    float aimTime = 0.0f;
    glm::vec3 aimPoint{0.0f};
    bool warned = false;
    Ref<Person> lastWarnedTarget;
    float lastWarnTime = -100.0f;
    bool squadFiring = false;
    float reloadTime = 0.0f;
    int magazine = 30;
    float spreadFactor = 1.0f;
    float calloutCooldown = 0.0f;
    Ref<Person> squadTask;
    Ref<Person> claimedBy;
    bool advancesUnderFire = false;

    // ---- Battle side and marching home --------------------------------------
    int battleSide = 0;               // 0 none, 1 the player's side, 2 the enemy
    glm::vec2 homePoint{0.0f};
    bool hasHomeHeading = false;
    float homeHeading = 0.0f;
    bool reachedHome = false;
    bool marchesHome = false;
    bool canVault = false;
    float unarmedTime = 0.0f;         // a battle mode's count toward the death of a disarmed soldier

    // ---- Blood and body ------------------------------------------------------
    float bloodMax = 5.0f;
    float bloodFraction = 1.0f;
    float blood = 5.0f;
    float deathTime = -1.0f;
    float corpseRestTime = 0.0f;     // how long an awake corpse has lain all but still
    bool corpseSleepSpeeds = false;  // its parts rest at the corpse's speeds
    VoxelObject* weaponBody = nullptr;
    int weaponId = 2;                 // rifle
    VoxelObject* shieldBody = nullptr;
    bool reanimated = false;
    bool frozen = false;
    float frostLevel = 0.0f;
    float scorch = 0.0f;
    bool tintGreen = false;
    float burnTimer = 0.0f;           // seconds it still counts as burning
    std::array<ConstraintId, kPersonParts> joints = noJoints();
    std::array<bool, kPersonParts> partKinematic{};
    bool inWater = false;
    glm::vec2 lastRipple{0.0f};

    // ---- Posture and life ----------------------------------------------------
    int posture = PostureUpright;
    float postureTime = 0.0f;
    bool dead = false;
    float stun = 0.0f;                // 0..3, decays 0.5 a second
    float age = 0.0f;
    glm::vec3 position{0.0f};         // the walking root at foot level
    float yaw = 0.0f;                 // 0 faces +z
    float speed = 0.0f;
    glm::vec2 walkVelocity{0.0f};
    glm::vec3 moveDirection{0.0f, 0.0f, 1.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};

    // ---- Weapon pose (weapon-local points, metres) ---------------------------
    glm::vec3 weaponGrip{0.0f};
    glm::vec3 weaponSupport{0.0f};
    glm::vec3 weaponStock{0.0f};
    glm::vec3 weaponMuzzle{0.0f};
    glm::vec3 weaponPosition{0.0f};
    glm::quat weaponRotation{1.0f, 0.0f, 0.0f, 0.0f};
    int weaponHand = -1;              // -1 both hands, 0 the left arm, 1 the right
    float redrawTime = -1.0f;
    bool hasSidearm = true;

    // ---- Fighting state ------------------------------------------------------
    bool engaged = false;
    bool targetSeen = false;
    glm::vec3 targetPoint{0.0f};
    float seenTime = 0.0f;
    float targetCheckTimer = 0.0f;
    float fireCooldown = 1.0f;
    float alertTime = 0.0f;
    float hiddenTime = 0.0f;
    int grenades = -1;                // not handed out yet
    float grenadeTimer = 6.0f;
    int burstLeft = 0;
    glm::vec3 threatPoint{0.0f};
    bool hasCover = false;
    glm::vec3 coverPoint{0.0f};
    float coverSearchTimer = 0.0f;
    int peeking = 0;
    float peekTimer = 0.0f;
    bool detour = false;
    glm::vec2 detourPoint{0.0f};
    float strafeTimer = 0.0f;
    float strafeSide = 0.0f;

    // ---- Movement --------------------------------------------------------------
    bool swimming = false;
    bool wading = false;
    glm::vec3 shoreDirection{0.0f};
    float crouch = 0.0f;
    float crouchTarget = 0.0f;
    glm::vec3 blockPoint{0.0f};
    bool blocked = false;
    float vaultTime = 0.0f;
    glm::vec3 vaultFrom{0.0f};
    glm::vec3 vaultTo{0.0f};
    float sideStepTime = 0.0f;
    float sideStepSign = 1.0f;
    float stepPhase = 0.0f;           // gait cycle 0..1
    float headYaw = 0.0f;
    float moveSpeedFactor = 1.0f;
    float stoop = 0.0f;
    float recoverTime = 0.0f;
    glm::vec2 knockVelocity{0.0f};
    float chargeTimer = 0.0f;         // a mounted charge: until the next look at the threat
    float chargeTurnTimer = 0.0f;
    glm::vec3 chargeDirection{0.0f, 0.0f, 1.0f};

    // ---- Flinch ----------------------------------------------------------------
    glm::vec3 flinchAxis{0.0f};
    float flinch = 0.0f;
    float headFlinch = 0.0f;
    float torsoTwist = 0.0f;
    float legFlinch = 0.0f;
    std::array<float, 2> armFlinch{};

    // ---- Get-up blend: the part transforms taken when the person starts to rise
    std::array<glm::vec3, kPersonParts> savedPartPositions{};
    std::array<glm::quat, kPersonParts> savedPartRotations = identityRotations();

    // ---- City street life (modes/world_street_life.cpp) ----------------------------
    // At an activity the person stays and faces `lookPoint`; an errand's walk is
    // the wander toward `wanderPoint`, with `behaviourTimer` as its walk time.
    bool standingStill = false;       // at an activity (a stall, a counter, a chat)
    bool vendor = false;              // a street vendor; `vendorPost` is his place behind the stall
    int errandState = 0;              // 0 none, 1 going on an errand, 2 at the errand's place
    float errandTimer = 0.0f;         // s left of the errand's walk or stay
    glm::vec2 errandSpot{0.0f};       // the activity's place (x, z)
    glm::vec2 errandFacePoint{0.0f};  // faced once the errand's place is reached
    glm::vec2 vendorPost{0.0f};

    // ---- Behaviour ---------------------------------------------------------------
    int behaviour = 0;                // 0 idle, 1 wander, 2 flee, 3 chase, 4 follow the player
    glm::vec2 fleeSource{0.0f};
    bool hasFleeSource = false;
    float behaviourTimer = 0.0f;
    glm::vec2 wanderPoint{0.0f};
    float targetYaw = 0.0f;
    float speechCooldown = 0.0f;
    float attackCooldown = 0.0f;
    float callCooldown = 3.0f;
    float mouthOpenTime = 0.0f;
    float panicRunTime = 0.0f;
    float panicRunHeading = 0.0f;
    bool furious = false;             // god mode's fury: punches the nearest person
    bool chasing = false;             // runs to `chasePoint` (a furious person's target)
    glm::vec2 chasePoint{0.0f};

    // ---- Voice -------------------------------------------------------------------
    int groanHandle = 0;              // looping groan, 0 none
    int groanCount = 0;               // groans started in this fall
    float groanDelay = 0.0f;
    float groanTimer = 3.0f;          // a zombie's next groan
    std::string pendingCue;           // said when `pendingCueDelay` runs out
    float pendingCueDelay = 0.0f;
    bool alertRequest = false;
    bool screamRequest = false;
    float tauntTimer = 4.0f;
    float helpTimer = 2.0f;
    float coughTimer = 3.0f;
    float voiceDelay = 2.0f;          // 0.3 on surrender

    // ---- Wounds --------------------------------------------------------------------
    float pain = 0.0f;                // 0..100, decays 4 a second
    std::array<float, kPersonParts> bleedRate{};  // litres a second through each part
    std::array<bool, kPersonParts> arteryCut{};
    std::array<bool, kPersonParts> boneBroken{};
    bool heartWound = false;
    bool lungWound = false;
    bool gutWound = false;
    bool spineWound = false;
    float heartTimer = 0.0f;
    float concussion = 0.0f;
    bool unconscious = false;
    std::array<int, kPersonParts> hitsPerPart{};
    int staggerCount = 0;
    int hitFall = 2;                  // 1: the last hit knocked it down without a stagger
    int lastWoundedPart = -1;
    float headDazeTime = 0.0f;
    int headDazeSide = 0;
    float faceHitTime = 0.0f;
    bool jawBroken = false;
    float neckClutchTime = -1.0f;
    float heartCollapseTime = 0.0f;
    float torsoHunch = 0.0f;
    float gutCollapseTime = -1.0f;
    bool gutCollapsed = false;
    float thighWoundTime = 0.0f;
    float footPainTime = 0.0f;
    float armTremorTime = 0.0f;
    int armTremorSide = 0;
    float gaspTime = 0.0f;
    std::array<bool, 2> armDisabled{};
    int coveredWoundPart = -1;
    glm::vec3 coveredWoundPoint{0.0f};  // part-local
    float coverWoundTime = 0.0f;
    float woundSeverity = 0.0f;
    std::array<float, 2> limp{};
    bool surrendered = false;         // a hostage is built surrendered
    float dazzleTime = 0.0f;
    float cringeTime = 0.0f;
    float shellShock = 0.0f;

    // ---- Update timers -------------------------------------------------------------
    float perceptionTimer = 0.0f;
    float twitchTime = 0.0f;
    float twitchDelay = 0.0f;
    int downPose = DownPoseNone;
    float downStrength = 0.0f;
    float downPoseTime = 0.0f;
    float fuseTime = -1.0f;           // bloater fuse, -1 off
    float deathBurstTime = -1.0f;     // bloater burst after death, -1 off
    bool burst = false;

    // ---- Ground fighting and rescue ------------------------------------------------
    bool groundFighting = false;
    bool groundFightTried = false;
    bool crawlBlocked = false;
    float crawlPhase = 0.0f;
    int crawlSide = 0;
    Ref<Person> rescueTarget;
    Ref<Person> rescuer;
    bool dragging = false;
    bool treated = false;
    float dragTime = 0.0f;
    float approachTime = 0.0f;
    float rescueCooldown = 1.0f;
    glm::vec3 dragHandPoint{0.0f};
    glm::vec3 dragStart{0.0f};

    // ---- Links -----------------------------------------------------------------
    BalancerPtr balancer;             // the balancer the person has borrowed, owned
    bool balancerBlocked = false;     // may not borrow a balancer
    int savedFalls = 0;               // loans that ended settled upright
    int collisionGroup = 0;           // group in the ragdoll collision filter
    bool removed = false;             // marked by World::removePerson; deleted by the sweep

    // ---- Record queries (people/Person.cpp) ------------------------------------
    bool isAlive() const { return !dead; }
    bool hasSurrendered() const { return surrendered; }  // hands raised, given up
    bool isStanding() const { return posture != PostureDown; }
    // Its tracked voice (a groan or an agony scream) is sounding.
    bool isSpeaking() const { return groanHandle != 0; }
    // (sin yaw, 0, cos yaw): where the person faces.
    glm::vec3 forwardDirection() const { return glm::vec3(std::sin(yaw), 0.0f, std::cos(yaw)); }
    bool hasAnyPart() const;
    bool isPartConnected(int part) const;
    // Has not noticed the player: not engaged, no alert left, neither fleeing nor
    // chasing, not down, not surrendered, not unconscious (player/combat/world_kick.cpp).
    bool isUnaware() const;
    // The part that stands for the body's place: the first present among chest,
    // abdomen, pelvis and head; else the first present part; else none.
    const VoxelObject* bodyPart() const;
    // Where `bodyPart` is (its physics body), or `position` without one.
    glm::vec3 bodyPosition(const World& world) const;
    // Whether an arm (side 0 left, 1 right) can hold and use things.
    bool armWorks(int side) const;
    bool canUseWeapon() const;
    bool isBrawler() const;
    // The blood colour of a person who does not bleed red (the bloater zombie's
    // green); none for red blood.
    std::optional<glm::vec3> customBloodColor() const;
    float staggerLevel() const;
    // The joint pivot of a part relative to its parent's centre, kept inside the
    // parent's box (metres); false for the pelvis.
    bool jointPointOnParent(int part, glm::vec3& out) const;
    // The joint pivot in the part's own frame (metres); false for the pelvis.
    bool jointPivot(int part, glm::vec3& out) const;
    // One line for the scenario tests.
    std::string statusText() const;

    // ---- Building (people/person_build.cpp) -------------------------------------
    void build(World& world, const glm::vec3& point, float yawAngle, const PersonLook& look, int group);
    // A new weapon body of that id in the hands (kinematic, in the person's
    // collision group) with the points its hands hold; nothing when none can be made.
    void takeWeaponBody(World& world, int id, const glm::vec3& at, const glm::quat& turn, float mass);

    // ---- The tick (people/person_update.cpp) -----------------------------------------
    void update(World& world, float dt);

    // ---- Down pose and getting up (people/person_down_pose.cpp) -------------------
    void driveDownPose(World& world, float strength, int mode, float t);
    // A corpse with slack motors may fall asleep at its trembling speeds;
    // `setCorpseSleepSpeeds(world, false)` gives the parts the usual ones back.
    void settleCorpse(World& world, float dt);
    void setCorpseSleepSpeeds(World& world, bool corpse);
    void startGetUp(World& world);
    void releaseLooseParts(World& world);
    void setPartKinematic(World& world, int part, bool kinematic);

    // ---- Lost parts (people/person_parts.cpp) --------------------------------------
    void dismember(World& world, int part);
    void losePart(World& world, int part);
    void removeBodies(World& world);
    void releaseBalancer(World& world);

    // ---- Stun, blows, burns, knock-down and death (people/person_harm.cpp) ---------
    void addStun(World& world, float level);
    void dazzle(World& world, float seconds);
    void bluntHit(World& world, int part, float force);
    void burn(World& world, int part, int burningVoxels, float dt);
    bool shove(World& world, const glm::vec3& velocityChange);
    void dropWeapon(World& world);
    void fall(World& world);
    bool canStand() const;
    bool canBorrowBalancer(const World& world) const;
    void die(World& world);
    // The bloater's burst (a method cannot share the name of the `burst` flag).
    void burstBody(World& world);
    void throwAsCorpse(World& world, const glm::vec3& velocity);

    // ---- Hits and limb reactions (people/person_wounds.cpp) -----------------------
    // One hit as the destruction side counted it: pain, bleeding, organ wounds,
    // the hits that kill, broken bones, reactions, the fall or the stagger.
    void applyHit(World& world, const BodyHit& hit);
    void breakBone(World& world, int part);
    void reactToLimbHit(World& world, const BodyHit& hit);
    void disableArm(World& world, int side);
    // The held weapon flies out of the hit hand along the blow.
    void knockWeaponOut(World& world, const glm::vec3& direction);
    void tripOver(World& world);
    void scheduleSidearmDraw();

    // ---- Wound effects over time (people/person_wound_effects.cpp) ----------------
    // The wound timers of one tick; every tick for a person with a body, dead or alive.
    void updateWounds(World& world, float dt);
    void drawSidearm(World& world);
    void groundFight(World& world, float dt);
    void rescueComrade(World& world, float dt);
    void endRescue(World& world, bool treatedNow);

    // True while the burn timer runs (each contact with fire sets it to 3 s).
    bool isBurning() const { return burnTimer > 0.0f; }

    // ---- Pose (people/person_pose.cpp) ------------------------------------------
    // The 14 part targets (and the weapon's) for this tick, each part's joint
    // pivot on its parent's.
    void solvePose(World& world, std::array<glm::vec3, kPersonParts>& positions,
                   std::array<glm::quat, kPersonParts>& rotations);
    // The first of 2, 4, 7 and 11 m along the direction where the water is
    // shallower than 0.8 m; 1e9 when none is.
    float shallowWaterAhead(const World& world, const glm::vec3& direction) const;
    // A new wander point: near `centre` on a streamed map, else anywhere on the map.
    void pickWanderPoint(const World& world, const glm::vec2& centre);

    // ---- Upright movement (people/person_movement.cpp) ---------------------------
    void moveUpright(World& world, float dt);
    void movementOverride(World& world, glm::vec3& wish);
    bool rideMount(World& world, float dt, const glm::vec3& wish);
    void panicFrom(const glm::vec3& point, float seconds);
    // Sends the person walking toward (x, z) for up to 30 s from now; a new
    // target clears the blocked mark of the old one.
    void walkTo(float x, float z);
    void marchHome(World& world, float dt, glm::vec3& wish);

    // ---- Unarmed brain, zombie and brawler actions (people/person_unarmed.cpp) ---
    void unarmedBrain(World& world, float dt, glm::vec3& wish);
    void zombieActions(World& world);
    void brawlerActions(World& world);
    // The head, and every part down to the pelvis, present and jointed.
    bool headChainIntact() const { return isPartConnected(3); }

    // ---- Perception (people/person_perception.cpp) --------------------------------
    void perceive(World& world);
    void alertTo(const glm::vec3& point);
    // Nothing but smoke-free air between the points, this person's own bodies ignored.
    bool hasLineOfSight(const World& world, const glm::vec3& from, const glm::vec3& to) const;
    bool canSee(const World& world, const glm::vec3& from, const glm::vec3& to) const {
        return hasLineOfSight(world, from, to);
    }

    // ---- Cries and voice loops (people/person_voice.cpp) ----------------------------
    void cry(World& world, int kind, int priority);
    void startGroan(World& world);
    void updateGroan(World& world, float dt);
    void stopVoice(World& world, float fade);
    // "swat1".."swat3" for a squad member, else "npc" and the voice number.
    std::string voiceName() const;

    // ---- On the ground and rising again (people/person_crawl.cpp) ---------------------
    // One crawl step toward (a zombie, biting) or away from the player.
    void crawl(World& world, float dt);
    // A dead person with parts rises as a zombie; nothing for the living.
    void reanimate(World& world);

    // ---- Armed hostiles (people/person_armed.cpp) ------------------------------------
    void armedBrain(World& world, float dt, glm::vec3& wish);
    // The hostile's trigger: bursts while the aim is on a target seen long enough.
    void fireWeapon(World& world, float dt);
    // Spread multiplier of one-handed, mounted, lung-wounded, dazed and limping aim.
    float aimPenalty() const;
    // The weapon table's interval between two shots, at least 0.1 s.
    float shotInterval() const;
    // The head body's position, or 1.6 m above the root without a head.
    glm::vec3 eyePoint(const World& world) const;
    // The muzzle point and the barrel's unit direction of the held weapon.
    void weaponAim(glm::vec3& muzzle, glm::vec3& barrel) const;
    // The aim sinks toward the heading, `drop` below the horizon.
    void lowerWeapon(float dt, float drop);

    // ---- Squad members (people/person_squad.cpp) -------------------------------------
    void squadBrain(World& world, float dt, glm::vec3& wish);
    void squadFire(World& world, float dt);
    // The squad HUD's word for this member.
    const char* squadStatus() const;

    // ---- Giving up, cuffing and freeing (people/person_arrests.cpp) ------------------
    void surrender(World& world);
    // Cuffs a surrendered, unconscious or dazzled person; the player's arrest and the squad's.
    void arrest(World& world);
    // Unties a living hostage, who then follows the player.
    void freeHostage(World& world);

    // ---- Lending the body to a balancer (people/balancer/person_loan.cpp) ----------
    // Mode 1: the body is still upright and fights for its balance; mode 2: it
    // is already falling and the balancer only drives the fall.
    void borrowBalancer(World& world, int mode);
    // Every kinematic part turns dynamic, the person lies down, and a mode-1 loan starts.
    void handBodyToBalancer(World& world);
    // One tick of the loan while the person lies down; true when the balancer
    // moved the body and the usual down handling is skipped.
    bool driveBorrowedBalancer(World& world, float dt);
    // What the person reports to its balancer this tick.
    BalancerInput balancerInput() const;
    void pushBalancer(World& world, const glm::vec3& velocityChange);
    void balancerForgetPart(int part);
    void balancerReturnBody(World& world);
    void balancerApplyHit(World& world, const BodyHit& hit);
    void balancerMarkRescue();
    // The arms over the head (after a blast).
    bool isCoveringUp() const { return shellShock > 0.0f; }

};

using PersonPtr = std::unique_ptr<Person>;

// The crawl's rules (people/person_crawl.cpp): the horizontal unit direction
// from the player to the chest (from the chest to the player when toward),
// +z when they are 0.1 m apart or less; and the forearm that reaches on a new
// stroke, given the crawl side before its flip (1: the right one first).
glm::vec3 crawlDirection(const glm::vec3& chest, const glm::vec3& player, bool towardPlayer);
int crawlReachingForearm(const Person& person, int sideBeforeFlip);
