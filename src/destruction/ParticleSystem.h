// ParticleSystem: every short-lived visual of the running world.
//
// What it owns, one list each with its own budget and its own rule when full:
//   particles      point particles and fire embers     full: the new one is dropped
//   debris         small physical boxes (Bullet bodies) full: the oldest is evicted
//   stains         decals on surfaces, a ring           full: the oldest slot is overwritten
//   fxShapes       brief glowing boxes (flashes, rings, streaks, trails), no budget
//   bloodLandings  blood that reached a floor or water, at most 4000, drained by the
//                  blood pools once per frame
//   emberLandings  where hot embers touched the ground in the last update (fire reads it)
//
// Life: the World owns one as `World::particles`. `init` once after the physics
// wrapper (creates the GPU meshes when the renderer has a GL context), then the
// World sets `terrain` and `water`; `clear` with every map build and level reset;
// `reset` at shut-down, before the physics system goes. The World sets the budgets
// and mutator switches from the user's options (`World::applyParticleOptions`: the
// caps come from `goreBudget`), the wind when a map is built, and the camera every
// frame (for the blood that flies at the lens, `screenBlood`).
//
// Frame: the fixed sub-step calls `update(dt, obstacleBoxes)` after the physics
// step; the render walk calls `uploadInstances` once, then `draw(renderer, true)` in
// the shadow pass (debris only) and `draw(renderer, false)` in the lit pass.
//
// How other features use it (main thread only, at any time, also from inside
// `update`; every call silently drops what does not fit or is not finite):
//   one particle            spawnParticle(position, velocity, colour, size, blood, gravity, emissive, life)
//                           gravity factor < 0 rises (smoke), < 0.5 gets the strong drag;
//                           life <= 0 draws 1.5..3 s
//   a blood burst           spawnBlood(position, base velocity, count, spread, min speed, max speed[, colour])
//   a physical chunk        spawnDebris(position, velocity, colour, half size, flesh)
//   a fire ember            spawnEmber(position, velocity, size, life)
//   a decal                 addSplat(point, normal, size[, colour]); addFootprint; eraseStains
//   a bullet or blade hit   spawnImpactEffect(point, normal, surface colour, kind, strength)
//                           (kind from `surfaceKindOfMaterial`)
//   gunfire and blasts      spawnMuzzleFlash, spawnBlastFlash, spawnShockRing, addShotStreak,
//                           addLongShotTrail, addTrailQuad
//   forces on chunks        pushDebris (blast kick), steerDebris (toward a velocity field)
//   a shot hit a chunk      discardDebris (the body's user data is the chunk's `tag`, kind 2)
//
// Particles never touch the physics library: they collide by point tests on the
// voxel bytes, the water and the solid obstacle boxes. Debris chunks are bodies on
// layer DEBRIS with continuous collision; each is allocated on its own so its
// address, which the body's user data points at, never moves.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "destruction/ObstacleBox.h"
#include "voxel/FxRandom.h"
#include "render/Mesh.h"
#include "world/BodyTag.h"
#include "world/Physics.h"

class Renderer;
class Terrain;
class Water;

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

// One live particle or ember, copied by value. Fields are packed into 64 bytes.
struct Particle {
    glm::vec3 position{0.0f};  // m
    glm::vec3 velocity{0.0f};  // m/s
    glm::vec3 color{0.0f};     // RGB 0..1
    float life = 0.0f;         // s left; the particle ends at 0
    float size = 0.05f;        // edge of the drawn cube, m
    float gravityFactor = 1.0f;  // times gravity; negative rises, below 0.5 the strong drag
    float initialLife = 1.0f;    // embers: the life they were spawned with
    float initialSize = 0.05f;   // embers: the size they were spawned with
    float phase = 0.0f;          // embers: flicker phase, radians
    bool blood = false;     // leaves stains and landings, drawn stretched along its motion
    bool emissive = false;  // drawn glowing (instance flag 3)
    bool fire = false;      // an ember: moved by the ember rules
};
static_assert(sizeof(Particle) == 64, "particles stay one cache line");

// One small physical box. Never copied or moved: its body's user data points at `tag`.
struct DebrisChunk {
    DebrisChunk() = default;
    DebrisChunk(const DebrisChunk&) = delete;
    DebrisChunk& operator=(const DebrisChunk&) = delete;

