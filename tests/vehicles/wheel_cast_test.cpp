// The wheel cast against the library's own sweep of the same cylinder, what the
// wheels may touch, and the voxel tester's rules.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <glm/gtc/quaternion.hpp>

#include "people/Person.h"
#include "voxel/VoxelObject.h"
#include "world/BodyTag.h"
#include "world/Physics.h"
#include "world/VehiclePhysics.h"
#include "world/VoxelShape.h"
#include "world/physics_test_util.h"

namespace {

struct CastScene {
    Physics physics;
    WheelCandidates* candidates = newWheelCandidates();
    CastScene() { physics.init(); }
    ~CastScene() {
        deleteWheelCandidates(candidates);
        physics.shutdown();
    }
    // A car wheel (radius 0.42, width 0.28) whose cylinder starts at `origin`.
    WheelCast wheelAt(const glm::vec3& origin) const {
        WheelCast cast;
        cast.origin = origin;
        cast.direction = glm::vec3(0.0f, -1.0f, 0.0f);
        cast.radius = 0.42f;
        cast.halfWidth = 0.14f;
        cast.maxLength = 0.8f;
        cast.minLength = 0.12f;
        return cast;
    }
    bool cast(const WheelCast& c, CylinderWheelTester& tester, WheelHit& hit) {
        gatherWheelCandidates(physics, c.origin - glm::vec3(1.0f, 1.5f, 1.0f), c.origin + glm::vec3(1.0f), c.carBody,
                              *candidates);
        return tester.collide(physics, *candidates, c, hit);
    }
};

glm::quat aboutX(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(1, 0, 0)); }

}  // namespace

TEST(WheelCast, MatchesTheLibrarySweep) {
    const struct {
        const char* name;
        void (*build)(Physics&);
        bool steep;
    } cases[] = {
        {"flat floor", [](Physics& p) { addStaticBox(p, {5, 0.5f, 5}, {0, -0.5f, 0}); }, false},
        {"one-voxel kerb",
         [](Physics& p) {
             addStaticBox(p, {5, 0.5f, 5}, {0, -0.5f, 0});
             addStaticBox(p, {5, 0.125f, 2}, {0, 0.125f, 2.25f});  // its edge 0.25 ahead of the axle
         },
         true},
        {"30 degree slope", [](Physics& p) { addStaticBox(p, {5, 0.5f, 5}, {0, -0.5f, 0}, Layers::NON_MOVING, aboutX(30)); },
         true},
        {"box edge under the tyre's side",
         [](Physics& p) {
             addStaticBox(p, {5, 0.5f, 5}, {0, -0.5f, 0});
             addStaticBox(p, {1, 0.125f, 1}, {1.08f, 0.125f, 0});  // its side face at x = 0.08
         },
         false},
        {"wall",
         [](Physics& p) {
             addStaticBox(p, {5, 0.5f, 5}, {0, -0.5f, 0});
             addStaticBox(p, {5, 0.3f, 0.25f}, {0, 0.3f, 0.55f});  // a low wall whose face is 0.3 ahead
         },
         true},
    };
    for (const auto& c : cases) {
        CastScene scene;
        c.build(scene.physics);
        const WheelCast cast = scene.wheelAt({0.0f, 1.0f, 0.0f});
        CylinderWheelTester tester(0.3f);
        WheelHit ours, reference;
        ASSERT_TRUE(scene.cast(cast, tester, ours)) << c.name;
        ASSERT_TRUE(referenceWheelSweep(scene.physics, cast, 0.3f, reference)) << c.name;
        EXPECT_NEAR(ours.length, reference.length, 0.01f) << c.name;
        EXPECT_EQ(ours.normal.y < 0.9f, reference.normal.y < 0.9f) << c.name;
        EXPECT_EQ(ours.normal.y < 0.9f, c.steep) << c.name << " normal " << ours.normal.x << "," << ours.normal.y << ","
                                                 << ours.normal.z;
        EXPECT_GT(ours.normal.y, 0.0f) << c.name;
    }
}

