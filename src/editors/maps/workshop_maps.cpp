// HOOK (filled by the Workshop exchange): the installed Workshop maps of the
// own-map list. None until subscribed items can be installed.
#include "editors/maps/MapDoc.h"

void addWorkshopMaps(std::vector<MapListEntry>&) {}
