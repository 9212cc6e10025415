// The play HUD's elements for what the player operates or calls in: the
// support lines (air strike, barricades, turret), the gadget wheel with the
// flying gadget's camera feed or its launch hint, the walking robot's panel,
// the Javelin's launch unit and the charge bar of the spear, lasso and sling.
// Each draws one frame from the facts alone (see PlayHud.h for the order).
#pragma once

struct HudCanvas;
struct PlayHudFacts;
struct PlayHudShown;

// The support lines, `left` units of s from the left edge: the air strike's
// `lowest` above the bottom (`supportLinesLowest`), the turret's 25 and the
// barricades' 50 above it.
void drawAirStrikeLine(const HudCanvas& c, const PlayHudFacts& f, float left, float lowest);
void drawBarricadeLine(const HudCanvas& c, const PlayHudFacts& f, float left, float lowest);
void drawTurretLine(const HudCanvas& c, const PlayHudFacts& f, float left, float lowest);
void drawGadgetWheel(const HudCanvas& c, const PlayHudFacts& f);
void drawGadgetFeed(const HudCanvas& c, const PlayHudFacts& f);
void drawGadgetHint(const HudCanvas& c, const PlayHudFacts& f);
void drawRobotPanel(const HudCanvas& c, const PlayHudFacts& f, const PlayHudShown& v, bool touch);
void drawLaunchUnit(const HudCanvas& c, const PlayHudFacts& f);
void drawChargeBar(const HudCanvas& c, const PlayHudFacts& f);