TEST(WheelCast, WithinAMillimetreOfTheLibrarySweep) {
    // Where the wheel lands on a face the cast answers without the library; on
    // edges and corners the library sweeps. Either way the travel stays within
    // the millimetre the library's caster stops short, with the same normal.
    const glm::mat3 upright(1.0f);
    const glm::mat3 tilted = glm::mat3_cast(glm::angleAxis(glm::radians(12.0f), glm::vec3(0, 0, 1)));
    const glm::mat3 steered = glm::mat3_cast(glm::angleAxis(glm::radians(-25.0f), glm::vec3(0, 1, 0)));
    const glm::quat turned = glm::angleAxis(glm::radians(35.0f), glm::vec3(0, 1, 0)) * aboutX(8.0f);
    const struct {
        const char* name;
        glm::vec3 half, centre;
        glm::quat rotation;
        glm::mat3 wheel;
        float fraction;
    } cases[] = {
        {"flat face", {2, 0.5f, 2}, {0, -0.5f, 0}, {1, 0, 0, 0}, upright, 0.3f},
        {"flat face, sharp tank wheel", {2, 0.5f, 2}, {0.3f, -0.5f, -0.2f}, {1, 0, 0, 0}, upright, 0.05f},
        {"tilted wheel", {2, 0.5f, 2}, {0, -0.5f, 0}, {1, 0, 0, 0}, tilted, 0.3f},
        {"steered wheel", {2, 0.5f, 2}, {0, -0.5f, 0}, {1, 0, 0, 0}, steered, 0.3f},
        {"rotated box", {2, 0.5f, 2}, {0, -0.5f, 0}, turned, upright, 0.3f},
        {"rotated box, tilted wheel", {2, 0.5f, 2}, {0, -0.5f, 0}, turned, tilted, 1.0f},
        {"tread partly over a step", {1, 0.125f, 1}, {1.05f, 0.125f, 0}, {1, 0, 0, 0}, upright, 0.3f},
        {"tread partly over a turned step", {1, 0.125f, 1}, {1.05f, 0.125f, 0.1f}, glm::angleAxis(0.3f, glm::vec3(0, 1, 0)),
         upright, 0.3f},
        {"edge ahead of the axle", {2, 0.125f, 1}, {0, 0.125f, 1.2f}, {1, 0, 0, 0}, upright, 0.3f},
        {"edge under the tyre's side", {1, 0.125f, 1}, {1.1f, 0.125f, 0}, {1, 0, 0, 0}, upright, 0.3f},
        {"corner", {0.5f, 0.125f, 0.5f}, {0.6f, 0.125f, 0.7f}, {1, 0, 0, 0}, upright, 0.3f},
        {"corner of a rotated box", {0.5f, 0.125f, 0.5f}, {0.58f, 0.125f, 0.4f}, turned, steered, 0.3f},
    };
    for (const auto& c : cases) {
        CastScene scene;
        addStaticBox(scene.physics, c.half, c.centre, Layers::NON_MOVING, c.rotation);
        WheelCast cast = scene.wheelAt({0.0f, 0.9f, 0.0f});
        cast.rotation = c.wheel;
        CylinderWheelTester tester(c.fraction);
        WheelHit ours, reference;
        const bool found = scene.cast(cast, tester, ours);
        ASSERT_EQ(found, referenceWheelSweep(scene.physics, cast, c.fraction, reference)) << c.name;
        ASSERT_TRUE(found) << c.name;
        EXPECT_NEAR(ours.length, reference.length, 0.001f) << c.name;
        EXPECT_GT(glm::dot(ours.normal, reference.normal), 0.99f)
            << c.name << " normal " << ours.normal.x << "," << ours.normal.y << "," << ours.normal.z << " library "
            << reference.normal.x << "," << reference.normal.y << "," << reference.normal.z;
        // The point lies on the wheel where it touches.
        EXPECT_LT(glm::length(ours.point - (cast.origin + cast.direction * ours.length)), 0.45f)
            << c.name;
    }
}

