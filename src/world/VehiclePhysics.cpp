// Wheeled vehicles: the wheel cast, suspension, tyres and drivetrain (see
// world/VehiclePhysics.h).
#include "world/VehiclePhysics.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btContinuousConvexCollision.h>
#include <glm/gtc/matrix_transform.hpp>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "voxel/VoxelObject.h"
#include "world/BodyTag.h"
#include "world/PhysicsInternal.h"

// ---------------------------------------------------------------------------
// The vehicle table
// ---------------------------------------------------------------------------
struct WheelPending {
    float earliest;
    const btConvexShape* shape;
    btTransform where;
};

struct WheelCandidates {
    struct Entry {
        const btCollisionObject* object;
        BodyId id;
        btVector3 min, max;
    };
    std::vector<Entry> entries;
    mutable std::vector<WheelPending> pending;  // scratch of one cast
};

WheelCandidates* newWheelCandidates() { return new WheelCandidates(); }
void deleteWheelCandidates(WheelCandidates* candidates) { delete candidates; }

namespace {

struct VehicleSlot {
    bool inUse = false;
    uint32_t sequence = 0;
    BodyId body = kInvalidBodyId;
    VehicleSpec spec;
    std::unique_ptr<WheelTester> tester;
    FrictionCombine combine;
    DriverInput input;
    DriverInput lastInput;
    std::vector<WheelState> wheels;
    EngineState engine;
    float switchTimer = 0.0f;   // s left of the gear change in progress
    float latencyTimer = 0.0f;  // s before another change
    float leanTarget = 0.0f;
};

constexpr uint32_t kVehicleSlotBits = 12;
constexpr uint32_t kVehicleSlotMask = (1u << kVehicleSlotBits) - 1u;
constexpr int kTyreIterations = 4;
// Cosines of the tilt between a car's strut and the ground's normal: under
// about 1.8 deg the tyre is on level ground, past about 26 deg against a face.
constexpr float kLevelCos = 0.9995f;
constexpr float kSteepFaceCos = 0.9f;

}  // namespace

struct VehicleSystem {
    std::vector<VehicleSlot> slots;
    std::vector<uint32_t> freeSlots;
    int live = 0;
    WheelCandidates candidates;  // scratch

    VehicleSlot* find(VehicleId id) {
        if (id == kInvalidVehicleId) return nullptr;
        const uint32_t index = id & kVehicleSlotMask;
        if (index >= slots.size()) return nullptr;
        VehicleSlot& s = slots[index];
        if (!s.inUse || s.sequence != (id >> kVehicleSlotBits)) return nullptr;
        return &s;
    }
};

void VehicleSystemDeleter::operator()(VehicleSystem* system) const { delete system; }

// ---------------------------------------------------------------------------
// The wheel cast
// ---------------------------------------------------------------------------
namespace {

class CandidateCallback : public btBroadphaseAabbCallback {
public:
    CandidateCallback(const Physics::Impl& impl, BodyId exclude, WheelCandidates& out)
        : impl_(impl), exclude_(exclude), out_(out) {}
    bool process(const btBroadphaseProxy* proxy) override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object == nullptr) return true;
        const uint32_t index = Physics::Impl::slotOf(object);
        if (index >= impl_.slots.size()) return true;
        const BodySlot& slot = impl_.slots[index];
        if (!slot.inUse) return true;
        // The wheels stand on the static and moving layers.
        if (slot.layer != Layers::NON_MOVING && slot.layer != Layers::MOVING) return true;
        const BodyId id = impl_.idOfSlot(index);
        if (id == exclude_) return true;
        out_.entries.push_back({object, id, proxy->m_aabbMin, proxy->m_aabbMax});
        return true;
    }

private:
    const Physics::Impl& impl_;
    BodyId exclude_;
    WheelCandidates& out_;
};

btCylinderShapeX makeWheelShape(float radius, float halfWidth, float fraction) {
    btCylinderShapeX shape(btVector3(halfWidth, radius, radius));
    const float margin = std::max(0.001f, fraction * std::min(radius, halfWidth));
    shape.setMargin(margin);
    return shape;
}

struct Sweep {
    const btConvexShape* wheel;
    float radius = 0.0f, halfWidth = 0.0f;  // the wheel's outer size
    btTransform from, to;
    btVector3 sweepMin, sweepMax;  // world bounds of the swept wheel
    btVector3 startMin, startMax;  // the wheel's bounds at the start
    float best = 1.0f;
    bool found = false;
    btVector3 point, normal;
    // Boxes whose bounds the moving bounds meet, with the earliest fraction
    // they can: swept nearest first, and no further once one is hit before.
    using Pending = WheelPending;
    std::vector<Pending>* pending;
};

// The fraction at which the wheel's moving bounds first meet the box, or
// above 1 when they never do.
float boundsEntry(const Sweep& sweep, const btVector3& lo, const btVector3& hi) {
    const btVector3 move = sweep.to.getOrigin() - sweep.from.getOrigin();
    float enter = 0.0f, leave = 1.0f;
    for (int k = 0; k < 3; ++k) {
        const float m = move[k];
        if (std::fabs(m) < 1e-9f) {
            if (sweep.startMax[k] < lo[k] || sweep.startMin[k] > hi[k]) return 2.0f;
            continue;
        }
        float t0 = (lo[k] - sweep.startMax[k]) / m;
        float t1 = (hi[k] - sweep.startMin[k]) / m;
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return 2.0f;
    }
    return enter;
}

constexpr float kReach = 0.004f;  // more than the library's caster stops short by

// A lower bound on the fraction at which the swept wheel can first come within
// the caster's reach of a box, from separating axes: the box's, the wheel's own,
// and six more directions across the tyre, where its round shows. The wheel is
// taken as a sharp cylinder and the box at its full size (each holds its rounded
// shape), both grown by more than the distance at which the caster stops, so no
// sweep of the box can answer sooner. Above 1: it never can.

float boxEntry(const Sweep& sweep, const btBoxShape& box, const btTransform& where) {
    const btMatrix3x3& wb = sweep.from.getBasis();
    const btVector3 axle = wb.getColumn(0), up = wb.getColumn(1), ahead = wb.getColumn(2);
    const btMatrix3x3& bb = where.getBasis();
    const btVector3 bx = bb.getColumn(0), by = bb.getColumn(1), bz = bb.getColumn(2);
    const btVector3 extent = box.getHalfExtentsWithMargin();
    const btVector3 start = sweep.from.getOrigin();
    const btVector3 move = sweep.to.getOrigin() - start;
    const btVector3 gap = where.getOrigin() - start;
    float enter = 0.0f, leave = 1.0f;
    // Across the tyre the wheel reaches its radius in every direction.
    const auto axis = [&](const btVector3& n, float wheelHalf) {
        const float reach = wheelHalf + kReach + extent.x() * std::fabs(bx.dot(n)) +
                            extent.y() * std::fabs(by.dot(n)) + extent.z() * std::fabs(bz.dot(n));
        const float g = gap.dot(n), m = move.dot(n);
        if (std::fabs(m) < 1e-9f) {
            if (std::fabs(g) > reach) enter = 2.0f;
            return;
        }
        float t0 = (g - reach) / m, t1 = (g + reach) / m;
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    };
    const auto wheelHalf = [&](const btVector3& n) {
        const float c = std::fabs(axle.dot(n));
        return sweep.halfWidth * c + sweep.radius * std::sqrt(std::max(0.0f, 1.0f - c * c));
    };
    axis(axle, sweep.halfWidth);
    axis(bx, wheelHalf(bx));
    axis(by, wheelHalf(by));
    axis(bz, wheelHalf(bz));
    if (enter > leave) return 2.0f;
    // Eight directions around the axle, 22.5 degrees apart.
    constexpr float kCos[4] = {1.0f, 0.92387953f, 0.70710678f, 0.38268343f};
    for (int k = 0; k < 4; ++k) {
        const float c = kCos[k], s = kCos[(4 - k) % 4] * (k == 0 ? 0.0f : 1.0f);
        axis(up * c + ahead * s, sweep.radius);
        axis(ahead * c - up * s, sweep.radius);
        if (enter > leave) return 2.0f;
    }
    return enter;
}

