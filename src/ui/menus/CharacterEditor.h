// The character editor (screen 6 of the pause menu): the player's skin, hair,
// headwear and masks, face paint, blood, clothes with their colours and
// prints, the ready-made outfits, the four outfit slots and a random look.
// Every choice is written at once into the appearance fields of Settings and
// reported as a change; the shell applies and saves.
//
// The panel's rows are laid out twice a frame: once to measure their height,
// once to draw. The appearance values come from "profile.ini", the user's own
// file: a value outside a row's options or palette shows no current choice
// and never indexes a table.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "app/settings.h"
#include "ui/menus/CharacterView.h"

class MenuState;

namespace CharacterEditor {

constexpr int kPartCount = 11;
constexpr int kPresetCount = 8;

struct Rgb {
    float r, g, b;
};
std::span<const Rgb> skinPalette();      // 7
std::span<const Rgb> hairPalette();      // 8
std::span<const Rgb> clothingPalette();  // 18

// A ready-made outfit: its name and the 16 appearance values (the spawn
// menu's dressed people take theirs from here too).
struct Preset {
    const char* name;
    Appearance values;
};
std::span<const Preset> presets();

// One row of a part's panel.
enum class RowKind { Options, Mapped, Swatches, Presets, Outfits };
enum class Palette { Skin, Hair, Clothing };
struct RowDef {
    RowKind kind;
    const char* caption;
    int field = -1;  // index into Settings::appearance(), -1 for presets and outfit slots
    std::span<const char* const> items{};
    std::span<const int> mapped{};  // the value each item stores (Mapped rows)
    Palette palette = Palette::Clothing;
};
// The part list's label and the rows of part i (0 CONJUNTOS .. 10 CALZADO).
const char* partLabel(int part);
std::span<const RowDef> partRows(int part);

// The current option or swatch of a row for an appearance, -1 when the stored
// value is none of them (and always for the ready-made outfits).
int currentItem(const RowDef& row, const Appearance& look);

// A random look drawn from the generator state in the fixed order.
Appearance randomLook(uint64_t& state);

// One frame of the editor; true when the appearance or an outfit slot changed.
bool draw(MenuState& state, Settings& settings, float W, float H, float s, bool back);

}  // namespace CharacterEditor
