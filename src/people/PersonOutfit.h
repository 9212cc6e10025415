// The spawn outfit: the sixteen character values the spawn menu and the
// player's profile ("pSkin" .. "pBoots") hand to the person spawner, and the
// character palettes they index (shared with the character editor).
//
// Values come from files and menus, so every reader clamps them to the ranges
// below before a palette is read (`clampedOutfit`).
#pragma once

#include <array>

#include <glm/vec3.hpp>

struct Outfit {
    int skin = 0;             // 0..6
    int hair = 0;             // 0..7
    int shirt = 0;            // 0..17, clothing palette
    int trousers = 0;         // 0..17
    int shoes = 0;            // 0..17
    int accent = 0;           // 0..17
    int gloveColour = 0;      // 0..17
    int head = 0;             // 0..13
    int paint = 0;            // 0..5
    int top = 0;              // 0..9
    int shirtPattern = 0;     // 0..4
    int trousersPattern = 0;  // 0..4
    int vest = 0;             // 0..2
    int gloves = 0;           // 0..3
    int blood = 0;            // 0..2
    int boots = 0;            // 0..1
};

constexpr int kOutfitValues = 16;

// The outfit's values in file order ("pSkin" first), and back.
std::array<int, kOutfitValues> outfitValues(const Outfit& outfit);
Outfit outfitFromValues(const std::array<int, kOutfitValues>& values);
// Every value clamped into its range (a negative or huge value from a file
// lands on the nearest end).
Outfit clampedOutfit(const Outfit& outfit);

// Character palettes: skin (7), hair (8), clothing (18). Indices are clamped.
glm::vec3 skinPaletteColour(int index);
glm::vec3 hairPaletteColour(int index);
glm::vec3 clothingPaletteColour(int index);
