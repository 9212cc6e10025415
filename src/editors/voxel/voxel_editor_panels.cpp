// The voxel editor's interface: the tool column, the side panels (tool,
// material and colour, grid, object, file), the help line and the status message.
// Texts pass through tr(); text from files or the player is never a format string.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/localization.h"
#include "app/ui_setup.h"
#include "audio/Audio.h"
#include "editors/voxel/VoxelEditor.h"
#include "imgui.h"
#include "ui/UiDraw.h"
#include "voxel/Materials.h"

namespace {

constexpr ImGuiWindowFlags kBareWindow = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                         ImGuiWindowFlags_NoCollapse;

const char* const kToolNames[4] = {"COLOCAR", "QUITAR", "PINTAR", "CUENTAGOTAS"};
const char* const kToolHelp[4] = {
    "Click: pone voxels del material y el color elegidos. Arrastrando, una tira.",
    "Click: saca voxels. Arrastrando, borra de corrido.",
    "Click: cambia el color (y el material) de los voxels sin agregar ni sacar.",
    "Click sobre un voxel: copia su material y su color, y vuelve a COLOCAR.",
};

ImVec4 vec4(const glm::vec3& c) { return ImVec4(c.r, c.g, c.b, 1.0f); }

// A "-  text  +" stepper: -1, 0 or +1.
int stepper(int id, const char* text) {
    ImGui::PushID(id);
    int step = 0;
    if (ImGui::ArrowButton("##down", ImGuiDir_Left)) step = -1;
    ImGui::SameLine();
    ImGui::TextUnformatted(text);
    ImGui::SameLine();
    if (ImGui::ArrowButton("##up", ImGuiDir_Right)) step = 1;
    ImGui::PopID();
    return step;
}

// Two choices side by side ("Sí" / "No" and the like); true when the value changed.
bool choice2(int id, const char* a, const char* b, bool& firstChosen) {
    ImGui::PushID(id);
    bool changed = false;
    if (ImGui::RadioButton(tr(a), firstChosen) && !firstChosen) firstChosen = changed = true;
    ImGui::SameLine();
    if (ImGui::RadioButton(tr(b), !firstChosen) && firstChosen) {
        firstChosen = false;
        changed = true;
    }
    ImGui::PopID();
    return changed;
}

void header(const char* text) {
    ImGui::Spacing();
    ImGui::TextColored(ImVec4(1.0f, 0.3f, 0.22f, 1.0f), "%s", tr(text));
}

void paragraph(const char* text) { ImGui::TextWrapped("%s", tr(text)); }

}  // namespace

void VoxelEditor::widgetFeedback(int id, bool clicked, float clickVolume) {
    const bool hovered = ImGui::IsItemHovered();
    if (hovered && hoveredWidget != id) {
        hoveredWidget = id;
        if (audio) audio->play(Sfx::ui_hover, std::nullopt, 0.4f, 0.03f);
    } else if (!hovered && hoveredWidget == id) {
        hoveredWidget = -1;
    }
    float& a = widgetAnim[size_t(id % int(widgetAnim.size()))];
    a += ((hovered ? 1.0f : 0.0f) - a) * std::min(ImGui::GetIO().DeltaTime * 12.0f, 1.0f);
    if (clicked && audio) audio->play(Sfx::ui_click, std::nullopt, clickVolume);
}

void VoxelEditor::toolPanel() {
    const int t = std::clamp(openPanel, 0, 3);
    header(kToolNames[t]);
    paragraph(kToolHelp[t]);
    if (t == ToolEyedropper) return;
    header("Pincel");
    char text[48];
    std::snprintf(text, sizeof text, "%d x %d x %d", brushSize, brushSize, brushSize);
    if (const int step = stepper(100, text)) brushSize = std::clamp(brushSize + step, 1, 5);
    header("Espejo X (M)");
    paragraph("Lo que hacés de un lado se copia del otro (la línea azul es el medio).");
    choice2(110, "Sí", "No", mirrorX);
}

