// The arsenal overlay and the health panel as a player meets them through the
// headless UI: dragging a card onto a number-key box, right clicks, double
// clicks, and treatment cards pressed through the goo cursor.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "player/PlayerHealth.h"
#include "ui/headless_ui.h"
#include "ui/hud/HealthPanel.h"
#include "ui/menus/ArsenalRules.h"
#include "ui/menus/ArsenalScreen.h"
#include "weapons/Accessory.h"
#include "world/World.h"

namespace {

std::string scratchFile(const char* name) {
    return (std::filesystem::temp_directory_path() / ("ts_arsenal_" + std::to_string(::getpid()) + "_" + name)).string();
}

// A 1500 × 900 display: scale 1, five card columns.
struct Arsenal {
    HeadlessUi ui{1500.0f, 900.0f};
    World world;
    ArsenalScreen screen;
    bool open = true;
    float time = 0.0f;

    Arsenal() {
        screen.loadoutFile = scratchFile("loadout.txt");
        screen.attachmentsFile = scratchFile("accesorios.txt");
        std::remove(screen.loadoutFile.c_str());
        world.weapons.ownedWeapons.fill(true);
        world.weapons.weaponSlots = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    }
    ~Arsenal() {
        std::remove(screen.loadoutFile.c_str());
        std::remove(screen.attachmentsFile.c_str());
    }
    void frame(float dt = 0.05f) {
        time += dt;
        ui.frame(dt, [&] { screen.draw(world, &open, time, dt); });
    }
    // The centre of weapon's card on tab 0 with the grid unscrolled.
    ImVec2 card(int weapon) const {
        const arsenal::TabList list = arsenal::tabList(0, arsenal::registryCategories());
        int i = 0;
        while (i < int(list.weapons.size()) && list.weapons[size_t(i)] != weapon) ++i;
        const float cardW = (946.0f - 40.0f) / 5.0f, cardH = cardW / 1.6f + 26.0f;
        return ImVec2(60.0f + float(i % 5) * (cardW + 10.0f) + cardW * 0.5f,
                      128.5f + 5.0f + float(i / 5) * (cardH + 10.0f) + cardH * 0.5f);
    }
    static ImVec2 box(int slot) {
        const float boxW = (946.0f - 80.0f) / 9.0f;
        return ImVec2(60.0f + float(slot) * (boxW + 10.0f) + boxW * 0.5f, 845.5f - 46.0f);
    }
    bool loadoutSaved() const { return std::filesystem::exists(screen.loadoutFile); }
};

}  // namespace

TEST(ArsenalScreen, DragACardOntoABoxAndRightClickABox) {
    Arsenal a;
    a.frame();
    // Press on the pistol's card, move past the drag threshold, release over box 9.
    const ImVec2 from = a.card(0);
    a.ui.moveMouse(from.x, from.y);
    a.frame();
    a.ui.setButton(true);
    a.frame();
    EXPECT_EQ(a.screen.selectedWeapon, 0);
    a.ui.moveMouse(from.x + 20.0f, from.y);
    a.frame();
    EXPECT_EQ(a.screen.dragged, 0);
    const ImVec2 to = Arsenal::box(8);
    a.ui.moveMouse(to.x, to.y);
    a.frame();
    EXPECT_FALSE(a.loadoutSaved()) << "nothing changes before the release";
    a.ui.setButton(false);
    a.frame();
    EXPECT_EQ(a.screen.dragged, -1);
    EXPECT_EQ(a.world.weapons.weaponSlots, (std::array<int, 9>{-1, 1, 2, 3, 4, 5, 6, 7, 0}));
    EXPECT_TRUE(a.loadoutSaved());

    // A right click on the empty first box changes and saves nothing; on a filled one it empties it.
    std::remove(a.screen.loadoutFile.c_str());
    auto rightClick = [&](int slot) {
        const ImVec2 p = Arsenal::box(slot);
        a.ui.moveMouse(p.x, p.y);
        a.frame();
        ImGui::GetIO().MouseDown[1] = true;
        a.frame();
        ImGui::GetIO().MouseDown[1] = false;
        a.frame();
    };
    rightClick(0);
    EXPECT_FALSE(a.loadoutSaved());
    rightClick(3);
    EXPECT_EQ(a.world.weapons.weaponSlots[3], -1);
    EXPECT_TRUE(a.loadoutSaved());
}

