// Objects that go all at once and things in doorways: a pane bursting into
// glass, a frozen person bursting into ice, explosive objects and fuel pumps
// set off once, mines that arm and wait for an enemy, a door torn off its
// hinge, and the barricades walkers stop at; and where a blast places the
// voxels it carves.
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "destruction/ObjectDamage.h"
#include "object_fixture.h"

using namespace objecttest;

namespace {

class ObjectBlasts : public ObjectWorld {
protected:
    VoxelObject& barrel(const glm::vec3& at, bool pump = false) {
        VoxelObject& object = add(block(6, 9, 6, MatMetal), at);
        object.explosive = true;
        object.fuelFire = pump;
        return object;
    }
    VoxelObject& mine(const glm::vec3& at) {
        VoxelObject& object = add(block(6, 2, 6, MatMetal, 0.04f), at, true);
        object.proximityMine = true;
        object.explosive = true;
        object.explosionPower = 1.25f;
        return object;
    }
    const std::vector<PendingExplosion>& pending() const { return world->objectDamage.pendingExplosions; }
};

}  // namespace

TEST_F(ObjectBlasts, APaneBurstsIntoAtMostNinetyChunksAndGlass) {
    VoxelObjectPtr pane = makeVoxelObject();
    buildPaneModel(pane->model, 1.25f, 1.25f);
    ASSERT_EQ(pane->model.countSolid(), 400);
    pane->glassPane = true;
    BodySpec spec;
    spec.position = glm::vec3(0.0f, 1.5f, 0.0f);
    spec.motionType = Motion::Static;
    VoxelObject* object = world->addObject(std::move(pane), spec);
    world->shatterObject(*object, glm::vec3(0.0f, 1.5f, 0.0f), glm::vec3(0.0f, 0.0f, -1.0f));
    EXPECT_TRUE(object->destroyed);
    EXPECT_LE(chunks(), 90);
    EXPECT_GE(chunks(), 80);
    // About a third of the other voxels glitter away.
    EXPECT_GT(world->particleCount(), 70);
    EXPECT_LT(world->particleCount(), 150);
    const int before = chunks();
    world->shatterObject(*object, glm::vec3(0.0f, 1.5f, 0.0f), glm::vec3(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(chunks(), before) << "a destroyed pane shatters no more";
}

TEST_F(ObjectBlasts, AFrozenPersonShattersOnceAndOthersNever) {
    Person& warm = spawnAt(glm::vec3(-2.0f, 0.0f, 4.0f));
    world->shatterFrozenPerson(warm, glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(warm.hasAnyPart()) << "not frozen: nothing happens";

    Person& ice = spawnAt(glm::vec3(2.0f, 0.0f, 4.0f));
    ice.frozen = true;
    world->shatterFrozenPerson(ice, glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_FALSE(ice.hasAnyPart());
    EXPECT_TRUE(ice.dead);
    EXPECT_EQ(world->shatteredCount(), 1);
    EXPECT_GT(chunks(), 0);
    EXPECT_LE(chunks(), 90);
    EXPECT_GE(world->particleCount(), 14 * 6) << "six glints a part";
    EXPECT_GE(world->view.cameraShake, 0.25f);
    world->shatterFrozenPerson(ice, glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(world->shatteredCount(), 1) << "the second shot finds no part";
}

TEST_F(ObjectBlasts, AnExplosiveObjectGoesOffOnce) {
    world->explodeObject(nullptr, 0.0f);
    VoxelObject& drum = barrel(glm::vec3(1.0f, 2.0f, 0.0f));
    drum.explosionPower = 1.3f;
    world->explodeObject(&drum, 0.5f);
    ASSERT_EQ(pending().size(), 1u);
    EXPECT_NEAR(glm::length(pending()[0].position - glm::vec3(1.0f, 2.0f, 0.0f)), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(pending()[0].delay, 0.5f);
    EXPECT_FLOAT_EQ(pending()[0].size, 1.3f);
    EXPECT_TRUE(drum.destroyed);
    EXPECT_FALSE(drum.explosive);
    EXPECT_GT(chunks(), 10) << "24 tries at a solid barrel";
    EXPECT_EQ(world->objectDamage.pumpsBlown, 0);
    world->explodeObject(&drum, 0.5f);
    EXPECT_EQ(pending().size(), 1u);

    // An empty shell still goes off, and throws nothing.
    world->particles.clear();
    VoxelObject& hollow = add(block(3, 3, 3, MatEmpty));
    hollow.explosive = true;
    world->explodeObject(&hollow, 0.0f);
    EXPECT_EQ(pending().size(), 2u);
    EXPECT_EQ(chunks(), 0);
}

TEST_F(ObjectBlasts, EachFuelPumpAddsAStationFire) {
    for (int n = 1; n <= 2; ++n) {
        VoxelObject& pump = barrel(glm::vec3(3.0f * float(n), 1.0f, 0.0f), true);
        world->explodeObject(&pump, 0.2f);
        EXPECT_EQ(world->objectDamage.pumpsBlown, n);
        ASSERT_EQ(world->objectDamage.pumpFires.size(), size_t(n));
        const PumpFire& fire = world->objectDamage.pumpFires.back();
        EXPECT_NEAR(glm::length(fire.position - glm::vec3(3.0f * float(n), 0.4f, 0.0f)), 0.0f, 1e-5f);
        EXPECT_FLOAT_EQ(fire.delay, 0.35f);
    }
}

TEST_F(ObjectBlasts, AMineArmsAfterASecondAndAHalfAndSparesAllies) {
    // The first civilian stands on a fresh mine; an ally stands on the second.
    VoxelObject& first = mine(glm::vec3(0.0f, 0.05f, 4.0f));
    // The second lies well outside the first one's blast, which the projectile step sets off.
    VoxelObject& second = mine(glm::vec3(14.0f, 0.05f, 4.0f));
    spawnAt(glm::vec3(0.0f, 0.0f, 4.0f));
    Person& ally = spawnAt(glm::vec3(14.0f, 0.0f, 4.0f));
    ally.isSquad = true;
    world->particles.debrisCap = 1;  // one loose chunk at a time: the blast's crater is not what is read
    run(85);  // 1.42 s
    EXPECT_TRUE(pending().empty()) << "not armed yet";
    EXPECT_TRUE(first.explosive);
    run(10);
    ASSERT_EQ(pending().size(), 1u) << "armed: the civilian sets it off";
    EXPECT_GT(pending()[0].delay, 0.0f);
    EXPECT_LE(pending()[0].delay, 0.2f) << "0.2 s, already counting down in the projectile step";
    EXPECT_FLOAT_EQ(pending()[0].size, 1.25f);
    EXPECT_NEAR(pending()[0].position.x, 0.0f, 1e-4f);
    run(60);
    EXPECT_TRUE(pending().empty()) << "the first went off; the ally walks over the second safely";
    EXPECT_TRUE(second.explosive);
    ally.isSquad = false;
    run(1);
    EXPECT_EQ(pending().size(), 1u);
}

TEST_F(ObjectBlasts, AMineWaitsForSomeoneOnTopOfIt) {
    struct Case {
        const char* name;
        glm::vec3 offset;  // of the person's feet from the mine
        bool dead;
        bool fires;
    };
    const Case cases[] = {
        {"right on it", {0.0f, -0.05f, 0.0f}, false, true},
        {"0.8 m aside", {0.8f, -0.05f, 0.0f}, false, true},
        {"a metre aside", {0.0f, -0.05f, 1.0f}, false, false},
        {"a body lying on it", {0.0f, -0.05f, 0.0f}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world->objectDamage.pendingExplosions.clear();
        const glm::vec3 at(8.0f * float(&c - cases), 0.05f, 4.0f);
        VoxelObject& m = mine(at);
        m.age = 2.0f;
        Person& person = spawnAt(at + c.offset);
        if (c.dead) person.die(*world);
        run(1);
        EXPECT_EQ(pending().size(), c.fires ? 1u : 0u);
        if (!c.fires) world->destroyObject(m);  // one that went off is swept already
        world->removePerson(person);
        run(1);
    }
}

TEST_F(ObjectBlasts, QueuedBlastsWaitAndALevelResetDropsThem) {
    world->queueExplosion(glm::vec3(1.0f, 2.0f, 3.0f), 5.0f, 2.0f);
    ASSERT_EQ(pending().size(), 1u);
    EXPECT_FLOAT_EQ(pending()[0].size, 2.0f);
    run(30);
    ASSERT_EQ(pending().size(), 1u) << "still waiting";
    EXPECT_LT(pending()[0].delay, 5.0f - 0.4f) << "the projectile step counts it down";
    world->resetLevel();
    EXPECT_TRUE(pending().empty());
}

TEST_F(ObjectBlasts, ATornHingeLetsTheDoorFallOnce) {
    Door door = hangLeaf();
    VoxelObject& leaf = *door.object;
    world->physics.deactivate(leaf.body);
    const int constraints = world->physics.constraintCount();

    world->breakDoorHinge(door);
    EXPECT_EQ(door.hinge, kInvalidConstraintId);
    EXPECT_EQ(world->physics.constraintCount(), constraints - 1);
    EXPECT_TRUE(world->physics.isActive(leaf.body)) << "woken to fall free";
    EXPECT_EQ(world->particleCount(), 14) << "splinters";
    for (const Particle& p : world->particles.particles) EXPECT_LE(std::fabs(p.position.y - 1.2f), 0.9f);

    world->breakDoorHinge(door);
    EXPECT_EQ(world->particleCount(), 14) << "a broken hinge breaks no more";
}

TEST_F(ObjectBlasts, ABarricadeStopsWhoWalksIntoIt) {
    // A barricade 2 m wide across z at the origin, and one turned a quarter, 10 m along x.
    VoxelObject& straight = add(block(40, 20, 4, MatWood), glm::vec3(0.0f, 0.5f, 0.0f), true);
    VoxelObject& turned = add(block(40, 20, 4, MatWood), glm::vec3(10.0f, 0.5f, 0.0f), true,
                              glm::angleAxis(1.5707963f, glm::vec3(0.0f, 1.0f, 0.0f)));
    world->objectDamage.barricades = {&straight, &turned};
    struct Case {
        const char* name;
        glm::vec3 position, direction;
        const VoxelObject* blocked;
    };
    const Case cases[] = {
        {"0.5 m in front, facing it", {0.0f, 0.0f, -0.5f}, {0.0f, 0.0f, 1.0f}, &straight},
        {"facing away", {0.0f, 0.0f, -0.5f}, {0.0f, 0.0f, -1.0f}, nullptr},
        {"walking along it", {0.0f, 0.0f, -0.5f}, {1.0f, 0.0f, 0.0f}, &straight},
        {"1.2 m to the side", {1.2f, 0.0f, -0.5f}, {0.0f, 0.0f, 1.0f}, nullptr},
        {"a metre in front", {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 1.0f}, nullptr},
        {"in front of the turned one", {9.5f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, &turned},
        {"beside the turned one", {10.0f, 0.0f, 1.2f}, {1.0f, 0.0f, 0.0f}, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(world->barricadeAhead(c.position, c.direction), c.blocked) << c.name;

    world->destroyObject(straight);
    EXPECT_EQ(world->barricadeAhead({0.0f, 0.0f, -0.5f}, {0.0f, 0.0f, 1.0f}), nullptr)
        << "a destroyed barricade no longer blocks, even before the sweep";
}

// Barricades and the stock bought to place them belong to the map they were
// bought for: a level reset forgets both.
TEST_F(ObjectBlasts, ALevelResetForgetsThePlacedBarricadesAndTheStock) {
    VoxelObject& placed = add(block(40, 20, 4, MatWood), glm::vec3(0.0f, 0.5f, 0.0f), true);
    world->objectDamage.barricades = {&placed};
    world->setBarricadeStock(3);
    world->resetLevel();
    EXPECT_TRUE(world->objectDamage.barricades.empty());
    EXPECT_EQ(world->weapons.barricadeStock, 0);
    EXPECT_EQ(world->barricadeAhead({0.0f, 0.0f, -0.5f}, {0.0f, 0.0f, 1.0f}), nullptr);
}

// A blast places every carved voxel's chunk by its cell centre; the row-wise
// placement must give the very same floats as the plain transform, or every
// fragment of a blast would land a rounding step apart.
TEST(CellRowPlacer, PlacesEveryCellBitForBitAsThePlainTransform) {
    struct Placement {
        const char* name;
        glm::ivec3 size;
        float voxelSize;
        glm::vec3 position;
        glm::vec3 axis;
        float angle;
    };
    const Placement placements[] = {
        {"upright crate", {4, 4, 4}, 0.1f, {3.0f, 0.2f, -5.0f}, {0.0f, 1.0f, 0.0f}, 0.0f},
        {"turned body part", {9, 23, 7}, 0.025f, {-12.3f, 1.37f, 40.1f}, {0.3f, 1.0f, -0.2f}, 1.1f},
        {"lying far away", {16, 5, 11}, 0.0125f, {517.25f, -3.5f, -911.7f}, {1.0f, 0.0f, 0.0f}, 1.5707964f},
        {"tumbling", {3, 8, 2}, 0.07f, {0.001f, 0.0f, -0.001f}, {-0.6f, 0.1f, 0.8f}, 2.9f},
    };
    for (const Placement& p : placements) {
        VoxelModel m;
        m.voxelSize = p.voxelSize;
        m.init(p.size.x, p.size.y, p.size.z);
        const glm::mat4 t = glm::translate(glm::mat4(1.0f), p.position) *
                            glm::mat4_cast(glm::angleAxis(p.angle, glm::normalize(p.axis)));
        int mismatches = 0;
        for (int z = 0; z < m.nz; ++z)
            for (int y = 0; y < m.ny; ++y) {
                const CellRowPlacer row(t, m, y, z);
                for (int x = 0; x < m.nx; ++x) {
                    const glm::vec3 plain = transformPoint(t, cellCentreLocal(m, m.index(x, y, z)));
                    const glm::vec3 placed = row.at(x);
                    if (std::memcmp(&plain, &placed, sizeof plain) != 0) ++mismatches;
                }
            }
        EXPECT_EQ(mismatches, 0) << p.name;
    }
}
