// Compounds of boxes against compounds of boxes (a fragment on a chunk of
// ground, fragments on each other): the wrapper's algorithm keeps a few points
// per contact direction where the library keeps every point of every pair of
// boxes. Over a small table of scenes, at rest and at speed, its first contacts
// must be points the library finds too, covering the same directions; nothing
// may sink through the ground over ten seconds, and what rests ends where the
// library's run rests.
#include <gtest/gtest.h>

#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <cmath>
#include <string>
#include <vector>

#include "physics_test_util.h"
#include "world/PhysicsBoxSetPairs.h"
#include "world/PhysicsInternal.h"

namespace {

constexpr float kVoxel = 0.1f;
constexpr float kFloorTop = 0.2f;  // two voxels of floor, the grid's bottom at 0

// Ground of 24 × 24 voxels: the floor, a one-voxel step over x < 10, and walls
// along x = 0 and z = 0 for the corner.
TestGrid groundGrid(bool step, bool corner) {
    TestGrid grid(24, 10, 24, kVoxel);
    grid.fill([&](int x, int y, int z) {
        if (y < 2) return true;
        if (step && x < 10 && y < 3) return true;
        return corner && (x == 0 || z == 0);
    });
    return grid;
}

BodyId addGround(Physics& physics, const TestGrid& grid) {
    BodySpec spec;
    spec.shape = buildVoxelShape(grid.view(), false, kNoBoxLimit);
    // The grid's frame is its centre: its bottom goes to y = 0, its corner to x = z = 0.
    spec.position = glm::vec3(float(grid.nx), float(grid.ny), float(grid.nz)) * (0.5f * kVoxel);
    spec.motionType = Motion::Static;
    spec.layer = Layers::NON_MOVING;
    return physics.createBody(spec);
}

// A fragment of a few boxes: an L of 5 × 3 × 4 voxels with a notch, uneven
// enough that its principal axes are not the grid's.
ShapeRef fragmentShape() {
    static TestGrid grid = [] {
        TestGrid g(5, 3, 4, kVoxel);
        g.fill([](int x, int y, int z) { return y == 0 || (x < 2 && z < 3) || (y == 1 && z == 3 && x > 2); });
        return g;
    }();
    return buildVoxelShape(grid.view(), true, kObjectBoxLimit);
}

BodyId addFragment(Physics& physics, const glm::vec3& at, const glm::quat& rotation, const glm::vec3& velocity,
                   const glm::vec3& spin) {
    BodySpec spec;
    spec.shape = fragmentShape();
    spec.position = at;
    spec.rotation = rotation;
    spec.friction = 0.8f;
    spec.layer = Layers::MOVING;
    const BodyId id = physics.createBody(spec);
    physics.setLinearVelocity(id, velocity);
    physics.setAngularVelocity(id, spin);
    return id;
}

// A contact normal pointing out of the ground (or the lower fragment) into the
// body it holds up: oriented toward the body with the larger slot.
struct Contact {
    btVector3 normal;
    float distance;
};
std::vector<Contact> contactsOf(Physics& physics) {
    std::vector<Contact> out;
    btCollisionDispatcher& dispatcher = physics.impl()->dispatcher;
    for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        const bool flip = manifold->getBody0()->getUserIndex() < manifold->getBody1()->getUserIndex();
        for (int i = 0; i < manifold->getNumContacts(); ++i) {
            const btManifoldPoint& point = manifold->getContactPoint(i);
            out.push_back({flip ? -point.m_normalWorldOnB : point.m_normalWorldOnB, point.getDistance()});
        }
    }
    return out;
}

// The lowest corner of a body's boxes in the world.
float lowestCorner(Physics& physics, BodyId id) {
    const glm::mat4 transform = physics.bodyTransform(id);
    float lowest = 1e30f;
    for (const ShapeBox& box : physics.shape(id)->boxes) {
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec3 sign(corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f, corner & 4 ? 1.0f : -1.0f);
            const glm::vec3 local = box.position + box.rotation * (sign * box.halfExtents);
            lowest = std::min(lowest, (transform * glm::vec4(local, 1.0f)).y);
        }
    }
    return lowest;
}

int directionKey(const btVector3& n) {
    const btVector3 a = n.absolute();
    const int axis = a.x() >= a.y() ? (a.x() >= a.z() ? 0 : 2) : (a.y() >= a.z() ? 1 : 2);
    return 2 * axis + (n[axis] < 0 ? 1 : 0);
}

int libraryCompoundPairs(Physics& physics) {
    btOverlappingPairCache* cache = physics.impl()->world->getPairCache();
    int count = 0;
    for (int i = 0; i < cache->getNumOverlappingPairs(); ++i) {
        const btBroadphasePair& pair = cache->getOverlappingPairArray()[i];
        if (pair.m_algorithm != nullptr && dynamic_cast<btCompoundCompoundCollisionAlgorithm*>(pair.m_algorithm))
            ++count;
    }
    return count;
}

struct Scene {
    std::string name;
    bool step = false, corner = false, stacked = false;
    glm::vec3 at{1.4f, 0.0f, 1.4f};  // x, z of the fragment; y comes from the mode
    glm::vec3 towards{0.0f};       // horizontal velocity at speed
};

struct Mode {
    std::string name;
    float drop;  // m above where it would rest
    float fall;  // m/s downward
    glm::vec3 spin;
};

