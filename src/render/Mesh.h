// GPU geometry: indexed meshes of 20-byte vertices, instanced unit cubes with one
// 80-byte record per box, and offscreen render targets. Also the two switches the
// replay recorder uses to keep recorded geometry alive (mesh retention and
// instance copies).
//
// Records are plain data held by value by their owners, who create and release
// the GL objects explicitly (Mesh::release, InstancedMesh::release,
// RenderTarget::release). Main thread only.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>

class Renderer;

// The one vertex of every mesh, byte for byte the mesher's vertex: position,
// normal as signed bytes (+-127 = +-1) and a pad byte, RGB, ambient-occlusion
// brightness. The renderer reads the four bytes at 16 as one normalised vec4.
struct Vertex20 {
    float pos[3] = {0.0f, 0.0f, 0.0f};
    int8_t normal[3] = {0, 0, 0};
    uint8_t pad = 0;
    uint8_t color[3] = {255, 255, 255};
    uint8_t ao = 255;
};
static_assert(sizeof(Vertex20) == 20, "mesh vertices are 20 bytes");
static_assert(offsetof(Vertex20, pos) == 0);
static_assert(offsetof(Vertex20, normal) == 12);
static_assert(offsetof(Vertex20, pad) == 15);
static_assert(offsetof(Vertex20, color) == 16);
static_assert(offsetof(Vertex20, ao) == 19);

// A mesh whose quads its mesher grouped by face direction, in the order -x, +x,
// -y, +y, -z, +z (direction 2 * axis + positive side): group d is the indices
// [groups[d], groups[d + 1]), and the last entry is the index count.
constexpr int kFaceDirections = 6;
using FaceGroups = std::array<uint32_t, kFaceDirections + 1>;

// An indexed triangle mesh on the GPU. All zero = empty; indexCount 0 draws nothing.
struct Mesh {
    uint32_t vao = 0;
    uint32_t vbo = 0;
    uint32_t ibo = 0;
    uint32_t indexCount = 0;  // number of 32-bit indices
    uint64_t byteSize = 0;    // vertex bytes + index bytes of the last upload
    // Box around the vertices of the last upload, model space (what a draw can
    // leave out when the box is outside the view).
    glm::vec3 boundsMin{0.0f};
    glm::vec3 boundsMax{0.0f};

    // Replaces the whole mesh (dynamic buffers; counter-clockwise front faces).
    void upload(const Vertex20* vertices, size_t vertexCount, const uint32_t* indices, size_t indexCount);

    // Any 20-byte vertex record laid out like Vertex20 (the mesher's vertex) uploads as is.
    template <class V>
    void upload(const std::vector<V>& vertices, const std::vector<uint32_t>& indices) {
        static_assert(sizeof(V) == sizeof(Vertex20) && std::is_trivially_copyable_v<V>,
                      "mesh vertices must have the 20-byte layout");
        upload(reinterpret_cast<const Vertex20*>(vertices.data()), vertices.size(), indices.data(), indices.size());
    }

    void release();
};

// One box of an instanced mesh: the unit cube's transform and its colour; alpha is
// the shading flag (1 lit, 2 checkered ground, 3 glowing).
struct ModelInstance {
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};
};
static_assert(sizeof(ModelInstance) == 80, "instances are 80 bytes");

// A list of boxes drawn as the renderer's unit cube, once per instance.
struct InstancedMesh {
    uint32_t vao = 0;
    uint32_t instanceVbo = 0;
    int32_t count = 0;     // instances to draw
    int32_t capacity = 0;  // instances the buffer holds
    int32_t version = 0;   // program-wide unique stamp of the last setInstances
    std::vector<ModelInstance> copy;  // CPU copy kept while a replay records
    bool copyValid = false;

    // Once per mesh after Renderer::init, with the renderer's cube buffers.
    void create(uint32_t cubeVbo, uint32_t cubeIbo);
    void setInstances(const ModelInstance* instances, int32_t n);
    // Deletes the vertex array and instance buffer, never the shared cube.
    void release();
};

// An offscreen colour (RGBA8) and depth (24-bit) target for icons and previews.
struct RenderTarget {
    uint32_t fbo = 0;
    uint32_t colorTex = 0;
    uint32_t depthTex = 0;
    int32_t width = 0;
    int32_t height = 0;

    // Deletes the framebuffer and both textures and zeroes the record.
    void release();
};

// A water surface: flat triangles given as (x, z) pairs in world metres, three
// per triangle; the height comes from the level and the waves on the GPU. The
// blood texture holds one texel per water cell (amount 0..1 as a byte).
// The World holds one and releases it.
struct WaterMesh {
    uint32_t vao = 0;
    uint32_t vbo = 0;
    uint32_t bloodTex = 0;  // R8, 0 = none
    int32_t vertexCount = 0;
    int32_t bloodWidth = 0;
    int32_t bloodHeight = 0;

    // Deletes the vertex array, buffer and blood texture and zeroes the record.
    void release();
};

// Creates the target's textures and framebuffer (releasing any it held before).
// Prints "RenderTarget %dx%d incompleto" and returns false when incomplete; the
// target keeps its objects either way.
bool createRenderTarget(Renderer& renderer, RenderTarget& target, int width, int height);

// Capacity an instance buffer grows to for n instances: unchanged when it fits,
// else n + n / 2 + 64, so steady growth rarely reallocates.
int32_t grownInstanceCapacity(int32_t capacity, int32_t n);

// The unit cube every instanced mesh draws: 24 vertices of (position, normal)
// and 36 counter-clockwise 16-bit indices, faces -X, +X, -Y, +Y, -Z, +Z.
struct UnitCube {
    float vertices[24 * 6] = {};
    uint16_t indices[36] = {};
};
UnitCube buildUnitCube();

// ---------------------------------------------------------------------------
// Replay support: mesh retention and instance copies
// ---------------------------------------------------------------------------

// While on, a mesh whose vertex array a recorded frame drew is never overwritten
// or deleted in place: upload and release hand its GL objects to a retention list.
// Turning it off deletes everything retained.
void setMeshRetention(bool on);
bool isRetainingMeshes();
uint64_t retainedMeshBytes();
// Called by the renderer for every mesh a recorded frame draws.
void noteRecordedMesh(uint32_t vao);

// While set, InstancedMesh::setInstances keeps a CPU copy of what it uploads.
extern bool keepInstanceCopies;
