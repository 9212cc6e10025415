// Sound files on disk: MP3 decoding, the lead-in measure, and how the sound
// and phrase files of an id are found.
//
// Everything here is plain data in, plain data out, so the engine's loading
// rules can be tested without an audio device.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct mpg123_handle_struct;

// Decoded sound: interleaved 32-bit float samples.
struct Pcm {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;

    std::uint64_t frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
};

// Longest sound we accept from a file (10 minutes), so a damaged or hostile
// file cannot make us decode without end.
constexpr std::uint64_t kMaxDecodedFrames = 48000ull * 600ull;

// Decodes a whole MP3 file. False (and `out` empty) when the file cannot be
// opened, is not MPEG audio, has an unusable format or decodes to nothing.
// `out`'s sample storage is reused, so decoding many files into one Pcm
// allocates once.
bool decodeMp3(const std::string& path, Pcm& out);

// Tells whether files open as MPEG audio of a format `decodeMp3` takes (the
// first frame is read, nothing is decoded): the cheap check of files whose
// decoding is put off until they are first played. One decoder serves every
// check.
class Mp3Checker {
public:
    Mp3Checker();
    ~Mp3Checker();
    Mp3Checker(const Mp3Checker&) = delete;
    Mp3Checker& operator=(const Mp3Checker&) = delete;
    bool usable(const std::string& path);

private:
    mpg123_handle_struct* decoder_;
};

// Averages the channels into one, for sounds placed in the world (only mono
// sources are positioned by the mixer).
Pcm downmixToMono(Pcm pcm);

// The frames of silent lead-in to skip when a sound starts: the first sample
// louder than 0.05 within the first second (read in 1024-frame chunks), less
// 4 ms of pre-roll; 0 when nothing is that loud.
std::uint64_t measureOnset(const Pcm& pcm);

// True when `path` names a file that can be opened for reading.
bool fileReadable(const std::string& path);

// The folders searched for sound files, in order.
const std::vector<std::string>& soundFolders();

// The files of one sound in the first folder that holds its base file:
// base, then name_2 .. name_8 (gaps allowed). Empty when no folder has it.
std::vector<std::string> findSoundFiles(const std::string& name,
                                        const std::vector<std::string>& folders);

// The phrase key of a recording's file stem: a trailing "_<digits>" is the
// take number and not part of the key ("npc0_scream_2" -> "npc0_scream").
std::string phraseKeyFromStem(const std::string& stem);

// Indexes every ".mp3" directly inside the first of the folders + "vo" that
// exists: key -> recordings in listing order.
std::map<std::string, std::vector<std::string>> indexPhrases(
    const std::vector<std::string>& folders);
