// Body-part, torso, head and mask models: sizes from the skeleton, determinism,
// where the tissues lie (coverings outside; bone, brain, organs, heart and guts
// sealed inside), and the visible rules of garments, roles, faces and masks.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "mesh_check.h"
#include "voxel/BodyPartModels.h"
#include "voxel/Materials.h"
#include "voxel/Skeleton.h"

namespace {

// A plain civilian with fixed colours, so rows and colours can be read back.
PersonLook civilian() {
    PersonLook l;
    l.skin = {0.87f, 0.66f, 0.5f};
    l.shirt = {0.2f, 0.55f, 0.22f};
    l.trousers = {0.23f, 0.22f, 0.6f};
    l.hair = {0.28f, 0.18f, 0.1f};
    l.shoes = {0.25f, 0.25f, 0.27f};
    l.eyes = {0.2f, 0.3f, 0.42f};
    // The seed is fixed so that two builds of this look are identical voxel for voxel. Tests can
    // then change one field and put every difference down to it.
    l.seed = 12345;
    return l;
}

struct NamedLook {
    std::string name;
    PersonLook look;
};

// Every role, zombie variant and customisation value at least once.
std::vector<NamedLook> lookCatalogue() {
    std::vector<NamedLook> out;
    for (int kind = 0; kind <= 6; ++kind) {
        PersonLook l = civilian();
        l.kind = kind;
        // Kinds 0 and 5 are left unarmed, as the look makers leave civilians and hostages.
        l.armed = kind != 0 && kind != 5;
        l.gearColor = {0.2f, 0.22f, 0.15f};
        out.push_back({"kind " + std::to_string(kind), l});
    }
    for (int type = 0; type <= 4; ++type) {
        PersonLook l = civilian();
        l.zombie = true;
        l.zombieType = type;
        l.skin = {0.42f, 0.6f, 0.38f};
        out.push_back({"zombie " + std::to_string(type), l});
    }
    auto custom = [&out](const std::string& name, const std::function<void(PersonLook&)>& edit) {
        PersonLook l = civilian();
        // Headwear is set to 0 before the edit runs, so the entries of the headwear loop can still
        // replace it.
        l.headwear = 0;
        l.gearColor = {0.3f, 0.3f, 0.5f};
        edit(l);
        out.push_back({name, l});
    };
    for (int h = 0; h <= 13; ++h) custom("headwear " + std::to_string(h), [h](PersonLook& l) { l.headwear = h; });
    for (int p = 1; p <= 5; ++p) custom("face paint " + std::to_string(p), [p](PersonLook& l) { l.facePaint = p; });
    for (int g = 0; g <= 9; ++g) custom("garment " + std::to_string(g), [g](PersonLook& l) { l.garment = g; });
    for (int p = 1; p <= 4; ++p)
        custom("pattern " + std::to_string(p), [p](PersonLook& l) { l.shirtPattern = l.trousersPattern = p; });
    for (int v = 1; v <= 2; ++v) custom("vest " + std::to_string(v), [v](PersonLook& l) { l.vest = v; });
    for (int g = 1; g <= 3; ++g) custom("gloves " + std::to_string(g), [g](PersonLook& l) { l.gloves = g; });
    custom("rubber boots", [](PersonLook& l) { l.footwear = 1; });
    for (int b = 1; b <= 2; ++b) custom("blood " + std::to_string(b), [b](PersonLook& l) { l.bloodOnClothes = b; });
    return out;
}

VoxelModel build(int part, const PersonLook& look) {
    VoxelModel m;
    buildBodyPartModel(m, part, look);
    return m;
}

// There is no bounds check, so coordinates must lie inside the grid. The result refers into the
// model's own storage and is valid only while that model lives and is not rebuilt.
const Voxel& at(const VoxelModel& m, int x, int y, int z) { return m.voxels[size_t(m.index(x, y, z))]; }
// Stored bytes were truncated, so a colour read back can be up to 1/255 too low. Comparisons with
// the look's colours need a tolerance that covers this and the shade variation.
glm::vec3 rgb(const Voxel& v) { return glm::vec3(v.r, v.g, v.b) / 255.0f; }

bool innerTissue(uint8_t material) {
    // Flesh is deliberately not in this list: zombies show it through torn clothes, so it may
    // appear on the surface.
    return material == MatBone || material == MatBrain || material == MatOrgan || material == MatHeart ||
           material == MatGuts;
}

bool exposedCell(const VoxelModel& m, int x, int y, int z) {
    // A cell counts as exposed when one of its six face neighbours is empty; diagonal gaps don't
    // count. On the grid's border this asks solidAt about coordinates outside the grid.
    return !m.solidAt(x - 1, y, z) || !m.solidAt(x + 1, y, z) || !m.solidAt(x, y - 1, z) ||
           !m.solidAt(x, y + 1, z) || !m.solidAt(x, y, z - 1) || !m.solidAt(x, y, z + 1);
}

// Exposed voxels of any of the given materials.
int exposedOf(const VoxelModel& m, std::initializer_list<uint8_t> materials, int x0 = 0, int x1 = 1 << 20) {
    // Both ends of the column range are inclusive and clipped to the model. The defaults take in
    // the full width, while the head tests pass 2..17 to leave out the ear columns on either side.
    int n = 0;
    for (int z = 0; z < m.nz; ++z)
        for (int y = 0; y < m.ny; ++y)
            for (int x = std::max(x0, 0); x < std::min(x1 + 1, m.nx); ++x) {
                if (!m.solidAt(x, y, z) || !exposedCell(m, x, y, z)) continue;
                for (const uint8_t mat : materials) n += at(m, x, y, z).material == mat;
            }
    return n;
}

// The tolerance applies to each channel separately, not to the distance between the colours.
bool near(const glm::vec3& a, const glm::vec3& b, float tol) {
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

// The model with its top and bottom rows treated as covered (filled with skin).
VoxelModel withoutTopAndBottom(const VoxelModel& m) {
    VoxelModel out = m;
    // Two extra rows are added, so row y of the source lands in row y + 1. The old end rows then
    // have skin as neighbours, and skin is not inner tissue, so the padding adds nothing to the
    // count.
    out.init(m.nx, m.ny + 2, m.nz);
    for (int z = 0; z < m.nz; ++z)
        for (int y = 0; y < m.ny + 2; ++y)
            for (int x = 0; x < m.nx; ++x) {
                if (y == 0 || y == m.ny + 1) out.setVoxel(x, y, z, MatSkin, glm::vec3(1.0f));
                else out.voxels[size_t(out.index(x, y, z))] = m.voxels[size_t(m.index(x, y - 1, z))];
            }
    return out;
}

int shellDepth(const VoxelModel& m, int x, int y, int z) {
    // This is the number of layers between a cell and the nearest face of the grid: 0 in the
    // outermost layer, 1 just below it. It measures the box and not the shape, so it suits parts
    // that fill their grid.
    return std::min({x, m.nx - 1 - x, y, m.ny - 1 - y, z, m.nz - 1 - z});
}

} // namespace

// ---------------------------------------------------------------------------
// Every part of every look
// ---------------------------------------------------------------------------
TEST(BodyPartModels, EveryPartOfEveryLookIsSizedDeterministicAndSealed) {
    std::vector<MeshVertex> verts;
    std::vector<uint32_t> idx;
    for (const NamedLook& nl : lookCatalogue()) {
        for (int part = 0; part < kSkeletonPartCount; ++part) {
            SCOPED_TRACE(nl.name + ", part " + std::to_string(part));
            VoxelModel m;
            // The model starts with a wrong size and cell size, so the later comparison with a
            // build from a fresh model also shows that nothing of the earlier state survives.
            m.init(2, 2, 2);
            m.voxelSize = 1.0f; // the builder must replace both
            buildBodyPartModel(m, part, nl.look);
            // The comparison relies on pelvis, abdomen and chest being the first parts in the
            // numbering. Only these three change size for a bloater; its head and limbs follow the
            // skeleton.
            const bool bloaterTorso = nl.look.zombieType == ZombieBloater && part <= PartChest;
            if (!bloaterTorso) {
                const glm::ivec3 size = skeletonPart(part).size * 2;
                // Skeleton sizes are doubled on each axis to get the number of voxels, so one
                // skeleton unit becomes 2 x 2 x 2 cells.
                EXPECT_EQ(glm::ivec3(m.nx, m.ny, m.nz), size);
            }
            EXPECT_FLOAT_EQ(m.voxelSize, 0.028f);
            // Rounded shapes leave cells empty, so this asks only for more than a third of the
            // grid. It catches a part that is hardly painted at all.
            EXPECT_GT(m.countSolid(), m.cellCount() / 3);
            for (const Voxel& v : m.voxels) ASSERT_LT(v.material, MaterialCount);
            EXPECT_EQ(build(part, nl.look).voxels, m.voxels) << "same look, same voxels";
            // The bloater's flat pelvis is open where it meets the abdomen and thighs:
            // its top and bottom rows are left out of the check.
            const VoxelModel sides = bloaterTorso ? withoutTopAndBottom(m) : m;
            EXPECT_EQ(exposedOf(sides, {MatBone, MatBrain, MatOrgan, MatHeart, MatGuts}), 0)
                << "inner tissue must never show on the surface";
            m.buildMesh(verts, idx);
            // The check needs the mesh built just above from this same model. The two vectors are
            // shared by all the parts and looks.
            EXPECT_TRUE(meshcheck::isClosed(m, verts, idx));
        }
    }
}

TEST(BodyPartModels, SeedsChangeOnlyTheHashDrivenVariation) {
    PersonLook a = civilian(), b = civilian();
    // Neighbouring seeds must already give different shades, so the smallest possible change is
    // used.
    b.seed = a.seed + 1;
    for (int part = 0; part < kSkeletonPartCount; ++part) {
        const VoxelModel ma = build(part, a), mb = build(part, b);
        int colourDiffs = 0;
        for (size_t i = 0; i < ma.voxels.size(); ++i) {
            // Materials must match cell by cell, because a civilian's seed may vary shades but not
            // where tissue or cloth lies.
            ASSERT_EQ(ma.voxels[i].material, mb.voxels[i].material) << part;
            colourDiffs += !(ma.voxels[i] == mb.voxels[i]);
        }
        EXPECT_GT(colourDiffs, 0) << part;
    }
}

TEST(BodyPartModels, OutOfRangePartGivesAnEmptyModel) {
    // Part numbers below and above the valid range must paint nothing, so a bad number gives an
    // empty model instead of reading past the skeleton's table.
    for (const int part : {-1, 14, 99}) {
        const VoxelModel m = build(part, civilian());
        EXPECT_EQ(m.countSolid(), 0);
    }
}

// ---------------------------------------------------------------------------
// Limbs
// ---------------------------------------------------------------------------
TEST(BodyPartModels, LimbBoneCoresRunTheFullHeightExceptUnderTheFingers) {
    const PersonLook look = civilian();
    // The loop relies on the limbs following the torso and head in the part numbering, from the
    // left upper arm to the last part.
    for (int part = PartLeftUpperArm; part < kSkeletonPartCount; ++part) {
        const VoxelModel m = build(part, look);
        const bool forearm = part == PartLeftForearm || part == PartRightForearm;
        SCOPED_TRACE(part);
        for (int z = 0; z < m.nz; ++z)
            for (int y = 0; y < m.ny; ++y)
                for (int x = 0; x < m.nx; ++x) {
                    const uint8_t mat = at(m, x, y, z).material;
                    // The core is the two middle columns on both x and z. In a limb 8 cells wide
                    // these are x 3 and 4.
                    const bool core = (x == m.nx / 2 - 1 || x == m.nx / 2) && (z == m.nz / 2 - 1 || z == m.nz / 2);
                    // Cells of the outermost layer may hold skin or cloth, so they are only
                    // checked for inner tissue. The exact bone and flesh layout applies below that
                    // layer.
                    if (shellDepth(m, x, y, z) == 0) {
                        EXPECT_FALSE(innerTissue(mat));
                        continue;
                    }
                    // A forearm includes the hand at its lower end, so its inner rows 1 and 2 are
                    // flesh and the bone begins at row 3.
                    const bool bone = core && (!forearm || y >= 3);
                    EXPECT_EQ(mat, bone ? MatBone : MatFlesh) << x << "," << y << "," << z;
                }
    }
}

TEST(BodyPartModels, SleevesFollowTheGarment) {
    // garment, upper-arm rows in cloth, forearm rows in cloth (shell voxels)
    struct Case { int garment; int upperFrom; int forearmFrom; };
    // Rows count from the lower end, and 99 lies beyond every row, so it means no cloth. Garment 0
    // has cloth on the upper arm from row 4 up and none on the forearm; garment 1 covers the whole
    // upper arm and the forearm down to row 4.
    const Case cases[] = {{-1, 4, 99}, {0, 4, 99}, {2, 99, 99}, {1, 0, 4}, {7, 0, 4}, {3, 4, 99}};
    for (const Case& c : cases) {
        PersonLook look = civilian();
        look.garment = c.garment;
        SCOPED_TRACE(c.garment);
        const VoxelModel upper = build(PartRightUpperArm, look), fore = build(PartLeftForearm, look);
        for (int y = 0; y < upper.ny; ++y)
            EXPECT_EQ(at(upper, 0, y, 3).material, y >= c.upperFrom ? MatCloth : MatSkin) << "upper arm row " << y;
        // Rows 0 to 3 are skipped because they belong to the hand, which gloves decide and not
        // sleeves.
        for (int y = 4; y < fore.ny; ++y)
            EXPECT_EQ(at(fore, 0, y, 3).material, y >= c.forearmFrom ? MatCloth : MatSkin) << "forearm row " << y;
        if (c.forearmFrom == 4) {
            // The cuff is the shirt darkened to 0.8.
            EXPECT_LT(rgb(at(fore, 0, 4, 3)).y, 0.88f * look.shirt.y);
            EXPECT_GT(rgb(at(fore, 0, 6, 3)).y, 0.92f * look.shirt.y);
        }
    }
}

TEST(BodyPartModels, HandsGlovesAndBoots) {
    PersonLook look = civilian();
    const VoxelModel bare = build(PartLeftForearm, look);
    EXPECT_EQ(at(bare, 0, 0, 3).material, MatSkin);
    // The gaps between the fingers: front voxels of row 2 at even x are darker.
    EXPECT_LT(rgb(at(bare, 2, 2, 7)).x, 0.85f * rgb(at(bare, 3, 2, 7)).x);

    look.gloves = 2; // fingerless: the two front layers of rows 0..1 are skin
    const VoxelModel fingerless = build(PartLeftForearm, look);
    EXPECT_EQ(at(fingerless, 0, 0, 7).material, MatSkin);
    EXPECT_EQ(at(fingerless, 0, 0, 6).material, MatSkin);
    EXPECT_EQ(at(fingerless, 0, 0, 0).material, MatCloth);
    // Row 2 is cloth even at the front, which shows that the open fingertips end at row 1.
    EXPECT_EQ(at(fingerless, 0, 2, 7).material, MatCloth);

    look.gloves = 3; // latex up to row 6
    const VoxelModel latex = build(PartLeftForearm, look);
    // Above the glove the forearm is skin because the plain civilian has short sleeves.
    for (int y = 0; y < 14; ++y) EXPECT_EQ(at(latex, 0, y, 3).material, y < 7 ? MatCloth : MatSkin) << y;

    // Starting again from the plain look drops the latex gloves, so only the footwear differs from
    // here on.
    look = civilian();
    look.footwear = 1;
    const VoxelModel shin = build(PartRightShin, look);
    for (int y = 0; y < 12; ++y) {
        const glm::vec3 c = rgb(at(shin, 0, y, 3));
        // The boot covers rows 0 to 6, row 7 is its darker top edge, and trousers begin at row 8.
        // Trousers get a wider tolerance than the boot.
        if (y < 7) { EXPECT_TRUE(near(c, look.shoes, 0.03f)) << y; }
        else if (y == 7) { EXPECT_TRUE(near(c, look.shoes * 0.7f, 0.03f)) << "boot top"; }
        else { EXPECT_TRUE(near(c, look.trousers, 0.06f)) << y; }
    }
    const VoxelModel foot = build(PartLeftFoot, civilian());
    // With shoes at 0.25 the limit is 0.7 * 0.25 + 0.02 = 0.195, so an undarkened sole would fail.
    EXPECT_LT(rgb(at(foot, 3, 0, 5)).x, 0.7f * look.shoes.x + 0.02f) << "the sole is darker";
    EXPECT_EQ(at(foot, 3, 3, 5).material, MatCloth);
}

TEST(BodyPartModels, HazmatSuitBringsBootsAndLatexGlovesOnlyWhenBareHanded) {
    PersonLook look = civilian();
    look.garment = 5;
    const VoxelModel shin = build(PartLeftShin, look), fore = build(PartLeftForearm, look);
    EXPECT_TRUE(near(rgb(at(shin, 0, 3, 3)), {0.1f, 0.12f, 0.1f}, 0.01f));
    EXPECT_TRUE(near(rgb(at(fore, 0, 1, 3)), {0.1f, 0.12f, 0.1f}, 0.01f));
    // The temporary model lives until the end of the full expression, so the reference returned by
    // at() is still valid when the colour is read.
    EXPECT_TRUE(near(rgb(at(build(PartChest, look), 0, 2, 0)), {0.93f, 0.8f, 0.12f}, 0.07f));
    look.gloves = 1;
    look.gloveColor = {0.6f, 0.1f, 0.1f};
    // Gloves chosen in the look win over the suit's own: the hand takes gloveColor instead of the
    // latex colour.
    EXPECT_TRUE(near(rgb(at(build(PartLeftForearm, look), 0, 1, 3)), look.gloveColor, 0.05f));
}

TEST(BodyPartModels, OnlyZombiesTearTheirClothes) {
    auto tornShare = [](const PersonLook& base) {
        int torn = 0, shell = 0;
        // Forty seeds are pooled because the tears are scattered by the seed, and one chest alone
        // would give too rough a share.
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            PersonLook look = base;
            look.seed = seed;
            const VoxelModel m = build(PartChest, look);
            for (int z = 0; z < m.nz; ++z)
                for (int y = 0; y < 6; ++y) // below the V neck
                    for (int x = 0; x < m.nx; ++x) {
                        // Only the outermost layer is counted. Flesh is normal further in and
                        // would be mistaken for tears.
                        if (shellDepth(m, x, y, z) != 0) continue;
                        ++shell;
                        torn += at(m, x, y, z).material == MatFlesh;
                    }
        }
        return double(torn) / shell;
    };
    PersonLook zombie = civilian();
    zombie.zombie = true;
    EXPECT_NEAR(tornShare(zombie), 0.08, 0.025);
    zombie.zombieType = ZombieRunner;
    EXPECT_NEAR(tornShare(zombie), 0.25, 0.04);
    // The exact comparison works because no torn voxel at all gives a quotient of exactly 0, where
    // a tolerance would let a few tears pass.
    EXPECT_EQ(tornShare(civilian()), 0.0);
}

