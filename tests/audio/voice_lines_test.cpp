// The one table of spoken lines and the phrase set the sound script makes
// from it: every (voice, line) pair the code can say is spoken, and nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "audio/VoiceLines.h"

namespace {

// Ties the voice table to the shell script that makes the sounds, so that neither can gain or lose
// a phrase alone. Rows are expanded here into file stems, one for each speaker of each voice flag
// a row carries, and the script's own list is read from a pipe and compared with that set. A squad
// and radio row "down" gives swat1_down, swat2_down, swat3_down and swat_down.
std::set<std::string> pairsOfTheTable() {
    std::set<std::string> pairs;
    for (const VoiceLine& row : kVoiceLines) {
        const std::string line(row.line);
        if (row.voices & kVoiceNpc)
            for (int n = 0; n < 6; ++n) pairs.insert("npc" + std::to_string(n) + "_" + line);
        if (row.voices & kVoiceSquad)
            for (int n = 1; n <= 3; ++n) pairs.insert("swat" + std::to_string(n) + "_" + line);
        if (row.voices & kVoiceRadio) pairs.insert("swat_" + line);
        if (row.voices & kVoiceAnnouncer) pairs.insert("announcer_" + line);
        if (row.voices & kVoiceDroneRadio) pairs.insert("radio_" + line);
    }
    return pairs;
}

}  // namespace

TEST(VoiceLines, TheTableNamesEachLineOncePerVoiceWithASpanishText) {
    // A line name may come back in another voice family's row, with its own text.
    std::set<std::pair<std::string_view, int>> spoken;
    for (const VoiceLine& row : kVoiceLines) {
        // The bits 1 to 16 are tested one at a time, so a row with several voices makes several
        // pairs and a repeat shows up per voice.
        for (int bit = 1; bit <= 16; bit <<= 1)
            if (row.voices & bit) {
                EXPECT_TRUE(spoken.insert({row.line, bit}).second) << row.line;
            }
        EXPECT_NE(row.voices, 0) << row.line;
        EXPECT_FALSE(row.text.empty()) << row.line;
        // Digits are kept out of names: an underscore and digits at the end of a stem would be
        // read as a take number and dropped from the key.
        EXPECT_EQ(row.line.find_first_not_of("abcdefghijklmnopqrstuvwxyz_"), std::string_view::npos) << row.line;
    }
    // The lines the game's features say, by who says them.
    const std::pair<const char*, int> said[] = {
        {"scream", kVoiceNpc | kVoiceSquad}, {"moan", kVoiceNpc}, {"death", kVoiceNpc}, {"thanks", kVoiceNpc},
        {"arrested", kVoiceNpc}, {"ground", kVoiceSquad | kVoiceRadio}, {"hands", kVoiceRadio},
        {"reloading", kVoiceSquad}, {"cuffing", kVoiceSquad}, {"hostage", kVoiceSquad}, {"copy", kVoiceSquad},
        {"holding", kVoiceSquad}, {"moving", kVoiceSquad}, {"down", kVoiceSquad | kVoiceRadio},
        {"double", kVoiceAnnouncer}, {"triple", kVoiceAnnouncer}, {"multi", kVoiceAnnouncer},
        {"massacre", kVoiceAnnouncer}, {"rampage", kVoiceAnnouncer}, {"unstoppable", kVoiceAnnouncer},
        {"godlike", kVoiceAnnouncer}, {"headshot", kVoiceAnnouncer},
        {"start", kVoiceDroneRadio}, {"hit", kVoiceDroneRadio}, {"down", kVoiceDroneRadio},
        {"abort", kVoiceDroneRadio},
    };
    for (const auto& [line, voices] : said) {
        // A line's voices may be spread over several rows, so they are gathered before the
        // comparison; voices beyond the wanted ones are masked out.
        int covered = 0;
        for (const VoiceLine& row : kVoiceLines)
            if (row.line == line) covered |= row.voices & voices;
        EXPECT_EQ(covered, voices) << line;
    }
}

TEST(VoiceLines, TheSoundScriptSpeaksExactlyThePairsOfTheTable) {
    const char* source = std::getenv("TS_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string command = std::string("bash '") + source + "/tools/make_sounds.sh' --list-phrases";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> listed;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        std::string stem(buffer);
        while (!stem.empty() && (stem.back() == '\n' || stem.back() == '\r')) stem.pop_back();
        // The set would swallow a repeated stem, so a repeat is reported at insertion.
        EXPECT_TRUE(listed.insert(stem).second) << "twice: " << stem;
    }
    // pclose waits for the script and returns its exit status, so a list cut short by a failing
    // script stops here.
    ASSERT_EQ(pclose(pipe), 0);
    EXPECT_EQ(listed, pairsOfTheTable());
}
