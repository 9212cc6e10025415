// The arsenal: the full-screen weapons overlay of play (Tab). A grid of weapon
// cards with rendered icons filtered by category tabs, a details column for
// the selected weapon (a turning preview, kind, description, bars, equip and
// slot buttons, accessory choosers), and the row of the nine number-key boxes
// that weapons are dragged onto. The App owns the one instance for the run;
// the game screen calls draw every frame while the overlay is open.
//
// Icons: one 256 × 160 render per usable weapon made at start-up
// (createWeaponIcons), made again after every settings apply (refreshIcons)
// and for one weapon after its accessory changes; the 640 × 400 preview is
// rendered every frame the overlay is open. The SWAT loadout screen shows the
// same icons through iconTexture.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "render/Mesh.h"
#include "weapons/WeaponTable.h"

class Audio;
class Renderer;
class World;
struct ImDrawList;
struct ImFont;

class ArsenalScreen {
public:
    int selectedWeapon = 0;  // the weapon in the details column (the firearm scripts set it)
    std::string loadoutFile = "loadout.txt";
    std::string attachmentsFile = "accesorios.txt";
    std::array<RenderTarget, kWeaponCount> icons{};
    RenderTarget preview;
    int tab = 0;
    float scroll = 0.0f;
    float scrollTarget = 0.0f;
    int dragged = -1;
    int hoveredId = -1;
    int lastFrame = -10;
    bool anyHovered = false;
    float openTime = 0.0f;
    std::array<float, 64> buttonAnims{};
    std::array<float, kWeaponCount> cardAnims{};
    std::array<float, 16> slotAnims{};
    Audio* audio = nullptr;
    ImDrawList* drawList = nullptr;
    ImFont* buttonFont = nullptr;
    float scale = 1.0f;
    float dt = 0.016f;
    // Where a press started (for the 6·s drag threshold) and on what: a weapon
    // id pressed on a card or a box, -1 none.
    float pressX = 0.0f, pressY = 0.0f;
    int pressedWeapon = -1;
    // What the icon renders use; set once at start-up (null: no renders, as in
    // the headless tests).
    Renderer* renderer = nullptr;
    World* world = nullptr;
    int iconRefreshes = 0;  // times every icon was rendered again
    bool iconsCreated = false;

    // One frame of the overlay; clears *open when "CERRAR" is clicked.
    void draw(World& world, bool* open, float time, float frameDt);
    // True on the frame the button is clicked.
    bool button(int id, const char* label, float x, float y, float w, float h, bool selected, float labelSize);
    // Renders every icon again with its fitted accessories.
    void refreshIcons();
    // Creates the icons now when they are not yet (test runs make them on
    // first use, so the many scenarios that never show them skip the renders).
    void ensureIcons();
    // The GL texture of a weapon's icon, 0 when it has none.
    uint32_t iconTexture(int weapon) const;
    // Releases every render target (the GL context must still exist).
    void release();
};

// The weapon's category 1..7 (its tab), 0 for an id that is not usable.
int weaponCategory(int weapon);

// Renders.
void createWeaponIcons(ArsenalScreen& arsenal, Renderer& renderer, World& world);
void renderWeaponIcons(ArsenalScreen& arsenal, Renderer& renderer, World& world);
void renderWeaponIcon(ArsenalScreen& arsenal, Renderer& renderer, RenderTarget& target, World& world, int weapon,
                      float yaw, float pitch);

// Text fitted into a width: shrunk (and lowered by half of what it lost) when
// wider, else shifted by (width − text width) × align; drawn with a shadow. The
// text is drawn as it is, never read as a format.
void drawFittedText(ImDrawList* draw, ImFont* font, float size, float x, float y, float width, uint32_t color,
                    const char* text, float align);
// A render target's texture (v flipped) in the largest 1.6 : 1 rectangle
// centred in the given one.
void drawImageFit(ImDrawList* draw, uint32_t texture, float x0, float y0, float x1, float y1, uint32_t tint);
