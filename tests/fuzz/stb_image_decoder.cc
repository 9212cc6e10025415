// The picture decoder the game links as the system's stb library, compiled
// here from the same header with the fuzzer's coverage, so that the preview
// target reaches into the decoder instead of stopping at its door.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
