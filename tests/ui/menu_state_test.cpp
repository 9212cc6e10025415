// The menu state's frame cycle: arrow navigation, result timing and the fade,
// the back key, and the thumbnail cache's loading budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/input_actions.h"
#include "app/settings.h"
#include "ui/headless_ui.h"
#include "ui/menus/MenuState.h"

namespace {

// One menu frame with n navigable widgets in a column off to the side.
int menuFrame(HeadlessUi& ui, MenuState& menu, int widgets, float dt = 0.05f) {
    int result = 0;
    ui.frame(dt, [&] {
        menu.beginFrame(dt);
        for (int i = 0; i < widgets; ++i) menu.selectable(i, 10.0f, 10.0f + 30.0f * float(i), 100.0f, 25.0f, nullptr);
        result = menu.endFrame();
    });
    return result;
}

// The alpha of the last rectangle the menu window drew (the black cover).
int lastCoverAlpha() {
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = data->CmdListsCount - 1; l >= 0; --l) {
        const ImDrawList* list = data->CmdLists[l];
        if (list->VtxBuffer.Size == 0) continue;
        return int(list->VtxBuffer.back().col >> 24);
    }
    return -1;
}

}  // namespace

TEST(MenuState, ArrowKeysWrapAColumnAndClampAGrid) {
    struct Case {
        int columns, widgets, start, key, expected;
    };
    const Case cases[] = {
        {1, 7, 0, GLFW_KEY_UP, 6},    {1, 7, 6, GLFW_KEY_DOWN, 0}, {1, 7, 3, GLFW_KEY_S, 4},
        {1, 7, 3, GLFW_KEY_RIGHT, 3},  // a column ignores left and right
        {3, 8, 6, GLFW_KEY_DOWN, 7},  {3, 8, 1, GLFW_KEY_UP, 0},   {3, 8, 7, GLFW_KEY_D, 7},
        {3, 8, 0, GLFW_KEY_A, 0},     {3, 8, 4, GLFW_KEY_LEFT, 3}, {3, 8, 2, GLFW_KEY_W, 0},
    };
    for (const Case& c : cases) {
        HeadlessUi ui;
        MenuState menu;
        menuFrame(ui, menu, c.widgets);  // the first frame sees the mouse "move" off screen
        menu.columns = c.columns;
        menu.selection = c.start;
        ui.pressKey(c.key);
        menuFrame(ui, menu, c.widgets);
        EXPECT_EQ(menu.selection, c.expected) << c.columns << " columns, from " << c.start << " key " << c.key;
        EXPECT_EQ(menu.keyboardMode, c.key != GLFW_KEY_RIGHT) << "an arrow key hands the selection to the keys";
    }
}

TEST(MenuState, SmallMouseJitterKeepsKeyboardMode) {
    HeadlessUi ui;
    MenuState menu;
    ui.moveMouse(800, 450);
    menuFrame(ui, menu, 3);
    menu.keyboardMode = true;
    ui.moveMouse(801, 451);  // two pixels
    menuFrame(ui, menu, 3);
    EXPECT_TRUE(menu.keyboardMode);
    ui.moveMouse(803, 452);  // three
    menuFrame(ui, menu, 3);
    EXPECT_FALSE(menu.keyboardMode);
}

TEST(MenuState, ResultsEndAtOnceOrAfterTheFade) {
    HeadlessUi ui;
    MenuState menu;
    // 15 (resume) ends in the frame that asks for it, under full black.
    int result = 0;
    ui.frame(0.1f, [&] {
        menu.beginFrame(0.1f);
        menu.requestResult(15);
        result = menu.endFrame();
    });
    EXPECT_EQ(result, 15);
    EXPECT_EQ(lastCoverAlpha(), 255);

    // 17 comes after 0.45 s; a request during the fade is ignored.
    ui.frame(0.1f, [&] {
        menu.beginFrame(0.1f);
        menu.requestResult(17);
        result = menu.endFrame();
    });
    EXPECT_EQ(result, 0);
    std::vector<int> results;
    for (int i = 0; i < 5; ++i) {
        ui.frame(0.1f, [&] {
            menu.beginFrame(0.1f);
            menu.requestResult(16);
            results.push_back(menu.endFrame());
        });
    }
    EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 17, 0})) << "fadeTime passes 0.45 in the fourth frame";
    EXPECT_EQ(menu.result, 16) << "the frame after 17 took the new request";
}

TEST(MenuState, TheMenuFadesInFromBlackDuringItsEntrance) {
    HeadlessUi ui;
    MenuState menu;
    menu.resetToTitle(true);
    menuFrame(ui, menu, 0, 0.01f);
    EXPECT_GT(lastCoverAlpha(), 240);
    for (int i = 1; i < 100; ++i) menuFrame(ui, menu, 0, 0.01f);
    EXPECT_GT(lastCoverAlpha(), 0) << "still dark at 1 s";
    for (int i = 0; i < 14; ++i) menuFrame(ui, menu, 0, 0.01f);
    EXPECT_EQ(lastCoverAlpha(), -1) << "clear after 1.125 s: nothing covers the display";
}

