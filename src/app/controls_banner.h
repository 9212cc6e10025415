// The controls banner printed on standard output at start-up. It names only the
// keys that do something in this build: a panel that is not drawn yet is left
// out, and the Escape line says what Escape does.
#pragma once
#include <string>

#include "app/built_screens.h"

std::string controlsBannerText(const BuiltScreens& screens);
