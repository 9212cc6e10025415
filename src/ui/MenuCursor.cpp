/*
 * Draws a menu's liquid decoration and pointer through ImGui draw lists: a thin seam round each
 * slot, goo that clings to the focused slot and stretches toward the mouse, falling drips, click
 * bursts and a teardrop pointer. Slot rectangles must be registered before drawGoo in a frame,
 * since it picks the focus from them, advances each slot's spring and then strokes the result. A
 * click takes a round trip: press arms a slot, drawGoo runs the squeeze and marks it confirmed,
 * and a later press call for that slot returns true. The burst's droplets are created in drawGoo
 * but moved, drawn and removed in drawCursor, so both have to run. Sizes and speeds are multiplied
 * by the scale s.
 */
#include "ui/MenuCursor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include <glm/geometric.hpp>

#include "audio/Audio.h"
#include "imgui.h"
#include "ui/UiDraw.h"

namespace {

// Runs `step` over `dt` seconds in steps of at most 0.05 s (none for a
// non-finite or non-positive dt).
template <typename Step>
void forEachShortStep(float dt, Step step) {
    if (!std::isfinite(dt) || dt <= 0.0f) return;
    // After a very long stall the time beyond 10 s is dropped, which bounds the loop at about 200
    // steps. A dt of 0.12 runs as 0.05, 0.05 and 0.02.
    float left = std::min(dt, 10.0f);
    while (left > 0.0f) {
        const float h = std::min(left, 0.05f);
        step(h);
        left -= h;
    }
}

constexpr float kPi = 3.14159265f;
// One generator state for the whole program: every MenuCursor draws from the same sequence.
uint32_t gooState = 2654435769u;

ImVec2 iv(glm::vec2 v) { return ImVec2(v.x, v.y); }

uint32_t blood() { return packColor(0.55f, 0.03f, 0.08f, 1.0f); }
uint32_t core() { return packColor(0.05f, 0.005f, 0.02f, 1.0f); }

float perimeter(const GooRect& r) { return 2.0f * (r.max.x - r.min.x) + 2.0f * (r.max.y - r.min.y); }

float fract(float v) { return v - std::floor(v); }

// Moves value toward target by the given share of the gap.
float approach(float value, float target, float share) { return value + (target - value) * share; }

// A filled octagon from a fixed table (the goo draws thousands of these a
// frame; the UI library's own circle works out its sines every time).
void fillOctagon(ImDrawList* draw, glm::vec2 c, float r, uint32_t color) {
    // Built once, on the first call; later calls only scale and shift the eight corners.
    static const std::array<glm::vec2, 8> kUnit = [] {
        std::array<glm::vec2, 8> unit{};
        for (int i = 0; i < 8; ++i) unit[size_t(i)] = glm::vec2(std::cos(float(i) * kPi / 4.0f), std::sin(float(i) * kPi / 4.0f));
        return unit;
    }();
    for (const glm::vec2& u : kUnit) draw->PathLineTo(iv(c + u * r));
    draw->PathFillConvex(color);
}

// A line of thickness th from the previous point and a round joint at p (the goo's strokes).
void strokePoint(ImDrawList* draw, glm::vec2 p, std::optional<glm::vec2> previous, float th, uint32_t color) {
    // The joint's diameter equals the line's thickness, so it fills the notch where two segments
    // meet at an angle. The first point of a stroke has no previous one and gets the joint alone.
    fillOctagon(draw, p, th * 0.5f, color);
    if (previous) draw->AddLine(iv(*previous), iv(p), color, th);
}

// The goo along a rectangle's outline: the whole outline (the thin seam) or an
// arc centred on an outline coordinate (the clinging goo), squeezed by the
// press pulse. pass 0 is the blood rim, pass 1 the core.
void drawGooRim(ImDrawList* draw, int pass, GooRect rect, float centre, float amount, float phase, float s,
                float clock, bool whole, float pulse) {
    // The rectangle is a copy, so the squeeze changes this drawing only and the slot's own outline
    // stays put.
    rect.min.x += 2.0f * pulse * s;
    rect.max.x -= 2.0f * pulse * s;
    rect.min.y += pulse * s;
    rect.max.y -= pulse * s;
    // m is half the stroke's length, measured both ways from centre. The seam takes half the
    // perimeter and so closes on itself; the arc grows with amount and already covers the whole
    // outline at two thirds.
    float m = perimeter(rect) * 0.5f;
    if (!whole) m *= std::clamp(1.5f * amount, 0.0f, 1.0f);
    if (m < 1.0f) return;
    // One segment for about 4 * s of outline, within 4 to 400: with m = 200 and s = 1 that is 100
    // segments.
    const int n = std::clamp(int(2.0f * m / (4.0f * s)), 4, 400);
    const glm::vec2 mid = (rect.min + rect.max) * 0.5f;
    const uint32_t color = pass == 0 ? blood() : core();
    std::optional<glm::vec2> previous;
    for (int i = 0; i <= n; ++i) {
        const float r = float(i) * 2.0f * m / float(n) - m;
        glm::vec2 p = rectPerimeterPoint(rect, centre + r);
        glm::vec2 d = p - mid;
        const float len = glm::length(d);
        d = len > 1e-6f ? d / len : glm::vec2(0.0f);
        const float off = 1.4f * s * std::sin(r / (17.0f * s) - 3.0f * clock + phase);
        // Sideways the ripple only pushes away from the middle, because of the absolute value;
        // vertically it swings both ways.
        p += glm::vec2(std::fabs(off) * 0.6f * d.x, off * d.y);
        float th;
        if (whole) {
            th = (0.4f * std::sin(r / (11.0f * s) + 2.0f * clock + phase) + 1.2f) * s;
        } else {
            // The arc is thickest at its centre, where the exponential adds 3, and thins to 35
            // percent over the last 14 * s before either end, so it runs out instead of stopping
            // bluntly.
            th = (0.6f * std::sin(r / (9.0f * s) + 5.0f * clock + phase) + 3.0f * std::exp(-r * r / (900.0f * s * s)) +
                  2.4f) *
                 s * (0.35f + 0.65f * std::clamp((m - std::fabs(r)) / (14.0f * s), 0.0f, 1.0f));
        }
        th = std::max(1.0f, th * (1.0f + 2.2f * pulse));
        // The rim pass is wider by 2.2 * s, which leaves 1.1 * s of blood showing on either side
        // of the core drawn over it.
        if (pass == 0) th += 2.2f * s;
        strokePoint(draw, p, previous, th, color);
        previous = p;
    }
}

// Seven tendrils from the outline around the anchor to the blob, and the blob
// itself while it sits under the mouse.
void drawGooTendrils(ImDrawList* draw, int pass, const GooRect& rect, float anchor, glm::vec2 blobPos,
                     glm::vec2 blobVel, float strength, float held, float phase, float s, float clock) {
    const glm::vec2 base = rectPerimeterPoint(rect, anchor);
    const float d = glm::length(blobPos - base);
    const float spread = std::clamp(0.6f * d, 24.0f * s, std::min(220.0f * s, 0.3f * perimeter(rect)));
    // The tendrils' middles trail behind a moving blob. The bend is limited to 0.45 of the
    // distance, or a fast blob close to the outline would throw the curves far off to the side.
    glm::vec2 lag = -0.03f * blobVel;
    const float lagLen = glm::length(lag);
    if (lagLen > 0.45f * d && lagLen > 0.0f) lag *= 0.45f * d / lagLen;
    // Stretched goo gets thinner: with s = 1 the factor is 1 at a distance of 140, and it stays
    // within 0.6 (from about 389 on) and 1.2 (below about 97).
    const float q = std::clamp(std::sqrt(140.0f * s / std::max(1.0f, d)), 0.6f, 1.2f);
    const float rim = 1.1f * s;
    const uint32_t color = pass == 0 ? blood() : core();
    for (int k = 0; k < 7; ++k) {
        // A repeatable scatter between 0 and 0.3 for each tendril. It depends only on k and phase,
        // so both passes and successive frames agree as long as phase is unchanged; a fresh random
        // number here would make the tendrils jump.
        const float g = 0.3f * fract(std::sin(float(k) * 78.233f + phase * 12.9898f) * 43758.547f);
        const float side = float(k) / 6.0f - 0.5f;
        const glm::vec2 foot = rectPerimeterPoint(rect, anchor + side * spread * (g + 0.85f));
        const glm::vec2 tip =
            blobPos + 1.8f * s * glm::vec2(std::cos(float(k) * 2.1f + phase), std::sin(float(k) * 2.1f + phase));
        const float L = glm::length(tip - foot);
        if (L < 1.0f) continue;
        // The share of the curve that is drawn, from the foot outward. At strength 0.5 the
        // tendrils reach between 0.35 and 0.65 of the way, each by its own g; at strength 1 all of
        // them arrive.
        const float U = std::clamp(1.3f * strength - g, 0.0f, 1.0f);
        if (U <= 0.01f) continue;
        glm::vec2 ctrl = (foot + tip) * 0.5f + lag;
        // Screen y grows downward, so this makes long tendrils sag.
        ctrl.y += 0.06f * L;
        const int n = std::clamp(int(L * U / (4.0f * s)), 4, 120) + 1;
        const float p = float(k) * 1.37f + phase * 3.0f;
        std::optional<glm::vec2> previous;
        glm::vec2 last{0.0f};
        for (int j = 0; j <= n; ++j) {
            const float w = float(j) * U / float(n);
            const float iw = 1.0f - w;
            // A quadratic Bezier curve from foot to tip, bent by ctrl. Its derivative below gives
            // the direction, and the wave is applied at right angles to that.
            const glm::vec2 point = iw * iw * foot + 2.0f * iw * w * ctrl + w * w * tip;
            glm::vec2 tangent = 2.0f * iw * (ctrl - foot) + 2.0f * w * (tip - ctrl);
            const float tl = glm::length(tangent);
            tangent = tl > 1e-6f ? tangent / tl : glm::vec2(1.0f, 0.0f);
            const glm::vec2 normal(-tangent.y, tangent.x);
            // Zero at both ends of the full curve, so the waves and the sideways bulge never pull
            // a tendril off its foot or its tip.
            const float sw = std::sin(kPi * w);
            const float wave = (0.45f * std::sin(2.0f * kPi * w * L / (23.0f * s) + 4.7f * clock + 1.7f * p) +
                                std::sin(2.0f * kPi * w * L / (55.0f * s) - 3.2f * clock + p)) *
                                   sw * 5.0f * s +
                               sw * (10.0f + 0.12f * d / s) * side * s;
            const glm::vec2 at = point + normal * wave;
            float th = std::max(1.0f, (3.4f - 2.0f * w) * s * q * (0.6f + 0.4f * std::clamp(2.0f * strength, 0.0f, 1.0f)));
            if (pass == 0) th += 2.0f * rim;
            strokePoint(draw, at, previous, th, color);
            previous = at;
            last = at;
        }
        // A tendril that has not yet reached the blob ends in a round bead.
        if (U < 0.99f) draw->AddCircleFilled(iv(last), pass == 0 ? (2.6f * s + rim) : 2.6f * s, color);
    }
    if (held > 0.02f) {
        float r = (0.6f * std::sin(9.0f * clock + phase) + 3.5f) * s * held;
        if (pass == 0) r += rim;
        draw->AddCircleFilled(iv(blobPos), r, color, 12);
    }
}

// A teardrop: its point at `tip`, its round body of radius r at `body`.
void drawDropShape(ImDrawList* draw, glm::vec2 tip, glm::vec2 body, float r, uint32_t color) {
    const glm::vec2 d = tip - body;
    const float dist = glm::length(d);
    // The two tangent points from tip to circle lie acos(r / dist) either side of the axis: r = 6
    // at distance 12 gives 60 degrees. With the tip inside or almost on the circle there is no
    // usable tangent, and the round body alone is drawn.
    if (dist > r + 0.5f) {
        const float a = std::atan2(d.y, d.x);
        const float half = std::acos(r / dist);
        const glm::vec2 t1 = body + r * glm::vec2(std::cos(a + half), std::sin(a + half));
        const glm::vec2 t2 = body + r * glm::vec2(std::cos(a - half), std::sin(a - half));
        draw->AddTriangleFilled(iv(tip), iv(t1), iv(t2), color);
    }
    draw->AddCircleFilled(iv(body), r, color, 24);
}

}  // namespace

