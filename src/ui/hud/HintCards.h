// One-time hint cards: nine short tips, each tied to a situation (bleeding, a
// fracture, a dark map, a weapon with a laser, the sandbox menus, the camera
// wheel). When a situation arises and the player has not learnt its control
// yet, one card slides in near the bottom of the screen with the key and a
// sentence, and stays until the player does the thing, its time runs out or
// the situation passes. A bit per card in the settings' "tips" mask remembers
// it across runs; scenario tests use a mask of their own and save nothing.
//
// The process-wide state lives in one `HintCards` object (`hintCards()`); the
// rules read a `HintCardFacts` record so the tests drive them without a World.
#pragma once
#include <cstdint>

class World;
struct Settings;

constexpr int kHintCardCount = 9;

// What the main loop tells the cards each frame.
struct HintCardFlags {
    bool spawnMenuOpen = false;
    bool weaponMenuOpen = false;
    bool healthPanelOpen = false;
    bool environmentOpen = false;
    bool suppressed = false;  // controls card, pause menu, photo mode, touch controls, another screen
    bool testRun = false;
};

// What the cards read of the World.
struct HintCardFacts {
    bool healthModel = false;
    float bleedRate = 0.0f;
    bool arterialBleed = false;
    bool openFracture = false;  // a fractured zone without a splint
    int mapKind = 0;
    bool nightVision = false;
    bool tankSlot = false;
    bool weaponHeld = false;
    bool weaponHasLaser = false;
    bool laserOn = false;
    bool modeRunning = false;
    bool flyingPlane = false;
    bool atSubmarineHelm = false;  // the weapon is put away and the view is the cabin's
    bool droneMission = false;
    bool thirdPerson = false;
    bool dead = false;
    bool godMode = false;
    bool gameOver = false;
    bool robotMode = false;
    bool menuScene = false;
};
HintCardFacts readHintCardFacts(const World& world);

bool hintCardApplies(int card, const HintCardFacts& facts);
bool hintCardDone(int card, const HintCardFacts& facts, const HintCardFlags& flags);
// Seconds a card stays up at most (0 outside 0..8).
float hintCardLimit(int card);

class HintCards {
public:
    // One frame: advances the cards with this mask (the settings' or, in a
    // test run, the test's own) and draws the card when `draw`. True when the
    // mask changed outside a test run.
    bool update(const HintCardFacts& facts, int& settingsMask, const HintCardFlags& flags, float dt, bool draw);
    void setTest(int forcedCard, bool enabled);
    int current() const;
    int testMask() const { return testMask_; }
    float fade() const { return fade_; }
    float shownTime() const { return shown_; }
    float pause() const { return pause_; }

private:
    int forced_ = -1;
    bool testEnabled_ = false;
    int testMask_ = 0;
    int current_ = -1;
    int last_ = -1;
    float pause_ = 3.0f;
    float shown_ = 0.0f;
    float fade_ = 0.0f;
};

// The process-wide cards (a fresh object in each test through the reset).
HintCards& hintCards();
void resetHintCards();

// The main loop's call, once a frame of ordinary play after the play HUD; the
// caller saves the settings when it returns true.
bool updateHintCards(World& world, Settings& settings, const HintCardFlags& flags, float dt);
void drawHintCard(int card, float alpha, float pulseTime);
// Test hooks of the scenario scripts.
void setHintCardTest(int forcedCard, bool enabled);
int currentHintCard();
