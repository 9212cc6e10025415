// The challenges screen: progress shown against the goal, modifiers toggled bit
// by bit, skins chosen only when unlocked, and the whole screen with and
// without a statistics store.
#include <gtest/gtest.h>

#include <cmath>

#include "app/settings.h"
#include "app/stats_store.h"
#include "imgui.h"
#include "steam/Challenges.h"
#include "ui/headless_ui.h"
#include "ui/menus/ChallengesScreen.h"
#include "ui/menus/MenuState.h"

namespace {

// One row drawn at (10, 10) in a bare window, the mouse pressed and released
// over its check box or radio button when `click` (after a frame that lets the
// window be found under the mouse).
template <class Row>
bool clickRow(HeadlessUi& ui, bool click, Row row) {
    bool changed = false;
    ui.moveMouse(click ? 18.0f : -100.0f, 18.0f);
    for (const bool down : {false, true, false}) {
        ui.setButton(down && click);
        ui.frame(0.016f, [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(400, 200));
            ImGui::Begin("##rows", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            ImGui::SetCursorScreenPos(ImVec2(10, 10));
            changed |= row();
            ImGui::End();
        });
    }
    return changed;
}

}  // namespace

TEST(ChallengesScreen, ProgressIsShownUpToTheGoal) {
    struct Case {
        double progress, goal;
        float fraction;
        double shown;
        bool complete;
    };
    const Case cases[] = {
        {12.0, 10.0, 1.0f, 10.0, true},  {10.0, 10.0, 1.0f, 10.0, true},  {5.0, 10.0, 0.5f, 5.0, false},
        {0.0, 25.0, 0.0f, 0.0, false},   {NAN, 10.0, 0.0f, 0.0, false},   {-3.0, 10.0, 0.0f, -3.0, false},
    };
    for (const Case& c : cases) {
        const ChallengesScreen::ChallengeBar bar = ChallengesScreen::challengeBar(c.progress, c.goal);
        EXPECT_FLOAT_EQ(bar.fraction, c.fraction) << c.progress;
        EXPECT_DOUBLE_EQ(bar.shown, c.shown) << c.progress;
        EXPECT_EQ(bar.complete, c.complete) << c.progress;
    }
}

TEST(ChallengesScreen, AModifierToggleTouchesOnlyItsBit) {
    HeadlessUi ui;
    const int32_t unlocked = 0b1111;
    int mutators = 0b1011;
    // Mutator 1 unlocked and on: a click clears bit 1 alone, another sets it again.
    EXPECT_TRUE(clickRow(ui, true, [&] { return ChallengesScreen::mutatorRow(mutators, 1, unlocked); }));
    EXPECT_EQ(mutators, 0b1001);
    EXPECT_TRUE(clickRow(ui, true, [&] { return ChallengesScreen::mutatorRow(mutators, 1, unlocked); }));
    EXPECT_EQ(mutators, 0b1011);
    // A locked modifier is a line of text: a click changes nothing.
    EXPECT_FALSE(clickRow(ui, true, [&] { return ChallengesScreen::mutatorRow(mutators, 6, unlocked); }));
    EXPECT_EQ(mutators, 0b1011);
    // No click, no change.
    EXPECT_FALSE(clickRow(ui, false, [&] { return ChallengesScreen::mutatorRow(mutators, 0, unlocked); }));
    EXPECT_EQ(mutators, 0b1011);
}

TEST(ChallengesScreen, OnlyUnlockedSkinsCanBeChosenAndALockedChoiceStays) {
    HeadlessUi ui;
    const uint32_t unlocked = 0b101;  // skins 0 and 2
    int skin = 0;
    EXPECT_TRUE(clickRow(ui, true, [&] { return ChallengesScreen::skinRow(skin, 2, unlocked); }));
    EXPECT_EQ(skin, 2);
    EXPECT_FALSE(clickRow(ui, true, [&] { return ChallengesScreen::skinRow(skin, 5, unlocked); }));
    EXPECT_EQ(skin, 2);
    // A skin set while it was unlocked (or by hand) stays when it is locked now.
    skin = 7;
    for (int j = 0; j <= kWeaponSkinLast; ++j)
        EXPECT_FALSE(clickRow(ui, false, [&] { return ChallengesScreen::skinRow(skin, j, unlocked); }));
    EXPECT_EQ(skin, 7);
}

TEST(ChallengesScreen, DrawsWithAndWithoutStatistics) {
    HeadlessUi ui(1600.0f, 900.0f);
    StatsStore stats;
    stats.add("decapitaciones", 12);  // completes "Verdugo": its mutator is unlocked
    for (StatsStore* store : {static_cast<StatsStore*>(nullptr), &stats}) {
        MenuState menu;
        menu.stats = store;
        Settings settings;
        settings.mutators = 1;
        settings.weaponSkin = 11;
        bool changed = true;
        ui.frame(0.016f, [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(1600, 900));
            ImGui::Begin("##menu", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            changed = ChallengesScreen::draw(menu, settings, glm::vec2(100.0f, 200.0f), 1.0f, 1600.0f);
            ImGui::End();
        });
        EXPECT_FALSE(changed);
        EXPECT_EQ(settings.mutators, 1);
        EXPECT_EQ(settings.weaponSkin, 11);
    }
    EXPECT_EQ(unlockedMutators(StatsStore{}) & 1, 0);
    EXPECT_NE(unlockedMutators(stats) & 1, 0);
}
