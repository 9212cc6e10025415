// The sound engine on the offline (loopback) mixer with a self-made sound set:
// loading counts, variant and voice choice, pitch jitter, the menu filter,
// tracked handles and fades, loops, positions, volumes, echo and phrases.
#include "audio/Audio.h"
#include "audio/AudioCensus.h"
#include "audio/AudioLoading.h"

#include "audio_fixtures.h"
#include "voxel/FxRandom.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <limits>
#include <memory>
#include <thread>
#include <set>
#include <vector>

namespace {

using fixtures::Signal;

// Gives each test a fresh engine on the offline mixer, over one set of sound files shared by the
// suite. Time passes in that mixer only as it is rendered, so every level() call both measures a
// stretch and moves playback past it. Tests rely on this: two calls of 0.1 s in a row cover 0 to
// 0.1 s and then 0.1 to 0.2 s.
class AudioEngine : public ::testing::Test {
protected:
    // Runs once per suite, because encoding the files for each test would be slow. AudioGameClock
    // inherits it, so that suite gets a folder of its own. Without an encoder it leaves the folder
    // unset, and SetUp checks for the encoder before using it.
    static void SetUpTestSuite() {
        if (!fixtures::haveEncoder()) return;
        dir_ = std::make_unique<fixtures::TempDir>();
        const std::string f = dir_->str() + "sounds/";
        std::filesystem::create_directories(f + "vo");
        // The first number is the silence in front and the second the length of the sound after
        // it, both in seconds. So amb_rain below is silent for 0.2 s and then sounds for 1 s, and
        // flesh_hit starts after 0.5 s. Many tests place their measuring windows by these values.
        const Signal shot{0.0f, 0.3f, 0.8f, 0.0f, 0.0f};
        const Signal step{0.0f, 0.1f, 0.5f, 0.0f, 0.0f};
        const Signal tone{0.0f, 2.0f, 0.5f, 600.0f, 0.0f};
        const struct {
            const char* file;
            Signal signal;
        } files[] = {
            {"pistol_shot.mp3", shot},
            {"rifle_shot.mp3", shot},
            {"rifle_shot_2.mp3", shot},
            {"step_grass.mp3", step},
            {"step_grass_2.mp3", step},
            {"step_grass_3.mp3", step},
            {"explosion.mp3", shot},
            {"explosion_1.mp3", shot}, // never loaded: numbering starts at 2
            {"explosion_3.mp3", shot},
            {"explosion_9.mp3", shot}, // never loaded: numbering ends at 8
            {"ui_click.mp3", {0.0f, 0.05f, 0.5f, 2000.0f, 0.0f}},
            {"flesh_hit.mp3", {0.5f, 0.3f, 0.8f, 0.0f, 0.0f}},
            {"amb_rain.mp3", {0.2f, 1.0f, 0.5f, 440.0f, 0.0f}},
            {"menu_music.mp3", {0.0f, 1.0f, 0.5f, 330.0f, 0.0f}},
            {"agony_scream.mp3", tone},
            {"agony_scream_2.mp3", tone},
            {"rocket_loop.mp3", tone},
            {"vo/npc0_scream.mp3", {0.0f, 1.0f, 0.6f, 0.0f, 0.0f}},
            {"vo/npc0_scream_2.mp3", {0.0f, 0.5f, 0.6f, 0.0f, 0.0f}},
            {"vo/swat_down.mp3", {0.0f, 0.7f, 0.6f, 0.0f, 0.0f}},
        };
        // The write stands before ok_ in the expression so that later files are still written
        // after one fails, while a single failure keeps ok_ false.
        for (const auto& entry : files) ok_ = fixtures::writeMp3(f + entry.file, entry.signal) && ok_;
        folder_ = f;
    }
    static void TearDownTestSuite() { dir_.reset(); }

    void SetUp() override {
        REQUIRE_ENCODER();
        ASSERT_TRUE(ok_) << "could not build the sound fixtures";
        // Folders and the state word are set before init, which does the loading. Volumes come
        // after it, since an engine that has not started does not store them.
        audio_.setSoundFolders({folder_});
        audio_.useRandomState(random_);
        testing::internal::CaptureStdout();
        const bool started = audio_.init(true);
        // The capture is closed before the assertion, which may leave SetUp early; otherwise
        // standard output would stay redirected for the next test.
        initOutput_ = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(started);
        audio_.setVolumes(1.0f, 1.0f, 1.0f, 0.6f);
    }

    // Renders `seconds` of the mix and returns its level.
    float level(float seconds) { return audio_.measureRms(seconds); }

    static std::unique_ptr<fixtures::TempDir> dir_;
    static std::string folder_;
    static bool ok_;

    // The engine works on this very variable, not on a copy: tests read it to see whether a draw
    // was made and assign it to force the next one. It is declared before audio_ and so outlives
    // it.
    std::uint64_t random_ = 0xC0FFEE;
    Audio audio_;
    std::string initOutput_;
};

std::unique_ptr<fixtures::TempDir> AudioEngine::dir_;
std::string AudioEngine::folder_;
bool AudioEngine::ok_ = true;

// Repeats the engine's generator step so that tests can predict its draws. It advances the
// caller's variable and returns the new value: a state of 1 becomes 8193, then 8257, then
// 1082269761. A state of 0 would stay 0.
std::uint64_t xorshift(std::uint64_t& x) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

TEST(AudioLoading, NoFilesLoadsNothingAndSaysSo) {
    fixtures::TempDir empty;
    Audio audio;
    audio.setSoundFolders({empty.str()});
    testing::internal::CaptureStdout();
    // An empty folder is no failure: init still succeeds, and later plays are silent.
    ASSERT_TRUE(audio.init(true));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Audio: 0/213 sonidos cargados (0 archivos contando variantes)\n"
              "Audio: 0 frases habladas\n");
    audio.play(Sfx::pistol_shot, std::nullopt, 1.0f, 0.1f, 1.0f);
    EXPECT_EQ(audio.measureRms(0.2f), 0.0f);
    // Handle 0 means that nothing was started; real handles count from 1.
    EXPECT_EQ(audio.playTracked(Sfx::agony_scream, glm::vec3(0.0f), 1.0f, 0.0f, 1.0f, false), 0);
}

