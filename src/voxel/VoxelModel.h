// The dense voxel grid every movable thing is built from, and its operations.
//
// Cell (x, y, z) sits at index x + nx * (y + ny * z) and covers [x, x+1) * voxelSize
// on x (likewise y, z) in model space; the mesher centres that box on the origin.
// A model has no transform of its own: whoever holds it places it. Copying a model
// copies its cells.
//
// Operations live in one file per feature: VoxelModel.cpp (grid), VoxelMesher.cpp
// (triangles), VoxelQueries.cpp (ray march, connected parts, bounds),
// ModelPainters.cpp (fillBox, fillTube, the warhead and the placed-grid painters).
#pragma once
#include <cstdint>
#include <vector>
#include <glm/vec3.hpp>

#include "voxel/MeshVertex.h"

struct Voxel {
    uint8_t material = 0; // material id; 0 = empty
    uint8_t r = 0, g = 0, b = 0;

    bool solid() const { return material != 0; }
    bool operator==(const Voxel&) const = default;
};
static_assert(sizeof(Voxel) == 4, "Voxel is stored as 4 bytes in files");

struct PlacedModel;
struct PaintSegment;

class VoxelModel {
public:
    int nx = 0, ny = 0, nz = 0;
    float voxelSize = 0.028f;
    std::vector<Voxel> voxels;

    // --- grid ---------------------------------------------------------------
    // Resizes to nx*ny*nz empty cells; voxelSize keeps its value.
    void init(int nx, int ny, int nz);
    // Out-of-grid writes are ignored; colour bytes are trunc(clamp(c, 0, 1) * 255).
    void setVoxel(int x, int y, int z, uint8_t material, const glm::vec3& colour);
    int countSolid() const;
    int index(int x, int y, int z) const { return x + nx * (y + ny * z); }
    bool inside(int x, int y, int z) const {
        return x >= 0 && y >= 0 && z >= 0 && x < nx && y < ny && z < nz;
    }
    // Solid test that reads cells outside the grid as empty.
    bool solidAt(int x, int y, int z) const { return inside(x, y, z) && voxels[index(x, y, z)].solid(); }
    int cellCount() const { return nx * ny * nz; }

    // --- mesher ---------------------------------------------------------------
    // Empties both arrays (keeping capacity) and appends one quad per exposed face.
    void buildMesh(std::vector<MeshVertex>& vertices, std::vector<uint32_t>& indices) const;
    void buildMesh(MeshData& mesh) const { buildMesh(mesh.vertices, mesh.indices); }

    // --- queries --------------------------------------------------------------
    // Ray in cell units; on a hit sets hitCell and hitT (direction-length units).
    bool raycast(const glm::vec3& origin, const glm::vec3& direction, float maxT,
                 glm::ivec3& hitCell, float& hitT) const;
    // Face-connected groups of solid cells, each a list of cell indices.
    std::vector<std::vector<int>> components() const;
    // Smallest and largest x, y, z over a list of cell indices.
    void indexBounds(const std::vector<int>& cells, glm::ivec3& min, glm::ivec3& max) const;
    // Whether a solid cell's centre lies within `radius` cells of `point`, a point
    // in metres in the model's frame (origin at the grid centre).
    bool hasSolidNear(const glm::vec3& point, float radius) const;

    // --- cell-index painters (inclusive boxes) ---------------------------------
    void fillBox(int x0, int y0, int z0, int x1, int y1, int z1, uint8_t material,
                 const glm::vec3& colour, uint32_t salt);
    void fillTube(float cx, float cy, int z0, int z1, float r0, float r1, uint8_t material,
                  const glm::vec3& colour, uint32_t salt, float inner);
    void paintWarhead(float cx, float cy, int z0);

    // --- painters in metres on a placed grid ------------------------------------
    static PlacedModel initBounds(const glm::vec3& min, const glm::vec3& max, float voxelSize);
    static void paintBox(PlacedModel& target, const glm::vec3& a, const glm::vec3& b,
                         const glm::vec3& colour, uint8_t material);
    static void paintCapsule(PlacedModel& target, const glm::vec3& a, const glm::vec3& b, float radius,
                             const glm::vec3& colour, uint8_t material);
    static void paintNearSegment(PlacedModel& target, const glm::vec3& boxMin, const glm::vec3& boxMax,
                                 const PaintSegment& segment, uint8_t material);
};

// A voxel grid laid over a box in a builder's own space: origin is the position (m)
// of the grid's minimum corner.
struct PlacedModel {
    VoxelModel model;
    glm::vec3 origin = glm::vec3(0.0f);
};

// What paintNearSegment paints around: start a, vector d = b - a, |d|^2, colour, radius.
struct PaintSegment {
    glm::vec3 a = glm::vec3(0.0f);
    glm::vec3 d = glm::vec3(0.0f);
    float lengthSq = 1e-8f;
    glm::vec3 colour = glm::vec3(1.0f);
    float radius = 0.0f;
};
