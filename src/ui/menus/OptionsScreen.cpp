/*
 * Draws the options list in a scrolling child window and writes each edit straight into Settings,
 * returning whether anything changed so the caller can react. Each row places a label and then one
 * control, which works on a temporary integer or item index where the stored value has another
 * form. Key capture is only started here: a key button records its action and slot in MenuState,
 * and MenuState::finishRebind stores the key and ends the capture. The style and font pushed at
 * the start of draw have to be popped in equal number at its end.
 */
#include "ui/menus/OptionsScreen.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/input_actions.h"
#include "app/key_names.h"
#include "app/localization.h"
#include "app/settings.h"
#include "imgui.h"
#include "ui/menus/MenuState.h"

namespace OptionsScreen {

// Rounds down to a step of 5 after clamping to 25..100: 67 gives 0.65, 99 gives 0.95 and 10 gives
// 0.25.
float renderScaleFromSlider(int percent) {
    const int v = std::clamp(percent, 25, 100);
    return float(v - v % 5) / 100.0f;
}

// The reverse of renderScaleFromSlider, but without its step of 5: a stored 0.67 shows as 67 until
// the slider is moved. NaN and infinity are caught first because rounding them to an integer has
// no defined result.
int renderScaleSlider(float scale) {
    if (!std::isfinite(scale)) return 100;
    return std::clamp(int(std::lround(scale * 100.0f)), 25, 100);
}

// Returns -1 for a stored value outside the list, which the combos show as an empty preview with
// no item marked. With first = -1 and n = 4, -1 is item 0, 2 is item 3, and 5 gives -1.
int comboItem(int value, int first, int n) {
    const int item = value - first;
    return item >= 0 && item < n ? item : -1;
}

namespace {

const ImVec4 kLabel(0.78f, 0.74f, 0.74f, 1.0f);
const ImVec4 kSection(1.0f, 0.35f, 0.25f, 1.0f);
const ImVec4 kCategory(0.75f, 0.45f, 0.4f, 1.0f);
const ImVec4 kCapturing(1.0f, 0.85f, 0.4f, 1.0f);

// Inside an open list: Escape closes the list (and only the list, see
// MenuState::backPressed).
void closeListOnEscape() {
    // Has to run between BeginCombo and EndCombo, since the library closes the popup being built
    // at that moment.
    if (menuKeyPressed(GLFW_KEY_ESCAPE)) ImGui::CloseCurrentPopup();
}

// A label in the room before the controls' column (265·s from the left, less a
// gap). A translation longer than that room is drawn smaller until it fits
// instead of running under the control beside it.
void fittedLabel(const ImVec4& colour, const char* text, float s) {
    const float room = 255.0f * s;
    const float width = ImGui::CalcTextSize(text).x;
    const bool shrink = width > room && width > 0.0f;
    // The font scale is absolute, not relative to the current one, so s is part of the product and
    // is set again afterwards. A label 300·s wide is drawn at 0.85·s; the scale stops at 0.6·s,
    // which a label of 425·s reaches.
    if (shrink) ImGui::SetWindowFontScale(s * std::max(0.6f, room / width));
    ImGui::TextColored(colour, "%s", text);
    if (shrink) ImGui::SetWindowFontScale(s);
}

// Places the left half of a row. The width it sets applies only to the next item, so the control
// must follow directly after begin or beginList.
struct Row {
    float s;
    // The label, then the control's place 265·s from the left, 330·s wide.
    void begin(const char* label) const {
        ImGui::AlignTextToFramePadding();
        fittedLabel(kLabel, tr(label), s);
        ImGui::SameLine(265.0f * s);
        ImGui::SetNextItemWidth(330.0f * s);
    }
    // The same for a list whose longest item would be cut at 330·s: the control
    // widens toward the list's right edge to show it whole.
    void beginList(const char* label, const char* const* items, int n) const {
        // begin has already set the standard width; the second SetNextItemWidth below replaces it
        // before any control uses it.
        begin(label);
        const ImGuiStyle& style = ImGui::GetStyle();
        float widest = 0.0f;
        for (int i = 0; i < n; ++i) widest = std::max(widest, ImGui::CalcTextSize(items[i]).x);
        // Text, padding on both sides and the square arrow button. At s = 1 with 10 of padding,
        // text of 340 and a frame height of 30 ask for 390.
        const float wanted = widest + 2.0f * style.FramePadding.x + ImGui::GetFrameHeight();
        const float room = ImGui::GetContentRegionAvail().x;
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires, when less than 330·s of room is left.
        ImGui::SetNextItemWidth(std::clamp(wanted, 330.0f * s, std::max(330.0f * s, room)));
    }
};

// A combo over a fixed list; the stored value is first + the item.
bool listCombo(const Row& row, const char* label, const char* id, int& value, int first, const char* const* items,
               int n) {
    // The array bounds the list at 8 items; n is cut to that before anything is written. The
    // translated texts are gathered first because beginList measures what will really be shown.
    const char* shown[8] = {};
    n = std::min(n, 8);
    for (int i = 0; i < n; ++i) shown[i] = tr(items[i]);
    row.beginList(label, shown, n);
    const int current = comboItem(value, first, n);
    bool changed = false;
    if (ImGui::BeginCombo(id, current >= 0 ? tr(items[current]) : "")) {
        closeListOnEscape();
        for (int i = 0; i < n; ++i) {
            // Picking the item already shown closes the list without reporting a change. When the
            // stored value matches no item, every pick counts as one.
            if (ImGui::Selectable(tr(items[i]), i == current) && i != current) {
                value = first + i;
                changed = true;
            }
            if (i == current) ImGui::SetItemDefaultFocus();  // the keys start from the value shown
        }
        ImGui::EndCombo();
    }
    return changed;
}

// The stored fraction is written only when the slider moves, so a value outside 0..1, or a NaN
// shown as 0, is not altered by being displayed. 0.456 shows as 46 and stays 0.456 until then.
bool percentSlider(const Row& row, const char* label, const char* id, float& value) {
    row.begin(label);
    int v = std::isfinite(value) ? std::clamp(int(std::lround(value * 100.0f)), 0, 100) : 0;
    if (!ImGui::SliderInt(id, &v, 0, 100, "%d%%", ImGuiSliderFlags_AlwaysClamp)) return false;
    value = float(v) / 100.0f;
    return true;
}

// The ids passed in start with ##, which keeps the library from drawing a second text beside the
// box.
bool checkbox(const Row& row, const char* label, const char* id, bool& value) {
    row.begin(label);
    return ImGui::Checkbox(id, &value);
}

// The stored language is one less than the item: item 0, automatic, is -1 and item 3 is 2.
// Automatic also names the language detected now, so its text is built every frame.
bool languageRow(const Row& row, Settings& settings) {
    char automatic[128];
    std::snprintf(automatic, sizeof automatic, "%s (%s)", tr("Automático"), languageName(detectLanguage()));
    const char* items[4] = {automatic, languageName(0), languageName(1), languageName(2)};
    row.beginList("Idioma", items, 4);
    const int current = comboItem(settings.language, -1, 4);
    bool changed = false;
    if (ImGui::BeginCombo("##lang", current >= 0 ? items[current] : "")) {
        closeListOnEscape();
        for (int i = 0; i < 4; ++i) {
            if (ImGui::Selectable(items[i], i == current) && i != current) {
                settings.language = i - 1;
                changed = true;
            }
            if (i == current) ImGui::SetItemDefaultFocus();
        }
        ImGui::EndCombo();
    }
    return changed;
}

bool resolutionRow(const Row& row, MenuState& state, Settings& settings) {
    row.begin("Resolución");
    // Either the borderless mode or a width below 1 means the desktop size. In borderless mode the
    // stored size is hidden but kept, so it returns when another mode is chosen.
    const bool desktop = settings.display == 1 || settings.resW < 1;
    char preview[96];
    if (desktop) {
        std::snprintf(preview, sizeof preview, "%s (%dx%d)", tr("Escritorio"), state.desktopSize.first,
                      state.desktopSize.second);
    } else {
        std::snprintf(preview, sizeof preview, "%dx%d", settings.resW, settings.resH);
    }
    bool changed = false;
    // Disabled in borderless mode, where the size has no say. The call is made in every mode so
    // that EndDisabled below has its partner.
    ImGui::BeginDisabled(settings.display == 1);
    if (ImGui::BeginCombo("##res", preview)) {
        closeListOnEscape();
        char item[96];
        std::snprintf(item, sizeof item, "%s (%dx%d)", tr("Escritorio"), state.desktopSize.first,
                      state.desktopSize.second);
        if (ImGui::Selectable(item, settings.resW < 1) && settings.resW >= 1) {
            // A width of 0 is the stored form of the desktop choice, so later frames follow
            // desktopSize rather than a fixed copy of it.
            settings.resW = settings.resH = 0;
            changed = true;
        }
        for (size_t i = 0; i < state.resolutions.size(); ++i) {
            const auto [w, h] = state.resolutions[i];
            // The text after ## is not drawn but is part of the id, so two entries of equal size
            // remain separate items.
            std::snprintf(item, sizeof item, "%dx%d##%zu", w, h, i);
            const bool selected = settings.resW == w && settings.resH == h;
            if (ImGui::Selectable(item, selected) && !selected) {
                settings.resW = w;
                settings.resH = h;
                changed = true;
            }
        }
        ImGui::EndCombo();
    }
    ImGui::EndDisabled();
    return changed;
}

// The two key buttons of every action under its category's heading.
bool controlsSection(MenuState& state, Settings& settings, float s) {
    bool changed = false;
    // Read once for the whole frame. A click below sets rebindAction, but the prompt, the disabled
    // state and the highlight switch together on the next frame.
    const bool capturing = state.rebindAction >= 0;
    ImGui::Spacing();
    ImGui::AlignTextToFramePadding();
    ImGui::TextColored(kSection, "%s", tr("CONTROLES"));
    ImGui::SameLine(265.0f * s);
    if (capturing) {
        // The prompt takes the place of the reset button, so the bindings cannot be reset from
        // here while a capture runs.
        ImGui::TextColored(kCapturing, "%s", tr("Apretá una tecla o un botón del mouse...  (Esc cancela, Supr borra)"));
    } else if (ImGui::Button(tr("Restablecer controles"), ImVec2(330.0f * s, 0.0f))) {
        resetBindings(settings.bindings);
        changed = true;
    }
    // Two buttons and the 10·s gap fill the control column exactly: 160 + 10 + 160 = 330, times s.
    const float keyWidth = 330.0f * s * 0.5f - 5.0f * s;
    for (int a = 0; a < kActionCount; ++a) {
        // Each action uses the same ##k0 and ##k1 suffixes; the action number keeps their ids
        // apart.
        ImGui::PushID(a);
        // A null category means no heading is drawn before this action.
        if (const char* category = actionCategory(a)) ImGui::TextColored(kCategory, "%s", tr(category));
        ImGui::AlignTextToFramePadding();
        fittedLabel(kLabel, ("   " + std::string(tr(actionLabel(a)))).c_str(), s);
        for (int slot = 0; slot < 2; ++slot) {
            ImGui::SameLine(slot == 0 ? 265.0f * s : 265.0f * s + keyWidth + 10.0f * s);
            const bool mine = capturing && state.rebindAction == a && state.rebindSlot == slot;
            std::string text = mine ? std::string("...") : keyName(settings.bindings[size_t(a)][size_t(slot)]);
            // Both slots can show the same key name, and the suffix still gives them different
            // ids.
            text += slot == 0 ? "##k0" : "##k1";
            if (mine) ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.75f, 0.14f, 0.1f, 1.0f));
            // During a capture the other buttons are disabled. The captured one keeps its normal
            // look, but the !capturing test below makes clicks on it do nothing.
            ImGui::BeginDisabled(capturing && !mine);
            if (ImGui::Button(text.c_str(), ImVec2(keyWidth, 0.0f)) && !capturing) {
                state.rebindAction = a;
                state.rebindSlot = slot;
            }
            ImGui::EndDisabled();
            if (mine) ImGui::PopStyleColor();
        }
        ImGui::PopID();
    }
    // Starting a capture is not reported as a change, because no binding has altered yet;
    // finishRebind returns true when one is stored.
    return changed;
}

