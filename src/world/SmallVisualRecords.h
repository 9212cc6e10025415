// The small visuals' records (world/world_casings.cpp, world/world_corpse_flies.cpp,
// world/world_mesh_visuals.cpp, destruction/world_helicopter_meshes.cpp): shell
// casings, the flies over corpses, the evacuation helicopter and its meshes.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "render/Mesh.h"
#include "world/Physics.h"

// One spent casing: a small physics body that lives 20 s; the newest 60 exist.
struct ShellCasing {
    BodyId bodyId = kInvalidBodyId;
    glm::mat4 transform{1.0f};         // the body's, refreshed every sub-step
    glm::vec3 color{0.82f, 0.63f, 0.26f};
    glm::vec3 halfExtents{0.005f, 0.005f, 0.014f};
    float life = 20.0f;                // s left
    float lastVerticalSpeed = 0.0f;    // m/s at the previous sub-step
    bool landed = false;               // it has clinked once
};

// Shell casings (world/world_casings.cpp).
struct CasingState {
    std::vector<ShellCasing> shellCasings;  // ejection order, oldest first
    int casingsEjected = 0;
    float clinkCooldown = 0.0f;             // s, shared by all casings
};

// Flies over old corpses: the swarms counted by the last frame update and the
// nearest one's distance, which drives the buzz (world/world_corpse_flies.cpp).
struct CorpseFlies {
    int swarms = 0;
    float nearest = 1e9f;
};

// The helicopter's body and rotors, built once by the first frame that draws a
// helicopter (destruction/world_helicopter_meshes.cpp).
struct HelicopterMeshes {
    Mesh body;
    Mesh mainRotor;
    Mesh tailRotor;
};

struct EvacHelicopter {
    bool visible = false;
    glm::vec3 position{0.0f};
    glm::vec3 target{0.0f};
    float rotorAngle = 0.0f;
};
