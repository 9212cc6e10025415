// The voxel editor's file actions and the panels' stepping rules.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/localization.h"
#include "app/shown_text.h"
#include "editors/voxel/VoxelEditor.h"

// Turns typed names into saved files, loads them back, and works out the next value for the
// panels' steppers. The step functions only look at whether dir is above zero, so callers have to
// skip a zero step. loadModel fills a separate PropAsset first and passes it to setDocument once
// accepted, so a failed load leaves the open document alone.
std::string cleanModelName(const std::string& typed) {
    std::string out;
    for (char c : typed) {
        if (std::strchr("\"*/:<>?\\|", c) != nullptr || c == '\0') continue;
        out += c;
    }
    return out.empty() ? std::string("sin_nombre") : out;
}

float stepVoxelSize(float edge, int dir) {
    // Counts in half centimetres: 0.052 m rounds to 10 of them, and a step up gives 11, or 0.055
    // m.
    const float halfCm = std::round(edge * 200.0f) + float(dir > 0 ? 1 : -1);
    return std::clamp(halfCm / 200.0f, kPropVoxelSizeRange[0], kPropVoxelSizeRange[1]);
}

float stepScaled(float value, int dir, float lo, float hi) {
    // The factors are reciprocal, so 100 goes to 125 and back to 100.
    return std::clamp(value * (dir > 0 ? 1.25f : 0.8f), lo, hi);
}

float stepSnapped(float value, int dir, float step, float lo, float hi) {
    const float snapped = std::round(value / step) * step;
    return std::clamp(snapped + (dir > 0 ? step : -step), lo, hi);
}

int stepGridSide(int side, int dir) {
    // A side taken from a loaded file may exceed what the editor makes: it comes down first.
    if (side > VoxelEditor::kMaxEditorSide) return VoxelEditor::kMaxEditorSide;
    return std::clamp(side + (dir > 0 ? 1 : -1), 1, VoxelEditor::kMaxEditorSide);
}

glm::vec3 stepBrightness(const glm::vec3& c, int dir) {
    // Up closes 12% of the gap to white, so 0.5 becomes 0.56 and black can still brighten.
    glm::vec3 out = dir > 0 ? c + (glm::vec3(1.0f) - c) * 0.12f : c * 0.88f;
    return glm::clamp(out, glm::vec3(0.0f), glm::vec3(1.0f));
}

float handMassFor(const PropAsset& prop) {
    PropAsset automatic = prop;
    // A mass above zero means set by hand, so the copy drops it to get the automatic value.
    automatic.mass = 0.0f;
    return std::max(automatic.resolvedMass(), 1.0f);
}

// Rounds up to pages of six: 6 models need one page, 7 need two, and none still gives one.
int modelListPages(size_t count) { return std::max(1, int((count + 5) / 6)); }

int VoxelEditor::filePages() const { return modelListPages(savedModels.size()); }

void VoxelEditor::setStatus(const std::string& text) {
    statusText = text;
    statusTimer = 3.0f;
}

bool VoxelEditor::saveAs(const std::string& typed) {
    const std::string name = cleanModelName(typed);
    document.name = name;
    const bool ok = !modelsDir.empty() && savePropAsset(propModelPath(modelsDir, name), document);
    if (ok) {
        setStatus(std::string(tr("Guardado: ")) + name);
        unsaved = false;
    } else {
        setStatus(tr("No se pudo guardar"));
    }
    refreshFiles();
    return ok;
}

bool VoxelEditor::loadModel(const std::string& name) {
    PropAsset loaded;
    bool ok = !modelsDir.empty() && loadPropAsset(propModelPath(modelsDir, name), loaded);
    const VoxelModel& m = loaded.model;
    if (ok && std::max({m.nx, m.ny, m.nz}) > kMaxEditorSide) {
        // Larger than the editor makes: it could neither be shown nor edited at its pace.
        std::fprintf(stderr, "Modelo: %s mide %d x %d x %d, mas de %d por lado; no se abre en el editor\n",
                     escapedText(name).c_str(), m.nx, m.ny, m.nz, kMaxEditorSide);
        ok = false;
    }
    if (ok) {
        setDocument(loaded);
        // Puts the name the model was opened under in the field, replacing the one stored inside
        // the file.
        nameBuffer.fill('\0');
        std::strncpy(nameBuffer.data(), name.c_str(), nameBuffer.size() - 1);
        setStatus(std::string(tr("Cargado: ")) + name);
    } else {
        setStatus(std::string(tr("No se pudo cargar ")) + name);
    }
    return ok;
}
