// The World's map document: the custom map (kind 14) is built from it, the map
// editor edits it and the scripts read and replace it.
//
// The World reaches its document through `mapDoc(world)`: one record per
// World, made on first use and dropped when the World shuts down. (The record
// joins the World's own members, and these services become members, with the
// next batched change of world/World.h.) Main thread only.
#pragma once

#include "editors/maps/MapDoc.h"

class World;

MapDoc& mapDoc(World& world);
const MapDoc& mapDoc(const World& world);
void setMapDoc(World& world, const MapDoc& document);
void dropMapDoc(const World& world);

// The custom map: the document's terrain with its chunks meshed, the map's
// extent and player start, then (unless the editor is open) its crates,
// barrels, cars, lamp lights and people.
void buildCustomMapFromDoc(World& world);
