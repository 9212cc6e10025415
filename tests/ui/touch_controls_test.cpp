// The touch controls: the layout, which finger owns what, the stick dragged
// along, the toggles, the weapon button's next slot, and the buttons shown and
// their labels on foot, in robot form and in the seaplane.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

#include "ui/menus/TouchControls.h"
#include "world/PlayerInput.h"

namespace {

TouchControls laidOut(float W = 1920.0f, float H = 1080.0f) {
    TouchControls t;
    t.layout(W, H);
    return t;
}

PlayerInput frame(TouchControls& t, const TouchFacts& facts = {}) {
    PlayerInput in;
    t.buildInput(in, facts);
    return in;
}

}  // namespace

TEST(TouchControls, LayoutFollowsTheDisplay) {
    TouchControls t = laidOut();
    const TouchButton& fire = t.buttons[TouchSlot::Fire];
    EXPECT_FLOAT_EQ(fire.x, 1680.0f);
    EXPECT_FLOAT_EQ(fire.y, 830.0f);
    EXPECT_FLOAT_EQ(fire.radius, 118.0f);
    EXPECT_FLOAT_EQ(t.buttons[TouchSlot::Light].y, 260.0f);  // from the top
    EXPECT_FLOAT_EQ(t.buttons[TouchSlot::Pause].x, 90.0f);
    EXPECT_FLOAT_EQ(t.buttons[TouchSlot::Pause].y, 90.0f);
    EXPECT_STREQ(t.buttons[TouchSlot::Crouch].label, "AGACHAR");
    // Half the height: everything at half size, measured from the same corners.
    TouchControls half = laidOut(960.0f, 540.0f);
    EXPECT_FLOAT_EQ(half.scale, 0.5f);
    EXPECT_FLOAT_EQ(half.buttons[TouchSlot::Fire].x, 960.0f - 120.0f);
    EXPECT_FLOAT_EQ(half.buttons[TouchSlot::Fire].radius, 59.0f);
    EXPECT_FLOAT_EQ(half.stickRadius(), 55.0f);
    // Reserved slots are never laid out.
    for (int i = kTouchUsedSlots; i < kTouchButtonSlots; ++i) EXPECT_EQ(t.buttons[size_t(i)].radius, 0.0f);
}

TEST(TouchControls, FingersFindButtonsThenStickThenLook) {
    struct Case {
        const char* what;
        float radii;  // distance from the fire button's centre, in radii (to the left)
        bool presses;
    };
    const Case cases[] = {{"centre", 0.0f, true}, {"1.05 radii", 1.05f, true}, {"1.1 radii", 1.1f, false}};
    for (const Case& c : cases) {
        TouchControls t = laidOut();
        const TouchButton& fire = t.buttons[TouchSlot::Fire];
        t.touchDown(4, fire.x, fire.y + c.radii * fire.radius);
        EXPECT_EQ(fire.finger == 4, c.presses) << c.what;
        EXPECT_EQ(t.lookFinger == 4, !c.presses) << c.what;  // right half: the look area
        const PlayerInput in = frame(t);
        EXPECT_EQ(in.firePressed, c.presses) << c.what;
        EXPECT_EQ(in.fireHeld, c.presses) << c.what;
        // Pressed only on the frame it was touched; held while owned.
        const PlayerInput next = frame(t);
        EXPECT_FALSE(next.firePressed) << c.what;
        EXPECT_EQ(next.fireHeld, c.presses) << c.what;
    }
    // A second finger on a held button goes on to the stick or the look area.
    TouchControls t = laidOut();
    const TouchButton& jump = t.buttons[TouchSlot::Jump];
    t.touchDown(1, jump.x, jump.y);
    t.touchDown(2, jump.x, jump.y);
    EXPECT_EQ(jump.finger, 1);
    EXPECT_EQ(t.lookFinger, 2);
    const TouchButton& pause = t.buttons[TouchSlot::Pause];  // at the left
    t.touchDown(3, pause.x, pause.y);
    t.touchDown(5, pause.x, pause.y);
    EXPECT_EQ(pause.finger, 3);
    EXPECT_EQ(t.stickFinger, 5);
    // With stick and look taken, another finger owns nothing.
    t.touchDown(6, 300.0f, 700.0f);
    EXPECT_EQ(t.stickFinger, 5);
    EXPECT_EQ(t.lookFinger, 2);
}

TEST(TouchControls, StickDragsItsOriginAndSprints) {
    TouchControls t = laidOut();
    t.touchDown(1, 260.0f, 820.0f);
    t.touchMove(1, 260.0f, 820.0f - 55.0f);  // half way up
    PlayerInput in = frame(t);
    EXPECT_NEAR(in.moveZ, 0.5f, 1e-5f);
    EXPECT_NEAR(in.moveX, 0.0f, 1e-5f);
    EXPECT_FALSE(in.sprintHeld);
    t.touchMove(1, 260.0f + 200.0f, 820.0f);  // 200 px right of where it landed
    in = frame(t);
    EXPECT_NEAR(in.moveX, 1.0f, 1e-5f);
    EXPECT_TRUE(in.sprintHeld);
    const glm::vec2 d = t.stickPos - t.stickOrigin;
    EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y), 110.0f, 1e-3f);
    // Back toward the dragged origin: walking again.
    t.touchMove(1, t.stickOrigin.x + 11.0f, t.stickOrigin.y);
    in = frame(t);
    EXPECT_NEAR(in.moveX, 0.1f, 1e-4f);
    EXPECT_FALSE(in.sprintHeld);
}

