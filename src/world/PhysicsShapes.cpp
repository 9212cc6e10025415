// Collision tables, group filter table and shapes of the physics wrapper.
//
// Shapes are flat lists of boxes. Their mass properties are computed here (the
// library's own compound inertia is only an approximation): volume × density,
// the centre of mass, and the inertia tensor about it with parallel-axis terms.
// The library geometry is built once per shape, in the centre-of-mass frame.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "world/PhysicsInternal.h"
#include "world/PhysicsBoxSetPairs.h"

// ---------------------------------------------------------------------------
// Layer tables
// ---------------------------------------------------------------------------
namespace {

// Object layer against broad-phase layer: [layer][broad-phase layer].
constexpr bool kLayerMeetsBroadPhase[Layers::NUM_LAYERS][BroadPhaseLayers::NUM_LAYERS] = {
    {false, true},   // NON_MOVING: only moving things come to it
    {true, true},    // MOVING
    {true, true},    // DEBRIS
    {false, false},  // NO_COLLISION
};

// Object layer against object layer (symmetric).
constexpr bool kLayerPairs[Layers::NUM_LAYERS][Layers::NUM_LAYERS] = {
    {false, true, true, false},
    {true, true, true, false},
    {true, true, true, false},
    {false, false, false, false},
};

bool validLayer(ObjectLayer layer) { return layer < Layers::NUM_LAYERS; }

}  // namespace

uint8_t broadPhaseLayerOf(ObjectLayer layer) {
    return (layer == Layers::MOVING || layer == Layers::DEBRIS) ? BroadPhaseLayers::MOVING : BroadPhaseLayers::NON_MOVING;
}

bool objectMeetsBroadPhase(ObjectLayer layer, uint8_t broadPhaseLayer) {
    if (!validLayer(layer) || broadPhaseLayer >= BroadPhaseLayers::NUM_LAYERS) return false;
    return kLayerMeetsBroadPhase[layer][broadPhaseLayer];
}

bool objectLayersCollide(ObjectLayer a, ObjectLayer b) {
    if (!validLayer(a) || !validLayer(b)) return false;
    return kLayerPairs[a][b];
}

bool characterCollidesWith(ObjectLayer layer) {
    return layer != Layers::DEBRIS && layer != Layers::NO_COLLISION && validLayer(layer);
}

void physicsTrace(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fprintf(stderr, "[Jolt] %s\n", text);
}

bool IgnoreBodiesFilter::shouldCollide(BodyId id) const {
    return std::find(ids.begin(), ids.end(), id) == ids.end();
}

// ---------------------------------------------------------------------------
// Group filter table
// ---------------------------------------------------------------------------
GroupFilterTable::GroupFilterTable(int subGroupCount) : count_(std::max(subGroupCount, 0)) {
    const size_t pairs = static_cast<size_t>(count_) * static_cast<size_t>(count_ > 0 ? count_ - 1 : 0) / 2;
    bits_.assign((pairs + 7) / 8, 0xFF);
}

uint32_t GroupFilterTable::pairBit(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return a + b * (b - 1) / 2;
}

void GroupFilterTable::enableCollision(uint32_t a, uint32_t b) {
    if (a == b || a >= static_cast<uint32_t>(count_) || b >= static_cast<uint32_t>(count_)) return;
    const uint32_t bit = pairBit(a, b);
    bits_[bit >> 3] |= static_cast<uint8_t>(1u << (bit & 7));
}

void GroupFilterTable::disableCollision(uint32_t a, uint32_t b) {
    if (a == b || a >= static_cast<uint32_t>(count_) || b >= static_cast<uint32_t>(count_)) return;
    const uint32_t bit = pairBit(a, b);
    bits_[bit >> 3] &= static_cast<uint8_t>(~(1u << (bit & 7)));
}

