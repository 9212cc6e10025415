// The voxel editor without a window: brush, mirror, strokes, history, grid
// operations, picking and the camera framing.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "editors/voxel/VoxelEditor.h"

namespace {

// An editor on an empty n^3 grid of 0.05 m voxels.
VoxelEditor emptyEditor(int n = 16) {
    VoxelEditor e;
    PropAsset p;
    p.model.voxelSize = 0.05f;
    p.model.init(n, n, n);
    e.setDocument(p);
    return e;
}

void fillAll(VoxelModel& m, int x0, int y0, int z0, int x1, int y1, int z1) {
    for (int z = z0; z <= z1; ++z)
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) m.setVoxel(x, y, z, 13, glm::vec3(0.5f));
}

struct Box {
    glm::ivec3 lo{1000}, hi{-1000};
    int count = 0;
};
Box solidBox(const VoxelModel& m) {
    Box b;
    for (int z = 0; z < m.nz; ++z)
        for (int y = 0; y < m.ny; ++y)
            for (int x = 0; x < m.nx; ++x)
                if (m.solidAt(x, y, z)) {
                    b.lo = glm::min(b.lo, glm::ivec3(x, y, z));
                    b.hi = glm::max(b.hi, glm::ivec3(x, y, z));
                    ++b.count;
                }
    return b;
}

// A camera straight above the grid's centre (as steep as the orbit allows) and the
// cursor position over a cell's top face.
struct TopView {
    VoxelEditor& e;
    int w = 400, h = 400;
    explicit TopView(VoxelEditor& editor) : e(editor) {
        e.pitch = 1.45f;
        e.yaw = 0.0f;
        e.distance = 3.0f;
        e.target = glm::vec3(0.0f);
        e.projection = glm::perspective(0.95993f, 1.0f, 0.01f, 300.0f);
    }
    glm::vec2 cursorOver(int x, int y, int z) const {
        const VoxelModel& m = e.document.model;
        const float s = m.voxelSize;
        const glm::vec3 p((float(x) + 0.5f) * s - float(m.nx) * s * 0.5f, float(y + 1) * s,
                          (float(z) + 0.5f) * s - float(m.nz) * s * 0.5f);
        const glm::vec4 c = e.projection * e.orbitView() * glm::vec4(p, 1.0f);
        const glm::vec2 ndc = glm::vec2(c) / c.w;
        return glm::vec2((ndc.x + 1.0f) * 0.5f * float(w), (1.0f - ndc.y) * 0.5f * float(h));
    }
    VoxelEditorInput input(int x, int y, int z, bool down, bool pressed) const {
        VoxelEditorInput in;
        const glm::vec2 c = cursorOver(x, y, z);
        in.cursorX = c.x;
        in.cursorY = c.y;
        in.windowWidth = w;
        in.windowHeight = h;
        in.leftDown = down;
        in.leftPressed = pressed;
        return in;
    }
};

}  // namespace

TEST(VoxelEditorBrush, EdgeCoversTheCellsAroundTheClick) {
    struct Case {
        int size, lo, hi;
    };
    for (const Case c : {Case{1, 5, 5}, Case{2, 5, 6}, Case{3, 4, 6}, Case{4, 4, 7}, Case{5, 3, 7}}) {
        VoxelEditor e = emptyEditor();
        e.brushSize = c.size;
        e.applyBrush(glm::ivec3(5));
        const Box b = solidBox(e.document.model);
        EXPECT_EQ(b.lo, glm::ivec3(c.lo)) << "size " << c.size;
        EXPECT_EQ(b.hi, glm::ivec3(c.hi)) << "size " << c.size;
        EXPECT_EQ(b.count, c.size * c.size * c.size);
        EXPECT_TRUE(e.meshDirty && e.unsaved);
    }
}

