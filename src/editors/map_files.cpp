/*
 * Answers every load with false, without opening the path or touching the document.
 */
#include "editors/map_files.h"

#include "editors/MapDoc.h"

bool loadMapFile(MapDoc&, const std::string&) { return false; }
