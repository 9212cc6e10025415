// Weapon models: the size of each of the 30 built-in designs, determinism and closed
// meshes, the placeholder past the built-in ids, the definition hook, and spot
// checks of the shapes players see (muzzles, the unloaded launcher, the spinning
// cluster apart from its housing).
#include <gtest/gtest.h>

#include "mesh_check.h"
#include "voxel/Materials.h"
#include "voxel/WeaponModels.h"

namespace {

struct Design {
    int id;
    int nx, ny, nz;
    float voxelSize;
};

// Id, grid and voxel size of every built-in design.
const Design kDesigns[kBuiltinWeaponModelCount] = {
    {0, 4, 12, 20, 0.012f},   {1, 4, 10, 50, 0.012f},  {2, 4, 14, 54, 0.012f},   {3, 4, 16, 66, 0.012f},
    {4, 6, 14, 50, 0.012f},   {5, 6, 14, 52, 0.012f},  {6, 5, 12, 86, 0.012f},   {7, 10, 18, 62, 0.012f},
    {8, 11, 11, 72, 0.012f},  {9, 9, 21, 64, 0.012f},  {10, 7, 12, 58, 0.012f},  {11, 12, 16, 70, 0.012f},
    {12, 40, 10, 56, 0.012f}, {13, 9, 9, 26, 0.012f},  {14, 6, 11, 60, 0.012f},  {15, 3, 5, 26, 0.012f},
    {16, 12, 4, 12, 0.02f},   {17, 6, 14, 60, 0.012f}, {18, 8, 16, 42, 0.012f},  {19, 8, 14, 40, 0.012f},
    {20, 6, 14, 52, 0.012f},  {21, 6, 14, 50, 0.012f}, {22, 8, 9, 12, 0.012f},   {23, 10, 17, 90, 0.012f},
    {24, 22, 22, 104, 0.012f}, {25, 4, 4, 112, 0.016f}, {26, 8, 25, 8, 0.0095f}, {27, 36, 36, 6, 0.007f},
    {28, 14, 56, 14, 0.007f}, {29, 3, 13, 62, 0.012f},
};

// Starts from a default model, so the size, the cells and the voxel size seen by the tests are
// whatever the builder set.
VoxelModel weapon(int id) {
    VoxelModel m;
    buildWeaponTypeModel(m, id);
    return m;
}

// The index is not range-checked, so the coordinates must lie inside the grid. The result refers
// into m, which must therefore be a named model that outlives it, not a temporary.
const Voxel& at(const VoxelModel& m, int x, int y, int z) { return m.voxels[size_t(m.index(x, y, z))]; }

// Counts solid cells in the layers z0 to z1, both ends included; each true from solidAt adds 1.
int solidInZ(const VoxelModel& m, int z0, int z1) {
    int n = 0;
    for (int z = z0; z <= z1; ++z)
        for (int y = 0; y < m.ny; ++y)
            for (int x = 0; x < m.nx; ++x) n += m.solidAt(x, y, z);
    return n;
}

// A custom definition's model, as the weapon registry would hand it over.
const VoxelModel* customRifle(int id) {
    // Static because the caller receives a pointer: the model has to outlive the call. It is built
    // once, on the first lookup.
    static const VoxelModel model = [] {
        VoxelModel m;
        // Setting the size before init is fine because init resets the cells but keeps voxelSize.
        m.voxelSize = 0.02f;
        m.init(2, 3, 4);
        m.setVoxel(1, 2, 3, MatWood, {0.5f, 0.4f, 0.3f});
        return m;
    }();
    // A null result means there is no definition for that id, and the builder then falls back to
    // its own design.
    return id == 2 ? &model : nullptr;
}

} // namespace