TEST(PhysicsBoxSetPairs, ContactsMatchTheLibraryAndNothingSinks) {
    const Scene scenes[] = {
        {"flat ground", false, false, false, {1.4f, 0.0f, 1.4f}, {0.5f, 0.0f, 0.0f}},
        {"over the step's edge", true, false, false, {0.9f, 0.0f, 1.4f}, {0.0f, 0.0f, 0.6f}},
        {"in the corner", false, true, false, {0.35f, 0.0f, 0.35f}, {-1.5f, 0.0f, -1.5f}},
        {"two stacked", false, false, true, {1.4f, 0.0f, 1.4f}, {0.3f, 0.0f, 0.0f}},
    };
    const Mode modes[] = {
        {"at rest", 0.005f, 0.0f, glm::vec3(0.0f)},
        {"at speed", 0.6f, 4.0f, glm::vec3(3.0f, -2.0f, 5.0f)},
    };
    for (const Scene& scene : scenes) {
        for (const Mode& mode : modes) {
            SCOPED_TRACE(scene.name + ", " + mode.name);
            const bool atSpeed = mode.fall > 0.0f;
            const TestGrid grid = groundGrid(scene.step, scene.corner);
            Physics ours, library;
            ASSERT_TRUE(ours.init());
            ASSERT_TRUE(library.init());
            useLibraryBoxSetPairs(library.impl()->dispatcher, library.impl()->collisionConfig);
            std::vector<BodyId> oursIds, libraryIds;
            const float top = kFloorTop + (scene.step ? kVoxel : 0.0f);
            for (Physics* p : {&ours, &library}) {
                std::vector<BodyId>& ids = p == &ours ? oursIds : libraryIds;
                addGround(*p, grid);
                const glm::quat turn = atSpeed ? glm::quat(glm::vec3(0.4f, 0.9f, 0.2f)) : glm::quat(1, 0, 0, 0);
                const glm::vec3 velocity = atSpeed ? scene.towards + glm::vec3(0.0f, -mode.fall, 0.0f) : glm::vec3(0.0f);
                const float lowest = 1.5f * kVoxel;  // the origin is the grid's centre
                const glm::vec3 at(scene.at.x, top + lowest + mode.drop + (atSpeed ? 0.2f : 0.0f), scene.at.z);
                ids.push_back(addFragment(*p, at, turn, velocity, atSpeed ? mode.spin : glm::vec3(0.0f)));
                if (scene.stacked)
                    ids.push_back(addFragment(*p, at + glm::vec3(0.05f, 0.32f + mode.drop, 0.02f), turn, velocity, -mode.spin));
            }

            // The first step either world has contacts in: the same step in both,
            // since nothing differs before a contact.
            int first = -1;
            for (int i = 0; i < 120 && first < 0; ++i) {
                ours.step(kStep);
                library.step(kStep);
                const std::vector<Contact> a = contactsOf(ours), b = contactsOf(library);
                if (a.empty() && b.empty()) continue;
                first = i;
                ASSERT_FALSE(a.empty());
                ASSERT_FALSE(b.empty());
                EXPECT_LE(a.size(), b.size());
                std::vector<bool> keysA(6, false), keysB(6, false);
                for (const Contact& c : a) {
                    keysA[size_t(directionKey(c.normal))] = true;
                    bool found = false;
                    for (const Contact& d : b) found = found || (c.normal.dot(d.normal) > 0.9999f &&
                                                                 std::fabs(c.distance - d.distance) < 1e-4f);
                    EXPECT_TRUE(found) << "a point the library does not find, normal " << c.normal.x() << " "
                                       << c.normal.y() << " " << c.normal.z();
                }
                for (const Contact& d : b) keysB[size_t(directionKey(d.normal))] = true;
                EXPECT_EQ(keysA, keysB) << "the same directions held";
            }
            ASSERT_GE(first, 0) << "it touched down";
            EXPECT_EQ(libraryCompoundPairs(ours), 0);

            // Ten seconds: nothing sinks into the ground, penetration is worked off.
            float worstSink = 0.0f, librarySink = 0.0f;
            for (int i = first + 1; i < 600; ++i) {
                ours.step(kStep);
                library.step(kStep);
                for (BodyId id : oursIds) worstSink = std::max(worstSink, kFloorTop - lowestCorner(ours, id));
                for (BodyId id : libraryIds) librarySink = std::max(librarySink, kFloorTop - lowestCorner(library, id));
            }
            // A hard landing sinks in for a step or two, no deeper than the library lets it.
            EXPECT_LT(worstSink, std::max(0.03f, librarySink + 0.015f)) << "sank into the ground";
            EXPECT_LT(worstSink, 0.1f) << "half the floor's thickness";
            for (const Contact& c : contactsOf(ours)) EXPECT_GT(c.distance, -0.01f) << "penetration left";
            for (size_t k = 0; k < oursIds.size(); ++k) {
                const glm::vec3 a = ours.bodyPosition(oursIds[k]), b = library.bodyPosition(libraryIds[k]);
                EXPECT_GT(a.y, kFloorTop) << "on the ground";
                EXPECT_FALSE(ours.isActive(oursIds[k])) << "came to rest";
                // At rest nothing moves: both runs leave it where it was put.
                if (!atSpeed) {
                    EXPECT_LT(glm::length(a - b), 0.05f) << "rests where the library's run rests";
                }
            }
        }
    }
}

}  // namespace
