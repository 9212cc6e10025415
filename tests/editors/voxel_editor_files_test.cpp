// The voxel editor's model files, its panels' stepping rules and clicks on
// its panels, its interface frame and what the editor screen does with the two
// requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/editor_requests.h"
#include "app/mouse_capture.h"
#include "app/shell_state.h"
#include "audio/Audio.h"
#include "editors/voxel/VoxelEditor.h"
#include "ui/headless_ui.h"
#include "support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// Drives the voxel editor without a window and reads its public state back after each step. The
// file tests give an editor its own scratch folder and compare the bytes on disk with a fresh
// encoding of the document. The panel tests draw the interface into a headless display, where a
// pointer helper scans a column for a widget id, stops on it and presses the button over two
// frames. The rule tests call the stepping functions directly, and the request tests swap the
// shell's actions for lambdas that log letters, so the order of calls can be compared as text. A
// frame has to be drawn before the hovered widget, the sounds or the two request flags say
// anything about an input.
class TempDir {
public:
    // The models folder sits one level below the scratch folder, so a test can list the parent and
    // notice a file written beside it.
    TempDir() : path_(fs::path(scratch_.path()) / "models") { fs::create_directories(path_); }
    std::string str() const { return path_.string(); }
    fs::path path() const { return path_; }

private:
    // Must stay declared before path_: members are initialised in declaration order, and path_ is
    // built from scratch_.path().
    ScratchFolder scratch_;
    fs::path path_;
};

// Reads in binary mode so that no newline is translated and the result can be compared byte for
// byte with an encoded asset. A file that cannot be opened gives an empty vector, not an error.
std::vector<char> bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Starting point of the file and click tests: a crate on a 16-voxel grid, with its saves going to
// the given folder. The name field reads "caja" at this point, which the test of typed names
// relies on.
VoxelEditor editorIn(const TempDir& dir) {
    VoxelEditor e;
    e.setModelsDir(dir.str());
    e.setDocument(propFromTemplate(PropTemplateCrate, 16));
    return e;
}


// The mouse over the editor's interface on a 1600 × 900 display (scale 1). It
// finds a widget where the kit laid it out: walking down one column of the
// screen until the editor reports that widget under the mouse, so the tests
// follow the layout instead of pinning pixels. A disabled widget is never found.
struct PanelMouse {
    // The size is repeated as plain numbers in contentLeft() and in the scan limit of find(); all
    // three have to change together.
    HeadlessUi ui{1600.0f, 900.0f};
    // A reference, so the editor must outlive this object and a test can read the same editor
    // directly between clicks.
    VoxelEditor& e;
    // Handed to drawUi on each frame and never reset here, so a caller that wants to tell two
    // requests apart has to clear them itself.
    bool test = false, back = false;

    explicit PanelMouse(VoxelEditor& editor) : e(editor) {}

    void frame() {
        ui.frame(1.0f / 60.0f, [&] { e.drawUi(&test, &back); });
    }
    // Opens a side panel already slid in.
    void open(int panel) {
        e.openPanel = panel;
        // With both tools equal the frame has no tool change to react to; after a change, drawing
        // can move an open tool panel to the new tool's panel.
        e.lastTool = e.tool;
        // The x helpers below ask for the panel's width and resting place, so a panel still
        // sliding in would not be where they point.
        e.panelTime = 1.0f;
        // Takes the pointer away first, so this frame does not start with a widget hovered from an
        // earlier step.
        ui.mouseOff();
        frame();
    }
    // Screen x of a place across the open side panel's content column.
    float contentLeft() const { return 1600.0f - 14.0f - voxelPanelWidth(e.openPanel, 1.0f) + 16.0f; }
    // The panel ends 14 px from the right edge of the screen and has 16 px of padding on each
    // side, hence the 32. For a panel w wide the content runs from 1602 - w to 1570, which is 16
    // px inside the panel's right edge at 1586.
    float contentWidth() const { return voxelPanelWidth(e.openPanel, 1.0f) - 32.0f; }
    // 0 is the left edge of the content and 1 the right edge. Fractions 0.25 and 0.75 fall near
    // the middle of the two buttons of a shared row.
    float across(float fraction) const { return contentLeft() + contentWidth() * fraction; }
    // Middle of cell `column` of a choice grid of `columns` columns (6 px apart).
    float cell(int column, int columns) const {
        // The gaps are taken out before dividing. With 306 px of content and 2 columns a cell is
        // (306 - 6) / 2 = 150 px wide, and the middle of cell 1 is 156 + 75 = 231 px from the
        // left.
        const float w = (contentWidth() - float(columns - 1) * 6.0f) / float(columns);
        return contentLeft() + float(column) * (w + 6.0f) + w * 0.5f;
    }
    float minus() const { return contentLeft() + 25.0f; }  // the stepper's arrows are 50 px wide
    float plus() const { return contentLeft() + contentWidth() - 25.0f; }

