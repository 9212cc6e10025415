// The god HUD: its rows fit the screen with labels shrunk to their buttons,
// the cinema speed stays in 1..12 s, its buttons act and hold the mouse, and a
// hidden HUD (or one under playback) holds nothing.
#include <gtest/gtest.h>

#include "app/ui_setup.h"
#include "god/GodTools.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "ui/UiDraw.h"
#include "ui/headless_ui.h"
#include "ui/hud/GodHud.h"

TEST(GodHudLayout, RowsFitAndLabelsShrinkToTheirButtons) {
    struct Case {
        const char* what;
        float W, H;
        int category;
        float maxWidth;  // × F
        float expectedWidth;
    };
    // F = 1 at 900 px high: K = 20, G = 6, U = W - 40.
    const Case cases[] = {
        {"three tools on a wide screen", 1600.0f, 900.0f, 4, 150.0f, 150.0f},
        {"eight tools on a narrow screen", 800.0f, 900.0f, 2, 150.0f, 760.0f / 8.0f - 6.0f},
        {"six categories on a narrow screen", 700.0f, 900.0f, -1, 140.0f, 660.0f / 6.0f - 6.0f},
    };
    HeadlessUi ui;
    const UiFonts& fonts = ui.fonts();
    for (const Case& c : cases) {
        const int n = c.category < 0 ? kGodCategories : godToolCount(c.category);
        const GodHudRow row = godHudRow(c.W, c.H, n, c.maxWidth);
        EXPECT_NEAR(row.buttonWidth, c.expectedWidth, 1e-3f) << c.what;
        // Centred in the usable width, inside the margins.
        const float right = row.left + float(n) * row.buttonWidth + float(n - 1) * 6.0f;
        EXPECT_NEAR(row.left - 20.0f, c.W - 20.0f - right, 1e-3f) << c.what;
        EXPECT_GE(row.left, 20.0f - 1e-3f) << c.what;
        // Every label fits on one line, 10 px of margin kept.
        for (int i = 0; i < n; ++i) {
            const char* label = c.category < 0 ? godCategoryName(i) : godTools(c.category)[size_t(i)].name;
            const float full = textWidth(fonts.title, 22.0f, label);
            const float size = godHudLabelSize(22.0f, full, row.buttonWidth, 1.0f);
            EXPECT_LE(size, 22.0f) << c.what << " " << label;
            EXPECT_LE(textWidth(fonts.title, size, label), row.buttonWidth - 10.0f + 0.5f) << c.what << " " << label;
        }
    }
    // The widest category on a narrow screen really shrinks its longest label.
    const GodHudRow narrow = godHudRow(800.0f, 900.0f, 8, 150.0f);
    const float full = textWidth(fonts.title, 22.0f, "LLUVIA DE SANGRE");
    EXPECT_LT(godHudLabelSize(22.0f, full, narrow.buttonWidth, 1.0f), 22.0f);
    EXPECT_EQ(godHudLabelSize(22.0f, 40.0f, narrow.buttonWidth, 1.0f), 22.0f);
}

TEST(GodHudLayout, CinemaSecondsStayInOneToTwelve) {
    struct Case {
        float seconds;
        int step;
        float expected;
    };
    const Case cases[] = {{1.0f, -1, 1.0f}, {12.0f, +1, 12.0f}, {3.0f, +1, 4.0f}, {3.0f, -1, 2.0f}, {0.2f, -1, 1.0f}};
    for (const Case& c : cases) EXPECT_EQ(godHudSegmentStep(c.seconds, c.step), c.expected) << c.seconds << c.step;
}

TEST(GodHudDraw, ButtonsActAndHoldTheMouseUnlessHidden) {
    HeadlessUi ui(1600.0f, 900.0f);
    // Category button 3 (TRAMPAS): y from 900 - 80 = 820, 58 high.
    const GodHudRow row = godHudRow(1600.0f, 900.0f, kGodCategories, 140.0f);
    const float cx = row.left + 3.0f * (row.buttonWidth + 6.0f) + row.buttonWidth * 0.5f, cy = 820.0f + 29.0f;
    ui.moveMouse(cx, cy);

    struct Case {
        const char* what;
        bool hidden, playing;
        bool holds;
    };
    const Case cases[] = {
        {"shown", false, false, true},
        {"hidden", true, false, false},
        {"during playback", false, true, false},
    };
    for (const Case& c : cases) {
        GodHudView view;
        view.hidden = c.hidden;
        view.playing = c.playing;
        GodHudActions actions;
        bool holds = false;
        ui.setButton(false);  // a first frame puts the HUD's window under the mouse
        ui.frame(0.016f, [&] { drawGodHudView(view, ui.fonts(), actions); });
        ui.setButton(true);
        ui.frame(0.016f, [&] { holds = drawGodHudView(view, ui.fonts(), actions); });
        EXPECT_EQ(holds, c.holds) << c.what;
        ui.setButton(false);
        ui.frame(0.016f, [&] { drawGodHudView(view, ui.fonts(), actions); });
        EXPECT_EQ(actions.category, c.holds ? 3 : -1) << c.what;
        EXPECT_EQ(actions.tool, -1) << c.what;
    }
    // Nowhere near a widget: the world gets the click.
    ui.moveMouse(800.0f, 450.0f);
    bool holds = true;
    GodHudActions actions;
    ui.frame(0.016f, [&] { holds = drawGodHudView(GodHudView{}, ui.fonts(), actions); });
    EXPECT_FALSE(holds);
}

