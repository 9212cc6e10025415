// The weapon model builders (see WeaponModels.h).
//
// Boxes are written box(m, x0, x1, y0, y1, z0, z1, ...) as the inclusive ranges
// [x0-x1, y0-y1, z0-z1] of each design, painted with fillBox and its salt; parts
// without a salt are shaded by a fixed key of their own below.
#include "voxel/WeaponModels.h"

#include <array>
#include <cmath>
#include <glm/common.hpp>
#include <glm/vec2.hpp>

#include "voxel/Materials.h"
#include "voxel/Random.h"

namespace {

// An optional source of replacement models. weaponTypeModel asks it first on each call and falls
// back to the built-in designs when it is null or returns null for the id.
WeaponModelLookup gWeaponModelLookup = nullptr;

// Colours most designs share.
const glm::vec3 kDark(0.2f, 0.2f, 0.22f);
const glm::vec3 kGrey(0.32f, 0.32f, 0.35f);
const glm::vec3 kBlack(0.1f, 0.09f, 0.09f);
const glm::vec3 kWood(0.45f, 0.26f, 0.12f);
const glm::vec3 kDarkWood(0.32f, 0.18f, 0.09f);

// Fixed shading keys of the unsalted parts. Any values serve, but they are the
// weapons' look: never change them.
enum ShadeKey : uint32_t {
    KeyFlamerTank = 0x51A3C7E1u,
    KeyKatanaBlade = 0x62B4D8F3u,
    KeyKatanaWrap = 0x73C5EA05u,
    KeyBatTape = 0x84D6FB17u,
    KeyLassoRope = 0x95E70C29u,
    KeySlingStone = 0xA6F81D3Bu,
    KeySlingPouch = 0xB7092E4Du,
    KeySlingCord = 0xC81A3F5Fu,
    KeyMacheteBlade = 0xD92B5071u,
    KeyCanBand = 0xEA3C6183u,
    KeyRpgDetails = 0xFB4D7295u,
    KeyRpgGrips = 0x0C5E83A7u,
    KeyJavelinUnit = 0x1D6F94B9u,
    KeyJavelinGlass = 0x2E80A5CBu,
    KeyJavelinEyepiece = 0x3F91B6DDu,
    KeyJavelinHandle = 0x40A2C7EFu,
    KeyJavelinGrips = 0x51B3D801u,
    KeyJavelinPanel = 0x62C4E913u,
    KeyMinigunAxle = 0x73D5FA25u,
    KeyMinigunBlock = 0x84E60B37u,
    KeyMinigunPlate = 0x95F71C49u,
    KeyMinigunHandle = 0xA6082D5Bu,
    KeyMinigunMotor = 0xB7193E6Du,
    KeyMinigunAmmo = 0xC82A4F7Fu,
    KeyMinigunBelt = 0xD93B6091u,
};

// Nearest integer, halves away from zero.
int nearest(float v) { return int(std::lround(v)); }

// Sizes the grid before a design paints it: cells run from 0 to n - 1 on each axis, so a design's
// ranges must end below nx, ny and nz. The length of a model is its cells times voxelSize; the
// katana's 86 cells at the default 0.012 give 1.032.
void start(VoxelModel& m, int nx, int ny, int nz, float voxelSize = 0.012f) {
    m.voxelSize = voxelSize;
    m.init(nx, ny, nz);
}

// Takes the two ends of each axis side by side, whereas fillBox wants one corner and then the
// other, so the arguments are reordered here. Designs rely on a later box repainting cells of an
// earlier one, which makes the order of calls part of each design.
void box(VoxelModel& m, int x0, int x1, int y0, int y1, int z0, int z1, uint8_t material, const glm::vec3& c,
         uint32_t salt) {
    m.fillBox(x0, y0, z0, x1, y1, z1, material, c, salt);
}

// Empties cells by painting MatEmpty over them, so it has to follow the box it hollows; a box
// painted afterwards would fill the hole again.
void cut(VoxelModel& m, int x0, int x1, int y0, int y1, int z0, int z1) {
    m.fillBox(x0, y0, z0, x1, y1, z1, MatEmpty, glm::vec3(0.0f), 0);
}

// Shades cell by cell from position and key, so moving a box changes its pattern as well as its
// place. Ranges are inclusive, and a range whose end lies below its start paints nothing.
void shadedBox(VoxelModel& m, int x0, int x1, int y0, int y1, int z0, int z1, uint8_t material,
               const glm::vec3& c, uint32_t key, float amplitude = 0.05f) {
    for (int z = z0; z <= z1; ++z)
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) m.setVoxel(x, y, z, material, shadeColor(c, x, y, z, key, amplitude));
}

// ---------------------------------------------------------------------------
// Firearms
// ---------------------------------------------------------------------------
void buildPistol(VoxelModel& m) {
    // Axes of the guns: x is the width, y grows upward, and z runs from the muzzle at 0 back to
    // the grip or stock.
    start(m, 4, 12, 20);
    box(m, 0, 3, 7, 11, 0, 17, MatMetal, kDark, 1);
    // Recolours the top layer of the box just painted, so it must come second.
    box(m, 0, 3, 11, 11, 0, 17, MatMetal, kGrey, 2);
    cut(m, 1, 2, 8, 9, 0, 0); // muzzle
    box(m, 0, 3, 4, 6, 9, 17, MatMetal, kDark, 3);
    // Integer division makes the slant: y = 5 covers z 12-17, while y = 0 covers 12 + 5/2 = 14 to
    // 17 + 5/3 = 18. Rows 4 and 5 also lie inside the frame box above and turn that part black.
    for (int y = 0; y <= 5; ++y) // the grip leans back toward the bottom
        box(m, 0, 3, y, y, 12 + (5 - y) / 2, 17 + (5 - y) / 3, MatMetal, kBlack, 4);
    box(m, 1, 2, 3, 3, 7, 11, MatMetal, kBlack, 5);
}

void buildShotgun(VoxelModel& m) {
    start(m, 4, 10, 50);
    box(m, 0, 3, 7, 9, 0, 32, MatMetal, kDark, 1);
    cut(m, 1, 2, 8, 8, 0, 0);
    box(m, 0, 3, 4, 6, 6, 18, MatWood, kWood, 2);
    box(m, 0, 3, 3, 9, 30, 37, MatMetal, kGrey, 3);
    // The stock drops toward the back: its underside falls one cell every 4 slices and its top one
    // every 5. At z = 36 it covers y 3-7, at z = 49 y 0-5. Slices 36 and 37 overlap the metal box
    // and repaint part of it as wood.
    for (int z = 36; z <= 49; ++z)
        box(m, 0, 3, std::max(3 - (z - 36) / 4, 0), 7 - (z - 36) / 5, z, z, MatWood, kDarkWood, 4);
}

