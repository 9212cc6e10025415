// Replay recording without GL: the capture clock, shared static lists, instance
// lists as delta chains, memory accounting, the limits and the sound hook.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/Audio.h"
#include "replay_test_support.h"

using namespace replaytest;

namespace {

// Drives the process-wide replay recorder through scripted frames and checks what it stores,
// counts and prints. A test calls start, then either hands lists straight to saveInstances or runs
// frame(), which advances the clock, fills the capture block when one was armed, and lets
// storeFrame turn it into a stored frame. The order matters: the clock decides whether a capture
// is due, the renderer's capture pointer is set from that, and storeFrame clears it again. Saved
// instance lists, frames, sounds and the byte count live in the single Replay instance, so the
// fixture resets it around each test.
class Recording : public ::testing::Test {
protected:
    // Declared first so that its reset runs before the other members exist. Its destructor resets
    // once more, which ends a recording that a failed ASSERT left running.
    Fresh fresh;
    Replay& replay = Replay::instance();
    Renderer renderer;  // never initialised: only its capture pointer is used
};

} // namespace

// ---------------------------------------------------------------------------
// Instance lists
// ---------------------------------------------------------------------------

TEST_F(Recording, SaveChoosesDeltaOrFullList) {
    // One pair of saves for the same mesh: a list of `before` boxes, then a list of `after` boxes
    // whose first `moved` ones have been raised. `changed` is the number of indices the delta must
    // carry, and boxes added at the end count as changed.
    struct Case {
        const char* name;
        int before;
        int moved;
        int after;  // length of the new list
        bool delta;
        size_t changed;
    };
    // The cases sit on both sides of one third: 33 changes in 100 still give a delta and 34 give a
    // full list. Growth follows the same rule, since 10 new boxes in 110 are a delta while 50 new
    // ones in 150 are exactly a third and are stored in full. Shrinking needs no changed entries,
    // because the new count alone tells the reader where to cut.
    const Case cases[] = {
        {"30 of 100 moved: delta", 100, 30, 100, true, 30},
        {"33 of 100 moved: delta", 100, 33, 100, true, 33},
        {"34 of 100 moved: full", 100, 34, 100, false, 0},
        {"40 of 100 moved: full", 100, 40, 100, false, 0},
        {"shrunk to 90, nothing moved: empty delta", 100, 0, 90, true, 0},
        {"grown to 110: the new ones", 100, 0, 110, true, 10},
        {"grown to 150: full", 100, 0, 150, false, 0},
    };
    for (const Case& c : cases) {
        replay.start(nullptr);
        const auto first = replay.saveInstances(7, row(c.before));
        // Building the longer of the two lengths and cutting afterwards serves growth and
        // shrinkage alike. For 100 to 90 it makes 100 boxes and drops ten; for 100 to 110 it makes
        // 110, whose first 100 equal the saved ones.
        std::vector<ModelInstance> next = moved(row(std::max(c.before, c.after)), c.moved);
        next.resize(static_cast<size_t>(c.after));
        // Read after the first save, so the difference below is the cost of the second list alone.
        const uint64_t bytesBefore = replay.frameBytes;
        const auto blob = replay.saveInstances(7, next);
        // Even the empty delta must be a new blob, because the list has another length. Stopping
        // here on failure also keeps the checks below from reading the first blob by mistake.
        ASSERT_NE(blob, first) << c.name;
        EXPECT_EQ(blob->count, static_cast<uint32_t>(c.after)) << c.name;
        if (c.delta) {
            EXPECT_EQ(blob->depth, 1u) << c.name;
            // The delta holds on to the list it was made from, as it cannot be decoded without it.
            EXPECT_EQ(blob->base, first) << c.name;
            ASSERT_EQ(blob->changed.size(), c.changed) << c.name;
            EXPECT_EQ(blob->instances.size(), c.changed) << c.name;
            // Indices rise strictly, so no box is listed twice and the entries of `instances` pair
            // with them in order.
            for (size_t k = 1; k < blob->changed.size(); ++k) EXPECT_LT(blob->changed[k - 1], blob->changed[k]);
        } else {
            EXPECT_EQ(blob->depth, 0u) << c.name;
            EXPECT_EQ(blob->base, nullptr) << c.name;
            EXPECT_TRUE(blob->changed.empty()) << c.name;
            EXPECT_EQ(blob->instances.size(), static_cast<size_t>(c.after)) << c.name;
        }
        // A list costs 40 bytes per stored instance, 4 per changed index and 72 fixed. With 30 of
        // 100 moved that is 1200 + 120 + 72 = 1392 bytes, against 4000 + 72 = 4072 for the full
        // list; the empty delta costs just the 72.
        EXPECT_EQ(replay.frameBytes - bytesBefore, 40 * blob->instances.size() + 4 * blob->changed.size() + 72)
            << c.name;
        replay.reset();
    }
}

