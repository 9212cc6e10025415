// The vehicles' drawn parts: their models, the wheel wells of the car bodies
// and the frames the drawing places them with.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "vehicles/CarPartModels.h"
#include "vehicles/DrivingRules.h"
#include "vehicles/VehicleKinds.h"
#include "vehicles/VehicleTypes.h"
#include "voxel/Materials.h"
#include "voxel/ShapedPainters.h"
#include "world/PhysicsInternal.h"

using namespace vehicles;

namespace {
// Multiplies with w = 1, so the frame's translation counts; a direction needs w = 0 instead, as
// the press plate test does by hand. Dropping the result's w is right for frames that turn, scale
// and move but do not project.
glm::vec3 apply(const glm::mat4& m, const glm::vec3& p) { return glm::vec3(m * glm::vec4(p, 1.0f)); }

// Cell centre of a centred model (the mesher's origin), in metres.
glm::vec3 cellCentre(const VoxelModel& m, int x, int y, int z) {
    // In a grid 8 cells wide, x = 0 gives (0 + 0.5 - 4) = -3.5 cells and x = 7 gives +3.5, so cell
    // nx - 1 - x has the negated x. The mirror test relies on that. A grid of odd width has a
    // column centred exactly on zero.
    return (glm::vec3(x, y, z) + 0.5f - 0.5f * glm::vec3(m.nx, m.ny, m.nz)) * m.voxelSize;
}
}  // namespace

TEST(VehicleParts, GridSizesAndCentres) {
    struct Case {
        const char* part;
        VoxelModel model;
        glm::vec3 centre;
        glm::ivec3 size;
    };
    std::vector<Case> cases;
    // The builder fills the model inside the case and hands back its centre, so it has to run
    // before the case is moved into the list. The checks at the end pick cases by position (4, 6,
    // 9 and 10), so a part added before those shifts them and the numbers must follow.
    const auto add = [&](const char* part, glm::ivec3 size, auto build) {
        Case c{part, {}, glm::vec3(0.0f), size};
        c.centre = build(c.model);
        cases.push_back(std::move(c));
    };
    add("VAN wheel", {8, 25, 25}, [](VoxelModel& m) { return buildCarWheelModel(kVan, m); });
    add("AUTO wheel", {7, 22, 22}, [](VoxelModel& m) { return buildCarWheelModel(kAuto, m); });
    add("CAMIONETA wheel", {9, 27, 27}, [](VoxelModel& m) { return buildCarWheelModel(kPickup, m); });
    add("truck wheel", {12, 33, 33}, [](VoxelModel& m) { return buildCarWheelModel(kGarbageTruck, m); });
    add("jeep wheel", {8, 24, 24}, buildJeepWheelModel);
    add("steering wheel", {16, 16, 3}, buildSteeringWheelModel);
    add("press plate", {33, 16, 2}, buildPressPlateModel);
    add("bike front", {29, 29, 9}, buildMotorbikeSteeringModel);
    add("fork legs", {8, 15, 23}, buildMotorbikeForkLegsModel);
    add("swing arm", {8, 7, 22}, buildMotorbikeSwingArmModel);
    add("bike wheel", {5, 32, 32}, buildMotorbikeWheelModel);
    // The wrapper gives a zero centre because the case needs one; the centre checks below do not
    // read it. The same holds for the bike body and the road wheel.
    add("jeep body", {30, 32, 66}, [](VoxelModel& m) {
        buildJeepBodyModel(m, glm::vec3(0.5f));
        return glm::vec3(0.0f);
    });
    add("bike body", {14, 20, 68}, [](VoxelModel& m) {
        buildMotorbikeBodyModel(m, glm::vec3(0.5f));
        return glm::vec3(0.0f);
    });
    add("road wheel", {3, 8, 8}, [](VoxelModel& m) {
        buildTankRoadWheelModel(m);
        return glm::vec3(0.0f);
    });
    for (const Case& c : cases) {
        EXPECT_EQ(glm::ivec3(c.model.nx, c.model.ny, c.model.nz), c.size) << c.part;
        EXPECT_GT(c.model.countSolid(), 0) << c.part;
    }
    // Wheels are centred on their axle, so their mesh needs no move.
    EXPECT_NEAR(glm::length(cases[4].centre), 0.0f, 1e-4f);
    // Case 10 is the bike wheel and case 4 the jeep wheel, counted from 0 in the order they were
    // added.
    EXPECT_NEAR(glm::length(cases[10].centre), 0.0f, 1e-4f);
    // The swing arm's grid reaches further behind the pivot than ahead of it.
    EXPECT_NEAR(cases[9].centre.z, -0.3f, 1e-4f);
    EXPECT_NEAR(cases[6].centre.y, -0.44f, 1e-4f);  // press plate hangs below its hinge
}

