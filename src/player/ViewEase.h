// The eye's offset easing away after boarding a seat (the plane's cockpit, the
// submarine's helm, a vehicle's driver's seat) and the body's own view offset:
// the eye starts where it stood and slides into place.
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

// A view offset scaled by the frame's ease factor, what is left below the
// normal floats gone.
inline void scaleViewOffset(glm::vec3& offset, float factor) {
    offset *= factor;
    offset = glm::vec3(settledToZero(offset.x), settledToZero(offset.y), settledToZero(offset.z));
}

// The view offset after a frame of dt: eight times its length a second is taken
// off.
inline void easeViewOffset(glm::vec3& offset, float dt) { scaleViewOffset(offset, std::max(1.0f - 8.0f * dt, 0.0f)); }