TEST(VoxelEditorBrush, MirrorRepeatsAcrossTheMiddleAndEdgesStayInside) {
    VoxelEditor e = emptyEditor();
    e.mirrorX = true;
    e.applyBrush(glm::ivec3(3, 0, 4));
    const VoxelModel& m = e.document.model;
    EXPECT_TRUE(m.solidAt(3, 0, 4));
    EXPECT_TRUE(m.solidAt(12, 0, 4));
    EXPECT_EQ(m.countSolid(), 2);

    // A brush at the corner only edits cells inside the grid.
    VoxelEditor corner = emptyEditor();
    corner.brushSize = 5;
    corner.applyBrush(glm::ivec3(0));
    EXPECT_EQ(corner.document.model.countSolid(), 27);
}

TEST(VoxelEditorBrush, RemoveKeepsColourAndPaintOnlyTouchesSolidVoxels) {
    VoxelEditor e = emptyEditor(8);
    VoxelModel& m = e.document.model;
    m.setVoxel(2, 2, 2, 13, glm::vec3(0.5f));
    e.tool = ToolPaint;
    e.colour = glm::vec3(1.0f, 0.0f, 0.0f);
    e.brushSize = 3;
    e.applyBrush(glm::ivec3(2));
    EXPECT_EQ(m.countSolid(), 1);
    const Voxel& v = m.voxels[size_t(m.index(2, 2, 2))];
    EXPECT_EQ(v.material, 11);
    EXPECT_GE(v.r, 242);  // 255 within the 5 % jitter
    EXPECT_EQ(v.g, 0);
    e.tool = ToolRemove;
    e.applyBrush(glm::ivec3(2));
    EXPECT_EQ(m.countSolid(), 0);
    EXPECT_GE(m.voxels[size_t(m.index(2, 2, 2))].r, 242);
}

TEST(VoxelEditorStroke, RemoveDragIsOneStepWhilePlacingActsOnTheClickOnly) {
    VoxelEditor e = emptyEditor();
    fillAll(e.document.model, 4, 0, 8, 7, 0, 8);
    TopView view(e);
    e.tool = ToolRemove;
    e.update(view.input(4, 0, 8, true, true), 0.016f);
    for (int x = 5; x <= 7; ++x) e.update(view.input(x, 0, 8, true, false), 0.016f);
    e.update(view.input(7, 0, 8, false, false), 0.016f);
    EXPECT_EQ(e.document.model.countSolid(), 0);
    EXPECT_EQ(e.undoStack.size(), 1u);
    EXPECT_FALSE(e.strokeActive);
    e.undo();
    EXPECT_EQ(e.document.model.countSolid(), 4);

    // Placing on the floor: the click places one voxel, the drag adds nothing.
    VoxelEditor p = emptyEditor();
    TopView pv(p);
    p.update(pv.input(3, -1, 3, true, true), 0.016f);
    EXPECT_TRUE(p.hoverOnFloor);
    for (int x = 4; x <= 6; ++x) p.update(pv.input(x, -1, 3, true, false), 0.016f);
    EXPECT_EQ(p.document.model.countSolid(), 1);
    EXPECT_TRUE(p.document.model.solidAt(3, 0, 3));
    EXPECT_EQ(p.undoStack.size(), 1u);

    // A second click on top of that voxel places on its upper face.
    p.update(pv.input(3, -1, 3, false, false), 0.016f);
    p.update(pv.input(3, 0, 3, true, true), 0.016f);
    EXPECT_TRUE(p.document.model.solidAt(3, 1, 3));
}

TEST(VoxelEditorStroke, EyedropperReadsTheVoxelAndGoesBackToPlacing) {
    VoxelEditor e = emptyEditor();
    VoxelModel& m = e.document.model;
    m.voxels[size_t(m.index(6, 0, 6))] = Voxel{13, 140, 140, 135};
    TopView view(e);
    e.setTool(ToolEyedropper);
    e.update(view.input(6, 0, 6, true, true), 0.016f);
    EXPECT_EQ(e.material, 13);
    EXPECT_NEAR(e.colour.r, 0.549f, 0.001f);
    EXPECT_NEAR(e.colour.g, 0.549f, 0.001f);
    EXPECT_NEAR(e.colour.b, 0.529f, 0.001f);
    EXPECT_EQ(e.tool, ToolPlace);
    EXPECT_TRUE(e.undoStack.empty());  // the eyedropper records no step
}

