// The renderer tests' hidden GL window, shared with the replay's GL tests.
#include "render/gl_context.cpp"
