// STUB (replaced by the renderer work).
#include "render/Renderer.h"

bool Renderer::init() { return true; }
void Renderer::shutdown() {}
