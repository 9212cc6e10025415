// STUB (replaced by the map-editor work): painting a map document's elements into
// the terrain. Until the editor's rasteriser lands a custom map is its ground only.
#include "editors/MapDoc.h"

void rasterizeMapElement(Terrain&, const MapElement&, bool) {}
