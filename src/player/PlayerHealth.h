// PlayerHealth: the player's realistic injury model, six body zones that bleed,
// break and heal, the blood volume, two drugs and a stock of six treatment kits.
//
// Plain data and operations on it, no World: the World holds one by value
// (`World::injuries.health`), feeds damage in through `damageZone` and
// `damageSpread`, runs `update` once per frame while the model is in force and
// reads the queries for speed, aim, reloads, jumping, sprinting and the screen.
// Whether the model is chosen and whether the player is immortal are the
// World's copies of the options ("damage", "immortal").
//
// Zones (`BodyZone`): 0 head, 1 torso (the core), 2 left arm, 3 right arm,
// 4 left leg, 5 right leg (the limbs). Queries and damage clamp a zone index
// into 0..5; the treatment checks refuse one outside it.
//
// Invariants, checked by the tests:
// 1. A zone's health stays in 0..maxHealth, except the torso, which overflow
//    from a limb may push below 0 (the overall health then reads 0).
// 2. Only limbs fracture; the torso never gets an arterial bleed.
// 3. A stock of -1 is unlimited and never changes.
// 4. At most one treatment runs; it is consumed only when it takes effect.
#pragma once

#include <array>
#include <cstdint>

#include <glm/vec3.hpp>

// ---------------------------------------------------------------------------
// Zones and treatments
// ---------------------------------------------------------------------------
using BodyZone = int;
constexpr int kBodyZones = 6;
constexpr BodyZone ZoneHead = 0, ZoneTorso = 1, ZoneLeftArm = 2, ZoneRightArm = 3, ZoneLeftLeg = 4, ZoneRightLeg = 5;

constexpr int kTreatments = 6;
enum TreatmentId : int { Bandage = 0, Tourniquet = 1, Splint = 2, Medkit = 3, Adrenaline = 4, Morphine = 5 };

// One row of the treatment table; name and description are Spanish, shown through `tr`.
struct Treatment {
    const char* name;
    const char* description;
    float seconds;  // to apply
    bool needsZone;
};

// Result of checking or starting a treatment; the health panel shows 1..4.
enum TreatmentStatus : int {
    TreatmentOk = 0,
    TreatmentBusy = 1,       // "YA TE ESTÁS CURANDO" (also: the player is dead)
    TreatmentNoneLeft = 2,   // "NO TE QUEDAN"
    TreatmentNotNeeded = 3,  // "NO HACE FALTA" (also: a treatment index outside 0..5)
    TreatmentWrongZone = 4,  // "NO SIRVE EN ESTA ZONA" (also: a zone index outside 0..5)
};

// The rows, index clamped to 0..5.
const char* zoneName(int zone);
const Treatment& treatmentInfo(int treatment);

// Kits at level start, in treatment order: raid maps (kinds 4, 8, 9), zombie
// modes, other modes, and the sandbox (unlimited).
using TreatmentStock = std::array<int32_t, kTreatments>;
constexpr TreatmentStock kRaidStock = {4, 1, 1, 1, 1, 1};
constexpr TreatmentStock kZombieModeStock = {5, 1, 1, 1, 1, 1};
constexpr TreatmentStock kModeStock = {6, 2, 2, 2, 2, 1};
constexpr TreatmentStock kSandboxStock = {-1, -1, -1, -1, -1, -1};
// The preset by the table's order: map kind first, then zombie mode, then any mode.
const TreatmentStock& startingStock(int mapKind, bool modeRunning, bool zombieMode);

// ---------------------------------------------------------------------------
// The model
// ---------------------------------------------------------------------------
struct ZoneHealth {
    float health = 0.0f;        // 0: destroyed ("INUTILIZADA")
    float maxHealth = 0.0f;     // head 60, torso 120, arms 70, legs 80
    float venousBleed = 0.0f;   // L/s, decays on its own
    bool arterialBleed = false; // a fixed 0.045 L/s that never stops by itself
    bool fractured = false;     // limbs only
    bool splinted = false;
    float hitFlash = 0.0f;      // 1 at a hit, falls 2.5 a second
};

struct PlayerHealth {
    std::array<ZoneHealth, kBodyZones> zones = fullZones();
    float blood = 5.0f;  // litres; 2 left is fatal
    TreatmentStock stock = kSandboxStock;
    int32_t activeTreatment = -1;
    int32_t treatmentZone = -1;
    float treatmentElapsed = 0.0f;
    float adrenalineTime = 0.0f;
    float morphineTime = 0.0f;
    float crashTime = 0.0f;  // the adrenaline's aftermath
    float dripAccumulator = 0.0f;  // phase of the blood-drip timer

    // ---- Queries (no side effects) -------------------------------------------
    // clamp((5 - blood) / 3, 0, 1): 1 is fatal.
    float bloodLoss() const;
    float impairment(int zone) const;
    float headTrauma() const;
    float aimSway() const;
    float speedFactor() const;
    float reloadFactor() const;
    bool canJump() const;
    bool canSprint() const;
    float bleedRate() const;
    bool hasArterialBleed() const;
    // The smallest of head, torso and blood fractions, 0..1; limbs never lower it.
    float overall() const;
    BodyZone worstZone() const;
    int checkTreatment(int treatment, int zone) const;
    bool treating() const { return activeTreatment >= 0; }

    // ---- Mutators ----------------------------------------------------------------
    // Full zones, blood and the preset's kits; the running treatment's clock and
    // the drip phase stay.
    void reset(const TreatmentStock& preset);
    // Full zones and blood only (the full heal).
    void restoreZones();
    // `rng` is the xorshift state every roll draws from, one float per roll.
    void damageZone(int zone, float amount, bool wound, uint64_t& rng);
    void damageSpread(float amount, bool wound, uint64_t& rng);
    void keepAlive();
    int startTreatment(int treatment, int zone);
    // One frame: bleeding, regeneration, blood, drugs and the running treatment.
    void update(float dt, float sinceLastHit);

private:
    static std::array<ZoneHealth, kBodyZones> fullZones();
};

// A kit lying on the ground, dropped by a dead enemy.
struct TreatmentPickup {
    glm::vec3 position{0.0f};
    float age = 0.0f;
    int32_t type = 0;  // treatment index
};
