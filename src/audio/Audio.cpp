// The sound engine on OpenAL Soft.
//
// Layout of the mix: every one-shot voice, tracked sound and phrase is an
// OpenAL source with two auxiliary sends, one into each echo slot (the
// effects bus); loops have no sends, so music and ambience stay dry. Each
// echo line is an EFX echo whose slot gain is the wet level `setEcho` sets.
//
// Offline engines run on the ALC_SOFT_loopback device: nothing mixes until
// `measureRms` renders, and the engine clock is the count of rendered frames.
// On a real device the clock is the wall clock since `init`. Fades are our
// own gain ramps, stepped against that clock.
#include "audio/Audio.h"

#include "audio/AudioCensus.h"
#include "audio/AudioLoading.h"
#include "audio/SoundFile.h"
#include "voxel/FxRandom.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

// ===========================================================================
// Engine state
// ===========================================================================

namespace {

constexpr int kMaxVariants = 8;
constexpr int kMaxVoices = 8;
constexpr int kOfflineRate = 48000;
constexpr int kOfflineChannels = 2;
constexpr int kRenderChunk = 128; // frames per offline render step (fade resolution)

// Distances of the three kinds of positioned sound (inverse-distance model).
constexpr float kMinDistance = 3.0f;
constexpr float kOneShotMaxDistance = 120.0f;
constexpr float kTrackedMaxDistance = 90.0f;
constexpr float kPhraseMaxDistance = 80.0f;
constexpr float kRolloff = 0.8f;

// The two echo lines: delay and feedback. The long line's 420 ms is beyond
// one EFX echo tap (0.207 s), so it uses both taps: 207 ms left, 420 ms right,
// fed back from the 420 ms tap.
constexpr float kShortEchoDelay = 0.075f;
constexpr float kShortEchoFeedback = 0.32f;
constexpr float kLongEchoTap1 = 0.207f;
constexpr float kLongEchoTap2 = 0.420f;
constexpr float kLongEchoFeedback = 0.28f;

struct SfxVariant {
    ALuint buffer = 0;
    std::array<ALuint, kMaxVoices> voices{};
    int voiceCount = 0;
    int nextVoice = 0;
    std::uint64_t onsetFrames = 0;
    // Set while the file's decoding is put off until its first play (its
    // voices exist but hold no sound yet).
    bool pending = false;
    std::string file;
};

// Whether `Audio::init` puts each one-shot file's decoding off until it is
// first played (see AudioLoading.h).
bool gDecodeOnFirstPlay = false;

struct SfxSlot {
    std::array<SfxVariant, kMaxVariants> variants;
    int variantCount = 0;
    int lastVariant = -1;
    std::string basePath;
    std::vector<std::string> files;
    ALuint loopSource = 0;
    ALuint loopBuffer = 0;
    bool loopCreated = false;
    bool loopPlaying = false;
};

// A sound made for one play (tracked sound or phrase): its own buffer and
// source, freed when it has ended.
struct StreamSound {
    ALuint source = 0;
    ALuint buffer = 0;
    bool fading = false;
    float fadeFrom = 0.0f;
    std::uint64_t fadeStart = 0;
    std::uint64_t fadeEnd = 0;
    std::uint64_t end = UINT64_MAX;  // engine frame it ends at, on the game's clock
};

struct TrackedSound {
    StreamSound sound;
    bool released = false;
};

} // namespace

struct AudioState {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool offline = false;
    bool started = false;
    int channels = kOfflineChannels;
    int rate = kOfflineRate;
    std::uint64_t renderedFrames = 0;
    std::chrono::steady_clock::time_point startTime{};
    bool gameClock = false;
    double gameSeconds = 0.0;

    std::array<SfxSlot, kSfxCount> slots;
    int loadedSounds = 0;
    int loadedFiles = 0;

    std::map<std::string, std::vector<std::string>> phrases;
    std::map<std::string, int> phraseLast;
    std::vector<StreamSound> phraseSounds;

    std::map<int, TrackedSound> tracked;
    int nextHandle = 1;

    float effectsVolume = 1.0f;
    float voicesVolume = 1.0f;
    float musicVolume = 0.6f;
    bool menuMode = false;

    ALuint shortEffect = 0;
    ALuint longEffect = 0;
    ALuint shortSlot = 0;
    ALuint longSlot = 0;
    bool echoReady = false;

    std::vector<std::string> folders = soundFolders();
    std::uint64_t ownRandom = 0xC0FFEE;
    std::uint64_t* random = &ownRandom;
    FxRng* oneShotRandom = nullptr;

    PlayInfo lastPlay;
    std::array<float, kRenderChunk * 8> mixChunk{};
};

// ===========================================================================
// OpenAL helpers
// ===========================================================================

