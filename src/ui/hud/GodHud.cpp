// God mode's HUD, drawn in its order: cinema bars, category and tool rows, the
// help line, the time panel, the frozen-time notice, the cinema panel, the
// title, key help and counters, the tension bar and the stretch notice.
#include "ui/hud/GodHud.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>

#include "app/localization.h"
#include "app/ui_setup.h"
#include "god/GodTools.h"
#include "imgui.h"
#include "ui/UiDraw.h"
#include "world/World.h"

namespace {

// Draws god mode's controls and turns clicks into changes of the World in three steps. viewOf
// copies the state into a GodHudView, drawGodHudView draws from it and notes clicks in a
// GodHudActions, and apply carries them out afterwards. A frame is therefore drawn from one
// snapshot, and a click shows in the next. The panels share a Sheet of display size, scale and
// spacing, and toolRows must run before strainNotices, which is placed by the height it returns. A
// null font falls back to ImGui's current one when measuring and drawing alike.
ImFont* orDefault(ImFont* font) { return font != nullptr ? font : ImGui::GetFont(); }

// Measures without wrapping, though line breaks in the text still add height. It picks the font as
// the drawing helper does; otherwise centred texts would drift.
ImVec2 textSize(ImFont* font, float size, const char* text) {
    return orDefault(font)->CalcTextSizeA(size, FLT_MAX, 0.0f, text);
}

void text(ImDrawList* draw, ImFont* font, float size, float x, float y, uint32_t colour, const char* t) {
    draw->AddText(orDefault(font), size, ImVec2(x, y), colour, t);
}

// The text over its black shadow 2 pixels right and down.
void textOverShadow(ImDrawList* draw, ImFont* font, float size, float x, float y, uint32_t colour, const char* t) {
    text(draw, font, size, x + 2.0f, y + 2.0f, packColor(0, 0, 0, 0.7f), t);
    text(draw, font, size, x, y, colour, t);
}

// F is the scale, K the margin at the screen's sides and G the gap between buttons. The draw list
// stays null until the window is open, so the panels may run only after that.
struct Sheet {
    float W = 0.0f, H = 0.0f, F = 1.0f, K = 0.0f, G = 0.0f;
    ImDrawList* draw = nullptr;
    const UiFonts* fonts = nullptr;
};

// Category row, tool row and help line; returns the help line's top (y₃).
float toolRows(const Sheet& s, const GodHudView& v, GodHudActions& a) {
    const float F = s.F;
    // Leaves 22 units under the category row: at 900 pixels high it starts at 820 and the tool row
    // at 770.
    const float y1 = s.H - 58.0f * F - 22.0f * F;
    const GodHudRow categories = godHudRow(s.W, s.H, kGodCategories, 140.0f * F);
    for (int i = 0; i < kGodCategories; ++i) {
        char id[16], corner[8];
        // The ID is built from the index, not from the translated label, so a change of language
        // keeps it. IDs must differ within the window, hence the separate prefixes for categories,
        // tools and speeds.
        std::snprintf(id, sizeof id, "##tool%d", i);
        std::snprintf(corner, sizeof corner, "%d", i + 1);
        const float x = categories.left + float(i) * (categories.buttonWidth + s.G);
        if (godHudButton(s.fonts->title, id, tr(godCategoryName(i)), x, y1, categories.buttonWidth, 58.0f * F, corner,
                         i == v.category, F))
            a.category = i;
    }

    // Uses the category of the snapshot: after a click on another category this frame still shows
    // the old tools.
    const std::span<const GodTool> tools = godTools(v.category);
    const int n = int(tools.size());
    const float y2 = y1 - 40.0f * F - 10.0f * F;
    const GodHudRow row = godHudRow(s.W, s.H, std::max(n, 1), 150.0f * F);
    for (int i = 0; i < n; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "##sub%d", i);
        const float x = row.left + float(i) * (row.buttonWidth + s.G);
        if (godHudButton(s.fonts->title, id, tr(tools[size_t(i)].name), x, y2, row.buttonWidth, 40.0f * F, nullptr,
                         i == v.tool, F))
            a.tool = i;
    }

