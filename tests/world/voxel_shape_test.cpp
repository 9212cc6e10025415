// Voxel collision shapes: the greedy cover, the box limit, the grid frame,
// the centre of mass and the library boxes the shapes share.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "physics_test_util.h"
#include "world/PhysicsInternal.h"

namespace {

void expectBox(const VoxelBox& b, int x0, int y0, int z0, int x1, int y1, int z1) {
    EXPECT_EQ(b.x0, x0);
    EXPECT_EQ(b.y0, y0);
    EXPECT_EQ(b.z0, z0);
    EXPECT_EQ(b.x1, x1);
    EXPECT_EQ(b.y1, y1);
    EXPECT_EQ(b.z1, z1);
}

}  // namespace

TEST(VoxelShape, EmptyGridGivesNoShape) {
    TestGrid grid(4, 4, 4, 0.1f);
    EXPECT_EQ(buildVoxelShape(grid.view(), false, kObjectBoxLimit), nullptr);
    TestGrid flat(4, 4, 0, 0.1f);
    EXPECT_EQ(buildVoxelShape(flat.view(), true, kObjectBoxLimit), nullptr);
}

TEST(VoxelShape, SolidBlockIsOneCentredBox) {
    TestGrid grid(4, 3, 2, 0.1f);
    grid.fill([](int, int, int) { return true; });
    VoxelCover cover;
    coverVoxels(grid.view(), kObjectBoxLimit, cover);
    ASSERT_EQ(cover.boxes.size(), 1u);
    expectBox(cover.boxes[0], 0, 0, 0, 3, 2, 1);

    const ShapeRef shape = buildVoxelShape(grid.view(), false, kObjectBoxLimit);
    ASSERT_EQ(shapeBoxCount(shape), 1);
    const ShapeMass m = shapeMassProperties(shape);
    EXPECT_NEAR(m.mass, 0.4f * 0.3f * 0.2f * 1000.0f, 1e-3f);
    EXPECT_NEAR(glm::length(m.centreOfMass), 0.0f, 1e-6f);
    // Its bounds are the box of half extents (0.2, 0.15, 0.1) about the origin.
    Physics physics;
    physics.init();
    BodySpec spec;
    spec.shape = shape;
    spec.motionType = Motion::Static;
    spec.layer = Layers::NON_MOVING;
    physics.createBody(spec);
    RayHit hit;
    const struct {
        glm::vec3 from, dir;
        float distance;
    } probes[] = {{{1, 0, 0}, {-1, 0, 0}, 0.8f}, {{0, 1, 0}, {0, -1, 0}, 0.85f}, {{0, 0, -1}, {0, 0, 1}, 0.9f}};
    for (const auto& p : probes) {
        ASSERT_TRUE(physics.rayCast(p.from, p.dir, 2.0f, hit, BodyFilter(), RayMask::Everything));
        EXPECT_NEAR(hit.distance, p.distance, 1e-5f);
    }
    physics.shutdown();
}

TEST(VoxelShape, PlateWithOneHoleGivesTwoBoxes) {
    TestGrid grid(2, 2, 1, 0.1f);
    grid.fill([](int x, int y, int) { return !(x == 1 && y == 1); });
    VoxelCover cover;
    coverVoxels(grid.view(), kObjectBoxLimit, cover);
    ASSERT_EQ(cover.boxes.size(), 2u);
    expectBox(cover.boxes[0], 0, 0, 0, 1, 0, 0);
    expectBox(cover.boxes[1], 0, 1, 0, 0, 1, 0);
}

TEST(VoxelShape, GrowsAlongXThenYThenZ) {
    // An L in the xz plane: the first box takes the full x row, grows in z
    // only while whole rows stay solid.
    TestGrid grid(3, 1, 3, 0.1f);
    grid.fill([](int x, int, int z) { return z == 0 || x == 0; });
    VoxelCover cover;
    coverVoxels(grid.view(), kObjectBoxLimit, cover);
    ASSERT_EQ(cover.boxes.size(), 2u);
    expectBox(cover.boxes[0], 0, 0, 0, 2, 0, 0);
    expectBox(cover.boxes[1], 0, 0, 1, 0, 0, 2);
}

