// The police raids: the judge's rules as plain functions, the frame update that
// counts the people and the lab stations, the bank's executions and the results.
#include "modes/RaidMode.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/localization.h"
#include "audio/Audio.h"
#include "terrain/IndoorMaps.h"
#include "voxel/Random.h"
#include "world/World.h"

// ---------------------------------------------------------------------------
// Rules
// ---------------------------------------------------------------------------
int raidScore(int killed, int arrested, int hostagesSafe, int hostagesDead, float missionTime) {
    // Whole seconds left of a five-minute allowance, never negative. A raid of 100 s has 200 left,
    // worth 600 points.
    const int timeBonus = std::max(int(300.0f - missionTime), 0);
    return 100 * killed + 300 * arrested + 500 * hostagesSafe - 1000 * hostagesDead + 3 * timeBonus;
}

// result is 0 while the raid runs, 1 when won and 2 when lost, and the first verdict stands.
// Defeats are tested before victory, so a player who falls in the frame the last suspect does has
// lost.
void judgeRaid(RaidStatus& s, bool playerDown) {
    if (s.result != 0) return;
    if (playerDown) {
        s.reason = "Te abatieron";
        s.result = 2;
        return;
    }
    // Lost only when more than half have died: of four hostages, two deaths are still allowed and
    // the third ends the raid.
    if (s.hostages > 0 && 2 * s.hostagesDead > s.hostages) {
        s.reason = "Murieron los rehenes";
        s.result = 2;
        return;
    }
    if (s.suspectsAtLarge > 0) return;
    // Each hostage must be either safe or dead; one who is alive and not yet freed keeps the raid
    // open.
    if (s.hostagesSafe + s.hostagesDead < s.hostages) return;
    if (s.laboratory && s.stationsWrecked < s.labStations) return;
    s.result = 1;
    s.score = raidScore(s.suspectsKilled, s.arrested, s.hostagesSafe, s.hostagesDead, s.missionTime);
}

bool labStationWrecked(bool destroyed, int solidNow, int solidAtStart) {
    // Integer arithmetic: a station placed with 1000 solid cells is wrecked at 599 but not at 600.
    return destroyed || solidNow < solidAtStart * 6 / 10;
}

int labStationsWrecked(int placed, int remaining, int wreckedRemaining) {
    // Stations no longer among the objects count as wrecked. With 4 placed, 3 remaining and 1 of
    // those wrecked, the result is 4 + 1 - 3 = 2.
    return std::min(placed + wreckedRemaining - remaining, placed);
}

namespace {

// Measured on the floor plan from the room's centre to the entry point, ignoring walls and the
// real walking route.
float entryDistance(const RoomLayout& layout, int index) {
    const RoomRect& r = layout.rooms[size_t(index)];
    const float cx = 0.5f * (r.x0 + r.x1), cz = 0.5f * (r.z0 + r.z1);
    return std::hypot(cx - layout.startPoint.x, cz - layout.startPoint.z);
}

}  // namespace

std::vector<int> roomsNearestFirst(const RoomLayout& layout) {
    std::vector<int> order;
    for (int i = 0; i < int(layout.rooms.size()); ++i) order.push_back(i);
    // The stable sort keeps equally distant rooms in index order, so the same layout gives the
    // same order.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return entryDistance(layout, a) < entryDistance(layout, b); });
    return order;
}

// skipFirstRoom leaves out the room with index 0, which need not be the one nearest the entry.
std::vector<int> roomsFarthestFirst(const RoomLayout& layout, bool skipFirstRoom) {
    std::vector<int> order;
    for (int i = skipFirstRoom ? 1 : 0; i < int(layout.rooms.size()); ++i) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return entryDistance(layout, a) > entryDistance(layout, b); });
    return order;
}

// Expects the list from roomsNearestFirst and picks from its far end: the two farthest rooms when
// there are at least eight, otherwise one.
std::vector<int> raidHostageRooms(const std::vector<int>& nearestFirst) {
    const size_t n = nearestFirst.size();
    if (n == 0) return {};
    if (n >= 8) return {nearestFirst[n - 2], nearestFirst[n - 1]};
    return {nearestFirst[n - 1]};
}

