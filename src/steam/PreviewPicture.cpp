// Decoding and shrinking Workshop previews. See PreviewPicture.h.
#include "steam/PreviewPicture.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include <stb/stb_image.h>

std::vector<uint8_t> averagedPixels(const uint8_t* rgba, int width, int height, bool bottomFirst, int left, int top,
                                    int cropWidth, int cropHeight, int outWidth, int outHeight) {
    std::vector<uint8_t> out(size_t(outWidth) * size_t(outHeight) * 4);
    for (int r = 0; r < outHeight; ++r) {
        const int r0 = int(int64_t(cropHeight) * r / outHeight);
        const int r1 = std::max(r0 + 1, int(int64_t(cropHeight) * (r + 1) / outHeight));
        for (int c = 0; c < outWidth; ++c) {
            const int c0 = int(int64_t(cropWidth) * c / outWidth);
            const int c1 = std::max(c0 + 1, int(int64_t(cropWidth) * (c + 1) / outWidth));
            uint64_t sum[3] = {0, 0, 0};
            for (int y = r0; y < r1; ++y) {
                // Row y of the crop, counted from its top.
                const int fromTop = top + y;
                const size_t row = size_t(bottomFirst ? height - 1 - fromTop : fromTop);
                for (int x = c0; x < c1; ++x) {
                    const uint8_t* px = &rgba[(row * size_t(width) + size_t(left + x)) * 4];
                    for (int k = 0; k < 3; ++k) sum[k] += px[k];
                }
            }
            const uint64_t n = uint64_t(r1 - r0) * uint64_t(c1 - c0);
            uint8_t* o = &out[(size_t(r) * size_t(outWidth) + size_t(c)) * 4];
            for (int k = 0; k < 3; ++k) o[k] = uint8_t(sum[k] / n);
            o[3] = 255;
        }
    }
    return out;
}

namespace {

uint32_t bigEndian32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// A JPEG, or a PNG whose every chunk fits in the file. The decoder takes a PNG
// chunk's declared length as the room to set aside before reading it, so an
// 82-byte file could claim most of a gigabyte; and only these two kinds are
// previews, so the decoder's other formats never see a stranger's bytes.
bool plainPngOrJpeg(std::string_view body) {
    const auto* b = reinterpret_cast<const unsigned char*>(body.data());
    if (body.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return true;
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (body.size() < 8 || std::memcmp(b, kSignature, 8) != 0) return false;
    size_t at = 8;
    while (at < body.size()) {
        if (body.size() - at < 12) return false;
        const uint64_t length = bigEndian32(b + at);
        if (length > body.size() - at - 12) return false;
        const bool end = std::memcmp(b + at + 4, "IEND", 4) == 0;
        at += 12 + size_t(length);
        if (end) return true;
    }
    return false;
}

}  // namespace

bool decodePreviewPicture(std::string_view body, PreviewPixels& out) {
    if (body.empty() || body.size() > size_t(INT_MAX) || !plainPngOrJpeg(body)) return false;
    const auto* bytes = reinterpret_cast<const stbi_uc*>(body.data());
    int w = 0, h = 0, channels = 0;
    // The declared size first: a small file must not decode to gigabytes.
    if (!stbi_info_from_memory(bytes, int(body.size()), &w, &h, &channels) || w < 1 || h < 1 ||
        w > kMaxPreviewSide || h > kMaxPreviewSide)
        return false;
    stbi_set_flip_vertically_on_load(0);
    stbi_uc* pixels = stbi_load_from_memory(bytes, int(body.size()), &w, &h, &channels, 4);
    if (!pixels) return false;
    if (w < 1 || h < 1 || w > kMaxPreviewSide || h > kMaxPreviewSide) {
        stbi_image_free(pixels);
        return false;
    }
    // Larger than a card: shrunk to fit it, keeping the shape.
    int outW = w, outH = h;
    if (w > kPreviewWidth || h > kPreviewHeight) {
        const double scale = std::min(double(kPreviewWidth) / w, double(kPreviewHeight) / h);
        outW = std::clamp(int(w * scale), 1, kPreviewWidth);
        outH = std::clamp(int(h * scale), 1, kPreviewHeight);
    }
    out.width = outW;
    out.height = outH;
    if (outW == w && outH == h) {
        out.rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
    } else {
        out.rgba = averagedPixels(pixels, w, h, false, 0, 0, w, h, outW, outH);
    }
    stbi_image_free(pixels);
    return true;
}
