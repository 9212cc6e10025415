// The on-screen touch controls: a movement stick on the left, a free area that
// turns the view, and round labelled buttons on the right whose labels and
// presence follow robot form and the seaplane. Each frame they are laid out for
// the display, fed the finger events, turned into the frame's PlayerInput and
// drawn. The platform reports no touch events, so only the "--touchtest" run
// feeds them (injected fingers) and no finger is ever lifted.
#pragma once
#include <array>
#include <string>

#include <glm/vec2.hpp>

struct ImDrawList;
struct ImFont;
struct PlayerInput;
struct UiFonts;
class World;

constexpr int kTouchButtonSlots = 16;  // 0..12 used; 13..15 reserved, never shown or touched
constexpr int kTouchUsedSlots = 13;

namespace TouchSlot {
constexpr int Fire = 0, Jump = 1, Reload = 2, Kick = 3, Grenade = 4, Use = 5, Weapon = 6, Order = 7, Light = 8,
              Pause = 9, Aim = 10, Laser = 11, Crouch = 12;
}

struct TouchButton {
    float x = 0.0f, y = 0.0f, radius = 0.0f;
    const char* label = "";
    int finger = -1;
    bool pressed = false;  // touched this frame
};

// What the controls need of the World in one frame.
struct TouchFacts {
    bool robot = false;
    bool carForm = false;      // robot form folded into its car
    int grabState = 0;         // robot hands: 0 nothing, 1 one hand, 2 both, 3 an object
    bool flying = false;       // the player flies the seaplane
    bool planeLookView = false;
    bool cockpitControlAimed = false;
    bool ordersAvailable = false;  // a raid runs or the player has squad members
    bool canAim = false;           // the held weapon aims down its sights or through a scope
    bool laserAllowed = true;      // not a melee, thrown, minigun, spray, lasso or sling weapon
    bool laserOn = false;
    int nextWeaponSlot = -1;
};
TouchFacts touchFacts(const World& world);

class TouchControls {
public:
    float lookScale = 1.3f;
    bool crouchToggle = false;
    bool aimToggle = false;
    std::array<TouchButton, kTouchButtonSlots> buttons{};
    float width = 0.0f, height = 0.0f;
    float scale = 1.0f;  // display height / 1080
    int stickFinger = -1;
    int lookFinger = -1;
    glm::vec2 stickOrigin{0.0f}, stickPos{0.0f};
    glm::vec2 lookLast{0.0f}, fireLast{0.0f}, lookDelta{0.0f};

    void layout(float width, float height);
    void touchDown(int finger, float x, float y);
    void touchMove(int finger, float x, float y);
    // Fills the input from the touch state and clears the one-frame flags.
    void buildInput(PlayerInput& input, const World& world);
    void buildInput(PlayerInput& input, const TouchFacts& facts);
    void draw(ImDrawList* draw, const World& world, const UiFonts& fonts) const;
    void draw(ImDrawList* draw, const TouchFacts& facts, ImFont* font) const;

    // The stick's rest position and radius.
    glm::vec2 stickRest() const;
    float stickRadius() const { return 110.0f * scale; }
};

// Whether the slot is shown and usable now.
bool touchButtonVisible(int slot, const TouchFacts& facts);
bool touchButtonVisible(int slot, const World& world);
// The label drawn on the slot (untranslated), after robot form and the seaplane.
const char* touchButtonLabel(int slot, const TouchButton& button, const TouchFacts& facts);

// The next number-key slot (0..8) after the current weapon's that holds a weapon
// the player owns, −1 when none; `slots` are the weapon ids on the keys.
int nextWeaponSlot(const std::array<int, 9>& slots, const bool* owned, int ownedCount, int currentWeapon);
int nextWeaponSlot(const World& world);
