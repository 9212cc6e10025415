// The play HUD's frame: the facts of the frame, which elements are up, and the
// elements in their drawing order (later ones over earlier ones).
#include "ui/hud/PlayHud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/game_input.h"
#include "app/key_names.h"
#include "app/localization.h"
#include "imgui.h"
#include "modes/Race.h"
#include "ocean/Leviathan.h"
#include "people/Person.h"
#include "robot/RobotState.h"
#include "ui/hud/HudDraw.h"
#include "ui/hud/MatchReport.h"
#include "ui/hud/PlaneInstruments.h"
#include "ui/hud/PlayHudElements.h"
#include "ui/hud/PlayerHud.h"
#include "ui/hud/SubmarineHud.h"
#include "ui/UiDraw.h"
#include "world/World.h"
#include "world/WorldRules.h"

// ---------------------------------------------------------------------------
// Reading the World
// ---------------------------------------------------------------------------
void readPlayHudFacts(World& world, PlayHudFacts& f) {
    // The record is reused from frame to frame. Values that belong to a flag, such as the
    // juggernaut's blood or the race's numbers, are refreshed only while that flag is true and
    // otherwise keep what they last held, so a reader has to test the flag first.
    f.bulletCamera = world.isBulletCamActive();
    f.godMode = world.isGodMode();
    f.menuScene = world.scenario.menuScene;
    f.robotMode = world.isRobotMode();
    f.robotCarForm = world.robotMode && world.robot.carForm.get() != nullptr;
    f.dead = world.player.dead;
    f.gameOver = world.isGameOver();
    const Leviathan& monster = leviathanState(world);
    f.swallowed = monster.active && monster.playerCaught;  // dead in the jaws: "TE TRAGÓ"
    f.aboardSubmarine = world.aboardSubmarine();
    f.flyingPlane = world.flyingPlane();

    f.health = world.player.hudHealth;
    f.armour = world.player.armour;
    f.air = world.waterEffects.breath;
    for (size_t i = 0; i < f.slots.size(); ++i) f.slots[i] = world.weapons.weaponSlots[i];
    world.weaponHudInfo(f.weapon);
    f.grenadeType = world.weapons.grenadeType;
    f.scopeBlend = world.weapons.scopeBlend;
    f.aimBlend = world.aimBlend();
    f.grenadeCookTime = world.grenadeCookTime();
    f.physgunHolding = world.physgunHeld();
    f.physgunTension = world.physgunTension();
    f.frozenObjects = world.frozenObjectCount();
    f.sprayColour = world.sprayColorIndex();
    f.sprayColourTime = world.spray.shakeTime;
    // Outside robot mode the text is emptied, so no help line from an earlier frame stays behind.
    f.robotHelp = f.robotMode ? world.robotHelpText() : std::string();
    f.healthModel = world.healthModelActive();
    f.body = world.injuries.health;

    const World::Vehicle* tank = world.drivenTank.get();
    const World::Vehicle* car = world.drivenCar.get();
    // The filled tank slot and the World's own answer about driving a tank are kept apart. The
    // slot brings up the vehicle panel and hides the hit marker; the answer hides the weapon panel
    // and picks the cannon's status line.
    f.tankSlot = tank != nullptr;
    f.drivingCar = car != nullptr;
    f.drivingTank = world.drivingTank();
    // The car wins if both handles are filled. With neither, health and speed are set to 0 instead
    // of keeping the last vehicle's.
    const World::Vehicle* driven = car != nullptr ? car : tank;
    f.vehicleHealth = driven != nullptr ? driven->health : 0.0f;
    f.speedKmh = driven != nullptr ? world.drivenSpeedKmh() : 0.0f;
    f.vehicleName = car != nullptr ? world.vehicleKindName() : "";
    f.cannonReadiness = tankCannonReadiness(world);

    f.styleRank = world.styleRank();
    f.styleProgress = world.styleProgress();
    f.stylePulse = world.feedback.styleFlash;
    f.hitMarker = world.view.hitMarker;
    f.hitKill = world.view.hitMarkerKill;
    f.hitHead = world.shots.headshot;
    f.lensBlood = world.view.lensBlood;
    f.messages = world.feedback.hudMessages;
    f.killFeed = world.feedback.killFeed;
    f.damage = world.feedback.damageIndicators;
    f.clock = world.time.clock;
    f.playerPosition = world.playerPosition();
    f.eye = world.eyePosition();
    f.view = world.viewDirection();
    // The call fills the grenade's position through its argument; the position means something
    // only when the result is true.
    f.grenadeNear = world.nearestEnemyGrenade(f.grenade);
    f.prompt = world.interactionPrompt();

    world.radarBlips(f.blips, 40.0f);
    f.wantedStars = world.wantedStars();
    f.policeSees = world.police.policeSeesPlayer;  // officers in sight, or the gunship
    const Person* juggernaut = world.findJuggernaut();
    f.juggernaut = juggernaut != nullptr;
    if (juggernaut != nullptr) {
        f.juggernautBlood = juggernaut->blood;
        f.juggernautBloodStart = juggernaut->bloodMax;
        f.juggernautArmour = juggernaut->armor;
        f.juggernautArmourStart = juggernaut->armorMax;
    }
    f.abomination = world.abominationAlive();
    f.abominationHealth = world.abominationHealthFraction();
    f.gunship = world.isGunshipActive();
    f.gunshipHealth = world.gunshipHealthFraction();

    f.modeRunning = world.gameMode() != nullptr;
    // Cleared before the mode writes into it, so a title, team or marker that the mode does not
    // set this frame is gone. With no mode running it stays empty.
    f.mode = ModeHud{};
    if (GameMode* mode = world.gameMode()) mode->hudLine(world, f.mode);
    f.wave = world.waveStatus();
    f.night = world.nightStatus();
    f.raid = world.raidStatus();
    f.evac = world.evacStatus();
    f.squad.clear();
    for (const Person* p : world.squadMembers()) {
        PlayHudFacts::SquadRow row;
        row.number = p->squadIndex;
        // 5 counts as full blood, so 2.5 becomes 0.5 and reads 50 % in the squad line.
        row.blood = p->blood / 5.0f;
        row.dead = p->dead;
        row.combat = p->squadFiring || p->squadTarget.get() != nullptr;
        row.status = p->squadStatus();
        f.squad.push_back(row);
    }
    f.raceRunning = isRaceActive(world);
    if (f.raceRunning) {
        const RaceState& race = raceState(world);
        f.raceCountdown = race.race.countdown;
        f.raceTime = race.race.time;
        f.raceNext = race.race.next;
        f.raceCount = int(race.race.checkpoints.size());
        f.raceBest = race.bestTime;
        f.raceTarget = nextCheckpointPosition(world);
    }

    // Strikes are stocked in two places, the weapons and the kill rewards, and the HUD shows the
    // sum. The turrets below are added up the same way.
    f.airStrikes = world.weapons.airStrikeStock + world.kills.airStrikeStock;
    f.airStrikeCooldown = world.disasters.airStrikeCooldown;
    f.turrets = world.weapons.turretStock + world.kills.turretStock;
    f.turretCooldown = world.weapons.turretCooldown;
    f.turretsStanding = world.turretCount();
    f.barricades = world.weapons.barricadeStock;
    f.waveOrNight = f.wave.active || f.night.active;

    // One entry per gadget of the World, in the same order, so the selected and hovered indices
    // fit this list too. Each entry is reset first, and an empty slot keeps the reset entry
    // instead of shifting the ones after it.
    f.gadgets.resize(world.gadgets.size());
    for (size_t i = 0; i < world.gadgets.size(); ++i) {
        f.gadgets[i] = GadgetHud{};
        if (world.gadgets[i]) world.gadgets[i]->hud(f.gadgets[i]);
    }
    f.selectedGadget = world.weapons.selectedGadget;
    f.gadgetWheel = world.gadgetWheel.open;
    f.gadgetHover = world.gadgetWheel.highlight;
    f.gadgetCursor = world.gadgetWheel.cursor;
    f.gadgetsUsable = world.canUseGadgets();
    f.uiTime = float(ImGui::GetTime());

    const RobotState& robot = world.robot;
    f.robotLaser = robot.laserEnergy;
    f.robotLaserOn = robot.laserOn;
    f.robotGrabMarked = robot.grabTargetValid;
    // The projection runs only for a valid target, and for a point 0.05 above it. The screen
    // position may be used only when this is true.
    f.robotGrabOnScreen =
        robot.grabTargetValid && world.worldToScreen(robot.grabTarget + glm::vec3(0.0f, 0.05f, 0.0f), f.robotGrabScreen);
    f.robotGrab = f.robotMode ? world.robotGrabState() : 0;
    f.robotTear = robot.tearProgress;
    f.robotSwing = robot.swingSpeed;

    glm::vec3 lock(0.0f);
    // The call writes the target's position into lock. The distance below is measured from f.eye,
    // which must therefore be read earlier in this function; without a target it is 0.
    f.javelinTarget = world.javelinLockTarget(lock, f.javelinProgress);
    f.javelinOnScreen = f.javelinTarget && world.worldToScreen(lock, f.javelinScreen);
    f.javelinDistance = f.javelinTarget ? glm::length(lock - f.eye) : 0.0f;

    // Relies on the weapon record filled further up. Three weapons have a charge to show, each
    // from its own source; for the others 0 keeps the charge bar hidden.
    switch (f.weapon.weaponId) {
        case 25: f.weaponCharge = world.spearCharge(); break;
        case 27: f.weaponCharge = world.lassoWindup(); break;
        case 28: f.weaponCharge = world.slingCharge(); break;
        default: f.weaponCharge = 0.0f; break;
    }
}

