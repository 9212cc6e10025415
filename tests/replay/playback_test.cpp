// Replay playback without GL: frame lookup, seeking, the recorded and free
// cameras, cuts and blends, sound replay, decoding of delta chains and the rules
// that pick what is drawn.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/Audio.h"
#include "replay_test_support.h"

using namespace replaytest;

namespace {

constexpr float kPi = 3.14159265f;

// Replay::instance() is one object shared by all tests in the program, while the renderer and
// audio are new for each. What a test leaves in the replay can therefore reach the next one, and
// so can what one record() call leaves for another.
class Playback : public ::testing::Test {
protected:
    // Stores one frame per entry, the camera at each eye, 1/30 s apart; sounds
    // can be started from `during`, which runs after frame k is stored.
    void record(const std::vector<glm::vec3>& eyes, const std::vector<float>& yaws = {},
                const std::function<void(int)>& during = nullptr) {
        replay.start(&audio);
        for (size_t k = 0; k < eyes.size(); ++k) {
            // Eyes beyond the end of yaws get yaw 0, so an empty list makes every frame look down
            // -z. A yaw of pi / 2 looks toward +x.
            const float yaw = k < yaws.size() ? yaws[k] : 0.0f;
            frame(replay, renderer, 1.0f / 30.0f,
                  [&](RenderCapture& c) { c.camera = replaytest::cameraAt(eyes[k], yaw); });
            if (during) during(static_cast<int>(k));
        }
        replay.stopRecording();
    }

    // Members are built in declaration order and destroyed in reverse, so this one exists before
    // the renderer and audio and outlives both.
    Fresh fresh;
    Replay& replay = Replay::instance();
    Renderer renderer;
    Audio audio;
};

// glm matrices are indexed column first, so a failure prints the column and then the row.
void expectNearMat(const glm::mat4& a, const glm::mat4& b, float eps, const char* what) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(a[c][r], b[c][r], eps) << what << " [" << c << "][" << r << "]";
}

} // namespace

// ---------------------------------------------------------------------------
// Clock
// ---------------------------------------------------------------------------

TEST_F(Playback, FrameIndexIsTheLastFrameNotAfterTheTime) {
    // Index 0 is also the answer for an empty recording, so a caller has to check frames before
    // using it as a subscript.
    EXPECT_EQ(replay.frameIndexAt(1.0f), 0) << "no frames";
    record({glm::vec3(0), glm::vec3(0), glm::vec3(0)});  // stored at 1/30, 2/30, 3/30
    const float t0 = replay.frames[0].time;
    const float t1 = replay.frames[1].time;
    const float t2 = replay.frames[2].time;
    // Times outside the recording clamp to its first or last frame, and a time equal to a stored
    // one belongs to that frame. Half-way between t0 and t1 is 0.05 s, which still gives frame 0,
    // and 0.1 ms before t2 still gives frame 1.
    const struct {
        float t;
        int32_t index;
    } cases[] = {{-5.0f, 0}, {0.0f, 0}, {t0, 0}, {(t0 + t1) / 2, 0}, {t1, 1}, {t2 - 1e-4f, 1}, {t2, 2}, {100.0f, 2}};
    for (const auto& c : cases) EXPECT_EQ(replay.frameIndexAt(c.t), c.index) << "t = " << c.t;
}

TEST_F(Playback, SeekClampsToTheRecording) {
    record({glm::vec3(0), glm::vec3(0), glm::vec3(0)});
    // The lower limit is 0 and not the first frame's time of 1/30 s. Times in that gap are valid
    // and show frame 0.
    replay.seek(-5.0f);
    EXPECT_EQ(replay.time, 0.0f);
    replay.seek(99.0f);
    EXPECT_EQ(replay.time, replay.frames.back().time);
    // Comparisons with NaN are false, so it can slip through an ordinary clamp. It has to end up
    // as 0 and not stay in the clock.
    replay.seek(std::nanf(""));
    EXPECT_EQ(replay.time, 0.0f);
    replay.reset();
    replay.seek(3.0f);
    EXPECT_EQ(replay.time, 0.0f) << "nothing stored";
}

