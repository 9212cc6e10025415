// The Workshop box's decisions. See WorkshopBox.h.
#include "steam/WorkshopBox.h"

#include "steam/Workshop.h"

const char* workshopPreviewPath() { return "maps/.workshop/preview.jpg"; }

bool workshopUpdateMode(const MapDoc& doc) {
    return doc.workshopItem != 0 && doc.workshopOwner != 0 && doc.workshopOwner == currentSteamId();
}

const char* workshopPublishBlocker(const MapDoc& doc) {
    if (!workshopAvailable()) return "El Workshop necesita Steam abierto y con conexión.";
    if (doc.elements.empty()) return "El mapa está vacío.";
    if (doc.name.empty()) return "";
    return nullptr;
}

const char* workshopPublishLabel(const MapDoc& doc) { return workshopUpdateMode(doc) ? "ACTUALIZAR" : "PUBLICAR"; }

bool publishMapFromBox(MapDoc& doc, WorkshopBoxForm& form, const std::function<bool(MapDoc&)>& save) {
    form.errorText.clear();
    if (workshopPublishBlocker(doc) != nullptr) return false;
    const bool update = workshopUpdateMode(doc);
    // Publishing a stale or missing file while saying it worked would be worse
    // than not publishing at all.
    if (!save || !save(doc) || doc.path.empty()) {
        form.errorText = "No se pudo guardar el mapa";
        return false;
    }
    WorkshopPublishRequest request;
    request.itemId = update ? doc.workshopItem : 0;
    request.title = shownMapName(doc.name);  // the default name as the box showed it
    request.description = doc.description;
    request.changeNote = update ? form.changeNote : std::string();
    request.mapFile = doc.path;
    request.previewFile = workshopPreviewPath();
    request.visibility = form.visibility;
    const std::string path = doc.path;
    // The editor's document may be dropped (a new map, the World shut down)
    // before the item exists: the callback must find it gone, not freed.
    const Ref<MapDoc> shown(&doc);
    publishToWorkshop(request, [shown, path](uint64_t id) { onMapPublished(shown, path, id); });
    form.changeNote.clear();
    return true;
}

void onMapPublished(const Ref<MapDoc>& worldDoc, const std::string& path, uint64_t itemId) {
    const uint64_t owner = currentSteamId();
    MapDoc fresh;
    if (fresh.load(path)) {
        fresh.workshopItem = itemId;
        fresh.workshopOwner = owner;
        fresh.save(path);
    }
    if (MapDoc* doc = worldDoc.get(); doc != nullptr && doc->path == path) {
        doc->workshopItem = itemId;
        doc->workshopOwner = owner;
    }
}
