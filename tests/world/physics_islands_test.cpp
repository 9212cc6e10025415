// The game's constraint step against the library's own: the same scene stepped
// in a plain library world and in the game's world must give the solver the
// same calls (the same bodies, contacts and joints, in the same order, batched
// the same way) and leave every body in the same state, bit for bit, at every
// step. The scenes hold what the game's worlds hold: chains of parts joined
// like ragdolls, some parts kinematic, many small boxes each an island of its
// own, joints coming and going, parts turning dynamic, islands falling asleep
// and being woken.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "world/PhysicsInternal.h"

namespace {

constexpr float kStepTime = 1.0f / 60.0f;

// One entry per call the world makes on its solver.
using SolverCall = std::vector<int>;
enum CallKind { Prepare, Solve, Finish };

class RecordingSolver : public btSequentialImpulseConstraintSolver {
public:
    std::vector<SolverCall> calls;

    void prepareSolve(int numBodies, int numManifolds) override {
        calls.push_back({Prepare, numBodies, numManifolds});
        btSequentialImpulseConstraintSolver::prepareSolve(numBodies, numManifolds);
    }
    btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                        btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info,
                        btIDebugDraw* drawer, btDispatcher* dispatcher) override {
        SolverCall call{Solve, bodies == nullptr, manifolds == nullptr, constraints == nullptr, numBodies};
        for (int i = 0; i < numBodies; ++i) call.push_back(bodies[i]->getUserIndex());
        call.push_back(numManifolds);
        for (int i = 0; i < numManifolds; ++i) {
            call.push_back(manifolds[i]->getBody0()->getUserIndex());
            call.push_back(manifolds[i]->getBody1()->getUserIndex());
            call.push_back(manifolds[i]->getNumContacts());
        }
        call.push_back(numConstraints);
        for (int i = 0; i < numConstraints; ++i) call.push_back(constraints[i]->getUserConstraintId());
        calls.push_back(std::move(call));
        return btSequentialImpulseConstraintSolver::solveGroup(bodies, numBodies, manifolds, numManifolds, constraints,
                                                               numConstraints, info, drawer, dispatcher);
    }
    void allSolved(const btContactSolverInfo& info, btIDebugDraw* drawer) override {
        calls.push_back({Finish});
        btSequentialImpulseConstraintSolver::allSolved(info, drawer);
    }
};

struct Scene {
    const char* name;
    int chains;        // chains of parts hanging from a kinematic top (or lying free)
    int links;         // parts per chain
    int boxes;         // small free boxes on the ground
    bool gravity;      // without it nothing touches: islands are joints alone
    int batchSize;     // the solver's minimum batch
    bool splitIslands;
};

enum class Part { Kinematic, Dynamic };

// One world with the scene's bodies and joints; both worlds are built by the
// same calls in the same order.
template <class World>
struct Stage {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    RecordingSolver solver;
    World world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape groundShape{btVector3(40.0f, 0.5f, 40.0f)};
    btBoxShape linkShape{btVector3(0.08f, 0.18f, 0.08f)};
    btBoxShape boxShape{btVector3(0.12f, 0.12f, 0.12f)};
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;
    std::vector<bool> jointIn;
    std::vector<int> kinematic;              // bodies moved by hand each step
    std::vector<std::vector<int>> chainParts;

    explicit Stage(const Scene& scene) {
        world.setGravity(scene.gravity ? btVector3(0.0f, -9.81f, 0.0f) : btVector3(0.0f, 0.0f, 0.0f));
        world.getSolverInfo().m_minimumSolverBatchSize = scene.batchSize;
        world.getSimulationIslandManager()->setSplitIslands(scene.splitIslands);
        if (scene.gravity) addBody(groundShape, 0.0f, btVector3(0.0f, -0.5f, 0.0f), false);

        // Chains: all kinematic (a living figure), kinematic on top, kinematic
        // top and middle, or all dynamic (a body already down).
        for (int c = 0; c < scene.chains; ++c) {
            const btVector3 top(-6.0f + 0.9f * float(c % 14), 3.0f, -6.0f + 0.9f * float(c / 14));
            std::vector<int> parts;
            for (int l = 0; l < scene.links; ++l) {
                bool isKinematic = false;
                switch (c % 4) {
                    case 0: isKinematic = true; break;
                    case 1: isKinematic = l == 0; break;
                    case 2: isKinematic = l == 0 || l == scene.links / 2; break;
                    default: break;
                }
                // A small lean so the hanging parts swing.
                const btVector3 at = top + btVector3(0.03f * float(l), -0.38f * float(l), 0.02f * float(l % 2));
                parts.push_back(addBody(linkShape, 1.0f, at, isKinematic));
                if (l > 0) {
                    addJoint(parts[size_t(l) - 1], parts[size_t(l)], btVector3(0.0f, -0.19f, 0.0f),
                             btVector3(0.0f, 0.19f, 0.0f), l % 3);
                    // The game switches off a joint between two kinematic parts.
                    if (c % 4 == 0 && l % 2 == 0) joints.back()->setEnabled(false);
                }
            }
            chainParts.push_back(parts);
        }
        // Boxes far enough apart that each rests as an island of its own.
        for (int b = 0; b < scene.boxes; ++b) {
            const btVector3 at(-7.0f + 0.55f * float(b % 25), 0.4f + 0.05f * float(b % 3), 2.0f + 0.55f * float(b / 25));
            const int body = addBody(boxShape, 0.5f, at, false);
            if (!scene.gravity) bodies[size_t(body)]->setAngularVelocity(btVector3(0.0f, 0.3f * float(b % 4), 0.0f));
        }
    }

