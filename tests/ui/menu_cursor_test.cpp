// The menu cursor: outline coordinates, the press machine and the goo's
// attach hysteresis.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "audio/Audio.h"
#include "ui/MenuCursor.h"
#include "ui/headless_ui.h"

namespace {

const GooRect kRect{{10.0f, 20.0f}, {110.0f, 70.0f}};  // 100 x 50, perimeter 300

// One goo frame: the owner's registrations, then drawGoo on the foreground list.
void gooFrame(HeadlessUi& ui, MenuCursor& cursor, float dt, const GooRect* rect, int slot = 0) {
    ui.frame(dt, [&] {
        cursor.dt = dt;
        cursor.clock += dt;
        cursor.clearSlots();
        if (rect) cursor.registerSlot(slot, rect->min, rect->max, rect->max.x, false);
        cursor.drawGoo(ImGui::GetForegroundDrawList(), 1.0f);
    });
}

}  // namespace

TEST(GooOutline, PointsWalkClockwiseAndWrapBothWays) {
    struct Case {
        float t;
        glm::vec2 point;
    };
    const Case cases[] = {
        {0, {10, 20}},    {50, {60, 20}},   {125, {110, 45}},  {175, {85, 70}}, {275, {10, 45}},
        {300, {10, 20}},  {350, {60, 20}},  {-25, {10, 45}},   {-300, {10, 20}}, {-610, {10, 30}},
    };
    for (const Case& c : cases) {
        const glm::vec2 p = rectPerimeterPoint(kRect, c.t);
        EXPECT_NEAR(p.x, c.point.x, 1e-3f) << "t=" << c.t;
        EXPECT_NEAR(p.y, c.point.y, 1e-3f) << "t=" << c.t;
    }
}

TEST(GooOutline, CoordinateOfTheNearestEdge) {
    struct Case {
        glm::vec2 p;
        float coord;
    };
    const Case cases[] = {
        {{60, 0}, 50},     // above: top edge
        {{115, 45}, 125},  // right
        {{85, 72}, 175},   // below: the bottom runs right to left
        {{200, 45}, 100},  // the nearest edge *line* is the top's: the corner
        {{-5, 45}, 275},   // left runs upwards
        {{10, 20}, 0},     // a corner ties top and left: top wins
        {{105, 45}, 125},  // inside, nearest the right edge
        {{300, -50}, 100}, // beyond the corner: projected and clamped on the top
    };
    for (const Case& c : cases) EXPECT_NEAR(rectPerimeterCoord(kRect, c.p), c.coord, 1e-3f) << c.p.x << "," << c.p.y;
}

TEST(MenuCursor, AClickActsAfterTheSqueezeAndTheBurst) {
    HeadlessUi ui;
    MenuCursor cursor;
    ui.moveMouse(60, 45);
    EXPECT_FALSE(cursor.press(3, true)) << "the click itself does not act";
    EXPECT_EQ(cursor.armedSlot, 3);
    EXPECT_FALSE(cursor.press(5, true)) << "a second click while the press runs";
    EXPECT_EQ(cursor.armedSlot, 3);

    int actedOnFrame = -1;
    for (int frame = 1; frame <= 10 && actedOnFrame < 0; ++frame) {
        gooFrame(ui, cursor, 0.04f, &kRect, 3);
        if (cursor.press(3, false)) actedOnFrame = frame;
        EXPECT_FALSE(cursor.press(5, false));
    }
    EXPECT_EQ(actedOnFrame, 8) << "0.28 s is too early, 0.32 s has burst";
    EXPECT_EQ(cursor.splashes.size(), 17u);
    EXPECT_EQ(cursor.confirmedSlot, -1);
    EXPECT_FALSE(cursor.press(3, false)) << "the action comes once";

    cursor.busy = true;
    EXPECT_FALSE(cursor.press(2, true));
    EXPECT_EQ(cursor.armedSlot, -1) << "no press while the owner is busy";
    EXPECT_TRUE(cursor.press(24, true)) << "slots above 23 pass the click through";
    EXPECT_FALSE(cursor.press(30, false));

    cursor.busy = false;
    cursor.press(2, true);
    cursor.reset();
    EXPECT_EQ(cursor.armedSlot, -1) << "a screen change drops the press";
    EXPECT_EQ(cursor.splashes.size(), 17u) << "the splashes fly on";

    // Half a second a frame (software drawing on a busy machine): the press
    // still confirms after 0.3 s of real time, on its second frame.
    cursor.press(4, true);
    actedOnFrame = -1;
    for (int frame = 1; frame <= 6 && actedOnFrame < 0; ++frame) {
        gooFrame(ui, cursor, 0.5f, &kRect, 4);
        if (cursor.press(4, false)) actedOnFrame = frame;
    }
    EXPECT_EQ(actedOnFrame, 2);
}

