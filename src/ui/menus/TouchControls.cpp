// The touch controls: layout, fingers, the frame's input and the drawing.
#include "ui/menus/TouchControls.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "aircraft/Seaplane.h"
#include "app/localization.h"
#include "app/ui_setup.h"
#include "imgui.h"
#include "player/PlayerRules.h"
#include "robot/RobotQueries.h"
#include "weapons/ThrownWeapons.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {

// Compared with the held weapon in touchFacts, where it rules out the laser button.
constexpr int kSprayCanWeapon = 26;

// Distances are from the right and bottom edges at a height of 1080, so the cluster stays by the
// right thumb on wider displays.
struct SlotLayout {
    const char* label;
    float fromRight, fromBottom;  // × c; fromBottom < 0: −fromBottom from the top
    float radius;
};

// Slot 9 ("II") sits at the top-left corner: handled apart.
constexpr SlotLayout kSlots[kTouchUsedSlots] = {
    {"FUEGO", 240, 250, 118}, {"SALTO", 95, 420, 64},   {"R", 430, 115, 60},    {"PATADA", 470, 300, 60},
    {"GRANADA", 95, 600, 56}, {"USAR", 290, 500, 58},   {"ARMA", 105, 110, 60}, {"ORDEN", 470, 480, 56},
    {"LUZ", 95, -260, 46},    {"II", 0, 0, 50},         {"MIRA", 290, 700, 58}, {"LASER", 440, 820, 46},
    {"AGACHAR", 600, 150, 58},
};

ImU32 rgba(int r, int g, int b, int a) { return IM_COL32(r, g, b, a); }

}  // namespace

// Used for drawing the idle stick; a real stroke takes its origin from where the finger lands.
glm::vec2 TouchControls::stickRest() const { return {260.0f * scale, height - 260.0f * scale}; }

// Must run before touches are tested, since it sets the button circles and the width. Only places
// and sizes are written, so held fingers survive a resize. At 1920 × 1080 c is 1 and "FUEGO" is
// centred at (1680, 830) with radius 118.
void TouchControls::layout(float W, float H) {
    width = W;
    height = H;
    scale = H / 1080.0f;
    const float c = scale;
    for (int i = 0; i < kTouchUsedSlots; ++i) {
        TouchButton& b = buttons[size_t(i)];
        const SlotLayout& l = kSlots[i];
        b.label = l.label;
        b.radius = l.radius * c;
        b.x = W - l.fromRight * c;
        // A negative distance counts from the top: "LUZ" at -260 sits 260·c below the upper edge.
        b.y = l.fromBottom < 0.0f ? -l.fromBottom * c : H - l.fromBottom * c;
        if (i == TouchSlot::Pause) {
            b.x = 90.0f * c;
            b.y = 90.0f * c;
        }
    }
}

// A new finger is offered to the buttons first, then to the stick, then to the look area, and
// belongs to the first that takes it. One that finds all of them busy is ignored.
void TouchControls::touchDown(int finger, float x, float y) {
    for (int i = 0; i < kTouchUsedSlots; ++i) {
        TouchButton& b = buttons[size_t(i)];
        const float dx = x - b.x, dy = y - b.y;
        // The factor is applied to the squared radius, so the touch area reaches about 7 % beyond
        // the drawn circle.
        if (dx * dx + dy * dy > 1.15f * b.radius * b.radius) continue;
        if (b.finger >= 0) break;  // held already: the finger tries the stick and the look area
        b.finger = finger;
        // Stays set until buildInput has read it, so the press is seen once by the next frame's
        // input.
        b.pressed = true;
        // The fire finger also turns the view, and touchMove needs this starting point to measure
        // its first step.
        if (i == TouchSlot::Fire) fireLast = {x, y};
        return;
    }
    // The left 42 % of the display starts the stick; a second finger there falls through to the
    // look area.
    if (x < 0.42f * width && stickFinger < 0) {
        stickFinger = finger;
        stickOrigin = stickPos = {x, y};
        return;
    }
    if (lookFinger < 0) {
        lookFinger = finger;
        lookLast = {x, y};
    }
}

