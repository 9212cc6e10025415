// The common frame of the scenario scripts: start-map table, first screen, block
// order with the registered test's place, closing, and the frame clock.
#include "app/scripts/scenario_frame.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Puts a program name before the arguments, as argv has it, so the flags start at index 1.
CommandLine parse(const std::vector<const char*>& args) {
    std::vector<const char*> argv{"tessaranth"};
    argv.insert(argv.end(), args.begin(), args.end());
    return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// Scripts and registered tests are plain functions with no recorder argument, so they share this
// log. The local static is built on first use. It keeps its entries between tests, so a test must
// clear it before running a frame.
std::vector<std::string>& frameLog() {
    static std::vector<std::string> log;
    return log;
}

// Records whether the menu pointer reached it, which shows what the runner passes on each screen.
// Returning false asks for no close.
bool registeredOnMap(ScenarioContext& ctx) {
    frameLog().push_back(ctx.menu == nullptr ? "registered" : "registered with menu");
    return false;
}
// Returns true so that a caller can tell the menu call, which passes this result on, from a
// game-screen call that must not reach it.
bool registeredOnMenu(ScenarioContext&) {
    frameLog().push_back("menu test");
    return true;
}
bool registeredKind3(ScenarioContext&) { return false; }
// Logs the menu's presence like registeredOnMap, but is registered for every screen, so the
// entries show which screens hand the menu over.
bool registeredSession(ScenarioContext& ctx) {
    frameLog().push_back(ctx.menu == nullptr ? "session" : "session with menu");
    return false;
}

// The initializers run before main, so the flags are registered by the time a test parses a
// command line. The number is the map kind, with -1 for a test that starts none; the final true in
// the last entry makes it run on every screen. Tests read the entries by index, so their order
// matters.
const bool kRegistered[] = {
    registerScenarioTest("--frame-map", 2, registeredOnMap),
    registerScenarioTest("--frame-menu", -1, registeredOnMenu),
    registerScenarioTest("--frame-kind3", 3, registeredKind3),
    registerScenarioTest(ScenarioTest{"--frame-session", -1, registeredSession, true}),
};

bool ragScript(ScenarioFrameContext&) {
    frameLog().push_back("--ragtest");
    return false;
}
// Writes through the context's capturePath, so a test that selects --walktest and runs a game
// frame must point it at a string first.
bool walkScript(ScenarioFrameContext& frame) {
    frameLog().push_back("--walktest");
    *frame.scenario.capturePath = "walk.bmp";
    return false;
}
// Returns true, the request to close the run, while the other two scripts return false.
bool closingMoveScript(ScenarioFrameContext&) {
    frameLog().push_back("--movetest");
    return true;
}

// Listed in a different order from the frame's: the runner must give rag, move, walk, so an
// expected log would fail if blocks simply followed this table.
const InlineScriptEntry kTestScripts[] = {
    {"--walktest", walkScript},
    {"--ragtest", ragScript},
    {"--movetest", closingMoveScript},
};

std::string flagName(int index) { return std::string(kScriptFlagNames[static_cast<std::size_t>(index)]); }

}  // namespace

// ---------------------------------------------------------------------------
// Block order
// ---------------------------------------------------------------------------

TEST(ScenarioBlocks, EveryGameScreenFlagHasExactlyOneBlock) {
    // Counts how often each flag name appears across both block lists. Reading an absent name
    // through operator[] yields 0, so a forgotten flag shows as 0 and a duplicate as 2.
    std::map<std::string, int> count;
    for (const ScriptFlagId flag : blocksBeforeRegisteredTest()) ++count[std::string(flag.name())];
    for (const ScriptFlagId flag : blocksAfterRegisteredTest()) ++count[std::string(flag.name())];
    // These three must have no block in either list, so their expected count is 0 instead of 1.
    const std::set<std::string> elsewhere = {"--disclaimertest", "--touchtest", "--robotcity"};
    for (const std::string_view name : kScriptFlagNames) {
        SCOPED_TRACE(std::string(name));
        EXPECT_EQ(count[std::string(name)], elsewhere.count(std::string(name)) ? 0 : 1);
    }
    // Pins the ends of both lists. The registered test runs between them, after --movetest and
    // before --mapbig, so moving a block across that gap changes what it runs before.
    EXPECT_EQ(blocksBeforeRegisteredTest().front().name(), "--editortest");
    EXPECT_EQ(blocksBeforeRegisteredTest().back().name(), "--movetest");
    EXPECT_EQ(blocksAfterRegisteredTest().front().name(), "--mapbig");
    EXPECT_EQ(blocksAfterRegisteredTest().back().name(), "--godtest");
}

