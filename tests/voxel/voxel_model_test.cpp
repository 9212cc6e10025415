// The grid record and the material table.
#include <gtest/gtest.h>

#include <cmath>

#include "voxel/Materials.h"
#include "voxel/VoxelModel.h"

TEST(VoxelModel, DefaultIsEmptyWithGameVoxelSize) {
    const VoxelModel m;
    EXPECT_EQ(m.nx, 0);
    EXPECT_EQ(m.ny, 0);
    EXPECT_EQ(m.nz, 0);
    EXPECT_FLOAT_EQ(m.voxelSize, 0.028f);
    EXPECT_EQ(m.countSolid(), 0);
}

TEST(VoxelModel, IndexRunsXThenYThenZ) {
    VoxelModel m;
    m.init(3, 4, 5);
    EXPECT_EQ(m.index(0, 0, 0), 0);
    EXPECT_EQ(m.index(1, 0, 0), 1);
    EXPECT_EQ(m.index(0, 1, 0), 3);
    EXPECT_EQ(m.index(0, 0, 1), 12);
    // The index is x + nx * (y + ny * z), here 2 + 3 * (3 + 4 * 4) = 59, the last of the 60 cells.
    EXPECT_EQ(m.index(2, 3, 4), 59);
    EXPECT_EQ(m.voxels.size(), 60u);
}

TEST(VoxelModel, InitClearsCellsAndKeepsVoxelSize) {
    VoxelModel m;
    m.voxelSize = 0.1f;
    m.init(2, 2, 2);
    m.setVoxel(1, 1, 1, 5, {1, 1, 1});
    // The dimensions are the same as before on purpose: merely resizing the storage would change
    // nothing and leave the painted cell behind.
    m.init(2, 2, 2);
    EXPECT_FLOAT_EQ(m.voxelSize, 0.1f);
    for (const Voxel& v : m.voxels) EXPECT_EQ(v, Voxel{});
}

TEST(VoxelModel, SetVoxelIgnoresCellsOutsideTheGrid) {
    VoxelModel m;
    m.init(3, 2, 4);
    // One step past each of the six faces. Checking just the final index would not be enough: (3,
    // 0, 0) computes to 3, which is the valid cell (0, 1, 0), so each axis needs its own range
    // check.
    const int outside[][3] = {{3, 0, 0}, {-1, 0, 0}, {0, 2, 0}, {0, -1, 0}, {0, 0, 4}, {0, 0, -1}};
    for (const auto& c : outside) m.setVoxel(c[0], c[1], c[2], 7, {1, 1, 1});
    EXPECT_EQ(m.countSolid(), 0);
    // The far corner is the last cell inside, at index 2 + 3 * (1 + 2 * 3) = 23 of 24, which is
    // why it must show up at the back of the storage.
    m.setVoxel(2, 1, 3, 7, {1, 1, 1});
    EXPECT_EQ(m.voxels.back().material, 7);
    EXPECT_EQ(m.countSolid(), 1);
}

TEST(VoxelModel, SetVoxelTruncatesClampedColour) {
    VoxelModel m;
    m.init(1, 1, 1);
    struct Case { float c; uint8_t byte; };
    // Colours are clamped to 0..1 first, then scaled by 255 and cut, not rounded: 0.999 gives
    // 254.745 and stores 254, 0.5 gives 127.5 and stores 127. Without the clamp, 1.2 would scale
    // to 306 and not fit a byte.
    const Case cases[] = {{1.2f, 255}, {-0.3f, 0}, {0.999f, 254}, {1.0f, 255}, {0.5f, 127}, {0.0f, 0}};
    for (const Case& c : cases) {
        m.setVoxel(0, 0, 0, 1, {c.c, c.c, c.c});
        EXPECT_EQ(m.voxels[0].r, c.byte) << c.c;
        EXPECT_EQ(m.voxels[0].g, c.byte) << c.c;
        EXPECT_EQ(m.voxels[0].b, c.byte) << c.c;
    }
    // NaN fails ordinary comparisons and converting it to an integer is undefined, so the clamp
    // has to turn it into 0 before the conversion.
    m.setVoxel(0, 0, 0, 1, {std::nanf(""), 0.5f, 2.0f});
    EXPECT_EQ(m.voxels[0].r, 0);
}