// ---------------------------------------------------------------------------
// Which elements are up
// ---------------------------------------------------------------------------
PlayHudShown playHudShown(const PlayHudFacts& f, bool touch) {
    PlayHudShown v;
    // The bullet camera hides the whole HUD: the flags go back as they were constructed, and the
    // drawing routine stops when `anything` is not set.
    if (f.bulletCamera) return v;
    v.anything = true;
    const bool aboard = f.aboardSubmarine || f.flyingPlane;
    const bool deadOrGod = f.dead || f.godMode;
    v.playerHud = !f.godMode && !f.menuScene;
    // The flags narrow step by step: the health panel drops out in robot mode, and the slot row
    // and weapon panel drop out aboard a submarine or plane as well. The bottom line starts again
    // from playerHud, which is why robot mode can still have it.
    v.healthPanel = v.playerHud && !f.robotMode;
    v.slotRow = v.healthPanel && !aboard;
    v.weaponPanel = v.healthPanel && !f.drivingTank && !aboard;
    v.bottomLine = v.playerHud && !touch && !aboard;
    v.robotHelpLine = v.bottomLine && f.robotMode;
    v.styleRank = f.styleRank >= 0 && !deadOrGod;
    // Asks the look itself, so the rule for showing the marker stands in one place. The scale of 1
    // does not matter here, because only `shown` is read.
    v.hitMarker = hitMarkerLook(f.hitMarker, f.hitKill, f.hitHead, f.tankSlot, 1.0f).shown;
    v.vehiclePanel = f.tankSlot || f.drivingCar;
    // A wave keeps the radar up even with nothing on it, so it does not come and go as the last
    // enemies fall.
    v.radar = (!f.blips.empty() || f.wave.active) && !f.flyingPlane;
    v.race = f.raceRunning;
    v.wantedStars = f.wantedStars > 0;
    v.bossBars = !f.gameOver && (f.juggernaut || f.abomination || f.gunship);
    v.damageArcs = !f.damage.empty() && !deadOrGod;
    // Past 0.6 of the blend the sight covers the view. Weapon 24 gets the launch unit and the rest
    // get the scope, so the two flags exclude each other.
    const bool scoped = f.scopeBlend > 0.6f;
    v.launchUnit = scoped && f.weapon.weaponId == 24;
    v.scope = scoped && f.weapon.weaponId != 24;
    // A negative time means that no grenade is being cooked; 0 already counts as the first moment
    // of cooking.
    v.grenadeCook = f.grenadeCookTime >= 0.0f;
    v.grenadeWarning = f.grenadeNear && !deadOrGod;
    v.evacuation = f.evac.active && !f.gameOver;
    v.bodyStatus = f.healthModel && !f.robotMode && !f.godMode && !f.dead && !f.menuScene && !f.gameOver;
    // A running mode alone is not enough: it must have given a title, a team, a progress goal or a
    // marker, or there is nothing to draw.
    v.modeLine = f.modeRunning && !f.gameOver && (!f.mode.title.empty() || !f.mode.teams.empty() ||
                                                  f.mode.progressMax > 0 || !f.mode.markers.empty());
    v.night = f.night.active && !f.gameOver;
    v.prompt = !f.prompt.empty();
    v.weaponPrompts = !f.robotMode && !f.flyingPlane;
    v.waveLine = f.wave.active && (f.wave.state == 0 || f.wave.state == 1);
    v.squad = !f.squad.empty();
    v.raidRunning = f.raid.active && f.raid.result == 0;
    v.raidEnd = f.raid.active && f.raid.result != 0 && !f.gameOver;
    v.deathText = deadOrGod && !f.gameOver;
    v.matchReport = f.gameOver;
    // The text's own builder decides: an empty string means no line. A change to the conditions
    // there changes this flag too. The turret's flag works the same way.
    v.airStrike = !airStrikeLine(f).empty();
    v.barricade = f.barricades > 0;
    v.turret = !turretLine(f).empty();
    // The selection may be negative or lie past the end of the list. The sign is tested first,
    // because the cast would turn -1 into a huge index.
    const bool hasGadget = f.selectedGadget >= 0 && size_t(f.selectedGadget) < f.gadgets.size();
    v.gadgetWheel = f.gadgetWheel && !f.gadgets.empty();
    if (hasGadget && !f.gameOver && !f.gadgetWheel && !aboard) {
        const GadgetHud& g = f.gadgets[size_t(f.selectedGadget)];
        // A gadget in flight shows its feed, one at rest its hint. One that is ending, or cannot
        // be used now, shows neither.
        v.gadgetFeed = g.flying;
        v.gadgetHint = !g.flying && !g.ending && f.gadgetsUsable;
    }
    v.robotPanel = f.robotMode && !f.robotCarForm;
    // One bar at most: 1 is the tearing bar, for grab state 2, and 2 the swing bar, for grab state
    // 1. The small thresholds keep a bar from showing while its value is next to nothing.
    if (v.robotPanel && f.robotGrab == 2 && f.robotTear > 0.01f) v.robotGrabBar = 1;
    else if (v.robotPanel && f.robotGrab == 1 && f.robotSwing > 0.3f) v.robotGrabBar = 2;
    v.chargeBar = v.weaponPrompts && f.weaponCharge > 0.0f;
    return v;
}

std::string airStrikeLine(const PlayHudFacts& f) {
    // With no strike in stock the cooldown alone keeps the line up, but only outside waves and
    // nights. In robot mode there is no line.
    if (f.robotMode || !(f.airStrikes > 0 || (!f.waveOrNight && f.airStrikeCooldown > 0.0f))) return {};
    char buf[96];
    if (f.airStrikeCooldown > 0.0f) {
        // The fraction is cut off and 1 added, so the last part of a second still reads 1: 0.4
        // gives 1 and 7.5 gives 8.
        std::snprintf(buf, sizeof buf, tr("Bombardeo en %d s"), int(f.airStrikeCooldown) + 1);
        return buf;
    }
    return withNumber(rebindKeyHints(tr("[M] BOMBARDEO x%d")), f.airStrikes);
}

float supportLinesLowest(const PlayHudFacts& f, const PlayHudShown& v) {
    constexpr float kLineHeight = 18.0f, kGap = 4.0f;
    float clear = 0.0f;  // the highest thing below the lines, above the bottom
    if (v.healthPanel) {
        // The player HUD's health panel, 44 s up and 54 s tall (66 s with the
        // vest's bar), the air line's text 30 s over its top.
        clear = 44.0f + (f.armour > 0.0f ? 66.0f : 54.0f) + (f.air < 0.999f ? 30.0f : 0.0f);
    }
    // Worked through: with no vest and full air the panel reaches 44 + 54 = 98, so the lines start
    // at 98 + 4 + 18 = 120. A vest makes it 132, and low air with the vest 162. Without the panel
    // it is the minimum, 110.
    return std::max(110.0f, clear + kGap + kLineHeight);
}

std::string turretLine(const PlayHudFacts& f) {
    if (f.robotMode) return {};
    // Unlike the strike's line, this one also stays while a turret is standing, even when the
    // stock is empty.
    if (!(f.turrets > 0 || f.turretsStanding > 0 || (!f.waveOrNight && f.turretCooldown > 0.0f))) return {};
    char buf[96];
    if (f.turretCooldown > 0.0f) {
        std::snprintf(buf, sizeof buf, tr("Torreta en %d s"), int(f.turretCooldown) + 1);
        return buf;
    }
    // With no cooldown and no stock, the test above can only have passed because a turret stands.
    // The line then names the key without a count.
    if (f.turrets <= 0) return rebindKeyHints(tr("[U] TORRETA"));
    return withNumber(rebindKeyHints(tr("[U] TORRETA x%d")), f.turrets);
}

std::string waveLineText(const PlayHudFacts& f) {
    const WaveStatus& w = f.wave;
    char buf[200];
    // State 0 is the break before a wave, so the line names the coming wave, w.wave + 1: after
    // wave 3 it announces 4. Otherwise it gives the running wave's own number.
    if (w.state == 0) {
        // The hint is rewritten after formatting: a key name such as "%" must
        // never reach the format.
        std::snprintf(buf, sizeof buf, tr("Oleada %d en %.0f s   |   Puntos: %d   |   $%d   [O] TIENDA"), w.wave + 1,
                      double(w.breakTimer), w.score, w.points);
        return rebindKeyHints(std::string(buf));
    }
    std::snprintf(buf, sizeof buf, tr("OLEADA %d   |   Enemigos por venir: %d   |   Puntos: %d   |   Bajas: %d"),
                  w.wave, w.pending, w.score, w.kills);
    return buf;
}