TEST_F(Playback, ViewerOpensOnlyOnAStoppedRecordingOfTwoFrames) {
    record({glm::vec3(0)});
    replay.openViewer();
    EXPECT_FALSE(replay.viewerOpen) << "one frame";

    record({glm::vec3(0), glm::vec3(0)});
    // This run gets its two frames as well, so the missing stopRecording() is the only thing left
    // to keep the viewer shut.
    replay.start(&audio);
    frame(replay, renderer, 0.05f, nullptr);
    frame(replay, renderer, 0.05f, nullptr);
    replay.openViewer();
    EXPECT_FALSE(replay.viewerOpen) << "still recording";
}

TEST_F(Playback, ViewerOpensPlayingBehindAndAboveTheFirstEye) {
    const glm::vec3 eye(10.0f, 2.0f, -4.0f);
    record({eye, eye + glm::vec3(0.1f, 0, 0)});  // looking down -z
    // Both values differ from what opening must set, so the checks below fail if openViewer()
    // leaves the old field of view or camera mode in place.
    replay.camFov = 75.0f;
    replay.freeCamera = false;
    replay.openViewer();
    ASSERT_TRUE(replay.viewerOpen);
    EXPECT_TRUE(replay.playing);
    EXPECT_TRUE(replay.freeCamera);
    EXPECT_EQ(replay.time, 0.0f);
    EXPECT_EQ(replay.speed, 1.0f);
    EXPECT_EQ(replay.camFov, 60.0f);
    // 3.2 m back from a camera looking down -z is +z.
    EXPECT_NEAR(replay.camPos.x, eye.x, 1e-3f);
    EXPECT_NEAR(replay.camPos.y, eye.y + 1.3f, 1e-3f);
    EXPECT_NEAR(replay.camPos.z, eye.z + 3.2f, 1e-3f);
    // Aimed at 0.4 m below the eye.
    const glm::vec3 aim = glm::normalize(eye - glm::vec3(0, 0.4f, 0) - replay.camPos);
    // Directions are compared instead of angles, because yaw pi and -pi mean the same heading. The
    // camera drops 1.3 + 0.4 = 1.7 m over 3.2 m, so the aim is about (0, -0.469, -0.883).
    EXPECT_NEAR(std::sin(replay.camYaw) * std::cos(replay.camPitch), aim.x, 1e-4f);
    EXPECT_NEAR(std::sin(replay.camPitch), aim.y, 1e-4f);
    EXPECT_NEAR(std::cos(replay.camYaw) * std::cos(replay.camPitch), aim.z, 1e-4f);
}

TEST_F(Playback, PlayingToTheEndStopsAtTheLastFrame) {
    record({glm::vec3(0), glm::vec3(0), glm::vec3(0)});
    replay.openViewer();
    // Thirty steps make 0.5 s, while the last frame lies at 0.1 s. The end is reached after about
    // six steps and the others must not move the clock past it.
    for (int k = 0; k < 30; ++k) replay.advance(1.0f / 60.0f);
    EXPECT_FALSE(replay.playing);
    EXPECT_EQ(replay.time, replay.duration());
    replay.advance(1.0f);
    EXPECT_EQ(replay.time, replay.duration());
}

// ---------------------------------------------------------------------------
// Sounds
// ---------------------------------------------------------------------------

TEST(ReplayPitch, FollowsTheSquareRootOfTheSpeedWithinLimits) {
    // The pitch is the square root of the speed held between 0.5 and 1: 0.1 gives 0.316, raised to
    // 0.5, and 2 gives 1.414, lowered to 1. A negative speed has no real root and must still give
    // 0.5, not NaN.
    const struct {
        float speed;
        float pitch;
    } cases[] = {{0.1f, 0.5f}, {0.25f, 0.5f}, {0.5f, 0.70710678f}, {1.0f, 1.0f}, {2.0f, 1.0f}, {-1.0f, 0.5f}};
    for (const auto& c : cases) EXPECT_NEAR(replayPitch(c.speed), c.pitch, 1e-6f) << "speed " << c.speed;
}

