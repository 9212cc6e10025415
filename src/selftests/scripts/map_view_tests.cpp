// The map editor's panels and a custom map's views. See map_view_tests.h.
#include "selftests/scripts/map_view_tests.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/asset_folders.h"
#include "app/shown_text.h"
#include "editors/MapEditorUi.h"
#include "editors/maps/MapDoc.h"
#include "editors/maps/MapEditor.h"
#include "editors/maps/MapWorld.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "world/World.h"

namespace {

std::string sampleHouse() { return assetsRoot() + "/maps/casa_dos_pisos.txt"; }

struct PanelStep {
    int panel;  // -1 closed, 0..8 the tools, 9 PISO Y GRILLA, 10 MAPA, 11 ARCHIVO
    const char* name;
};
// In picture order, indexed by step. The test's limit of 8 and its end time depend on there being
// nine rows.
constexpr PanelStep kPanelSteps[] = {{-1, "cerrado"}, {0, "pared"},     {1, "cuarto"},
                                     {6, "objeto"},   {7, "gente"},     {5, "abertura"},
                                     {9, "piso_grilla"}, {10, "mapa"},  {11, "archivo"}};

struct MapView {
    const char* name;
    glm::vec3 eye, target;
};
// Indexed by whole seconds in mapViewTest, whose limit of 5 must follow the number of rows.
const MapView kViews[] = {
    {"arriba", {0.0f, 95.0f, 60.0f}, {0.0f, 0.0f, 2.0f}},
    {"esquina", {-14.0f, 9.0f, 14.0f}, {14.0f, 2.0f, -12.0f}},
    {"almacen", {6.0f, 2.2f, 4.0f}, {15.0f, 2.0f, -10.0f}},
    {"estacion", {2.0f, 5.0f, 30.0f}, {24.0f, 2.0f, 14.0f}},
    {"plaza", {-6.0f, 12.0f, 46.0f}, {-27.0f, 0.0f, 25.0f}},
    {"casas", {-22.0f, 8.0f, 4.0f}, {-22.0f, 1.5f, -18.0f}},
};

}  // namespace

bool mapUiTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static bool opened = false;
    static int shots = 0;
    World& world = *ctx.world;
    const double elapsed = clock.elapsed(ctx.now);
    if (!opened) {
        opened = true;
        MapDoc doc;
        doc.load(sampleHouse());  // a failed load keeps the empty document
        setMapEditorOpen(world, true, &doc);
        return false;
    }
    // Each step lasts 0.8 s from 2 s on. The cast cuts toward zero, so step 0 already holds from
    // just after 1.2 s.
    const int step = int((elapsed - 2.0) / 0.8);
    // Reached at 9.2 s (2 + 9 * 0.8); the short wait to 9.5 s follows the last picture.
    if (step > 8) return elapsed > 9.5;
    // A frame that jumps past a step's picture ends the pictures.
    if (step < 0 || step != shots) return false;
    const PanelStep& row = kPanelSteps[step];
    // Only 0 to 8 are tools. The closed row and panels 9 to 11 leave the tool in hand alone, so
    // the last three rows still log tool 5 from the row before them.
    if (row.panel >= 0 && row.panel <= 8) mapEditState(world).tool = row.panel;
    openMapEditorPanel(row.panel);
    // Gives the panel half a second to appear: step 3 starts at 4.4 s and is pictured after 4.9 s.
    if (elapsed - 2.0 - 0.8 * step > 0.5) {
        const ShotNamer shot(*ctx.capturePath, *ctx.outDir, "/mapui", shots);
        // The panel the picture shows, the tool in hand and the house it edits.
        std::printf("mapui %s: editor=%d panel=%d herramienta=%d elementos=%d\n", row.name, world.isMapEditorOpen() ? 1 : 0,
                    mapEditorUiState().openPanel, mapEditState(world).tool, int(mapDoc(world).elements.size()));
        shot(row.name);
    }
    return false;
}

bool mapViewTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static bool loaded = false;
    static int shots = 0;
    World& world = *ctx.world;
    const double elapsed = clock.elapsed(ctx.now);
    if (!loaded) {
        loaded = true;
        const char* named = std::getenv("TS_MAPVIEW");
        const std::string path = named != nullptr ? named : sampleHouse();
        MapDoc doc;
        // An unreadable file ends the test at once, before any game starts.
        if (!doc.load(path)) {
            std::printf("mapview: no se pudo leer %s\n", escapedText(path).c_str());
            return true;
        }
        std::printf("mapview: %s (%d elementos)\n", escapedText(doc.name).c_str(), int(doc.elements.size()));
        // The document has to be set before newGame, which starts the game on it.
        setMapDoc(world, doc);
        world.newGame(14, false);
        return false;
    }
    const double shifted = elapsed - 3.0;
    const int v = int(shifted);  // toward zero: view 0 from 2 s
    // From 9 s the camera is released each frame until the test ends.
    if (v > 5) {
        fixedCameraOff(world);
        return elapsed > 9.5;
    }
    if (v < 0) return false;
    world.setFixedCamera(true, kViews[v].eye, kViews[v].target);
    // Each view is pictured 0.7 s in, so the camera has settled; view 0 is taken after 3.7 s. The
    // check against shots keeps it to one picture per view.
    if (v == shots && shifted - double(v) > 0.7) {
        const ShotNamer shot(*ctx.capturePath, *ctx.outDir, "/mapview", shots);
        shot(kViews[v].name);
    }
    return false;
}
