// The painted bodies of the VAN, the car, the pickup and the garbage truck:
// their grids, their symmetry, their openings, and the driven car's glass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "vehicles/CarPartModels.h"
#include "vehicles/VehicleTypes.h"
#include "voxel/Materials.h"
#include "world/world_test_support.h"

using namespace vehicles;

namespace {
const glm::vec3 kPaint(0.55f, 0.2f, 0.15f);

// One row per painter. Holding the builder as a plain function pointer lets the tests run the same
// checks on each body, and the expected grid and cell edge stand beside it, so a change of a
// body's size has to be made here as well.
struct BodyCase {
    int type;
    const char* name;
    void (*build)(VoxelModel&, const glm::vec3&);
    glm::ivec3 size;
    float edge;
};
// Size times edge gives the body's extent: the VAN's 38 x 44 x 86 cells of 0.06 make 2.28 x 2.64 x
// 5.16. The widths are all even, so the mirror plane x = 0 runs between two cells and no cell is
// its own mirror.
const BodyCase kBodies[] = {
    {kVan, "VAN", buildVanBody, {38, 44, 86}, 0.06f},
    {kAuto, "AUTO", buildCarBody, {40, 34, 94}, 0.05f},
    {kPickup, "CAMIONETA", buildPickupBody, {38, 32, 92}, 0.06f},
    {kGarbageTruck, "CAMION DE BASURA", buildGarbageTruckBody, {32, 52, 98}, 0.08f},
};

// Body space has its origin in the middle of the grid, and the added half moves from the cell's
// low corner to its centre. On the VAN, x = 0 gives (0.5 - 19) * 0.06 = -1.11 and x = 37 gives
// +1.11.
glm::vec3 cellCentre(const VoxelModel& m, int x, int y, int z) {
    return (glm::vec3(x, y, z) + 0.5f - 0.5f * glm::vec3(m.nx, m.ny, m.nz)) * m.voxelSize;
}
// There is no bounds check here: the loops stay inside the grid by their limits, and the spot test
// asks inside() first.
const Voxel& at(const VoxelModel& m, int x, int y, int z) { return m.voxels[size_t(m.index(x, y, z))]; }

// Cells whose centre passes `where` and whose material is `material`.
int count(const VoxelModel& m, int material, const std::function<bool(const glm::vec3&)>& where) {
    int n = 0;
    // The material is compared before the predicate runs, so the predicate is called just for
    // cells of that material.
    for (int z = 0; z < m.nz; ++z)
        for (int y = 0; y < m.ny; ++y)
            for (int x = 0; x < m.nx; ++x)
                if (at(m, x, y, z).material == material && where(cellCentre(m, x, y, z))) ++n;
    return n;
}
// Counts cells of whatever material. The hollow checks expect zero from it, so their predicates
// must leave out everything that rightly stands in the space.
int solid(const VoxelModel& m, const std::function<bool(const glm::vec3&)>& where) {
    int n = 0;
    for (int z = 0; z < m.nz; ++z)
        for (int y = 0; y < m.ny; ++y)
            for (int x = 0; x < m.nx; ++x)
                if (m.solidAt(x, y, z) && where(cellCentre(m, x, y, z))) ++n;
    return n;
}
}  // namespace

