// Boats and the underwater scooter: the records and the services the rest of
// the game calls.
//
// A boat is one voxel object with a dynamic body (owned by the World's object
// list) plus a `Boat` record owned by the World's `BoatState`; everything else
// holds it by `Ref`. The four kinds share one table of handling numbers
// (`boatType`, aircraft/BoatModels.h, with the model builders and hull shapes).
// Floating, thrust and steering are forces the boat sub-step applies anew every
// sub-step (aircraft/world_boat_physics.cpp); boarding, the deck and the ride
// are aircraft/world_boats.cpp; the scooter is aircraft/world_scooter.cpp.
//
// The World reaches its boats through `boatState(world)`: one record per World,
// made on first use and dropped when the World shuts down. (The record joins
// the World's own members, and these services become members, with the next
// batched change of world/World.h.) Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "render/Mesh.h"
#include "world/RecordRef.h"

class Renderer;
class World;
struct VoxelObject;

// The boat type index, stored as a 32-bit integer.
enum class BoatKind : int32_t { Raft = 0, Skiff = 1, JetSki = 2, Trawler = 3 };

struct Boat {
    BoatKind type = BoatKind::Raft;
    Ref<VoxelObject> object;     // the hull's voxel object (the object list owns it)
    float throttle = 0.0f;       // -1..1, smoothed toward the helm or set by a script
    float steer = 0.0f;          // -1..1; positive swings the bow toward the boat's -x side
    float hull = 100.0f;         // hull strength
    float flood = 0.0f;          // water inside a holed boat, 0..1
    float submerged = 0.0f;      // mean wet fraction of the buoyancy samples (each sub-step)
    float speed = 0.0f;          // body speed, m/s (each sub-step)
    float wakeDistance = 0.0f;   // metres run since the last wake ripple
    float strokeTimer = 0.0f;    // s to the next rowing stroke (raft)
    float ramCooldown = 0.0f;    // s during which the boat cannot be rammed again
    bool holed = false;          // the hull broke: the boat floods and sinks
    bool externallyDriven = false;  // throttle/steer act without a helmsman
    RecordLife life;             // what `Ref<Boat>` holders watch
};

struct BoatState {
    std::vector<std::unique_ptr<Boat>> list;  // spawn order; a new boat is appended
    Ref<Boat> boarded;                        // the boat whose helm the player holds, or none
    glm::vec3 deckVelocity{0.0f};             // the deck's velocity under the player (kept 1.5 s)
    Mesh scooterMesh;                         // built on first use by drawScooter
    glm::vec3 scooterOffset{0.0f};            // the scooter grid's centre in model coordinates
};

BoatState& boatState(World& world);
const BoatState& boatState(const World& world);
// At shut-down: the scooter's mesh released and the record dropped.
void dropBoatState(const World& world);

// A boat of kind 0..3 (clamped) resting at its waterline, or on the ground when
// there is no water; heading about +y (0: bow along +z). Null when no body could be made.
Boat* spawnBoat(World& world, int kind, const glm::vec3& position, float heading);
// Sets boat i's throttle and steering; a non-zero pair drives it without a helmsman.
void driveBoat(World& world, int index, float throttle, float steer);
void boardBoatByIndex(World& world, int index);
// Leaves the helm: thrown (with that velocity) or stepping off with the boat's.
void leaveBoat(World& world, bool useVelocity, const glm::vec3& velocity);
inline void leaveBoatNow(World& world) { leaveBoat(world, false, glm::vec3(0.0f)); }
// The sea monster's head strikes at the point, travelling along the unit
// direction: the first boat in reach (and not rammed in the last 4 s) is flung
// or, the trawler, lifted and holed a third at a time; anyone aboard is shaken,
// knocked or thrown. True when a boat was rammed (aircraft/world_boat_rams.cpp).
bool ramBoat(World& world, const glm::vec3& point, const glm::vec3& direction);
// The boat still has a live hull object with a body.
bool boatAfloat(const World& world, const Boat& boat);
glm::vec3 boatSeatPoint(const Boat& boat);
// Distance from the point to the boat's box (0 inside).
float boatBoxDistance(const Boat& boat, const glm::vec3& point);
float boatSpeedKmh(const World& world);
void setScooterActive(World& world, bool on);

// The sub-step's water forces, before the physics step (the World's
// `stepBuoyancy` and `stepBoats` hooks): the loose objects float
// (ocean/world_float_objects.cpp), then the boats (aircraft/world_boat_physics.cpp).
void floatObjects(World& world, float dt);
void stepBoatForces(World& world, float dt);
void drawScooter(World& world, Renderer& renderer);
