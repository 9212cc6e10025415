// The trench assault and the war on their own battlefields: set-up, captures,
// losses, the end and the reinforcements. The modes are stepped directly (no
// World frame), so the tests place soldiers and the player where a rule looks.
#include <algorithm>
#include <memory>

#include "modes/BattleModes.h"
#include "people/Person.h"
#include "world/world_test_support.h"

namespace {

constexpr float kStep = 0.1f;

class BattleWorld : public HeadlessWorld {
protected:
    template <class Mode>
    Mode& start(int kind) {
        world->newGame(kind, false);
        auto* mode = dynamic_cast<Mode*>(world->gameMode());
        EXPECT_NE(mode, nullptr);
        return *mode;
    }

    std::vector<Person*> side(int battleSide) {
        std::vector<Person*> out;
        for (const PersonPtr& p : world->people.list)
            if (p && !p->removed && !p->dead && p->battleSide == battleSide) out.push_back(p.get());
        return out;
    }

    template <class Mode>
    void step(Mode& mode, float seconds) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += kStep) mode.update(*world, kStep);
    }

    void placePlayer(const glm::vec3& p) { world->teleportPlayer(p + glm::vec3(0.0f, 1.0f, 0.0f)); }

    // Every living soldier of a side far out of every trench.
    void clearSide(int battleSide) {
        for (Person* p : side(battleSide)) p->position = glm::vec3(70.0f, 0.0f, 75.0f);
    }
};

TEST(BattleModeFactory, WarAndTrenchKindsBuildTheirOwnMapAndAllowRespawnAndReplays) {
    const int kinds[] = {15, 16, 17};
    for (int kind : kinds) {
        SCOPED_TRACE(kind);
        std::unique_ptr<GameMode> mode = makeGameMode(kind, false);
        ASSERT_NE(mode, nullptr);
        EXPECT_TRUE(mode->buildsOwnMap());
        EXPECT_TRUE(mode->allowsRespawn());
        EXPECT_TRUE(mode->allowsReplay());
        EXPECT_TRUE(mode->allowsSupport());
        EXPECT_FALSE(mode->isZombieMode());
        if (kind == 15) {
            EXPECT_NE(dynamic_cast<WarMode*>(mode.get()), nullptr);
        } else {
            auto* trench = dynamic_cast<TrenchMode*>(mode.get());
            ASSERT_NE(trench, nullptr);
            EXPECT_EQ(trench->night, kind == 17);
        }
    }
}

TEST(BattleRules, ReinforcementsAndTheDisarmedSoldiersClock) {
    const int alive[][2] = {{40, 0}, {41, 0}, {39, 1}, {38, 2}, {0, 2}};
    for (const auto& c : alive) EXPECT_EQ(warReinforcements(c[0]), c[1]) << c[0];
    float t = 0.0f;
    int ticks = 0;
    while (!disarmedSoldierExpires(t)) ++ticks;
    EXPECT_EQ(ticks, 12);  // 13 ticks of 2 s: about 25 s
}

