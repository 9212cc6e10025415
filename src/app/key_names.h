// Key names and hint rewriting: the names the player sees for key codes, the
// name of the key an action is bound to, and the rewriting of the default key
// hints in a text ("[E]", "[W/S]", "F = " ...) into the keys bound now.
//
// Names come from the keyboard layout once start-up installs layoutKeyName as
// the provider; otherwise, and for keys the layout does not name, from a fixed
// list of Spanish names that go through tr.
#pragma once
#include <string>

#include "app/input_actions.h"

// Returns the layout's name of a key code, or null / "" when it has none.
using KeyNameProvider = const char* (*)(int code);

void setKeyNameProvider(KeyNameProvider provider);
// GLFW's layout name of a printable or keypad key (needs GLFW initialised).
const char* layoutKeyName(int code);

// Display name of one key code; "-" for 0.
std::string keyName(int code);
// Name of the first bound slot of action i in a table, "-" when neither is.
std::string bindingName(const BindingTable& table, int i);
// bindingName of the live table with ASCII letters raised to capitals.
std::string upperBindingName(int i);
// A copy of the text with the default key hints naming the keys bound now;
// empty for a null text.
std::string rebindKeyHints(const char* text);
std::string rebindKeyHints(const std::string& text);
// A translated text with one number in place of its "%d". The text is data
// (it may hold key names), never a format string.
std::string withNumber(const std::string& translatedFormat, int number);
