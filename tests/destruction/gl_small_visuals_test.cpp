// The World's small visuals drawn on the real driver at a small size: casings
// lying on the floor, a blood pool, two lamps, a light switch and a blinking
// mine, seen from a fixed camera by the render walk. The same view without them
// is the reference: they must change the picture, and the picture must not be flat.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "render/Renderer.h"
#include "render/gl_context.h"
#include "world/World.h"

namespace {

constexpr int kW = 160;
constexpr int kH = 90;
constexpr float kStep = 1.0f / 60.0f;

std::vector<uint8_t> drawFrame(World& world, Renderer& renderer, const RenderTarget& target) {
    world.render(renderer, kW, kH);
    return testgl::readPixels(target.fbo, kW, kH);
}

}  // namespace

TEST(GlSmallVisuals, CasingsAPoolLampsASwitchAndABlinkingMineAreDrawn) {
    ASSERT_TRUE(testgl::ensureContext()) << "no OpenGL 3.3 core context";
    Renderer renderer;
    ASSERT_TRUE(renderer.init());
    RenderTarget target;
    ASSERT_TRUE(createRenderTarget(renderer, target, kW, kH));
    renderer.sceneFbo = target.fbo;

    auto world = std::make_unique<World>();
    world->scenario.mapKind = 2;  // the flat test map, floor at y = 0
    ASSERT_TRUE(world->init(renderer));
    world->scenario.environment.hour = 12.0f;
    const glm::vec3 spot(0.0f, 0.0f, 2.0f);
    world->setFixedCamera(true, spot + glm::vec3(0.0f, 1.1f, 1.6f), spot + glm::vec3(0.0f, 0.1f, -0.2f));
    world->update(kStep, PlayerInput{});
    const std::vector<uint8_t> empty = drawFrame(*world, renderer, target);

    for (int i = 0; i < 12; ++i) {
        world->ejectShellCasing(spot + glm::vec3(-0.5f + 0.09f * float(i), 0.2f, 0.3f), glm::vec3(0.0f), i % 4 == 0);
    }
    world->pourBloodPatch(spot + glm::vec3(0.3f, 0.0f, -0.2f), 3.0f);
    for (int i = 0; i < 2; ++i) {
        auto lamp = std::make_unique<RoomLight>();
        lamp->pos = spot + glm::vec3(-0.6f + 0.5f * float(i), 0.35f, -0.4f);
        lamp->on = i == 0;
        lamp->room = 1;
        world->indoor.roomLights.push_back(std::move(lamp));
    }
    auto plate = std::make_unique<LightSwitch>();
    plate->pos = spot + glm::vec3(0.45f, 0.35f, -0.4f);
    plate->normal = glm::vec3(0.0f, 0.0f, 1.0f);
    plate->room = 1;
    world->indoor.lightSwitches.push_back(std::move(plate));
    VoxelObjectPtr mine = makeVoxelObject();
    mine->proximityMine = true;
    mine->explosive = true;
    mine->age = 2.0f;
    mine->isStatic = true;
    mine->transform[3] = glm::vec4(spot + glm::vec3(-0.1f, 0.02f, 0.1f), 1.0f);
    world->objects.push_back(std::move(mine));

    for (int i = 0; i < 60; ++i) world->update(kStep, PlayerInput{});  // the casings land
    EXPECT_EQ(world->casingBodyCount(), 12);
    EXPECT_GT(world->bloodPoolCount(), 0);
    world->time.clock = 8.05f;  // a blink of the mine
    std::vector<ModelInstance> boxes;
    world->fillSmallVisualInstances(boxes);
    EXPECT_EQ(boxes.size(), 2u + 2u + 1u);  // lamps, plate and indicator, the mine

    const std::vector<uint8_t> full = drawFrame(*world, renderer, target);
    int changed = 0;
    std::set<int> colours;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const testgl::Rgba a = testgl::pixelAt(empty, kW, x, y);
            const testgl::Rgba b = testgl::pixelAt(full, kW, x, y);
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 24) changed += 1;
            colours.insert((b.r / 16) * 256 + (b.g / 16) * 16 + b.b / 16);
        }
    }
    EXPECT_GT(changed, 150);
    EXPECT_GT(colours.size(), 12u);

    world->shutdown();
    world.reset();
    target.release();
    renderer.destroy();
}
