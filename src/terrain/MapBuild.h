// Small helpers the map set-ups share.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include <glm/glm.hpp>
#include <sched.h>

#include "render/Mesh.h"
#include "terrain/MapLayouts.h"
#include "world/Physics.h"

class World;
class VoxelModel;
class Terrain;

// The urban block's posts after its pillar pass (see urban_block_map.cpp): the
// number set; a square the pillars already carry gets none.
int32_t propUrbanBlock(Terrain& terrain);

// A static coloured box: a physics box listed with the map's static bodies, a
// unit-cube instance for drawing and, when `obstacle`, an obstacle box people
// take cover behind.
void addStaticBox(World& world, const glm::vec3& centre, const glm::vec3& halfExtents, const glm::vec4& colour,
                  bool obstacle);

// The desert that goes on past the village's grid: four lit boxes with their
// tops just under the sand, ringing the grid's footprint out to 450 m. None of
// them lies under the grid, where a top a few centimetres below the surface
// would fight the terrain for depth when seen from afar (the drone's view) and
// would close over every crater.
std::array<ModelInstance, 4> villageOuterGround(const Terrain& terrain);

// The body description of a prop of `model`: a box of the model's half size at
// `centre`, with the common friction, restitution and damping of the map props.
BodySpec propBodySpec(const VoxelModel& model, const glm::vec3& centre, bool dynamic, float mass);

// The colour seed of a map prop: one integer draw of the global generator.
int propColourSeed();

// Red explosive barrels (30 kg, dynamic) standing on the ground at each (x, z),
// one colour draw each, in the order given.
void placeExplosiveBarrels(World& world, std::span<const glm::vec2> spots);

// Whether the demolition yard's place `place` (from 0) holds a zombie: every
// third place from the second. They belong to the yard, like its barrels: the
// zombies setting governs the sandbox crowds, not a map's own people.
bool demolitionPlaceHoldsZombie(size_t place);

// The map timing lines print the milliseconds since this point.
double millisecondsSince(const std::chrono::steady_clock::time_point& start);

// The processors this process may run on. A run limited to two of eight (a
// container's share, or taskset) has two to share out, not eight: more threads
// than that only wait for each other.
inline unsigned usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return unsigned(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// Runs rowJob(k) for every row 0..rows-1 on every usable core. Rows must be independent,
// so the result does not depend on how they are shared out.
template <class RowJob>
void forEachMapRow(int32_t rows, const RowJob& rowJob) {
    std::atomic<int32_t> next{0};
    auto work = [&] {
        for (int32_t k = next++; k < rows; k = next++) rowJob(k);
    };
    std::vector<std::thread> pool;
    const unsigned helpers = usableCores() - 1;
    for (unsigned i = 0; i < helpers; ++i) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer helpers; this thread still does its share
        }
    }
    work();
    for (std::thread& t : pool) t.join();
}

// The grid index nearest a world coordinate: halves go away from zero.
inline int32_t nearestIndex(float value) { return int32_t(std::lround(value)); }

// Smooth step on 0..1 after clamping.
inline float smoothUnit(float t) {
    const float c = std::clamp(t, 0.0f, 1.0f);
    return c * c * (3.0f - 2.0f * c);
}

// The leaf hash of the generators' tree crowns: a repeatable value in [0, 1] of a
// 32-bit word already mixed from the cell's coordinates.
inline float crownHash(uint32_t word) {
    const uint32_t m = (word ^ (word >> 13)) * 1540483477u;
    return float((m ^ (m >> 15)) & 0xFFFFu) / 65535.0f;
}

class Terrain;

// The desert village's builders: a flat-roofed house over an index box (door
// side 0 z-min wall, 1 z-max, 2 x-min, 3 x-max) and its roof record; a palm at a
// world point, drawing its height from the village generator's state.
RoofSpot buildVillageHouse(Terrain& t, int32_t x0, int32_t x1, int32_t z0, int32_t z1, int32_t storeys, uint8_t material,
                           int32_t doorSide);
void plantPalm(Terrain& t, uint64_t& state, float x, float z);

// The war town's house: storeys of 13 voxels over grid columns x0..x1, z0..z1,
// a doorway on `doorSide` (0 the z0 face, 1 z1, 2 x0, 3 x1); returns its roof spot.
RoofSpot buildWarHouse(Terrain& t, int32_t x0, int32_t x1, int32_t z0, int32_t z1, int32_t floors, uint8_t material,
                       int32_t doorSide);
