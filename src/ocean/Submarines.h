// Submarines: the vessel record and the services the rest of the game calls.
//
// A submarine is one voxel object with a dynamic body (owned by the World's
// object list) plus a `Submarine` record owned by the World's
// `SubmarineState`; everything else holds it by `Ref`. Its on-board systems are
// the pure `SubmarineSystems` (ocean/SubmarineSystems.h); the model and shape
// are ocean/SubmarineModel.h; spawning, pruning and the hull's sub-step are
// ocean/world_submarines.cpp.
//
// The World reaches its submarines through `submarineState(world)`: one record
// per World, made on first use and dropped when the World shuts down. (The
// record joins the World's own members, and these services become members,
// with the next batched change of world/World.h.) Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "ocean/Sonar.h"
#include "ocean/SubmarineSystems.h"
#include "render/Mesh.h"
#include "world/RecordRef.h"

class Renderer;
class World;
struct PlayerInput;
struct SpotLight;
struct VoxelObject;

struct Submarine {
    Ref<VoxelObject> hullObject;  // the hull (the object list owns it)
    SubmarineSystems systems;
    float throttleInput = 0.0f;   // commanded -1..1
    float rudderInput = 0.0f;     // commanded -1..1, positive turns to starboard
    float diveInput = 0.0f;       // +1 blow (rise), -1 flood (dive), 0 hold neutral
    float propellerAngle = 0.0f;  // rad
    float hitTimer = 0.0f;        // s left of the systems' restart after a ram
    float ramCooldown = 0.0f;     // s before the leviathan can ram it again
    float harpoonReload = 0.0f;   // s before the launcher can fire again
    float speed = 0.0f;           // hull speed in the water, m/s
    float washTimer = 0.0f;       // s to the next propeller-wash bubble
    float lastSonarPhase = 0.0f;  // the beam's angle at the last sweep
    float leviathanOnSonar = 0.0f;  // s the monster has stayed on the screen; 0 while it is off
    float contactLostTimer = 0.0f;  // s left of the screen's "contact lost" after the monster dropped off
    std::vector<SonarBlip> blips;   // the sonar screen's echoes (order has no meaning)
    int32_t rams = 0;
    int32_t harpoonsStuck = 0;
    bool externalControl = false; // a script sets the controls
    bool lost = false;            // the hull gave way: never boarded, lit or drawn with its cabin again
    RecordLife life;              // what `Ref<Submarine>` holders watch

    SubmarineControls controls() const { return {throttleInput, rudderInput, diveInput}; }
};

struct SubmarineState {
    std::vector<std::unique_ptr<Submarine>> list;  // spawn order
    Ref<Submarine> boarded;                        // the submarine whose helm the player holds, or none
    bool submarineLost = false;                    // the boarded hull gave way (the open-sea mode reads it)
    std::vector<SonarContact> sonarScratch;        // the sweep's contact list, reused across hulls and sub-steps
    std::vector<ModelInstance> partInstances;      // propellers, lamps and panels, refilled each frame
    InstancedMesh partMesh;                        // made on the first frame drawn with a GL context
};

SubmarineState& submarineState(World& world);
const SubmarineState& submarineState(const World& world);
// At shut-down: the record dropped.
void dropSubmarineState(const World& world);

// Depth at which a submarine with neutral tanks floats at rest: its centre this
// far below the water level (2.6 / 1.24 - 1.05).
inline constexpr float kSubmarineRestDepth = 1.0467742f;
// The keel's distance below the hull origin.
inline constexpr float kSubmarineKeelDrop = 1.36f;

// A submarine floating at rest on the water, or resting on the first solid
// ground below 3 m over the point; heading about +y (0: bow along +z). Null
// when no body could be made.
Submarine* spawnSubmarine(World& world, const glm::vec3& position, float heading);
// The hull object still exists with a body.
bool submarineAfloat(const World& world, const Submarine& sub);
// Drops every submarine whose hull object is gone; the boarded one's loops stop.
void pruneSubmarineList(World& world);
// The systems and hull forces of every submarine for one physics sub-step.
void stepSubmarineHulls(World& world, float dt);
// Every submarine leaves with the map: the boarded one's loops stop.
void removeSubmarines(World& world);

