// Kill registration over a fake clock: who is credited, how a corpse is
// classified and named, what a kill scores, chains and their calls, support
// rewards, the announcer switch, and the weapon's counter name in the file.
#include <filesystem>

#include "modes/GameMode.h"
#include "voxel/PersonLook.h"
#include "voxel/Skeleton.h"
#include "steam/Challenges.h"
#include "world/KillRules.h"
#include "world_test_support.h"
#include "support/scratch_folder.h"

// Several rows set more than one fact on purpose, because the order of the rules decides the
// result. A bloater with a head shot gives "reventados", a head shot with 3 lost limbs stays
// "headshots", and 2 lost limbs on a burning victim give "desmembrados". Moving a rule in
// killKindOf breaks the row that pins its place.
TEST(KillRules, TheKindOfAKillByTheFirstRowThatMatches) {
    struct Case {
        const char* name;
        KillFacts facts;
        // Empty when the kill has no counter of its own; the text may still be set, as for the
        // hammer.
        const char* stat;
        const char* text;
    };
    const Case cases[] = {
        {"a bloater killed by a head shot bursts", {2, true, false, true, 0, false}, "reventados", "REVENTADO"},
        {"a lost head before the head shot", {2, false, true, true, 0, false}, "decapitaciones", "DECAPITADO"},
        {"a head shot", {2, false, false, true, 3, false}, "headshots", "HEADSHOT"},
        {"a katana head shot", {6, false, false, true, 0, false}, "headshots", "CRANEO PARTIDO"},
        {"two limbs", {2, false, false, false, 2, true}, "desmembrados", "DESMEMBRADO"},
        {"one limb is not enough", {100, false, false, false, 1, false}, "volados", "VOLADO EN PEDAZOS"},
        {"burning", {2, false, false, false, 0, true}, "quemados", "QUEMADO VIVO"},
        {"a kick", {101, false, false, false, 0, false}, "patadas_mortales", "PATADA MORTAL"},
        {"debris", {102, false, false, false, 0, false}, "aplastados_escombros", "SEPULTADO"},
        {"the freezer", {20, false, false, false, 0, false}, "congelados", "HECHO AÑICOS"},
        {"a katana without a head shot: a text only", {6, false, false, false, 0, false}, "", "CORTE LIMPIO"},
        {"a hammer", {9, false, false, false, 0, false}, "", "APLASTADO"},
        {"a rifle: nothing", {2, false, false, false, 0, false}, "", ""},
    };
    for (const Case& c : cases) {
        const KillKind k = killKindOf(c.facts);
        EXPECT_EQ(k.stat, c.stat) << c.name;
        EXPECT_EQ(k.text, c.text) << c.name;
    }
    EXPECT_EQ(victimName(true, true, 2, 1), "Juggernaut");
    EXPECT_EQ(victimName(false, true, 4, 0), "Escupidor");
    // With both flags off the last argument picks the name: 3 has one of its own, while 6 falls
    // back to the generic "Enemigo".
    EXPECT_EQ(victimName(false, false, 0, 3), "Pandillero");
    EXPECT_EQ(victimName(false, false, 0, 6), "Enemigo");
}

