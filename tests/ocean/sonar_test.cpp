// The submarine's sonar on an open sea laid over the flat test map: what it
// hears, how the beam paints and fades echoes, and the monster's alarm.
#include <cmath>
#include <optional>

#include <glm/geometric.hpp>

#include "audio/Audio.h"
#include "ocean/Leviathan.h"
#include "ocean/SeaLife.h"
#include "ocean/Submarines.h"
#include "world/world_test_support.h"

namespace {

constexpr float kSea = 100.0f;
constexpr float kTwoPi = 6.28318531f;
const glm::vec3 kHere(0.0f, 60.0f, 0.0f);  // 40 m down
const glm::vec3 kBow(0.0f, 0.0f, 1.0f);

class Sonar : public HeadlessWorld {
protected:
    void SetUp() override {
        HeadlessWorld::SetUp();
        world->water.setupOpenSea(kSea, 400.0f, 0.0f, 0.0f);
    }
    FishSchool& school(const glm::vec3& at, float fleeTime = 0.0f) {
        FishSchool s;
        s.species = 2;  // jellyfish: spread 4.5
        s.position = at;
        s.fleeTime = fleeTime;
        seaLifeState(*world).schools.push_back(s);
        return seaLifeState(*world).schools.back();
    }
    Leviathan& monster(LeviathanState state, float sonarTime) {
        Leviathan& m = leviathanState(*world);
        m.active = true;
        m.state = state;
        m.sonarTime = sonarTime;
        buildStraightSpine(m.spine, kHere + glm::vec3(0.0f, 0.0f, 40.0f), kBow);
        return m;
    }
    // One sub-step with the beam moved from `from` to `to`.
    void sweep(Submarine& sub, float from, float to, float dt = 1.0f / 60.0f, bool manned = true, bool boarded = false) {
        sub.lastSonarPhase = from;
        sub.systems.sonarPhase = to;
        sweepSonar(*world, sub, kHere, kBow, dt, manned, boarded, scratch);
    }
    std::vector<SonarContact> contacts(const glm::vec3& from = kHere) {
        std::vector<SonarContact> out;
        sonarContacts(*world, from, 160.0f, out);
        return out;
    }
    std::vector<SonarContact> scratch;
};

}  // namespace

TEST_F(Sonar, TheContactList) {
    struct Case {
        const char* name;
        glm::vec3 offset;
        float fleeTime;
        bool heard;
    };
    const Case cases[] = {
        {"exactly 3.5 m away", {3.5f, 0.0f, 0.0f}, 0.0f, false},
        {"3.6 m away", {0.0f, 3.6f, 0.0f}, 0.0f, true},
        {"159.9 m away", {0.0f, 0.0f, -159.9f}, 0.0f, true},
        {"exactly 160 m away", {-160.0f, 0.0f, 0.0f}, 0.0f, false},
        {"170 m away", {120.0f, 0.0f, 120.0f}, 0.0f, false},
        {"a fleeing school", {20.0f, 0.0f, 0.0f}, 0.3f, false},
    };
    for (const Case& c : cases) {
        seaLifeState(*world).schools.clear();
        school(kHere + c.offset, c.fleeTime);
        const std::vector<SonarContact> heard = contacts();
        ASSERT_EQ(heard.size(), c.heard ? 1u : 0u) << c.name;
        if (c.heard) {
            EXPECT_EQ(heard[0].kind, kSonarFish);
            EXPECT_EQ(heard[0].size, 9.0f);  // twice the spread
        }
    }
    seaLifeState(*world).schools.clear();

    // Submarines: the own hull falls under the 3.5 m limit, another one is a vessel of size 5.
    Submarine* own = spawnSubmarine(*world, glm::vec3(0.0f, 0.0f, 0.0f), 0.0f);
    Submarine* other = spawnSubmarine(*world, glm::vec3(30.0f, 0.0f, 0.0f), 0.0f);
    ASSERT_TRUE(own && other);
    const glm::vec3 ownAt(world->physics.bodyTransform(own->hullObject->body)[3]);
    std::vector<SonarContact> heard = contacts(ownAt);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].kind, kSonarVessel);
    EXPECT_EQ(heard[0].size, 5.0f);
    EXPECT_NEAR(heard[0].position.x, 30.0f, 0.01f);

    // The monster: three contacts of size 25 unless it stalks unseen.
    struct MonsterCase {
        LeviathanState state;
        float sonarTime;
        size_t blips;
    };
    for (const MonsterCase& m : {MonsterCase{LeviathanState::Circle, 0.0f, 3u}, MonsterCase{LeviathanState::Stalk, 0.0f, 0u},
                                 MonsterCase{LeviathanState::Stalk, 2.0f, 3u}}) {
        monster(m.state, m.sonarTime);
        size_t found = 0;
        for (const SonarContact& c : contacts(ownAt)) {
            if (c.kind != kSonarLeviathan) continue;
            ++found;
            EXPECT_EQ(c.size, 25.0f);
        }
        EXPECT_EQ(found, m.blips) << "state " << int(m.state) << " reveal " << m.sonarTime;
    }
    leviathanState(*world).active = false;
    EXPECT_EQ(contacts(ownAt).size(), 1u);
}