TEST(ArsenalScreen, ACardScrolledPastTheGridDoesNotTakeTheBoxesClicks) {
    Arsenal a;
    a.frame();
    // Scrolled so the fifth row of cards runs 16 pixels past the grid, over the top of the boxes.
    a.screen.scroll = a.screen.scrollTarget = 100.0f;
    a.frame();
    a.screen.selectedWeapon = 2;
    a.ui.moveMouse(Arsenal::box(0).x, 753.5f + 8.0f);
    a.frame();
    a.ui.setButton(true);  // a press on the pistol's box selects the pistol
    a.frame();
    a.ui.setButton(false);
    a.frame();
    EXPECT_EQ(a.screen.selectedWeapon, 0);
    ImGui::GetIO().MouseDown[1] = true;  // and a right click empties it
    a.frame();
    ImGui::GetIO().MouseDown[1] = false;
    a.frame();
    EXPECT_EQ(a.world.weapons.weaponSlots[0], -1);
    EXPECT_TRUE(a.loadoutSaved());
}

// Stepping an accessory row fits the next choice, wraps round to none, and
// saves the accessory file at once.
TEST(ArsenalScreen, AccessoryArrowsFitTheNextChoiceAndSaveIt) {
    Arsenal a;
    std::remove(a.screen.attachmentsFile.c_str());
    auto muzzle = [](const char* key) {
        Accessory m;
        m.key = m.name = key;
        m.type = 0;
        return m;
    };
    a.world.accessories = {muzzle("silenciador"), muzzle("freno")};
    a.screen.selectedWeapon = 2;  // the rifle takes a muzzle device
    a.frame();
    // Find the muzzle row's ">" down the details column's right edge by its hover.
    const float x = 1440.0f - 18.0f - 15.0f;
    float arrowY = -1.0f;
    for (float y = 300.0f; y < 880.0f && arrowY < 0.0f; y += 4.0f) {
        a.ui.moveMouse(x, y);
        a.frame();
        if (a.screen.hoveredId == 41) arrowY = y;
    }
    ASSERT_GT(arrowY, 0.0f) << "no muzzle row";
    const auto click = [&] {
        a.ui.setButton(true);
        a.frame();
        a.ui.setButton(false);
        a.frame();
    };
    const int expected[] = {0, 1, -1};  // none, then each muzzle, then none again
    for (int fitted : expected) {
        std::remove(a.screen.attachmentsFile.c_str());
        click();
        EXPECT_EQ(a.world.attachmentIndex(2, 0), fitted);
        EXPECT_TRUE(std::filesystem::exists(a.screen.attachmentsFile)) << "after fitting " << fitted;
    }
}

TEST(ArsenalScreen, DoubleClickEquipsOnlyAnOwnedWeapon) {
    Arsenal a;
    a.world.weapons.weaponId = 0;
    a.world.weapons.ownedWeapons[1] = false;
    a.frame();
    auto doubleClick = [&](int weapon) {
        const ImVec2 p = a.card(weapon);
        a.ui.moveMouse(p.x, p.y);
        a.frame(0.02f);
        for (int i = 0; i < 2; ++i) {
            a.ui.setButton(true);
            a.frame(0.02f);
            a.ui.setButton(false);
            a.frame(0.02f);
        }
    };
    doubleClick(1);
    EXPECT_EQ(a.screen.selectedWeapon, 1) << "a click still selects it";
    EXPECT_EQ(a.world.weapons.weaponId, 0);
    doubleClick(2);
    EXPECT_EQ(a.world.weapons.weaponId, 2);
    EXPECT_TRUE(a.open);
    EXPECT_FALSE(a.loadoutSaved()) << "equipping changes no slot";
}

TEST(ArsenalScreen, OpeningStartsOnAllAndATabWithoutWeaponsFallsBack) {
    Arsenal a;
    a.screen.tab = 5;
    a.screen.selectedWeapon = 200;  // not usable: the pistol
    a.frame();
    EXPECT_EQ(a.screen.tab, 0);
    EXPECT_EQ(a.screen.selectedWeapon, 0);
    // Without custom weapons the "all" tab has 30; with one it has more.
    const arsenal::TabList list = arsenal::tabList(a.screen.tab, arsenal::registryCategories());
    EXPECT_GE(list.counts[0], 30);
}

namespace {

// A 1700 × 900 display: scale 1.
struct Panel {
    HeadlessUi ui{1700.0f, 900.0f};
    World world;
    HealthPanelState panel;

