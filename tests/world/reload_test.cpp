// The player's reload in the headless World, driven frame by frame through the
// frame update: the stages and their sounds (read through the audio hook), the
// cartridges moved, the shell-by-shell and launcher reloads, and the presses
// that start nothing.
#include <optional>
#include <vector>

#include "audio/Audio.h"
#include "world/world_test_support.h"

namespace {

struct Heard {
    Sfx id;
    float time;
};

class Reloading : public HeadlessWorld {
protected:
    void SetUp() override {
        HeadlessWorld::SetUp();
        world->selfTest.playerInvulnerable = true;
        audio.hook = [this](Sfx id, std::optional<glm::vec3>, float, bool) { heard.push_back({id, clock}); };
        world->setAudio(&audio);
    }
    void TearDown() override {
        world->setAudio(nullptr);
        HeadlessWorld::TearDown();
    }
    void hold(int weapon, int magazine, int reserve) {
        world->setWeaponId(weapon);
        world->weapons.magazine[size_t(weapon)] = magazine;
        world->weapons.reserve[size_t(weapon)] = reserve;
    }
    void step(bool reload) {
        PlayerInput input;
        input.reloadPressed = reload;
        world->update(kFrame, input);
        clock += kFrame;
    }
    // Presses reload, then runs until the reload ends (at most `limit` seconds).
    // Returns the time from the press to the end.
    float reloadToTheEnd(float limit = 8.0f) {
        heard.clear();
        clock = 0.0f;
        step(true);
        while (world->isReloading() && clock < limit) step(false);
        return clock;
    }
    std::vector<float> timesOf(Sfx id) const {
        std::vector<float> out;
        for (const Heard& h : heard)
            if (h.id == id) out.push_back(h.time);
        return out;
    }

    Audio audio;  // silent; the hook hears every sound
    std::vector<Heard> heard;
    float clock = 0.0f;
};

}  // namespace

TEST_F(Reloading, MagazineReloadsMoveCartridgesInStages) {
    struct Case {
        const char* what;
        int magazine, reserve;
        int magazineAfter, reserveAfter;
        bool cocks;
        float share;  // of the table's reload time
    };
    const Case cases[] = {
        {"tactical: rounds left", 5, 10, 15, 0, false, 0.82f},
        {"from empty, unlimited reserve", 0, -1, 30, -1, true, 1.0f},
        {"reserve larger than the gap", 20, 100, 30, 90, false, 0.82f},
    };
    for (const Case& c : cases) {
        hold(2, c.magazine, c.reserve);
        const int droppedBefore = world->droppedMagazineCount();
        const float took = reloadToTheEnd();
        EXPECT_FALSE(world->isReloading()) << c.what;
        EXPECT_EQ(world->weapons.magazine[2], c.magazineAfter) << c.what;
        EXPECT_EQ(world->weapons.reserve[2], c.reserveAfter) << c.what;
        EXPECT_NEAR(took, 2.1f * c.share, 2.5f * kFrame) << c.what;
        EXPECT_EQ(world->droppedMagazineCount(), droppedBefore + 1) << c.what;
        const auto out = timesOf(Sfx::reload_mag_out);
        const auto in = timesOf(Sfx::reload_mag_in);
        const auto cock = timesOf(Sfx::gun_cock);
        ASSERT_EQ(out.size(), 1u) << c.what;
        ASSERT_EQ(in.size(), 1u) << c.what;
        EXPECT_NEAR(out[0] / took, 0.14f, 0.02f) << c.what;
        EXPECT_NEAR(in[0] / took, 0.66f, 0.02f) << c.what;
        ASSERT_EQ(cock.size(), c.cocks ? 1u : 0u) << c.what;
        if (c.cocks) { EXPECT_NEAR(cock[0] / took, 0.87f, 0.02f) << c.what; }
    }
}

TEST_F(Reloading, ShotgunLoadsShellByShellAndEndsWithTheBolt) {
    hold(1, 2, 2);
    reloadToTheEnd();
    EXPECT_EQ(world->weapons.magazine[1], 4);
    EXPECT_EQ(world->weapons.reserve[1], 0);
    const auto shells = timesOf(Sfx::shotgun_shell);
    ASSERT_EQ(shells.size(), 2u);
    EXPECT_NEAR(shells[0], 0.5f, 1.5f * kFrame);
    EXPECT_NEAR(shells[1] - shells[0], 0.5f, 1.5f * kFrame);
    const auto cock = timesOf(Sfx::gun_cock);
    ASSERT_EQ(cock.size(), 1u);
    EXPECT_FLOAT_EQ(cock[0], shells[1]);
    EXPECT_EQ(heard.back().id, Sfx::gun_cock);
    EXPECT_TRUE(timesOf(Sfx::reload_mag_out).empty());
}

TEST_F(Reloading, LauncherReloadsInOneMotion) {
    hold(23, 0, 3);
    const float took = reloadToTheEnd();
    EXPECT_EQ(world->weapons.magazine[23], 1);
    EXPECT_EQ(world->weapons.reserve[23], 2);
    EXPECT_NEAR(took, world->reloadDuration(), 2.5f * kFrame);
    ASSERT_EQ(timesOf(Sfx::rpg_reload).size(), 1u);
    EXPECT_NEAR(timesOf(Sfx::rpg_reload)[0] / took, 0.6f, 0.03f);
    EXPECT_EQ(timesOf(Sfx::gun_cock).size(), 1u);
    EXPECT_TRUE(timesOf(Sfx::reload_mag_out).empty());
}

TEST_F(Reloading, PressesThatStartNoReload) {
    // A full magazine: the inspection takes the press.
    hold(2, 30, 10);
    heard.clear();
    step(true);
    EXPECT_FALSE(world->isReloading());
    EXPECT_TRUE(world->isInspecting());
    EXPECT_TRUE(timesOf(Sfx::empty_click).empty());
    // An empty reserve only clicks.
    hold(0, 3, 0);
    heard.clear();
    step(true);
    EXPECT_FALSE(world->isReloading());
    EXPECT_EQ(timesOf(Sfx::empty_click).size(), 1u);
    EXPECT_EQ(world->weapons.magazine[0], 3);
    // A press during a reload restarts nothing: the stage sounds play once.
    hold(2, 10, -1);
    heard.clear();
    step(true);
    for (int i = 0; i < 40; ++i) step(true);
    while (world->isReloading()) step(false);
    EXPECT_EQ(timesOf(Sfx::reload_mag_out).size(), 1u);
    EXPECT_EQ(world->weapons.magazine[2], 30);
}
