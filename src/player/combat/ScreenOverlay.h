// The flat screen elements of the player's view: the crosshair, the reload bar
// under it, a flashbang's white-out, the bars of slow motion, the red frame of
// damage (without post-processing) and the veil of death, as rectangles in
// window pixels (origin top-left, y down) for the renderer's 2-D batch.
#pragma once

#include <vector>

#include <glm/glm.hpp>

struct OverlayRect {
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    glm::vec4 colour{0.0f};
};

struct OverlayInput {
    bool bulletCamera = false;
    bool grabbing = false;           // a body is held: the crosshair turns cyan
    float thirdPersonBlend = 0.0f;
    float aimAmount = 0.0f;
    float scopeBlend = 0.0f;
    bool flyingPlane = false;
    float crosshairSpread = 5.0f;    // pixels at 900 px height
    bool reloading = false;
    bool shellByShell = false;
    int magazine = 0, magazineSize = 0;
    float reloadTime = 0.0f, reloadDuration = 1.0f;  // the weapon table's reload time
    float flashBlind = 0.0f;
    bool slowMotion = false;
    float damageFlash = 0.0f;
    bool postFx = false;
    bool dead = false;
    bool staged = false;             // staged pictures and the map editor: nothing drawn over the scene
};

// Drawn in order; nothing at all while the bullet camera runs or a staged picture is taken.
std::vector<OverlayRect> screenOverlayRects(const OverlayInput& in, int width, int height);
