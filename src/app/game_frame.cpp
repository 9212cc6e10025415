// Game-screen frame rules. See game_frame.h.
#include "app/game_frame.h"

#include <algorithm>
#include <cmath>

TickChoice chooseTick(bool replayViewerOpen, bool photoActive, float photoTimeSpeed, bool paused, bool controlsShown,
                      float dt) {
    TickChoice c;
    if (replayViewerOpen) return c;
    if (photoActive) {
        // At or below 0.001 the choice stays None with dt 0, a frozen photo. A 0.016 s frame at
        // speed 0.25 ticks 0.004 s, paused or not, because the pause is tested further down.
        if (photoTimeSpeed > 0.001f) c = {TickKind::Photo, dt * photoTimeSpeed};
        return c;
    }
    if (paused || controlsShown) return c;
    return {TickKind::Normal, dt};
}

bool drawsFrame(bool fixedStepTestRun, long long frame, bool pictureWanted, long long interval) {
    // The floor of 1 keeps an interval of zero from dividing by zero; with 300, frames 0, 300 and
    // 600 are drawn.
    return !fixedStepTestRun || pictureWanted || frame % std::max(interval, 1LL) == 0;
}

PictureSize choosePictureSize(int W, int H, float renderScale, bool stageWorks, bool postfxOption, bool photoActive) {
    // Not a number reads as full size.
    const float scale = std::isnan(renderScale) ? 1.0f : std::clamp(renderScale, 0.25f, 1.0f);
    const int w = std::max(1, int(std::lround(float(W) * scale)));
    const int h = std::max(1, int(std::lround(float(H) * scale)));
    PictureSize p;
    // Compared after rounding: at 1280 x 720 a scale of 0.9999 gives 1280 x 720 again, so nothing
    // is scaled.
    p.scaled = stageWorks && (w != W || h != H);
    p.width = p.scaled ? w : W;
    p.height = p.scaled ? h : H;
    p.post = postfxOption || photoActive || p.scaled;
    p.neutral = p.post && !postfxOption && !photoActive;
    return p;
}
