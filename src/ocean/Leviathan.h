// The sea monster of the open-sea map: its record, its body geometry and the
// services the map set-up and the sub-step call.
//
// The monster has no physics body: its spine is a chain of 35 points trailing
// behind the head, and its body is 34 oriented segments hung on that spine,
// rebuilt every time the head moves (ocean/leviathan_body.cpp). The map set-up
// that wakes it is ocean/world_ocean_map.cpp.
//
// The World reaches its monster through `leviathanState(world)`: one record per
// World, made on first use and dropped when the World shuts down. (The record
// joins the World's own members with the next batched change of world/World.h.)
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

class World;

// The open-sea map's surface height. The monster's behaviour uses this fixed
// number and never reads the level back from the Water.
constexpr float kOceanSeaLevel = 420.0f;

constexpr int kLeviathanSpinePoints = 35;
constexpr int kLeviathanSegments = kLeviathanSpinePoints - 1;
constexpr float kLeviathanSpineStep = 2.15f;  // metres between spine points
constexpr float kLeviathanHeadRadius = 3.6f;

// One frame of the body: columns right, up, forward (toward the head), centre.
struct BodySegment {
    glm::vec3 centre{0.0f};
    glm::vec3 right{1.0f, 0.0f, 0.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    float radius = 1.0f;
};

glm::mat4 frameMatrix(const BodySegment& segment);
// A fixed jitter in [0, 1) for an index key, so the body looks the same every frame and run.
float leviathanHash01(uint32_t x);

enum class LeviathanState : int32_t { Far = 0, Pass = 1, Circle = 2, Dive = 3, Ram = 4, Fall = 5, Stalk = 6 };

struct Leviathan {
    bool active = false;        // the monster exists; nothing runs while false
    bool playerCaught = false;  // the jaws closed on the player during this attack
    bool killDealt = false;     // the catch's damage has been dealt
    bool aimLocked = false;     // pass: side offset chosen; ram: the charge no longer steers
    bool breached = false;      // the head broke the surface during this ram
    bool phaseDone = false;     // pass: pass point reached; fall: re-entry splash made
    bool roared = false;        // the ram's roar has played
    bool rammed = false;        // this ram struck a boat or a submarine
    bool catchBlocked = false;  // this ram struck the player's own vessel: no catch
    bool hunting = false;       // the attacks on the player have begun
    float hush = 0.0f;          // 0..1, the quiet before the first attack
    float sonarTime = 0.0f;     // s the stalking monster stays on the sonar
    LeviathanState state = LeviathanState::Far;
    int32_t passes = 0;         // passes made since the last circle
    int32_t dodges = 0;         // rams the player came through uncaught and unstruck
    int32_t hits = 0;           // shots that struck it
    float stateTime = 0.0f;     // s in the current state
    float timer = 0.0f;         // far and stalk countdown, s
    float speed = 0.0f;         // swimming speed, m/s
    float jaw = 0.0f;           // mouth opening 0..1
    float swimPhase = 0.0f;     // phase of the body's swimming wave, radians
    float groanTimer = 0.0f;    // s until a groan may play
    float catchTime = -1.0f;    // s since the jaws closed on the player; -1 when not holding
    float wakeTimer = 0.0f;     // countdown to the next surface-wake check
    float clearance = 1e9f;     // distance from the target to the nearest surface of the body
    float side = 1.0f;          // +1 or -1: circling direction and side of the pass offset
    glm::vec3 head{0.0f};       // centre of the head
    glm::vec3 dir{0.0f, 0.0f, 1.0f};    // unit swimming direction
    glm::vec3 right{1.0f, 0.0f, 0.0f};  // unit roll axis, perpendicular to dir
    glm::vec3 passOffset{0.0f};         // sideways offset of the pass point from the target
    std::vector<glm::vec3> spine;       // 35 points, head first
    std::vector<BodySegment> segments;  // 34, between consecutive spine points
    BodySegment headSegment;            // the head's frame, radius 3.6 once built
};

Leviathan& leviathanState(World& world);
const Leviathan& leviathanState(const World& world);
// At shut-down: the record dropped.
void dropLeviathanState(const World& world);

// The horizontal unit part of v, or +z when it is (nearly) vertical.
glm::vec3 flatDirection(const glm::vec3& v);

// The spine laid straight behind the head: point k = head - 2.15 k dir.
void buildStraightSpine(std::vector<glm::vec3>& spine, const glm::vec3& head, const glm::vec3& dir);
// Rebuilds the roll axis, the head's frame and the 34 segments from the head,
// the direction, the spine and the swimming phase.
void updateLeviathanBody(Leviathan& monster);

// The ocean map's start: the monster reset, stalking 110 m down on a 45 m
// circle about the map's centre, with its stalk time, first groan, circling side
// and start angle drawn from the game's generator.
void wakeStalkingLeviathan(Leviathan& monster);

// Scenario runs: the monster reset and started in that state near the player.
// Diving or ramming, it rises straight up from `offset` metres below the surface
// under the player; otherwise it swims level 9 m down, `offset` metres along x.
// Nothing happens without an open sea.
void spawnLeviathan(World& world, LeviathanState state, float offset);
// The jaws close on the player: off any boat, blood in the water, the view jolts.
void catchPlayer(World& world);
// The bite and a hull crushed at depth kill outright, except a player the game
// keeps alive: god mode, robot form, the immortality setting or a self-test's
// unhurt flag.
bool playerSparedOutrightDeath(const World& world);

struct ModelInstance;
// The monster's boxes (head, jaws, teeth, eyes, body, fins and glowing spots),
// appended to the list; nothing while it stalks, has no body or lies 260 m or
// more from the eye. `clock` pulses the side spots.
void appendLeviathanBoxes(const Leviathan& monster, const glm::vec3& eye, float clock, std::vector<ModelInstance>& boxes);