void buildRifle(VoxelModel& m) {
    start(m, 4, 14, 54);
    box(m, 1, 2, 9, 10, 0, 12, MatMetal, kDark, 1);
    box(m, 0, 3, 7, 11, 10, 22, MatWood, kWood, 2);
    box(m, 0, 3, 6, 11, 22, 37, MatMetal, kDark, 3);
    box(m, 0, 3, 11, 12, 22, 30, MatMetal, kGrey, 4);
    for (int y = 0; y <= 5; ++y) { // the magazine curves forward toward the bottom
        // Shifts two rows at a time: k is 0 for y 5 and 4, 1 for y 3 and 2, 2 for y 1 and 0. The
        // magazine stays 5 cells deep, going from z 24-28 at the top to z 22-26 at the bottom.
        const int k = (5 - y) / 2;
        box(m, 0, 3, y, y, 24 - k, 28 - k, MatMetal, kBlack, 5);
    }
    box(m, 0, 3, 1, 5, 34, 37, MatMetal, kBlack, 6);
    box(m, 0, 3, 4, 10, 38, 53, MatWood, kDarkWood, 7);
}

void buildSniper(VoxelModel& m) {
    start(m, 4, 16, 66);
    box(m, 1, 2, 9, 10, 0, 30, MatMetal, kDark, 1);
    box(m, 0, 3, 6, 11, 28, 46, MatMetal, kDark, 2);
    box(m, 0, 3, 12, 15, 30, 42, MatMetal, kBlack, 3);
    // The blue lens recolours the middle of the scope's front face, so it must follow the black
    // scope box.
    box(m, 1, 2, 13, 14, 30, 30, MatMetal, {0.3f, 0.5f, 0.9f}, 4);
    box(m, 0, 3, 1, 5, 42, 45, MatMetal, kBlack, 5);
    box(m, 0, 3, 3, 10, 46, 65, MatWood, {0.25f, 0.28f, 0.22f}, 6);
}

void buildGrenadeLauncher(VoxelModel& m) {
    start(m, 6, 14, 50);
    box(m, 0, 5, 7, 12, 0, 30, MatMetal, {0.3f, 0.34f, 0.2f}, 1);
    // Two cells deep, and one cell smaller than the barrel on each side, so a wall one cell thick
    // remains around the bore.
    cut(m, 1, 4, 8, 11, 0, 1);
    box(m, 0, 5, 5, 13, 26, 36, MatMetal, kDark, 2);
    box(m, 1, 4, 13, 13, 10, 14, MatMetal, kBlack, 3);
    box(m, 1, 4, 0, 5, 32, 35, MatMetal, kBlack, 4);
    box(m, 1, 4, 3, 6, 20, 24, MatMetal, kBlack, 5);
    box(m, 1, 4, 5, 10, 37, 49, MatMetal, kGrey, 6);
}

// The flamethrower and the freezer share one body; the tank is a cylinder along z.
bool inTank(int x, int y) {
    // The centre x of 2.5 lies between two columns, which keeps the circle symmetric on a grid 6
    // cells wide. Columns 2 and 3 are filled for y 1-5: at y = 0 the sum is 0.25 + 9 = 9.25, just
    // over the limit of 9.
    const float dx = float(x) - 2.5f, dy = float(y) - 3.0f;
    return dx * dx + dy * dy <= 9.0f;
}

void buildFlamethrower(VoxelModel& m) {
    start(m, 6, 14, 52);
    box(m, 2, 3, 9, 11, 0, 30, MatMetal, kDark, 1);
    box(m, 1, 4, 8, 12, 0, 3, MatMetal, kBlack, 2);
    box(m, 2, 3, 7, 7, 1, 2, MatMetal, {1.0f, 0.45f, 0.1f}, 3);
    box(m, 1, 4, 8, 12, 18, 36, MatMetal, kGrey, 4);
    const glm::vec3 red(0.7f, 0.1f, 0.07f);
    // Scans the bounding block of the cylinder and lets inTank pick the cells, so the round
    // section repeats unchanged from z 26 to z 44.
    for (int z = 26; z <= 44; ++z)
        for (int y = 0; y <= 6; ++y)
            for (int x = 0; x <= 5; ++x)
                if (inTank(x, y)) m.setVoxel(x, y, z, MatMetal, shadeColor(red, x, y, z, KeyFlamerTank, 0.06f));
    box(m, 2, 3, 7, 8, 30, 31, MatMetal, {0.75f, 0.6f, 0.25f}, 6);
    box(m, 1, 4, 3, 8, 38, 41, MatMetal, kBlack, 7);
    box(m, 1, 4, 7, 11, 41, 51, MatMetal, kDark, 8);
}

// Repeats the flamethrower's box ranges with other colours and salts. The shape exists twice in
// code, and only inTank is shared, so a change to the common body has to be made in both builders.
void buildFreezer(VoxelModel& m) {
    start(m, 6, 14, 52);
    const glm::vec3 cyan(0.3f, 0.85f, 1.0f);
    box(m, 2, 3, 9, 11, 0, 30, MatMetal, kDark, 171);
    box(m, 1, 4, 8, 12, 0, 3, MatMetal, kBlack, 172);
    box(m, 2, 3, 7, 7, 1, 2, MatMetal, cyan, 173);
    box(m, 1, 4, 8, 12, 18, 36, MatMetal, kGrey, 174);
    for (int z = 26; z <= 44; ++z)
        for (int y = 0; y <= 6; ++y)
            for (int x = 0; x <= 5; ++x) {
                if (!inTank(x, y)) continue;
                // Every fifth cell along z takes the bluer tint, and the x term shifts it by one
                // per column, giving slanted stripes: at x = 0 they fall on z 30, 35 and 40, at x
                // = 1 on z 29, 34, 39 and 44.
                const glm::vec3 c = (x + z) % 5 != 0 ? glm::vec3(0.85f, 0.9f, 0.95f) : glm::vec3(0.7f, 0.85f, 0.95f);
                m.setVoxel(x, y, z, MatMetal, jitterColor(c, x, y, z, 175, 0.05f));
            }
    box(m, 2, 3, 7, 8, 30, 31, MatMetal, cyan, 176);
    box(m, 1, 4, 3, 8, 38, 41, MatMetal, kBlack, 177);
    box(m, 1, 4, 7, 11, 41, 51, MatMetal, kDark, 178);
}

void buildDoubleBarrel(VoxelModel& m) {
    start(m, 7, 12, 58);
    const glm::vec3 barrel(0.14f, 0.14f, 0.16f);
    box(m, 0, 2, 7, 10, 0, 30, MatMetal, barrel, 61);
    box(m, 4, 6, 7, 10, 0, 30, MatMetal, barrel, 62);
    // Each barrel is 3 cells wide, so a bore one cell wide in its middle column leaves walls on
    // both sides.
    cut(m, 1, 1, 8, 9, 0, 0);
    cut(m, 5, 5, 8, 9, 0, 0);
    box(m, 3, 3, 9, 10, 0, 30, MatMetal, {0.196f, 0.196f, 0.224f}, 63);
    box(m, 1, 5, 5, 6, 10, 26, MatWood, {0.4f, 0.22f, 0.1f}, 64);
    box(m, 1, 5, 5, 10, 30, 36, MatMetal, {0.182f, 0.182f, 0.208f}, 65);
    box(m, 3, 3, 2, 4, 32, 35, MatMetal, barrel, 66);
    // The underside reaches y = 0 at z = 52, and from z = 56 on the formula gives -1, so the clamp
    // is what keeps the box inside the grid. At z = 57 the stock covers y 0 to 9 - 21/7 = 6.
    for (int z = 36; z <= 57; ++z)
        box(m, 1, 5, std::max(4 - (z - 36) / 4, 0), 9 - (z - 36) / 7, z, z, MatWood, {0.36f, 0.198f, 0.09f}, 67);
}

