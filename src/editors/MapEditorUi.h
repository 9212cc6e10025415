// The map editor's panels over the game screen, drawn by the overlay pass
// while the editor is open: the tool column on the left, one panel box on the
// right (a tool, PISO Y GRILLA, MAPA, ARCHIVO or the Workshop box), the help
// line, labels in the 3D view and the status message.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "editors/maps/MapDoc.h"

class World;
struct UiFonts;
struct MapEditState;
namespace ui {
struct Kit;
}

// What the panels ask of the main loop.
namespace MapEditorAction {
constexpr int None = 0;
constexpr int TestMap = 1;
constexpr int ExitToMenu = 2;
constexpr int WorkshopShot = 3;
}  // namespace MapEditorAction

// The panel numbers: 0..8 the tools, then these.
namespace MapPanel {
constexpr int None = -1;
constexpr int Level = 9;
constexpr int Settings = 10;
constexpr int File = 11;
constexpr int Workshop = 12;
}  // namespace MapPanel

// What the panels keep between frames (one instance, owned by the UI).
struct MapEditorUiState {
    int openPanel = MapPanel::None;
    float panelTime = 0.0f;  // since the panel opened: drives the slide-in
    int lastTool = -1;
    bool confirmNew = false;
    bool confirmEnlarge = false;
    bool workshopRequest = false;
    char name[64] = {};
    char title[128] = {};
    char description[1024] = {};
    std::string nameCopy = "\x01";  // never a real name: the first sync fills the buffers
    std::string descriptionCopy = "\x01";
    float pendingSize = 80.0f;
    int pendingGround = 0;
    const MapDoc* seenDoc = nullptr;
    float seenSize = -1.0f;
    std::vector<MapListEntry> maps;
    double mapsReadAt = -1.0e9;
    int page = 0;
    int hovered = -1;
    float anims[64] = {};
};
MapEditorUiState& mapEditorUiState();

// One frame of the panels: true while they hold the mouse; `action` becomes
// one of MapEditorAction. With the editor closed only the open panel closes.
bool drawMapEditorUi(World& world, const UiFonts& fonts, int& action);
// The editor's document changed since it was last saved.
bool mapEditorHasChanges(const World& world);
// Leaving the editor for the menu keeps the work: the document is saved when
// the editor is open with unsaved changes. True when a file was written.
bool saveEditedMapIfChanged(World& world);
// Opens a panel with its slide already finished.
void openMapEditorPanel(int index);
// Escape: closes an open panel (and both confirmations) unless a text field
// takes typing; false when there was nothing to close.
bool closeMapEditorPanel();
// Fills the text buffers and the MAPA panel's pending size and ground from the
// document when they changed (never while a widget is active).
void syncMapEditorFields(const MapDoc& doc, bool widgetActive);
// A tool change made with the keys moves an open tool panel to the new tool.
void followMapTool(MapEditorUiState& ui, int tool);
// The swatch colour of a material or ground word; grey for any other.
glm::vec3 materialSwatch(const char* key);
// The MAPA panel's steppers: the size in 8 m steps within 40..320 m and the hour
// in half hours round the clock (24 becomes 0).
float steppedMapSize(float size, int step);
float steppedMapHour(float hour, int step);
// Applying a pending size above 160 m that enlarges the map asks first.
bool enlargeNeedsConfirmation(float pendingSize, float currentSize);
// The ARCHIVO panel's page of 7 maps: the page kept within range, and the count on it.
int mapListPageCount(size_t entries);

// The panel bodies.
void mapToolPanel(ui::Kit& kit, World& world, MapDoc& doc, MapEditState& st, int& action);
void mapLevelPanel(ui::Kit& kit, World& world, MapDoc& doc, MapEditState& st, int& action);
void mapSettingsPanel(ui::Kit& kit, World& world, MapDoc& doc, MapEditState& st, int& action);
void mapFilePanel(ui::Kit& kit, World& world, MapDoc& doc, MapEditState& st, int& action);
// The Workshop box: the preview photo, title, description, visibility and
// change note, and publishing the map with its progress and result.
void workshopBox(ui::Kit& kit, World& world, MapDoc& doc, MapEditState& st, int& action);
// The next frame of the panels opens the Workshop box, clears the publish
// status and asks the main loop for a fresh photo.
void requestWorkshopShot();

// Writes the Workshop preview picture of the map (RGBA rows, bottom row first).
bool writeWorkshopPreview(const std::string& path, const std::vector<uint8_t>& pixels, int width, int height);