TEST(VehicleParts, MirrorSymmetryExceptOneSidedItems) {
    // The car wheels and the road wheel are symmetric across their axle's
    // middle (the jeep's and the bike's tread lugs alternate between halves); the jeep body is, but for its steering column and
    // gauges (driver's side, +x); the bike's exhaust, gear lever and brake disc
    // sit on one side only.
    const auto asymmetric = [](const VoxelModel& m, auto&& allowed) {
        // Visits the full width, so a pair that differs is counted twice, once from either side.
        // With an odd width the middle column is its own mirror and cannot differ.
        int count = 0;
        for (int z = 0; z < m.nz; ++z)
            for (int y = 0; y < m.ny; ++y)
                for (int x = 0; x < m.nx; ++x) {
                    if (m.solidAt(x, y, z) == m.solidAt(m.nx - 1 - x, y, z)) continue;
                    const glm::vec3 p = cellCentre(m, x, y, z);
                    // The mirrored point is tried too, because the empty partner of a one-sided
                    // cell differs just as the solid one does. A region named on one side
                    // therefore excuses the same region on the other.
                    if (!allowed(p) && !allowed(glm::vec3(-p.x, p.y, p.z))) ++count;
                }
        return count;
    };
    const auto none = [](const glm::vec3&) { return false; };
    for (int type : {int(kVan), int(kGarbageTruck)}) {  // widths of whole cells
        VoxelModel wheel;
        buildCarWheelModel(type, wheel);
        EXPECT_EQ(asymmetric(wheel, none), 0) << type;
    }
    VoxelModel road, jeep, bikeWheel, bike;
    buildTankRoadWheelModel(road);
    EXPECT_EQ(asymmetric(road, none), 0);
    buildJeepBodyModel(jeep, glm::vec3(0.3f, 0.4f, 0.2f));
    // The tow hooks are one cell wide on a half-cell line, which the box
    // painter rounds away from the middle on both sides.
    EXPECT_EQ(asymmetric(jeep, [](const glm::vec3& p) {
                  // The column's box is given for +x alone, and the mirrored try in the counter
                  // covers its empty twin at -x. The tow hooks stand on both sides, hence the
                  // absolute value.
                  const bool column = p.x > 0.26f && p.x < 0.54f && p.y > 0.0f && p.y < 0.26f && p.z > 0.2f && p.z < 0.5f;
                  const bool towHook = std::fabs(p.x) > 0.5f && std::fabs(p.x) < 0.7f && p.z > 1.9f;
                  return column || towHook;
              }),
              0);
    // The jeep's tread lugs alternate between the halves: across the outer
    // ring off the centre rib, a cell is set on exactly one side.
    VoxelModel jeepWheel;
    buildJeepWheelModel(jeepWheel);
    // Starting x at nx / 2 visits a mirrored pair once: in this grid 8 cells wide, x runs from 4
    // to 7 against 3 to 0.
    int treadCells = 0, bothOrNeither = 0, lit = 0;
    for (int z = 0; z < jeepWheel.nz; ++z)
        for (int y = 0; y < jeepWheel.ny; ++y)
            for (int x = jeepWheel.nx / 2; x < jeepWheel.nx; ++x) {
                const glm::vec3 p = cellCentre(jeepWheel, x, y, z);
                const float rho = std::hypot(p.y, p.z);
                // Keeps the tread ring between 0.38 and 0.42 m from the axle. The rib within 0.035
                // m of the middle is left out, since it is there on both halves and would count as
                // a clash.
                if (rho <= 0.38f || rho > 0.42f || std::fabs(p.x) < 0.035f) continue;
                ++treadCells;
                const bool here = jeepWheel.solidAt(x, y, z), there = jeepWheel.solidAt(jeepWheel.nx - 1 - x, y, z);
                // Equal means both cells solid or both empty, and either breaks the alternation,
                // so a gap in the tread is caught as well as an overlap.
                bothOrNeither += here == there;
                lit += here;
            }
    EXPECT_GT(treadCells, 100);
    EXPECT_EQ(bothOrNeither, 0);
    EXPECT_NEAR(float(lit) / float(treadCells), 0.5f, 0.1f) << "eleven lugs of 22 on each side";
    buildMotorbikeWheelModel(bikeWheel);
    EXPECT_EQ(asymmetric(bikeWheel, [](const glm::vec3& p) { return p.x > 0.03f; }), 0) << "the disc only";
    buildMotorbikeBodyModel(bike, glm::vec3(0.6f));
    int exhaustSide = 0, otherSide = 0;
    for (int z = 0; z < bike.nz; ++z)
        for (int y = 0; y < bike.ny; ++y)
            for (int x = 0; x < bike.nx; ++x) {
                const glm::vec3 p = cellCentre(bike, x, y, z);
                // Looks at a window behind the middle of the bike and skips what lies within 0.12
                // m of its centre plane, so the central parts there count for neither side.
                if (!bike.solidAt(x, y, z) || std::fabs(p.x) < 0.12f || p.z > -0.5f || p.z < -0.92f) continue;
                (p.x < 0.0f ? exhaustSide : otherSide) += 1;
            }
    EXPECT_GT(exhaustSide, 20) << "the silencer";
    EXPECT_EQ(otherSide, 0);
}

