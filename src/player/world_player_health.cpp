// The player's injury model inside the World: the level's starting kits, the
// treatments the health panel asks for, the frame's driver (bleeding and
// healing, the death it may cause, what a treatment or a wound forbids, aim
// sway, the limp, shaking arms and blood drops), and the treatment kits that
// dead enemies drop and the player walks over.
//
// When: `resetPlayerHealth` at every level reset and respawn;
// `updatePlayerHealth` every frame while the realistic model is in force and
// the player lives (World::update, before the clock advances); `updatePickups`
// every frame. The screen grade reads the blood volume and the head trauma.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "app/localization.h"
#include "audio/Audio.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr float kPi = 3.14159f;
constexpr size_t kMaxKitsBeforeDrop = 40;  // a corpse drops only while at most 40 lie about
constexpr float kKitLife = 90.0f;
constexpr float kPickupReach = 1.4f;       // m, horizontal
constexpr float kPickupHeight = 2.0f;      // m, vertical
const glm::vec3 kDripColour(0.5f, 0.02f, 0.02f);

// The kit a corpse drops, from one roll.
int kitTypeOf(float r) {
    if (r < 0.58f) return Bandage;
    if (r < 0.7f) return Tourniquet;
    if (r < 0.8f) return Splint;
    if (r < 0.88f) return Medkit;
    if (r < 0.95f) return Adrenaline;
    return Morphine;
}

// Who drops kits: zombies, the enemy side of a battle, summoned people and armed
// people outside the squad.
bool dropsKits(const Person& p) { return p.isZombie || p.battleSide == 2 || p.summoned || (p.isArmed && !p.isSquad); }

}  // namespace

// ---------------------------------------------------------------------------
// Level start, treatments and the screen's reads
// ---------------------------------------------------------------------------
void World::resetPlayerHealth() {
    player.limpDip = 0.0f;
    clearBulletMarks();
    injuries.health.reset(startingStock(scenario.mapKind, gameModeRunning(), isZombieMode()));
}

void World::clearTreatmentPickups() { injuries.pickups.clear(); }

int World::applyTreatment(int treatment, int zone) {
    if (player.dead) return TreatmentBusy;
    const int status = injuries.health.startTreatment(treatment, zone);
    if (status == TreatmentOk && audio) {
        audio->play(treatment <= Medkit ? Sfx::grab : Sfx::grenade_pin, std::nullopt, 0.6f, 0.15f, 1.0f);
    }
    return status;
}

float World::playerBloodVolume() const { return injuries.health.blood; }
float World::headTrauma() const { return injuries.health.headTrauma(); }

// ---------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------
void World::updatePlayerHealth(float h, PlayerInput& input) {
    PlayerHealth& health = injuries.health;
    health.update(h, time.clock - player.lastDamageTime);
    if (options.immortal) health.keepAlive();

    player.hudHealth = health.overall() * 100.0f;
    if (player.hudHealth <= 0.0f) {
        damagePlayer(0.0f, glm::vec3(0.0f), playerPosition(), false);
        return;
    }

    // Treating takes both hands; a bad leg or too much blood lost stops running and jumping.
    if (health.treating()) {
        input.fireHeld = input.firePressed = false;
        input.reloadPressed = input.grenadePressed = false;
        weapons.reloading = false;
    }
    if (!health.canSprint()) input.sprintHeld = input.sprintPressed = false;
    if (!health.canJump()) input.jumpHeld = false;

    // Aim sway: two slow waves on each axis.
    const float s = health.aimSway();
    if (s > 0.02f) {
        const float t = time.clock;
        player.yaw += (0.5f * std::sin(12.9f * t + 1.3f) + std::sin(7.3f * t)) * 0.0045f * s * h * 10.0f;
        player.pitch += (0.5f * std::sin(15.7f * t) + std::sin(6.1f * t + 2.0f)) * 0.0035f * s * h * 10.0f;
    }

    updateLimp(h);

    // Shaking arms shake the weapon in the hands.
    const float left = health.impairment(ZoneLeftArm), right = health.impairment(ZoneRightArm);
    const float a = left + right;
    if (a > 0.05f) {
        uint64_t& state = rng();
        view.modelRotationVelocity += randomUnitVector(state) * a * 26.0f * h * 10.0f;
        view.modelPositionVelocity += randomUnitVector(state) * a * 0.12f * h * 10.0f;
        view.modelPositionVelocity.y -= std::max(left, right) * 1.4f * h;
    }

    dripPlayerBlood(h);
}

