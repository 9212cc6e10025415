// The environment panel, photo mode's panel and toast, and the replay
// viewer's bar, driven by an injected mouse on a headless UI at 1600 × 900.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/game_frame.h"
#include "app/localization.h"
#include "audio/Audio.h"
#include "replay/Replay.h"
#include "ui/UiDraw.h"
#include "ui/headless_ui.h"
#include "ui/hud/HudState.h"
#include "world/world_test_support.h"

namespace {

// Drives the real panel functions through HeadlessUi frames and checks the state they change or
// the value they return. Mouse turns a gesture into a sequence of frames, and each test hands it a
// lambda that draws the panel under test. Click positions are worked out here by hand from the
// panels' layouts, so moving a row in a panel makes its clicks miss until the numbers here follow.
// In the environment tests UI frames only draw; the World advances separately, through run() or
// update(). The photo and replay tests need no World and work on a PhotoMode or Replay of their
// own.
constexpr float kDt = 1.0f / 60.0f;

// Mouse gestures over a frame function.
struct Mouse {
    // Held by reference, so the HeadlessUi must be declared before the Mouse and outlive it.
    HeadlessUi& ui;
    std::function<void()> draw;

    void frames(int n) {
        for (int i = 0; i < n; ++i) ui.frame(kDt, draw);
    }
    // Move, press and release each get a frame of their own, so the panel is drawn once in every
    // state. The pointer stays where it clicked, still over the button.
    void click(float x, float y) {
        ui.moveMouse(x, y);
        frames(1);
        ui.setButton(true);
        frames(1);
        ui.setButton(false);
        frames(1);
    }
    // Press at (x, y), drag to (toX, y) and release.
    void drag(float x, float y, float toX) {
        ui.moveMouse(x, y);
        frames(1);
        ui.setButton(true);
        frames(1);
        // The move is drawn with the button still down. toX may lie far outside the control, which
        // is how the tests reach a slider's end without knowing its exact pixel.
        ui.moveMouse(toX, y);
        frames(1);
        ui.setButton(false);
        frames(1);
        ui.mouseOff();
        frames(1);
    }
};

// The environment panel's rows at 1600 × 900 (design 430 × 880, so s = 820 / 880).
struct EnvLayout {
    // s is about 0.932, which puts top near 37.3, left near 1177, x0 near 1197.5 and W near 359.7.
    float s = 820.0f / 880.0f;
    float top = 40.0f * s;
    float left = 1600.0f - 24.0f * s - 430.0f * s;
    float x0 = left + 22.0f * s;
    float W = 386.0f * s;
    float row(float designY) const { return top + designY * s; }
    // Slider 2 sits at design y 394 + 84 = 478; the extra 20 aims below the row's top, at the
    // track.
    float sliderY(int index) const { return row(394.0f + 42.0f * float(index)) + 20.0f * s; }  // CLIMA's rows
    // Four tiles share W less three gaps of 6, hence the 18. Column 3 starts three tile-and-gap
    // steps from x0, and the last 10 puts the click inside the tile: x is about 1481.
    float tileX(int column) const { return x0 + float(column) * ((W - 18.0f * s) / 4.0f + 6.0f * s) + 10.0f * s; }
};

// Steps the World and counts strikes from the timer alone. A strike shows as the timer leaving its
// negative start or jumping back: -1 to 0 counts, 0.50 to 0.52 does not, 0.52 to 0 does. The timer
// is read before the first step, so an earlier strike is not counted; two strikes within one step
// would count as one.
int strikesIn(World& world, int frames) {
    int strikes = 0;
    float last = world.scenario.sinceLightning;
    for (int i = 0; i < frames; ++i) {
        world.update(kFrame, PlayerInput{});
        const float now = world.scenario.sinceLightning;
        if (now >= 0.0f && (last < 0.0f || now < last)) ++strikes;
        last = now;
    }
    return strikes;
}

}  // namespace

using EnvironmentPanel = HeadlessWorld;

