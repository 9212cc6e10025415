// The map editor's screen: the tool column, the panel box and its bodies, the
// help line, the labels in the 3D view and the status message.
//
// A panel is laid out twice over the same widget calls: a measuring pass that
// only finds its height, then the drawing pass inside a window of that height.
// Texts pass through tr(); names and descriptions from files are drawn as
// text, never used as a format string.
#include "editors/MapEditorUi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/localization.h"
#include "app/ui_setup.h"
#include "editors/maps/MapEditor.h"
#include "editors/maps/MapWorld.h"
#include "imgui.h"
#include "steam/Workshop.h"
#include "ui/MenuWidgets.h"
#include "ui/UiDraw.h"
#include "ui/kit/EditorKit.h"
#include "world/World.h"

namespace {

// Draws the map editor for one frame and turns clicks into changes of the edit state and the
// document, or into an action code the caller carries out. drawMapEditorUi leads: it copies
// document values into the text fields, follows tool changes made elsewhere, then draws the
// column, the open panel and the overlays. The copying must come before the widgets, which edit
// those copies. The functions share one MapEditorUiState, whose openPanel holds either a tool
// number or a MapPanel value. Size and ground wait there as pending values until applied, while
// the other settings take effect at once.
constexpr int kMapsPerPage = 7;

// Indexed by tool number, like kToolHelp below, so both lists must keep the order of MapTool. A
// missing entry would leave a null text.
const char* const kToolNames[MapTool::Count] = {"PARED",    "CUARTO",   "LOSA",  "CALLE", "ESCALERA",
                                                "ABERTURA", "OBJETO",   "GENTE", "QUITAR"};
const char* const kToolHelp[MapTool::Count] = {
    "Arrastrá de un punto a otro: queda una pared con el alto, el grosor y el material elegidos.",
    "Arrastrá un rectángulo: cuatro paredes y, si querés, el techo.",
    "Arrastrá un rectángulo: un piso, un techo o una plataforma a la altura del nivel actual.",
    "Arrastrá de un punto a otro: una calle de asfalto con su línea al medio.",
    "Arrastrá desde abajo hacia arriba: una escalera que sube un piso (3 m).",
    "Arrastrá sobre una pared: abre una puerta o una ventana de ese ancho.",
    "Click: pone el objeto. R lo gira.",
    "Click: pone a alguien (o el punto donde arranca el jugador). R lo gira.",
    "Click sobre un elemento (se marca en rojo) para borrarlo.",
};

// Takes the kit's alpha, so the text fades in with its panel.
uint32_t greyText(const ui::Kit& kit) { return packColor(0.78f, 0.74f, 0.74f, kit.alpha); }

uint32_t packedSwatch(const char* key) {
    const glm::vec3 c = materialSwatch(key);
    return packColor(c.r, c.g, c.b, 1.0f);
}

// A choice among rows of the material or ground table, bound to a material number.
void materialChoice(ui::Kit& kit, int baseId, std::span<const MapMaterial> rows, uint8_t& material) {
    const char* labels[8] = {};
    uint32_t swatches[8] = {};
    // The local arrays hold eight rows; a longer table is cut there.
    const int count = int(std::min<size_t>(rows.size(), 8));
    // Stays -1 when the current material is not in the table. Nothing is then marked, and the
    // check below keeps -1 from being used as an index.
    int chosen = -1;
    for (int i = 0; i < count; ++i) {
        labels[i] = tr(rows[size_t(i)].label);
        swatches[i] = packedSwatch(rows[size_t(i)].key);
        if (rows[size_t(i)].material == material) chosen = i;
    }
    if (kit.choiceGrid(baseId, &chosen, labels, count, 2, swatches) && chosen >= 0) material = rows[size_t(chosen)].material;
}

// The first option stands for true. The value is written, and true returned, only when the grid
// reports a choice.
bool flagChoice(ui::Kit& kit, int baseId, bool& value, const char* whenTrue, const char* whenFalse, int columns) {
    const char* const labels[2] = {tr(whenTrue), tr(whenFalse)};
    int chosen = value ? 0 : 1;
    if (!kit.choiceGrid(baseId, &chosen, labels, 2, columns)) return false;
    value = chosen == 0;
    return true;
}

// A length stepper kept on multiples of `step` within lo..hi.
void lengthStepper(ui::Kit& kit, int baseId, const char* title, float& value, float step, float lo, float hi) {
    kit.header(tr(title));
    char text[32];
    std::snprintf(text, sizeof text, "%.2f m", double(value));
    // Rounds to whole steps before moving: 2.80 with step 0.25 is 11.2, so 11, and one step up
    // gives 12 x 0.25 = 3.00. Clamping comes last, so lo and hi should be multiples of the step
    // themselves.
    if (const int dir = kit.stepper(baseId, text)) value = std::clamp(std::round(value / step + float(dir)) * step, lo, hi);
}

// Position of a ground material in the table, or the fallback when it is not listed, so an unknown
// ground does not move the selection.
int groundIndex(uint8_t ground, int fallback) {
    const auto grounds = mapGrounds();
    for (size_t i = 0; i < grounds.size(); ++i)
        if (grounds[i].material == ground) return int(i);
    return fallback;
}

void togglePanel(MapEditorUiState& ui, int panel) {
    ui.openPanel = ui.openPanel == panel ? MapPanel::None : panel;
    // Restarts the slide-in that panelBox computes from this time.
    ui.panelTime = 0.0f;
}

void panelBody(ui::Kit& kit, World& world, MapDoc& doc, MapEditState& st, int& action) {
    // Read once, so a body that changes openPanel cannot make a second body run in the same pass.
    const int panel = mapEditorUiState().openPanel;
    if (panel >= 0 && panel < MapTool::Count) mapToolPanel(kit, world, doc, st, action);
    if (panel == MapPanel::Level) mapLevelPanel(kit, world, doc, st, action);
    if (panel == MapPanel::Settings) mapSettingsPanel(kit, world, doc, st, action);
    if (panel == MapPanel::File) mapFilePanel(kit, world, doc, st, action);
    if (panel == MapPanel::Workshop) workshopBox(kit, world, doc, st, action);
}

// The kit is rebuilt for each use, while hover and animation state live in the shared UI state and
// so carry over between frames. The caller still has to set the position, the width and, for
// drawing, the draw list.
ui::Kit panelKit(World& world, float s, float dt) {
    MapEditorUiState& ui = mapEditorUiState();
    ui::Kit kit;
    kit.fonts = &uiFonts();
    kit.hoveredId = &ui.hovered;
    kit.anims = ui.anims;
    kit.animCount = int(std::size(ui.anims));
    kit.audio = world.audio;
    kit.scale = s;
    kit.dt = dt;
    return kit;
}

// The box always opens on its form: a finished or failed publish from an
// earlier visit is not shown again.
void openWorkshopBox(MapEditorUiState& ui, int& action) {
    // When the box is already open nothing is reset, so a second click neither clears a running
    // publish status nor asks for another picture.
    if (ui.openPanel == MapPanel::Workshop) return;
    clearPublishStatus();
    ui.openPanel = MapPanel::Workshop;
    ui.panelTime = 0.0f;
    action = MapEditorAction::WorkshopShot;
}

void toolColumn(World& world, MapEditState& st, float s, float H, float dt, int& action) {
    MapEditorUiState& ui = mapEditorUiState();
    const float colH = std::min(762.0f * s, H - 28.0f * s);
    ImDrawList* dl = ui::beginBareWindow("##mapcol", 14.0f * s, 14.0f * s, 270.0f * s, colH, s);
    drawPanel(dl, ImVec2(14.0f * s, 14.0f * s), ImVec2(284.0f * s, 14.0f * s + colH), s, 1.0f, -1.0f, 0.0f);
    drawSpacedText(dl, uiFonts().title, 26.0f * s, ImVec2(30.0f * s, 30.0f * s), packColor(1.0f, 0.3f, 0.22f, 1.0f),
                   tr("EDITOR DE MAPAS"), 3.0f * s);
    MapEditorPanel rows;
    rows.x = 14.0f * s;
    rows.s = s;
    rows.y = 74.0f * s;
    rows.width = 270.0f * s;
    rows.rowHeight = 38.0f * s;
    rows.advance = 42.0f * s;
    rows.draw = dl;
    rows.hovered = &ui.hovered;
    rows.anims = ui.anims;
    rows.animCount = int(std::size(ui.anims));
    rows.audio = world.audio;
    rows.dt = dt;
    // Widget ids must not collide, because the column and the panels share the hover and animation
    // state. The column uses 100 to 122; the tool, level, settings and file panels start at 200,
    // 300, 400 and 500.
    for (int t = 0; t < MapTool::Count; ++t) {
        // The hint is a single character, which gives the digits 1 to 9 and so fits at most nine
        // tools.
        const char hint[2] = {char('1' + t), '\0'};
        if (!mapEditorRow(rows, 100 + t, tr(kToolNames[t]), hint, st.tool == t)) continue;
        if (st.tool != t) {
            st.tool = t;
            st.dragging = false;
            // Recorded here so that followMapTool does not take this click for an outside change
            // on the next frame and restart the slide.
            ui.lastTool = t;
            ui.openPanel = t;
            ui.panelTime = 0.0f;
        } else {
            // Clicking the tool already in use opens or closes its panel and drops any open
            // confirmation question.
            togglePanel(ui, t);
            ui.confirmNew = ui.confirmEnlarge = false;
        }
    }
    rows.y += 18.0f * s;
    char floorHint[32];
    // The translated text is the format string, so each translation must keep its one %d. Floors
    // are 3 m apart: level 6 shows as 2.
    std::snprintf(floorHint, sizeof floorHint, tr("piso %d"), int(std::lround(st.level / 3.0f)));
    const char* const names[3] = {"PISO Y GRILLA", "MAPA", "ARCHIVO"};
    const char* const hints[3] = {floorHint, nullptr, st.dirty ? "*" : nullptr};
    for (int i = 0; i < 3; ++i) {
        // Relies on Level, Settings and File being consecutive MapPanel values in the order of
        // these names.
        if (!mapEditorRow(rows, 110 + i, tr(names[i]), hints[i], ui.openPanel == MapPanel::Level + i)) continue;
        togglePanel(ui, MapPanel::Level + i);
        ui.confirmNew = ui.confirmEnlarge = false;
    }

    ui::Kit kit = panelKit(world, s, dt);
    kit.drawList = dl;
    kit.x = 26.0f * s;
    kit.width = 246.0f * s;
    kit.y = rows.y + 18.0f * s;
    if (kit.button(120, tr("PROBAR EL MAPA (F5)"), true)) action = MapEditorAction::TestMap;
    if (kit.button(121, "WORKSHOP")) openWorkshopBox(ui, action);
    if (kit.button(122, tr("Salir al menú"))) {
        action = MapEditorAction::ExitToMenu;
        ui.openPanel = MapPanel::None;
    }
    ui::endBareWindow();
}

void panelBox(World& world, MapDoc& doc, MapEditState& st, float s, float W, float H, float dt, int& action) {
    MapEditorUiState& ui = mapEditorUiState();
    if (ui.openPanel == MapPanel::None) return;
    const float panelW = (ui.openPanel == MapPanel::Workshop ? 420.0f : 360.0f) * s;
    const float left = W - 14.0f * s - panelW, top = 30.0f * s;
    const float t = std::clamp(ui.panelTime * 5.0f, 0.0f, 1.0f);
    // Smoothstep over 0.2 s: halfway through, at t = 0.5, e is 0.5 and the box is still 15 scaled
    // pixels right of its place.
    const float e = t * t * (3.0f - 2.0f * t);
    const float slide = (1.0f - e) * 30.0f * s;
    ui::Kit kit = panelKit(world, s, dt);
    kit.alpha = e;
    kit.width = panelW - 32.0f * s;
    kit.visible = false;
    kit.x = left + 16.0f * s;
    kit.y = top + 16.0f * s;
    // The measuring pass gets a copy of the action, so it cannot change the one returned to the
    // caller.
    int ignored = action;
    panelBody(kit, world, doc, st, ignored);
    // After the first pass kit.y is the bottom of the content. The height is cut to the screen
    // and, on a tiny window, kept at 1 or more.
    const float height = std::min(kit.y - top + 8.0f * s, std::max(H - top - 14.0f * s, 1.0f));

    ImDrawList* dl = ui::beginBareWindow("##mapbox", left + slide, top, panelW, height, s);
    ui::drawPanelBox(dl, left + slide, top, panelW, height, s, e);
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, std::max(e, 0.01f));
    kit.drawList = dl;
    kit.visible = true;
    // Both coordinates start again from the top, now with the slide added to x. The width stays as
    // measured, so the text wraps the same way and the height still fits.
    kit.x = left + slide + 16.0f * s;
    kit.y = top + 16.0f * s;
    panelBody(kit, world, doc, st, action);
    ImGui::PopStyleVar();
    ui::endBareWindow();
}

