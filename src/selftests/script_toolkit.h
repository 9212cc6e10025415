// Small helpers the scenario scripts share: screenshot namers, the god camera's
// key latches, a few measures of poses and cameras, and the helpers that drive a
// running World (printing a pose, aiming the drone, the robot or the god camera,
// fitting accessories, asking whether a person sees the player), and the terms
// the weapon, tool, vehicle and animal tests share.
#pragma once

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "selftests/scenario_registry.h"
#include "world/RecordRef.h"
#include "selftests/script_timing.h"

struct Accessory;
struct GLFWwindow;
struct GodInput;
struct PlayerInput;
struct QuadSpecies;
struct Quadruped;
struct VoxelObject;
class Person;
class PhotoMode;
class World;

// ---------------------------------------------------------------------------
// A script's frame
// ---------------------------------------------------------------------------
// What every script reads first in a frame, in one line: the context, the World,
// the clock reading and the crossing test, and with a picture prefix the namer of
// its numbered pictures:
//   static ScriptClock clock;
//   static int shots = 0;
//   const auto [ctx, world, elapsed, crossed, shot] =
//       scriptFrame(frame.scenario, clock, "/wound", shots, Invulnerable::Yes);
// Invulnerable::Yes sets the World's player-invulnerable flag, as the scripts that
// protect the player do in every frame.
enum class Invulnerable { No, Yes };

struct ScriptFrame {
    ScenarioContext& ctx;
    World& world;
    double elapsed;
    Crossed crossed;
};

// ---------------------------------------------------------------------------
// Screenshot namers
// ---------------------------------------------------------------------------

// Asks for this frame's picture under outDir + prefix + counter + "_" + name + ".bmp"
// (or outDir + prefix + counter + ".bmp" without a name) and advances the counter.
// The counter belongs to the script (a file-level or function-local static), so it
// runs across every name; two requests in one frame keep only the second picture.
class ShotNamer {
public:
    ShotNamer(std::string& capturePath, const std::string& outDir, const char* prefix, int& counter)
        : capturePath_(capturePath), outDir_(outDir), prefix_(prefix), counter_(counter) {}

    void operator()(std::string_view name) const;
    void operator()() const;

private:
    std::string& capturePath_;
    const std::string& outDir_;
    const char* prefix_;
    int& counter_;
};

// A script's frame with its numbered pictures (see ScriptFrame above).
struct ScriptShotFrame {
    ScenarioContext& ctx;
    World& world;
    double elapsed;
    Crossed crossed;
    ShotNamer shot;
};

// Reads the script's clock (started on its first frame) and sets the player's
// invulnerability when asked.
ScriptFrame scriptFrame(ScenarioContext& ctx, ScriptClock& clock, Invulnerable protect = Invulnerable::No);
// The same with a namer of pictures outDir + prefix + counter (+ "_" + name) + ".bmp".
ScriptShotFrame scriptFrame(ScenarioContext& ctx, ScriptClock& clock, const char* prefix, int& shots,
                            Invulnerable protect = Invulnerable::No);

// Asks for this frame's picture under outDir + name (the name starts with "/").
void captureFrame(ScenarioContext& ctx, std::string_view name);
// Staged captures: outDir + prefix + stage + ".bmp" for the stage due this frame.
void stagedCapture(ScenarioContext& ctx, StageTimeline& stages, double elapsed, std::span<const double> times,
                   const char* prefix);

// The god-mode script's namer: "/god" + N + "_" + name + ".bmp" with one counter
// for the whole program.
ShotNamer godShot(std::string& capturePath, const std::string& outDir);

// ---------------------------------------------------------------------------
// Key latches of the scripted and free god camera
// ---------------------------------------------------------------------------

// One latch per key code (GLFW's 0 .. GLFW_KEY_LAST) and three combination latches past them.
class KeyPressLatch {
public:
    static constexpr int kKeyCount = 349;   // GLFW_KEY_LAST + 1
    static constexpr int kComboCount = 3;

    // True when `down` now and it was up at the previous query of the same code.
    bool pressed(int code, bool down);
    bool comboPressed(int combo, bool down) { return pressed(kKeyCount + combo, down); }

private:
    std::array<bool, kKeyCount + kComboCount> wasDown_{};
};

// 1 when the key is down in the window, else 0.
float godKeyAxis(GLFWwindow* window, int key);
// True on the frame the key goes down (one program-wide latch table).
bool godKeyPressed(GLFWwindow* window, int key);
// The god camera's combination latches 0 .. 2, in the same table.
bool godComboPressed(int combo, bool down);
// Every key's latch takes the key's state of now (a screen that starts showing).
void settleGodKeys(GLFWwindow* window);

