// Box against box: the wrapper's algorithm must leave exactly the manifolds the
// library's own algorithm leaves wherever the solver can see them: the same
// points, normals, depths and kept impulses, in the same order, pose after pose
// around the touching distance and step after step in heaps of boxes with
// kinematic boxes pushing through and turning dynamic; and the face-axis test
// that spares most pairs the library's test answers as its sums written out do.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "physics_test_util.h"
#include "world/PhysicsBoxPairs.h"
#include "world/PhysicsDigest.h"
#include "world/PhysicsInternal.h"

namespace {

struct Rng {
    uint32_t state;
    float next() {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    }
    float range(float lo, float hi) { return lo + (hi - lo) * next(); }
    glm::quat rotation() { return glm::normalize(glm::quat(glm::vec3(range(0, 6.3f), range(0, 6.3f), range(0, 6.3f)))); }
};

bool unseenBySolver(const btPersistentManifold& m) {
    return m.getBody0()->isStaticOrKinematicObject() && m.getBody1()->isStaticOrKinematicObject();
}

template <class T>
void mix(uint64_t& h, const T& value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
}

// Every manifold in the dispatcher's order: its bodies and, unless no solver
// ever reads it (both bodies static or kinematic), every point bit for bit.
uint64_t manifoldDigest(const Physics& physics) {
    const btCollisionDispatcher& dispatcher = physics.impl()->dispatcher;
    uint64_t h = 1469598103934665603ull;
    mix(h, dispatcher.getNumManifolds());
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold& m = *dispatcher.getManifoldByIndexInternal(i);
        mix(h, m.getBody0()->getUserIndex());
        mix(h, m.getBody1()->getUserIndex());
        if (unseenBySolver(m)) continue;
        mix(h, m.getNumContacts());
        for (int c = 0; c < m.getNumContacts(); ++c) {
            const btManifoldPoint& p = m.getContactPoint(c);
            for (int k = 0; k < 3; ++k) {
                mix(h, p.m_localPointA[k]);
                mix(h, p.m_localPointB[k]);
                mix(h, p.m_positionWorldOnA[k]);
                mix(h, p.m_positionWorldOnB[k]);
                mix(h, p.m_normalWorldOnB[k]);
            }
            mix(h, p.m_distance1);
            mix(h, p.m_appliedImpulse);
            mix(h, p.m_appliedImpulseLateral1);
            mix(h, p.m_appliedImpulseLateral2);
            mix(h, p.m_combinedFriction);
            mix(h, p.m_combinedRestitution);
            mix(h, p.m_lifeTime);
            mix(h, p.m_partId0);
            mix(h, p.m_partId1);
            mix(h, p.m_index0);
            mix(h, p.m_index1);
        }
    }
    return h;
}

int pointsHeld(const Physics& physics, bool unseen) {
    const btCollisionDispatcher& dispatcher = physics.impl()->dispatcher;
    int points = 0;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold& m = *dispatcher.getManifoldByIndexInternal(i);
        if (unseenBySolver(m) == unseen) points += m.getNumContacts();
    }
    return points;
}

// Two worlds, the wrapper's and the library's, with the same bodies. The
// library's world also runs the library's near callback: its pairs carry no
// mark, so its islands ask the manifolds for their points.
struct Twin {
    Physics ours, library;
    Twin() {
        EXPECT_TRUE(ours.init());
        EXPECT_TRUE(library.init());
        useLibraryBoxPairs(library.impl()->dispatcher, library.impl()->collisionConfig);
        library.impl()->dispatcher.setNearCallback(&btCollisionDispatcher::defaultNearCallback);
    }
    template <class F>
    void both(F f) {
        f(ours);
        f(library);
    }
};

void detect(Physics& physics) { physics.impl()->world->performDiscreteCollisionDetection(); }

struct PairShape {
    std::string name;
    glm::vec3 halfA, halfB;
    bool staticA;  // A a static map box, else both dynamic
};

