// Flying the seaplane from the player's seat: the keys and the mouse, the
// cockpit and chase views, the hold to climb out, and the drawn moving parts.
#include <algorithm>
#include <cmath>
#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "aircraft/Seaplane.h"
#include "render/RenderTypes.h"
#include "world/world_test_support.h"

namespace {

constexpr float kSea = 420.0f;

class SeaplaneFlying : public HeadlessWorld {
protected:
    void SetUp() override {
        HeadlessWorld::SetUp();
        world->water.setupOpenSea(kSea, 430.0f, 0.0f, 0.0f);
    }
    Seaplane& board(const glm::vec3& at = glm::vec3(0.0f, 0.0f, 30.0f)) {
        Seaplane* plane = spawnPlane(*world, 0, at, 0.0f);
        EXPECT_NE(plane, nullptr);
        const int index = int(planeState(*world).list.size()) - 1;
        EXPECT_TRUE(enterPlane(*world, index));
        return *plane;
    }
    BodyId body(const Seaplane& plane) const { return plane.body->body; }
    glm::vec3 nose(const Seaplane& plane) const {
        return glm::normalize(glm::vec3(world->physics.bodyTransform(body(plane))[2]));
    }
    // The plane in the air at a speed, floats dry, the engine running.
    void flyAt(Seaplane& plane, float speed) {
        placePlane(*world, 0, glm::vec3(0.0f, kSea + 150.0f, 30.0f), glm::vec3(0.0f, 0.0f, speed), 0.0f);
        plane.model.engineState = FlightModel::EngineState::Running;
    }
    int countColour(const glm::vec3& colour, float glow = -1.0f) const {
        int n = 0;
        for (const ModelInstance& part : planeState(*world).parts) {
            if (glm::length(glm::vec3(part.color) - colour) > 1e-4f) continue;
            if (glow < 0.0f || part.color.w == glow) ++n;
        }
        return n;
    }
};

TEST_F(SeaplaneFlying, ThePilotsKeysAndMouse) {
    struct Row {
        const char* name;
        float speed;      // m/s in the air; 0 floats at rest
        bool testDriven;
        PlayerInput input;
        int frames;
    };
    PlayerInput w;
    w.moveZ = 1.0f;
    PlayerInput mouse;
    mouse.lookDx = 40.0f;
    mouse.lookDy = -25.0f;
    PlayerInput farMouse;
    farMouse.lookDx = 3000.0f;
    const Row rows[] = {
        {"one second of W", 0.0f, false, w, 60},
        {"W on a test-driven plane", 0.0f, true, w, 60},
        {"the mouse below steering speed", 8.0f, false, mouse, 10},
        {"the mouse above steering speed", 30.0f, false, mouse, 10},
        {"the mouse far past the cone", 30.0f, false, farMouse, 1},
    };
    bool first = true;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (!first) {  // each row on a fresh World
            TearDown();
            SetUp();
        }
        first = false;
        Seaplane& plane = board();
        if (row.speed > 0.0f) flyAt(plane, row.speed);
        if (row.testDriven) setPlaneTestControls(*world, 0, 0.0f, 0.0f, nose(plane), false, false);
        const float yaw = world->player.yaw;
        const glm::vec3 aim = plane.aim;
        run(row.frames, kFrame, row.input);
        if (row.input.moveZ > 0.0f) {
            EXPECT_NEAR(plane.throttle, row.testDriven ? 0.0f : 0.6f, 0.02f);
        }
        if (row.input.lookDx != 0.0f && row.speed < 12.0f) {
            EXPECT_FALSE(plane.mouseSteering);
            EXPECT_EQ(plane.aim, aim);
            EXPECT_NE(world->player.yaw, yaw);  // the view looks about the cockpit
        }
        if (row.speed > 12.0f) {
            EXPECT_TRUE(plane.mouseSteering);
            const float offNose = std::acos(std::clamp(glm::dot(plane.aim, nose(plane)), -1.0f, 1.0f));
            EXPECT_LE(offNose, 1.2217305f + 1e-3f);
            EXPECT_GT(offNose, 0.05f);
        }
    }
}

