// The editors' widget kit: the measuring pass advances the cursor exactly as
// the drawing pass and draws and hears nothing; disabled buttons and the
// selected grid cell never click.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio/Audio.h"
#include "imgui_internal.h"

#include "ui/UiDraw.h"
#include "ui/headless_ui.h"
#include "ui/kit/EditorKit.h"

namespace {

// Tests the editor widget kit by submitting real widgets to a headless ImGui window and reading
// back the cursor, vertex counts, hover id, clicks and sounds. KitFrame holds the state that
// outlives a frame, the animation values and the hovered id, while kit() builds a new Kit for each
// pass that points at it. A test places the mouse and button, opens the window inside
// HeadlessUi::frame, calls the widgets on that Kit and closes the window. The mouse must be set
// before the frame runs, since the frame copies it into ImGui as it begins.
struct KitFrame {
    std::array<float, 160> anims{};
    // -1 means that nothing is hovered; otherwise the tests expect a widget's id here.
    int hovered = -1;

    // Call it between beginWindow() and End(), because it takes the current window's draw list.
    // The Kit keeps pointers into this KitFrame, so it must not outlive it. The column runs from x
    // = 40 to 360, and y starts at top, so y - top is the advance.
    ui::Kit kit(bool visible, float top) {
        ui::Kit k;
        k.drawList = ImGui::GetWindowDrawList();
        k.fonts = &uiFonts();
        k.hoveredId = &hovered;
        k.anims = anims.data();
        k.animCount = int(anims.size());
        k.scale = 0.9f;
        k.dt = 1.0f / 60.0f;
        k.visible = visible;
        k.x = 40.0f;
        k.width = 320.0f;
        k.y = top;
        return k;
    }
};

// Leaves the window open, so each caller ends it with ImGui::End(). It sits at the origin without
// a title bar, so window and screen coordinates agree, and its 800 x 900 covers the whole kit
// column.
void beginWindow() {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(800, 900));
    ImGui::Begin("##kit", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
}

}  // namespace