    char help[420];
    // The range check protects the lookup when no valid tool is selected.
    const char* description = v.tool >= 0 && v.tool < n ? tools[size_t(v.tool)].description : "";
    std::snprintf(help, sizeof help, "%s   %s", tr(description), tr("(R: cambiar)"));
    const float size = 19.0f * F;
    const ImVec2 extent = textSize(s.fonts->body, size, help);
    const float x = s.K + (s.W - 2.0f * s.K - extent.x) * 0.5f;
    // Stacks upward from the tool row using the measured height, so a taller help text pushes y3
    // up. The dark box reaches 6 units past the text, which leaves 6 free above the buttons.
    const float y3 = y2 - extent.y - 12.0f * F;
    s.draw->AddRectFilled(ImVec2(x - 12.0f * F, y3 - 6.0f * F),
                          ImVec2(x + extent.x + 12.0f * F, y3 + extent.y + 6.0f * F), packColor(0, 0, 0, 0.55f));
    text(s.draw, s.fonts->body, size, x, y3, packColor(0.92f, 0.88f, 0.86f, 1), help);
    return y3;
}

void timePanel(const Sheet& s, const GodHudView& v, GodHudActions& a) {
    const float F = s.F, bw = 92.0f * F;
    // Aligned to the right margin: three buttons and two gaps take 288 units, so at 1600 x 900 the
    // panel starts at 1292.
    const float x0 = s.W - s.K - 3.0f * bw - 2.0f * s.G;
    text(s.draw, s.fonts->title, 20.0f * F, x0, 18.0f * F, packColor(1, 0.3f, 0.22f, 1), tr("TIEMPO  (T / ESPACIO)"));
    // The order is that of GodTimeMode's values, because apply casts the index straight to it;
    // index 2 is also what brings up the frozen-time notice.
    static const char* const kLabels[3] = {"NORMAL", "LENTO", "PAUSA"};
    for (int i = 0; i < 3; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "##speed%d", i);
        if (godHudButton(s.fonts->title, id, tr(kLabels[i]), x0 + float(i) * (bw + s.G), 42.0f * F, bw, 38.0f * F,
                         nullptr, v.timeMode == i, F))
            a.timeMode = i;
    }
}

void frozenNotice(const Sheet& s) {
    const float F = s.F, size = 44.0f * F;
    const char* t = tr("TIEMPO CONGELADO");
    const float x = (s.W - textSize(s.fonts->title, size, t).x) * 0.5f;
    // Under the top row of buttons (they end at 80F), drawn after them: at 70F
    // the cinema buttons covered its upper half.
    textOverShadow(s.draw, s.fonts->title, size, x, 90.0f * F, packColor(0.75f, 0.85f, 1, 0.95f), t);
    s.draw->AddRect(ImVec2(6.0f * F, 6.0f * F), ImVec2(s.W - 6.0f * F, s.H - 6.0f * F), packColor(0.6f, 0.75f, 1, 0.5f),
                    0.0f, 0, 3.0f * F);
}

void cinemaPanel(const Sheet& s, const GodHudView& v, GodHudActions& a) {
    const float F = s.F, bw = 104.0f * F, bh = 34.0f * F, y = 42.0f * F;
    const float x0 = (s.W - (5.0f * bw + 4.0f * s.G + 150.0f * F)) * 0.5f;
    text(s.draw, s.fonts->title, 20.0f * F, x0, 18.0f * F, packColor(1, 0.3f, 0.22f, 1),
         tr("CÁMARA DE CINE   K toma   ENTER play   O órbita   H ocultar   - / + zoom"));
    // Left edge of slot i. Slots 0 to 4 are the buttons, and slot 5 is where the seconds stepper
    // begins.
    const auto at = [&](int i) { return x0 + float(i) * (bw + s.G); };
    char take[48];
    // The translation itself serves as the format string, so each language must keep the same
    // placeholder.
    std::snprintf(take, sizeof take, tr("TOMA (%d)"), v.keyframes);
    if (godHudButton(s.fonts->title, "##cadd", take, at(0), y, bw, bh, nullptr, false, F)) a.addKeyframe = true;
    if (godHudButton(s.fonts->title, "##cplay", v.playing ? tr("PARAR") : tr("REPRODUCIR"), at(1), y, bw, bh, nullptr,
                     v.playing, F))
        a.togglePlayback = true;
    if (godHudButton(s.fonts->title, "##corbit", tr("ÓRBITA"), at(2), y, bw, bh, nullptr, v.orbiting, F))
        a.toggleOrbit = true;
    if (godHudButton(s.fonts->title, "##chide", tr("OCULTAR"), at(3), y, bw, bh, nullptr, false, F))
        a.toggleHidden = true;
    if (godHudButton(s.fonts->title, "##cclear", tr("BORRAR"), at(4), y, bw, bh, nullptr, false, F))
        a.clearKeyframes = true;

    const float x5 = at(5);
    // Stores the new length, not a difference. Since the step never returns less than 1, apply can
    // read a positive number as a request.
    if (godHudButton(s.fonts->title, "##cslow", "-", x5, y, bh, bh, nullptr, false, F))
        a.segmentSeconds = godHudSegmentStep(v.segmentSeconds, -1);
    char seconds[24];
    std::snprintf(seconds, sizeof seconds, "%.0f s", double(v.segmentSeconds));
    const float size = 20.0f * F;
    const ImVec2 extent = textSize(s.fonts->title, size, seconds);
    // The number is centred in the 82 units left between the two square buttons, 150 less twice
    // 34.
    const float gapLeft = x5 + bh, gapRight = x5 + 150.0f * F - bh;
    text(s.draw, s.fonts->title, size, (gapLeft + gapRight - extent.x) * 0.5f, y + (bh - extent.y) * 0.5f,
         packColor(0.9f, 0.86f, 0.84f, 1), seconds);
    if (godHudButton(s.fonts->title, "##cfast", "+", x5 + 150.0f * F - bh, y, bh, bh, nullptr, false, F))
        a.segmentSeconds = godHudSegmentStep(v.segmentSeconds, +1);
}

