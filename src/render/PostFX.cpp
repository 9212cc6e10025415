// STUB (replaced by the post-processing work): a stage that never works.
#include "render/PostFX.h"

void PostFX::init() { works_ = false; }
void PostFX::begin(Renderer&, int, int) {}
void PostFX::end(Renderer&, const FrameView&, const PostFXOptions&, int, int) {}
bool PostFX::readFrame(std::vector<uint8_t>&, int&, int&) { return false; }