// Turns a distance along the outline into a point, starting at the top left and running along the
// top, down the right, back along the bottom and up the left. Any t is wrapped, negative ones too:
// on a 100 by 40 rectangle 120 is halfway down the right edge, and -20 becomes 260, halfway up the
// left. A rectangle without a positive perimeter yields its min corner.
glm::vec2 rectPerimeterPoint(const GooRect& r, float t) {
    const float w = r.max.x - r.min.x, h = r.max.y - r.min.y;
    const float P = 2.0f * w + 2.0f * h;
    if (!(P > 0.0f)) return r.min;
    t = std::fmod(t, P);
    if (t < 0.0f) t += P;
    if (t < w) return {r.min.x + t, r.min.y};
    if (t < w + h) return {r.max.x, r.min.y + (t - w)};
    if (t < 2.0f * w + h) return {r.max.x - (t - w - h), r.max.y};
    return {r.min.x, r.max.y - (t - 2.0f * w - h)};
}

// The inverse of rectPerimeterPoint for points on the outline. The nearest edge line wins, the
// earlier one on a tie, and the position along it is clamped to the edge. On a 100 by 40 rectangle
// the middle of the right edge gives 100 + 20 = 120.
float rectPerimeterCoord(const GooRect& r, glm::vec2 p) {
    const float w = r.max.x - r.min.x, h = r.max.y - r.min.y;
    const float dist[4] = {std::fabs(p.y - r.min.y), std::fabs(p.x - r.max.x), std::fabs(p.y - r.max.y),
                           std::fabs(p.x - r.min.x)};
    int edge = 0;
    for (int i = 1; i < 4; ++i) {
        if (dist[i] < dist[edge]) edge = i;
    }
    switch (edge) {
        case 0: return std::clamp(p.x - r.min.x, 0.0f, w);
        case 1: return w + std::clamp(p.y - r.min.y, 0.0f, h);
        case 2: return w + h + std::clamp(r.max.x - p.x, 0.0f, w);
        default: return 2.0f * w + h + std::clamp(r.max.y - p.y, 0.0f, h);
    }
}