TEST(MenuState, TheBackKeyWaitsForTheScreenAndForKeyCaptures) {
    HeadlessUi ui;
    MenuState menu;
    menu.setScreen(2);
    std::vector<bool> seen;
    for (int frame = 0; frame < 5; ++frame) {  // 0.04 s each
        ui.pressKey(GLFW_KEY_ESCAPE);
        ui.frame(0.04f, [&] {
            menu.beginFrame(0.04f);
            seen.push_back(menu.backPressed());
            menu.endFrame();
        });
        ui.frame(0.0001f, [&] {  // the key goes up again
            menu.beginFrame(0.0001f);
            menu.endFrame();
        });
    }
    EXPECT_EQ(seen, (std::vector<bool>{false, false, false, true, true})) << "only past 0.15 s";
    menu.rebindAction = 4;
    ui.pressKey(GLFW_KEY_ESCAPE);
    bool back = true;
    ui.frame(0.05f, [&] {
        menu.beginFrame(0.05f);
        back = menu.backPressed();
        menu.endFrame();
    });
    EXPECT_FALSE(back) << "Escape belongs to the key capture";

    // A slow machine: the Escape that opened the screen is still down in the
    // screen's first frame, which alone lasts past 0.15 s.
    menu.rebindAction = -1;
    menu.setScreen(2);
    seen.clear();
    for (int frame = 0; frame < 2; ++frame) {
        ui.pressKey(GLFW_KEY_ESCAPE);
        ui.frame(0.5f, [&] {
            menu.beginFrame(0.5f);
            seen.push_back(menu.backPressed());
            menu.endFrame();
        });
        ui.frame(0.0001f, [&] {
            menu.beginFrame(0.0001f);
            menu.endFrame();
        });
    }
    EXPECT_EQ(seen, (std::vector<bool>{false, true})) << "the opening key is not a second press";
}

