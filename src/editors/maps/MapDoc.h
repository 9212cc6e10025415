// The map editor's document: a named square map of a chosen size, ground and
// hour, and the list of elements (walls, slabs, roads, holes, stairs, props,
// spawn points) the terrain is rebuilt from. The custom map kind builds its
// terrain from the World's document; `makeLargeSampleMap` fills one with a
// regular town, the standard load for custom maps of growing size.
//
// A map is a small text file ("name = ..." header lines, then one line per
// element) under "maps/" or the assets' "maps" folder. Map files come from
// players and the Workshop, so the reader trusts nothing: damaged lines are
// dropped one by one, sizes and hours clamped, and a file that is not a
// regular file or is far larger than any real map is refused.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "voxel/Materials.h"
#include "world/RecordRef.h"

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

// What a prop element's key places.
namespace PropKind {
constexpr int32_t Barrel = 0;
constexpr int32_t Crate = 1;
constexpr int32_t Car = 2;
constexpr int32_t Palm = 3;
constexpr int32_t Tree = 4;
constexpr int32_t Lamp = 5;
}  // namespace PropKind

struct MapDoc {
    std::string name = "Mapa nuevo";
    std::string path;         // last read from or saved to; never written into the file
    std::string description;  // may hold line breaks
    uint64_t workshopItem = 0;   // 0 = never published
    uint64_t workshopOwner = 0;  // Steam ID of the publisher
    float size = 80.0f;  // metres, one side of the square, 40 to 320
    uint8_t ground = MatGrass;
    float hour = 15.5f;  // 0 to 23.99
    std::vector<MapElement> elements;  // in drawing order; later ones overwrite earlier ones
    RecordLife life;  // what a `Ref<MapDoc>` held past this frame (a publish's callback) watches

    // Reads a map file. False when it cannot be opened, is not a regular file or
    // is over kMaxMapFileBytes; the document is then left as it was.
    bool load(const std::string& path);
    // Replaces the file whole; true only when every byte reached the disk.
    bool save(const std::string& path) const;
};

// Limits on what a map file may hold: elements past the 4000th are ignored,
// longer lines are skipped whole, larger files are refused. The work a file
// can cause is bounded too: the reader clamps every element to the map and
// cuts the list at the first element that would take the painted cells past
// kMapPaintFactor times the map's grid, or the faces the painted voxels can
// show past kMaxMapFaces (with one line on standard error).
constexpr size_t kMaxMapElements = 4000;
constexpr size_t kMaxMapLineBytes = 4095;
constexpr uint64_t kMaxMapFileBytes = 4u << 20;
constexpr uint64_t kMapPaintFactor = 4;
// The faces of a 320 m map's meshes and collision cost about 150 bytes each:
// three million past the ground's own keep the heaviest map a file can make
// within 300 MB of the 320 m sample town (bench/hostile_files.cpp).
constexpr uint64_t kMaxMapFaces = 3000000;

// One row of the building-material and ground tables: the voxel material, the
// word the file uses and the Spanish label the panels show.
struct MapMaterial {
    uint8_t material;
    const char* key;
    const char* label;
};
std::span<const MapMaterial> mapMaterials();  // walls, slabs and stairs (8 rows)
std::span<const MapMaterial> mapGrounds();     // grounds (6 rows)
// Searches the building materials, then the grounds: the first row with that
// word, else `fallback`.
uint8_t materialFromKey(std::string_view key, uint8_t fallback);
// The word of the first row with that material, else "brick".
const char* materialKey(uint8_t material);
const char* propKey(int32_t kind);  // kind clamped to 0..5
const char* propLabel(int32_t kind);
const char* spawnKey(int32_t kind);  // kind clamped to 0..4
const char* spawnLabel(int32_t kind);

// A map file offered in the main menu's own-map list.
struct MapListEntry {
    std::string path;
    std::string name;
    bool example = false;   // one of the example maps under the assets folder
    bool workshop = false;  // an installed Workshop map
};
// The example maps, then the player's own maps under "maps/", then the
// installed Workshop maps.
std::vector<MapListEntry> listMaps();
// Appends the installed Workshop maps (the Workshop exchange's; none until it lands).
void addWorkshopMaps(std::vector<MapListEntry>& list);
// Appends the readable map files directly inside `folder`: regular files
// ending in ".txt", in byte order of their paths. Nothing when it is not a folder.
void addMapFiles(std::vector<MapListEntry>& list, const std::string& folder, bool example);
// The player's own maps, under the working folder.
inline constexpr const char* kUserMapsFolder = "maps";
// "maps", created in the working directory when missing (a failure is ignored).
std::string mapsFolder();
// Where saving the document writes: "maps/<file name>.txt" when that is free or
// is the file the document was read from, else the first free
// "maps/<file name>_N.txt" (N from 2), so a save never replaces another map.
// Empty when no name is free.
std::string mapSavePath(const MapDoc& doc);

// The name a new map carries until the player names it; its file, "mapa_nuevo.txt",
// is made from it whatever the language.
inline constexpr const char* kNewMapName = "Mapa nuevo";
// The name a map is shown by: that default name and the example maps' names in
// the player's language, any other name as the player wrote it.
std::string shownMapName(const std::string& name, bool example = false);
// The file name stem made from the map's name: lower-case letters and digits,
// a run of anything else as one "_", at most 40 characters, "mapa" when empty.
std::string mapFileName(const MapDoc& doc);
// Removes trailing spaces, tabs, CR and LF and leading spaces and tabs.
std::string trimText(std::string_view text);

// Paints one wall, slab, road, hole or stairs into the terrain through
// setMapVoxel; `mark` for the editor's live edits, false while a map is rebuilt.
void rasterizeMapElement(Terrain& terrain, const MapElement& element, bool mark);

// The terrain grid a document of that size is built on (0.25 m voxels, 96 rows).
struct MapGrid {
    int32_t nx = 0, ny = 0, nz = 0;
    glm::vec3 origin{0.0f};
    uint64_t cells() const { return uint64_t(nx) * uint64_t(ny) * uint64_t(nz); }
};
MapGrid mapGridFor(float size);
// Holds an element's numbers to the map and a margin around it, painting the
// same cells: heights and thicknesses within what a map can show, and walls,
// roads and stairs clipped to the margin along their own line. False when the
// element lies wholly outside (it could paint nothing).
bool clampMapElement(const MapGrid& grid, MapElement& element);
// What painting an element into the grid costs: the cells it writes and at
// most how many voxel faces it can leave showing (the painted shape's surface
// toward cells that may end up empty: those of rows at or above `openFrom`;
// the ground below it stays solid). The faces of a whole document are at most
// the ground's own and the sum over its elements.
struct MapElementCost {
    uint64_t cells = 0;
    uint64_t faces = 0;
};
MapElementCost mapElementCost(const MapGrid& grid, const MapElement& element, int32_t openFrom);
// Whether the document with `added` after its elements stays within the
// bounds the reader keeps (so that the editor never makes a map that reads back cut).
bool mapWithinBounds(const MapDoc& doc, const MapElement& added);
// The lowest row the document's holes reach, or the ground's first row above
// the surface when none goes lower: rows under it are solid whatever is painted.
int32_t mapOpenRow(const MapGrid& grid, const std::vector<MapElement>& elements);

// A town of 9 x 7 m brick houses on 20 m plots with civilians between them,
// named "Grande", `size` metres a side. Replaces the document's contents.
MapDoc& makeLargeSampleMap(MapDoc& doc, float size);