// Look movement adds up over all moves between two frames, from the look finger and, when that is
// not the one moving, the fire finger, so the player can turn while shooting. Fingers on other
// buttons move nothing.
void TouchControls::touchMove(int finger, float x, float y) {
    const glm::vec2 p(x, y);
    if (finger == stickFinger) {
        stickPos = p;
    } else if (finger == lookFinger) {
        lookDelta += p - lookLast;
        lookLast = p;
    } else if (finger == buttons[TouchSlot::Fire].finger) {
        lookDelta += p - fireLast;
        fireLast = p;
    }
}

void TouchControls::buildInput(PlayerInput& in, const World& world) { buildInput(in, touchFacts(world)); }

// Meant to run once per frame: it consumes the gathered look movement and the press marks, so a
// second call would see neither. Mode rules come after the general ones and overwrite them.
void TouchControls::buildInput(PlayerInput& in, const TouchFacts& f) {
    // owned means a finger is on the button now; touched means it went down since the last call,
    // even if it has already lifted.
    const auto owned = [this](int slot) { return buttons[size_t(slot)].finger >= 0; };
    const auto touched = [this](int slot) { return buttons[size_t(slot)].pressed; };
    const float R = stickRadius();

    bool sprint = false;
    // R is divided by below, so a stick without size gives no movement.
    if (stickFinger >= 0 && R > 0.0f) {
        glm::vec2 d = stickPos - stickOrigin;
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        if (length > R) {
            // The origin is dragged behind the finger at distance R, so turning back responds at
            // once. With R = 100 and a stroke of 150 to the right, the origin moves 50 and moveX
            // is 1.
            stickOrigin = stickPos - d * (R / length);
            d = stickPos - stickOrigin;
        }
        in.moveX = d.x / R;
        // Screen y grows downwards, so the sign is turned to make an upward push positive.
        in.moveZ = -d.y / R;
        // Uses the stroke's length before the origin was dragged; beyond 92 % of R the player
        // sprints.
        sprint = length > 0.92f * R;
    }
    in.sprintHeld = sprint;
    in.lookDx = lookDelta.x * lookScale;
    in.lookDy = lookDelta.y * lookScale;
    lookDelta = glm::vec2(0.0f);

    in.fireHeld = owned(TouchSlot::Fire);
    in.firePressed = owned(TouchSlot::Fire) && touched(TouchSlot::Fire);
    in.jumpHeld = owned(TouchSlot::Jump);
    in.reloadPressed = touched(TouchSlot::Reload);
    in.kickPressed = touched(TouchSlot::Kick);
    in.grenadePressed = touched(TouchSlot::Grenade);
    in.interactPressed = touched(TouchSlot::Use);
    in.flashlightPressed = touched(TouchSlot::Light);
    in.shoutPressed = touched(TouchSlot::Order) && touchButtonVisible(TouchSlot::Order, f);

    // On foot a tap switches aiming on or off. The cancelling rule follows the flip, so a tap
    // while sprinting or without an aimable weapon leaves it off.
    if (touched(TouchSlot::Aim)) aimToggle = !aimToggle;
    if (sprint || !f.canAim) aimToggle = false;
    in.laserPressed = touched(TouchSlot::Laser);
    in.crouchPressed = touched(TouchSlot::Crouch);
    if (touched(TouchSlot::Crouch)) crouchToggle = !crouchToggle;
    if (sprint) crouchToggle = false;

    if (f.robot) {
        // The robot has no toggles: aim and laser become hold buttons for aiming and grabbing.
        // Clearing both also means nothing stays switched on when the player leaves the robot.
        aimToggle = crouchToggle = false;
        in.aimHeld = owned(TouchSlot::Aim);
        in.aimPressed = owned(TouchSlot::Aim) && touched(TouchSlot::Aim);
        in.grabHeld = owned(TouchSlot::Laser);
        in.grabPressed = owned(TouchSlot::Laser) && touched(TouchSlot::Laser);
        in.crouchHeld = false;
    } else if (f.flying) {
        aimToggle = crouchToggle = false;
        // Undoes the sprint set above, since a full push of the stick must not count as one in the
        // plane.
        in.sprintHeld = false;
        in.crouchHeld = false;
        in.aimHeld = f.planeLookView && owned(TouchSlot::Aim);
        in.interactHeld = owned(TouchSlot::Use);
    } else {
        in.aimHeld = aimToggle;
        // Only the tap that switches aiming on counts as a press, not the one that ends it.
        in.aimPressed = aimToggle && touched(TouchSlot::Aim);
        in.crouchHeld = crouchToggle;
    }
    // The slot was worked out in touchFacts and is -1 when no slot holds an owned weapon.
    if (!f.robot && touched(TouchSlot::Weapon)) in.weaponSlot = f.nextWeaponSlot;

    for (TouchButton& b : buttons) b.pressed = false;
}

