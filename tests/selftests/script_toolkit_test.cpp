// Timeline idioms and toolkit helpers of the scenario scripts.
#include "app/scripts/scenario_frame.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "ui/hud/HudState.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Crossing and passing
// ---------------------------------------------------------------------------

TEST(ScriptTiming, CrossingAndPassingAtTheirBoundaries) {
    // crossed and passed are the expected answers for an event at T, on a frame that ends at
    // elapsed and lasted dt.
    struct Case {
        const char* rule;
        double T, elapsed;
        float dt;
        bool crossed, passed;
    };
    // The rows fit two half-open intervals: crossing is elapsed - dt < T <= elapsed, passing is
    // elapsed - dt <= T < elapsed. With the clock at 1.0 and a step of 0.25, T = 1.0 only crosses
    // and T = 0.75 only passes. Those values are exact in binary, so rounding cannot blur the
    // boundaries.
    const Case cases[] = {
        {"T = 0 crosses on the first frame, cannot pass there", 0.0, 0.0, 0.016f, true, false},
        {"T equal to the clock crosses, does not pass yet", 1.0, 1.0, 0.25f, true, false},
        {"T equal to the previous clock passes, does not cross", 0.75, 1.0, 0.25f, false, true},
        {"T inside the frame does both", 0.9, 1.0, 0.25f, true, true},
        {"T ahead of the clock does neither", 1.01, 1.0, 0.25f, false, false},
        {"T before the frame does neither", 0.5, 1.0, 0.25f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(crossedAt(c.T, c.elapsed, c.dt), c.crossed);
        EXPECT_EQ(passedAt(c.T, c.elapsed, c.dt), c.passed);
        const double elapsed = c.elapsed;
        const float dt = c.dt;
        // Crossed takes the clock and step first and the time afterwards, and must agree with
        // crossedAt on each row.
        EXPECT_EQ(Crossed(elapsed, dt)(c.T), c.crossed);
    }
}

// Over a fixed-step run every reachable event fires in exactly one frame, the
// unreached ones never, even at times that are whole numbers of frames.
TEST(ScriptTiming, FixedStepRunFiresEveryEventExactlyOnce) {
    std::vector<double> times;
    // Hundredths of a second fall mostly inside frames, while the sixtieths below land on frame
    // boundaries, where a rounding difference between one frame's end and the next one's start
    // could fire an event twice or not at all.
    for (int i = 0; i <= 300; ++i) times.push_back(i * 0.01);
    for (int i = 0; i <= 180; ++i) times.push_back(i / 60.0);
    times.push_back(5.0);
    std::vector<int> crossings(times.size(), 0);
    std::vector<int> passings(times.size(), 0);

    // The odd start value means script time comes from subtracting two inexact clock readings. The
    // clock advances by the fixed step although tick is given 0.0 each time.
    FrameClock clock(12.345, true);
    ScriptClock script;
    for (int frame = 0; frame < 200; ++frame) {  // the script starts on the first frame
        const FrameTime t = clock.tick(0.0);
        const double elapsed = script.elapsed(t.now);
        for (std::size_t i = 0; i < times.size(); ++i) {
            crossings[i] += crossedAt(times[i], elapsed, t.dt) ? 1 : 0;
            passings[i] += passedAt(times[i], elapsed, t.dt) ? 1 : 0;
        }
    }
    // The first of the 200 frames is at zero, so the last is 199 steps in, about 3.32 s at sixty
    // frames a second.
    const double lastClock = 199.0 * kFixedFrameStep;
    for (std::size_t i = 0; i < times.size(); ++i) {
        SCOPED_TRACE(times[i]);
        // An event exactly on the last frame's clock has crossed but not passed: passing needs one
        // more frame.
        EXPECT_EQ(crossings[i], times[i] <= lastClock ? 1 : 0);
        EXPECT_EQ(passings[i], times[i] < lastClock ? 1 : 0);
    }
    EXPECT_EQ(crossings.back(), 0) << "5 s is never reached in 200 frames";
}

TEST(ScriptTiming, ClockStartsAtZeroOnTheFirstFrameAndNeverResets) {
    ScriptClock clock;
    // The first call sets the origin, here 7.5, and answers zero; later calls subtract it, so 20.0
    // gives 12.5.
    EXPECT_EQ(clock.elapsed(7.5), 0.0);
    EXPECT_DOUBLE_EQ(clock.elapsed(8.0), 0.5);
    EXPECT_DOUBLE_EQ(clock.elapsed(20.0), 12.5);
}

TEST(ScriptTiming, StagesTakeOnePerFrameAndCatchUp) {
    const double times[] = {1.0, 2.0, 3.0};
    // take answers the index of the stage entered on this frame, or -1 for none, and remembers how
    // far it got between calls.
    StageTimeline stages;
    EXPECT_EQ(stages.take(0.5, times), -1);
    EXPECT_EQ(stages.take(2.5, times), 0) << "one long frame covers two stages: only the first now";
    EXPECT_EQ(stages.take(2.6, times), 1);
    EXPECT_EQ(stages.take(2.7, times), -1);
    // A clock equal to the stage's time counts as reached.
    EXPECT_EQ(stages.take(3.0, times), 2);
    EXPECT_EQ(stages.take(9.0, times), -1) << "after the last stage nothing more";
}

TEST(ScriptTiming, PeriodicPrintsOneLinePerFrameAndCatchUp) {
    // The due time moves on by one period per line, not to the current clock. The call at 1.6
    // serves 0.5, 1.61 serves 1.0 and 1.62 serves 1.5, which leaves 2.0 as the next.
    PeriodicTimer timer{0.5};
    EXPECT_FALSE(timer.due(0.4, 0.5));
    EXPECT_TRUE(timer.due(1.6, 0.5)) << "a long frame prints once";
    EXPECT_TRUE(timer.due(1.61, 0.5));
    EXPECT_TRUE(timer.due(1.62, 0.5));
    EXPECT_FALSE(timer.due(1.63, 0.5)) << "caught up: next line at 2.0";
    EXPECT_TRUE(timer.due(2.0, 0.5));
}

// ---------------------------------------------------------------------------
// Screenshot namers
// ---------------------------------------------------------------------------

// The bloodied-bat run swings from 1.0 s every 0.7 s while its clock is below
// 5.5 s: at 60 frames a second that is seven swings, each in the first frame at
// or past 1.0, 1.7, ... 5.2 s.
TEST(ScriptTiming, RapidFireAtSixtyFramesASecondKeepsItsGrid) {
    FrameClock clock(3.0, true);
    ScriptClock script;
    RapidFire swings{1.0};
    std::vector<double> used;
    for (int frame = 0; frame < 600; ++frame) {
        const double elapsed = script.elapsed(clock.tick(0.0).now);
        // The clock limit ends the run, not the loop, which lasts about 10 s: the seventh swing is
        // due at 1.0 + 6 * 0.7 = 5.2 and an eighth would be at 5.9.
        if (elapsed < 5.5 && swings.due(elapsed, 0.7)) used.push_back(elapsed);
    }
    ASSERT_EQ(used.size(), 7u);
    for (std::size_t k = 0; k < used.size(); ++k) {
        const double due = 1.0 + 0.7 * double(k);
        // The small tolerance absorbs rounding from the repeated 0.7; the upper limit holds each
        // swing to the first frame that reaches its time.
        EXPECT_GE(used[k], due - 1e-9) << k;
        EXPECT_LT(used[k], due + kFixedFrameStep) << k;
    }
}

// Over the same uneven frames, rapid fire catches up on its grid one use a
// frame, while paced use (the chainsaw of the melee run) restarts its gap from
// the frame of each use, so a slow frame delays the uses after it.
TEST(ScriptTiming, SlowFrameRapidFireCatchesUpPacedUseWaits) {
    const double frames[] = {6.55, 6.60, 6.62, 6.90, 6.92, 6.94, 6.95, 6.97};
    // After 6.60 both wait for 6.645 and first see it at 6.90. The grid then moves to 6.69, 6.735,
    // 6.78 and 6.825, all already past, so each following frame fires. The gap restarts at 6.90 +
    // 0.045 = 6.945, which skips 6.92 and 6.94 and fires at 6.95.
    RapidFire grid{6.6};
    PacedUse gap{6.6};
    std::vector<double> gridUses, gapUses;
    for (const double t : frames) {
        if (grid.due(t, 0.045)) gridUses.push_back(t);
        if (gap.due(t, 0.045)) gapUses.push_back(t);
    }
    EXPECT_EQ(gridUses, (std::vector<double>{6.60, 6.90, 6.92, 6.94, 6.95, 6.97}));
    EXPECT_EQ(gapUses, (std::vector<double>{6.60, 6.90, 6.95}));
}

TEST(ShotNamer, NamesCountAcrossNamesAndTheLastRequestOfAFrameWins) {
    std::string capture;
    const std::string out = ".";
    int reloadCounter = 0;
    // The namer writes to the caller's capture string and counter, so both must outlive it.
    const ShotNamer reload(capture, out, "/reload", reloadCounter);
    reload("saca_el_vacio");
    EXPECT_EQ(capture, "./reload0_saca_el_vacio.bmp");
    reload("al_chaleco");
    // Each request takes a number even when its path is overwritten before the frame ends, so
    // number 1 is spent here without a saved picture.
    reload("mete_el_lleno");
    EXPECT_EQ(capture, "./reload2_mete_el_lleno.bmp") << "two requests in one frame: only the second is saved";
    EXPECT_EQ(reloadCounter, 3);

    int bodyCounter = 0;
    const ShotNamer body(capture, out, "/body", bodyCounter);
    // Without a name the path ends right after the number, with no underscore.
    body();
    body();
    body();
    EXPECT_EQ(capture, "./body2.bmp");
}

TEST(ShotNamer, GodShotsShareOneCounterForTheWholeProgram) {
    std::string capture;
    const std::string out = "salida";
    // Each godShot call here returns a separate namer, so the running number has to live outside
    // it.
    godShot(capture, out)("arbol");
    // The counter is the program's: read where it stands rather than assume 0.
    const std::string prefix = "salida/god";
    // A wrong prefix stops the test before substr and stoi, which could throw on it. stoi reads
    // digits up to the underscore.
    ASSERT_EQ(capture.rfind(prefix, 0), 0u);
    const int first = std::stoi(capture.substr(prefix.size()));
    EXPECT_EQ(capture, prefix + std::to_string(first) + "_arbol.bmp");
    godShot(capture, out)("casa");
    EXPECT_EQ(capture, prefix + std::to_string(first + 1) + "_casa.bmp");
    godShot(capture, out)("arbol");
    EXPECT_EQ(capture, prefix + std::to_string(first + 2) + "_arbol.bmp") << "a repeated name gets a new number";
}

// ---------------------------------------------------------------------------
// Key latches
// ---------------------------------------------------------------------------

TEST(KeyPressLatch, FiresOnTheFrameAKeyGoesDown) {
    KeyPressLatch latch;
    EXPECT_TRUE(latch.pressed(65, true));
    EXPECT_FALSE(latch.pressed(65, true)) << "held";
    EXPECT_TRUE(latch.pressed(66, true)) << "each key has its own latch";
    // The release itself is not a press, but it arms the latch again for the next line.
    EXPECT_FALSE(latch.pressed(65, false));
    EXPECT_TRUE(latch.pressed(65, true));
    EXPECT_TRUE(latch.comboPressed(0, true));
    EXPECT_FALSE(latch.comboPressed(0, true));
    EXPECT_TRUE(latch.comboPressed(2, true)) << "combination latches are separate from keys";
    // Indices below zero or just past the keys and combinations together are refused, even when
    // reported as down.
    EXPECT_FALSE(latch.pressed(-1, true));
    EXPECT_FALSE(latch.pressed(KeyPressLatch::kKeyCount + KeyPressLatch::kComboCount, true));
    // With a null window the god key helpers answer neutral values.
    EXPECT_EQ(godKeyAxis(nullptr, 65), 0.0f);
    EXPECT_FALSE(godKeyPressed(nullptr, 65));
}

// ---------------------------------------------------------------------------
// Measures
// ---------------------------------------------------------------------------

namespace {

// A person standing at the origin facing +z: thigh 8 on +x, thigh 11 on -x.
std::array<glm::vec3, 14> standingBody() {
    // Entries not set below stay at the origin.
    std::array<glm::vec3, 14> parts{};
    parts[0] = {0.0f, 1.0f, 0.0f};    // pelvis
    parts[2] = {0.0f, 1.4f, 0.0f};    // chest
    parts[5] = {0.2f, 1.3f, 0.5f};    // forearms reaching ahead
    parts[7] = {-0.2f, 1.3f, 0.3f};
    parts[8] = {0.1f, 0.8f, 0.0f};    // thighs
    parts[11] = {-0.1f, 0.8f, 0.0f};
    parts[9] = {0.1f, 0.4f, 0.2f};    // shins, knees bent forward
    parts[12] = {-0.1f, 0.4f, 0.4f};
    return parts;
}

}  // namespace

TEST(PoseMeasures, KneesAndHandsAheadOfTheBody) {
    const PoseMeasures m = measurePose(standingBody());
    // The mean of the shins' z is (0.2 + 0.4) / 2 = 0.3 and of the forearms' (0.5 + 0.3) / 2 =
    // 0.4, with pelvis and chest at z = 0.
    EXPECT_NEAR(m.kneesForward, 0.3f, 1e-5f);
    EXPECT_NEAR(m.handsForward, 0.4f, 1e-5f);

    std::array<glm::vec3, 14> turned = standingBody();
    // Negating x and z is a half turn, not a mirror image, so the thighs change sides with the
    // body. Measuring along a fixed +z would give negative results here.
    for (glm::vec3& p : turned) p = glm::vec3(-p.x, p.y, -p.z);  // the same pose facing -z
    const PoseMeasures t = measurePose(turned);
    EXPECT_NEAR(t.kneesForward, 0.3f, 1e-5f);
    EXPECT_NEAR(t.handsForward, 0.4f, 1e-5f);
}

TEST(PoseMeasures, BodyWithoutPartsMeasuresZeroNotNaN) {
    // With all parts at one point there is no direction between the thighs, and normalising a zero
    // vector would yield NaN.
    const PoseMeasures m = measurePose({});
    EXPECT_EQ(m.kneesForward, 0.0f);
    EXPECT_EQ(m.handsForward, 0.0f);
}

TEST(PoseMeasures, PrintsTheLineOfTheRagdollScript) {
    testing::internal::CaptureStdout();
    // -0.125 is exact in binary, a true tie at two decimals, which rounds to the even digit:
    // -0.12, not -0.13.
    printPoseLine("caida", 3, 0.5f, PoseMeasures{0.25f, -0.125f});
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "caida: pose=3 tono=0.50 rodillas_adelante=0.25 manos_adelante=-0.12\n");
}

