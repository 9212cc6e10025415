// GodInput: one frame of free-camera input, read by god mode, the drone mission
// and the map editor. The shell fills one from the devices each frame (or a test
// script fills its own) and hands it to `World::setGodInput`, which keeps a copy.
#pragma once

#include <glm/glm.hpp>

struct GodInput {
    glm::vec2 cursor{0.0f};  // free pointer, -1..1 on both axes (y up)
    bool primaryHeld = false;
    bool primaryPressed = false;
    bool looking = false;  // right button held: mouse look
    float lookDx = 0.0f;
    float lookDy = 0.0f;
    glm::vec3 fly{0.0f};  // right - left, up - down, forward - back
    bool fast = false;
    float wheel = 0.0f;
    int slot = -1;       // first selection: god mode's category, the drone's weapon, the map editor's tool
    int toolIndex = -1;  // second selection: god mode's tool (only scripts set it)
    bool reloadPressed = false;  // the drone's camera-mode key
    bool spawnSoldierPressed = false;
    bool slowMotionPressed = false;
    bool spacePressed = false;  // the drone's flares
    bool uiHovered = false;     // the god HUD or the editor's panels held the mouse last frame
    bool kPressed = false;      // god mode: the camera becomes a cinema key-frame
    bool lPressed = false;
    bool enterPressed = false;  // god mode: play or stop the cinema path
    bool oPressed = false;      // orbit
    bool hPressed = false;      // hide the HUD
    float zoomRate = 0.0f;
    int floorStep = 0;  // map editor: Page Up minus Page Down
    bool undoPressed = false;
    bool secondaryPressed = false;
    bool fastCopy = false;
};
