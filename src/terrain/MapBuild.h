// Small helpers the map set-ups share.
#pragma once

#include <chrono>
#include <cstddef>
#include <span>

#include <glm/glm.hpp>

#include "world/Physics.h"

class World;
class VoxelModel;

// A static coloured box: a physics box listed with the map's static bodies, a
// unit-cube instance for drawing and, when `obstacle`, an obstacle box people
// take cover behind.
void addStaticBox(World& world, const glm::vec3& centre, const glm::vec3& halfExtents, const glm::vec4& colour,
                  bool obstacle);

// The body description of a prop of `model`: a box of the model's half size at
// `centre`, with the common friction, restitution and damping of the map props.
BodySpec propBodySpec(const VoxelModel& model, const glm::vec3& centre, bool dynamic, float mass);

// The colour seed of a map prop: one integer draw of the global generator.
int propColourSeed();

// Red explosive barrels (30 kg, dynamic) standing on the ground at each (x, z),
// one colour draw each, in the order given.
void placeExplosiveBarrels(World& world, std::span<const glm::vec2> spots);

// Whether the demolition yard's place `place` (from 0) holds a zombie: every
// third place from the second, and only while the player has zombies on.
bool demolitionPlaceHoldsZombie(size_t place, bool zombiesOn);

// The map timing lines print the milliseconds since this point.
double millisecondsSince(const std::chrono::steady_clock::time_point& start);
