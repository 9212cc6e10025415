// The voxel editor's interface: the tool column, the side panels (tool,
// material and colour, grid, object, file), the help line and the status message.
//
// Everything is drawn by hand on the windows' draw lists with the editors'
// widget kit. A side panel is laid out twice over the same widget calls: a
// measuring pass that only finds its height, then the drawing pass inside a
// window of that height. Texts pass through tr(); text from files or the player
// is never a format string.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/localization.h"
#include "app/ui_setup.h"
#include "editors/voxel/VoxelEditor.h"
#include "imgui.h"
#include "ui/UiDraw.h"
#include "ui/kit/EditorKit.h"
#include "ui/kit/KitCommon.h"
#include "voxel/Materials.h"

namespace {

// Indexed by tool number, as is kToolHelp below, so the order has to follow the tools'. The texts
// are also the keys handed to tr().
const char* const kToolNames[4] = {"COLOCAR", "QUITAR", "PINTAR", "CUENTAGOTAS"};
const char* const kToolHelp[4] = {
    "Click: pone voxels del material y el color elegidos. Arrastrando, una tira.",
    "Click: saca voxels. Arrastrando, borra de corrido.",
    "Click: cambia el color (y el material) de los voxels sin agregar ni sacar.",
    "Click sobre un voxel: copia su material y su color, y vuelve a COLOCAR.",
};
// Entry i opens panel 4 + i; panelContent switches on the same numbers, so a reordering has to be
// made in both places.
const char* const kSectionNames[4] = {"MATERIAL Y COLOR", "GRILLA", "OBJETO", "ARCHIVO"};

uint32_t packed(const glm::vec3& c, float alpha) { return packColor(c.r, c.g, c.b, alpha); }

uint32_t paragraphColour(const ui::Kit& kit) { return packColor(0.78f, 0.74f, 0.74f, kit.alpha); }

ImFont* titleFont() { return fontOrCurrent(uiFonts().title); }

// A row of the tool column: 38·s high on a 42·s pitch, with a gradient that
// follows the hover, an accent bar when selected, and a colour swatch or a hint
// at the right. True on the click.
bool columnRow(ui::Kit& kit, int id, const char* label, bool selected, const char* hint, const glm::vec3* swatch) {
    const float s = kit.scale;
    const float x = kit.x, y = kit.y, w = kit.width, h = 38.0f * s;
    // Moves the cursor on at once; the row is drawn from the saved y. The 4·s beyond the row
    // height is the gap to the next row.
    kit.y += 42.0f * s;
    float a = 0.0f;
    const bool clicked = kit.interact(id, x, y, w, h, true, false, &a);
    if (clicked) playUiSound(kit.audio, Sfx::ui_click, 0.8f, 0.0f);
    ImDrawList* dl = kit.drawList;
    // A row that is neither selected nor hovered gets no background. A selected one takes the full
    // strength, and the others fade in with a.
    if (selected || a > 0.01f) {
        const uint32_t warm = packColor(0.75f, 0.06f, 0.04f, 0.34f * (selected ? 1.0f : a) * kit.alpha);
        const uint32_t clear = packColor(0.75f, 0.06f, 0.04f, 0.0f);
        // The corners go clockwise from the upper left, so warm on the first and last makes the
        // colour fade from left to right.
        dl->AddRectFilledMultiColor(ImVec2(x, y), ImVec2(x + w, y + h), warm, clear, clear, warm);
    }
    if (selected) dl->AddRectFilled(ImVec2(x, y), ImVec2(x + 4.0f * s, y + h), packColor(1.0f, 0.18f, 0.12f, kit.alpha));
    const float size = 28.0f * s;
    const uint32_t text = selected ? packColor(1.0f, 1.0f, 1.0f, kit.alpha) : packColor(0.92f, 0.88f, 0.86f, kit.alpha);
    // The label slides right by up to 4·s as the hover builds up.
    drawShadowText(dl, titleFont(), size, ImVec2(x + 14.0f * s + 4.0f * s * a, y + (h - size) * 0.5f), text, label);
    // The swatch and the hint share the right edge, so a swatch wins when both are given.
    if (swatch != nullptr) {
        const float side = h - 14.0f * s;
        const ImVec2 lo(x + w - 10.0f * s - side, y + (h - side) * 0.5f), hi(lo.x + side, lo.y + side);
        dl->AddRectFilled(lo, hi, packed(*swatch, kit.alpha));
        dl->AddRect(lo, hi, packColor(1.0f, 1.0f, 1.0f, 0.35f * kit.alpha));
    } else if (hint != nullptr && hint[0] != '\0') {
        ImFont* font = fontOrCurrent(uiFonts().body);
        const float hs = 17.0f * s;
        const float hw = textWidth(font, hs, hint);
        dl->AddText(font, hs, ImVec2(x + w - 10.0f * s - hw, y + (h - hs) * 0.5f), packColor(0.62f, 0.58f, 0.58f, kit.alpha),
                    hint);
    }
    return clicked;
}

// The 24 palette swatches in 8 columns; the index clicked this frame, or -1.
int paletteGrid(ui::Kit& kit, const glm::vec3& current) {
    const float s = kit.scale;
    const float gap = 5.0f * s;
    // Eight cells leave seven gaps of 5·s, hence the 35·s. In the 400·s material panel the inner
    // width is 368·s, so a cell is 41.625·s wide.
    const float cell = (kit.width - 35.0f * s) / 8.0f;
    const auto& palette = editorPalette();
    // Adding 7 before dividing rounds up, so a partly filled last row still gets its height.
    const int rows = int(palette.size() + 7) / 8;
    int clicked = -1;
    // The measuring pass has no draw list, so cells are handled only when visible. The height is
    // added after this block in both passes, or the window would come out too short.
    if (kit.visible) {
        for (size_t i = 0; i < palette.size(); ++i) {
            const float cx = kit.x + float(i % 8) * (cell + gap);
            const float cy = kit.y + float(i / 8) * (cell + gap);
            float a = 0.0f;
            if (kit.interact(int(300 + i), cx, cy, cell, cell, true, false, &a)) {
                clicked = int(i);
                playUiSound(kit.audio, Sfx::ui_click, 0.6f, 0.0f);
            }
            // A hovered swatch grows over its gap by up to 2·s a side; the clickable area keeps
            // its size.
            const float grow = 2.0f * s * a;
            const ImVec2 lo(cx - grow, cy - grow), hi(cx + cell + grow, cy + cell + grow);
            kit.drawList->AddRectFilled(lo, hi, packed(palette[i], kit.alpha));
            // The tolerance lets a colour copied from a voxel's bytes still match: 158 / 255 is
            // 0.6196, close enough to mark the 0.62 swatch.
            const bool chosen = glm::all(glm::lessThanEqual(glm::abs(palette[i] - current), glm::vec3(0.01f)));
            if (chosen) {
                kit.drawList->AddRect(lo, hi, packColor(1.0f, 0.18f, 0.12f, kit.alpha), 0.0f, 0, 2.5f * s);
            } else {
                kit.drawList->AddRect(lo, hi, packColor(0.0f, 0.0f, 0.0f, 0.5f * kit.alpha));
            }
        }
    }
    kit.y += float(rows) * (cell + gap) + 8.0f * s;
    return clicked;
}

// A "Sí" / "No" grid bound to a flag; true when it changed.
bool yesNo(ui::Kit& kit, int id, bool* value) {
    const char* const labels[2] = {tr("Sí"), tr("No")};
    // "Sí" is the first cell, so true maps to index 0.
    int chosen = *value ? 0 : 1;
    if (!kit.choiceGrid(id, &chosen, labels, 2, 2)) return false;
    *value = chosen == 0;
    return true;
}

}  // namespace