std::string modeTeamRow(const ModeHud::Team& t) {
    char buf[160];
    std::snprintf(buf, sizeof buf, tr("%s  %d   bajas %d"), t.name.c_str(), t.strength, t.losses);
    return buf;
}

float javelinBracketHalfWidth(float distance, float progress, float s) {
    // The bracket shrinks with distance: 2200 / 100 = 22 at a distance of 100, held between 16 and
    // 90. The inner max keeps a distance of 0 from dividing by zero.
    const float e = std::clamp(2200.0f / std::max(distance, 1.0f), 16.0f, 90.0f);
    const float p = std::clamp(progress, 0.0f, 1.0f);
    // Blends from three times the final size down to that size as the lock builds: for e = 22 and
    // s = 1, progress 0 gives 66, 0.5 gives 44 and 1 gives 22.
    return (1.0f - p) * 3.0f * e * s + p * e * s;
}

// ---------------------------------------------------------------------------
// Timelines
// ---------------------------------------------------------------------------
HudMessageLook hudMessageLook(float age, float factor, float s) {
    // The pop-in takes 0.12 s. In that time the text shrinks from 1.8 times its size to its size
    // while its alpha rises from 0.
    const float v = std::min(age / 0.12f, 1.0f);
    // Solid until 1.8 s, then gone over 0.6 s: at 2.1 s half the alpha is left. Past 2.4 s this
    // turns negative, which the max in the alpha line catches.
    const float fade = age > 1.8f ? 1.0f - (age - 1.8f) / 0.6f : 1.0f;
    HudMessageLook look;
    look.size = 46.0f * s * factor * (1.0f + 0.8f * (1.0f - v));
    look.alpha = int(std::max(fade, 0.0f) * 255.0f * v);
    return look;
}

glm::vec2 vehiclePanelOrigin(float W, float H, float s) {
    // The radar's circle reaches 178 s in from the right edge and 274 s up from
    // the bottom; the weapon panel's top is 126 s up. The panel keeps 12 s and
    // 8 s clear of them.
    return {W - 390.0f * s, H - 242.0f * s};
}

HitMarkerLook hitMarkerLook(float p, bool kill, bool head, bool tankSlot, float s) {
    HitMarkerLook m;
    // A default look, with `shown` unset, is the answer for a faded marker or a filled tank slot.
    // playHudShown relies on it to leave the marker out.
    if (p <= 0.0f || tankSlot) return m;
    m.shown = true;
    // A fresh hit is drawn larger: the strength p of 1 gives 1.6 times the size, 0.85 gives 1.3,
    // and from 0.7 down the size is constant and only the alpha falls.
    const float g = 1.0f + std::max(p - 0.7f, 0.0f) * 0.6f / 0.3f;
    if (kill) {
        m.color = hudRgba(255, 40, 30, int(255 * p));
        m.outer = 20 * s * g;
        m.inner = 9 * s * g;
        m.thickness = 3 * s;
        m.diamondColor = m.color;
    } else {
        m.color = hudRgba(255, 255, 255, int(230 * p));
        m.outer = 13 * s * g;
        m.inner = 6 * s * g;
        m.thickness = 2.2f * s;
        m.diamondColor = hudRgba(255, 170, 40, int(245 * p));
    }
    m.diamond = head;
    return m;
}

