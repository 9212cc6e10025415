// The free cameras of the game screen. The shell flies the replay viewer's and
// photo mode's cameras itself: both look with the right mouse button, zoom with
// the wheel and fly with the movement keys; the viewer also has its playback keys,
// photo mode its photo keys. For the drone mission, god mode and the map editor it
// fills a `GodInput` record from the devices (or takes the one a test script
// filled) and hands it to the World. The frame step runs after the input step and
// the test scripts, before the tick.
#pragma once

#include <glm/glm.hpp>

#include "god/GodInput.h"

struct App;
struct PlayerInput;
class PhotoMode;
class Replay;

// One frame of the look-and-fly controls.
struct FlyControls {
    bool looking = false;  // right button held and the UI does not want the mouse
    float lookDx = 0.0f;   // this frame's mouse motion, pixels
    float lookDy = 0.0f;
    float wheel = 0.0f;
    bool uiWantsMouse = false;
    bool uiWantsKeyboard = false;
    bool forward = false, back = false, left = false, right = false;
    bool fast = false;  // sprint held: 10 m/s instead of 3
    bool up = false;    // raw key E
    bool down = false;  // raw key Q
};

// Turns, zooms and moves a free camera; angles in radians, field of view in degrees.
void flyFreeCamera(glm::vec3& position, float& yaw, float& pitch, float& fovDegrees, const FlyControls& c, float dt);

// The replay viewer's keys of one frame (each true on the frame it goes down).
struct ReplayViewerKeys {
    bool camera = false;  // C: recorded camera or free camera
    bool hide = false;    // H: the viewer's panel
    bool play = false;    // Space
    bool back = false;    // Left arrow
    bool ahead = false;   // Right arrow
    bool home = false;
};

// Space at the end restarts from 0; the arrows step 5 s while playing and one
// stored frame (1/30 s) while paused.
void applyReplayViewerKeys(Replay& replay, bool& panelHidden, const ReplayViewerKeys& keys);

// Photo mode's keys: H shows or hides the panel; F12 or Space asks for one photo.
void applyPhotoKeys(PhotoMode& photo, bool hide, bool f12, bool space);

// The devices of one frame as the drone, god mode and the map editor read them.
struct FreeCamDevices {
    float lookDx = 0.0f, lookDy = 0.0f, wheel = 0.0f;  // the frame's mouse motion and wheel
    bool leftDown = false;       // left button held
    bool leftClick = false;      // left button went down this frame
    bool rightClick = false;     // right button went down this frame
    bool clickCaptured = false;  // this frame's left click captured the mouse
    bool forward = false, back = false, left = false, right = false, fast = false;  // movement and sprint actions
    bool jumpPressed = false;
    bool up = false, down = false;  // E and Q held
    int weaponSlot = -1;            // number key of the frame, 0 .. 8
    bool reloadPressed = false, spawnSoldierPressed = false, slowMotionPressed = false;
    // Raw keys that went down this frame (the god keys' own latch table).
    bool space = false, k = false, l = false, enter = false, o = false, h = false;
    float zoomKeys = 0.0f;  // equals + keypad plus - minus - keypad minus, each 1 while held
    int floorStep = 0;      // Page Up minus Page Down, pressed
    bool undo = false;      // Z pressed with a Ctrl key held
};

// The drone's record: fire, look, wheel, weapon, camera-mode key and flares.
GodInput droneGodInput(const FreeCamDevices& d);
// God mode's record. `cursor` and `looking` come from the caller; the keys and
// buttons only when `acceptKeys` (not paused, not typing).
GodInput godModeGodInput(const FreeCamDevices& d, const glm::vec2& cursor, bool looking, bool acceptKeys,
                         bool uiHovered);
// The map editor's fields on top of god mode's: typing or the pause clear the
// selection, and typing stops the camera.
void addMapEditorFields(GodInput& in, const FreeCamDevices& d, bool paused, bool typing);
// God mode's mouse look: the right button held, never while paused, in a test
// run or while the pointer is over the god HUD or the map editor's panels.
bool godModeLooks(bool rightButtonDown, bool paused, bool testRun, bool uiHovered);
// The free cursor from a window position, x and y in -1 .. 1 (y up); `previous`
// when the window has no area.
glm::vec2 freeCursorFromWindow(double x, double y, int width, int height, const glm::vec2& previous);

// The shell's step: the drone's or god mode's input when either runs; then the
// viewer's camera and playback when it is open, else photo mode's camera when
// photo mode is on.
void updateFreeCameras(App& app, float dt, const PlayerInput& input);