TEST(CarBodies, GridsCentredWithGlassSeatsAndLights) {
    for (const BodyCase& c : kBodies) {
        VoxelModel m;
        c.build(m, kPaint);
        EXPECT_EQ(glm::ivec3(m.nx, m.ny, m.nz), c.size) << c.name;
        EXPECT_FLOAT_EQ(m.voxelSize, c.edge) << c.name;
        const auto any = [](const glm::vec3&) { return true; };
        // These are lower bounds, not exact counts: small changes to the windows or seats pass,
        // while a body that loses them fails.
        EXPECT_GT(count(m, MatGlass, any), 100) << c.name;
        EXPECT_GT(count(m, MatCloth, any), 50) << c.name << ": seats";
        // The dispatcher the spawns call builds the same body.
        VoxelModel viaType;
        buildCarBodyModel(c.type, kPaint, viaType);
        // Whole voxels are compared, colour included, so this also needs the painter to give the
        // same result on each run. The comparison sits inside EXPECT_TRUE so that a failure does
        // not print the vectors, which hold 143,792 cells for the VAN.
        EXPECT_TRUE(viaType.voxels == m.voxels) << c.name;
        // Any colour is accepted: a paint out of range is clamped, not wrapped, so
        // the body comes out as the nearest colour in range paints it.
        VoxelModel bright, nearest;
        // Red 3 should be held at 1 and green -1 at 0, which is the paint given to the nearest
        // body on the next line. A wrapped byte would give other colours and break the equality.
        c.build(bright, glm::vec3(3.0f, -1.0f, 0.5f));
        c.build(nearest, glm::vec3(1.0f, 0.0f, 0.5f));
        EXPECT_TRUE(bright.voxels == nearest.voxels) << c.name;
        // Without this check the comparison above would also pass for a painter that ignored its
        // paint.
        EXPECT_FALSE(bright.voxels == m.voxels) << c.name << ": the paint shows";
    }
}

TEST(CarBodies, MirrorSymmetricButTheDriversSideItems) {
    // Steering column and gauges stand on the driver's side (+x); the truck's
    // side box too. Everything else, glass included, has its mirror cell of
    // the same material.
    struct OneSided {
        // A box in body space in which a mismatch is accepted for one vehicle type. The bounds are
        // written for the +x side and are tried on both sides below.
        int type;
        glm::vec3 lo, hi;
    };
    const OneSided allowed[] = {
        {kGarbageTruck, {0.55f, -0.7f, 0.5f}, {1.15f, -0.15f, 1.6f}},  // side box
        {kGarbageTruck, {0.35f, 0.25f, 3.1f}, {0.65f, 0.7f, 3.6f}},    // steering column
        {kPickup, {0.3f, -0.05f, 0.78f}, {0.55f, 0.2f, 1.05f}},        // column and gauges
        {kAuto, {0.26f, -0.3f, 0.42f}, {0.5f, -0.1f, 0.9f}},
        {kVan, {0.3f, 0.05f, 1.4f}, {0.6f, 0.4f, 1.72f}},
        // Boxes whose faces fall on half-cell lines: the box painter rounds
        // those up on both sides, so the pair lands a cell apart.
        {kPickup, {0.33f, -0.65f, -2.6f}, {0.57f, -0.4f, 2.5f}},       // chassis rails
        {kGarbageTruck, {1.1f, 0.8f, -3.92f}, {1.2f, 1.2f, -3.8f}},   // tail lights' outer column
    };
    for (const BodyCase& c : kBodies) {
        VoxelModel m;
        c.build(m, kPaint);
        // Counts mismatched cells outside the accepted boxes. A pair that differs is met twice,
        // once from each side, so one stray cell adds two.
        int asymmetric = 0;
        for (int z = 0; z < m.nz; ++z)
            for (int y = 0; y < m.ny; ++y)
                for (int x = 0; x < m.nx; ++x) {
                    // Mirroring x to nx - 1 - x pairs column 0 with 31 on the truck's 32 columns.
                    // Just the material is compared, because the shade of a cell may differ from
                    // that of its mirror.
                    if (at(m, x, y, z).material == at(m, m.nx - 1 - x, y, z).material) continue;
                    const glm::vec3 p = cellCentre(m, x, y, z);
                    bool ok = false;
                    // Both p.x and -p.x are tried because the mismatch also shows up at the empty
                    // mirror cell. A pickup column cell at x 0.45 differs from the cell at -0.45,
                    // and the box from 0.3 to 0.55 has to excuse the two of them.
                    for (const OneSided& a : allowed)
                        for (const float side : {p.x, -p.x})
                            ok = ok || (a.type == c.type && side >= a.lo.x && side <= a.hi.x && p.y >= a.lo.y &&
                                        p.y <= a.hi.y && p.z >= a.lo.z && p.z <= a.hi.z);
                    if (!ok) {
                        ++asymmetric;
                        // Only the first three cells are printed for each body, since one shifted
                        // part can produce hundreds. The full number appears in the check after
                        // the loops.
                        if (asymmetric < 4)
                            ADD_FAILURE() << c.name << " cell " << p.x << " " << p.y << " " << p.z;
                    }
                }
        EXPECT_EQ(asymmetric, 0) << c.name;
    }
}

