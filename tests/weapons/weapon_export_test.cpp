// Export of weapon models as definition files: every built-in weapon read
// back has the same voxels, and the palette and box writer on small models.
#include <gtest/gtest.h>

#include <string>

#include "app/app_test_support.h"
#include "voxel/WeaponModels.h"
#include "weapons/WeaponDefs.h"
#include "world/WorldRules.h"

namespace {

// The search resumes one character after each hit, so overlapping matches count too. The box and
// colour tests rely on it to count "box " and "color " lines.
int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The material a voxel should have after a round trip through a file. 11, 8 and 27 come back
// unchanged; every other solid material is expected as 12, so the export loses that distinction
// and the comparison has to allow for it.
uint8_t readBackMaterial(uint8_t material) {
    return material == 11 || material == 8 || material == 27 ? material : 12;
}

}  // namespace

TEST(WeaponExport, EveryBuiltInWeaponReadsBackWithTheSameVoxels) {
    for (int id = 0; id < kBuiltInWeaponCount; ++id) {
        SCOPED_TRACE(kBuiltInWeaponKeys[size_t(id)]);
        VoxelModel model;
        buildWeaponTypeModel(model, id);
        glm::vec3 gripRight, gripLeft, magazine;
        weaponGripPoints(id, gripRight, gripLeft, magazine);
        const std::string text = weaponFileText(model, kBuiltInWeaponKeys[size_t(id)], gripRight, gripLeft, magazine);

        WeaponDef def;
        ASSERT_TRUE(parseWeaponDefText(text, def, false));
        EXPECT_EQ(def.slot, id);
        EXPECT_FALSE(def.isNew);
        // The three sizes must agree before the loop below, because it uses one flat index for
        // both grids: a different size would pair unrelated cells or run past the end of the
        // smaller grid.
        ASSERT_EQ(def.model.nx, model.nx);
        ASSERT_EQ(def.model.ny, model.ny);
        ASSERT_EQ(def.model.nz, model.nz);
        // The file holds the voxel size with four decimals, as in "0.0280", so rounding can move
        // it by up to half of 0.0001.
        EXPECT_NEAR(def.model.voxelSize, model.voxelSize, 5e-5);
        EXPECT_EQ(def.voxelCount, model.countSolid());
        // DefAds is not among the points passed to weaponFileText; the exporter writes that line
        // by itself, and here it must be present after reading.
        EXPECT_TRUE(def.hasPoint[DefGripRight] && def.hasPoint[DefAds]);
        for (size_t i = 0; i < model.voxels.size(); ++i) {
            // Empty cells must read back as material 0. Colours are not compared, since the export
            // merges close ones into their mean.
            ASSERT_EQ(def.model.voxels[i].material, model.voxels[i].solid() ? readBackMaterial(model.voxels[i].material) : 0)
                << "cell " << i;
        }
    }
}

