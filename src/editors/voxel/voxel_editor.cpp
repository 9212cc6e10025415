// The voxel editor's editing rules: document, camera, picking, strokes, brush,
// history, resize and hollow. No GL and no window here.
#include "editors/voxel/VoxelEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "voxel/FxRandom.h"

// Turns cursor and key input into edits on the one voxel grid held in document. update runs a
// frame in order: camera moves, then pick finds hoverCell and adjacentCell, then a press takes a
// snapshot and stroke sends the cell through applyBrush to editCell. History holds whole copies of
// the grid, so a snapshot has to come before the change it protects; undo and redo then trade
// grids between the model and two stacks. Code that alters cells raises meshDirty.
const std::array<EditorMaterial, 25>& editorMaterials() {
    // The row order is the cell order in the material panel, which picks by index and stores the
    // id. That panel sizes its name and swatch arrays at 25 by hand, so a longer list means
    // growing those too.
    static const std::array<EditorMaterial, 25> list = {{
        {11, "Madera", {0.62f, 0.44f, 0.24f}},   {12, "Metal", {0.35f, 0.36f, 0.40f}},
        {13, "Piedra", {0.55f, 0.55f, 0.53f}},   {18, "Concreto", {0.55f, 0.55f, 0.52f}},
        {19, "Ladrillo", {0.58f, 0.26f, 0.18f}}, {20, "Yeso", {0.85f, 0.84f, 0.80f}},
        {21, "Baldosa", {0.35f, 0.33f, 0.30f}},  {27, "Vidrio", {0.72f, 0.86f, 0.95f}},
        {14, "Cesped", {0.30f, 0.52f, 0.20f}},   {15, "Tierra", {0.44f, 0.31f, 0.19f}},
        {28, "Arena", {0.78f, 0.66f, 0.45f}},    {29, "Asfalto", {0.16f, 0.16f, 0.17f}},
        {23, "Hojas", {0.22f, 0.45f, 0.16f}},    {16, "Mineral", {0.62f, 0.25f, 0.90f}},
        {8, "Tela", {0.20f, 0.30f, 0.60f}},      {9, "Pelo", {0.28f, 0.18f, 0.10f}},
        {1, "Piel", {0.87f, 0.66f, 0.50f}},      {2, "Carne", {0.70f, 0.10f, 0.10f}},
        {3, "Hueso", {0.93f, 0.90f, 0.80f}},     {4, "Cerebro", {0.90f, 0.60f, 0.62f}},
        {5, "Organo", {0.86f, 0.45f, 0.50f}},    {6, "Corazon", {0.50f, 0.04f, 0.07f}},
        {7, "Tripas", {0.85f, 0.52f, 0.46f}},    {10, "Ojo", {0.95f, 0.95f, 0.95f}},
        {26, "Pus", {0.62f, 0.68f, 0.18f}},
    }};
    return list;
}

const std::array<glm::vec3, 24>& editorPalette() {
    // paletteGrid puts eight swatches on a row, so two source lines here make one row on screen.
    static const std::array<glm::vec3, 24> palette = {{
        {0.62f, 0.44f, 0.24f}, {0.42f, 0.28f, 0.14f}, {0.28f, 0.18f, 0.10f}, {0.78f, 0.62f, 0.40f},
        {0.55f, 0.55f, 0.53f}, {0.35f, 0.36f, 0.40f}, {0.20f, 0.21f, 0.23f}, {0.75f, 0.76f, 0.78f},
        {0.78f, 0.10f, 0.07f}, {0.50f, 0.05f, 0.05f}, {0.95f, 0.45f, 0.10f}, {0.95f, 0.78f, 0.10f},
        {0.20f, 0.55f, 0.22f}, {0.12f, 0.32f, 0.14f}, {0.55f, 0.70f, 0.20f}, {0.20f, 0.60f, 0.60f},
        {0.20f, 0.30f, 0.60f}, {0.35f, 0.55f, 0.90f}, {0.45f, 0.22f, 0.60f}, {0.85f, 0.40f, 0.65f},
        {0.87f, 0.66f, 0.50f}, {0.55f, 0.38f, 0.26f}, {0.95f, 0.95f, 0.95f}, {0.10f, 0.10f, 0.11f},
    }};
    return palette;
}

float framingDistance(const VoxelModel& m) {
    // Half the grid's diagonal sets the distance. A 16-cube at 0.05 m has half sides of 0.4 and a
    // half diagonal of 0.693, giving about 2.22; a 4-cube would give 0.55 and is held at 1.2.
    const glm::vec3 half = glm::vec3(float(m.nx), float(m.ny), float(m.nz)) * (m.voxelSize * 0.5f);
    return std::max(1.2f, 3.2f * glm::length(half));
}

