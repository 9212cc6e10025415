// The main menu's Workshop browser over the local store: counts, cover crops,
// pages, the search's delay, the automatic start of a chosen map and the
// confinement of installed map paths.
#include <unistd.h>

#include <filesystem>

#include "app/settings.h"
#include "steam_test_support.h"
#include "ui/UiDraw.h"
#include "ui/headless_ui.h"
#include "ui/menus/MenuState.h"
#include "ui/menus/WorkshopBrowser.h"

namespace {

constexpr const char* kMapText = "name = Casa de campo\nsize = 80\n";
// Passed to drawWorkshopBrowser as the height where its content begins. The clicks below add their
// own offset to it, so pointer targets and drawing move together.
constexpr float kTop = 100.0f;

// Keeps one headless UI, one menu state and one settings object alive over a run of frames, since
// the browser's behaviour depends on what earlier frames left behind. Store calls do not advance
// here: a test pumps them itself, between frames.
struct BrowserFrames {
    HeadlessUi ui{1200.0f, 900.0f};  // 1200 / s = 1200: three columns
    MenuState state;
    Settings settings;
    bool accepted = false;
    bool esc = false;  // Escape in the next frame only

    BrowserFrames() {
        // The fonts have to be in the state before the first draw. The notice starts out accepted,
        // so tests reach the list directly; one that wants the notice turns the setting off before
        // its first frame.
        state.setUi(ui.fonts(), nullptr);
        state.screen = kMenuWorkshop;
        settings.workshopNotice = true;
    }
    void frame(float dt = 0.1f) {
        // The same dt goes to the menu state, the screen's clock and the UI, so delays are
        // measured in simulated seconds and never depend on how fast the test runs.
        state.dt = dt;
        state.screenTime += dt;
        ui.frame(dt, [&] {
            beginScreenWindow("##wstest", 1200.0f, 900.0f);
            // Gathered with |=, so an acceptance in any frame stays visible after later frames
            // that return false.
            accepted |= drawWorkshopBrowser(state, settings, kTop, 1200.0f, 900.0f, 1.0f, esc);
            endScreenWindow();
        });
        esc = false;
    }
    // Press and release need a frame each, because the UI compares the button with the frame
    // before. A click therefore also advances time by 0.2 s. The pointer leaves afterwards, so
    // nothing stays hovered in the frames that follow.
    void click(float x, float y) {
        ui.moveMouse(x, y);
        ui.setButton(true);
        frame();
        ui.setButton(false);
        frame();
        ui.mouseOff();
    }
};

}  // namespace

TEST(WorkshopBrowserRules, CountsVotesAndCoverCrops) {
    const struct {
        uint64_t n;
        const char* text;
    } counts[] = {{0, "0"}, {999, "999"}, {1000, "1.0k"}, {12345, "12k"}, {999999, "1000k"}, {1500000, "1.5M"}};
    // The decimal is shown for 1000 but gone by 12345. 999999 is still counted in thousands and
    // rounds up to "1000k" rather than moving on to "1.0M".
    for (const auto& row : counts) EXPECT_EQ(formatCount(row.n), row.text) << row.n;

    WorkshopItem item;
    EXPECT_EQ(workshopVotesText(item), "sin votos") << "no votes, no division";
    item.votesUp = 3;
    item.votesDown = 1;
    EXPECT_EQ(workshopVotesText(item), "75%   4 votos");

    float uv[4];
    // The square shows 900 / 1600 = 0.5625 of the picture's width, which is 0.28125 to each side
    // of the centre. The four results are left, top, right and bottom.
    imageCoverUv(1600, 900, 100.0f, 100.0f, uv);  // wide picture in a square: the middle columns
    EXPECT_NEAR(uv[0], 0.5f - 0.28125f, 1e-5f);
    EXPECT_NEAR(uv[2], 0.5f + 0.28125f, 1e-5f);
    EXPECT_FLOAT_EQ(uv[1], 0.0f);
    EXPECT_FLOAT_EQ(uv[3], 1.0f);
    // The card is 16:9, so a square picture keeps its full width and shows 90 / 160 = 0.5625 of
    // its height.
    imageCoverUv(100, 100, 160.0f, 90.0f, uv);  // square picture in a wide card: the middle rows
    EXPECT_FLOAT_EQ(uv[0], 0.0f);
    EXPECT_NEAR(uv[1], 0.5f - 0.28125f, 1e-5f);
    EXPECT_NEAR(uv[3], 0.5f + 0.28125f, 1e-5f);
    imageCoverUv(0, 100, 160.0f, 90.0f, uv);  // no picture: the whole texture, never a division by zero
    EXPECT_FLOAT_EQ(uv[2], 1.0f);
}

