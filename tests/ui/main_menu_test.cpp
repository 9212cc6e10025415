// The main menu: the card grid, a keyboard walk to a scenario, the screen
// flow of the back key, and every result code through a recording shell.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/menu_results.h"
#include "app/settings.h"
#include "editors/maps/MapDoc.h"
#include "ui/headless_ui.h"
#include "ui/menus/MainMenu.h"
#include "ui/menus/MenuState.h"

namespace {

struct Walk {
    HeadlessUi ui;
    MenuState menu;
    Settings settings;
    std::vector<int> results;

    Walk() {
        menu.thumbnailLoader = [](const std::string&) { return 0u; };
        ui.moveMouse(1500, 850);  // parked in a corner, away from every widget
    }
    int frame(float dt = 0.05f) {
        bool changed = false;
        int result = 0;
        ui.frame(dt, [&] { result = MainMenu::draw(menu, dt, settings, changed); });
        if (result != 0) results.push_back(result);
        return result;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // A key pressed for one frame (the next frame sees it up again).
    void press(int key) {
        ui.pressKey(key);
        frame();
    }
};

}  // namespace

TEST(MainMenuLayout, CardGridsFitTheDisplay) {
    struct Case {
        int screen, cards;
        float W, H;
        int columns, rows;
        bool backBelow;
    };
    const Case cases[] = {
        {1, 9, 1600, 900, 3, 3, true},  // play cards, 4 fit but 3 at most
        {1, 9, 800, 600, 3, 3, true},
        {1, 9, 1024, 1024, 2, 5, false},  // square: two columns, the back card in the spare cell
        {9, 8, 1600, 900, 4, 2, true},    // SANDBOX: two full rows of four
        {9, 3, 1600, 900, 4, 1, false},
        {8, 7, 1600, 900, 4, 2, false},  // god maps: back card in the fourth cell of row two
    };
    for (const Case& c : cases) {
        const MainMenu::CardLayout L = MainMenu::cardLayout(c.screen, c.cards, c.W, c.H);
        const float s = c.H / 900.0f;
        EXPECT_EQ(L.columns, c.columns) << c.screen << " at " << c.W << "x" << c.H;
        EXPECT_EQ(L.rows, c.rows) << c.screen;
        const float bottomOfCards = L.top + float(L.rows) * (L.height + L.gap) - L.gap;
        if (c.backBelow) {
            EXPECT_FLOAT_EQ(L.backPos.x, L.left);
            EXPECT_GT(L.backPos.y, bottomOfCards);
        } else {
            EXPECT_FLOAT_EQ(L.backPos.x, L.left + float(c.cards % c.columns) * (L.width + L.gap));
            EXPECT_FLOAT_EQ(L.backPos.y + L.backHeight, bottomOfCards) << "aligned to the cell's bottom";
        }
        // Everything stays above the bottom bar.
        EXPECT_LE(L.backPos.y + L.backHeight, c.H - 0.045f * c.H - 15.9f * s) << c.screen;
        EXPECT_LE(L.left + float(L.columns) * L.width + float(L.columns - 1) * L.gap, 0.055f * c.W + 0.89f * c.W + 0.01f);
    }
}

TEST(MainMenuLayout, TablesHoldEveryCard) {
    EXPECT_EQ(MainMenu::playCards().size(), 9u);
    EXPECT_EQ(MainMenu::listCards(0).size(), 3u);
    EXPECT_EQ(MainMenu::listCards(1).size(), 4u);
    EXPECT_EQ(MainMenu::listCards(2).size(), 8u);
    EXPECT_EQ(MainMenu::listCards(3).size(), 0u) << "built from the map files";
    EXPECT_EQ(MainMenu::listCards(4).size(), 3u);
    EXPECT_EQ(MainMenu::godMaps().size(), 7u);
    const int kinds[] = {19, 3, 1, 12, 5, 2, 13};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(MainMenu::godMapKind(i), kinds[i]);
    EXPECT_EQ(MainMenu::godMapKind(-3), 19);
    EXPECT_EQ(MainMenu::godMapKind(40), 13);
}

TEST(MainMenu, KeyboardWalkFromTheTitleToDemolition) {
    Walk walk;
    walk.frames(4);
    ASSERT_EQ(walk.menu.screen, 0);
    walk.press(GLFW_KEY_DOWN);  // keys take over the selection: RÉCORDS
    walk.press(GLFW_KEY_UP);    // JUGAR
    walk.press(GLFW_KEY_ENTER);
    walk.frames(8);  // the goo squeezes JUGAR and bursts
    ASSERT_EQ(walk.menu.screen, 1);
    walk.frames(10);  // the cards rise into place
    EXPECT_EQ(walk.menu.columns, 3);
    walk.press(GLFW_KEY_ENTER);  // SANDBOX is the first card
    walk.frames(8);
    ASSERT_EQ(walk.menu.screen, 9);
    ASSERT_EQ(walk.menu.category, 2);
    walk.frames(10);
    walk.press(GLFW_KEY_RIGHT);
    walk.frame();
    walk.press(GLFW_KEY_RIGHT);
    walk.frame();
    EXPECT_EQ(walk.menu.selection, 2);
    walk.press(GLFW_KEY_ENTER);  // DEMOLICIÓN
    walk.frames(7);
    EXPECT_EQ(walk.menu.result, 4) << "asked for, fading";
    EXPECT_TRUE(walk.results.empty());
    walk.frames(10);
    EXPECT_EQ(walk.results, (std::vector<int>{4}));
}

TEST(MainMenu, TheBackKeyWalksBackThroughTheLists) {
    Walk walk;
    walk.menu.openCategory(3);  // MIS MAPAS
    walk.frames(5);
    walk.press(GLFW_KEY_ESCAPE);
    EXPECT_EQ(walk.menu.screen, 9);
    EXPECT_EQ(walk.menu.category, 2) << "MIS MAPAS goes back to SANDBOX";
    walk.frame();
    walk.press(GLFW_KEY_ESCAPE);  // 0.1 s after the switch
    EXPECT_EQ(walk.menu.screen, 9) << "within 0.15 s of the switch Escape is ignored";
    EXPECT_EQ(walk.menu.category, 2);
    walk.frames(3);
    walk.press(GLFW_KEY_ESCAPE);
    EXPECT_EQ(walk.menu.screen, 1);
    walk.frames(4);
    walk.press(GLFW_KEY_ESCAPE);
    EXPECT_EQ(walk.menu.screen, 0);
    walk.frames(4);
    walk.press(GLFW_KEY_ESCAPE);
    EXPECT_EQ(walk.menu.screen, 0) << "the title screen ignores Escape";
    EXPECT_TRUE(walk.results.empty());

    // The screens drawn later still lead back.
    for (int screen : {2, 3, 4, 5}) {
        walk.menu.setScreen(screen);
        walk.frames(4);
        walk.press(GLFW_KEY_ESCAPE);
        EXPECT_EQ(walk.menu.screen, 0) << screen;
    }
    walk.menu.setScreen(7);
    walk.frames(4);
    walk.press(GLFW_KEY_ESCAPE);
    EXPECT_EQ(walk.menu.screen, 9);
    EXPECT_EQ(walk.menu.category, 0) << "the loadout goes back to the police operations";
}

TEST(MainMenu, MyMapsListsTheMapsFromItsFirstFrameAtAnyFrameRate) {
    // The list is read from disk on entering it: at two frames a second the
    // first frame's time alone is past any threshold of screen time.
    const size_t maps = std::min<size_t>(listMaps().size(), 11);
    ASSERT_GE(maps, 1u) << "the example map";
    for (const float dt : {1.0f / 60.0f, 0.5f}) {
        Walk walk;
        walk.menu.openCategory(3);
        walk.frame(dt);
        EXPECT_EQ(size_t(walk.menu.widgetCount), maps + 1) << "the maps and the back card at " << dt << " s frames";
        walk.frame(dt);
        EXPECT_EQ(size_t(walk.menu.widgetCount), maps + 1) << "kept after the first frame";
    }
}

namespace {

class RecordingShell final : public MenuShellActions {
public:
    std::string log;
    bool mapLoads = false;
    void startMode(int mapKind, bool waves) override { add("start " + std::to_string(mapKind) + (waves ? " olas" : "")); }
    void setRaidOptions(int a, int b, int c) override {
        add("squad " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
    }
    void setGodMode(bool on) override { add(on ? "god" : "no god"); }
    void setRobotMode(bool on) override { add(on ? "robot" : "no robot"); }
    void startDroneMission() override { add("drone"); }
    void openVoxelEditor() override { add("voxels"); }
    void openMapEditor() override { add("map editor"); }
    bool loadCustomMap(const std::string& path) override {
        add("load " + path);
        return mapLoads;
    }
    void releaseCursor() override { add("free cursor"); }
    void quit() override { add("quit"); }

private:
    void add(const std::string& entry) { log += (log.empty() ? "" : " | ") + entry; }
};

}  // namespace

TEST(MenuResults, EveryCodeReachesTheShell) {
    struct Case {
        int result;
        int mapIndex;
        bool mapLoads;
        const char* expected;
    };
    const Case cases[] = {
        {1, 0, false, "start 0"},
        {2, 0, false, "start 3"},
        {3, 0, false, "start 2"},
        {4, 0, false, "start 5"},
        {5, 0, false, "start 6"},
        {6, 0, false, "start 7 olas"},
        {7, 0, false, "squad 5 6 7 | start 8"},
        {8, 0, false, "squad 5 6 7 | start 9"},
        {9, 0, false, "start 10"},
        {10, 0, false, "start 11"},
        {11, 0, false, "start 1 olas"},
        {12, 0, false, "start 12 olas"},
        {13, 0, false, "squad 5 6 7 | start 4"},
        {14, 0, false, "voxels"},
        {17, 0, false, "quit"},
        {20, 6, false, "start 13 | god | free cursor"},
        {20, 99, false, "start 13 | god | free cursor"},  // the card index is clamped
        {21, 0, false, "start 19 | robot"},
        {21, -5, false, "start 19 | robot"},
        {22, 0, false, "start 13 | drone"},
        {23, 0, false, "map editor"},
        {24, 0, false, "load mapas/casa.txt"},  // a map that fails to load starts nothing
        {24, 0, true, "load mapas/casa.txt | start 14"},
        {25, 0, false, "start 15"},
        {26, 0, false, "start 16"},
        {27, 0, false, "start 17"},
        {28, 0, false, "start 18"},
        {29, 0, false, "start 19"},
        {30, 0, false, "start 20"},
        {31, 0, false, "start 21"},
        // The pause menu's codes and unknown ones do nothing here.
        {0, 0, false, ""},
        {15, 0, false, ""},
        {16, 0, false, ""},
        {18, 0, false, ""},
        {19, 0, false, ""},
        {32, 0, false, ""},
    };
    Settings settings;
    settings.swat0 = 5;
    settings.swat1 = 6;
    settings.swat2 = 7;
    for (const Case& c : cases) {
        MenuState menu;
        menu.mapIndex = c.mapIndex;
        menu.customMapPath = "mapas/casa.txt";
        RecordingShell shell;
        shell.mapLoads = c.mapLoads;
        actOnMenuResult(c.result, settings, menu, shell);
        EXPECT_EQ(shell.log, c.expected) << "result " << c.result;
    }
}

TEST(MenuResults, CardsAskForTheirCodesOrOpenTheirScreens) {
    Walk walk;
    struct Case {
        int screen, category, card;
        int expectScreen;  // -1: a result
        int expectResult;
    };
    const Case cases[] = {
        {1, 0, 2, 8, 0},    // MODO DIOS: the map choice
        {1, 0, 4, 9, 0},    // OPERACIONES POLICIALES: its list
        {1, 0, 3, -1, 6},   // ARENA GORE
        {1, 0, 5, -1, 22},  // DRON DE ATAQUE
        {1, 0, 7, -1, 31},  // MAR ABIERTO
        {1, 0, 8, -1, 28},  // CAZA
        {9, 0, 0, 7, 0},    // REDADA: the SWAT loadout
        {9, 2, 5, 9, 0},    // MIS MAPAS
        {9, 2, 6, -1, 23},  // EDITOR DE MAPAS
        {9, 2, 7, 10, 0},   // WORKSHOP
        {9, 4, 2, -1, 27},  // TRINCHERAS: NOCHE
        {8, 0, 6, -1, 20},  // ALDEA
    };
    for (const Case& c : cases) {
        walk.menu = MenuState{};
        walk.menu.thumbnailLoader = [](const std::string&) { return 0u; };
        walk.menu.category = c.category;
        walk.menu.setScreen(c.screen);
        walk.results.clear();
        walk.frames(12);
        walk.menu.keyboardMode = true;
        walk.menu.selection = c.card;
        walk.press(GLFW_KEY_ENTER);
        walk.frames(20);
        if (c.expectScreen >= 0) {
            EXPECT_EQ(walk.menu.screen, c.expectScreen) << c.screen << "/" << c.card;
        } else {
            EXPECT_EQ(walk.results, (std::vector<int>{c.expectResult})) << c.screen << "/" << c.card;
        }
    }
}

// A quick click on a slow frame reaches the menu as a button down in one
// frame and up in the next, often with the mouse moved there in that same
// frame: it must open the button under the mouse like a long press does.
TEST(MainMenu, AClickHeldForOneFrameOrManyOpensTheButtonUnderTheMouse) {
    struct Case {
        int heldFrames;
        bool arrivesWithTheClick;  // the mouse hovered JUGAR until the click's frame
    };
    const float x = 0.055f * 1600 + 120, y = 0.385f * 900 + 31;  // JUGAR; RÉCORDS is 66 px lower
    for (const Case c : {Case{1, false}, Case{2, false}, Case{6, false}, Case{1, true}, Case{2, true}}) {
        Walk walk;
        walk.frames(40);  // the entrance is over and the buttons joined the goo
        walk.ui.moveMouse(x, y);
        walk.frames(3);
        if (c.arrivesWithTheClick) walk.ui.moveMouse(x, y + 66);
        walk.ui.setButton(true);
        for (int i = 0; i < c.heldFrames; ++i) walk.frame(0.3f);
        walk.ui.setButton(false);
        for (int i = 0; i < 4; ++i) walk.frame(0.3f);
        EXPECT_EQ(walk.menu.screen, c.arrivesWithTheClick ? 4 : 1)
            << "button down for " << c.heldFrames << " frames, moved with the click " << c.arrivesWithTheClick;
    }
}