void VoxelEditor::materialPanel() {
    header("MATERIAL");
    paragraph(materialInfo(material).organic ? "Orgánico: sangra y suelta carne." : "No orgánico: suelta escombros.");
    int column = 0;
    for (const EditorMaterial& mat : editorMaterials()) {
        ImGui::PushID(200 + mat.id);
        if (column > 0) ImGui::SameLine();
        ImGui::ColorButton("##sw", vec4(mat.colour), ImGuiColorEditFlags_NoTooltip, ImVec2(14, 14));
        ImGui::SameLine();
        if (ImGui::Selectable(tr(mat.name), material == mat.id, 0, ImVec2(90, 0))) {
            material = mat.id;
            colour = mat.colour;
        }
        ImGui::PopID();
        column = (column + 1) % 3;
    }
    header("COLOR");
    ImGui::ColorButton("##colour", vec4(colour), ImGuiColorEditFlags_NoTooltip,
                       ImVec2(std::max(ImGui::GetContentRegionAvail().x, 34.0f), 34));
    const auto& palette = editorPalette();
    for (size_t i = 0; i < palette.size(); ++i) {
        ImGui::PushID(int(300 + i));
        if (i % 8 != 0) ImGui::SameLine();
        const bool current = glm::all(glm::lessThanEqual(glm::abs(palette[i] - colour), glm::vec3(0.01f)));
        if (current) ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(1.0f, 0.18f, 0.12f, 1.0f));
        const bool clicked = ImGui::ColorButton("##p", vec4(palette[i]), ImGuiColorEditFlags_NoTooltip, ImVec2(36, 36));
        if (clicked) colour = palette[i];
        widgetFeedback(int(300 + i), clicked, 0.6f);
        if (current) ImGui::PopStyleColor();
        ImGui::PopID();
    }
    header("Brillo");
    if (const int step = stepper(340, tr("más oscuro  /  más claro"))) colour = stepBrightness(colour, step);
    ImGui::PushID(350);
    if (ImGui::Button(tr("Volver al color del material"))) {
        for (const EditorMaterial& mat : editorMaterials())
            if (mat.id == material) colour = mat.colour;
    }
    ImGui::PopID();
}

void VoxelEditor::gridPanel() {
    const VoxelModel& m = document.model;
    header("GRILLA");
    char text[128];
    std::snprintf(text, sizeof text, tr("%d voxels. Mide %.2f x %.2f x %.2f m."), m.countSolid(),
                  double(float(m.nx) * m.voxelSize), double(float(m.ny) * m.voxelSize),
                  double(float(m.nz) * m.voxelSize));
    ImGui::TextWrapped("%s", text);
    const char* labels[3] = {"Ancho", "Altura", "Largo"};
    for (int i = 0; i < 3; ++i) {
        header(labels[i]);
        std::snprintf(text, sizeof text, "%d", pendingSize[i]);
        if (const int step = stepper(400 + 2 * i, text)) pendingSize[i] = stepGridSide(pendingSize[i], step);
    }
    const bool differs = pendingSize != glm::ivec3(m.nx, m.ny, m.nz);
    ImGui::BeginDisabled(!differs);
    ImGui::PushID(410);
    if (ImGui::Button(tr("Aplicar tamaño"))) resize(pendingSize.x, pendingSize.y, pendingSize.z);
    ImGui::PopID();
    ImGui::EndDisabled();
    header("Tamaño del voxel");
    std::snprintf(text, sizeof text, "%.1f cm", double(document.model.voxelSize * 100.0f));
    if (const int step = stepper(420, text)) {
        document.model.voxelSize = stepVoxelSize(document.model.voxelSize, step);
        meshDirty = true;
    }
    ImGui::PushID(430);
    if (ImGui::Button(tr("Vaciar el interior"))) hollow();
    ImGui::PopID();
    if (!confirmClear) {
        ImGui::PushID(431);
        if (ImGui::Button(tr("Borrar todo"))) confirmClear = true;
        ImGui::PopID();
    } else {
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.6f, 0.4f, 1.0f));
        paragraph("¿Borrar todos los voxels? (se puede deshacer)");
        ImGui::PopStyleColor();
        ImGui::PushID(432);
        if (ImGui::Button(tr("Sí, borrar"))) clearAll();
        ImGui::PopID();
        ImGui::SameLine();
        ImGui::PushID(433);
        if (ImGui::Button(tr("Cancelar"))) confirmClear = false;
        ImGui::PopID();
    }
}