// Puts the two separately built parts back together as one still model: the fixed body goes
// straight into m, the barrel cluster into a temporary grid.
void buildMinigun(VoxelModel& m) {
    buildMinigunPartModel(m, false);
    VoxelModel cluster;
    buildMinigunPartModel(cluster, true);
    // Index i means the same cell in both models because both parts start with the same grid size.
    // Copying only solid cells keeps the cluster's empty space from erasing the body; where both
    // are solid, as at z = 40, the barrel cell wins.
    for (size_t i = 0; i < cluster.voxels.size(); ++i)
        if (cluster.voxels[i].solid()) m.voxels[i] = cluster.voxels[i];
}

void buildCrossbow(VoxelModel& m) {
    start(m, 40, 10, 56);
    box(m, 18, 21, 3, 6, 0, 40, MatWood, {0.36f, 0.22f, 0.11f}, 101);
    box(m, 18, 21, 1, 7, 40, 55, MatWood, {0.306f, 0.187f, 0.0935f}, 102);
    box(m, 19, 20, 0, 2, 30, 35, MatWood, {0.288f, 0.176f, 0.088f}, 103);
    for (int x = 0; x <= 39; ++x) { // the limbs sweep back toward the tips
        // The bow is symmetric about x = 19.5. The middle columns get k = 5 and the tips 5 +
        // int(0.18 * 19.5) = 5 + int(3.51) = 8, so the tips fill z 8-9.
        const int k = 5 + int(0.18f * std::fabs(float(x) - 19.5f));
        box(m, x, x, 4, 5, k, k + 1, MatMetal, {0.12f, 0.12f, 0.13f}, 104);
    }
    const glm::vec3 string(0.75f, 0.72f, 0.62f);
    // Draws both halves of the drawn string at once, from the limb tips at z = 9 to the middle
    // columns 19 and 20 at z = 24. With 20 steps over 19 columns, x moves 0.95 a step, so no
    // column is skipped.
    for (int i = 0; i <= 20; ++i) {
        const float t = float(i) / 20.0f;
        const int z = nearest(15.0f * t + 9.0f);
        m.setVoxel(nearest(19.0f * t), 6, z, MatCloth, string);
        m.setVoxel(nearest(39.0f - 19.0f * t), 6, z, MatCloth, string);
    }
    box(m, 19, 20, 7, 7, 1, 3, MatMetal, {0.55f, 0.56f, 0.6f}, 105);
    box(m, 19, 20, 7, 7, 4, 20, MatWood, {0.35f, 0.24f, 0.14f}, 106);
    box(m, 19, 20, 7, 8, 21, 24, MatCloth, {0.8f, 0.1f, 0.08f}, 107);
}

void buildHarpoon(VoxelModel& m) {
    start(m, 6, 11, 60);
    const glm::vec3 steel(0.6f, 0.62f, 0.66f), black(0.12f, 0.12f, 0.13f);
    box(m, 1, 4, 5, 7, 4, 42, MatMetal, {0.85f, 0.65f, 0.1f}, 121);
    box(m, 2, 3, 8, 8, 0, 46, MatMetal, steel, 122);
    box(m, 1, 4, 8, 9, 0, 2, MatMetal, {0.72f, 0.744f, 0.792f}, 123);
    box(m, 0, 5, 7, 7, 3, 3, MatMetal, steel, 124);
    box(m, 2, 3, 0, 4, 40, 45, MatMetal, black, 125);
    box(m, 1, 4, 3, 7, 44, 59, MatMetal, black, 126);
    box(m, 1, 4, 1, 4, 20, 30, MatMetal, {0.68f, 0.52f, 0.08f}, 127);
}

void buildRailgun(VoxelModel& m) {
    start(m, 6, 14, 60);
    const glm::vec3 frame(0.16f, 0.17f, 0.2f), cyan(0.2f, 0.85f, 1.0f);
    box(m, 0, 1, 8, 10, 0, 32, MatMetal, kBlack, 141);
    box(m, 4, 5, 8, 10, 0, 32, MatMetal, kBlack, 142);
    box(m, 1, 4, 6, 7, 0, 32, MatMetal, frame, 143);
    for (const int z : {3, 9, 15, 21, 27}) {
        box(m, 0, 5, 5, 11, z, z + 1, MatMetal, cyan, 144);
        // Reopens the middle of the ring just painted, leaving cyan at y 5-7, at y 11 and in the
        // side columns. Without it each ring would be a solid plug across the gap between the
        // rails. The cut must stay inside the loop, after its box.
        cut(m, 1, 4, 8, 10, z, z + 1);
    }
    box(m, 0, 5, 4, 12, 32, 46, MatMetal, frame, 145);
    box(m, 2, 3, 12, 13, 34, 44, MatMetal, cyan, 146);
    box(m, 1, 4, 0, 3, 34, 40, MatMetal, {0.1f, 0.5f, 0.75f}, 147);
    box(m, 1, 4, 0, 4, 42, 45, MatCloth, kBlack, 148);
    box(m, 1, 4, 5, 10, 46, 59, MatMetal, kBlack, 149);
}

void buildSawLauncher(VoxelModel& m) {
    start(m, 8, 16, 42);
    box(m, 0, 7, 3, 9, 8, 36, MatMetal, {0.85f, 0.65f, 0.1f}, 151);
    box(m, 1, 6, 4, 8, 0, 8, MatMetal, kBlack, 152);
    cut(m, 2, 5, 5, 7, 0, 1);
    const glm::vec3 steel(0.7f, 0.72f, 0.75f);
    for (int z = 12; z <= 26; ++z)
        for (int y = 9; y <= 15; ++y) {
            // An ellipse test in whole numbers: doubling the y term flattens the disc so that it
            // fits the seven rows y 9-15. Along z it reaches 7 cells from the centre at 19, since
            // 7 * 7 = 49.
            const int q = 2 * (y - 12) * (y - 12) + (z - 19) * (z - 19);
            if (q > 49) continue;
            m.setVoxel(0, y, z, MatMetal, kBlack);
            m.setVoxel(7, y, z, MatMetal, kBlack);
            // The guards in the outer columns reach q = 49, the steel blade between them only q =
            // 36. Along the middle row that is z 12-26 against z 13-25, so the guards overhang the
            // blade by one cell.
            if (q > 36) continue;
            m.setVoxel(3, y, z, MatMetal, steel);
            m.setVoxel(4, y, z, MatMetal, steel);
        }
    box(m, 2, 5, 0, 3, 32, 35, MatCloth, kBlack, 153);
    box(m, 2, 5, 4, 8, 36, 41, MatMetal, kBlack, 154);
}