// The wheel's farthest point along `towards` (world), at the start of the
// sweep: the rounded cylinder is a sharp one shrunk by the rounding, grown by a
// ball of that radius. Where a flat of the wheel faces `towards` (the tread
// line, the side disc) the middle of the flat is taken.
btVector3 wheelSupport(const Sweep& sweep, float rounding, const btVector3& towards) {
    const btMatrix3x3& basis = sweep.from.getBasis();
    const btVector3 u = basis.transpose() * towards;
    const float innerHalf = std::max(0.0f, sweep.halfWidth - rounding);
    const float innerRadius = std::max(0.0f, sweep.radius - rounding);
    btVector3 local(0.0f, 0.0f, 0.0f);
    if (std::fabs(u.x()) > 1e-5f) local.setX(u.x() > 0.0f ? innerHalf : -innerHalf);
    const float across = std::sqrt(u.y() * u.y() + u.z() * u.z());
    if (across > 1e-5f) {
        local.setY(innerRadius * u.y() / across);
        local.setZ(innerRadius * u.z() / across);
    }
    local += u.normalized() * rounding;
    return sweep.from.getOrigin() + basis * local;
}

enum class FaceCast { Exact, Never, Unsure };

// The wheel against one box when it lands on a face: the face planes of the
// box turned toward the motion are each crossed at a known fraction, and until
// the last of them is crossed the wheel is clear of the box. If the wheel's
// lowest point toward that face then lies on the face's flat (inside the box's
// rounded rim), that is the first contact, exactly. Edges and corners, and a
// wheel already in the box at the start, are left to the library's sweep;
// `fraction` then still says how soon the box can be met at the earliest.
FaceCast castOnBoxFace(const Sweep& sweep, float rounding, const btBoxShape& box, const btTransform& where,
                       float& fraction, btVector3& point, btVector3& normal) {
    const btVector3 move = sweep.to.getOrigin() - sweep.from.getOrigin();
    const btMatrix3x3& bb = where.getBasis();
    const btVector3 extent = box.getHalfExtentsWithMargin();
    const btVector3 centre = where.getOrigin();
    float enter = -1e30f, leave = 1e30f;
    btVector3 faceNormal(0.0f, 1.0f, 0.0f);
    int faceAxis = -1;
    for (int k = 0; k < 3; ++k) {
        const btVector3 axis = bb.getColumn(k);
        for (const float side : {1.0f, -1.0f}) {
            const btVector3 n = axis * side;
            const float gap = n.dot(wheelSupport(sweep, rounding, -n)) - (n.dot(centre) + extent[k]);
            const float rate = n.dot(move);
            if (rate < -1e-7f) {
                const float t = gap / -rate;
                if (t > enter) {
                    enter = t;
                    faceNormal = n;
                    faceAxis = k;
                }
            } else if (gap >= 0.0f) {
                return FaceCast::Never;  // clear of this face and never nearer
            } else if (rate > 1e-7f) {
                leave = std::min(leave, -gap / rate);
            }
        }
    }
    if (enter > leave || enter > 1.0f) return FaceCast::Never;
    fraction = enter;  // no contact sooner, whatever the answer
    if (faceAxis < 0 || enter < 0.0f) return FaceCast::Unsure;
    const btVector3 touch = wheelSupport(sweep, rounding, -faceNormal) + move * enter;
    const btVector3 offset = touch - centre;
    constexpr float kRimSlack = 1e-4f;
    const float flat = box.getMargin() + kRimSlack;
    // Where the tread lies flat on the face it touches along a line across the
    // wheel: any stretch of that line on the face's flat will do.
    const btVector3 axle = sweep.from.getBasis().getColumn(0);
    const float treadHalf =
        std::fabs(axle.dot(faceNormal)) <= 1e-5f ? std::max(0.0f, sweep.halfWidth - rounding) : 0.0f;
    float lo = -treadHalf, hi = treadHalf;
    for (int k = 0; k < 3; ++k) {
        if (k == faceAxis) continue;
        const btVector3 tangent = bb.getColumn(k);
        const float at = offset.dot(tangent), slope = axle.dot(tangent), limit = extent[k] - flat;
        if (std::fabs(slope) < 1e-6f) {
            if (std::fabs(at) > limit) return FaceCast::Unsure;
            continue;
        }
        float s0 = (-limit - at) / slope, s1 = (limit - at) / slope;
        if (s0 > s1) std::swap(s0, s1);
        lo = std::max(lo, s0);
        hi = std::min(hi, s1);
    }
    if (lo > hi) return FaceCast::Unsure;
    point = touch + axle * (0.5f * (lo + hi));
    normal = faceNormal;
    return FaceCast::Exact;
}

// The wheel against a box edge that runs along its axle (a kerb or a voxel step
// under a wheel that is not steered) or straight ahead (a step under the tyre's
// side). Seen along the edge the edge is a point and the wheel a round: the
// tread's circle, or the rounded rim of the tyre's side, so the first contact
// solves a quadratic. It counts only where the straight part of the edge meets
// that round and the contact's normal lies between the edge's two faces and
// finds that round as the wheel's nearest point; then the plane through the
// contact keeps the wheel and the box apart until that moment, and the answer
// is exact.
bool castOnWheelEdge(const Sweep& sweep, float rounding, const btBoxShape& box, const btTransform& where,
                     float& fraction, btVector3& point, btVector3& normal) {
    const btMatrix3x3& wb = sweep.from.getBasis();
    const btVector3 axle = wb.getColumn(0), up = wb.getColumn(1), ahead = wb.getColumn(2);
    const btMatrix3x3& bb = where.getBasis();
    const btVector3 move = sweep.to.getOrigin() - sweep.from.getOrigin();
    const float a2 = move.length2();
    if (a2 < 1e-12f) return false;
    const btVector3 extent = box.getHalfExtentsWithMargin();
    const float boxRound = box.getMargin();
    const btVector3 centre = where.getOrigin();
    const float treadHalf = std::max(0.0f, sweep.halfWidth - rounding);
    const float innerRadius = std::max(0.0f, sweep.radius - rounding);
    for (int along = 0; along < 3; ++along) {
        const btVector3 edge = bb.getColumn(along);
        const bool alongAxle = std::fabs(edge.dot(axle)) > 0.99999f;
        if (!alongAxle && std::fabs(edge.dot(ahead)) <= 0.99999f) continue;
        if (std::fabs(move.dot(edge)) > 1e-6f) continue;
        // Where along the edge the contact can be: the stretch under the tread, or
        // the point under the axle.
        const float wheelAt = (sweep.from.getOrigin() - centre).dot(edge);
        const float edgeHalf = extent[along] - boxRound;
        const float reachAlong = alongAxle ? treadHalf : 0.0f;
        const float lo = std::max(wheelAt - reachAlong, -edgeHalf), hi = std::min(wheelAt + reachAlong, edgeHalf);
        if (lo > hi) continue;
        struct Round {
            btVector3 offset;  // from the wheel's centre
            float radius;
            float side;        // the rim's side along the axle (0: the tread)
        };
        Round rounds[2];
        int count = 0;
        if (alongAxle) {
            rounds[count++] = {btVector3(0.0f, 0.0f, 0.0f), sweep.radius, 0.0f};
        } else {
            for (const float side : {1.0f, -1.0f})
                rounds[count++] = {axle * (side * treadHalf) - up * innerRadius, rounding, side};
        }
        const int a = (along + 1) % 3, b = (along + 2) % 3;
        for (int r = 0; r < count; ++r) {
            const Round& round = rounds[r];
            const float reach = round.radius + boxRound;
            for (const float sa : {1.0f, -1.0f})
                for (const float sb : {1.0f, -1.0f}) {
                    const btVector3 fa = bb.getColumn(a) * sa, fb = bb.getColumn(b) * sb;
                    const btVector3 corner = centre + fa * (extent[a] - boxRound) + fb * (extent[b] - boxRound);
                    btVector3 w = sweep.from.getOrigin() + round.offset - corner;
                    w -= edge * w.dot(edge);
                    const float b2 = 2.0f * w.dot(move), c2 = w.length2() - reach * reach;
                    if (c2 < 0.0f) continue;  // already touching at the start
                    const float disc = b2 * b2 - 4.0f * a2 * c2;
                    if (disc < 0.0f) continue;
                    const float t = (-b2 - std::sqrt(disc)) / (2.0f * a2);
                    if (t < 0.0f || t > 1.0f) continue;
                    const btVector3 n = (w + move * t) / reach;
                    if (n.dot(fa) < 0.0f || n.dot(fb) < 0.0f || n.dot(move) >= 0.0f) continue;
                    // The rim is the wheel's nearest point only below the axle and
                    // toward its own side.
                    if (round.side != 0.0f && (n.dot(up) <= 0.0f || n.dot(axle) * round.side > 0.0f)) continue;
                    fraction = t;
                    normal = n;
                    point = corner + edge * (0.5f * (lo + hi)) + n * boxRound;
                    return true;
                }
        }
    }
    return false;
}

