// Scenario tests of the main menu (registered in scenario_list.cpp).
#pragma once

#include "selftests/scenario_registry.h"

// The goo cursor over the main menu: the mouse approaches JUGAR, stretches the
// goo, visits OPCIONES and the title, clicks JUGAR and then the SANDBOX card.
bool gooTest(ScenarioContext& ctx);