// A linear congruential step on the shared state; the unsigned multiplication wraps by design. The
// upper 24 bits fit a float exactly, so the result is at least 0 and always below 1.
float gooRandom() {
    gooState = gooState * 1664525u + 1013904223u;
    return float(gooState >> 8) / 16777216.0f;
}

void seedGooRandom(uint32_t state) { gooState = state; }

// Forgets the registered rectangles, the title's included, but not the goo in slots: that keeps
// its last rectangle and can go on shrinking after its button is gone.
void MenuCursor::clearSlots() {
    rects.fill(GooRect{});
    reach.fill(0.0f);
    alignRight.fill(false);
    count = 0;
}

// Slots outside 0 to 23 are ignored. count becomes the highest registered index plus one, so
// skipped indices in between simply stay empty. reachX extends the mouse zone to the right of the
// rectangle without changing what is drawn.
void MenuCursor::registerSlot(int slot, glm::vec2 min, glm::vec2 max, float reachX, bool align) {
    if (slot < 0 || slot > 23) return;
    rects[size_t(slot)] = GooRect{min, max};
    reach[size_t(slot)] = reachX;
    alignRight[size_t(slot)] = align;
    count = std::max(count, slot + 1);
}

// Leaves count alone; drawGoo tests for the title slot separately.
void MenuCursor::setTitleSlot(glm::vec2 min, glm::vec2 max) {
    rects[kTitleSlot] = GooRect{min, max};
    reach[kTitleSlot] = 0.0f;
}

