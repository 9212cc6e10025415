// Helpers of the shell tests: a keyboard and mouse driven by the test, and a
// scratch folder removed when the test ends.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/input_actions.h"

class ScriptedDevice final : public InputDevice {
public:
    // Key codes as in the binding tables: keys 32 .. 348, buttons 1000 + n.
    void press(int code) { down_.insert(code); }
    void release(int code) { down_.erase(code); }
    void releaseAll() { down_.clear(); }
    bool keyDown(int key) const override { return down_.count(key) != 0; }
    bool mouseButtonDown(int button) const override { return down_.count(kMouseButtonBase + button) != 0; }

private:
    std::set<int> down_;
};

class ScratchFolder {
public:
    ScratchFolder() {
        char pattern[] = "/tmp/ts_app_test_XXXXXX";
        const char* made = mkdtemp(pattern);
        path_ = made != nullptr ? made : "";
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}
