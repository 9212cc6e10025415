// The game modes: the factory and its permissions, the run's results, the wave
// rules and the wave mode on a World, pickups, the World services the modes
// call, and the menu show.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "modes/BattleModes.h"
#include "modes/EvacMode.h"
#include "modes/GameMode.h"
#include "modes/HuntMode.h"
#include "modes/NightMode.h"
#include "modes/OceanMode.h"
#include "modes/RaidMode.h"
#include "modes/WaveMode.h"
#include "player/combat/MeleeRules.h"
#include "voxel/PropAsset.h"
#include "weapons/WeaponTable.h"
#include "world/world_test_support.h"
#include "support/scratch_folder.h"

namespace {

// ---------------------------------------------------------------------------
// Factory and permissions
// ---------------------------------------------------------------------------
TEST(GameModeFactory, MapKindAndWaveFlagChooseTheModeAndItsAnswers) {
    struct Case {
        int kind;
        bool wave;
        int variant;  // -1: no mode (the sandbox)
    };
    const Case cases[] = {
        {1, true, 0}, {12, true, 1}, {7, true, 2}, {2, true, 0}, {10, true, 0},
        {7, false, -1}, {1, false, -1}, {12, false, -1}, {0, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " wave " << c.wave);
        // With the flag set, kind 12 gives variant 1, kind 7 gives variant 2 and the other kinds
        // listed give 0. Without it these kinds give a null pointer, which stands for the sandbox.
        std::unique_ptr<GameMode> mode = makeGameMode(c.kind, c.wave);
        if (c.variant < 0) {
            EXPECT_EQ(mode, nullptr);
            continue;
        }
        auto* wave = dynamic_cast<WaveMode*>(mode.get());
        ASSERT_NE(wave, nullptr);
        EXPECT_EQ(wave->variant(), c.variant);
        EXPECT_TRUE(wave->status.active);
        // State 0 is the break before a wave, 1 a wave in progress and 2 the end of the run. A new
        // game starts in the break, with 6 s to go.
        EXPECT_EQ(wave->status.state, 0);
        EXPECT_FLOAT_EQ(wave->status.breakTimer, 6.0f);
        EXPECT_FALSE(mode->buildsOwnMap());
        EXPECT_FALSE(mode->allowsRespawn());
        EXPECT_TRUE(mode->allowsSupport());
        EXPECT_FALSE(mode->allowsReplay());
        EXPECT_TRUE(mode->isZombieMode());
        EXPECT_TRUE(mode->allowsCollapse());
        EXPECT_TRUE(mode->allowsEnemyMoves());
        EXPECT_FLOAT_EQ(mode->craterScale(), 1.0f);
    }
}

// Every map kind with and without the wave flag: the mode's class and its gates
// in the order own map, respawn, support, replay, zombie, collapse, enemy moves.
std::string modeClass(const GameMode* mode) {
    // The casts are tried in order and the first match wins, so a class deriving from another one
    // here would have to be asked before its base. A class not listed comes out as "other" and
    // fails the table.
    if (mode == nullptr) return "sandbox";
    if (dynamic_cast<const WaveMode*>(mode)) return "wave";
    if (dynamic_cast<const RaidMode*>(mode)) return "raid";
    if (dynamic_cast<const NightMode*>(mode)) return "night";
    if (dynamic_cast<const HuntMode*>(mode)) return "hunt";
    if (dynamic_cast<const TrenchMode*>(mode)) return "trench";
    if (dynamic_cast<const WarMode*>(mode)) return "war";
    if (dynamic_cast<const EvacMode*>(mode)) return "evac";
    if (dynamic_cast<const OceanMode*>(mode)) return "ocean";
    return "other";
}

std::string modeGates(const GameMode& m) {
    std::string gates;
    // A braced list is evaluated from left to right, so each letter has a fixed place. "ttttftt"
    // means all gates open except the fifth, the zombie question.
    for (bool b : {m.buildsOwnMap(), m.allowsRespawn(), m.allowsSupport(), m.allowsReplay(), m.isZombieMode(),
                   m.allowsCollapse(), m.allowsEnemyMoves()})
        gates += b ? 't' : 'f';
    return gates;
}

TEST(GameModeFactory, EveryMapKindWithAndWithoutTheWaveFlag) {
    struct Case {
        const char* mode;
        const char* gates;
    };
    // Without the wave flag, by map kind.
    const Case plain[22] = {
        {"sandbox", ""}, {"sandbox", ""}, {"sandbox", ""}, {"sandbox", ""},
        {"raid", "ffffftt"}, {"sandbox", ""}, {"night", "fftfttt"}, {"sandbox", ""},
        {"raid", "ffffftt"}, {"raid", "ffffftt"}, {"sandbox", ""}, {"evac", "fftfttt"},
        {"sandbox", ""}, {"sandbox", ""}, {"sandbox", ""}, {"war", "ttttftt"},
        {"trench", "ttttftt"}, {"trench", "ttttftt"}, {"hunt", "ffffftt"}, {"sandbox", ""},
        {"sandbox", ""}, {"ocean", "ffffftt"},
    };
    // The kind is the index into the table, so a new map kind needs a new row, a larger array and
    // a higher limit here.
    for (int kind = 0; kind < 22; ++kind) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        const std::unique_ptr<GameMode> mode = makeGameMode(kind, false);
        EXPECT_EQ(modeClass(mode.get()), plain[kind].mode);
        // The sandbox has no object to ask, so its gates are left empty in the table and not
        // compared.
        if (mode) {
            EXPECT_EQ(modeGates(*mode), plain[kind].gates);
            EXPECT_FLOAT_EQ(mode->craterScale(), 1.0f);
        }
        if (auto* raid = dynamic_cast<RaidMode*>(mode.get())) {
            // The raid kinds are 4, 8 and 9, which map to variants 0, 1 and 2.
            EXPECT_EQ(raid->variant(), kind == 4 ? 0 : kind == 8 ? 1 : 2);
        }

        // With the flag every kind is a wave game: the hospital on 12, the arena on 7.
        const std::unique_ptr<GameMode> waves = makeGameMode(kind, true);
        auto* wave = dynamic_cast<WaveMode*>(waves.get());
        ASSERT_NE(wave, nullptr);
        EXPECT_EQ(wave->variant(), kind == 12 ? 1 : kind == 7 ? 2 : 0);
        EXPECT_EQ(modeGates(*waves), "fftfttt");
    }
}

// Puts a wave game straight into the World, without loading the map a real start would bring.
// Tests that need rooms call newGame() instead.
class ModeWorld : public HeadlessWorld {
protected:
    WaveMode& installWave(int variant) {
        auto mode = std::make_unique<WaveMode>(variant);
        // Taken before the pointer is moved away. Moving a unique_ptr leaves the object where it
        // is, so the reference stays good until the World drops or replaces its mode.
        WaveMode& ref = *mode;
        world->modeRun.mode = std::move(mode);
        // setup() runs only once the World holds the mode, so anything in it that asks the World
        // for its current mode gets this one.
        ref.setup(*world);
        return ref;
    }
};

