// The streamed city's roof spots: where police marksmen may post. The city keeps
// in the terrain's `roofSpots` the roofs of its resident columns, renewed by
// every recentring of the ring, so a roof in the list always stands there.
#pragma once

class Terrain;

// Replaces `roofSpots` with the roofs of the city blocks whose columns are
// resident now; nothing on a map without city blocks.
void listResidentCityRoofs(Terrain& t);
