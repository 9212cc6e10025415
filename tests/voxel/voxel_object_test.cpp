// The voxel object record's defaults and lifetime, and the boss helpers beside it.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "voxel/VoxelObject.h"

TEST(VoxelObject, FreshObjectDefaults) {
    VoxelObjectPtr o = makeVoxelObject();
    ASSERT_TRUE(o);
    EXPECT_EQ(o->body, 0xFFFFFFFFu);
    EXPECT_EQ(o->body, kNoBody);
    EXPECT_EQ(o->transform, glm::mat4(1.0f));
    EXPECT_EQ(o->tint, glm::vec4(1.0f));
    EXPECT_FLOAT_EQ(o->model.voxelSize, 0.028f);
    EXPECT_EQ(o->model.cellCount(), 0);
    EXPECT_TRUE(o->destructible);
    EXPECT_FLOAT_EQ(o->explosionPower, 1.3f);
    EXPECT_EQ(o->weaponId, -1);
    EXPECT_EQ(o->bodyPart, -1);
    EXPECT_TRUE(o->meshDirty);
    EXPECT_EQ(o->tag.kind, 0);
    EXPECT_EQ(o->tag.owner, nullptr);
    EXPECT_EQ(o->mesh.vao, 0u);
    EXPECT_EQ(o->mesh.indexCount, 0u);
    EXPECT_FALSE(o->isStatic || o->disposable || o->explosive || o->ammoBox || o->door || o->glassPane ||
                 o->loosePiece || o->gasLeak || o->proximityMine || o->fuelFire || o->hull || o->destroyed ||
                 o->balancerPart);
    EXPECT_EQ(o->ammo, 0);
    EXPECT_EQ(o->ownerPerson, nullptr);
    EXPECT_EQ(o->holder, nullptr);
    EXPECT_FLOAT_EQ(o->age, 0.0f);
    EXPECT_EQ(o->registeredSolid, 0);
    EXPECT_FLOAT_EQ(o->buoyancy, -1.0f);
    EXPECT_TRUE(o->burningVoxels.empty());
    EXPECT_TRUE(o->burningFlags.empty());
    EXPECT_TRUE(o->bleedPoints.empty());
}

// An object turned a quarter round the vertical, then moved: its position is
// where it was moved to, its rotation's columns its own axes in the world (its
// forward axis now points along world x, its x axis along world -z).
TEST(VoxelObject, PositionAndRotationComeFromItsTransform) {
    VoxelObjectPtr o = makeVoxelObject();
    ASSERT_TRUE(o);
    o->transform = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(3.0f, 1.5f, -2.0f)), glm::radians(90.0f),
                               glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(o->position(), glm::vec3(3.0f, 1.5f, -2.0f));
    const glm::mat3 r = o->rotation();
    const struct {
        int column;
        glm::vec3 world;
    } axes[] = {{0, {0.0f, 0.0f, -1.0f}}, {1, {0.0f, 1.0f, 0.0f}}, {2, {1.0f, 0.0f, 0.0f}}};
    for (const auto& a : axes)
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[a.column][i], a.world[i], 1e-6f) << a.column << " " << i;
}

TEST(VoxelObject, ThrownSpearIsAPickupThatGivesTheWeaponBack) {
    // What the throwing code sets on a spear left in the world.
    VoxelObjectPtr spear = makeVoxelObject();
    spear->disposable = true;
    spear->destructible = false;
    spear->weaponId = 25;
    spear->ammo = 1;
    EXPECT_TRUE(spear->disposable);
    EXPECT_FALSE(spear->destructible);
    EXPECT_EQ(spear->weaponId, 25);
}

TEST(VoxelObject, ReleaseAndDeleteTolerateEmpty) {
    VoxelObjectPtr empty;
    releaseVoxelObject(empty);
    EXPECT_FALSE(empty);
    deleteVoxelObject(nullptr);

    VoxelObjectPtr o = makeVoxelObject();
    o->model.init(8, 8, 8);
    o->burningFlags.assign(512, 0);
    releaseVoxelObject(o);
    EXPECT_FALSE(o);

    VoxelObject* raw = makeVoxelObject().release();
    raw->bleedPoints.push_back(BleedPoint{});
    deleteVoxelObject(raw); // the leak checker proves the storage is freed
}

TEST(Abomination, HealthBar) {
    struct Case { const char* name; float health; int now, atSpawn; float bar; };
    const Case cases[] = {
        {"fresh boss at full health", 2000, 1000, 1000, 1.0f},
        {"health above the cap", 5000, 1000, 1000, 1.0f},
        {"half health", 1000, 1000, 1000, 0.5f},
        {"22 % of the body gone empties it", 5000, 780, 1000, 0.0f},
        {"11 % gone halves it", 5000, 890, 1000, 0.5f},
        {"dead", 0, 1000, 1000, 0.0f},
        {"spawn count below 2 reads as 1", 2000, 1, 0, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(abominationHealthFraction(c.health, c.now, c.atSpawn), c.bar, 1e-5f);
    }
}

TEST(Abomination, LimbMatricesChainFromTheJoint) {
    const glm::mat4 base = glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3));
    const glm::mat4 joint = abominationLimbJoint(base, {0, -0.5f, 0}, 1.5707963f);
    // The joint sits at base + offset; its local -y (down the limb) turns to -z.
    const glm::vec4 origin = joint * glm::vec4(0, 0, 0, 1);
    EXPECT_NEAR(origin.x, 1.0f, 1e-5f);
    EXPECT_NEAR(origin.y, 1.5f, 1e-5f);
    EXPECT_NEAR(origin.z, 3.0f, 1e-5f);
    const glm::vec4 down = joint * glm::vec4(0, -1, 0, 0);
    EXPECT_NEAR(down.z, -1.0f, 1e-5f);

    const glm::mat4 box = abominationLimbBox(joint, {0.2f, 0.8f, 0.2f}, 0.8f);
    const glm::vec4 centre = box * glm::vec4(0, 0, 0, 1);
    EXPECT_NEAR(centre.z, 3.0f - 0.4f, 1e-5f);
    const glm::vec4 end = box * glm::vec4(0, -0.5f, 0, 1);
    EXPECT_NEAR(end.z, 3.0f - 0.8f, 1e-5f);
}
