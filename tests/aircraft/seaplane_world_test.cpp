// The seaplane on the open sea laid over the flat test map (sea at 420 m):
// floating at rest, and the take-off run flown by the test controls.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "aircraft/Seaplane.h"
#include "audio/Audio.h"
#include "world/world_test_support.h"

namespace {

constexpr float kSea = 420.0f;

class SeaplaneWorld : public HeadlessWorld {
protected:
    void SetUp() override {
        HeadlessWorld::SetUp();
        world->water.setupOpenSea(kSea, 430.0f, 0.0f, 0.0f);
    }
    Seaplane& spawn(const glm::vec3& at = glm::vec3(0.0f, 0.0f, 30.0f), float heading = 0.0f) {
        Seaplane* plane = spawnPlane(*world, 0, at, heading);
        EXPECT_NE(plane, nullptr);
        return *plane;
    }
    BodyId body(const Seaplane& plane) const { return plane.body->body; }
    glm::vec3 position(const Seaplane& plane) const { return world->physics.bodyPosition(body(plane)); }
    glm::mat4 frame(const Seaplane& plane) const { return world->physics.bodyTransform(body(plane)); }
    float bank(const Seaplane& plane) const {
        const glm::mat4 m = frame(plane);
        return std::atan2(glm::normalize(glm::vec3(m[0])).y, glm::normalize(glm::vec3(m[1])).y);
    }
};

TEST_F(SeaplaneWorld, APlaneAtRestFloatsAtItsRestDepth) {
    Seaplane& plane = spawn();
    EXPECT_NEAR(position(plane).y, kSea + 1.6f, 1e-3f);  // the keels 0.35 m under the calm level
    EXPECT_FLOAT_EQ(planeHeightAboveSurface(*world, plane), 0.0f);
    run(5 * 60);
    EXPECT_NEAR(plane.floatLoad, 0.47f, 0.05f);
    EXPECT_NEAR(position(plane).y, kSea + 1.6f, 0.12f);
    EXPECT_GT(glm::normalize(glm::vec3(frame(plane)[1])).y, 0.99f);
    EXPECT_LT(world->physics.linearVelocity(body(plane)).y, 0.2f);
    EXPECT_FALSE(plane.wrecked);
}

// The record is looked up by the World, the last one asked about remembered:
// asking about another World, or dropping a record, must never hand back the
// wrong one or a freed one.
TEST_F(SeaplaneWorld, EachWorldHasItsOwnPlaneRecordAndADroppedOneComesBackEmpty) {
    spawn();
    PlaneState* const first = &planeState(*world);
    ASSERT_EQ(first->list.size(), 1u);
    {
        World other;
        PlaneState& second = planeState(other);
        EXPECT_NE(&second, first);
        EXPECT_TRUE(second.list.empty());
        second.viewRoll = 0.5f;
        EXPECT_EQ(&planeState(*world), first);
        EXPECT_EQ(first->list.size(), 1u);
        EXPECT_EQ(planeState(other).viewRoll, 0.5f);
        dropPlaneState(other);  // as its shut-down does
        EXPECT_EQ(planeState(other).viewRoll, 0.0f);
        dropPlaneState(other);
    }
    planeState(*world).viewRoll = 0.25f;
    dropPlaneState(*world);
    EXPECT_TRUE(planeState(*world).list.empty());
    EXPECT_EQ(planeState(*world).viewRoll, 0.0f);
}

TEST_F(SeaplaneWorld, TheTestControlsTakeOffAndClimbWithinTheLimits) {
    Seaplane& plane = spawn();
    FlightModel& fm = plane.model;
    for (CockpitControl c : {CockpitControl::Master, CockpitControl::FuelSelector, CockpitControl::Mixture})
        fm.operate(static_cast<int>(c), 1);
    for (int i = 0; i < 3; ++i) fm.operate(static_cast<int>(CockpitControl::FuelPump), 1);
    for (int i = 0; i < 3; ++i) fm.operate(static_cast<int>(CockpitControl::Primer), 1);
    for (int i = 0; i < 3; ++i) fm.operate(static_cast<int>(CockpitControl::Magnetos), 1);
    fm.control(CockpitControl::Flaps) = 2;
    setPlaneTestControls(*world, 0, 0.0f, 0.0f, glm::vec3(0.0f), false, true);
    run(2 * 60);
    ASSERT_EQ(fm.engineState, FlightModel::EngineState::Running);

    const float up6 = 6.0f * 0.0174533f;
    setPlaneTestControls(*world, 0, 1.0f, 0.0f, glm::vec3(0.0f, std::sin(up6), std::cos(up6)), true, false);
    const glm::vec3 start = position(plane);
    float liftOffTime = -1.0f;
    float liftOffDistance = 0.0f;
    float maxBank = 0.0f;
    float maxSpeed = 0.0f;
    float height = 0.0f;
    for (int frame = 0; frame < 80 * 60 && height < 60.0f; ++frame) {
        run(1);
        height = planeHeightAboveSurface(*world, plane);
        if (liftOffTime < 0.0f && plane.airTime > 0.5f) {
            liftOffTime = float(frame) / 60.0f;
            const glm::vec3 d = position(plane) - start;
            liftOffDistance = std::sqrt(d.x * d.x + d.z * d.z);
        }
        maxBank = std::max(maxBank, std::abs(bank(plane)));
        maxSpeed = std::max(maxSpeed, plane.speed);
    }
    EXPECT_GT(liftOffTime, 0.0f);
    EXPECT_LE(liftOffTime, 35.0f);
    EXPECT_LE(liftOffDistance, 600.0f);
    EXPECT_GE(height, 60.0f);
    EXPECT_LT(maxBank, 35.0f * 0.0174533f);
    EXPECT_LT(maxSpeed, 70.0f);
    EXPECT_FALSE(plane.wrecked);
    std::printf("take-off after %.1f s and %.0f m; top speed %.1f m/s, bank %.1f deg\n", liftOffTime, liftOffDistance,
                maxSpeed, maxBank * 57.29578f);
}

TEST_F(SeaplaneWorld, ScriptsWorkControlsAndReadNeutralAnswersForBadIndices) {
    Seaplane& plane = spawn();
    const int flaps = static_cast<int>(CockpitControl::Flaps);
    for (int i = 0; i < 4; ++i) operatePlaneControl(*world, 0, flaps, 1);
    EXPECT_EQ(plane.model.control(CockpitControl::Flaps), 0);  // 1, 2, 3, then wrapped
    operatePlaneControl(*world, 0, flaps, -1);
    EXPECT_EQ(plane.model.control(CockpitControl::Flaps), 3);
    for (int bad : {-1, 1}) operatePlaneControl(*world, bad, flaps, 1);
    operatePlaneControl(*world, 0, 10, 1);
    EXPECT_EQ(plane.model.control(CockpitControl::Flaps), 3);

    const glm::vec3 aim = plane.aim;
    setPlaneTestControls(*world, 0, 2.0f, -3.0f, glm::vec3(0.0f), true, false);
    EXPECT_EQ(plane.aim, aim);  // a zero aim keeps the last one
    EXPECT_FLOAT_EQ(plane.throttle, 1.0f);
    EXPECT_FLOAT_EQ(plane.rudder, -1.0f);
    EXPECT_TRUE(plane.testDriven);
    setPlaneTestControls(*world, 5, 1.0f, 0.0f, glm::vec3(1.0f, 0.0f, 0.0f), false, false);  // nothing happens
    EXPECT_EQ(plane.aim, aim);
}

TEST_F(SeaplaneWorld, ThePilotSitsInTheCockpitAndLeavesByTheFloatASecondPlaneOrATeleport) {
    Seaplane& first = spawn(glm::vec3(0.0f, 0.0f, 30.0f));
    Seaplane& second = spawn(glm::vec3(40.0f, 0.0f, 30.0f));
    const auto seat = [&](const Seaplane& p) { return glm::vec3(frame(p) * glm::vec4(p.model.seatPoint, 1.0f)); };
    const auto exit = [&](const Seaplane& p) { return glm::vec3(frame(p) * glm::vec4(p.model.exitPoint, 1.0f)); };
    ASSERT_TRUE(enterPlane(*world, 0));
    EXPECT_TRUE(world->flyingPlane());  // also what keeps the physics gun stowed
    run(2);
    EXPECT_LT(glm::length(world->player.character->position() - seat(first)), 0.3f);

    ASSERT_TRUE(enterPlane(*world, 1));  // leaves the first plane normally
    EXPECT_TRUE(planeState(*world).flown.refersTo(&second));
    leavePlane(*world, false, glm::vec3(0.0f));
    EXPECT_FALSE(world->flyingPlane());
    EXPECT_LT(glm::length(world->player.character->position() - exit(second)), 0.3f);

    ASSERT_TRUE(enterPlane(*world, 0));
    world->teleportPlayer(glm::vec3(100.0f, kSea + 5.0f, 100.0f));
    EXPECT_FALSE(world->flyingPlane());
    EXPECT_FALSE(enterPlane(*world, 7));
}

// In the cockpit the control named under the crosshair is the one whose handle
// is drawn there: a switch's toggle sticks 7 cm out toward the pilot, tilted
// 0.6 rad down when off (up when on), and a floor lever's knob sits 0.3 m up its
// shaft from a pivot 0.3 m under the table point, the pump's tilted
// 0.35 sin(1.85 psi) rad. Aimed at the toggle's end the master's neighbour was
// named, and the pump's handle, swung away, named nothing.
TEST_F(SeaplaneWorld, TheControlNamedIsTheOneWhoseHandleIsUnderTheCrosshair) {
    const auto rowOf = [](CockpitControl c) {
        const CockpitControlRow* rows = cockpitControlTable();
        for (int i = 0; i < kCockpitControlCount; ++i)
            if (rows[i].control == c) return rows[i];
        return rows[0];
    };
    const auto tilted = [](float angle, const glm::vec3& v) {  // about the hull's x axis
        return glm::vec3(v.x, v.y * std::cos(angle) - v.z * std::sin(angle), v.y * std::sin(angle) + v.z * std::cos(angle));
    };
    const struct Case {
        const char* what;
        CockpitControl control;
        bool on;
        float pressure;
    } cases[] = {{"master off", CockpitControl::Master, false, 0.0f},
                 {"master on", CockpitControl::Master, true, 0.0f},
                 {"lights off", CockpitControl::Lights, false, 0.0f},
                 {"pump at 4 psi", CockpitControl::FuelPump, false, 4.0f},
                 {"pump at 5.5 psi", CockpitControl::FuelPump, false, 5.5f}};
    Seaplane& plane = spawn();
    ASSERT_TRUE(enterPlane(*world, 0));
    run(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plane.model.control(CockpitControl::Master) = c.on ? 1 : 0;
        plane.model.control(CockpitControl::Lights) = 0;
        plane.model.fuelPressure = c.pressure;
        const CockpitControlRow row = rowOf(c.control);
        glm::vec3 handle;
        if (c.control == CockpitControl::FuelPump)
            handle = row.position - glm::vec3(0.0f, 0.3f, 0.0f) +
                     tilted(0.35f * std::sin(1.85f * c.pressure), glm::vec3(0.0f, 0.3f, 0.0f));
        else
            handle = row.position + tilted(c.on ? 0.6f : -0.6f, glm::vec3(0.0f, 0.0f, -0.06f));  // near the toggle's end
        const glm::vec3 target(frame(plane) * glm::vec4(handle, 1.0f));
        const glm::vec3 d = glm::normalize(target - world->eyePosition());
        world->player.yaw = std::atan2(d.x, d.z);
        world->player.pitch = std::asin(d.y);
        run(1);
        EXPECT_EQ(planeState(*world).aimedControl, int(c.control));
        EXPECT_EQ(world->player.prompt.rfind(std::string("[E] ") + row.label, 0), 0u) << world->player.prompt;
    }
}

TEST_F(SeaplaneWorld, ACrashThrowsThePilotOutHurtAndDestroyedHullsLetGo) {
    Seaplane& plane = spawn();
    ASSERT_TRUE(enterPlane(*world, 0));
    const float before = world->player.hudHealth;
    const glm::vec3 exitPoint = glm::vec3(frame(plane) * glm::vec4(plane.model.exitPoint, 1.0f));
    world->player.swimStrokeTimer = 0.5f;
    crashPlane(*world, plane, 2.0f);
    EXPECT_FALSE(world->flyingPlane());
    EXPECT_TRUE(plane.wrecked);
    EXPECT_LT(world->player.hudHealth, before);
    EXPECT_NEAR(world->player.character->position().y, exitPoint.y + 0.9f, 0.3f);
    EXPECT_EQ(world->player.swimStrokeTimer, 0.0f) << "thrown out, the swim starts afresh";

    Seaplane& other = spawn(glm::vec3(40.0f, 0.0f, 30.0f));
    ASSERT_TRUE(enterPlane(*world, 1));
    world->destroyObject(*other.body.get());
    run(2);  // the object sweep lets go of the hull: no plane is flown any more
    EXPECT_FALSE(world->flyingPlane());
    EXPECT_TRUE(other.wrecked);
    EXPECT_EQ(other.body.get(), nullptr);
}

TEST_F(SeaplaneWorld, TouchdownsLandBounceCapsizeOrCrashBySinkRateAttitudeAndSpeed) {
    enum Outcome { Landing, HardLanding, Capsized, Crashed };
    struct Row {
        const char* name;
        float sink, forward, pitchDeg, bankDeg;
        bool alreadyOnWater;
        Outcome outcome;
    };
    const Row rows[] = {
        {"gentle", 2.0f, 20.0f, 0.0f, 0.0f, false, Landing},
        {"hard", 4.0f, 20.0f, 0.0f, 0.0f, false, HardLanding},
        {"too fast a sink", 5.3f, 20.0f, 0.0f, 0.0f, false, Crashed},
        {"nose down at speed", 1.0f, 20.0f, -5.0f, 0.0f, false, Capsized},
        {"nose down but slow", 1.0f, 17.0f, -5.0f, 0.0f, false, Landing},
        {"banked", 1.0f, 20.0f, 0.0f, 35.0f, false, Capsized},
        {"heeled on the water at 13 m/s", 0.0f, 13.0f, 0.0f, 35.0f, true, Capsized},
        {"heeled on the water at 11 m/s", 0.0f, 11.0f, 0.0f, 35.0f, true, Landing},
    };
    constexpr float kDegree = 0.0174533f;
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row flies its own plane, 60 m from the last one's.
        const float x = 60.0f * float(index);
        Seaplane& plane = spawn(glm::vec3(x, 0.0f, 30.0f));
        const float pitch = row.pitchDeg * kDegree;
        const float bankAngle = row.bankDeg * kDegree;
        // The lowest keel point 0.15 m above the calm level, or 0.25 m under it.
        const float clearance = row.alreadyOnWater ? -0.25f : 0.15f;
        const float keelDrop = (1.45f * std::sin(std::abs(bankAngle)) + 1.95f * std::cos(bankAngle)) * std::cos(pitch) +
                               3.6f * std::sin(std::abs(pitch));
        const float y = kSea + clearance + keelDrop;
        const glm::vec3 velocity(0.0f, -row.sink, row.forward);
        placePlane(*world, index++, glm::vec3(x, y, 30.0f), velocity, 0.0f);
        // Nose down is a turn about +x; a raised +x wing is a turn about -z.
        const glm::quat attitude = glm::angleAxis(-pitch, glm::vec3(1.0f, 0.0f, 0.0f)) *
                                   glm::angleAxis(-bankAngle, glm::vec3(0.0f, 0.0f, 1.0f));
        world->physics.setPositionAndRotation(body(plane), glm::vec3(x, y, 30.0f), attitude);
        plane.graceTime = 0.0f;
        if (row.alreadyOnWater) plane.airTime = 0.0f;
        run(40);
        switch (row.outcome) {
        case Landing:
        case HardLanding:
            EXPECT_FALSE(plane.wrecked);
            EXPECT_FLOAT_EQ(plane.model.engineHealth, row.outcome == HardLanding ? 0.75f : 1.0f);
            break;
        case Capsized:
            EXPECT_TRUE(plane.wrecked);
            EXPECT_NE(plane.body.get(), nullptr);  // the wreck floats on
            EXPECT_TRUE(plane.model.destroyed);
            break;
        case Crashed:
            EXPECT_TRUE(plane.wrecked);
            EXPECT_EQ(plane.body.get(), nullptr);
            break;
        }
        // Wrecking happens once: a second crash of the same plane changes nothing.
        if (plane.wrecked) crashPlane(*world, plane, 30.0f);
    }
}

