// BloodPools: blood lying on the ground, one pool per terrain voxel.
//
// A pool sits in an empty voxel whose voxel below is solid. Blood that reaches
// the ground (`deposit`) joins the pool of its voxel or starts one; pools mix
// their colours by amount, run off to lower or neighbouring voxels when deeper
// than 2.5 mm, drop over ledges of up to six voxels, dry after 40 s (faster in
// rain) into a stain, wash away under water and vanish when their floor is
// carved out. An amount of 1 is one litre: 0.016 m deep over a 0.25 m cell.
//
// Life: the World owns one (`World::bloodPools`). `initMesh` once at set-up (a
// headless renderer gets no mesh), `clear` with every map build and level reset.
// Per frame the blood-and-water step deposits what the particles landed and calls
// `update` (it steps at most 20 times a second); the render walk calls
// `rebuildInstances` (only after a change) and `draw`. Footsteps ask
// `amountAround`. Main thread only.
//
// Storage: a dense array without holes (a removal moves the last pool into the
// gap) and an open-addressing index from the voxel key to the array position.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "render/Mesh.h"

class Renderer;
class Terrain;
class Water;

struct BloodPool {
    int32_t x = 0, y = 0, z = 0;  // the empty voxel that holds it
    float amount = 0.0f;          // litres; depth amount x 0.016 m
    glm::vec3 color{0.0f};        // amount-weighted mean of all blood added
    float age = 0.0f;             // s; a new deposit caps it at 5
};

// What a dried pool leaves: the stain's point on the floor and its colour.
struct DriedStain {
    glm::vec3 position{0.0f};
    glm::vec3 color{0.0f};
};
using DriedStainList = std::vector<DriedStain>;

// Voxel key to array position: linear probing over a power-of-two table, removal
// by backward shift (no tombstones), so lookups stay short however long the map runs.
class PoolIndex {
public:
    static constexpr int32_t kMissing = -1;
    // The key of a voxel; coordinates are non-negative and below 2^21.
    static uint64_t key(int32_t x, int32_t y, int32_t z) {
        return (uint64_t(uint32_t(x)) << 42) | (uint64_t(uint32_t(y)) << 21) | uint64_t(uint32_t(z));
    }
    // Room for at least `entries` keys at a load below one half.
    void reserve(size_t entries);
    void clear();
    int32_t find(uint64_t k) const;
    // Inserts or replaces.
    void set(uint64_t k, int32_t value);
    void erase(uint64_t k);
    size_t size() const { return count_; }

private:
    struct Slot {
        uint64_t key = kEmpty;
        int32_t value = kMissing;
    };
    static constexpr uint64_t kEmpty = ~uint64_t(0);
    size_t home(uint64_t k) const { return size_t((k * 0x9E3779B97F4A7C15ull) >> shift_); }
    void grow();

    std::vector<Slot> slots_;
    size_t mask_ = 0;
    int shift_ = 64;
    size_t count_ = 0;
};

class BloodPools {
public:
    static constexpr int32_t kDefaultCap = 7000;
    static constexpr float kDepthPerAmount = 0.016f;  // m of depth per litre on one cell
    static constexpr float kStepInterval = 0.05f;     // s gathered before one update step
    static constexpr float kMaxStep = 0.2f;           // s one update step moves at most

    BloodPools();

    // ---- life -----------------------------------------------------------------------
    // The instanced mesh on the renderer's unit cube (nothing without a GL context).
    void initMesh(Renderer& renderer);
    void releaseMesh();
    // Empties pools and index and marks the instances dirty.
    void clear();

    // ---- blood in ---------------------------------------------------------------------
    // Blood at a world point: it joins the pool of the voxel 2 cm above the point when
    // that voxel is valid, empty and lies on a solid one; otherwise it is lost. A
    // non-finite point, amount or colour, or an amount of 0 or less, is dropped.
    void deposit(const Terrain& terrain, const glm::vec3& point, float amount, const glm::vec3& color);
    // Into the pool at voxel (x, y, z): its array position, or -1 when a new pool
    // would pass the cap (existing pools still grow). Mixes the colour by amount and
    // caps the age at 5 s.
    int32_t add(int32_t x, int32_t y, int32_t z, float amount, const glm::vec3& color);
    // Removes the pool at that array position (the last pool moves into it).
    void remove(int32_t position);

    // ---- queries ----------------------------------------------------------------------
    // The largest amount among the 18 voxels around the point's voxel (one below,
    // one each side); the first strictly largest wins. 0 and no colour when none.
    float amountAround(const Terrain& terrain, const glm::vec3& point, glm::vec3* colorOut) const;
    float totalAmount() const;
    int32_t count() const { return int32_t(pools.size()); }
    // Array position of the pool at a voxel, or -1.
    int32_t find(int32_t x, int32_t y, int32_t z) const;

    // ---- once per frame ---------------------------------------------------------------
    // Spreading, running over edges, drying, washing away and removal; steps once
    // 0.05 s have gathered, moving at most 0.2 s. `water` may be null; rain 0..1.
    // Dried pools append their stains to `dried`.
    void update(float dt, const Terrain& terrain, const Water* water, float rain, DriedStainList& dried);

    // ---- drawing ----------------------------------------------------------------------
    // When dirty: one flat box per pool (thin pools lighter, old ones browner), uploaded
    // when the mesh exists.
    void rebuildInstances(const Terrain& terrain);
    void draw(Renderer& renderer);

    // ---- state ------------------------------------------------------------------------
    int32_t cap = kDefaultCap;
    std::vector<BloodPool> pools;
    float accumulator = 0.0f;  // s not stepped yet
    bool dirty = true;         // the instances must be rebuilt before the next draw
    InstancedMesh mesh;
    std::vector<ModelInstance> instances;

private:
    struct Transfer {
        int32_t source = 0;
        int32_t pool = -1;  // the target's array position when it already held a pool
        int32_t x = 0, y = 0, z = 0;
        float amount = 0.0f;
    };
    // New blood into an existing pool: colours mixed by amount, age capped at 5 s.
    static void mixInto(BloodPool& pool, float amount, const glm::vec3& color);

    // Working space of one update. It only grows, and a copy of the pools
    // starts with its own: copying a buffer nobody reads would be wasted work.
    template <class T>
    struct Scratch : std::vector<T> {
        Scratch() = default;
        Scratch(const Scratch&) {}
        Scratch& operator=(const Scratch&) { return *this; }
        Scratch(Scratch&&) noexcept = default;
        Scratch& operator=(Scratch&&) noexcept = default;
    };

    PoolIndex index_;
    Scratch<float> outflow_;
    Scratch<Transfer> transfers_;
};