TEST(WheelCast, OverVoxelStepsWithinAMillimetreOfTheLibrarySweep) {
    // A stepped hill of 0.25 m voxels, one chunk body: the wheel meets step
    // faces, edges and corners, and most boxes are passed over unswept.
    constexpr int kSide = 16, kRows = 8;
    std::vector<uint8_t> bytes(size_t(kSide) * kRows * kSide * 4, 0);
    const auto height = [](int x, int z) { return 2 + (x * 3 + z * 5) % 4 + (x > 8 ? 2 : 0); };
    for (int z = 0; z < kSide; ++z)
        for (int x = 0; x < kSide; ++x)
            for (int y = 0; y < height(x, z); ++y) bytes[size_t(4 * (x + kSide * (y + kRows * z)))] = 1;
    CastScene scene;
    BodySpec spec;
    spec.shape = buildVoxelShape(VoxelGridView::ofModel(kSide, kRows, kSide, 0.25f, bytes.data()), false, kNoBoxLimit);
    ASSERT_TRUE(spec.shape);
    spec.motionType = Motion::Static;
    spec.layer = Layers::NON_MOVING;
    spec.position = glm::vec3(0.0f, kRows * 0.125f, 0.0f);
    scene.physics.createBody(spec);
    int hits = 0;
    for (int i = 0; i < 24; ++i) {
        WheelCast cast = scene.wheelAt({-1.1f + 0.1f * i, 2.4f, -0.9f + 0.077f * i});
        // Every other wheel steered: the straight ones meet the steps' edges along their axle.
        if (i % 2 == 1) cast.rotation = glm::mat3_cast(glm::angleAxis(0.13f * float(i), glm::vec3(0, 1, 0)));
        CylinderWheelTester tester(0.3f);
        WheelHit ours, reference;
        const bool found = scene.cast(cast, tester, ours);
        ASSERT_EQ(found, referenceWheelSweep(scene.physics, cast, 0.3f, reference)) << i;
        if (!found) continue;
        ++hits;
        // Where the tyre's round meets a step's rounded edge the library's caster
        // may run up to 2 mm past the contact; the face and edge answers are exact.
        EXPECT_NEAR(ours.length, reference.length, 0.002f) << i;
        EXPECT_EQ(ours.normal.y < 0.9f, reference.normal.y < 0.9f) << i;
    }
    EXPECT_GE(hits, 20);
}

TEST(WheelCast, FlatFloorTravelAndNothingBelow) {
    CastScene scene;
    addStaticBox(scene.physics, {5, 0.5f, 5}, {0, -0.5f, 0});
    CylinderWheelTester tester(0.05f);
    WheelHit hit;
    ASSERT_TRUE(scene.cast(scene.wheelAt({0.0f, 1.0f, 0.0f}), tester, hit));
    EXPECT_NEAR(hit.length, 1.0f - 0.42f, 0.01f);
    EXPECT_NEAR(hit.point.y, 0.0f, 0.01f);
    // Out of reach: no contact.
    EXPECT_FALSE(scene.cast(scene.wheelAt({0.0f, 1.4f, 0.0f}), tester, hit));
}

TEST(WheelCast, LooseCratesAboveTheAxleAreLeftToTheBody) {
    // A crate on the floor, centre at y 0.15; the wheel's mount height decides.
    const struct {
        uint8_t motion;
        float mountHeight;
        bool seen;
    } cases[] = {
        {Motion::Dynamic, 0.2f, true},  {Motion::Dynamic, 0.1f, false},
        {Motion::Static, 0.1f, true},   {Motion::Kinematic, 0.1f, true},
    };
    for (const auto& c : cases) {
        CastScene scene;
        BodySpec spec;
        spec.halfExtents = glm::vec3(0.3f, 0.15f, 0.3f);
        spec.position = glm::vec3(0.0f, 0.15f, 0.0f);
        spec.motionType = c.motion;
        spec.layer = c.motion == Motion::Static ? Layers::NON_MOVING : Layers::MOVING;
        const BodyId crate = scene.physics.createBody(spec);
        WheelCast cast = scene.wheelAt({0.0f, 0.9f, 0.0f});
        cast.mountHeight = c.mountHeight;
        VoxelWheelTester tester(0.3f);
        WheelHit hit;
        const bool found = scene.cast(cast, tester, hit);
        EXPECT_EQ(found, c.seen) << int(c.motion) << " " << c.mountHeight;
        if (found) {
            EXPECT_EQ(hit.body, crate);
        }
    }
}

