// The riding and wildlife rules as plain functions (animals/world_riding.cpp,
// animals/world_wildlife.cpp), tested without a running ride.
#pragma once

#include <vector>

#include "animals/AnimalKinds.h"

class World;
struct ModelInstance;
struct Quadruped;
struct SaddleSeat;

// The maps that carry wildlife: the forests (3, 6, 18), the urban block (10)
// and the desert village (13).
bool wildlifeMap(int mapKind);

// The player's drive order from the movement keys: the bearing of the keys
// turned by the view yaw, at the trot, the gallop with sprint or the walk with
// crouch. Holding back alone (or nothing) brakes with the heading kept.
struct RideOrder {
    bool moving = false;
    float heading = 0.0f;
    float speed = 0.0f;
};
RideOrder rideOrder(const QuadSpecies& species, float yaw, float strafe, float forward, bool sprint, bool crouch);

// An animal the player may mount: rideable, living, standing and driven by
// nobody, within 2.4 m horizontally and less than 2 m above or below.
bool riderMayMount(const Quadruped& animal, float horizontal, float height);
// Fast enough to knock people over: above 1.4 times the trot.
bool trampleSpeed(const Quadruped& animal);
// The player thrown from a falling horse at that speed.
float riderThrowDamage(float speed);
// The saddle the rider's body sits in: the animal's seat, heading, gait and
// turn, `mountTime` seconds after mounting.
SaddleSeat saddleSeat(const Quadruped& mount, float mountTime);

// The head's bit point on side `side` (-1 or +1) for a head part of that voxel
// grid and transform.
glm::vec3 reinBitPoint(const glm::mat4& headTransform, const glm::ivec3& cells, float voxelSize, float side);