// Compares body cells with the wheels in one space: the body model's centre is taken as the origin
// that the row's wheel positions are measured from. Moving the model's grid off that centre would
// make these distances meaningless.
TEST(VehicleParts, CarBodiesLeaveTheRestWheelFree) {
    for (int type = 1; type < kCarTypeCount; ++type) {
        const CarType& row = carType(type);
        VoxelModel body;
        buildCarBodyModel(type, carPaints[3], body);
        int lining = 0;
        for (int wheel = 0; wheel < 4; ++wheel) {
            const glm::vec3 c = restWheelCentre(row, wheel);
            for (int z = 0; z < body.nz; ++z)
                for (int y = 0; y < body.ny; ++y)
                    for (int x = 0; x < body.nx; ++x) {
                        if (!body.solidAt(x, y, z)) continue;
                        const glm::vec3 p = cellCentre(body, x, y, z);
                        const float d = std::hypot(p.y - c.y, p.z - c.z);
                        // The tyre is a cylinder along x, widened by 2 cm around its tread but not
                        // at its sides. Cells are judged by their centres.
                        const bool inTyre = std::fabs(p.x - c.x) < 0.5f * row.wheelWidth && d < row.wheelRadius + 0.02f;
                        EXPECT_FALSE(inTyre) << type << " wheel " << wheel << " cell " << x << " " << y << " " << z;
                        // A wider shell around the tyre, 0.2 m beyond its radius and twice its
                        // width, summed over the four wheels. It shows that the cut left material
                        // by the wells; without it a body with nothing near its wheels would pass.
                        if (d < row.wheelRadius + 0.2f && std::fabs(p.x - c.x) < row.wheelWidth) ++lining;
                    }
        }
        EXPECT_GT(lining, 0) << type << ": the wells are lined";
    }
}