TEST_F(ModeWorld, SandboxAndWaveGameAnswerTheGatesAndStatusBlocks) {
    // The sandbox: respawn, support, replays, crater 1, no zombie rules.
    EXPECT_EQ(world->gameMode(), nullptr);
    EXPECT_TRUE(world->gameModeAllowsSupport());
    EXPECT_TRUE(world->gameModeAllowsEnemyMoves());
    EXPECT_FALSE(world->isZombieMode());
    EXPECT_FLOAT_EQ(world->gameModeCraterScale(), 1.0f);
    EXPECT_TRUE(world->replaysAllowed());
    EXPECT_FALSE(world->isGameOver());
    // Two ways to ask: waveStatusOrNull() is null without a wave game, while waveStatus() hands
    // out an inactive default block that can be read without a check.
    EXPECT_EQ(world->waveStatusOrNull(), nullptr);
    EXPECT_FALSE(world->waveStatus().active);

    WaveMode& wave = installWave(0);
    EXPECT_TRUE(world->isZombieMode());
    EXPECT_FALSE(world->replaysAllowed());
    // With the game installed both calls lead to the mode's own block, not to a copy, so what the
    // mode writes is seen at once.
    EXPECT_EQ(world->waveStatusOrNull(), &wave.status);
    EXPECT_EQ(&world->waveStatus(), &wave.status);
    EXPECT_TRUE(world->canOpenShop());
    // The other blocks stay the defaults, inactive.
    EXPECT_FALSE(world->raidStatus().active);
    EXPECT_FALSE(world->isRaidRunning());
    EXPECT_FALSE(world->nightStatus().active);
    EXPECT_FLOAT_EQ(world->nightStatus().hour(), 22.0f);
    EXPECT_FLOAT_EQ(world->evacStatus().countdown, 240.0f);
    // No raid, night or evacuation is running, so these setters have nothing to act on. The raid
    // timer must stay at its default 75 and the elapsed night at 0; otherwise a setter wrote into
    // a shared default block.
    world->setRaidExecutionTimer(0.5f);
    world->setNightHours(3.0f);
    world->setEvacWait(3.0f);
    EXPECT_FLOAT_EQ(world->raidStatus().executionTimer, 75.0f);
    EXPECT_FLOAT_EQ(world->nightStatus().elapsed, 0.0f);

    // Back in the sandbox the default block is untouched by the game's writes.
    wave.status.points = 900;
    // This destroys the mode, and the wave reference with it. The points just written belonged to
    // the mode's block, so the default block must still read 0.
    world->modeRun.mode.reset();
    EXPECT_EQ(world->waveStatus().points, 0);
    EXPECT_FALSE(world->waveStatus().active);
}

// ---------------------------------------------------------------------------
// Results
// ---------------------------------------------------------------------------
class EndingMode : public GameMode {
public:
    // Switched by the test itself, which lets it choose the exact frame on which the run ends.
    bool over = false;
    void setup(World&) override {}
    void update(World&, float) override {}
    bool isOver() const override { return over; }
    void results(World&, Results& out) override {
        out.title = "FIN";
        out.addRow("Puntos", 7.0, ResultFormat::Count, true);
    }
};

// Returns the first row with that label, or null, which the tests also use to prove that a row was
// left out. The pointer leads into r.rows and is stale once the results are built again.
const ResultRow* findRow(const Results& r, const std::string& label) {
    for (const ResultRow& row : r.rows)
        if (row.label == label) return &row;
    return nullptr;
}

TEST_F(ModeWorld, ResultsSumTheRunBetweenItsStartAndItsEnd) {
    StatsStore& stats = world->stats();
    // The store keeps totals across runs. newGame() remembers this 40 as the starting value, so
    // three more kills must show as 3 and not 43.
    stats.set("bajas", 40.0);  // kills of earlier runs
    world->newGame(2, false);  // a new run: its snapshot
    auto mode = std::make_unique<EndingMode>();
    EndingMode& ending = *mode;
    // Installed after newGame(), which chooses a mode of its own and would throw this one away.
    world->modeRun.mode = std::move(mode);

    Results results;
    results.title = "sin tocar";
    stats.add("bajas", 3.0);
    world->kills.multiKill = 4;
    // One frame is enough for the run to note the streak of 4 as its best; the row must still show
    // 4 after the streak has dropped to 0.
    run(1);
    world->kills.multiKill = 0;  // the streak broke before the end
    EXPECT_FALSE(world->buildResults(results));
    EXPECT_EQ(results.title, "sin tocar");

    ending.over = true;
    // The World notices the end during these frames and fixes the run's totals. Whatever is added
    // to the store afterwards must not show in the rows.
    run(2);
    stats.add("bajas", 5.0);  // after the end: not this run's
    stats.add("quemados", 2.0);
    ASSERT_TRUE(world->isGameOver());
    ASSERT_TRUE(world->buildResults(results));
    EXPECT_EQ(results.title, "FIN");
    ASSERT_FALSE(results.rows.empty());
    EXPECT_EQ(results.rows.front().label, "Puntos");
    EXPECT_GT(results.sinceEnd, 0.0f);
    const ResultRow* kills = findRow(results, "Bajas");
    ASSERT_NE(kills, nullptr);
    EXPECT_DOUBLE_EQ(kills->value, 3.0);
    EXPECT_TRUE(kills->highlight);
    // A row with nothing to report is left out instead of showing 0. The same goes for the burnt
    // count, which was raised only after the end.
    EXPECT_EQ(findRow(results, "Precisión"), nullptr) << "no shot fired";
    EXPECT_EQ(findRow(results, "Quemados"), nullptr) << "burnt after the end";
    const ResultRow* streak = findRow(results, "Mejor racha");
    ASSERT_NE(streak, nullptr);
    EXPECT_DOUBLE_EQ(streak->value, 4.0);
    ASSERT_NE(findRow(results, "Tiempo"), nullptr);
    EXPECT_EQ(findRow(results, "Tiempo")->format, ResultFormat::Time);

    // A run with shots has its accuracy, capped at 100 %.
    world->newGame(2, false);
    auto again = std::make_unique<EndingMode>();
    again->over = true;
    world->modeRun.mode = std::move(again);
    // Added after newGame() and before the frame that sees the end, so both count for this run.
    // Six hits from four shots would be 150 %.
    stats.add("disparos", 4.0);
    stats.add("aciertos", 6.0);
    run(1);
    ASSERT_TRUE(world->buildResults(results));
    const ResultRow* accuracy = findRow(results, "Precisión");
    ASSERT_NE(accuracy, nullptr);
    EXPECT_DOUBLE_EQ(accuracy->value, 100.0);
    EXPECT_EQ(accuracy->format, ResultFormat::Percent);

    // God mode hides the end.
    world->god.godMode = true;
    EXPECT_FALSE(world->isGameOver());
    EXPECT_FALSE(world->buildResults(results));
    world->god.godMode = false;
}