TEST_F(EnvironmentPanel, APresetThenTheStormSliderKeepsThePresetsOtherValues) {
    HeadlessUi ui;
    Mouse mouse{ui, [&] { world->drawEnvironmentPanel(); }};
    mouse.frames(1);
    const EnvLayout L;
    Environment& env = world->scenario.environment;
    mouse.click(L.tileX(3), L.row(134.0f + 17.0f));  // "Tormenta"
    Environment storm;
    // A fresh Environment given the same preset supplies the expected values, so retuning the
    // preset does not break the test.
    storm.applyPreset(3);
    EXPECT_FLOAT_EQ(env.storm, storm.storm);
    mouse.drag(L.x0 + 0.5f * L.W, L.sliderY(2), L.left - 50.0f);  // the storm slider to 0
    EXPECT_FLOAT_EQ(env.storm, 0.0f);
    EXPECT_FLOAT_EQ(env.rain, storm.rain);
    EXPECT_FLOAT_EQ(env.clouds, storm.clouds);
    EXPECT_FLOAT_EQ(env.fog, storm.fog);
    EXPECT_FLOAT_EQ(env.wind, storm.wind);

    // "Hora" to its right end reads 23:59; "Velocidad" to 0 stops the clock.
    mouse.drag(L.x0 + 10.0f, L.row(264.0f) + 20.0f * L.s, L.left + 2000.0f);
    // 0.99 of an hour is 59.4 minutes, so the slider's end stays short of 24.
    EXPECT_FLOAT_EQ(env.hour, 23.99f);
    // Starts away from 0, so that reading 0 afterwards proves the drag arrived.
    env.daySpeed = 5.0f;
    mouse.drag(L.x0 + 0.5f * L.W, L.row(306.0f) + 20.0f * L.s, 0.0f);
    EXPECT_FLOAT_EQ(env.daySpeed, 0.0f);
}

TEST_F(EnvironmentPanel, LightningNowInClearWeatherStrikesExactlyOnce) {
    HeadlessUi ui;
    Mouse mouse{ui, [&] { world->drawEnvironmentPanel(); }};
    Environment& env = world->scenario.environment;
    env.applyPreset(0);  // "Soleado": no storm
    env.storm = 0.0f;
    // Together with storm at 0 this keeps the 30 steps below free of strikes, so the one counted
    // after the click can only come from the button.
    world->scenario.nextLightning = 100.0f;
    run(2);
    EXPECT_EQ(strikesIn(*world, 30), 0);
    const EnvLayout L;
    mouse.frames(1);
    mouse.click(L.x0 + 20.0f, L.row(688.0f) + 17.0f * L.s);
    // The click ran UI frames only, so this is the first World step since the button was pressed.
    EXPECT_EQ(strikesIn(*world, 1), 1) << "the next World step strikes";
    EXPECT_EQ(strikesIn(*world, 180), 0) << "and no more";
}

TEST_F(EnvironmentPanel, KeepOnMapChangeKeepsHourAndWeatherThroughANewGame) {
    HeadlessUi ui;
    Mouse mouse{ui, [&] { world->drawEnvironmentPanel(); }};
    Environment& env = world->scenario.environment;
    // Starts off, because the click toggles the box and must leave it on.
    env.keepOnMapChange = false;
    env.hour = 21.25f;
    env.applyPreset(7);  // "Nevada"
    const float snow = env.snow;
    const EnvLayout L;
    mouse.frames(1);
    mouse.click(L.x0 + 8.0f * L.s, L.row(808.0f) + 10.0f * L.s);
    ASSERT_TRUE(env.keepOnMapChange);
    world->newGame(2, false);
    EXPECT_FLOAT_EQ(env.hour, 21.25f);
    EXPECT_FLOAT_EQ(env.snow, snow);
    EXPECT_TRUE(env.keepOnMapChange);
}

