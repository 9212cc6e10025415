// The replay's overlays: the viewer's control bar (timeline to scrub, play and
// pause, four speeds, free camera or the player's eyes, back to the game), the
// "REC" box while recording, and the game-wide toast both of them draw.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "app/game_input.h"
#include "app/input_actions.h"
#include "app/key_names.h"
#include "app/localization.h"
#include "app/ui_setup.h"
#include "imgui.h"
#include "replay/Replay.h"
#include "ui/UiDraw.h"
#include "ui/hud/HudState.h"
#include "ui/kit/KitCommon.h"

namespace {

// Hover values of the buttons (id mod 16) and the one last hovered.
struct ButtonHover {
    std::array<float, 16> values{};
    int last = -1;
};
// One static instance carries the hover state from frame to frame, shared by all callers of
// drawReplayButton; ids that are equal modulo 16 share an eased value.
ButtonHover& buttonHover() {
    static ButtonHover hover;
    return hover;
}


}  // namespace

// Negative times count as 0, and snprintf cuts the text to capacity. 75.5 s becomes "1:15.5".
void formatReplayTime(float seconds, char* out, int capacity) {
    const float t = std::max(seconds, 0.0f);
    const int minutes = int(t / 60.0f);
    std::snprintf(out, size_t(capacity), "%d:%04.1f", minutes, double(t - 60.0f * float(minutes)));
}

// Needs an open ImGui window, since it places an item and draws into that window's list. The
// clickable area stays at y while the picture rises by up to 3 scaled pixels, so the lift cannot
// move the button out from under the mouse.
bool drawReplayButton(ImFont* font, Audio* audio, int id, const char* label, float x, float y, float width,
                      float height, float scale, bool selected) {
    ButtonHover& hover = buttonHover();
    // Every button uses the label "##rc", so the pushed id is what tells them apart for ImGui.
    ImGui::PushID(id);
    ImGui::SetCursorScreenPos(ImVec2(x, y));
    // ImGui asserts on a zero-sized invisible button, hence the minimum of one pixel.
    const bool clicked = ImGui::InvisibleButton("##rc", ImVec2(std::max(width, 1.0f), std::max(height, 1.0f)));
    const bool hovered = ImGui::IsItemHovered();
    ImGui::PopID();
    // Remembering the last id plays the sound once on entry instead of on every hovered frame.
    if (hovered && id != hover.last) {
        hover.last = id;
        playUiSound(audio, Sfx::ui_hover, 0.4f, 0.05f);
    }
    // The double modulo keeps negative ids in range: -3 gives 13.
    float& v = hover.values[size_t(((id % 16) + 16) % 16)];
    // Covers a share of the remaining gap each frame, 0.2 of it at 60 frames per second. The cap
    // at 1 stops a long frame from overshooting.
    v += ((hovered ? 1.0f : 0.0f) - v) * std::min(12.0f * ImGui::GetIO().DeltaTime, 1.0f);

    ImDrawList* draw = ImGui::GetWindowDrawList();
    // A selected button rests at 0.75, so it stays raised yet still reacts when hovered.
    const float o = std::max(v, selected ? 0.75f : 0.0f);
    const float lift = 3.0f * scale * o;
    drawPanel(draw, ImVec2(x, y - lift), ImVec2(x + width, y + height - lift), scale, 1.0f,
              (width - 14.0f * scale) * o + 14.0f * scale, o);
    font = fontOrCurrent(font);
    float size = 19.0f * scale;
    const float w = textWidth(font, size, label);
    // Shrinks a label that would not fit with 5 scaled pixels free on each side: at scale 1, a 200
    // wide label in a 150 wide button drops from 19 to 13.3. The width is measured again
    // afterwards because the centring needs the final size.
    if (w > width - 10.0f * scale && w > 0.0f) size *= (width - 10.0f * scale) / w;
    const float shown = textWidth(font, size, label);
    drawShadowText(draw, font, size, ImVec2(x + (width - shown) * 0.5f, y - lift + (height - size) * 0.5f + scale),
                   packColor(0.88f + 0.12f * o, 0.84f, 0.82f, 1.0f), label);
    if (clicked) playUiSound(audio, Sfx::ui_click, 0.8f, 0.03f);
    return clicked;
}

