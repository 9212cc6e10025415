// The "--audiotest" tool end to end: its ten lines, in order, and exit code 0.
#include "audio/audio_test_tool.h"

#include "audio/Audio.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

} // namespace

TEST(AudioTestTool, PrintsNineMeasurementsAndTheHandleLine) {
    testing::internal::CaptureStdout();
    const int code = runAudioTest();
    const std::vector<std::string> all = lines(testing::internal::GetCapturedStdout());
    EXPECT_EQ(code, 0);

    // The engine's own load lines come first; the tool's ten lines follow.
    std::vector<std::string> tool;
    bool fullSet = false;
    for (const std::string& l : all) {
        if (l.rfind("Audio: ", 0) == 0) {
            if (l.rfind("Audio: 213/213 ", 0) == 0) fullSet = true;
            continue;
        }
        tool.push_back(l);
    }
    const char* labels[] = {"silencio de base", "disparo (sin eco)", "disparo (con eco)",
                            "cola del eco (sin sonido nuevo)", "grito (voz npc0)", "paso en 3D",
                            "lluvia (loop)", "grito de agonia (a 1 s)", "grito cortado (se levanto)"};
    ASSERT_EQ(tool.size(), 10u);
    for (int i = 0; i < 9; ++i) {
        char label[64];
        std::snprintf(label, sizeof label, "%-34s rms=", labels[i]);
        EXPECT_EQ(tool[i].rfind(label, 0), 0u) << tool[i];
        const bool ok = tool[i].size() > 3 && tool[i].compare(tool[i].size() - 3, 3, " OK") == 0;
        const bool silent = tool[i].size() > 9 && tool[i].compare(tool[i].size() - 9, 9, " SILENCIO") == 0;
        EXPECT_TRUE(ok || silent) << tool[i];
        // With the generated sound set every played step is heard.
        if (fullSet && i >= 1 && i <= 7) {
            EXPECT_TRUE(ok) << tool[i];
        }
    }
    EXPECT_NE(tool[0].find("SILENCIO"), std::string::npos);
    EXPECT_EQ(tool[9], "manija liberada: si");
}

TEST(AudioTestTool, LoudnessLineSaysSilenceAtExactlyTheThreshold) {
    // An engine that never started measures 0: the silent branch of the meter.
    Audio audio;
    testing::internal::CaptureStdout();
    EXPECT_EQ(printLoudness(audio, "x"), 0.0f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "x                                  rms=0.0000 SILENCIO\n");
}
