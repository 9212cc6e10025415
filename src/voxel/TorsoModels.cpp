// Torso parts (pelvis, abdomen, chest), the special-garment painter that draws
// aprons, jumpsuits, hazmat suits, raincoats, suits, gowns and coveralls over the
// torso and legs, and the bloater zombie's swollen torso.
#include <cmath>

#include "voxel/BodyPaint.h"
#include "voxel/Skeleton.h"

namespace body {
namespace {

const glm::vec3 kLung(0.86f, 0.45f, 0.5f);
const glm::vec3 kOrgan(0.45f, 0.12f, 0.1f);

// The figure faces +z, so the front is the last z layer and the back is layer 0.
bool onFront(const VoxelModel& m, int z) { return z == m.nz - 1; }
bool onBack(int z) { return z == 0; }
bool onTop(const VoxelModel& m, int y) { return y == m.ny - 1; }
// Distance of a column from the middle of the grid.
float fromMiddle(const VoxelModel& m, int x) { return std::fabs(float(x) - float(m.nx - 1) * 0.5f); }
// The middle pair of an even width, such as columns 7 and 8 of 16. An odd width has no such pair:
// 7 would give columns 2 and 3, which lean to one side.
bool centreColumn(const VoxelModel& m, int x) { return x == m.nx / 2 - 1 || x == m.nx / 2; }
bool isThigh(int part) { return part == PartLeftThigh || part == PartRightThigh; }
bool isShin(int part) { return part == PartLeftShin || part == PartRightShin; }

void putTorsoFlesh(VoxelModel& m, const PersonLook& look, int x, int y, int z) {
    m.setVoxel(x, y, z, MatFlesh, jit(look, kTorsoFlesh, x, y, z, 0.08f));
}
void putGuts(VoxelModel& m, const PersonLook& look, int x, int y, int z) {
    m.setVoxel(x, y, z, MatGuts, jit(look, kGuts, x, y, z, 0.15f));
}
// A colour written as is, without jitter (labels, bands, the chain).
void putExact(VoxelModel& m, int x, int y, int z, uint8_t material, const glm::vec3& c) {
    m.setVoxel(x, y, z, material, c);
}

// The vests' front pouch columns.
bool pouchColumn(int x) { return x == 2 || x == 3 || (x >= 6 && x <= 9) || x == 12 || x == 13; }
// Straps fill the gaps between the pouches, so the two sets never share a column and together
// cover 2..13. Both are fixed numbers that mirror about 7.5, which suits only a grid 16 wide.
bool strapColumn(int x) { return x == 4 || x == 5 || x == 10 || x == 11; }

// ---------------------------------------------------------------------------
// Special garments, one painter each; true when the voxel was painted
// ---------------------------------------------------------------------------
glm::vec3 apronColour(const PersonLook& look, int part, int x, int y, int z) {
    const glm::vec3 c(0.86f, 0.84f, 0.78f);
    // Halving the indices gives each 2 x 2 x 2 block one hash value, so stains come out as
    // blotches instead of single specks.
    const float u = voxelHash(x / 2, y / 2, z / 2, layerKey(look, LayerApron, part));
    // The tests run in order: about 30% of blocks take this colour, the next 10% grime and the
    // rest stay plain. Here 0.25 * 0.86 + 0.3 gives a red of 0.515 against a green of about 0.23.
    if (u < 0.3f) return 0.25f * c + glm::vec3(0.3f, 0.0225f, 0.0225f); // blood
    if (u < 0.4f) return 0.6f * c + glm::vec3(0.2f, 0.1f, 0.08f);       // grime
    return c;
}

// Like the other garment painters, returns false without touching the voxel where the garment does
// not cover it, and the caller then paints the ordinary clothing there.
bool paintApron(VoxelModel& m, const PersonLook& look, int part, int x, int y, int z) {
    const bool front = onFront(m, z);
    bool bib = false;
    if (part == PartChest) {
        const bool strapCol = x == 3 || x == m.nx - 4;
        // On the front the straps take the top two rows and the bib stops at ny - 3, so they meet
        // without a gap: on a chest 10 high, rows 8 and 9 against 0..7. Across the top face the
        // straps run from front to back.
        if (strapCol && ((front && y > m.ny - 3) || onTop(m, y))) {
            putCloth(m, look, x, y, z, glm::vec3(0.774f, 0.756f, 0.702f));
            return true;
        }
        bib = front && x >= 3 && x <= m.nx - 4 && y <= m.ny - 3;
    } else if (part == PartAbdomen) {
        // The string runs round the sides and back, one row below the top. The front is left out
        // because the bib covers it.
        if (!front && y == m.ny - 2) {
            putCloth(m, look, x, y, z, glm::vec3(0.731f, 0.714f, 0.663f));
            return true;
        }
        bib = front && x >= 2 && x <= m.nx - 3;
    } else if (part == PartPelvis) {
        bib = front && x >= 2 && x <= m.nx - 3;
    } else if (isThigh(part)) {
        // The apron's hem: the lowest three rows of the thigh keep the trousers.
        bib = front && y >= 3;
    }
    if (!bib) return false;
    putCloth(m, look, x, y, z, apronColour(look, part, x, y, z));
    return true;
}

bool paintJumpsuit(VoxelModel& m, const PersonLook& look, int part, int x, int y, int z) {
    if (part != PartChest || !onBack(z) || x < 4 || x > 11 || y < 4 || y > 7) return false;
    // Dropping multiples of 3 from columns 5..10 leaves 5, 7, 8 and 10, so the dark print reads as
    // three separate marks on the pale patch.
    const bool mark = y >= 5 && y <= 6 && x >= 5 && x <= 10 && x % 3 != 0;
    putCloth(m, look, x, y, z, mark ? glm::vec3(0.08f) : glm::vec3(0.92f, 0.9f, 0.86f));
    return true;
}

bool paintHazmat(VoxelModel& m, const PersonLook& look, int part, int x, int y, int z) {
    if ((part != PartChest && part != PartAbdomen) || !onFront(m, z)) return false;
    // A 4 x 4 badge with a yellow 2 x 2 middle and a dark rim one voxel wide. It sits on the low x
    // side, which is the figure's right.
    if (part == PartChest && x >= 2 && x <= 5 && y >= 4 && y <= 7) {
        const bool centre = x >= 3 && x <= 4 && y >= 5 && y <= 6;
        putCloth(m, look, x, y, z, centre ? glm::vec3(0.95f, 0.85f, 0.1f) : glm::vec3(0.05f));
        return true;
    }
    // A single column, so on an even width the seam sits half a voxel off the true middle: column
    // 8 of 16.
    if (x != m.nx / 2) return false;
    putCloth(m, look, x, y, z, glm::vec3(0.3f, 0.28f, 0.12f));
    return true;
}

bool paintRaincoat(VoxelModel& m, const PersonLook& look, int part, int x, int y, int z) {
    if (part == PartPelvis) {
        // The coat hangs over the hips, so every pelvis shell voxel is painted here; returning
        // false would let the trousers colour through.
        putCloth(m, look, x, y, z, look.shirt);
        return true;
    }
    if (isThigh(part)) {
        if (y < 5) return false;
        // The coat ends at row 5 of the thigh, and that lowest row is darkened to show the hem.
        putCloth(m, look, x, y, z, look.shirt * (y == 5 ? 0.75f : 1.0f));
        return true;
    }
    if (part != PartChest && part != PartAbdomen) return false;
    // Buttons sit on every third row: 1, 4 and 7 on a chest 10 high, 1 and 4 on an abdomen 6 high.
    if (onFront(m, z) && x == m.nx / 2 && y % 3 == 1) {
        putCloth(m, look, x, y, z, glm::vec3(0.12f));
        return true;
    }
    if (part == PartChest && onTop(m, y)) {
        putCloth(m, look, x, y, z, look.shirt * 0.8f);
        return true;
    }
    return false;
}

bool paintSuit(VoxelModel& m, const PersonLook& look, int part, int x, int y, int z) {
    if (!onFront(m, z)) return false;
    const glm::vec3 tie(0.55f, 0.05f, 0.06f);
    if (part == PartChest) {
        // The tie is tested before the shirt and lapel, whose ranges also include the middle
        // columns.
        if (centreColumn(m, x)) {
            putCloth(m, look, x, y, z, onTop(m, y) ? glm::vec3(0.45f, 0.04f, 0.05f) : tie);
            return true;
        }
        if (y < 3) return false;
        const float o = fromMiddle(m, x);
        // The shirt opening widens by 0.45 of a column per row from row 3 up. On a 16 x 10 chest,
        // row 3 reaches 1.0, which the tie already fills, while row 9 reaches 3.7 and shows three
        // shirt columns on each side.
        if (o <= 1.0f + 0.45f * float(y - 3)) {
            putCloth(m, look, x, y, z, glm::vec3(0.92f, 0.92f, 0.9f));
            return true;
        }
        // The lapel is the strip 1.2 wide just outside the shirt, so it follows the same slope. It
        // must come after the shirt test, since this range contains the shirt's.
        if (o <= 2.2f + 0.45f * float(y - 3)) {
            putCloth(m, look, x, y, z, look.shirt * 0.7f);
            return true;
        }
        return false;
    }
    if (part != PartAbdomen || !centreColumn(m, x)) return false;
    // The tie's end hangs into the top two rows; below it the middle columns carry buttons on rows
    // 1 and 3.
    if (y >= m.ny - 2)
        putCloth(m, look, x, y, z, tie);
    else if (y == 1 || y == 3)
        putCloth(m, look, x, y, z, glm::vec3(0.08f));
    else
        putCloth(m, look, x, y, z, look.shirt);
    return true;
}

bool paintGown(VoxelModel& m, const PersonLook& look, int part, int x, int y, int z) {
    // On any flat face this gives diagonal lines five cells apart. The indices are the part's own,
    // so the pattern starts afresh on each part.
    const bool dot = (x + y + z) % 5 == 0;
    if (part == PartChest || part == PartAbdomen) {
        if (onBack(z)) {
            const float o = fromMiddle(m, x);
            // The tie spans four columns on an even width and is tested before the bare strip of
            // two, so it crosses the opening at mid height.
            if (o <= 2.0f && y == m.ny / 2) {
                putCloth(m, look, x, y, z, glm::vec3(0.95f));
                return true;
            }
            if (o <= 1.0f) { // the open back
                putSkin(m, look, x, y, z);
                return true;
            }
        }
        // Between dots the caller's clothing already has the shirt colour. The pelvis and thighs
        // below cannot rely on that, because their clothing is not the gown, so they paint both
        // shades here.
        if (!dot) return false;
        putCloth(m, look, x, y, z, look.shirt * 0.8f);
        return true;
    }
    if (part == PartPelvis || (isThigh(part) && y >= 3)) {
        putCloth(m, look, x, y, z, look.shirt * (dot ? 0.8f : 1.0f));
        return true;
    }
    // Reached only below the gown's hem on the thighs, and for the whole shin: bare legs.
    if (isThigh(part) || isShin(part)) {
        putSkin(m, look, x, y, z);
        return true;
    }
    return false;
}

bool paintCoveralls(VoxelModel& m, const PersonLook& look, int part, int x, int y, int z) {
    if ((part != PartChest && part != PartAbdomen) || !onFront(m, z)) return false;
    if (part == PartChest && x >= 10 && x <= 13 && y >= 5 && y <= 6) {
        // Red falls on columns 11 and 13 of the lower row only, leaving the rest of the 4 x 2 tag
        // white.
        const bool red = y == 5 && x % 2 == 1;
        putCloth(m, look, x, y, z, red ? glm::vec3(0.7f, 0.1f, 0.1f) : glm::vec3(0.92f));
        return true;
    }
    if (x != m.nx / 2) return false;
    putCloth(m, look, x, y, z, glm::vec3(0.55f, 0.55f, 0.52f));
    return true;
}

} // namespace

bool paintSpecialGarment(VoxelModel& m, const PersonLook& look, int part, int x, int y, int z) {
    // Any garment number outside 3..9 paints nothing, and the caller goes on to its ordinary
    // clothing.
    switch (look.garment) {
    case 3: return paintApron(m, look, part, x, y, z);
    case 4: return paintJumpsuit(m, look, part, x, y, z);
    case 5: return paintHazmat(m, look, part, x, y, z);
    case 6: return paintRaincoat(m, look, part, x, y, z);
    case 7: return paintSuit(m, look, part, x, y, z);
    case 8: return paintGown(m, look, part, x, y, z);
    case 9: return paintCoveralls(m, look, part, x, y, z);
    default: return false;
    }
}

// ---------------------------------------------------------------------------
// Pelvis, abdomen, chest
// ---------------------------------------------------------------------------
void buildPelvis(VoxelModel& m, const PersonLook& look) {
    // Fills a grid that must already have its size: unlike buildBloaterTorso, the three ordinary
    // torso builders never call init.
    for (int z = 0; z < m.nz; ++z) {
        for (int y = 0; y < m.ny; ++y) {
            for (int x = 0; x < m.nx; ++x) {
                const int depth = depthOf(m, x, y, z);
                if (depth >= 2) {
                    putBone(m, look, x, y, z);
                } else if (depth == 1) {
                    putTorsoFlesh(m, look, x, y, z);
                } else if (!paintSpecialGarment(m, look, PartPelvis, x, y, z)) {
                    // The top two rows are darkened as a waistband, but only where no special
                    // garment has painted first.
                    const float waistband = y >= m.ny - 2 ? 0.7f : 1.0f;
                    paintClothing(m, look, PartPelvis, x, y, z, look.trousers * waistband);
                }
            }
        }
    }
}

namespace {

void abdomenShell(VoxelModel& m, const PersonLook& look, int x, int y, int z) {
    const bool frontOrBack = onFront(m, z) || onBack(z);
    // Gear comes before garments, so a vest stays visible over an apron or coat. Level 2 covers
    // the upper half of both front and back.
    if (look.vest == 2 && frontOrBack && x >= 2 && x <= m.nx - 3 && y >= m.ny / 2) {
        putCloth(m, look, x, y, z, look.gearColor * 0.9f);
        return;
    }
    // Two patches that mirror each other on a grid 14 wide. For vest 2 the rule above has already
    // painted these cells there, so this one shows for the other levels.
    if (look.vest > 0 && onFront(m, z) && y >= m.ny - 2 && (x == 2 || x == 3 || x == 10 || x == 11)) {
        putCloth(m, look, x, y, z, look.gearColor * 0.75f);
        return;
    }
    if (paintSpecialGarment(m, look, PartAbdomen, x, y, z)) return;
    paintClothing(m, look, PartAbdomen, x, y, z, look.shirt * 0.92f);
}

} // namespace

void buildAbdomen(VoxelModel& m, const PersonLook& look) {
    for (int z = 0; z < m.nz; ++z) {
        for (int y = 0; y < m.ny; ++y) {
            for (int x = 0; x < m.nx; ++x) {
                const int depth = depthOf(m, x, y, z);
                if (depth == 0) {
                    abdomenShell(m, look, x, y, z);
                } else if (depth == 1) {
                    putTorsoFlesh(m, look, x, y, z);
                } else if (y == 3 && x < m.nx / 2) {
                    // Reached only at depth 2 or more: one row on the low x half, the figure's
                    // right, with guts all around it.
                    m.setVoxel(x, y, z, MatOrgan, jit(look, kOrgan, x, y, z, 0.1f));
                } else {
                    putGuts(m, look, x, y, z);
                }
            }
        }
    }
}

namespace {

// The chest's shell, rules in order; each returns true when it painted the voxel.
bool chestTerroristGear(VoxelModel& m, const PersonLook& look, int x, int y, int z) {
    // The caller passes only front, back and top voxels, so the straps run over the shoulders and
    // down both faces but never along the sides.
    if (strapColumn(x)) {
        putCloth(m, look, x, y, z, look.gearColor);
        return true;
    }
    if (onFront(m, z) && y < 6 && pouchColumn(x)) {
        putCloth(m, look, x, y, z, look.gearColor * 0.85f);
        return true;
    }
    return false;
}

void chestSwatVest(VoxelModel& m, const PersonLook& look, int x, int y, int z) {
    // The back band is 12 x 4 voxels and the front one 8 x 2. Both start above row 3, so neither
    // meets the pouches.
    const bool band = (onBack(z) && y >= 4 && y <= 7 && x >= 2 && x <= 13) ||
                      (onFront(m, z) && y >= 6 && y <= 7 && x >= 4 && x <= 11);
    if (band) {
        putExact(m, x, y, z, MatCloth, glm::vec3(0.92f));
        return;
    }
    const bool pouch = onFront(m, z) && y < 4 && pouchColumn(x);
    putCloth(m, look, x, y, z, look.gearColor * (pouch ? 1.4f : 1.0f));
}

bool chestVest(VoxelModel& m, const PersonLook& look, int x, int y, int z) {
    const bool heavy = look.vest == 2;
    // Must come before the plate test, whose area contains this label and would paint over it.
    if (heavy && onBack(z) && y >= 4 && y <= 5 && x >= 4 && x <= 11) {
        putExact(m, x, y, z, MatCloth, glm::vec3(0.85f, 0.85f, 0.8f));
        return true;
    }
    if (onFront(m, z) && y < 4 && pouchColumn(x)) {
        putCloth(m, look, x, y, z, look.gearColor * 0.8f);
        return true;
    }
    // The plate ends at row 7, so on a chest 10 high the top two rows show only the straps. Other
    // vest levels get just pouches and straps, and the clothing shows between them.
    const bool plate = heavy && (onFront(m, z) || onBack(z)) && x >= 2 && x <= 13 && y <= 7;
    if (strapColumn(x) || plate) {
        putCloth(m, look, x, y, z, look.gearColor);
        return true;
    }
    return false;
}

bool chestChain(VoxelModel& m, int x, int y, int z) {
    if (!onFront(m, z) || y < m.ny - 5) return false;
    const float o = fromMiddle(m, x);
    // The small tolerance lets the V reach the top row at the columns beside the
    // middle pair, where the line passes exactly 0.6 from them.
    if (o <= 0.5f || std::fabs(o - 0.9f * float(m.ny - 1 - y)) >= 0.6f + 1e-4f) return false;
    putExact(m, x, y, z, MatMetal, glm::vec3(0.95f, 0.78f, 0.25f));
    return true;
}

bool chestVNeck(VoxelModel& m, const PersonLook& look, int x, int y, int z) {
    if (!onFront(m, z) || y < m.ny - 3) return false;
    if (look.kind == KindGangMember || longSleeved(look.garment) || look.vest != 0) return false;
    // The neck opens upwards: the limit is 0.9, 1.8 and 2.7 on the top three rows, which bares 2,
    // 4 and 6 columns on an even width.
    if (fromMiddle(m, x) >= 0.9f * float(y - m.ny + 4)) return false;
    putSkin(m, look, x, y, z);
    return true;
}

void chestShell(VoxelModel& m, const PersonLook& look, int x, int y, int z) {
    // The sides and the underside are not outer faces, so even a vested figure shows its garment
    // or clothing there.
    const bool outerFace = onFront(m, z) || onBack(z) || onTop(m, y);
    if (look.kind == KindTerrorist && outerFace && chestTerroristGear(m, look, x, y, z)) return;
    // This gear paints every outer voxel it is given, so nothing may follow it. The other gear
    // painters can decline, and the voxel then falls through to the next rule.
    if (look.kind == KindSwat && outerFace) {
        chestSwatVest(m, look, x, y, z);
        return;
    }
    if (look.vest > 0 && outerFace && chestVest(m, look, x, y, z)) return;
    if (look.kind == KindGangMember && chestChain(m, x, y, z)) return;
    if (paintSpecialGarment(m, look, PartChest, x, y, z)) return;
    if (chestVNeck(m, look, x, y, z)) return;
    paintClothing(m, look, PartChest, x, y, z, look.shirt);
}

} // namespace

void buildChest(VoxelModel& m, const PersonLook& look) {
    for (int z = 0; z < m.nz; ++z) {
        for (int y = 0; y < m.ny; ++y) {
            for (int x = 0; x < m.nx; ++x) {
                const int depth = depthOf(m, x, y, z);
                if (depth == 0) {
                    chestShell(m, look, x, y, z);
                } else if (depth == 1) {
                    putTorsoFlesh(m, look, x, y, z);
                } else if (centreColumn(m, x) && z <= 2) {
                    // The order of these tests settles overlaps: spine before ribs, ribs before
                    // heart, and lung takes whatever is left.
                    putBone(m, look, x, y, z); // spine
                } else if (depth == 2 && (y == 3 || y == 6)) {
                    putBone(m, look, x, y, z); // ribs
                } else if (x >= 9 && x <= 11 && y >= 4 && y <= 7 && z >= 4) {
                    // Columns 9..11 lie on the figure's left, since +x is its left-hand side, and
                    // z >= 4 keeps the heart in the front half.
                    m.setVoxel(x, y, z, MatHeart, jit(look, kHeart, x, y, z, 0.1f));
                } else {
                    // Lung shares its material with the abdomen's organ; only the colour differs.
                    m.setVoxel(x, y, z, MatOrgan, jit(look, kLung, x, y, z, 0.12f));
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Bloater torso
// ---------------------------------------------------------------------------
void buildBloaterTorso(VoxelModel& m, int part, const PersonLook& look) {
    static const glm::ivec3 kSizes[3] = {{22, 6, 16}, {24, 10, 20}, {22, 10, 16}};
    // The table is in part order: pelvis, abdomen, chest. The clamp keeps any other index inside
    // it.
    const glm::ivec3 n = kSizes[std::clamp(part, 0, 2)];
    m.voxelSize = 0.028f;
    m.init(n.x, n.y, n.z);
    // A higher power keeps the ends flatter. At 0.9 of the half height, 0.9^5 is 0.59 but 0.9^2.5
    // is 0.77, so the belly has less room left for width and depth there and narrows sooner.
    const float e = part == PartAbdomen ? 2.5f : 5.0f; // a belly curved top and bottom
    const uint32_t kTorn = layerKey(look, LayerBloaterTorn, part);
    const uint32_t kInside = layerKey(look, LayerBloaterInside, part);
    // The shape value is a sum of one term per axis: take the powers once per row.
    auto offset = [](int i, int count) { return (float(i) + 0.5f - float(count) * 0.5f) / (float(count) * 0.5f); };
    // The lengths are the largest count on each axis in kSizes. A bigger size there needs longer
    // arrays here, or the loops below write past the end.
    float powX[24], powY[10], powZ[20];
    // The offset is the cell centre scaled to -1..1 across the grid. The absolute value is needed
    // because pow of a negative base with a fractional exponent is NaN.
    for (int x = 0; x < n.x; ++x) powX[x] = std::pow(std::fabs(offset(x, n.x)), 2.5f);
    for (int y = 0; y < n.y; ++y) powY[y] = std::pow(std::fabs(offset(y, n.y)), e);
    for (int z = 0; z < n.z; ++z) powZ[z] = std::pow(std::fabs(offset(z, n.z)), 2.5f);
    for (int z = 0; z < n.z; ++z) {
        for (int y = 0; y < n.y; ++y) {
            for (int x = 0; x < n.x; ++x) {
                const float X = offset(x, n.x), Y = offset(y, n.y), Z = offset(z, n.z);
                const float v = powX[x] + powZ[z] + powY[y];
                // Cells beyond the rounded outline, such as the grid's corners, are left
                // unpainted.
                if (v > 1.0f) continue;
                // The layers are cut by shape value, not by distance. Straight out along x, 0.55
                // and 0.78 fall at about 0.79 and 0.91 of the half width.
                if (v > 0.78f) {
                    const bool trousers = part == PartPelvis && Y < 0.3f;
                    // About 40% of the trouser cells fail this test and show skin, as tears. Y <
                    // 0.3 keeps the trousers to the lower four of the pelvis's six rows.
                    if (trousers && voxelHash(x, y, z, kTorn) >= 0.4f)
                        m.setVoxel(x, y, z, MatCloth, jit(look, look.trousers, x, y, z, 0.06f));
                    else
                        m.setVoxel(x, y, z, MatSkin, jit(look, look.skin, x, y, z, 0.08f));
                } else if (v > 0.55f) {
                    m.setVoxel(x, y, z, MatFlesh, jit(look, glm::vec3(0.8f, 0.74f, 0.4f), x, y, z, 0.1f));
                } else if (part == PartChest && X > 0.1f && X < 0.45f && std::fabs(Y) < 0.35f && Z > -0.1f && Z < 0.35f) {
                    // On the 22 x 10 x 16 chest these limits select columns 12..15, rows 3..6 and
                    // layers 7..10: a 4 x 4 x 4 block on the figure's left, well inside the flesh
                    // layer.
                    m.setVoxel(x, y, z, MatHeart, jit(look, kHeart, x, y, z, 0.1f));
                } else if (std::fabs(X) < 0.12f && Z < -0.5f) {
                    // The spine: the middle two columns, towards the back.
                    putBone(m, look, x, y, z);
                } else if (voxelHash(x / 2, y / 2, z / 2, kInside) < 0.3f) {
                    // Halved indices again, so guts form 2 x 2 x 2 clumps in about 30% of the
                    // remaining inside, with pus filling the rest.
                    putGuts(m, look, x, y, z);
                } else {
                    m.setVoxel(x, y, z, MatPus, jit(look, glm::vec3(0.62f, 0.68f, 0.18f), x, y, z, 0.15f));
                }
            }
        }
    }
}

} // namespace body
