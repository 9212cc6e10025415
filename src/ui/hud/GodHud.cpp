// The god HUD lands with its own work; until then it holds no mouse.
#include "ui/hud/GodHud.h"

bool drawGodHud(World&, const UiFonts&, int) { return false; }