// A drone mission ends 1.6 s after its verdict, even from god mode, and its
// results carry its own rows only: a failure's reason, the dodged missiles when
// there were any, and none of the run's common rows.
TEST_F(ModeWorld, AnAbortedDroneMissionEndsAfterItsDelayWithOnlyItsOwnRows) {
    DroneMission& m = world->droneMission;
    m.active = true;
    // Outcome 2 is the failed mission: the results must say it was not won and pass the reason
    // text on.
    m.outcome = 2;
    m.reason = "El dron fue derribado";
    m.level = 3;
    m.score = 120;
    m.kills = 2;
    m.hostilesTotal = 6;
    m.civiliansDead = 1;
    m.missionTime = 75.0f;
    m.shotsFired = {40, 3, 1};
    m.evaded = 2;
    // Just short of the 1.6 s delay, so neither the end nor the results may show yet; the 1.7
    // further down is just past it.
    m.endTime = 1.5f;
    world->god.godMode = true;
    Results results;
    results.title = "sin tocar";
    EXPECT_FALSE(world->isGameOver());
    EXPECT_FALSE(world->buildResults(results));
    EXPECT_EQ(results.title, "sin tocar");

    m.endTime = 1.7f;
    ASSERT_TRUE(world->isGameOver());
    ASSERT_TRUE(world->buildResults(results));
    EXPECT_FALSE(results.won);
    EXPECT_EQ(results.title, "MISIÓN ABORTADA");
    EXPECT_EQ(results.reason, "El dron fue derribado");
    std::vector<std::string> labels;
    for (const ResultRow& row : results.rows) labels.push_back(row.label);
    const std::vector<std::string> expected = {"Misión", "Puntos", "Hostiles eliminados", "Civiles muertos", "Tiempo",
                                               "Disparos de cañón", "Misiles lanzados", "Bombas lanzadas",
                                               "Misiles esquivados"};
    // The whole list is compared, in order, so a common row that slipped in would fail as surely
    // as a missing one.
    EXPECT_EQ(labels, expected);
    const ResultRow* hostiles = findRow(results, "Hostiles eliminados");
    ASSERT_NE(hostiles, nullptr);
    EXPECT_EQ(hostiles->format, ResultFormat::OfTotal);
    EXPECT_DOUBLE_EQ(hostiles->total, 6.0);
    EXPECT_TRUE(findRow(results, "Civiles muertos")->highlight) << "a dead civilian stands out";
    EXPECT_EQ(findRow(results, "Tiempo")->format, ResultFormat::Time);
    EXPECT_DOUBLE_EQ(findRow(results, "Misiles esquivados")->value, 2.0);

    m.active = false;
    EXPECT_FALSE(world->isGameOver()) << "god mode without a mission hides the end";
    world->god.godMode = false;
}

TEST_F(ModeWorld, PlayAgainFromTheReportStartsANewRunOnce) {
    world->newGame(2, false);
    auto mode = std::make_unique<EndingMode>();
    mode->over = true;
    world->modeRun.mode = std::move(mode);
    run(1);
    ASSERT_TRUE(world->isGameOver());
    // Without a choice the ended mode stays in place, however many frames pass.
    run(3);
    EXPECT_TRUE(world->isGameOver()) << "the report waits for a choice";

    world->setResultsChoice(1);
    // The choice is used up within one frame: it reads 0 again, so the next frame does not restart
    // the game a second time. The new run has no mode, hence it is not over.
    run(1);
    EXPECT_EQ(world->resultsChoice(), 0);
    EXPECT_FALSE(world->isGameOver()) << "a new run began";
    EXPECT_EQ(world->modeRun.sinceEnd, 0.0f);
}

// ---------------------------------------------------------------------------
// Wave rules
// ---------------------------------------------------------------------------
TEST(WaveRules, CountsIntervalsAndJuggernautTurns) {
    struct Case {
        int wave;
        int enemies;
        float interval;
        bool juggernautFirst;
    };
    const Case cases[] = {
        {1, 7, 2.05f, false},  {2, 10, 1.9f, false},  {3, 13, 1.75f, true}, {4, 16, 1.6f, false},
        {6, 22, 1.3f, true},   {9, 31, 0.85f, true},  {11, 37, 0.55f, false}, {12, 40, 0.5f, true},
        {20, 64, 0.5f, false},
    };
    // The rows fit simple rules: 3 * wave + 4 enemies, so wave 12 has 40, and an interval of 2.2 -
    // 0.15 * wave with a floor of 0.5, so wave 12 gets 0.5 and not 0.4. Juggernauts come in waves
    // divisible by three.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wave);
        EXPECT_EQ(waveEnemyCount(c.wave), c.enemies);
        EXPECT_NEAR(waveSpawnInterval(c.wave), c.interval, 1e-5f);
        EXPECT_EQ(juggernautTurn(c.wave, 0), c.juggernautFirst);
        // The second argument is the wave that last had its juggernaut. When it equals the current
        // wave the turn is used up, even in a wave divisible by three.
        EXPECT_FALSE(juggernautTurn(c.wave, c.wave)) << "one a wave";
    }
    // Points before the style factor.
    EXPECT_EQ(waveKillPoints(false, false, false), 50);
    EXPECT_EQ(waveKillPoints(false, true, true), 150);
    // The first flag outweighs the rest: 1000 points, although the second flag is set as well.
    EXPECT_EQ(waveKillPoints(true, true, false), 1000);
    // The zombie types by draw.
    EXPECT_EQ(roomZombieType(1, 0.01f), 0);
    EXPECT_EQ(roomZombieType(2, 0.5f), 1);
    EXPECT_EQ(roomZombieType(3, 0.05f), 4);
    EXPECT_EQ(roomZombieType(4, 0.05f), 3);
    EXPECT_EQ(roomZombieType(3, 0.2f), 2);
    EXPECT_EQ(arenaZombieType(1, 0.55f, 0.28f, 0.0f), 0);
    EXPECT_EQ(arenaZombieType(2, 0.55f, 0.28f, 0.5f), 1);
    EXPECT_EQ(arenaZombieType(3, 0.55f, 0.28f, 0.05f), 4);
    EXPECT_EQ(arenaZombieType(5, 0.55f, 0.28f, 0.05f), 3);
    // The arena leash: 3 s out on the terraces, 15 s in a gateway.
    float timer = 0.0f;
    // The timer belongs to the caller and adds up over the calls: 2.9 s is still allowed, 2.9 +
    // 0.2 = 3.1 is not. A position inside sets it back to 0, and in the gateway 14 + 1.5 = 15.5
    // passes the limit of 15.
    EXPECT_FALSE(outsideArena({18.0f, 1.0f, 5.0f}, timer, 2.9f));
    EXPECT_TRUE(outsideArena({18.0f, 1.0f, 5.0f}, timer, 0.2f));
    EXPECT_FALSE(outsideArena({0.0f, 0.0f, 0.0f}, timer, 0.1f));
    EXPECT_FLOAT_EQ(timer, 0.0f);
    EXPECT_FALSE(outsideArena({0.5f, 0.0f, 19.0f}, timer, 14.0f));
    EXPECT_TRUE(outsideArena({0.5f, 0.0f, 19.0f}, timer, 1.5f));
}

TEST(WaveRules, WithoutRoomsOrGatesEnemiesComeInARingInsideTheMap) {
    for (int i = 0; i < 64; ++i) {
        // Since 37 shares no factor with 64, v takes all 64 steps once in a shuffled order and
        // reaches both 0 and 1, while u goes evenly round. The two inputs do not simply rise
        // together.
        const float u = float(i) / 64.0f, v = float((i * 37) % 64) / 63.0f;
        const glm::vec3 p = ringSpawnPoint(glm::vec3(0.0f), u, v, 60.0f, 2.0f);
        const float d = std::hypot(p.x, p.z);
        // On a map of half size 60 the ring of 25 to 34 m around the origin fits completely, so
        // the plain radii can be checked.
        EXPECT_GE(d, 25.0f - 1e-3f);
        EXPECT_LE(d, 34.0f + 1e-3f);
        // On a small map the point stays inside.
        const glm::vec3 q = ringSpawnPoint(glm::vec3(10.0f, 0.0f, -10.0f), u, v, 30.0f, 2.0f);
        // From x = 10 a point 34 m away could lie at 44, far outside. It is pulled back to the
        // half size less the margin: 30 - 2 = 28.
        EXPECT_LE(std::fabs(q.x), 28.0f);
        EXPECT_LE(std::fabs(q.z), 28.0f);
    }
}

