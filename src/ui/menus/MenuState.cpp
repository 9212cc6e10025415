/*
 * Runs the frame cycle shared by the menu screens: input and animation, widget selection, then the
 * fade that hands a result code to the caller. beginFrame moves the selection from keys and opens
 * the window, selectable counts and tests each widget, and endFrame uses that count to bring the
 * selection back into range. A chosen code waits in `result` until its fade ends, and only then
 * does endFrame return it. Screen changes go through setScreen, whose page counter lets a mouse
 * press on one page be told from its release on the next.
 */
#include "ui/menus/MenuState.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/asset_folders.h"
#include "app/input_actions.h"
#include "app/settings.h"
#include "app/ui_setup.h"
#include "audio/Audio.h"
#include "imgui.h"
#include "render/ImageFiles.h"
#include "ui/UiDraw.h"
#include "ui/menus/WorkshopBrowser.h"

namespace {

// A null audio engine is allowed and simply plays nothing.
void playUi(Audio* audio, Sfx id, float volume, float jitter) {
    if (audio) audio->play(id, std::nullopt, volume, jitter, 1.0f);
}

// These codes skip the 0.45 s fade and the start sound, so the endFrame following the request
// already returns them.
bool pausesAtOnce(int code) { return code == 15 || code == 18 || code == 19; }

}  // namespace

bool menuKeyPressed(int glfwKey) {
    // The library indexes its key array with this value, so codes outside it, such as
    // GLFW_KEY_UNKNOWN (-1), must be stopped here.
    if (glfwKey < 0 || glfwKey >= IM_ARRAYSIZE(ImGui::GetIO().KeysDown)) return false;
    return ImGui::IsKeyPressed(glfwKey, true);
}

void setWidgetKeys(bool on) {
    ImGuiIO& io = ImGui::GetIO();
    if (on) {
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    } else {
        // With the flag left on, the library would move its own focus on the same arrow keys that
        // beginFrame uses for the selection.
        io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;
    }
    // The library opens and picks with Space only; Enter does the same here, as
    // on every other menu screen.
    const auto down = [&io](int key) { return key >= 0 && key < IM_ARRAYSIZE(io.KeysDown) && io.KeysDown[key]; };
    if (on && (down(GLFW_KEY_ENTER) || down(GLFW_KEY_KP_ENTER))) io.NavInputs[ImGuiNavInput_Activate] = 1.0f;
}

// Clears the selection and the hover state, so callers that want another row selected must set it
// after this call, as openScreenAt does. The pending result and its fade are left alone.
void MenuState::setScreen(int screenNumber) {
    ++pageSerial;
    screen = screenNumber;
    screenTime = 0.0f;
    screenFrames = 0;
    selection = 0;
    hoverAnims.fill(0.0f);
    cursor.reset();
}

// Drops a pending result without returning it. With replayIntro the intro restarts at 0, which
// endFrame draws as black and which keeps the cursor disabled until it reaches 1.
void MenuState::resetToTitle(bool replayIntro) {
    screen = kMenuTitle;
    screenTime = 0.0f;
    screenFrames = 0;
    intro = replayIntro ? 0.0f : 1.0f;
    result = 0;
    fadeTime = -1.0f;
    selection = 0;
    keyboardMode = false;
    hoverAnims.fill(0.0f);
    cursor.reset();
    pressPage = -1;
}

void MenuState::setUi(const UiFonts& fonts, Audio* sound) {
    titleFont = fonts.title;
    headingFont = fonts.heading;
    bodyFont = fonts.body;
    smallFont = fonts.small;
    audio = sound;
}

void MenuState::resetToTop() {
    setScreen(kMenuTitle);
    result = 0;
    fadeTime = -1.0f;
    pressPage = -1;  // a press made before the menu showed belongs to the game
}

void MenuState::openScreenAt(int screenNumber, int value) {
    setScreen(screenNumber);
    selection = value;
    keyboardMode = true;
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    lastMousePos[0] = mouse.x;
    lastMousePos[1] = mouse.y;
}

void MenuState::openCategory(int categoryNumber) {
    category = categoryNumber;
    setScreen(kMenuCategory);
    keyboardMode = true;
}

// The leading :: picks the free function, whose name this member would otherwise hide.
void MenuState::openWorkshopBrowser(int item) { ::openWorkshopBrowser(*this, item); }

