// Image files of the renderer: PNG/JPEG files into GL textures (menu thumbnails,
// Workshop previews), time-stamped photo names, and PNG writing of the window or
// of an RGBA image the caller holds.
//
// Photo key: path = photoPath("screenshots"); saveWindowPng(path, w, h) after the
// frame and before the UI is drawn.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// An RGBA8 texture from a PNG or JPEG file (file's top row first), linear, clamped.
// 0 when the file cannot be opened or decoded, or is larger than kMaxTextureSide.
uint32_t loadTexture(const std::string& path, int32_t* outWidth, int32_t* outHeight);
constexpr int kMaxTextureSide = 8192;

// A free file name "<folder>/Tessaranth_%Y-%m-%d_%H-%M-%S.png" in local time; when
// taken, "_2", "_3"... go before ".png". Creates the folder when missing.
std::string photoPath(const std::string& folder);
// The first of base + ".png", base + "_2.png", base + "_3.png"... that does not exist.
std::string freePhotoPath(const std::string& base);

// Reads the window's framebuffer and writes it upright and opaque as a PNG.
bool saveWindowPng(const std::string& path, int width, int height);

// Writes RGBA rows given bottom row first (as GL reads them) as an upright PNG.
// Sets every alpha byte of pixels to 255. False on an empty size or too few pixels.
bool savePng(const std::string& path, int width, int height, std::vector<uint8_t>& pixels);