void VoxelEditor::objectPanel() {
    PropAsset& d = document;
    header("OBJETO");
    header("Categoría");
    for (int c = 0; c < 4; ++c) {
        ImGui::PushID(500 + c);
        if (c % 2 != 0) ImGui::SameLine();
        if (ImGui::RadioButton(tr(propCategoryName(c)), d.category == c)) d.category = uint8_t(c);
        ImGui::PopID();
    }
    header("Física");
    ImGui::PushID(510);
    if (ImGui::RadioButton(tr("Estático (parte del mapa)"), !d.dynamic)) d.dynamic = false;
    if (ImGui::RadioButton(tr("Dinámico (con física)"), d.dynamic)) d.dynamic = true;
    ImGui::PopID();
    char text[96];
    if (d.dynamic) {
        header("Masa");
        bool automatic = !(d.mass > 0.0f);
        if (choice2(520, "Automática", "A mano", automatic)) d.mass = automatic ? 0.0f : handMassFor(d);
        if (automatic) {
            std::snprintf(text, sizeof text, tr("densidad %.0f kg/m3  =  %.1f kg"), double(d.density),
                          double(d.resolvedMass()));
            if (const int step = stepper(530, text)) d.density = stepScaled(d.density, step, 50.0f, 8000.0f);
        } else {
            std::snprintf(text, sizeof text, "%.1f kg", double(d.mass));
            if (const int step = stepper(532, text)) d.mass = stepScaled(d.mass, step, 0.1f, 2000.0f);
        }
        header("Rebote");
        std::snprintf(text, sizeof text, "%.0f %%", double(d.bounce * 100.0f));
        if (const int step = stepper(534, text)) d.bounce = stepSnapped(d.bounce, step, 0.05f, 0.0f, 1.0f);
    }
    header("Fricción");
    std::snprintf(text, sizeof text, "%.2f", double(d.friction));
    if (const int step = stepper(536, text)) d.friction = stepSnapped(d.friction, step, 0.05f, 0.0f, 1.5f);
    header("Destructible");
    paragraph("Las balas y explosiones le arrancan voxels.");
    choice2(540, "Sí", "No", d.destructible);
    header("Explosivo");
    choice2(550, "Sí", "No", d.explosive);
    if (d.explosive) {
        std::snprintf(text, sizeof text, tr("potencia %.1f"), double(d.power));
        if (const int step = stepper(560, text)) d.power = stepSnapped(d.power, step, 0.1f, 0.3f, 4.0f);
    }
}