namespace {

// The census (audio/AudioCensus.h): every buffer and source made through the
// helpers below and not yet deleted by them, and which of them are sounds
// playing, sounds decoded at their first play and loop channels.
AlObjectCounts gLiveAl;

void clearAlError() {
    while (alGetError() != AL_NO_ERROR) {
    }
}

// Uploads decoded PCM as 16-bit samples (half the memory of floats, and the
// mixer works at that precision anyway). 0 when OpenAL refuses it. The
// conversion goes through `scratch`, which a caller loading many sounds keeps.
ALuint uploadPcm(const Pcm& pcm, std::vector<ALshort>& scratch) {
    if (pcm.channels < 1 || pcm.channels > 2 || pcm.frames() == 0) return 0;
    scratch.resize(pcm.samples.size());
    for (std::size_t i = 0; i < scratch.size(); ++i) {
        const float s = std::clamp(pcm.samples[i], -1.0f, 1.0f);
        scratch[i] = static_cast<ALshort>(std::lrint(s * 32767.0f));
    }
    clearAlError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return 0;
    const ALenum format = pcm.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    alBufferData(buffer, format, scratch.data(),
                 static_cast<ALsizei>(scratch.size() * sizeof(ALshort)), pcm.rate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    ++gLiveAl.buffers;
    return buffer;
}

ALuint uploadPcm(const Pcm& pcm) {
    std::vector<ALshort> scratch;
    return uploadPcm(pcm, scratch);
}

// Decodes a variant whose decoding was put off, measures its lead-in and
// hands the sound to its voices. Tried once: a file that fails leaves the
// variant's voices empty, so its plays are silent.
void decodePending(SfxVariant& v) {
    if (!v.pending) return;
    v.pending = false;
    Pcm pcm;
    if (!decodeMp3(v.file, pcm)) return;
    v.onsetFrames = measureOnset(pcm);
    v.buffer = pcm.channels == 1 ? uploadPcm(pcm) : uploadPcm(downmixToMono(std::move(pcm)));
    if (v.buffer == 0) return;
    ++gLiveAl.decodedOnFirstPlay;
    for (int i = 0; i < v.voiceCount; ++i)
        alSourcei(v.voices[i], AL_BUFFER, static_cast<ALint>(v.buffer));
}

ALuint newSource() {
    clearAlError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return 0;
    ++gLiveAl.sources;
    return source;
}

void deleteSource(ALuint& source) {
    if (source == 0) return;
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(1, &source);
    --gLiveAl.sources;
    source = 0;
}

void deleteBuffer(ALuint& buffer) {
    if (buffer == 0) return;
    alDeleteBuffers(1, &buffer);
    --gLiveAl.buffers;
    buffer = 0;
}

void freeStreamSound(StreamSound& s) {
    if (s.source != 0) --gLiveAl.playing;
    deleteSource(s.source);
    deleteBuffer(s.buffer);
}

// Routes a source into both echo lines (the effects bus), or straight out.
void attachToEffects(const AudioState& st, ALuint source) {
    if (!st.echoReady) return;
    alSource3i(source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(st.shortSlot), 0, AL_FILTER_NULL);
    alSource3i(source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(st.longSlot), 1, AL_FILTER_NULL);
}

void setDistances(ALuint source, float maxDistance) {
    alSourcef(source, AL_REFERENCE_DISTANCE, kMinDistance);
    alSourcef(source, AL_MAX_DISTANCE, maxDistance);
    alSourcef(source, AL_ROLLOFF_FACTOR, kRolloff);
}

void placeSource(ALuint source, const std::optional<glm::vec3>& position) {
    if (position) {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(source, AL_POSITION, position->x, position->y, position->z);
    } else {
        // Relative at the listener: full level, centred.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    }
}

bool sourceStopped(ALuint source) {
    if (source == 0) return true;
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_STOPPED;
}

// One EFX echo in its own effect slot; false when EFX refuses any step.
bool makeEcho(ALuint& effect, ALuint& slot, float delay, float lrDelay, float feedback) {
    clearAlError();
    alGenEffects(1, &effect);
    if (alGetError() != AL_NO_ERROR) {
        effect = 0;
        return false;
    }
    alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_ECHO);
    alEffectf(effect, AL_ECHO_DELAY, delay);
    alEffectf(effect, AL_ECHO_LRDELAY, lrDelay);
    alEffectf(effect, AL_ECHO_FEEDBACK, feedback);
    alEffectf(effect, AL_ECHO_DAMPING, 0.0f);
    // Full spread: tap 1 left, tap 2 right; with equal taps that is a centred
    // echo at the slot's gain on both sides.
    alEffectf(effect, AL_ECHO_SPREAD, 1.0f);
    if (alGetError() != AL_NO_ERROR) return false;
    alGenAuxiliaryEffectSlots(1, &slot);
    if (alGetError() != AL_NO_ERROR) {
        slot = 0;
        return false;
    }
    alAuxiliaryEffectSloti(slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effect));
    alAuxiliaryEffectSlotf(slot, AL_EFFECTSLOT_GAIN, 0.0f); // silent until setEcho
    return alGetError() == AL_NO_ERROR;
}

void freeEcho(AudioState& st) {
    if (st.shortSlot) alDeleteAuxiliaryEffectSlots(1, &st.shortSlot);
    if (st.longSlot) alDeleteAuxiliaryEffectSlots(1, &st.longSlot);
    if (st.shortEffect) alDeleteEffects(1, &st.shortEffect);
    if (st.longEffect) alDeleteEffects(1, &st.longEffect);
    st.shortSlot = st.longSlot = st.shortEffect = st.longEffect = 0;
    st.echoReady = false;
}

std::uint64_t engineFrames(const AudioState& st) {
    if (st.offline) return st.renderedFrames;
    if (st.gameClock) return static_cast<std::uint64_t>(st.gameSeconds * st.rate);
    const auto elapsed = std::chrono::steady_clock::now() - st.startTime;
    const double seconds = std::chrono::duration<double>(elapsed).count();
    return static_cast<std::uint64_t>(seconds * st.rate);
}

// Whether a tracked sound or phrase has ended: on the game's clock by its
// length, else when its source stopped.
bool soundEnded(const AudioState& st, const StreamSound& s) {
    if (st.gameClock && !st.offline) return engineFrames(st) >= s.end;
    return sourceStopped(s.source);
}

// On the game's clock a sound of `seconds` started now at `pitch` ends this
// many engine frames later (a pitch the device refused plays at 1).
void setGameClockEnd(const AudioState& st, StreamSound& s, double seconds, float pitch) {
    const double rate = pitch > 0.0f ? static_cast<double>(pitch) : 1.0;
    const double frames = std::ceil(std::max(seconds, 0.0) / rate * st.rate);
    s.end = engineFrames(st) + static_cast<std::uint64_t>(std::min(frames, 1e15));
}

// Creates a sound for one play from a file: decoded whole (tracked sounds and
// phrases are short), mono when it will be placed in the world.
bool makeStreamSound(const AudioState& st, const std::string& path, bool mono,
                     StreamSound& out, double* seconds) {
    Pcm pcm;
    if (!decodeMp3(path, pcm)) return false;
    if (mono) pcm = downmixToMono(std::move(pcm));
    if (seconds) *seconds = static_cast<double>(pcm.frames()) / pcm.rate;
    out.buffer = uploadPcm(pcm);
    if (out.buffer == 0) return false;
    out.source = newSource();
    if (out.source == 0) {
        deleteBuffer(out.buffer);
        return false;
    }
    alSourcei(out.source, AL_BUFFER, static_cast<ALint>(out.buffer));
    attachToEffects(st, out.source);
    ++gLiveAl.playing;
    return true;
}

} // namespace

