// The command line read as a pure function of argv: every pass over a table of
// argument lists, plus the output-folder preparation of test runs.
#include "app/command_line.h"
#include "selftests/scenario_registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// No test here starts a scenario; the two registrations only need a function with this signature,
// and the cases look no further than the registered flag.
bool idleScript(ScenarioContext&) { return false; }

// Two tests of this executable only: one on a map, one over the main menu.
const bool kRegisteredOnMap = registerScenarioTest("--cltest-map", 2, idleScript);
// Both registrations run as initialisers of namespace-scope constants, before any test body, so
// the parser can already find the two flags when the first case is read. The returned bools are
// kept so that the table test can assert them.
const bool kRegisteredOnMenu = registerScenarioTest("--cltest-menu", -1, idleScript);

// Puts a program name at index 0, so the given arguments start at index 1 as in a real run. Only
// pointers are copied: the strings stay with the caller, and the vector is gone once this returns.
CommandLine parse(const std::vector<const char*>& args) {
    std::vector<const char*> argv{"tessaranth"};
    argv.insert(argv.end(), args.begin(), args.end());
    // Nothing null follows the last argument here, unlike the argv of main, so the count is the
    // only limit the parser has.
    return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// Walks the flag table, so the names come back in table order, not in the order typed. "--walktest
// --ragtest" therefore has to be expected as ragtest, then walktest.
std::vector<std::string> setFlags(const CommandLine& cl) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < kScriptFlagCount; ++i) {
        if (cl.scripts.on[i]) names.emplace_back(kScriptFlagNames[i]);
    }
    return names;
}

// The defaults describe an ordinary run, so a row states only what differs. Rows are filled by
// position: one that sets lang must also give registered, hence the nullptr in many of them. lang
// is -1 when no language was read, 1 for en, 2 for ru and 0 for another value.
struct Case {
    const char* rule;
    std::vector<const char*> args;
    std::string outDir = ".";
    bool testRun = false;
    std::vector<std::string> flags = {};
    const char* registered = nullptr;
    int lang = -1;
    bool waves = false;
};

}  // namespace

// An argument may count in more than one pass. In "--walktest --lang en" the word "--lang" is the
// output folder and still selects language 1. In "--walktest --ragtest" the second word is both
// folder and flag; having nothing after it, it leaves the folder as "--ragtest".
TEST(CommandLine, PassesOverArgumentTable) {
    // Without the registrations the rows using them would fail for a misleading reason, so the
    // test stops here instead.
    ASSERT_TRUE(kRegisteredOnMap);
    ASSERT_TRUE(kRegisteredOnMenu);
    const Case cases[] = {
        {"no arguments: an ordinary run", {}},
        {"script flag takes the next argument as folder", {"--walktest", "out"}, "out", true, {"--walktest"}},
        {"script flag as the last argument keeps the folder", {"--walktest"}, ".", true, {"--walktest"}},
        {"the argument after a flag is the folder even when it is --lang", {"--walktest", "--lang", "en"},
         "--lang", true, {"--walktest"}, nullptr, 1},
        {"--lang before the flag", {"--lang", "en", "--walktest", "x"}, "x", true, {"--walktest"}, nullptr, 1},
        {"--lang ru", {"--lang", "ru"}, ".", false, {}, nullptr, 2},
        {"--lang with another value selects Spanish", {"--lang", "fr"}, ".", false, {}, nullptr, 0},
        {"--lang as the last argument is not read", {"--lang"}, ".", false, {}, nullptr, -1},
        {"the last --lang wins", {"--lang", "en", "--lang", "ru"}, ".", false, {}, nullptr, 2},
        {"registered test with its folder", {"--cltest-map", "a"}, "a", true, {}, "--cltest-map"},
        {"registered test as the last argument", {"--cltest-map"}, ".", true, {}, "--cltest-map"},
        {"the last registered test wins", {"--cltest-map", "a", "--cltest-menu", "b"}, "b", true, {},
         "--cltest-menu"},
        {"a script flag's folder wins after a registered test", {"--cltest-map", "a", "--walktest", "b"}, "b",
         true, {"--walktest"}, "--cltest-map"},
        {"a script flag's folder wins before a registered test", {"--walktest", "b", "--cltest-map", "a"}, "b",
         true, {"--walktest"}, "--cltest-map"},
        {"the later script flag names the folder", {"--ragtest", "a", "--walktest", "b"}, "b", true,
         {"--ragtest", "--walktest"}},
        {"a folder that is a flag counts as that flag too", {"--walktest", "--ragtest"}, "--ragtest", true,
         {"--ragtest", "--walktest"}},
        {"--robotcity also selects the robot script", {"--robotcity", "o"}, "o", true,
         {"--robotcity", "--robottest"}},
        {"--waves alone is not a test run", {"--waves"}, ".", false, {}, nullptr, -1, true},
        {"--waves with a script flag", {"--waves", "--walktest", "o"}, "o", true, {"--walktest"}, nullptr, -1,
         true},
        {"flags are case-sensitive", {"--WALKTEST", "o"}},
        {"flags are whole arguments", {"--walktest=o", "-walktest", "--walk"}},
        {"a misspelt flag leaves an ordinary run", {"--walktset", "o"}},
    };
    for (const Case& c : cases) {
        // Adds the row's rule to each failure message below, which otherwise would not tell which
        // row failed.
        SCOPED_TRACE(c.rule);
        const CommandLine cl = parse(c.args);
        EXPECT_EQ(cl.outDir, c.outDir);
        EXPECT_EQ(cl.testRun, c.testRun);
        EXPECT_EQ(setFlags(cl), c.flags);
        EXPECT_EQ(cl.lang, c.lang);
        EXPECT_EQ(cl.waves, c.waves);
        // A null registered means no registered test was chosen. The other branch uses ASSERT_NE
        // because the next line dereferences the pointer; a failure there ends the whole test,
        // later rows included.
        if (c.registered == nullptr) {
            EXPECT_EQ(cl.registered, nullptr);
        } else {
            ASSERT_NE(cl.registered, nullptr);
            EXPECT_STREQ(cl.registered->flag, c.registered);
        }
        // No row of this table passes a tool flag, so both must stay off whatever else is given.
        EXPECT_FALSE(cl.exportGuns);
        EXPECT_FALSE(cl.audioTest);
    }
}