// These must equal the pushes in pushStyle, as draw pops by these counts. Adding a colour or
// variable there without raising its count here leaves the library's style stack unbalanced.
constexpr int kColorCount = 11;
constexpr int kVarCount = 4;

// Paddings, spacing and the slider grab grow with s so that rows keep their proportions to the
// scaled text. The caller must pop everything pushed here.
void pushStyle(float s) {
    ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0.1f, 0.08f, 0.08f, 0.85f));
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, ImVec4(0.22f, 0.08f, 0.07f, 0.9f));
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, ImVec4(0.3f, 0.08f, 0.06f, 0.95f));
    ImGui::PushStyleColor(ImGuiCol_SliderGrab, ImVec4(0.95f, 0.22f, 0.14f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_SliderGrabActive, ImVec4(1.0f, 0.4f, 0.3f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_CheckMark, ImVec4(1.0f, 0.3f, 0.2f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_PopupBg, ImVec4(0.08f, 0.06f, 0.06f, 0.97f));
    ImGui::PushStyleColor(ImGuiCol_Header, ImVec4(0.55f, 0.1f, 0.08f, 0.8f));
    ImGui::PushStyleColor(ImGuiCol_HeaderHovered, ImVec4(0.75f, 0.14f, 0.1f, 0.9f));
    // Buttons share the controls' red-black rather than the library's blue.
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.1f, 0.08f, 0.08f, 0.85f));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.22f, 0.08f, 0.07f, 0.9f));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(10.0f * s, 5.0f * s));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(10.0f * s, 8.0f * s));
    ImGui::PushStyleVar(ImGuiStyleVar_GrabMinSize, 14.0f * s);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 3.0f);
}

}  // namespace