    ~Stage() {
        for (size_t j = 0; j < joints.size(); ++j)
            if (jointIn[j]) world.removeConstraint(joints[j].get());
        for (auto& body : bodies) world.removeRigidBody(body.get());
    }

    int addBody(btBoxShape& shape, float mass, const btVector3& at, bool isKinematic) {
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        if (mass > 0.0f && !isKinematic) shape.calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(isKinematic ? 0.0f : mass, nullptr, &shape, inertia);
        info.m_startWorldTransform.setOrigin(at);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        btRigidBody& body = *bodies.back();
        const int index = int(bodies.size()) - 1;
        body.setUserIndex(index);
        if (isKinematic) {
            body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            body.setActivationState(DISABLE_DEACTIVATION);
            kinematic.push_back(index);
        }
        world.addRigidBody(&body);
        return index;
    }

    // Kinds by `kind`: a pin, a hinge, a swing-twist cone.
    void addJoint(int a, int b, const btVector3& pivotA, const btVector3& pivotB, int kind) {
        btRigidBody& bodyA = *bodies[size_t(a)];
        btRigidBody& bodyB = *bodies[size_t(b)];
        btTransform frameA = btTransform::getIdentity();
        btTransform frameB = btTransform::getIdentity();
        frameA.setOrigin(pivotA);
        frameB.setOrigin(pivotB);
        std::unique_ptr<btTypedConstraint> joint;
        if (kind == 0) joint = std::make_unique<btPoint2PointConstraint>(bodyA, bodyB, pivotA, pivotB);
        else if (kind == 1) joint = std::make_unique<btHingeConstraint>(bodyA, bodyB, frameA, frameB);
        else {
            auto cone = std::make_unique<btConeTwistConstraint>(bodyA, bodyB, frameA, frameB);
            cone->setLimit(0.6f, 0.6f, 0.4f);
            joint = std::move(cone);
        }
        joint->setUserConstraintId(int(joints.size()));
        world.addConstraint(joint.get(), true);
        joints.push_back(std::move(joint));
        jointIn.push_back(true);
    }

    void removeJoint(size_t j) {
        world.removeConstraint(joints[j].get());
        jointIn[j] = false;
    }
    void restoreJoint(size_t j) {
        world.addConstraint(joints[j].get(), true);
        jointIn[j] = true;
    }

    // A kinematic part turned dynamic, as a knock-down does: out of the world,
    // mass back, in again.
    void makeDynamic(int index) {
        btRigidBody& body = *bodies[size_t(index)];
        world.removeRigidBody(&body);
        body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        btVector3 inertia;
        linkShape.calculateLocalInertia(1.0f, inertia);
        body.setMassProps(1.0f, inertia);
        body.updateInertiaTensor();
        body.forceActivationState(ACTIVE_TAG);
        world.addRigidBody(&body);
        std::erase(kinematic, index);
    }

    // The kinematic parts sway a little, as a walking figure's do.
    void moveKinematic(int step) {
        const float dx = 0.004f * std::sin(0.05f * float(step));
        for (int index : kinematic) {
            btTransform t = bodies[size_t(index)]->getWorldTransform();
            t.setOrigin(t.getOrigin() + btVector3(dx, 0.0f, 0.0f));
            bodies[size_t(index)]->setWorldTransform(t);
        }
    }

    // Every body's state as bits: position, turn, velocities, activation.
    std::vector<uint32_t> state() const {
        std::vector<uint32_t> out;
        auto put = [&out](const btVector3& v) {
            for (int k = 0; k < 3; ++k) {
                uint32_t bits;
                std::memcpy(&bits, &v[k], sizeof bits);
                out.push_back(bits);
            }
        };
        for (const auto& body : bodies) {
            const btTransform& t = body->getWorldTransform();
            put(t.getOrigin());
            for (int r = 0; r < 3; ++r) put(t.getBasis()[r]);
            put(body->getLinearVelocity());
            put(body->getAngularVelocity());
            out.push_back(uint32_t(body->getActivationState()));
        }
        return out;
    }
};