// Here the first --exportguns wins, the reverse of --lang and the script flags, where the last one
// does. Without a folder after it the export is not requested at all and exportDir stays empty.
TEST(CommandLine, RunAndExitToolsAreReported) {
    struct ToolCase {
        const char* rule;
        std::vector<const char*> args;
        bool exportGuns;
        const char* exportDir;
        bool audioTest;
    };
    const ToolCase cases[] = {
        {"--exportguns with its folder", {"--exportguns", "armas"}, true, "armas", false},
        {"--exportguns needs a folder after it", {"--exportguns"}, false, "", false},
        {"the first --exportguns is taken", {"--exportguns", "a", "--exportguns", "b"}, true, "a", false},
        {"--audiotest anywhere", {"--walktest", "o", "--audiotest"}, false, "", true},
        {"both tools are reported; the shell runs the export first", {"--audiotest", "--exportguns", "d"}, true,
         "d", true},
    };
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(c.rule);
        const CommandLine cl = parse(c.args);
        EXPECT_EQ(cl.exportGuns, c.exportGuns);
        EXPECT_EQ(cl.exportDir, c.exportDir);
        EXPECT_EQ(cl.audioTest, c.audioTest);
    }
}

// With the program name at index 0, "--gunpreview out rifle" puts the flag at 1, the folder at 2
// and the weapon at 3. A missing weapon gives an empty name, and with two flags the later one's
// weapon is kept.
TEST(CommandLine, GunPreviewWeaponIsTwoPlacesAfterTheFlag) {
    EXPECT_EQ(parse({"--gunpreview", "out", "rifle"}).gunPreviewWeapon, "rifle");
    EXPECT_EQ(parse({"--gunpreview", "out"}).gunPreviewWeapon, "");
    EXPECT_EQ(parse({"--gunpreview", "a", "pistol", "--gunpreview", "b", "katana"}).gunPreviewWeapon, "katana");
    // The flag is also an ordinary script flag: it switches its script on and takes the next
    // argument as folder.
    const CommandLine cl = parse({"--gunpreview", "out", "rifle"});
    EXPECT_EQ(cl.outDir, "out");
    EXPECT_TRUE(cl.scripts.has("--gunpreview"));
}

