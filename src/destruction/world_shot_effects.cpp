// What every bullet shows and sounds where it strikes a surface, terrain or
// object: the impact effect of the surface's kind, the bullet-hole decals, the
// impact sound, a flash of light off metal and, at a grazing angle off stone or
// metal, a ricochet that whines away in three bright sparks. The shot code calls
// `World::shotSurfaceEffect` once per impact; next to a body it asks for the
// reduced form (decals, three chips, a short sound).
//
// Every sound is skipped without a sound engine; every visual still happens.
#include <cmath>

#include "audio/Audio.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr uint8_t kLeaves = 23;

// The impact sound of a surface kind and its volume.
struct ImpactSound {
    Sfx sound = Sfx::imp_dirt;
    float volume = 0.75f;
};

ImpactSound impactSound(uint32_t kind, uint8_t material) {
    switch (kind) {
        case SurfaceKind::Stone: return {Sfx::imp_concrete, 0.8f};
        case SurfaceKind::Metal: return {Sfx::imp_metal, 0.8f};
        case SurfaceKind::Wood: return {Sfx::imp_wood, 0.75f};
        case SurfaceKind::Glass: return {Sfx::imp_glass, 0.6f};
        default: return {Sfx::imp_dirt, material == kLeaves ? 0.3f : 0.75f};
    }
}

}  // namespace

float ricochetChance(const glm::vec3& direction, const glm::vec3& normal, uint32_t kind) {
    if (kind != SurfaceKind::Stone && kind != SurfaceKind::Metal) return 0.0f;
    const float g = 1.0f - std::fabs(glm::dot(direction, normal));
    return g * g * 0.45f + (kind == SurfaceKind::Metal ? 0.18f : 0.06f);
}

void World::shotSurfaceEffect(const glm::vec3& point, const glm::vec3& normal, const glm::vec3& direction,
                              uint8_t material, const glm::vec3& colour, float intensity, bool decal, bool reduced) {
    FxRng& state = fxRng();  // looks only; whether a ricochet whines is drawn on the game's generator
    const uint32_t kind = surfaceKindOfMaterial(material);

    // The hole: a dark decal with a darker centre (glass keeps none).
    const auto bulletHole = [&] {
        if (!decal || kind == SurfaceKind::Glass) return;
        particles.addSplat(point, normal, 0.032f, colour * 0.55f);
        particles.addSplat(point + normal * 0.001f, normal, 0.016f, colour * 0.12f);
    };

    if (reduced) {
        bulletHole();
        for (int i = 0; i < 3; ++i) {
            const glm::vec3 velocity = randomUnitVector(state) * 0.6f + normal * (0.5f + rngFloat(state));
            const glm::vec3 chip = colour * (0.7f + 0.3f * rngFloat(state));
            particles.spawnParticle(point + normal * 0.02f, velocity, chip, 0.008f + 0.007f * rngFloat(state), false, 1.0f,
                                    false, 0.4f);
        }
        if (audio) {
            const Sfx sound = kind == SurfaceKind::Metal ? Sfx::imp_metal
                              : kind == SurfaceKind::Wood ? Sfx::imp_wood
                                                          : Sfx::imp_dirt;
            audio->play(sound, point, 0.45f, 0.12f, 1.0f);
        }
        return;
    }

    particles.spawnImpactEffect(point, normal, colour, kind, intensity);
    bulletHole();
    if (audio) {
        const ImpactSound s = impactSound(kind, material);
        audio->play(s.sound, point, s.volume, 0.12f, 1.0f);
    }
    if (kind == SurfaceKind::Metal) addLight(point + normal * 0.05f, glm::vec3(2.5f, 2.0f, 1.25f), 2.5f, 0.05f);

    // A ricochet along the mirrored ray.
    // Whether it whines stays on the game's generator: every hit makes this
    // draw, so its count never hangs on a looks-only draw.
    if (rngFloat(rng()) >= ricochetChance(direction, normal, kind)) return;
    if (audio) audio->play(Sfx::ricochet, point, 0.65f, 0.15f, 1.0f);
    const glm::vec3 mirrored = direction - 2.0f * glm::dot(direction, normal) * normal;
    const glm::vec3 away = glm::normalize(mirrored + randomUnitVector(state) * 0.25f);
    for (int i = 0; i < 3; ++i) {
        particles.spawnParticle(point + normal * 0.02f, away * (12.0f + 8.0f * rngFloat(state)), glm::vec3(1.0f, 0.85f, 0.5f),
                                0.006f, false, 0.3f, true, 0.12f);
    }
}
