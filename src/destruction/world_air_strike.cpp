// The air strike call: the player marks the point in view for an artillery
// strike. This decides whether the call is allowed and records the strike; the
// barrage itself and the cooldown's countdown are the support weapons' step.
#include "audio/Audio.h"
#include "destruction/Disasters.h"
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
    ask.stock = weapons.airStrikeStock;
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
    if (weapons.airStrikeStock > 0) weapons.airStrikeStock -= 1;
    d.airStrikeCooldown = zombies ? 5.0f : 20.0f;
    d.airStrikes.push_back(AirStrike{hit.point, 0.0f, 0, true});
    if (audio) audio->play(Sfx::radio_beep, std::nullopt, 0.8f, 0.02f, 1.0f);
    showMessage("BOMBARDEO EN CAMINO", glm::vec3(1.0f, 0.55f, 0.2f), 0.8f);
    addStat("bombardeos", nullptr);
    return true;
}
