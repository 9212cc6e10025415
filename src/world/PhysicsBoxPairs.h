// Contacts between two boxes, with two ways out before the library's box test.
//
// Most box pairs the broad phase hands on are not touching: debris chunks lying
// in a heap overlap in their bounds but not in their boxes. And a person's
// kinematic parts meet other kinematic parts and the static ground every step,
// yet a pair of bodies that are both static or kinematic never reaches the
// solver, so the points the library works out for it are read by nobody.
//
// This algorithm is the library's box-box algorithm (the same manifold, made and
// freed at the same moments) with two exits in front of its test:
//  - both bodies static or kinematic: no test at all, the manifold stays empty.
//    A body changes motion type only by leaving and re-entering the world, which
//    drops its pairs, so such a pair never turns into one the solver sees;
//  - the boxes clearly apart along a face axis of either box (by more than the
//    rounding of the test could explain): the library's test would find them
//    apart and add no point, so only its refresh of the points already held is
//    done, exactly as the library does it.
// Every other pair runs the library's test. The solver gets the same manifolds
// with the same points in the same order.
//
// The world's pairs reach the algorithm through the game's near callback
// (`gameNearCallback`), which is the library's own with one addition: a pair
// remembers whether its manifolds held a point after its algorithm's last pass
// (for pairs of bodies that join islands). Most box pairs the broad phase keeps
// are empty and clearly apart step after step (a heap of debris), and for such
// a pair the two exits above are taken from the bodies alone, without reading
// the algorithm or its manifold: the refresh of an empty manifold does nothing.
// The islands read the same mark instead of the manifolds' points.
// Included only by the wrapper's own .cpp files in src/world/.
#pragma once

#include <btBulletCollisionCommon.h>

// The library's near callback (the same calls in the same order for every pair)
// with the mark and the cheaper way through for box pairs described above. Set
// on the world's dispatcher.
void gameNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

// What the near callback keeps in a pair (a field the library leaves alone):
// whether the mark is set, whether the pair's manifolds held a point after the
// algorithm's last pass, and whether the algorithm is this box-box algorithm,
// whose mark is always set. Written when the near callback makes the pair's
// algorithm and after each pass of it; meaningful while the pair has an
// algorithm (the library frees one only by clearing the pair's pointer, and
// only an algorithm's own pass changes its manifolds).
constexpr int kPairMarked = 1;
constexpr int kPairHolds = 2;
constexpr int kQuickBoxPair = 4;
// 1 when the pair's manifolds hold a point, 0 when they hold none, -1 when the
// pair has no mark (or no algorithm) and its manifolds must be asked.
inline int pairHoldsMark(const btBroadphasePair& pair) {
    if (pair.m_algorithm == nullptr || (pair.m_internalTmpValue & kPairMarked) == 0) return -1;
    return (pair.m_internalTmpValue & kPairHolds) != 0 ? 1 : 0;
}

// Whether the algorithm is this box-box algorithm (the dispatcher's for box
// pairs unless a test put the library's back).
bool isQuickBoxAlgorithm(const btCollisionAlgorithm* algorithm);
// `processCollision` of this box-box algorithm, for a manifold known to hold a
// point (`holds`) or none; answers whether it holds one afterwards. With nothing
// held, boxes both static or kinematic or clearly apart are left without a read
// of the algorithm or its manifold. (For the children of a compound pair.)
bool collideQuickBoxes(btCollisionAlgorithm* algorithm, const btCollisionObjectWrapper* body0,
                       const btCollisionObjectWrapper* body1, const btDispatcherInfo& info, btManifoldResult* resultOut,
                       bool holds);

// Registers the algorithm for box-box contact pairs on the dispatcher. The create
// function is process-wide and stateless.
void useQuickBoxPairs(btCollisionDispatcher& dispatcher);
// Puts the configuration's own algorithm back for those pairs (tests compare).
void useLibraryBoxPairs(btCollisionDispatcher& dispatcher, btCollisionConfiguration& configuration);
// True when the face axes of the boxes prove them apart with room to spare: a
// box test in single precision finds no overlap. Boxes are given by their half
// extents with margin and their world transforms. (Exposed for tests.)
bool boxesClearlyApart(const btVector3& halfA, const btTransform& a, const btVector3& halfB, const btTransform& b);
// The box's half extents with its margin, as `getHalfExtentsWithMargin` gives
// them, asking the (virtual) margin once instead of three times.
inline btVector3 halfWithMargin(const btBoxShape& box) {
    const btScalar margin = box.getMargin();
    return box.getHalfExtentsWithoutMargin() + btVector3(margin, margin, margin);
}