void titleAndCounters(const Sheet& s, const GodHudView& v) {
    const float F = s.F;
    textOverShadow(s.draw, s.fonts->title, 40.0f * F, 22.0f * F, 16.0f * F, packColor(1, 0.25f, 0.18f, 1),
                   tr("MODO DIOS"));
    // Three lines of 16 units from 60 end at 108, just above the counters at 122; a fourth line
    // would run into them.
    text(s.draw, s.fonts->body, 16.0f * F, 24.0f * F, 60.0f * F, packColor(0.8f, 0.76f, 0.76f, 0.9f),
         tr("WASD volar   Q / E bajar / subir   Shift rápido\nClick derecho mantenido: mirar   Rueda: herramienta\n"
            "X soltar sogas y clavos   Supr limpiar sangre   Esc menú"));
    char counters[128];
    // Translations must keep four integer placeholders in this order, as the counts are matched by
    // position.
    std::snprintf(counters, sizeof counters, tr("Sogas y clavos: %d   Trampas: %d   Electrocutados: %d   Furiosos: %d"),
                  v.ropes, v.traps, v.shocked, v.furious);
    text(s.draw, s.fonts->body, 16.0f * F, 24.0f * F, 122.0f * F, packColor(1, 0.45f, 0.35f, 0.9f), counters);
}

// y3 is the top of the help line; both notices are placed upward from it and move with it.
void strainNotices(const Sheet& s, const GodHudView& v, float y3) {
    const float F = s.F;
    if (v.handActive && v.strain > 0.02f) {
        const float left = (s.W - 260.0f * F) * 0.5f, top = y3 - 34.0f * F;
        // Caps the bar at its full 260 units even when the strain exceeds 1.
        const float full = std::min(v.strain, 1.0f);
        text(s.draw, s.fonts->title, 20.0f * F, left, top - 22.0f * F, packColor(1, 0.4f, 0.3f, 1), tr("TENSIÓN"));
        s.draw->AddRectFilled(ImVec2(left, top), ImVec2(left + 260.0f * F, top + 10.0f * F), packColor(0, 0, 0, 0.6f));
        // The green part falls as the strain grows, turning orange into red: a strain of 0.5 fills
        // 130 units with green at 0.5, full strain leaves 0.25.
        s.draw->AddRectFilled(ImVec2(left, top), ImVec2(left + full * 260.0f * F, top + 10.0f * F),
                              packColor(1, 0.25f + 0.5f * (1.0f - full), 0.1f, 1));
    }
    // The numbers are positions in the first category's tool list, so reordering that list
    // requires changing them here.
    const bool tying = v.category == 0 && (v.tool == 4 || v.tool == 5);
    if (v.maxRopesOnOnePerson >= 2 && tying) {
        char notice[64];
        std::snprintf(notice, sizeof notice, tr("ESTIRADO: %d SOGAS TENSAS"), v.maxRopesOnOnePerson);
        const float size = 22.0f * F;
        const float x = (s.W - textSize(s.fonts->title, size, notice).x) * 0.5f;
        textOverShadow(s.draw, s.fonts->title, size, x, y3 - 40.0f * F, packColor(1, 0.4f, 0.3f, 1), notice);
    }
}

