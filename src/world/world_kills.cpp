// The statistics step of every frame: HUD notes age, play time and the
// player's deaths are counted, and every fresh corpse the player caused becomes
// a registered kill (statistics, a kill-feed line, a kill text, style points, a
// chain with its announcer calls and support rewards). Twice a second the
// challenges are checked, every 20 s the statistics are saved.
#include <algorithm>
#include <array>
#include <cstddef>

#include "app/localization.h"
#include "audio/Audio.h"
#include "steam/Achievements.h"
#include "steam/Challenges.h"
#include "voxel/Skeleton.h"
#include "world/KillRules.h"
#include "world/World.h"

namespace {

constexpr float kNoteLife = 2.4f;
constexpr float kCorpseSettleTime = 0.3f;  // a corpse is classified by its state this long after death
// A kill belongs to the player when the last player hit is less than this many seconds old at the
// time the corpse is counted.
constexpr float kCreditTime = 8.0f;
// Seconds allowed between two counted kills of one chain; a longer pause sets multiKill back to
// zero.
constexpr float kChainGap = 4.0f;
// Sources from 0 up to this bound are looked up in the weapon table by registerKill; the causes
// numbered from 100 lie above it and so get no weapon counter.
constexpr int kWeaponSources = 94;
constexpr int kSourceExplosion = 100, kSourceKick = 101, kSourceDebris = 102, kSourceVehicle = 103,
              kSourceTakedown = 104;
constexpr int kKatana = 6, kChainsaw = 7, kBat = 8, kHammer = 9, kCrossbow = 12, kThrowingKnives = 15,
              kFreezer = 20, kFists = 22, kSpear = 25, kMachete = 29;

const glm::vec3 kDefaultColour(1.0f, 0.82f, 0.3f);
const glm::vec3 kGore(0.95f, 0.1f, 0.08f);
const glm::vec3 kWrongKill(1.0f, 0.3f, 0.2f);

}  // namespace

// ---------------------------------------------------------------------------
// The rules
// ---------------------------------------------------------------------------
KillKind killKindOf(const KillFacts& k) {
    // The order of these tests is the ranking, because one corpse can meet several: a burning
    // bloater without a head returns here and is filed under its burst alone. An empty stat tells
    // registerKill to add no counter for the kind, and an empty text means no medal and no text
    // bonus.
    if (k.bloater) return {"reventados", "REVENTADO", {0.6f, 0.9f, 0.2f}};
    if (k.headLost) return {"decapitaciones", "DECAPITADO", kGore};
    if (k.headshot) return {"headshots", k.source == kKatana ? "CRANEO PARTIDO" : "HEADSHOT", kDefaultColour};
    if (k.limbsLost >= 2) return {"desmembrados", "DESMEMBRADO", kGore};
    if (k.source == kSourceExplosion) return {"volados", "VOLADO EN PEDAZOS", {1.0f, 0.55f, 0.15f}};
    if (k.burning) return {"quemados", "QUEMADO VIVO", {1.0f, 0.45f, 0.1f}};
    switch (k.source) {
        case kSourceKick: return {"patadas_mortales", "PATADA MORTAL", kDefaultColour};
        case kCrossbow: return {"clavados", "CLAVADO", kDefaultColour};
        case kSpear: return {"empalados", "EMPALADO", kDefaultColour};
        case kThrowingKnives: return {"cuchillazos", "CUCHILLAZO", kDefaultColour};
        case kSourceVehicle: return {"atropellados", "ATROPELLADO", {1.0f, 0.75f, 0.2f}};
        case kSourceDebris: return {"aplastados_escombros", "SEPULTADO", {0.85f, 0.75f, 0.6f}};
        case kFreezer: return {"congelados", "HECHO AÑICOS", {0.6f, 0.9f, 1.0f}};
        case kSourceTakedown: return {"sigilosas", "SIGILOSO", {0.6f, 0.75f, 1.0f}};
        // This kind and the ones below have a text but no stat, so they still earn the text bonus
        // while only the weapon's own counter records them.
        case kKatana: return {"", "CORTE LIMPIO", kDefaultColour};
        case kMachete: return {"", "A MACHETAZOS", kDefaultColour};
        case kChainsaw: return {"", "MOLIDO", kDefaultColour};
        case kBat:
        case kHammer: return {"", "APLASTADO", kDefaultColour};
        case kFists: return {"", "A LAS PIÑAS", kDefaultColour};
        default: return {"", "", kDefaultColour};
    }
}