// Selects one block from before the gap, the registered test, and one from after it; the arguments
// name them as walk, registered, rag, yet the frame must run rag, registered, walk.
TEST(ScenarioRunner, RunsSelectedBlocksInTheFixedOrderWithTheRegisteredTestInItsPlace) {
    ASSERT_TRUE(kRegistered[0]);
    // Command-line order differs from the frame order on purpose.
    const CommandLine cl = parse({"--walktest", "a", "--frame-map", "b", "--ragtest", "c"});
    ScenarioRunner runner(cl, kTestScripts);
    ASSERT_EQ(runner.blocks().size(), 3u);

    std::string capture;
    // Any non-null address will do: registeredOnMap logs plain "registered" only if the runner
    // hides this pointer from it on the game screen.
    MenuState* bogusMenu = reinterpret_cast<MenuState*>(&capture);  // never dereferenced
    ScenarioFrameContext frame;
    frame.scenario.capturePath = &capture;
    frame.scenario.menu = bogusMenu;
    frame.commandLine = &cl;
    frameLog().clear();
    // Two frames with the same context show that each block runs again every frame, in the same
    // order, so the log holds the three names twice.
    EXPECT_FALSE(runner.runGameScreen(frame));
    EXPECT_FALSE(runner.runGameScreen(frame));
    EXPECT_EQ(frameLog(), (std::vector<std::string>{"--ragtest", "registered", "--walktest", "--ragtest",
                                                    "registered", "--walktest"}));
    EXPECT_EQ(capture, "walk.bmp") << "a script writes the shell's capture path through the record";
    EXPECT_FALSE(runner.runMenuScreen(frame)) << "a map test has nothing to do on the menu";
}

// --movetest asks to close in the middle of the frame, yet --walktest after it must still be
// logged. The frame's result is true if a block returned true, not the result of the last block.
TEST(ScenarioRunner, ACloseRequestStillLetsTheOtherBlocksOfTheFrameRun) {
    const CommandLine cl = parse({"--walktest", "--movetest", "--ragtest"});
    ScenarioRunner runner(cl, kTestScripts);
    std::string capture;
    ScenarioFrameContext frame;
    frame.scenario.capturePath = &capture;
    frameLog().clear();
    EXPECT_TRUE(runner.runGameScreen(frame));
    EXPECT_EQ(frameLog(), (std::vector<std::string>{"--ragtest", "--movetest", "--walktest"}));
}

TEST(ScenarioRunner, MenuTestRunsOnlyOnTheMenuScreen) {
    const CommandLine cl = parse({"--frame-menu", "o"});
    ScenarioRunner runner(cl, kTestScripts);
    // A menu test is kept out of the game-screen blocks and reported through hasMenuTest instead,
    // so an empty block list does not mean that nothing was selected.
    EXPECT_TRUE(runner.blocks().empty());
    EXPECT_TRUE(runner.hasMenuTest());
    EXPECT_FALSE(ScenarioRunner(parse({"--frame-map"}), kTestScripts).hasMenuTest());
    ScenarioFrameContext frame;
    frameLog().clear();
    // The game screen must neither run the menu test nor pass on its true; only the menu call
    // below does both.
    EXPECT_FALSE(runner.runGameScreen(frame));
    EXPECT_TRUE(frameLog().empty());
    EXPECT_TRUE(runner.runMenuScreen(frame));
    EXPECT_EQ(frameLog(), std::vector<std::string>{"menu test"});
}

