// Touch mode ("--touchtest"): the touch controls stand in for the keyboard and
// the mouse. The platform reports no touch events, so the run injects its own
// fingers: two after 0.5 s, one on the stick side and one near the fire button,
// and the stick finger then moves.
#pragma once
#include "ui/menus/TouchControls.h"

struct PlayerInput;

struct TouchModeRun {
    TouchControls controls;
    double start = -1.0;  // clock of the run's first game frame
};

// The run's one record, kept to the end of the run: the game frame feeds and
// reads it, the overlay pass draws it.
TouchModeRun& touchModeRun();

// Lays the controls out for the display, feeds this frame's fingers and builds
// the frame's input from the controls alone. Returns the seconds since the
// run's first frame.
double touchModeFrame(TouchModeRun& run, float width, float height, double now, float dt, const TouchFacts& facts,
                      PlayerInput& input);