// A carcass below the axle is not ground for a tyre: a jeep that climbed onto a
// cow it had run over rode it down the road and was thrown over. Nor is a
// person's limb, alive or dead, or a part of a body lent to a balancer: the
// wheel's load pressed a fallen man's forearm through the ground. A living
// animal's part and an untagged crate still are.
TEST(WheelCast, TyresRollThroughACarcassOrAPersonsLimbButStandOnOtherLooseBodies) {
    Person owner;
    const struct {
        const char* name;
        bool tagged;
        bool carcass;
        Person* person;
        bool lent;
        bool seen;
    } cases[] = {
        {"untagged crate", false, false, nullptr, false, true},
        {"living animal's part", true, false, nullptr, false, true},
        {"carcass", true, true, nullptr, false, false},
        {"person's limb", true, false, &owner, false, false},
        {"part of a lent body", true, false, nullptr, true, false},
    };
    for (const auto& c : cases) {
        CastScene scene;
        VoxelObjectPtr part = makeVoxelObject();
        ASSERT_TRUE(part);
        part->deadBodyPart = c.carcass;
        part->ownerPerson = c.person;
        part->balancerPart = c.lent;
        const BodyTag tag{BodyKind::VoxelObject, part.get()};
        BodySpec spec;
        spec.halfExtents = glm::vec3(0.3f, 0.15f, 0.3f);
        spec.position = glm::vec3(0.0f, 0.15f, 0.0f);
        spec.motionType = Motion::Dynamic;
        spec.layer = Layers::MOVING;
        spec.userData = c.tagged ? tagUserData(&tag) : 0;
        const BodyId body = scene.physics.createBody(spec);
        WheelCast cast = scene.wheelAt({0.0f, 0.9f, 0.0f});
        cast.mountHeight = 0.2f;  // above the body's centre: only the body's kind can skip it
        VoxelWheelTester tester(0.3f);
        WheelHit hit;
        const bool found = scene.cast(cast, tester, hit);
        EXPECT_EQ(found, c.seen) << c.name;
        if (found) {
            EXPECT_EQ(hit.body, body) << c.name;
        }
    }
}

TEST(WheelCast, NeverTheCarItself) {
    CastScene scene;
    const BodyId car = addDynamicBox(scene.physics, {1, 0.3f, 2}, {0, 0.3f, 0});
    WheelCast cast = scene.wheelAt({0.5f, 1.2f, 0.0f});
    cast.carBody = car;
    CylinderWheelTester tester(0.3f);
    WheelHit hit;
    EXPECT_FALSE(scene.cast(cast, tester, hit));
}

// The voxel tester hands on where its cast really met the ground beside the
// length its step rule reports: held back over a step, the two differ, and the
// suspension bottoms out on the first. A plain cylinder or a miss has none.
TEST(WheelCast, TheVoxelTesterKeepsTheCastLengthItsStepRuleHoldsBack) {
    CastScene scene;
    addStaticBox(scene.physics, {5, 0.5f, 5}, {0, -0.5f, 0});
    VoxelWheelTester voxel(0.3f);
    WheelHit hit;
    ASSERT_TRUE(scene.cast(scene.wheelAt({0.0f, 1.0f, 0.0f}), voxel, hit));
    EXPECT_NEAR(hit.castLength, hit.length, 1e-6f) << "level ground: nothing held back";
    EXPECT_NEAR(hit.castLength, 0.58f, 0.01f);
    // The floor 0.3 m nearer in one test: a step. The rule reports 0.04 less
    // than before; the cast's own length is the floor's.
    ASSERT_TRUE(scene.cast(scene.wheelAt({0.0f, 0.7f, 0.0f}), voxel, hit));
    EXPECT_NEAR(hit.length, hit.castLength + 0.26f, 0.01f);
    EXPECT_NEAR(hit.castLength, 0.28f, 0.01f);
    EXPECT_FALSE(scene.cast(scene.wheelAt({0.0f, 1.4f, 0.0f}), voxel, hit));
    EXPECT_LT(hit.castLength, 0.0f) << "a miss";

    CylinderWheelTester plain(0.3f);
    ASSERT_TRUE(scene.cast(scene.wheelAt({0.0f, 1.0f, 0.0f}), plain, hit));
    EXPECT_LT(hit.castLength, 0.0f) << "no step rule: the length is the cast's";
}

