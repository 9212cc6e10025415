// The menus' widgets: the dark backdrop over the running world, the title in
// blood-red voxel blocks with dripping blood, large letter buttons that slide
// in and glow red under the selection, and picture cards for modes and maps.
// They draw on the menu window's draw list, follow MenuState's selection
// protocol and animate from its intro, screenTime and dt. The two map-editor
// widgets at the end share the look.
#pragma once
#include <cstdint>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

class Audio;
class MenuState;
class World;
struct ImDrawList;
struct ImFont;

// The 5 × 7 block glyph of a code point as 35 '0'/'1' cells row by row, or
// null when the voxel font has none.
const char* voxelGlyph(uint32_t codePoint);
// Hash of a 32-bit value to 0..1 (the title's per-block variation).
float voxelHash(uint32_t n);
// How far the voxel title's pen moves over the text (6 cells a glyph, 4 other).
float voxelTitleAdvance(std::string_view text, float cell);

// Entrance of a widget: index i, stagger d (seconds).
float widgetEntrance(const MenuState& state, int index, float stagger);

void drawTrackedText(ImDrawList* draw, ImFont* font, float size, glm::vec2 pos, uint32_t color, const char* text,
                     float spacing);
void drawMenuBackground(const MenuState& state, ImDrawList* draw, float W, float H, bool dim);
void drawVoxelTitle(const MenuState& state, ImDrawList* draw, const char* text, glm::vec2 pos, float cell,
                    bool drips, bool entrance);
bool menuButton(MenuState& state, int index, const char* label, const char* help, glm::vec2 pos, float width,
                float height, float fontSize);
bool menuCard(MenuState& state, int index, const char* title, const char* description, glm::vec2 pos, float width,
              float height, float scale, const char* key);
void drawHelpLine(MenuState& state, ImDrawList* draw, float x, float y, float buttonWidth, float buttonHeight,
                  float displayHeight, float s, float alpha);

// The map editor's side panel: what its rows and labels draw with.
struct MapEditorPanel {
    float x = 0.0f, s = 1.0f, y = 0.0f;
    float width = 300.0f, rowHeight = 40.0f, advance = 44.0f;
    ImDrawList* draw = nullptr;
    int* hovered = nullptr;
    float* anims = nullptr;
    int animCount = 0;
    Audio* audio = nullptr;
    float dt = 0.016f;
    const World* world = nullptr;
    ImFont* labelFont = nullptr;
};
bool mapEditorRow(MapEditorPanel& panel, int index, const char* label, const char* secondary, bool selected);
void mapEditorLabel(const MapEditorPanel& panel, const glm::vec3& point, const char* text, uint32_t color,
                    float size);
