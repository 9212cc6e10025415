// The close-quarters maps drawn through the renderer from their start points:
// the CQB building's rooms, the bank hall, the hospital's rooms and the arena's
// sand, wall and terraces. Each picture is written for a look ("map_cqb.png",
// "map_bank.png", "map_hospital.png", "map_arena.png", kept in the folder
// TS_TEST_PICTURES names) and must not come back blank.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "gl_map_view.h"
#include "render/ImageFiles.h"
#include "render/Renderer.h"
#include "terrain/Environment.h"
#include "terrain/IndoorMaps.h"
#include "terrain/Terrain.h"
#include "support/scratch_folder.h"

namespace {

class GlIndoorMaps : public GlMapView {
protected:
    // Not blank: many distinct colours and a real spread of brightness.
    static void expectNotBlank(const std::vector<uint8_t>& pixels, const char* name) {
        std::set<uint32_t> colours;
        int darkest = 255 * 3, brightest = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const testgl::Rgba p = testgl::pixelAt(pixels, kW, x, y);
                colours.insert(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
                const int sum = p.r + p.g + p.b;
                darkest = std::min(darkest, sum);
                brightest = std::max(brightest, sum);
            }
        }
        EXPECT_GT(colours.size(), 200u) << name;
        EXPECT_GT(brightest - darkest, 90) << name;
    }

};

}  // namespace

TEST_F(GlIndoorMaps, CqbBankAndHospitalFromTheirStartPoints) {
    struct Case {
        const char* name;
        int32_t seed;
        bool bank;
    };
    const Case cases[] = {{"cqb", 4711, false}, {"bank", 52, true}, {"hospital", 9001, false}};
    for (const Case& c : cases) {
        RoomLayout layout;
        terrain.clearChunks(physics);
        terrain.generateCqb(c.seed, layout, c.bank);
        // From the start toward the room's far corner, eye height 1.6 m.
        const RoomRect& r = layout.rooms[0];
        const glm::vec3 eye = layout.startPoint + glm::vec3(0.0f, 1.55f, 0.0f);
        const std::vector<uint8_t> pixels = render(eye, {r.x1, 0.8f, r.z1}, c.name, 0.05f);
        expectNotBlank(pixels, c.name);
    }
}

TEST_F(GlIndoorMaps, ArenaShowsSandAndStone) {
    std::vector<glm::vec3> gates, lamps;
    std::vector<ArenaSeat> seats;
    terrain.generateArena(gates, lamps, seats);
    const std::vector<uint8_t> pixels = render({0.0f, 1.7f, 5.0f}, {0.0f, 2.0f, -16.0f}, "arena", 0.05f);
    expectNotBlank(pixels, "arena");
    // The sand floor: warm yellow pixels in the lower half.
    int sand = 0;
    for (int y = 0; y < kH / 2; ++y)
        for (int x = 0; x < kW; ++x) {
            const testgl::Rgba p = testgl::pixelAt(pixels, kW, x, y);
            sand += (p.r > p.b + 30 && p.g > p.b + 15) ? 1 : 0;
        }
    EXPECT_GT(sand, 300);
}
