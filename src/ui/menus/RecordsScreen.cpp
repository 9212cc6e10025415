/*
 * Turns the stored statistics into text and lays them out as a grid of labels and values. One
 * table ties each label to the store names it reads and to a way of showing them; valueText
 * follows that table and draw places the results by index. Missing stores and non-finite numbers
 * are read as 0, so the formatting works on finite inputs.
 */
#include "ui/menus/RecordsScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/localization.h"
#include "app/stats_store.h"
#include "imgui.h"
#include "ui/UiDraw.h"
#include "ui/menus/MenuState.h"

namespace RecordsScreen {

namespace {

// Selects the formatting case in valueText; Sum, Pair and Accuracy read both names of an entry,
// the others just the first.
enum class Shown { Count, Sum, RaidTime, Pair, Accuracy, TimePlayed, Litres };

struct Entry {
    const char* label;
    Shown shown;
    const char* a;
    const char* b = nullptr;
};

// The index also fixes the place on screen, ten entries to a column, so 29 entries fill columns of
// 10, 10 and 9. Inserting one shifts those after it, and kEntryCount must grow with the table.
constexpr Entry kEntries[kEntryCount] = {
    {"Bajas totales", Shown::Count, "bajas"},
    {"Zombies", Shown::Count, "bajas_zombie"},
    {"Criminales y soldados", Shown::Sum, "bajas_soldado", "bajas_criminal"},
    {"Headshots", Shown::Count, "headshots"},
    {"Decapitaciones", Shown::Count, "decapitaciones"},
    {"Desmembrados", Shown::Count, "desmembrados"},
    {"Gordos reventados", Shown::Count, "reventados"},
    {"Quemados vivos", Shown::Count, "quemados"},
    {"Volados en pedazos", Shown::Count, "volados"},
    {"Mejor racha", Shown::Count, "racha_max"},
    {"Mejor oleada", Shown::Count, "oleada_max"},
    {"Puntos en oleadas", Shown::Count, "oleada_puntos_max"},
    {"Mejor redada (puntos)", Shown::Count, "redada_puntos_max"},
    {"Misiones de dron", Shown::Count, "dron_misiones"},
    {"Mejor misión de dron (puntos)", Shown::Count, "dron_puntos_max"},
    {"Redada mas rapida", Shown::RaidTime, "redada_tiempo_min"},
    {"Arrestos / rehenes", Shown::Pair, "arrestos", "rehenes"},
    {"Punteria", Shown::Accuracy, "aciertos", "disparos"},
    {"Tiempo jugado", Shown::TimePlayed, "tiempo_jugado"},
    {"Sangre derramada", Shown::Litres, "sangre_litros"},
    {"Perros y lobos", Shown::Sum, "lobos", "perros"},
    {"Helicopteros derribados", Shown::Count, "helicopteros"},
    {"Juggernauts", Shown::Count, "juggernauts"},
    {"Torretas plantadas", Shown::Count, "torretas"},
    {"Pisotones", Shown::Count, "pisotones"},
    {"Bajas volando", Shown::Count, "bajas_en_el_aire"},
    {"Catastrofes sobrevividas", Shown::Count, "catastrofes"},
    {"Compras en la tienda", Shown::Count, "compras"},
    {"Mejor oleada (hospital)", Shown::Count, "hospital_oleada_max"},
};

// A null name is normal here: entries with a single statistic have no b, which then counts as 0.
double stat(const StatsStore* stats, const char* name) {
    if (!stats || !name) return 0.0;
    const double v = stats->get(name);
    return std::isfinite(v) ? v : 0.0;
}

// Whole units of a count of seconds, kept inside what an int holds.
long long wholeSeconds(double seconds) { return (long long)std::fmin(std::fmax(seconds, 0.0), 1e15); }

}  // namespace

const char* label(int i) { return i >= 0 && i < kEntryCount ? kEntries[i].label : nullptr; }

std::string valueText(int i, const StatsStore* stats) {
    if (i < 0 || i >= kEntryCount) return {};
    const Entry& e = kEntries[i];
    const double a = stat(stats, e.a), b = stat(stats, e.b);
    // snprintf cuts longer text to 63 characters, which matters because "%.0f" of a huge double
    // can run to hundreds of digits.
    char text[64];
    switch (e.shown) {
        case Shown::Count: std::snprintf(text, sizeof text, "%.0f", a); break;
        case Shown::Sum: std::snprintf(text, sizeof text, "%.0f", a + b); break;
        case Shown::Pair: std::snprintf(text, sizeof text, "%.0f / %.0f", a, b); break;
        case Shown::Litres: std::snprintf(text, sizeof text, "%.1f L", a); break;
        case Shown::RaidTime: {
            // Zero means no raid time is stored, so a dash is shown and not a record of 0:00.
            if (a <= 0.0) return "-";
            const long long t = wholeSeconds(a);
            // Fractions are dropped before splitting: 125.7 s becomes 125 and reads "2:05".
            std::snprintf(text, sizeof text, "%lld:%02lld", t / 60, t % 60);
            break;
        }
        case Shown::Accuracy:
            // No shots means no ratio; returning here also keeps the division below away from
            // zero. With 45 hits in 60 shots the text is "75%".
            if (b <= 0.0) return "-";
            std::snprintf(text, sizeof text, "%.0f%%", 100.0 * a / b);
            break;
        case Shown::TimePlayed: {
            const long long t = wholeSeconds(a);
            // The translated pattern takes two ints; hours past an int's range are capped.
            const int hours = int(std::min<long long>(t / 3600, 2000000000LL));
            // The minutes are those left over after the hours: 7384 s is 123 whole minutes, so 2
            // hours and 123 % 60 = 3 give "2h 03m".
            std::snprintf(text, sizeof text, tr("%dh %02dm"), hours, int((t / 60) % 60));
            break;
        }
    }
    return text;
}

void draw(MenuState& state, ImDrawList* draw, glm::vec2 pos, float s) {
    std::string values[kEntryCount];
    for (int i = 0; i < kEntryCount; ++i) values[i] = valueText(i, state.stats);
    ImFont* body = state.bodyFont ? state.bodyFont : ImGui::GetFont();
    ImFont* heading = state.headingFont ? state.headingFont : ImGui::GetFont();
    for (int i = 0; i < kEntryCount; ++i) {
        // Columns fill from top to bottom: entry 17 lands in column 1, row 7, at 370·s right and
        // 294·s down from pos.
        const ImVec2 at(pos.x + float(i / 10) * 370.0f * s, pos.y + float(i % 10) * 42.0f * s);
        draw->AddText(body, 18.0f * s, at, packColor(0.72f, 0.68f, 0.68f, 1.0f), tr(kEntries[i].label));
        draw->AddText(heading, 25.0f * s, ImVec2(at.x, at.y + 16.0f * s), packColor(1.0f, 0.95f, 0.92f, 1.0f),
                      values[i].c_str());
    }
}

}  // namespace RecordsScreen
