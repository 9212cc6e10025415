// The cameras the shell flies itself: the replay viewer's and photo mode's. Both
// look with the right mouse button, zoom with the wheel and fly with the movement
// keys; the viewer also has its playback keys, photo mode its photo keys. The
// frame step runs after the input step and the test scripts, before the tick.
#pragma once

#include <glm/glm.hpp>

struct App;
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

// The shell's step: the viewer's camera and playback when it is open, else photo
// mode's camera when photo mode is on.
void updateFreeCameras(App& app, float dt);
