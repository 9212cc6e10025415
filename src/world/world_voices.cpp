// Who may speak: the announcer (one voice with its own busy time), people (at
// most five lines at once near the listener, by priority), the squad's radio
// voice and the agony screams of the badly hurt. Every line is a recording of
// the sound engine's phrases (voice + "_" + line, audio/VoiceLines.h); a line
// without a recording leaves no trace: no slot, no busy time, nothing logged.
// Without a sound engine nothing here plays or books anything.
#include <algorithm>
#include <cstdio>

#include "audio/Audio.h"
#include "voxel/Skeleton.h"
#include "world/VoiceLog.h"
#include "world/World.h"

namespace {

constexpr float kVoiceRange = 35.0f;
constexpr float kAgonyRange = 45.0f;
constexpr float kSquadRepeat = 3.0f;
constexpr int kMaxAgony = 4;

// The squad lines nobody repeats within 3 s of anybody saying them.
bool isSquadCue(std::string_view line) { return line == "down" || line == "contact" || line == "clear"; }

}  // namespace

// ---------------------------------------------------------------------------
// Voice slots
// ---------------------------------------------------------------------------
bool World::reserveVoice(const Person* speaker, const glm::vec3& position, int priority) {
    if (glm::length(eyePosition() - position) > kVoiceRange) return false;
    std::vector<VoiceSlot>& slots = voices.slots;
    std::erase_if(slots, [&](const VoiceSlot& s) { return s.endTime < time.clock; });
    for (const VoiceSlot& s : slots)
        if (speaker != nullptr && s.speaker.refersTo(speaker) && s.priority >= priority) return false;
    if (slots.size() < kVoiceSlotCount) return true;
    auto lowest = std::min_element(slots.begin(), slots.end(),
                                   [](const VoiceSlot& a, const VoiceSlot& b) { return a.priority < b.priority; });
    if (lowest->priority >= priority) return false;
    slots.erase(lowest);  // its sound keeps playing
    return true;
}

void World::bookVoice(Person* speaker, float endTime, int priority) {
    std::vector<VoiceSlot>& slots = voices.slots;
    // Never more than five: a booking without a reservation drops the least
    // important line's slot.
    if (slots.size() >= kVoiceSlotCount) {
        slots.erase(std::min_element(slots.begin(), slots.end(),
                                     [](const VoiceSlot& a, const VoiceSlot& b) { return a.priority < b.priority; }));
    }
    slots.push_back(VoiceSlot{Ref<Person>(speaker), endTime, priority});
}

void World::forgetVoiceSpeaker(const Person& speaker) {
    std::erase_if(voices.slots, [&](const VoiceSlot& s) { return s.speaker.refersTo(&speaker); });
}

void World::noteVoiceLine(const std::string& voice, std::string_view line) {
    ++voices.voiceLinesSpoken;
    appendVoiceLog(voices.voiceLog, voice, line);
}

void World::clearVoiceSlots() {
    voices.slots.clear();
    voices.squadCueTimes.clear();
    voices.announcerBusyUntil = 0.0f;
    voices.radioBusyUntil = 0.0f;
}

void World::silencePerson(Person& person, int handle, float fade) {
    if (audio != nullptr && handle != 0) audio->fadeOutTracked(handle, fade);
    forgetVoiceSpeaker(person);
}

// ---------------------------------------------------------------------------
// People, the radio and the announcer
// ---------------------------------------------------------------------------
bool World::speak(Person& person, const std::string& line, int priority) {
    // A corpse says nothing: a wound or the robot's grip can reach a person who
    // died earlier in the same frame.
    if (audio == nullptr || person.dead || person.isZombie || !person.hasAnyPart()) return false;
    if (isSquadCue(line)) {
        const auto said = voices.squadCueTimes.find(line);
        if (said != voices.squadCueTimes.end() && time.clock - said->second < kSquadRepeat) return false;
    }
    const std::string voice = person.voiceName();
    if (!audio->hasPhrase(voice, line)) return false;
    const VoxelObject* head = person.parts[PartHead];
    const glm::vec3 position = head != nullptr ? physics.bodyPosition(head->body) : person.bodyPosition(*this);
    if (!reserveVoice(&person, position, priority)) return false;
    const float length = audio->playPhrase(voice, line, position, 1.0f);
    if (length <= 0.0f) return false;
    bookVoice(&person, time.clock + length, priority);
    if (isSquadCue(line)) voices.squadCueTimes[line] = time.clock;
    noteVoiceLine(voice, line);
    return true;
}

float World::squadRadio(const char* line) {
    if (audio == nullptr || line == nullptr || voices.radioBusyUntil > time.clock) return 0.0f;
    const std::string_view name(line);
    if (name == "down") {
        // Stamped before it plays: a call that fails still blocks the next one.
        const auto said = voices.squadCueTimes.find(name);
        if (said != voices.squadCueTimes.end() && time.clock - said->second < kSquadRepeat) return 0.0f;
        voices.squadCueTimes.insert_or_assign(std::string(name), time.clock);
    }
    const float length = audio->playPhrase("swat", line, std::nullopt, 0.9f);
    voices.radioBusyUntil = time.clock + length;
    if (length > 0.0f) noteVoiceLine("swat", name);
    return length;
}

void World::announce(const char* line, bool forced) {
    if (audio == nullptr || scenario.menuScene || !options.announcerOn || line == nullptr || line[0] == '\0') return;
    if (time.clock < voices.announcerBusyUntil && !forced) return;
    const float length = audio->playPhrase("announcer", line, std::nullopt, 1.0f);
    if (length <= 0.0f) return;
    voices.announcerBusyUntil = time.clock + length + 0.2f;
    ++voices.announcerLines;
    std::printf("Locutor: %s (%.1f s)\n", line, double(length));
}

int World::startAgonyScream(Person& person, const glm::vec3& position) {
    if (audio == nullptr || glm::length(eyePosition() - position) > kAgonyRange) return 0;
    int groaning = 0;
    for (const PersonPtr& p : people.list)
        if (p && !p->removed && p->groanHandle != 0) ++groaning;
    if (groaning >= kMaxAgony) return 0;
    const int handle = audio->playTracked(Sfx::agony_scream, position, 1.0f, 0.06f, 1.0f, false);
    if (handle == 0) return 0;
    forgetVoiceSpeaker(person);
    bookVoice(&person, time.clock + 6.5f, 6);
    ++voices.agonyScreams;
    return handle;
}
