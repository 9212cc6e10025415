// The Workshop browser. Titles, descriptions and author names are other
// players' text: they are drawn as plain text, never used as a format string
// or as a widget label.
#include "ui/menus/WorkshopBrowser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/asset_folders.h"
#include "app/localization.h"
#include "app/settings.h"
#include "imgui.h"
#include "steam/Workshop.h"
#include "steam/WorkshopStore.h"
#include "ui/UiDraw.h"
#include "ui/hud/HudDraw.h"
#include "ui/kit/KitCommon.h"
#include "ui/menus/MenuState.h"

namespace {

// The result code that playInstalledWorkshopMap requests after it has stored the map's path in
// state.customMapPath.
constexpr int kPlayCustomMap = 24;
// The position in this list is also the value kept in state.workshopTab and passed to
// browseWorkshop, so reordering the labels changes which query each tab runs. The texts go through
// tr() when drawn.
const char* const kTabs[5] = {"MÁS VOTADOS", "TENDENCIA", "NUEVOS", "MÁS JUGADOS", "SUSCRIPTOS"};

// Holds the untranslated reason the last map was refused. playInstalledWorkshopMap sets it on a
// refusal and empties it on the next accepted map, so the status line keeps showing it across
// frames until then.
std::string& refusedNotice() {
    static std::string text;
    return text;
}

ImFont* fontOr(ImFont* font) { return fontOrCurrent(font); }

// Shared by the notice and the list, so VOLVER and Esc land on the same category from either.
void leaveScreen(MenuState& state) {
    state.category = 2;
    state.setScreen(kMenuCategory);
}

// Text shrunk to the room, never a format string.
void fittedText(ImDrawList* draw, ImFont* font, float size, ImVec2 pos, float room, uint32_t colour, const char* text,
                bool shadow) {
    // Width is taken to grow in proportion to font size, so one division is enough: text 500 wide
    // at size 40 in a room of 400 is drawn at size 32. Requiring w > 0 keeps an empty text from
    // dividing by zero when the room is negative.
    const float w = textWidth(font, size, text);
    const float fitted = w > room && w > 0.0f ? size * room / w : size;
    if (shadow) drawShadowText(draw, font, fitted, pos, colour, text);
    else draw->AddText(font, fitted, pos, colour, text);
}

// The shape is 2r wide and 1.4r high around c. With r = 10 and up set, the tip is 8 above the
// centre and the base 6 below it; the other case mirrors this.
void triangle(ImDrawList* draw, ImVec2 c, float r, bool up, uint32_t colour) {
    if (up) draw->AddTriangleFilled(ImVec2(c.x - r, c.y + r * 0.6f), ImVec2(c.x + r, c.y + r * 0.6f), ImVec2(c.x, c.y - r * 0.8f), colour);
    else draw->AddTriangleFilled(ImVec2(c.x - r, c.y - r * 0.6f), ImVec2(c.x, c.y + r * 0.8f), ImVec2(c.x + r, c.y - r * 0.6f), colour);
}

void dimScreen(ImDrawList* draw, float W, float H) {
    draw->AddRectFilled(ImVec2(0, 0), ImVec2(W, H), packColor(0, 0, 0, 0.6f));
}

// The centred dark box of the notice and the detail view.
void modalBox(ImDrawList* draw, ImVec2 lo, ImVec2 hi, float s) {
    // The backing is fully opaque, so the dimmed list can't show through behind the text whatever
    // the panel on top looks like.
    draw->AddRectFilled(lo, hi, packColor(0.03f, 0.015f, 0.015f, 1.0f));
    drawPanel(draw, lo, hi, s, 1.0f, -1.0f, 0.0f);
}

// Shows at most one message, the most urgent first: a service error, then a refused map, then the
// reason the list is empty. `any` says the list has items and silences only the last kind.
void statusLine(const MenuState& state, ImDrawList* draw, ImVec2 pos, float s, bool any) {
    ImFont* body = fontOr(state.bodyFont);
    const float size = 24.0f * s;
    if (const char* error = workshopStatusText()) {
        draw->AddText(body, size, pos, packColor(1, 0.55f, 0.45f, 1), tr(error));
        return;
    }
    if (!refusedNotice().empty()) {
        draw->AddText(body, size, pos, packColor(1, 0.55f, 0.45f, 1), tr(refusedNotice().c_str()));
        return;
    }
    if (any) return;
    // The pending query is tested first; otherwise an empty list would claim there are no maps
    // while the answer is still on its way.
    const char* text = workshopQueryPending()            ? "Buscando mapas..."
                       : state.workshopTab == Subscribed ? "Todavía no te suscribiste a ningún mapa."
                       : state.workshopSearch[0] != '\0' ? "No hay mapas con ese nombre."
                                                         : "Todavía no hay mapas. ¡Publicá el primero desde el EDITOR DE MAPAS!";
    draw->AddText(body, size, pos, packColor(0.62f, 0.58f, 0.58f, 1), tr(text));
}

}  // namespace

// Rounds to the nearest percent: 7 votes up and 1 down give 87.5, shown as 88% with a count of 8.
// The counts are widened to 64 bits before they are added so the sum can't wrap, and no votes at
// all returns early, which also avoids dividing by zero.
std::string workshopVotesText(const WorkshopItem& item) {
    const uint64_t votes = uint64_t(item.votesUp) + item.votesDown;
    if (votes == 0) return tr("sin votos");
    char text[96];
    const int percent = int(std::lround(100.0 * double(item.votesUp) / double(votes)));
    std::snprintf(text, sizeof text, "%d%%   %s %s", percent, formatCount(votes).c_str(), tr("votos"));
    return text;
}

