// The large sample town: a regular grid of small flat-roofed brick houses on
// 20 m plots with civilians' spawn points between them. The large-map test loads
// it at 160, 240 and 320 m as the standard custom-map load.
#include "editors/maps/MapDoc.h"

namespace {

constexpr float kPlot = 20.0f;
constexpr float kHouseX = 9.0f, kHouseZ = 7.0f;
constexpr float kRoofY = 3.0f;

}  // namespace

MapDoc& makeLargeSampleMap(MapDoc& doc, float size) {
    doc = MapDoc{};
    doc.name = "Grande";
    doc.size = size;
    const float h = size / 2.0f - 10.0f;
    for (float bx = -h; bx < h; bx += kPlot) {
        for (float bz = -h; bz < h; bz += kPlot) {
            const glm::vec3 corners[4] = {{bx, 0.0f, bz},
                                          {bx + kHouseX, 0.0f, bz},
                                          {bx + kHouseX, 0.0f, bz + kHouseZ},
                                          {bx, 0.0f, bz + kHouseZ}};
            for (int k = 0; k < 4; ++k) {
                MapElement wall;
                wall.kind = MapElementKind::Wall;
                wall.a = corners[k];
                wall.b = corners[(k + 1) % 4];
                wall.material = MatBrick;
                doc.elements.push_back(wall);
            }
            MapElement roof;
            roof.kind = MapElementKind::Slab;
            roof.a = glm::vec3(bx, kRoofY, bz);
            roof.b = glm::vec3(bx + kHouseX, kRoofY, bz + kHouseZ);
            roof.height = 0.25f;
            roof.material = MatConcrete;
            doc.elements.push_back(roof);
            // A civilian waits beyond every third element, east of the house.
            if (doc.elements.size() % 3 == 0) {
                MapElement spawn;
                spawn.kind = MapElementKind::Spawn;
                spawn.a = glm::vec3(bx + 12.0f, 0.0f, bz + 3.0f);
                spawn.key = SpawnKey::Civilian;
                spawn.yaw = 0.0f;
                doc.elements.push_back(spawn);
            }
        }
    }
    return doc;
}
