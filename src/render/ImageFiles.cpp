// Texture loading through stb_image and PNG writing through stb_image_write.
//
// stb_image_write's vertical flip is a program-wide switch: it is turned on only
// around our own writes, so any other writer (test BMPs, Workshop JPEGs) never
// inherits it.
#include "render/ImageFiles.h"

#include "app/text_files.h"
#include "render/gl.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace {

void makeOpaque(std::vector<uint8_t>& pixels, size_t pixelCount) {
    for (size_t i = 0; i < pixelCount; ++i) pixels[i * 4 + 3] = 255;
}

// The encoder's output goes into the temporary file; a short write spoils the
// whole file, which is then never renamed into place.
void writeToStream(void* context, void* data, int size) {
    auto* writer = static_cast<AtomicFileWriter*>(context);
    if (size > 0) std::fwrite(data, 1, static_cast<size_t>(size), writer->stream());
}

// GL rows come bottom row first; the file wants the top row first. Written
// through a temporary beside the target, so a full disk or a crash leaves no
// half photo under the name.
bool writeFlippedPng(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels) {
    AtomicFileWriter writer(path);
    if (!writer.open()) return false;
    stbi_flip_vertically_on_write(1);
    const int ok = stbi_write_png_to_func(writeToStream, &writer, width, height, 4, pixels.data(), width * 4);
    stbi_flip_vertically_on_write(0);
    return ok != 0 && writer.commit();
}

} // namespace

// ---------------------------------------------------------------------------
// Textures
// ---------------------------------------------------------------------------

uint32_t loadTexture(const std::string& path, int32_t* outWidth, int32_t* outHeight) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return 0;
    // Check the declared size before decoding, so a hostile header cannot make us
    // allocate gigabytes.
    int w = 0;
    int h = 0;
    int channels = 0;
    if (!stbi_info_from_file(file, &w, &h, &channels) || w <= 0 || h <= 0 || w > kMaxTextureSide ||
        h > kMaxTextureSide) {
        std::fclose(file);
        return 0;
    }
    stbi_uc* pixels = stbi_load_from_file(file, &w, &h, &channels, 4);
    std::fclose(file);
    if (!pixels) return 0;

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    stbi_image_free(pixels);
    if (outWidth) *outWidth = w;
    if (outHeight) *outHeight = h;
    return texture;
}

// ---------------------------------------------------------------------------
// Photos
// ---------------------------------------------------------------------------

std::string freePhotoPath(const std::string& base) {
    std::error_code ec;
    std::string candidate = base + ".png";
    for (int n = 2; std::filesystem::exists(candidate, ec); ++n) candidate = base + "_" + std::to_string(n) + ".png";
    return candidate;
}

std::string photoPath(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);  // a failure shows when writing
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64] = {};
    std::strftime(stamp, sizeof(stamp), "Tessaranth_%Y-%m-%d_%H-%M-%S", &local);
    return freePhotoPath(folder + "/" + stamp);
}

bool saveWindowPng(const std::string& path, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    makeOpaque(pixels, static_cast<size_t>(width) * static_cast<size_t>(height));
    return writeFlippedPng(path, width, height, pixels);
}

bool savePng(const std::string& path, int width, int height, std::vector<uint8_t>& pixels) {
    if (width <= 0 || height <= 0) return false;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (pixels.size() < count * 4) return false;
    makeOpaque(pixels, count);
    return writeFlippedPng(path, width, height, pixels);
}