// ---------------------------------------------------------------------------
// The elements
// ---------------------------------------------------------------------------
namespace {

uint32_t rankColour(int r) {
    static constexpr uint32_t colours[7] = {hudRgba(150, 150, 150, 230), hudRgba(120, 200, 255, 235),
                                            hudRgba(110, 255, 140, 235), hudRgba(255, 220, 80, 240),
                                            hudRgba(255, 140, 40, 245),  hudRgba(255, 60, 40, 250),
                                            hudRgba(255, 30, 90, 255)};
    // Clamped, so a rank outside 0 to 6 takes the nearest end's colour instead of reading past the
    // table.
    return colours[std::clamp(r, 0, 6)];
}

// Swaps the top byte, where these colours hold their alpha, and keeps the other three. An alpha of
// 110 turns 0xFFFFFFFF into 0x6EFFFFFF.
uint32_t withAlpha(uint32_t rgb, int a) { return (rgb & 0x00FFFFFFu) | (uint32_t(std::clamp(a, 0, 255)) << 24); }

void styleRank(const HudCanvas& c, const PlayHudFacts& f) {
    const int r = f.styleRank;
    const uint32_t colour = rankColour(r);
    // The letter grows with the rank, from 70 s at rank 0 to 106 s at rank 6, and by up to half
    // again while the pulse is at 1. The word and bar below are placed from R, so they move with
    // it.
    const float R = (6.0f * float(r) + 70.0f) * c.s * (1.0f + 0.5f * f.stylePulse);
    const char* letter = styleRankLetter(r);
    const float x = c.W - 60 * c.s, y = 0.3f * c.H;
    const float lw = c.width(c.title, R, letter);
    c.text(c.title, R, ImVec2(x - lw + 4, y + 4), hudRgba(0, 0, 0, 160), letter);
    c.text(c.title, R, ImVec2(x - lw, y), colour, letter);
    const char* word = styleRankName(r);
    c.text(c.current, 18 * c.s, ImVec2(x - c.width(c.current, 18 * c.s, word), y + 0.95f * R), colour, word);
    const float top = y + 0.95f * R + 24 * c.s;
    c.draw->AddRectFilled(ImVec2(c.W - 180 * c.s, top), ImVec2(x, top + 5 * c.s), hudRgba(0, 0, 0, 140));
    // The track runs from 180 s to 60 s off the right edge. The 120 s in the fill's width is that
    // difference, so the three numbers have to change together.
    c.draw->AddRectFilled(ImVec2(c.W - 180 * c.s, top),
                          ImVec2(c.W - 180 * c.s + 120 * c.s * std::clamp(f.styleProgress, 0.0f, 1.0f), top + 5 * c.s),
                          colour);
}

void hitMarker(const HudCanvas& c, const PlayHudFacts& f) {
    const HitMarkerLook m = hitMarkerLook(f.hitMarker, f.hitKill, f.hitHead, f.tankSlot, c.s);
    const float cx = c.W * 0.5f, cy = c.H * 0.5f;
    // The growth from hitMarkerLook worked out a second time, because the look carries no size for
    // the diamond. Change one and the other must follow, or the diamond and the strokes grow
    // apart.
    const float g = 1.0f + std::max(f.hitMarker - 0.7f, 0.0f) * 0.6f / 0.3f;
    if (m.diamond) {
        const float d = 3.5f * c.s * g;
        c.draw->AddQuadFilled(ImVec2(cx - d, cy), ImVec2(cx, cy + d), ImVec2(cx + d, cy), ImVec2(cx, cy - d),
                              m.diamondColor);
    }
    // The sign pairs give four diagonal strokes from the inner to the outer offset, leaving the
    // middle free for the diamond.
    for (int sx : {-1, 1}) {
        for (int sy : {-1, 1}) {
            c.draw->AddLine(ImVec2(cx + float(sx) * m.inner, cy + float(sy) * m.inner),
                            ImVec2(cx + float(sx) * m.outer, cy + float(sy) * m.outer), m.color, m.thickness);
        }
    }
}

float fract(float v) { return v - std::floor(v); }

void lensBlood(const HudCanvas& c, const PlayHudFacts& f) {
    for (const LensBloodDrop& d : f.lensBlood) {
        const float cx = d.x * c.W, cy = d.y * c.H, R = d.size * c.H;
        // A drop keeps its full strength until 1.2 s before the end of its life, then fades. It
        // goes negative for a drop past its life, so the alphas take the max with 0.
        const float q = std::min((d.life - d.age) / 1.2f, 1.0f);
        const uint32_t outer = hudRgba(70, 0, 0, int(200 * std::max(q, 0.0f)));
        const uint32_t inner = hudRgba(120, 4, 4, int(170 * std::max(q, 0.0f)));
        // A running drop gets a streak with a round end. The run's length is a fraction of the
        // display height, like the drop's size.
        if (d.run > 0.0f) {
            c.draw->AddRectFilled(ImVec2(cx - 0.28f * R, cy), ImVec2(cx + 0.28f * R, cy + d.run * c.H), outer);
            c.draw->AddCircleFilled(ImVec2(cx, cy + d.run * c.H), 0.35f * R, outer, 8);
        }
        c.draw->AddCircleFilled(ImVec2(cx, cy), R, outer, 14);
        c.draw->AddCircleFilled(ImVec2(cx - 0.15f * R, cy - 0.15f * R), 0.65f * R, inner, 12);
        // A number made from the drop's position stands in for randomness: the four splashes
        // around it differ from drop to drop but stay put from frame to frame, with nothing
        // stored. They lie between 1 and 1.9 radii from the centre.
        const float Y = d.x * 91.7f + d.y * 37.3f;
        for (int k = 0; k < 4; ++k) {
            const float dist = (fract(float(k + 3) * Y) * 0.9f + 1.0f) * R;
            const float angle = float(k + 1) * Y * 2.3f;
            c.draw->AddCircleFilled(ImVec2(cx + std::cos(angle) * dist, cy + std::sin(angle) * dist),
                                    (0.18f + 0.12f * float(k % 2)) * R, outer, 8);
        }
    }
}

void messages(const HudCanvas& c, const PlayHudFacts& f) {
    float y = 0.3f * c.H;
    for (const HudMessage& m : f.messages) {
        const HudMessageLook look = hudMessageLook(m.age, m.scale, c.s);
        const float w = c.width(c.title, look.size, m.text);
        const ImVec2 pos(c.W * 0.5f - w * 0.5f, y);
        c.text(c.title, look.size, ImVec2(pos.x + 3, pos.y + 3), hudRgba(0, 0, 0, look.alpha * 3 / 4), m.text);
        c.text(c.title, look.size, pos,
               withAlpha(ImGui::ColorConvertFloat4ToU32(ImVec4(m.colour.r, m.colour.g, m.colour.b, 1.0f)), look.alpha),
               m.text);
        // The step follows the animated size, so the messages below slide up a little while this
        // one shrinks into place.
        y += 0.95f * look.size;
    }
}

void vehiclePanel(const HudCanvas& c, const PlayHudFacts& f) {
    const glm::vec2 origin = vehiclePanelOrigin(c.W, c.H, c.s);
    const float x = origin.x, y = origin.y;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", double(f.speedKmh));
    c.shadowed(c.title, 72 * c.s, ImVec2(x, y), hudRgba(255, 255, 255, 235), buf, 3, 170);
    c.text(c.current, 20 * c.s, ImVec2(x + 150 * c.s, y + 42 * c.s), hudRgba(220, 220, 220, 200), tr("km/h"));
    // A vehicle's health counts 100 as full. The fraction is clamped because it sets the bar's
    // width as well as its colour.
    const float h = std::clamp(f.vehicleHealth / 100.0f, 0.0f, 1.0f);
    // Red from the same point as the engine-fire line, so 15 % still reads amber.
    const uint32_t fill = h > 0.4f     ? hudRgba(120, 220, 120, 230)
                          : h >= 0.15f ? hudRgba(240, 170, 40, 230)
                                       : hudRgba(240, 50, 30, 230);
    c.draw->AddRectFilled(ImVec2(x, y + 80 * c.s), ImVec2(x + 200 * c.s, y + 89 * c.s), hudRgba(0, 0, 0, 150));
    c.draw->AddRectFilled(ImVec2(x, y + 80 * c.s), ImVec2(x + 200 * c.s * h, y + 89 * c.s), fill);
    std::string status;
    // The order sets the priority: the fire warning outranks the rest, then the tank's cannon,
    // then the car's name. The last branch is left for a filled tank slot while the World does not
    // report a tank being driven.
    if (h < 0.15f) {
        status = rebindKeyHints(tr("MOTOR EN LLAMAS: BAJATE (E)"));
    } else if (f.drivingTank) {
        status = f.cannonReadiness >= 1.0f ? tr("TANQUE  -  CAÑON LISTO (click)") : tr("TANQUE  -  recargando...");
    } else if (f.drivingCar) {
        status = tr(f.vehicleName.c_str());
    } else {
        status = tr("AUTO");
    }
    c.text(c.current, 16 * c.s, ImVec2(x, y + 92 * c.s), hudRgba(220, 220, 220, 190), status);
}

void killFeed(const HudCanvas& c, const PlayHudFacts& f) {
    float y = 110 * c.s;
    const float size = 17 * c.s;
    // Walked from the back of the list, so the last entry stands on top.
    for (auto it = f.killFeed.rbegin(); it != f.killFeed.rend(); ++it) {
        const float age = f.clock - it->time;
        // Skips just this entry and goes on, so the loop does not depend on the list being in
        // order of time.
        if (age > 6.0f) continue;
        // Solid for 5 s, then fading over the sixth: an age of 5.5 s gives 127.
        const int a = int(std::clamp(6.0f - age, 0.0f, 1.0f) * 255.0f);
        std::string main = it->source;
        main += "  >  ";
        main += it->victim;
        const ImVec2 extent = c.current->CalcTextSizeA(size, 1e9f, 0.0f, main.c_str());
        const float wt = it->detail.empty() ? 0.0f : c.width(c.current, size, it->detail);
        // The row is laid out from the right: a 20 s margin, the detail, a 12 s gap, then the main
        // text. The left edge can be known only after both widths are measured. Without a detail
        // the gap goes too.
        const float x = c.W - 20 * c.s - (extent.x + (it->detail.empty() ? 0.0f : 12 * c.s + wt));
        c.draw->AddRectFilled(ImVec2(x - 8 * c.s, y - 3 * c.s), ImVec2(c.W - 12 * c.s, y + extent.y + 3 * c.s),
                              hudRgba(0, 0, 0, a * 110 / 255));
        c.text(c.current, size, ImVec2(x, y), hudRgba(235, 235, 235, a), main);
        if (!it->detail.empty()) c.text(c.current, size, ImVec2(x + extent.x + 12 * c.s, y), hudRgba(255, 80, 60, a), it->detail);
        y += extent.y + 8 * c.s;
    }
}

void radar(const HudCanvas& c, const PlayHudFacts& f) {
    static constexpr uint32_t kindColours[8] = {
        hudRgba(255, 60, 50, 235),  hudRgba(255, 150, 40, 235), hudRgba(90, 170, 255, 235), hudRgba(210, 210, 210, 150),
        hudRgba(240, 240, 240, 180), hudRgba(200, 60, 255, 255), hudRgba(255, 120, 30, 255), hudRgba(255, 220, 60, 255)};
    const float cx = c.W - 100 * c.s, cy = c.H - 196 * c.s, R = 78 * c.s;
    ImDrawList* d = c.draw;
    d->AddCircleFilled(ImVec2(cx, cy), R, hudRgba(0, 0, 0, 120), 48);
    d->AddCircle(ImVec2(cx, cy), R, hudRgba(200, 200, 200, 90), 48, 1.5f * c.s);
    d->AddCircle(ImVec2(cx, cy), R * 0.5f, hudRgba(200, 200, 200, 40), 32, c.s);
    d->AddLine(ImVec2(cx, cy - R), ImVec2(cx, cy + R), hudRgba(200, 200, 200, 30), 1.0f);
    d->AddLine(ImVec2(cx - R, cy), ImVec2(cx + R, cy), hudRgba(200, 200, 200, 30), 1.0f);
    d->AddTriangleFilled(ImVec2(cx, cy - 6 * c.s), ImVec2(cx - 4.5f * c.s, cy + 4.5f * c.s),
                         ImVec2(cx + 4.5f * c.s, cy + 4.5f * c.s), hudRgba(255, 255, 255, 230));
    // Swings between 0 and 1 about once a second, and sets the size of the large blips.
    const float pulse = 0.5f + 0.5f * std::sin(6.0f * f.clock);
    for (const RadarBlip& b : f.blips) {
        // Held to the table's eight entries, so a kind outside them still gets a colour.
        const int kind = std::clamp(b.kind, 0, 7);
        // 40 is the same range with which the blips are asked for in readPlayHudFacts, and it maps
        // to the rim. A blip 20 to the side and 10 ahead lands half a radius right and a quarter
        // up; screen y grows downwards, hence the minus.
        const ImVec2 p(cx + b.side / 40.0f * R, cy - b.ahead / 40.0f * R);
        uint32_t colour = kindColours[kind];
        // Blips more than 2.5 above or below are dimmed, which tells another floor from this one.
        if (std::fabs(b.height) > 2.5f) colour = withAlpha(colour, 110);
        const float r = (kind >= 5 ? 5.5f : 3.2f) * c.s;
        if (kind == RadarVehicle) {
            d->AddRectFilled(ImVec2(p.x - r, p.y - 0.6f * r), ImVec2(p.x + r, p.y + 0.6f * r), colour);
        } else if (kind >= 5) {
            d->AddCircleFilled(p, r * (0.8f + 0.4f * pulse), colour, 12);
        } else {
            d->AddCircleFilled(p, r, colour, 8);
        }
    }
}

void wantedStars(const HudCanvas& c, const PlayHudFacts& f) {
    const int n = f.wantedStars;
    for (int i = 0; i < 5; ++i) {
        // Counted from the right edge, with star 4 in the corner. Filling goes from star 0, so the
        // row fills from left to right, and a count above 5 just fills all of them.
        const ImVec2 centre(c.W - 30 * c.s - float(4 - i) * 32 * c.s, 60 * c.s);
        ImVec2 points[10];
        for (int j = 0; j < 10; ++j) {
            // A tenth of a turn per point, starting a quarter turn back so that the first tip
            // points up. Even points lie on the tips, odd ones in the notches at 0.45 of the
            // radius.
            const float a = 0.6283f * float(j) - 1.5708f;
            const float r = (j % 2 == 0 ? 13.0f : 0.45f * 13.0f) * c.s;
            points[j] = ImVec2(centre.x + std::cos(a) * r, centre.y + std::sin(a) * r);
        }
        if (i < n) {
            // While the police see the player the filled stars are white for half of each half
            // second.
            const bool flash = f.policeSees && std::fmod(f.clock, 0.5f) < 0.25f;
            const uint32_t fill = flash ? hudRgba(255, 255, 255, 255) : hudRgba(255, 205, 60, 240);
            // A star is not convex, so ImGui's convex fill does not suit it; ten triangles from
            // the centre cover it. The modulo closes the last one back to point 0.
            for (int j = 0; j < 10; ++j) c.draw->AddTriangleFilled(centre, points[j], points[(j + 1) % 10], fill);
            c.draw->AddPolyline(points, 10, hudRgba(40, 30, 0, 255), ImDrawFlags_Closed, 2 * c.s);
        } else {
            c.draw->AddPolyline(points, 10, hudRgba(200, 200, 200, 120), ImDrawFlags_Closed, 2 * c.s);
        }
    }
}

void bossBar(const HudCanvas& c, const char* title, float titleSize, uint32_t titleColour, float titleGap, float width,
             float top, float height, float fill, uint32_t fillColour) {
    // Centred across the display. The fill is used as given, without a clamp, so its range is the
    // caller's business.
    const float x = c.W * 0.5f - width * 0.5f;
    const float tw = c.width(c.current, titleSize, title);
    c.text(c.current, titleSize, ImVec2(c.W * 0.5f - tw * 0.5f, top - titleGap), titleColour, title);
    c.draw->AddRectFilled(ImVec2(x, top), ImVec2(x + width, top + height), hudRgba(0, 0, 0, 170));
    c.draw->AddRectFilled(ImVec2(x, top), ImVec2(x + width * fill, top + height), fillColour);
}

void bossBars(const HudCanvas& c, const PlayHudFacts& f) {
    const float s = c.s;
    if (f.juggernaut) {
        // The 0.1 floor avoids a division by zero when the starting blood is 0.
        const float fill = std::clamp(f.juggernautBlood / std::max(f.juggernautBloodStart, 0.1f), 0.0f, 1.0f);
        bossBar(c, tr("JUGGERNAUT"), 20 * s, hudRgba(255, 90, 60, 240), 24 * s, 420 * s, 70 * s, 12 * s, fill,
                hudRgba(200, 30, 25, 230));
        // The armour is a thin strip from 84 s to 90 s, just below the blood bar, which ends at 70
        // + 12 = 82 s. The 210 s is half of that bar's width, so both begin at the same x. Testing
        // the start value first guards the division.
        if (f.juggernautArmourStart > 0.0f && f.juggernautArmour > 0.0f) {
            const float x = c.W * 0.5f - 210 * s;
            c.draw->AddRectFilled(ImVec2(x, 84 * s),
                                  ImVec2(x + 420 * s * f.juggernautArmour / f.juggernautArmourStart, 90 * s),
                                  hudRgba(170, 180, 190, 230));
        }
    }
    if (f.abomination) {
        bossBar(c, tr("ABOMINACION"), 22 * s, hudRgba(200, 230, 90, 245), 26 * s, 460 * s, (f.juggernaut ? 180 : 70) * s,
                14 * s, f.abominationHealth, hudRgba(150, 180, 40, 235));
    }
    if (f.gunship) {
        bossBar(c, tr("HELICOPTERO DE ATAQUE"), 20 * s, hudRgba(255, 150, 60, 240), 24 * s, 420 * s,
                (f.juggernaut ? 125 : 70) * s, 12 * s, f.gunshipHealth, hudRgba(230, 120, 40, 230));
    }
}

void damageArcs(const HudCanvas& c, const PlayHudFacts& f) {
    const float Y = std::atan2(f.view.x, f.view.z);
    const float cx = c.W * 0.5f, cy = c.H * 0.5f, r = 110 * c.s;
    for (const DamageIndicator& d : f.damage) {
        // An arc fades out over 1.2 s of the World's clock; older entries are skipped even if they
        // are still in the list.
        const float e = 1.0f - (f.clock - d.time) / 1.2f;
        if (e <= 0.0f) continue;
        const float b = std::atan2(d.point.x - f.playerPosition.x, d.point.z - f.playerPosition.z);
        // Half the arc's angle in radians: 0.35 plus 0.01 per point of damage, with at most 0.25
        // added. A hit of 10 gives 0.45, and from 25 up it stays at 0.6.
        const float w = std::min(d.amount * 0.01f, 0.25f) + 0.35f;
        // The arc's first angle. Screen angles start at the right, so the quarter turn moves zero
        // to the top: a hit from straight ahead has b equal to Y and is centred above the
        // crosshair.
        const float a0 = -(b - Y) - 1.5708f - w;
        ImVec2 points[12];
        for (int j = 0; j < 12; ++j) {
            // Twelve points make eleven gaps, so the last one lands exactly 2 w after the first.
            const float a = a0 + float(j) * 2.0f * w / 11.0f;
            points[j] = ImVec2(cx + r * std::cos(a), cy + r * std::sin(a));
        }
        c.draw->AddPolyline(points, 12, hudRgba(230, 30, 20, int(220 * e)), 0, (3 * e + 5) * c.s);
    }
}

void scopeView(const HudCanvas& c) {
    const float r = 0.44f * c.H, cx = c.W * 0.5f, cy = c.H * 0.5f;
    const uint32_t black = hudRgba(0, 0, 0, 255);
    ImDrawList* d = c.draw;
    // The two rectangles black out the sides beyond the circle. What is left is the square around
    // it, and its corners are covered by the ring of quads.
    d->AddRectFilled(ImVec2(0, 0), ImVec2(cx - r, c.H), black);
    d->AddRectFilled(ImVec2(cx + r, 0), ImVec2(c.W, c.H), black);
    for (int i = 0; i < 48; ++i) {
        // Each quad reaches 0.01 past its share of the turn on both sides, so no thin line of the
        // view shows between neighbours. The ring goes out to 2 r, beyond the square's corners at
        // about 1.41 r.
        const float a0 = float(i) * 6.2831f / 48.0f - 0.01f, a1 = float(i + 1) * 6.2831f / 48.0f + 0.01f;
        d->AddQuadFilled(ImVec2(cx + std::cos(a0) * r, cy + std::sin(a0) * r),
                         ImVec2(cx + std::cos(a0) * 2 * r, cy + std::sin(a0) * 2 * r),
                         ImVec2(cx + std::cos(a1) * 2 * r, cy + std::sin(a1) * 2 * r),
                         ImVec2(cx + std::cos(a1) * r, cy + std::sin(a1) * r), black);
    }
    // The thick circle lies over the inner edge of the 48 straight pieces and rounds it off.
    d->AddCircle(ImVec2(cx, cy), r, black, 64, 6.0f);
    const uint32_t line = hudRgba(10, 10, 10, 230);
    // The cross hairs stop 18 pixels short of the centre to leave the aiming dot clear. These gaps
    // and the marks below are in plain pixels, while r follows the display height.
    d->AddLine(ImVec2(cx - r, cy), ImVec2(cx - 18, cy), line, 2);
    d->AddLine(ImVec2(cx + 18, cy), ImVec2(cx + r, cy), line, 2);
    d->AddLine(ImVec2(cx, cy - r), ImVec2(cx, cy - 18), line, 2);
    d->AddLine(ImVec2(cx, cy + 18), ImVec2(cx, cy + r), line, 2);
    for (int j = 1; j <= 4; ++j) d->AddLine(ImVec2(cx - 8, cy + 22.0f * float(j)), ImVec2(cx + 8, cy + 22.0f * float(j)), line, 1.5f);
    d->AddCircleFilled(ImVec2(cx, cy), 2.5f, hudRgba(255, 40, 30, 255));
}

void grenadeCook(const HudCanvas& c, const PlayHudFacts& f) {
    // Counts down from 2.2 and stops at 0. The text turns red under 0.8, that is after 1.4 s of
    // cooking.
    const float r = std::max(2.2f - f.grenadeCookTime, 0.0f);
    char buf[48];
    std::snprintf(buf, sizeof buf, tr("GRANADA %.1f"), double(r));
    const float size = 26 * c.s;
    c.text(c.current, size, ImVec2(c.W * 0.5f - c.width(c.current, size, buf) * 0.5f, 0.62f * c.H),
           r < 0.8f ? hudRgba(255, 60, 40, 255) : hudRgba(255, 200, 80, 240), buf);
}

void grenadeWarning(const HudCanvas& c, const PlayHudFacts& f) {
    const glm::vec3 o = f.grenade - f.eye;
    const glm::vec3& d = f.view;
    const float a = std::atan2(d.z * o.x - d.x * o.z, d.z * o.z + d.x * o.x);
    const ImVec2 centre(c.W * 0.5f + std::sin(a) * 90 * c.s, c.H * 0.5f - std::cos(a) * 90 * c.s);
    // Bright for 0.25 s of each 0.4 s, by ImGui's clock instead of the World's.
    const bool bright = std::fmod(float(ImGui::GetTime()), 0.4f) < 0.25f;
    c.draw->AddCircleFilled(centre, 24 * c.s, bright ? hudRgba(230, 40, 30, 220) : hudRgba(120, 20, 15, 200));
    c.text(c.current, 32 * c.s, ImVec2(centre.x - 5 * c.s, centre.y - 16 * c.s), hudRgba(255, 255, 255, 255), "!");
    const char* word = tr("GRANADA");
    c.text(c.current, 30 * c.s, ImVec2(c.W * 0.5f - c.width(c.current, 30 * c.s, word) * 0.5f, c.H * 0.5f + 60 * c.s),
           hudRgba(255, 80, 60, 240), word);
}

void centredAt(const HudCanvas& c, ImFont* font, float size, float y, uint32_t colour, std::string_view text,
               float shadow = 0.0f, int shadowAlpha = 0) {
    const ImVec2 pos(c.W * 0.5f - c.width(font, size, text) * 0.5f, y);
    // Drawn before the text so that it lies underneath. The default offset of 0 means no shadow,
    // and then shadowAlpha plays no part.
    if (shadow > 0.0f) c.text(font, size, ImVec2(pos.x + shadow, pos.y + shadow), hudRgba(0, 0, 0, shadowAlpha), text);
    c.text(font, size, pos, colour, text);
}

void evacuation(const HudCanvas& c, const PlayHudFacts& f, const World* world) {
    const EvacStatus& e = f.evac;
    const float s = c.s;
    char buf[200];
    // States 0 to 2 are the countdown, the approach and the wait over the roof. From 3 on the
    // evacuation has ended, with 3 alone meaning that the player got away.
    if (e.state <= 2) {
        uint32_t colour = hudRgba(170, 220, 255, 240);
        if (e.state == 0) {
            const int secs = int(e.countdown);
            std::snprintf(buf, sizeof buf, tr("EVACUACION: el helicoptero llega en %d:%02d"), secs / 60, secs % 60);
        } else if (e.state == 1) {
            std::snprintf(buf, sizeof buf, "%s", tr("EL HELICOPTERO ESTA LLEGANDO: anda al techo de la bengala roja"));
        } else {
            std::snprintf(buf, sizeof buf, tr("SUBI AL TECHO (gancho del arpon): se va en %d s"), int(e.roofTimer));
            // The last 12 s of the wait turn the line red.
            if (e.roofTimer < 12.0f) colour = hudRgba(255, 90, 60, 250);
        }
        centredAt(c, c.current, 22 * s, 16 * s, colour, buf, 2, 170);
        std::snprintf(buf, sizeof buf, tr("Zombies abatidos: %d"), e.kills);
        centredAt(c, c.current, 17 * s, 44 * s, hudRgba(220, 220, 220, 200), buf);
        glm::vec2 q;
        // A null world, or a point that cannot be projected, leaves the marker out. The projection
        // gives fractions of the display.
        if (world != nullptr && world->worldToScreen(e.helicopter + glm::vec3(0, 1, 0), q)) {
            // Held between 4 % and 96 % of the display, so a helicopter outside the view keeps its
            // marker at the border.
            const ImVec2 p(std::clamp(q.x, 0.04f, 0.96f) * c.W, std::clamp(q.y, 0.04f, 0.96f) * c.H);
            c.draw->AddCircle(p, 14 * s, e.state == 0 ? hudRgba(170, 220, 255, 180) : hudRgba(255, 60, 40, 230), 16,
                              2.5f * s);
            std::snprintf(buf, sizeof buf, "H  %.0f m", double(glm::length(e.helicopter - f.playerPosition)));
            c.text(c.current, 16 * s, ImVec2(p.x + 18 * s, p.y - 8 * s), hudRgba(255, 255, 255, 220), buf);
        }
    } else if (e.endTimer > 0.8f) {
        // Nothing is drawn for the first 0.8 of endTimer, which leaves the moment itself visible
        // before the title covers it.
        const bool saved = e.state == 3;
        centredAt(c, c.title, 96 * s, 0.36f * c.H, saved ? hudRgba(140, 230, 255, 255) : hudRgba(230, 40, 30, 255),
                  saved ? tr("EVACUADO") : tr("NO LLEGASTE"), 4, 180);
        std::snprintf(buf, sizeof buf, tr("%s   -   %d zombies abatidos      ENTER: otra vez"),
                      saved ? tr("Te subiste al helicoptero") : tr(e.reason.c_str()), e.kills);
        centredAt(c, c.current, 22 * s, 0.36f * c.H + 110 * s, hudRgba(235, 235, 235, 255), buf);
    }
}

void bodyStatus(const HudCanvas& c, const PlayHudFacts& f) {
    const float s = c.s, x = 32 * s, y = c.H - 300 * s;
    const float t = float(ImGui::GetTime());
    const PlayerHealth& h = f.body;
    ImFont* font = c.current;
    drawPanel(c.draw, ImVec2(x - 8 * s, y - 8 * s), ImVec2(x + 98 * s, y + 160 * s), s, 0.9f, 34 * s, 0.0f);
    drawBodySilhouette(c.draw, ImVec2(x, y), s, h, t, -1);
    // The bar spans 5 L down to 2 L, not down to 0: 3.5 L is half full, and at 2 L the bar is
    // already empty.
    const float b = 1.0f - std::clamp((5.0f - h.blood) / 3.0f, 0.0f, 1.0f);
    c.draw->AddRectFilled(ImVec2(x + 68 * s, y), ImVec2(x + 76 * s, y + 138 * s), hudRgba(0, 0, 0, 150), 2 * s);
    // The top edge moves and the bottom stays, so the bar drains downwards.
    c.draw->AddRectFilled(ImVec2(x + 68 * s, y + 138 * s * (1 - b)), ImVec2(x + 76 * s, y + 138 * s),
                          hudRgba(190, 20, 20, 230), 2 * s);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.1f L", double(h.blood));
    c.text(font, 13 * s, ImVec2(x + 60 * s, y + 141 * s), hudRgba(230, 200, 200, 220), buf);
    // A negative stock means unlimited. That is why the colour tests for not equal to 0: only a
    // true 0 turns the count red.
    const int bandages = h.stock[Bandage];
    if (bandages < 0) std::snprintf(buf, sizeof buf, "+ inf");
    else std::snprintf(buf, sizeof buf, "+ %d", bandages);
    c.text(font, 15 * s, ImVec2(x, y + 141 * s), bandages != 0 ? hudRgba(255, 255, 255, 220) : hudRgba(255, 90, 70, 230),
           buf);
    HudTimerLines lines{&c, ImVec2(x, y), 160.0f};
    lines.add(h.adrenalineTime, "Adrenalina", hudRgba(150, 255, 170, 230));
    lines.add(h.morphineTime, "Morfina", hudRgba(150, 220, 255, 230));
    lines.add(h.crashTime, "Bajón de adrenalina", hudRgba(255, 200, 90, 230));

    // A treatment under way replaces the bleeding warning, even if the wound still bleeds.
    if (h.activeTreatment >= 0) {
        const Treatment& row = treatmentInfo(h.activeTreatment);
        std::string text = tr(row.name);
        if (h.treatmentZone >= 0) {
            text += ": ";
            text += tr(zoneName(h.treatmentZone));
        }
        const float tw = c.width(font, 18 * s, text);
        c.shadowed(font, 18 * s, ImVec2(c.W * 0.5f - tw * 0.5f, 0.62f * c.H), hudRgba(150, 255, 170, 240), text, 2, 200);
        const float bx = c.W * 0.5f - 110 * s, by = 0.62f * c.H + 24 * s;
        c.draw->AddRectFilled(ImVec2(bx, by), ImVec2(bx + 220 * s, by + 6 * s), hudRgba(0, 0, 0, 150));
        // A treatment with no duration counts as done, which also avoids dividing by zero.
        const float done = row.seconds > 0.0f ? std::clamp(h.treatmentElapsed / row.seconds, 0.0f, 1.0f) : 1.0f;
        c.draw->AddRectFilled(ImVec2(bx, by), ImVec2(bx + 220 * s * done, by + 6 * s), hudRgba(150, 255, 170, 240));
    } else if (h.bleedRate() > 0.0f) {
        const bool arterial = h.hasArterialBleed();
        std::string text = tr("SANGRANDO");
        if (arterial) text += std::string(" (") + tr("ARTERIA") + ")";
        text += "   " + bindingName(liveBindings(), Action::Bandage) + ": " + tr("salud");
        // An arterial bleed blinks twice as fast: lit 0.3 s of each 0.5 s, against 0.7 s of each
        // second for other bleeds.
        const bool bright = arterial ? std::fmod(t, 0.5f) < 0.3f : std::fmod(t, 1.0f) < 0.7f;
        c.shadowed(font, 16 * s, ImVec2(x, y - 30 * s), bright ? hudRgba(255, 60, 50, 240) : hudRgba(255, 160, 150, 200),
                   text, 2, 200);
    }
}

void modeLine(const HudCanvas& c, const PlayHudFacts& f, const World* world) {
    const ModeHud& m = f.mode;
    const float s = c.s;
    char buf[160];
    if (!m.title.empty()) c.alignedText(c.heading, m.title, 30, c.W * 0.5f, 8 * s, packColor(1, 0.18f, 0.12f, 1), 0);
    // Only the first two teams have a place, one on each side of the centre; further ones are left
    // out.
    for (size_t i = 0; i < m.teams.size() && i < 2; ++i) {
        const ModeHud::Team& t = m.teams[i];
        const std::string row = modeTeamRow(t);
        const uint32_t colour = packColor(t.r, t.g, t.b, 245.0f / 255.0f);
        if (i == 0) c.alignedText(c.heading, row, 24, c.W * 0.5f - 30 * s, 40 * s, colour, -1);
        else c.alignedText(c.heading, row, 24, c.W * 0.5f + 30 * s, 40 * s, colour, 1);
    }
    // Needs a goal of at least 1, which also guards the division. The counts are turned into
    // floats first, or the integer division would read 0 until the goal is met.
    if (m.progressMax >= 1) {
        drawHudBar(c.draw, c.W * 0.5f - 180 * s, 72 * s, 360 * s, 6 * s, float(m.progress) / float(m.progressMax),
                   packColor(1, 0.18f, 0.12f, 1));
        std::snprintf(buf, sizeof buf, "%d / %d", m.progress, m.progressMax);
        c.alignedText(c.heading, buf, 15, c.W * 0.5f, 81 * s - 7.5f * s, hudRgba(220, 220, 220, 210), 0);
    }
    glm::vec2 q;
    for (const ModeHud::Marker& mk : m.markers) {
        // The null test comes first, so the projection is not called without a World. A marker
        // that cannot be projected is skipped; the others are held inside the border like the
        // helicopter's.
        if (world == nullptr || !world->worldToScreen(mk.position, q)) continue;
        const ImVec2 p(std::clamp(q.x, 0.04f, 0.96f) * c.W, std::clamp(q.y, 0.04f, 0.96f) * c.H);
        c.draw->AddCircle(p, 11 * s, packColor(mk.r, mk.g, mk.b, 220.0f / 255.0f), 16, 2.5f * s);
        std::snprintf(buf, sizeof buf, "%s  %.0f m", mk.label.c_str(), double(glm::length(mk.position - f.playerPosition)));
        c.shadowed(c.heading, 15 * s, ImVec2(p.x + 16 * s, p.y - 8 * s), hudRgba(255, 255, 255, 215), buf, 2, 170);
    }
}

// The race's read-outs: the countdown, the clock and checkpoints, the best
// time, and an arrow with the distance to the next checkpoint.
void race(const HudCanvas& c, const PlayHudFacts& f) {
    const float s = c.s;
    char buf[64];
    if (f.raceCountdown > 0.0f) {
        // Rounded up, so 2.1 s left reads 3 and the last second reads 1 until the countdown is
        // over.
        std::snprintf(buf, sizeof buf, "%d", int(std::ceil(f.raceCountdown)));
        centredAt(c, c.title, 90 * s, 0.3f * c.H, hudRgba(255, 220, 80, 255), buf);
    }
    std::snprintf(buf, sizeof buf, "%s   |   %d/%d", raceClockText(f.raceTime).c_str(), f.raceNext, f.raceCount);
    centredAt(c, c.current, 30 * s, 90 * s, hudRgba(255, 240, 200, 255), buf);
    if (f.raceBest > 0.0f) {
        // Whole minutes, then the rest with two decimals, padded to five characters: 63.5 s reads
        // 1:03.50.
        std::snprintf(buf, sizeof buf, tr("Record %d:%05.2f"), int(f.raceBest) / 60, double(std::fmod(f.raceBest, 60.0f)));
        centredAt(c, c.current, 18 * s, 126 * s, hudRgba(200, 200, 200, 200), buf);
    }
    const float dx = f.raceTarget.x - f.playerPosition.x, dz = f.raceTarget.z - f.playerPosition.z;
    // The turn between the view and the checkpoint on the ground plane. Only its sine and cosine
    // are used, so it needs no wrapping into one turn.
    const float a = std::atan2(f.view.x, f.view.z) - std::atan2(dx, dz);
    const float co = std::cos(a), n = std::sin(a), U = 22 * s, X = c.W * 0.5f, Y = 170 * s;
    // A triangle turned by a about (X, Y): tip U ahead, base corners 0.7 U to the sides and 0.6 U
    // behind. With the checkpoint straight ahead the tip is at (X, Y - U) and the arrow points up.
    c.draw->AddTriangleFilled(ImVec2(X + U * n, Y - U * co), ImVec2(X + 0.7f * U * co - 0.6f * U * n, Y + 0.7f * U * n + 0.6f * U * co),
                              ImVec2(X - 0.7f * U * co - 0.6f * U * n, Y - 0.7f * U * n + 0.6f * U * co), hudRgba(255, 210, 60, 235));
    // Measured across the ground; a difference in height does not count.
    std::snprintf(buf, sizeof buf, "%.0f m", double(std::hypot(dx, dz)));
    centredAt(c, c.current, 18 * s, 196 * s, hudRgba(255, 230, 150, 230), buf);
}

void night(const HudCanvas& c, const PlayHudFacts& f) {
    const NightStatus& n = f.night;
    const float s = c.s;
    char buf[200];
    // The night starts at 22:00 and elapsed counts its hours: 3.5 gives 25.5, wrapped to 1.5, and
    // reads 01:30.
    const float hour = std::fmod(n.elapsed + 22.0f, 24.0f);
    const int hh = int(hour), mm = int((hour - float(hh)) * 60.0f);
    std::snprintf(buf, sizeof buf, "%02d:%02d", hh, mm);
    centredAt(c, c.title, 54 * s, 14 * s, hudRgba(215, 225, 255, 235), buf, 3, 160);
    const float bx = c.W * 0.5f - 130 * s;
    c.draw->AddRectFilled(ImVec2(bx, 74 * s), ImVec2(bx + 260 * s, 80 * s), hudRgba(0, 0, 0, 140));
    // Full at 8 hours, which is the 06:00 named in the line below.
    c.draw->AddRectFilled(ImVec2(bx, 74 * s), ImVec2(bx + 260 * s * std::clamp(n.elapsed / 8.0f, 0.0f, 1.0f), 80 * s),
                          hudRgba(255, 190, 90, 220));
    std::snprintf(buf, sizeof buf, tr("SOBREVIVI HASTA LAS 06:00     BAJAS %d"), n.kills);
    centredAt(c, c.current, 17 * s, 84 * s, hudRgba(220, 220, 230, 200), buf);
    if (n.state != 0 && n.endTimer > 1.0f) {
        // The end text waits for endTimer to pass 1 and then fades in over two thirds of a second:
        // at 1.5 the alpha is 191.
        const int a = int(std::min((n.endTimer - 1.0f) * 1.5f, 1.0f) * 255.0f);
        const bool dawn = n.state == 1;
        centredAt(c, c.title, 96 * s, 0.36f * c.H, dawn ? hudRgba(255, 210, 120, a) : hudRgba(230, 40, 30, a),
                  dawn ? tr("AMANECIO") : tr("TE COMIERON"), 4, 3 * a / 4);
        std::snprintf(buf, sizeof buf, tr("%d zombies  -  %d hordas  -  %d puntos      ENTER: otra noche"), n.kills,
                      n.hordes, n.score);
        centredAt(c, c.current, 22 * s, 0.36f * c.H + 110 * s, hudRgba(235, 235, 235, a), buf);
    }
}

void weaponPrompts(const HudCanvas& c, const PlayHudFacts& f) {
    const WeaponHud& w = f.weapon;
    // A negative progress means no reload is running; 0 is a reload that has just begun.
    if (w.reloadProgress >= 0.0f) {
        // The text slides from half to 0.74 of the height as the player aims, which keeps it out
        // of the sight picture.
        c.centeredText(tr("RECARGANDO"), (0.5f + 0.24f * std::clamp(f.aimBlend, 0.0f, 1.0f)) * c.H + 40, 1.0f,
                       hudRgba(255, 220, 120, 220));
    } else if (w.magazine <= 0 && !w.noAmmoCounter && w.capacity > 0) {
        // Weapons 23, 24 and 25 get no reload hint while they have a reserve. With the reserve at
        // 0 they still say that the ammunition is gone. The reserve is compared with 0, so a
        // negative one counts as having some.
        const bool launcher = w.weaponId == 23 || w.weaponId == 24;
        if (!(w.reserve != 0 && (launcher || w.weaponId == 25))) {
            const std::string text = w.reserve != 0 ? rebindKeyHints(tr("[R] RECARGAR")) : std::string(tr("SIN MUNICION"));
            c.centeredText(text, 0.5f * c.H + 40, 1.0f, hudRgba(255, 90, 60, 240));
        }
    }
}

void waveLine(const HudCanvas& c, const PlayHudFacts& f) {
    c.centeredText(waveLineText(f), 14, 1.3f, hudRgba(255, 230, 180, 240));
}

// The squad's block under the raid's centred lines while a raid runs: at their
// height a long objective or briefing line ran into the order line on a narrow
// display or in a longer language.
float squadTop(const PlayHudShown& v) { return v.raidRunning ? 92.0f : 40.0f; }

void squadLines(const HudCanvas& c, const PlayHudFacts& f, float top) {
    static const char* const callSigns[3] = {tr("Alfa"), tr("Bravo"), tr("Charlie")};
    const BindingTable& keys = liveBindings();
    std::string order = std::string(tr("ESCUADRÓN")) + "   " + bindingName(keys, Action::SquadFollow) + " " +
                        tr("seguime") + "  " + bindingName(keys, Action::SquadHold) + " " + tr("quietos") + "  " +
                        bindingName(keys, Action::SquadClear) + " " + tr("despejen ese cuarto");
    c.text(c.current, c.currentSize, ImVec2(16, top), hudRgba(170, 210, 255, 230), order);
    char buf[96];
    float y = top + 20.0f;
    for (const PlayHudFacts::SquadRow& m : f.squad) {
        // The status word goes through the text table like the rest of the
        // block: left in Spanish it was the one foreign word of an English or
        // Russian squad line.
        std::snprintf(buf, sizeof buf, "%-8s %3.0f%%   %s", callSigns[((m.number % 3) + 3) % 3],
                      double(100.0f * std::clamp(m.blood, 0.0f, 1.0f)), tr(m.status));
        // Dead outranks fighting, so a fallen member with a target left over still reads red.
        const uint32_t colour = m.dead     ? hudRgba(255, 80, 60, 230)
                                : m.combat ? hudRgba(255, 200, 90, 240)
                                           : hudRgba(230, 235, 255, 220);
        c.text(c.current, c.currentSize, ImVec2(16, y), colour, buf);
        y += 18.0f;
    }
}

void raidLines(const HudCanvas& c, const PlayHudFacts& f, const PlayHudShown& v) {
    const RaidStatus& r = f.raid;
    char buf[300];
    // The bank is tested first and wins if both flags are set; the lines below keep the same
    // order.
    const char* title = r.bank ? tr("ASALTO AL BANCO") : r.laboratory ? tr("LABORATORIO") : tr("REDADA SWAT");
    const char* enemy = r.bank ? tr("Ladrones") : tr("Sospechosos");
    const int secs = int(r.missionTime);
    if (v.raidRunning) {
        std::snprintf(buf, sizeof buf,
                      tr("%s   |   %s: %d restantes (%d abatidos, %d arrestados)   |   Rehenes: %d/%d liberados   |   %02d:%02d"),
                      title, enemy, r.suspectsAtLarge, r.suspectsKilled, r.arrested, r.hostagesSafe, r.hostages,
                      secs / 60, secs % 60);
        c.centeredText(buf, 14, 1.2f, hudRgba(170, 210, 255, 240));
        // The raid's second line, at 40: the laboratory count or the bank's execution timer. A
        // plain raid has none, and the briefing then takes that height.
        if (r.laboratory) {
            std::snprintf(buf, sizeof buf, tr("Laboratorios destruidos: %d/%d   (los tambores verdes largan gas toxico)"),
                          r.stationsWrecked, r.labStations);
            c.centeredText(buf, 40, 1.1f,
                           r.stationsWrecked < r.labStations ? hudRgba(200, 255, 150, 220) : hudRgba(140, 255, 140, 240));
        } else if (r.bank) {
            std::snprintf(buf, sizeof buf, tr("Ejecutan a un rehen en %d s   (ejecutados: %d)"), int(r.executionTimer),
                          r.hostagesExecuted);
            c.centeredText(buf, 40, 1.1f, r.executionTimer < 15.0f ? hudRgba(255, 80, 60, 250) : hudRgba(255, 210, 150, 220));
        }
        // The briefing shows for the first 8 s of the mission. It goes through the key rewriting
        // because its text names keys.
        if (r.missionTime < 8.0f) {
            const char* brief =
                r.bank ? "Ladrones con rehenes en el hall y la boveda: entra rapido, abati o arresta (E) y libera a los rehenes (E)."
                       : "Limpia el departamento: abati o arresta (E) a los sospechosos y libera a los rehenes (E). F = gritar ordenes, Q = flashbang";
            // Below the second line at 64 when there is one, otherwise in its place at 40.
            c.centeredText(rebindKeyHints(tr(brief)), r.bank || r.laboratory ? 64.0f : 40.0f, 1.0f,
                           hudRgba(255, 255, 255, 220));
        }
    } else if (v.raidEnd) {
        if (r.result == 1) {
            std::snprintf(buf, sizeof buf,
                          tr("REDADA COMPLETA  -  %d puntos  -  %02d:%02d  -  %d abatidos, %d arrestados, %d rehenes a salvo   [Enter] otra redada"),
                          r.score, secs / 60, secs % 60, r.suspectsKilled, r.arrested, r.hostagesSafe);
            c.centeredText(buf, 0.3f * c.H, 1.4f, hudRgba(120, 255, 140, 255));
        } else {
            std::snprintf(buf, sizeof buf, tr("MISION FALLIDA: %s   [Enter] reintentar"), tr(r.reason.c_str()));
            c.centeredText(buf, 0.3f * c.H, 1.4f, hudRgba(255, 80, 60, 255));
        }
    }
}

void deathText(const HudCanvas& c, const PlayHudFacts& f) {
    const char* text = f.swallowed ? tr("TE TRAGÓ") : tr("TE MATARON");
    const float w = c.width(c.current, c.currentSize, text);
    // The width was measured at the normal size and the text is drawn at three times that, so half
    // the drawn width is 1.5 w.
    c.text(c.current, c.currentSize * 3, ImVec2(c.W * 0.5f - 1.5f * w, 0.4f * c.H), hudRgba(255, 60, 50, 230), text);
}

}  // namespace

