// The vehicles' moving parts in a running World with a real GL context: a jeep,
// a VAN whose rear doors open, a motorbike and a tank stand on the flat map;
// every kind's part meshes are built by the first frame that draws it (a body
// awaiting removal is passed over), and the opened doors show. The picture is
// written as "vehicles.png" for a look (kept in the folder TS_TEST_PICTURES names).
#include <gtest/gtest.h>

#include "render/ImageFiles.h"
#include "render/gl_world_frame.h"
#include "vehicles/VehicleDrawing.h"
#include "vehicles/VehicleTypes.h"
#include "support/scratch_folder.h"

using namespace vehicles;

TEST(GlVehicleParts, EveryKindDrawsItsPartsAndTheVanDoorsShowOpen) {
    testgl::GlWorld gl;
    ASSERT_TRUE(gl.open(2));
    World* world = gl.world.get();
    world->scenario.environment.hour = 12.0f;
    world->setFixedCamera(true, glm::vec3(2.0f, 2.6f, 5.0f), glm::vec3(2.0f, 0.7f, -6.0f));
    EXPECT_EQ(vehiclePartMeshes(*world), nullptr) << "nothing built before a draw";

    World::Vehicle* jeep = world->spawnScriptJeep(glm::vec3(-3.5f, 0.0f, -7.0f), 1.5708f, 1);
    World::Vehicle* van = world->spawnScriptCar(kVan, glm::vec3(1.5f, 0.0f, -4.0f), 3.14159f, 9);
    World::Vehicle* bike = world->spawnScriptMotorbike(glm::vec3(5.0f, 0.0f, -2.5f), 1.5708f);
    World::Vehicle* tank = world->spawnTank(glm::vec3(8.0f, 0.0f, -11.0f), 0.4f);
    ASSERT_TRUE(jeep && van && bike && tank);
    gl.run(90);
    // A vehicle whose body awaits removal draws nothing; the ones after it in
    // the list still draw (the motorbike comes after the jeep).
    const auto place = [&](const World::Vehicle* v) {
        for (size_t i = 0; i < world->vehicles.size(); ++i)
            if (world->vehicles[i].get() == v) return int(i);
        return -1;
    };
    ASSERT_LT(place(jeep), place(bike));
    jeep->body->destroyed = true;
    tank->body->destroyed = true;
    gl.draw();
    const VehiclePartMeshes* parts = vehiclePartMeshes(*world);
    ASSERT_NE(parts, nullptr);
    EXPECT_EQ(parts->roadWheel.indexCount, 0u);
    EXPECT_GT(parts->motorbike[0].indexCount, 0u);
    jeep->body->destroyed = false;
    tank->body->destroyed = false;
    const std::vector<uint8_t> closed = gl.draw();

    EXPECT_GT(parts->carWheel[kVan].indexCount, 0u);
    EXPECT_EQ(parts->carWheel[kAuto].indexCount, 0u) << "no AUTO drawn, none built";
    EXPECT_GT(parts->jeepWheel.indexCount, 0u);
    EXPECT_GT(parts->steeringWheel.indexCount, 0u);
    EXPECT_GT(parts->doorPanel[0].indexCount, 0u);
    EXPECT_GT(parts->doorWindow[1].indexCount, 0u);
    EXPECT_EQ(parts->pressPlate.indexCount, 0u);
    for (const Mesh& m : parts->motorbike) EXPECT_GT(m.indexCount, 0u);
    EXPECT_GT(parts->roadWheel.indexCount, 0u);
    EXPECT_GT(parts->struts.count, 0);

    van->rearDoorsOpen = true;
    gl.run(60);
    EXPECT_FLOAT_EQ(van->rearDoorOpening, 1.0f);
    std::vector<uint8_t> open = gl.draw();
    EXPECT_GT(testgl::changedPixels(closed, open, 0, 0, testgl::kWorldWidth, testgl::kWorldHeight), 150)
        << "the opened doors show";
    const ScratchFolder scratch;
    EXPECT_TRUE(savePng(picturePath(scratch, "vehicles.png"), testgl::kWorldWidth, testgl::kWorldHeight, open));

    for (World::Vehicle* v : {jeep, van, bike, tank}) world->removeVehicle(*v);
    gl.draw();  // nothing left to draw, nothing drawn from a freed record
}
