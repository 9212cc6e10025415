// The material table as data: one row per id, traits, Spanish name, palette colour.
#include "voxel/Materials.h"

namespace {

// One table row, filled in order by the braces below: the MaterialInfo fields (organic, hardness,
// toughness, flammability, burnTime), then the name and the colour. Row 8, "Tela", thus reads as
// organic, hardness 1, toughness 0, a 0.9 chance to catch fire and 3 s of burning. Swapping two
// numbers still compiles but changes the material.
struct MaterialRow {
    MaterialInfo info;
    // Points at a string literal, so it stays valid for the whole run and must not be freed.
    const char* name;
    glm::vec3 color;
};

// Ids are the row numbers; never reorder.
const MaterialRow kMaterials[MaterialCount] = {
    {{false, 0, 0, 0, 0}, "(vacio)", {0, 0, 0}},
    {{true, 1, 0, 0.3f, 4}, "Piel", {0.87f, 0.66f, 0.5f}},
    {{true, 1, 0, 0.05f, 5}, "Carne", {0.7f, 0.1f, 0.1f}},
    {{true, 3, 0.55f, 0, 0}, "Hueso", {0.93f, 0.9f, 0.8f}},
    {{true, 0.8f, 0, 0, 0}, "Cerebro", {0.9f, 0.6f, 0.62f}},
    {{true, 0.9f, 0, 0, 0}, "Organo", {0.86f, 0.45f, 0.5f}},
    {{true, 1, 0, 0, 0}, "Corazon", {0.5f, 0.04f, 0.07f}},
    {{true, 0.8f, 0, 0, 0}, "Tripas", {0.85f, 0.52f, 0.46f}},
    {{true, 1, 0, 0.9f, 3}, "Tela", {0.2f, 0.3f, 0.6f}},
    {{true, 0.6f, 0, 1, 1.5f}, "Pelo", {0.28f, 0.18f, 0.1f}},
    {{true, 0.6f, 0, 0, 0}, "Ojo", {0.95f, 0.95f, 0.95f}},
    {{false, 2, 0.2f, 0.6f, 6}, "Madera", {0.62f, 0.44f, 0.24f}},
    {{false, 8, 0.9f, 0, 0}, "Metal", {0.35f, 0.36f, 0.4f}},
    {{false, 5, 0.7f, 0, 0}, "Piedra", {0.55f, 0.55f, 0.53f}},
    {{false, 1, 0, 1, 1.5f}, "Cesped", {0.3f, 0.52f, 0.2f}},
    {{false, 1.3f, 0, 0, 0}, "Tierra", {0.44f, 0.31f, 0.19f}},
    {{false, 60, 0.98f, 0, 0}, "Mineral", {0.62f, 0.25f, 0.9f}},
    {{false, 1000000, 1, 0, 0}, "Roca madre", {0.15f, 0.15f, 0.17f}},
    {{false, 6, 0.75f, 0, 0}, "Concreto", {0.55f, 0.55f, 0.52f}},
    {{false, 3.5f, 0.5f, 0, 0}, "Ladrillo", {0.58f, 0.26f, 0.18f}},
    {{false, 0.6f, 0, 0.05f, 3}, "Yeso", {0.85f, 0.84f, 0.8f}},
    {{false, 2.5f, 0.3f, 0, 0}, "Baldosa", {0.35f, 0.33f, 0.3f}},
    {{false, 6, 0.75f, 0, 0}, "Piso blanco", {0.92f, 0.92f, 0.92f}},
    {{false, 0.4f, 0, 1, 1.2f}, "Hojas", {0.22f, 0.45f, 0.16f}},
    {{false, 1, 0, 0, 0}, "Ceniza", {0.13f, 0.12f, 0.11f}},
    {{false, 1.5f, 0, 0.05f, 4}, "Carbon", {0.07f, 0.06f, 0.05f}},
    {{true, 0.4f, 0, 0.1f, 3}, "Pus", {0.62f, 0.68f, 0.18f}},
    {{false, 0.3f, 0, 0, 0}, "Vidrio", {0.72f, 0.86f, 0.95f}},
    {{false, 1, 0, 0, 0}, "Arena", {0.78f, 0.66f, 0.45f}},
    {{false, 3, 0.4f, 0, 0}, "Asfalto", {0.16f, 0.16f, 0.17f}},
    {{false, 3, 0.4f, 0, 0}, "Pintura", {0.92f, 0.9f, 0.82f}},
};

// The one bounds check behind the three lookups below. Negative ids fall back to row 0 just like
// ids past the end: -1 and 31 both give "(vacio)", hardness 0 and black. The reference points into
// the static table, so a caller may keep it.
const MaterialRow& row(int id) {
    return (id >= 0 && id < MaterialCount) ? kMaterials[id] : kMaterials[0];
}

} // namespace

const MaterialInfo& materialInfo(int id) { return row(id).info; }
const char* materialName(int id) { return row(id).name; }
glm::vec3 materialColor(int id) { return row(id).color; }
