// A headless World on the flat test map with small built models, for the tests
// of voxel objects: blocks of one material registered as objects, people from
// the spawner, counts of what the particle system holds. The map's parked jeep
// is taken away, so the object list holds only what a test adds.
#pragma once

#include <algorithm>
#include <functional>

#include "people/people_test_support.h"
#include "terrain/IndoorMaps.h"
#include "voxel/Materials.h"

namespace objecttest {

// A block of nx × ny × nz voxels of one material and colour.
inline VoxelModel block(int nx, int ny, int nz, uint8_t material, float voxelSize = 0.05f,
                        const glm::vec3& colour = glm::vec3(0.5f, 0.4f, 0.3f)) {
    VoxelModel m;
    m.voxelSize = voxelSize;
    m.init(nx, ny, nz);
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) m.setVoxel(x, y, z, material, colour);
    return m;
}

// Empties every voxel for which `cut(x, y, z)` holds.
inline void carve(VoxelModel& m, const std::function<bool(int, int, int)>& cut) {
    for (int z = 0; z < m.nz; ++z)
        for (int y = 0; y < m.ny; ++y)
            for (int x = 0; x < m.nx; ++x)
                if (cut(x, y, z)) m.voxels[size_t(m.index(x, y, z))].material = 0;
}

}  // namespace objecttest

class ObjectWorld : public PeopleWorld {
protected:
    void SetUp() override {
        PeopleWorld::SetUp();
        while (!world->vehicles.empty()) world->removeVehicle(*world->vehicles.back());
        world->purgeRemovedObjects();
    }

    // Registers a model as the props are registered: a box of its size, in the air
    // unless told otherwise, dynamic unless static.
    VoxelObject& add(const VoxelModel& model, const glm::vec3& position = glm::vec3(0.0f, 3.0f, 0.0f),
                     bool isStatic = false, const glm::quat& rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) {
        VoxelObjectPtr object = makeVoxelObject();
        object->model = model;
        BodySpec spec;
        spec.halfExtents = glm::vec3(model.nx, model.ny, model.nz) * model.voxelSize * 0.5f;
        spec.position = position;
        spec.rotation = rotation;
        spec.motionType = isStatic ? Motion::Static : Motion::Dynamic;
        spec.layer = isStatic ? Layers::NON_MOVING : Layers::MOVING;
        VoxelObject* added = world->addObject(std::move(object), spec);
        EXPECT_NE(added, nullptr);
        return *added;
    }

    // A wooden door leaf of 0.75 × 1.9 m at 3 m ahead, hung on a hinge at its
    // left edge, as the map builder hangs one (the entry is not in the door list).
    Door hangLeaf() {
        VoxelObject& leaf = add(objecttest::block(12, 30, 2, MatWood, 1.0f / 16.0f), glm::vec3(0.0f, 1.2f, 3.0f));
        leaf.door = true;
        HingeSpec hinge;
        hinge.bodyA = leaf.body;
        hinge.point = glm::vec3(-0.4f, 1.2f, 3.0f);
        Door door;
        door.object = &leaf;
        door.body = leaf.body;
        door.hinge = world->physics.addHinge(hinge);
        door.hingePoint = hinge.point;
        return door;
    }

    bool listed(const VoxelObject& object) const {
        return std::any_of(world->objects.begin(), world->objects.end(),
                           [&](const VoxelObjectPtr& o) { return o.get() == &object; });
    }
    int bloodParticles() const {
        return int(std::count_if(world->particles.particles.begin(), world->particles.particles.end(),
                                 [](const Particle& p) { return p.blood; }));
    }
    int chunks() const { return world->particles.debrisCubeCount(); }
};
