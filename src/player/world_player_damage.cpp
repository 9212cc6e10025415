// Harm to the player and the player's hits on people.
//
// Every harm to the player (NPC bullets, blasts, zombie and animal blows, falls,
// bursts) takes one road, `damagePlayer`: robot form and armour soften it, the
// simple or the realistic health model takes it, the HUD gets a direction
// marker, the view is kicked and at zero health the player dies and the respawn
// timer starts (the respawn itself is the frame update's). The other way round,
// `notePlayerHit` stamps a person the player hurt with the time and the damage
// source, which the kill bookkeeping, the police and the hit marker read, and
// `addKillFeed` lists a kill. `goreBurst` is a bloater's end.
#include <algorithm>
#include <cmath>

#include "app/localization.h"
#include "audio/Audio.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr size_t kMaxDamageIndicators = 6;
constexpr size_t kMaxKillFeed = 6;
constexpr float kIndicatorDistance = 5.0f;
const glm::vec3 kBile(0.66f, 0.78f, 0.18f);
const glm::vec3 kDarkBile(0.52f, 0.6f, 0.14f);
const glm::vec3 kDarkFlesh(0.55f, 0.2f, 0.18f);

// The kill feed's name of a damage source; the table's name for a weapon id.
const char* damageSourceName(int source) {
    switch (source) {
        case 100: return "Explosion";
        case 101: return "Patada";
        case 102: return "Escombros";
        case 103: return "Auto";
        case 104: return "Cuchillo";
        case 20: return "Congelador";
        default: break;
    }
    const WeaponStats* row = findWeaponRow(source);
    return row != nullptr ? row->name : "???";
}

}  // namespace

// ---------------------------------------------------------------------------
// Damage to the player
// ---------------------------------------------------------------------------
void World::damagePlayer(float amount, const glm::vec3& direction, const glm::vec3& point, bool wound) {
    if (god.godMode || player.dead || selfTest.playerInvulnerable) return;
    uint64_t& state = rng();

    // 1. The robot's plating throws sparks and takes most of it.
    if (robotMode) {
        for (int i = 0; i < 6; ++i) {
            const glm::vec3 u = randomUnitVector(state);
            const float speed = 2.0f + 3.0f * rngFloat(state);
            const float size = rngRange(state, 0.008f, 0.016f);
            const float life = rngRange(state, 0.15f, 0.35f);
            particles.spawnParticle(point, (0.6f * u - direction) * speed, glm::vec3(1.0f, 0.8f, 0.4f), size, false, 1.0f,
                                    true, life);
        }
        if (audio) audio->play(Sfx::metal_hit, point, 0.6f, 0.2f, 1.0f);
        amount *= 0.22f;
    }

    // 2. Armour absorbs 60 % while it lasts.
    if (player.armour > 0.0f) {
        const float absorbed = std::min(amount * 0.6f, player.armour);
        player.armour -= absorbed;
        amount -= absorbed;
        if (audio) audio->play(Sfx::metal_hit, std::nullopt, 0.35f, 0.2f, 1.0f);
    }

    // 3. The health model.
    if (!healthModelActive()) {
        player.hudHealth -= amount;
    } else {
        distributePlayerHit(amount, point, wound);
        if (options.immortal) injuries.health.keepAlive();
        player.hudHealth = injuries.health.overall() * 100.0f;
    }
    if (options.immortal) player.hudHealth = std::max(player.hudHealth, 1.0f);

    // 4. Style, flash, the time of the hit.
    feedback.styleMeter = std::max(0.0f, feedback.styleMeter - 3.0f * amount);
    player.damageFlash = std::min(player.damageFlash + 0.45f, 1.0f);
    player.lastDamageTime = time.clock;
    if (amount > 0.0f && audio) audio->play(Sfx::flesh_hit, std::nullopt, 0.9f, 0.1f, 1.0f);

    // 5. Where it came from, for the HUD.
    const float h = glm::length(glm::vec2(direction.x, direction.z));
    if (glm::length(direction) > 0.01f && h > 0.05f) {
        DamageIndicator marker;
        marker.point = playerPosition() - glm::vec3(direction.x / h, 0.0f, direction.z / h) * kIndicatorDistance;
        marker.time = time.clock;
        marker.amount = amount;
        feedback.damageIndicators.push_back(marker);
        if (feedback.damageIndicators.size() > kMaxDamageIndicators)
            feedback.damageIndicators.erase(feedback.damageIndicators.begin());
    }

    // 6. The view is knocked toward the side the harm came from.
    float side;
    if (glm::length(direction) > 0.01f) {
        const glm::vec3 forward = viewDirection();
        const glm::vec3 right = glm::vec3(-forward.z, 0.0f, forward.x) + glm::vec3(0.0001f);
        side = glm::dot(glm::normalize(direction), glm::normalize(right));
    } else {
        side = rngRange(state, -1.0f, 1.0f);
    }
    const float e = std::min(amount / 25.0f, 1.0f);
    view.kickPitchVelocity += 4.0f * e + 1.5f;
    view.kickYawVelocity += (5.0f * e + 2.0f) * side;
    view.cameraShake = std::min(view.cameraShake + 0.3f * e + 0.12f, 1.0f);

    // 7. Death.
    if (player.hudHealth > 0.0f) return;
    player.hudHealth = 0.0f;
    player.dead = true;
    player.respawnTimer = 3.0f;
    weapons.grab = GrabState{};
    if (robotMode) {
        // The robot lets go of what it holds and its move ends where it is.
        clearRobotHands();
        robot.action = RobotAction::None;
        explode(playerPosition() + glm::vec3(0.0f, 1.5f, 0.0f), 0.9f, true, 1.0f);
        if (options.announcerOn) showMessage("ROBOT DESTRUIDO", glm::vec3(1.0f, 0.3f, 0.15f), 1.2f);
    } else if (audio) {
        audio->play(Sfx::death_groan, std::nullopt, 1.0f, 0.05f, 1.0f);
    }
    time.slowMotionTimer = std::max(time.slowMotionTimer, 1.0f);
    view.cameraShake = std::min(view.cameraShake + 0.6f, 1.0f);
}

