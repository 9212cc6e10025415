/*
 * Draws the menu widgets into ImGui draw lists, rebuilt on each call from the values MenuState or
 * MapEditorPanel holds. Buttons and cards share one path: ask MenuState whether they were
 * activated, stop while the entrance is still near zero, then draw with opacity from the entrance
 * and highlight from the hover value. With cursorEffects on, they hand their rectangle to the menu
 * cursor in place of their own red glow and click sound. The voxel title is built from a glyph
 * table and position hashes, so its irregularities hold still between frames. Map editor rows use
 * an ImGui button instead and stack by moving the panel's y.
 */
#include "ui/MenuWidgets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "app/ui_setup.h"
#include "audio/Audio.h"
#include "imgui.h"
#include "ui/UiDraw.h"
#include "ui/menus/MenuState.h"
#include "world/World.h"

namespace {

ImVec2 iv(glm::vec2 v) { return ImVec2(v.x, v.y); }

// The fonts in the menu state and the panel may be null; the current ImGui font then stands in, so
// the measuring calls below have a font to work on.
ImFont* orDefault(ImFont* font) { return font ? font : ImGui::GetFont(); }

// Decodes one UTF-8 character at p (length from its first byte, stopping at end).
uint32_t decodeUtf8(const char*& p, const char* end) {
    // Reads *p before any check, so the caller must make sure that p < end.
    const unsigned char lead = static_cast<unsigned char>(*p);
    const int len = utf8Length(lead);
    // The lead byte keeps its payload bits and each further byte adds six. For 0xD0 0x90, 0xD0 &
    // 0x1F is 0x10, and (0x10 << 6) | 0x10 gives 0x410. A sequence cut off by end yields a partial
    // value, but p still moves by at least one byte, so loops over a text finish.
    uint32_t cp = len == 1 ? lead : len == 2 ? (lead & 0x1Fu) : len == 3 ? (lead & 0x0Fu) : (lead & 0x07u);
    ++p;
    for (int i = 1; i < len && p < end; ++i, ++p) cp = (cp << 6) | (static_cast<unsigned char>(*p) & 0x3Fu);
    return cp;
}

// Cells is a string of 35 characters, where row k and column m sit at k * 5 + m. Letters that look
// alike in Latin and Cyrillic, such as A and U+0410, have entries of their own with equal cells.
struct Glyph {
    uint32_t codePoint;
    const char* cells;
};

// Rows from the top, five cells each.
constexpr Glyph kVoxelFont[] = {
    {'A', "01110100011000111111100011000110001"},    {0x0410, "01110100011000111111100011000110001"},
    {'E', "11111100001000011110100001000011111"},    {'P', "11110100011000111110100001000010000"},
    {'S', "01111100001000001110000010000111110"},    {'T', "11111001000010000100001000010000100"},
    {'U', "10001100011000110001100011000101110"},    {0x041F, "11111100011000110001100011000110001"},
    {0x0423, "10001100011000101111000010000111110"}, {0x0417, "01110100010000100110000011000101110"},
    {'R', "11110100011000111110101001001010001"},    {'N', "10001110011100110101100111001110001"},
    {'H', "10001100011000111111100011000110001"},
};

}  // namespace

// Linear search over a short table. The result points at a string literal, so it stays valid and
// needs no freeing. Lower-case letters have no entry and come back null, which callers treat as a
// gap.
const char* voxelGlyph(uint32_t codePoint) {
    for (const Glyph& g : kVoxelFont) {
        if (g.codePoint == codePoint) return g.cells;
    }
    return nullptr;
}

// Mixes with unsigned arithmetic that wraps at 32 bits, then keeps 24 bits, which a float holds
// exactly. Dividing by 2^24 - 1 makes both 0 and 1 possible results; an input of 0 gives 0.
float voxelHash(uint32_t n) {
    n ^= n >> 13;
    n *= 1540483477u;
    n ^= n >> 15;
    return float(n & 0xFFFFFFu) / 16777215.0f;
}

// Has to use the same steps and the same limit of 64 characters as drawVoxelTitle, or a title
// placed by this width would sit off. Six cells are five columns and a gap, so the gap after the
// last letter counts too: "PAUSE" with a cell of 10 gives 300.
float voxelTitleAdvance(std::string_view text, float cell) {
    const char* p = text.data();
    const char* end = p + text.size();
    float x = 0.0f;
    for (int n = 0; p < end && n < 64; ++n) x += voxelGlyph(decodeUtf8(p, end)) ? 6.0f * cell : 4.0f * cell;
    return x;
}

