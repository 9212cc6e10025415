// The map editor's commands, its frame and element picking (see MapEditor.h).
#include "editors/maps/MapEditor.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <unordered_map>

#include "editors/maps/MapWorld.h"
#include "ui/kit/KitCommon.h"
#include "world/World.h"

namespace {

// A map renamed since its last save moves to the file of its new name: the
// old file, this map's own in the player's folder, goes once the new one is
// written (an example map or a Workshop map it was opened from stays).
void dropRenamedMapFile(const std::string& previous, const std::string& saved) {
    namespace fs = std::filesystem;
    // A map that had no file, or that is saved to the same path again, leaves nothing behind to
    // remove.
    if (previous.empty() || previous == saved) return;
    std::error_code error;
    const fs::path old(previous);
    // symlink_status does not follow links, so a link is not taken for a regular file and stays
    // where it is.
    if (!fs::is_regular_file(fs::symlink_status(old, error))) return;
    // Only a file in the very folder just saved to may go, and a folder that cannot be compared
    // counts as another one.
    if (!fs::equivalent(old.parent_path(), fs::path(saved).parent_path(), error) || error) return;
    // Two different spellings can name one file, as on a file system that ignores case. Removing
    // the old name would then delete the map just written.
    if (fs::equivalent(old, fs::path(saved), error)) return;
    fs::remove(old, error);
}

constexpr uint32_t kStaticLayer = 1;
constexpr float kPi = 3.14159265f;
constexpr float kStatusSeconds = 3.0f;

// Keyed by the World's address. Each record lives on the heap, so a reference to it holds while
// other Worlds gain or lose theirs, until its own is erased.
std::unordered_map<const World*, std::unique_ptr<MapEditState>>& editStates() {
    static std::unordered_map<const World*, std::unique_ptr<MapEditState>> states;
    return states;
}

void setStatus(MapEditState& st, const char* text) {
    st.status = text;
    st.statusTime = kStatusSeconds;
}

// The whole document painted again into the terrain; only changed chunks are marked.
void rebuildMapTerrain(World& world) {
    // List order matters: a later element paints over earlier ones, so a Hole cuts only what
    // stands before it in the list.
    const MapDoc& doc = mapDoc(world);
    world.terrain.applyMapDoc(doc.ground, [&doc](Terrain& terrain) {
        for (const MapElement& element : doc.elements) rasterizeMapElement(terrain, element, false);
    });
}

// Distance from a point to a plan rectangle given by two opposite corners (0 inside).
float distanceToRect(float x, float z, const glm::vec3& a, const glm::vec3& b) {
    // At most one of the two differences is positive: for x = 5 and a side from 1 to 3 they are -4
    // and 2, so the gap is 2. Past a corner both gaps count and combine as a diagonal.
    const float dx = std::max({std::min(a.x, b.x) - x, 0.0f, x - std::max(a.x, b.x)});
    const float dz = std::max({std::min(a.z, b.z) - z, 0.0f, z - std::max(a.z, b.z)});
    return std::sqrt(dx * dx + dz * dz);
}

float distanceToSegment(float x, float z, const glm::vec3& a, const glm::vec3& b) {
    const glm::vec2 p(x, z), p0(a.x, a.z), p1(b.x, b.z);
    const glm::vec2 d = p1 - p0;
    const float len2 = glm::dot(d, d);
    // t is the nearest point's place along the segment, held to its ends. A segment without length
    // takes t = 0, the distance to a, instead of dividing by zero.
    const float t = len2 > 1e-12f ? std::clamp(glm::dot(p - p0, d) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (p0 + d * t));
}

void endEditor(World& world) {
    MapEditState& st = mapEditState(world);
    // Assigning defaults empties the record in place, undo steps and script cursor included, so
    // references to it still hold. The map document is left as it is.
    st = MapEditState{};
    world.scenario.mapEditorOpen = false;
    if (world.isGodMode()) world.setGodMode(false);
}

// The camera over the map's south edge looking down at its middle.
void placeEditorCamera(World& world) {
    // The resets come first, so the pose and field of view set below are the ones that stand.
    world.resetGodTools();
    world.clearCinemaKeyframes();
    world.god.godMode = true;
    world.god.cameraEye = glm::vec3(0.0f, 16.0f, -18.0f);
    world.god.cameraYaw = 0.0f;
    world.god.cameraPitch = -0.7f;
    world.options.fov = 70.0f;
    world.setFixedCamera(true, world.god.cameraEye, world.god.cameraEye + world.godCameraForward());
}

// The cursor of this frame: the working plane or a surface under the mouse,
// snapped to the grid, or the script's point.
void findCursor(World& world, MapEditState& st, const GodInput& in, float half) {
    // Cleared first, so each early return below means a frame without a cursor.
    st.cursorValid = false;
    st.surfaceHit = false;
    // The script's point is used as given, neither snapped nor held to the map, and it works even
    // while the camera is looking around.
    if (st.scriptCursorOn) {
        st.cursor = st.scriptCursor;
        st.cursorValid = true;
        return;
    }
    if (in.looking) return;
    const glm::vec3 eye = world.god.cameraEye;
    const glm::vec3 r = world.godPickRay(in.cursor);
    bool plane = false;
    glm::vec3 planePoint(0.0f);
    float planeDistance = 0.0f;
    // Only a ray that clearly goes down can meet the plane; a nearly level one would land far
    // away. From a height of 16 with r.y = -0.5, level 0 is met at h = 32.
    if (r.y < -0.02f) {
        const float h = (st.level - eye.y) / r.y;
        if (h > 0.0f && h < 400.0f) {
            plane = true;
            planeDistance = h;
            planePoint = eye + r * std::max(h, 0.0f);
        }
    }
    bool surface = false;
    glm::vec3 surfacePoint(0.0f);
    // During a drag only the plane counts, so both ends stay at the height where it began.
    // Removing uses the plane too, since picking goes by the working level.
    if (!st.dragging && st.tool != MapTool::Remove) {
        RayHit hit;
        // On the ground or on a picked surface, whatever the ray hits may take the cursor. On a
        // level chosen by key, a hit must come before the plane, so the floors below do not pull
        // the cursor down.
        if (world.physics.rayCast(eye, r, 400.0f, hit, BodyFilter{}, kStaticLayer) &&
            (st.onSurface || st.level <= 0.01f || !plane || hit.distance < planeDistance - 0.01f)) {
            // The top of the voxel the ray entered.
            const Terrain& t = world.terrain;
            // A step of 2 cm along the ray moves the point off the voxel's face and into it. With
            // the origin at -2 and 0.25 m voxels, height 1.1 is in row 12, whose top is 1.25. A
            // top below the ground counts as 0.
            const glm::vec3 inside = hit.point + r * 0.02f;
            const float row = std::floor((inside.y - t.origin.y) / t.voxelSize);
            const float top = std::max(t.origin.y + (row + 1.0f) * t.voxelSize, 0.0f);
            // A surface above the highest level, or not above a level chosen by key, is passed
            // over and the plane is used if the ray met it.
            if (top <= kMapTopLevel && (st.onSurface || st.level <= 0.01f || top > st.level + 0.01f)) {
                surface = true;
                surfacePoint = glm::vec3(hit.point.x, top, hit.point.z);
                st.surfaceHit = true;
            }
        }
    }
    if (!surface && !plane) return;
    const glm::vec3 p = surface ? surfacePoint : planePoint;
    const float g = std::max(st.grid, 0.25f);
    // The clamp follows the rounding, so snapping cannot carry the point past the limit, half a
    // metre inside the edge: 19.5 on a 40 m map.
    const float limit = std::max(half - 0.5f, 0.0f);
    st.cursor.x = std::clamp(std::round(p.x / g) * g, -limit, limit);
    st.cursor.z = std::clamp(std::round(p.z / g) * g, -limit, limit);
    st.cursor.y = surface ? surfacePoint.y : st.level;
    st.cursorValid = true;
}

void addWithUndo(World& world, const MapElement& element) {
    // The snapshot must come before the element is added, or undo would restore a list that
    // already holds it.
    pushMapUndo(world);
    addMapElement(world, element);
    playUiSound(world.audio, Sfx::ui_click, 0.6f, 0.08f);
}

// A left click with a valid cursor.
void clickMapEditor(World& world, MapEditState& st) {
    MapDoc& doc = mapDoc(world);
    // Clicking a surface makes its height the working level, so what is drawn next stands on it.
    // Ground height does not count as a surface, which matters to the slab tool.
    if (st.surfaceHit && st.tool != MapTool::Remove) {
        st.level = st.cursor.y;
        st.onSurface = st.cursor.y > 0.01f;
    }
    if (st.tool == MapTool::Object || st.tool == MapTool::People) {
        pushMapUndo(world);
        MapElement e;
        e.kind = st.tool == MapTool::Object ? MapElementKind::Prop : MapElementKind::Spawn;
        e.key = st.tool == MapTool::Object ? st.propKind : st.spawnKind;
        e.a = e.b = st.cursor;
        e.yaw = st.yaw;
        // A map keeps one player start, so placing another replaces it. The snapshot above still
        // holds the old one for undo, and a spawn paints no voxels, so the terrain needs no
        // rebuild.
        if (e.kind == MapElementKind::Spawn && e.key == SpawnKey::Player) {
            std::erase_if(doc.elements, [](const MapElement& o) {
                return o.kind == MapElementKind::Spawn && o.key == SpawnKey::Player;
            });
        }
        addMapElement(world, e);
        playUiSound(world.audio, Sfx::ui_click, 0.6f, 0.08f);
    } else if (st.tool == MapTool::Remove) {
        if (st.hovered < 0 || size_t(st.hovered) >= doc.elements.size()) return;
        pushMapUndo(world);
        doc.elements.erase(doc.elements.begin() + st.hovered);
        st.hovered = -1;
        // The removed element may have covered or cut others, so its voxels cannot simply be
        // cleared: the remaining list is painted anew.
        rebuildMapTerrain(world);
        playUiSound(world.audio, Sfx::ui_hover, 0.6f, 0.05f);
    } else {
        st.dragStart = st.dragEnd = st.cursor;
        st.dragging = true;
    }
}

// The button went up at the end of a drag: the tool's element(s), if long enough.
void finishDrag(World& world, MapEditState& st) {
    // Cleared before the length checks, so a drag that is too short just ends without an element
    // or an undo step.
    st.dragging = false;
    const glm::vec3 a = st.dragStart;
    const glm::vec3 b = st.dragEnd;
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    MapElement e;
    e.a = a;
    e.b = b;
    // Walls of nothing would be holes: a fresh editor builds in the first material.
    e.material = st.material != 0 ? st.material : mapMaterials()[0].material;
    switch (st.tool) {
    case MapTool::Wall:
        if (length < 0.25f) return;
        e.kind = MapElementKind::Wall;
        e.height = st.wallHeight;
        e.thickness = st.wallThickness;
        addWithUndo(world, e);
        return;
    case MapTool::Room: {
        if (std::abs(dx) < 1.0f || std::abs(dz) < 1.0f) return;
        pushMapUndo(world);  // one snapshot for the whole room
        // The corners go round the rectangle and the last wall returns to the first corner. The
        // second component of each is a z, and all four walls stand at the height where the drag
        // began.
        const glm::vec2 corners[4] = {{a.x, a.z}, {b.x, a.z}, {b.x, b.z}, {a.x, b.z}};
        for (int i = 0; i < 4; ++i) {
            const glm::vec2 p = corners[i];
            const glm::vec2 q = corners[(i + 1) % 4];
            MapElement wall = e;
            wall.kind = MapElementKind::Wall;
            wall.a = glm::vec3(p.x, a.y, p.y);
            wall.b = glm::vec3(q.x, a.y, q.y);
            wall.height = st.wallHeight;
            wall.thickness = st.wallThickness;
            addMapElement(world, wall);
        }
        if (st.roof) {
            // A slab's height runs down from its top, so the roof rests on the walls: from level 0
            // with 2.75 m walls it fills 2.75 to 3.0, and its top is the next storey's floor. Half
            // a wall's thickness on each side takes it to the outer faces.
            const float w = st.wallThickness / 2.0f;
            const float top = a.y + st.wallHeight + 0.25f;
            MapElement roof;
            roof.kind = MapElementKind::Slab;
            roof.a = glm::vec3(std::min(a.x, b.x) - w, top, std::min(a.z, b.z) - w);
            roof.b = glm::vec3(std::max(a.x, b.x) + w, top, std::max(a.z, b.z) + w);
            roof.height = 0.25f;
            roof.thickness = 0.25f;
            roof.material = MatConcrete;
            addMapElement(world, roof);
        }
        playUiSound(world.audio, Sfx::ui_click, 0.6f, 0.08f);
        return;
    }
    case MapTool::Slab: {
        if (std::abs(dx) < 0.5f || std::abs(dz) < 0.5f) return;
        // On a working plane the slab's top is flush with the level. On a picked surface it is
        // laid on top: a surface at 1.25 gives a slab from 1.25 to 1.5.
        const float top = std::max(st.level, 0.0f) + (st.onSurface ? 0.25f : 0.0f);
        e.kind = MapElementKind::Slab;
        e.a.y = e.b.y = top;
        e.height = 0.25f;
        addWithUndo(world, e);
        return;
    }
    case MapTool::Road:
        if (length < 1.0f) return;
        e.kind = MapElementKind::Road;
        e.thickness = st.roadWidth;
        e.material = MatAsphalt;
        addWithUndo(world, e);
        return;
    case MapTool::Stairs:
        if (length < 1.0f) return;
        e.kind = MapElementKind::Stairs;
        // One storey, the same 3 m that a level step moves.
        e.height = 3.0f;
        e.thickness = st.stairsWidth;
        addWithUndo(world, e);
        return;
    case MapTool::Opening: {
        if (length < 0.25f) return;
        const glm::vec2 u(dx / length, dz / length);
        e.kind = MapElementKind::Hole;
        // The hole is a box along the axis the drag mostly follows, centred on the start's other
        // coordinate, so sideways drift is ignored. A straight drag gives w = 0.51, a cut 1.02 m
        // deep across the wall; at 45 degrees w is about 0.36.
        if (std::abs(u.x) >= std::abs(u.y)) {
            const float w = std::abs(u.x) / 2.0f + 0.01f;
            e.a.x = std::min(a.x, b.x);
            e.b.x = std::max(a.x, b.x);
            e.a.z = a.z - w;
            e.b.z = a.z + w;
        } else {
            const float w = std::abs(u.y) / 2.0f + 0.01f;
            e.a.x = a.x - w;
            e.b.x = a.x + w;
            e.a.z = std::min(a.z, b.z);
            e.b.z = std::max(a.z, b.z);
        }
        // A window spans 1 to 2 m above the level, a door 0 to 2.1 m: on level 3 that is 4 to 5
        // and 3 to 5.1.
        e.a.y = st.level + (st.window ? 1.0f : 0.0f);
        e.b.y = st.level + (st.window ? 2.0f : 2.1f);
        addWithUndo(world, e);
        return;
    }
    default:
        return;
    }
}

// Page Up, Page Down, the tool keys, the rotate key, Ctrl+Z and the right click.
void editorKeys(World& world, MapEditState& st, const GodInput& in) {
    // A slot outside the tool range changes nothing. A new tool drops the drag, because the tool
    // held at release decides what is built.
    if (in.slot >= 0 && in.slot < MapTool::Count) {
        st.tool = in.slot;
        st.dragging = false;
    }
    if (in.floorStep != 0) {
        st.level = steppedMapLevel(st.level, in.floorStep);
        // A level chosen by key is no longer a picked surface, so above the ground the cursor
        // stops following lower floors.
        st.onSurface = false;
        st.dragging = false;
    }
    if (in.reloadPressed) st.yaw = std::fmod(st.yaw + kPi / 4.0f, 2.0f * kPi);
    if (in.undoPressed) undoMapEdit(world);
    if (in.secondaryPressed) st.dragging = false;
}

// Look with the right button, fly with the keys and the wheel, kept over the map.
void flyEditorCamera(World& world, const GodInput& in, const MapEditState& st, float half, float size, float dt) {
    GodModeState& god = world.god;
    if (in.looking) {
        god.cameraYaw -= in.lookDx * 0.0025f;
        // 1.5 radians stops just short of straight up or down, so the view keeps a horizontal part
        // from which ahead and side are derived.
        god.cameraPitch = std::clamp(god.cameraPitch - in.lookDy * 0.0025f, -1.5f, 1.5f);
    }
    const glm::vec3 f = world.godCameraForward();
    // Shift also switches line snapping, so during a drag it does not speed up the camera.
    const float speed = in.fast && !st.dragging ? 32.0f : 11.0f;
    const glm::vec3 ahead = glm::normalize(glm::vec3(f.x, 0.0f, f.z + 0.0001f));
    const glm::vec3 side = glm::normalize(glm::vec3(-f.z, 0.0f, f.x));
    god.cameraEye += speed * dt * (in.fly.z * ahead + in.fly.x * side + in.fly.y * glm::vec3(0.0f, 1.0f, 0.0f));
    // The wheel moves along the view by a distance per notch, so it is not scaled by dt as the
    // keys are.
    if (in.wheel != 0.0f && !in.uiHovered) god.cameraEye += in.wheel * 2.5f * f;
    const float reach = half + 30.0f;
    god.cameraEye.x = std::clamp(god.cameraEye.x, -reach, reach);
    god.cameraEye.z = std::clamp(god.cameraEye.z, -reach, reach);
    god.cameraEye.y = std::clamp(god.cameraEye.y, 0.6f, std::max(0.6f * size, 90.0f));
    world.setFixedCamera(true, god.cameraEye, god.cameraEye + f);
}

}  // namespace

