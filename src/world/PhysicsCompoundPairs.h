// Contacts between a box and a compound of boxes with a child tree (a terrain
// chunk, a voxel object's cover), done with a short list of the children in
// touch instead of one slot per child.
//
// The library's own algorithm for such a pair keeps an array as long as the
// compound has children and walks all of it twice every step (once to refresh
// the contact points, once to drop children no longer near), and fills it anew
// when the pair is made. A terrain chunk has hundreds to thousands of boxes, and
// a floor littered with debris chunks is hundreds of such pairs, each touching
// one or two boxes. This algorithm keeps only the children that have a contact
// algorithm, in ascending child order, and does exactly what the library's does
// in exactly its order: the same children are found through the compound's tree,
// their algorithms are made, refreshed and freed in the same sequence, so the
// contact manifolds, and with them the solver's results, are the same. The
// children near the box are kept from step to step (world/PhysicsNearLeaves.h)
// and are the ones the tree's walk would find, in its order.
//
// A child whose algorithm is a box-box one (a box of the compound against the
// box) keeps that algorithm's manifold and whether it held a point: an empty one
// has nothing to refresh, and the game's box-box algorithm skips it without a
// read while the boxes stay clearly apart (world/PhysicsBoxPairs.h). A child
// that passed the bounds test this step keeps its algorithm without the test
// being worked out a second time for the drop of far children.
//
// Compounds without a child tree keep the library's algorithm.
// Included only by the wrapper's own .cpp files in src/world/.
#pragma once

#include <btBulletCollisionCommon.h>

// Registers the algorithm for box-against-compound pairs (either order) on the
// dispatcher. The create functions are process-wide and stateless.
void useSparseCompoundPairs(btCollisionDispatcher& dispatcher);
// Puts the configuration's own algorithm back for those pairs (tests compare).
void useLibraryCompoundPairs(btCollisionDispatcher& dispatcher, btCollisionConfiguration& configuration);
