// The player's body pose: a pure function of the frame's inputs, rebuilt every
// drawn frame from the eye, the view, the body motion and the held weapon.
// No state of its own; the World copies the inputs in and the results out
// (player/body/world_player_body.cpp).
#pragma once

#include <array>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "player/LimbTools.h"
#include "render/Mesh.h"

// Where the left hand goes during a reload, as the reload clock says.
struct ReloadHandInfo {
    float progress = 0.0f;           // reload timer / reload duration
    bool rocketStyle = false;        // launcher rows: the rocket is fetched and pushed in
    bool showsRocket = false;        // only the rocket launcher shows what it loads
    bool fromEmpty = false;          // the charging handle is worked at the end
    glm::vec3 magazinePoint{0.0f};   // weapon model space
    glm::vec3 chargingHandle{0.0f};  // weapon model space
};

// The belt point where a fresh magazine is fetched, in the weapon matrix's space.
inline constexpr glm::vec3 kMagazineBeltPoint{-0.17f, -0.45f, -0.12f};

// The left hand's target during a reload in the space of `weapon`; true while
// the hand holds a magazine (or the rocket). A progress past the end gives the
// rest point and false.
bool reloadHandPose(const ReloadHandInfo& info, const glm::mat4& weapon, const glm::vec3& rest, glm::vec3& out);

// The saddle the body sits in: where it is and how the animal under it moves.
// Whatever carries the player fills it; an inactive saddle leaves the body on
// its feet.
struct SaddleSeat {
    bool active = false;
    glm::vec3 point{0.0f};      // the saddle point
    float heading = 0.0f;       // forward = (sin, 0, cos)
    float speed = 0.0f;
    float runSpeed = 8.0f;      // the mount's top speed
    int gait = 0;               // 0 walk, 1 trot, 2 gallop
    float gaitPhase = 0.0f;
    float turnRate = 0.0f;
    float bodyWidth = 0.5f;
    float mountTime = 0.0f;     // seconds since mounting
};

// The driver's seat of the driven car or motorbike, as the body needs it. The
// seat's axes are world space; `side` is its +x axis, the driver's left. The
// off-wheel blends say how far each hand has left the wheel or the bars for
// the weapon (0 on the controls, 1 holding the weapon). An inactive seat
// leaves the body on its feet (or in the saddle).
struct DriverSeat {
    bool active = false;
    bool isCar = true;
    int carType = 0;               // the car's type row (types 1 and 3 are framed wider)
    glm::vec3 seat{0.0f};          // the hip point
    glm::vec3 leftFoot{0.0f}, rightFoot{0.0f};
    glm::vec3 leftHand{0.0f}, rightHand{0.0f};  // the grips on the wheel or the bars
    glm::vec3 forward{0.0f, 0.0f, 1.0f}, side{1.0f, 0.0f, 0.0f}, up{0.0f, 1.0f, 0.0f};
    glm::quat pelvisRotation{1.0f, 0.0f, 0.0f, 0.0f};  // the seat's whole rotation
    glm::quat bodyRotation{1.0f, 0.0f, 0.0f, 0.0f};    // the same without its heading
    float floor = 0.0f;            // the ground's height beside the seat
    float speed = 0.0f;            // the player's speed
    float seatLean = 0.0f;         // rad the driver leans toward the controls
    float vehicleLean = 0.0f;      // rad the vehicle's sway adds to it
    float backOffset = 0.0f;       // m the first-person body sits back from the eye
    float rightOffWheel = 0.0f, leftOffWheel = 0.0f;
    float mountTime = 0.0f;        // seconds since getting in
    glm::vec3 eyeGlide{0.0f};      // what is left of the eye's glide into the seat (eye minus settled eye)
};

// Where the third-person camera frames the body: the pivot's offsets to the
// view's right and up from the eye, and the distance back along the view.
struct CameraFraming {
    float side = 0.0f;
    float height = 0.0f;
    float distance = 0.0f;
};
// On foot, in the saddle when it is active, or in the driver's seat when that
// is active (it wins), at aim blend `aim` (0..1) and horizontal speed `speed`.
CameraFraming thirdPersonFraming(float aim, float speed, const SaddleSeat& saddle, const DriverSeat& seat = DriverSeat{});