void sweepConvex(Sweep& sweep, const btConvexShape* target, const btTransform& where) {
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btContinuousConvexCollision caster(sweep.wheel, target, &simplex, &epa);
    btConvexCast::CastResult result;
    result.m_fraction = sweep.best;
    result.m_allowedPenetration = 0.0f;
    if (!caster.calcTimeOfImpact(sweep.from, sweep.to, where, where, result)) return;
    if (result.m_fraction >= sweep.best) return;
    if (result.m_normal.length2() <= btScalar(0.0001)) return;
    btVector3 n = result.m_normal.normalized();
    // Normals point from the struck box toward the wheel.
    if (n.dot(sweep.to.getOrigin() - sweep.from.getOrigin()) > 0.0f) n = -n;
    sweep.best = result.m_fraction;
    sweep.found = true;
    sweep.point = result.m_hitPoint;
    sweep.normal = n;
}

struct ChildVisitor : btDbvt::ICollide {
    Sweep& sweep;
    const btCompoundShape& compound;
    const btTransform& where;
    void (*visit)(Sweep&, const btCollisionShape*, const btTransform&);
    ChildVisitor(Sweep& s, const btCompoundShape& c, const btTransform& w,
                 void (*v)(Sweep&, const btCollisionShape*, const btTransform&))
        : sweep(s), compound(c), where(w), visit(v) {}
    void Process(const btDbvtNode* leaf) override {
        const int child = leaf->dataAsInt;
        if (child < 0 || child >= compound.getNumChildShapes()) return;
        visit(sweep, compound.getChildShape(child), where * compound.getChildTransform(child));
    }
};

void sweepShape(Sweep& sweep, const btCollisionShape* shape, const btTransform& where) {
    if (shape->isConvex()) {
        btVector3 lo, hi;
        shape->getAabb(where, lo, hi);
        const float earliest = boundsEntry(sweep, lo, hi);
        if (earliest <= 1.0f) sweep.pending->push_back({earliest, static_cast<const btConvexShape*>(shape), where});
        return;
    }
    if (!shape->isCompound()) return;
    const auto& compound = *static_cast<const btCompoundShape*>(shape);
    const btDbvt* tree = compound.getDynamicAabbTree();
    if (tree && tree->m_root && compound.getNumChildShapes() > 4) {
        // The swept bounds in the compound's frame.
        const btTransform inverse = where.inverse();
        const btVector3 centre = inverse * ((sweep.sweepMin + sweep.sweepMax) * 0.5f);
        const btVector3 half = (sweep.sweepMax - sweep.sweepMin) * 0.5f;
        const btMatrix3x3 basis = inverse.getBasis().absolute();
        const btVector3 extent(basis[0].dot(half), basis[1].dot(half), basis[2].dot(half));
        const btDbvtVolume volume = btDbvtVolume::FromCE(centre, extent);
        ChildVisitor visitor(sweep, compound, where, &sweepShape);
        tree->collideTV(tree->m_root, volume, visitor);
        return;
    }
    for (int i = 0; i < compound.getNumChildShapes(); ++i)
        sweepShape(sweep, compound.getChildShape(i), where * compound.getChildTransform(i));
}

btTransform wheelTransformAt(const WheelCast& cast, float length) {
    btMatrix3x3 basis(cast.rotation[0][0], cast.rotation[1][0], cast.rotation[2][0], cast.rotation[0][1],
                      cast.rotation[1][1], cast.rotation[2][1], cast.rotation[0][2], cast.rotation[1][2],
                      cast.rotation[2][2]);
    return btTransform(basis, toBt(cast.origin + cast.direction * length));
}

}  // namespace

void gatherWheelCandidates(const Physics& physics, const glm::vec3& min, const glm::vec3& max, BodyId exclude,
                           WheelCandidates& candidates) {
    candidates.entries.clear();
    const Physics::Impl* impl = physics.impl();
    if (impl == nullptr) return;
    CandidateCallback callback(*impl, exclude, candidates);
    impl->world->getBroadphase()->aabbTest(toBt(min), toBt(max), callback);
}

