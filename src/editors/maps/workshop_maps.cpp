// The map list: the example maps, the player's own, then the installed
// Workshop maps (each subscribed, installed item's map file, read with the map
// reader like any other map file).
#include "app/asset_folders.h"
#include "editors/maps/MapDoc.h"
#include "steam/Workshop.h"

std::vector<MapListEntry> listMaps() {
    std::vector<MapListEntry> list;
    addMapFiles(list, assetsRoot() + "/maps", true);
    addMapFiles(list, kUserMapsFolder, false);  // a list makes no folder; the first save does
    addWorkshopMaps(list);
    return list;
}

void addWorkshopMaps(std::vector<MapListEntry>& list) {
    for (const std::string& path : subscribedMapFiles()) {
        MapDoc doc;
        if (doc.load(path)) list.push_back({path, doc.name, false, true});
    }
}