TEST(KillRules, PointsChainsAndRewards) {
    // Variety: the source among the last three kills.
    EXPECT_FLOAT_EQ(varietyFactor({2, 2, 5}, 2), 0.5f);
    // Three matches cost no more than two: the factor is 1.15 for no match, 0.8 for one and 0.5
    // from two on.
    EXPECT_FLOAT_EQ(varietyFactor({2, 2, 2}, 2), 0.5f);
    EXPECT_FLOAT_EQ(varietyFactor({2, 3, 5}, 2), 0.8f);
    EXPECT_FLOAT_EQ(varietyFactor({-2, -3, -4}, 2), 1.15f);
    // The chain bonus stops at the 10th kill.
    EXPECT_FLOAT_EQ(killBasePoints(true, true, 1), 60.0f + 45.0f + 25.0f + 10.0f);
    EXPECT_FLOAT_EQ(killBasePoints(false, false, 11), killBasePoints(false, false, 10));
    // 60 for the kill plus 10 for each kill of the chain: 60 + 10 * 10 = 160, and an 11th kill
    // adds nothing more.
    EXPECT_FLOAT_EQ(killBasePoints(false, false, 10), 160.0f);
    // Streak calls.
    EXPECT_STREQ(streakCall(1).cue, "");
    EXPECT_STREQ(streakCall(2).text, "DOBLE BAJA");
    // 6 and 7 are neighbours with different cues, so a threshold moved by one shows up here.
    EXPECT_STREQ(streakCall(6).cue, "massacre");
    EXPECT_STREQ(streakCall(7).cue, "rampage");
    EXPECT_STREQ(streakCall(8).text, "CARNICERIA");
    EXPECT_STREQ(streakCall(14).cue, "unstoppable");
    EXPECT_STREQ(streakCall(15).text, "APOCALIPSIS");
    // Support rewards: exactly once each in a chain, at the 5th and the 8th kill.
    int turrets = 0, strikes = 0;
    // Running far past the 8th kill shows that the rewards do not come round again in a long
    // chain; the two checks after the totals then fix the exact kills.
    for (int n = 1; n <= 30; ++n) {
        const SupportReward r = supportRewardAt(n);
        turrets += r == SupportReward::Turret ? 1 : 0;
        strikes += r == SupportReward::AirStrike ? 1 : 0;
    }
    EXPECT_EQ(turrets, 1);
    EXPECT_EQ(strikes, 1);
    EXPECT_EQ(supportRewardAt(5), SupportReward::Turret);
    EXPECT_EQ(supportRewardAt(8), SupportReward::AirStrike);
    EXPECT_EQ(achievementId("zombis_100"), "ACH_ZOMBIS_100");
}

// The name holds "=" and a line break, which would split an entry in a text file of keys and
// values. The test follows one such counter through add, save and load.
TEST(KillRules, ACustomWeaponsCounterSurvivesTheFileUnderOneKey) {
    EXPECT_EQ(weaponKillCounter("Pistola"), "bajas_pistola");
    EXPECT_EQ(weaponKillCounter(""), "") << "a weapon without a name counts nowhere";
    const std::string counter = weaponKillCounter("A=b\nÑ");
    // "bajas_" and "a=b" make 9 characters, so the comparison ends just before the line break.
    EXPECT_EQ(counter.substr(0, 9), "bajas_a=b") << "only ASCII letters are lower-cased";
    EXPECT_NE(counter.find("Ñ"), std::string::npos);

    const ScratchFolder scratch;
    const std::filesystem::path file = scratch.file("stats.ini");
    StatsStore written;
    written.add(counter, 1.0);
    // The second add must find the entry of the first one, or the store would hold two counters of
    // 1 instead of one of 2.
    written.add(counter, 1.0);
    ASSERT_EQ(written.counters().size(), 1u);
    // The key is taken from the store and not assumed equal to the counter's name; what matters is
    // that the same key comes back after loading.
    const std::string key = written.counters().begin()->first;
    EXPECT_NE(key.find("Ñ"), std::string::npos);
    ASSERT_TRUE(written.save(file.string()));
    StatsStore read;
    ASSERT_TRUE(read.load(file.string()));
    ASSERT_EQ(read.counters().size(), 1u);
    EXPECT_EQ(read.counters().begin()->first, key);
    EXPECT_EQ(read.get(key), 2.0);
}

