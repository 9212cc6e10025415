// Prop, furniture and projectile builders: sizes, determinism, the shapes the game
// relies on, and that every model meshes to a closed, non-empty surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "mesh_check.h"
#include "voxel/Materials.h"
#include "voxel/PropModels.h"

namespace {

// Checks the prop builders at two levels. A table pairs builder calls, each wrapped to take only
// the model, with the grid and cell size they must produce, and one test runs every row through
// the same steps: build over a used model, build again into a fresh one, then mesh. The other
// tests call one or two builders directly with fixed arguments and probe chosen cells, so they
// depend on the exact coordinates at which a builder places its parts. Cells are reached through
// index(x, y, z) into the flat voxel array, with y as the height.
struct Builder {
    const char* name;
    std::function<void(VoxelModel&)> build;
    int nx, ny, nz;
    float voxelSize;
};

const std::vector<Builder>& builders() {
    // Built on the first call and kept, so the returned reference stays valid. Where a builder
    // takes its dimensions as arguments, as the crate and pillar do, the expected size must be
    // changed together with the call.
    static const std::vector<Builder> list = {
        {"explosive barrel", [](VoxelModel& m) { buildExplosiveBarrelModel(m, 3); }, 12, 18, 12, 0.05f},
        {"wooden crate", [](VoxelModel& m) { buildWoodenCrateModel(m, 10, 0.06f, 3); }, 10, 10, 10, 0.06f},
        {"stone pillar", [](VoxelModel& m) { buildStonePillarModel(m, 12, 60, 0.05f, 3); }, 12, 60, 12, 0.05f},
        {"ammo box", [](VoxelModel& m) { buildAmmoBoxModel(m); }, 10, 7, 6, 0.04f},
        {"chemical drum", [](VoxelModel& m) { buildChemicalDrumModel(m, 3); }, 11, 16, 11, 0.05f},
        {"sofa", [](VoxelModel& m) { buildSofaModel(m, 3); }, 36, 16, 17, 0.05f},
        {"desk", [](VoxelModel& m) { buildDeskModel(m, 3); }, 24, 17, 14, 0.05f},
        {"mattress", [](VoxelModel& m) { buildMattressModel(m, 3); }, 38, 4, 18, 0.05f},
        {"gold bars", [](VoxelModel& m) { buildGoldBarsModel(m, 3); }, 12, 6, 8, 0.04f},
        {"fuel pump", [](VoxelModel& m) { buildFuelPumpModel(m); }, 10, 30, 7, 0.05f},
        {"helicopter", [](VoxelModel& m) { buildHelicopterModel(m, {0.3f, 0.35f, 0.25f}, false); }, 16, 13, 56, 0.12f},
        {"armed helicopter", [](VoxelModel& m) { buildHelicopterModel(m, {0.3f, 0.35f, 0.25f}, true); }, 22, 13, 56, 0.12f},
        {"crossbow bolt", [](VoxelModel& m) { buildCrossbowBoltModel(m); }, 2, 2, 30, 0.015f},
        {"magazine", [](VoxelModel& m) { buildMagazineModel(m); }, 3, 9, 4, 0.012f},
        {"saw blade", [](VoxelModel& m) { buildSawBladeModel(m); }, 1, 15, 15, 0.02f},
        {"rpg rocket", [](VoxelModel& m) { buildRpgRocketModel(m); }, 14, 14, 52, 0.012f},
        {"rpg warhead", [](VoxelModel& m) { buildRpgWarheadModel(m); }, 10, 10, 20, 0.012f},
        {"javelin missile", [](VoxelModel& m) { buildJavelinMissileModel(m); }, 16, 16, 56, 0.02f},
    };
    return list;
}

// Counts cells, not rows: each solid cell in the horizontal layer y adds 1, so a full 12 x 12
// layer gives 144.
int solidRowsAt(const VoxelModel& m, int y) {
    int n = 0;
    for (int z = 0; z < m.nz; ++z)
        for (int x = 0; x < m.nx; ++x) n += m.solidAt(x, y, z);
    return n;
}

} // namespace

TEST(PropModels, SizesDeterminismAndClosedMeshes) {
    for (const Builder& b : builders()) {
        SCOPED_TRACE(b.name);
        VoxelModel m;
        m.init(3, 3, 3);
        m.setVoxel(1, 1, 1, 1, {1, 1, 1}); // a builder must replace whatever was there
        b.build(m);
        EXPECT_EQ(m.nx, b.nx);
        EXPECT_EQ(m.ny, b.ny);
        EXPECT_EQ(m.nz, b.nz);
        EXPECT_FLOAT_EQ(m.voxelSize, b.voxelSize);
        // An ASSERT here ends the whole test, so the builders later in the table are not tried
        // after a wrong cell count. The barrel, for instance, must hold 12 * 18 * 12 = 2592 cells.
        ASSERT_EQ(m.voxels.size(), size_t(b.nx * b.ny * b.nz));
        for (const Voxel& v : m.voxels) ASSERT_LT(v.material, MaterialCount);

        // This model starts out default-constructed while the first held an old 3 x 3 x 3 grid, so
        // equal cells also show that the result does not depend on the model's earlier contents.
        VoxelModel again;
        b.build(again);
        EXPECT_EQ(again.voxels, m.voxels) << "same arguments, same cells";

        std::vector<MeshVertex> verts;
        std::vector<uint32_t> idx;
        m.buildMesh(verts, idx);
        EXPECT_GT(idx.size(), 0u);
        // Four vertices per exposed face means that neighbouring faces do not share corners. A
        // lone solid cell would have 6 faces and 24 vertices.
        EXPECT_EQ(verts.size(), meshcheck::exposedFaces(m) * 4);
        EXPECT_TRUE(meshcheck::isClosed(m, verts, idx));
    }
}

