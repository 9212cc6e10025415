// Voxel objects in a running World with a real GL context: a wooden crate shot
// through three times along one vertical line splits, its pieces fall, settle
// on the floor and are drawn.
#include <gtest/gtest.h>

#include "render/gl_world_frame.h"
#include "voxel/PropModels.h"
#include "voxel/Random.h"

TEST(GlObjects, ACrateShotThroughAlongOneLineSplitsAndItsPiecesSettle) {
    testgl::GlWorld gl;
    ASSERT_TRUE(gl.open(2));
    World* world = gl.world.get();
    world->scenario.environment.hour = 12.0f;
    world->setFixedCamera(true, glm::vec3(1.2f, 1.2f, 2.4f), glm::vec3(0.0f, 0.35f, 0.0f));
    gl.run(10);
    const std::vector<uint8_t> empty = gl.draw();

    // A hollow crate of 12 voxels of 5 cm a side resting on the floor.
    VoxelObjectPtr crate = makeVoxelObject();
    buildWoodenCrateModel(crate->model, 12, 0.05f, 7);
    BodySpec spec;
    spec.position = glm::vec3(0.0f, 0.31f, 0.0f);
    spec.motionType = Motion::Dynamic;
    spec.layer = Layers::MOVING;
    spec.mass = 18.0f;
    VoxelObject* box = world->addObject(std::move(crate), spec);
    ASSERT_NE(box, nullptr);
    gl.run(30);

    // Three shots along -z through its middle column: low, middle and high.
    rng() = 0x5107u;
    WeaponStats rifle;
    rifle.crater = 5.0f;
    rifle.gore = 0.5f;
    const glm::vec3 base = world->physics.bodyPosition(box->body);
    int budget = 200;
    for (const float height : {-0.25f, 0.0f, 0.25f}) {
        std::vector<RemovedVoxel> removed;
        const glm::vec3 origin = base + glm::vec3(0.0f, height, 1.0f);
        const ShotThroughResult r =
            world->shootThroughObject(*box, origin, glm::vec3(0.0f, 0.0f, -1.0f), rifle, 40.0f, removed);
        EXPECT_TRUE(r.hit);
        EXPECT_TRUE(r.exited);
        world->scatterRemovedVoxels(*box, removed, glm::vec3(0.0f, 0.0f, -1.0f), r, rifle, budget);
    }
    const size_t before = world->objects.size();
    world->splitObject(*box);
    ASSERT_GT(world->objects.size(), before) << "the crate came apart";
    EXPECT_GT(world->debrisCubeCount(), 0);

    // The pieces fall and come to rest on the floor.
    gl.run(240);
    for (const VoxelObjectPtr& object : world->objects) {
        if (object->vehicleBody) continue;  // the flat map's parked jeep
        const glm::vec3 p = world->physics.bodyPosition(object->body);
        EXPECT_LT(glm::length(world->physics.linearVelocity(object->body)), 0.1f);
        EXPECT_GT(p.y, 0.0f);
        EXPECT_LT(p.y, 0.6f);
    }
    const std::vector<uint8_t> broken = gl.draw();
    EXPECT_GT(world->renderWalk.drawnObjects, 1);
    EXPECT_GT(testgl::changedPixels(empty, broken, 0, 0, testgl::kWorldWidth, testgl::kWorldHeight), 500)
        << "the pieces show";
}
