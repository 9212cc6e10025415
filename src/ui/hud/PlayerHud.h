// The player's own part of the play HUD: the health panel (health, vest, air)
// at the bottom left, the nine number-key slots at the bottom centre, the
// weapon panel (name, cartridges or the tool's state, grenades) at the bottom
// right, the physics gun's and spray can's lines, and the key-hint line along
// the bottom edge (the robot's help line in robot form). It draws from the
// frame's facts and keeps nothing.
#pragma once

struct HudCanvas;
struct PlayHudFacts;
struct PlayHudShown;

void drawPlayerHud(const HudCanvas& canvas, const PlayHudFacts& facts, const PlayHudShown& shown, bool touch);

// The health number's colour band: 0 pale above 55 %, 1 amber to 30 %, 2 red;
// `pulse` when the red number throbs (below 30 % and alive).
struct HealthLook {
    int band = 0;
    bool pulse = false;
};
HealthLook healthLook(float health, bool dead);
