// The World-free rules of the fists, the human shield and the machete.
#include "weapons/CloseCombatRules.h"

#include <algorithm>
#include <cmath>

#include "voxel/Materials.h"
#include "voxel/Random.h"

namespace {

constexpr uint8_t kCloth = 8, kHair = 9, kEye = 10, kWood = 11, kLeaves = 23, kCharcoal = 25, kPus = 26;

}  // namespace

float punchLength(bool heavy) { return heavy ? kHeavyPunchLength : kJabLength; }

// Gives 0.3 at kTapLimit and 0.8 at 0.39 beyond it. The result is not limited here;
// startPunchClock clamps it to 0..1.
float chargeStrength(float charge) { return (charge - kTapLimit) * 0.5f / 0.39f + 0.3f; }

void startPunchClock(PunchClock& clock, bool heavy, float strength, bool shieldHeld) {
    clock.punchTime = 0.0f;
    clock.hitDone = false;
    clock.heavy = heavy;
    // Clearing the charge keeps stepPunchClock from taking it for a fresh release once this punch
    // is over.
    clock.chargeTime = 0.0f;
    clock.queued = false;
    if (heavy) {
        clock.strength = std::clamp(strength, 0.0f, 1.0f);
        clock.hand = 1;
    } else {
        clock.strength = 0.0f;
        // Light punches alternate hands, 0 then 1, but a held shield forces hand 1, the one heavy
        // punches use.
        clock.hand = shieldHeld ? 1 : 1 - clock.hand;
    }
}

// A negative punchTime means no punch is running. While one runs, a press is only remembered and
// no charge builds up; otherwise holding fire charges and letting go punches.
PunchEvents stepPunchClock(PunchClock& clock, float dt, bool fireHeld, bool firePressed, bool shieldHeld) {
    PunchEvents events;
    if (clock.punchTime >= 0.0f) {
        const float T = punchLength(clock.heavy);
        clock.punchTime += dt;
        if (firePressed) clock.queued = true;
        // hitDone lets each punch resolve once, however many steps follow. A single long step can
        // both resolve the hit and end the punch.
        if (!clock.hitDone && clock.punchTime >= kPunchHitFraction * T) {
            clock.hitDone = true;
            events.resolve = true;
        }
        if (clock.punchTime >= T) {
            clock.punchTime = -1.0f;
            // A remembered press chains into a light punch only if the button is up. If it is
            // still held, the press is dropped and the next step starts charging.
            const bool chain = clock.queued && !fireHeld;
            clock.queued = false;
            if (chain) {
                startPunchClock(clock, false, 0.0f, shieldHeld);
                events.started = true;
            }
        }
        return events;
    }
    if (fireHeld) {
        clock.chargeTime += dt;
        // A full charge strikes without waiting for the release.
        if (clock.chargeTime >= kFullCharge) {
            startPunchClock(clock, true, 1.0f, shieldHeld);
            events.started = true;
        }
    } else if (clock.chargeTime > 0.0f) {
        const float charge = clock.chargeTime;
        if (charge < kTapLimit) startPunchClock(clock, false, 0.0f, shieldHeld);
        else startPunchClock(clock, true, chargeStrength(charge), shieldHeld);
        events.started = true;
    }
    return events;
}

// Rises quickly to 1 at the moment of the hit, then eases back to 0 by the end. Halfway to the hit
// it is already 1 - 0.125 = 0.875.
float punchExtension(const PunchClock& clock) {
    if (clock.punchTime < 0.0f) return 0.0f;
    const float u = clock.punchTime / punchLength(clock.heavy);
    if (u < kPunchHitFraction) {
        const float x = 1.0f - u / kPunchHitFraction;
        return 1.0f - x * x * x;
    }
    const float v = std::clamp((u - kPunchHitFraction) / (1.0f - kPunchHitFraction), 0.0f, 1.0f);
    return 1.0f - (3.0f - 2.0f * v) * v * v;
}

