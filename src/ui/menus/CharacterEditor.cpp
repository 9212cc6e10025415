/*
 * Edits the sixteen values of the player's appearance through tables of rows, where each part
 * lists its captions, its choices and the value they write. draw first gives the mouse to the
 * character view, then draws the part list and handles leaving, and last runs the open part's rows
 * through Layout twice: once to find the panel's height, once to paint and take clicks. Choices go
 * into Settings::setAppearance at once, so no edited copy of the look lives here between frames.
 * currentItem turns a stored value back into the choice to highlight.
 */
#include "ui/menus/CharacterEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "app/localization.h"
#include "audio/Audio.h"
#include "imgui.h"
#include "ui/MenuWidgets.h"
#include "ui/UiDraw.h"
#include "ui/menus/MenuState.h"
#include "voxel/Random.h"

namespace CharacterEditor {

namespace {

// Appearance fields by their place in Settings::appearance().
enum Field : int {
    // The order is a contract: the same indices address the stored look, the number lists in
    // kPresets and the field of each row. A field inserted in the middle would shift the meaning
    // of all the numbers after it.
    kSkin, kHair, kShirt, kPants, kShoes, kAccent, kGloveCol, kHead,
    kPaint, kTop, kShirtPat, kPantsPat, kVest, kGloves, kBlood, kBoots,
};

// A look stores a position in its palette, not a colour, so reordering a palette recolours
// existing looks. The palette sizes (7, 8 and 18) are repeated as literals in randomLook and must
// change together with them.
constexpr Rgb kSkin7[] = {{0.96f, 0.8f, 0.66f}, {0.87f, 0.66f, 0.5f}, {0.78f, 0.58f, 0.42f}, {0.66f, 0.47f, 0.33f},
                          {0.52f, 0.36f, 0.26f}, {0.36f, 0.25f, 0.18f}, {0.26f, 0.18f, 0.13f}};
constexpr Rgb kHair8[] = {{0.08f, 0.07f, 0.07f}, {0.28f, 0.18f, 0.1f}, {0.45f, 0.3f, 0.16f}, {0.85f, 0.7f, 0.35f},
                          {0.6f, 0.25f, 0.1f},   {0.55f, 0.55f, 0.55f}, {0.92f, 0.92f, 0.9f}, {0.75f, 0.12f, 0.14f}};
constexpr Rgb kClothing18[] = {
    {0.07f, 0.07f, 0.08f}, {0.2f, 0.2f, 0.22f},   {0.45f, 0.45f, 0.47f}, {0.9f, 0.9f, 0.88f},  {0.12f, 0.16f, 0.3f},
    {0.22f, 0.3f, 0.52f},  {0.16f, 0.2f, 0.28f},  {0.72f, 0.1f, 0.1f},   {0.42f, 0.08f, 0.09f}, {0.3f, 0.34f, 0.2f},
    {0.2f, 0.24f, 0.16f},  {0.58f, 0.5f, 0.34f},  {0.38f, 0.26f, 0.16f}, {0.2f, 0.45f, 0.22f}, {0.92f, 0.48f, 0.12f},
    {0.9f, 0.78f, 0.18f},  {0.42f, 0.22f, 0.55f}, {0.85f, 0.4f, 0.55f}};

// Numbers are in Field order. "Carnicero" has 7 at kHead, which kMaskValues lists for the pig
// mask, 3 at kTop, the butcher's apron of kSpecialValues, then gloves 3 (latex), blood 2 (soaked)
// and boots 1 (rubber).
constexpr Preset kPresets[kPresetCount] = {
    {"Carnicero", {1, 0, 3, 1, 0, 0, 3, 7, 0, 3, 0, 0, 0, 3, 2, 1}},
    {"Preso fugado", {2, 0, 14, 14, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1, 0}},
    {"Exterminador", {1, 1, 15, 15, 0, 0, 0, 9, 0, 5, 0, 0, 0, 3, 0, 1}},
    {"Paciente", {0, 5, 3, 3, 3, 3, 0, 0, 5, 8, 0, 0, 0, 0, 1, 0}},
    {"Soldador", {3, 1, 4, 4, 12, 0, 12, 10, 0, 9, 0, 0, 0, 1, 0, 1}},
    {"Bufón", {0, 0, 7, 0, 0, 15, 0, 12, 0, 1, 3, 0, 0, 1, 1, 0}},
    {"Calabaza", {2, 0, 15, 0, 0, 0, 0, 11, 0, 6, 0, 0, 0, 0, 1, 1}},
    {"Ejecutivo", {1, 0, 0, 0, 0, 0, 0, 8, 0, 7, 0, 0, 0, 1, 1, 0}},
};
// Must keep the order of kPresets: the button's position in this list is used directly as the
// index of the preset to apply.
constexpr const char* kPresetNames[kPresetCount] = {"Carnicero", "Preso fugado", "Exterminador", "Paciente",
                                                    "Soldador",  "Bufón",        "Calabaza",     "Ejecutivo"};

// The position is the stored kHead value, 0 to 5. Masks continue the same field from 6, so a new
// hat cannot simply be appended here without moving the mask values.
constexpr const char* kHeadwear[] = {"Nada (pelo)", "Gorra", "Gorro de lana", "Pasamontañas", "Casco", "Capucha"};
constexpr const char* kPaints[] = {"Nada", "Calavera", "Camuflaje", "Pintura de guerra", "Ojos negros", "Sangre"};
constexpr const char* kBloods[] = {"Limpia", "Salpicada", "Empapada"};
constexpr const char* kTops[] = {"Remera", "Manga larga", "Musculosa"};
constexpr const char* kPrints[] = {"Liso", "Camuflaje", "Digital", "Rayas", "Rombos"};
constexpr const char* kVests[] = {"Nada", "Chaleco táctico", "Chaleco pesado"};
constexpr const char* kGloveKinds[] = {"Nada", "Guantes", "Guantes sin dedos", "Guantes de látex"};
constexpr const char* kShoeKinds[] = {"Zapatillas", "Botas de goma"};
constexpr const char* kMasks[] = {"Nada",       "Bolsa de arpillera", "Careta de chancho", "Antifaz veneciano",
                                  "Máscara de gas", "Careta de soldador", "Calabaza",      "Bufón",
                                  "Calavera"};
// The kHead value of each entry of kMasks, in the same order and number. Hats and masks share the
// field, so choosing a mask replaces the hat, and 0 clears either.
constexpr int kMaskValues[] = {0, 6, 7, 8, 9, 10, 11, 12, 13};
constexpr const char* kSpecials[] = {"Nada",          "Delantal de carnicero", "Mono de preso",    "Traje hazmat",
                                     "Impermeable",   "Traje y corbata",       "Bata de hospital", "Mameluco"};
// Paired with kSpecials in the same way. Special clothes share kTop with the garments of kTops,
// which hold 0 to 2, so "Nada" here stores 0 and that is the plain "Remera".
constexpr int kSpecialValues[] = {0, 3, 4, 5, 6, 7, 8, 9};

// One caption for two rows, in the head part and in the vest part, because both write kAccent: a
// colour picked in one shows as picked in the other.
constexpr const char* kAccentCaption = "COLOR DEL GORRO Y EL CHALECO";

// Field -1 marks a row that writes no single value, so currentItem finds nothing to highlight and
// a preset can be applied again at any time.
constexpr RowDef kOutfitRows[] = {{RowKind::Presets, "LISTOS PARA USAR", -1, kPresetNames},
                                  {RowKind::Outfits, "TUS CONJUNTOS"}};
constexpr RowDef kSkinRows[] = {{RowKind::Swatches, "PIEL", kSkin, {}, {}, Palette::Skin},
                                {RowKind::Swatches, "PELO", kHair, {}, {}, Palette::Hair}};
constexpr RowDef kHeadRows[] = {{RowKind::Options, "GORRO", kHead, kHeadwear},
                                {RowKind::Swatches, kAccentCaption, kAccent}};
constexpr RowDef kMaskRows[] = {{RowKind::Mapped, "MÁSCARA", kHead, kMasks, kMaskValues}};
constexpr RowDef kFaceRows[] = {{RowKind::Options, "PINTURA DE CARA", kPaint, kPaints},
                                {RowKind::Options, "SANGRE EN LA ROPA", kBlood, kBloods}};
constexpr RowDef kTorsoRows[] = {{RowKind::Options, "PRENDA", kTop, kTops},
                                 {RowKind::Swatches, "COLOR", kShirt},
                                 {RowKind::Options, "ESTAMPADO", kShirtPat, kPrints}};
constexpr RowDef kSpecialRows[] = {{RowKind::Mapped, "ROPA ESPECIAL", kTop, kSpecials, kSpecialValues},
                                   {RowKind::Swatches, "COLOR (TRAJE, IMPERMEABLE, MAMELUCO)", kShirt}};
constexpr RowDef kVestRows[] = {{RowKind::Options, "CHALECO", kVest, kVests},
                                {RowKind::Swatches, kAccentCaption, kAccent}};
constexpr RowDef kGloveRows[] = {{RowKind::Options, "GUANTES", kGloves, kGloveKinds},
                                 {RowKind::Swatches, "COLOR", kGloveCol}};
constexpr RowDef kPantsRows[] = {{RowKind::Swatches, "COLOR", kPants}, {RowKind::Options, "ESTAMPADO", kPantsPat, kPrints}};
constexpr RowDef kShoeRows[] = {{RowKind::Options, "CALZADO", kBoots, kShoeKinds},
                                {RowKind::Swatches, "COLOR", kShoes}};

struct Part {
    const char* label;
    std::span<const RowDef> rows;
};
// The position in this table is both MenuState::characterPart and the id of the part's menu
// button.
constexpr Part kParts[kPartCount] = {
    {"CONJUNTOS", kOutfitRows},  {"PIEL Y PELO", kSkinRows},  {"CABEZA", kHeadRows},    {"MÁSCARAS", kMaskRows},
    {"CARA Y SANGRE", kFaceRows}, {"TORSO", kTorsoRows},      {"ROPA ESPECIAL", kSpecialRows},
    {"CHALECO", kVestRows},      {"GUANTES", kGloveRows},    {"PANTALÓN", kPantsRows}, {"CALZADO", kShoeRows},
};

std::span<const Rgb> palette(Palette p) {
    switch (p) {
        case Palette::Skin: return skinPalette();
        case Palette::Hair: return hairPalette();
        default: return clothingPalette();
    }
}

int itemCount(const RowDef& row) {
    return row.kind == RowKind::Swatches ? int(palette(row.palette).size()) : int(row.items.size());
}

// The rows of the open part, laid out once to measure and once to draw.
struct Layout {
    MenuState& state;
    Settings& settings;
    ImDrawList* draw;
    float left, width, s, A;
    // False in the measuring pass: y and id advance as usual, but no button is submitted, so that
    // pass can neither take a click nor change the settings.
    bool drawing;
    float y;
    // Runs on from row to row, so that two option rows of one part, such as paint and blood, do
    // not share ImGui ids.
    int id = 9000;
    bool changed = false;