// Panel 4, material and colour, is wider than the rest. Its palette cells are sized from this
// width.
float voxelPanelWidth(int panel, float scale) { return (panel == 4 ? 400.0f : 360.0f) * scale; }

// The kit lives for one call, but it points at the editor's own hover and animation state, which
// therefore lasts from frame to frame. The caller still has to set position and width, and a draw
// list before anything is drawn. The column and the panels share this state, so their widget ids
// are kept apart: 10 to 33 in the column, 100 and up in the panels.
ui::Kit VoxelEditor::panelKit(float scale, float dt) {
    ui::Kit kit;
    kit.fonts = &uiFonts();
    kit.hoveredId = &hoveredWidget;
    kit.anims = widgetAnim.data();
    kit.animCount = int(widgetAnim.size());
    kit.audio = audio;
    kit.scale = scale;
    kit.dt = dt;
    return kit;
}

// ---------------------------------------------------------------------------
// Side panels
// ---------------------------------------------------------------------------

void VoxelEditor::toolPanel(ui::Kit& kit) {
    const int t = std::clamp(openPanel, 0, 3);
    kit.header(tr(kToolNames[t]));
    kit.paragraph(tr(kToolHelp[t]), paragraphColour(kit), 18.0f);
    // The eyedropper reads a single voxel, so brush size and mirror are not offered.
    if (t == ToolEyedropper) return;
    kit.header(tr("Pincel"));
    char text[48];
    std::snprintf(text, sizeof text, "%d x %d x %d", brushSize, brushSize, brushSize);
    // The step is zero when nothing was pressed. The limits are those applyBrush clamps to.
    if (const int step = kit.stepper(100, text)) brushSize = std::clamp(brushSize + step, 1, 5);
    kit.header(tr("Espejo X (M)"));
    kit.paragraph(tr("Lo que hacés de un lado se copia del otro (la línea azul es el medio)."), paragraphColour(kit), 16.0f);
    // The same flag that the M key flips in update.
    yesNo(kit, 110, &mirrorX);
}