MapEditState& mapEditState(World& world) {
    std::unique_ptr<MapEditState>& st = editStates()[&world];
    if (!st) st = std::make_unique<MapEditState>();
    return *st;
}

// Even a read through a const World may create the record; the World itself is untouched, as only
// its address is used.
const MapEditState& mapEditState(const World& world) { return mapEditState(const_cast<World&>(world)); }

void dropMapEditState(const World& world) { editStates().erase(&world); }

void setMapEditorOpen(World& world, bool open, const MapDoc* document) {
    if (!open) {
        endEditor(world);
        return;
    }
    MapEditState& st = mapEditState(world);
    st.active = true;
    st.dragging = false;
    st.hovered = -1;
    // The snapshots belong to the document being left and would overwrite the new one's elements.
    st.undoStack.clear();
    st.dirty = false;
    // The document and the editor flags must be in place before newGame, which builds the custom
    // map from them; the camera is placed after it.
    if (document) setMapDoc(world, *document);
    world.scenario.mapEditorOpen = true;
    world.scenario.keepMapEditor = true;
    world.newGame(14, false);
    world.scenario.mapEditorOpen = true;  // newGame clears the one-time keep only
    placeEditorCamera(world);
}

void newEditedMap(World& world, float size, uint8_t ground) {
    MapDoc doc;
    // This refers to the current document, so the name is copied before the reopening below
    // replaces it. The old path is not carried over, so saving the new map does not remove the old
    // map's file.
    const std::string& name = mapDoc(world).name;
    doc.name = name.empty() ? kNewMapName : name;
    doc.size = size;
    doc.ground = ground;
    setMapEditorOpen(world, true, &doc);
}

