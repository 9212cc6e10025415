// The police raids the player leads with a three-man SWAT squad: the raid on a
// building of armed suspects with hostages in the far rooms (variant 0, map
// kind 4), the bank with its ring of hostages in the hall, a gold vault and a
// hostage executed every 75 s (variant 1, kind 8), and the drug laboratory,
// whose stations must be wrecked as well (variant 2, kind 9).
//
// The set-up (modes/raid_setup.cpp) populates the building the CQB generator
// has just made; the judge (modes/raid_mode.cpp) counts the people by their
// raid role each frame and ends the run. The judge's arithmetic and the room
// orders are plain functions below so they can be checked apart from a World.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "modes/GameMode.h"
#include "modes/ModeStatus.h"

struct RoomLayout;
struct RoomRect;

// ---------------------------------------------------------------------------
// The raid's rules, apart from the World
// ---------------------------------------------------------------------------
// Raid roles carried by `Person::raidRole`.
constexpr int kRaidSuspect = 1;
constexpr int kRaidHostage = 2;
// Seconds between two executions in the bank.
constexpr float kExecutionPeriod = 75.0f;
// A robber shoots a hostage only when the two stand closer than this.
constexpr float kExecutionReach = 9.0f;

// Steps 5 to 7 of the frame's judgement on the block whose counts the frame has
// just taken: failure (the player down, or more than half of the hostages dead)
// before success (nobody at large, every hostage accounted for, every station
// wrecked), which sets the score. Nothing once a result is set.
void judgeRaid(RaidStatus& status, bool playerDown);
// The score of a won raid: 100 per suspect killed, 300 per arrest, 500 per
// hostage safe, -1000 per hostage dead and 3 per whole second under 300 s.
int raidScore(int killed, int arrested, int hostagesSafe, int hostagesDead, float missionTime);
// A station is wrecked once destroyed or below 60 % of its solid cells at placement.
bool labStationWrecked(bool destroyed, int solidNow, int solidAtStart);
// Stations wrecked when `placed` were set up, `remaining` are still in the
// World's objects and `wreckedRemaining` of those are wrecked: a station gone
// from the objects counts as wrecked.
int labStationsWrecked(int placed, int remaining, int wreckedRemaining);
// Room indices ordered by the horizontal distance of their centres from the
// entry point: nearest first, or farthest first. Equal distances keep the
// index order.
std::vector<int> roomsNearestFirst(const RoomLayout& layout);
std::vector<int> roomsFarthestFirst(const RoomLayout& layout, bool skipFirstRoom);
// The rooms that hold hostages in a raid: the last of the nearest-first order,
// or the last two with 8 rooms or more; none without rooms.
std::vector<int> raidHostageRooms(const std::vector<int>& nearestFirst);

// What the raid scripts read of the building (modes/world_raid.cpp): the vault
// room's centre on the floor (the origin without a vault), and the first gas
// container's position, whose leak the call starts (the origin without one).
glm::vec3 vaultRoomCenter(const World& world);
glm::vec3 firstGasObjectPosition(World& world);

// ---------------------------------------------------------------------------
// The mode
// ---------------------------------------------------------------------------
class RaidMode : public GameMode {
public:
    explicit RaidMode(int variant);

    void setup(World& world) override;
    void update(World& world, float dt) override;
    bool isOver() const override { return status.result != 0; }
    void results(World& world, Results& out) override;
    bool allowsSupport() const override { return false; }

    int variant() const { return variant_; }
    RaidStatus status;
    // The laboratory's stations by registration serial: a station is an object
    // of the World's list with one of these serials.
    std::vector<uint32_t> labStationSerials;

    // The set-up's steps (modes/raid_setup.cpp).
    void setupRaid(World& world);
    void setupBank(World& world);
    void setupLab(World& world);
    // A point on the floor of the room, its margin inside the walls, off the
    // doorways and the counter markers; the room's centre after 20 tries.
    glm::vec3 freeSpotInRoom(const World& world, const RoomRect& room, float margin) const;
    // The best of up to 10 points of the room by distance to the nearest doorway.
    glm::vec3 spotAwayFromDoors(const World& world, const RoomRect& room, float margin) const;
    // One to three pieces of furniture, the first a desk when asked.
    void furnishRoom(World& world, const RoomRect& room, bool withDesk);

    // The robber nearest to a hostage shoots it when the two are within reach.
    void executeHostage(World& world);

private:
    // One person of a raid role and kind at the point, holding its post.
    void placePerson(World& world, const glm::vec3& point, int kind, int raidRole);
    void countPeople(World& world);
    void countStations(World& world);
    void recordStatistics(World& world);

    int variant_ = 0;
};
