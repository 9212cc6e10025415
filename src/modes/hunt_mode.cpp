// The dawn hunt: judging each dead animal once, the wounded that got away,
// the cartridges left, the end and the results.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "animals/Quadruped.h"
#include "app/localization.h"
#include "modes/HuntMode.h"
#include "terrain/Environment.h"
#include "world/World.h"

namespace {

// Scores a hunt by reading the animal list every frame. update credits new kills, recounts the
// wounded and then tests for the end; once over is set only the timers move, so results reads
// frozen totals.
constexpr int kQuota = 5;
constexpr int kPistol = 0;
constexpr int kRifle = 3;

// A weapon the player does not own counts as empty, and a negative reserve counts as zero.
int cartridges(const World& world, int weapon) {
    if (!world.weapons.ownedWeapons[size_t(weapon)]) return 0;
    return world.weapons.magazine[size_t(weapon)] + std::max(world.weapons.reserve[size_t(weapon)], 0);
}

bool bittenLately(const Quadruped& a) { return a.age - a.lastBittenTime < 12.0f; }

}  // namespace

bool huntGame(const QuadSpecies& s) { return !s.rideable && !(s.aggressive && !s.charges); }

// Distance adds 4 points a metre up to 300, reached at 75 m; a clean kill at 50 m is worth 450.
int huntPoints(bool clean, float distance) { return (clean ? 250 : 100) + int(std::min(4.0f * distance, 300.0f)); }

bool huntClean(float firstHitTime, float deathTime) {
    // A negative firstHitTime means no hit was recorded, and such a death counts as clean.
    const float f = firstHitTime < 0.0f ? 0.0f : deathTime - firstHitTime;
    return f < 4.0f;
}

// The text becomes a printf format, so a translation whose conversions differ is dropped; it would
// read the wrong arguments.
const char* huntFormat(const char* spanish) {
    const char* translated = tr(spanish);
    return printfConversions(translated) == printfConversions(spanish) ? translated : spanish;
}

void HuntMode::setup(World&) { *this = HuntMode(); }

void HuntMode::update(World& world, float dt) {
    huntTime += dt;
    if (over) {
        endTimer += dt;
        return;
    }
    const glm::vec3 player = world.playerPosition();
    for (const auto& owned : world.animals.list) {
        Quadruped* a = owned.get();
        if (a == nullptr || !a->dead || a->huntCounted) continue;
        const QuadSpecies& s = *a->species;
        if (s.aggressive && !s.charges) continue;
        // Set before the bite test, so a kill refused for a recent bite cannot earn points later.
        a->huntCounted = true;
        if (bittenLately(*a) || s.rideable) continue;
        // Measured from where the player stands when the death is judged, not when the shot was
        // fired.
        const float d = glm::distance(player, a->position);
        const bool clean = huntClean(a->firstHitTime, a->dead ? a->deathTime : a->age);
        const int points = huntPoints(clean, d);
        prey += 1;
        cleanShots += clean ? 1 : 0;
        score += points;
        longestShot = std::max(longestShot, d);
        char text[160];
        if (clean) std::snprintf(text, sizeof text, huntFormat("TIRO LIMPIO  %s a %.0f m  +%d"), tr(s.name), d, points);
        else std::snprintf(text, sizeof text, huntFormat("%s a %.0f m  +%d"), tr(s.name), d, points);
        world.showMessage(text, clean ? glm::vec3(1.0f, 0.85f, 0.3f) : glm::vec3(0.9f), 0.7f);
    }
    // Counted afresh each frame, so an animal that later dies drops out.
    woundedEscaped = 0;
    for (const auto& owned : world.animals.list) {
        const Quadruped* a = owned.get();
        if (a != nullptr && !a->dead && huntGame(*a->species) && a->health < 0.97f && !bittenLately(*a)) woundedEscaped += 1;
    }
    // The hunt ends only after 5 s without cartridges, and finding one resets the wait.
    if (cartridges(world, kPistol) + cartridges(world, kRifle) <= 0) noAmmoTime += dt;
    else noAmmoTime = 0.0f;
    if (prey >= kQuota || world.player.dead || world.isGodMode() || noAmmoTime > 5.0f) {
        over = true;
        quotaFilled = prey >= kQuota;
        // Applied once, as over blocks a second pass; the score may go negative.
        score -= 75 * woundedEscaped;
        std::printf("Caza: termino en %.0f s, presas %d (limpias %d), puntos %d\n", huntTime, prey, cleanShots, score);
    }
}

void HuntMode::adjustEnvironment(Environment& env) {
    env.hour = 6.6f;
    env.clouds = 0.25f;
    env.wind = 0.1f;
    env.fog = 0.35f;
}

void HuntMode::hudLine(World& world, ModeHud& hud) {
    char text[96];
    std::snprintf(text, sizeof text, huntFormat("CAZA   balas %d"), cartridges(world, kRifle));
    hud.title = text;
    hud.progress = std::min(prey, kQuota);
    hud.progressMax = kQuota;
}

void HuntMode::results(World& world, Results& out) {
    out.won = quotaFilled;
    // A filled quota outranks a death on the same frame.
    out.title = quotaFilled ? tr("CUPO COMPLETO") : (world.player.dead || world.isGodMode()) ? tr("TE CAZARON A VOS") : tr("SIN BALAS");
    out.reason = tr("Caza en el bosque");
    out.addRow("Presas", prey, ResultFormat::OfTotal, true);
    out.rows.back().total = kQuota;
    out.addRow("Tiros limpios", cleanShots);
    out.addRow("Tiro mas largo (m)", std::floor(longestShot));
    out.addRow("Presas heridas que escaparon", woundedEscaped);
    out.addRow("Puntos", score, ResultFormat::Count, true);
}