TEST(WeaponModels, AllThirtyDesignsHaveTheirSizeAndMeshClosed) {
    std::vector<MeshVertex> verts;
    std::vector<uint32_t> idx;
    for (const Design& d : kDesigns) {
        SCOPED_TRACE(d.id);
        VoxelModel m;
        m.init(3, 3, 3);
        // The model starts with a stray skin cell and the wrong size, so a builder that failed to
        // clear its target would differ from the clean build compared below.
        m.setVoxel(1, 1, 1, MatSkin, {1, 1, 1});
        buildWeaponTypeModel(m, d.id);
        EXPECT_EQ(m.nx, d.nx);
        EXPECT_EQ(m.ny, d.ny);
        EXPECT_EQ(m.nz, d.nz);
        EXPECT_FLOAT_EQ(m.voxelSize, d.voxelSize);
        ASSERT_EQ(m.voxels.size(), size_t(d.nx * d.ny * d.nz));
        EXPECT_GT(m.countSolid(), 20);
        for (const Voxel& v : m.voxels) ASSERT_LT(v.material, MaterialCount);
        EXPECT_EQ(weapon(d.id).voxels, m.voxels) << "pure in its id";
        // Something sits at the muzzle or tip end and something at the far end.
        EXPECT_GT(solidInZ(m, 0, m.nz / 4), 0);
        // Integer division picks the end layers: with nz = 6 the front check covers z 0 to 1 and
        // this one z 4 to 5.
        EXPECT_GT(solidInZ(m, 3 * m.nz / 4, m.nz - 1), 0);
        m.buildMesh(verts, idx);
        // Each exposed face brings its own four vertices, neither shared nor merged. Both vectors
        // are reused from design to design, so the count also requires buildMesh to replace their
        // old contents.
        EXPECT_EQ(verts.size(), meshcheck::exposedFaces(m) * 4);
        EXPECT_TRUE(meshcheck::isClosed(m, verts, idx));
    }
}

TEST(WeaponModels, IdsPastTheBuiltInsGiveOneEmptyCell) {
    // The built-in ids run from 0 to 29, so 30 is the first one past them; -1 covers the lower
    // side.
    for (const int id : {30, 93, 1000, -1}) {
        const VoxelModel m = weapon(id);
        // The placeholder is a grid of one empty cell and not of zero cells, so its dimensions
        // stay positive.
        EXPECT_EQ(m.nx * m.ny * m.nz, 1) << id;
        EXPECT_FLOAT_EQ(m.voxelSize, 0.012f);
        EXPECT_EQ(m.countSolid(), 0);
    }
}

TEST(WeaponModels, ALoadedDefinitionReplacesTheBuiltInLook) {
    setWeaponModelLookup(customRifle);
    const VoxelModel rifle = weapon(2), pistol = weapon(0);
    // The hook is global state. Both models are already built, so it is cleared before the checks
    // and cannot leak into later tests, which expect the built-in designs.
    setWeaponModelLookup(nullptr);
    EXPECT_EQ(rifle.nx, 2);
    EXPECT_FLOAT_EQ(rifle.voxelSize, 0.02f);
    EXPECT_EQ(rifle.countSolid(), 1);
    EXPECT_EQ(pistol.nz, 20) << "ids without a definition keep their design";
    EXPECT_EQ(weapon(2).nz, 54) << "no hook, built-in rifle";
}

TEST(WeaponModels, MuzzlesAndCutsAreOpen) {
    const VoxelModel pistol = weapon(0);
    // The muzzle is at z = 0. The pistol is 4 cells wide, so x = 1 and 2 are its middle columns;
    // the opening is one cell deep at (1, 8), where z = 1 is solid again.
    EXPECT_FALSE(pistol.solidAt(1, 8, 0));
    EXPECT_FALSE(pistol.solidAt(2, 9, 0));
    EXPECT_TRUE(pistol.solidAt(0, 8, 0));
    EXPECT_TRUE(pistol.solidAt(1, 8, 1));
    const VoxelModel shotgun = weapon(10);
    EXPECT_FALSE(shotgun.solidAt(1, 8, 0));
    EXPECT_FALSE(shotgun.solidAt(5, 9, 0));
    const VoxelModel knives = weapon(15);
    EXPECT_FALSE(knives.solidAt(1, 3, 0)) << "point cut";
    EXPECT_EQ(at(knives, 1, 1, 5).material, MatMetal);
    const VoxelModel railgun = weapon(17);
    // The same slice, z = 3, is probed twice: empty in the middle and solid at the side, which
    // tells a ring from a filled block.
    EXPECT_FALSE(railgun.solidAt(2, 9, 3)) << "coil bore";
    EXPECT_TRUE(railgun.solidAt(0, 6, 3)) << "coil";
}