// Fixture that moves the clock by hand. A test calls killed(), may then change the corpse, and
// calls settle() to have it counted; the facts are read at the counting, so changes made in
// between take effect.
class KillWorld : public HeadlessWorld {
protected:
    void SetUp() override {
        HeadlessWorld::SetUp();
        world->feedback.recordStats = true;
        // The statistics go to a scratch file, so the periodic save can be tested on a path where
        // no file exists yet.
        world->feedback.statsPath = scratch_.file("stats.ini");
        world->feedback.stats = StatsStore{};
        world->feedback.hudMessages.clear();
        world->feedback.styleMeter = 0.0f;
        // Starting well above zero keeps hit times positive even for a hit 60 s before the kill.
        world->time.clock = 100.0f;
    }
    void TearDown() override { HeadlessWorld::TearDown(); }
    // A soldier (or the kind) killed now after the player's hit `hitAgo` s before.
    Person& killed(int source, float hitAgo = 1.0f, int preset = KindSoldier, bool zombie = false, int zombieKind = 0) {
        // A zombie is spawned with preset -1 whatever the caller passed; the preset matters for
        // the living kinds only.
        Person* p = world->spawnPerson(zombie, glm::vec3(x, 0.0f, 6.0f), false, zombieKind, zombie ? -1 : preset);
        x += 1.2f;
        EXPECT_NE(p, nullptr);
        // The hit is written straight into the person, so no shot has to be simulated and its age
        // and source are exact.
        p->playerHitTime = world->time.clock - hitAgo;
        p->playerHitSource = source;
        p->die(*world);
        return *p;
    }
    // The frame 0.3 s later, when the corpse is classified.
    void settle() {
        // Just over the 0.3 s a corpse must wait. The clock gives the corpse's age, and
        // processKills is called with a small step of its own, so both have to be considered when
        // a test needs time to pass.
        world->time.clock += 0.31f;
        world->processKills(0.01f);
    }
    double stat(const char* name) const { return world->feedback.stats.get(name); }
    // Compares the whole text; notes that go on after a fixed beginning need a prefix search
    // instead.
    bool noteShown(const std::string& text) const {
        for (const HudMessage& m : world->feedback.hudMessages)
            if (m.text == text) return true;
        return false;
    }
    ScratchFolder scratch_;  // the stats file the kills are saved into
    // Where the next person stands along x. Each killed() adds 1.2, so bodies do not pile up: the
    // 36 kills of the support test reach from -12 to 30.
    float x = -12.0f;
};

TEST_F(KillWorld, CreditWithin8SecondsOrWhileBurningButNeverABurningSquadMember) {
    struct Case {
        const char* name;
        float hitAgo;
        bool burning, squad;
        double kills, friendlyFire;
    };
    // The first two rows sit on either side of the 8 s limit. The last two show that a squad
    // member is never a kill, and is friendly fire only through a recent hit, not through burning.
    const Case cases[] = {
        {"hit 7.9 s before", 7.9f, false, false, 1, 0},
        {"hit 8.1 s before", 8.1f, false, false, 0, 0},
        {"burning, hit long ago", 60.0f, true, false, 1, 0},
        {"a burning squad member", 60.0f, true, true, 0, 0},
        {"a squad member hit just now", 1.0f, false, true, 0, 1},
    };
    for (const Case& c : cases) {
        world->feedback.stats = StatsStore{};
        Person& p = killed(2);
        // The counting comes 0.31 s after death, so that much is added back. For 7.9 the hit lies
        // 7.59 s before death and exactly 7.9 s before the counting.
        p.playerHitTime = p.deathTime - c.hitAgo + 0.31f;  // measured at the counting frame
        p.burnTimer = c.burning ? 2.0f : 0.0f;
        p.isSquad = c.squad;
        settle();
        // The corpse is marked as dealt with even when nobody is credited, so it is not looked at
        // again.
        EXPECT_TRUE(p.killCounted) << c.name;
        EXPECT_EQ(stat("bajas"), c.kills) << c.name;
        EXPECT_EQ(stat("fuego_amigo"), c.friendlyFire) << c.name;
        // Longer than the 4 s pause that ends a chain, so each row starts a new one.
        world->time.clock += 5.0f;
    }
}

TEST_F(KillWorld, ACorpseIsCountedOnceByItsState03SecondsAfterDeath) {
    Person& p = killed(2);
    p.brainKill = true;
    world->time.clock += 0.2f;
    world->processKills(0.01f);
    EXPECT_FALSE(p.killCounted) << "too fresh";
    // Changed after death but before the counting: the kill must be classified by the body as it
    // is at 0.31 s, not as it was when he died.
    p.partJointed[PartHead] = false;  // a later hit takes the head off
    world->time.clock += 0.11f;
    world->processKills(0.01f);
    world->time.clock += 1.0f;
    // A later pass over the same corpse; the totals of 1 below would become 2 if it were counted
    // again.
    world->processKills(0.01f);
    EXPECT_EQ(stat("bajas"), 1.0);
    EXPECT_EQ(stat("decapitaciones"), 1.0);
    EXPECT_EQ(stat("headshots"), 1.0) << "a decapitating head shot counts both";
    EXPECT_TRUE(noteShown("DECAPITADO"));
}