    void clicked() {
        changed = true;
        if (state.audio) state.audio->play(Sfx::ui_click, std::nullopt, 0.7f, 0.03f, 1.0f);
    }

    // An invisible button over the rectangle; hovered filled in.
    bool button(const char* kind, int buttonId, ImVec2 a, ImVec2 b, bool* hovered) {
        ImGui::SetCursorScreenPos(a);
        ImGui::PushID(buttonId);
        // ImGui asserts on an invisible button of zero size, hence the floor of one pixel on a
        // tiny window.
        const bool pressed = ImGui::InvisibleButton(kind, ImVec2(std::max(1.0f, b.x - a.x), std::max(1.0f, b.y - a.y)));
        *hovered = ImGui::IsItemHovered();
        ImGui::PopID();
        return pressed;
    }

    void caption(const char* text) {
        if (drawing) {
            drawTrackedText(draw, state.headingFont, 24.0f * s, glm::vec2(left, y), packColor(1, 0.3f, 0.22f, A),
                            tr(text), 3.0f * s);
        }
        y += 34.0f * s;
    }

    // Three states: current is red with a bright border, usable is dark and lights up on hover,
    // and unusable is greyed and ignores hover. The face is only paint; the caller submits the
    // button and decides what a click does.
    void optionFace(ImVec2 a, ImVec2 b, const char* text, bool current, bool hovered, bool usable) {
        const uint32_t fill = current ? packColor(0.55f, 0.07f, 0.05f, 0.9f * A)
                                      : packColor(hovered && usable ? 0.14f : 0.06f, 0.025f, 0.025f, 0.85f * A);
        draw->AddRectFilled(a, b, fill);
        if (current) {
            draw->AddRect(a, b, packColor(1, 0.3f, 0.2f, A), 0.0f, 0, 2.0f * s);
        } else {
            draw->AddRect(a, b, packColor(1, 1, 1, (hovered && usable ? 0.3f : 0.1f) * A), 0.0f, 0, 1.0f);
        }
        ImFont* font = state.titleFont ? state.titleFont : ImGui::GetFont();
        const ImVec2 at(a.x + 12.0f * s, a.y + 7.0f * s);
        draw->AddText(font, 26.0f * s, ImVec2(at.x + 2, at.y + 2), packColor(0, 0, 0, 0.6f * A), text);
        const uint32_t ink = current ? packColor(1, 1, 1, A)
                             : usable ? packColor(0.8f, 0.76f, 0.76f, A)
                                      : packColor(0.5f, 0.46f, 0.46f, A);
        draw->AddText(font, 26.0f * s, at, ink, text);
    }