TEST_F(SeaplaneWorld, AnAbruptChangeOfVelocityCrashesButNotDuringTheGraceTime) {
    Seaplane& plane = spawn();
    placePlane(*world, 0, glm::vec3(0.0f, kSea + 100.0f, 30.0f), glm::vec3(0.0f, 0.0f, 40.0f), 0.0f);
    world->physics.setLinearVelocity(body(plane), glm::vec3(8.0f, 0.0f, 40.0f));  // within the 0.3 s grace
    run(1);
    EXPECT_FALSE(plane.wrecked);
    run(30);
    ASSERT_FALSE(plane.wrecked);
    const glm::vec3 v = world->physics.linearVelocity(body(plane));
    world->physics.setLinearVelocity(body(plane), v + glm::vec3(8.0f, 0.0f, 0.0f));
    run(1);
    EXPECT_TRUE(plane.wrecked);
    EXPECT_EQ(plane.body.get(), nullptr);
    run(2);  // a plane without a hull stays listed until the map goes
    EXPECT_EQ(planeState(*world).list.size(), 1u);
}

// What the wreck says, sounds and shakes: the pilot's messages and the heavy-hit
// flash only for the flown plane, its sounds in the pilot's ears or else at the
// plane, and a crash high above the water without its splash.
TEST_F(SeaplaneWorld, AWreckShowsSoundsAndShakesAsThePilotFeelsIt) {
    enum End { Capsize, Crash };
    struct Row {
        const char* name;
        End end;
        bool flown;
        float height;     // m of the hull above its rest on the water
        float flashBefore;
        const char* message;  // none when null
        bool splash;
        float shake, flash;
    };
    const Row rows[] = {
        {"capsized flown", Capsize, true, 0.0f, 0.0f, "EL AVION SE DIO VUELTA", true, 1.0f, 0.0f},
        {"capsized unflown", Capsize, false, 0.0f, 0.0f, nullptr, true, 0.0f, 0.0f},
        {"crashed flown on the water", Crash, true, 0.0f, 0.0f, "TE ESTRELLASTE", true, 1.0f, 9.0f},
        {"crashed flown, flash capped", Crash, true, 0.0f, 8.0f, "TE ESTRELLASTE", true, 1.0f, 12.0f},
        {"crashed unflown high up", Crash, false, 30.0f, 0.0f, nullptr, false, 0.6f, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        Audio audio;
        struct Heard {
            Sfx id;
            std::optional<glm::vec3> at;
            float volume;
        };
        std::vector<Heard> heard;
        audio.hook = [&](Sfx id, std::optional<glm::vec3> at, float volume, bool) { heard.push_back({id, at, volume}); };
        world->setAudio(&audio);
        // A plane nobody flies wrecks 100 m off, beyond the reach of its blast's shake.
        Seaplane& plane = spawn(glm::vec3(0.0f, 0.0f, row.flown ? 30.0f : 100.0f));
        if (row.height > 0.0f)
            placePlane(*world, 0, position(plane) + glm::vec3(0.0f, row.height, 0.0f), glm::vec3(0.0f, 0.0f, 30.0f), 0.0f);
        if (row.flown) {
            ASSERT_TRUE(enterPlane(*world, 0));
        }
        const glm::vec3 hull = position(plane);
        world->view.cameraShake = 0.0f;
        world->view.fovKick = row.flashBefore;
        world->feedback.hudMessages.clear();
        heard.clear();
        if (row.end == Capsize) {
            capsizePlane(*world, plane);
        } else {
            crashPlane(*world, plane, 10.0f);
        }
        world->setAudio(nullptr);

        const std::vector<HudMessage>& notes = world->feedback.hudMessages;
        if (row.message != nullptr) {
            ASSERT_EQ(notes.size(), 1u);
            EXPECT_EQ(notes[0].text, row.message);
            EXPECT_FLOAT_EQ(notes[0].scale, row.end == Capsize ? 1.1f : 1.2f);
            EXPECT_FLOAT_EQ(notes[0].colour.r, 1.0f);
        } else {
            EXPECT_TRUE(notes.empty());
        }
        if (row.flown) {
            EXPECT_GE(world->view.cameraShake, row.shake - 1e-5f);  // the blast beside the pilot may shake more
        } else {
            EXPECT_NEAR(world->view.cameraShake, row.shake, 1e-5f);
        }
        EXPECT_NEAR(world->view.fovKick, row.flash, 1e-5f);

        const auto find = [&](Sfx id) -> const Heard* {
            for (const Heard& h : heard)
                if (h.id == id) return &h;
            return nullptr;
        };
        const Heard* splash = find(Sfx::plane_splash);
        ASSERT_EQ(splash != nullptr, row.splash);
        const Heard* crunch = find(Sfx::hull_crash);
        EXPECT_EQ(crunch != nullptr, row.end == Capsize) << "only a capsize crunches the hull";
        for (const Heard* h : {splash, crunch}) {
            if (h == nullptr) continue;
            EXPECT_EQ(h->at.has_value(), !row.flown) << "in the pilot's ears, else at the plane";
            if (h->at) {
                EXPECT_LT(glm::length(*h->at - hull), 0.5f);
            }
        }
        if (crunch != nullptr) {
            EXPECT_FLOAT_EQ(crunch->volume, 0.8f);
        }
        if (splash != nullptr) {
            EXPECT_FLOAT_EQ(splash->volume, 1.0f);
        }
    }
}

// What the instruments read of the flown plane and the scripts of a plane by
// index, and the neutral answers without one.
TEST_F(SeaplaneWorld, TheQueriesReadTheHullAndAnswerNeutrallyWithoutOne) {
    const auto none = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(planeAltitude(*world), 0.0f);
        EXPECT_EQ(planeBankAngle(*world), 0.0f);
        EXPECT_EQ(planePitchAngle(*world), 0.0f);
        EXPECT_EQ(planeHeading(*world), 0.0f);
        EXPECT_EQ(planeVerticalSpeed(*world), 0.0f);
    };
    none("nothing flown");
    for (int bad : {-1, 1}) {
        EXPECT_EQ(planePosition(*world, bad), glm::vec3(0.0f));
        EXPECT_EQ(planeUp(*world, bad), glm::vec3(0.0f, 1.0f, 0.0f));
        EXPECT_EQ(planeVelocity(*world, bad), glm::vec3(0.0f));
    }

    Seaplane& plane = spawn();
    none("a plane nobody flies");
    ASSERT_TRUE(enterPlane(*world, 0));
    EXPECT_NEAR(planeHeading(*world), 180.0f, 1e-3f);  // nose toward +z
    EXPECT_EQ(planeAltitude(*world), 0.0f);             // afloat, the keels under the level

    const glm::vec3 at(10.0f, kSea + 50.0f, 30.0f);
    placePlane(*world, 0, at, glm::vec3(0.0f, -3.0f, 40.0f), 1.5707963f);
    EXPECT_NEAR(planeHeading(*world), 90.0f, 1e-3f);  // nose toward +x
    EXPECT_NEAR(planeAltitude(*world), 50.0f - 1.95f, 1e-3f);
    EXPECT_FLOAT_EQ(planeVerticalSpeed(*world), -3.0f);
    EXPECT_LT(glm::length(planePosition(*world, 0) - at), 1e-3f);
    EXPECT_LT(glm::length(planeVelocity(*world, 0) - glm::vec3(0.0f, -3.0f, 40.0f)), 1e-3f);

    world->physics.setPositionAndRotation(body(plane), at, glm::angleAxis(-0.2f, glm::vec3(1.0f, 0.0f, 0.0f)));
    EXPECT_NEAR(planePitchAngle(*world), 0.2f, 1e-4f);  // nose up
    EXPECT_NEAR(planeBankAngle(*world), 0.0f, 1e-4f);
    world->physics.setPositionAndRotation(body(plane), at, glm::angleAxis(0.3f, glm::vec3(0.0f, 0.0f, 1.0f)));
    EXPECT_NEAR(planeBankAngle(*world), 0.3f, 1e-4f);  // the +x wing up
    EXPECT_LT(glm::length(planeUp(*world, 0) - glm::vec3(-std::sin(0.3f), std::cos(0.3f), 0.0f)), 1e-4f);

    crashPlane(*world, plane, 20.0f);
    none("after the crash");
    EXPECT_EQ(planeUp(*world, 0), glm::vec3(0.0f, 1.0f, 0.0f));  // the hull is gone
}