// The second call gets a freshly built vector with equal boxes, so the match has to come from
// comparing contents and not addresses. The same blob comes back and the count stays at 40 * 50 +
// 72 = 2072 bytes.
TEST_F(Recording, UnchangedListCostsNothing) {
    replay.start(nullptr);
    const auto first = replay.saveInstances(3, row(50));
    EXPECT_EQ(replay.frameBytes, 40u * 50 + 72);
    const auto again = replay.saveInstances(3, row(50));
    EXPECT_EQ(again, first);
    EXPECT_EQ(replay.frameBytes, 40u * 50 + 72);
}

// Bounds the length of a delta chain. One full list and 30 deltas make 31 saves, and the next one
// must be full whatever has changed, since reading a delta means walking back to the full list it
// rests on.
TEST_F(Recording, ChainIsFullAgainAfterThirtyDeltas) {
    replay.start(nullptr);
    std::vector<ModelInstance> boxes = row(100);
    auto blob = replay.saveInstances(9, boxes);
    for (int d = 1; d <= 30; ++d) {
        // One box in 100 changes, far below a third, so the chain length is the sole reason left
        // for a full list.
        boxes[0].model[3].y += 1.0f;
        blob = replay.saveInstances(9, boxes);
        ASSERT_EQ(blob->depth, static_cast<uint32_t>(d));
    }
    // Nothing changed, yet the 32nd save starts a new chain so decoding stays short.
    const auto full = replay.saveInstances(9, boxes);
    EXPECT_NE(full, blob);
    EXPECT_EQ(full->depth, 0u);
    EXPECT_EQ(full->instances.size(), 100u);
    // With the chain restarted at depth 0, an unchanged list is shared again instead of being
    // copied a second time.
    EXPECT_EQ(replay.saveInstances(9, boxes), full);
}

// Saves for two meshes are interleaved. If they shared one track, the second save of mesh 1 would
// be compared with the 20 boxes of mesh 2 and could not return `a`.
TEST_F(Recording, MeshesKeepTracksOfTheirOwn) {
    replay.start(nullptr);
    const auto a = replay.saveInstances(1, row(10));
    const auto b = replay.saveInstances(2, row(20));
    EXPECT_EQ(replay.saveInstances(1, row(10)), a);
    EXPECT_EQ(replay.saveInstances(2, row(20)), b);
    EXPECT_EQ(replay.tracks.size(), 2u);
}

// ---------------------------------------------------------------------------
// Capture clock
// ---------------------------------------------------------------------------

TEST_F(Recording, CapturesThirtyFramesPerSecondOfGameTime) {
    // `displayed` is hz times 2 s, for example 144 * 2 = 288. The bounds leave one frame of slack
    // around 30 * 2 = 60 for rounding in the summed time steps; at 20 Hz the display is slower
    // than the capture rate, so the count is exact.
    struct Case {
        float hz;
        int displayed;
        int minFrames;
        int maxFrames;
    };
    // 2 s of play each: a fast display records ~60 frames, a slow one every frame.
    const Case cases[] = {{144.0f, 288, 59, 61}, {60.0f, 120, 59, 61}, {20.0f, 40, 40, 40}};
    for (const Case& c : cases) {
        replay.start(nullptr);
        for (int k = 0; k < c.displayed; ++k) frame(replay, renderer, 1.0f / c.hz, nullptr);
        EXPECT_GE(static_cast<int>(replay.frames.size()), c.minFrames) << c.hz << " Hz";
        EXPECT_LE(static_cast<int>(replay.frames.size()), c.maxFrames) << c.hz << " Hz";
        // The clock adds up the time of all displayed frames, captured or not, so it reaches 2 s
        // at each rate.
        EXPECT_NEAR(replay.recordTime, 2.0f, 1e-3f);
        replay.reset();
    }
}