TEST(PropModels, SeedsChangeOnlyTheShadingOfBarrelsAndDrums) {
    for (const auto& build : {std::function<void(VoxelModel&, int)>(buildExplosiveBarrelModel),
                              std::function<void(VoxelModel&, int)>(buildChemicalDrumModel)}) {
        VoxelModel a, b;
        build(a, 1);
        build(b, 2);
        int colourDiffs = 0;
        for (size_t i = 0; i < a.voxels.size(); ++i) {
            // Empty cells are compared too, so this pins the shape as well as the materials. Once
            // it holds, any inequality counted on the next line must come from the rest of the
            // voxel.
            ASSERT_EQ(a.voxels[i].material, b.voxels[i].material);
            colourDiffs += !(a.voxels[i] == b.voxels[i]);
        }
        EXPECT_GT(colourDiffs, 0);
    }
}

TEST(PropModels, BarrelRowsAndStripes) {
    VoxelModel m;
    buildExplosiveBarrelModel(m, 11);
    // Every row is the same disc of radius 5.9.
    for (int y = 0; y < 18; ++y) EXPECT_EQ(solidRowsAt(m, y), solidRowsAt(m, 0));
    // The hazard band holds both yellow and black cells.
    int yellow = 0, black = 0;
    for (int z = 0; z < 12; ++z)
        for (int x = 0; x < 12; ++x) {
            // Empty cells are skipped because one with a green value of 0 would be counted as
            // black.
            if (!m.solidAt(x, 8, z)) continue;
            const Voxel& v = m.voxels[size_t(m.index(x, 8, z))];
            // Green alone tells the two paints apart. Values from 40 to 150 count as neither,
            // which leaves room for shading.
            yellow += v.g > 150;
            black += v.g < 40;
        }
    EXPECT_GT(yellow, 0);
    EXPECT_GT(black, 0);
}

TEST(PropModels, CrateShells) {
    VoxelModel m;
    // The shell is two cells thick: layers 0 and 1 from one side and n - 2 and n - 1 from the
    // other. At n = 4 these meet and leave no hollow; at n = 6 layers 2 and 3 stay empty on each
    // axis, a hollow of 2 * 2 * 2 = 8 cells.
    buildWoodenCrateModel(m, 4, 0.05f, 1);
    EXPECT_EQ(m.countSolid(), 64) << "n = 4: every cell is within one of a face";
    buildWoodenCrateModel(m, 6, 0.05f, 1);
    EXPECT_EQ(m.countSolid(), 216 - 8);
    for (int z = 2; z <= 3; ++z)
        for (int y = 2; y <= 3; ++y)
            for (int x = 2; x <= 3; ++x) EXPECT_FALSE(m.solidAt(x, y, z));
    for (const Voxel& v : m.voxels) {
        if (v.solid()) { EXPECT_EQ(v.material, MatWood); }
    }
}

TEST(PropModels, PillarCourseRowsAreDarker) {
    VoxelModel m;
    buildStonePillarModel(m, 12, 60, 0.05f, 7);
    // Averages red over all 144 cells of a row, so that the shading of single blocks evens out
    // before rows are compared.
    auto rowMean = [&m](int y) {
        double sum = 0;
        for (int z = 0; z < 12; ++z)
            for (int x = 0; x < 12; ++x) sum += m.voxels[size_t(m.index(x, y, z))].r;
        return sum / 144.0;
    };
    // Every sixth row starts a course and must be over a tenth darker than the row above: if row 1
    // averages 100, row 0 must stay below 90. The last pair is 54 and 55, still inside the 60
    // rows.
    for (int y = 0; y < 60; y += 6) EXPECT_LT(rowMean(y), 0.9 * rowMean(y + 1)) << y;
    // The shading comes in 2 x 2 x 2 blocks.
    EXPECT_EQ(m.voxels[size_t(m.index(2, 1, 4))], m.voxels[size_t(m.index(3, 1, 5))]);
}

