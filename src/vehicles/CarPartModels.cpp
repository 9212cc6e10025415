/*
 * Builds the voxel models of the parts that move on the vehicles (wheels, steering, doors, press
 * plate, fork and swing arm) and the bodies of the jeep and the motorbike, and computes the
 * matrices that place several of those parts. A builder usually opens a grid over a box in metres,
 * paints shapes into it in order, later ones over earlier ones, and moves the grid to the caller.
 * Builders of placed parts also return the grid's centre, which the caller needs to put the part
 * back on its pivot or axle; the two bodies and the tank's road wheel return none. The frame
 * functions turn suspension lengths, steering angles and opening amounts into transforms that rely
 * on the origins chosen in the builders, so a model and its frame have to be changed together.
 * cutWheelArch serves the car bodies, which call it after their own painting.
 */
#include "vehicles/CarPartModels.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "vehicles/DrivingRules.h"
#include "voxel/Materials.h"
#include "voxel/ShapedPainters.h"

namespace vehicles {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;

using glm::vec3;

void box(PlacedModel& m, const vec3& a, const vec3& b, const vec3& colour, uint8_t material = MatMetal) {
    VoxelModel::paintBox(m, a, b, colour, material);
}
void capsule(PlacedModel& m, const vec3& a, const vec3& b, float r, const vec3& colour, uint8_t material = MatMetal) {
    VoxelModel::paintCapsule(m, a, b, r, colour, material);
}
// A box from x = x0 to x1 given in either order.
void sideBox(PlacedModel& m, float x0, float x1, float y0, float y1, float z0, float z1, const vec3& colour,
             uint8_t material = MatMetal) {
    // The callers multiply both limits by the side's sign, so on the right they arrive reversed:
    // 0.42 and 0.6 become −0.42 and −0.6, and min and max restore the order the painter is given.
    box(m, vec3(std::min(x0, x1), y0, z0), vec3(std::max(x0, x1), y1, z1), colour, material);
}

// A part model under construction is the voxel painters' PlacedModel (the grid
// and its box's minimum corner as origin), kept under that name: every placed
// builder of the game paints into that one record. A builder hands its
// grid to the caller and returns the grid's partCentre, by which the part is
// moved when drawn.
glm::vec3 finish(PlacedModel& placed, VoxelModel& out) {
    // The centre is taken before the move, while `placed` still holds its grid.
    const glm::vec3 centre = partCentre(placed);
    out = std::move(placed.model);
    return centre;
}

// The tread lug a point of a wheel lies on, as 0 or 1: `lugs` sectors round
// the wheel (theta in 0..2π), alternating, flipped on the tread's second half.
int lugParity(float theta, int lugs, bool secondHalf) {
    // The cast drops the fraction, so n is minus the sector's number: theta = 1.0 with 22 lugs
    // gives −3.5 and n = −3. That yields 1 on the first half and 0 on the second. The callers use
    // even counts, 22 and 28; with an odd one, the first and last sector would have the same
    // parity where the circle closes.
    const int n = int(theta * -float(lugs) / kTwoPi);
    // In C++ the remainder of a negative number is negative or zero; adding 2 and reducing again
    // keeps the result at 0 or 1.
    return (((secondHalf ? 1 : 0) - n) % 2 + 2) % 2;
}

bool near(float v, float target, float within) { return std::fabs(v - target) < within; }
}  // namespace

// ---------------------------------------------------------------------------
// The wheel-arch cut
// ---------------------------------------------------------------------------
glm::vec3 restWheelCentre(const CarType& row, int wheel) {
    // The index is clamped, so a wheel number outside 0 to 3 reads the nearest valid mount instead
    // of memory past the array.
    const glm::vec3 mount = row.wheelPositions[size_t(std::clamp(wheel, 0, 3))];
    const float w = kTwoPi * row.suspensionFrequency;
    // At rest a spring of angular frequency w is compressed by g / w². At 1.5 Hz, for example, w
    // is about 9.42 and the wheel sits 0.11 m above full droop. The length is held at the
    // suspension's minimum, which a very soft spring would otherwise pass.
    const float rest = std::max(row.suspensionMaxLength - 9.81f / (w * w), row.suspensionMinLength);
    return mount - glm::vec3(0.0f, rest, 0.0f);
}

// Makes room for one wheel at its resting height: a cylinder along the axle is carved from just
// inboard of the tyre out through the body's side, then a lining is painted round it. The wheel's
// place comes from the CarType row, so a change of radius, width or suspension moves the well with
// it.
void cutWheelArch(PlacedModel& model, const CarType& row, int wheel, float yLow, const glm::vec3& colour) {
    const glm::vec3 c = restWheelCentre(row, wheel);
    const float s = c.x > 0.0f ? 1.0f : -1.0f;
    const float ax = std::fabs(c.x);
    // The well is 0.08 m larger than the tyre all round, and its inner end lies 0.05 m inboard of
    // it. For a wheel of radius 0.35 and width 0.2 at x = 0.8, r is 0.43 and e is 0.65.
    const float r = row.wheelRadius + 0.08f;
    const float e = ax - 0.5f * row.wheelWidth - 0.05f;
    // The outer limit of 1.3 lies beyond the half width of the widest body grid, 1.28, so the cut
    // comes out through the side. The margins of 0.1 keep the box from flattening the cylinder.
    carveCylinderX(model, vec3(std::min(s * e, s * 1.3f), c.y - r - 0.1f, c.z - r - 0.1f),
                               vec3(std::max(s * e, s * 1.3f), c.y + r + 0.1f, c.z + r + 0.1f), c, r);
    const float x0 = s * (e - 0.06f), x1 = s * (ax + 0.5f * row.wheelWidth + 0.04f);
    // yLow is the lining's lower limit, so the arch does not hang below the body or into a floor
    // chosen by the caller.
    paintShaped(model, vec3(std::min(x0, x1), yLow, c.z - r - 0.07f),
                            vec3(std::max(x0, x1), c.y + r + 0.07f, c.z + r + 0.07f), MatMetal,
                            [&](const vec3& p, vec3& out) {
                                const float d = std::hypot(p.y - c.y, p.z - c.z);
                                // The arch is a ring 0.06 m thick just outside the carved radius.
                                // The inner wall is a disc of the same thickness inboard of e,
                                // which closes the well towards a hollow cab or load space. Cells
                                // where the wheel turns satisfy neither test and stay empty.
                                const bool arch = d >= r && d < r + 0.06f;
                                const bool innerWall = d < r && std::fabs(p.x) < e;
                                out = colour;
                                return arch || innerWall;
                            });
}