TEST(GodHudDraw, EveryCategoryShowsItsToolsUnderTheNotices) {
    // With the frozen notice, the tension bar past full, the stretch notice and
    // the orbit's bars up, at a small and a large display, each category's row
    // of tools lies where the layout puts it and every tool in it answers a click.
    for (const float H : {480.0f, 1440.0f}) {
        const float W = H * 16.0f / 9.0f, F = H / 900.0f;
        HeadlessUi ui(W, H);
        for (int category = 0; category < kGodCategories; ++category) {
            GodHudView view;
            view.category = category;
            view.tool = 0;
            view.timeMode = 2;
            view.orbiting = true;
            view.handActive = true;
            view.strain = 1.7f;
            view.maxRopesOnOnePerson = 3;
            const int n = godToolCount(category);
            ASSERT_GT(n, 0) << category;
            const GodHudRow row = godHudRow(W, H, n, 150.0f * F);
            const float y = H - 80.0f * F - 50.0f * F + 20.0f * F;  // the tool row's middle
            for (int tool = 0; tool < n; ++tool) {
                ui.moveMouse(row.left + float(tool) * (row.buttonWidth + 6.0f * F) + 0.5f * row.buttonWidth, y);
                GodHudActions actions;
                ui.setButton(false);
                ui.frame(0.016f, [&] { drawGodHudView(view, ui.fonts(), actions); });
                ui.setButton(true);
                ui.frame(0.016f, [&] { drawGodHudView(view, ui.fonts(), actions); });
                ui.setButton(false);
                ui.frame(0.016f, [&] { drawGodHudView(view, ui.fonts(), actions); });
                EXPECT_EQ(actions.tool, tool) << "category " << category << " at " << H;
                EXPECT_EQ(actions.category, -1) << "category " << category << " at " << H;
            }
        }
    }
}

TEST(GodHudDraw, TheFrozenNoticeStandsClearOfTheTopRowOfButtons) {
    // The time and cinema buttons run from 42 F to 80 F; the notice comes under them.
    const uint32_t notice = packColor(0.75f, 0.85f, 1, 0.95f);
    for (const float H : {720.0f, 900.0f}) {
        HeadlessUi ui(H * 16.0f / 9.0f, H);
        GodHudView view;
        view.timeMode = 2;
        GodHudActions actions;
        ui.frame(0.016f, [&] {
            drawGodHudView(view, ui.fonts(), actions);
            float top = 1e9f;
            ImGuiWindow* window = ImGui::FindWindowByName("##godhud");
            ASSERT_NE(window, nullptr);
            for (const ImDrawVert& v : window->DrawList->VtxBuffer)
                if (v.col == notice) top = std::min(top, v.pos.y);
            EXPECT_GE(top, 80.0f * H / 900.0f) << H;
        });
    }
}

TEST(GodHudDraw, AppearingLeavesTheFocusWhereItWas) {
    // A window the player is typing in keeps the keyboard when god mode comes
    // on and its HUD first shows, and stays in front of it.
    HeadlessUi ui(1600.0f, 900.0f);
    const auto other = [] {
        ImGui::SetNextWindowPos(ImVec2(600, 300));
        ImGui::SetNextWindowSize(ImVec2(200, 100));
        ImGui::Begin("other");
        ImGui::End();
    };
    ui.frame(0.016f, other);
    ImGuiWindow* window = ImGui::FindWindowByName("other");
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(ImGui::GetCurrentContext()->NavWindow, window);
    GodHudActions actions;
    for (int frame = 0; frame < 2; ++frame) {
        ui.frame(0.016f, [&] {
            other();
            drawGodHudView(GodHudView{}, ui.fonts(), actions);
        });
        EXPECT_EQ(ImGui::GetCurrentContext()->NavWindow, window) << "frame " << frame;
        ImGuiContext& g = *ImGui::GetCurrentContext();
        EXPECT_EQ(g.Windows.back(), window) << "frame " << frame;
    }
}