TEST(BodyPartModels, BloodOnClothesStainsWithoutChangingMaterials) {
    const PersonLook clean = civilian();
    for (const int level : {1, 2}) {
        PersonLook bloody = clean;
        bloody.bloodOnClothes = level;
        int stained = 0;
        for (int part = 0; part < kSkeletonPartCount; ++part) {
            const VoxelModel a = build(part, clean), b = build(part, bloody);
            for (size_t i = 0; i < a.voxels.size(); ++i) {
                // Blood may change a voxel's colour but not its material, so stained cloth is
                // still cloth to code that reads materials.
                ASSERT_EQ(a.voxels[i].material, b.voxels[i].material);
                stained += !(a.voxels[i] == b.voxels[i]);
            }
        }
        // The minimum applies to all parts together, so a part that takes few stains or none
        // doesn't fail it.
        EXPECT_GT(stained, 100) << level;
    }
    // The bloater's torso never takes the blood pass; its limbs do.
    PersonLook bloater = clean;
    bloater.zombie = true;
    bloater.zombieType = ZombieBloater;
    PersonLook soaked = bloater;
    soaked.bloodOnClothes = 2;
    // Both looks differ only in blood, so equal voxels show that the torso ignores it. The thigh
    // below must differ, or the setting would have no effect at all on a bloater.
    for (int part = 0; part <= PartChest; ++part) EXPECT_EQ(build(part, bloater).voxels, build(part, soaked).voxels);
    EXPECT_NE(build(PartLeftThigh, bloater).voxels, build(PartLeftThigh, soaked).voxels);
}