// Product of two eased ramps. The widget's own ramp starts at index * stagger and takes a quarter
// of a second: index 4 with stagger 0.05 runs from 0.2 to 0.45. The screen's ramp starts near
// intro 0.36; at intro 1 it stands at 0.9, eased 0.972, which still passes the 0.95 that buttons
// and cards need to register a cursor slot.
float widgetEntrance(const MenuState& state, int index, float stagger) {
    const float l = std::clamp((state.screenTime - float(index) * stagger) * 4.0f, 0.0f, 1.0f);
    const float o = std::clamp(state.intro * 1.4f - 0.5f, 0.0f, 1.0f);
    return smoothstep(o) * smoothstep(l);
}

// Draws one character at a time, because the extra spacing goes between characters. Each step adds
// the measured width of the character plus spacing.
void drawTrackedText(ImDrawList* draw, ImFont* font, float size, glm::vec2 pos, uint32_t color, const char* text,
                     float spacing) {
    if (!text) return;
    font = orDefault(font);
    const char* end = text + std::strlen(text);
    float x = pos.x;
    for (const char* c = text; c < end;) {
        // The min keeps a multi-byte character that is cut short from carrying next past the
        // terminator.
        const char* next = std::min(end, c + utf8Length(static_cast<unsigned char>(*c)));
        draw->AddText(font, size, ImVec2(x, pos.y), color, c, next);
        x += font->CalcTextSizeA(size, 1e9f, 0.0f, c, next).x + spacing;
        c = next;
    }
}

void drawMenuBackground(const MenuState& state, ImDrawList* draw, float W, float H, bool dim) {
    const bool character = state.screen == kMenuCharacter;
    if (dim && !character) draw->AddRectFilled(ImVec2(0, 0), ImVec2(W, H), packColor(0.02f, 0, 0, 0.55f));
    const uint32_t left = packColor(0, 0, 0, 0.86f), clear = packColor(0, 0, 0, 0);
    // The corner colours go clockwise from the top left, so the shade is dark along the left edge
    // and gone at 62% of the width.
    draw->AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(0.62f * W, H), left, clear, clear, left);
    if (!character) {
        const uint32_t bottom = packColor(0, 0, 0, 0.75f);
        draw->AddRectFilledMultiColor(ImVec2(0, 0.62f * H), ImVec2(W, H), clear, clear, bottom, bottom);
    }
    // The sine moves the glow's alpha between 0.02 and 0.08.
    const uint32_t glow = packColor(0.45f, 0, 0, 0.05f + 0.03f * std::sin(0.8f * state.clock));
    // Same red at zero alpha, so that the gradient changes in opacity and not in hue.
    const uint32_t glowClear = packColor(0.45f, 0, 0, 0);
    draw->AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(W, 0.5f * H), glow, glow, glowClear, glowClear);
    // The bars come last, so they cover the ends of the gradients. At H = 1080 each is 48.6 high;
    // drawHelpLine keeps clear of the lower one with the same 0.045.
    const uint32_t bar = packColor(0, 0, 0, 1);
    draw->AddRectFilled(ImVec2(0, 0), ImVec2(W, 0.045f * H), bar);
    draw->AddRectFilled(ImVec2(0, H - 0.045f * H), ImVec2(W, H), bar);
}

