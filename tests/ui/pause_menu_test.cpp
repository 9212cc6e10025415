// The pause menu's keys and codes, the options screen's values and its key
// capture, as a player meets them through the headless UI.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "app/pause_results.h"
#include "app/settings.h"
#include "ui/headless_ui.h"
#include "ui/menus/MenuState.h"
#include "ui/menus/OptionsScreen.h"
#include "ui/menus/PauseMenu.h"

namespace {

struct Paused {
    HeadlessUi ui;
    MenuState menu;
    Settings settings;
    std::vector<int> results;
    bool changed = false;

    Paused() {
        ui.moveMouse(1500, 850);  // parked away from every widget
        menu.resetToTop();        // what opening the pause does
    }
    int frame(float dt = 0.05f) {
        int result = 0;
        ui.frame(dt, [&] { result = PauseMenu::draw(menu, dt, settings, changed); });
        if (result != 0) results.push_back(result);
        return result;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // A key down for one frame, then up for one (the result of the first frame).
    int press(int key) {
        ui.pressKey(key);
        const int result = frame();
        frame();
        return result;
    }
};

}  // namespace

TEST(PauseMenu, EscapeResumesInTheSameFrameOnlyFromTheButtonColumn) {
    Paused p;
    // The Escape that opened the pause is still down in the first frame: it must not close it.
    EXPECT_EQ(p.press(GLFW_KEY_ESCAPE), 0);
    p.frames(4);
    EXPECT_EQ(p.press(GLFW_KEY_ESCAPE), PauseMenu::kResume) << "no fade for resuming";

    // On the options Escape goes back to the buttons; during a key capture it does neither.
    p.menu.resetToTop();
    p.menu.setScreen(kMenuOptions);
    p.frames(4);
    p.menu.rebindAction = 3;
    EXPECT_EQ(p.press(GLFW_KEY_ESCAPE), 0);
    EXPECT_EQ(p.menu.screen, kMenuOptions);
    p.menu.rebindAction = -1;
    EXPECT_EQ(p.press(GLFW_KEY_ESCAPE), 0);
    EXPECT_EQ(p.menu.screen, kMenuTitle);
    EXPECT_EQ(p.press(GLFW_KEY_ESCAPE), 0) << "the screen was just shown";
    p.frames(4);
    EXPECT_EQ(p.press(GLFW_KEY_ESCAPE), PauseMenu::kResume);
}

TEST(PauseMenu, TheLanguageListOpensAndEscapeClosesOnlyTheList) {
    // A click anywhere on the first row's control opens its list, at 60 and at
    // 2 frames a second; Escape then closes the list and leaves the options open.
    const float y = 0.3f * 900.0f + 14.0f;
    for (const float dt : {1.0f / 60.0f, 0.5f}) {
        for (const float x : {400.0f, 600.0f}) {
            Paused p;
            p.menu.setScreen(kMenuOptions);
            p.ui.moveMouse(x, y);
            for (int i = 0; i < 4; ++i) p.frame(dt);
            p.ui.setButton(true);
            p.frame(dt);
            p.ui.setButton(false);
            bool open = false;
            p.ui.frame(dt, [&] {
                PauseMenu::draw(p.menu, dt, p.settings, p.changed);
                open = ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId);
            });
            EXPECT_TRUE(open) << "clicked at x " << x << ", " << dt << " s frames";
            p.ui.pressKey(GLFW_KEY_ESCAPE);
            p.ui.frame(dt, [&] { PauseMenu::draw(p.menu, dt, p.settings, p.changed); });
            p.ui.frame(dt, [&] {
                PauseMenu::draw(p.menu, dt, p.settings, p.changed);
                open = ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId);
            });
            EXPECT_FALSE(open) << "Escape closes the list";
            EXPECT_EQ(p.menu.screen, kMenuOptions) << "and nothing else";
            EXPECT_EQ(p.settings.language, Settings{}.language);
        }
    }
}