TEST_F(KillWorld, ABloaterKilledByAHeadShotBurstsAndCountsNoHeadshot) {
    Person& p = killed(2, 1.0f, -1, true, ZombieBloater);
    p.brainKill = true;
    settle();
    EXPECT_EQ(stat("reventados"), 1.0);
    // Unlike a decapitation, which also counts its head shot, the burst replaces it.
    EXPECT_EQ(stat("headshots"), 0.0);
    EXPECT_EQ(stat("bajas_zombie"), 1.0);
    EXPECT_TRUE(noteShown("REVENTADO"));
}

TEST_F(KillWorld, CiviliansHostagesAndTheWeaponCounter) {
    killed(2, 1.0f, KindCivilian);
    settle();
    killed(2, 1.0f, KindHostage);
    settle();
    // A hostage shares the civilians' counter and differs only in his note.
    EXPECT_EQ(stat("civiles_muertos"), 2.0);
    EXPECT_EQ(stat("bajas"), 0.0);
    EXPECT_TRUE(noteShown("CIVIL MUERTO"));
    EXPECT_TRUE(noteShown("MATASTE UN REHEN"));
    // A soldier's kill also counts under "bajas_" + the weapon table's name of the source.
    killed(2);
    settle();
    // Gathers every counter with the prefix, so an unexpected extra one fails the test as well.
    // The list also shows that the civilian and the hostage left no "bajas_" counter behind. Plain
    // "bajas" lacks the underscore and stays out.
    std::vector<std::string> perKind;
    for (const auto& [name, value] : world->feedback.stats.counters())
        if (name.rfind("bajas_", 0) == 0) perKind.push_back(name);
    EXPECT_EQ(perKind, (std::vector<std::string>{"bajas_partida_max", "bajas_rifle", "bajas_soldado"}));
    EXPECT_EQ(stat("bajas_rifle"), 1.0);
}

TEST_F(KillWorld, TheVarietyFactorAndTheChainOverAFakeClock) {
    // Three rifle kills in a chain: x1.15, x0.8, x0.5 of 70, 80 and 90 points.
    const float expected[] = {70.0f * 1.15f, 80.0f * 0.8f, 90.0f * 0.5f};
    for (float points : expected) {
        // The meter keeps the points of earlier kills, so each kill is measured by the difference.
        const float before = world->feedback.styleMeter;
        killed(2);
        settle();
        EXPECT_NEAR(world->feedback.styleMeter - before, points, 1e-3f);
    }
    // Each settle() moves the clock by only 0.31 s, well inside the 4 s a chain allows between
    // kills.
    EXPECT_EQ(world->kills.multiKill, 3);
    EXPECT_TRUE(noteShown("TRIPLE BAJA"));
    EXPECT_EQ(stat("racha_max"), 3.0);
    // Three different sources keep x1.15.
    world->kills.recentSources = {-2, -3, -4};
    for (int source : {3, 4, 5}) {
        const float before = world->feedback.styleMeter;
        killed(source);
        settle();
        // Dividing by 1.15 leaves the base points, which still grow with the chain: 100, 110 and
        // 120 for its 4th to 6th kill.
        EXPECT_NEAR((world->feedback.styleMeter - before) / 1.15f,
                    killBasePoints(false, false, world->kills.multiKill), 1e-3f);
    }
    // A pause of more than 4 s starts a new chain.
    world->time.clock += 4.1f;
    killed(7);
    settle();
    EXPECT_EQ(world->kills.multiKill, 1);
    // 3 + 3 + 1: the pause resets the chain but not the count for this life.
    EXPECT_EQ(world->kills.killsThisLife, 7);
}

