// The submarine's sonar: what it can hear (`SonarContact`) and the echoes it
// paints on its screen (`SonarBlip`, kept in each `Submarine::blips`).
//
// The beam turns with `SubmarineSystems::sonarPhase`; every physics sub-step
// `sweepSonar` ages the screen's blips and paints the contacts the beam passed
// (ocean/world_sonar.cpp). The submarine HUD draws the blips. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

class World;
struct Submarine;

enum SonarKind : int32_t { kSonarVessel = 0, kSonarFish = 1, kSonarLeviathan = 2 };

struct SonarContact {
    glm::vec3 position{0.0f};
    float size = 0.0f;  // echo size, m
    int32_t kind = kSonarVessel;
};

struct SonarBlip {
    float bearing = 0.0f;  // rad from the bow, -π..π
    float range = 0.0f;    // horizontal distance, m
    float height = 0.0f;   // contact height minus hull height, m
    float size = 0.0f;
    float age = 0.0f;      // s since the beam painted it
    int32_t kind = kSonarVessel;
};

// Empties `out` and appends what lies more than 3.5 m and less than `range`
// from `position`: boats, submarines, calm fish schools, and the monster's
// head, middle and tail while it shows itself.
void sonarContacts(const World& world, const glm::vec3& position, float range, std::vector<SonarContact>& out);

// One sub-step of the sonar of a submarine whose hull sits at `position` with
// the bow along `forward`: the blips age and fade after 1.1 sweeps; a manned
// hull with charge and not wrecked paints every contact the beam crossed since
// the last sub-step. The monster's first echo sounds the alarm on the boarded
// hull. `scratch` is the caller's contact list, reused across hulls.
void sweepSonar(World& world, Submarine& sub, const glm::vec3& position, const glm::vec3& forward, float dt,
                bool manned, bool boarded, std::vector<SonarContact>& scratch);