    // Probes y = 2, 6, ... 898, one drawn frame each, so a full miss costs 225 frames, or 3.75 s
    // of interface time, in which timers and animations move on. A widget at least 4 px tall
    // cannot slip between probes. On success the pointer is left on the widget, which click()
    // depends on.
    std::optional<float> find(int id, float x) {
        for (float y = 2.0f; y < 900.0f; y += 4.0f) {
            ui.moveMouse(x, y);
            frame();
            // Read after the frame, since drawing is what updates hoveredWidget for the pointer's
            // new place.
            if (e.hoveredWidget == id) return y;
        }
        return std::nullopt;
    }
    // True means the widget was found and pressed, not that it did anything; callers check the
    // effect. When it is not found, no button is pressed.
    bool click(int id, float x) {
        const std::optional<float> y = find(id, x);
        if (!y) return false;
        // Press and release go in separate frames: the interface compares one frame with the next,
        // and both changes before a single frame would leave it no held button to see.
        ui.setButton(true);
        frame();
        ui.setButton(false);
        frame();
        return true;
    }
};

}  // namespace

TEST(VoxelEditorFiles, SaveListAndLoadBackTheSameBytes) {
    TempDir dir;
    VoxelEditor e = editorIn(dir);
    // A friction set by hand and one brush stroke make the document differ from the plain crate
    // that the second editor starts with.
    e.document.friction = 0.85f;
    e.applyBrush(glm::ivec3(8, 15, 8));
    ASSERT_TRUE(e.unsaved);
    ASSERT_TRUE(e.saveAs("caja grande"));
    EXPECT_FALSE(e.unsaved);
    EXPECT_EQ(e.statusText, "Guardado: caja grande");
    EXPECT_FLOAT_EQ(e.statusTimer, 3.0f);
    EXPECT_EQ(e.savedModels, std::vector<std::string>{"caja grande"});
    const std::vector<char> saved = bytesOf(dir.path() / "caja grande.tsvox");
    // Encoded after saving, because a save also writes the cleaned name into the document; an
    // image taken earlier could differ from the file.
    const std::vector<uint8_t> image = encodePropAsset(e.document);
    EXPECT_EQ(saved, std::vector<char>(image.begin(), image.end()));

    // A second editor on the same folder: it shares nothing with the first but the file, so equal
    // bytes have to come from disk.
    VoxelEditor other = editorIn(dir);
    ASSERT_TRUE(other.loadModel("caja grande"));
    EXPECT_EQ(encodePropAsset(other.document), image);
    EXPECT_STREQ(other.nameBuffer.data(), "caja grande");
    EXPECT_EQ(other.statusText, "Cargado: caja grande");
    EXPECT_FALSE(other.unsaved);
}

TEST(VoxelEditorFiles, DamagedFileBesideGoodOnesChangesNothing) {
    TempDir dir;
    VoxelEditor e = editorIn(dir);
    ASSERT_TRUE(e.saveAs("bueno"));
    {
        // The inner block closes the stream, so the text is on disk before the editor lists or
        // opens the file.
        std::ofstream bad(dir.path() / "roto.tsvox", std::ios::binary);
        bad << "TSVX garbage that is not a model";
    }
    // The file was written behind the editor's back, so the list has to be read again. It shows
    // "roto" too: a name is listed without its contents having been proved good.
    e.refreshFiles();
    EXPECT_EQ(e.savedModels, (std::vector<std::string>{"bueno", "roto"}));
    // Gives the failed load something to lose: one undo entry, an edit and the unsaved mark, all
    // checked again below.
    e.snapshot();
    e.applyBrush(glm::ivec3(0, 15, 0));
    const std::vector<uint8_t> before = encodePropAsset(e.document);
    EXPECT_FALSE(e.loadModel("roto"));
    EXPECT_EQ(e.statusText, "No se pudo cargar roto");
    EXPECT_FLOAT_EQ(e.statusTimer, 3.0f);
    EXPECT_EQ(encodePropAsset(e.document), before);
    EXPECT_EQ(e.undoStack.size(), 1u);
    EXPECT_TRUE(e.unsaved);
    EXPECT_FALSE(e.loadModel("no existe"));
    // A good file still opens after two failures, so a refusal does not leave the editor stuck.
    EXPECT_TRUE(e.loadModel("bueno"));
}

TEST(VoxelEditorFiles, AModelLargerThanTheEditorMakesIsNotOpened) {
    TempDir dir;
    VoxelEditor e = editorIn(dir);
    // One file at the limit of 128 and one just past it at 129. They are written with
    // savePropAsset directly, so the limit being tested is the one applied on opening.
    for (const int side : {VoxelEditor::kMaxEditorSide, VoxelEditor::kMaxEditorSide + 1}) {
        PropAsset big;
        big.model.voxelSize = 0.05f;
        big.model.init(side, 2, 3);
        ASSERT_TRUE(savePropAsset((dir.path() / ("lado " + std::to_string(side) + ".tsvox")).string(), big));
    }
    const std::vector<uint8_t> before = encodePropAsset(e.document);
    // Capture has to start before the load that prints the message; GetCapturedStderr ends it, so
    // the later load writes to the real stream.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(e.loadModel("lado 129"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("mas de 128 por lado"), std::string::npos);
    EXPECT_EQ(e.statusText, "No se pudo cargar lado 129");
    EXPECT_EQ(encodePropAsset(e.document), before);
    EXPECT_TRUE(e.loadModel("lado 128"));
    EXPECT_EQ(e.document.model.nx, 128);
}