TEST(VehicleParts, WheelArchLiningStopsAtItsLowEdge) {
    const CarType& row = carType(kAuto);
    const glm::vec3 c = restWheelCentre(row, 0);
    // The resting wheel hangs at the longest suspension length less the spring's sag under
    // gravity, g / (2πf)², but not above the shortest length. A spring of 1.5 Hz would sag 9.81 /
    // 9.42² = 0.11 m.
    EXPECT_NEAR(c.y, row.wheelPositions[0].y - std::max(row.suspensionMaxLength - 9.81f / std::pow(2.0f * 3.14159265f * row.suspensionFrequency, 2.0f), row.suspensionMinLength), 1e-5f);
    // A solid block over the wheel: the cut opens the well, the lining stops at yLow.
    PlacedModel block = VoxelModel::initBounds(glm::vec3(0.0f, -1.2f, 0.6f), glm::vec3(1.2f, 0.4f, 2.2f), 0.04f);
    // Painted over the same bounds as the grid, so the block starts out solid throughout. Its mid
    // grey is what later tells untouched cells from the dark trim.
    VoxelModel::paintBox(block, glm::vec3(0.0f, -1.2f, 0.6f), glm::vec3(1.2f, 0.4f, 2.2f), glm::vec3(0.5f), MatMetal);
    // A little above the axle, so that the edge crosses the well and leaves arch and wall to look
    // at on both sides of it.
    const float yLow = c.y + 0.1f;
    cutWheelArch(block, row, 0, yLow, palette::blackTrim);
    const float r = row.wheelRadius + 0.08f;
    // The edge of the well towards the car's middle, 5 cm inside the tyre's inner face. With a
    // wheel centre at 0.8 and a width of 0.2 it would be 0.8 - 0.1 - 0.05 = 0.65.
    const float e = std::fabs(c.x) - 0.5f * row.wheelWidth - 0.05f;
    int belowLow = 0, lined = 0, archAbove = 0, archBelow = 0, wallAbove = 0, wallBelow = 0;
    for (int z = 0; z < block.model.nz; ++z)
        for (int y = 0; y < block.model.ny; ++y)
            for (int x = 0; x < block.model.nx; ++x) {
                // This block is not centred on the body, so positions count from its low corner
                // and cellCentre does not apply.
                const glm::vec3 p = block.origin + (glm::vec3(x, y, z) + 0.5f) * 0.04f;
                const float d = std::hypot(p.y - c.y, p.z - c.z);
                const Voxel& v = block.model.voxels[size_t(block.model.index(x, y, z))];
                // A shell 1 to 5 cm outside the well's radius, from the inner edge out to the
                // wheel's middle. Starting 1 cm out leaves aside cells right on the cut.
                if (d >= r + 0.01f && d < r + 0.05f && p.x > e && p.x < std::fabs(c.x)) {
                    // The arch: trim above yLow, the block's own grey below it.
                    EXPECT_TRUE(v.solid());
                    // The red channel tells trim (under 30) from the block's grey (over 100). Rows
                    // within 2 cm of yLow, half a cell, are not judged, because rounding may put
                    // them on either side.
                    if (p.y > yLow + 0.02f) archAbove += v.r < 30;
                    if (p.y < yLow - 0.02f) archBelow += v.r > 100;
                }
                if (d < r - 0.02f && p.x > e - 0.05f && p.x < e - 0.01f) {
                    // The well's inner wall, 0.06 m thick inside its edge: lined above yLow too.
                    EXPECT_TRUE(v.solid());
                    if (p.y > yLow + 0.02f) wallAbove += v.r < 30;
                    if (p.y < yLow - 0.02f) wallBelow += v.r > 100;
                }
                if (d >= r || p.x < std::fabs(c.x) - 0.5f * row.wheelWidth - 0.05f) continue;
                // Inside the well on the outer side of its inner wall: open below yLow.
                if (p.y < yLow) belowLow += block.model.solidAt(x, y, z);
                else lined += block.model.solidAt(x, y, z);
            }
    EXPECT_EQ(belowLow, 0);
    EXPECT_EQ(lined, 0) << "the well itself stays open; the lining is its rim and inner wall";
    // These counts also show that the four windows met cells at all: the solid checks in the loop
    // would pass unnoticed if a window lay outside the block.
    EXPECT_GT(archAbove, 10);
    EXPECT_GT(archBelow, 10);
    EXPECT_GT(wallAbove, 10);
    EXPECT_GT(wallBelow, 10);
}

