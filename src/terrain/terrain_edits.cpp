// Terrain queries (ground height under a point) and edits (single voxels,
// spheres, voxel sets, generator writes, map documents). Edits only mark chunks
// dirty; the chunk upkeep rebuilds them. Outside the grid, or in a streamed
// column that is not resident, queries answer the floor height and edits do
// nothing.
#include "terrain/Terrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "voxel/VoxelModel.h"

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------
float Terrain::groundBelow(const glm::vec3& point) const {
    // The search starts in the point's own cell, so a point inside a solid voxel gets that voxel's
    // top, which may lie above the point.
    const glm::ivec3 v = worldToCell(point);
    if (v.x < 0 || v.z < 0 || v.x >= nx || v.z >= nz || v.y < 0) return origin.y;
    if (streamed && !isChunkColumnLoaded(v.x, v.z)) return origin.y;
    // A point above the grid starts at the top layer. The answer is the upper face of the cell
    // found: solid cell 7 with 0.1 m voxels gives 0.8 m above the origin.
    for (int32_t y = std::min(ny - 1, v.y); y >= 0; --y)
        if (voxels[size_t(cellIndex(v.x, y, v.z))] != 0) return float(y + 1) * voxelSize + origin.y;
    return origin.y;
}

// Finds the top of the highest solid voxel in the column, roofs included, unlike groundBelow,
// which ignores what is above its point.
float Terrain::heightAt(float x, float z) const {
    const glm::ivec3 v = worldToCell(glm::vec3(x, origin.y, z));
    if (v.x < 0 || v.z < 0 || v.x >= nx || v.z >= nz) return origin.y;
    if (streamed) {
        if (!isChunkColumnLoaded(v.x, v.z)) return origin.y;
        const int32_t d = ringVoxels;
        // Resident columns share a ring-sized map, so the index wraps by modulo. Two columns a
        // ring width apart use the same entry, which is why residency is checked first.
        const size_t entry = size_t(v.x % d) + size_t(d) * size_t(v.z % d);
        if (entry >= heightMap.size()) return origin.y;
        return float(heightMap[entry]) * voxelSize + origin.y;
    }
    for (int32_t y = ny - 1; y >= 0; --y)
        if (voxels[size_t(cellIndex(v.x, y, v.z))] != 0) return float(y + 1) * voxelSize + origin.y;
    return origin.y;
}

// ---------------------------------------------------------------------------
// Dirty marking
// ---------------------------------------------------------------------------
void Terrain::markDirty(const glm::ivec3& v, bool solidityChanged) {
    // Only a change between empty and solid counts as a new layout; swapping one material for
    // another does not.
    if (solidityChanged) ++layoutVersion;
    if (!chunks.empty()) {
        // A change next to a chunk border also refreshes the neighbour's faces and shading.
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dz = -1; dz <= 1; ++dz) {
                for (int dx = -1; dx <= 1; ++dx) {
                    // A voxel deep inside a chunk finds the same chunk 27 times, while one at a
                    // chunk's corner reaches up to eight chunks.
                    const int32_t x = v.x + dx, y = v.y + dy, z = v.z + dz;
                    if (!isCellValid(x, y, z)) continue;
                    const int32_t index = chunkIndexOf(x / kChunkSize, y / kChunkSize, z / kChunkSize);
                    if (index < 0 || size_t(index) >= chunks.size()) continue;
                    TerrainChunk& c = chunks[size_t(index)];
                    c.meshDirty = true;
                    // The flag is only ever raised here, so a later colour-only change cannot
                    // cancel a pending collision rebuild.
                    c.collisionDirty = c.collisionDirty || solidityChanged;
                }
            }
        }
    }
    if (streamed && isCellValid(v.x, v.y, v.z)) {
        const int32_t n = ringColumns;
        const size_t slot = size_t((v.x / kChunkSize) % n) + size_t(n) * size_t((v.z / kChunkSize) % n);
        if (slot < columnSlots.size()) columnSlots[slot].modified = true;
        // The height is rescanned from the voxels, so callers must write the cell before they call
        // markDirty.
        if (solidityChanged) updateColumnHeight(v.x, v.z);
    }
}

void Terrain::updateColumnHeight(int32_t x, int32_t z) {
    if (!streamed || !isChunkColumnLoaded(x, z)) return;
    const int32_t d = ringVoxels;
    const size_t entry = size_t(x % d) + size_t(d) * size_t(z % d);
    if (entry >= heightMap.size()) return;
    // An empty column keeps 0, which heightAt turns into the floor height.
    int32_t top = 0;
    for (int32_t y = ny - 1; y >= 0; --y) {
        if (voxels[size_t(cellIndex(x, y, z))] != 0) {
            top = y + 1;
            break;
        }
    }
    // Entries are single bytes holding the top cell's index plus one, so the stored height stops
    // at 255 cells.
    heightMap[entry] = uint8_t(std::min(top, 255));
}