TEST(PhotoCameraAim, YawAndPitchTowardTheTarget) {
    struct Case {
        glm::vec3 target;
        float yaw, pitch;
    };
    const float half = 1.5707963f;
    // Targets are offsets from the eye. The angles match yaw = atan2(x, z), zero along +z and a
    // quarter turn at +x, with positive pitch upwards. Straight up or at the eye itself yaw has no
    // direction and must come out as 0.
    const Case cases[] = {
        {{0, 0, 5}, 0.0f, 0.0f},
        {{3, 0, 0}, half, 0.0f},
        {{0, 0, -2}, 2.0f * half, 0.0f},
        {{0, 4, 0}, 0.0f, half},
        {{0, -1, 1}, 0.0f, -half / 2.0f},
        {{0, 0, 0}, 0.0f, 0.0f},  // looking at the eye itself
    };
    for (const Case& c : cases) {
        // The eye is away from the origin, so a helper that ignored it would fail.
        const PhotoCameraAim aim = aimPhotoCamera({1, 2, 3}, glm::vec3(1, 2, 3) + c.target, 42.0f);
        EXPECT_NEAR(aim.yaw, c.yaw, 1e-5f);
        EXPECT_NEAR(aim.pitch, c.pitch, 1e-5f);
        EXPECT_EQ(aim.position, glm::vec3(1, 2, 3));
        EXPECT_EQ(aim.fovDegrees, 42.0f);
    }
}

