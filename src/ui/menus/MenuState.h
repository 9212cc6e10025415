// The front end's one menu state for the whole run: the current screen, the
// selection and who drives it (keys or mouse), hover and entrance animations,
// the pending result with its fade to black, per-screen choices, the
// thumbnail cache and the menu cursor. The main menu and the pause menu draw
// over it every frame in this order:
//   beginFrame → the screen's widgets → help line and footer →
//   drawCursorEffects (goo screens) → drawCursorPointer → endFrame (result).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ui/MenuCursor.h"
#include "ui/menus/CharacterView.h"

class Audio;
class StatsStore;
struct Settings;
struct ImDrawList;
struct ImFont;
struct UiFonts;

// Screens of the menus.
enum MenuScreen : int {
    kMenuTitle = 0,       // main menu title / pause menu's main list
    kMenuPlay = 1,        // play cards
    kMenuOptions = 2,
    kMenuCredits = 3,
    kMenuRecords = 4,
    kMenuChallenges = 5,
    kMenuCharacter = 6,
    kMenuSwat = 7,        // SWAT loadout
    kMenuMapChoice = 8,   // god-mode map choice
    kMenuCategory = 9,    // one category's list
    kMenuWorkshop = 10,
};

// The keys the menus read (GLFW codes, key repeat counts). Tests and scripts
// press them through the UI library's key state.
bool menuKeyPressed(int glfwKey);
// Called before the UI library's frame starts: hands the arrow, Space and Enter
// keys to the library's own widget navigation while `on`.
void setWidgetKeys(bool on);

class MenuState {
public:
    std::vector<std::pair<int, int>> resolutions;
    std::pair<int, int> desktopSize{0, 0};
    StatsStore* stats = nullptr;
    std::function<uint32_t(int)> weaponIcon;
    std::string customMapPath;
    int rebindAction = -1;
    int rebindSlot = 0;
    float optionsScroll = -1.0f;
    int category = 0;
    int mapIndex = 0;
    int mapChoiceMode = 20;
    int raidResult = 13;
    int swatSlot = 0;
    int savedOutfitSlot = -1;
    float savedOutfitTime = 0.0f;
    int characterPart = -1;
    float characterPartTime = 0.0f;
    CharacterEditor::CharacterView characterView;  // how the body behind the character editor is seen
    int screen = 0;
    ImFont* titleFont = nullptr;
    ImFont* headingFont = nullptr;
    ImFont* bodyFont = nullptr;
    ImFont* smallFont = nullptr;
    Audio* audio = nullptr;
    float clock = 0.0f;
    float intro = 1.0f;
    float screenTime = 0.0f;
    int screenFrames = 0;  // frames drawn on this screen, the first included
    std::array<float, 32> hoverAnims{};
    int selection = 0;
    int widgetCount = 0;
    int lastHighlight = -1;
    int columns = 1;
    bool keyboardMode = false;
    float lastMousePos[2] = {0.0f, 0.0f};
    // A click whose press fell on the frame the page changed is let go on the new
    // page: at a few frames a second the player sees the new page only after
    // pressing. pageSerial counts the pages shown; pressPage is the page the held
    // left button went down on (-1: none, or it went down outside the menu).
    int pageSerial = 0;
    int pressPage = -1;
    int framePage = 0;  // pageSerial when this frame began
    int result = 0;
    float fadeTime = -1.0f;
    const char* helpText = nullptr;
    float helpY = 0.0f;
    float helpAlpha = 0.0f;
    float dt = 0.016f;
    std::unordered_map<std::string, uint32_t> thumbnails;
    int thumbnailLoads = 0;

    // The Workshop browser's own state.
    int workshopTab = 0;
    bool workshopQueryStarted = false;
    int workshopPage = 0;
    int workshopSelected = -1;  // -1: the list
    char workshopSearch[96] = {};
    float workshopSearchDelay = 0.0f;
    uint64_t workshopPlayId = 0;
    std::array<float, 64> workshopHover{};

    MenuCursor cursor;
    bool cursorEffects = false;
    float dripClock = 0.0f;

    // Loads a thumbnail key's picture (0 on failure). Default: the assets'
    // "thumbs/<key>.png" through the size-capped texture loader.
    std::function<uint32_t(const std::string& key)> thumbnailLoader;

    void setScreen(int screenNumber);
    void resetToTitle(bool replayIntro);
    bool beginFrame(float frameDt);
    int endFrame();
    void requestResult(int code);
    uint32_t thumbnail(const char* key);
    void drawCursorEffects(ImDrawList* draw, float scale);
    void drawCursorPointer(float scale);

    // Selection protocol of one navigable widget over a rectangle: returns the
    // activation and fills in `highlighted`. A widget not yet shown (`shown`
    // false) takes part in the selection but neither presses nor activates.
    bool selectable(int index, float x, float y, float w, float h, bool* highlighted, bool shown = true);
    // The back key of this frame: Escape pressed, the screen shown for more
    // than 0.15 s and no key capture running.
    bool backPressed() const;

    // ---- the shell's calls ------------------------------------------------
    // The UI's four fonts and the sound engine (null: silent), handed over once.
    void setUi(const UiFonts& fonts, Audio* sound);
    bool isCharacterScreen() const { return screen == kMenuCharacter; }
    // The options screen is built from the UI library's own lists and sliders:
    // while it shows, the arrow keys move between them, Space or Enter opens a
    // list and picks the item under the keys, and the menu's own key navigation
    // stands aside.
    bool widgetKeys() const { return screen == kMenuOptions; }
    // Screen 0 with its buttons enabled again (no pending result).
    void resetToTop();
    // A screen opened with `value` selected in keyboard mode; the mouse
    // position is remembered so it does not end keyboard mode at once.
    void openScreenAt(int screenNumber, int value);
    void openCategory(int categoryNumber);
    // The Workshop browser on the results already loaded, with that item's
    // detail view (-1: the list); the screen restarts only when another showed.
    void openWorkshopBrowser(int item);
    // Ends a key capture: unless cancelled, the key code (0 clears the slot)
    // goes into the captured action's slot of `settings`. True when it stored.
    bool finishRebind(Settings& settings, int keyCode, bool cancelled);
    // Selects a row of the character editor's part list, its panel shown open.
    void setCharacterRow(int row) {
        characterPart = row;
        characterPartTime = 1.0f;
    }
    // Forces the options list's scroll position (scripted runs).
    void setScroll(float scroll) { optionsScroll = scroll; }
    const std::string& selectedMapPath() const { return customMapPath; }
    int chosenMapIndex() const { return mapIndex; }

private:
    void copyCursorInputs();
};
