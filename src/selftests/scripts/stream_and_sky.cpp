// Scenario tests of the maps built around the player and of the sky: 40 s at the
// wheel across the streamed desert, leaving the streamed desert for an ordinary
// map, a drive through the streamed city and back to a wall broken on the way,
// and the night sky, the moon and the sun under four weather presets.
#include "selftests/scripts/stream_and_sky.h"

#include "modes/OpenWorld.h"
#include "people/Person.h"
#include "render/RenderTypes.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "terrain/Terrain.h"
#include "vehicles/VehicleRecord.h"
#include "world/PlayerInput.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <glm/glm.hpp>

namespace {

// Looks from the player's eye height far along `d`.
void lookAlong(World& world, const glm::vec3& d) {
    // At 1000 m a small error in the assumed eye height hardly turns the view: 0.1 m is under 0.01
    // degrees. `d` should be a unit vector.
    world.lookAtPoint(world.playerPosition() + glm::vec3(0.0f, 1.6f, 0.0f) + 1000.0f * d);
}

// Cells the support analysis finds unsupported or overloaded in a box of the terrain
// around `centre`, `half` metres to each side and 100 m up and down.
int countUnsupported(World& world, const glm::vec3& centre, float half) {
    // The box is given as two opposite cell corners; half = 50.5 covers 101 x 101 m on the ground.
    glm::ivec3 min = world.terrain.worldToCell(centre - glm::vec3(half, 100.0f, half));
    glm::ivec3 max = world.terrain.worldToCell(centre + glm::vec3(half, 100.0f, half));
    VoxelList unsupported;
    world.terrain.findUnsupported(min, max, unsupported, nullptr);
    return static_cast<int>(unsupported.size());
}

// Solid samples every half metre over 60 x 60 m and 20 m up: how much still stands.
int countStandingSamples(const World& world, const glm::vec3& origin) {
    int solid = 0;
    // Starts 0.4 m above the origin so that level ground is not counted. The grid is 40 x 121 x
    // 121, about 586,000 lookups, too many to run on every frame.
    for (float y = 0.4f; y < 20.0f; y += 0.5f) {
        for (float x = -30.0f; x <= 30.0f; x += 0.5f) {
            for (float z = -30.0f; z <= 30.0f; z += 0.5f) {
                if (world.isSolidAt(origin + glm::vec3(x, y, z))) ++solid;
            }
        }
    }
    return solid;
}

RenderEnv currentSky(const World& world) {
    RenderEnv env;
    // Asked afresh on each call, so a script that changes the preset or hour must do so before
    // reading a direction from it.
    return world.scenario.environment.renderEnv(env, 0.0f);
}

}  // namespace

