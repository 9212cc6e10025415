// Command-line passes: see command_line.h for the order the shell acts on them.
#include "app/command_line.h"

#include "selftests/scenario_registry.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

int findScriptFlag(std::string_view arg) {
    for (std::size_t i = 0; i < kScriptFlagCount; ++i) {
        if (kScriptFlagNames[i] == arg) return static_cast<int>(i);
    }
    return -1;
}

bool ScriptFlags::any() const {
    for (const bool flag : on) {
        if (flag) return true;
    }
    return false;
}

namespace {

// A whole decimal number and nothing else (no sign but "-", no spaces).
bool wholeNumber(std::string_view text, int& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

int languageFromArgument(std::string_view value) {
    if (value == "en") return 1;
    if (value == "ru") return 2;
    return 0;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine cl;
    if (argv == nullptr || argc < 1) return cl;
    const auto arg = [argv](int i) { return std::string_view(argv[i] != nullptr ? argv[i] : ""); };

    // Pass 1: the flag needs a folder after it, so its last possible place is argc - 2.
    for (int i = 1; i + 1 < argc; ++i) {
        if (arg(i) != "--exportguns") continue;
        cl.exportGuns = true;
        cl.exportDir = arg(i + 1);
        break;
    }

    // Pass 2.
    for (int i = 1; i < argc; ++i) {
        if (arg(i) == "--audiotest") {
            cl.audioTest = true;
            break;
        }
    }

    // Pass 3.
    for (int i = 1; i < argc; ++i) {
        if (arg(i) == "--waves") cl.waves = true;
    }

    // Pass 4: registered tests; the last one named wins, each takes the next argument as folder.
    for (int i = 1; i < argc; ++i) {
        const ScenarioTest* test = findScenarioTest(arg(i));
        if (test == nullptr) continue;
        cl.registered = test;
        if (i + 1 < argc) cl.outDir = arg(i + 1);
    }

    // Pass 5: script flags, after pass 4 so their folder wins wherever they stand.
    // The folder argument is not skipped: it may be a flag itself and count as one.
    for (int i = 1; i < argc; ++i) {
        const int flag = findScriptFlag(arg(i));
        if (flag < 0) continue;
        cl.scripts.set(ScriptFlagId::fromIndex(flag));
        if (i + 1 < argc) cl.outDir = arg(i + 1);
    }
    if (cl.scripts.has("--robotcity")) cl.scripts.set("--robottest");

    // Pass 6.
    cl.testRun = cl.scripts.any() || cl.registered != nullptr;

    // "--lang" pass: needs a value after it; the last one wins.
    for (int i = 1; i + 1 < argc; ++i) {
        if (arg(i) == "--lang") cl.lang = languageFromArgument(arg(i + 1));
    }

    // "--gunpreview <folder> <weapon>": the weapon is two places after the flag.
    for (int i = 1; i + 2 < argc; ++i) {
        if (arg(i) == "--gunpreview") cl.gunPreviewWeapon = arg(i + 2);
    }
    return cl;
}

bool ensureOutputFolder(const std::string& dir) {
    if (dir.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return std::filesystem::is_directory(dir, ec);
}

bool prepareTestRun(const CommandLine& cl) {
    if (!cl.testRun) return true;
    // Every script line must reach the output at once and in order with the shell's own.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (ensureOutputFolder(cl.outDir)) return true;
    std::fprintf(stderr, "No se pudo crear la carpeta de salida: %s\n", cl.outDir.c_str());
    return false;
}

uint64_t testLooksSeed(bool testRun, const char* env) {
    if (!testRun || env == nullptr) return 0;
    std::string_view text(env);
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

WindowSize testWindowSize(bool testRun, const char* env) {
    WindowSize size;
    if (!testRun || env == nullptr) return size;
    const std::string_view text(env);
    const size_t x = text.find('x');
    if (x == std::string_view::npos) return size;
    // Whole numbers on both sides of the one "x", nothing else.
    int w = 0, h = 0;
    if (!wholeNumber(text.substr(0, x), w) || !wholeNumber(text.substr(x + 1), h)) return size;
    if (w < 64 || h < 64 || w > 3840 || h > 3840) return size;
    size.width = w;
    size.height = h;
    return size;
}

int testWindowSamples(bool testRun, const char* env) {
    constexpr int kPlayerSamples = 4;
    int value = 0;
    if (!testRun || env == nullptr || !wholeNumber(env, value)) return kPlayerSamples;
    return value >= 0 && value <= 16 ? value : kPlayerSamples;
}

int testDrawInterval(bool testRun, const char* env) {
    int value = 0;
    if (!testRun || env == nullptr || !wholeNumber(env, value)) return 0;
    return value >= 1 && value <= 100000 ? value : 0;
}
