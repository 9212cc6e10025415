// "stats.ini": any bytes read as counters. Every name is writable, every value
// finite, and a save reads back exactly.
#include <cmath>

#include "app/stats_store.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StatsStore store;
    FUZZ_CHECK(store.load(fuzz::asFile("stats.ini", data, size)));
    for (const auto& [name, value] : store.counters()) {
        FUZZ_CHECK(StatsStore::isWritableName(name));
        FUZZ_CHECK(std::isfinite(value));
    }
    const std::string again = fuzz::scratchFolder() + "/again.ini";
    FUZZ_CHECK(store.save(again));
    StatsStore back;
    FUZZ_CHECK(back.load(again));
    FUZZ_CHECK(back.counters() == store.counters());
    return 0;
}