TEST(VoxelShape, BoxLimitFallsBackToOneBoxOverEverySolidVoxel) {
    // 400 isolated voxels: a checkerboard of a 40 × 1 × 20 grid.
    TestGrid grid(40, 1, 20, 0.1f);
    grid.fill([](int x, int, int z) { return (x + z) % 2 == 0; });
    VoxelCover cover;
    coverVoxels(grid.view(), kNoBoxLimit, cover);
    EXPECT_EQ(cover.boxes.size(), 400u);
    EXPECT_FALSE(cover.overflow);
    EXPECT_EQ(shapeBoxCount(buildVoxelShape(grid.view(), false, kNoBoxLimit)), 400);

    coverVoxels(grid.view(), kObjectBoxLimit, cover);
    EXPECT_TRUE(cover.overflow);
    EXPECT_EQ(cover.boxes.size(), 161u);  // the 161st box sets the flag and stays
    expectBox(cover.bounds, 0, 0, 0, 39, 0, 19);
    const ShapeRef shape = buildVoxelShape(grid.view(), false, kObjectBoxLimit);
    EXPECT_EQ(shapeBoxCount(shape), 1);
    EXPECT_NEAR(shapeMassProperties(shape).mass, 4.0f * 0.1f * 2.0f * 1000.0f, 0.1f);
}

TEST(VoxelShape, CentreOfMassMovesToTheGridCentreOnlyWhenAsked) {
    // Symmetric about the centre: no offset either way.
    TestGrid ring(5, 1, 5, 0.1f);
    ring.fill([](int x, int, int z) { return x == 0 || x == 4 || z == 0 || z == 4; });
    EXPECT_NEAR(glm::length(shapeCentreOfMass(buildVoxelShape(ring.view(), true, kObjectBoxLimit))), 0.0f, 1e-6f);
    EXPECT_NEAR(glm::length(shapeCentreOfMass(buildVoxelShape(ring.view(), false, kObjectBoxLimit))), 0.0f, 1e-6f);

    // Solid only in its +x half: the mass sits at +x/4 unless moved.
    TestGrid half(8, 2, 2, 0.1f);
    half.fill([](int x, int, int) { return x >= 4; });
    const ShapeRef natural = buildVoxelShape(half.view(), false, kObjectBoxLimit);
    const ShapeRef centred = buildVoxelShape(half.view(), true, kObjectBoxLimit);
    EXPECT_NEAR(shapeCentreOfMass(natural).x, 0.2f, 1e-6f);
    EXPECT_NEAR(glm::length(shapeCentreOfMass(centred)), 0.0f, 1e-6f);
    EXPECT_NEAR(shapeMassProperties(centred).mass, shapeMassProperties(natural).mass, 1e-3f);

    // A body of it keeps its geometry where the grid puts it.
    Physics physics;
    physics.init();
    BodySpec spec;
    spec.shape = centred;
    spec.position = glm::vec3(0, 5, 0);
    const BodyId id = physics.createBody(spec);
    RayHit hit;
    ASSERT_TRUE(physics.rayCast({-1, 5, 0}, {1, 0, 0}, 3.0f, hit, BodyFilter(), RayMask::Everything));
    EXPECT_EQ(hit.bodyId, id);
    EXPECT_NEAR(hit.point.x, 0.0f, 1e-5f);  // the solid half starts at the grid centre
    EXPECT_NEAR(glm::length(physics.centerOfMassPosition(id) - glm::vec3(0, 5, 0)), 0.0f, 1e-5f);
    physics.shutdown();
}

