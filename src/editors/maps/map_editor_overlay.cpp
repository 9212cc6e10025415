// The map editor's marks in the 3D view, rebuilt as box instances every frame:
// what the terrain cannot show while editing (see MapEditor.h).
#include <algorithm>
#include <cmath>

#include "editors/maps/MapEditor.h"
#include "editors/maps/MapWorld.h"
#include "player/body/BodyPose.h"
#include "world/SmallVisuals.h"
#include "world/World.h"

namespace {

// Flag 3 draws unlit and bright, 1 lit.
const glm::vec4 kBorder(1.0f, 1.0f, 1.0f, 3.0f);
const glm::vec4 kCross(0.3f, 0.9f, 1.0f, 3.0f);
const glm::vec4 kGrid(0.0f, 0.0f, 0.0f, 1.0f);
const glm::vec4 kRemove(1.0f, 0.2f, 0.12f, 3.0f);
const glm::vec4 kPreview(1.0f, 0.85f, 0.2f, 3.0f);
const glm::vec4 kBarrel(0.8f, 0.2f, 0.1f, 1.0f);
const glm::vec4 kCrate(0.55f, 0.38f, 0.2f, 1.0f);
const glm::vec4 kCarBody(0.2f, 0.3f, 0.7f, 1.0f);
const glm::vec4 kCarCabin(0.15f, 0.2f, 0.3f, 1.0f);
const glm::vec4 kLamp(1.0f, 0.9f, 0.6f, 3.0f);
// Indexed by a spawn's key. The first colour carries flag 3 and so draws unlit; the other four are
// lit.
const glm::vec4 kPeople[5] = {{0.2f, 1.0f, 0.3f, 3.0f},
                              {0.9f, 0.9f, 0.9f, 1.0f},
                              {0.35f, 0.6f, 0.25f, 1.0f},
                              {0.25f, 0.45f, 1.0f, 1.0f},
                              {1.0f, 0.25f, 0.15f, 1.0f}};

using Instances = std::vector<ModelInstance>;

// The four sides of a plan rectangle at one height.
void addRect(Instances& out, const glm::vec2& p0, const glm::vec2& p1, float y, const glm::vec4& colour, float width) {
    // The corners run in ring order, so each one and its successor share a side, and the modulo
    // below closes the ring. p0 and p1 may be any two opposite corners.
    const glm::vec3 c[4] = {{p0.x, y, p0.y}, {p1.x, y, p0.y}, {p1.x, y, p1.y}, {p0.x, y, p1.y}};
    for (int i = 0; i < 4; ++i) addLineBox(out, c[i], c[(i + 1) % 4], width, colour);
}

// Marks only props and spawns. Walls, slabs, roads, holes and stairs are painted into the voxels
// by rasterizeMapElement, so they add nothing here.
void addMarker(Instances& out, const MapElement& e) {
    if (e.kind == MapElementKind::Prop) {
        switch (e.key) {
        // Each box is centred, so it is lifted by half its height to rest on e.a: the barrel is
        // 0.9 high and sits at 0.45.
        case PropKind::Barrel: addTurnedBox(out, e.a + glm::vec3(0, 0.45f, 0), {0.55f, 0.9f, 0.55f}, kBarrel, 0.0f); break;
        case PropKind::Crate: addTurnedBox(out, e.a + glm::vec3(0, 0.3f, 0), glm::vec3(0.6f), kCrate, e.yaw); break;
        case PropKind::Car:
            // The body spans 0.2 to 0.9 above the ground and the cabin 0.85 to 1.45, so they
            // overlap slightly and show no gap.
            addTurnedBox(out, e.a + glm::vec3(0, 0.55f, 0), {1.8f, 0.7f, 4.2f}, kCarBody, e.yaw);
            addTurnedBox(out, e.a + glm::vec3(0, 1.15f, 0), {1.6f, 0.6f, 2.0f}, kCarCabin, e.yaw);
            break;
        // Only the lamp's head is a box; its pole is a column of metal voxels.
        case PropKind::Lamp: addTurnedBox(out, e.a + glm::vec3(0, 4.7f, 0), glm::vec3(0.4f), kLamp, 0.0f); break;
        default: break;  // palms and trees stand in the terrain
        }
    } else if (e.kind == MapElementKind::Spawn) {
        // The key comes from the map document, so it is clamped before indexing: a key of 7 takes
        // the last colour.
        const glm::vec4& colour = kPeople[std::clamp(e.key, 0, 4)];
        addTurnedBox(out, e.a + glm::vec3(0, 0.75f, 0), {0.42f, 1.5f, 0.3f}, colour, e.yaw);
        addTurnedBox(out, e.a + glm::vec3(0, 1.68f, 0), glm::vec3(0.3f), colour, e.yaw);
        const glm::vec3 from = e.a + glm::vec3(0, 0.1f, 0);
        // A short line near the feet shows which way the spawn faces, which the nearly symmetrical
        // body boxes would not.
        addLineBox(out, from, from + 0.9f * yawForward(e.yaw), 0.07f, colour);
    }
}

void addHighlight(Instances& out, const MapElement& e, float w) {
    switch (e.kind) {
    case MapElementKind::Wall:
    case MapElementKind::Stairs:
        // The extra 0.06 holds the lines just outside the element's faces; flush with them they
        // would be lost in the voxels.
        addSegmentOutline(out, e.a, e.b, e.thickness / 2.0f + 0.06f, e.a.y, e.a.y + e.height + 0.06f, kRemove, w);
        break;
    case MapElementKind::Road: addSegmentOutline(out, e.a, e.b, e.thickness / 2.0f, 0.05f, 0.15f, kRemove, w); break;
    case MapElementKind::Slab: {
        const float x0 = std::min(e.a.x, e.b.x), x1 = std::max(e.a.x, e.b.x);
        const float zMid = (e.a.z + e.b.z) / 2.0f;
        addRect(out, {e.a.x, e.a.z}, {e.b.x, e.b.z}, e.a.y + 0.06f, kRemove, w);
        // With a half width of zero the outline collapses to one upright frame along the middle of
        // the slab. It shows the thickness, which reaches down from e.a.y, since that is the
        // slab's top.
        addSegmentOutline(out, {x0 + 0.001f, 0, zMid}, {x1, 0, zMid}, 0.0f, e.a.y - e.height, e.a.y + 0.05f, kRemove, w);
        break;
    }
    case MapElementKind::Hole: {
        // Sorting the corners lets the two lines below be crossing diagonals of the box, whichever
        // way the hole was dragged.
        const glm::vec3 lo = glm::min(e.a, e.b), hi = glm::max(e.a, e.b);
        addLineBox(out, lo, hi, w, kRemove);
        addLineBox(out, {lo.x, hi.y, lo.z}, {hi.x, lo.y, hi.z}, w, kRemove);
        break;
    }
    default: addLineBox(out, e.a, e.a + glm::vec3(0, 2.4f, 0), 0.12f, kRemove); break;
    }
}

void addDragPreview(Instances& out, const MapEditState& st, float w) {
    const glm::vec3 a = st.dragStart, b = st.dragEnd;
    const float level = st.level;
    const float base = level + 0.02f;
    switch (st.tool) {
    case MapTool::Wall: addSegmentOutline(out, a, b, st.wallThickness / 2.0f, base, level + st.wallHeight, kPreview, w); break;
    case MapTool::Room: {
        const glm::vec2 c[4] = {{a.x, a.z}, {b.x, a.z}, {b.x, b.z}, {a.x, b.z}};
        const float top = level + st.wallHeight;
        // Each pass draws a bottom edge, a top edge and the upright at its first corner, so four
        // passes give the box's twelve edges.
        for (int i = 0; i < 4; ++i) {
            const glm::vec2 p = c[i], q = c[(i + 1) % 4];
            addLineBox(out, {p.x, base, p.y}, {q.x, base, q.y}, w, kPreview);
            addLineBox(out, {p.x, top, p.y}, {q.x, top, q.y}, w, kPreview);
            addLineBox(out, {p.x, base, p.y}, {p.x, top, p.y}, w, kPreview);
        }
        break;
    }
    case MapTool::Slab: addRect(out, {a.x, a.z}, {b.x, b.z}, base + 0.1f, kPreview, w); break;
    // The heights ignore the level because a road is always painted into the row just under
    // kGroundRow, whatever its own y.
    case MapTool::Road: addSegmentOutline(out, a, b, st.roadWidth / 2.0f, 0.04f, 0.12f, kPreview, w); break;
    case MapTool::Stairs:
        addSegmentOutline(out, a, b, st.stairsWidth / 2.0f, base, base + 0.1f, kPreview, w);
        // The sloping line climbs from a to b, matching the painted steps, which grow taller along
        // the segment.
        addLineBox(out, {a.x, base, a.z}, {b.x, level + 3.0f, b.z}, w, kPreview);
        addLineBox(out, {b.x, base, b.z}, {b.x, level + 3.0f, b.z}, w, kPreview);
        break;
    case MapTool::Opening:
        if (st.window) addSegmentOutline(out, a, b, 0.3f, level + 1.0f, level + 2.0f, kPreview, w);
        else addSegmentOutline(out, a, b, 0.3f, level + 0.02f, level + 2.1f, kPreview, w);
        break;
    default: break;
    }
}

}  // namespace

