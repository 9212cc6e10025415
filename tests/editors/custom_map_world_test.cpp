// The custom map (kind 14) built from the World's map document: the player
// start, the map's extent and hour, and the props and people it places, or
// only the voxels while the map editor is open.
#include <gtest/gtest.h>

#include <algorithm>

#include "editors/maps/MapWorld.h"
#include "world/world_test_support.h"

namespace {

// Both points are set to the same place, since props and spawns have a position but no extent.
// Fields not set here keep the defaults of MapElement.
MapElement at(int32_t kind, int32_t key, glm::vec3 point) {
    MapElement e;
    e.kind = kind;
    e.key = key;
    e.a = point;
    e.b = point;
    return e;
}

// Two player starts are placed on purpose, with other elements between them, so the tests can tell
// which one wins. The second is also 2 m up, which shows that its height is used.
MapDoc townDoc() {
    MapDoc doc;
    doc.name = "Plaza";
    doc.size = 40.0f;
    doc.hour = 21.5f;
    doc.elements = {
        at(MapElementKind::Spawn, SpawnKey::Player, {1, 0, 1}),
        at(MapElementKind::Prop, PropKind::Crate, {4, 0, 4}),
        at(MapElementKind::Prop, PropKind::Barrel, {-4, 0, 4}),
        at(MapElementKind::Prop, PropKind::Lamp, {6, 0, -6}),
        at(MapElementKind::Prop, PropKind::Palm, {-6, 0, -6}),
        at(MapElementKind::Prop, PropKind::Car, {0, 0, -10}),
        at(MapElementKind::Spawn, SpawnKey::Zombie, {8, 0, 8}),
        at(MapElementKind::Spawn, SpawnKey::Player, {-3, 2, 5}),
        at(MapElementKind::Spawn, SpawnKey::Civilian, {-8, 0, 8}),
    };
    return doc;
}

class CustomMapWorld : public HeadlessWorld {};

}  // namespace

TEST_F(CustomMapWorld, PlaysTheDocumentWithItsPropsAndPeople) {
    setMapDoc(*world, townDoc());
    // Counted before the map is built, so the check at the end can ask for two more people: the
    // zombie and the civilian.
    const size_t people = world->people.list.size();
    world->newGame(14, false);
    // The start is lifted 0.05 m above the point in the document, so 2 becomes 2.05.
    EXPECT_EQ(world->scenario.spawnPoint, glm::vec3(-3.0f, 2.05f, 5.0f));  // the last player start
    // Half of 40 m is 20, and the playable half stops 1 m short of the edge.
    EXPECT_FLOAT_EQ(world->scenario.halfMapSize, 19.0f);
    EXPECT_FLOAT_EQ(world->environment().hour, 21.5f);
    // 40 m in voxels of 0.25 m gives 160 columns.
    EXPECT_EQ(world->terrain.nx, 160);
    EXPECT_EQ(world->lampCount(), 1);
    EXPECT_EQ(world->lampPosition(0), glm::vec3(6.0f, 4.7f, -6.0f));
    EXPECT_EQ(world->vehicles.size(), 1u);
    // The barrel is the one explosive object; the crate is counted by the check on the next line.
    EXPECT_EQ(std::count_if(world->objects.begin(), world->objects.end(), [](const VoxelObjectPtr& o) { return o->explosive; }), 1);
    EXPECT_GE(world->objects.size(), 2u);
    EXPECT_GE(world->people.list.size(), people + 2);
}

TEST_F(CustomMapWorld, WhileEditingOnlyTheVoxelsAreBuilt) {
    setMapDoc(*world, townDoc());
    // Both flags go in before newGame, which reads the document while it builds and has to leave
    // the editor open.
    world->scenario.mapEditorOpen = true;
    world->scenario.keepMapEditor = true;
    world->newGame(14, false);
    EXPECT_TRUE(world->isMapEditorOpen());
    EXPECT_EQ(world->scenario.spawnPoint, glm::vec3(-3.0f, 2.05f, 5.0f));
    EXPECT_EQ(world->lampCount(), 0);
    EXPECT_TRUE(world->vehicles.empty());
    EXPECT_TRUE(world->objects.empty());
    // The palm and the lamp pole stand in the terrain.
    EXPECT_EQ(world->terrain.cellAt(56, 8, 56), MatWood);
    // Columns count from -20 m in steps of 0.25 m: x = 6 gives (6 + 20) / 0.25 = 104 and z = -6
    // gives 56. Row 8 starts at ground level, so row 20 is 3 m up the pole.
    EXPECT_EQ(world->terrain.cellAt(104, 20, 56), MatMetal);
}

TEST_F(CustomMapWorld, NoPlayerStartStartsAtTheCentre) {
    MapDoc doc;
    doc.size = 40.0f;
    setMapDoc(*world, doc);
    world->newGame(14, false);
    EXPECT_EQ(world->scenario.spawnPoint, glm::vec3(0.0f, 0.05f, 0.0f));
    // With no hour given, the document's default of 15.5 reaches the environment.
    EXPECT_FLOAT_EQ(world->environment().hour, 15.5f);
}