TEST(VoxelShape, TerrainBlockViewReadsTheSameVoxelsAsAModel) {
    // A dense 1-byte grid 64 × 8 × 48 (index x + gx·(z + gz·y)); compare its
    // block (32..63, 0..7, 16..47) with the same voxels copied into a model.
    const int gx = 64, gy = 8, gz = 48;
    std::vector<uint8_t> terrain(static_cast<size_t>(gx) * gy * gz);
    auto pattern = [](int x, int y, int z) { return y <= (x * 3 + z * 5) % 7 ? uint8_t(13) : uint8_t(0); };
    for (int y = 0; y < gy; ++y)
        for (int z = 0; z < gz; ++z)
            for (int x = 0; x < gx; ++x) terrain[x + gx * (z + gz * y)] = pattern(x, y, z);
    TestGrid model(32, 8, 32, 0.25f);
    model.fill([&](int x, int y, int z) { return pattern(x + 32, y, z + 16) != 0; });

    VoxelCover fromTerrain, fromModel;
    coverVoxels(VoxelGridView::ofTerrainBlock(terrain.data(), gx, gz, 32, 0, 16, 32, 8, 32, 0.25f), kNoBoxLimit, fromTerrain);
    coverVoxels(model.view(), kNoBoxLimit, fromModel);
    ASSERT_EQ(fromTerrain.boxes.size(), fromModel.boxes.size());
    for (size_t i = 0; i < fromModel.boxes.size(); ++i) {
        const VoxelBox& a = fromTerrain.boxes[i];
        const VoxelBox& b = fromModel.boxes[i];
        EXPECT_TRUE(a.x0 == b.x0 && a.y0 == b.y0 && a.z0 == b.z0 && a.x1 == b.x1 && a.y1 == b.y1 && a.z1 == b.z1) << i;
    }
    // Every solid voxel is covered exactly once.
    std::vector<int> covered(static_cast<size_t>(32) * 8 * 32, 0);
    for (const VoxelBox& b : fromModel.boxes)
        for (int z = b.z0; z <= b.z1; ++z)
            for (int y = b.y0; y <= b.y1; ++y)
                for (int x = b.x0; x <= b.x1; ++x) ++covered[x + 32 * (y + 8 * z)];
    for (int z = 0; z < 32; ++z)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_EQ(covered[x + 32 * (y + 8 * z)], pattern(x + 32, y, z + 16) ? 1 : 0) << x << "," << y << "," << z;
}

namespace {

// The greedy cover written the plain way (every test a fresh look at the grid,
// a separate visited array): what the cover must give, box for box.
VoxelCover plainCover(const VoxelGridView& grid, int boxLimit) {
    VoxelCover out;
    const int nx = grid.nx, ny = grid.ny, nz = grid.nz;
    std::vector<uint8_t> seen(static_cast<size_t>(nx) * ny * nz, 0);
    auto visited = [&](int x, int y, int z) -> uint8_t& { return seen[x + static_cast<size_t>(nx) * (y + static_cast<size_t>(ny) * z)]; };
    auto open = [&](int x, int y, int z) { return grid.solid(x, y, z) && !visited(x, y, z); };
    int lo[3] = {1 << 30, 1 << 30, 1 << 30}, hi[3] = {-(1 << 30), -(1 << 30), -(1 << 30)};
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) {
                if (!grid.solid(x, y, z)) continue;
                lo[0] = std::min(lo[0], x), hi[0] = std::max(hi[0], x);
                lo[1] = std::min(lo[1], y), hi[1] = std::max(hi[1], y);
                lo[2] = std::min(lo[2], z), hi[2] = std::max(hi[2], z);
                if (visited(x, y, z) || out.overflow) continue;
                int x1 = x, y1 = y, z1 = z;
                while (x1 + 1 < nx && open(x1 + 1, y, z)) ++x1;
                for (bool grow = true; grow && y1 + 1 < ny;) {
                    for (int i = x; i <= x1 && grow; ++i) grow = open(i, y1 + 1, z);
                    if (grow) ++y1;
                }
                for (bool grow = true; grow && z1 + 1 < nz;) {
                    for (int j = y; j <= y1 && grow; ++j)
                        for (int i = x; i <= x1 && grow; ++i) grow = open(i, j, z1 + 1);
                    if (grow) ++z1;
                }
                for (int k = z; k <= z1; ++k)
                    for (int j = y; j <= y1; ++j)
                        for (int i = x; i <= x1; ++i) visited(i, j, k) = 1;
                out.boxes.push_back(VoxelBox{x, y, z, x1, y1, z1});
                if (static_cast<int>(out.boxes.size()) > boxLimit) out.overflow = true;
            }
    if (hi[0] >= lo[0]) out.bounds = VoxelBox{lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]};
    return out;
}

