// The eight masks of the player's customisation, painted straight onto the surface
// of the head cube. The Venetian (8) and welding (10) masks paint only part of the
// head and leave the rest to the ordinary head rules; the others paint all of it.
//
// Frame: grid column x, cube column c = x - 2 (right to left), row y, layer z (back
// 0, face 15). Here the sides are columns 0 and 15 and the back is layer 0 only.
#include <cmath>

#include "voxel/BodyPaint.h"
#include "voxel/BodyPartModels.h"

namespace body {
namespace {

const glm::vec3 kDark(0.04f);

// These cells lie in front of the eyes that buildHead sets one layer deeper (z = 14), so this test
// and its twin in the head model must stay equal for openings to line up.
bool eyePosition(int c, int y) {
    return (y == 8 || y == 9) && ((c >= 3 && c <= 4) || (c >= 11 && c <= 12));
}
bool inRect(int c, int y, int c0, int c1, int y0, int y1) { return c >= c0 && c <= c1 && y >= y0 && y <= y1; }
// A rectangle without its four corner voxels.
bool inRoundRect(int c, int y, int c0, int c1, int y0, int y1) {
    if (!inRect(c, y, c0, c1, y0, y1)) return false;
    return !((c == c0 || c == c1) && (y == y0 || y == y1));
}
// Expects a cell already inside the rectangle: c == c0 alone passes for any row, so callers test
// inRect or inRoundRect first.
bool onRectBorder(int c, int y, int c0, int c1, int y0, int y1) { return c == c0 || c == c1 || y == y0 || y == y1; }

// The true flag stops paintSurface from going on to hair and skin; a result of {} lets it
// continue.
MaskPaint paint(const glm::vec3& colour, uint8_t material = MatCloth) { return {true, material, colour}; }

// A key per mask layer, keyed by the person so two masks of the same kind differ.
uint32_t maskKey(const PersonLook& look, uint32_t layer) { return layerKey(look, layer, 3); }

MaskPaint burlapSack(const PersonLook& look, int x, int c, int y, int z, bool front) {
    const glm::vec3 base = maskColor(6);
    // The 2 * y term shifts the dark strand one column per row, like a twist: at z = 0 it falls on
    // x = 3, 6, 9 in row 0 and on x = 4, 7, 10 in row 1.
    if (y <= 1) // the neck rope
        return paint((x + 2 * y + z) % 3 == 0 ? glm::vec3(0.3f, 0.22f, 0.13f) : glm::vec3(0.42f, 0.32f, 0.19f));
    if (front) {
        if (inRoundRect(c, y, 2, 5, 8, 10) || inRoundRect(c, y, 10, 13, 8, 11)) return paint(kDark);
        // Row 4 is an unbroken seam; rows 3 and 5 add cross stitches at the even columns 4, 6, 8
        // and 10.
        const bool stitch = (y == 4 && c >= 4 && c <= 11) || ((y == 3 || y == 5) && c >= 4 && c <= 11 && c % 2 == 0);
        if (stitch) return paint(glm::vec3(0.12f, 0.08f, 0.05f));
    }
    glm::vec3 c0 = base * ((x + y + z) % 2 == 1 ? 0.9f : 1.05f);
    // Halved coordinates give each 2x2x2 block one hash value, so stains come as blotches, not
    // single voxels. Keeping 0.3 of c0 lets the weave show through.
    if (voxelHash(x / 2, y / 2, z / 2, maskKey(look, LayerBurlapStain)) < 0.07f)
        c0 = 0.3f * c0 + glm::vec3(0.245f, 0.021f, 0.021f);
    return paint(c0);
}

MaskPaint pigMask(int c, int y, int z, bool front) {
    if (y == 15 && z >= 8 && z <= 13 && ((c >= 1 && c <= 4) || (c >= 11 && c <= 14)))
        return paint(glm::vec3(0.8f, 0.45f, 0.48f));
    if (front) {
        if (inRect(c, y, 5, 10, 4, 7)) {
            if ((c == 6 || c == 9) && (y == 5 || y == 6)) return paint(glm::vec3(0.3f, 0.1f, 0.12f));
            if (onRectBorder(c, y, 5, 10, 4, 7)) return paint(glm::vec3(0.82f, 0.48f, 0.5f));
            return paint(glm::vec3(0.98f, 0.74f, 0.76f));
        }
        if (y == 2 && c >= 4 && c <= 11) return paint(glm::vec3(0.45f, 0.15f, 0.17f));
        // The two column tests together leave columns 1, 2, 13 and 14; the outermost columns keep
        // the base colour.
        if ((y == 5 || y == 6) && (c <= 2 || c >= 13) && c >= 1 && c <= 14) return paint(glm::vec3(0.95f, 0.5f, 0.52f));
    }
    return paint(maskColor(7));
}

// Rows of the Venetian band per column.
void venetianBand(int c, int& lo, int& hi) {
    // The band dips to row 6 over the nose and climbs from row 11 in the middle to row 13 at the
    // outer columns. The caller treats both ends as inclusive.
    if (c >= 6 && c <= 9) { lo = 6; hi = 11; }
    else if (c == 5 || c == 10) { lo = 7; hi = 11; }
    else if ((c >= 3 && c <= 4) || (c >= 11 && c <= 12)) { lo = 7; hi = 12; }
    else { lo = 7; hi = 13; }
}

MaskPaint venetianMask(int c, int y, int z, bool front) {
    if (!front) {
        const bool side = c == 0 || c == 15;
        if (y == 9 && (side || z == 0)) return paint(glm::vec3(0.05f)); // the strap
        return {};
    }
    int lo = 0, hi = 0;
    venetianBand(c, lo, hi);
    if (y < lo || y > hi) return {};
    // Each opening spans four columns in row 8 and two in row 9. Its eye cells become sockets
    // through faceFeature, while the extra cells of row 8 show ordinary skin.
    if (eyePosition(c, y) || (y == 8 && (c == 2 || c == 5 || c == 10 || c == 13))) return {};
    const glm::vec3 trim(0.1f, 0.07f, 0.03f);
    if ((c == 7 || c == 8) && y == 10) return paint(glm::vec3(0.7f, 0.08f, 0.1f), MatMetal);
    const bool trimmed = y == lo || y == hi || ((c == 1 || c == 6 || c == 9 || c == 14) && (y == 8 || y == 9)) ||
                         (((c >= 2 && c <= 5) || (c >= 10 && c <= 13)) && (y == 7 || y == 10));
    if (trimmed) return paint(trim, MatMetal);
    // Slanted marks above the eyes, on what the trim left over: in row 11 the sum hits columns 3,
    // 8 and 13, but 8 is already trim there.
    if (y >= 10 && (c + 2 * y) % 5 == 0) return paint(glm::vec3(0.08f), MatMetal);
    return paint(maskColor(8), MatMetal);
}

MaskPaint gasMask(int c, int y, int z, bool front) {
    if (z == 0 && (y == 6 || y == 11)) return paint(glm::vec3(0.05f));
    if (front) {
        // Each eyepiece is a 5x5 square without corners, starting at column 2 or 9. A cut corner
        // fails the test and falls through to the filter and base rules below.
        for (const int c0 : {2, 9}) {
            if (!inRoundRect(c, y, c0, c0 + 4, 7, 11)) continue;
            if (onRectBorder(c, y, c0, c0 + 4, 7, 11)) return paint(glm::vec3(0.38f, 0.38f, 0.36f));
            // Columns 4 and 11 are the middle columns (c0 + 2) of the two eyepieces, so one test
            // places both highlights.
            if (y == 10 && (c == 4 || c == 11)) return paint(glm::vec3(0.6f, 0.7f, 0.68f), MatEye);
            return paint(glm::vec3(0.16f, 0.26f, 0.24f), MatEye);
        }
        if (inRect(c, y, 6, 9, 1, 5)) {
            if (y == 2 || y == 4) return paint(glm::vec3(0.22f), MatMetal);
            return paint((c + y) % 2 == 1 ? glm::vec3(0.46f, 0.46f, 0.43f) : glm::vec3(0.36f), MatMetal);
        }
    }
    return paint(maskColor(9));
}

MaskPaint weldingMask(const PersonLook& look, int x, int c, int y, int z, bool front) {
    const bool side = c == 0 || c == 15;
    const glm::vec3 base = maskColor(10);
    if (front || (side && z >= 9)) {
        // The window lies inside the frame's rectangle on the next line, so it must be tested
        // first or the frame would cover it.
        if (front && inRect(c, y, 3, 12, 8, 10)) return paint(glm::vec3(0.04f, 0.12f, 0.05f), MatEye);
        if (front && inRect(c, y, 2, 13, 7, 11)) return paint(glm::vec3(0.08f), MatMetal);
        if (front && (c == 7 || c == 8) && y < 7) return paint(base * 1.25f, MatMetal);
        const float u = voxelHash(x, y, z, maskKey(look, LayerWeldShade));
        return paint(base * (1.0f + 0.08f * (u - 0.5f)), MatMetal);
    }
    if (y == 12 && (side || z == 0)) return paint(glm::vec3(0.25f, 0.16f, 0.09f)); // head band
    return {};
}

MaskPaint pumpkin(int c, int y, int z, bool front) {
    const glm::vec3 base = maskColor(11);
    if (y == 15 && (c == 7 || c == 8) && (z == 7 || z == 8)) return paint(glm::vec3(0.3f, 0.33f, 0.1f), MatWood);
    if (front) {
        const float fy = float(y);
        // The half-width shrinks by 0.7 per row going up, which makes a triangle: 2.4 in row 8
        // gives columns 2..6 around 4, and 0.3 in row 11 leaves column 4 alone.
        const bool eye = y >= 8 && y <= 11 &&
                         (std::fabs(float(c) - 4.0f) <= 0.7f * (11.0f - fy) + 0.3f ||
                          std::fabs(float(c) - 11.0f) <= 0.7f * (11.0f - fy) + 0.3f);
        const bool nose = (y == 6 || y == 7) && std::fabs(float(c) - 7.5f) <= 0.7f * (7.0f - fy) + 0.3f;
        // Rows 4 and 2 skip every third column, leaving teeth: columns 3, 6, 9 and 12 in the upper
        // row, 4, 7 and 10 in the lower.
        const bool mouth = (y == 3 && c >= 3 && c <= 12) || (y == 4 && c >= 3 && c <= 12 && c % 3 != 0) ||
                           (y == 2 && c >= 3 && c <= 12 && c % 3 != 1);
        if (eye || nose || mouth) {
            // The lowest row of the mouth, nose and eyes is lit, as if from a light inside; the
            // cells above stay dark.
            const bool glow = y == 2 || y == 6 || y == 8;
            return paint(glow ? glm::vec3(1.0f, 0.78f, 0.2f) : glm::vec3(0.1f, 0.03f, 0.0f), MatWood);
        }
    }
    int rib = -1; // none on the top and bottom
    // Ribs follow the column on the face and back but the layer on the sides, so they stand
    // upright all round, darkened at every fourth step.
    if (y != 0 && y != 15) rib = (front || z == 0) ? c : z;
    return paint(rib >= 0 && rib % 4 == 0 ? base * 0.75f : base, MatWood);
}

MaskPaint jesterMask(int c, int y, int z, bool front) {
    const glm::vec3 red = maskColor(12), black(0.06f), gold(0.92f, 0.72f, 0.18f);
    const bool side = (c == 0 || c == 15) && !front && z != 0;
    const bool top = y == 15;
    // One running coordinate for the stripes: the layer on the sides, the column elsewhere. The
    // side test leaves out the front and back layers, so corner voxels count by column.
    const int band = (side && !top) ? z : c;
    if (y <= 2) { // zigzag brim
        // Bands 0 and 1 of every four have gold in row 0; bands 2 and 3 have a dark row 0 and gold
        // in row 1. The colour above changes at the same steps.
        const int step = (band % 4 >= 2) ? 1 : 0;
        if (y < step) return paint(glm::vec3(0.03f));
        if (y == step) return paint(gold);
        return paint(((band / 2) % 2 == 0) ? red : black);
    }
    if (side && (y == 11 || y == 12) && (z == 7 || z == 8)) return paint(gold, MatMetal);
    if (top && (c == 7 || c == 8) && (z == 7 || z == 8)) return paint(gold, MatMetal);
    if (front && y <= 13) {
        if (y == 13) return paint(gold);
        // The eyes lie inside the red patches tested next, so this order keeps them visible.
        if (eyePosition(c, y)) return paint(glm::vec3(0.01f));
        if (inRoundRect(c, y, 2, 5, 7, 10) || inRoundRect(c, y, 10, 13, 7, 10)) return paint(red);
        if ((c == 3 || c == 12) && (y == 4 || y == 5)) return paint(red);
        if ((y == 4 && c >= 6 && c <= 9) || (y == 3 && (c == 5 || c == 10))) return paint(gold);
        if (y == 11 && (c == 7 || c == 8)) return paint(gold);
        return paint(glm::vec3(0.09f, 0.08f, 0.08f) * ((c + y) % 5 == 0 ? 1.6f : 1.0f));
    }
    glm::vec3 hood = ((band / 4) % 2 == 0) ? red : black;
    if (!front && y >= 5 && (y + z) % 4 == 0) hood *= 0.8f;
    return paint(hood);
}

MaskPaint skullMask(const PersonLook& look, int x, int c, int y, int z, bool front) {
    const glm::vec3 base = maskColor(13);
    if (front) {
        if (inRoundRect(c, y, 2, 6, 7, 10) || inRoundRect(c, y, 9, 13, 7, 10)) return paint(kDark);
        if ((c == 7 || c == 8) && (y == 5 || y == 6)) return paint(kDark);
        if (inRect(c, y, 3, 12, 1, 3))
            return paint((y != 2 && c % 2 == 1) ? glm::vec3(0.94f, 0.92f, 0.84f) : glm::vec3(0.1f));
        if ((y == 5 || y == 6) && (c < 3 || c > 12)) return paint(base * 0.8f);
    }
    // The cracks depend on position alone and are alike on every skull mask; the speckles go
    // through maskKey and differ by person.
    const bool crack = (5 * y + 3 * x + 7 * z) % 23 == 0;
    const bool speckle = voxelHash(x, y, z, maskKey(look, LayerSkullSpeckle)) < 0.04f;
    return paint(crack || speckle ? base * 0.55f : base);
}

} // namespace

// x is the grid column (c + 2) and feeds the noise, while the shapes use c. A headwear without a
// case comes back unpainted.
MaskPaint paintMask(const PersonLook& look, int x, int c, int y, int z, bool front) {
    switch (look.headwear) {
    case 6: return burlapSack(look, x, c, y, z, front);
    case 7: return pigMask(c, y, z, front);
    case 8: return venetianMask(c, y, z, front);
    case 9: return gasMask(c, y, z, front);
    case 10: return weldingMask(look, x, c, y, z, front);
    case 11: return pumpkin(c, y, z, front);
    case 12: return jesterMask(c, y, z, front);
    case 13: return skullMask(look, x, c, y, z, front);
    default: return {};
    }
}

} // namespace body

// The masks above take their base colour from here too, so a change moves mask and ears together.
glm::vec3 maskColor(int headwear) {
    switch (headwear) {
    case 6: return {0.6f, 0.48f, 0.3f};
    case 7: return {0.93f, 0.62f, 0.64f};
    case 8: return {0.86f, 0.66f, 0.22f};
    case 9: return {0.13f, 0.14f, 0.13f};
    case 11: return {0.92f, 0.46f, 0.08f};
    case 12: return {0.78f, 0.07f, 0.07f};
    case 13: return {0.88f, 0.85f, 0.76f};
    default: return {0.34f, 0.37f, 0.34f};
    }
}
