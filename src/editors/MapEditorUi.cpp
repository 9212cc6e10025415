// The map editor's panels land with the editor; until then it asks nothing.
#include "editors/MapEditorUi.h"

bool drawMapEditorUi(World&, const UiFonts&, int& action) {
    action = 0;
    return false;
}

bool mapEditorHasChanges(const World&) { return false; }

void saveEditedMap(World&) {}

bool writeWorkshopPreview(const std::string&, const std::vector<uint8_t>&, int, int) { return false; }