AlObjectCounts liveAlObjects() { return gLiveAl; }

// ===========================================================================
// Small free helpers
// ===========================================================================

float randomBetween(std::uint64_t& state, float a, float b) {
    std::uint64_t x = state;
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    state = x;
    const float u = static_cast<float>((x >> 16) & 0xFFFFFF) / 16777216.0f;
    return a + u * (b - a);
}

// ===========================================================================
// Life cycle
// ===========================================================================

Audio::Audio() : state_(std::make_unique<AudioState>()) {}

Audio::~Audio() {
    shutdown();
    state_.reset();
    hook = nullptr;
}

void Audio::makeCurrent() const {
    // Several engines may live in one process (tests); OpenAL calls act on
    // the current context, so make ours current before touching anything.
    if (state_->context && alcGetCurrentContext() != state_->context)
        alcMakeContextCurrent(state_->context);
}

bool Audio::init(bool offline) {
    AudioState& st = *state_;
    if (st.started) return true;
    st.offline = offline;

    // 1-2. Device and context.
    const ALCint sendsWanted = 2;
    if (offline) {
        if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
            st.device = alcLoopbackOpenDeviceSOFT(nullptr);
        if (st.device && !alcIsRenderFormatSupportedSOFT(st.device, kOfflineRate, ALC_STEREO_SOFT,
                                                         ALC_FLOAT_SOFT)) {
            alcCloseDevice(st.device);
            st.device = nullptr;
        }
    } else {
        st.device = alcOpenDevice(nullptr);
    }
    if (st.device) {
        std::vector<ALCint> attrs = {ALC_MAX_AUXILIARY_SENDS, sendsWanted,
                                     // Room for every preloaded voice of every sound.
                                     ALC_MONO_SOURCES, 4096, ALC_STEREO_SOURCES, 64};
        if (offline) {
            const std::vector<ALCint> format = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                                                ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                                ALC_FREQUENCY, kOfflineRate};
            attrs.insert(attrs.end(), format.begin(), format.end());
        }
        attrs.push_back(0);
        st.context = alcCreateContext(st.device, attrs.data());
    }
    if (!st.context || !alcMakeContextCurrent(st.context)) {
        if (st.context) alcDestroyContext(st.context);
        if (st.device) alcCloseDevice(st.device);
        st.context = nullptr;
        st.device = nullptr;
        std::fprintf(stderr, "Audio: no se pudo iniciar el dispositivo\n");
        return false;
    }

    // 3. Started; read the mixer's rate.
    st.started = true;
    st.startTime = std::chrono::steady_clock::now();
    st.renderedFrames = 0;
    ALCint rate = 0;
    alcGetIntegerv(st.device, ALC_FREQUENCY, 1, &rate);
    st.rate = rate > 0 ? rate : kOfflineRate;
    st.channels = kOfflineChannels;
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    const ALfloat orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_ORIENTATION, orientation);

    // 4. Echo chain.
    ALCint sends = 0;
    alcGetIntegerv(st.device, ALC_MAX_AUXILIARY_SENDS, 1, &sends);
    if (alcIsExtensionPresent(st.device, "ALC_EXT_EFX") && sends >= 2 &&
        makeEcho(st.shortEffect, st.shortSlot, kShortEchoDelay, 0.0f, kShortEchoFeedback) &&
        makeEcho(st.longEffect, st.longSlot, kLongEchoTap1, kLongEchoTap2 - kLongEchoTap1,
                 kLongEchoFeedback)) {
        st.echoReady = true;
    } else {
        freeEcho(st);
    }

    // 5. Sound files: per id, its files and a pool of voices per file. A
    // second init after a shutdown starts from an empty table.
    for (SfxSlot& slot : st.slots) slot = SfxSlot{};
    st.loadedSounds = 0;
    st.loadedFiles = 0;
    st.phraseLast.clear();
    const std::vector<std::string>& folders = st.folders;
    // One decode buffer and one conversion buffer for the whole set.
    Pcm decoded;
    std::vector<ALshort> shorts;
    const bool putOff = gDecodeOnFirstPlay;
    Mp3Checker checker;
    for (int id = 0; id < kSfxCount; ++id) {
        SfxSlot& slot = st.slots[id];
        slot.files = findSoundFiles(sfxName(static_cast<Sfx>(id)), folders);
        if (slot.files.empty()) continue;
        slot.basePath = slot.files.front();
        if (sfxIsStreamedOnly(static_cast<Sfx>(id))) {
            ++st.loadedSounds;
            st.loadedFiles += static_cast<int>(slot.files.size());
            continue;
        }
        const int voicesPerFile = slot.files.size() == 1 ? kMaxVoices : 3;
        for (const std::string& file : slot.files) {
            SfxVariant& v = slot.variants[slot.variantCount];
            if (putOff) {
                // The file must still open as usable audio to count as a variant.
                if (!checker.usable(file)) continue;
                v.pending = true;
                v.file = file;
            } else {
                if (!decodeMp3(file, decoded)) continue;
                v.onsetFrames = measureOnset(decoded);
                v.buffer = decoded.channels == 1 ? uploadPcm(decoded, shorts)
                                                 : uploadPcm(downmixToMono(decoded), shorts);
                if (v.buffer == 0) continue;
            }
            for (int i = 0; i < voicesPerFile; ++i) {
                const ALuint source = newSource();
                if (source == 0) break;
                if (v.buffer != 0) alSourcei(source, AL_BUFFER, static_cast<ALint>(v.buffer));
                setDistances(source, kOneShotMaxDistance);
                attachToEffects(st, source);
                v.voices[v.voiceCount++] = source;
            }
            if (v.voiceCount == 0) {
                deleteBuffer(v.buffer);
                v = SfxVariant{};
                continue;
            }
            ++slot.variantCount;
        }
        if (slot.variantCount > 0) {
            ++st.loadedSounds;
            st.loadedFiles += slot.variantCount;
        }
    }
    std::printf("Audio: %d/%d sonidos cargados (%d archivos contando variantes)\n",
                st.loadedSounds, kSfxCount, st.loadedFiles);

    st.phrases = indexPhrases(folders);
    std::printf("Audio: %d frases habladas\n", static_cast<int>(st.phrases.size()));
    return true;
}

