// The wavy water surface: the one wave height every floating thing reads (the
// boats' buoyancy samples, later the seaplane's floats and spawn).
#pragma once

#include <glm/vec3.hpp>

class Water;

// The surface over the point at `time` (the World clock): level plus two slow
// crossing swells, 10 cm high on the open sea and 2 cm on a lake. False while
// the water is inactive or over a dry cell.
bool waterSurfaceHeightAt(const Water& water, const glm::vec3& point, float time, float& height);
