// STUB (replaced by the renderer work): the OpenGL renderer as the shell sees it.
#pragma once

class Renderer {
public:
    // Compiles the shader programs and creates the targets; false on failure.
    bool init();
    // Releases the GPU objects; called once before the window goes.
    void shutdown();
};
