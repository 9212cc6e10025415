// The map editor's document: a named square map of a chosen size, ground and
// hour, and the list of elements (walls, slabs, roads, holes, stairs, props,
// spawn points) the terrain is rebuilt from. The custom map kind builds its
// terrain from the World's document; `makeLargeSampleMap` fills one with a
// regular town, the standard load for custom maps of growing size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "voxel/Materials.h"

class Terrain;

namespace MapElementKind {
constexpr int32_t Wall = 0;
constexpr int32_t Slab = 1;
constexpr int32_t Road = 2;
constexpr int32_t Hole = 3;
constexpr int32_t Stairs = 4;
constexpr int32_t Prop = 5;
constexpr int32_t Spawn = 6;
}  // namespace MapElementKind

// What a spawn element's key places.
namespace SpawnKey {
constexpr int32_t Player = 0;
constexpr int32_t Civilian = 1;
constexpr int32_t Zombie = 2;
constexpr int32_t Soldier = 3;
constexpr int32_t Hostile = 4;
}  // namespace SpawnKey

struct MapElement {
    int32_t kind = MapElementKind::Wall;
    glm::vec3 a{0.0f};
    glm::vec3 b{0.0f};
    float height = 2.75f;     // a slab's thickness
    float thickness = 0.25f;
    int32_t material = 0;
    int32_t key = 0;
    float yaw = 0.0f;
};

struct MapDoc {
    std::string name = "Mapa nuevo";
    float size = 80.0f;  // metres, one side of the square
    uint8_t ground = MatGrass;
    float hour = 15.5f;
    std::vector<MapElement> elements;
};

// Paints one wall, slab, road, hole or stairs into the terrain through
// setMapVoxel; `mark` for the editor's live edits, false while a map is rebuilt.
void rasterizeMapElement(Terrain& terrain, const MapElement& element, bool mark);

// A town of 9 x 7 m brick houses on 20 m plots with civilians between them,
// named "Grande", `size` metres a side. Replaces the document's contents.
MapDoc& makeLargeSampleMap(MapDoc& doc, float size);
