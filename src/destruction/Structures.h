// Records and pure rules of buildings that fall: the queue of structural
// re-checks, the support analyses in flight, the collapses waiting to fracture,
// and the numbers of fracture and crushing that tests pin.
//
// The road (the World's side lives in destruction/world_loose_terrain.cpp,
// world_structures.cpp, world_fracture.cpp and world_crushing.cpp): whatever
// empties terrain cells calls `World::releaseLooseTerrain`; pieces that lost
// every contact with the ground fall at once, and a `StructureRegion` around the
// damage is queued. A later frame copies the region into a `StructureJob` and
// solves it on a worker thread; the main thread collects the result, the
// building creaks and dusts, and a `PendingCollapse` fractures 0.05 s later.
//
// Threading contract of a job: the main thread makes the byte copy when the job
// starts and hands the job to one task; while the task runs, the main thread
// touches the job only to poll its future with a zero timeout, and reads the
// results only after the poll said ready. The task reads only the copy and the
// solver it was given and writes only the job's result fields. Destroying a job
// destroys its future first, which waits for a task still running; so a new
// map, a level reset or the World's destruction never frees a job under its task.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "audio/Sfx.h"
#include "terrain/SupportAnalysis.h"
#include "terrain/Terrain.h"

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

// One pending structural re-check: a box of terrain cells (inclusive).
struct StructureRegion {
    glm::ivec3 min{0};
    glm::ivec3 max{0};
    float delay = 0.3f;         // s before the check may start
    bool playerCaused = false;  // damage credited to the player went into it
    float age = 0.0f;           // s since it was queued
};

// The support analysis with the signature of `solveSupportInCopy`. It runs on a
// worker thread: it may read only its arguments and write only its results.
using SupportSolver = std::function<void(const std::vector<uint8_t>& bytes, const glm::ivec3& min,
                                         const glm::ivec3& max, bool glassIsStructural, float capacityFactor,
                                         VoxelList& out, float* maxRatio, glm::ivec3* peakCell)>;

// One analysis in flight, owned by `StructureState::structureJobs`. Never moved
// while its task runs (held by unique pointer).
struct StructureJob {
    glm::ivec3 min{0};  // the box, clamped to the grid
    glm::ivec3 max{0};
    bool playerCaused = false;
    std::vector<uint8_t> voxels;  // the copy: x fastest, then z, then y; freed by the task
    // Results, written by the task only.
    VoxelList unsupported;
    float maxLoad = 0.0f;
    glm::ivec3 maxLoadCell{-1};
    double solveMs = 0.0;
    // Fixed-step runs take the results at this count of structure updates.
    int64_t collectAtFrame = 0;
    bool hasTask = false;
    // Last member, so it goes first: its destructor waits for a task still running.
    std::future<void> task;
};

// Unsupported cells waiting for their fall.
struct PendingCollapse {
    VoxelList cells;
    float delay = 0.05f;
    bool playerCaused = false;
};

// The last structure box found, reused for damage inside it for a while.
struct StructureCache {
    glm::ivec3 damagedMin{0}, damagedMax{0};
    glm::ivec3 regionMin{0}, regionMax{0};
    float time = -1.0e9f;  // World clock when found; far past: nothing cached
};

// What the crush step struck since the map was built (scripts and tests read it).
struct CrushTally {
    int peopleStruck = 0;
    int playerStruck = 0;
    int lastSource = -1;  // the damage source of the latest strike
};

// The World's structures feature (one record in World.h).
struct StructureState {
    std::vector<StructureRegion> structureQueue;              // in the order queued
    std::vector<std::unique_ptr<StructureJob>> structureJobs;  // in start order
    std::vector<PendingCollapse> pendingCollapses;
    StructureCache structureCache;
    int crashSoundsThisFrame = 0;  // landing thuds played in this update
    int64_t updates = 0;           // structure updates since the World was made
    CrushTally crushes;
    // The longest side, in cells, of any loose terrain piece released since the
    // World was made; only a longer piece raises it.
    int longestLoosePiece = 0;
    // The analysis the jobs run; tests put a fake here to hold a job open.
    SupportSolver solver = solveSupportInCopy;
};

