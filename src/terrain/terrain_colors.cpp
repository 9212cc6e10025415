// The procedural colour of every terrain voxel and the value noise that colours
// and map generators share. All of it is pure in the coordinates: the same voxel
// always gets the same colour, so a rebuilt chunk never flickers.
#include "terrain/Terrain.h"
#include "terrain/ValueNoiseColumn.h"

#include <algorithm>
#include <cmath>

#include "voxel/Materials.h"
#include "voxel/Random.h"

namespace {

// Hash multipliers: x, y, z and the seed key.
constexpr uint32_t P1 = 73856093u;
// The names do not follow the axes: P1 goes with x, P3 with y and P2 with z. Swapping P2 and P3
// would change the noise and with it the colours and whatever else is built on it.
constexpr uint32_t P3 = 19349663u;
constexpr uint32_t P2 = 83492791u;
constexpr uint32_t G = 2654435761u;

float unitMix(uint32_t h) { return hashUnit(hashMix(h)); }

float smooth(float t) { return noiseSmooth(t); }

// valueNoise2D with the seed term given as an already formed key.
[[gnu::always_inline]] inline float valueNoise2DKey(float x, float z, uint32_t key) {
    // Floor, not a plain cast, which rounds toward zero: x = -0.25 must fall in cell -1 with
    // fraction 0.75, or the noise would mirror around the axes.
    const float fx = std::floor(x), fz = std::floor(z);
    const int32_t ix = int32_t(fx), iz = int32_t(fz);
    const float sx = smooth(x - fx), sz = smooth(z - fz);
    // The casts to unsigned let negative coordinates and large products wrap in a defined way.
    auto v = [key](int32_t i, int32_t k) { return unitMix(key ^ (uint32_t(k) * P2) ^ (uint32_t(i) * P1)); };
    const float a = v(ix + 1, iz) * sx + v(ix, iz) * (1.0f - sx);
    const float b = v(ix + 1, iz + 1) * sx + v(ix, iz + 1) * (1.0f - sx);
    return a * (1.0f - sz) + b * sz;
}

// The city's facade colours, by the block library's palette number - 1.
const glm::vec3 kFacadeColors[10] = {{0.86f, 0.8f, 0.66f}, {0.88f, 0.87f, 0.84f}, {0.87f, 0.76f, 0.45f},
                                     {0.82f, 0.58f, 0.48f}, {0.6f, 0.72f, 0.8f},   {0.62f, 0.76f, 0.66f},
                                     {0.7f, 0.7f, 0.72f},   {0.7f, 0.42f, 0.3f},   {0.78f, 0.6f, 0.62f},
                                     {0.76f, 0.68f, 0.56f}};

// The MatPaint case picks one of these per city block, each for a quarter of the hash range.
const glm::vec3 kPaintBands[4] = {{0.75f, 0.12f, 0.1f}, {0.1f, 0.4f, 0.2f}, {0.1f, 0.25f, 0.6f}, {0.85f, 0.55f, 0.1f}};

} // namespace

// This key equals the first octave's key in fbmNoise2D, so one octave of that function gives the
// same value as this one.
float valueNoise2D(float x, float z, int32_t seed) { return valueNoise2DKey(x, z, uint32_t(seed) * G); }

namespace {

// One y layer of the 3D noise lattice around (ix, iz), blended along x: at z
// (out[0]) and at z + 1 (out[1]).
void noiseLayer(int32_t ix, int32_t iy, int32_t iz, float sx, uint32_t key, float out[2]) {
    // At j = 0 the y term is zero, so that layer has the same corner values as the 2D noise of the
    // same seed.
    auto v = [key](int32_t i, int32_t j, int32_t k) {
        return unitMix((uint32_t(i) * P1) ^ (uint32_t(j) * P3) ^ (uint32_t(k) * P2) ^ key);
    };
    out[0] = noiseLerp(v(ix, iy, iz), v(ix + 1, iy, iz), sx);
    out[1] = noiseLerp(v(ix, iy, iz + 1), v(ix + 1, iy, iz + 1), sx);
}

// Two layers blended along y, then along z.
float noiseBetweenLayers(const float lo[2], const float hi[2], float sy, float sz) {
    // Index 0 of each pair is the z side and index 1 the z + 1 side, so y must be blended within
    // an index before z joins the two.
    return noiseLerp(noiseLerp(lo[0], hi[0], sy), noiseLerp(lo[1], hi[1], sy), sz);
}

} // namespace