    BodyTag tag{BodyKind::DebrisChunk, nullptr};  // owner = this chunk
    BodyId bodyId = kInvalidBodyId;
    glm::vec3 color{1.0f};
    float halfSize = 0.05f;        // of the physics cube, m
    bool flesh = false;            // bleeds, sticks to walls, wider spread of proportions
    float bleedTime = 0.0f;        // s left of dripping (flesh: 0.5..2.5 at spawn)
    bool remove = false;           // set by discardDebris; the next update removes it
    glm::mat4 transform{1.0f};     // the body's transform as of the last update
    glm::vec3 lastVelocity{0.0f};  // flesh: the body's velocity at the previous update
    float stuckTimer = -1.0f;      // flesh: s left stuck to a wall; -1 when free
    glm::vec3 shapeScale{1.0f};    // per-axis factors of the drawn box (the body stays a cube)
};

// A decal: columns 0 and 2 span it on the surface, column 1 is the normal times
// its thickness (0.002 m), column 3 its centre; alpha is always 1.
using Stain = ModelInstance;

// A brief glowing box; it narrows to a quarter of its width as it dies when
// `maxLife` > 0. Alpha of the colour is the renderer's instance flag.
struct FxShape {
    ModelInstance instance;
    float life = 0.0f;     // s left
    float maxLife = 0.0f;  // its initial life; 0 or less: no narrowing
};

// Blood that reached a floor (for the blood pools) or water (as tint).
struct BloodLanding {
    glm::vec3 position{0.0f};
    glm::vec3 color{0.0f};
    float amount = 0.0f;  // min(size^3 * 45 + 0.0003, 0.01)
    bool inWater = false;
};

// ---------------------------------------------------------------------------
// Pure rules the system and its callers share
// ---------------------------------------------------------------------------

constexpr int kBloodLandingCap = 4000;
constexpr int kMaxStuckChunks = 60;

// Surface kinds of impacts: 0 earth and everything else, 1 stone and masonry,
// 2 metal, 3 wood, 4 glass (5 and above: dust puffs only).
namespace SurfaceKind {
constexpr uint32_t Earth = 0, Stone = 1, Metal = 2, Wood = 3, Glass = 4;
}
// The surface kind of a voxel material.
uint32_t surfaceKindOfMaterial(uint8_t material);

// The chance that a bullet along `direction` whines off a surface of that kind:
// g^2 x 0.45 + 0.18 on metal, + 0.06 on stone, with g = 1 - |direction . normal|
// (both unit); never off earth, wood or glass.
float ricochetChance(const glm::vec3& direction, const glm::vec3& normal, uint32_t kind);

// The random blood red: red in [0.58, 0.78), green in [0, 0.04), blue in [0.02, 0.05).
glm::vec3 randomBloodColor();
// A saturated hue at 0.85 brightness, h uniform in [0, 6).
glm::vec3 randomRainbowColor();
// What one drop of that size leaves: min(size^3 * 45 + 0.0003, 0.01).
float bloodLandingAmount(float size);
// The two unit axes across a unit direction d: c1 = normalise(d x ref), c2 = d x c1,
// ref = +y unless d is nearly vertical (then +x).
void crossAxes(const glm::vec3& d, glm::vec3& c1, glm::vec3& c2);

// ---------------------------------------------------------------------------
// The system
// ---------------------------------------------------------------------------
class ParticleSystem {
public:
    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // ---- life (particle_system.cpp) -----------------------------------------
    // Keeps the physics pointer, creates the four instanced meshes when the
    // renderer has its shared cube (a headless renderer gets none), reserves the
    // stain ring for the budget in force.
    void init(Renderer& renderer, Physics& physicsSystem);
    // Removes every chunk with its body, every particle, stain and shape. Budgets,
    // pointers, wind, blood and ember landings and the ember serial stay.
    void clear();
    // clear, then releases the GPU meshes (World shut-down).
    void reset();

    int particleCount() const { return int(particles.size()); }  // embers included
    int debrisCubeCount() const { return int(debris.size()); }
    // Marks a chunk; the next update removes it and its body.
    void discardDebris(DebrisChunk& chunk) { chunk.remove = true; }