// ---------------------------------------------------------------------------
// Wheels and steering wheel
// ---------------------------------------------------------------------------
glm::vec3 buildCarWheelModel(int type, VoxelModel& model) {
    // The proportions scale with the row's radius and width, while the cell size stays at 0.03 m.
    // The colour of the rim is what the type itself selects; types without a case keep the grey
    // set first.
    const CarType& row = carType(type);
    const float R = row.wheelRadius, W = row.wheelWidth;
    const vec3 tyre(0.05f, 0.05f, 0.055f);
    vec3 rim(0.6f, 0.62f, 0.66f);
    switch (clampCarType(type)) {
    case kVan:
    case kGarbageTruck: rim = vec3(0.5f); break;
    case kAuto: rim = vec3(0.7f, 0.72f, 0.75f); break;
    default: break;
    }
    PlacedModel placed = VoxelModel::initBounds(vec3(-0.5f * W, -R, -R), vec3(0.5f * W, R, R), 0.03f);
    // The tests run from the outside inwards, and each relies on the larger radii having returned
    // already. A new ring has to be put in at its place in that order.
    paintShaped(placed, vec3(-0.5f * W, -R, -R), vec3(0.5f * W, R, R), MatMetal,
                            [&](const vec3& p, vec3& out) {
                                const float d = std::hypot(p.y, p.z);
                                const float ax = std::fabs(p.x);
                                if (d > R) return false;
                                if (d > 0.66f * R) {
                                    // The grooves are one shallow cut on each half of the tread,
                                    // at a fifth of the width from the middle. They are limited to
                                    // the outer 0.025 m so the tyre stays closed beneath them.
                                    if (d > R - 0.025f && std::fabs(ax - 0.2f * W) < 0.016f) return false;  // grooves
                                    out = ax > 0.38f * W ? tyre * 1.4f : tyre;
                                    return true;
                                }
                                if (d > 0.58f * R) {
                                    out = rim;
                                    return true;
                                }
                                // Inside the rim the middle of the wheel is left hollow; hub and
                                // spokes are plates on the two faces.
                                if (ax < 0.2f * W) return false;
                                if (d < 0.18f * R) {
                                    out = rim * 0.7f;
                                    return true;
                                }
                                const float a = std::atan2(p.y, p.z);
                                // Adding π makes the angle non-negative for fmod. The circle is
                                // split into five sectors of 1.257 rad, and the result is the
                                // distance from a sector's middle: 0.7 gives 0.07, a spoke, and
                                // 1.0 gives 0.37, a gap. The limit is an angle, so the spokes
                                // widen outwards.
                                const float spoke = std::fabs(std::fmod(a + kPi, kTwoPi / 5.0f) - kPi / 5.0f);
                                out = rim;
                                return spoke < 0.2f && ax > 0.32f * W;
                            });
    return finish(placed, model);
}

namespace {
// Tyre with alternating lugs and rounded shoulders, rim, and a dished disc with
// five holes; x is the axle.
void paintJeepWheel(PlacedModel& placed, const vec3& lo, const vec3& hi, const vec3& tyre, const vec3& rim,
                    const vec3& disc) {
    paintShaped(placed, lo, hi, MatMetal, [&](const vec3& p, vec3& out) {
        const float rho = std::hypot(p.y, p.z);
        const float theta = std::atan2(p.y, p.z) + kPi;
        const float a = std::fabs(p.x);
        if (rho > 0.42f) return false;
        if (rho > 0.25f) {
            // Passing the sign of x staggers the lugs: where one half of the tread has a raised
            // lug, the other has a gap.
            const int parity = lugParity(theta, 22, p.x > 0.0f);  // alternating between the halves
            const vec3 light = tyre * 1.9f;
            // In the outermost 0.045 m the lugs alone stand up. Between them the cells are left
            // empty except for a rib 0.07 m wide round the middle, which keeps the tread joined.
            if (rho > 0.375f) {
                if (parity == 1) {
                    out = light;
                    return true;
                }
                out = tyre;
                return a < 0.035f;
            }
            if (rho > 0.34f && a >= 0.125f) return false;  // rounded shoulders
            out = parity == 1 ? light : tyre;
            return true;
        }
        if (rho > 0.215f) {
            out = rim;
            return true;
        }
        if (a < 0.07f) return false;  // the dished disc: its two faces only
        if (rho < 0.07f) {
            out = rim * 0.7f;
            return true;
        }
        // The shift by a fifth of π centres the holes on multiples of 72 degrees: theta = 0 gives
        // distance 0, a hole, and theta = 0.628, halfway to the next, gives the full 0.628, solid
        // disc. The hub has returned before this test, so a hole cannot reach it.
        if (rho > 0.11f && rho < 0.18f &&
            std::fabs(std::fmod(theta + 0.2f * kPi, 0.4f * kPi) - 0.2f * kPi) < 0.32f)
            return false;  // five holes
        out = disc;
        return true;
    });
}

// The grip ring, the hub and three spokes (left, right, down); z is the column.
void paintSteeringWheel(PlacedModel& m, const vec3& lo, const vec3& hi, const vec3& grip, const vec3& spokeGrey) {
    paintShaped(m, lo, hi, MatMetal, [&](const vec3& p, vec3& out) {
        const float rho = std::hypot(p.x, p.y);
        // The ring is decided first, so the spokes, which are allowed out to 0.17, run into it
        // without changing its colour.
        if (rho > 0.148f && rho < 0.192f) {
            out = grip;
            return true;
        }
        out = spokeGrey;
        // The spokes are 0.028 m across, a little more than the 0.025 m cell, so they cannot slip
        // between two rows of cells. The one along y is limited to negative y, which leaves the
        // upper half open.
        if (rho < 0.045f) return true;
        // Three spokes: left, right and down.
        return rho < 0.17f &&
               (std::fabs(p.y) < 0.014f || (p.y < 0.0f && std::fabs(p.x) < 0.014f));
    });
}
}  // namespace

