// The 31 voxel materials shared by models, terrain, wounds and fire.
//
// Material ids are stored in models, terrain and ".tsvox" files, so their numbers are
// fixed. Names are the Spanish source texts (pass them through the translator).
#pragma once
#include <cstdint>
#include <glm/vec3.hpp>

struct MaterialInfo {
    bool organic = false;      // living tissue or worn by a body: hits bleed and shed flesh
    float hardness = 0.0f;     // resistance to carving; 1 ordinary, 1e6 uncarvable
    float toughness = 0.0f;    // chance 0..1 to survive at the rim of a blast or cut
    float flammability = 0.0f; // chance 0..1 to catch fire when fire reaches it
    float burnTime = 0.0f;     // base seconds a burning voxel lasts
};

enum Material : uint8_t {
    MatEmpty = 0, MatSkin, MatFlesh, MatBone, MatBrain, MatOrgan, MatHeart, MatGuts,
    MatCloth, MatHair, MatEye, MatWood, MatMetal, MatStone, MatGrass, MatDirt, MatOre,
    MatBedrock, MatConcrete, MatBrick, MatPlaster, MatTile, MatWhiteFloor, MatLeaves,
    MatAsh, MatCharcoal, MatPus, MatGlass, MatSand, MatAsphalt, MatPaint,
    MaterialCount
};

// Row of an id; ids of 31 and above read as the empty material.
const MaterialInfo& materialInfo(int id);
// Spanish display name; "(vacio)" for ids outside the table.
const char* materialName(int id);
// The voxel editor's default colour; black for ids outside the table.
glm::vec3 materialColor(int id);
