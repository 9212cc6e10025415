// The environment panel: the running map's hour, weather and ambient sound,
// changed live from a side panel the player opens during play (N).
#pragma once

class World;

// Draws and handles one frame of the panel; the shell calls it every frame
// while the panel is open, after the World has been rendered. Every control
// writes straight into the World's Environment, so the change shows and sounds
// in the same frame; a wind change reaches the particles at the next World step.
void drawEnvironmentPanel(World& world);