// ---------------------------------------------------------------------------
// Measures
// ---------------------------------------------------------------------------

// Signed reaches of a person's knees and hands ahead of its body, in metres.
struct PoseMeasures {
    float kneesForward = 0.0f;  // "rodillas_adelante"
    float handsForward = 0.0f;  // "manos_adelante"
};

// From the world positions of the 14 body parts (a missing part at the origin).
// A body without a facing (its side and up directions parallel) measures 0.
PoseMeasures measurePose(const std::array<glm::vec3, 14>& parts);

// Prints "<name>: pose=%d tono=%.2f rodillas_adelante=%.2f manos_adelante=%.2f".
void printPoseLine(const char* name, int pose, float tone, const PoseMeasures& m);

// Where the photo camera goes to look from `eye` at `target`; radians.
struct PhotoCameraAim {
    glm::vec3 position{0.0f};
    float yaw = 0.0f;    // atan2(d.x, d.z)
    float pitch = 0.0f;  // asin(d.y)
    float fovDegrees = 60.0f;
};

// Looking at the eye itself keeps yaw and pitch at 0.
PhotoCameraAim aimPhotoCamera(const glm::vec3& eye, const glm::vec3& target, float fovDegrees);
// Puts photo mode's free camera at `eye`, turned toward `target`, with that field of view.
void aimPhotoCamera(PhotoMode& photo, const glm::vec3& eye, const glm::vec3& target, float fovDegrees);

// The horizontal part of a direction, normalised; +z when it has none.
glm::vec3 groundDirection(const glm::vec3& d);

// Length of a velocity on the ground plane (x and z), metres per second.
inline float horizontalSpeed(const glm::vec3& velocity) {
    return glm::length(glm::vec2(velocity.x, velocity.z));
}

// ---------------------------------------------------------------------------
// Helpers over a running World
// ---------------------------------------------------------------------------
// A person the World no longer holds answers as none (origin, not alive).

// The person a spawn just made (null when it made none), for a script to hold on to.
Ref<Person> spawnHeldPerson(World& world, bool zombie, const glm::vec3& at, bool soldier);
// A held person counts only while the World still has it.
bool holdsPerson(const World& world, const Ref<Person>& person);
// A held voxel object counts only while it is in the World's list and not marked
// for removal (the end-of-frame sweep deletes marked ones).
bool holdsObject(const World& world, const VoxelObject* object);

// Prints the pose line of `person` from the World's pose state, tone and body parts.
void printPose(const World& world, const Person* person, const char* name);

// Points the drone camera at the x and z of the n-th living person; at the origin
// when there are not that many.
void aimDroneAtPerson(World& world, int n);

// The point the robot must face so that the view turns toward `target` as seen from
// the leaning eye: cameraEye + (target - leanEye).
glm::vec3 robotFacingPoint(const glm::vec3& cameraEye, const glm::vec3& leanEye, const glm::vec3& target);
void faceRobotAt(World& world, const glm::vec3& target);

// Calls fit(slot, index) for every accessory whose key (its file name) is `name`;
// returns the number of accessories.
int fitAccessoriesNamed(std::span<const Accessory> defs, std::string_view name,
                        const std::function<void(int slot, int index)>& fit);
// Fits every loaded accessory named `name` to the weapon in its own slot; returns
// the number of loaded accessory definitions.
int fitAccessoryByName(World& world, int weaponId, std::string_view name);

// Whether the watcher (empty or gone: none) is alive and sees the camera eye from 1.6 m above its feet.
bool watcherSeesPlayer(const World& world, const Ref<Person>& watcher);

// God camera at the body part of the n-th living person that has it, plus `offset`,
// looking at the part. False, and the camera left alone, when there is none.
bool godLookAtPart(World& world, int n, int part, const glm::vec3& offset);

// God camera above and behind `centre` + `offset` (by (0, 7, 6)) looking at it, and
// a click of tool `tool` of category `category` at the middle of the screen.
void godAimTool(World& world, GodInput& input, const glm::vec3& centre, const glm::vec3& offset, int category,
                int tool);

// ---------------------------------------------------------------------------
// Terms of the weapon and tool tests
// ---------------------------------------------------------------------------
// The words the thrown-weapon, rope and tool tests use, one helper each, so
// every such test reads the same way.