TEST(VoxelEditorInput, KeysChooseToolsMirrorAndHistoryUnlessTheUiTakesThem) {
    VoxelEditor e = emptyEditor();
    e.applyBrush(glm::ivec3(0));
    e.snapshot();
    e.applyBrush(glm::ivec3(5));
    VoxelEditorInput in;
    in.digit[2] = true;
    in.m = true;
    e.update(in, 0.016f);
    EXPECT_EQ(e.tool, ToolPaint);
    EXPECT_TRUE(e.mirrorX);

    // Ctrl+Z undoes and reads no other key.
    in.ctrl = true;
    in.z = true;
    in.digit = {true, false, false, false};
    e.update(in, 0.016f);
    EXPECT_EQ(e.tool, ToolPaint);
    EXPECT_TRUE(e.mirrorX);
    EXPECT_EQ(e.document.model.countSolid(), 1);
    in.z = false;
    in.y = true;
    in.f5 = true;  // Ctrl+F5 is not the test in the game
    e.update(in, 0.016f);
    EXPECT_EQ(e.document.model.countSolid(), 2);
    EXPECT_FALSE(e.f5Request);
    VoxelEditorInput f5;
    f5.f5 = true;
    e.update(f5, 0.016f);
    EXPECT_TRUE(e.f5Request);
    e.f5Request = false;

    // Keys are the UI's while it takes the keyboard.
    VoxelEditorInput typing;
    typing.uiWantsKeyboard = true;
    typing.digit[0] = true;
    typing.f5 = true;
    e.update(typing, 0.016f);
    EXPECT_EQ(e.tool, ToolPaint);
    EXPECT_FALSE(e.f5Request);
}

TEST(VoxelEditorInput, ClicksOverAPanelDoNothing) {
    VoxelEditor e = emptyEditor();
    TopView view(e);
    VoxelEditorInput in = view.input(3, -1, 3, true, true);
    in.uiWantsMouse = true;
    e.update(in, 0.016f);
    EXPECT_FALSE(e.hoverValid);
    EXPECT_EQ(e.document.model.countSolid(), 0);
    EXPECT_TRUE(e.undoStack.empty());
}

// A tab of the column: the four tools open their own panel with the tool in the
// hand, the four sections only their panel; either shows fully open at once.
// The number keys only change the tool.
TEST(VoxelEditorTool, TabsOpenTheirPanelAndTheKeysOnlyChangeTheTool) {
    struct Case {
        int tab;
        int tool, panel;  // afterwards, from the paint tool with no panel open
        bool opens;
    } const cases[] = {
        {0, ToolPlace, 0, true},     {1, ToolRemove, 1, true},  {2, ToolPaint, 2, true},
        {3, ToolEyedropper, 3, true}, {4, ToolPaint, 4, true},   {5, ToolPaint, 5, true},
        {6, ToolPaint, 6, true},     {7, ToolPaint, 7, true},   {-2, ToolPaint, -1, false},
        {-1, ToolPaint, -1, false},  {8, ToolPaint, -1, false}, {9, ToolPaint, -1, false},
    };
    for (const Case& c : cases) {
        VoxelEditor e = emptyEditor(4);
        e.tool = e.lastTool = ToolPaint;
        e.confirmClear = true;
        e.setTool(c.tab);
        EXPECT_EQ(e.tool, c.tool) << c.tab;
        EXPECT_EQ(e.openPanel, c.panel) << c.tab;
        EXPECT_EQ(e.panelTime, c.opens ? 1.0f : 0.0f) << c.tab;
        EXPECT_EQ(e.confirmClear, !c.opens) << "a pending clear is forgotten by a new panel: " << c.tab;
    }

    VoxelEditor e = emptyEditor(4);
    VoxelEditorInput key;
    key.digit[1] = true;
    e.update(key, 0.016f);
    EXPECT_EQ(e.tool, ToolRemove);
    EXPECT_EQ(e.openPanel, -1) << "a key opens no panel";
}

