// The match report over the finished run.
#include "ui/hud/MatchReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/localization.h"
#include "imgui.h"
#include "ui/UiDraw.h"
#include "ui/hud/HudDraw.h"
#include "world/World.h"

// Draws the end-of-run report as a pure function of the results, the display size and the seconds
// since the end. The shared geometry fits the rows into one or two columns, and the button layout
// is worked out from the same numbers, so the buttons follow the row count. The painting goes
// backdrop, title, rows, buttons, each starting at its own moment, and the values are formatted
// anew each frame as they count up. A click comes back as 1 or 2 and is passed to the World, which
// also supplies the results.
std::string formatResultValue(double v, ResultFormat format, double total) {
    char buf[48];
    switch (format) {
    case ResultFormat::Time: {
        // Truncating shows a second once it has fully passed: 125.9 gives 125 and reads 2:05.
        // Minutes do not roll over into hours, so 3725 reads 62:05.
        const long long secs = (long long)std::trunc(v);
        std::snprintf(buf, sizeof buf, "%lld:%02lld", secs / 60, secs % 60);
        break;
    }
    case ResultFormat::Percent: std::snprintf(buf, sizeof buf, "%.0f%%", v); break;
    case ResultFormat::Litres: std::snprintf(buf, sizeof buf, "%.1f L", v); break;
    case ResultFormat::Hours: std::snprintf(buf, sizeof buf, "%.1f h", v); break;
    case ResultFormat::OfTotal:
        // Two 64-bit counts of up to 20 characters each, the separator and the terminator need 44
        // bytes, so the 48 of buf hold them.
        std::snprintf(buf, sizeof buf, "%lld / %lld", (long long)std::llround(v), (long long)std::llround(total));
        break;
    default: std::snprintf(buf, sizeof buf, "%lld", (long long)std::llround(v)); break;
    }
    return buf;
}

namespace {

float sm(float x) { return smoothstep(x); }

struct Geometry {
    float g, o, D, x0, l;
    int columns, v;
};

// Lengths scale with g, the display height over 900. At H 900 the first row's top, o, is 72 + 92 +
// 50 = 214.
Geometry geometry(float W, float H, int n) {
    Geometry k;
    k.g = H / 900.0f;
    k.o = 0.08f * H + 92 * k.g + 50 * k.g;
    k.l = 24 * k.g;
    // A second column opens when rows of 38 g would pass 80 % of the height. At H 900 there is
    // room for 720 - 214 = 506: 13 rows take 494 and stay in one column, 14 take 532 and split.
    k.columns = float(n) * 38 * k.g > 0.8f * H - k.o ? 2 : 1;
    // Rounded up, so 15 rows split into 8 and 7. With no rows this is 0, and the divisions by it
    // sit inside the row loop, which then does not run.
    k.v = (n + k.columns - 1) / k.columns;
    k.D = std::min((W - 32 - float(k.columns - 1) * 24 * k.g) / float(k.columns), (k.columns == 2 ? 520 : 640) * k.g);
    const float A = float(k.columns - 1) * k.l + float(k.columns) * k.D;
    k.x0 = W * 0.5f - A * 0.5f;
    return k;
}

}  // namespace

MatchReportLayout matchReportLayout(float W, float H, int n, bool touch) {
    const Geometry k = geometry(W, H, n);
    MatchReportLayout out;
    out.columns = k.columns;
    out.rowsPerColumn = k.v;
    const float J = 30 * k.g;
    out.buttonHeight = (touch ? 66 : 56) * k.g;
    // The buttons want to sit 30 g under the rows, are pulled up to keep 30 g free below them, and
    // last of all are held at or below 0.8 H + 14 g. At H 900 with 10 rows and no touch: 624,
    // under the 814 limit, then raised to 734.
    out.buttonTop = std::max(std::min(k.o + float(k.v) * 38 * k.g + J, H - out.buttonHeight - J), 0.8f * H + 14 * k.g);
    out.buttonWidth = std::min((W - 48) * 0.5f, 300 * k.g);
    out.firstButtonLeft = W * 0.5f - out.buttonWidth - 9 * k.g;
    out.secondButtonLeft = W * 0.5f + 9 * k.g;
    return out;
}

