// Asset folders. See asset_folders.h.
#include "app/asset_folders.h"

#include <filesystem>
#include <system_error>

#ifndef TS_DEV_ASSETS_DIR
#define TS_DEV_ASSETS_DIR ""
#endif

std::vector<std::string> assetCandidates() { return {"assets", "../assets", TS_DEV_ASSETS_DIR}; }

std::string firstExistingDir(const std::vector<std::string>& candidates) {
    for (const std::string& dir : candidates) {
        if (dir.empty()) continue;
        std::error_code ec;
        if (std::filesystem::is_directory(dir, ec)) return dir;
    }
    return candidates.empty() ? std::string() : candidates.back();
}

std::string assetsRoot() { return firstExistingDir(assetCandidates()); }

std::string modelsDir() {
    const std::string root = assetsRoot();
    // With no development folder configured, an empty root would turn
    // "/models" into a folder at the file-system root: keep it relative.
    const std::string dir = (root.empty() ? std::string("assets") : root) + "/models";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}
