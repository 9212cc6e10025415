// A Workshop item's "item.ini": any bytes read over an item's defaults.
#include "fuzz_support.h"
#include "steam/WorkshopFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* file = fuzz::asStream(data, size);
    steam::StoreItem item;
    steam::readStoreItemLines(file, item);
    std::fclose(file);
    FUZZ_CHECK(item.visibility >= 0 && item.visibility <= 2);
    FUZZ_CHECK(item.title.size() <= size && item.description.size() <= size && item.tags.size() <= size);
    return 0;
}
