// The names maps are shown by. See shownMapName in MapDoc.h.
#include "app/localization.h"
#include "editors/maps/MapDoc.h"

std::string shownMapName(const std::string& name, bool example) {
    if (name == kNewMapName) return tr(kNewMapName);
    return example ? trString(name) : name;
}
