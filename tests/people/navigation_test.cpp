// The World's navigation answers on small hand-made grids: routes, the step
// toward the player on the distance field, cover behind boxes, rooms and
// threats.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "people_test_support.h"

class NavigationWorld : public PeopleWorld {
protected:
    // Rows of '.' (open) and '#' (blocked), row k along z, column i along x;
    // 0.5 m cells from the origin; no cell reached by the distance field.
    void setGrid(const std::vector<std::string>& rows) {
        NavGrid& g = world->scenario.navGrid;
        g.cellsZ = int32_t(rows.size());
        g.cellsX = int32_t(rows[0].size());
        g.cellSize = 0.5f;
        g.originX = g.originZ = 0.0f;
        g.walkable.assign(size_t(g.cellsX * g.cellsZ), 0);
        g.distance.assign(size_t(g.cellsX * g.cellsZ), -1);
        for (int32_t k = 0; k < g.cellsZ; ++k)
            for (int32_t i = 0; i < g.cellsX; ++i) g.walkable[size_t(i + g.cellsX * k)] = rows[size_t(k)][size_t(i)] == '.';
    }
    static glm::vec3 cell(int i, int k) { return glm::vec3(0.5f * float(i) + 0.25f, 0.0f, 0.5f * float(k) + 0.25f); }
    void setSteps(int i, int k, int steps) {
        NavGrid& g = world->scenario.navGrid;
        g.distance[size_t(i + g.cellsX * k)] = int16_t(steps);
    }
    // A static box as a map's obstacle box.
    void addBox(const glm::vec3& min, const glm::vec3& max) {
        world->scenario.obstacleBoxes.push_back(ObstacleBox{min, max, true});
        BodySpec spec;
        spec.halfExtents = 0.5f * (max - min);
        spec.position = 0.5f * (max + min);
        spec.motionType = Motion::Static;
        spec.layer = Layers::NON_MOVING;
        world->physics.createBody(spec);
    }
    std::vector<glm::vec2> path;
};

TEST_F(NavigationWorld, RoutesNeverCutACorner) {
    setGrid({".#",
             "#."});
    EXPECT_FALSE(world->findPath(cell(0, 0), cell(1, 1), path));
    EXPECT_TRUE(path.empty());
    setGrid({"..",
             "#."});
    ASSERT_TRUE(world->findPath(cell(0, 0), cell(1, 1), path));
    ASSERT_EQ(path.size(), 2u);  // around by (1, 0), the start left out
    EXPECT_EQ(path[0], glm::vec2(0.75f, 0.25f));
    EXPECT_EQ(path[1], glm::vec2(0.75f, 0.75f));
}

TEST_F(NavigationWorld, StartsSnapWithinThreeRingsAndADeepGoalFails) {
    setGrid({".........",
             ".#######.",
             ".#######.",
             ".#######.",
             ".#######.",
             ".#######.",
             ".#######.",
             ".#######.",
             "........."});
    // From three cells inside the block the route starts at the first open cell of ring 3.
    ASSERT_TRUE(world->findPath(cell(3, 3), cell(8, 8), path));
    int32_t cx = 3, cz = 3;
    ASSERT_TRUE(world->snapToWalkable(cx, cz));
    EXPECT_EQ(glm::ivec2(cx, cz), glm::ivec2(0, 0));
    EXPECT_EQ(path.back(), glm::vec2(cell(8, 8).x, cell(8, 8).z));
    // The middle cell is four cells deep: no open cell within three rings.
    EXPECT_FALSE(world->findPath(cell(0, 0), cell(4, 4), path));
    // From the goal cell itself the route is found and empty.
    EXPECT_TRUE(world->findPath(cell(8, 0) + glm::vec3(0.1f, 0.0f, 0.1f), cell(8, 0), path));
    EXPECT_TRUE(path.empty());
    // A point one cell outside the grid is closed, open cells are open.
    EXPECT_FALSE(world->navCellOpen(glm::vec3(-0.25f, 0.0f, 0.25f)));
    EXPECT_TRUE(world->navCellOpen(cell(0, 0)));
    EXPECT_FALSE(world->navCellOpen(cell(4, 4)));
    // Without a grid there is no route, and every cell is open.
    world->scenario.navGrid.reset();
    EXPECT_FALSE(world->findPath(cell(0, 0), cell(8, 8), path));
    EXPECT_TRUE(world->navCellOpen(cell(4, 4)));
}

