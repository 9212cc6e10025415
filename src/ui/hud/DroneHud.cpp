// The drone HUD lands with its own work; until then the mission flies without it.
#include "ui/hud/DroneHud.h"

void drawDroneHud(World&, const UiFonts&) {}
