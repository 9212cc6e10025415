// The map editor's Workshop box. Publishing belongs to the Workshop exchange;
// until it lands the box offers only its way out.
#include "app/localization.h"
#include "editors/MapEditorUi.h"
#include "ui/kit/EditorKit.h"

void workshopBox(ui::Kit& kit, World&, MapDoc&, MapEditState&, int&) {
    kit.header("WORKSHOP");
    if (kit.button(600, tr("Cancelar"))) mapEditorUiState().openPanel = MapPanel::None;
}