// A test that plays a whole session starts over the menu and is called on every
// screen, in its place among the game screen's blocks, without the menu elsewhere.
TEST(ScenarioRunner, EveryScreenTestRunsOnTheMenuTheGameAndTheEditor) {
    ASSERT_TRUE(kRegistered[3]);
    const CommandLine cl = parse({"--walktest", "--frame-session", "o"});
    EXPECT_TRUE(opensMainMenuAtStart(cl));
    ScenarioRunner runner(cl, kTestScripts);
    EXPECT_TRUE(runner.hasMenuTest()) << "the menu's own result is discarded";
    std::string capture;
    MenuState* bogusMenu = reinterpret_cast<MenuState*>(&capture);  // never dereferenced
    ScenarioFrameContext frame;
    frame.scenario.capturePath = &capture;
    frame.scenario.menu = bogusMenu;
    frameLog().clear();
    // The same context, menu pointer included, goes to all three screens, so its absence from the
    // later log entries is the runner's doing. On the game screen the session test comes before
    // --walktest, and in the editor --walktest does not run at all.
    EXPECT_FALSE(runner.runMenuScreen(frame));
    EXPECT_FALSE(runner.runGameScreen(frame));
    EXPECT_FALSE(runner.runEditorScreen(frame));
    EXPECT_EQ(frameLog(), (std::vector<std::string>{"session with menu", "session", "--walktest", "session"}));

    // Only such a test runs in the editor; a menu test keeps to the menu.
    ScenarioRunner menuOnly(parse({"--frame-menu", "o"}), kTestScripts);
    frameLog().clear();
    EXPECT_FALSE(menuOnly.runEditorScreen(frame));
    EXPECT_FALSE(ScenarioRunner(parse({"--frame-map"}), kTestScripts).runEditorScreen(frame));
    EXPECT_TRUE(frameLog().empty());
}

// A failure the script reports through the World closes the run on whichever
// screen it was reported, the menu and the editor included.
TEST(ScenarioRunner, AFailureReportedOffTheGameScreenClosesTheRun) {
    // 0 selects the menu call and 2 the editor call in the lambda below.
    for (int screen : {0, 2}) {
        SCOPED_TRACE(screen);
        ScenarioRunner runner(parse({"--frame-session", "o"}), kTestScripts);
        World world;
        ScenarioFrameContext frame;
        frame.scenario.world = &world;
        // Capture starts before the first call, so the exact comparison further down also proves
        // that the frame without a failure printed nothing and that the message appeared once.
        testing::internal::CaptureStdout();
        const auto run = [&] { return screen == 0 ? runner.runMenuScreen(frame) : runner.runEditorScreen(frame); };
        // The session script itself returns false, so this frame stays open; the true after
        // failScenario can only come from the failure held by the World.
        EXPECT_FALSE(run());
        world.failScenario("memoria que crece");
        EXPECT_TRUE(run());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "prueba fallida: memoria que crece\n");
        EXPECT_TRUE(runner.failed());
        EXPECT_EQ(runner.exitCode(), kScriptFailedExitCode);
    }
}

// The constructor prints the message, since capture ends before a frame runs. The flag still gets
// its block, and running that block without a script must do nothing and not ask to close.
TEST(ScenarioRunner, SelectedFlagWithoutAScriptIsReported) {
    const CommandLine cl = parse({"--firetest", "o"});
    testing::internal::CaptureStderr();
    ScenarioRunner runner(cl, kTestScripts);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Esta prueba no tiene guion en esta versión: --firetest\n");
    ASSERT_EQ(runner.blocks().size(), 1u);
    EXPECT_EQ(flagName(runner.blocks()[0].flag), "--firetest");
    ScenarioFrameContext frame;
    EXPECT_FALSE(runner.runGameScreen(frame));
}

// The failure count only grows: good, lost, good leaves captureFailures at 1, and the exit code
// goes from 0 to kCaptureFailedExitCode and stays there.
TEST(ScenarioRunner, LostCapturesMakeTheExitCodeNonZero) {
    ScenarioRunner runner(parse({"--walktest"}), kTestScripts);
    runner.noteCapture("ok.bmp", true);
    EXPECT_EQ(runner.exitCode(), 0);
    testing::internal::CaptureStderr();
    runner.noteCapture("out/x.bmp", false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "No se pudo escribir la captura: out/x.bmp\n");
    runner.noteCapture("ok2.bmp", true);
    EXPECT_EQ(runner.captureFailures(), 1);
    EXPECT_EQ(runner.exitCode(), kCaptureFailedExitCode) << "a later good capture does not clear it";
}

// ---------------------------------------------------------------------------
// Start map and first screen
// ---------------------------------------------------------------------------

