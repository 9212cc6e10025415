// Who may speak now (world/world_voices.cpp).
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "people/Person.h"
#include "world/RecordRef.h"

// Who may speak now: the people's five voice slots near the listener, the
// announcer's busy time, the squad's radio and the lines said so far
// (world/world_voices.cpp).
struct VoiceSlot {
    Ref<Person> speaker;
    float endTime = 0.0f;  // World clock at which the line ends
    int priority = 0;      // larger wins
};
constexpr size_t kVoiceSlotCount = 5;
struct VoiceState {
    std::vector<VoiceSlot> slots;    // at most five, in booking order
    float announcerBusyUntil = 0.0f; // a new unforced announcer line waits until then
    int announcerLines = 0;          // announcer lines played (read by the self-tests)
    int voiceLinesSpoken = 0;        // people's and radio lines played
    std::string voiceLog;            // "voice:line " for each of them (read by the self-tests)
    std::map<std::string, float, std::less<>> squadCueTimes;  // squad line -> clock when last said
    float radioBusyUntil = 0.0f;
    int agonyScreams = 0;            // agony loops started
};