bool draw(MenuState& state, Settings& settings, glm::vec2 pos, float s) {
    static const char* const kGore[] = {"Bajo (celulares)", "Medio", "Alto", "EXTREMO"};
    static const char* const kDamage[] = {"Simple", "Realista (zonas, sangrado, vendas)"};
    static const char* const kDisplay[] = {"Ventana", "Pantalla completa sin bordes", "Pantalla completa"};
    // Without a body font the library's current font is used, and the matching test at the end
    // skips the pop as well.
    if (state.bodyFont) ImGui::PushFont(state.bodyFont);
    pushStyle(s);
    bool changed = false;
    ImGui::SetCursorScreenPos(ImVec2(pos.x, pos.y));
    // Flattened: the arrow keys walk from the menu into the rows and back out.
    if (ImGui::BeginChild("##opts", ImVec2(kWidth * s, kHeight * s), false,
                          ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NavFlattened)) {
        // Set inside the child because the scale belongs to one window. fittedLabel returns to
        // this same value after shrinking a label.
        ImGui::SetWindowFontScale(s);  // the body font at the menu's scale
        // A value of 0 or more holds the list at that position on every frame; the negative
        // default leaves scrolling to the player.
        if (state.optionsScroll >= 0.0f) ImGui::SetScrollY(state.optionsScroll);
        const Row row{s};
        // The rows are joined with |=, which always evaluates its right side. A short-circuiting
        // || would skip drawing the rows after the first one that changed.
        changed |= languageRow(row, settings);
        row.begin("Sensibilidad del mouse");
        changed |= ImGui::SliderFloat("##sens", &settings.sensitivity, 0.2f, 3.0f, "%.2fx", ImGuiSliderFlags_AlwaysClamp);
        row.begin("Campo de visión");
        // The number format is itself translated, so each translation has to keep exactly one
        // float placeholder.
        changed |= ImGui::SliderFloat("##fov", &settings.fov, 60.0f, 110.0f, tr("%.0f°"), ImGuiSliderFlags_AlwaysClamp);
        changed |= percentSlider(row, "Temblor de cámara", "##shake", settings.shake);
        changed |= percentSlider(row, "Volumen general", "##master", settings.master);
        changed |= percentSlider(row, "Efectos", "##sfx", settings.sfx);
        changed |= percentSlider(row, "Voces", "##voices", settings.voices);
        changed |= listCombo(row, "Cantidad de gore", "##gore", settings.gore, 0, kGore, 4);
        changed |= listCombo(row, "Daño del jugador", "##damage", settings.damage, 0, kDamage, 2);
        changed |= checkbox(row, "Inmortal", "##immortal", settings.immortal);
        changed |= checkbox(row, "Locutor y carteles de racha", "##announcer", settings.announcer);
        changed |= checkbox(row, "Zombies en los sandbox", "##zombies", settings.zombies);
        row.begin("Ayudas en pantalla");
        // The caption tells whether there is anything to bring back: once both values are cleared
        // it says the tips will show again. Pressing it then still reports a change.
        const bool shown = settings.tips != 0 || settings.controlsSeen;
        if (ImGui::Button(shown ? tr("Mostrar de nuevo") : tr("Se van a mostrar de nuevo"), ImVec2(330.0f * s, 0.0f))) {
            settings.tips = 0;
            settings.controlsSeen = false;
            changed = true;
        }
        changed |= checkbox(row, "Sombras", "##shadows", settings.shadows);
        changed |= checkbox(row, "Sincronización vertical", "##vsync", settings.vsync);
        changed |= listCombo(row, "Modo de pantalla", "##display", settings.display, 0, kDisplay, 3);
        // Drawn after the display mode so that a mode picked in this frame already decides whether
        // the resolution can be chosen.
        changed |= resolutionRow(row, state, settings);
        row.begin("Escala de resolución");
        // The slider moves in single percents on this local copy. Only an edit is stored, in steps
        // of 5, so dragging to 67 stores 0.65 and the next frame shows 65.
        int scale = renderScaleSlider(settings.renderScale);
        if (ImGui::SliderInt("##rscale", &scale, 25, 100, "%d%%", ImGuiSliderFlags_AlwaysClamp)) {
            settings.renderScale = renderScaleFromSlider(scale);
            changed = true;
        }

        ImGui::Spacing();
        ImGui::TextColored(kSection, "%s", tr("GRÁFICOS"));
        changed |= checkbox(row, "Post-procesado", "##post", settings.postfx);
        // The dependent effects are hidden while post-processing is off, but their settings are
        // kept and reappear as they were.
        if (settings.postfx) {
            changed |= checkbox(row, "   Bloom (brillos)", "##bloom", settings.bloom);
            changed |= checkbox(row, "   Oclusión ambiental", "##ssao", settings.ssao);
            changed |= checkbox(row, "   Antialiasing (FXAA)", "##fxaa", settings.fxaa);
        }
        changed |= checkbox(row, "Superficies mojadas", "##wet", settings.wet);
        changed |= controlsSection(state, settings, s);
    }
    // The library requires EndChild even when BeginChild returned false, so it stands outside the
    // if.
    ImGui::EndChild();
    ImGui::PopStyleVar(kVarCount);
    ImGui::PopStyleColor(kColorCount);
    if (state.bodyFont) ImGui::PopFont();
    return changed;
}

}  // namespace OptionsScreen