bool openMapInEditor(World& world, const std::string& path) {
    // Reading into a local document leaves the open map, its undo steps and its unsaved changes
    // alone when the load fails.
    MapDoc doc;
    const bool ok = doc.load(path);
    if (ok) setMapEditorOpen(world, true, &doc);
    setStatus(mapEditState(world), ok ? "Mapa abierto" : "No se pudo abrir el mapa");
    return ok;
}

void resizeEditedMap(World& world, float size, uint8_t ground) {
    MapDoc doc = mapDoc(world);
    // std::clamp would let a NaN through, so a size that is not finite becomes 40 first.
    doc.size = std::isfinite(size) ? std::clamp(size, 40.0f, 320.0f) : 40.0f;
    doc.ground = ground;
    setMapEditorOpen(world, true, &doc);
    // Set after the reopening, which clears it. The undo steps are gone too, so a resize cannot be
    // undone.
    mapEditState(world).dirty = true;
}

bool saveEditedMap(World& world) {
    MapDoc& doc = mapDoc(world);
    MapEditState& st = mapEditState(world);
    if (doc.name.empty()) doc.name = kNewMapName;
    // Copied before the path is replaced, so a renamed map's old file can be found. A failed save
    // keeps the old path and the unsaved mark.
    const std::string previous = doc.path;
    const std::string path = mapSavePath(doc);
    const bool ok = !path.empty() && doc.save(path);
    if (ok) doc.path = path;
    if (ok) st.dirty = false;
    if (ok) dropRenamedMapFile(previous, doc.path);
    setStatus(st, ok ? "Mapa guardado" : "No se pudo guardar el mapa");
    playUiSound(world.audio, ok ? Sfx::ui_click : Sfx::empty_click, 0.7f, 0.08f);
    return ok;
}