TEST(BodyPartModels, PrintsChangeOnlyColours) {
    const PersonLook plain = civilian();
    for (int pattern = 1; pattern <= 4; ++pattern) {
        PersonLook printed = plain;
        // Only the shirt's pattern is set and the trousers' stays at its default, which is why the
        // thigh must come out unchanged below.
        printed.shirtPattern = pattern;
        const VoxelModel a = build(PartChest, plain), b = build(PartChest, printed);
        int changed = 0;
        for (size_t i = 0; i < a.voxels.size(); ++i) {
            ASSERT_EQ(a.voxels[i].material, b.voxels[i].material);
            changed += !(a.voxels[i] == b.voxels[i]);
        }
        EXPECT_GT(changed, 20) << pattern;
        EXPECT_EQ(build(PartLeftThigh, plain).voxels, build(PartLeftThigh, printed).voxels)
            << "the shirt print stays off the legs";
    }
}

// ---------------------------------------------------------------------------
// Torso
// ---------------------------------------------------------------------------
TEST(TorsoModels, TissuesOfPelvisAbdomenAndChest) {
    const PersonLook look = civilian();
    const VoxelModel pelvis = build(PartPelvis, look), abdomen = build(PartAbdomen, look),
                     chest = build(PartChest, look);
    // The two outer layers are left to skin, cloth and flesh; from depth 2 inward the pelvis must
    // be solid bone.
    for (int z = 0; z < pelvis.nz; ++z)
        for (int y = 0; y < pelvis.ny; ++y)
            for (int x = 0; x < pelvis.nx; ++x)
                if (shellDepth(pelvis, x, y, z) >= 2) { EXPECT_EQ(at(pelvis, x, y, z).material, MatBone); }
    int organ = 0, heart = 0, guts = 0;
    for (int z = 0; z < abdomen.nz; ++z)
        for (int y = 0; y < abdomen.ny; ++y)
            for (int x = 0; x < abdomen.nx; ++x) {
                const uint8_t mat = at(abdomen, x, y, z).material;
                EXPECT_NE(mat, MatBone) << "no bone in the belly";
                if (mat == MatOrgan) {
                    ++organ;
                    // The body's right side is at low x. The heart, checked further down at x 9 to
                    // 11, lies on the other side.
                    EXPECT_LT(x, abdomen.nx / 2) << "the organ is on the right";
                    EXPECT_GE(shellDepth(abdomen, x, y, z), 2);
                }
                guts += mat == MatGuts;
            }
    for (int z = 0; z < chest.nz; ++z)
        for (int y = 0; y < chest.ny; ++y)
            for (int x = 0; x < chest.nx; ++x) {
                if (at(chest, x, y, z).material != MatHeart) continue;
                ++heart;
                EXPECT_GE(x, 9);
                EXPECT_LE(x, 11);
                EXPECT_GE(shellDepth(chest, x, y, z), 2);
            }
    // The checks inside the loops run only when a tissue is found, so these counts keep them from
    // passing on a body without organs.
    EXPECT_GT(organ, 0);
    EXPECT_GT(guts, 0);
    EXPECT_GT(heart, 0);
    EXPECT_EQ(at(chest, 7, 4, 2).material, MatBone) << "spine";
    EXPECT_EQ(at(chest, 4, 3, 2).material, MatBone) << "rib";
}