TEST(PropModels, HelicopterWidths) {
    VoxelModel m;
    buildHelicopterModel(m, {0.5f, 0.5f, 0.5f}, false);
    for (int z = 0; z < m.nz; ++z)
        for (int y = 0; y < m.ny; ++y)
            for (int x = 0; x < m.nx; ++x) {
                // 7.5 is the middle of cells 0 to 15, so solid cells may only lie at x 2 to 13.
                if (m.solidAt(x, y, z)) { EXPECT_LE(std::fabs(x - 7.5f), 6.0f); }
            }
    buildHelicopterModel(m, {0.5f, 0.5f, 0.5f}, true);
    EXPECT_EQ(m.nx, 22);
    bool wideCell = false;
    // The grid is now 22 wide with its middle at 10.5. A cell more than 6 away has x of at most 4
    // or at least 17, outside the width allowed to the unarmed body.
    for (int z = 0; z < m.nz; ++z)
        for (int y = 0; y < m.ny; ++y)
            for (int x = 0; x < m.nx; ++x) wideCell |= m.solidAt(x, y, z) && std::fabs(x - 10.5f) > 6.0f;
    EXPECT_TRUE(wideCell) << "the armed version carries wings and pods";
    // The canopy is glass.
    EXPECT_EQ(m.voxels[size_t(m.index(10, 8, 50))].material, MatGlass);
}

TEST(PropModels, SofaLooksFollowTheSeedOnly) {
    VoxelModel a, b;
    buildSofaModel(a, 42);
    buildSofaModel(b, 42);
    EXPECT_EQ(a.voxels, b.voxels);
    // Different seeds pick among four covers and move the worn patches.
    int differentCovers = 0;
    VoxelModel ref;
    buildSofaModel(ref, 0);
    for (int seed = 1; seed < 12; ++seed) {
        buildSofaModel(b, seed);
        // A red difference above 20 is taken as another cover, so that slight shading does not
        // count. One of the eleven seeds differing from seed 0 is enough.
        differentCovers += std::abs(int(b.voxels[size_t(b.index(10, 3, 8))].r) - int(ref.voxels[size_t(ref.index(10, 3, 8))].r)) > 20;
    }
    EXPECT_GT(differentCovers, 0);
    // The legs are wood; everything else cloth.
    EXPECT_EQ(a.voxels[size_t(a.index(1, 0, 1))].material, MatWood);
    EXPECT_EQ(a.voxels[size_t(a.index(10, 3, 8))].material, MatCloth);
    EXPECT_FALSE(a.solidAt(5, 0, 5));
}

TEST(PropModels, SawBladeHasTwelveTeeth) {
    VoxelModel m;
    buildSawBladeModel(m);
    // Tooth cells stand beyond the plain rim radius. On a 15-cell disc a tooth is a
    // few scattered cells, so count the 30-degree sectors that hold them, and check
    // that none lies in the gap half of its sector.
    std::vector<int> sectors;
    for (int z = 0; z < 15; ++z) {
        for (int y = 0; y < 15; ++y) {
            // The blade is one cell thick in x and centred on y 7, z 7. Cells within 6.4 of the
            // centre belong to the plain disc and are ignored.
            if (!m.solidAt(0, y, z) || std::hypot(float(y - 7), float(z - 7)) <= 6.4f) continue;
            // Adding pi moves the angle from -pi..pi to 0..2 pi, so the sector numbers start at 0.
            // Each sector is 0.5236 rad wide and its tooth fills the first half. A cell at y 8, z
            // 14 has the angle 0.142 + 3.142 = 3.284, which is sector 6 with 0.142 left over,
            // inside the tooth half.
            const float a = std::atan2(float(y - 7), float(z - 7)) + 3.1416f;
            EXPECT_LT(std::fmod(a, 0.5236f), 0.26f);
            const int sector = int(a / 0.5236f);
            if (std::find(sectors.begin(), sectors.end(), sector) == sectors.end()) sectors.push_back(sector);
        }
    }
    EXPECT_EQ(sectors.size(), 12u);
    // The hub is darker than the blade.
    EXPECT_LT(m.voxels[size_t(m.index(0, 7, 7))].r, 100);
}

TEST(PropModels, GoldBarsStackInThreeLayers) {
    VoxelModel m;
    buildGoldBarsModel(m, 5);
    // A bar covers 4 x 6 cells and is two rows high, so rows 0, 2 and 4 are the bottoms of layers
    // with three, two and one bars: 72, 48 and 24 cells. The total below counts each layer twice,
    // giving 288.
    EXPECT_EQ(solidRowsAt(m, 0), 3 * 4 * 6);
    EXPECT_EQ(solidRowsAt(m, 2), 2 * 4 * 6);
    EXPECT_EQ(solidRowsAt(m, 4), 1 * 4 * 6);
    EXPECT_EQ(m.countSolid(), 2 * (3 + 2 + 1) * 4 * 6);
}

TEST(PropModels, MattressIsFullAndStained) {
    VoxelModel m;
    buildMattressModel(m, 9);
    // With every cell solid, the dark count below cannot be raised by empty cells.
    EXPECT_EQ(m.countSolid(), 38 * 4 * 18);
    int dark = 0;
    for (const Voxel& v : m.voxels) dark += v.r < 150;
    EXPECT_GT(dark, 0);
    EXPECT_LT(dark, int(m.voxels.size()) / 2);
}