    // Options, mapped options and the ready-made outfits; the chosen item or -1.
    int options(const RowDef& row, int current) {
        const int n = int(row.items.size());
        // Up to three items stack in one column; four or more take two. The nine masks give (9 +
        // 1) / 2 = 5 rows, so y moves on by 5 × 46·s + 8·s = 238·s.
        const int columns = n < 4 ? 1 : 2;
        const int rows = (n + columns - 1) / columns;
        const float w = (width - (columns == 2 ? 6.0f * s : 0.0f)) / float(columns);
        int chosen = -1;
        for (int i = 0; i < n; ++i, ++id) {
            if (!drawing) continue;
            const ImVec2 a(left + float(i % columns) * (w + 6.0f * s), y + float(i / columns) * 46.0f * s);
            const ImVec2 b(a.x + w, a.y + 40.0f * s);
            bool hovered = false;
            // The button is tested first so that the current item is submitted too and reports
            // hovering; a click on it is then dropped, as nothing would change.
            if (button("##o", id, a, b, &hovered) && i != current) chosen = i;
            optionFace(a, b, tr(row.items[size_t(i)]), i == current, hovered, true);
        }
        y += float(rows) * 46.0f * s + 8.0f * s;
        return chosen;
    }

    int swatches(const RowDef& row, int current) {
        const std::span<const Rgb> colours = palette(row.palette);
        const int n = int(colours.size());
        const float gap = 7.0f * s;
        // Six squares and the five 7·s gaps between them (35·s) fill the width, capped at 52·s a
        // square. At s = 1 a width of 524.8 would allow 81.6, so the cap applies.
        const float d = std::min((width - 35.0f * s) / 6.0f, 52.0f * s);
        // Rounded up to whole rows of six: 7 skin tones take 2 rows, 18 clothing colours take 3.
        const int rows = (n + 5) / 6;
        int chosen = -1;
        for (int i = 0; i < n; ++i, ++id) {
            if (!drawing) continue;
            const ImVec2 a(left + float(i % 6) * (d + gap), y + float(i / 6) * (d + gap));
            const ImVec2 b(a.x + d, a.y + d);
            bool hovered = false;
            if (button("##c", id, a, b, &hovered) && i != current) chosen = i;
            draw->AddRectFilled(ImVec2(a.x + 3.0f * s, a.y + 4.0f * s), ImVec2(b.x + 3.0f * s, b.y + 4.0f * s),
                                packColor(0, 0, 0, 0.4f * A));
            // Growth on hover is paint only; the clickable rectangle and the layout keep their
            // size.
            const float grow = hovered ? 2.0f * s : 0.0f;
            const Rgb& c = colours[size_t(i)];
            draw->AddRectFilled(ImVec2(a.x - grow, a.y - grow), ImVec2(b.x + grow, b.y + grow),
                                packColor(c.r, c.g, c.b, A));
            if (i == current) {
                const float o = 4.0f * s;
                draw->AddRect(ImVec2(a.x - o, a.y - o), ImVec2(b.x + o, b.y + o), packColor(1, 0.25f, 0.15f, A), 0.0f,
                              0, 3.0f * s);
                draw->AddRect(ImVec2(a.x - 1, a.y - 1), ImVec2(b.x + 1, b.y + 1), packColor(1, 1, 1, 0.9f * A), 0.0f,
                              0, 1.5f * s);
            }
        }
        y += float(rows) * (d + gap) + 12.0f * s;
        return chosen;
    }

