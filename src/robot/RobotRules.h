// The robot form's small rules as pure functions: skins and names, the help
// line, the walking speeds, how the body turns toward the view, the two-bone
// limb solves, the car fold's table and pose, and the part box lists the
// model is voxelised from.
//
// Robot frame: +x the robot's left, +y up, +z forward.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "robot/RobotState.h"

class VoxelModel;

namespace robot {

constexpr float kFoldSeconds = 0.95f;       // each way
constexpr int kFoldClanks = 7;
constexpr float kFoldRefusedFallSpeed = 1.5f;  // m/s down: no fold while falling this fast
constexpr float kEyeHeight = 2.12f;
constexpr float kPlayerEyeHeight = 1.62f;
constexpr float kWalkSpeed = 4.3f;
constexpr float kSprintSpeed = 8.5f;
constexpr float kJumpSpeed = 7.2f;
constexpr float kGravity = 13.2435f;        // 1.35 g
constexpr float kHardLanding = 7.5f;        // m/s: faster falls shake the ground
constexpr float kThighLength = 0.52f;
constexpr float kShinLength = 0.50f;
constexpr float kLegReach = 1.019f;
constexpr float kUpperArmLength = 0.46f;
constexpr float kForearmLength = 0.53f;
constexpr float kArmReach = 0.988f;
constexpr float kArmStretchMax = 1.18f;
constexpr float kVoxelSize = 0.034f;

float smoothstep01(float x);  // x²(3 − 2x) on x clamped to [0, 1]
float wrapAngle(float a);     // to [−π, π]

int clampSkin(int skin);
const char* robotName(int skin);  // "ULTRON", "PRIME", "SOMBRA"
// Colours 0..3 of a skin, its glow colour and the car's paint index.
struct RobotSkin {
    std::array<glm::vec3, 4> colours;
    glm::vec3 glow;
    int paint;
};
const RobotSkin& robotSkin(int skin);
const glm::vec3& robotJointColour();

// 3 carrying an object, 2 both hands, 1 one hand, 0 none.
int grabState(const RobotState& state);
// Both hands hold, and not the same person twice.
bool holdsTwo(const RobotState& state);
// The control line in robot form, untranslated.
std::string helpText(const RobotState& state);

// Walking speed in m/s: the sprint only with empty hands, slower while holding,
// during heavy moves and in a landing dip.
float moveSpeed(int grab, bool sprint, RobotAction action, float landingDip);

// Whether a robot running along `direction` (horizontal, unit) bumps a body
// at `body`: within 1 m across, from 0.5 m below its feet to 2.2 m above,
// and not behind it.
bool bumpReaches(const glm::vec3& feet, const glm::vec3& direction, const glm::vec3& body);

// One frame of the body turning toward the view yaw: quick when busy, at
// walking pace when moving, and standing only past 0.7 rad.
float turnHeading(float heading, float viewYaw, float speed, bool busy, float dt);

// The rotation whose local −y runs along `bone`, its z toward `reference`.
glm::quat limbRotation(const glm::vec3& bone, const glm::vec3& reference);

struct LegSolve {
    glm::vec3 knee{0.0f};
    glm::vec3 foot{0.0f};
};
// Thigh and shin from the hip toward the target, the foot pulled in past the
// leg's reach, the knee bent toward `forward`.
LegSolve solveLeg(const glm::vec3& hip, const glm::vec3& target, const glm::vec3& forward);

struct ArmSolve {
    glm::vec3 elbow{0.0f};
    glm::vec3 end{0.0f};    // the arm's end point
    glm::vec3 wrist{0.0f};  // where the hand part hangs from
    float stretch = 1.0f;   // 1..1.18
};
// Upper arm and forearm from the shoulder toward the target; past the arm's
// reach the arm stretches up to 1.18 times.
ArmSolve solveArm(const glm::vec3& shoulder, const glm::vec3& target, const glm::vec3& hint);

// The car fold: each part's slot in car shape (robot frame), its tip about x
// and its delay as a fraction of the eased fold.
struct FoldSlot {
    glm::vec3 slot;
    float tip;
    float delay;
};
const std::array<FoldSlot, kRobotPartCount>& foldTable();
// Blends the standing pose toward the folded car shape at `progress` (0..1),
// around `centre` (the player's feet) turned by `heading`.
void applyFold(std::array<glm::vec3, kRobotPartCount>& positions, std::array<glm::quat, kRobotPartCount>& rotations,
               const glm::vec3& feet, float heading, float progress);
// How bright the glowing details are while folding: 1 − smoothstep(progress).
float glowFade(float progress);

// The model's boxes, in a part's own frame.
enum class BoxKind { Panel, Plain, Wheel };
struct PartBox {
    glm::vec3 lo;
    glm::vec3 hi;
    int colour;  // 0..3 the skin's, 4 the joint colour, -1 a wheel's own
    BoxKind kind;
};
std::vector<PartBox> partBoxes(int part);
// Fills `model` with the part's metal voxels in the skin's colours and
// returns the centre of its grid in the part's frame.
glm::vec3 voxelizePart(VoxelModel& model, const std::vector<PartBox>& boxes, int skin);

}  // namespace robot