// A click does not return true at once: it arms the slot, and the caller has to keep calling with
// the same slot until the confirmation arrives. Only one slot can be armed at a time, and none
// while busy. A slot outside 0 to 23 has no goo, so its click passes straight through.
bool MenuCursor::press(int slot, bool clicked) {
    if (slot > 23 || slot < 0) return clicked;
    if (slot == confirmedSlot) {
        // Cleared on delivery, so one click is reported once.
        confirmedSlot = -1;
        return true;
    }
    if (clicked && armedSlot < 0 && !busy) {
        armedSlot = slot;
        armTimer = 0.0f;
        if (audio) audio->play(Sfx::goo_press, std::nullopt, 0.6f, 0.08f, 1.0f);
    }
    return false;
}

// Leaves the splashes alone, so a burst already started plays out in drawCursor.
void MenuCursor::reset() {
    slots.fill(SlotGoo{});
    drips.clear();
    confirmedSlot = -1;
    armedSlot = -1;
    titleFocus = 0.0f;
}

// At least 0.35 s of clock must pass between two goo sounds, whichever they are; a negative
// lastGooSound means none has played yet.
void MenuCursor::playGooSound(int sfx, float volume) {
    if (clock - lastGooSound < 0.35f && lastGooSound >= 0.0f) return;
    lastGooSound = clock;
    if (audio) audio->play(Sfx(sfx), std::nullopt, volume, 0.12f, 1.0f);
}

