// The options screen: the user's Settings edited in place with the UI
// library's own controls (combo boxes, sliders, check boxes, buttons) in a
// scrolling region, restyled in the menu's red. Both menus draw it under their
// own "OPCIONES" heading with a "VOLVER" button 445·s below its top. Key
// captures are started here and run in the main loop (rebind_capture.h).
//
// "profile.ini" and "settings.ini" are the user's own files: a value outside a
// combo's list (language, gore, damage, display) shows no current item and is
// never used as an index.
#pragma once
#include <glm/vec2.hpp>

class MenuState;
struct Settings;

namespace OptionsScreen {

constexpr float kWidth = 660.0f;   // × s
constexpr float kHeight = 440.0f;  // × s

// One frame of the screen at pos (top-left); true when any value changed in
// this frame (starting a key capture does not count).
bool draw(MenuState& state, Settings& settings, glm::vec2 pos, float s);

// The render scale a slider position of 25..100 stores: whole steps of 5 %.
float renderScaleFromSlider(int percent);
// The slider position of a stored render scale (rounded, kept in 25..100).
int renderScaleSlider(float scale);

// The current item of a combo of n items for a stored value, -1 when the
// value is not one of them (first = the value of item 0).
int comboItem(int value, int first, int n);

}  // namespace OptionsScreen
