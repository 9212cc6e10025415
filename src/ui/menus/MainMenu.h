// The main menu over the live menu scene: the voxel title, the title
// screen's buttons, the picture cards of every mode and list, the god-mode
// map choice, credits and the footer. Its only outputs are a result code for
// the shell and a settings-changed flag. The card, list and map tables are
// here, in one place.
#pragma once
#include <span>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

class MenuState;
struct Settings;
struct ImDrawList;

namespace MainMenu {

// A card: title and description (translated when drawn), the result code it
// returns, and its list: -1 returns the code, 0..4 opens that list, 6 the
// Workshop browser. Picture key first, then the fallback.
struct CardRow {
    const char* title;
    const char* description;
    int result;
    int category;
    const char* picture;
    const char* fallback;
};
constexpr int kListCategoryWorkshop = 6;
constexpr int kCategoryMyMaps = 3;

// The god-mode maps, by card position, and the map kind each starts.
struct GodMapRow {
    const char* title;
    const char* description;
    const char* picture;
    const char* fallback;
    int mapKind;
};

std::span<const CardRow> playCards();
// The constant lists (0 police, 1 zombies, 2 sandbox, 4 war); 3 is built from disk.
std::span<const CardRow> listCards(int category);
const char* listHeading(int category);
std::span<const GodMapRow> godMaps();
// The map kind of a god- or robot-mode card, the index clamped to 0..6.
int godMapKind(int index);

// Where the card screens put their cards.
struct CardLayout {
    int columns = 1;
    int rows = 0;
    float left = 0, top = 0;      // first card's top-left
    float width = 0, height = 0;  // one card
    float gap = 0;
    glm::vec2 backPos{0.0f};      // the back card
    float backWidth = 0, backHeight = 0;
};
// screen 1 (play cards), 9 (a list) or 8 (map choice), with n cards.
CardLayout cardLayout(int screen, int n, float W, float H);

// One frame of the menu; the result code (0 while none).
int draw(MenuState& state, float dt, Settings& settings, bool& settingsChanged);

// The credits block (its heading and "VOLVER" are the caller's) and the
// footer line along the bottom bar.
void drawCredits(MenuState& state, ImDrawList* draw, glm::vec2 pos, float s);
void drawMenuFooter(MenuState& state, ImDrawList* draw, float W, float H, float s);

}  // namespace MainMenu