bool sameBox(const VoxelBox& a, const VoxelBox& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.z0 == b.z0 && a.x1 == b.x1 && a.y1 == b.y1 && a.z1 == b.z1;
}

}  // namespace

TEST(VoxelShape, CoverMatchesThePlainGreedyOnRandomGrids) {
    struct Case {
        int nx, ny, nz;
        float fill;      // chance of a solid voxel
        int boxLimit;
        bool terrain;    // read as a block of a bigger 1-byte grid
    };
    const Case cases[] = {
        {1, 1, 1, 1.0f, kObjectBoxLimit, false}, {5, 1, 1, 0.5f, kObjectBoxLimit, false},
        {8, 8, 8, 0.0f, kObjectBoxLimit, false}, {8, 8, 8, 0.95f, kObjectBoxLimit, false},
        {12, 20, 7, 0.6f, kNoBoxLimit, false},   {12, 20, 7, 0.6f, 10, false},
        {16, 16, 16, 0.3f, kObjectBoxLimit, false}, {16, 8, 16, 0.8f, kNoBoxLimit, true},
        {16, 8, 16, 0.5f, 5, true},              {3, 9, 2, 0.7f, 0, false},
        // Terrain rows read eight bytes at a time: widths that leave a tail,
        // sparse rows that are skipped in long stretches.
        {21, 6, 5, 0.6f, kNoBoxLimit, true},     {37, 4, 3, 0.15f, kNoBoxLimit, true},
        {13, 5, 9, 0.9f, kNoBoxLimit, true},
        // Long runs and wide boxes: runs, rows and layers grow eight flags at a time.
        {70, 6, 5, 0.97f, kNoBoxLimit, true},    {41, 9, 4, 1.0f, kNoBoxLimit, true},
        {33, 3, 3, 0.97f, 10, false},
    };
    // Any nonzero byte is solid, the top bit alone too.
    const uint8_t kSolid[] = {1, 5, 0x80, 0xFF, 13};
    uint32_t state = 12345u;
    auto next = [&]() {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / 16777216.0f;
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 5; ++round) {
            // Solid cells come in short runs along x, so boxes grow in all three ways.
            std::vector<uint8_t> terrain;
            TestGrid model(c.nx, c.ny, c.nz, 0.1f);
            VoxelGridView view;
            const int gx = c.nx + 3, gz = c.nz + 2, gy = c.ny + 1;
            if (c.terrain) terrain.assign(static_cast<size_t>(gx) * gy * gz, 7);
            for (int z = 0; z < c.nz; ++z)
                for (int y = 0; y < c.ny; ++y) {
                    bool solid = next() < c.fill;
                    for (int x = 0; x < c.nx; ++x) {
                        if (next() < 0.3f) solid = next() < c.fill;
                        const uint8_t m = solid ? kSolid[(x + y) % 5] : uint8_t(0);
                        if (c.terrain) terrain[(x + 2) + gx * ((z + 1) + gz * (y + 1))] = m;
                        else model.set(x, y, z, m);
                    }
                }
            view = c.terrain ? VoxelGridView::ofTerrainBlock(terrain.data(), gx, gz, 2, 1, 1, c.nx, c.ny, c.nz, 0.1f)
                             : model.view();
            const VoxelCover expected = plainCover(view, c.boxLimit);
            VoxelCover got;
            got.overflow = !expected.overflow;  // left over from a previous call
            coverVoxels(view, c.boxLimit, got);
            SCOPED_TRACE(::testing::Message() << c.nx << "x" << c.ny << "x" << c.nz << " fill " << c.fill << " limit "
                                              << c.boxLimit << (c.terrain ? " terrain" : " model") << " round " << round);
            EXPECT_EQ(got.overflow, expected.overflow);
            EXPECT_TRUE(sameBox(got.bounds, expected.bounds));
            ASSERT_EQ(got.boxes.size(), expected.boxes.size());
            for (size_t i = 0; i < got.boxes.size(); ++i) EXPECT_TRUE(sameBox(got.boxes[i], expected.boxes[i])) << i;
        }
    }
}