TEST_F(EnvironmentPanel, TurningTheWindTurnsTheParticlesWind) {
    HeadlessUi ui;
    Mouse mouse{ui, [&] { world->drawEnvironmentPanel(); }};
    Environment& env = world->scenario.environment;
    env.wind = 0.5f;
    env.windDir = 0.0f;
    run(1);
    EXPECT_GT(world->particles.wind.x, 3.0f);
    const EnvLayout L;
    mouse.frames(1);
    mouse.drag(L.x0 + 10.0f, L.sliderY(6), L.x0 + 0.25f * L.W);  // "Direccion" to 90°
    // The slider spreads 360 degrees over about 360 pixels, so a pixel of rounding is about one
    // degree. One degree off moves wind.x by only about 0.06, inside the 0.1 allowed below.
    EXPECT_NEAR(env.windDir, 90.0f, 1.0f);
    // The particles' wind is brought up to date by a World step, not by the slider.
    run(1);
    EXPECT_NEAR(world->particles.wind.x, 0.0f, 0.1f);
    EXPECT_NEAR(world->particles.wind.z, 3.5f, 0.1f);
}

TEST(PhotoPanel, TimeSpeedFreezesOrSlowsTheWorldAndExitReturnsOnce) {
    PhotoMode photo;
    EXPECT_TRUE(photo.panelShown);
    EXPECT_FLOAT_EQ(photo.fov, 60.0f);
    EXPECT_FLOAT_EQ(photo.timeSpeed, 0.0f);
    EXPECT_FLOAT_EQ(photo.grain, 0.02f);
    EXPECT_FLOAT_EQ(photo.vignette, 0.3f);

    HeadlessUi ui;
    int exits = 0;
    Mouse mouse{ui, [&] {
                    photo.active = true;
                    // Counts the frames that report an exit, so a result that stayed set would
                    // show as more than 1.
                    exits += photo.drawPanel(nullptr) ? 1 : 0;
                }};
    mouse.frames(1);
    // At 900 lines the 730-high panel keeps s = 1: content from x = 1168, 386 wide.
    const float x0 = 1168.0f, W = 386.0f;
    // The subtitle wraps and pushes every later row down, so its line count is measured with the
    // panel's font. A text 500 wide gives floor(500 / 386) + 1 = 2 lines.
    const float subtitleLines =
        std::floor(textWidth(uiFonts().body, 16.0f,
                             tr("Click derecho: mirar   WASD / Q / E: mover   Shift: rápido   Rueda: zoom")) / W) + 1.0f;
    // With two subtitle lines the slider is at y = 342, and buttonsTop below comes to 672.
    const float timeRow = 40.0f + 16.0f + 54.0f + 18.0f * subtitleLines + 46.0f + 84.0f + 46.0f + 20.0f;
    // The default is already 0, so without this the drag to 0 would prove nothing.
    photo.timeSpeed = 0.3f;
    mouse.drag(x0 + 0.5f * W, timeRow, 900.0f);
    EXPECT_FLOAT_EQ(photo.timeSpeed, 0.0f);
    EXPECT_EQ(chooseTick(false, true, photo.timeSpeed, false, false, kDt).kind, TickKind::None) << "frozen";
    mouse.drag(x0 + 0.5f * W, timeRow, x0 + 0.5f * W);
    EXPECT_NEAR(photo.timeSpeed, 0.5f, 0.01f);
    const TickChoice half = chooseTick(false, true, photo.timeSpeed, false, false, kDt);
    EXPECT_EQ(half.kind, TickKind::Photo);
    EXPECT_NEAR(half.dt, 0.5f * kDt, 0.01f * kDt);

    const float buttonsTop = timeRow - 20.0f + 84.0f + 46.0f + 5.0f * 42.0f + 10.0f;
    mouse.click(x0 + 0.62f * W + 8.0f + 40.0f, buttonsTop + 22.0f);  // "SALIR"
    EXPECT_EQ(exits, 1);
    mouse.frames(3);
    EXPECT_EQ(exits, 1);
    mouse.click(x0 + 40.0f, buttonsTop + 22.0f);  // "SACAR FOTO"
    EXPECT_TRUE(photo.shotRequested);
}