TEST_F(SeaplaneFlying, TheFlapKeysStepOnceAPressAndStopAtTheirEnds) {
    Seaplane& plane = board();
    PlayerInput down;
    down.jumpHeld = true;
    PlayerInput up;
    up.crouchPressed = true;
    run(1, kFrame, down);  // still held from boarding: nothing
    EXPECT_EQ(plane.model.control(CockpitControl::Flaps), 0);
    run(1);
    run(5, kFrame, down);  // held five frames: one step
    EXPECT_EQ(plane.model.control(CockpitControl::Flaps), 1);
    plane.model.control(CockpitControl::Flaps) = 3;
    run(1);
    run(1, kFrame, down);
    EXPECT_EQ(plane.model.control(CockpitControl::Flaps), 3);
    plane.model.control(CockpitControl::Flaps) = 0;
    run(1, kFrame, up);
    EXPECT_EQ(plane.model.control(CockpitControl::Flaps), 0);
    plane.model.control(CockpitControl::Flaps) = 2;
    run(1, kFrame, up);
    EXPECT_EQ(plane.model.control(CockpitControl::Flaps), 1);
}

TEST_F(SeaplaneFlying, TheKeysThePilotUsedAreEmptiedAndTheBodyCameraStaysOff) {
    PlayerInput full;
    full.moveX = full.moveZ = 1.0f;
    full.lookDx = full.lookDy = 5.0f;
    full.fireHeld = full.firePressed = full.aimHeld = full.aimPressed = true;
    full.jumpHeld = full.crouchHeld = full.crouchPressed = full.grabHeld = full.grabPressed = true;
    full.gadgetPressed = full.gadgetNextPressed = full.gadgetHeld = true;
    full.flashlightPressed = full.reloadPressed = full.kickPressed = true;
    full.weaponSlot = 3;
    full.weaponId = 4;
    full.interactHeld = true;

    PlayerInput walking = full;
    consumePlaneInput(*world, walking);  // no plane flown: untouched
    EXPECT_EQ(walking.moveZ, 1.0f);
    EXPECT_TRUE(walking.fireHeld);

    Seaplane& plane = board();
    PlayerInput flying = full;
    consumePlaneInput(*world, flying);
    EXPECT_EQ(flying.moveX, 0.0f);
    EXPECT_EQ(flying.moveZ, 0.0f);
    EXPECT_FALSE(flying.fireHeld || flying.firePressed || flying.aimHeld || flying.aimPressed);
    EXPECT_FALSE(flying.jumpHeld || flying.crouchHeld || flying.crouchPressed || flying.grabHeld || flying.grabPressed);
    EXPECT_FALSE(flying.gadgetPressed || flying.gadgetNextPressed || flying.gadgetHeld);
    EXPECT_FALSE(flying.flashlightPressed || flying.reloadPressed || flying.kickPressed);
    EXPECT_EQ(flying.weaponSlot, -1);
    EXPECT_EQ(flying.weaponId, -1);
    EXPECT_EQ(flying.lookDx, 5.0f);  // not steering: the mouse looks about the cockpit
    EXPECT_TRUE(flying.interactHeld);  // E stays for the cockpit's controls

    flyAt(plane, 30.0f);
    run(2);
    PlayerInput steering = full;
    steering.aimHeld = false;
    consumePlaneInput(*world, steering);
    EXPECT_EQ(steering.lookDx, 0.0f);

    world->player.thirdPerson = true;
    run(30);
    EXPECT_LT(world->view.thirdPersonBlend, 0.01f);
}

TEST_F(SeaplaneFlying, TheChaseCameraKeepsClearOfACliffAndHandsTheCameraBack) {
    Seaplane& plane = board();
    const glm::vec3 p = world->physics.bodyPosition(body(plane));
    BodySpec cliff;
    cliff.halfExtents = glm::vec3(20.0f, 30.0f, 1.0f);
    cliff.position = p + glm::vec3(0.0f, 0.0f, -4.0f);  // 3 m behind the hull's centre
    cliff.motionType = Motion::Static;
    cliff.layer = Layers::NON_MOVING;
    world->physics.createBody(cliff);
    PlayerInput v;
    v.kickPressed = true;
    run(1, kFrame, v);
    ASSERT_TRUE(plane.externalCamera);
    run(10);
    EXPECT_TRUE(world->scenario.fixedCamera);
    const glm::vec3 eye = world->scenario.fixedEye;
    const float full = std::sqrt(11.0f * 11.0f + 3.2f * 3.2f);
    EXPECT_GE(glm::length(eye - world->physics.bodyPosition(body(plane))), 0.25f * full - 0.05f);
    EXPECT_GT(eye.z, cliff.position.z);  // pulled in on the plane's side
    EXPECT_GE(eye.y, kSea + 0.4f);
    EXPECT_GE(world->options.fov, 70.0f);

    leavePlane(*world, false, glm::vec3(0.0f));
    EXPECT_FALSE(world->scenario.fixedCamera);
    ASSERT_TRUE(enterPlane(*world, 0));
    run(1, kFrame, v);
    run(1);
    EXPECT_TRUE(world->scenario.fixedCamera);
    world->newGame(2, false);  // a new map
    EXPECT_FALSE(world->scenario.fixedCamera);
    EXPECT_TRUE(planeState(*world).list.empty());
    EXPECT_FALSE(world->flyingPlane());
}