TEST(PhotoCameraAim, PutsPhotoModesCameraThereAndLeavesTheLookAlone) {
    PhotoMode photo;
    photo.filter = 3;
    aimPhotoCamera(photo, {5, 1.2f, -4}, {0, 1.2f, -9}, 50.0f);
    EXPECT_EQ(photo.position, glm::vec3(5, 1.2f, -4));
    // The offset is (-5, 0, -5). Both signs matter: atan2 gives about -2.356, while an arctangent
    // of the ratio alone would point the opposite way.
    EXPECT_NEAR(photo.yaw, std::atan2(-5.0f, -5.0f), 1e-5f);
    EXPECT_NEAR(photo.pitch, 0.0f, 1e-6f);
    EXPECT_EQ(photo.fov, 50.0f);
    EXPECT_EQ(photo.filter, 3);
}

TEST(HorizontalSpeed, IgnoresTheVerticalComponent) {
    EXPECT_FLOAT_EQ(horizontalSpeed({3.0f, -20.0f, 4.0f}), 5.0f);
}

// ---------------------------------------------------------------------------
// Helpers over a running World (a World without people, robot or accessories)
// ---------------------------------------------------------------------------

TEST(WorldScriptHelpers, GodAimToolPlacesTheCameraAboveTheToolPointAndClicks) {
    World world;
    GodInput input;
    input.wheel = 2.0f;  // fields the helper does not own stay as the script set them
    godAimTool(world, input, {10, 0, -4}, {1, 2, 3}, 2, 5);
    // The base and offset add up to the tool point (11, 2, -1); the eye stands 7 above it and 6
    // towards +z, hence the direction (0, -7, -6).
    EXPECT_EQ(world.god.cameraEye, glm::vec3(11, 9, 5));
    const glm::vec3 forward = world.godCameraForward();
    const glm::vec3 expected = glm::normalize(glm::vec3(0, -7, -6));
    EXPECT_NEAR(glm::distance(forward, expected), 0.0f, 1e-5f);
    EXPECT_EQ(input.cursor, glm::vec2(0.0f));
    EXPECT_EQ(input.slot, 2);
    EXPECT_EQ(input.toolIndex, 5);
    // Held and pressed are both set, so the frame reads as the start of a click.
    EXPECT_TRUE(input.primaryHeld);
    EXPECT_TRUE(input.primaryPressed);
    EXPECT_EQ(input.wheel, 2.0f);
}

