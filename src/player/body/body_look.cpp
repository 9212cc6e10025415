// The player's look from the settings (player/body/BodyLook.h).
#include "player/body/BodyLook.h"

#include <algorithm>

namespace {
// The last index of each table, 6, 7 and 17 in turn, is repeated as a literal in lookFromValues,
// so a resized table needs its clamp changed too.
constexpr glm::vec3 kSkins[7] = {{0.96f, 0.8f, 0.66f}, {0.87f, 0.66f, 0.5f}, {0.78f, 0.58f, 0.42f}, {0.66f, 0.47f, 0.33f},
                                 {0.52f, 0.36f, 0.26f}, {0.36f, 0.25f, 0.18f}, {0.26f, 0.18f, 0.13f}};
constexpr glm::vec3 kHairs[8] = {{0.08f, 0.07f, 0.07f}, {0.28f, 0.18f, 0.1f}, {0.45f, 0.3f, 0.16f}, {0.85f, 0.7f, 0.35f},
                                 {0.6f, 0.25f, 0.1f},   {0.55f, 0.55f, 0.55f}, {0.92f, 0.92f, 0.9f}, {0.75f, 0.12f, 0.14f}};
constexpr glm::vec3 kPalette[18] = {
    {0.07f, 0.07f, 0.08f}, {0.2f, 0.2f, 0.22f},  {0.45f, 0.45f, 0.47f}, {0.9f, 0.9f, 0.88f},  {0.12f, 0.16f, 0.3f},
    {0.22f, 0.3f, 0.52f},  {0.16f, 0.2f, 0.28f}, {0.72f, 0.1f, 0.1f},   {0.42f, 0.08f, 0.09f}, {0.3f, 0.34f, 0.2f},
    {0.2f, 0.24f, 0.16f},  {0.58f, 0.5f, 0.34f}, {0.38f, 0.26f, 0.16f}, {0.2f, 0.45f, 0.22f},  {0.92f, 0.48f, 0.12f},
    {0.9f, 0.78f, 0.18f},  {0.42f, 0.22f, 0.55f}, {0.85f, 0.4f, 0.55f}};
}  // namespace

// FNV-1a style, but mixing in a whole int per step instead of a byte, so order counts. It takes
// the values unclamped: -1 and 0 in one slot give the same look but different hashes.
uint32_t lookValuesHash(const LookValues& values) {
    uint32_t h = 2166136261u;
    for (const int v : values) {
        h ^= uint32_t(v + 7);
        h *= 16777619u;
    }
    return h;
}

PersonLook lookFromValues(const LookValues& raw) {
    LookValues v{};
    // Only the lower bound is set here; each use below caps its own slot. A shirt value of -3
    // becomes 0, and 25 becomes 17, the last palette entry.
    for (size_t i = 0; i < v.size(); ++i) v[i] = std::max(raw[i], 0);
    // Order: skin, hair, shirt, trousers, shoes, accent, glove colour, head,
    // paint, top, shirt pattern, trouser pattern, vest, gloves, blood, boots.
    PersonLook look;
    look.skin = kSkins[std::min(v[0], 6)];
    look.hair = kHairs[std::min(v[1], 7)];
    look.shirt = kPalette[std::min(v[2], 17)];
    look.trousers = kPalette[std::min(v[3], 17)];
    look.shoes = kPalette[std::min(v[4], 17)];
    look.gearColor = kPalette[std::min(v[5], 17)];
    look.gloveColor = kPalette[std::min(v[6], 17)];
    // From here the numbers are passed on without a table lookup, and each cap is the highest
    // choice let through: 13 allows fourteen, counting 0.
    look.headwear = std::min(v[7], 13);
    look.facePaint = std::min(v[8], 5);
    look.garment = std::min(v[9], 9);
    look.shirtPattern = std::min(v[10], 4);
    look.trousersPattern = std::min(v[11], 4);
    look.vest = std::min(v[12], 2);
    look.gloves = std::min(v[13], 3);
    look.bloodOnClothes = std::min(v[14], 2);
    look.footwear = std::min(v[15], 1);
    // Constant, so equal values give an equal look.
    look.seed = 4242u;
    return look;
}
