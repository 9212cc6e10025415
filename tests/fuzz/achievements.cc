// "achievements.ini": any bytes read; only known names unlock.
#include "fuzz_support.h"
#include "steam/AchievementFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* file = fuzz::asStream(data, size);
    std::set<std::string, std::less<>> achieved;
    // Any three-byte name counts as known, so short inputs can unlock something without spelling
    // out the long name.
    const auto known = [](std::string_view name) { return name == "ACH_PRIMERA_SANGRE" || name.size() == 3; };
    steam::readAchievementLines(file, known, achieved);
    std::fclose(file);
    // The set owns its strings, so they outlive the closed stream.
    for (const std::string& name : achieved) FUZZ_CHECK(known(name));
    return 0;
}