// Lengths and directions of the drag, or the cursor's place, in the 3D view.
void measureLabels(World& world, const MapEditState& st, float s, bool uiHolds) {
    if (!st.cursorValid) return;
    MapEditorPanel view;
    // Serves here only to carry the world, font, scale and draw list to mapEditorLabel.
    view.s = s;
    view.world = &world;
    view.labelFont = uiFonts().body;
    view.draw = ImGui::GetForegroundDrawList();
    char text[64];
    if (st.dragging) {
        const float dx = st.dragEnd.x - st.dragStart.x, dz = st.dragEnd.z - st.dragStart.z;
        const bool box = st.tool == MapTool::Room || st.tool == MapTool::Slab;
        if (box) {
            std::snprintf(text, sizeof text, "%.2f x %.2f m", double(std::abs(dx)), double(std::abs(dz)));
        } else {
            // The minus on dz makes a drag toward -z read 90 degrees, with +x as 0. Negative
            // results are moved into 0 to 360, so -45 shows as 315.
            float degrees = std::atan2(-dz, dx) * 57.29578f;
            if (degrees < 0.0f) degrees += 360.0f;
            std::snprintf(text, sizeof text, "%.2f m   %.0f°", double(std::sqrt(dx * dx + dz * dz)), double(degrees));
        }
        // For walls and rooms the label floats at the height the wall will have, otherwise 0.3 m
        // above the drag.
        const bool tall = st.tool == MapTool::Wall || st.tool == MapTool::Room;
        const glm::vec3 mid = (st.dragStart + st.dragEnd) * 0.5f + glm::vec3(0.0f, tall ? st.wallHeight : 0.3f, 0.0f);
        mapEditorLabel(view, mid, text, packColor(1.0f, 0.86f, 0.24f, 1.0f), 30.0f * s);
    } else if (!uiHolds) {
        std::snprintf(text, sizeof text, "x %.2f   z %.2f", double(st.cursor.x), double(st.cursor.z));
        mapEditorLabel(view, st.cursor + glm::vec3(0.0f, 0.5f, 0.0f), text, packColor(0.47f, 0.9f, 1.0f, 0.9f), 20.0f * s);
    }
}

