// The voxel editor's 3-D view: the model under the game's default light and
// shadow, the floor, grid lines, the grid's box, the mirror line and the brush.
#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "editors/voxel/VoxelEditor.h"
#include "render/Renderer.h"

// Draws the voxel editor's view. Each render rebuilds the model's mesh if it is dirty, refills the
// list of overlay boxes from the document, tool and hover state, resets the renderer's
// environment, then runs a shadow pass and the scene. Everything except the model is a stretched
// copy of one cube, queued through addBox and drawn in one instanced call, so init must create the
// overlay before the first render.
void VoxelEditor::init(Renderer& renderer) {
    overlay.create(renderer.cubeVbo, renderer.cubeIbo);
    setDocument(propFromTemplate(PropTemplateCrate, 16));
    refreshFiles();
}

void VoxelEditor::close() {
    mesh.release();
    overlay.release();
}

void VoxelEditor::addBox(const glm::vec3& centre, const glm::vec3& size, const glm::vec4& c) {
    ModelInstance inst;
    inst.model = glm::scale(glm::translate(glm::mat4(1.0f), centre), size);
    inst.color = c;
    overlayInstances.push_back(inst);
}

// Each of the four a, b pairs gives one bar per axis, twelve in all. Bars are t longer than the
// box to fill its corners: with t = 0.1, an edge from 0 to 1 runs from -0.05 to 1.05.
void VoxelEditor::addWireBox(const glm::vec3& lo, const glm::vec3& hi, float t, const glm::vec4& c) {
    const glm::vec3 size = hi - lo, mid = (lo + hi) * 0.5f;
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) {
            const float y = a ? hi.y : lo.y, z = b ? hi.z : lo.z, x = a ? hi.x : lo.x;
            addBox(glm::vec3(mid.x, y, z), glm::vec3(size.x + t, t, t), c);             // along x
            addBox(glm::vec3(x, mid.y, b ? hi.z : lo.z), glm::vec3(t, size.y + t, t), c);  // along y
            addBox(glm::vec3(b ? hi.x : lo.x, a ? hi.y : lo.y, mid.z), glm::vec3(t, t, size.z + t), c);  // along z
        }
}

void VoxelEditor::buildOverlay() {
    overlayInstances.clear();
    const VoxelModel& m = document.model;
    const float s = m.voxelSize;
    const float hx = float(m.nx) * s * 0.5f, hz = float(m.nz) * s * 0.5f, top = float(m.ny) * s;
    // The slab's top is at y = -0.001, just below the model's base at 0, so they never share a
    // plane.
    addBox(glm::vec3(0.0f, -0.011f, 0.0f), glm::vec3(60.0f, 0.02f, 60.0f), glm::vec4(0.42f, 0.44f, 0.46f, 2.0f));
    // The grid takes nx + nz + 2 boxes, so this limit caps it at 262; larger models get none.
    if (m.nx + m.nz <= 260) {
        const glm::vec4 line(0.25f, 0.27f, 0.30f, 3.0f);
        for (int i = 0; i <= m.nx; ++i)
            addBox(glm::vec3(float(i) * s - hx, 0.0005f, 0.0f), glm::vec3(0.05f * s, 0.001f, float(m.nz) * s), line);
        for (int i = 0; i <= m.nz; ++i)
            addBox(glm::vec3(0.0f, 0.0005f, float(i) * s - hz), glm::vec3(float(m.nx) * s, 0.001f, 0.05f * s), line);
    }
    addWireBox(glm::vec3(-hx, 0.0f, -hz), glm::vec3(hx, top, hz), 0.075f * s, glm::vec4(0.6f, 0.62f, 0.66f, 3.0f));
    if (mirrorX)
        addBox(glm::vec3(0.0f, 0.001f, 0.0f), glm::vec3(0.15f * s, 0.002f, float(m.nz) * s),
               glm::vec4(0.2f, 0.5f, 1.0f, 3.0f));
    if (hoverValid) {
        glm::ivec3 cell = hoverCell;
        glm::vec4 c(1.0f, 0.2f, 0.2f, 3.0f);
        int b = std::clamp(brushSize, 1, 5);
        bool show = true;
        switch (tool) {
            case ToolPlace:
                cell = adjacentCell;
                c = glm::vec4(0.2f, 1.0f, 0.3f, 3.0f);
                show = m.inside(cell.x, cell.y, cell.z);
                break;
            case ToolPaint: c = glm::vec4(1.0f, 0.85f, 0.2f, 3.0f); break;
            case ToolEyedropper:
                c = glm::vec4(0.3f, 0.8f, 1.0f, 3.0f);
                b = 1;
                break;
            default: break;
        }
        if (show) {
            // Cell indices become world positions with x and z centred and y counted from the
            // floor: with s = 0.1 and nx = 16, index 0 starts at x = -0.8. The + 1 below gives the
            // last cell's far face.
            const glm::vec3 lo = glm::vec3(cell + glm::ivec3(brushLow(b))) * s - glm::vec3(hx, 0.0f, hz);
            const glm::vec3 hi = glm::vec3(cell + glm::ivec3(brushHigh(b) + 1)) * s - glm::vec3(hx, 0.0f, hz);
            addWireBox(lo - glm::vec3(0.002f), hi + glm::vec3(0.002f), 0.08f * s, c);
        }
    }
}

void VoxelEditor::render(Renderer& renderer, int width, int height) {
    viewportWidth = width;
    viewportHeight = height;
    // The vertical angle is 55 degrees in radians; max avoids a division by zero when the height
    // is 0.
    projection = glm::perspective(2.0f * 0.47996554f, float(width) / float(std::max(height, 1)), 0.01f, 300.0f);
    const VoxelModel& m = document.model;
    if (meshDirty) {
        m.buildMesh(meshVertices, meshIndices);
        mesh.upload(meshVertices, meshIndices);
        meshDirty = false;
    }
    // Raises the mesh by half the model's height so its base meets the floor and the overlay's
    // box, which starts at y = 0.
    const glm::mat4 modelMatrix =
        glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, float(m.ny) * m.voxelSize * 0.5f, 0.0f));
    buildOverlay();
    overlay.setInstances(overlayInstances.data(), int32_t(overlayInstances.size()));

    // The game's default light: no weather, no thermal view, no sea, no lamps.
    renderer.env = RenderEnv{};
    renderer.sunDir = renderer.env.sunDir;
    renderer.wet = renderer.snow = 0.0f;
    renderer.thermal = 0;
    renderer.setHeat(0.0f);
    renderer.sea = glm::vec4(0.0f);
    renderer.sceneFbo = 0;
    renderer.setLights({}, SpotLight{});

    // Only the model is drawn into the shadow map, so the floor, lines and brush cast no shadow.
    renderer.beginShadowPass(target, 28.0f);
    renderer.drawMesh(mesh, modelMatrix);
    renderer.endShadowPass();

    CameraView camera;
    camera.eye = eye();
    camera.view = orbitView();
    camera.proj = projection;
    renderer.beginScene(camera, width, height);
    renderer.drawInstanced(overlay);
    renderer.drawMesh(mesh, modelMatrix, glm::vec3(1.0f));
}
