// The challenge and voxel-editor runs' own pieces: the preset statistics that
// unlock the four modifiers the run switches on, and the model's save-and-read
// check, which says FALLO whenever the file cannot be written or read.
#include "app/scripts/challenge_scripts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/stats_store.h"
#include "steam/Challenges.h"
#include "voxel/PropAsset.h"
#include "support/scratch_folder.h"

namespace fs = std::filesystem;

// Fills an empty store through presetChallengeCounters, then works out each challenge's completion
// again with challengeComplete and compares it with the stored "desafio_" mark.
TEST(ChallengeRun, PresetCountersUnlockTheFourModifiersAndMarkTheirChallenges) {
    StatsStore stats;
    presetChallengeCounters(stats);
    EXPECT_EQ(stats.get("bajas"), 99.0);
    // 15 is binary 1111, so the mask keeps the four lowest bits and ignores higher ones; if one of
    // the four were still locked, the result would be below 15.
    EXPECT_EQ(unlockedMutators(stats) & 15, 15);  // the run's mutators = 15 survive the unlock mask
    int marked = 0, complete = 0;
    for (const ChallengeRow& row : challengeRows()) {
        const bool done = challengeComplete(stats, row);
        complete += done ? 1 : 0;
        marked += stats.get("desafio_" + std::string(row.id)) == 1.0 ? 1 : 0;
        // Compares the key's presence, not its value: an incomplete challenge must have no entry
        // at all, and a stored 0 would fail here.
        EXPECT_EQ(stats.has("desafio_" + std::string(row.id)), done) << row.id;
    }
    EXPECT_EQ(marked, complete);
    // The two bounds keep the loop meaningful: at least five challenges are complete and at least
    // one is not, so both outcomes of the mark check occur.
    EXPECT_GT(complete, 4);
    EXPECT_LT(complete, kChallengeCount);
}

TEST(ChallengeRun, PresetCountersAreTheThirteenGivenBeforeTheFirstFrame) {
    StatsStore stats;
    presetChallengeCounters(stats);
    const std::pair<const char*, double> expected[] = {
        {"headshots", 30},    {"decapitaciones", 12},     {"racha_max", 16},        {"quemados", 12},
        {"volados", 20},      {"reventados", 6},          {"arrestos", 11},         {"rehenes", 6},
        {"oleada_max", 6},    {"redadas_completadas", 4}, {"patadas_mortales", 11}, {"bajas_katana", 25},
        {"bajas", 99},
    };
    for (const auto& [name, value] : expected) EXPECT_EQ(stats.get(name), value) << name;
}

namespace {

// Takes the list by value, so inserting the program name at index 0 changes only this copy;
// parseCommandLine then sees the usual argv layout.
CommandLine parseArgs(std::vector<const char*> args) {
    args.insert(args.begin(), "tessaranth");
    return parseCommandLine(static_cast<int>(args.size()), args.data());
}

}  // namespace

TEST(RunStatisticsFile, OrdinaryRunsRecordAndTestRunsOnlyForTheRunsThatReadThem) {
    struct Case {
        const char* what;
        std::vector<const char*> args;
        bool enabled;
        const char* file;  // empty: the World's own file
    };
    // Where several of these flags are given, letting the last one win would fail both combined
    // rows: "--statstest --reporttest out" must still give out/stats_test.ini. Without a folder
    // argument the path starts at ".".
    const Case cases[] = {
        {"ordinary run", {}, true, ""},
        {"waves alone is no test run", {"--waves"}, true, ""},
        {"another test run", {"--walktest", "out"}, false, ""},
        {"report run", {"--reporttest", "out"}, true, "out/report_stats.ini"},
        {"statistics run", {"--statstest", "out"}, true, "out/stats_test.ini"},
        {"challenge run", {"--challengetest", "out"}, true, "out/challenge_stats.ini"},
        {"report and statistics: the statistics file", {"--statstest", "--reporttest", "out"}, true,
         "out/stats_test.ini"},
        {"all three: the challenge file", {"--challengetest", "--reporttest", "--statstest", "o"}, true,
         "o/challenge_stats.ini"},
        {"no folder given", {"--statstest"}, true, "./stats_test.ini"},
        {"the car run reads its run-over count", {"--cartest", "out"}, true, "out/car_stats.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunStatistics run = runStatistics(parseArgs(c.args));
        EXPECT_EQ(run.enabled, c.enabled);
        EXPECT_EQ(run.file, c.file);
    }
}

// Builds a model from a template, passes it through checkModelRoundTrip and compares the reported
// voxel count with the model's own countSolid.
TEST(EditorRun, ModelRoundTripSaysOkOnlyWhenEverythingComesBack) {
    const ScratchFolder scratch;
    const fs::path dir = scratch.path();
    struct Case {
        const char* what;
        int templateId;
        std::string path;
        bool ok;
        bool counted;  // voxels of the model read back
    };
    // The empty model shows that zero voxels is still a success, so ok cannot be derived from the
    // count. The last two paths cannot be written as files: one has no parent folder, the other is
    // itself a directory.
    const Case cases[] = {
        {"a barrel", PropTemplateBarrel, (dir / "a.tsvox").string(), true, true},
        {"an empty model", PropTemplateEmpty, (dir / "b.tsvox").string(), true, false},
        {"no such folder", PropTemplateCrate, (dir / "missing" / "c.tsvox").string(), false, false},
        {"a folder in the way", PropTemplateCrate, dir.string(), false, false},
    };
    for (const Case& c : cases) {
        PropAsset model = propFromTemplate(c.templateId, 16);
        model.name = "caja";
        const ModelRoundTrip trip = checkModelRoundTrip(model, c.path);
        EXPECT_EQ(trip.ok, c.ok) << c.what;
        EXPECT_EQ(trip.voxels, c.counted ? model.model.countSolid() : 0) << c.what;
        if (c.counted) {
            // Without this, a barrel template that came out empty would pass the line above as 0
            // == 0.
            EXPECT_GT(trip.voxels, 0) << c.what;
        }
    }
}