// Reads the World without changing it, which lets the drawing work from plain values.
GodHudView viewOf(const World& world) {
    const GodModeState& g = world.god;
    GodHudView v;
    v.category = g.category;
    v.tool = world.selectedGodTool();
    v.timeMode = int(g.godTimeMode);
    v.keyframes = world.cinemaKeyframeCount();
    v.playing = g.cinemaPlaying;
    v.orbiting = g.orbiting;
    v.hidden = g.hudHidden;
    v.segmentSeconds = g.cinemaSegmentSeconds;
    v.handActive = world.godHandsInUse() > 0;
    // Keeps the highest strain among active hands: 0.3 and 0.7 give 0.7. A hand no longer in use
    // is ignored, whatever strain it still holds.
    for (const GodHand& hand : g.hands)
        if (hand.active) v.strain = std::max(v.strain, hand.strain);
    v.ropes = world.ropeCount();
    v.traps = world.trapCount();
    v.shocked = world.electrocutedCount();
    v.furious = world.countEnraged();
    v.maxRopesOnOnePerson = world.maxRopesOnOnePerson();
    return v;
}

// A negative index, a false flag or a non-positive length means nothing was asked for. The tests
// are independent, so several requests in one frame are all carried out, in this order.
void apply(World& world, const GodHudActions& a) {
    if (a.category >= 0) world.selectGodCategory(a.category);
    if (a.tool >= 0) world.selectGodTool(a.tool);
    // The cast checks nothing; it relies on timePanel storing 0, 1 or 2.
    if (a.timeMode >= 0) world.god.godTimeMode = GodTimeMode(a.timeMode);
    if (a.addKeyframe) world.addCinemaKeyframe();
    if (a.togglePlayback) world.toggleCinemaPlayback();
    if (a.toggleOrbit) world.toggleGodOrbit();
    // Once this is set the buttons are no longer drawn, so showing them again has to come from
    // somewhere other than this panel.
    if (a.toggleHidden) world.god.hudHidden = !world.god.hudHidden;
    if (a.clearKeyframes) world.clearCinemaKeyframes();
    if (a.segmentSeconds > 0.0f) world.god.cinemaSegmentSeconds = a.segmentSeconds;
}

}  // namespace

// Fits n buttons between the margins and centres them. At 1600 x 900 with a limit of 140, five
// buttons keep 140 and start at 438, while twenty shrink to 72 and start at 23. A count below 1 is
// treated as 1, which avoids a division by zero.
GodHudRow godHudRow(float W, float H, int n, float maxWidth) {
    const float F = H / 900.0f, K = 20.0f * F, G = 6.0f * F;
    const float U = W - 2.0f * K;
    GodHudRow row;
    n = std::max(n, 1);
    // On a very narrow display the gap can exceed a button's share; the width then stops at 0
    // instead of turning negative.
    row.buttonWidth = std::max(0.0f, std::min(U / float(n) - G, maxWidth));
    const float total = float(n) * row.buttonWidth + float(n - 1) * G;
    row.left = K + (U - total) * 0.5f;
    return row;
}

// Shrinks a label in proportion to its excess width: size 22, a text 200 wide and a button of 110
// at scale 1 leave room for 100, so the size becomes 11. Labels that fit keep their size, and an
// empty width returns before the division.
float godHudLabelSize(float size, float textWidth, float buttonWidth, float scale) {
    const float room = buttonWidth - 10.0f * scale;
    if (textWidth <= room || textWidth <= 0.0f) return size;
    return size * std::max(room, 0.0f) / textWidth;
}

// Keeps the length within 1 to 12, so a further step at either end returns the same value.
float godHudSegmentStep(float seconds, int step) { return std::clamp(seconds + float(step), 1.0f, 12.0f); }

