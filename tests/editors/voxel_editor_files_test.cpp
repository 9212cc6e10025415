// The voxel editor's model files, its panels' stepping rules, its interface
// frame and what the editor screen does with the two requests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/editor_requests.h"
#include "app/shell_state.h"
#include "audio/Audio.h"
#include "editors/voxel/VoxelEditor.h"
#include "ui/headless_ui.h"

namespace fs = std::filesystem;

namespace {

class TempDir {
public:
    TempDir() {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        path_ = fs::temp_directory_path() / (std::string("ts_voxed_") + info->name()) / "models";
        fs::remove_all(path_.parent_path());
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_.parent_path(), ec);
    }
    std::string str() const { return path_.string(); }
    fs::path path() const { return path_; }

private:
    fs::path path_;
};

std::vector<char> bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

VoxelEditor editorIn(const TempDir& dir) {
    VoxelEditor e;
    e.setModelsDir(dir.str());
    e.setDocument(propFromTemplate(PropTemplateCrate, 16));
    return e;
}

}  // namespace

TEST(VoxelEditorFiles, SaveListAndLoadBackTheSameBytes) {
    TempDir dir;
    VoxelEditor e = editorIn(dir);
    e.document.friction = 0.85f;
    e.applyBrush(glm::ivec3(8, 15, 8));
    ASSERT_TRUE(e.unsaved);
    ASSERT_TRUE(e.saveAs("caja grande"));
    EXPECT_FALSE(e.unsaved);
    EXPECT_EQ(e.statusText, "Guardado: caja grande");
    EXPECT_FLOAT_EQ(e.statusTimer, 3.0f);
    EXPECT_EQ(e.savedModels, std::vector<std::string>{"caja grande"});
    const std::vector<char> saved = bytesOf(dir.path() / "caja grande.tsvox");
    const std::vector<uint8_t> image = encodePropAsset(e.document);
    EXPECT_EQ(saved, std::vector<char>(image.begin(), image.end()));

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
        std::ofstream bad(dir.path() / "roto.tsvox", std::ios::binary);
        bad << "TSVX garbage that is not a model";
    }
    e.refreshFiles();
    EXPECT_EQ(e.savedModels, (std::vector<std::string>{"bueno", "roto"}));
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
    EXPECT_TRUE(e.loadModel("bueno"));
}

TEST(VoxelEditorFiles, TypedNamesLoseUnsafeCharactersAndStayInTheFolder) {
    struct Case {
        const char* typed;
        const char* name;
    };
    const Case cases[] = {
        {"a:b/c", "abc"}, {"???", "sin_nombre"}, {"", "sin_nombre"}, {"<x>*|\"\\", "x"}, {"mesa 2", "mesa 2"},
    };
    for (const Case& c : cases) EXPECT_EQ(cleanModelName(c.typed), c.name) << c.typed;

    TempDir dir;
    VoxelEditor e = editorIn(dir);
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
    EXPECT_EQ(files, 4);
    int outside = 0;
    for (const auto& entry : fs::directory_iterator(dir.path().parent_path())) outside += entry.path() != dir.path();
    EXPECT_EQ(outside, 0);
}

TEST(VoxelEditorFiles, FailedSaveKeepsTheDocumentUnsaved) {
    TempDir dir;
    VoxelEditor e = editorIn(dir);
    e.setModelsDir(dir.str() + "/no/such/folder");
    e.snapshot();
    EXPECT_FALSE(e.saveAs("caja"));
    EXPECT_TRUE(e.unsaved);
    EXPECT_EQ(e.statusText, "No se pudo guardar");
}