TEST(WorldScriptHelpers, LookupsThatFindNobodyChangeNothingOrAnswerNone) {
    World world;
    // A known camera looking along +z, so any change by the failed lookup would show.
    world.setGodCamera({1, 2, 3}, {1, 2, 8});
    EXPECT_FALSE(godLookAtPart(world, 0, 3, {2, 0.6f, 2}));
    EXPECT_EQ(world.god.cameraEye, glm::vec3(1, 2, 3));
    EXPECT_NEAR(glm::distance(world.godCameraForward(), glm::vec3(0, 0, 1)), 0.0f, 1e-6f);

    // Starts away from zero to show that a missing person sends the aim point to the origin
    // instead of leaving it.
    world.setDroneAimPoint({5, -7});
    aimDroneAtPerson(world, 0);
    EXPECT_EQ(world.droneAimPointXZ(), glm::vec2(0.0f));

    // A watcher that is empty, deleted or not one of the World's people sees nothing.
    Ref<Person> deleted;
    {
        // gone is destroyed at the closing brace, so the reference outlives its person and must be
        // recognised as dead.
        Person gone;
        deleted = Ref<Person>(&gone);
    }
    // Alive but never added to the World: being alive is not enough, the watcher must be among its
    // people.
    Person stranger;
    EXPECT_FALSE(watcherSeesPlayer(world, Ref<Person>()));
    EXPECT_FALSE(watcherSeesPlayer(world, deleted));
    EXPECT_FALSE(watcherSeesPlayer(world, Ref<Person>(&stranger)));

    testing::internal::CaptureStdout();
    // A null body still prints its line, with zeros for every figure.
    printPose(world, nullptr, "sin_cuerpo");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "sin_cuerpo: pose=0 tono=0.00 rodillas_adelante=0.00 manos_adelante=0.00\n");
}