namespace {

std::string subscribersLine(const WorkshopItem& item) {
    return formatCount(item.subscriptions) + " " + tr("suscriptores");
}

// The share of positive votes from 0 to 1, used as the filled part of the vote bars; 0 when nobody
// has voted.
float upFraction(const WorkshopItem& item) {
    const uint64_t votes = uint64_t(item.votesUp) + item.votesDown;
    return votes == 0 ? 0.0f : float(double(item.votesUp) / double(votes));
}

// `k` is the card's place on the page and drives its widget id, hover slot and entry delay;
// `index` is its place in the whole result list and is what a click selects. With listMode false,
// under the detail view, the card is drawn without a hit area and keeps its last hover value.
void drawCard(MenuState& state, ImDrawList* draw, const WorkshopItem& item, int k, int index, ImVec2 pos, float cw,
              float ch, float s, bool listMode) {
    // Only cards on the current page get here, so paging through the list is what makes further
    // previews be requested.
    item.requestPreview();
    float& h = state.workshopHover[size_t((k + 10) % 64)];
    if (listMode) {
        ImGui::SetCursorScreenPos(pos);
        // Every card uses the same "##wsitem" label, so the pushed number is what tells them
        // apart. Starting at 2000 keeps them clear of wsButton, which pushes its id plus 1000.
        ImGui::PushID(2000 + k);
        // ImGui doesn't accept an invisible button with a zero side, hence the minimum of 1 on
        // very small displays.
        const bool clicked = ImGui::InvisibleButton("##wsitem", ImVec2(std::max(cw, 1.0f), std::max(ch, 1.0f)));
        const bool hovered = ImGui::IsItemHovered();
        ImGui::PopID();
        // lastHighlight is shared with wsButton, so the hover sound plays once on entering an
        // item, not on every frame. The offset of 10 gives the at most eight cards the values 10
        // to 17, between the list's buttons (0 to 8) and the detail view's (20 to 25).
        if (hovered && state.lastHighlight != k + 10) {
            state.lastHighlight = k + 10;
            playUiSound(state.audio, Sfx::ui_hover, 0.45f, 0.05f);
        } else if (!hovered && state.lastHighlight == k + 10) {
            state.lastHighlight = -1;
        }
        // Moves a fraction of the remaining distance each frame: at 60 frames a second that is
        // 12/60, or 20%. Capping the step at 1 stops a long frame from overshooting the target.
        h += ((hovered ? 1.0f : 0.0f) - h) * std::min(1.0f, 12.0f * state.dt);
        if (clicked) {
            // drawWorkshopBrowser has already decided for this frame whether the detail view is
            // open, so the selection shows from the next one.
            state.workshopSelected = index;
            playUiSound(state.audio, Sfx::ui_click, 0.8f, 0.03f);
        }
    }
    // Staggers the cards' entry by 0.03 s each. The ramp's input reaches 1 a quarter of a second
    // after the card's own start, so card 5 gets there at 0.15 + 0.25 = 0.4 s.
    const float R = smoothstep(4.0f * (state.screenTime - 0.03f * float(k)));
    // The card slides up 30 units while it appears and rises 4 more when hovered. The hit area
    // above stays at `pos`, so the lift can't move the card out from under the mouse and make the
    // hover flicker.
    const ImVec2 lo(pos.x, pos.y + (1.0f - R) * 30.0f * s - h * 4.0f * s);
    const ImVec2 hi(lo.x + cw, lo.y + ch);
    // The length passed here runs from 34 units at rest to the card's full width when h reaches 1.
    drawPanel(draw, lo, hi, s, R, (cw - 34.0f * s) * h + 34.0f * s, h);
    // Title and author are drawn at a fixed size without being measured, so this clip is what
    // keeps long ones inside the card. It must be matched by the PopClipRect at the end.
    draw->PushClipRect(lo, hi, true);
    const float p = 10.0f * s;
    const float areaW = cw - 2.0f * p;
    const ImVec2 a0(lo.x + p, lo.y + p);
    // The picture is 16:9 unless that would leave less than 78 units below it, the room for title,
    // author, votes and bar; then it is made shorter and drawImageCover crops more.
    const ImVec2 a1(a0.x + areaW, std::min(a0.y + areaW * 9.0f / 16.0f, hi.y - 78.0f * s));
    draw->AddRectFilled(a0, a1, packColor(0, 0, 0, 0.45f * R));
    ImFont* heading = fontOr(state.headingFont);
    ImFont* title = fontOr(state.titleFont);
    ImFont* body = fontOr(state.bodyFont);
    // A texture of 0 means there is no preview to draw yet, so a faint word fills the area
    // instead.
    if (item.previewTexture != 0) {
        drawImageCover(draw, item.previewTexture, item.previewWidth, item.previewHeight, a0, a1, R);
    } else {
        const float tw = textWidth(heading, 22.0f * s, "TESSARANTH");
        draw->AddText(heading, 22.0f * s, ImVec2((a0.x + a1.x - tw) * 0.5f, (a0.y + a1.y) * 0.5f - 11.0f * s),
                      packColor(1, 1, 1, 0.12f * R), "TESSARANTH");
    }
    const WorkshopItemStatus st = workshopItemStatus(item.id);
    if (st.subscribed) {
        // Installed wins over downloading; a subscribed item that is neither gets the plain badge.
        const char* badge = tr(st.installed ? "INSTALADO" : st.downloading ? "BAJANDO" : "SUSCRIPTO");
        const float bw = textWidth(heading, 18.0f * s, badge) + 14.0f * s;
        // The badge is laid out from its right edge inwards, so longer translations grow to the
        // left and stay inside the picture.
        const ImVec2 b1(a1.x - 6.0f * s, a0.y + 6.0f * s + 24.0f * s);
        const ImVec2 b0(b1.x - bw, a0.y + 6.0f * s);
        draw->AddRectFilled(b0, b1, packColor(1, 0.18f, 0.12f, 0.9f * R));
        draw->AddText(heading, 18.0f * s, ImVec2(b0.x + 7.0f * s, b0.y + 3.0f * s), packColor(1, 1, 1, R), badge);
    }
    drawShadowText(draw, title, 28.0f * s, ImVec2(a0.x + h * 4.0f * s, a1.y + 6.0f * s),
                   packColor(0.92f, 0.88f, 0.86f, R), item.title.c_str());
    char by[160];
    // The format is the game's own text and the author's name only an argument, so a percent sign
    // in a name is printed as it is. Translations must keep exactly one %s. Names too long for the
    // buffer are cut.
    std::snprintf(by, sizeof by, tr("por %s"), item.author.empty() ? "..." : item.author.c_str());
    draw->AddText(body, 16.0f * s, ImVec2(a0.x, a1.y + 36.0f * s), packColor(0.62f, 0.58f, 0.58f, R), by);
    const float rowY = hi.y - 22.0f * s - 16.0f * s;
    triangle(draw, ImVec2(a0.x + 6.0f * s, rowY + 8.0f * s), 6.0f * s, true, packColor(1, 0.4f, 0.3f, R));
    const std::string votes = workshopVotesText(item);
    draw->AddText(body, 16.0f * s, ImVec2(a0.x + 16.0f * s, rowY), packColor(0.92f, 0.88f, 0.86f, 0.85f * R),
                  votes.c_str());
    const std::string subs = subscribersLine(item);
    draw->AddText(body, 16.0f * s, ImVec2(a1.x - textWidth(body, 16.0f * s, subs.c_str()), rowY),
                  packColor(0.62f, 0.58f, 0.58f, R), subs.c_str());
    // Without votes no bar is drawn, since an empty one would look like a map everybody dislikes.
    if (item.votesUp + item.votesDown > 0) {
        const float y0 = hi.y - 6.0f * s - 3.0f * s;
        draw->AddRectFilled(ImVec2(a0.x, y0), ImVec2(a1.x, y0 + 3.0f * s), IM_COL32(0, 0, 0, 170));
        draw->AddRectFilled(ImVec2(a0.x, y0), ImVec2(a0.x + areaW * upFraction(item), y0 + 3.0f * s),
                            packColor(1, 0.18f, 0.12f, R));
    }
    draw->PopClipRect();
}

// Draws the box for one item and passes each press to pressWorkshopDetailButton. Nothing is drawn
// in the frame that starts a pending map.
void drawDetail(MenuState& state, ImDrawList* draw, const WorkshopItem& item, float W, float H, float s, bool esc) {
    const WorkshopItemStatus st = workshopItemStatus(item.id);
    // Checked on each frame the view is drawn, so a map waiting for its download starts in the
    // first frame its status says installed. A refused map returns false here and the view stays
    // up.
    if (startPendingWorkshopMap(state, item.id, st)) return;
    dimScreen(draw, W, H);
    // The box takes a share of the display but stops growing at 1100 by 600 units, so on wide
    // screens the text lines don't get too long.
    const float bw = std::min(0.86f * W, 1100.0f * s), bh = std::min(0.74f * H, 600.0f * s);
    const ImVec2 lo((W - bw) * 0.5f, (H - bh) * 0.5f + 20.0f * s), hi(lo.x + bw, lo.y + bh);
    modalBox(draw, lo, hi, s);
    ImFont* heading = fontOr(state.headingFont);
    ImFont* title = fontOr(state.titleFont);
    ImFont* body = fontOr(state.bodyFont);
    const uint32_t cream = packColor(0.92f, 0.88f, 0.86f, 1), grey = packColor(0.62f, 0.58f, 0.58f, 1);

    // The left column is 55% of the box at 16:9: a box 1100 wide gives a picture of 605 by about
    // 340.
    const float pw = 0.55f * bw, ph = pw * 9.0f / 16.0f;
    const ImVec2 p0(lo.x + 20.0f * s, lo.y + 20.0f * s), p1(p0.x + pw, p0.y + ph);
    draw->AddRectFilled(p0, p1, packColor(0, 0, 0, 1));
    if (item.previewTexture != 0) {
        drawImageCover(draw, item.previewTexture, item.previewWidth, item.previewHeight, p0, p1, 1.0f);
    } else {
        const float tw = textWidth(heading, 40.0f * s, "TESSARANTH");
        draw->AddText(heading, 40.0f * s, ImVec2((p0.x + p1.x - tw) * 0.5f, (p0.y + p1.y) * 0.5f - 20.0f * s),
                      packColor(1, 1, 1, 0.12f), "TESSARANTH");
    }
    const float vy = p1.y + 14.0f * s;
    char text[64];
    triangle(draw, ImVec2(p0.x + 8.0f * s, vy + 12.0f * s), 8.0f * s, true, packColor(1, 0.4f, 0.3f, 1));
    std::snprintf(text, sizeof text, "%u", item.votesUp);
    draw->AddText(heading, 24.0f * s, ImVec2(p0.x + 22.0f * s, vy), cream, text);
    triangle(draw, ImVec2(p0.x + 110.0f * s + 8.0f * s, vy + 12.0f * s), 8.0f * s, false, grey);
    std::snprintf(text, sizeof text, "%u", item.votesDown);
    draw->AddText(heading, 24.0f * s, ImVec2(p0.x + 132.0f * s, vy), cream, text);
    const std::string subs = subscribersLine(item);
    draw->AddText(body, 18.0f * s, ImVec2(p1.x - textWidth(body, 18.0f * s, subs.c_str()), vy + 4.0f * s), grey,
                  subs.c_str());
    if (item.votesUp + item.votesDown > 0)
        drawHudBar(draw, p0.x, vy + 34.0f * s, pw, 4.0f * s, upFraction(item), packColor(1, 0.18f, 0.12f, 1));

    // The right column takes what the picture leaves, with 20 units on each side. In a box 1100
    // wide at scale 1 that is 1100 - 20 - 605 - 20 - 20 = 435.
    const float cx = p1.x + 20.0f * s, cw = hi.x - 20.0f * s - cx;
    fittedText(draw, title, 40.0f * s, ImVec2(cx, p0.y), cw, cream, item.title.c_str(), true);
    char by[160];
    std::snprintf(by, sizeof by, tr("por %s"), item.author.empty() ? "..." : item.author.c_str());
    draw->AddText(body, 19.0f * s, ImVec2(cx, p0.y + 46.0f * s), grey, by);

    const float rowH = 46.0f * s, gap = 8.0f * s;
    // The four button rows are placed up from the bottom edge: 4 x 46 + 3 x 8 = 208 units plus a
    // margin of 20. The description gets whatever height is left above them.
    const float rowsTop = hi.y - 20.0f * s - 4.0f * rowH - 3.0f * gap;
    // The description wraps to the column but its length is unlimited; the clip cuts it one gap
    // above the first button.
    draw->PushClipRect(ImVec2(cx, lo.y), ImVec2(cx + cw, rowsTop - gap), true);
    const char* description = item.description.empty() ? tr("Sin descripción.") : item.description.c_str();
    draw->AddText(body, 18.0f * s, ImVec2(cx, lo.y + 80.0f * s), packColor(0.82f, 0.78f, 0.78f, 1), description,
                  nullptr, cw);
    draw->PopClipRect();

    // 1. Play, retry, subscribe and play, or the download's progress.
    const bool pending = state.workshopPlayId == item.id;
    // The order matters: installed first, then a failed download, then an item not subscribed yet.
    // A pending item goes on to the progress text even while its status doesn't report the
    // subscription.
    const char* label = nullptr;
    // Declared outside the branch because `label` may point into it until the button has been
    // drawn.
    char progress[64];
    if (st.installed) label = tr("JUGAR");
    else if (st.failed) label = tr("NO SE PUDO BAJAR: REINTENTAR");
    else if (!st.subscribed && !pending) label = tr("SUSCRIBIRSE Y JUGAR");
    else {
        // Progress is clamped and then cut, not rounded: 0.456 shows 45%, and 100% appears only
        // when the value reaches 1. A translation needs the %d and the doubled percent sign, which
        // prints as one.
        std::snprintf(progress, sizeof progress, tr("BAJANDO... %d%%"), int(std::clamp(st.progress, 0.0f, 1.0f) * 100.0f));
        label = progress;
    }
    float y = rowsTop;
    if (wsButton(state, 20, label, ImVec2(cx, y), cw, rowH, s, true, true))
        pressWorkshopDetailButton(state, item, st, 20);
    y += rowH + gap;
    // 2. The votes.
    const int vote = myWorkshopVote(item.id);
    // Two buttons with 8 units between them: a column of 435 gives 213.5 each.
    const float half = cw * 0.5f - 4.0f * s;
    // A vote above zero lights the first button, below zero the second, and zero neither.
    for (int id : {21, 22}) {
        const bool up = id == 21;
        if (wsButton(state, id, up ? tr("ME GUSTA") : tr("NO ME GUSTA"), ImVec2(up ? cx : cx + cw - half, y), half,
                     rowH, s, up ? vote > 0 : vote < 0, true))
            pressWorkshopDetailButton(state, item, st, id);
    }
    y += rowH + gap;
    // 3. Subscription and the map's page.
    if (wsButton(state, 23, st.subscribed ? tr("DESUSCRIBIRSE") : tr("SUSCRIBIRSE"), ImVec2(cx, y), half, rowH, s,
                 false, true))
        pressWorkshopDetailButton(state, item, st, 23);
    if (wsButton(state, 24, tr("VER EN STEAM"), ImVec2(cx + cw - half, y), half, rowH, s, false, true))
        pressWorkshopDetailButton(state, item, st, 24);
    y += rowH + gap;
    // 4. Back to the list.
    if (wsButton(state, 25, tr("VOLVER"), ImVec2(cx, y), cw, rowH, s, false, true) || esc)
        pressWorkshopDetailButton(state, item, st, 25);
}

}  // namespace