// A bad leg dips the view on its own steps and jolts it when the step lands.
void World::updateLimp(float h) {
    const PlayerHealth& health = injuries.health;
    const float v = glm::length(glm::vec2(player.velocity.x, player.velocity.z));
    const float L = health.impairment(ZoneLeftLeg), R = health.impairment(ZoneRightLeg);
    const bool onGround = player.character && player.character->groundState() == GroundState::OnGround;
    float bob = 0.0f;
    if (v > 0.6f && !drivenTank && onGround && std::max(L, R) > 0.08f) {
        injuries.limpPhase += v * h * 0.9f;
        const int n = int(std::floor(injuries.limpPhase));
        const bool odd = (n & 1) != 0;
        const float g = odd ? R : L;
        bob = std::sin((injuries.limpPhase - float(n)) * kPi) * g * 0.09f;
        if (n != injuries.limpStep && g > 0.15f) {
            const float side = odd ? 1.0f : -1.0f;
            view.kickPitchVelocity -= 1.2f * g;
            view.kickYawVelocity += 0.6f * g * side;
            view.rollKickVelocity += 9.0f * g * side;
        }
        injuries.limpStep = n;
    }
    player.limpDip += (bob - player.limpDip) * std::min(14.0f * h, 1.0f);
}

void World::dripPlayerBlood(float h) {
    PlayerHealth& health = injuries.health;
    const float r = health.bleedRate();
    if (r <= 0.003f || drivenTank) return;
    health.dripAccumulator += (60.0f * r + 0.8f) * h;
    if (health.dripAccumulator < 1.0f) return;
    health.dripAccumulator = 0.0f;
    uint64_t& state = rng();
    const float dx = rngRange(state, -0.25f, 0.25f);
    const float dz = rngRange(state, -0.25f, 0.25f);
    depositBlood(playerPosition() + glm::vec3(dx, 0.3f, dz), 0.6f * r + 0.01f, kDripColour);
}

// ---------------------------------------------------------------------------
// Kits on the ground
// ---------------------------------------------------------------------------
void World::updatePickups(float h) {
    dropTreatmentKits();

    std::vector<TreatmentPickup>& kits = injuries.pickups;
    TreatmentStock& stock = injuries.health.stock;
    const glm::vec3 p = playerPosition();
    std::erase_if(kits, [&](TreatmentPickup& kit) {
        kit.age += h;
        const glm::vec3 d = kit.position - p;
        const bool reached = !player.dead && glm::length(glm::vec2(d.x, d.z)) <= kPickupReach && std::fabs(d.y) <= kPickupHeight;
        if (reached) {
            const int type = std::clamp(int(kit.type), 0, kTreatments - 1);
            if (stock[size_t(type)] >= 0) stock[size_t(type)] += 1;
            showMessage(std::string("+1 ") + tr(treatmentInfo(type).name), glm::vec3(1.0f), 0.6f);
            if (audio) audio->play(Sfx::grab, std::nullopt, 0.6f, 0.1f, 1.0f);
            return true;
        }
        return kit.age > kKitLife;
    });
}

// Every kit looks alike: a white case with a glowing red cross on its lid,
// turning and bobbing so that it catches the eye among the bodies.
void World::drawPickups(std::vector<ModelInstance>& boxes) const {
    const glm::vec4 kCase(0.92f, 0.92f, 0.9f, 1.0f);
    const glm::vec4 kCross(1.0f, 0.1f, 0.08f, 3.0f);
    const float clock = time.clock;
    for (const TreatmentPickup& kit : injuries.pickups) {
        const float bob = 0.12f + 0.05f * std::sin(3.0f * clock + kit.position.x);
        const glm::mat4 at = glm::rotate(glm::translate(glm::mat4(1.0f), kit.position + glm::vec3(0.0f, bob, 0.0f)),
                                         1.5f * clock + kit.position.z, glm::vec3(0.0f, 1.0f, 0.0f));
        boxes.push_back({glm::scale(at, glm::vec3(0.22f, 0.1f, 0.16f)), kCase});
        const glm::mat4 lid = glm::translate(at, glm::vec3(0.0f, 0.051f, 0.0f));
        boxes.push_back({glm::scale(lid, glm::vec3(0.12f, 0.004f, 0.035f)), kCross});
        boxes.push_back({glm::scale(lid, glm::vec3(0.035f, 0.004f, 0.12f)), kCross});
    }
}

// Each corpse is rolled once, whether or not it can drop anything; the sandbox
// (unlimited kits) and the simple model drop nothing.
void World::dropTreatmentKits() {
    if (injuries.health.stock[0] < 0 || !options.realisticDamage) return;
    const float chance = isZombieMode() ? 0.3f : 0.18f;
    uint64_t& state = rng();
    for (const PersonPtr& person : people.list) {
        if (!person || person->removed || !person->dead || person->kitRolled) continue;
        person->kitRolled = true;
        if (!dropsKits(*person) || !person->hasAnyPart()) continue;
        if (rngFloat(state) >= chance || injuries.pickups.size() > kMaxKitsBeforeDrop) continue;
        TreatmentPickup kit;
        kit.type = kitTypeOf(rngFloat(state));
        const glm::vec3 at = person->bodyPosition(*this);
        kit.position = glm::vec3(at.x, terrain.groundBelow(at + glm::vec3(0.0f, 0.5f, 0.0f)) + 0.08f, at.z);
        injuries.pickups.push_back(kit);
    }
}