TEST_F(Sonar, ASweepOverTheWrapPaintsAContactNearTheBowExactlyOnce) {
    // Bearings just to either side of the bow and dead ahead.
    for (const float side : {-0.3f, 0.0f, 0.3f}) {
        seaLifeState(*world).schools.clear();
        school(kHere + glm::vec3(side, 0.0f, 20.0f));
        Submarine sub;
        float phase = kTwoPi - 0.05f;
        for (int i = 0; i < 10; ++i) {
            const float next = std::fmod(phase + 0.01f, kTwoPi);
            sweep(sub, phase, next);
            phase = next;
        }
        ASSERT_EQ(sub.blips.size(), 1u) << "side " << side;
        EXPECT_NEAR(sub.blips[0].bearing, std::atan2(-side, 20.0f), 1e-5f);
        EXPECT_NEAR(sub.blips[0].range, std::sqrt(400.0f + side * side), 1e-4f);
        EXPECT_EQ(sub.blips[0].kind, kSonarFish);
    }
}

TEST_F(Sonar, AnUnmannedOrFlatSonarAgesItsBlipsOutAndPaintsNone) {
    school(kHere + glm::vec3(0.0f, 0.0f, 20.0f));
    struct Case {
        const char* name;
        bool manned;
        float battery;
        bool wrecked;
    };
    for (const Case& c : {Case{"unmanned", false, 1.0f, false}, Case{"empty battery", true, 0.0f, false},
                          Case{"wrecked", true, 1.0f, true}}) {
        Submarine sub;
        sub.systems.battery = c.battery;
        sub.systems.wrecked = c.wrecked;
        sub.blips.push_back({0.0f, 20.0f, 0.0f, 9.0f, 0.0f, kSonarFish});
        // The beam keeps passing the bow; 3.5 s of sub-steps keep the old blip, 3.53 s fade it.
        const float dt = 0.05f;
        for (int i = 0; i < 70; ++i) sweep(sub, -0.01f, 0.01f, dt, c.manned);
        EXPECT_EQ(sub.blips.size(), 1u) << c.name;
        sweep(sub, -0.01f, 0.01f, 0.03f, c.manned);
        EXPECT_TRUE(sub.blips.empty()) << c.name;
    }
}

TEST_F(Sonar, TheMonstersFirstEchoSoundsTheAlarmOncePerAppearance) {
    Audio audio;
    int alarms = 0;
    audio.hook = [&](Sfx id, std::optional<glm::vec3>, float volume, bool) {
        if (id == Sfx::sub_alarm) {
            ++alarms;
            EXPECT_EQ(volume, 0.5f);
        }
    };
    world->audio = &audio;
    monster(LeviathanState::Circle, 0.0f);
    Submarine sub;
    const float dt = 1.0f / 60.0f;
    // A full turn of the beam in 3.2 s paints the monster's head, middle and tail.
    auto turn = [&](Submarine& s, bool boarded) {
        for (int i = 0; i < 192; ++i) {
            const float from = s.systems.sonarPhase;
            sweepSonar(*world, s, kHere, kBow, dt, true, boarded, scratch);
            s.lastSonarPhase = from;
            s.systems.sonarPhase = std::fmod(from + kTwoPi / 192.0f, kTwoPi);
        }
    };
    turn(sub, true);
    EXPECT_EQ(alarms, 1);
    EXPECT_GT(sub.leviathanOnSonar, 1.0f);
    turn(sub, true);
    EXPECT_EQ(alarms, 1) << "still on the screen";
    EXPECT_EQ(sub.contactLostTimer, 0.0f);

    // Gone: once its last echo fades the screen counts the contact lost.
    leviathanState(*world).active = false;
    turn(sub, true);
    turn(sub, true);
    EXPECT_TRUE(sub.blips.empty());
    EXPECT_EQ(sub.leviathanOnSonar, 0.0f);
    EXPECT_EQ(sub.contactLostTimer, 4.5f);
    // Back again: a second alarm, and none for a submarine nobody is aboard.
    monster(LeviathanState::Circle, 0.0f);
    turn(sub, true);
    EXPECT_EQ(alarms, 2);
    Submarine unboarded;
    turn(unboarded, false);
    EXPECT_EQ(alarms, 2);
    EXPECT_GT(unboarded.leviathanOnSonar, 0.0f);
    world->audio = nullptr;
}