TEST_F(AudioEngine, CountsIdsAndFilesOfTheSet) {
    // The 10 ids are those with at least one usable file. Pistol 1, rifle 2, step 3, explosion 2,
    // agony 2 and five single files make 15. The phrases have three files but count as 2, since
    // npc0_scream_2 is another take of npc0_scream.
    EXPECT_EQ(initOutput_,
              "Audio: 10/213 sonidos cargados (15 archivos contando variantes)\n"
              "Audio: 2 frases habladas\n");
    struct Case {
        Sfx id;
        int variants;
        int voices;
    };
    const Case cases[] = {
        {Sfx::pistol_shot, 1, 8}, // one file: eight voices
        {Sfx::rifle_shot, 2, 3},  // several files: three voices each
        {Sfx::step_grass, 3, 3},
        {Sfx::explosion, 2, 3},   // base and _3; _1 and _9 are not variants
        {Sfx::agony_scream, 0, 0}, // streamed only: files but no voices
        {Sfx::shotgun_shot, 0, 0}, // no file: silent
    };
    for (const Case& c : cases) {
        EXPECT_EQ(audio_.variantCount(c.id), c.variants) << sfxName(c.id);
        for (int v = 0; v < c.variants; ++v) EXPECT_EQ(audio_.voiceCount(c.id, v), c.voices) << sfxName(c.id);
    }
    EXPECT_TRUE(audio_.hasPhrase("npc0", "scream"));
    EXPECT_TRUE(audio_.hasPhrase("swat", "down"));
    // The number marks a take inside the phrase "scream", so it cannot be asked for as a phrase
    // name.
    EXPECT_FALSE(audio_.hasPhrase("npc0", "scream_2"));
}

// A test run puts each file's decoding off until its first play: the set must
// load to the same counts, variants, voices and lead-ins, a file that is not
// audio must still be left out, and the first play must sound at once.
TEST(AudioLoading, DecodingPutOffUntilFirstPlayLoadsTheSameSet) {
    REQUIRE_ENCODER();
    fixtures::TempDir dir;
    const std::string f = dir.str();
    ASSERT_TRUE(fixtures::writeMp3(f + "pistol_shot.mp3", {0.0f, 0.3f, 0.8f, 0.0f, 0.0f}));
    ASSERT_TRUE(fixtures::writeMp3(f + "rifle_shot.mp3", {0.0f, 0.3f, 0.8f, 0.0f, 0.0f}));
    ASSERT_TRUE(fixtures::writeMp3(f + "flesh_hit.mp3", {0.5f, 0.3f, 0.8f, 0.0f, 0.0f}));
    {
        // The enclosing block closes the stream, so the text is on disk before either engine scans
        // the folder. The file is found under a variant's name but holds no audio.
        std::ofstream notAudio(f + "rifle_shot_2.mp3");
        notAudio << "not a sound at all\n";
    }
    // Each engine has its own state word with the same seed, so one engine's draws do not disturb
    // the other's.
    struct Engine {
        Audio audio;
        std::uint64_t random = 0xC0FFEE;
        std::string output;
    };
    Engine now, later;
    for (Engine* e : {&now, &later}) {
        // The setting is global rather than per engine. It is switched on for the second engine's
        // init alone and off again before the assertion, so a failed start cannot leak it into
        // later tests.
        decodeSoundsOnFirstPlay(e == &later);
        e->audio.setSoundFolders({f});
        e->audio.useRandomState(e->random);
        testing::internal::CaptureStdout();
        const bool started = e->audio.init(true);
        e->output = testing::internal::GetCapturedStdout();
        decodeSoundsOnFirstPlay(false);
        ASSERT_TRUE(started);
    }
    EXPECT_EQ(later.output, now.output);
    EXPECT_EQ(later.output, "Audio: 3/213 sonidos cargados (3 archivos contando variantes)\n"
                            "Audio: 0 frases habladas\n");
    for (Sfx id : {Sfx::pistol_shot, Sfx::rifle_shot, Sfx::flesh_hit}) {
        EXPECT_EQ(later.audio.variantCount(id), 1) << sfxName(id);
        // rifle_shot ends with one variant but was found with two files. The voice number follows
        // the files found, and both ways of loading must agree on it.
        EXPECT_EQ(later.audio.voiceCount(id, 0), now.audio.voiceCount(id, 0)) << sfxName(id);
    }
    EXPECT_EQ(later.audio.voiceCount(Sfx::rifle_shot, 0), 3) << "two files found: three voices each";
    // Played first, then asked: the lead-in is skipped on that very first play.
    later.audio.play(Sfx::flesh_hit, std::nullopt, 1.0f, 0.0f, 1.0f);
    // The file begins with 0.5 s of silence, so sound within the first 0.05 s proves that the
    // lead-in was known when playback began.
    EXPECT_GT(later.audio.measureRms(0.05f), 0.1f);
    EXPECT_EQ(later.audio.onsetFrames(Sfx::flesh_hit, 0), now.audio.onsetFrames(Sfx::flesh_hit, 0));
    // Asked before any play: measured on demand.
    EXPECT_EQ(later.audio.onsetFrames(Sfx::pistol_shot, 0), now.audio.onsetFrames(Sfx::pistol_shot, 0));
    for (Engine* e : {&now, &later}) {
        // Half a second lets the 0.3 s flesh_hit of the second engine run out, so the comparison
        // below hears just the rifle shot in both.
        e->audio.measureRms(0.5f);
        // The second engine has already played once more, so the state words may differ. Zero
        // jitter gives a pitch factor of 1 whatever is drawn, and with a single variant there is
        // nothing to choose.
        e->audio.play(Sfx::rifle_shot, std::nullopt, 1.0f, 0.0f, 1.0f);
    }
    EXPECT_NEAR(later.audio.measureRms(0.2f), now.audio.measureRms(0.2f), 1e-4f);
}

TEST_F(AudioEngine, LeadInIsMeasuredAndSkipped) {
    // Half a second is 24000 frames at 48 kHz. The tolerance accepts 22608 to 25008, which leaves
    // room for the shift and blur of MP3 encoding.
    EXPECT_NEAR(static_cast<double>(audio_.onsetFrames(Sfx::flesh_hit, 0)), 23808.0, 1200.0);
    EXPECT_LT(audio_.onsetFrames(Sfx::pistol_shot, 0), 500u);
    audio_.play(Sfx::flesh_hit, std::nullopt, 1.0f, 0.0f, 1.0f);
    EXPECT_GT(level(0.05f), 0.1f) << "playback starts on the first audible sample";
}

// ---------------------------------------------------------------------------
// One-shots
// ---------------------------------------------------------------------------

TEST_F(AudioEngine, SilenceIsSilentAndAShotIsLoud) {
    // Exact zero, not merely quiet: an idle offline mixer must add no noise, or the small
    // thresholds used in other tests would mean nothing.
    EXPECT_EQ(level(0.4f), 0.0f);
    audio_.play(Sfx::pistol_shot, std::nullopt, 1.0f, 0.08f, 1.0f);
    EXPECT_GT(level(0.4f), 0.1f);
    // This window starts 0.4 s after the shot. Even at the lowest pitch the jitter allows, 0.92,
    // the 0.3 s file lasts about 0.33 s.
    EXPECT_LT(level(0.4f), 0.001f) << "a one-shot ends";
}

TEST_F(AudioEngine, TwoVariantsAlternateStartingWithTheSecond) {
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        audio_.play(Sfx::rifle_shot, std::nullopt, 1.0f, 0.1f, 1.0f);
        seen.push_back(audio_.lastPlay().variant);
    }
    // The first play avoids the base file, variant 0, and later plays avoid the one before. With
    // two variants that leaves no freedom, so the order is fixed whatever the generator gives.
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 1, 0, 1, 0}));
}