TEST_F(Recording, PausedFramesNeitherAdvanceNorCapture) {
    replay.start(nullptr);
    EXPECT_TRUE(frame(replay, renderer, 1.0f / 60.0f, nullptr)) << "the first frame with time passing is captured";
    for (int k = 0; k < 100; ++k) EXPECT_FALSE(frame(replay, renderer, 0.0f, nullptr));
    // A NaN step must be refused like a pause: once added to the clock it would make every later
    // time NaN as well.
    EXPECT_FALSE(frame(replay, renderer, std::nanf(""), nullptr));
    EXPECT_EQ(replay.frames.size(), 1u);
    EXPECT_FLOAT_EQ(replay.recordTime, 1.0f / 60.0f);
    // A frame that is not captured leaves no pointer behind, so draws made afterwards are not
    // booked.
    EXPECT_EQ(renderer.capture, nullptr);
}

// A caller that draws only the frames whose capture is due (the clock taking
// every frame's time) records the same frames at the same times as one that
// draws them all, at 60 and 144 frames a second and through a pause.
TEST_F(Recording, DrawingOnlyTheDueFramesRecordsTheSameFrames) {
    // What one run leaves behind, copied out because the replay is reset before the next run
    // starts.
    struct Recorded {
        std::vector<float> times;
        float recordTime = 0.0f;
        int drawn = 0;
    };
    // Plays 300 displayed frames at `hz` and returns what was recorded. With `onlyDue` set, frames
    // without a due capture end right after the clock step, as in a caller that skips drawing
    // them.
    const auto record = [&](float hz, bool onlyDue) {
        Recorded out;
        replay.start(nullptr);
        for (int k = 0; k < 300; ++k) {
            // The pause is frames 100 to 129, which leaves 270 frames with time passing: 4.5 s at
            // 60 Hz and 1.875 s at 144 Hz.
            const float dt = k >= 100 && k < 130 ? 0.0f : 1.0f / hz;  // a paused stretch
            const bool due = replay.passTime(dt);
            // captureDue repeats the answer of passTime without using it up, so a caller may ask
            // again before it draws.
            EXPECT_EQ(replay.captureDue(), due);
            if (onlyDue && !due) continue;
            out.drawn += 1;
            replay.beginCapture(renderer);
            // The pointer is null when no capture was due, which happens in the run that draws all
            // frames. Marking the scene as begun is what makes storeFrame keep the capture.
            if (renderer.capture) renderer.capture->sceneBegun = true;
            replay.storeFrame(renderer, FrameView{});
        }
        for (const ReplayFrame& f : replay.frames) out.times.push_back(f.time);
        out.recordTime = replay.recordTime;
        replay.reset();
        return out;
    };
    for (const float hz : {60.0f, 144.0f}) {
        const Recorded all = record(hz, false);
        const Recorded due = record(hz, true);
        // The times are compared exactly. Both runs add the same steps in the same order, so even
        // their rounding agrees.
        EXPECT_EQ(due.times, all.times) << hz << " Hz";
        EXPECT_FLOAT_EQ(due.recordTime, all.recordTime) << hz << " Hz";
        // Each frame drawn in the skipping run became a stored one, so no drawing was wasted.
        EXPECT_EQ(due.drawn, static_cast<int>(all.times.size())) << hz << " Hz";
        // Shows that skipping really saves work. At 60 Hz about 135 of the 300 frames are due,
        // below the limit of 300 * 3 / 5 = 180.
        EXPECT_LT(due.drawn, all.drawn * 3 / 5) << hz << " Hz";
    }
    EXPECT_EQ(renderer.capture, nullptr);
}

