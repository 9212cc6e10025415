// The shared drawing helpers and the menu widgets: colours, the voxel font,
// entrances, and widgets that cannot be pressed before they have appeared.
#include <gtest/gtest.h>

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
        EXPECT_EQ(draw->VtxBuffer[0].col >> 24, 70u) << "0.7 of the text's alpha";
        draw->VtxBuffer.clear();
        drawSpacedText(draw, ui.fonts().body, 24, ImVec2(10, 10), packColor(1, 1, 1, 0.5f), "AÑO", 2);
        // Three characters, each a shadow quad and a text quad.
        EXPECT_EQ(draw->VtxBuffer.Size, 3 * 2 * 4);
        EXPECT_EQ(draw->VtxBuffer[0].col >> 24, 170u) << "the shadow keeps 170 for a faded text";
    });
}

TEST(VoxelFont, TitlesAdvanceSixCellsAGlyph) {
    EXPECT_FLOAT_EQ(voxelTitleAdvance("TESSARANTH", 2.0f), 120.0f);
    EXPECT_FLOAT_EQ(voxelTitleAdvance("PAUSA", 1.0f), 30.0f);
    EXPECT_FLOAT_EQ(voxelTitleAdvance("ПАУЗА", 1.0f), 30.0f);
    EXPECT_FLOAT_EQ(voxelTitleAdvance("A A", 1.0f), 16.0f) << "a space moves four cells";
    for (const char* letters : {"TESSARANTH", "PAUSE"}) {
        for (const char* c = letters; *c; ++c) {
            const char* glyph = voxelGlyph(uint32_t(*c));
            ASSERT_NE(glyph, nullptr) << *c;
            EXPECT_EQ(std::string(glyph).size(), 35u);
        }
    }
    EXPECT_STREQ(voxelGlyph(0x0410), voxelGlyph('A')) << "Cyrillic A shares the Latin glyph";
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
        EXPECT_FLOAT_EQ(widgetEntrance(menu, c.index, 0.05f), c.entrance) << c.index << " " << c.screenTime;
    }

    // A click on a button that is still invisible arms no goo and does nothing.
    HeadlessUi ui;
    MenuState menu;
    menu.setScreen(1);
    ui.moveMouse(120, 320);
    bool acted = false;
    for (int frame = 0; frame < 2; ++frame) {  // down, then up: a click
        ui.setButton(frame == 0);
        ui.frame(0.02f, [&] {
            menu.beginFrame(0.02f);
            menu.cursorEffects = true;
            acted |= menuButton(menu, 3, "OPCIONES", nullptr, {100, 300}, 400, 62, 52);
            menu.drawCursorEffects(ImGui::GetWindowDrawList(), 1.0f);
            menu.endFrame();
        });
    }
    EXPECT_FALSE(acted);
    EXPECT_EQ(menu.cursor.armedSlot, -1);
}