// What happens to both worlds before a step: joints cut and mended, boxes tied
// together into bigger islands, parts turned dynamic, sleeping boxes knocked.
template <class World>
void happen(Stage<World>& stage, int step, int boxes) {
    const size_t firstJoints = stage.chainParts.empty() ? 0 : stage.chainParts.size() * (stage.chainParts[0].size() - 1);
    if (step == 45)
        for (size_t j = 1; j < firstJoints; j += 3) stage.removeJoint(j);
    if (step == 100)
        for (size_t j = 1; j < firstJoints; j += 6) stage.restoreJoint(j);
    if (step == 130) {
        const int firstBox = int(stage.bodies.size()) - boxes;
        for (int b = 0; b + 1 < boxes; b += 9)
            stage.addJoint(firstBox + b, firstBox + b + 1, btVector3(0.28f, 0.0f, 0.0f), btVector3(-0.28f, 0.0f, 0.0f),
                           b % 3);
    }
    if (step == 160)
        for (size_t c = 1; c < stage.chainParts.size(); c += 4) stage.makeDynamic(stage.chainParts[c][0]);
    if (step == 200)
        for (size_t j = firstJoints; j < stage.joints.size(); j += 2) stage.removeJoint(j);
    if (step == 300) {
        const int firstBox = int(stage.bodies.size()) - boxes;
        for (int b = 0; b < boxes; b += 7) {
            btRigidBody& body = *stage.bodies[size_t(firstBox + b)];
            body.activate(true);
            body.applyCentralImpulse(btVector3(0.0f, 1.5f, 0.4f));
        }
    }
    stage.moveKinematic(step);
}

// Where two logs part, or "" when they agree (the whole log is too long to print).
template <class T>
std::string firstDifference(const std::vector<T>& a, const std::vector<T>& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (!(a[i] == b[i])) return "entry " + std::to_string(i) + " of " + std::to_string(n);
    if (a.size() != b.size()) return "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    return "";
}

void PrintTo(const Scene& scene, std::ostream* out) { *out << scene.name; }

class ConstraintStepMatchesLibrary : public ::testing::TestWithParam<Scene> {};

}  // namespace

TEST_P(ConstraintStepMatchesLibrary, SameSolverCallsAndSameBodiesEveryStep) {
    const Scene scene = GetParam();
    Stage<btDiscreteDynamicsWorld> plain(scene);
    Stage<GameDynamicsWorld> game(scene);
    constexpr int kSteps = 400;
    int batchedCalls = 0;   // calls that took more than one island
    int overBatch = 0;      // calls past the minimum batch
    int sleepingSteps = 0;  // steps with some boxes asleep
    for (int step = 0; step < kSteps; ++step) {
        happen(plain, step, scene.boxes);
        happen(game, step, scene.boxes);
        plain.solver.calls.clear();
        game.solver.calls.clear();
        plain.world.stepSimulation(kStepTime, 0, kStepTime);
        game.world.stepSimulation(kStepTime, 0, kStepTime);
        ASSERT_EQ(firstDifference(plain.solver.calls, game.solver.calls), "") << "solver calls at step " << step;
        // Every body has 22 entries: position, turn, velocities, activation.
        ASSERT_EQ(firstDifference(plain.state(), game.state()), "") << "bodies after step " << step;

        for (const SolverCall& call : game.solver.calls) {
            if (call[0] != Solve) continue;
            const int numBodies = call[4];
            const int numManifolds = call[size_t(5 + numBodies)];
            const int numJoints = call[size_t(6 + numBodies + 3 * numManifolds)];
            if (numManifolds + numJoints > scene.batchSize) ++overBatch;
            if (numBodies > scene.links) ++batchedCalls;
        }
        int asleep = 0;
        for (const auto& body : game.bodies) asleep += body->getActivationState() == ISLAND_SLEEPING;
        if (asleep > 0) ++sleepingSteps;
    }
    // The scene did what it is for: batches formed and passed their minimum,
    // and islands slept (and so were left out) for part of the run.
    if (scene.batchSize > 1 && scene.splitIslands) {
        EXPECT_GT(batchedCalls, 0);
        EXPECT_GT(overBatch, 0);
    }
    EXPECT_GT(sleepingSteps, 0);
}

// Figures and debris as the game has them, past the batch size; pairs that
// touch nothing, so the batch fills one joint at a time and meets its minimum
// exactly; islands solved one by one; islands not split at all.
INSTANTIATE_TEST_SUITE_P(Scenes, ConstraintStepMatchesLibrary,
                         ::testing::Values(Scene{"FiguresAndDebris", 40, 6, 150, true, 128, true},
                                           Scene{"FloatingPairs", 300, 2, 0, false, 128, true},
                                           Scene{"SmallBatches", 24, 5, 60, true, 8, true},
                                           Scene{"IslandByIsland", 24, 5, 60, true, 1, true},
                                           Scene{"IslandsNotSplit", 24, 5, 60, true, 128, false}),
                         [](const ::testing::TestParamInfo<Scene>& info) { return std::string(info.param.name); });
