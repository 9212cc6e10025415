// Moving bodies pressed into the voxel ground are put back on top of it.
//
// A light body under a heavy one (a ragdoll part or a crumb under a fallen slab
// of wall hundreds of times its mass) cannot hold the weight: the solver gives
// way a little every step, and the body sinks into the ground's boxes. Once it
// is deep inside one, the box test takes the nearest face of that box as the
// way out, and near a seam between boxes or a thin slab that face is a side or
// the bottom: the body is pushed on through the ground and falls out of the map.
//
// The grid knows where the ground is. A moving body whose centre lies in a solid
// cell, with the whole of its bounds below the top of the solid run that holds
// that cell, cannot be there by any contact: it was pushed in. It is lifted so
// that its bounds rest on that top, its downward speed dropped. A run taller than
// `kMaxSunkLift` above the centre is a wall or a hill the body is inside; that
// is left to the contacts.
#pragma once

class Physics;
class Terrain;

constexpr float kMaxSunkLift = 2.0f;  // m from a sunk body's centre up to the ground's top

// Lifts every awake dynamic body found sunk into the terrain's solid ground onto
// it; returns how many. Runs after each physics step.
int liftSunkBodies(Physics& physics, const Terrain& terrain);