int drawMatchReportResults(const Results& r, bool touch, ImFont* titleFont) {
    const float T = r.sinceEnd;
    if (T < 0.6f) return 0;
    const ImGuiIO& io = ImGui::GetIO();
    const float W = io.DisplaySize.x, H = io.DisplaySize.y;
    ImFont* title = titleFont ? titleFont : ImGui::GetFont();
    ImFont* font = ImGui::GetFont();
    // The foreground list is drawn over ImGui's windows. The button window further down only
    // catches clicks; the look of the buttons goes into this same list.
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    const float c = T - 0.6f;
    const int n = int(r.rows.size());
    const Geometry k = geometry(W, H, n);
    const float g = k.g;
    const int tr_ = r.won ? 120 : 235, tg = r.won ? 230 : 45, tb = r.won ? 150 : 35;

    const float d = sm(2.5f * c);
    draw->AddRectFilled(ImVec2(0, 0), ImVec2(W, H), hudRgba(4, 3, 3, int(205 * d)));
    draw->AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(W, 0.35f * H), hudRgba(tr_, tg, tb, int(40 * d)),
                                  hudRgba(tr_, tg, tb, int(40 * d)), hudRgba(tr_, tg, tb, 0), hudRgba(tr_, tg, tb, 0));
    const int titleAlpha = int(255 * std::clamp(d, 0.0f, 1.0f));
    // The title starts 30 g too high and reaches its place a third of a second after the report
    // opens.
    const float drop = (1.0f - sm(3 * c)) * 30 * g;
    const float tw = title->CalcTextSizeA(92 * g, 1e9f, 0.0f, r.title.c_str()).x;
    const ImVec2 tp(W * 0.5f - tw * 0.5f, 0.08f * H - drop);
    draw->AddText(title, 92 * g, ImVec2(tp.x + 4, tp.y + 4), hudRgba(0, 0, 0, titleAlpha * 3 / 4), r.title.c_str());
    draw->AddText(title, 92 * g, tp, hudRgba(tr_, tg, tb, titleAlpha), r.title.c_str());
    if (!r.reason.empty()) {
        const float rw = font->CalcTextSizeA(24 * g, 1e9f, 0.0f, r.reason.c_str()).x;
        draw->AddText(font, 24 * g, ImVec2(W * 0.5f - rw * 0.5f, 0.08f * H + 94 * g), hudRgba(215, 210, 205, int(255 * d)),
                      r.reason.c_str());
    }
    const float A = float(k.columns - 1) * k.l + float(k.columns) * k.D;
    // Half the rule's width, so the line grows outwards from the centre.
    const float e = sm(2 * c) * std::min(W - 32, A) * 0.5f;
    draw->AddRectFilled(ImVec2(W * 0.5f - e, k.o - 14 * g), ImVec2(W * 0.5f + e, k.o - 11 * g), hudRgba(tr_, tg, tb, 255));

    for (int i = 0; i < n; ++i) {
        const ResultRow& row = r.rows[size_t(i)];
        // Row i starts 0.3 + 0.07 i seconds in: row 5 at 0.65 s. The slide takes a quarter of a
        // second, the count-up 0.7 s.
        const float ci = c - 0.3f - 0.07f * float(i);
        const float kk = sm(4 * ci);
        if (kk <= 0.0f) continue;
        const float u = sm(std::clamp(ci / 0.7f, 0.0f, 1.0f));
        const int alpha = int(255 * std::clamp(kk, 0.0f, 1.0f));
        // Rows fill a column from top to bottom before the next: with 8 per column, index 9 is the
        // second row of the second column.
        const float x = k.x0 + (k.l + k.D) * float(i / k.v) - (1 - kk) * 24 * g;
        const float y = k.o + float(i % k.v) * 38 * g;
        // Striping goes by the row's place in its column, so both columns begin with a striped
        // row.
        if ((i % k.v) % 2 == 0) draw->AddRectFilled(ImVec2(x, y), ImVec2(x + k.D, y + 38 * g), hudRgba(255, 255, 255, int(10 * kk)));
        draw->AddText(font, 22 * g, ImVec2(x + 14 * g, y + 8 * g), hudRgba(190, 185, 180, alpha), row.label.c_str());
        const std::string value = formatResultValue(double(u) * row.value, row.format, row.total);
        ImFont* vf = row.highlight ? title : font;
        const float vs = (row.highlight ? 32 : 22) * g;
        const float vw = vf->CalcTextSizeA(vs, 1e9f, 0.0f, value.c_str()).x;
        draw->AddText(vf, vs, ImVec2(x + k.D - 14 * g - vw, y + (38 * g - vs) * 0.5f),
                      row.highlight ? hudRgba(255, 210, 90, alpha) : hudRgba(245, 245, 245, alpha), value.c_str());
    }

    // The buttons take the time slot after the last row: with 10 rows, 0.3 + 0.7 = 1 s into the
    // report.
    const float b = sm(3 * (c - 0.3f - 0.07f * float(n)));
    // Leaving before the window exists means that buttons not yet visible cannot be clicked.
    if (b <= 0.0f) return 0;
    const MatchReportLayout layout = matchReportLayout(W, H, n, touch);
    int request = 0;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(W, H));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoSavedSettings;
    if (ImGui::Begin("##matchreport", nullptr, flags)) {
        const char* labels[2] = {tr("JUGAR OTRA VEZ"), tr("MENÚ PRINCIPAL")};
        const float J = 30 * g;
        for (int i = 0; i < 2; ++i) {
            const float left = i == 0 ? layout.firstButtonLeft : layout.secondButtonLeft;
            const ImVec2 a(left, layout.buttonTop), z(left + layout.buttonWidth, layout.buttonTop + layout.buttonHeight);
            ImGui::SetCursorScreenPos(a);
            // Both buttons use the label "##b"; the pushed index keeps their ImGui ids apart.
            ImGui::PushID(i);
            const bool clicked = ImGui::InvisibleButton("##b", ImVec2(layout.buttonWidth, layout.buttonHeight));
            const bool hovered = ImGui::IsItemHovered();
            ImGui::PopID();
            const int fillAlpha = int((hovered ? 250 : 215) * b);
            draw->AddRectFilled(a, z, i == 0 ? hudRgba(150, 20, 14, fillAlpha) : hudRgba(20, 16, 16, fillAlpha));
            draw->AddRect(a, z, hovered ? hudRgba(255, 90, 70, int(255 * std::clamp(b, 0.0f, 1.0f))) : hudRgba(255, 255, 255, int(50 * b)),
                          0, 0, 1.5f * g);
            const float lw = title->CalcTextSizeA(J, 1e9f, 0.0f, labels[i]).x;
            draw->AddText(title, J, ImVec2((a.x + z.x) * 0.5f - lw * 0.5f, a.y + (layout.buttonHeight - J) * 0.5f),
                          hudRgba(245, 240, 235, int(255 * std::clamp(b, 0.0f, 1.0f))), labels[i]);
            if (i == 0 && !touch) {
                const float ew = font->CalcTextSizeA(14 * g, 1e9f, 0.0f, "ENTER").x;
                draw->AddText(font, 14 * g, ImVec2((a.x + z.x) * 0.5f - ew * 0.5f, z.y + 6 * g),
                              hudRgba(170, 165, 160, int(255 * std::clamp(b, 0.0f, 1.0f))), "ENTER");
            }
            if (clicked) request = i + 1;
        }
    }
    // ImGui wants End after each Begin, whatever Begin returned, so this stays outside the if.
    ImGui::End();
    return request;
}

void drawMatchReport(World& world, bool touch, ImFont* titleFont) {
    Results results;
    if (!world.buildResults(results)) return;
    const int request = drawMatchReportResults(results, touch, titleFont);
    // Stored only on a click, so a frame without one does not overwrite the choice with 0.
    if (request != 0) world.setResultsChoice(request);
}
