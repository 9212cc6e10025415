// The drone mission's record: the armed drone circling over the walled compounds,
// its weapons and shots in flight, the enemy's missile, the head count and the
// radio. The World holds one (`World::droneMission`); the mission's frame, set-up,
// threats and drawing live in drone_mission*.cpp beside this header.
#pragma once

#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "world/RecordRef.h"

class Person;

// One of the drone's shots in flight.
struct DroneProjectile {
    int weapon = 0;  // 0 cannon, 1 missile, 2 bomb
    glm::vec3 start{0.0f};
    glm::vec3 target{0.0f};  // a missile's is steered toward the aim
    glm::vec3 position{0.0f};
    glm::vec3 trailPoint{0.0f};  // where the last smoke puff was left
    float age = 0.0f;            // s
    float duration = 0.0f;       // s of flight
    bool guided = false;         // missiles
};

struct DroneMission {
    bool active = false;
    int outcome = 0;         // 0 running, 1 success, 2 failure
    const char* reason = "";  // Spanish reason of a failure
    float endTime = 0.0f;     // s since the end
    float missionTime = 0.0f;
    float fuel = 420.0f;      // s left
    float orbitAngle = 0.0f;  // radians
    float fov = 34.0f;        // degrees
    float range = 100.0f;     // m from the drone to the designated point
    float shake = 0.0f;       // 0..1
    glm::vec3 dronePos{0.0f};
    glm::vec3 designatedPoint{0.0f};  // the first surface under the aim
    float aimX = 0.0f, aimZ = 0.0f;   // the aim on the ground plane
    int zoom = 0;                     // 0..3
    int thermalMode = 0;              // 0 white-hot, 1 black-hot, 2 normal colours
    int weapon = 0;                   // 0 cannon, 1 missile, 2 bomb
    std::array<int, 3> ammo{};
    std::array<int, 3> shotsFired{};
    std::array<float, 3> cooldown{};
    int hostilesTotal = 0;
    int hostilesAlive = 0;
    int civiliansTotal = 0;
    int civiliansDead = 0;
    int kills = 0;
    int score = 0;
    float checkTimer = 0.0f;  // s to the next head count
    float hitMarkerTime = 0.0f;
    float civilianHitTime = 0.0f;
    float lastImpactTime = -10.0f;       // World clock
    float lastImpactSoundTime = -10.0f;  // World clock
    int lastKillCount = 0;
    glm::vec3 lastImpactPoint{0.0f};
    bool restartRequested = false;
    int level = 1;
    int timeOfDay = 0;  // (level - 1) mod 3
    bool startCalled = false;
    bool engaged = false;  // the first impact happened
    bool runnersCalled = false;
    int flares = 4;
    int hull = 2;
    int evaded = 0;
    float flareCooldown = 0.0f;
    float damageFlash = 0.0f;
    float missileTimer = 30.0f;
    float missileInterval = 34.0f;
    float enemyFireTimer = 0.0f;
    bool missileActive = false;
    bool missileDecoyed = false;
    bool missileWarned = false;
    float missileTime = 0.0f;
    float missileDuration = 5.0f;
    glm::vec3 missileLaunch{0.0f};
    glm::vec3 missilePos{0.0f};
    std::vector<DroneProjectile> projectiles;
    // A person who leaves the World's list reads as gone and counts as dead here.
    std::vector<Ref<Person>> hostiles;
    std::vector<Ref<Person>> civilians;
    float radioBusyUntil = 0.0f;  // World clock; kept by a reset
};

// The frame around the person under the aim, for the drone's HUD.
struct DroneTargetMarker {
    glm::vec2 screen{0.0f};  // the chest, 0..1
    float size = 0.0f;
    bool identified = false;  // zoomed in enough to tell
    bool armed = false;
};

// The zoom steps' fields of view, degrees.
inline constexpr float kDroneZoomFov[4] = {34.0f, 16.0f, 7.5f, 3.6f};