// The wave game on the empty test map (no rooms, no gates).
TEST_F(ModeWorld, WaveUpdateSpawnsScoresOnceAndClearsOnlyAfterTheLastKill) {
    WaveMode& wave = installWave(0);
    WaveStatus& s = wave.status;
    // Starting from none makes the barricade that a new wave hands out visible as exactly 1.
    world->weapons.barricadeStock = 0;
    world->setShopOpen(true);
    // Five seconds with the shop open must not count. If they did, only one second of the break
    // would be left.
    wave.update(*world, 5.0f);
    EXPECT_FLOAT_EQ(s.breakTimer, 6.0f) << "the open shop holds the break";
    world->setShopOpen(false);
    wave.update(*world, 6.0f);
    ASSERT_EQ(s.state, 1);
    EXPECT_EQ(s.wave, 1);
    EXPECT_EQ(s.pending, 7);
    EXPECT_EQ(world->weapons.barricadeStock, 1);

    // The last of the wave comes with nobody else alive: not cleared by that update.
    s.pending = 1;
    s.spawnTimer = 0.0f;
    const size_t before = world->people.list.size();
    wave.update(*world, 0.01f);
    ASSERT_EQ(world->people.list.size(), before + 1);
    Person& enemy = *world->people.list.back();
    EXPECT_TRUE(enemy.modeEnemy);
    EXPECT_TRUE(enemy.huntsPlayer);
    EXPECT_EQ(s.pending, 0);
    // Nothing is pending any more, but the enemy just created must count as alive within the same
    // update. Otherwise the wave would be cleared before anyone could fight it.
    EXPECT_EQ(s.state, 1);
    // After a spawn the timer takes the interval of wave 1, which is 2.2 - 0.15 = 2.05.
    EXPECT_NEAR(s.spawnTimer, 2.05f, 1e-5f);
    const glm::vec3 player = world->playerPosition();
    const float d = std::hypot(enemy.position.x - player.x, enemy.position.z - player.z);
    EXPECT_GE(d, 19.5f) << "the ring, pulled inside the map at its edge";
    EXPECT_LE(d, 34.5f);
    EXPECT_LE(std::fabs(enemy.position.x), 28.0f);
    EXPECT_LE(std::fabs(enemy.position.z), 28.0f);
    wave.update(*world, 0.01f);
    EXPECT_EQ(s.state, 1) << "one alive";

    // Its death scores once and clears the wave.
    enemy.isArmed = false;
    enemy.isJuggernaut = false;
    enemy.brainKill = true;
    enemy.die(*world);
    // Read before the update that clears the wave, because clearing it may add a grenade.
    const int grenades = world->weapons.grenades;
    wave.update(*world, 0.01f);
    EXPECT_EQ(s.kills, 1);
    EXPECT_EQ(s.headshotKills, 1);
    // A head kill is worth 100 before the style factor of 1 + 0.15 per rank, cut to a whole
    // number: rank 0 gives 100, rank 2 gives 130. The 250 added below is for clearing wave 1.
    const int killScore = int((float(world->styleRank()) * 0.15f + 1.0f) * 100.0f);
    EXPECT_EQ(s.score, killScore + 250);
    EXPECT_EQ(s.state, 0);
    EXPECT_FLOAT_EQ(s.breakTimer, 10.0f);
    // A negative count means unlimited grenades, and then there is nothing to add to or cap.
    if (grenades >= 0) {
        EXPECT_EQ(world->weapons.grenades, std::min(grenades + 1, 5));
    }
    // The body is still in the World on this update; it must not be scored a second time.
    wave.update(*world, 0.01f);
    EXPECT_EQ(s.kills, 1);
    EXPECT_EQ(s.score, killScore + 250);
    EXPECT_EQ(s.points, s.score) << "every gain is spendable";

    // The player's death ends the run.
    world->player.dead = true;
    wave.update(*world, 0.01f);
    EXPECT_EQ(s.state, 2);
    EXPECT_TRUE(wave.isOver());
}

TEST_F(ModeWorld, TwelveAliveHoldTheSpawnsAndJuggernautsComeFirst) {
    WaveMode& wave = installWave(0);
    WaveStatus& s = wave.status;
    s.wave = 2;
    // startWave() raises the number first, so 2 becomes 3, a wave with a juggernaut and 13
    // enemies.
    wave.startWave(*world);
    ASSERT_EQ(s.wave, 3);
    s.spawnTimer = 0.0f;
    wave.update(*world, 0.01f);
    ASSERT_FALSE(world->people.list.empty());
    EXPECT_TRUE(world->people.list.back()->isJuggernaut) << "the juggernaut is the wave's first";
    for (int i = 0; i < 11; ++i) {
        // Clearing the timer before each update forces one spawn per call. With the juggernaut
        // this makes 1 + 11 = 12.
        s.spawnTimer = 0.0f;
        wave.update(*world, 0.01f);
    }
    // From the third wave on some spawns are dogs: they count among the twelve.
    auto enemies = [&] { return world->people.list.size() + size_t(world->countWaveDogs()); };
    int juggernauts = 0;
    for (const PersonPtr& p : world->people.list) juggernauts += p->isJuggernaut ? 1 : 0;
    EXPECT_EQ(juggernauts, 1);
    const size_t twelve = enemies();
    ASSERT_EQ(twelve, 12u);
    s.spawnTimer = 0.0f;
    wave.update(*world, 0.01f);
    EXPECT_EQ(enemies(), twelve) << "twelve alive: nobody more";
    // A death frees one place. The body stays in the list, so the total goes up to 13, and that is
    // also the last enemy wave 3 has to give.
    world->people.list.front()->die(*world);
    s.spawnTimer = 0.0f;
    wave.update(*world, 0.01f);
    EXPECT_EQ(enemies(), twelve + 1);
}