// Lays the letters out once, then paints them in separate passes, so that one letter's shadow
// cannot fall over its neighbour's blocks and the blood lies on top of both. The text must not be
// null.
void drawVoxelTitle(const MenuState& state, ImDrawList* draw, const char* text, glm::vec2 pos, float c, bool drips,
                    bool entrance) {
    struct Letter {
        const char* cells;
        uint32_t j;  // position in the text (the hashes use it)
        // x and y are the top-left corner of the letter's cells, g is its progress through the
        // drop (1 once landed) and q its opacity.
        float x, y, g, q;
    };
    Letter letters[64];
    int count = 0;
    const char* p = text;
    const char* end = text + std::strlen(text);
    float pen = pos.x;
    // The bound on j also keeps count within the 64 entries of letters.
    for (int j = 0; p < end && j < 64; ++j) {
        const char* cells = voxelGlyph(decodeUtf8(p, end));
        // Letters start one after another, 0.07 / 2.2 of intro apart, and each takes about 0.15 of
        // intro to land. Letter 0 is down at intro 0.15, letter 10 starts at 0.32.
        const float g = entrance ? std::clamp((state.intro * 2.2f - 0.07f * float(j)) * 3.0f, 0.0f, 1.0f) : 1.0f;
        if (cells && g > 0.0f) {
            // Ease-out-back drop from seven cells above.
            const float u = g - 1.0f;
            // Runs from 0 at g = 0 to 1 at g = 1 and overshoots on the way: at g = 0.5 it is about
            // 1.088, which puts the letter 0.6 cells below its resting place before it settles
            // back.
            const float e = 1.0f + 2.70158f * u * u * u + 1.70158f * u * u;
            // Opacity is full at two thirds of the drop, before the letter has settled.
            letters[count++] = {cells, uint32_t(j), pen, pos.y - (1.0f - e) * 7.0f * c, g,
                                std::clamp(1.5f * g, 0.0f, 1.0f)};
        }
        // The pen moves for letters that have not appeared yet and for characters without a glyph,
        // so nothing shifts sideways during the entrance.
        pen += cells ? 6.0f * c : 4.0f * c;
    }
    // Cells outside the grid count as empty. That gives the glyph's outer sides their edge strips,
    // and the range check must come first: column 5 would otherwise read the start of the next
    // row.
    auto filled = [](const char* cells, int k, int m) {
        return k >= 0 && k < 7 && m >= 0 && m < 5 && cells[k * 5 + m] == '1';
    };
    // 1. Shadows.
    for (int n = 0; n < count; ++n) {
        const Letter& l = letters[n];
        for (int k = 0; k < 7; ++k) {
            for (int m = 0; m < 5; ++m) {
                if (!filled(l.cells, k, m)) continue;
                const ImVec2 a(l.x + float(m) * c + 0.38f * c, l.y + float(k) * c + 0.38f * c);
                draw->AddRectFilled(a, ImVec2(a.x + c, a.y + c), packColor(0, 0, 0, 0.6f * l.q));
            }
        }
    }
    // 2. Blocks with their lit and shaded edges and a glint here and there.
    for (int n = 0; n < count; ++n) {
        const Letter& l = letters[n];
        const uint32_t j = l.j;
        for (int k = 0; k < 7; ++k) {
            for (int m = 0; m < 5; ++m) {
                if (!filled(l.cells, k, m)) continue;
                const float D = float(k) / 6.0f;
                // A factor from 0.9 to 1.08 per block. The letter's position j is part of the
                // hash, so a repeated letter does not repeat its pattern.
                const float F = 0.9f + 0.18f * voxelHash(uint32_t(k) * 19349663u ^ uint32_t(m) * 83492791u ^
                                                         j * 73856093u);
                const float R = (0.95f - 0.5f * D) * F, G = (0.16f - 0.13f * D) * F, B = (0.12f - 0.09f * D) * F;
                const float x = l.x + float(m) * c, y = l.y + float(k) * c;
                // The extra 0.6 pixels overlap the neighbouring blocks and close the seams that
                // fractional positions could leave.
                draw->AddRectFilled(ImVec2(x, y), ImVec2(x + c + 0.6f, y + c + 0.6f), packColor(R, G, B, l.q));
                const float e = 0.2f * c;
                // Edge strips are drawn where the neighbour on that side is empty, so joined
                // blocks read as one solid piece. Top and left are brightened and bottom and right
                // darkened, as if lit from the upper left.
                if (!filled(l.cells, k - 1, m)) {
                    draw->AddRectFilled(ImVec2(x, y), ImVec2(x + c, y + e),
                                        packColor(1.35f * R + 0.1f, 1.8f * G + 0.06f, 1.8f * B + 0.05f, l.q));
                }
                if (!filled(l.cells, k, m - 1)) {
                    draw->AddRectFilled(ImVec2(x, y), ImVec2(x + e, y + c),
                                        packColor(1.2f * R + 0.06f, 1.5f * G + 0.04f, 1.5f * B + 0.03f, l.q));
                }
                if (!filled(l.cells, k + 1, m)) {
                    draw->AddRectFilled(ImVec2(x, y + c - e), ImVec2(x + c, y + c),
                                        packColor(0.5f * R, 0.45f * G, 0.45f * B, l.q));
                }
                if (!filled(l.cells, k, m + 1)) {
                    draw->AddRectFilled(ImVec2(x + c - e, y), ImVec2(x + c, y + c),
                                        packColor(0.62f * R, 0.55f * G, 0.55f * B, l.q));
                }
                // Other multipliers than for the brightness keep the two patterns apart; roughly
                // three blocks in ten get a glint.
                if (voxelHash(j * 221568279u ^ uint32_t(m) * 584449537u ^ uint32_t(k) * 96748315u) > 0.7f) {
                    draw->AddRectFilled(ImVec2(x + 0.3f * c, y + 0.3f * c), ImVec2(x + 0.55f * c, y + 0.55f * c),
                                        packColor(1.15f * R, 1.3f * G, 1.3f * B, 0.8f * l.q));
                }
            }
        }
    }
    // 3. Blood running from the cells with nothing below them.
    if (!drips) return;
    const uint32_t dripColor = packColor(0.42f, 0.02f, 0.02f, 0.95f);
    for (int n = 0; n < count; ++n) {
        const Letter& l = letters[n];
        // A letter still falling would drag its drips along, so they wait until it has landed.
        if (l.g < 1.0f) continue;
        const uint32_t j = l.j;
        for (int k = 0; k < 7; ++k) {
            for (int m = 0; m < 5; ++m) {
                if (!filled(l.cells, k, m) || filled(l.cells, k + 1, m)) continue;
                // One fixed value per cell decides whether it drips, about one in three, and also
                // its speed and its starting point in the cycle, so the drips do not run in step.
                const float d = voxelHash((j * 516992651u + 221568279u) ^ (uint32_t(m) * 1085406283u + 83492791u) ^
                                          uint32_t(k) * 19349663u);
                if (d > 0.34f) continue;
                // The rate lies between 0.1 and 0.14 cycles per unit of dripClock; floor then
                // keeps the fraction as the phase.
                const float ph = (0.12f * d + 0.1f) * state.dripClock + 7.0f * d;
                const float phase = ph - std::floor(ph);
                // The streak grows during the first 85% of the cycle, from 0.25 to 3.65 cells, and
                // holds that length for the rest. At phase 0.425, e is 0.5 and the length 1.95
                // cells. It starts short again when the phase wraps.
                const float e = std::clamp(phase / 0.85f, 0.0f, 1.0f);
                const float L = (3.4f * smoothstep(e) + 0.25f) * c;
                // The centre lies between 0.3 and 0.7 of the cell, so a streak 0.3 wide stays
                // under its own block.
                const float x = l.x + float(m) * c +
                                (0.3f + 0.4f * voxelHash(uint32_t(m) * 19349663u ^ j * 73856093u ^ 3970819013u)) * c;
                const float w = 0.3f * c;
                const float bottom = l.y + float(k + 1) * c;
                // Starts a tenth of a cell inside the block, which leaves no gap between the two.
                draw->AddRectFilled(ImVec2(x - w / 2, bottom - 0.1f * c), ImVec2(x + w / 2, bottom + L), dripColor);
                draw->AddCircleFilled(ImVec2(x, bottom + L), 0.75f * w, dripColor, 10);
                // In the last 15% a drop leaves the tip, speeding up with the square of f and
                // fading as it goes. At phase 0.925, f is 0.5: the drop is 2.25 cells down at half
                // opacity.
                if (phase > 0.85f) {
                    const float f = (phase - 0.85f) / 0.15f;
                    draw->AddCircleFilled(ImVec2(x, bottom + L + 9.0f * c * f * f), 0.6f * w,
                                          packColor(0.42f, 0.02f, 0.02f, 1.0f - f), 8);
                }
            }
        }
    }
}

