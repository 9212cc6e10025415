// Records of the close-quarters maps: the CQB building's room layout, its ceiling
// lights and light switches, the hinged doors, and the arena's gates, lamps and
// crowd. The CQB generator and the arena generator (terrain/cqb_map.cpp,
// terrain/arena_map.cpp) fill them; the World keeps them in `IndoorMapState`
// until the next map build or level reset.
//
// Lights and switches are held by owning pointers: their tags are the user data
// of their bodies, so a record must never move while its body exists.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "terrain/MapLayouts.h"
#include "world/BodyTag.h"
#include "world/Physics.h"

class VoxelModel;
struct VoxelObject;

// A room's floor rectangle: the inner faces of its walls, world metres.
struct RoomRect {
    float x0 = 0.0f, z0 = 0.0f, x1 = 0.0f, z1 = 0.0f;
};


// What the World knows about the CQB building. A new layout has every list
// empty, floor 0, ceiling 3 and no hall or vault.
struct RoomLayout {
    std::vector<RoomRect> rooms;
    std::vector<OpeningBox> doors;    // interior doorways, 1.25 m x 2.25 m
    std::vector<OpeningBox> windows;  // window openings to glaze
    std::vector<glm::vec3> wallMins;  // pairwise with wallMaxs: walls to take cover behind
    std::vector<glm::vec3> wallMaxs;
    float floorY = 0.0f;
    float ceilingY = 3.0f;
    glm::vec3 startPoint{0.0f};
    glm::vec3 outsidePoint{0.0f};
    int32_t hallRoom = -1;
    int32_t vaultRoom = -1;
    std::vector<glm::vec3> counterPoints;
    std::vector<glm::vec3> entrances;
};

struct RoomLight {
    BodyTag tag;  // kind Lamp, owner this record
    BodyId bodyId = kInvalidBodyId;
    glm::vec3 pos{0.0f};
    int32_t room = 0;
    bool on = false;
    bool broken = false;
};

struct LightSwitch {
    BodyTag tag;  // kind LightSwitch, owner this record
    BodyId bodyId = kInvalidBodyId;
    glm::vec3 pos{0.0f};
    glm::vec3 normal{0.0f};  // out of the wall into the room
    int32_t room = 0;
};

// One hung door. `object` is owned by the World's object list and is read only
// while `body` is still a valid body: the object sweep removes the body before it
// deletes the object, so a stale body id means the leaf is gone.
struct Door {
    VoxelObject* object = nullptr;
    BodyId body = kInvalidBodyId;
    ConstraintId hinge = kInvalidConstraintId;
    glm::vec3 hingePoint{0.0f};
    glm::vec3 axis{1.0f, 0.0f, 0.0f};  // from the hinge toward the free edge, closed
    int32_t solidAtHang = 0;
    float motorTimer = 0.0f;
    float creakTimer = 0.0f;
    float lastAngle = 0.0f;
};

// A seat on the arena's terraces; heading is the seat's angle around the centre.
struct ArenaSeat {
    float x = 0.0f, y = 0.0f, z = 0.0f, heading = 0.0f;
};

struct Spectator {
    glm::vec3 pos{0.0f};
    float heading = 0.0f;
    float phase = 0.0f;  // offset of its cheering motion, 0..6.28
    glm::vec3 shirt{1.0f};
    glm::vec3 skin{1.0f};
};

// The indoor and arena maps' state in the World.
struct IndoorMapState {
    RoomLayout roomLayout;
    std::vector<std::unique_ptr<RoomLight>> roomLights;
    std::vector<std::unique_ptr<LightSwitch>> lightSwitches;
    std::vector<Door> doors;
    std::vector<glm::vec3> arenaGates;
    std::vector<glm::vec3> arenaLamps;
    std::vector<Spectator> arenaCrowd;
    float crowdExcitement = 0.3f;  // 0..1
    float cheerCooldown = 0.0f;    // s until the crowd may cheer again unforced
};

// ---------------------------------------------------------------------------
// Models of the fittings (terrain/door_models.cpp, terrain/hospital_map.cpp)
// ---------------------------------------------------------------------------
// A door leaf for a doorway of width W and height H: cols x rows x 4 at 1/16 m.
void buildDoorModel(VoxelModel& model, float width, float height);
// A glass pane filling a window of width W and height H: cols x rows x 1 at 1/16 m.
void buildPaneModel(VoxelModel& model, float width, float height);
// A hospital gurney, 18 x 12 x 40 at 0.05 m, shaded by its seed.
void buildGurneyModel(VoxelModel& model, uint32_t seed);
// A drip stand, 8 x 46 x 8 at 0.04 m.
void buildDripStandModel(VoxelModel& model);