TEST_F(NavigationWorld, TheStepTowardThePlayerGoesDownhillOrStraight) {
    setGrid({".....",
             ".....",
             ".....",
             ".....",
             "....."});
    world->placePlayerLookingAt(glm::vec3(10.0f, 0.0f, 1.25f), glm::vec3(12.0f, 0.0f, 1.25f));
    const glm::vec2 straight(1.0f, 0.0f);
    const glm::vec3 here = cell(2, 2);
    // Unreached everywhere: straight at the player.
    EXPECT_LT(glm::length(world->pathDirectionToPlayer(here) - straight), 1e-4f);
    // No neighbour nearer than the cell: straight.
    for (int k = 1; k <= 3; ++k)
        for (int i = 1; i <= 3; ++i) setSteps(i, k, 5);
    EXPECT_LT(glm::length(world->pathDirectionToPlayer(here) - straight), 1e-4f);
    // A nearer neighbour up the z rows (the first of equals wins): toward its centre.
    setSteps(1, 3, 3);
    setSteps(3, 3, 3);
    const glm::vec2 dir = world->pathDirectionToPlayer(here);
    EXPECT_LT(glm::length(dir - glm::normalize(glm::vec2(-0.5f, 0.5f))), 1e-4f);
    // A diagonal step past a blocked side cell is not taken.
    world->scenario.navGrid.walkable[size_t(1 + 5 * 2)] = 0;
    EXPECT_LT(glm::length(world->pathDirectionToPlayer(here) - glm::normalize(glm::vec2(0.5f, 0.5f))), 1e-4f);
    // Off the grid: straight.
    EXPECT_LT(glm::length(world->pathDirectionToPlayer(glm::vec3(-3.0f, 0.0f, 1.25f)) - straight), 1e-4f);
}

TEST_F(NavigationWorld, CoverIsBehindATallGroundedBoxAndAlongALongWall) {
    const glm::vec3 threat(0.0f, 1.0f, -10.0f);
    const glm::vec3 mover(1.0f, 0.0f, 0.0f);
    glm::vec3 spot;
    addBox(glm::vec3(-0.5f, 0.0f, -4.5f), glm::vec3(0.5f, 0.6f, -3.5f));  // a low wall
    addBox(glm::vec3(2.5f, 0.5f, -4.5f), glm::vec3(3.5f, 2.0f, -3.5f));   // raised off the ground
    EXPECT_FALSE(world->findCover(mover, threat, spot));
    // A crate 1 m high: the spot is 0.55 m past its far side as seen from the threat.
    addBox(glm::vec3(-3.5f, 0.0f, -4.5f), glm::vec3(-2.5f, 1.0f, -3.5f));
    ASSERT_TRUE(world->findCover(mover, threat, spot));
    const glm::vec2 c(-3.0f, -4.0f);
    const glm::vec2 u = glm::normalize(c - glm::vec2(threat.x, threat.z));
    const float k = std::min(0.5f / std::fabs(u.x), 0.5f / std::fabs(u.y));
    EXPECT_LT(glm::length(glm::vec2(spot.x, spot.z) - (c + (k + 0.55f) * u)), 1e-3f);
    EXPECT_EQ(spot.y, 0.0f);
    // A long wall across the way: the spot slides along it to the mover's x, 0.4 m inside its end.
    addBox(glm::vec3(-1.0f, 0.0f, -2.2f), glm::vec3(4.0f, 1.5f, -1.8f));
    ASSERT_TRUE(world->findCover(mover, threat, spot));
    EXPECT_NEAR(spot.x, 1.0f, 1e-4f);
    const glm::vec2 w = glm::normalize(glm::vec2(1.5f, -2.0f) - glm::vec2(threat.x, threat.z));
    EXPECT_NEAR(spot.z, -2.0f + (0.2f / w.y + 0.55f) * w.y, 1e-3f);  // just past the far face along the line
    ASSERT_TRUE(world->findCover(glm::vec3(9.0f, 0.0f, 0.0f), threat, spot));
    EXPECT_NEAR(spot.x, 3.6f, 1e-4f);
    ObstacleBox box;
    EXPECT_TRUE(world->obstacleBoxAt(glm::vec3(4.1f, 1.0f, -2.0f), box));
    EXPECT_FALSE(world->obstacleBoxAt(glm::vec3(4.2f, 1.0f, -2.0f), box));
}

