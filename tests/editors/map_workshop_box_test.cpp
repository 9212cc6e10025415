// The map editor's Workshop box drawn in a headless World: opened by a photo
// request, its failed publish shown and cleared, its form on an empty map.
#include <gtest/gtest.h>

#include "app/ui_setup.h"
#include "editors/MapEditorUi.h"
#include "editors/maps/MapEditor.h"
#include "editors/maps/MapWorld.h"
#include "steam/Steam.h"
#include "steam/Workshop.h"
#include "ui/headless_ui.h"
#include "world/world_test_support.h"

namespace {

class MapWorkshopBox : public HeadlessWorld {
protected:
    void SetUp() override {
        HeadlessWorld::SetUp();
        steam::shutdown();  // the client is down: publishing fails at once
        forgetWorkshopState();
        MapDoc doc;
        doc.name = "Prueba";
        doc.size = 40.0f;
        setMapEditorOpen(*world, true, &doc);
    }
    void TearDown() override {
        mapEditorUiState().openPanel = MapPanel::None;
        clearPublishStatus();
        HeadlessWorld::TearDown();
    }
    int frame() {
        int action = MapEditorAction::None;
        ui.frame(1.0f / 60.0f, [&] { drawMapEditorUi(*world, uiFonts(), action); });
        return action;
    }

    HeadlessUi ui{1600.0f, 900.0f};
};

}  // namespace

TEST_F(MapWorkshopBox, APhotoRequestOpensTheBoxClearsTheLastPublishAndAsksOnce) {
    WorkshopPublishRequest request;
    request.title = "Prueba";
    publishToWorkshop(request, [](uint64_t) { ADD_FAILURE() << "nothing was created"; });
    ASSERT_TRUE(publishStatus().active);
    ASSERT_FALSE(publishStatus().succeeded);

    openMapEditorPanel(MapPanel::Workshop);
    EXPECT_EQ(frame(), MapEditorAction::None) << "the failed publish shows its error and its close button";
    EXPECT_TRUE(publishStatus().active);

    requestWorkshopShot();
    EXPECT_EQ(frame(), MapEditorAction::WorkshopShot) << "the next frame asks the shell for a photo";
    EXPECT_FALSE(publishStatus().active) << "opening the box clears the last publish";
    EXPECT_EQ(mapEditorUiState().openPanel, MapPanel::Workshop);
    for (int i = 0; i < 30; ++i) ASSERT_EQ(frame(), MapEditorAction::None) << "one photo per request";
    EXPECT_EQ(mapEditorUiState().openPanel, MapPanel::Workshop) << "the form stays open";
}

// The column's WORKSHOP button opens the box the same way: on its form, the
// last publish forgotten, one photo asked for; a second press leaves it alone.
TEST_F(MapWorkshopBox, TheWorkshopButtonOpensTheBoxOnItsFormOnce) {
    WorkshopPublishRequest request;
    request.title = "Prueba";
    publishToWorkshop(request, [](uint64_t) { ADD_FAILURE() << "nothing was created"; });
    ASSERT_TRUE(publishStatus().active);

    // At 900 px high the column's buttons start 614 px down, 44 px high and 8 apart:
    // WORKSHOP is the second.
    const auto press = [&] {
        int action = MapEditorAction::None;
        const auto step = [&](bool down) {
            ui.setButton(down);
            if (const int a = frame(); a != MapEditorAction::None) action = a;
        };
        ui.moveMouse(140.0f, 688.0f);
        step(false);  // the button is hovered first
        step(true);
        step(false);
        ui.mouseOff();
        return action;
    };
    EXPECT_EQ(press(), MapEditorAction::WorkshopShot);
    EXPECT_EQ(mapEditorUiState().openPanel, MapPanel::Workshop);
    EXPECT_FALSE(publishStatus().active) << "the failed publish is not shown again";

    publishToWorkshop(request, [](uint64_t) { ADD_FAILURE() << "nothing was created"; });
    ASSERT_TRUE(publishStatus().active);
    EXPECT_EQ(press(), MapEditorAction::None) << "the box was open already";
    EXPECT_TRUE(publishStatus().active) << "a press on an open box keeps what it shows";
}
