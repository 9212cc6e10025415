// A Workshop preview picture: any bytes decoded. What decodes is never larger
// than a card shows.
#include <string_view>

#include "fuzz_support.h"
#include "steam/PreviewPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PreviewPixels picture;
    if (!decodePreviewPicture(std::string_view(reinterpret_cast<const char*>(data), size), picture)) return 0;
    FUZZ_CHECK(picture.width >= 1 && picture.width <= kPreviewWidth);
    FUZZ_CHECK(picture.height >= 1 && picture.height <= kPreviewHeight);
    FUZZ_CHECK(picture.rgba.size() == size_t(picture.width) * size_t(picture.height) * 4);
    return 0;
}