void decodeSoundsOnFirstPlay(bool on) { gDecodeOnFirstPlay = on; }

void Audio::setSoundFolders(std::vector<std::string> folders) {
    state_->folders = std::move(folders);
}

void Audio::shutdown() {
    if (!state_ || !state_->started) return;
    AudioState& st = *state_;
    makeCurrent();
    for (StreamSound& s : st.phraseSounds) freeStreamSound(s);
    st.phraseSounds.clear();
    for (auto& [handle, t] : st.tracked) freeStreamSound(t.sound);
    st.tracked.clear();
    for (SfxSlot& slot : st.slots) {
        for (int v = 0; v < slot.variantCount; ++v) {
            SfxVariant& variant = slot.variants[v];
            for (int i = 0; i < variant.voiceCount; ++i) deleteSource(variant.voices[i]);
            if (variant.buffer != 0 && variant.file.size() > 0 && !variant.pending) --gLiveAl.decodedOnFirstPlay;
            deleteBuffer(variant.buffer);
            variant = SfxVariant{};
        }
        slot.variantCount = 0;
        if (slot.loopCreated) --gLiveAl.loopChannels;
        deleteSource(slot.loopSource);
        deleteBuffer(slot.loopBuffer);
        slot.loopCreated = false;
        slot.loopPlaying = false;
    }
    if (st.echoReady) freeEcho(st);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(st.context);
    alcCloseDevice(st.device);
    st.context = nullptr;
    st.device = nullptr;
    st.started = false;
}