void VoxelEditor::filePanel() {
    header("ARCHIVO");
    header("Nombre");
    ImGui::InputText("##voxname", nameBuffer.data(), nameBuffer.size());
    ImGui::PushID(600);
    if (ImGui::Button(tr("GUARDAR"))) saveAs(std::string(nameBuffer.data()));
    ImGui::PopID();
    header("Empezar de nuevo");
    for (int i = 0; i < 4; ++i) {
        ImGui::PushID(610 + i);
        if (i % 2 != 0) ImGui::SameLine();
        if (ImGui::Button(tr(propTemplateName(i)), ImVec2(160, 0))) setDocument(propFromTemplate(i, 16));
        ImGui::PopID();
    }
    header("Modelos guardados");
    if (savedModels.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.62f, 0.58f, 0.58f, 1.0f));
        paragraph("Todavía no guardaste ninguno.");
        ImGui::PopStyleColor();
    }
    const int pages = filePages();
    filePage = std::clamp(filePage, 0, pages - 1);
    std::string clicked;
    for (size_t i = size_t(filePage) * 6; i < savedModels.size() && i < size_t(filePage + 1) * 6; ++i) {
        ImGui::PushID(int(630 + i - size_t(filePage) * 6));
        if (ImGui::Button(savedModels[i].c_str(), ImVec2(-1, 0))) clicked = savedModels[i];
        ImGui::PopID();
    }
    if (!clicked.empty()) loadModel(clicked);
    if (pages >= 2) {
        ImGui::BeginDisabled(filePage <= 0);
        ImGui::PushID(640);
        if (ImGui::Button(tr("< ANTERIOR"))) --filePage;
        ImGui::PopID();
        ImGui::EndDisabled();
        ImGui::SameLine();
        ImGui::BeginDisabled(filePage + 1 >= pages);
        ImGui::PushID(641);
        if (ImGui::Button(tr("SIGUIENTE >"))) ++filePage;
        ImGui::PopID();
        ImGui::EndDisabled();
    }
}

