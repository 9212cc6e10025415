// The map editor in a headless World on a 40 m map, driven through the scripted
// cursor and the free-camera input: levels, drags and their snapping, the tools'
// size limits, player starts, undo, removal, saving, picking, the overlay's
// marks and the panels' steppers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "app/ui_setup.h"
#include "editors/MapEditorUi.h"
#include "editors/maps/MapEditor.h"
#include "editors/maps/MapWorld.h"
#include "render/Mesh.h"
#include "world/world_test_support.h"
#include "support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// Opens the editor on an empty 40 m document and drives it a frame at a time. The cursor comes
// from the editor's state and the buttons from GodInput, so a test goes through the same update as
// a player.
class MapEditorWorld : public HeadlessWorld {
protected:
    void SetUp() override {
        HeadlessWorld::SetUp();
        MapDoc doc;
        doc.name = "Prueba";
        doc.size = 40.0f;
        setMapEditorOpen(*world, true, &doc);
        // With this on, the cursor is taken from scriptCursor; tests of the mouse ray or of an
        // absent cursor turn it off again.
        state().scriptCursorOn = true;
    }
    MapEditState& state() { return mapEditState(*world); }
    std::vector<MapElement>& elements() { return mapDoc(*world).elements; }

    // Runs one World update. The input is a private copy whose two button fields are overwritten,
    // so a caller can set keys and modifiers but not the primary button. Cursor and input must be
    // in place before update reads them.
    void frame(glm::vec3 cursor, bool held, bool pressed, GodInput in = GodInput{}) {
        state().scriptCursor = cursor;
        in.primaryHeld = held;
        in.primaryPressed = pressed;
        world->setGodInput(in);
        world->update(kFrame, PlayerInput{});
    }
    // Three frames: press at a, move to b with the button held, release at b. Only the first
    // counts as pressed, and the element is placed once the drag ends. The modifiers in the input
    // stay on throughout, as a held Shift would.
    void drag(glm::vec3 a, glm::vec3 b, GodInput in = GodInput{}) {
        frame(a, true, true, in);
        frame(b, true, false, in);
        frame(b, false, false, in);
    }
    // A press and a release at one point, so a tool that places on either of the two sees a full
    // click.
    void click(glm::vec3 p) {
        frame(p, true, true);
        frame(p, false, false);
    }
    // Keeps the last scripted cursor and leaves the button up, so key input cannot place or move
    // anything by accident.
    void keys(const GodInput& in) { frame(state().scriptCursor, false, false, in); }
};

}  // namespace