// ===========================================================================
// Random choices
// ===========================================================================

std::uint64_t Audio::nextRandom(bool oneShot) {
    if (oneShot && state_->oneShotRandom != nullptr) return rngStep(*state_->oneShotRandom);
    std::uint64_t& x = *state_->random;
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
}

float Audio::jitterFactor(float jitter, bool oneShot) {
    const std::uint64_t x = nextRandom(oneShot);
    const float u = static_cast<float>((x >> 16) & 0xFFFFFF) / 16777216.0f;
    return 1.0f + (u * 2.0f * jitter - jitter);
}

// An index among `count` (at least 2) that is never `last`; with last = -1
// every index is raised by one, so the first choice is never index 0.
int Audio::pickExcluding(int count, int last, bool oneShot) {
    const std::uint64_t x = nextRandom(oneShot);
    const int e = static_cast<int>(static_cast<std::uint32_t>(x >> 16) %
                                   static_cast<std::uint32_t>(count - 1));
    return e >= last ? e + 1 : e;
}

void Audio::useRandomState(std::uint64_t& state) { state_->random = &state; }

void Audio::useOneShotRandom(FxRng& source) { state_->oneShotRandom = &source; }

void Audio::useGameClock(bool on) { state_->gameClock = on; }

void Audio::advanceGameClock(float seconds) {
    if (std::isfinite(seconds) && seconds > 0.0f) state_->gameSeconds += static_cast<double>(seconds);
}

// ===========================================================================
// One-shots
// ===========================================================================

void Audio::play(Sfx id, std::optional<glm::vec3> position, float volume, float jitter,
                 float pitch) {
    AudioState& st = *state_;
    const int i = static_cast<int>(id);
    if (i < 0 || i >= kSfxCount) return;
    if (st.menuMode && !sfxPlaysInMenu(id)) return;
    if (logSounds) std::printf("[sonido] %s vol=%.2f\n", sfxName(id), volume);
    if (hook) hook(id, position, volume, false);

    SfxSlot& slot = st.slots[i];
    if (!st.started || slot.variantCount == 0) return;
    makeCurrent();

    int variant = 0;
    if (slot.variantCount > 1) variant = pickExcluding(slot.variantCount, slot.lastVariant, true);
    slot.lastVariant = variant;

    SfxVariant& v = slot.variants[variant];
    decodePending(v);
    const int voice = v.nextVoice;
    v.nextVoice = (voice + 1) % v.voiceCount;
    const ALuint source = v.voices[voice];
    // A voice still sounding is cut and restarted at the first audible sample.
    alSourceStop(source);
    alSourcei(source, AL_SAMPLE_OFFSET, static_cast<ALint>(v.onsetFrames));

    const float gain = std::max(0.0f, volume * st.effectsVolume);
    alSourcef(source, AL_GAIN, gain);
    const float applied = jitterFactor(jitter, true) * pitch;
    if (applied > 0.0f) alSourcef(source, AL_PITCH, applied);
    placeSource(source, position);
    alSourcePlay(source);

    ALfloat current = 1.0f;
    alGetSourcef(source, AL_PITCH, &current);
    st.lastPlay = PlayInfo{id, variant, voice, gain, current, position.has_value()};
}

// ===========================================================================
// Tracked sounds
// ===========================================================================