// The night building and the hospital from a real start: enemies come inside a
// room, the hospital arms nobody, and the player's death ends the run for good
// with the wave game's rows first.
TEST_F(ModeWorld, RoomMapsPlaceEnemiesInRoomsAndTheRunEndsWithThePlayer) {
    struct Case {
        int kind;
        int variant;
        const char* reason;
    };
    const Case cases[] = {{1, 0, "Oleadas: CQB nocturno"}, {12, 1, "Oleadas: hospital"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        world->newGame(c.kind, true);
        auto* wave = dynamic_cast<WaveMode*>(world->gameMode());
        ASSERT_NE(wave, nullptr);
        ASSERT_EQ(wave->variant(), c.variant);
        // The rooms belong to the World's current layout, so the reference is taken anew after
        // each newGame().
        const std::vector<RoomRect>& rooms = world->indoor.roomLayout.rooms;
        ASSERT_FALSE(rooms.empty());
        WaveStatus& s = wave->status;
        s.wave = 9;  // armed soldiers are likeliest here on the building
        // Wave 9 would be due a juggernaut. Marking it as already sent keeps one from taking a
        // spawn that is meant to show how ordinary enemies are armed.
        s.lastJuggernautWave = 9;
        s.state = 1;
        int armed = 0, spawned = 0;
        for (int i = 0; i < 12; ++i) {
            const size_t before = world->people.list.size();
            wave->spawnEnemy(*world);
            if (world->people.list.size() == before) continue;  // a wave dog
            const Person& p = *world->people.list.back();
            ++spawned;
            armed += p.isArmed ? 1 : 0;
            EXPECT_TRUE(p.modeEnemy);
            bool inRoom = false;
            // The corners of a room may be given in either order, hence the min and max. The 0.45
            // m keeps the enemy clear of the walls as well as inside them.
            for (const RoomRect& r : rooms)
                inRoom = inRoom || (p.position.x >= std::min(r.x0, r.x1) + 0.45f &&
                                    p.position.x <= std::max(r.x0, r.x1) - 0.45f &&
                                    p.position.z >= std::min(r.z0, r.z1) + 0.45f &&
                                    p.position.z <= std::max(r.z0, r.z1) - 0.45f);
            EXPECT_TRUE(inRoom) << "at " << p.position.x << ", " << p.position.z;
        }
        // Dogs do not lengthen the people list, so some of the twelve spawns go uncounted. More
        // than six people are needed for the armed count to say anything.
        ASSERT_GT(spawned, 6);
        if (c.variant == 1) {
            EXPECT_EQ(armed, 0) << "the hospital arms nobody";
        } else {
            EXPECT_GT(armed, 0);
        }

        world->player.dead = true;
        // The wait for a respawn is already over, so only the mode's refusal can keep the player
        // dead.
        world->player.respawnTimer = 0.0f;
        run(3);
        EXPECT_EQ(s.state, 2);
        EXPECT_TRUE(world->player.dead) << "no respawn in a wave game";
        ASSERT_TRUE(world->isGameOver());
        Results results;
        ASSERT_TRUE(world->buildResults(results));
        EXPECT_FALSE(results.won);
        EXPECT_EQ(results.reason, c.reason);
        ASSERT_GE(results.rows.size(), 3u);
        EXPECT_EQ(results.rows[0].label, "Oleada alcanzada");
        EXPECT_DOUBLE_EQ(results.rows[0].value, 9.0);
        EXPECT_EQ(results.rows[1].label, "Puntos");
        EXPECT_EQ(results.rows[2].label, "Tiempo") << "the common rows follow";
    }
}

// The arena's leash: a body on the terraces for over 3 s is dropped unscored and
// replaced, one in a gateway has 15 s, and wave dogs outside are let go the same way.
TEST_F(ModeWorld, TheArenaLeashReplacesBodiesAndDogsStuckOutside) {
    WaveMode& wave = installWave(2);
    WaveStatus& s = wave.status;
    s.state = 1;
    s.wave = 1;
    s.pending = 0;
    s.spawnTimer = 100.0f;  // no spawn while the replacements wait
    // These bodies do not come from the mode's own spawning, so the flag that makes them its
    // enemies is set by hand.
    auto marked = [&](glm::vec3 at) {
        Person* p = world->spawnPerson(true, at, false, 0, -1);
        // ASSERT cannot be used in a lambda that returns a value, so a failed spawn is noted here
        // and the test is stopped by the ASSERT_TRUE further down.
        EXPECT_NE(p, nullptr);
        if (p) p->modeEnemy = true;
        return p;
    };
    Person* inside = marked({5.0f, 0.0f, 5.0f});
    Person* terrace = marked({14.0f, 0.0f, 14.0f});
    Person* gateway = marked({0.5f, 0.0f, 19.0f});
    ASSERT_TRUE(inside && terrace && gateway);
    ASSERT_TRUE(world->spawnWaveDog({-5.0f, 0.0f, 5.0f}));
    ASSERT_TRUE(world->spawnWaveDog({-14.0f, 0.0f, 14.0f}));
    ASSERT_EQ(world->countWaveDogs(), 2);

    for (int i = 0; i < 2; ++i) wave.update(*world, 1.0f);
    EXPECT_FALSE(terrace->dead) << "2 s out";
    EXPECT_EQ(s.pending, 0);
    // Two more seconds make four outside: past the 3 s for the terraces, far below the 15 s for a
    // gateway.
    for (int i = 0; i < 2; ++i) wave.update(*world, 1.0f);
    EXPECT_TRUE(terrace->dead);
    // The dropped body no longer counts as the mode's enemy, which keeps its death out of the
    // kills and the score.
    EXPECT_FALSE(terrace->modeEnemy);
    EXPECT_FALSE(inside->dead);
    EXPECT_FALSE(gateway->dead) << "a gateway allows 15 s";
    EXPECT_EQ(world->countWaveDogs(), 1);
    EXPECT_EQ(s.pending, 2) << "one replacement for the body, one for the dog";
    EXPECT_EQ(s.kills, 0) << "nothing scored";
    EXPECT_EQ(s.score, 0);
}

TEST_F(ModeWorld, ChainSupportRewardsRunInTheWaveGameOnly) {
    for (bool waveGame : {false, true}) {
        SCOPED_TRACE(waveGame);
        world->modeRun.mode.reset();
        if (waveGame) installWave(0);
        // The second pass needs a clean tally, or the eight kills of the sandbox pass would carry
        // on into the wave game.
        world->kills = KillTally{};
        for (int i = 0; i < 8; ++i) {
            Person* p = world->spawnPerson(true, glm::vec3(float(i) - 4.0f, 0.0f, 8.0f), false, 0, -1);
            ASSERT_NE(p, nullptr);
            p->die(*world);
            // No frame runs between the kills, so the chain cannot run out. The fifth in a row
            // earns the turret and the eighth the air strike; the sandbox gives neither.
            world->registerKill(*p);
            EXPECT_EQ(world->kills.turretStock, waveGame && i >= 4 ? 1 : 0) << "kill " << i + 1;
            EXPECT_EQ(world->kills.airStrikeStock, waveGame && i >= 7 ? 1 : 0) << "kill " << i + 1;
        }
    }
}

// ---------------------------------------------------------------------------
// Pickups
// ---------------------------------------------------------------------------
class PickupWorld : public ModeWorld {
protected:
    VoxelObject* newest() {
        // New objects are added at the back, so the search starts there and passes over empty and
        // destroyed entries.
        for (auto it = world->objects.rbegin(); it != world->objects.rend(); ++it)
            if (*it && !(*it)->destroyed) return it->get();
        return nullptr;
    }
    VoxelObject& dropWeapon(int id) {
        // This call does not hand back the object, so it is looked up right afterwards, before
        // anything else can be added to the list.
        world->dropWeaponPickup(id, world->playerPosition() + glm::vec3(0.0f, 1.0f, 2.0f));
        VoxelObject* object = newest();
        EXPECT_NE(object, nullptr);
        EXPECT_EQ(object->weaponId, id);
        return *object;
    }
};

TEST_F(PickupWorld, WeaponsAndCratesFillTheStocksUpToTheirCaps) {
    constexpr int kRifle = 2, kLauncher = 4, kMachete = 9;
    auto& w = world->weapons;
    const WeaponStats& rifle = weaponTable[kRifle];
    const WeaponStats& launcher = weaponTable[kLauncher];
    ASSERT_EQ(rifle.mag_size, 30);
    ASSERT_EQ(rifle.reserve, 180);
    // Only weapon 0 is owned, with unlimited reserve, so whatever the rifle and the launcher hold
    // later comes from the pickups.
    w.ownedWeapons.fill(false);
    w.reserve.fill(0);
    w.ownedWeapons[0] = true;
    w.reserve[0] = -1;  // unlimited stays unlimited
    w.reloading = true;

    // A rifle not owned: one magazine in, one in reserve, in hand.
    VoxelObject& first = dropWeapon(kRifle);
    // Two magazines of 30: on a first pickup one goes into the gun and the other into the reserve.
    EXPECT_EQ(first.ammo, 60);
    world->pickUpObject(first);
    EXPECT_TRUE(first.destroyed);
    EXPECT_TRUE(w.ownedWeapons[kRifle]);
    EXPECT_EQ(w.magazine[kRifle], 30);
    EXPECT_EQ(w.reserve[kRifle], 30);
    EXPECT_EQ(w.weaponId, kRifle);
    EXPECT_FALSE(w.reloading);
    // More rifles add to the reserve up to its cap.
    const int expected[] = {90, 150, 180};
    for (int e : expected) {
        world->pickUpObject(dropWeapon(kRifle));
        EXPECT_EQ(w.reserve[kRifle], e);
    }

    // A crate: the launcher two magazines, the rest one, caps kept, one grenade up to five.
    w.ownedWeapons[kLauncher] = true;
    w.reserve[kLauncher] = 0;
    w.reserve[kRifle] = 170;
    w.grenades = 4;
    VoxelObject* crate = world->dropAmmoCrate(world->playerPosition() + glm::vec3(0.0f, 1.0f, 2.0f));
    ASSERT_NE(crate, nullptr);
    EXPECT_TRUE(crate->ammoBox);
    // The rifle stands at 170, so one magazine would make 200 and the cap cuts it to 180. The
    // fourth grenade becomes a fifth.
    world->pickUpObject(*crate);
    EXPECT_EQ(w.reserve[kLauncher], std::min(2 * launcher.mag_size, launcher.reserve));
    EXPECT_EQ(w.reserve[kRifle], 180);
    EXPECT_EQ(w.reserve[0], -1);
    EXPECT_EQ(w.grenades, 5);
    world->pickUpObject(*world->dropAmmoCrate(world->playerPosition() + glm::vec3(0.0f, 1.0f, 2.0f)));
    EXPECT_EQ(w.grenades, 5) << "no sixth grenade";
    // Unlimited grenades must stay at -1; adding one would turn them into none at all.
    w.grenades = -1;
    world->pickUpObject(*world->dropAmmoCrate(world->playerPosition() + glm::vec3(0.0f, 1.0f, 2.0f)));
    EXPECT_EQ(w.grenades, -1);

    // A dropped blade carries one.
    ASSERT_TRUE(weaponTable[kMachete].melee);
    EXPECT_EQ(dropWeapon(kMachete).ammo, 1);
}

// ---------------------------------------------------------------------------
// Services
// ---------------------------------------------------------------------------
TEST_F(PickupWorld, CorpseAndDebrisSweepsLeaveWhatTheyMust) {
    world->time.clock = 50.0f;
    Person* living = world->spawnPerson(true, glm::vec3(3.0f, 0.0f, 5.0f), false, 0, -1);
    Person* corpse = world->spawnPerson(true, glm::vec3(-3.0f, 0.0f, 5.0f), false, 0, -1);
    Person* timeless = world->spawnPerson(true, glm::vec3(0.0f, 0.0f, 9.0f), false, 0, -1);
    ASSERT_TRUE(living && corpse && timeless);
    corpse->die(*world);
    timeless->die(*world);
    timeless->deathTime = -1.0f;  // dead without a death time
    // Moves the clock past the moment of death, so the corpse is 0.5 s old and older than the
    // limit of 0. The body without a death time has no age to compare and must be left alone.
    world->time.clock += 0.5f;
    EXPECT_EQ(world->removeCorpsesOlderThan(0.0f), 1);
    EXPECT_TRUE(corpse->removed);
    EXPECT_FALSE(living->removed);
    EXPECT_FALSE(timeless->removed);

    VoxelObject& prop = addBoxObject(glm::vec3(2.0f, 1.0f, 2.0f));
    VoxelObject& staticBox = addBoxObject(glm::vec3(-2.0f, 1.0f, 2.0f), true);
    // Marked as a loose piece, yet static: being fixed has to protect it from the sweep.
    staticBox.loosePiece = true;
    VoxelObject& piece = addBoxObject(glm::vec3(0.0f, 1.0f, 3.0f));
    piece.loosePiece = true;
    VoxelObject& gun = dropWeapon(2);
    VoxelObject& spent = addBoxObject(glm::vec3(0.0f, 1.0f, -3.0f));
    spent.disposable = true;  // a thrown thing, a dead animal's part
    VoxelObject* part = nullptr;
    for (VoxelObject* p : living->parts)
        if (p) part = p;
    ASSERT_NE(part, nullptr);
    // All six are far past the limit of 10, so age cannot be the reason for keeping any of them.
    for (VoxelObject* o : {&prop, &staticBox, &piece, &gun, &spent, part}) o->age = 100.0f;
    part->loosePiece = true;
    // The three that go are the loose piece, the dropped gun and the disposable one. The ordinary
    // prop is none of these, and the body part belongs to a living person, so its loose flag does
    // not matter.
    EXPECT_EQ(world->removeOldLooseObjects(10.0f), 3);
    EXPECT_TRUE(piece.destroyed);
    EXPECT_TRUE(gun.destroyed);
    EXPECT_TRUE(spent.destroyed);
    EXPECT_FALSE(prop.destroyed);
    EXPECT_FALSE(staticBox.destroyed);
    EXPECT_FALSE(part->destroyed);
    run(1);
}

TEST_F(ModeWorld, RemovingAPersonLeavesNoHoldOnIt) {
    Person* a = world->spawnPerson(false, glm::vec3(2.0f, 0.0f, 4.0f), false, 0, 0);
    Person* b = world->spawnPerson(false, glm::vec3(-2.0f, 0.0f, 4.0f), false, 0, 0);
    ASSERT_TRUE(a && b);
    // Three independent holds on the same person: the shield, the grab and a reference of the
    // test's own.
    world->player.humanShield = Ref<Person>(a);
    world->weapons.grab.person = Ref<Person>(a);
    Ref<Person> holder(a);
    // Indices below and beyond the list must be ignored, not used to reach into it.
    world->removePerson(-1);
    world->removePerson(99);
    EXPECT_FALSE(a->removed);
    // Index 0 is the person spawned first. The shield and the grab must be let go at once, before
    // the object itself is deleted.
    world->removePerson(0);
    EXPECT_FALSE(world->player.humanShield);
    EXPECT_FALSE(world->weapons.grab.person);
    run(2);  // the sweep deletes it; nothing read it afterwards under the sanitizer
    // The reference was not cleared by hand; it must turn false by itself once its person is
    // deleted, where a raw pointer would dangle.
    EXPECT_FALSE(holder);
    ASSERT_EQ(world->people.list.size(), 1u);
    EXPECT_EQ(world->people.list.front().get(), b);
}

TEST_F(ModeWorld, StocksHealAndTheSavedLoadoutIsThePlayersOwn) {
    auto& w = world->weapons;
    w.grenades = -1;
    world->addGrenades(3, 5);
    EXPECT_EQ(w.grenades, -1);
    w.grenades = 4;
    world->addGrenades(3, 5);
    // 4 + 3 would be 7, but the second argument is the cap. Likewise 3 + 2 barricades stop at 4.
    EXPECT_EQ(w.grenades, 5);
    w.barricadeStock = 3;
    world->addBarricades(2, 4);
    EXPECT_EQ(w.barricadeStock, 4);

    world->player.hudHealth = 20.0f;
    world->fullHeal();
    EXPECT_FLOAT_EQ(world->player.hudHealth, 100.0f);

    world->extendSlowMotion(1.2f);
    // The timer keeps the longer of the two times: they are not added up, and a shorter request
    // does not cut it down.
    world->extendSlowMotion(0.5f);
    EXPECT_FLOAT_EQ(world->time.slowMotionTimer, 1.2f);

    const ScratchFolder scratch;
    const std::string path = scratch.file("loadout.txt");
    w.weaponSlots = {7, 7, 7, 7, 7, 7, 7, 7, 7};  // a special loadout in use
    w.pendingSlots = {0, 2, -1, 120, 60, 1, 3, 4, 5};
    w.pendingSlotsSet = true;
    // With a special loadout in use, the player's own slots wait in pendingSlots. Those must be
    // written, not the row of sevens.
    ASSERT_TRUE(world->saveLoadout(path));
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "v3");
    std::vector<std::string> keys;
    while (std::getline(in, line)) keys.push_back(line);
    // After the version line comes one line per slot, nine in all. An empty slot and an id that
    // cannot be named both become "-", so the positions of the others do not shift.
    ASSERT_EQ(keys.size(), 9u);
    EXPECT_EQ(keys[0], weaponKeyName(0));
    EXPECT_EQ(keys[1], weaponKeyName(2));
    EXPECT_EQ(keys[2], "-");
    EXPECT_EQ(keys[3], "-") << "past the table";
    EXPECT_EQ(keys[4], "-") << "a custom id without a definition";
    std::filesystem::remove(path);
    // A file that cannot be opened must be reported as false.
    EXPECT_FALSE(world->saveLoadout("/nonexistent-dir/loadout.txt"));
}