TEST(CarBodies, OpeningsAndHollows) {
    VoxelModel truck, van, car;
    buildGarbageTruckBody(truck, kPaint);
    buildVanBody(van, kPaint);
    buildCarBody(car, kPaint);
    // The wheel housings stand into the cab and the load space: left out.
    const auto offWells = [](int type, const glm::vec3& p) {
        // The wheel centres and radius come from the same table row that the well test uses, so
        // this exclusion follows a wheel that is moved there.
        const CarType& row = carType(type);
        for (int wheel = 0; wheel < 4; ++wheel) {
            const glm::vec3 c = restWheelCentre(row, wheel);
            // The distance is measured in the side plane alone, without x, so a cylinder across
            // the full width is left out around each wheel. The margin of 0.16 is wider than the
            // 0.06 the well test demands empty, which leaves room for the housing's own cells.
            if (std::hypot(p.y - c.y, p.z - c.z) < row.wheelRadius + 0.16f) return false;
        }
        return true;
    };
    // The truck's cab is hollow above its floor but for dashboard, seats and column.
    EXPECT_EQ(solid(truck, [&](const glm::vec3& p) {
                  // The exclusion covers |x| from 0.2 to 0.8 in front of which z stays below 3.0,
                  // where the seats are. The aisle between them and the strips next to the walls
                  // are still checked over the whole depth from 2.3 to 3.1.
                  return std::fabs(p.x) < 1.0f && p.y > -0.15f && p.y < 1.4f && p.z > 2.3f && p.z < 3.1f &&
                         !(std::fabs(std::fabs(p.x) - 0.5f) < 0.3f && p.z < 3.0f) && offWells(kGarbageTruck, p);
              }),
              0);
    // Its hopper is open at the rear between y −0.34 and 0.74.
    EXPECT_EQ(solid(truck, [&](const glm::vec3& p) {
                  // The bounds keep a little inside the stated opening, so a cell whose centre
                  // lies on the border does not decide the result.
                  return std::fabs(p.x) < 1.0f && p.y > -0.3f && p.y < 0.7f && p.z > -3.65f && p.z < -2.45f &&
                         offWells(kGarbageTruck, p);
              }),
              0);
    EXPECT_EQ(solid(truck, [&](const glm::vec3& p) {
                  // No rear limit is set, so the check runs to the last cells of the grid, centred
                  // at z -3.88. The wheel exclusion is dropped as well: nothing may stand in the
                  // mouth.
                  return std::fabs(p.x) < 1.0f && p.y > -0.3f && p.y < 0.7f && p.z < -3.6f;
              }),
              0)
        << "the loading mouth";
    // The VAN's back is open between its corner posts, and its load space is
    // hollow behind the bulkhead.
    EXPECT_EQ(solid(van, [&](const glm::vec3& p) {
                  // With no lower limit on z this reaches from the bulkhead to the very back, but
                  // the wheel cylinders are left out of it.
                  return std::fabs(p.x) < 0.84f && p.y > -0.4f && p.y < 1.15f && p.z < 0.38f && offWells(kVan, p);
              }),
              0);
    EXPECT_EQ(solid(van, [](const glm::vec3& p) {
                  // The last stretch is checked again without the wheel exclusion, so the rear
                  // opening has to be clear over its full height.
                  return std::fabs(p.x) < 0.84f && p.y > -0.4f && p.y < 1.15f && p.z < -2.3f;
              }),
              0)
        << "the rear opening";
    EXPECT_GT(solid(van, [](const glm::vec3& p) {
                  // An opening check alone would also pass on a body whose whole back was missing.
                  // The posts on both sides, counted together, show that the frame around the
                  // opening is still there.
                  return std::fabs(p.x) > 0.88f && std::fabs(p.x) < 0.98f && p.z < -2.4f && p.y > 0.0f;
              }),
              20)
        << "corner posts";
    // The car's cabin is open between the side walls above the floor pan,
    // apart from the seats, dashboard and column.
    EXPECT_EQ(solid(car, [](const glm::vec3& p) {
                  // The seat block is left out for its full width but only up to y 0.15. Above
                  // that, and behind z -0.6, the cabin must be empty from side to side.
                  return std::fabs(p.x) < 0.78f && p.y > -0.5f && p.y < 0.3f && p.z > -0.8f && p.z < 0.3f &&
                         !(p.z < 0.0f && p.z > -0.6f && p.y < 0.15f);  // front seats
              }),
              0);
}

