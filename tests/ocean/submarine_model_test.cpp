// The submarine's voxel model and collision shape: the openings that let the
// cabin be seen and the ducts be looked through, the cabin sphere kept clear,
// and the shape's centre of mass.
#include <cmath>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "ocean/SubmarineModel.h"
#include "support/shape_rounding.h"
#include "voxel/VoxelModel.h"

namespace {

class SubmarineModel : public ::testing::Test {
protected:
    static void SetUpTestSuite() { buildSubmarineModel(model()); }
    static VoxelModel& model() {
        static VoxelModel m;
        return m;
    }
    // The cell whose centre is nearest the hull-space point.
    static glm::ivec3 cellAt(const glm::vec3& p) {
        const glm::vec3 f = (p - kSubmarineModelCorner) / model().voxelSize - 0.5f;
        return glm::ivec3(int(std::lround(f.x)), int(std::lround(f.y)), int(std::lround(f.z)));
    }
    static glm::vec3 centreOf(int i, int j, int k) {
        return kSubmarineModelCorner + model().voxelSize * glm::vec3(i + 0.5f, j + 0.5f, k + 0.5f);
    }
    static bool solid(const glm::vec3& p) {
        const glm::ivec3 c = cellAt(p);
        return model().solidAt(c.x, c.y, c.z);
    }
};

}  // namespace

TEST_F(SubmarineModel, TheGridIsFiftyByFiftyFourByNinetyTwoCellsOfSixCentimetres) {
    EXPECT_EQ(model().nx, 50);
    EXPECT_EQ(model().ny, 54);
    EXPECT_EQ(model().nz, 92);
    EXPECT_FLOAT_EQ(model().voxelSize, 0.06f);
    EXPECT_GT(model().countSolid(), 10000);
    VoxelModel again;
    buildSubmarineModel(again);
    EXPECT_EQ(again.voxels, model().voxels);
}

// Walking in from outside along a line, every cell on the way is empty until the furniture.
TEST_F(SubmarineModel, TheViewportAndSidePortsLookIntoTheCabin) {
    struct Sight { const char* name; glm::vec3 from, to; };
    const Sight sights[] = {
        {"bow viewport", {0.0f, 0.04f, 2.3f}, {0.0f, 0.04f, 1.6f}},
        {"port side port", {1.1f, 0.12f, 1.1f}, {0.8f, 0.12f, 1.1f}},
        {"starboard side port", {-1.1f, 0.12f, 1.1f}, {-0.8f, 0.12f, 1.1f}},
        {"top hatch", {0.0f, 1.1f, 1.15f}, {0.0f, 0.85f, 1.15f}},
    };
    for (const Sight& s : sights)
        for (float t = 0.0f; t <= 1.0f; t += 0.05f)
            EXPECT_FALSE(solid(glm::mix(s.from, s.to, t))) << s.name << " at " << t;
    // Through the viewport the seat and the console are there to be seen.
    EXPECT_TRUE(solid({0.0f, -0.45f, 0.75f}));
    EXPECT_TRUE(solid({0.0f, -0.45f, 1.7f}));
    // Beside the openings the shell is whole.
    EXPECT_TRUE(solid({0.0f, -0.9f, 1.5f}));
    EXPECT_TRUE(solid({0.0f, 0.0f, 1.15f - 1.0f}));
}

TEST_F(SubmarineModel, TheSideDuctBoresAreOpenFromEndToEnd) {
    for (const float s : {-1.0f, 1.0f}) {
        for (float z = -1.36f; z <= -0.74f; z += 0.02f) EXPECT_FALSE(solid({0.92f * s, 0.37f, z})) << s << " z " << z;
        EXPECT_TRUE(solid({0.78f * s, 0.37f, -1.05f})) << s;  // the duct's wall
    }
}

TEST_F(SubmarineModel, NothingButTheShellAndFurnitureFillsTheCabinSphere) {
    const VoxelModel& m = model();
    int cabinCells = 0;
    for (int k = 0; k < m.nz; ++k)
        for (int j = 0; j < m.ny; ++j)
            for (int i = 0; i < m.nx; ++i) {
                const glm::vec3 c = centreOf(i, j, k);
                const float r = glm::length(c - kSubmarineCabinCentre);
                // Between the furniture and the shell only the harpoon mount under the floor reaches in.
                if (r >= 0.91f && r < 0.92f && c.y > -0.8f) {
                    EXPECT_FALSE(m.solidAt(i, j, k)) << "gap at " << i << "," << j << "," << k;
                }
                if (r < 0.91f && m.solidAt(i, j, k)) ++cabinCells;
            }
    EXPECT_GT(cabinCells, 0);
    // The cabin's air: above the floor and beside the seat nothing stands.
    EXPECT_FALSE(solid({0.0f, 0.3f, 1.1f}));
    EXPECT_FALSE(solid({0.4f, 0.0f, 0.8f}));
}

TEST(SubmarineShape, ItsCentreOfMassSitsLowAndForwardOfTheHullOrigin) {
    const ShapeRef shape = makeSubmarineShape();
    ASSERT_TRUE(shape);
    EXPECT_EQ(shapeBoxCount(shape), 6);
    const glm::vec3 com = shapeCentreOfMass(shape);
    EXPECT_NEAR(com.x, 0.0f, 1e-4f);
    EXPECT_NEAR(com.y, -0.45f, 1e-4f);
    EXPECT_NEAR(com.z, 0.1f, 1e-4f);
}

// Every box of the hull, the 5 cm keel plate too, is rounded by 3 cm.
TEST(SubmarineShape, EveryBoxIsRoundedByThreeCentimetres) {
    const std::vector<float> roundings = boxRoundings(makeSubmarineShape());
    ASSERT_EQ(roundings.size(), 6u);
    for (size_t i = 0; i < roundings.size(); ++i) EXPECT_FLOAT_EQ(roundings[i], 0.03f) << "box " << i;
}
