// Scenario scripts of the custom maps (see app/scripts/map_scripts.h).
#include "app/scripts/map_scripts.h"

#include <chrono>
#include <array>
#include <cmath>
#include <cstdio>

#include "app/app_state.h"
#include "editors/maps/MapEditor.h"
#include "editors/maps/MapWorld.h"
#include "selftests/script_toolkit.h"
#include "world/World.h"

// Works as a small state machine kept in statics: `loaded` is -1 before the first load, 0 to 2
// while that entry of kSizes is being played, and 3 once the last frame rate has been printed.
bool mapBigScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int loaded = -1;
    static double loadEnd = 0.0;
    const auto [ctx, world, t, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);
    constexpr float kSizes[] = {160.0f, 240.0f, 320.0f};
    // The first call loads at once. Later passes report the size just played before moving on, so
    // a pass that takes `loaded` from 2 to 3 prints the 320 m result and loads nothing.
    if (loaded < 0 || (t - loadEnd > 3.0 && loaded < 3)) {
        if (loaded >= 0) std::printf("mapa grande %.0f m: %.0f fps jugando\n", kSizes[loaded], ctx.fps);
        ++loaded;
        if (loaded < 3) {
            MapDoc doc;
            makeLargeSampleMap(doc, kSizes[loaded]);
            // Timing starts after the sample document is built, so the seconds cover only
            // setMapDoc and newGame.
            const auto start = std::chrono::steady_clock::now();
            setMapDoc(world, doc);
            world.newGame(14, false);
            world.selfTest.playerInvulnerable = true;
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf("mapa grande %.0f m: %d elementos, carga en %.2f s\n", doc.size, int(doc.elements.size()),
                        seconds);
            std::fflush(stdout);
            // t was read at the top of this frame, so the 3 s of play are counted from the frame
            // that did the loading.
            loadEnd = t;
        }
    }
    // The 40 s limit ends the run even if the three sizes have not all been reported.
    return loaded > 2 || t > 40.0;
}

namespace {

// One drawing step of the editor script: a tool, a drag from A to B (a click
// when they meet), the tool's parameter and the working level.
struct MapScriptStep {
    int tool;
    glm::vec3 a;
    glm::vec3 b;
    int parameter;  // material (walls, rooms, stairs), window flag, object or person kind
    float level;
};

// Order matters: the door and window lie on the z = -4 and x = 4 sides of the first room, so that
// room comes first. Remove comes last and clicks (8, 0, 0), a point on the concrete wall drawn by
// the fourth step, which leaves that removal as the newest edit for the undo.
constexpr std::array<MapScriptStep, 17> kMapSteps = {{
    {MapTool::Room, {-6, 0, -4}, {4, 0, 4}, MatBrick, 0.0f},
    {MapTool::Opening, {-2, 0, -4}, {-0.75f, 0, -4}, 0, 0.0f},
    {MapTool::Opening, {4, 0, -1}, {4, 0, 1.5f}, 1, 0.0f},
    {MapTool::Wall, {8, 0, -8}, {8, 0, 8}, MatConcrete, 0.0f},
    {MapTool::Road, {-24, 0, 12}, {24, 0, 12}, 0, 0.0f},
    {MapTool::Stairs, {-7.25f, 0, -4}, {-7.25f, 0, 4}, MatConcrete, 0.0f},
    {MapTool::Room, {-6, 3, -4}, {0, 3, 2}, MatPlaster, 3.0f},
    {MapTool::Object, {10, 0, 0}, {10, 0, 0}, PropKind::Barrel, 0.0f},
    {MapTool::Object, {0, 0, 12}, {0, 0, 12}, PropKind::Car, 0.0f},
    {MapTool::Object, {12, 0, -12}, {12, 0, -12}, PropKind::Palm, 0.0f},
    {MapTool::Object, {-14, 0, -12}, {-14, 0, -12}, PropKind::Tree, 0.0f},
    {MapTool::Object, {14, 0, 9}, {14, 0, 9}, PropKind::Lamp, 0.0f},
    {MapTool::People, {0, 0, -10}, {0, 0, -10}, SpawnKey::Player, 0.0f},
    {MapTool::People, {2, 0, 8}, {2, 0, 8}, SpawnKey::Civilian, 0.0f},
    {MapTool::People, {-12, 0, 6}, {-12, 0, 6}, SpawnKey::Zombie, 0.0f},
    {MapTool::People, {11, 0, -5}, {11, 0, -5}, SpawnKey::Hostile, 0.0f},
    {MapTool::Remove, {8, 0, 0}, {8, 0, 0}, 0, 0.0f},
}};

}  // namespace