TEST(EditorKit, TheMeasuringPassAdvancesLikeTheDrawingPassAndDrawsNothing) {
    static const char* const kLabels[] = {"Uno", "Dos", "Tres", "Cuatro", "Cinco"};
    static const uint32_t kSwatches[] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu, 0xFF000000u};
    char text[64] = "modelo";
    char notes[256] = "una nota";
    int choice = 1;
    const float s = 0.9f;
    // Advances are in pixels at scale 0.9. Five cells in three columns fill two rows: 2 * 39.6 +
    // 7.2 = 86.4. The text area's height is passed in pixels and is not scaled; only the space
    // after it is, giving 120 + 10.8 = 130.8.
    const struct {
        const char* name;
        std::function<void(ui::Kit&)> call;
        float expected;  // the advance; < 0: not checked against a formula
    } widgets[] = {
        {"button", [](ui::Kit& k) { k.button(1, "GUARDAR"); }, 52.0f * s},
        {"button without advance", [](ui::Kit& k) { k.button(2, "A", false, true, 150.0f, 40.0f, false); }, 0.0f},
        {"disabled button", [](ui::Kit& k) { k.button(3, "NO", false, false); }, 52.0f * s},
        {"grid 5 in 3", [&](ui::Kit& k) { k.choiceGrid(10, &choice, kLabels, 5, 3); }, 2.0f * 44.0f * s + 8.0f * s},
        {"grid with swatches", [&](ui::Kit& k) { k.choiceGrid(20, &choice, kLabels, 5, 5, kSwatches); }, 52.0f * s},
        {"text field", [&](ui::Kit& k) { k.textField("##nombre", text, sizeof text); }, 50.0f * s},
        {"text area", [&](ui::Kit& k) { k.textField("##notas", notes, sizeof notes, 120.0f); }, 120.0f + 12.0f * s},
        {"header", [](ui::Kit& k) { k.header("MATERIAL"); }, 32.0f * s},
        {"paragraph", [](ui::Kit& k) {
             k.paragraph("Un texto largo que ocupa varias lineas en la columna del editor, medido igual en las dos pasadas.",
                         packColor(0.78f, 0.74f, 0.74f, 1.0f), 16.0f);
         }, -1.0f},
        {"stepper", [](ui::Kit& k) { k.stepper(40, "0.050 m"); }, 54.0f * s},
    };

    HeadlessUi ui;
    // The mouse rests on the widgets, so the drawing pass has something to hover.
    ui.moveMouse(120.0f, 130.0f);
    for (const auto& w : widgets) {
        // New state for each widget, so no hover or animation carries over from the one before.
        KitFrame state;
        float measured = 0.0f, drawn = 0.0f;
        for (int frame = 0; frame < 2; ++frame) {
            ui.frame(1.0f / 60.0f, [&] {
                beginWindow();
                ImDrawList* draw = ImGui::GetWindowDrawList();
                // Both passes share this baseline: the count must still equal it after measuring
                // and exceed it after painting.
                const int vertices = draw->VtxBuffer.Size;
                // In the second frame the first frame's drawing pass may already have set the
                // hover, so the measuring pass is held to the value it found and not to -1.
                const int hoveredBefore = state.hovered;
                ui::Kit measure = state.kit(false, 100.0f);
                w.call(measure);
                measured = measure.y - 100.0f;
                EXPECT_EQ(draw->VtxBuffer.Size, vertices) << w.name << ": the measuring pass drew";
                EXPECT_EQ(state.hovered, hoveredBefore) << w.name << ": the measuring pass hovered";
                // Starts again from the same top as the measuring pass, so the two advances can be
                // compared directly.
                ui::Kit paint = state.kit(true, 100.0f);
                w.call(paint);
                drawn = paint.y - 100.0f;
                // Only the second frame has to add vertices; the first lets the new window and its
                // widgets settle.
                if (frame == 1) {
                    EXPECT_GT(draw->VtxBuffer.Size, vertices) << w.name << ": the drawing pass drew nothing";
                }
                ImGui::End();
            });
        }
        // Both values come from the second frame, as each frame overwrites them.
        EXPECT_FLOAT_EQ(measured, drawn) << w.name;
        if (w.expected >= 0.0f) {
            EXPECT_NEAR(drawn, w.expected, 1e-3f) << w.name;
        }
    }
}

TEST(EditorKit, TheMeasuringPassNeitherHoversNorClicks) {
    HeadlessUi ui;
    KitFrame state;
    bool clicked = false;
    // Over the button, which spans y = 100 to 139.6; the stepper starts lower, at 146.8.
    ui.moveMouse(100.0f, 120.0f);
    for (int frame = 0; frame < 4; ++frame) {
        // Up, down, down, up: a whole press and release, so a click would show whether it fired on
        // either edge.
        ui.setButton(frame == 1 || frame == 2);
        ui.frame(1.0f / 60.0f, [&] {
            beginWindow();
            ui::Kit measure = state.kit(false, 100.0f);
            clicked |= measure.button(1, "GUARDAR");
            // A step in either direction counts as a click here.
            clicked |= measure.stepper(5, "3") != 0;
            ImGui::End();
        });
    }
    EXPECT_FALSE(clicked);
    EXPECT_EQ(state.hovered, -1);
    // Slot 1 goes with the button's id 1: measuring must not start its hover animation either.
    EXPECT_EQ(state.anims[1], 0.0f);
}

