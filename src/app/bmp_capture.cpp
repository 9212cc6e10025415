// Frame capture to BMP. See bmp_capture.h.
#include "app/bmp_capture.h"

#include <cstdio>
#include <cstring>

#include "app/text_files.h"
#include "render/gl.h"

// Turns the current OpenGL framebuffer into a 24-bit BMP on disk: the pixels are read back,
// encoded as a complete file in memory, then written in one go. Header numbers are stored byte by
// byte with shifts, so the result does not depend on the host's byte order. Rows stay bottom first
// all the way, because OpenGL and a BMP with positive height share that order, and nothing is
// flipped.
void putLe32(uint8_t* buffer, int offset, uint32_t value) {
    buffer[offset + 0] = uint8_t(value);
    buffer[offset + 1] = uint8_t(value >> 8);
    buffer[offset + 2] = uint8_t(value >> 16);
    buffer[offset + 3] = uint8_t(value >> 24);
}

// Adding 3 and clearing the two low bits rounds up: width 5 gives 15, then 16; width 4 stays at
// 12.
int bmpRowStride(int width) { return (width * 3 + 3) & ~3; }

std::vector<uint8_t> encodeBmp(const uint8_t* rgba, int width, int height) {
    if (width <= 0 || height <= 0 || !rgba) return {};
    const int stride = bmpRowStride(width);
    const uint32_t pixelBytes = uint32_t(stride) * uint32_t(height);
    // The zero fill supplies the row padding and every header field not set below.
    std::vector<uint8_t> file(54 + size_t(pixelBytes), 0);
    uint8_t* h = file.data();
    h[0] = 'B';
    h[1] = 'M';
    putLe32(h, 2, 54 + pixelBytes);
    putLe32(h, 10, 54);
    putLe32(h, 14, 40);
    putLe32(h, 18, uint32_t(width));
    putLe32(h, 22, uint32_t(height));
    h[26] = 1;
    h[28] = 24;
    putLe32(h, 34, pixelBytes);
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = rgba + size_t(y) * size_t(width) * 4;
        uint8_t* dst = h + 54 + size_t(y) * size_t(stride);
        for (int x = 0; x < width; ++x) {
            // BMP stores blue, green, red; alpha is dropped.
            dst[x * 3 + 0] = src[x * 4 + 2];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 0];
        }
    }
    return file;
}

bool writeBmp(const std::string& path, const uint8_t* rgba, int width, int height) {
    const std::vector<uint8_t> file = encodeBmp(rgba, width, height);
    if (file.empty()) return false;
    // A run stopped mid-write must not leave a cut picture for the checks to read.
    AtomicFileWriter writer(path);
    // A failed open or a short write stops the chain before commit.
    const bool ok = writer.open() && std::fwrite(file.data(), 1, file.size(), writer.stream()) == file.size() &&
                    writer.commit();
    if (!ok) std::fprintf(stderr, "captura: no se pudo escribir %s\n", path.c_str());
    return ok;
}

bool captureBmp(const std::string& path, int width, int height) {
    if (width < 1 || height < 1) return false;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (!writeBmp(path, pixels.data(), width, height)) return false;
    std::printf("captura: %s\n", path.c_str());
    return true;
}
