/*
 * Turns a treatment check's answer into the card's text and whether it can be pressed, with no
 * drawing or state.
 */
#include "ui/hud/HealthPanelRules.h"

#include "app/localization.h"
#include "player/PlayerHealth.h"

namespace health_panel {

ActionLine actionLine(int answer, bool needsZone, int zone) {
    switch (answer) {
        case TreatmentOk:
            if (!needsZone) return {tr("INYECTAR"), true};
            return {std::string(tr("USAR EN")) + " " + tr(zoneName(zone)), true};
        case TreatmentBusy: return {tr("YA TE ESTÁS CURANDO"), false};
        case TreatmentNoneLeft: return {tr("NO TE QUEDAN"), false};
        case TreatmentWrongZone: return {tr("NO SIRVE EN ESTA ZONA"), false};
        // Answer 3 and unknown values land here, so an unexpected code leaves the line grey.
        default: return {tr("NO HACE FALTA"), false};
    }
}

}  // namespace health_panel