TEST_F(AudioEngine, ThreeVariantsNeverRepeatAndNeverStartOnTheBase) {
    std::set<int> used;
    // -1 matches no variant, so the comparison with the previous play cannot fail in the first
    // round.
    int previous = -1;
    for (int i = 0; i < 60; ++i) {
        audio_.play(Sfx::step_grass, glm::vec3(1.0f, 0.0f, 0.0f), 1.0f, 0.1f, 1.0f);
        const int v = audio_.lastPlay().variant;
        if (i == 0) {
            EXPECT_NE(v, 0);
        }
        EXPECT_NE(v, previous);
        EXPECT_EQ(audio_.lastVariant(Sfx::step_grass), v);
        used.insert(v);
        previous = v;
    }
    // Not repeating could also be met by swapping between two variants, so the set checks that the
    // third one comes up as well.
    EXPECT_EQ(used.size(), 3u);
}

TEST_F(AudioEngine, VoicesRotateAndTheNinthPlayRestartsTheFirst) {
    std::vector<int> voices;
    for (int i = 0; i < 9; ++i) {
        audio_.play(Sfx::pistol_shot, std::nullopt, 1.0f, 0.0f, 1.0f);
        voices.push_back(audio_.lastPlay().voice);
    }
    // A sound with one file has eight voices, used in turn. The ninth play takes voice 0 again
    // although nothing has been rendered and that voice is still busy.
    EXPECT_EQ(voices, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 0}));
    EXPECT_GT(level(0.1f), 0.1f);
}

TEST_F(AudioEngine, PitchJitterFollowsTheGeneratorAndStaysInRange) {
    // A copy stepped beside the engine. It stays in step because a play of a one-file sound takes
    // exactly one draw, for the pitch; an extra draw would shift the predictions that follow.
    std::uint64_t predicted = random_;
    for (int i = 0; i < 200; ++i) {
        audio_.play(Sfx::pistol_shot, std::nullopt, 1.0f, 0.1f, 1.0f);
        const std::uint64_t x = xorshift(predicted);
        // Takes 24 bits of the draw, which a float holds exactly, and divides by 2^24, giving a
        // value from 0 up to but not including 1.
        const float u = static_cast<float>((x >> 16) & 0xFFFFFF) / 16777216.0f;
        // Spreads u over the jitter of 0.1 to both sides: 0 gives 0.9, 0.5 gives 1.0, and the
        // largest u stays just under 1.1.
        const float expected = 1.0f + (u * 0.2f - 0.1f);
        const float pitch = audio_.lastPlay().pitch;
        EXPECT_NEAR(pitch, expected, 1e-5f);
        // The lower end can be reached, so it gets a small allowance for rounding; the upper end
        // cannot.
        EXPECT_GE(pitch, 0.9f - 1e-6f);
        EXPECT_LT(pitch, 1.1f);
    }
}

// With a looks-only source, one-shots (variant and pitch) draw from it and never
// step the game's state word; tracked sounds, whose ends the game waits on, still do.
TEST_F(AudioEngine, OneShotsDrawFromTheLooksSourceAndTrackedSoundsFromTheStateWord) {
    FxRng looks{0x1234567};
    audio_.useOneShotRandom(looks);
    const std::uint64_t before = random_;
    // The copy is made before any play and stepped once for each of the 50 pistol shots, as the
    // engine should step the original.
    FxRng predicted = looks;
    for (int i = 0; i < 50; ++i) {
        audio_.play(Sfx::pistol_shot, std::nullopt, 1.0f, 0.1f, 1.0f);
        const std::uint64_t x = rngStep(predicted);
        const float u = static_cast<float>((x >> 16) & 0xFFFFFF) / 16777216.0f;
        EXPECT_NEAR(audio_.lastPlay().pitch, 1.0f + (u * 0.2f - 0.1f), 1e-5f);
    }
    int variants = 0;
    for (int i = 0; i < 6; ++i) {
        audio_.play(Sfx::rifle_shot, std::nullopt, 1.0f, 0.1f, 1.0f);
        // Variant 0 sets the bit worth 1 and variant 1 the bit worth 2, so a sum of 3 means that
        // both were heard.
        variants |= 1 << audio_.lastPlay().variant;
    }
    EXPECT_EQ(variants, 3) << "both variants still come up";
    EXPECT_EQ(random_, before) << "one-shots leave the game's state word alone";
    // The copy already accounts for the 50 pistol shots. Each of the six rifle shots takes two
    // draws, one for the variant and one for the pitch, which makes the 12 further steps.
    EXPECT_EQ(looks.counter, predicted.counter + 12 * kFxGamma);

    const FxRng looksBefore = looks;
    const int h = audio_.playTracked(Sfx::agony_scream, glm::vec3(1.0f), 1.0f, 0.06f, 1.0f, false);
    ASSERT_NE(h, 0);
    EXPECT_NE(random_, before) << "a tracked sound draws from the state word";
    // The tracked sound must leave the looks source alone, even though a one-shot source has been
    // set.
    EXPECT_EQ(looks.counter, looksBefore.counter);
}

TEST_F(AudioEngine, NegativeJitterFactorKeepsThePreviousPitch) {
    // Eight plays go once round the eight voices and leave each of them at pitch 1.3, so the next
    // play lands on a voice whose earlier pitch is known.
    for (int i = 0; i < 8; ++i) audio_.play(Sfx::pistol_shot, std::nullopt, 1.0f, 0.0f, 1.3f);
    // A state whose next draw gives a factor below zero with jitter 2.
    std::uint64_t state = 1;
    // With jitter 2 the factor is 1 + (4u - 2), which is zero or less when u is at most 0.25.
    // State 1 already qualifies: its draw gives u of about 0.001 and a factor of about -0.996.
    for (;;) {
        std::uint64_t next = state;
        const std::uint64_t x = xorshift(next);
        const float u = static_cast<float>((x >> 16) & 0xFFFFFF) / 16777216.0f;
        if (1.0f + (u * 4.0f - 2.0f) <= 0.0f) break;
        ++state;
    }
    // The engine reads its state from this variable, so the assignment decides the next draw.
    random_ = state;
    audio_.play(Sfx::pistol_shot, std::nullopt, 1.0f, 2.0f, 1.0f);
    EXPECT_EQ(audio_.lastPlay().voice, 0);
    // The play asks for base pitch 1.0, so 1.3 can only be what voice 0 kept from its first play.
    EXPECT_FLOAT_EQ(audio_.lastPlay().pitch, 1.3f);
}