TEST(TorsoModels, VNeckOpensOnlyForShortSleevesWithoutVest) {
    auto skinWidths = [](const PersonLook& look) {
        const VoxelModel chest = build(PartChest, look);
        std::vector<int> widths;
        for (int y = 7; y <= 9; ++y) {
            int w = 0;
            // Only the front layer is read, and each row's skin voxels are counted without
            // checking where they lie.
            for (int x = 0; x < chest.nx; ++x) w += at(chest, x, y, chest.nz - 1).material == MatSkin;
            widths.push_back(w);
        }
        return widths;
    };
    // Rows 7, 8 and 9 show 2, 4 and 6 skin voxels, so the opening grows by two with each row
    // upwards.
    EXPECT_EQ(skinWidths(civilian()), (std::vector<int>{2, 4, 6}));
    PersonLook terrorist = civilian();
    terrorist.kind = KindTerrorist;
    EXPECT_EQ(skinWidths(terrorist)[0], 2) << "only the gang member's chain replaces the V";
    for (const auto& edit : std::vector<std::function<void(PersonLook&)>>{
             [](PersonLook& l) { l.garment = 1; }, [](PersonLook& l) { l.garment = 7; },
             [](PersonLook& l) { l.vest = 1; }, [](PersonLook& l) { l.kind = KindGangMember; }}) {
        // Each edit starts from a fresh civilian, so each one must close the neckline by itself.
        PersonLook look = civilian();
        edit(look);
        EXPECT_EQ(skinWidths(look), (std::vector<int>{0, 0, 0}));
    }
}