TEST(WorkshopBrowserRules, ThirteenResultsInThreeColumnsMakeThreePages) {
    const struct {
        int page, count;
        bool previous, next;
    } pages[] = {{0, 6, false, true}, {1, 6, true, true}, {2, 1, true, false}};
    for (const auto& row : pages) {
        // A page holds two rows, so three columns give 6 items and 13 results split into 6 + 6 +
        // 1. The page number counts from 0.
        const WorkshopPageView v = workshopPageView(13, 13, false, row.page, 3);
        EXPECT_EQ(v.pageSize, 6);
        EXPECT_EQ(v.first, row.page * 6);
        EXPECT_EQ(v.count, row.count) << "page " << row.page;
        EXPECT_EQ(v.pageCount, 3);
        EXPECT_EQ(v.canPrevious, row.previous);
        EXPECT_EQ(v.canNext, row.next) << "page " << row.page;
        EXPECT_FALSE(v.wantsMore);
    }
    // More on the server: the last loaded page asks for the next batch and may go on.
    const WorkshopPageView more = workshopPageView(13, 120, true, 2, 3);
    // Page 2 starts at item 12 and has only one of its six items loaded. The page count comes from
    // the 120 results on the server, 120 / 6 = 20, not from the 13 loaded.
    EXPECT_TRUE(more.wantsMore);
    EXPECT_TRUE(more.canNext);
    EXPECT_EQ(more.pageCount, 20);
    EXPECT_EQ(workshopPageView(16, 16, false, 1, 4).count, 8) << "four columns: pages of eight";
}

using WorkshopBrowserStore = PlatformFolder;

TEST_F(WorkshopBrowserStore, TypingStartsOneQueryAfterTheLastKey) {
    addMapItem("Casa grande", 5);
    addMapItem("Fabrica", 9);
    BrowserFrames b;
    b.frame();
    EXPECT_EQ(steam::callsStarted(steam::CallKind::Query), 1u) << "the tab's first query";
    // Pumped past the length of a store call, so the answer has arrived before the next frame
    // looks at the results.
    pump(steam::kCallPumps + 2);
    b.frame();
    ASSERT_EQ(workshopResults().size(), 2u);

    // Click into the search box (right of the five tabs), then type a key a frame.
    b.ui.moveMouse(1000.0f, kTop + 21.0f);
    b.ui.setButton(true);
    b.frame();
    b.ui.setButton(false);
    b.frame();
    for (char c : std::string("fab")) {
        // Queued in ImGui and consumed by the next frame, so the keys arrive 0.2 s apart.
        ImGui::GetIO().AddInputCharacter(static_cast<unsigned>(c));
        b.frame(0.2f);
        EXPECT_EQ(steam::callsStarted(steam::CallKind::Query), 1u) << "no query while typing";
    }
    EXPECT_STREQ(b.state.workshopSearch, "fab");
    b.frame(0.2f);
    b.frame(0.2f);
    // By now 0.8 s have passed since the first key but only 0.4 s since the last, so a delay that
    // did not restart with each key would already have sent a query.
    EXPECT_EQ(steam::callsStarted(steam::CallKind::Query), 1u) << "0.4 s after the last key";
    for (int i = 0; i < 3; ++i) b.frame(0.2f);
    EXPECT_EQ(steam::callsStarted(steam::CallKind::Query), 2u) << "one query 0.6 s after the last key";
    EXPECT_EQ(steam::lastQuery().searchText, "fab");
    // Two more seconds without typing: the delay must fire once per edit and not again on its own.
    for (int i = 0; i < 10; ++i) b.frame(0.2f);
    EXPECT_EQ(steam::callsStarted(steam::CallKind::Query), 2u);
    EXPECT_EQ(b.state.workshopSearch[sizeof b.state.workshopSearch - 1], '\0');
}

