// STUB (replaced by the renderer work): checks the entry points the shell uses.
#include "render/gl.h"

#include <cstdio>
#include <initializer_list>

bool loadGlFunctions(GlProcLookup getProc) {
    bool ok = true;
    for (const char* name : {"glGetString", "glViewport", "glClearColor", "glClear", "glPixelStorei",
                             "glReadBuffer", "glReadPixels"}) {
        if (!getProc(name)) {
            std::fprintf(stderr, "GL: falta %s\n", name);
            ok = false;
        }
    }
    return ok;
}