TEST(VoxelEditorFiles, TypedNamesLoseUnsafeCharactersAndStayInTheFolder) {
    struct Case {
        const char* typed;
        const char* name;
    };
    // Forbidden characters are dropped, not replaced: "a:b/c" closes up to "abc". When nothing is
    // left, or nothing was typed, the name becomes "sin_nombre". Spaces and digits stay, as in
    // "mesa 2".
    const Case cases[] = {
        {"a:b/c", "abc"}, {"???", "sin_nombre"}, {"", "sin_nombre"}, {"<x>*|\"\\", "x"}, {"mesa 2", "mesa 2"},
    };
    for (const Case& c : cases) EXPECT_EQ(cleanModelName(c.typed), c.name) << c.typed;

    TempDir dir;
    VoxelEditor e = editorIn(dir);
    // Two ways up the tree, an absolute path and a line break. Each save must succeed under a
    // cleaned name instead of being refused.
    for (const char* typed : {"../../fuera", "..", "/etc/x", "a\nb"}) {
        ASSERT_TRUE(e.saveAs(typed)) << typed;
        EXPECT_STREQ(e.nameBuffer.data(), "caja");  // the field keeps what was there
    }
    // Every file landed directly inside the models folder, and nothing beside it.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().extension(), ".tsvox");
        ++files;
    }
    // Four files for four names. One that escaped two levels up would not show in the parent
    // listing below but would be missing here, and two names cleaned to the same text would
    // overwrite each other and give 3.
    EXPECT_EQ(files, 4);
    int outside = 0;
    // Adds 1 for each entry of the parent folder that is not the models folder itself.
    for (const auto& entry : fs::directory_iterator(dir.path().parent_path())) outside += entry.path() != dir.path();
    EXPECT_EQ(outside, 0);
}

TEST(VoxelEditorFiles, FailedSaveKeepsTheDocumentUnsaved) {
    TempDir dir;
    VoxelEditor e = editorIn(dir);
    // Points at a folder that does not exist. Saving does not create it, which is what makes the
    // write fail.
    e.setModelsDir(dir.str() + "/no/such/folder");
    e.snapshot();
    EXPECT_FALSE(e.saveAs("caja"));
    EXPECT_TRUE(e.unsaved);
    EXPECT_EQ(e.statusText, "No se pudo guardar");
}

