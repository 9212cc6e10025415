// The touch controls land with the late front-end work; until then they lay
// nothing out and add nothing to the input.
#include "ui/menus/TouchControls.h"

void TouchControls::layout(float, float) {}
void TouchControls::touchDown(int, float, float) {}
void TouchControls::touchMove(int, float, float) {}
void TouchControls::toInput(PlayerInput&) const {}
void TouchControls::draw(ImDrawList*, World&, const UiFonts&) const {}