bool castWheelCylinder(const Physics& physics, const WheelCandidates& candidates, const WheelCast& cast,
                       float fraction, const CylinderWheelTester& filter, WheelHit& hit) {
    hit = WheelHit{};
    const btCylinderShapeX wheel = makeWheelShape(cast.radius, cast.halfWidth, fraction);
    const float rounding = wheel.getMargin();
    Sweep sweep;
    sweep.wheel = &wheel;
    sweep.radius = cast.radius;
    sweep.halfWidth = cast.halfWidth;
    sweep.from = wheelTransformAt(cast, 0.0f);
    sweep.to = wheelTransformAt(cast, cast.maxLength);
    btVector3 a0, a1, b0, b1;
    wheel.getAabb(sweep.from, a0, a1);
    wheel.getAabb(sweep.to, b0, b1);
    sweep.sweepMin = a0;
    sweep.sweepMin.setMin(b0);
    sweep.sweepMax = a1;
    sweep.sweepMax.setMax(b1);
    sweep.startMin = a0;
    sweep.startMax = a1;
    std::vector<Sweep::Pending>& pending = candidates.pending;
    BodyId struck = kInvalidBodyId;
    for (const WheelCandidates::Entry& e : candidates.entries) {
        if (e.min.x() > sweep.sweepMax.x() || e.max.x() < sweep.sweepMin.x() || e.min.y() > sweep.sweepMax.y() ||
            e.max.y() < sweep.sweepMin.y() || e.min.z() > sweep.sweepMax.z() || e.max.z() < sweep.sweepMin.z())
            continue;
        if (!filter.acceptsBody(physics, cast, e.id)) continue;
        pending.clear();
        sweep.pending = &pending;
        sweepShape(sweep, e.object->getCollisionShape(), e.object->getWorldTransform());
        std::sort(pending.begin(), pending.end(),
                  [](const Sweep::Pending& a, const Sweep::Pending& b) { return a.earliest < b.earliest; });
        const bool before = sweep.found;
        const float bestBefore = sweep.best;
        for (const Sweep::Pending& p : pending) {
            if (p.earliest >= sweep.best) break;
            // A box that cannot come sooner than the best so far is left unswept.
            if (p.shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
                const auto& box = *static_cast<const btBoxShape*>(p.shape);
                float at = 1.0f;
                btVector3 point, normal;
                const FaceCast face = castOnBoxFace(sweep, rounding, box, p.where, at, point, normal);
                if (face == FaceCast::Never) continue;
                const float reach = kReach / std::max(1e-6f, cast.maxLength);
                if (face == FaceCast::Unsure && at - reach >= sweep.best) continue;
                if (face == FaceCast::Exact || castOnWheelEdge(sweep, rounding, box, p.where, at, point, normal)) {
                    if (at < sweep.best) {
                        sweep.best = at;
                        sweep.found = true;
                        sweep.point = point;
                        sweep.normal = normal;
                    }
                    continue;
                }
                if (boxEntry(sweep, box, p.where) >= sweep.best) continue;
            }
            sweepConvex(sweep, p.shape, p.where);
        }
        if (sweep.found && (!before || sweep.best < bestBefore)) struck = e.id;
    }
    if (!sweep.found) return false;
    hit.hit = true;
    hit.length = sweep.best * cast.maxLength;
    hit.point = toGlm(sweep.point);
    hit.normal = toGlm(sweep.normal);
    hit.body = struck;
    return true;
}

namespace {
struct ReferenceCallback : btCollisionWorld::ClosestConvexResultCallback {
    const Physics::Impl& impl;
    BodyId exclude;
    ReferenceCallback(const Physics::Impl& i, BodyId e, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), impl(i), exclude(e) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const uint32_t index = Physics::Impl::slotOf(object);
        if (index >= impl.slots.size() || !impl.slots[index].inUse) return false;
        return impl.idOfSlot(index) != exclude;
    }
};
}  // namespace

bool referenceWheelSweep(const Physics& physics, const WheelCast& cast, float fraction, WheelHit& hit) {
    hit = WheelHit{};
    const Physics::Impl* impl = physics.impl();
    if (impl == nullptr) return false;
    const btCylinderShapeX wheel = makeWheelShape(cast.radius, cast.halfWidth, fraction);
    const btTransform from = wheelTransformAt(cast, 0.0f);
    const btTransform to = wheelTransformAt(cast, cast.maxLength);
    ReferenceCallback callback(*impl, cast.carBody, from.getOrigin(), to.getOrigin());
    impl->world->convexSweepTest(&wheel, from, to, callback, 0.0f);
    if (!callback.hasHit()) return false;
    hit.hit = true;
    hit.length = callback.m_closestHitFraction * cast.maxLength;
    hit.point = toGlm(callback.m_hitPointWorld);
    btVector3 n = callback.m_hitNormalWorld.normalized();
    if (n.dot(to.getOrigin() - from.getOrigin()) > 0.0f) n = -n;
    hit.normal = toGlm(n);
    hit.body = impl->idOfSlot(Physics::Impl::slotOf(callback.m_hitCollisionObject));
    return true;
}

// ---------------------------------------------------------------------------
// Testers
// ---------------------------------------------------------------------------
// The tank's tracks roll through what is far lighter than the tank (bodies,
// animals, loose pieces) instead of standing on it: a road wheel's load pressed
// a body's part into the ground and the ground threw it out at hundreds of
// metres a second.
bool CylinderWheelTester::acceptsBody(const Physics& physics, const WheelCast& cast, BodyId body) const {
    if (body == cast.carBody) return false;
    return physics.motionType(body) != Motion::Dynamic || physics.mass(body) >= 0.1f * physics.mass(cast.carBody);
}

bool CylinderWheelTester::collide(const Physics& physics, const WheelCandidates& candidates, const WheelCast& cast,
                                  WheelHit& hit) {
    return castWheelCylinder(physics, candidates, cast, fraction_, *this, hit);
}

bool VoxelWheelTester::acceptsBody(const Physics& physics, const WheelCast& cast, BodyId body) const {
    if (body == cast.carBody) return false;
    if (physics.motionType(body) != Motion::Dynamic) return true;
    // A tyre rolls through a carcass instead of standing on its boxes: a jeep
    // that climbed onto a cow it had just run over rode it down the road and
    // was thrown over by the next animal. The car body still meets it.
    // Nor does it stand on a person's limb lying on the ground: the wheel's
    // share of the car's weight went into a two-kilogram forearm in one push,
    // pressed it through the ground, and the ground threw it out at over a
    // hundred metres a second (a burning man who fell beside a parked car).
    if (const BodyTag* tag = tagOfKind(physics.userData(body), BodyKind::VoxelObject);
        tag != nullptr && tag->owner != nullptr) {
        const VoxelObject& object = *static_cast<const VoxelObject*>(tag->owner);
        if (object.deadBodyPart || object.ownerPerson != nullptr || object.balancerPart) return false;
    }
    // Loose bodies whose centre lies above the axle are left to the car body.
    const glm::vec3 centre = glm::vec3(cast.worldToCar * glm::vec4(physics.centerOfMassPosition(body), 1.0f));
    return cast.mountHeight > centre.y;
}

void applyVoxelWheelRules(VoxelWheelMemory& memory, int wheel, const glm::vec3& v, const glm::vec3& direction,
                          float minLength, float maxLength, bool hasHit, WheelHit& hit) {
    const size_t s = size_t(wheel) % 8;
    if (!hasHit) {
        memory.lastLength[s] = -1.0f;
        return;
    }
    float length = hit.length;
    const bool steep = hit.normal.y < 0.9f;
    if (steep) hit.normal = glm::normalize(hit.normal + glm::vec3(0.0f, 3.0f, 0.0f));
    if (memory.lastLength[s] < 0.0f) {
        // Landing deep in the travel: reported at three quarters at least.
        memory.stepLatch[s] = length < 0.5f * maxLength;
        if (memory.stepLatch[s]) length = std::max(0.75f * maxLength, length);
    } else {
        const float a = std::max(-v.y, 0.0f) * (1.0f / 60.0f) / std::max(-direction.y, 0.5f);
        const bool newStep = steep || (memory.lastLength[s] - length > a + 0.05f);
        memory.stepLatch[s] = memory.stepLatch[s] || newStep;
        const float limit = memory.lastLength[s] - a - 0.04f;
        if (length >= limit) {
            memory.stepLatch[s] = steep && memory.stepLatch[s];
        } else if (memory.stepLatch[s]) {
            length = limit;
        }
    }
    if (memory.stepLatch[s]) length = std::max(minLength + 0.012f, length);
    memory.lastLength[s] = length;
    hit.length = length;
}

bool VoxelWheelTester::collide(const Physics& physics, const WheelCandidates& candidates, const WheelCast& cast,
                               WheelHit& hit) {
    const bool found = castWheelCylinder(physics, candidates, cast, fraction(), *this, hit);
    hit.castLength = found ? hit.length : -1.0f;
    applyVoxelWheelRules(memory, cast.wheel, cast.originVelocity, cast.direction, cast.minLength, cast.maxLength,
                         found, hit);
    return found;
}