    // Each slot has a wide button that loads it and a narrow one that saves the present look into
    // it. The two take a pair of fixed ids, 9500 + 2 × slot and the next one, so they do not
    // depend on the running id.
    void outfitSlots() {
        const float saveWidth = 0.36f * width;
        const float loadWidth = width - saveWidth - 6.0f * s;
        for (int slot = 0; slot < kOutfitCount; ++slot) {
            if (!drawing) continue;
            const float top = y + float(slot) * 46.0f * s;
            const bool saved = settings.outfitUsed[size_t(slot)];
            char text[64];
            if (saved) {
                // Both translated texts serve as formats and must keep one %d, the slot number
                // counted from 1.
                std::snprintf(text, sizeof text, tr("Conjunto %d"), slot + 1);
            } else {
                std::snprintf(text, sizeof text, tr("Vacío (%d)"), slot + 1);
            }
            bool hovered = false;
            const ImVec2 la(left, top), lb(left + loadWidth, top + 40.0f * s);
            // An empty slot still gets its button, but the click is ignored, so unset values
            // cannot overwrite the look.
            if (button("##l", 9500 + 2 * slot, la, lb, &hovered) && saved) {
                settings.setAppearance(settings.outfitValues[size_t(slot)]);
                clicked();
            }
            optionFace(la, lb, text, false, hovered, saved);
            const ImVec2 sa(lb.x + 6.0f * s, top), sb(left + width, top + 40.0f * s);
            if (button("##s", 9500 + 2 * slot + 1, sa, sb, &hovered)) {
                // Saving overwrites whatever the slot held, without asking. The used flag goes
                // with the values, as it is what makes the slot loadable.
                settings.outfitValues[size_t(slot)] = settings.appearance();
                settings.outfitUsed[size_t(slot)] = true;
                state.savedOutfitSlot = slot;
                // How long the button reads "GUARDADO"; draw counts it down by state.dt. One slot
                // and one timer serve all the buttons, so saving to another slot moves the notice
                // there.
                state.savedOutfitTime = 1.2f;
                clicked();
            }
            const bool justSaved = state.savedOutfitSlot == slot && state.savedOutfitTime > 0.0f;
            optionFace(sa, sb, justSaved ? tr("GUARDADO") : tr("GUARDAR"), justSaved, hovered, true);
        }
        // Room for four slots as a literal: it has to follow kOutfitCount, or the panel's height
        // will not fit the slots.
        y += 4.0f * 46.0f * s + 8.0f * s;
    }

