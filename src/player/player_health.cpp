// The player's injury model: queries, damage, treatments and the frame's
// bleeding, healing and drugs (see PlayerHealth.h).
#include "player/PlayerHealth.h"

#include <algorithm>

#include "people/BloodLoss.h"
#include "voxel/Random.h"

namespace {

// This table and the two below share one zone index, so their order must change together.
constexpr std::array<const char*, kBodyZones> kZoneNames = {"CABEZA", "TORSO", "BRAZO IZQUIERDO", "BRAZO DERECHO",
                                                            "PIERNA IZQUIERDA", "PIERNA DERECHA"};
constexpr std::array<float, kBodyZones> kZoneMaxHealth = {60.0f, 120.0f, 70.0f, 70.0f, 80.0f, 80.0f};
// The weights add up to 1, so damageSpread's own factor alone sets the total it deals out before
// damageZone's reduction.
constexpr std::array<float, kBodyZones> kSpreadWeights = {0.12f, 0.4f, 0.12f, 0.12f, 0.12f, 0.12f};

// Rows are looked up by treatment index, so their order must match the cases in update(). The
// number is the seconds the treatment takes and the flag tells whether it needs a zone.
const std::array<Treatment, kTreatments> kTreatmentRows = {{
    {"VENDA", "Para el sangrado leve (venoso) de una zona.", 3.0f, true},
    {"TORNIQUETE", "Para una arteria de un brazo o una pierna. Aprieta: la zona pierde un poco de vida.", 3.0f, true},
    {"FÉRULA", "Entablilla un hueso roto: se puede volver a caminar y apuntar casi normal.", 5.0f, true},
    {"BOTIQUÍN",
     "Cura bastante una zona, para el sangrado leve y las arterias de cabeza y torso. Recupera un brazo o una pierna "
     "inutilizados.",
     7.0f, true},
    {"ADRENALINA", "Inyección: 40 s sin sentir las heridas, más rápido y con la mira firme. Después viene el bajón.", 1.5f,
     false},
    {"MORFINA", "Inyección: 90 s sin dolor. Las fracturas casi no molestan y la mira tiembla menos.", 2.0f, false},
}};

constexpr float kFullBlood = 5.0f;
constexpr float kArterialRate = 0.045f;

int clampZone(int zone) { return std::clamp(zone, 0, kBodyZones - 1); }
// Relies on the head and the torso being numbered below the left arm and on every later zone being
// a limb.
bool isLimb(int zone) { return zone >= ZoneLeftArm; }
bool validIndex(int i, int count) { return i >= 0 && i < count; }

}  // namespace

const char* zoneName(int zone) { return kZoneNames[size_t(clampZone(zone))]; }
const Treatment& treatmentInfo(int treatment) { return kTreatmentRows[size_t(std::clamp(treatment, 0, kTreatments - 1))]; }

// The map kind is tested first, so it wins over a running mode; the zombie flag counts only while
// a mode runs.
const TreatmentStock& startingStock(int mapKind, bool modeRunning, bool zombieMode) {
    if (mapKind == 4 || mapKind == 8 || mapKind == 9) return kRaidStock;
    if (modeRunning && zombieMode) return kZombieModeStock;
    if (modeRunning) return kModeStock;
    return kSandboxStock;
}