// The zone from where the harm struck around the player's capsule.
void World::distributePlayerHit(float amount, const glm::vec3& point, bool wound) {
    PlayerHealth& health = injuries.health;
    uint64_t& state = rng();
    const glm::vec3 P = playerPosition();

    // A hit at the eye itself (no point of its own): a random zone.
    if (glm::length(point - eyePosition()) <= 0.02f) {
        const float r = rngFloat(state);
        int zone = ZoneHead;
        if (r < 0.45f) {
            zone = ZoneTorso;
        } else if (r < 0.8f) {
            zone = rngFloat(state) < 0.5f ? ZoneLeftArm : ZoneRightArm;
        }
        health.damageZone(zone, amount, wound, state);
        return;
    }

    // Far from the body (a blast, a fall): the whole body takes it.
    const float d = glm::length(glm::vec2(point.x - P.x, point.z - P.z));
    const float y = point.y - P.y;
    if (d > 0.9f || y < -0.4f || y > 2.3f) {
        health.damageSpread(amount, wound, state);
        return;
    }

    // Height picks head, torso or legs; the side picks the arm or the leg.
    const glm::vec3 v = viewDirection();
    glm::vec2 f(v.x, v.z);
    f = glm::length(f) < 0.01f ? glm::vec2(0.0f, 1.0f) : glm::normalize(f);
    const float s = (point.z - P.z) * f.x - (point.x - P.x) * f.y;  // > 0: the player's right
    int zone;
    if (y > 1.45f) {
        zone = ZoneHead;
    } else if (y > 0.9f) {
        zone = std::fabs(s) <= 0.2f ? ZoneTorso : (s > 0.0f ? ZoneRightArm : ZoneLeftArm);
    } else {
        zone = s > 0.0f ? ZoneRightLeg : ZoneLeftLeg;
    }
    health.damageZone(zone, amount, wound, state);
}

