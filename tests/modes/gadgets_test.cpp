// The support gadgets: the wheel and the "next" key, who may launch, the camera
// override, the two drones flown with fixed input and the mortar's salvo.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "modes/Gadgets.h"
#include "modes/HuntMode.h"
#include "modes/WaveMode.h"
#include "world/world_test_support.h"

namespace {

// The tests rely on the order of the list makeGadgets() returns: index 0 is cast to KamikazeDrone,
// 1 to GrenadeDrone and 2 to Mortar. A new order there makes the reference casts below throw.
class GadgetWorld : public HeadlessWorld {
protected:
    // The base SetUp has to run first, because the lines after it already use world.
    void SetUp() override {
        HeadlessWorld::SetUp();
        world->gadgets = makeGadgets();
        world->weapons.selectedGadget = 0;
        world->selfTest.playerInvulnerable = true;
    }
    // The index is not checked, and the reference dies as soon as a test assigns a new list to
    // world->gadgets, so fetch the gadget again after makeGadgets().
    Gadget& gadget(int i) { return *world->gadgets[size_t(i)]; }
    // The first surface under a point, as the drones' rays find it.
    float ground(const glm::vec3& p) const {
        RayHit hit;
        const glm::vec3 top(p.x, 40.0f, p.z);
        // The ray starts at height 40 and is 80 long, so it finds surfaces down to -40. A miss
        // counts as ground at height 0.
        if (!world->physics.rayCast(top, glm::vec3(0, -1, 0), 80.0f, hit, BodyFilter{}, 0b111u)) return 0.0f;
        return hit.point.y;
    }

