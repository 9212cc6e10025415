// The controls banner printed on standard output at start-up. It names only the
// keys that do something in this build: a panel that is not drawn yet is left
// out, and the Escape line says what Escape does.
//
// Three lines say what the default keys do rather than what an older banner
// said: the right button aims (it grabs only with blades), G opens the health
// menu (the crowd spawn has no key), and Escape pauses with the options (a
// second Escape does not quit).
#pragma once
#include <string>

#include "app/built_screens.h"

std::string controlsBannerText(const BuiltScreens& screens);