// ---------------------------------------------------------------------------
// Trench
// ---------------------------------------------------------------------------
TEST_F(BattleWorld, TrenchSetupCapturesAndRespawn) {
    TrenchMode& trench = start<TrenchMode>(16);
    const TrenchLayout& layout = trench.layout;
    EXPECT_TRUE(world->replaysAllowed());
    EXPECT_EQ(trench.alliesAlive, 10);
    EXPECT_EQ(trench.enemiesAlive, 10);
    EXPECT_EQ(world->countTurretsOfSide(1), 4);
    EXPECT_EQ(world->countTurretsOfSide(0), 0);
    EXPECT_FLOAT_EQ(world->scenario.halfMapSize, layout.halfSize - 6.0f);
    // The player starts on line 0's floor; the first enemy mans line A's gun.
    EXPECT_NEAR(world->scenario.spawnPoint.z, layout.lineSpawns[0].y, 1e-4f);
    EXPECT_NEAR(world->scenario.spawnPoint.y, -2.0f + 0.05f, 0.3f);
    const glm::vec3 gunA = layout.emplacements[1][0];
    const std::vector<Person*> enemies = side(2);
    ASSERT_EQ(enemies.size(), 10u);
    EXPECT_LT(glm::length(enemies[0]->homePoint - glm::vec2(gunA.x, gunA.z - 0.85f)), 1e-4f);
    ASSERT_EQ(side(1).size(), 10u);
    for (Person* ally : side(1)) EXPECT_FLOAT_EQ(ally->spreadFactor, 2.5f);

    // An enemy left inside line A keeps it however long the player holds it.
    clearSide(1);
    clearSide(2);
    Person* holdout = enemies[1];
    holdout->position = glm::vec3(3.0f, -2.0f, layout.lineZ[1]);
    placePlayer(glm::vec3(0.0f, -2.0f, layout.lineZ[1]));
    trench.enemyReserve = 0;
    step(trench, 30.0f);
    EXPECT_EQ(trench.currentLine, 1);

    // Alone in the emptied line the player takes it after 5 s.
    holdout->position = glm::vec3(70.0f, 0.0f, 75.0f);
    step(trench, 4.8f);
    EXPECT_EQ(trench.currentLine, 1);
    step(trench, 0.5f);
    EXPECT_EQ(trench.currentLine, 2);
    // The respawn moves into line A, its gun turns to the player's side and the
    // enemy gets a reserve back (fewer than ten can fight: 32 less those).
    EXPECT_NEAR(world->scenario.spawnPoint.z, layout.lineSpawns[1].y, 1e-4f);
    EXPECT_EQ(world->countTurretsOfSide(0), 1);
    EXPECT_EQ(world->countTurretsOfSide(1), 3);
    const int fighting = int(side(2).size());
    if (fighting < 10) {
        EXPECT_EQ(trench.enemyReserve, 32 - fighting);
    }
    // Every enemy still alive was sent back to line B.
    for (Person* e : side(2)) EXPECT_NEAR(e->homePoint.y, layout.lineZ[2], 3.0f);

    // The script's capture loop stops at four lines, however many fell before.
    while (trench.currentLine - 1 < 4) trench.captureTrench(*world);
    EXPECT_EQ(trench.currentLine, 5);
    EXPECT_TRUE(trench.won);
    trench.captureTrench(*world);
    EXPECT_EQ(trench.currentLine, 5);
    step(trench, 2.0f);
    EXPECT_FALSE(trench.isOver());
    step(trench, 1.0f);
    EXPECT_TRUE(trench.isOver());
    Results results;
    ASSERT_TRUE(world->buildResults(results));
    EXPECT_TRUE(results.won);
    ASSERT_GE(results.rows.size(), 3u);
    EXPECT_EQ(results.rows[0].value, 4.0);
}

TEST_F(BattleWorld, TrenchNightLossesFlaresAndTheDisarmed) {
    TrenchMode& trench = start<TrenchMode>(17);
    ASSERT_TRUE(trench.night);
    clearSide(1);
    clearSide(2);
    trench.enemyReserve = 0;
    placePlayer(glm::vec3(0.0f, 0.0f, 70.0f));

    // A soldier who can no longer fight dies about 25 s later.
    Person* disarmed = side(2)[3];
    VoxelObject* weapon = disarmed->weaponBody;
    disarmed->weaponBody = nullptr;
    step(trench, 23.0f);
    EXPECT_FALSE(disarmed->dead);
    step(trench, 4.1f);
    EXPECT_TRUE(disarmed->dead);
    disarmed->weaponBody = weapon;
    EXPECT_GE(trench.flaresLaunched, 1);  // the first at 5 s, then every 13 to 19 s
    const int enemyLossesBefore = trench.enemyLosses;
    step(trench, kStep);
    EXPECT_EQ(trench.enemyLosses, enemyLossesBefore);  // counted once

    // Each death of the player is one allied loss; the 120th ends the battle.
    const int losses = trench.allyLosses;
    for (int i = losses; i < 119; ++i) {
        world->player.dead = true;
        trench.update(*world, kStep);
        world->player.dead = false;
        trench.update(*world, kStep);
    }
    EXPECT_EQ(trench.allyLosses, 119);
    EXPECT_FALSE(trench.over);
    world->player.dead = true;
    trench.update(*world, kStep);
    trench.update(*world, kStep);  // still down: the same death
    world->player.dead = false;
    EXPECT_EQ(trench.allyLosses, 120);
    EXPECT_TRUE(trench.over);
    EXPECT_FALSE(trench.won);
    // Soldiers who die once the battle is over are not counted.
    side(1)[0]->die(*world);
    step(trench, 3.0f);
    EXPECT_EQ(trench.allyLosses, 120);
    EXPECT_TRUE(trench.isOver());
}