GuardAnswer guardAnswer(bool guardUp, float blockTime, float frontDot, bool playerAlive) {
    // A frontDot of exactly 0.25 is not guarded. Below, a blockTime equal to kParryWindow is
    // already a block, not a parry.
    if (!guardUp || frontDot <= 0.25f || !playerAlive) return GuardAnswer::None;
    return blockTime < kParryWindow ? GuardAnswer::Parry : GuardAnswer::Block;
}

// Weight 0 at the start, 1 at half of kSmashLength and 0 again from the full length on. At a
// quarter of the length c is 0.25, so the weight is 0.75.
float smashWeight(float t) {
    if (t < 0.0f) return 0.0f;
    const float w = t / kSmashLength;
    float c;
    if (w < 0.5f) {
        c = (1.0f - 2.0f * w) * (1.0f - 2.0f * w);
    } else {
        const float a = std::clamp((w - 0.5f) * 2.0f, 0.0f, 1.0f);
        c = (3.0f - 2.0f * a) * a * a;
    }
    return 1.0f - c;
}

float bladeSweepAngle(float t, float duration, float startAngle, float endAngle) {
    if (t <= 0.0f) return startAngle;
    // The sweep is complete at 45% of the duration and then holds endAngle. At 22.5%, k is 0.5 and
    // e is 0.875.
    const float k = std::clamp((t / duration) / 0.45f, 0.0f, 1.0f);
    const float e = 1.0f - (1.0f - k) * (1.0f - k) * (1.0f - k);
    return (1.0f - e) * startAngle + e * endAngle;
}

int bladeRayCount(float a0, float a1) {
    // The fan runs i = 0..n inclusive, n at least 1.
    const int n = std::max(1, int(std::ceil((a1 - a0) / kMacheteRaySpacing)));
    return n + 1;
}

TugSchedule drawTugSchedule(uint64_t& rng) {
    TugSchedule schedule;
    // The two draws must keep this order, or the same generator state yields another schedule. A
    // draw of 0.5 gives a time of 0.975.
    schedule.nextTugTime = 0.85f + 0.25f * rngFloat(rng);
    schedule.tugsNeeded = rngFloat(rng) < 0.3f ? 2 : 1;
    return schedule;
}

bool bladeSoftMaterial(uint8_t m) {
    return (m != 0 && (materialInfo(m).organic || m == kCloth || m == kHair || m == kEye)) || m == kPus;
}

BladeAction bladeAction(const BladeHitFacts& f) {
    switch (f.target) {
    case BladeTarget::None: return BladeAction::Pass;
    case BladeTarget::OtherBody: return BladeAction::Glance;
    case BladeTarget::Terrain:
        if (f.material == kLeaves) return BladeAction::CutLeaves;
        if (f.material == kWood || f.material == kCharcoal) return BladeAction::StickWood;
        return BladeAction::Glance;
    case BladeTarget::Object: break;
    }
    // Glass and explosives are decided before the destructible and vehicle tests, so those cannot
    // turn them into a glance.
    if (f.glass) return BladeAction::Shatter;
    if (f.explosive) return BladeAction::Explode;
    const uint8_t m = f.material;
    const bool soft = bladeSoftMaterial(m);
    // Cloth, hair and eyes count as organic in the material table, but on a prop
    // they are matter, not flesh: only a creature's bleed.
    const bool tissue = materialInfo(m).organic && m != kCloth && m != kHair && m != kEye;
    const bool flesh = soft && (f.ofCreature || tissue);
    // Soft matter that is not flesh, such as cloth on a prop, is cut like wood. The same cloth on
    // a creature counts as flesh.
    const bool woodLike = m == kWood || m == kCharcoal || (soft && !flesh);
    if (!f.destructible || f.vehicleBody || (!flesh && !woodLike)) return BladeAction::Glance;
    return flesh ? BladeAction::CutFlesh : BladeAction::CutWoodLike;
}
