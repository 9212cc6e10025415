// The open sea's surface grid and its underwater fog (ocean/SeaSurface.h).
#include "ocean/SeaSurface.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>

#include "aircraft/Boats.h"
#include "ocean/Leviathan.h"
#include "aircraft/Seaplane.h"
#include "ocean/Submarines.h"
#include "render/Renderer.h"
#include "world/World.h"

namespace {

// Keyed by address: an entry must be dropped with its world, or a later world at the same address
// would inherit it.
std::unordered_map<const World*, std::unique_ptr<SeaSurface>>& seaSurfaces() {
    static std::unordered_map<const World*, std::unique_ptr<SeaSurface>> states;
    return states;
}

// One square ring of cells of size `cell` between the half-sizes `inner` and `outer`.
void addGridRing(const glm::vec2& centre, float inner, float outer, float cell, std::vector<glm::vec2>& points) {
    // Both half-sizes should be whole multiples of the cell, as in rebuildSeaGrid; otherwise
    // rounding would leave gaps or overlaps between rings.
    const int n = int(std::lround(outer / cell));
    const int m = int(std::lround(inner / cell));
    for (int i = -n; i < n; ++i) {
        for (int j = -n; j < n; ++j) {
            if (i >= -m && i < m && j >= -m && j < m) continue;
            const float x0 = centre.x + float(j) * cell, z0 = centre.y + float(i) * cell;
            // Two triangles per cell, six points without an index list.
            points.insert(points.end(), {{x0, z0}, {x0 + cell, z0 + cell}, {x0 + cell, z0},
                                         {x0, z0}, {x0, z0 + cell}, {x0 + cell, z0 + cell}});
        }
    }
}

}  // namespace

// Created on first use. The reference stays valid when the map grows, because the map holds only a
// pointer to the state.
SeaSurface& seaSurfaceState(World& world) {
    std::unique_ptr<SeaSurface>& state = seaSurfaces()[&world];
    if (!state) state = std::make_unique<SeaSurface>();
    return *state;
}

void dropSeaSurfaceState(const World& world) {
    auto found = seaSurfaces().find(&world);
    if (found == seaSurfaces().end()) return;
    // The mesh is released before the erase destroys the state that holds it.
    found->second->mesh.release();
    seaSurfaces().erase(found);
}

void drawSea(World& world, Renderer& renderer, const glm::vec3& eye) {
    SeaSurface& sea = seaSurfaceState(world);
    // Cleared even away from the sea, so that the boxes of an earlier frame are not drawn again.
    sea.instances.clear();
    if (world.water.openSea && !world.scenario.menuScene) {
        // One huge box turned inside out: the dark deep below the surface.
        const Water& water = world.water;
        const bool under = eye.y < water.level;
        const glm::vec3 centre = under ? eye : glm::vec3(eye.x, water.level - 80.5f, eye.z);
        // Three negative factors mirror the box and reverse its winding, so its inner faces count
        // as front faces. Above water it is flatter and hangs below the surface.
        const glm::vec3 scale = under ? glm::vec3(-300.0f) : glm::vec3(-300.0f, -160.0f, -300.0f);
        sea.instances.push_back(ModelInstance{glm::scale(glm::translate(glm::mat4(1.0f), centre), scale), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)});
        appendLeviathanBoxes(leviathanState(world), eye, world.time.clock, sea.instances);
    }
    if (renderer.cubeVbo == 0) return;  // no GL context (headless runs)
    // The mesh is created once, on the first draw with a context; later frames only replace its
    // instances.
    if (sea.mesh.vao == 0) sea.mesh.create(renderer.cubeVbo, renderer.cubeIbo);
    sea.mesh.setInstances(sea.instances.data(), int32_t(sea.instances.size()));
    renderer.drawInstanced(sea.mesh);
}

// Returns true only when `points` was refilled; on false the caller's earlier grid still holds.
bool rebuildSeaGrid(SeaSurface& sea, const glm::vec3& eye, std::vector<glm::vec2>& points) {
    if (std::max(std::abs(eye.x - sea.gridCentre.x), std::abs(eye.z - sea.gridCentre.y)) < 3.0f) return false;
    // The centre snaps to multiples of 4 m, so the fine vertices keep their world positions and
    // the waves do not swim along with the eye. At x = 9 it is 8; at x = 11 the distance reaches 3
    // and it moves to 12. Snapping is off by at most 2 m, which leaves a margin before the next
    // rebuild.
    sea.gridCentre = glm::vec2(4.0f * std::floor(eye.x / 4.0f + 0.5f), 4.0f * std::floor(eye.z / 4.0f + 0.5f));
    points.clear();
    if (points.capacity() < kSeaGridReserve) points.reserve(kSeaGridReserve);
    // The rings share the borders at 16 m and 64 m, each skipping the square the finer one fills.
    // Together they make 33280 cells, or 199680 points.
    addGridRing(sea.gridCentre, 0.0f, 16.0f, 0.25f, points);
    addGridRing(sea.gridCentre, 16.0f, 64.0f, 1.0f, points);
    addGridRing(sea.gridCentre, 64.0f, 320.0f, 16.0f, points);
    return true;
}

void applyUnderwaterFog(World& world, Renderer& renderer, const glm::vec3& eye) {
    const Water& water = world.water;
    if (!water.openSea || world.scenario.menuScene) {
        // Zeroes clear what an earlier sea frame left in the renderer.
        renderer.sea = glm::vec4(0.0f);
        renderer.seaColor = glm::vec3(0.0f);
        return;
    }
    const float day = std::max(world.scenario.environment.daylight(), 0.1f);
    // The blood share saturates once bloodAt reaches about 0.77; `e` is the share of clear water
    // in the mixes below.
    const float b = std::clamp(1.3f * water.bloodAt(eye), 0.0f, 1.0f);
    const float e = 1.0f - b;
    float under = 0.0f;
    if (eye.y < water.level) {
        // Blue-green water turning red with blood, darker with depth and at night.
        const float depthDim = std::max(std::exp(-0.04f * (water.level - eye.y)), 0.1f);
        // Under water the night is kept brighter than the 0.1 floor used for the surface colour.
        const float f = std::max(day, 0.24f);
        const glm::vec3 base = f * depthDim * glm::vec3(0.07f * e + 0.34f * b, 0.27f * e + 0.03f * b, 0.36f * e + 0.03f * b);
        // The player's own light: the submarine's lamps, or half as much from the flashlight.
        const bool inSubmarine = world.aboardSubmarine();
        const PlayerState& player = world.player;
        const bool on = inSubmarine ? submarineLightsVisible(world) : player.flashlightOn && !player.dead;
        SeaSurface& sea = seaSurfaceState(world);
        // The light fades by 12 % of the remaining gap per call, so switching it on or off is
        // gradual. Above water the value rests.
        sea.underwaterLight += ((on ? 1.0f : 0.0f) - sea.underwaterLight) * 0.12f;
        const float light = inSubmarine ? sea.underwaterLight : 0.5f * sea.underwaterLight;
        renderer.env.fogColor = base + light * glm::vec3(0.034f * e + 0.12f * b, 0.125f * e + 0.015f * b, 0.16f * e + 0.015f * b);
        renderer.env.fogDensity = 0.04f;
        under = 1.0f;
    }
    // The last component tells whether the eye is under water; fog colour and density are changed
    // only in that case.
    renderer.sea = glm::vec4(water.level, 1.0f, 0.075f, under);
    renderer.seaColor = day * glm::vec3(0.006f, 0.052f, 0.096f);
}
