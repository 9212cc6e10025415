// God mode's HUD: its tool bar, time controls and panels. Drawn by the game
// screen's overlay pass while god mode is on.
#pragma once

class World;
struct UiFonts;

// True while the HUD holds the mouse (the free camera leaves it alone).
bool drawGodHud(World& world, const UiFonts& fonts, int layout);
