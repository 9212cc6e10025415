// The region an earthquake stage queues for the structural re-check: the whole
// grid of a fixed map; on a streamed map only the resident ring of columns
// around the player (the rest of the world is not in memory, and a dense copy of
// the whole nominal grid would not fit).
#pragma once

#include "destruction/Structures.h"
#include "terrain/Terrain.h"

StructureRegion quakeStageRegion(const Terrain& terrain);