TEST_F(KillWorld, WithTheAnnouncerOffNoTextsButStatisticsPointsRewardsAndChallenges) {
    world->options.announcerOn = false;
    world->modeRun.mode = makeGameMode(2, true);  // the wave game: a zombie mode, so kills earn support
    killed(101);
    settle();
    Person& civilian = killed(2, 1.0f, KindCivilian);
    civilian.brainKill = true;
    settle();
    EXPECT_EQ(stat("patadas_mortales"), 1.0);
    EXPECT_EQ(stat("civiles_muertos"), 1.0);
    EXPECT_GT(world->feedback.styleMeter, 0.0f);
    EXPECT_TRUE(world->feedback.hudMessages.empty()) << "no kill text, streak text or civilian note";
    // Four more kills make a chain of five: the turret reward shows anyway.
    for (int i = 0; i < 4; ++i) {
        killed(2);
        settle();
    }
    // The kick and the four rifle kills make five; the civilian in between neither adds to the
    // chain nor breaks it.
    EXPECT_EQ(world->kills.multiKill, 5);
    EXPECT_EQ(world->kills.turretStock, 1);
    // Exactly one message, so the four kills added no kill or streak text beside the reward.
    ASSERT_EQ(world->feedback.hudMessages.size(), 1u);
    EXPECT_EQ(world->feedback.hudMessages[0].text.rfind("TORRETA DISPONIBLE", 0), 0u);
    // The next challenge check completes the first kill's challenge: its notes show too.
    world->feedback.hudMessages.clear();
    // 120 steps of 0.01 s make 1.2 s, enough to pass the challenge check, which does not run on
    // every call.
    for (int i = 0; i < 120; ++i) world->processKills(0.01f);
    EXPECT_EQ(stat("desafio_primera_sangre"), 1.0);
    EXPECT_TRUE(noteShown("DESAFIO: Primera sangre"));
    EXPECT_TRUE(noteShown("Desbloqueado: Sangre"));
    EXPECT_EQ(world->voices.announcerLines, 0);
}

TEST_F(KillWorld, SupportRewardsComeAtTheFifthAndEighthKillOfAChainInAZombieModeOnly) {
    struct Case {
        const char* what;
        int mapKind;  // -1: the sandbox
        bool wave;
        bool rewards;
    };
    // The night gives rewards with its wave flag off, so the kind of mode decides and not that
    // flag.
    const Case cases[] = {{"the sandbox", -1, false, false},
                          {"a raid", 4, false, false},
                          {"the wave game", 2, true, true},
                          {"the night", 6, false, true}};
    const auto shows = [this](const char* prefix) {
        for (const HudMessage& m : world->feedback.hudMessages)
            if (m.text.rfind(prefix, 0) == 0) return true;
        return false;
    };
    for (const Case& c : cases) {
        world->modeRun.mode = c.mapKind < 0 ? nullptr : makeGameMode(c.mapKind, c.wave);
        // The stocks outlast a chain, so they are emptied before each mode.
        world->kills.turretStock = 0;
        world->kills.airStrikeStock = 0;
        world->time.clock += 5.0f;  // a new chain
        for (int n = 1; n <= 9; ++n) {
            // Cleared before every kill, so a note found afterwards belongs to kill n and not to
            // an earlier one.
            world->feedback.hudMessages.clear();
            killed(2);
            settle();
            // Checked first and fatal, since the expected rewards below mean nothing if the chain
            // is not at n.
            ASSERT_EQ(world->kills.multiKill, n) << c.what;
            EXPECT_EQ(world->kills.turretStock, c.rewards && n >= 5 ? 1 : 0) << c.what << ", kill " << n;
            EXPECT_EQ(world->kills.airStrikeStock, c.rewards && n >= 8 ? 1 : 0) << c.what << ", kill " << n;
            EXPECT_EQ(shows("TORRETA DISPONIBLE"), c.rewards && n == 5) << c.what << ", kill " << n;
            EXPECT_EQ(shows("BOMBARDEO DISPONIBLE"), c.rewards && n == 8) << c.what << ", kill " << n;
        }
    }
    world->modeRun.mode.reset();
}