// The capture ends in every case, stored or not, since backPressed ignores Escape while
// rebindAction is set. The range test guards the array index.
bool MenuState::finishRebind(Settings& settings, int keyCode, bool cancelled) {
    const bool known = rebindAction >= 0 && rebindAction < kActionCount && rebindSlot >= 0 && rebindSlot <= 1;
    const bool stores = !cancelled && known;
    if (stores) settings.bindings[size_t(rebindAction)][size_t(rebindSlot)] = keyCode;
    rebindAction = -1;
    return stores;
}

// Repeated before each cursor drawing because widgets may have changed the selection, the keyboard
// mode or the result since beginFrame.
void MenuState::copyCursorInputs() {
    cursor.audio = audio;
    cursor.dt = dt;
    cursor.clock = clock;
    cursor.keyboardMode = keyboardMode;
    cursor.selectedSlot = selection;
    cursor.busy = result != 0;
    cursor.enabled = intro >= 1.0f;
}

bool MenuState::beginFrame(float frameDt) {
    dt = frameDt;
    clock += frameDt;
    widgetCount = 0;
    thumbnailLoads = 0;
    cursorEffects = false;
    screenTime += frameDt;
    ++screenFrames;
    // The intro takes 1.8 s. endFrame multiplies it by 1.6, so the black is gone at 0.625 of it,
    // about 1.1 s in, while the cursor waits for the full 1.0.
    intro = std::min(1.0f, intro + frameDt / 1.8f);
    cursor.clearSlots();
    copyCursorInputs();
    helpText = nullptr;
    dripClock += frameDt * (1.0f + 3.0f * cursor.titleFocus);

    auto navigate = [this](int step) {
        selection += step;
        keyboardMode = true;
        playUi(audio, Sfx::ui_hover, 0.5f, 0.05f);
    };
    // On a screen of the library's own widgets the arrow keys are theirs.
    const bool ownKeys = !widgetKeys();
    // Up and down step by a whole row: with 4 columns, Down moves from 1 to 5. The result may lie
    // outside the list until endFrame corrects it.
    if (ownKeys && (menuKeyPressed(GLFW_KEY_DOWN) || menuKeyPressed(GLFW_KEY_S))) navigate(columns);
    if (ownKeys && (menuKeyPressed(GLFW_KEY_UP) || menuKeyPressed(GLFW_KEY_W))) navigate(-columns);
    if (columns > 1 && ownKeys) {
        if (menuKeyPressed(GLFW_KEY_RIGHT) || menuKeyPressed(GLFW_KEY_D)) navigate(1);
        if (menuKeyPressed(GLFW_KEY_LEFT) || menuKeyPressed(GLFW_KEY_A)) navigate(-1);
    }
    const ImGuiIO& io = ImGui::GetIO();
    // Movement is measured per frame as |dx| + |dy|, so a jitter of up to 2 pixels does not take
    // the selection away from the keys.
    if (std::fabs(io.MousePos.x - lastMousePos[0]) + std::fabs(io.MousePos.y - lastMousePos[1]) > 2.0f) {
        keyboardMode = false;
    }
    lastMousePos[0] = io.MousePos.x;
    lastMousePos[1] = io.MousePos.y;
    // Stored before any widget can change the page, so the press belongs to the page the player
    // pressed on.
    if (io.MouseClicked[0]) pressPage = pageSerial;
    framePage = pageSerial;

    return beginScreenWindow("##menu", io.DisplaySize.x, io.DisplaySize.y, true);
}

int MenuState::endFrame() {
    // Must come after the widgets: on the release frame selectable still needs pressPage to
    // recognise a carried click.
    if (!ImGui::GetIO().MouseDown[0]) pressPage = -1;
    const int n = widgetCount;
    if (n > 0) {
        if (columns < 2) {
            // A single column wraps around: with n = 5, -1 becomes 4 and 5 becomes 0. Grids clamp
            // to the first or last card instead.
            selection = (n + selection % n) % n;
        } else {
            selection = std::clamp(selection, 0, n - 1);
        }
    }
    float black = 1.0f - smoothstep(std::clamp(intro * 1.6f, 0.0f, 1.0f));
    int returned = 0;
    if (result != 0) {
        fadeTime += dt;
        const float duration = pausesAtOnce(result) ? 0.0f : 0.45f;
        // The floor of 0.001 avoids dividing by zero for codes that have no fade.
        black = std::max(black, std::clamp(fadeTime / std::max(0.001f, duration), 0.0f, 1.0f));
        if (fadeTime >= duration) {
            returned = result;
            result = 0;
            fadeTime = -1.0f;
            // The menu hands over and stops drawing: a burst still flying would
            // stand frozen until the menu shows again (the pause menu, minutes later).
            cursor.splashes.clear();
        }
    }
    if (black > 0.001f) {
        ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(0, 0), ImGui::GetIO().DisplaySize, packColor(0, 0, 0, black));
    }
    endScreenWindow();
    return returned;
}

