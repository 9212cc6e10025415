// Combat music and heartbeat: the target, the heartbeat and the frame's loop
// levels from the danger around the player.
#include <algorithm>

#include "world/CombatMusic.h"

// Derives the loop levels from one frame's input and the intensity passed in: stepMusic eases that
// intensity toward musicTarget, while musicHeartbeat both drives the heartbeat and ducks the
// music.
float musicHeartbeat(const MusicInput& in) {
    if (in.playerDead) return 0.0f;
    return std::max(std::clamp((40.0f - in.health) / 40.0f, 0.0f, 1.0f), in.dread);
}

float musicTarget(const MusicInput& in) {
    if (in.playerDead) return 0.0f;
    float t = std::min(0.25f * float(in.danger), 1.0f);
    // Recent events only set a floor: danger 1 gives 0.25, lifted to 0.8 by a kill, while danger 4
    // stays at 1.0.
    if (in.sinceKill < 8.0f) t = std::max(t, 0.8f);
    if (in.sinceHurt < 5.0f) t = std::max(t, 0.9f);
    return t;
}

MusicLevels stepMusic(float g, const MusicInput& in, float dt) {
    MusicLevels out;
    const float h = musicHeartbeat(in);
    out.heartbeat = h;
    out.heartbeatVolume = h > 0.0f ? 0.35f + 0.6f * h : 0.0f;
    out.heartbeatPitch = 1.0f + 0.45f * h;
    const float t = musicTarget(in);
    // Rises fast and fades slowly; the min below keeps a long dt from overshooting the target.
    const float rate = t > g ? 1.5f : 0.12f;
    out.intensity = g + std::min(rate * dt, 1.0f) * (t - g);
    if (g < 0.5f && out.intensity >= 0.5f) out.crossed = 1;
    else if (g > 0.2f && out.intensity <= 0.2f) out.crossed = -1;
    const float m = 1.0f - 0.6f * h;
    out.calmVolume = (1.0f - out.intensity) * 0.3f * m;
    out.combatVolume = out.intensity * 0.5f * m;
    return out;
}
