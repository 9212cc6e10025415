// "--vantest" and "--garbagetest": bodies as cargo. Every vehicle and body is
// held by a reference that reads empty once the World has let it go, so a
// missing one prints as absent and never as a stale record.
#include "selftests/scripts/cargo_tests.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "people/Person.h"
#include "voxel/Skeleton.h"
#include "selftests/script_toolkit.h"
#include "vehicles/VehicleTypes.h"
#include "world/PlayerInput.h"
#include "world/VehiclePhysics.h"
#include "world/World.h"

namespace {

constexpr uint8_t kConcrete = 18;

// Kill a civilian at Q: a civilian of random look spawned there and killed at once.
void killCivilian(World& world, const glm::vec3& at, std::vector<Ref<Person>>& bodies) {
    Person* person = world.spawnPersonAs(at, 0);
    // A failed spawn adds nothing, so the list can be shorter than the number asked for. The
    // loading loops therefore limit themselves by its size.
    if (person == nullptr) return;
    person->die(world);
    bodies.emplace_back(person);
}

// An absent vehicle reads as zero bodies, and the cast matches the %d the prints use.
int cargoSize(const Ref<World::Vehicle>& vehicle) { return vehicle ? int(vehicle->cargo.size()) : 0; }

// The body's axes and the readings the tests print.
struct BodyFrame {
    glm::vec3 pos{0.0f};
    glm::vec3 X{1.0f, 0.0f, 0.0f}, Y{0.0f, 1.0f, 0.0f}, Z{0.0f, 0.0f, 1.0f};
};
// The first three columns of the transform are the body's axes in world space and the fourth is
// its position. Y.y therefore reads 1 for an upright vehicle and 0 for one lying on its side.
BodyFrame bodyFrame(const World& world, const World::Vehicle& v) {
    const glm::mat4 t = world.physics.bodyTransform(v.bodyId);
    return {glm::vec3(t[3]), glm::vec3(t[0]), glm::vec3(t[1]), glm::vec3(t[2])};
}

// The eye above the ground, taking the ground as 1 m below the body's centre.
float eyeHeightOver(const World& world, const glm::vec3& pos) { return world.eyePosition().y - (pos.y - 1.0f); }

// A missing person, an empty part slot and a destroyed part all read as the origin, so zeros in
// the print can mean "absent" as well as a real position.
glm::vec3 partOrOrigin(const World& world, const Person* person, int part) {
    if (person == nullptr) return glm::vec3(0.0f);
    const VoxelObject* o = person->parts[size_t(part)];
    return o != nullptr && !o->destroyed ? world.physics.bodyPosition(o->body) : glm::vec3(0.0f);
}

}  // namespace

// A body counts as whole while it has at least one part left, not only when it is intact. The
// World is asked first, so a person it has let go is not read.
int countWholeBodies(const World& world, std::span<const Ref<Person>> bodies) {
    int whole = 0;
    for (const Ref<Person>& body : bodies)
        if (world.hasPerson(body) && body->hasAnyPart()) ++whole;
    return whole;
}

