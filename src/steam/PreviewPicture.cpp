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

// A JPEG's segments as the decoder will take them: every Huffman table holds
// at most 256 codes (the decoder writes more past its tables), and every scan
// decodes with tables defined before it (the decoder reads an undefined one's
// unset memory as lengths and codes, and indexes far outside it).
bool soundJpeg(const unsigned char* b, size_t size) {
    bool dc[4] = {}, ac[4] = {}, progressive = false;
    size_t at = 2;
    while (at < size) {
        if (b[at] != 0xFF) return false;
        while (at < size && b[at] == 0xFF) ++at;  // fill bytes
        if (at >= size) return false;
        const unsigned marker = b[at++];
        if (marker == 0xD9) return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;
        if (size - at < 2) return false;
        const size_t length = size_t(b[at]) << 8 | b[at + 1];
        if (length < 2 || length > size - at) return false;
        const size_t end = at + length;
        if (marker == 0xC2) progressive = true;
        if (marker == 0xC4) {
            for (size_t p = at + 2; p < end;) {
                if (end - p < 17) return false;
                const unsigned kind = b[p] >> 4, id = b[p] & 15;
                if (kind > 1 || id > 3) return false;
                size_t codes = 0;
                for (int i = 1; i <= 16; ++i) codes += b[p + size_t(i)];
                if (codes > 256 || codes > end - p - 17) return false;
                (kind == 0 ? dc : ac)[id] = true;
                p += 17 + codes;
            }
        }
        if (marker == 0xDA) {
            if (length < 3) return false;
            const size_t components = b[at + 2];
            if (length < 6 + 2 * components) return false;
            const unsigned first = b[at + 3 + 2 * components], refining = b[at + 5 + 2 * components] >> 4;
            // Which tables the scan decodes with: a baseline scan both; a
            // progressive one its coefficients' kind, and a DC refinement none.
            const bool usesDc = !progressive || (first == 0 && refining == 0);
            const bool usesAc = !progressive || first != 0;
            for (size_t c = 0; c < components; ++c) {
                const unsigned tables = b[at + 4 + 2 * c];
                if ((tables >> 4) > 3 || (tables & 15) > 3) return false;
                if ((usesDc && !dc[tables >> 4]) || (usesAc && !ac[tables & 15])) return false;
            }
            // The coded data runs to the next marker that is not a stuffed byte or a restart.
            at = end;
            while (at + 1 < size && !(b[at] == 0xFF && b[at + 1] != 0x00 && (b[at + 1] < 0xD0 || b[at + 1] > 0xD7)))
                ++at;
            if (at + 1 >= size) return false;
            continue;
        }
        at = end;
    }
    return false;
}

// A sound JPEG, or a PNG whose every chunk fits in the file. The decoder takes
// a PNG chunk's declared length as the room to set aside before reading it, so
// an 82-byte file could claim most of a gigabyte; and only these two kinds are
// previews, so the decoder's other formats never see a stranger's bytes.
bool plainPngOrJpeg(std::string_view body) {
    const auto* b = reinterpret_cast<const unsigned char*>(body.data());
    if (body.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return soundJpeg(b, body.size());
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
