// "settings.ini" and "profile.ini": any bytes as one of the two (the first byte
// chooses). What loads is within the clamps, and what it saves loads back to
// the same files.
#include "app/settings.h"
#include "fuzz_support.h"

namespace {

std::string fileText(const std::string& path) {
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
        std::fclose(file);
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string folder = fuzz::scratchFolder();
    const std::string display = folder + "/settings.ini", profile = folder + "/profile.ini";
    std::remove(display.c_str());
    std::remove(profile.c_str());
    fuzz::asFile((data[0] & 1) ? "profile.ini" : "settings.ini", data + 1, size - 1);
    Settings settings;
    settings.load(display);
    FUZZ_CHECK(settings.gore >= 0 && settings.gore <= 3);
    FUZZ_CHECK(settings.save(display));
    const std::string savedDisplay = fileText(display), savedProfile = fileText(profile);
    Settings again;
    FUZZ_CHECK(again.load(display));
    FUZZ_CHECK(again.save(display));
    FUZZ_CHECK(fileText(display) == savedDisplay);
    FUZZ_CHECK(fileText(profile) == savedProfile);
    return 0;
}
