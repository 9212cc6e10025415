// The user's options record and its two files: "settings.ini" holds the
// display and graphics keys, "profile.ini" beside it everything else (view,
// sound, gameplay, appearance, saved outfits, key bindings and the flags of
// what was already shown).
//
// Main owns one Settings for the run: built with the defaults, loaded once at
// start-up, edited in place by the screens and saved whole after every change
// (never at exit). applyUserSettings (settings_apply.h) pushes it into the game.
#pragma once
#include <array>
#include <string>

#include "app/input_actions.h"

constexpr int kAppearanceCount = 16;
constexpr int kOutfitCount = 4;
using Appearance = std::array<int, kAppearanceCount>;

struct Settings {
    Settings();

    // Fields in the record's order; the comment of each group names its file.
    // View and sound ("profile.ini").
    float sensitivity = 1.0f;
    float fov = 75.0f;  // degrees
    float master = 1.0f;
    float sfx = 1.0f;
    float voices = 1.0f;
    float music = 0.6f;
    int gore = 2;  // 0 .. 3

    // Display and graphics ("settings.ini").
    bool shadows = true;
    bool vsync = true;
    int display = 0;  // DisplayMode: 0 window, 1 borderless, 2 exclusive fullscreen
    int resW = 0;     // 0: the desktop's
    int resH = 0;
    float renderScale = 1.0f;  // 0.25 .. 1
    bool postfx = true;
    bool bloom = true;
    bool ssao = true;
    bool fxaa = true;
    bool wet = true;

    // Gameplay and everything below ("profile.ini").
    int weaponSkin = 0;
    int language = -1;  // -1 automatic, 0 Spanish, 1 English, 2 Russian
    int mutators = 0;   // bit mask
    int swat0 = 2;
    int swat1 = 1;
    int swat2 = 0;

    // The player's appearance, in the order of Settings::appearance.
    int pSkin = 1;
    int pHair = 1;
    int pShirt = 6;
    int pPants = 9;
    int pShoes = 12;
    int pAccent = 10;
    int pGloveCol = 0;
    int pHead = 0;
    int pPaint = 0;
    int pTop = 0;
    int pShirtPat = 0;
    int pPantsPat = 0;
    int pVest = 0;
    int pGloves = 1;
    int pBlood = 0;
    int pBoots = 0;

    // Saved outfits: the values are written only for slots in use.
    std::array<Appearance, kOutfitCount> outfitValues{};
    std::array<bool, kOutfitCount> outfitUsed{};

    BindingTable bindings{};

    bool controlsSeen = false;
    bool workshopNotice = false;
    int tips = 0;    // bit mask of the in-game tips already shown
    int damage = 1;  // 0 simple, 1 realistic
    bool immortal = false;
    float shake = 1.0f;  // 0 .. 1
    bool announcer = true;
    bool zombies = true;
    int robotSkin = 0;

    // Reads path and then profilePath(path); keys absent from both keep their
    // values. True when at least one file could be opened.
    bool load(const std::string& path);
    // One file; false when it cannot be opened.
    bool readFile(const std::string& path);
    // Writes path with the display keys and profilePath(path) with the rest,
    // each replaced atomically; false when a file cannot be written.
    bool save(const std::string& path) const;

    Appearance appearance() const;
    void setAppearance(const Appearance& values);
};

// The folder part of path (up to its last "/" or "\") followed by "profile.ini".
std::string profilePath(const std::string& path);