std::array<ZoneHealth, kBodyZones> PlayerHealth::fullZones() {
    std::array<ZoneHealth, kBodyZones> zones{};
    for (int i = 0; i < kBodyZones; ++i) {
        zones[size_t(i)].maxHealth = kZoneMaxHealth[size_t(i)];
        zones[size_t(i)].health = kZoneMaxHealth[size_t(i)];
    }
    return zones;
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------
float PlayerHealth::bloodLoss() const { return std::clamp((kFullBlood - blood) / 3.0f, 0.0f, 1.0f); }

// How badly a zone serves, from 0 to 1. The first matching case decides, so a destroyed zone
// counts in full even when splinted, and morphine helps only an open fracture. An unbroken arm at
// 35 of 70 gives 0.5 * 0.35 = 0.175, or 0.0525 under adrenaline.
float PlayerHealth::impairment(int zone) const {
    const ZoneHealth& z = zones[size_t(clampZone(zone))];
    float value;
    if (z.health <= 0.0f) {
        value = 1.0f;
    } else if (!z.fractured) {
        value = (1.0f - z.health / z.maxHealth) * 0.35f;
    } else if (z.splinted) {
        value = 0.45f;
    } else {
        value = morphineTime > 0.0f ? 0.4f : 1.0f;
    }
    return adrenalineTime > 0.0f ? value * 0.3f : value;
}

// A fresh hit adds up to 0.5, which fades with the flash. A head at 45 of 60 just after a hit
// gives 0.25 + 0.5 = 0.75, or 0.45 with morphine.
float PlayerHealth::headTrauma() const {
    const ZoneHealth& head = zones[ZoneHead];
    const float t = std::clamp(1.0f - head.health / head.maxHealth + head.hitFlash * 0.5f, 0.0f, 1.0f);
    return morphineTime > 0.0f ? t * 0.6f : t;
}

float PlayerHealth::aimSway() const {
    float s = impairment(ZoneRightArm) + impairment(ZoneLeftArm) + headTrauma() * 0.6f + bloodLoss() * 0.5f;
    if (morphineTime > 0.0f) s *= 0.6f;
    if (adrenalineTime > 0.0f) s *= 0.4f;
    // Added after the drug factors, so morphine does not soften the crash.
    if (crashTime > 0.0f) s += 0.35f;
    return s;
}

// Adrenaline already lowers the leg terms through impairment(), so only the blood term is eased
// here. Two useless legs leave 1 - 0.56 = 0.44; treating a wound as well makes it 0.198, which the
// clamp raises to 0.3.
float PlayerHealth::speedFactor() const {
    const bool adrenaline = adrenalineTime > 0.0f;
    float f = 1.0f - (impairment(ZoneRightLeg) + impairment(ZoneLeftLeg)) * 0.28f -
              bloodLoss() * 0.25f * (adrenaline ? 0.4f : 1.0f);
    if (adrenaline) f += 0.12f;
    if (crashTime > 0.0f) f *= 0.85f;
    if (treating()) f *= 0.45f;
    return std::clamp(f, 0.3f, 1.15f);
}

float PlayerHealth::reloadFactor() const { return 1.0f + 0.6f * (impairment(ZoneLeftArm) + impairment(ZoneRightArm)); }

// One working leg is enough to jump, while canSprint() needs both. Only a destroyed leg or an open
// fracture reaches 0.9, and adrenaline brings either down to 0.3 at most.
bool PlayerHealth::canJump() const { return impairment(ZoneLeftLeg) < 0.9f || impairment(ZoneRightLeg) < 0.9f; }

bool PlayerHealth::canSprint() const {
    if (treating() || impairment(ZoneLeftLeg) >= 0.9f || impairment(ZoneRightLeg) >= 0.9f) return false;
    // A loss of 0.75 means 2.75 units of blood left out of 5.
    return bloodLoss() < 0.75f || adrenalineTime > 0.0f;
}

float PlayerHealth::bleedRate() const {
    float rate = 0.0f;
    for (const ZoneHealth& z : zones) rate += z.venousBleed + (z.arterialBleed ? kArterialRate : 0.0f);
    return rate;
}

bool PlayerHealth::hasArterialBleed() const {
    return std::any_of(zones.begin(), zones.end(), [](const ZoneHealth& z) { return z.arterialBleed; });
}

// The weakest of head, torso and blood decides; limbs do not count. The lower clamp matters
// because damage passed on from a limb can push the torso below zero.
float PlayerHealth::overall() const {
    const ZoneHealth& head = zones[ZoneHead];
    const ZoneHealth& torso = zones[ZoneTorso];
    const float v = std::min({head.health / head.maxHealth, torso.health / torso.maxHealth, 1.0f - bloodLoss()});
    return std::clamp(v, 0.0f, 1.0f);
}

// A later zone takes over only when it needs care clearly more (ties keep the lower index).
BodyZone PlayerHealth::worstZone() const {
    BodyZone best = 0;
    float bestScore = -1.0f;
    for (int i = 0; i < kBodyZones; ++i) {
        const ZoneHealth& z = zones[size_t(i)];
        // The weights rank the needs: an artery scores 100, an open fracture 8 and lost health
        // about 3 at most, while a venous bleed of 0.014 scores 14 and so comes before the
        // fracture.
        const float score = (1.0f - z.health / z.maxHealth) * 3.0f + z.venousBleed * 1000.0f +
                            (z.arterialBleed ? 100.0f : 0.0f) + (z.fractured && !z.splinted ? 8.0f : 0.0f);
        if (i == 0 || score > bestScore + 0.01f) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

// A treatment or zone index outside 0..5 never reaches the stock or the zones:
// a bad treatment answers 3 and a bad zone 4, on either side of the range.
int PlayerHealth::checkTreatment(int treatment, int zone) const {
    if (treating()) return TreatmentBusy;
    if (!validIndex(treatment, kTreatments)) return TreatmentNotNeeded;
    if (stock[size_t(treatment)] == 0) return TreatmentNoneLeft;
    // Injections return here, so they accept any zone value and the switch below sees only
    // treatments that need one.
    if (!kTreatmentRows[size_t(treatment)].needsZone) return TreatmentOk;
    if (!validIndex(zone, kBodyZones)) return TreatmentWrongZone;
    const ZoneHealth& z = zones[size_t(zone)];
    switch (treatment) {
        case Bandage:
            return z.venousBleed > 0.0f ? TreatmentOk : TreatmentNotNeeded;
        case Tourniquet:
            if (!isLimb(zone)) return TreatmentWrongZone;
            return z.arterialBleed ? TreatmentOk : TreatmentNotNeeded;
        case Splint:
            if (!isLimb(zone)) return TreatmentWrongZone;
            return z.fractured && !z.splinted ? TreatmentOk : TreatmentNotNeeded;
        default: {  // the medkit; an arterial bleed on a limb alone does not call for it
            const bool coreArtery = !isLimb(zone) && z.arterialBleed;
            // Half a point of missing health is ignored, so a medkit is not spent on a scratch.
            return z.health < z.maxHealth - 0.5f || z.venousBleed > 0.0f || coreArtery ? TreatmentOk : TreatmentNotNeeded;
        }
    }
}

// ---------------------------------------------------------------------------
// Mutators
// ---------------------------------------------------------------------------
void PlayerHealth::reset(const TreatmentStock& preset) {
    zones = fullZones();
    blood = kFullBlood;
    stock = preset;
    // The elapsed time can stay as it is, since startTreatment() zeroes it.
    activeTreatment = -1;
    treatmentZone = -1;
    adrenalineTime = morphineTime = crashTime = 0.0f;
}

// Heals the body only: the stock, the drug timers and a running treatment carry on, unlike in
// reset().
void PlayerHealth::restoreZones() {
    for (ZoneHealth& z : zones) {
        z.health = z.maxHealth;
        z.venousBleed = 0.0f;
        z.arterialBleed = z.fractured = z.splinted = false;
    }
    blood = kFullBlood;
}

// Takes health first, then rolls for bleeding and fracture. The early returns and short-circuit
// tests decide how many numbers are drawn, so reordering them shifts every later roll from the
// same generator.
void PlayerHealth::damageZone(int zone, float amount, bool wound, uint64_t& rng) {
    const int i = clampZone(zone);
    ZoneHealth& z = zones[size_t(i)];
    const float old = z.health;
    z.hitFlash = 1.0f;
    amount *= 0.85f;

    // What a limb cannot take, half of it reaches the torso.
    z.health = old - amount;
    if (z.health < 0.0f) {
        // An arm with 10 left that takes a hit of 40 gets 34 after the reduction; of the 24 left
        // over, 12 reach the torso.
        if (isLimb(i)) zones[ZoneTorso].health -= 0.5f * (amount - old);
        z.health = 0.0f;
    }
    // A hit that is no wound costs health but never bleeds or breaks a bone.
    if (!wound || !(amount > 0.0f)) return;

    // Here the amount is already reduced: 7 gives an even chance of adding 0.0075 to the bleed,
    // and repeated wounds add up.
    if (rngFloat(rng) < std::clamp(amount / 14.0f, 0.25f, 0.9f)) z.venousBleed += amount * 0.0005f + 0.004f;
    if (i == ZoneTorso) return;
    if (!z.arterialBleed && rngFloat(rng) < amount / 220.0f + 0.06f) z.arterialBleed = true;
    // The head never fractures, and a bone already broken keeps its splint through further hits.
    if (!isLimb(i) || z.fractured) return;
    // More than 18 always breaks the bone; a weaker hit can do so only if the limb was under 45 %
    // before it, which is 31.5 for an arm.
    const bool breaks = amount > 18.0f || (old < 0.45f * z.maxHealth && rngFloat(rng) < 0.35f);
    if (breaks) {
        z.fractured = true;
        z.splinted = false;
    }
}

void PlayerHealth::damageSpread(float amount, bool wound, uint64_t& rng) {
    for (int i = 0; i < kBodyZones; ++i) {
        const bool flag = wound && rngFloat(rng) < 0.6f;
        // With an amount of 100 the torso loses 100 * 0.4 * 1.6 * 0.85 = 54.4 and each other zone
        // 16.32, just under the sure fracture limit.
        damageZone(i, amount * kSpreadWeights[size_t(i)] * 1.6f, flag, rng);
    }
}

// Lifts exactly the three values overall() reads, so it stays above zero. Bleeding is not stopped,
// so the effect lasts only until the next loss.
void PlayerHealth::keepAlive() {
    zones[ZoneHead].health = std::max(zones[ZoneHead].health, 1.0f);
    zones[ZoneTorso].health = std::max(zones[ZoneTorso].health, 1.0f);
    blood = std::max(blood, 2.1f);
}

int PlayerHealth::startTreatment(int treatment, int zone) {
    const int status = checkTreatment(treatment, zone);
    if (status != TreatmentOk) return status;
    activeTreatment = treatment;
    treatmentElapsed = 0.0f;
    treatmentZone = kTreatmentRows[size_t(treatment)].needsZone ? zone : -1;
    return TreatmentOk;
}

// Bleeding is updated before blood, so the loss uses this frame's rates. The treatment comes last,
// so a new drug starts with its full time and a closed wound counts from the next call.
void PlayerHealth::update(float dt, float sinceLastHit) {
    // 1-2. Bleeding slows, flashes fade; a quiet zone heals unless it bleeds,
    // has an open fracture or was destroyed.
    const float rate = adrenalineTime > 0.0f ? 0.09f : 0.05f;
    for (ZoneHealth& z : zones) {
        z.venousBleed *= 1.0f - 0.05f * dt;
        // Decay alone would never reach zero, and both healing and blood recovery wait for a rate
        // of exactly zero. A bleed of 0.014 takes about 57 s to get here.
        if (z.venousBleed < 0.0008f) z.venousBleed = 0.0f;
        z.hitFlash = std::max(0.0f, z.hitFlash - 2.5f * dt);

        const float bleed = z.venousBleed + (z.arterialBleed ? kArterialRate : 0.0f);
        if (sinceLastHit <= 4.0f || bleed != 0.0f || (z.fractured && !z.splinted) || z.health <= 0.0f) continue;
        // A splinted bone heals up to 60 %; healing never takes away what is above that.
        const float cap = z.fractured ? 0.6f * z.maxHealth : z.maxHealth;
        // A leg of 80 regains 4 points a second, or 7.2 under adrenaline.
        if (z.health < cap) z.health = std::min(z.health + z.maxHealth * rate * dt, cap);
    }

    // 3. Blood.
    const float total = bleedRate();
    blood = bloodAfterLoss(blood, total * dt);
    if (total == 0.0f) blood = std::min(blood + 0.004f * dt, kFullBlood);

    // 4. Drugs: 40 s of adrenaline, then a 20 s crash.
    if (adrenalineTime > 0.0f) {
        adrenalineTime -= dt;
        if (adrenalineTime <= 0.0f) {
            adrenalineTime = 0.0f;
            crashTime = 20.0f;
        }
    }
    morphineTime = std::max(0.0f, morphineTime - dt);
    crashTime = std::max(0.0f, crashTime - dt);

    // 5. The running treatment takes effect when its time is up, then is consumed.
    if (!treating()) return;
    treatmentElapsed += dt;
    const int t = std::clamp(int(activeTreatment), 0, kTreatments - 1);
    if (treatmentElapsed < kTreatmentRows[size_t(t)].seconds) return;
    // An injection has zone -1, which clamps to the head, but its cases leave the zone untouched.
    ZoneHealth& z = zones[size_t(clampZone(treatmentZone))];
    switch (t) {
        case Bandage:
            z.venousBleed = 0.0f;
            break;
        case Tourniquet:
            z.arterialBleed = false;
            // The squeeze costs an arm 7 of its 70 points but cannot bring the limb down to zero.
            z.health = std::max(z.health - 0.1f * z.maxHealth, 1.0f);
            break;
        case Splint:
            // The fracture flag stays set, so the limb keeps an impairment of 0.45 and the lower
            // healing cap.
            z.splinted = true;
            break;
        case Medkit:
            z.venousBleed = 0.0f;
            // An artery in a limb stays open after a medkit; only the tourniquet closes it.
            if (!isLimb(clampZone(treatmentZone))) z.arterialBleed = false;
            // The floor of 40 % revives a destroyed zone: a leg at 0 goes to 32 + 40 = 72, and one
            // at 50 stops at its full 80.
            z.health = std::min(std::max(0.4f * z.maxHealth, z.health) + 0.5f * z.maxHealth, z.maxHealth);
            break;
        case Adrenaline:
            adrenalineTime = 40.0f;
            // A new dose cancels a crash still running; the next one starts when this dose ends.
            crashTime = 0.0f;
            break;
        default:
            morphineTime = 90.0f;
            break;
    }
    if (stock[size_t(t)] > 0) stock[size_t(t)] -= 1;
    activeTreatment = -1;
    treatmentZone = -1;
}
