// Battle benchmarks, in one run so the ratio holds on one machine:
//
//   BM_RawBulletRagdolls90  the baseline straight on the library: 90 ragdolls of
//                           the skeleton's fourteen boxes and masses, 13
//                           cone-twist joints each, no motors, on a ground box;
//                           the mean step(1/60) over 10 s of falling and settling.
//   BM_WarFrame             a headless World in the war (map kind 15): after 10 s
//                           of battle (both armies kept at forty with their
//                           riders), the mean World::update of one sub-step over
//                           2 s. Counters: the people step, the physics step and
//                           the rest of the frame outside the sub-step (the
//                           structure re-checks, blood, kills and the mode) in
//                           ms per frame, the sub-steps per frame, people and objects.
//   BM_TrenchFrame          the same on the trench battle by day (map kind 16).
//
// Target: the war's frame within three times the baseline.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <vector>

#include "render/Renderer.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "world/FrameProfiler.h"
#include "world/World.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kStep = 1.0f / 60.0f;
constexpr int kRagdolls = 90;
constexpr int kBattleWarmUp = 600;  // 10 s
constexpr int kMeasured = 120;      // 2 s

// ---------------------------------------------------------------------------
// The baseline on the library alone
// ---------------------------------------------------------------------------
glm::vec3 rowPoint(int i) { return glm::vec3(-7.2f + 1.6f * float(i % 10), 0.0f, -4.0f - 1.8f * float(i / 10)); }

// Parts of one ragdoll do not touch where the game's table says they do not;
// different ragdolls always collide.
class RagdollPairs : public btOverlapFilterCallback {
public:
    explicit RagdollPairs(const GroupFilterTable& table) : table_(table) {}
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        const auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
        const auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
        const int ia = oa->getUserIndex(), ib = ob->getUserIndex();
        if (ia < 0 || ib < 0) return true;
        return table_.canCollide(uint32_t(ia / 100), uint32_t(ia % 100), uint32_t(ib / 100), uint32_t(ib % 100));
    }

private:
    const GroupFilterTable& table_;
};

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
        world.getPairCache()->setOverlapFilterCallback(pairs.get());
        world.setGravity(btVector3(0, -9.81f, 0));

        auto ground = std::make_unique<btBoxShape>(btVector3(60, 0.5f, 60));
        auto groundBody = std::make_unique<btRigidBody>(0.0f, nullptr, ground.get());
        groundBody->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        groundBody->setUserIndex(-1);
        world.addRigidBody(groundBody.get());
        shapes.push_back(std::move(ground));
        bodies.push_back(std::move(groundBody));

        for (int r = 0; r < ragdolls; ++r) {
            const glm::vec3 at = rowPoint(r) + glm::vec3(0.0f, 0.02f, 0.0f);
            std::vector<btRigidBody*> parts;
            for (int i = 0; i < kSkeletonPartCount; ++i) {
                const SkeletonPart& row = skeletonPart(i);
                const glm::vec3 half = glm::vec3(row.size) * kSkeletonUnit * 0.5f;
                auto shape = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
                btVector3 inertia;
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
            for (int i = 1; i < kSkeletonPartCount; ++i) {
                btRigidBody* a = parts[size_t(skeletonPart(i).parent)];
                btRigidBody* b = parts[size_t(i)];
                const glm::vec3 p = at + skeletonPart(i).pivot * kSkeletonUnit;
                const bool spine = i <= PartHead;
                const btMatrix3x3 basis =
                    spine ? btMatrix3x3(0, 0, 1, 1, 0, 0, 0, 1, 0) : btMatrix3x3(0, 0, 1, -1, 0, 0, 0, -1, 0);
                const btTransform pivot(basis, btVector3(p.x, p.y, p.z));
                auto cone = std::make_unique<btConeTwistConstraint>(*a, *b, a->getWorldTransform().inverse() * pivot,
                                                                    b->getWorldTransform().inverse() * pivot);
                cone->setLimit(0.8f, 0.5f, 0.3f);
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

void BM_RawBulletRagdolls90(benchmark::State& state) {
    constexpr int kSteps = 600;
    for (auto _ : state) {
        RawScene scene(kRagdolls);
        const auto start = Clock::now();
        for (int i = 0; i < kSteps; ++i) scene.world.stepSimulation(kStep, 0, kStep);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count() / kSteps);
    }
}

// ---------------------------------------------------------------------------
// The battles on a headless World
// ---------------------------------------------------------------------------
void runBattle(benchmark::State& state, int kind) {
    Renderer renderer;
    World world;
    world.scenario.mapKind = 2;
    world.init(renderer);
    const PlayerInput input;
    for (auto _ : state) {
        rng() = kGameRandomStart;
        world.newGame(kind, false);
        world.selfTest.playerInvulnerable = true;
        for (int i = 0; i < kBattleWarmUp; ++i) world.update(kStep, input);
        resetProfile();
        world.selfTest.peopleUpdateMs = 0.0;
        world.selfTest.peopleUpdateSteps = 0;
        const auto start = Clock::now();
        for (int i = 0; i < kMeasured; ++i) world.update(kStep, input);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds / kMeasured);
        const double n = kMeasured;
        state.counters["people_ms"] = world.selfTest.peopleUpdateMs / n;
        state.counters["physics_ms"] = profileTotals[kProfilePhysics] / n;
        state.counters["substep_ms"] = profileTotals[kProfileFixedStep] / n;
        state.counters["outside_substep_ms"] =
            (profileTotals[kProfileUpdate] - profileTotals[kProfileFixedStep] - profileTotals[kProfileTerrain]) / n;
        state.counters["substeps"] = double(fixedStepCount) / n;
        state.counters["alive"] = world.livingPeopleCount();
        state.counters["people"] = double(world.people.list.size());
        state.counters["objects"] = double(world.objects.size());
    }
    world.shutdown();
}

void BM_WarFrame(benchmark::State& state) { runBattle(state, 15); }
void BM_TrenchFrame(benchmark::State& state) { runBattle(state, 16); }

}  // namespace

BENCHMARK(BM_RawBulletRagdolls90)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WarFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TrenchFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