void drawToast(float scale, float dt) {
    Toast& toast = currentToast();
    if (toast.seconds <= 0.0f) return;
    toast.seconds -= dt;
    // Opaque until half a second is left, then fading linearly: 0.3 s left gives 0.6. The inner
    // max covers the frame whose dt takes the time below zero.
    const float a = std::min(2.0f * std::max(toast.seconds, 0.0f), 1.0f);
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImFont* font = fontOrCurrent(uiFonts().body);
    const float w = textWidth(font, 20.0f * scale, toast.text.c_str());
    const float left = display.x * 0.5f - w * 0.5f - 16.0f * scale;
    const float top = 0.2f * display.y;
    // The foreground list lies above all windows and needs none open, so both overlays can call
    // this before anything else.
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    drawPanel(draw, ImVec2(left, top), ImVec2(left + w + 32.0f * scale, top + 44.0f * scale), scale, a, 34.0f * scale, 0.0f);
    drawShadowText(draw, font, 20.0f * scale, ImVec2(left + 16.0f * scale, top + 12.0f * scale),
                   packColor(0.92f, 0.88f, 0.86f, a), toast.text.c_str());
}

// Play, speed and scrubbing change the replay directly, while leaving and switching the camera are
// only reported through the return value.
int Replay::drawViewer(Audio* engine, bool hidden) {
    const ImGuiIO& io = ImGui::GetIO();
    const float W = io.DisplaySize.x, H = io.DisplaySize.y;
    // The layout is designed for a height of 900 pixels; at 1080 every measure grows by 1.2.
    const float h = H / 900.0f;
    // Comes before the hidden test so that a toast still shows and runs out while the bar is
    // hidden.
    drawToast(h, io.DeltaTime);
    if (hidden) return 0;

    const UiFonts& ui = uiFonts();
    ImFont* titleFont = fontOrCurrent(ui.title);
    ImFont* headingFont = fontOrCurrent(ui.heading);
    ImFont* smallFont = fontOrCurrent(ui.small);

    ImGui::SetNextWindowPos(ImVec2(24.0f * h, H - 174.0f * h));
    ImGui::SetNextWindowSize(ImVec2(W - 48.0f * h, 150.0f * h));
    // The two style values pushed here are popped together after End, so any new return between
    // them must restore both.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin("##replay", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_NoSavedSettings);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 pos = ImGui::GetWindowPos();
    const float top = pos.y;
    drawPanel(draw, pos, ImVec2(pos.x + W - 48.0f * h, top + 150.0f * h), h, 1.0f, 60.0f * h, 0.0f);
    const float x0 = 46.0f * h;
    const float c = W - 92.0f * h;

    // Draw list coordinates are screen positions, not window offsets: 46 is 22 units inside a
    // window that starts at 24.
    drawSpacedText(draw, titleFont, 40.0f * h, ImVec2(46.0f * h, top + 12.0f * h), packColor(1.0f, 0.18f, 0.12f, 1.0f),
                   "REPLAY", 3.0f * h);
    const float length = duration();
    char now[32], total[32], readout[80];
    formatReplayTime(time, now, int(sizeof now));
    formatReplayTime(length, total, int(sizeof total));
    // Two times of at most 31 characters plus the separator fit into the 80 bytes.
    std::snprintf(readout, sizeof readout, "%s / %s", now, total);
    drawShadowText(draw, headingFont, 28.0f * h, ImVec2(206.0f * h, top + 20.0f * h), packColor(0.92f, 0.88f, 0.86f, 1.0f),
                   readout);
    const char* help =
        tr("Click derecho: mirar   WASD / Q / E: mover   Rueda: zoom   Espacio: pausa   Flechas: saltar   C: cámara   H: ocultar");
    drawShadowText(draw, smallFont, 15.0f * h, ImVec2(x0 + c - textWidth(smallFont, 15.0f * h, help), top + 28.0f * h),
                   packColor(0.62f, 0.58f, 0.58f, 1.0f), help);

    // Timeline.
    const float y = top + 62.0f * h;
    const float barHeight = 16.0f * h;
    // The grab area is taller than the bar, reaching 6 units above and below its 16, which makes
    // it easier to hit.
    ImGui::SetCursorScreenPos(ImVec2(x0, y - 6.0f * h));
    ImGui::InvisibleButton("##timeline", ImVec2(std::max(c, 1.0f), 28.0f * h));
    // The item stays active while the button is held, even with the mouse off the bar, so a drag
    // continues there and can pass seek a time below 0 or beyond the length.
    const bool held = ImGui::IsItemActive();
    const bool overTimeline = held || ImGui::IsItemHovered();
    if (held) seek((io.MousePos.x - x0) / std::max(c, 1.0f) * length);
    // Computed after the seek, so the fill and the handle follow the mouse in the same frame. An
    // empty recording gives 0 instead of a division by zero.
    const float f = length > 0.0f ? std::clamp(time / length, 0.0f, 1.0f) : 0.0f;
    // 170 lands in the alpha byte: black at two thirds opacity.
    draw->AddRectFilled(ImVec2(x0, y), ImVec2(x0 + c, y + barHeight), 170u << 24);
    draw->AddRectFilled(ImVec2(x0, y), ImVec2(x0 + c * f, y + barHeight),
                        packColor(1.0f, 0.18f, 0.12f, overTimeline ? 1.0f : 0.85f));
    // One tick per 5 s, none at the very end: 20 s gives ticks at 5, 10 and 15. With length 0 the
    // loop never runs, so the division by length is never reached.
    for (float tick = 5.0f; tick < length; tick += 5.0f) {
        const float tx = x0 + c * tick / length;
        draw->AddLine(ImVec2(tx, y), ImVec2(tx, y + 0.35f * barHeight), IM_COL32(255, 255, 255, 60), 1.0f);
    }
    draw->AddRectFilled(ImVec2(x0 + c * f - 3.0f * h, y - 5.0f * h), ImVec2(x0 + c * f + 3.0f * h, y + 21.0f * h),
                        packColor(0.92f, 0.88f, 0.86f, 1.0f));

    // Buttons.
    const float by = y + 34.0f * h;
    const float bh = 40.0f * h;
    // The label is chosen before the click takes effect, so it changes on the next frame.
    if (drawReplayButton(headingFont, engine, 1, playing ? tr("PAUSA") : tr("REPRODUCIR"), 46.0f * h, by, 150.0f * h, bh,
                         h, false))
        togglePlaying();
    struct SpeedButton {
        int id;
        const char* label;
        float x, value;
    };
    static constexpr SpeedButton kSpeeds[] = {
        {2, "0.1x", 220.0f, 0.1f}, {3, "0.25x", 308.0f, 0.25f}, {4, "0.5x", 396.0f, 0.5f}, {5, "1x", 484.0f, 1.0f}};
    for (const SpeedButton& b : kSpeeds) {
        // The tolerance absorbs float error and is far below the smallest gap between speeds,
        // 0.15, so two buttons cannot light up together. A speed set elsewhere to some other value
        // lights none.
        const bool selected = std::fabs(speed - b.value) <= 0.01f;
        if (drawReplayButton(headingFont, engine, b.id, b.label, b.x * h, by, 80.0f * h, bh, h, selected)) speed = b.value;
    }
    int result = 0;
    // The button call must stand first in the condition: with the operands swapped,
    // short-circuiting would leave the selected button undrawn. Clicking the mode already in use
    // reports nothing, and freeCamera itself is left for the caller to change.
    if (drawReplayButton(headingFont, engine, 7, tr("CÁMARA LIBRE"), 588.0f * h, by, 170.0f * h, bh, h, freeCamera) &&
        !freeCamera)
        result = 2;
    if (drawReplayButton(headingFont, engine, 8, tr("OJOS DEL JUGADOR"), 766.0f * h, by, 190.0f * h, bh, h, !freeCamera) &&
        freeCamera)
        result = 2;
    const bool back = drawReplayButton(headingFont, engine, 9, tr("SEGUIR JUGANDO"), x0 + c - 200.0f * h, by, 200.0f * h,
                                       bh, h, false);

    // Must run before End, while this window is still current. Forgetting the last button lets its
    // hover sound play again when the mouse returns; the flag keeps the window counted as hovered
    // while an item is held down.
    if (!ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) buttonHover().last = -1;
    ImGui::End();
    ImGui::PopStyleVar(2);
    // Leaving takes precedence over a camera change.
    return back ? 1 : result;
}

