// The vehicles' voxel models.
#include <gtest/gtest.h>

#include "vehicles/VehicleModels.h"
#include "vehicles/VehicleKinds.h"
#include "vehicles/VehicleTypes.h"
#include "voxel/Materials.h"

using namespace vehicles;

TEST(VehicleModels, TankHull) {
    VoxelModel hull;
    buildTankHullModel(hull);
    ASSERT_EQ(hull.nx, 28);
    ASSERT_EQ(hull.ny, 9);
    ASSERT_EQ(hull.nz, 58);
    EXPECT_FLOAT_EQ(hull.voxelSize, 0.1f);
    for (int z = 0; z < 58; ++z)
        for (int x = 0; x < 28; ++x) EXPECT_FALSE(hull.solidAt(x, 0, z)) << "row 0 stays empty";
    // The hull rows shorten toward the front by two voxels a row above row 3.
    const int lastZ[] = {55, 55, 53, 51, 49};  // rows 2..6 at x = 10
    for (int y = 2; y <= 6; ++y) {
        EXPECT_TRUE(hull.solidAt(10, y, lastZ[y - 2])) << y;
        EXPECT_FALSE(hull.solidAt(10, y, lastZ[y - 2] + 1)) << y;
    }
    // Mirror symmetry about the middle of x, except the shading; every cell is metal.
    for (int z = 0; z < 58; ++z)
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 14; ++x) {
                EXPECT_EQ(hull.solidAt(x, y, z), hull.solidAt(27 - x, y, z)) << x << " " << y << " " << z;
                if (hull.solidAt(x, y, z)) {
                    EXPECT_EQ(hull.voxels[size_t(hull.index(x, y, z))].material, MatMetal);
                }
            }
    // The white cross on both sides.
    EXPECT_EQ(hull.voxels[size_t(hull.index(3, 4, 29))].r, 216);
    EXPECT_EQ(hull.voxels[size_t(hull.index(24, 4, 29))].r, 216);
}

TEST(VehicleModels, TankTurretAndGun) {
    VoxelModel turret;
    buildTankTurretModel(turret);
    ASSERT_EQ(turret.nx, 16);
    ASSERT_EQ(turret.ny, 6);
    ASSERT_EQ(turret.nz, 18);
    // Four full rows, then two without the outer ring.
    EXPECT_EQ(turret.countSolid(), 4 * 16 * 18 + 2 * 14 * 16);
    EXPECT_TRUE(turret.solidAt(0, 3, 0));
    EXPECT_FALSE(turret.solidAt(0, 4, 5));
    EXPECT_FALSE(turret.solidAt(5, 5, 17));
    EXPECT_TRUE(turret.solidAt(1, 5, 1));
    // The hatch is flat; the rest of the top row is shaded.
    const Voxel& hatch = turret.voxels[size_t(turret.index(10, 5, 5))];
    EXPECT_EQ(hatch.r, turret.voxels[size_t(turret.index(12, 5, 7))].r);
    EXPECT_NEAR(hatch.r / 255.0f, 0.154f, 0.006f);
    EXPECT_GE(turret.voxels[size_t(turret.index(13, 5, 5))].r, 255 * 0.27f - 1.0f) << "olive, 0.9..1 of 0.3";

    VoxelModel gun;
    buildTankBarrelModel(gun);
    ASSERT_EQ(gun.nx, 4);
    ASSERT_EQ(gun.ny, 4);
    ASSERT_EQ(gun.nz, 34);
    EXPECT_EQ(gun.countSolid(), 30 * 4 + 4 * 12);
    for (int z : {0, 29}) {
        EXPECT_TRUE(gun.solidAt(1, 2, z)) << "the tube";
        EXPECT_FALSE(gun.solidAt(0, 0, z));
    }
    for (int z : {30, 33}) {
        EXPECT_FALSE(gun.solidAt(1, 2, z)) << "the open bore";
        EXPECT_TRUE(gun.solidAt(0, 0, z)) << "the muzzle brake";
        EXPECT_TRUE(gun.solidAt(3, 1, z));
    }
}

TEST(VehicleModels, BoxBodiesCentreOnTheOrigin) {
    for (int type = 0; type < kCarTypeCount; ++type) {
        VoxelModel body;
        const std::vector<BodyBox> boxes = carBodyBoxes(type, true);
        buildBoxBodyModel(body, boxes, carPaints[1], 7u);
        EXPECT_EQ(body.nx % 2, 0) << type;
        EXPECT_EQ(body.nz % 2, 0) << type;
        EXPECT_GT(body.countSolid(), 0) << type;
        // The grid spans every box: its half size reaches each box's far face.
        for (const BodyBox& b : boxes) {
            EXPECT_GE(body.nx * body.voxelSize * 0.5f + 1e-4f, std::abs(b.centre.x) + b.halfExtents.x) << type;
            EXPECT_GE(body.nz * body.voxelSize * 0.5f + 1e-4f, std::abs(b.centre.z) + b.halfExtents.z) << type;
        }
        // Mirror symmetry on x.
        for (int z = 0; z < body.nz; ++z)
            for (int y = 0; y < body.ny; ++y)
                for (int x = 0; x < body.nx / 2; ++x)
                    ASSERT_EQ(body.solidAt(x, y, z), body.solidAt(body.nx - 1 - x, y, z)) << type;
    }
}