TEST(WeaponExport, PaletteAndBoxes) {
    // A solid block of one colour is one box.
    VoxelModel block;
    block.init(3, 4, 5);
    // Both corners are inclusive: 0..2, 0..3 and 0..4 cover the whole 3x4x5 grid, and the "box"
    // line uses the same convention.
    block.fillBox(0, 0, 0, 2, 3, 4, 12, glm::vec3(0.5f), 0);
    // Gives every voxel exactly the same colour, so that one palette entry is enough; 128/255 is
    // 0.502, written as 0.50.
    for (Voxel& v : block.voxels) v.r = v.g = v.b = 128;
    const std::string one = weaponFileText(block, "pistol", glm::vec3(1), glm::vec3(2), glm::vec3(3));
    EXPECT_EQ(countOf(one, "box "), 1);
    EXPECT_NE(one.find("box 0 0 0 2 3 4 A\n"), std::string::npos);
    // A find result of 0 means the text begins with this header, so the order of these lines is
    // checked as well.
    EXPECT_EQ(one.find("slot = pistol\nvoxel = 0.0280\nsize = 3 4 5\n\ncolor A metal 0.50 0.50 0.50\n"), 0u);
    EXPECT_NE(one.find("\ngrip_right = 1.0 1.0 1.0\ngrip_left = 2.0 2.0 2.0\nmagazine = 3.0 3.0 3.0\nads = "),
              std::string::npos);

    // Close colours of one material share a line with their mean; another
    // material or a far colour gets its own.
    VoxelModel pair;
    pair.init(4, 1, 1);
    // Reds of 100 and 110 average 105, and 105/255 is 0.41. The third voxel has exactly that mean
    // colour but is wood, so it still gets its own line; the fourth, at 200/255 = 0.78, is too far
    // from the others.
    pair.voxels[0] = {12, 100, 100, 100};
    pair.voxels[1] = {12, 110, 100, 100};
    pair.voxels[2] = {11, 105, 100, 100};
    pair.voxels[3] = {12, 200, 100, 100};
    const std::string shared = weaponFileText(pair, "rifle", glm::vec3(0), glm::vec3(0), glm::vec3(0));
    EXPECT_NE(shared.find("color A metal 0.41 0.39 0.39\ncolor B wood 0.41 0.39 0.39\ncolor C metal 0.78 0.39 0.39\n"),
              std::string::npos)
        << shared;
    EXPECT_NE(shared.find("box 0 0 0 1 0 0 A\nbox 2 0 0 2 0 0 B\nbox 3 0 0 3 0 0 C\n"), std::string::npos);

    // 53 colours far apart: the 53rd is "A1", the 52nd "z".
    VoxelModel rainbow;
    rainbow.init(53, 1, 1);
    // The base-5 digits of i, times 60, become the three channels, so two colours differ by at
    // least 60 in some channel and none are merged. Cell 52 gives 120, 0, 120. The highest value,
    // 240, still fits in a byte.
    for (int i = 0; i < 53; ++i)
        rainbow.voxels[size_t(i)] = {12, uint8_t(60 * (i % 5)), uint8_t(60 * (i / 5 % 5)), uint8_t(60 * (i / 25))};
    const std::string many = weaponFileText(rainbow, "rifle", glm::vec3(0), glm::vec3(0), glm::vec3(0));
    EXPECT_EQ(countOf(many, "color "), 53);
    EXPECT_NE(many.find("\ncolor z metal"), std::string::npos);
    EXPECT_NE(many.find("\ncolor A1 metal"), std::string::npos);
    EXPECT_NE(many.find("box 52 0 0 52 0 0 A1\n"), std::string::npos);
    WeaponDef back;
    ASSERT_TRUE(parseWeaponDefText(many, back, true));
    EXPECT_EQ(back.voxelCount, 53);
}

TEST(WeaponExport, FilesAreWrittenWholeOrNotAtAll) {
    ScratchFolder folder;
    glm::vec3 r, l, m;
    weaponGripPoints(2, r, l, m);
    EXPECT_EQ(r, glm::vec3(2, 3.5f, 36));
    ASSERT_TRUE(exportWeaponFile(folder.file("rifle.txt"), 2, r, l, m));
    WeaponDef def;
    ASSERT_TRUE(parseWeaponDef(folder.file("rifle.txt"), def, false));
    EXPECT_EQ(def.slot, 2);
    // Exact equality is possible because 2, 3.5 and 36 lose nothing when written with one decimal.
    EXPECT_EQ(def.grip_right, r);

    EXPECT_FALSE(exportWeaponFile(folder.file("no/existe/rifle.txt"), 2, r, l, m));
    // The variables still hold the rifle's points, so the zeros show that an id with no built-in
    // weapon overwrites its outputs instead of leaving them alone.
    weaponGripPoints(40, r, l, m);
    EXPECT_EQ(r, glm::vec3(0.0f));
    EXPECT_EQ(m, glm::vec3(0.0f));
}
