// The submarine's helm HUD: the depth tape with vertical speed and pressure, the
// heading tape and pitch marker, the status panel's gauges and text rows, the
// sweeping sonar with its contacts, the large-contact alert, the warnings and
// the control line; with the power out or the systems rebooting only a
// blinking notice. Drawn by the play HUD while a submarine is boarded, from the
// record `readSubmarineHud` fills; it keeps no state.
#pragma once

struct ImFont;
struct SubmarineHudRecord;
class World;

void drawSubmarineHud(World& world, ImFont* titleFont, ImFont* bodyFont);
// From a record, at the UI library's clock `t` (seconds).
void drawSubmarineHudFrom(const SubmarineHudRecord& sub, ImFont* titleFont, ImFont* bodyFont, double t);

// The power alpha: 0 with the battery empty, the hull failed or during the
// reboot's blackout (timer above 1.2 s and at most 3 s); flickering between
// 0.9 and 0.25 for the reboot's last 1.2 s; 1 otherwise.
float submarinePowerAlpha(const SubmarineHudRecord& sub);