// Drives the jeep for 40 s across the streamed open desert (map kind 20) and
// measures how the streaming keeps up: pending columns and chunks, frames with
// no ground under the jeep, jolts, time in the air, frame times.
bool desertTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 start{0.0f};
    static int frames = 0;
    static double fpsSum = 0.0;
    // Starts far above any real rate so the first measured frame replaces it; if the jeep is never
    // driven, this value is what the final line shows.
    static float lowestFps = 1000000000.0f;
    static float worstFrame = 0.0f;
    static float topSpeed = 0.0f;
    static glm::vec3 lastVelocity{0.0f};
    static float worstJolt = 0.0f;
    static float lowestUp = 1.0f;
    static int mostColumns = 0;
    static int mostChunks = 0;
    static int framesWithoutGround = 0;
    static float airborne = 0.0f;
    static float longestAirborne = 0.0f;
    static double nextStatus = 1.0;
    static bool finished = false;
    const auto [frame, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/desierto", shots, Invulnerable::Yes);
    PlayerInput& input = *ctx.input;
    const glm::vec3 P = world.playerPosition();
    const float speed = world.drivenSpeedKmh();
    // Takes the first vehicle of the list as the jeep, and null when the map has none; the later
    // uses go through jeepBody, which also covers a missing or destroyed body.
    VehicleRecord* jeep = world.vehicles.empty() ? nullptr : world.vehicles.front().get();
    const bool jeepBody = jeep && jeep->body && !jeep->body->destroyed;
    const int living = world.countQuadrupeds(true);

    if (crossed(0.6)) {
        start = P;
        std::printf("desierto: jugador en (%.1f, %.2f, %.1f), piso bajo los pies=%d, vehiculos %d, animales %d\n", P.x, P.y,
                    P.z, world.isSolidAt(P - glm::vec3(0.0f, 0.15f, 0.0f)) ? 1 : 0, int(world.vehicles.size()), living);
        world.setFixedCamera(true, P + glm::vec3(-14.0f, 9.0f, -16.0f), P + glm::vec3(2.0f, 1.0f, 8.0f));
    }
    if (crossed(0.9)) shot("arranque");
    if (crossed(1.0)) {
        fixedCameraOff(world);
        world.lookAtPoint(glm::vec3(2.0f, 1.2f, 9.0f));  // where the map puts the jeep
    }
    // Walks toward the jeep until it is boarded or 2.6 s is reached, when the interact key is
    // pressed for one frame to get in.
    if (elapsed > 1.0 && elapsed < 2.6 && !world.drivenCar) input.moveZ = 1.0f;
    if (crossed(2.6)) input.interactPressed = true;
    if (crossed(3.0)) std::printf("desierto: al volante=%d\n", world.drivenCar ? 1 : 0);
    // Full throttle until 40 s, with a short half-strength turn at 15 s so that the route is not
    // one straight line.
    if (elapsed > 3.2 && elapsed < 40.0) {
        input.moveZ = 1.0f;
        if (elapsed > 15.0 && elapsed < 16.6) input.moveX = -0.5f;
    }

    // Samples are taken only at the wheel of an intact jeep, so walking and waiting do not enter
    // the averages or the extremes.
    if (elapsed > 3.2 && world.drivenCar && jeepBody) {
        frames += 1;
        fpsSum += ctx.fps;
        lowestFps = std::min(lowestFps, ctx.fps);
        worstFrame = std::max(worstFrame, ctx.dt);
        topSpeed = std::max(topSpeed, speed);
        const glm::vec3 velocity = world.playerVelocity();
        // The jolt is the change of velocity from one frame to the next, direction included and
        // not divided by dt: going from 20 to 17 m/s in a straight line counts as 3.
        worstJolt = std::max(worstJolt, glm::length(velocity - lastVelocity));
        lastVelocity = velocity;
        // The height component of the body's second axis: 1 when upright, about 0.87 tilted 30
        // degrees, 0 on its side and negative upside down.
        lowestUp = std::min(lowestUp, jeep->body->transform[1].y);
        mostColumns = std::max(mostColumns, int(world.terrain.pendingColumns));
        mostChunks = std::max(mostChunks, world.terrain.pendingChunks());
        bool ground = false;
        // Probes down from 1 m above the jeep to 14 m below it, so an ordinary jump over a dune
        // still finds ground and only a real gap in the terrain counts.
        for (float y = P.y + 1.0f; y > P.y - 14.0f; y -= 0.2f) {
            if (world.isSolidAt(glm::vec3(P.x, y, P.z))) {
                ground = true;
                break;
            }
        }
        if (!ground) framesWithoutGround += 1;
        // Solid ground at either depth, 0.7 or 1.2 m, means the jeep is not flying. The air time
        // below adds up while both are empty and drops to zero on contact.
        const bool inAir = !world.isSolidAt(P - glm::vec3(0.0f, 1.2f, 0.0f)) && !world.isSolidAt(P - glm::vec3(0.0f, 0.7f, 0.0f));
        airborne = inAir ? airborne + ctx.dt : 0.0f;
        longestAirborne = std::max(longestAirborne, airborne);
    }

    if (elapsed >= nextStatus && elapsed > 3.0) {
        // Counted from the current time, so a long stall delays the next line instead of causing a
        // run of late ones.
        nextStatus = elapsed + 2.0;
        std::printf("desierto: t=%4.1f en (%+7.1f, %+7.1f) alto %5.2f  %3.0f km/h  %3.0f fps  pendientes %3d col / %3d "
                    "chunks  vehiculos %d  animales %d\n",
                    elapsed, P.x, P.z, P.y, speed, ctx.fps, int(world.terrain.pendingColumns), world.terrain.pendingChunks(),
                    int(world.vehicles.size()), living);
    }
    if (crossed(10.0)) shot("ruta_primera");
    if (crossed(24.0)) shot("dunas_primera");
    // The camera is placed again on each frame of this 0.3 s window to follow the moving jeep; the
    // picture at 30.2 s must fall inside it, before the release at 30.3 s.
    if (elapsed > 30.0 && elapsed < 30.3 && jeepBody) {
        const glm::mat4& m = jeep->body->transform;
        const glm::vec3 Z(m[2]);
        const glm::vec3 Q(m[3]);
        glm::vec3 side(-Z.z, 0.0f, Z.x);
        // With the jeep pointing straight up or down the sideways vector has almost no length, and
        // normalizing it would give NaN, so a fixed direction stands in.
        side = glm::length(side) > 1e-4f ? glm::normalize(side) : glm::vec3(1.0f, 0.0f, 0.0f);
        world.setFixedCamera(true, Q + 9.0f * side + 5.0f * Z + glm::vec3(0.0f, 2.5f, 0.0f), Q);
    }
    if (crossed(30.2)) shot("dunas_de_afuera");
    if (crossed(30.3)) fixedCameraOff(world);

    // The report waits half a second after the throttle is released. Once it has been printed,
    // later calls return true without printing it again.
    if (elapsed <= 40.5 || finished) return finished;
    finished = true;
    // The divisor is at least 1, so a run with no driving samples does not divide by zero. The
    // distance printed below is the straight line from the start, not the length of the route.
    const double average = fpsSum / (frames < 2 ? 1 : frames);
    std::printf("desierto: FIN: recorrio %.0f m; maxima %.0f km/h; %.0f fps de promedio, minimo %.0f, peor cuadro %.0f ms; "
                "pendientes maximo %d columnas / %d chunks; cuadros sin terreno bajo el jeep %d; peor sacudon %.1f m/s; "
                "vuelo mas largo %.1f s; vertical minima %.2f (al volante=%d)\n",
                glm::length(P - start), topSpeed, average, lowestFps, worstFrame * 1000.0f, mostColumns, mostChunks,
                framesWithoutGround, worstJolt, longestAirborne, lowestUp, world.drivenCar ? 1 : 0);
    shot("final");
    return true;
}