glm::vec3 buildJeepWheelModel(VoxelModel& model) {
    const vec3 tyre(0.045f, 0.045f, 0.05f), rim(0.6f, 0.62f, 0.66f), disc(0.2f, 0.2f, 0.22f);
    const vec3 lo(-0.14f, -0.42f, -0.42f), hi(0.14f, 0.42f, 0.42f);
    PlacedModel placed = VoxelModel::initBounds(lo, hi, 0.035f);
    paintJeepWheel(placed, lo, hi, tyre, rim, disc);
    return finish(placed, model);
}

glm::vec3 buildSteeringWheelModel(VoxelModel& model) {
    const vec3 grip(0.06f, 0.06f, 0.07f), spokeGrey(0.3f, 0.3f, 0.32f);
    // The grid is one layer deeper than the box painted next, which stops at z = 0.025. The
    // returned centre belongs to the whole grid, so trimming the empty layer would also shift
    // where the wheel is drawn.
    PlacedModel placed = VoxelModel::initBounds(vec3(-0.2f, -0.2f, -0.025f), vec3(0.2f, 0.2f, 0.05f), 0.025f);
    paintSteeringWheel(placed, vec3(-0.2f, -0.2f, -0.025f), vec3(0.2f, 0.2f, 0.025f), grip, spokeGrey);
    return finish(placed, model);
}

// This wheel is filled cell by cell, without a PlacedModel: 8 cells of 0.09 m make its diameter of
// 0.72 m, and it is 3 cells wide along the axle.
void buildTankRoadWheelModel(VoxelModel& model) {
    model.voxelSize = 0.72f / 8.0f;
    model.init(3, 8, 8);
    for (int z = 0; z < 8; ++z)
        for (int y = 0; y < 8; ++y) {
            // Distances are in cells from the middle of the square, measured at cell centres. Cell
            // (0, 2) is 3.8 away and kept; (0, 1) is 4.3 away and dropped, which rounds the
            // corners.
            const float d = std::hypot(float(y) + 0.5f - 4.0f, float(z) + 0.5f - 4.0f);
            if (d > 4.0f) continue;
            vec3 c = (y + z) % 3 == 0 ? vec3(0.1f) : vec3(0.06f);
            // Hub and rim replace the tyre's speckle. The limit of 1.2 takes the four central
            // cells, which lie 0.71 from the middle; the next ones out are at 1.58 and belong to
            // the rim.
            if (d <= 1.2f) c = vec3(0.25f);
            else if (d <= 2.7f) c = vec3(0.55f, 0.57f, 0.6f);
            for (int x = 0; x < 3; ++x) model.setVoxel(x, y, z, MatMetal, c);
        }
}

// ---------------------------------------------------------------------------
// The garbage truck's press plate and the VAN's rear doors
// ---------------------------------------------------------------------------
glm::vec3 buildPressPlateModel(VoxelModel& model) {
    // The origin is near the plate's upper edge, 0.04 below its top, and pressPlateFrame turns the
    // plate about that line. Shifting these limits would move the hinge.
    const vec3 lo(-1.0f, -0.92f, -0.06f), hi(1.0f, 0.04f, 0.06f);
    PlacedModel placed = VoxelModel::initBounds(lo, hi, 0.06f);
    paintShaped(placed, lo, hi, MatMetal, [](const vec3& p, vec3& out) {
        if (p.y < -0.78f) {
            // Here the remainder is compared with zero, not one, because y is negative and the
            // remainder may be −1. At y = −0.85, x = 0 falls in band −5, dark, and x = 0.2 in band
            // −4, yellow.
            out = int(std::floor((p.y + p.x) / 0.18f)) % 2 != 0 ? palette::darkTrim : palette::hazardYellow;
            return true;
        }
        out = std::fmod(p.x + 1.0f, 0.5f) < 0.08f ? palette::pressSteel * 0.7f : palette::pressSteel;
        return true;
    });
    return finish(placed, model);
}

// Panel and glass are two grids with identical bounds, so one returned centre serves both and the
// window's own is dropped. The hinge is at x = 0: door 0 extends towards −x and door 1 towards +x.
// No paint colour comes in; the panel has its own near-white.
glm::vec3 buildVanDoorModels(int door, VoxelModel& panel, VoxelModel& window) {
    constexpr float kWidth = 0.88f;
    const float a = door == 0 ? -1.0f : 1.0f;
    const vec3 lo(std::min(kWidth * a, 0.0f), -0.52f, -0.06f), hi(std::max(kWidth * a, 0.0f), 1.18f, 0.0f);
    // The panel is painted where this test fails and the glass where it holds, so the two fit
    // without overlap.
    const auto inWindow = [&](const vec3& p) {
        const float ax = std::fabs(p.x);
        return ax > 0.1f && ax < kWidth - 0.1f && p.y > 0.56f && p.y < 1.04f;
    };
    PlacedModel placedPanel = VoxelModel::initBounds(lo, hi, 0.06f);
    PlacedModel placedWindow = VoxelModel::initBounds(lo, hi, 0.06f);
    paintShaped(placedPanel, lo, hi, MatMetal, [&](const vec3& p, vec3& out) {
        out = vec3(near(p.y, 0.2f, 0.03f) ? 0.8f : 0.94f);
        return !inWindow(p);
    });
    paintShaped(placedWindow, lo, hi, MatGlass, [&](const vec3& p, vec3& out) {
        out = vec3(0.05f, 0.06f, 0.07f);
        return inWindow(p);
    });
    finish(placedWindow, window);
    return finish(placedPanel, panel);
}

float vanDoorAngle(float opening) {
    // The clamp matters because the easing curve turns back outside 0 to 1: an opening above 1
    // would start to close the door again.
    const float w = std::clamp(opening, 0.0f, 1.0f);
    // The curve starts and ends with zero slope, so the door eases in and out: 0 gives 0, 0.5
    // gives 0.875 rad and 1 gives 1.75 rad, about 100 degrees.
    return (3.0f - 2.0f * w) * w * w * 1.75f;
}

glm::mat4 vanDoorFrame(int door, float opening) {
    // The sign is opposite to the one in buildVanDoorModels: door 0 is hung at x = +0.9 and
    // reaches inwards to 0.02, door 1 mirrors it, and 0.04 m stays between them. The same sign
    // reverses the rotation, so both free edges swing backwards, out of the van.
    const float s = door == 0 ? 1.0f : -1.0f;
    const glm::mat4 hinge = glm::translate(glm::mat4(1.0f), vec3(0.9f * s, 0.0f, -2.42f));
    return glm::rotate(hinge, -s * vanDoorAngle(opening), vec3(0.0f, 1.0f, 0.0f));
}

