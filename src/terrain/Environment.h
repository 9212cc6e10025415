// Environment: the time of day and the weather of the running map.
//
// The World holds one for the whole run. Each map build gives it the map kind's
// defaults through `World::setMapEnvironment`, unless the player chose to keep
// it (`keepOnMapChange`); a game mode may override it, and the environment panel
// and the scenario tests edit it live. The sun model turns the hour into a sun
// direction and a daylight factor; `renderEnv` turns the whole record into the
// frame's lighting, sky and fog (environment_sky.cpp). Eight named presets set
// the weather fields in one step.
#pragma once

#include <cmath>

#include <glm/glm.hpp>

#include "render/RenderTypes.h"

constexpr int kWeatherPresetCount = 8;

struct Environment {
    float hour = 14.0f;     // 0 <= hour < 24
    float daySpeed = 0.0f;  // game minutes per real second; 0 holds the clock
    float clouds = 0.1f;    // 0..1
    float rain = 0.0f;      // 0..1
    float storm = 0.0f;     // 0..1: darkening and lightning
    float wind = 0.2f;      // strength 0..1
    float windDir = 40.0f;  // degrees, 0 = +x, 90 = +z
    float fog = 0.0f;       // 0..1
    float snow = 0.0f;      // snowfall 0..1
    // The player's switches from the environment panel; map builds keep them.
    bool ambientSound = true;
    bool echo = true;
    bool footsteps = true;
    bool keepOnMapChange = false;

    // Metres per second: strength x 7 along the direction.
    glm::vec3 windVector() const {
        const float d = glm::radians(windDir);
        return glm::vec3(std::cos(d) * 7.0f * wind, 0.0f, std::sin(d) * 7.0f * wind);
    }

    // Unit vector toward the sun: rises in +x at 6 h, highest at noon, sets in -x
    // at 18 h, always leaning toward +z; below the horizon at night.
    glm::vec3 sunDirection() const;
    // 0 at night, 1 from about 8 h to 16 h, about 0.286 at 6 h and 18 h.
    float daylight() const;
    // Fills every field of `out` from the hour and weather; `flash` is this
    // frame's lightning strength (0 none). Returns `out`.
    RenderEnv& renderEnv(RenderEnv& out, float flash) const;
    // Row `preset` of the weather preset table; anything outside 0..7 does nothing.
    void applyPreset(int preset);
};

// The preset's Spanish name ("Soleado", ...) for 0..7, "" otherwise.
const char* weatherPresetName(int index);