// A shape's boxes of one size share one library box (terrain chunks hold
// thousands of boxes in a few dozen sizes): each size gets its box where it
// first comes, a zero of either sign is one size, and any number of sizes fits.
TEST(VoxelShape, BoxesOfOneSizeShareOneLibraryBox) {
    struct Case {
        const char* name;
        std::vector<glm::vec3> sizes;
    };
    std::vector<glm::vec3> many;
    for (int i = 0; i < 70; ++i) many.push_back(glm::vec3(0.05f * float(1 + i % 35), 0.05f, 0.05f + 0.05f * float(i % 35 % 2)));
    const Case cases[] = {
        {"two sizes taking turns", {glm::vec3(0.1f), glm::vec3(0.2f, 0.1f, 0.1f), glm::vec3(0.1f), glm::vec3(0.2f, 0.1f, 0.1f)}},
        {"one size in every box", {glm::vec3(0.05f), glm::vec3(0.05f), glm::vec3(0.05f)}},
        {"the same numbers in another order are another size", {glm::vec3(0.1f, 0.2f, 0.3f), glm::vec3(0.3f, 0.2f, 0.1f)}},
        {"a zero of either sign", {glm::vec3(0.1f, 0.0f, 0.1f), glm::vec3(0.1f, -0.0f, 0.1f)}},
        {"more sizes than a small table holds, each twice", many},
    };
    for (const Case& c : cases) {
        auto shape = std::make_shared<PhysicsShape>();
        for (size_t i = 0; i < c.sizes.size(); ++i)
            shape->boxes.push_back(ShapeBox{c.sizes[i], glm::vec3(float(i), 0.0f, 0.0f)});
        shape->finish();
        const auto* compound = static_cast<const btCompoundShape*>(shape->comShape);
        ASSERT_EQ(compound->getNumChildShapes(), int(c.sizes.size())) << c.name;
        std::vector<const btCollisionShape*> seen;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            const btCollisionShape* box = compound->getChildShape(int(i));
            // The box of the first earlier child of an equal size, else a new one.
            const btCollisionShape* expected = nullptr;
            for (size_t j = 0; j < i && expected == nullptr; ++j)
                if (c.sizes[j] == c.sizes[i]) expected = compound->getChildShape(int(j));
            if (expected != nullptr) {
                EXPECT_EQ(box, expected) << c.name << ", box " << i;
            } else {
                EXPECT_EQ(std::count(seen.begin(), seen.end(), box), 0) << c.name << ", box " << i;
                seen.push_back(box);
                const btVector3 half = static_cast<const btBoxShape*>(box)->getHalfExtentsWithMargin();
                EXPECT_NEAR(half.x(), c.sizes[i].x, 1e-6f) << c.name << ", box " << i;
                EXPECT_NEAR(half.y(), c.sizes[i].y, 1e-6f) << c.name << ", box " << i;
                EXPECT_NEAR(half.z(), c.sizes[i].z, 1e-6f) << c.name << ", box " << i;
            }
        }
    }
}
