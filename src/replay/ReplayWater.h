// Water surfaces in replays: keeping the GL objects of recorded water alive, and
// the one call through which playback draws a stored surface.
//
// A stored frame refers to the water it drew by vertex array and blood texture.
// The water pass changes those in place (a refilled vertex buffer, new blood texels)
// or deletes them, which would show today's water in an old frame or draw from a
// deleted vertex array. So, like the renderer's mesh retention, the water pass asks
// before it refills or deletes a surface: when a stored frame drew it, the replay
// takes the objects over (and frees them when it resets) and the water pass makes
// fresh ones.
//
// The water pass hands over through retainRecordedWaterMesh and
// retainRecordedWaterBlood; playback draws kept surfaces through replayWaterDraw
// (the live water pass; tests may swap it). Main thread only.
#pragma once
#include <cstdint>

#include "render/RenderTypes.h"

class Renderer;

// Draws one stored water surface (its vertex array, blood texture, vertex count,
// level, blood transform and ripples) seen from a camera at a wave time.
using ReplayWaterDrawFn = void (*)(Renderer& renderer, const WaterDrawRecord& surface, const CameraView& camera,
                                   float time);
extern ReplayWaterDrawFn replayWaterDraw;

// The recorder notes every surface a stored frame drew.
void noteRecordedWater(const WaterDrawRecord& surface);

// True when a stored frame drew this vertex array: the replay now owns it and its
// buffer, and the caller must forget both names. `bytes` counts toward the
// recording's limit of kept GPU memory.
bool retainRecordedWaterMesh(uint32_t vao, uint32_t vbo, uint64_t bytes);
// The same for a blood texture.
bool retainRecordedWaterBlood(uint32_t bloodTex, uint64_t bytes);

uint64_t retainedWaterBytes();
// Deletes every kept object and forgets what was recorded (the replay's reset).
void releaseRetainedWater();