// ---------------------------------------------------------------------------
// The van
// ---------------------------------------------------------------------------
bool vanTest(ScenarioContext& context) {
    static ScriptClock clock;
    static int shots = 0;
    static Ref<World::Vehicle> van, sedan, pickup;
    static std::vector<Ref<Person>> bodies;
    static float restRear = 0.0f;
    static float maxSpeed = 0.0f;
    // The due time advances by 0.5 from itself, not from the clock, so frame length does not make
    // it drift. The prints begin after 5.5 s, so the first calls catch up on 4.5, 5.0 and 5.5
    // before the pace settles at 6.0, 6.5 and so on.
    static double nextPrint = 4.5;
    static int phase = 0;
    // Negative means "not happened yet"; once set, these times are the zero from which the later
    // steps are counted.
    static double brakeTime = -1.0;
    static double crashTime = -1.0;
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(context, clock, "/van", shots, Invulnerable::Yes);
    PlayerInput& input = *ctx.input;
    // The van starts at z = -28 and drives towards +z. Braking begins past z = -5, after 23 m, and
    // the near face of the wall stands at z = 30.
    const glm::vec3 V(0.0f, 0.0f, -28.0f);

    if (crossed(0.5)) {
        van = Ref<World::Vehicle>(world.spawnScriptCar(vehicles::kVan, V, 0.0f, 0));
        sedan = Ref<World::Vehicle>(world.spawnScriptCar(vehicles::kAuto, V + glm::vec3(-6, 0, 0), 0.0f, 4));
        pickup = Ref<World::Vehicle>(world.spawnScriptCar(vehicles::kPickup, V + glm::vec3(6, 0, 0), 0.0f, 3));
        fillTerrainBox(world, glm::vec3(-8, 0, 30), glm::vec3(8, 3, 31), kConcrete);
        // Eight bodies in a row 8 m behind the van, from x = -4.0 to x = 4.4.
        for (int i = 0; i < 8; ++i) killCivilian(world, V + glm::vec3(1.2f * float(i) - 4.0f, 0.0f, -8.0f), bodies);
        placePlayer(world, V + glm::vec3(0, 0, -11), V + glm::vec3(0, 1, 0));
    }
    // The code below reads the van without checking again, so it has to stay after this test. The
    // pickup is not covered here and is checked where it is used.
    if (elapsed < 0.6 || !van || !world.physics.isValid(van->bodyId)) return false;
    const BodyFrame f = bodyFrame(world, *van.get());
    const glm::vec3 pos = f.pos;
    const VehicleId sim = van->simulation.id();

    // The reading without load, taken before the bodies go in at 2.9 s; the print at 4.9 s
    // compares the same wheel with it.
    if (crossed(1.0)) restRear = world.physics.wheelState(sim, 2).suspensionLength;
    if (elapsed > 1.0 && elapsed < 1.5) world.setFixedCamera(true, V + glm::vec3(-13, 2.2f, 9), V + glm::vec3(0, 0.2f, 0));
    if (crossed(1.4)) shot("los_tres");
    if (elapsed >= 1.5 && elapsed < 1.9)
        world.setFixedCamera(true, V + glm::vec3(-3.6f, 1.8f, 5.2f), V + glm::vec3(0, 0.4f, 0));
    if (crossed(1.8)) shot("van_frente");

    // Behind the van: E opens the rear doors.
    if (crossed(1.9)) {
        fixedCameraOff(world);
        placePlayer(world, V + glm::vec3(0.3f, 0, -3.6f), V + glm::vec3(0, 0.8f, 0));
    }
    if (crossed(2.1)) input.interactPressed = true;
    // The player steps aside, since the spot used for pressing E lies between the next camera and
    // the doors.
    if (crossed(2.25)) placePlayer(world, V + glm::vec3(2.6f, 0, -4.5f), V);
    if (crossed(2.3)) std::printf("van: E atras -> puertas abiertas=%d (1)\n", van->rearDoorsOpen ? 1 : 0);
    if (elapsed > 2.3 && elapsed < 2.9) world.setFixedCamera(true, V + glm::vec3(0, 1.9f, -6.4f), V + glm::vec3(0, 0.4f, 0));
    if (crossed(2.8)) shot("puertas_abiertas");

    // Six bodies into the van, the other two into the pickup's box.
    if (crossed(2.9)) {
        int loaded = 0;
        // Setting VAN_EMPTY to any value, even an empty one, leaves the van unloaded for
        // comparison. The pickup still gets its two bodies, so the print then shows 2 instead of
        // 8, and the later "6" does not apply.
        if (std::getenv("VAN_EMPTY") == nullptr)
            for (size_t i = 0; i < std::min<size_t>(6, bodies.size()); ++i)
                if (world.loadBodyIntoVehicle(*van.get(), bodies[i].get())) ++loaded;
        for (size_t i = 6; i < bodies.size(); ++i)
            if (pickup && world.loadBodyIntoVehicle(*pickup.get(), bodies[i].get())) ++loaded;
        std::printf("van: cargados %d (8): en la van %d, en la pickup %d\n", loaded, cargoSize(van), cargoSize(pickup));
    }
    if (elapsed > 2.9 && elapsed < 3.7) world.setFixedCamera(true, V + glm::vec3(0, 2.3f, -5), V + glm::vec3(0, 0, -0.6f));
    if (crossed(3.5)) {
        shot("carga");
        for (size_t i = 0; i < bodies.size(); ++i) {
            const Person* p = world.hasPerson(bodies[i]) ? bodies[i].get() : nullptr;
            const glm::vec3 hips = partOrOrigin(world, p, PartPelvis);
            const glm::vec3 d = partOrOrigin(world, p, PartHead) - hips;
            std::printf("van: cuerpo %zu: cadera (%+.2f %+.2f %+.2f), cabeza - cadera (%+.2f %+.2f %+.2f) "
                        "(acostado: y ~0, z ~+0.6)\n",
                        i, hips.x, hips.y, hips.z, d.x, d.y, d.z);
        }
    }
    if (elapsed > 3.7 && elapsed < 4.1) world.setFixedCamera(true, V + glm::vec3(9.5f, 3, -5), V + glm::vec3(6, 0, -1.2f));
    if (crossed(4.0)) {
        shot("pickup_caja");
        // Back behind the van, where the E press at 4.1 s has to find the doors.
        placePlayer(world, V + glm::vec3(0.3f, 0, -3.6f), V + glm::vec3(0, 0.8f, 0));
    }
    // E again closes the doors; then the player takes the wheel.
    if (crossed(4.1)) {
        fixedCameraOff(world);
        input.interactPressed = true;
    }
    if (crossed(4.9)) {
        // A loaded spring is shorter, so the sag is rest minus current: 0.300 to 0.260 prints as
        // 40 mm. It is read 0.8 s after the doors are told to close, and before the player gets
        // in.
        const float rear = world.physics.wheelState(sim, 2).suspensionLength;
        std::printf("van: E otra vez -> puertas abiertas=%d (0), cuerpos adentro %d; suspension de atras %.3f -> %.3f "
                    "(se hunde %.0f mm con la carga)\n",
                    van->rearDoorsOpen ? 1 : 0, cargoSize(van), restRear, rear, (restRear - rear) * 1000.0f);
        world.enterVehicle(*van.get());
    }
    // Read after enterVehicle, so a successful entry already shows in this same call.
    const bool driving = bool(world.drivenCar);
    const float speed = world.drivenSpeedKmh();
    if (crossed(5.4)) {
        std::printf("van: arriba=%d, HUD \"%s\", ojos a %.2f m del piso\n", driving ? 1 : 0, world.vehicleKindName(),
                    eyeHeightOver(world, pos));
        shot("primera_van");
    }
    if (driving && elapsed > 5.5) {
        maxSpeed = std::max(maxSpeed, speed);
        if (elapsed >= nextPrint) {
            nextPrint += 0.5;
            const EngineState engine = world.physics.engineState(sim);
            int contact[4];
            // Contacts print as four digits in wheel order: 1101 means wheel 2 is off the ground.
            for (int w = 0; w < 4; ++w) contact[w] = world.physics.wheelState(sim, w).contact ? 1 : 0;
            std::printf("van: t=%.1f z=%+5.1f x=%+5.1f %3.0f km/h cuerpos %d puertas %.2f hp %.0f | rpm %.0f marcha %d "
                        "embrague %.2f | ruedas %d%d%d%d giro atras %.1f rad/s\n",
                        elapsed, pos.z, pos.x, speed, cargoSize(van), van->rearDoorOpening, van->health, engine.rpm,
                        engine.gear, engine.clutch, contact[0], contact[1], contact[2], contact[3],
                        world.physics.wheelState(sim, 2).angularVelocity);
        }
    }

    // The drive: full throttle, an emergency stop, then into the wall.
    if (phase == 0 && driving && elapsed > 5.5) {
        input.moveZ = 1.0f;
        if (pos.z > -5.0f) {
            brakeTime = elapsed;
            phase = 1;
        }
    }
    if (phase == 1) {
        // The steps of the stop are timed from the moment braking began, because the time at which
        // the van reaches z = -5 depends on how it accelerates.
        const double b = brakeTime;
        input.moveZ = -1.0f;
        if (elapsed > b + 0.25 && elapsed < b + 0.3) world.setThirdPerson(true);
        if (crossed(b + 0.5)) shot("frenando");
        if (elapsed > b + 1.6) {
            std::printf("van: frenada a fondo: cuerpos adentro %d (6), puertas %d\n", cargoSize(van),
                        van->rearDoorsOpen ? 1 : 0);
            phase = 2;
        }
    }
    if (phase == 2) {
        // This works because the doors were shut at 4.1 s: from here on, open doors stand for the
        // impact. If they were already open when this phase began, the crash would be dated at
        // once.
        if (crashTime < 0.0 && van->rearDoorsOpen) crashTime = elapsed;  // the doors burst open: the crash
        if (crashTime < 0.0) {
            input.moveZ = 1.0f;
            if (pos.z > 14.0f) world.setFixedCamera(true, glm::vec3(7, 3, 20), glm::vec3(0, 0.5f, 28));
        } else {
            const double c = crashTime;
            input.moveZ = 0.0f;
            // The camera now follows the van from behind and to one side, with the rear doors and
            // anything thrown out of them near the centre of the view.
            world.setFixedCamera(true, pos + glm::vec3(5, 3.5f, -7), pos + glm::vec3(0, 0, -1.5f));
            if (crossed(c + 0.6)) shot("choque");
            if (crossed(c + 1.8)) {
                shot("despues");
                std::printf("van: CHOQUE: puertas abiertas=%d, cuerpos adentro %d de 6, maxima %.0f km/h, hp %.0f\n",
                            van->rearDoorsOpen ? 1 : 0, cargoSize(van), maxSpeed, van->health);
                return true;
            }
        }
    }
    // The way out when the player never gets to drive or the doors never burst; the phase and z in
    // the print show where the run stuck.
    if (elapsed > 26.0) {
        std::printf("van: FIN por tiempo (fase %d, z=%.1f, puertas %d, cuerpos %d)\n", phase, pos.z,
                    van->rearDoorsOpen ? 1 : 0, cargoSize(van));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// The garbage truck
// ---------------------------------------------------------------------------
bool garbageTest(ScenarioContext& context) {
    static ScriptClock clock;
    static int shots = 0;
    static Ref<World::Vehicle> truck;
    static std::vector<Ref<Person>> bodies;
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(context, clock, "/basura", shots, Invulnerable::Yes);
    PlayerInput& input = *ctx.input;
    const glm::vec3 T(0.0f, 0.0f, -8.0f);

    if (crossed(0.5)) {
        truck = Ref<World::Vehicle>(world.spawnScriptCar(vehicles::kGarbageTruck, T, 0.0f, 1));
        // Four bodies 10 m behind the truck, from x = -6.0 to x = -2.1.
        for (int i = 0; i < 4; ++i) killCivilian(world, T + glm::vec3(1.3f * float(i) - 6.0f, 0.0f, -10.0f), bodies);
        placePlayer(world, T + glm::vec3(6, 0, -9), T);
    }
    if (elapsed < 0.6 || !truck || !world.physics.isValid(truck->bodyId)) return false;
    const BodyFrame f = bodyFrame(world, *truck.get());
    const glm::vec3 pos = f.pos;

    if (elapsed > 1.0 && elapsed < 1.4) world.setFixedCamera(true, T + glm::vec3(-12, 2.5f, 1), T + glm::vec3(0, 0.8f, 0));
    if (crossed(1.35)) shot("costado");
    if (elapsed >= 1.4 && elapsed < 1.8) world.setFixedCamera(true, T + glm::vec3(-6, 3, 9), T + glm::vec3(0, 0.8f, 0));
    if (crossed(1.75)) {
        std::printf("basura: estacionado: vertical %.2f, centro a %.2f m del piso (1.00)\n", f.Y.y, pos.y);
        shot("frente");
    }

    // Three bodies into the hopper; the fourth stays on the ground.
    if (crossed(1.9)) {
        int loaded = 0;
        // The body left out is the control: the whole count should go from 4 to 1, which shows
        // that the press consumed its load and nothing else.
        for (size_t i = 0; i < std::min<size_t>(3, bodies.size()); ++i)
            if (world.loadBodyIntoVehicle(*truck.get(), bodies[i].get())) ++loaded;
        std::printf("basura: a la tolva %d (3); cuerpos enteros %d (4)\n", loaded, countWholeBodies(world, bodies));
        placePlayer(world, T + glm::vec3(0.3f, 0, -4.8f), T + glm::vec3(0, 0.8f, 0));
    }
    // Held from before the press starts until after its result is printed, so the shots of the
    // cycle share one view.
    if (elapsed > 2.4 && elapsed < 8.4)
        world.setFixedCamera(true, T + glm::vec3(2.2f, 2.6f, -9.5f), T + glm::vec3(0, 0.3f, -3.2f));
    if (crossed(2.9)) shot("tolva_cargada");
    // E at the back runs the press. The press runs while its phase is 0 or more.
    if (crossed(3.0)) input.interactPressed = true;
    if (crossed(3.1)) std::printf("basura: E atras -> prensa andando=%d (1)\n", truck->pressPhase >= 0.0f ? 1 : 0);
    // These three shots sit 1.89, 2.772 and 3.36 s after the E press at 3.0 s. If the press time
    // or the length of the cycle changes, they must move with it.
    if (crossed(4.89)) shot("barriendo");
    if (crossed(5.772)) shot("empujando");
    if (crossed(6.36)) shot("compactado");
    if (crossed(8.2)) {
        std::printf("basura: FIN DE LA PRENSA: triturados %d (3), cuerpos enteros %d (1: el del piso), prensa quieta=%d\n",
                    truck->pressCount, countWholeBodies(world, bodies), truck->pressPhase < 0.0f ? 1 : 0);
        shot("despues");
    }

    // Into the cab and a short drive.
    if (crossed(8.5)) {
        fixedCameraOff(world);
        // Built from the truck's own axes, so the spot stays beside the cab even if the truck has
        // shifted or turned. Going 1 m down from the centre puts it at ground level.
        const glm::vec3 D = pos + 1.9f * f.X - 1.0f * f.Y + 2.75f * f.Z;
        placePlayer(world, D, D + glm::vec3(-1, 1, 0));
    }
    if (crossed(8.7)) input.interactPressed = true;
    if (crossed(9.1)) {
        std::printf("basura: arriba=%d, HUD \"%s\", ojos a %.2f m del piso\n", world.drivenCar ? 1 : 0,
                    world.vehicleKindName(), eyeHeightOver(world, pos));
        shot("cabina");
    }
    // The throttle is held past the print at 12.1 s, so the speed shown is that of a truck still
    // being driven.
    if (elapsed > 9.2 && elapsed < 12.2) input.moveZ = 1.0f;
    if (crossed(11.2)) world.setThirdPerson(true);
    if (crossed(12.1)) {
        std::printf("basura: manejando: %.0f km/h, hp %.0f, vertical %.2f\n", world.drivenSpeedKmh(), truck->health, f.Y.y);
        shot("manejando");
    }
    // The fixed camera was already released at 8.5 s, so nothing is left to undo here.
    return elapsed > 12.4;
}