TEST_F(Playback, SoundsReplayAsTheClockPassesThem) {
    // Every eye is different, so the position of a replayed sound tells which frame supplied it.
    const std::vector<glm::vec3> eyes = {glm::vec3(0), glm::vec3(1, 0, 0), glm::vec3(2, 0, 0), glm::vec3(3, 0, 0)};
    record(eyes, {}, [&](int k) {
        if (k == 1) audio.play(Sfx::rifle_shot, glm::vec3(9, 9, 9), 0.6f);
        if (k == 2) audio.play(Sfx::ui_click, std::nullopt);
        if (k == 2) audio.playTracked(Sfx::car_engine, glm::vec3(5, 5, 5), 0.3f, 0.1f, 1.0f, true);
    });
    ASSERT_EQ(replay.sounds.size(), 3u);

    struct Heard {
        Sfx id;
        glm::vec3 pos;
        bool tracked;
    };
    std::vector<Heard> heard;
    // Set only after recording, so heard holds nothing but replayed sounds. A missing position
    // would show up as (-1, -1, -1), which is no recorded eye.
    audio.hook = [&](Sfx id, std::optional<glm::vec3> pos, float, bool tracked) {
        heard.push_back({id, pos.value_or(glm::vec3(-1)), tracked});
    };
    replay.openViewer();
    // One millisecond past frame 1 takes in the shot started after that frame, but not the two
    // sounds started after frame 2, 1/30 s later.
    replay.advance(replay.frames[1].time + 0.001f);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].id, Sfx::rifle_shot);
    EXPECT_EQ(heard[0].pos, glm::vec3(9, 9, 9));
    replay.advance(1.0f);
    ASSERT_EQ(heard.size(), 3u);
    // Recorded without a position: replayed at the eye of the frame at its time.
    EXPECT_EQ(heard[1].id, Sfx::ui_click);
    EXPECT_EQ(heard[1].pos, eyes[2]);
    EXPECT_TRUE(heard[2].tracked);

    // Seeking back replays them again; nearly stopped playback is silent.
    replay.seek(0.0f);
    // The clock ran to the end above, which stops playback, so it has to be switched on again.
    replay.playing = true;
    // 10 s at this speed is 0.5 s of replay, more than the 0.133 s recorded. The clock passes all
    // three sounds, so the silence comes from the speed alone.
    replay.speed = 0.05f;
    heard.clear();
    replay.advance(10.0f);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(replay.time, replay.duration());
    // The hook refers to the local list heard, so it is removed before that list goes out of
    // scope.
    audio.hook = nullptr;
}

// ---------------------------------------------------------------------------
// Cameras
// ---------------------------------------------------------------------------

TEST_F(Playback, RecordedCameraBlendsAndCutsOverThreeMetres) {
    // At a cut the half-way eye is the earlier frame's, not the nearer or the later one. The
    // second case moves straight up, so height counts toward the distance too.
    const struct {
        const char* name;
        glm::vec3 second;
        glm::vec3 halfWay;
    } cases[] = {
        {"1 m apart: glide", glm::vec3(1, 0, 0), glm::vec3(0.5f, 0, 0)},
        {"2.9 m apart: glide", glm::vec3(0, 2.9f, 0), glm::vec3(0, 1.45f, 0)},
        {"3.5 m apart: cut", glm::vec3(3.5f, 0, 0), glm::vec3(0)},
    };
    for (const auto& c : cases) {
        record({glm::vec3(0), c.second});
        const float mid = (replay.frames[0].time + replay.frames[1].time) / 2;
        const glm::vec3 eye = replay.cameraAt(mid).eye;
        EXPECT_NEAR(glm::distance(eye, c.halfWay), 0.0f, 1e-4f) << c.name;
        replay.reset();
    }
}

