// The game's sound engine: one-shot effects by sound id, tracked sounds that
// can be moved and faded by handle, looping channels, spoken phrases, a
// two-line echo, four volumes and a menu mode.
//
// Use: the program owns one `Audio` for the whole run, calls `init` once
// (offline = no device, the mix is rendered only when `measureRms` pulls it),
// and from then on calls everything from the main thread. The mixer thread
// belongs to OpenAL; every change goes through its thread-safe calls, so
// nothing here locks. A failed `init` leaves a silent engine: every call is
// then a no-op except the hook and log lines of `play`/`playTracked`/
// `playPhrase`.
//
// Owns: the OpenAL device and context, one pool of voices per sound file
// (decoded once at start-up), the loop channels, tracked and phrase sounds.
#pragma once

#include "audio/Sfx.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct AudioState;

// One xorshift step on a caller-held state word; uniform in [a, b).
float randomBetween(std::uint64_t& state, float a, float b);

struct FxRng;

// What the last started one-shot did (for tests and debug views).
struct PlayInfo {
    Sfx id = Sfx::pistol_shot;
    int variant = -1;
    int voice = -1;
    float gain = 0.0f;
    float pitch = 1.0f;   // the pitch the voice plays at
    bool positioned = false;
};

struct AudioVolumes {
    float master = 1.0f;
    float effects = 1.0f;
    float voices = 1.0f;
    float music = 0.6f;
};

class Audio {
public:
    // Sees every one-shot and tracked sound that is started (the replay
    // recorder installs it): id, position or none, volume, tracked flag.
    using Hook = std::function<void(Sfx, std::optional<glm::vec3>, float, bool)>;

    Hook hook;
    bool logSounds = false; // scenario tests: print every sound and phrase

    Audio();
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Opens the device (or an offline renderer) and loads the sound files and
    // the phrase index. False only when no device could be opened.
    bool init(bool offline);
    void shutdown();

    // The folders searched for sound files at `init`, in order (default: the
    // game's three standard places). Tools and tests point it elsewhere.
    void setSoundFolders(std::vector<std::string> folders);

    // ---- one-shots --------------------------------------------------------
    void play(Sfx id, std::optional<glm::vec3> position, float volume = 1.0f,
              float jitter = 0.1f, float pitch = 1.0f);

    // ---- tracked sounds (handles count from 1; 0 = nothing started) ------
    int playTracked(Sfx id, const glm::vec3& position, float volume, float jitter,
                    float pitch, bool effects);
    void moveTracked(int handle, const glm::vec3& position);
    void fadeOutTracked(int handle, float seconds);
    bool isPlaying(int handle) const;

    // ---- spoken phrases: the recordings of voice + "_" + line -------------
    // Returns the length in seconds of the take started, 0 when none.
    float playPhrase(const std::string& voice, const std::string& line,
                     std::optional<glm::vec3> position, float volume);
    bool hasPhrase(const std::string& voice, const std::string& line) const;

    // ---- loop channels (one per id; call each frame to drive level/pitch) -
    void setLoop(Sfx id, bool on, float volume, float pitch);
    void loop(Sfx id, bool on) { setLoop(id, on, 1.0f, 1.0f); }

    // ---- mix ---------------------------------------------------------------
    void setListener(const glm::vec3& position, const glm::vec3& forward);
    void setEcho(float shortWet, float longWet);
    void setVolumes(float master, float effects, float voices, float music);
    void setMenuMode(bool on);
    // Frees tracked sounds and phrases that ended or finished fading.
    void reapFinished();

    // The game's clock instead of the mixer's: with it on, a tracked sound or
    // phrase ends, and a fade runs, by the time `advanceGameClock` has counted
    // (the sound's length over its pitch), never by what the device played
    // meanwhile. Fixed-step test runs turn it on so that what the game asks
    // (`isPlaying`) does not hang on the speed of the machine. Offline engines
    // keep their rendered-frame clock.
    void useGameClock(bool on);
    void advanceGameClock(float seconds);

    // Offline engines: renders the next `seconds` of the mix and returns its
    // RMS level. 0 when not started or running on a real device. With
    // `leftRight`, also the level of each of the two output channels.
    float measureRms(float seconds, float* leftRight = nullptr);

    // Random choices (variants, takes, pitch jitter) step this state word.
    // The engine starts with its own, which the game keeps: a draw happens
    // only when a sound file is there to be chosen, so the game's generator
    // must never be handed in here.
    void useRandomState(std::uint64_t& state);
    // One-shots (variant and pitch jitter) draw from this looks-only source
    // instead: nothing the game asks back depends on a one-shot, so how many
    // sparks or drops made a sound never moves the state word above. Tracked
    // sounds and phrases, whose lengths the game waits on, keep the state word.
    void useOneShotRandom(FxRng& source);

    // ---- read-only state ---------------------------------------------------
    bool started() const;
    bool menuMode() const;
    AudioVolumes volumes() const;
    int loadedSounds() const;        // ids with at least one variant (or file, for streamed ids)
    int loadedFiles() const;         // files counted with their variants
    int phraseCount() const;         // phrase keys indexed
    int variantCount(Sfx id) const;
    int voiceCount(Sfx id, int variant) const;
    std::uint64_t onsetFrames(Sfx id, int variant) const;
    int lastVariant(Sfx id) const;
    bool loopPlaying(Sfx id) const;
    int trackedCount() const;        // tracked entries not yet reaped
    int phrasesPlaying() const;      // phrase sounds not yet reaped
    int outputRate() const;          // mixer rate in Hz (0 when not started)
    const PlayInfo& lastPlay() const;

private:
    void makeCurrent() const;
    // One draw of the state word, or of the one-shot source when `oneShot` and one is set.
    std::uint64_t nextRandom(bool oneShot = false);
    float jitterFactor(float jitter, bool oneShot = false);
    int pickExcluding(int count, int last, bool oneShot = false);
    void updateFades();

    std::unique_ptr<AudioState> state_;
};
