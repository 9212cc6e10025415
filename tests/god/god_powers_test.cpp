// God mode's powers on a headless World, as scripted clicks from the god camera:
// aiming, the mind tools' reach, lightning and its convulsions, fury and its
// spreading, the falling crowd, the traps and animals, and the drone mission
// started from god mode.
#include <cmath>

#include "animals/Quadruped.h"
#include "god/GodTools.h"
#include "modes/GameMode.h"
#include "voxel/Skeleton.h"
#include "world/world_test_support.h"

namespace {

// Scripted clicks drive god mode's tools on a headless World, and the tests read back what each
// click left in the people, animal, trap and object lists or in the disaster, shock and fury
// state. A click becomes an eye point and a direction, passes through the category and tool
// selection and ends in useGodPower, so no cursor or input frame takes part. Effects that play out
// over time are stepped by calling their own update with a fixed step, which keeps the rest of the
// World out of the timing. Counts are mostly compared with a reading taken just before the click.
class GodPowersWorld : public HeadlessWorld {
protected:
    void SetUp() override {
        HeadlessWorld::SetUp();
        world->selfTest.holdGodInput = true;
        // Writing the flag directly skips setGodMode, which would also place the god camera; the
        // clicks below therefore bring their own eye and direction.
        world->god.godMode = true;  // no standing civilians: each test places its own people
    }
    float groundAt(float x, float z) const { return world->terrain.heightAt(x, z); }
    glm::vec3 ground(float x, float z) const { return glm::vec3(x, groundAt(x, z), z); }
    // A click of tool (category, tool) at the point, from 6 m above and 5 m back.
    void clickAt(const glm::vec3& point, int category, int tool) {
        // The eye moves with the point, so each click comes down at the same slant, direction (0,
        // -6, 5) scaled to length one over about 7.8 m. The ray stays in the plane of the point's
        // own x, so things standing to either side in x are not in its way.
        const glm::vec3 eye = point + glm::vec3(0.0f, 6.0f, -5.0f);
        clickAlong(eye, glm::normalize(point - eye), category, tool);
    }
    void clickAlong(const glm::vec3& eye, const glm::vec3& dir, int category, int tool) {
        // The category goes first because a tool index is checked against the current category:
        // tool 7 exists in category 2 but would be ignored in category 0, leaving the earlier tool
        // selected.
        world->selectGodCategory(category);
        world->selectGodTool(tool);
        world->useGodPower(eye, dir);
    }
    // The reference is good until the person is removed and purged, so a test must finish reading
    // it before that.
    Person& spawnAt(const glm::vec3& point) { return *world->spawnPerson(false, point, false, 0, -1); }
    int peopleCount() const { return int(world->people.list.size()); }
};

}  // namespace

// Each tool gets two aims that offer no ground, and all counts must stay put. The last click
// repeats one of the tools on open ground, which shows that the aim was what stopped it.
TEST_F(GodPowersWorld, GroundToolsNeedGroundUnderTheCursor) {
    // The box is centred 1 m above the ground at z = 6, and the level ray further down starts 1 m
    // above the ground at z = 0, so on nearly flat ground it meets the side face and not the top.
    VoxelObject& wall = addBoxObject(ground(0.0f, 6.0f) + glm::vec3(0.0f, 1.0f, 0.0f), true);
    (void)wall;
    struct Case {
        const char* what;
        int category, tool;
    };
    const Case cases[] = {{"civil", 1, 0}, {"crowd", 1, 3}, {"spikes", 3, 1}, {"deer", 5, 0}, {"wolves", 5, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int people = peopleCount();
        const size_t animals = world->animals.list.size();
        // Into the sky.
        clickAlong(ground(0.0f, 0.0f) + glm::vec3(0.0f, 2.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f), c.category, c.tool);
        // Square at the wall's side, 1.5 m up: the static hit's normal is level.
        clickAlong(ground(0.0f, 0.0f) + glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.0f, 0.0f, 1.0f), c.category, c.tool);
        EXPECT_EQ(peopleCount(), people);
        EXPECT_EQ(world->animals.list.size(), animals);
        EXPECT_EQ(world->trapCount(), 0);
    }
    // The same civilian on open ground works.
    clickAt(ground(-4.0f, -4.0f), 1, 0);
    EXPECT_EQ(peopleCount(), 1);
}

