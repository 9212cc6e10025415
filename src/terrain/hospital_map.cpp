// The abandoned hospital (map kind 12): the CQB building with its doors and
// panes, furnished afterwards with gurneys under blood-stained sheets, drip
// stands, blood pools and trails, a patient in some rooms when no wave mode runs,
// and darkness: each ceiling light stays on with probability 0.45 only.
//
// Everything here draws from the global generator; the entrance room (room 0)
// stays empty.
#include <cmath>
#include <cstdio>

#include <glm/gtc/quaternion.hpp>

#include "terrain/IndoorMaps.h"
#include "terrain/MapBuild.h"
#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

const glm::vec3 kGurneyMetal{0.75f, 0.77f, 0.8f};
const glm::vec3 kBloodStain{0.45f, 0.02f, 0.02f};
const glm::vec3 kSheetBlue{0.55f, 0.72f, 0.78f};
const glm::vec3 kSheetWhite{0.85f, 0.86f, 0.84f};
const glm::vec3 kPillow{0.93f, 0.93f, 0.93f};
const glm::vec3 kStandMetal{0.7f, 0.72f, 0.75f};
const glm::vec3 kDripBag{0.8f, 0.2f, 0.18f};
const glm::vec3 kPoolColour{0.4f, 0.02f, 0.02f};
const glm::vec3 kUp{0.0f, 1.0f, 0.0f};
constexpr uint32_t kStainKeyOffset = 1401181143u;
constexpr float kWallGap = 1.2f;  // gurneys stand this far from the west or south wall

BodySpec furnitureSpec(const VoxelModel& model, const glm::vec3& centre, float mass) {
    return propBodySpec(model, centre, true, mass);
}

}  // namespace

void buildGurneyModel(VoxelModel& model, uint32_t seed) {
    model.voxelSize = 0.05f;
    model.init(18, 12, 40);
    const uint32_t key = seedKey(seed);
    for (int i = 0; i < 40; ++i) {
        for (int j = 0; j < 18; ++j) {
            // Frame: four legs at the corners, the deck at layer 5 elsewhere.
            const bool post = (j <= 1 || j >= 16) && (i <= 1 || i >= 38);
            for (int y = post ? 0 : 5; y <= 5; ++y)
                model.setVoxel(j, y, i, MatMetal, kGurneyMetal * (0.9f + 0.1f * voxelHash(j, y, i, key)));
            // Mattress with blood soaked through in blocks of 3 x 3.
            for (int y = 6; y <= 7; ++y) {
                glm::vec3 colour = (y == 7 && i < 30) ? kSheetBlue : kSheetWhite;
                if (voxelHash(j / 3, y, i / 3, key + kStainKeyOffset) > 0.78f)
                    colour = kBloodStain * (0.8f + 0.4f * voxelHash(j, y, i, key));
                model.setVoxel(j, y, i, MatCloth, colour);
            }
            if (i >= 33 && i <= 38 && j >= 3 && j <= 14) model.setVoxel(j, 8, i, MatCloth, kPillow);
            if (i == 39) {
                for (int y = 6; y <= 11; ++y)
                    if (j <= 1 || j >= 16 || y == 11 || j % 4 == 0) model.setVoxel(j, y, i, MatMetal, kGurneyMetal);
            }
        }
    }
}

void buildDripStandModel(VoxelModel& model) {
    model.voxelSize = 0.04f;
    model.init(8, 46, 8);
    for (int k = 0; k < 8; ++k) {
        model.setVoxel(k, 0, 3, MatMetal, kStandMetal);
        model.setVoxel(3, 0, k, MatMetal, kStandMetal);
    }
    for (int y = 1; y <= 43; ++y) model.setVoxel(3, y, 3, MatMetal, kStandMetal);
    for (int x = 1; x <= 6; ++x) model.setVoxel(x, 44, 3, MatMetal, kStandMetal);
    for (int x = 5; x <= 6; ++x)
        for (int y = 34; y <= 41; ++y)
            for (int z = 2; z <= 4; ++z) model.setVoxel(x, y, z, MatCloth, kDripBag);
}

