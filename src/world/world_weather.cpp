// Weather: once a frame the clock turns by the map's day speed, the wind is
// spread to the particles, rain or snow falls around the listener, the ground
// gets wet quickly and dries slowly, snow settles over minutes, storms throw
// lightning whose thunder comes later and softer the farther the strike, and
// the ambient loops and the echo follow the roof over the listener and the hour.
// The render walk draws the drops (built here from its call with the eye) and
// reads the rain mask, the roof height of every terrain column, so that the
// rain wets only what it reaches. The arena's crowd and torches live here too.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "audio/Audio.h"
#include "render/Renderer.h"
#include "world/RainMask.h"
#include "world/SmallVisuals.h"
#include "voxel/FxRandom.h"
#include "world/World.h"

namespace {

constexpr int kImpactSoundsPerFrame = 8;
constexpr int kOpenSeaMap = 21;
constexpr float kDropsAtFullDensity = 2600.0f;
constexpr float kDropBox = 16.0f;            // drops live within this many metres of the eye in x and z
constexpr int kSplashesPerFrame = 6;
constexpr float kRainMaskRebuildGap = 2.0f;  // s of drawn frames between rebuilds while the terrain changes
constexpr float kFlashShown = 0.5f;          // s the lightning timer runs after a strike
constexpr float kRainSpeedMin = 11.0f;       // m/s, a rain drop's slowest fall
constexpr float kRainSpeedSpan = 4.0f;       // m/s, from the slowest to the fastest
// A drop's streak leans with the wind by its own fall speed. The frame's wind
// gives one streak per step across the speeds, shared by the drops nearest it
// (at most a fifth of a degree off the drop's own lean, in any wind).
constexpr int kStreakSpeedSteps = 32;
constexpr float kRainThickness = 0.01f, kRainLength = 0.32f;

float mixf(float a, float b, float t) { return a * (1.0f - t) + b * t; }

bool bloodRainOn(const World& world) {
    return (world.options.mutators & Mutator::BloodRain) != 0 && !world.scenario.menuScene;
}

}  // namespace

// ---------------------------------------------------------------------------
// The loop-volume table and the echo
// ---------------------------------------------------------------------------
AmbienceMix ambienceMix(const AmbienceInputs& in) {
    AmbienceMix m;
    const float o = 1.0f - in.indoorBlend;
    const float d = in.daylight;
    const bool sea = in.mapKind == kOpenSeaMap;
    m.wind = in.menuScene ? 0.25f : 0.8f * std::clamp((0.7f * o + 0.3f) * in.wind + 0.2f * in.storm, 0.0f, 1.0f);
    m.rain = 0.85f * std::clamp(o * in.rain, 0.0f, 1.0f);
    m.rainRoof = 0.7f * std::clamp(in.rain * in.indoorBlend, 0.0f, 1.0f);
    m.night = (sea || in.menuScene) ? 0.0f : 0.55f * (1.0f - in.rain) * (1.0f - d) * o;
    m.day = (in.menuScene || sea || isIndoorMapKind(in.mapKind))
                ? 0.0f
                : 0.4f * (1.0f - 0.5f * in.clouds) * (1.0f - in.rain) * d * o;
    m.sea = (sea && !in.menuScene && !in.underwater) ? 0.6f : 0.0f;
    m.indoor = 0.3f * in.indoorBlend;
    if (!in.menuScene) {
        m.echoShort = 0.3f * in.indoorBlend;
        m.echoLong = (in.mapKind == 0 || in.mapKind == 3) ? o * 0.14f : 0.0f;
    }
    return m;
}

