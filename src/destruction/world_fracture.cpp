// Fracture into fragments: how buildings come apart.
//
// A set of terrain cells is broken into irregular pieces around random seeds
// (every cell goes to its nearest seed, which gives chunky, convex pieces of
// similar size), and each piece falls or flies as a dynamic voxel object that
// crushes what it lands on. Pieces of one or two cells, and every piece once the
// World holds too many objects, crumble into debris chunks instead. Without a
// blast the fracture is a collapse: it rumbles, shakes the camera, raises a dust
// cloud and is heard 30 m around. The terrain's chunks are rebuilt once, after
// every piece is out.
#include "audio/Audio.h"
#include "destruction/TerrainFragments.h"
#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr float kFragmentFriction = 0.9f;
constexpr float kFragmentAngularDamping = 0.25f;
constexpr float kCrumbleChance = 0.6f;
constexpr float kCrowdedCrumbleChance = 0.1f;
constexpr float kNoiseRadius = 30.0f;

// The seed nearest to a cell; the lower index on a tie.
size_t nearestSeed(const std::vector<glm::vec3>& seeds, const glm::ivec3& cell) {
    const glm::vec3 p(cell);
    size_t best = 0;
    float bestDistance = 0.0f;
    for (size_t s = 0; s < seeds.size(); ++s) {
        const glm::vec3 d = p - seeds[s];
        const float distance = glm::dot(d, d);
        if (s == 0 || distance < bestDistance) {
            best = s;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace

// ---------------------------------------------------------------------------
// Pure rules
// ---------------------------------------------------------------------------
CollapseEffect collapseEffect(int cells, float eyeDistance) {
    CollapseEffect effect;
    const float a = std::clamp(float(cells) / 1500.0f, 0.0f, 1.0f);
    effect.sound = cells < 61 ? Sfx::rubble_hit : Sfx::collapse;
    effect.volume = a * 0.45f + 0.55f;
    effect.shake = std::clamp((a + 0.25f) * (1.0f - eyeDistance / 40.0f), 0.0f, 1.2f);
    effect.dust = std::min(cells / 12 + 20, 260);
    return effect;
}

void markTerrainFragment(VoxelObject& object, bool playerCaused) {
    object.loosePiece = true;
    object.crushes = true;
    object.playerCaused = playerCaused;
    object.crushCooldown = kFragmentFirstCooldown;
}

// ---------------------------------------------------------------------------
// The fracture
// ---------------------------------------------------------------------------
void World::fractureCells(VoxelList cells, int cellsPerFragment, std::optional<glm::vec3> blast, float strength,
                          bool playerCaused, int fragmentCap) {
    std::erase_if(cells, [&](const glm::ivec3& c) {
        const uint8_t m = terrain.cellAt(c.x, c.y, c.z);
        return m == MatEmpty || m == MatBedrock;
    });
    const int n = int(cells.size());
    if (n == 0) return;

    uint64_t& random = rng();
    const int k = fragmentCount(n, cellsPerFragment, fragmentCap);
    std::vector<glm::vec3> seeds(static_cast<size_t>(k));
    for (glm::vec3& seed : seeds)
        seed = glm::vec3(cells[size_t(rngMod(random, uint32_t(n)))]) + randomUnitVector(random) * 0.5f;

    std::vector<VoxelList> groups(static_cast<size_t>(k));
    for (const glm::ivec3& c : cells) groups[nearestSeed(seeds, c)].push_back(c);

    glm::vec3 centroid(0.0f);
    for (const glm::ivec3& c : cells) centroid += terrain.voxelCenter(c);
    centroid /= float(n);

    const bool crowded = objects.size() > kCrumbleObjectLimit;
    const float e = terrain.voxelSize;
    for (VoxelList& group : groups) {
        if (group.empty()) continue;

        if (int(group.size()) <= kDebrisPieceVoxels || crowded) {
            for (const glm::ivec3& c : group) {
                const bool valid = terrain.isCellValid(c.x, c.y, c.z);
                const uint8_t material = valid ? terrain.cellAt(c.x, c.y, c.z) : uint8_t(MatEmpty);
                const glm::vec3 at = terrain.voxelCenter(c);
                glm::vec3 velocity;
                if (blast) {
                    const glm::vec3 away = at + randomUnitVector(random) * 0.2f - *blast;
                    const float length = glm::length(away);
                    const glm::vec3 direction = length > 1e-6f ? away / length : glm::vec3(0.0f, 1.0f, 0.0f);
                    velocity = direction * strength * (0.5f + rngFloat(random) * 0.7f);
                } else {
                    velocity = randomUnitVector(random) * 0.6f;
                }
                if (rngFloat(random) < (crowded ? kCrowdedCrumbleChance : kCrumbleChance))
                    particles.spawnDebris(at, velocity, terrain.voxelColor(c, material), 0.45f * e, false);
                if (!valid) continue;
                terrain.voxels[size_t(terrain.cellIndex(c.x, c.y, c.z))] = MatEmpty;
                terrain.markDirty(c, material != MatEmpty);
            }
            continue;
        }

        VoxelObjectPtr object = makeVoxelObject();
        if (!object) continue;
        glm::vec3 centre(0.0f);
        terrain.extractVoxels(group, object->model, centre);
        if (object->model.countSolid() == 0) continue;
        markTerrainFragment(*object, playerCaused);
        VoxelObject* added = addTerrainPiece(std::move(object), centre,
                                             PieceBody{kFragmentDensity, kFragmentFriction, kFragmentAngularDamping});
        if (added == nullptr) continue;

        glm::vec3 velocity;
        if (blast) {
            const glm::vec3 d = (centre - *blast) + randomUnitVector(random) * 0.3f + glm::vec3(0.0f, 0.15f, 0.0f);
            const float s = glm::length(centre - *blast);
            const float length = glm::length(d);
            const glm::vec3 direction = length > 1e-6f ? d / length : glm::vec3(0.0f, 1.0f, 0.0f);
            velocity = direction * strength * blastSpeedFactor(s) * (0.6f + rngFloat(random) * 0.5f);
        } else {
            const float vx = rngFloat(random) * 0.6f - 0.3f;
            const float vy = rngFloat(random) * 0.8f - 0.8f;
            const float vz = rngFloat(random) * 0.6f - 0.3f;
            velocity = glm::vec3(vx, vy, vz);  // the piece slumps down and slightly sideways
        }
        physics.setLinearVelocity(added->body, velocity);
        physics.setAngularVelocity(added->body, randomUnitVector(random) * (blast ? 4.0f : 0.8f));
    }

    terrain.rebuildChangedChunks(physics);
    if (blast) return;

    // A collapse: rumble, shake, dust and noise.
    const CollapseEffect effect = collapseEffect(n, glm::length(centroid - eyePosition()));
    if (audio) audio->play(effect.sound, centroid, effect.volume, 0.1f, 1.0f);
    view.cameraShake = std::max(view.cameraShake, effect.shake);
    for (int i = 0; i < effect.dust; ++i) {
        const glm::ivec3& c = cells[size_t(rngMod(random, uint32_t(n)))];
        const glm::vec3 at = terrain.voxelCenter(c) + randomUnitVector(random) * 0.3f;
        const glm::vec3 velocity =
            randomUnitVector(random) * (0.3f + rngFloat(random) * 1.3f) + glm::vec3(0.0f, rngFloat(random) * 0.8f, 0.0f);
        const float g = 0.5f + rngFloat(random) * 0.16f;
        const float size = 0.08f + rngFloat(random) * 0.12f;
        const float life = 2.5f + rngFloat(random) * 2.5f;
        particles.spawnParticle(at, velocity, g * glm::vec3(1.0f, 0.95f, 0.86f), size, false, -0.04f, false, life);
    }
    emitNoise(centroid, kNoiseRadius);
}