TEST(PauseMenu, MainMenuPressedTwiceWithinTheFadeReturnsOnce) {
    Paused p;
    p.frames(4);
    for (int i = 0; i < 5; ++i) p.press(GLFW_KEY_DOWN);
    ASSERT_EQ(p.menu.selection, 5);
    p.press(GLFW_KEY_ENTER);
    p.frames(8);  // the goo squeezes the button and bursts
    ASSERT_EQ(p.menu.result, PauseMenu::kMainMenu);
    p.press(GLFW_KEY_ENTER);
    p.press(GLFW_KEY_ESCAPE);  // nor can Escape's resume slip in during the fade
    p.frames(20);
    EXPECT_EQ(p.results, (std::vector<int>{PauseMenu::kMainMenu}));
}

TEST(PauseMenu, ButtonsOpenTheirScreensAndTheCharacterShowsWithoutTitle) {
    Paused p;
    p.frames(4);
    for (int i = 0; i < 4; ++i) p.press(GLFW_KEY_DOWN);
    p.press(GLFW_KEY_ENTER);
    p.frames(8);
    EXPECT_EQ(p.menu.screen, kMenuOptions);
    p.menu.resetToTop();
    p.menu.openScreenAt(kMenuCharacter, 0);
    p.frames(3);
    EXPECT_TRUE(p.menu.isCharacterScreen());
    EXPECT_TRUE(p.results.empty());
}

TEST(PauseResults, WhatEachCodeDoesToTheGame) {
    struct Case {
        int code;
        bool testRun, godMode, envDrawn;
        PauseOutcome want;
    };
    const Case cases[] = {
        {15, false, false, false, {true, true}},
        {15, true, false, false, {true, false}},   // test runs never take the mouse
        {15, false, true, false, {true, false}},   // god mode holds it with the right button
        {16, false, false, false, {false, false, true}},
        {17, false, false, false, {false, false, false, true}},
        {18, false, false, true, {true, false, false, false, true}},
        {18, false, false, false, {true, true}},  // no panel drawn: the game goes on
        {19, false, false, false, {true, false, false, false, false, true}},
        {0, false, false, false, {}},
        {4, false, false, false, {}},  // a main-menu code means nothing here
    };
    for (const Case& c : cases) {
        const PauseOutcome o = pauseOutcome(c.code, c.testRun, c.godMode, c.envDrawn);
        EXPECT_EQ(o.closePause, c.want.closePause) << c.code;
        EXPECT_EQ(o.captureMouse, c.want.captureMouse) << c.code << " test " << c.testRun << " god " << c.godMode;
        EXPECT_EQ(o.backToMenu, c.want.backToMenu) << c.code;
        EXPECT_EQ(o.quit, c.want.quit) << c.code;
        EXPECT_EQ(o.openEnvironment, c.want.openEnvironment) << c.code;
        EXPECT_EQ(o.photoMode, c.want.photoMode) << c.code;
    }
}