TEST(VoxelWheelRules, Table) {
    // Each row: the previous test's length (-1: none), the base hit, the body's
    // velocity at the origin; what the rules report and leave latched.
    const struct {
        const char* name;
        float last;
        bool latched;
        float length;
        glm::vec3 normal;
        float vy;
        float reported;
        bool latchAfter;
    } cases[] = {
        {"landing deep is reported at three quarters", -1.0f, false, 0.1f, {0, 1, 0}, 0.0f, 0.375f, true},
        {"landing in the lower half is left alone", -1.0f, false, 0.3f, {0, 1, 0}, 0.0f, 0.3f, false},
        {"a voxel step shortens by 0.04 per test", 0.3f, false, 0.05f, {0, 1, 0}, 0.0f, 0.26f, true},
        {"falling adds the drop of one step", 0.3f, false, 0.05f, {0, 1, 0}, -3.0f, 0.21f, true},
        {"the latch holds while shortening", 0.26f, true, 0.05f, {0, 1, 0}, 0.0f, 0.22f, true},
        {"flat ground clears the latch", 0.26f, true, 0.25f, {0, 1, 0}, 0.0f, 0.25f, false},
        {"a small rise is followed at once", 0.3f, false, 0.27f, {0, 1, 0}, 0.0f, 0.27f, false},
        {"the bump guard keeps off the stop", 0.15f, true, 0.0f, {0, 1, 0}, 0.0f, 0.132f, true},
        {"steep ground keeps the latch", 0.26f, true, 0.25f, {0, 0.6f, 0.8f}, 0.0f, 0.25f, true},
    };
    for (const auto& c : cases) {
        VoxelWheelMemory memory;
        memory.lastLength[2] = c.last;
        memory.stepLatch[2] = c.latched;
        WheelHit hit;
        hit.hit = true;
        hit.length = c.length;
        hit.normal = c.normal;
        applyVoxelWheelRules(memory, 10, {0.0f, c.vy, 0.0f}, {0.0f, -1.0f, 0.0f}, 0.12f, 0.5f, true, hit);
        EXPECT_NEAR(hit.length, c.reported, 1e-4f) << c.name;
        EXPECT_EQ(memory.stepLatch[2], c.latchAfter) << c.name;
        EXPECT_NEAR(memory.lastLength[2], c.reported, 1e-4f) << c.name;  // wheel 10 is slot 2
    }
}

TEST(VoxelWheelRules, SteepNormalsTiltUpAndMissesForget) {
    VoxelWheelMemory memory;
    memory.lastLength[0] = 0.3f;
    WheelHit hit;
    hit.hit = true;
    hit.length = 0.3f;
    hit.normal = glm::vec3(0.0f, 0.0f, -1.0f);  // a vertical voxel face
    applyVoxelWheelRules(memory, 0, glm::vec3(0.0f), {0.0f, -1.0f, 0.0f}, 0.12f, 0.5f, true, hit);
    const glm::vec3 expected = glm::normalize(glm::vec3(0.0f, 3.0f, -1.0f));
    EXPECT_NEAR(hit.normal.y, expected.y, 1e-5f);
    EXPECT_NEAR(hit.normal.z, expected.z, 1e-5f);
    hit.normal = glm::vec3(0.0f, 0.95f, 0.312f);  // a gentle slope is kept
    const glm::vec3 gentle = hit.normal;
    applyVoxelWheelRules(memory, 0, glm::vec3(0.0f), {0.0f, -1.0f, 0.0f}, 0.12f, 0.5f, true, hit);
    EXPECT_EQ(hit.normal, gentle);
    applyVoxelWheelRules(memory, 0, glm::vec3(0.0f), {0.0f, -1.0f, 0.0f}, 0.12f, 0.5f, false, hit);
    EXPECT_EQ(memory.lastLength[0], -1.0f);
}