TEST(CommandLine, NullOrEmptyArgvIsAnOrdinaryRun) {
    EXPECT_FALSE(parseCommandLine(0, nullptr).testRun);
    // The null entry lies inside the count of 3. It has to be skipped, neither read as text nor
    // taken as the end of the list, for the flag after it to be found.
    const char* argv[] = {"tessaranth", nullptr, "--walktest"};
    const CommandLine cl = parseCommandLine(3, argv);
    EXPECT_TRUE(cl.scripts.has("--walktest"));
}

TEST(ScriptFlagTable, HoldsTheFlagsOnceInAlphabeticalOrder) {
    // Adding or removing a flag changes this count and the index of the last entry checked below,
    // which is 120 for 121 flags.
    EXPECT_EQ(kScriptFlagNames.size(), 121u);
    for (std::size_t i = 0; i < kScriptFlagCount; ++i) {
        SCOPED_TRACE(std::string(kScriptFlagNames[i]));
        EXPECT_EQ(kScriptFlagNames[i].substr(0, 2), "--");
        if (i > 0) {
            // Strictly less between neighbours proves both the order and that no name occurs
            // twice.
            EXPECT_LT(kScriptFlagNames[i - 1], kScriptFlagNames[i]);
        }
        EXPECT_EQ(findScriptFlag(kScriptFlagNames[i]), static_cast<int>(i));
    }
    // --lang is an option of the command line but not a script flag, so the lookup answers -1 as
    // for an unknown name.
    EXPECT_EQ(findScriptFlag("--lang"), -1);
    EXPECT_EQ(findScriptFlag(""), -1);
    EXPECT_EQ(ScriptFlagId("--abomtest").index, 0);
    EXPECT_EQ(ScriptFlagId("--zspecialtest").index, 120);
}

// ---------------------------------------------------------------------------
// Output folder of test runs
// ---------------------------------------------------------------------------

namespace {

// Returns a path that does not exist yet; creating it is left to the test. The process id keeps
// test processes running at once apart, the name does so for tests of one process, and the removal
// clears leftovers of an earlier process with the same id.
std::filesystem::path scratchFolder(const char* name) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ts_cl_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::remove_all(dir);
    return dir;
}

}  // namespace

// Neither the root nor "a" exists beforehand, so three levels have to be created in one call.
TEST(OutputFolder, TestRunCreatesTheMissingFolderWithItsParents) {
    const std::filesystem::path root = scratchFolder("nested");
    const std::string out = (root / "a" / "b").string();
    const std::string argOut = out;
    const CommandLine cl = parse({"--walktest", argOut.c_str()});
    EXPECT_TRUE(prepareTestRun(cl));
    EXPECT_TRUE(std::filesystem::is_directory(out));
    EXPECT_TRUE(prepareTestRun(cl)) << "an existing folder is fine";
    std::filesystem::remove_all(root);
}

TEST(OutputFolder, OrdinaryRunCreatesNothing) {
    const std::filesystem::path root = scratchFolder("ordinary");
    // Built by hand because the folder must be set while testRun keeps its default. Success here
    // means there was nothing to prepare, so no cleanup follows.
    CommandLine cl;
    cl.outDir = root.string();
    EXPECT_TRUE(prepareTestRun(cl));
    EXPECT_FALSE(std::filesystem::exists(root));
}

TEST(OutputFolder, AFileInTheWayIsReportedNotIgnored) {
    const std::filesystem::path root = scratchFolder("file");
    std::filesystem::create_directories(root);
    const std::string blocker = (root / "taken").string();
    // The temporary stream is destroyed at the end of this statement, so the file is written and
    // closed before the folder is attempted.
    std::ofstream(blocker) << "x";
    const CommandLine cl = parse({"--walktest", blocker.c_str()});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(prepareTestRun(cl));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "No se pudo crear la carpeta de salida: " + blocker + "\n");
    // Called after the capture has ended, so it cannot add to the text compared above.
    EXPECT_FALSE(ensureOutputFolder(""));
    std::filesystem::remove_all(root);
}