// ---------------------------------------------------------------------------
// The weather step
// ---------------------------------------------------------------------------
void World::updateWeather(float dt) {
    Environment& env = scenario.environment;
    const bool menu = scenario.menuScene;
    shots.stepSoundBudget = kImpactSoundsPerFrame;

    if (bloodRainOn(*this) && !isIndoorMapKind(scenario.mapKind)) {
        env.snow = 0.0f;
        env.rain = std::max(env.rain, 0.65f);
    }

    if (!menu) {
        env.hour = std::fmod(env.hour + dt * env.daySpeed / 60.0f + 24.0f, 24.0f);
        const glm::vec3 wind = env.windVector();
        if (wind != scenario.wind) {
            scenario.wind = wind;
            applyParticleWind();
        }
    }

    const glm::vec3 listener = scenario.fixedCamera ? scenario.fixedEye : eyePosition();
    updateWeatherParticles(dt, listener);

    // Wet fast, dry slowly; snow settles and melts over minutes.
    const float wetTarget = std::clamp(1.1f * env.rain, 0.0f, 1.0f);
    const float wetRate = scenario.groundWetness < wetTarget ? 0.25f : 0.04f;
    scenario.groundWetness += std::min(wetRate * dt, 1.0f) * (wetTarget - scenario.groundWetness);
    if (menu) {
        scenario.groundSnow = 0.0f;
    } else {
        const float snowTarget = env.snow > 0.05f ? std::min(0.6f * env.snow + 0.5f, 1.0f) : 0.0f;
        const float snowRate = scenario.groundSnow < snowTarget ? 0.03f : 0.01f;
        scenario.groundSnow += std::min(snowRate * dt, 1.0f) * (snowTarget - scenario.groundSnow);
    }

    if (scenario.sinceLightning >= 0.0f) {
        scenario.sinceLightning += dt;
        if (scenario.sinceLightning > kFlashShown) scenario.sinceLightning = -1.0f;
    }
    if ((env.storm > 0.01f || scenario.lightningForced) && !menu) {
        scenario.nextLightning -= dt;
        if (scenario.nextLightning <= 0.0f) strikeWeatherLightning(listener);
    }

    if (weather.thunderDelay >= 0.0f) {
        weather.thunderDelay -= dt;
        if (weather.thunderDelay < 0.0f && audio) audio->play(Sfx::thunder, std::nullopt, weather.thunderVolume, 0.08f, 1.0f);
    }

    const float covered = (!menu && terrain.heightAt(listener.x, listener.z) > listener.y + 0.3f) ? 1.0f : 0.0f;
    weather.indoorBlend += (covered - weather.indoorBlend) * std::min(3.0f * dt, 1.0f);

    if (!audio) return;
    AmbienceInputs in;
    in.wind = env.wind;
    in.rain = env.rain;
    in.storm = env.storm;
    in.clouds = env.clouds;
    in.daylight = env.daylight();
    in.indoorBlend = weather.indoorBlend;
    in.mapKind = scenario.mapKind;
    in.menuScene = menu;
    in.underwater = eyeUnderwater();
    const AmbienceMix m = ambienceMix(in);
    const auto loop = [&](Sfx id, float volume) {
        const bool on = env.ambientSound && volume > kAmbienceLoopFloor;
        audio->setLoop(id, on, volume, 1.0f);
    };
    loop(Sfx::amb_wind, m.wind);
    loop(Sfx::amb_rain, m.rain);
    loop(Sfx::amb_rain_roof, m.rainRoof);
    loop(Sfx::amb_night, m.night);
    loop(Sfx::amb_day, m.day);
    loop(Sfx::amb_sea, m.sea);
    loop(Sfx::amb_indoor, m.indoor);
    if (env.echo) {
        audio->setEcho(m.echoShort, m.echoLong);
    } else {
        audio->setEcho(0.0f, 0.0f);
    }
}

// A bolt 25 to 90 m from the listener, its flash, its light and the thunder to come.
void World::strikeWeatherLightning(const glm::vec3& listener) {
    const float storm = scenario.environment.storm;
    scenario.lightningForced = false;
    scenario.nextLightning = mixf(28.0f, 3.5f, storm) * (0.5f + rngFloat(fxRng()));

    const float a = 6.28f * rngFloat(fxRng());
    const float w = 25.0f + 65.0f * rngFloat(fxRng());
    const float u = listener.x + w * std::cos(a);
    const float v = listener.z + w * std::sin(a);
    const float h = terrain.heightAt(u, v);

    const glm::vec3 ground(u, h, v);
    const glm::vec3 top(u + 12.0f * rngFloat(fxRng()) - 6.0f, h + 75.0f, v + 12.0f * rngFloat(fxRng()) - 6.0f);
    std::vector<glm::vec3>& bolt = scenario.lightningBolt;
    bolt.resize(kBoltPoints);
    for (int i = 0; i < kBoltPoints; ++i) {
        const float t = float(i) / float(kBoltPoints - 1);
        glm::vec3 p = top * (1.0f - t) + ground * t;
        if (i > 0 && i < kBoltPoints - 1) {
            p.x += 5.0f * rngFloat(fxRng()) - 2.5f;
            p.y += 2.0f * rngFloat(fxRng()) - 1.0f;
            p.z += 5.0f * rngFloat(fxRng()) - 2.5f;
        }
        bolt[size_t(i)] = p;
    }
    scenario.sinceLightning = 0.0f;
    addLight(glm::vec3(u, h + 8.0f, v), glm::vec3(32.0f, 34.0f, 40.0f), 60.0f, 0.35f);
    weather.thunderDelay = thunderDelay(w, rngFloat(fxRng()));
    weather.thunderVolume = thunderVolume(w);
}