TEST_F(AudioEngine, HookSeesOneShotsAndTrackedButNotPhrases) {
    struct Call {
        Sfx id;
        bool positioned;
        float volume;
        bool tracked;
    };
    std::vector<Call> calls;
    // The lambda holds a reference to the local vector, so the hook must not be called once this
    // test's locals are gone.
    audio_.hook = [&calls](Sfx id, std::optional<glm::vec3> p, float v, bool t) {
        calls.push_back({id, p.has_value(), v, t});
    };
    audio_.play(Sfx::pistol_shot, std::nullopt, 0.7f, 0.1f, 1.0f);
    audio_.play(Sfx::shotgun_shot, glm::vec3(1.0f), 0.5f, 0.1f, 1.0f); // no file: still seen
    audio_.playTracked(Sfx::rocket_loop, glm::vec3(2.0f), 0.9f, 0.05f, 1.0f, true);
    audio_.playPhrase("npc0", "scream", std::nullopt, 1.0f);
    // Four requests were made and the phrase is the one not reported. This is an assertion because
    // the lines below index the vector.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].id, Sfx::pistol_shot);
    EXPECT_FALSE(calls[0].positioned);
    EXPECT_FLOAT_EQ(calls[0].volume, 0.7f);
    EXPECT_EQ(calls[1].id, Sfx::shotgun_shot);
    EXPECT_TRUE(calls[1].positioned);
    EXPECT_EQ(calls[2].id, Sfx::rocket_loop);
    EXPECT_TRUE(calls[2].tracked);
}

TEST_F(AudioEngine, LogLinesForSoundsAndPhrases) {
    audio_.logSounds = true;
    testing::internal::CaptureStdout();
    audio_.play(Sfx::pistol_shot, std::nullopt, 0.5f, 0.1f, 1.0f);
    audio_.playPhrase("npc0", "scream", std::nullopt, 1.0f);
    audio_.setMenuMode(true);
    audio_.play(Sfx::explosion, std::nullopt, 1.0f, 0.1f, 1.0f);
    // The explosion leaves no line, because menu mode stops it before the log. Volumes are printed
    // with two decimals.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[sonido] pistol_shot vol=0.50\n[frase] npc0_scream vol=1.00\n");
}

// ---------------------------------------------------------------------------
// Menu mode
// ---------------------------------------------------------------------------