// Banked past 0.4 rad a capsizing plane rolls on about its nose, else it noses
// in about its wing; either way it keeps 35 % of its speed and floats on.
TEST_F(SeaplaneWorld, ACapsizeRollsOnWhenBankedElseNosesInAndKeepsAThirdOfItsSpeed) {
    struct Row {
        float bank;
        bool rollsOn;
    };
    for (const Row row : {Row{0.5f, true}, Row{-0.5f, true}, Row{0.1f, false}}) {
        SCOPED_TRACE(row.bank);
        TearDown();
        SetUp();
        Seaplane& plane = spawn();
        const glm::vec3 at = position(plane) + glm::vec3(0.0f, 0.5f, 0.0f);
        placePlane(*world, 0, at, glm::vec3(0.0f, 0.0f, 20.0f), 0.0f);
        world->physics.setPositionAndRotation(body(plane), at, glm::angleAxis(row.bank, glm::vec3(0.0f, 0.0f, 1.0f)));
        capsizePlane(*world, plane);
        const glm::mat4 m = frame(plane);
        const glm::vec3 w = world->physics.angularVelocity(body(plane));
        const float aboutNose = glm::dot(w, glm::normalize(glm::vec3(m[2])));
        const float aboutWing = glm::dot(w, glm::normalize(glm::vec3(m[0])));
        if (row.rollsOn) {
            EXPECT_GT(aboutNose * row.bank, 0.0f) << "on the way it leans";
            EXPECT_GT(std::fabs(aboutNose), 3.0f * std::fabs(aboutWing));
        } else {
            EXPECT_GT(aboutWing, 0.0f) << "the nose goes down";
            EXPECT_GT(aboutWing, 3.0f * std::fabs(aboutNose));
        }
        EXPECT_LT(glm::length(world->physics.linearVelocity(body(plane)) - glm::vec3(0.0f, 0.0f, 7.0f)), 1e-3f);
        EXPECT_TRUE(plane.wrecked);
        EXPECT_NE(plane.body.get(), nullptr);
    }
}