// Acts on the detail view's button ids 20 to 25, apart from any drawing; an unknown id does
// nothing. `st` must be the status read before the press, because several cases decide by what was
// true then.
void pressWorkshopDetailButton(MenuState& state, const WorkshopItem& item, const WorkshopItemStatus& st, int id) {
    switch (id) {
        case 20:
            if (st.installed) {
                playInstalledWorkshopMap(state, st);
            } else if (st.failed) {
                // workshopPlayId is left alone, so a map that was waiting to be played when its
                // download failed still starts once the retry succeeds.
                retryWorkshopDownload(item.id);
            } else {
                if (!st.subscribed) setWorkshopSubscribed(item, true);
                // The map can't start yet, so its id is kept for startPendingWorkshopMap. Pressing
                // again during a download only stores the same id.
                state.workshopPlayId = item.id;
            }
            break;
        case 21: voteWorkshopItem(item.id, true); break;
        case 22: voteWorkshopItem(item.id, false); break;
        case 23:
            setWorkshopSubscribed(item, !st.subscribed);
            // `st` still describes the state before the toggle, so this is the unsubscribe case: a
            // map just given up must not start by itself later.
            if (st.subscribed && state.workshopPlayId == item.id) state.workshopPlayId = 0;
            break;
        // The overlay call only records the address: nothing is launched.
        case 24: openWorkshopItemPage(item.id); break;
        // -1 stands for no selection, which brings the list back to life in the next frame.
        case 25: state.workshopSelected = -1; break;
        default: break;
    }
}