TEST(VoxelEditorPanels, SteppingRules) {
    EXPECT_FLOAT_EQ(stepVoxelSize(0.028f, 1), 0.035f);
    EXPECT_FLOAT_EQ(stepVoxelSize(0.028f, -1), 0.025f);
    EXPECT_FLOAT_EQ(stepVoxelSize(0.2f, 1), 0.2f);
    EXPECT_FLOAT_EQ(stepVoxelSize(0.01f, -1), 0.01f);

    EXPECT_FLOAT_EQ(stepScaled(700.0f, 1, 50.0f, 8000.0f), 875.0f);
    EXPECT_FLOAT_EQ(stepScaled(700.0f, -1, 50.0f, 8000.0f), 560.0f);
    EXPECT_FLOAT_EQ(stepScaled(7000.0f, 1, 50.0f, 8000.0f), 8000.0f);
    EXPECT_FLOAT_EQ(stepScaled(0.11f, -1, 0.1f, 2000.0f), 0.1f);

    EXPECT_NEAR(stepSnapped(0.12f, 1, 0.05f, 0.0f, 1.0f), 0.15f, 1e-6f);
    EXPECT_NEAR(stepSnapped(1.0f, 1, 0.05f, 0.0f, 1.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(stepSnapped(1.3f, -1, 0.1f, 0.3f, 4.0f), 1.2f, 1e-6f);

    struct Side {
        int side, dir, result;
    };
    for (const Side c : {Side{16, 1, 17}, Side{16, -1, 15}, Side{128, 1, 128}, Side{1, -1, 1}, Side{200, 1, 128},
                         Side{200, -1, 128}})
        EXPECT_EQ(stepGridSide(c.side, c.dir), c.result) << c.side << " " << c.dir;

    const glm::vec3 darker = stepBrightness(glm::vec3(0.5f, 1.0f, 0.0f), -1);
    EXPECT_NEAR(darker.r, 0.44f, 1e-6f);
    const glm::vec3 lighter = stepBrightness(glm::vec3(0.5f, 1.0f, 0.0f), 1);
    EXPECT_NEAR(lighter.r, 0.56f, 1e-6f);
    EXPECT_NEAR(lighter.g, 1.0f, 1e-6f);
    EXPECT_NEAR(lighter.b, 0.12f, 1e-6f);

    EXPECT_EQ(modelListPages(0), 1);
    EXPECT_EQ(modelListPages(6), 1);
    EXPECT_EQ(modelListPages(7), 2);
    EXPECT_EQ(modelListPages(13), 3);
}

TEST(VoxelEditorPanels, HandMassStartsFromTheAutomaticMass) {
    PropAsset p;
    p.model.voxelSize = 0.05f;
    p.model.init(10, 10, 10);
    p.density = 700.0f;
    EXPECT_FLOAT_EQ(handMassFor(p), 1.0f);  // empty model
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
    ui.frame(0.016f, [&] { e.drawUi(&test, &back); });
    VoxelEditorInput key3;
    key3.digit[2] = true;
    e.update(key3, 0.016f);
    ui.frame(0.016f, [&] { e.drawUi(&test, &back); });
    EXPECT_EQ(e.openPanel, 2);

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
    for (int i = 0; i < 13; ++i) e.savedModels.push_back("m" + std::to_string(i));
    e.openPanel = 7;
    e.filePage = 9;
    VoxelEditorInput f5;
    f5.f5 = true;
    e.update(f5, 0.016f);
    bool test = false, back = false;
    ui.frame(0.016f, [&] { e.drawUi(&test, &back); });
    EXPECT_TRUE(test);
    EXPECT_FALSE(back);
    EXPECT_EQ(e.filePage, 2);
    test = false;
    ui.frame(0.016f, [&] { e.drawUi(&test, &back); });
    EXPECT_FALSE(test);  // one request per key press
}

TEST(VoxelEditorScreen, RequestsTable) {
    struct Case {
        const char* what;
        bool fromMenu, test, back;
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
        if (c.test) EXPECT_EQ(spawnedAt, glm::vec3(0.0f, 0.0f, 8.0f)) << c.what;
        if (calls.find('c') != std::string::npos) EXPECT_TRUE(captured) << c.what;
    }
    // Test runs never capture the mouse.
    ShellState s;
    s.screen = kScreenEditor;
    s.testRun = true;
    bool captured = true;
    EditorRequestActions a;
    a.captureMouse = [&](bool on) { captured = on; };
    carryEditorRequests(s, false, true, a);
    EXPECT_FALSE(captured);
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
    e.savedModels = {"a", "b", "c", "d", "e", "f", "g"};
    bool test = false, back = false;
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
    EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 0);
}

TEST(VoxelEditorPanels, RowsSoundOnEnteringAndOnClicking) {
    HeadlessUi ui;
    Audio audio;
    std::vector<std::pair<Sfx, float>> played;
    audio.hook = [&](Sfx id, std::optional<glm::vec3>, float volume, bool) { played.emplace_back(id, volume); };
    VoxelEditor e;
    e.setAudio(&audio);
    bool test = false, back = false;
    auto frame = [&] { ui.frame(0.016f, [&] { e.drawUi(&test, &back); }); };
    // Over the first tool row (COLOCAR, the current tool): one hover sound however long it stays.
    ui.moveMouse(100.0f, 72.0f);
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].first, Sfx::ui_hover);
    EXPECT_FLOAT_EQ(played[0].second, 0.4f);
    EXPECT_EQ(e.hoveredWidget, 10);
    EXPECT_GT(e.widgetAnim[10], 0.3f);
    // A click on the current tool's row opens its panel, with the click sound.
    ui.setButton(true);
    frame();
    ui.setButton(false);
    frame();
    EXPECT_EQ(e.openPanel, 0);
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[1].first, Sfx::ui_click);
    EXPECT_FLOAT_EQ(played[1].second, 0.8f);
    // Leaving clears the hovered row; coming back sounds again.
    ui.mouseOff();
    frame();
    EXPECT_EQ(e.hoveredWidget, -1);
    ui.moveMouse(100.0f, 72.0f);
    frame();
    EXPECT_EQ(played.size(), 3u);
}
