// Frame capture to 24-bit BMP: the scenario tests' screenshots of the
// finished frame (UI included), written bottom-up with rows padded to 4 bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes a 32-bit value little-endian at a byte offset of a buffer.
void putLe32(uint8_t* buffer, int offset, uint32_t value);

// Bytes per stored row: width * 3 rounded up to a multiple of 4.
int bmpRowStride(int width);

// Encodes RGBA pixels (bottom row first, as OpenGL reads them) as a complete
// BMP file image.
std::vector<uint8_t> encodeBmp(const uint8_t* rgba, int width, int height);

// Writes RGBA pixels as a BMP file. False (and a line on standard error) when
// the file cannot be written.
bool writeBmp(const std::string& path, const uint8_t* rgba, int width, int height);

// Reads the current framebuffer and writes it to path; prints "captura: %s"
// after a successful write. Returns false when nothing was written.
bool captureBmp(const std::string& path, int width, int height);