// ---------------------------------------------------------------------------
// Rain and snow around the eye
// ---------------------------------------------------------------------------
bool World::weatherSnowMode() const {
    const Environment& env = scenario.environment;
    return env.snow > env.rain;
}

int World::weatherDropTarget() const {
    if (scenario.menuScene) return 0;
    const Environment& env = scenario.environment;
    const float density = weatherSnowMode() ? std::clamp(env.snow, 0.0f, 1.0f)
                                            : std::clamp(env.rain + 0.2f * env.storm, 0.0f, 1.2f);
    return int(kDropsAtFullDensity * density);
}

namespace {

// The ground under a point for the drops. On a dense map, while the rain mask
// matches the terrain as it is (same map and solidity changes), the mask holds
// the very value of Terrain::heightAt without its scan down the column; streamed
// maps keep a height per column anyway.
float dropGround(const World& world, float x, float z) {
    const WeatherState& w = world.weather;
    const Terrain& t = world.terrain;
    const bool current = !t.streamed && !w.rainMask.empty() && w.rainMaskMapKind == world.scenario.mapKind &&
                         w.rainMaskLayout == t.layoutVersion && w.rainMaskColumns == t.nx && w.rainMaskRows == t.nz;
    if (current) {
        const glm::ivec3 v = t.worldToCell(glm::vec3(x, t.origin.y, z));
        if (v.x >= 0 && v.z >= 0 && v.x < t.nx && v.z < t.nz) return w.rainMask[size_t(v.x) + size_t(t.nx) * size_t(v.z)];
    }
    return t.heightAt(x, z);
}

}  // namespace

void World::placeWeatherDrop(WeatherDrop& drop, const glm::vec3& centre, float low, float span, bool snow) {
    drop.x = centre.x + 32.0f * rngFloat(fxRng()) - 16.0f;
    drop.y = centre.y + low + span * rngFloat(fxRng());
    drop.z = centre.z + 32.0f * rngFloat(fxRng()) - 16.0f;
    drop.speed = snow ? 0.9f + 0.9f * rngFloat(fxRng()) : kRainSpeedMin + kRainSpeedSpan * rngFloat(fxRng());
    drop.ground = dropGround(*this, drop.x, drop.z);
}