// The whole text must be a decimal or 0x number: "12a" gives 0, not 12. The largest 64-bit value
// is accepted, and one more gives 0 instead of wrapping or being clamped. As 0 is also the
// fallback, the "0" row cannot tell the two apart.
TEST(TestLooksSeed, OnlyATestRunTakesAWholeNumber) {
    struct Case {
        bool testRun;
        const char* env;
        uint64_t seed;
    };
    const Case cases[] = {
        {true, "0", 0},
        {true, "12345", 12345},
        {true, "0x1234567", 0x1234567},
        {true, "0XfFfF", 0xFFFF},
        {true, "18446744073709551615", 18446744073709551615ull},
        {false, "12345", 0},  // a player's run starts at 0
        {true, nullptr, 0},
        {true, "", 0},
        {true, "0x", 0},
        {true, "-5", 0},
        {true, "12 ", 0},
        {true, "12a", 0},
        {true, "0x12g", 0},
        {true, "18446744073709551616", 0},  // one past the largest
    };
    for (const Case& c : cases) {
        EXPECT_EQ(testLooksSeed(c.testRun, c.env), c.seed) << (c.env ? c.env : "(none)") << " " << c.testRun;
    }
}

// The size is taken or refused as a whole: "63x180" gives 1600 by 900, not 1600 by 180. A width of
// 64 is accepted and 63 is not; 3840x2160 is accepted and a height of 4000 is not.
TEST(TestWindowSize, OnlyATestRunTakesAWellFormedSizeInRange) {
    struct Case {
        bool testRun;
        const char* env;
        int width, height;
    };
    const Case cases[] = {
        {true, "320x180", 320, 180},
        {true, "64x64", 64, 64},
        {true, "3840x2160", 3840, 2160},
        {false, "320x180", 1600, 900},   // a player's run keeps the window
        {true, nullptr, 1600, 900},
        {true, "", 1600, 900},
        {true, "320", 1600, 900},
        {true, "320x", 1600, 900},
        {true, "320x180x2", 1600, 900},
        {true, "320x180 ", 1600, 900},
        {true, "63x180", 1600, 900},
        {true, "320x4000", 1600, 900},
        {true, "-320x180", 1600, 900},
        {true, "99999999999x180", 1600, 900},
    };
    for (const Case& c : cases) {
        const WindowSize size = testWindowSize(c.testRun, c.env);
        EXPECT_EQ(size.width, c.width) << (c.env ? c.env : "(none)");
        EXPECT_EQ(size.height, c.height) << (c.env ? c.env : "(none)");
    }
}

// The range is 0 to 16 with both ends included, and -1 and 17 probe just outside it. Zero is a
// real choice here, distinct from the fallback of 4, so it must not be treated as unset.
TEST(TestWindowSamples, OnlyATestRunTakesAWholeNumberInRange) {
    struct Case {
        bool testRun;
        const char* env;
        int samples;
    };
    const Case cases[] = {
        {true, "0", 0},
        {true, "2", 2},
        {true, "16", 16},
        {false, "0", 4},  // a player's run keeps multisampling
        {true, nullptr, 4},
        {true, "", 4},
        {true, "-1", 4},
        {true, "17", 4},
        {true, "0 ", 4},
        {true, "0x", 4},
        {true, "99999999999", 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(testWindowSamples(c.testRun, c.env), c.samples) << (c.env ? c.env : "(none)") << " " << c.testRun;
    }
}

// Accepts 1 to 100000. The fallback 0 stands for drawing every frame, so refusing "0" and
// accepting it would look the same. The last row does not fit a 32-bit int and must fall back, not
// wrap into the range.
TEST(TestDrawInterval, OnlyATestRunTakesAWholeNumberInRange) {
    struct Case {
        bool testRun;
        const char* env;
        int interval;
    };
    const Case cases[] = {
        {true, "1", 1},
        {true, "60", 60},
        {true, "100000", 100000},
        {false, "60", 0},  // a player's run draws every frame
        {true, nullptr, 0},
        {true, "", 0},
        {true, "0", 0},
        {true, "-4", 0},
        {true, "100001", 0},
        {true, "60 ", 0},
        {true, "6x", 0},
        {true, "99999999999", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(testDrawInterval(c.testRun, c.env), c.interval) << (c.env ? c.env : "(none)") << " " << c.testRun;
    }
}