int Audio::playTracked(Sfx id, const glm::vec3& position, float volume, float jitter,
                       float pitch, bool effects) {
    AudioState& st = *state_;
    const int i = static_cast<int>(id);
    if (i < 0 || i >= kSfxCount) return 0;
    if (st.menuMode) return 0;
    if (hook) hook(id, position, volume, true);
    SfxSlot& slot = st.slots[i];
    if (!st.started || slot.files.empty()) return 0;
    makeCurrent();

    int file = 0;
    if (slot.files.size() > 1) {
        file = pickExcluding(static_cast<int>(slot.files.size()), slot.lastVariant);
        slot.lastVariant = file;
    }
    StreamSound sound;
    double seconds = 0.0;
    if (!makeStreamSound(st, slot.files[file], true, sound, &seconds)) {
        freeStreamSound(sound);
        return 0;
    }
    const float base = effects ? st.effectsVolume : st.voicesVolume;
    alSourcef(sound.source, AL_GAIN, std::max(0.0f, volume * base));
    const float applied = jitterFactor(jitter) * pitch;
    if (applied > 0.0f) alSourcef(sound.source, AL_PITCH, applied);
    setGameClockEnd(st, sound, seconds, applied);
    placeSource(sound.source, position);
    setDistances(sound.source, kTrackedMaxDistance);
    alSourcePlay(sound.source);

    const int handle = st.nextHandle++;
    auto old = st.tracked.find(handle);
    if (old != st.tracked.end()) freeStreamSound(old->second.sound);
    st.tracked[handle] = TrackedSound{sound, false};
    return handle;
}

void Audio::moveTracked(int handle, const glm::vec3& position) {
    AudioState& st = *state_;
    if (!st.started) return;
    auto it = st.tracked.find(handle);
    if (it == st.tracked.end() || it->second.sound.source == 0) return;
    makeCurrent();
    alSource3f(it->second.sound.source, AL_POSITION, position.x, position.y, position.z);
}

void Audio::fadeOutTracked(int handle, float seconds) {
    AudioState& st = *state_;
    if (!st.started) return;
    auto it = st.tracked.find(handle);
    if (it == st.tracked.end() || it->second.released) return;
    makeCurrent();
    TrackedSound& t = it->second;
    t.released = true;
    const float fadeSeconds = std::isfinite(seconds) ? std::max(seconds, 0.01f) : 0.01f;
    const std::uint64_t ms = static_cast<std::uint64_t>(std::min(fadeSeconds, 3600.0f) * 1000.0f);
    const std::uint64_t frames = ms * static_cast<std::uint64_t>(st.rate) / 1000;
    ALfloat gain = 0.0f;
    alGetSourcef(t.sound.source, AL_GAIN, &gain);
    t.sound.fading = true;
    t.sound.fadeFrom = gain;
    t.sound.fadeStart = engineFrames(st);
    t.sound.fadeEnd = t.sound.fadeStart + std::max<std::uint64_t>(frames, 1);
}

bool Audio::isPlaying(int handle) const {
    const AudioState& st = *state_;
    if (!st.started) return false;
    auto it = st.tracked.find(handle);
    if (it == st.tracked.end() || it->second.released) return false;
    makeCurrent();
    return !soundEnded(st, it->second.sound);
}

// Steps every fade to the engine clock; a fade that reached its end stops its
// sound.
void Audio::updateFades() {
    AudioState& st = *state_;
    const std::uint64_t now = engineFrames(st);
    for (auto& [handle, t] : st.tracked) {
        StreamSound& s = t.sound;
        if (!s.fading || s.source == 0) continue;
        if (now >= s.fadeEnd) {
            alSourcef(s.source, AL_GAIN, 0.0f);
            alSourceStop(s.source);
            s.fading = false;
            continue;
        }
        const float left = static_cast<float>(s.fadeEnd - now) /
                           static_cast<float>(s.fadeEnd - s.fadeStart);
        alSourcef(s.source, AL_GAIN, s.fadeFrom * std::clamp(left, 0.0f, 1.0f));
    }
}

void Audio::reapFinished() {
    AudioState& st = *state_;
    if (!st.started) return;
    makeCurrent();
    updateFades();
    const std::uint64_t now = engineFrames(st);
    for (auto it = st.tracked.begin(); it != st.tracked.end();) {
        TrackedSound& t = it->second;
        const bool ended = soundEnded(st, t.sound);
        const bool fadeDone = t.released && (!t.sound.fading || now >= t.sound.fadeEnd);
        if (ended || fadeDone) {
            freeStreamSound(t.sound);
            it = st.tracked.erase(it);
        } else {
            ++it;
        }
    }
    for (std::size_t i = 0; i < st.phraseSounds.size();) {
        if (!soundEnded(st, st.phraseSounds[i])) {
            ++i;
            continue;
        }
        freeStreamSound(st.phraseSounds[i]);
        st.phraseSounds[i] = st.phraseSounds.back();
        st.phraseSounds.pop_back();
    }
}