glm::mat4 pressPlateFrame(float phase) {
    const PlatePose pose = pressPlatePose(phase);
    // The rotation stands to the right of the translation and so acts first: the plate turns about
    // its own origin and is then moved to the pose's position.
    return glm::rotate(glm::translate(glm::mat4(1.0f), pose.position), pose.angle, vec3(1.0f, 0.0f, 0.0f));
}

// ---------------------------------------------------------------------------
// The jeep's body
// ---------------------------------------------------------------------------
namespace {
// A side wall with the open doorway, darker along its top.
void paintJeepSide(PlacedModel& m, const vec3& lo, const vec3& hi, const vec3& paint) {
    paintShaped(m, lo, hi, MatMetal, [&](const vec3& p, vec3& out) {
        out = p.y > 0.08f ? paint * 0.8f : paint;
        // The doorway is open above −0.12; the wall below it remains as a sill that joins the
        // front and rear parts.
        return !(p.z > -0.45f && p.z < 0.3f && p.y > -0.12f);
    });
}

// The bonnet: the nose narrows, a centre crease and two vents on top.
void paintJeepHood(PlacedModel& m, const vec3& lo, const vec3& hi, const vec3& paint, const vec3& pan,
                   const vec3& dark) {
    paintShaped(m, lo, hi, MatMetal, [&](const vec3& p, vec3& out) {
        const float a = std::fabs(p.x);
        // The half width is 0.52 up to z = 1.3 and then shrinks by 0.12 per metre, to about 0.474
        // at the front panel.
        if (a >= 0.52f - 0.12f * std::max(p.z - 1.3f, 0.0f)) return false;
        if (p.y > 0.23f) {
            out = a < 0.04f ? paint * 0.7f : paint;
            if (std::fabs(a - 0.3f) < 0.03f && p.z > 0.8f && p.z < 1.4f) out = dark;
        } else {
            out = p.y < -0.3f ? pan : paint;
        }
        return true;
    });
}

// The front panel: round headlights, grille slots and indicators.
void paintJeepFront(PlacedModel& m, const vec3& lo, const vec3& hi, const vec3& lamp, const vec3& dark,
                    const vec3& paint, const vec3& amber) {
    paintShaped(m, lo, hi, MatMetal, [&](const vec3& p, vec3& out) {
        const float a = std::fabs(p.x);
        // Using |x| draws both lamps with one circle. They return before the grille and the
        // indicators are tested, so neither can cut into a lamp.
        if (std::hypot(a - 0.36f, p.y - 0.06f) < 0.1f) {
            out = lamp;
            return true;
        }
        out = paint;
        // Adding 0.27 keeps the quotient positive over the grille and makes it symmetric: x = 0
        // falls in band 4 and is paint, x = ±0.06 in bands 5 and 3 and is dark. This gives four
        // slots.
        if (a < 0.24f && p.y > -0.24f && p.y < 0.18f &&
            int(std::floor((p.x + 0.27f) / 0.06f)) % 2 != 0)
            out = dark;
        if (a > 0.26f && p.y > -0.24f && p.y < -0.12f) out = amber;
        return true;
    });
}
}  // namespace

