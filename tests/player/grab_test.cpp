// Grab and drag: the pull's two force caps, the stun that keeps a held person
// limp, and the blood trail a dragged corpse leaves in its own blood colour.
#include <cmath>
#include <vector>

#include "destruction/ObjectDamage.h"
#include "player_test_support.h"
#include "vehicles/VehicleTypes.h"

class GrabWorld : public PlayerWorld {
protected:
    // A free box in the air ahead of the eye, out of reach of the floor.
    BodyId looseBox(float mass) {
        BodySpec spec;
        spec.halfExtents = glm::vec3(0.2f);
        spec.position = world->eyePosition() + glm::vec3(0.0f, 0.0f, -2.0f);
        spec.motionType = Motion::Dynamic;
        spec.layer = Layers::MOVING;
        spec.mass = mass;
        spec.linearDamping = 0.0f;
        spec.angularDamping = 0.0f;
        return world->physics.createBody(spec);
    }
    void grab(BodyId body, Person* person, float distance) {
        GrabState& g = world->weapons.grab;
        g = GrabState{};
        g.bodyId = body;
        g.person = Ref<Person>(person);
        g.distance = distance;
    }
    // A corpse (or a living person) settled on the floor 2 m ahead, its chest
    // grabbed where it lies.
    Person& lying(bool bloater, bool alive) {
        Person& p = bloater ? spawnAt(P + glm::vec3(0.0f, 0.0f, -2.0f), -1, true, ZombieBloater)
                            : spawnAt(P + glm::vec3(0.0f, 0.0f, -2.0f));
        if (!alive) world->killPerson(&p);
        tick(120);
        const BodyId chest = p.parts[size_t(PartChest)]->body;
        world->lookAtPoint(world->physics.bodyPosition(chest));
        grab(chest, &p, glm::distance(world->eyePosition(), world->physics.bodyPosition(chest)));
        return p;
    }
};

// A far hold point asks far more than either cap; one sub-step's pull shows the
// force that was applied (gravity off, no damping): a crate takes at most
// 3000 N per kilogram plus 50 N, a person's part at most 5000 N.
TEST_F(GrabWorld, ThePullIsCappedByMassForObjectsAndAtFiveThousandNewtonsForPeople) {
    struct Case {
        const char* name;
        float mass;
        bool person;
        float force;  // N expected along the pull
    };
    const Case cases[] = {
        {"a 20 kg crate far off", 20.0f, false, 20.0f * 3000.0f + 50.0f},
        {"a 0.5 kg can far off", 0.5f, false, 0.5f * 3000.0f + 50.0f},
        {"a person's 20 kg part far off", 20.0f, true, 5000.0f},
        {"a person's 2 kg part far off", 2.0f, true, 5000.0f},
    };
    world->physics.setGravity(glm::vec3(0.0f));
    Person& holder = spawnAt(P + glm::vec3(6.0f, 0.0f, 0.0f));
    for (const Case& c : cases) {
        world->placePlayerLookingAt(P, P + glm::vec3(0.0f, 1.6f, -10.0f));
        const BodyId box = looseBox(c.mass);
        grab(box, c.person ? &holder : nullptr, 50.0f);  // the hold point 48 m beyond the box
        world->tick(kFrame, PlayerInput{});  // the pull, then the physics step
        const glm::vec3 v = world->physics.linearVelocity(box);
        EXPECT_NEAR(-v.z, c.force / c.mass * kFrame, 0.02f * c.force / c.mass * kFrame) << c.name;
        EXPECT_LT(std::fabs(v.x) + std::fabs(v.y), 0.05f * -v.z) << c.name << ": along the view";
        world->physics.removeBody(box);
    }
}

TEST_F(GrabWorld, AStaticBodyIsNeverPulledAndAGoneBodyEndsTheGrab) {
    const BodyId wall = staticBox(world->eyePosition() + glm::vec3(0.0f, 0.0f, -2.0f), glm::vec3(0.2f));
    const glm::vec3 before = world->physics.bodyPosition(wall);
    grab(wall, nullptr, 50.0f);
    for (int i = 0; i < 10; ++i) world->tick(kFrame, PlayerInput{});
    EXPECT_EQ(world->physics.bodyPosition(wall), before);
    EXPECT_EQ(world->weapons.grab.bodyId, wall);

    world->physics.removeBody(wall);
    world->tick(kFrame, PlayerInput{});
    EXPECT_EQ(world->weapons.grab.bodyId, kInvalidBodyId);
}

// Held, a living person stays stunned (limp on the floor) however long he is
// held; let go, the stun wears off at its own pace.
TEST_F(GrabWorld, AHeldPersonStaysStunnedUntilLetGo) {
    Person& p = spawnAt(P + glm::vec3(0.0f, 0.0f, -2.0f));
    tick(30);
    const BodyId chest = p.parts[size_t(PartChest)]->body;
    grab(chest, &p, glm::distance(world->eyePosition(), world->physics.bodyPosition(chest)));
    float least = 3.0f;
    for (int i = 0; i < 180; ++i) {
        world->tick(kFrame, PlayerInput{});
        least = std::min(least, p.stun);
    }
    EXPECT_GE(least, 1.3f - 0.5f * kFrame) << "three seconds held";
    EXPECT_EQ(p.posture, 1) << "down, limp";

    world->weapons.grab = GrabState{};
    tick(120);
    EXPECT_LT(p.stun, 0.5f) << "two seconds after the grab let go";
}

