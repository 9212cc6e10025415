// What the render walk keeps between frames (world/world_render.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "people/PeopleState.h"
#include "player/body/PlayerBodyState.h"
#include "render/Mesh.h"
#include "render/RenderTypes.h"
#include "vehicles/VehicleModels.h"
#include "world/SmallVisualRecords.h"

class World;

// The frame's field of view in degrees: the menu's and fixed cameras' own, else
// the player's, narrowed by aiming and the optic, widened by speed and the
// view punch, and blended into the scope's.
float frameFieldOfView(const World& world);

// What the render walk keeps between frames for the camera queries, the screen
// grade and its own bookkeeping.
struct RenderWalkState {
    float aspect = 16.0f / 9.0f;
    glm::mat4 projection{1.0f};
    glm::mat4 viewProj{1.0f};
    int drawnObjects = 0;
    int laserCount = 0;
    std::vector<ModelInstance> frameInstances;  // emptied and refilled by every walk
    std::vector<PointLight> lights;             // the frame's light list, reused
    InstancedMesh frameInstanceSet;
    InstancedMesh staticSet;  // the map's static boxes
    WaterMesh waterMesh;      // the lake surface and its blood texture
    std::vector<glm::vec2> waterSurface;  // scratch of the surface's triangles
    int32_t waterRevision = -1;           // Water::revision the mesh was built for
    float waterBloodClock = -1e9f;        // World clock of the last blood upload
    // The small visuals' own instance sets and the list they are built in.
    InstancedMesh casingSet, laserSet, railgunSet, flySet, harpoonSet;
    InstancedMesh bossSet;                       // the abomination's limbs
    std::vector<ModelInstance> bossLimbs;        // filled by every walk that draws the boss
    std::vector<ModelInstance> visualScratch;
    std::vector<LaserSightSource> laserSources;  // scratch of the people's lasers
    std::vector<PersonBodyState> flyBodies;      // scratch of the corpse flies
    std::vector<glm::vec3> beadScratch;          // the harpoon line's beads
    HelicopterMeshes helicopter;  // built by the first frame that draws a helicopter
    vehicles::TankMeshes tank;    // turret and gun, built by the first frame that draws a tank
    InstancedMesh disasterSet;    // the tornado's funnel, meteors and black holes
    InstancedMesh shredderSet;    // the shredders' rotors and chutes
    std::vector<ModelInstance> shredderInstances;
    PlayerBodyPose bodyPose;      // the player's body as the last drawn frame posed it
};
