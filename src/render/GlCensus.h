// How many GL objects the game holds right now, by kind: every name the game's
// entry-point table generated and has not deleted (render/gl_loader.cpp counts
// them). The UI library's back end has a loader of its own and is not counted.
// A long session reads it to show that what a map or a tool made is given back
// when it ends.
#pragma once

struct GlObjectCounts {
    int textures = 0;
    int buffers = 0;       // vertex, index and instance buffers
    int vertexArrays = 0;  // one a mesh, instanced mesh or full-screen pass
    int framebuffers = 0;
};

// Since the last loadGlFunctions; all zero before it.
GlObjectCounts liveGlObjects();
