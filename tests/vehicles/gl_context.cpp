// The GL tests' hidden window, shared with the renderer's tests.
#include "render/gl_context.cpp"