void World::furnishHospital() {
    const RoomLayout& layout = indoor.roomLayout;
    const float f = layout.floorY;
    int gurneys = 0;
    for (size_t r = 1; r < layout.rooms.size(); ++r) {
        const RoomRect& room = layout.rooms[r];
        const float w = room.x1 - room.x0, d = room.z1 - room.z0;
        const bool alongX = d < w;

        // Gurneys in a row along the longer side, each maybe with a drip stand.
        const int count = w * d > 30.0f ? 2 : 1;
        for (int g = 0; g < count; ++g) {
            const float t = float(g + 1) / float(count + 1);
            VoxelObjectPtr gurney = makeVoxelObject();
            if (!gurney) continue;
            buildGurneyModel(gurney->model, rngMod(rng(), 100000u));
            const float half = float(gurney->model.ny) * gurney->model.voxelSize * 0.5f;
            const glm::vec3 at = alongX ? glm::vec3(room.x0 + t * w, f + half + 0.01f, room.z0 + kWallGap)
                                        : glm::vec3(room.x0 + kWallGap, f + half + 0.01f, room.z0 + t * d);
            const float yaw = (alongX ? 1.5708f : 0.0f) + 0.3f * rngFloat(rng()) - 0.15f;
            BodySpec spec = furnitureSpec(gurney->model, at, 60.0f);
            spec.rotation = glm::angleAxis(yaw, kUp);
            addObject(std::move(gurney), spec);
            ++gurneys;

            if (rngFloat(rng()) >= 0.6f) continue;
            VoxelObjectPtr stand = makeVoxelObject();
            if (!stand) continue;
            buildDripStandModel(stand->model);
            const float standHalf = float(stand->model.ny) * stand->model.voxelSize * 0.5f;
            const glm::vec2 beside = alongX ? glm::vec2(0.75f, 0.3f) : glm::vec2(0.3f, 0.75f);
            BodySpec standSpec = furnitureSpec(stand->model, {at.x + beside.x, f + standHalf + 0.01f, at.z + beside.y}, 4.0f);
            addObject(std::move(stand), standSpec);
        }

        // Blood pools, each with four splats around it.
        const uint32_t pools = rngMod(rng(), 5u) + 2u;
        for (uint32_t k = 0; k < pools; ++k) {
            const float r1 = rngFloat(rng()), r2 = rngFloat(rng()), r3 = rngFloat(rng());
            const glm::vec3 p{room.x0 + 0.4f + r2 * (w - 0.8f), f + 0.01f, room.z0 + 0.4f + r1 * (d - 0.8f)};
            depositBlood(p, 0.3f + 0.9f * r3, kPoolColour);
            for (int s = 0; s < 4; ++s) {
                const float s1 = rngFloat(rng()), s2 = rngFloat(rng()), s3 = rngFloat(rng());
                addSplat({p.x - 0.6f + 1.2f * s3, p.y, p.z - 0.6f + 1.2f * s2}, kUp, 0.08f + 0.12f * s1, std::nullopt);
            }
        }

        // Sometimes a trail of drops across the floor.
        if (rngFloat(rng()) < 0.4f) {
            const float a1 = rngFloat(rng()), a2 = rngFloat(rng()), a3 = rngFloat(rng()), a4 = rngFloat(rng());
            const glm::vec3 from{room.x0 + 0.5f + a2 * (w - 1.0f), f + 0.01f, room.z0 + 0.5f + a1 * (d - 1.0f)};
            const glm::vec3 dir = glm::normalize(glm::vec3(2.0f * a4 - 1.0f + 0.001f, 0.001f, 2.0f * a3 - 1.0f + 0.001f));
            for (int k = 0; k < 14; ++k) {
                const float s1 = rngFloat(rng()), s2 = rngFloat(rng()), s3 = rngFloat(rng());
                const glm::vec3 drop = from + 0.18f * float(k) * dir;
                addSplat(drop + glm::vec3(0.1f * s3 - 0.05f, 0.0f, 0.1f * s2 - 0.05f), kUp, 0.1f + 0.06f * s1, std::nullopt);
            }
        }

        // A patient, unless the wave mode brings its own.
        if (!waveGameActive() && rngFloat(rng()) < 0.5f)
            spawnPatient({0.5f * (room.x0 + room.x1), f, 0.5f * (room.z0 + room.z1)});
    }

    for (const std::unique_ptr<RoomLight>& light : indoor.roomLights) light->on = rngFloat(rng()) < 0.45f;
    std::printf("Hospital: %d camillas en %d habitaciones\n", gurneys, int(layout.rooms.size()));
}