void helpAndStatus(const MapDoc& doc, const MapEditState& st, float s, float W, float H, float boxW) {
    ImDrawList* fg = ImGui::GetForegroundDrawList();
    ImFont* body = uiFonts().body ? uiFonts().body : ImGui::GetFont();
    const float left = 302.0f * s;
    // Wraps the help between the tool column and the open box. The lower limit keeps the width
    // positive on a narrow window.
    const float wrap = std::max(W - boxW - left - 28.0f * s, 100.0f * s);
    const uint32_t colour = packColor(0.9f, 0.88f, 0.86f, 0.75f);
    const char* help = tr("Click derecho: mirar.  WASD, Q y E: mover.  Rueda: acercar.  Shift: rápido (arrastrando: "
                          "recto / libre).  Re Pág y Av Pág: subir y bajar un piso.  R: girar.");
    const float size = 16.0f * s;
    // Measured first because the block is anchored to the bottom edge, with the element count on a
    // line below the help.
    const float helpH = body->CalcTextSizeA(size, 1e9f, wrap, help).y;
    char count[48];
    std::snprintf(count, sizeof count, tr("%d elementos"), int(doc.elements.size()));
    const float y = H - 14.0f * s - helpH - size * 1.3f;
    fg->AddText(body, size, ImVec2(left, y), colour, help, nullptr, wrap);
    fg->AddText(body, size, ImVec2(left, y + helpH + 0.3f * size), colour, count);
    if (st.statusTime <= 0.0f) return;
    const std::string text = trString(st.status);
    ImFont* title = uiFonts().title ? uiFonts().title : body;
    const float ts = 34.0f * s;
    const float tw = title->CalcTextSizeA(ts, 1e9f, 0.0f, text.c_str()).x;
    // Opaque until the last second, then fading: with 0.4 s left the alpha is 0.4.
    const float a = std::min(st.statusTime, 1.0f);
    const float cx = (284.0f * s + W) * 0.5f - tw * 0.5f;
    fg->AddText(title, ts, ImVec2(cx + 2.0f, 0.08f * H + 2.0f), packColor(0.0f, 0.0f, 0.0f, 0.75f * a), text.c_str());
    fg->AddText(title, ts, ImVec2(cx, 0.08f * H), packColor(1.0f, 1.0f, 1.0f, a), text.c_str());
}

}  // namespace