// Blends the eight lattice corners around the point: noiseLayer reduces the layers at iy and iy +
// 1 to two values each, and noiseBetweenLayers joins those four.
float valueNoise3D(float x, float y, float z, int32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int32_t ix = int32_t(fx), iy = int32_t(fy), iz = int32_t(fz);
    const float sx = smooth(x - fx), sy = smooth(y - fy), sz = smooth(z - fz);
    const uint32_t key = uint32_t(seed) * G;
    float lo[2], hi[2];
    noiseLayer(ix, iy, iz, sx, key, lo);
    noiseLayer(ix, iy + 1, iz, sx, key, hi);
    return noiseBetweenLayers(lo, hi, sy, sz);
}

// Works out once what depends on x, z and the seed, with the same formulas as valueNoise3D. Only
// the y layers are left for keepLayers, so both must change together.
ValueNoiseColumn::ValueNoiseColumn(float x, float z, int32_t seed) {
    const float fx = std::floor(x), fz = std::floor(z);
    ix_ = int32_t(fx);
    iz_ = int32_t(fz);
    sx_ = smooth(x - fx);
    sz_ = smooth(z - fz);
    key_ = uint32_t(seed) * G;
}

// Makes lo_ and hi_ hold layers iy and iy + 1. Climbing from layer 4 to 5 hashes only layer 6; a
// jump, a step down or a first call hashes both layers.
void ValueNoiseColumn::keepLayers(int32_t iy) {
    // One layer up keeps the upper layer as the new lower one.
    if (kept_ && iy == layer_ + 1) {
        // This copy must come before hi_ is refilled below.
        lo_[0] = hi_[0];
        lo_[1] = hi_[1];
    } else {
        noiseLayer(ix_, iy, iz_, sx_, key_, lo_);
    }
    noiseLayer(ix_, iy + 1, iz_, sx_, key_, hi_);
    // The largest of the four values left to blend. With blend weights between 0 and 1 the noise
    // between these two layers cannot rise above it, rounding aside.
    peak_ = std::max(std::max(lo_[0], lo_[1]), std::max(hi_[0], hi_[1]));
    layer_ = iy;
    kept_ = true;
}

// Sums octaves of halving amplitude and divides by the total weight, so the octave count does not
// change the range: three octaves weigh 0.5 + 0.25 + 0.125 = 0.875.
float fbmNoise2D(float x, float z, int32_t seed, int octaves) {
    float sum = 0.0f, weights = 0.0f, amplitude = 0.5f, scale = 1.0f;
    for (int i = 0; i < octaves; ++i) {
        // Each octave gets its own key, so the octaves do not repeat one another's corner values.
        // The unsigned subtraction may wrap.
        const uint32_t key = uint32_t(seed) * G - uint32_t(i) * 2119232319u;
        sum += amplitude * valueNoise2DKey(x * scale, z * scale, key);
        weights += amplitude;
        amplitude *= 0.5f;
        // With exactly 2, every lattice line of one octave would also be a line of the next, and
        // the grid would show more.
        scale *= 2.03f;
    }
    // No octaves means no weight; the test avoids dividing zero by zero.
    return weights > 0.0f ? sum / weights : 0.0f;
}

