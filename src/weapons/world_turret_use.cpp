// The player at a machine gun: he takes the first free gun within 2.3 m of his
// eye with the interaction key, stands 0.9 m behind it while it follows his
// view and fires with the fire button, and leaves it with the key again (or
// when he dies, drives a tank, turns robot or enters god mode). A gun he leaves
// keeps facing where he last aimed it, so its seat moves with it.
#include <cmath>

#include "audio/Audio.h"
#include "player/InteractionPrompt.h"
#include "world/World.h"

void World::updateTurretUse(const PlayerInput& input) {
    const bool unable = player.dead || drivenTank || robotMode || god.godMode;
    if (weapons.usedTurret) {
        Turret& t = *weapons.usedTurret.get();
        if (!unable && !input.interactPressed) {
            claimPrompt(player.prompt, "[CLICK IZQ] Disparar   [E] Soltar la ametralladora");
            const glm::vec3 f = viewDirection();
            glm::vec3 h(f.x, 0.0f, f.z);
            h = glm::length(h) < 0.001f ? glm::vec3(0.0f, 0.0f, -1.0f) : glm::normalize(h);
            const float x = t.position.x - 0.9f * h.x, z = t.position.z - 0.9f * h.z;
            const float g = terrain.groundBelow(glm::vec3(x, t.position.y + 0.6f, z));
            teleportPlayer(glm::vec3(x, g + 0.05f, z));
            t.yaw = std::atan2(-h.x, -h.z);
            t.pitch = std::asin(std::clamp(f.y, -0.5f, 0.5f));
            t.side = 0;
            t.targetsPlayer = false;
            t.manned = t.playerUsing = true;
            t.target.reset();
            t.playerFiring = input.fireHeld;
            weapons.reloading = false;
            weapons.reloadTime = 0.0f;
            return;
        }
        t.baseYaw = t.yaw;
        t.manned = t.playerUsing = t.playerFiring = false;
        weapons.usedTurret.reset();
        return;
    }
    if (unable || player.humanShield) return;
    const glm::vec3 eye = eyePosition();
    for (const std::unique_ptr<Turret>& owned : weaponSide.turrets) {
        if (!owned) continue;
        Turret& t = *owned;
        if (!t.active || t.manned || t.object == nullptr || t.object->destroyed) continue;
        if (glm::distance(t.position, eye) > 2.3f) continue;
        if (!claimPrompt(player.prompt, "[E] Usar la ametralladora")) return;
        if (input.interactPressed) {
            weapons.usedTurret = Ref<Turret>(&t);
            t.manned = t.playerUsing = true;
            playSound(Sfx::reload_mag_in, t.position, 0.8f, 0.05f);
        }
        return;
    }
}