// One state for the whole program, built on first use. The references handed out stay valid until
// exit, so functions can fetch it again instead of passing it along.
MapEditorUiState& mapEditorUiState() {
    static MapEditorUiState state;
    return state;
}

// Colour of a material's button by its table key. A null or unknown key gives a neutral grey, and
// null is tested first because strcmp must not receive it.
glm::vec3 materialSwatch(const char* key) {
    struct Swatch {
        const char* key;
        glm::vec3 colour;
    };
    static const Swatch kSwatches[] = {
        {"brick", {0.58f, 0.26f, 0.18f}},   {"concrete", {0.55f, 0.55f, 0.52f}}, {"plaster", {0.85f, 0.84f, 0.80f}},
        {"wood", {0.42f, 0.28f, 0.16f}},    {"metal", {0.50f, 0.53f, 0.56f}},    {"stone", {0.46f, 0.46f, 0.48f}},
        {"glass", {0.36f, 0.50f, 0.62f}},   {"tile", {0.36f, 0.35f, 0.32f}},     {"grass", {0.25f, 0.45f, 0.18f}},
        {"sand", {0.78f, 0.66f, 0.45f}},    {"dirt", {0.44f, 0.31f, 0.19f}},     {"asphalt", {0.16f, 0.16f, 0.17f}},
        {"floor", {0.90f, 0.90f, 0.88f}},
    };
    for (const Swatch& sw : kSwatches)
        if (key != nullptr && std::strcmp(sw.key, key) == 0) return sw.colour;
    return glm::vec3(127.0f / 255.0f);
}