// ---------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------
inline constexpr int kLooseSearchLimit = 3000;        // cells, normal mode
inline constexpr int kForcedLooseSearchLimit = 6000;  // cells, forced mode
inline constexpr int kFractureLooseAbove = 400;       // cells
inline constexpr int kLooseCellsPerFragment = 120;
inline constexpr int kFragmentCap = 160;
inline constexpr int kDebrisPieceVoxels = 2;          // at most: chunks
inline constexpr int kForcedObjectVoxels = 150;       // at least: an object
inline constexpr size_t kForcedObjectLimit = 450;     // objects; above: embers
inline constexpr int kEmbersPerPiece = 12;
inline constexpr float kLooseDensity = 1800.0f;       // kg/m³
inline constexpr float kFragmentDensity = 1900.0f;    // kg/m³
inline constexpr float kIgniteChance = 0.12f;
inline constexpr int kStructureSearchMargin = 80;     // cells
inline constexpr float kCacheLife = 5.0f;             // s
inline constexpr int kCacheSlack = 32;                // cells
inline constexpr float kNewRegionDelay = 0.3f;
inline constexpr float kReHitDelay = 0.25f;
inline constexpr float kYoungRegion = 1.0f;           // s
inline constexpr int64_t kMergeLimit = 67600;         // x extent × z extent
inline constexpr float kCollapseDelay = 0.05f;
inline constexpr size_t kCrumbleObjectLimit = 900;    // objects; above: every group crumbles
inline constexpr float kFragmentAgeLimit = 20.0f;     // s a fragment may crush
inline constexpr float kFragmentFirstCooldown = 0.15f;
inline constexpr float kStrikeCooldown = 0.4f;
inline constexpr int kThudsPerFrame = 3;
inline constexpr int kDebrisDamageSource = 102;
// A heap of heavy pieces never stops shivering by a few cm/s; below these speeds
// (m/s, rad/s) a fallen piece counts as resting, so a collapsed building sleeps.
inline constexpr float kPieceSleepSpeed = 0.3f;
// Fixed-step runs collect a job this many structure updates after it started,
// so the frame a building falls never depends on how busy the machine is.
inline constexpr int64_t kFixedStepJobFrames = 3;

// ---------------------------------------------------------------------------
// Pure rules
// ---------------------------------------------------------------------------

// Whether [min, max] lies within [lo, hi] on all three axes.
inline bool boxWithin(const glm::ivec3& min, const glm::ivec3& max, const glm::ivec3& lo, const glm::ivec3& hi) {
    return glm::all(glm::greaterThanEqual(min, lo)) && glm::all(glm::lessThanEqual(max, hi));
}
// Inclusive overlap: boxes that share a face overlap.
inline bool boxesOverlap(const glm::ivec3& aMin, const glm::ivec3& aMax, const glm::ivec3& bMin,
                         const glm::ivec3& bMax) {
    return glm::all(glm::lessThanEqual(aMin, bMax)) && glm::all(glm::lessThanEqual(bMin, aMax));
}
// Whether the union of two boxes is narrow enough to be one region.
inline bool mergedRegionFits(const glm::ivec3& unionMin, const glm::ivec3& unionMax) {
    return int64_t(unionMax.x - unionMin.x) * int64_t(unionMax.z - unionMin.z) < kMergeLimit;
}

// Mass of a voxel set at a density: max(1, voxels × edge³ × density).
inline float voxelMass(int voxels, float edge, float density) {
    return std::max(1.0f, float(voxels) * edge * edge * edge * density);
}

// Seeds of a fracture: min(cap, max(1, n / perFragment)), a value below 2 per
// fragment counting as 1.
inline int fragmentCount(int cells, int perFragment, int cap) {
    const int per = std::max(perFragment, 1);
    return std::min(cap, std::max(1, cells / per));
}

// How fast a blast throws a fragment whose centre lies `distance` metres from it:
// clamp(1.6 - distance / 2.5, 0.3, 1.2) (times strength and a random 0.6..1.1).
inline float blastSpeedFactor(float distance) { return std::clamp(1.6f - distance / 2.5f, 0.3f, 1.2f); }

// The sound, shake and dust of a fracture without a blast.
struct CollapseEffect {
    Sfx sound = Sfx::rubble_hit;
    float volume = 0.0f;
    float shake = 0.0f;
    int dust = 0;
};
// `cells` fractured, `eyeDistance` metres from the camera.
CollapseEffect collapseEffect(int cells, float eyeDistance);

// The creak and dust of a building about to fail.
struct CreakEffect {
    bool creaks = false;  // more than 30 cells
    float volume = 0.0f;
    int dust = 0;
};
CreakEffect creakEffect(int cells);

// The blow of a falling fragment of `voxels` voxels (edge `edge`) at `speed`.
struct CrushBlow {
    float mass = 0.0f;
    float momentum = 0.0f;   // p = m × speed
    bool strikes = false;    // speed >= 2.2 m/s and p >= 250
    float blunt = 0.0f;      // clamp(p / 1500, 0.4, 2)
    bool carves = false;     // p > 1800
    float carveRadius = 0.0f;  // clamp(p / 9000, 0.1, 0.22)
    bool kills = false;      // p > 6000 (a carving blow on the trunk or head kills too)
    float impulse = 0.0f;    // min(120, p × 0.05)
    float playerDamage = 0.0f;  // clamp(p / 60, 8, 120)
};
CrushBlow crushBlow(int voxels, float edge, float speed);
// Whether a fragment that slowed from `lastSpeed` to `speed` lands with a thud.
bool landsWithThud(float lastSpeed, float speed, float mass);

// What sets one piece of terrain apart from another as a body.
struct PieceBody {
    float density;  // kg/m³
    float friction;
    float angularDamping;
};
