// STUB (replaced by the HUD work): the HUD-owned objects the shell constructs,
// with the fields the game screen reads and writes.
#pragma once
#include <string>

#include <glm/glm.hpp>

#include "ui/hud/HealthPanel.h"

class World;


class PhotoMode {
public:
    bool active = false;
    bool shotRequested = false;
    bool panelShown = true;
    float timeSpeed = 0.0f;  // 0 freezes the World
    glm::vec3 position{0.0f};
    float yaw = 0.0f;
    float pitch = 0.0f;
    float fov = 60.0f;  // degrees
    int filter = 0;
    float exposure = 1.0f;
    float contrast = 1.0f;
    float saturation = 1.0f;
    float vignette = 0.3f;
    float grain = 0.022f;
    std::string toastText;
    float toastTime = 0.0f;
    float flash = 0.0f;
};

// A short note over the game screen.
struct Toast {
    std::string text;
    float seconds = 0.0f;
};
inline Toast& currentToast() {
    static Toast toast;
    return toast;
}
inline void showToast(const std::string& text, float seconds) {
    currentToast().text = text;
    currentToast().seconds = seconds;
}