// Leaves the streamed desert (map kind 20) for the default hills map and reports
// that the new map stands under the player.
bool streamExitTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static bool switched = false;
    World& world = *ctx.world;
    const double elapsed = clock.elapsed(ctx.now);

    if (!switched && elapsed > 1.5) {
        // Set before the switch so the map is rebuilt only once; the frames that follow just wait
        // for the report at 3.5 s.
        switched = true;
        std::printf("salida de mapa por partes: del desierto a las montañas...\n");
        // Flushed before the switch so that, if the process dies inside newGame, the log already
        // shows that it had begun; the second flush marks that it came back.
        std::fflush(stdout);
        world.newGame(0, false);
        std::printf("salida de mapa por partes: armado sin caerse\n");
        std::fflush(stdout);
    }
    if (elapsed > 3.5) {
        std::printf("salida de mapa por partes: fin, mapa %d, piso bajo el jugador a %.1f m\n", world.scenario.mapKind,
                    world.playerPosition().y);
        return true;
    }
    return false;
}

// The night sky up high and at the horizon, the moon, a cloudy night, the day sun
// and the sunset sun, then the sky's strengths.
bool starsTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    World& world = *ctx.world;
    Environment& env = world.scenario.environment;
    const double elapsed = clock.elapsed(ctx.now);
    const Crossed crossed(elapsed, ctx.dt);

    if (crossed(0.3)) {
        env.applyPreset(5);  // "Noche despejada"
        // The hour is set after the preset so that the preset cannot overwrite it; the sun views
        // below keep the same order.
        env.hour = 23.0f;
    }
    // Each view is aimed about 0.4 s before its capture, which gives the renderer several frames
    // with the new direction and sky.
    if (crossed(0.6)) lookAlong(world, glm::normalize(glm::vec3(0.2f, 1.0f, 0.1f)));
    if (crossed(1.0)) captureFrame(ctx, "/stars_up.bmp");
    if (crossed(1.2)) lookAlong(world, glm::normalize(glm::vec3(0.0f, 0.25f, 1.0f)));
    if (crossed(1.6)) captureFrame(ctx, "/stars_horizon.bmp");
    // The moon's direction depends on the sky now in force, so it is read here, before the cloudy
    // preset replaces the clear night.
    if (crossed(1.8)) lookAlong(world, currentSky(world).moonDir);
    if (crossed(2.2)) captureFrame(ctx, "/moon.bmp");
    if (crossed(2.4)) {
        env.applyPreset(1);  // "Nublado"
        lookAlong(world, glm::normalize(glm::vec3(0.2f, 1.0f, 0.1f)));
    }
    if (crossed(2.8)) captureFrame(ctx, "/stars_cloudy.bmp");
    if (crossed(3.0)) {
        env.applyPreset(0);  // "Soleado"
        env.hour = 9.5f;
        // Must follow the preset and the hour above, since the sun's direction is computed from
        // them.
        lookAlong(world, currentSky(world).skySunDir);
    }
    if (crossed(3.4)) captureFrame(ctx, "/sun_day.bmp");
    if (crossed(3.6)) {
        env.applyPreset(6);  // "Atardecer"
        env.hour = 17.7f;
        lookAlong(world, currentSky(world).skySunDir);
    }
    if (crossed(4.0)) captureFrame(ctx, "/sun_sunset.bmp");
    if (crossed(4.2)) {
        const RenderEnv sky = currentSky(world);
        // Reports the sky left by the last change, the sunset at 17.7 h, not the night views taken
        // earlier.
        std::printf("cielo: estrellas=%.2f sol=%.2f luna=%.2f\n", sky.stars, sky.sunDisc.a, sky.moonDisc.a);
    }
    return elapsed > 4.4;
}