// Pose after pose around the distance where two boxes start touching, coming
// from overlap so that the manifold holds points when the boxes part: the
// manifolds must match at every pose, held points and their refresh included.
TEST(PhysicsBoxPairs, ManifoldsMatchTheLibraryAroundTheTouchingDistance) {
    const std::vector<PairShape> shapes = {
        {"two debris chunks", glm::vec3(0.05f, 0.04f, 0.06f), glm::vec3(0.03f, 0.05f, 0.02f), false},
        {"a chunk on a map slab", glm::vec3(4.0f, 0.2f, 3.0f), glm::vec3(0.04f, 0.06f, 0.05f), true},
        {"a casing against a limb", glm::vec3(0.06f, 0.2f, 0.06f), glm::vec3(0.006f, 0.006f, 0.015f), false},
        {"two cubes", glm::vec3(0.3f), glm::vec3(0.3f), false},
        {"a thin plate and a rod", glm::vec3(0.5f, 0.01f, 0.5f), glm::vec3(0.01f, 0.01f, 0.4f), false},
    };
    // Fractions of the touching distance: deep, shallow, at it, just past it,
    // within the contact breaking threshold and well beyond.
    const std::vector<double> probes = {0.5, 0.9, 0.999, 1.0 - 1e-5, 1.0 - 1e-6, 1.0, 1.0 + 1e-7, 1.0 + 1e-6,
                                        1.0 + 1e-5, 1.0 + 1e-4, 1.0 + 1e-3, 1.0 + 1e-2, 1.05, 1.2, 1.02, 0.95};
    int clearlyApartHolding = 0, clearlyApartEmpty = 0, apartButTested = 0, touching = 0;
    for (const PairShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Rng rng{17u};
        // One pair at a time in each world; removing the bodies drops the pair.
        Twin twin;
        Physics probe;
        ASSERT_TRUE(probe.init());
        useLibraryBoxPairs(probe.impl()->dispatcher, probe.impl()->collisionConfig);
        for (int trial = 0; trial < 40; ++trial) {
            SCOPED_TRACE("trial " + std::to_string(trial));
            const glm::vec3 atA(rng.range(-50.0f, 50.0f), rng.range(0.0f, 5.0f), rng.range(-50.0f, 50.0f));
            // Flat slabs stay level as map boxes are; the rest turn any way.
            const glm::quat turnA = shape.staticA ? glm::quat(1, 0, 0, 0) : rng.rotation();
            const glm::quat turnB = rng.rotation();
            const glm::vec3 dir = glm::normalize(glm::vec3(rng.range(-1, 1), shape.staticA ? rng.range(0.5f, 1.0f)
                                                                                          : rng.range(-1, 1),
                                                           rng.range(-1, 1)));
            BodyId a = kInvalidBodyId, b = kInvalidBodyId;
            twin.both([&](Physics& p) {
                a = shape.staticA ? addStaticBox(p, shape.halfA, atA, Layers::NON_MOVING, turnA)
                                  : addDynamicBox(p, shape.halfA, atA, Layers::DEBRIS);
                if (!shape.staticA) p.setPositionAndRotation(a, atA, turnA);
                b = addDynamicBox(p, shape.halfB, atA, Layers::DEBRIS);
            });
            auto place = [&](Physics& p, double t) {
                p.setPositionAndRotation(b, atA + float(t) * dir, turnB);
                detect(p);
            };
            // The touching distance by the library's own test, a fresh pair each time.
            double inside = 0.0, outside = 2.0 * double(glm::length(shape.halfA) + glm::length(shape.halfB));
            {
                const BodyId pa = shape.staticA ? addStaticBox(probe, shape.halfA, atA, Layers::NON_MOVING, turnA)
                                                : addDynamicBox(probe, shape.halfA, atA, Layers::DEBRIS);
                if (!shape.staticA) probe.setPositionAndRotation(pa, atA, turnA);
                for (int i = 0; i < 40; ++i) {
                    const double mid = 0.5 * (inside + outside);
                    const BodyId pb = addDynamicBox(probe, shape.halfB, atA + float(mid) * dir, Layers::DEBRIS);
                    probe.setPositionAndRotation(pb, atA + float(mid) * dir, turnB);
                    detect(probe);
                    (pointsHeld(probe, false) > 0 ? inside : outside) = mid;
                    probe.removeBody(pb);
                }
                probe.removeBody(pa);
            }
            for (const double f : probes) {
                const double t = f * outside;
                const bool heldBefore = pointsHeld(twin.library, false) > 0;
                twin.both([&](Physics& p) { place(p, t); });
                ASSERT_EQ(manifoldDigest(twin.ours), manifoldDigest(twin.library)) << "at " << f;
                const btTransform ta = twin.library.impl()->slots[a & kSlotMask].body->getWorldTransform();
                const btTransform tb = twin.library.impl()->slots[b & kSlotMask].body->getWorldTransform();
                const bool apart = boxesClearlyApart(toBt(shape.halfA), ta, toBt(shape.halfB), tb);
                if (apart) ++(heldBefore ? clearlyApartHolding : clearlyApartEmpty);
                if (!apart && f > 1.0) ++apartButTested;
                if (f < 1.0) {
                    ++touching;
                    EXPECT_FALSE(apart) << "boxes the library finds touching are never called apart";
                }
            }
            twin.both([&](Physics& p) {
                p.removeBody(b);
                p.removeBody(a);
            });
        }
    }
    // The table reaches every way through the algorithm.
    EXPECT_GT(clearlyApartHolding, 50);
    EXPECT_GT(clearlyApartEmpty, 50);
    EXPECT_GT(apartButTested, 50);
    EXPECT_GT(touching, 500);
}