TEST_F(Playback, RecordedCameraTurnsAlongTheShortestArc) {
    record({glm::vec3(0), glm::vec3(0)}, {0.0f, kPi / 2});  // a quarter turn between frames
    const float mid = (replay.frames[0].time + replay.frames[1].time) / 2;
    replay.time = mid;
    replay.freeCamera = false;
    const CameraView cam = replay.camera(160, 90);
    // The rows of a view matrix are the camera's axes in world space. The third row points
    // backward, hence the minus sign.
    const glm::vec3 forward = -glm::vec3(cam.view[0][2], cam.view[1][2], cam.view[2][2]);
    EXPECT_NEAR(forward.x, std::sin(kPi / 4), 1e-4f);
    EXPECT_NEAR(forward.z, -std::cos(kPi / 4), 1e-4f);
    // Averaging the two matrices element by element would shrink this column to about 0.707. A
    // length of 1 shows that the rotation itself was blended.
    EXPECT_NEAR(glm::length(glm::vec3(cam.view[0])), 1.0f, 1e-4f);

    // At a stored time the recorded view comes back as it was.
    replay.time = replay.frames[1].time;
    expectNearMat(replay.camera(160, 90).view, replay.frames[1].camera.view, 1e-4f, "view");
    // CameraView holds its field of view in radians, while camFov on the replay is in degrees.
    EXPECT_NEAR(replay.cameraAt(replay.time).fovY, glm::radians(70.0f), 1e-4f);
}

TEST(ReplayRotation, BlendRules) {
    const glm::quat a = glm::angleAxis(0.0f, glm::vec3(0, 1, 0));
    const glm::quat b = glm::angleAxis(1.0f, glm::vec3(0, 1, 0));
    EXPECT_NEAR(glm::angle(blendRotation(a, b, 0.5f)), 0.5f, 1e-5f);
    // The same rotation with the opposite sign still takes the short way.
    EXPECT_NEAR(glm::angle(blendRotation(a, -b, 0.5f)) , 0.5f, 1e-5f);
    // Nearly equal rotations blend linearly, without renormalising.
    const glm::quat c(0.6f, 0.0f, 0.8f, 0.0f);
    // The quaternion arguments run w, x, y, z, so only z differs. A spherical blend would divide
    // by the sine of an angle that is almost zero here.
    const glm::quat d(0.6f, 0.0f, 0.8f, 1e-8f);
    const glm::quat m = blendRotation(c, d, 0.5f);
    EXPECT_FLOAT_EQ(m.w, 0.6f);
    EXPECT_FLOAT_EQ(m.y, 0.8f);
}

TEST_F(Playback, GrabCameraTakesTheRecordedEyeAndHeading) {
    record({glm::vec3(1, 2, 3), glm::vec3(1, 2, 3)}, {kPi / 2, kPi / 2});  // looking toward +x
    replay.time = replay.frames[0].time;
    replay.camFov = 45.0f;
    replay.grabCamera();
    EXPECT_NEAR(glm::distance(replay.camPos, glm::vec3(1, 2, 3)), 0.0f, 1e-5f);
    // The two yaws agree only because the view is toward +x. Recorded yaw 0 looks down -z but free
    // yaw 0 looks down +z, so a recorded yaw of 0 would be grabbed as pi.
    EXPECT_NEAR(replay.camYaw, kPi / 2, 1e-4f);
    EXPECT_NEAR(replay.camPitch, 0.0f, 1e-4f);
    EXPECT_EQ(replay.camFov, 45.0f);
    // The free camera then looks exactly where the recorded one did.
    replay.freeCamera = true;
    expectNearMat(replay.camera(16, 9).view, replay.frames[0].camera.view, 1e-4f, "free view");
}

