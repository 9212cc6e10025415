// The log of the lines people and the squad's radio said (World::voices.voiceLog,
// read by the self-tests): "voice:line " for each.
//
// It keeps the latest lines only: it is appended to for every line said for as
// long as the game runs, and a long session says hundreds of thousands. Past
// kVoiceLogBytes the oldest whole entries go.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t kVoiceLogBytes = 16 * 1024;

// Appends "voice:line " and drops the oldest entries that no longer fit.
inline void appendVoiceLog(std::string& log, std::string_view voice, std::string_view line) {
    log.append(voice).append(1, ':').append(line).append(1, ' ');
    if (log.size() <= kVoiceLogBytes) return;
    // Cut after an entry's space, so that the log still starts on a voice.
    const std::size_t over = log.size() - kVoiceLogBytes;
    const std::size_t cut = log.find(' ', over - 1);
    log.erase(0, cut == std::string::npos ? log.size() : cut + 1);
}
