// The rising run's choice of hospital room: the first roomy one from room 1 on,
// room 1 when none is roomy, and the player's spot on a map without room 1.
#include "app/scripts/undead_scripts.h"

#include <array>
#include <vector>

#include "terrain/IndoorMaps.h"
#include "world/world_test_support.h"

using RiseRoomChoice = HeadlessWorld;

TEST_F(RiseRoomChoice, FirstRoomOverTwentySquareMetresFromRoomOneElseRoomOne) {
    using Rect = std::array<float, 4>;  // x0, z0, x1, z1 as the room list stores them
    const Rect big{0.0f, 0.0f, 6.0f, 6.0f};        // 36 m2
    const Rect small{10.0f, 0.0f, 13.0f, 3.0f};    // 9 m2
    const Rect exact{20.0f, 0.0f, 24.0f, 5.0f};    // 20 m2: not over 20
    const Rect roomy{30.0f, 0.0f, 35.0f, 5.0f};    // 25 m2
    const Rect flipped{45.0f, 5.0f, 40.0f, 0.0f};  // 25 m2 stored back to front
    struct Case {
        const char* what;
        std::vector<Rect> rooms;
        glm::vec3 a, b;  // the corners the run uses
    };
    const Case cases[] = {
        {"room 0 is never a candidate", {big, small, roomy}, {30.0f, 0.5f, 0.0f}, {35.0f, 0.5f, 5.0f}},
        {"the first roomy one wins", {small, roomy, big}, {30.0f, 0.5f, 0.0f}, {35.0f, 0.5f, 5.0f}},
        {"exactly 20 m2 is passed over", {small, exact, flipped}, {40.0f, 0.5f, 0.0f}, {45.0f, 0.5f, 5.0f}},
        {"none roomy: room 1", {big, small, exact}, {10.0f, 0.5f, 0.0f}, {13.0f, 0.5f, 3.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoomLayout& layout = world->indoor.roomLayout;
        layout.rooms.clear();
        for (const Rect& r : c.rooms) layout.rooms.push_back({r[0], r[1], r[2], r[3]});
        layout.floorY = 0.5f;
        const RiseRoom room = riseRoom(*world);
        EXPECT_EQ(room.a, c.a);
        EXPECT_EQ(room.b, c.b);
        EXPECT_EQ(room.centre, (c.a + c.b) * 0.5f);
    }
}

TEST_F(RiseRoomChoice, WithoutRoomOneThePatientsGoWhereThePlayerStands) {
    RoomLayout& layout = world->indoor.roomLayout;
    layout.rooms = {{0.0f, 0.0f, 6.0f, 6.0f}};
    const glm::vec3 feet = world->playerPosition();
    const RiseRoom room = riseRoom(*world);
    EXPECT_EQ(room.centre, feet);
    EXPECT_EQ(room.a, feet);
    EXPECT_EQ(room.b, feet);
}