TEST(WeaponModels, MaterialsOfTheDesigns) {
    struct Probe { int id; int x, y, z; uint8_t material; };
    // Each row is a design id, a cell and the material expected there. The cells must lie within
    // the sizes in kDesigns, since the lookup is not range-checked.
    const Probe probes[] = {
        {1, 1, 5, 10, MatWood},   {2, 1, 8, 45, MatWood},   {6, 2, 10, 0, MatMetal},  {6, 2, 6, 70, MatCloth},
        {8, 5, 5, 10, MatWood},   {8, 5, 5, 60, MatCloth},  {8, 5, 10, 6, MatMetal},  {13, 4, 4, 20, MatGlass},
        {13, 4, 4, 1, MatCloth},  {22, 3, 3, 3, MatSkin},   {25, 1, 1, 50, MatWood},  {26, 3, 5, 3, MatPaint},
        {28, 6, 7, 6, MatStone},  {29, 1, 11, 20, MatMetal}, {29, 1, 7, 50, MatCloth}, {9, 4, 10, 30, MatWood},
    };
    for (const Probe& p : probes) {
        const VoxelModel m = weapon(p.id);
        EXPECT_EQ(at(m, p.x, p.y, p.z).material, p.material) << "design " << p.id << " at " << p.x << "," << p.y << "," << p.z;
    }
    // The katana's edge is its lowest blade cell, unshaded.
    const VoxelModel katana = weapon(6);
    const Voxel& edge = at(katana, 2, 4, 30); // e = 0, p = 3 at z = 30
    // The empty cell just below proves that y = 4 is the lowest blade cell at this z.
    EXPECT_FALSE(katana.solidAt(2, 3, 30));
    // With no shade applied the byte is exact: 0.93 * 255 = 237.15, cut to 237. A shade factor
    // below 1 would also pull the blue byte under 255.
    EXPECT_EQ(edge.r, uint8_t(0.93f * 255.0f));
    EXPECT_EQ(edge.b, 255);
}

TEST(WeaponModels, LaunchersAndTheRotaryGunParts) {
    VoxelModel unloaded, loaded;
    buildRpgLauncherModel(unloaded, false);
    buildRpgLauncherModel(loaded, true);
    // The first 20 layers hold nothing but the rocket, so they tell the two variants apart: empty
    // when unloaded, well filled when loaded.
    EXPECT_EQ(solidInZ(unloaded, 0, 19), 0) << "no rocket in the muzzle";
    EXPECT_GT(solidInZ(loaded, 0, 19), 100);
    EXPECT_EQ(weapon(23).voxels, loaded.voxels);
    EXPECT_FALSE(unloaded.solidAt(5, 10, 60)) << "the tube is hollow";

    VoxelModel javelin;
    buildJavelinLauncherModel(javelin);
    EXPECT_EQ(weapon(24).voxels, javelin.voxels);
    EXPECT_FALSE(javelin.solidAt(15, 10, 50)) << "the tube is hollow";
    EXPECT_EQ(at(javelin, 4, 14, 43).material, MatGlass);

    VoxelModel cluster, housing;
    buildMinigunPartModel(cluster, true);
    buildMinigunPartModel(housing, false);
    // Both parts must use the same grid so that they line up when drawn together, and so that one
    // cell index means the same place in both further down.
    EXPECT_EQ(glm::ivec3(cluster.nx, cluster.ny, cluster.nz), glm::ivec3(housing.nx, housing.ny, housing.nz));
    // Six (x, y) positions in a ring around (6, 9), listed in order round it: offsets (3, 0), (2,
    // 3), (-2, 3), (-3, 0), (-2, -3) and (2, -3).
    const int barrels[6][2] = {{9, 9}, {8, 12}, {4, 12}, {3, 9}, {4, 6}, {8, 6}};
    for (const auto& b : barrels) EXPECT_TRUE(cluster.solidAt(b[0], b[1], 10)) << b[0] << "," << b[1];
    EXPECT_EQ(solidInZ(cluster, 41, 69), 0) << "the cluster stops at the housing";
    // The housing must stay clear of layers 0 to 39 and the cluster of 41 to 69. Layer 40 is in
    // neither range, so both parts may have cells there.
    EXPECT_EQ(solidInZ(housing, 0, 39), 0) << "the housing leaves the cluster free to spin";
    // The rotary gun's design is both parts in one grid.
    const VoxelModel minigun = weapon(11);
    for (size_t i = 0; i < minigun.voxels.size(); ++i) {
        const bool either = cluster.voxels[i].solid() || housing.voxels[i].solid();
        // The union is checked in both directions: the combined design may neither miss a cell of
        // a part nor add one of its own. The assert stops at the first mismatch, since the grid
        // has 12 * 16 * 70 = 13440 cells.
        ASSERT_EQ(minigun.voxels[i].solid(), either) << i;
    }
}