TEST_F(AudioEngine, MenuModePassesOnlyInterfaceSounds) {
    int hooked = 0;
    audio_.hook = [&hooked](Sfx, std::optional<glm::vec3>, float, bool) { ++hooked; };
    audio_.setMenuMode(true);
    audio_.play(Sfx::explosion, std::nullopt, 1.0f, 0.1f, 1.0f);
    // The filter comes before the hook, so a blocked sound is neither heard nor reported.
    EXPECT_EQ(hooked, 0);
    EXPECT_LT(level(0.2f), 0.001f);
    audio_.play(Sfx::ui_click, std::nullopt, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(hooked, 1);
    EXPECT_GT(level(0.05f), 0.01f);

    // Blocked calls answer as failed ones do: handle 0 for a tracked sound and length 0 for a
    // phrase.
    EXPECT_EQ(audio_.playTracked(Sfx::rocket_loop, glm::vec3(0.0f), 1.0f, 0.0f, 1.0f, true), 0);
    EXPECT_EQ(audio_.playPhrase("npc0", "scream", std::nullopt, 1.0f), 0.0f);
    audio_.setLoop(Sfx::amb_rain, true, 1.0f, 1.0f);
    EXPECT_FALSE(audio_.loopPlaying(Sfx::amb_rain));
    audio_.loop(Sfx::menu_music, true);
    EXPECT_FALSE(audio_.loopPlaying(Sfx::menu_music)) << "loops cannot start in menu mode";

    audio_.setMenuMode(false);
    // The loop has to start outside the menu, where starting is allowed, so that the stop request
    // inside it has something to stop.
    audio_.setLoop(Sfx::amb_rain, true, 1.0f, 1.0f);
    audio_.setMenuMode(true);
    audio_.setLoop(Sfx::amb_rain, false, 1.0f, 1.0f);
    EXPECT_FALSE(audio_.loopPlaying(Sfx::amb_rain)) << "switching off works in menu mode";
}

// ---------------------------------------------------------------------------
// Tracked sounds
// ---------------------------------------------------------------------------

TEST_F(AudioEngine, TrackedHandlesCountFromOneAndFailuresTakeNone) {
    EXPECT_EQ(audio_.playTracked(Sfx::rocket_loop, glm::vec3(1.0f), 1.0f, 0.05f, 1.0f, true), 1);
    EXPECT_EQ(audio_.playTracked(Sfx::agony_scream, glm::vec3(1.0f), 1.0f, 0.06f, 1.0f, false), 2);
    // spray_hiss has no file here. The failed start returns 0 and uses up no number, so the next
    // sound gets 3 and not 4.
    EXPECT_EQ(audio_.playTracked(Sfx::spray_hiss, glm::vec3(1.0f), 1.0f, 0.04f, 1.0f, true), 0);
    EXPECT_EQ(audio_.playTracked(Sfx::agony_scream, glm::vec3(1.0f), 1.0f, 0.06f, 1.0f, false), 3);
    EXPECT_TRUE(audio_.isPlaying(1));
    EXPECT_FALSE(audio_.isPlaying(0));
    EXPECT_FALSE(audio_.isPlaying(99));
    audio_.moveTracked(99, glm::vec3(0.0f));     // unknown handles are ignored
    audio_.fadeOutTracked(99, 1.0f);
    EXPECT_GT(level(0.2f), 0.05f);
}

TEST_F(AudioEngine, TrackedFileChoiceNeverRepeats) {
    int previous = -1;
    for (int i = 0; i < 6; ++i) {
        audio_.playTracked(Sfx::agony_scream, glm::vec3(1.0f), 1.0f, 0.06f, 1.0f, false);
        // Tracked sounds are streamed and agony_scream has no loaded variants, yet lastVariant
        // still reports which of its two files was taken.
        const int file = audio_.lastVariant(Sfx::agony_scream);
        EXPECT_NE(file, previous);
        previous = file;
    }
}

TEST_F(AudioEngine, ZeroSecondFadeTakesTenMillisecondsThenReleasesTheHandle) {
    const int h = audio_.playTracked(Sfx::agony_scream, glm::vec3(2.0f, 0.0f, 0.0f), 1.0f, 0.0f, 1.0f, false);
    ASSERT_EQ(h, 1);
    EXPECT_GT(level(0.2f), 0.05f);
    audio_.fadeOutTracked(h, 0.0f);
    // The handle stops answering at the fade request, but the sound itself is still there:
    // trackedCount below stays at 1 until the fade has ended and reapFinished has run.
    EXPECT_FALSE(audio_.isPlaying(h)) << "a released handle no longer plays";
    level(0.004f); // within the 10 ms fade
    audio_.reapFinished();
    EXPECT_EQ(audio_.trackedCount(), 1) << "still fading";
    // Together with the 4 ms before, 14 ms have been rendered, which is past the 10 ms fade.
    level(0.01f);
    audio_.reapFinished();
    EXPECT_EQ(audio_.trackedCount(), 0);
    EXPECT_LT(level(0.1f), 0.001f);
    EXPECT_EQ(audio_.playTracked(Sfx::agony_scream, glm::vec3(1.0f), 1.0f, 0.0f, 1.0f, false), 2)
        << "handles are never reused";
}

TEST_F(AudioEngine, FadeRampsDownOverItsLength) {
    const int h = audio_.playTracked(Sfx::rocket_loop, glm::vec3(0.0f, 0.0f, -1.0f), 1.0f, 0.0f, 1.0f, true);
    const float before = level(0.1f);
    audio_.fadeOutTracked(h, 0.4f);
    // Had this request replaced the first, the sound would be gone after 10 ms and the later
    // windows silent.
    audio_.fadeOutTracked(h, 0.01f); // a second request leaves the first fade alone
    // Three windows in a row cover 0 to 0.3 s of the 0.4 s fade. The file is a steady tone, so a
    // falling level comes from the fade and not from the recording.
    const float first = level(0.1f);
    const float second = level(0.1f);
    const float third = level(0.1f);
    EXPECT_GT(before, first);
    EXPECT_GT(first, second);
    EXPECT_GT(second, third);
    EXPECT_GT(third, 0.0f) << "the fade lasts its full 0.4 s";
    // This window ends at 0.39 s, just inside the fade; the 0.02 s after it carries playback
    // beyond 0.4 s before silence is checked.
    EXPECT_GT(level(0.09f), 0.0f);
    level(0.02f);
    EXPECT_LT(level(0.1f), 0.001f) << "silent once the fade has ended";
}

TEST_F(AudioEngine, FinishedTrackedSoundsAndPhrasesAreReaped) {
    audio_.playTracked(Sfx::agony_scream, glm::vec3(1.0f), 1.0f, 0.0f, 1.0f, false);
    audio_.playPhrase("swat", "down", std::nullopt, 1.0f);
    // Reaping straight after the start must remove nothing; otherwise the zero counts at the end
    // would prove little.
    audio_.reapFinished();
    EXPECT_EQ(audio_.trackedCount(), 1);
    EXPECT_EQ(audio_.phrasesPlaying(), 1);
    // 2.3 s outlasts both the 2 s scream and the 0.7 s phrase.
    level(2.3f);
    // The sound has ended but is still on the books: isPlaying turns false by itself, while the
    // count drops when reapFinished runs.
    EXPECT_FALSE(audio_.isPlaying(1));
    audio_.reapFinished();
    EXPECT_EQ(audio_.trackedCount(), 0);
    EXPECT_EQ(audio_.phrasesPlaying(), 0);
}

// ---------------------------------------------------------------------------
// Loops
// ---------------------------------------------------------------------------

TEST_F(AudioEngine, LoopKeepsPlayingWhenAskedAgainAndRestartsAfterStop) {
    // amb_rain: 0.2 s of silence, then a tone; a restart is heard as silence.
    audio_.setLoop(Sfx::amb_rain, true, 0.8f, 1.0f);
    EXPECT_TRUE(audio_.loopPlaying(Sfx::amb_rain));
    // Carries playback past the 0.2 s of silence, so that the next window falls on the tone.
    level(0.3f);
    EXPECT_GT(level(0.05f), 0.05f);
    audio_.setLoop(Sfx::amb_rain, true, 0.8f, 1.0f);
    // This window covers 0.35 to 0.4 s of the loop. A restart would put it inside the silent
    // beginning and fail.
    EXPECT_GT(level(0.05f), 0.05f) << "asking again does not restart";
    audio_.setLoop(Sfx::amb_rain, false, 0.8f, 1.0f);
    EXPECT_FALSE(audio_.loopPlaying(Sfx::amb_rain));
    EXPECT_LT(level(0.05f), 0.01f);
    audio_.setLoop(Sfx::amb_rain, true, 0.8f, 1.0f);
    EXPECT_LT(level(0.1f), 0.01f) << "a restart begins at the silent start";
    // Brings the restarted loop to 0.25 s, beyond its silence, to show that it is really running
    // and not just quiet.
    level(0.15f);
    EXPECT_GT(level(0.05f), 0.05f);
}

TEST_F(AudioEngine, LoopWrapsAroundPastItsEnd) {
    audio_.loop(Sfx::menu_music, true);
    // The file lasts 1 s, so the measuring window that follows lies entirely after the first wrap.
    level(1.5f);
    EXPECT_GT(level(0.2f), 0.05f);
}

TEST_F(AudioEngine, LoopLevelFollowsEachCallAndMusicVolume) {
    audio_.setLoop(Sfx::music_calm, true, 1.0f, 1.0f); // no file: nothing happens
    EXPECT_FALSE(audio_.loopPlaying(Sfx::music_calm));
    audio_.loop(Sfx::menu_music, true);
    const float at06 = level(0.2f);
    audio_.setVolumes(1.0f, 1.0f, 1.0f, 0.3f); // applied at once to the menu music
    const float at03 = level(0.2f);
    // The fixture starts music at 0.6. Halving that to 0.3 must halve the level of a loop that is
    // already playing, without another call to loop.
    EXPECT_NEAR(at03 / at06, 0.5f, 0.05f);
    audio_.setLoop(Sfx::amb_rain, true, 1.0f, 1.0f);
    level(0.3f);
    // Measured with the menu music still sounding at 0.3 under the full rain. The quiet
    // measurement drops the music and takes the rain at a quarter, so less than half is a wide
    // margin.
    const float loud = level(0.2f) ;
    audio_.loop(Sfx::menu_music, false);
    audio_.setLoop(Sfx::amb_rain, true, 0.25f, 1.0f);
    const float quiet = level(0.2f);
    EXPECT_LT(quiet, loud * 0.5f);
}

// ---------------------------------------------------------------------------
// Positions, volumes, echo
// ---------------------------------------------------------------------------

TEST_F(AudioEngine, PositionedGainFallsWithDistance) {
    struct Case {
        float distance;
        float gain; // inverse distance, reference 3 m, rolloff 0.8
    };
    // The gain is 3 / (3 + 0.8 * (d - 3)). At 6 m that is 3 / 5.4 = 0.556 and at 30 m 3 / 24.6 =
    // 0.122. The 3 m case must stay first, because the others are divided by its level.
    const Case cases[] = {{3.0f, 1.0f}, {6.0f, 0.556f}, {12.0f, 0.294f}, {30.0f, 0.122f}};
    float nearLevel = 0.0f;
    for (const Case& c : cases) {
        audio_.play(Sfx::pistol_shot, glm::vec3(0.0f, 0.0f, -c.distance), 1.0f, 0.0f, 1.0f);
        const float l = level(0.3f);
        // Renders past the end of the shot, so that a loud near shot does not leak into the
        // measurement of the next, quieter one.
        level(0.2f);
        if (c.distance == 3.0f) nearLevel = l;
        EXPECT_NEAR(l / nearLevel, c.gain, c.gain * 0.15f) << c.distance << " m";
    }
}

TEST_F(AudioEngine, PositionedSoundPansTowardItsSide) {
    float lr[2];
    // Facing -z with y up puts +x on the right. lr[0] is the left channel and lr[1] the right.
    audio_.setListener(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -1.0f));
    audio_.play(Sfx::pistol_shot, glm::vec3(4.0f, 0.0f, 0.0f), 1.0f, 0.0f, 1.0f);
    audio_.measureRms(0.3f, lr);
    EXPECT_GT(lr[1], lr[0] * 2.0f) << "a sound on the right is louder on the right";
    level(0.2f);
    // Turning the listener around swaps the sides.
    audio_.setListener(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    audio_.play(Sfx::pistol_shot, glm::vec3(4.0f, 0.0f, 0.0f), 1.0f, 0.0f, 1.0f);
    audio_.measureRms(0.3f, lr);
    EXPECT_GT(lr[0], lr[1] * 2.0f);
    level(0.2f);
    audio_.play(Sfx::pistol_shot, std::nullopt, 1.0f, 0.0f, 1.0f);
    audio_.measureRms(0.3f, lr);
    EXPECT_NEAR(lr[0], lr[1], lr[0] * 0.05f) << "unpositioned sounds are centred";
}

TEST_F(AudioEngine, VolumesScaleWhatStartsAfterwards) {
    audio_.setVolumes(1.0f, 0.25f, 0.75f, 0.4f);
    const AudioVolumes v = audio_.volumes();
    EXPECT_FLOAT_EQ(v.master, 1.0f);
    EXPECT_FLOAT_EQ(v.effects, 0.25f);
    EXPECT_FLOAT_EQ(v.voices, 0.75f);
    EXPECT_FLOAT_EQ(v.music, 0.4f);
    audio_.play(Sfx::pistol_shot, std::nullopt, 0.8f, 0.0f, 1.0f);
    // The play volume times the effects volume: 0.8 * 0.25 = 0.2. The voices and music values
    // differ from it, so using the wrong one would show.
    EXPECT_FLOAT_EQ(audio_.lastPlay().gain, 0.2f);
    level(0.5f);

    audio_.setVolumes(0.0f, 1.0f, 1.0f, 0.6f);
    audio_.play(Sfx::pistol_shot, std::nullopt, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(level(0.3f), 0.0f) << "master 0 silences everything";
    audio_.setVolumes(-2.0f, 1.0f, 1.0f, 0.6f);
    // A negative volume is stored as 0, not merely treated as 0 while mixing.
    EXPECT_FLOAT_EQ(audio_.volumes().master, 0.0f);
}

TEST(AudioVolumesBeforeInit, NotStartedStoresNothing) {
    Audio audio;
    audio.setVolumes(0.1f, 0.2f, 0.3f, 0.4f);
    const AudioVolumes v = audio.volumes();
    // The values passed in are dropped and the starting ones stay, so volumes must be set after
    // init, as the fixture does.
    EXPECT_FLOAT_EQ(v.effects, 1.0f);
    EXPECT_FLOAT_EQ(v.voices, 1.0f);
    EXPECT_FLOAT_EQ(v.music, 0.6f);
}

TEST_F(AudioEngine, EchoLeavesATailAfterTheShot) {
    audio_.play(Sfx::pistol_shot, std::nullopt, 1.0f, 0.0f, 1.0f);
    // Skips the 0.3 s shot itself, so that the next window holds nothing but what follows it.
    level(0.35f);
    EXPECT_LT(level(0.5f), 0.001f) << "dry: nothing after the shot";

    audio_.setEcho(0.3f, 0.14f);
    audio_.play(Sfx::pistol_shot, std::nullopt, 1.0f, 0.0f, 1.0f);
    level(0.35f);
    const float tail = level(0.5f);
    EXPECT_GT(tail, 0.005f) << "both echo lines repeat the shot";
    EXPECT_LT(tail, 0.2f);

    // Loops bypass the echo.
    audio_.setEcho(0.0f, 0.0f);
    // With the echo off, two seconds let the tail of the shot die away before the loop is tested.
    level(2.0f);
    audio_.setEcho(0.3f, 0.14f);
    audio_.loop(Sfx::menu_music, true);
    level(0.3f);
    audio_.loop(Sfx::menu_music, false);
    // Renders just past the stop. If the loop had fed the echo, its repeats would be heard in the
    // window below.
    level(0.02f);
    EXPECT_LT(level(0.3f), 0.001f);
}

// ---------------------------------------------------------------------------
// Phrases
// ---------------------------------------------------------------------------

TEST_F(AudioEngine, PhraseReturnsItsLengthAndRotatesTakes) {
    std::vector<float> lengths;
    for (int i = 0; i < 4; ++i) lengths.push_back(audio_.playPhrase("npc0", "scream", std::nullopt, 1.0f));
    // The two takes last about 1 s and 0.5 s, so the returned length tells which one was played.
    for (float l : lengths) EXPECT_TRUE(std::fabs(l - 1.0f) < 0.05f || std::fabs(l - 0.5f) < 0.05f) << l;
    EXPECT_NE(lengths[0], lengths[1]);
    // The same file gives the same length exactly, so equality shows the takes alternating: first
    // and third alike, second and fourth alike.
    EXPECT_EQ(lengths[0], lengths[2]);
    EXPECT_EQ(lengths[1], lengths[3]);
    EXPECT_GT(level(0.2f), 0.05f);

    EXPECT_NEAR(audio_.playPhrase("swat", "down", glm::vec3(3.0f, 0.0f, 0.0f), 0.9f), 0.7f, 0.05f);
    EXPECT_EQ(audio_.playPhrase("swat", "nothing", std::nullopt, 1.0f), 0.0f);
}

// ---------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------

TEST(AudioLifecycle, NotStartedEngineKeepsHookAndLogs) {
    Audio audio;
    int hooked = 0;
    audio.hook = [&hooked](Sfx, std::optional<glm::vec3>, float, bool) { ++hooked; };
    audio.logSounds = true;
    testing::internal::CaptureStdout();
    audio.play(Sfx::explosion, glm::vec3(1.0f), 1.0f, 0.1f, 1.0f);
    EXPECT_EQ(audio.playTracked(Sfx::rocket_loop, glm::vec3(1.0f), 1.0f, 0.0f, 1.0f, true), 0);
    EXPECT_EQ(audio.playPhrase("npc0", "scream", std::nullopt, 1.0f), 0.0f);
    // The tracked sound between the two reaches the hook but writes no line.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[sonido] explosion vol=1.00\n[frase] npc0_scream vol=1.00\n");
    // The play and the tracked request are counted although nothing can sound; the phrase is not,
    // as in a running engine.
    EXPECT_EQ(hooked, 2);
    EXPECT_EQ(audio.measureRms(0.1f), 0.0f);
    EXPECT_FALSE(audio.isPlaying(1));
    audio.setLoop(Sfx::amb_rain, true, 1.0f, 1.0f);
    audio.reapFinished();
    audio.shutdown();
}

TEST_F(AudioEngine, ShutdownTwiceAndCallsAfterwardAreHarmless) {
    // One loop, one tracked sound and one phrase are running, so that shutdown has something of
    // each kind to release.
    audio_.loop(Sfx::amb_rain, true);
    audio_.playTracked(Sfx::agony_scream, glm::vec3(1.0f), 1.0f, 0.0f, 1.0f, false);
    audio_.playPhrase("npc0", "scream", std::nullopt, 1.0f);
    audio_.shutdown();
    EXPECT_FALSE(audio_.started());
    audio_.shutdown();
    audio_.play(Sfx::pistol_shot, std::nullopt, 1.0f, 0.1f, 1.0f);
    EXPECT_EQ(audio_.measureRms(0.1f), 0.0f);
    // Handle 1 belonged to the scream started above, so this checks a handle that was once valid
    // and not an invented one.
    EXPECT_FALSE(audio_.isPlaying(1));
}

TEST_F(AudioEngine, InitAgainAfterShutdownLoadsTheSetAfresh) {
    audio_.shutdown();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(audio_.init(true));
    // The folders are not set again, so the engine must have kept them. Equal text also shows that
    // the counts start from zero and do not add up over two loads.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), initOutput_);
    audio_.play(Sfx::pistol_shot, std::nullopt, 1.0f, 0.0f, 1.0f);
    EXPECT_GT(level(0.2f), 0.1f);
}

TEST_F(AudioEngine, TwoEnginesMixApart) {
    Audio other;
    other.setSoundFolders({folder_});
    testing::internal::CaptureStdout();
    ASSERT_TRUE(other.init(true));
    testing::internal::GetCapturedStdout();
    audio_.play(Sfx::pistol_shot, std::nullopt, 1.0f, 0.0f, 1.0f);
    // The shot was played on the fixture's engine, so any sound here would mean that the two share
    // a mix.
    EXPECT_EQ(other.measureRms(0.2f), 0.0f);
    EXPECT_GT(level(0.2f), 0.1f);
    other.play(Sfx::pistol_shot, std::nullopt, 1.0f, 0.0f, 1.0f);
    EXPECT_GT(other.measureRms(0.2f), 0.1f);
}

// The census of what an engine holds: a buffer and a source for each sound that
// plays until it is reaped, one loop channel per looping sound however often it
// loops, one buffer per sound whose decoding waited for its first play, and
// nothing left once the engine shuts down.
TEST_F(AudioEngine, CensusFollowsWhatPlaysWhatIsKeptAndWhatShutDownGivesBack) {
    // The counts cover every engine alive, including the fixture's, so the test works with
    // differences: before for what existed earlier, and base for the new engine once started.
    const AlObjectCounts before = liveAlObjects();
    Audio other;
    other.setSoundFolders({folder_});
    decodeSoundsOnFirstPlay(true);
    testing::internal::CaptureStdout();
    const bool started = other.init(true);
    testing::internal::GetCapturedStdout();
    // Switched off before the assertion can leave the test, as the setting outlives this engine.
    decodeSoundsOnFirstPlay(false);
    ASSERT_TRUE(started);
    const AlObjectCounts base = liveAlObjects();
    EXPECT_GT(base.sources, before.sources) << "the voices are made at start-up";
    EXPECT_EQ(base.buffers, before.buffers) << "no sound decoded before its first play";

    other.play(Sfx::pistol_shot, std::nullopt, 1.0f, 0.0f, 1.0f);
    // The second play finds the sound already decoded, so it adds no buffer and decodedOnFirstPlay
    // rises by 1, not 2.
    other.play(Sfx::pistol_shot, std::nullopt, 1.0f, 0.0f, 1.0f);
    other.playTracked(Sfx::agony_scream, glm::vec3(1.0f), 1.0f, 0.0f, 1.0f, false);
    other.playPhrase("swat", "down", std::nullopt, 1.0f);
    for (int i = 0; i < 3; ++i) {
        other.setLoop(Sfx::amb_rain, true, 0.8f, 1.0f);
        other.setLoop(Sfx::amb_rain, false, 0.8f, 1.0f);
    }
    AlObjectCounts live = liveAlObjects();
    EXPECT_EQ(live.decodedOnFirstPlay - base.decodedOnFirstPlay, 1);
    EXPECT_EQ(live.playing - base.playing, 2);
    EXPECT_EQ(live.loopChannels - base.loopChannels, 1);
    // One buffer for the decoded pistol shot, two for the scream and the phrase, and one for the
    // rain's loop channel, however often it was switched.
    EXPECT_EQ(live.buffers - base.buffers, 1 + 2 + 1);
    // The scream, the phrase and the loop channel take a source each. The pistol shots add none,
    // since their voices were made at start-up and are part of base.
    EXPECT_EQ(live.sources - base.sources, 2 + 1);

    other.measureRms(2.3f);
    other.reapFinished();
    live = liveAlObjects();
    EXPECT_EQ(live.playing, base.playing) << "what ended is freed";
    // The decoded pistol shot and the loop channel's buffer are kept after their sounds end, ready
    // for the next use.
    EXPECT_EQ(live.buffers - base.buffers, 1 + 1);
    EXPECT_EQ(live.sources - base.sources, 1);

    other.shutdown();
    live = liveAlObjects();
    // Compared with before, not with base: the voices made at start-up have to be given back too.
    EXPECT_EQ(live.buffers, before.buffers);
    EXPECT_EQ(live.sources, before.sources);
    EXPECT_EQ(live.playing, before.playing);
    EXPECT_EQ(live.decodedOnFirstPlay, before.decodedOnFirstPlay);
    EXPECT_EQ(live.loopChannels, before.loopChannels);
}

TEST(AudioDevice, RealDeviceStartsPlaysAndStopsFromTheMainThread) {
    // The test environment selects OpenAL's null output; without any device
    // the engine must still come back cleanly.
    Audio audio;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool started = audio.init(false);
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // A machine without a device is an accepted outcome, but the message must then be exactly this
    // one line.
    if (!started) {
        EXPECT_EQ(err, "Audio: no se pudo iniciar el dispositivo\n");
        return;
    }
    EXPECT_GT(audio.outputRate(), 0);
    for (int i = 0; i < 50; ++i) {
        audio.play(Sfx::ui_click, std::nullopt, 1.0f, 0.1f, 1.0f);
        // Moving the listener and reaping between plays makes the calls a game would make each
        // frame, against a device that is really running.
        audio.setListener(glm::vec3(static_cast<float>(i), 0.0f, 0.0f), glm::vec3(0.0f, 0.0f, -1.0f));
        audio.reapFinished();
    }
    EXPECT_EQ(audio.measureRms(0.1f), 0.0f) << "a real device cannot be pulled";
    audio.shutdown();
    EXPECT_FALSE(audio.started());
}

// The game's clock on a real device: what `isPlaying` answers, when sounds are
// reaped and how long a fade lasts follow the seconds the game counted, never
// how far the device got meanwhile, so a slow machine hears the same game.
class AudioGameClock : public AudioEngine {
protected:
    // Does not call the base version, which would start the offline mixer. A missing device is
    // recorded in device_ rather than failed, and each test then skips.
    void SetUp() override {
        REQUIRE_ENCODER();
        ASSERT_TRUE(ok_) << "could not build the sound fixtures";
        audio_.setSoundFolders({folder_});
        audio_.useRandomState(random_);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        device_ = audio_.init(false);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        audio_.useGameClock(true);
    }
    // Lets the device play the tracked sound to its end, polled for 20 s at most
    // (a hang guard): the game's clock is off meanwhile, so `isPlaying` answers
    // what the device did. False when the device never got there.
    bool deviceFinishes(int handle) {
        // With the game's clock on, isPlaying would follow the counted seconds, which do not move
        // during this wait, and the loop would run to its limit.
        audio_.useGameClock(false);
        const auto give = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool finished = !audio_.isPlaying(handle);
        while (!finished && std::chrono::steady_clock::now() < give) {
            std::this_thread::yield();
            finished = !audio_.isPlaying(handle);
        }
        // Reached on success and on timeout alike, so the caller gets its clock back in both
        // cases.
        audio_.useGameClock(true);
        return finished;
    }
    bool device_ = false;
};

TEST_F(AudioGameClock, ATrackedSoundEndsWhenTheGameHasCountedItsLengthOverItsPitch) {
    if (!device_) GTEST_SKIP() << "no sound device";
    struct Case {
        // The expected end is the file's length divided by the pitch. The 2 s scream at pitch 2
        // ends after 1 s, so 0.97 s still plays and 1.1 s does not.
        const char* name;
        Sfx id;
        float pitch;
        float counted;  // game seconds after the start
        bool playing;
    };
    // agony_scream lasts 2 s, step_grass 0.1 s (plus the encoder's few ms).
    const Case cases[] = {
        {"just started", Sfx::agony_scream, 1.0f, 0.0f, true},
        {"near its end", Sfx::agony_scream, 1.0f, 1.95f, true},
        {"past its end", Sfx::agony_scream, 1.0f, 2.2f, false},
        {"twice as fast, near its end", Sfx::agony_scream, 2.0f, 0.97f, true},
        {"twice as fast, past its end", Sfx::agony_scream, 2.0f, 1.1f, false},
        {"a short one the device finished long ago", Sfx::step_grass, 1.0f, 0.09f, true},
        {"a short one past its end", Sfx::step_grass, 1.0f, 0.2f, false},
    };
    for (const Case& c : cases) {
        const int h = audio_.playTracked(c.id, glm::vec3(1.0f), 1.0f, 0.0f, c.pitch, false);
        ASSERT_NE(h, 0) << c.name;
        if (c.id == Sfx::step_grass) {
            // The device must really have finished first; otherwise "still playing" at 0.09 s
            // could come from the device and would say nothing about the clock.
            ASSERT_TRUE(deviceFinishes(h)) << c.name;
        }
        audio_.advanceGameClock(c.counted);
        EXPECT_EQ(audio_.isPlaying(h), c.playing) << c.name;
        audio_.reapFinished();
        // Reaping has to agree with isPlaying: a sound the game still counts as playing is kept,
        // even if the device is done with it.
        EXPECT_EQ(audio_.trackedCount(), c.playing ? 1 : 0) << c.name;
        // Clears whatever the case left, so that the next one starts from a count of zero. The
        // 0.02 s step covers the shortest fade of 10 ms; a sound already reaped just leaves an
        // unknown handle, which is ignored.
        audio_.fadeOutTracked(h, 0.0f);
        audio_.advanceGameClock(0.02f);
        audio_.reapFinished();
        ASSERT_EQ(audio_.trackedCount(), 0) << c.name;
    }
}

TEST_F(AudioGameClock, FadesAndPhrasesRunOnTheCountedSeconds) {
    if (!device_) GTEST_SKIP() << "no sound device";
    const int h = audio_.playTracked(Sfx::agony_scream, glm::vec3(1.0f), 1.0f, 0.0f, 1.0f, false);
    audio_.fadeOutTracked(h, 0.5f);
    EXPECT_FALSE(audio_.isPlaying(h)) << "a released handle no longer plays";
    // The device plays a whole second meanwhile (the music's length).
    const int second = audio_.playTracked(Sfx::menu_music, glm::vec3(1.0f), 1.0f, 0.0f, 1.0f, false);
    ASSERT_TRUE(deviceFinishes(second));
    // Removes the helper sound with a 10 ms fade. The 0.02 s then counted is enough for it but
    // leaves the first sound early in its 0.5 s fade, so one remains.
    audio_.fadeOutTracked(second, 0.0f);
    audio_.advanceGameClock(0.02f);
    audio_.reapFinished();
    EXPECT_EQ(audio_.trackedCount(), 1) << "the fade waits for the game's half second";
    audio_.advanceGameClock(0.49f);  // 0.51 s counted in all
    audio_.reapFinished();
    EXPECT_EQ(audio_.trackedCount(), 0);

    // swat_down lasts 0.7 s.
    const float length = audio_.playPhrase("swat", "down", std::nullopt, 1.0f);
    ASSERT_GT(length, 0.6f);
    // Stops 0.05 s short of the phrase's end; the 0.1 s step below then goes 0.05 s beyond it.
    audio_.advanceGameClock(length - 0.05f);
    audio_.reapFinished();
    EXPECT_EQ(audio_.phrasesPlaying(), 1);
    audio_.advanceGameClock(0.1f);
    audio_.reapFinished();
    EXPECT_EQ(audio_.phrasesPlaying(), 0);

    // Nonsense steps count nothing.
    const int again = audio_.playTracked(Sfx::step_grass, glm::vec3(1.0f), 1.0f, 0.0f, 1.0f, false);
    audio_.advanceGameClock(-5.0f);
    audio_.advanceGameClock(std::numeric_limits<float>::quiet_NaN());
    audio_.advanceGameClock(std::numeric_limits<float>::infinity());
    // The file lasts about 0.1 s, so had the infinite step been counted, the sound would be over.
    EXPECT_TRUE(audio_.isPlaying(again));
}

TEST(AudioRandom, RandomBetweenStepsTheCallersState) {
    std::uint64_t state = 0xC0FFEE;
    std::uint64_t copy = state;
    const std::uint64_t x = xorshift(copy);
    // The same 24-bit fraction u, stretched over the range: 2 + u * 3, so u = 0.5 would give 3.5.
    const float expected = 2.0f + static_cast<float>((x >> 16) & 0xFFFFFF) / 16777216.0f * 3.0f;
    EXPECT_FLOAT_EQ(randomBetween(state, 2.0f, 5.0f), expected);
    // Equal states show that a call takes exactly one step; code that replays a known seed depends
    // on that number.
    EXPECT_EQ(state, copy);
    for (int i = 0; i < 1000; ++i) {
        const float r = randomBetween(state, -1.0f, 1.0f);
        EXPECT_GE(r, -1.0f);
        // The upper bound is excluded because u is at most 16777215 / 16777216.
        EXPECT_LT(r, 1.0f);
    }
}

} // namespace
