// The sun model and the frame's atmosphere: hour and weather become the light
// direction and colour, the sky, ground and fog colours, the stars and the sun and
// moon discs the render walk hands to the renderer. Also the weather presets of
// the environment panel. Pure arithmetic, no allocation: it runs every frame.
#include <algorithm>
#include <cmath>

#include "terrain/Environment.h"

namespace {

constexpr float kPi = 3.14159265358979f;

float smooth01(float v) {
    const float c = std::clamp(v, 0.0f, 1.0f);
    return c * c * (3.0f - 2.0f * c);
}

float luminance(const glm::vec3& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

// The raw sun vector of an hour, not normalised.
glm::vec3 rawSun(float hour) {
    const float theta = (hour - 6.0f) / 12.0f * kPi;
    return glm::vec3(0.9f * std::cos(theta), std::sin(theta), 0.35f);
}

// One row of the weather presets; hour < 0 leaves the hour alone (preset 0 has
// its own rule).
struct WeatherPreset {
    const char* name;
    float clouds, rain, storm, wind, fog, snow;
    float hour;
};

constexpr float kKeepHour = -1.0f;

const WeatherPreset kPresets[kWeatherPresetCount] = {
    {"Soleado", 0.1f, 0.0f, 0.0f, 0.2f, 0.0f, 0.0f, kKeepHour},
    {"Nublado", 0.75f, 0.0f, 0.0f, 0.4f, 0.1f, 0.0f, kKeepHour},
    {"Lluvia", 0.9f, 0.6f, 0.0f, 0.35f, 0.2f, 0.0f, kKeepHour},
    {"Tormenta", 1.0f, 1.0f, 0.8f, 0.85f, 0.25f, 0.0f, kKeepHour},
    {"Niebla", 0.6f, 0.0f, 0.0f, 0.05f, 0.85f, 0.0f, kKeepHour},
    {"Noche despejada", 0.05f, 0.0f, 0.0f, 0.1f, 0.0f, 0.0f, 0.5f},
    {"Atardecer", 0.25f, 0.0f, 0.0f, 0.2f, 0.05f, 0.0f, 17.5f},
    {"Nevada", 0.75f, 0.0f, 0.0f, 0.3f, 0.12f, 0.8f, kKeepHour},
};

}  // namespace

glm::vec3 Environment::sunDirection() const { return glm::normalize(rawSun(hour)); }

float Environment::daylight() const { return smooth01((sunDirection().y + 0.12f) / 0.34f); }

RenderEnv& Environment::renderEnv(RenderEnv& out, float flash) const {
    const glm::vec3 sun = sunDirection();
    const float sy = sun.y;
    const float day = smooth01((sy + 0.12f) / 0.34f);
    const float night = 1.0f - day;

    // Dawn and dusk glow, and how much the weather covers the sky.
    const float glow = sy > -0.3f ? std::exp(-((sy - 0.04f) / 0.26f) * ((sy - 0.04f) / 0.26f)) : 0.0f;
    const float overcast = std::clamp(0.8f * clouds + 0.3f * rain + 0.35f * storm, 0.0f, 0.95f);

    out = RenderEnv{};
    out.sunColor = glm::vec3(1.35f, 1.25f, 1.1f);
    out.skyColor = glm::vec3(0.55f, 0.62f, 0.75f);
    out.groundColor = glm::vec3(0.35f, 0.3f, 0.27f);
    out.fogColor = glm::vec3(0.62f, 0.72f, 0.85f);
    out.ambient = 1.0f;
    out.fogDensity = 0.012f;
    out.shadows = true;
    out.stars = 0.0f;
    out.skyTurn = 0.0f;
    out.sunDisc = glm::vec4(0.0f);
    out.moonDisc = glm::vec4(0.0f);
    out.skySunDir = glm::vec3(0.0f, 1.0f, 0.0f);
    out.moonDir = glm::vec3(0.0f, 1.0f, 0.0f);

    // By day the sun lights the world; at night the moon, from the other side.
    if (sy > -0.02f) {
        out.sunDir = glm::normalize(glm::vec3(sun.x, std::max(sy, 0.08f), sun.z));
    } else {
        out.sunDir = glm::normalize(glm::vec3(-sun.x, std::max(-sy, 0.25f), -sun.z));
    }

    const float clear = 1.0f - overcast;
    const float t1 = 0.85f * glow * clear, t2 = 0.7f * glow * clear, t3 = 0.75f * glow * clear;

    out.sunColor = glm::vec3((0.10f * night + 1.35f * day) * (1.0f - t1) + 1.45f * t1,
                             (0.13f * night + 1.25f * day) * (1.0f - t1) + 0.62f * t1,
                             (0.24f * night + 1.10f * day) * (1.0f - t1) + 0.30f * t1) *
                   (1.0f - 0.82f * overcast);

    const glm::vec3 skyBase((0.035f * night + 0.55f * day) * (1.0f - t2) + 0.82f * t2,
                            (0.045f * night + 0.62f * day) * (1.0f - t2) + 0.42f * t2,
                            (0.085f * night + 0.75f * day) * (1.0f - t2) + 0.26f * t2);
    out.skyColor = ((1.0f - 0.8f * overcast) * skyBase + glm::vec3(0.8f * overcast * luminance(skyBase))) *
                   (1.0f - 0.45f * overcast - 0.2f * storm);

    const glm::vec3 fogBase((0.018f * night + 0.62f * day) * (1.0f - t3) + 0.86f * t3,
                            (0.024f * night + 0.72f * day) * (1.0f - t3) + 0.50f * t3,
                            (0.045f * night + 0.85f * day) * (1.0f - t3) + 0.30f * t3);
    out.fogColor = ((1.0f - 0.75f * overcast) * fogBase + glm::vec3(0.75f * overcast * luminance(fogBase))) *
                   (1.0f - 0.35f * overcast - 0.25f * storm);

    out.groundColor = glm::vec3(0.35f * day + 0.03f * night, 0.30f * day + 0.03f * night, 0.27f * day + 0.03f * night) *
                      (1.0f - 0.3f * overcast);
    out.ambient = (day + 0.55f * night) * (1.0f + 0.15f * overcast);
    out.fogDensity = 0.012f + 0.11f * fog + 0.018f * rain + 0.004f * overcast + 0.02f * snow;
    out.stars = smooth01((-sy - 0.03f) / 0.22f) * (1.0f - std::min(1.0f, 1.15f * overcast)) * (1.0f - fog) *
                (1.0f - rain) * (1.0f - snow);
    out.skyTurn = hour / 24.0f * 2.0f * kPi;

    // Sun and moon discs, hidden by cloud, fog and rain.
    const float visible = (1.0f - std::min(1.0f, 1.25f * overcast)) * (1.0f - 0.9f * fog) * (1.0f - 0.7f * rain);
    out.skySunDir = sun;
    out.sunDisc = glm::vec4(1.0f, 0.95f - 0.53f * glow, 0.85f - 0.70f * glow, smooth01((sy + 0.06f) / 0.08f) * visible);
    out.moonDir = glm::normalize(glm::vec3(-sun.x, std::max(-sy, 0.25f), -sun.z));
    out.moonDisc = glm::vec4(0.85f, 0.88f, 0.95f, smooth01(-sy / 0.15f) * visible);

    // Falling snow whitens the fog and brightens the shade.
    if (snow > 0.0f) {
        const float k = 0.6f * snow;
        const float w = 0.06f * night + day;
        out.fogColor = glm::vec3(0.82f, 0.85f, 0.90f) * (w * k) + (1.0f - k) * out.fogColor;
        out.ambient *= 1.0f + 0.25f * snow;
    }

    if (flash > 0.0f) {
        out.fogColor += glm::vec3(0.2625f, 0.28f, 0.35f) * flash;
        out.skyColor += glm::vec3(0.525f, 0.56f, 0.7f) * flash;
        out.sunColor += glm::vec3(0.8f, 0.85f, 1.1f) * flash;
        out.ambient += 0.6f * flash;
    }
    return out;
}

void Environment::applyPreset(int preset) {
    if (preset < 0 || preset >= kWeatherPresetCount) return;
    const WeatherPreset& p = kPresets[preset];
    clouds = p.clouds;
    rain = p.rain;
    storm = p.storm;
    wind = p.wind;
    fog = p.fog;
    snow = p.snow;
    if (preset == 0) {
        // Sunny means daytime: a night or evening hour jumps to early afternoon.
        if (hour < 7.0f || hour > 18.0f) hour = 13.0f;
    } else if (p.hour != kKeepHour) {
        hour = p.hour;
    }
}

const char* weatherPresetName(int index) {
    if (index < 0 || index >= kWeatherPresetCount) return "";
    return kPresets[index].name;
}
