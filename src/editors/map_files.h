// Map files of the map editor on disk. Until the editor's file format lands
// no map can be read: loading always fails and leaves the document as it was.
#pragma once
#include <string>

struct MapDoc;

// Reads a map file into the document; false (document untouched) when it
// cannot be read.
bool loadMapFile(MapDoc& document, const std::string& path);