bool GroupFilterTable::isCollisionEnabled(uint32_t a, uint32_t b) const {
    if (a == b) return false;
    // Sub-groups the table does not know collide, rather than read past it.
    if (a >= static_cast<uint32_t>(count_) || b >= static_cast<uint32_t>(count_)) return true;
    const uint32_t bit = pairBit(a, b);
    return (bits_[bit >> 3] & (1u << (bit & 7))) != 0;
}

bool GroupFilterTable::canCollide(uint32_t groupA, uint32_t subA, uint32_t groupB, uint32_t subB) const {
    if (groupA == kInvalidGroup || groupB == kInvalidGroup) return true;
    if (groupA != groupB) return true;
    if (subA == subB) return false;
    return isCollisionEnabled(subA, subB);
}

// ---------------------------------------------------------------------------
// Shapes
// ---------------------------------------------------------------------------
namespace {

glm::mat3 boxUnitInertia(const glm::vec3& h) {
    const float m = 8.0f * h.x * h.y * h.z;
    glm::mat3 inertia(0.0f);
    inertia[0][0] = m / 3.0f * (h.y * h.y + h.z * h.z);
    inertia[1][1] = m / 3.0f * (h.x * h.x + h.z * h.z);
    inertia[2][2] = m / 3.0f * (h.x * h.x + h.y * h.y);
    return inertia;
}

// Parallel-axis term for a point mass m at offset d.
glm::mat3 parallelAxis(float m, const glm::vec3& d) {
    glm::mat3 term(0.0f);
    const float d2 = glm::dot(d, d);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) term[c][r] = m * ((r == c ? d2 : 0.0f) - d[r] * d[c]);
    return term;
}

bool isIdentity(const glm::quat& q) { return std::fabs(q.w) > 1.0f - 1e-7f; }

// The library boxes of the shape being finished by their half extents, equal
// sizes compared as floats (a zero of either sign is one size). Open addressing
// in a table kept between shapes: finishing a shape allocates only its boxes.
class SizeTable {
public:
    // Empty, with room for `boxes` sizes at most half full.
    void clear(size_t boxes) {
        size_t size = 16;
        while (size < 2 * boxes) size *= 2;
        entries_.assign(size, Entry{});
    }
    // The box of that size and rounding, or the null slot to fill for it.
    btBoxShape*& find(const glm::vec3& h, float radius) {
        const size_t mask = entries_.size() - 1;
        size_t at = hash(h) & mask;
        while (entries_[at].box != nullptr && !(entries_[at].size == h && entries_[at].radius == radius))
            at = (at + 1) & mask;
        entries_[at].size = h;
        entries_[at].radius = radius;
        return entries_[at].box;
    }

private:
    struct Entry {
        glm::vec3 size{0.0f};
        float radius = 0.0f;
        btBoxShape* box = nullptr;
    };
    static size_t hash(const glm::vec3& h) {
        uint32_t bits[3];
        const glm::vec3 positive = h + glm::vec3(0.0f);  // -0 + 0 is +0
        std::memcpy(bits, &positive[0], sizeof bits);
        const uint64_t key = (uint64_t(bits[0]) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(bits[1]) * 0xC2B2AE3D27D4EB4Full) ^
                             (uint64_t(bits[2]) * 0x165667B19E3779F9ull);
        return size_t(key >> 32);
    }
    std::vector<Entry> entries_;
};

std::shared_ptr<PhysicsShape> newShapeFrom(const PhysicsShape& inner) {
    auto shape = std::make_shared<PhysicsShape>();
    shape->boxes = inner.boxes;
    return shape;
}

}  // namespace

PhysicsShape::~PhysicsShape() = default;