    // A drone put straight into flight at a point, as a launch leaves it.
    template <class T>
    T& flying(int index, const glm::vec3& at) {
        // A reference dynamic_cast throws std::bad_cast when the index holds another gadget type,
        // so a wrong index fails the test at this point.
        T& drone = dynamic_cast<T&>(gadget(index));
        drone.state = FpvDrone::Flying;
        drone.position = at;
        drone.velocity = glm::vec3(0.0f);
        // A full battery, so a test that wants the fall has to empty it after this call.
        drone.battery = drone.flightTime();
        drone.stateTime = 1.0f;
        // Called after the fields are set, so onLaunch() finds the drone already flying at its
        // place. No launch key or permission check is involved on this path.
        drone.onLaunch();
        return drone;
    }
    // n frames of flight with the same input.
    void fly(FpvDrone& drone, int frames, const PlayerInput& held) {
        // Stops as soon as the drone leaves Flying, so callers can pass a generous upper limit.
        // Only the drone is updated; the World itself does not step.
        for (int i = 0; i < frames && drone.state == FpvDrone::Flying; ++i) {
            // update() gets a fresh copy on each frame, so input it clears on one frame is still
            // held on the next.
            PlayerInput input = held;
            drone.update(*world, kFrame, input);
        }
    }
};

// ---------------------------------------------------------------------------
// Wheel and permissions
// ---------------------------------------------------------------------------
TEST_F(GadgetWorld, WheelKeySequencesChooseOrLaunch) {
    enum Key { Up, Held, Tap };
    struct Case {
        const char* what;
        int gadgets;       // list size (0: empty)
        bool allowed;      // false: an indoor map
        bool activeFirst;  // the selected gadget already in the air
        float holdSeconds; // 0: a press on its own frame, no hold
        float pointerX;    // per-frame look delta while held
        int selectedAfter;
        bool launched;     // the selected gadget active afterwards
        bool wheelSeen;
    };
    const Case cases[] = {
        {"tap launches on release", 3, true, false, 0.1f, 0.0f, 0, true, false},
        {"hold past the delay, pointer right picks the second", 3, true, false, 0.5f, 8.0f, 1, false, true},
        {"hold near the centre picks nothing, launches nothing", 3, true, false, 0.5f, 0.5f, 0, false, true},
        {"one gadget: the wheel never opens, release launches", 1, true, false, 0.5f, 8.0f, 0, true, false},
        {"not allowed: a long hold opens nothing and launches nothing", 3, false, false, 0.5f, 8.0f, 0, false, false},
        {"an active gadget sees the press and ends", 3, true, true, 0.0f, 0.0f, 0, false, false},
        {"an empty list does nothing", 0, true, false, 0.5f, 8.0f, 0, false, false},
    };
    // All cases share one World, so each pass first rebuilds the list and resets the selection,
    // map kind, camera override and wheel flags. A case that changes more state must reset it here
    // too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world->gadgets = makeGadgets();
        // The full list has three entries: 3 keeps them, 1 cuts to the first and 0 leaves an empty
        // list.
        world->gadgets.resize(size_t(c.gadgets == 1 ? 1 : c.gadgets));
        // The lone gadget must be a mortar because the end of the loop casts whatever was launched
        // to Mortar.
        if (c.gadgets == 1) world->gadgets[0] = std::make_unique<Mortar>();
        if (c.gadgets == 3) std::swap(world->gadgets[0], world->gadgets[2]);  // the mortar first: it flies nowhere
        world->weapons.selectedGadget = 0;
        world->scenario.mapKind = c.allowed ? 2 : 4;
        world->setCameraOverride(false, {}, {}, 0.0f, {});
        world->gadgetWheel.held = world->gadgetWheel.open = false;
        if (c.activeFirst) {
            auto& mortar = dynamic_cast<Mortar&>(gadget(0));
            // Setting the state by hand is enough to make the mortar count as active, without
            // going through a launch.
            mortar.state = Mortar::Aiming;
        }
        bool wheelSeen = false;
        if (c.holdSeconds > 0.0f) {
            for (float t = 0.0f; t < c.holdSeconds; t += kFrame) {
                PlayerInput in;
                in.gadgetHeld = true;
                // The press is an edge: true on the first frame only, while gadgetHeld stays true
                // throughout. Comparing floats with == is exact here because t starts at 0.0f.
                in.gadgetPressed = t == 0.0f;
                in.lookDx = c.pointerX;
                world->update(kFrame, in);
                // Sampled on each held frame, because the wheel is closed again by the time the
                // key has been released.
                wheelSeen = wheelSeen || world->gadgetWheel.open;
            }
            world->update(kFrame, PlayerInput{});  // let go
        } else {
            PlayerInput in;
            // A single press with no release frame after it: the active mortar must react to the
            // press itself, so the case expects it inactive straight away.
            in.gadgetPressed = in.gadgetHeld = true;
            world->update(kFrame, in);
        }
        EXPECT_EQ(wheelSeen, c.wheelSeen);
        EXPECT_FALSE(world->gadgetWheel.open);
        // With an empty list currentGadget() is null, so the checks below, which dereference it,
        // have to be skipped.
        if (c.gadgets == 0) {
            EXPECT_EQ(world->currentGadget(), nullptr);
            continue;
        }
        EXPECT_EQ(world->weapons.selectedGadget, c.selectedAfter);
        EXPECT_EQ(world->currentGadget()->isActive(), c.launched);
        // A launched mortar is ended here, while its object still exists; the next pass replaces
        // the whole list.
        if (world->currentGadget()->isActive()) dynamic_cast<Mortar&>(*world->currentGadget()).finish(*world, false);
    }
}

// The key moves the selection from 0 to 1, and an index of 7 in a list of three is clamped to 2.
// Once the mortar at 2 is active, neither the key nor selectGadget(0) may move it.
TEST_F(GadgetWorld, NextKeyAndSelectWaitWhileAGadgetFlies) {
    PlayerInput next;
    next.gadgetNextPressed = true;
    world->update(kFrame, next);
    EXPECT_EQ(world->weapons.selectedGadget, 1);
    world->weapons.selectedGadget = 7;  // beyond the list: clamped on the next frame
    world->update(kFrame, PlayerInput{});
    EXPECT_EQ(world->weapons.selectedGadget, 2);
    dynamic_cast<Mortar&>(gadget(2)).state = Mortar::Aiming;
    world->update(kFrame, next);
    world->selectGadget(0);
    EXPECT_EQ(world->weapons.selectedGadget, 2);
}