VoxelEditor::VoxelEditor() {
    std::strncpy(nameBuffer.data(), "nuevo", nameBuffer.size() - 1);
}

float VoxelEditor::setDocument(const PropAsset& prop) {
    document = prop;
    // strncpy writes no terminator when the name fills the whole count, so the zeroed last byte is
    // what ends a long name.
    nameBuffer.fill('\0');
    std::strncpy(nameBuffer.data(), prop.name.c_str(), nameBuffer.size() - 1);
    // The stored grids belong to the previous document; undoing into them would put its voxels
    // under the new name and properties.
    undoStack.clear();
    redoStack.clear();
    meshDirty = true;
    unsaved = false;
    const VoxelModel& m = document.model;
    // The grid is centred on x and z but stands on y = 0, so its middle is at half its height.
    target = glm::vec3(0.0f, float(m.ny) * m.voxelSize * 0.5f, 0.0f);
    distance = framingDistance(m);
    // Keeps the grid panel's wanted size equal to the real one, which leaves its apply button
    // disabled until a side is stepped.
    pendingSize = glm::ivec3(m.nx, m.ny, m.nz);
    return distance;
}

void VoxelEditor::refreshFiles() {
    if (modelsDir.empty()) savedModels.clear();
    else savedModels = listPropModels(modelsDir);
}

// A tab shows its panel already slid in: a script's picture taken next frame
// sees it whole. A tool's tab is also the tool in the hand.
void VoxelEditor::setTool(int tab) {
    if (tab < ToolPlace || tab > kLastPanelTab) return;
    if (tab <= ToolEyedropper) {
        tool = tab;
        // Keeping lastTool in step stops drawUi from taking this for a tool change made by a key.
        lastTool = tab;
    }
    openPanel = tab;
    confirmClear = false;
    panelTime = 1.0f;
}

// ---------------------------------------------------------------------------
// Camera and picking
// ---------------------------------------------------------------------------

glm::vec3 VoxelEditor::eye() const {
    // With yaw and pitch at zero the eye sits distance away along +z; a positive yaw swings it
    // toward +x and a positive pitch lifts it.
    return target + distance * glm::vec3(std::sin(yaw) * std::cos(pitch), std::sin(pitch),
                                         std::cos(yaw) * std::cos(pitch));
}

// The fixed up vector works only while the view is not vertical, which the pitch clamp in update
// ensures.
glm::mat4 VoxelEditor::orbitView() const { return glm::lookAt(eye(), target, glm::vec3(0.0f, 1.0f, 0.0f)); }

void VoxelEditor::pick(float cx, float cy, int width, int height) {
    // Cleared first, so each early return below leaves nothing hovered.
    hoverValid = hoverOnFloor = false;
    hoverCell = adjacentCell = glm::ivec3(0);
    if (width < 1 || height < 1) return;
    const glm::mat4 inv = glm::inverse(projection * orbitView());
    const float nx = 2.0f * cx / float(width) - 1.0f;
    // Window y grows downward and clip y upward, hence the flip: cy = 0 gives 1, the top edge, and
    // cy = height gives -1.
    const float ny = 1.0f - 2.0f * cy / float(height);
    glm::vec4 a = inv * glm::vec4(nx, ny, -1.0f, 1.0f);
    glm::vec4 b = inv * glm::vec4(nx, ny, 1.0f, 1.0f);
    if (std::fabs(a.w) < 1e-12f || std::fabs(b.w) < 1e-12f) return;
    const glm::vec3 nearP = glm::vec3(a) / a.w, farP = glm::vec3(b) / b.w;
    const glm::vec3 d = farP - nearP;
    const float len = glm::length(d);
    // Written as a negated comparison so that a NaN length is turned away too.
    if (!(len > 0.0f) || !std::isfinite(len)) return;
    pickRay(nearP, d / len);
}