void addTurnedBox(Instances& list, const glm::vec3& centre, const glm::vec3& size, const glm::vec4& colour, float yaw) {
    ModelInstance box;
    box.model = boxTurnedTo(centre, yawForward(yaw), size);
    box.color = colour;
    list.push_back(box);
}

void addSegmentOutline(Instances& list, const glm::vec3& a, const glm::vec3& b, float halfWidth, float yLow,
                       float yHigh, const glm::vec4& colour, float width) {
    glm::vec2 u(b.x - a.x, b.z - a.z);
    const float length = glm::length(u);
    // A click without a drag gives a segment of no length. It is treated as pointing along x,
    // which avoids dividing by zero and leaves a square around the point.
    u = length < 0.0001f ? glm::vec2(1.0f, 0.0f) : u / length;
    const glm::vec2 n(u.y, -u.x);
    const float h = halfWidth;
    const glm::vec2 pa(a.x, a.z), pb(b.x, b.z);
    // The outline reaches past both ends by halfWidth. From (0, 0) to (4, 0) with 0.5, the corners
    // run from (-0.5, -0.5) to (4.5, 0.5).
    const glm::vec2 c[4] = {pa - u * h + n * h, pb + u * h + n * h, pb + u * h - n * h, pa - u * h - n * h};
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 p = c[i], q = c[(i + 1) % 4];
        addLineBox(list, {p.x, yLow, p.y}, {q.x, yLow, q.y}, width, colour);
        addLineBox(list, {p.x, yHigh, p.y}, {q.x, yHigh, q.y}, width, colour);
        addLineBox(list, {p.x, yLow, p.y}, {p.x, yHigh, p.y}, width, colour);
    }
}