TEST_F(WorkshopBrowserStore, SubscribeAndPlayStartsOnTheFirstInstalledFrameAndUnsubscribingCancels) {
    const uint64_t id = addMapItem("Casa", 2, kMapText);
    BrowserFrames b;
    b.frame();
    pump(steam::kCallPumps + 2);
    b.frame();
    ASSERT_EQ(workshopResults().size(), 1u);
    const WorkshopItem item = workshopResults()[0];
    b.state.workshopSelected = 0;
    // Button 20 only records the id in workshopPlayId. The start comes from a later frame that
    // finds the map installed.
    pressWorkshopDetailButton(b.state, item, workshopItemStatus(id), 20);
    EXPECT_EQ(b.state.workshopPlayId, id);
    bool started = false;
    for (int i = 0; i < 20 && !started; ++i) {
        // Read before the frame, because that is the state the frame acts on. The pump at the end
        // of a round may complete the installation, and the next round must then start the map at
        // once.
        const bool installedBefore = workshopItemStatus(id).installed;
        b.frame();
        started = b.state.result == 24;
        EXPECT_EQ(started, installedBefore) << "the map starts on the first frame it reads installed";
        pump();
    }
    ASSERT_TRUE(started);
    EXPECT_EQ(b.state.workshopPlayId, 0u);
    EXPECT_EQ(b.state.customMapPath, workshopItemStatus(id).mapFile);

    // A second map: chosen to play, then unsubscribed while it downloads.
    const uint64_t other = addMapItem("Puerto", 1, kMapText);
    // A fresh state without any UI: the button handler works without drawing, and a result still
    // at 0 at the end shows that nothing was started.
    MenuState c;
    WorkshopItem second;
    second.id = other;
    pressWorkshopDetailButton(c, second, workshopItemStatus(other), 20);
    EXPECT_EQ(c.workshopPlayId, other);
    pressWorkshopDetailButton(c, second, workshopItemStatus(other), 23);
    EXPECT_EQ(c.workshopPlayId, 0u) << "unsubscribing cancels the automatic start";
    // Even a status that names a map file starts nothing once workshopPlayId has gone back to 0.
    EXPECT_FALSE(startPendingWorkshopMap(c, other, WorkshopItemStatus{true, false, true, false, 1.0f, "x.txt"}));
    EXPECT_EQ(c.result, 0);
}

