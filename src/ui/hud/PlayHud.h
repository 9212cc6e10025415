// The heads-up display of ordinary play, drawn every frame over the rendered
// world on the foreground draw list: the player's own panels, combat feedback
// (style rank, hit marker, blood on the lens, notes, kill feed, damage arcs,
// grenade warning), the vehicle panel, the body status panel, the radar, the
// wanted stars, the boss bars, the running mode's banners and the match report.
//
// Reading and drawing are split: `readPlayHudFacts` copies what the HUD needs
// of the World into `PlayHudFacts`, `playHudShown` decides from those facts
// alone which elements are up this frame, and each element draws from the
// facts. Tests build facts by hand; only the match report writes to the World.
#pragma once
#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "modes/GameMode.h"
#include "modes/Gadgets.h"
#include "modes/ModeStatus.h"
#include "player/PlayerHealth.h"
#include "world/FeedbackRecords.h"
#include "world/HudQueries.h"
#include "world/ViewFeel.h"

class World;
struct ImFont;

// What one frame of the HUD reads of the World.
struct PlayHudFacts {
    // Who has the screen.
    bool bulletCamera = false;
    bool godMode = false;
    bool menuScene = false;
    bool robotMode = false;
    bool robotCarForm = false;
    bool dead = false;
    bool gameOver = false;
    bool swallowed = false;
    bool aboardSubmarine = false;
    bool flyingPlane = false;
    // The player.
    float health = 100.0f;
    float armour = 0.0f;
    float air = 1.0f;
    std::array<int, 9> slots{-1, -1, -1, -1, -1, -1, -1, -1, -1};
    WeaponHud weapon;
    int grenadeType = 0;
    float scopeBlend = 0.0f;
    float aimBlend = 0.0f;
    float grenadeCookTime = -1.0f;
    bool physgunHolding = false;
    float physgunTension = 0.0f;
    int frozenObjects = 0;
    int sprayColour = 0;
    float sprayColourTime = -1.0f;
    std::string robotHelp;
    bool healthModel = false;
    PlayerHealth body;
    // Vehicles.
    bool tankSlot = false;  // a tank, or a car in robot form
    bool drivingCar = false;
    bool drivingTank = false;
    float vehicleHealth = 100.0f;  // 0..100
    float speedKmh = 0.0f;
    std::string vehicleName;
    float cannonReadiness = 0.0f;
    // Feedback.
    int styleRank = -1;
    float styleProgress = 0.0f;
    float stylePulse = 0.0f;
    float hitMarker = 0.0f;
    bool hitKill = false;
    bool hitHead = false;
    std::vector<LensBloodDrop> lensBlood;
    std::vector<HudMessage> messages;
    std::vector<KillFeedEntry> killFeed;
    std::vector<DamageIndicator> damage;
    float clock = 0.0f;  // World clock, s
    glm::vec3 playerPosition{0.0f};
    glm::vec3 eye{0.0f};
    glm::vec3 view{0.0f, 0.0f, 1.0f};
    bool grenadeNear = false;
    glm::vec3 grenade{0.0f};
    std::string prompt;
    // Situation.
    std::vector<RadarBlip> blips;
    int wantedStars = 0;
    bool policeSees = false;
    bool juggernaut = false;
    float juggernautBlood = 0.0f, juggernautBloodStart = 1.0f;
    float juggernautArmour = 0.0f, juggernautArmourStart = 0.0f;
    bool abomination = false;
    float abominationHealth = 0.0f;
    bool gunship = false;
    float gunshipHealth = 0.0f;
    bool modeRunning = false;
    ModeHud mode;  // the running mode's line, cleared before it is asked
    WaveStatus wave;
    NightStatus night;
    RaidStatus raid;
    EvacStatus evac;
    struct SquadRow {
        int number = 0;
        float blood = 1.0f;  // fraction of 5 L
        bool dead = false;
        bool combat = false;
        const char* status = "";
    };
    std::vector<SquadRow> squad;
    bool raceRunning = false;
    float raceCountdown = 0.0f;  // s to the start signal
    float raceTime = 0.0f;       // s since it
    int raceNext = 0;            // checkpoints passed
    int raceCount = 0;
    float raceBest = 0.0f;       // s; 0 or less: none
    glm::vec3 raceTarget{0.0f};  // the next checkpoint, the origin once none is left
    // Support calls.
    int airStrikes = 0;
    float airStrikeCooldown = 0.0f;  // s
    int turrets = 0;                 // turrets the player may still place
    float turretCooldown = 0.0f;     // s
    int turretsStanding = 0;
    int barricades = 0;
    bool waveOrNight = false;  // a wave or night game: a cooldown alone shows no line
    // Gadgets: each one's record, filled by the gadget over the defaults.
    std::vector<GadgetHud> gadgets;
    int selectedGadget = 0;
    bool gadgetWheel = false;
    int gadgetHover = -1;
    glm::vec2 gadgetCursor{0.0f};  // from the wheel's centre, in units of s
    bool gadgetsUsable = false;
    float uiTime = 0.0f;  // the UI clock, s: blinking and the feed's scan lines
    // The walking robot.
    float robotLaser = 0.0f;  // 0..1
    bool robotLaserOn = false;
    bool robotGrabMarked = false;
    bool robotGrabOnScreen = false;
    glm::vec2 robotGrabScreen{0.0f};  // 0..1 of the display
    int robotGrab = 0;                // 3 an object, 2 both hands, 1 one, 0 nothing
    float robotTear = 0.0f;           // 0..1
    float robotSwing = 0.0f;          // rad/s
    // The Javelin's lock on a vehicle.
    bool javelinTarget = false;
    bool javelinOnScreen = false;
    glm::vec2 javelinScreen{0.0f};  // 0..1 of the display
    float javelinDistance = 0.0f;   // m from the eye
    float javelinProgress = 0.0f;   // 1 locked
    // The charge of the spear, lasso or sling in hand (0 none).
    float weaponCharge = 0.0f;
};

