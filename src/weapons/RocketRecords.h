// Rockets in flight and the Javelin's lock: the records the rocket step
// (weapons/world_rockets.cpp) and the lock (weapons/world_javelin_lock.cpp) keep
// in the World's `rocketSide`.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "render/Mesh.h"
#include "vehicles/VehicleRecord.h"
#include "world/Physics.h"
#include "world/RecordRef.h"

// One flying RPG rocket or Javelin missile, moved by rays every sub-step.
struct Rocket {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float age = 0.0f;
    bool javelin = false;
    Ref<VehicleRecord> targetVehicle;  // a Javelin's vehicle; null for none
    bool targetGunship = false;
    bool followsAim = false;
    bool ignited = false;
    float trailDistance = 0.0f;  // m flown since the trail's last puff
    int flightSound = 0;         // tracked "rocket_loop"; 0 none
    bool byPerson = false;
    std::vector<BodyId> ignoreBodies;  // the shooter's bodies, passed through for 0.5 s
};
struct RocketState {
    std::vector<Rocket> rockets;  // no order kept
    Mesh launcherEmptyMesh, rpgWarheadMesh, rpgRocketMesh, javelinMissileMesh;
    float rpgWarningTime = -10.0f;  // clock of the last "¡RPG!"
    int personRocketsFired = 0;
    int personRocketsNearPlayer = 0;  // whose line passed within 7 m of the player
    Ref<VehicleRecord> lockVehicle;
    bool lockGunship = false;
    float lockProgress = 0.0f;
    float lockLostTime = 0.0f;
    float lockBeepTimer = 0.0f;
    bool lockToneOn = false;
};