TEST(VoxelEditorPanels, SteppingRules) {
    // A size between two steps, like 0.028, moves to the nearest step in the chosen direction:
    // 0.035 up, 0.025 down. At the ends, 0.2 and 0.01, it stays.
    EXPECT_FLOAT_EQ(stepVoxelSize(0.028f, 1), 0.035f);
    EXPECT_FLOAT_EQ(stepVoxelSize(0.028f, -1), 0.025f);
    EXPECT_FLOAT_EQ(stepVoxelSize(0.2f, 1), 0.2f);
    EXPECT_FLOAT_EQ(stepVoxelSize(0.01f, -1), 0.01f);

    // Steps by a factor of 1.25 and then clamps: 700 * 1.25 = 875 and 700 / 1.25 = 560, while 7000
    // would reach 8750 and stops at 8000, and 0.11 would fall to 0.088 and stops at 0.1.
    EXPECT_FLOAT_EQ(stepScaled(700.0f, 1, 50.0f, 8000.0f), 875.0f);
    EXPECT_FLOAT_EQ(stepScaled(700.0f, -1, 50.0f, 8000.0f), 560.0f);
    EXPECT_FLOAT_EQ(stepScaled(7000.0f, 1, 50.0f, 8000.0f), 8000.0f);
    EXPECT_FLOAT_EQ(stepScaled(0.11f, -1, 0.1f, 2000.0f), 0.1f);

    // Lands on multiples of the step instead of adding it: 0.12 goes up to 0.15, not 0.17. The
    // tolerance is there because such multiples are not exact in floating point.
    EXPECT_NEAR(stepSnapped(0.12f, 1, 0.05f, 0.0f, 1.0f), 0.15f, 1e-6f);
    EXPECT_NEAR(stepSnapped(1.0f, 1, 0.05f, 0.0f, 1.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(stepSnapped(1.3f, -1, 0.1f, 0.3f, 4.0f), 1.2f, 1e-6f);

    struct Side {
        int side, dir, result;
    };
    // The clamp comes after the step. A side of 200 going down becomes 199 and then 128; clamping
    // first would give 127.
    for (const Side c : {Side{16, 1, 17}, Side{16, -1, 15}, Side{128, 1, 128}, Side{1, -1, 1}, Side{200, 1, 128},
                         Side{200, -1, 128}})
        EXPECT_EQ(stepGridSide(c.side, c.dir), c.result) << c.side << " " << c.dir;

    // Darker keeps 88% of each channel: 0.5 becomes 0.44. Lighter covers 12% of the distance to
    // white: 0.5 + 0.5 * 0.12 = 0.56, a full channel stays at 1 and a black one rises to 0.12, so
    // black can be lightened too.
    const glm::vec3 darker = stepBrightness(glm::vec3(0.5f, 1.0f, 0.0f), -1);
    EXPECT_NEAR(darker.r, 0.44f, 1e-6f);
    const glm::vec3 lighter = stepBrightness(glm::vec3(0.5f, 1.0f, 0.0f), 1);
    EXPECT_NEAR(lighter.r, 0.56f, 1e-6f);
    EXPECT_NEAR(lighter.g, 1.0f, 1e-6f);
    EXPECT_NEAR(lighter.b, 0.12f, 1e-6f);

    // Six names to a page, rounded up, and an empty list still has one page, so a page number has
    // a valid value: 7 names need 2 pages and 13 need 3.
    EXPECT_EQ(modelListPages(0), 1);
    EXPECT_EQ(modelListPages(6), 1);
    EXPECT_EQ(modelListPages(7), 2);
    EXPECT_EQ(modelListPages(13), 3);
}

// The automatic mass is solid voxels times voxel volume times density: 1000 * 0.05^3 * 700 = 87.5.
// An empty model would come out as 0, so it starts from 1 instead.
TEST(VoxelEditorPanels, HandMassStartsFromTheAutomaticMass) {
    PropAsset p;
    p.model.voxelSize = 0.05f;
    p.model.init(10, 10, 10);
    p.density = 700.0f;
    EXPECT_FLOAT_EQ(handMassFor(p), 1.0f);  // empty model
    // A non-zero material makes a voxel solid, so this fills the whole 10 x 10 x 10 grid.
    for (Voxel& v : p.model.voxels) v.material = 11;
    EXPECT_NEAR(handMassFor(p), 87.5f, 1e-3f);
    p.mass = 5.0f;  // a mass by hand already set does not count
    EXPECT_NEAR(handMassFor(p), 87.5f, 1e-3f);
}

TEST(VoxelEditorPanels, ToolKeyMovesAnOpenToolPanelOnly) {
    HeadlessUi ui;
    VoxelEditor e;
    bool test = false, back = false;
    e.openPanel = 0;
    // Draws once before the key, so the tool change happens between two frames, as it does in use.
    ui.frame(0.016f, [&] { e.drawUi(&test, &back); });
    VoxelEditorInput key3;
    // digit is indexed from 0: key 3 selects tool 2, whose panel is also number 2.
    key3.digit[2] = true;
    e.update(key3, 0.016f);
    ui.frame(0.016f, [&] { e.drawUi(&test, &back); });
    EXPECT_EQ(e.openPanel, 2);

    // Panel 5 belongs to a section, not to a tool. The tool still changes from 2 to ToolPlace, but
    // the open panel must not follow it.
    e.openPanel = 5;
    VoxelEditorInput key1;
    key1.digit[0] = true;
    e.update(key1, 0.016f);
    ui.frame(0.016f, [&] { e.drawUi(&test, &back); });
    EXPECT_EQ(e.openPanel, 5);
    EXPECT_EQ(e.tool, ToolPlace);
    EXPECT_FALSE(test || back);
}

TEST(VoxelEditorPanels, F5AsksForATestAndTheFilePageStaysInRange) {
    HeadlessUi ui;
    VoxelEditor e;
    // Thirteen names make three pages, so the last valid index is 2 and the 9 set below is out of
    // range until drawing pulls it back.
    for (int i = 0; i < 13; ++i) e.savedModels.push_back("m" + std::to_string(i));
    e.openPanel = 7;
    e.filePage = 9;
    VoxelEditorInput f5;
    f5.f5 = true;
    // update only notes the key; the request appears in the flag when the next frame is drawn.
    e.update(f5, 0.016f);
    bool test = false, back = false;
    ui.frame(0.016f, [&] { e.drawUi(&test, &back); });
    EXPECT_TRUE(test);
    EXPECT_FALSE(back);
    EXPECT_EQ(e.filePage, 2);
    // Cleared by hand, so a true after the second frame could only come from a second request.
    test = false;
    ui.frame(0.016f, [&] { e.drawUi(&test, &back); });
    EXPECT_FALSE(test);  // one request per key press
}

TEST(VoxelEditorScreen, RequestsTable) {
    struct Case {
        const char* what;
        bool fromMenu, test, back;
        // The string fixes the order as well as the set of calls: the sandbox has to exist before
        // a point is looked for in it, and the point has to be known before the model is spawned
        // there.
        const char* calls;  // s sandbox, p point, m spawn, b back to menu, c capture
        int screen;
        bool stillFromMenu;
    };
    const Case cases[] = {
        {"test from the menu", true, true, false, "spmc", kScreenGame, false},
        {"test from the game", false, true, false, "pmc", kScreenGame, false},
        {"back from the menu", true, false, true, "b", kScreenEditor, false},
        {"back from the game", false, false, true, "c", kScreenGame, false},
        {"no request", true, false, false, "", kScreenEditor, true},
    };
    for (const Case& c : cases) {
        ShellState s;
        s.screen = kScreenEditor;
        s.editorFromMenu = c.fromMenu;
        std::string calls;
        // Starts at a place the stub never returns, so the check below also fails if the spawn is
        // skipped or ignores the point.
        glm::vec3 spawnedAt(-1.0f);
        bool captured = false;
        EditorRequestActions a;
        a.startSandbox = [&] { calls += 's'; };
        a.placementPoint = [&](glm::vec3& p) {
            calls += 'p';
            p = glm::vec3(0.0f, 0.0f, 8.0f);
        };
        a.spawnModel = [&](const glm::vec3& p) {
            calls += 'm';
            spawnedAt = p;
        };
        a.backToMenu = [&] { calls += 'b'; };
        a.captureMouse = [&](bool on) {
            calls += 'c';
            captured = on;
        };
        carryEditorRequests(s, c.test, c.back, a);
        EXPECT_EQ(calls, c.calls) << c.what;
        EXPECT_EQ(s.screen, c.screen) << c.what;
        EXPECT_EQ(s.editorFromMenu, c.stillFromMenu) << c.what;
        if (c.test) {
            EXPECT_EQ(spawnedAt, glm::vec3(0.0f, 0.0f, 8.0f)) << c.what;
        }
        if (calls.find('c') != std::string::npos) {
            EXPECT_TRUE(captured) << c.what;
        }
    }
    // Test runs never capture the mouse.
    ShellState s;
    s.screen = kScreenEditor;
    s.testRun = true;
    // Starts true, so the final check passes only if captureMouse is called with false. The other
    // actions are left empty; calling an empty std::function throws, so this path must not reach
    // them.
    bool captured = true;
    EditorRequestActions a;
    a.captureMouse = [&](bool on) { captured = on; };
    carryEditorRequests(s, false, true, a);
    EXPECT_FALSE(captured);
}

TEST(VoxelEditorScreen, FrameTakesTheMouseAndAsksOnlyWithAPicture) {
    struct Case {
        const char* what;
        int width, height;
        bool asks;  // F5 in this frame becomes a test request
    };
    // Either side at zero is enough to skip the picture, so each one is tried alone as well as
    // both together.
    const Case cases[] = {
        {"a picture", 800, 600, true},
        {"0 x 0", 0, 0, false},
        {"no width", 0, 600, false},
        {"no height", 800, 0, false},
    };
    for (const Case& c : cases) {
        HeadlessUi ui(800.0f, 600.0f);
        VoxelEditor e;
        // Kept before the frame, since the wheel changes the distance even when no picture is
        // drawn.
        const float distance = e.distance;
        MouseState mouse;
        mouse.mouseDeltaX = 12.0;
        mouse.mouseDeltaY = -4.0;
        mouse.scrollDelta = 2.0f;
        int renders = 0;
        auto render = [&](int w, int h) {
            ++renders;
            EXPECT_GE(std::min(w, h), 1) << c.what;
        };
        bool test = false, back = false;
        VoxelEditorInput f5;
        f5.f5 = true;
        ui.frame(0.016f, [&] { editorFrame(e, mouse, f5, c.width, c.height, 0.016f, render, &test, &back); });
        EXPECT_EQ(test, c.asks) << c.what;
        EXPECT_FALSE(back) << c.what;
        EXPECT_EQ(renders, c.asks ? 1 : 0) << c.what;
        // Nothing the mouse did here is left for the game; the wheel zoomed the editor.
        EXPECT_EQ(mouse.mouseDeltaX, 0.0) << c.what;
        EXPECT_EQ(mouse.mouseDeltaY, 0.0) << c.what;
        EXPECT_EQ(mouse.scrollDelta, 0.0f) << c.what;
        // Two wheel steps, each multiplying the distance by 0.88, so it ends at 0.7744 of what it
        // was.
        EXPECT_NEAR(e.distance, distance * 0.88f * 0.88f, 1e-5f) << c.what;
        // A key pressed without a picture is not kept for the next frame that has one.
        test = false;
        ui.frame(0.016f, [&] { editorFrame(e, mouse, VoxelEditorInput{}, 800, 600, 0.016f, render, &test, &back); });
        EXPECT_FALSE(test) << c.what;
    }
}

TEST(VoxelEditorPanels, EveryPanelDrawsWithItsOptionalParts) {
    HeadlessUi ui;
    VoxelEditor e;
    e.setDocument(propFromTemplate(PropTemplateBarrel, 16));
    e.document.explosive = true;
    e.document.dynamic = true;
    e.confirmClear = true;
    e.statusText = "100% listo %s %n";  // player text is never a format
    e.statusTimer = 2.0f;
    e.unsaved = true;
    // Seven names, one more than a page holds, so the file panel has a second page to offer.
    e.savedModels = {"a", "b", "c", "d", "e", "f", "g"};
    bool test = false, back = false;
    // From -1, no panel open, to 7, the file panel. Each one must still be open after drawing, so
    // drawing alone never switches panel here.
    for (int panel = -1; panel <= 7; ++panel) {
        e.openPanel = panel;
        e.lastTool = e.tool;
        ui.frame(0.016f, [&] { e.drawUi(&test, &back); });
        EXPECT_EQ(e.openPanel, panel);
    }
    e.document.mass = 12.0f;  // mass by hand
    e.openPanel = 6;
    ui.frame(0.016f, [&] { e.drawUi(&test, &back); });
    EXPECT_FALSE(test || back);
    // Vertices in the last frame's draw data show that something was really laid out, not just
    // that nothing crashed.
    EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 0);
}

TEST(VoxelEditorPanels, RowsSoundOnEnteringAndOnClicking) {
    HeadlessUi ui;
    Audio audio;
    std::vector<std::pair<Sfx, float>> played;
    // Stands in for playback and notes id and volume, so the test counts sounds by the length of
    // the list.
    audio.hook = [&](Sfx id, std::optional<glm::vec3>, float volume, bool) { played.emplace_back(id, volume); };
    VoxelEditor e;
    e.setAudio(&audio);
    bool test = false, back = false;
    auto frame = [&] { ui.frame(0.016f, [&] { e.drawUi(&test, &back); }); };
    // Over the first tool row (COLOCAR, the current tool): one hover sound however long it stays.
    const float rowX = 149.0f, firstRowY = 93.0f;  // the middle of the first row at scale 1
    ui.moveMouse(rowX, firstRowY);
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].first, Sfx::ui_hover);
    EXPECT_FLOAT_EQ(played[0].second, 0.4f);
    EXPECT_EQ(e.hoveredWidget, 10);
    // The hover highlight grows over time; three frames, about 0.05 s, already take it past 0.3.
    EXPECT_GT(e.widgetAnim[10], 0.3f);
    // A click on the current tool's row opens its panel, with the click sound.
    ui.setButton(true);
    frame();
    ui.setButton(false);
    frame();
    EXPECT_EQ(e.openPanel, 0);
    // Two in total, the hover and the click: neither holding nor releasing the button adds another
    // sound.
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[1].first, Sfx::ui_click);
    EXPECT_FLOAT_EQ(played[1].second, 0.8f);
    // Leaving clears the hovered row; coming back sounds again.
    ui.mouseOff();
    frame();
    EXPECT_EQ(e.hoveredWidget, -1);
    ui.moveMouse(rowX, firstRowY);
    frame();
    EXPECT_EQ(played.size(), 3u);
}

