// The 3D value noise down one column of a map: the ore of the generated maps
// asks it for every stone voxel, bottom to top, at one x and z.
#pragma once
#include <cmath>
#include <cstdint>

// The value noise's fade curve and blend (terrain_colors.cpp uses the same two).
inline float noiseSmooth(float t) { return (3.0f - 2.0f * t) * t * t; }
inline float noiseLerp(float a, float b, float t) { return a * (1.0f - t) + b * t; }

// valueNoise3D(x, y, z, seed) for a fixed x and z, equal to it bit for bit at
// every y. The lattice values of the layers around the last y asked are kept,
// so a column walked upward hashes each lattice layer once instead of eight
// corners a voxel.
class ValueNoiseColumn {
public:
    ValueNoiseColumn(float x, float z, int32_t seed);
    // Inline: a column asks it once a voxel, and most asks stay between the
    // layers already kept.
    float at(float y) {
        const float fy = std::floor(y);
        const int32_t iy = int32_t(fy);
        if (!kept_ || iy != layer_) keepLayers(iy);
        const float sy = noiseSmooth(y - fy);
        return noiseLerp(noiseLerp(lo_[0], hi_[0], sy), noiseLerp(lo_[1], hi_[1], sy), sz_);
    }

    // at(y) > threshold. The blend is a weighted mean of the four kept values
    // (weights in 0..1), so it never passes the largest of them by more than
    // its rounding, some millionths: below the margin, a threshold the kept
    // layers cannot reach is answered without the blend. Most of a column's
    // layers stay below the ore's thresholds.
    bool exceeds(float y, float threshold) {
        const float fy = std::floor(y);
        const int32_t iy = int32_t(fy);
        if (!kept_ || iy != layer_) keepLayers(iy);
        if (peak_ + 1.0e-3f < threshold) return false;
        const float sy = noiseSmooth(y - fy);
        return noiseLerp(noiseLerp(lo_[0], hi_[0], sy), noiseLerp(lo_[1], hi_[1], sy), sz_) > threshold;
    }

private:
    // Makes the layers iy and iy + 1 the kept ones.
    void keepLayers(int32_t iy);

    int32_t ix_ = 0, iz_ = 0;
    float sx_ = 0.0f, sz_ = 0.0f;
    uint32_t key_ = 0;
    int32_t layer_ = 0;  // the lower of the two kept layers
    bool kept_ = false;
    float lo_[2] = {}, hi_[2] = {};  // per kept layer: blended along x at z and at z + 1
    float peak_ = 0.0f;              // the largest of the four
};