// ---------------------------------------------------------------------------
// The wrapper's vehicle calls
// ---------------------------------------------------------------------------
namespace {
VehicleSystem& systemOf(Physics::Impl& impl) {
    if (!impl.vehicles) impl.vehicles.reset(new VehicleSystem());
    return *impl.vehicles;
}
const VehicleSlot* findSlot(const Physics::Impl* impl, VehicleId id) {
    if (impl == nullptr || !impl->vehicles) return nullptr;
    return impl->vehicles->find(id);
}
}  // namespace

VehicleId Physics::addVehicle(BodyId body, const VehicleSpec& spec, std::unique_ptr<WheelTester> tester) {
    if (!impl_ || !tester || spec.wheels.empty()) return kInvalidVehicleId;
    BodySlot* bodySlot = impl_->find(body);
    if (bodySlot == nullptr || bodySlot->motionType != Motion::Dynamic) return kInvalidVehicleId;
    VehicleSystem& system = systemOf(*impl_);
    uint32_t index;
    if (!system.freeSlots.empty()) {
        index = system.freeSlots.back();
        system.freeSlots.pop_back();
    } else {
        if (system.slots.size() >= kVehicleSlotMask) return kInvalidVehicleId;
        index = uint32_t(system.slots.size());
        system.slots.emplace_back();
    }
    VehicleSlot& s = system.slots[index];
    s.inUse = true;
    s.body = body;
    s.spec = spec;
    s.tester = std::move(tester);
    s.combine = nullptr;
    s.input = DriverInput{};
    s.lastInput = s.input;
    s.wheels.assign(spec.wheels.size(), WheelState{});
    for (size_t i = 0; i < spec.wheels.size(); ++i) s.wheels[i].suspensionLength = spec.wheels[i].suspensionMaxLength;
    s.engine = EngineState{};
    s.engine.rpm = spec.engine.minRpm;
    s.switchTimer = s.latencyTimer = s.leanTarget = 0.0f;
    ++system.live;
    return index | (s.sequence << kVehicleSlotBits);
}

void Physics::removeVehicle(VehicleId id) {
    if (!impl_ || !impl_->vehicles) return;
    VehicleSystem& system = *impl_->vehicles;
    VehicleSlot* s = system.find(id);
    if (s == nullptr) return;
    s->inUse = false;
    s->tester.reset();
    s->combine = nullptr;
    s->wheels.clear();
    s->body = kInvalidBodyId;
    s->sequence = (s->sequence + 1) & ((1u << (32 - kVehicleSlotBits)) - 1u);
    system.freeSlots.push_back(id & kVehicleSlotMask);
    --system.live;
}

void removeVehiclesOfBody(Physics& physics, BodyId body) {
    Physics::Impl* impl = physics.impl();
    if (impl == nullptr || !impl->vehicles || impl->vehicles->live == 0) return;
    VehicleSystem& system = *impl->vehicles;
    for (uint32_t i = 0; i < system.slots.size(); ++i)
        if (system.slots[i].inUse && system.slots[i].body == body)
            physics.removeVehicle(i | (system.slots[i].sequence << kVehicleSlotBits));
}

bool Physics::isVehicleValid(VehicleId id) const { return findSlot(impl_.get(), id) != nullptr; }
int Physics::vehicleCount() const { return impl_ && impl_->vehicles ? impl_->vehicles->live : 0; }

void Physics::setDriverInput(VehicleId id, const DriverInput& input) {
    VehicleSlot* s = const_cast<VehicleSlot*>(findSlot(impl_.get(), id));
    if (s == nullptr) return;
    s->input.forward = std::clamp(input.forward, -1.0f, 1.0f);
    s->input.right = std::clamp(input.right, -1.0f, 1.0f);
    s->input.brake = std::clamp(input.brake, 0.0f, 1.0f);
    s->input.handBrake = std::clamp(input.handBrake, 0.0f, 1.0f);
}

DriverInput Physics::driverInput(VehicleId id) const {
    const VehicleSlot* s = findSlot(impl_.get(), id);
    return s ? s->input : DriverInput{};
}

int Physics::vehicleWheelCount(VehicleId id) const {
    const VehicleSlot* s = findSlot(impl_.get(), id);
    return s ? int(s->wheels.size()) : 0;
}

WheelState Physics::wheelState(VehicleId id, int wheel) const {
    const VehicleSlot* s = findSlot(impl_.get(), id);
    if (s == nullptr || wheel < 0 || wheel >= int(s->wheels.size())) return WheelState{};
    return s->wheels[size_t(wheel)];
}

EngineState Physics::engineState(VehicleId id) const {
    const VehicleSlot* s = findSlot(impl_.get(), id);
    return s ? s->engine : EngineState{};
}

void Physics::setFrictionCombine(VehicleId id, FrictionCombine combine) {
    VehicleSlot* s = const_cast<VehicleSlot*>(findSlot(impl_.get(), id));
    if (s != nullptr) s->combine = std::move(combine);
}

WheelTester* Physics::wheelTester(VehicleId id) const {
    const VehicleSlot* s = findSlot(impl_.get(), id);
    return s ? s->tester.get() : nullptr;
}

BodyId Physics::vehicleBody(VehicleId id) const {
    const VehicleSlot* s = findSlot(impl_.get(), id);
    return s ? s->body : kInvalidBodyId;
}

// ---------------------------------------------------------------------------
// The step
// ---------------------------------------------------------------------------
namespace {

// The body's velocities and inverse mass, worked on through one vehicle's solve.
struct BodyMotion {
    btRigidBody* body;
    btVector3 com;
    btVector3 v, w;
    float inverseMass;
    btMatrix3x3 inverseInertia;

