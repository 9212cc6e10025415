// Helpers of the shell tests: a keyboard and mouse driven by the test, a scratch
// folder removed when the test ends (support/scratch_folder.h) and small file helpers.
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
#include "support/scratch_folder.h"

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