TEST(VoxelEditorPanels, ClicksOnThePanels) {
    // Where across the panel to scan; the height is found by widget id. A stepper's two arrows
    // have separate ids, so place and id must agree in each case.
    enum Place { Middle, LeftHalf, RightHalf, Minus, Plus, FirstOfTwo, SecondOfTwo, SecondOfThree };
    struct Case {
        const char* what;
        int panel;
        std::function<void(VoxelEditor&)> setup;
        int id;
        Place place;
        std::function<void(const VoxelEditor&)> check;
    };
    // The 1000-voxel cube of the hand mass test, now reached through a click. Mass 0 means
    // automatic, so choosing a mass by hand has to work out 87.5.
    auto solidCube = [](VoxelEditor& e) {
        PropAsset p = propFromTemplate(PropTemplateEmpty, 10);
        p.model.voxelSize = 0.05f;
        for (Voxel& v : p.model.voxels) v.material = 11;
        p.dynamic = true;
        p.mass = 0.0f;
        p.density = 700.0f;
        e.setDocument(p);
    };
    // Returns a setup function holding its own copy of the density, needed because it runs long
    // after this call has returned.
    auto autoMass = [](float density) {
        return [density](VoxelEditor& e) {
            e.document.dynamic = true;
            e.document.mass = 0.0f;
            e.document.density = density;
        };
    };
    const Case cases[] = {
        {"save a:b/c", 7, [](VoxelEditor& e) { std::snprintf(e.nameBuffer.data(), e.nameBuffer.size(), "a:b/c"); },
         600, Middle,
         [](const VoxelEditor& e) {
             // The cleaned name goes to the file and the document, while the field keeps what was
             // typed.
             EXPECT_EQ(e.savedModels, std::vector<std::string>{"abc"});
             EXPECT_EQ(e.document.name, "abc");
             EXPECT_STREQ(e.nameBuffer.data(), "a:b/c");
         }},
        {"save ???", 7, [](VoxelEditor& e) { std::snprintf(e.nameBuffer.data(), e.nameBuffer.size(), "???"); }, 600,
         Middle, [](const VoxelEditor& e) { EXPECT_EQ(e.savedModels, std::vector<std::string>{"sin_nombre"}); }},
        {"the barrel template", 7, [](VoxelEditor& e) { e.snapshot(); }, 612, LeftHalf,
         [](const VoxelEditor& e) {
             EXPECT_TRUE(e.document.explosive);
             // The setup took a snapshot, so an empty stack here shows that starting from a
             // template drops the old history.
             EXPECT_TRUE(e.undoStack.empty());
         }},
        {"voxel size up from 0.028", 5, [](VoxelEditor& e) { e.document.model.voxelSize = 0.028f; }, 421, Plus,
         [](const VoxelEditor& e) { EXPECT_FLOAT_EQ(e.document.model.voxelSize, 0.035f); }},
        {"voxel size down from 0.028", 5, [](VoxelEditor& e) { e.document.model.voxelSize = 0.028f; }, 420, Minus,
         [](const VoxelEditor& e) { EXPECT_FLOAT_EQ(e.document.model.voxelSize, 0.025f); }},
        {"apply a new size", 5, [](VoxelEditor& e) { e.pendingSize = glm::ivec3(20, 16, 16); }, 410, Middle,
         [](const VoxelEditor& e) {
             EXPECT_EQ(e.document.model.nx, 20);
             // Applying a size can be undone: it leaves exactly one entry.
             EXPECT_EQ(e.undoStack.size(), 1u);
         }},
        {"a loaded 200-wide side steps up to 128", 5,
         [](VoxelEditor& e) {
             // Sets the document directly, since opening a file with a side of 200 is refused. The
             // stepper must still bring such a side within the limit.
             PropAsset p = propFromTemplate(PropTemplateEmpty, 16);
             p.model.init(200, 8, 100);
             e.setDocument(p);
         },
         401, Plus, [](const VoxelEditor& e) { EXPECT_EQ(e.pendingSize.x, 128); }},
        {"a loaded 200-wide side steps down to 128", 5,
         [](VoxelEditor& e) {
             PropAsset p = propFromTemplate(PropTemplateEmpty, 16);
             p.model.init(200, 8, 100);
             e.setDocument(p);
         },
         400, Minus, [](const VoxelEditor& e) { EXPECT_EQ(e.pendingSize.x, 128); }},
        {"confirmed clear", 5, [](VoxelEditor& e) { e.confirmClear = true; }, 432, LeftHalf,
         [](const VoxelEditor& e) {
             EXPECT_EQ(e.document.model.countSolid(), 0);
             // Clearing is undoable, and the question it asked is put away again.
             EXPECT_EQ(e.undoStack.size(), 1u);
             EXPECT_FALSE(e.confirmClear);
         }},
        {"density 700 up", 6, autoMass(700.0f), 531, Plus,
         [](const VoxelEditor& e) { EXPECT_FLOAT_EQ(e.document.density, 875.0f); }},
        {"density 700 down", 6, autoMass(700.0f), 530, Minus,
         [](const VoxelEditor& e) { EXPECT_FLOAT_EQ(e.document.density, 560.0f); }},
        {"density 7000 up", 6, autoMass(7000.0f), 531, Plus,
         [](const VoxelEditor& e) { EXPECT_FLOAT_EQ(e.document.density, 8000.0f); }},
        {"mass by hand from 1000 voxels", 6, solidCube, 521, SecondOfTwo,
         [](const VoxelEditor& e) { EXPECT_NEAR(e.document.mass, 87.5f, 1e-3f); }},
        {"mass by hand of an empty model", 6,
         [](VoxelEditor& e) {
             e.setDocument(propFromTemplate(PropTemplateEmpty, 16));
             e.document.dynamic = true;
         },
         521, SecondOfTwo, [](const VoxelEditor& e) { EXPECT_FLOAT_EQ(e.document.mass, 1.0f); }},
        {"static prop", 6, [](VoxelEditor& e) { e.document.dynamic = true; }, 510, Middle,
         [](const VoxelEditor& e) { EXPECT_FALSE(e.document.dynamic); }},
        {"brush up", 0, [](VoxelEditor&) {}, 101, Plus, [](const VoxelEditor& e) { EXPECT_EQ(e.brushSize, 2); }},
        {"mirror on", 0, [](VoxelEditor&) {}, 110, FirstOfTwo, [](const VoxelEditor& e) { EXPECT_TRUE(e.mirrorX); }},
        {"metal", 4, [](VoxelEditor&) {}, 201, SecondOfThree,
         [](const VoxelEditor& e) {
             EXPECT_EQ(e.material, 12);
             // Choosing a material also replaces the brush colour with that material's own.
             EXPECT_EQ(e.colour, editorMaterials()[1].colour);
         }},
        {"lighter", 4, [](VoxelEditor& e) { e.colour = glm::vec3(0.5f); }, 341, Plus,
         [](const VoxelEditor& e) { EXPECT_NEAR(e.colour.r, 0.56f, 1e-6f); }},
        {"back to the material's colour", 4, [](VoxelEditor& e) { e.colour = glm::vec3(0.5f); }, 350, Middle,
         [](const VoxelEditor& e) { EXPECT_EQ(e.colour, editorMaterials()[0].colour); }},
    };
    for (const Case& c : cases) {
        // A new folder, editor and display for each case, so no case sees files, history or hover
        // left by another.
        TempDir dir;
        VoxelEditor e = editorIn(dir);
        // Runs before the panel is opened, so its first frame already shows the state the case
        // needs.
        c.setup(e);
        PanelMouse mouse(e);
        mouse.open(c.panel);
        float x = 0.0f;
        switch (c.place) {
            case Middle: x = mouse.across(0.5f); break;
            case LeftHalf: x = mouse.across(0.25f); break;
            case RightHalf: x = mouse.across(0.75f); break;
            case Minus: x = mouse.minus(); break;
            case Plus: x = mouse.plus(); break;
            case FirstOfTwo: x = mouse.cell(0, 2); break;
            case SecondOfTwo: x = mouse.cell(1, 2); break;
            case SecondOfThree: x = mouse.cell(1, 3); break;
        }
        // Stops here if the widget is missing, since the checks after it would be reading an
        // untouched editor.
        ASSERT_TRUE(mouse.click(c.id, x)) << c.what << ": widget " << c.id << " not found";
        c.check(e);
        EXPECT_EQ(e.openPanel, c.panel) << c.what;
        EXPECT_FALSE(mouse.test || mouse.back) << c.what;
    }
}