// Modes are tested from the narrowest outwards: car form, robot, plane, then on foot, where the
// three conditional buttons depend on the facts and the rest show.
bool touchButtonVisible(int slot, const TouchFacts& f) {
    if (slot < 0 || slot >= kTouchUsedSlots) return false;
    if (f.robot && f.carForm)
        return slot == TouchSlot::Jump || slot == TouchSlot::Kick || slot == TouchSlot::Light || slot == TouchSlot::Pause;
    if (f.robot) return slot != TouchSlot::Weapon && slot != TouchSlot::Order;
    if (f.flying) {
        if (slot == TouchSlot::Aim) return f.planeLookView;
        return slot == TouchSlot::Fire || slot == TouchSlot::Jump || slot == TouchSlot::Reload ||
               slot == TouchSlot::Kick || slot == TouchSlot::Use || slot == TouchSlot::Light || slot == TouchSlot::Pause ||
               slot == TouchSlot::Crouch;
    }
    if (slot == TouchSlot::Order) return f.ordersAvailable;
    if (slot == TouchSlot::Aim) return f.canAim;
    if (slot == TouchSlot::Laser) return f.laserAllowed;
    return true;
}

bool touchButtonVisible(int slot, const World& world) { return touchButtonVisible(slot, touchFacts(world)); }

// Robot and plane rename some buttons; a slot without a case there falls through to the label from
// the layout. In robot mode the names also follow grabState, so "FUEGO" reads "PIÑA" at 0, "TIRAR"
// at 1 and "ESTIRAR" at 2.
const char* touchButtonLabel(int slot, const TouchButton& b, const TouchFacts& f) {
    if (f.robot) {
        const int g = f.grabState;
        switch (slot) {
            case TouchSlot::Fire: return g == 0 ? "PIÑA" : g == 2 ? "ESTIRAR" : "TIRAR";
            case TouchSlot::Reload: return g == 1 ? "APLASTAR" : "RUGIR";
            case TouchSlot::Kick: return f.carForm ? "ROBOT" : "AUTO";
            case TouchSlot::Grenade: return "SOLTAR";
            case TouchSlot::Use: return g == 1 ? "BRAZO" : "TIERRA";
            case TouchSlot::Aim: return g == 1 ? "PIE" : "AGARRAR";
            case TouchSlot::Crouch: return g == 1 ? "ESTRELLAR" : "GOLPE";
            default: break;
        }
    } else if (f.flying) {
        switch (slot) {
            case TouchSlot::Fire: return "TOCAR";
            case TouchSlot::Jump: return "FLAPS +";
            case TouchSlot::Reload: return "TIMONES";
            case TouchSlot::Kick: return "CAMARA";
            case TouchSlot::Use: return f.cockpitControlAimed ? "MANDO" : "BAJARSE";
            case TouchSlot::Aim: return "MIRAR";
            case TouchSlot::Crouch: return "FLAPS -";
            default: break;
        }
    }
    return b.label != nullptr ? b.label : "";
}

void TouchControls::draw(ImDrawList* list, const World& world, const UiFonts& fonts) const {
    draw(list, touchFacts(world), fonts.heading);
}