TEST(TorsoModels, SwatVestCoversFrontBackAndTop) {
    PersonLook swat = civilian();
    swat.kind = KindSwat;
    swat.shirt = {0.11f, 0.12f, 0.15f};
    // The two colours must be far enough apart to tell by the red byte: the gear gives about 12
    // and the shirt about 28, so the limit of 22 below separates them even with shade variation.
    // The shirt may not show on the front, back or top.
    swat.gearColor = {0.05f, 0.06f, 0.07f};
    const VoxelModel chest = build(PartChest, swat);
    int band = 0;
    for (int z = 0; z < chest.nz; ++z)
        for (int y = 0; y < chest.ny; ++y)
            for (int x = 0; x < chest.nx; ++x) {
                if (!(z == 0 || z == chest.nz - 1 || y == chest.ny - 1)) continue;
                const Voxel& v = at(chest, x, y, z);
                EXPECT_TRUE(v.r < 22 || v.r > 200) << "a shirt voxel at " << x << "," << y << "," << z;
                band += v.r > 200;
            }
    // The sum is 64 bright voxels, counted over front, back and top together. The count is exact,
    // so the loss of even one fails.
    EXPECT_EQ(band, 12 * 4 + 8 * 2);
}

TEST(TorsoModels, GangChainIsAGoldV) {
    PersonLook gang = civilian();
    gang.kind = KindGangMember;
    const VoxelModel chest = build(PartChest, gang);
    // Each entry holds the left and right column of one row, and each pair adds up to 15, so the
    // chain is symmetric about the middle. Row 6, for example, uses entry 1: columns 5 and 10.
    const int expected[4][2] = {{4, 11}, {5, 10}, {6, 9}, {6, 9}}; // rows 5..8
    for (int y = 5; y <= 8; ++y)
        for (int x = 0; x < chest.nx; ++x) {
            const bool chain = x == expected[y - 5][0] || x == expected[y - 5][1];
            // The comparison works both ways: the chain's columns must be metal, and no other
            // front voxel in these rows may be.
            EXPECT_EQ(at(chest, x, y, chest.nz - 1).material == MatMetal, chain) << x << "," << y;
        }
}

