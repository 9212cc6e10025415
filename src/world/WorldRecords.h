// The World's own records: copies of the user's options, the self-tests'
// switches, the running scenario and its map, and the clocks
// (world/world_settings.cpp, world/world_scenario.cpp, terrain/world_maps.cpp,
// world/world_update.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "destruction/ObstacleBox.h"
#include "render/Mesh.h"
#include "terrain/Environment.h"
#include "terrain/NavGrid.h"
#include "world/Physics.h"
#include "world/WorldRules.h"

// Copies of the user's options.
struct WorldOptions {
    bool postFxEnabled = false;
    bool wetEnabled = true;
    bool realisticDamage = true;  // zone damage model instead of simple health
    bool immortal = false;
    bool announcerOn = true;
    float shakeScale = 1.0f;
    float mouseSensitivity = 1.0f;
    float playerFov = 75.0f;  // degrees, the player's own view
    float fov = 40.0f;        // degrees, fixed camera and god mode's free camera
    bool shadowsOn = true;
    uint32_t mutators = 0;
    bool zombieCrowds = true;
    int weaponSkin = -1;  // -1: not built yet
    int robotSkin = 0;
    // What the mutators and the gore level make of the particles and the terrain;
    // the particle system and the terrain read these.
    float gravityScale = 1.0f;  // 0.25 under "Gravedad lunar"
    bool rainbowBlood = false;
    float bloodMultiplier = 1.0f;
    float terrainLoadCapacity = 1.0f;
    GoreBudget gore;
};

// Switches and measurements of the scripted self-tests.
struct SelfTestState {
    bool autoFire = false;
    bool playerInvulnerable = false;
    // The game screen draws neither the play HUD nor the body-damage overlay
    // (pictures of the world alone).
    bool hudHidden = false;
    float peakKick = 0.0f;
    float peakShake = 0.0f;
    float peakPunch = 0.0f;
    double peopleUpdateMs = 0.0;
    int peopleUpdateSteps = 0;
    bool holdGodInput = false;  // a registered test writes `god.input` itself; setGodInput leaves it
    // The run advances by the fixed frame step (TS_FIXED_STEP): work paced by the
    // wall clock elsewhere is paced by frames, so results do not depend on how
    // busy the machine is.
    bool fixedStep = false;
    // Stands in for a game mode that forbids structural collapse, until the modes
    // exist to say so themselves.
    bool forbidCollapse = false;
    // Why a script failed its run (World::failScenario); empty while it has not.
    std::string failure;
};

// The running scenario and its map.
struct ScenarioState {
    int mapKind = 0;
    bool waveMode = false;
    float halfMapSize = 30.0f;
    float streamTimer = 0.0f;  // s until the streamed map's next population pass
    glm::vec3 spawnPoint{0.0f};
    glm::vec3 wind{0.0f};
    glm::vec3 disasterWind{0.0f};  // zeroed each sub-step before the tornado and black holes add theirs
    float groundSnow = 0.0f;   // snow lying on the ground, 0..1
    float groundWetness = 0.0f;  // wet surfaces, 0..1; the weather step moves it toward the rain
    bool menuScene = false;     // the main menu's background scene runs
    bool menuOverWorld = false; // the menu is drawn over the world
    float menuViewTurn = 0.0f;       // rad the character editor's view is turned around the body
    float menuViewDistance = 3.9f;   // m from the body to that view
    float menuCameraTimer = 2.0f;  // s to the menu show's next blast
    float menuShowTime = 0.0f;     // s the menu show has run
    float menuOrbitAngle = 0.0f;   // rad of the menu camera around the spawn point
    bool fixedCamera = false;  // photo mode, menu scenes and tests look from a fixed point
    glm::vec3 fixedEye{0.0f};
    glm::vec3 fixedTarget{0.0f, 0.0f, 1.0f};
    glm::vec3 fixedUp{0.0f, 1.0f, 0.0f};
    bool mapEditorOpen = false;
    bool keepMapEditor = false;
    std::vector<BodyId> extraBodies;  // static box bodies of the map, removed by the level reset
    std::vector<ObstacleBox> obstacleBoxes;
    Environment environment;
    float sinceLightning = -1.0f;  // s since the last lightning; -1 none yet
    float nextLightning = 8.0f;    // s until the weather may strike
    bool lightningForced = false;  // strike when the countdown runs out, storm or not
    std::vector<glm::vec3> lightningBolt;  // the last strike's points, sky to ground (weather)
    // What a map build leaves for the rest of the World (terrain/world_maps.cpp
    // empties every one of them before the next map).
    std::vector<ModelInstance> staticInstances;  // the map's static boxes, drawn as unit cubes
    bool staticInstancesDirty = true;            // to be uploaded to the static instanced mesh
    std::vector<glm::vec3> mapSpawnPoints;       // places for the map's people
    std::vector<glm::vec3> streetLamps;          // lit while the daylight is low; a broken lamp leaves the list
    int brokenStreetLamps = 0;                   // street lamps shot out on this map
    glm::vec3 stationPosition{0.0f};             // the urban block's service station
    int fuelPumpsPlaced = 0;                     // fuel pumps the urban block set up
    NavGrid navGrid;
    int32_t waterLayoutVersion = 0;  // Terrain::layoutVersion the water was built for
};

// The World's clocks.
struct WorldTime {
    float clock = 0.0f;          // unscaled running time, s
    float frameSeconds = 0.0f;   // the frame's own time, not clamped to the game's step (at most 1 s)
    float stepAccumulator = 0.0f;
    float slowMotionTimer = 0.0f;
    bool slowMotionToggle = false;
    bool healthMenuSlow = false;
    float hitStop = 0.0f;
    int peopleLodCounter = 0;  // counts sub-steps; only its value mod 3 matters
    float corpseLimitTimer = 0.0f;
    float subStepDt = 0.0f;    // game time of the last sub-step (scale / 60 s)
    int subStepsThisFrame = 0;
};