// One shot of a weapon at a point, as the fire action makes it: the view turns to
// the point and that weapon id is used once at once (a shot, a throw or a swing).
void shootAt(World& world, const glm::vec3& point, int weapon);
// Press fire: the fire button goes down this frame (pressed and held).
void pressFire(PlayerInput& input);
// Press aim: the aim button goes down this frame (pressed and held).
void pressAim(PlayerInput& input);
// Look at B: the player's view turns toward the point.
void lookAt(World& world, const glm::vec3& point);
// Place the player at A looking at B: the character moves there, still, facing B.
void placePlayer(World& world, const glm::vec3& at, const glm::vec3& lookingAt);
// Fixed camera at `eye` looking at `target`, up +y, until it is turned off.
void fixedCameraOn(World& world, const glm::vec3& eye, const glm::vec3& target);
// Fixed camera off: eye and target at zero, up +y, the player's own view again.
void fixedCameraOff(World& world);

// F, the player's view direction with its height dropped, and S = (-F.z, 0, F.x),
// the horizontal side at a right angle to it; taken when the test sets up.
struct GroundAxes {
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    glm::vec3 side{-1.0f, 0.0f, 0.0f};
};
GroundAxes groundAxes(const World& world);

// Spawn a civilian at X: a plain civilian (look kind 0) on the ground at X, held
// by the script (null when the spawn failed).
Ref<Person> spawnCivilian(World& world, const glm::vec3& at);
// A civilian spawned at X who stays there turned toward `facing` (a look point):
// one left alone starts wandering within 3 s, toward a random point of the map.
Ref<Person> standingCivilian(World& world, const glm::vec3& at, const glm::vec3& facing);
// A person's body point (its chest, abdomen, pelvis or head body) while the World
// holds it; the origin otherwise.
glm::vec3 bodyPoint(const World& world, const Ref<Person>& person);
// The point of body part `part` (its object's position) while the World holds
// the person and the part is there; false otherwise.
bool partPoint(const World& world, const Ref<Person>& person, int part, glm::vec3& point);

// A wall built into the terrain ahead of a point: every cell holding P0 + wF + uS
// + (0, v, 0) for u from `sideFrom` up to `sideTo` (included), v from
// `heightFrom` and w from `aheadFrom` up to (not including) their ends, all in
// steps of half the terrain's voxel size. Cells outside the grid (or not resident
// on a streamed map) are skipped.
struct WallSpan {
    float sideFrom = 0.0f, sideTo = 0.0f;
    float heightFrom = 0.0f, heightBelow = 0.0f;
    float aheadFrom = 0.0f, aheadBelow = 0.0f;
};
// The spear test's wall: 5 m wide, about 3 m high and 0.4 m thick, 8 m ahead.
inline constexpr WallSpan kSpearWall{-2.5f, 2.5f, 0.05f, 3.0f, 8.0f, 8.4f};
// Sets the wall's cells to concrete (material 18) and marks them changed; returns
// how many of its points fell on a cell it could write.
int buildConcreteWall(World& world, const glm::vec3& origin, const GroundAxes& axes, const WallSpan& span);

// The solid terrain cells whose centres lie in the box centre +- half (cells outside
// the grid or in a column that is not resident count as empty): what a blast or
// a burst of shots took out of the ground or a wall, measured before and after.
int solidTerrainCells(const World& world, const glm::vec3& centre, const glm::vec3& half);
// The solid voxels left in body part `part` of a held person; 0 when the person is
// gone or the part has no body.
int partVoxels(const World& world, const Ref<Person>& person, int part);

// ---------------------------------------------------------------------------
// Terms of the vehicle tests
// ---------------------------------------------------------------------------
// Sets every terrain cell of the box from..to (corners in metres; 1 cm margins
// keep it out of the neighbouring cells, so a box thinner than a cell still
// fills the one layer it lies in) to `material` and marks it changed. Cells
// outside the grid, or not resident on a streamed map, are skipped.
void fillTerrainBox(World& world, const glm::vec3& from, const glm::vec3& to, uint8_t material);
// The health of the driven tank when there is one, else of the driven car or
// motorbike, else 0.
float drivenVehicleHp(const World& world);

// ---------------------------------------------------------------------------
// Terms of the animal tests
// ---------------------------------------------------------------------------

// An animal of `species` on the ground at X, turned to `heading` (radians), held
// by the script (null when the spawn failed).
Ref<Quadruped> spawnAnimal(World& world, const QuadSpecies* species, const glm::vec3& at, float heading = 0.0f);
// 1 while the held animal lives, else 0.
int aliveOf(const Ref<Quadruped>& animal);
// 1 while the held animal stands (it has not gone limp), else 0.
int standingOf(const Ref<Quadruped>& animal);
// The printed name of a gait: "paso", "trote" or "galope".
const char* gaitName(int gait);