// ---------------------------------------------------------------------------
// Edits
// ---------------------------------------------------------------------------
bool Terrain::removeVoxel(const glm::ivec3& v) {
    if (!isCellValid(v.x, v.y, v.z)) return false;
    uint8_t& cell = voxels[size_t(cellIndex(v.x, v.y, v.z))];
    // Empty cells and bedrock return false before any chunk is marked, so a failed removal costs
    // no rebuild.
    if (cell == 0 || cell == MatBedrock) return false;
    cell = 0;
    markDirty(v, true);
    return true;
}

// Removes the voxels around a point and appends each one to out, with its centre, colour and
// material. What out already holds is kept.
void Terrain::carveSphere(const glm::vec3& centre, float radius, std::vector<RemovedVoxel>& out) {
    // NaN passes through clamp unchanged, and casting it to an integer is undefined, so such input
    // must stop here.
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(centre.z) || !std::isfinite(radius))
        return;
    const glm::vec3 q = (centre - origin) / voxelSize;
    const float r = radius / voxelSize;
    // The box floor(q - r) .. floor(q + r), clamped to the grid.
    auto first = [](float f) { return int32_t(std::clamp(std::floor(f), 0.0f, 1.0e9f)); };
    // The lower bound is -1, not 0, so a sphere wholly outside gives an empty range: from -6 to -2
    // becomes first 0, last -1, and the loop does not run.
    auto last = [](float f, int32_t n) { return int32_t(std::clamp(std::floor(f), -1.0f, float(n - 1))); };
    const int32_t x0 = first(q.x - r), y0 = first(q.y - r), z0 = first(q.z - r);
    const int32_t x1 = last(q.x + r, nx), y1 = last(q.y + r, ny), z1 = last(q.z + r, nz);
    // One salt per blast, so neighbouring blasts get different ragged rims.
    const uint32_t salt = rngMod(rng(), 100000u);

    for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t z = z0; z <= z1; ++z) {
            for (int32_t x = x0; x <= x1; ++x) {
                if (streamed && !isChunkColumnLoaded(x, z)) continue;
                uint8_t& cell = voxels[size_t(cellIndex(x, y, z))];
                if (cell == 0 || cell == MatBedrock) continue;
                // Distances are taken in cells and from the voxel's middle, hence the 0.5.
                const glm::vec3 d = glm::vec3(float(x), float(y), float(z)) + 0.5f - q;
                const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
                const float j = hashUnit(hashMix((uint32_t(x) * 73856093u) ^ (uint32_t(z) * 83492791u) ^
                                                 (salt * 2654435761u) ^ (uint32_t(y) * 19349663u)));
                // Harder materials keep a smaller hole; the hash makes the rim ragged.
                const float hardness = materialInfo(cell).hardness;
                // Hardness 1 leaves the radius as it is and hardness 5 halves it; the hash then
                // scales it by 0.8 at j = 0 up to 1.15 at j = 1.
                const float reach = r / (1.0f + 0.25f * (hardness - 1.0f)) * (0.8f + 0.35f * j);
                if (!(distance <= reach)) continue;
                const glm::ivec3 v(x, y, z);
                // The record needs the material, so it must be made before the cell is cleared.
                out.push_back(RemovedVoxel{voxelCenter(v), voxelColor(v, cell), cell});
                cell = 0;
                markDirty(v, true);
            }
        }
    }
}

// Moves the listed voxels out of the terrain into a model sized to their bounding box. Unlike
// removeVoxel and carveSphere it takes bedrock too.
bool Terrain::extractVoxels(const VoxelList& list, VoxelModel& model, glm::vec3& centre) {
    model.voxelSize = voxelSize;
    if (list.empty()) {
        // An empty list yields an empty model and leaves centre as the caller set it.
        model.init(0, 0, 0);
        return false;
    }
    glm::ivec3 lo = list.front(), hi = list.front();
    for (const glm::ivec3& v : list) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    // Both ends count: cells 3 to 5 make a size of 3. Listed cells that are not valid still widen
    // the box.
    const glm::ivec3 size = hi - lo + 1;
    model.init(size.x, size.y, size.z);
    for (const glm::ivec3& v : list) {
        if (!isCellValid(v.x, v.y, v.z)) continue;
        uint8_t& cell = voxels[size_t(cellIndex(v.x, v.y, v.z))];
        if (cell == 0) continue;  // listed twice: copied the first time
        model.setVoxel(v.x - lo.x, v.y - lo.y, v.z - lo.z, cell, voxelColor(v, cell));
        cell = 0;
        markDirty(v, true);
    }
    // The middle of the box, not of the mass: cells 3 to 5 give 3 + 1.5 = 4.5 cells from the
    // origin.
    centre = origin + voxelSize * (glm::vec3(lo) + glm::vec3(size) * 0.5f);
    return true;
}