TEST(CarBodies, EachWellIsEmptyAroundItsRestWheel) {
    for (const BodyCase& c : kBodies) {
        const CarType& row = carType(c.type);
        VoxelModel m;
        c.build(m, kPaint);
        for (int wheel = 0; wheel < 4; ++wheel) {
            // The wheel's place comes from the vehicle table and the well from the painter. Moving
            // or enlarging a wheel in the table without repainting the body fails here.
            const glm::vec3 w = restWheelCentre(row, wheel);
            const int inside = solid(m, [&](const glm::vec3& p) {
                // The space tested is the tyre itself plus 0.06 all round in the side plane.
                // Across the car it is exactly the tyre's width, so the wall behind the wheel may
                // stand close to it.
                return std::fabs(p.x - w.x) < 0.5f * row.wheelWidth &&
                       std::hypot(p.y - w.y, p.z - w.z) < row.wheelRadius + 0.06f;
            });
            EXPECT_EQ(inside, 0) << c.name << " wheel " << wheel;
        }
    }
}

// ---------------------------------------------------------------------------
// On a World: the driven car's glass and blood on the bodies
// ---------------------------------------------------------------------------
class CarBodyInWorld : public HeadlessWorld {
protected:
    // Every car is spawned on the same spot with the same heading, which is why the loops below
    // remove one before they spawn the next.
    World::Vehicle* car(int type) { return world->spawnScriptCar(type, glm::vec3(-14.0f, 0.0f, -14.0f), 0.0f, 0); }
};

TEST_F(CarBodyInWorld, GlassHidesAndComesBackExactly) {
    for (const BodyCase& c : kBodies) {
        World::Vehicle* v = car(c.type);
        ASSERT_NE(v, nullptr) << c.name;
        VoxelModel& m = v->body->model;
        // A full copy is needed, as the model is changed in place and the end of the test compares
        // against this state.
        const std::vector<Voxel> before = m.voxels;
        const int glass = count(m, MatGlass, [](const glm::vec3&) { return true; });
        ASSERT_GT(glass, 0) << c.name;

        // Cleared by hand, so that the flag found set afterwards can only come from hiding the
        // glass.
        v->body->meshDirty = false;
        world->setCarGlassHidden(*v, true);
        EXPECT_TRUE(v->glassHidden);
        EXPECT_TRUE(v->body->meshDirty);
        EXPECT_EQ(count(m, MatGlass, [](const glm::vec3&) { return true; }), 0) << c.name;
        EXPECT_EQ(int(v->hiddenGlass.size()), glass) << c.name;
        // Glass counts as solid, so the solid cells left plus the hidden ones must add up to the
        // old total. If hiding took a metal cell as well, the sum would fall short.
        EXPECT_EQ(m.countSolid() + glass, int(std::count_if(before.begin(), before.end(),
                                                            [](const Voxel& x) { return x.solid(); })))
            << c.name << ": only the glass went";

        // A hole refilled while hidden keeps its new content.
        const uint32_t refilled = v->hiddenGlass.front().first;
        m.voxels[refilled] = Voxel{MatMetal, 10, 20, 30};
        world->setCarGlassHidden(*v, false);
        EXPECT_FALSE(v->glassHidden);
        EXPECT_TRUE(v->hiddenGlass.empty());
        EXPECT_EQ(m.voxels[refilled].material, MatMetal) << c.name;
        // The original cell is put back by hand, since the metal was kept on purpose. The
        // comparison of the whole model can then cover all other cells.
        m.voxels[refilled] = before[refilled];
        EXPECT_TRUE(m.voxels == before) << c.name << ": hide and show restore the model exactly";
        world->removeVehicle(*v);
    }
}