// Shortens large counts: 999 stays 999, 1234 becomes 1.2k, 12345 becomes 12k and 2500000 becomes
// 2.5M. The cast is there because %llu needs exactly that type, and uint64_t may be a different
// one.
std::string formatCount(uint64_t n) {
    char text[32];
    if (n < 1000) std::snprintf(text, sizeof text, "%llu", (unsigned long long)n);
    else if (n < 10000) std::snprintf(text, sizeof text, "%.1fk", double(n) / 1000.0);
    else if (n < 1000000) std::snprintf(text, sizeof text, "%.0fk", double(n) / 1000.0);
    else std::snprintf(text, sizeof text, "%.1fM", double(n) / 1000000.0);
    return text;
}

// Fills uv with left, top, right and bottom so the picture covers the whole rectangle undistorted,
// cropping equally from both sides. Sizes of zero or less give the full texture and avoid a
// division by zero.
void imageCoverUv(int texWidth, int texHeight, float rectWidth, float rectHeight, float uv[4]) {
    uv[0] = uv[1] = 0.0f;
    uv[2] = uv[3] = 1.0f;
    if (texWidth <= 0 || texHeight <= 0 || rectWidth <= 0.0f || rectHeight <= 0.0f) return;
    const float texAspect = float(texWidth) / float(texHeight), rectAspect = rectWidth / rectHeight;
    if (texAspect > rectAspect) {
        // Too wide, so the sides go: a 2:1 picture in a square keeps half its width, from 0.25 to
        // 0.75.
        const float keep = rectAspect / texAspect;
        uv[0] = 0.5f - keep * 0.5f;
        uv[2] = 0.5f + keep * 0.5f;
    } else {
        // Too tall, so top and bottom go: a square picture in a 16:9 rectangle keeps 0.5625 of its
        // height, from about 0.219 to 0.781.
        const float keep = texAspect / rectAspect;
        uv[1] = 0.5f - keep * 0.5f;
        uv[3] = 0.5f + keep * 0.5f;
    }
}

