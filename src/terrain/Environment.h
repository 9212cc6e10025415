// Environment: the time of day and the weather of the running map.
//
// The World holds one for the whole run. Each map build gives it the map kind's
// defaults through `World::setMapEnvironment`, unless the player chose to keep
// it (`keepOnMapChange`); a game mode may override it, and the environment panel
// and the scenario tests edit it live. The sun model, the weather presets and
// the render atmosphere join this record with the weather work.
#pragma once

#include <cmath>

#include <glm/glm.hpp>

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
};