TEST_F(ModeWorld, LampsOfACircuitSwitchTogether) {
    // The last lamp belongs to circuit 0 although it does not stand next to the others, so
    // grouping by neighbours instead of by number would be caught.
    const int circuits[] = {0, 0, 1, 1, 1, 2, 0};
    for (int room : circuits) {
        auto lamp = std::make_unique<RoomLight>();
        lamp->room = room;
        world->indoor.roomLights.push_back(std::move(lamp));
    }
    auto states = [&] {
        std::string on;
        for (const auto& lamp : world->indoor.roomLights) on += lamp->on ? '1' : '0';
        return on;
    };
    world->randomizeLights(1.0f);
    EXPECT_EQ(states(), "1111111");
    world->randomizeLights(0.0f);
    EXPECT_EQ(states(), "0000000");
    bool sawMixed = false;
    for (int round = 0; round < 40; ++round) {
        world->randomizeLights(0.5f);
        const std::string on = states();
        SCOPED_TRACE(on);
        EXPECT_TRUE(on[0] == on[1] && on[1] == on[6]) << "circuit 0";
        EXPECT_TRUE(on[2] == on[3] && on[3] == on[4]) << "circuit 1";
        // Three circuits deciding separately at one half agree by chance in one round out of four.
        // Forty rounds without a mixed one are practically impossible.
        sawMixed = sawMixed || (on.find('0') != std::string::npos && on.find('1') != std::string::npos);
    }
    EXPECT_TRUE(sawMixed) << "circuits decide apart";
}

