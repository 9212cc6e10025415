// The 3D value noise down one column of a map: the ore of the generated maps
// asks it for every stone voxel, bottom to top, at one x and z.
#pragma once
#include <cstdint>

// valueNoise3D(x, y, z, seed) for a fixed x and z, equal to it bit for bit at
// every y. The lattice values of the layers around the last y asked are kept,
// so a column walked upward hashes each lattice layer once instead of eight
// corners a voxel.
class ValueNoiseColumn {
public:
    ValueNoiseColumn(float x, float z, int32_t seed);
    float at(float y);

private:
    int32_t ix_ = 0, iz_ = 0;
    float sx_ = 0.0f, sz_ = 0.0f;
    uint32_t key_ = 0;
    int32_t layer_ = 0;  // the lower of the two kept layers
    bool kept_ = false;
    float lo_[2] = {}, hi_[2] = {};  // per kept layer: blended along x at z and at z + 1
};
