// STUB (replaced by the localisation work): the current language's text for a
// Spanish text. Until the text table lands every text stays Spanish.
#pragma once
#include <string>

// The current language's text for a Spanish text with a fixed address.
const char* tr(const char* text);
// The same for a text built at run time.
std::string trString(const std::string& text);

// 0 Spanish, 1 English, 2 Russian.
int currentLanguage();
void setLanguage(int language);
