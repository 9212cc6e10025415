// God mode's switches and its free camera (world/world_camera.cpp,
// world/world_update.cpp).
#pragma once

#include <glm/glm.hpp>

#include "god/GodInput.h"

struct GodModeState {
    bool godMode = false;
    bool godConfirm = false;  // the confirm key of the frame while god mode filters input
    int godTimeMode = 0;      // 0 normal, 1 slow motion, 2 paused
    glm::vec3 cameraEye{0.0f};
    float cameraYaw = 0.0f;  // radians, the free camera's look (directionFromAngles)
    float cameraPitch = 0.0f;
    GodInput input;  // the last free-camera input the shell (or a test) handed over
};
