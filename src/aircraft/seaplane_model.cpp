// The seaplane's voxel hull (painted piece by piece in the aircraft's local
// metres) and its box collision shape. See SeaplaneModel.h.
#include "aircraft/SeaplaneModel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "aircraft/BoatModels.h"
#include "aircraft/FlightModel.h"
#include "voxel/Materials.h"
#include "voxel/ShapedPainters.h"
#include "voxel/VoxelModel.h"

namespace {

using glm::vec3;

const vec3 kWhite(0.9f, 0.89f, 0.84f);
const vec3 kRed(0.72f, 0.1f, 0.07f);
const vec3 kBellyGrey(0.55f, 0.57f, 0.6f);
const vec3 kLightGrey(0.72f, 0.74f, 0.77f);
const vec3 kMidGrey(0.45f, 0.47f, 0.5f);
const vec3 kBlack(0.05f, 0.05f, 0.06f);
const vec3 kDark(0.11f, 0.11f, 0.12f);
const vec3 kFloor(0.2f, 0.2f, 0.21f);
const vec3 kPanel(0.2f, 0.21f, 0.23f);
const vec3 kLeather(0.25f, 0.15f, 0.09f);

constexpr float kTwoPi = 6.2831853f;
constexpr float kStrutRadius = 0.05f;  // painted at least 0.55 voxel wide

// The fuselage, section by section along z; the base colour goes by height.
bool fuselageShape(const vec3& p, vec3& colour, float noseZ, float noseY) {
    // Bands from the bottom up: grey below -0.5, white to -0.2, a red stripe to 0, then white
    // again. The roof, floor, panel, cowling and nose top replace this with colours of their own.
    const vec3 base = p.y < -0.5f ? kBellyGrey : (p.y >= -0.2f && p.y < 0.0f ? kRed : kWhite);
    if (p.z >= noseZ - 1.0f) {
        // Cowling round the engine, a grille in its face.
        const float dy = p.y - noseY;
        const float r = std::sqrt(p.x * p.x + dy * dy);
        if (r > 0.46f) return false;
        // The front 0.2 m is an open ring from radius 0.34 to 0.46. Inside it the first 0.1 m
        // stays empty, so the grille sits recessed behind the lip.
        if (p.z > noseZ - 0.2f) {
            if (r >= 0.34f) {
                colour = kLightGrey;
                return true;
            }
            if (p.z > noseZ - 0.1f) return false;
            float angle = std::atan2(dy, p.x);
            // fmod keeps the sign of its dividend, so without this shift the lower half of the
            // grille would give negative remainders, pass the test below and come out solid grey.
            if (angle < 0.0f) angle += kTwoPi;
            // 0.698 rad is about 40 degrees, which gives nine repeats round the circle, a little
            // over half of each one grey and the rest black.
            colour = std::fmod(angle, 0.698f) < 0.36f ? kMidGrey : kBlack;
            return true;
        }
        colour = p.z < noseZ - 0.8f ? kMidGrey : kRed;
        return true;
    }
    if (p.z >= 1.3f) {
        // Nose taper from the cabin to the cowling.
        const float c = (p.z - 1.3f) / std::max(noseZ - 2.3f, 0.1f);
        // c runs from 0 at the cabin front (z = 1.3) to 1 at noseZ - 1, where the half-width,
        // bottom and top meet the cowling's 0.46 radius. The 0.1 floor on the divisor keeps a
        // short nose from dividing by zero or a negative length.
        const float halfWidth = 0.7f * (1.0f - c) + 0.46f * c;
        const float bottom = (noseY - 0.46f) * c - 0.8f * (1.0f - c);
        const float top = (noseY + 0.46f) * c + 0.3f * (1.0f - c);
        if (std::abs(p.x) > halfWidth || p.y < bottom || p.y > top) return false;
        colour = p.y > top - 0.1f ? kBlack : base;
        return true;
    }
    // This branch tests no outer limits: the 0.7 half-width and the -0.8 to 1.0 height come from
    // the box that buildSeaplaneModel passes to paintShaped. Widening that box would thicken the
    // walls, belly and roof.
    if (p.z >= -1.7f) {
        // Cabin: a shell with open side windows, the bulkhead and the panel.
        if (p.y < -0.6f) {
            colour = p.y >= -0.7f ? kFloor : kBellyGrey;
            return true;
        }
        if (p.y > 0.9f) {
            colour = kWhite;
            return true;
        }
        if (std::abs(p.x) > 0.6f) {
            // Two openings per side: a front one reaching up to the roof, and a rear one with a
            // sill at 0.1 and a top at 0.8. The wall from z = -0.1 to 0 remains as a post between
            // them.
            const bool window = (p.z > 0.0f && p.y > 0.0f) || (p.z > -1.3f && p.z < -0.1f && p.y > 0.1f && p.y < 0.8f);
            if (window) return false;
            colour = base;
            return true;
        }
        if (p.z < -1.6f) {
            colour = base;
            return true;
        }
        // The panel stops at 0.3, the height where the nose taper begins, so the space above it
        // stays open as the windscreen.
        if (p.z > 1.2f && p.y < 0.3f) {
            colour = kPanel;
            return true;
        }
        return false;
    }
    // Tail cone.
    const float c = (-1.7f - p.z) / 3.4f;
    // c goes from 0 at the cabin's rear to 1 at z = -5.1. The half-width shrinks from 0.7 to 0.1
    // while the bottom rises from -0.8 to 0.3 and the top drops from 1.0 to 0.7.
    if (std::abs(p.x) > 0.1f * c + 0.7f * (1.0f - c)) return false;
    if (p.y < 0.3f * c - 0.8f * (1.0f - c) || p.y > 0.7f * c + (1.0f - c)) return false;
    colour = base;
    return true;
}

void paintStrut(PlacedModel& m, const vec3& a, const vec3& b) {
    VoxelModel::paintCapsule(m, a, b, kStrutRadius, kMidGrey, MatMetal);
}

// A boat-shaped float on x = centreX with a V-bottom rising to bow and stern.
void paintFloat(PlacedModel& m, const AircraftParams& p, float centreX) {
    const vec3 lo(centreX - 0.5f, p.floatBottomY, p.floatRearZ);
    const vec3 hi(centreX + 0.5f, p.floatTopY, p.floatFrontZ);
    paintShaped(m, lo, hi, MatMetal, [&](const vec3& c, vec3& colour) {
        // bow is 0 until the last 1.4 m and 1 at the front tip; stern is 0 ahead of z = 0.3 and 1
        // at the rear end. Both are clamped because the width and rise formulas below expect 0 to
        // 1.
        const float bow = std::clamp((c.z - (p.floatFrontZ - 1.4f)) / 1.4f, 0.0f, 1.0f);
        const float stern = std::clamp((0.3f - c.z) / std::max(0.3f - p.floatRearZ, 0.5f), 0.0f, 1.0f);
        // Narrows from 0.45 to about 0.11 at the bow tip and 0.25 at the stern. It stays above
        // zero for clamped inputs, which the division by halfWidth below needs.
        const float halfWidth = 0.45f * (1.0f - 0.75f * bow * bow) * (1.0f - 0.45f * stern * stern);
        const float a = std::abs(c.x - centreX);
        if (a > halfWidth) return false;
        // The bottom lifts by up to 0.55 at the bow. Behind z = 0.3 it steps up by 0.1 at once and
        // reaches 0.4 at the rear end.
        const float rise = 0.55f * bow * bow + (c.z < 0.3f ? 0.1f + 0.3f * stern : 0.0f);
        const float v = a / halfWidth;
        // The squared term makes the V: the bottom is lowest on the centre line and 0.12 higher at
        // the float's edge.
        if (c.y < p.floatBottomY + rise + 0.12f * v * v) return false;
        if (a < 0.2f && c.y > p.floatTopY - 0.1f) {
            colour = kDark;
            return true;
        }
        colour = kLightGrey;
        if (c.y < p.floatBottomY + 0.15f) colour *= 0.8f;
        // A darker band 0.1 m wide every 0.8 m. Counting from the rear end keeps the dividend from
        // going negative where z is below zero.
        if (std::fmod(c.z - p.floatRearZ, 0.8f) < 0.1f) colour *= 0.86f;
        return true;
    });
}

}  // namespace