TEST(VoxelEditorPanels, DisabledButtonsCannotBeClicked) {
    TempDir dir;
    {
        // "Aplicar tamaño" while the numbers equal the grid.
        VoxelEditor e = editorIn(dir);
        PanelMouse mouse(e);
        mouse.open(5);
        EXPECT_FALSE(mouse.find(410, mouse.across(0.5f)));
        // Scanned at the same x, so the miss above is due to the disabled state and not to looking
        // in the wrong column.
        EXPECT_TRUE(mouse.find(430, mouse.across(0.5f)));  // the button below it is there
    }
    {
        // Undo and redo with empty histories; after one edit only undo.
        VoxelEditor e = editorIn(dir);
        PanelMouse mouse(e);
        mouse.frame();
        // Undo is looked for at x = 85 and redo at x = 212: they share a row of the left column,
        // which is there with no panel open.
        EXPECT_FALSE(mouse.find(30, 85.0f));
        // A snapshot alone fills the undo history, so no voxel has to change for the button to
        // become enabled.
        e.snapshot();
        ASSERT_TRUE(mouse.click(30, 85.0f));
        EXPECT_TRUE(e.undoStack.empty());
        // Undo moves the entry to the other history, which is what enables the redo button pressed
        // next.
        EXPECT_EQ(e.redoStack.size(), 1u);
        ASSERT_TRUE(mouse.click(31, 212.0f));
        EXPECT_EQ(e.undoStack.size(), 1u);
    }
}

