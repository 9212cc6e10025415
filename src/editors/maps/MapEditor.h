// The map editor in the world: the edit state next to the World's map document,
// the commands the panels and scripts call (open, close, new, open a file,
// resize, save, undo), the per-frame update (free camera, keys, cursor, clicks
// and drags that make elements) and element picking.
//
// The editor runs inside a World on the custom map (kind 14) with god mode on,
// so the World's free-camera branch runs and the frame's `GodInput` arrives.
// Every new element is written straight into the live terrain; removals and
// undo rebuild the terrain from the document. Main thread only.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "editors/maps/MapDoc.h"

class World;
struct ModelInstance;

namespace MapTool {
constexpr int Wall = 0;     // PARED
constexpr int Room = 1;     // CUARTO
constexpr int Slab = 2;     // LOSA
constexpr int Road = 3;     // CALLE
constexpr int Stairs = 4;   // ESCALERA
constexpr int Opening = 5;  // ABERTURA
constexpr int Object = 6;   // OBJETO
constexpr int People = 7;   // GENTE
constexpr int Remove = 8;   // QUITAR
constexpr int Count = 9;
}  // namespace MapTool

// Limits of what the editor adds (a file may hold more, up to kMaxMapElements).
constexpr size_t kMaxEditedMapElements = 3500;
constexpr size_t kMaxMapUndoSteps = 60;
constexpr float kMapTopLevel = 18.0f;

struct MapEditState {
    bool active = false;
    int tool = MapTool::Wall;
    uint8_t material = 0;  // of new walls, rooms, slabs and stairs; the panels start it at brick
    float wallHeight = 2.75f;
    float wallThickness = 0.25f;
    float roadWidth = 6.0f;
    float stairsWidth = 1.25f;
    float grid = 0.25f;  // cursor snapping step: 0.25, 0.5 or 1 m
    float level = 0.0f;  // height of the working plane
    bool onSurface = false;   // `level` came from a picked surface above the ground
    bool surfaceHit = false;  // this frame's cursor lies on a picked surface
    bool roof = true;
    bool window = false;
    bool straightLines = true;  // drags snap to 45 degrees and grid lengths (Shift inverts it)
    int propKind = PropKind::Barrel;
    int spawnKind = SpawnKey::Civilian;
    float yaw = 0.0f;  // heading of new objects and people
    bool dragging = false;
    bool cursorValid = false;
    bool dirty = false;  // unsaved changes
    glm::vec3 dragStart{0.0f};
    glm::vec3 dragEnd{0.0f};
    glm::vec3 cursor{0.0f};
    int hovered = -1;  // element under the QUITAR cursor
    std::vector<std::vector<MapElement>> undoStack;  // oldest first
    bool scriptCursorOn = false;  // a scenario script supplies the cursor
    glm::vec3 scriptCursor{0.0f};
    std::string status;  // Spanish source text of the status message
    float statusTime = 0.0f;
};

// The World's edit state: one record per World, made on first use and dropped
// with its map document.
MapEditState& mapEditState(World& world);
const MapEditState& mapEditState(const World& world);
void dropMapEditState(const World& world);

// Opens the editor on a copy of `document` (or the current document when null):
// the World is rebuilt as the custom map without props and people, god mode on
// and the camera over the map. Closing returns every field to its default.
void setMapEditorOpen(World& world, bool open, const MapDoc* document);
// Reopens the editor on a fresh document of that size and ground, keeping the name.
void newEditedMap(World& world, float size, uint8_t ground);
// Loads a map file into the editor; false (and the document untouched) when it cannot be read.
bool openMapInEditor(World& world, const std::string& path);
// Reopens the editor on the document with another size (40..320 m) and ground.
void resizeEditedMap(World& world, float size, uint8_t ground);
// Saves the document under "maps/" as a user map; false when the file was not written.
bool saveEditedMap(World& world);
void undoMapEdit(World& world);
// A snapshot of the element list before a change (at most 60 kept).
void pushMapUndo(World& world);
// Appends an element and paints it into the live terrain; refused at 3500 elements.
bool addMapElement(World& world, const MapElement& element);
// The element nearest the plan point on the working level, or -1.
int pickMapElement(const World& world, float x, float z);
// One frame of the editor: camera, keys, cursor, clicks and drags.
void updateMapEditor(World& world, float dt);

// Where Page Up (+1) or Page Down (-1) takes a working level: the next storey
// (3 m) above or below, within 0..18 m.
float steppedMapLevel(float level, int step);
// The end of a straight drag: the direction to the nearest 45 degrees, the length
// to the grid, along an axis both coordinates to 0.25 m.
glm::vec3 snappedDragEnd(const glm::vec3& start, const glm::vec3& end, float grid);

// The editor's marks in the 3D view: border, markers of props and people,
// the element under QUITAR, the cursor and its grid, the drag preview.
void drawMapEditor(const World& world, std::vector<ModelInstance>& instances);
void addTurnedBox(std::vector<ModelInstance>& list, const glm::vec3& centre, const glm::vec3& size,
                  const glm::vec4& colour, float yaw);
// The 12 edges of the box around the plan segment a-b reaching `halfWidth`
// beyond both ends and to both sides, from yLow to yHigh.
void addSegmentOutline(std::vector<ModelInstance>& list, const glm::vec3& a, const glm::vec3& b, float halfWidth,
                       float yLow, float yHigh, const glm::vec4& colour, float width);