TEST(EditorKit, DisabledButtonsAndTheSelectedCellNeverClick) {
    static const char* const kLabels[] = {"A", "B", "C"};
    HeadlessUi ui;
    const struct {
        const char* name;
        bool enabled;
        int gridCell;  // −1: the button; else the grid cell under the mouse
        bool clicks;
    } cases[] = {
        {"enabled button", true, -1, true},
        {"disabled button", false, -1, false},
        {"another cell", true, 2, true},
        {"the selected cell", true, 0, false},
    };
    for (const auto& c : cases) {
        KitFrame state;
        // Cell 0 starts out selected, which makes it the cell that must not answer.
        int selected = 0;
        int clicks = 0;
        // Cells of the 3-column grid at 0.9: 100.4 wide with 5.4 gaps, from y = 100.
        const float x = c.gridCell < 0 ? 200.0f : 40.0f + float(c.gridCell) * (320.0f - 2.0f * 5.4f) / 3.0f + float(c.gridCell) * 5.4f + 20.0f;
        // For cell 2 the x is 40 + 206.13 + 10.8 + 20 = 276.93, which is 20 px inside its left
        // edge; for cell 0 it is 60.
        ui.moveMouse(x, 115.0f);
        for (int frame = 0; frame < 4; ++frame) {
            // One frame of hovering, one pressed, two released. The later frames would expose a
            // click that is reported twice.
            ui.setButton(frame == 1);
            ui.frame(1.0f / 60.0f, [&] {
                beginWindow();
                ui::Kit k = state.kit(true, 100.0f);
                if (c.gridCell < 0) clicks += k.button(1, "PROBAR", false, c.enabled) ? 1 : 0;
                else clicks += k.choiceGrid(10, &selected, kLabels, 3, 3) ? 1 : 0;
                ImGui::End();
            });
        }
        EXPECT_EQ(clicks, c.clicks ? 1 : 0) << c.name;
        if (!c.enabled) {
            EXPECT_EQ(state.hovered, -1) << "a disabled button never counts as hovered";
        }
        if (c.gridCell >= 0) {
            // A cell that does not click must also leave the caller's selection at 0.
            EXPECT_EQ(selected, c.clicks ? c.gridCell : 0) << c.name;
        }
    }
}

TEST(EditorKit, AHeldStepperArrowRepeats) {
    HeadlessUi ui;
    KitFrame state;
    int steps = 0;
    ui.moveMouse(40.0f + 320.0f - 10.0f, 115.0f);  // on "+"
    for (int frame = 0; frame < 91; ++frame) {  // over it, then 1.5 s held
        // The first frame only hovers; the other 90 hold the button, 90 / 60 = 1.5 s.
        ui.setButton(frame > 0);
        ui.frame(1.0f / 60.0f, [&] {
            beginWindow();
            ui::Kit k = state.kit(true, 100.0f);
            // The result is signed, so steps from the wrong arrow would lower the sum and fail the
            // check below.
            steps += k.stepper(5, "7");
            ImGui::End();
        });
    }
    EXPECT_GT(steps, 3) << "holding keeps stepping after the repeat delay";
    EXPECT_EQ(state.hovered, 6) << "the right arrow takes the id + 1";
}

TEST(EditorKit, SoundsFollowTheMouseAndNeverTheMeasuringPass) {
    HeadlessUi ui;
    KitFrame state;
    Audio audio;
    std::vector<std::pair<Sfx, float>> played;
    // Records each sound's id and volume in order; position and the last flag are ignored.
    audio.hook = [&](Sfx id, std::optional<glm::vec3>, float volume, bool) { played.emplace_back(id, volume); };
    const auto frame = [&](bool draw) {
        ui.frame(1.0f / 60.0f, [&] {
            beginWindow();
            ui::Kit k = state.kit(draw, 100.0f);
            // kit() sets no audio, so it is attached here for both kinds of pass.
            k.audio = &audio;
            k.button(1, "UNO");
            k.button(2, "DOS");
            ImGui::End();
        });
    };
    ui.moveMouse(150.0f, 120.0f);  // on "UNO" (100 .. 139.6)
    frame(false);
    frame(false);
    EXPECT_TRUE(played.empty()) << "measuring";
    // Two frames on the same button must give one hover sound, not one per frame.
    frame(true);
    frame(true);
    ui.moveMouse(150.0f, 165.0f);  // on "DOS" (146.8 .. 186.4)
    frame(true);
    frame(true);
    // Four drawn frames, two buttons entered, two sounds. The ASSERT also protects the indexing
    // that follows.
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].first, Sfx::ui_hover);
    EXPECT_FLOAT_EQ(played[0].second, 0.4f);
    EXPECT_EQ(state.hovered, 2);
    ui.setButton(true);
    frame(true);
    ui.setButton(false);
    frame(true);
    // Press and release together add one sound only.
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[2].first, Sfx::ui_click);
    EXPECT_FLOAT_EQ(played[2].second, 0.8f);
}

