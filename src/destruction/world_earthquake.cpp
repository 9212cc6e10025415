// The earthquake: 14 s of shaking that kicks loose objects and cars about,
// knocks people down, bursts window panes, sets off car alarms, raises dust and,
// in three stages, cuts the terrain's load capacity and queues the whole map for
// a structural re-check, so weak buildings give way. Fixed sub-step.
#include <algorithm>
#include <cmath>

#include "audio/Audio.h"
#include "destruction/Disasters.h"
#include "destruction/QuakeRegion.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr int32_t kWholeMap = 1048576;
// On a streamed map a stage re-checks the columns around the player only: the
// resident ring alone is tens of millions of cells, more than an analysis fits.
constexpr int32_t kStreamedQuakeColumns = 4;

float u() { return rngFloat(rng()); }

}  // namespace

StructureRegion quakeStageRegion(const Terrain& terrain) {
    StructureRegion region{glm::ivec3(0), glm::ivec3(kWholeMap), 0.05f, false, 0.0f};
    if (terrain.streamed) {
        // The ring is centred on the player's column (its lowest corner is n / 2
        // columns before it); the box is the 4 x 4 columns around that column.
        const int32_t cx = terrain.ringMinColumnX + terrain.ringColumns / 2;
        const int32_t cz = terrain.ringMinColumnZ + terrain.ringColumns / 2;
        const int32_t half = std::min(kStreamedQuakeColumns / 2, terrain.ringColumns / 2);
        region.min = glm::ivec3((cx - half) * kChunkSize, 0, (cz - half) * kChunkSize);
        region.max = glm::ivec3((cx + std::max(half, 1)) * kChunkSize - 1, kWholeMap, (cz + std::max(half, 1)) * kChunkSize - 1);
        region.min = glm::max(region.min, glm::ivec3(0));
    }
    return region;
}

bool World::startEarthquake() {
    Earthquake& q = disasters.quake;
    if (q.active || scenario.menuScene) return false;
    q = Earthquake{};
    q.active = true;
    q.duration = kQuakeDuration;
    showMessage("¡TERREMOTO!", glm::vec3(0.85f, 0.7f, 0.5f), 1.3f);
    return true;
}

void World::updateEarthquake(float dt) {
    Earthquake& q = disasters.quake;
    if (!q.active) return;
    q.elapsed += dt;
    q.intensity = quakeIntensity(q.elapsed, q.duration);
    const float base = options.terrainLoadCapacity;
    if (q.elapsed >= q.duration) {
        terrain.loadCapacityFactor = base;
        q = Earthquake{};
        if (!player.dead) addStat("catastrofes", nullptr);
        if (audio) audio->setLoop(Sfx::earthquake, false, 1.0f, 1.0f);
        return;
    }
    const float k = q.intensity;
    view.cameraShake = std::max(view.cameraShake, 0.15f + 0.4f * k);
    if (audio) audio->setLoop(Sfx::earthquake, true, 0.3f + 0.7f * k, 1.0f);

    if (q.stage < 3 && q.elapsed >= kQuakeStageTimes[size_t(q.stage)]) {
        terrain.loadCapacityFactor = base * kQuakeStageFactors[size_t(q.stage)];
        structures.structureQueue.push_back(quakeStageRegion(terrain));
        q.stage += 1;
        if (audio) audio->play(Sfx::struct_creak, std::nullopt, 0.9f, 0.1f, 1.0f);
    }

    q.kickTimer -= dt;
    if (q.kickTimer <= 0.0f) {
        q.kickTimer = 0.08f + 0.1f * u();
        glm::vec3 shake;
        shake.z = 2.0f * u() - 1.0f;
        shake.y = 0.3f + 0.7f * u();
        shake.x = 2.0f * u() - 1.0f;
        for (const VoxelObjectPtr& o : objects) {
            if (!o || o->destroyed || o->isStatic || o->gunshipBody || !isDynamicBody(o->body)) continue;
            const glm::vec3 at = physics.bodyPosition(o->body);
            if (!o->vehicleBody && at.y > terrain.heightAt(at.x, at.z) + 0.6f) continue;
            const float kick = o->vehicleBody ? 1.2f : 2.2f;
            const glm::vec3 r = randomUnitVector();
            physics.setLinearVelocity(o->body, physics.linearVelocity(o->body) + (shake + 0.5f * r) * kick * k);
            physics.addAngularImpulse(o->body, randomUnitVector() * 0.3f * k);
        }
        player.pitch += (0.03f * u() - 0.015f) * k;
        player.yaw += (0.03f * u() - 0.015f) * k;
    }

    for (const PersonPtr& person : people.list) {
        if (!person || person->dead || !person->hasAnyPart()) continue;
        if (randomChance(rng(), dt * 0.25f * k)) person->addStun(*this, 2.5f);
    }

    if (k > 0.5f) {
        for (size_t i = 0; i < objects.size(); ++i) {
            VoxelObject* o = objects[i].get();
            if (!o || o->destroyed || !o->glassPane) continue;
            if (!randomChance(rng(), dt * 0.12f * k)) continue;
            glm::vec3 direction = randomUnitVector();
            direction.y -= 0.5f;
            shatterObject(*o, physics.bodyPosition(o->body), glm::normalize(direction));
        }
        for (const auto& vehicle : vehicles) {
            if (!vehicle || vehicle->destroyed || vehicleAlarmRunning(*vehicle)) continue;
            if (randomChance(rng(), dt * 0.2f * k)) damageVehicle(*vehicle, 0.01f);
        }
    }

    const glm::vec3 p = playerPosition();
    for (int i = 0; i < 3; ++i) {
        const float x = p.x + (u() - 0.5f) * 30.0f;
        const float z = p.z + (u() - 0.5f) * 30.0f;
        const glm::vec3 at(x, terrain.heightAt(x, z) + 0.05f, z);
        const glm::vec3 velocity(0.6f * u() - 0.3f, 0.3f + 0.7f * u(), 0.6f * u() - 0.3f);
        const glm::vec3 colour = (0.8f + 0.3f * u()) * glm::vec3(0.55f, 0.5f, 0.42f);
        const float size = 0.05f + 0.09f * u();
        particles.spawnParticle(at, velocity, colour, size, false, -0.1f, false, 1.0f + u());
    }
    if (q.elapsed < 1.0f) scareBirds(p, 200.0f);
}