TEST_F(SeaplaneFlying, HoldingEClimbsOutOnlySlowAndHeldLongEnough) {
    Seaplane& plane = board();
    world->player.pitch = 1.2f;  // looking up, at no control
    PlayerInput press;
    press.interactPressed = press.interactHeld = true;
    PlayerInput hold;
    hold.interactHeld = true;
    run(1, kFrame, press);
    run(10, kFrame, hold);  // 0.18 s
    EXPECT_TRUE(world->flyingPlane());
    run(1);  // let go too early
    run(40, kFrame, hold);
    EXPECT_TRUE(world->flyingPlane());

    run(1, kFrame, press);
    run(30, kFrame, hold);
    EXPECT_FALSE(world->flyingPlane());
    EXPECT_FALSE(plane.wrecked);
}

TEST_F(SeaplaneFlying, TheCockpitWorksTheControlTheEyeRestsOn) {
    Seaplane& plane = board();
    // Boarding a cold plane looks at the master switch; E turns it on.
    PlayerInput press;
    press.interactPressed = true;
    run(1);
    EXPECT_EQ(planeState(*world).aimedControl, int(CockpitControl::Master));
    run(1, kFrame, press);
    EXPECT_EQ(plane.model.control(CockpitControl::Master), 1);
    EXPECT_TRUE(world->flyingPlane());

    // A failed start reads out its cause to the pilot, once; a plane flown by no one says nothing.
    std::vector<HudMessage>& notes = world->feedback.hudMessages;
    const size_t before = notes.size();
    plane.model.failure = StartFailure::ColdEngine;
    FlightEvents none;
    announcePlaneEvents(*world, plane, none);
    ASSERT_EQ(notes.size(), before + 1);
    EXPECT_EQ(notes.back().text, "Motor frio: falta cebar");
    announcePlaneEvents(*world, plane, none);
    EXPECT_EQ(notes.size(), before + 1);
    leavePlane(*world, false, glm::vec3(0.0f));
    FlightEvents failed;
    failed.startFailed = 1;
    announcePlaneEvents(*world, plane, failed);
    EXPECT_EQ(notes.size(), before + 1);
}

TEST_F(SeaplaneFlying, TheDrawnPartsFollowTheEngineTheRuddersThePowerAndTheEye) {
    Seaplane& plane = board();
    FlightModel& fm = plane.model;
    const glm::vec3 p = world->physics.bodyPosition(body(plane));
    const glm::vec3 black(0.09f, 0.09f, 0.1f);
    const glm::vec3 grey(0.3f, 0.3f, 0.31f);

    fm.rpm = 600.0f;
    buildPlaneParts(*world, p + glm::vec3(0.0f, 0.0f, 100.0f));
    const size_t outside = planeState(*world).parts.size();
    EXPECT_EQ(countColour(black), 3);
    EXPECT_EQ(countColour(glm::vec3(0.6f, 0.6f, 0.55f)), 0);  // no gauge faces from afar
    buildPlaneParts(*world, p);
    EXPECT_GT(planeState(*world).parts.size(), outside + 40);
    EXPECT_LT(planeState(*world).parts.size(), 160u);

    // Without power: dim faces, every warning lamp at 12 %.
    EXPECT_EQ(countColour(glm::vec3(0.6f, 0.6f, 0.55f), 1.0f), 5);
    EXPECT_EQ(countColour(0.12f * glm::vec3(1.0f, 0.1f, 0.06f), 1.0f), 3);
    EXPECT_EQ(countColour(0.12f * glm::vec3(1.0f, 0.6f, 0.1f), 1.0f), 2);

    fm.rpm = 1500.0f;
    fm.rudderTorn = 1;
    buildPlaneParts(*world, p);
    EXPECT_EQ(countColour(black), 0);
    EXPECT_EQ(countColour(grey), 6);
    EXPECT_EQ(countColour(glm::vec3(0.5f, 0.52f, 0.55f)), 0);

    // The landing light: only with the lights switched on.
    fm.operate(int(CockpitControl::Master), 1);
    SpotLight spot;
    spot.on = true;
    planeLandingLight(*world, spot);
    EXPECT_FALSE(spot.on);
    ASSERT_TRUE(fm.operate(int(CockpitControl::Lights), 1));
    planeLandingLight(*world, spot);
    EXPECT_TRUE(spot.on);
    EXPECT_FLOAT_EQ(spot.range, 90.0f);
    buildPlaneParts(*world, p);
    EXPECT_EQ(countColour(glm::vec3(0.95f, 0.97f, 0.85f), 3.0f), 5);  // lit faces
}