TEST_F(WorkshopBrowserStore, OnlyMapFilesInsideTheInstallFolderArePlayed) {
    const std::string installed = steam::workshopRoot() + "/installed/7";
    std::filesystem::create_directories(installed);
    writeText(installed + "/mapa.txt", kMapText);
    writeText(folder.file("afuera.txt"), kMapText);
    // The link's own path lies inside the install folder, so comparing path text would accept it.
    // It is refused only if links are resolved first, just as the "../" row needs its steps
    // resolved.
    std::filesystem::create_symlink(folder.file("afuera.txt"), installed + "/enlace.txt");
    const struct {
        std::string path;
        bool allowed;
    } paths[] = {
        {installed + "/mapa.txt", true},
        {folder.file("afuera.txt"), false},
        {installed + "/../../../afuera.txt", false},
        {installed + "/enlace.txt", false},  // a link leading out of the folder
        {steam::workshopRoot() + "/installed", false},
        {"", false},
    };
    for (const auto& row : paths) EXPECT_EQ(workshopMapPathAllowed(row.path), row.allowed) << row.path;

    MenuState state;
    WorkshopItemStatus outside;
    // Both flags are set so that the path is the only possible reason for the refusal; the
    // accepted status further down differs from this one in mapFile alone.
    outside.installed = outside.subscribed = true;
    outside.mapFile = folder.file("afuera.txt");
    EXPECT_FALSE(playInstalledWorkshopMap(state, outside));
    EXPECT_EQ(state.result, 0);
    EXPECT_TRUE(state.customMapPath.empty());
    EXPECT_FALSE(workshopBrowserNotice().empty()) << "the refusal shows on the status line";
    WorkshopItemStatus inside = outside;
    inside.mapFile = installed + "/mapa.txt";
    EXPECT_TRUE(playInstalledWorkshopMap(state, inside));
    EXPECT_EQ(state.result, 24);
    // A successful start also clears the notice left by the earlier refusal.
    EXPECT_TRUE(workshopBrowserNotice().empty());
}

TEST_F(WorkshopBrowserStore, TheNoticeComesFirstAndHostileTitlesAreJustText) {
    // ImGui hides what follows "##" in a widget label, and %s and %n are printf conversions that
    // would read or write through arguments nobody passed.
    addMapItem("##oculto %s %n %%", 0);
    BrowserFrames b;
    b.settings.workshopNotice = false;
    b.frame();
    EXPECT_EQ(steam::callsStarted(steam::CallKind::Query), 0u) << "nothing is asked before the notice is accepted";
    b.settings.workshopNotice = true;
    for (int i = 0; i < 8; ++i) {
        b.frame();
        pump();
    }
    ASSERT_EQ(workshopResults().size(), 1u);
    b.state.workshopSelected = 0;
    b.frame();  // the detail view draws the title as text (a format string would crash here)
    EXPECT_EQ(b.state.workshopSelected, 0);
}

TEST_F(WorkshopBrowserStore, TabsWaitForTheListAndEscapeStepsBackOneViewAtATime) {
    addMapItem("Casa", 1);
    {  // one UI context at a time
        BrowserFrames b;
        for (int i = 0; i < 6; ++i) {
            b.frame();
            pump();
        }
        ASSERT_EQ(workshopResults().size(), 1u);
        // The second tab ("TENDENCIA") sits right of the first: x0 66, tabs 134 wide, 7 apart.
        const float tabX = 66.0f + 134.0f + 7.0f + 60.0f, tabY = kTop + 21.0f;
        b.state.workshopSelected = 0;
        // The x position is 267, inside the second tab, which spans 207 to 341.
        b.click(tabX, tabY);
        EXPECT_EQ(b.state.workshopTab, 0) << "no tab switch under a map's page";
        EXPECT_EQ(steam::callsStarted(steam::CallKind::Query), 1u);

        // frame() clears the flag again, so each Escape has to be set anew and closes one level
        // only.
        b.esc = true;
        b.frame();
        EXPECT_EQ(b.state.workshopSelected, -1) << "Escape closes the map's page";
        EXPECT_EQ(b.state.screen, kMenuWorkshop);
        b.click(tabX, tabY);
        EXPECT_EQ(b.state.workshopTab, 1);
        b.frame();
        EXPECT_EQ(steam::callsStarted(steam::CallKind::Query), 2u) << "a new tab asks again";
        b.esc = true;
        b.frame();
        EXPECT_EQ(b.state.screen, kMenuCategory) << "a second Escape leaves the screen";
        EXPECT_EQ(b.state.category, 2);
    }
    // Escape on the notice leaves it unaccepted.
    BrowserFrames n;
    n.settings.workshopNotice = false;
    n.esc = true;
    n.frame();
    EXPECT_EQ(n.state.screen, kMenuCategory);
    EXPECT_FALSE(n.settings.workshopNotice);
    EXPECT_FALSE(n.accepted);
}