void VoxelEditor::materialPanel(ui::Kit& kit) {
    const auto& materials = editorMaterials();
    kit.header(tr("MATERIAL"));
    kit.paragraph(materialInfo(material).organic ? tr("Orgánico: sangra y suelta carne.")
                                                 : tr("No orgánico: suelta escombros."),
                  paragraphColour(kit), 16.0f);
    std::array<const char*, 25> names{};
    std::array<uint32_t, 25> swatches{};
    int chosen = -1;  // a picked material the panel does not offer selects no cell
    for (size_t i = 0; i < materials.size(); ++i) {
        names[i] = tr(materials[i].name);
        swatches[i] = packed(materials[i].colour, kit.alpha);
        if (materials[i].id == material) chosen = int(i);
    }
    // On true, chosen holds the index of the cell picked, so it is safe to use as an index even if
    // it started at -1.
    if (kit.choiceGrid(200, &chosen, names.data(), int(names.size()), 3, swatches.data())) {
        material = materials[size_t(chosen)].id;
        // Picking a material also resets the colour to that material's own, so a custom colour has
        // to be chosen after the material.
        colour = materials[size_t(chosen)].colour;
    }

    kit.header(tr("COLOR"));
    const float barH = 34.0f * kit.scale;
    // Only the drawing is skipped while measuring; the bar's height is added below in both passes.
    if (kit.visible) {
        const ImVec2 lo(kit.x, kit.y), hi(kit.x + kit.width, kit.y + barH);
        kit.drawList->AddRectFilled(lo, hi, packed(colour, kit.alpha));
        kit.drawList->AddRect(lo, hi, packColor(1.0f, 1.0f, 1.0f, 0.35f * kit.alpha));
    }
    kit.y += barH + 10.0f * kit.scale;
    // The result is -1 when no swatch was clicked. A swatch changes the colour and leaves the
    // material alone.
    if (const int swatch = paletteGrid(kit, colour); swatch >= 0) colour = editorPalette()[size_t(swatch)];

    kit.header(tr("Brillo"));
    if (const int step = kit.stepper(340, tr("más oscuro  /  más claro"))) colour = stepBrightness(colour, step);
    if (kit.button(350, tr("Volver al color del material"))) {
        // A material copied from a voxel may not be in the list; no entry matches then and the
        // colour stays.
        for (const EditorMaterial& mat : materials)
            if (mat.id == material) colour = mat.colour;
    }
}