TEST_F(ModeWorld, TheCrowdCheersWhenExcitedOffCooldownOrWhenForced) {
    struct Case {
        float excitement, cooldown, amount, floor, volume;
        bool forced;
        float excitementAfter, cooldownAfter;  // a cheer sets the cooldown to 2.5 s
    };
    const Case cases[] = {
        {0.3f, 0.0f, 0.22f, 0.0f, -1.0f, false, 0.52f, 0.0f},  // a kill, not excited enough
        {0.5f, 0.0f, 0.35f, 0.0f, -1.0f, false, 0.85f, 2.5f},  // a head kill lifts it past 0.6
        {0.5f, 1.0f, 0.35f, 0.0f, -1.0f, false, 0.85f, 1.0f},  // still cooling down
        {0.6f, 0.0f, 0.0f, 0.0f, -1.0f, false, 0.6f, 0.0f},    // 0.6 is not above 0.6
        {0.2f, 0.0f, 0.0f, 0.8f, 0.0f, false, 0.8f, 0.0f},     // a wave starts: raised, silent
        {0.9f, 1.0f, 1.0f, 1.0f, 0.9f, true, 1.0f, 2.5f},      // a cleared wave roars anyway
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.excitement << " +" << c.amount << " floor " << c.floor);
        world->indoor.crowdExcitement = c.excitement;
        world->indoor.cheerCooldown = c.cooldown;
        // The amount is added, the result raised to the floor and held at 1. A cheer needs more
        // than 0.6 with the cooldown over, or force: 0.5 + 0.35 = 0.85 cheers. Raised to 0.8 with
        // volume 0 the crowd stays silent, and its cooldown is untouched.
        world->exciteCrowd(c.amount, c.floor, c.volume, c.forced);
        EXPECT_NEAR(world->crowdExcitement(), c.excitementAfter, 1e-6f);
        EXPECT_FLOAT_EQ(world->indoor.cheerCooldown, c.cooldownAfter);
    }
}

TEST(SwingBlade, StepsThreeApartMatchAndANegativeStepPointsUp) {
    // The vector has length 1.25, so the direction is (0.6, 0.8, 0); the second swing mirrors it.
    const glm::vec3 first = glm::normalize(glm::vec3(0.75f, 1.0f, 0.0f));
    const glm::vec3 second = glm::normalize(glm::vec3(-0.75f, 1.0f, 0.0f));
    // Not normalized, unlike the others: the function is expected to return exactly these
    // components.
    const glm::vec3 across(1.0f, 0.02f, 0.0f);
    const glm::vec3 up = glm::normalize(glm::vec3(0.12f, 1.0f, 0.0f));
    // The stroke repeats every three steps. In C++ the remainder keeps the sign, so -3 gives 0 and
    // the first stroke, while -1, -2 and -4 leave a negative remainder and point up.
    const std::pair<int, glm::vec3> cases[] = {{0, first}, {1, second}, {2, across}, {3, first}, {4, second},
                                               {5, across}, {-3, first}, {-1, up}, {-2, up}, {-4, up}};
    for (const auto& [step, expected] : cases) {
        SCOPED_TRACE(step);
        const glm::vec3 d = melee::swingBladeDirection(step);
        EXPECT_NEAR(d.x, expected.x, 1e-6f);
        EXPECT_NEAR(d.y, expected.y, 1e-6f);
        EXPECT_NEAR(d.z, expected.z, 1e-6f);
    }
}

TEST_F(PickupWorld, PropsRestOnTheirPointAndOnlyStaticOnesBecomeObstacles) {
    const size_t objects = world->objects.size();
    const size_t boxes = world->scenario.obstacleBoxes.size();
    PropAsset empty;
    // The grid has a size but no voxel is set, which must count as empty: no object, and nothing
    // added to the World's list.
    empty.model.init(3, 3, 3);
    EXPECT_EQ(world->spawnVoxelModel(empty, glm::vec3(0.0f, 0.0f, 4.0f)), nullptr);
    EXPECT_EQ(world->objects.size(), objects) << "an empty model spawns nothing";

    PropAsset crate = propFromTemplate(1, 16);
    ASSERT_GT(crate.model.countSolid(), 0);
    crate.dynamic = true;
    VoxelObject* loose = world->spawnVoxelModel(crate, glm::vec3(2.0f, 0.0f, 4.0f));
    ASSERT_NE(loose, nullptr);
    EXPECT_FALSE(loose->isStatic);
    EXPECT_EQ(world->scenario.obstacleBoxes.size(), boxes) << "a dynamic prop is no obstacle";

    crate.dynamic = false;
    const glm::vec3 at(-2.0f, 0.0f, 4.0f);
    VoxelObject* fixed = world->spawnVoxelModel(crate, at);
    ASSERT_NE(fixed, nullptr);
    EXPECT_TRUE(fixed->isStatic);
    ASSERT_EQ(world->scenario.obstacleBoxes.size(), boxes + 1);
    const ObstacleBox& box = world->scenario.obstacleBoxes.back();
    // Together with the check 3 m higher up this shows that the obstacle box sits around the prop,
    // and does not reach endlessly upwards.
    EXPECT_TRUE(boxContains(box, at + glm::vec3(0.0f, 0.05f, 0.0f)));
    EXPECT_NEAR(box.min.y, at.y + 0.01f, 1e-3f) << "resting on the point";
    EXPECT_FALSE(boxContains(box, at + glm::vec3(0.0f, 3.0f, 0.0f)));
}

