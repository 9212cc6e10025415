// The World's first map, and the test runs that never look at it.
//
// World::init ends by building the map of `scenario.mapKind` (the hills on a
// player's start). A test run whose start builds another map before its first
// frame would throw that one away unseen, at a fifth of a short run's cost. Such
// a caller sets the map kind to "none" before init: init then builds no map, the
// start's new game builds the only one, and a start that built none after all
// asks for the first map afterwards.
//
//   leaveFirstMapUnbuilt(world);
//   world.init(renderer);
//   ... world.newGame(kind, waves) ...
//   buildFirstMapIfPending(world);
#pragma once

class World;

// The map kind of a World that holds no map yet.
inline constexpr int kNoMapKind = -1;

// Before World::init: init leaves the first map to the caller's next step.
void leaveFirstMapUnbuilt(World& world);
// No map has been built since init left the first one unbuilt.
bool firstMapPending(const World& world);
// Builds the first map (the hills) when it is still pending; else does nothing.
void buildFirstMapIfPending(World& world);