void drawImageCover(ImDrawList* draw, uint32_t texture, int texWidth, int texHeight, ImVec2 lo, ImVec2 hi, float alpha) {
    if (texture == 0 || texWidth <= 0 || texHeight <= 0) return;
    float uv[4];
    imageCoverUv(texWidth, texHeight, hi.x - lo.x, hi.y - lo.y, uv);
    draw->AddImage(ImTextureID(uintptr_t(texture)), lo, hi, ImVec2(uv[0], uv[1]), ImVec2(uv[2], uv[3]),
                   packColor(1, 1, 1, alpha));
}

// Draws one button and returns true in the frame it is clicked. The id must be unique on the
// screen: it names the widget, marks the highlight and picks the hover slot. A disabled button is
// drawn fainter and still takes up its hit area, but reacts to nothing.
bool wsButton(MenuState& state, int id, const char* label, ImVec2 pos, float w, float h, float s, bool highlighted,
              bool enabled) {
    ImGui::SetCursorScreenPos(pos);
    ImGui::PushID(id + 1000);
    const bool pressed = ImGui::InvisibleButton("##ws", ImVec2(std::max(w, 1.0f), std::max(h, 1.0f)));
    const bool hovered = enabled && ImGui::IsItemHovered();
    ImGui::PopID();
    if (hovered && state.lastHighlight != id) {
        state.lastHighlight = id;
        playUiSound(state.audio, Sfx::ui_hover, 0.45f, 0.05f);
    } else if (!hovered && state.lastHighlight == id) {
        state.lastHighlight = -1;
    }
    float& v = state.workshopHover[size_t(id % 64)];
    // A highlighted button rests partly lit at 0.55 and still has room to brighten when hovered.
    const float goal = hovered ? 1.0f : highlighted ? 0.55f : 0.0f;
    v += (goal - v) * std::min(1.0f, 12.0f * state.dt);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const float alpha = enabled ? 1.0f : 0.4f;
    const ImVec2 hi(pos.x + w, pos.y + h);
    drawPanel(draw, pos, hi, s, alpha, highlighted ? -1.0f : 22.0f * s, v);
    ImFont* font = fontOr(state.titleFont);
    // The text is first limited by height: a button 42 units high gets 0.62 x 42 = 26 rather than
    // 28. A label still too wide is then scaled down to leave 6 units on each side.
    float size = std::min(28.0f * s, 0.62f * h);
    const float room = w - 12.0f * s, tw = textWidth(font, size, label);
    if (tw > room && tw > 0.0f) size *= room / tw;
    const float fw = textWidth(font, size, label);
    const uint32_t colour = highlighted ? packColor(1, 0.55f, 0.45f, alpha) : packColor(0.92f, 0.88f, 0.86f, alpha);
    drawShadowText(draw, font, size, ImVec2(pos.x + (w - fw) * 0.5f, pos.y + (h - size) * 0.5f), colour, label);
    // The invisible button reports presses even when `enabled` is false, so the flag has to be
    // applied here as well as to the hover.
    const bool clicked = pressed && enabled;
    if (clicked) playUiSound(state.audio, Sfx::ui_click, 0.8f, 0.03f);
    return clicked;
}