// The streamed city as generated must have no unsupported or overloaded voxel;
// then a rifle burst into a wall and what still stands six seconds later.
bool metroStructureTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static glm::vec3 origin{0.0f};
    static glm::vec3 wall{0.0f};
    static int standingBefore = 0;
    World& world = *ctx.world;
    const double elapsed = clock.elapsed(ctx.now);
    const Crossed crossed(elapsed, ctx.dt);
    world.selfTest.playerInvulnerable = true;
    const glm::vec3 P = world.playerPosition();

    if (crossed(1.5)) {
        // The position is kept so that both counts, before and after the burst, cover the same box
        // even if the player has moved.
        origin = P;
        std::printf("estructura: voxels sin apoyo o sobrecargados en 100 x 100 m (16 manzanas enteras) al generar: %d "
                    "(tiene que ser 0)\n",
                    countUnsupported(world, origin, 50.5f));
        // Taken before a shot is fired; this is the 100% of the later comparison.
        standingBefore = countStandingSamples(world, origin);
        // The nearest wall ahead and to the right, at least two storeys of it.
        bool found = false;
        // The outer loop moves away in x and stops at the first hit, so the wall closest sideways
        // wins and z only settles which part of it.
        for (float dx = 4.6f; dx < 12.0f && !found; dx += 0.125f) {
            for (float dz = 6.0f; dz < 22.0f; dz += 0.25f) {
                if (world.isSolidAt(P + glm::vec3(dx, 1.6f, dz)) && world.isSolidAt(P + glm::vec3(dx, 3.0f, dz))) {
                    // Pushed 0.1 m past the face so that the material lookup and the aim point
                    // fall inside the wall, not on its surface.
                    wall = glm::vec3(P.x + dx + 0.1f, P.y + 1.6f, P.z + dz);
                    found = true;
                    break;
                }
            }
        }
        std::printf("estructura: pared en (%.1f, %.1f), material %d; construccion en pie (muestras): %d\n", wall.x, wall.z,
                    world.materialAt(wall), standingBefore);
        world.weapons.weaponId = 2;  // the rifle
        world.lookAtPoint(wall);
    }
    // One second of held fire; the check at 9.0 s therefore comes six seconds after the last shot,
    // leaving time for loose parts to fall.
    if (elapsed > 2.0 && elapsed < 3.0) ctx.input->fireHeld = true;
    if (crossed(9.0)) {
        const int standing = countStandingSamples(world, origin);
        // The percentage divides by at least 1, so an empty area prints 0.0% instead of dividing
        // by zero. For example, 45000 of 50000 samples prints 90.0%.
        std::printf("estructura: despues de una rafaga de fusil y 6 s: construccion en pie %d de %d (%.1f%%), sin apoyo "
                    "ahora: %d\n",
                    standing, standingBefore, 100.0 * standing / std::max(standingBefore, 1),
                    countUnsupported(world, origin, 50.5f));
        captureFrame(ctx, "/estructura.bmp");
    }
    return elapsed > 9.4;
}

