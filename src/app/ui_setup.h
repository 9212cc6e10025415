// UI set-up: the UI library's context, its GLFW and OpenGL 3 back ends, the
// base font and the four fonts the menus and the HUD pick by role.
#pragma once
#include <string>
#include <vector>

struct GLFWwindow;
struct ImFont;
struct ImFontAtlas;

// The UI font set by role. None is null after initUi.
struct UiFonts {
    ImFont* title = nullptr;
    ImFont* heading = nullptr;
    ImFont* body = nullptr;
    ImFont* small = nullptr;
};

// The process-wide font set: four null handles until start-up hands it the
// loaded fonts through setUiFonts; only read afterwards.
UiFonts& uiFonts();
void setUiFonts(const UiFonts& fonts);

// Finds font files in the game's font folders and adds them to an atlas.
class FontLoader {
public:
    // folders: searched in order; systemFallback: tried last, by file name.
    FontLoader(ImFontAtlas* atlas, std::vector<std::string> folders);

    // The font at sizePixels, or null when no folder has the file or the
    // atlas refused it.
    ImFont* load(const std::string& fileName, float sizePixels);

    // Full path of the first folder that holds fileName (system font folders
    // included), empty when none does.
    std::string find(const std::string& fileName) const;

private:
    ImFontAtlas* atlas_;
    std::vector<std::string> folders_;
};

// The four role fonts from the game's font folders into an atlas that already
// holds a base font; a font no folder has falls back to that base font.
UiFonts loadRoleFonts(ImFontAtlas* atlas);

// The font folders of the game: "assets/fonts/", "../assets/fonts/" and the
// development assets folder's "fonts/".
std::vector<std::string> fontFolders();

// Base font candidates: the system UI font first.
std::vector<std::string> baseFontCandidates();

// Creates the UI context, the fonts, the style and the back ends.
void initUi(GLFWwindow* window);

// Before the frame's events are polled: hands the interface the releases of
// keys tapped within the last frame, which it has now seen pressed.
void startUiKeyFrame(GLFWwindow* window);

// Stops the back ends and destroys the context.
void shutdownUi();

// A left or right click, or any named key pressed (not repeated) in this UI frame.
bool anyPressThisFrame();