TEST(VoxelEditorPanels, ThirteenModelsMakeThreePages) {
    TempDir dir;
    VoxelEditor e = editorIn(dir);
    // Numbering from 100 keeps the names the same length, so alphabetical and numeric order agree;
    // with m0 to m12, "m10" would sort before "m2". The thirteenth is m112.
    for (int i = 0; i < 13; ++i) ASSERT_TRUE(e.saveAs("m" + std::to_string(100 + i)));
    PanelMouse mouse(e);
    mouse.open(7);
    EXPECT_EQ(e.filePages(), 3);
    EXPECT_FALSE(mouse.find(640, mouse.across(0.25f)));  // no page before the first
    // Two clicks go from page 0 to page 2; the button has to be found again for the second.
    ASSERT_TRUE(mouse.click(641, mouse.across(0.75f)));
    ASSERT_TRUE(mouse.click(641, mouse.across(0.75f)));
    EXPECT_EQ(e.filePage, 2);
    EXPECT_FALSE(mouse.find(641, mouse.across(0.75f)));  // "SIGUIENTE >" is disabled on the last
    EXPECT_TRUE(mouse.find(630, mouse.across(0.5f)));    // the last page shows one name
    EXPECT_FALSE(mouse.find(631, mouse.across(0.5f)));
    // Its name loads the thirteenth model.
    e.setDocument(propFromTemplate(PropTemplatePillar, 16));
    ASSERT_TRUE(mouse.click(630, mouse.across(0.5f)));
    EXPECT_EQ(e.statusText, "Cargado: m112");
    EXPECT_EQ(e.document.name, "m112");
    ASSERT_TRUE(mouse.click(640, mouse.across(0.25f)));
    EXPECT_EQ(e.filePage, 1);
}