// Time passed before start or after stopRecording must not count. The clock therefore ends at the
// single 1/60 s step taken in between, although two steps of 0.1 s were offered around it.
TEST_F(Recording, ClockStandsStillOutsideARecording) {
    EXPECT_FALSE(replay.passTime(0.1f));
    replay.start(nullptr);
    EXPECT_TRUE(replay.passTime(1.0f / 60.0f));
    replay.stopRecording();
    EXPECT_FALSE(replay.captureDue()) << "a capture found due is forgotten when the recording stops";
    // beginCapture has nothing due any more and must leave the renderer without a capture block.
    replay.beginCapture(renderer);
    EXPECT_EQ(renderer.capture, nullptr);
    EXPECT_FALSE(replay.passTime(0.1f));
    EXPECT_FLOAT_EQ(replay.recordTime, 1.0f / 60.0f);
}

// A capture can be armed while no scene gets drawn, and storing it would give an empty picture.
// storeFrame must still clear the pointer, and the byte count must not move.
TEST_F(Recording, FrameWithoutSceneIsNotStored) {
    replay.start(nullptr);
    replay.beginFrame(renderer, 0.1f);
    ASSERT_NE(renderer.capture, nullptr);
    replay.storeFrame(renderer, FrameView{});
    EXPECT_EQ(renderer.capture, nullptr);
    EXPECT_TRUE(replay.frames.empty());
    EXPECT_EQ(replay.frameBytes, 0u);
}

// A recording can be viewed once it has stopped and holds at least two frames. The two steps of
// 0.05 s add up to a duration of 0.1 s, and reset takes both answers back to their empty values.
TEST_F(Recording, HasRecordingNeedsTwoFramesAndAStop) {
    replay.start(nullptr);
    frame(replay, renderer, 0.05f, nullptr);
    frame(replay, renderer, 0.05f, nullptr);
    EXPECT_FALSE(replay.hasRecording()) << "still recording";
    replay.stopRecording();
    EXPECT_TRUE(replay.hasRecording());
    EXPECT_FLOAT_EQ(replay.duration(), 0.1f);
    replay.reset();
    EXPECT_FALSE(replay.hasRecording());
    EXPECT_EQ(replay.duration(), 0.0f);
}

// ---------------------------------------------------------------------------
// Frame contents
// ---------------------------------------------------------------------------

TEST_F(Recording, UnchangedWorldMeshesShareOneList) {
    replay.start(nullptr);
    // Builds a world of three chunks where just the last vertex array can differ, so two calls
    // with the same argument give separate but equal draw lists.
    auto chunks = [](uint32_t third) {
        return [third](RenderCapture& c) {
            c.meshDraws.push_back(worldMesh(10));
            c.meshDraws.push_back(worldMesh(11));
            c.meshDraws.push_back(worldMesh(third));
        };
    };
    frame(replay, renderer, 0.05f, chunks(12));
    frame(replay, renderer, 0.05f, chunks(12));
    ASSERT_EQ(replay.frames.size(), 2u);
    // Pointers are compared here: equal contents must end up as one shared list, not as two equal
    // copies.
    EXPECT_EQ(replay.frames[0].statics, replay.frames[1].statics);
    EXPECT_EQ(replay.frames[0].statics->draws.size(), 3u);

    // One chunk remeshed into a new vertex array: a new list for the next frame.
    frame(replay, renderer, 0.05f, chunks(13));
    EXPECT_NE(replay.frames[2].statics, replay.frames[1].statics);
    EXPECT_EQ(replay.frames[2].statics->draws[2].vao, 13u);
    // Three frames at 600 bytes plus two distinct lists of three draws at 8 bytes give 1800 + 48 =
    // 1848. The list shared by the first two frames is counted once.
    EXPECT_EQ(replay.frameBytes, 3u * 600 + 2 * 3 * 8);
}

