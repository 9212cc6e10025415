// The meteor shower: for 18 s glowing rocks fall around the player from one side
// of the sky; each blasts a crater where it strikes, big ones leave a burning
// pool, and a smouldering meteorite stays stuck in the ground. Frame update.
#include <algorithm>
#include <cmath>

#include "audio/Audio.h"
#include "destruction/Disasters.h"
#include "voxel/Random.h"
#include "voxel/VoxelModel.h"
#include "world/World.h"

namespace {

constexpr uint8_t kStone = 13;

float u() { return rngFloat(rng()); }

}  // namespace

void buildMeteorModel(VoxelModel& model, uint32_t seed) {
    model.voxelSize = 0.06f;
    model.init(12, 12, 12);
    const uint32_t s = seed * 2654435761u;
    const uint32_t s2 = (seed + 1u) * 2654435761u;
    for (int z = 0; z < 12; ++z) {
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 12; ++x) {
                const float dx = float(x) - 5.5f, dy = 1.2f * (float(y) - 5.5f), dz = float(z) - 5.5f;
                const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
                uint32_t c = (uint32_t(y / 2) * 19349663u) ^ (uint32_t(x / 2) * 73856093u) ^ s ^
                             (uint32_t(z / 2) * 83492791u);
                c = (c ^ (c >> 13)) * 1540483477u;
                const float h = float((c ^ (c >> 15)) & 0xFFFFu);
                if (d > 5.2f + 1.4f * h / 65535.0f) continue;
                uint32_t e = s2 ^ (uint32_t(z) * 83492791u) ^ (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u);
                e = (e ^ (e >> 13)) * 1540483477u;
                const float f = float((e ^ (e >> 15)) & 0xFFFFu) / 65535.0f;
                glm::vec3 colour;
                if (f > 0.8f) {
                    colour = glm::vec3(1.0f, 0.45f + 0.3f * f, 0.05f);
                } else {
                    const float g = 0.7f + 0.6f * f;
                    colour = glm::vec3(0.1f * g, 0.09f * g, 0.08f * g);
                }
                model.setVoxel(x, y, z, kStone, colour);
            }
        }
    }
}

bool World::startMeteorShower() {
    MeteorShower& m = disasters.meteors;
    if (m.timer > 0.0f || scenario.menuScene) return false;
    m.timer = kMeteorShowerTime;
    m.spawnTimer = 1.0f;
    m.bearing = u() * 6.2831f;
    showMessage("¡LLUVIA DE METEORITOS!", glm::vec3(1.0f, 0.55f, 0.2f), 1.3f);
    return true;
}

bool World::meteorShowerActive() const {
    return disasters.meteors.timer > 0.0f || !disasters.meteors.meteors.empty();
}