// Sets an inclusive box of cells, clamped to the grid, and nothing else: no chunk is marked dirty,
// and neither layoutVersion nor the height map is updated. A caller that needs those must see to
// them.
void Terrain::fillBox(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t z0, int32_t z1, uint8_t material) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), z0 = std::max(z0, 0);
    x1 = std::min(x1, nx - 1), y1 = std::min(y1, ny - 1), z1 = std::min(z1, nz - 1);
    // Empty y and z ranges just skip their loops, but an empty x range would give the memset below
    // a negative length, which turns into a huge size.
    if (x0 > x1) return;
    for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t z = z0; z <= z1; ++z) {
            if (streamed) {
                // Residency can differ from column to column, so a streamed row cannot be filled
                // in one go.
                for (int32_t x = x0; x <= x1; ++x)
                    if (isChunkColumnLoaded(x, z)) voxels[size_t(cellIndex(x, y, z))] = material;
                continue;
            }
            std::memset(&voxels[size_t(cellIndex(x0, y, z))], material, size_t(x1 - x0 + 1));
        }
    }
}

void setMapVoxel(Terrain& terrain, bool mark, int32_t x, int32_t y, int32_t z, uint8_t material) {
    // Rejecting y below 1 keeps the bottom layer, where applyMapDoc lays bedrock, out of reach of
    // this function.
    if (x < 0 || z < 0 || y < 1 || x >= terrain.nx || z >= terrain.nz || y >= terrain.ny) return;
    // A column that is not resident shares its ring slot with another column:
    // writing there would paint over that one.
    if (terrain.streamed && !terrain.isChunkColumnLoaded(x, z)) return;
    uint8_t& cell = terrain.voxels[size_t(terrain.cellIndex(x, y, z))];
    const uint8_t old = cell;
    cell = material;
    // Solidity changes only if exactly one of the old and new materials is empty; brick over stone
    // refreshes the mesh alone.
    if (mark) terrain.markDirty(glm::ivec3(x, y, z), (old == 0) != (material == 0));
}

// Repaints the whole grid from a document, then compares it with the old voxels so that only
// chunks near a real difference are rebuilt.
bool Terrain::applyMapDoc(uint8_t groundMaterial, const MapElementPainter& paintElements) {
    if (streamed) return false;
    std::vector<uint8_t> old;
    // The old voxels are kept for the comparison below, while painting starts from an empty grid.
    old.swap(voxels);
    voxels.assign(size_t(nx) * size_t(ny) * size_t(nz), 0);

    // The ground beneath every document: bedrock, dirt, then the chosen ground.
    const int32_t topLayer = std::min(ny - 1, 7);
    for (int32_t y = 0; y <= topLayer; ++y) {
        // Layer 0 is bedrock, 1 to 5 dirt, 6 and 7 the chosen ground. A grid only four cells high
        // ends within the dirt.
        const uint8_t m = y == 0 ? uint8_t(MatBedrock) : y <= 5 ? uint8_t(MatDirt) : groundMaterial;
        std::memset(&voxels[size_t(nx) * size_t(nz) * size_t(y)], m, size_t(nx) * size_t(nz));
    }
    if (paintElements) paintElements(*this);
    if (old.size() != voxels.size()) return true;  // the caller lays the chunks out anew

    ++layoutVersion;
    // Differences are collected apart from the dirty flags, so the spread to neighbours starts
    // from changed chunks only and does not run on from chunk to chunk.
    std::vector<uint8_t> changed(chunks.size(), 0);
    for (int32_t cy = 0; cy < chunksY; ++cy) {
        for (int32_t cz = 0; cz < chunksZ; ++cz) {
            for (int32_t cx = 0; cx < chunksX; ++cx) {
                const int32_t x0 = cx * kChunkSize;
                // The last chunk may reach past the grid, so only the cells that exist are
                // compared.
                const size_t width = size_t(std::clamp(nx - x0, 0, kChunkSize));
                bool differs = false;
                for (int32_t y = cy * kChunkSize; y < std::min(ny, (cy + 1) * kChunkSize) && !differs; ++y) {
                    for (int32_t z = cz * kChunkSize; z < std::min(nz, (cz + 1) * kChunkSize) && !differs; ++z) {
                        const size_t at = size_t(cellIndex(x0, y, z));
                        differs = std::memcmp(&old[at], &voxels[at], width) != 0;
                    }
                }
                if (differs) changed[size_t(chunkIndexOf(cx, cy, cz))] = 1;
            }
        }
    }
    // A changed chunk and its 26 neighbours: faces and shading cross the borders.
    for (int32_t cy = 0; cy < chunksY; ++cy) {
        for (int32_t cz = 0; cz < chunksZ; ++cz) {
            for (int32_t cx = 0; cx < chunksX; ++cx) {
                if (!changed[size_t(chunkIndexOf(cx, cy, cz))]) continue;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dz = -1; dz <= 1; ++dz)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int32_t x = cx + dx, y = cy + dy, z = cz + dz;
                            if (x < 0 || y < 0 || z < 0 || x >= chunksX || y >= chunksY || z >= chunksZ) continue;
                            TerrainChunk& c = chunks[size_t(chunkIndexOf(x, y, z))];
                            c.meshDirty = true;
                            // Material-only differences raise this flag as well, since the byte
                            // comparison does not tell them from changes of solidity.
                            c.collisionDirty = true;
                        }
            }
        }
    }
    return true;
}
