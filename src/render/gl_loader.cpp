// The entry-point table of gl.h and the loader that fills it at start-up, and
// the census of the GL objects the game holds (render/GlCensus.h): the loader
// puts a counting call in front of each pair of gen and delete entry points.
#include "render/gl.h"
#include "render/GlCensus.h"

#include <cstdio>
#include <unordered_set>

namespace tsgl {
#define TS_GL_DEFINE(type, name) type name = nullptr;
TS_GL_ENTRY_POINTS(TS_GL_DEFINE)
#undef TS_GL_DEFINE
} // namespace tsgl

// ---------------------------------------------------------------------------
// Census of live objects
// ---------------------------------------------------------------------------
namespace {

enum GlKind : int { kTextures, kBuffers, kVertexArrays, kFramebuffers, kGlKinds };

// The driver's own pair for a kind and the names it handed out that are not
// deleted yet. A set rather than a counter: deleting 0, or a name twice, must
// not count twice. Gen and delete are rare calls, made on the main thread.
struct TrackedKind {
    void(APIENTRYP gen)(GLsizei, GLuint*) = nullptr;
    void(APIENTRYP remove)(GLsizei, const GLuint*) = nullptr;
    std::unordered_set<GLuint> live;
};
TrackedKind gTracked[kGlKinds];

template <int K>
void APIENTRY countedGen(GLsizei n, GLuint* names) {
    gTracked[K].gen(n, names);
    for (GLsizei i = 0; i < n; ++i)
        if (names[i] != 0) gTracked[K].live.insert(names[i]);
}

template <int K>
void APIENTRY countedDelete(GLsizei n, const GLuint* names) {
    for (GLsizei i = 0; i < n; ++i) gTracked[K].live.erase(names[i]);
    gTracked[K].remove(n, names);
}

// A kind whose driver lacks either entry point keeps its null ones, so callers
// that test for the function still see it missing.
template <int K, class Gen, class Delete>
void track(Gen& gen, Delete& remove) {
    TrackedKind& t = gTracked[K];
    t.live.clear();
    t.gen = gen;
    t.remove = remove;
    if (gen == nullptr || remove == nullptr) return;
    gen = &countedGen<K>;
    remove = &countedDelete<K>;
}

} // namespace

GlObjectCounts liveGlObjects() {
    GlObjectCounts counts;
    counts.textures = int(gTracked[kTextures].live.size());
    counts.buffers = int(gTracked[kBuffers].live.size());
    counts.vertexArrays = int(gTracked[kVertexArrays].live.size());
    counts.framebuffers = int(gTracked[kFramebuffers].live.size());
    return counts;
}

// ---------------------------------------------------------------------------
// Loader
// ---------------------------------------------------------------------------
bool loadGlFunctions(GlProcLookup getProc) {
    bool ok = true;
    // Keep going after a miss so the log names every missing function at once.
#define TS_GL_LOAD(type, name)                                        \
    tsgl::name = reinterpret_cast<type>(getProc(#name));              \
    if (!tsgl::name) {                                                \
        std::fprintf(stderr, "GL: falta %s\n", #name);                \
        ok = false;                                                   \
    }
    TS_GL_ENTRY_POINTS(TS_GL_LOAD)
#undef TS_GL_LOAD
    track<kTextures>(tsgl::glGenTextures, tsgl::glDeleteTextures);
    track<kBuffers>(tsgl::glGenBuffers, tsgl::glDeleteBuffers);
    track<kVertexArrays>(tsgl::glGenVertexArrays, tsgl::glDeleteVertexArrays);
    track<kFramebuffers>(tsgl::glGenFramebuffers, tsgl::glDeleteFramebuffers);
    return ok;
}
