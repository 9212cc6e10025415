// The installed Workshop maps of the map list: each subscribed, installed
// item's map file, read with the map reader like any other map file.
#include "editors/maps/MapDoc.h"
#include "steam/Workshop.h"

void addWorkshopMaps(std::vector<MapListEntry>& list) {
    for (const std::string& path : subscribedMapFiles()) {
        MapDoc doc;
        if (doc.load(path)) list.push_back({path, doc.name, false, true});
    }
}
