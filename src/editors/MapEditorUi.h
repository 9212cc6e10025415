// The map editor's panels over the game screen, drawn by the overlay pass
// while the editor is open.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class World;
struct UiFonts;

// One frame of the panels: true while they hold the mouse; `action` becomes 0
// none, 1 test the map, 2 leave the editor, 3 take the Workshop photo.
bool drawMapEditorUi(World& world, const UiFonts& fonts, int& action);
// The editor's document changed since it was last saved; writes it to its map file.
bool mapEditorHasChanges(const World& world);
void saveEditedMap(World& world);
// Writes the Workshop preview picture of the map (RGBA rows, bottom row first).
bool writeWorkshopPreview(const std::string& path, const std::vector<uint8_t>& pixels, int width, int height);
