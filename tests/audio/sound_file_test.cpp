// Sound files: the lead-in measure, the variant file search, phrase keys and
// MP3 decoding of self-made files.
#include "audio/SoundFile.h"

#include "audio_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

// Checks the audio helpers on inputs whose answer is known beforehand: buffers built in memory for
// the lead-in measure and the downmix, and files in temporary folders for the search, the phrase
// index and the decoder. A buffer for the measure is silent but for at most one sample, set at an
// interleaved index: frame 1000, channel 1 of stereo is sample 2001. A frame at or past the end
// leaves it silent, which the "never loud" case uses.
Pcm loudAt(std::uint64_t frame, std::uint64_t frames, int channels = 1, int channel = 0,
           float level = 0.5f) {
    Pcm pcm;
    pcm.rate = 48000;
    pcm.channels = channels;
    pcm.samples.assign(frames * static_cast<std::uint64_t>(channels), 0.0f);
    if (frame < frames) pcm.samples[frame * channels + channel] = level;
    return pcm;
}

void touch(const std::string& path) { std::ofstream(path) << "x"; }

} // namespace

// At 48000 Hz four milliseconds are 192 frames, taken off the first loud frame and held at 0:
// frame 193 gives 1, while 192 and 100 give 0. The limit cases put the end of the read at 47
// chunks of 1024 frames, so 48127 is still found and 48128 is not.
TEST(SoundOnset, FirstLoudSampleLessFourMilliseconds) {
    struct Case {
        const char* what;
        Pcm pcm;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {"loud at 0.5 s", loudAt(24000, 96000), 24000 - 192},
        {"loud inside the pre-roll", loudAt(100, 96000), 0},
        {"loud exactly at the pre-roll", loudAt(192, 96000), 0},
        {"loud one past the pre-roll", loudAt(193, 96000), 1},
        {"loud in the last chunk read (47th)", loudAt(48127, 96000), 48127 - 192},
        {"loud just past 47 chunks", loudAt(48128, 96000), 0},
        {"never loud", loudAt(96000, 96000), 0},
        {"at the threshold is not loud", loudAt(24000, 96000, 1, 0, 0.05f), 0},
        {"negative samples count", loudAt(24000, 96000, 1, 0, -0.3f), 24000 - 192},
        {"second channel of stereo", loudAt(1000, 48000, 2, 1), 1000 - 192},
    };
    for (const Case& c : cases) EXPECT_EQ(measureOnset(c.pcm), c.expected) << c.what;
}

TEST(SoundOnset, UnusableFormatsGiveZero) {
    Pcm none;
    EXPECT_EQ(measureOnset(none), 0u);
    // The loud sample at frame 5000 would give 4808 in a usable format, so the zero comes from the
    // nine channels.
    Pcm many = loudAt(5000, 10000, 9);
    EXPECT_EQ(measureOnset(many), 0u);
}

TEST(SoundFiles, BaseThenNumberedVariantsTwoToEight) {
    fixtures::TempDir dir;
    const std::string f = dir.str();
    // The gap at shot_2 must not stop the search before 3 and 8. The others stay out: 1 and 9 lie
    // outside the range, and b is no number.
    for (const char* name : {"shot.mp3", "shot_1.mp3", "shot_3.mp3", "shot_8.mp3", "shot_9.mp3",
                             "shot_b.mp3", "lone.mp3", "orphan_2.mp3"})
        touch(f + name);
    EXPECT_EQ(findSoundFiles("shot", {f}),
              (std::vector<std::string>{f + "shot.mp3", f + "shot_3.mp3", f + "shot_8.mp3"}));
    EXPECT_EQ(findSoundFiles("lone", {f}), (std::vector<std::string>{f + "lone.mp3"}));
    EXPECT_TRUE(findSoundFiles("orphan", {f}).empty()) << "variants without a base file are not a sound";
    EXPECT_TRUE(findSoundFiles("missing", {f}).empty());
}

// The base file picks the folder, and variants are then taken from there. Folder a comes first but
// holds just boom_2, so it adds nothing.
TEST(SoundFiles, FolderOfTheBaseFileWinsOverEarlierVariants) {
    fixtures::TempDir a, b;
    touch(a.str() + "boom_2.mp3");
    touch(b.str() + "boom.mp3");
    EXPECT_EQ(findSoundFiles("boom", {a.str(), b.str()}),
              (std::vector<std::string>{b.str() + "boom.mp3"}));
}

// The cut needs an underscore followed by digits up to the end. With nothing after the underscore
// "radio_" stays whole, while "_7" is cut down to an empty key.
TEST(PhraseIndex, TrailingTakeNumberIsNotPartOfTheKey) {
    const std::pair<const char*, const char*> cases[] = {
        {"npc0_scream", "npc0_scream"}, // "scream" is not a take number
        {"npc0_scream_2", "npc0_scream"},
        {"npc0_scream_b", "npc0_scream_b"},
        {"radio_", "radio_"},
        {"radio_down_10", "radio_down"},
        {"plain", "plain"},
        {"_7", ""},
    };
    for (const auto& [stem, key] : cases) EXPECT_EQ(phraseKeyFromStem(stem), key) << stem;
}

