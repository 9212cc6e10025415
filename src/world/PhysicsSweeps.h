// The sweep of a fast body through a step (world/PhysicsSweeps.cpp).
// Included only by the wrapper's own .cpp files in src/world/.
#pragma once

#include <btBulletCollisionCommon.h>

// How far clear of a box (m) a swept sphere must stay all along its path for
// the box to be left out of the sweep untested. The library's sweep reports a
// hit only once the sphere comes within a millimetre of what it meets; this is
// ten times that, far beyond the test's rounding.
constexpr btScalar kSweepClearance = btScalar(0.01);

// True when `object` is a box that a sphere of `radius` swept from `from` to
// `to` (world places of its centre) never comes within kSweepClearance of: the
// library's sweep test against it would find no hit, so it need not run.
bool sweepPassesBoxClear(const btCollisionObject& object, const btVector3& from, const btVector3& to, btScalar radius);
