// The entry-point table of gl.h and the loader that fills it at start-up.
#include "render/gl.h"

#include <cstdio>

namespace tsgl {
#define TS_GL_DEFINE(type, name) type name = nullptr;
TS_GL_ENTRY_POINTS(TS_GL_DEFINE)
#undef TS_GL_DEFINE
} // namespace tsgl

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
    return ok;
}
