// What the side-panel kit, the editor kit and the replay's overlays share: the
// unpositioned interface sound and the font fallback.
#pragma once

#include "audio/Sfx.h"

class Audio;
struct ImFont;

// An unpositioned interface sound at pitch 1; nothing when `audio` is null.
void playUiSound(Audio* audio, Sfx id, float volume, float jitter);
// The font, or the UI library's current font when it is null.
ImFont* fontOrCurrent(ImFont* font);
