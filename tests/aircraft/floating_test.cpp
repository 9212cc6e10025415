// Loose voxel objects in the open sea laid over the flat test map: what they are
// made of decides whether they float, how deep, and whether the float code
// touches them at all.
#include "voxel/Materials.h"
#include "world/world_test_support.h"

namespace {

constexpr float kSea = 420.0f;

class Floating : public HeadlessWorld {
protected:
    void SetUp() override {
        HeadlessWorld::SetUp();
        world->water.setupOpenSea(kSea, 430.0f, 0.0f, 0.0f);
    }
    // A 0.5 m cube of one material, registered as the World registers props.
    VoxelObject& cube(uint8_t material, const glm::vec3& at, bool isStatic = false) {
        VoxelObjectPtr object = makeVoxelObject();
        object->model.voxelSize = 0.05f;
        object->model.init(10, 10, 10);
        for (int z = 0; z < 10; ++z)
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 10; ++x) object->model.setVoxel(x, y, z, material, glm::vec3(0.5f));
        BodySpec spec;
        spec.position = at;
        spec.motionType = isStatic ? Motion::Static : Motion::Dynamic;
        spec.layer = isStatic ? Layers::NON_MOVING : Layers::MOVING;
        return *world->addObject(std::move(object), spec);
    }
    float submergedFraction(const VoxelObject& object) const {
        const float y = world->physics.bodyPosition(object.body).y;
        return std::clamp((kSea - (y - 0.25f)) / 0.5f, 0.0f, 1.0f);
    }
};

TEST_F(Floating, AWoodenCrateFloatsAboutHalfUnderAndDriftsWhileMetalSinks) {
    world->scenario.environment.wind = 1.0f;
    world->scenario.environment.windDir = 0.0f;  // 7 m/s along +x
    VoxelObject& wood = cube(MatWood, glm::vec3(0.0f, kSea + 0.6f, 0.0f));
    VoxelObject& metal = cube(MatMetal, glm::vec3(5.0f, kSea + 0.6f, 0.0f));
    run(8 * 60);
    EXPECT_NEAR(wood.buoyancy, 1.9f, 1e-4f);
    EXPECT_TRUE(wood.inWater);
    EXPECT_NEAR(submergedFraction(wood), 1.0f / 1.9f, 0.08f);
    const float x = world->physics.bodyPosition(wood.body).x;
    run(4 * 60);
    EXPECT_GT(world->physics.bodyPosition(wood.body).x - x, 0.1f);  // pushed along by the wind
    EXPECT_NEAR(metal.buoyancy, 0.25f, 1e-4f);
    EXPECT_LT(world->physics.bodyPosition(metal.body).y, kSea - 2.0f);
}

TEST_F(Floating, HullsStaticAndHingedObjectsAreNeverTouched) {
    VoxelObject& hull = cube(MatWood, glm::vec3(0.0f, kSea - 0.1f, 0.0f));
    hull.ownFloat = true;
    VoxelObject& hinged = cube(MatWood, glm::vec3(3.0f, kSea - 0.1f, 0.0f));
    hinged.hinged = true;
    VoxelObject& fixed = cube(MatWood, glm::vec3(6.0f, kSea - 0.1f, 0.0f), true);
    run(30);
    for (const VoxelObject* object : {&hull, &hinged, &fixed}) {
        EXPECT_LT(object->buoyancy, 0.0f);
        EXPECT_FALSE(object->inWater);
    }
    EXPECT_LT(world->physics.bodyPosition(hull.body).y, kSea - 0.3f);  // it fell like a stone
}

}  // namespace
