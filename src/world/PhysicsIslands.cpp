// The constraint step of the game's dynamics world: joints sorted by island,
// islands handed to the solver one by one or gathered into batches.
//
// This is the library's own step, call for call: the joints are sorted by the
// same quicksort on the same keys (so equal keys end in the same order), the
// solver is prepared, every awake island goes through the island manager, and
// a batch is solved once its joints and contacts pass the solver's minimum
// batch size. What changes is how an island finds its joints. The library scans
// the whole sorted list for each island, which costs islands × joints per step:
// with many ragdoll joints between kinematic parts (island -1, never solved as
// an island) and every debris chunk an island of its own, that scan was a large
// part of the step. Here the island ids sit in a list beside the sorted joints
// and each island takes its run by a binary search.
#include <algorithm>

#include "world/PhysicsInternal.h"

namespace {

// A joint's island: its first body's, or the second's when the first belongs
// to none (a kinematic or static body).
int islandOf(const btTypedConstraint* joint) {
    const int a = joint->getRigidBodyA().getIslandTag();
    return a >= 0 ? a : joint->getRigidBodyB().getIslandTag();
}

template <class T>
T* firstOrNull(std::vector<T>& list) {
    return list.empty() ? nullptr : list.data();
}

}  // namespace

// ---------------------------------------------------------------------------
// Islands to the solver
// ---------------------------------------------------------------------------
void IslandBatchSolver::setup(btContactSolverInfo* info, btConstraintSolver* solver, btDispatcher* dispatcher,
                              btIDebugDraw* drawer, btTypedConstraint** sorted, const int* islandIds, int count) {
    info_ = info;
    solver_ = solver;
    dispatcher_ = dispatcher;
    drawer_ = drawer;
    sorted_ = sorted;
    islandIds_ = islandIds;
    count_ = count;
    bodies_.clear();
    manifolds_.clear();
    constraints_.clear();
}

void IslandBatchSolver::processIsland(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                      int numManifolds, int islandId) {
    // Islands not split: everything in one call, every joint with it.
    if (islandId < 0) {
        solver_->solveGroup(bodies, numBodies, manifolds, numManifolds, sorted_, count_, *info_, drawer_, dispatcher_);
        return;
    }

    // The island's joints: one run of the sorted list, or none.
    const auto [first, last] = std::equal_range(islandIds_, islandIds_ + count_, islandId);
    btTypedConstraint** joints = first != last ? sorted_ + (first - islandIds_) : nullptr;
    const int numJoints = static_cast<int>(last - first);

    if (info_->m_minimumSolverBatchSize <= 1) {
        solver_->solveGroup(bodies, numBodies, manifolds, numManifolds, joints, numJoints, *info_, drawer_,
                            dispatcher_);
        return;
    }
    bodies_.insert(bodies_.end(), bodies, bodies + numBodies);
    manifolds_.insert(manifolds_.end(), manifolds, manifolds + numManifolds);
    constraints_.insert(constraints_.end(), joints, joints + numJoints);
    if (static_cast<int>(constraints_.size() + manifolds_.size()) > info_->m_minimumSolverBatchSize) solveBatch();
}

void IslandBatchSolver::solveBatch() {
    solver_->solveGroup(firstOrNull(bodies_), static_cast<int>(bodies_.size()), firstOrNull(manifolds_),
                        static_cast<int>(manifolds_.size()), firstOrNull(constraints_),
                        static_cast<int>(constraints_.size()), *info_, drawer_, dispatcher_);
    bodies_.clear();
    manifolds_.clear();
    constraints_.clear();
}

// ---------------------------------------------------------------------------
// The step
// ---------------------------------------------------------------------------
void GameDynamicsWorld::solveConstraints(btContactSolverInfo& solverInfo) {
    // The library's sort compares the joints' islands alone, so sorting (island,
    // joint) records by island with the same quicksort moves them the same way.
    const int count = m_constraints.size();
    islandJoints_.resize(count);
    for (int i = 0; i < count; ++i) islandJoints_[i] = IslandJoint{islandOf(m_constraints[i]), m_constraints[i]};
    islandJoints_.quickSort([](const IslandJoint& a, const IslandJoint& b) { return a.island < b.island; });
    m_sortedConstraints.resize(count);
    sortedIslandIds_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        m_sortedConstraints[i] = islandJoints_[i].joint;
        sortedIslandIds_[static_cast<size_t>(i)] = islandJoints_[i].island;
    }

    btTypedConstraint** sorted = count > 0 ? &m_sortedConstraints[0] : nullptr;
    islandSolver_.setup(&solverInfo, m_constraintSolver, getDispatcher(), getDebugDrawer(), sorted,
                        sortedIslandIds_.data(), count);
    m_constraintSolver->prepareSolve(getNumCollisionObjects(), getDispatcher()->getNumManifolds());
    m_islandManager->buildAndProcessIslands(getDispatcher(), this, &islandSolver_);
    islandSolver_.solveBatch();
    m_constraintSolver->allSolved(solverInfo, m_debugDrawer);
}
