#pragma once

#include "app/scripts/scenario_frame.h"

class World;
struct GodInput;
struct MapEditState;

// "--mapbig": the sample town loaded as a custom map of 160, 240 and 320 m, one
// after the other; each load's element count and seconds, and about 3 s later
// the frame rate of playing it.
bool mapBigScript(ScenarioFrameContext& frame);
// "--maptest": the map editor on "Prueba" (248 m) draws a house with a door, a
// window, stairs and an upper room, a wall, a road, objects and people; removes
// the wall and undoes that; saves, reads back and probes the terrain; then plays
// the map and lists the saved maps.
bool mapTestScript(ScenarioFrameContext& frame);

// The drawing of "--maptest" at the script's clock t (from 0.6 s, one step every
// 0.3 s, done at 5.7 s): the tool, the press at the step's first point, the drag
// and the release, through the editor's script cursor and `in`.
void mapScriptStep(World& world, MapEditState& st, GodInput& in, double t);
inline constexpr double kMapScriptSteps = 5.7;
