// Body-part models: the dispatch over the fourteen parts, the limbs, the clothing
// painter shared by every part, and the two passes over a finished part (the
// bloater's skin and the blood on clothes). Torso, head and masks have files of
// their own (see BodyPaint.h).
#include "voxel/BodyPartModels.h"

#include <cmath>

#include "voxel/BodyPaint.h"
#include "voxel/Skeleton.h"

namespace body {

// ---------------------------------------------------------------------------
// Clothing painter
// ---------------------------------------------------------------------------
namespace {

// Recolours one cloth voxel by its pattern number and returns c itself for 0 and for numbers
// without a case. The block hashes use coordinates local to the part and a key that includes the
// part, so a camouflage patch does not carry on across a joint.
glm::vec3 applyPrint(const PersonLook& look, int part, int pattern, int x, int y, int z, const glm::vec3& c) {
    switch (pattern) {
    case 1: { // camouflage
        const float u = voxelHash(x / 3, y / 3, z / 3, layerKey(look, LayerCamo, part));
        if (u < 0.35f) return c;
        if (u < 0.7f) return 0.62f * c;
        // The last camouflage tone is 45% of the base plus 55% of a fixed brown (0.35, 0.28,
        // 0.18), already multiplied out: 0.55 * 0.35 = 0.1925. Keep the weight and the offsets in
        // step when changing either.
        return 0.45f * c + glm::vec3(0.1925f, 0.154f, 0.099f);
    }
    case 2: { // digital
        const float u = voxelHash(x / 2, y / 2, z / 2, layerKey(look, LayerDigital, part));
        if (u < 0.3f) return c;
        if (u < 0.55f) return 0.7f * c;
        // The light tone can pass 1, so it is capped: a channel of 0.8 gives 1.09 and becomes 1.
        if (u < 0.8f) return glm::min(glm::vec3(1.0f), 1.3f * c + 0.05f);
        return 0.5f * c + 0.225f;
    }
    case 3: // stripes two voxels high
        // Rows 0 and 1 come out dark, rows 2 and 3 keep the base colour, and so on every four
        // rows.
        return ((y / 2) % 2 == 1) ? c : 0.5f * c + 0.02f;
    case 4: { // diamonds
        // Distance in steps from the middle of an 8 x 8 tile. At x = 3, y = 3 it is 1, inside the
        // diamond; at x = 0, y = 3 it is exactly 4, already outside. z plays no part, so front and
        // back show the same diamonds.
        const float d = std::fabs(float(x % 8) - 3.5f) + std::fabs(float(y % 8) - 3.5f);
        return d < 4.0f ? c : 0.12f * c + 0.02f;
    }
    default:
        return c;
    }
}

// Works on the colour that applyPrint returned, so the two darkenings multiply: a camouflage voxel
// at 0.62 that also falls in the 0.72 band ends at about 0.45 of the base.
glm::vec3 applyRoleMarks(const PersonLook& look, int part, int x, int y, int z, const glm::vec3& c) {
    if (look.kind == KindTerrorist) {
        const float u = voxelHash(x / 3, y / 3, z / 3, layerKey(look, LayerRoleCamo, part));
        if (u < 0.35f) return c;
        if (u < 0.7f) return 0.72f * c;
        return 0.4f * c + glm::vec3(0.21f, 0.168f, 0.108f);
    }
    if (look.kind == KindJunkie) {
        const float u = voxelHash(x / 2, y / 2, z / 2, layerKey(look, LayerDirt, part));
        if (u < 0.18f) return 0.4f * c + glm::vec3(0.27f, 0.228f, 0.12f);
    }
    return c;
}

// Threshold for the tear hash in paintClothing: a larger value uncovers more flesh. Zero means no
// tears, and the caller then skips the hash altogether.
float tearChance(const PersonLook& look) {
    if (!look.zombie) return 0.0f;
    if (look.zombieType == ZombieBloater) return 0.4f;
    if (look.zombieType == ZombieRunner) return 0.25f;
    return 0.08f;
}

} // namespace

// Paints one voxel in a fixed order. A tear shows flesh and ends the work, then a hole shows skin
// and ends it, and only cloth that is left gets print, role marks and last the jitter. Tears and
// holes have separate hash layers, so one does not decide the other.
void paintClothing(VoxelModel& m, const PersonLook& look, int part, int x, int y, int z, const glm::vec3& base) {
    const float tear = tearChance(look);
    if (tear > 0.0f && voxelHash(x, y, z, layerKey(look, LayerTorn, part)) < tear) {
        putLimbFlesh(m, look, x, y, z);
        return;
    }
    if (look.kind == KindJunkie && voxelHash(x, y, z, layerKey(look, LayerHoles, part)) < 0.06f) {
        putSkin(m, look, x, y, z);
        return;
    }
    // The print follows the part number while the base colour comes from the caller, so the two
    // must agree: a shirt colour passed with a part outside 1..7 would get the trousers' print.
    const int pattern = (part >= 1 && part <= 7) ? look.shirtPattern : look.trousersPattern;
    glm::vec3 c = applyPrint(look, part, pattern, x, y, z, base);
    c = applyRoleMarks(look, part, x, y, z, c);
    m.setVoxel(x, y, z, MatCloth, jit(look, c, x, y, z, 0.06f));
}

// ---------------------------------------------------------------------------
// Limbs
// ---------------------------------------------------------------------------
namespace {

bool isFront(const VoxelModel& m, int z) { return z == m.nz - 1; }

// A junkie's upper arm is bare whatever the garment, which is why that case returns before any
// sleeve is considered.
void paintUpperArm(VoxelModel& m, const PersonLook& look, int part, int x, int y, int z) {
    if (look.kind == KindJunkie) {
        if (voxelHash(x, y, z, layerKey(look, LayerSores, part)) > 0.95f)
            m.setVoxel(x, y, z, MatSkin, glm::vec3(0.55f, 0.18f, 0.16f));
        else
            putSkin(m, look, x, y, z);
        return;
    }
    // The ordinary sleeve is short: cloth from row 4 up, skin on rows 0 to 3. Long garments cover
    // every row and garment 2 covers none.
    bool sleeve = y >= 4;
    if (longSleeved(look.garment)) sleeve = true;
    if (look.garment == 2) sleeve = false;
    if (sleeve)
        paintClothing(m, look, part, x, y, z, look.shirt);
    else
        putSkin(m, look, x, y, z);
}

void paintForearm(VoxelModel& m, const PersonLook& look, int part, int x, int y, int z) {
    const bool front = isFront(m, z);
    // Tested before the sleeve, because these gloves reach up to row 6 and must cover sleeve rows
    // 4 to 6.
    if (look.gloves == 3 && y < 7) {
        m.setVoxel(x, y, z, MatCloth, jit(look, look.gloveColor * (front ? 1.08f : 1.0f), x, y, z, 0.03f));
        return;
    }
    if (y >= 4) {
        // Row 4 is the lowest sleeve row and is darkened to 0.8 as a cuff; rows 0 to 3 below it
        // are the hand.
        if (longSleeved(look.garment))
            paintClothing(m, look, part, x, y, z, y > 4 ? look.shirt : look.shirt * 0.8f);
        else
            putSkin(m, look, x, y, z);
        return;
    }
    const bool gloved = look.gloves == 1 || look.gloves == 2;
    // Glove type 2 leaves skin on the two lowest rows of the two front layers only; the rest of
    // the hand stays gloved.
    const bool bareFingertips = look.gloves == 2 && y <= 1 && z >= m.nz - 2;
    if (!gloved || bareFingertips) {
        const bool fingerGap = !gloved && front && y == 2 && x % 2 == 0;
        putSkin(m, look, x, y, z, fingerGap ? 0.75f : 0.95f);
        return;
    }
    const float shade = (front && y == 2) ? 0.7f : 1.0f;
    m.setVoxel(x, y, z, MatCloth, jit(look, look.gloveColor * shade, x, y, z, 0.06f));
}

void paintLeg(VoxelModel& m, const PersonLook& look, int part, int x, int y, int z) {
    const bool shin = part == PartLeftShin || part == PartRightShin;
    // Tall footwear covers the shin's rows 0 to 7, with row 7 darkened as its rim. It comes before
    // the garment painters, so a jumpsuit or a trouser leg ends above it.
    if (shin && look.footwear == 1 && y <= 7) {
        m.setVoxel(x, y, z, MatCloth, jit(look, look.shoes * (y == 7 ? 0.7f : 1.0f), x, y, z, 0.03f));
        return;
    }
    if (paintSpecialGarment(m, look, part, x, y, z)) return;
    paintClothing(m, look, part, x, y, z, look.trousers);
}

void paintFoot(VoxelModel& m, const PersonLook& look, int x, int y, int z) {
    m.setVoxel(x, y, z, MatCloth, jit(look, look.shoes * (y == 0 ? 0.6f : 1.0f), x, y, z, 0.06f));
}

// Fills the whole box: the outer layer goes to the painter of the part, everything deeper becomes
// bone or flesh, which shows once the shell is broken.
void buildLimb(VoxelModel& m, const PersonLook& look, int part) {
    const bool forearm = part == PartLeftForearm || part == PartRightForearm;
    const int boneFrom = forearm ? 3 : 0; // the fingers have no bone
    for (int z = 0; z < m.nz; ++z) {
        for (int y = 0; y < m.ny; ++y) {
            for (int x = 0; x < m.nx; ++x) {
                if (depthOf(m, x, y, z) > 0) {
                    // A 2 x 2 column in the middle of the grid, for example x = 3 and 4 when nx is
                    // 8. It is centred because the dispatch makes every size even. The end rows
                    // are shell, so bone never reaches them.
                    const bool core = (x == m.nx / 2 - 1 || x == m.nx / 2) && (z == m.nz / 2 - 1 || z == m.nz / 2);
                    if (core && y >= boneFrom)
                        putBone(m, look, x, y, z);
                    else
                        putLimbFlesh(m, look, x, y, z);
                    continue;
                }
                switch (part) {
                case PartLeftUpperArm:
                case PartRightUpperArm: paintUpperArm(m, look, part, x, y, z); break;
                case PartLeftForearm:
                case PartRightForearm: paintForearm(m, look, part, x, y, z); break;
                case PartLeftFoot:
                case PartRightFoot: paintFoot(m, look, x, y, z); break;
                // Thighs and shins land here, as does any new limb part without a case of its own.
                default: paintLeg(m, look, part, x, y, z); break;
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Whole-part passes
// ---------------------------------------------------------------------------
glm::vec3 colourOf(const Voxel& v) { return glm::vec3(v.r, v.g, v.b) / 255.0f; }

// Changes skin voxels only, so cloth, flesh and bone keep their look. It has to run after the part
// is painted, since it finds its targets by material.
void bloaterSkinPass(VoxelModel& m, const PersonLook& look, int part) {
    const uint32_t kPustule = layerKey(look, LayerPustule, part);
    const uint32_t kVeinA = layerKey(look, LayerVeinA, part);
    const uint32_t kVeinB = layerKey(look, LayerVeinB, part);
    for (int z = 0; z < m.nz; ++z) {
        for (int y = 0; y < m.ny; ++y) {
            for (int x = 0; x < m.nx; ++x) {
                const Voxel& v = m.voxels[size_t(m.index(x, y, z))];
                if (v.material != MatSkin) continue;
                if (voxelHash(x, y, z, kPustule) > 0.955f) {
                    m.setVoxel(x, y, z, MatPus, glm::vec3(0.85f, 0.78f, 0.25f));
                    continue;
                }
                const float u1 = voxelHash(x / 3, y / 3, z / 3, kVeinA);
                const float u2 = voxelHash(x / 4, y / 2, z / 4, kVeinB);
                // Veins follow the lines where either sine nears zero, and the block hashes shift
                // the phases so the lines break up. With x = z = 0 and u1 = 0 the product is 0, a
                // dark vein; with x = 1, y = 1, z = 0 and both hashes 0 it is about 0.56, and the
                // skin stays as it was.
                const float s = std::fabs(std::sin(0.7f * z + 0.9f * x + 3.0f * u1) * std::sin(2.5f * u2 + 0.8f * y));
                if (s < 0.12f)
                    m.setVoxel(x, y, z, MatSkin, glm::vec3(0.22f, 0.2f, 0.24f));
                else if (s < 0.22f)
                    m.setVoxel(x, y, z, MatSkin, 0.7f * colourOf(v));
            }
        }
    }
}

// Flesh, bone and pus are left out, so torn spots and pustules keep their own colour under the
// blood.
bool bloodTakes(uint8_t material) {
    return material == MatSkin || material == MatCloth || material == MatHair || material == MatWood;
}

bool exposed(const VoxelModel& m, int x, int y, int z) {
    // Answering for the shell first keeps the six neighbour lookups below inside the grid.
    if (depthOf(m, x, y, z) == 0) return true;
    return !m.solidAt(x - 1, y, z) || !m.solidAt(x + 1, y, z) || !m.solidAt(x, y - 1, z) ||
           !m.solidAt(x, y + 1, z) || !m.solidAt(x, y, z - 1) || !m.solidAt(x, y, z + 1);
}

void bloodOnClothesPass(VoxelModel& m, const PersonLook& look, int part) {
    // Values other than 1 (spattered) and 2 (soaked) leave the part untouched.
    if (look.bloodOnClothes != 1 && look.bloodOnClothes != 2) return;
    const bool soaked = look.bloodOnClothes == 2;
    const float splatterBelow = soaked ? 0.26f : 0.11f;
    const float dripBelow = soaked ? 0.14f : 0.06f;
    const float w = soaked ? 0.88f : 0.72f;
    const uint32_t kSplatter = layerKey(look, LayerSplatter, part);
    const uint32_t kColumn = layerKey(look, LayerDripColumn, part);
    const uint32_t kSegment = layerKey(look, LayerDripSegment, part);
    const uint32_t kShade = layerKey(look, LayerBloodShade, part);
    for (int z = 0; z < m.nz; ++z) {
        for (int y = 0; y < m.ny; ++y) {
            for (int x = 0; x < m.nx; ++x) {
                const Voxel& v = m.voxels[size_t(m.index(x, y, z))];
                if (!bloodTakes(v.material) || !exposed(m, x, y, z)) continue;
                const bool splatter = voxelHash(x / 2, y / 2, z / 2, kSplatter) < splatterBelow;
                // The column hash takes 0 for y, so a whole 2 x 2 column is chosen at once; the
                // second hash then drops some of its three-row segments, leaving a broken run
                // instead of a solid bar.
                const bool drip = voxelHash(x / 2, 0, z / 2, kColumn) < dripBelow &&
                                  voxelHash(x / 2, y / 3, z / 2, kSegment) < 0.7f;
                if (!splatter && !drip) continue;
                const glm::vec3 blood = glm::vec3(0.38f, 0.02f, 0.02f) * (0.8f + 0.4f * voxelHash(x, y, z, kShade));
                // The material is kept, so a bloodied sleeve is still cloth. When soaked, a red
                // channel of 0.5 under blood of 0.38 becomes 0.12 * 0.5 + 0.88 * 0.38, about 0.39.
                m.setVoxel(x, y, z, v.material, (1.0f - w) * colourOf(v) + w * blood);
            }
        }
    }
}

// The garments that change the colours of the whole outfit.
PersonLook dressedLook(const PersonLook& in) {
    // Works on a copy; the caller's look keeps its own colours for the next part.
    PersonLook look = in;
    switch (look.garment) {
    case 4: // prison jumpsuit
        look.shirt = look.trousers = glm::vec3(0.95f, 0.45f, 0.08f);
        look.shirtPattern = look.trousersPattern = 0;
        break;
    case 5: // hazmat suit
        look.shirt = look.trousers = glm::vec3(0.93f, 0.8f, 0.12f);
        look.shirtPattern = look.trousersPattern = 0;
        look.shoes = glm::vec3(0.1f, 0.12f, 0.1f);
        look.footwear = 1;
        // Bare hands get the long gloves that paintForearm draws up to row 6; gloves already
        // chosen keep their type and colour.
        if (look.gloves == 0) {
            look.gloves = 3;
            look.gloveColor = glm::vec3(0.1f, 0.12f, 0.1f);
        }
        break;
    case 8: // hospital gown
        // Only the shirt changes, so the trousers keep their colour and print.
        look.shirt = glm::vec3(0.62f, 0.78f, 0.8f);
        look.shirtPattern = 0;
        break;
    case 9: // coveralls
        look.trousers = look.shirt;
        look.trousersPattern = look.shirtPattern;
        break;
    default:
        break;
    }
    return look;
}

} // namespace
} // namespace body

// ---------------------------------------------------------------------------
// Dispatch
// ---------------------------------------------------------------------------
void buildBodyPartModel(VoxelModel& model, int part, const PersonLook& inLook) {
    using namespace body;
    // Must come before any painter, as they read colours, footwear and gloves from the look
    // without knowing about these overrides.
    const PersonLook look = dressedLook(inLook);
    const bool bloater = look.zombieType == ZombieBloater;
    if (part < 0 || part >= kSkeletonPartCount) {
        // Not a part of the figure: an empty model rather than a read past the table.
        model.voxelSize = 0.028f;
        model.init(0, 0, 0);
        return;
    }
    // The bloater's torso builder sizes the grid itself, so this branch leaves before the
    // skeleton's size is applied, and before the blood pass too.
    if (bloater && part <= PartChest) {
        buildBloaterTorso(model, part, look);
        bloaterSkinPass(model, look, part);
        return;
    }
    // Two voxels per skeleton unit along each axis.
    const glm::ivec3 size = skeletonPart(part).size * 2;
    model.voxelSize = 0.028f;
    model.init(size.x, size.y, size.z);
    switch (part) {
    case PartPelvis: buildPelvis(model, look); break;
    case PartAbdomen: buildAbdomen(model, look); break;
    case PartChest: buildChest(model, look); break;
    case PartHead:
        buildHead(model, look);
        shapeHead(model);
        break;
    default: buildLimb(model, look, part); break;
    }
    // Skin first, blood second: the skin pass writes fixed colours for pustules and dark veins and
    // would paint over blood already there.
    if (bloater) bloaterSkinPass(model, look, part);
    bloodOnClothesPass(model, look, part);
}