TEST(TouchControls, LookFromTheLookAreaAndTheFireButton) {
    TouchControls t = laidOut();
    const TouchButton& fire = t.buttons[TouchSlot::Fire];
    t.touchDown(1, 1000.0f, 300.0f);
    t.touchDown(2, fire.x, fire.y);
    t.touchMove(1, 1010.0f, 300.0f);
    t.touchMove(2, fire.x, fire.y - 20.0f);
    t.touchMove(7, 0.0f, 0.0f);  // a finger that owns nothing
    PlayerInput in = frame(t);
    EXPECT_NEAR(in.lookDx, 10.0f * 1.3f, 1e-4f);
    EXPECT_NEAR(in.lookDy, -20.0f * 1.3f, 1e-4f);
    in = frame(t);
    EXPECT_EQ(in.lookDx, 0.0f);  // gathered motion is used once
}

TEST(TouchControls, AimAndCrouchToggles) {
    TouchControls t = laidOut();
    TouchFacts aimable;
    aimable.canAim = true;
    const auto tap = [&t](int slot) { t.buttons[size_t(slot)].pressed = true; };  // a touch of this frame
    tap(TouchSlot::Aim);
    tap(TouchSlot::Crouch);
    PlayerInput in = frame(t, aimable);
    EXPECT_TRUE(in.aimHeld);
    EXPECT_TRUE(in.crouchHeld);
    EXPECT_TRUE(in.crouchPressed);
    in = frame(t, aimable);
    EXPECT_TRUE(in.aimHeld);  // latched
    tap(TouchSlot::Aim);
    in = frame(t, aimable);
    EXPECT_FALSE(in.aimHeld);
    // A weapon that cannot aim clears it; so does sprinting, for both toggles.
    tap(TouchSlot::Aim);
    EXPECT_FALSE(frame(t, TouchFacts{}).aimHeld);
    tap(TouchSlot::Aim);
    frame(t, aimable);
    EXPECT_TRUE(t.aimToggle);
    t.touchDown(1, 260.0f, 820.0f);
    t.touchMove(1, 260.0f, 820.0f - 150.0f);
    in = frame(t, aimable);
    EXPECT_TRUE(in.sprintHeld);
    EXPECT_FALSE(in.aimHeld);
    EXPECT_FALSE(in.crouchHeld);
    EXPECT_FALSE(t.aimToggle || t.crouchToggle);
}

TEST(TouchControls, WeaponButtonCyclesOwnedSlots) {
    std::array<int, 9> slots{0, 1, 2, 3, 4, 5, 6, 7, 8};
    bool owned[10] = {};
    owned[2] = owned[7] = true;
    struct Case {
        int current, expected;
    };
    const Case cases[] = {{2, 7}, {7, 2}, {4, 7}, {-1, 2}, {9, 2}};
    for (const Case& c : cases) EXPECT_EQ(nextWeaponSlot(slots, owned, 10, c.current), c.expected) << c.current;
    bool none[10] = {};
    EXPECT_EQ(nextWeaponSlot(slots, none, 10, 2), -1);
    // Only the current weapon owned: it is its own next.
    bool one[10] = {};
    one[5] = true;
    EXPECT_EQ(nextWeaponSlot(slots, one, 10, 5), 5);
    slots[3] = -1;  // an empty key
    EXPECT_EQ(nextWeaponSlot(slots, owned, 10, 3), 2);

    // The button gives that slot on foot, nothing in robot form.
    TouchControls t = laidOut();
    TouchFacts facts;
    facts.nextWeaponSlot = 7;
    t.buttons[TouchSlot::Weapon].pressed = true;
    EXPECT_EQ(frame(t, facts).weaponSlot, 7);
    facts.robot = true;
    t.buttons[TouchSlot::Weapon].pressed = true;
    EXPECT_EQ(frame(t, facts).weaponSlot, -1);
}

