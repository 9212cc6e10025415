// The police raids: the judge's arithmetic, the mode's counting on a World, the
// bank's executions, and the set-up on generated buildings and hand-made layouts.
#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "modes/RaidMode.h"
#include "terrain/IndoorMaps.h"
#include "voxel/PersonLook.h"
#include "world/world_test_support.h"

namespace {

// Raid rules are checked from the inside out, starting with pure functions that take plain
// numbers. The fixture then puts a RaidMode straight into a headless World, so each test picks its
// people and writes the expected totals into the status by hand before stepping update. The last
// tests let the set-up fill in those totals and compare them with the tagged people and objects
// found in each room. Tags on people, the shared status and the room order link the three parts:
// update recounts tags into the status, and the judge turns the status into a result, a reason and
// a score.
constexpr int kPistol = 0, kShotgun = 1, kRifle = 2;

// ---------------------------------------------------------------------------
// The judge
// ---------------------------------------------------------------------------
TEST(RaidJudge, FailureComesBeforeSuccessAndHostageThresholdsHold) {
    // One row is one status handed to the judge. In result, 0 means under way, 1 won and 2 lost.
    // Hostages lose the raid only once more than half are dead: 2 of 5 and 2 of 4 are tolerated, 3
    // of either is not. Winning needs safe plus dead to reach the hostage total, so 1 safe of 2
    // stays under way.
    struct Case {
        const char* name;
        int hostages, safe, dead, atLarge;
        bool playerDown;
        bool lab;
        int stations, wrecked;
        int result;
        const char* reason;
    };
    const Case cases[] = {
        {"five hostages, two dead: won", 5, 3, 2, 0, false, false, 0, 0, 1, ""},
        {"five hostages, third dead fails", 5, 2, 3, 0, false, false, 0, 0, 2, "Murieron los rehenes"},
        {"four hostages, second dead goes on", 4, 1, 2, 1, false, false, 0, 0, 0, ""},
        {"four hostages, third dead fails", 4, 0, 3, 1, false, false, 0, 0, 2, "Murieron los rehenes"},
        {"no hostages, nobody at large: won", 0, 0, 0, 0, false, false, 0, 0, 1, ""},
        {"a suspect at large: under way", 0, 0, 0, 1, false, false, 0, 0, 0, ""},
        {"a hostage unaccounted: under way", 2, 1, 0, 0, false, false, 0, 0, 0, ""},
        {"player down on the winning frame fails", 2, 2, 0, 0, true, false, 0, 0, 2, "Te abatieron"},
        {"player down outranks the hostages", 4, 0, 4, 0, true, false, 0, 0, 2, "Te abatieron"},
        {"lab with a station standing: under way", 1, 1, 0, 0, false, true, 3, 2, 0, ""},
        {"lab with every station wrecked: won", 1, 1, 0, 0, false, true, 3, 3, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaidStatus s;
        s.active = true;
        s.hostages = c.hostages;
        s.hostagesSafe = c.safe;
        s.hostagesDead = c.dead;
        s.suspectsAtLarge = c.atLarge;
        s.laboratory = c.lab;
        s.labStations = c.stations;
        s.stationsWrecked = c.wrecked;
        s.missionTime = 100.0f;
        judgeRaid(s, c.playerDown);
        EXPECT_EQ(s.result, c.result);
        EXPECT_EQ(s.reason, c.reason);
        // A score is written only on a win; lost and undecided raids keep 0.
        if (c.result != 1) {
            EXPECT_EQ(s.score, 0);
        }
        // A set result is final.
        const int before = s.result;
        // The status is now turned against its first verdict: nobody at large, all hostages safe
        // and the player's state flipped. A won row would become a loss and the row lost on its
        // winning frame would become a win if the judge ran again.
        s.suspectsAtLarge = 0;
        s.hostagesSafe = s.hostages;
        judgeRaid(s, !c.playerDown);
        // Undecided rows are left out because the changed status may rightly decide them.
        if (before != 0) {
            EXPECT_EQ(s.result, before);
        }
    }
}

TEST(RaidJudge, ScoreAndTimeBonus) {
    // The time bonus is 3 points for each whole second under 300. At 120 s that is 180 * 3 = 540;
    // at 350 s it stops at 0 instead of going negative.
    EXPECT_EQ(raidScore(0, 0, 0, 0, 350.0f), 0);
    EXPECT_EQ(raidScore(0, 0, 0, 0, 120.0f), 540);
    EXPECT_EQ(raidScore(0, 0, 0, 0, 299.5f), 0);  // the whole part of 0.5 s
    // At 400 s there is no bonus, so only the counts show: 2 at 100, 1 at 300 and 3 at 500, less 1
    // at 1000, which gives 1000.
    EXPECT_EQ(raidScore(2, 1, 3, 1, 400.0f), 200 + 300 + 1500 - 1000);
    RaidStatus s;
    s.suspectsKilled = 4;
    s.missionTime = 120.0f;
    // The judge fills in the score itself on a win. With no hostages and nobody at large the raid
    // is won at once, giving 4 * 100 for the kills plus 540 for the time.
    judgeRaid(s, false);
    EXPECT_EQ(s.result, 1);
    EXPECT_EQ(s.score, 400 + 540);
}

TEST(RaidJudge, LabStationsRemovedOrBrokenCountAsWrecked) {
    // Being destroyed is enough on its own, even with all 100 voxels counted as left. Otherwise a
    // station is wrecked when what remains is strictly below six tenths of the start, so 59 of 100
    // counts and 60 does not.
    EXPECT_TRUE(labStationWrecked(true, 100, 100));
    EXPECT_TRUE(labStationWrecked(false, 59, 100));
    EXPECT_FALSE(labStationWrecked(false, 60, 100));
    // In fractions the limit would be 5.4 and 5 would fall below it; whole-number division makes
    // the limit 5, and 5 is not below 5.
    EXPECT_FALSE(labStationWrecked(false, 5, 9));  // 9 * 6 / 10 = 5 in whole numbers
    // The arguments are the stations placed, those still found and those wrecked among the found.
    // Missing ones are added to the wrecked ones: 3 placed, 2 found, 2 wrecked gives 1 + 2 = 3.
    EXPECT_EQ(labStationsWrecked(3, 3, 0), 0);
    EXPECT_EQ(labStationsWrecked(3, 2, 0), 1);  // one blown apart and swept away
    EXPECT_EQ(labStationsWrecked(3, 2, 2), 3);
    EXPECT_EQ(labStationsWrecked(3, 0, 0), 3);
}

TEST(RaidRooms, OrdersAndHostageRoomsFollowTheEntry) {
    RoomLayout layout;
    layout.startPoint = glm::vec3(0.0f, 0.0f, -10.0f);
    for (int i = 0; i < 9; ++i) {
        // Stepping by 5 modulo 9 visits each slot once, in the order 0, 5, 1, 6, 2, 7, 3, 8, 4.
        // All rooms lie beyond the start at z = -10, so nearest first must equal rising z0, which
        // index order does not give.
        const float z = float((i * 5) % 9) * 3.0f - 8.0f;  // rooms out of order along z
        layout.rooms.push_back(RoomRect{-1.0f, z, 1.0f, z + 2.0f});
    }
    const std::vector<int> near = roomsNearestFirst(layout);
    ASSERT_EQ(near.size(), 9u);
    for (size_t i = 1; i < near.size(); ++i) EXPECT_LT(layout.rooms[size_t(near[i - 1])].z0, layout.rooms[size_t(near[i])].z0);
    // Nine rooms give two hostage rooms, the two farthest from the entry: here rooms 5 and 7, in
    // slots 7 and 8.
    EXPECT_EQ(raidHostageRooms(near), (std::vector<int>{near[7], near[8]}));
    // The true flag leaves out the entry room, so 8 of the 9 remain. Room 0 sits in slot 0,
    // nearest the start, and must not appear.
    const std::vector<int> far = roomsFarthestFirst(layout, true);
    ASSERT_EQ(far.size(), 8u);
    EXPECT_EQ(far.front(), near.back());
    EXPECT_EQ(std::count(far.begin(), far.end(), 0), 0);

    // Seven rooms fall below the eight needed for a second hostage room. An empty order must give
    // an empty list, not an index out of range.
    layout.rooms.resize(7);
    EXPECT_EQ(raidHostageRooms(roomsNearestFirst(layout)).size(), 1u);
    EXPECT_TRUE(raidHostageRooms({}).empty());
}

// ---------------------------------------------------------------------------
// The mode on a World
// ---------------------------------------------------------------------------
class RaidWorld : public HeadlessWorld {
protected:
    // Installs the mode without running its set-up, so a test starts from an empty status. The
    // reference is taken before the move and stays valid because the World then owns the same
    // object; it ends when another mode replaces it, as newGame does. Only variant 1 gets its flag
    // here; a test of the laboratory sets that flag itself.
    RaidMode& install(int variant) {
        auto mode = std::make_unique<RaidMode>(variant);
        RaidMode& ref = *mode;
        world->modeRun.mode = std::move(mode);
        ref.status = RaidStatus{};
        ref.status.active = true;
        ref.status.bank = variant == 1;
        return ref;
    }
    // Spawns someone and sets the tag by which the raid finds its people. A tag of 0 keeps the
    // person out of the counts, whatever their kind.
    Person& person(const glm::vec3& point, int kind, int raidRole) {
        Person* p = world->spawnPersonAs(point, kind);
        EXPECT_NE(p, nullptr);
        p->raidRole = raidRole;
        return *p;
    }
};

TEST_F(RaidWorld, CountsEachDeathOnceAndRedoesTheArrestsEveryFrame) {
    RaidMode& raid = install(0);
    EXPECT_TRUE(world->isRaidRunning());
    EXPECT_EQ(&world->raidStatus(), &raid.status);
    EXPECT_FALSE(world->gameModeAllowsSupport());
    Person& suspect = person({0.0f, 0.0f, -6.0f}, KindGangMember, kRaidSuspect);
    Person& hostage = person({3.0f, 0.0f, -6.0f}, KindHostage, kRaidHostage);
    person({-3.0f, 0.0f, -6.0f}, KindCivilian, 0);  // no raid tag: never counted
    // These totals come from the set-up in a real game. Without the hostage total the arrest below
    // would already win the raid.
    raid.status.suspects = 1;
    raid.status.hostages = 1;
    EXPECT_EQ(world->peopleWithRaidTag(kRaidSuspect).size(), 1u);
    EXPECT_EQ(world->peopleWithRaidTag(kRaidHostage).size(), 1u);

    raid.update(*world, 1.0f);
    EXPECT_EQ(raid.status.suspectsAtLarge, 1);
    suspect.surrendered = true;
    suspect.arrest(*world);
    raid.update(*world, 1.0f);
    EXPECT_EQ(raid.status.arrested, 1);
    EXPECT_EQ(raid.status.suspectsAtLarge, 0);
    EXPECT_EQ(raid.status.result, 0);  // the hostage is still tied

    // Killing a suspect already arrested moves them from one count to the other. Arrests are
    // recounted on each pass and fall back to 0, while the kill must stay at 1 after two passes.
    suspect.die(*world);
    raid.update(*world, 1.0f);
    raid.update(*world, 1.0f);
    EXPECT_EQ(raid.status.suspectsKilled, 1);
    EXPECT_EQ(raid.status.arrested, 0);
    EXPECT_EQ(raid.status.result, 0);

    hostage.freeHostage(*world);
    raid.update(*world, 1.0f);
    EXPECT_EQ(raid.status.hostagesSafe, 1);
    EXPECT_EQ(raid.status.result, 1);
    EXPECT_TRUE(raid.isOver());
    EXPECT_FLOAT_EQ(raid.status.missionTime, 5.0f);
    // Five updates of 1 s have run, so 295 s are left for the bonus. One kill and one safe hostage
    // add 100 and 500; the earlier arrest earns nothing.
    EXPECT_EQ(raid.status.score, 100 + 500 + 3 * 295);
    raid.update(*world, 1.0f);  // over: nothing moves
    EXPECT_FLOAT_EQ(raid.status.missionTime, 5.0f);

    Results results;
    raid.results(*world, results);
    EXPECT_TRUE(results.won);
    ASSERT_GE(results.rows.size(), 5u);
    EXPECT_EQ(results.rows[0].value, raid.status.score);
    EXPECT_EQ(results.rows[4].format, ResultFormat::OfTotal);
    EXPECT_EQ(results.rows[4].total, 1.0);
}

TEST_F(RaidWorld, AStationSweptFromTheObjectsCountsWrecked) {
    RaidMode& raid = install(2);
    raid.status.laboratory = true;
    raid.status.labStations = 2;
    person({0.0f, 0.0f, -6.0f}, KindGangMember, kRaidSuspect);
    raid.status.suspects = 1;
    VoxelObject& standing = addBoxObject({4.0f, 0.5f, -4.0f});
    standing.serial = 90001;
    // Stations are matched by serial number, not by pointer, so one that has left the object list
    // can still be counted as missing. Here 2 placed less 1 found gives 1 wrecked.
    raid.labStationSerials = {90001, 90002};  // the other station is gone
    raid.update(*world, 0.5f);
    EXPECT_EQ(raid.status.stationsWrecked, 1);
    // The box was the last object added, so it is taken from the end of the list. It is still
    // found but flagged destroyed, which makes 1 missing plus 1 wrecked.
    world->objects.back()->destroyed = true;
    raid.update(*world, 0.5f);
    EXPECT_EQ(raid.status.stationsWrecked, 2);
    EXPECT_EQ(raid.status.result, 0);  // the suspect is still at large
}

TEST_F(RaidWorld, PlayerDownFailsWithItsReason) {
    RaidMode& raid = install(0);
    // Nobody is tagged, so this same update would win the raid if the player's death were not
    // judged first.
    world->player.dead = true;
    raid.update(*world, 0.1f);
    EXPECT_EQ(raid.status.result, 2);
    Results results;
    raid.results(*world, results);
    EXPECT_FALSE(results.won);
    EXPECT_EQ(results.reason, "Te abatieron");
}

TEST_F(RaidWorld, ExecutionsNeedAPairWithinNineMetresAndTheTimerAlwaysRestarts) {
    RaidMode& raid = install(1);
    Person& robber = person({0.0f, 0.0f, -8.0f}, KindTerrorist, kRaidSuspect);
    // An unarmed robber could not shoot, and the missing execution below would then prove nothing
    // about distance.
    ASSERT_TRUE(robber.canUseWeapon());
    // This hostage is 10 m from the robber, just past the 9 m reach; the freed one is only 2 m
    // away and is spared for being free.
    Person& far = person({10.0f, 0.0f, -8.0f}, KindHostage, kRaidHostage);
    raid.status.suspects = 1;
    raid.status.hostages = 2;
    Person& freed = person({2.0f, 0.0f, -8.0f}, KindHostage, kRaidHostage);
    freed.freeHostage(*world);  // a freed hostage is never shot

    // A step of 0.1 s runs the 0.05 s timer out. It must return to the full period even when no
    // pair is found, or the check would repeat on every frame.
    raid.status.executionTimer = 0.05f;
    raid.update(*world, 0.1f);
    EXPECT_FLOAT_EQ(raid.status.executionTimer, kExecutionPeriod);
    EXPECT_EQ(raid.status.hostagesExecuted, 0);
    EXPECT_FALSE(far.dead);
    EXPECT_FALSE(freed.dead);

    // The total grows with the new hostage, so one dead stays under half and the raid remains
    // under way for the later steps.
    raid.status.hostages = 3;
    // This one is 4.5 m from the robber, the only tied hostage within reach.
    Person& near = person({0.0f, 0.0f, -3.5f}, KindHostage, kRaidHostage);
    world->setRaidExecutionTimer(0.05f);
    raid.update(*world, 0.1f);
    EXPECT_FLOAT_EQ(raid.status.executionTimer, kExecutionPeriod);
    EXPECT_EQ(raid.status.hostagesExecuted, 1);
    EXPECT_TRUE(near.dead);
    EXPECT_FALSE(far.dead);
    raid.update(*world, 0.1f);  // the victim counts among the dead from the next pass
    EXPECT_EQ(raid.status.hostagesDead, 1);

    // A robber who gave up shoots nobody.
    robber.surrender(*world);
    Person& close = person({1.0f, 0.0f, -8.0f}, KindHostage, kRaidHostage);
    raid.status.executionTimer = 0.05f;
    raid.update(*world, 0.1f);
    EXPECT_FALSE(close.dead);
    EXPECT_EQ(raid.status.hostagesExecuted, 1);
}

// ---------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------
int raidPeopleIn(const World& world, int room, int tag) {
    int n = 0;
    for (const Person* p : world.peopleWithRaidTag(tag))
        if (world.roomAt(p->position) == room) ++n;
    return n;
}

TEST_F(RaidWorld, GeneratedBuildingsArePopulatedAsTheirKindSays) {
    struct Case {
        int kind;
        uint64_t seed;
    };
    const Case cases[] = {{4, 11}, {4, 222}, {4, 3333}, {8, 11}, {8, 444}, {9, 11}, {9, 555}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " seed " << c.seed);
        // The loadout and the seed must both be set before newGame, which builds the map, picks
        // the mode and arms the player. A fixed seed makes each building repeatable.
        world->setRaidOptions(kShotgun, kPistol, -1);
        rng() = c.seed;
        world->newGame(c.kind, false);
        const auto* raid = dynamic_cast<const RaidMode*>(world->gameMode());
        ASSERT_NE(raid, nullptr);
        const RaidStatus& s = raid->status;
        const RoomLayout& layout = world->indoor.roomLayout;
        const int rooms = int(layout.rooms.size());
        ASSERT_GE(rooms, 2);
        EXPECT_TRUE(s.active);
        EXPECT_EQ(s.result, 0);
        EXPECT_EQ(int(world->peopleWithRaidTag(kRaidSuspect).size()), s.suspects);
        EXPECT_EQ(int(world->peopleWithRaidTag(kRaidHostage).size()), s.hostages);
        for (const Person* p : world->peopleWithRaidTag(kRaidSuspect)) EXPECT_TRUE(p->isGuard);
        for (const Person* p : world->peopleWithRaidTag(kRaidHostage)) {
            EXPECT_EQ(p->role, int(KindHostage));
            EXPECT_TRUE(p->tied);
        }
        // The squad at the entry, armed from the raid loadout.
        EXPECT_EQ(world->squadMembers().size(), 3u);
        EXPECT_EQ(world->weapons.weaponSlots[0], kShotgun);
        EXPECT_EQ(world->weapons.weaponSlots[1], kPistol);
        EXPECT_FALSE(world->weapons.ownedWeapons[kRifle]);
        EXPECT_FLOAT_EQ(world->scenario.spawnPoint.x, layout.startPoint.x);

        // For the kinds other than the bank, the room nearest the entry must hold neither suspects
        // nor hostages.
        const std::vector<int> order = roomsNearestFirst(layout);
        if (c.kind != 8) {
            EXPECT_GE(s.suspects, 6);
            EXPECT_EQ(raidPeopleIn(*world, order[0], kRaidSuspect) + raidPeopleIn(*world, order[0], kRaidHostage), 0);
            // Sets drop repeats, since several hostages may share a room. Equality then means that
            // each expected room holds someone and that no other room does.
            std::set<int> held;
            for (const Person* p : world->peopleWithRaidTag(kRaidHostage)) held.insert(world->roomAt(p->position));
            const std::vector<int> expected = raidHostageRooms(order);
            EXPECT_EQ(held, std::set<int>(expected.begin(), expected.end()));
            EXPECT_EQ(held.size(), rooms >= 8 ? 2u : 1u);
        } else {
            EXPECT_TRUE(s.bank);
            // A negative hall index falls back to room 0.
            const int hall = std::max(layout.hallRoom, 0);
            const int ring = raidPeopleIn(*world, hall, kRaidHostage);
            EXPECT_GE(ring, 4);
            EXPECT_LE(ring, 6);
            EXPECT_GE(raidPeopleIn(*world, hall, kRaidSuspect), 3);
            ASSERT_GE(layout.vaultRoom, 0);
            EXPECT_EQ(raidPeopleIn(*world, layout.vaultRoom, kRaidSuspect), 2);
            EXPECT_EQ(raidPeopleIn(*world, layout.vaultRoom, kRaidHostage), 1);
            EXPECT_FLOAT_EQ(s.executionTimer, kExecutionPeriod);
        }
        EXPECT_EQ(int(raid->labStationSerials.size()), s.labStations);
        if (c.kind == 9) {
            EXPECT_TRUE(s.laboratory);
            // Stations are limited by the rooms other than the entry room. With 3 rooms both
            // bounds are 2; with 5 or more the count may be 3 or 4.
            EXPECT_GE(s.labStations, std::min(3, rooms - 1));
            EXPECT_LE(s.labStations, std::min(4, rooms - 1));
        } else {
            EXPECT_FALSE(s.laboratory);
        }
    }
}

// Three rooms in a row north of the entry, and no rooms at all.
RoomLayout threeRooms() {
    RoomLayout layout;
    layout.startPoint = glm::vec3(0.0f, 0.0f, -12.0f);
    layout.rooms = {{-3.0f, -9.0f, 3.0f, -3.0f}, {-3.0f, -2.0f, 3.0f, 4.0f}, {-3.0f, 5.0f, 3.0f, 11.0f}};
    OpeningBox door;
    door.min = glm::vec3(-0.6f, 0.0f, -3.0f);
    door.max = glm::vec3(0.6f, 2.25f, -2.0f);
    layout.doors.push_back(door);
    layout.vaultRoom = 2;
    return layout;
}

// Counts furniture by the origin of each object, the fourth column of its transform. Weapons and
// anything owned or held by a person are skipped, as armed people would otherwise inflate the
// count.
int objectsIn(const World& world, const RoomRect& r) {
    int n = 0;
    for (const VoxelObjectPtr& o : world.objects) {
        if (!o || o->ownerPerson != nullptr || o->holder != nullptr || o->weaponId >= 0) continue;
        const glm::vec3 p(o->transform[3]);
        if (p.x > r.x0 && p.x < r.x1 && p.z > r.z0 && p.z < r.z1) ++n;
    }
    return n;
}

TEST_F(RaidWorld, HandMadeLayoutsOfThreeRoomsAndOfNone) {
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(testing::Message() << "variant " << variant);
        world->newGame(2, false);
        // The order matters: newGame would overwrite both the layout and the mode, and setup reads
        // the layout, so it comes last.
        world->indoor.roomLayout = threeRooms();
        RaidMode& raid = install(variant);
        raid.setup(*world);
        const RaidStatus& s = raid.status;
        const RoomLayout& layout = world->indoor.roomLayout;
        if (variant == 1) {
            // No hall index: room 0 is the hall; the vault holds its four stacks.
            EXPECT_GE(raidPeopleIn(*world, 0, kRaidHostage), 4);
            EXPECT_EQ(raidPeopleIn(*world, 0, kRaidSuspect), 3);
            EXPECT_EQ(raidPeopleIn(*world, 2, kRaidSuspect), 2);
            EXPECT_EQ(raidPeopleIn(*world, 2, kRaidHostage), 1);
            EXPECT_EQ(objectsIn(*world, layout.rooms[2]), 4);
            // The bank uses room 0 as its hall, so the checks below, which want that room empty of
            // people, do not apply.
            continue;
        }
        EXPECT_GE(s.suspects, 6);
        EXPECT_EQ(raidPeopleIn(*world, 0, kRaidSuspect) + raidPeopleIn(*world, 0, kRaidHostage), 0);
        EXPECT_GE(objectsIn(*world, layout.rooms[0]), 1);  // furnished though empty
        // Three rooms give a single hostage room, the farthest, so room 2 holds them all and room
        // 1 none.
        EXPECT_GE(raidPeopleIn(*world, 2, kRaidHostage), 1);
        EXPECT_LE(raidPeopleIn(*world, 2, kRaidHostage), 2);
        EXPECT_EQ(raidPeopleIn(*world, 1, kRaidHostage), 0);
        if (variant == 2) {
            EXPECT_EQ(s.labStations, 2);  // capped by the two rooms besides room 0
        }
    }

    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(testing::Message() << "no rooms, variant " << variant);
        world->newGame(2, false);
        world->indoor.roomLayout = RoomLayout{};
        world->indoor.roomLayout.hallRoom = -1;
        // An index that points past the empty room list: setup must compare it with the list size
        // as well as with zero.
        world->indoor.roomLayout.vaultRoom = 3;
        const size_t objectsBefore = world->objects.size();
        RaidMode& raid = install(variant);
        raid.setup(*world);
        EXPECT_EQ(raid.status.suspects, 0);
        EXPECT_EQ(raid.status.hostages, 0);
        EXPECT_EQ(raid.status.labStations, 0);
        EXPECT_TRUE(world->peopleWithRaidTag(kRaidSuspect).empty());
        EXPECT_TRUE(world->peopleWithRaidTag(kRaidHostage).empty());
        int props = 0;
        // Only objects added by the set-up are looked at, and those belonging to people are
        // ignored, so any remaining one is a prop placed without a room.
        for (size_t i = objectsBefore; i < world->objects.size(); ++i)
            if (world->objects[i]->ownerPerson == nullptr && world->objects[i]->holder == nullptr) ++props;
        EXPECT_EQ(props, 0);
        raid.update(*world, 0.1f);  // nobody to arrest: the raid is over at once
        EXPECT_EQ(raid.status.result, 1);
    }
}

}  // namespace