TEST(VoxelEditorHistory, FortyStepsAndUndoAfterRedoGivesTheSameGrid) {
    VoxelEditor e = emptyEditor(8);
    std::vector<Voxel> first;
    for (int i = 0; i < 41; ++i) {
        if (i == 1) first = e.document.model.voxels;  // the grid the second step keeps
        e.snapshot();
        e.applyBrush(glm::ivec3(i % 8, (i / 8) % 8, 0));
    }
    EXPECT_EQ(e.undoStack.size(), 40u);
    EXPECT_EQ(e.undoStack.front().voxels, first);
    const std::vector<Voxel> now = e.document.model.voxels;
    e.undo();
    const std::vector<Voxel> undone = e.document.model.voxels;
    e.redo();
    EXPECT_EQ(e.document.model.voxels, now);
    e.undo();
    EXPECT_EQ(e.document.model.voxels, undone);
    // A new edit empties the redo stack; undo and redo on empty stacks do nothing.
    e.snapshot();
    EXPECT_TRUE(e.redoStack.empty());
    VoxelEditor fresh = emptyEditor(4);
    fresh.undo();
    fresh.redo();
    EXPECT_EQ(fresh.document.model.nx, 4);
}

TEST(VoxelEditorHistory, ByteBudgetDropsTheOldestStepsOfALargeModel) {
    VoxelEditor e = emptyEditor(64);  // 1 MiB a grid
    e.undoBudget = size_t(3) << 20;   // the edited grid and two steps
    for (int i = 0; i < 10; ++i) {
        e.snapshot();
        e.applyBrush(glm::ivec3(i, 0, 0));
    }
    EXPECT_EQ(e.undoStack.size(), 2u);
    EXPECT_LE(e.historyBytes(), e.undoBudget);
    // The steps kept are the newest: undoing both leaves the first eight voxels.
    while (!e.undoStack.empty()) e.undo();
    EXPECT_EQ(e.document.model.countSolid(), 8);
    EXPECT_EQ(e.redoStack.size(), 2u) << "undo drops no step";
    EXPECT_LE(e.historyBytes(), e.undoBudget);
}

TEST(VoxelEditorHistory, UndoAndRedoAcrossResizesKeepEveryStepWithinTheBudget) {
    // Small steps, then a grid eight times larger: undoing puts the large grid
    // on the redo stack, which must cost no step and no memory past the budget.
    VoxelEditor e = emptyEditor(32);  // 128 KiB a grid
    e.undoBudget = size_t(2.4 * double(1 << 20));
    for (int i = 0; i < 4; ++i) {
        e.snapshot();
        e.applyBrush(glm::ivec3(i, 0, 0));
    }
    e.resize(64, 64, 64);  // 1 MiB
    e.snapshot();
    e.applyBrush(glm::ivec3(40, 0, 40));
    // The large grid and its step (2 MiB) leave room for three small steps of five.
    const size_t steps = e.undoStack.size();
    ASSERT_EQ(steps, 4u);
    const std::vector<Voxel> last = e.document.model.voxels;
    std::vector<int> solidSeen;
    for (int round = 0; round < 2; ++round) {
        while (!e.undoStack.empty()) {
            e.undo();
            EXPECT_EQ(e.undoStack.size() + e.redoStack.size(), steps);
            EXPECT_LE(e.historyBytes(), e.undoBudget);
            if (round == 0) solidSeen.push_back(e.document.model.countSolid());
        }
        while (!e.redoStack.empty()) {
            e.redo();
            EXPECT_EQ(e.undoStack.size() + e.redoStack.size(), steps);
            EXPECT_LE(e.historyBytes(), e.undoBudget);
        }
        EXPECT_EQ(e.document.model.voxels, last) << "round " << round;
    }
    EXPECT_EQ(e.document.model.nx, 64);
    ASSERT_FALSE(solidSeen.empty());
    EXPECT_EQ(solidSeen.back(), 2) << "the oldest kept step is the grid before the third edit";
}

