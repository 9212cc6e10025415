// The side-panel kit: its layout scale, sliders held at their bounds and drawn
// clamped, the percentage text, check boxes and the end-of-panel hover reset.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "audio/Audio.h"

#include "ui/headless_ui.h"
#include "ui/kit/SidePanel.h"

namespace {

// One frame of a panel holding a slider over `value` and a check box below it.
struct SliderPanel {
    // The panel outlives each frame, so hover and drag state carry from one call of frame() to the
    // next.
    SidePanel panel;
    float sliderTop = 0.0f;
    float boxTop = 0.0f;
    bool changed = false;

    // Notes panel.y just before each widget is laid out, so a test can aim the mouse at it. The
    // tops and contentX hold real positions only after a first frame has run.
    void frame(HeadlessUi& ui, float* value, bool* box, float minimum = 0.0f, float maximum = 1.0f) {
        ui.frame(1.0f / 60.0f, [&] {
            panel.begin("##test", 430.0f, 730.0f, nullptr);
            sliderTop = panel.y;
            changed = panel.slider(1, "Valor", value, minimum, maximum, "x");
            boxTop = panel.y;
            panel.checkbox(2, "Caja", box, panel.contentX, panel.contentWidth);
            panel.end(nullptr);
        });
    }
};

}  // namespace

TEST(SidePanel, LayoutScaleShrinksOnlyPanelsTallerThan820) {
    // 1.2 is the scale a 730-unit panel gets at this display height; the 880-unit one is reduced
    // by 820/880, giving about 1.118.
    EXPECT_NEAR(SidePanel::layoutScale(1080.0f, 880.0f), 1.2f * 820.0f / 880.0f, 1e-5f);
    EXPECT_NEAR(SidePanel::layoutScale(1080.0f, 880.0f), 1.118f, 1e-3f);
    EXPECT_FLOAT_EQ(SidePanel::layoutScale(1080.0f, 730.0f), 1.2f);

    // On a 1920 × 1080 display the tall panel sits 40·s from the top and
    // 24·s from the right edge.
    HeadlessUi ui(1920.0f, 1080.0f);
    SidePanel panel;
    ui.frame(0.016f, [&] {
        const float content = panel.begin("##tall", 430.0f, 880.0f, nullptr);
        const float s = panel.scale;
        EXPECT_NEAR(panel.width, 430.0f * s, 1e-3f);
        EXPECT_NEAR(panel.height, 880.0f * s, 1e-3f);
        EXPECT_NEAR(panel.top, 40.0f * s, 1e-3f);
        EXPECT_NEAR(panel.left + panel.width, 1920.0f - 24.0f * s, 1e-3f);
        // The 44 units are the 22-unit margin taken from both sides.
        EXPECT_NEAR(content, panel.width - 44.0f * s, 1e-3f);
        EXPECT_NEAR(panel.contentX, panel.left + 22.0f * s, 1e-3f);
        panel.end("N / ESC  cerrar");
    });
}

TEST(SidePanel, PercentagesRoundToTheNearestWholeNumber) {
    // 0.125 is exact in binary, so 12.5 is a true tie and must go up to 13; rounding half to even
    // would give 12.
    const struct {
        float value;
        const char* text;
    } cases[] = {{0.254f, "25%"}, {0.256f, "26%"}, {0.125f, "13%"}, {0.0f, "0%"}, {1.0f, "100%"}};
    for (const auto& c : cases) {
        char text[16];
        SidePanel::percentText(c.value, text, int(sizeof text));
        EXPECT_STREQ(text, c.text) << c.value;
    }
}

TEST(SidePanel, ASliderDraggedPastEitherEndHoldsTheBound) {
    HeadlessUi ui;
    SliderPanel p;
    float value = 0.4f;
    bool box = false;
    // Lays the panel out once so that the slider's position and width can be read below.
    p.frame(ui, &value, &box);
    const float left = p.panel.contentX, right = left + p.panel.contentWidth;
    const float rowY = p.sliderTop + 20.0f * p.panel.scale;

    // Hover for one frame before pressing, so the press lands on a slider that is already hot.
    // Halfway along a 0 to 1 range gives 0.5, distinct from the starting 0.4.
    ui.moveMouse(left + 0.5f * (right - left), rowY);
    p.frame(ui, &value, &box);
    ui.setButton(true);
    p.frame(ui, &value, &box);
    EXPECT_NEAR(value, 0.5f, 0.01f);
    // The drag belongs to the slider until the button is released, so leaving the row vertically
    // must not end it.
    ui.moveMouse(right + 200.0f, rowY + 300.0f);  // far past the right end, off the row
    p.frame(ui, &value, &box);
    EXPECT_FLOAT_EQ(value, 1.0f);
    EXPECT_TRUE(p.changed);
    // The mouse is still past the end, but the value is already 1.0, so writing the bound again
    // must not count as a change.
    p.frame(ui, &value, &box);
    EXPECT_FALSE(p.changed) << "no change while held at the bound";
    ui.moveMouse(left - 200.0f, rowY);
    p.frame(ui, &value, &box);
    EXPECT_FLOAT_EQ(value, 0.0f);
    ui.setButton(false);
    p.frame(ui, &value, &box);
    // Back over the track with the button up: hovering alone must not move the value from 0 to
    // 0.7.
    ui.moveMouse(left + 0.7f * (right - left), rowY);
    p.frame(ui, &value, &box);
    EXPECT_FLOAT_EQ(value, 0.0f) << "released: the value stays where it was";
}