void buildSingularity(VoxelModel& m) {
    start(m, 8, 14, 40);
    const glm::vec3 body(0.12f, 0.12f, 0.15f), purple(0.6f, 0.25f, 1.0f);
    box(m, 1, 6, 3, 8, 0, 34, MatMetal, body, 161);
    box(m, 2, 5, 4, 7, 0, 0, MatMetal, purple, 162);
    for (int z = 11; z <= 21; ++z)
        for (int y = 2; y <= 13; ++y)
            for (int x = 0; x <= 7; ++x) {
                // Half-cell centres in x and y keep the ball symmetric on the 8 cells of width. It
                // is painted after the body box, so it replaces the body cells it passes through.
                const float dx = float(x) - 3.5f, dy = float(y) - 7.5f, dz = float(z) - 16.0f;
                const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
                // The glowing core: a pale centre out to 1.8 cells and purple from there to 3. The
                // shell test below is reached only beyond that radius, so the cage cannot
                // overwrite the core.
                if (d <= 3.0f)
                    m.setVoxel(x, y, z, MatMetal, d <= 1.8f ? glm::vec3(0.85f, 0.6f, 1.0f) : purple);
                else if (d <= 4.6f && (z == 12 || z == 20 || y == 13))
                    m.setVoxel(x, y, z, MatMetal, body); // the cage
            }
    // Each band is a full slab one cell larger than the body on its four sides, so it stands out
    // as a raised ring and also replaces the body's cells in that slice.
    for (const int z : {4, 8, 25, 29}) box(m, 0, 7, 2, 9, z, z, MatMetal, {0.42f, 0.175f, 0.7f}, 163);
    box(m, 2, 5, 0, 3, 26, 29, MatCloth, kBlack, 164);
    box(m, 2, 5, 3, 8, 34, 39, MatMetal, body, 165);
}

void buildPhysgun(VoxelModel& m) {
    start(m, 6, 14, 50);
    const glm::vec3 dark(0.13f, 0.14f, 0.17f), paleCyan(0.7f, 1.0f, 1.0f), cyan(0.35f, 0.9f, 1.0f);
    box(m, 1, 4, 6, 11, 8, 44, MatMetal, {0.28f, 0.3f, 0.34f}, 181);
    box(m, 0, 5, 7, 10, 14, 30, MatMetal, dark, 182);
    box(m, 2, 3, 12, 12, 12, 38, MatMetal, paleCyan, 183);
    box(m, 0, 0, 8, 9, 16, 28, MatMetal, cyan, 184);
    box(m, 5, 5, 8, 9, 16, 28, MatMetal, cyan, 185);
    box(m, 0, 0, 6, 11, 0, 8, MatMetal, dark, 186);
    box(m, 5, 5, 6, 11, 0, 8, MatMetal, dark, 187);
    box(m, 2, 3, 13, 13, 0, 9, MatMetal, dark, 188);
    // The glowing rod ends at z = 7, right where the body begins at z = 8. Columns x = 1 and x = 4
    // stay empty beside it, which keeps it visibly apart from the two side prongs.
    box(m, 2, 3, 8, 9, 1, 7, MatMetal, paleCyan, 189);
    box(m, 2, 3, 0, 6, 35, 40, MatMetal, dark, 190);
    box(m, 1, 4, 6, 10, 44, 49, MatMetal, dark, 191);
}

// ---------------------------------------------------------------------------
// Blades, blunt weapons and thrown things
// ---------------------------------------------------------------------------
void buildKatana(VoxelModel& m) {
    start(m, 5, 12, 86);
    const glm::vec3 edge(0.93f, 0.95f, 1.0f), steel(0.72f, 0.74f, 0.78f), gold(0.78f, 0.62f, 0.22f);
    for (int z = 0; z <= 60; ++z) { // the blade curves and comes to a point at z = 0
        // f falls from 1 at the point to 0 at the guard.
        const float f = float(60 - z) / 60.0f;
        // The lift of the blade, in cells. Squaring f puts the curve near the point: e is 3 at z =
        // 0, 2 up to z = 11, 1 up to z = 25, and 0 from there to the guard.
        const int e = int(std::floor(f * f * 3.0f));
        // The blade is p + 1 cells high, so it grows from a single cell at z = 0 to its full 4
        // cells at z = 3.
        const int p = std::min(z, 3);
        for (int y = e - p + 7; y <= e + 7; ++y) {
            const bool isEdge = y == e - p + 7;
            // The blade is one cell thick, and its shading is taken at x = 0 although the cells
            // lie at x = 2. Passing the real x would change the pattern.
            m.setVoxel(2, y, z, MatMetal, isEdge ? edge : shadeColor(steel, 0, y, z, KeyKatanaBlade, 0.04f));
        }
    }
    box(m, 0, 4, 2, 10, 61, 62, MatMetal, gold, 22);
    box(m, 1, 3, 4, 8, 63, 63, MatMetal, gold, 23);
    for (int z = 64; z <= 84; ++z) // diagonal wrap over the hilt
        for (int y = 5; y <= 7; ++y)
            for (int x = 1; x <= 3; ++x) {
                // Three cells in four are dark and the fourth red. Summing the coordinates makes
                // the red run diagonally: at x = 1, y = 5 it falls on z 66, 70, 74 and so on.
                const bool wrap = (x + y + z) % 4 != 0;
                m.setVoxel(x, y, z, MatCloth,
                           wrap ? shadeColor({0.08f, 0.07f, 0.07f}, x, y, z, KeyKatanaWrap, 0.05f)
                                : glm::vec3(0.55f, 0.08f, 0.07f));
            }
    box(m, 1, 3, 5, 7, 85, 85, MatMetal, gold, 25);
}

void buildChainsaw(VoxelModel& m) {
    start(m, 10, 18, 62);
    const glm::vec3 darkLink(0.18f, 0.18f, 0.2f), lightLink(0.496f, 0.512f, 0.528f), black(0.08f);
    for (int z = 0; z <= 32; ++z) {
        // The bar widens over the first slices: y 8-9 at z = 1, y 7-10 at z = 2, then y 6-11 from
        // z = 3 on. At z = 0 the two chain links below land on y 8 and 9 and close the nose.
        const int y0 = z <= 2 ? 9 - z : 6; // a blunt nose
        const int y1 = z <= 2 ? z + 8 : 11;
        box(m, 4, 5, y0, y1, z, z, MatMetal, {0.62f, 0.64f, 0.66f}, 31);
        // Chain links sit one cell outside the bar, the lower run at x = 4 and the upper at x = 5.
        // They alternate dark and light along z, with the two runs in opposite phase.
        const bool odd = z % 2 == 1;
        m.setVoxel(4, y0 - 1, z, MatMetal, odd ? darkLink : lightLink);
        m.setVoxel(5, y1 + 1, z, MatMetal, odd ? lightLink : darkLink);
    }
    // Painted after the bar, so the housing swallows the bar and chain where they overlap at z
    // 30-32.
    box(m, 1, 8, 3, 14, 30, 52, MatMetal, {0.92f, 0.42f, 0.06f}, 32);
    box(m, 0, 0, 5, 12, 36, 48, MatMetal, black, 33);
    box(m, 9, 9, 5, 10, 34, 44, MatMetal, black, 34);
    box(m, 3, 6, 15, 17, 27, 30, MatMetal, black, 35);
    box(m, 3, 6, 12, 14, 27, 27, MatMetal, black, 36);
    box(m, 3, 6, 12, 13, 53, 61, MatMetal, black, 37);
    box(m, 3, 6, 8, 11, 58, 61, MatMetal, black, 38);
    box(m, 3, 6, 8, 8, 53, 57, MatMetal, black, 39);
}

