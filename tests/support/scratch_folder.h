// A test's own scratch folder under the system's temporary folder, its name made
// unique on the machine (two test runs side by side never share one), removed
// with everything in it when the test ends; and where a picture meant for a
// person to look at goes.
#pragma once
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class ScratchFolder {
public:
    ScratchFolder() {
        std::error_code ignored;
        std::string pattern = (std::filesystem::temp_directory_path(ignored) / "ts_test_XXXXXX").string();
        const char* made = mkdtemp(pattern.data());
        path_ = made != nullptr ? made : "";
    }
    ~ScratchFolder() {
        if (path_.empty()) return;
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A picture a test draws for a look: into the folder TS_TEST_PICTURES names when
// it is set, else into the test's scratch folder, gone when the test ends.
inline std::string picturePath(const ScratchFolder& scratch, const std::string& name) {
    const char* kept = std::getenv("TS_TEST_PICTURES");
    if (kept != nullptr && *kept != '\0') return std::string(kept) + "/" + name;
    return scratch.file(name);
}