// ---------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------
void drawPlayHudFacts(const PlayHudFacts& f, bool touch, ImFont* titleFont, World* world) {
    // Worked out once, before any drawing, so all the elements follow the same decisions. A null
    // world is allowed: the submarine, the plane, the match report and the projected markers are
    // then left out and the rest is drawn from the facts.
    const PlayHudShown v = playHudShown(f, touch);
    if (!v.anything) return;
    const HudCanvas c = HudCanvas::forFrame(titleFont);
    if (v.playerHud) drawPlayerHud(c, f, v, touch);               // 2
    if (v.styleRank) styleRank(c, f);                            // 3
    if (v.hitMarker) hitMarker(c, f);                            // 4
    lensBlood(c, f);                                             // 5
    messages(c, f);                                              // 6
    if (world != nullptr) {                                      // 7
        if (f.aboardSubmarine) drawSubmarineHud(*world, c.title, c.body);
        drawPlaneInstruments(*world, c.title, c.body, touch);   // no plane: its take-off timer goes back to 0
    }
    if (v.vehiclePanel) vehiclePanel(c, f);                      // 8
    // The support lines stand above the health panel, and beside the body
    // status panel (308 s tall at the lower left, to x = 130 s) while it shows.
    const float supportLines = supportLinesLowest(f, v);
    // One left edge for the strike, barricade and turret lines, so the three move aside together.
    const float supportLeft = v.bodyStatus ? 140.0f : 20.0f;
    if (v.airStrike) drawAirStrikeLine(c, f, supportLeft, supportLines);  // 9
    killFeed(c, f);                                              // 10
    if (v.radar) radar(c, f);                                    // 11
    if (v.race) race(c, f);                                      // 12
    if (v.wantedStars) wantedStars(c, f);                        // 13
    if (v.bossBars) bossBars(c, f);                              // 14
    if (v.damageArcs) damageArcs(c, f);                          // 15
    if (v.launchUnit) drawLaunchUnit(c, f);                      // 16
    if (v.scope) scopeView(c);
    if (v.grenadeCook) grenadeCook(c, f);                        // 17
    if (v.barricade) drawBarricadeLine(c, f, supportLeft, supportLines);  // 18
    if (v.turret) drawTurretLine(c, f, supportLeft, supportLines);        // 19
    if (v.grenadeWarning) grenadeWarning(c, f);                  // 20
    if (v.evacuation) evacuation(c, f, world);                   // 21
    if (v.bodyStatus) bodyStatus(c, f);                          // 22
    if (v.gadgetWheel) drawGadgetWheel(c, f);                    // 23
    if (v.gadgetFeed) drawGadgetFeed(c, f);                      // 24
    else if (v.gadgetHint) drawGadgetHint(c, f);
    if (v.modeLine) modeLine(c, f, world);                       // 25
    if (v.night) night(c, f);                                    // 26
    if (v.prompt) c.centeredText(rebindKeyHints(f.prompt), 0.56f * c.H, 1.2f, hudRgba(255, 255, 255, 230));  // 27
    if (v.robotPanel) drawRobotPanel(c, f, v, touch);            // 28
    if (v.weaponPrompts) weaponPrompts(c, f);
    if (v.chargeBar) drawChargeBar(c, f);
    if (v.waveLine) waveLine(c, f);                              // 29
    if (v.squad) squadLines(c, f, squadTop(v));                  // 30
    if (v.raidRunning || v.raidEnd) raidLines(c, f, v);          // 31
    if (v.deathText) deathText(c, f);                            // 32
    // Kept last, so the report's dark backdrop is drawn after the other elements.
    if (v.matchReport && world != nullptr) drawMatchReport(*world, touch, titleFont);  // 33
}

void drawPlayHud(World& world, bool touch, ImFont* titleFont) {
    static PlayHudFacts facts;  // its lists keep their room from frame to frame
    // The facts are read in one go before the drawing, so the elements fed from them show the same
    // moment.
    readPlayHudFacts(world, facts);
    drawPlayHudFacts(facts, touch, titleFont, &world);
}