void PhysicsShape::computeMass() {
    volume = 0.0f;
    glm::vec3 weighted(0.0f);
    smallestHalfExtent = 1e30f;
    for (const ShapeBox& box : boxes) {
        const float v = 8.0f * box.halfExtents.x * box.halfExtents.y * box.halfExtents.z;
        volume += v;
        weighted += v * box.position;
        smallestHalfExtent = std::min({smallestHalfExtent, box.halfExtents.x, box.halfExtents.y, box.halfExtents.z});
    }
    const glm::vec3 geometricCentre = volume > 0.0f ? weighted / volume : glm::vec3(0.0f);
    centreOfMass = geometricCentre;
    unitInertia = glm::mat3(0.0f);
    for (const ShapeBox& box : boxes) {
        const float v = 8.0f * box.halfExtents.x * box.halfExtents.y * box.halfExtents.z;
        // Turning by the exact identity would give the same matrix back.
        if (box.rotation == glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) {
            unitInertia += boxUnitInertia(box.halfExtents);
        } else {
            const glm::mat3 r = glm::mat3_cast(box.rotation);
            unitInertia += r * boxUnitInertia(box.halfExtents) * glm::transpose(r);
        }
        unitInertia += parallelAxis(v, box.position - geometricCentre);
    }
}

void PhysicsShape::finish(const glm::vec3* massCentre, const glm::mat3* keepInertia) {
    // Mass properties at density 1.
    computeMass();
    finishAfterMass(massCentre, keepInertia);
}

void PhysicsShape::finishAfterMass(const glm::vec3* massCentre, const glm::mat3* keepInertia) {
    if (massCentre) centreOfMass = *massCentre;
    if (keepInertia) unitInertia = *keepInertia;

    // Library geometry in the centre-of-mass frame. Boxes of equal size share
    // one library box, which keeps terrain chunks small.
    const bool single = boxes.size() == 1 && !boxes[0].rotated &&
                        glm::length(boxes[0].position - centreOfMass) < 1e-6f;
    [[gnu::tls_model("initial-exec")]] thread_local SizeTable sizes;
    sizes.clear(boxes.size());
    auto libraryBox = [&](const ShapeBox& shapeBox) {
        const glm::vec3& h = shapeBox.halfExtents;
        const float radius = shapeBox.convexRadius >= 0.0f ? shapeBox.convexRadius : boxConvexRadius(h);
        btBoxShape*& found = sizes.find(h, radius);
        if (found != nullptr) return found;
        auto box = std::make_unique<btBoxShape>(toBt(h));
        box->setMargin(radius);
        found = box.get();
        owned_.push_back(std::move(box));
        return found;
    };
    if (single) {
        comShape = libraryBox(boxes[0]);
    } else {
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(boxes.size()));
        for (const ShapeBox& box : boxes)
            compound->addChildShape(toBt(box.position - centreOfMass, box.rotation), libraryBox(box));
        compound->setUserIndex2(kBoxSetCompoundMark);
        comShape = compound.get();
        owned_.push_back(std::move(compound));
    }

    // Principal axes for dynamic use.
    btMatrix3x3 tensor(unitInertia[0][0], unitInertia[1][0], unitInertia[2][0],
                       unitInertia[0][1], unitInertia[1][1], unitInertia[2][1],
                       unitInertia[0][2], unitInertia[1][2], unitInertia[2][2]);
    const float trace = unitInertia[0][0] + unitInertia[1][1] + unitInertia[2][2];
    const float offDiagonal = std::max({std::fabs(unitInertia[1][0]), std::fabs(unitInertia[2][0]), std::fabs(unitInertia[2][1])});
    principalShape = comShape;
    principalRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    principalInertia = glm::vec3(unitInertia[0][0], unitInertia[1][1], unitInertia[2][2]);
    if (offDiagonal > 1e-5f * trace) {
        btMatrix3x3 rotation;
        tensor.diagonalize(rotation, 1e-7f, 32);
        principalInertia = glm::vec3(tensor[0][0], tensor[1][1], tensor[2][2]);
        btQuaternion q;
        rotation.getRotation(q);
        principalRotation = glm::normalize(toGlm(q));
        // The body turns with the principal axes: its geometry is the
        // centre-of-mass geometry seen from those axes. A compound of boxes
        // gets its boxes turned, so that pairs meet one flat set of boxes with
        // a child tree rather than a compound inside a compound.
        const btTransform turn(rotation.transpose());
        if (comShape->isCompound()) {
            auto* inner = static_cast<btCompoundShape*>(comShape);
            auto turned = std::make_unique<btCompoundShape>(true, inner->getNumChildShapes());
            for (int i = 0; i < inner->getNumChildShapes(); ++i)
                turned->addChildShape(turn * inner->getChildTransform(i), inner->getChildShape(i));
            turned->setUserIndex2(kBoxSetCompoundMark);
            principalShape = turned.get();
            owned_.push_back(std::move(turned));
        } else {
            auto wrapper = std::make_unique<btCompoundShape>(false, 1);
            wrapper->addChildShape(turn, comShape);
            principalShape = wrapper.get();
            owned_.push_back(std::move(wrapper));
        }
    }
}

