// The scenario registry: registration from static initialisers, refusals, exact
// lookup, stable addresses, and the game's own list.
#include "app/script_flags.h"
#include "selftests/scenario_registry.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>

// Exercises registration and lookup on one registry shared by the whole process. Entries added by
// one test stay for the others, so the tests compare sizes before and after or use flags of their
// own rather than expect a fixed total. The harness scenarios must already be registered when the
// first lookup runs; they are the known entries for the lookup, refusal and address checks. The
// last test walks the game's list beside the registry, index by index.
bool harnessScenariosRegistered();

namespace {

bool idle(ScenarioContext&) { return false; }

}  // namespace

TEST(ScenarioRegistry, StaticInitialiserRegistrationsAreFound) {
    ASSERT_TRUE(harnessScenariosRegistered());
    const ScenarioTest* test = findScenarioTest("--harnesstest");
    ASSERT_NE(test, nullptr);
    EXPECT_STREQ(test->flag, "--harnesstest");
    EXPECT_EQ(test->mapKind, 2);
    ASSERT_NE(findScenarioTest("--harnessmenu"), nullptr);
    EXPECT_EQ(findScenarioTest("--harnessmenu")->mapKind, -1);
}

TEST(ScenarioRegistry, LookupIsExact) {
    // Near misses: one character short, one too many, other case, no dashes, nothing, a trailing
    // space. A prefix, caseless or trimming comparison would find one of them.
    for (const char* arg : {"--harnesstes", "--harnesstest2", "--HARNESSTEST", "harnesstest", "", "--harnesstest "}) {
        SCOPED_TRACE(arg);
        EXPECT_EQ(findScenarioTest(arg), nullptr);
    }
}

TEST(ScenarioRegistry, RefusesDuplicatesAndIncompleteEntries) {
    const std::size_t before = scenarioTests().size();
    testing::internal::CaptureStderr();
    // Kind 3 differs from the registered 2, so the final check can tell a kept entry from an
    // overwritten one.
    EXPECT_FALSE(registerScenarioTest("--harnesstest", 3, idle));
    EXPECT_FALSE(registerScenarioTest("--reg-noscript", 2, nullptr));
    EXPECT_FALSE(registerScenarioTest("", 2, idle));
    EXPECT_FALSE(registerScenarioTest(nullptr, 2, idle));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Prueba de escenario repetida: --harnesstest\n"), std::string::npos);
    EXPECT_EQ(scenarioTests().size(), before);
    EXPECT_EQ(findScenarioTest("--harnesstest")->mapKind, 2) << "the first registration stays";
}

TEST(ScenarioRegistry, FoundAddressesStayValidWhileTestsAreAdded) {
    const ScenarioTest* found = findScenarioTest("--harnesstest");
    ASSERT_NE(found, nullptr);
    // The registry lives for the whole program and keeps the names' addresses:
    // they live as long as it does, and a repeated run registers fresh ones.
    static std::deque<std::string> names;
    // 200 names are added per run, so a first run gets round 0 and a repeat in the same process
    // finds 200 names and gets round 1, which avoids refused duplicates.
    const std::string round = std::to_string(names.size() / 200);
    for (int i = 0; i < 200; ++i) {
        // A deque's push_back leaves existing elements in place, so the c_str() pointers already
        // registered stay valid.
        names.push_back("--reg-growth-" + round + "-" + std::to_string(i));
        ASSERT_TRUE(registerScenarioTest(names.back().c_str(), 2, idle));
    }
    EXPECT_EQ(findScenarioTest("--harnesstest"), found);
    EXPECT_STREQ(found->flag, "--harnesstest");
    // Compares pointers, not text: the entry must hold the very address it was given.
    EXPECT_EQ(findScenarioTest(names.back().c_str())->flag, names.back().c_str());
}

TEST(ScenarioRegistry, GameListComesFirstWithDistinctFlagsThatNoOtherOptionUses) {
    const auto builtIn = builtInScenarioTests();
    const auto& all = scenarioTests();
    // Stops here if the registry is shorter, since all[i] below would read past its end.
    ASSERT_GE(all.size(), builtIn.size());
    std::set<std::string> seen;
    for (std::size_t i = 0; i < builtIn.size(); ++i) {
        const std::string flag = builtIn[i].flag;
        SCOPED_TRACE(flag);
        EXPECT_EQ(std::string(all[i].flag), flag);
        EXPECT_TRUE(seen.insert(flag).second) << "flag listed twice";
        EXPECT_EQ(flag.rfind("--", 0), 0u);
        EXPECT_NE(builtIn[i].script, nullptr);
        EXPECT_GE(builtIn[i].mapKind, -1);
        EXPECT_EQ(findScriptFlag(flag), -1) << "an inline script already owns this flag";
        for (const char* option : {"--waves", "--lang", "--exportguns", "--audiotest"}) EXPECT_NE(flag, option);
    }
}