// The kept parts are placed each frame by the hull's drawn matrix, those square
// to the hull by a shorter road: every one must still be that matrix times the
// box in the hull's frame, however the hull is turned.
TEST_F(SeaplaneFlying, EachKeptPartIsTheHullsMatrixTimesItsBox) {
    Seaplane& plane = board();
    plane.model.control(CockpitControl::Master) = 1;  // the checklist's control blinks
    const glm::vec3 out(3.0f, kSea + 40.0f, -7.0f);
    const glm::mat4 at = glm::translate(glm::mat4(1.0f), out);
    // Level (axes with exact zeros), a quarter turn, upside down, and turned about two axes.
    const glm::mat4 attitudes[] = {
        at,
        at * glm::rotate(glm::mat4(1.0f), 1.5707964f, glm::vec3(0.0f, 1.0f, 0.0f)),
        at * glm::rotate(glm::mat4(1.0f), 3.1415927f, glm::vec3(0.0f, 0.0f, 1.0f)),
        at * glm::rotate(glm::mat4(1.0f), 0.9f, glm::normalize(glm::vec3(0.3f, 1.0f, -0.4f))) *
            glm::rotate(glm::mat4(1.0f), -0.5f, glm::vec3(0.0f, 0.0f, 1.0f)),
    };
    for (const glm::mat4& turned : attitudes) {
        SCOPED_TRACE(testing::Message() << "hull x axis " << turned[0].x << " " << turned[0].y << " " << turned[0].z);
        plane.body->transform = turned;
        buildPlaneParts(*world, out);
        const PlanePartCache& kept = plane.drawnParts;
        ASSERT_TRUE(kept.valid && kept.key.cockpit);
        ASSERT_GT(kept.square, 20u);
        ASSERT_LT(kept.square, kept.steady.size());
        ASSERT_FALSE(kept.blinking.empty());
        const std::vector<ModelInstance>& parts = planeState(*world).parts;
        ASSERT_GE(parts.size(), kept.steady.size());
        for (size_t i = 0; i < kept.steady.size(); ++i) {
            const glm::mat4& box = kept.steady[i].model;
            if (i < kept.square) {
                EXPECT_EQ(glm::vec4(0.0f, box[0].y, box[0].z, box[1].x), glm::vec4(0.0f)) << i;
                EXPECT_EQ(glm::vec2(box[1].z, box[2].x), glm::vec2(0.0f)) << i;
                EXPECT_EQ(box[2].y, 0.0f) << i;
            }
            const glm::mat4 want = turned * box;
            for (int c = 0; c < 4; ++c)  // the axes to float rounding, the centre (some 400 m out) to a millimetre
                EXPECT_LT(glm::length(parts[i].model[c] - want[c]), c < 3 ? 1e-5f : 1e-3f)
                    << "box " << i << " column " << c;
            for (int c = 0; c < 3; ++c) EXPECT_EQ(parts[i].model[c].w, 0.0f) << "box " << i << " column " << c;
            EXPECT_EQ(parts[i].model[3].w, 1.0f) << "box " << i;
            if (std::find(kept.blinking.begin(), kept.blinking.end(), uint16_t(i)) == kept.blinking.end()) {
                EXPECT_EQ(parts[i].color, kept.steady[i].color) << i;
            }
        }
        for (const uint16_t i : kept.blinking) EXPECT_EQ(parts[i].color.w, 3.0f) << i;  // the highlight glows
    }
}

