// MP3 decoding through libmpg123, the lead-in measure and the file search of
// the sound and phrase folders.
#include "audio/SoundFile.h"

#include "app/asset_folders.h"

#include <mpg123.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace {

// The fixed third place to look, beside the two relative ones: the
// development assets folder of the build (the source tree's), so a
// developer's build finds the sounds from any working folder.
std::string devAssetsFolder() {
    const std::string dev = assetCandidates().back();
    return dev.empty() ? std::string("assets") : dev;
}

void initMpg123Once() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

struct Mpg123Handle {
    mpg123_handle* h = nullptr;
    ~Mpg123Handle() {
        if (!h) return;
        mpg123_close(h);
        mpg123_delete(h);
    }
};

// A decoder that takes float output at whatever rate and channel count a file
// has; null when the library refuses one.
mpg123_handle* newFloatDecoder() {
    initMpg123Once();
    int err = MPG123_OK;
    mpg123_handle* h = mpg123_new(nullptr, &err);
    if (!h) return nullptr;
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    mpg123_format_none(h);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    return h;
}

// Opens `path` on a float decoder and reads its format. False when it is not
// usable MPEG audio.
bool openMp3(const std::string& path, mpg123_handle* h, long& rate, int& channels) {
    if (!h || mpg123_open(h, path.c_str()) != MPG123_OK) return false;
    int encoding = 0;
    if (mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK) return false;
    return encoding == MPG123_ENC_FLOAT_32 && channels >= 1 && channels <= 2 && rate > 0;
}

} // namespace

Mp3Checker::Mp3Checker() : decoder_(newFloatDecoder()) {}

Mp3Checker::~Mp3Checker() {
    if (decoder_) mpg123_delete(decoder_);
}

bool Mp3Checker::usable(const std::string& path) {
    long rate = 0;
    int channels = 0;
    const bool ok = openMp3(path, decoder_, rate, channels);
    if (decoder_) mpg123_close(decoder_);
    return ok;
}

bool decodeMp3(const std::string& path, Pcm& out) {
    // `out` keeps its sample storage: a caller decoding many files in a row
    // reuses one buffer instead of touching fresh memory for every file.
    out.rate = 0;
    out.channels = 0;
    out.samples.clear();
    Mpg123Handle m;
    m.h = newFloatDecoder();
    long rate = 0;
    int channels = 0;
    if (!openMp3(path, m.h, rate, channels)) return false;
    mpg123_format_none(m.h);
    mpg123_format(m.h, rate, channels, MPG123_ENC_FLOAT_32);

    std::vector<float>& samples = out.samples;
    // Decoded straight into the sample vector, a chunk at a time: the whole
    // sound set passes through here at start-up, so no second copy.
    constexpr std::size_t kChunk = 4096;
    const off_t known = mpg123_length(m.h);
    if (known > 0 && static_cast<std::uint64_t>(known) <= kMaxDecodedFrames)
        samples.reserve(static_cast<size_t>(known) * static_cast<size_t>(channels) + kChunk);
    const std::size_t maxSamples = kMaxDecodedFrames * static_cast<std::size_t>(channels);
    std::size_t used = 0;
    for (;;) {
        samples.resize(used + kChunk);
        size_t done = 0;
        const int r = mpg123_read(m.h, samples.data() + used, kChunk * sizeof(float), &done);
        const size_t n = done / sizeof(float);
        if (n > 0) {
            if (used + n > maxSamples) break;
            used += n;
        }
        if (r == MPG123_NEW_FORMAT) continue; // the format is pinned; nothing changes
        if (r != MPG123_OK) break;
        if (n == 0) break;
    }
    // Whole frames only.
    samples.resize(used / static_cast<size_t>(channels) * static_cast<size_t>(channels));
    if (samples.empty()) return false;
    // Damaged frames may decode to NaN: a NaN would poison the whole mix.
    for (float& s : samples)
        if (!std::isfinite(s)) s = 0.0f;
    out.rate = static_cast<int>(rate);
    out.channels = channels;
    return true;
}

Pcm downmixToMono(Pcm pcm) {
    if (pcm.channels == 1) return pcm; // moved out, no copy
    Pcm mono;
    mono.rate = pcm.rate;
    mono.channels = 1;
    const std::uint64_t frames = pcm.frames();
    mono.samples.resize(frames);
    const float scale = 1.0f / static_cast<float>(pcm.channels);
    for (std::uint64_t f = 0; f < frames; ++f) {
        float sum = 0.0f;
        for (int c = 0; c < pcm.channels; ++c) sum += pcm.samples[f * pcm.channels + c];
        mono.samples[f] = sum * scale;
    }
    return mono;
}

std::uint64_t measureOnset(const Pcm& pcm) {
    if (pcm.channels < 1 || pcm.channels > 8 || pcm.rate <= 0) return 0;
    const std::uint64_t rate = static_cast<std::uint64_t>(pcm.rate);
    const std::uint64_t frames = pcm.frames();
    const std::uint64_t chunk = 1024;
    // Whole chunks are read while fewer than one second's frames were read.
    std::uint64_t read = 0;
    while (read < rate && read < frames) {
        const std::uint64_t end = std::min(read + chunk, frames);
        for (std::uint64_t f = read; f < end; ++f) {
            for (int c = 0; c < pcm.channels; ++c) {
                if (std::fabs(pcm.samples[f * pcm.channels + c]) <= 0.05f) continue;
                const std::uint64_t preRoll = rate * 4 / 1000;
                return f > preRoll ? f - preRoll : 0;
            }
        }
        read = end;
    }
    return 0;
}

// Asked of every possible variant of every sound at start-up, most of which do
// not exist: a permission check costs one system call, where opening a stream
// also made and dropped a stream buffer each time.
bool fileReadable(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

const std::vector<std::string>& soundFolders() {
    static const std::vector<std::string> folders = {
        "assets/sounds/", "../assets/sounds/", devAssetsFolder() + "/sounds/"};
    return folders;
}

std::vector<std::string> findSoundFiles(const std::string& name,
                                        const std::vector<std::string>& folders) {
    std::vector<std::string> files;
    for (const std::string& folder : folders) {
        const std::string base = folder + name + ".mp3";
        if (!fileReadable(base)) continue;
        files.push_back(base);
        for (int n = 2; n <= 8; ++n) {
            const std::string variant = folder + name + "_" + std::to_string(n) + ".mp3";
            if (fileReadable(variant)) files.push_back(variant);
        }
        break;
    }
    return files;
}

std::string phraseKeyFromStem(const std::string& stem) {
    const std::size_t us = stem.rfind('_');
    if (us == std::string::npos || us + 1 >= stem.size()) return stem;
    for (std::size_t i = us + 1; i < stem.size(); ++i)
        if (stem[i] < '0' || stem[i] > '9') return stem;
    return stem.substr(0, us);
}

std::map<std::string, std::vector<std::string>> indexPhrases(
    const std::vector<std::string>& folders) {
    namespace fs = std::filesystem;
    std::map<std::string, std::vector<std::string>> index;
    for (const std::string& folder : folders) {
        std::error_code ec;
        const fs::path dir = fs::path(folder + "vo");
        if (!fs::is_directory(dir, ec)) continue;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path& p = it->path();
            if (p.extension().string() != ".mp3") continue;
            index[phraseKeyFromStem(p.stem().string())].push_back(p.string());
        }
        break;
    }
    return index;
}