void World::updateWeatherParticles(float dt, const glm::vec3& c) {
    const bool snow = weatherSnowMode();
    std::vector<WeatherDrop>& drops = weather.drops;
    const size_t n = size_t(weatherDropTarget());
    if (drops.size() > n) drops.resize(n);
    while (drops.size() < n) {
        WeatherDrop drop;
        placeWeatherDrop(drop, c, -2.0f, 16.0f, snow);
        drops.push_back(drop);
    }

    const float d = daylight();
    const glm::vec3 w = 0.55f * scenario.wind;
    float l = 0.1f * (1.0f - d) + 0.42f * d;
    if (scenario.sinceLightning >= 0.0f && scenario.sinceLightning < 0.25f) l += 0.5f;
    const bool blood = bloodRainOn(*this);
    const glm::vec3 rainColour = blood ? glm::vec3(1.7f * l + 0.15f, 0.08f * l, 0.06f * l) : glm::vec3(0.85f * l, 0.9f * l, l);

    if (dt > 0.0f) {
        const float t = time.clock;
        int splashes = 0;
        for (WeatherDrop& drop : drops) {
            bool respawn = false;
            if (snow) {
                const float phase = 3.1f * drop.ground + 7.0f * drop.speed;
                drop.x += (0.45f * std::sin(1.7f * t + phase) + 1.4f * w.x) * dt;
                drop.y += (1.4f * w.y - drop.speed) * dt;
                drop.z += (0.45f * std::cos(1.3f * t + phase) + 1.4f * w.z) * dt;
                respawn = drop.ground >= drop.y;
            } else {
                drop.x += w.x * dt;
                drop.y += (w.y - drop.speed) * dt;
                drop.z += w.z * dt;
                if (drop.ground >= drop.y) {
                    respawn = true;
                    const float reach = std::max(std::abs(drop.x - c.x), std::abs(drop.z - c.z));
                    if (splashes < kSplashesPerFrame && rngFloat(fxRng()) < 0.05f && reach <= 10.0f) {
                        splashes += 1;
                        const glm::vec3 velocity(0.8f * rngFloat(fxRng()) - 0.4f, 0.6f + 0.6f * rngFloat(fxRng()), 0.8f * rngFloat(fxRng()) - 0.4f);
                        const glm::vec3 colour = blood ? glm::vec3(0.6f, 0.03f, 0.03f) : glm::vec3(0.6f, 0.65f, 0.72f);
                        particles.spawnParticle(glm::vec3(drop.x, drop.ground + 0.02f, drop.z), velocity, colour, 0.012f,
                                                false, 1.0f, false, 0.25f);
                    }
                    if (blood && rngFloat(fxRng()) < 0.012f && reach <= 14.0f)
                        bloodPools.deposit(terrain, glm::vec3(drop.x, drop.ground, drop.z), 0.03f, glm::vec3(0.5f, 0.02f, 0.02f));
                }
            }
            if (std::abs(drop.x - c.x) > kDropBox || std::abs(drop.z - c.z) > kDropBox) respawn = true;
            if (respawn) placeWeatherDrop(drop, c, 8.0f, 6.0f, snow);
        }
        return;
    }

    std::vector<ModelInstance>& out = weather.dropInstances;
    out.clear();
    out.reserve(drops.size());
    if (snow) {
        const float g = 0.28f * (1.0f - d) + d;
        const glm::vec4 colour(g * 0.95f, g * 0.97f, g, 3.0f);
        for (const WeatherDrop& drop : drops) {
            const float side = 0.022f + 0.012f * (drop.speed - 0.9f);
            out.push_back({boxAt(glm::vec3(drop.x, drop.y, drop.z), glm::vec3(side)), colour});
        }
    } else {
        const glm::vec4 colour(rainColour, 3.0f);
        std::array<glm::mat4, kStreakSpeedSteps + 1> streaks;
        for (int k = 0; k <= kStreakSpeedSteps; ++k) {
            const float speed = kRainSpeedMin + kRainSpeedSpan * float(k) / float(kStreakSpeedSteps);
            streaks[size_t(k)] = boxAlong(glm::vec3(0.0f), glm::normalize(glm::vec3(w.x, w.y - speed, w.z)), kRainThickness,
                                          kRainLength);
        }
        constexpr float kStepsPerSpeed = float(kStreakSpeedSteps) / kRainSpeedSpan;
        for (const WeatherDrop& drop : drops) {
            const float step = (drop.speed - kRainSpeedMin) * kStepsPerSpeed + 0.5f;
            ModelInstance& instance = out.emplace_back();
            // Flakes still falling at their own pace when the snow turned to rain.
            if (!(step >= 0.0f && step < float(kStreakSpeedSteps + 1))) {
                const glm::vec3 v(w.x, w.y - drop.speed, w.z);
                instance.model = boxAlong(glm::vec3(0.0f), glm::normalize(v), kRainThickness, kRainLength);
            } else {
                instance.model = streaks[size_t(step)];
            }
            instance.model[3] = glm::vec4(drop.x, drop.y, drop.z, 1.0f);
            instance.color = colour;
        }
    }
    if (weather.dropSet.vao != 0) weather.dropSet.setInstances(out.data(), int32_t(out.size()));
}

