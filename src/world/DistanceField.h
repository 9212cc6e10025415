// The distance field over the navigation grid that hostile people and animals
// walk down to reach the player: steps from the player's cell through walkable
// cells, four neighbours each, no diagonals. The World rebuilds it every frame
// (world/world_distance_field.cpp); the benchmark times this function alone.
#pragma once

#include <cstdint>
#include <vector>

struct NavGrid;

// Every cell to kNavUnreached, then a breadth-first search from the cell under
// (x, z) (truncated toward zero). The player's own cell is 0 whether or not it
// is walkable; off the grid nothing is reached. `queue` is scratch the caller
// keeps between calls, so a rebuild allocates nothing.
void fillDistanceField(NavGrid& grid, float x, float z, std::vector<int32_t>& queue);