// The jeep is open, so it is put together from thin boxes and tubes with nothing carved out: its
// wings stand outside the tub, above the wheels, and no wheel-arch cut is needed. Rows that touch
// share their limits, such as the floor's top at −0.39 from which walls and seats rise.
void buildJeepBodyModel(VoxelModel& model, const glm::vec3& paint) {
    const vec3 pan(0.16f, 0.16f, 0.17f), dark(0.1f, 0.1f, 0.11f), seat(0.2f, 0.16f, 0.12f);
    const vec3 lamp = palette::headlight, red = palette::tailLight, amber = palette::amber, chrome = palette::chrome;
    const vec3 gauge(0.85f, 0.85f, 0.8f);
    PlacedModel m = VoxelModel::initBounds(vec3(-0.9f, -0.96f, -1.98f), vec3(0.9f, 0.96f, 1.98f), 0.06f);
    box(m, vec3(-0.66f, -0.45f, -1.75f), vec3(0.66f, -0.39f, 0.55f), pan);  // floor pan
    for (float s : {-1.0f, 1.0f}) {
        paintJeepSide(m, vec3(std::min(0.6f * s, 0.66f * s), -0.39f, -1.75f),
                      vec3(std::max(0.6f * s, 0.66f * s), 0.14f, 0.55f), paint);
    }
    box(m, vec3(-0.66f, -0.39f, -1.75f), vec3(0.66f, 0.14f, -1.69f), paint);  // tailgate
    box(m, vec3(-0.66f, -0.39f, 0.49f), vec3(0.66f, 0.26f, 0.55f), paint);    // front wall
    // The boxes over the rear wheels start at |x| = 0.42, the same limit at which the rear seat
    // ends, so the seat fits exactly between them.
    for (float s : {-1.0f, 1.0f}) sideBox(m, 0.42f * s, 0.6f * s, -0.39f, -0.08f, -1.66f, -0.84f, paint * 0.55f);
    paintJeepHood(m, vec3(-0.52f, -0.39f, 0.55f), vec3(0.52f, 0.29f, 1.68f), paint, pan, dark);
    paintJeepFront(m, vec3(-0.5f, -0.33f, 1.68f), vec3(0.5f, 0.26f, 1.74f), lamp, dark, paint, amber);
    for (float s : {-1.0f, 1.0f}) {
        sideBox(m, 0.5f * s, 0.9f * s, 0.06f, 0.12f, 0.74f, 1.74f, paint * 0.9f);     // front wing
        sideBox(m, 0.5f * s, 0.9f * s, -0.12f, 0.12f, 0.68f, 0.74f, paint * 0.9f);    // wing back
        sideBox(m, 0.66f * s, 0.9f * s, 0.06f, 0.12f, -1.74f, -0.78f, paint * 0.9f);  // rear wing
        sideBox(m, 0.66f * s, 0.88f * s, -0.45f, -0.39f, -0.72f, 0.66f, dark);        // side step
        sideBox(m, 0.48f * s, 0.6f * s, -0.1f, 0.02f, -1.81f, -1.75f, red);           // tail light
    }
    box(m, vec3(-0.86f, -0.42f, 1.76f), vec3(0.86f, -0.26f, 1.92f), dark);  // front bumper
    box(m, vec3(-0.2f, -0.26f, 1.76f), vec3(0.2f, -0.14f, 1.9f), pan);      // winch housing
    capsule(m, vec3(-0.14f, -0.2f, 1.83f), vec3(0.14f, -0.2f, 1.83f), 0.05f, chrome);
    box(m, vec3(-0.86f, -0.42f, -1.92f), vec3(0.86f, -0.28f, -1.78f), dark);  // rear bumper
    for (float s : {-1.0f, 1.0f}) {
        box(m, vec3(0.6f * s - 0.03f, -0.36f, 1.92f), vec3(0.6f * s + 0.03f, -0.3f, 1.98f), red);  // tow hook
        box(m, vec3(0.4f * s - 0.04f, -0.56f, -1.8f), vec3(0.4f * s + 0.04f, -0.45f, 1.78f), dark);  // frame rail
    }
    // These are seat centres, not side signs: each seat reaches 0.2 to both sides of x = ±0.4,
    // leaving 0.4 m free between them for the gear lever.
    for (float u : {-0.4f, 0.4f}) {
        box(m, vec3(u - 0.2f, -0.39f, -0.5f), vec3(u + 0.2f, -0.2f, -0.04f), seat, MatCloth);
        box(m, vec3(u - 0.2f, -0.2f, -0.6f), vec3(u + 0.2f, 0.42f, -0.5f), seat, MatCloth);
    }
    box(m, vec3(-0.42f, -0.39f, -1.4f), vec3(0.42f, -0.2f, -1.04f), seat, MatCloth);
    box(m, vec3(-0.42f, -0.2f, -1.5f), vec3(0.42f, 0.2f, -1.4f), seat, MatCloth);
    box(m, vec3(-0.6f, -0.05f, 0.4f), vec3(0.6f, 0.26f, 0.49f), pan);  // dashboard
    box(m, vec3(0.3f, 0.1f, 0.37f), vec3(0.5f, 0.2f, 0.4f), gauge);
    capsule(m, vec3(0.0f, -0.39f, 0.05f), vec3(0.0f, -0.1f, 0.0f), 0.02f, chrome);  // gear lever
    // The column's upper end is taken from the CarType row, 0.02 below and 0.05 ahead of the
    // steering wheel's centre, so it follows when the wheel is moved there. Its lower end is fixed
    // inside the dashboard.
    const vec3 wheel = carType(kJeep).steeringWheelCentre;
    capsule(m, vec3(wheel.x, 0.06f, 0.44f), vec3(wheel.x, wheel.y - 0.02f, wheel.z + 0.05f), 0.025f, dark);
    // The tubes of the cage meet because they repeat the same end points: (x, 0.84, 0.44) at the
    // windscreen and (x, 0.9, −0.68) at the roll bar. The two crossbars after the loop use them
    // too, so a corner has to be moved in each place.
    for (float s : {-1.0f, 1.0f}) {
        const float x = 0.62f * s;
        capsule(m, vec3(x, 0.26f, 0.52f), vec3(x, 0.84f, 0.44f), 0.03f, dark);    // windscreen post
        capsule(m, vec3(x, 0.14f, -0.68f), vec3(x, 0.9f, -0.68f), 0.035f, dark);  // roll-bar post
        capsule(m, vec3(x, 0.9f, -0.68f), vec3(x, 0.84f, 0.44f), 0.03f, dark);    // roof rail
        capsule(m, vec3(x, 0.9f, -0.68f), vec3(x, 0.14f, -1.66f), 0.03f, dark);   // rear brace
    }
    capsule(m, vec3(-0.62f, 0.84f, 0.44f), vec3(0.62f, 0.84f, 0.44f), 0.03f, dark);
    capsule(m, vec3(-0.62f, 0.9f, -0.68f), vec3(0.62f, 0.9f, -0.68f), 0.035f, dark);
    for (float x : {-0.3f, 0.3f}) box(m, vec3(x - 0.07f, 0.87f, 0.4f), vec3(x + 0.07f, 0.96f, 0.5f), lamp);
    model = std::move(m.model);
}

