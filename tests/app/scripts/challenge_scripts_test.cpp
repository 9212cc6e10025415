// The challenge and voxel-editor runs' own pieces: the preset statistics that
// unlock the four modifiers the run switches on, and the model's save-and-read
// check, which says FALLO whenever the file cannot be written or read.
#include "app/scripts/challenge_scripts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/stats_store.h"
#include "steam/Challenges.h"
#include "voxel/PropAsset.h"
#include "support/scratch_folder.h"

namespace fs = std::filesystem;

TEST(ChallengeRun, PresetCountersUnlockTheFourModifiersAndMarkTheirChallenges) {
    StatsStore stats;
    presetChallengeCounters(stats);
    EXPECT_EQ(stats.get("bajas"), 99.0);
    EXPECT_EQ(unlockedMutators(stats) & 15, 15);  // the run's mutators = 15 survive the unlock mask
    int marked = 0, complete = 0;
    for (const ChallengeRow& row : challengeRows()) {
        const bool done = challengeComplete(stats, row);
        complete += done ? 1 : 0;
        marked += stats.get("desafio_" + std::string(row.id)) == 1.0 ? 1 : 0;
        EXPECT_EQ(stats.has("desafio_" + std::string(row.id)), done) << row.id;
    }
    EXPECT_EQ(marked, complete);
    EXPECT_GT(complete, 4);
    EXPECT_LT(complete, kChallengeCount);
}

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
            EXPECT_GT(trip.voxels, 0) << c.what;
        }
    }
}