void drawMapEditor(const World& world, Instances& out) {
    const MapEditState& st = mapEditState(world);
    if (!st.active || !world.isMapEditorOpen()) return;
    const MapDoc& doc = mapDoc(world);
    const glm::vec3 eye = world.god.cameraEye;
    const glm::vec3 focus = st.cursorValid ? st.cursor : eye + 20.0f * world.godCameraForward();
    // Line width grows with distance so that marks stay visible from afar: 20 units away gives
    // 0.07, and the limits take over below about 6 and beyond about 57.
    const float w = std::clamp(0.0035f * glm::length(focus - eye), 0.02f, 0.2f);

    const float half = doc.size / 2.0f;
    if (std::isfinite(half)) addRect(out, {-half, -half}, {half, half}, 0.05f, kBorder, 1.5f * w);
    for (const MapElement& e : doc.elements) addMarker(out, e);
    // The sign is tested before the cast, as a negative index would become a huge size_t. The
    // upper test covers an index past the end of the list.
    if (st.hovered >= 0 && size_t(st.hovered) < doc.elements.size()) addHighlight(out, doc.elements[size_t(st.hovered)], w);
    // Everything below hangs on the cursor, the drag preview included.
    if (!st.cursorValid) return;

    const glm::vec3 c = st.cursor;
    const float h = c.y + 0.03f;
    addLineBox(out, {c.x - 0.6f, h, c.z}, {c.x + 0.6f, h, c.z}, w, kCross);
    addLineBox(out, {c.x, h, c.z - 0.6f}, {c.x, h, c.z + 0.6f}, w, kCross);
    addLineBox(out, {c.x, h, c.z}, {c.x, h + 0.5f, c.z}, w, kCross);
    // Rounding down pins the grid to whole units, so it does not slide with the cursor: at x = 3.7
    // the lines run from -3 to 9.
    const float gx = std::floor(c.x), gz = std::floor(c.z);
    for (int i = 0; i <= 12; ++i) {
        const float k = float(i) - 6.0f;
        // Drawn 0.01 lower than the cross, so the two do not share a height.
        addLineBox(out, {gx + k, h - 0.01f, gz - 6.0f}, {gx + k, h - 0.01f, gz + 6.0f}, 0.35f * w, kGrid);
        addLineBox(out, {gx - 6.0f, h - 0.01f, gz + k}, {gx + 6.0f, h - 0.01f, gz + k}, 0.35f * w, kGrid);
    }
    if (st.tool == MapTool::Object || st.tool == MapTool::People) {
        const glm::vec3 p(c.x, h, c.z);
        addLineBox(out, p, p + 1.2f * yawForward(st.yaw), 1.2f * w, kPreview);
        addLineBox(out, p, p + glm::vec3(0, 1.8f, 0), w, kPreview);
    }
    if (st.dragging) addDragPreview(out, st, w);
}