// Works out one page of the grid, two rows of `columns`, from plain numbers. With 4 columns, 50
// items loaded and page 6, the page starts at 48 and shows 2 of its 8 places; wantsMore is then
// set if the service has more.
WorkshopPageView workshopPageView(int loaded, int total, bool serviceHasMore, int page, int columns) {
    WorkshopPageView v;
    v.pageSize = 2 * std::max(columns, 1);
    loaded = std::max(loaded, 0);
    v.first = std::max(page, 0) * v.pageSize;
    // A page past the loaded items gives a negative difference, clamped to 0, so first + count
    // never goes beyond what is loaded when there is something to show.
    v.count = std::clamp(loaded - v.first, 0, v.pageSize);
    // Division rounded up: 50 items at 8 a page make 57 / 8 = 7 pages.
    const int byLoaded = (loaded + v.pageSize - 1) / v.pageSize;
    const int byTotal = (std::max(total, 0) + v.pageSize - 1) / v.pageSize;
    // The reported total may be larger or smaller than what is already loaded, so the larger page
    // count wins, and an empty list still has one page.
    v.pageCount = std::max({1, byLoaded, byTotal});
    v.canPrevious = page >= 1;
    // Strictly greater, so a last page that is exactly full offers no next one unless the service
    // has more.
    v.canNext = loaded > v.first + v.pageSize || serviceHasMore;
    v.wantsMore = loaded < v.first + v.pageSize && serviceHasMore;
    return v;
}

// Waits until typing has paused. Each edit sets the delay back to its full length, and only when
// it runs out is the query flag dropped, which makes drawWorkshopBrowser search in its next frame.
// A delay of zero means nothing is waiting.
void tickWorkshopSearch(MenuState& state, float dt) {
    if (state.workshopSearchDelay <= 0.0f) return;
    state.workshopSearchDelay -= dt;
    if (state.workshopSearchDelay <= 0.0f) {
        state.workshopSearchDelay = 0.0f;
        state.workshopQueryStarted = false;
    }
}

// Accepts only a path below the installed Workshop folder or the game's own maps folder. Both
// sides are made absolute and canonical first, so ".." parts and symbolic links are resolved
// before the comparison. The file itself need not exist.
bool workshopMapPathAllowed(const std::string& path) {
    if (path.empty()) return false;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path file = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) return false;
    const auto inside = [&file](const std::string& folder) {
        std::error_code e;
        const fs::path root = fs::weakly_canonical(fs::absolute(folder, e), e);
        if (e || root.empty()) return false;
        // Compares whole path components, not characters: for a root ending in /maps, a file in
        // /maps2 comes out as ../maps2/..., and is refused. The folder itself gives "." and is
        // refused too; an empty result means no relative path exists, such as between two drives.
        const fs::path rel = file.lexically_relative(root);
        return !rel.empty() && rel != "." && *rel.begin() != ".." && rel.is_relative();
    };
    return inside(steam::workshopRoot() + "/installed") || inside(assetsRoot() + "/maps");
}

// The step shared by the JUGAR button and the pending start. A refused path leaves customMapPath
// untouched and stores the notice; an accepted one is stored before the result is requested, so it
// is in place for whoever handles that result.
bool playInstalledWorkshopMap(MenuState& state, const WorkshopItemStatus& status) {
    if (!workshopMapPathAllowed(status.mapFile)) {
        refusedNotice() = "Ese mapa no está en la carpeta del Workshop: no se puede jugar.";
        return false;
    }
    refusedNotice().clear();
    state.customMapPath = status.mapFile;
    state.requestResult(kPlayCustomMap);
    return true;
}

bool startPendingWorkshopMap(MenuState& state, uint64_t id, const WorkshopItemStatus& status) {
    // Zero means nothing is waiting, so an item with id 0 must not match an empty workshopPlayId.
    if (id == 0 || state.workshopPlayId != id || !status.installed) return false;
    // Cleared before the attempt, so a refused map is tried once and not again on every frame.
    state.workshopPlayId = 0;
    return playInstalledWorkshopMap(state, status);
}

// The text is untranslated, and empty when the last attempt was accepted. The reference stays
// valid and follows later changes.
const std::string& workshopBrowserNotice() { return refusedNotice(); }

// Opens the browser on results that are already loaded. Marking the query as started matters:
// otherwise the next draw would run a new one and reset `selected` to -1. An index beyond the
// results is dropped when the list is drawn.
void openWorkshopBrowser(MenuState& state, int selected) {
    state.setScreen(kMenuWorkshop);
    state.workshopQueryStarted = true;
    state.workshopPage = 0;
    state.workshopSelected = selected;
}