TEST(PhotoPanel, TheToastFadesOverItsLastHalfSecondAndTheFlashLastsAQuarter) {
    HeadlessUi ui;
    PhotoMode photo;
    photo.toastText = "Foto guardada: screenshots/a.png";
    photo.toastTime = 3.0f;
    photo.flash = 1.0f;
    float flash = 1.0f;
    ui.frame(0.1f, [&] { flash = photo.drawToast(0.1f); });
    // The flash loses 4 per second: 1 - 4 × 0.1 = 0.6. The next 0.2 s would take it to -0.2, which
    // is held at 0.
    EXPECT_NEAR(flash, 0.6f, 1e-5f);
    EXPECT_NEAR(photo.toastTime, 2.9f, 1e-5f);
    ui.frame(0.2f, [&] { flash = photo.drawToast(0.2f); });
    EXPECT_FLOAT_EQ(flash, 0.0f) << "never below 0";
    // A second photo replaces the message and starts its 3 s again.
    photo.toastText = "No se pudo guardar la foto";
    photo.toastTime = 3.0f;
    ui.frame(0.016f, [&] { photo.drawToast(0.016f); });
    EXPECT_NEAR(photo.toastTime, 2.984f, 1e-4f);
}

namespace {

// A replay of `seconds` with a frame every 1/30 s, its viewer open.
void fillReplay(Replay& replay, float seconds) {
    // The slack keeps the last frame when the summed steps land slightly past the end: 10 s gives
    // 301 frames, from 0 to about 10.
    for (float t = 0.0f; t <= seconds + 1e-4f; t += Replay::kCaptureInterval) {
        ReplayFrame frame;
        frame.time = t;
        replay.frames.push_back(frame);
    }
}

// The viewer's buttons at 1600 × 900 (h = 1): the bar's window from y = 726.
constexpr float kButtonY = 726.0f + 62.0f + 34.0f + 20.0f;

}  // namespace

TEST(ReplayViewer, ItsResults) {
    const struct {
        const char* name;
        bool hidden;
        bool freeCamera;
        float x;  // the click; < 0: none
        int result;
    } cases[] = {
        {"hidden", true, true, 1450.0f, 0},
        {"free camera already on", false, true, 670.0f, 0},
        {"free camera while the eyes are on", false, false, 670.0f, 2},
        {"the eyes while the free camera is on", false, true, 860.0f, 2},
        {"the eyes already on", false, false, 860.0f, 0},
        {"back to the game", false, true, 1450.0f, 1},
    };
    for (const auto& c : cases) {
        HeadlessUi ui;
        Replay replay;
        fillReplay(replay, 10.0f);
        replay.freeCamera = c.freeCamera;
        int result = 0;
        // The click's result appears in one of several frames; max keeps it when later frames
        // return 0.
        Mouse mouse{ui, [&] { result = std::max(result, replay.drawViewer(nullptr, c.hidden)); }};
        mouse.frames(1);
        mouse.click(c.x, kButtonY);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(replay.freeCamera, c.freeCamera) << c.name << ": the shell toggles the camera, not the bar";
    }
}

