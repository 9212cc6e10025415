// The bodies of the garbage truck, the pickup, the car and the VAN: chassis,
// shell in the paint, glass, lights, bumpers, the cab inside (floor, dashboard
// with lit gauges, seats, steering column) and the wheel wells. Each builder
// paints its rows in order on a grid symmetric about the car's origin; a later
// row overwrites an earlier one and the wells are cut last.
#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include "vehicles/CarPartModels.h"
#include "voxel/Materials.h"
#include "voxel/ShapedPainters.h"

namespace vehicles {

namespace {
using glm::vec3;

const vec3 kSeatCloth(0.16f, 0.15f, 0.15f);
const vec3 kPlateWhite(0.9f, 0.9f, 0.85f);
const vec3 kGaugeLight(0.85f, 0.85f, 0.8f);

void box(PlacedModel& m, const vec3& a, const vec3& b, const vec3& colour, uint8_t material = MatMetal) {
    VoxelModel::paintBox(m, a, b, colour, material);
}
// One box on each side: x from a to b on the left and from −b to −a on the right.
void sideBox(PlacedModel& m, float s, float a, float b, float y0, float y1, float z0, float z1, const vec3& colour,
             uint8_t material = MatMetal) {
    // On the right side (s = −1) the products swap order, so min and max put the corners back: a =
    // 1.07 and b = 1.15 give −1.15 to −1.07.
    box(m, vec3(std::min(s * a, s * b), y0, z0), vec3(std::max(s * a, s * b), y1, z1), colour, material);
}
// One box per side centred on x = c·s, half width h.
void centredBox(PlacedModel& m, float s, float c, float h, float y0, float y1, float z0, float z1,
                const vec3& colour, uint8_t material = MatMetal) {
    // The half width h is added after the side's sign is applied, so the corners stay in order on
    // both sides without min and max.
    box(m, vec3(c * s - h, y0, z0), vec3(c * s + h, y1, z1), colour, material);
}
void capsule(PlacedModel& m, const vec3& a, const vec3& b, float r, const vec3& colour) {
    VoxelModel::paintCapsule(m, a, b, r, colour, MatMetal);
}

// Floor comes before the parity test so that bands keep their width across zero: −0.5 floors to −1
// and is odd, 0.5 floors to 0 and is even. A plain cast to int would put both in band 0 and make
// one band twice as wide.
bool odd(float v) { return (int(std::floor(v)) & 1) != 0; }
// `within` is half the band's width, so a seam drawn with 0.03 is 0.06 m wide, one cell of the
// pickup's and the VAN's grids.
bool near(float v, float target, float within) { return std::fabs(v - target) < within; }

// Empties the cells from round((lo − origin) / edge) to round((hi − origin) /
// edge), top exclusive, clipped to the grid.
void clearCells(PlacedModel& m, const vec3& lo, const vec3& hi) {
    VoxelModel& g = m.model;
    const int n[3] = {g.nx, g.ny, g.nz};
    int first[3], last[3];
    for (int a = 0; a < 3; ++a) {
        // Rounding to the nearest cell edge lets limits in metres miss the grid slightly. In the
        // truck's cab, x = −1.07 from an origin of −1.28 is 2.625 cells of 0.08 m and starts at
        // cell 3; x = 1.07 is 29.375 and stops before 29, so 3 to 28 are emptied, equally on both
        // sides of 32.
        first[a] = std::max(0, int(std::lround((lo[a] - m.origin[a]) / g.voxelSize)));
        last[a] = std::min(n[a], int(std::lround((hi[a] - m.origin[a]) / g.voxelSize)));
    }
    // A box that lies outside the grid or has no thickness leaves first ≥ last on some axis, and
    // the loops then touch nothing.
    for (int z = first[2]; z < last[2]; ++z)
        for (int y = first[1]; y < last[1]; ++y)
            for (int x = first[0]; x < last[0]; ++x) g.voxels[size_t(g.index(x, y, z))] = Voxel{};
}

// Wheels 0 and 1 take the front values and 2 and 3 the rear ones, so the order of a CarType's
// wheelPositions matters here. The low values are the heights at which each well's lining starts;
// they do not limit how far down the wheel's cylinder is carved.
void cutWells(PlacedModel& m, int type, float frontLow, const vec3& front, float rearLow, const vec3& rear) {
    const CarType& row = carType(type);
    for (int wheel = 0; wheel < 4; ++wheel)
        cutWheelArch(m, row, wheel, wheel < 2 ? frontLow : rearLow, wheel < 2 ? front : rear);
}

// Limits the caller's colour per channel before the builders derive their shades from it, so
// factors such as 0.6 for the pickup's bed start from a value within 0 to 1.
glm::vec3 clamp01(const vec3& c) { return glm::clamp(c, vec3(0.0f), vec3(1.0f)); }

// Unlike the separate parts, a body gives its caller no centre: its grid is laid out equally on
// both sides of the car's origin. The grid is moved out, so `placed` must not be painted
// afterwards.
void finishBody(PlacedModel& placed, VoxelModel& out) { out = std::move(placed.model); }
}  // namespace

// ---------------------------------------------------------------------------
// CAMION DE BASURA
// ---------------------------------------------------------------------------
void buildGarbageTruckBody(VoxelModel& out, const glm::vec3& paintIn) {
    using namespace palette;
    const vec3 paint = clamp01(paintIn);
    const vec3 chassisGrey(0.42f, 0.43f, 0.46f), hopperGrey(0.24f, 0.21f, 0.19f);
    // The bounds come to 32 by 52 by 98 cells of 0.08 m. Walls and bands below are often 0.08 m
    // thick for that reason: one cell.
    PlacedModel m = VoxelModel::initBounds(vec3(-1.28f, -2.08f, -3.92f), vec3(1.28f, 2.08f, 3.92f), 0.08f);
    for (float s : {-1.0f, 1.0f}) centredBox(m, s, 0.5f, 0.08f, -0.62f, -0.38f, -3.6f, 3.6f, darkTrim);
    box(m, vec3(0.62f, -0.62f, 0.6f), vec3(1.08f, -0.22f, 1.5f), chassisGrey);  // side box, driver's side
    // The cab is first a solid block. The next step hollows it and leaves walls and a roof 0.08 m
    // thick, so whatever belongs inside (floor, dashboard, seats, column) has to be painted after
    // the clearing or it would be erased.
    box(m, vec3(-1.15f, -0.45f, 2.2f), vec3(1.15f, 1.55f, 3.72f), paint);        // cab
    clearCells(m, vec3(-1.07f, -0.2f, 2.28f), vec3(1.07f, 1.47f, 3.64f));
    box(m, vec3(-1.07f, -0.28f, 2.28f), vec3(1.07f, -0.2f, 3.64f), darkTrim);  // cab floor
    // The glass takes exactly the depth of the front wall, 3.64 to 3.72, and so replaces paint
    // with glass instead of adding a second layer. The side windows do the same with the wall from
    // 1.07 to 1.15.
    box(m, vec3(-1.0f, 0.5f, 3.64f), vec3(1.0f, 1.42f, 3.72f), windowGlass, MatGlass);
    for (float s : {-1.0f, 1.0f}) {
        sideBox(m, s, 1.07f, 1.15f, 0.6f, 1.36f, 2.5f, 3.5f, windowGlass, MatGlass);
        sideBox(m, s, 1.15f, 1.32f, 0.7f, 1.22f, 3.52f, 3.6f, blackTrim);
        sideBox(m, s, 0.7f, 1.0f, -0.26f, 0.0f, 3.72f, 3.76f, headlight);
        sideBox(m, s, 1.0f, 1.15f, -0.26f, 0.0f, 3.72f, 3.76f, amber);
    }
    // The grille's bars are counted from its lower edge in steps of one cell: y = −0.26 is in band
    // 0 and chrome, y = −0.18 in band 1 and black.
    paintShaped(m, vec3(-0.62f, -0.3f, 3.72f), vec3(0.62f, 0.36f, 3.78f), MatMetal, [](const vec3& p, vec3& c) {
        c = odd((p.y + 0.3f) / 0.08f) ? blackTrim : chrome;
        return true;
    });
    box(m, vec3(-1.18f, -0.58f, 3.7f), vec3(1.18f, -0.3f, 3.9f), darkTrim);  // front bumper
    box(m, vec3(-0.16f, 1.55f, 3.0f), vec3(0.16f, 1.66f, 3.3f), amber);      // roof beacon
    box(m, vec3(-1.05f, 0.42f, 3.25f), vec3(1.05f, 0.6f, 3.62f), darkTrim);  // dashboard
    for (float s : {-1.0f, 1.0f}) {
        // The cushion stands on the cab floor's top at −0.2, and the backrest starts where the
        // cushion ends, at height 0.24 and z = 2.5. Moving one of these limits alone opens a gap.
        centredBox(m, s, 0.5f, 0.24f, -0.2f, 0.24f, 2.5f, 2.96f, kSeatCloth, MatCloth);
        centredBox(m, s, 0.5f, 0.24f, 0.24f, 0.98f, 2.36f, 2.5f, kSeatCloth, MatCloth);
    }
    // The driver sits on the left, which is +x, so the column is painted on that side alone. It
    // rises towards the seat; the steering wheel itself is a separate model.
    capsule(m, vec3(0.5f, 0.36f, 3.48f), vec3(0.5f, 0.59f, 3.19f), 0.035f, darkTrim);
    paintShaped(m, vec3(-1.2f, -0.38f, -2.4f), vec3(1.2f, 2.0f, 2.12f), MatMetal, [&](const vec3& p, vec3& c) {
        // The first matching case decides the colour, so the ribs stop at the dark base and the
        // roof. Adding 2.4 makes z start from zero at the box's rear end: fmod keeps the sign of
        // its argument, and a negative one would pass the test for a rib everywhere. At z = −1.77
        // the remainder is 0.03, a rib; at −1.5 it is 0.3, plain paint.
        if (p.y < -0.25f) c = darkTrim;
        else if (p.y > 1.9f) c = paint * 0.7f;
        else if (std::fmod(p.z + 2.4f, 0.6f) < 0.1f) c = paint * 0.82f;  // ribs every 0.6 m
        else c = paint;
        return true;
    });
    paintShaped(m, vec3(-1.2f, -0.46f, -3.82f), vec3(1.2f, 2.0f, -2.4f), MatMetal, [&](const vec3& p, vec3& c) {
        const float a = std::fabs(p.x);
        const bool side = a >= 1.04f;
        const bool back = p.z < -3.66f && p.y >= 0.74f;
        // Returning false leaves a cell as it was, which is how the hopper stays hollow. At x = 0
        // and z = −3.7, height 0.5 is left open as the mouth while height 1.0 belongs to the
        // striped panel above it; further in, at z = −3.0, both heights are empty.
        if (!side && p.y >= -0.34f && p.y < 1.3f && !back) return false;  // the loading mouth and the inside
        c = paint;
        // The side walls are two cells thick, grey from 1.04 to 1.12 and paint outside that. The
        // ceiling likewise has one grey cell under its paint.
        if (side && a < 1.12f) c = hopperGrey;
        else if (p.y < -0.34f) c = hopperGrey * 1.2f;
        else if (p.y >= 1.3f && p.y < 1.38f) c = hopperGrey;
        // This comes after the colours above because it replaces them on the rear panel and on the
        // last 0.08 m of the side walls and the roof. Adding 1.3·y to x slants the stripes: at y =
        // 1.0, x = 0.1 gives 1.4 / 0.24, band 5, dark, and x = 0.2 gives band 6, yellow.
        if (back || (p.z < -3.74f && (side || p.y >= 1.3f)))
            c = odd((1.3f * p.y + p.x) / 0.24f) ? darkTrim : hazardYellow;
        return true;
    });
    for (float s : {-1.0f, 1.0f}) {
        sideBox(m, s, 0.82f, 1.16f, 0.84f, 1.18f, -3.88f, -3.82f, tailLight);
        capsule(m, vec3(1.14f * s, -0.2f, -3.9f), vec3(1.14f * s, 0.7f, -3.9f), 0.035f, chrome);
    }
    box(m, vec3(-1.2f, -0.6f, -3.92f), vec3(1.2f, -0.46f, -3.7f), darkTrim);     // rear bumper
    box(m, vec3(-1.04f, -0.46f, -3.82f), vec3(1.04f, -0.3f, -3.66f), chassisGrey);  // rear step
    // The linings start at heights already used above: −0.2 is the top of the cab floor and −0.38
    // the underside of the load container.
    cutWells(m, kGarbageTruck, -0.2f, darkTrim, -0.38f, darkTrim);
    finishBody(m, out);
}

// ---------------------------------------------------------------------------
// CAMIONETA
// ---------------------------------------------------------------------------
void buildPickupBody(VoxelModel& out, const glm::vec3& paintIn) {
    using namespace palette;
    const vec3 paint = clamp01(paintIn);
    const vec3 bed = paint * 0.6f;
    // The windscreen's line: z of its inner face at height y.
    const auto A = [](float y) { return 1.05f - (y - 0.15f) / 0.67f * 0.43f; };
    PlacedModel m = VoxelModel::initBounds(vec3(-1.14f, -0.96f, -2.76f), vec3(1.14f, 0.96f, 2.76f), 0.06f);
    for (float s : {-1.0f, 1.0f}) centredBox(m, s, 0.45f, 0.06f, -0.62f, -0.42f, -2.5f, 2.4f, darkTrim);
    box(m, vec3(-0.91f, -0.42f, -0.15f), vec3(0.91f, -0.36f, 1.05f), darkTrim);  // cab floor
    // The grooves are 0.12 m wide, two cells, so light and dark planks come out equally wide.
    paintShaped(m, vec3(-0.91f, -0.31f, -2.52f), vec3(0.91f, -0.25f, -0.2f), MatMetal, [&](const vec3& p, vec3& c) {
        c = odd((p.x + 0.91f) / 0.12f) ? bed : bed * 0.75f;
        return true;
    });
    // A single box spans both flanks, and the test on |x| keeps just the outer 0.06 m on each
    // side. The cab and the bed between them stay hollow.
    paintShaped(m, vec3(-0.97f, -0.66f, -2.58f), vec3(0.97f, 0.15f, 2.55f), MatMetal, [&](const vec3& p, vec3& c) {
        if (std::fabs(p.x) < 0.91f) return false;
        c = p.y < -0.5f ? blackTrim : paint;
        if (p.y > -0.48f && (near(p.z, 1.02f, 0.03f) || near(p.z, -0.12f, 0.03f) || near(p.z, -0.2f, 0.03f)))
            c = paint * 0.55f;  // door and bed seams
        return true;
    });
    for (float s : {-1.0f, 1.0f}) {
        sideBox(m, s, 0.88f, 0.98f, 0.15f, 0.2f, -2.58f, -0.2f, darkTrim);       // bed rail caps
        sideBox(m, s, 0.91f, 0.99f, -0.15f, 0.12f, -2.62f, -2.54f, tailLight);
        sideBox(m, s, 0.97f, 1.01f, -0.02f, 0.04f, 0.84f, 0.96f, chrome);        // door handles
        sideBox(m, s, 0.94f, 1.1f, 0.4f, 0.62f, 0.94f, 1.02f, blackTrim);        // mirrors
    }
    paintShaped(m, vec3(-0.91f, -0.31f, -2.58f), vec3(0.91f, 0.15f, -2.52f), MatMetal, [&](const vec3& p, vec3& c) {
        c = near(p.y, -0.05f, 0.03f) ? paint * 0.7f : paint;
        return true;
    });
    // The nose is a solid block whose top falls by 0.05 per metre, from 0.15 at the windscreen to
    // 0.075 at z = 2.55. Lamps and grille are coloured in its last 0.08 m, so they lie flush with
    // the front.
    paintShaped(m, vec3(-0.91f, -0.62f, 1.05f), vec3(0.91f, 0.16f, 2.55f), MatMetal, [&](const vec3& p, vec3& c) {
        if (p.y > 0.15f - (p.z - 1.05f) * 0.05f) return false;
        const float a = std::fabs(p.x);
        c = paint;
        if (p.z > 2.47f) {
            if (a > 0.62f && a < 0.88f && p.y > -0.15f && p.y < 0.05f) c = headlight;
            else if (a < 0.6f && p.y > -0.42f && p.y < 0.05f) c = odd((p.y + 0.42f) / 0.06f) ? darkTrim : chrome;
        }
        return true;
    });
    box(m, vec3(-0.97f, -0.72f, 2.5f), vec3(0.97f, -0.44f, 2.68f), chrome);    // front bumper
    box(m, vec3(-0.97f, -0.68f, -2.72f), vec3(0.97f, -0.46f, -2.56f), chrome);  // rear bumper
    box(m, vec3(-0.2f, -0.44f, -2.62f), vec3(0.2f, -0.32f, -2.58f), kPlateWhite);
    const vec3 cabLo(-0.94f, 0.15f, -0.15f), cabHi(0.94f, 0.82f, 1.05f);
    // Side windows and their frames share one box and have complementary conditions. At y = 0.5
    // the windscreen's line A is at about 0.825: glass runs from −0.04 to 0.785, and the next row
    // paints the post from there to 0.845. A limit changed in one row must change in the other, or
    // cells are left empty or glass is painted over.
    paintShaped(m, cabLo, cabHi, MatGlass, [&](const vec3& p, vec3& c) {
        c = windowGlass;
        return std::fabs(p.x) >= 0.88f && p.z > -0.04f && p.y > 0.19f && p.y < 0.77f && p.z < A(p.y) - 0.04f;
    });
    paintShaped(m, cabLo, cabHi, MatMetal, [&](const vec3& p, vec3& c) {
        c = paint;
        const float z = p.z, y = p.y;
        return std::fabs(p.x) >= 0.88f && z < A(y) + 0.02f &&
               (z <= -0.04f || z >= A(y) - 0.04f || y <= 0.19f || y >= 0.77f);
    });
    // The sheet is 0.09 m deep along z, more than a cell's 0.06 m, so the slanted glass has a cell
    // at each height and shows no gaps between its steps.
    paintShaped(m, vec3(-0.88f, 0.15f, 0.55f), vec3(0.88f, 0.82f, 1.1f), MatGlass, [&](const vec3& p, vec3& c) {
        c = windowGlass;
        return p.z > A(p.y) - 0.07f && p.z <= A(p.y) + 0.02f;
    });
    // The roof's front edge follows the same line as the glass: at y = 0.85 it ends near z = 0.62,
    // although the box reaches 0.66.
    paintShaped(m, vec3(-0.94f, 0.82f, -0.15f), vec3(0.94f, 0.88f, 0.66f), MatMetal, [&](const vec3& p, vec3& c) {
        c = paint;
        return p.z < A(p.y) + 0.02f;
    });
    // The opening left here has the same limits as the glass box painted after it. They have to be
    // changed together.
    paintShaped(m, vec3(-0.91f, -0.36f, -0.15f), vec3(0.91f, 0.82f, -0.09f), MatMetal, [&](const vec3& p, vec3& c) {
        if (std::fabs(p.x) < 0.6f && p.y > 0.32f && p.y < 0.74f) return false;  // the rear window's opening
        c = p.y >= 0.15f ? paint * 0.9f : paint;
        return true;
    });
    box(m, vec3(-0.6f, 0.32f, -0.15f), vec3(0.6f, 0.74f, -0.09f), windowGlass, MatGlass);  // rear window
    box(m, vec3(-0.88f, -0.05f, 0.84f), vec3(0.88f, 0.17f, 1.05f), darkTrim);              // dashboard
    box(m, vec3(0.32f, 0.08f, 0.82f), vec3(0.52f, 0.14f, 0.84f), kGaugeLight);             // gauges
    box(m, vec3(-0.86f, -0.36f, 0.12f), vec3(0.86f, -0.13f, 0.58f), kSeatCloth, MatCloth);  // bench
    box(m, vec3(-0.86f, -0.13f, -0.08f), vec3(0.86f, 0.55f, 0.06f), kSeatCloth, MatCloth);
    capsule(m, vec3(0.42f, 0.0f, 1.0f), vec3(0.42f, 0.16f, 0.84f), 0.025f, darkTrim);
    // The rear lining uses the bed's colour and starts at −0.25, the top of the bed's floor, so
    // the wheel boxes look like part of the bed. The front one starts at the nose's lower edge.
    cutWells(m, kPickup, -0.62f, blackTrim, -0.25f, bed);
    finishBody(m, out);
}

// ---------------------------------------------------------------------------
// AUTO
// ---------------------------------------------------------------------------
void buildCarBody(VoxelModel& out, const glm::vec3& paintIn) {
    using namespace palette;
    const vec3 paint = clamp01(paintIn);
    // The sides draw in beyond 1.95 m from the middle.
    const auto halfWidth = [](float z) { return 0.9f - std::max(std::fabs(z) - 1.95f, 0.0f) * 0.6f; };
    // The glasshouse leans in with height: u is how far at height y.
    const auto U = [](float y) { return (y + 0.18f) / 0.6f * 0.55f; };
    // The slab leans back with height: at y = 0.12, U is 0.275 and the glass lies between z =
    // 0.665 and 0.745. This test and the one for the rear window are shared by the glass and by
    // the corner posts below, which keeps both on the same slope.
    const auto inWindscreen = [&](const vec3& p) {
        const float v = 1.0f - U(p.y);
        return p.z > v - 0.06f && p.z <= v + 0.02f;
    };
    const auto inRearWindow = [&](const vec3& p) {
        const float w = U(p.y) - 1.3f;
        return p.z >= w - 0.02f && p.z < w + 0.06f;
    };
    PlacedModel m = VoxelModel::initBounds(vec3(-1.0f, -0.85f, -2.35f), vec3(1.0f, 0.85f, 2.35f), 0.05f);
    box(m, vec3(-0.84f, -0.8f, -2.1f), vec3(0.84f, -0.72f, 2.1f), darkTrim);  // floor pan
    paintShaped(m, vec3(-0.9f, -0.82f, -2.25f), vec3(0.9f, -0.18f, 2.25f), MatMetal, [&](const vec3& p, vec3& c) {
        const float a = std::fabs(p.x);
        // The shell ends by itself where the narrowing outline reaches its inner face: halfWidth
        // is 0.84 at 2.05 m from the middle. Beyond that, the solid nose and tail painted next
        // form the sides.
        if (a < 0.84f || a > halfWidth(p.z)) return false;
        if (p.y < -0.7f) c = blackTrim;
        else c = near(p.y, -0.42f, 0.025f) ? paint * 0.8f : paint;  // a crease
        if (p.y > -0.68f && (near(p.z, 0.95f, 0.025f) || near(p.z, -0.15f, 0.025f) || near(p.z, -1.25f, 0.025f)))
            c = paint * 0.55f;  // door seams
        return true;
    });
    // The nose overwrites the flanks ahead of z = 1.0. Its top falls by 0.1 per metre, from −0.18
    // to about −0.305 at the front; the tail below falls half as steeply.
    paintShaped(m, vec3(-0.9f, -0.82f, 1.0f), vec3(0.9f, -0.17f, 2.25f), MatMetal, [&](const vec3& p, vec3& c) {
        const float a = std::fabs(p.x);
        if (a > halfWidth(p.z) || p.y > -0.18f - (p.z - 1.0f) * 0.1f) return false;
        c = paint;
        if (p.z > 2.12f) {
            if (a > 0.5f && a < 0.82f && p.y > -0.42f && p.y < -0.3f) c = headlight;
            else if (a < 0.45f && p.y > -0.56f && p.y < -0.34f) c = odd((p.y + 0.56f) / 0.05f) ? blackTrim : chrome;
            else if (p.y < -0.62f) c = blackTrim;
        }
        return true;
    });
    paintShaped(m, vec3(-0.9f, -0.82f, -2.25f), vec3(0.9f, -0.17f, -1.3f), MatMetal, [&](const vec3& p, vec3& c) {
        const float a = std::fabs(p.x);
        if (a > halfWidth(p.z) || p.y > -0.18f - (std::fabs(p.z) - 1.3f) * 0.05f) return false;
        c = paint;
        if (p.z < -2.12f) {
            if (a > 0.5f && a < 0.85f && p.y > -0.42f && p.y < -0.26f) c = tailLight;
            else if (a < 0.2f && p.y > -0.6f && p.y < -0.5f) c = kPlateWhite;
            else if (p.y < -0.62f) c = blackTrim;
        }
        return true;
    });
    box(m, vec3(-0.92f, -0.82f, 2.14f), vec3(0.92f, -0.62f, 2.3f), blackTrim);    // front bumper
    box(m, vec3(-0.92f, -0.82f, -2.3f), vec3(0.92f, -0.62f, -2.14f), blackTrim);  // rear bumper
    const vec3 glassLo(-0.86f, -0.18f, -1.3f), glassHi(0.86f, 0.39f, 1.0f);
    // With the height at 0.1, u is about 0.257, so glass runs from z = −1.043 to 0.743 except for
    // the pillar between −0.2 and −0.1. The metal row after it adds the sill, the top edge and
    // that pillar, and leaves the sloping ends to the corner posts.
    paintShaped(m, glassLo, glassHi, MatGlass, [&](const vec3& p, vec3& c) {
        const float u = U(p.y);
        c = windowGlass;
        return std::fabs(p.x) >= 0.8f && p.z > u - 1.3f && p.z < 1.0f - u && p.y > -0.13f && p.y < 0.34f &&
               std::fabs(p.z + 0.15f) >= 0.05f;  // the middle pillar stays
    });
    paintShaped(m, glassLo, glassHi, MatMetal, [&](const vec3& p, vec3& c) {
        const float u = U(p.y);
        c = paint;
        return std::fabs(p.x) >= 0.8f && p.z > u - 1.35f && p.z < 1.05f - u &&
               (p.y <= -0.13f || p.y >= 0.34f || std::fabs(p.z + 0.15f) < 0.05f);
    });
    paintShaped(m, vec3(-0.86f, -0.18f, 0.4f), vec3(0.86f, 0.42f, 1.05f), MatGlass, [&](const vec3& p, vec3& c) {
        c = windowGlass;
        return std::fabs(p.x) < 0.78f && inWindscreen(p);
    });
    paintShaped(m, vec3(-0.86f, -0.18f, -1.35f), vec3(0.86f, 0.42f, -0.7f), MatGlass, [&](const vec3& p, vec3& c) {
        c = windowGlass;
        return std::fabs(p.x) < 0.78f && inRearWindow(p);
    });
    // This has to follow the side windows: their glass reaches into the slopes of the windscreen
    // and the rear window, and here those ends become painted posts.
    paintShaped(m, vec3(-0.86f, -0.18f, -1.35f), vec3(0.86f, 0.42f, 1.05f), MatMetal, [&](const vec3& p, vec3& c) {
        const float a = std::fabs(p.x);
        c = paint;
        return a >= 0.78f && a < 0.86f && (inWindscreen(p) || inRearWindow(p));
    });
    // The roof is cut to the slopes of both windows: at y = 0.4 it runs from about −0.79 to 0.49.
    paintShaped(m, vec3(-0.84f, 0.38f, -0.8f), vec3(0.84f, 0.45f, 0.5f), MatMetal, [&](const vec3& p, vec3& c) {
        const float u = U(p.y);
        c = p.y < 0.41f ? paint * 0.55f : paint;  // the headlining underneath
        return p.z > u - 1.32f && p.z < 1.02f - u;
    });
    box(m, vec3(-0.8f, -0.34f, 0.62f), vec3(0.8f, -0.16f, 0.98f), darkTrim);    // dashboard
    box(m, vec3(0.28f, -0.22f, 0.6f), vec3(0.48f, -0.18f, 0.62f), kGaugeLight);  // gauges
    for (float s : {-1.0f, 1.0f}) {
        centredBox(m, s, 0.38f, 0.2f, -0.72f, -0.54f, -0.45f, 0.0f, kSeatCloth, MatCloth);
        centredBox(m, s, 0.38f, 0.2f, -0.54f, 0.12f, -0.57f, -0.45f, kSeatCloth, MatCloth);
        sideBox(m, s, 0.86f, 0.98f, -0.12f, 0.0f, 0.74f, 0.82f, blackTrim);  // mirrors
    }
    box(m, vec3(-0.78f, -0.72f, -1.25f), vec3(0.78f, -0.54f, -0.85f), kSeatCloth, MatCloth);  // rear bench
    box(m, vec3(-0.78f, -0.54f, -1.33f), vec3(0.78f, 0.05f, -1.25f), kSeatCloth, MatCloth);
    capsule(m, vec3(0.38f, -0.26f, 0.84f), vec3(0.38f, -0.14f, 0.46f), 0.025f, darkTrim);
    cutWells(m, kAuto, -0.8f, blackTrim, -0.8f, blackTrim);
    finishBody(m, out);
}

// ---------------------------------------------------------------------------
// VAN
// ---------------------------------------------------------------------------
void buildVanBody(VoxelModel& out, const glm::vec3& paintIn) {
    using namespace palette;
    const vec3 paint = clamp01(paintIn);
    const vec3 inside = paint * 0.62f, lower = paint * 0.72f;
    // The windscreen's line: z at height y.
    const auto T = [](float y) { return (1.24f - y) / 0.89f * 0.55f + 1.3f; };
    PlacedModel m = VoxelModel::initBounds(vec3(-1.14f, -1.32f, -2.58f), vec3(1.14f, 1.32f, 2.58f), 0.06f);
    // The stripes across x run along the whole load floor and under the cab. This row's top at
    // −0.46 is the level on which the seats and the bulkhead stand.
    paintShaped(m, vec3(-0.92f, -0.58f, -2.42f), vec3(0.92f, -0.46f, 1.86f), MatMetal, [](const vec3& p, vec3& c) {
        c = odd((p.x + 0.92f) / 0.12f) ? vec3(0.2f, 0.2f, 0.21f) : vec3(0.16f, 0.16f, 0.168f);
        return true;
    });
    // Each wall has two skins of 0.06 m: the lining from 0.86 to 0.92 and the painted outside
    // beyond it. The cells refused here are filled later by the nose and the cab windows, whose
    // boxes use the same limits.
    paintShaped(m, vec3(-0.98f, -0.62f, -2.48f), vec3(0.98f, 1.24f, 2.42f), MatMetal, [&](const vec3& p, vec3& c) {
        const float a = std::fabs(p.x);
        if (a < 0.86f) return false;
        if (p.y > 0.35f && p.z > T(p.y)) return false;                              // above the windscreen line
        if (p.z > 1.8f && p.y < 0.35f) return false;                                // the nose's place
        if (p.z > 0.62f && p.z < 1.42f && p.y > 0.4f && p.y < 1.02f) return false;  // the cab window
        if (a > 0.92f) {
            c = p.y < -0.36f ? lower : paint;
            if (p.y > -0.4f && (near(p.z, 0.5f, 0.03f) || near(p.z, -0.62f, 0.03f))) c = paint * 0.55f;
        } else {
            // The dark rail runs along the load space and stops at z = 0.4, where the bulkhead
            // stands, so the cab's lining stays plain.
            c = p.z < 0.4f && near(p.y, 0.2f, 0.04f) ? darkTrim : inside;
        }
        return true;
    });
    for (float s : {-1.0f, 1.0f}) {
        sideBox(m, s, 0.88f, 0.98f, 0.4f, 1.02f, 0.62f, 1.42f, windowGlass, MatGlass);  // cab windows
        sideBox(m, s, 0.98f, 1.02f, 0.24f, 0.3f, 0.56f, 0.68f, chrome);                 // door handles
        sideBox(m, s, 0.98f, 1.1f, 0.62f, 0.82f, 1.44f, 1.52f, blackTrim);              // mirrors
        sideBox(m, s, 0.88f, 1.0f, 0.0f, 0.72f, -2.54f, -2.46f, tailLight);
        sideBox(m, s, 0.88f, 1.0f, -0.12f, 0.0f, -2.54f, -2.46f, amber);
        // The posts frame an open rear: this builder paints no wall between them, since the two
        // doors are separate models hung at x = ±0.9, the posts' inner edge.
        sideBox(m, s, 0.9f, 0.98f, -0.46f, 1.24f, -2.48f, -2.4f, paint);  // rear corner posts
    }
    // The roof's edge lies 0.03 m ahead of the windscreen's line T, so it covers the glass's upper
    // end. Cells below 1.24 form the ceiling in the lining's colour; the ribs above are 0.36 m
    // wide.
    paintShaped(m, vec3(-0.98f, 1.18f, -2.48f), vec3(0.98f, 1.3f, 1.32f), MatMetal, [&](const vec3& p, vec3& c) {
        if (p.z >= (1.24f - p.y) / 0.89f * 0.55f + 1.33f) return false;
        if (p.y < 1.24f) c = inside;
        else c = odd((p.z + 2.48f) / 0.36f) ? paint : paint * 0.9f;  // ribs
        return true;
    });
    // At y = 0.8 the line T is about 1.572, and the glass fills z from 1.502 to 1.592. That depth
    // of 0.09 m again exceeds a cell, so the slope stays closed.
    paintShaped(m, vec3(-0.92f, 0.35f, 1.26f), vec3(0.92f, 1.24f, 1.9f), MatGlass, [&](const vec3& p, vec3& c) {
        c = windowGlass;
        return p.z > T(p.y) - 0.07f && p.z <= T(p.y) + 0.02f;
    });
    // The nose fills the place the walls left free ahead of z = 1.8. It is solid, and its top
    // falls by 0.15 per metre to about 0.254 at the front.
    paintShaped(m, vec3(-0.98f, -0.62f, 1.8f), vec3(0.98f, 0.36f, 2.44f), MatMetal, [&](const vec3& p, vec3& c) {
        if (p.y > 0.35f - (p.z - 1.8f) * 0.15f) return false;
        const float a = std::fabs(p.x);
        c = p.y < -0.36f ? lower : paint;
        if (p.z > 2.36f && p.y > -0.42f && p.y < 0.22f) {
            if (a > 0.55f && a < 0.85f && p.y > 0.0f && p.y < 0.18f) c = headlight;
            else if (a >= 0.85f && p.y > 0.0f && p.y < 0.18f) c = amber;
            else if (a < 0.5f && p.y > -0.3f && p.y < 0.15f) c = odd((p.y + 0.3f) / 0.06f) ? blackTrim : chrome;
        }
        return true;
    });
    box(m, vec3(-0.92f, 0.2f, 1.55f), vec3(0.92f, 0.36f, 1.86f), darkTrim);      // dashboard top
    box(m, vec3(-0.99f, -0.66f, 2.38f), vec3(0.99f, -0.4f, 2.54f), blackTrim);   // front bumper
    box(m, vec3(-0.99f, -0.66f, -2.58f), vec3(0.99f, -0.5f, -2.4f), blackTrim);  // rear bumper
    box(m, vec3(-0.2f, -0.6f, -2.6f), vec3(0.2f, -0.48f, -2.56f), kPlateWhite);
    box(m, vec3(-0.86f, -0.46f, 0.4f), vec3(0.86f, 1.18f, 0.46f), inside);       // bulkhead behind the seats
    box(m, vec3(-0.86f, 0.05f, 1.46f), vec3(0.86f, 0.36f, 1.8f), darkTrim);      // dashboard
    box(m, vec3(0.32f, 0.22f, 1.43f), vec3(0.58f, 0.32f, 1.46f), kGaugeLight);   // gauges
    for (float s : {-1.0f, 1.0f}) {
        centredBox(m, s, 0.45f, 0.22f, -0.46f, -0.1f, 0.74f, 1.22f, kSeatCloth, MatCloth);
        centredBox(m, s, 0.45f, 0.22f, -0.1f, 0.64f, 0.62f, 0.74f, kSeatCloth, MatCloth);
    }
    capsule(m, vec3(0.45f, 0.12f, 1.66f), vec3(0.45f, 0.33f, 1.46f), 0.03f, darkTrim);
    // The rear wheel boxes stand in the load space, so they take the lining's colour and start at
    // the floor's top, −0.46.
    cutWells(m, kVan, -0.62f, blackTrim, -0.46f, inside);
    finishBody(m, out);
}

// The type is clamped before the choice, and a type without a case gets the car's body, so `model`
// is filled on each path. kJeep has no case here: its body comes from buildJeepBodyModel.
void buildCarBodyModel(int type, const glm::vec3& paint, VoxelModel& model) {
    switch (clampCarType(type)) {
    case kVan: buildVanBody(model, paint); break;
    case kAuto: buildCarBody(model, paint); break;
    case kPickup: buildPickupBody(model, paint); break;
    case kGarbageTruck: buildGarbageTruckBody(model, paint); break;
    default: buildCarBody(model, paint); break;
    }
}

}  // namespace vehicles
