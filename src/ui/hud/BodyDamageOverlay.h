// The body-damage overlay of the realistic health model: a column of plates
// beside the play HUD's body status panel, one for each zone that is hurt,
// bleeding or broken, with the zone's name, a bar of the health it has left and
// its worst condition. It tells at a glance which limb a hit took, where the
// small silhouette only shows a colour.
//
// The plates and bars are rectangles of the renderer's screen pass, drawn over
// the finished frame before the UI; the names and conditions are texts of the UI
// frame's background list, so every panel and menu covers them. The game screen
// calls `World::drawBodyDamage` once a frame, except while paused, in photo
// mode, in god mode, in the replay viewer or with the HUD hidden.
#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "player/combat/ScreenOverlay.h"

struct PlayerHealth;

// One text of the overlay: a Spanish source text (translated when drawn) at a
// top-left corner in window pixels.
struct BodyDamageLabel {
    const char* text = "";
    float x = 0.0f, y = 0.0f;
    float size = 13.0f;
    glm::vec4 colour{1.0f};
    bool alignRight = false;  // x is the text's right edge
};

struct BodyDamageLayout {
    std::vector<int> zones;  // the zones shown, head first
    std::vector<OverlayRect> rects;
    std::vector<BodyDamageLabel> labels;
};

// A zone takes a plate while it has lost health or bleeds or is broken (a
// splinted fracture still counts).
bool zoneShowsDamage(const PlayerHealth& health, int zone);
// The condition a plate names, worst first ("INUTILIZADA", "ARTERIA",
// "FRACTURA", "SANGRA", "ENTABLILLADA"); null for a zone that is only hurt.
const char* zoneDamageCondition(const PlayerHealth& health, int zone);
// The overlay for a frame of width × height pixels (scale height / 900, as the
// rest of the HUD); empty when no zone is damaged.
BodyDamageLayout bodyDamageLayout(const PlayerHealth& health, int width, int height);