// ---------------------------------------------------------------------------
// The mode
// ---------------------------------------------------------------------------
RaidMode::RaidMode(int variant) : variant_(variant) {}

// The reset must come first, because the set-up functions add people and stations to the totals in
// status.
void RaidMode::setup(World& world) {
    status = RaidStatus{};
    status.active = true;
    status.bank = variant_ == 1;
    labStationSerials.clear();
    if (variant_ == 1)
        setupBank(world);
    else
        setupRaid(world);
    // The laboratory is a normal raid with stations added, so setupRaid has already run by now.
    if (variant_ == 2) setupLab(world);
    world.applyRaidLoadout();
    world.spawnSwatTeam(world.indoor.roomLayout.startPoint);
}

// Living people are counted afresh each time, so a freed hostage who is killed moves from safe to
// dead. Deaths add to running totals instead, guarded by modeCounted, and so survive the removal
// of the body.
void RaidMode::countPeople(World& world) {
    RaidStatus& s = status;
    int arrested = 0, atLarge = 0, safe = 0;
    for (PersonPtr& ptr : world.people.list) {
        Person* p = ptr.get();
        if (p == nullptr || p->removed) continue;
        if (p->raidRole == kRaidSuspect) {
            if (!p->dead) {
                if (p->cuffed)
                    ++arrested;
                else
                    ++atLarge;
            } else if (!p->modeCounted) {
                p->modeCounted = true;
                s.suspectsKilled += 1;
                // On about half of the suspects' deaths, the first living squad member reports it.
                if (rngFloat(rng()) < 0.5f) {
                    for (Person* member : world.squadMembers()) {
                        if (member->dead) continue;
                        world.speak(*member, "down", 3);
                        break;
                    }
                }
            }
        } else if (p->raidRole == kRaidHostage) {
            if (!p->dead) {
                if (p->freed) ++safe;
            } else if (!p->modeCounted) {
                p->modeCounted = true;
                s.hostagesDead += 1;
            }
        }
    }
    s.arrested = arrested;
    s.suspectsAtLarge = atLarge;
    s.hostagesSafe = safe;
}

void RaidMode::countStations(World& world) {
    int remaining = 0, wrecked = 0;
    for (const VoxelObjectPtr& object : world.objects) {
        if (!object) continue;
        const auto& serials = labStationSerials;
        // Stations are recognised by the serial noted in setupLab; other objects in the world are
        // ignored.
        if (std::find(serials.begin(), serials.end(), object->serial) == serials.end()) continue;
        ++remaining;
        if (labStationWrecked(object->destroyed, object->solidCount, object->registeredSolid)) ++wrecked;
    }
    status.stationsWrecked = labStationsWrecked(status.labStations, remaining, wrecked);
}

// The execution comes before the counting, and the counting before the verdict, so a hostage shot
// in this frame is already included when the raid is judged.
void RaidMode::update(World& world, float dt) {
    RaidStatus& s = status;
    // Stops the clock after the verdict and keeps recordStatistics from running again on later
    // frames.
    if (s.result != 0) return;
    s.missionTime += dt;
    if (variant_ == 1) {
        s.executionTimer -= dt;
        if (s.executionTimer <= 0.0f) {
            // Restarts even if no robber can reach a hostage, so the next try comes a full period
            // later.
            s.executionTimer = kExecutionPeriod;
            executeHostage(world);
        }
    }
    countPeople(world);
    if (s.laboratory) countStations(world);
    judgeRaid(s, world.player.dead || world.god.godMode);
    if (s.result == 1) recordStatistics(world);
}