void VoxelEditor::gridPanel(ui::Kit& kit) {
    // resize assigns into this same object, so the reference remains valid after the button below
    // and then shows the new sides.
    const VoxelModel& m = document.model;
    kit.header(tr("GRILLA"));
    char text[128];
    // The measurements are cells times edge length: 16 cells of 0.05 m read as 0.80 m.
    std::snprintf(text, sizeof text, tr("%d voxels. Mide %.2f x %.2f x %.2f m."), m.countSolid(),
                  double(float(m.nx) * m.voxelSize), double(float(m.ny) * m.voxelSize),
                  double(float(m.nz) * m.voxelSize));
    kit.paragraph(text, paragraphColour(kit), 16.0f);
    const char* const labels[3] = {"Ancho", "Altura", "Largo"};
    for (int i = 0; i < 3; ++i) {
        kit.header(tr(labels[i]));
        std::snprintf(text, sizeof text, "%d", pendingSize[i]);
        // Steps only the wanted size. The grid itself waits for the apply button, so several sides
        // can change in one undo step.
        if (const int step = kit.stepper(400 + 2 * i, text)) pendingSize[i] = stepGridSide(pendingSize[i], step);
    }
    // With no difference the button is disabled, which avoids an undo step for a resize that would
    // change nothing.
    const bool differs = pendingSize != glm::ivec3(m.nx, m.ny, m.nz);
    if (kit.button(410, tr("Aplicar tamaño"), differs, differs)) resize(pendingSize.x, pendingSize.y, pendingSize.z);
    kit.header(tr("Tamaño del voxel"));
    std::snprintf(text, sizeof text, "%.1f cm", double(document.model.voxelSize * 100.0f));
    if (const int step = kit.stepper(420, text)) {
        // Alters the edge length while the cells stay as they are, so the whole model grows or
        // shrinks: 5.0 cm steps to 5.5 cm.
        document.model.voxelSize = stepVoxelSize(document.model.voxelSize, step);
        meshDirty = true;
    }
    if (kit.button(430, tr("Vaciar el interior"))) hollow();
    // Clearing takes two presses: the first arms confirmClear, and the question with its two
    // buttons then replaces this button.
    if (!confirmClear) {
        if (kit.button(431, tr("Borrar todo"))) confirmClear = true;
        return;
    }
    kit.paragraph(tr("¿Borrar todos los voxels? (se puede deshacer)"), packColor(1.0f, 0.6f, 0.4f, kit.alpha), 18.0f);
    // Gives 0 for the left button, 1 for the right and a negative value for neither, so either
    // press closes the question.
    const int pressed = ui::buttonPair(kit, 432, tr("Sí, borrar"), true, true, 433, tr("Cancelar"), true);
    if (pressed == 0) clearAll();
    if (pressed >= 0) confirmClear = false;
}

void VoxelEditor::objectPanel(ui::Kit& kit) {
    PropAsset& d = document;
    char text[96];
    kit.header(tr("OBJETO"));
    kit.header(tr("Categoría"));
    const char* const categories[4] = {tr(propCategoryName(0)), tr(propCategoryName(1)), tr(propCategoryName(2)),
                                       tr(propCategoryName(3))};
    // The grid works on an int, while the field is a uint8_t; the copy is written back only when a
    // choice was made.
    int category = d.category;
    if (kit.choiceGrid(500, &category, categories, 4, 2)) d.category = uint8_t(category);

    kit.header(tr("Física"));
    const char* const physics[2] = {tr("Estático (parte del mapa)"), tr("Dinámico (con física)")};
    int dynamic = d.dynamic ? 1 : 0;
    if (kit.choiceGrid(510, &dynamic, physics, 2, 1)) d.dynamic = dynamic == 1;

    // Mass and bounce are offered for dynamic props only; friction further down applies to both
    // kinds.
    if (d.dynamic) {
        kit.header(tr("Masa"));
        const char* const massModes[2] = {tr("Automática"), tr("A mano")};
        // There is no separate flag for the mode: a mass above zero is by hand, and zero means
        // automatic.
        int byHand = d.mass > 0.0f ? 1 : 0;
        // handMassFor starts from the automatic mass and returns at least 1, so the switch to by
        // hand holds on the next frame.
        if (kit.choiceGrid(520, &byHand, massModes, 2, 2)) d.mass = byHand == 1 ? handMassFor(d) : 0.0f;
        if (!(d.mass > 0.0f)) {
            std::snprintf(text, sizeof text, tr("densidad %.0f kg/m3  =  %.1f kg"), double(d.density),
                          double(d.resolvedMass()));
            // Density moves by a factor rather than a fixed amount, so a step suits light and
            // heavy materials alike: 400 goes to 500, 4000 to 5000.
            if (const int step = kit.stepper(530, text)) d.density = stepScaled(d.density, step, kPropDensityRange[0], kPropDensityRange[1]);
        } else {
            std::snprintf(text, sizeof text, "%.1f kg", double(d.mass));
            if (const int step = kit.stepper(532, text)) d.mass = stepScaled(d.mass, step, kPropMassRange[0], kPropMassRange[1]);
        }
        kit.header(tr("Rebote"));
        std::snprintf(text, sizeof text, "%.0f %%", double(d.bounce * 100.0f));
        // Steps of 0.05 show as 5 points on the percent label. A loaded 0.32 snaps to 0.30 first,
        // so a step up gives 0.35.
        if (const int step = kit.stepper(534, text)) d.bounce = stepSnapped(d.bounce, step, 0.05f, kPropBounceRange[0], kPropBounceRange[1]);
    }

    kit.header(tr("Fricción"));
    std::snprintf(text, sizeof text, "%.2f", double(d.friction));
    if (const int step = kit.stepper(536, text)) d.friction = stepSnapped(d.friction, step, 0.05f, kPropFrictionRange[0], kPropFrictionRange[1]);
    kit.header(tr("Destructible"));
    kit.paragraph(tr("Las balas y explosiones le arrancan voxels."), paragraphColour(kit), 16.0f);
    yesNo(kit, 540, &d.destructible);
    kit.header(tr("Explosivo"));
    yesNo(kit, 550, &d.explosive);
    // The power stays in the document while hidden, so turning the flag off and on again keeps it.
    if (d.explosive) {
        std::snprintf(text, sizeof text, tr("potencia %.1f"), double(d.power));
        if (const int step = kit.stepper(560, text)) d.power = stepSnapped(d.power, step, 0.1f, kPropPowerRange[0], kPropPowerRange[1]);
    }
}

