// Splitting a voxel object that lost voxels (a shot, a blade, a blast, fire):
// its face-connected groups are found, one stays in the object and every other
// leaves as a loose object of its own, as debris chunks or, for small pieces of
// a burning object, as embers. A person's part keeps the group at its joint and
// is severed when it has none there; its children fall off when their joint
// voxels are gone. Afterwards the body gets the shape of what is left, keeping
// its mass and inertia.
#include <algorithm>

#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "world/VoxelShape.h"
#include "world/World.h"

namespace {

constexpr float kKeptJointReach = 3.0f;   // voxels from the part's joint pivot
constexpr float kChildJointReach = 3.5f;  // voxels from a child's joint on this part
constexpr int kMinPieceVoxels = 3;        // smaller groups crumble into chunks
constexpr int kEmberPieceVoxels = 40;     // smaller burning groups turn to embers
constexpr size_t kEmberObjectCount = 450; // past this many objects every burning group does
constexpr int kMaxEmbers = 6;
constexpr int kContinuousBelow = 40;      // pieces smaller than this collide continuously
constexpr float kPieceDensity = 1100.0f;  // kg/m³

// A person's part with its person, or null.
Person* partOwner(const VoxelObject& object) {
    Person* person = object.ownerPerson;
    const int part = object.bodyPart;
    if (person == nullptr || part < 0 || part >= kPersonParts) return nullptr;
    return person;
}

// Whether a voxel of the group lies closer than `reach` voxels to a grid point.
bool groupReaches(const VoxelModel& m, const std::vector<int>& group, const glm::vec3& point, float reach) {
    const float reach2 = reach * reach;
    for (const int i : group) {
        const glm::vec3 c(float(i % m.nx) + 0.5f, float((i / m.nx) % m.ny) + 0.5f, float(i / (m.nx * m.ny)) + 0.5f);
        const glm::vec3 d = c - point;
        if (glm::dot(d, d) < reach2) return true;
    }
    return false;
}

// The largest group; the earlier of equal ones.
size_t largestGroup(const std::vector<std::vector<int>>& groups) {
    size_t best = 0;
    for (size_t i = 1; i < groups.size(); ++i)
        if (groups[i].size() > groups[best].size()) best = i;
    return best;
}

}  // namespace

void World::splitObject(VoxelObject& object) {
    VoxelModel& m = object.model;
    const std::vector<std::vector<int>> groups = m.components();
    if (groups.empty()) {
        destroyObject(object);
        return;
    }

    // The group that stays: a jointed part keeps the one at its joint.
    size_t kept = groups.size();
    Person* person = partOwner(object);
    const int part = object.bodyPart;
    if (person != nullptr && skeletonPart(part).parent >= 0 && person->partJointed[size_t(part)]) {
        glm::vec3 pivot;
        if (person->jointPivot(part, pivot)) {
            const glm::vec3 at = localToGrid(m, pivot);
            for (size_t i = 0; i < groups.size() && kept == groups.size(); ++i)
                if (groupReaches(m, groups[i], at, kKeptJointReach)) kept = i;
        }
        if (kept == groups.size()) person->dismember(*this, part);  // cut through at the joint
    }
    if (kept == groups.size()) kept = largestGroup(groups);

    for (size_t i = 0; i < groups.size(); ++i)
        if (i != kept) splitOffComponent(object, groups[i]);
    object.solidCount = int(groups[kept].size());
    object.meshDirty = true;

    // Children whose joint voxels on this part are gone lose their hold.
    person = partOwner(object);
    if (person != nullptr && !object.destroyed) {
        for (int child = 0; child < kPersonParts; ++child) {
            if (skeletonPart(child).parent != part || !person->partJointed[size_t(child)]) continue;
            glm::vec3 joint;
            if (!person->jointPointOnParent(child, joint)) continue;
            if (!groupReaches(m, groups[kept], localToGrid(m, joint), kChildJointReach)) person->dismember(*this, child);
        }
    }

    if (object.destroyed) return;
    const bool centreMass = object.ownerPerson != nullptr || object.balancerPart;
    const VoxelGridView view =
        VoxelGridView::ofModel(m.nx, m.ny, m.nz, m.voxelSize, reinterpret_cast<const uint8_t*>(m.voxels.data()));
    const ShapeRef shape = buildVoxelShape(view, centreMass, kObjectBoxLimit);
    if (shape) physics.setShape(object.body, shape, false, !object.isStatic);
}