void RaidMode::recordStatistics(World& world) {
    if (!world.feedback.recordStats) return;
    StatsStore& stats = world.feedback.stats;
    const RaidStatus& s = status;
    if (s.bank) stats.add("bancos_completados", 1.0);
    if (s.laboratory) stats.add("laboratorios_completados", 1.0);
    stats.add("redadas_completadas", 1.0);
    // The has() test lets the first finished raid set a record whatever its score.
    if (!stats.has("redada_puntos_max") || stats.get("redada_puntos_max") < s.score)
        stats.set("redada_puntos_max", s.score);
    const double best = stats.get("redada_tiempo_min");
    // Lower is better here, so a stored value of zero or less is treated as no time yet.
    if (!stats.has("redada_tiempo_min") || best <= 0.0 || best > s.missionTime)
        stats.set("redada_tiempo_min", s.missionTime);
    if (s.hostagesDead == 0 && s.suspectsKilled == 0) stats.add("redadas_sin_bajas", 1.0);
}

// Searches all pairs of an able, unrestrained suspect and an unfreed hostage for the closest one.
// Cuffing, tying or disarming robbers therefore prevents executions, as does freeing the hostages.
void RaidMode::executeHostage(World& world) {
    Person* robber = nullptr;
    Person* victim = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const PersonPtr& a : world.people.list) {
        Person* s = a.get();
        if (s == nullptr || s->removed || s->raidRole != kRaidSuspect || s->dead) continue;
        if (s->cuffed || s->tied || s->surrendered || !s->canUseWeapon() || !s->hasAnyPart()) continue;
        const glm::vec3 from = s->bodyPosition(world);
        for (const PersonPtr& b : world.people.list) {
            Person* h = b.get();
            if (h == nullptr || h->removed || h->raidRole != kRaidHostage || h->dead || h->freed) continue;
            if (!h->hasAnyPart()) continue;
            const float d = glm::length(h->bodyPosition(world) - from);
            // All three change together, so a robber that isn't null implies a victim that isn't
            // null.
            if (d < best) best = d, robber = s, victim = h;
        }
    }
    // The reach is exclusive: a pair exactly kExecutionReach apart does nothing.
    if (robber == nullptr || best >= kExecutionReach) return;

    const glm::vec3 at = victim->bodyPosition(world) + glm::vec3(0.0f, 0.5f, 0.0f);
    if (world.audio) world.audio->play(Sfx::pistol_shot, at, 1.0f, 0.05f, 1.0f);
    world.spawnBlood(at, glm::vec3(0.0f, 1.0f, 0.0f), 40, 0.6f, 1.0f, 3.0f, std::nullopt);
    victim->die(world);
    // Only the executions are counted here; countPeople adds this death to hostagesDead later in
    // the same update.
    status.hostagesExecuted += 1;
    world.showMessage(tr("EJECUTARON A UN REHEN"), glm::vec3(1.0f, 0.2f, 0.15f), 1.1f);
}

void RaidMode::results(World&, Results& out) {
    const RaidStatus& s = status;
    out.won = s.result == 1;
    if (out.won) {
        out.title = tr(s.bank ? "ASALTO RESUELTO" : s.laboratory ? "LABORATORIO DESMANTELADO" : "REDADA COMPLETA");
        out.reason = tr(s.bank ? "Asalto al banco" : s.laboratory ? "Laboratorio" : "Redada SWAT");
        out.addRow("Puntos", s.score, ResultFormat::Count, true);
    } else {
        out.title = tr("MISIÓN FALLIDA");
        // judgeRaid stores the untranslated text, which is translated only when shown.
        out.reason = trString(s.reason);
    }
    out.addRow("Tiempo de la misión", s.missionTime, ResultFormat::Time);
    out.addRow("Sospechosos abatidos", s.suspectsKilled);
    out.addRow("Arrestados", s.arrested);
    if (s.hostages > 0) {
        out.addRow("Rehenes a salvo", s.hostagesSafe, ResultFormat::OfTotal, out.won);
        // total belongs to the row just added, so this must directly follow its addRow.
        out.rows.back().total = s.hostages;
    }
    if (s.hostagesDead > 0) out.addRow("Rehenes muertos", s.hostagesDead);
    // Executed hostages are also part of the dead in the row above.
    if (s.bank && s.hostagesExecuted > 0) out.addRow("Rehenes ejecutados", s.hostagesExecuted);
    if (s.laboratory) {
        out.addRow("Laboratorios destruidos", s.stationsWrecked, ResultFormat::OfTotal);
        out.rows.back().total = s.labStations;
    }
}