void MenuCursor::drawGoo(ImDrawList* draw, float s) {
    // The springs and fades below use this capped step, so a slow frame cannot blow them up; the
    // press timer and the drips use dt with limits of their own.
    const float step = std::min(dt, 0.05f);
    const bool mouseValid = ImGui::IsMousePosValid();
    const glm::vec2 mouse(ImGui::GetIO().MousePos.x, ImGui::GetIO().MousePos.y);
    const bool live = enabled && !busy && (keyboardMode || mouseValid);

    // 2. The press: the squeeze, then the burst.
    float pulse = 0.0f;
    if (armedSlot >= 0) {
        // The press confirms in about 0.3 s of real time however slow the frames
        // come, in no fewer than two frames so the squeeze still shows.
        armTimer += std::min(dt, 0.16f);
        // Half a sine wave: the squeeze peaks at 0.15 s and is back to nothing when the press
        // confirms.
        pulse = std::sin(std::clamp(armTimer / 0.3f, 0.0f, 1.0f) * kPi);
        if (armTimer >= 0.3f) {
            const GooRect& r = rects[size_t(armedSlot)];
            const glm::vec2 centre = r.empty() ? mouse : (r.min + r.max) * 0.5f;
            // One large droplet that stays in place, then sixteen flung outward. Multiplying two
            // random numbers favours small results, so fast and big droplets are rare; speeds run
            // from 700 * s to just under 2300 * s.
            splashes.push_back({centre, glm::vec2(0.0f), 22.0f * s, 0.0f});
            for (int i = 0; i < 16; ++i) {
                const float a = gooRandom() * 2.0f * kPi;
                const float u1 = gooRandom(), u2 = gooRandom();
                const float speed = (700.0f + u1 * u2 * 1600.0f) * s;
                const float u3 = gooRandom(), u4 = gooRandom();
                splashes.push_back({centre, glm::vec2(std::cos(a) * speed, 0.75f * std::sin(a) * speed),
                                    (3.0f + 9.0f * u3 * u4) * s, 0.0f});
            }
            confirmedSlot = armedSlot;
            armedSlot = -1;
            pulse = 0.0f;
        }
    }
    // Read after the burst, so on the frame that confirms, the focus is already free to move
    // again.
    const bool pressing = armedSlot >= 0;

    // 3. Aligned buttons share the widest right edge.
    float right = -1e30f;
    for (int i = 0; i < count && i < 24; ++i) {
        if (alignRight[size_t(i)] && !rects[size_t(i)].empty()) right = std::max(right, rects[size_t(i)].max.x);
    }
    for (int i = 0; i < count && i < 24; ++i) {
        if (alignRight[size_t(i)] && !rects[size_t(i)].empty()) rects[size_t(i)].max.x = right;
    }

    // 4. Targets and the slot nearest to the mouse.
    std::array<bool, kSlots> active{};
    std::array<float, kSlots> target{};
    std::array<float, kSlots> distance{};
    int candidate = -1;
    float candidateDist = 1e30f;
    for (int i = 0; i < kSlots; ++i) {
        const GooRect& r = rects[size_t(i)];
        active[size_t(i)] = (i < count || i == kTitleSlot) && !r.empty();
        distance[size_t(i)] = 1e30f;
        if (!active[size_t(i)]) continue;
        if (pressing) {
            // The anchor is its own target during a press, which keeps the goo from sliding along
            // the outline.
            target[size_t(i)] = slots[size_t(i)].anchor;
        } else if (keyboardMode) {
            target[size_t(i)] = rectPerimeterCoord(r, glm::vec2(r.max.x, (r.min.y + r.max.y) * 0.5f));
        } else {
            glm::vec2 p = glm::clamp(mouse, r.min, r.max);
            // Clamping leaves a mouse inside the rectangle where it is, so it is moved to the
            // nearer of the top and bottom edges: at (30, 10) in a 100 by 40 rectangle at the
            // origin, the target is coordinate 30.
            if (mouse.x > r.min.x && mouse.x < r.max.x && mouse.y > r.min.y && mouse.y < r.max.y) {
                p.y = mouse.y < (r.min.y + r.max.y) * 0.5f ? r.min.y : r.max.y;
            }
            target[size_t(i)] = rectPerimeterCoord(r, p);
        }
        // Without a mouse position the distance stays at 1e30 and the slot cannot become the
        // candidate; the keyboard target is already set by now.
        if (!mouseValid) continue;
        const float margin = i == kTitleSlot ? 0.0f : 4.0f * s;
        const glm::vec2 zoneMin(r.min.x, r.min.y - margin);
        const glm::vec2 zoneMax(std::max(reach[size_t(i)], r.max.x), r.max.y + margin);
        const float d = glm::length(mouse - glm::clamp(mouse, zoneMin, zoneMax));
        distance[size_t(i)] = d;
        if (i == kTitleSlot && d > 150.0f * s) continue;
        if (d < candidateDist) {
            candidateDist = d;
            candidate = i;
        }
    }

    // 5. The focus slot.
    int focus = candidate;
    float focusDist = candidateDist;
    if (pressing) {
        focus = armedSlot;
        focusDist = 0.0f;
    } else if (keyboardMode) {
        // -1 matches no slot, so an invalid selection lets go of all goo.
        focus = selectedSlot >= 0 && selectedSlot <= 23 ? selectedSlot : -1;
        focusDist = 0.0f;
    }

    // 6. How close the mouse is to the title.
    const float titleGoal = (active[kTitleSlot] && !keyboardMode)
                                ? std::clamp(1.0f - distance[kTitleSlot] / (260.0f * s), 0.0f, 1.0f)
                                : 0.0f;
    titleFocus = approach(titleFocus, titleGoal, std::min(1.0f, 4.0f * step));

    // 7. Each slot's goo.
    for (int i = 0; i < kSlots; ++i) {
        SlotGoo& goo = slots[size_t(i)];
        // Copied only while the slot is active, so goo on a vanished button retracts along the
        // last known outline.
        if (active[size_t(i)]) goo.rect = rects[size_t(i)];
        // Attached goo holds on farther out (228 * s) than free goo can grab (190 * s), so a mouse
        // near the limit does not make it flicker between the two.
        const float limit = (goo.attached ? 228.0f : 190.0f) * s;
        const bool wanted = live && active[size_t(i)] && i == focus && focusDist < limit;
        glm::vec2 aim;
        if (i == armedSlot) {
            aim = rectPerimeterPoint(goo.rect, goo.anchor);
        } else if (keyboardMode) {
            aim = glm::vec2(goo.rect.max.x + 70.0f * s,
                            (goo.rect.min.y + goo.rect.max.y) * 0.5f + 8.0f * s * std::sin(2.0f * clock));
        } else {
            aim = mouse;
        }
        if (wanted && !goo.attached) {
            // Nearly vanished goo starts afresh at the target. Goo still shrinking keeps its
            // anchor and blob, and slides over without a jump.
            if (goo.amount < 0.05f) {
                goo.anchor = target[size_t(i)];
                goo.blobPos = rectPerimeterPoint(goo.rect, goo.anchor);
            }
            goo.attached = true;
            goo.blobVel = (aim - goo.blobPos) * 7.0f;
            // Set only at the grab: the tendrils derive their scatter from it, so it has to stay
            // the same while the goo holds.
            goo.phase = float(i) * 1.7f + clock * 3.1f;
            if (goo.amount < 0.3f) playGooSound(int(Sfx::goo_grab), keyboardMode ? 0.2f : 0.3f);
        } else if (!wanted && goo.attached) {
            goo.attached = false;
            if (goo.amount > 0.5f) {
                for (int k = 0; k < 6; ++k) {
                    const float u = gooRandom(), u2 = gooRandom(), u3 = gooRandom();
                    drips.push_back({goo.blobPos,
                                     glm::vec2((u - 0.5f) * 260.0f * s + 0.35f * goo.blobVel.x,
                                               0.35f * goo.blobVel.y - u2 * 220.0f * s),
                                     0.0f, (1.5f + 2.5f * u3) * s});
                }
                playGooSound(int(Sfx::goo_release), 0.25f);
            }
        }
        if (active[size_t(i)] && goo.attached) {
            const float P = perimeter(goo.rect);
            if (P > 0.0f) {
                // Takes the shorter way round: with a perimeter of 280, anchor 10 and target 270,
                // the gap of 260 becomes -20. The anchor may leave the 0 to 280 range, which
                // rectPerimeterPoint wraps.
                float gap = std::fmod(target[size_t(i)] - goo.anchor, P);
                if (gap > P * 0.5f) gap -= P;
                if (gap < -P * 0.5f) gap += P;
                goo.anchor += gap * std::min(1.0f, 10.0f * step);
            }
        }
        if (!goo.attached) aim = rectPerimeterPoint(goo.rect, goo.anchor);
        // Spring stiffness, with the damping on the next line. An armed slot is the stiffest, so
        // the blob snaps back to the outline.
        const float k = i == armedSlot ? 600.0f : goo.attached ? 240.0f : 420.0f;
        const float c = i == armedSlot ? 14.0f : goo.attached ? 14.0f : 20.0f;
        const float sub = step / 4.0f;
        // Four substeps of at most 0.0125 s, velocity before position, keep even the stiffest
        // spring stable.
        for (int n = 0; n < 4; ++n) {
            goo.blobVel += ((aim - goo.blobPos) * k - goo.blobVel * c) * sub;
            goo.blobPos += goo.blobVel * sub;
        }
        if (goo.attached) {
            goo.amount = approach(goo.amount, 1.0f, std::min(1.0f, 5.0f * step));
        } else {
            goo.amount = approach(goo.amount, 0.0f, std::min(1.0f, 7.0f * step));
            // The fade alone only creeps toward zero; the drawing loops skip a slot once its
            // amount is exactly 0.
            if (goo.amount < 0.03f) goo.amount = 0.0f;
        }
        const bool holding = goo.attached && !keyboardMode && !pressing && goo.amount > 0.8f &&
                             glm::length(goo.blobPos - mouse) < 14.0f * s;
        goo.held = approach(goo.held, holding ? 1.0f : 0.0f, std::min(1.0f, 8.0f * step));
    }

    // 8. Drips fall. They age by the frame's whole time, in short steps: capped
    // at one short step a frame, a drip outlived a slow frame rate by seconds.
    forEachShortStep(dt, [&](float h) {
        for (Drip& d : drips) {
            d.vel.y += 900.0f * s * h;
            d.pos += d.vel * h;
            d.age += h;
        }
    });
    // The same 0.7 s divides the age in the drawing below, so a drip has shrunk to nothing when it
    // is removed and its radius never turns negative.
    drips.erase(std::remove_if(drips.begin(), drips.end(), [](const Drip& d) { return d.age > 0.7f; }), drips.end());

    // 9. Two passes: the blood rim, then the core. The strokes are hundreds of
    // small overlapping circles and segments: without the UI library's
    // anti-aliased fringes they cost half the vertices and look the same.
    const ImDrawListFlags savedFlags = draw->Flags;
    draw->Flags &= ~(ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill);
    // All rims go down before any core, so where strokes overlap the cores merge into one dark
    // shape instead of being cut by red edges.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 24; ++i) {
            if (!active[size_t(i)]) continue;
            drawGooRim(draw, pass, slots[size_t(i)].rect, float(i) * 37.0f, 1.0f, float(i) * 2.3f, s, clock, true,
                       i == armedSlot ? pulse : 0.0f);
        }
        for (int i = 0; i < 24; ++i) {
            const SlotGoo& goo = slots[size_t(i)];
            // Tested by amount, not by active, so goo goes on shrinking visibly after its slot is
            // gone.
            if (goo.amount <= 0.0f) continue;
            drawGooRim(draw, pass, goo.rect, goo.anchor, goo.amount, goo.phase, s, clock, false,
                       i == armedSlot ? pulse : 0.0f);
        }
        for (int i = 0; i < kSlots; ++i) {
            const SlotGoo& goo = slots[size_t(i)];
            if (goo.amount <= 0.0f) continue;
            const float d = glm::length(goo.blobPos - rectPerimeterPoint(goo.rect, goo.anchor));
            // No tendrils until the blob is 14 * s from its anchor, and full strength from 44 * s.
            const float strength = goo.amount * std::clamp((d - 14.0f * s) / (30.0f * s), 0.0f, 1.0f);
            if (strength > 0.02f) {
                drawGooTendrils(draw, pass, goo.rect, goo.anchor, goo.blobPos, goo.blobVel, strength, goo.held,
                                goo.phase, s, clock);
            }
        }
        for (const Drip& d : drips) {
            float r = (1.0f - d.age / 0.7f) * d.size;
            if (pass == 0) r += 1.1f * s;
            draw->AddCircleFilled(iv(d.pos), r, pass == 0 ? blood() : core(), 10);
        }
    }
    draw->Flags = savedFlags;
}

