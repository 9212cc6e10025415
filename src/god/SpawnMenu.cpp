// The spawn panel: tabs, grid, outfit row, scroll bar and the thumbnail cache.
#include "god/SpawnMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "app/asset_folders.h"
#include "app/localization.h"
#include "app/ui_setup.h"
#include "audio/Audio.h"
#include "imgui.h"
#include "render/ImageFiles.h"
#include "ui/UiDraw.h"
#include "ui/menus/ArsenalScreen.h"
#include "ui/menus/CharacterEditor.h"
#include "world/World.h"

namespace {

uint32_t accentRed(float a = 1.0f) { return packColor(1.0f, 0.18f, 0.12f, a); }
uint32_t hintGrey() { return packColor(0.62f, 0.58f, 0.58f, 0.9f); }

// A font that was not loaded falls back to ImGui's current one, so the text helpers get a usable
// font.
ImFont* orCurrent(ImFont* font) { return font != nullptr ? font : ImGui::GetFont(); }

// A null engine makes the panel silent, so the callers below need no check of their own.
void play(Audio* audio, Sfx sfx, float volume, float jitter) {
    if (audio != nullptr) audio->play(sfx, std::nullopt, volume, jitter, 1.0f);
}

// The 32-bit texture name is widened to pointer size first, which keeps the cast valid where
// ImTextureID is a pointer.
ImTextureID textureId(uint32_t texture) { return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)); }

}  // namespace

// ---------------------------------------------------------------------------
// Outfit choices
// ---------------------------------------------------------------------------
std::vector<SpawnOutfitChoice> spawnOutfitChoices(const Settings& settings) {
    // A choice's position in this list is not its set number: with eight presets and only sets 0
    // and 2 in use, "Conjunto 1" sits at position 8 and "Conjunto 3" at 9.
    std::vector<SpawnOutfitChoice> choices;
    for (const CharacterEditor::Preset& preset : CharacterEditor::presets())
        choices.push_back({tr(preset.name), preset.values});
    for (int set = 0; set < kOutfitCount; ++set) {
        if (!settings.outfitUsed[size_t(set)]) continue;
        char name[64];
        std::snprintf(name, sizeof name, tr("Conjunto %d"), set + 1);
        choices.push_back({name, settings.outfitValues[size_t(set)]});
    }
    return choices;
}

// ---------------------------------------------------------------------------
// Controls
// ---------------------------------------------------------------------------
SpawnMenu::SpawnMenu() {
    loadThumbnail = [](const std::string& path) { return loadTexture(path, nullptr, nullptr); };
}

// Moves the control's stored hover amount towards 1 or 0 and returns it. The drawing code uses it
// for lift, tint and zoom, so it must run once per control and frame; a second call would double
// the speed.
float SpawnMenu::animate(int id, bool hovered) {
    // Fixed controls map to slots 0..9 (tabs), 40 (close) and 45..48 (outfit), which never collide
    // within 64. Entries wrap at 256, so entries 3 and 259 share one slot; ids must not be
    // negative.
    float& a = id >= kSpawnTabId ? fixedAnims[size_t((id - kSpawnTabId) % int(fixedAnims.size()))]
                                 : hoverAnims[size_t(id % kSpawnHoverSlots)];
    // At 60 frames a second each step covers 12/60 = 0.2 of the remaining way: 0, 0.2, 0.36. The
    // cap at 1 stops a frame longer than 1/12 s from overshooting.
    a += ((hovered ? 1.0f : 0.0f) - a) * std::min(1.0f, 12.0f * dt);
    return a;
}

// Every control uses the same "##c" label, so the pushed id is what tells them apart; two controls
// with one id in a frame would be confused by ImGui.
bool SpawnMenu::hitBox(int id, float x, float y, float w, float h, bool& hovered) {
    ImGui::SetCursorScreenPos(ImVec2(x, y));
    ImGui::PushID(id);
    // ImGui asserts on a button of zero size, which a very small window could produce, hence the
    // minimum of one pixel.
    const bool clicked = ImGui::InvisibleButton("##c", ImVec2(std::max(w, 1.0f), std::max(h, 1.0f)));
    ImGui::PopID();
    // Refers to the last submitted item, so no other widget may come between the button and this
    // query.
    hovered = ImGui::IsItemHovered();
    if (hovered && id != hoveredId) {
        hoveredId = id;
        play(audio, Sfx::ui_hover, 0.4f, 0.05f);
    }
    return clicked;
}