TEST(WorldScriptHelpers, RobotFacesThePointSeenFromTheLeaningEye) {
    struct Case {
        glm::vec3 eye, leanEye, target, expected;
    };
    // The result is target + (eye - leanEye), which keeps the line from the upright eye parallel
    // to the one from the leaning eye. In the second row (5, 1, 9) + (-0.4, 0.1, 0) = (4.6, 1.1,
    // 9).
    const Case cases[] = {
        {{0, 1.6f, 0}, {0, 1.6f, 0}, {5, 1, 9}, {5, 1, 9}},           // no lean: the target itself
        {{0, 1.6f, 0}, {0.4f, 1.5f, 0}, {5, 1, 9}, {4.6f, 1.1f, 9}},  // leaning right shifts it left
        {{2, 0, 2}, {0, 0, 0}, {0, 0, 0}, {2, 0, 2}},
    };
    for (const Case& c : cases) {
        const glm::vec3 p = robotFacingPoint(c.eye, c.leanEye, c.target);
        EXPECT_NEAR(glm::distance(p, c.expected), 0.0f, 1e-5f);
    }
}

TEST(WorldScriptHelpers, AccessoriesAreFittedByNameInTheirOwnSlots) {
    const auto accessory = [](const char* key, int type) {
        Accessory a;
        a.key = key;
        a.name = "Nombre visible";  // fitting goes by the file's key
        a.type = type;
        return a;
    };
    // The same key at indices 0 and 3 checks that the search goes on after a match; the longer key
    // between them catches prefix matching.
    const std::vector<Accessory> defs = {accessory("silenciador", 0), accessory("laser", 3),
                                         accessory("silenciador_largo", 0), accessory("silenciador", 0),
                                         accessory("holografica", 1)};
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> fits;  // slot, index
    };
    const Case cases[] = {
        {"silenciador", {{0, 0}, {0, 3}}},  // every definition of that name, whole names only
        {"holografica", {{1, 4}}},
        {"laser", {{3, 1}}},
        {"grip_vertical", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, int>> fits;
        const int count = fitAccessoriesNamed(defs, c.name, [&](int slot, int index) { fits.emplace_back(slot, index); });
        // The count is of definitions looked at, not of those fitted: it is 5 even for the name
        // that fits nothing.
        EXPECT_EQ(count, 5) << c.name;
        EXPECT_EQ(fits, c.fits) << c.name;
    }
    World world;
    EXPECT_EQ(fitAccessoryByName(world, 2, "silenciador"), 0);  // nothing loaded yet
    world.accessories = defs;
    EXPECT_EQ(fitAccessoryByName(world, 2, "silenciador"), 5);
}