TEST(SidePanel, AValueOutsideTheRangeIsDrawnClampedAndKept) {
    HeadlessUi ui;
    // Both values lie outside 0 to 1, one on each side. Drawing must not write the clamped number
    // back to the caller's variable.
    for (float value : {-3.0f, 7.5f}) {
        SliderPanel p;
        bool box = false;
        float kept = value;
        p.frame(ui, &kept, &box);
        p.frame(ui, &kept, &box);
        EXPECT_EQ(kept, value);
        EXPECT_FALSE(p.changed);
    }
    // Nothing the panel draws leaves its rectangle, however far the value is out.
    float far = 50.0f;
    bool box = false;
    SidePanel panel;
    // The frame is opened by hand here, so the draw list can be inspected before the panel and the
    // frame are closed.
    ui.begin(0.016f);
    panel.begin("##far", 430.0f, 730.0f, nullptr);
    ImDrawList* draw = panel.drawList;
    // Skips the vertices begin() has already added; only those of the slider and the check box are
    // tested.
    const int before = draw->VtxBuffer.Size;
    panel.slider(1, "Valor", &far, 0.0f, 1.0f, "");
    panel.checkbox(2, "Caja", &box, panel.contentX, panel.contentWidth);
    // Only x is checked, since an unclamped 50 on a 0 to 1 slider would put the fill or knob far
    // beyond the right edge.
    for (int i = before; i < draw->VtxBuffer.Size; ++i) {
        EXPECT_LE(draw->VtxBuffer[i].pos.x, panel.left + panel.width) << i;
        EXPECT_GE(draw->VtxBuffer[i].pos.x, panel.left) << i;
    }
    panel.end(nullptr);
    ui.end();
}

TEST(SidePanel, ACheckBoxTogglesOncePerClickAndLeavingThePanelForgetsTheHover) {
    HeadlessUi ui;
    SliderPanel p;
    float value = 0.5f;
    bool box = false;
    p.frame(ui, &value, &box);
    ui.moveMouse(p.panel.contentX + 8.0f, p.boxTop + 10.0f);
    p.frame(ui, &value, &box);
    EXPECT_EQ(p.panel.hoveredId, 2);
    ui.setButton(true);
    // Two frames with the button held: neither the press nor the hold may toggle the box.
    p.frame(ui, &value, &box);
    p.frame(ui, &value, &box);
    EXPECT_FALSE(box) << "a click counts on release";
    ui.setButton(false);
    p.frame(ui, &value, &box);
    EXPECT_TRUE(box);
    // Further frames with the button up and the mouse still over the box must not toggle it back.
    p.frame(ui, &value, &box);
    p.frame(ui, &value, &box);
    EXPECT_TRUE(box) << "once per click";

    ui.moveMouse(p.panel.contentX + 20.0f, p.sliderTop + 20.0f);
    p.frame(ui, &value, &box);
    EXPECT_EQ(p.panel.hoveredId, 1) << "the next widget becomes hot";
    ui.moveMouse(5.0f, 5.0f);
    p.frame(ui, &value, &box);
    EXPECT_EQ(p.panel.hoveredId, -1) << "the end of the panel clears it outside the window";
}

TEST(SidePanel, OneHoverSoundPerNewlyHotWidgetAndAgainAfterLeavingThePanel) {
    HeadlessUi ui;
    Audio audio;
    int hovers = 0;
    // Counts only the hover sound, so other sounds the panel plays do not disturb the total.
    audio.hook = [&](Sfx id, std::optional<glm::vec3>, float, bool) { hovers += id == Sfx::ui_hover ? 1 : 0; };
    SidePanel panel;
    float value = 0.5f;
    bool box = false;
    float sliderTop = 0.0f, boxTop = 0.0f;
    // Same layout as SliderPanel::frame, but begin() receives the Audio object, where that helper
    // passes null.
    const auto frame = [&] {
        ui.frame(1.0f / 60.0f, [&] {
            panel.begin("##sounds", 430.0f, 730.0f, &audio);
            sliderTop = panel.y;
            panel.slider(1, "Valor", &value, 0.0f, 1.0f, "x");
            boxTop = panel.y;
            panel.checkbox(2, "Caja", &box, panel.contentX, panel.contentWidth);
            panel.end(nullptr);
        });
    };
    frame();
    ui.moveMouse(panel.contentX + 20.0f, sliderTop + 20.0f);
    frame();
    // A second frame with the mouse at rest: the sound belongs to the change of hot widget, not to
    // each hovered frame.
    frame();
    EXPECT_EQ(hovers, 1);
    ui.moveMouse(panel.contentX + 8.0f, boxTop + 10.0f);
    frame();
    EXPECT_EQ(hovers, 2);
    // Widgets start at contentX, 22 scaled units in from the panel's edge, so 4 pixels in is bare
    // margin. The last hot widget is remembered there, which is why coming back to the check box
    // stays silent.
    ui.moveMouse(panel.left + 4.0f, boxTop + 10.0f);  // inside the panel, on no widget
    frame();
    ui.moveMouse(panel.contentX + 8.0f, boxTop + 10.0f);
    frame();
    EXPECT_EQ(hovers, 2) << "the same widget again without leaving the panel";
    // Outside the panel, end() clears the remembered widget during this frame. Without a frame run
    // here, the return to the check box would look like an unbroken hover and the count would stay
    // at 2.
    ui.moveMouse(5.0f, 5.0f);
    frame();
    ui.moveMouse(panel.contentX + 8.0f, boxTop + 10.0f);
    frame();
    EXPECT_EQ(hovers, 3) << "again after leaving the panel";
}
