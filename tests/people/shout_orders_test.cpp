// The player's shout and the squad orders: the line for whoever is aimed at, who
// may give up and who cannot hear, a busy radio, hold points and the spots of a
// room clearing. The radio plays on the sound engine's offline mixer.
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "../audio/audio_fixtures.h"
#include "audio_people_world.h"
#include "world/WorldRules.h"

namespace {

// Holds nine short mp3 phrases written into a temporary folder, one for each radio line named in
// the list. The object owns the folder handle, so it has to outlive whatever reads from that path.
struct RadioSounds {
    std::unique_ptr<fixtures::TempDir> dir;
    bool ok = true;
    RadioSounds() {
        dir = std::make_unique<fixtures::TempDir>();
        std::filesystem::create_directories(dir->path / "vo");
        const fixtures::Signal phrase{0.0f, 0.6f, 0.5f, 500.0f, 0.0f};
        // The write stands before "&& ok" so that one failed file does not stop the rest from
        // being written, while ok stays false once any write has failed.
        for (const char* line : {"police", "drop", "ground", "hands", "safe", "arrest", "follow", "hold", "clearroom"})
            ok = fixtures::writeMp3(dir->str() + "vo/swat_" + line + ".mp3", phrase) && ok;
    }
};

class ShoutWorld : public AudioPeopleWorld {
protected:
    void SetUp() override {
        // The base set-up comes first because the player is placed in the world it prepares. The
        // player then stands at the origin looking along +z, so a person at z = 4 is straight
        // ahead.
        AudioPeopleWorld::SetUp();
        world->placePlayerLookingAt(glm::vec3(0.0f), glm::vec3(0.0f, 1.6f, 5.0f));
    }
    // An ASSERT or a skip in here leaves only this helper, so each caller must test
    // HasFatalFailure() and IsSkipped() before it goes on.
    void withRadio() {
        REQUIRE_ENCODER();
        // Static, so the phrases are encoded once and shared by every test that calls this, and
        // the folder stays valid until the program ends.
        static RadioSounds sounds;
        ASSERT_TRUE(sounds.ok);
        startAudio(sounds.dir->str());
    }
    // A shout with the radio free and no cooldown; the line it played, "" for none.
    std::string shoutNow() {
        // Resetting the radio, the cooldown and the log makes the result depend on this one shout
        // alone, so calls can follow each other without any time passing.
        world->voices.radioBusyUntil = 0.0f;
        world->police.shoutCooldown = 0.0f;
        world->voices.voiceLog.clear();
        world->shout();
        return world->voices.voiceLog;
    }
    // Makes someone likely to give up: the base chance for role 3 is 0.18, dazzling adds 0.35 and
    // pain adds 0.25, which gives 0.78 a shout when not aimed at.
    Person& gangMember(const glm::vec3& at) {
        Person& p = spawnAt(at, KindCivilian);
        p.role = 3;
        p.dazzleTime = 5.0f;
        p.pain = 50.0f;
        return p;
    }
};

TEST_F(ShoutWorld, TheLineFitsWhoeverIsAimedAt) {
    withRadio();
    if (HasFatalFailure() || IsSkipped()) return;
    EXPECT_EQ(shoutNow(), "swat:police ");  // nobody in front

    // Each row changes one person and names the line expected. The cuffed and the dead get the
    // same line as an empty view, because nothing is left to order them to do.
    struct Case {
        const char* what;
        bool soldier;
        void (*set)(Person&);
        const char* line;
    } cases[] = {
        {"armed", true, [](Person&) {}, "swat:drop "},
        {"surrendered", false, [](Person& p) { p.surrendered = true; }, "swat:arrest "},
        {"cuffed", false, [](Person& p) { p.surrendered = p.cuffed = true; }, "swat:police "},
        {"tied hostage", false, [](Person& p) { p.tied = true; }, "swat:safe "},
        {"freed hostage", false, [](Person& p) { p.freed = true; }, "swat:safe "},
        {"dead", false, [](Person& p) { p.dead = true; }, "swat:police "},
    };
    for (const Case& c : cases) {
        Person& p = spawnAt(glm::vec3(0.0f, 0.02f, 4.0f), c.soldier ? -1 : int(KindCivilian), false, 0, c.soldier);
        // The role is fixed before the row's own change, so a role given at spawning cannot decide
        // the line.
        p.role = 0;
        c.set(p);
        EXPECT_EQ(shoutNow(), c.line) << c.what;
        world->removePerson(p);
        // The purge must follow the removal before the next spawn, since every row uses the same
        // spot and a leftover person would still be in the line of aim.
        world->purgeRemovedPeople();
    }
    Person& civilian = spawnAt(glm::vec3(0.0f, 0.02f, 4.0f), KindCivilian);
    civilian.role = 0;
    // Two lines fit an unarmed civilian, so the test accepts either one.
    const std::string line = shoutNow();
    EXPECT_TRUE(line == "swat:ground " || line == "swat:hands ") << line;
    EXPECT_FALSE(civilian.surrendered);  // civilians never give up to a shout
}

// Needs no world: the chance is a base by role plus 0.35 if dazzled, 0.25 if hurt or bled, and
// 0.15 if aimed at. Role 3 while aimed at gives 0.18 + 0.15 = 0.33. Being police overrides the
// sum, which for the last row would otherwise be 0.77.
TEST(ShoutSurrender, ChancesByRoleAndTheirAdditions) {
    struct Case {
        int role;
        bool armed, dazzled, hurt, bled, target, police;
        float chance;
    } cases[] = {
        {0, false, true, true, false, true, false, 0.0f},  // civilians never
        {5, false, false, false, false, false, false, 0.0f},
        {6, true, false, false, false, false, false, 0.0f},
        {1, false, false, false, false, false, false, 0.02f},
        {2, false, false, false, false, false, false, 0.03f},
        {3, false, false, false, false, false, false, 0.18f},
        {4, false, false, false, false, false, false, 0.3f},
        {3, false, true, false, false, false, false, 0.53f},
        {3, false, false, true, false, false, false, 0.43f},
        {3, false, false, false, true, false, false, 0.43f},
        {3, false, false, true, true, false, false, 0.43f},  // hurt counts once
        {3, false, false, false, false, true, false, 0.33f},
        {1, false, true, true, false, true, true, 0.0f},  // police officers never
    };
    for (const Case& c : cases) {
        Person p;
        p.role = c.role;
        p.dazzleTime = c.dazzled ? 1.0f : 0.0f;
        p.pain = c.hurt ? 31.0f : 0.0f;
        p.bloodFraction = c.bled ? 0.7f : 1.0f;
        p.isPolice = c.police;
        EXPECT_NEAR(shoutSurrenderChance(p, c.target), c.chance, 1e-5f) << "role " << c.role;
    }
}

TEST_F(ShoutWorld, ACriminalBehindAWallDoesNotHearAndABusyRadioBlocks) {
    withRadio();
    if (HasFatalFailure() || IsSkipped()) return;
    Person& open = gangMember(glm::vec3(-2.5f, 0.02f, 5.0f));
    Person& hidden = gangMember(glm::vec3(2.5f, 0.02f, 5.0f));
    tick(1);
    const glm::vec3 eye = world->eyePosition();
    // The wall is centred halfway between the player's eye and the hidden body, with boxes 0.4 m
    // above and below, so it cuts the line of hearing. The other member stands at the mirrored
    // spot with nothing in between.
    const glm::vec3 mid = 0.5f * (eye + hidden.bodyPosition(*world));
    for (float dy : {-0.4f, 0.0f, 0.4f}) addBoxObject(mid + glm::vec3(0.0f, dy, 0.0f), true);

    // A busy radio: no line, no surrender, and the next shout waits 1.2 s.
    world->voices.radioBusyUntil = world->time.clock + 5.0f;
    world->voices.voiceLog.clear();
    world->shout();
    EXPECT_TRUE(world->voices.voiceLog.empty());
    EXPECT_FLOAT_EQ(world->police.shoutCooldown, 1.2f);
    EXPECT_FALSE(open.surrendered);
    // The radio is free now, but no tick has run since the refused shout, so its 1.2 s cooldown is
    // still whole.
    world->voices.radioBusyUntil = 0.0f;
    world->shout();
    EXPECT_TRUE(world->voices.voiceLog.empty());  // still cooling down

    // The draw is random, so up to 30 shouts are allowed; at 0.22 a miss, failing all of them is
    // practically impossible.
    for (int i = 0; i < 30 && !open.surrendered; ++i) shoutNow();
    EXPECT_TRUE(open.surrendered);  // 0.78 a shout
    // All 30 shouts are made here, enough that a member who could hear would almost surely have
    // given up.
    for (int i = 0; i < 30; ++i) shoutNow();
    EXPECT_FALSE(hidden.surrendered);
}

TEST_F(ShoutWorld, HoldPointsAreTheMembersOwnPositions) {
    world->spawnSwatTeam(glm::vec3(0.0f, 0.02f, 3.0f));
    const std::vector<Person*> squad = world->squadMembers();
    ASSERT_EQ(squad.size(), 3u);
    world->orderSquad(1);
    for (const Person* m : squad) {
        EXPECT_EQ(m->squadOrder, 1);
        EXPECT_EQ(m->orderPoint, glm::vec2(m->position.x, m->position.z));
    }
    // Moving a member and repeating the order shows that the hold point is read afresh each time,
    // not kept from the first order.
    squad[0]->position += glm::vec3(2.0f, 0.0f, 1.0f);
    world->orderSquad(1);
    EXPECT_EQ(squad[0]->orderPoint, glm::vec2(squad[0]->position.x, squad[0]->position.z));
    world->orderSquad(0);
    for (const Person* m : squad) EXPECT_EQ(m->squadOrder, 0);
}

TEST_F(ShoutWorld, ClearingASmallRoomSpreadsThreeMembersInsideItsWalls) {
    world->spawnSwatTeam(glm::vec3(0.0f, 0.02f, 3.0f));
    // The first room is 2 by 2 m around (0, 5), the second 20 by 20 m around (0, 20): one forces
    // the spots inwards, the other leaves them alone.
    world->indoor.roomLayout.rooms = {RoomRect{-1.0f, 4.0f, 1.0f, 6.0f}, RoomRect{-10.0f, 10.0f, 10.0f, 30.0f}};
    world->indoor.roomLayout.floorY = 0.0f;
    for (int room : {0, 1}) {
        const RoomRect& r = world->indoor.roomLayout.rooms[size_t(room)];
        const glm::vec2 centre(0.5f * (r.x0 + r.x1), 0.5f * (r.z0 + r.z1));
        world->squadClearRoom(room, glm::vec3(0.0f));
        int i = 0;
        for (const Person* m : world->squadMembers()) {
            // Spots lie on a 0.9 m circle, 2.1 radians (about 120 degrees) apart. Member 1 gets
            // the offset (-0.45, 0.78), and the small room's 0.5 m wall margin cuts that to
            // (-0.45, 0.5).
            glm::vec2 spot = centre + 0.9f * glm::vec2(std::cos(2.1f * float(i)), std::sin(2.1f * float(i)));
            spot.x = std::min(std::max(spot.x, r.x0 + 0.5f), r.x1 - 0.5f);
            spot.y = std::min(std::max(spot.y, r.z0 + 0.5f), r.z1 - 0.5f);
            EXPECT_EQ(m->squadOrder, 2);
            EXPECT_EQ(m->orderRoom, room);
            EXPECT_NEAR(m->orderPoint.x, spot.x, 1e-5f) << room << " " << i;
            EXPECT_NEAR(m->orderPoint.y, spot.y, 1e-5f) << room << " " << i;
            if (room == 0) {
                EXPECT_LE(std::abs(m->orderPoint.x - centre.x), 0.5f + 1e-5f);
                EXPECT_LE(std::abs(m->orderPoint.y - centre.y), 0.5f + 1e-5f);
            } else {
                EXPECT_NEAR(glm::length(m->orderPoint - centre), 0.9f, 1e-5f);
            }
            ++i;
        }
        // Without this count the loop would also pass with an empty squad.
        EXPECT_EQ(i, 3);
    }
}

}  // namespace