// Moves in 8 m steps and stops at the limits: 316 plus one step is 324, cut to 320.
float steppedMapSize(float size, int step) { return std::clamp(size + 8.0f * float(step), 40.0f, 320.0f); }

float steppedMapHour(float hour, int step) {
    // The added 24 keeps the value positive when stepping back past midnight: 0 - 0.5 + 24 = 23.5.
    const float turned = std::fmod(hour + 0.5f * float(step) + 24.0f, 24.0f);
    const float half = std::round(turned * 2.0f) / 2.0f;
    // Rounding can reach 24 again: 23.3 plus half an hour is 23.8, which rounds to 24.0 and has to
    // become 0.
    return half >= 24.0f ? 0.0f : half;
}

// Asks for growth beyond 160 m only. Going from 320 down to 200 needs no question.
bool enlargeNeedsConfirmation(float pendingSize, float currentSize) {
    return pendingSize > 160.0f && pendingSize > currentSize;
}

// Rounds up: 14 maps fill 2 pages, 15 need 3. An empty list gives 0, so mapFilePanel returns
// before it uses the count as a limit.
int mapListPageCount(size_t entries) { return int((entries + kMapsPerPage - 1) / kMapsPerPage); }

void followMapTool(MapEditorUiState& ui, int tool) {
    if (tool == ui.lastTool) return;
    // An open tool panel switches to the new tool. A closed panel, or one that belongs to no tool,
    // is left as it is.
    if (ui.openPanel >= 0 && ui.openPanel < MapTool::Count) {
        ui.openPanel = tool;
        ui.panelTime = 0.0f;
    }
    ui.lastTool = tool;
}

void openMapEditorPanel(int index) {
    MapEditorUiState& ui = mapEditorUiState();
    ui.openPanel = index;
    // One second is past the 0.2 s slide, so the panel appears in place at once.
    ui.panelTime = 1.0f;
}

// Returns true only when a panel was really closed, so a caller can give the same key another use
// otherwise. It refuses while text is being typed, and the context check lets it run without
// ImGui.
bool closeMapEditorPanel() {
    MapEditorUiState& ui = mapEditorUiState();
    if (ui.openPanel == MapPanel::None) return false;
    if (ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().WantTextInput) return false;
    ui.openPanel = MapPanel::None;
    ui.confirmNew = ui.confirmEnlarge = false;
    return true;
}

void syncMapEditorFields(const MapDoc& doc, bool widgetActive) {
    // While a widget is active its buffer may be in the middle of an edit, and copying would
    // overwrite what is being typed.
    if (widgetActive) return;
    MapEditorUiState& ui = mapEditorUiState();
    // The copy remembers the name last seen, so the fields are refilled only when the document's
    // name changes from elsewhere.
    if (doc.name != ui.nameCopy) {
        ui.nameCopy = doc.name;
        const std::string shown = shownMapName(doc.name);
        // Cuts between whole characters, so a long name with accents does not end in half of one.
        std::snprintf(ui.name, sizeof ui.name, "%s", cutUtf8(shown.c_str(), sizeof ui.name - 1).c_str());
        std::snprintf(ui.title, sizeof ui.title, "%s", shown.c_str());
    }
    if (doc.description != ui.descriptionCopy) {
        ui.descriptionCopy = doc.description;
        std::snprintf(ui.description, sizeof ui.description, "%s", doc.description.c_str());
    }
    // Another document or a new size discards the pending choices. The stored pointer is only
    // compared here, never followed.
    if (&doc != ui.seenDoc || doc.size != ui.seenSize) {
        ui.seenDoc = &doc;
        ui.seenSize = doc.size;
        ui.pendingSize = doc.size;
        ui.pendingGround = groundIndex(doc.ground, ui.pendingGround);
    }
}

bool mapEditorHasChanges(const World& world) { return world.isMapEditorOpen() && mapEditState(world).dirty; }

// False means either that there was nothing to save or that saveEditedMap returned false; callers
// cannot tell which.
bool saveEditedMapIfChanged(World& world) { return mapEditorHasChanges(world) && saveEditedMap(world); }