TEST_F(Playback, FreeCameraWithoutFrames) {
    replay.freeCamera = false;  // no frames: the free camera anyway
    replay.camPos = glm::vec3(0, 5, 0);
    replay.camYaw = 0.0f;
    replay.camPitch = 0.0f;
    replay.camFov = 90.0f;
    // A height of 0 must count as 1, giving an aspect of 200 instead of a division by zero.
    const CameraView cam = replay.camera(200, 0);
    EXPECT_EQ(cam.eye, glm::vec3(0, 5, 0));
    expectNearMat(cam.proj, glm::perspective(glm::radians(90.0f), 200.0f, 0.03f, 300.0f), 1e-5f, "proj");
    const glm::vec3 forward = -glm::vec3(cam.view[0][2], cam.view[1][2], cam.view[2][2]);
    EXPECT_NEAR(forward.z, 1.0f, 1e-5f) << "yaw 0 looks down +z";
}

TEST_F(Playback, FrameViewTakesTheStoredEffectsAndThePlaybackProjection) {
    replay.start(&audio);
    for (int k = 0; k < 2; ++k) {
        FrameView view;
        // The exposures are 1 and 2, so the value read back shows which frame was used.
        view.exposure = 1.0f + float(k);
        view.lowHealth = 0.5f;
        view.hurt = 0.8f;
        frame(replay, renderer, 0.05f, [](RenderCapture& c) { c.camera = replaytest::cameraAt(glm::vec3(0)); }, view);
    }
    replay.stopRecording();
    replay.openViewer();
    replay.seek(replay.frames[1].time);

    replay.freeCamera = false;
    FrameView seen = replay.frameView(320, 200);
    EXPECT_FLOAT_EQ(seen.exposure, 2.0f);
    EXPECT_FLOAT_EQ(seen.hurt, 0.8f) << "through the player's eyes";
    EXPECT_FLOAT_EQ(seen.lowHealth, 0.5f);
    expectNearMat(seen.proj, replay.camera(320, 200).proj, 1e-6f, "proj");

    replay.freeCamera = true;
    seen = replay.frameView(320, 200);
    EXPECT_EQ(seen.hurt, 0.0f);
    EXPECT_EQ(seen.lowHealth, 0.0f);
}

// ---------------------------------------------------------------------------
// Transforms
// ---------------------------------------------------------------------------