// ---------------------------------------------------------------------------
// The helm and the harpoon (ocean/world_submarine_helm.cpp)
// ---------------------------------------------------------------------------
// Hull-space points of the helm seat (where the pilot's capsule is held) and the pilot's eye.
inline constexpr glm::vec3 kSubmarineSeat{0.0f, -1.0f, 1.15f};
inline constexpr glm::vec3 kSubmarineEye{0.0f, 0.12f, 1.07f};

// The floodlights shine: not lost or wrecked, switched on with charge left, and
// steady or flickering as the systems restart after a ram (`hitTimer` from 3.7 s).
bool submarineLightsVisible(const Submarine& sub);
// The boarded submarine's lights shine (the underwater fog asks).
bool submarineLightsVisible(const World& world);
// The frame's lights: floodlight, top light and beacon of every lit hull (at
// night, below 4 m, or boarded), and the boarded cabin's light or red pulse.
void addSubmarineLights(World& world);
// The boarded submarine's floodlight as the frame's spot light, following the
// pilot's view; left as it was when none is boarded.
void submarineSpotLight(const World& world, SpotLight& spot);
// Distance from a point to the hull's box (half extents 1.3, 1.4, 2.75 m; 0 inside).
float submarineHullDistance(const World& world, const Submarine& sub, const glm::vec3& point);
// Boards submarine `index` without key, sound or message; ignored for a bad index or a lost hull.
void boardSubmarine(World& world, int index);
// Leaves the boarded submarine onto its hull, 0.9 m higher when `raised`, with the hull's velocity.
void leaveSubmarine(World& world, bool raised);
// Stores the three inputs; any non-zero one drives it by script, all zero hand the helm back.
void setSubmarineControls(World& world, int index, float throttle, float rudder, float dive);
// Fires the bow harpoon along the view if loaded and reloaded.
void fireSubmarineHarpoon(World& world, Submarine& sub);
// After the helm's frame: the keys it used (movement, jump, sprint, fire, aim,
// grab, wheel, crouch, flashlight, gadgets, weapon choice) cleared, so the
// on-foot handlers ignore them; nothing when none is boarded.
void consumeSubmarineInput(World& world, PlayerInput& input);
// Boarded, the cabin not flooded past 0.92 and air left: the pilot breathes.
bool submarineSuppliesAir(const World& world);
// The pilot's eye in world space; false when none is boarded.
bool submarinePointToWorld(const World& world, glm::vec3& eye);
// The boarded hull's heading in degrees 0..360 and pitch in radians; 0 when none is boarded.
float submarineHeading(const World& world);
float submarinePitch(const World& world);
// The boarded hull's heading about +y (0: bow along +z), for the monster's first
// attack from under it; false when none is boarded.
bool boardedSubmarineHeading(const World& world, float& heading);

// ---------------------------------------------------------------------------
// Drawing (ocean/submarine_drawing.cpp)
// ---------------------------------------------------------------------------
// Every afloat hull's propeller blades, floodlamps, beacon, navigation lights
// (lit only) and, with power in the cabin, its panel, appended to `out`.
void appendSubmarineParts(const World& world, std::vector<ModelInstance>& out);
// The parts of every submarine in one instanced draw.
void drawSubmarines(World& world, Renderer& renderer);

// ---------------------------------------------------------------------------
// Rams and hull failure (ocean/world_submarine_rams.cpp)
// ---------------------------------------------------------------------------
// The leviathan rams at a point while moving along `direction`: the first hull
// within 2.4 m and off its cooldown is thrown, loses 0.38 of its hull and its
// systems restart; a lost wreck is only pushed. False when none was in reach.
bool ramSubmarine(World& world, const glm::vec3& point, const glm::vec3& direction);
// The hull gives way: the submarine is lost for good, tumbles, and throws its
// pilot out on top, killed beyond 0.9 of the test depth, hurt otherwise.
void implodeSubmarine(World& world, Submarine& sub);