float boxConvexRadius(const glm::vec3& h) {
    return std::min(0.2f * std::min({h.x, h.y, h.z}), 0.05f);
}

ShapeRef makeBoxShape(const glm::vec3& halfExtents) { return makeBoxShape(halfExtents, -1.0f); }

ShapeRef makeBoxShape(const glm::vec3& halfExtents, float convexRadius) {
    auto shape = std::make_shared<PhysicsShape>();
    // A degenerate box still needs a volume to be simulated.
    ShapeBox box{glm::max(halfExtents, glm::vec3(1e-4f))};
    // A rounding deeper than the box would turn it inside out; a broken one falls back to the rule.
    if (convexRadius >= 0.0f) box.convexRadius = std::min(convexRadius, std::min({box.halfExtents.x, box.halfExtents.y, box.halfExtents.z}));
    shape->boxes.push_back(box);
    shape->finish();
    return shape;
}

ShapeRef makeRotatedTranslatedShape(const ShapeRef& inner, const glm::vec3& position, const glm::quat& rotation) {
    if (!inner) return nullptr;
    auto shape = newShapeFrom(*inner);
    const glm::quat q = glm::normalize(rotation);
    for (ShapeBox& box : shape->boxes) {
        box.position = position + q * box.position;
        box.rotation = glm::normalize(q * box.rotation);
        box.rotated = !isIdentity(box.rotation);
    }
    shape->finish();
    return shape;
}

ShapeRef makeStaticCompoundShape(const std::vector<ShapePart>& parts) {
    if (parts.empty()) return nullptr;
    auto shape = std::make_shared<PhysicsShape>();
    for (const ShapePart& part : parts) {
        if (!part.shape) return nullptr;
        const glm::quat q = glm::normalize(part.rotation);
        for (ShapeBox box : part.shape->boxes) {
            box.position = part.position + q * box.position;
            box.rotation = glm::normalize(q * box.rotation);
            box.rotated = !isIdentity(box.rotation);
            shape->boxes.push_back(box);
        }
    }
    shape->finish();
    return shape;
}

ShapeRef makeOffsetCenterOfMassShape(const ShapeRef& inner, const glm::vec3& offset) {
    if (!inner) return nullptr;
    auto shape = newShapeFrom(*inner);
    const glm::vec3 centre = inner->centreOfMass + offset;
    shape->finish(&centre, &inner->unitInertia);
    return shape;
}

ShapeMass shapeMassProperties(const ShapeRef& shape) {
    ShapeMass result;
    if (!shape) return result;
    result.mass = shape->volume * kDefaultDensity;
    result.centreOfMass = shape->centreOfMass;
    result.inertia = shape->unitInertia * kDefaultDensity;
    return result;
}

glm::vec3 shapeCentreOfMass(const ShapeRef& shape) { return shape ? shape->centreOfMass : glm::vec3(0.0f); }

int shapeBoxCount(const ShapeRef& shape) { return shape ? static_cast<int>(shape->boxes.size()) : 0; }
