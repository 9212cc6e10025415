// The region an earthquake stage queues for the structural re-check: the whole
// grid of a fixed map; on a streamed map the 4 x 4 chunk columns around the
// player's (the rest of the world is not in memory, and an analysis of even the
// resident ring would not fit).
#pragma once

#include "destruction/Structures.h"
#include "terrain/Terrain.h"

StructureRegion quakeStageRegion(const Terrain& terrain);