TEST_F(SeaplaneFlying, TheSteeringViewSettlesOnTheAimExactly) {
    // The view's lag behind the aim and the eye's sway ease away every frame;
    // once below the smallest normal float they are zero, not stuck a few
    // subnormal steps above it.
    Seaplane& plane = board();
    flyAt(plane, 30.0f);
    run(2);
    ASSERT_TRUE(plane.mouseSteering);
    PlaneState& planes = planeState(*world);
    ASSERT_TRUE(planes.steeringView);
    planes.steerYawOffset = 3.0e-37f;
    planes.steerPitchOffset = -3.0e-37f;
    world->player.viewOffset = glm::vec3(2.0e-37f, -2.0e-37f, 1.0e-37f);
    run(40);
    EXPECT_EQ(planes.steerYawOffset, 0.0f);
    EXPECT_EQ(planes.steerPitchOffset, 0.0f);
    EXPECT_EQ(world->player.viewOffset, glm::vec3(0.0f));
}

TEST_F(SeaplaneFlying, KeptPartsMatchAFreshBuildWhateverChanges) {
    Seaplane& plane = board();
    FlightModel& fm = plane.model;
    const glm::vec3 p = world->physics.bodyPosition(body(plane));
    glm::vec3 eye = p;
    fm.fuel = fm.fuelCapacity;
    fm.oilPressure = 60.0f;
    // Each row changes one thing the parts show; the parts kept from the frame
    // before must come out as a build from nothing would make them.
    const struct {
        const char* what;
        std::function<void()> change;
    } rows[] = {
        {"the hull moves and turns", [&] { placePlane(*world, 0, p + glm::vec3(5.0f, 2.0f, -3.0f), glm::vec3(0.0f), 0.8f); }},
        {"the master switch (power, faces, checklist)", [&] { fm.control(CockpitControl::Master) = 1; }},
        {"the blink", [&] { world->time.clock += 0.1f; }},
        {"the lights switch (lamps)", [&] { fm.control(CockpitControl::Lights) = 1; }},
        {"the magnetos", [&] { fm.control(CockpitControl::Magnetos) = 2; }},
        {"the fuel selector", [&] { fm.control(CockpitControl::FuelSelector) = 1; }},
        {"the mixture", [&] { fm.control(CockpitControl::Mixture) = 1; }},
        {"the flaps easing", [&] { plane.flapPosition = 1.3f; }},
        {"the water rudders", [&] { fm.control(CockpitControl::WaterRudders) = 1; }},
        {"the starter held", [&] { plane.starterHeld = 1; }},
        {"a primer stroke", [&] { fm.primerStrokes = 3; }},
        {"the fuel running low", [&] { fm.fuel = 0.05f * fm.fuelCapacity; }},
        {"a flooded engine", [&] { fm.engineState = FlightModel::EngineState::Flooded; }},
        {"the engine running", [&] { fm.engineState = FlightModel::EngineState::Running; }},
        {"the oil pressure low", [&] { fm.oilPressure = 10.0f; }},
        {"a stall", [&] {
             fm.stalled = true;
             plane.airTime = 1.0f;
             world->time.clock = 100.1f;  // the warning's blink on
         }},
        {"the throttle and the propeller", [&] {
             plane.throttle = 0.7f;
             fm.rpm = 1500.0f;
             plane.propellerAngle = 1.1f;
         }},
        {"the fuel pressure", [&] { fm.fuelPressure = 3.0f; }},
        {"the rudders torn off", [&] { fm.rudderTorn = 1; }},
        {"the eye too far for the cockpit", [&] { eye = p + glm::vec3(0.0f, 0.0f, 100.0f); }},
    };
    buildPlaneParts(*world, eye);
    std::vector<ModelInstance> before = planeState(*world).parts;
    const auto same = [](const std::vector<ModelInstance>& a, const std::vector<ModelInstance>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].model != b[i].model || a[i].color != b[i].color) return false;
        return true;
    };
    for (const auto& row : rows) {
        row.change();
        buildPlaneParts(*world, eye);
        const std::vector<ModelInstance> kept = planeState(*world).parts;
        plane.drawnParts.valid = false;
        buildPlaneParts(*world, eye);
        const std::vector<ModelInstance>& fresh = planeState(*world).parts;
        EXPECT_TRUE(same(kept, fresh)) << row.what;
        EXPECT_FALSE(same(fresh, before)) << row.what << " changes nothing drawn";
        before = fresh;
    }
}