// The bat's profile from the tip at z = 0 to the knob. The taper gives 3.6 at z = 28 and 3.6 - 2 =
// 1.6 at z = 57, matching its neighbours on both sides, so the outline has no step there. Past z =
// 70 the radius is 0, meaning no wood.
float batRadius(int z) {
    if (z == 0) return 2.0f;
    if (z == 1) return 2.8f;
    if (z <= 27) return 3.6f;
    if (z <= 57) return 3.6f - 2.0f * float(z - 28) / 29.0f;
    if (z <= 65) return 1.6f;
    if (z <= 70) return 2.6f; // the knob
    return 0.0f;
}

void buildBat(VoxelModel& m) {
    start(m, 11, 11, 72);
    for (int z = 0; z < 72; ++z) {
        const float r = batRadius(z);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 11; ++x) {
                const float d2 = float((x - 5) * (x - 5) + (y - 5) * (y - 5));
                // The test for r <= 0 is needed on its own: with r = 0 the axis cell has d2 = 0,
                // which is not greater than r * r, and would otherwise be painted in the last
                // slice.
                if (r <= 0.0f || d2 > r * r) continue;
                if (z >= 52 && z <= 65) {
                    m.setVoxel(x, y, z, MatCloth, shadeColor({0.07f, 0.07f, 0.08f}, x, y, z, KeyBatTape, 0.08f));
                    continue;
                }
                // Wood grain as a brightness wave between 0.84 and 1.0. It depends on x and z but
                // not on y, so the bands run straight through the bat from bottom to top.
                const float g = 0.92f + 0.08f * std::sin(1.7f * float(x - 5) + 0.9f * float(z));
                m.setVoxel(x, y, z, MatWood, jitterColor(glm::vec3(0.8f, 0.64f, 0.42f) * g, x, y, z, 42, 0.04f));
            }
    }
    // These cells lie at least 5 from the axis, outside the barrel's radius of 3.6, so they add to
    // the outline and do not recolour wood.
    const glm::ivec3 nails[6] = {{5, 10, 6}, {0, 5, 10}, {10, 6, 15}, {5, 0, 19}, {1, 9, 23}, {9, 1, 8}};
    for (const glm::ivec3& n : nails) m.setVoxel(n.x, n.y, n.z, MatMetal, {0.62f, 0.62f, 0.66f});
}

void buildHammer(VoxelModel& m) {
    start(m, 9, 21, 64);
    const glm::vec3 face(0.55f, 0.56f, 0.58f);
    box(m, 1, 7, 2, 18, 0, 10, MatMetal, {0.3f, 0.31f, 0.34f}, 51);
    box(m, 1, 7, 2, 2, 0, 10, MatMetal, face, 52);
    box(m, 1, 7, 18, 18, 0, 10, MatMetal, face, 53);
    box(m, 3, 5, 9, 11, 11, 62, MatWood, {0.52f, 0.34f, 0.18f}, 54);
    // Has the same cross-section as the handle, so it turns the rear part of the wood into a cloth
    // grip and must come after it.
    box(m, 3, 5, 9, 11, 46, 62, MatCloth, {0.75f, 0.12f, 0.08f}, 55);
    box(m, 2, 6, 8, 12, 63, 63, MatCloth, {0.525f, 0.084f, 0.056f}, 56);
}

void buildMolotov(VoxelModel& m) {
    start(m, 9, 9, 26);
    const glm::vec3 green(0.25f, 0.35f, 0.2f);
    for (int z = 8; z <= 25; ++z)
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x) {
                const float d = std::sqrt(float((x - 4) * (x - 4) + (y - 4) * (y - 4)));
                if (d > 4.3f) continue;
                glm::vec3 c = green;
                // Colour alone suggests the filling, since these cells are all solid glass: amber
                // for y up to 4, darker green above, with the outer shell left green.
                if (d <= 3.2f) c = y > 4 ? glm::vec3(0.175f, 0.245f, 0.14f) : glm::vec3(0.75f, 0.45f, 0.1f);
                m.setVoxel(x, y, z, MatGlass, c);
            }
    box(m, 3, 5, 3, 5, 3, 7, MatGlass, green, 111);
    // Shares slice z = 3 with the neck and is painted later, so the rag appears to come out of the
    // glass.
    box(m, 3, 5, 3, 5, 0, 3, MatCloth, {0.85f, 0.8f, 0.7f}, 112);
    box(m, 4, 4, 5, 6, 0, 1, MatCloth, {0.95f, 0.5f, 0.1f}, 113);
}

void buildKnives(VoxelModel& m) {
    start(m, 3, 5, 26);
    box(m, 1, 1, 1, 3, 0, 14, MatMetal, {0.7f, 0.72f, 0.76f}, 131);
    box(m, 1, 1, 1, 1, 0, 14, MatMetal, {0.9f, 0.9f, 0.93f}, 132);
    // Takes the top row off the blade's first two slices, leaving y 1-2 there as the point. The
    // edge colour at y = 1 is untouched.
    cut(m, 1, 1, 3, 4, 0, 1);
    box(m, 0, 2, 0, 4, 15, 15, MatMetal, {0.08f, 0.08f, 0.09f}, 133);
    box(m, 0, 2, 1, 3, 16, 25, MatCloth, {0.08f, 0.08f, 0.09f}, 134);
}

void buildMine(VoxelModel& m) {
    start(m, 12, 4, 12, 0.02f);
    for (int z = 0; z < 12; ++z)
        for (int x = 0; x < 12; ++x) {
            const float d = std::sqrt((x - 5.5f) * (x - 5.5f) + (z - 5.5f) * (z - 5.5f));
            if (d > 5.8f) continue;
            m.setVoxel(x, 0, z, MatMetal, {0.1f, 0.1f, 0.09f});
            // The remainder gives brightness 0.9, 1.0 or 1.1, which lays diagonal stripes over the
            // casing. Rows 1 and 2 use the same colour, so the stripes continue down the side.
            const glm::vec3 olive = glm::vec3(0.25f, 0.29f, 0.16f) * (0.9f + 0.1f * float((x + z) % 3));
            m.setVoxel(x, 1, z, MatMetal, olive);
            m.setVoxel(x, 2, z, MatMetal, olive);
            if (d <= 2.2f) m.setVoxel(x, 3, z, MatMetal, {0.35f, 0.37f, 0.33f}); // pressure plate
        }
}

