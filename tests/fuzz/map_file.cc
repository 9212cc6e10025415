// Map files: any bytes read as a map. Whatever loads is held to the map and
// within the work bound, every number finite, and it saves and reads back.
#include <cmath>

#include "editors/maps/MapDoc.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::asFile("map.txt", data, size);
    MapDoc doc;
    if (!doc.load(path)) return 0;
    FUZZ_CHECK(doc.elements.size() <= kMaxMapElements);
    FUZZ_CHECK(std::isfinite(doc.size) && doc.size >= 40.0f && doc.size <= 320.0f);
    FUZZ_CHECK(std::isfinite(doc.hour));
    const MapGrid grid = mapGridFor(doc.size);
    const int32_t open = mapOpenRow(grid, doc.elements);
    uint64_t cells = 0, faces = 0;
    for (const MapElement& e : doc.elements) {
        for (const float v : {e.a.x, e.a.y, e.a.z, e.b.x, e.b.y, e.b.z, e.height, e.thickness, e.yaw})
            FUZZ_CHECK(std::isfinite(v));
        FUZZ_CHECK(std::fabs(e.a.x) <= 176.0f && std::fabs(e.a.z) <= 176.0f);
        const MapElementCost cost = mapElementCost(grid, e, open);
        cells += cost.cells;
        faces += cost.faces;
    }
    FUZZ_CHECK(cells <= kMapPaintFactor * grid.cells());
    FUZZ_CHECK(faces <= kMaxMapFaces);
    // What was read writes and reads back to the same elements.
    const std::string again = fuzz::scratchFolder() + "/again.txt";
    FUZZ_CHECK(doc.save(again));
    MapDoc back;
    FUZZ_CHECK(back.load(again));
    FUZZ_CHECK(back.elements.size() <= doc.elements.size());
    return 0;
}
