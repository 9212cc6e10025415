// The baseline the crowd benchmarks measure against: the same ragdolls (boxes,
// joints and the game's pair table) in a bare Bullet world, with no game code.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "voxel/Skeleton.h"
#include "world/Physics.h"
#include "world/WorldRules.h"

namespace bench {

// Where the i-th person of a crowd stands: rows of ten, 1.6 m apart.
inline glm::vec3 crowdPoint(int i) { return glm::vec3(-7.2f + 1.6f * float(i % 10), 0.0f, -4.0f - 1.8f * float(i / 10)); }

// Parts of one ragdoll do not touch where the game's table says they do not
// (parents and overlapping neighbours); different ragdolls always collide.
class RagdollPairs : public btOverlapFilterCallback {
public:
    explicit RagdollPairs(const GroupFilterTable& table) : table_(table) {}
    // Bullet asks this in place of its own group and mask test once the callback is installed, so
    // the answer here alone decides whether two boxes become a pair.
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        const auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
        const auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
        const int ia = oa->getUserIndex(), ib = ob->getUserIndex();
        // The ground carries -1, so it pairs with every body and never reaches the table lookup.
        if (ia < 0 || ib < 0) return true;
        // The index packs ragdoll and part as 100 * (r + 1) + i: part 5 of the third ragdoll is
        // 305, read back as group 3, part 5. This holds only while a ragdoll has at most 100
        // parts.
        return table_.canCollide(uint32_t(ia / 100), uint32_t(ia % 100), uint32_t(ib / 100), uint32_t(ib % 100));
    }

private:
    // Held by reference, so the table has to outlive this filter; RawScene declares it first for
    // that.
    const GroupFilterTable& table_;
};

// Bullet keeps raw pointers to all it is given, so member order matters: the world follows the
// parts it is built from, and destruction in reverse frees joints, then bodies, then shapes, then
// the world.
struct RawScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    GroupFilterTable table{kRagdollSubGroups};
    std::unique_ptr<RagdollPairs> pairs;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;

    explicit RawScene(int ragdolls) {
        std::vector<RagdollPartBox> rows;
        for (int i = 0; i < kSkeletonPartCount; ++i)
            rows.push_back({skeletonPart(i).parent, glm::vec3(skeletonPart(i).size), skeletonPart(i).center});
        buildRagdollTable(table, rows);
        pairs = std::make_unique<RagdollPairs>(table);
        // Installed before any body is added, because adding one can already create pairs, and
        // those would have passed without the filter.
        world.getPairCache()->setOverlapFilterCallback(pairs.get());
        world.setGravity(btVector3(0, -9.81f, 0));

        // Box shapes take half extents: this slab is 1 m thick, and its centre at -0.5 puts the
        // top at y = 0.
        auto ground = std::make_unique<btBoxShape>(btVector3(60, 0.5f, 60));
        auto groundBody = std::make_unique<btRigidBody>(0.0f, nullptr, ground.get());
        groundBody->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        groundBody->setUserIndex(-1);
        world.addRigidBody(groundBody.get());
        shapes.push_back(std::move(ground));
        bodies.push_back(std::move(groundBody));

        for (int r = 0; r < ragdolls; ++r) {
            const glm::vec3 at = crowdPoint(r) + glm::vec3(0.0f, 0.02f, 0.0f);
            std::vector<btRigidBody*> parts;
            for (int i = 0; i < kSkeletonPartCount; ++i) {
                const SkeletonPart& row = skeletonPart(i);
                const glm::vec3 half = glm::vec3(row.size) * kSkeletonUnit * 0.5f;
                auto shape = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
                btVector3 inertia;
                // Without this the inertia passed on would not match the box, and Bullet treats a
                // zero inertia as a body that cannot turn.
                shape->calculateLocalInertia(row.mass, inertia);
                btRigidBody::btRigidBodyConstructionInfo info(row.mass, nullptr, shape.get(), inertia);
                const glm::vec3 c = at + row.center * kSkeletonUnit;
                info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z));
                info.m_friction = 0.5f;
                info.m_linearDamping = 0.05f;
                info.m_angularDamping = 0.4f;
                auto body = std::make_unique<btRigidBody>(info);
                body->setUserIndex(100 * (r + 1) + i);
                body->setSleepingThresholds(0.05f, 0.05f);
                world.addRigidBody(body.get());
                parts.push_back(body.get());
                shapes.push_back(std::move(shape));
                bodies.push_back(std::move(body));
            }
            // Part 0 is the root and has no joint; every other part hangs from its parent.
            for (int i = 1; i < kSkeletonPartCount; ++i) {
                btRigidBody* a = parts[size_t(skeletonPart(i).parent)];
                btRigidBody* b = parts[size_t(i)];
                const glm::vec3 p = at + skeletonPart(i).pivot * kSkeletonUnit;
                // Twist along the bone, down for the limbs, up for the spine.
                const bool spine = i <= PartHead;
                // The cone's twist axis is the frame's x axis, the matrix's first column: (0, 1,
                // 0) for the spine, (0, -1, 0) for the limbs.
                const btMatrix3x3 basis = spine ? btMatrix3x3(0, 0, 1, 1, 0, 0, 0, 1, 0) : btMatrix3x3(0, 0, 1, -1, 0, 0, 0, -1, 0);
                const btTransform pivot(basis, btVector3(p.x, p.y, p.z));
                // One world-space pivot expressed in each body's own frame, so the joint starts
                // with no error to correct.
                auto cone = std::make_unique<btConeTwistConstraint>(*a, *b, a->getWorldTransform().inverse() * pivot,
                                                                    b->getWorldTransform().inverse() * pivot);
                // Radians: two swing limits, then the twist.
                cone->setLimit(0.8f, 0.5f, 0.3f);
                // False leaves collisions between the joined bodies to the pair table.
                world.addConstraint(cone.get(), false);
                joints.push_back(std::move(cone));
            }
        }
    }

    ~RawScene() {
        for (auto& j : joints) world.removeConstraint(j.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
};

}  // namespace bench