void undoMapEdit(World& world) {
    MapEditState& st = mapEditState(world);
    if (st.undoStack.empty()) return;
    // The list is moved out and its emptied slot popped. The replaced list is not kept, so there
    // is no redo.
    mapDoc(world).elements = std::move(st.undoStack.back());
    st.undoStack.pop_back();
    st.hovered = -1;
    rebuildMapTerrain(world);
    st.dirty = true;
    playUiSound(world.audio, Sfx::ui_hover, 0.5f, 0.05f);
    setStatus(st, "Deshecho");
}

void pushMapUndo(World& world) {
    MapEditState& st = mapEditState(world);
    // Callers take the snapshot before they change the list. Each is a full copy, and the 61st
    // pushes out the oldest.
    st.undoStack.push_back(mapDoc(world).elements);
    if (st.undoStack.size() > kMaxMapUndoSteps) st.undoStack.erase(st.undoStack.begin());
    st.dirty = true;
}

bool addMapElement(World& world, const MapElement& element) {
    MapDoc& doc = mapDoc(world);
    // The cheap count comes first, then the painting cost of the whole list with the new element.
    // A refusal leaves document and terrain unchanged.
    if (doc.elements.size() >= kMaxEditedMapElements || !mapWithinBounds(doc, element)) {
        setStatus(mapEditState(world), "El mapa llegó al máximo de elementos");
        return false;
    }
    doc.elements.push_back(element);
    // The new element is last in the list, so painting it alone over the terrain follows the order
    // of a full rebuild.
    rasterizeMapElement(world.terrain, element, true);
    return true;
}

