// The weather the player sees and hears: rain and snow drops around the eye,
// the thunder that follows a strike, the roof over the listener, the rain mask
// that tells the lit shader which surfaces the rain reaches, the arena crowd's
// boxes and the stormy hospital's flicker timers (world/world_weather.cpp,
// world/world_street_lamps.cpp).
//
// The lightning's own timers and bolt stay in `ScenarioState` (sinceLightning,
// nextLightning, lightningForced, lightningBolt), where the render walk and the
// god mode's power read and write them.
//
// `ambienceMix` is the loop-volume table and the echo as one pure function of
// what the weather step knows, so it is checked without a sound engine.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "render/Mesh.h"

constexpr int kBoltPoints = 17;  // a lightning bolt, sky to ground

// One rain drop or snow flake.
struct WeatherDrop {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float speed = 0.0f;   // fall speed, m/s
    float ground = 0.0f;  // terrain height under the drop where it was placed
};

struct WeatherState {
    float indoorBlend = 0.0f;    // 0 in the open, 1 under a roof
    float thunderDelay = -1.0f;  // s until the thunder of the last strike; < 0 none pending
    float thunderVolume = 1.0f;
    std::vector<WeatherDrop> drops;
    std::vector<ModelInstance> dropInstances;  // rebuilt by the render walk only
    InstancedMesh dropSet;
    // Roof heights, one per terrain column, and what they were built for.
    std::vector<float> rainMask;
    int32_t rainMaskColumns = 0, rainMaskRows = 0;
    int32_t rainMaskLoads = -1;   // Terrain::columnLoads at the build
    int32_t rainMaskLayout = -1;  // Terrain::layoutVersion at the build
    int32_t rainMaskMapKind = -1;
    float rainMaskTimer = 0.0f;   // counts down per drawn frame; no rebuild while above 0 and the terrain changes
    int32_t rainMaskBuilds = 0;   // rebuilds so far (tests and the benchmark read it)
    // The arena's crowd boxes (its excitement and roar cooldown are the indoor maps').
    std::vector<ModelInstance> crowdInstances;
    InstancedMesh crowdSet;
    // The stormy hospital's lamps.
    float thunderTimer = 0.0f;   // s to the next flicker thunder
    float flickerWindow = 0.0f;  // s the ordinary lamps still flicker after it
};

// What the ambience depends on.
struct AmbienceInputs {
    float wind = 0.0f;        // strength 0..1
    float rain = 0.0f;
    float storm = 0.0f;
    float clouds = 0.0f;
    float daylight = 1.0f;
    float indoorBlend = 0.0f;
    int mapKind = 0;
    bool menuScene = false;
    bool underwater = false;
};

// The loop volumes (0 turns the loop off) and the echo's two sends.
struct AmbienceMix {
    float wind = 0.0f, rain = 0.0f, rainRoof = 0.0f, night = 0.0f, day = 0.0f, sea = 0.0f, indoor = 0.0f;
    float echoShort = 0.0f, echoLong = 0.0f;
};

AmbienceMix ambienceMix(const AmbienceInputs& in);

// The thunder of a strike `distance` metres away: sound travels about 110 m in
// the delay's unit, plus 0.1 to 0.4 s (`draw` in 0..1); near strikes are loud.
inline float thunderDelay(float distance, float draw) { return 0.1f + 0.3f * draw + distance / 110.0f; }
inline float thunderVolume(float distance) {
    const float v = 1.3f - distance / 110.0f;
    return v < 0.35f ? 0.35f : (v > 1.0f ? 1.0f : v);
}

// Below this a loop is switched off rather than played silently.
constexpr float kAmbienceLoopFloor = 0.02f;