// The first request wins; later ones are ignored until endFrame has returned it or a reset has
// cleared it.
void MenuState::requestResult(int code) {
    if (result != 0) return;
    result = code;
    fadeTime = 0.0f;
    if (!pausesAtOnce(code)) playUi(audio, Sfx::ui_start, 0.9f, 0.0f);
}

uint32_t MenuState::thumbnail(const char* key) {
    if (!key || !*key) return 0;
    const auto found = thumbnails.find(key);
    if (found != thumbnails.end()) return found->second;
    // At most four pictures load per frame. Beyond that 0 is returned without being cached, so a
    // later frame tries again, whereas a failed load is cached as 0 and not repeated.
    if (thumbnailLoads >= 4) return 0;
    ++thumbnailLoads;
    uint32_t id = 0;
    if (thumbnailLoader) {
        id = thumbnailLoader(key);
    } else {
        int32_t w = 0, h = 0;
        id = loadTexture(assetsRoot() + "/thumbs/" + key + ".png", &w, &h);
    }
    thumbnails.emplace(key, id);
    return id;
}

void MenuState::drawCursorEffects(ImDrawList* draw, float scale) {
    copyCursorInputs();
    cursor.drawGoo(draw, scale);
}

void MenuState::drawCursorPointer(float scale) {
    copyCursorInputs();
    cursor.drawCursor(scale);
}

bool MenuState::selectable(int index, float x, float y, float w, float h, bool* highlightedOut, bool shown) {
    ImGui::SetCursorScreenPos(ImVec2(x, y));
    ImGui::PushID(index);
    // The library asserts on a zero-sized invisible button, hence the minimum of one pixel.
    const bool clicked = ImGui::InvisibleButton("##w", ImVec2(std::max(1.0f, w), std::max(1.0f, h)));
    const bool hovered = ImGui::IsItemHovered();
    ImGui::PopID();
    ++widgetCount;
    bool highlighted = false;
    // The mouse takes the selection only outside keyboard mode; otherwise a resting pointer would
    // pull it back from the arrow keys each frame.
    if (hovered && !keyboardMode) {
        selection = index;
        highlighted = true;
    } else {
        highlighted = keyboardMode && selection == index;
    }
    if (highlighted && index != lastHighlight) {
        lastHighlight = index;
        playUi(audio, Sfx::ui_hover, 0.45f, 0.05f);
    }
    // Let go over this widget after going down on the page before it: the click
    // the player aimed at this page while it came up.
    // Not on a page changed earlier in this frame: its widgets were not yet shown.
    const bool carried = !clicked && pressPage >= 0 && pressPage != pageSerial && pageSerial == framePage &&
                         ImGui::IsMouseReleased(0) &&
                         ImGui::IsMouseHoveringRect(ImVec2(x, y), ImVec2(x + std::max(1.0f, w), y + std::max(1.0f, h)));
    bool activated = clicked || carried;
    if (highlighted && keyboardMode && !widgetKeys() &&
        (menuKeyPressed(GLFW_KEY_ENTER) || menuKeyPressed(GLFW_KEY_KP_ENTER) || menuKeyPressed(GLFW_KEY_SPACE))) {
        activated = true;
    }
    // Comes before cursor.press so that a widget still hidden cannot press the cursor either.
    if (!shown) activated = false;
    if (cursorEffects) activated = cursor.press(index, activated);
    float& anim = hoverAnims[size_t(index) % 32];
    // Closes a share of the gap each frame, about 19 % at 0.016 s. The cap at 1 stops a frame
    // longer than 1/12 s from overshooting. Indices 32 apart share a slot.
    anim += ((highlighted ? 1.0f : 0.0f) - anim) * std::min(1.0f, 12.0f * dt);
    if (highlightedOut) *highlightedOut = highlighted;
    return activated;
}

bool MenuState::backPressed() const {
    // Not on the screen's first frame however long it took: the Escape that opened
    // the screen (the game's pause) would close it again at once.
    // An open list (the options' combos) takes the Escape that closes it.
    const bool listOpen = ImGui::GetCurrentContext() != nullptr && ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId);
    // Both tests matter: a single 0.3 s frame passes the time test, and at 60 frames a second the
    // second frame passes the count after only 0.03 s.
    return menuKeyPressed(GLFW_KEY_ESCAPE) && screenTime > 0.15f && screenFrames > 1 && rebindAction < 0 && !listOpen;
}
