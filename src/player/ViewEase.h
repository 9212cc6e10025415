// The eye's offset easing away after boarding a seat (the plane's cockpit, the
// submarine's helm): the eye starts where it stood and slides into the seat.
//
// An offset eased by a factor every frame is taken as zero once it is below the
// smallest normal float. Multiplying by the ease rounds the last few subnormal
// steps back up, so left alone it would never reach zero, and every sum and
// product with a subnormal takes the processor's slow path, frame after frame.
#pragma once
#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/vec3.hpp>

inline float settledToZero(float x) { return std::fabs(x) < std::numeric_limits<float>::min() ? 0.0f : x; }

// The view offset after a frame of dt: eight times its length a second is taken
// off, and what is left below the normal floats goes.
inline void easeViewOffset(glm::vec3& offset, float dt) {
    offset *= std::max(1.0f - 8.0f * dt, 0.0f);
    offset = glm::vec3(settledToZero(offset.x), settledToZero(offset.y), settledToZero(offset.z));
}