TEST_F(CarBodyInWorld, AWreckGetsNoGlassBackAndAShotOutCarHidesNothing) {
    World::Vehicle* v = car(kAuto);
    ASSERT_NE(v, nullptr);
    VoxelModel& m = v->body->model;
    world->setCarGlassHidden(*v, true);
    ASSERT_FALSE(v->hiddenGlass.empty());
    // Set directly, without the damage that would lead to it, so the model stays whole and missing
    // glass can only be due to the call below.
    v->destroyed = true;
    world->setCarGlassHidden(*v, false);
    EXPECT_TRUE(v->hiddenGlass.empty());
    EXPECT_EQ(count(m, MatGlass, [](const glm::vec3&) { return true; }), 0) << "nothing comes back on a wreck";

    World::Vehicle* shot = car(kVan);
    ASSERT_NE(shot, nullptr);
    // Emptying the glass cells stands in for a car whose windows are all shot out.
    for (Voxel& cell : shot->body->model.voxels)
        if (cell.material == MatGlass) cell = Voxel{};
    world->setCarGlassHidden(*shot, true);
    // The flag is set even though nothing was stored. An empty list therefore does not mean that
    // the glass is showing; the flag tells the two states apart.
    EXPECT_TRUE(shot->glassHidden);
    EXPECT_TRUE(shot->hiddenGlass.empty());
}

TEST_F(CarBodyInWorld, ASmearNeverTouchesGlass) {
    for (const BodyCase& c : kBodies) {
        World::Vehicle* v = car(c.type);
        ASSERT_NE(v, nullptr) << c.name;
        VoxelModel& m = v->body->model;
        const std::vector<Voxel> before = m.voxels;
        // Read once for all smears of this car. No frame is run during the loops, so the car
        // cannot move away from the transform.
        const glm::mat4 body = world->physics.bodyTransform(v->bodyId);
        // Smears from above over the whole body, glass tops and roofs alike.
        bool any = false;
        const float hx = 0.5f * float(m.nx) * m.voxelSize, hz = 0.5f * float(m.nz) * m.voxelSize;
        // Just under the upper face, so the start point lies inside the top layer of cells: 1.31
        // on the VAN, whose grid ends at 1.32.
        const float top = 0.5f * float(m.ny) * m.voxelSize - 0.01f;
        for (float z = -hz; z <= hz; z += 0.15f)
            for (float x = -hx; x <= hx; x += 0.15f) {
                const glm::vec3 point(body * glm::vec4(x, top, z, 1.0f));
                // The call stands left of the || on purpose. With the operands swapped, the first
                // success would short-circuit the rest and no further smear would be made.
                any = world->smearVehicleBlood(*v, point) || any;
                // Lower starting points reach surfaces that the roof shields from above. The VAN
                // gets y 1.31, 0.51, -0.29 and -1.09 in each column.
                for (float y = top - 0.8f; y > -top; y -= 0.8f)
                    any = world->smearVehicleBlood(*v, glm::vec3(body * glm::vec4(x, y, z, 1.0f))) || any;
            }
        EXPECT_TRUE(any) << c.name;
        int glassTouched = 0, painted = 0;
        for (size_t i = 0; i < m.voxels.size(); ++i) {
            // Blood may change a cell's colour but not its material, whether the cell is glass or
            // not.
            EXPECT_EQ(m.voxels[i].material, before[i].material);
            if (before[i].material == MatGlass) glassTouched += !(m.voxels[i] == before[i]);
            else painted += !(m.voxels[i] == before[i]);
        }
        EXPECT_EQ(glassTouched, 0) << c.name;
        // Without a stained cell somewhere, the zero for glass would prove nothing.
        EXPECT_GT(painted, 0) << c.name;
        world->removeVehicle(*v);
    }
}