// Only the drawing lifts by up to 2 scaled pixels; the hit box stays at y. If it moved too, a
// pointer at the lower edge would lose the control and make it flicker.
bool SpawnMenu::button(int id, const char* label, float x, float y, float w, float h, bool selected, float fontSize) {
    const float s = scale;
    bool hovered = false;
    const bool clicked = hitBox(id, x, y, w, h, hovered);
    const float a = animate(id, hovered);
    // A selected button never falls below 0.75 of the highlight, yet hovering can still raise it
    // to 1. At scale 1 and width 250 the panel value below becomes 12 + 238 * 0.75 = 190.5.
    const float k = std::max(a, selected ? 0.75f : 0.0f);
    const float top = y - 2.0f * a * s;
    drawPanel(drawList, ImVec2(x, top), ImVec2(x + w, top + h), s, 1.0f, 12.0f * s + (w - 12.0f * s) * k, k);
    drawFittedText(drawList, headingFont, fontSize, x + 8.0f * s, top + (h - fontSize) * 0.5f + s, w - 16.0f * s,
                   packColor(0.88f + 0.12f * k, 0.84f, 0.82f, 1.0f), label, 0.5f);
    if (clicked) play(audio, Sfx::ui_click, 0.8f, 0.03f);
    return clicked;
}

// Takes the same hit box and animation path as button, so a cell can change from text to picture
// under one id without losing its hover state.
bool SpawnMenu::thumbnailCard(int id, const char* label, uint32_t texture, float x, float y, float w, float h,
                              float f) {
    const float s = scale;
    bool hovered = false;
    const bool clicked = hitBox(id, x, y, w, h, hovered);
    const float a = animate(id, hovered);
    // 1. The card lifts while hovered.
    const float top = y - 3.0f * a * s;
    drawPanel(drawList, ImVec2(x, top), ImVec2(x + w, top + h), s, 1.0f, 12.0f * s, a);
    // 2. The picture zooms in by up to 6 %.
    const float grey = 0.8f + 0.2f * a;
    const ImVec2 p0(x + 3.0f * s, top + 3.0f * s), p1(x + w - 3.0f * s, top + h - 3.0f * s);
    // The zoom trims the texture coordinates, to 0.06..0.94 at full hover, while the rectangle
    // keeps its size; the picture therefore never spills over its frame.
    drawList->AddImage(textureId(texture), p0, p1, ImVec2(0.06f * a, 0.06f * a), ImVec2(1.0f - 0.06f * a, 1.0f - 0.06f * a),
                       packColor(grey, grey, grey, 1.0f));
    // 3. The caption's shade over the picture's bottom, then 4. the caption.
    const uint32_t clear = packColor(0, 0, 0, 0), shade = packColor(0, 0, 0, 0.88f);
    // Colours run clockwise from the top left, so the shade is clear at the top and darkest at the
    // bottom. It spans about three caption heights, and the caption starts 1.45 heights above the
    // bottom edge.
    drawList->AddRectFilledMultiColor(ImVec2(p0.x, p1.y - 3.04f * f), p1, clear, clear, shade, shade);
    drawFittedText(drawList, headingFont, f, x + 10.0f * s, p1.y - 0.95f * f - 0.5f * f, w - 20.0f * s,
                   packColor(0.92f + 0.08f * a, 0.88f, 0.86f, 1.0f), label, 0.5f);
    // 5. The outline while hovered.
    if (a > 0.01f) drawList->AddRect(ImVec2(x, top), ImVec2(x + w, top + h), accentRed(a), 0.0f, 0, 2.0f * s);
    if (clicked) play(audio, Sfx::ui_click, 0.8f, 0.03f);
    return clicked;
}