// Paints into a local placed grid and hands it to model at the end. The order matters: the red
// tailplane tips go over the white box, and the head space is cleared after the painting that
// could fill it.
void buildSeaplaneModel(VoxelModel& model, const AircraftParams& p) {
    const float halfSpan = p.wingSpan / 2.0f;
    // The fixed sizes below are chosen to fit these bounds: the tail ends at -5.15 and the fin at
    // 1.95. A longer or taller part needs larger bounds too.
    PlacedModel m = VoxelModel::initBounds(vec3(-halfSpan, -2.0f, -5.2f), vec3(halfSpan, 2.0f, 5.2f), kSeaplaneVoxelSize);
    const float noseZ = p.nosePoint.z - 0.1f;
    const float noseY = p.nosePoint.y;

    paintShaped(m, vec3(-0.7f, -0.8f, -5.15f), vec3(0.7f, 1.0f, noseZ), MatMetal,
                [&](const vec3& c, vec3& colour) { return fuselageShape(c, colour, noseZ, noseY); });

    // Wing, with the flap cut-outs and rounded tips.
    paintShaped(m, vec3(-halfSpan, 1.0f, -0.4f), vec3(halfSpan, 1.2f, 1.3f), MatMetal, [&](const vec3& c, vec3& colour) {
        const float ax = std::abs(c.x);
        // Leaves out the rear 0.3 m of the wing between 0.7 and 3.8 m from the centre line, on
        // both sides.
        if (ax > 0.7f && ax < 3.8f && c.z < -0.1f) return false;
        const float d = ax - (halfSpan - 0.3f);
        // d is the distance into the last 0.3 m of the span. At the very tip (d = 0.3) the chord
        // has shrunk from -0.4..1.3 to -0.1..0.7, cut twice as steeply in front as behind.
        if (d > 0.0f && (c.z > 1.3f - 2.0f * d || c.z < d - 0.4f)) return false;
        colour = ax > halfSpan - 0.9f ? kRed : (c.z > 1.2f ? kLightGrey : kWhite);
        if (c.z < -0.1f) colour *= 0.92f;
        return true;
    });
    for (float side : {-1.0f, 1.0f}) {
        paintStrut(m, vec3(0.7f * side, -0.55f, 0.85f), vec3(3.4f * side, 1.0f, 0.75f));
        paintStrut(m, vec3(0.7f * side, -0.55f, 0.25f), vec3(3.4f * side, 1.0f, 0.35f));
    }

    // Fin and tailplane.
    paintShaped(m, vec3(-0.1f, 0.6f, -5.15f), vec3(0.1f, 1.95f, -3.7f), MatMetal, [](const vec3& c, vec3& colour) {
        // The fin's top edge slopes from 0.6 at z = -3.7 to 1.95 at z = -4.6 and is level behind
        // that; at z = -4.15 it is 1.275.
        if (c.y >= 0.6f + 1.35f * std::clamp((-3.7f - c.z) / 0.9f, 0.0f, 1.0f)) return false;
        colour = c.z < -4.6f ? kRed : kWhite;
        return true;
    });
    VoxelModel::paintBox(m, vec3(-2.4f, 0.6f, -5.0f), vec3(2.4f, 0.7f, -4.1f), kWhite, MatMetal);
    VoxelModel::paintBox(m, vec3(2.0f, 0.6f, -5.0f), vec3(2.4f, 0.7f, -4.1f), kRed, MatMetal);
    VoxelModel::paintBox(m, vec3(-2.4f, 0.6f, -5.0f), vec3(-2.0f, 0.7f, -4.1f), kRed, MatMetal);

    // Floats on their struts.
    if (p.hasFloats) {
        for (float side : {-1.0f, 1.0f}) {
            const float x = side * p.floatOffsetX;
            paintFloat(m, p, x);
            for (float z : {-0.6f, 1.5f}) paintStrut(m, vec3(x, p.floatTopY, z), vec3(0.6f * side, -0.75f, z));
            paintStrut(m, vec3(x, p.floatTopY, 1.5f), vec3(0.6f * side, -0.75f, 0.5f));
        }
        // These bars join the two floats, so they stand outside the per-side loop. Raising them by
        // the strut radius lays them on top of the floats.
        for (float z : {-0.6f, 1.5f})
            paintStrut(m, vec3(-p.floatOffsetX, p.floatTopY + 0.05f, z), vec3(p.floatOffsetX, p.floatTopY + 0.05f, z));
    }

    // Cockpit furniture.
    VoxelModel::paintBox(m, vec3(-0.1f, 0.2f, 1.0f), vec3(0.1f, 0.3f, 1.1f), kDark, MatMetal);
    VoxelModel::paintBox(m, vec3(-0.1f, -0.6f, 0.2f), vec3(0.1f, -0.3f, 0.9f), kDark, MatMetal);
    for (float side : {-1.0f, 1.0f}) {
        const auto seatBox = [&](float x0, float x1, float y0, float y1, float z0, float z1, const vec3& colour,
                                 uint8_t material) {
            // Mirroring with side = -1 swaps the x limits: 0.2..0.4 becomes -0.2..-0.4. The min
            // and max put the lower corner first again.
            VoxelModel::paintBox(m, vec3(std::min(x0 * side, x1 * side), y0, z0),
                                 vec3(std::max(x0 * side, x1 * side), y1, z1), colour, material);
        };
        seatBox(0.2f, 0.4f, -0.6f, -0.3f, 0.3f, 0.6f, kMidGrey, MatMetal);
        seatBox(0.1f, 0.5f, -0.3f, -0.2f, 0.2f, 0.7f, kLeather, MatCloth);
        seatBox(0.1f, 0.5f, -0.2f, 0.3f, 0.1f, 0.2f, kLeather, MatCloth);
    }

    // Room for the pilot's head.
    vec3 lo = p.eyePoint - vec3(0.3f);
    vec3 hi = p.eyePoint + vec3(0.3f);
    // Stops the clearing at the inner faces of the side walls (x = ±0.6), so a pilot seated off
    // centre does not get a hole in the wall beside him.
    lo.x = std::max(lo.x, -0.6f);
    hi.x = std::min(hi.x, 0.6f);
    int first[3], last[3];
    if (placedCellRange(m, lo, hi, first, last)) {
        VoxelModel& grid = m.model;
        // last is exclusive. Cells are reset to a default Voxel, whatever was painted there
        // before.
        for (int z = first[2]; z < last[2]; ++z)
            for (int y = first[1]; y < last[1]; ++y)
                for (int x = first[0]; x < last[0]; ++x) grid.voxels[size_t(grid.index(x, y, z))] = Voxel{};
    }

    model = std::move(m.model);
}