// Changes no state: it shows the stick at rest or under the finger, then the buttons that the
// current mode allows.
void TouchControls::draw(ImDrawList* list, const TouchFacts& f, ImFont* font) const {
    const float s = scale;
    if (stickFinger < 0) {
        const glm::vec2 rest = stickRest();
        list->AddCircle(ImVec2(rest.x, rest.y), 110.0f * s, rgba(255, 255, 255, 40), 48, 2.0f * s);
        list->AddCircleFilled(ImVec2(rest.x, rest.y), 40.0f * s, rgba(255, 255, 255, 30), 24);
    } else {
        list->AddCircleFilled(ImVec2(stickOrigin.x, stickOrigin.y), 110.0f * s, rgba(0, 0, 0, 60), 48);
        list->AddCircle(ImVec2(stickOrigin.x, stickOrigin.y), 110.0f * s, rgba(255, 255, 255, 90), 48, 3.0f * s);
        list->AddCircleFilled(ImVec2(stickPos.x, stickPos.y), 46.0f * s, rgba(255, 255, 255, 110), 24);
    }
    if (font == nullptr) font = ImGui::GetFont();
    for (int i = 0; i < kTouchUsedSlots; ++i) {
        if (!touchButtonVisible(i, f)) continue;
        const TouchButton& b = buttons[size_t(i)];
        // Toggles light their button as well as fingers do, so aiming, crouching and the laser
        // show that they are on after the finger has lifted.
        const bool lit = b.finger >= 0 || (i == TouchSlot::Aim && aimToggle) || (i == TouchSlot::Laser && f.laserOn) ||
                         (i == TouchSlot::Crouch && crouchToggle);
        const ImVec2 centre(b.x, b.y);
        ImU32 fill = lit ? rgba(255, 255, 255, 110) : rgba(0, 0, 0, 70);
        if (i == TouchSlot::Fire) fill = lit ? rgba(255, 60, 40, 150) : rgba(200, 30, 20, 90);
        list->AddCircleFilled(centre, b.radius, fill, 40);
        list->AddCircle(centre, b.radius, rgba(255, 255, 255, lit ? 200 : 110), 40, 2.5f * s);
        const char* label = tr(touchButtonLabel(i, b, f));
        const float size = (i == TouchSlot::Fire ? 34.0f : 24.0f) * s;
        // Measured after translation, so that the label is centred in whatever language is shown.
        const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, label);
        list->AddText(font, size, ImVec2(b.x - extent.x * 0.5f, b.y - extent.y * 0.5f),
                      rgba(255, 255, 255, lit ? 255 : 200), label);
    }
}

// Searches the slots after the current one, wrapping round. From slot 7 it tries 8, 0, 1 and so
// on; a weapon found in no slot leaves k at -1, so the search starts at slot 0.
int nextWeaponSlot(const std::array<int, 9>& slots, const bool* owned, int ownedCount, int currentWeapon) {
    int k = -1;
    for (int i = 0; i < 9; ++i) {
        if (slots[size_t(i)] == currentWeapon) {
            k = i;
            break;
        }
    }
    // The ninth step comes back to the starting slot, so a player with one weapon gets its own
    // slot and not -1.
    for (int step = 1; step <= 9; ++step) {
        const int slot = ((k + step) % 9 + 9) % 9;
        const int weapon = slots[size_t(slot)];
        // Slot values are checked against the owned list's length before they index it.
        if (weapon >= 0 && weapon < ownedCount && owned[weapon]) return slot;
    }
    return -1;
}

int nextWeaponSlot(const World& world) {
    const PlayerWeapons& w = world.weapons;
    return nextWeaponSlot(w.weaponSlots, w.ownedWeapons.data(), int(w.ownedWeapons.size()), w.weaponId);
}

// Reads from the world all that the input, visibility and label rules need, so those work on plain
// values. It is built anew for each call that takes a World.
TouchFacts touchFacts(const World& world) {
    TouchFacts f;
    f.robot = world.isRobotMode();
    f.carForm = hasRobotCar(world);
    // Held at 0 outside robot mode, where the grab state has no meaning.
    f.grabState = f.robot ? world.robotGrabState() : 0;
    f.flying = world.flyingPlane();
    if (f.flying) {
        const PlaneState& planes = planeState(world);
        const Seaplane* plane = planes.flown.get();
        // Free look belongs to the cockpit view, not the outside cameras.
        f.planeLookView = plane != nullptr && plane->externalCamera == 0 && !plane->wrecked;
        f.cockpitControlAimed = planes.aimedControl >= 0;
    }
    f.ordersAvailable = world.raidStatus().active || !world.squadMembers().empty();
    f.canAim = world.canAimWeapon();
    const int weapon = world.weapons.weaponId;
    // Melee and thrown weapons, the minigun, the spray can, the lasso and the sling have no laser,
    // which hides its button.
    f.laserAllowed = !world.holdsMeleeOrThrownWeapon() && weapon != kMinigunId && weapon != kSprayCanWeapon &&
                     weapon != thrown::kLassoId && weapon != thrown::kSlingId;
    f.laserOn = world.laserSightOn();
    f.nextWeaponSlot = nextWeaponSlot(world);
    return f;
}