TEST_F(GadgetWorld, WhoMayLaunchGadgets) {
    struct Case {
        const char* what;
        // A plain function pointer is enough since the lambdas capture nothing. Each one changes a
        // single condition of the allowed outdoor sandbox, so a refusal can be blamed on that
        // condition.
        void (*set)(World&);
        bool allowed;
    };
    const Case cases[] = {
        {"the sandbox outdoors", [](World&) {}, true},
        {"god mode", [](World& w) { w.god.godMode = true; }, false},
        {"robot form", [](World& w) { w.robotMode = true; }, false},
        {"the menu's scene", [](World& w) { w.scenario.menuScene = true; }, false},
        {"dead", [](World& w) { w.player.dead = true; }, false},
        {"bullet camera", [](World& w) { w.view.bulletCam.active = true; }, false},
        {"rooms map", [](World& w) { w.scenario.mapKind = 1; }, false},
        {"raid map", [](World& w) { w.scenario.mapKind = 9; }, false},
        {"house map", [](World& w) { w.scenario.mapKind = 12; }, false},
        {"war map", [](World& w) { w.scenario.mapKind = 15; }, true},
        {"a zombie mode", [](World& w) { w.modeRun.mode = std::make_unique<WaveMode>(0); }, false},
        {"a mode without support", [](World& w) { w.modeRun.mode = std::make_unique<HuntMode>(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(*world);
        EXPECT_EQ(world->canUseGadgets(), c.allowed);
        // Undoes whatever any case may have set, without asking which one ran. A new case that
        // touches another field needs its reset added here, or it spoils the cases after it.
        world->god.godMode = world->robotMode = world->scenario.menuScene = world->player.dead = false;
        world->view.bulletCam.active = false;
        world->scenario.mapKind = 2;
        // No mode at all is the sandbox, the state the first case starts from.
        world->modeRun.mode.reset();
    }
}

TEST_F(GadgetWorld, CameraOverrideOffRestoresTheViewAndConsumeKeepsEnter) {
    world->setCameraOverride(true, glm::vec3(1, 2, 3), glm::vec3(4, 5, 6), 86.0f, glm::vec3(1, 0, 0));
    EXPECT_TRUE(world->scenario.fixedCamera);
    EXPECT_EQ(world->scenario.fixedUp, glm::vec3(1, 0, 0));
    EXPECT_FLOAT_EQ(world->options.fov, 86.0f);
    // The call that switches off passes a field of view of 90 and an up vector of (0, 0, 1), yet
    // 40 and (0, 1, 0) are expected: the arguments are ignored and the normal view comes back.
    world->setCameraOverride(false, glm::vec3(0), glm::vec3(0, 0, 1), 90.0f, glm::vec3(0, 0, 1));
    EXPECT_FALSE(world->scenario.fixedCamera);
    EXPECT_EQ(world->scenario.fixedUp, glm::vec3(0, 1, 0));
    EXPECT_FLOAT_EQ(world->options.fov, 40.0f);

    PlayerInput input;
    input.moveZ = 1.0f;
    input.firePressed = input.gadgetHeld = input.restartPressed = true;
    input.weaponId = 3;
    // consume() clears movement, fire and the gadget key but leaves restartPressed alone. The
    // weapon goes to -1 and not 0, because 0 is a real weapon index.
    input.consume();
    EXPECT_EQ(input.moveZ, 0.0f);
    EXPECT_FALSE(input.firePressed || input.gadgetHeld);
    EXPECT_EQ(input.weaponId, -1);
    EXPECT_TRUE(input.restartPressed);
}

TEST_F(GadgetWorld, GroundHeightReadsTheTerrainNotWhatStandsOnIt) {
    // A crate on the flat test map: the floor under it is as high as anywhere.
    const float floor = world->groundHeight(-3.0f, -3.0f);
    addBoxObject(glm::vec3(3.0f, floor + 0.2f, 3.0f), true);
    RayHit top;
    // Proves that a ray does hit the crate well above the floor. Without this check the last
    // comparison would also pass if the crate had not been created at all.
    ASSERT_TRUE(world->physics.rayCast(glm::vec3(3.0f, floor + 5.0f, 3.0f), glm::vec3(0.0f, -1.0f, 0.0f), 10.0f, top,
                                       BodyFilter{}, RayMask::StaticAndMoving));
    ASSERT_GT(top.point.y, floor + 0.3f) << "the crate stands there";
    EXPECT_FLOAT_EQ(world->groundHeight(3.0f, 3.0f), floor);
}

// ---------------------------------------------------------------------------
// Drones
// ---------------------------------------------------------------------------
TEST_F(GadgetWorld, DroneSteadySpeedsAndClimb) {
    struct Case {
        const char* what;
        bool turbo, climb;
        float horizontal, vertical;
    };
    const Case cases[] = {
        {"cruise", false, false, 20.5f, 0.0f},
        {"turbo", true, false, 27.3f, 0.0f},
        {"climb", false, true, 20.5f, 10.0f},
    };
    // The same drone object serves all three cases; flying() puts back its position, velocity and
    // battery each time. Climbing must not cost forward speed: it expects the same 20.5 as cruise.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Far outside the map nothing is in the way.
        KamikazeDrone& drone = flying<KamikazeDrone>(0, glm::vec3(400.0f, 30.0f, 400.0f));
        drone.yaw = 0.0f;
        PlayerInput in;
        in.moveZ = 1.0f;
        in.sprintHeld = c.turbo;
        in.jumpHeld = c.climb;
        drone.position.y = 0.0f;
        // Ten seconds give the speed time to settle. At nearly 10 m/s the climb would pass 70 m in
        // that time, so this case also meets the height limit, where the vertical speed still
        // reads 10.
        fly(drone, 10 * 60, in);
        ASSERT_EQ(drone.state, FpvDrone::Flying);
        EXPECT_NEAR(glm::length(glm::vec2(drone.velocity.x, drone.velocity.z)), c.horizontal, 0.1f);
        EXPECT_NEAR(drone.velocity.y, c.vertical, 0.1f);
        EXPECT_LE(drone.position.y, 70.0f);
        drone.state = FpvDrone::Idle;
    }
}

TEST_F(GadgetWorld, DroneTouchBouncesSlowAndExplodesFast) {
    // With 3 m/s sideways these are touches at 5 m/s and about 9.5 m/s overall, one on each side
    // of the speed that sets the charge off.
    for (const float down : {4.0f, 9.0f}) {
        SCOPED_TRACE(down);
        world->gadgets = makeGadgets();
        const glm::vec3 P(10.0f, 0.0f, -12.0f);
        // P has height 0, so the drone starts 0.3 m above the surface, close enough for the single
        // frame flown below to count as a touch.
        KamikazeDrone& drone = flying<KamikazeDrone>(0, P + glm::vec3(0.0f, ground(P) + 0.3f, 0.0f));
        drone.velocity = glm::vec3(3.0f, -down, 0.0f);
        fly(drone, 1, PlayerInput{});
        if (down < 5.0f) {
            EXPECT_EQ(drone.state, FpvDrone::Flying);
            EXPECT_GE(drone.velocity.y, -0.01f);  // the speed into the ground is gone
            // 70 % of 3 m/s is 2.1; the limit of 1.5 leaves room for what else slows the drone
            // within that frame.
            EXPECT_GT(drone.velocity.x, 1.5f);    // 70 % of the rest kept
            EXPECT_EQ(drone.blastCount, 0);
        } else {
            EXPECT_EQ(drone.state, FpvDrone::Ending);
            EXPECT_EQ(drone.blastCount, 1);
        }
    }
}

TEST_F(GadgetWorld, EmptyBatteryFallsAndExplodesOnContactOrSixSecondsLater) {
    // Over the ground: it falls and any contact blows it up.
    const glm::vec3 P(-12.0f, 0.0f, 10.0f);
    KamikazeDrone& low = flying<KamikazeDrone>(0, P + glm::vec3(0.0f, ground(P) + 6.0f, 0.0f));
    low.battery = 0.0f;
    // Five seconds are less than the six after which an empty drone explodes anyway, so an
    // explosion within this limit must come from the contact.
    fly(low, 5 * 60, PlayerInput{});
    EXPECT_EQ(low.state, FpvDrone::Ending);
    EXPECT_EQ(low.blastCount, 1);

    // In the open far from anything: 6 s after the battery ran out.
    world->gadgets = makeGadgets();
    KamikazeDrone& high = flying<KamikazeDrone>(0, glm::vec3(900.0f, 60.0f, 900.0f));
    high.battery = 0.0f;
    int frames = 0;
    // Written out instead of calling fly() because the number of frames is the result: about 360
    // of them make the 6 s.
    for (; frames < 10 * 60 && high.state == FpvDrone::Flying; ++frames) {
        PlayerInput in;
        high.update(*world, kFrame, in);
    }
    EXPECT_EQ(high.state, FpvDrone::Ending);
    EXPECT_NEAR(float(frames) * kFrame, 6.0f, 0.05f);
    // The ending view goes back to the player after 2.8 s, on the cooldown.
    for (int i = 0; i < 3 * 60; ++i) {
        PlayerInput in;
        high.update(*world, kFrame, in);
    }
    EXPECT_EQ(high.state, FpvDrone::Idle);
    EXPECT_FALSE(world->scenario.fixedCamera);
    // Three seconds were run and the view returned after 2.8, so about 0.2 s of the 30 s cooldown
    // may already be gone; the tolerance covers that.
    EXPECT_NEAR(high.cooldownLeft, 30.0f, 0.5f);
    GadgetHud hud;
    high.hud(hud);
    EXPECT_GE(hud.battery, 0.0f);
}

TEST_F(GadgetWorld, GrenadeDroneDropsThreeAndComesBackWithoutABlast) {
    world->weapons.selectedGadget = 1;
    PlayerInput launch;
    launch.gadgetPressed = true;
    // Launched through the World's own update and not with flying(), so the key press, the
    // selected index and the launch path are covered as well.
    world->update(kFrame, launch);
    auto& drone = dynamic_cast<GrenadeDrone&>(gadget(1));
    ASSERT_EQ(drone.state, FpvDrone::Flying);
    EXPECT_EQ(drone.grenadesLeft, 3);
    world->particles.debrisCap = 1;  // one loose chunk at a time: the grenades' chunks are not what is counted
    const size_t before = world->weaponSide.liveGrenades.size();
    // The peak has to be tracked frame by frame, because the grenades explode during the flight
    // and the final count is back where it began.
    size_t most = before;
    int frame = 0;
    // The fire key held on every frame drops one per 0.45 s, none in the first 0.35 s.
    for (; frame < 60 && drone.state == FpvDrone::Flying; ++frame) {
        PlayerInput fire;
        fire.firePressed = true;
        fire.jumpHeld = true;
        world->update(kFrame, fire);
        most = std::max(most, world->weaponSide.liveGrenades.size());
        if (frame == 15) {
            EXPECT_EQ(drone.grenadesLeft, 3);
        }
    }
    // Sixty frames are about one second. With drops near 0.35 s and 0.80 s and the next due near
    // 1.25 s, two of three are gone. Frame 15, about 0.25 s in, still has all three.
    EXPECT_EQ(drone.grenadesLeft, 1);
    for (; frame < 12 * 60 && drone.state == FpvDrone::Flying; ++frame) {
        PlayerInput fire;
        fire.firePressed = true;
        world->update(kFrame, fire);
        most = std::max(most, world->weaponSide.liveGrenades.size());
    }
    EXPECT_EQ(drone.grenadesLeft, 0);
    // The loop ends at the first state other than Flying, so finding Idle here means the drone
    // came back without passing through Ending.
    EXPECT_EQ(drone.state, FpvDrone::Idle);
    EXPECT_EQ(drone.blastCount, 0);
    EXPECT_NEAR(drone.cooldownLeft, 35.0f, 0.1f);
    EXPECT_FALSE(world->scenario.fixedCamera);
    // All three were in the air at once; by now they have gone off on their fuses.
    EXPECT_EQ(most, before + 3);
    EXPECT_EQ(world->weaponSide.liveGrenades.size(), before);
}

// ---------------------------------------------------------------------------
// Mortar
// ---------------------------------------------------------------------------
TEST_F(GadgetWorld, MortarSalvoLandsAroundTheAimInFiveTimedBlasts) {
    // A huge map keeps the edge from pulling the aim in, so the starting distance of 45 m can be
    // measured alone.
    world->scenario.halfMapSize = 1000.0f;
    world->weapons.selectedGadget = 2;
    auto& mortar = dynamic_cast<Mortar&>(gadget(2));
    PlayerInput launch;
    launch.gadgetPressed = true;
    world->update(kFrame, launch);
    ASSERT_EQ(mortar.state, Mortar::Aiming);
    EXPECT_NEAR(glm::length(glm::vec2(mortar.aimPoint.x - mortar.origin.x, mortar.aimPoint.z - mortar.origin.z)), 45.0f,
                0.1f);
    world->scenario.halfMapSize = 30.0f;  // the aim is pulled back onto the map
    // Emptied so that the five entries checked below can only come from this salvo.
    world->objectDamage.pendingExplosions.clear();
    // One loose chunk at a time: the case times the salvo, and the hundreds of
    // chunks its five blasts throw out of the floor cost four times the rest.
    world->particles.debrisCap = 1;
    PlayerInput fire;
    fire.firePressed = true;
    world->update(kFrame, fire);
    ASSERT_EQ(mortar.state, Mortar::Firing);
    ASSERT_EQ(mortar.impactPoints.size(), 5u);
    EXPECT_FLOAT_EQ(mortar.impactPoints[0].x, mortar.aimPoint.x);
    EXPECT_FLOAT_EQ(mortar.impactPoints[0].z, mortar.aimPoint.z);
    // A reference to the live list, not a copy: the check at the end of the test sees it empty
    // once the blasts have gone off.
    const std::vector<PendingExplosion>& pending = world->objectDamage.pendingExplosions;
    ASSERT_EQ(pending.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const glm::vec3 p = mortar.impactPoints[size_t(i)];
        EXPECT_LE(glm::length(glm::vec2(p.x - mortar.aimPoint.x, p.z - mortar.aimPoint.z)), 6.0f);
        EXPECT_NEAR(p.y, world->terrain.heightAt(p.x, p.z) + 0.15f, 1e-4f);
        EXPECT_EQ(pending[size_t(i)].position, p);
        EXPECT_FLOAT_EQ(pending[size_t(i)].size, 1.25f);
        // the rest of the firing frame has already counted one frame down
        EXPECT_NEAR(pending[size_t(i)].delay + kFrame, 2.6f + 0.45f * float(i), 1e-4f);
    }
    EXPECT_FLOAT_EQ(mortar.cooldownLeft, 0.0f);  // the cooldown waits for the view to return
    // The last shell is due at 2.6 + 0.45 * 4 = 4.4 s. Seven seconds leave time for it and for the
    // view's return, and the loop stops as soon as the mortar is inactive.
    for (int i = 0; i < 7 * 60 && mortar.isActive(); ++i) world->update(kFrame, PlayerInput{});
    EXPECT_EQ(mortar.state, Mortar::Idle);
    EXPECT_NEAR(mortar.cooldownLeft, 40.0f, 0.1f);
    EXPECT_TRUE(pending.empty());
}

TEST_F(GadgetWorld, MortarAimStaysInRangeAndCancelCostsNothing) {
    world->scenario.halfMapSize = 1000.0f;
    world->weapons.selectedGadget = 2;
    auto& mortar = dynamic_cast<Mortar&>(gadget(2));
    PlayerInput launch;
    launch.gadgetPressed = true;
    world->update(kFrame, launch);
    PlayerInput far;
    far.lookDy = -20000.0f;  // the mouse pushes the point far ahead
    world->update(kFrame, far);
    // On the wide map only the range limit acts, so the huge mouse movement ends at 160 m from the
    // origin.
    EXPECT_NEAR(glm::length(glm::vec2(mortar.aimPoint.x - mortar.origin.x, mortar.aimPoint.z - mortar.origin.z)), 160.0f,
                0.05f);
    // With the map shrunk to 30 the edge wins over the range: the aim stays 2 m inside it, so at
    // most 28 on each axis.
    world->scenario.halfMapSize = 30.0f;
    world->update(kFrame, far);
    EXPECT_LE(std::abs(mortar.aimPoint.x), 28.0f);
    EXPECT_LE(std::abs(mortar.aimPoint.z), 28.0f);
    PlayerInput cancel;
    cancel.aimPressed = true;
    world->update(kFrame, cancel);
    EXPECT_EQ(mortar.state, Mortar::Idle);
    EXPECT_FLOAT_EQ(mortar.cooldownLeft, 0.0f);
    EXPECT_FALSE(world->scenario.fixedCamera);
    GadgetHud hud;
    mortar.hud(hud);
    // The mortar reports -1 where the drone's HUD value is expected to be zero or more.
    EXPECT_FLOAT_EQ(hud.battery, -1.0f);
}

}  // namespace
