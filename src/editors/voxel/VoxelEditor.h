// The voxel model editor: one prop built voxel by voxel on a floor grid, seen
// from an orbit camera under the game's own light, saved to the models folder
// and dropped into the game for a test.
//
// The editing rules (picking, strokes, brush and mirror, undo and redo, resize,
// hollow) need no window: `update` reads one `VoxelEditorInput` the shell fills
// from its input devices, so tests drive the editor with a record. `render`
// (voxel_editor_view.cpp) and `drawUi` (voxel_editor_panels.cpp) need GL and the
// UI library. The document itself is a `PropAsset`; files go through its own
// reader and writer, confined to the models folder.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "render/Mesh.h"
#include "voxel/MeshVertex.h"
#include "voxel/PropAsset.h"

class Renderer;
class Audio;
namespace ui {
struct Kit;
}

// One frame of the devices as the editor reads them. Keys are "went down this
// frame" (GLFW codes read through the shell's key latch); buttons are held or
// went down; the wheel is in notches, up positive.
struct VoxelEditorInput {
    float cursorX = 0.0f, cursorY = 0.0f;  // window pixels, origin top left
    int windowWidth = 0, windowHeight = 0;
    float mouseDx = 0.0f, mouseDy = 0.0f;  // cursor motion since the last frame, pixels
    float wheel = 0.0f;
    bool leftDown = false, leftPressed = false;
    bool rightDown = false, middleDown = false;
    bool uiWantsMouse = false, uiWantsKeyboard = false;
    bool ctrl = false;
    bool z = false, y = false, m = false, f5 = false;
    std::array<bool, 4> digit{};  // keys 1 to 4
};

// One undo or redo step: the grid's dimensions and every voxel.
struct VoxelSnapshot {
    int nx = 0, ny = 0, nz = 0;
    std::vector<Voxel> voxels;
    size_t bytes() const { return voxels.size() * sizeof(Voxel); }
};

enum VoxelTool { ToolPlace = 0, ToolRemove = 1, ToolPaint = 2, ToolEyedropper = 3 };

// One offered material: id, name shown, base colour, organic.
struct EditorMaterial {
    uint8_t id;
    const char* name;
    glm::vec3 colour;
};
// The 25 materials the material panel offers, in its order.
const std::array<EditorMaterial, 25>& editorMaterials();
// The 24 swatches of the colour panel.
const std::array<glm::vec3, 24>& editorPalette();

// Brush offsets on each axis for an edge of b voxels: [-(b-1)/2, b/2].
inline int brushLow(int b) { return -((b - 1) / 2); }
inline int brushHigh(int b) { return b / 2; }

class VoxelEditor {
public:
    static constexpr int kUndoSteps = 40;
    static constexpr size_t kDefaultUndoBudget = size_t(512) << 20;  // see undoBudget
    static constexpr int kMaxEditorSide = 128;
    static constexpr int kLastPanelTab = 7;  // the file panel

    // ---- document ------------------------------------------------------------
    PropAsset document;
    bool meshDirty = true;
    bool unsaved = false;

    // ---- GPU -----------------------------------------------------------------
    Mesh mesh;
    InstancedMesh overlay;
    std::vector<ModelInstance> overlayInstances;
    std::vector<MeshVertex> meshVertices;
    std::vector<uint32_t> meshIndices;

    // ---- camera --------------------------------------------------------------
    glm::vec3 target{0.0f};
    float yaw = 0.7f, pitch = 0.45f;
    float distance = 2.5f;
    glm::mat4 projection{1.0f};
    int viewportWidth = 1, viewportHeight = 1;

    // ---- tools ---------------------------------------------------------------
    int tool = ToolPlace;
    uint8_t material = 11;
    glm::vec3 colour{0.62f, 0.44f, 0.24f};
    int brushSize = 1;
    bool mirrorX = false;
    bool strokeActive = false;
    glm::ivec3 lastStrokeCell{-9999};
    bool hoverValid = false, hoverOnFloor = false;
    glm::ivec3 hoverCell{0};
    glm::ivec3 adjacentCell{0};

    // ---- history -------------------------------------------------------------
    std::vector<VoxelSnapshot> undoStack, redoStack;
    // Bytes of both stacks and the edited grid together; edits trim the oldest
    // undo steps to it, undo and redo leave that total unchanged.
    size_t undoBudget = kDefaultUndoBudget;

    // ---- files and panels ------------------------------------------------------
    std::string modelsDir;  // the shell's models folder; set before init
    std::vector<std::string> savedModels;
    std::array<char, 64> nameBuffer{};
    std::string statusText;
    float statusTimer = 0.0f;
    glm::ivec3 pendingSize{16, 16, 16};
    Audio* audio = nullptr;
    int openPanel = -1;  // -1 none, 0..3 tool panels, 4 material, 5 grid, 6 object, 7 file
    int lastTool = -1;
    int hoveredWidget = -1;
    int filePage = 0;
    float panelTime = 0.0f;
    std::array<float, 160> widgetAnim{};
    bool confirmClear = false;
    bool f5Request = false;  // F5 went down this frame, without Ctrl, while the UI did not take keys