bool menuButton(MenuState& state, int index, const char* label, const char* help, glm::vec2 pos, float width,
                float h, float z) {
    bool highlighted = false;
    const float t = widgetEntrance(state, index, 0.05f);
    // Called before the early return, so the state hears of the button even while it is hidden;
    // the last argument tells it whether the button has appeared. The hit area uses the final
    // position, not the sliding one.
    const bool activated = state.selectable(index, pos.x, pos.y, width, h, &highlighted, t > 0.01f);
    if (t <= 0.01f) return false;
    if (highlighted) {
        // Left for drawHelpLine, which must run after the buttons to show the current choice;
        // helpY is the button's middle.
        state.helpText = help;
        state.helpY = pos.y + h / 2;
    }
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // Wraps at 32, so indices 32 apart share one hover value.
    const float hv = state.hoverAnims[size_t(index) % 32];
    // Slides in from 40 pixels to the left as t goes to 1.
    const float x = pos.x - 40.0f * (1.0f - t);
    if (hv > 0.01f && !state.cursorEffects) {
        draw->AddRectFilledMultiColor(ImVec2(x, pos.y), ImVec2(x + width, pos.y + h),
                                      packColor(0.75f, 0.06f, 0.04f, 0.45f * hv), packColor(0.75f, 0.06f, 0.04f, 0),
                                      packColor(0.75f, 0.06f, 0.04f, 0), packColor(0.75f, 0.06f, 0.04f, 0.45f * hv));
        draw->AddRectFilled(ImVec2(x, pos.y), ImVec2(x + 6.0f * hv * (h / 60.0f) + 1.0f, pos.y + h),
                            packColor(1, 0.18f, 0.12f, hv));
    }
    ImFont* font = orDefault(state.titleFont);
    // The label moves right with the hover value: for h = 60 its inset grows from 21 to 39.
    const float lx = x + 0.35f * h + 0.3f * h * hv;
    const float ly = pos.y + (h - z) / 2;
    draw->AddText(font, z, ImVec2(lx + 2, ly + 2), packColor(0, 0, 0, 0.7f * t), label);
    const float F = 0.78f + 0.22f * hv;
    draw->AddText(font, z, ImVec2(lx, ly), packColor(F, F - 0.1f * hv, F - 0.12f * hv, t), label);
    // Waits until the slide is within two pixels of its end, so the goo gets a nearly still
    // outline. The right side follows the label plus 0.6 h, but never passes the button's own
    // edge.
    if (state.cursorEffects && t > 0.95f) {
        const float labelEnd = lx + textWidth(font, z, label);
        state.cursor.registerSlot(index, glm::vec2(x, pos.y + 4.0f * h / 62.0f),
                                  glm::vec2(std::min(labelEnd + 0.6f * h, x + width), pos.y + h - 4.0f * h / 62.0f),
                                  x + width, true);
    }
    if (activated && !state.cursorEffects && state.audio) {
        state.audio->play(Sfx::ui_click, std::nullopt, 0.8f, 0.03f, 1.0f);
    }
    return activated;
}

