// What the map editor's Workshop box decides, over the map document and the
// box's own fields, so its panel only draws: whether the map updates its
// earlier item, whether it can be published and why not, the publish itself
// (after a successful save only) and the ids written back once the item exists.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "editors/maps/MapDoc.h"

// What the box keeps between frames.
struct WorkshopBoxForm {
    int visibility = 0;      // 0 "Todos", 1 "Solo amigos", 2 "Solo yo"
    std::string changeNote;  // only in update mode; cleared after each publish
    std::string errorText;   // a failure of the box itself (the save), shown like a publish error
};

// "maps/.workshop/preview.jpg"
const char* workshopPreviewPath();
// The map carries ids of an item the logged-on user published.
bool workshopUpdateMode(const MapDoc& doc);
// Why "PUBLICAR" is disabled, or null when the map can be published.
const char* workshopPublishBlocker(const MapDoc& doc);
// "ACTUALIZAR" in update mode, else "PUBLICAR".
const char* workshopPublishLabel(const MapDoc& doc);

// The publish button: saves the map through `save` (which sets the document's
// path), then publishes it. A failed save publishes nothing and sets the form's
// error "No se pudo guardar el mapa" and keeps the change note for another try.
// The document gets the new ids once the item exists, if it still lives then.
bool publishMapFromBox(MapDoc& doc, WorkshopBoxForm& form, const std::function<bool(MapDoc&)>& save);

// The completion callback: writes the new item's id and the publisher into the
// map file at `path` and into `worldDoc` when that document still lives and
// is the same file.
void onMapPublished(const Ref<MapDoc>& worldDoc, const std::string& path, uint64_t itemId);