// Drives the jeep up the streamed city's avenue, breaks a wall, drives out of the
// resident window and jumps back to the wall (which must still be broken), then
// watches the street life on foot: people standing still, vendors, errands, and
// ducking under a few shots.
bool metroTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    // The step of the script, from 0 to 6, advanced only through enter(), which also stores when
    // the step began. Most times inside a step are relative to that moment, because the driving
    // takes a varying time.
    static int state = 0;
    static double stateStart = 0.0;
    static int columnsAtStart = 0;
    static int frames = 0;
    static double fpsSum = 0.0;
    static float lowestFps = 1000000000.0f;
    static float worstFrame = 0.0f;
    static int mostColumns = 0;
    static int mostChunks = 0;
    static int mostGoing = 0;
    static int mostAtPlace = 0;
    static int framesWithoutFloor = 0;
    static double nextStatus = 1.0;
    // y = 0 also serves as the mark that no wall has been found yet; a found wall has y = 1.6.
    static glm::vec3 wall{0.0f};
    static int materialBefore = -1;
    static int materialAfter = -1;
    static bool farShot = false;
    static double nextShot = 0.0;
    static float lastX = 0.0f;
    const auto [frame, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/metro", shots, Invulnerable::Yes);
    PlayerInput& input = *ctx.input;
    Terrain& terrain = world.terrain;
    world.setWetness(0.8f);  // wet streets
    const glm::vec3 P = world.playerPosition();
    const float speed = world.drivenSpeedKmh();
    const double now = elapsed;
    // The old x has to be saved before it is overwritten; step 4 takes the car's sideways speed
    // from the difference.
    const float previousX = lastX;
    lastX = P.x;
    // Only the time is captured, by value; state and stateStart are statics and can be written
    // directly.
    const auto enter = [now](int next) {
        state = next;
        stateStart = now;
    };

    if (elapsed > 1.0) {
        frames += 1;
        fpsSum += ctx.fps;
        lowestFps = std::min(lowestFps, ctx.fps);
        worstFrame = std::max(worstFrame, ctx.dt);
        mostColumns = std::max(mostColumns, int(terrain.pendingColumns));
        mostChunks = std::max(mostChunks, terrain.pendingChunks());
        const ErrandCounts errands = countErrands(world);
        mostGoing = std::max(mostGoing, errands.going);
        mostAtPlace = std::max(mostAtPlace, errands.atPlace);
        // The street lies at height 0, so a point just below it should be solid. Step 6 is left
        // out because the jump lands among columns that still have to be rebuilt.
        if (state < 6 && !world.isSolidAt(glm::vec3(P.x, -0.1f, P.z))) framesWithoutFloor += 1;
        if (elapsed >= nextStatus) {
            // Advances on a fixed one-second grid, so after a stall the missed lines come out one
            // per frame.
            nextStatus += 1.0;
            std::printf("metro: t=%4.1f z=%+7.1f  %3.0f km/h  %3.0f fps  columnas pendientes %3d  chunks pendientes %3d  "
                        "gente %2d  vehiculos %2d  columnas rotas guardadas %d\n",
                        elapsed, P.z, speed, ctx.fps, int(terrain.pendingColumns), terrain.pendingChunks(),
                        int(world.people.list.size()), int(world.vehicles.size()), terrain.keptBrokenColumns());
        }
    }

    if (crossed(0.6)) {
        // The generation counter keeps running, so its value after loading is kept and subtracted
        // at the end to give the columns made during the trip.
        columnsAtStart = terrain.columnsGenerated;
        std::printf("metro: cargado: %d columnas generadas al arrancar, jugador en (%.1f, %.1f, %.1f), piso bajo los "
                    "pies=%d\n",
                    columnsAtStart, P.x, P.y, P.z, world.materialAt(P - glm::vec3(0.0f, 0.1f, 0.0f)) != 0 ? 1 : 0);
        world.setFixedCamera(true, P + glm::vec3(14.0f, 22.0f, -18.0f), P + glm::vec3(0.0f, 2.0f, 12.0f));
    }
    if (crossed(0.9)) shot("desde_arriba");
    if (crossed(1.0)) {
        fixedCameraOff(world);
        world.lookAtPoint(glm::vec3(1.5f, 1.0f, 9.0f));  // where the map puts the jeep
    }

    // The steps run in order: board, drive, brake, break the wall, drive away, jump back, and
    // observe on foot. The sampling above runs before the switch, so it sees the step chosen on
    // the previous frame.
    switch (state) {
    case 0:  // get in
        if (elapsed > 1.0 && elapsed < 2.6) input.moveZ = 1.0f;
        if (crossed(2.6)) input.interactPressed = true;
        // Moves on whether or not the player got in; the printed flag tells which.
        if (crossed(3.0)) {
            std::printf("metro: al volante=%d\n", world.drivenCar ? 1 : 0);
            enter(1);
        }
        break;
    case 1:  // drive up the avenue
        // Throttle is cut at 65 km/h and returns below it, which holds the speed near that value.
        input.moveZ = speed < 65.0f ? 1.0f : 0.0f;
        if (crossed(stateStart + 3.0)) shot("primera_avenida");
        // There is no time limit in this step; a car that never gets past z = 120 is stopped by
        // the 110 s limit at the end.
        if (P.z > 120.0f) enter(2);
        break;
    case 2:  // brake
        // Reverse input acts as the brake and is released at 3 km/h, so that the car does not
        // start backing up. The step also ends after 6 s if it has not slowed enough.
        input.moveZ = speed > 3.0f ? -1.0f : 0.0f;
        if (speed <= 3.0f || elapsed > stateStart + 6.0) enter(3);
        break;
    case 3:  // break a wall beside the avenue
        // Waits 0.3 s, then searches on each frame until a wall is found or the step ends; once
        // wall.y is set the hole is not cut again.
        if (wall.y == 0.0f && elapsed > stateStart + 0.3) {
            bool found = false;
            // The avenue is centred on x = 0, so both signs of dx are tried. The first hit in z
            // order wins, starting 6 m behind the car, then the smallest dx.
            for (float dz = -6.0f; dz < 30.0f && !found; dz += 0.25f) {
                for (float dx = 4.6f; dx < 9.0f && !found; dx += 0.125f) {
                    for (const float side : {1.0f, -1.0f}) {
                        if (world.isSolidAt(glm::vec3(side * dx, 1.6f, P.z + dz)) &&
                            world.isSolidAt(glm::vec3(side * dx, 2.4f, P.z + dz))) {
                            // 0.1 m into the wall on its own side: side -1 with dx 4.6 gives x =
                            // -4.7.
                            wall = glm::vec3(side * (dx + 0.1f), 1.6f, P.z + dz);
                            found = true;
                            break;
                        }
                    }
                }
            }
            if (found) {
                // Read before the box is emptied, so the final report can say what the wall was
                // made of.
                materialBefore = world.materialAt(wall);
                std::printf("metro: frenado a %.0f m del arranque: pared en (%.2f, %.1f), material %d\n", P.z, wall.x, wall.z,
                            materialBefore);
                world.lookAtPoint(wall);
                // Clears a cube of 1 m per side around the point; material 0 is empty space.
                fillTerrainBox(world, wall - glm::vec3(0.5f), wall + glm::vec3(0.5f), 0);
            }
        }
        if (elapsed > stateStart + 1.2) {
            // Measured 1.2 s into the step, after the cut has had time to apply; this value is
            // compared again after the return.
            materialAfter = world.materialAt(wall);
            std::printf("metro: boquete abierto: material %d (0 = roto), al volante=%d\n", materialAfter,
                        world.drivenCar ? 1 : 0);
            shot("pared_rota");
            world.lookAtPoint(P + glm::vec3(0.0f, 1.5f, 40.0f));
            enter(4);
        }
        break;
    case 4:  // drive out of the resident window
        // Past z = 318 the car brakes as in step 2; before that it holds about 70 km/h.
        if (P.z > 318.0f) {
            input.moveZ = speed > 3.0f ? -1.0f : 0.0f;
        } else {
            input.moveZ = speed < 70.0f ? 1.0f : 0.0f;
        }
        {
            // Hold the avenue's lane (where the jeep started): the wall's rubble
            // can leave the car a few degrees off the avenue, and 180 m at 70 km/h
            // then ends in the buildings beside it. Positive steering turns a car
            // heading up the avenue toward -x.
            const float sideways = ctx.dt > 0.0f ? (P.x - previousX) / ctx.dt : 0.0f;
            // Steers back in proportion to the offset from x = 1.5, and the sideways speed damps
            // the swing. At x = 2.5 drifting 1 m/s outward the input is 0.15 + 0.1 = 0.25; larger
            // results are held at 0.3 to keep the car from swerving.
            input.moveX = std::clamp(0.15f * (P.x - 1.5f) + 0.1f * sideways, -0.3f, 0.3f);
        }
        // A flag is needed because this picture depends on position, which stays true on the
        // frames that follow.
        if (!farShot && P.z > 250.0f) {
            farShot = true;
            shot("primera_lejos");
        }
        // Leaves when stopped beyond the limit, or after 30 s if the car is stuck. The count of
        // kept broken columns is read here, before the jump back brings the player near them
        // again.
        if ((P.z > 318.0f && speed <= 3.0f) || elapsed > stateStart + 30.0) {
            std::printf("metro: en z=%.0f: columnas rotas guardadas fuera de la ventana=%d\n", P.z, terrain.keptBrokenColumns());
            input.interactPressed = true;  // get out
            enter(5);
        }
        break;
    case 5:  // jump back to the broken wall, far inside columns that must be rebuilt
        // The 0.6 s give the interact press time to take the player out of the car before the
        // move.
        if (elapsed > stateStart + 0.6) {
            // Set 5 cm above the street, in the jeep's lane and level with the wall, facing it.
            placePlayer(world, glm::vec3(1.5f, 0.05f, wall.z), wall);
            enter(6);
        }
        break;
    case 6: {  // on foot among the street life
        if (crossed(stateStart + 0.5)) {
            std::printf("metro: medio segundo despues del salto: piso bajo los pies=%d, pendientes %d columnas / %d chunks\n",
                        world.isSolidAt(glm::vec3(P.x, -0.1f, P.z)) ? 1 : 0, int(terrain.pendingColumns),
                        terrain.pendingChunks());
        }
        // Removed people can still be in the list and are skipped. A vendor who stands still is
        // counted in both totals.
        const auto vendorsAndStill = [&]() {
            int still = 0, vendors = 0;
            for (const PersonPtr& person : world.people.list) {
                if (person->removed) continue;
                if (person->standingStill) ++still;
                if (person->vendor) ++vendors;
            }
            return std::pair{still, vendors};
        };
        if (crossed(stateStart + 2.0)) {
            const auto [still, vendors] = vendorsAndStill();
            const Person* nearest = nullptr;
            float nearestDistance = 0.0f;
            for (const PersonPtr& person : world.people.list) {
                // Dead vendors are passed over too, so that the picture below shows one at work.
                // With no vendor left the pointer stays null, the line prints -1 and no picture is
                // taken.
                if (person->removed || person->dead || !person->vendor) continue;
                const float d = glm::length(person->position - P);
                if (!nearest || d < nearestDistance) {
                    nearest = person.get();
                    nearestDistance = d;
                }
            }
            std::printf("metro: gente parada %d (vendedores %d); el vendedor mas cercano esta a %.0f m, a %.2f m del piso\n",
                        still, vendors, nearest ? nearestDistance : -1.0f, nearest ? nearest->position.y : -1.0f);
            const ErrandCounts errands = countErrands(world);
            std::printf("metro: mandados: %d yendo, %d en el lugar; en todo el viaje llegaron a haber %d yendo a la vez y %d "
                        "en el lugar; llegaron caminando a destino %d\n",
                        errands.going, errands.atPlace, mostGoing, mostAtPlace, world.openWorld.errandsArrived);
            if (nearest) {
                const glm::vec3 V = nearest->position;
                world.setFixedCamera(true, V + glm::vec3(4.5f, 3.2f, 5.5f), V + glm::vec3(0.0f, 1.0f, 0.5f));
                shot("vendedor");
            }
        }
        if (crossed(stateStart + 2.2)) fixedCameraOff(world);
        // 25 s after the first count, with the player given no input in between, so the change
        // shows the street life on its own.
        if (crossed(stateStart + 27.0)) {
            const ErrandCounts errands = countErrands(world);
            std::printf("metro: 25 s quieto: %d yendo a un mandado, %d en el lugar, llegaron caminando %d; frases de fondo "
                        "dichas en toda la prueba: %d\n",
                        errands.going, errands.atPlace, world.openWorld.errandsArrived, world.openWorld.backgroundLines);
        }
        if (elapsed > stateStart + 27.3 && elapsed < stateStart + 28.0) {
            input.fireHeld = true;
            // Besides holding fire, a fresh press is sent every 0.2 s, so a weapon that needs one
            // press per shot also keeps firing: up to four presses in these 0.7 s.
            if (elapsed >= nextShot) {
                input.firePressed = true;
                nextShot = elapsed + 0.2;
            }
        }
        // 1.2 s after the last shot, enough for people to react but soon enough to find them still
        // ducking.
        if (crossed(stateStart + 29.2)) {
            const auto [still, vendors] = vendorsAndStill();
            std::printf("metro: despues de los tiros: %d agachados tras el mostrador, quedan %d vendedores en su puesto de %d "
                        "personas\n",
                        countErrands(world).ducking, vendors, int(world.people.list.size()));
        }
        if (elapsed > stateStart + 29.4) {
            const int materialNow = world.materialAt(wall);
            // Reports 1 only if the wall was empty both right after the cut and now, so a cut that
            // never took effect is not reported as a hole that was kept.
            std::printf("metro: de vuelta frente a la pared: sigue rota=%d (material %d; antes de romperla %d)\n",
                        materialNow == 0 && materialAfter == 0 ? 1 : 0, materialNow, materialBefore);
            std::printf("metro: FIN: %.0f fps de promedio, minimo %.0f, peor cuadro %.0f ms; columnas generadas en viaje %d; "
                        "pendientes maximo %d columnas / %d chunks; cuadros sin piso bajo el jugador %d\n",
                        fpsSum / (frames < 2 ? 1 : frames), lowestFps, worstFrame * 1000.0f,
                        terrain.columnsGenerated - columnsAtStart, mostColumns, mostChunks, framesWithoutFloor);
            shot("final");
            return true;
        }
        break;
    }
    default:
        break;
    }
    // Overall limit for a run that gets stuck in a step; it ends the scenario without the FIN
    // line, which only step 6 prints.
    return elapsed > 110.0;
}