namespace {

// A card without a picture: a dusk sky over a blocky skyline of its own,
// seeded by the card's key or title, so every card reads as a scene.
void drawCardScene(ImDrawList* draw, glm::vec2 a, glm::vec2 b, const char* seedText, float hv, float t, float B) {
    // FNV-1a hash of the text, so a card keeps its scene from frame to frame. A null or empty text
    // leaves the starting value and still gives a scene.
    uint32_t seed = 2166136261u;
    for (const char* p = seedText; p && *p; ++p) seed = (seed ^ static_cast<unsigned char>(*p)) * 16777619u;
    const float w = b.x - a.x, h = b.y - a.y;
    const float warm = 0.6f + 0.4f * voxelHash(seed);
    draw->AddRectFilledMultiColor(iv(a), iv(b), packColor(0.06f, 0.02f, 0.02f, 0.9f * t),
                                  packColor(0.06f, 0.02f, 0.02f, 0.9f * t),
                                  packColor(0.32f * warm + 0.1f * hv, 0.05f, 0.04f, 0.9f * t),
                                  packColor(0.32f * warm + 0.1f * hv, 0.05f, 0.04f, 0.9f * t));
    // A low moon or sun behind the blocks.
    const float sunX = a.x + (0.55f + 0.35f * voxelHash(seed ^ 0x9E3779B9u)) * w;
    draw->AddCircleFilled(ImVec2(sunX, b.y - 0.42f * h), 0.16f * h, packColor(0.85f, 0.22f, 0.12f, 0.35f * t), 24);
    // Two rows of blocks: the far one dim, the near one black.
    const float cell = std::max(4.0f, 9.0f * B);
    // The far row goes first and can rise to 0.63 of the card's height, the near one to 0.38, so
    // the far blocks show above it. The offset of 977 gives the rows different columns.
    for (int row = 0; row < 2; ++row) {
        const float top = row == 0 ? 0.55f : 0.3f;
        const uint32_t col = row == 0 ? packColor(0.16f, 0.03f, 0.03f, t) : packColor(0.03f, 0.01f, 0.01f, t);
        for (float x = a.x; x < b.x; x += cell) {
            const uint32_t cellIndex = uint32_t((x - a.x) / cell) + uint32_t(row) * 977u;
            const float height = (0.08f + top * voxelHash(seed ^ (cellIndex * 2654435761u))) * h;
            // Rounds down to whole cells: a height of 63.9 with cells of 9 becomes 63. A column
            // lower than one cell vanishes.
            const float snapped = std::floor(height / cell) * cell;
            draw->AddRectFilled(ImVec2(x, b.y - snapped), ImVec2(std::min(b.x, x + cell + 0.5f), b.y), col);
        }
    }
}

}  // namespace

