// The World's side of the game modes: the factory, the moments the World asks
// the running mode (start, map set-up, frame, permissions), the status blocks
// and the run's results.
#include <algorithm>

#include "app/localization.h"
#include "modes/BattleModes.h"
#include "modes/EvacMode.h"
#include "modes/GameMode.h"
#include "modes/RaidMode.h"
#include "modes/HuntMode.h"
#include "modes/NightMode.h"
#include "modes/OceanMode.h"
#include "modes/WaveMode.h"
#include "world/World.h"

// ---------------------------------------------------------------------------
// Factory and records
// ---------------------------------------------------------------------------
std::unique_ptr<GameMode> makeGameMode(int mapKind, bool wave) {
    // The wave flag wins over the map kind, so a wave game on map 4 gets WaveMode rather than
    // RaidMode. Kind 12 passes 1, kind 7 passes 2 and the others pass 0.
    if (wave) return std::make_unique<WaveMode>(mapKind == 12 ? 1 : mapKind == 7 ? 2 : 0);
    // Kinds 4, 8 and 9 become raid numbers 0, 1 and 2; a new raid map needs both the test and the
    // mapping extended.
    if (mapKind == 4 || mapKind == 8 || mapKind == 9) return std::make_unique<RaidMode>(mapKind == 4 ? 0 : mapKind == 8 ? 1 : 2);
    if (mapKind == 6) return std::make_unique<NightMode>();
    if (mapKind == 15) return std::make_unique<WarMode>();
    if (mapKind == 16 || mapKind == 17) return std::make_unique<TrenchMode>(mapKind == 17);
    if (mapKind == 18) return std::make_unique<HuntMode>();
    if (mapKind == 11) return std::make_unique<EvacMode>();
    if (mapKind == 21) return std::make_unique<OceanMode>();
    // The other map kinds run no mode. The null pointer is a normal result: the permission queries
    // below read it as the sandbox.
    return nullptr;
}

void Results::addRow(std::string_view label, double value, ResultFormat format, bool highlight) {
    ResultRow row;
    // Labels are translated here, so callers pass the source text, such as "Bajas", and not an
    // already translated one.
    row.label = trString(std::string(label));
    row.value = value;
    row.format = format;
    row.highlight = highlight;
    rows.push_back(std::move(row));
}

namespace {

// The default blocks readers see while their mode does not run.
const WaveStatus kNoWave{};
// These live at namespace scope because the status accessors return references, which must stay
// valid after the call.
const RaidStatus kNoRaid{};
const NightStatus kNoNight{};
const EvacStatus kNoEvac{};

}  // namespace

// ---------------------------------------------------------------------------
// Start, map set-up and frame
// ---------------------------------------------------------------------------
void World::startGameMode(int mapKind, bool wave) {
    std::unique_ptr<GameMode> next = makeGameMode(mapKind, wave);
    // After the swap, next holds the previous mode and destroys it on return. A null result
    // therefore ends the running mode and leaves the sandbox. Set-up is a separate call,
    // gameModeSetup.
    modeRun.mode.swap(next);  // the previous mode goes only once the new one is in
}

bool World::gameModeRunning() const { return modeRun.mode != nullptr; }
bool World::gameModeBuildsOwnMap() const { return modeRun.mode && modeRun.mode->buildsOwnMap(); }
void World::gameModeSetup() {
    if (modeRun.mode) modeRun.mode->setup(*this);
}
void World::adjustEnvironmentByMode(Environment& environment) {
    if (modeRun.mode) modeRun.mode->adjustEnvironment(environment);
}
// The mode gets the input by reference, so it can change what the player's controls do this frame;
// gameModeUpdate passes only the time step.
void World::gameModePreUpdate(PlayerInput& input) {
    if (modeRun.mode) modeRun.mode->preUpdate(*this, input);
}
void World::gameModeUpdate(float h) {
    if (modeRun.mode) modeRun.mode->update(*this, h);
}
bool World::gameModeIsOver() const { return modeRun.mode && modeRun.mode->isOver(); }

// ---------------------------------------------------------------------------
// Permissions (no mode: the sandbox's answers)
// ---------------------------------------------------------------------------
bool World::gameModeAllowsRespawn() const { return !modeRun.mode || modeRun.mode->allowsRespawn(); }
// Unlike the permissions around it, this one answers false without a mode.
bool World::isZombieMode() const { return modeRun.mode && modeRun.mode->isZombieMode(); }
bool World::gameModeAllowsSupport() const { return !modeRun.mode || modeRun.mode->allowsSupport(); }
bool World::gameModeAllowsCollapse() const { return !modeRun.mode || modeRun.mode->allowsCollapse(); }
// 1.0 leaves crater sizes unscaled when no mode runs.
float World::gameModeCraterScale() const { return modeRun.mode ? modeRun.mode->craterScale() : 1.0f; }
bool World::gameModeAllowsEnemyMoves() const { return !modeRun.mode || modeRun.mode->allowsEnemyMoves(); }