TEST_F(BattleWorld, TrenchLineWithoutSpotsOrGunsStillWorks) {
    TrenchMode& trench = start<TrenchMode>(16);
    trench.layout.firingPositions[2].clear();
    trench.layout.emplacements[2].clear();
    trench.captureTrench(*world);
    ASSERT_EQ(trench.currentLine, 2);
    // Enemies sent to line B and the reinforcements of both sides take the
    // point on the line's axis; no gun is manned there.
    for (Person* e : side(2)) EXPECT_EQ(e->homePoint, glm::vec2(0.0f, trench.layout.lineZ[2]));
    EXPECT_EQ(trench.nextSpot(2), glm::vec2(0.0f, trench.layout.lineZ[2]));
    trench.spawnEnemy(*world, false, nullptr);
    trench.spawnAlly(*world, false);
    trench.manGuns(*world);
    step(trench, 5.0f);
    EXPECT_EQ(trench.currentLine, 2);
}

// ---------------------------------------------------------------------------
// War
// ---------------------------------------------------------------------------
TEST_F(BattleWorld, WarArmiesReinforcementsAndTheEnd) {
    WarMode& war = start<WarMode>(15);
    EXPECT_TRUE(world->replaysAllowed());
    EXPECT_EQ(int(side(1).size()), 40);
    EXPECT_EQ(int(side(2).size()), 40);
    EXPECT_EQ(war.enemySpecials, 6);
    int rockets = 0;
    for (Person* e : side(2)) rockets += e->weaponId == WarMode::kSpecialWeapon ? 1 : 0;
    EXPECT_EQ(rockets, 6);
    EXPECT_LE(war.allyRiders, 5);
    EXPECT_LE(war.enemyRiders, 5);
    EXPECT_NEAR(world->scenario.spawnPoint.z, war.layout.bases[0].z + 6.0f, 1e-3f);

    // At forty a side gets nobody; after three losses two come at once, the
    // third 0.6 s later.
    const size_t before = world->people.list.size();
    step(war, 1.0f);
    EXPECT_EQ(world->people.list.size(), before);
    for (int i = 0; i < 3; ++i) side(1)[size_t(i)]->die(*world);
    war.update(*world, kStep);
    EXPECT_EQ(war.allyLosses, 3);
    const size_t afterDeaths = world->people.list.size();
    for (int i = 0; i < 5; ++i) war.update(*world, kStep);
    EXPECT_LE(world->people.list.size(), afterDeaths + 2);
    step(war, 1.2f);
    EXPECT_EQ(int(side(1).size()), 40);
    EXPECT_EQ(int(side(2).size()), 40);

    // A soldier at its target is sent deep into the other half.
    Person* ally = side(1)[5];
    ally->reachedHome = true;
    war.update(*world, kStep);
    EXPECT_FALSE(ally->reachedHome);
    EXPECT_LE(ally->homePoint.y, -30.0f);
    EXPECT_GE(ally->homePoint.y, -96.0f);

    // Each death of the player is one allied loss, however long he stays down.
    const int losses = war.allyLosses;
    for (int death = 1; death <= 2; ++death) {
        world->player.dead = true;
        for (int i = 0; i < 3; ++i) war.update(*world, kStep);
        EXPECT_EQ(war.allyLosses, losses + death);
        world->player.dead = false;
        war.update(*world, kStep);
    }

    // A tie in losses wins; the thousandth loss ends the war, later deaths are not counted.
    war.allyLosses = 500;
    war.enemyLosses = 500;
    war.update(*world, kStep);
    EXPECT_TRUE(war.over);
    side(2)[0]->die(*world);
    step(war, 2.6f);
    EXPECT_EQ(war.enemyLosses, 500);
    EXPECT_TRUE(war.isOver());
    Results results;
    ASSERT_TRUE(world->buildResults(results));
    EXPECT_TRUE(results.won);
    war.allyLosses = 501;
    EXPECT_FALSE(war.won());
}

}  // namespace