void World::clearWeatherDrops() {
    weather.drops.clear();
    weather.dropInstances.clear();
}

void World::buildWeatherInstances(const CameraView& camera) { updateWeatherParticles(0.0f, camera.eye); }

void World::drawWeatherInstances(Renderer& renderer) {
    if (weather.dropSet.vao == 0 || weather.dropInstances.empty()) return;
    renderer.drawInstanced(weather.dropSet);
}

// ---------------------------------------------------------------------------
// Shelter
// ---------------------------------------------------------------------------
bool World::isIndoors() const { return weather.indoorBlend > 0.5f; }

bool World::playerUnderRoof() const {
    const glm::vec3 eye = eyePosition();
    return terrain.heightAt(eye.x, eye.z) > eye.y + 0.3f;
}

// ---------------------------------------------------------------------------
// The rain mask
// ---------------------------------------------------------------------------
namespace {

// The top of every column of the dense box, as Terrain::heightAt gives it (the
// origin's height for an empty column), at x + nx z. A column scan strides a
// whole layer per voxel, so this walks the layers from the top instead, each one
// contiguous, eight columns at a time: groups that are all found or all air
// cost one test.
void denseRoofHeights(const Terrain& terrain, std::vector<float>& mask) {
    const size_t layer = size_t(terrain.nx) * size_t(terrain.nz);
    mask.assign(layer, terrain.origin.y);
    std::vector<uint8_t> found(layer, 0);
    size_t left = layer;
    for (int32_t y = terrain.ny - 1; y >= 0 && left > 0; --y) {
        const uint8_t* cells = &terrain.voxels[layer * size_t(y)];
        const float top = float(y + 1) * terrain.voxelSize + terrain.origin.y;
        for (size_t i = 0; i < layer; i += 8) {
            const size_t end = std::min(i + 8, layer);
            if (end - i == 8) {
                uint64_t solid = 0, done = 0;
                std::memcpy(&solid, cells + i, 8);
                std::memcpy(&done, &found[i], 8);
                if (solid == 0 || done == ~uint64_t(0)) continue;
            }
            for (size_t k = i; k < end; ++k) {
                if (cells[k] == 0 || found[k] != 0) continue;
                found[k] = 0xFF;
                mask[k] = top;
                --left;
            }
        }
    }
}

}  // namespace

RainMaskGrid rainMaskGrid(const Terrain& terrain) {
    RainMaskGrid grid;
    grid.cell = terrain.voxelSize;
    grid.columns = terrain.nx;
    grid.rows = terrain.nz;
    grid.originX = terrain.origin.x;
    grid.originZ = terrain.origin.z;
    if (terrain.streamed) {
        grid.columns = grid.rows = terrain.ringColumns * 32;
        grid.originX += float(terrain.ringMinColumnX) * 32.0f * grid.cell;
        grid.originZ += float(terrain.ringMinColumnZ) * 32.0f * grid.cell;
    }
    return grid;
}

bool refreshRainMask(World& world) {
    WeatherState& weather = world.weather;
    const Terrain& terrain = world.terrain;
    weather.rainMaskTimer -= 1.0f / 60.0f;
    if (world.scenario.groundWetness < 0.01f && world.scenario.groundSnow < 0.01f) return false;
    if (!world.options.wetEnabled) return false;

    const int32_t loads = terrain.columnLoads;
    const int32_t layout = terrain.layoutVersion;
    if (!weather.rainMask.empty() && weather.rainMaskMapKind == world.scenario.mapKind) {
        const bool sameKey = loads == weather.rainMaskLoads && layout == weather.rainMaskLayout;
        if (sameKey || weather.rainMaskTimer > 0.0f) return false;
    }
    weather.rainMaskMapKind = world.scenario.mapKind;
    weather.rainMaskLoads = loads;
    weather.rainMaskLayout = layout;
    weather.rainMaskTimer = kRainMaskRebuildGap;
    weather.rainMaskBuilds += 1;

    const RainMaskGrid grid = rainMaskGrid(terrain);
    std::vector<float>& mask = weather.rainMask;
    if (terrain.streamed) {
        // The ring keeps a height per column already.
        const float s = grid.cell;
        mask.resize(size_t(grid.columns) * size_t(grid.rows));
        for (int32_t i = 0; i < grid.rows; ++i) {
            const float z = (float(i) + 0.5f) * s + grid.originZ;
            float* row = &mask[size_t(grid.columns) * size_t(i)];
            for (int32_t j = 0; j < grid.columns; ++j) row[j] = terrain.heightAt((float(j) + 0.5f) * s + grid.originX, z);
        }
    } else {
        denseRoofHeights(terrain, mask);
    }
    weather.rainMaskColumns = grid.columns;
    weather.rainMaskRows = grid.rows;
    return true;
}

