// STUB (replaced by the localisation work): every text is returned as it is.
#include "app/localization.h"

namespace {
int gLanguage = 0;
}

const char* tr(const char* text) { return text; }

std::string trString(const std::string& text) { return text; }

int currentLanguage() { return gLanguage; }

void setLanguage(int language) { gLanguage = (language >= 0 && language <= 2) ? language : 0; }
