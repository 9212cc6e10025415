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
#include "support/scratch_folder.h"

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
    // The player stands well away, so the bloater never comes near enough to light its fuse.
    world->placePlayerLookingAt(glm::vec3(0.0f, 0.0f, -25.0f), glm::vec3(0.0f, 0.0f, -30.0f));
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
    const ScratchFolder scratch;
    const std::string bmp = picturePath(scratch, "tessaranth_people.bmp");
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

// A civilian walking along +x, seen from the side by a camera that keeps it in
// the middle, at four moments 0.12 s apart; and a zombie holding its arms out.
TEST(GlPeople, AWalkingCivilianStepsAndAZombieRaisesItsArms) {
    testgl::GlWorld gl;
    ASSERT_TRUE(gl.open(2));
    World* world = gl.world.get();
    world->scenario.environment.hour = 12.0f;
    world->placePlayerLookingAt(glm::vec3(0.0f, 0.0f, -25.0f), glm::vec3(0.0f, 0.0f, -30.0f));
    auto side = [&](const glm::vec3& at) {
        world->setFixedCamera(true, at + glm::vec3(0.0f, 0.9f, 3.2f), at + glm::vec3(0.0f, 0.7f, 0.0f));
    };
    const glm::vec3 start(-8.0f, 0.0f, 4.0f);
    side(start);
    gl.run(10);
    const std::vector<uint8_t> empty = gl.draw();

    Person* walker = world->spawnPerson(false, start, false, 0, KindCivilian);
    ASSERT_NE(walker, nullptr);
    walker->yaw = walker->targetYaw = 1.5708f;
    walker->hasWalkPoint = walker->walkPointEnabled = true;
    walker->walkPoint = glm::vec2(20.0f, 4.0f);
    gl.run(60);  // up to speed
    std::vector<std::vector<uint8_t>> phases;
    std::vector<float> stepPhases;
    for (int k = 0; k < 4; ++k) {
        side(glm::vec3(walker->position.x, 0.0f, start.z));
        gl.run(1);
        phases.push_back(gl.draw());
        stepPhases.push_back(walker->stepPhase);
        gl.run(6);  // 0.12 s in all
        glm::vec2 screen(0.0f);
        ASSERT_TRUE(world->worldToScreen(walker->position + glm::vec3(0.0f, 0.45f, 0.0f), screen));
        // Drawn in the middle of the picture, where the empty view had only ground.
        EXPECT_GT(changedAround(empty, phases.back(), glm::vec2(0.5f, screen.y), 8, 10), 30) << k;
    }
    // The legs are elsewhere at every moment: the leg region changes from one to the next.
    glm::vec2 legs(0.0f);
    ASSERT_TRUE(world->worldToScreen(walker->position + glm::vec3(0.0f, 0.4f, 0.0f), legs));
    for (int k = 1; k < 4; ++k) {
        EXPECT_NE(stepPhases[size_t(k)], stepPhases[size_t(k - 1)]);
        EXPECT_GT(changedAround(phases[size_t(k - 1)], phases[size_t(k)], glm::vec2(0.5f, legs.y), 12, 10), 8) << k;
    }

    // A zombie: both forearms held out in front of the chest, and drawn there.
    Person* zombie = world->spawnPerson(true, glm::vec3(-18.0f, 0.0f, 4.0f), false, ZombiePlain, -1);
    ASSERT_NE(zombie, nullptr);
    side(glm::vec3(-18.0f, 0.0f, 4.0f));
    gl.run(20);
    const glm::vec3 ahead(std::sin(zombie->yaw), 0.0f, std::cos(zombie->yaw));
    const glm::vec3 chest = world->bodyPartPosition(zombie, PartChest);
    for (int arm : {PartLeftForearm, PartRightForearm}) {
        const glm::vec3 hand = world->bodyPartPosition(zombie, arm);
        EXPECT_GT(glm::dot(hand - chest, ahead), 0.25f) << arm;
        EXPECT_GT(hand.y, world->bodyPartPosition(zombie, PartPelvis).y + 0.3f) << arm;
    }
    const std::vector<uint8_t> withZombie = gl.draw();
    side(glm::vec3(-18.0f, 0.0f, 4.0f));
    glm::vec2 screen(0.0f);
    ASSERT_TRUE(world->worldToScreen(world->bodyPartPosition(zombie, PartRightForearm), screen));
    EXPECT_GT(changedAround(empty, withZombie, screen, 6, 6), 10);
    const ScratchFolder scratch;
    const std::string bmp = picturePath(scratch, "tessaranth_walkers.bmp");
    EXPECT_TRUE(writeBmp(bmp, phases[0].data(), kWorldWidth, kWorldHeight));
    const std::string bmp2 = picturePath(scratch, "tessaranth_zombie.bmp");
    EXPECT_TRUE(writeBmp(bmp2, withZombie.data(), kWorldWidth, kWorldHeight));

}
