// The air strike call: the player marks the point in view for an artillery
// strike. This decides whether the call is allowed and records the strike; the
// barrage itself and the cooldown's countdown are the support weapons' step.
#include <cmath>

#include "audio/Audio.h"
#include "destruction/Disasters.h"
#include "voxel/Random.h"
#include "world/World.h"

AirStrikeRefusal airStrikeRefusal(const AirStrikeAsk& ask) {
    if (ask.dead) return AirStrikeRefusal::Dead;
    if (ask.menuScene) return AirStrikeRefusal::MenuScene;
    if (ask.modeRunning && !ask.modeAllowsSupport) return AirStrikeRefusal::NoSupport;
    if (ask.cooldown > 0.0f) return AirStrikeRefusal::Cooldown;
    if (ask.stock < 1 && ask.zombieMode) return AirStrikeRefusal::NoStock;
    if (ask.inTank) return AirStrikeRefusal::InTank;
    return AirStrikeRefusal::None;
}

bool World::callAirStrike() {
    DisasterState& d = disasters;
    AirStrikeAsk ask;
    ask.dead = player.dead;
    ask.menuScene = scenario.menuScene;
    ask.modeRunning = gameModeRunning();
    ask.modeAllowsSupport = !ask.modeRunning || gameModeAllowsSupport();
    ask.cooldown = d.airStrikeCooldown;
    ask.stock = weapons.airStrikeStock + kills.airStrikeStock;  // bought and earned
    ask.zombieMode = isZombieMode();
    ask.inTank = bool(drivenTank);
    if (airStrikeRefusal(ask) != AirStrikeRefusal::None) return false;
    const bool zombies = ask.zombieMode;

    RayHit hit;
    if (!physics.rayCast(eyePosition(), viewDirection(), 250.0f, hit, BodyFilter{}, 7u)) return false;
    if (glm::distance(hit.point, playerPosition()) < 6.0f) {
        showMessage("MUY CERCA", glm::vec3(1.0f, 0.3f, 0.2f), 0.7f);
        return false;
    }
    // One strike from the stock: the bought ones first, then those the kills earned.
    if (weapons.airStrikeStock > 0) weapons.airStrikeStock -= 1;
    else if (kills.airStrikeStock > 0) kills.airStrikeStock -= 1;
    d.airStrikeCooldown = zombies ? 5.0f : 20.0f;
    d.airStrikes.push_back(AirStrike{hit.point, 0.0f, 0, true});
    if (audio) audio->play(Sfx::radio_beep, std::nullopt, 0.8f, 0.02f, 1.0f);
    showMessage("BOMBARDEO EN CAMINO", glm::vec3(1.0f, 0.55f, 0.2f), 0.8f);
    addStat("bombardeos", nullptr);
    return true;
}

// The barrage: red signal smoke at the point for 5 s, the whistle at 1.2 s and
// six shells from 2.2 s, 0.35 s apart, the first on the point and the others
// 1.5..6.5 m around it. A strike goes 6 s after its call, once all have fallen.
void World::updateAirStrikes(float h) {
    DisasterState& d = disasters;
    d.airStrikeCooldown -= h;
    uint64_t& r = rng();
    for (size_t i = 0; i < d.airStrikes.size();) {
        AirStrike& s = d.airStrikes[i];
        s.elapsed += h;
        if (s.elapsed < 5.0f && randomChance(r, 25.0f * h)) {
            const glm::vec3 at = s.target + glm::vec3(0.0f, 0.1f, 0.0f) + randomUnitVector(r) * 0.2f;
            const glm::vec3 v = randomUnitVector(r) * 0.3f + glm::vec3(0.0f, rngRange(r, 0.8f, 1.8f), 0.0f);
            const glm::vec3 colour(0.9f, rngRange(r, 0.1f, 0.2f), 0.1f);
            const float size = rngRange(r, 0.025f, 0.05f);
            particles.spawnParticle(at, v, colour, size, false, -0.25f, false, rngRange(r, 2.0f, 3.5f));
        }
        if (s.shellsFired == 0 && s.elapsed > 1.2f && s.elapsed - h <= 1.2f)
            playSound(Sfx::artillery_whistle, s.target + glm::vec3(0.0f, 25.0f, 0.0f), 1.0f, 0.05f);
        while (s.shellsFired < 6 && s.elapsed >= 2.2f + 0.35f * float(s.shellsFired)) {
            const float a = rngRange(r, 0.0f, 6.2831853f);
            const float reach = s.shellsFired == 0 ? 0.0f : rngRange(r, 1.5f, 6.5f);
            glm::vec3 point(s.target.x + reach * std::cos(a), s.target.y + 4.0f, s.target.z + reach * std::sin(a));
            point.y = terrain.groundBelow(point) + 0.2f;
            const int source = weapons.damageSource;
            weapons.damageSource = s.playerOwned ? 100 : -1;
            explode(point, 1.35f, true, 1.0f);
            weapons.damageSource = source;
            s.shellsFired += 1;
        }
        if (s.shellsFired >= 6 && s.elapsed > 6.0f) {
            s = d.airStrikes.back();
            d.airStrikes.pop_back();
        } else {
            ++i;
        }
    }
}
