// Player-made props: the record the voxel editor edits, its ".tsvox" file, the list
// of saved files, the four starting templates and the values the spawner derives.
//
// Every function that touches files takes the models folder as a parameter; the
// shell supplies it. Names typed by the player are kept as typed in the record and
// in the file, and are made safe only where they become a file name.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "voxel/VoxelModel.h"

struct PropAsset {
    std::string name = "nuevo";  // also the file name stem
    uint8_t category = 0;        // 0 prop, 1 structure or floor, 2 decoration, 3 weapon
    bool dynamic = true;         // false: static, part of the map
    float mass = 0.0f;           // kg; 0 or less: follows from density
    float density = 700.0f;      // kg/m^3
    float friction = 0.6f;
    float bounce = 0.1f;
    bool destructible = true;
    bool explosive = false;
    float power = 1.3f;          // explosion power when explosive
    VoxelModel model;

    // Mass to give the body: `mass` when above 0, else density * solid cells *
    // voxelSize^3, never below 0.05 kg.
    float resolvedMass() const;
    // The model cropped to the box of its solid cells; 1x1x1 empty when it has none.
    VoxelModel trimmedModel() const;
};

// File name stem for a prop name: path separators, control characters and other
// characters file systems refuse become '_', leading dots and spaces are dropped and
// the stem is cut to a safe length, so the result always names a file directly inside
// the models folder. An empty result becomes "_".
std::string propFileStem(const std::string& name);
// modelsDir + "/" + propFileStem(name) + ".tsvox".
std::string propModelPath(const std::string& modelsDir, const std::string& name);

// What a model file may hold: a model whose mesh would have more faces is
// refused, and its numbers are held to the ranges the editor's steppers offer.
constexpr uint64_t kMaxPropFaces = 2000000;
constexpr float kPropVoxelSizeRange[2] = {0.01f, 0.2f};
constexpr float kPropMassRange[2] = {0.1f, 2000.0f};
constexpr float kPropDensityRange[2] = {50.0f, 8000.0f};
constexpr float kPropFrictionRange[2] = {0.0f, 1.5f};
constexpr float kPropBounceRange[2] = {0.0f, 1.0f};
constexpr float kPropPowerRange[2] = {0.3f, 4.0f};

// The whole file image of a prop (header and run-length cells).
std::vector<uint8_t> encodePropAsset(const PropAsset& prop);
// Parses a file image; on any failure returns false, leaves prop untouched and, when
// why is given, says what was wrong.
bool decodePropAsset(const uint8_t* data, size_t size, PropAsset& prop, const char** why = nullptr);

// Writes the file atomically (temporary file, then rename over the old one); true
// only when every byte reached the disk and the rename succeeded.
bool savePropAsset(const std::string& path, const PropAsset& prop);
// Reads a file into prop; false (prop untouched, one line on stderr) on any failure.
bool loadPropAsset(const std::string& path, PropAsset& prop);
// Stems of the regular files in the folder whose extension is exactly ".tsvox"
// and whose stem propFileStem leaves as it is (so propModelPath reaches the
// same file), sorted by byte order.
std::vector<std::string> listPropModels(const std::string& modelsDir);

enum PropTemplate { PropTemplateEmpty = 0, PropTemplateCrate = 1, PropTemplateBarrel = 2, PropTemplatePillar = 3 };
PropAsset propFromTemplate(int templateId, int n);
const char* propTemplateName(int templateId); // Spanish source text
const char* propCategoryName(int category);  // Spanish source text