// The crash hurts its pilot by six times the impact speed, at least 20 and at
// most 200 (the blast of the wreck beside the pilot comes on top: the first hit
// the HUD marks is the crash's own).
TEST_F(SeaplaneWorld, ACrashHurtsThePilotBySixTimesTheImpactWithinTwentyAndTwoHundred) {
    struct Row {
        float impact, damage;
    };
    for (const Row row : {Row{2.0f, 20.0f}, Row{10.0f, 60.0f}, Row{50.0f, 200.0f}}) {
        SCOPED_TRACE(row.impact);
        TearDown();
        SetUp();
        world->player.hudHealth = 250.0f;  // alive after the largest blow
        world->player.armour = 0.0f;
        Seaplane& plane = spawn();
        ASSERT_TRUE(enterPlane(*world, 0));
        placePlane(*world, 0, position(plane) + glm::vec3(0.0f, 20.0f, 0.0f), glm::vec3(0.0f, 0.0f, 30.0f), 0.0f);
        world->feedback.damageIndicators.clear();
        crashPlane(*world, plane, row.impact);
        ASSERT_FALSE(world->feedback.damageIndicators.empty());
        EXPECT_NEAR(world->feedback.damageIndicators.front().amount, row.damage, 1e-3f);
    }
}
}  // namespace