struct BodyPoseInput {
    // View and player.
    glm::vec3 eye{0.0f};
    glm::vec3 playerPosition{0.0f};
    float yaw = 0.0f, pitch = 0.0f;
    glm::vec3 viewDirection{0.0f, 0.0f, 1.0f};
    glm::mat4 view{1.0f};            // world to camera of the frame
    float clock = 0.0f;              // breathing
    // Body motion.
    float bodyYaw = 0.0f, walkPhase = 0.0f, moveSpeed = 0.0f, airborneBlend = 0.0f;
    glm::vec3 swayVector{0.0f};
    float stopJolt = 0.0f, landingDip = 0.0f, turnStepTime = 0.0f;
    glm::vec3 viewOffset{0.0f};
    glm::vec3 lastMoveDirection{0.0f, 0.0f, 1.0f};
    float thirdPersonBlend = 0.0f;
    bool menuOverWorld = false;
    SaddleSeat saddle;
    DriverSeat driver;               // wins over the saddle
    // Stance.
    float crouchBlend = 0.0f, slideBlend = 0.0f, sprintBlend = 0.0f, dashBlend = 0.0f, proneBlend = 0.0f;
    // Held weapon.
    int weaponId = 0;
    bool melee = false;
    bool shellByShell = false;
    bool hasStock = false;           // a two-handed definition's "stock" point lands on the anchor
    glm::vec3 stockPoint{0.0f};
    glm::vec3 rightGrip{0.0f}, leftGrip{0.0f};
    // Reload.
    bool reloading = false;
    float reloadTimer = 0.0f;
    float reloadDuration = 0.0f;     // of the held weapon, by the reload rules
    float tableReloadTime = 0.0f;    // the table's time (one shell)
    ReloadHandInfo reload;
    // Melee swing seen in the third-person view (replaces the weapon matrix).
    bool meleeSwingActive = false;
    glm::mat4 meleeSwing{1.0f};
    // Fists.
    float punchExtension = 0.0f;
    bool punchRightHand = false;
    // First-person arms: camera-space hand targets of the held item.
    glm::vec3 viewRightHand{0.3f, -0.3f, -0.4f};
    glm::vec3 viewLeftHand{-0.1f, -0.3f, -0.5f};
    bool viewMagazine = false;
    float aimBlend = 0.0f;
};

struct BodyPoseResult {
    glm::vec3 root{0.0f};
    BodyPoseArrays body;
    glm::mat4 weaponMatrix{1.0f};
    std::array<float, 2> armStretch{1.0f, 1.0f};  // left, right
    glm::vec3 magazinePoint{0.0f};
    bool magazineShown = false;
    bool reinsHeld = false;          // riding: the reins are in hand
    glm::vec3 reinsPoint{0.0f};
    std::array<glm::vec3, 4> viewArmPositions{};
    std::array<glm::quat, 4> viewArmRotations{};
    std::array<float, 2> viewArmStretch{1.0f, 1.0f};
    glm::vec3 viewLeftHandPoint{0.0f};
    bool viewMagazineShown = false;
};

// Weapons held in one hand: the melee rows and the pistol, molotov, knives,
// mine, spear, spray paint, lasso and sling.
bool isOneHandedWeapon(int weaponId, bool melee);

// Poses the whole body, the weapon in its hands and the first-person arms.
void poseBody(const BodyPoseInput& in, BodyPoseResult& out);

// 0 for a value that is not finite, else the remainder of a by 2 pi (-pi..pi).
float wrapAngleRemainder(float a);
// (sin yaw, 0, cos yaw).
glm::vec3 yawForward(float yaw);

// Whether body part `part` is drawn in body pass `pass` (0 shadow, 1 the
// first-person body, 2 the whole body): the first-person body has no head or
// arms, nothing below an eye height of 1.3 m (the shadow still shows when at
// least half prone), and no right leg while a kick draws its own.
bool bodyPartShown(int pass, int part, float eyeHeight, float proneBlend, bool kicking);

// The player's laser: a 0.004 m beam of length L from `start` along unit `d`
// and an axis-aligned dot of 0.02 + 0.0012 L, 0.01 m short of the end.
void playerLaserBoxes(const glm::vec3& start, const glm::vec3& d, float length, ModelInstance out[2]);