TEST(VoxelEditorGrid, ResizeKeepsTheModelCentredOnItsBase) {
    struct Case {
        int newX, shift;
    };
    for (const Case c : {Case{17, 0}, Case{20, 2}, Case{8, -4}}) {
        VoxelEditor e = emptyEditor();
        VoxelModel& m = e.document.model;
        m.voxels[size_t(m.index(5, 3, 5))] = Voxel{12, 1, 2, 3};
        m.voxels[size_t(m.index(15, 0, 15))] = Voxel{12, 1, 2, 3};
        e.resize(c.newX, 16, c.newX);
        const VoxelModel& r = e.document.model;
        ASSERT_EQ(r.nx, c.newX);
        const int x = 5 + c.shift;
        ASSERT_TRUE(r.inside(x, 3, x));
        EXPECT_EQ(r.voxels[size_t(r.index(x, 3, x))], (Voxel{12, 1, 2, 3})) << c.newX;
        EXPECT_EQ(r.countSolid(), c.newX == 8 ? 1 : 2) << c.newX;  // 8 loses the far corner
        EXPECT_FLOAT_EQ(r.voxelSize, 0.05f);
        EXPECT_EQ(e.undoStack.size(), 1u);
    }
    VoxelEditor clamp = emptyEditor(4);
    clamp.resize(0, 500, 3);
    EXPECT_EQ(glm::ivec3(clamp.document.model.nx, clamp.document.model.ny, clamp.document.model.nz),
              glm::ivec3(1, 128, 3));
}

TEST(VoxelEditorGrid, HollowKeepsAShellTwoVoxelsThick) {
    VoxelEditor five = emptyEditor(5);
    fillAll(five.document.model, 0, 0, 0, 4, 4, 4);
    five.hollow();
    EXPECT_EQ(five.document.model.countSolid(), 124);
    EXPECT_FALSE(five.document.model.solidAt(2, 2, 2));

    VoxelEditor four = emptyEditor(4);
    fillAll(four.document.model, 0, 0, 0, 3, 3, 3);
    four.hollow();
    EXPECT_EQ(four.document.model.countSolid(), 64);

    // A 7^3 block inside a 9^3 grid empties its 3^3 core.
    VoxelEditor seven = emptyEditor(9);
    fillAll(seven.document.model, 1, 1, 1, 7, 7, 7);
    seven.hollow();
    EXPECT_EQ(seven.document.model.countSolid(), 343 - 27);
    EXPECT_EQ(seven.undoStack.size(), 1u);
}

TEST(VoxelEditorCamera, DocumentFramesTheCameraAndEmptiesHistory) {
    VoxelEditor e;
    e.snapshot();
    e.yaw = 1.0f;
    const float d = e.setDocument(propFromTemplate(PropTemplateCrate, 16));
    EXPECT_NEAR(d, 2.217f, 0.001f);
    EXPECT_NEAR(e.target.y, 0.4f, 1e-5f);
    EXPECT_TRUE(e.undoStack.empty());
    EXPECT_FALSE(e.unsaved);
    EXPECT_FLOAT_EQ(e.yaw, 1.0f);
    EXPECT_EQ(e.pendingSize, glm::ivec3(16));
    EXPECT_STREQ(e.nameBuffer.data(), "caja");

    VoxelModel tiny;
    tiny.voxelSize = 0.01f;
    tiny.init(2, 2, 2);
    EXPECT_FLOAT_EQ(framingDistance(tiny), 1.2f);
}