    VoxelEditor();

    // Overlay buffers, the crate template and the model list. After the renderer.
    void init(Renderer& renderer);
    void setAudio(Audio* a) { audio = a; }
    // The model being edited, as it would be saved or dropped into the game.
    const PropAsset& model() const { return document; }
    void setModelsDir(const std::string& dir) { modelsDir = dir; }
    void close();

    // Takes the whole prop, empties the history and frames the camera on it;
    // returns the new camera distance.
    float setDocument(const PropAsset& prop);

    // One frame of input (camera, picking, strokes, keys); before render.
    void update(const VoxelEditorInput& in, float dt);
    void render(Renderer& renderer, int width, int height);
    // The panels; sets the two requests of the frame.
    void drawUi(bool* testInGame, bool* back);
    void refreshFiles();

    // ---- operations (the panels and tests call these) ---------------------------
    // A tab of the column: 0 to 3 takes that tool with its panel open, 4 to 7
    // opens that panel (material and colour, grid, object, file); the panel
    // shows fully open at once. Other values do nothing.
    void setTool(int tab);
    // Casts the cursor's ray (window pixels) into the grid and sets the hover fields.
    void pick(float cursorX, float cursorY, int windowWidth, int windowHeight);
    // Hover fields from a ray in metres (the editor's frame).
    void pickRay(const glm::vec3& origin, const glm::vec3& direction);
    void stroke(bool click);
    void applyBrush(const glm::ivec3& cell);
    void snapshot();
    void undo();
    void redo();
    void resize(int nx, int ny, int nz);
    void hollow();
    void clearAll();  // the confirmed "delete everything" (one undo step)
    glm::mat4 orbitView() const;
    glm::vec3 eye() const;
    size_t historyBytes() const;  // both stacks and the edited grid

    // ---- file panel actions ----------------------------------------------------
    // Saves the document under the cleaned name; false (and the message) on failure.
    bool saveAs(const std::string& typed);
    // Loads a saved model by name; false leaves the document as it was.
    bool loadModel(const std::string& name);
    int filePages() const;

private:
    void trimToBudget();
    void editCell(int x, int y, int z);
    void setStatus(const std::string& text);
    void addBox(const glm::vec3& centre, const glm::vec3& size, const glm::vec4& colour);
    void addWireBox(const glm::vec3& min, const glm::vec3& max, float thickness, const glm::vec4& colour);
    void buildOverlay();
    // Panels (voxel_editor_panels.cpp), laid out with the editors' widget kit
    // over the editor's hovered id, hover animations and sound.
    ui::Kit panelKit(float scale, float dt);
    void toolColumn(float scale, float displayHeight, float dt, bool* testInGame, bool* back);
    // The open side panel, measured then drawn; answers its width (0 when none is open).
    float sidePanel(float scale, float displayWidth, float displayHeight, float dt);
    void panelContent(ui::Kit& kit);
    void toolPanel(ui::Kit& kit);
    void materialPanel(ui::Kit& kit);
    void gridPanel(ui::Kit& kit);
    void objectPanel(ui::Kit& kit);
    void filePanel(ui::Kit& kit);
};

// ---- panel rules, as plain functions ------------------------------------------
// The typed name without the characters a file name cannot hold; "sin_nombre" when
// nothing is left.
std::string cleanModelName(const std::string& typed);
// Voxel edge one half-centimetre step up (+1) or down (-1), within 0.01..0.2 m.
float stepVoxelSize(float edge, int dir);
// x times 1.25 (up) or 0.8 (down), within lo..hi.
float stepScaled(float value, int dir, float lo, float hi);
// value moved by one step of `step` (snapped to a multiple of it), within lo..hi.
float stepSnapped(float value, int dir, float step, float lo, float hi);
// A grid side stepped by one, within 1..128 (a larger loaded side comes down to 128).
int stepGridSide(int side, int dir);
// Colour one brightness step darker (-1) or lighter (+1).
glm::vec3 stepBrightness(const glm::vec3& c, int dir);
// The mass "A mano" starts from: the automatic mass, at least 1 kg.
float handMassFor(const PropAsset& prop);
// Width of side panel `panel` (4 is the wider material and colour panel).
float voxelPanelWidth(int panel, float scale);
// Pages of the saved-model list (6 names each, at least 1).
int modelListPages(size_t count);
// The camera distance that frames a grid (the larger of 1.2 m and 3.2 half-diagonals).
float framingDistance(const VoxelModel& model);
