// Meshes, instanced meshes, render targets and the replay's retention of recorded
// geometry.
#include "render/Mesh.h"

#include "render/gl.h"

#include <cstdio>
#include <unordered_set>

// Creates, fills and deletes the GL objects behind meshes, instanced meshes and off-screen
// targets, and keeps alive mesh geometry that a recording still needs. While retention is on,
// noteRecordedMesh marks a vertex array as recorded; a later upload or release of that mesh then
// passes its objects to one shared list instead of overwriting or deleting them, and
// setMeshRetention(false) frees the list. Instanced meshes stand outside this: each streams its
// data into a buffer of its own, with a CPU copy when keepInstanceCopies is set.
bool keepInstanceCopies = false;

namespace {

// GL objects of a mesh that a recorded frame still draws from.
struct RetainedMesh {
    uint32_t vao = 0;
    uint32_t vbo = 0;
    uint32_t ibo = 0;
};

// Replay state shared by every mesh (main thread only).
struct RetentionState {
    bool on = false;
    // A name in this set cannot be reissued by GL for another mesh while retention is on, because
    // Mesh::upload and Mesh::release retain its objects rather than delete them.
    std::unordered_set<uint32_t> recordedVaos;
    std::vector<RetainedMesh> retained;
    uint64_t bytes = 0;
};

RetentionState& retention() {
    static RetentionState state;
    return state;
}

// One counter for all instanced meshes, so two meshes do not get the same version number and a
// fill is told apart by its number alone.
int32_t instanceVersionCounter = 0;

void deleteMeshObjects(uint32_t vao, uint32_t vbo, uint32_t ibo) {
    glDeleteVertexArrays(1, &vao);
    const GLuint buffers[2] = {vbo, ibo};
    glDeleteBuffers(2, buffers);
}

// Hands the mesh's objects to the retention list when a recorded frame drew them;
// the record is zeroed so the caller makes fresh ones.
bool retainMeshIfRecorded(Mesh& mesh) {
    RetentionState& state = retention();
    if (!state.on || mesh.vao == 0) return false;
    if (!state.recordedVaos.count(mesh.vao)) return false;
    state.retained.push_back({mesh.vao, mesh.vbo, mesh.ibo});
    // byteSize must still describe the old contents here, which is why upload calls this before it
    // writes the new size.
    state.bytes += mesh.byteSize;
    mesh.vao = mesh.vbo = mesh.ibo = 0;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Mesh
// ---------------------------------------------------------------------------

void Mesh::upload(const Vertex20* vertices, size_t vertexCount, const uint32_t* indices, size_t count) {
    // The result is not needed: a retained mesh comes back with vao 0 and takes the branch that
    // generates new objects, while the recorded geometry stays as it was.
    retainMeshIfRecorded(*this);
    if (vao == 0) {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        // The vertex array remembers its index buffer but not the GL_ARRAY_BUFFER binding, so the
        // branch for an existing mesh rebinds only vbo.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        const GLsizei stride = sizeof(Vertex20);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(12));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(16));
    } else {
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
    }
    const size_t vertexBytes = vertexCount * sizeof(Vertex20);
    const size_t indexBytes = count * sizeof(uint32_t);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), vertices, GL_DYNAMIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes), indices, GL_DYNAMIC_DRAW);
    // Unbound before anything else can bind an index buffer, which would otherwise replace this
    // mesh's own.
    glBindVertexArray(0);
    indexCount = static_cast<uint32_t>(count);
    byteSize = vertexBytes + indexBytes;
    // An empty mesh gets a box of zero size at the origin.
    boundsMin = boundsMax = glm::vec3(0.0f);
    if (vertexCount > 0) {
        // Plain floats, as glm::min and glm::max compare (a terrain chunk has
        // tens of thousands of vertices, and the vector calls cost far more).
        float lo[3] = {vertices[0].pos[0], vertices[0].pos[1], vertices[0].pos[2]};
        float hi[3] = {lo[0], lo[1], lo[2]};
        for (size_t i = 1; i < vertexCount; ++i) {
            const float* p = vertices[i].pos;
            for (int a = 0; a < 3; ++a) {
                if (p[a] < lo[a]) lo[a] = p[a];
                if (hi[a] < p[a]) hi[a] = p[a];
            }
        }
        boundsMin = glm::vec3(lo[0], lo[1], lo[2]);
        boundsMax = glm::vec3(hi[0], hi[1], hi[2]);
    }
}

void Mesh::release() {
    // Deletes only when nothing was retained; in the retained case the list already owns the
    // objects and the names are zero.
    if (!retainMeshIfRecorded(*this) && vao != 0) deleteMeshObjects(vao, vbo, ibo);
    vao = vbo = ibo = 0;
    indexCount = 0;
}

// ---------------------------------------------------------------------------
// Instanced mesh
// ---------------------------------------------------------------------------

int32_t grownInstanceCapacity(int32_t capacity, int32_t n) {
    if (capacity >= n) return capacity;
    // Half as much again plus 64, so a slowly growing count seldom changes the size: 100 instances
    // from an empty buffer give 100 + 50 + 64 = 214, which then serves up to 214. The capacity
    // does not shrink when n falls.
    return n + n / 2 + 64;
}

