// Recorded sounds replayed through the offline sound engine: the pitch follows the
// playback speed within its limits.
#include <gtest/gtest.h>

#include "audio/Audio.h"
#include "audio/audio_fixtures.h"
#include "replay_test_support.h"

using namespace replaytest;

TEST(ReplaySound, ReplayedShotsPlayAtTheClampedPitch) {
    REQUIRE_ENCODER();
    fixtures::TempDir dir;
    ASSERT_TRUE(fixtures::writeMp3(dir.str() + "rifle_shot.mp3", fixtures::Signal{}));
    Audio audio;
    audio.setSoundFolders({dir.str()});
    testing::internal::CaptureStdout();
    const bool started = audio.init(true);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(started);

    Fresh fresh;
    Replay& replay = Replay::instance();
    Renderer renderer;
    replay.start(&audio);
    for (int k = 0; k < 4; ++k) {
        frame(replay, renderer, 1.0f / 30.0f, nullptr);
        if (k == 1) audio.play(Sfx::rifle_shot, glm::vec3(1.0f), 1.0f, 0.0f, 1.0f);
    }
    replay.stopRecording();
    ASSERT_EQ(replay.sounds.size(), 1u);

    const struct {
        float speed;
        float pitch;
    } cases[] = {{0.1f, 0.5f}, {0.25f, 0.5f}, {0.5f, 0.7071f}, {1.0f, 1.0f}};
    for (const auto& c : cases) {
        replay.openViewer();
        replay.speed = c.speed;
        replay.advance(10.0f);
        ASSERT_EQ(audio.lastPlay().id, Sfx::rifle_shot) << "speed " << c.speed;
        // The replay adds a pitch jitter of 4 %.
        EXPECT_NEAR(audio.lastPlay().pitch, c.pitch, c.pitch * 0.041f) << "speed " << c.speed;
        audio.play(Sfx::rifle_shot, std::nullopt, 1.0f, 0.0f, 3.0f);  // marks the next check as fresh
        EXPECT_NEAR(audio.lastPlay().pitch, 3.0f, 1e-4f);
    }
}