void mapToolPanel(ui::Kit& kit, World&, MapDoc&, MapEditState& st, int&) {
    // Shows the tool whose panel is open, which is not read from st.tool. The clamp keeps both
    // text tables in range for any other panel value.
    const int tool = std::clamp(mapEditorUiState().openPanel, 0, MapTool::Count - 1);
    kit.header(tr(kToolNames[tool]));
    kit.paragraph(tr(kToolHelp[tool]), greyText(kit), 18.0f);
    if (tool == MapTool::Wall || tool == MapTool::Room || tool == MapTool::Slab || tool == MapTool::Stairs) {
        kit.header(tr("Material"));
        materialChoice(kit, 200, mapMaterials(), st.material);
    }
    if (tool == MapTool::Wall || tool == MapTool::Room) {
        lengthStepper(kit, 220, "Altura", st.wallHeight, 0.25f, 0.5f, 9.0f);
        lengthStepper(kit, 222, "Grosor", st.wallThickness, 0.25f, 0.25f, 1.5f);
    }
    if (tool == MapTool::Room) {
        kit.header(tr("Techo"));
        flagChoice(kit, 224, st.roof, "Con techo", "Sin techo", 2);
    }
    if (tool == MapTool::Road) lengthStepper(kit, 226, "Ancho", st.roadWidth, 0.5f, 2.0f, 14.0f);
    if (tool == MapTool::Stairs) lengthStepper(kit, 228, "Ancho", st.stairsWidth, 0.25f, 0.75f, 4.0f);
    if (tool == MapTool::Opening) {
        kit.header(tr("Tipo"));
        // The state stores "window" but the grid lists the door first, so the flag is inverted on
        // the way in and, after a choice, on the way out.
        bool door = !st.window;
        if (flagChoice(kit, 230, door, "Puerta", "Ventana", 2)) st.window = !door;
    }
    if (tool == MapTool::Object) {
        kit.header(tr("Objeto"));
        const char* labels[6];
        for (int i = 0; i < 6; ++i) labels[i] = tr(propLabel(i));
        kit.choiceGrid(240, &st.propKind, labels, 6, 2);
    }
    if (tool == MapTool::People) {
        kit.header(tr("Quién"));
        const char* labels[5];
        // The grid's index is stored as it is in spawnKind, so the labels must keep the order of
        // the kinds.
        for (int i = 0; i < 5; ++i) labels[i] = tr(spawnLabel(i));
        kit.choiceGrid(250, &st.spawnKind, labels, 5, 1);
    }
}

void mapLevelPanel(ui::Kit& kit, World&, MapDoc&, MapEditState& st, int&) {
    kit.header(tr("PISO Y GRILLA"));
    kit.paragraph(tr("Re Pág y Av Pág también suben y bajan un piso."), greyText(kit), 18.0f);
    kit.header(tr("Nivel"));
    char text[64];
    std::snprintf(text, sizeof text, tr("Nivel: %.2f m (piso %d)"), double(st.level), int(std::lround(st.level / 3.0f)));
    if (const int step = kit.stepper(300, text)) {
        // One floor is 3 m, and the result stays between the ground and kMapTopLevel. Picking a
        // level by hand also switches off onSurface.
        st.level = std::clamp(st.level + 3.0f * float(step), 0.0f, kMapTopLevel);
        st.onSurface = false;
    }
    kit.header(tr("Grilla (m)"));
    const char* const grids[3] = {"0.25 m", "0.50 m", "1.00 m"};
    // Compared with a tolerance because the grid is a float. Anything that is neither 1.0 nor 0.5
    // shows as 0.25.
    int chosen = std::abs(st.grid - 1.0f) <= 0.01f ? 2 : (std::abs(st.grid - 0.5f) <= 0.01f ? 1 : 0);
    if (kit.choiceGrid(310, &chosen, grids, 3, 3)) st.grid = chosen == 2 ? 1.0f : (chosen == 1 ? 0.5f : 0.25f);
    kit.header(tr("Líneas"));
    flagChoice(kit, 320, st.straightLines, "Rectas (0, 45 y 90°)", "Libres", 1);
}

