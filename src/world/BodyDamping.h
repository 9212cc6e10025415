// Damping given as a rate. The physics library damps a velocity by (1 - d) per
// second (`BodySpec::linearDamping`, `angularDamping`); a body specified by a
// rate c of dv/dt = -c v needs the damping 1 - e^-c. The bodies that predate
// this keep their raw values.
#pragma once

#include <cmath>

inline float dampingFromRate(float rate) { return 1.0f - std::exp(-rate); }