// Must be called inside an open ImGui window, and the id has to be unique there. An invisible item
// takes the mouse while the visible button is painted over the same rectangle; the result is true
// in the frame of the click.
bool godHudButton(ImFont* font, const char* id, const char* label, float x, float y, float width, float height,
                  const char* cornerLabel, bool selected, float scale) {
    ImGui::SetCursorScreenPos(ImVec2(x, y));
    // ImGui rejects an item of zero size, and godHudRow can return a width of 0, hence the minimum
    // of one pixel.
    const bool clicked = ImGui::InvisibleButton(id, ImVec2(std::max(width, 1.0f), std::max(height, 1.0f)));
    const bool hovered = ImGui::IsItemHovered();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 a(x, y), b(x + width, y + height);
    draw->AddRectFilled(a, b, selected ? packColor(0.45f, 0.06f, 0.04f, 0.92f)
                                       : packColor(0.04f + (hovered ? 0.08f : 0.0f), 0.02f, 0.02f, 0.82f));
    if (selected) {
        draw->AddRect(a, b, packColor(1, 0.3f, 0.2f, 1), 0.0f, 0, 2.0f * scale);
        draw->AddRectFilled(a, ImVec2(b.x, y + 3.0f * scale), packColor(1, 0.2f, 0.12f, 1));
    } else {
        draw->AddRect(a, b, packColor(1, 1, 1, hovered ? 0.35f : 0.12f), 0.0f, 0, 1.0f);
    }
    float size = 22.0f * scale;
    // Measured once at the normal size to find the reduction, then again below, since centring
    // needs the final extent.
    size = godHudLabelSize(size, textSize(font, size, label).x, width, scale);
    const ImVec2 extent = textSize(font, size, label);
    // With a number in the corner the label sits lower to clear it: in a button 58 high its centre
    // moves from 29 to about 33.6.
    const float centreY = cornerLabel != nullptr ? y + 0.58f * height : y + 0.5f * height;
    text(draw, font, size, x + (width - extent.x) * 0.5f, centreY - extent.y * 0.5f,
         selected ? packColor(1, 1, 1, 1) : packColor(0.82f, 0.78f, 0.78f, 1), label);
    if (cornerLabel != nullptr)
        text(draw, font, 15.0f * scale, x + 6.0f * scale, y + 4.0f * scale,
             packColor(1, 0.35f, 0.25f, selected ? 1.0f : 0.6f), cornerLabel);
    return clicked;
}

// Returns whether the mouse is over or holding an ImGui item, and writes to the actions only on a
// click.
bool drawGodHudView(const GodHudView& v, const UiFonts& fonts, GodHudActions& a) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    Sheet s;
    s.W = display.x;
    s.H = display.y;
    s.F = s.H / 900.0f;
    s.K = 20.0f * s.F;
    s.G = 6.0f * s.F;
    s.fonts = &fonts;
    // Comes before the early return so that the bars remain during playback and with the HUD
    // hidden. They go to the foreground list and need no window.
    if (v.playing || v.orbiting) {
        ImDrawList* front = ImGui::GetForegroundDrawList();
        front->AddRectFilled(ImVec2(0, 0), ImVec2(s.W, 0.1f * s.H), packColor(0, 0, 0, 1));
        front->AddRectFilled(ImVec2(0, s.H - 0.1f * s.H), ImVec2(s.W, s.H), packColor(0, 0, 0, 1));
    }
    // Leaving here is balanced, as no window has been begun yet.
    if (v.hidden || v.playing) return false;

    // Switching god mode on must not pull the keyboard away from an open window.
    const bool open = beginScreenWindow("##godhud", s.W, s.H, true, true);
    if (open) {
        s.draw = ImGui::GetWindowDrawList();
        const float y3 = toolRows(s, v, a);
        timePanel(s, v, a);
        cinemaPanel(s, v, a);
        if (v.timeMode == 2) frozenNotice(s);
        titleAndCounters(s, v);
        strainNotices(s, v, y3);
    }
    // Called even when the window reports itself closed, because ImGui requires an End for each
    // Begin.
    endScreenWindow();
    // The active test covers a press that began on a button and was dragged off it. Both tests
    // look at the whole of ImGui, not just this window.
    return ImGui::IsAnyItemHovered() || ImGui::IsAnyItemActive();
}

// The actions are applied after the window has ended, so the World does not change while it is
// being drawn. The unnamed last argument has no effect.
bool drawGodHud(World& world, const UiFonts& fonts, int) {
    GodHudActions actions;
    const bool holds = drawGodHudView(viewOf(world), fonts, actions);
    apply(world, actions);
    return holds;
}
