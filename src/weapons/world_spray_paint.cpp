// The spray can: fire sprays a cone of paint rays, 700 a second, in one of
// eleven colours; aim shakes the can and steps to the next colour. Paint on the
// terrain or static geometry becomes a thin 2 cm tile on the face it hit (a cell
// sprayed again mixes toward the new colour, and a wall cell sprayed over and
// over drips); paint on a voxel object recolours its surface voxels; on a loose
// chunk it tints it. The map's tiles are one ring of at most 60,000 instances.
#include "weapons/SprayPaint.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "audio/Audio.h"
#include "destruction/ParticleSystem.h"
#include "render/Renderer.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr int kSprayId = 26;
constexpr float kRaysPerSecond = 700.0f;
// Bounds the ray casts of a long frame. At 0.1 s the can owes 70 rays, fires 40 and drops the
// rest, because only the fraction is carried on.
constexpr int kMaxRaysPerFrame = 40;
constexpr float kSprayReach = 3.2f;
constexpr float kThinFrom = 1.3f;
constexpr float kTile = 0.02f;
constexpr float kSprayJitter = 0.02f;  // per frame, on x and y of the sway's velocity
// Depth of a paint cell along its face axis, coarser than the tile so that slightly uneven hits on
// one surface share a cell instead of stacking tiles.
constexpr float kSlab = 0.05f;
constexpr int kDripEvery = 10;

const std::array<glm::vec3, kSprayColours> kPalette = {
    glm::vec3(0.86f, 0.08f, 0.07f), glm::vec3(0.98f, 0.45f, 0.05f), glm::vec3(0.98f, 0.86f, 0.08f),
    glm::vec3(0.45f, 0.92f, 0.12f), glm::vec3(0.05f, 0.55f, 0.20f), glm::vec3(0.10f, 0.78f, 0.95f),
    glm::vec3(0.08f, 0.22f, 0.85f), glm::vec3(0.50f, 0.15f, 0.80f), glm::vec3(0.98f, 0.35f, 0.70f),
    glm::vec3(0.95f, 0.95f, 0.93f), glm::vec3(0.06f, 0.06f, 0.07f),
};