void mapSettingsPanel(ui::Kit& kit, World& world, MapDoc& doc, MapEditState& st, int&) {
    MapEditorUiState& ui = mapEditorUiState();
    kit.header(tr("MAPA"));
    kit.header(tr("Nombre del mapa"));
    if (kit.textField("##nombre", ui.name, sizeof ui.name)) {
        doc.name = ui.name;
        // Updated together with the document, so syncMapEditorFields sees no difference and leaves
        // the buffer alone.
        ui.nameCopy = doc.name;
        // The Workshop box's title is the same name: it publishes what is typed here.
        std::snprintf(ui.title, sizeof ui.title, "%s", ui.name);
        st.dirty = true;
    }
    kit.header(tr("Tamaño"));
    char text[96];
    std::snprintf(text, sizeof text, "%.0f x %.0f m", double(ui.pendingSize), double(ui.pendingSize));
    // Changes the pending size alone; the terrain is not touched until the apply button or the
    // confirmation below.
    if (const int step = kit.stepper(400, text)) ui.pendingSize = steppedMapSize(ui.pendingSize, step);
    if (ui.pendingSize > 240.0f) {
        kit.paragraph(tr("MAPA MUY GRANDE: usa cerca de 1 GB de memoria y los FPS pueden bajar a menos de la mitad. "
                         "Probalo (F5) antes de compartirlo."),
                      packColor(1.0f, 0.4f, 0.3f, kit.alpha), 18.0f);
    } else if (ui.pendingSize > 160.0f) {
        kit.paragraph(tr("MAPA GRANDE: tarda más en cargar y puede bajar los FPS en PCs modestas."),
                      packColor(1.0f, 0.8f, 0.3f, kit.alpha), 18.0f);
    }
    kit.header(tr("Piso"));
    const auto grounds = mapGrounds();
    // Works on a local copy taken from the pending index and turned back into an index afterwards.
    // The clamp assumes that the table has at least one ground.
    uint8_t ground = grounds[size_t(std::clamp(ui.pendingGround, 0, int(grounds.size()) - 1))].material;
    materialChoice(kit, 410, grounds, ground);
    ui.pendingGround = groundIndex(ground, ui.pendingGround);
    const bool differs = ui.pendingSize != doc.size || ground != doc.ground;
    if (differs && !ui.confirmEnlarge) {
        if (kit.button(420, tr("Aplicar tamaño y piso"), true)) {
            // A large enlargement only raises the question here, and the button is hidden while it
            // stands. Anything else is applied at once.
            if (enlargeNeedsConfirmation(ui.pendingSize, doc.size)) ui.confirmEnlarge = true;
            else resizeEditedMap(world, ui.pendingSize, ground);
        }
    }
    if (ui.confirmEnlarge) {
        std::snprintf(text, sizeof text, tr("¿Agrandar el mapa a %.0f x %.0f m?"), double(ui.pendingSize),
                      double(ui.pendingSize));
        kit.paragraph(text, packColor(1.0f, 0.8f, 0.3f, kit.alpha), 20.0f);
        kit.paragraph(tr("Un mapa de más de 160 m rinde peor: carga más lento, usa más memoria y con mucha gente o "
                         "mucha construcción los FPS bajan. Lo que ya dibujaste se conserva."),
                      greyText(kit), 18.0f);
        const int pressed = ui::buttonPair(kit, 422, tr("Agrandar igual"), true, true, 423, tr("Cancelar"), true);
        if (pressed == 0) {
            ui.confirmEnlarge = false;
            resizeEditedMap(world, ui.pendingSize, ground);
        } else if (pressed == 1) {
            ui.confirmEnlarge = false;
            // Cancelling restores the size but keeps the chosen ground, so the apply button comes
            // back if the ground still differs.
            ui.pendingSize = doc.size;
        }
    }
    kit.header(tr("Hora del día"));
    const int hours = int(std::floor(doc.hour));
    const int minutes = int(std::lround((doc.hour - float(hours)) * 60.0f)) % 60;
    std::snprintf(text, sizeof text, "%02d:%02d", hours, minutes);
    if (const int step = kit.stepper(430, text)) {
        doc.hour = steppedMapHour(doc.hour, step);
        // The hour is also given to the running world, so the light changes without a rebuild or
        // the apply button.
        world.environment().hour = doc.hour;
        st.dirty = true;
    }
}