TEST(ReplayViewer, PlayAtTheEndRestartsAtZeroAndTheSpeedsSelectOne) {
    HeadlessUi ui;
    Replay replay;
    fillReplay(replay, 10.0f);
    Mouse mouse{ui, [&] { replay.drawViewer(nullptr, false); }};
    // Only at the end does play start over; the seek to 4 further down covers the other case.
    replay.seek(replay.duration());
    replay.playing = false;
    mouse.frames(1);
    mouse.click(120.0f, kButtonY);
    EXPECT_TRUE(replay.playing);
    EXPECT_FLOAT_EQ(replay.time, 0.0f);
    mouse.click(120.0f, kButtonY);  // pause
    EXPECT_FALSE(replay.playing);
    replay.seek(4.0f);
    mouse.click(120.0f, kButtonY);
    EXPECT_TRUE(replay.playing);
    EXPECT_FLOAT_EQ(replay.time, 4.0f) << "elsewhere it goes on from where it is";

    mouse.click(348.0f, kButtonY);  // "0.25x"
    EXPECT_FLOAT_EQ(replay.speed, 0.25f);
    // Scrubbing: the middle of the timeline seeks to the middle of the replay.
    mouse.drag(46.0f + 0.5f * 1508.0f, 726.0f + 62.0f + 8.0f, 46.0f + 0.5f * 1508.0f);
    // The timeline's 1508 pixels cover 10 s, so the tolerance is about 7 pixels.
    EXPECT_NEAR(replay.time, 5.0f, 0.05f);

    char text[16];
    formatReplayTime(75.25f, text, int(sizeof text));
    // 75.25 is one minute and 15.25 s; the last digit is dropped, not rounded up. Seconds keep two
    // digits, as in 0:09.0.
    EXPECT_STREQ(text, "1:15.2");
    formatReplayTime(9.0f, text, int(sizeof text));
    EXPECT_STREQ(text, "0:09.0");
}

TEST(ReplayViewer, TheToastIsCountedDownOncePerFrame) {
    HeadlessUi ui;
    Replay replay;
    fillReplay(replay, 2.0f);
    showToast("Grabación llena: R para verla", 5.0f);
    // Even a hidden viewer counts the toast down, here by 30 / 60 = 0.5 s.
    for (int i = 0; i < 30; ++i) ui.frame(kDt, [&] { replay.drawViewer(nullptr, true); });
    EXPECT_NEAR(currentToast().seconds, 5.0f - 30.0f * kDt, 1e-4f);
    for (int i = 0; i < 30; ++i) ui.frame(kDt, [&] { replay.drawRecordingIndicator(kDt); });
    EXPECT_NEAR(currentToast().seconds, 5.0f - 60.0f * kDt, 1e-4f);
    // The toast is shared by the whole program, so it is cleared for the tests that follow.
    showToast("", 0.0f);
}

TEST(ReplayViewer, HoverSoundsPlayOncePerEntryAndClicksPlayTheirOwn) {
    HeadlessUi ui;
    Replay replay;
    fillReplay(replay, 10.0f);
    Audio audio;
    std::vector<std::pair<Sfx, float>> played;
    audio.hook = [&](Sfx id, std::optional<glm::vec3>, float volume, bool) { played.emplace_back(id, volume); };
    Mouse mouse{ui, [&] { replay.drawViewer(&audio, false); }};
    mouse.frames(1);
    const auto hovers = [&] {
        return std::count_if(played.begin(), played.end(), [](const auto& p) { return p.first == Sfx::ui_hover; });
    };
    ui.moveMouse(260.0f, kButtonY);  // "0.1x"
    mouse.frames(3);
    EXPECT_EQ(hovers(), 1) << "staying on a button plays no more";
    ui.moveMouse(348.0f, kButtonY);  // "0.25x"
    mouse.frames(2);
    ui.moveMouse(260.0f, kButtonY);  // back to "0.1x"
    mouse.frames(2);
    // Three entries so far: 0.1x, 0.25x and 0.1x again.
    EXPECT_EQ(hovers(), 3);
    ui.moveMouse(800.0f, 300.0f);  // off the bar
    mouse.frames(2);
    ui.moveMouse(260.0f, kButtonY);  // the same button again after leaving the window
    mouse.frames(2);
    EXPECT_EQ(hovers(), 4);
    // The pointer already rests on the button, so the click adds no hover sound and must be the
    // only entry.
    played.clear();
    mouse.click(260.0f, kButtonY);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].first, Sfx::ui_click);
    EXPECT_FLOAT_EQ(played[0].second, 0.8f);
    EXPECT_FLOAT_EQ(replay.speed, 0.1f);
}