// Row i must stay entry i of buildCatalogue, because draw uses a row's position to find the
// clicked entry. Filtering or sorting here would run the wrong action.
const std::vector<SpawnMenu::GridRow>& SpawnMenu::catalogueRows(SpawnTarget& target,
                                                                 std::span<const std::string> modelNames) {
    // The size test comes first, so the loop below never indexes past gridNames.
    bool fresh = gridLanguage == currentLanguage() && gridNames.size() == modelNames.size();
    // Compares buffer addresses, not texts, because the rows keep raw pointers into these strings.
    // A list reallocated with equal names still needs new rows, or the labels would dangle.
    for (size_t i = 0; fresh && i < modelNames.size(); ++i) fresh = gridNames[i] == modelNames[i].c_str();
    if (fresh) return gridRows;
    gridRows.clear();
    // The actions are dropped with the temporary list. They refer to the target, which in the
    // World overload lives for a single call, so keeping them here would leave dangling
    // references.
    for (const SpawnEntry& e : buildCatalogue(target, modelNames)) gridRows.push_back({e.category, e.label, e.thumbKey});
    gridNames.clear();
    for (const std::string& name : modelNames) gridNames.push_back(name.c_str());
    gridLanguage = currentLanguage();
    return gridRows;
}

// Returns 0 for an empty key, a failed file or a spent frame allowance alike; draw then shows a
// text cell. Only the last case leaves the cache untouched and so gets another try.
uint32_t SpawnMenu::thumbnail(std::string_view key) {
    if (key.empty()) return 0;
    const auto found = thumbnails.find(key);
    // Looked up before the allowance is checked, so pictures already loaded keep showing in a
    // frame that has used up its four reads.
    if (found != thumbnails.end()) return found->second;
    if (thumbnailLoads >= 4) return 0;  // asked again next frame
    // Failed reads count as well. Twelve visible cells with new keys thus need three frames.
    ++thumbnailLoads;
    const std::string path = assetsRoot() + "/thumbs/" + std::string(key) + ".png";
    const uint32_t texture = loadThumbnail ? loadThumbnail(path) : 0;
    thumbnails.emplace(std::string(key), texture);
    return texture;
}

void SpawnMenu::outfitRow(const Settings& settings, float x, float y, float width, float height,
                          const std::function<void(int, const Outfit&, bool)>& setSpawnOutfit) {
    const float s = scale;
    // 1. Label and the four buttons' places.
    const char* label = tr("ROPA");
    drawShadowText(drawList, headingFont, 22.0f * s, ImVec2(x, y + (height - 22.0f * s) * 0.5f), accentRed(), label);
    const float x1 = x + textWidth(headingFont, 22.0f * s, label) + 16.0f * s;
    // Four equal buttons share what the label leaves, less three gaps of 8 scaled pixels.
    const float bw = (width - (x1 - x) - 24.0f * s) / 4.0f;
    auto bx = [&](int i) { return x1 + float(i) * (bw + 8.0f * s); };

    // 2. The choice stays inside the list (a saved set may have been removed).
    const std::vector<SpawnOutfitChoice> choices = spawnOutfitChoices(settings);
    const int L = int(choices.size());
    // The double remainder also wraps negative values: with ten choices, 12 becomes 2 and -1
    // becomes 9. It needs a list that is not empty, which the presets provide.
    outfitChoice = ((outfitChoice % L) + L) % L;

    // 3. The third button's text.
    char choiceText[132];
    // Writes at most 127 characters and the terminator, which leaves room in the 132 bytes for the
    // three-character suffix added next.
    std::snprintf(choiceText, 128, tr("CONJUNTO: %s"), choices[size_t(outfitChoice)].name.c_str());
    if (outfitMode == 2) std::snprintf(choiceText + std::strlen(choiceText), 4, "  >");

    // 4. Buttons.
    const float font = 18.0f * s;
    if (button(kSpawnOutfitId + 0, tr("NORMAL"), bx(0), y, bw, height, outfitMode == 0, font)) outfitMode = 0;
    if (button(kSpawnOutfitId + 1, tr("TURBIO AL AZAR"), bx(1), y, bw, height, outfitMode == 1, font)) outfitMode = 1;
    if (button(kSpawnOutfitId + 2, choiceText, bx(2), y, bw, height, outfitMode == 2, font)) {
        // Tested before the mode is set: the first click only selects this mode, and later clicks
        // step through the list, wrapping after the last choice.
        if (outfitMode == 2) outfitChoice = (outfitChoice + 1) % L;
        outfitMode = 2;
    }
    if (button(kSpawnOutfitId + 3, tr("COMO YO"), bx(3), y, bw, height, outfitMode == 3, font)) outfitMode = 3;

    // 5. and 6. The outfit handed to the World every frame the row shows.
    const Appearance& values = outfitMode == 3 ? settings.appearance() : choices[size_t(outfitChoice)].values;
    // Runs after the buttons, so a click takes effect in the same frame. Modes 0 and 1 pass the
    // current choice's outfit along too.
    if (setSpawnOutfit) setSpawnOutfit(outfitMode == 3 ? 2 : outfitMode, outfitFromValues(values), outfitMode == 3);
}