// Expects an object that holds no GL names yet, as both are overwritten. The cube buffers are only
// referenced, so they must outlive the draws made with this vertex array.
void InstancedMesh::create(uint32_t cubeVbo, uint32_t cubeIbo) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &instanceVbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, cubeVbo);
    glEnableVertexAttribArray(0);
    // Six floats a vertex, position then normal, the layout buildUnitCube writes. Each pointer
    // call captures the array buffer bound at that moment, so the cube's two come before the
    // switch to instanceVbo.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(12));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cubeIbo);
    // Four matrix columns and the colour, advancing once per instance.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    for (GLuint i = 0; i < 5; ++i) {
        glEnableVertexAttribArray(2 + i);
        glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, sizeof(ModelInstance),
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(i * 16)));
        glVertexAttribDivisor(2 + i, 1);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void InstancedMesh::setInstances(const ModelInstance* instances, int32_t n) {
    if (n < 0) n = 0;
    // Raised for an empty list too, so a change to no instances is also seen as a change.
    version = ++instanceVersionCounter;
    count = n;
    // With the switch off, the old copy stays in memory but is marked as not matching the current
    // instances.
    copyValid = keepInstanceCopies;
    if (keepInstanceCopies) copy.assign(instances, instances + n);
    // The buffer and its capacity are left for the next fill; count 0 alone says there is nothing
    // to draw.
    if (n == 0) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    capacity = grownInstanceCapacity(capacity, n);
    // Orphan the store every time so writing never waits for last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity) * sizeof(ModelInstance), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n) * sizeof(ModelInstance), instances);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void InstancedMesh::release() {
    if (vao != 0) {
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &instanceVbo);
    }
    vao = instanceVbo = 0;
    count = capacity = 0;
}

// ---------------------------------------------------------------------------
// Unit cube
// ---------------------------------------------------------------------------

UnitCube buildUnitCube() {
    static const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    UnitCube cube;
    int v = 0;
    int k = 0;
    for (int face = 0; face < 6; ++face) {
        // Faces run -x, +x, -y, +y, -z, +z. Face 3 has axis 1 and side 0.5, so its corner pairs go
        // to z and x; this cyclic order keeps the winding the same on every axis.
        const int axis = face / 2;
        const float side = (face % 2 == 0) ? -0.5f : 0.5f;
        const int first = v;
        for (int c = 0; c < 4; ++c) {
            // The minus face walks the corners backwards so both faces wind
            // counter-clockwise seen from outside.
            const float* uv = corners[side > 0.0f ? c : 3 - c];
            float* out = &cube.vertices[v * 6];
            out[axis] = side;
            out[(axis + 1) % 3] = uv[0];
            out[(axis + 2) % 3] = uv[1];
            // Only the component along the axis is written, so the vertex array has to start
            // zeroed for the normal to be of unit length.
            out[3 + axis] = side > 0.0f ? 1.0f : -1.0f;
            ++v;
        }
        const int order[6] = {0, 1, 2, 0, 2, 3};
        for (int i : order) cube.indices[k++] = static_cast<uint16_t>(first + i);
    }
    return cube;
}

// ---------------------------------------------------------------------------
// Render target
// ---------------------------------------------------------------------------

void RenderTarget::release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    const GLuint textures[2] = {colorTex, depthTex};
    // GL ignores the name 0 in a delete, so a target with just one of the two textures is handled
    // as well.
    if (colorTex || depthTex) glDeleteTextures(2, textures);
    fbo = colorTex = depthTex = 0;
    width = height = 0;
}

bool createRenderTarget(Renderer&, RenderTarget& target, int width, int height) {
    // Re-creating a target must not strand the objects it already held.
    target.release();
    target.width = width;
    target.height = height;

    glGenTextures(1, &target.colorTex);
    glBindTexture(GL_TEXTURE_2D, target.colorTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenTextures(1, &target.depthTex);
    glBindTexture(GL_TEXTURE_2D, target.depthTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);

    glGenFramebuffers(1, &target.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.colorTex, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, target.depthTex, 0);
    const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &drawBuffer);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Leaves the window's framebuffer bound, whatever was bound before. An incomplete target keeps
    // its objects and size until it is released or created again.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) std::fprintf(stderr, "RenderTarget %dx%d incompleto\n", width, height);
    return complete;
}

// ---------------------------------------------------------------------------
// Retention switches
// ---------------------------------------------------------------------------

void setMeshRetention(bool on) {
    RetentionState& state = retention();
    if (!on) {
        for (const RetainedMesh& m : state.retained) deleteMeshObjects(m.vao, m.vbo, m.ibo);
        state.retained.clear();
        // Once retention ends, these names may be deleted and reissued; a stale entry would make
        // an unrelated mesh look recorded next time.
        state.recordedVaos.clear();
        state.bytes = 0;
    }
    state.on = on;
}

bool isRetainingMeshes() { return retention().on; }

uint64_t retainedMeshBytes() { return retention().bytes; }

void noteRecordedMesh(uint32_t vao) {
    RetentionState& state = retention();
    // Ignored while retention is off, so the set starts empty when it is switched on.
    if (state.on) state.recordedVaos.insert(vao);
}