TEST_F(GodPowersWorld, PeopleAndAnimalsAndTrapsAppearAtTheClick) {
    struct Case {
        const char* what;
        int category, tool;
        int people, animals, traps;
    };
    // The last three numbers are the changes expected from one click: the crowd row adds 6 people
    // and the wolves row adds 3 animals, with nothing in the other columns.
    const Case cases[] = {
        {"civil", 1, 0, 1, 0, 0},   {"zombie", 1, 1, 1, 0, 0}, {"soldier", 1, 2, 1, 0, 0}, {"crowd", 1, 3, 6, 0, 0},
        {"spikes", 3, 1, 0, 0, 1},  {"saw", 3, 2, 0, 0, 1},    {"deer", 5, 0, 0, 1, 0},    {"cow", 5, 2, 0, 1, 0},
        {"wolves", 5, 4, 0, 3, 0},  {"bear", 5, 6, 0, 1, 0},
    };
    // Rows are 5 m apart along x, from -20 to 25, so what one click leaves behind does not stand
    // in the next click's ray.
    float x = -20.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int people = peopleCount();
        const int animals = int(world->animals.list.size());
        const int traps = world->trapCount();
        const glm::vec3 at = ground(x, 10.0f);
        clickAt(at, c.category, c.tool);
        EXPECT_EQ(peopleCount() - people, c.people);
        EXPECT_EQ(int(world->animals.list.size()) - animals, c.animals);
        EXPECT_EQ(world->trapCount() - traps, c.traps);
        // New people are appended to the list, so the last entry is the one just made. Only single
        // spawns have their place checked; for the crowd the count is enough.
        if (c.people == 1) {
            const Person& p = *world->people.list.back();
            EXPECT_LT(glm::length(glm::vec2(p.position.x - at.x, p.position.z - at.z)), 0.1f);
            EXPECT_EQ(p.isZombie, c.tool == 1);
        }
        x += 5.0f;
    }
    // The wolves hunt animals.
    int wolves = 0;
    // The wolves are kept as dogs with both flags set. The total is taken after all rows, so it
    // also shows that no other animal tool made such a dog.
    for (const Dog& dog : world->animals.dogs) wolves += dog.wolf && dog.territorial ? 1 : 0;
    EXPECT_EQ(wolves, 3);
}

TEST_F(GodPowersWorld, TheFallingCrowdDropsFrom25To40MetresAboveTheHit) {
    VoxelObject& wall = addBoxObject(ground(0.0f, 6.0f) + glm::vec3(0.0f, 1.0f, 0.0f), true);
    (void)wall;
    // Aimed at the wall: no ground under the cursor, the wall's hit point counts.
    const glm::vec3 eye = ground(0.0f, 0.0f) + glm::vec3(0.0f, 1.0f, 0.0f);
    clickAlong(eye, glm::vec3(0.0f, 0.0f, 1.0f), 1, 4);
    ASSERT_EQ(peopleCount(), 8);
    // The ray is level, so the hit on the wall has the eye's height and the drop can be measured
    // from there.
    const float hitY = eye.y;
    for (const PersonPtr& person : world->people.list) {
        EXPECT_GE(person->position.y, hitY + 25.0f);
        EXPECT_LE(person->position.y, hitY + 40.0f + 0.2f);
        EXPECT_GE(person->stun, 1.0f);
    }
}

