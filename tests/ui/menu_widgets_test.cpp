// The shared drawing helpers and the menu widgets: colours, the voxel font,
// entrances, and widgets that cannot be pressed before they have appeared.
#include <gtest/gtest.h>

#include <algorithm>

#include "ui/MenuWidgets.h"
#include "ui/UiDraw.h"
#include "ui/headless_ui.h"
#include "ui/menus/MenuState.h"

TEST(UiDraw, ColoursAndSmoothstep) {
    EXPECT_EQ(packColor(1, 0, 0, 1), 0xFF0000FFu);
    EXPECT_EQ(packColor(0, 0, 1, 0.5f), 0x7FFF0000u) << "truncated, not rounded";
    EXPECT_EQ(packColor(2, -1, 0.2f, 7), 0xFF3300FFu) << "clamped to 0..1";
    const float xs[] = {-1, 0, 0.5f, 1, 2};
    const float ys[] = {0, 0, 0.5f, 1, 1};
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(smoothstep(xs[i]), ys[i]) << xs[i];
}

TEST(UiDraw, TextShadowsTakeTheirOwnAlpha) {
    HeadlessUi ui;
    ui.frame(0.016f, [&] {
        ImDrawList* draw = ImGui::GetForegroundDrawList();
        drawShadowText(draw, ui.fonts().body, 24, ImVec2(10, 10), packColor(1, 1, 1, 100.0f / 255.0f), "A");
        // The shadow is drawn before the text so that the text covers it, which makes vertex 0 a
        // shadow vertex. Text alpha 100 times 0.7 gives 70.
        EXPECT_EQ(draw->VtxBuffer[0].col >> 24, 70u) << "0.7 of the text's alpha";
        // Emptied so that index 0 and the vertex count below belong to the spaced text alone.
        draw->VtxBuffer.clear();
        // The string is four bytes but three characters, since the Ñ takes two bytes in UTF-8. A
        // walk over bytes would not give the 24 vertices expected.
        drawSpacedText(draw, ui.fonts().body, 24, ImVec2(10, 10), packColor(1, 1, 1, 0.5f), "AÑO", 2);
        // Three characters, each a shadow quad and a text quad.
        EXPECT_EQ(draw->VtxBuffer.Size, 3 * 2 * 4);
        EXPECT_EQ(draw->VtxBuffer[0].col >> 24, 170u) << "the shadow keeps 170 for a faded text";
    });
}

TEST(UiDraw, PanelsWarmUnderHoverAndRunTheirStripAsAsked) {
    // Scale 2: the shadow sits (10, 12) off, the strip is 6 high.
    const uint32_t gradient = packColor(0.75f, 0.06f, 0.04f, 0.38f);
    const uint32_t faintBorder = packColor(1, 1, 1, 0.1f), hotBorder = packColor(1, 0.25f, 0.15f, 1);
    const uint32_t strip = packColor(1, 0.18f, 0.12f, 1), shadow = packColor(0, 0, 0, 0.3f);
    struct Case {
        float hover, stripWidth;
        bool warm;
        float stripRight;
    };
    const Case cases[] = {
        {0.0f, -1.0f, false, 300.0f},
        {0.01f, 60.0f, false, 160.0f},
        {1.0f, 120.0f, true, 220.0f},
    };
    HeadlessUi ui;
    for (const Case& c : cases) {
        ui.frame(0.016f, [&] {
            ImDrawList* draw = ImGui::GetForegroundDrawList();
            draw->VtxBuffer.clear();
            // A strip width of -1 means the whole panel, up to x = 300. A width of 60 or 120 is
            // added to the left edge as it stands, without the scale: 100 + 60 = 160.
            drawPanel(draw, ImVec2(100, 50), ImVec2(300, 150), 2.0f, 1.0f, c.stripWidth, c.hover);
            bool warm = false, faint = false, hot = false;
            // The extremes start far outside the panel, so a shape that was not drawn fails its
            // position check.
            float stripLeft = 1e9f, stripRight = -1e9f, stripBottom = -1e9f, shadowRight = -1e9f;
            for (const ImDrawVert& v : draw->VtxBuffer) {
                warm |= v.col == gradient;
                faint |= v.col == faintBorder;
                hot |= v.col == hotBorder;
                if (v.col == strip) {
                    stripLeft = std::min(stripLeft, v.pos.x);
                    stripRight = std::max(stripRight, v.pos.x);
                    stripBottom = std::max(stripBottom, v.pos.y);
                }
                if (v.col == shadow) shadowRight = std::max(shadowRight, v.pos.x);
            }
            // A hover of 0.01 still counts as cold: gradient and hot border come together, and the
            // faint border gives way to them.
            EXPECT_EQ(warm, c.warm) << c.hover;
            EXPECT_EQ(hot, c.warm) << c.hover;
            EXPECT_EQ(faint, !c.warm) << c.hover;
            EXPECT_FLOAT_EQ(stripLeft, 100.0f) << c.hover;
            EXPECT_FLOAT_EQ(stripRight, c.stripRight) << c.hover;
            EXPECT_FLOAT_EQ(stripBottom, 56.0f) << c.hover;
            EXPECT_FLOAT_EQ(shadowRight, 310.0f) << c.hover;
        });
    }
    // At alpha 0 nothing shows (the UI library drops fully transparent shapes).
    ui.frame(0.016f, [&] {
        ImDrawList* draw = ImGui::GetForegroundDrawList();
        draw->VtxBuffer.clear();
        drawPanel(draw, ImVec2(100, 50), ImVec2(300, 150), 1.0f, 0.0f, -1.0f, 1.0f);
        for (const ImDrawVert& v : draw->VtxBuffer) EXPECT_EQ(v.col >> 24, 0u);
    });
}

