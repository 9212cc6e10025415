// Records the fixed-map generators hand to the World and the game modes: roof
// spots, window panes, village compounds, parking spots and the layouts of the
// trench and war battlefields. Plain data; the generators fill them, the readers
// only read them until the next map build empties them.
#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

// The centre of a flat roof at its top surface and the number of floors under it.
struct RoofSpot {
    glm::vec3 point{0.0f};
    float floors = 0.0f;
};

// A doorway or window opening. `spansX` is 1 for an opening in a wall of
// constant z (its width runs along x), 0 in a wall of constant x.
struct OpeningBox {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    uint8_t spansX = 0;
};
// An opening that takes a glass pane.
using WindowPane = OpeningBox;

// Where a vehicle stands when the map is built.
struct ParkingSpot {
    glm::vec3 point{0.0f};
    float heading = 0.0f;
};

// A walled compound of the desert village.
struct VillageCompound {
    glm::vec2 center{0.0f};                 // x, z in metres
    glm::vec2 halfSize{0.0f};               // half extents along x and z
    glm::vec3 gate{0.0f};                   // 2 m outside the gate, y = 0
    std::vector<RoofSpot> houses;           // the compound's houses
    std::vector<glm::vec3> courtyardSpots;  // open ground inside the walls
};

// What the trench mode needs of its battlefield. Line 0 is the player's trench,
// lines 1..4 the enemy's trenches A..D.
struct TrenchLayout {
    float halfSize = 80.0f;
    float lineZ[5] = {58.0f, 26.0f, 2.0f, -22.0f, -46.0f};
    std::vector<glm::vec2> firingPositions[5];  // (x, z) per line
    std::vector<glm::vec3> emplacements[5];     // per enemy line; line 0 stays empty
    glm::vec2 lineCenters[5] = {};              // (x, z)
    glm::vec2 lineSpawns[5] = {};               // (x, z) on each line's floor: where the player comes back
    float alliedRearZ = 66.0f;                  // where the player's reinforcements come from
    float enemyRearZ = -62.0f;                  // the enemy's, behind line D
    glm::vec3 playerSpawn{0.0f, 0.0f, 66.0f};
    glm::vec3 enemySpawn{0.0f, 0.0f, -66.0f};
    glm::vec3 headquarters{0.0f, 0.0f, -56.5f};
};

// What the war mode needs of its desert: the two bases and the town's roofs.
struct WarLayout {
    float halfSize = 120.0f;
    glm::vec3 bases[2] = {{0.0f, 0.0f, 96.0f}, {0.0f, 0.0f, -96.0f}};
    std::vector<RoofSpot> roofSpots;
};