void VoxelEditor::drawUi(bool* testInGame, bool* back) {
    ImGuiIO& io = ImGui::GetIO();
    const float dt = io.DeltaTime;
    const float W = io.DisplaySize.x, H = io.DisplaySize.y;
    const float s = H / 900.0f;
    panelTime += dt;
    if (tool != lastTool) {
        if (openPanel >= 0 && openPanel <= 3) openPanel = tool;
        lastTool = tool;
    }
    ImDrawList* bg = ImGui::GetBackgroundDrawList();
    const UiFonts& fonts = uiFonts();

    // Tool column.
    const float colH = std::min(598.0f * s, H - 28.0f * s);
    drawPanel(bg, ImVec2(14 * s, 14 * s), ImVec2(284 * s, 14 * s + colH), s, 1.0f, -1.0f, 0.0f);
    if (fonts.title)
        drawSpacedText(bg, fonts.title, 26 * s, ImVec2(30 * s, 30 * s), packColor(1.0f, 0.3f, 0.22f, 1.0f),
                       tr("EDITOR DE VOXELS"), 3 * s);
    ImGui::SetNextWindowPos(ImVec2(14 * s, 60 * s));
    ImGui::SetNextWindowSize(ImVec2(270 * s, std::max(colH - 46 * s, 10.0f)));
    ImGui::Begin("##voxcol", nullptr, kBareWindow);
    auto openOrClose = [&](int panel) {
        openPanel = openPanel == panel ? -1 : panel;
        confirmClear = false;
        panelTime = 0.0f;
    };
    for (int t = 0; t < 4; ++t) {
        ImGui::PushID(10 + t);
        char label[64];
        std::snprintf(label, sizeof label, "%s  (%d)", tr(kToolNames[t]), t + 1);
        const bool clicked = ImGui::Selectable(label, tool == t, 0, ImVec2(0, 30 * s));
        widgetFeedback(10 + t, clicked, 0.8f);
        if (clicked) {
            if (tool != t) {
                setTool(t);
                lastTool = t;
                openPanel = t;
                panelTime = 0.0f;
            } else {
                openOrClose(t);
            }
        }
        ImGui::PopID();
    }
    ImGui::Spacing();
    char gridHint[64];
    std::snprintf(gridHint, sizeof gridHint, "%s  %dx%dx%d", tr("GRILLA"), document.model.nx, document.model.ny,
                  document.model.nz);
    const char* sections[4] = {tr("MATERIAL Y COLOR"), gridHint, tr("OBJETO"), unsaved ? "ARCHIVO  *" : "ARCHIVO"};
    for (int i = 0; i < 4; ++i) {
        ImGui::PushID(20 + i);
        const bool clicked =
            ImGui::Selectable(i == 3 ? tr(sections[i]) : sections[i], openPanel == 4 + i, 0, ImVec2(0, 30 * s));
        widgetFeedback(20 + i, clicked, 0.8f);
        if (clicked) openOrClose(4 + i);
        ImGui::PopID();
    }
    ImGui::Spacing();
    ImGui::BeginDisabled(undoStack.empty());
    ImGui::PushID(30);
    if (ImGui::Button(tr("Deshacer"), ImVec2(119 * s, 36 * s))) undo();
    ImGui::PopID();
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::BeginDisabled(redoStack.empty());
    ImGui::PushID(31);
    if (ImGui::Button(tr("Rehacer"), ImVec2(119 * s, 36 * s))) redo();
    ImGui::PopID();
    ImGui::EndDisabled();
    ImGui::PushID(32);
    if (ImGui::Button(tr("PROBAR EN EL JUEGO (F5)"), ImVec2(-1, 40 * s)) && testInGame) *testInGame = true;
    ImGui::PopID();
    ImGui::PushID(33);
    if (ImGui::Button(tr("VOLVER AL JUEGO (F2)"), ImVec2(-1, 40 * s)) && back) *back = true;
    ImGui::PopID();
    ImGui::End();

    // Side panel.
    float panelW = 0.0f;
    if (openPanel >= 0) {
        panelW = (openPanel == 4 ? 400.0f : 360.0f) * s;
        const float t = std::clamp(panelTime * 5.0f, 0.0f, 1.0f);
        const float e = t * t * (3.0f - 2.0f * t);
        const float x = W - 14 * s - panelW + (1.0f - e) * 30 * s;
        ImGui::SetNextWindowPos(ImVec2(x, 14 * s));
        ImGui::SetNextWindowSizeConstraints(ImVec2(panelW, 0), ImVec2(panelW, std::max(H - 28 * s, 10.0f)));
        ImGui::PushStyleVar(ImGuiStyleVar_Alpha, std::max(e, 0.05f));
        ImGui::Begin("##voxbox", nullptr, (kBareWindow & ~ImGuiWindowFlags_NoBackground) | ImGuiWindowFlags_AlwaysAutoResize);
        switch (openPanel) {
            case 4: materialPanel(); break;
            case 5: gridPanel(); break;
            case 6: objectPanel(); break;
            case 7: filePanel(); break;
            default: toolPanel(); break;
        }
        ImGui::End();
        ImGui::PopStyleVar();
    }

    // Help line, unsaved note and the status message.
    if (fonts.body) {
        const float wrap = std::max(W - 302 * s - 28 * s - panelW, 50.0f);
        const char* help = tr("Click izquierdo: usar la herramienta.  Click derecho: girar la cámara.  Rueda: acercar.  "
                              "Click del medio: mover.  Ctrl+Z / Ctrl+Y: deshacer / rehacer.");
        const float lineY = H - 40 * s;
        drawShadowText(bg, fonts.body, 16 * s, ImVec2(302 * s, lineY), packColor(0.9f, 0.88f, 0.86f, 0.75f), help, wrap);
        if (unsaved)
            drawShadowText(bg, fonts.body, 16 * s, ImVec2(302 * s, lineY - 22 * s), packColor(1.0f, 0.8f, 0.3f, 0.9f),
                           tr("Cambios sin guardar"));
        if (statusTimer > 0.0f) {
            const float a = std::min(statusTimer, 1.0f);
            const float right = panelW > 0.0f ? W - 14 * s - panelW : W;
            const float tw = textWidth(fonts.body, 34 * s, statusText.c_str());
            const float cx = (284 * s + right) * 0.5f - tw * 0.5f;
            drawShadowText(bg, fonts.body, 34 * s, ImVec2(cx, H * 0.08f), packColor(1, 1, 1, a), statusText.c_str());
        }
    }

    // F5, read by update from the shell's key latch, tests the model.
    if (f5Request && testInGame) *testInGame = true;
    f5Request = false;
}