// Each frame's boxes are written over the last frame's list: whatever that
// list held, more boxes or fewer, the frame must come out as a build into an
// empty list, each plane's boxes after the one's before.
TEST_F(SeaplaneFlying, AFramesPartsDoNotDependOnWhatTheListHeldBefore) {
    Seaplane& plane = board();
    plane.model.control(CockpitControl::Master) = 1;  // the checklist's control blinks
    plane.model.rpm = 1500.0f;                         // six blades
    Seaplane* other = spawnPlane(*world, 0, glm::vec3(60.0f, 0.0f, 30.0f), 1.0f);
    ASSERT_NE(other, nullptr);
    const glm::vec3 first = world->physics.bodyPosition(body(plane));
    const glm::vec3 second = world->physics.bodyPosition(body(*other));
    const glm::vec3 away = first + glm::vec3(0.0f, 0.0f, -100.0f);
    const auto same = [](const std::vector<ModelInstance>& a, const std::vector<ModelInstance>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].model != b[i].model || a[i].color != b[i].color) return false;
        return true;
    };
    // The eye in one cockpit or the other, or near neither: each plane draws its
    // cockpit or not, so the list grows, shrinks or keeps its length.
    const struct {
        const char* what;
        glm::vec3 before, now;
        int grows;  // -1 fewer boxes than the list held, 0 as many, 1 more
    } rows[] = {
        {"the first cockpit, then none", first, away, -1},
        {"none, then the first cockpit", away, first, 1},
        {"the first cockpit again", first, first, 0},
        {"the first cockpit, then the second", first, second, -1},  // the second's has no power: no bars
        {"the second cockpit, then the first", second, first, 1},
        {"the second cockpit, then none", second, away, -1},
    };
    for (const auto& row : rows) {
        buildPlaneParts(*world, row.before);
        const size_t held = planeState(*world).parts.size();
        buildPlaneParts(*world, row.now);
        const std::vector<ModelInstance> written = planeState(*world).parts;
        planeState(*world).parts.clear();
        planeState(*world).parts.shrink_to_fit();
        buildPlaneParts(*world, row.now);
        EXPECT_TRUE(same(written, planeState(*world).parts)) << row.what << " (the list held " << held << ")";
        EXPECT_EQ((written.size() > held) - (written.size() < held), row.grows) << row.what;
    }
}

}  // namespace

TEST_F(SeaplaneFlying, TheStallLampBlinksThreeTenthsOfEveryHalfSecond) {
    Seaplane& plane = board();
    FlightModel& fm = plane.model;
    const glm::vec3 p = world->physics.bodyPosition(body(plane));
    const glm::vec3 red(1.0f, 0.1f, 0.06f);  // the stall lamp's, as the engine-stopped lamp's
    ASSERT_TRUE(fm.operate(int(CockpitControl::Master), 1));
    ASSERT_TRUE(fm.hasPower());
    fm.stalled = 1;
    plane.airTime = 1.0f;
    const struct {
        float clock;
        bool lit;
    } rows[] = {{0.0f, true}, {0.29f, true}, {0.31f, false}, {0.49f, false}, {0.5f, true},
                {7.75f, true}, {100.2f, true}, {100.4f, false}, {3601.1f, true}, {3601.45f, false}};
    for (const auto& row : rows) {
        world->time.clock = row.clock;
        buildPlaneParts(*world, p);
        // The engine-stopped lamp is lit throughout; the stall lamp with it in the first 0.3 s.
        EXPECT_EQ(countColour(red, 3.0f), row.lit ? 2 : 1) << "clock " << row.clock;
    }
    plane.airTime = 0.2f;  // not yet half a second off the water
    world->time.clock = 0.1f;
    buildPlaneParts(*world, p);
    EXPECT_EQ(countColour(red, 3.0f), 1);
}
