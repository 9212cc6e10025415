// Rest by drift: for light bodies that jitter in place.
//
// A light body pressed under one a few hundred times heavier (a dead man's
// forearm under a fallen slab of floor) is pushed back and forth by the solver
// at up to a metre a second and never drops below any resting speed, though it
// goes nowhere. Judged by its speed it keeps everything it touches awake for
// good. Such a body may rest by where it is instead: while its centre of mass
// stays within `drift` metres, and its turn within `turn` radians, of where its
// rest began, it counts as resting whatever its speed. Once it leaves that
// neighbourhood its rest begins again where it now is, and its rest time
// starts again from zero unless it is below its resting speeds (a body that
// creeps with a settling heap rests as it would by its speeds alone).
//
// The rule works on a body with its own time before sleep
// (Physics::setTimeBeforeSleep): it rests that long within the drift, then
// sleeps with everything it touches when none of them is still moving, and
// wakes as such a body does (a hit, a push, the ground under it changed).
#pragma once

#include "world/Physics.h"

// Drift 0 (every body's start) puts the speeds back in charge; the rest begins
// where the body is now.
void setRestDrift(Physics& physics, BodyId id, float drift, float turn);
// The same with the turn bounded by the body's size: no point of its shape's
// bounding sphere goes more than about `drift` from where it was, however the
// body turns, so a long slab may turn less than a crumb (but at least `minTurn`).
void setRestDriftOfSize(Physics& physics, BodyId id, float drift, float minTurn);
float restDrift(const Physics& physics, BodyId id);  // 0 when stale

// Friction anchors for a heavy piece: while a contact's friction stays inside
// its cone the library keeps the point where it first touched, and the
// friction rows pull the body back to it, instead of the point moving with the
// body each step and the friction only slowing the slide it lets through. A
// slab on a heap so anchored does not creep down it. (Not for crumbs: their
// kept points held them, and the islands they touch, awake.)
void anchorFriction(Physics& physics, BodyId id, bool on);