TEST(MenuCursor, ABurstLastsHalfASecondAtAnyFrameRate) {
    // A burst left standing over the next screen's text at a few frames a
    // second: it lives 0.5 s of real time whatever the frames' length.
    for (const float dt : {1.0f / 60.0f, 0.25f, 0.5f}) {
        HeadlessUi ui;
        MenuCursor cursor;
        ui.moveMouse(60, 45);
        cursor.press(1, true);
        while (cursor.splashes.empty()) {
            gooFrame(ui, cursor, dt, &kRect, 1);
            cursor.press(1, false);
        }
        int frames = 0;  // frames after the burst's own that still show droplets
        for (;;) {
            ui.frame(dt, [&] {
                ImGui::Begin("##probe");
                cursor.dt = dt;
                cursor.drawCursor(1.0f);
                ImGui::End();
            });
            if (cursor.splashes.empty()) break;
            ++frames;
            ASSERT_LT(frames, 100);
        }
        const float lived = float(frames) * dt;
        EXPECT_LE(lived, 0.5f + 1e-3f) << dt << " s frames";
        EXPECT_GT(lived + dt, 0.5f - 1e-3f) << dt << " s frames";
    }
}

TEST(MenuCursor, TheGooHoldsOnALittleLongerThanItReaches) {
    HeadlessUi ui;
    const GooRect button{{100, 100}, {300, 160}};
    struct Step {
        float mouseX;
        bool attached;
    };
    // The zone reaches to x = 300 (the rectangle's right edge).
    const Step approach[] = {{300 + 200, false}, {300 + 185, true}, {300 + 200, true}, {300 + 226, true},
                             {300 + 232, false}, {300 + 200, false}};
    MenuCursor cursor;
    for (const Step& step : approach) {
        ui.moveMouse(step.mouseX, 130);
        gooFrame(ui, cursor, 0.02f, &button);
        EXPECT_EQ(cursor.slots[0].attached, step.attached) << "mouse at x=" << step.mouseX;
    }

    // With no rectangle registered every goo lets go.
    ui.moveMouse(200, 130);
    gooFrame(ui, cursor, 0.02f, &button);
    ASSERT_TRUE(cursor.slots[0].attached);
    for (int i = 0; i < 60; ++i) gooFrame(ui, cursor, 0.02f, nullptr);
    EXPECT_FALSE(cursor.slots[0].attached);
    EXPECT_EQ(cursor.slots[0].amount, 0.0f);
}

TEST(MenuCursor, AlignedButtonsShareTheWidestRightEdge) {
    HeadlessUi ui;
    MenuCursor cursor;
    ui.moveMouse(150, 30);
    ui.frame(0.02f, [&] {
        cursor.dt = 0.02f;
        cursor.clearSlots();
        cursor.registerSlot(0, {100, 10}, {300, 50}, 500, true);
        cursor.registerSlot(1, {100, 60}, {420, 100}, 500, true);
        cursor.registerSlot(40, {0, 0}, {10, 10}, 10, true);  // ignored
        EXPECT_EQ(cursor.count, 2);
        cursor.drawGoo(ImGui::GetForegroundDrawList(), 1.0f);
    });
    EXPECT_EQ(cursor.slots[0].rect.max.x, 420.0f);
    EXPECT_EQ(cursor.slots[1].rect.max.x, 420.0f);
}

TEST(MenuCursor, ThePointerNeverLagsFarBehindTheMouse) {
    HeadlessUi ui;
    MenuCursor cursor;
    ui.moveMouse(100, 100);
    for (int i = 0; i < 20; ++i) {
        ui.moveMouse(100.0f + 90.0f * float(i), 100.0f + 40.0f * float(i));
        ui.frame(0.016f, [&] {
            ImGui::Begin("w");
            cursor.dt = 0.016f;
            cursor.drawCursor(1.0f);
            ImGui::End();
        });
        const ImVec2 mouse = ImGui::GetIO().MousePos;
        EXPECT_LE(glm::length(cursor.pointerPos - glm::vec2(mouse.x, mouse.y)), 28.0f + 1e-3f);
    }
}

namespace {

struct HeardSound {
    Sfx id;
    float volume;
};

// A sound engine that only listens: every sound the cursor starts, in order.
struct Ear {
    Audio audio;
    std::vector<HeardSound> played;
    Ear() {
        audio.hook = [this](Sfx id, std::optional<glm::vec3>, float volume, bool) { played.push_back({id, volume}); };
    }
    std::vector<HeardSound> of(Sfx id) const {
        std::vector<HeardSound> out;
        for (const HeardSound& h : played)
            if (h.id == id) out.push_back(h);
        return out;
    }
};

}  // namespace