void Replay::drawRecordingIndicator(float dt) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float W = display.x;
    const float h = display.y / 900.0f;
    // Runs even when nothing is being recorded, so toasts also appear and expire in ordinary play.
    drawToast(h, dt);
    if (!recording) return;
    const UiFonts& ui = uiFonts();
    ImFont* headingFont = fontOrCurrent(ui.heading);
    ImFont* smallFont = fontOrCurrent(ui.small);
    // Drawn without a window, so the box takes no mouse input from the game.
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    const float x0 = W - 250.0f * h;
    drawPanel(draw, ImVec2(x0, 24.0f * h), ImVec2(W - 24.0f * h, 92.0f * h), h, 0.95f, 40.0f * h, 0.0f);
    // Bright for the first 0.6 s of every second and dimmed for the rest, following ImGui's clock
    // rather than game time.
    const bool lit = std::fmod(float(ImGui::GetTime()), 1.0f) < 0.6f;
    draw->AddCircleFilled(ImVec2(x0 + 26.0f * h, 50.0f * h), 9.0f * h, packColor(1.0f, 0.1f, 0.08f, lit ? 1.0f : 0.25f));
    drawShadowText(draw, headingFont, 30.0f * h, ImVec2(x0 + 44.0f * h, 35.0f * h), packColor(0.92f, 0.88f, 0.86f, 1.0f),
                   "REC");
    char recorded[32];
    formatReplayTime(recordTime, recorded, int(sizeof recorded));
    drawShadowText(draw, headingFont, 30.0f * h, ImVec2(x0 + 100.0f * h, 35.0f * h), packColor(1.0f, 0.18f, 0.12f, 1.0f),
                   recorded);
    char hint[160];
    // The key name is looked up every frame, so a changed binding shows at once. Each translation
    // of the text must keep exactly one %s, as it serves as the format string.
    std::snprintf(hint, sizeof hint, tr("%s: parar y ver el replay"),
                  bindingName(liveBindings(), Action::Replay).c_str());
    drawShadowText(draw, smallFont, 15.0f * h, ImVec2(x0 + 16.0f * h, 68.0f * h), packColor(0.62f, 0.58f, 0.58f, 1.0f),
                   hint);
    // Shows the share of the time limit only: 30 s of 120 fills a quarter. A recording that ends
    // at a memory limit stops with the bar partly filled.
    const float full = std::clamp(recordTime / kMaxSeconds, 0.0f, 1.0f);
    draw->AddRectFilled(ImVec2(x0, 89.0f * h), ImVec2(W - 24.0f * h, 92.0f * h), 170u << 24);
    draw->AddRectFilled(ImVec2(x0, 89.0f * h), ImVec2(x0 + (W - 24.0f * h - x0) * full, 92.0f * h),
                        packColor(1.0f, 0.18f, 0.12f, 0.8f));
}