TEST(VoxelFont, TitlesAdvanceSixCellsAGlyph) {
    EXPECT_FLOAT_EQ(voxelTitleAdvance("TESSARANTH", 2.0f), 120.0f);
    EXPECT_FLOAT_EQ(voxelTitleAdvance("PAUSA", 1.0f), 30.0f);
    EXPECT_FLOAT_EQ(voxelTitleAdvance("ПАУЗА", 1.0f), 30.0f);
    EXPECT_FLOAT_EQ(voxelTitleAdvance("A A", 1.0f), 16.0f) << "a space moves four cells";
    for (const char* letters : {"TESSARANTH", "PAUSE"}) {
        for (const char* c = letters; *c; ++c) {
            // voxelGlyph takes a code point, not a byte. The cast is enough here because both
            // titles are plain ASCII.
            const char* glyph = voxelGlyph(uint32_t(*c));
            ASSERT_NE(glyph, nullptr) << *c;
            EXPECT_EQ(std::string(glyph).size(), 35u);
        }
    }
    EXPECT_STREQ(voxelGlyph(0x0410), voxelGlyph('A')) << "Cyrillic A shares the Latin glyph";
    // A character without a glyph yields null, so a caller has to test the result before reading
    // it.
    EXPECT_EQ(voxelGlyph('Z'), nullptr);
}

TEST(MenuWidgets, NothingCanBePressedBeforeItHasAppeared) {
    struct Case {
        int index;
        float screenTime, intro, entrance;
    };
    // With the entrance over, o = 1.4 - 0.5 = 0.9: the widget is drawn at
    // smoothstep(0.9), above the 0.95 at which it joins the goo.
    const float done = smoothstep(0.9f);
    const Case cases[] = {
        {3, 0.1f, 1.0f, 0.0f},  // l = (0.1 - 0.15) * 4 clamped to 0
        {3, 0.4f, 1.0f, done},
        {0, 1.0f, 0.3f, 0.0f},  // o = 0.42 - 0.5 clamped to 0
        {0, 1.0f, 1.0f, done},
    };
    for (const Case& c : cases) {
        MenuState menu;
        menu.screenTime = c.screenTime;
        menu.intro = c.intro;
        // With index 3 and a step of 0.05 s the widget waits 0.15 s, then takes a quarter second:
        // (0.4 - 0.15) * 4 = 1. Either the wait or the intro at 0 keeps it hidden.
        EXPECT_FLOAT_EQ(widgetEntrance(menu, c.index, 0.05f), c.entrance) << c.index << " " << c.screenTime;
    }

    // A click on a button that is still invisible arms no goo and does nothing.
    HeadlessUi ui;
    MenuState menu;
    menu.setScreen(1);
    ui.moveMouse(120, 320);
    bool acted = false;
    // Two frames of 0.02 s make 0.04 s, well short of the 0.15 s wait of index 3, while the mouse
    // rests 20 pixels inside the button's corner. Only the entrance can refuse this click.
    for (int frame = 0; frame < 2; ++frame) {  // down, then up: a click
        ui.setButton(frame == 0);
        ui.frame(0.02f, [&] {
            menu.beginFrame(0.02f);
            menu.cursorEffects = true;
            // Gathered over both frames, so an action on the press or on the release would be
            // noticed.
            acted |= menuButton(menu, 3, "OPCIONES", nullptr, {100, 300}, 400, 62, 52);
            menu.drawCursorEffects(ImGui::GetWindowDrawList(), 1.0f);
            menu.endFrame();
        });
    }
    EXPECT_FALSE(acted);
    EXPECT_EQ(menu.cursor.armedSlot, -1);
}
