// The undead's and the boss's pure rules, shared by the World and the tests.
#pragma once
#include <cstdint>
#include <glm/vec3.hpp>

class VoxelModel;

// The seconds past 6 after which a corpse rises: a whole number 0..6 taken from
// the person's collision serial, so it is fixed for its life and every run.
int corpseRiseDelay(int collisionGroup);

// The acid glob's flight: |d| / 13 s, kept within 0.35..1.3 s.
float acidFlightTime(float distance);
// Its launch velocity toward a point d away, with a scatter r (a unit vector)
// of 0.6 m/s: reaches d after the flight time under gravity 9.8.
glm::vec3 acidLaunchVelocity(const glm::vec3& d, const glm::vec3& scatter);

// The boss's body: a 26 x 34 x 18 grid of 0.08 m voxels, flesh with skin, bony
// back spines, pus, heart, brain, guts and two eyes; the same seed gives the
// same grid.
void buildAbominationModel(VoxelModel& model, uint32_t seed);
// Cells of the boss's eyes.
constexpr int kAbominationEyeY = 30, kAbominationEyeZ = 17, kAbominationEyeLeftX = 10, kAbominationEyeRightX = 15;
// Damage of a landed slam at that horizontal distance from the impact: 40 up
// to 1.8 m, 22 up to 3.6 m, none beyond.
float abominationSlamDamage(float distance);
// The boss body's centre above its feet.
constexpr float kAbominationBodyHeight = 2.46f;