TEST(TorsoModels, SpecialGarmentsPaintOnlyWhereTheySay) {
    // Garments 0..2 never reach the special painter: the pelvis and legs are identical.
    for (const int g : {0, 1, 2}) {
        PersonLook look = civilian();
        look.garment = g;
        for (const int part : {PartPelvis, PartLeftThigh, PartRightShin})
            EXPECT_EQ(build(part, look).voxels, build(part, civilian()).voxels) << g;
    }
    // The jumpsuit is the long-sleeved outfit in orange plus a patch on the chest's back.
    PersonLook jumpsuit = civilian();
    jumpsuit.garment = 4;
    PersonLook orange = civilian();
    orange.garment = 1;
    // Shirt and trousers both get the orange, because the jumpsuit colours the whole body and not
    // just the upper part.
    orange.shirt = orange.trousers = {0.95f, 0.45f, 0.08f};
    for (int part = 0; part < kSkeletonPartCount; ++part) {
        const VoxelModel a = build(part, jumpsuit), b = build(part, orange);
        for (int z = 0; z < a.nz; ++z)
            for (int y = 0; y < a.ny; ++y)
                for (int x = 0; x < a.nx; ++x) {
                    // The patch is 8 columns by 4 rows on the back layer, 32 voxels. Every other
                    // voxel must match in colour too, so the garment number may not influence the
                    // shades.
                    const bool patch = part == PartChest && z == 0 && x >= 4 && x <= 11 && y >= 4 && y <= 7;
                    if (patch) continue;
                    EXPECT_EQ(at(a, x, y, z), at(b, x, y, z)) << part << ": " << x << "," << y << "," << z;
                }
    }
    const VoxelModel back = build(PartChest, jumpsuit);
    EXPECT_LT(at(back, 5, 5, 0).r, 40) << "a number mark";
    // The mark at x 5 and the bright gap at x 6 are next to each other in the same row, which
    // shows that the patch is divided into columns.
    EXPECT_GT(at(back, 6, 5, 0).r, 200) << "x = 6 is a multiple of 3";

    PersonLook gown = civilian();
    gown.garment = 8;
    // The back layer is z 0 and the front is the highest z, so this reads the middle of the back.
    EXPECT_EQ(at(build(PartChest, gown), 7, 2, 0).material, MatSkin) << "the open back";
    EXPECT_EQ(at(build(PartLeftShin, gown), 0, 5, 3).material, MatSkin) << "bare shins";
    EXPECT_EQ(at(build(PartLeftThigh, gown), 0, 5, 3).material, MatCloth);

    PersonLook suit = civilian();
    suit.garment = 7;
    const VoxelModel suitChest = build(PartChest, suit);
    // The tie is at column 7 and the white shirt at column 9, both in the front layer z 7. Two
    // columns apart, they show that the tie doesn't spread over the shirt.
    EXPECT_TRUE(near(rgb(at(suitChest, 7, 5, 7)), {0.55f, 0.05f, 0.06f}, 0.04f)) << "tie";
    EXPECT_TRUE(near(rgb(at(suitChest, 9, 5, 7)), {0.92f, 0.92f, 0.9f}, 0.05f)) << "white shirt";
}

TEST(TorsoModels, BloaterTorsoIsSwollenWithEmptyCorners) {
    PersonLook bloater = civilian();
    bloater.zombie = true;
    bloater.zombieType = ZombieBloater;
    // The array is indexed by part number, so its order must stay pelvis, abdomen, chest.
    const glm::ivec3 sizes[3] = {{22, 6, 16}, {24, 10, 20}, {22, 10, 16}};
    for (int part = 0; part <= PartChest; ++part) {
        const VoxelModel m = build(part, bloater);
        EXPECT_EQ(glm::ivec3(m.nx, m.ny, m.nz), sizes[part]);
        // The four vertical edges are probed at half height, where only a shape rounded from above
        // is empty, so a plain box cannot pass.
        for (const int x : {0, m.nx - 1})
            for (const int z : {0, m.nz - 1}) { EXPECT_FALSE(m.solidAt(x, m.ny / 2, z)) << part; }
        EXPECT_TRUE(m.solidAt(m.nx / 2, m.ny / 2, m.nz / 2));
        int pus = 0;
        for (const Voxel& v : m.voxels) pus += v.material == MatPus;
        EXPECT_GT(pus, 0) << "pus and pustules";
    }
}

// ---------------------------------------------------------------------------
// Head
// ---------------------------------------------------------------------------
namespace {

// The z of the layer that carries the face; the eyes lie one layer behind it.
constexpr int kFace = 15;
// Face columns 0 to 15 map to model columns 2 to 17, because two columns on each side are kept for
// the ears. Eye column 3, for example, is model x 5.
int gx(int c) { return c + 2; }

} // namespace

TEST(HeadModels, PlainFaceHasSocketsEyesBrowsNoseAndLips) {
    const PersonLook look = civilian();
    const VoxelModel head = build(PartHead, look);
    for (const int c : {3, 4, 11, 12})
        for (const int y : {8, 9}) {
            // The face layer is open at the eyes and the eye voxel lies behind the opening at z
            // 14, so it is seen through the socket.
            EXPECT_FALSE(head.solidAt(gx(c), y, kFace)) << "socket " << c << "," << y;
            const Voxel& eye = at(head, gx(c), y, kFace - 1);
            EXPECT_EQ(eye.material, MatEye);
            // The upper voxel at columns 4 and 12 is the bright spot, in both eyes on the higher-x
            // side. It is 0.95 grey, stored as 242, whatever the eye colour is.
            const bool catchLight = y == 9 && (c == 4 || c == 12);
            const glm::vec3 want = catchLight ? glm::vec3(0.95f) : look.eyes;
            EXPECT_EQ(eye.r, uint8_t(want.x * 255.0f)) << "eyes are never jittered";
            EXPECT_EQ(eye.b, uint8_t(want.z * 255.0f));
        }
    for (const int c : {2, 3, 4, 5, 10, 11, 12, 13}) EXPECT_EQ(at(head, gx(c), 11, kFace).material, MatHair) << c;
    EXPECT_EQ(at(head, gx(5), 10, kFace).material, MatSkin) << "a calm face does not frown";
    EXPECT_LT(rgb(at(head, gx(7), 6, kFace)).x, 0.85f * look.skin.x) << "nose shadow";
    // The limits are fractions of the skin's red: with 0.87 the nose shadow must stay below about
    // 0.74 and the lips below about 0.65.
    EXPECT_LT(rgb(at(head, gx(7), 4, kFace)).x, 0.75f * look.skin.x) << "lips";
    EXPECT_EQ(at(head, gx(8), 15, 8).material, MatHair) << "top of the head";
    EXPECT_EQ(at(head, gx(8), 8, 0).material, MatHair) << "back from row 6";
    EXPECT_EQ(at(head, gx(8), 4, 0).material, MatSkin) << "neck";
    EXPECT_EQ(at(head, 0, 7, 7).material, MatSkin) << "ear";
    EXPECT_FALSE(head.solidAt(0, 3, 7)) << "nothing but ears in the outer columns";
}