void VoxelEditor::pickRay(const glm::vec3& origin, const glm::vec3& dir) {
    hoverValid = hoverOnFloor = false;
    hoverCell = adjacentCell = glm::ivec3(0);
    const VoxelModel& m = document.model;
    const float s = m.voxelSize;
    if (!(s > 0.0f)) return;
    // Moves the ray into grid units, where cell (0,0,0) starts at the origin. For nx = 16 and s =
    // 0.05, a world x of 0 becomes (0 + 0.4) / 0.05 = 8. Voxels are cubes, so the direction needs
    // no scaling.
    const glm::vec3 g((origin.x + float(m.nx) * s * 0.5f) / s, origin.y / s, (origin.z + float(m.nz) * s * 0.5f) / s);
    glm::ivec3 cell;
    float t = 0.0f;
    if (m.raycast(g, dir, 100000.0f, cell, t)) {
        // The raycast gives a cell and a distance but no face, so the face is found from the hit
        // point. For cell (3,0,5) and p = (4.0, 0.5, 5.5), the plane x = 4 is at distance 0, so
        // adjacentCell becomes (4,0,5).
        const glm::vec3 p = g + t * dir;
        // The face whose plane lies nearest the hit point; ties keep the earlier face.
        int bestAxis = 0, bestSide = -1;
        float best = 1e30f;
        for (int axis = 0; axis < 3; ++axis) {
            for (int side = 0; side < 2; ++side) {
                const float plane = float(cell[axis] + side);
                const float dist = std::fabs(p[axis] - plane);
                if (dist < best) {
                    best = dist;
                    bestAxis = axis;
                    bestSide = side == 0 ? -1 : 1;
                }
            }
        }
        hoverValid = true;
        hoverCell = cell;
        adjacentCell = cell;
        adjacentCell[bestAxis] += bestSide;
        return;
    }
    // With no voxel hit, a ray going down may still meet the floor plane y = 0, which lets the
    // first voxels go into an empty grid. From g.y = 10 with dir.y = -0.5 the floor is at tf = 20.
    if (dir.y < -0.0001f && m.ny >= 1) {
        const float tf = -g.y / dir.y;
        if (tf < 0.0f) return;
        const float fx = g.x + tf * dir.x, fz = g.z + tf * dir.z;
        // The upper bounds are exclusive, so the floored values below are valid cell indices.
        if (!(fx >= 0.0f && fz >= 0.0f && fx < float(m.nx) && fz < float(m.nz))) return;
        const glm::ivec3 c(int(std::floor(fx)), 0, int(std::floor(fz)));
        hoverValid = hoverOnFloor = true;
        hoverCell = adjacentCell = c;
    }
}

// ---------------------------------------------------------------------------
// Strokes and the brush
// ---------------------------------------------------------------------------

void VoxelEditor::stroke(bool click) {
    if (!hoverValid) return;
    const VoxelModel& m = document.model;
    switch (tool) {
        case ToolPlace:
            // A hit on a border face puts adjacentCell one step outside the grid, hence the test.
            if (click && m.inside(adjacentCell.x, adjacentCell.y, adjacentCell.z)) applyBrush(adjacentCell);
            break;
        case ToolRemove:
        case ToolPaint:
            if (hoverOnFloor) return;
            // Without this, holding the paint tool still would draw a new colour jitter each
            // frame.
            if (!click && hoverCell == lastStrokeCell) return;
            applyBrush(hoverCell);
            lastStrokeCell = hoverCell;
            break;
        case ToolEyedropper: {
            if (hoverOnFloor || !m.inside(hoverCell.x, hoverCell.y, hoverCell.z)) return;
            const Voxel& v = m.voxels[size_t(m.index(hoverCell.x, hoverCell.y, hoverCell.z))];
            material = v.material;
            colour = glm::vec3(v.r, v.g, v.b) / 255.0f;
            // Goes back to placing so the next click uses the copied material; drawUi sees the
            // change and switches an open tool panel.
            tool = ToolPlace;
            break;
        }
        default: break;
    }
}

void VoxelEditor::editCell(int x, int y, int z) {
    VoxelModel& m = document.model;
    // Lets a brush overhang the border: the cells outside are skipped.
    if (!m.inside(x, y, z)) return;
    Voxel& v = m.voxels[size_t(m.index(x, y, z))];
    // Colour jitter only changes looks: it draws from the looks-only source.
    auto jittered = [&] {
        // One factor for the three channels keeps the hue: a draw of 0 gives 0.95, 0.5 leaves the
        // colour as it is, 1 gives 1.05.
        const float j = 1.0f + (rngFloat(fxRng()) * 0.1f - 0.05f);
        return colour * j;
    };
    switch (tool) {
        case ToolPlace:
            // Filled cells keep their material and colour when a wide brush overlaps them.
            if (!v.solid()) m.setVoxel(x, y, z, material, jittered());
            break;
        case ToolRemove: v.material = 0; break;
        case ToolPaint:
            if (v.solid()) m.setVoxel(x, y, z, material, jittered());
            break;
        default: break;
    }
}