    // ---- spawners (particle_system.cpp; spawnParticle below, inline: effects
    // make hundreds a sub-step) ------------------------------------------------
    void spawnParticle(const glm::vec3& position, const glm::vec3& velocity, const glm::vec3& color, float size,
                       bool blood, float gravityFactor, bool emissive, float life);
    // count x bloodMultiplier drops along base velocity + a random unit vector x
    // spread, at a speed in [minSpeed, maxSpeed). Without a colour: the random blood
    // red (a random hue under rainbow blood), and a close burst in front of the
    // camera adds to `screenBlood`. With a colour: that colour times 0.8..1.15.
    void spawnBlood(const glm::vec3& position, const glm::vec3& baseVelocity, int count, float spread, float minSpeed,
                    float maxSpeed, std::optional<glm::vec3> color = std::nullopt);
    // A dynamic cube of that half size on layer DEBRIS, spinning at 5..25 rad/s.
    // The oldest chunks go first when the budget is full.
    void spawnDebris(const glm::vec3& position, const glm::vec3& velocity, const glm::vec3& color, float halfSize,
                     bool flesh);
    // An ember: rises while hot, flickers, drifts with the wind, cools from orange
    // to grey and grows fourfold over its life.
    void spawnEmber(const glm::vec3& position, const glm::vec3& velocity, float size, float life);

    // ---- one fixed sub-step (particle_update.cpp) ------------------------------
    // Moves particles and embers, lands blood, follows the chunks' bodies (flesh
    // drips, smears and sticks to walls), ages the shapes.
    void update(float dt, std::span<const ObstacleBox> boxes);

    // ---- stains (particle_stains.cpp) -------------------------------------------
    // A splat of about `size` metres lying on the surface (size in (0, 2], normal of
    // length 0.5 or more); a blood-red splat on a wall may run down in a streak.
    void addSplat(const glm::vec3& point, const glm::vec3& normal, float size,
                  std::optional<glm::vec3> color = std::nullopt);
    // A shoe print of two stains (sole and heel) pointing along the heading's x-z
    // part; scale 1 for the player, 2.3 for the robot.
    void addFootprint(const glm::vec3& position, const glm::vec3& heading, const glm::vec3& color, float scale);
    // Stains whose centre lies strictly inside the sphere keep their slot but lose their size.
    void eraseStains(const glm::vec3& centre, float radius);

    // ---- impacts and effect shapes (particle_effects.cpp) -------------------------
    // Dust puffs in the surface's colour, then clods, chips, sparks, splinters or
    // shards by kind; the stronger, the more.
    void spawnImpactEffect(const glm::vec3& point, const glm::vec3& normal, const glm::vec3& surfaceColor, uint32_t kind,
                           float strength);
    void spawnBlastFlash(const glm::vec3& centre, float size);
    // `size` is the shooter's weapon scale; the direction need not be unit.
    void spawnMuzzleFlash(const glm::vec3& muzzle, const glm::vec3& direction, float size);
    // A flat ring of max(12, trunc(14 radius)) segments; colour alpha is the instance flag.
    void spawnShockRing(const glm::vec3& centre, float radius, float life, const glm::vec4& color);
    void addShotStreak(const glm::vec3& from, const glm::vec3& to);
    void addLongShotTrail(const glm::vec3& from, const glm::vec3& to);
    // One quad between two positions (a: previous, b: current) of a blade's two ends.
    void addTrailQuad(const glm::vec3& a0, const glm::vec3& a1, const glm::vec3& b0, const glm::vec3& b1,
                      const glm::vec4& color, float life);

    // ---- forces on debris chunks (particle_system.cpp) ----------------------------
    // An outward impulse, falling off to nothing at the radius (straight up at the centre).
    void pushDebris(const glm::vec3& centre, float radius, float strength);
    // Bends the velocity of every chunk within the horizontal radius toward the
    // field's value at the chunk by min(3 dt, 1), waking its body.
    void steerDebris(const glm::vec3& centre, float radius, float dt,
                     const std::function<glm::vec3(const glm::vec3&)>& field);

