// Self-made sound fixtures for the audio tests: short signals written as WAV
// and encoded to MP3 with the lame encoder, laid out like the game's sounds
// folder in a fresh temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fixtures {

constexpr int kRate = 48000;

struct Signal {
    float leadSilence = 0.0f; // seconds of silence before the sound
    float seconds = 0.3f;     // length of the sound itself
    float amplitude = 0.8f;
    float toneHz = 0.0f;      // 0 = noise
    float tailSilence = 0.0f;
};

inline std::vector<float> render(const Signal& s) {
    const int lead = static_cast<int>(s.leadSilence * kRate);
    const int body = static_cast<int>(s.seconds * kRate);
    const int tail = static_cast<int>(s.tailSilence * kRate);
    std::vector<float> out(static_cast<std::size_t>(lead + body + tail), 0.0f);
    std::uint32_t noise = 12345;
    for (int i = 0; i < body; ++i) {
        float v;
        if (s.toneHz > 0.0f) {
            v = std::sin(6.2831853f * s.toneHz * static_cast<float>(i) / kRate);
        } else {
            noise = noise * 1664525u + 1013904223u;
            v = static_cast<float>(noise >> 8) / 8388608.0f - 1.0f;
        }
        out[static_cast<std::size_t>(lead + i)] = v * s.amplitude;
    }
    return out;
}

inline bool writeWav(const std::string& path, const std::vector<float>& samples) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto u32 = [f](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [f](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
    const std::uint32_t bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    for (float s : samples) {
        const float c = std::fmax(-1.0f, std::fmin(1.0f, s));
        const std::int16_t v = static_cast<std::int16_t>(std::lrint(c * 32767.0f));
        std::fwrite(&v, 2, 1, f);
    }
    std::fclose(f);
    return true;
}

inline bool haveEncoder() { return std::system("command -v lame >/dev/null 2>&1") == 0; }

// Writes `signal` as an MP3 at `path` (folders must exist).
inline bool writeMp3(const std::string& path, const Signal& signal) {
    const std::string wav = path + ".wav";
    if (!writeWav(wav, render(signal))) return false;
    const std::string cmd = "lame --quiet -b 128 -m m '" + wav + "' '" + path + "'";
    const bool ok = std::system(cmd.c_str()) == 0;
    std::remove(wav.c_str());
    return ok;
}

// A unique empty temporary folder, removed with the object.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        char pattern[] = "/tmp/ts_audio_XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made ? made : "/tmp/ts_audio_fallback";
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string str() const { return path.string() + "/"; }
};

} // namespace fixtures

#define REQUIRE_ENCODER()                                                     \
    do {                                                                      \
        ASSERT_TRUE(fixtures::haveEncoder()) << "the lame encoder is needed (scripts/deps)"; \
    } while (0)