// Takes no snapshot itself: update takes one at the press, so a whole drag is undone in one step.
void VoxelEditor::applyBrush(const glm::ivec3& cell) {
    if (tool == ToolEyedropper) return;
    const int b = std::clamp(brushSize, 1, 5);
    const int nx = document.model.nx;
    for (int dz = brushLow(b); dz <= brushHigh(b); ++dz)
        for (int dy = brushLow(b); dy <= brushHigh(b); ++dy)
            for (int dx = brushLow(b); dx <= brushHigh(b); ++dx) {
                const int x = cell.x + dx, y = cell.y + dy, z = cell.z + dz;
                editCell(x, y, z);
                // Reflects across the middle of x: with nx = 16, column 3 pairs with 12. With an
                // odd nx = 15, column 7 pairs with itself and is edited twice.
                if (mirrorX) editCell(nx - 1 - x, y, z);
            }
    meshDirty = unsaved = true;
}

// ---------------------------------------------------------------------------
// History: at most 40 undo steps, and a byte budget over the whole history
// ---------------------------------------------------------------------------
//
// The budget counts both stacks and the grid being edited. Undo and redo only
// move grids between the model and a stack (one out, one in), so they leave
// that total as it was and trim nothing: every step the player sees stays
// reachable. Only edits grow it, and they trim the oldest undo steps.

size_t VoxelEditor::historyBytes() const {
    size_t total = document.model.voxels.size() * sizeof(Voxel);
    for (const VoxelSnapshot& s : undoStack) total += s.bytes();
    for (const VoxelSnapshot& s : redoStack) total += s.bytes();
    return total;
}

namespace {
// The voxel edge length is not part of a snapshot, so undo brings back cells and grid sides but
// not voxelSize.
VoxelSnapshot takeSnapshot(const VoxelModel& m) {
    VoxelSnapshot s;
    s.nx = m.nx;
    s.ny = m.ny;
    s.nz = m.nz;
    s.voxels = m.voxels;
    return s;
}
void restoreSnapshot(VoxelModel& m, VoxelSnapshot&& s) {
    m.nx = s.nx;
    m.ny = s.ny;
    m.nz = s.nz;
    m.voxels = std::move(s.voxels);
}
}  // namespace

void VoxelEditor::trimToBudget() {
    // Edits empty the redo stack first, so the oldest steps are the undo stack's bottom.
    size_t total = historyBytes();
    // Stops when the undo stack runs out, even if still over budget. With a budget of 100, a total
    // of 130 and steps of 20, two steps go and 90 remains.
    while (total > undoBudget && !undoStack.empty()) {
        total -= undoStack.front().bytes();
        undoStack.erase(undoStack.begin());
    }
}

void VoxelEditor::snapshot() {
    // The redo grids follow from a state that is about to change, so they no longer apply.
    redoStack.clear();
    undoStack.push_back(takeSnapshot(document.model));
    // Each call pushes one entry, so dropping one is enough to stay within the limit.
    if (int(undoStack.size()) > kUndoSteps) undoStack.erase(undoStack.begin());
    trimToBudget();
    // resize, hollow and clearAll rely on this for the unsaved mark; they raise only meshDirty
    // themselves.
    unsaved = true;
}

void VoxelEditor::undo() {
    if (undoStack.empty()) return;
    VoxelSnapshot last = std::move(undoStack.back());
    undoStack.pop_back();
    // The current grid has to be stored before the restore overwrites it, or redo would have
    // nothing to return to.
    redoStack.push_back(takeSnapshot(document.model));
    restoreSnapshot(document.model, std::move(last));
    meshDirty = true;
}

void VoxelEditor::redo() {
    if (redoStack.empty()) return;
    VoxelSnapshot next = std::move(redoStack.back());
    redoStack.pop_back();
    // Pushes directly instead of calling snapshot, which would clear the remaining redo steps.
    undoStack.push_back(takeSnapshot(document.model));
    restoreSnapshot(document.model, std::move(next));
    meshDirty = true;
}

// ---------------------------------------------------------------------------
// Grid operations
// ---------------------------------------------------------------------------