TEST(VehicleParts, SteeringWheelHasThreeSpokesAndNoTopOne) {
    VoxelModel wheel;
    const glm::vec3 centre = buildSteeringWheelModel(wheel);
    const auto solidAt = [&](float x, float y) {
        const glm::vec3 p = glm::vec3(x, y, 0.0f) - centre;  // part space to centred grid
        // The inverse of cellCentre. The grid's centre falls on 16 / 2 = 8 in x and y, and on
        // floor(1.5) = 1 in z, the middle of the three layers.
        const glm::ivec3 i = glm::ivec3(glm::floor(p / wheel.voxelSize + 0.5f * glm::vec3(wheel.nx, wheel.ny, wheel.nz)));
        return wheel.solidAt(i.x, i.y, i.z);
    };
    // Samples 0.1 m from the centre, short of the rim at 0.17 m, so a solid cell there belongs to
    // a spoke: left, right and bottom.
    EXPECT_TRUE(solidAt(0.1f, 0.0f));
    EXPECT_TRUE(solidAt(-0.1f, 0.0f));
    EXPECT_TRUE(solidAt(0.0f, -0.1f));
    EXPECT_FALSE(solidAt(0.0f, 0.1f));
    EXPECT_TRUE(solidAt(0.0f, 0.17f)) << "the rim";
}

TEST(VehicleParts, VanDoorsSwingOutwardBehindTheVan) {
    struct Case {
        float opening, angle;
    };
    // The opening is held to 0..1 and scaled by 1.75 rad, about 100 degrees: 0.5 gives 0.875,
    // while 3 gives the same 1.75 as 1.
    for (const Case c : {Case{-0.5f, 0.0f}, Case{0.0f, 0.0f}, Case{0.5f, 0.875f}, Case{1.0f, 1.75f}, Case{3.0f, 1.75f}})
        EXPECT_NEAR(vanDoorAngle(c.opening), c.angle, 1e-5f) << c.opening;
    for (int door = 0; door < 2; ++door) {
        const float s = door == 0 ? 1.0f : -1.0f;
        // The door reaches from its hinge towards the van's middle, so its free edge has the sign
        // opposite to its side. Closed, that is 0.9 - 0.88 = 0.02 m from the middle.
        const glm::vec3 freeEdge(-0.88f * s, 0.0f, 0.0f);  // part space: the hinge at x = 0
        const glm::vec3 closed = apply(vanDoorFrame(door, 0.0f), freeEdge);
        EXPECT_NEAR(closed.x, 0.02f * s, 1e-4f) << "closed, the doors meet in the middle";
        EXPECT_NEAR(closed.z, -2.42f, 1e-4f);
        const glm::vec3 open = apply(vanDoorFrame(door, 1.0f), freeEdge);
        // At 1.75 rad the free edge lies 0.88 · sin 1.75 = 0.87 m behind the hinge and 0.88 · 0.18
        // = 0.16 m outside it, at about x = 1.06 on its own side.
        EXPECT_LT(open.z, -2.42f - 0.8f) << door << ": behind the van";
        EXPECT_GT(open.x * s, 0.9f) << door << ": on its own side";
        EXPECT_NEAR(glm::distance(apply(vanDoorFrame(door, 0.7f), glm::vec3(0.0f)), glm::vec3(0.9f * s, 0.0f, -2.42f)),
                    0.0f, 1e-5f)
            << "the hinge stays";
    }
}

