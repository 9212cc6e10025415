// Turns one photograph of the spawn-thumbnail run (a BMP of any size) into the
// 640 × 360 PNG the spawn panel reads: the centre cut to 16 : 9, each output
// pixel the average of the input pixels it covers.
//
// Usage: ts_thumb_convert in.bmp out.png   (exit code 1 and a line on standard
// error when the input cannot be read or the output written)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <stb/stb_image.h>

#include "render/ImageFiles.h"

namespace {

constexpr int kWidth = 640, kHeight = 360;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "uso: %s entrada.bmp salida.png\n", argv[0]);
        return 1;
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* in = stbi_load(argv[1], &w, &h, &channels, 4);
    if (in == nullptr || w <= 0 || h <= 0) {
        std::fprintf(stderr, "thumbs: could not read %s\n", argv[1]);
        if (in != nullptr) stbi_image_free(in);
        return 1;
    }
    // The largest centred 16 : 9 window of the picture.
    double cw = w, ch = h;
    if (cw / ch > 16.0 / 9.0) cw = ch * 16.0 / 9.0; else ch = cw * 9.0 / 16.0;
    const double x0 = (w - cw) * 0.5, y0 = (h - ch) * 0.5;
    // savePng takes rows bottom first.
    std::vector<uint8_t> out(size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y) {
        const int sy0 = std::clamp(int(y0 + ch * y / kHeight), 0, h - 1);
        const int sy1 = std::clamp(int(y0 + ch * (y + 1) / kHeight), sy0 + 1, h);
        for (int x = 0; x < kWidth; ++x) {
            const int sx0 = std::clamp(int(x0 + cw * x / kWidth), 0, w - 1);
            const int sx1 = std::clamp(int(x0 + cw * (x + 1) / kWidth), sx0 + 1, w);
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int sy = sy0; sy < sy1; ++sy)
                for (int sx = sx0; sx < sx1; ++sx)
                    for (int c = 0; c < 4; ++c) sum[c] += in[(size_t(sy) * w + sx) * 4 + c];
            const uint32_t n = uint32_t((sy1 - sy0) * (sx1 - sx0));
            uint8_t* px = &out[(size_t(kHeight - 1 - y) * kWidth + x) * 4];
            for (int c = 0; c < 4; ++c) px[c] = uint8_t(sum[c] / n);
        }
    }
    stbi_image_free(in);
    if (!savePng(argv[2], kWidth, kHeight, out)) {
        std::fprintf(stderr, "thumbs: could not write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