TEST_F(KillWorld, PlayTimeDeathsNotesAndThePeriodicSave) {
    // This message starts at 2.3 s and is gone after 0.4 s more, while the one starting at 0 is
    // still shown.
    world->feedback.hudMessages.push_back(HudMessage{"vieja", glm::vec3(1.0f), 2.3f, 1.0f});
    world->feedback.hudMessages.push_back(HudMessage{"nueva", glm::vec3(1.0f), 0.0f, 1.0f});
    world->kills.killsThisLife = 4;
    world->player.dead = true;
    // Set by hand because processKills is called directly here; two calls of 0.2 s give the 0.4 s
    // of play time expected below.
    world->time.frameSeconds = 0.2f;  // the frame's own time, as the frame update sets it
    world->processKills(0.2f);
    // The player is still dead in this second call, which must not count another death.
    world->processKills(0.2f);
    ASSERT_EQ(world->feedback.hudMessages.size(), 1u);
    EXPECT_EQ(world->feedback.hudMessages[0].text, "nueva");
    EXPECT_EQ(stat("muertes"), 1.0) << "counted at the moment of death only";
    EXPECT_EQ(world->kills.killsThisLife, 0);
    EXPECT_NEAR(stat("tiempo_jugado"), 0.4, 1e-6);
    // The menu scene counts nothing.
    world->scenario.menuScene = true;
    world->processKills(1.0f);
    EXPECT_NEAR(stat("tiempo_jugado"), 0.4, 1e-6);
    world->scenario.menuScene = false;
    // Every 20 s the statistics are saved.
    EXPECT_FALSE(std::filesystem::exists(world->feedback.statsPath));
    // 100 steps of 0.2 s make 20 s on top of the time already run, so the save falls due within
    // the loop.
    for (int i = 0; i < 100; ++i) world->processKills(0.2f);
    StatsStore saved;
    ASSERT_TRUE(saved.load(world->feedback.statsPath));
    EXPECT_EQ(saved.get("muertes"), 1.0);
}

TEST_F(KillWorld, PlayTimeIsTheFramesOwnTimeAtAnyFrameRate) {
    // At 2 frames a second the game's step is clamped to 0.1 s, but half a second
    // of the player's time went by each frame; a stall of 5 s counts as 1.
    struct Case {
        float frame;
        int frames;
        double played;
    };
    // Expected times: 120 / 60 = 2 s, 8 * 0.5 = 4 s, and two stalls of 5 s cut to 1 s each = 2 s.
    for (const Case c : {Case{1.0f / 60.0f, 120, 2.0}, Case{0.5f, 8, 4.0}, Case{5.0f, 2, 2.0}}) {
        world->feedback.stats = StatsStore{};
        // Goes through the whole update, not processKills alone, because the update is what sets
        // the frame's own time.
        for (int i = 0; i < c.frames; ++i) world->update(c.frame, PlayerInput{});
        EXPECT_NEAR(stat("tiempo_jugado"), c.played, 1e-3) << c.frame << " s frames";
    }
}

TEST_F(KillWorld, AFirstKillCompletesItsChallengeOnceThroughTheStatisticsStep) {
    killed(2);
    settle();
    ASSERT_EQ(stat("bajas"), 1.0);
    for (int i = 0; i < 120; ++i) world->processKills(0.01f);  // past the 0.5 s check
    EXPECT_EQ(stat("desafio_primera_sangre"), 1.0);
    EXPECT_EQ(stat("desafio_carnicero"), 0.0);
    EXPECT_TRUE(noteShown("DESAFIO: Primera sangre"));
    EXPECT_TRUE(noteShown("Desbloqueado: Sangre"));
    EXPECT_EQ(unlockedWeaponSkins(world->feedback.stats), 9u);
    EXPECT_EQ(unlockedMutators(world->feedback.stats), 0);
    // Without this the note from the first completion could still be in the list and hide whether
    // it was announced again.
    world->feedback.hudMessages.clear();
    for (int i = 0; i < 120; ++i) world->processKills(0.01f);
    EXPECT_EQ(stat("desafio_primera_sangre"), 1.0) << "announced once";
    EXPECT_FALSE(noteShown("DESAFIO: Primera sangre"));
}
