// The war: two armies of forty advance across the desert toward each other's
// base, some on horseback, the enemy with a few rocket gunners; reinforcements
// come from the rear, two a side every 0.6 s, until a thousand soldiers have
// fallen. The side that lost fewer wins, a tie going to the player.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/localization.h"
#include "modes/BattleModes.h"
#include "terrain/Environment.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr float kPi = 3.14159f;
constexpr int kHorse = 2;  // the script species of the horse
// Riders each army gets at the start; later ones come by chance.
constexpr int kOpeningRiders = 5;
const glm::vec3 kBlue(0.45f, 0.75f, 1.0f);
const glm::vec3 kRed(1.0f, 0.35f, 0.25f);

}  // namespace

// Fills the gap to a full army, two at most per call: 40 alive give 0, 39 give 1 and 30 give 2. An
// army above its strength also gives 0.
int warReinforcements(int alive) { return std::clamp(WarMode::kArmy - alive, 0, 2); }

void WarMode::setup(World& world) {
    *this = WarMode();
    // Fills the layout after the reset above has emptied it; the map limit, the bases and the
    // spawn point depend on it.
    world.buildWarMap(layout);
    world.scenario.halfMapSize = layout.halfSize - 3.0f;

    const glm::vec3 base = layout.bases[0];
    auto ground = [&](const glm::vec3& p) { return glm::vec3(p.x, world.terrain.heightAt(p.x, p.z), p.z); };
    world.setSpawnPoint(ground(base + glm::vec3(0.0f, 0.0f, 6.0f)) + glm::vec3(0.0f, 0.05f, 0.0f));
    // Until the vehicles are built both answer none and the war goes on without them.
    world.spawnTank(ground(base + glm::vec3(9.0f, 0.0f, 2.0f)), kPi);
    world.spawnScriptJeep(ground(base + glm::vec3(-8.0f, 0.0f, 3.0f)), kPi, -1);

    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < kArmy; ++i) spawnSoldier(world, side, true);
    std::printf("Guerra: mapa de %.0f m, %d contra %d, hasta %d bajas\n", double(layout.halfSize * 2.0f), kArmy, kArmy,
                kLossLimit);
    std::fflush(stdout);
}

// Side 0 is the player's army and starts at positive z, side 1 at negative z; s mirrors the same
// ranges for both. The opening armies stand 36 to 92 m from the middle, reinforcements 91 to 101 m
// from it and in a narrower strip.
void WarMode::spawnSoldier(World& world, int side, bool initial) {
    uint64_t& random = rng();
    const float s = side == 0 ? 1.0f : -1.0f;
    const Terrain& terrain = world.terrain;
    glm::vec3 at(0.0f);
    // Looks for ground that rises or falls less than 0.6 m over 0.6 m in both directions, about 45
    // degrees. After eight failed tries the last place is used as it is, so steep ground does not
    // cost an army its soldier.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (initial) {
            at.x = rngFloat(random) * 144.0f - 72.0f;
            at.z = (36.0f + rngFloat(random) * 56.0f) * s;
        } else {
            at.x = rngFloat(random) * 84.0f - 42.0f;
            at.z = (91.0f + rngFloat(random) * 10.0f) * s;
        }
        at.y = terrain.heightAt(at.x, at.z);
        if (std::fabs(terrain.heightAt(at.x + 0.6f, at.z) - at.y) < 0.6f &&
            std::fabs(terrain.heightAt(at.x, at.z + 0.6f) - at.y) < 0.6f)
            break;
    }

    bool special = false;
    // At the start the first enemies get the special weapon until the quota is filled; later each
    // has a 15 percent chance. The quota is counted after the spawn has succeeded, so a failed one
    // does not use it up.
    if (side == 1) special = initial ? enemySpecials < kOpeningSpecials : rngFloat(random) < 0.15f;
    Person* soldier = side == 0 ? world.spawnTeamPerson(at, 6, 1, -1)
                                : world.spawnTeamPerson(at, 2, 2, special ? kSpecialWeapon : -1);
    if (soldier == nullptr) return;
    if (special) enemySpecials += 1;

    float targetX = at.x;
    // Reinforcements fan out from their narrow strip: a soldier from x 30 heads for 51, give or
    // take 8. The clamp keeps targets within 72 m of the middle, and the target depth lies on the
    // other side of the field.
    if (!initial) targetX = at.x * 1.7f + rngFloat(random) * 16.0f - 8.0f;
    orderSoldier(*soldier, glm::vec2(std::clamp(targetX, -72.0f, 72.0f), -88.0f * s), false, 0.0f);

    int& riders = side == 0 ? allyRiders : enemyRiders;
    // The rider counters hold horses handed out, not riders still alive, and matter for the
    // opening quota. If no horse could be made the soldier goes on foot and the next one may ride.
    const bool mounted = initial ? riders < kOpeningRiders : rngFloat(random) < 0.1f;
    if (mounted) {
        Ref<Quadruped> horse = world.spawnQuadruped(kHorse, at, side == 0 ? kPi : 0.0f);
        if (horse) {
            soldier->mount = horse;
            riders += 1;
        }
    }
    (side == 0 ? alliesAlive : enemiesAlive) += 1;
}

