// The menu cursor: a drop of dark blood that replaces the mouse pointer,
// trails the mouse on a spring and drips, and a living goo of the same blood
// that runs around the menu's buttons, reaches from the button nearest the
// mouse towards the pointer, squeezes a clicked button and bursts before the
// button's action happens.
//
// Each frame the owner writes the inputs (audio .. enabled), calls
// clearSlots, lets its buttons registerSlot and route their clicks through
// press, then calls drawGoo and drawCursor. Main thread, inside the UI frame.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

class Audio;
struct ImDrawList;

struct GooRect {
    glm::vec2 min{0.0f}, max{0.0f};
    bool empty() const { return !(max.x > min.x); }
};

// The point at outline coordinate t (clockwise from the top-left corner; t is
// taken modulo the perimeter, negative values too).
glm::vec2 rectPerimeterPoint(const GooRect& r, float t);
// The outline coordinate of the outline point nearest to p (nearest edge line;
// ties go top, right, bottom, left).
float rectPerimeterCoord(const GooRect& r, glm::vec2 p);

// The goo's own random numbers: one linear congruential state for every cursor.
float gooRandom();
void seedGooRandom(uint32_t state);

class MenuCursor {
public:
    static constexpr int kSlots = 25;  // 0..23 buttons, 24 the title
    static constexpr int kTitleSlot = 24;

    struct SlotGoo {
        GooRect rect;
        glm::vec2 blobPos{0.0f}, blobVel{0.0f};
        float anchor = 0.0f;
        float amount = 0.0f;
        float held = 0.0f;
        float phase = 0.0f;
        bool attached = false;
    };
    struct Splash {
        glm::vec2 pos, vel;
        float size, age;
    };
    struct Drip {
        glm::vec2 pos, vel;
        float age, size;
    };

    // Written by the owner before drawGoo and drawCursor.
    Audio* audio = nullptr;
    float dt = 0.0f;
    float clock = 0.0f;
    bool keyboardMode = false;
    int selectedSlot = -1;
    bool busy = false;
    bool enabled = true;

    std::array<SlotGoo, kSlots> slots{};
    std::array<GooRect, kSlots> rects{};
    std::array<float, kSlots> reach{};
    std::array<bool, kSlots> alignRight{};
    int count = 0;
    int confirmedSlot = -1;
    int armedSlot = -1;
    float armTimer = 0.0f;
    std::vector<Splash> splashes;
    std::vector<Drip> drips;
    glm::vec2 pointerPos{-1.0f, -1.0f};
    glm::vec2 pointerVel{0.0f};
    float pressLevel = 0.0f;  // the left button, smoothed
    float lastGooSound = -1.0f;
    float titleFocus = 0.0f;

    void clearSlots();
    void registerSlot(int slot, glm::vec2 min, glm::vec2 max, float reachX, bool align);
    void setTitleSlot(glm::vec2 min, glm::vec2 max);
    // Whether the button's action happens now: a click arms the press and
    // returns false; the first call after the burst returns true.
    bool press(int slot, bool clicked);
    void reset();
    void drawGoo(ImDrawList* draw, float s);
    void drawCursor(float s);

private:
    void playGooSound(int sfx, float volume);
};
