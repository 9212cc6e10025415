// Reuse of a headless full chunk build.
//
// A headless Terrain (no GL context: meshes keep only their index count and
// size) whose full rebuild of freshly laid out chunks finds its grid, voxel for
// voxel, among the last few such builds of the program takes the mesh summaries
// and collision shapes of that build instead of meshing and covering the grid
// again. Programs that set the same
// small map up many times (the unit tests' flat map above all) pay for it once.
// The chunks get the same records, and their bodies are made in the same order
// from shapes equal box for box, so nothing after the build can tell the two
// ways apart. Games with a window never take this path.
//
// Main thread only.
#pragma once

// On by default. Off, every full rebuild meshes and covers the grid anew (the
// tests that compare the two ways turn it off).
void setChunkBuildReuse(bool on);
bool chunkBuildReuse();