// ---------------------------------------------------------------------------
// The player's hits and kills
// ---------------------------------------------------------------------------
void World::notePlayerHit(Person* person) {
    if (person == nullptr || weapons.damageSource < 0 || person->isSquad || scenario.menuScene) return;
    person->playerHitTime = time.clock;
    person->playerHitSource = weapons.damageSource;
    weapons.shotHit = true;

    const bool alive = person->isAlive();
    if (alive && (scenario.mapKind == 10 || scenario.mapKind == 19)) {
        if (person->isPolice) {
            reportCrime(person->position, 0.6f, true);
        } else if (!person->isZombie && person->role == 0) {
            reportCrime(person->position, 0.45f, true);
        }
    }
    if (alive && !view.hitMarkerKill) {
        view.hitMarker = 1.0f;
        if (view.playerHitCooldown <= 0.0f) {
            view.playerHitCooldown = 0.06f;
            if (audio) audio->play(Sfx::hit_marker, std::nullopt, 0.35f, 0.05f, 1.0f);
        }
    }
    // "Un tiro, una muerte": the frame's end kills whoever is still alive.
    if ((options.mutators & Mutator::OneShotOneKill) != 0) pendingDeaths.emplace_back(person);
}

void World::addKillFeed(int source, std::string_view victim, std::string_view detail) {
    KillFeedEntry entry;
    entry.source = trString(damageSourceName(source));
    entry.victim = trString(std::string(victim));
    entry.detail = trString(std::string(detail));
    entry.time = time.clock;
    feedback.killFeed.push_back(std::move(entry));
    if (feedback.killFeed.size() > kMaxKillFeed) feedback.killFeed.erase(feedback.killFeed.begin());
}

void World::clearKillFeed() { feedback.killFeed.clear(); }

// ---------------------------------------------------------------------------
// A body that bursts (the bloater)
// ---------------------------------------------------------------------------
void World::goreBurst(const glm::vec3& point) {
    uint64_t& state = rng();
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    spawnBlood(point, up, 160, 1.0f, 3.0f, 11.0f, kBile);
    spawnBlood(point, up, 80, 1.0f, 1.0f, 5.0f, kDarkBile);

    for (int i = 0; i < 30; ++i) {
        const glm::vec3 colour = rngFloat(state) < 0.5f ? kBile : kDarkFlesh;
        const glm::vec3 at = point + randomUnitVector(state) * 0.2f;
        const float rise = rngRange(state, 2.0f, 5.0f);
        const glm::vec3 scatter = randomUnitVector(state) * rngRange(state, 3.0f, 9.0f);
        particles.spawnDebris(at, glm::vec3(0.0f, rise, 0.0f) + scatter, colour, 0.03f, true);
    }

    // The splash on the ground: one big stain and fourteen around it.
    const float g = isIndoorMapKind(scenario.mapKind) ? terrain.groundBelow(point) : terrain.heightAt(point.x, point.z);
    addSplat(glm::vec3(point.x, g, point.z), up, 1.6f, kDarkBile);
    for (int i = 0; i < 14; ++i) {
        const float angle = rngRange(state, 0.0f, 6.28f);
        const float distance = rngRange(state, 0.6f, 3.2f);
        const float size = rngRange(state, 0.25f, 0.6f);
        addSplat(glm::vec3(point.x + std::cos(angle) * distance, g, point.z + std::sin(angle) * distance), up, size, kBile);
    }

    if (audio) {
        audio->play(Sfx::gore_splat, point, 1.0f, 0.1f, 1.0f);
        audio->play(Sfx::gurgle, point, 1.0f, 0.1f, 1.0f);
    }
    explode(point, 0.55f, false, 1.0f);

    const glm::vec3 P = playerPosition();
    const float d = glm::length(point - (P + up));
    if (player.dead || god.godMode || d >= 4.0f) return;
    glm::vec3 toPlayer = P - point;
    toPlayer.y += 0.001f;
    const float k = 1.0f - d / 4.0f;
    damagePlayer(75.0f * k * k + 5.0f, toPlayer, point, true);
}