    void frame(float dt = 0.05f) {
        ui.frame(dt, [&] { drawHealthPanel(panel, world, dt); });
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    static ImVec2 card(int i) {
        const float gx = 1700.0f - 0.055f * 1700.0f - 514.0f;
        return ImVec2(gx + float(i % 2) * 264.0f + 125.0f, 40.5f + 175.0f + float(i / 2) * 142.0f + 64.0f);
    }
    void click(int i) {
        const ImVec2 p = card(i);
        ui.moveMouse(p.x, p.y);
        frame(0.02f);
        ui.setButton(true);
        frame(0.02f);
        ui.setButton(false);
        frame(0.02f);
    }
};

}  // namespace

TEST(HealthPanel, OpensOnTheWorstZoneAndAppliesOnlyTheFirstOfTwoQuickClicks) {
    Panel p;
    PlayerHealth& h = p.world.injuries.health;
    h.zones[3].venousBleed = 0.02f;
    h.zones[3].health = 20.0f;
    p.panel.selectedZone = 0;
    openHealthPanel(p.panel, p.world);
    EXPECT_EQ(p.panel.selectedZone, int(h.worstZone()));
    p.panel.selectedZone = 3;
    p.frames(8);  // faded in

    p.click(0);  // bandage on the right arm
    p.click(4);  // adrenaline, while the bandage's press runs
    EXPECT_EQ(h.activeTreatment, -1) << "the treatment starts when the press completes";
    p.frames(10);
    EXPECT_EQ(h.activeTreatment, 0);
    EXPECT_EQ(h.treatmentZone, 3);
    EXPECT_FALSE(h.adrenalineTime > 0.0f);
    p.frames(20);
    EXPECT_EQ(h.activeTreatment, 0) << "the second click was dropped";
}

TEST(HealthPanel, ATreatmentNoLongerUsableWhenThePressCompletesDoesNotStart) {
    Panel p;
    PlayerHealth& h = p.world.injuries.health;
    h.zones[1].venousBleed = 0.02f;
    openHealthPanel(p.panel, p.world);
    p.panel.selectedZone = 1;
    p.frames(8);
    p.click(0);
    h.zones[1].venousBleed = 0.0f;  // stopped on its own before the burst
    p.frames(12);
    EXPECT_EQ(h.activeTreatment, -1);
}

#include <algorithm>

#include "app/settings.h"
#include "ui/menus/MainMenu.h"
#include "ui/menus/MenuState.h"
#include "ui/menus/SwatLoadout.h"

namespace {

struct Swat {
    HeadlessUi ui;
    MenuState menu;
    Settings settings;
    bool changed = false;

    Swat() {
        menu.thumbnailLoader = [](const std::string&) { return 0u; };
        ui.moveMouse(1500, 850);
        menu.raidResult = 13;
        menu.swatSlot = 0;
        menu.setScreen(kMenuSwat);
    }
    bool frame(float dt = 0.05f) {
        changed = false;
        int result = 0;
        ui.frame(dt, [&] { result = MainMenu::draw(menu, dt, settings, changed); });
        return changed;
    }
    // Enter on the grid card of a weapon, in keyboard mode.
    void choose(int weapon) {
        const std::vector<int> offer = SwatLoadout::offered();
        const auto at = std::find(offer.begin(), offer.end(), weapon);
        ASSERT_NE(at, offer.end());
        menu.keyboardMode = true;
        menu.selection = int(at - offer.begin());
        ui.pressKey(GLFW_KEY_ENTER);
        frame();
    }
};

}  // namespace

TEST(SwatLoadoutScreen, RepairsTheFirstFrameAndSwapsAChosenWeapon) {
    Swat w;
    w.settings.swat1 = 6;  // a katana
    EXPECT_TRUE(w.frame());
    EXPECT_EQ(w.settings.swat1, 1);
    EXPECT_FALSE(w.frame()) << "nothing left to repair";
    for (int i = 0; i < 30; ++i) w.frame();  // the grid's entrance

    // The pistol sits in slot 3; chosen for slot 1 the two swap and slot 2 is next.
    w.choose(0);
    EXPECT_TRUE(w.changed);
    EXPECT_EQ(w.settings.swat0, 0);
    EXPECT_EQ(w.settings.swat2, 2);
    EXPECT_EQ(w.menu.swatSlot, 1);
    // Key 3 selects the third slot.
    w.ui.pressKey(GLFW_KEY_3);
    w.frame();
    EXPECT_EQ(w.menu.swatSlot, 2);
    EXPECT_EQ(w.menu.screen, kMenuSwat);
}
