// The seaplane's voxel hull and collision shape.
#include <iterator>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "aircraft/FlightModel.h"
#include "aircraft/SeaplaneModel.h"
#include "support/shape_rounding.h"
#include "voxel/Materials.h"
#include "voxel/VoxelModel.h"

namespace {

// The cell holding a point of the aircraft's local frame (the grid is centred on it).
const Voxel& cellAt(const VoxelModel& m, const glm::vec3& p) {
    const glm::vec3 cell = p / m.voxelSize + 0.5f * glm::vec3(float(m.nx), float(m.ny), float(m.nz));
    return m.voxels[size_t(m.index(int(cell.x), int(cell.y), int(cell.z)))];
}

TEST(SeaplaneModel, TheHullFillsItsGridLeavesRoomForThePilotAndIsTheSameEveryTime) {
    const AircraftParams& row = aircraftType(0);
    VoxelModel model;
    buildSeaplaneModel(model, row);
    EXPECT_EQ(model.nx, 146);
    EXPECT_EQ(model.ny, 40);
    EXPECT_EQ(model.nz, 104);
    EXPECT_FLOAT_EQ(model.voxelSize, 0.1f);
    EXPECT_FALSE(model.hasSolidNear(row.eyePoint, 2.5f));

    // Spot checks of the pieces: the floats' bottoms, the wing, the seat's cloth, the fin.
    struct Spot {
        glm::vec3 point;
        uint8_t material;
    };
    const Spot spots[] = {
        {{row.floatOffsetX, row.floatBottomY + 0.2f, 0.5f}, MatMetal},
        {{-row.floatOffsetX, row.floatBottomY + 0.2f, 0.5f}, MatMetal},
        {{5.0f, 1.1f, 0.5f}, MatMetal},
        {{-0.3f, -0.25f, 0.45f}, MatCloth},
        {{0.0f, 1.0f, -4.9f}, MatMetal},
        {{0.0f, 0.0f, 0.0f}, MatEmpty},                 // the cabin is hollow
        {{2.0f, 1.1f, -0.3f}, MatEmpty},                // the flap cut-out
        {{row.floatOffsetX, -1.9f, -2.7f}, MatEmpty},   // the stern rises off the keel
    };
    for (const Spot& spot : spots)
        EXPECT_EQ(cellAt(model, spot.point).material, spot.material)
            << spot.point.x << " " << spot.point.y << " " << spot.point.z;

    VoxelModel again;
    buildSeaplaneModel(again, row);
    EXPECT_TRUE(model.voxels == again.voxels);

    AircraftParams wheels = row;
    wheels.hasFloats = 0;
    VoxelModel landplane;
    buildSeaplaneModel(landplane, wheels);
    EXPECT_EQ(cellAt(landplane, spots[0].point).material, MatEmpty);
    EXPECT_LT(landplane.countSolid(), model.countSolid());
}

TEST(SeaplaneModel, TheShapeKeepsItsCentreOfMassLowBetweenTheFloats) {
    AircraftParams row = aircraftType(0);
    const ShapeRef floats = buildSeaplaneShape(row);
    EXPECT_EQ(shapeBoxCount(floats), 7);
    EXPECT_LT(glm::length(shapeCentreOfMass(floats) - glm::vec3(0.0f, -0.45f, 0.4f)), 1e-4f);

    row.floatFrontZ = 4.6f;  // the floats' middle moves the centre of mass with it
    EXPECT_LT(glm::length(shapeCentreOfMass(buildSeaplaneShape(row)) - glm::vec3(0.0f, -0.45f, 0.9f)), 1e-4f);
    row.hasFloats = 0;
    const ShapeRef wheels = buildSeaplaneShape(row);
    EXPECT_EQ(shapeBoxCount(wheels), 5);
    EXPECT_LT(glm::length(shapeCentreOfMass(wheels) - glm::vec3(0.0f, -0.45f, 0.4f)), 1e-4f);
}

// Each box is rounded by min(0.3 x its smallest half extent, 3 cm), the plane's
// own rule: the 6 cm thin tailplane and fin 1.8 cm, every other box 3 cm.
TEST(SeaplaneModel, EachBoxOfTheShapeHasThePlanesOwnConvexRadius) {
    const std::vector<float> roundings = boxRoundings(buildSeaplaneShape(aircraftType(0)));
    // Fuselage, tail boom, wing, tailplane, fin, two floats.
    const float expected[] = {0.03f, 0.03f, 0.03f, 0.018f, 0.018f, 0.03f, 0.03f};
    ASSERT_EQ(roundings.size(), std::size(expected));
    for (size_t i = 0; i < roundings.size(); ++i) EXPECT_NEAR(roundings[i], expected[i], 1e-6f) << "box " << i;
}

}  // namespace
