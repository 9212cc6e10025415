// What the shell and its scenario scripts read of the robot form: plain
// functions taking the World first, so the World's own interface stays the
// robot's. None allocates.
#pragma once

#include <glm/vec3.hpp>

#include "world/World.h"

// The robot's car shape exists.
inline bool hasRobotCar(const World& world) { return world.robot.carForm.get() != nullptr; }
// The player drives a tank body: a tank, or a car in robot form.
inline bool isDrivingTank(const World& world) { return world.drivenTank.get() != nullptr; }

// The robot's counters.
inline int robotSmashCount(const World& world) { return world.robot.floorSlamCount; }     // smashed against the floor
inline int robotEarthChunkCount(const World& world) { return world.robot.ripCount; }      // earth torn out
inline int robotHeadbuttCount(const World& world) { return world.robot.headClashCount; }  // heads banged together
inline int robotFlailCount(const World& world) { return world.robot.flailHitCount; }      // hits of a swung person
inline int robotLaserHits(const World& world) { return world.robot.laserHitCount; }       // people the laser hit
inline int robotPunchHits(const World& world) { return world.robot.punchCount; }          // punches that landed
inline int robotSplitCount(const World& world) { return world.robot.splitCount; }         // people torn in two
inline int robotThrowCount(const World& world) { return world.robot.throwCount; }
inline int robotHookCount(const World& world) { return world.robot.hookCount; }
inline int robotWallBreaks(const World& world) { return world.robot.wallSmashCount; }     // walls broken running

inline float robotLaserEnergy(const World& world) { return world.robot.laserEnergy; }  // 0..1
inline float robotTension(const World& world) { return world.robot.stretch; }          // 0..1, a person pulled apart
inline float robotSwingSpeed(const World& world) { return world.robot.swingSpeed; }    // rad/s

// The grab marker: copies its point; true while a grab target is marked.
inline bool robotGrabMark(const World& world, glm::vec3& point) {
    point = world.robot.grabTarget;
    return world.robot.grabTargetValid;
}

// Over living people with a head body, but the ones the robot holds: the head
// nearest the point in x and z; copies its position; true within 3 m.
bool isPersonNear(const World& world, const glm::vec3& point, glm::vec3& position);
