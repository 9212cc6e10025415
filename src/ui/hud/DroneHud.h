// The drone mission's HUD over its thermal picture. Drawn by the game screen's
// overlay pass while a mission runs.
#pragma once

class World;
struct UiFonts;

void drawDroneHud(World& world, const UiFonts& fonts);