void VoxelEditor::filePanel(ui::Kit& kit) {
    kit.header(tr("ARCHIVO"));
    kit.header(tr("Nombre"));
    // A new model's name (a template's, written in Spanish) is offered in the
    // player's language; whatever the field holds is the name it is saved under.
    static const char* const kTemplateNames[] = {"nuevo", "caja", "barril", "pilar"};
    for (const char* name : kTemplateNames) {
        // Both names have to match, so text the player has typed is left alone. Once translated
        // the field differs from the key, and later frames skip it.
        if (document.name != name || std::strcmp(nameBuffer.data(), name) != 0) continue;
        std::snprintf(nameBuffer.data(), nameBuffer.size(), "%s", tr(name));
    }
    kit.textField("##voxname", nameBuffer.data(), nameBuffer.size());
    // The field is passed as typed; saveAs removes the characters that file names cannot hold.
    if (kit.button(600, tr("GUARDAR"), true)) saveAs(std::string(nameBuffer.data()));

    kit.header(tr("Empezar de nuevo"));
    for (int row = 0; row < 2; ++row) {
        const int first = 2 * row;
        // Two templates to a row: row 0 has ids 610 and 611, row 1 has 612 and 613. A press on the
        // right button of row 1 gives template 2 + 1 = 3.
        const int pressed = ui::buttonPair(kit, 610 + first, tr(propTemplateName(first)), true, false, 611 + first,
                                       tr(propTemplateName(first + 1)), true);
        if (pressed >= 0) setDocument(propFromTemplate(first + pressed, 16));
    }

    kit.header(tr("Modelos guardados"));
    if (savedModels.empty())
        kit.paragraph(tr("Todavía no guardaste ninguno."), packColor(0.62f, 0.58f, 0.58f, kit.alpha), 16.0f);
    const int pages = filePages();
    // The list may have become shorter since the last frame, so the page is brought back into
    // range before it is used as an offset.
    filePage = std::clamp(filePage, 0, pages - 1);
    std::string clicked;  // loaded after the list: loading replaces nothing the loop reads, but keeps it plain
    // Page 2 starts at model 12 and shows up to 17, or fewer at the end of the list.
    const size_t first = size_t(filePage) * 6;
    for (size_t i = first; i < savedModels.size() && i < first + 6; ++i) {
        // Ids follow the slot on the page, 630 to 635, not the model, so they stay below the page
        // buttons at 640.
        if (kit.button(int(630 + i - first), savedModels[i].c_str())) clicked = savedModels[i];
    }
    if (!clicked.empty()) loadModel(clicked);
    if (pages >= 2) {
        const int pressed =
            ui::buttonPair(kit, 640, tr("< ANTERIOR"), filePage > 0, false, 641, tr("SIGUIENTE >"), filePage + 1 < pages);
        if (pressed == 0) --filePage;
        if (pressed == 1) ++filePage;
    }
}

// Runs twice a frame, first to measure and then to draw. Anything a panel does outside a widget's
// result therefore happens twice and has to give the same outcome both times, as the page clamp
// does.
void VoxelEditor::panelContent(ui::Kit& kit) {
    switch (openPanel) {
        case 4: materialPanel(kit); break;
        case 5: gridPanel(kit); break;
        case 6: objectPanel(kit); break;
        case 7: filePanel(kit); break;
        // Panels 0 to 3 are the tools. A closed panel, -1, does not get here because sidePanel
        // returns first.
        default: toolPanel(kit); break;
    }
}

