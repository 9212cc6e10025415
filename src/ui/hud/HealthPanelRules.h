// What the health panel writes on a treatment card, apart from its drawing.
#pragma once
#include <string>

namespace health_panel {

// The card's action line for an answer of PlayerHealth::checkTreatment (0
// usable, 1 a treatment running, 2 none left, 3 not needed, 4 wrong zone):
// the translated text, and whether it is the live red line (answer 0) or grey.
struct ActionLine {
    std::string text;
    bool usable = false;
};
ActionLine actionLine(int answer, bool needsZone, int zone);

}  // namespace health_panel