    btVector3 velocityAt(const btVector3& p) const { return v + w.cross(p - com); }
    float inverseMassAlong(const btVector3& p, const btVector3& axis) const {
        const btVector3 rxn = (p - com).cross(axis);
        return inverseMass + rxn.dot(inverseInertia * rxn);
    }
    void apply(const btVector3& p, const btVector3& impulse) {
        v += impulse * inverseMass;
        w += inverseInertia * (p - com).cross(impulse);
    }
};

struct WheelWork {
    bool contact = false;
    btVector3 point, normal, forward, side;
    float load = 0.0f;  // N s of the suspension this step
    float longitudinalMu = 1.2f, lateralMu = 1.2f;
    float driveImpulse = 0.0f;   // pushed along forward
    float brakeImpulse = 0.0f;   // most the brakes hold
    float longitudinal = 0.0f, lateral = 0.0f;  // accumulated
    float massLong = 0.0f, massLat = 0.0f;
    float groundLength = 0.0f;  // where the ground really stops the wheel
    btRigidBody* ground = nullptr;
    bool locked = false;
};

float gearRatio(const VehicleSlot& s) {
    const GearboxSpec& g = s.spec.gearbox;
    if (s.engine.gear < 0) return g.reverseRatio;
    if (g.gearRatios.empty()) return 1.0f;
    const int i = std::clamp(s.engine.gear, 1, int(g.gearRatios.size())) - 1;
    return g.gearRatios[size_t(i)];
}

void stepVehicle(Physics& physics, Physics::Impl& impl, VehicleSystem& system, VehicleSlot& s, float dt) {
    BodySlot* bodySlot = impl.find(s.body);
    if (bodySlot == nullptr || !bodySlot->body) return;
    btRigidBody& body = *bodySlot->body;
    if (bodySlot->motionType != Motion::Dynamic) return;
    const bool inputChanged = s.input.forward != s.lastInput.forward || s.input.right != s.lastInput.right ||
                              s.input.brake != s.lastInput.brake || s.input.handBrake != s.lastInput.handBrake;
    const bool driving = s.input.forward != 0.0f;
    if ((inputChanged || driving) && !body.isActive()) body.activate(true);
    s.lastInput = s.input;
    if (!body.isActive()) return;

    const btTransform origin = impl.originTransform(*bodySlot);
    const glm::mat4 toWorld = glm::mat4(glm::mat3_cast(toGlm(origin.getRotation())));
    const glm::mat3 R = glm::mat3(toWorld);
    const glm::vec3 O = toGlm(origin.getOrigin());
    glm::mat4 carToWorld = toWorld;
    carToWorld[3] = glm::vec4(O, 1.0f);
    const glm::mat4 worldToCar = glm::inverse(carToWorld);

    BodyMotion m{&body,
                 body.getCenterOfMassPosition(),
                 body.getLinearVelocity(),
                 body.getAngularVelocity(),
                 float(body.getInvMass()),
                 body.getInvInertiaTensorWorld()};
    // Solve on the velocity the body will have after gravity, so what holds it
    // still holds against gravity too.
    const btVector3 gravityStep = body.getGravity() * dt;
    m.v += gravityStep;

    // One broad-phase query for every wheel.
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const WheelSpec& w : s.spec.wheels) {
        const glm::vec3 a = O + R * w.position;
        const glm::vec3 b = a + R * (w.suspensionDirection * w.suspensionMaxLength);
        const float reach = std::max(w.radius, 0.5f * w.width) + 0.05f;
        lo = glm::min(lo, glm::min(a, b) - glm::vec3(reach));
        hi = glm::max(hi, glm::max(a, b) + glm::vec3(reach));
    }
    gatherWheelCandidates(physics, lo, hi, s.body, system.candidates);

    const size_t n = s.spec.wheels.size();
    WheelWork work[16];
    const size_t count = std::min<size_t>(n, 16);

    // Steering, casts and suspension.
    for (size_t i = 0; i < count; ++i) {
        const WheelSpec& w = s.spec.wheels[i];
        WheelState& state = s.wheels[i];
        WheelWork& ww = work[i];
        state.steerAngle = -s.input.right * w.maxSteerAngle;
        const glm::mat3 steer = glm::mat3(glm::rotate(glm::mat4(1.0f), state.steerAngle, w.steeringAxis));
        WheelCast cast;
        cast.carBody = s.body;
        cast.wheel = int(i);
        cast.origin = O + R * w.position;
        cast.direction = glm::normalize(R * w.suspensionDirection);
        cast.rotation = R * steer;
        cast.radius = w.radius;
        cast.halfWidth = 0.5f * w.width;
        cast.maxLength = w.suspensionMaxLength;
        cast.minLength = w.suspensionMinLength;
        cast.mountHeight = w.position.y;
        cast.worldToCar = worldToCar;
        cast.originVelocity = toGlm(m.velocityAt(toBt(cast.origin)) - gravityStep);
        WheelHit hit;
        const bool found = s.tester->collide(physics, system.candidates, cast, hit);
        ww.groundLength = found && hit.castLength >= 0.0f ? std::min(hit.length, hit.castLength) : hit.length;
        state.contact = found;
        state.suspensionImpulse = 0.0f;
        if (!found) {
            state.suspensionLength = w.suspensionMaxLength;
            state.contactBody = kInvalidBodyId;
        } else {
            state.suspensionLength = std::clamp(hit.length, 0.0f, w.suspensionMaxLength);
            state.point = hit.point;
            state.normal = hit.normal;
            state.contactBody = hit.body;
        }
        const glm::vec3 centre = cast.origin + cast.direction * state.suspensionLength;
        glm::mat4 t(cast.rotation);
        t[3] = glm::vec4(centre, 1.0f);
        state.transform = t * glm::rotate(glm::mat4(1.0f), state.rotationAngle, glm::vec3(1.0f, 0.0f, 0.0f));
        ww.contact = found;
        if (!found) continue;
        ww.point = toBt(hit.point);
        ww.normal = toBt(hit.normal);
        if (const BodySlot* g = impl.find(hit.body); g != nullptr && g->motionType == Motion::Dynamic)
            ww.ground = g->body.get();
        // Tyre axes on the contact plane.
        const btVector3 axle = toBt(cast.rotation[0]);
        btVector3 fwd = axle.cross(ww.normal);  // +x left × up = forward
        if (fwd.length2() < 1e-6f) fwd = toBt(cast.rotation[2]);
        ww.forward = fwd.normalized();
        ww.side = ww.normal.cross(ww.forward).normalized();
    }

    // Anti-roll bars: the shorter (more compressed) side of an axle pushes more,
    // the longer side less.
    float antiRoll[16] = {};
    for (const AntiRollBar& bar : s.spec.antiRollBars) {
        if (bar.leftWheel < 0 || bar.rightWheel < 0 || size_t(bar.leftWheel) >= count ||
            size_t(bar.rightWheel) >= count)
            continue;
        if (!work[bar.leftWheel].contact || !work[bar.rightWheel].contact) continue;
        const float ds = s.wheels[size_t(bar.leftWheel)].suspensionLength - s.wheels[size_t(bar.rightWheel)].suspensionLength;
        antiRoll[bar.leftWheel] -= bar.stiffness * ds * dt;
        antiRoll[bar.rightWheel] += bar.stiffness * ds * dt;
    }