void mapFilePanel(ui::Kit& kit, World& world, MapDoc& doc, MapEditState& st, int&) {
    MapEditorUiState& ui = mapEditorUiState();
    kit.header(tr("ARCHIVO"));
    const int pressed = ui::buttonPair(kit, 500, st.dirty ? tr("Guardar *") : tr("Guardar"), true, true, 501,
                                       tr("Deshacer (Ctrl+Z)"), !st.undoStack.empty());
    if (pressed == 0) saveEditedMap(world);
    if (pressed == 1) undoMapEdit(world);
    if (!ui.confirmNew) {
        if (kit.button(502, tr("Nuevo"))) ui.confirmNew = true;
    } else {
        kit.paragraph(tr("¿Empezar un mapa vacío? Lo que no guardaste se pierde."), packColor(1.0f, 0.8f, 0.3f, kit.alpha),
                      18.0f);
        const int answer = ui::buttonPair(kit, 503, tr("Sí, mapa nuevo"), true, true, 504, tr("Cancelar"), true);
        if (answer == 0) {
            ui.confirmNew = false;
            doc.name = kNewMapName;
            newEditedMap(world, 80.0f, mapGrounds()[0].material);
            // Stops here so the rest of the panel is not laid out in the same pass that started a
            // new map.
            return;
        }
        if (answer == 1) ui.confirmNew = false;
    }
    kit.header(tr("Abrir..."));
    const double now = ImGui::GetCurrentContext() != nullptr ? ImGui::GetTime() : 0.0;
    // Reads the folder in the drawing pass only, and at most once every two seconds, instead of
    // twice per frame. The measuring pass therefore uses the list from the last read.
    if (kit.visible && now - ui.mapsReadAt > 2.0) {
        ui.maps = listMaps();
        ui.mapsReadAt = now;
    }
    if (ui.maps.empty()) {
        kit.paragraph(tr("Todavía no hay mapas guardados."), packColor(0.72f, 0.68f, 0.68f, kit.alpha), 18.0f);
        return;
    }
    const int pages = mapListPageCount(ui.maps.size());
    // The list may have shrunk since the page was chosen. It is not empty at this point, so pages
    // - 1 is at least 0.
    ui.page = std::clamp(ui.page, 0, pages - 1);
    const size_t first = size_t(ui.page) * kMapsPerPage;
    const size_t last = std::min(first + kMapsPerPage, ui.maps.size());
    for (size_t i = first; i < last; ++i) {
        const MapListEntry& entry = ui.maps[i];
        std::string label = shownMapName(entry.name, entry.example);
        if (entry.example) label += std::string("  (") + tr("ejemplo") + ")";
        if (entry.workshop) label += "  (Workshop)";
        const bool chosen = entry.path == doc.path;
        // Seven rows take ids 520 to 526, clear of the page buttons at 540. The map already open
        // is highlighted and a click on it does nothing.
        if (kit.button(520 + int(i - first), label.c_str(), chosen) && !chosen) {
            const std::string path = entry.path;  // the list may be re-read by the reopening
            openMapInEditor(world, path);
            return;
        }
    }
    if (pages > 1) {
        // The buttons are disabled at the first and last page, so the page does not wrap round.
        const int turn = ui::buttonPair(kit, 540, "<", ui.page > 0, false, 541, ">", ui.page + 1 < pages);
        if (turn == 0) --ui.page;
        if (turn == 1) ++ui.page;
    }
}

// Returns whether the interface holds the mouse or keyboard, so the caller can keep that input
// from the map. The action starts as None in each call and the last widget to set it wins.
bool drawMapEditorUi(World& world, const UiFonts&, int& action) {
    action = MapEditorAction::None;
    MapEditorUiState& ui = mapEditorUiState();
    if (!world.isMapEditorOpen()) {
        ui.openPanel = MapPanel::None;
        return false;
    }
    MapEditState& st = mapEditState(world);
    MapDoc& doc = mapDoc(world);
    ImGuiIO& io = ImGui::GetIO();
    const float W = io.DisplaySize.x, H = io.DisplaySize.y;
    // The layout is drawn for a height of 900 pixels, so at 1080 everything is 1.2 times larger.
    const float s = H / 900.0f;
    const float dt = io.DeltaTime;
    // Zero stands for no choice yet and is replaced by the first material of the table before a
    // panel can show it.
    if (st.material == 0) st.material = mapMaterials()[0].material;
    syncMapEditorFields(doc, ImGui::IsAnyItemActive());
    ui.panelTime += dt;
    followMapTool(ui, st.tool);
    if (ui.workshopRequest) {
        ui.workshopRequest = false;
        // Closed first because openWorkshopBox does nothing when the box is already open, and the
        // request needs a fresh form and a new picture.
        ui.openPanel = MapPanel::None;
        openWorkshopBox(ui, action);
    }
    // The column comes before the box, so a panel opened by a click is laid out in the same frame.
    toolColumn(world, st, s, H, dt, action);
    panelBox(world, doc, st, s, W, H, dt, action);
    // Must match the widths used in panelBox, or the help text would run under the box.
    const float boxW = ui.openPanel == MapPanel::None ? 0.0f : (ui.openPanel == MapPanel::Workshop ? 420.0f : 360.0f) * s;
    // Taken after the widgets are drawn, so one that became active in this frame already counts.
    const bool holds = io.WantCaptureMouse || io.WantTextInput || ImGui::IsAnyItemActive();
    helpAndStatus(doc, st, s, W, H, boxW);
    measureLabels(world, st, s, holds);
    return holds;
}

bool writeWorkshopPreview(const std::string& path, const std::vector<uint8_t>& pixels, int width, int height) {
    return makeWorkshopPreview(path, pixels, width, height);
}