std::string_view victimName(bool juggernaut, bool zombie, int zombieType, int role) {
    // Juggernaut wins over zombie, and zombie over role, so the role is read only for people who
    // are neither.
    if (juggernaut) return "Juggernaut";
    if (zombie) {
        switch (zombieType) {
            case 2: return "Zombie gordo";
            case 1: return "Zombie rapido";
            case 3: return "Griton";
            case 4: return "Escupidor";
            default: return "Zombie";
        }
    }
    switch (role) {
        case 1: return "Soldado";
        case 2: return "Terrorista";
        case 3: return "Pandillero";
        case 4: return "Drogon";
        default: return "Enemigo";
    }
}

StreakCall streakCall(int n) {
    if (n < 2) return {};
    if (n == 2) return {"DOBLE BAJA", "double"};
    if (n == 3) return {"TRIPLE BAJA", "triple"};
    if (n == 4) return {"CUADRUPLE", "multi"};
    if (n <= 6) return {"MASACRE", "massacre"};
    // Text and cue change at different lengths: 7 keeps the text of 5 and 6 but takes the cue that
    // 8 also uses.
    if (n == 7) return {"MASACRE", "rampage"};
    if (n == 8) return {"CARNICERIA", "rampage"};
    if (n <= 14) return {"CARNICERIA", "unstoppable"};
    return {"APOCALIPSIS", "godlike"};
}

float killBasePoints(bool hasText, bool headKill, int multiKill) {
    // The chain part stops growing at ten kills, worth 100 points. A headshot with a text as third
    // kill of a chain gives 60 + 45 + 25 + 30 = 160.
    return 60.0f + (hasText ? 45.0f : 0.0f) + (headKill ? 25.0f : 0.0f) + 10.0f * float(std::clamp(multiKill, 0, 10));
}

// Expects the sources of the three kills before this one, without the current kill. With {12, 6,
// 12} stored, source 12 gives 0.5, source 6 gives 0.8 and source 25 gives 1.15.
float varietyFactor(const std::array<int, 3>& recentSources, int source) {
    const auto same = std::count(recentSources.begin(), recentSources.end(), source);
    return same >= 2 ? 0.5f : same == 1 ? 0.8f : 1.15f;
}

// Tests for equality, not for a minimum, so a chain that grows by one per kill pays each reward
// once: a chain of nine has brought one turret and one air strike.
SupportReward supportRewardAt(int multiKill) {
    if (multiKill == 5) return SupportReward::Turret;
    if (multiKill == 8) return SupportReward::AirStrike;
    return SupportReward::None;
}