// Follows the order of menuButton: selection first, then the entrance check, then drawing. The
// description also picks the layout: with one, the title sits at the top left above wrapped text;
// without one, it is centred.
bool menuCard(MenuState& state, int index, const char* title, const char* description, glm::vec2 pos, float w,
              float h, float B, const char* key) {
    bool highlighted = false;
    const float t = widgetEntrance(state, index, 0.03f);
    const bool activated = state.selectable(index, pos.x, pos.y, w, h, &highlighted, t > 0.01f);
    if (t <= 0.01f) return false;
    if (state.cursorEffects && t > 0.95f) {
        state.cursor.registerSlot(index, pos, pos + glm::vec2(w, h), pos.x + w, false);
    }
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const float hv = state.hoverAnims[size_t(index) % 32];
    // The card rises into place and lifts a little on hover. The hit area stays at pos, so the
    // lift cannot pull the card away from the mouse.
    const float y = pos.y + 30.0f * B * (1.0f - t) - 4.0f * B * hv;
    const glm::vec2 a(pos.x, y), b(pos.x + w, y + h);
    draw->AddRectFilled(ImVec2(a.x + 5 * B, a.y + 6 * B), ImVec2(b.x + 5 * B, b.y + 6 * B), packColor(0, 0, 0, 0.35f * t));
    draw->AddRectFilled(iv(a), iv(b), packColor(0.045f + 0.05f * hv, 0.02f, 0.02f, (0.8f + 0.1f * hv) * t));

    const uint32_t picture = state.thumbnail(key);
    if (picture != 0) {
        // The picture is cropped to the card as if it were 1.6 times as wide as high, and hovering
        // zooms in by up to 5% from each side. Without hover, a card of aspect 2 gets j = 0.1 and
        // shows v from 0.1 to 0.9; the factor 1 - 2n keeps the proportions during the zoom.
        const float n = 0.05f * hv;
        const float aspect = w / h;
        ImVec2 uv0, uv1;
        if (aspect > 1.6f) {
            const float j = (1.0f - 1.6f / aspect) * 0.5f * (1.0f - 2.0f * n);
            uv0 = ImVec2(n, n + j);
            uv1 = ImVec2(1 - n, 1 - n - j);
        } else {
            const float j = (1.0f - aspect / 1.6f) * 0.5f * (1.0f - 2.0f * n);
            uv0 = ImVec2(n + j, n);
            uv1 = ImVec2(1 - n - j, 1 - n);
        }
        const float G = 0.5f + 0.35f * hv;
        draw->AddImage(reinterpret_cast<ImTextureID>(uintptr_t(picture)), iv(a), iv(b), uv0, uv1,
                       packColor(G, 0.92f * G, 0.92f * G, t));
    } else if (description) {
        drawCardScene(draw, a, b, key ? key : title, hv, t, B);
    }
    // Darkens the upper three quarters so that the text stays readable over a picture or scene.
    if (picture != 0 || description) {
        draw->AddRectFilledMultiColor(iv(a), ImVec2(b.x, a.y + 0.75f * h), packColor(0, 0, 0, 0.82f * t),
                                      packColor(0, 0, 0, 0.82f * t), packColor(0, 0, 0, 0), packColor(0, 0, 0, 0));
    }
    if (!state.cursorEffects) {
        if (hv > 0.01f) {
            draw->AddRectFilledMultiColor(iv(a), iv(b), packColor(0.75f, 0.06f, 0.04f, 0.38f * hv),
                                          packColor(0.75f, 0.06f, 0.04f, 0.1f * hv), packColor(0.75f, 0.06f, 0.04f, 0),
                                          packColor(0.75f, 0.06f, 0.04f, 0.22f * hv));
        }
        const uint32_t outline = hv <= 0.01f ? packColor(1, 1, 1, 0.1f * t)
                                             : packColor(1, 0.22f + 0.1f * (1 - hv), 0.15f, (0.18f + 0.8f * hv) * t);
        draw->AddRect(iv(a), iv(b), outline, 0.0f, 0, 1.5f * B * hv + 1.0f);
        draw->AddRectFilled(iv(a), ImVec2(a.x + 34 * B + (w - 34 * B) * hv, a.y + 3 * B), packColor(1, 0.18f, 0.12f, t));
    }

    // Keeps long text inside the card; it has to be matched by the PopClipRect below, or later
    // widgets would be clipped as well.
    draw->PushClipRect(iv(a), iv(b), true);
    ImFont* titleFont = orDefault(state.titleFont);
    if (description) {
        float size = 32.0f * B;
        const float room = w - 28.0f * B;
        const float width = textWidth(titleFont, size, title);
        // Shrinks a wide title to fit, down to 60%. With B = 1 and w = 300 the room is 272, so a
        // title 340 wide goes from size 32 to 25.6. Beyond the limit the clip rectangle cuts it.
        if (width > room && width > 0.0f) size = std::max(0.6f * size, size * room / width);
        const glm::vec2 at(pos.x + 14 * B + 4 * B * hv, y + 9.8f * B);
        const float Q = 0.88f + 0.12f * hv;
        draw->AddText(titleFont, size, ImVec2(at.x + 2, at.y + 2), packColor(0, 0, 0, 0.7f * t), title);
        draw->AddText(titleFont, size, iv(at), packColor(Q, Q - 0.08f * hv, Q - 0.1f * hv, t), title);
        const float S = 0.66f + 0.24f * hv;
        draw->AddText(orDefault(state.bodyFont), 17.5f * B, ImVec2(pos.x + 14 * B, at.y + 38 * B),
                      packColor(S, S - 0.03f, S - 0.03f, t), description, nullptr, room);
    } else {
        const float size = 30.0f * B;
        const float width = textWidth(titleFont, size, title);
        const ImVec2 at(a.x + (w - width) / 2, a.y + (h - size) / 2);
        draw->AddText(titleFont, size, ImVec2(at.x + 2, at.y + 2), packColor(0, 0, 0, 0.7f * t), title);
        draw->AddText(titleFont, size, at, packColor(0.85f + 0.15f * hv, 0.82f, 0.8f, t), title);
    }
    draw->PopClipRect();
    if (activated && !state.cursorEffects && state.audio) {
        state.audio->play(Sfx::ui_click, std::nullopt, 0.8f, 0.03f, 1.0f);
    }
    return activated;
}