// ---------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------

void VoxelEditor::toolColumn(float s, float displayHeight, float dt, bool* testInGame, bool* back) {
    const float colH = std::min(598.0f * s, displayHeight - 28.0f * s);
    ImDrawList* dl = ui::beginBareWindow("##voxcol", 14.0f * s, 14.0f * s, 270.0f * s, colH, s);
    drawPanel(dl, ImVec2(14.0f * s, 14.0f * s), ImVec2(284.0f * s, 14.0f * s + colH), s, 1.0f, -1.0f, 0.0f);
    drawSpacedText(dl, titleFont(), 26.0f * s, ImVec2(30.0f * s, 30.0f * s), packColor(1.0f, 0.3f, 0.22f, 1.0f),
                   tr("EDITOR DE VOXELS"), 3.0f * s);

    ui::Kit kit = panelKit(s, dt);
    kit.drawList = dl;
    kit.x = 22.0f * s;
    kit.width = 254.0f * s;
    kit.y = 74.0f * s;
    auto openOrClose = [&](int panel) {
        // Choosing the open panel again closes it. Dropping confirmClear keeps a half-answered
        // clear question from waiting there on the next visit, and panelTime restarts the slide.
        openPanel = openPanel == panel ? -1 : panel;
        confirmClear = false;
        panelTime = 0.0f;
    };
    for (int t = 0; t < 4; ++t) {
        // Shows the digit keys 1 to 4 that update maps to tools 0 to 3.
        const char hint[2] = {char('1' + t), '\0'};
        if (!columnRow(kit, 10 + t, tr(kToolNames[t]), tool == t, hint, nullptr)) continue;
        // A new tool is taken in hand and its panel opened; a click on the tool already held just
        // toggles the panel.
        if (tool != t) {
            tool = t;
            lastTool = t;
            openPanel = t;
            panelTime = 0.0f;
        } else {
            openOrClose(t);
        }
    }
    kit.y += 18.0f * s;
    char gridHint[48];
    std::snprintf(gridHint, sizeof gridHint, "%dx%dx%d", document.model.nx, document.model.ny, document.model.nz);
    // The grid row shows the sides and the file row a star while changes are unsaved. The material
    // row has no hint because it shows the current colour instead.
    const char* const hints[4] = {nullptr, gridHint, nullptr, unsaved ? "*" : nullptr};
    for (int i = 0; i < 4; ++i) {
        const glm::vec3* swatch = i == 0 ? &colour : nullptr;
        if (columnRow(kit, 20 + i, tr(kSectionNames[i]), openPanel == 4 + i, hints[i], swatch)) openOrClose(4 + i);
    }

    kit.y += 18.0f * s;
    kit.x = 26.0f * s;
    kit.width = 246.0f * s;
    // Undo and redo share a line: two widths of 119·s with 8·s between them fill the 246·s set
    // above.
    if (kit.button(30, tr("Deshacer"), false, !undoStack.empty(), 119.0f * s, 26.0f * s, false)) undo();
    if (kit.button(31, tr("Rehacer"), false, !redoStack.empty(), 119.0f * s, 153.0f * s, true)) redo();
    // The button comes first in the condition so that it is drawn even when the caller passes no
    // flag. The flags are only ever set to true here; resetting them is up to the caller.
    if (kit.button(32, tr("PROBAR EN EL JUEGO (F5)"), true) && testInGame) *testInGame = true;
    if (kit.button(33, tr("VOLVER AL JUEGO (F2)")) && back) *back = true;
    ui::endBareWindow();
}