void buildFists(VoxelModel& m) {
    start(m, 8, 9, 12);
    const glm::vec3 skin(0.86f, 0.66f, 0.52f);
    box(m, 1, 6, 1, 7, 0, 6, MatSkin, skin, 201);
    box(m, 1, 6, 6, 7, 0, 1, MatSkin, {0.7f, 0.5f, 0.4f}, 202);
    box(m, 0, 0, 2, 5, 1, 5, MatSkin, skin, 203);
    box(m, 2, 5, 2, 6, 7, 11, MatSkin, skin, 204);
}

// The carried weapon is shown with its warhead; passing false to the same builder gives the bare
// tube.
void buildRpg(VoxelModel& m) { buildRpgLauncherModel(m, true); }

void buildSpear(VoxelModel& m) {
    start(m, 4, 4, 112, 0.016f);
    const glm::vec3 end(0.2f, 0.13f, 0.08f), grain(0.44f, 0.29f, 0.15f), band(0.18f, 0.102f, 0.054f);
    box(m, 1, 2, 1, 2, 0, 3, MatWood, end, 211);
    box(m, 1, 2, 1, 2, 4, 111, MatWood, {0.52f, 0.36f, 0.2f}, 212);
    box(m, 0, 3, 1, 2, 4, 9, MatWood, end, 213);
    // Crosses the box before it: one is wide in x, the other in y, and together they make a
    // plus-shaped head. The shared middle cells take this later colour.
    box(m, 1, 2, 0, 3, 6, 10, MatWood, {0.26f, 0.169f, 0.104f}, 214);
    box(m, 1, 2, 1, 2, 11, 15, MatWood, grain, 215);
    // Adding z gives each grain streak its own salt, from 246 for the first to 314 for the last.
    for (const int z : {30, 47, 64, 81, 98}) box(m, 1, 1, 2, 2, z, z + 5, MatWood, grain, uint32_t(z + 216));
    box(m, 0, 3, 0, 3, 72, 84, MatCloth, {0.3f, 0.17f, 0.09f}, 217);
    // The bands recolour single slices within the grip at z 72-84, so they must follow it.
    box(m, 0, 3, 0, 3, 74, 74, MatCloth, band, 218);
    box(m, 0, 3, 0, 3, 82, 82, MatCloth, band, 219);
}

void buildSprayCan(VoxelModel& m) {
    start(m, 8, 25, 8, 0.0095f);
    const glm::vec3 red(0.85f, 0.12f, 0.1f), tin(0.7f, 0.71f, 0.74f), dark(0.16f, 0.16f, 0.17f);
    auto withinCan = [](int x, int z, float r) {
        const float dx = float(x) - 3.5f, dz = float(z) - 3.5f;
        return dx * dx + dz * dz <= r * r;
    };
    for (int y = 0; y <= 19; ++y) {
        // The can stands along y. Its radius is 3.9 up to y = 17, then 3.2 and 2.4, which forms
        // the rounded shoulder.
        const float r = y == 18 ? 3.2f : (y == 19 ? 2.4f : 3.9f);
        for (int z = 0; z < 8; ++z)
            for (int x = 0; x < 8; ++x) {
                if (!withinCan(x, z, r)) continue;
                // Marks the painted part of the wall: it picks both the colour and the material,
                // leaving bare metal at the base and the shoulder. Rows 11 and 12 form a white
                // stripe.
                const bool painted = y >= 1 && y <= 16;
                glm::vec3 c = tin;
                if (painted) c = (y == 11 || y == 12) ? glm::vec3(0.92f) : red;
                m.setVoxel(x, y, z, painted ? MatPaint : MatMetal, jitterColor(c, x, y, z, 241, 0.04f));
            }
    }
    box(m, 3, 4, 20, 20, 3, 4, MatMetal, {0.56f, 0.568f, 0.592f}, 242);
    box(m, 2, 5, 21, 23, 2, 5, MatPaint, red, 243);
    box(m, 3, 4, 22, 22, 1, 1, MatMetal, dark, 244);
    // Goes over two rows that were already painted red, changing their material from MatPaint to
    // MatMetal along with the colour.
    for (int y = 2; y <= 3; ++y)
        for (int z = 0; z < 8; ++z)
            for (int x = 0; x < 8; ++x)
                if (withinCan(x, z, 3.9f)) m.setVoxel(x, y, z, MatMetal, shadeColor(dark, x, y, z, KeyCanBand, 0.04f));
}

void buildLasso(VoxelModel& m) {
    start(m, 36, 36, 6, 0.007f);
    const glm::vec3 darkRope(0.55f, 0.43f, 0.26f), rope(0.74f, 0.6f, 0.38f);
    // The third coil is the tightest fit: its centre is at y = 17.5 - 1.2 = 16.3 and its outer
    // edge 15.6 + 1.1 = 16.7 below that, right at the border of the grid. A larger radius would be
    // clipped by the loops.
    const float radii[3] = {15.0f, 14.2f, 15.6f};
    for (int i = 0; i < 3; ++i) {
        const float cx = 17.5f, cy = 17.5f - 0.6f * float(i);
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 36; ++x) {
                const float d = std::hypot(float(x) - cx, float(y) - cy);
                if (std::fabs(d - radii[i]) > 1.1f) continue;
                // The twist of the rope: 38 dark marks around the circle, shifted by 1.3 radians
                // per coil so that the marks of neighbouring coils do not line up. The angle is
                // measured from the common centre, not from the shifted cy.
                const float s = std::sin(38.0f * std::atan2(float(y) - 17.5f, float(x) - 17.5f) + 1.3f * float(i));
                const glm::vec3 c = s > 0.55f ? darkRope : rope;
                // Each coil takes two slices, so coil 2 fills z 4-5, the last of the six. Another
                // coil would need a deeper grid.
                for (int z = 2 * i; z <= 2 * i + 1; ++z)
                    m.setVoxel(x, y, z, MatCloth, shadeColor(c, x, y, z, KeyLassoRope, 0.05f));
            }
    }
    // Spans the full depth at the top of the loop and is painted last, so it binds the three coils
    // together.
    box(m, 15, 20, 30, 35, 0, 5, MatCloth, darkRope, 255);
}

void buildSling(VoxelModel& m) {
    start(m, 14, 56, 14, 0.007f);
    for (int z = 0; z < 14; ++z)
        for (int y = 0; y < 56; ++y)
            for (int x = 0; x < 14; ++x) {
                const float dx = float(x) - 6.5f, dy = float(y) - 7.0f, dz = float(z) - 6.5f;
                const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
                // The stone is a ball of radius 5.2, and the pouch is the shell around it out to
                // 6.6. The shell stops at y = 8, which leaves the top of the stone bare.
                if (d <= 5.2f)
                    m.setVoxel(x, y, z, MatStone, shadeColor({0.48f, 0.47f, 0.45f}, x, y, z, KeySlingStone, 0.1f));
                else if (d <= 6.6f && y < 9)
                    m.setVoxel(x, y, z, MatCloth, shadeColor({0.36f, 0.22f, 0.12f}, x, y, z, KeySlingPouch, 0.06f));
            }
    const glm::vec3 cord(0.62f, 0.52f, 0.36f);
    for (int y = 14; y <= 55; ++y) { // the cords spread toward the pouch
        // Each cord is 2 cells further out for y 14-18, 1 cell for y 19-24, and straight from y 25
        // up. That puts the pair at x 3 and 10 beside the stone and at x 5 and 8 near the hand.
        const int k = y < 30 ? (30 - y) / 6 : 0;
        m.setVoxel(5 - k, y, 7, MatCloth, shadeColor(cord, 5 - k, y, 7, KeySlingCord, 0.08f));
        m.setVoxel(8 + k, y, 7, MatCloth, shadeColor(cord, 8 + k, y, 7, KeySlingCord, 0.08f));
    }
    box(m, 4, 9, 52, 55, 5, 9, MatCloth, {0.496f, 0.416f, 0.288f}, 263);
}

