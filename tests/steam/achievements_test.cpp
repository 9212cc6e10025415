// Platform achievements and rich presence on the local platform layer.
#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include "app/app_test_support.h"
#include "app/shell_status.h"
#include "steam/Achievements.h"
#include "steam/Challenges.h"
#include "steam/Steam.h"

namespace {

// Runs achievements and rich presence against process-wide platform state whose files live in a
// scratch folder. Each test begins with the client down and calls init itself when it needs one;
// init reads back the unlocks kept in achievements.ini, so a file must be written before it.
// Tear-down closes the client while the folder still exists, then restores the usual root for
// tests that follow.
class Platform : public ::testing::Test {
protected:
    void SetUp() override {
        // The client goes down before the root changes, so one left running by an earlier test
        // does not carry its state into this folder.
        steam::shutdown();
        steam::setRoot(folder.path());
    }
    void TearDown() override {
        steam::shutdown();
        steam::setRoot("platform");
    }
    // Captures only the output of this one unlock; an empty result means it printed nothing.
    std::string unlockPrints(const std::string& name) {
        testing::internal::CaptureStdout();
        unlockAchievement(name);
        return testing::internal::GetCapturedStdout();
    }
    ScratchFolder folder;
};

}  // namespace

TEST_F(Platform, WithTheClientDownNothingHappensOrPrints) {
    EXPECT_EQ(unlockPrints("ACH_PRIMERA_SANGRE"), "");
    bool achieved = true;
    EXPECT_FALSE(steam::getAchievement("ACH_PRIMERA_SANGRE", achieved));
    EXPECT_FALSE(steam::storeStats());
    EXPECT_FALSE(std::filesystem::exists(folder.file("achievements.ini")));
    RichPresenceSender sender;
    EXPECT_FALSE(sender.send("#Status_Playing"));
    EXPECT_EQ(steam::richPresence("steam_display"), "");
    EXPECT_EQ(steam::steamId(), 0u);
    // With no client these calls must do nothing, and shutting down twice in a row must be
    // harmless.
    steam::runCallbacks();
    steam::shutdown();
    steam::shutdown();
    EXPECT_FALSE(steam::isRunning());
}

TEST_F(Platform, AnUnlockPrintsOnceAndSurvivesARestart) {
    ASSERT_TRUE(steam::init());
    EXPECT_EQ(unlockPrints("ACH_PRIMERA_SANGRE"), "Steam: logro ACH_PRIMERA_SANGRE\n");
    EXPECT_EQ(unlockPrints("ACH_PRIMERA_SANGRE"), "");
    EXPECT_EQ(unlockPrints("ACH_NO_EXISTE"), "") << "only the challenge table's names exist";
    // Compares the whole file: neither the repeated unlock nor the unknown name may add a line.
    EXPECT_EQ(readText(folder.file("achievements.ini")), "ACH_PRIMERA_SANGRE=1\n");

    // The restart makes the answers below come from the file rather than from memory.
    steam::shutdown();
    ASSERT_TRUE(steam::init());
    bool achieved = false;
    ASSERT_TRUE(steam::getAchievement("ACH_PRIMERA_SANGRE", achieved));
    EXPECT_TRUE(achieved);
    // The return value tells whether the name is known and the output whether it is held, so a
    // locked achievement gives true and false.
    ASSERT_TRUE(steam::getAchievement("ACH_VERDUGO", achieved));
    EXPECT_FALSE(achieved);
    EXPECT_EQ(unlockPrints("ACH_PRIMERA_SANGRE"), "");
}

TEST_F(Platform, AHandEditedFileGrantsOnlyKnownNames) {
    // One known name held, one unknown, one known but set to 0, and a line without an equals sign,
    // which must not stop the loading.
    writeText(folder.file("achievements.ini"), "ACH_VERDUGO=1\nACH_INVENTADO=1\nACH_HEROE=0\ngarbage\n");
    ASSERT_TRUE(steam::init());
    bool achieved = false;
    ASSERT_TRUE(steam::getAchievement("ACH_VERDUGO", achieved));
    EXPECT_TRUE(achieved);
    ASSERT_TRUE(steam::getAchievement("ACH_HEROE", achieved));
    EXPECT_FALSE(achieved);
    EXPECT_FALSE(steam::getAchievement("ACH_INVENTADO", achieved));
}

TEST_F(Platform, SyncUnlocksTheCompletedRowsOnly) {
    ASSERT_TRUE(steam::init());
    StatsStore stats;
    // 150 is enough for two rows of the challenge table, and their unlocks print in the order
    // expected below.
    stats.set("bajas", 150);
    testing::internal::CaptureStdout();
    syncAchievements(stats);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Steam: logro ACH_PRIMERA_SANGRE\nSteam: logro ACH_CARNICERO\n");
    testing::internal::CaptureStdout();
    syncAchievements(stats);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a second sync finds them held";
}

TEST_F(Platform, OneTokenOverAThousandFramesIsSentOnce) {
    ASSERT_TRUE(steam::init());
    RichPresenceSender sender;
    EXPECT_FALSE(sender.send("")) << "the last token starts empty";
    int sent = 0;
    // The first call changes the token from empty; the other 999 repeat it and send nothing.
    for (int frame = 0; frame < 1000; ++frame) sent += sender.send("#Status_Playing") ? 1 : 0;
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(steam::richPresence("steam_display"), "#Status_Playing");
    sent = 0;
    // Frame 0 sends the god token after the playing one, and each later frame differs from the one
    // before, so all ten go out.
    for (int frame = 0; frame < 10; ++frame) sent += sender.send(frame % 2 ? "#Status_Menu" : "#Status_God") ? 1 : 0;
    EXPECT_EQ(sent, 10);
}

TEST_F(Platform, UsersAndPersonaNamesOfOtherOwners) {
    ASSERT_TRUE(steam::init());
    const uint64_t me = steam::steamId();
    EXPECT_EQ(me, 76561197960265728ull + uint64_t(::getuid()));
    // The constant's low 32 bits are zero, so cutting the id to 32 bits leaves the user id.
    EXPECT_EQ(steam::accountId(me), uint32_t(me));
    EXPECT_TRUE(steam::loggedOn());
    EXPECT_EQ(steam::friendPersonaName(me), steam::personaName());
    const uint64_t other = me + 5;
    EXPECT_EQ(steam::friendPersonaName(other), "[unknown]");
    // Another user's name is not ready at the first request: it reads as unknown until this many
    // callback pumps have run.
    for (int i = 0; i < steam::kPersonaLagPumps; ++i) steam::runCallbacks();
    EXPECT_EQ(steam::friendPersonaName(other), "jugador_" + std::to_string(steam::accountId(other)));
}