TEST(VoxelModel, MaterialZeroEmptiesWhateverTheColour) {
    VoxelModel m;
    m.init(2, 1, 1);
    m.setVoxel(0, 0, 0, 12, {0.3f, 0.3f, 0.3f});
    m.setVoxel(1, 0, 0, 12, {0.3f, 0.3f, 0.3f});
    EXPECT_EQ(m.countSolid(), 2);
    // The colour passed here is white, which shows that material 0 alone decides that the cell is
    // empty.
    m.setVoxel(0, 0, 0, 0, {1, 1, 1});
    EXPECT_EQ(m.countSolid(), 1);
    EXPECT_FALSE(m.voxels[0].solid());
}

TEST(VoxelModel, CopyIsDeep) {
    VoxelModel a;
    a.init(2, 2, 2);
    a.setVoxel(0, 0, 0, 3, {1, 1, 1});
    VoxelModel b = a;
    b.setVoxel(1, 1, 1, 3, {1, 1, 1});
    // Had the copy shared its storage, the cell set through b would raise this count to 2.
    EXPECT_EQ(a.countSolid(), 1);
    EXPECT_EQ(b.countSolid(), 2);
}

TEST(Materials, TableRows) {
    struct Row { int id; const char* name; bool organic; float hardness, toughness, flammability, burnTime; glm::vec3 colour; };
    // A sample of the table, with columns in the order of the Row fields. Names are compared as
    // text, so renaming a material means changing its row here too.
    const Row rows[] = {
        {0, "(vacio)", false, 0, 0, 0, 0, {0, 0, 0}},
        {1, "Piel", true, 1, 0, 0.3f, 4, {0.87f, 0.66f, 0.5f}},
        {3, "Hueso", true, 3, 0.55f, 0, 0, {0.93f, 0.9f, 0.8f}},
        {8, "Tela", true, 1, 0, 0.9f, 3, {0.2f, 0.3f, 0.6f}},
        {9, "Pelo", true, 0.6f, 0, 1, 1.5f, {0.28f, 0.18f, 0.1f}},
        {11, "Madera", false, 2, 0.2f, 0.6f, 6, {0.62f, 0.44f, 0.24f}},
        {12, "Metal", false, 8, 0.9f, 0, 0, {0.35f, 0.36f, 0.4f}},
        {16, "Mineral", false, 60, 0.98f, 0, 0, {0.62f, 0.25f, 0.9f}},
        {17, "Roca madre", false, 1000000, 1, 0, 0, {0.15f, 0.15f, 0.17f}},
        {23, "Hojas", false, 0.4f, 0, 1, 1.2f, {0.22f, 0.45f, 0.16f}},
        {26, "Pus", true, 0.4f, 0, 0.1f, 3, {0.62f, 0.68f, 0.18f}},
        {27, "Vidrio", false, 0.3f, 0, 0, 0, {0.72f, 0.86f, 0.95f}},
        {30, "Pintura", false, 3, 0.4f, 0, 0, {0.92f, 0.9f, 0.82f}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        const MaterialInfo& m = materialInfo(r.id);
        EXPECT_STREQ(materialName(r.id), r.name);
        EXPECT_EQ(m.organic, r.organic);
        EXPECT_FLOAT_EQ(m.hardness, r.hardness);
        EXPECT_FLOAT_EQ(m.toughness, r.toughness);
        EXPECT_FLOAT_EQ(m.flammability, r.flammability);
        EXPECT_FLOAT_EQ(m.burnTime, r.burnTime);
        // The colour is compared exactly, so the table must hold the same float literals as these
        // rows.
        EXPECT_EQ(materialColor(r.id), r.colour);
    }
}

TEST(Materials, OrganicIsExactlyTissueAndWornMaterials) {
    for (int id = 0; id < MaterialCount; ++id) {
        // The organic ids are the run 1 to 10 plus 26, which stands apart. A new organic material
        // given a later id fails here until this condition is extended.
        const bool expected = (id >= 1 && id <= 10) || id == 26;
        EXPECT_EQ(materialInfo(id).organic, expected) << id;
    }
}

TEST(Materials, IdsOutsideTheTableReadAsEmpty) {
    for (const int id : {31, 255, -1, 1000}) {
        const MaterialInfo& m = materialInfo(id);
        // Comparing addresses shows that a bad id returns row 0 itself and not a lookalike, so
        // callers can index with an unchecked id and still get a valid reference.
        EXPECT_EQ(&m, &materialInfo(0)) << id;
        EXPECT_FALSE(m.organic);
        EXPECT_EQ(m.hardness, 0.0f);
        EXPECT_EQ(m.flammability, 0.0f);
        EXPECT_STREQ(materialName(id), "(vacio)");
    }
}
