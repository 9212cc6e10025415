// Workshop preview pictures: decoding one fetched from the store into the
// pixels of a card, and the box filter that shrinks pixels to a card's size.
//
// A preview comes from another player, so its declared size is checked
// before any pixel is decoded: a few kilobytes of JPEG must not decode to
// hundreds of megabytes. What is kept is never larger than a card shows.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

// The picture a card and the detail view show: the published previews' size.
constexpr int kPreviewWidth = 640, kPreviewHeight = 360;
// The largest declared picture decoded at all (each side).
constexpr int kMaxPreviewSide = 1280;

struct PreviewPixels {
    std::vector<uint8_t> rgba;  // rows top first
    int width = 0, height = 0;
};

// Decodes a JPEG or PNG file's bytes into at most kPreviewWidth x
// kPreviewHeight pixels (a larger picture is shrunk, keeping its shape); false
// for anything else, a PNG with a chunk longer than the file, or a picture
// that declares a side over kMaxPreviewSide.
bool decodePreviewPicture(std::string_view body, PreviewPixels& out);

// The box-filtered average of a crop of RGBA pixels, at outWidth x outHeight,
// rows top first, opaque. `bottomFirst` tells the source's row order; the crop
// is (left, top) from the picture's top-left corner, cropWidth x cropHeight,
// and must lie inside the source.
std::vector<uint8_t> averagedPixels(const uint8_t* rgba, int width, int height, bool bottomFirst, int left, int top,
                                    int cropWidth, int cropHeight, int outWidth, int outHeight);
