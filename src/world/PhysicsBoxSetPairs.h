// Contacts between two compounds of boxes (a falling fragment on a terrain
// chunk, fragments on each other), done box against box with one short list of
// contact points per direction instead of one per pair of boxes.
//
// The library's compound-against-compound algorithm walks both child trees,
// keeps a table of child pairs with an algorithm and a manifold for each, and
// hands the solver every point of every touching pair: a fragment of thirty
// boxes lying on a floor is dozens of manifolds and a hundred points, all solved
// every step. Here the compound with fewer boxes is walked; each of its boxes
// finds the other's boxes near it through the other's child tree (the list kept
// from step to step while the box stays near, world/PhysicsNearLeaves.h), and the box
// test's points go into one manifold per direction of the contact normal (its
// largest axis and sign in the world): a body lying flat holds four points on
// its support, one in a corner four on the floor and four on the wall. The
// manifolds' own upkeep (matching points from step to step, keeping the four
// that span the most area, dropping those that drifted apart) is the library's.
// Neighbouring boxes of the walked set meet the same boxes of the other set, so
// a pass places each of those in the world once (a small table per thread) and
// takes each box's half extents with margin once.
//
// A compound wrapping one compound (the turn of a dynamic body into its
// principal axes) is looked through. Pairs where either side is not a compound
// of boxes with a child tree keep the library's algorithm.
// Included only by the wrapper's own .cpp files in src/world/.
#pragma once

#include <btBulletCollisionCommon.h>

// The mark (user index 2) of a library compound whose children are all boxes
// and which has a child tree; set where the wrapper builds its shapes.
constexpr int kBoxSetCompoundMark = 0x42B5;

// Registers the algorithm for compound-against-compound pairs on the
// dispatcher. The create function is process-wide and stateless.
void useBoxSetPairs(btCollisionDispatcher& dispatcher);
// Puts the configuration's own algorithm back for those pairs (tests compare).
void useLibraryBoxSetPairs(btCollisionDispatcher& dispatcher, btCollisionConfiguration& configuration);