float VoxelEditor::sidePanel(float s, float displayWidth, float displayHeight, float dt) {
    // A zero width tells drawUi that the help line and the status message may use the full space.
    if (openPanel < 0) return 0.0f;
    const float panelW = voxelPanelWidth(openPanel, s);
    const float left = displayWidth - 14.0f * s - panelW, top = 14.0f * s;
    const float room = std::max(displayHeight - 28.0f * s, 1.0f);
    const float t = std::clamp(panelTime * 5.0f, 0.0f, 1.0f);
    // The opening takes 0.2 s with a smooth start and end. At 0.05 s t is 0.25 and e about 0.156,
    // so the panel is still some 25·s to the right of its place.
    const float e = t * t * (3.0f - 2.0f * t);
    const float slide = (1.0f - e) * 30.0f * s;

    ui::Kit kit = panelKit(s, dt);
    kit.alpha = e;
    kit.width = panelW - 32.0f * s;
    // Measuring pass: the panel's height.
    kit.visible = false;
    kit.x = left + 16.0f * s;
    kit.y = top + 16.0f * s;
    panelContent(kit);
    // kit.y has moved past the last widget, so its distance from top is the content height; a
    // margin is added and the window height caps it.
    const float height = std::min(kit.y - top + 8.0f * s, room);

    ImDrawList* dl = ui::beginBareWindow("##voxbox", left + slide, top, panelW, height, s);
    ui::drawPanelBox(dl, left + slide, top, panelW, height, s, e);
    // Drawing pass.
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, std::max(e, 0.01f));  // the name field's own text fades in too
    kit.drawList = dl;
    kit.visible = true;
    // The slide shifts only the drawing, not the measuring. Both passes have to start at the same
    // y and use the same width, or the measured height would not fit.
    kit.x = left + slide + 16.0f * s;
    kit.y = top + 16.0f * s;
    panelContent(kit);
    ImGui::PopStyleVar();
    ui::endBareWindow();
    // Reports the full width even during the slide, so the texts beside the panel do not creep
    // along with it.
    return panelW;
}

void VoxelEditor::drawUi(bool* testInGame, bool* back) {
    ImGuiIO& io = ImGui::GetIO();
    const float dt = io.DeltaTime;
    const float W = io.DisplaySize.x, H = io.DisplaySize.y;
    // Layout sizes are written for a window 900 pixels high; at 1080 they grow by 1.2.
    const float s = H / 900.0f;
    panelTime += dt;
    // Catches changes made by a digit key or by the eyedropper. An open tool panel follows the new
    // tool, while a material, grid, object or file panel stays open.
    if (tool != lastTool) {
        if (openPanel >= 0 && openPanel <= 3) openPanel = tool;
        lastTool = tool;
    }

    // Runs before the side panel, so a click in the column shows its panel in the same frame.
    toolColumn(s, H, dt, testInGame, back);
    const float panelW = sidePanel(s, W, H, dt);

    // Help line, unsaved note and the status message.
    ImDrawList* bg = ImGui::GetBackgroundDrawList();
    ImFont* body = fontOrCurrent(uiFonts().body);
    // What remains between the column and the side panel: for W = 1600, s = 1 and a 360 panel that
    // is 910. The floor of 50 keeps the wrap width positive in narrow windows.
    const float wrap = std::max(W - 302.0f * s - 28.0f * s - panelW, 50.0f);
    const char* help = tr("Click izquierdo: usar la herramienta.  Click derecho: girar la cámara.  Rueda: acercar.  "
                          "Click del medio: mover.  Ctrl+Z / Ctrl+Y: deshacer / rehacer.");
    const float lineY = H - 40.0f * s;
    drawShadowText(bg, body, 16.0f * s, ImVec2(302.0f * s, lineY), packColor(0.9f, 0.88f, 0.86f, 0.75f), help, wrap);
    if (unsaved)
        drawShadowText(bg, body, 16.0f * s, ImVec2(302.0f * s, lineY - 22.0f * s), packColor(1.0f, 0.8f, 0.3f, 0.9f),
                       tr("Cambios sin guardar"));
    if (statusTimer > 0.0f) {
        // Opaque until the last second, then fades out with the remaining time.
        const float a = std::min(statusTimer, 1.0f);
        const float right = panelW > 0.0f ? W - 14.0f * s - panelW : W;
        const float tw = textWidth(body, 34.0f * s, statusText.c_str());
        // Centres the message between the column's right edge at 284·s and the side panel, or the
        // window edge when no panel is open.
        const float cx = (284.0f * s + right) * 0.5f - tw * 0.5f;
        drawShadowText(bg, body, 34.0f * s, ImVec2(cx, H * 0.08f), packColor(1, 1, 1, a), statusText.c_str());
    }

    // F5, read by update from the shell's key latch, tests the model.
    if (f5Request && testInGame) *testInGame = true;
    // Cleared even when no flag was passed, so an old key press cannot start a test on a later
    // frame.
    f5Request = false;
}