// ---------------------------------------------------------------------------
// The motorbike
// ---------------------------------------------------------------------------
namespace {
namespace bike {
const vec3 frame(0.15f, 0.15f, 0.17f), engine(0.34f, 0.35f, 0.37f), fin(0.2f, 0.2f, 0.22f);
const vec3 black(0.05f, 0.05f, 0.06f), chrome(0.72f, 0.74f, 0.78f), brightChrome(0.74f, 0.76f, 0.8f);
const vec3 metal(0.56f, 0.58f, 0.61f), white(0.9f, 0.9f, 0.88f), tailRed(0.95f, 0.06f, 0.05f);
const vec3 gold(0.72f, 0.56f, 0.2f), calliper(0.8f, 0.1f, 0.08f), armDark(0.12f, 0.12f, 0.13f);
const vec3 chain(0.3f, 0.28f, 0.22f), lamp(1.0f, 0.96f, 0.8f), display(0.2f, 0.85f, 0.4f);
const vec3 tyre(0.045f, 0.045f, 0.05f), rim(0.6f, 0.62f, 0.66f), hub(0.2f, 0.2f, 0.22f), disc(0.78f, 0.8f, 0.84f);
}  // namespace bike

// Cooling fins: bands 0.03 m high, alternately the two colours.
void paintCylinderFins(PlacedModel& m, const vec3& lo, const vec3& hi, const vec3& metal, const vec3& fin) {
    paintShaped(m, lo, hi, MatMetal, [&](const vec3& p, vec3& out) {
        // The added 100 keeps the band's number positive below y = 0, where the box begins. Height
        // 0.01 falls in band 100 and takes `fin`, 0.04 in band 101 and takes `metal`.
        out = int(std::floor(p.y / 0.03f + 100.0f)) % 2 != 0 ? metal : fin;
        return true;
    });
}

// An ellipsoid tank with a stripe along its front half and a filler cap on top.
void paintFuelTank(PlacedModel& m, const vec3& lo, const vec3& hi, const vec3& white, const vec3& paint,
                   const vec3& chrome) {
    paintShaped(m, lo, hi, MatMetal, [&](const vec3& p, vec3& out) {
        // The factors are the inverse half axes: the tank is centred on (0, 0.2, 0.14) and reaches
        // 0.125 along x, 0.115 along y and 0.25 along z. The painter's box has to enclose that or
        // the ends come out flat.
        const float a = (p.y - 0.2f) / 0.115f, b = 8.0f * p.x, c = 4.0f * (p.z - 0.14f);
        if (a * a + b * b + c * c > 1.0f) return false;
        out = std::fabs(p.y - 0.2f) < 0.02f && p.z > 0.0f ? white : paint;
        if (p.y > 0.29f && std::fabs(p.x) < 0.03f && std::fabs(p.z - 0.2f) < 0.03f) out = chrome;
        return true;
    });
}

// A side panel with a slanted front edge, black along its foot.
void paintSidePanel(PlacedModel& m, const vec3& lo, const vec3& hi, const vec3& black, const vec3& paint) {
    paintShaped(m, lo, hi, MatMetal, [&](const vec3& p, vec3& out) {
        out = p.y < 0.05f ? black : paint;
        // The front edge leans forwards as it rises: the panel ends at z = 0.26 at its foot and at
        // 0.37 at y = 0.2.
        return p.z - 0.16f < 0.55f * p.y + 0.1f;
    });
}

// The seat: the tail rises, and its edges are lighter.
void paintMotorbikeSeat(PlacedModel& m, const vec3& lo, const vec3& hi, const vec3& black, uint8_t material) {
    paintShaped(m, lo, hi, material, [&](const vec3& p, vec3& out) {
        out = std::fabs(p.x) > 0.06f ? black * 1.6f : black;
        // The top is level at 0.2 as far back as z = −0.5 and then climbs by 0.12 per metre, until
        // the painter's box cuts it off at 0.21.
        return p.y < 0.2f + (p.z < -0.5f ? 0.12f * (-0.5f - p.z) : 0.0f);
    });
}

// The front fender: an arc over the wheel, round the axle along x.
void paintMotorbikeFender(PlacedModel& m, const vec3& lo, const vec3& hi, const vec3& white) {
    paintShaped(m, lo, hi, MatMetal, [&](const vec3& p, vec3& out) {
        // With z as the first argument the angle is zero straight up and grows forwards, so the
        // arc runs from about 49 degrees behind the top to 77 degrees ahead of it. Its inner
        // radius of 0.345 clears the tyre's 0.32.
        const float rho = std::hypot(p.y, p.z), theta = std::atan2(p.z, p.y);
        out = white;
        return rho > 0.345f && rho < 0.378f && theta > -0.85f && theta < 1.35f;
    });
}

// The rear sprocket: a ring round the rear axle.
void paintSprocket(PlacedModel& m, const vec3& lo, const vec3& hi, const vec3& metal) {
    paintShaped(m, lo, hi, MatMetal, [&](const vec3& p, vec3& out) {
        // The ring is centred on z = −0.52, where buildMotorbikeSwingArmModel puts the axle; the
        // two values belong together.
        const float rho = std::hypot(p.y, p.z + 0.52f);
        out = metal * 0.8f;
        return rho > 0.03f && rho < 0.09f;
    });
}

// Tyre with a lugged tread, a narrow rim, the hub, a brake disc on the left face
// and twelve spokes; x is the axle.
void paintMotorbikeWheel(PlacedModel& m, const vec3& lo, const vec3& hi, const vec3& tyre, const vec3& rim,
                         const vec3& hub, const vec3& disc) {
    paintShaped(m, lo, hi, MatMetal, [&](const vec3& p, vec3& out) {
        const float rho = std::hypot(p.y, p.z);
        const float theta = std::atan2(p.y, p.z) + kPi;
        const float a = std::fabs(p.x);
        if (rho > 0.32f) return false;
        if (rho > 0.245f) {
            // The parity flips at |x| = 0.02, so the lugs in the middle of the tread fill the gaps
            // of those at its edges.
            const int parity = lugParity(theta, 28, a > 0.02f);  // the tread's middle against its edges
            const vec3 light = tyre * 1.8f;
            if (rho > 0.3f) {
                out = light;
                return a < 0.04f && parity == 1;
            }
            out = parity == 1 ? light : tyre;
            // Above 0.28 the tyre narrows to |x| < 0.04, which rounds its profile; above 0.3 just
            // the lugs are left.
            return rho <= 0.28f || a < 0.04f;
        }
        if (rho > 0.215f) {
            out = rim;
            return a < 0.03f;
        }
        if (rho < 0.05f) {
            out = hub;
            return a < 0.04f;
        }
        // The disc is tested before the spokes because both cover these radii, and on this face
        // the disc has to win. The colour alternates over 16 sectors.
        if (p.x > 0.03f && rho > 0.09f && rho < 0.15f) {  // the brake disc, left face only
            out = int(theta * 16.0f / kTwoPi) % 2 == 0 ? disc * 0.75f : disc;
            return true;
        }
        // Multiplying the sine of the angle to the nearest spoke by the radius gives a distance in
        // metres, so the twelve spokes stay 0.022 m wide from hub to rim. A limit on the angle
        // alone would make wedges.
        out = disc;
        return a < 0.011f &&
               std::sin(std::fabs(std::fmod(theta + kPi / 12.0f, kPi / 6.0f) - kPi / 12.0f)) * rho < 0.011f;
    });
}
}  // namespace