TEST(ReplayInterpolation, MeshDrawBlendsOrCuts) {
    const AffineModel a(1.0f);
    AffineModel turned(1.0f);
    turned[0] = glm::vec3(0, 0, -2);  // a quarter turn about y, x axis scaled by 2
    turned[2] = glm::vec3(1, 0, 0);
    turned[3] = glm::vec3(2, 0, 0);
    const glm::mat4 m = interpolateDraw(a, turned, 0.5f);
    // The columns are blended linearly and then brought to the blended length. The x column
    // averages to (0.5, 0, -1), length 1.118, and is stretched to (1 + 2) / 2 = 1.5 without
    // changing direction.
    EXPECT_NEAR(glm::length(glm::vec3(m[0])), 1.5f, 1e-5f) << "the blended scale, not a shrunken chord";
    EXPECT_NEAR(glm::length(glm::vec3(m[2])), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(glm::normalize(glm::vec3(m[0])), glm::normalize(glm::vec3(1, 0, -2))), 1.0f, 1e-5f);
    EXPECT_EQ(m[3], glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(glm::vec4(m[0][3], m[1][3], m[2][3], m[3][3]), glm::vec4(0, 0, 0, 1));

    AffineModel far = a;
    far[3] = glm::vec3(0, 3.01f, 0);
    EXPECT_EQ(interpolateDraw(a, far, 0.5f), completeModel(a)) << "a jump over 3 m is a cut";
    // Every column has length 0, so restoring the length must not turn into 0 / 0.
    AffineModel degenerate(0.0f);
    const glm::mat4 z = interpolateDraw(degenerate, degenerate, 0.5f);
    EXPECT_FALSE(std::isnan(z[0][0]));
}

TEST(ReplayInterpolation, DrawsOfOneMeshMatchInOrder) {
    std::vector<int32_t> match;
    std::vector<DrawKey> ka, kb;
    // Mesh 7 drawn twice in both frames, in other positions; mesh 9 only in the first.
    matchDraws({7, 9, 7, 3}, {3, 7, 5, 7}, match, ka, kb);
    // Each entry belongs to a draw of the first list and holds its index in the second, or -1. The
    // first 7 pairs with index 1 and the second 7 with index 3. Mesh 5, drawn only in the second
    // list, gets no entry.
    EXPECT_EQ(match, (std::vector<int32_t>{1, -1, 3, 0}));
    // The vectors still hold the previous result, so an empty first list has to clear the four old
    // matches.
    matchDraws({}, {1}, match, ka, kb);
    EXPECT_TRUE(match.empty());
}

TEST(ReplayLayers, WhichBodyShows) {
    const struct {
        uint8_t layer;
        bool following;
        bool shown;
    } cases[] = {
        {0, true, true},   {0, false, true},  // the world
        {1, true, true},   {1, false, false},  // first-person body
        {2, true, false},  {2, false, true},   // full body
        {3, true, false},  {3, false, false},  // view model: drawn apart after the depth clear
        {4, false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(layerShownInLists(c.layer, c.following), c.shown) << int(c.layer) << " " << c.following;
}

// ---------------------------------------------------------------------------
// Decoding delta chains
// ---------------------------------------------------------------------------

TEST_F(Playback, DecodingRebuildsEverySavedList) {
    replay.start(&audio);
    std::vector<std::vector<ModelInstance>> lists;
    std::vector<std::shared_ptr<const Replay::Blob>> blobs;
    std::vector<ModelInstance> boxes = row(60);
    for (int k = 0; k < 70; ++k) {
        // Moves a few boxes, now and then grows or shrinks or moves most of them.
        boxes[static_cast<size_t>(k % 40)].model[3].y += 0.5f;
        // Eight cuts of three and six additions take the list from 60 to 42 boxes. It stays above
        // 40, so the index k % 40 is always in range.
        if (k % 9 == 4) boxes.resize(boxes.size() - 3);
        if (k % 11 == 5) boxes.push_back(boxes.front());
        if (k == 20) boxes = moved(boxes, 50);
        lists.push_back(boxes);
        blobs.push_back(replay.saveInstances(4, boxes));
    }
    replay.stopRecording();

    auto check = [&](size_t k) {
        // Lists are compared in packed form, as packing may round values. A failed ASSERT leaves
        // only this lambda, so the loops below go on to the next list.
        const std::vector<CompactInstance>& decoded = replay.decodeInstances(4, blobs[k].get());
        ASSERT_EQ(decoded.size(), lists[k].size()) << "list " << k;
        for (size_t n = 0; n < decoded.size(); ++n)
            ASSERT_TRUE(decoded[n] == packInstance(lists[k][n])) << "list " << k << " box " << n;
    };
    for (size_t k = 0; k < blobs.size(); ++k) check(k);        // forward, one delta at a time
    // The decrement sits in the condition because size_t cannot go below zero: k runs from 69 down
    // to 0.
    for (size_t k = blobs.size(); k-- > 0;) check(k);          // backward (seeking)
    for (size_t k : {5u, 63u, 0u, 31u, 32u, 17u}) check(k);    // jumps
}

TEST_F(Playback, DecodeCacheKeepsTheTwoLatestLists) {
    replay.start(&audio);
    const auto first = replay.saveInstances(4, row(10));
    const auto second = replay.saveInstances(4, moved(row(10), 1));
    const std::vector<CompactInstance>* a = &replay.decodeInstances(4, first.get());
    const std::vector<CompactInstance>* b = &replay.decodeInstances(4, second.get());
    EXPECT_NE(a, b);
    // Equal addresses show that the list was found in the cache and not decoded into another slot.
    // Both pointers stay usable only while no third list is decoded.
    EXPECT_EQ(&replay.decodeInstances(4, first.get()), a) << "served from its slot";
    EXPECT_EQ(&replay.decodeInstances(4, second.get()), b);
    EXPECT_EQ((*b)[0].translation[1], 1.0f);
    EXPECT_EQ((*a)[0].translation[1], 0.0f);
    // Asked for last, since the pointers above are not read again after it.
    EXPECT_TRUE(replay.decodeInstances(4, nullptr).empty());
}