void World::updateRainMask(Renderer& renderer) {
    if (!refreshRainMask(*this) || !gpuMeshes_) return;
    const RainMaskGrid grid = rainMaskGrid(terrain);
    renderer.uploadRainMask(weather.rainMask.data(), grid.columns, grid.rows, glm::vec3(grid.originX, 0.0f, grid.originZ),
                            grid.cell);
}

// ---------------------------------------------------------------------------
// The arena: crowd and torches
// ---------------------------------------------------------------------------
void World::updateArenaAmbience(float dt) {
    if (scenario.mapKind != 7 || scenario.menuScene) {
        if (audio) audio->setLoop(Sfx::crowd_loop, false, 0.0f, 1.0f);
        weather.crowdInstances.clear();
        return;
    }
    indoor.cheerCooldown -= dt;
    float& excitement = indoor.crowdExcitement;
    excitement = std::max(excitement - 0.08f * dt, 0.25f);
    if (audio) audio->setLoop(Sfx::crowd_loop, true, 0.3f * excitement + 0.18f, 0.95f + 0.1f * excitement);

    for (const glm::vec3& p : indoor.arenaLamps) {
        if (rngFloat(fxRng()) < 40.0f * dt) {
            const glm::vec3 at = p + 0.08f * randomUnitVector(fxRng());
            const glm::vec3 velocity(0.0f, 0.6f + 0.8f * rngFloat(fxRng()), 0.0f);
            const float size = 0.05f + 0.04f * rngFloat(fxRng());
            particles.spawnEmber(at, velocity, size, 0.3f + 0.3f * rngFloat(fxRng()));
        }
        PointLight light;
        light.pos = p + glm::vec3(0.0f, 0.3f, 0.0f);
        light.color = glm::vec3(2.6f, 1.3f, 0.39f);
        light.radius = 9.0f;
        effects.frameLights.push_back(light);
    }

    const float t = time.clock;
    std::vector<ModelInstance>& out = weather.crowdInstances;
    out.clear();
    for (const Spectator& s : indoor.arenaCrowd) {
        const float bob = std::max(0.0f, std::sin((s.phase + 6.0f) * t + 3.0f * s.phase)) * excitement * 0.22f;
        glm::mat4 base = glm::translate(glm::mat4(1.0f), s.pos + glm::vec3(0.0f, bob, 0.0f));
        base = glm::rotate(base, 1.5707963f - s.heading, glm::vec3(0.0f, 1.0f, 0.0f));
        const glm::mat4 body = glm::scale(glm::translate(base, glm::vec3(0.0f, 0.35f, 0.0f)), glm::vec3(0.42f, 0.6f, 0.28f));
        const glm::mat4 head = glm::scale(glm::translate(base, glm::vec3(0.0f, 0.82f, 0.0f)), glm::vec3(0.26f));
        out.push_back({body, glm::vec4(s.shirt, 1.0f)});
        out.push_back({head, glm::vec4(s.skin, 1.0f)});
    }
}

// The arena crowd and the birds, each one instanced draw.
void World::drawAmbienceAndBirds(Renderer& renderer) {
    if (weather.crowdSet.vao != 0 && !weather.crowdInstances.empty()) {
        weather.crowdSet.setInstances(weather.crowdInstances.data(), int32_t(weather.crowdInstances.size()));
        renderer.drawInstanced(weather.crowdSet);
    }
    if (birds.set.vao != 0 && !birds.instances.empty()) {
        birds.set.setInstances(birds.instances.data(), int32_t(birds.instances.size()));
        renderer.drawInstanced(birds.set);
    }
}