TEST(TouchControls, ButtonsAndLabelsFollowRobotAndSeaplane) {
    TouchFacts foot;
    foot.canAim = true;
    TouchFacts footBare;  // no squad, no aim, a melee weapon
    footBare.laserAllowed = false;
    TouchFacts robot;
    robot.robot = true;
    TouchFacts robotHolding = robot;
    robotHolding.grabState = 1;
    TouchFacts robotBoth = robot;
    robotBoth.grabState = 2;
    TouchFacts car = robot;
    car.carForm = true;
    TouchFacts plane;
    plane.flying = true;
    plane.planeLookView = true;
    plane.cockpitControlAimed = true;
    TouchFacts planeOutside;
    planeOutside.flying = true;

    struct Case {
        const char* what;
        const TouchFacts* facts;
        const char* visible;  // one character per slot 0..12: 'x' shown, '.' hidden
        std::array<const char*, kTouchUsedSlots> labels;
    };
    const Case cases[] = {
        {"on foot", &foot, "xxxxxxx.xxxxx",
         {"FUEGO", "SALTO", "R", "PATADA", "GRANADA", "USAR", "ARMA", "ORDEN", "LUZ", "II", "MIRA", "LASER", "AGACHAR"}},
        {"on foot, bare", &footBare, "xxxxxxx.xx..x",
         {"FUEGO", "SALTO", "R", "PATADA", "GRANADA", "USAR", "ARMA", "ORDEN", "LUZ", "II", "MIRA", "LASER", "AGACHAR"}},
        {"robot", &robot, "xxxxxx..xxxxx",
         {"PIÑA", "SALTO", "RUGIR", "AUTO", "SOLTAR", "TIERRA", "ARMA", "ORDEN", "LUZ", "II", "AGARRAR", "LASER",
          "GOLPE"}},
        {"robot, one hand", &robotHolding, "xxxxxx..xxxxx",
         {"TIRAR", "SALTO", "APLASTAR", "AUTO", "SOLTAR", "BRAZO", "ARMA", "ORDEN", "LUZ", "II", "PIE", "LASER",
          "ESTRELLAR"}},
        {"robot, both hands", &robotBoth, "xxxxxx..xxxxx",
         {"ESTIRAR", "SALTO", "RUGIR", "AUTO", "SOLTAR", "TIERRA", "ARMA", "ORDEN", "LUZ", "II", "AGARRAR", "LASER",
          "GOLPE"}},
        {"robot car", &car, ".x.x....xx...",
         {"PIÑA", "SALTO", "RUGIR", "ROBOT", "SOLTAR", "TIERRA", "ARMA", "ORDEN", "LUZ", "II", "AGARRAR", "LASER",
          "GOLPE"}},
        {"seaplane", &plane, "xxxx.x..xxx.x",
         {"TOCAR", "FLAPS +", "TIMONES", "CAMARA", "GRANADA", "MANDO", "ARMA", "ORDEN", "LUZ", "II", "MIRAR", "LASER",
          "FLAPS -"}},
        {"seaplane, outside view", &planeOutside, "xxxx.x..xx..x",
         {"TOCAR", "FLAPS +", "TIMONES", "CAMARA", "GRANADA", "BAJARSE", "ARMA", "ORDEN", "LUZ", "II", "MIRAR",
          "LASER", "FLAPS -"}},
    };
    TouchControls t = laidOut();
    for (const Case& c : cases) {
        for (int i = 0; i < kTouchUsedSlots; ++i) {
            EXPECT_EQ(touchButtonVisible(i, *c.facts), c.visible[i] == 'x') << c.what << " slot " << i;
            EXPECT_STREQ(touchButtonLabel(i, t.buttons[size_t(i)], *c.facts), c.labels[size_t(i)])
                << c.what << " slot " << i;
        }
        for (int i = kTouchUsedSlots; i < kTouchButtonSlots; ++i) EXPECT_FALSE(touchButtonVisible(i, *c.facts));
    }
    TouchFacts squad = foot;
    squad.ordersAvailable = true;
    EXPECT_TRUE(touchButtonVisible(TouchSlot::Order, squad));
}

TEST(TouchControls, RobotAndSeaplaneRemapTheInput) {
    TouchControls t = laidOut();
    TouchFacts robot;
    robot.robot = true;
    t.crouchToggle = t.aimToggle = true;
    t.touchDown(1, t.buttons[TouchSlot::Aim].x, t.buttons[TouchSlot::Aim].y);
    t.touchDown(2, t.buttons[TouchSlot::Laser].x, t.buttons[TouchSlot::Laser].y);
    PlayerInput in = frame(t, robot);
    EXPECT_TRUE(in.aimHeld && in.aimPressed);
    EXPECT_TRUE(in.grabHeld);
    EXPECT_FALSE(in.crouchHeld);
    EXPECT_FALSE(t.crouchToggle || t.aimToggle);
    in = frame(t, robot);
    EXPECT_TRUE(in.aimHeld);
    EXPECT_FALSE(in.aimPressed);

    TouchControls p = laidOut();
    TouchFacts plane;
    plane.flying = true;
    p.crouchToggle = true;
    p.touchDown(1, p.buttons[TouchSlot::Aim].x, p.buttons[TouchSlot::Aim].y);
    p.touchDown(2, p.buttons[TouchSlot::Use].x, p.buttons[TouchSlot::Use].y);
    p.touchDown(3, 260.0f, 820.0f);
    p.touchMove(3, 260.0f, 600.0f);
    in = frame(p, plane);
    EXPECT_FALSE(in.aimHeld);  // no look view
    EXPECT_TRUE(in.interactHeld);
    EXPECT_FALSE(in.sprintHeld || in.crouchHeld);
    plane.planeLookView = true;
    EXPECT_TRUE(frame(p, plane).aimHeld);
}
