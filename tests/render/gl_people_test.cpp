// People drawn by the World's render walk: a civilian, an armed soldier and a
// fat zombie standing, and a person knocked down two seconds before, lying.
// Each figure's part of the picture differs from the same view without people.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/bmp_capture.h"
#include "gl_context.h"
#include "render/PostFX.h"
#include "render/Renderer.h"
#include "voxel/Skeleton.h"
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
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    return pixels;
}

// Pixels within a box around a screen point (0..1 from the top-left) whose
// colour differs clearly between the two pictures (rows bottom first).
int changedAround(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, const glm::vec2& screen, int halfWidth,
                  int halfHeight) {
    const int cx = int(screen.x * kWidth);
    const int cy = int((1.0f - screen.y) * kHeight);
    int changed = 0;
    for (int y = std::max(cy - halfHeight, 0); y < std::min(cy + halfHeight, kHeight); ++y) {
        for (int x = std::max(cx - halfWidth, 0); x < std::min(cx + halfWidth, kWidth); ++x) {
            const size_t i = size_t(4 * (y * kWidth + x));
            const int d = std::abs(int(a[i]) - int(b[i])) + std::abs(int(a[i + 1]) - int(b[i + 1])) +
                          std::abs(int(a[i + 2]) - int(b[i + 2]));
            changed += d > 40 ? 1 : 0;
        }
    }
    return changed;
}

}  // namespace

TEST(GlPeople, StandingAndLyingFiguresShowInTheirPlaces) {
    ASSERT_TRUE(testgl::ensureContext());
    Renderer renderer;
    ASSERT_TRUE(renderer.init());
    PostFX postfx;
    ASSERT_TRUE(postfx.init());
    auto world = std::make_unique<World>();
    world->scenario.mapKind = 2;
    ASSERT_TRUE(world->init(renderer));
    world->scenario.environment.hour = 12.0f;
    world->setFixedCamera(true, glm::vec3(0.0f, 1.3f, 9.5f), glm::vec3(0.0f, 0.7f, 5.0f));
    // The player stands well away, so the bloater never comes near enough to light its fuse.
    world->placePlayerLookingAt(glm::vec3(0.0f, 0.0f, -25.0f), glm::vec3(0.0f, 0.0f, -30.0f));
    for (int i = 0; i < 10; ++i) world->update(kFrameStep, PlayerInput{});
    const std::vector<uint8_t> empty = drawFrame(*world, renderer, postfx);

    Person* civilian = world->spawnPerson(false, glm::vec3(-2.1f, 0.0f, 5.0f), false, 0, KindCivilian);
    world->people.spawnWeaponOverride = 2;
    Person* soldier = world->spawnPerson(false, glm::vec3(-0.7f, 0.0f, 5.0f), true, 0, -1);
    world->people.spawnWeaponOverride = -1;
    Person* fat = world->spawnPerson(true, glm::vec3(0.7f, 0.0f, 5.0f), false, ZombieBloater, -1);
    Person* fallen = world->spawnPerson(false, glm::vec3(1.8f, 0.0f, 3.2f), false, 0, KindCivilian);
    ASSERT_TRUE(civilian && soldier && fat && fallen);
    ASSERT_NE(soldier->weaponBody, nullptr);
    fallen->addStun(*world, 3.0f);
    for (int i = 0; i < 120; ++i) world->update(kFrameStep, PlayerInput{});
    ASSERT_EQ(fallen->posture, PostureDown);
    EXPECT_LT(world->bodyPartPosition(fallen, PartPelvis).y, 0.4f);
    for (Person* standing : {civilian, soldier, fat}) EXPECT_EQ(standing->posture, PostureUpright);

    const std::vector<uint8_t> crowd = drawFrame(*world, renderer, postfx);
    const std::string bmp = (std::filesystem::temp_directory_path() / "tessaranth_people.bmp").string();
    EXPECT_TRUE(writeBmp(bmp, crowd.data(), kWidth, kHeight));
    std::printf("people picture: %s\n", bmp.c_str());

    struct Figure {
        const char* name;
        Person* person;
        int part;
    };
    const Figure figures[] = {
        {"civilian", civilian, PartChest},
        {"soldier", soldier, PartChest},
        {"fat zombie", fat, PartAbdomen},
        {"fallen", fallen, PartPelvis},
    };
    for (const Figure& f : figures) {
        glm::vec2 screen(0.0f);
        ASSERT_TRUE(world->worldToScreen(world->bodyPartPosition(f.person, f.part), screen)) << f.name;
        EXPECT_GT(changedAround(empty, crowd, screen, 6, 10), 40) << f.name;
    }

    world->shutdown();
    world.reset();
    postfx.destroy();
    renderer.destroy();
}
