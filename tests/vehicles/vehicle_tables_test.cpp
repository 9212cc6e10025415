// The fixed vehicle tables and their small pure operations.
#include <gtest/gtest.h>

#include <cstring>

#include "vehicles/VehicleTypes.h"
#include "voxel/Random.h"

using namespace vehicles;

TEST(CarTypes, TypeNumbersClampIntoTheTable) {
    const struct {
        int type;
        const char* name;
    } cases[] = {{-3, "JEEP"}, {0, "JEEP"}, {1, "VAN"}, {2, "AUTO"}, {3, "CAMIONETA"}, {4, "CAMION DE BASURA"},
                 {9, "CAMION DE BASURA"}};
    for (const auto& c : cases) EXPECT_STREQ(carType(c.type).name, c.name) << c.type;
    // Rows keep their own values: the truck is the heavy one, wheels mirror on x.
    EXPECT_FLOAT_EQ(carType(4).mass, 8000.0f);
    for (const CarType& t : carTypes) {
        EXPECT_FLOAT_EQ(t.wheelPositions[0].x, -t.wheelPositions[1].x) << t.name;
        EXPECT_GT(t.wheelPositions[0].z, t.wheelPositions[2].z) << t.name;  // front first
        EXPECT_LT(t.suspensionMinLength, t.suspensionMaxLength) << t.name;
    }
}

TEST(CarTypes, TrafficDrawsItsShareAndNeverTheTruck) {
    const struct {
        float f;
        int type;
    } cases[] = {{0.0f, kAuto}, {0.449f, kAuto}, {0.45f, kVan}, {0.649f, kVan}, {0.65f, kPickup},
                 {0.849f, kPickup}, {0.85f, kJeep}, {0.9999f, kJeep}};
    for (const auto& c : cases) EXPECT_EQ(carTypeForDraw(c.f), c.type) << c.f;
    uint64_t state = kGameRandomStart;
    int counts[5] = {};
    constexpr int kDraws = 20000;
    for (int i = 0; i < kDraws; ++i) ++counts[carTypeForDraw(rngFloat(state))];
    EXPECT_EQ(counts[kGarbageTruck], 0);
    EXPECT_NEAR(counts[kAuto] / double(kDraws), 0.45, 0.02);
    EXPECT_NEAR(counts[kVan] / double(kDraws), 0.20, 0.02);
    EXPECT_NEAR(counts[kPickup] / double(kDraws), 0.20, 0.02);
    EXPECT_NEAR(counts[kJeep] / double(kDraws), 0.15, 0.02);
}

TEST(CarTypes, PaintIndices) {
    uint64_t state = kGameRandomStart;
    EXPECT_EQ(carPaintIndex(kVan, 9, state), 2);  // black
    EXPECT_EQ(carPaints[2], glm::vec3(0.08f, 0.08f, 0.09f));
    EXPECT_EQ(garbageTruckPaintIndex(4, state), 1);  // green
    EXPECT_EQ(jeepPaintIndex(0, state), 0);
    EXPECT_EQ(jeepPaints[0], glm::vec3(0.72f, 0.08f, 0.07f));
    EXPECT_EQ(state, kGameRandomStart) << "a given paint draws nothing";
    // A random VAN is white on the first draw's half, and more often than one in seven.
    int white = 0;
    for (int i = 0; i < 4000; ++i) white += carPaintIndex(kVan, -1, state) == 0;
    EXPECT_NEAR(white / 4000.0, 0.5 + 0.5 / 7.0, 0.03);
    for (int i = 0; i < 200; ++i) {
        EXPECT_LT(carPaintIndex(kAuto, -1, state), 7);
        EXPECT_LT(garbageTruckPaintIndex(-1, state), 3);
    }
}

TEST(CarTypes, CargoBoxIsOpenAtTheTop) {
    const struct {
        int type;
        glm::vec3 point;
        float margin;
        bool inside;
    } cases[] = {
        // The jeep and the car have an empty box: only points near the origin count.
        {kJeep, {0.0f, 0.0f, 0.0f}, 0.1f, true},
        {kJeep, {0.0f, 0.55f, 0.0f}, 0.1f, true},   // below margin + 0.5 on y
        {kJeep, {0.0f, 0.65f, 0.0f}, 0.1f, false},
        {kAuto, {0.2f, 0.0f, 0.0f}, 0.1f, false},
        {kVan, {0.0f, 0.0f, -1.0f}, 0.0f, true},
        {kVan, {0.0f, 1.6f, -1.0f}, 0.0f, true},    // above the roof, inside the open top
        {kVan, {0.0f, 1.7f, -1.0f}, 0.0f, false},
        {kVan, {0.9f, 0.0f, -1.0f}, 0.0f, false},
        {kVan, {0.9f, 0.0f, -1.0f}, 0.05f, true},
        {kPickup, {0.0f, 0.0f, -1.0f}, 0.0f, true},
        {kPickup, {0.0f, 0.0f, 0.0f}, 0.0f, false},  // the cab
        {kGarbageTruck, {0.0f, 0.0f, -3.0f}, 0.0f, true},
        {-5, {0.0f, 0.0f, 0.0f}, 0.1f, true},        // clamped to the jeep
    };
    for (const auto& c : cases)
        EXPECT_EQ(cargoBoxContains(c.type, c.point, c.margin), c.inside)
            << c.type << " " << c.point.x << "," << c.point.y << "," << c.point.z;
}

TEST(CarTypes, PressPlateAtSegmentEnds) {
    const struct {
        float phase;
        glm::vec3 position;
        float angle;
    } cases[] = {
        {-1.0f, {0, 1.55f, -2.95f}, 1.4f},  {0.0f, {0, 1.55f, -2.95f}, 1.4f},
        {0.22f, {0, 0.75f, -2.95f}, 1.4f},  {0.6f, {0, 0.75f, -2.95f}, -0.8f},
        {0.74f, {0, 0.75f, -2.62f}, -0.8f}, {0.9999f, {0, 1.55f, -2.95f}, 1.4f},
        {1.0f, {0, 1.55f, -2.95f}, 1.4f},
    };
    for (const auto& c : cases) {
        const PlatePose p = pressPlatePose(c.phase);
        EXPECT_NEAR(p.position.y, c.position.y, 1e-3f) << c.phase;
        EXPECT_NEAR(p.position.z, c.position.z, 1e-3f) << c.phase;
        EXPECT_NEAR(p.angle, c.angle, 1e-3f) << c.phase;
    }
    // Smooth within a segment: halfway through the swing is halfway in angle.
    EXPECT_NEAR(pressPlatePose(0.41f).angle, 1.4f - 1.1f, 1e-3f);
}