// Bursts go to the current window's draw list, the pointer to the foreground list above all
// windows. The bursts come first because they must age and vanish even when there is no mouse
// position and the function returns early.
void MenuCursor::drawCursor(float s) {
    const float step = std::min(dt, 0.05f);
    ImDrawList* window = ImGui::GetWindowDrawList();
    // 1. The burst's droplets, aged by the frame's whole time: a burst lasts half
    // a second however slow the frames, and never stands over the next screen.
    forEachShortStep(dt, [&](float h) {
        for (Splash& p : splashes) {
            p.age += h;
            p.pos += p.vel * h;
            p.vel *= std::exp(-9.0f * h);
        }
    });
    splashes.erase(std::remove_if(splashes.begin(), splashes.end(), [](const Splash& p) { return p.age > 0.5f; }),
                   splashes.end());
    for (int pass = 0; pass < 2; ++pass) {
        for (const Splash& p : splashes) {
            // A droplet swells to full size in about 0.07 s, holds until 0.25 s and shrinks to
            // nothing at 0.5 s, the age at which it is removed; at 0.375 s it is half size.
            float r = std::min(1.0f, 14.0f * p.age) * p.size * std::clamp(1.0f - (p.age - 0.25f) * 4.0f, 0.0f, 1.0f);
            if (pass == 0) r += 1.6f * s;
            if (r <= 0.5f) continue;
            const uint32_t color = pass == 0 ? blood() : core();
            window->AddLine(iv(p.pos - 0.035f * p.vel), iv(p.pos), color, 1.2f * r);
            window->AddCircleFilled(iv(p.pos), r, color, 20);
        }
    }

    // 2. The pointer drop follows the mouse on a spring.
    if (!ImGui::IsMousePosValid()) return;
    ImGui::SetMouseCursor(ImGuiMouseCursor_None);
    const ImGuiIO& io = ImGui::GetIO();
    const glm::vec2 mouse(io.MousePos.x, io.MousePos.y);
    const glm::vec2 aim = mouse + glm::vec2(7.0f * s, 10.0f * s);
    // A negative x counts as not placed yet: the drop starts at its aim instead of flying in.
    if (pointerPos.x < 0.0f) pointerPos = aim;
    for (int n = 0; n < 2; ++n) {
        const float sub = step / 2.0f;
        pointerVel += ((aim - pointerPos) * 700.0f - pointerVel * 30.0f) * sub;
        pointerPos += pointerVel * sub;
    }
    const glm::vec2 lagVec = pointerPos - mouse;
    const float lag = glm::length(lagVec);
    // However fast the mouse moves, the body trails by no more than 28 * s, which bounds the
    // teardrop's length.
    if (lag > 28.0f * s) pointerPos = mouse + lagVec * (28.0f * s / lag);
    pressLevel = approach(pressLevel, io.MouseDown[0] ? 1.0f : 0.0f, std::min(1.0f, 20.0f * step));

    // 3. The teardrop, point at the mouse.
    ImDrawList* fg = ImGui::GetForegroundDrawList();
    const float R = (1.0f + 0.05f * std::sin(4.0f * clock)) * 6.5f * s * (1.0f - 0.22f * pressLevel);
    glm::vec2 away = mouse - pointerPos;
    const float awayLen = glm::length(away);
    // With the body right on the mouse there is no direction to normalise, so a fixed one up and
    // to the left is used.
    away = awayLen > 1e-4f ? away / awayLen : glm::vec2(-0.57f, -0.82f);
    drawDropShape(fg, mouse + away * 1.6f * s, pointerPos, R + 1.5f * s, blood());
    drawDropShape(fg, mouse, pointerPos, R, core());

    // 4. A drip grows under the body and falls.
    const float N = fract(0.45f * clock);
    const glm::vec2 hang(pointerPos.x + 0.25f * R, pointerPos.y + 0.85f * R);
    const float Q = (0.2f + 0.9f * std::clamp(N / 0.8f, 0.0f, 1.0f)) * R;
    const glm::vec2 end(hang.x, hang.y + Q);
    if (N < 0.8f) {
        fg->AddCircleFilled(iv(end), 0.28f * R + 1.2f * s, blood());
        fg->AddRectFilled(ImVec2(hang.x - 0.18f * R, hang.y), ImVec2(hang.x + 0.18f * R, end.y), core());
        fg->AddCircleFilled(iv(end), 0.28f * R, core());
    } else {
        // Squared below, so the drop gathers speed as it falls up to 60 * s while its radius
        // shrinks to zero, and the next cycle starts without a leftover.
        const float n2 = (N - 0.8f) / 0.2f;
        fg->AddCircleFilled(ImVec2(end.x, end.y + n2 * n2 * 60.0f * s), 0.25f * R * (1.0f - n2), blood());
    }

    // 5. The glint.
    fg->AddCircleFilled(iv(pointerPos - glm::vec2(0.35f * R, 0.4f * R)), 0.26f * R, IM_COL32(216, 20, 25, 204));
}