void World::splitOffComponent(VoxelObject& object, const std::vector<int>& group) {
    if (group.empty()) return;
    VoxelModel& m = object.model;
    const glm::mat4 T = physics.bodyTransform(object.body);
    const glm::vec3 base = object.isStatic ? glm::vec3(0.0f) : physics.linearVelocity(object.body);
    uint64_t& state = rng();

    // A small piece of a burning object goes up in a few embers.
    if (!object.burningVoxels.empty() &&
        (int(group.size()) < kEmberPieceVoxels || objects.size() > kEmberObjectCount)) {
        const int embers = std::min(int(group.size()), kMaxEmbers);
        for (int k = 0; k < embers; ++k) {
            const glm::vec3 p = transformPoint(T, cellCentreLocal(m, group[size_t(k)]));
            const glm::vec3 velocity = randomUnitVector(state) * 0.4f + glm::vec3(0.0f, 0.8f, 0.0f);
            particles.spawnEmber(p, velocity, 0.03f + rngFloat(state) * 0.02f, 0.4f + rngFloat(state) * 0.4f);
        }
        for (const int i : group) m.voxels[size_t(i)].material = 0;
        return;
    }

    // One or two voxels: chunks moving with the object.
    if (int(group.size()) < kMinPieceVoxels) {
        for (const int i : group) {
            Voxel& v = m.voxels[size_t(i)];
            const glm::vec3 velocity = base + randomUnitVector(state) * 0.8f;
            particles.spawnDebris(transformPoint(T, cellCentreLocal(m, i)), velocity, voxelColour(v), m.voxelSize * 0.5f,
                                  materialInfo(v.material).organic);
            v.material = 0;
        }
        return;
    }

    // A loose object of its own, in the group's box, turned as the object is.
    VoxelObjectPtr piece = makeVoxelObject();
    if (!piece) return;
    glm::ivec3 lo, hi;
    m.indexBounds(group, lo, hi);
    const glm::ivec3 size = hi - lo + glm::ivec3(1);
    piece->model.voxelSize = m.voxelSize;
    piece->model.init(size.x, size.y, size.z);
    int organic = 0;
    for (const int i : group) {
        Voxel& v = m.voxels[size_t(i)];
        const glm::ivec3 c(i % m.nx, (i / m.nx) % m.ny, i / (m.nx * m.ny));
        const glm::ivec3 to = c - lo;
        piece->model.voxels[size_t(piece->model.index(to.x, to.y, to.z))] = v;
        organic += materialInfo(v.material).organic ? 1 : 0;
        v.material = 0;
    }
    piece->loosePiece = true;
    if (organic > 0)
        piece->bleedPoints.push_back(BleedPoint{glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f),
                                                float(std::min(organic, 60)) * 0.02f + 0.6f, 6.0f});

    const glm::vec3 centre = gridToLocal(m, glm::vec3(lo) + glm::vec3(size) * 0.5f);
    const float e = m.voxelSize;
    BodySpec spec;
    spec.halfExtents = glm::vec3(size) * (e * 0.5f);
    spec.position = transformPoint(T, centre);
    spec.rotation = glm::quat_cast(glm::mat3(T));
    spec.motionType = Motion::Dynamic;
    spec.layer = Layers::DEBRIS;
    spec.mass = std::max(float(group.size()) * e * e * e * kPieceDensity, 0.05f);
    spec.friction = 0.7f;
    spec.restitution = 0.1f;
    spec.linearDamping = 0.05f;
    spec.angularDamping = 0.3f;
    spec.continuous = int(group.size()) < kContinuousBelow;
    const glm::vec3 at = spec.position;
    VoxelObject* added = addObject(std::move(piece), spec);
    if (added == nullptr) return;
    // A loose bit rests as a crumb does: with the library's two seconds below its
    // sleeping speeds, a piece of a few grams that ticks on the ground never slept.
    setSmallPieceRest(physics, added->body, glm::length(spec.halfExtents));
    const glm::vec3 carried = object.isStatic ? glm::vec3(0.0f) : physics.pointVelocity(object.body, at);
    physics.setLinearVelocity(added->body, carried + randomUnitVector(state) * 0.6f);
}