glm::vec3 Terrain::voxelColor(const glm::ivec3& v, uint8_t material) const {
    const int32_t x = v.x, y = v.y, z = v.z;
    // A per-voxel grain value; most materials below use it to vary their brightness slightly.
    const float c = voxelHash(x, y, z, 3428989595u);
    const float fx = float(x), fy = float(y), fz = float(z);
    // The streamed city paints its facades by block; a block's street level is darker.
    if (streamed && cityLibrary && (material == MatBrick || (material == MatConcrete && y > floorDepth)) &&
        isCellValid(x, y, z)) {
        int32_t index = 0, lx = 0, lz = 0;
        if (cityBlockAt(x, z, index, lx, lz) && size_t(index) < cityLibrary->size()) {
            const std::vector<uint8_t>& palette = (*cityLibrary)[size_t(index)].palette;
            const size_t at = size_t(lz) * kCityBlockInterior + size_t(lx);
            // A position past the palette's end reads as 0, which means unpainted and falls
            // through to the plain material colour below.
            const uint8_t p = at < palette.size() ? palette[at] : 0;
            if (p != 0) {
                // Palette numbers above 10 wrap around: 1 and 11 both give the first colour.
                glm::vec3 base = kFacadeColors[(p - 1) % 10];
                if (y <= floorDepth + 3) base *= 0.62f;
                // The hash leaves out y, so a darkened spot runs the full height of the facade as
                // a vertical streak.
                const float o = unitMix((uint32_t(x) * P1) ^ (uint32_t(z) * P2) ^ 1035485675u) > 0.93f ? 0.86f : 1.0f;
                return base * (0.94f + 0.07f * c) * o;
            }
        }
    }
    switch (material) {
    case MatWood: {
        // Without y in the hash, all voxels of an upright column share one tone, which reads as
        // vertical grain; c adds the variation along it.
        const float k = 0.75f + 0.25f * unitMix((uint32_t(x) * P1) ^ (uint32_t(z) * P2) ^ 2175734977u) + 0.12f * c;
        return k * glm::vec3(0.36f, 0.24f, 0.14f);
    }
    case MatStone: {
        // A factor of 0.15 makes one noise cell about 6.7 voxels wide, so smaller factors give
        // broader patches.
        const float n = 0.78f + 0.3f * valueNoise3D(0.15f * fx, 0.15f * fy, 0.15f * fz, 21);
        return n * (0.95f + 0.1f * c) * glm::vec3(0.46f, 0.46f, 0.48f);
    }
    case MatGrass: {
        const float n = 0.82f + 0.25f * valueNoise2D(0.08f * fx, 0.08f * fz, 5);
        return n * (0.93f + 0.14f * c) * glm::vec3(0.3f, 0.52f, 0.2f);
    }
    case MatDirt:
        return (0.88f + 0.22f * c) * glm::vec3(0.44f, 0.31f, 0.19f);
    case MatOre: {
        // Integer division gives each 6 x 6 x 6 block of voxels one hash, hence one of three
        // crystal colours.
        const float q = voxelHash(x / 6, y / 6, z / 6, 3668339987u);
        const glm::vec3 base = q < 0.33f ? glm::vec3(0.62f, 0.25f, 0.9f)
                               : q < 0.66f ? glm::vec3(0.2f, 0.85f, 0.9f)
                                           : glm::vec3(0.35f, 0.95f, 0.45f);
        // The clamp is needed here: a factor of 1.2 on a 0.95 channel would reach 1.14.
        return glm::clamp((0.8f + 0.4f * c) * base, glm::vec3(0.0f), glm::vec3(1.0f));
    }
    case MatBedrock:
        return (0.8f + 0.4f * c) * glm::vec3(0.13f, 0.13f, 0.15f);
    case MatConcrete:
        return (0.9f + 0.15f * c) * glm::vec3(0.55f, 0.55f, 0.52f);
    case MatBrick:
        // Mortar falls on every fourth voxel along x or z, shifted by two on odd rows: with x + z
        // = 4 it shows at y = 0 but not at y = 1, where the sum is 6.
        if ((x + 2 * (y % 2) + z) % 4 == 0) return {0.47f, 0.33f, 0.27f};
        return (0.85f + 0.25f * c) * glm::vec3(0.58f, 0.26f, 0.18f);
    case MatPlaster:
        return (0.96f + 0.06f * c) * glm::vec3(0.85f, 0.84f, 0.8f);
    case MatTile:
        // A checkerboard of 2 x 2 voxel tiles: x = 0 and 1 share a tile, x = 2 starts the other
        // shade.
        return ((x / 2 + z / 2) & 1) == 0 ? glm::vec3(0.3f, 0.29f, 0.27f) : glm::vec3(0.42f, 0.4f, 0.37f);
    case MatWhiteFloor:
        // Joints lie where x or z is a multiple of 4, leaving 3 x 3 voxel tiles between them.
        return (x % 4 != 0 && z % 4 != 0) ? glm::vec3(0.78f) : glm::vec3(0.66f, 0.66f, 0.69f);
    case MatLeaves: {
        const float q = voxelHash(x / 10, y / 10, z / 10, 3964193037u);
        const glm::vec3 base = q < 0.4f ? glm::vec3(0.12f, 0.3f, 0.12f)
                               : q < 0.8f ? glm::vec3(0.2f, 0.42f, 0.14f)
                                          : glm::vec3(0.3f, 0.46f, 0.12f);
        return (0.8f + 0.35f * c) * base;
    }
    case MatAsh:
        return (0.8f + 0.4f * c) * glm::vec3(0.14f, 0.13f, 0.12f);
    case MatCharcoal:
        return (0.8f + 0.5f * c) * glm::vec3(0.07f, 0.06f, 0.05f);
    case MatGlass: {
        const float w = 0.8f + 0.25f * voxelHash(x / 5, y / 5, z / 5, 3781345303u);
        return w * (0.96f + 0.06f * c) * glm::vec3(0.36f, 0.5f, 0.62f);
    }
    case MatSand: {
        const float n = 0.88f + 0.14f * valueNoise2D(0.1f * fx, 0.1f * fz, 13);
        return n * (0.94f + 0.1f * c) * glm::vec3(0.78f, 0.66f, 0.45f);
    }
    case MatAsphalt: {
        const float n = 0.85f + 0.2f * valueNoise2D(0.2f * fx, 0.2f * fz, 31);
        return n * (0.92f + 0.14f * c) * glm::vec3(0.16f, 0.16f, 0.17f);
    }
    case MatPaint: {
        if (!streamed || y <= floorDepth) return (0.9f + 0.1f * c) * glm::vec3(0.88f, 0.86f, 0.78f);
        // A painted wall of a city block: one colour per 104-voxel block.
        const float w = unitMix((uint32_t(z / 104) * P2) ^ (uint32_t(x / 104) * P1) ^ 3227218234u);
        const glm::vec3 band = kPaintBands[w < 0.25f ? 0 : w < 0.5f ? 1 : w < 0.75f ? 2 : 3];
        if (y == floorDepth + 10) {
            // Diagonal stripes two voxels wide on a single row: x + z = 0 or 1 takes the band
            // colour, 2 or 3 the light one, 4 or 5 the band again.
            const glm::vec3 stripe = ((x + z) / 2) % 2 != 0 ? glm::vec3(0.9f, 0.88f, 0.82f) : band;
            return (0.93f + 0.08f * c) * stripe;
        }
        // The constant is 0.55 times (0.5, 0.45, 0.4), so the wall is a mix of 45% band colour and
        // 55% of that muted tone.
        return (0.9f + 0.12f * c) * (0.45f * band + glm::vec3(0.275f, 0.2475f, 0.22f));
    }
    default:
        return glm::vec3(0.5f);
    }
}
