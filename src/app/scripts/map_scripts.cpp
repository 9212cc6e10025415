// Scenario scripts of the custom maps (see app/scripts/map_scripts.h).
#include "app/scripts/map_scripts.h"

#include <chrono>
#include <cstdio>

#include "editors/maps/MapWorld.h"
#include "selftests/script_toolkit.h"
#include "world/World.h"

bool mapBigScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int loaded = -1;
    static double loadEnd = 0.0;
    const auto [ctx, world, t, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);
    constexpr float kSizes[] = {160.0f, 240.0f, 320.0f};
    if (loaded < 0 || (t - loadEnd > 3.0 && loaded < 3)) {
        if (loaded >= 0) std::printf("mapa grande %.0f m: %.0f fps jugando\n", kSizes[loaded], ctx.fps);
        ++loaded;
        if (loaded < 3) {
            MapDoc doc;
            makeLargeSampleMap(doc, kSizes[loaded]);
            const auto start = std::chrono::steady_clock::now();
            setMapDoc(world, doc);
            world.newGame(14, false);
            world.selfTest.playerInvulnerable = true;
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf("mapa grande %.0f m: %d elementos, carga en %.2f s\n", doc.size, int(doc.elements.size()),
                        seconds);
            std::fflush(stdout);
            loadEnd = t;
        }
    }
    return loaded > 2 || t > 40.0;
}
