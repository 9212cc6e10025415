// A map that came down from the local Workshop store is listed among the maps,
// loaded and played as the custom map (kind 14) with its walls.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "app/app_test_support.h"
#include "editors/maps/MapWorld.h"
#include "steam/Steam.h"
#include "steam/Workshop.h"
#include "steam/WorkshopStore.h"
#include "world/world_test_support.h"

namespace {

class WorkshopMapWorld : public HeadlessWorld {
protected:
    void SetUp() override {
        HeadlessWorld::SetUp();
        steam::shutdown();
        forgetWorkshopState();
        steam::setRoot(folder_.file("platform"));
        steam::init();
    }
    void TearDown() override {
        steam::shutdown();
        forgetWorkshopState();
        steam::setRoot("platform");
        HeadlessWorld::TearDown();
    }
    ScratchFolder folder_;
};

}  // namespace

TEST_F(WorkshopMapWorld, AnInstalledWorkshopMapIsListedLoadedAndBuiltWithItsWalls) {
    MapDoc doc;
    doc.name = "Del taller";
    doc.size = 40.0f;
    MapElement wall;
    wall.a = {0.0f, 0.0f, 0.0f};
    wall.b = {6.0f, 0.0f, 0.0f};
    wall.material = 0;
    doc.elements.push_back(wall);

    steam::StoreItem item;
    item.title = doc.name;
    item.owner = steam::steamId() + 3;
    item.tags = "Maps";
    const uint64_t id = steam::addStoreItem(item, "");
    std::filesystem::create_directories(steam::itemFolder(id) + "/content");
    ASSERT_TRUE(doc.save(steam::itemFolder(id) + "/content/del_taller.txt"));
    WorkshopItem shown;
    shown.id = id;
    setWorkshopSubscribed(shown, true);
    for (int i = 0; i < 10 && !workshopItemStatus(id).installed; ++i) steam::runCallbacks();

    const std::vector<MapListEntry> list = listMaps();
    const auto entry = std::find_if(list.begin(), list.end(), [](const MapListEntry& e) { return e.workshop; });
    ASSERT_NE(entry, list.end());
    EXPECT_EQ(entry->name, "Del taller");
    MapDoc loaded;
    ASSERT_TRUE(loaded.load(entry->path));
    setMapDoc(*world, loaded);
    world->newGame(14, false);
    // 0.25 m cells, the map's centre at cell 80: the wall runs along z = 0 from x = 0 to 6 m.
    EXPECT_NE(world->terrain.cellAt(92, 8, 80), MatEmpty);
    EXPECT_EQ(world->terrain.cellAt(92, 8, 100), MatEmpty);
}