void WarMode::update(World& world, float dt) {
    battleTime += dt;
    orderTimer -= dt;
    const bool tick = orderTimer <= 0.0f;
    if (tick) orderTimer = 2.0f;
    alliesAlive = enemiesAlive = 0;

    for (const PersonPtr& ptr : world.people.list) {
        Person* p = ptr.get();
        if (p == nullptr || p->removed || p->battleSide == 0) continue;
        const bool ally = p->battleSide == 1;
        if (p->dead) {
            // The mark is set even after the end, but the loss is added only while the war runs,
            // so the final figures stay still.
            if (!p->modeCounted) {
                p->modeCounted = true;
                if (!over) (ally ? allyLosses : enemyLosses) += 1;
            }
            continue;
        }
        if (!p->canUseWeapon()) {
            if (tick && disarmedSoldierExpires(p->unarmedTime)) p->die(world);
            continue;
        }
        p->unarmedTime = 0.0f;
        (ally ? alliesAlive : enemiesAlive) += 1;
        // Whoever arrives gets a new random target 30 to 96 m deep in the other army's half, so
        // nobody stops fighting for lack of an order.
        if (p->reachedHome) {
            uint64_t& random = rng();
            const float x = rngFloat(random) * 144.0f - 72.0f;
            const float z = (30.0f + rngFloat(random) * 66.0f) * (ally ? -1.0f : 1.0f);
            orderSoldier(*p, glm::vec2(x, z), false, 0.0f);
        }
    }

    const bool down = world.playerDeadOrGodMode();
    if (down && !playerWasDown && !over) allyLosses += 1;
    playerWasDown = down;

    // Runs before the check for the end, so bodies and loose objects are still cleared once the
    // war is over.
    if (tick) {
        world.removeCorpsesOlderThan(60.0f);
        world.removeOldLooseObjects(90.0f);
    }
    if (over) {
        endTimer += dt;
        return;
    }
    // The limit is on the losses of both sides together, the player's deaths included.
    if (allyLosses + enemyLosses >= kLossLimit) {
        over = true;
        std::printf("Guerra: termino en %.0f s, bajas aliadas %d, enemigas %d\n", double(battleTime), allyLosses,
                    enemyLosses);
        std::fflush(stdout);
        return;
    }

    reinforceTimer -= dt;
    if (reinforceTimer <= 0.0f) {
        reinforceTimer = 0.6f;
        for (int side = 0; side < 2; ++side) {
            // The number is taken once before the loop because spawnSoldier raises the alive count
            // it is based on. With 38 alive, two come.
            const int count = warReinforcements(side == 0 ? alliesAlive : enemiesAlive);
            for (int i = 0; i < count; ++i) spawnSoldier(world, side, false);
        }
    }
}

void WarMode::adjustEnvironment(Environment& e) {
    e.hour = 16.8f;
    e.clouds = 0.25f;
    e.wind = 0.35f;
    e.fog = 0.02f;
}

void WarMode::hudLine(World&, ModeHud& hud) {
    hud.title = tr("GUERRA");
    hud.teams.push_back({tr("ALIADOS"), alliesAlive, allyLosses, kBlue.r, kBlue.g, kBlue.b});
    hud.teams.push_back({tr("ENEMIGOS"), enemiesAlive, enemyLosses, kRed.r, kRed.g, kRed.b});
    // Several soldiers can fall in one frame and carry the sum past the limit; the cap keeps the
    // bar from overrunning.
    hud.progress = std::min(allyLosses + enemyLosses, kLossLimit);
    hud.progressMax = kLossLimit;
    if (!over)
        hud.markers.push_back({layout.bases[1] + glm::vec3(0.0f, 2.0f, 0.0f), tr("BASE ENEMIGA"), kRed.r, kRed.g, kRed.b});
}

void WarMode::results(World&, Results& out) {
    out.won = won();
    out.title = tr(out.won ? "VICTORIA" : "DERROTA");
    out.reason = tr("Guerra");
    out.addRow("Bajas enemigas", enemyLosses, ResultFormat::Count, true);
    out.addRow("Bajas aliadas", allyLosses);
}