TEST(OptionsScreen, RenderScaleMovesInStepsOfFive) {
    const struct {
        int slider;
        float stored;
    } cases[] = {{73, 0.70f}, {100, 1.0f}, {25, 0.25f}, {5, 0.25f}, {26, 0.25f}, {99, 0.95f}, {130, 1.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(OptionsScreen::renderScaleFromSlider(c.slider), c.stored) << c.slider;
    EXPECT_EQ(OptionsScreen::renderScaleSlider(0.7f), 70);
    EXPECT_EQ(OptionsScreen::renderScaleSlider(0.1f), 25);
    EXPECT_EQ(OptionsScreen::renderScaleSlider(std::numeric_limits<float>::quiet_NaN()), 100);
}

TEST(OptionsScreen, StoredValuesOutsideAListAreNoCurrentItem) {
    EXPECT_EQ(OptionsScreen::comboItem(-1, -1, 4), 0);  // automatic language
    EXPECT_EQ(OptionsScreen::comboItem(2, -1, 4), 3);
    EXPECT_EQ(OptionsScreen::comboItem(3, -1, 4), -1);
    EXPECT_EQ(OptionsScreen::comboItem(-7, -1, 4), -1);
    EXPECT_EQ(OptionsScreen::comboItem(4, 0, 4), -1);  // gore
    EXPECT_EQ(OptionsScreen::comboItem(1 << 30, 0, 3), -1);

    // A damaged profile draws without touching anything and reports no change.
    Paused p;
    p.settings.language = 99;
    p.settings.gore = -5;
    p.settings.damage = 7;
    p.settings.display = 42;
    p.settings.renderScale = -3.0f;
    p.menu.setScreen(kMenuOptions);
    p.menu.setScroll(2000.0f);
    p.frames(3);
    EXPECT_FALSE(p.changed);
    EXPECT_EQ(p.settings.language, 99);
    EXPECT_EQ(p.settings.display, 42);
}

TEST(OptionsScreen, AKeyButtonStartsACaptureWithoutReportingAChange) {
    Paused p;
    p.menu.setScreen(kMenuOptions);
    p.menu.setScroll(2000.0f);  // the key rows
    p.frames(3);
    // Find a key button by walking the mouse down the second key column until a click starts a capture.
    const float s = 900.0f / 900.0f;
    const float x = 0.055f * 1600.0f + 4.0f + 265.0f * s + 40.0f;
    bool started = false;
    for (float y = 0.3f * 900.0f + 20.0f; y < 0.3f * 900.0f + 430.0f && !started; y += 12.0f) {
        p.ui.moveMouse(x, y);
        p.frame();
        p.ui.setButton(true);
        p.frame();
        p.ui.setButton(false);
        p.frame();
        started = p.menu.rebindAction >= 0;
        EXPECT_FALSE(p.changed);
    }
    ASSERT_TRUE(started);
    EXPECT_EQ(p.menu.rebindSlot, 0);
    // While it runs the menu's back key does nothing.
    p.press(GLFW_KEY_ESCAPE);
    EXPECT_EQ(p.menu.screen, kMenuOptions);
}

// On the options screen the keys alone open the Language list and choose from
// it, at 60 and at 2 frames a second: Up to the first row, Enter or Space opens
// the list, Down walks from the automatic entry to Spanish, Enter or Space picks
// it; opened again, the keys start from the language shown. The menu's own key navigation stays out of the way (the back button is
// not taken by the Enter that picks).
TEST(PauseMenu, TheLanguageListOpensAndChoosesByTheKeys) {
    for (const float dt : {1.0f / 60.0f, 0.5f}) {
        for (const int confirm : {GLFW_KEY_ENTER, GLFW_KEY_SPACE}) {
            SCOPED_TRACE(std::to_string(dt) + " s frames, key " + std::to_string(confirm));
            Paused p;
            p.ui.mapNavigationKeys();
            p.ui.beforeNewFrame = [&p] { setWidgetKeys(p.menu.widgetKeys()); };
            p.menu.setScreen(kMenuOptions);
            for (int i = 0; i < 4; ++i) p.frame(dt);
            const auto tap = [&](int key) {
                p.ui.pressKey(key);
                p.frame(dt);
                p.frame(dt);
            };
            for (int i = 0; i < 3; ++i) tap(GLFW_KEY_UP);
            tap(confirm);
            bool open = false;
            p.ui.frame(dt, [&] {
                PauseMenu::draw(p.menu, dt, p.settings, p.changed);
                open = ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId);
            });
            ASSERT_TRUE(open) << "the keys open the list";
            EXPECT_EQ(p.settings.language, -1) << "opening chooses nothing";
            tap(GLFW_KEY_DOWN);
            p.ui.pressKey(confirm);
            bool changed = false;
            p.ui.frame(dt, [&] {
                PauseMenu::draw(p.menu, dt, p.settings, p.changed);
                changed |= p.changed;
            });
            for (int i = 0; i < 2; ++i) {
                p.frame(dt);
                changed |= p.changed;
            }
            EXPECT_EQ(p.settings.language, 0) << "Spanish, the item under the keys";
            EXPECT_TRUE(changed) << "reported as a change";
            EXPECT_EQ(p.menu.screen, kMenuOptions) << "the pick is not the back button's";
            // Opened again, the keys start from the language shown: one Down is English.
            tap(confirm);
            tap(GLFW_KEY_DOWN);
            tap(confirm);
            EXPECT_EQ(p.settings.language, 1);
            setWidgetKeys(false);
        }
    }
}