// The raid's furniture: a built object handed over stands with its bottom just
// above the point, turned about the vertical by its yaw, loose and of its mass.
TEST_F(PickupWorld, APlacedObjectStandsOnItsPointTurnedByItsYaw) {
    // A null object must be turned away before anything is built from it.
    EXPECT_EQ(world->placeObject(nullptr, glm::vec3(0.0f), 0.0f, 10.0f), nullptr);

    VoxelObjectPtr crate = makeVoxelObject();
    crate->model.voxelSize = 0.05f;
    crate->model.init(12, 8, 6);  // 0.6 x 0.4 x 0.3 m
    for (int z = 0; z < 6; ++z)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x) crate->model.setVoxel(x, y, z, 1, glm::vec3(0.6f));
    const glm::vec3 at(3.0f, 0.5f, 4.0f);
    const float yaw = 1.2f;
    // The pointer is moved in, so from here on the crate may be reached only through the returned
    // pointer.
    VoxelObject* placed = world->placeObject(std::move(crate), at, yaw, 18.0f);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(crate, nullptr) << "the World owns it now";
    EXPECT_EQ(world->objects.back().get(), placed);

    const BodyId body = placed->body;
    EXPECT_TRUE(world->physics.isDynamic(body));
    EXPECT_NEAR(world->physics.mass(body), 18.0f, 1e-3f);
    const glm::vec3 centre = world->physics.bodyPosition(body);
    // The crate is 8 * 0.05 = 0.4 m high, so its bottom lies 0.2 m below the centre of the body.
    EXPECT_NEAR(centre.y - 0.2f, at.y + 0.02f, 1e-3f) << "bottom 2 cm above the point";
    EXPECT_NEAR(centre.x, at.x, 1e-3f);
    EXPECT_NEAR(centre.z, at.z, 1e-3f);
    const glm::vec3 forward = world->physics.bodyRotation(body) * glm::vec3(0.0f, 0.0f, 1.0f);
    // A turn about the vertical takes the +Z axis to (sin yaw, 0, cos yaw), for 1.2 about (0.93,
    // 0, 0.36). A zero y component shows that the crate is not tilted.
    EXPECT_NEAR(forward.x, std::sin(yaw), 1e-3f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-3f);
    EXPECT_NEAR(forward.z, std::cos(yaw), 1e-3f);
}

TEST(RaidLoadout, OnlyKnownGunsAreOffered) {
    struct Case {
        int id;
        bool allowed;
    };
    const Case cases[] = {{0, true}, {2, true}, {13, false}, {15, false}, {16, false}, {25, false},
                          {28, false}, {94, false}, {-1, false}, {60, false}};
    // Negative ids and ids such as 60 and 94 are tried as well; the function must refuse them and
    // not fail on them.
    for (const Case& c : cases) EXPECT_EQ(raidLoadoutAllowed(c.id), c.allowed) << c.id;
    // Besides the ids picked above, each melee weapon among the first thirty entries must be
    // refused.
    for (int id = 0; id < 30; ++id)
        if (weaponTable[size_t(id)].melee) {
            EXPECT_FALSE(raidLoadoutAllowed(id)) << id;
        }
}

// ---------------------------------------------------------------------------
// Menu show
// ---------------------------------------------------------------------------
TEST_F(ModeWorld, MenuShowKeepsItsCameraUpAndTenPeople) {
    world->updateMenuScene(1.0f);
    EXPECT_FLOAT_EQ(world->scenario.menuShowTime, 0.0f) << "outside the menu scene nothing happens";
    world->loadMenuScene();
    world->particles.debrisCap = 1;  // one loose chunk at a time: each blast threw hundreds out of the hill
    float lowest = 1e9f;
    int fewest = 100;
    int blasts = 0;
    // Ten seconds of the show at most, and no more once the second blast has come.
    for (int i = 0; i < 600 && blasts < 2; ++i) {
        // Kept from before the update, since the restart of this timer is the only sign of a blast
        // the test can see from outside.
        const float timer = world->scenario.menuCameraTimer;
        world->updateMenuScene(kFrame);
        // The timer counts down and grows only when it is set again, so a larger value marks a new
        // turn of the show.
        if (world->scenario.menuCameraTimer > timer) {  // a blast: the crowd is topped up at once
            ++blasts;
            fewest = std::min(fewest, world->livingPeopleCount());
        }
        // The frame's own work (people walking, bodies settling) every sixth
        // frame keeps the run cheap; the show's blasts and top-ups are all here.
        if (i % 6 == 5) world->update(6.0f * kFrame, PlayerInput{});
        const glm::vec3 eye = world->scenario.fixedEye;
        // Measured against the terrain under the camera itself, because the ground is not flat
        // there: the eye must stay at least 1.2 m above it.
        lowest = std::min(lowest, eye.y - world->terrain.heightAt(eye.x, eye.z));
    }
    EXPECT_GE(lowest, 1.2f - 1e-4f);
    EXPECT_GE(blasts, 2);
    EXPECT_GE(fewest, 10) << "topped up after every blast";
    // Running the timer out by hand forces a restart in the next update, whatever point the loop
    // above stopped at.
    world->scenario.menuCameraTimer = 0.0f;
    world->updateMenuScene(kFrame);
    EXPECT_GE(world->livingPeopleCount(), 10);
    EXPECT_GE(world->scenario.menuCameraTimer, 3.5f);
}

TEST_F(ModeWorld, MenuShowBurstsABloaterNearTheCentreThroughItsOwnBurst) {
    world->loadMenuScene();
    const glm::vec3 S = world->scenario.spawnPoint;
    // Everyone else far from the centre: the bloater is the only one the blast may pick.
    for (const PersonPtr& p : world->people.list)
        if (p && !p->removed && !p->dead) p->position = S + glm::vec3(40.0f, 0.0f, 0.0f);
    Person* bloater = world->spawnPerson(true, S + glm::vec3(1.5f, 0.0f, 0.0f), false, 2, -1);
    ASSERT_NE(bloater, nullptr);
    // Makes sure the burst seen after the update was caused by that update.
    ASSERT_FALSE(bloater->burst);
    // With the timer at 0 the next update is the one that picks somebody near the centre.
    world->scenario.menuCameraTimer = 0.0f;
    world->updateMenuScene(kFrame);
    EXPECT_TRUE(bloater->burst);
    EXPECT_TRUE(bloater->dead) << "a burst bloater is dead and out of the next draws";
    // The menu show must not shake its own camera, even with a bloater bursting 1.5 m from the
    // centre.
    EXPECT_EQ(world->view.cameraShake, 0.0f);
}

TEST_F(ModeWorld, MenuShowWithNobodyNearStillRestartsItsTimerAndFillsTheCrowd) {
    world->loadMenuScene();
    // Five people left, all far from the centre.
    const glm::vec3 far = world->scenario.spawnPoint + glm::vec3(40.0f, 0.0f, 0.0f);
    std::vector<Person*> away;
    for (const PersonPtr& p : world->people.list) {
        if (!p || p->removed || p->dead) continue;
        // Keeps the first five living people and removes the rest.
        if (away.size() == 5) {
            // Removal only marks the person and the list is swept in a later frame, so it can be
            // done inside this loop over the same list.
            world->removePerson(*p);
            continue;
        }
        p->position = far;
        away.push_back(p.get());
    }
    // The crowd must really be short here, or the final check for ten would prove nothing.
    ASSERT_LT(world->livingPeopleCount(), 10);
    world->scenario.menuCameraTimer = 0.0f;
    world->updateMenuScene(kFrame);
    EXPECT_GE(world->scenario.menuCameraTimer, 3.5f);
    // The restarted timer lies between 3.5 and 6 s. Were it left at 0 for want of a target, the
    // show would try again on every frame.
    EXPECT_LT(world->scenario.menuCameraTimer, 6.0f);
    for (const Person* p : away) EXPECT_FALSE(p->dead) << "nobody near: no blast";
    EXPECT_GE(world->livingPeopleCount(), 10);
}

}  // namespace