// The step's phase at clock t: choose the tool, press at A, drag to B, let go.
void mapScriptStep(World& world, MapEditState& st, GodInput& in, double t) {
    // The step whose press has already been sent; it lets primaryPressed be true for a single
    // frame while primaryHeld stays on.
    static int pressedStep = -1;
    if (t < 0.6) {
        pressedStep = -1;  // a drawing that starts again presses every step again
        return;
    }
    // k is the step and r the time inside it. At t = 1.67, 1.07 / 0.3 gives k = 3, the concrete
    // wall, with r = 0.17. The shortest phase lasts 0.05 s, so frames have to be shorter than that
    // to visit every phase.
    const int k = int(std::floor((t - 0.6) / 0.3));
    if (k >= int(kMapSteps.size())) return;
    const MapScriptStep& step = kMapSteps[size_t(k)];
    const double r = t - 0.6 - 0.3 * k;
    if (r < 0.05) {
        st.tool = step.tool;
        st.level = step.level;
        // `parameter` goes to the one setting its tool uses. Road and Remove carry a 0 that is not
        // written anywhere.
        if (step.tool == MapTool::Wall || step.tool == MapTool::Room || step.tool == MapTool::Stairs)
            st.material = uint8_t(step.parameter);
        if (step.tool == MapTool::Opening) st.window = step.parameter == 1;
        if (step.tool == MapTool::Object) st.propKind = step.parameter;
        if (step.tool == MapTool::People) st.spawnKind = step.parameter;
        st.scriptCursor = step.a;
    } else if (r < 0.1) {
        st.scriptCursor = step.a;
        in.primaryHeld = true;
        in.primaryPressed = pressedStep != k;
        pressedStep = k;
    } else if (r < 0.22) {
        // B is reached at r = 0.2 and held until 0.22, so the release follows a finished drag. At
        // r = 0.17 the factor is 0.7, which puts the wall's moving end at z = -8 + 16 * 0.7 = 3.2;
        // this is the half-drawn wall the "arrastrando" picture is timed for.
        st.scriptCursor = step.a + (step.b - step.a) * float(std::min((r - 0.1) / 0.1, 1.0));
        in.primaryHeld = true;
    } else {
        st.scriptCursor = step.b;
    }
    (void)world;
}

bool mapTestScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    const auto [ctx, world, t, crossed, shot] = scriptFrame(frame.scenario, clock, "/map", shots, Invulnerable::No);
    MapEditState& st = mapEditState(world);
    // Built afresh each frame, so a button not set below counts as released. It is handed to the
    // app at the end, after the drawing step and the undo have had their say.
    GodInput in;
    st.scriptCursorOn = t < 6.7 && world.isMapEditorOpen();
    if (world.isMapEditorOpen()) mapScriptStep(world, st, in, t);
    if (crossed(0.2)) world.setGodCamera({6, 19, -27}, {0, 1, 0});
    if (crossed(1.67)) shot("arrastrando");
    // The last step ends at 5.7 s, so this count is taken with the wall gone. The undo is only
    // requested here, and its result is read at 6.3 s.
    if (crossed(6.0)) {
        std::printf("mapa: %d elementos despues de borrar la pared\n", int(mapDoc(world).elements.size()));
        in.undoPressed = true;
    }
    if (crossed(6.3)) {
        const MapDoc& doc = mapDoc(world);
        // One counter per element kind, 0 to 6; an element of another kind is skipped here but
        // still counts in the total.
        int kinds[7] = {};
        for (const MapElement& e : doc.elements)
            if (e.kind >= 0 && e.kind < 7) ++kinds[e.kind];
        std::printf("mapa: %d elementos (paredes %d, losas %d, calles %d, aberturas %d, escaleras %d, objetos %d, "
                    "gente %d)\n",
                    int(doc.elements.size()), kinds[0], kinds[1], kinds[2], kinds[3], kinds[4], kinds[5], kinds[6]);
        const std::string path = *ctx.outDir + "/prueba.txt";
        const bool saved = doc.save(path);
        MapDoc read;
        const bool loaded = read.load(path);
        std::printf("mapa: guardado=%d leido=%d nombre='%s' elementos=%d (iguales=%d) tamaño=%.0f\n", int(saved),
                    int(loaded), read.name.c_str(), int(read.elements.size()),
                    int(read.elements.size() == doc.elements.size()), double(read.size));
        // Each probe is phrased so that 1 means the drawing took effect. The first point, (8, 1,
        // 0), lies on the removed wall and is solid again only if the undo worked; the door and
        // window points fall inside their openings and are negated.
        std::printf("mapa: pared de concreto=%d puerta abierta=%d ventana abierta=%d segundo piso=%d escalon alto=%d\n",
                    int(world.isSolidAt({8, 1, 0})), int(!world.isSolidAt({-1.4f, 1, -4})),
                    int(!world.isSolidAt({4, 1.5f, 0.2f})), int(world.isSolidAt({-6, 4, -1})),
                    int(world.isSolidAt({-7.25f, 2, 3.5f})));
        std::fflush(stdout);
    }
    if (crossed(6.9)) shot("editor");
    if (crossed(7.0)) world.setGodCamera({-16, 7, -12}, {-2, 2, -1});
    if (crossed(7.6)) shot("editor_cerca");
    if (crossed(7.8)) {
        // Passing a copy means setMapDoc's argument cannot be the very document the world holds.
        const MapDoc copy = mapDoc(world);
        setMapDoc(world, copy);
        world.newGame(14, false);
        world.selfTest.playerInvulnerable = true;
    }
    if (crossed(8.4)) world.lookAtPoint({-1, 2, 0});
    if (crossed(9.4)) {
        shot("jugando");
        const glm::vec3 p = world.playerPosition();
        std::printf("mapa jugando: editor=%d personas vivas=%d vehiculos=%d jugador en (%.1f, %.1f)\n",
                    int(world.isMapEditorOpen()), world.livingPeopleCount(), int(world.vehicles.size()), double(p.x),
                    double(p.z));
        const std::vector<MapListEntry> maps = listMaps();
        MapDoc first;
        // With no saved maps the && skips front(), and the line prints "-", 0 and 0 elements.
        const bool read = !maps.empty() && first.load(maps.front().path);
        std::printf("mapa: %d mapas en la lista; el primero (%s) se lee=%d con %d elementos\n", int(maps.size()),
                    maps.empty() ? "-" : maps.front().name.c_str(), int(read), read ? int(first.elements.size()) : 0);
        std::fflush(stdout);
    }
    frame.app->scriptGodInput = in;
    return t > 9.9;
}