TEST(HeadModels, HostileFacesFrownButHostagesDoNot) {
    struct Case { const char* name; bool zombie; bool armed; int kind; bool frown; };
    // The armed hostage shows the order of the rules: being armed normally gives a frown, but the
    // hostage role overrides it.
    const Case cases[] = {{"civilian", false, false, 0, false}, {"armed civilian", false, true, 0, true},
                          {"zombie", true, false, 0, true}, {"armed hostage", false, true, 5, false},
                          {"gang member", false, true, 3, true}};
    for (const Case& c : cases) {
        PersonLook look = civilian();
        look.zombie = c.zombie;
        look.armed = c.armed;
        look.kind = c.kind;
        const VoxelModel head = build(PartHead, look);
        for (const int col : {5, 10}) {
            // A frown moves the inner end of each brow from row 11 down to row 10. Checking both
            // rows makes sure that it is moved and not doubled.
            EXPECT_EQ(at(head, gx(col), 10, kFace).material == MatHair, c.frown) << c.name;
            EXPECT_EQ(at(head, gx(col), 11, kFace).material == MatHair, !c.frown) << c.name;
        }
    }
}

TEST(HeadModels, SkullPaintHidesTheEyesAndBalaclavasKeepTheSlit) {
    PersonLook skull = civilian();
    skull.headwear = 0;
    skull.facePaint = 1;
    const VoxelModel painted = build(PartHead, skull);
    // Skull paint fills the socket with a near-black voxel in the face layer instead of leaving it
    // open, so no eye shows.
    EXPECT_TRUE(painted.solidAt(gx(3), 8, kFace)) << "no socket under skull paint";
    EXPECT_LT(at(painted, gx(3), 8, kFace).r, 20);

    PersonLook balaclava = civilian();
    balaclava.headwear = 3;
    balaclava.gearColor = {0.1f, 0.1f, 0.1f};
    PersonLook terrorist = civilian();
    terrorist.kind = KindTerrorist;
    terrorist.hair = {0.08f, 0.08f, 0.08f};
    // The chosen headwear and the terrorist role, which has no headwear set, must both give the
    // same covered face.
    for (const PersonLook& look : {balaclava, terrorist}) {
        const VoxelModel head = build(PartHead, look);
        EXPECT_FALSE(head.solidAt(gx(3), 8, kFace));
        EXPECT_EQ(at(head, gx(3), 8, kFace - 1).material, MatEye);
        EXPECT_EQ(at(head, gx(7), 8, kFace).material, MatSkin) << "the slit shows the face";
        EXPECT_EQ(at(head, gx(7), 5, kFace).material, MatCloth);
        // Brows are made of hair too, so they must also be gone from the covered surface, not only
        // the haircut.
        EXPECT_EQ(exposedOf(head, {MatHair}, 2, 17), 0) << "no hair under a balaclava";
    }
}

TEST(HeadModels, ShapingRoundsTheEdgesAndKeepsTheFacePlane) {
    const VoxelModel head = build(PartHead, civilian());
    for (const int c : {0, 15})
        for (const int y : {0, 15}) {
            for (const int z : {0, 15}) EXPECT_FALSE(head.solidAt(gx(c), y, z)) << "corner";
        }
    // At the same height and side the rounding removes the back edge but keeps the face's side
    // edge checked below, so shaping treats front and back differently.
    EXPECT_FALSE(head.solidAt(gx(0), 8, 0)) << "back edges are rounded";
    EXPECT_TRUE(head.solidAt(gx(0), 8, 12)) << "the side wall stays";
    EXPECT_TRUE(head.solidAt(gx(8), 8, 0)) << "middle of the back";
    EXPECT_TRUE(head.solidAt(gx(0), 8, kFace)) << "middle of the face's side edge";
    EXPECT_TRUE(head.solidAt(gx(8), 0, kFace)) << "chin";
    EXPECT_EQ(at(head, gx(8), 8, 8).material, MatBrain);
    // The shaped surface still carries skin and hair: nothing inside shows.
    EXPECT_GT(exposedOf(head, {MatSkin}), 100);
    EXPECT_GT(exposedOf(head, {MatHair}), 50);
    // Cutting the corners exposes cells that used to lie inside, so these need skin or hair
    // afterwards. A flesh voxel on the surface would mean that one was missed.
    EXPECT_EQ(exposedOf(head, {MatFlesh}), 0);
}

