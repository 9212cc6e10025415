// The soak: one process through the map kinds and the modes each offers, round
// after round, printing the resident memory and the counts of what the World,
// the renderer and the sound engine hold after each scenario, and failing when
// round 3 holds more than round 2 (selftests/soak_census.h).
//   "--soaktest"  the short soak of CI: three rounds of a few small maps (2, 7
//                 with waves, 2 in god mode, 1 in robot mode), both editors (the
//                 map editor's map played as kind 14), a replay and the Workshop
//                 browser, under the leak checker where the build has one.
//   "--soakrun"   the whole soak (every map kind and mode, 5 s of play each),
//                 run by bench/soak.cpp in the release build.
#pragma once

#include <vector>

#include "selftests/scenario_registry.h"
#include "selftests/soak_census.h"

bool soakTest(ScenarioContext& ctx);
bool soakRun(ScenarioContext& ctx);

// What the last soak of this process took, in the order it took it (the
// benchmark reads it once the run is over).
const std::vector<SoakRecord>& soakRecords();