void World::updateMeteors(float h) {
    MeteorShower& m = disasters.meteors;
    if (m.timer > 0.0f) {
        m.timer -= h;
        if (m.timer <= 0.0f && !player.dead) addStat("catastrofes", nullptr);
        m.spawnTimer -= h;
        if (m.spawnTimer <= 0.0f) {
            m.spawnTimer = 0.4f + 0.9f * u();
            const glm::vec3 p = playerPosition();
            const float a = u() * 6.2831f;
            const float near = u();
            const float length = u() < 0.3f ? 4.0f + 6.0f * near : 10.0f + 24.0f * near;
            const float half = scenario.halfMapSize;
            glm::vec3 target;
            target.x = std::clamp(p.x + std::cos(a) * length, -half, half);
            target.z = std::clamp(p.z + std::sin(a) * length, -half, half);
            target.y = terrain.heightAt(target.x, target.z);
            const glm::vec3 start =
                target + glm::vec3(std::sin(m.bearing) * 45.0f, 70.0f, std::cos(m.bearing) * 45.0f) +
                6.0f * randomUnitVector();
            Meteor meteor;
            meteor.position = start;
            meteor.velocity = glm::normalize(target - start) * (38.0f + 10.0f * u());
            meteor.size = 0.6f + 0.8f * u();
            meteor.spin = u() * 6.28f;
            m.meteors.push_back(meteor);
            if (audio) audio->play(Sfx::meteor_whoosh, target, 1.0f, 0.1f, 1.0f);
        }
    }

    for (size_t i = 0; i < m.meteors.size();) {
        Meteor& meteor = m.meteors[i];
        const glm::vec3 step = meteor.velocity * h;
        const float length = glm::length(step);
        const glm::vec3 n = length > 0.0f ? step / length : glm::vec3(0.0f, -1.0f, 0.0f);
        meteor.spin += 5.0f * h;
        for (int e = 0; e < 3; ++e) {
            const float life = 0.2f + 0.25f * u();
            const float size = (0.1f + 0.1f * u()) * meteor.size;
            const glm::vec3 velocity = randomUnitVector() - 3.0f * n;
            const glm::vec3 at = meteor.position - (1.2f * u()) * n + randomUnitVector() * 0.3f * meteor.size;
            particles.spawnEmber(at, velocity, size, life);
        }
        {
            const glm::vec3 velocity = randomUnitVector() * 0.5f;
            const float size = (0.15f + 0.15f * u()) * meteor.size;
            const float life = 1.5f + 1.5f * u();
            particles.spawnParticle(meteor.position - 1.5f * n, velocity, glm::vec3(0.18f), size, false, -0.1f, false,
                                    life);
        }
        effects.frameLights.push_back(PointLight{meteor.position, glm::vec3(4.0f, 2.0f, 0.6f), 12.0f});

        RayHit hit;
        const bool rayHit = length > 0.0f && physics.rayCast(meteor.position, n, length, hit, BodyFilter{}, 7u);
        const bool underground =
            meteor.position.y < terrain.heightAt(meteor.position.x, meteor.position.z) - 0.5f;
        if (!rayHit && !underground) {
            meteor.position += step;
            ++i;
            continue;
        }
        const glm::vec3 impact = rayHit ? hit.point - 0.2f * n : meteor.position;
        const float size = meteor.size;
        m.meteors[i] = m.meteors.back();
        m.meteors.pop_back();
        meteorImpact(impact, size);
    }

    for (size_t i = 0; i < m.rocks.size();) {
        SmoulderingRock& rock = m.rocks[i];
        rock.timeLeft -= h;
        if (rock.timeLeft <= 0.0f || rock.object == nullptr || rock.object->destroyed) {
            m.rocks[i] = m.rocks.back();
            m.rocks.pop_back();
            continue;
        }
        const float k = rock.timeLeft / kSmoulderTime;
        const glm::vec3 c = physics.bodyPosition(rock.object->body);
        if (randomChance(rng(), h * 12.0f * k)) {
            const glm::vec3 at = c + randomUnitVector() * 0.3f + glm::vec3(0.0f, 0.3f, 0.0f);
            const glm::vec3 velocity(0.0f, 0.5f + 0.7f * u(), 0.0f);
            const float size = 0.1f + 0.15f * u();
            particles.spawnParticle(at, velocity, glm::vec3(0.25f), size, false, -0.15f, false, 2.0f + 1.5f * u());
        }
        if (randomChance(rng(), h * 4.0f * k)) {
            const glm::vec3 at = c + randomUnitVector() * 0.3f;
            const glm::vec3 velocity(0.0f, 0.5f + 0.5f * u(), 0.0f);
            const float size = 0.05f + 0.05f * u();
            particles.spawnEmber(at, velocity, size, 0.2f + 0.2f * u());
        }
        effects.frameLights.push_back(
            PointLight{c + glm::vec3(0.0f, 0.4f, 0.0f), glm::vec3(2.0f * k, 0.8f * k, 0.2f * k), 5.0f});
        ++i;
    }
}

VoxelObject* World::meteorImpact(const glm::vec3& impact, float size) {
    MeteorShower& m = disasters.meteors;
    explode(impact, size + 1.0f, true, 1.0f);
    if (size > 1.0f) breakMolotov(impact);
    view.cameraShake = std::max(view.cameraShake, meteorShake(glm::distance(playerPosition(), impact)));
    m.impacts += 1;

    VoxelObjectPtr rock = makeVoxelObject();
    if (!rock) return nullptr;
    buildMeteorModel(rock->model, uint32_t(rngStep(rng()) >> 16) % 10000u);
    rock->destructible = false;
    rock->loosePiece = true;
    if (size > 1.1f) rock->model.voxelSize *= size;
    const VoxelModel& model = rock->model;
    const glm::vec3 half = glm::vec3(model.nx, model.ny, model.nz) * model.voxelSize * 0.5f;
    const float ground = terrain.groundBelow(impact + glm::vec3(0.0f, 1.0f, 0.0f));
    BodySpec spec;
    spec.shape = makeBoxShape(half);
    spec.halfExtents = half;
    spec.position = glm::vec3(impact.x, ground + 0.6f * half.y, impact.z);
    spec.motionType = Motion::Static;
    spec.layer = Layers::NON_MOVING;
    VoxelObject* added = addObject(std::move(rock), spec);
    if (added != nullptr) m.rocks.push_back(SmoulderingRock{added, kSmoulderTime});
    return added;
}