// The shared list keeps no matrix, tint or layer worth restoring, so a draw that differs in one of
// them has to go to the frame's own list. Each draw below departs from the plain one in a single
// property.
TEST_F(Recording, OnlyUntransformedWhiteLayerZeroDrawsAreStatic) {
    replay.start(nullptr);
    frame(replay, renderer, 0.05f, [](RenderCapture& c) {
        c.meshDraws.push_back(worldMesh(1));
        MeshDrawRecord moved = worldMesh(2);
        moved.model[3].x = 5.0f;
        c.meshDraws.push_back(moved);
        MeshDrawRecord tinted = worldMesh(3);
        tinted.tint = glm::vec3(1.0f, 0.5f, 1.0f);
        c.meshDraws.push_back(tinted);
        MeshDrawRecord body = worldMesh(4);
        body.layer = 2;
        c.meshDraws.push_back(body);
        MeshDrawRecord broken = worldMesh(5);
        // NaN compares unequal to everything, itself included. The draw must count as transformed
        // and keep its matrix, which the last check reads back.
        broken.model[1][1] = std::nanf("");
        c.meshDraws.push_back(broken);
    });
    const ReplayFrame& f = replay.frames.at(0);
    ASSERT_EQ(f.statics->draws.size(), 1u);
    EXPECT_EQ(f.statics->draws[0].vao, 1u);
    // The four draws keep the order in which they were booked, and the indices below rely on it.
    ASSERT_EQ(f.meshDraws.size(), 4u);
    EXPECT_EQ(f.meshDraws[0].vao, 2u);
    EXPECT_EQ(f.meshDraws[0].model[3], glm::vec3(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(f.meshDraws[2].layer, 2);
    EXPECT_TRUE(std::isnan(f.meshDraws[3].model[1][1]));
}

TEST_F(Recording, FrameCopiesTheSceneAndCountsItsBytes) {
    replay.start(nullptr);
    const std::vector<ModelInstance> boxes = row(5);
    FrameView view;
    view.exposure = 1.7f;
    frame(
        replay, renderer, 0.05f,
        [&](RenderCapture& c) {
            c.camera = cameraAt(glm::vec3(1, 2, 3));
            c.lights.resize(3);
            c.wet = 0.4f;
            c.sea = glm::vec4(1, 1, 0.2f, 0);
            MeshDrawRecord moved = worldMesh(2);
            moved.model[3].x = 1.0f;
            c.meshDraws.push_back(moved);
            c.instancedDraws.push_back(instanced(40, &boxes));
            // Shadow casting is booked separately by vertex array. Mesh 40 is named here and 41 is
            // not, so one of the two stored draws casts a shadow although they use the same boxes.
            c.shadowCasters.push_back(40);
            c.instancedDraws.push_back(instanced(41, &boxes));
            c.waterDraws.push_back(WaterDrawRecord{});
        },
        view);
    const ReplayFrame& f = replay.frames.at(0);
    EXPECT_EQ(f.camera.eye, glm::vec3(1, 2, 3));
    EXPECT_EQ(replay.lastEye, glm::vec3(1, 2, 3));
    EXPECT_EQ(f.lights.size(), 3u);
    EXPECT_FLOAT_EQ(f.wet, 0.4f);
    EXPECT_FLOAT_EQ(f.view.exposure, 1.7f);
    ASSERT_EQ(f.instancedDraws.size(), 2u);
    EXPECT_TRUE(f.instancedDraws[0].castsShadow);
    EXPECT_FALSE(f.instancedDraws[1].castsShadow);
    EXPECT_EQ(f.waterDraws.size(), 1u);
    // Lists are kept per mesh, so the same five boxes drawn by two meshes are stored twice: 2 *
    // (200 + 72) = 544 bytes.
    const uint64_t blobs = 2 * (40 * 5 + 72);
    // The terms are the frame itself, three lights, one transformed mesh draw, two instanced
    // draws, one water draw and the two lists: 600 + 84 + 72 + 64 + 420 + 544 = 1784 bytes.
    EXPECT_EQ(replay.frameBytes, 600u + 28 * 3 + 72 * 1 + 32 * 2 + 420 * 1 + blobs);
}

// A draw without data means its boxes have not changed since they were last copied. It then points
// at the blob last saved for that mesh, and if there is none the draw is dropped, as it would have
// nothing to show.
TEST_F(Recording, InstancedDrawWithoutDataReusesTheLastSavedList) {
    replay.start(nullptr);
    const std::vector<ModelInstance> boxes = row(8);
    // No data and nothing saved before in this recording: left out.
    frame(replay, renderer, 0.05f, [](RenderCapture& c) { c.instancedDraws.push_back(instanced(5, nullptr)); });
    EXPECT_TRUE(replay.frames.at(0).instancedDraws.empty());
    frame(replay, renderer, 0.05f, [&](RenderCapture& c) { c.instancedDraws.push_back(instanced(5, &boxes)); });
    frame(replay, renderer, 0.05f, [](RenderCapture& c) { c.instancedDraws.push_back(instanced(5, nullptr)); });
    ASSERT_EQ(replay.frames.at(2).instancedDraws.size(), 1u);
    EXPECT_EQ(replay.frames[2].instancedDraws[0].blob, replay.frames[1].instancedDraws[0].blob);
    // Data marked present but empty (a failed read-back) also falls back on it.
    frame(replay, renderer, 0.05f, [](RenderCapture& c) {
        // `hasData` is set while the list stays empty. Taking it at its word would save an empty
        // list and make the mesh vanish from the replay.
        InstancedDrawRecord d = instanced(5, nullptr);
        d.hasData = true;
        c.instancedDraws.push_back(d);
    });
    ASSERT_EQ(replay.frames.at(3).instancedDraws.size(), 1u);
    EXPECT_EQ(replay.frames[3].instancedDraws[0].blob->count, 8u);
}

// What the renderer books as saved for a capture that is never stored is rolled
// back, or later frames would skip that mesh's data and lose it.
TEST_F(Recording, DroppedCaptureUnbooksItsInstances) {
    replay.start(nullptr);
    const std::vector<ModelInstance> boxes = row(4);
    frame(replay, renderer, 0.05f, [&](RenderCapture& c) {
        c.instancedDraws.push_back(instanced(5, &boxes));
        c.savedInstances.emplace_back(5, 1);
    });
    // The bookings as they stand after a stored frame, which is the state each dropped capture has
    // to return to.
    const auto committed = replay.capture.savedInstances;

    // One way of losing an armed capture; `after` runs once the draws have been booked.
    struct Drop {
        const char* name;
        std::function<void()> after;
    };
    const Drop drops[] = {
        {"storeFrame skipped", [&] {}},
        {"scene never begun", [&] {
             replay.capture.sceneBegun = false;
             replay.storeFrame(renderer, FrameView{});
         }},
    };
    for (const Drop& d : drops) {
        replay.beginFrame(renderer, 0.05f);
        ASSERT_NE(renderer.capture, nullptr);
        renderer.capture->sceneBegun = true;
        renderer.capture->savedInstances.emplace_back(6, 2);  // booked by a draw of this capture
        // Besides the new entry for mesh 6, the existing entry of mesh 5 is altered. Trimming the
        // list back to its old length would therefore not be enough to undo the booking.
        renderer.capture->savedInstances[0].second = 3;
        d.after();
        // The rollback has to be done by the next beginFrame at the latest. A step of zero makes
        // sure that no new capture is armed and hides the result.
        replay.beginFrame(renderer, 0.0f);
        EXPECT_EQ(replay.capture.savedInstances, committed) << d.name;
        EXPECT_EQ(renderer.capture, nullptr) << d.name;
    }
    EXPECT_EQ(replay.frames.size(), 1u);
}

// ---------------------------------------------------------------------------
// Limits
// ---------------------------------------------------------------------------

TEST_F(Recording, FullAtTwoMinutesPrintsOnceAndStops) {
    Audio audio;
    replay.start(&audio);
    // Capturing starts after start(), so its own message stays out of the text checked below.
    testing::internal::CaptureStdout();
    int displayed = 0;
    // 120 s at 60 Hz are about 7200 displayed frames. The bound of 20000 ends the loop should the
    // limit never be reached.
    while (replay.recording && displayed < 20000) {
        frame(replay, renderer, 1.0f / 60.0f, nullptr);
        ++displayed;
    }
    audio.play(Sfx::explosion, glm::vec3(1.0f));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(replay.recording);
    EXPECT_TRUE(replay.filledUp);
    EXPECT_TRUE(replay.hasRecording());
    EXPECT_NE(out.find("Replay: lleno (120 s, "), std::string::npos) << out;
    EXPECT_EQ(out.find("Replay: lleno"), out.rfind("Replay: lleno")) << "printed once";
    EXPECT_NE(out.find("Replay: 120.0 s, "), std::string::npos) << out;
    EXPECT_NE(out.find(" de mallas guardadas\n"), std::string::npos) << out;
    EXPECT_TRUE(replay.sounds.empty()) << "sounds after the stop are not recorded";
    EXPECT_FALSE(static_cast<bool>(audio.hook));
    // 120 s at 30 captures a second, with two frames of slack for rounding.
    EXPECT_NEAR(static_cast<double>(replay.frames.size()), 3600.0, 2.0);
}

TEST_F(Recording, FullWhenFrameMemoryRunsOut) {
    replay.start(nullptr);
    frame(replay, renderer, 0.05f, nullptr);
    // Leaves 100 bytes, less than the 600 that an empty frame takes, so the very next capture
    // meets the limit without filling the memory for real.
    replay.frameBytes = Replay::kMaxFrameBytes - 100;
    testing::internal::CaptureStdout();
    frame(replay, renderer, 0.05f, nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(replay.filledUp);
    EXPECT_FALSE(replay.recording);
    EXPECT_NE(out.find("Replay: lleno (0 s, 1400 MB)"), std::string::npos) << out;
}

TEST_F(Recording, StartPrintsAndRestartDropsEverything) {
    testing::internal::CaptureStdout();
    replay.start(nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Replay: grabando\n");
    EXPECT_TRUE(isRetainingMeshes());
    EXPECT_TRUE(keepInstanceCopies);
    const std::vector<ModelInstance> boxes = row(3);
    frame(replay, renderer, 0.05f, [&](RenderCapture& c) {
        c.instancedDraws.push_back(instanced(5, &boxes));
        c.savedInstances.emplace_back(5, 1);
    });
    // Restarts without stopping first. Bookings left from the old recording would claim that mesh
    // 5 is already saved, while its track is gone.
    replay.start(nullptr);
    EXPECT_TRUE(replay.frames.empty());
    EXPECT_TRUE(replay.tracks.empty());
    EXPECT_TRUE(replay.capture.savedInstances.empty()) << "the first frame must copy every list again";
    EXPECT_EQ(replay.frameBytes, 0u);
    replay.stopRecording();
    // Instance copies are needed just while recording and end with it. The meshes stay until
    // reset, when the last stored frame that uses them is gone.
    EXPECT_FALSE(keepInstanceCopies);
    EXPECT_TRUE(isRetainingMeshes()) << "stored frames still draw the kept meshes";
    replay.reset();
    EXPECT_FALSE(isRetainingMeshes());
}

// ---------------------------------------------------------------------------
// Sounds
// ---------------------------------------------------------------------------

TEST_F(Recording, SoundHookKeepsStartedSounds) {
    Audio audio;  // no device: the hook still sees every sound
    audio.play(Sfx::explosion, glm::vec3(1.0f));  // before the recording
    replay.start(&audio);
    // Sets both the clock and the eye that the sounds below are stored with: 0.05 s and (4, 5, 6).
    frame(replay, renderer, 0.05f, [](RenderCapture& c) { c.camera = cameraAt(glm::vec3(4, 5, 6)); });
    audio.play(Sfx::rifle_shot, glm::vec3(1, 2, 3), 0.7f);
    // A sound without a position is stored as not positioned, with the eye filled in as its place.
    audio.play(Sfx::ui_click, std::nullopt);
    audio.playTracked(Sfx::car_engine, glm::vec3(7, 8, 9), 0.5f, 0.0f, 1.0f, false);
    audio.playPhrase("civil", "grito", std::nullopt, 1.0f);  // phrases are not kept
    replay.stopRecording();
    audio.play(Sfx::explosion, glm::vec3(1.0f));

    // Six sounds are started and three are kept: the one before the recording, the phrase and the
    // one after the stop are left out.
    ASSERT_EQ(replay.sounds.size(), 3u);
    const ReplaySound& shot = replay.sounds[0];
    EXPECT_EQ(shot.id, Sfx::rifle_shot);
    EXPECT_TRUE(shot.positioned);
    EXPECT_EQ(shot.pos, glm::vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(shot.volume, 0.7f);
    EXPECT_FLOAT_EQ(shot.time, 0.05f);
    EXPECT_FALSE(replay.sounds[1].positioned);
    EXPECT_EQ(replay.sounds[1].pos, glm::vec3(4, 5, 6)) << "the eye of the last stored frame";
    EXPECT_TRUE(replay.sounds[2].tracked);
}
