/*
 * Draws the pause menu one frame at a time and reports the player's choice as a result code. The
 * shared MenuState holds the current screen: the button column, the options or the character
 * editor, and each frame draws the title or leaves it out, runs that one screen, then adds the
 * footer and cursor. A button either requests a result, which endFrame hands back to the caller,
 * or switches the screen, which shows from the next frame.
 */
#include "ui/menus/PauseMenu.h"

#include <algorithm>

#include "app/localization.h"
#include "app/settings.h"
#include "imgui.h"
#include "ui/MenuWidgets.h"
#include "ui/UiDraw.h"
#include "ui/menus/CharacterEditor.h"
#include "ui/menus/MainMenu.h"
#include "ui/menus/MenuState.h"
#include "ui/menus/OptionsScreen.h"

namespace PauseMenu {

namespace {

struct Button {
    const char* label;
    const char* help;
    int result;  // 0: opens `screen`
    int screen;
};

// The index is both the row on screen and the id given to menuButton, so reordering entries moves
// the buttons. The drawing loop and the help line below it count seven rows by hand.
constexpr Button kButtons[7] = {
    {"CONTINUAR", "Volver a la partida.", kResume, 0},
    {"MODO FOTO", "Cámara libre con el mundo congelado, filtros y fotos en alta resolución (también con la tecla P).",
     kPhotoMode, 0},
    {"AMBIENTE", "Hora del día, lluvia, tormenta, viento, niebla y sonido ambiente (también con la tecla N).",
     kEnvironment, 0},
    {"PERSONAJE", "Cambiar la ropa, el gorro y la pintura de cara.", 0, kMenuCharacter},
    {"OPCIONES", "Mouse, campo de visión, volumen, gore, sombras y pantalla.", 0, kMenuOptions},
    {"MENÚ PRINCIPAL", "Salir de la partida y volver a la pantalla de título.", kMainMenu, 0},
    {"SALIR DEL JUEGO", "Volver al escritorio.", kQuit, 0},
};

}  // namespace

int draw(MenuState& state, float dt, Settings& settings, bool& settingsChanged) {
    // Cleared first because the screens below only add to it with |=.
    settingsChanged = false;
    state.beginFrame(dt);
    state.intro = 1.0f;
    state.columns = 1;
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // Sizes follow the height: 900 pixels give s = 1, 1080 give 1.2.
    const float W = display.x, H = display.y, s = H / 900.0f, x = 0.055f * W;
    drawMenuBackground(state, list, W, H, true);
    const int screen = state.screen;
    if (screen != kMenuCharacter) {
        // The smaller limit wins, so a narrow window shrinks the title: 1920 × 1080 gives
        // min(25.6, 14.04) = 14.04.
        drawVoxelTitle(state, list, tr("PAUSA"), glm::vec2(x, 0.14f * H), std::min(0.8f * W / 60.0f, 0.013f * H), true,
                       false);
    }
    const bool back = state.backPressed();
    state.cursorEffects = screen != kMenuCharacter;
    const float bw = 0.36f * W, bh = 62.0f * s, label = 52.0f * s;
    const float y0 = (screen == kMenuOptions || screen == kMenuCharacter) ? 0.3f * H : 0.36f * H;

    if (screen == kMenuOptions) {
        drawTrackedText(list, state.headingFont, 30.0f * s, glm::vec2(x + 4.0f, y0 - 44.0f * s),
                        packColor(1, 0.3f, 0.22f, 1), tr("OPCIONES"), 4.0f * s);
        settingsChanged |= OptionsScreen::draw(state, settings, glm::vec2(x + 4.0f, y0), s);
        const bool volver = menuButton(state, 0, tr("VOLVER"), nullptr, glm::vec2(x, y0 + 445.0f * s), bw, bh, label);
        // kMenuTitle is the button column here, since draw's last branch handles it.
        if (volver || back) state.setScreen(kMenuTitle);
    } else if (screen == kMenuCharacter) {
        settingsChanged |= CharacterEditor::draw(state, settings, W, H, s, back);
    } else {
        for (int k = 0; k < 7; ++k) {
            const Button& b = kButtons[k];
            if (!menuButton(state, k, tr(b.label), tr(b.help), glm::vec2(x, y0 + float(k) * 66.0f * s), bw, bh, label)) {
                continue;
            }
            if (b.result != 0) {
                state.requestResult(b.result);
            } else if (state.result == 0) {
                // Opening a screen is refused while a result is pending, so a click during the
                // fade cannot leave the column.
                state.setScreen(b.screen);
            }
        }
        if (back) state.requestResult(kResume);
        if (state.helpText) drawHelpLine(state, list, x, y0 + 7.0f * 66.0f * s, bw, bh, H, s, 1.0f);
    }
    MainMenu::drawMenuFooter(state, list, W, H, s);
    if (state.cursorEffects) state.drawCursorEffects(list, s);
    state.drawCursorPointer(s);
    return state.endFrame();
}

}  // namespace PauseMenu
