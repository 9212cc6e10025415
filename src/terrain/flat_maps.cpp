// The two smallest terrain builders: the flat test map (map kind 2) and the
// terrain step of custom maps made with the map editor (map kind 14).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "editors/maps/MapDoc.h"
#include "terrain/Terrain.h"
#include "voxel/Materials.h"

namespace {

// Every layer of a fixed grid is one contiguous run of nx * nz bytes.
void fillLayer(Terrain& t, int32_t y, uint8_t material) {
    std::memset(&t.voxels[size_t(t.nx) * size_t(t.nz) * size_t(y)], material, size_t(t.nx) * size_t(t.nz));
}

}  // namespace

void Terrain::generateFlat() {
    hasLakes = false;
    lakes.clear();
    origin = glm::vec3(-32.0f, -2.0f, -32.0f);
    resize(256, 32, 256);
    fillLayer(*this, 0, MatBedrock);
    for (int32_t y = 1; y <= 6; ++y) fillLayer(*this, y, MatConcrete);
    fillLayer(*this, 7, MatWhiteFloor);  // its top is at 0 m
    resetChunks();
}

void Terrain::buildFromMapDoc(const MapDoc& doc) {
    const MapGrid grid = mapGridFor(doc.size);
    origin = grid.origin;
    hasLakes = false;
    lakes.clear();
    seed = 0;
    resize(grid.nx, grid.ny, grid.nz);
    resetChunks();
    applyMapDoc(doc.ground, [&doc](Terrain& terrain) {
        for (const MapElement& element : doc.elements) rasterizeMapElement(terrain, element, false);
    });
}