    // ---- drawing (particle_draw.cpp) ------------------------------------------------
    // Rebuilds the particle, debris and shape instances (uploaded when the meshes
    // exist); the stains only when they changed.
    void uploadInstances();
    // The debris; unless `debrisOnly`, then the stains, particles and shapes.
    void draw(Renderer& renderer, bool debrisOnly);
    // Counts instances with broken matrices; `text` describes the worst one.
    int debugDump(std::string& text) const;
    // The instance records `uploadInstances` builds, appended to `out`.
    void buildParticleInstances(std::vector<ModelInstance>& out) const;
    void buildDebrisInstances(std::vector<ModelInstance>& out) const;
    void buildFxInstances(std::vector<ModelInstance>& out) const;

    // ---- budgets and switches (set by the World) -----------------------------------
    int32_t emberCap = 3500;     // not scaled by the gore level
    int32_t debrisCap = 900;
    float gravityScale = 1.0f;   // "Gravedad lunar": 0.25
    bool rainbowBlood = false;   // "Sangre arcoiris"
    int32_t bloodMultiplier = 1;  // "Sangre infinita": 3
    int32_t particleCap = 12000;  // embers included
    int32_t stainCap = 8000;

    // ---- what it reads of the World -------------------------------------------------
    Physics* physics = nullptr;        // set by init; debris bodies live there
    const Terrain* terrain = nullptr;  // null: no terrain, the ground is the plane y = 0
    const Water* water = nullptr;      // may be null
    glm::vec3 eyePosition{0.0f};       // the camera, every frame
    glm::vec3 viewDirection{0.0f, 0.0f, 1.0f};
    glm::vec3 wind{0.0f};              // m/s, y always 0

    // ---- state ----------------------------------------------------------------------
    float screenBlood = 0.0f;  // blood that flew at the lens since the World last read it
    std::vector<BloodLanding> bloodLandings;              // at most kBloodLandingCap
    std::vector<std::unique_ptr<DebrisChunk>> debris;     // oldest first
    std::vector<Particle> particles;                      // no order
    std::vector<glm::vec3> emberLandings;                 // of the latest update only
    int32_t emberSerial = 0;  // embers ever spawned (their flicker phase)
    int32_t liveEmbers = 0;   // particles with `fire` set
    float clock = 0.0f;       // s advanced by update
    std::vector<Stain> stains;  // the ring
    uint32_t stainCursor = 0;   // next slot to overwrite once the ring is full
    bool stainsDirty = false;   // the stain instances must be uploaded again
    std::vector<FxShape> fxShapes;

    // One instanced mesh per kind over the renderer's unit cube; vao 0 when headless.
    InstancedMesh particleMesh, stainMesh, debrisMesh, fxMesh;
    std::vector<ModelInstance> scratch;  // reused by every upload

private:
    void insertStain(const Stain& stain);
    void addFx(const glm::mat4& model, const glm::vec4& color, float life, float maxLife);
    // A shape along unit direction d centred at `centre`, `length` long and `width` wide.
    void addFxAlong(const glm::vec3& centre, const glm::vec3& d, float length, float width, const glm::vec4& color,
                    float life, float maxLife);
    void updateParticles(float dt);
    void updateDebris(float dt);
    void removeDebrisAt(size_t index);

    ObstacleIndex boxIndex_;  // the solid obstacle boxes by area, rebuilt when the list changes
};

inline void ParticleSystem::spawnParticle(const glm::vec3& position, const glm::vec3& velocity, const glm::vec3& color,
                                          float size, bool blood, float gravityFactor, bool emissive, float life) {
    if (int32_t(particles.size()) >= particleCap) return;
    // One NaN or infinity anywhere spoils the sum.
    if (!std::isfinite((position.x + position.y + position.z) + (velocity.x + velocity.y + velocity.z) + size)) return;
    // Built in its slot, field by field in declaration order (position,
    // velocity, colour, life, size, gravity factor, initial life and size,
    // phase, blood, emissive, fire): no copy of a whole particle per spawn.
    const float lifetime = life > 0.0f ? life : rngRange(fxRng(), 1.5f, 3.0f);
    particles.emplace_back(position, velocity, color, lifetime, size, gravityFactor, 1.0f, 0.05f, 0.0f, blood, emissive,
                           false);
}