// ---------------------------------------------------------------------------
// The painting rules: what colour a spot of each body comes out in
// ---------------------------------------------------------------------------
TEST(CarBodies, EachRulePaintsItsSpotInItsColour) {
    using namespace palette;
    const glm::vec3 bed = kPaint * 0.6f;
    struct Spot {
        int type;
        const char* what;
        // The base is the colour before shading. The point may lie anywhere in its cell, not just
        // at the centre.
        glm::vec3 at;  // a point of the cell, body space
        glm::vec3 base;
        int material;
    };
    // Many rows come in pairs that lie in neighbouring cells, so a border shifted by one cell
    // shows up. The car's headlining at y 0.39 falls in layer 24 and its roof at 0.43 in layer 25.
    const Spot spots[] = {
        {kAuto, "headlight", {0.66f, -0.36f, 2.2f}, headlight, MatMetal},
        {kAuto, "grille chrome band", {0.1f, -0.52f, 2.2f}, chrome, MatMetal},
        {kAuto, "grille black band", {0.1f, -0.47f, 2.2f}, blackTrim, MatMetal},
        {kAuto, "tail light", {0.66f, -0.36f, -2.2f}, tailLight, MatMetal},
        {kAuto, "number plate", {0.05f, -0.55f, -2.2f}, {0.9f, 0.9f, 0.85f}, MatMetal},
        {kAuto, "side crease", {0.88f, -0.42f, 0.03f}, kPaint * 0.8f, MatMetal},
        {kAuto, "side sill", {0.88f, -0.76f, 0.03f}, blackTrim, MatMetal},
        {kAuto, "headlining", {0.0f, 0.39f, 0.0f}, kPaint * 0.55f, MatMetal},
        {kAuto, "roof", {0.0f, 0.43f, 0.0f}, kPaint, MatMetal},
        {kAuto, "windscreen", {0.0f, 0.03f, 0.78f}, windowGlass, MatGlass},
        {kAuto, "side window", {0.825f, 0.03f, 0.3f}, windowGlass, MatGlass},
        {kAuto, "middle pillar", {0.825f, 0.03f, -0.14f}, kPaint, MatMetal},
        {kVan, "headlight", {0.7f, 0.1f, 2.38f}, headlight, MatMetal},
        {kVan, "amber corner", {0.92f, 0.1f, 2.38f}, amber, MatMetal},
        {kVan, "grille chrome band", {0.02f, -0.26f, 2.38f}, chrome, MatMetal},
        {kVan, "grille black band", {0.02f, -0.2f, 2.38f}, blackTrim, MatMetal},
        {kVan, "roof, between ribs", {0.02f, 1.3f, 0.22f}, kPaint, MatMetal},
        {kVan, "roof rib", {0.02f, 1.3f, 0.04f}, kPaint * 0.9f, MatMetal},
        {kVan, "roof inside", {0.02f, 1.24f, 0.04f}, kPaint * 0.62f, MatMetal},
        {kVan, "wall, outer layer", {0.94f, 0.6f, 0.04f}, kPaint, MatMetal},
        {kVan, "wall, lower outer layer", {0.94f, -0.45f, 0.04f}, kPaint * 0.72f, MatMetal},
        {kVan, "wall, inner layer", {0.88f, 0.6f, 0.04f}, kPaint * 0.62f, MatMetal},
        {kVan, "wall, inner trim strip", {0.88f, 0.22f, 0.04f}, darkTrim, MatMetal},
        {kVan, "floor, light band", {0.04f, -0.52f, -1.0f}, {0.2f, 0.2f, 0.21f}, MatMetal},
        {kVan, "floor, dark band", {0.1f, -0.52f, -1.0f}, {0.16f, 0.16f, 0.168f}, MatMetal},
        {kPickup, "headlight", {0.76f, -0.02f, 2.5f}, headlight, MatMetal},
        {kPickup, "grille chrome band", {0.04f, -0.02f, 2.5f}, chrome, MatMetal},
        {kPickup, "grille dark band", {0.04f, -0.08f, 2.5f}, darkTrim, MatMetal},
        {kPickup, "bed floor, plain band", {0.04f, -0.26f, -1.0f}, bed, MatMetal},
        {kPickup, "bed floor, dark band", {0.1f, -0.26f, -1.0f}, bed * 0.75f, MatMetal},
        {kPickup, "tailgate crease", {0.04f, -0.02f, -2.55f}, kPaint * 0.7f, MatMetal},
        {kPickup, "tailgate", {0.04f, 0.05f, -2.55f}, kPaint, MatMetal},
        {kPickup, "cab back wall, upper", {0.7f, 0.2f, -0.14f}, kPaint * 0.9f, MatMetal},
        {kPickup, "cab back wall, lower", {0.7f, 0.0f, -0.14f}, kPaint, MatMetal},
        {kPickup, "rear window", {0.3f, 0.65f, -0.08f}, windowGlass, MatGlass},
        {kPickup, "side", {0.94f, 0.0f, 0.5f}, kPaint, MatMetal},
        {kPickup, "side sill", {0.94f, -0.56f, 0.5f}, blackTrim, MatMetal},
        {kPickup, "cab side window", {0.92f, 0.5f, 0.4f}, windowGlass, MatGlass},
        {kGarbageTruck, "container", {0.04f, 1.0f, -2.3f}, kPaint, MatMetal},
        {kGarbageTruck, "container rib", {0.04f, 1.0f, -2.35f}, kPaint * 0.82f, MatMetal},
        {kGarbageTruck, "container top", {0.04f, 1.97f, -2.3f}, kPaint * 0.7f, MatMetal},
        {kGarbageTruck, "container base", {0.04f, -0.35f, -2.3f}, darkTrim, MatMetal},
        {kGarbageTruck, "hopper back, dark stripe", {0.04f, 1.0f, -3.73f}, darkTrim, MatMetal},
        {kGarbageTruck, "hopper back, yellow stripe", {0.2f, 1.0f, -3.73f}, hazardYellow, MatMetal},
        {kGarbageTruck, "grille black band", {0.04f, -0.2f, 3.73f}, blackTrim, MatMetal},
        {kGarbageTruck, "grille chrome band", {0.04f, -0.12f, 3.73f}, chrome, MatMetal},
    };
    for (const BodyCase& c : kBodies) {
        VoxelModel m;
        c.build(m, kPaint);
        const glm::vec3 origin = -0.5f * glm::vec3(m.nx, m.ny, m.nz) * m.voxelSize;
        for (const Spot& s : spots) {
            if (s.type != c.type) continue;
            // Measured from the grid's low corner, the VAN's headlight at (0.7, 0.1, 2.38) gives
            // 30.67, 23.67 and 82.67, hence cell (30, 23, 82). Rounding down before the conversion
            // matters: a point just outside would give -1 and be caught below, while plain
            // truncation would turn it into cell 0.
            const glm::ivec3 i(glm::floor((s.at - origin) / m.voxelSize));
            ASSERT_TRUE(m.inside(i.x, i.y, i.z)) << c.name << " " << s.what;
            const Voxel& v = at(m, i.x, i.y, i.z);
            EXPECT_EQ(int(v.material), s.material) << c.name << " " << s.what;
            // The cell's shade darkens the base colour by at most 7 %.
            const int bytes[3] = {v.r, v.g, v.b};
            for (int ch = 0; ch < 3; ++ch) {
                // The slack at both ends allows for rounding to a byte. For the red 0.55 of the
                // paint, the accepted range runs from 129, which is 130.4 cut to 130 less one, up
                // to 141, which is 140.25 rounded up.
                EXPECT_GE(bytes[ch], int(s.base[ch] * 0.93f * 255.0f) - 1) << c.name << " " << s.what << " channel " << ch;
                EXPECT_LE(bytes[ch], int(std::ceil(s.base[ch] * 255.0f))) << c.name << " " << s.what << " channel " << ch;
            }
        }
    }
}