// The face-axis test as written axis by axis, one product and sum at a time.
bool clearlyApartAxisByAxis(const btVector3& halfA, const btTransform& a, const btVector3& halfB, const btTransform& b) {
    const btVector3 d = b.getOrigin() - a.getOrigin();
    const btMatrix3x3& ra = a.getBasis();
    const btMatrix3x3& rb = b.getBasis();
    const btScalar slack = btScalar(1e-4) * (btFabs(d.x()) + btFabs(d.y()) + btFabs(d.z()) + halfA.x() + halfA.y() +
                                             halfA.z() + halfB.x() + halfB.y() + halfB.z());
    btScalar r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = btFabs(ra[0][i] * rb[0][j] + ra[1][i] * rb[1][j] + ra[2][i] * rb[2][j]);
    for (int i = 0; i < 3; ++i) {
        const btScalar along = ra[0][i] * d.x() + ra[1][i] * d.y() + ra[2][i] * d.z();
        const btScalar reachB = halfB.x() * r[i][0] + halfB.y() * r[i][1] + halfB.z() * r[i][2];
        if (btFabs(along) - halfA[i] - reachB > slack) return true;
    }
    for (int j = 0; j < 3; ++j) {
        const btScalar along = rb[0][j] * d.x() + rb[1][j] * d.y() + rb[2][j] * d.z();
        const btScalar reachA = halfA.x() * r[0][j] + halfA.y() * r[1][j] + halfA.z() * r[2][j];
        if (btFabs(along) - halfB[j] - reachA > slack) return true;
    }
    return false;
}