// On a small display the body font with its padding is taller than the field:
// the text shrinks to the field's inner height (never grows past the font)
// and nothing it draws leaves the box, in one line or several.
TEST(EditorKit, ATextFieldKeepsItsTextInsideItsBox) {
    // The expected text height is the smaller of 22 * scale and the 24 px body font. At 0.2 it is
    // 4.4; at 1.2 the field would allow 26.4, so the font stays at 24.
    const struct {
        float scale;
        float textPx;  // the text height inside the field
    } cases[] = {
        {0.2f, 22.0f * 0.2f},  // the 320 x 180 captures
        {0.5f, 22.0f * 0.5f},
        {1.0f, 22.0f},
        {1.2f, 24.0f},  // room to spare: the body font as it is
    };
    // Checks the vertices from index from onwards, so what was drawn before the field is left out.
    const auto inside = [](const ImDrawList* draw, int from, ImVec2 lo, ImVec2 hi) {
        for (int i = from; i < draw->VtxBuffer.Size; ++i) {
            const ImVec2 p = draw->VtxBuffer[i].pos;
            // One pixel of slack: the outline's antialiased fringe.
            if (p.x < lo.x - 1.01f || p.x > hi.x + 1.01f || p.y < lo.y - 1.01f || p.y > hi.y + 1.01f) return false;
        }
        return true;
    };
    for (const auto& c : cases) {
        HeadlessUi ui;
        KitFrame state;
        char name[64] = "un nombre de mapa bastante largo para la columna del editor";
        char notes[256] = "una nota";
        for (int frame = 0; frame < 2; ++frame) {
            ui.frame(1.0f / 60.0f, [&] {
                beginWindow();
                ImDrawList* draw = ImGui::GetWindowDrawList();
                const float fontBefore = ImGui::GetFontSize();
                ui::Kit k = state.kit(true, 100.0f);
                // Replaces kit()'s 0.9 and 320 before any widget reads them.
                k.scale = c.scale;
                k.width = 200.0f * c.scale;

                const int vertices = draw->VtxBuffer.Size;
                k.textField("##nombre", name, sizeof name);
                const ImVec2 lo(k.x, 100.0f), hi(k.x + k.width, 100.0f + 38.0f * c.scale);
                EXPECT_TRUE(inside(draw, vertices, lo, hi)) << c.scale << ": one line";
                // Reads the last submitted item, so it must directly follow the text field. The 16
                // * scale is the vertical padding: at 0.2, 4.4 + 3.2 = 7.6, exactly the 38 * 0.2
                // box.
                EXPECT_NEAR(ImGui::GetItemRectSize().y, c.textPx + 16.0f * c.scale, 1e-3f) << c.scale;
                EXPECT_FLOAT_EQ(ImGui::GetFontSize(), fontBefore) << c.scale << ": the window's font is restored";

                // The area begins where the first field left the cursor.
                const float top = k.y, areaH = 76.0f * c.scale;
                k.textField("##notas", notes, sizeof notes, areaH);
                // ImGui puts a multi-line input in a child window with its own draw list, so its
                // text never shows in draw. The child is found by its parent and by the label
                // within its name.
                ImGuiWindow* area = nullptr;
                for (ImGuiWindow* w : GImGui->Windows) {
                    if (w->ParentWindow == ImGui::GetCurrentWindow() && std::strstr(w->Name, "##notas") != nullptr) area = w;
                }
                ASSERT_NE(area, nullptr);
                if (frame == 1) {
                    EXPECT_GT(area->DrawList->VtxBuffer.Size, 0) << c.scale;
                    // Starts at 0 because the child's list holds nothing but this area.
                    EXPECT_TRUE(inside(area->DrawList, 0, ImVec2(k.x, top), ImVec2(k.x + k.width, top + areaH)))
                        << c.scale << ": several lines";
                }
                ImGui::End();
            });
        }
    }
}