TEST(VoxelEditorPanels, TheColumnOpensPanelsAndMakesTheRequests) {
    struct Case {
        const char* what;
        int id;
        // Expected state after the click; panel -1 means none was opened.
        int tool, panel;
        bool test, back;
    };
    const float rowX = 149.0f;  // the middle of the column's rows at scale 1
    const Case cases[] = {
        {"another tool opens its panel", 12, 2, 2, false, false},
        {"the current tool's row opens its panel", 10, 0, 0, false, false},
        {"a section row", 21, 0, 5, false, false},
        {"test in the game", 32, 0, -1, true, false},
        {"back", 33, 0, -1, false, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        VoxelEditor e = editorIn(dir);
        PanelMouse mouse(e);
        mouse.frame();
        ASSERT_TRUE(mouse.click(c.id, rowX)) << c.what;
        EXPECT_EQ(e.tool, c.tool) << c.what;
        EXPECT_EQ(e.openPanel, c.panel) << c.what;
        EXPECT_EQ(mouse.test, c.test) << c.what;
        EXPECT_EQ(mouse.back, c.back) << c.what;
    }
}

TEST(VoxelEditorPanels, TheTallestPanelFitsTheDisplay) {
    TempDir dir;
    VoxelEditor e = editorIn(dir);
    // Both switches bring in their own rows, which is what makes the panel this tall.
    e.document.dynamic = true;
    e.document.explosive = true;
    // A known value, so the one step of 0.1 can be checked.
    e.document.power = 1.0f;
    PanelMouse mouse(e);
    mouse.open(6);
    // The object panel of an explosive dynamic prop is the tallest; its last
    // widget, the power stepper, is inside the panel's window (or the mouse
    // could not reach it) and works.
    ASSERT_TRUE(mouse.click(561, mouse.plus()));
    EXPECT_NEAR(e.document.power, 1.1f, 1e-5f);
}
