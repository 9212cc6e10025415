// The Workshop store's lists (subscriptions, votes, install stamps, the next
// id): any bytes read as "id value" lines, never more than the list limit.
#include "fuzz_support.h"
#include "steam/WorkshopFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* file = fuzz::asStream(data, size);
    size_t lines = 0;
    const std::map<uint64_t, int64_t> pairs = steam::readIdPairLines(file, &lines);
    std::fclose(file);
    FUZZ_CHECK(lines <= steam::kMaxListLines);
    FUZZ_CHECK(pairs.size() <= lines);
    // A folder name counts as an item only in its number's own spelling.
    uint64_t id = 0;
    const std::string name(reinterpret_cast<const char*>(data), size < 24 ? size : 24);
    if (steam::itemIdFromName(name, id)) FUZZ_CHECK(std::to_string(id) == name);
    return 0;
}