// Which elements are up this frame, from the facts alone.
struct PlayHudShown {
    bool anything = false;  // false under the bullet camera
    bool playerHud = false;
    bool healthPanel = false;
    bool slotRow = false;
    bool weaponPanel = false;
    bool bottomLine = false;
    bool robotHelpLine = false;
    bool styleRank = false;
    bool hitMarker = false;
    bool vehiclePanel = false;
    bool radar = false;
    bool race = false;
    bool wantedStars = false;
    bool bossBars = false;
    bool damageArcs = false;
    bool scope = false;
    bool launchUnit = false;
    bool grenadeCook = false;
    bool grenadeWarning = false;
    bool evacuation = false;
    bool bodyStatus = false;
    bool modeLine = false;
    bool night = false;
    bool prompt = false;
    bool weaponPrompts = false;
    bool waveLine = false;
    bool squad = false;
    bool raidRunning = false;
    bool raidEnd = false;
    bool deathText = false;
    bool matchReport = false;
    bool airStrike = false;
    bool barricade = false;
    bool turret = false;
    bool gadgetWheel = false;
    bool gadgetFeed = false;  // the flying gadget's camera view
    bool gadgetHint = false;  // the launch hint
    bool robotPanel = false;
    int robotGrabBar = 0;     // 1 the tension, 2 the swing
    bool chargeBar = false;
};
PlayHudShown playHudShown(const PlayHudFacts& facts, bool touch);

// The support lines' texts, empty when the line is not up.
std::string airStrikeLine(const PlayHudFacts& facts);
std::string turretLine(const PlayHudFacts& facts);
// The wave game's top line: the break with its shop key, or the wave running.
std::string waveLineText(const PlayHudFacts& facts);
// A game mode's team row: its name, the soldiers it has and its losses.
std::string modeTeamRow(const ModeHud::Team& team);
// How far above the bottom (in units of s) the lowest support line, the air
// strike's, stands: 110 s, or higher so that the lines clear the health panel
// with its vest bar and air line and, while it is up, the body status panel.
// The turret's line stands 25 s and the barricades' 50 s above it; each line
// reaches 18 s down from where it stands.
float supportLinesLowest(const PlayHudFacts& facts, const PlayHudShown& shown);

// The Javelin's bracket half width for a target d m away at lock progress p,
// scale s: from three times the size closing in to the size.
float javelinBracketHalfWidth(float distance, float progress, float s);

// Fills the facts of this frame (the lists are reused).
void readPlayHudFacts(World& world, PlayHudFacts& facts);

// A HUD note `age` s old at size factor f: its font size at scale s and alpha 0..255.
struct HudMessageLook {
    float size = 0.0f;
    int alpha = 0;
};
HudMessageLook hudMessageLook(float age, float factor, float s);

// The hit marker for a timer p: colour, reach from the centre and thickness at
// scale s; `diamond` when the last hit struck a head.
struct HitMarkerLook {
    bool shown = false;
    uint32_t color = 0;
    float outer = 0.0f, inner = 0.0f, thickness = 0.0f;
    bool diamond = false;
    uint32_t diamondColor = 0;
};
HitMarkerLook hitMarkerLook(float timer, bool kill, bool head, bool tankSlot, float s);

// Top-left corner of the driven vehicle's panel (speed, health bar, status line;
// 200 by 108 at scale s) on a W by H screen: left of the radar and above the
// weapon panel, which stays up while a car or motorbike is driven.
glm::vec2 vehiclePanelOrigin(float W, float H, float s);

// Draws the HUD of this frame; `touch` while the touch controls are shown.
void drawPlayHud(World& world, bool touch, ImFont* titleFont);
// The same from facts already read (benchmarks, tests); the match report is
// drawn only by the World overload.
void drawPlayHudFacts(const PlayHudFacts& facts, bool touch, ImFont* titleFont, World* world);