// Stands in for the whole browser until it is accepted. Returns true only in the frame ENTENDIDO
// is pressed, the one in which `settings` changes; going back leaves the setting off, so the
// notice appears again next time.
bool drawCommunityNotice(MenuState& state, Settings& settings, float W, float H, float s, bool esc) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    dimScreen(draw, W, H);
    const float bw = std::min(1000.0f * s, 0.86f * W), bh = std::min(470.0f * s, 0.76f * H);
    const ImVec2 lo((W - bw) * 0.5f, (H - bh) * 0.5f + 20.0f * s), hi(lo.x + bw, lo.y + bh);
    modalBox(draw, lo, hi, s);
    drawSpacedText(draw, fontOr(state.headingFont), 34.0f * s, ImVec2(lo.x + 34.0f * s, lo.y + 34.0f * s),
                   packColor(1, 0.3f, 0.22f, 1), tr("CONTENIDO DE LA COMUNIDAD"), 4.0f * s);
    static const char* const kParagraphs[3] = {
        "Los mapas del Workshop los hacen y los publican otros jugadores, no Halvane Games. Nadie los revisa antes de "
        "que se publiquen y sus autores los pueden cambiar en cualquier momento.",
        "Halvane Games no se hace responsable del contenido de los mapas de la comunidad ni de lo que pase al bajarlos "
        "o jugarlos: los bajás y los jugás bajo tu propia responsabilidad. Lo que muestra un mapa es cosa de quien lo "
        "hizo y no representa a Halvane Games.",
        "El juego solo lee el archivo del mapa (paredes, objetos y gente), nunca programas. Si encontrás un mapa "
        "ofensivo o que rompe las reglas, abrilo con VER EN STEAM y reportalo."};
    ImFont* body = fontOr(state.bodyFont);
    const float wrap = bw - 68.0f * s;
    float y = lo.y + 96.0f * s;
    for (const char* paragraph : kParagraphs) {
        const char* text = tr(paragraph);
        draw->AddText(body, 21.0f * s, ImVec2(lo.x + 34.0f * s, y), IM_COL32(224, 214, 214, 255), text, nullptr, wrap);
        // Advances by the measured height of the wrapped text, so translations of a different
        // length don't overlap the next paragraph.
        y += body->CalcTextSizeA(21.0f * s, FLT_MAX, wrap, text).y + 18.0f * s;
    }
    // Two equal buttons with 14 units between them inside margins of 34: a box 1000 wide gives
    // (1000 - 68 - 14) / 2 = 459 each.
    const float buttonW = (bw - 68.0f * s - 14.0f * s) * 0.5f, by = hi.y - 34.0f * s - 52.0f * s;
    if (wsButton(state, 30, tr("ENTENDIDO"), ImVec2(lo.x + 34.0f * s, by), buttonW, 52.0f * s, s, true, true)) {
        settings.workshopNotice = true;
        // Makes the first frame after the notice run a fresh query.
        state.workshopQueryStarted = false;
        return true;
    }
    if (wsButton(state, 31, tr("VOLVER"), ImVec2(hi.x - 34.0f * s - buttonW, by), buttonW, 52.0f * s, s, false, true) ||
        esc)
        leaveScreen(state);
    return false;
}