TEST(PhraseIndex, FirstExistingVoFolderIsIndexed) {
    fixtures::TempDir missing, first, second;
    std::filesystem::create_directories(first.path / "vo");
    std::filesystem::create_directories(second.path / "vo");
    // Six files make three keys: radio_down and its take 2 share one, while notes.txt and the
    // upper-case .MP3 are left out.
    for (const char* name : {"radio_down.mp3", "radio_down_2.mp3", "radio_down_x.mp3", "radio_.mp3",
                             "notes.txt", "loud.MP3"})
        touch((first.path / "vo" / name).string());
    touch((second.path / "vo" / "other.mp3").string());

    const auto index = indexPhrases({missing.str() + "nothing/", first.str(), second.str()});
    ASSERT_EQ(index.size(), 3u);
    EXPECT_EQ(index.at("radio_down").size(), 2u);
    EXPECT_EQ(index.at("radio_down_x").size(), 1u);
    EXPECT_EQ(index.at("radio_").size(), 1u);
    EXPECT_EQ(index.count("other"), 0u) << "only the first folder with a vo folder counts";
}

TEST(Mp3Decode, DecodesSelfMadeFileAtItsRateAndLength) {
    REQUIRE_ENCODER();
    fixtures::TempDir dir;
    const std::string path = dir.str() + "tone.mp3";
    // The first two numbers act as seconds of silence and of tone: 0.5 + 0.5 s gives 48000 frames,
    // and the onset is expected at 24000 - 192 = 23808.
    ASSERT_TRUE(fixtures::writeMp3(path, {0.5f, 0.5f, 0.8f, 440.0f, 0.0f}));
    Pcm pcm;
    ASSERT_TRUE(decodeMp3(path, pcm));
    EXPECT_EQ(pcm.rate, 48000);
    EXPECT_EQ(pcm.channels, 1);
    // Gapless decoding gives back the encoded length within one MP3 frame.
    EXPECT_NEAR(static_cast<double>(pcm.frames()), 48000.0, 1152.0);
    // The silent lead-in survives encoding closely enough to be measured.
    EXPECT_NEAR(static_cast<double>(measureOnset(pcm)), 23808.0, 1200.0);
    const float peak = *std::max_element(pcm.samples.begin(), pcm.samples.end());
    EXPECT_GT(peak, 0.6f);

    // The start-up loader decodes every file into one Pcm: a second, shorter
    // file must not keep the first one's tail, and a failed decode leaves it empty.
    const std::string shorter = dir.str() + "short.mp3";
    ASSERT_TRUE(fixtures::writeMp3(shorter, {0.0f, 0.25f, 0.8f, 440.0f, 0.0f}));
    ASSERT_TRUE(decodeMp3(shorter, pcm));
    EXPECT_NEAR(static_cast<double>(pcm.frames()), 12000.0, 1152.0);
    EXPECT_EQ(measureOnset(pcm), 0u);
    EXPECT_FALSE(decodeMp3(dir.str() + "none.mp3", pcm));
    EXPECT_EQ(pcm.frames(), 0u);
    EXPECT_EQ(pcm.rate, 0);
    EXPECT_EQ(pcm.channels, 0);
}

TEST(Mp3Decode, RejectsMissingAndGarbageFiles) {
    fixtures::TempDir dir;
    Pcm pcm;
    EXPECT_FALSE(decodeMp3(dir.str() + "none.mp3", pcm));
    const std::string junk = dir.str() + "junk.mp3";
    // An MP3 frame header begins with a byte of 0xFF, which a run of 'z' does not hold.
    std::ofstream(junk) << std::string(4000, 'z');
    EXPECT_FALSE(decodeMp3(junk, pcm));
    EXPECT_EQ(pcm.frames(), 0u);
    const std::string empty = dir.str() + "empty.mp3";
    std::ofstream(empty).close();
    EXPECT_FALSE(decodeMp3(empty, pcm));
}

TEST(Mp3Decode, DownmixAveragesChannels) {
    Pcm stereo;
    stereo.rate = 48000;
    stereo.channels = 2;
    // Samples are interleaved, so the last frame gives (-1 + 1) / 2 = 0. The values are exact in
    // binary, which allows comparing with ==.
    stereo.samples = {1.0f, 0.0f, 0.5f, 0.5f, -1.0f, 1.0f};
    const Pcm mono = downmixToMono(stereo);
    EXPECT_EQ(mono.channels, 1);
    EXPECT_EQ(mono.samples, (std::vector<float>{0.5f, 0.5f, 0.0f}));
}