// The streamed city stands new people on the first surface below their point:
// the crowd must still start in the air and fall.
TEST_F(GodPowersWorld, TheFallingCrowdFallsOnTheStreamedCityToo) {
    world->newGame(19, false);
    ASSERT_TRUE(world->terrain.streamed);
    // The flag is set again so that the click does not depend on what newGame leaves of the
    // fixture's setting.
    world->god.godMode = true;
    // The city may already hold people, so the crowd is counted from here and the loop below looks
    // at the new entries only.
    const int before = peopleCount();
    const glm::vec3 street = world->playerPosition();
    const float groundY = world->terrain.groundBelow(street + glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::vec3 eye = street + glm::vec3(0.0f, 6.0f, -5.0f);
    // The ray is aimed at the surface found under the player, so groundY is the height from which
    // the 25 to 40 m are measured.
    clickAlong(eye, glm::normalize(glm::vec3(street.x, groundY, street.z) - eye), 1, 4);
    ASSERT_EQ(peopleCount(), before + 8);
    for (int i = before; i < peopleCount(); ++i) {
        const Person& person = *world->people.list[size_t(i)];
        EXPECT_GE(person.position.y, groundY + 24.9f) << i;
        EXPECT_LE(person.position.y, groundY + 40.2f) << i;
        const VoxelObject* pelvis = person.parts[0];
        ASSERT_NE(pelvis, nullptr);
        // The person's position and the physics body are checked separately: a lift that changed
        // only the position would leave the body down on the street and still pass the two checks
        // above.
        EXPECT_GE(world->physics.bodyPosition(pelvis->body).y, groundY + 25.0f) << i;
    }
    // A second later they are on their way down, whole: the lift pulls no joint.
    const float start = world->people.list.back()->position.y;
    const int torn = world->god.tornLimbCount;
    run(60);
    // At ordinary gravity a free fall covers about 4.9 m in the first second. Asking for 3 m
    // leaves room for the pelvis not being exactly at the person's position.
    EXPECT_LT(world->physics.bodyPosition(world->people.list.back()->parts[0]->body).y, start - 3.0f);
    EXPECT_EQ(world->god.tornLimbCount, torn);
}

TEST_F(GodPowersWorld, MindToolsReachTheirRadius) {
    const glm::vec3 P = ground(0.0f, 0.0f);
    struct Case {
        const char* what;
        int tool;
        float distance;
        bool furious, flees;
    };
    // Each radius is bracketed, not measured: fury must end between 5 and 7 m, fear between 7 and
    // 11 m. The 7 m rows have opposite results, so the two tools cannot share one radius.
    const Case cases[] = {
        {"fury at 5 m", 1, 5.0f, true, false},
        {"fury at 7 m does nothing", 1, 7.0f, false, false},
        {"fear at 7 m", 0, 7.0f, false, true},
        {"fear at 11 m does nothing", 0, 11.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Person& person = spawnAt(ground(c.distance, 0.0f));
        clickAt(P, 4, c.tool);
        EXPECT_EQ(person.furious, c.furious);
        EXPECT_EQ(person.behaviour == BehaviourFlee, c.flees);
        // The person is removed and purged before the next row, so every row starts without the
        // bystander, fury or fear of the one before.
        world->removePerson(person);
        world->purgeRemovedPeople();
    }
}

TEST_F(GodPowersWorld, CalmEndsFuryAndChasingButNotPanic) {
    Person& angry = spawnAt(ground(3.0f, 0.0f));
    Person& scared = spawnAt(ground(-3.0f, 0.0f));
    angry.furious = angry.chasing = true;
    // The scare comes from 5 m away, inside its 10 m radius, so the flight is certain before the
    // calm is tried. Both people then stand 3 m from the click.
    scared.panicFrom(ground(-8.0f, 0.0f), 10.0f);
    ASSERT_EQ(scared.behaviour, BehaviourFlee);
    clickAt(ground(0.0f, 0.0f), 4, 2);
    EXPECT_FALSE(angry.furious);
    EXPECT_FALSE(angry.chasing);
    EXPECT_EQ(scared.behaviour, BehaviourFlee);
}

// The first strike, 3 m off, enters the person in the list; the second, right on them, must take
// over that entry and not add another. The longer duration and the lethal flag show that the
// values come from the second strike.
TEST_F(GodPowersWorld, TwoStrikesKeepOneEntryFromTheSecond) {
    Person& person = spawnAt(ground(0.0f, 0.0f));
    world->strikeLightning(person.position + glm::vec3(3.0f, 0.0f, 0.0f));
    ASSERT_EQ(world->electrocutedCount(), 1);
    world->strikeLightning(person.position);
    ASSERT_EQ(world->electrocutedCount(), 1);
    EXPECT_NEAR(world->god.shockedPeople[0].duration, 6.5f, 1e-3f);  // full strength: 3.5 + 3
    EXPECT_TRUE(world->god.shockedPeople[0].lethal);                  // within 2 m
    EXPECT_GT(person.scorch, 0.9f);
    EXPECT_EQ(int(world->scenario.lightningBolt.size()), 23);
}

TEST_F(GodPowersWorld, AStrikeAtTwoAndAHalfMetresShakesForFourSecondsAndKillsOnlyAtTheEnd) {
    Person& person = spawnAt(ground(0.0f, 0.0f));
    world->strikeLightning(person.position + glm::vec3(2.5f, 0.0f, 0.0f));
    ASSERT_EQ(world->electrocutedCount(), 1);
    // The reference points into the list, so it is used only before the steps that may drop the
    // entry.
    ShockedPerson& entry = world->god.shockedPeople[0];
    // In the form 3.5 + 3 × strength, 4.0 s corresponds to a strength of one sixth.
    EXPECT_NEAR(entry.duration, 4.0f, 1e-4f);
    // Forcing the flag takes chance out of the test; only the moment of death is left to check.
    entry.lethal = true;  // a lethal draw (40 % at this distance)
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < 234; ++i) world->stepShockedPeople(dt);  // 3.9 s
    EXPECT_FALSE(person.dead);
    EXPECT_EQ(world->electrocutedCount(), 1);
    EXPECT_GE(person.stun, 1.0f);
    // The 8 further steps bring the total to 242, about 4.03 s, just past the 4 s duration. Death
    // and removal from the list must both come in this short window.
    for (int i = 0; i < 8; ++i) world->stepShockedPeople(dt);
    EXPECT_TRUE(person.dead);
    EXPECT_EQ(world->electrocutedCount(), 0);
}

TEST_F(GodPowersWorld, AShockedPersonRemovedFromTheWorldDropsOutOfTheList) {
    Person& person = spawnAt(ground(0.0f, 0.0f));
    world->strikeLightning(person.position);
    ASSERT_EQ(world->electrocutedCount(), 1);
    world->removePerson(person);
    world->purgeRemovedPeople();
    // A new person may take the freed address; the entry must not pass to it.
    spawnAt(ground(1.0f, 0.0f));
    // The entry has to be gone after the next step, so one step runs before the count is read.
    world->stepShockedPeople(1.0f / 60.0f);
    EXPECT_EQ(world->electrocutedCount(), 0);
}

TEST_F(GodPowersWorld, AFuriousPersonAloneStopsChasingWithinAFifthOfASecond) {
    Person& angry = spawnAt(ground(0.0f, 0.0f));
    // The other person is far out of range, so the test covers finding no target within reach in a
    // world that is not empty.
    Person& far = spawnAt(ground(40.0f, 0.0f));
    (void)far;
    angry.furious = true;
    angry.chasing = true;
    world->god.furyRetargetTimer = 0.2f;  // just retargeted
    float t = 0.0f;
    // The 0.2 s timer takes 12 steps of 1/60 s to run out. The 1 s limit ends the loop if the
    // chase never stops, and the checks below then fail.
    while (angry.chasing && t < 1.0f) {
        world->updateFuriousPeople(1.0f / 60.0f);
        t += 1.0f / 60.0f;
    }
    EXPECT_FALSE(angry.chasing);
    EXPECT_LE(t, 0.2f + 1.0f / 60.0f + 1e-3f);  // the next retargeting, at most a fifth of a second on
    EXPECT_TRUE(angry.furious);
}

// Between two retargetings a punch still goes to the nearest person at arm's
// length; someone past it, a cooling down attacker or one lying down hits nobody.
TEST_F(GodPowersWorld, BetweenRetargetsTheNearestWithinReachIsPunched) {
    struct Case {
        const char* name;
        float nearX, farX;  // the two bystanders along x; the attacker stands at 0
        float cooldown;     // the attacker's wait, < 0 for no entry
        bool down;
        int punched;  // 0 none, 1 the near one, 2 the far one
    };
    // In the second row the bystander called near stands at -1.2 and the one called far at 0.8, so
    // the punch must go to far. This shows that distance decides, not spawn order or the sign of
    // x.
    const Case cases[] = {
        {"nearest of two", 0.9f, 1.2f, -1.0f, false, 1},
        {"the other side is nearer", -1.2f, 0.8f, -1.0f, false, 2},
        {"nobody within reach", 1.6f, 2.5f, -1.0f, false, 0},
        {"cooling down", 0.9f, 1.2f, 0.3f, false, 0},
        {"cooled down", 0.9f, 1.2f, 0.0f, false, 1},
        {"lying down", 0.9f, 1.2f, -1.0f, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world->removeAllPeople();
        // Cooldowns live in a list of their own, apart from the people, so they are emptied
        // separately to keep one row's wait out of the next.
        world->god.furyCooldowns.clear();
        Person& angry = spawnAt(ground(0.0f, 0.0f));
        Person& near = spawnAt(ground(c.nearX, 0.0f));
        Person& far = spawnAt(ground(c.farX, 0.0f));
        // The positions are written again once all three exist, so the distances are exactly the
        // table's even if spawning moved someone.
        for (Person* p : {&angry, &near, &far}) p->position = ground(p == &angry ? 0.0f : p == &near ? c.nearX : c.farX, 0.0f);
        angry.furious = true;
        angry.posture = c.down ? PostureDown : PostureUpright;
        // One step is added because the call below uses up 1/60 s: the row with 0.0 then runs out
        // within the call and the punch is allowed, while the row with 0.3 still has 0.3 s to
        // wait.
        if (c.cooldown >= 0.0f) world->god.furyCooldowns.push_back(FuryCooldown{Ref<Person>(&angry), c.cooldown + 1.0f / 60.0f});
        world->god.furyRetargetTimer = 1.0f;  // no retargeting in this call
        world->updateFuriousPeople(1.0f / 60.0f);
        // A punch may show as pain or as lost blood, so either counts as a hit.
        const auto hit = [](const Person& p) { return p.pain > 0.0f || p.blood < p.bloodMax; };
        EXPECT_EQ(hit(near), c.punched == 1);
        EXPECT_EQ(hit(far), c.punched == 2);
    }
}

TEST_F(GodPowersWorld, AboutThirtyPercentOfPunchedBystandersTurnFurious) {
    Person& angry = spawnAt(ground(0.0f, 0.0f));
    int punched = 0, turned = 0;
    for (int trial = 0; trial < 400; ++trial) {
        Person& victim = spawnAt(ground(1.0f, 0.0f));
        // The attacker is reused for all 400 trials, so fury, posture and cooldown are reset each
        // time; otherwise the result of one trial could hold back the next punch.
        angry.furious = true;
        angry.posture = PostureUpright;
        world->god.furyCooldowns.clear();
        world->updateFuriousPeople(1.0f / 60.0f);
        if (victim.pain > 0.0f || victim.blood < victim.bloodMax) {
            ++punched;
            if (victim.furious) ++turned;
        }
        world->removePerson(victim);
        world->purgeRemovedPeople();
    }
    // Enough punches must land for the share to mean something, and this also rules out dividing
    // by zero below.
    ASSERT_GT(punched, 300);
    const float share = float(turned) / float(punched);
    // With 400 punches at a chance of 0.30 the share has a standard deviation of about 0.023, so
    // the limits lie some 3.5 deviations either side.
    EXPECT_GT(share, 0.22f);
    EXPECT_LT(share, 0.38f);
}

TEST_F(GodPowersWorld, IceFreezesAPersonOnceAndBloodRainToggles) {
    Person& person = spawnAt(ground(0.0f, 0.0f));
    run(2);
    const VoxelObject* chest = person.parts[PartChest];
    ASSERT_NE(chest, nullptr);
    const glm::vec3 at = world->physics.bodyPosition(chest->body);
    clickAt(at, 2, 2);
    EXPECT_TRUE(person.frozen);

    const uint32_t before = world->mutators();
    clickAt(ground(5.0f, 5.0f), 2, 7);
    // The exclusive or leaves just the bits that changed, so this demands that bit 13 flipped and
    // no other mutator was touched.
    EXPECT_EQ(world->mutators() ^ before, 1u << 13);
    // Rain is set by hand so that the second click has something to clear: switching off must also
    // stop the rain, not just restore the bits.
    world->scenario.environment.rain = 0.8f;
    clickAt(ground(5.0f, 5.0f), 2, 7);
    EXPECT_EQ(world->mutators(), before);
    EXPECT_FLOAT_EQ(world->scenario.environment.rain, 0.0f);
}

TEST_F(GodPowersWorld, TornadoAndMeteorsAndBlackHoleStartAtTheClick) {
    const glm::vec3 P = ground(6.0f, 6.0f);
    clickAt(P, 2, 5);
    ASSERT_TRUE(world->isTornado());
    EXPECT_NEAR(glm::length(glm::vec2(world->tornadoPosition().x - P.x, world->tornadoPosition().z - P.z)), 0.0f, 0.05f);
    // No frame runs between the click and this line, so the full 30 s are still there.
    EXPECT_FLOAT_EQ(world->disasters.tornado.timeLeft, 30.0f);
    clickAt(P, 2, 4);
    ASSERT_EQ(world->disasters.meteors.meteors.size(), 3u);
    for (const Meteor& m : world->disasters.meteors.meteors) EXPECT_GT(m.position.y, P.y + 60.0f);
    const int holes = world->blackHoleOpenedCount();
    clickAt(P, 2, 6);
    EXPECT_EQ(world->blackHoleOpenedCount(), holes + 1);
}

// The barrel stands on whatever surface was clicked, a crate's lid as well as
// the open ground, upright and just clear of it.
TEST_F(GodPowersWorld, TheBarrelStandsOnTheClickedSurface) {
    const glm::vec3 crateCentre = ground(6.0f, 6.0f) + glm::vec3(0.0f, 0.2f, 0.0f);
    addBoxObject(crateCentre, true);  // a static 0.4 m crate on the ground
    struct Case {
        // Half the crate's 0.4 m height brings its underside level with the ground and its lid 0.2
        // m above this centre, the height used in the second row.
        const char* what;
        glm::vec3 click;
        float surface;
    };
    const Case cases[] = {{"open ground", ground(-6.0f, 6.0f), groundAt(-6.0f, 6.0f)},
                          {"crate lid", crateCentre + glm::vec3(0.0f, 0.2f, 0.0f), crateCentre.y + 0.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = world->objects.size();
        clickAt(c.click, 3, 4);
        ASSERT_EQ(world->objects.size(), before + 1);
        const VoxelObject& barrel = *world->objects.back();
        EXPECT_TRUE(barrel.explosive);
        EXPECT_FALSE(barrel.isStatic);
        EXPECT_NEAR(world->physics.mass(barrel.body), 30.0f, 0.01f);
        // The model's height is its voxel count along y times the voxel size; half of it is the
        // distance from the body's centre to its underside.
        const float half = float(barrel.model.ny) * barrel.model.voxelSize * 0.5f;
        const glm::vec3 at = world->physics.bodyPosition(barrel.body);
        // The 0.02 m is the gap under the barrel. The tolerance is much smaller than the gap, so a
        // barrel placed touching the surface would fail.
        EXPECT_NEAR(at.y, c.surface + half + 0.02f, 0.004f);
        EXPECT_NEAR(at.x, c.click.x, 0.01f);
        EXPECT_NEAR(at.z, c.click.z, 0.01f);
        const glm::quat q = world->physics.bodyRotation(barrel.body);
        // A quaternion and its negative are the same rotation, so the size of w is compared; a
        // value of 1 means no turn at all.
        EXPECT_NEAR(std::abs(q.w), 1.0f, 1e-4f) << "upright";
    }
}