// ---------------------------------------------------------------------------
// The panel
// ---------------------------------------------------------------------------
void SpawnMenu::draw(World& world, std::span<const std::string> modelNames, bool& open, const Settings& settings) {
    // Lives only for this call, so nothing kept in the panel may hold on to it.
    WorldSpawnTarget target(world, modelsDir);
    draw(target, world.audio, modelNames, open, settings,
         [&world](int mode, const Outfit& outfit, bool likePlayer) { world.setSpawnOutfit(mode, &outfit, likePlayer); });
}

void SpawnMenu::draw(SpawnTarget& target, Audio* sound, std::span<const std::string> modelNames, bool& open,
                     const Settings& settings, const std::function<void(int, const Outfit&, bool)>& setSpawnOutfit) {
    // 1. Display, scale, fonts, sound.
    const ImGuiIO& io = ImGui::GetIO();
    const float W = io.DisplaySize.x, H = io.DisplaySize.y;
    dt = io.DeltaTime;
    // Layout sizes are written for 1500 x 900 and follow the tighter axis: 1920 x 1080 gives
    // min(1.28, 1.2) = 1.2.
    const float s = std::min(W / 1500.0f, H / 900.0f);
    scale = s;
    const UiFonts& fonts = uiFonts();
    ImFont* titleFont = orCurrent(fonts.title);
    ImFont* bodyFont = orCurrent(fonts.body);
    headingFont = orCurrent(fonts.heading);
    audio = sound;

    // 2. Opening: the fade, the hover sound and the scroll start again.
    const int frame = ImGui::GetFrameCount();
    // The panel gets no call when it opens; a gap in the frame numbers reveals it. The initial -10
    // makes the very first draw count as an opening.
    if (frame != lastFrame + 1) {
        openTime = 0.0f;
        hoveredId = -1;
        scroll = scrollTarget = 0.0f;
    }
    lastFrame = frame;
    openTime += dt;
    // Must be reset every frame, or loading would stop for good after four files.
    thumbnailLoads = 0;

    // 3. A scenario's category.
    if (forcedCategory >= 0 && forcedCategory < kSpawnCategoryCount && forcedCategory != category) {
        category = forcedCategory;
        // Reached only when the category really changes; otherwise a forced category would pin the
        // scroll to the top on every frame.
        scroll = scrollTarget = 0.0f;
    }
    // The field is public and indexes the text table below, so a value set from outside is brought
    // into range first.
    category = std::clamp(category, 0, kSpawnCategoryCount - 1);
    // The argument reaches 1 after 0.2 s.
    const float fade = smoothstep(5.0f * openTime);

    // 5. The catalogue of this frame (what the grid shows of it).
    const std::vector<GridRow>& catalogue = catalogueRows(target, modelNames);

    // 6. The window, 7. the backdrop.
    beginScreenWindow("##spawn", W, H);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    drawList = dl;
    const float x0 = 0.04f * W, N = 0.045f * H, K = 10.0f * s;
    dl->AddRectFilled(ImVec2(0, 0), ImVec2(W, H), packColor(0.02f, 0.0f, 0.0f, 0.74f * fade));
    const float t = float(ImGui::GetTime());
    const uint32_t glow = packColor(0.45f, 0.0f, 0.0f, (0.06f + 0.03f * std::sin(0.8f * t)) * fade);
    const uint32_t clear = packColor(0.45f, 0.0f, 0.0f, 0.0f);
    dl->AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(W, 0.5f * H), glow, glow, clear, clear);
    dl->AddRectFilled(ImVec2(0, 0), ImVec2(W, N * fade), packColor(0, 0, 0, 1));
    dl->AddRectFilled(ImVec2(0, H - N * fade), ImVec2(W, H), packColor(0, 0, 0, 1));

    // 8. Title.
    drawSpacedText(dl, titleFont, 58.0f * s, ImVec2(x0, 8.0f * s + N), accentRed(), tr("SPAWNEAR"), 4.0f * s);
    dl->AddRectFilled(ImVec2(x0, 70.0f * s + N), ImVec2(x0 + 90.0f * s, 74.0f * s + N), accentRed());

    // 9. Close.
    if (button(kSpawnCloseId, tr("CERRAR"), W - x0 - 120.0f * s, 28.0f * s + N, 120.0f * s, 34.0f * s, false,
               19.0f * s))
        open = false;

    // 10. Category tabs.
    const float I = 100.0f * s + N, B = H - N - 20.0f * s;
    const float tabH = std::min((B - I - 9.0f * K) / 10.0f, 60.0f * s);
    for (int c = 0; c < kSpawnCategoryCount; ++c) {
        if (button(kSpawnTabId + c, tr(spawnCategoryTexts[size_t(c)]), x0, I + float(c) * (tabH + K), 250.0f * s,
                   tabH, c == category, 26.0f * s) &&
            c != category) {
            // Clicking the tab already shown does not get here and so keeps its scroll.
            category = c;
            scroll = scrollTarget = 0.0f;
        }
    }

    // 11. The category's name and hint.
    const float xc = x0 + 250.0f * s + 34.0f * s;
    const char* name = tr(spawnCategoryTexts[size_t(category)]);
    drawShadowText(dl, headingFont, 30.0f * s, ImVec2(xc, I - 2.0f * s), accentRed(), name);
    const char* hint = tr(spawnCategoryTexts[size_t(kSpawnCategoryCount + category)]);
    const float hintX = xc + textWidth(headingFont, 30.0f * s, name) + 18.0f * s;
    drawShadowText(dl, bodyFont, 17.0f * s, ImVec2(hintX, I + 9.0f * s), hintGrey(), hint);
    if (category == kSpawnModelsCategory && modelNames.empty()) {
        const float afterHint = hintX + textWidth(bodyFont, 17.0f * s, hint) + 14.0f * s;
        drawShadowText(dl, bodyFont, 17.0f * s, ImVec2(afterHint, I + 9.0f * s), hintGrey(),
                       tr("Crea modelos en el editor (F2)"));
    }

    // 12. The outfit row over the people categories.
    float y0 = I + 46.0f * s;
    if (category <= 2) {
        // The spawn outfit is handed on only from here, so the other categories leave the last one
        // in place.
        outfitRow(settings, xc, y0 + 4.0f * s, (W - x0) - xc, 38.0f * s, setSpawnOutfit);
        y0 += 52.0f * s;
    }
    gridTop = y0;

    // 13. Grid geometry.
    const float A = (W - x0) - xc - 14.0f * s;
    // At 1500 x 900, A is 1440 - 344 - 14 = 1082, which gives three columns, cells 354 wide and
    // 221.25 high, and a pitch of 231.25.
    const int n = A > 760.0f * s ? 3 : 2;
    const float cw = (A - float(n - 1) * K) / float(n), ch = cw / 1.6f, pitch = ch + K;
    int m = 0;
    for (const GridRow& e : catalogue) m += e.category == category ? 1 : 0;
    // Rounds the rows up: seven entries in three columns make (7 + 2) / 3 = 3 rows, here 698.75
    // high. Without the outfit row V is 653, leaving 45.75 to scroll.
    const float Hc = float((m + n - 1) / n) * pitch + 5.0f * s;
    const float V = B - y0;
    const float M = std::max(Hc - V, 0.0f);
    columns = n;
    cellWidth = cw;
    cellHeight = ch;
    maxScroll = M;

    // 14. Scrolling.
    if (io.MouseWheel != 0.0f) scrollTarget -= io.MouseWheel * pitch;
    // Clamped every frame, since fewer saved models or a resized window can shrink the range.
    scrollTarget = std::clamp(scrollTarget, 0.0f, M);
    scroll += (scrollTarget - scroll) * std::min(1.0f, 14.0f * dt);

    // 15. and 16. The cells, clipped to the grid; a click counts inside its band.
    // The clicked action runs after the walk: a map entry restarts the World.
    dl->PushClipRect(ImVec2(xc - 2.0f * s, y0), ImVec2(W - x0, B), true);
    const float mouseY = io.MousePos.y;
    const bool inBand = mouseY >= y0 && mouseY < B;
    int chosen = -1;
    int k = 0;
    for (int i = 0; i < int(catalogue.size()); ++i) {
        const GridRow& e = catalogue[size_t(i)];
        if (e.category != category) continue;
        const int col = k % n, row = k / n;
        // Counted before the visibility test, so skipped cells still take up their place in the
        // grid.
        ++k;
        const float x = xc + (cw + K) * float(col);
        const float y = y0 + 5.0f * s - scroll + float(row) * pitch;
        // Cells out of view are skipped before their thumbnail is requested, so only rows scrolled
        // into view cost file reads.
        if (y + ch < y0 || y > B) continue;
        const uint32_t texture = thumbnail(e.thumbKey);
        const bool clicked = texture != 0 ? thumbnailCard(i, e.label, texture, x, y, cw, ch, 26.0f * s)
                                          : button(i, e.label, x, y, cw, ch, false, 28.0f * s);
        if (clicked && inBand) chosen = i;
    }
    // 17.
    dl->PopClipRect();

    // 18. Scroll bar.
    if (M > 0.0f) {
        // The handle is to the track as the view is to the content, 653 * 653 / 698.75 = 610 in
        // the example, but stays large enough to grab in long lists.
        const float T = std::max(V * V / Hc, 36.0f * s);
        ImGui::SetCursorScreenPos(ImVec2(W - x0 - 12.0f * s, y0));
        // Three times as wide as the drawn bar, for easier grabbing, and starting just right of
        // the cells.
        ImGui::InvisibleButton("##scroll", ImVec2(18.0f * s, std::max(V, 1.0f)));
        const bool dragging = ImGui::IsItemActive();
        if (dragging) {
            // Centres the handle on the pointer. The divisor is kept at 1 or more for a track no
            // longer than its handle.
            const float f = (io.MousePos.y - y0 - T * 0.5f) / std::max(1.0f, V - T);
            // Sets both values so that the grid follows the drag at once instead of easing after
            // it.
            scroll = scrollTarget = std::clamp(f, 0.0f, 1.0f) * M;
        }
        const float tx = W - x0 - 6.0f * s;
        dl->AddRectFilled(ImVec2(tx, y0), ImVec2(W - x0, B), packColor(0, 0, 0, 170.0f / 255.0f));
        const float ty = y0 + (V - T) * scroll / M;
        dl->AddRectFilled(ImVec2(tx, ty), ImVec2(W - x0, ty + T),
                          ImGui::IsItemHovered() || dragging ? accentRed() : packColor(0.85f, 0.15f, 0.1f, 0.75f));
    }

    // 19.
    endScreenWindow();

    // The chosen entry, last: nothing of the World is read after it this frame.
    if (chosen >= 0) {
        // Built anew because the rows carry no actions. The same target and names give the same
        // order, so the row's position is valid here, and the local list keeps the action alive
        // while it runs.
        const std::vector<SpawnEntry> entries = buildCatalogue(target, modelNames);
        const SpawnEntry& e = entries[size_t(chosen)];
        // The flag is written before the action runs, so closing does not depend on what the
        // action does to the World.
        if (e.closesMenu) open = false;
        if (e.action) e.action();
    }
}
