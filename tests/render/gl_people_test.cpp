// People drawn by the World's render walk: a civilian, an armed soldier and a
// fat zombie standing, and a person knocked down two seconds before, lying.
// Each figure's part of the picture differs from the same view without people.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/bmp_capture.h"
#include "gl_world_frame.h"
#include "voxel/Skeleton.h"

namespace {

using testgl::kWorldHeight;
using testgl::kWorldWidth;

// Pixels within a box around a screen point (0..1 from the top-left) whose
// colour differs clearly between the two pictures.
int changedAround(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, const glm::vec2& screen, int halfWidth,
                  int halfHeight) {
    const int cx = int(screen.x * kWorldWidth);
    const int cy = int((1.0f - screen.y) * kWorldHeight);
    return testgl::changedPixels(a, b, cx - halfWidth, cy - halfHeight, cx + halfWidth, cy + halfHeight);
}

}  // namespace

TEST(GlPeople, StandingAndLyingFiguresShowInTheirPlaces) {
    testgl::GlWorld gl;
    ASSERT_TRUE(gl.open(2));
    World* world = gl.world.get();
    world->scenario.environment.hour = 12.0f;
    world->setFixedCamera(true, glm::vec3(0.0f, 1.3f, 9.5f), glm::vec3(0.0f, 0.7f, 5.0f));
    gl.run(10);
    const std::vector<uint8_t> empty = gl.draw();

    Person* civilian = world->spawnPerson(false, glm::vec3(-2.1f, 0.0f, 5.0f), false, 0, KindCivilian);
    world->people.spawnWeaponOverride = 2;
    Person* soldier = world->spawnPerson(false, glm::vec3(-0.7f, 0.0f, 5.0f), true, 0, -1);
    world->people.spawnWeaponOverride = -1;
    Person* fat = world->spawnPerson(true, glm::vec3(0.7f, 0.0f, 5.0f), false, ZombieBloater, -1);
    Person* fallen = world->spawnPerson(false, glm::vec3(1.8f, 0.0f, 3.2f), false, 0, KindCivilian);
    ASSERT_TRUE(civilian && soldier && fat && fallen);
    ASSERT_NE(soldier->weaponBody, nullptr);
    fallen->addStun(*world, 3.0f);
    gl.run(120);
    ASSERT_EQ(fallen->posture, PostureDown);
    EXPECT_LT(world->bodyPartPosition(fallen, PartPelvis).y, 0.4f);
    for (Person* standing : {civilian, soldier, fat}) EXPECT_EQ(standing->posture, PostureUpright);

    const std::vector<uint8_t> crowd = gl.draw();
    const std::string bmp = (std::filesystem::temp_directory_path() / "tessaranth_people.bmp").string();
    EXPECT_TRUE(writeBmp(bmp, crowd.data(), kWorldWidth, kWorldHeight));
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

}