namespace {

// Holds the four compared fields of a StartMapCall, so the expected rows can be written as short
// brace lists. The defaulted operator== lets whole vectors be compared, order and length included.
struct Call {
    StartMapAction action;
    int mapKind;
    bool waves;
    int droneLevel;
    bool operator==(const Call&) const = default;
};

std::vector<Call> calls(const CommandLine& cl) {
    std::vector<Call> out;
    for (const StartMapCall& c : startMapCalls(cl)) out.push_back({c.action, c.mapKind, c.waves, c.droneLevel});
    return out;
}

constexpr StartMapAction kNew = StartMapAction::NewGame;

}  // namespace

// Calls are made in sequence and a later one replaces the map of an earlier one, so the order of
// the result matters as much as its contents.
TEST(StartMap, CallsInTableOrderAndTheLastDecides) {
    struct Case {
        const char* rule;
        std::vector<const char*> args;
        std::vector<Call> expected;
    };
    // Each expected entry reads action, map kind, waves, drone level. Flags that share a row yield
    // one call: --ragtest, --atttest and --bodytest together give a single map 2. With
    // --reporttest, --evactest and --frame-kind3 the kinds come out as 11, 3, 1, so the registered
    // test's map 3 lands in the middle though its flag was given last.
    const Case cases[] = {
        {"ordinary run keeps the first map", {}, {}},
        {"--waves play option", {"--waves"}, {{kNew, 1, true, 0}}},
        {"--waves and --wavestest are one condition", {"--waves", "--wavestest"}, {{kNew, 1, true, 0}}},
        {"hospital with waves", {"--hospitaltest"}, {{kNew, 12, true, 0}}},
        {"a flag without a row starts nothing", {"--walktest"}, {}},
        {"--ragtest and --walktest: the rag map", {"--ragtest", "--walktest"}, {{kNew, 2, false, 0}}},
        {"one call however many of the last row", {"--ragtest", "--atttest", "--bodytest"}, {{kNew, 2, false, 0}}},
        {"rows in table order, not argument order", {"--reporttest", "--evactest", "--frame-kind3", "x"},
         {{kNew, 11, false, 0}, {kNew, 3, false, 0}, {kNew, 1, true, 0}}},
        {"a menu test starts no map", {"--frame-menu"}, {}},
        {"map editor on the script's document", {"--maptest"}, {{StartMapAction::OpenMapEditor, 0, false, 0}}},
        {"drone mission by day", {"--dronetest"}, {{StartMapAction::DroneMission, 13, false, 1}}},
        {"drone mission by night", {"--dronenight"}, {{StartMapAction::DroneMission, 13, false, 3}}},
        {"robot on the first map", {"--robottest"}, {{kNew, 0, false, 0}}},
        {"robot in the city", {"--robotcity"}, {{kNew, 10, false, 0}}},
        {"raid", {"--raidtest"}, {{kNew, 4, false, 0}}},
        {"arena with waves", {"--arenatest"}, {{kNew, 7, true, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(calls(parse(c.args)), c.expected);
    }
    EXPECT_STREQ(kScriptMapName, "Prueba");
    EXPECT_EQ(kScriptMapSize, 248);
}

// Parses each script flag alone and collects those that yield no start call. Comparing whole sets
// catches both directions: a new flag without a row fails until it is listed, and a listed flag
// that gains a row fails until it is removed.
TEST(StartMap, ExactlyTwentyFlagsHaveNoMapOfTheirOwn) {
    std::set<std::string> withoutMap;
    for (const std::string_view name : kScriptFlagNames) {
        const std::string flag(name);
        if (flag == "--robotcity") continue;  // the robot row's variant
        if (startMapCalls(parse({flag.c_str()})).empty()) withoutMap.insert(flag);
    }
    const std::set<std::string> expected = {
        "--autotest", "--behaviortest", "--challengetest", "--covertest", "--damagetest",
        "--digtest", "--disclaimertest", "--editortest", "--envtest", "--gfxtest",
        "--godtest", "--mapbig", "--menutest", "--movetest", "--phototest",
        "--reloadtest", "--soldiertest", "--touchtest", "--walktest", "--workshoptest"};
    EXPECT_EQ(withoutMap, expected);
}

// A flag that needs the menu wins over one with a map of its own: --ragtest alone has a start map,
// but together with --godtest the run opens on the menu. --waves is a play option, not a test, so
// it keeps the menu too.
TEST(FirstScreen, MenuForOrdinaryRunsMenuTestsAndTheirFlags) {
    struct Case {
        std::vector<const char*> args;
        bool menu;
    };
    const Case cases[] = {
        {{}, true},
        {{"--waves"}, true},
        {{"--walktest"}, false},
        {{"--frame-map"}, false},
        {{"--frame-menu"}, true},
        {{"--menutest"}, true},
        {{"--challengetest"}, true},
        {{"--godtest"}, true},
        {{"--disclaimertest"}, true},
        {{"--workshoptest"}, true},
        {{"--ragtest", "--godtest"}, true},
    };
    for (const Case& c : cases) {
        // The ordinary run has an empty list, so args[0] may be read only after this check.
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        EXPECT_EQ(opensMainMenuAtStart(parse(c.args)), c.menu);
    }
}

// Being a test run is the first condition: a player's --waves has a start call and still builds
// the first map. A test run skips it when a new game, a drone mission or the menu scene takes its
// place.
TEST(FirstMap, LeftUnbuiltOnlyWhenATestRunBuildsAnotherBeforeItsFirstFrame) {
    struct Case {
        const char* rule;
        std::vector<const char*> args;
        bool deferred;
    };
    // The edge rows: --maptest has a start call but opens over the existing map, so that map must
    // be built; --robottest starts kind 0 anew, so the earlier one is skipped; --walktest has no
    // map and defers only when --godtest brings in the menu.
    const Case cases[] = {
        {"a player's run builds it, though the menu scene follows", {}, false},
        {"a player's wave game too", {"--waves"}, false},
        {"a test run on a map of its own", {"--keystest"}, true},
        {"a registered test on its map kind", {"--frame-kind3", "x"}, true},
        {"a registered menu test: the menu scene", {"--frame-menu"}, true},
        {"a menu test", {"--menutest"}, true},
        {"a test run on the first map", {"--walktest"}, false},
        {"a test run on the first map with the menu after it", {"--walktest", "--godtest"}, true},
        {"the map editor opens over the first map", {"--maptest"}, false},
        {"a drone mission builds its own", {"--dronetest"}, true},
        {"the robot on a new first map", {"--robottest"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(startReplacesFirstMap(parse(c.args)), c.deferred);
    }
}

// ---------------------------------------------------------------------------
// Frame clock
// ---------------------------------------------------------------------------

TEST(FrameClock, FixedStepCountsFramesWhateverTheRealClockSays) {
    // In fixed mode the start time of 100.0 must not show in the result: the first tick reports
    // one step, not 100 plus a step.
    FrameClock clock(100.0, true);
    // Includes a jump of more than two minutes and a repeated reading with no difference; dt must
    // stay one step for both.
    const double real[] = {100.5, 100.6, 250.0, 250.0};
    for (int i = 0; i < 4; ++i) {
        const FrameTime t = clock.tick(real[i]);
        EXPECT_EQ(t.dt, kFixedFrameStep);
        // The expected time is the frame number times the step in double, and the comparison is
        // exact, so rounding drift in the clock would fail here.
        EXPECT_EQ(t.now, (i + 1) * static_cast<double>(kFixedFrameStep));
    }
}

// Quarters are exact in binary, so 10.25 - 10.0 gives precisely 0.25 even after narrowing to
// float, and exact equality is sound. The second tick measures from 10.25, not from the start.
TEST(FrameClock, RealClockGivesTheDifferenceToTheLastFrame) {
    FrameClock clock(10.0, false);
    FrameTime t = clock.tick(10.25);
    EXPECT_EQ(t.now, 10.25);
    EXPECT_EQ(t.dt, 0.25f);
    t = clock.tick(10.5);
    EXPECT_EQ(t.dt, 0.25f);
}

// Reads the variable without setting it, so the expectation follows the environment of the test
// run. Only the exact text "1" turns the fixed step on: then 0.5 becomes kFixedFrameStep,
// otherwise it passes through unchanged.
TEST(FrameClock, FrameStepFollowsTheEnvironment) {
    const char* value = std::getenv("TS_FIXED_STEP");
    const bool fixed = value != nullptr && std::string(value) == "1";
    EXPECT_EQ(fixedStepFromEnvironment(), fixed);
    EXPECT_EQ(frameStep(0.5f), fixed ? kFixedFrameStep : 0.5f);
}
