// The user's options inside the World: `applySettings` copies them in whenever
// they change (main's apply step), also during play. Only a change of weapon
// skin or of the player's look rebuilds meshes.
#include <algorithm>

#include "app/localization.h"
#include "app/settings.h"
#include "world/World.h"

namespace {

constexpr float kGoreFactors[4] = {0.35f, 0.65f, 1.0f, 1.6f};
constexpr int kWeaponSkinCount = 12;

}  // namespace

// Budgets are truncated in single precision: 12000 x 0.65 gives 7799.
GoreBudget goreBudget(int gore) {
    const float factor = kGoreFactors[std::clamp(gore, 0, 3)];
    GoreBudget budget;
    budget.factor = factor;
    budget.debrisCap = int(900.0f * factor);
    budget.particleCap = int(12000.0f * factor);
    budget.stainCap = int(8000.0f * factor);
    return budget;
}

void World::applySettings(const Settings& settings) {
    setRobotSkin(settings.robotSkin);
    options.zombieCrowds = settings.zombies;
    options.realisticDamage = settings.damage == 1;
    options.immortal = settings.immortal;
    options.announcerOn = settings.announcer;
    options.shakeScale = std::clamp(settings.shake, 0.0f, 1.0f);
    setLanguage(resolveLanguage(settings.language));
    options.mutators = uint32_t(settings.mutators) & unlockedMutators();

    // A skin out of range or still locked falls back to the plain finish.
    int skin = settings.weaponSkin;
    if (skin < 0 || skin >= kWeaponSkinCount || (unlockedWeaponSkins() & (1u << skin)) == 0) skin = 0;
    if (skin != options.weaponSkin) {
        options.weaponSkin = skin;
        rebuildWeaponModels();
    }

    options.postFxEnabled = settings.postfx;
    options.wetEnabled = settings.wet;
    options.mouseSensitivity = settings.sensitivity;
    options.playerFov = settings.fov;
    options.shadowsOn = settings.shadows;

    options.gore = goreBudget(settings.gore);
    applyMutators();
    updatePlayerLook(settings);
}

// The scripts switch mutators on directly, without the unlock test of the options.
void World::setMutators(uint32_t mask) {
    options.mutators = mask;
    applyMutators();
}

// What the mutator bits make of gravity, blood and the buildings' strength.
void World::applyMutators() {
    const bool lowGravity = (options.mutators & Mutator::LowGravity) != 0;
    options.gravityScale = lowGravity ? 0.25f : 1.0f;
    if (physics.isInitialised()) physics.setGravity(glm::vec3(0.0f, -9.81f * options.gravityScale, 0.0f));
    options.rainbowBlood = (options.mutators & Mutator::RainbowBlood) != 0;
    options.bloodMultiplier = (options.mutators & Mutator::EndlessBlood) != 0 ? 3.0f : 1.0f;
    options.terrainLoadCapacity = (options.mutators & Mutator::CardboardBuildings) != 0 ? 0.55f : 1.0f;
    // The buildings' strength follows at once, unless a quake holds it cut.
    if (!disasters.quake.active) terrain.loadCapacityFactor = options.terrainLoadCapacity;
    applyParticleOptions();
}
