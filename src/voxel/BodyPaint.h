// Shared painting steps of the body-part builders (internal to voxel/).
//
// BodyPartModels.cpp: dispatch, limbs, the clothing painter and the whole-part passes.
// TorsoModels.cpp: pelvis, abdomen, chest, special garments, the bloater's torso.
// HeadModels.cpp: the head cube, face, headwear, ears and the shaping step.
// HeadMasks.cpp: the eight masks painted on the head cube.
#pragma once
#include <algorithm>
#include <cstdint>
#include <glm/common.hpp>
#include <glm/vec3.hpp>

#include "voxel/Materials.h"
#include "voxel/PersonLook.h"
#include "voxel/Random.h"
#include "voxel/VoxelModel.h"

namespace body {

// Hash-layer constants. They only decorrelate the layers and parts from each other,
// but they are the game's look: never change them.
enum Layer : uint32_t {
    LayerTorn = 0x1F3A5C71u,
    LayerHoles = 0x2B4D6E83u,
    LayerCamo = 0x3C5E7F95u,
    LayerDigital = 0x4D6F81A7u,
    LayerRoleCamo = 0x5E8193B9u,
    LayerDirt = 0x6F92A5CBu,
    LayerSores = 0x70A3B6DDu,
    LayerPustule = 0x81B4C7EFu,
    LayerVeinA = 0x92C5D901u,
    LayerVeinB = 0xA3D6EA13u,
    LayerSplatter = 0xB4E7FB25u,
    LayerDripColumn = 0xC5F80C37u,
    LayerDripSegment = 0xD6091D49u,
    LayerBloodShade = 0xE71A2E5Bu,
    LayerApron = 0xF82B3F6Du,
    LayerBloaterTorn = 0x093C507Fu,
    LayerBloaterInside = 0x1A4D6191u,
    LayerFaceCamo = 0x2B5E72A3u,
    LayerFaceBlood = 0x3C6F83B5u,
    LayerBurlapStain = 0x4D8094C7u,
    LayerWeldShade = 0x5E91A5D9u,
    LayerSkullSpeckle = 0x6FA2B6EBu,
};
constexpr uint32_t kPartKeyMul = 0x9E3779B1u;

// Key of a hash layer for this person and part.
inline uint32_t layerKey(const PersonLook& look, uint32_t layer, int part) {
    return seedKey(look.seed) + layer + uint32_t(part) * kPartKeyMul;
}

// c +-a keyed by the voxel and the person's seed.
inline glm::vec3 jit(const PersonLook& look, const glm::vec3& c, int x, int y, int z, float a) {
    return jitterColor(c, x, y, z, look.seed, a);
}

inline glm::vec3 clamp01(const glm::vec3& c) { return glm::clamp(c, glm::vec3(0.0f), glm::vec3(1.0f)); }

// Distance to the nearest face of the grid; 0 is the shell.
inline int depthOf(const VoxelModel& m, int x, int y, int z) {
    return std::min({x, m.nx - 1 - x, y, m.ny - 1 - y, z, m.nz - 1 - z});
}

// Garments with long sleeves: long sleeves, jumpsuit, hazmat, raincoat, suit, coveralls.
inline bool longSleeved(int garment) {
    return garment == 1 || garment == 4 || garment == 5 || garment == 6 || garment == 7 || garment == 9;
}

// Recurring tissues.
const glm::vec3 kLimbFlesh(0.7f, 0.1f, 0.1f);
const glm::vec3 kTorsoFlesh(0.86f, 0.62f, 0.52f);
const glm::vec3 kBone(0.93f, 0.9f, 0.8f);
const glm::vec3 kGuts(0.85f, 0.52f, 0.46f);
const glm::vec3 kHeart(0.5f, 0.04f, 0.07f);

inline void putSkin(VoxelModel& m, const PersonLook& look, int x, int y, int z, float times = 1.0f) {
    m.setVoxel(x, y, z, MatSkin, jit(look, look.skin * times, x, y, z, 0.05f));
}
inline void putLimbFlesh(VoxelModel& m, const PersonLook& look, int x, int y, int z) {
    m.setVoxel(x, y, z, MatFlesh, jit(look, kLimbFlesh, x, y, z, 0.07f));
}
inline void putBone(VoxelModel& m, const PersonLook& look, int x, int y, int z) {
    m.setVoxel(x, y, z, MatBone, jit(look, kBone, x, y, z, 0.05f));
}
// A painted feature: material 8 and +-0.05 unless told otherwise.
inline void putCloth(VoxelModel& m, const PersonLook& look, int x, int y, int z, const glm::vec3& c,
                     float a = 0.05f) {
    m.setVoxel(x, y, z, MatCloth, jit(look, c, x, y, z, a));
}

// The ordinary clothes of a covering voxel of part `part` in base colour `base`:
// zombie tears, junkie holes, the print and the role marks.
void paintClothing(VoxelModel& m, const PersonLook& look, int part, int x, int y, int z, const glm::vec3& base);

// Aprons, jumpsuits, hazmat suits, raincoats, suits, gowns and coveralls (garments
// 3..9) on a shell voxel of a torso or leg part; false when the garment leaves it
// to the ordinary clothes.
bool paintSpecialGarment(VoxelModel& m, const PersonLook& look, int part, int x, int y, int z);

void buildPelvis(VoxelModel& m, const PersonLook& look);
void buildAbdomen(VoxelModel& m, const PersonLook& look);
void buildChest(VoxelModel& m, const PersonLook& look);
// Sizes the model itself (22 x 6 x 16, 24 x 10 x 20, 22 x 10 x 16).
void buildBloaterTorso(VoxelModel& m, int part, const PersonLook& look);

// On a 20 x 16 x 16 model: the painted head cube and ears, then the rounding.
void buildHead(VoxelModel& m, const PersonLook& look);
void shapeHead(VoxelModel& m);

// What a mask paints on one surface voxel of the head cube.
struct MaskPaint {
    bool painted = false;
    uint8_t material = MatCloth;
    glm::vec3 colour = glm::vec3(0.0f);
};
// x is the grid column, c = x - 2 the cube column; front is layer 15.
MaskPaint paintMask(const PersonLook& look, int x, int c, int y, int z, bool front);

} // namespace body