TEST_F(NavigationWorld, CoverIsTheNearestSpotThatHidesWhateverTheBoxOrder) {
    const glm::vec3 threat(0.0f, 1.0f, -10.0f);
    const glm::vec3 mover(0.0f, 0.0f, 0.0f);
    struct Crate {
        glm::vec3 min, max;
    };
    // Near, 1 m high: hides the eye at 0.95 m.
    const Crate nearTall{glm::vec3(-0.5f, 0.0f, -3.5f), glm::vec3(0.5f, 1.0f, -2.5f)};
    // The same place, 0.8 m high: tall enough to be looked at, too low to hide.
    const Crate nearLow{glm::vec3(-0.5f, 0.0f, -3.5f), glm::vec3(0.5f, 0.8f, -2.5f)};
    // Farther off to the side, 1 m high.
    const Crate farTall{glm::vec3(2.5f, 0.0f, -6.5f), glm::vec3(3.5f, 1.0f, -5.5f)};
    // The spot 0.55 m past a crate's far side on the line from the threat.
    auto spotBehind = [&](const Crate& b) {
        const glm::vec2 c(0.5f * (b.min.x + b.max.x), 0.5f * (b.min.z + b.max.z));
        const glm::vec2 u = glm::normalize(c - glm::vec2(threat.x, threat.z));
        const float k = std::min(0.5f * (b.max.x - b.min.x) / std::fabs(u.x + 1e-9f),
                                 0.5f * (b.max.z - b.min.z) / std::fabs(u.y));
        return c + (k + 0.55f) * u;
    };
    struct Case {
        const char* name;
        std::vector<const Crate*> crates;  // in the map's order
        const Crate* expected;             // null: no cover
    };
    const Case cases[] = {
        {"the nearer of two that hide", {&nearTall, &farTall}, &nearTall},
        {"the nearer even when listed last", {&farTall, &nearTall}, &nearTall},
        {"a nearer low box does not stop the search", {&nearLow, &farTall}, &farTall},
        {"nor when listed last", {&farTall, &nearLow}, &farTall},
        {"a low box alone is no cover", {&nearLow}, nullptr},
        {"three boxes", {&farTall, &nearLow, &nearTall}, &nearTall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BodyId> bodies;
        world->scenario.obstacleBoxes.clear();
        for (const Crate* b : c.crates) {
            world->scenario.obstacleBoxes.push_back(ObstacleBox{b->min, b->max, true});
            BodySpec spec;
            spec.halfExtents = 0.5f * (b->max - b->min);
            spec.position = 0.5f * (b->max + b->min);
            spec.motionType = Motion::Static;
            spec.layer = Layers::NON_MOVING;
            bodies.push_back(world->physics.createBody(spec));
        }
        glm::vec3 spot(-99.0f);
        const bool found = world->findCover(mover, threat, spot);
        ASSERT_EQ(found, c.expected != nullptr);
        if (c.expected != nullptr) {
            EXPECT_LT(glm::length(glm::vec2(spot.x, spot.z) - spotBehind(*c.expected)), 1e-3f);
        }
        for (BodyId id : bodies) world->physics.removeBody(id);
    }
    world->scenario.obstacleBoxes.clear();
}

TEST_F(NavigationWorld, ThreatsRoomsAndTurretTargets) {
    struct Case {
        const char* name;
        int kind;  // preset; -2 a zombie, -3 a soldier's look
        std::function<void(World&, Person&)> set;
        bool threat, turret;
    };
    const Case cases[] = {
        {"civilian", KindCivilian, [](World&, Person&) {}, false, false},
        {"zombie", -2, [](World&, Person&) {}, true, true},
        {"armed soldier", -3, [](World&, Person& p) { p.role = KindSoldier; }, true, true},
        {"soldier that lost the use of its gun", -3, [](World&, Person& p) { p.role = KindSoldier; p.armDisabled = {true, true}; }, false, true},
        {"surrendered gang member with a gun", -3, [](World&, Person& p) { p.role = KindGangMember; p.surrendered = true; }, false, false},
        {"bare-handed junkie", KindJunkie, [](World& w, Person& p) { p.dropWeapon(w); }, true, true},
        {"raid suspect", KindCivilian, [](World&, Person& p) { p.raidRole = 1; }, true, true},
        {"a game mode's enemy", KindCivilian, [](World&, Person& p) { p.modeEnemy = true; }, false, true},
        {"dead zombie", -2, [](World&, Person& p) { p.dead = true; }, false, false},
        {"armed squad member", -3, [](World&, Person& p) { p.isSquad = true; }, false, false},
        {"tied hostage", KindHostage, [](World&, Person&) {}, false, false},
    };
    world->indoor.roomLayout.rooms = {RoomRect{-10.0f, 2.0f, -6.0f, 6.0f}};
    for (const Case& c : cases) {
        world->removeAllPeople();
        // Just outside the room's wall, within the 0.2 m margin.
        const glm::vec3 at(-5.85f, 0.0f, 4.0f);
        Person& p = c.kind == -2 ? spawnAt(at, -1, true, ZombiePlain)
                    : c.kind == -3 ? spawnAt(at, -1, false, 0, true)
                                   : spawnAt(at, c.kind);
        c.set(*world, p);
        EXPECT_EQ(world->isThreat(p), c.threat) << c.name;
        EXPECT_EQ(world->isTurretTarget(p), c.turret) << c.name;
        EXPECT_EQ(world->roomHasThreat(0), c.threat) << c.name;
        p.position.x = -5.7f;  // beyond the margin
        EXPECT_FALSE(world->roomHasThreat(0)) << c.name;
    }
    EXPECT_FALSE(world->roomHasThreat(1));
    EXPECT_FALSE(world->roomHasThreat(-1));
    // A zombie stays a threat until it has no part left.
    Person& z = spawnAt(glm::vec3(0.0f, 0.0f, 5.0f), -1, true, ZombiePlain);
    EXPECT_TRUE(world->isThreat(z));
    z.removeBodies(*world);
    EXPECT_FALSE(world->isThreat(z));
    // Clearing the rooms empties the layout.
    world->clearRooms();
    EXPECT_TRUE(world->indoor.roomLayout.rooms.empty());
    EXPECT_EQ(world->indoor.roomLayout.hallRoom, -1);
}
