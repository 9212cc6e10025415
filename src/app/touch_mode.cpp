/*
 * Plays a fixed two-finger script on the touch controls and turns it into the frame's input, timed
 * from the start kept in one static record.
 */
#include "app/touch_mode.h"

#include "selftests/script_timing.h"
#include "world/PlayerInput.h"

TouchModeRun& touchModeRun() {
    static TouchModeRun run;
    return run;
}

double touchModeFrame(TouchModeRun& run, float width, float height, double now, float dt, const TouchFacts& facts,
                      PlayerInput& input) {
    if (run.start < 0.0) run.start = now;
    const double t = now - run.start;
    const Crossed crossed(t, dt);
    TouchControls& touch = run.controls;
    touch.layout(width, height);
    if (crossed(0.5)) {
        touch.touchDown(1, 260.0f, height - 260.0f);
        touch.touchDown(2, width - 222.0f, height - 232.0f);
    }
    // Sent every frame after 0.5 s: finger 1 rests 70 right of and 70 above its first point.
    if (t > 0.5) touch.touchMove(1, 330.0f, height - 330.0f);
    input = PlayerInput{};
    touch.buildInput(input, facts);
    return t;
}
