/*
 * Draws the title menu one frame at a time and turns what the player picks into either another
 * screen or a result code for the caller. draw() opens the frame on MenuState, paints the
 * background and title, lets the current screen draw itself, then adds the help line, footer and
 * cursor and returns what endFrame() gives. Card screens take their rows from the constant tables
 * or from the list of maps on disk, place them with cardLayout() and pass the picked row to
 * activateCard(). The choices that outlive a frame, such as screen, category, raid and map index,
 * sit in MenuState; the map cards are kept in a static list here.
 */
#include "ui/menus/MainMenu.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/localization.h"
#include "app/settings.h"
#include "audio/Audio.h"
#include "editors/maps/MapDoc.h"
#include "imgui.h"
#include "ui/MenuWidgets.h"
#include "ui/UiDraw.h"
#include "ui/menus/ChallengesScreen.h"
#include "ui/menus/MenuState.h"
#include "ui/menus/OptionsScreen.h"
#include "ui/menus/RecordsScreen.h"
#include "ui/menus/WorkshopBrowser.h"
#include "ui/menus/SwatLoadout.h"

namespace MainMenu {

namespace {

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------
constexpr CardRow kPlayCards[] = {
    {"SANDBOX",
     "Sin objetivos: ciudad, desierto, demolición, bosque procedural y mapa vacío. Spawneá lo que quieras (menú B).", 0,
     2, "modo_sandbox", "map_metro"},
    {"GUERRA",
     "La arena gigante del desierto, 40 contra 40, o la guerra de trincheras, 10 contra 10 limpiando línea por línea, "
     "de día o de noche.",
     0, 4, "modo_guerra", "tank"},
    {"MODO DIOS",
     "Sin personaje: volás sobre el mapa y jugás con la gente. Agarrala y revoleala, estirala hasta arrancarle los "
     "brazos, colgala, clavala, tirale rayos, fuego y hielo.",
     20, -1, "modo_dios", "tornado"},
    {"ARENA GORE",
     "Coliseo con público: oleadas que entran por las puertas, armas de premio en el centro y la tribuna que enloquece "
     "con cada baja.",
     6, -1, "modo_arena", "map_gorearena"},
    {"OPERACIONES POLICIALES",
     "Con tu escuadrón: redada a un aguantadero, asalto a un banco con rehenes y un laboratorio de drogas.", 0, 0,
     "modo_policia", "map_raid"},
    {"DRON DE ATAQUE",
     "Cámara térmica desde el aire: cañón de 30 mm, misiles guiados por láser y bombas contra células hostiles en una "
     "aldea. Cuidado con los civiles.",
     22, -1, "modo_dron", "map_village"},
    {"ZOMBIES",
     "Evacuación en la ciudad, oleadas en el CQB nocturno y en el hospital, y una noche entera en el bosque.", 0, 1,
     "modo_zombies", "map_evac"},
    {"MAR ABIERTO",
     "De noche, en el medio del océano. Algo enorme vive en el fondo y te mandaron a cazarlo: tenés un submarino con "
     "sonar, focos y seis arpones. Cuanto más bajás, más presión, menos luz y más cerca se lo escucha. Cuando el agua "
     "quede vacía, agarrate.",
     31, -1, "modo_mar", "sub"},
    {"CAZA",
     "El bosque al amanecer, un rifle de cerrojo y quince balas: cobrá cinco presas. Vale más el tiro limpio y de "
     "lejos; acercate agachado o cuerpo a tierra, que te ven y te escuchan. Y ojo con el oso.",
     28, -1, "modo_caza", "deer"},
};

// Category 0. The results 13, 7 and 8 are also named one by one in activateCard(), which sends
// them through the SWAT loadout first. A new card here with another result would skip that screen
// unless it is added there too.
constexpr CardRow kPoliceCards[] = {
    {"REDADA",
     "Misión: entrá con tu escuadrón al aguantadero, arrestá o abatí a los sospechosos y liberá a los rehenes.", 13, -1,
     "modo_redada", "map_raid"},
    {"ASALTO AL BANCO",
     "Ladrones con rehenes en el hall de un banco: si no avanzás, ejecutan uno cada 75 segundos. Con tu escuadrón "
     "SWAT.",
     7, -1, "modo_banco", "hostage"},
    {"LABORATORIO",
     "Redada a un laboratorio de drogas de madrugada: destruí las estaciones de cocina. Cuidado: los tambores verdes "
     "largan gas tóxico.",
     8, -1, "modo_laboratorio", "junkie"},
};

// Category 1. These rows have category -1 and results that activateCard() does not single out, so
// a pick is requested at once with no screen in between.
constexpr CardRow kZombieCards[] = {
    {"EVACUACIÓN",
     "Brote zombie en la ciudad: aguantá 4 minutos y subí con el gancho al techo donde aterriza el helicóptero.", 10,
     -1, "modo_evacuacion", "map_evac"},
    {"OLEADAS: CQB NOCTURNO",
     "Sobreviví oleadas de zombies y soldados en un edificio oscuro con luces, puertas y vidrios.", 11, -1, "modo_cqb",
     "zombie_runner"},
    {"OLEADAS: HOSPITAL",
     "Hospital abandonado de madrugada: pasillos a oscuras, luces que titilan, camillas ensangrentadas y pacientes que "
     "ya no son pacientes.",
     12, -1, "modo_hospital", "zombie_bloater"},
    {"NOCHE EN EL BOSQUE",
     "Sobreviví de las 22 a las 6: los zombies salen de entre los árboles y cada tanto viene una horda. Linterna, "
     "escopeta y molotovs.",
     5, -1, "modo_noche", "map_nightforest"},
};

// Category 2, a mix of actions: rows with category -1 request their result, while MIS MAPAS and
// WORKSHOP open another screen and their result 0 is never used. The last three rows have neither
// picture nor fallback, so their cards are drawn with a null picture key.
constexpr CardRow kSandboxCards[] = {
    {"CIUDAD",
     "Más de un kilómetro de ciudad que se va cargando a medida que avanzás: edificios amueblados con escalera hasta "
     "la terraza, tiendas, puestos de comida, plazas, gente, policía y vehículos. Lo que rompés queda roto.",
     29, -1, "modo_ciudad", "map_metro"},
    {"DESIERTO",
     "Cuatro kilómetros de dunas para ir a fondo en jeep, en moto o a caballo: llanos, mesetas de roca, una ruta que "
     "lo cruza, oasis, ruinas y campamentos.",
     30, -1, "modo_desierto", "map_desert"},
    {"DEMOLICIÓN",
     "Casa de dos pisos, estacionamiento sobre columnas y una chimenea: volá lo que los sostiene y se vienen abajo.", 4,
     -1, "modo_demolicion", "map_demolition"},
    {"BOSQUE PROCEDURAL", "Colinas y árboles nuevos cada vez. Ideal para prender fuego todo.", 2, -1, "modo_bosque",
     "map_forest"},
    {"MAPA VACÍO", "Piso blanco con grilla para probar armas y bichos de a uno.", 3, -1, "modo_vacio", "map_empty"},
    {"MIS MAPAS", "Jugá los mapas que armaste con el editor (y los de ejemplo).", 0, kCategoryMyMaps, nullptr,
     nullptr},
    {"EDITOR DE MAPAS",
     "Armá tu propio mapa como en un programa de planos: paredes de un punto a otro, cuartos, pisos, calles, "
     "escaleras, puertas, objetos y gente.",
     23, -1, nullptr, nullptr},
    {"WORKSHOP",
     "Mapas de la comunidad de Steam: los más votados, los que son tendencia y los nuevos. Suscribite y jugalos, y "
     "votá los que te gusten.",
     0, kListCategoryWorkshop, nullptr, nullptr},
};

// Category 4, not 3: heading 3 in listHeading() belongs to MIS MAPAS, whose cards do not come from
// a table.
constexpr CardRow kWarCards[] = {
    {"ARENA GIGANTE",
     "Mapa enorme, dos ejércitos de 40 que se reponen con refuerzos hasta sumar 1000 bajas. El terreno queda como lo "
     "deja la batalla: cráteres, túneles y casas partidas.",
     25, -1, "modo_arena_gigante", "tank"},
    {"GUERRA DE TRINCHERAS",
     "10 contra 10 en un campo embarrado: salí de tu trinchera, cruzá la tierra de nadie y limpiá las cuatro líneas "
     "enemigas una por una.",
     26, -1, "modo_trincheras", "map_trench"},
    {"TRINCHERAS: NOCHE",
     "La misma guerra de trincheras de noche y con lluvia: visión nocturna (F4), linterna y las bengalas enemigas que "
     "iluminan la tierra de nadie unos segundos.",
     27, -1, "modo_trincheras_noche", "soldier"},
};

// The god-mode maps. A row's position is what drawMapChoice() stores in state.mapIndex, and
// godMapKind() turns that position into the last column, so reordering rows also changes what a
// kept index means. With seven rows the valid indices are 0 to 6.
constexpr GodMapRow kGodMaps[] = {
    {"CIUDAD", "Manzanas con edificios que se derrumban, autos, gente y una plaza con fuente.", "dios_ciudad",
     "map_city", 19},
    {"BOSQUE", "Colinas y árboles nuevos cada vez: ramas para colgar gente y pasto para prender fuego.",
     "dios_bosque", "map_forest", 3},
    {"EDIFICIO", "El edificio del CQB: pasillos, puertas, vidrios y luces. Techo para las sogas.", "dios_edificio",
     "map_cqb", 1},
    {"HOSPITAL", "Hospital abandonado de madrugada, camillas y pasillos a oscuras.", "dios_hospital",
     "zombie_bloater", 12},
    {"DEMOLICIÓN", "Casa de dos pisos, estacionamiento sobre columnas y una chimenea.", "dios_demolicion",
     "map_demolition", 5},
    {"MAPA VACÍO", "Piso blanco con grilla. Nada que distraiga.", "dios_vacio", "map_empty", 2},
    {"ALDEA", "Aldea del desierto: recintos amurallados, casas de techo plano, calles y palmeras.", "dios_aldea",
     "map_village", 13},
};

// One button of the title screen. With screen at 0 or above the button opens that screen and
// result is ignored; with -1 it requests result instead, as the voxel editor does with 14 and
// SALIR with 17.
struct TitleButton {
    const char* label;
    const char* help;
    int screen;  // -1: returns `result`
    int result;
};
// Drawn top to bottom in this order. The loop in draw() runs to a fixed 7 and the help line's
// place is worked out from button 6, so both must change along with the number of rows.
constexpr TitleButton kTitleButtons[] = {
    {"JUGAR", "Modo dios, operaciones policiales, zombies, arena gore y sandbox.", kMenuPlay, 0},
    {"RÉCORDS", "Tus estadísticas: bajas, decapitaciones, rachas, mejores oleadas y redadas.", kMenuRecords, 0},
    {"DESAFÍOS", "Completá desafíos para desbloquear modificadores locos y skins de armas.", kMenuChallenges, 0},
    {"EDITOR DE VOXELS", "Creá tus propios modelos bloque por bloque y spawnealos en el juego.", -1, 14},
    {"OPCIONES", "Mouse, campo de visión, volumen, cantidad de gore, sombras y pantalla.", kMenuOptions, 0},
    {"CRÉDITOS", "Con qué está hecho Tessaranth.", kMenuCredits, 0},
    {"SALIR", "Volver al escritorio.", -1, 17},
};

// The MIS MAPAS cards, built from disk on entering the list; they keep
// their texts between visits.
struct MyMapCard {
    // Owned copies, because the card rows and the path list built each frame only point into these
    // strings.
    std::string title, path;
    // Points at a string literal, so it needs no owner. It is kept untranslated and goes through
    // tr() when the card is drawn.
    const char* description;
};
// The one list behind MIS MAPAS. Clearing or growing it invalidates pointers taken from its
// strings, so it is refilled before the frame's rows are built, never after.
std::vector<MyMapCard>& myMapCards() {
    static std::vector<MyMapCard> cards;
    return cards;
}

// Screens that shrink the title to make room for their contents. cardLayout() assumes the small
// title: on a 900 high, 1600 wide display cards start near y 199, while the large title reaches
// down to about 203 and would overlap them.
bool compactScreen(int screen) { return screen == 1 || screen == 7 || screen == 8 || screen == 9 || screen == 10; }

// Falls back to ImGui's current font when a menu font is null.
ImFont* orDefault(ImFont* font) { return font ? font : ImGui::GetFont(); }

void heading(MenuState& state, ImDrawList* draw, glm::vec2 at, const char* text, float s, float alpha) {
    drawTrackedText(draw, state.headingFont, 30.0f * s, at, packColor(1, 0.3f, 0.22f, alpha), text, 4.0f * s);
}

// The card a row's picture comes from: its own key when it has a picture,
// else the fallback.
const char* pictureKey(MenuState& state, const char* primary, const char* fallback) {
    // A null key is skipped before the lookup, since some rows have no picture. The fallback is
    // returned unchecked and may itself be null.
    if (primary && state.thumbnail(primary) != 0) return primary;
    return fallback;
}

}  // namespace

std::span<const CardRow> playCards() { return kPlayCards; }

// The table for a category number as stored in state.category. A number without a table gives an
// empty span, which draws as a list with just the back card.
std::span<const CardRow> listCards(int category) {
    switch (category) {
        case 0: return kPoliceCards;
        case 1: return kZombieCards;
        case 2: return kSandboxCards;
        case 4: return kWarCards;
        default: return {};
    }
}

const char* listHeading(int category) {
    static const char* const kHeadings[] = {"OPERACIONES POLICIALES", "ZOMBIES", "SANDBOX", "MIS MAPAS", "GUERRA"};
    // The bounds test keeps an unknown category from indexing past the five headings; it gets an
    // empty heading instead.
    return category >= 0 && category < 5 ? kHeadings[category] : "";
}

std::span<const GodMapRow> godMaps() { return kGodMaps; }

// The index is clamped, so -1 gives the first map's kind and 9 the last one's. The upper bound 6
// is tied to the seven rows of kGodMaps.
int godMapKind(int index) { return kGodMaps[size_t(std::clamp(index, 0, 6))].mapKind; }

// Places n cards and the back card below the small title. Sizes scale with the height, 900 being
// scale 1, while the column count follows the width. drawCardScreen() and drawMapChoice() both
// read their grid from here, so cards and back card stay in step.
CardLayout cardLayout(int screen, int n, float W, float H) {
    CardLayout L;
    const float s = H / 900.0f;
    // The cell size and bottom edge of the small title, worked out again with the same factors as
    // in draw(). If the title's size or top changes there, these two lines must follow or the
    // cards drift from it.
    const float c = std::min(0.8f * W / 60.0f, 0.0165f * H) * 0.55f;
    const float b = 0.075f * H + 7.0f * c;
    const float g = 14.0f * s;
    const float U = 0.89f * W;
    // Columns of at least 300 scaled pixels that fit. One gap is added to the width because n
    // columns have only n - 1 gaps between them. At 1600 by 900: (1424 + 14) / (300 + 14) = 4.58,
    // so 4.
    const int fit = int(std::floor((U + g) / (300.0f * s + g)));
    if (screen == kMenuMapChoice) {
        L.columns = std::clamp(fit, 2, 4);
    } else {
        // At least two columns even on a narrow display, where cards then become thinner than 300.
        // The play list stops at three, the others at four.
        L.columns = std::min(screen == kMenuPlay ? 3 : 4, std::max(2, fit));
    }
    // Rounded up: 7 cards in 4 columns take (7 + 3) / 4 = 2 rows. Zero cards give zero rows.
    L.rows = (n + L.columns - 1) / L.columns;
    const bool spare = n % L.columns != 0;
    // When the last row is full, the back card needs a line of its own, so its height and a gap
    // are held back from the cards. With a free cell it sits in the grid and costs nothing.
    const float e = spare ? 0.0f : 48.0f * s + g;
    L.gap = g;
    L.left = 0.055f * W;
    L.top = b + 30.0f * s + 44.0f * s;
    L.width = (U - float(L.columns - 1) * g) / float(L.columns);
    const float cap = screen == kMenuPlay ? 200.0f * s : screen == kMenuMapChoice ? 150.0f * s : 180.0f * s;
    // An empty list counts as one row here, which avoids dividing by zero below.
    const int r = std::max(1, L.rows);
    // The cards share what is left above the footer, up to the cap. The nine play cards at 1600 by
    // 900 make 3 rows: (900 - 40.5 - 16 - 62 - 198.7 - 28) / 3 is about 185, under the cap of 200.
    L.height = std::min(cap, (H - 0.045f * H - 16.0f * s - e - L.top - float(r - 1) * g) / float(r));
    L.backHeight = 48.0f * s;
    L.backWidth = std::min(320.0f * s, L.width);
    if (spare) {
        const int col = n % L.columns;
        // The first free cell of the last row, with the back card's bottom edge aligned to the
        // cards' bottom. Seven maps in 4 columns leave column 3 of the second row.
        L.backPos = glm::vec2(L.left + float(col) * (L.width + g),
                              L.top + float(L.rows - 1) * (L.height + g) + L.height - L.backHeight);
    } else {
        L.backPos = glm::vec2(L.left, L.top + float(L.rows) * (L.height + g));
    }
    return L;
}

void drawCredits(MenuState& state, ImDrawList* draw, glm::vec2 pos, float s) {
    drawTrackedText(draw, state.headingFont, 20.0f * s, pos, packColor(0.75f, 0.72f, 0.72f, 1), tr("UN JUEGO DE"),
                    3.0f * s);
    const glm::vec2 maker(pos.x, pos.y + 22.0f * s);
    // The shadow goes first so the bright text covers it. Its offset is a flat 2 pixels and does
    // not scale with the display.
    drawTrackedText(draw, state.titleFont, 48.0f * s, maker + glm::vec2(2.0f), packColor(0, 0, 0, 0.7f),
                    "HALVANE GAMES", 4.0f * s);
    drawTrackedText(draw, state.titleFont, 48.0f * s, maker, packColor(1, 0.95f, 0.92f, 1), "HALVANE GAMES", 4.0f * s);
    struct Row {
        const char* label;
        const char* value;
        bool translated;
    };
    // What the game is built with.
    static const Row kRows[] = {
        {"MOTOR", "C++20 · OpenGL 3.3 · todo procedural", true},
        {"FÍSICA", "Bullet Physics", false},
        {"VENTANAS E INTERFAZ", "GLFW, Dear ImGui, GLM", true},
        {"AUDIO", "OpenAL Soft, mpg123", false},
        {"TIPOGRAFÍAS", "Bebas Neue y Roboto Condensed (SIL Open Font License)", true},
        {"VOXELS, GORE Y IA", "hechos a mano, bloque por bloque", true},
    };
    // Six rows, matching kRows, 50 scaled pixels apart. The last value ends near 380 below pos,
    // clear of the VOLVER button that draw() places at 440.
    for (int i = 0; i < 6; ++i) {
        const float y = pos.y + 84.0f * s + 50.0f * s * float(i);
        drawTrackedText(draw, state.headingFont, 24.0f * s, glm::vec2(pos.x, y), packColor(1, 0.3f, 0.22f, 1),
                        tr(kRows[i].label), 1.5f * s);
        // Values made up just of library names are shown as they stand; the others go through
        // tr().
        const char* value = kRows[i].translated ? tr(kRows[i].value) : kRows[i].value;
        draw->AddText(orDefault(state.bodyFont), 20.0f * s, ImVec2(pos.x, y + 25.0f * s),
                      packColor(0.85f, 0.82f, 0.82f, 1), value);
    }
}

void drawMenuFooter(MenuState& state, ImDrawList* draw, float W, float H, float s) {
    ImFont* font = orDefault(state.smallFont);
    const float size = 16.0f * s;
    const float y = H - 0.0225f * H - 8.0f * s;
    const uint32_t color = packColor(0.55f, 0.52f, 0.52f, 0.9f);
    draw->AddText(font, size, ImVec2(0.055f * W, y), color, "v0.9   ·   Halvane Games");
    const char* hints = tr("FLECHAS / MOUSE  elegir      ENTER  aceptar      ESC  volver");
    // Right-aligned by subtracting the text's measured width, so hints of any translated length
    // end at 96% of the display width.
    draw->AddText(font, size, ImVec2(W - 0.04f * W - textWidth(font, size, hints), y), color, hints);
}

namespace {

// A card's action: open its list or screen, or ask for its result.
void activateCard(MenuState& state, const CardRow& row, const std::string* mapPath) {
    // The category is tested before the result, so a row that opens a screen can leave its result
    // at 0. The workshop has its own screen and is handled ahead of the general case, which would
    // open a card list.
    if (row.category == kListCategoryWorkshop) {
        // Both fields are reset on each entry from the card, so the browser does not start with
        // the last visit's selection.
        state.workshopSelected = -1;
        state.workshopQueryStarted = false;
        state.setScreen(kMenuWorkshop);
    } else if (row.category >= 0) {
        state.category = row.category;
        state.setScreen(kMenuCategory);
    } else if (row.result == 13 || row.result == 7 || row.result == 8) {
        // The raid is remembered rather than requested, because the loadout screen comes between
        // the card and the mission.
        state.raidResult = row.result;
        state.swatSlot = 0;
        state.setScreen(kMenuSwat);
    } else if (row.result == 20) {
        // The mode waits here until drawMapChoice() requests it along with the chosen map.
        state.mapChoiceMode = 20;
        state.setScreen(kMenuMapChoice);
    } else if (row.result == 24) {
        // Result 24 is shared by all the map cards, so the path is what tells them apart. It is
        // stored before the result is requested.
        if (mapPath) state.customMapPath = *mapPath;
        state.requestResult(24);
    } else {
        state.requestResult(row.result);
    }
}

// Screens 1 and 9: the cards of the play list or of one category.
void drawCardScreen(MenuState& state, ImDrawList* draw, float W, float H, float s, bool back) {
    std::vector<CardRow> rows;
    // Runs parallel to rows: one entry per card, null for cards that come from a table.
    std::vector<const std::string*> paths;
    const bool myMaps = state.screen == kMenuCategory && state.category == kCategoryMyMaps;
    if (myMaps) {
        // Built on the list's first frame, however long that frame took: the
        // frame's time is counted before the screen draws, so a slow first
        // frame (a few a second) already stands past any time threshold.
        if (state.screenFrames <= 1) {
            myMapCards().clear();
            for (const MapListEntry& map : listMaps()) {
                // Maps past the eleventh are not shown. Eleven leaves a free cell for the back
                // card at 2, 3 or 4 columns; at 4 it is the twelfth cell of three full rows.
                if (myMapCards().size() >= 11) break;
                const char* text = map.example    ? "Mapa de ejemplo."
                                   : map.workshop ? "Mapa del Workshop."
                                                  : "Mapa hecho con el editor.";
                myMapCards().push_back({shownMapName(map.name, map.example), map.path, text});
            }
        }
        // Built only after the list is complete, because the rows borrow c_str() and the path's
        // address, which a later push_back could move.
        for (const MyMapCard& card : myMapCards()) {
            rows.push_back({card.title.c_str(), card.description, 24, -1, nullptr, nullptr});
            paths.push_back(&card.path);
        }
    } else {
        const std::span<const CardRow> table = state.screen == kMenuPlay ? playCards() : listCards(state.category);
        rows.assign(table.begin(), table.end());
        paths.assign(rows.size(), nullptr);
    }
    const int n = int(rows.size());
    const CardLayout L = cardLayout(state.screen, n, W, H);
    // Replaces the single column that draw() sets each frame, before the cards are drawn.
    state.columns = L.columns;
    // The heading fades in and is fully opaque once screenTime reaches 0.25.
    const float a = smoothstep(std::clamp(4.0f * state.screenTime, 0.0f, 1.0f));
    heading(state, draw, glm::vec2(L.left, L.top - 42.0f * s),
            state.screen == kMenuPlay ? tr("ELEGÍ UN MODO") : tr(listHeading(state.category)), s, a);
    glm::vec2 backPos = L.backPos;
    if (myMaps && n == 0) {
        const float size = 24.0f * s;
        const char* text = tr("Todavía no hay mapas. Armá uno con el EDITOR DE MAPAS (JUGAR > SANDBOX).");
        draw->AddText(orDefault(state.bodyFont), size, ImVec2(L.left, L.top + 10.0f * s),
                      packColor(0.8f, 0.76f, 0.76f, 1), text);
        // The back card goes under the line instead of over it.
        backPos.y = std::max(backPos.y, L.top + 10.0f * s + size + 2.0f * L.gap);
    }
    int chosen = -1;
    for (int i = 0; i < n; ++i) {
        const CardRow& row = rows[size_t(i)];
        const glm::vec2 at(L.left + float(i % L.columns) * (L.width + L.gap),
                           L.top + float(i / L.columns) * (L.height + L.gap));
        // Looked up again each frame, so the card switches from the fallback once its own picture
        // is there.
        const char* key = pictureKey(state, row.picture, row.fallback);
        // Map titles are names, already prepared by shownMapName(), and are not translated; their
        // descriptions still are.
        const char* title = myMaps ? row.title : tr(row.title);
        if (menuCard(state, i, title, tr(row.description), at, L.width, L.height, s, key)) chosen = i;
    }
    // The back card takes index n, the one after the last card, so it never shares an index with a
    // card.
    const bool backCard = menuCard(state, n, tr("VOLVER"), nullptr, backPos, L.backWidth, L.backHeight, s, nullptr);
    // Acted on after all cards are drawn, so the frame stays whole. A picked card wins over going
    // back in the same frame.
    if (chosen >= 0) {
        activateCard(state, rows[size_t(chosen)], paths[size_t(chosen)]);
    } else if (backCard || back) {
        if (state.screen == kMenuPlay) {
            state.setScreen(kMenuTitle);
        } else if (myMaps) {
            // MIS MAPAS is opened from the sandbox list, so back returns there and not to the play
            // list.
            state.category = 2;
            state.setScreen(kMenuCategory);
        } else {
            state.setScreen(kMenuPlay);
        }
    }
}

// Screen 8: the god-mode maps.
void drawMapChoice(MenuState& state, ImDrawList* draw, float W, float H, float s, bool back) {
    const int n = int(godMaps().size());
    const CardLayout L = cardLayout(kMenuMapChoice, n, W, H);
    state.columns = L.columns;
    const float a = smoothstep(std::clamp(4.0f * state.screenTime, 0.0f, 1.0f));
    heading(state, draw, glm::vec2(L.left, L.top - 42.0f * s), tr("MODO DIOS: ELEGÍ EL MAPA"), s, a);
    int chosen = -1;
    for (int i = 0; i < n; ++i) {
        const GodMapRow& row = godMaps()[size_t(i)];
        const glm::vec2 at(L.left + float(i % L.columns) * (L.width + L.gap),
                           L.top + float(i / L.columns) * (L.height + L.gap));
        const char* key = pictureKey(state, row.picture, row.fallback);
        if (menuCard(state, i, tr(row.title), tr(row.description), at, L.width, L.height, s, key)) chosen = i;
    }
    const bool backCard = menuCard(state, n, tr("VOLVER"), nullptr, L.backPos, L.backWidth, L.backHeight, s, nullptr);
    if (chosen >= 0) {
        // Stored before the request, so the index is in place when the caller receives the mode.
        // It is a position in kGodMaps, not a map kind.
        state.mapIndex = chosen;
        state.requestResult(state.mapChoiceMode);
    } else if (backCard || back) {
        state.setScreen(kMenuPlay);
    }
}

}  // namespace

// Needs a current ImGui window, since it draws into that window's list. settingsChanged is cleared
// first and then gathered with |=, so it speaks for this frame alone.
int draw(MenuState& state, float dt, Settings& settings, bool& settingsChanged) {
    settingsChanged = false;
    state.beginFrame(dt);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float W = display.x, H = display.y;
    const float s = H / 900.0f;
    drawMenuBackground(state, draw, W, H, false);

    // The title, large on the title screen and its neighbours, small over cards.
    const bool compact = compactScreen(state.screen);
    // The title's cell size: 60 cells within 80% of the width, or 1.65% of the height, whichever
    // is smaller. At 1600 by 900 that is min(21.3, 14.85); the width decides only on displays
    // narrower than about 1.24 to 1.
    float c = std::min(0.8f * W / 60.0f, 0.0165f * H);
    float top = 0.11f * H;
    if (compact) {
        c *= 0.55f;
        top = 0.075f * H;
    }
    const float x = 0.055f * W;
    const float b = top + 7.0f * c;
    drawVoxelTitle(state, draw, "TESSARANTH", glm::vec2(x, top), c, true, true);
    // The cursor learns the title's place only once the intro has finished and only on the title
    // screen, where the letters are at full size.
    if (state.screen == kMenuTitle && state.intro >= 1.0f) {
        state.cursor.setTitleSlot(glm::vec2(x, top + c), glm::vec2(x + 59.0f * c, b));
    }
    if (!compact) {
        // The subtitle stays hidden until intro passes 0.5 and would be fully opaque at about
        // 1.06.
        const float v = smoothstep(std::clamp(1.8f * state.intro - 0.9f, 0.0f, 1.0f));
        const float y = b + 26.0f * s;
        draw->AddRectFilled(ImVec2(x + 0.2f * c, y + 15.0f * s), ImVec2(x + 0.2f * c + 40.0f * s, y + 18.0f * s),
                            packColor(1, 0.2f, 0.14f, v));
        drawTrackedText(draw, state.headingFont, 34.0f * s, glm::vec2(x + 0.2f * c + 54.0f * s, y),
                        packColor(0.8f, 0.76f, 0.76f, v), tr("VOXEL  GORE  SANDBOX"), 5.0f * s);
    }

    // Read once a frame and handed on, so the screens that receive it act on the same answer.
    const bool back = state.backPressed();
    state.columns = 1;
    const float bw = 0.36f * W, bh = 62.0f * s, label = 52.0f * s;
    // Kept for the whole frame: a click inside the switch may change state.screen while the rest
    // of this frame still belongs to the old one.
    const int screen = state.screen;
    const float y0 = (screen >= 2 && screen <= 5) ? 0.37f * H : 0.385f * H;
    state.cursorEffects = (screen >= 0 && screen <= 5) || screen == 8 || screen == 9;
    // Where the help line goes. Screens with buttons move it below their last one; the others
    // leave it at y0.
    float helpBelow = y0;

    switch (screen) {
        case kMenuTitle: {
            for (int i = 0; i < 7; ++i) {
                const TitleButton& button = kTitleButtons[i];
                if (!menuButton(state, i, tr(button.label), tr(button.help), glm::vec2(x, y0 + float(i) * 66.0f * s),
                                bw, bh, label)) {
                    continue;
                }
                if (button.screen >= 0) {
                    state.setScreen(button.screen);
                } else {
                    state.requestResult(button.result);
                }
            }
            // Bottom edge of the seventh button: six steps of 66 plus its own height. At height
            // 900 that is 346.5 + 396 + 62 = 804.5.
            helpBelow = y0 + 6.0f * 66.0f * s + bh;
            break;
        }
        case kMenuOptions:
        case kMenuCredits:
        case kMenuRecords:
        case kMenuChallenges: {
            static const char* const kHeadings[] = {"OPCIONES", "CRÉDITOS", "RÉCORDS", "DESAFÍOS"};
            // Relies on these four screens being numbered 2 to 5 in the order of kHeadings.
            heading(state, draw, glm::vec2(x + 4.0f, y0 - 44.0f * s), tr(kHeadings[screen - 2]), s, 1.0f);
            if (screen == kMenuCredits) drawCredits(state, draw, glm::vec2(x + 4.0f, y0), s);
            if (screen == kMenuRecords) RecordsScreen::draw(state, draw, glm::vec2(x + 4.0f, y0), s);
            if (screen == kMenuOptions) settingsChanged |= OptionsScreen::draw(state, settings, glm::vec2(x + 4.0f, y0), s);
            if (screen == kMenuChallenges)
                settingsChanged |= ChallengesScreen::draw(state, settings, glm::vec2(x + 4.0f, y0), s, W);
            // The distance from y0 to the VOLVER button, chosen per screen to clear its contents;
            // a taller list needs a larger offset.
            const float offset = screen == kMenuCredits ? 440.0f : screen == kMenuRecords ? 436.0f : 445.0f;
            const bool volver =
                menuButton(state, 0, tr("VOLVER"), nullptr, glm::vec2(x, y0 + offset * s), bw, bh, label);
            if ((volver && !back) || back) state.setScreen(kMenuTitle);
            helpBelow = y0 + offset * s + bh;
            break;
        }
        case kMenuPlay:
        case kMenuCategory: drawCardScreen(state, draw, W, H, s, back); break;
        case kMenuMapChoice: drawMapChoice(state, draw, W, H, s, back); break;
        case kMenuSwat:
            // Starts at the same height as the cards, by the same sum as L.top in cardLayout().
            settingsChanged |= SwatLoadout::draw(state, settings, b + 30.0f * s + 44.0f * s, W, H, s);
            break;
        case kMenuWorkshop:
            settingsChanged |= drawWorkshopBrowser(state, settings, b + 30.0f * s + 44.0f * s, W, H, s, back);
            break;
        default: {
            // Screens whose contents come later: their heading and the way back.
            const float y1 = b + 30.0f * s + 44.0f * s;
            heading(state, draw, glm::vec2(x, y1 - 42.0f * s),
                    screen == kMenuSwat ? tr("EQUIPO SWAT") : screen == kMenuWorkshop ? "WORKSHOP" : "", s, 1.0f);
            const bool volver = menuButton(state, 0, tr("VOLVER"), nullptr, glm::vec2(x, y1 + 20.0f * s), bw, bh, label);
            if (volver || back) {
                if (screen == kMenuSwat) {
                    state.category = 0;
                    state.setScreen(kMenuCategory);
                } else if (screen == kMenuWorkshop) {
                    state.category = 2;
                    state.setScreen(kMenuCategory);
                } else {
                    state.setScreen(kMenuTitle);
                }
            }
            break;
        }
    }

    // Checked after the screen has drawn. The line fades in over a sixth of a second but vanishes
    // at once when there is no help text, so the next one fades in from zero.
    if (state.helpText) {
        state.helpAlpha = std::min(1.0f, state.helpAlpha + 6.0f * dt);
        drawHelpLine(state, draw, x, helpBelow, bw, bh, H, s, state.helpAlpha);
    } else {
        state.helpAlpha = 0.0f;
    }
    drawMenuFooter(state, draw, W, H, s);
    // The cursor comes last so that it lies over the menu. Effects are off on screens outside the
    // list above, but the pointer is drawn on all of them.
    if (state.cursorEffects) state.drawCursorEffects(draw, s);
    state.drawCursorPointer(s);
    // Closes the frame opened by beginFrame(); a result requested by a button or card during the
    // frame reaches the caller through this value.
    return state.endFrame();
}

}  // namespace MainMenu
