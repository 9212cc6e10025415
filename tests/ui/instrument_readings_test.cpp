// The instruments' two records filled from a headless World on the open sea:
// nothing without a flown plane or a boarded submarine, then the plane's
// compass, attitude, tank and checklist and the submarine's systems.
#include <cmath>

#include "aircraft/Seaplane.h"
#include "ocean/Sonar.h"
#include "ocean/Submarines.h"
#include "ui/hud/InstrumentRecords.h"
#include "world/world_test_support.h"

namespace {

class InstrumentReadings : public HeadlessWorld {
protected:
    void SetUp() override {
        HeadlessWorld::SetUp();
        world->water.setupOpenSea(420.0f, 430.0f, 0.0f, 0.0f);
    }
};

}  // namespace

TEST_F(InstrumentReadings, ThePlaneFlownFillsTheCockpitRecord) {
    PlaneInstrumentRecord plane;
    EXPECT_FALSE(readPlaneInstruments(*world, plane));
    ASSERT_NE(spawnPlane(*world, 0, glm::vec3(0.0f, 0.0f, 30.0f), 0.0f), nullptr);
    EXPECT_FALSE(readPlaneInstruments(*world, plane));  // parked, not flown
    ASSERT_TRUE(enterPlane(*world, 0));
    run(2);
    ASSERT_TRUE(readPlaneInstruments(*world, plane));
    EXPECT_NEAR(plane.heading, 180.0f, 1.0f);  // nose along +z
    EXPECT_NEAR(plane.pitch, 0.0f, 0.1f);
    EXPECT_NEAR(plane.bank, 0.0f, 0.1f);
    EXPECT_GT(plane.fuel, 0.0f);
    EXPECT_FLOAT_EQ(plane.fuelCapacity, aircraftType(0).fuelCapacity);
    EXPECT_TRUE(plane.hasWaterRudders);
    EXPECT_FALSE(plane.batteryMaster);
    EXPECT_EQ(plane.checklistStep, 0);
    EXPECT_GT(plane.stallSpeed, 10.0f);

    operatePlaneControl(*world, 0, static_cast<int>(CockpitControl::Master), 1);
    ASSERT_TRUE(readPlaneInstruments(*world, plane));
    EXPECT_TRUE(plane.batteryMaster);
    EXPECT_EQ(plane.checklistStep, 1);

    leavePlane(*world, false, glm::vec3(0.0f));
    EXPECT_FALSE(readPlaneInstruments(*world, plane));
}

TEST_F(InstrumentReadings, TheCursorRingsTheControlLookedAtAndTheReticleComesWithMouseFlight) {
    Seaplane* plane = spawnPlane(*world, 0, glm::vec3(0.0f, 0.0f, 30.0f), 0.0f);
    ASSERT_NE(plane, nullptr);
    ASSERT_TRUE(enterPlane(*world, 0));  // a cold plane: the view rests on the master switch
    run(1);
    PlaneInstrumentRecord record;
    ASSERT_TRUE(readPlaneInstruments(*world, record));
    EXPECT_FALSE(record.flightView);
    EXPECT_EQ(record.hoveredControl, static_cast<int>(CockpitControl::Master));

    world->player.pitch = 1.2f;  // looking up at the roof
    run(1);
    ASSERT_TRUE(readPlaneInstruments(*world, record));
    EXPECT_EQ(record.hoveredControl, -1);

    // Flying fast with the engine running, the mouse steers: the reticle, no control.
    placePlane(*world, 0, glm::vec3(0.0f, 570.0f, 30.0f), glm::vec3(0.0f, 0.0f, 30.0f), 0.0f);
    plane->model.engineState = FlightModel::EngineState::Running;
    run(2);
    ASSERT_TRUE(readPlaneInstruments(*world, record));
    EXPECT_TRUE(record.flightView);
    EXPECT_EQ(record.hoveredControl, -1);
}

TEST_F(InstrumentReadings, TheBoardedSubmarineFillsTheHelmRecord) {
    SubmarineHudRecord sub;
    EXPECT_FALSE(readSubmarineHud(*world, sub));
    Submarine* hull = spawnSubmarine(*world, glm::vec3(0.0f, 0.0f, 30.0f), 0.0f);
    ASSERT_NE(hull, nullptr);
    EXPECT_FALSE(readSubmarineHud(*world, sub));
    boardSubmarine(*world, 0);
    run(2);
    ASSERT_TRUE(readSubmarineHud(*world, sub));
    const SubmarineSpec spec;
    EXPECT_FLOAT_EQ(sub.testDepth, spec.testDepth);
    EXPECT_FLOAT_EQ(sub.sonarRange, spec.sonarRange);
    EXPECT_EQ(sub.harpoonsLeft, spec.harpoons);
    EXPECT_FLOAT_EQ(sub.hull, 1.0f);
    EXPECT_FALSE(sub.hullFailed);
    EXPECT_NEAR(sub.heading, 180.0f, 1.0f);
    EXPECT_TRUE(sub.contacts.empty());  // nothing to hear on an empty map
    // The screen's echoes are the sonar's blips, monster kind and all.
    hull->blips.push_back({0.5f, 40.0f, -6.0f, 25.0f, 0.3f, kSonarLeviathan});
    ASSERT_TRUE(readSubmarineHud(*world, sub));
    ASSERT_EQ(sub.contacts.size(), 1u);
    EXPECT_FLOAT_EQ(sub.contacts[0].bearing, 0.5f);
    EXPECT_FLOAT_EQ(sub.contacts[0].distance, 40.0f);
    EXPECT_FLOAT_EQ(sub.contacts[0].verticalOffset, -6.0f);
    EXPECT_FLOAT_EQ(sub.contacts[0].age, 0.3f);
    EXPECT_EQ(sub.contacts[0].kind, 2);
    leaveSubmarine(*world, false);
    EXPECT_FALSE(readSubmarineHud(*world, sub));
}