TEST(VehicleParts, MotorbikeSwingArmAndForkLegsFollowTheWheels) {
    const VehicleSpec spec = motorbikeVehicleSpec();
    const WheelSpec& front = spec.wheels[0];
    const WheelSpec& rear = spec.wheels[1];
    // An eighth is exact in binary, so the loop does reach t = 1 and tests both ends of the
    // travel.
    for (float t = 0.0f; t <= 1.0f; t += 0.125f) {
        const float rearLength = rear.suspensionMinLength + t * (rear.suspensionMaxLength - rear.suspensionMinLength);
        // The hub moves along a straight line while the pivot stays put, so their distance
        // changes. The frame has to stretch the arm as well as turn it for the axle, 0.52 m behind
        // the pivot, to land on the hub.
        const glm::vec3 axle = apply(swingArmFrame(rearLength), glm::vec3(0.0f, 0.0f, -0.52f));
        const glm::vec3 hub = rear.position + rearLength * rear.suspensionDirection;
        EXPECT_NEAR(glm::distance(axle, hub), 0.0f, 1e-4f) << rearLength;
        EXPECT_NEAR(glm::distance(apply(swingArmFrame(rearLength), glm::vec3(0.0f)), glm::vec3(0.0f, -0.16f, -0.2f)),
                    0.0f, 1e-5f)
            << "the pivot stays";
        const float frontLength = front.suspensionMinLength + t * (front.suspensionMaxLength - front.suspensionMinLength);
        // The expected hub does not depend on the steering angle: the legs' origin sits on the hub
        // and may turn there but not shift.
        for (float steer : {-0.5f, 0.0f, 0.3f}) {
            const glm::vec3 legs = apply(forkLegsFrame(steer, frontLength), glm::vec3(0.0f));
            const glm::vec3 frontHub = front.position + frontLength * front.suspensionDirection;
            EXPECT_NEAR(glm::distance(legs, frontHub), 0.0f, 1e-4f) << frontLength << " " << steer;
        }
    }
    // At 0.05 the arm is level and a little shorter than modelled.
    const glm::mat4 level = swingArmFrame(0.05f);
    // The z column carries the stretch. The hub is then 0.5 m behind the pivot, so the arm
    // modelled at 0.52 m is scaled by 0.5 / 0.52 = 0.96; a zero y in that column means no slope.
    EXPECT_NEAR(glm::length(glm::vec3(level[2])), 0.5f / 0.52f, 1e-5f);
    EXPECT_NEAR(level[2].y, 0.0f, 1e-6f);
}