    // Suspension: a soft row along the suspension at the contact; no force at
    // full droop, a hard stop at the minimum length.
    for (size_t i = 0; i < count; ++i) {
        WheelWork& ww = work[i];
        if (!ww.contact) continue;
        const WheelSpec& w = s.spec.wheels[i];
        WheelState& state = s.wheels[i];
        const btVector3 axis = -toBt(R * glm::normalize(w.suspensionDirection));
        const float invMass = m.inverseMassAlong(ww.point, axis);
        if (!(invMass > 0.0f)) continue;
        const float effectiveMass = 1.0f / invMass;
        // The spring works along its travel, but the ground can only push along
        // its normal (a raked fork's tube takes the rest), and the travel changes
        // only with the speed along that normal: a motorbike rolling on level
        // ground neither lifts its front nor is held back by its own fork.
        // An upright strut keeps the push along its own travel on level ground.
        // On a car or a tank it pushes along the normal too while the tyre rolls
        // over a step's rounded edge, so the push no longer throws the body up
        // off the edge it climbs; against a steep face (a kerb's riser) it keeps
        // to its travel and mounts it, where the normal would hold the car back.
        const float tilt = float(ww.normal.dot(axis));
        const bool onEdge = !s.spec.lean.enabled && tilt < kLevelCos && tilt > kSteepFaceCos;
        const bool raked = std::fabs(glm::normalize(w.suspensionDirection).y) < 0.999f || onEdge;
        const btVector3 push = raked ? ww.normal / std::max(float(ww.normal.dot(axis)), 0.5f) : axis;
        const btVector3 rxp = (ww.point - m.com).cross(push);
        const float invMassPush =
            raked ? m.inverseMass * float(push.length2()) + float(rxp.dot(m.inverseInertia * rxp)) : invMass;
        if (!(invMassPush > 0.0f)) continue;
        const float omega = 2.0f * 3.14159265f * w.suspensionFrequency;
        const float k = effectiveMass * omega * omega;
        const float c = 2.0f * effectiveMass * w.suspensionDamping * omega;
        const float C = state.suspensionLength - w.suspensionMaxLength;  // below 0 when compressed
        const float groundSpeed = ww.ground ? ww.ground->getVelocityInLocalPoint(ww.point - ww.ground->getCenterOfMassPosition()).dot(push) : 0.0f;
        float jv = m.velocityAt(ww.point).dot(push) - groundSpeed;
        const float denom = c + dt * k;
        float lambda = 0.0f;
        if (denom > 0.0f) {
            const float gamma = 1.0f / (dt * denom);
            const float bias = C * k / denom;
            lambda = -(jv + bias) / (invMassPush + gamma);
        }
        lambda = std::max(0.0f, lambda + antiRoll[i]);
        m.apply(ww.point, push * lambda);
        float stop = 0.0f;
        if (state.suspensionLength < w.suspensionMinLength) {
            jv = m.velocityAt(ww.point).dot(push) - groundSpeed;
            const float error = w.suspensionMinLength - state.suspensionLength;
            stop = std::max(0.0f, -(jv - 0.2f * error / dt) / invMassPush);
            m.apply(ww.point, push * stop);
        }
        // A wheel held over a step that really sits at its stop: the step takes
        // the speed into it, without pushing the body out. Not while a car's
        // push follows the ground's normal over an edge: that normal leans into
        // the step, and the stop would take the speed the car climbs it with (a
        // car stood still at a broken wall's rubble).
        if (!onEdge && ww.groundLength < w.suspensionMinLength && state.suspensionLength >= w.suspensionMinLength) {
            jv = m.velocityAt(ww.point).dot(push) - groundSpeed;
            const float held = std::max(0.0f, -jv / invMassPush);
            m.apply(ww.point, push * held);
            stop += held;
        }
        // The tyre's grip goes with the ground's push along its normal.
        ww.load = raked ? (lambda + stop) * float(push.length()) : lambda + stop;
        state.suspensionImpulse = ww.load;
        if (ww.ground) {
            ww.ground->activate(true);
            ww.ground->applyImpulse(-push * (lambda + stop), ww.point - ww.ground->getCenterOfMassPosition());
        }
    }

    // Drivetrain.
    const glm::vec3 forwardWorld = R * s.spec.forward;
    const float speed = glm::dot(toGlm(m.v - gravityStep), forwardWorld);
    EngineState& engine = s.engine;
    const GearboxSpec& box = s.spec.gearbox;
    if (s.switchTimer > 0.0f) s.switchTimer = std::max(0.0f, s.switchTimer - dt);
    if (s.latencyTimer > 0.0f) s.latencyTimer = std::max(0.0f, s.latencyTimer - dt);
    // Driven wheels' mean rolling speed.
    float wheelOmega = 0.0f;
    int driven = 0;
    for (const DifferentialSpec& d : s.spec.differentials)
        for (int idx : {d.leftWheel, d.rightWheel})
            if (idx >= 0 && size_t(idx) < count) {
                const WheelSpec& w = s.spec.wheels[size_t(idx)];
                wheelOmega += speed / std::max(w.radius, 0.01f);
                ++driven;
            }
    if (driven > 0) wheelOmega /= float(driven);
    const float diffRatio = s.spec.differentials.empty() ? 1.0f : s.spec.differentials[0].ratio;
    if (s.input.forward > 0.0f && engine.gear < 0 && speed > -1.0f) engine.gear = 1;
    if (s.input.forward < 0.0f && engine.gear > 0 && speed < 1.0f) engine.gear = -1;
    engine.rpm = std::clamp(std::fabs(wheelOmega * gearRatio(s) * diffRatio) * 60.0f / (2.0f * 3.14159265f),
                            s.spec.engine.minRpm, s.spec.engine.maxRpm);
    if (engine.gear > 0 && s.switchTimer <= 0.0f && s.latencyTimer <= 0.0f) {
        const int top = int(box.gearRatios.size());
        if (engine.rpm > box.shiftUpRpm && engine.gear < top && s.input.forward > 0.0f) {
            ++engine.gear;
            s.switchTimer = box.switchTime;
            s.latencyTimer = box.switchTime + box.switchLatency;
        } else if (engine.rpm < box.shiftDownRpm && engine.gear > 1) {
            --engine.gear;
            s.switchTimer = box.switchTime;
            s.latencyTimer = box.switchTime + box.switchLatency;
        }
    }
    engine.clutch = s.switchTimer > 0.0f ? 0.0f : 1.0f;
    const float throttle = std::fabs(s.input.forward);
    // What the engine gives at this throttle, less what its own spin costs; off
    // the throttle the coasting drag below stands for the engine's braking.
    const float spinLoss = s.spec.engine.inertia * s.spec.engine.angularDamping * engine.rpm * (2.0f * 3.14159265f / 60.0f);
    const float engineTorque =
        (engine.rpm >= s.spec.engine.maxRpm ? 0.0f : std::max(0.0f, throttle * s.spec.engine.maxTorque - spinLoss)) *
        engine.clutch;
    for (const DifferentialSpec& d : s.spec.differentials) {
        // The gear's sign only says which way the tyre pushes (applied at the push).
        const float axleTorque = engineTorque * std::fabs(gearRatio(s)) * d.ratio * d.engineTorqueRatio;
        // A differential with one wheel (the motorbike's rear) gives it the whole axle.
        const bool hasLeft = d.leftWheel >= 0 && size_t(d.leftWheel) < count;
        const bool hasRight = d.rightWheel >= 0 && size_t(d.rightWheel) < count;
        const float leftShare = !hasRight ? 1.0f : !hasLeft ? 0.0f : d.leftRightSplit;
        const std::pair<int, float> sides[2] = {{d.leftWheel, leftShare}, {d.rightWheel, 1.0f - leftShare}};
        for (const auto& [idx, share] : sides) {
            if (idx < 0 || size_t(idx) >= count) continue;
            // A wheel off the ground pushes nothing; a limited slip passes its share on below.
            work[idx].driveImpulse += axleTorque * share / std::max(s.spec.wheels[size_t(idx)].radius, 0.01f) * dt;
        }
    }
    for (size_t i = 0; i < count; ++i) {
        const WheelSpec& w = s.spec.wheels[i];
        WheelWork& ww = work[i];
        const float torque = s.input.brake * w.maxBrakeTorque + s.input.handBrake * w.maxHandBrakeTorque;
        // A little rolling resistance and engine drag when nothing pushes.
        const float drag = (throttle == 0.0f) ? 0.02f * w.maxBrakeTorque : 0.0f;
        ww.brakeImpulse = (torque + drag) / std::max(w.radius, 0.01f) * dt;
        ww.locked = s.input.handBrake > 0.0f && w.maxHandBrakeTorque > 0.0f;
    }

