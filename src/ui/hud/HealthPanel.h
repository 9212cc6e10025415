// The health panel: the realistic health model's full-screen care screen
// (the bandage key). A large silhouette of the six zones with a label each,
// the selected zone's condition, the running effects and six treatment cards
// pressed through the menus' goo cursor, so a treatment starts when the press
// completes (0.3 s after the click) and only if it is still usable then. The
// App builds one state for the run; the game screen opens it (worst zone
// first) and draws it every frame while it is open.
#pragma once
#include <array>

#include "ui/MenuCursor.h"

class Audio;
class World;
struct ImFont;
struct UiFonts;

class HealthPanelState {
public:
    ImFont* titleFont = nullptr;
    ImFont* headingFont = nullptr;
    ImFont* bodyFont = nullptr;
    ImFont* smallFont = nullptr;
    Audio* audio = nullptr;
    int selectedZone = 1;
    int hovered = -1;  // -1 none, a zone 0..5, 10 + a treatment
    float openTime = 0.0f;
    float fadeTime = 0.0f;
    std::array<float, 16> hoverAnims{};
    MenuCursor cursor;

    // The fonts and the sound engine for the whole run (the panel and its cursor).
    void init(const UiFonts& fonts, Audio* engine);
    // The game input's call when the panel opens.
    void open(World& world);
};

void openHealthPanel(HealthPanelState& state, World& world);
void drawHealthPanel(HealthPanelState& state, World& world, float dt);