int pickMapElement(const World& world, float x, float z) {
    const MapDoc& doc = mapDoc(world);
    const float level = mapEditState(world).level;
    int best = -1;
    // Elements 1.2 m away or more are not picked. On equal distances the earlier one in the list
    // stays.
    float bestDistance = 1.2f;
    for (size_t i = 0; i < doc.elements.size(); ++i) {
        const MapElement& e = doc.elements[i];
        float d = 0.0f;
        float h = e.a.y;
        switch (e.kind) {
        // The extra 0.35 makes a slab yield to what stands on it: inside the slab d is 0.35, while
        // on the middle line of a 0.25 m wall it is -0.125.
        case MapElementKind::Slab: d = distanceToRect(x, z, e.a, e.b) + 0.35f; break;
        case MapElementKind::Hole:
            d = distanceToRect(x, z, e.a, e.b);
            h = std::min(e.a.y, e.b.y);
            break;
        case MapElementKind::Wall:
        case MapElementKind::Stairs:
        case MapElementKind::Road: d = distanceToSegment(x, z, e.a, e.b) - e.thickness / 2.0f; break;
        default: d = glm::length(glm::vec2(x - e.a.x, z - e.a.z)) - 0.4f; break;
        }
        // 2.9 is just under a storey, so an element based at 3 is not picked from level 0, while a
        // window's sill at 1 is. Roads lie on the ground and are picked from any level.
        const bool onLevel = e.kind == MapElementKind::Road || std::abs(h - level) <= 2.9f;
        if (onLevel && d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

float steppedMapLevel(float level, int step) {
    float next = level;
    // Going up, 1.25 leads to 3 and 3 leads to 6; going down, 1.25 leads to 0 and 6 to 3. The
    // 0.001 makes a level a hair off a storey count as that storey.
    if (step > 0) next = (std::floor(level / 3.0f + 0.001f) + 1.0f) * 3.0f;
    if (step < 0) next = (std::ceil(level / 3.0f - 0.001f) - 1.0f) * 3.0f;
    return std::clamp(next, 0.0f, kMapTopLevel);
}

glm::vec3 snappedDragEnd(const glm::vec3& start, const glm::vec3& end, float grid) {
    const float dx = end.x - start.x;
    const float dz = end.z - start.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length < 0.001f) return end;
    const float step = kPi / 4.0f;
    // A drag of (3, 0.4) turns to angle 0, and its length of about 3.03 becomes 3.0 on a 0.25 m
    // grid, so it ends at (3, 0) from the start.
    const float angle = std::round(std::atan2(dz, dx) / step) * step;
    const float g = std::max(grid, 0.25f);
    const float snapped = std::round(length / g) * g;
    glm::vec3 out = end;
    out.x = start.x + std::cos(angle) * snapped;
    out.z = start.z + std::sin(angle) * snapped;
    // True along either axis, where the rounding removes the small error of sine and cosine. A
    // diagonal is left alone, since rounding its end could bend it off 45 degrees.
    const float quarter = std::fmod(std::abs(angle), kPi / 2.0f);
    if (quarter < 0.001f || kPi / 2.0f - quarter < 0.001f) {
        out.x = std::round(out.x * 4.0f) / 4.0f;
        out.z = std::round(out.z * 4.0f) / 4.0f;
    }
    return out;
}

void updateMapEditor(World& world, float dt) {
    MapEditState& st = mapEditState(world);
    const MapDoc& doc = mapDoc(world);
    const GodInput& in = world.godInput();
    st.statusTime = std::max(st.statusTime - dt, 0.0f);
    world.terrain.updateChunks(world.physics, 16, 48);

    const float size = std::isfinite(doc.size) ? std::clamp(doc.size, 40.0f, 320.0f) : 40.0f;
    const float half = size / 2.0f;
    // The order matters: the cursor's ray starts from the moved camera, the keys set the tool and
    // level it uses, and a removing click needs this frame's hovered element.
    flyEditorCamera(world, in, st, half, size, dt);
    editorKeys(world, st, in);
    findCursor(world, st, in, half);
    st.hovered = st.tool == MapTool::Remove && st.cursorValid ? pickMapElement(world, st.cursor.x, st.cursor.z) : -1;
    // Without a cursor a drag waits, and a button released meanwhile ends it on the next frame
    // that has one.
    if (!st.cursorValid) return;

    if (in.primaryPressed && !in.uiHovered) clickMapEditor(world, st);
    if (!st.dragging) return;
    st.dragEnd = st.cursor;
    const bool straightTool = st.tool == MapTool::Wall || st.tool == MapTool::Road || st.tool == MapTool::Stairs ||
                              st.tool == MapTool::Opening;
    // Shift inverts the setting, so lines snap when exactly one of the two is on. Rooms and slabs
    // are left out, as their drag spans two opposite corners.
    if (straightTool && in.fastCopy != st.straightLines) st.dragEnd = snappedDragEnd(st.dragStart, st.dragEnd, st.grid);
    if (in.primaryHeld) return;
    finishDrag(world, st);
}

// The leading :: reaches the free function, which the member of the same name would otherwise
// hide.
void World::updateMapEditor(float h) { ::updateMapEditor(*this, h); }
void World::setMapEditorOpen(bool open, const MapDoc* document) { ::setMapEditorOpen(*this, open, document); }