    // Tyres, all wheels together.
    for (size_t i = 0; i < count; ++i) {
        WheelWork& ww = work[i];
        if (!ww.contact) continue;
        float fL = 1.2f, fS = 1.2f;
        const float bodyFriction = ww.ground ? float(ww.ground->getFriction()) : 0.6f;
        float groundFriction = bodyFriction;
        if (const BodySlot* g = impl.find(s.wheels[i].contactBody)) groundFriction = float(g->body->getFriction());
        if (s.combine) {
            s.combine(int(i), groundFriction, fL, fS);
        } else {
            fL = std::sqrt(groundFriction * fL);
            fS = std::sqrt(groundFriction * fS);
        }
        ww.longitudinalMu = fL;
        ww.lateralMu = fS;
        const float il = m.inverseMassAlong(ww.point, ww.forward);
        const float is = m.inverseMassAlong(ww.point, ww.side);
        ww.massLong = il > 0.0f ? 1.0f / il : 0.0f;
        ww.massLat = is > 0.0f ? 1.0f / is : 0.0f;
    }
    const auto grip = [&](int idx) {
        const WheelWork& ww = work[size_t(idx)];
        return ww.contact && ww.load > 0.0f ? ww.longitudinalMu * ww.load : 0.0f;
    };
    for (const DifferentialSpec& d : s.spec.differentials) {
        if (d.limitedSlipRatio <= 1.0f || d.leftWheel < 0 || d.rightWheel < 0 || size_t(d.leftWheel) >= count ||
            size_t(d.rightWheel) >= count || d.leftWheel == d.rightWheel)
            continue;
        limitSlip(work[size_t(d.leftWheel)].driveImpulse, work[size_t(d.rightWheel)].driveImpulse, grip(d.leftWheel),
                  grip(d.rightWheel));
    }
    for (size_t i = 0; i < count; ++i)
        if (!work[i].contact) work[i].driveImpulse = 0.0f;
    for (int iteration = 0; iteration < kTyreIterations; ++iteration) {
        for (size_t i = 0; i < count; ++i) {
            WheelWork& ww = work[i];
            if (!ww.contact || ww.load <= 0.0f) continue;
            const btVector3 groundVelocity =
                ww.ground ? ww.ground->getVelocityInLocalPoint(ww.point - ww.ground->getCenterOfMassPosition())
                          : btVector3(0, 0, 0);
            const btVector3 rel = m.velocityAt(ww.point) - groundVelocity;
            // Forward: the drive pushes (once), the brakes hold up to their torque.
            const float maxLong = ww.longitudinalMu * ww.load;
            if (iteration == 0 && ww.driveImpulse != 0.0f) {
                const float push = std::min(ww.driveImpulse, maxLong) * (engine.gear < 0 ? -1.0f : 1.0f);
                m.apply(ww.point, ww.forward * push);
                if (ww.ground) ww.ground->applyImpulse(-ww.forward * push, ww.point - ww.ground->getCenterOfMassPosition());
            }
            const float limit = std::min(ww.brakeImpulse, maxLong);
            const float vl = rel.dot(ww.forward);
            const float held = std::clamp(ww.longitudinal - vl * ww.massLong, -limit, limit);
            const float dl = held - ww.longitudinal;
            ww.longitudinal = held;
            m.apply(ww.point, ww.forward * dl);
            if (ww.ground) ww.ground->applyImpulse(-ww.forward * dl, ww.point - ww.ground->getCenterOfMassPosition());
            // Sideways: grip up to the friction.
            const float vs = (m.velocityAt(ww.point) - groundVelocity).dot(ww.side);
            const float maxLat = ww.lateralMu * ww.load;
            const float lateral = std::clamp(ww.lateral - vs * ww.massLat, -maxLat, maxLat);
            const float ds = lateral - ww.lateral;
            ww.lateral = lateral;
            m.apply(ww.point, ww.side * ds);
            if (ww.ground) ww.ground->applyImpulse(-ww.side * ds, ww.point - ww.ground->getCenterOfMassPosition());
        }
    }

    // Lean (motorcycles) and the pitch/roll limit.
    const btVector3 upWorld = toBt(R * s.spec.up);
    const btVector3 fwdWorld = toBt(forwardWorld);
    if (s.spec.lean.enabled) {
        const LeanSpec& lean = s.spec.lean;
        // The lean a turn at this speed asks for: tan = v² κ / g.
        float wheelbase = 1.0f;
        float steer = 0.0f;
        if (n >= 2) {
            wheelbase = std::max(0.1f, std::fabs(s.spec.wheels[0].position.z - s.spec.wheels[1].position.z));
            steer = s.wheels[0].steerAngle;
        }
        const float curvature = std::tan(steer) / wheelbase;  // positive: turning left
        const float v = std::max(0.0f, speed);
        // Leaning into a left turn rolls the top toward +x (left).
        float target = std::atan(v * v * curvature / 9.81f);
        target = std::clamp(target, -lean.maxLeanAngle, lean.maxLeanAngle);
        s.leanTarget = lean.smoothingFactor * s.leanTarget + (1.0f - lean.smoothingFactor) * target;
        // Current lean about the forward axis: positive when up tilts toward car +x.
        const btVector3 leftWorld = toBt(R[0]);
        const btVector3 worldUp(0, 1, 0);
        btVector3 flatLeft = worldUp.cross(fwdWorld);  // +x left in the level frame
        if (flatLeft.length2() > 1e-6f) {
            flatLeft.normalize();
            const float current = std::atan2(upWorld.dot(flatLeft), upWorld.dot(worldUp));
            (void)leftWorld;
            const float rate = -m.w.dot(fwdWorld);  // turning about forward tilts up toward -left
            const float torque = lean.springConstant * (s.leanTarget - current) - lean.springDamping * rate;
            // A positive torque about forward tilts up toward -x: push the other way.
            const btVector3 impulse = -fwdWorld * (torque * dt);
            m.w += m.inverseInertia * impulse;
        }
    }
    if (s.spec.maxPitchRollAngle < 3.1f) {
        const btVector3 worldUp(0, 1, 0);
        const float cosTilt = std::clamp(float(upWorld.dot(worldUp)), -1.0f, 1.0f);
        const float tilt = std::acos(cosTilt);
        if (tilt > s.spec.maxPitchRollAngle) {
            btVector3 axis = upWorld.cross(worldUp);
            if (axis.length2() > 1e-8f) {
                axis.normalize();
                // The angular speed toward more tilt goes; a gentle pull back.
                const float toward = m.w.dot(-axis);
                if (toward > 0.0f) m.w += axis * toward;
                m.w += axis * (0.2f * (tilt - s.spec.maxPitchRollAngle) / dt);
            }
        }
    }

    // Wheel spin for the read-outs.
    for (size_t i = 0; i < count; ++i) {
        WheelState& state = s.wheels[i];
        const WheelSpec& w = s.spec.wheels[i];
        if (work[i].contact) {
            const float vl = (m.velocityAt(work[i].point) - gravityStep).dot(work[i].forward);
            state.angularVelocity = work[i].locked && std::fabs(vl) < 0.5f ? 0.0f : vl / std::max(w.radius, 0.01f);
        } else {
            state.angularVelocity *= std::max(0.0f, 1.0f - 0.2f * dt);
        }
        state.rotationAngle = std::fmod(state.rotationAngle + state.angularVelocity * dt, 6.2831853f);
    }

    body.setLinearVelocity(m.v - gravityStep);
    body.setAngularVelocity(m.w);
}

}  // namespace

void limitSlip(float& left, float& right, float capLeft, float capRight) {
    const float spareLeft = std::max(capLeft - left, 0.0f), spareRight = std::max(capRight - right, 0.0f);
    const float overLeft = std::max(left - capLeft, 0.0f), overRight = std::max(right - capRight, 0.0f);
    left = std::min(left, capLeft) + std::min(overRight, spareLeft);
    right = std::min(right, capRight) + std::min(overLeft, spareRight);
}

void stepVehicles(Physics& physics, float dt) {
    Physics::Impl* impl = physics.impl();
    if (impl == nullptr || !impl->vehicles || impl->vehicles->live == 0) return;
    VehicleSystem& system = *impl->vehicles;
    for (VehicleSlot& s : system.slots)
        if (s.inUse) stepVehicle(physics, *impl, system, s, dt);
}
