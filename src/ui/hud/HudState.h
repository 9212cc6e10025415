// The HUD-owned objects the shell constructs: photo mode's record with its
// panel and toast, and the game-wide toast.
#pragma once
#include <string>

#include <glm/glm.hpp>

#include "ui/hud/HealthPanel.h"

class Audio;
class World;

// Photo mode: the free camera, the film filter and image values the
// post-processing stage takes, the photo request and its message and flash. The
// shell owns the one instance, steers the camera and saves the photos.
class PhotoMode {
public:
    bool active = false;
    bool shotRequested = false;  // a photo is saved at the end of this frame
    bool panelShown = true;
    float timeSpeed = 0.0f;  // the World's time scale in photo mode; 0 freezes it
    glm::vec3 position{0.0f};
    float yaw = 0.0f;
    float pitch = 0.0f;  // within ±1.55
    float fov = 60.0f;   // degrees, 12..110
    int filter = 0;      // film filter 0..6
    float exposure = 1.0f;
    float contrast = 1.0f;
    float saturation = 1.0f;
    float vignette = 0.3f;
    float grain = 0.02f;
    std::string toastText;
    float toastTime = 0.0f;  // seconds the message has left
    float flash = 0.0f;      // the white camera flash, 0..1

    // One frame of the side panel (ui/hud/PhotoPanel.cpp); true on the frame
    // "SALIR" is clicked.
    bool drawPanel(Audio* audio);
    // The photo message in the bottom left and the flash over the display, both
    // counted down by dt; returns the flash left.
    float drawToast(float dt);
};

// The filter's Spanish name ("Ninguno", ...) for 0..6, "" otherwise.
const char* photoFilterName(int filter);

// The game-wide one-line notice, drawn and counted down by the replay overlays.
struct Toast {
    std::string text;
    float seconds = 0.0f;
};
inline Toast& currentToast() {
    static Toast toast;
    return toast;
}
// A copy of the text with that many seconds to live; replaces the old one at once.
inline void showToast(const std::string& text, float seconds) {
    currentToast().text = text;
    currentToast().seconds = seconds;
}