TEST(VehicleParts, StrutsSpanTheirEnds) {
    const glm::mat4 body = glm::translate(glm::mat4(1.0f), glm::vec3(3.0f, 1.0f, -2.0f));
    ModelInstance box;
    // The ends are 0.5 mm apart, too close to give the strut a direction. Callers have to look at
    // the result before they draw the box.
    EXPECT_FALSE(strutInstance(body, glm::vec3(0.1f), glm::vec3(0.1f, 0.1f, 0.1005f), 0.05f, glm::vec3(0, 0, 1),
                               glm::vec4(1.0f), box))
        << "ends within a millimetre: nothing";
    const glm::vec3 a(0.58f, -0.1f, 1.25f), b(0.6f, -0.5f, 1.25f);
    ASSERT_TRUE(strutInstance(body, a, b, 0.11f, glm::vec3(0, 0, 1), glm::vec4(0.95f, 0.75f, 0.08f, 1.0f), box));
    // The unit cube's faces at y = ∓0.5 land on the two ends; its side is the thickness.
    EXPECT_NEAR(glm::distance(apply(box.model, glm::vec3(0.0f, -0.5f, 0.0f)), apply(body, a)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(apply(box.model, glm::vec3(0.0f, 0.5f, 0.0f)), apply(body, b)), 0.0f, 1e-5f);
    // The x and z columns are the box's sides, so their lengths are the thickness whatever the
    // strut's length, here about 0.4 m. The right angle between the x and y columns rules out a
    // sheared box.
    EXPECT_NEAR(glm::length(glm::vec3(box.model[0])), 0.11f, 1e-5f);
    EXPECT_NEAR(glm::length(glm::vec3(box.model[2])), 0.11f, 1e-5f);
    EXPECT_NEAR(glm::dot(glm::vec3(box.model[0]), glm::vec3(box.model[1])), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(box.color.a, 1.0f);
}

TEST(VehicleParts, PressPlateFollowsThePressPose) {
    // The expected values come from pressPlatePose itself, so this ties the drawn plate to the
    // pose and does not pin the motion's numbers.
    for (float phase : {-1.0f, 0.0f, 0.3f, 0.99f}) {
        const PlatePose pose = pressPlatePose(phase);
        const glm::mat4 frame = pressPlateFrame(phase);
        EXPECT_NEAR(glm::distance(glm::vec3(frame[3]), pose.position), 0.0f, 1e-6f) << phase;
        // The plate's down edge turns with the swing angle about x.
        const glm::vec3 down = glm::vec3(frame * glm::vec4(0.0f, -1.0f, 0.0f, 0.0f));
        // Turning (0, -1, 0) about x by an angle gives (0, -cos, -sin): the plate hangs straight
        // down at 0, and a small positive angle swings its lower edge towards -z.
        EXPECT_NEAR(down.y, -std::cos(pose.angle), 1e-5f) << phase;
        EXPECT_NEAR(down.z, -std::sin(pose.angle), 1e-5f) << phase;
    }
}

TEST(VehicleParts, JeepTubHasOpenDoorwaysAndClosedEnds) {
    VoxelModel jeep;
    buildJeepBodyModel(jeep, glm::vec3(0.3f, 0.4f, 0.2f));
    int doorway = 0, wallBelow = 0, tailgateGaps = 0, frontGaps = 0, tailgate = 0, front = 0;
    for (int z = 0; z < jeep.nz; ++z)
        for (int y = 0; y < jeep.ny; ++y)
            for (int x = 0; x < jeep.nx; ++x) {
                const glm::vec3 p = cellCentre(jeep, x, y, z);
                const float a = std::fabs(p.x);
                const bool solid = jeep.solidAt(x, y, z);
                // A slice through both side walls along the doors. Above y = -0.12 solid cells are
                // counted and below it missing ones, so both sums should be zero.
                if (a > 0.6f && a < 0.66f && p.z > -0.45f && p.z < 0.3f) {
                    if (p.y > -0.12f && p.y < 0.14f) doorway += solid;
                    if (p.y > -0.39f && p.y < -0.12f) wallBelow += !solid;
                }
                if (a < 0.66f && p.y > -0.39f) {
                    // The comma makes both counts part of the if. Counting the cells visited as
                    // well as the gaps keeps a window that misses the grid from passing as a wall
                    // without holes.
                    if (p.z > -1.75f && p.z < -1.69f && p.y < 0.14f) ++tailgate, tailgateGaps += !solid;
                    if (p.z > 0.49f && p.z < 0.55f && p.y < 0.26f) ++front, frontGaps += !solid;
                }
            }
    EXPECT_EQ(doorway, 0) << "the doorways are open above the sill";
    EXPECT_EQ(wallBelow, 0) << "the sill below them stands";
    EXPECT_GT(tailgate, 100);
    EXPECT_GT(front, 100);
    EXPECT_EQ(tailgateGaps, 0);
    EXPECT_EQ(frontGaps, 0);
}

TEST(VehicleParts, CarBodyShapeHasItsCentreOfMassAndRoundedBoxes) {
    // One box centred on the origin would balance at its middle, so a centre of mass at (0, -0.4,
    // 0.25) can come only from the argument.
    const ShapeRef one = makeCarBodyShape({BodyBox{glm::vec3(0.0f), glm::vec3(0.9f, 0.3f, 2.0f)}},
                                          glm::vec3(0.0f, -0.4f, 0.25f));
    ASSERT_TRUE(one);
    EXPECT_NEAR(glm::distance(shapeCentreOfMass(one), glm::vec3(0.0f, -0.4f, 0.25f)), 0.0f, 1e-5f);
    // Every car type's body: its centre of mass where its row puts it, every box
    // rounded by 5 cm, or by its half thickness where it is thinner.
    for (int type = 1; type < kCarTypeCount; ++type) {
        const std::vector<BodyBox> boxes = carBodyBoxes(type, true);
        const ShapeRef body = makeCarBodyShape(boxes, carCentreOfMass(type));
        ASSERT_TRUE(body) << type;
        EXPECT_NEAR(glm::distance(shapeCentreOfMass(body), carCentreOfMass(type)), 0.0f, 1e-4f) << type;
        // Stops here on a mismatch, because the loop below reads both lists with one index and
        // expects the shape to keep the boxes' order.
        ASSERT_EQ(body->boxes.size(), boxes.size()) << type;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const glm::vec3 h = boxes[i].halfExtents;
            // Half extents of 0.9, 0.3 and 2 give a radius of 0.05; a panel with a half thickness
            // of 0.03 would give 0.03, since a rounding larger than that would not fit inside it.
            EXPECT_FLOAT_EQ(body->boxes[i].convexRadius, std::min(0.05f, std::min({h.x, h.y, h.z}))) << type << " box " << i;
        }
    }
}