TEST(HeadModels, HeadwearAndRoleFeatures) {
    struct Case { const char* name; int headwear; int kind; int c, y, z; uint8_t material; };
    const Case cases[] = {
        {"cap crown", 1, 0, 8, 15, 8, MatCloth},     {"cap leaves back hair", 1, 0, 8, 8, 0, MatHair},
        {"beanie", 2, 0, 8, 10, 0, MatCloth},        {"helmet", 4, 0, 8, 15, 8, MatMetal},
        {"helmet back", 4, 0, 8, 7, 0, MatMetal},    {"hood", 5, 0, 8, 5, 0, MatCloth},
        {"soldier helmet", -1, 1, 8, 15, 8, MatMetal}, {"gang bandana", -1, 3, 8, 2, 15, MatCloth},
        {"gang hood", -1, 3, 8, 5, 0, MatCloth},     {"hostage gag", -1, 5, 8, 4, 15, MatCloth},
        {"swat goggles", -1, 6, 3, 8, 15, MatEye},   {"swat balaclava", -1, 6, 8, 2, 15, MatCloth},
        {"no headwear keeps hair", 0, 1, 8, 15, 8, MatHair},
    };
    for (const Case& c : cases) {
        PersonLook look = civilian();
        // A value of -1 leaves the headgear to the role, so a soldier gets a helmet. The value 0
        // means bare-headed and overrides the role, as the last case shows with kind 1.
        look.headwear = c.headwear;
        look.kind = c.kind;
        look.gearColor = {0.3f, 0.3f, 0.5f};
        const VoxelModel head = build(PartHead, look);
        EXPECT_EQ(at(head, gx(c.c), c.y, c.z).material, c.material) << c.name;
    }
}

TEST(HeadMasks, FullMasksHideAllSkinAndHairPartialMasksDoNot) {
    for (int mask = 6; mask <= 13; ++mask) {
        PersonLook look = civilian();
        look.headwear = mask;
        const VoxelModel head = build(PartHead, look);
        // Columns 2 to 17 leave out the ears, which are checked on their own below.
        const int shown = exposedOf(head, {MatSkin, MatHair}, 2, 17);
        if (mask == 8 || mask == 10) {
            EXPECT_GT(exposedOf(head, {MatHair}, 2, 17), 20) << mask << " keeps the haircut";
            EXPECT_GT(exposedOf(head, {MatSkin}, 2, 17), 20) << mask << " shows the lower face";
        } else {
            EXPECT_EQ(shown, 0) << mask;
        }
        // The ears follow the mask.
        const uint8_t ear = at(head, 0, 7, 7).material;
        // Masks 8 and 10 leave the ears bare; the others cover them in cloth, except mask 11,
        // which uses wood.
        if (mask == 8 || mask == 10) { EXPECT_EQ(ear, MatSkin); }
        else { EXPECT_EQ(ear, mask == 11 ? MatWood : MatCloth) << mask; }
    }
}

TEST(HeadMasks, EyeOpeningsAndExactLensColours) {
    PersonLook look = civilian();
    look.headwear = 6; // burlap sack: the left hole (columns 10..13) is one row taller
    VoxelModel head = build(PartHead, look);
    // Face column 11 is the taller hole and column 4 its mirror image. In row 11 the first is
    // black and the second still sack, so the two holes can't be swapped.
    EXPECT_LT(at(head, gx(11), 11, kFace).r, 20);
    EXPECT_GT(at(head, gx(4), 11, kFace).r, 60);
    EXPECT_GT(at(head, gx(2), 8, kFace).r, 60) << "the hole has no corners";

    look.headwear = 7; // pig: eyes covered
    head = build(PartHead, look);
    for (const int c : {3, 4, 11, 12}) {
        // Without this mask the face layer is open at these voxels, so solid cells of another
        // material show that the sockets are covered.
        EXPECT_TRUE(head.solidAt(gx(c), 8, kFace));
        EXPECT_NE(at(head, gx(c), 8, kFace).material, MatEye);
    }

    look.headwear = 9; // gas mask lens glass, exact
    head = build(PartHead, look);
    // The reference points into this head's voxels, so it must be read before head is assigned
    // again for the next mask.
    const Voxel& lens = at(head, gx(4), 9, kFace);
    EXPECT_EQ(lens.material, MatEye);
    // Lens colours carry no shade variation: 0.16 * 255 = 40.8 must be stored as exactly 40.
    EXPECT_EQ(lens.r, uint8_t(0.16f * 255.0f));
    EXPECT_EQ(lens.g, uint8_t(0.26f * 255.0f));
    EXPECT_EQ(lens.b, uint8_t(0.24f * 255.0f));
    EXPECT_EQ(at(head, gx(7), 3, kFace).material, MatMetal) << "filter";

    look.headwear = 10; // welding glass, exact
    head = build(PartHead, look);
    const Voxel& glass = at(head, gx(6), 9, kFace);
    EXPECT_EQ(glass.material, MatEye);
    EXPECT_EQ(glass.r, uint8_t(0.04f * 255.0f));
    EXPECT_EQ(glass.g, uint8_t(0.12f * 255.0f));

    look.headwear = 8; // Venetian: eye holes left open show the eyes
    head = build(PartHead, look);
    // Mask 8 keeps the sockets open, unlike the pig mask, so the eye voxels behind them remain
    // visible.
    EXPECT_FALSE(head.solidAt(gx(3), 8, kFace));
    EXPECT_EQ(at(head, gx(7), 7, kFace).material, MatMetal);
}

TEST(HeadMasks, MaskColourTable) {
    EXPECT_EQ(maskColor(11), glm::vec3(0.92f, 0.46f, 0.08f));
    EXPECT_EQ(maskColor(6), glm::vec3(0.6f, 0.48f, 0.3f));
    EXPECT_EQ(maskColor(10), glm::vec3(0.34f, 0.37f, 0.34f));
    // Headwear 0 and 99 are not masks, yet both return a colour, the same as mask 10's, so a
    // caller need not check the number first.
    EXPECT_EQ(maskColor(0), glm::vec3(0.34f, 0.37f, 0.34f));
    EXPECT_EQ(maskColor(99), glm::vec3(0.34f, 0.37f, 0.34f));
}