// Draws one frame of the browser and returns true only when the notice has just been accepted.
// Changes of tab, page or selection are stored in `state` and mostly take effect in the next
// frame, because the query and the choice between list and detail come first.
bool drawWorkshopBrowser(MenuState& state, Settings& settings, float top, float W, float H, float s, bool esc) {
    // 1. The notice comes first.
    if (!settings.workshopNotice) return drawCommunityNotice(state, settings, W, H, s, esc);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const float x0 = 0.055f * W, Wc = 0.89f * W, g = 14.0f * s;

    // 2. The query.
    if (!state.workshopQueryStarted) {
        // Runs once each time the flag is dropped: by a tab change, a finished search delay or the
        // accepted notice. Page and selection are reset because they index the old results.
        browseWorkshop(state.workshopTab, state.workshopSearch);
        state.workshopQueryStarted = true;
        state.workshopPage = 0;
        state.workshopSelected = -1;
    }
    const std::vector<WorkshopItem>& results = workshopResults();
    // The results can shrink between frames, so an index past the end is dropped before anything
    // uses it.
    if (state.workshopSelected >= int(results.size())) state.workshopSelected = -1;
    // Read once, so the whole frame agrees: the tabs, search field, cards and paging go inert
    // while the detail view is open.
    const bool detail = state.workshopSelected >= 0;

    // 3. Heading and the line about who makes the maps.
    drawSpacedText(draw, fontOr(state.headingFont), 30.0f * s, ImVec2(x0, top - 42.0f * s),
                   packColor(1, 0.3f, 0.22f, smoothstep(4.0f * state.screenTime)),
                   tr("WORKSHOP: MAPAS DE LA COMUNIDAD"), 4.0f * s);
    {
        ImFont* body = fontOr(state.bodyFont);
        const char* line = tr("Mapas hechos por jugadores: Halvane Games no los revisa ni se hace responsable de su contenido.");
        draw->AddText(body, 17.0f * s, ImVec2(x0 + Wc - textWidth(body, 17.0f * s, line), top - 34.0f * s),
                      packColor(0.62f, 0.58f, 0.58f, 1), line);
    }

    // 4. Tabs.
    const float tabW = std::min((0.68f * Wc - 4.0f * g) / 5.0f, 190.0f * s);
    for (int i = 0; i < 5; ++i) {
        if (wsButton(state, i, tr(kTabs[i]), ImVec2(x0 + float(i) * (tabW + 7.0f * s), top), tabW, 42.0f * s, s,
                     i == state.workshopTab, !detail) &&
            i != state.workshopTab) {
            state.workshopTab = i;
            state.workshopQueryStarted = false;
        }
    }

    // 5. Search.
    {
        // Starts after five tabs and the four gaps of 7 units between them, plus 14 more.
        const float sx = x0 + 5.0f * tabW + 4.0f * 7.0f * s + 14.0f * s;
        const ImVec2 lo(sx, top), hi(x0 + Wc, top + 42.0f * s);
        drawPanel(draw, lo, hi, s, 1.0f, 22.0f * s, 0.0f);
        ImFont* body = fontOr(state.bodyFont);
        // The buffer is read as a C string below and in the query, so its last byte is kept at
        // zero.
        state.workshopSearch[sizeof state.workshopSearch - 1] = '\0';
        // Under the detail view the field is only painted as text, so it can't be edited there.
        if (!detail) {
            ImGui::SetCursorScreenPos(ImVec2(sx + 10.0f * s, top + 10.0f * s));
            ImGui::PushFont(body);
            const ImVec4 clear(0, 0, 0, 0);
            ImGui::PushStyleColor(ImGuiCol_FrameBg, clear);
            ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, clear);
            ImGui::PushStyleColor(ImGuiCol_FrameBgActive, clear);
            ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.92f, 0.88f, 0.86f, 1));
            ImGui::SetNextItemWidth(std::max(hi.x - sx - 20.0f * s, 1.0f));
            // Returns true only in frames where the text changed, so each edit restarts the 0.6 s
            // wait.
            if (ImGui::InputTextWithHint("##wsbuscar", tr("Buscar mapas..."), state.workshopSearch,
                                         sizeof state.workshopSearch))
                state.workshopSearchDelay = 0.6f;
            ImGui::PopStyleColor(4);
            ImGui::PopFont();
        } else {
            const bool empty = state.workshopSearch[0] == '\0';
            draw->AddText(body, 20.0f * s, ImVec2(sx + 10.0f * s, top + 10.0f * s),
                          empty ? packColor(0.5f, 0.47f, 0.47f, 1) : packColor(0.92f, 0.88f, 0.86f, 1),
                          empty ? tr("Buscar mapas...") : state.workshopSearch);
        }
        state.workshopSearch[sizeof state.workshopSearch - 1] = '\0';
        tickWorkshopSearch(state, state.dt);
    }

    // 6. The grid's page.
    const int columns = W / s > 1500.0f ? 4 : 3;
    WorkshopPageView view = workshopPageView(int(results.size()), workshopTotalResults(), workshopHasMorePages(),
                                             state.workshopPage, columns);
    // Fetches more only when the visible page has empty places. Without the pending test the
    // request would be repeated on every frame until the answer arrived.
    if (view.wantsMore && !workshopQueryPending()) loadNextWorkshopPage();
    const float gridTop = top + 42.0f * s + g;
    // Measured up from the bottom of the display to leave room for the row of 48-unit buttons, its
    // margin and a gap.
    const float gridBottom = H - 0.045f * H - 16.0f * s - 48.0f * s - g;
    const float cw = (Wc - float(columns - 1) * g) / float(columns);
    const float ch = (gridBottom - gridTop - g) * 0.5f;

    // 7. Status line, 8. cards.
    statusLine(state, draw, ImVec2(x0, gridTop + 10.0f * s), s, !results.empty());
    // view.count never reaches past the loaded results, so the index below is valid without a
    // further test.
    for (int k = 0; k < view.count; ++k) {
        const int col = k % columns, row = k / columns;
        drawCard(state, draw, results[size_t(view.first + k)], k, view.first + k,
                 ImVec2(x0 + float(col) * (cw + g), gridTop + float(row) * (ch + g)), cw, ch, s, !detail);
    }

    // 9. The bottom row.
    const float by = gridBottom + g, bh = 48.0f * s;
    const float nextX = x0 + Wc - 190.0f * s;
    // Leaves 200 units plus a gap between the two paging buttons for the page number. With g at 14
    // units that space is 214 wide, which is why the label is centred 107 to the left of nextX.
    const float prevLeft = nextX - 200.0f * s - 190.0f * s - g;
    // Shrinks on narrow displays so it doesn't run into the previous-page button.
    const float volverW = std::min(260.0f * s, prevLeft - g - x0);
    // Esc leaves the screen only from the list; with the detail view open it is passed on to
    // drawDetail, which closes just that view.
    if (wsButton(state, 6, tr("VOLVER"), ImVec2(x0, by), volverW, bh, s, false, true) || (esc && !detail)) {
        leaveScreen(state);
        return false;
    }
    // canPrevious is false on page 0, so the page number can't go negative.
    if (wsButton(state, 7, tr("< ANTERIOR"), ImVec2(prevLeft, by), 190.0f * s, bh, s, false, !detail && view.canPrevious))
        --state.workshopPage;
    if (wsButton(state, 8, tr("SIGUIENTE >"), ImVec2(nextX, by), 190.0f * s, bh, s, false, !detail && view.canNext))
        ++state.workshopPage;
    {
        char label[64];
        // Pages count from 0 inside and from 1 on screen. Translations must keep both %d in this
        // order.
        std::snprintf(label, sizeof label, tr("PÁGINA %d DE %d"), state.workshopPage + 1, view.pageCount);
        ImFont* heading = fontOr(state.headingFont);
        const float lw = textWidth(heading, 24.0f * s, label);
        draw->AddText(heading, 24.0f * s, ImVec2(nextX - 107.0f * s - lw * 0.5f, by + (bh - 24.0f * s) * 0.5f),
                      packColor(0.62f, 0.58f, 0.58f, 1), label);
    }

    // 10. The detail view over the list.
    if (detail) drawDetail(state, draw, results[size_t(state.workshopSelected)], W, H, s, esc);
    return false;
}