// ---------------------------------------------------------------------------
// Status blocks
// ---------------------------------------------------------------------------
WaveStatus* World::waveStatusOrNull() {
    // A dynamic_cast of a null pointer gives null, so one test covers both no mode and a mode of
    // another type. The pointer reaches into the running mode and dies with it, so it must not be
    // kept across startGameMode.
    auto* wave = dynamic_cast<WaveMode*>(modeRun.mode.get());
    return wave ? &wave->status : nullptr;
}
const WaveStatus& World::waveStatus() const {
    // The reference is either the live block inside the mode or the shared default, so readers
    // need no null check. Fetch it again after a mode change.
    const auto* wave = dynamic_cast<const WaveMode*>(modeRun.mode.get());
    return wave ? wave->status : kNoWave;
}
const RaidStatus& World::raidStatus() const {
    const auto* raid = dynamic_cast<const RaidMode*>(modeRun.mode.get());
    return raid ? raid->status : kNoRaid;
}
const NightStatus& World::nightStatus() const {
    const auto* night = dynamic_cast<const NightMode*>(modeRun.mode.get());
    return night ? night->status : kNoNight;
}
const EvacStatus& World::evacStatus() const {
    const auto* evac = dynamic_cast<const EvacMode*>(modeRun.mode.get());
    return evac ? evac->status : kNoEvac;
}
void World::setEvacWait(float seconds) {
    // With another mode or none running, the call does nothing; the two setters below behave the
    // same way.
    if (auto* evac = dynamic_cast<EvacMode*>(modeRun.mode.get())) evac->status.countdown = seconds;
}
void World::setNightHours(float hours) {
    if (auto* night = dynamic_cast<NightMode*>(modeRun.mode.get())) night->status.elapsed = hours;
}
void World::setRaidExecutionTimer(float seconds) {
    if (auto* raid = dynamic_cast<RaidMode*>(modeRun.mode.get())) raid->status.executionTimer = seconds;
}

bool World::waveGameActive() const { return waveStatus().active; }
bool World::waveModeIndoors() const { return waveStatus().active; }
bool World::waveShopPause() const { return waveStatus().active && waveStatus().state == 0; }
void World::addWaveScore(int points) {
    if (WaveStatus* wave = waveStatusOrNull()) wave->score += points;
}
bool World::raidRunning() const { return raidStatus().active; }
bool World::evacuationRunning() const { return evacStatus().active; }

// ---------------------------------------------------------------------------
// Run and results
// ---------------------------------------------------------------------------
void World::snapshotSessionStats() {
    // Both snapshots start equal, so runStatDelta gives 0 for each stat until the end of the run
    // is recorded.
    modeRun.startSnapshot = feedback.stats;
    modeRun.overSnapshot = feedback.stats;
    modeRun.bestStreak = 0;
    modeRun.sinceEnd = 0.0f;
    modeRun.restartRequested = 0;
    // Clearing this lets updateGameOver take a fresh end snapshot for the next run.
    modeRun.overTaken = false;
}

void World::updateGameOver(float h) {
    // multiKill is only the current streak, so the maximum has to be gathered frame by frame. It
    // is read before the end test, so a streak made in the final frame counts.
    modeRun.bestStreak = std::max(modeRun.bestStreak, kills.multiKill);
    if (!isGameOver()) {
        modeRun.sinceEnd = 0.0f;
        return;
    }
    // The stats are copied once, in the first frame that sees the end. Kills made while the
    // results are on screen do not change the totals.
    if (!modeRun.overTaken) {
        modeRun.overSnapshot = feedback.stats;
        modeRun.overTaken = true;
    }
    modeRun.sinceEnd += h;
}

double World::runStatDelta(std::string_view name) const {
    // The counters run on across runs, hence the subtraction: 500 "bajas" at the start and 530 at
    // the end give 30.
    return modeRun.overSnapshot.get(name) - modeRun.startSnapshot.get(name);
}

bool World::buildResults(Results& results) {
    if (!isGameOver()) return false;
    // Starting from an empty block keeps rows from piling up when the results are built
    // repeatedly. When the game is not over, the caller's block is left untouched.
    results = Results{};
    results.sinceEnd = modeRun.sinceEnd;
    // A drone mission's rows stand alone: no common rows follow them.
    if (droneMission.active) {
        droneMissionResults(results);
        return true;
    }
    // The mode writes first, so the rows it adds stand above the common ones.
    modeRun.mode->results(*this, results);
    results.addRow("Tiempo", runStatDelta("tiempo_jugado"), ResultFormat::Time);
    results.addRow("Bajas", runStatDelta("bajas"), ResultFormat::Count, true);
    results.addRow("Tiros a la cabeza", runStatDelta("headshots"));
    // Without a shot the row is left out, which also avoids dividing by zero. One shot can score
    // several hits, so the figure is capped: 12 hits from 10 shots would be 120 and shows as 100.
    const double shots = runStatDelta("disparos");
    if (shots > 0.0)
        results.addRow("Precisión", std::min(runStatDelta("aciertos") / shots * 100.0, 100.0), ResultFormat::Percent);
    results.addRow("Decapitaciones", runStatDelta("decapitaciones"));
    results.addRow("Desmembrados", runStatDelta("desmembrados"));
    // This is already a value of the run, reset by snapshotSessionStats, so it needs no
    // subtraction.
    results.addRow("Mejor racha", modeRun.bestStreak);
    results.addRow("Sangre derramada", runStatDelta("sangre_litros"), ResultFormat::Litres);
    // Pairs of row label and stat name. The label gets translated, while the stat name must match
    // the counter's key exactly.
    static constexpr std::pair<const char*, const char*> kOptional[] = {
        {"Quemados", "quemados"},
        {"Volados por explosiones", "volados"},
        {"Congelados", "congelados"},
        {"Cuchillazos", "cuchillazos"},
        {"Patadas mortales", "patadas_mortales"},
        {"Atropellados", "atropellados"},
        {"Aplastados por escombros", "aplastados_escombros"},
        {"Civiles muertos", "civiles_muertos"},
        {"Fuego amigo", "fuego_amigo"},
    };
    for (const auto& [label, stat] : kOptional) {
        const double value = runStatDelta(stat);
        // Rows whose count stayed at zero are dropped to keep the list short.
        if (value > 0.0) results.addRow(label, value);
    }
    return true;
}