// The test runs four lanes at a time; it must answer what the axis-by-axis sums
// answer, most of all at the very edge of "apart", where one rounding decides.
TEST(PhysicsBoxPairs, ClearlyApartAnswersAsTheAxisByAxisSums) {
    struct Case {
        const char* name;
        float scaleA, scaleB;  // half extents up to these
        float far;             // how far from the origin the pair stands
        bool turnA, turnB;
    };
    const Case cases[] = {
        {"debris chunks, turned", 0.1f, 0.1f, 50.0f, true, true},
        {"a chunk by a level map slab", 4.0f, 0.08f, 200.0f, false, true},
        {"two level boxes", 0.5f, 0.5f, 10.0f, false, false},
        {"a casing far out", 0.2f, 0.02f, 3000.0f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rng rng{29u};
        int apart = 0, near = 0, flips = 0;
        for (int trial = 0; trial < 400; ++trial) {
            const btVector3 halfA(rng.range(0.1f, 1.0f) * c.scaleA, rng.range(0.1f, 1.0f) * c.scaleA,
                                  rng.range(0.1f, 1.0f) * c.scaleA);
            const btVector3 halfB(rng.range(0.1f, 1.0f) * c.scaleB, rng.range(0.1f, 1.0f) * c.scaleB,
                                  rng.range(0.1f, 1.0f) * c.scaleB);
            const btVector3 at(rng.range(-c.far, c.far), rng.range(-c.far, c.far), rng.range(-c.far, c.far));
            const btTransform a(c.turnA ? toBt(rng.rotation()) : btQuaternion::getIdentity(), at);
            const btQuaternion turnB = c.turnB ? toBt(rng.rotation()) : btQuaternion::getIdentity();
            const btVector3 dir =
                btVector3(rng.range(-1, 1), rng.range(-1, 1), rng.range(-1, 1)).normalized();
            const float reach = 2.0f * (halfA.length() + halfB.length());
            auto poseB = [&](float t) { return btTransform(turnB, at + t * dir); };
            auto same = [&](float t) {
                const bool reference = clearlyApartAxisByAxis(halfA, a, halfB, poseB(t));
                EXPECT_EQ(boxesClearlyApart(halfA, a, halfB, poseB(t)), reference) << "trial " << trial << " t " << t;
                return reference;
            };
            for (int k = 0; k <= 8; ++k) (same(reach * float(k) / 8.0f) ? apart : near)++;
            // The last float steps on either side of where the answer turns.
            float lo = 0.0f, hi = reach;
            if (same(lo) || !same(hi)) continue;
            for (int i = 0; i < 60 && std::nextafter(lo, hi) < hi; ++i) {
                const float mid = 0.5f * (lo + hi);
                (same(mid) ? hi : lo) = mid;
            }
            for (int k = 0; k < 4; ++k) {
                same(lo);
                same(hi);
                lo = std::nextafter(lo, -1.0f);
                hi = std::nextafter(hi, 2.0f * reach);
            }
            ++flips;
        }
        EXPECT_GT(apart, 400);
        EXPECT_GT(near, 400);
        EXPECT_GT(flips, 300);
    }
}

struct Scene {
    std::string name;
    std::function<void(Physics&, int step)> run;  // step -1 builds; later steps move things
};

BodyId addKinematicBox(Physics& physics, const glm::vec3& half, const glm::vec3& position) {
    BodySpec spec;
    spec.halfExtents = half;
    spec.position = position;
    spec.motionType = Motion::Kinematic;
    spec.layer = Layers::MOVING;
    return physics.createBody(spec);
}

// Small boxes dropped in a heap over the given area, spinning.
void dropHeap(Physics& physics, int count, uint32_t seed, const glm::vec3& centre, float spread) {
    Rng rng{seed};
    for (int i = 0; i < count; ++i) {
        BodySpec spec;
        spec.halfExtents = glm::vec3(rng.range(0.02f, 0.09f), rng.range(0.02f, 0.09f), rng.range(0.02f, 0.09f));
        spec.position = centre + glm::vec3(rng.range(-spread, spread), rng.range(0.1f, 1.2f), rng.range(-spread, spread));
        spec.rotation = rng.rotation();
        spec.layer = Layers::DEBRIS;
        spec.friction = 0.8f;
        spec.restitution = 0.2f;
        const BodyId id = physics.createBody(spec);
        physics.setAngularVelocity(id, glm::vec3(rng.range(-8, 8), rng.range(-8, 8), rng.range(-8, 8)));
        setSmallPieceRest(physics, id, 0.1f);
    }
}

TEST(PhysicsBoxPairs, SameStepsAsTheLibraryAlgorithm) {
    // Kinematic "limbs" of the last scene, the same in both worlds by slot.
    static std::vector<BodyId> limbs;
    TestGrid ground(24, 4, 24, 0.1f);
    ground.fill([](int x, int y, int z) { return y < 2 || (x > 15 && y < 3 && z < 6); });
    const std::vector<Scene> scenes = {
        {"a heap on map slabs",
         [](Physics& p, int step) {
             if (step >= 0) return;
             addStaticBox(p, glm::vec3(2.0f, 0.2f, 2.0f), glm::vec3(0.0f, -0.2f, 0.0f));
             addStaticBox(p, glm::vec3(0.3f, 0.3f, 1.0f), glm::vec3(0.4f, 0.3f, 0.0f), Layers::NON_MOVING,
                          glm::quat(glm::vec3(0.0f, 0.6f, 0.0f)));
             dropHeap(p, 90, 5u, glm::vec3(0.0f), 0.6f);
         }},
        {"kinematic boxes through a heap, into the floor and each other, one turning dynamic",
         [](Physics& p, int step) {
             if (step < 0) {
                 addStaticBox(p, glm::vec3(2.0f, 0.2f, 2.0f), glm::vec3(0.0f, -0.2f, 0.0f));
                 dropHeap(p, 70, 9u, glm::vec3(0.0f), 0.5f);
                 limbs.clear();
                 for (int i = 0; i < 4; ++i)
                     limbs.push_back(addKinematicBox(p, glm::vec3(0.08f, 0.3f, 0.08f),
                                                     glm::vec3(-1.0f, 0.2f, -0.15f + 0.1f * float(i))));
                 return;
             }
             const float t = float(step) * kStep;
             for (size_t i = 0; i < limbs.size(); ++i) {
                 if (p.motionType(limbs[i]) != Motion::Kinematic) continue;
                 const glm::vec3 at(-1.0f + 0.8f * t, 0.2f + 0.05f * std::sin(3.0f * t + float(i)), -0.15f + 0.1f * float(i));
                 p.moveKinematic(limbs[i], at, glm::quat(glm::vec3(0.0f, 0.0f, 0.4f * t + 0.3f * float(i))), kStep);
             }
             if (step == 160) p.setMotionType(limbs[1], Motion::Dynamic);
             if (step == 200) p.setMotionType(limbs[1], Motion::Kinematic);
         }},
        {"pieces and a kinematic box on a voxel ground",
         [&ground](Physics& p, int step) {
             static BodyId pusher = kInvalidBodyId;
             if (step < 0) {
                 BodySpec spec;
                 spec.shape = buildVoxelShape(ground.view(), false, kNoBoxLimit);
                 spec.position = glm::vec3(0.0f);  // the grid is centred: its floor tops out at 0
                 spec.motionType = Motion::Static;
                 spec.layer = Layers::NON_MOVING;
                 p.createBody(spec);
                 dropHeap(p, 60, 13u, glm::vec3(0.0f, 0.2f, 0.0f), 0.8f);
                 pusher = addKinematicBox(p, glm::vec3(0.1f, 0.25f, 0.1f), glm::vec3(-0.8f, 0.1f, 0.0f));
                 return;
             }
             const float t = float(step) * kStep;
             p.moveKinematic(pusher, glm::vec3(-0.8f + 0.5f * t, 0.1f, 0.2f * std::sin(t)), glm::quat(1, 0, 0, 0), kStep);
         }},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        Twin twin;
        twin.both([&](Physics& p) { scene.run(p, -1); });
        int unseenPoints = 0, seenPoints = 0;
        for (int step = 0; step < 300; ++step) {
            twin.both([&](Physics& p) {
                scene.run(p, step);
                p.step(kStep);
            });
            ASSERT_EQ(physicsStateHash(twin.ours), physicsStateHash(twin.library)) << "step " << step;
            ASSERT_EQ(manifoldDigest(twin.ours), manifoldDigest(twin.library)) << "step " << step;
            // No point is worked out for a pair the solver never sees.
            EXPECT_EQ(pointsHeld(twin.ours, true), 0) << "step " << step;
            unseenPoints = std::max(unseenPoints, pointsHeld(twin.library, true));
            seenPoints = std::max(seenPoints, pointsHeld(twin.library, false));
        }
        EXPECT_GT(seenPoints, 40) << "boxes rest on boxes";
        if (scene.name != "a heap on map slabs") {
            EXPECT_GT(unseenPoints, 0) << "kinematic boxes touch the floor or each other";
        }
    }
}

}  // namespace
