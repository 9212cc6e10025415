// The on-screen touch controls: a stick, a look pad and buttons laid out for
// the display, fingers that press them, and the player input they make.
#pragma once

struct ImDrawList;
struct PlayerInput;
struct UiFonts;
class World;

class TouchControls {
public:
    void layout(float width, float height);
    void touchDown(int finger, float x, float y);
    void touchMove(int finger, float x, float y);
    void toInput(PlayerInput& input) const;
    void draw(ImDrawList* draw, World& world, const UiFonts& fonts) const;
};