void VoxelEditor::resize(int nx, int ny, int nz) {
    snapshot();
    VoxelModel& old = document.model;
    VoxelModel grid;
    grid.voxelSize = old.voxelSize;
    grid.init(std::clamp(nx, 1, kMaxEditorSide), std::clamp(ny, 1, kMaxEditorSide), std::clamp(nz, 1, kMaxEditorSide));
    // Keeps the contents centred on x and z, while y stays on the floor. From 8 to 12 the shift is
    // 2; from 8 to 11 it truncates to 1, leaving one empty column before and two after; from 12 to
    // 8 it is -2 and the outer columns are dropped.
    const int sx = (grid.nx - old.nx) / 2, sz = (grid.nz - old.nz) / 2;
    for (int z = 0; z < old.nz; ++z)
        for (int y = 0; y < old.ny; ++y)
            for (int x = 0; x < old.nx; ++x) {
                const int tx = x + sx, tz = z + sz;
                if (!grid.inside(tx, y, tz)) continue;
                grid.voxels[size_t(grid.index(tx, y, tz))] = old.voxels[size_t(old.index(x, y, z))];
            }
    document.model = std::move(grid);
    trimToBudget();  // a larger grid is part of what the history holds
    meshDirty = true;
}

void VoxelEditor::hollow() {
    snapshot();
    // Neighbours are read from a copy, because cells emptied earlier in the loop would make the
    // ones behind them look exposed.
    const VoxelModel before = document.model;
    VoxelModel& m = document.model;
    for (int z = 0; z < m.nz; ++z)
        for (int y = 0; y < m.ny; ++y)
            for (int x = 0; x < m.nx; ++x) {
                if (!before.solidAt(x, y, z)) continue;
                // A cell goes only if both neighbours in all six directions are solid, which
                // leaves walls two voxels thick. A solid 8-cube with empty space around it loses
                // its inner 4 x 4 x 4.
                bool buried = true;
                for (int d = 1; d <= 2 && buried; ++d) {
                    buried = before.solidAt(x - d, y, z) && before.solidAt(x + d, y, z) &&
                             before.solidAt(x, y - d, z) && before.solidAt(x, y + d, z) &&
                             before.solidAt(x, y, z - d) && before.solidAt(x, y, z + d);
                }
                if (buried) m.voxels[size_t(m.index(x, y, z))].material = 0;
            }
    meshDirty = true;
}

void VoxelEditor::clearAll() {
    snapshot();
    for (Voxel& v : document.model.voxels) v.material = 0;
    meshDirty = true;
    confirmClear = false;
}

// ---------------------------------------------------------------------------
// One frame of input
// ---------------------------------------------------------------------------

void VoxelEditor::update(const VoxelEditorInput& in, float dt) {
    statusTimer -= dt;
    // Over the interface the camera and the brush stand still, but strokeActive survives, so a
    // held drag carries on once the cursor leaves the panel.
    if (in.uiWantsMouse) {
        hoverValid = false;
    } else {
        if (in.rightDown) {
            yaw -= in.mouseDx * 0.008f;
            pitch = std::clamp(pitch + in.mouseDy * 0.008f, -1.45f, 1.45f);
        }
        if (in.middleDown) {
            const glm::mat4 v = orbitView();
            // glm stores columns first, so these pick out rows of the view matrix: the camera's
            // right and up in world space.
            const glm::vec3 right(v[0][0], v[1][0], v[2][0]);
            const glm::vec3 up(v[0][1], v[1][1], v[2][1]);
            target += (in.mouseDy * up - in.mouseDx * right) * distance * 0.0015f;
        }
        // Each notch multiplies, so zooming feels alike near and far: two notches in bring the
        // distance to 0.7744 of what it was.
        if (in.wheel != 0.0f) distance = std::clamp(distance * std::pow(0.88f, in.wheel), 0.2f, 40.0f);
        // Runs after the camera moves, so the ray matches this frame's view.
        pick(in.cursorX, in.cursorY, in.windowWidth, in.windowHeight);
        if (in.leftPressed) {
            // The eyedropper leaves the grid alone, so it adds no undo step and keeps the redo
            // stack.
            if (tool != ToolEyedropper) snapshot();
            strokeActive = true;
            // No cell has this value, so the first cell a drag reaches counts as new.
            lastStrokeCell = glm::ivec3(-9999);
            stroke(true);
        } else if (strokeActive && in.leftDown && hoverValid) {
            if (tool == ToolRemove || tool == ToolPaint) {
                if (!hoverOnFloor && hoverCell != lastStrokeCell) stroke(false);
            } else if (tool == ToolEyedropper) {
                // The tool is still the eyedropper here only if the press found no voxel, so the
                // drag keeps trying until it samples one.
                stroke(false);
            }
        }
    }
    if (!in.leftDown) strokeActive = false;
    if (!in.uiWantsKeyboard) {
        if (in.ctrl) {
            if (in.z) undo();
            if (in.y) redo();
        } else {
            for (int i = 0; i < 4; ++i)
                if (in.digit[size_t(i)]) tool = i;
            if (in.m) mirrorX = !mirrorX;
            if (in.f5) f5Request = true;
        }
    }
}