void buildMachete(VoxelModel& m) {
    start(m, 3, 13, 62);
    const glm::vec3 edge(0.86f, 0.88f, 0.9f), steel(0.55f, 0.56f, 0.57f);
    for (int z = 0; z <= 44; ++z) {
        // Depth of the blade below its back at y = 11: 8 near the point and 5 at the handle, so
        // the blade gets deeper toward the front.
        const int p = nearest(8.0f - 3.0f * float(z) / 44.0f);
        // Raises the lower edge over the first six slices: at z = 0 the blade covers y 17 - 8 = 9
        // to 11, at z = 5 y 4-11. From z = 6 on, q is the back itself.
        const int q = z < 6 ? 17 - z : 11; // the point
        for (int y = q - p; y <= 11; ++y) {
            // The first match wins: the lowest cell is the bright edge, then scattered brown
            // spots, then shaded steel. One spot is z = 10, y = 6, where 70 + 18 = 88 is a
            // multiple of 11.
            glm::vec3 c;
            if (y == q - p) c = edge;
            else if ((7 * z + 3 * y) % 11 == 0) c = 0.5f * steel + glm::vec3(0.21f, 0.15f, 0.1f);
            else c = shadeColor(steel, 0, y, z, KeyMacheteBlade, 0.06f);
            m.setVoxel(1, y, z, MatMetal, c);
        }
    }
    box(m, 0, 2, 5, 11, 45, 46, MatMetal, {0.385f, 0.392f, 0.399f}, 272);
    box(m, 0, 2, 6, 9, 47, 61, MatCloth, {0.09f, 0.08f, 0.08f}, 273);
    const glm::vec3 brass(0.72f, 0.56f, 0.24f);
    // The rivets recolour cells on both side faces of the grip, so they must come after the cloth
    // box.
    for (const int z : {50, 57})
        for (const int x : {0, 2}) m.setVoxel(x, 7, z, MatMetal, brass);
}

using DesignBuilder = void (*)(VoxelModel&);

// The 30 built-in designs by weapon id.
const DesignBuilder kDesigns[kBuiltinWeaponModelCount] = {
    buildPistol,       // 0 "Pistola"
    buildShotgun,      // 1 "Escopeta"
    buildRifle,        // 2 "Rifle"
    buildSniper,       // 3 "Francotirador"
    buildGrenadeLauncher, // 4 "Lanzagranadas"
    buildFlamethrower, // 5 "Lanzallamas"
    buildKatana,       // 6 "Katana"
    buildChainsaw,     // 7 "Motosierra"
    buildBat,          // 8 "Bate"
    buildHammer,       // 9 "Martillo"
    buildDoubleBarrel, // 10 "Doble caño"
    buildMinigun,      // 11 "Minigun"
    buildCrossbow,     // 12 "Ballesta"
    buildMolotov,      // 13 "Molotov"
    buildHarpoon,      // 14 "Arpon"
    buildKnives,       // 15 "Cuchillos"
    buildMine,         // 16 "Minas"
    buildRailgun,      // 17 "Railgun"
    buildSawLauncher,  // 18 "Lanzasierras"
    buildSingularity,  // 19 "Singularidad"
    buildFreezer,      // 20 "Congelador"
    buildPhysgun,      // 21 "Physgun"
    buildFists,        // 22 "Puños"
    buildRpg,          // 23 "RPG-7"
    buildJavelinLauncherModel, // 24 "Javelin"
    buildSpear,        // 25 "Lanza"
    buildSprayCan,     // 26 "Grafiti"
    buildLasso,        // 27 "Lazo"
    buildSling,        // 28 "Honda"
    buildMachete,      // 29 "Machete"
};

} // namespace

// Takes effect from the next weaponTypeModel call, since lookup results are not kept there.
// Passing null goes back to the built-in designs.
void setWeaponModelLookup(WeaponModelLookup lookup) { gWeaponModelLookup = lookup; }

// Accepts any id and returns a reference, not a copy. A custom model stays with whoever supplied
// it, so it must outlive the caller's use; the built-in ones are static and last for the whole
// run.
const VoxelModel& weaponTypeModel(int weaponId) {
    // Asked before the id is checked, so a lookup can both replace a built-in design and supply
    // models for ids outside the built-in range.
    const VoxelModel* custom = gWeaponModelLookup ? gWeaponModelLookup(weaponId) : nullptr;
    if (custom) return *custom;
    // The built-in designs by id, then the empty cell of every other id.
    static const std::array<VoxelModel, kBuiltinWeaponModelCount + 1> kept = [] {
        // Runs once, on the first call that no custom model answers, and builds the whole set of
        // designs then.
        std::array<VoxelModel, kBuiltinWeaponModelCount + 1> models;
        // The position in kDesigns is the weapon id, so entries must not be reordered. The table
        // also has to be full: a missing entry would be a null pointer called here.
        for (int id = 0; id < kBuiltinWeaponModelCount; ++id) kDesigns[id](models[size_t(id)]);
        start(models.back(), 1, 1, 1);
        return models;
    }();
    // Tested while the id is still signed; cast to size_t first, a negative id would become a huge
    // index. An id of -1 thus picks the last slot, the empty cell.
    const bool builtIn = weaponId >= 0 && weaponId < kBuiltinWeaponModelCount;
    return kept[size_t(builtIn ? weaponId : kBuiltinWeaponModelCount)];
}

// Gives the caller a model of its own to change, where weaponTypeModel hands out a shared,
// constant one.
void buildWeaponTypeModel(VoxelModel& model, int weaponId) { model = weaponTypeModel(weaponId); }