// One drag step long enough for a stain: a corpse lays it flat under itself in
// its own blood colour; lifted 0.6 m or more, or alive, it lays none.
TEST_F(GrabWorld, ADraggedCorpseLeavesItsOwnBloodOnTheGroundUnlessLifted) {
    enum Colour { None, Red, Bile };
    struct Case {
        const char* name;
        bool bloater;
        float height;  // m of the chest above the ground (a bloater's burst throws it anywhere)
        bool alive;
        Colour trail;
    };
    // The bloater comes last: its burst blows a few hundred chunks out of the
    // floor, which would weigh on every later case's settling.
    const Case cases[] = {
        {"a civilian's corpse", false, 0.2f, false, Red},
        {"a corpse held 0.55 m up", false, 0.55f, false, Red},
        {"a corpse lifted 0.65 m off the ground", false, 0.65f, false, None},
        {"a living person", false, 0.2f, true, None},
        {"a bloater's corpse", true, 0.2f, false, Bile},
    };
    for (const Case& c : cases) {
        Person& p = lying(c.bloater, c.alive);
        const BodyId chest = p.parts[size_t(PartChest)]->body;
        glm::vec3 at = world->physics.bodyPosition(chest);
        const float ground = world->terrain.groundBelow(at + glm::vec3(0.0f, 0.3f, 0.0f));
        at.y = ground + c.height;
        world->physics.setPosition(chest, at);
        GrabState& g = world->weapons.grab;
        g.dragDistance = 0.0f;
        g.dragLastPosition = at + glm::vec3(0.25f, 0.0f, 0.0f);  // 25 cm since the last step
        world->particles.stains.clear();
        world->tick(kFrame, PlayerInput{});  // the drag step reads the chest before the physics step

        // The drag's stain lies right under the chest; blood still falling from
        // the body lands elsewhere.
        std::vector<const Stain*> under;
        for (const Stain& st : world->particles.stains) {
            const glm::vec3 centre(st.model[3]);
            if (std::fabs(centre.x - at.x) < 1e-3f && std::fabs(centre.z - at.z) < 1e-3f) under.push_back(&st);
        }
        if (c.trail == None) {
            EXPECT_TRUE(under.empty()) << c.name;
        } else {
            ASSERT_EQ(under.size(), 1u) << c.name;
            const Stain& st = *under[0];
            EXPECT_NEAR(st.model[3].y, ground + 0.004f, 0.005f) << c.name << ": flat on the ground";
            EXPECT_NEAR(glm::normalize(glm::vec3(st.model[1])).y, 1.0f, 1e-4f) << c.name;
            const glm::vec3 colour(st.color);
            if (c.trail == Red) {
                EXPECT_GT(colour.r, 2.0f * colour.g) << c.name;
            } else {
                const glm::vec3 shade = colour / kBloaterBlood;
                EXPECT_NEAR(shade.r, shade.g, 1e-3f) << c.name << ": the bloater's bile, brightened";
                EXPECT_NEAR(shade.g, shade.b, 1e-3f) << c.name;
            }
        }
        EXPECT_EQ(g.dragDistance, 0.0f) << c.name << ": the count starts again after each stain's distance";
        world->weapons.grab = GrabState{};
    }
}

// Taking a seat with the grab key still held lets go of what was held, and no
// new hold starts from the seat: the car would drag the box along behind it.
TEST_F(GrabWorld, TakingASeatLetsGoOfWhatIsHeld) {
    VoxelObject& box = taggedObject(world->eyePosition() + glm::vec3(0.0f, 0.0f, -2.0f), true, 5.0f);
    world->lookAtPoint(world->physics.bodyPosition(box.body));
    PlayerInput held;
    held.grabHeld = true;
    PlayerInput press = held;
    press.grabPressed = true;
    hold(10, held, &press);
    ASSERT_EQ(world->weapons.grab.bodyId, box.body) << "held on foot";

    World::Vehicle* car = world->spawnScriptCar(vehicles::kAuto, P + glm::vec3(6.0f, 0.0f, 0.0f), 0.0f, 0);
    ASSERT_NE(car, nullptr);
    world->enterVehicle(*car);
    ASSERT_EQ(world->drivenCar.get(), car);
    hold(1, held);
    EXPECT_EQ(world->weapons.grab.bodyId, kInvalidBodyId) << "let go on boarding";
    world->lookAtPoint(world->physics.bodyPosition(box.body));
    hold(5, held, &press);
    EXPECT_EQ(world->weapons.grab.bodyId, kInvalidBodyId) << "no hold from the seat";
}