void drawHelpLine(MenuState& state, ImDrawList* draw, float x, float y, float buttonWidth, float buttonHeight,
                  float displayHeight, float s, float alpha) {
    if (!state.helpText) return;
    ImVec2 at(x + 0.35f * buttonHeight, y + 18.0f * s);
    // If the line would reach into the margin above the lower bar, it moves beside the highlighted
    // button instead, centred on helpY. At s = 1 and a height of 1080 this happens once y passes
    // 969.4.
    if (y + 18.0f * s + 22.0f * s > displayHeight - 0.045f * displayHeight - 22.0f * s) {
        at = ImVec2(x + 0.62f * buttonWidth, state.helpY - 11.0f * s);
    }
    draw->AddText(orDefault(state.bodyFont), 22.0f * s, at, packColor(0.8f, 0.76f, 0.76f, alpha), state.helpText);
}

bool mapEditorRow(MapEditorPanel& panel, int index, const char* label, const char* secondary, bool selected) {
    const float s = panel.s;
    const glm::vec2 a(panel.x + 8 * s, panel.y);
    const glm::vec2 size(panel.width - 16 * s, panel.rowHeight);
    ImGui::SetCursorScreenPos(iv(a));
    // The rows share the label "##row", so the index is what tells their ImGui ids apart.
    ImGui::PushID(index);
    // ImGui does not accept an invisible button of zero size, hence the minimum of 1.
    const bool clicked = ImGui::InvisibleButton("##row", ImVec2(std::max(1.0f, size.x), std::max(1.0f, size.y)));
    const bool hovered = ImGui::IsItemHovered();
    ImGui::PopID();
    // The rows share one hovered index, so the sound plays on entering a row and not on each
    // frame. A row clears the index just when it still holds it: moving from row 3 up to row 1,
    // row 1 has already stored itself and row 3 leaves that alone.
    if (panel.hovered) {
        if (hovered && *panel.hovered != index) {
            *panel.hovered = index;
            if (panel.audio) panel.audio->play(Sfx::ui_hover, std::nullopt, 0.4f, 0.03f, 1.0f);
        } else if (!hovered && *panel.hovered == index) {
            *panel.hovered = -1;
        }
    }
    float anim = 0.0f;
    if (panel.anims && panel.animCount > 0) {
        float& slot = panel.anims[index % panel.animCount];
        // Closes a share of the remaining distance, 0.192 at dt = 0.016. The min stops a long
        // frame from overshooting the target.
        slot += ((hovered ? 1.0f : 0.0f) - slot) * std::min(1.0f, 12.0f * panel.dt);
        anim = slot;
    }
    ImDrawList* draw = panel.draw ? panel.draw : ImGui::GetWindowDrawList();
    const glm::vec2 b = a + size;
    const float k = selected ? 1.0f : (anim > 0.01f ? anim : 0.0f);
    if (k > 0.0f) {
        draw->AddRectFilledMultiColor(iv(a), iv(b), packColor(0.75f, 0.06f, 0.04f, 0.34f * k),
                                      packColor(0.75f, 0.06f, 0.04f, 0), packColor(0.75f, 0.06f, 0.04f, 0),
                                      packColor(0.75f, 0.06f, 0.04f, 0.34f * k));
    }
    if (selected) draw->AddRectFilled(iv(a), ImVec2(a.x + 4 * s, b.y), packColor(1, 0.18f, 0.12f, 1));
    ImFont* title = orDefault(uiFonts().title);
    const float labelSize = 28.0f * s;
    drawShadowText(draw, title, labelSize, ImVec2(panel.x + 14 * s + 4 * s * anim, a.y + (size.y - labelSize) / 2),
                   selected ? packColor(1, 1, 1, 1) : packColor(0.92f, 0.88f, 0.86f, 1), label);
    if (secondary) {
        ImFont* body = orDefault(uiFonts().body);
        const float z = 17.0f * s;
        draw->AddText(body, z, ImVec2(b.x - 10 * s - textWidth(body, z, secondary), a.y + (size.y - z) / 2),
                      packColor(0.62f, 0.58f, 0.58f, 1), secondary);
    }
    if (clicked && panel.audio) panel.audio->play(Sfx::ui_click, std::nullopt, 0.8f, 0.03f, 1.0f);
    // Moves the panel on for the next row, so the order of calls is the order on screen.
    panel.y += panel.advance;
    return clicked;
}

void mapEditorLabel(const MapEditorPanel& panel, const glm::vec3& point, const char* text, uint32_t color,
                    float size) {
    if (!panel.world) return;
    glm::vec2 screen;
    // Without a screen position there is nothing to draw. Otherwise screen holds fractions of the
    // display, scaled to pixels below, where the box is centred on the point and raised above it.
    if (!panel.world->worldToScreen(point, screen)) return;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float s = panel.s;
    ImFont* font = orDefault(panel.labelFont);
    const ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0.0f, text);
    const ImVec2 at(screen.x * display.x - extent.x / 2, screen.y * display.y - 10 * s - extent.y);
    ImDrawList* draw = panel.draw ? panel.draw : ImGui::GetForegroundDrawList();
    draw->AddRectFilled(ImVec2(at.x - 6 * s, at.y - 2 * s), ImVec2(at.x + extent.x + 6 * s, at.y + extent.y + 2 * s),
                        IM_COL32(0, 0, 0, 170), 3.0f);
    draw->AddText(font, size, at, color, text);
}