// ---------------------------------------------------------------------------
// Launchers and the rotary gun's parts
// ---------------------------------------------------------------------------
void buildRpgLauncherModel(VoxelModel& m, bool loaded) {
    start(m, 10, 17, 90);
    const float cx = 5.0f, cy = 10.0f;
    // Painted first, so that where the warhead meets the launcher the tube is written last.
    if (loaded) m.paintWarhead(cx, cy, 0);
    const glm::vec3 tube(0.2f, 0.21f, 0.2f), black(0.1f), wood(0.45f, 0.27f, 0.13f), darkWood(0.33f, 0.19f, 0.09f);
    m.fillTube(cx, cy, 20, 80, 2.4f, 2.4f, MatMetal, tube, 216, 1.2f);
    m.fillTube(cx, cy, 20, 21, 2.9f, 2.9f, MatMetal, black, 217, 1.4f);
    m.fillTube(cx, cy, 34, 54, 3.4f, 3.4f, MatWood, wood, 218, 0.0f); // heat guard
    // The bands lie within the heat guard's z range, so they have to be painted after it.
    for (const int z : {36, 44, 52}) m.fillTube(cx, cy, z, z, 3.5f, 3.5f, MatWood, darkWood, 219, 0.0f);
    // Widens from radius 2.6 to 4.4 toward the back. It starts at z = 78 while the tube runs to z
    // = 80, so the two overlap and leave no gap.
    m.fillTube(cx, cy, 78, 89, 2.6f, 4.4f, MatMetal, tube, 220, 1.6f); // rear flare
    shadedBox(m, 4, 5, 12, 14, 24, 25, MatMetal, black, KeyRpgDetails);
    shadedBox(m, 4, 5, 12, 13, 66, 67, MatMetal, black, KeyRpgDetails);
    shadedBox(m, 0, 1, 11, 15, 44, 54, MatMetal, black, KeyRpgDetails);
    shadedBox(m, 0, 1, 15, 16, 50, 55, MatMetal, black, KeyRpgDetails);
    shadedBox(m, 5, 5, 5, 7, 55, 56, MatMetal, black, KeyRpgDetails);
    // Reaches up to y = 7, just inside the heat guard, whose radius of 3.4 around y = 10 goes down
    // to 6.6. Painted after the guard, the grip stays whole where they meet.
    shadedBox(m, 4, 6, 0, 7, 42, 45, MatWood, darkWood, KeyRpgGrips);
    shadedBox(m, 4, 6, 0, 7, 57, 60, MatWood, darkWood, KeyRpgGrips);
}

void buildJavelinLauncherModel(VoxelModel& m) {
    start(m, 22, 22, 104);
    // The tube sits off centre to leave room for the sight unit: with radius 6 it starts at x =
    // 9.5, right beside the unit, which fills x 0-9.
    const float cx = 15.5f, cy = 10.0f;
    const glm::vec3 cap(0.36f, 0.37f, 0.26f), dark(0.12f, 0.12f, 0.11f);
    m.fillTube(cx, cy, 0, 103, 6.0f, 6.0f, MatMetal, {0.5f, 0.5f, 0.36f}, 232, 4.5f);
    m.fillTube(cx, cy, 0, 4, 6.6f, 6.6f, MatMetal, cap, 233, 4.5f);
    m.fillTube(cx, cy, 98, 103, 6.6f, 6.6f, MatMetal, cap, 234, 4.5f);
    m.fillTube(cx, cy, 6, 6, 4.4f, 4.4f, MatMetal, dark, 235, 0.0f);
    m.fillTube(cx, cy, 30, 31, 6.4f, 6.4f, MatCloth, dark, 236, 0.0f);
    m.fillTube(cx, cy, 70, 71, 6.4f, 6.4f, MatCloth, dark, 236, 0.0f);
    shadedBox(m, 0, 9, 9, 20, 44, 70, MatMetal, {0.36f, 0.38f, 0.29f}, KeyJavelinUnit);
    // One layer directly in front of the sight unit, which begins at z = 44. The eyepiece follows
    // at its other end, from z = 71.
    shadedBox(m, 1, 8, 11, 18, 43, 43, MatGlass, {0.15f, 0.3f, 0.32f}, KeyJavelinGlass);
    shadedBox(m, 3, 6, 13, 17, 71, 75, MatCloth, dark, KeyJavelinEyepiece);
    shadedBox(m, 1, 8, 19, 21, 52, 64, MatMetal, dark, KeyJavelinHandle);
    shadedBox(m, 3, 6, 1, 8, 48, 51, MatCloth, dark, KeyJavelinGrips);
    shadedBox(m, 3, 6, 1, 8, 62, 65, MatCloth, dark, KeyJavelinGrips);
    // Recolours part of the unit's own layer facing the tube, so it must come after the unit's
    // box.
    shadedBox(m, 9, 9, 11, 16, 50, 64, MatMetal, dark, KeyJavelinPanel);
}

void buildMinigunPartModel(VoxelModel& m, bool barrels) {
    // Both parts use this one grid and the same axle position, so they line up when laid over each
    // other. buildMinigun depends on this when it copies cells by index.
    start(m, 12, 16, 70);
    if (barrels) {
        // Six barrels on a circle of radius 3 around the axle at (6, 9), 60 degrees
        // apart, rounded to cells (written out: cos 60 deg * 3 sits on a rounding tie).
        const glm::ivec2 barrelCells[6] = {{9, 9}, {8, 12}, {4, 12}, {3, 9}, {4, 6}, {8, 6}};
        for (int i = 0; i < 6; ++i) {
            const glm::ivec2 b = barrelCells[i];
            // The salt grows with the barrel number, 80 to 85, so the barrels do not share one
            // shading.
            box(m, b.x, b.x, b.y, b.y, 0, 40, MatMetal, {0.3f, 0.31f, 0.34f}, uint32_t(80 + i));
        }
        shadedBox(m, 6, 6, 9, 9, 0, 40, MatMetal, {0.12f, 0.12f, 0.13f}, KeyMinigunAxle);
        // Three discs tie the barrels together. The farthest barrel cells are sqrt(13), about 3.6,
        // from the axle, inside the radius of 4.3, so the discs cover barrels and axle in these
        // slices.
        for (const int z : {3, 22, 38})
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 12; ++x)
                    if ((x - 6) * (x - 6) + (y - 9) * (y - 9) < 4.3f * 4.3f)
                        m.setVoxel(x, y, z, MatMetal, {0.12f, 0.12f, 0.13f});
        return;
    }
    const glm::vec3 dark(0.1f, 0.1f, 0.11f), light(0.24f, 0.25f, 0.27f);
    // Starts at z = 40, the slice where the barrels end, so the two parts overlap by one slice and
    // show no gap.
    shadedBox(m, 1, 11, 3, 15, 40, 58, MatMetal, dark, KeyMinigunBlock);
    shadedBox(m, 2, 10, 4, 13, 58, 60, MatMetal, light, KeyMinigunPlate);
    shadedBox(m, 5, 7, 15, 15, 44, 53, MatMetal, light, KeyMinigunHandle);
    shadedBox(m, 5, 7, 13, 14, 44, 44, MatMetal, light, KeyMinigunHandle);
    shadedBox(m, 5, 7, 13, 14, 53, 53, MatMetal, light, KeyMinigunHandle);
    shadedBox(m, 5, 7, 2, 8, 61, 67, MatMetal, dark, KeyMinigunMotor);
    shadedBox(m, 0, 3, 0, 5, 44, 55, MatMetal, {0.28f, 0.31f, 0.2f}, KeyMinigunAmmo);
    // A step of 2 leaves an empty slot between links at y = 2, making six links at z 44 to 54
    // beside the ammo box, which ends at x = 3.
    for (int z = 44; z <= 54; z += 2) shadedBox(m, 4, 4, 2, 3, z, z, MatMetal, {0.75f, 0.6f, 0.25f}, KeyMinigunBelt);
}
