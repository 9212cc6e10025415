// Voxel objects in a running World with a real GL context: a wooden crate shot
// through three times along one vertical line splits, its pieces fall, settle
// on the floor and are drawn.
#include <gtest/gtest.h>

#include <memory>

#include "render/PostFX.h"
#include "render/Renderer.h"
#include "render/gl_context.h"
#include "voxel/PropModels.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr float kFrameStep = 1.0f / 60.0f;
constexpr int kWidth = 320, kHeight = 180;

std::vector<uint8_t> drawFrame(World& world, Renderer& renderer, PostFX& postfx) {
    postfx.begin(renderer, kWidth, kHeight);
    world.render(renderer, kWidth, kHeight);
    postfx.end(renderer, world.frameView(), PostFxSettings{}, kWidth, kHeight);
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(postfx.readFrame(pixels, w, h));
    return pixels;
}

int differingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int n = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        const int d = std::abs(int(a[i]) - int(b[i])) + std::abs(int(a[i + 1]) - int(b[i + 1])) +
                      std::abs(int(a[i + 2]) - int(b[i + 2]));
        n += d > 40 ? 1 : 0;
    }
    return n;
}

}  // namespace

TEST(GlObjects, ACrateShotThroughAlongOneLineSplitsAndItsPiecesSettle) {
    ASSERT_TRUE(testgl::ensureContext());
    Renderer renderer;
    ASSERT_TRUE(renderer.init());
    PostFX postfx;
    ASSERT_TRUE(postfx.init());
    auto world = std::make_unique<World>();
    world->scenario.mapKind = 2;
    ASSERT_TRUE(world->init(renderer));
    world->scenario.environment.hour = 12.0f;
    world->setFixedCamera(true, glm::vec3(1.2f, 1.2f, 2.4f), glm::vec3(0.0f, 0.35f, 0.0f));
    for (int i = 0; i < 10; ++i) world->update(kFrameStep, PlayerInput{});
    const std::vector<uint8_t> empty = drawFrame(*world, renderer, postfx);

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
    for (int i = 0; i < 30; ++i) world->update(kFrameStep, PlayerInput{});

    // Three shots along -z through its middle column: low, middle and high.
    rng() = 0x5107u;
    WeaponStats rifle;
    rifle.craterRadius = 5.0f;
    rifle.goreChance = 0.5f;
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
    for (int i = 0; i < 240; ++i) world->update(kFrameStep, PlayerInput{});
    for (const VoxelObjectPtr& object : world->objects) {
        const glm::vec3 p = world->physics.bodyPosition(object->body);
        EXPECT_LT(glm::length(world->physics.linearVelocity(object->body)), 0.1f);
        EXPECT_GT(p.y, 0.0f);
        EXPECT_LT(p.y, 0.6f);
    }
    const std::vector<uint8_t> broken = drawFrame(*world, renderer, postfx);
    EXPECT_GT(world->renderWalk.drawnObjects, 1);
    EXPECT_GT(differingPixels(empty, broken), 500) << "the pieces show";
    world->shutdown();
}
