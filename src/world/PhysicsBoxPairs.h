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
// Included only by the wrapper's own .cpp files in src/world/.
#pragma once

#include <btBulletCollisionCommon.h>

// Registers the algorithm for box-box contact pairs on the dispatcher. The create
// function is process-wide and stateless.
void useQuickBoxPairs(btCollisionDispatcher& dispatcher);
// Puts the configuration's own algorithm back for those pairs (tests compare).
void useLibraryBoxPairs(btCollisionDispatcher& dispatcher, btCollisionConfiguration& configuration);
// True when the face axes of the boxes prove them apart with room to spare: a
// box test in single precision finds no overlap. Boxes are given by their half
// extents with margin and their world transforms. (Exposed for tests.)
bool boxesClearlyApart(const btVector3& halfA, const btTransform& a, const btVector3& halfB, const btTransform& b);