    void rows(std::span<const RowDef> defs) {
        for (const RowDef& row : defs) {
            caption(row.caption);
            // Read afresh for each row, so a row further down works on a change made above it in
            // the same pass instead of writing back an older look.
            Appearance look = settings.appearance();
            const int current = currentItem(row, look);
            switch (row.kind) {
                case RowKind::Outfits: outfitSlots(); break;
                case RowKind::Presets: {
                    const int chosen = options(row, -1);
                    if (chosen >= 0) {
                        settings.setAppearance(kPresets[chosen].values);
                        clicked();
                    }
                    break;
                }
                case RowKind::Options:
                case RowKind::Mapped:
                case RowKind::Swatches: {
                    const int chosen = row.kind == RowKind::Swatches ? swatches(row, current) : options(row, current);
                    if (chosen < 0 || row.field < 0 || row.field >= kAppearanceCount) break;
                    // A mapped row stores the value paired with the choice, the others the
                    // position itself: the third mask is choice 2 and stores 7 in kHead.
                    look[size_t(row.field)] = row.kind == RowKind::Mapped ? row.mapped[size_t(chosen)] : chosen;
                    settings.setAppearance(look);
                    clicked();
                    break;
                }
            }
        }
    }
};

}  // namespace

std::span<const Rgb> skinPalette() { return kSkin7; }
std::span<const Rgb> hairPalette() { return kHair8; }
std::span<const Rgb> clothingPalette() { return kClothing18; }
std::span<const Preset> presets() { return kPresets; }

const char* partLabel(int part) { return part >= 0 && part < kPartCount ? kParts[part].label : nullptr; }
std::span<const RowDef> partRows(int part) {
    return part >= 0 && part < kPartCount ? kParts[part].rows : std::span<const RowDef>{};
}

// Returns -1 when the value belongs to another row sharing the field. With kHead at 7 the hat row
// has only 6 items and highlights nothing, while the mask row finds 7 at position 2.
int currentItem(const RowDef& row, const Appearance& look) {
    if (row.field < 0 || row.field >= kAppearanceCount) return -1;
    const int value = look[size_t(row.field)];
    if (row.kind == RowKind::Mapped) {
        int current = -1;
        for (size_t i = 0; i < row.mapped.size(); ++i) {
            if (row.mapped[i] == value) current = int(i);
        }
        return current;
    }
    if (row.kind != RowKind::Options && row.kind != RowKind::Swatches) return -1;
    return value >= 0 && value < itemCount(row) ? value : -1;
}

// All draws advance the caller's one random state, so reordering them changes the look that a
// given state produces.
Appearance randomLook(uint64_t& state) {
    const auto draw = [&state](uint32_t n) { return int(rngMod(state, n)); };
    const auto chance = [&state](float p) { return randomChance(state, p); };
    Appearance a{};
    a[kSkin] = draw(7);
    a[kHair] = draw(8);
    for (int f : {kShirt, kPants, kShoes, kAccent, kGloveCol}) a[size_t(f)] = draw(18);
    // 14 covers hats 0 to 5 and masks 6 to 13 in one draw. Likewise the 10 for kTop covers the
    // three garments and the special clothes 3 to 9.
    a[kHead] = draw(14);
    // Half the looks get no paint; the + 1 keeps the other draw off 0, so it picks one of the five
    // real paints. The prints and the blood follow the same pattern.
    a[kPaint] = chance(0.5f) ? 0 : draw(5) + 1;
    a[kTop] = draw(10);
    a[kShirtPat] = chance(0.5f) ? 0 : draw(4) + 1;
    a[kPantsPat] = chance(0.5f) ? 0 : draw(4) + 1;
    a[kVest] = draw(3);
    a[kGloves] = draw(4);
    a[kBlood] = chance(0.6f) ? 0 : draw(2) + 1;
    a[kBoots] = draw(2);
    return a;
}

void steerCharacterView(CharacterView& view, float x, float dx, bool held, float wheel, float W) {
    // Only the middle of the display steers, between the part list, which ends at 0.255 W, and the
    // panel, which rests at 0.655 W; scrolling over either leaves the view alone. Written as a
    // negated test, it also rejects a NaN x.
    if (!(x > 0.27f * W && x < 0.64f * W)) return;
    // A hundredth of a radian per pixel, wrapped to within half a turn either way so that long
    // dragging cannot grow the angle: 3.1 with dx = -10 becomes 3.2, stored as about -3.08.
    if (held && std::isfinite(dx)) view.turn = std::remainder(view.turn - 0.01f * dx, 6.2831853f);
    if (std::isfinite(wheel) && wheel != 0.0f) view.distance = std::clamp(view.distance - 0.35f * wheel, 1.8f, 6.0f);
}

bool draw(MenuState& state, Settings& settings, float W, float H, float s, bool back) {
    state.characterPartTime += state.dt;
    state.savedOutfitTime -= state.dt;
    {
        const ImGuiIO& io = ImGui::GetIO();
        // A press that an ImGui item holds does not turn the character, even when the pointer is
        // dragged off the button into the middle.
        const bool held = (io.MouseDown[0] || io.MouseDown[1]) && !ImGui::IsAnyItemActive();
        if (ImGui::IsMousePosValid())
            steerCharacterView(state.characterView, io.MousePos.x, io.MouseDelta.x, held, io.MouseWheel, W);
    }
    ImDrawList* list = ImGui::GetWindowDrawList();
    const float x = 0.055f * W, y0 = 0.2f * H;
    drawTrackedText(list, state.headingFont, 30.0f * s, glm::vec2(x + 4.0f, y0 - 46.0f * s),
                    packColor(1, 0.3f, 0.22f, 1), tr("PERSONAJE"), 4.0f * s);
    bool changed = false;

    // The part list.
    const float bw = 0.2f * W, bh = 46.0f * s;
    for (int i = 0; i < kPartCount; ++i) {
        const glm::vec2 at(x, y0 + float(i) * 49.0f * s);
        if (i == state.characterPart) {
            list->AddRectFilledMultiColor(ImVec2(at.x, at.y), ImVec2(at.x + bw, at.y + bh),
                                          packColor(0.75f, 0.06f, 0.04f, 0.32f), packColor(0.75f, 0.06f, 0.04f, 0),
                                          packColor(0.75f, 0.06f, 0.04f, 0), packColor(0.75f, 0.06f, 0.04f, 0.32f));
            list->AddRectFilled(ImVec2(at.x, at.y), ImVec2(at.x + 5.0f * s, at.y + bh), packColor(1, 0.18f, 0.12f, 1));
        }
        // The button call stands first so that the open part's button is drawn as well; clicking
        // it again does not restart the panel's slide.
        if (menuButton(state, i, tr(kParts[i].label), nullptr, at, bw, bh, 36.0f * s) && i != state.characterPart) {
            state.characterPart = i;
            state.characterPartTime = 0.0f;
        }
    }
    // Below eleven part rows of 49·s. This 11 and the button ids 11 and 12 are literals, so a
    // twelfth part would collide with both.
    const float randomY = y0 + 11.0f * 49.0f * s + 14.0f * s;
    if (menuButton(state, 11, tr("ALEATORIO"), nullptr, glm::vec2(x, randomY), bw, bh, 36.0f * s)) {
        settings.setAppearance(randomLook(rng()));
        changed = true;
    }
    // When back arrives in the same frame it takes precedence, so an open part is closed first
    // instead of the screen being left.
    if (menuButton(state, 12, tr("VOLVER"), nullptr, glm::vec2(x, randomY + 49.0f * s), bw, bh, 36.0f * s) && !back) {
        // Cleared on leaving, so the editor opens next time with no part chosen.
        state.characterPart = -1;
        state.setScreen(kMenuTitle);
        return changed;
    }
    // Back works in two steps: the first closes the open part and goes on to draw the hint, the
    // next returns to the title.
    if (back) {
        if (state.characterPart >= 0) {
            state.characterPart = -1;
        } else {
            state.setScreen(kMenuTitle);
            return changed;
        }
    }

    ImFont* body = state.bodyFont ? state.bodyFont : ImGui::GetFont();
    if (state.characterPart < 0 || state.characterPart >= kPartCount) {
        const float a = smoothstep(std::clamp(3.0f * state.screenTime, 0.0f, 1.0f));
        list->AddText(body, 21.0f * s, ImVec2(0.655f * W, y0 + 6.0f * s), packColor(0.72f, 0.68f, 0.68f, a),
                      tr("Elegí una parte a la izquierda."));
        return changed;
    }

    // The panel fades in over 0.2 of characterPartTime while sliding left by 30·s: at 0.1 it is
    // half opaque and 15·s from its place.
    const float f = smoothstep(std::clamp(5.0f * state.characterPartTime, 0.0f, 1.0f));
    const float px = 0.655f * W + 30.0f * s * (1.0f - f);
    const float pw = 0.29f * W;
    const std::span<const RowDef> rows = kParts[state.characterPart].rows;
    // The draw list paints in call order, so the background must be added before the rows, yet its
    // height depends on them. This first pass supplies the height through y.
    Layout measure{state, settings, list, px + 16.0f * s, pw - 32.0f * s, s, f, false, y0 + 16.0f * s};
    measure.rows(rows);
    const float bottom = measure.y + 8.0f * s;
    list->AddRectFilled(ImVec2(px + 5.0f * s, y0 + 6.0f * s), ImVec2(px + pw + 5.0f * s, bottom + 6.0f * s),
                        packColor(0, 0, 0, 0.3f * f));
    list->AddRectFilled(ImVec2(px, y0), ImVec2(px + pw, bottom), packColor(0.045f, 0.02f, 0.02f, 0.82f * f));
    list->AddRect(ImVec2(px, y0), ImVec2(px + pw, bottom), packColor(1, 1, 1, 0.1f * f), 0.0f, 0, 1.0f);
    list->AddRectFilled(ImVec2(px, y0), ImVec2(px + pw * f, y0 + 3.0f * s), packColor(1, 0.18f, 0.12f, f));
    // Must get the same origin, width and scale as the measuring pass, or the rows would not fit
    // the background just drawn. Only this pass can set changed.
    Layout paint{state, settings, list, px + 16.0f * s, pw - 32.0f * s, s, f, true, y0 + 16.0f * s};
    paint.rows(rows);
    return changed || paint.changed;
}

}  // namespace CharacterEditor
