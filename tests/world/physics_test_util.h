// Small scene builders shared by the physics tests.
#pragma once

#include <vector>

#include "world/Physics.h"
#include "world/VoxelShape.h"

// Builds boxes, advances the world and makes voxel grids for tests. The box helpers fill a
// BodySpec and return createBody's id, leaving the mass at its default. stepFor advances by this
// fixed step, so its 60 and the step must change together.
constexpr float kStep = 1.0f / 60.0f;

inline BodyId addStaticBox(Physics& physics, const glm::vec3& half, const glm::vec3& position,
                           ObjectLayer layer = Layers::NON_MOVING, const glm::quat& rotation = glm::quat(1, 0, 0, 0)) {
    BodySpec spec;
    spec.halfExtents = half;
    spec.position = position;
    spec.rotation = rotation;
    spec.motionType = Motion::Static;
    spec.layer = layer;
    return physics.createBody(spec);
}

inline BodyId addDynamicBox(Physics& physics, const glm::vec3& half, const glm::vec3& position,
                            ObjectLayer layer = Layers::MOVING) {
    BodySpec spec;
    spec.halfExtents = half;
    spec.position = position;
    spec.layer = layer;
    return physics.createBody(spec);
}

inline void stepFor(Physics& physics, float seconds) {
    // The added half rounds to the nearest step, so a product just under a whole number does not
    // lose one.
    const int steps = static_cast<int>(seconds * 60.0f + 0.5f);
    for (int i = 0; i < steps; ++i) physics.step(kStep);
}

// A voxel model grid (4 bytes a voxel) filled by a predicate.
struct TestGrid {
    int nx, ny, nz;
    float size;
    std::vector<uint8_t> bytes;
    TestGrid(int x, int y, int z, float s) : nx(x), ny(y), nz(z), size(s), bytes(static_cast<size_t>(x) * y * z * 4, 0) {}
    // x runs fastest, then y, then z. In a 4 × 3 × 2 grid, voxel (1, 2, 1) is number 1 + 4 * (2 +
    // 3) = 21, at byte 84.
    void set(int x, int y, int z, uint8_t material = 1) { bytes[4 * (x + nx * (y + ny * z))] = material; }
    template <class F>
    void fill(F solid) {
        for (int z = 0; z < nz; ++z)
            for (int y = 0; y < ny; ++y)
                for (int x = 0; x < nx; ++x)
                    if (solid(x, y, z)) set(x, y, z);
    }
    VoxelGridView view() const { return VoxelGridView::ofModel(nx, ny, nz, size, bytes.data()); }
};