// The frame's tubes go in first and the larger parts cover them: the tank, for instance,
// overwrites most of the backbone that runs through it. Wheels, fork, handlebars and swing arm are
// left out, as they are separate models that move against the body.
void buildMotorbikeBodyModel(VoxelModel& model, const glm::vec3& paint) {
    using namespace bike;
    PlacedModel m = VoxelModel::initBounds(vec3(-0.21f, -0.3f, -1.02f), vec3(0.21f, 0.3f, 1.02f), 0.03f);
    capsule(m, vec3(0, 0.27f, 0.42f), vec3(0, -0.2f, 0.27f), 0.022f, frame);   // front down tube
    capsule(m, vec3(0, 0.27f, 0.42f), vec3(0, 0.13f, -0.25f), 0.025f, frame);  // backbone
    capsule(m, vec3(0, -0.24f, 0.25f), vec3(0, -0.24f, -0.2f), 0.02f, frame);  // cradle
    capsule(m, vec3(0, -0.24f, -0.2f), vec3(0, 0.13f, -0.25f), 0.022f, frame);  // seat post
    for (float s : {-1.0f, 1.0f}) {
        capsule(m, vec3(0.065f * s, 0.13f, -0.25f), vec3(0.065f * s, 0.14f, -0.92f), 0.015f, frame);
        capsule(m, vec3(0.085f * s, -0.1f, -0.24f), vec3(0.085f * s, 0.13f, -0.7f), 0.013f, frame);
    }
    box(m, vec3(-0.1f, -0.25f, -0.16f), vec3(0.1f, -0.02f, 0.2f), engine);  // crankcase
    paintCylinderFins(m, vec3(-0.075f, -0.02f, 0.0f), vec3(0.075f, 0.12f, 0.17f), metal, fin);
    box(m, vec3(-0.13f, -0.2f, -0.1f), vec3(-0.1f, -0.06f, 0.08f), metal);
    box(m, vec3(0.1f, -0.2f, -0.12f), vec3(0.13f, -0.08f, 0.04f), metal);
    box(m, vec3(-0.09f, -0.3f, -0.18f), vec3(0.09f, -0.27f, 0.27f), metal);
    box(m, vec3(-0.09f, -0.27f, 0.24f), vec3(0.09f, -0.18f, 0.27f), metal);
    paintFuelTank(m, vec3(-0.13f, 0.09f, -0.12f), vec3(0.13f, 0.33f, 0.4f), white, paint, chrome);
    for (float s : {-1.0f, 1.0f})
        paintSidePanel(m, vec3(std::min(0.1f * s, 0.135f * s), 0.0f, 0.16f),
                       vec3(std::max(0.1f * s, 0.135f * s), 0.21f, 0.37f), black, paint);
    paintMotorbikeSeat(m, vec3(-0.085f, 0.13f, -0.64f), vec3(0.085f, 0.21f, -0.08f), black, MatCloth);
    box(m, vec3(-0.07f, 0.13f, -0.98f), vec3(0.07f, 0.18f, -0.62f), paint);  // rear fender
    box(m, vec3(-0.06f, 0.1f, -1.02f), vec3(0.06f, 0.14f, -0.9f), black);     // plate holder
    box(m, vec3(-0.03f, 0.14f, -1.02f), vec3(0.03f, 0.18f, -0.98f), tailRed);
    for (float s : {-1.0f, 1.0f}) sideBox(m, 0.09f * s, 0.115f * s, -0.01f, 0.14f, -0.56f, -0.26f, white);
    // The exhaust is a chain of capsules, each starting where the last one ended, on the right
    // side alone. Moving a bend means changing two end points.
    capsule(m, vec3(-0.05f, 0.05f, 0.19f), vec3(-0.115f, -0.2f, 0.24f), 0.018f, chrome);  // exhaust
    capsule(m, vec3(-0.115f, -0.2f, 0.24f), vec3(-0.135f, -0.2f, -0.2f), 0.018f, chrome);
    capsule(m, vec3(-0.135f, -0.2f, -0.2f), vec3(-0.15f, 0.04f, -0.5f), 0.018f, chrome);
    capsule(m, vec3(-0.15f, 0.05f, -0.5f), vec3(-0.15f, 0.09f, -0.88f), 0.04f, frame);  // silencer
    capsule(m, vec3(-0.15f, 0.09f, -0.88f), vec3(-0.15f, 0.095f, -0.92f), 0.03f, chrome);
    for (float s : {-1.0f, 1.0f}) sideBox(m, 0.1f * s, 0.2f * s, -0.25f, -0.22f, -0.09f, -0.03f, black);  // pegs
    capsule(m, vec3(-0.14f, -0.22f, -0.03f), vec3(-0.15f, -0.2f, 0.1f), 0.01f, chrome);  // gear lever
    model = std::move(m.model);
}

// The parts that turn with the handlebars, built round the steering axis at x = 0 and z = 0. The
// fork tubes stand at x = ±0.085, the same distance as the legs of the next model, which slide
// along them.
glm::vec3 buildMotorbikeSteeringModel(VoxelModel& model) {
    using namespace bike;
    PlacedModel m = VoxelModel::initBounds(vec3(-0.435f, -0.06f, -0.12f), vec3(0.435f, 0.81f, 0.15f), 0.03f);
    for (float s : {-1.0f, 1.0f}) {
        capsule(m, vec3(0.085f * s, -0.05f, 0), vec3(0.085f * s, 0.56f, 0), 0.018f, brightChrome);  // fork tube
        box(m, vec3(0.05f * s - 0.015f, 0.56f, -0.03f), vec3(0.05f * s + 0.015f, 0.71f, 0.0f), metal);
        capsule(m, vec3(0.3f * s, 0.725f, -0.02f), vec3(0.42f * s, 0.73f, -0.03f), 0.021f, black);  // grip
        capsule(m, vec3(0.27f * s, 0.72f, 0.03f), vec3(0.4f * s, 0.72f, 0.055f), 0.008f, brightChrome);
        box(m, vec3(0.26f * s - 0.015f, 0.7f, -0.02f), vec3(0.26f * s + 0.015f, 0.74f, 0.04f), black);
    }
    box(m, vec3(-0.115f, 0.3f, -0.03f), vec3(0.115f, 0.33f, 0.03f), frame);
    box(m, vec3(-0.115f, 0.53f, -0.03f), vec3(0.115f, 0.56f, 0.03f), metal);
    capsule(m, vec3(0, 0.3f, 0), vec3(0, 0.56f, 0), 0.022f, frame);
    capsule(m, vec3(-0.31f, 0.72f, -0.02f), vec3(0.31f, 0.72f, -0.02f), 0.014f, metal);
    capsule(m, vec3(-0.14f, 0.66f, -0.02f), vec3(0.14f, 0.66f, -0.02f), 0.01f, frame);
    box(m, vec3(-0.1f, 0.35f, 0.045f), vec3(0.1f, 0.57f, 0.09f), white);
    box(m, vec3(-0.06f, 0.4f, 0.09f), vec3(0.06f, 0.5f, 0.12f), lamp);
    box(m, vec3(-0.05f, 0.58f, 0.02f), vec3(0.05f, 0.63f, 0.09f), black);
    box(m, vec3(-0.03f, 0.63f, 0.03f), vec3(0.03f, 0.66f, 0.08f), display);
    return finish(m, model);
}

