// Statistics counters, HUD notes and the style meter: what is recorded when,
// the four newest notes, the seven ranks and their sound, the decay.
#include <cmath>

#include "app/localization.h"
#include "world_test_support.h"

// Checks how the style meter maps to ranks, then how a headless world fills its feedback state.
// The rank functions depend on their arguments alone and are tested without a world. The other
// tests call addStat, showMessage, addStylePoints or update on the world and read the outcome from
// world->feedback. Their fixture first turns recording on and empties the notes, and a test that
// needs another starting state writes it straight into those fields.
TEST(StyleRanks, ByTheMetersValue) {
    struct Case {
        float meter;
        int rank;
        const char* letter;
        float progress;
    };
    // Progress is the share of the way from a rank's threshold to the next one: 249 is 149 points
    // into the 150 between C at 100 and B at 250. Below rank D it already counts toward 100, so
    // 1.0 gives 0.01 with no rank. The top rank has no next threshold and reads 1.
    const Case cases[] = {
        {0.0f, -1, "", 0.0f},       {1.0f, -1, "", 0.01f},       {1.5f, 0, "D", 0.015f},   {99.9f, 0, "D", 0.999f},
        {100.0f, 1, "C", 0.0f},     {249.0f, 1, "C", 149.0f / 150.0f}, {250.0f, 2, "B", 0.0f}, {450.0f, 3, "A", 0.0f},
        {700.0f, 4, "S", 0.0f},     {1000.0f, 5, "SS", 0.0f},    {1349.0f, 5, "SS", 349.0f / 350.0f},
        {1350.0f, 6, "SSS", 1.0f},  {1600.0f, 6, "SSS", 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(styleRankOf(c.meter), c.rank) << c.meter;
        EXPECT_STREQ(styleRankLetter(c.rank), c.letter) << c.meter;
        EXPECT_NEAR(styleProgressOf(c.meter), c.progress, 1e-4f) << c.meter;
    }
    // Indices on either side of 0 to 6 give an empty string, so the "no rank" value -1 can be
    // passed on without a check.
    EXPECT_STREQ(styleRankLetter(7), "");
    EXPECT_STREQ(styleRankName(-1), "");
    EXPECT_STREQ(styleRankName(6), tr("SANGRIENTO"));
}

namespace {

class Feedback : public HeadlessWorld {
protected:
    // The base set-up must run first, since the lines after it already use the world. Without
    // recording, addStat would count nothing.
    void SetUp() override {
        HeadlessWorld::SetUp();
        world->feedback.recordStats = true;
        world->feedback.hudMessages.clear();
    }
};

}  // namespace

TEST_F(Feedback, AddStatCountsOnlyWhileRecordingOutsideTheMenuScene) {
    struct Case {
        const char* name;
        bool record, menu, announcer;
        double counted;
        size_t notes;
    };
    const Case cases[] = {
        {"recording", true, false, true, 1.0, 1},
        {"announcer off still counts", true, false, false, 1.0, 0},
        {"menu scene", true, true, true, 0.0, 0},
        {"test run without recording", false, false, true, 0.0, 0},
    };
    for (const Case& c : cases) {
        // A fresh store for each row keeps an earlier count, and its dirty mark, out of the next
        // one.
        world->feedback.stats = StatsStore{};
        world->feedback.hudMessages.clear();
        world->feedback.recordStats = c.record;
        world->scenario.menuScene = c.menu;
        world->options.announcerOn = c.announcer;
        world->addStat("arrestos", "ARRESTADO");
        EXPECT_EQ(world->feedback.stats.get("arrestos"), c.counted) << c.name;
        EXPECT_EQ(world->feedback.stats.dirty(), c.counted > 0.0) << c.name;
        ASSERT_EQ(world->feedback.hudMessages.size(), c.notes) << c.name;
        if (c.notes > 0) {
            EXPECT_EQ(world->feedback.hudMessages[0].colour, glm::vec3(0.55f, 0.85f, 1.0f));
            EXPECT_EQ(world->feedback.hudMessages[0].text, tr("ARRESTADO"));
        }
    }
    // The last row left recording off, which would suppress the count below.
    world->scenario.menuScene = false;
    world->feedback.recordStats = true;
    world->feedback.stats = StatsStore{};
    world->addStat("miembros_arrancados", nullptr);
    EXPECT_EQ(world->feedback.stats.get("miembros_arrancados"), 1.0);
    EXPECT_TRUE(world->feedback.hudMessages.empty()) << "no popup asked";
}

TEST_F(Feedback, AFifthNoteDropsTheOldestAndNotesAreNeverFormatStrings) {
    // Notes 0 to 4 go in, so note 0 falls out and the front one ends in 1. Only the last is given
    // the smaller scale.
    for (int i = 0; i < 5; ++i) world->showMessage("nota %s %n " + std::to_string(i), glm::vec3(1.0f), i == 4 ? 0.6f : 1.2f);
    ASSERT_EQ(world->feedback.hudMessages.size(), 4u);
    EXPECT_EQ(world->feedback.hudMessages.front().text, "nota %s %n 1");
    EXPECT_EQ(world->feedback.hudMessages.back().text, "nota %s %n 4");
    EXPECT_FLOAT_EQ(world->feedback.hudMessages.back().scale, 0.6f);
    EXPECT_FLOAT_EQ(world->feedback.hudMessages.back().age, 0.0f);
}

TEST_F(Feedback, StylePointsRankUpOnceAndKeepTheBestRank) {
    world->addStylePoints(50.0f);
    EXPECT_FLOAT_EQ(world->feedback.styleFlash, 0.0f) << "rank D is no rank-up";
    EXPECT_FALSE(world->feedback.stats.has("estilo_rango_max"));
    // A nonzero idle time makes the reset by the next points visible.
    world->feedback.styleIdle = 2.0f;
    world->addStylePoints(300.0f);  // from D straight to B
    EXPECT_FLOAT_EQ(world->feedback.styleIdle, 0.0f);
    EXPECT_EQ(world->styleRank(), 2);
    EXPECT_FLOAT_EQ(world->feedback.styleFlash, 1.0f);
    EXPECT_EQ(world->feedback.stats.get("estilo_rango_max"), 2.0);
    // 350 plus 5000 is cut to the cap of 1600, which already lies in the top rank.
    world->addStylePoints(5000.0f);
    EXPECT_FLOAT_EQ(world->feedback.styleMeter, 1600.0f);
    EXPECT_EQ(world->feedback.stats.get("estilo_rango_max"), 6.0);
    world->feedback.styleMeter = 100.0f;
    world->addStylePoints(1.0f);
    EXPECT_EQ(world->feedback.stats.get("estilo_rango_max"), 6.0) << "the best rank stays";
    // A NaN must be dropped, because once added it would turn the meter into NaN for good.
    world->addStylePoints(std::nanf(""));
    EXPECT_FLOAT_EQ(world->feedback.styleMeter, 101.0f);
}

TEST_F(Feedback, TheMeterDrainsAfterThreeIdleSeconds) {
    world->feedback.styleMeter = 1600.0f;
    // With 0.1 s more the idle time is about 2.6 s, still under three, so the meter holds while
    // the flash already fades by 1.5 a second.
    world->feedback.styleIdle = 2.5f;
    world->feedback.styleFlash = 1.0f;
    world->update(0.1f, PlayerInput{});
    EXPECT_FLOAT_EQ(world->feedback.styleMeter, 1600.0f);
    EXPECT_NEAR(world->feedback.styleFlash, 0.85f, 1e-6f);
    world->feedback.styleIdle = 3.5f;
    world->update(0.01f, PlayerInput{});
    EXPECT_NEAR(world->feedback.styleMeter, 1600.0f - 1.31f, 1e-3f) << "131 points a second at the top";
    // The drain stops at zero instead of taking the meter below it.
    world->feedback.styleMeter = 0.1f;
    world->update(1.0f, PlayerInput{});
    EXPECT_FLOAT_EQ(world->feedback.styleMeter, 0.0f);
}