// ===========================================================================
// Phrases
// ===========================================================================

float Audio::playPhrase(const std::string& voice, const std::string& line,
                        std::optional<glm::vec3> position, float volume) {
    AudioState& st = *state_;
    if (st.menuMode) return 0.0f;
    if (logSounds) std::printf("[frase] %s_%s vol=%.2f\n", voice.c_str(), line.c_str(), volume);
    if (!st.started) return 0.0f;
    const std::string key = voice + "_" + line;
    auto it = st.phrases.find(key);
    if (it == st.phrases.end() || it->second.empty()) return 0.0f;
    makeCurrent();

    const std::vector<std::string>& takes = it->second;
    int take = 0;
    if (takes.size() >= 2) {
        int& last = st.phraseLast[key]; // created at 0 on first use
        take = pickExcluding(static_cast<int>(takes.size()), last);
        last = take;
    }
    StreamSound sound;
    double seconds = 0.0;
    if (!makeStreamSound(st, takes[take], position.has_value(), sound, &seconds)) {
        freeStreamSound(sound);
        return 0.0f;
    }
    alSourcef(sound.source, AL_GAIN, std::max(0.0f, volume * st.voicesVolume));
    placeSource(sound.source, position);
    if (position) setDistances(sound.source, kPhraseMaxDistance);
    const float length = seconds > 0.0 && std::isfinite(seconds) ? static_cast<float>(seconds) : 1.5f;
    setGameClockEnd(st, sound, length, 1.0f);
    alSourcePlay(sound.source);
    st.phraseSounds.push_back(sound);
    return length;
}

bool Audio::hasPhrase(const std::string& voice, const std::string& line) const {
    auto it = state_->phrases.find(voice + "_" + line);
    return it != state_->phrases.end() && !it->second.empty();
}

// ===========================================================================
// Loops
// ===========================================================================

void Audio::setLoop(Sfx id, bool on, float volume, float pitch) {
    AudioState& st = *state_;
    const int i = static_cast<int>(id);
    if (i < 0 || i >= kSfxCount) return;
    if (!st.started || (on && st.menuMode)) return;
    SfxSlot& slot = st.slots[i];
    if (slot.variantCount == 0) return;
    makeCurrent();

    if (!on) {
        if (slot.loopPlaying) alSourceStop(slot.loopSource);
        slot.loopPlaying = false;
        return;
    }
    if (!slot.loopCreated) {
        // Loops keep their channels and bypass the echo: made at a sound's first
        // loop and kept for the run, at most one a looping sound.
        Pcm pcm;
        if (!decodeMp3(slot.basePath, pcm)) return;
        slot.loopBuffer = uploadPcm(pcm);
        if (slot.loopBuffer == 0) return;
        slot.loopSource = newSource();
        if (slot.loopSource == 0) {
            deleteBuffer(slot.loopBuffer);
            return;
        }
        alSourcei(slot.loopSource, AL_BUFFER, static_cast<ALint>(slot.loopBuffer));
        alSourcei(slot.loopSource, AL_LOOPING, AL_TRUE);
        placeSource(slot.loopSource, std::nullopt);
        slot.loopCreated = true;
        ++gLiveAl.loopChannels;
    }
    const float base = sfxIsMusic(id) ? st.musicVolume : st.effectsVolume;
    alSourcef(slot.loopSource, AL_GAIN, std::max(0.0f, volume * base));
    if (pitch > 0.0f) alSourcef(slot.loopSource, AL_PITCH, pitch);
    if (!slot.loopPlaying) {
        alSourceStop(slot.loopSource);
        alSourcei(slot.loopSource, AL_SAMPLE_OFFSET, 0);
        alSourcePlay(slot.loopSource);
        slot.loopPlaying = true;
    }
}

// ===========================================================================
// Mix controls
// ===========================================================================

void Audio::setListener(const glm::vec3& position, const glm::vec3& forward) {
    AudioState& st = *state_;
    if (!st.started) return;
    makeCurrent();
    alListener3f(AL_POSITION, position.x, position.y, position.z);
    const ALfloat orientation[6] = {forward.x, forward.y, forward.z, 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_ORIENTATION, orientation);
    updateFades();
}

void Audio::setEcho(float shortWet, float longWet) {
    AudioState& st = *state_;
    if (!st.started || !st.echoReady) return;
    makeCurrent();
    auto wet = [](float w) { return std::isfinite(w) ? std::clamp(w, 0.0f, 1.0f) : 0.0f; };
    alAuxiliaryEffectSlotf(st.shortSlot, AL_EFFECTSLOT_GAIN, wet(shortWet));
    alAuxiliaryEffectSlotf(st.longSlot, AL_EFFECTSLOT_GAIN, wet(longWet));
}