TEST(VoxelEditorPick, NearestFacePlaneWinsWithTiesToTheEarlierFace) {
    // Half-metre voxels keep every coordinate exact; the grid spans -1..1 m on x and z.
    PropAsset p;
    p.model.voxelSize = 0.5f;
    p.model.init(4, 4, 4);
    p.model.setVoxel(1, 1, 1, 13, glm::vec3(0.5f));
    VoxelEditor e;
    e.setDocument(p);
    auto world = [](float gx, float gy, float gz) { return glm::vec3(gx * 0.5f - 1.0f, gy * 0.5f, gz * 0.5f - 1.0f); };
    struct Case {
        glm::vec3 originGrid, dir;
        glm::ivec3 adjacent;
    };
    const Case cases[] = {
        {{1.5f, 9.0f, 1.5f}, {0, -1, 0}, {1, 2, 1}},   // from above: the upper y face
        {{-5.0f, 1.5f, 1.5f}, {1, 0, 0}, {0, 1, 1}},   // from -x: the lower x face
        {{1.5f, 1.5f, 9.0f}, {0, 0, -1}, {1, 1, 2}},   // from +z: the upper z face
        {{1.5f, 0.0f, 1.5f}, glm::normalize(glm::vec3(0.0f, 1.0f, 0.0001f)), {1, 0, 1}},  // from below
        // Down onto the edge of the lower x face and the upper y face: x comes first.
        {{1.0f, 9.0f, 1.5f}, {0, -1, 0}, {0, 1, 1}},
        // Down onto the corner of the lower x and lower z faces: x before z.
        {{1.0f, 9.0f, 1.0f}, {0, -1, 0}, {0, 1, 1}},
        // Down onto the edge of the upper y face and the lower z face, and sideways onto
        // the edge of the lower x face and the lower z face.
        {{1.5f, 9.0f, 1.0f}, {0, -1, 0}, {1, 2, 1}},
        {{-5.0f, 1.5f, 1.0f}, {1, 0, 0}, {0, 1, 1}},
    };
    for (const Case& c : cases) {
        e.pickRay(world(c.originGrid.x, c.originGrid.y, c.originGrid.z), c.dir);
        ASSERT_TRUE(e.hoverValid);
        EXPECT_FALSE(e.hoverOnFloor);
        EXPECT_EQ(e.hoverCell, glm::ivec3(1, 1, 1));
        EXPECT_EQ(e.adjacentCell, c.adjacent) << c.originGrid.x << "," << c.originGrid.y << "," << c.originGrid.z;
    }
}

TEST(VoxelEditorPick, MissingTheModelHitsTheFloorInsideTheGridOnly) {
    VoxelEditor e = emptyEditor(4);
    e.pickRay(glm::vec3(0.07f, 1.0f, -0.03f), glm::vec3(0, -1, 0));
    EXPECT_TRUE(e.hoverValid && e.hoverOnFloor);
    EXPECT_EQ(e.hoverCell, glm::ivec3(3, 0, 1));
    EXPECT_EQ(e.adjacentCell, e.hoverCell);
    e.pickRay(glm::vec3(0.3f, 1.0f, 0.0f), glm::vec3(0, -1, 0));
    EXPECT_FALSE(e.hoverValid);
    e.pickRay(glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0, 1, 0));  // pointing up
    EXPECT_FALSE(e.hoverValid);

    // Through the projection: a fixed camera above the centre sees cell (3, 0, 1) where it is drawn.
    TopView view(e);
    const glm::vec2 c = view.cursorOver(3, -1, 1);
    e.pick(c.x, c.y, view.w, view.h);
    EXPECT_TRUE(e.hoverOnFloor);
    EXPECT_EQ(e.hoverCell, glm::ivec3(3, 0, 1));
    e.pick(c.x, c.y, 0, 0);
    EXPECT_FALSE(e.hoverValid);
}
