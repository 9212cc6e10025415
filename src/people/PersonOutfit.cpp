// The spawn outfit's ranges and the character palettes (see PersonOutfit.h).
#include "people/PersonOutfit.h"

#include <algorithm>

namespace {

// Turns an outfit into a flat array and back, so that one loop can limit every field against a
// table of maxima, and looks up colours by palette index. Clamping goes from struct to array,
// through the per-slot limits, then back to a new struct. The colour lookups clamp again against
// the palette's own length, so they also accept an index that skipped the outfit clamp.
constexpr std::array<glm::vec3, 7> kSkin = {{
    {0.96f, 0.80f, 0.66f}, {0.87f, 0.66f, 0.50f}, {0.78f, 0.58f, 0.42f}, {0.66f, 0.47f, 0.33f},
    {0.52f, 0.36f, 0.26f}, {0.36f, 0.25f, 0.18f}, {0.26f, 0.18f, 0.13f},
}};
constexpr std::array<glm::vec3, 8> kHair = {{
    {0.08f, 0.07f, 0.07f}, {0.28f, 0.18f, 0.10f}, {0.45f, 0.30f, 0.16f}, {0.85f, 0.70f, 0.35f},
    {0.60f, 0.25f, 0.10f}, {0.55f, 0.55f, 0.55f}, {0.92f, 0.92f, 0.90f}, {0.75f, 0.12f, 0.14f},
}};
// Five outfit fields index this palette, so a colour added here also needs their maxima of 17
// raised, or clampedOutfit can't yield it.
constexpr std::array<glm::vec3, 18> kClothing = {{
    {0.07f, 0.07f, 0.08f}, {0.20f, 0.20f, 0.22f}, {0.45f, 0.45f, 0.47f}, {0.90f, 0.90f, 0.88f},
    {0.12f, 0.16f, 0.30f}, {0.22f, 0.30f, 0.52f}, {0.16f, 0.20f, 0.28f}, {0.72f, 0.10f, 0.10f},
    {0.42f, 0.08f, 0.09f}, {0.30f, 0.34f, 0.20f}, {0.20f, 0.24f, 0.16f}, {0.58f, 0.50f, 0.34f},
    {0.38f, 0.26f, 0.16f}, {0.20f, 0.45f, 0.22f}, {0.92f, 0.48f, 0.12f}, {0.90f, 0.78f, 0.18f},
    {0.42f, 0.22f, 0.55f}, {0.85f, 0.40f, 0.55f},
}};

// The largest value of each outfit field, in file order.
constexpr std::array<int, kOutfitValues> kOutfitMax = {6, 7, 17, 17, 17, 17, 17, 13, 5, 9, 4, 4, 2, 3, 2, 1};

template <size_t N>
glm::vec3 paletteColour(const std::array<glm::vec3, N>& palette, int index) {
    // The clamp is done in signed int before the cast: -1 gives entry 0, whereas casting first
    // would make it a huge index. With 18 colours, 18 gives entry 17.
    return palette[size_t(std::clamp(index, 0, int(N) - 1))];
}

}  // namespace

// Slot order must match both outfitFromValues and kOutfitMax. All fields are ints, so a swapped
// pair would still compile.
std::array<int, kOutfitValues> outfitValues(const Outfit& o) {
    return {o.skin,         o.hair,         o.shirt,           o.trousers, o.shoes, o.accent, o.gloveColour, o.head,
            o.paint,        o.top,          o.shirtPattern,    o.trousersPattern, o.vest, o.gloves, o.blood, o.boots};
}

Outfit outfitFromValues(const std::array<int, kOutfitValues>& v) {
    Outfit o;
    o.skin = v[0];
    o.hair = v[1];
    o.shirt = v[2];
    o.trousers = v[3];
    o.shoes = v[4];
    o.accent = v[5];
    o.gloveColour = v[6];
    o.head = v[7];
    o.paint = v[8];
    o.top = v[9];
    o.shirtPattern = v[10];
    o.trousersPattern = v[11];
    o.vest = v[12];
    o.gloves = v[13];
    o.blood = v[14];
    o.boots = v[15];
    return o;
}

// The argument stays unchanged. For example, hair -3 becomes 0 and boots 5 becomes 1, the limit in
// slot 15.
Outfit clampedOutfit(const Outfit& outfit) {
    std::array<int, kOutfitValues> v = outfitValues(outfit);
    for (size_t i = 0; i < v.size(); ++i) v[i] = std::clamp(v[i], 0, kOutfitMax[i]);
    return outfitFromValues(v);
}

glm::vec3 skinPaletteColour(int index) { return paletteColour(kSkin, index); }
glm::vec3 hairPaletteColour(int index) { return paletteColour(kHair, index); }
glm::vec3 clothingPaletteColour(int index) { return paletteColour(kClothing, index); }
