// The World rows the game screen and its scripts use, where a row has logic of
// its own: the menu request taken once, the wave money only with a wave game,
// the ends of the people counted from the newest, the blood of unknown weapons.
#include <gtest/gtest.h>

#include "app/shell_world_rows.h"
#include "modes/ModeStatus.h"
#include "world/world_test_support.h"

using ShellWorldRows = HeadlessWorld;

TEST_F(ShellWorldRows, TheMenuRequestIsTakenOncePerRequestAndPlayAgainStays) {
    const struct {
        int request;
        bool taken;
        int left;  // the request after the first take
    } cases[] = {{0, false, 0}, {1, false, 1}, {2, true, 0}};
    for (const auto& c : cases) {
        setRestartRequest(*world, c.request);
        EXPECT_EQ(takeMenuRequest(*world), c.taken) << c.request;
        EXPECT_EQ(world->resultsChoice(), c.left) << c.request;
        EXPECT_FALSE(takeMenuRequest(*world)) << "a second take of " << c.request;
    }
}

TEST_F(ShellWorldRows, WaveMoneyIsSetOnlyWhileAWaveGameRuns) {
    setWaveMoney(*world, 2500);  // the sandbox: no wave game, nothing to set
    EXPECT_FALSE(world->waveStatus().active);
    EXPECT_EQ(world->waveStatus().points, 0);
    world->newGame(2, true);
    setWaveMoney(*world, 2500);
    EXPECT_EQ(world->waveStatus().points, 2500);
}

TEST_F(ShellWorldRows, PeopleCountedFromTheNewestAndBloodOfUnknownWeapons) {
    EXPECT_EQ(world->personFromEnd(0), nullptr);
    Person* first = world->spawnPerson(false, glm::vec3(3.0f, 0.0f, 3.0f), false, 0, -1);
    Person* second = world->spawnPerson(false, glm::vec3(-3.0f, 0.0f, 3.0f), false, 0, -1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const int count = int(world->people.list.size());
    EXPECT_EQ(world->personFromEnd(0), second);
    EXPECT_EQ(world->personFromEnd(1), first);
    EXPECT_EQ(world->personFromEnd(count), nullptr);
    EXPECT_EQ(world->personFromEnd(-1), nullptr);

    world->weapons.weaponBlood[3] = 0.5f;
    for (int id : {-1, 94, 1000}) EXPECT_EQ(world->weaponBlood(id), 0.0f) << id;
    EXPECT_EQ(world->weaponBlood(3), 0.5f);
}