void Audio::setVolumes(float master, float effects, float voices, float music) {
    AudioState& st = *state_;
    if (!st.started) return;
    makeCurrent();
    alListenerf(AL_GAIN, std::isfinite(master) ? std::max(0.0f, master) : 0.0f);
    st.effectsVolume = effects;
    st.voicesVolume = voices;
    st.musicVolume = music;
    const SfxSlot& menuMusic = st.slots[static_cast<int>(Sfx::menu_music)];
    if (menuMusic.loopCreated)
        alSourcef(menuMusic.loopSource, AL_GAIN, std::max(0.0f, st.musicVolume));
}

void Audio::setMenuMode(bool on) { state_->menuMode = on; }

float Audio::measureRms(float seconds, float* leftRight) {
    AudioState& st = *state_;
    if (leftRight) leftRight[0] = leftRight[1] = 0.0f;
    if (!st.started || !st.offline || !(seconds > 0.0f)) return 0.0f;
    makeCurrent();
    const std::uint64_t total = static_cast<std::uint64_t>(static_cast<double>(st.rate) * seconds);
    const int k = st.channels;
    double sum = 0.0;
    double side[2] = {0.0, 0.0};
    std::uint64_t done = 0;
    // Render in small steps so fades move smoothly within one measurement.
    while (done < total) {
        const int n = static_cast<int>(std::min<std::uint64_t>(kRenderChunk, total - done));
        updateFades();
        std::fill(st.mixChunk.begin(), st.mixChunk.begin() + n * k, 0.0f);
        alcRenderSamplesSOFT(st.device, st.mixChunk.data(), n);
        for (int s = 0; s < n * k; ++s) {
            const double x2 = static_cast<double>(st.mixChunk[s]) * st.mixChunk[s];
            sum += x2;
            side[s % 2] += x2;
        }
        done += static_cast<std::uint64_t>(n);
        st.renderedFrames += static_cast<std::uint64_t>(n);
    }
    updateFades();
    if (done == 0) return 0.0f;
    if (leftRight) {
        leftRight[0] = static_cast<float>(std::sqrt(side[0] / static_cast<double>(done)));
        leftRight[1] = static_cast<float>(std::sqrt(side[1] / static_cast<double>(done)));
    }
    return static_cast<float>(std::sqrt(sum / (static_cast<double>(k) * static_cast<double>(done))));
}

// ===========================================================================
// Read-only state
// ===========================================================================

bool Audio::started() const { return state_->started; }
bool Audio::menuMode() const { return state_->menuMode; }

AudioVolumes Audio::volumes() const {
    AudioVolumes v;
    v.effects = state_->effectsVolume;
    v.voices = state_->voicesVolume;
    v.music = state_->musicVolume;
    if (state_->started) {
        makeCurrent();
        alGetListenerf(AL_GAIN, &v.master);
    }
    return v;
}

int Audio::loadedSounds() const { return state_->loadedSounds; }
int Audio::loadedFiles() const { return state_->loadedFiles; }
int Audio::phraseCount() const { return static_cast<int>(state_->phrases.size()); }

int Audio::variantCount(Sfx id) const {
    const int i = static_cast<int>(id);
    return i >= 0 && i < kSfxCount ? state_->slots[i].variantCount : 0;
}

int Audio::voiceCount(Sfx id, int variant) const {
    const int i = static_cast<int>(id);
    if (i < 0 || i >= kSfxCount || variant < 0 || variant >= state_->slots[i].variantCount) return 0;
    return state_->slots[i].variants[variant].voiceCount;
}

std::uint64_t Audio::onsetFrames(Sfx id, int variant) const {
    const int i = static_cast<int>(id);
    if (i < 0 || i >= kSfxCount || variant < 0 || variant >= state_->slots[i].variantCount) return 0;
    SfxVariant& v = state_->slots[i].variants[variant];
    if (v.pending) {
        makeCurrent();
        decodePending(v);
    }
    return v.onsetFrames;
}

int Audio::lastVariant(Sfx id) const {
    const int i = static_cast<int>(id);
    return i >= 0 && i < kSfxCount ? state_->slots[i].lastVariant : -1;
}

bool Audio::loopPlaying(Sfx id) const {
    const int i = static_cast<int>(id);
    return i >= 0 && i < kSfxCount && state_->slots[i].loopPlaying;
}

int Audio::trackedCount() const { return static_cast<int>(state_->tracked.size()); }
int Audio::phrasesPlaying() const { return static_cast<int>(state_->phraseSounds.size()); }
int Audio::outputRate() const { return state_->started ? state_->rate : 0; }
const PlayInfo& Audio::lastPlay() const { return state_->lastPlay; }