glm::vec3 seaplaneCentreOfMass(const AircraftParams& p) {
    // With floats the centre sits midway along them, so they carry the weight evenly fore and aft;
    // floats from -3 to 4 would give z = 0.5.
    const float z = p.hasFloats ? (p.floatFrontZ + p.floatRearZ) / 2.0f : 0.4f;
    return vec3(0.0f, -0.45f, z);
}

ShapeRef buildSeaplaneShape(const AircraftParams& p) {
    const float noseZ = p.nosePoint.z - 0.1f;
    struct Box {
        vec3 half, centre;
    };
    // Half extents and centres in the same local metres as the painted hull, so a change to a
    // painted part must be repeated here. The fuselage box, for example, spans z from -1.7 to
    // noseZ.
    std::vector<Box> boxes = {
        {vec3(0.7f, 0.9f, (noseZ + 1.7f) / 2.0f), vec3(0.0f, 0.1f, (noseZ - 1.7f) / 2.0f)},  // fuselage
        {vec3(0.3f, 0.35f, 1.7f), vec3(0.0f, 0.6f, -3.4f)},                                   // tail boom
        {vec3(p.wingSpan / 2.0f, 0.1f, 0.85f), vec3(0.0f, 1.1f, 0.45f)},                      // wing
        {vec3(2.4f, 0.06f, 0.45f), vec3(0.0f, 0.65f, -4.55f)},                                // tailplane
        {vec3(0.06f, 0.65f, 0.6f), vec3(0.0f, 1.25f, -4.5f)},                                 // fin
    };
    if (p.hasFloats) {
        // 0.45 is the widest half-width paintFloat produces; the box ignores the tapered ends and
        // the V-bottom.
        const vec3 half(0.45f, (p.floatTopY - p.floatBottomY) / 2.0f, (p.floatFrontZ - p.floatRearZ) / 2.0f);
        const float y = (p.floatTopY + p.floatBottomY) / 2.0f;
        const float z = (p.floatFrontZ + p.floatRearZ) / 2.0f;
        for (float side : {-1.0f, 1.0f}) boxes.push_back({half, vec3(side * p.floatOffsetX, y, z)});
    }
    std::vector<ShapePart> parts;
    for (const Box& box : boxes) {
        ShapePart part;
        part.shape = makeBoxShape(box.half, hullBoxConvexRadius(box.half));
        part.position = box.centre;
        parts.push_back(part);
    }
    const ShapeRef compound = makeStaticCompoundShape(parts);
    // The offset is the wanted centre minus the one the boxes produce by themselves, so the final
    // centre is seaplaneCentreOfMass however the boxes are laid out.
    return makeOffsetCenterOfMassShape(compound, seaplaneCentreOfMass(p) - shapeCentreOfMass(compound));
}