TEST(MenuCursor, GooSoundsAndDripsFollowHowMuchGooWasOut) {
    HeadlessUi ui;
    Ear ear;
    MenuCursor cursor;
    cursor.audio = &ear.audio;
    const GooRect button{{100, 100}, {300, 160}};

    // Reach out, and let go after one frame: little goo was out.
    ui.moveMouse(350, 130);
    gooFrame(ui, cursor, 0.02f, &button);
    ASSERT_TRUE(cursor.slots[0].attached);
    ui.moveMouse(900, 130);
    gooFrame(ui, cursor, 0.02f, &button);
    ASSERT_FALSE(cursor.slots[0].attached);
    EXPECT_TRUE(cursor.drips.empty()) << "a thin goo leaves no drips";
    EXPECT_TRUE(ear.of(Sfx::goo_release).empty());

    // A second grab 0.04 s after the first stays silent.
    ui.moveMouse(350, 130);
    gooFrame(ui, cursor, 0.02f, &button);
    ASSERT_TRUE(cursor.slots[0].attached);
    const auto grabs = ear.of(Sfx::goo_grab);
    ASSERT_EQ(grabs.size(), 1u);
    EXPECT_FLOAT_EQ(grabs[0].volume, 0.3f);

    // Well out, then let go: six drips and the release sound.
    for (int i = 0; i < 40; ++i) gooFrame(ui, cursor, 0.02f, &button);
    ASSERT_GT(cursor.slots[0].amount, 0.5f);
    ui.moveMouse(900, 130);
    gooFrame(ui, cursor, 0.02f, &button);
    EXPECT_EQ(cursor.drips.size(), 6u);
    const auto releases = ear.of(Sfx::goo_release);
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_FLOAT_EQ(releases[0].volume, 0.25f);
    for (int i = 0; i < 40; ++i) gooFrame(ui, cursor, 0.02f, &button);
    EXPECT_TRUE(cursor.drips.empty()) << "drips are gone after 0.7 s";

    // The press plays its own sound, in place of a click.
    ear.played.clear();
    cursor.press(0, true);
    ASSERT_EQ(ear.played.size(), 1u);
    EXPECT_EQ(ear.played[0].id, Sfx::goo_press);
    EXPECT_FLOAT_EQ(ear.played[0].volume, 0.6f);
}

TEST(MenuCursor, KeyboardModeStretchesTheSelectedRowsGooToTheRight) {
    HeadlessUi ui;
    Ear ear;
    MenuCursor cursor;
    cursor.audio = &ear.audio;
    cursor.keyboardMode = true;
    cursor.selectedSlot = 0;
    const GooRect button{{100, 100}, {300, 160}};
    ui.mouseOff();  // the keys drive the goo with no mouse at all
    for (int i = 0; i < 100; ++i) gooFrame(ui, cursor, 0.02f, &button);
    const MenuCursor::SlotGoo& goo = cursor.slots[0];
    ASSERT_TRUE(goo.attached);
    EXPECT_NEAR(goo.blobPos.x, 300.0f + 70.0f, 3.0f);
    EXPECT_NEAR(goo.blobPos.y, 130.0f, 8.0f + 3.0f) << "it bobs by 8 pixels around the row's middle";
    EXPECT_NEAR(goo.anchor, rectPerimeterCoord(button, {300, 130}), 1.0f) << "it clings to the right edge's middle";
    const auto grabs = ear.of(Sfx::goo_grab);
    ASSERT_EQ(grabs.size(), 1u);
    EXPECT_FLOAT_EQ(grabs[0].volume, 0.2f);

    cursor.selectedSlot = -1;  // no row selected: the goo lets go
    for (int i = 0; i < 60; ++i) gooFrame(ui, cursor, 0.02f, &button);
    EXPECT_FALSE(cursor.slots[0].attached);
}

TEST(MenuCursor, OffTheWindowThePointerHidesButTheBurstFliesOn) {
    HeadlessUi ui;
    MenuCursor cursor;
    ui.moveMouse(60, 45);
    cursor.press(0, true);
    while (cursor.splashes.empty()) {
        gooFrame(ui, cursor, 0.04f, &kRect);
        cursor.press(0, false);
    }
    ui.mouseOff();
    const glm::vec2 before = cursor.splashes[1].pos;
    ui.frame(0.04f, [&] {
        ImGui::Begin("##probe");
        cursor.dt = 0.04f;
        cursor.drawCursor(1.0f);
        ImGui::End();
    });
    EXPECT_LT(cursor.pointerPos.x, 0.0f) << "no pointer is placed";
    EXPECT_NE(cursor.splashes[1].pos, before) << "the droplets still fly";
    EXPECT_NE(ImGui::GetMouseCursor(), ImGuiMouseCursor_None) << "the system pointer is left alone";
}