TEST(MapEditorLevels, PageKeysStepWholeStoreys) {
    struct Case {
        float level;
        int step;
        float expected;
    };
    // Storeys are 3 m apart. From between two of them a step goes to the nearest in its direction
    // (4.25 goes up to 6 or down to 3); from exactly on one it moves a full storey (3 to 6). The
    // result is held between 0 and 18.
    const Case cases[] = {{4.25f, 1, 6.0f}, {4.25f, -1, 3.0f}, {0.0f, -1, 0.0f}, {18.0f, 1, 18.0f},
                          {3.0f, 1, 6.0f},  {3.0f, -1, 0.0f},  {6.0f, -1, 3.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(steppedMapLevel(c.level, c.step), c.expected) << c.level << " " << c.step;
}

TEST_F(MapEditorWorld, OpensOnTheCustomMapWithTheFreeCamera) {
    EXPECT_TRUE(world->isMapEditorOpen());
    EXPECT_TRUE(world->isGodMode());
    EXPECT_TRUE(state().active);
    EXPECT_EQ(mapDoc(*world).name, "Prueba");
    EXPECT_EQ(world->god.cameraEye, glm::vec3(0.0f, 16.0f, -18.0f));
    // Closing has to undo what opening switched on: the editor flag, the free camera and the
    // active state are checked one by one.
    setMapEditorOpen(*world, false, nullptr);
    EXPECT_FALSE(world->isMapEditorOpen());
    EXPECT_FALSE(world->isGodMode());
    EXPECT_FALSE(state().active);
}

TEST_F(MapEditorWorld, PageUpFromAPickedLevelAndToolKeys) {
    // 4.25 with onSurface set is the state a click on a raised surface leaves: a working level
    // that lies on no storey.
    state().level = 4.25f;
    state().onSurface = true;
    GodInput in;
    in.floorStep = 1;
    in.slot = 4;
    keys(in);
    EXPECT_FLOAT_EQ(state().level, 6.0f);
    // Once the level is back on a storey, it no longer belongs to the picked surface.
    EXPECT_FALSE(state().onSurface);
    EXPECT_EQ(state().tool, MapTool::Stairs);
}

TEST_F(MapEditorWorld, StraightDragsSnapAndShiftInvertsThem) {
    state().tool = MapTool::Wall;
    // The smaller offset is flattened and the longer one rounded: (3.1, 0.2) from the origin ends
    // at (3.0, 0).
    drag({0, 0, 0}, {3.1f, 0, 0.2f});
    ASSERT_EQ(elements().size(), 1u);
    EXPECT_EQ(elements()[0].b, glm::vec3(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(elements()[0].kind, MapElementKind::Wall);
    EXPECT_NE(elements()[0].material, 0);  // a fresh editor builds in brick, never in air

    GodInput shift;
    // fastCopy is the field that carries Shift here. With straight lines on, it lets the end point
    // through as given.
    shift.fastCopy = true;
    drag({0, 0, 4}, {3.1f, 0, 4.2f}, shift);
    ASSERT_EQ(elements().size(), 2u);
    EXPECT_EQ(elements()[1].b, glm::vec3(3.1f, 0.0f, 4.2f));

    // With the option off, Shift turns snapping on, so a drag is snapped when exactly one of the
    // two is set.
    state().straightLines = false;
    drag({0, 0, 8}, {3.1f, 0, 8.2f}, shift);
    ASSERT_EQ(elements().size(), 3u);
    EXPECT_EQ(elements()[2].b, glm::vec3(3.0f, 0.0f, 8.0f));
}

TEST_F(MapEditorWorld, RoomsAndSlabsHaveTheirSmallestSizes) {
    state().tool = MapTool::Room;
    // A room of 1.0 by 0.75 m is refused. The undo stack must stay empty as well, or the next undo
    // would appear to do nothing.
    drag({0, 0, 0}, {1.0f, 0, 0.75f});
    EXPECT_TRUE(elements().empty());
    EXPECT_TRUE(state().undoStack.empty());

    state().tool = MapTool::Slab;
    // A slab has a lower limit than a room: 0.5 by 0.5 m is enough. It stays in the document as
    // element 0, so the room below starts at index 1.
    drag({0, 0, 0}, {0.5f, 0, 0.5f});
    ASSERT_EQ(elements().size(), 1u);
    EXPECT_EQ(elements()[0].kind, MapElementKind::Slab);

    // A room: four walls and a concrete roof under one undo step, standing in the terrain.
    state().tool = MapTool::Room;
    state().material = MatBrick;
    drag({-6, 0, -4}, {4, 0, 4});
    ASSERT_EQ(elements().size(), 6u);
    // One step for the slab and one for the whole room: its five elements have to go in a single
    // undo.
    EXPECT_EQ(state().undoStack.size(), 2u);
    EXPECT_EQ(elements()[5].kind, MapElementKind::Slab);
    // The roof is concrete although brick is the chosen material, which applies to the walls.
    EXPECT_EQ(elements()[5].material, MatConcrete);
    EXPECT_FLOAT_EQ(elements()[5].a.y, 3.0f);
    // Three probes of the built room: in the wall along x = 4, in the roof just under its top at 3
    // m, and in the hollow middle. The last one would fail if the room were filled solid.
    EXPECT_TRUE(world->isSolidAt({4.0f, 1.0f, 0.0f}));
    EXPECT_TRUE(world->isSolidAt({-1.0f, 2.9f, 0.0f}));
    EXPECT_FALSE(world->isSolidAt({-1.0f, 1.0f, 0.0f}));
}

TEST_F(MapEditorWorld, ASecondPlayerStartReplacesTheFirst) {
    state().tool = MapTool::People;
    state().spawnKind = SpawnKey::Player;
    click({1, 0, 1});
    state().spawnKind = SpawnKey::Civilian;
    click({2, 0, 2});
    state().spawnKind = SpawnKey::Player;
    click({3, 0, 3});
    // The first start was erased and the new one appended, so the civilian moved from index 1 to
    // 0. Anything that keeps an element's index across such a click would point at the wrong one.
    ASSERT_EQ(elements().size(), 2u);
    EXPECT_EQ(elements()[0].key, SpawnKey::Civilian);
    EXPECT_EQ(elements()[1].key, SpawnKey::Player);
    EXPECT_EQ(elements()[1].a, glm::vec3(3, 0, 3));
}

TEST_F(MapEditorWorld, SixtyUndoStepsAreKept) {
    state().tool = MapTool::Object;
    // Spreads 61 clicks over distinct points, 30 to a row with rows 2 m apart: i = 60 lands at x =
    // -15, z = 4.
    for (int i = 0; i < 61; ++i) click({float(i % 30) - 15.0f, 0, float(i / 30) * 2.0f});
    ASSERT_EQ(elements().size(), 61u);
    // The 61st step pushed out the oldest, so the state before the first object can no longer be
    // reached.
    EXPECT_EQ(state().undoStack.size(), 60u);
    GodInput undo;
    undo.undoPressed = true;
    // One undo more than there are steps: 60 take effect and the last finds the stack empty, which
    // must be harmless. The first object is left.
    for (int i = 0; i < 61; ++i) keys(undo);
    EXPECT_EQ(elements().size(), 1u);
    EXPECT_TRUE(state().undoStack.empty());
    // Undoing changes the document too, so it still counts as unsaved.
    EXPECT_TRUE(state().dirty);
}

TEST_F(MapEditorWorld, RemovingRebuildsTheTerrainFromTheDocument) {
    state().tool = MapTool::Object;
    state().propKind = PropKind::Palm;
    click({0, 0, 0});
    state().tool = MapTool::Wall;
    // At 9 m the wall reaches up into the palm's crown and overwrites some of its cells. Clearing
    // only the wall's own cells on removal would leave a gap there.
    state().wallHeight = 9.0f;
    drag({-4, 0, 1}, {4, 0, 1});
    ASSERT_EQ(elements().size(), 2u);

    state().tool = MapTool::Remove;
    // A frame without the button lets the editor find what lies under the cursor. Index 1 is the
    // wall, placed after the palm.
    frame({3, 0, 1}, false, false);
    EXPECT_EQ(state().hovered, 1);
    click({3, 0, 1});
    ASSERT_EQ(elements().size(), 1u);

    // The terrain equals one built fresh from what is left: the palm's crown is whole again.
    Terrain fresh;
    // Set before building: this terrain is there for its voxels, and no meshes should be uploaded
    // for it.
    fresh.uploadMeshes = false;
    fresh.buildFromMapDoc(mapDoc(*world));
    EXPECT_TRUE(fresh.voxels == world->terrain.voxels);
}

TEST_F(MapEditorWorld, TheMouseFindsTheGroundThenASurfaceAndLooksWithoutPicking) {
    // The camera at (0, 16, -18) looks 0.7 rad down: the screen's middle meets the ground near z = 1.
    state().scriptCursorOn = false;
    GodInput centre;
    keys(centre);
    ASSERT_TRUE(state().cursorValid);
    // The ray drops 16 m at 0.7 rad, so it runs 16 / tan(0.7), about 19.0 m forward: -18 + 19.0 is
    // just under 1, and the cursor snaps to 1.
    EXPECT_EQ(state().cursor, glm::vec3(0.0f, 0.0f, 1.0f));

    GodInput looking;
    // While the mouse turns the camera there must be no valid cursor, so that a click cannot build
    // at a stale point.
    looking.looking = true;
    keys(looking);
    EXPECT_FALSE(state().cursorValid);

    // A slab 3 m up under the same ray: once its chunks have collision the cursor
    // stands on it, and a click lifts the working level onto it.
    MapElement slab;
    slab.kind = MapElementKind::Slab;
    slab.a = {-3, 3, -6};
    slab.b = {3, 3, 4};
    slab.height = 0.25f;
    slab.material = MatConcrete;
    addMapElement(*world, slab);
    // Collision for the new chunks is not there at once, so several frames pass before the ray is
    // checked. At 3 m up the ray is near z = -2.6, well inside the slab's -6 to 4.
    for (int i = 0; i < 10; ++i) keys(centre);
    ASSERT_TRUE(state().cursorValid);
    EXPECT_TRUE(state().surfaceHit);
    EXPECT_FLOAT_EQ(state().cursor.y, 3.0f);
    state().tool = MapTool::Wall;
    // The button stays down after this frame, so the drag is still open when it is checked. The
    // level has to rise on the press, before the wall has an end point.
    frame(state().cursor, true, true);
    EXPECT_FLOAT_EQ(state().level, 3.0f);
    EXPECT_TRUE(state().onSurface);
    EXPECT_TRUE(state().dragging);
}

TEST_F(MapEditorWorld, PickingFollowsShapesAndLevels) {
    MapElement slab;
    slab.kind = MapElementKind::Slab;
    slab.a = {0, 3, 0};
    slab.b = {4, 3, 4};
    MapElement road;
    road.kind = MapElementKind::Road;
    road.a = {-10, 0, -10};
    road.b = {10, 0, -10};
    road.thickness = 6.0f;
    MapElement crate;
    crate.kind = MapElementKind::Prop;
    crate.a = crate.b = {-10, 0, 10};
    // Written straight into the document without rebuilding the terrain, so picking has to work
    // from the elements' shapes. The expected numbers are indices into this list, and -1 means
    // nothing was hit.
    elements() = {slab, road, crate};
    struct Case {
        float level, x, z;
        int expected;
    };
    // The slab's distances carry an extra 0.35, so 0.5 m off counts as 0.85. The road is 6 m wide:
    // z = -12.5 is 2.5 m from its middle line and within the 3 m half width. The crate is found at
    // 1.5 m from its point but not at 1.7 m.
    const Case cases[] = {
        {3.0f, 2.0f, 2.0f, 0},     // inside the slab
        {3.0f, 5.0f, 2.0f, -1},    // 1 m off the slab: 1.35 is too far
        {3.0f, 4.5f, 2.0f, 0},     // 0.5 m off: 0.85
        {9.0f, 2.0f, 2.0f, -1},    // two storeys up
        {15.0f, 0.0f, -12.5f, 1},  // a road matches on every level
        {0.0f, -10.0f, 11.5f, 2},  // 1.5 m from the crate's point
        {0.0f, -10.0f, 11.7f, -1},
    };
    for (const Case& c : cases) {
        state().level = c.level;
        EXPECT_EQ(pickMapElement(*world, c.x, c.z), c.expected) << c.level << " " << c.x << " " << c.z;
    }
}

TEST_F(MapEditorWorld, SavingWritesAUserMapAndReportsAFailure) {
    const ScratchFolder scratch;
    const fs::path dir = scratch.path();
    const fs::path before = fs::current_path();
    // Saving writes to a relative maps folder, so the working directory is moved to the scratch
    // folder and put back at the end, before that folder is cleaned up.
    fs::current_path(dir);
    mapDoc(*world).name = "Mi Casa!";
    // A path outside the maps folder must not be written to; the save picks a new file from the
    // name, in lower case with the space as an underscore and the mark dropped.
    mapDoc(*world).path = "/somewhere/else.txt";
    state().dirty = true;
    EXPECT_TRUE(saveEditedMap(*world));
    EXPECT_FALSE(state().dirty);
    EXPECT_EQ(state().status, "Mapa guardado");
    EXPECT_EQ(mapDoc(*world).path, "maps/mi_casa.txt");
    MapDoc read;
    EXPECT_TRUE(read.load("maps/mi_casa.txt"));
    EXPECT_EQ(read.name, "Mi Casa!");

    // No maps folder can be made: nothing written, still unsaved.
    fs::remove_all("maps");
    // A plain file called maps takes the folder's place, so creating the folder fails whatever the
    // user's permissions are.
    std::ofstream("maps") << "not a folder";
    state().dirty = true;
    EXPECT_FALSE(saveEditedMap(*world));
    EXPECT_TRUE(state().dirty);
    EXPECT_EQ(state().status, "No se pudo guardar el mapa");
    EXPECT_FALSE(openMapInEditor(*world, "maps/missing.txt"));
    EXPECT_EQ(state().status, "No se pudo abrir el mapa");
    fs::current_path(before);
}

TEST_F(MapEditorWorld, SavingNeverReplacesAMapTheDocumentDidNotComeFrom) {
    const fs::path dir = fs::temp_directory_path() / "ts_map_editor_keep";
    fs::remove_all(dir);
    fs::create_directories(dir / "maps");
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    std::ofstream("maps/mi_casa.txt") << "name = Mi casa\n";
    std::ofstream("ejemplo.txt") << "name = Mi casa\n";

    struct Step {
        const char* name;
        const char* from;   // the file the document was read from
        const char* saved;  // where the save must write
    };
    // The steps build on each other. The first finds mi_casa.txt taken and creates mi_casa_2.txt,
    // the second saves to that file again, and the third, coming from outside the folder, finds
    // both taken and moves on to 3. The last owns its file and keeps it.
    const Step steps[] = {
        {"MI CASA!", "", "maps/mi_casa_2.txt"},                    // a new map named like the player's
        {"MI CASA!", "maps/mi_casa_2.txt", "maps/mi_casa_2.txt"},  // saved again: its own file
        {"Mi casa", "ejemplo.txt", "maps/mi_casa_3.txt"},          // an example or Workshop map
        {"Mi casa", "maps/mi_casa.txt", "maps/mi_casa.txt"},       // the player's own map
    };
    for (const Step& step : steps) {
        mapDoc(*world).name = step.name;
        mapDoc(*world).path = step.from;
        EXPECT_TRUE(saveEditedMap(*world)) << step.name << " from " << step.from;
        EXPECT_EQ(mapDoc(*world).path, step.saved) << step.name << " from " << step.from;
    }
    MapDoc read;
    ASSERT_TRUE(read.load("ejemplo.txt"));
    EXPECT_EQ(read.elements.size(), 0u);
    ASSERT_TRUE(read.load("maps/mi_casa_2.txt"));
    // The name from the first two steps is still there, so the third step did not write over this
    // file.
    EXPECT_EQ(read.name, "MI CASA!");
    fs::current_path(before);
    fs::remove_all(dir);
}

TEST_F(MapEditorWorld, ARenamedMapMovesToItsNewFileAndLeavesNoCopy) {
    // Tried under its first name (F5 saves it), renamed and published: one map,
    // one file. A map opened from outside the player's folder stays where it is.
    const fs::path dir = fs::temp_directory_path() / "ts_map_editor_rename";
    fs::remove_all(dir);
    fs::create_directories(dir / "examples");
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    // A reference into the World's document, so the paths that each save stores in it can be read
    // here directly.
    MapDoc& doc = mapDoc(*world);
    doc.name = kNewMapName;
    ASSERT_TRUE(saveEditedMap(*world));
    EXPECT_EQ(doc.path, "maps/mapa_nuevo.txt");
    doc.name = "La Fortaleza";
    ASSERT_TRUE(saveEditedMap(*world));
    EXPECT_EQ(doc.path, "maps/la_fortaleza.txt");
    EXPECT_TRUE(fs::exists("maps/la_fortaleza.txt"));
    EXPECT_FALSE(fs::exists("maps/mapa_nuevo.txt")) << "the old name's file went";
    // Old and new path are now the same file. Deleting the old one without comparing them would
    // lose the map that was just written.
    ASSERT_TRUE(saveEditedMap(*world));
    EXPECT_TRUE(fs::exists("maps/la_fortaleza.txt")) << "saving under the same name keeps it";

    // An example (outside the player's folder) is saved as a new user map and stays.
    ASSERT_TRUE(doc.save("examples/ejemplo.txt"));
    // Setting the path by hand makes the document look as if it had been opened from the example.
    // Its old file lies outside maps, so saving under a new name must not delete it.
    doc.path = "examples/ejemplo.txt";
    doc.name = "Copia del ejemplo";
    ASSERT_TRUE(saveEditedMap(*world));
    EXPECT_TRUE(fs::exists("examples/ejemplo.txt"));
    EXPECT_TRUE(fs::exists("maps/copia_del_ejemplo.txt"));
    EXPECT_TRUE(fs::exists("maps/la_fortaleza.txt")) << "another map is not this one's old file";
    fs::current_path(before);
    fs::remove_all(dir);
}

TEST_F(MapEditorWorld, AnElementPastTheReadersBoundIsNotAdded) {
    // 100 m floors in the air up to the face bound of a map (each shows its
    // top, its bottom and four sides of 400 columns).
    MapElement floor;
    floor.kind = MapElementKind::Slab;
    floor.a = glm::vec3(-50, 10, -50);
    floor.b = glm::vec3(50, 10, 50);
    floor.height = 0.25f;
    floor.material = MatConcrete;
    // Only the document is enlarged; the bound is worked out from its size and elements, so the
    // terrain need not be rebuilt.
    mapDoc(*world).size = 320.0f;
    // One floor costs 2 * 160000 + 1600 = 321600 faces. The integer division gives the largest
    // number that still fits, so a single floor more goes over.
    const size_t fit = size_t(kMaxMapFaces / (2 * 400 * 400 + 4 * 400));
    mapDoc(*world).elements.assign(fit, floor);
    // A refusal must leave the list as it was and tell the player why, as the next two checks
    // require.
    EXPECT_FALSE(addMapElement(*world, floor));
    EXPECT_EQ(mapDoc(*world).elements.size(), fit);
    EXPECT_EQ(state().status, "El mapa llegó al máximo de elementos");
}

TEST_F(MapEditorWorld, ResizeKeepsTheElementsAndMarksTheMapChanged) {
    state().tool = MapTool::Object;
    click({1, 0, 1});
    // 10 m is below the smallest map, so the size is held at 40 while the new ground is still
    // taken.
    resizeEditedMap(*world, 10.0f, MatSand);
    EXPECT_FLOAT_EQ(mapDoc(*world).size, 40.0f);
    EXPECT_EQ(mapDoc(*world).ground, MatSand);
    EXPECT_EQ(elements().size(), 1u);
    EXPECT_TRUE(state().dirty);
    // The click had left a step here; resizing drops the history, so it cannot be undone back into
    // the old size.
    EXPECT_TRUE(state().undoStack.empty());
}

TEST_F(MapEditorWorld, TheOverlayDrawsOnlyWhileEditing) {
    std::vector<ModelInstance> marks;
    state().scriptCursorOn = false;
    // Without a valid cursor there is no preview to draw, which leaves the border alone in the
    // list.
    state().cursorValid = false;
    drawMapEditor(*world, marks);
    EXPECT_EQ(marks.size(), 4u);  // the border

    MapElement person;
    person.kind = MapElementKind::Spawn;
    person.key = 9;  // past the table: the last colour
    elements() = {person};
    // The index is past the single element in the list, so the overlay has to check it before
    // looking it up.
    state().hovered = 5;  // outside the list: no highlight
    marks.clear();
    drawMapEditor(*world, marks);
    // Four border marks and three for the person, so index 4 is the person's first.
    ASSERT_EQ(marks.size(), 7u);
    EXPECT_EQ(marks[4].color, glm::vec4(1.0f, 0.25f, 0.15f, 1.0f));

    setMapEditorOpen(*world, false, nullptr);
    marks.clear();
    drawMapEditor(*world, marks);
    EXPECT_TRUE(marks.empty());

    // The panels draw nothing either, and an open panel closes.
    openMapEditorPanel(MapPanel::Settings);
    // Starts as a real action, so the check below shows that the call resets it even when it draws
    // nothing.
    int action = MapEditorAction::TestMap;
    EXPECT_FALSE(drawMapEditorUi(*world, uiFonts(), action));
    EXPECT_EQ(action, MapEditorAction::None);
    EXPECT_EQ(mapEditorUiState().openPanel, MapPanel::None);
}

TEST(MapEditorOverlay, AZeroLengthWallPreviewIsASquareAroundThePoint) {
    std::vector<ModelInstance> lines;
    // Start and end coincide, so the segment has no direction, and plainly normalising it would
    // give NaN. The outline needs a fallback axis to remain a box of 12 edges.
    addSegmentOutline(lines, {2, 0, 3}, {2, 0, 3}, 0.125f, 0.0f, 1.0f, glm::vec4(1.0f), 0.05f);
    ASSERT_EQ(lines.size(), 12u);
    // Starts inside out, so the first centre replaces both corners.
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const ModelInstance& m : lines) {
        const glm::vec3 centre(m.model[3]);
        lo = glm::min(lo, centre);
        hi = glm::max(hi, centre);
    }
    // The edges' centres reach 0.125 to each side of the point: 2 - 0.125 = 1.875 and 2 + 0.125 =
    // 2.125, and likewise around 3 in z.
    EXPECT_NEAR(lo.x, 1.875f, 1e-4f);
    EXPECT_NEAR(hi.x, 2.125f, 1e-4f);
    EXPECT_NEAR(lo.z, 2.875f, 1e-4f);
    EXPECT_NEAR(hi.z, 3.125f, 1e-4f);
}

TEST(MapEditorPanels, SteppersConfirmationAndPages) {
    // Hours move by half an hour and wrap around midnight in both directions, while the sizes
    // below stop at 40 and 320.
    EXPECT_FLOAT_EQ(steppedMapHour(23.5f, 1), 0.0f);
    EXPECT_FLOAT_EQ(steppedMapHour(0.0f, -1), 23.5f);
    EXPECT_FLOAT_EQ(steppedMapHour(15.5f, 1), 16.0f);
    EXPECT_FLOAT_EQ(steppedMapSize(40.0f, -1), 40.0f);
    EXPECT_FLOAT_EQ(steppedMapSize(320.0f, 1), 320.0f);
    EXPECT_FLOAT_EQ(steppedMapSize(160.0f, 1), 168.0f);
    // The new size comes first and the old one second. Growing from 160 to 168 asks; shrinking
    // from 200 to 192 does not, nor does growing from 80 to 160.
    EXPECT_TRUE(enlargeNeedsConfirmation(168.0f, 160.0f));
    EXPECT_FALSE(enlargeNeedsConfirmation(192.0f, 200.0f));
    EXPECT_FALSE(enlargeNeedsConfirmation(160.0f, 80.0f));
    // Seven maps fit on a page and a started page counts: 15 need three, 14 exactly two, and an
    // empty list has none.
    EXPECT_EQ(mapListPageCount(15), 3);
    EXPECT_EQ(mapListPageCount(14), 2);
    EXPECT_EQ(mapListPageCount(0), 0);
    EXPECT_EQ(materialSwatch("brick"), glm::vec3(0.58f, 0.26f, 0.18f));
    // An unknown material name falls back to a mid grey.
    EXPECT_EQ(materialSwatch("lava"), glm::vec3(127.0f / 255.0f));
}

TEST(MapEditorPanels, ToolKeysSwitchOnlyAnOpenToolPanel) {
    struct Case {
        int open;
        int expected;
    };
    // Tools and panels share the openPanel number. An open tool panel follows the new tool, while
    // Settings stays and a closed panel is not opened. lastTool is updated in the three cases
    // alike.
    const Case cases[] = {{MapTool::Slab, MapTool::Road}, {MapPanel::Settings, MapPanel::Settings},
                          {MapPanel::None, MapPanel::None}};
    for (const Case& c : cases) {
        MapEditorUiState ui;
        ui.lastTool = MapTool::Slab;
        ui.openPanel = c.open;
        followMapTool(ui, MapTool::Road);
        EXPECT_EQ(ui.openPanel, c.expected) << c.open;
        EXPECT_EQ(ui.lastTool, MapTool::Road);
    }
    openMapEditorPanel(MapPanel::File);
    // Closing must also drop a pending confirmation, or it would still be waiting when the panel
    // is next opened. This part uses the shared panel state, so it ends with the panel closed for
    // later tests.
    mapEditorUiState().confirmNew = true;
    EXPECT_TRUE(closeMapEditorPanel());
    EXPECT_FALSE(mapEditorUiState().confirmNew);
    EXPECT_FALSE(closeMapEditorPanel());
}

// Going back to the menu saves an edited map that has unsaved changes, and
// writes nothing otherwise.
TEST_F(MapEditorWorld, LeavingForTheMenuSavesOnlyAChangedMap) {
    // The process id keeps test runs in parallel out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("ts_map_editor_leave_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    mapDoc(*world).name = "Casa";
    state().dirty = false;
    EXPECT_FALSE(saveEditedMapIfChanged(*world));
    EXPECT_FALSE(fs::exists("maps/casa.txt"));

    state().dirty = true;
    EXPECT_TRUE(saveEditedMapIfChanged(*world));
    EXPECT_TRUE(fs::exists("maps/casa.txt"));
    EXPECT_FALSE(state().dirty);
    // The file is removed so that a second, unneeded write would show up as a new one.
    fs::remove("maps/casa.txt");
    EXPECT_FALSE(saveEditedMapIfChanged(*world)) << "saved once, nothing left to save";

    // Marked as changed again, so the refusal below comes from the closed editor and not from a
    // clean document.
    state().dirty = true;
    setMapEditorOpen(*world, false, nullptr);
    EXPECT_FALSE(saveEditedMapIfChanged(*world)) << "no editor open";
    EXPECT_FALSE(fs::exists("maps/casa.txt"));
    // Leave the folder before deleting it, so the process is not left in a directory that no
    // longer exists.
    fs::current_path(before);
    fs::remove_all(dir);
}
