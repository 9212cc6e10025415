// STUB (replaced by the renderer work): OpenGL 3.3 core declarations for the shell.
// The shell calls glGetString, glViewport, glClearColor, glClear, glPixelStorei,
// glReadBuffer and glReadPixels by these names.
#pragma once
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>

using GlProcLookup = void* (*)(const char* name);

// Fills the entry-point table through the given lookup; prints "GL: falta %s"
// for every missing one and returns true only when all were found.
bool loadGlFunctions(GlProcLookup getProc);