glm::vec3 buildMotorbikeForkLegsModel(VoxelModel& model) {
    using namespace bike;
    PlacedModel m = VoxelModel::initBounds(vec3(-0.12f, -0.06f, -0.3f), vec3(0.12f, 0.39f, 0.39f), 0.03f);
    // The legs are thicker than the fork tubes, 0.027 against 0.018, so a tube disappears inside
    // its leg when the suspension is compressed.
    for (float s : {-1.0f, 1.0f}) capsule(m, vec3(0.085f * s, -0.02f, 0), vec3(0.085f * s, 0.33f, 0), 0.027f, gold);
    // The axle passes through the origin, which makes the origin the centre of the front wheel;
    // the fender's arc is measured from there too.
    capsule(m, vec3(-0.085f, 0, 0), vec3(0.085f, 0, 0), 0.015f, frame);  // axle
    paintMotorbikeFender(m, vec3(-0.06f, -0.06f, -0.3f), vec3(0.06f, 0.39f, 0.39f), white);
    // The calliper is on the left, the same side as the wheel's brake disc, and its distance from
    // the axle overlaps the disc's ring from 0.09 to 0.15.
    box(m, vec3(0.055f, 0.07f, -0.11f), vec3(0.085f, 0.14f, -0.05f), calliper);
    return finish(m, model);
}

glm::vec3 buildMotorbikeSwingArmModel(VoxelModel& model) {
    using namespace bike;
    // The origin is the pivot and the arm runs backwards to the axle at z = −0.52. swingArmFrame
    // divides by that length, so the two must agree.
    PlacedModel m = VoxelModel::initBounds(vec3(-0.12f, -0.105f, -0.63f), vec3(0.12f, 0.105f, 0.03f), 0.03f);
    for (float s : {-1.0f, 1.0f})
        box(m, vec3(0.08f * s - 0.015f, -0.03f, -0.555f), vec3(0.08f * s + 0.015f, 0.03f, 0.03f), metal);
    box(m, vec3(-0.08f, -0.03f, -0.13f), vec3(0.08f, 0.03f, -0.04f), metal);
    capsule(m, vec3(-0.1f, 0, -0.52f), vec3(0.1f, 0, -0.52f), 0.015f, armDark);
    // The two runs of the chain lie 0.14 m apart at the sprocket and close to 0.08 m at the pivot.
    // Both are at x = 0.105, in the middle of the sprocket's thickness.
    capsule(m, vec3(0.105f, 0.07f, -0.52f), vec3(0.105f, 0.04f, 0.02f), 0.008f, chain);
    capsule(m, vec3(0.105f, -0.07f, -0.52f), vec3(0.105f, -0.04f, 0.02f), 0.008f, chain);
    paintSprocket(m, vec3(0.09f, -0.105f, -0.63f), vec3(0.12f, 0.105f, -0.41f), metal);
    return finish(m, model);
}

glm::vec3 buildMotorbikeWheelModel(VoxelModel& model) {
    using namespace bike;
    const vec3 lo(-0.05f, -0.32f, -0.32f), hi(0.05f, 0.32f, 0.32f);
    PlacedModel m = VoxelModel::initBounds(lo, hi, 0.02f);
    paintMotorbikeWheel(m, lo, hi, tyre, rim, hub, disc);
    return finish(m, model);
}

glm::mat4 swingArmFrame(float rearSuspensionLength) {
    // The axle is to end up 0.5 m behind the pivot and d above it; a longer suspension makes d
    // negative and lowers the wheel. With a length of 0.25, d is −0.2, the distance to the axle is
    // 0.539 and the stretch 1.036.
    const float d = 0.05f - rearSuspensionLength;
    const float stretch = std::sqrt(d * d + 0.25f) / 0.52f;
    glm::mat4 m = glm::translate(glm::mat4(1.0f), vec3(0.0f, -0.16f, -0.2f));
    m = glm::rotate(m, std::atan2(d, 0.5f), vec3(1.0f, 0.0f, 0.0f));
    // The scale is applied to the model first, along its own z, and the rotation after it. In the
    // other order the arm would be sheared and the axle would miss the wheel.
    return glm::scale(m, vec3(1.0f, 1.0f, stretch));
}

glm::mat4 forkLegsFrame(float steerAngle, float frontSuspensionLength) {
    // The shift is made inside the fork's frame, so the legs slide along the steered and tilted
    // fork, not straight down in the body's space.
    return glm::translate(motorbikeForkFrame(steerAngle), vec3(0.0f, -frontSuspensionLength, 0.0f));
}

// Stretches a unit model between two points given in the body's space, for parts whose ends move
// independently. On false `out` is left untouched, so the caller must not draw it.
bool strutInstance(const glm::mat4& body, const glm::vec3& a, const glm::vec3& b, float thickness,
                   const glm::vec3& reference, const glm::vec4& colour, ModelInstance& out) {
    const vec3 pa(body * glm::vec4(a, 1.0f)), pb(body * glm::vec4(b, 1.0f));
    const vec3 d = pb - pa;
    const float length = glm::length(d);
    // Below a millimetre the direction is not reliable, and at zero the division that follows
    // would give invalid numbers.
    if (length < 0.001f) return false;
    const vec3 u = d / length;
    // The small offset tilts the reference slightly off its axis. A strut exactly parallel to a
    // reference such as (0, 1, 0) would otherwise give a zero cross product, which cannot be
    // normalised.
    const vec3 s = glm::normalize(glm::cross(u, reference + vec3(0.0001f)));
    // The second column is the whole vector d, not its direction, so local y from −0.5 to 0.5
    // covers the strut: for ends at y = 0 and y = 2 the column is (0, 2, 0) and the middle is at y
    // = 1. The other two columns are perpendicular to it and carry the thickness.
    out.model = glm::mat4(glm::vec4(s * thickness, 0.0f), glm::vec4(d, 0.0f),
                          glm::vec4(glm::cross(s, u) * thickness, 0.0f), glm::vec4(0.5f * (pa + pb), 1.0f));
    out.color = colour;
    return true;
}

}  // namespace vehicles
