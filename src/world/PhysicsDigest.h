// A digest of the physics state, for checking that two runs stepped alike.
#pragma once

#include <cstdint>

class Physics;

// Every live body's slot, transform and velocities, bit for bit (FNV-1a over the
// raw values): two runs that stepped the same way answer the same number.
uint64_t physicsStateHash(const Physics& physics);