TEST(MenuState, ThumbnailsLoadFourAFrameAndFailuresAreRemembered) {
    HeadlessUi ui;
    MenuState menu;
    std::vector<std::string> loads;
    menu.thumbnailLoader = [&](const std::string& key) -> uint32_t {
        loads.push_back(key);
        return key == "roto" ? 0u : uint32_t(100 + loads.size());
    };
    const char* keys[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    std::vector<int> loadedPerFrame;
    for (int frame = 0; frame < 4; ++frame) {
        const size_t before = loads.size();
        int given = 0;
        ui.frame(0.05f, [&] {
            menu.beginFrame(0.05f);
            for (const char* key : keys) given += menu.thumbnail(key) != 0;
            menu.endFrame();
        });
        loadedPerFrame.push_back(int(loads.size() - before));
        if (frame == 0) {
            EXPECT_EQ(given, 4);
        }
        if (frame == 3) {
            EXPECT_EQ(given, 10);
        }
    }
    EXPECT_EQ(loadedPerFrame, (std::vector<int>{4, 4, 2, 0}));

    // A picture that fails is 0 from then on and never read again.
    for (int frame = 0; frame < 2; ++frame) {
        ui.frame(0.05f, [&] {
            menu.beginFrame(0.05f);
            EXPECT_EQ(menu.thumbnail("roto"), 0u);
            EXPECT_EQ(menu.thumbnail(""), 0u);
            EXPECT_EQ(menu.thumbnail(nullptr), 0u);
            menu.endFrame();
        });
    }
    EXPECT_EQ(std::count(loads.begin(), loads.end(), "roto"), 1);
}

TEST(MenuState, TheShellsOpenersSetTheScreenAndSelection) {
    HeadlessUi ui;
    MenuState menu;
    ui.moveMouse(300, 200);
    menuFrame(ui, menu, 6);
    menu.hoverAnims.fill(0.5f);
    menu.openScreenAt(2, 5);
    EXPECT_EQ(menu.screen, 2);
    EXPECT_EQ(menu.selection, 5);
    EXPECT_EQ(menu.hoverAnims[3], 0.0f);
    menuFrame(ui, menu, 6);
    EXPECT_TRUE(menu.keyboardMode) << "the mouse that did not move keeps the keys in charge";
    EXPECT_EQ(menu.selection, 5);

    menu.openCategory(3);
    EXPECT_EQ(menu.screen, 9);
    EXPECT_EQ(menu.category, 3);
    menu.customMapPath = "mapas/casa.txt";
    menu.mapIndex = 4;
    EXPECT_EQ(menu.selectedMapPath(), "mapas/casa.txt");
    EXPECT_EQ(menu.chosenMapIndex(), 4);
    menu.result = 17;
    menu.fadeTime = 0.2f;
    menu.resetToTop();
    EXPECT_EQ(menu.screen, 0);
    EXPECT_EQ(menu.result, 0) << "the buttons work again";
}

// Opening the Workshop browser again only changes the item shown; a key capture
// ends by storing the key, clearing the slot with 0, or by a cancel that keeps it.
TEST(MenuState, TheWorkshopOpenerAndTheEndOfAKeyCapture) {
    MenuState menu;
    menu.screenTime = 3.0f;
    menu.openWorkshopBrowser(-1);
    EXPECT_EQ(menu.screen, kMenuWorkshop);
    EXPECT_EQ(menu.screenTime, 0.0f);
    EXPECT_EQ(menu.workshopSelected, -1);
    menu.screenTime = 1.5f;
    menu.openWorkshopBrowser(1);
    EXPECT_EQ(menu.workshopSelected, 1);
    EXPECT_EQ(menu.screenTime, 1.5f) << "already showing: the screen goes on";

    struct Case {
        int action, slot, code;
        bool cancelled;
        int stored;  // in that slot afterwards
    } const cases[] = {
        {3, 1, 'K', false, 'K'},          // a new key
        {3, 0, 0, false, 0},              // Delete clears the slot
        {3, 1, 'J', true, -1},            // Escape keeps the old key
        {-1, 0, 'J', false, -1},          // no capture running: nothing
        {kActionCount, 0, 'J', false, -1},  // an action the table has not
    };
    for (const Case& c : cases) {
        Settings settings;
        settings.bindings[3] = {'A', 'B'};
        const BindingTable before = settings.bindings;
        menu.rebindAction = c.action;
        menu.rebindSlot = c.slot;
        EXPECT_EQ(menu.finishRebind(settings, c.code, c.cancelled), c.stored >= 0) << c.action << " " << c.code;
        EXPECT_EQ(menu.rebindAction, -1) << c.action << " " << c.code;
        BindingTable expected = before;
        if (c.stored >= 0) expected[size_t(c.action)][size_t(c.slot)] = c.stored;
        EXPECT_EQ(settings.bindings, expected) << c.action << " " << c.code;
    }
}

// A burst still flying when the menu hands its result over does not wait,
// frozen, for the next time a menu is drawn.
TEST(MenuState, AHandedOverResultTakesTheFlyingSplashesAlong) {
    HeadlessUi ui;
    MenuState menu;
    menuFrame(ui, menu, 3);
    menu.cursor.splashes.push_back({glm::vec2(50.0f), glm::vec2(0.0f), 10.0f, 0.0f});
    menu.requestResult(17);
    EXPECT_EQ(menuFrame(ui, menu, 3), 0);
    EXPECT_EQ(menu.cursor.splashes.size(), 1u) << "the burst flies during the fade";
    int result = 0;
    for (int i = 0; i < 12 && result == 0; ++i) result = menuFrame(ui, menu, 3);
    EXPECT_EQ(result, 17);
    EXPECT_TRUE(menu.cursor.splashes.empty());
}

// At a few frames a second the player sees a new page only after pressing: a
// press that fell on the frame the page changed and is let go over a widget of
// the new page is that widget's click. A press and release on one page is not
// turned into a click by sliding onto a widget, and a press made before the menu
// showed (in the game, before the pause) clicks nothing.
TEST(MenuState, APressAsThePageChangesClicksTheWidgetItIsLetGoOver) {
    const struct {
        const char* name;
        bool menuSawPress, pageChanged;
        bool want;
    } cases[] = {
        {"pressed as the page changed", true, true, true},
        {"pressed beside the widget on the same page", true, false, false},
        {"pressed before the menu showed", false, true, false},
    };
    for (const auto& c : cases) {
        HeadlessUi ui;
        MenuState menu;
        menuFrame(ui, menu, 1);
        ui.moveMouse(600.0f, 600.0f);  // away from the widget
        ui.setButton(true);
        ui.frame(0.5f, [&] {
            if (!c.menuSawPress) return;
            menu.beginFrame(0.5f);
            menu.selectable(0, 10.0f, 10.0f, 100.0f, 25.0f, nullptr);
            if (c.pageChanged) menu.setScreen(kMenuPlay);
            menu.endFrame();
        });
        if (!c.menuSawPress) menu.resetToTop();  // the pause opens with the button held
        ui.moveMouse(50.0f, 20.0f);
        ui.setButton(false);
        bool clicked = false;
        ui.frame(0.5f, [&] {
            menu.beginFrame(0.5f);
            clicked = menu.selectable(0, 10.0f, 10.0f, 100.0f, 25.0f, nullptr);
            menu.endFrame();
        });
        EXPECT_EQ(clicked, c.want) << c.name;
        // The press is spent: the next frame clicks nothing.
        ui.frame(0.5f, [&] {
            menu.beginFrame(0.5f);
            EXPECT_FALSE(menu.selectable(0, 10.0f, 10.0f, 100.0f, 25.0f, nullptr)) << c.name;
            menu.endFrame();
        });
    }
}