namespace {
// Changes only the letters A to Z; digits, spaces and the bytes of accented letters pass through
// untouched, whatever the locale. Statistics keys built from it therefore stay stable.
std::string asciiCase(std::string_view text, bool upper) {
    std::string out(text);
    for (char& c : out) {
        if (upper && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (!upper && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return out;
}
}  // namespace

std::string weaponKillCounter(std::string_view weaponName) {
    // Without this test a nameless weapon would be counted under the bare prefix; the caller skips
    // an empty key.
    if (weaponName.empty()) return {};
    return "bajas_" + asciiCase(weaponName, false);
}

std::string achievementId(std::string_view challengeId) { return "ACH_" + asciiCase(challengeId, true); }

// ---------------------------------------------------------------------------
// The step
// ---------------------------------------------------------------------------
void World::processKills(float h) {
    std::vector<HudMessage>& notes = feedback.hudMessages;
    // Notes age before the early return below, so they also fade in the menu scene and while
    // statistics are not recorded.
    for (HudMessage& note : notes) note.age += h;
    notes.erase(std::remove_if(notes.begin(), notes.end(), [](const HudMessage& n) { return n.age > kNoteLife; }),
                notes.end());
    if (!feedback.recordStats || scenario.menuScene) return;
    StatsStore& stats = feedback.stats;
    stats.add("tiempo_jugado", time.frameSeconds);
    // Compares with the previous frame, so one death adds one however long the player stays dead.
    if (player.dead && !kills.wasDead) {
        stats.add("muertes", 1.0);
        kills.killsThisLife = 0;
    }
    kills.wasDead = player.dead;
    const float clock = time.clock;
    // Must run before the corpses are counted: a kill after a long pause then starts a new chain
    // at one, and several corpses counted in the same frame still add up.
    if (clock - kills.lastKillTime > kChainGap) kills.multiKill = 0;

    for (size_t i = 0; i < people.list.size(); ++i) {
        Person& p = *people.list[i];
        if (!p.dead || p.killCounted || clock - p.deathTime < kCorpseSettleTime) continue;
        // Set before the credit test, so each corpse is judged once; one that fails the test is
        // not looked at again.
        p.killCounted = true;
        // A corpse still burning is credited even without a recent player hit. Squad members are
        // left out of that, so a burnt companion counts as friendly fire only after a recent hit
        // by the player.
        const bool credited = clock - p.playerHitTime < kCreditTime || (p.burnTimer > 0.0f && !p.isSquad);
        if (credited) registerKill(p);
    }

    kills.challengeTimer -= h;
    if (kills.challengeTimer <= 0.0f) {
        kills.challengeTimer = 0.5f;
        checkChallenges();
    }
    kills.statsSaveTimer -= h;
    if (kills.statsSaveTimer <= 0.0f) {
        kills.statsSaveTimer = 20.0f;
        if (stats.dirty()) stats.save(feedback.statsPath);
    }
}

void World::registerKill(Person& p) {
    StatsStore& stats = feedback.stats;
    const bool announcer = options.announcerOn;
    // Squad members, and below them civilians and hostages, leave early: they add no kill, feed
    // line or style points and neither lengthen the chain nor renew its time.
    if (p.isSquad) {
        stats.add("fuego_amigo", 1.0);
        if (announcer) showMessage("FUEGO AMIGO", kWrongKill, 1.0f);
        return;
    }
    // The zombie test comes first, so a zombie whose role is civilian or hostage still counts as a
    // regular kill.
    if (!p.isZombie && (p.role == KindCivilian || p.role == KindHostage)) {
        stats.add("civiles_muertos", 1.0);
        if (announcer) showMessage(p.role == KindHostage ? "MATASTE UN REHEN" : "CIVIL MUERTO", kWrongKill, 1.0f);
        return;
    }
    stats.add("bajas", 1.0);
    stats.add(p.isZombie ? "bajas_zombie" : p.role == KindSoldier ? "bajas_soldado" : "bajas_criminal", 1.0);
    // Clamped at zero so that a victim holding more blood than bloodMax cannot lower the total.
    stats.add("sangre_litros", std::max(p.bloodMax - p.blood, 0.0f));
    const int source = p.playerHitSource;
    if (source >= 0 && source < kWeaponSources) {
        const std::string counter = weaponKillCounter(weaponTableName(source));
        if (!counter.empty()) stats.add(counter, 1.0);
    }

    KillFacts facts;
    facts.source = source;
    facts.bloater = p.isZombie && p.zombieType == ZombieBloater;
    facts.headshot = p.brainKill;
    facts.burning = p.burnTimer > 0.0f;
    facts.headLost = !p.partJointed[PartHead] || p.parts[PartHead] == nullptr;
    // Relies on the order of the part numbers: everything from PartLeftUpperArm to the end counts
    // as a limb. A part is lost when its joint is gone or its body no longer exists.
    for (int part = PartLeftUpperArm; part < kPersonParts; ++part)
        if (!p.partJointed[size_t(part)] || p.parts[size_t(part)] == nullptr) facts.limbsLost += 1;
    const KillKind kind = killKindOf(facts);
    const bool hasText = !kind.text.empty();
    if (!kind.stat.empty()) stats.add(kind.stat, 1.0);

    // Ranked apart from the medal text: a headless bloater reads DECAPITADO in the feed while its
    // medal says REVENTADO.
    const std::string_view detail = facts.headLost ? std::string_view("DECAPITADO")
                                    : facts.headshot ? std::string_view("CABEZA")
                                                     : kind.text;
    addKillFeed(source, victimName(p.isJuggernaut, p.isZombie, p.zombieType, p.role), detail);
    // killKindOf tests the lost head before the headshot, so a brain kill that also took the head
    // has not reached this counter yet. The two cases exclude each other and nothing is added
    // twice.
    if (facts.headLost && facts.headshot) stats.add("headshots", 1.0);

    if ((options.mutators & Mutator::ExplodingKills) != 0) queueExplosion(p.bodyPosition(*this), 0.25f, 0.6f);
    if ((options.mutators & Mutator::KillSlowMotion) != 0) time.slowMotionTimer = 0.9f;

    // Style points, spoilt by repeating one source.
    KillTally& k = kills;
    // Raised before the points are worked out, so even a lone kill gets the chain's first ten: 70
    // without text or head hit, times 1.15 for a new source, makes 80.5.
    k.multiKill += 1;
    float points = killBasePoints(hasText, facts.headLost || facts.headshot, k.multiKill) *
                   varietyFactor(k.recentSources, source);
    if (player.diving) {
        points *= 1.6f;
        stats.add("bajas_en_el_aire", 1.0);
        if (announcer) showMessage("EN EL AIRE", {0.6f, 0.85f, 1.0f}, 0.6f);
    }
    // Written after varietyFactor has read the ring, otherwise each kill would count as a repeat
    // of itself. The slot index runs 0, 1, 2, 0 and overwrites the oldest source.
    k.recentSources[size_t(k.ringCounter % 3)] = source;
    k.ringCounter = (k.ringCounter + 1) % 3;
    addStylePoints(points);

    view.hitMarker = 1.0f;
    view.hitMarkerKill = true;
    if (audio) audio->play(Sfx::kill_marker, std::nullopt, 0.5f, 0.05f, 1.0f);

    // Support rewards of a zombie game's chain.
    if (gameModeRunning() && isZombieMode()) {
        const SupportReward reward = supportRewardAt(k.multiKill);
        if (reward == SupportReward::AirStrike) {
            k.airStrikeStock += 1;
            showMessage("BOMBARDEO DISPONIBLE [M]", {1.0f, 0.6f, 0.2f}, 0.9f);
        } else if (reward == SupportReward::Turret) {
            k.turretStock += 1;
            showMessage("TORRETA DISPONIBLE [U]", {0.5f, 0.9f, 1.0f}, 0.9f);
        }
    }

    k.killsThisLife += 1;
    // Takes the moment of counting, not the victim's death time; processKills measures the chain's
    // pause from here.
    k.lastKillTime = time.clock;
    stats.keepMax("racha_max", k.multiKill);
    stats.keepMax("bajas_partida_max", k.killsThisLife);

    if (hasText && announcer) {
        showMessage(kind.text, kind.colour, 1.0f);
        if (audio) audio->play(Sfx::medal, std::nullopt, 0.55f, 0.05f, 1.0f);
    }
    const StreakCall call = streakCall(k.multiKill);
    if (k.multiKill >= 2 && announcer) {
        // The size grows by 0.08 per kill from 1.16 at two kills and stops at 1.6 from eight kills
        // on.
        showMessage(call.text, {1.0f, 0.2f, 0.12f}, 1.0f + std::min(0.08f * float(k.multiKill), 0.6f));
        if (k.multiKill >= 3 && audio) audio->play(Sfx::streak, std::nullopt, 0.7f, 0.03f, 1.0f);
        announce(call.cue, true);
    } else if (hasText && facts.headshot) {
        announce("headshot", false);
    }
}

void World::checkChallenges() {
    StatsStore& stats = feedback.stats;
    for (const Challenge& c : challengeTable()) {
        // The finished mark lives in the statistics under its own key, next to the values being
        // tested. Once it is above zero the challenge is skipped, so message, sound and unlock
        // come once.
        const std::string key = "desafio_" + std::string(c.id);
        if (stats.has(key) && stats.get(key) > 0.0) continue;
        if (stats.get(c.statKey) < c.goal) continue;
        stats.add(key, 1.0);
        if (feedback.recordStats) unlockAchievement(achievementId(c.id));
        showMessage(std::string(tr("DESAFIO: ")) + trString(std::string(c.title)), {1.0f, 0.85f, 0.25f}, 1.1f);
        const std::string reward = challengeRewardName(c);
        if (!reward.empty()) showMessage(std::string(tr("Desbloqueado: ")) + reward, {0.6f, 0.95f, 1.0f}, 0.8f);
        if (audio) audio->play(Sfx::challenge, std::nullopt, 0.9f, 0.0f, 1.0f);
    }
}

// The platform's side of the challenges (steam/Challenges.cpp, steam/Achievements.cpp).
std::span<const Challenge> World::challengeTable() const { return challenges(); }
std::string World::challengeRewardName(const Challenge& c) const {
    const ChallengeRow* row = challengeRow(c);
    const char* name = row ? ::challengeRewardName(*row) : nullptr;
    // A challenge without a row or without a reward name gives an empty string, since a
    // std::string must not be built from a null pointer; checkChallenges then leaves out the
    // reward message.
    return name ? name : "";
}
// The leading :: picks the free function; without it the member would call itself without end.
void World::unlockAchievement(const std::string& name) { ::unlockAchievement(name); }
uint32_t World::unlockedMutators() const { return uint32_t(::unlockedMutators(feedback.stats)); }
uint32_t World::unlockedWeaponSkins() const { return ::unlockedWeaponSkins(feedback.stats); }