bool finite3(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

glm::vec3 axisVector(int axis, float value) {
    glm::vec3 v(0.0f);
    v[axis] = value;
    return v;
}

// A box over the unit cube from its three edge vectors and centre.
glm::mat4 boxMatrix(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& centre) {
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(a, 0.0f);
    m[1] = glm::vec4(b, 0.0f);
    m[2] = glm::vec4(c, 0.0f);
    m[3] = glm::vec4(centre, 1.0f);
    return m;
}

// The box is grown by 1 cm on each side, so a hit lying exactly on the rim of an opening, or off
// it by rounding, still counts as inside.
bool insideOpening(const OpeningBox& box, const glm::vec3& p) {
    const glm::vec3 lo = box.min - glm::vec3(0.01f), hi = box.max + glm::vec3(0.01f);
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

}  // namespace

// The double modulo brings negative indices into range too: -1 gives -1 + 11 = 10, the last
// colour, and 11 gives 0.
glm::vec3 sprayColor(int index) { return kPalette[size_t(((index % kSprayColours) + kSprayColours) % kSprayColours)]; }

// Picks the axis with the largest component, so a sloped surface is treated as its nearest
// axis-aligned face. Ties go to x, then y: (0.7, 0.7, 0) is an x face. The sign is 1 for a
// positive component and 0 otherwise.
PaintFace paintFace(const glm::vec3& n) {
    const glm::vec3 a = glm::abs(n);
    const int axis = a.x >= a.y && a.x >= a.z ? 0 : (a.y >= a.z ? 1 : 2);
    return PaintFace{axis, n[axis] > 0.0f ? 1 : 0};
}

// Packs face and cell into 64 bits: bit 0 is set, bits 1 to 3 hold the face code 0 to 5, then come
// 20 bits for each coordinate. The set low bit keeps a key from being 0, the value
// addPaintInstance takes as "no cell". Positions must be finite, since they are cast to integers.
uint64_t paintCellKey(const glm::vec3& p, const glm::vec3& n) {
    const PaintFace face = paintFace(n);
    int64_t c[3];
    // Along the face axis, the 1.25 cm shift keeps surfaces at multiples of 5 cm away from a slab
    // border: depths 1.000 and 0.999 both land in slab 20, where an unshifted floor would split
    // them into 20 and 19.
    for (int i = 0; i < 3; ++i)
        c[i] = i == face.axis ? int64_t(std::floor((p[i] + 0.0125f) / kSlab)) : int64_t(std::floor(p[i] / kTile));
    // Shifts by half the range and wraps to 20 bits, so -1 becomes 524287 and 0 becomes 524288.
    // Cells repeat after 2^20 tiles, about 21 km.
    const auto wrap = [](int64_t v) { return uint64_t(((v + (int64_t(1) << 19)) % (int64_t(1) << 20) + (int64_t(1) << 20)) % (int64_t(1) << 20)); };
    const uint64_t code = uint64_t(2 * face.axis + face.sign);
    return 1u + 2u * (code + 8u * (wrap(c[0]) + (uint64_t(1) << 20) * (wrap(c[1]) + (uint64_t(1) << 20) * wrap(c[2]))));
}

// ---------------------------------------------------------------------------
// Life of the paint and the can
// ---------------------------------------------------------------------------
void World::initSprayPaint(Renderer& renderer) {
    // Without GPU meshes the instance list is still kept and painting still works; drawSprayPaint
    // then returns at its vao check.
    if (gpuMeshes_) spray.mesh.create(renderer.cubeVbo, renderer.cubeIbo);
    spray.instances.reserve(4096);
    buildSprayCan();
}

// Instances, keys, drip counts and the cell map describe the same slots and must be cleared
// together, with the ring back at 0. The chosen colour stays as it is.
void World::resetSprayPaint() {
    SprayPaintState& s = spray;
    s.instances.clear();
    s.keys.clear();
    s.dripCounts.clear();
    s.cells.clear();
    s.ring = s.paintedObjectCount = s.voxelsPainted = s.dripCount = 0;
    s.shotCarry = 0.0f;
    s.dirty = true;
    s.spraying = false;
    if (s.hissHandle != 0 && audio) audio->fadeOutTracked(s.hissHandle, 0.05f);
    s.hissHandle = 0;
}

void World::releaseSprayPaint() {
    spray.mesh.release();
    spray.canMesh.release();
}

void World::drawSprayPaint(Renderer& renderer) {
    if (spray.mesh.vao == 0) return;
    // The whole list is uploaded at most once per draw, however many rays changed it since the
    // last one.
    if (spray.dirty) {
        spray.mesh.setInstances(spray.instances.data(), int32_t(spray.instances.size()));
        spray.dirty = false;
    }
    if (!spray.instances.empty()) renderer.drawInstanced(spray.mesh);
}

// The can in the current colour: its paint voxels (not the near-white ones)
// take the palette colour with a gentle shade, lighter on two edges.
void World::buildSprayCan() {
    // Recolouring starts from a newly built model each time, so the shading of the previous colour
    // does not add up.
    VoxelModel m = buildWeaponTypeModel(kSprayId);
    const glm::vec3 colour = sprayColor(spray.colorIndex);
    for (int z = 0; z < m.nz; ++z)
        for (int y = 0; y < m.ny; ++y)
            for (int x = 0; x < m.nx; ++x) {
                Voxel& v = m.voxels[size_t(m.index(x, y, z))];
                if (v.material != 30 || (v.r > 200 && v.g > 200 && v.b > 200)) continue;
                const float g = 0.9f + 0.1f * std::sin(1.7f * float(x) + 0.9f * float(y) + 2.3f * float(z));
                const float lift = x < 2 || z < 2 ? 0.12f : 0.0f;
                // The lift can push bright colours past 1, as 0.95 + 0.12 does, hence the clamp.
                m.setVoxel(x, y, z, v.material, glm::min(colour * g + glm::vec3(lift), glm::vec3(1.0f)));
            }
    if (!gpuMeshes_) return;
    m.buildMesh(meshScratch_);
    spray.canMesh.release();
    spray.canMesh.upload(meshScratch_.vertices, meshScratch_.indices);
}

glm::mat4 World::sprayCanViewTransform(const glm::mat4& camera) const {
    const float b0 = std::clamp(spray.blend, 0.0f, 1.0f);
    // Smoothstep eases both ends of the raise: a blend of 0.25 gives 0.156, and 0.5 stays 0.5.
    const float b = (3.0f - 2.0f * b0) * b0 * b0;
    const float t = time.clock;
    glm::vec3 offset(0.2f - 0.025f * b + 0.0012f * b * std::sin(61.0f * t), -0.2f + 0.035f * b + 0.0012f * b * std::sin(47.0f * t),
                     -0.42f - 0.08f * b);
    float tilt = -0.12f * b;
    const float e = spray.shakeTime;
    // The visible shake lasts 0.5 s of the 3 s timer. The factor 1 - 2e reaches zero at its end,
    // so the can settles without a jump.
    if (e >= 0.0f && e < 0.5f) {
        offset.y += 0.035f * std::sin(42.0f * e) * (1.0f - 2.0f * e);
        tilt += 0.25f * std::sin(42.0f * e + 0.6f) * (1.0f - 2.0f * e);
    }
    offset += 0.4f * sway.recoilOffset;  // the can rides the view model's sway
    // The offset is in view space; the inverse camera matrix carries it into the world.
    glm::mat4 m = glm::inverse(camera) * glm::translate(glm::mat4(1.0f), offset);
    m = glm::rotate(m, 0.28f, glm::vec3(0.0f, 1.0f, 0.0f));
    m = glm::rotate(m, tilt, glm::vec3(1.0f, 0.0f, 0.0f));
    // Applied to the vertices first: it moves the grip point to the origin, so the rotations above
    // pivot about the hand.
    return glm::translate(m, -weaponView.weaponGrip[size_t(kSprayId)]);
}

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------
void World::addPaintInstance(const ModelInstance& instance, uint64_t key) {
    SprayPaintState& s = spray;
    // Slots fill in order until the limit; after that the ring overwrites them, starting from slot
    // 0. Mixing a new colour into a tile does not renew its age. The caller has to set the dirty
    // flag.
    if (int(s.instances.size()) < kPaintInstanceLimit) {
        s.instances.push_back(instance);
        s.keys.push_back(key);
        s.dripCounts.push_back(0);
        if (key != 0) s.cells[key] = int(s.instances.size()) - 1;
        return;
    }
    const int slot = s.ring;
    s.ring = (slot + 1) % kPaintInstanceLimit;
    const uint64_t old = s.keys[size_t(slot)];
    // The evicted tile's cell must be forgotten, or a later spray there would find this slot and
    // recolour a tile that lies somewhere else.
    if (old != 0) s.cells.erase(old);
    s.instances[size_t(slot)] = instance;
    s.keys[size_t(slot)] = key;
    s.dripCounts[size_t(slot)] = 0;
    if (key != 0) s.cells[key] = slot;
}

void World::sprayTerrain(const glm::vec3& P, const glm::vec3& N, const glm::vec3& colour) {
    if (!finite3(P) || !finite3(N)) return;
    SprayPaintState& s = spray;
    uint64_t& r = rng();
    const PaintFace face = paintFace(N);
    const glm::vec3 n = axisVector(face.axis, face.sign == 1 ? 1.0f : -1.0f);
    const uint64_t key = paintCellKey(P, N);
    const glm::vec3 shade = colour * (0.94f + 0.1f * rngFloat(r));
    // Set before the branch because mixing into an existing tile changes the instance data as
    // well.
    s.dirty = true;
    const auto found = s.cells.find(key);
    if (found == s.cells.end()) {
        glm::vec3 centre = P;
        // Snaps the two in-plane coordinates to the middle of their tile and keeps the hit's own
        // depth: 0.137 lies in tile 6, centred at 0.13.
        for (int i = 0; i < 3; ++i)
            if (i != face.axis) centre[i] = (std::floor(P[i] / kTile) + 0.5f) * kTile;
        // Lifts the 2 mm box off the surface so the two do not flicker against each other in the
        // depth buffer.
        centre += 0.0026f * n;
        const glm::vec3 t = face.axis == 0 ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(1.0f, 0.0f, 0.0f);
        // The sides are 0.4 mm longer than the 2 cm grid step, so neighbouring tiles overlap
        // slightly and show no seams.
        addPaintInstance(ModelInstance{boxMatrix(t * 0.0204f, n * 0.002f, glm::cross(n, t) * 0.0204f, centre), glm::vec4(shade, 1.0f)},
                         key);
        return;
    }
    const int slot = found->second;
    // This reference and the drip counter below point into vectors that addPaintInstance may grow,
    // so neither may be used after that call.
    ModelInstance& tile = s.instances[size_t(slot)];
    // Each further hit keeps 55% of the old colour; after three hits about 17% of it is left.
    tile.color = glm::vec4(0.45f * shade + 0.55f * glm::vec3(tile.color), 1.0f);
    if (face.axis == 1) return;  // floors and ceilings never drip
    // Counts repeat hits, not the one that made the tile, so the 11th hit on a cell is the first
    // that can drip. It restarts at 10, well within a byte.
    uint8_t& sprays = s.dripCounts[size_t(slot)];
    if (++sprays < kDripEvery) return;
    sprays = 0;
    if (!randomChance(r, 0.45f)) return;
    // A horizontal unit vector along the wall. It relies on n being a pure x or z axis here, since
    // y faces have returned above.
    const glm::vec3 tangent(n.z, 0.0f, -n.x);
    const float width = kTile * (0.25f + 0.2f * rngFloat(r));
    const float length = 0.03f + 0.13f * rngFloat(r);
    // Lowering the centre by half the length puts the drip's top edge at the tile's centre. The
    // extra 0.4 mm outward keeps it in front of the tile.
    const glm::vec3 centre = glm::vec3(tile.model[3]) + 0.0004f * n - glm::vec3(0.0f, 0.5f * length, 0.0f) +
                             kTile * (0.6f * rngFloat(r) - 0.3f) * tangent;
    const ModelInstance drip{boxMatrix(tangent * width, n * 0.002f, glm::vec3(0.0f, length, 0.0f), centre),
                             glm::vec4(0.9f * glm::vec3(tile.color), 1.0f)};
    if (int(s.instances.size()) >= kPaintInstanceLimit && s.ring == slot) {
        // The drip would take its own tile's slot: it is dropped and the tile stays.
        s.ring = (s.ring + 1) % kPaintInstanceLimit;
        return;
    }
    // Key 0 leaves the drip out of the cell map, so later sprays mix into the tile and not into
    // the drip.
    addPaintInstance(drip, 0);
    s.dripCount += 1;
}

// Returns true only if a voxel was recoloured; on false, sprayShot lets the ray go on through the
// object.
bool World::sprayObject(VoxelObject* object, const glm::vec3& P, const glm::vec3& D, const glm::vec3& colour) {
    if (object == nullptr || object->destroyed) return false;
    VoxelModel& m = object->model;
    const glm::mat4 inverse = glm::inverse(object->transform);
    const glm::vec3 half(float(m.nx) * 0.5f, float(m.ny) * 0.5f, float(m.nz) * 0.5f);
    // Converts to voxel units with the grid's corner as origin. Starting 4 cm before the hit lets
    // the voxel cast enter the surface from outside.
    const glm::vec3 start = glm::vec3(inverse * glm::vec4(P - 0.04f * D, 1.0f)) / m.voxelSize + half;
    glm::vec3 dir = glm::vec3(inverse * glm::vec4(D, 0.0f));
    // Also stops the NaN or infinite values that inverting a degenerate transform can give.
    if (!finite3(start) || !finite3(dir) || glm::length(dir) < 1e-6f) return false;
    dir = glm::normalize(dir);
    glm::ivec3 cell;
    float t = 0.0f;
    if (!m.raycast(start, dir, 0.25f / m.voxelSize, cell, t)) return false;
    // Brush radius in voxels: 1.1 cm less half a voxel. With 5 cm voxels it is 0 and one voxel is
    // painted; with 0.5 cm voxels it is 1.7, so edge neighbours at 1.41 are included and corners
    // at 1.73 are not.
    const float a = std::max(0.011f / m.voxelSize - 0.5f, 0.0f);
    const int R = int(std::ceil(a));
    uint64_t& r = rng();
    int changed = 0;
    for (int dz = -R; dz <= R; ++dz)
        for (int dy = -R; dy <= R; ++dy)
            for (int dx = -R; dx <= R; ++dx) {
                const int x = cell.x + dx, y = cell.y + dy, z = cell.z + dz;
                if (!m.solidAt(x, y, z)) continue;
                if (R >= 1 && std::sqrt(float(dx * dx + dy * dy + dz * dz)) > a + 0.01f) continue;
                // A voxel with six solid neighbours cannot be seen, so it keeps its colour.
                const bool surface = !m.solidAt(x + 1, y, z) || !m.solidAt(x - 1, y, z) || !m.solidAt(x, y + 1, z) ||
                                     !m.solidAt(x, y - 1, z) || !m.solidAt(x, y, z + 1) || !m.solidAt(x, y, z - 1);
                if (!surface) continue;
                const Voxel v = m.voxels[size_t(m.index(x, y, z))];
                const glm::vec3 old = glm::vec3(v.r, v.g, v.b) / 255.0f;
                m.setVoxel(x, y, z, v.material, 0.4f * old + 0.6f * colour * (0.94f + 0.1f * rngFloat(r)));
                ++changed;
            }
    if (changed == 0) return false;
    // Counts rays that painted something, so one object sprayed by ten rays adds ten.
    spray.paintedObjectCount += 1;
    spray.voxelsPainted += changed;
    // The mesh is not rebuilt here; both flags wait for the timed flush in updateSprayPaint, so
    // many rays share one rebuild.
    object->repainted = true;
    spray.objectsRepainted = true;
    return true;
}

// One paint ray: up to three casts, passing through objects it could not
// paint and through door and window openings; thinning out beyond 1.3 m.
void World::sprayShot(const glm::vec3& O, const glm::vec3& D, const glm::vec3& colour, float L) {
    IgnoreBodiesFilter filter;
    glm::vec3 from = O;
    float left = L;
    uint64_t& r = rng();
    for (int cast = 0; cast < 3 && left > 0.01f; ++cast) {
        RayHit hit;
        // Each cast starts where the last one hit and has only the remaining reach, while the
        // filter keeps every body already passed.
        if (!physics.rayCast(from, D, left, hit, filter, RayMask::Everything)) return;
        const float l = glm::distance(hit.point, O);
        // The chance to survive falls linearly from 100% at 1.3 m to 15% at full reach; at 2.25 m
        // it is 57.5%. Distance is measured from the eye, not from the last hit, and L must exceed
        // kThinFrom.
        if (l > kThinFrom && rngFloat(r) > 1.0f - (l - kThinFrom) / (L - kThinFrom) * 0.85f) return;
        const BodyTag* tag = reinterpret_cast<const BodyTag*>(static_cast<uintptr_t>(hit.userData));
        // A body without a tag is treated as static map geometry.
        const uint8_t kind = tag != nullptr ? tag->kind : BodyKind::StaticMap;
        bool passOn = false;
        if (kind == BodyKind::VoxelObject) {
            if (sprayObject(static_cast<VoxelObject*>(tag->owner), hit.point, D, colour)) return;
            passOn = true;
        } else if (kind == BodyKind::DebrisChunk) {
            if (auto* chunk = static_cast<DebrisChunk*>(tag->owner)) chunk->color = 0.5f * colour + 0.5f * chunk->color;
            return;
        } else if (kind == BodyKind::StaticMap || kind == BodyKind::TerrainChunk) {
            // Every opening lets the paint through, whichever way its wall runs:
            // the boxes' one flag says only that, and skipping one kind would
            // leave tiles hanging in the air of half the doorways.
            const auto through = [&](const std::vector<OpeningBox>& boxes) {
                return std::any_of(boxes.begin(), boxes.end(), [&](const OpeningBox& b) { return insideOpening(b, hit.point); });
            };
            passOn = through(indoor.roomLayout.doors) || through(indoor.roomLayout.windows) || through(terrain.windowPanes);
            if (!passOn) {
                sprayTerrain(hit.point, hit.normal, colour);
                return;
            }
        } else {
            return;
        }
        // The next cast starts on this body's surface and would strike it again if it were not
        // ignored.
        if (passOn) filter.ignore(hit.bodyId);
        left -= glm::distance(from, hit.point);
        from = hit.point;
    }
}

void World::updateSprayPaint(float h, const PlayerInput& input) {
    SprayPaintState& s = spray;
    // A negative shake time means no shake is running; otherwise it is the seconds since the shake
    // began.
    if (s.shakeTime >= 0.0f) {
        s.shakeTime += h;
        if (s.shakeTime > 3.0f) s.shakeTime = -1.0f;
    }
    s.repaintFlushTime += h;
    // Mesh rebuilds are batched to one pass per 0.07 s at most. This runs before the check for the
    // held can, so the last strokes still appear after the player switches weapon.
    if (s.objectsRepainted && s.repaintFlushTime >= 0.07f) {
        s.objectsRepainted = false;
        s.repaintFlushTime = 0.0f;
        for (const VoxelObjectPtr& o : objects)
            if (o && o->repainted) {
                o->repainted = false;
                o->meshDirty = true;
            }
    }
    const bool usable = weapons.weaponId == kSprayId && !player.dead && !drivenTank && !robotMode && !god.godMode &&
                        !weapons.usedTurret && weapons.grab.bodyId == kInvalidBodyId;
    bool paint = false;
    if (usable) {
        // True on the first usable frame, so the shake also plays again after something such as a
        // tank or a turret interrupted the use of the can.
        if (!s.equipped) {
            s.shakeTime = 0.0f;
            if (audio) audio->play(Sfx::spray_shake, std::nullopt, 0.8f, 0.08f, 1.0f);
        }
        s.equipped = true;
        if (input.aimPressed) {
            s.shakeTime = 0.0f;
            s.colorIndex = (s.colorIndex + 1) % kSprayColours;
            // Must follow the index step, since the model is coloured from colorIndex.
            buildSprayCan();
            if (audio) audio->play(Sfx::spray_shake, std::nullopt, 0.8f, 0.08f, 1.0f);
        }
        // A new shake blocks the spray for its first 0.3 s, and sprinting blocks it too.
        paint = input.fireHeld && moves.sprintBlend < 0.35f && (s.shakeTime < 0.0f || s.shakeTime > 0.3f);
    } else {
        s.equipped = false;
    }
    // The can rises in 0.125 s and sinks back in about 0.167 s.
    s.blend = std::clamp(s.blend + (paint ? 8.0f : -6.0f) * h, 0.0f, 1.0f);

    const glm::vec3 E = eyePosition(), f = viewDirection();
    // Horizontal right vector. The tiny x term keeps normalize from dividing by zero when the
    // player looks straight up or down.
    const glm::vec3 r = glm::normalize(glm::vec3(-f.z, 0.0f, f.x) + glm::vec3(1e-6f, 0.0f, 0.0f));
    const glm::vec3 u = glm::cross(r, f);
    if (!paint) {
        if (s.spraying) {
            if (audio && s.hissHandle != 0) audio->fadeOutTracked(s.hissHandle, 0.06f);
            s.hissHandle = 0;
            s.shotCarry = 0.0f;
        }
        s.spraying = false;
        return;
    }
    if (audio) {
        // Starts the looping hiss when spraying begins, or again if its voice has ended; otherwise
        // the running sound follows the eye.
        if (!s.spraying || s.hissHandle == 0 || !audio->isPlaying(s.hissHandle))
            s.hissHandle = audio->playTracked(Sfx::spray_hiss, E, 0.75f, 0.04f, 1.0f, true);
        else
            audio->moveTracked(s.hissHandle, E);
    }
    s.spraying = true;

    uint64_t& g = rng();
    const float a = kRaysPerSecond * h + s.shotCarry;
    const int n = int(std::floor(a));
    // Keeps the fraction for the next frame: 11.67 fires 11 and carries 0.67, then 12.33 fires 12.
    s.shotCarry = a - float(n);
    const glm::vec3 colour = sprayColor(s.colorIndex);
    for (int i = 0; i < std::min(n, kMaxRaysPerFrame); ++i) {
        const float theta = rngRange(g, 0.0f, 6.2831f);
        const float q = rngFloat(g);
        // Turns a uniform number into a Gaussian-like spread, dense in the middle, cut at three
        // times 0.022. The lower bound on q avoids the logarithm of zero. The cut gives a radius
        // of about 6.6 cm at 1 m.
        const float rho = std::min(0.022f * std::sqrt(-2.0f * std::log(std::max(q, 0.0001f))), 0.066f);
        sprayShot(E, glm::normalize(f + rho * std::cos(theta) * r + rho * std::sin(theta) * u), colour, kSprayReach);
    }
    // Visible mist only: these particles do not paint. They start near the can, right of and below
    // the view axis, while the paint rays start at the eye.
    for (int i = 0; i < 3; ++i) {
        const glm::vec3 d = glm::normalize(f + 0.06f * randomUnitVector(g));
        const glm::vec3 c = colour * (0.85f + 0.2f * rngFloat(g));
        const glm::vec3 v = 0.25f * randomUnitVector(g) + (2.5f + 2.5f * rngFloat(g)) * d;
        const glm::vec3 at = E + 0.17f * r - 0.07f * u + 0.45f * f + (0.06f * rngFloat(g)) * d;
        particles.spawnParticle(at, v, c, 0.003f + 0.004f * rngFloat(g), false, 0.03f, false, 0.12f + 0.18f * rngFloat(g));
    }
    // The hand trembles with the hiss: like every kick of the held item, the
    // jitter is a push on the sway's spring, which pulls the can back to its pose.
    sway.recoilOffsetVelocity.x += rngRange(g, -kSprayJitter, kSprayJitter);
    sway.recoilOffsetVelocity.y += rngRange(g, -kSprayJitter, kSprayJitter);
}

// Counts cells that have a tile; drips have no key and are left out.
int World::sprayCells() const { return int(spray.cells.size()); }
// Drips made since the last reset, including those the ring has since overwritten.
int World::sprayDrips() const { return spray.dripCount; }
int World::sprayColorIndex() const { return spray.colorIndex; }
bool World::spraying() const { return spray.spraying; }
// A voxel recoloured by several rays is counted each time.
int World::sprayVoxelsPainted() const { return spray.voxelsPainted; }
