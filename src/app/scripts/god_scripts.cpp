// "--godtest": god mode toured from the main menu. The menu part shows the
// credits and the play cards and starts god mode on the card's map (the city on a
// fresh run); the game part clicks the tools through the god camera's input record
// as a mouse would: a rope on a head, lightning, a grab lifted and thrown, a body
// stretched between the two hands, a civilian frozen, spikes under a rain of
// people, a saw, a crowd driven to fury and a war, then a two-key cinema path.
#include "app/scripts/god_scripts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/app_state.h"
#include "app/shell_world_rows.h"
#include "people/Person.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "ui/menus/MenuState.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

// The n-th living person that still has the part, as godLookAtPart counts them.
Ref<Person> livingPersonWithPart(World& world, int n, int part) {
    for (const PersonPtr& person : world.people.list) {
        if (!person || person->removed || person->dead) continue;
        const VoxelObject* object = person->parts[size_t(part)];
        if (object == nullptr || object->destroyed) continue;
        if (n-- == 0) return Ref<Person>(person.get());
    }
    return Ref<Person>();
}

}  // namespace

int godTestMenuFrame(App& app, double now, float dt) {
    static ScriptClock clock;
    const double elapsed = clock.elapsed(now);
    // This part times its events as passing T: clock > T >= clock - dt.
    const auto passing = [&](double T) { return elapsed > T && elapsed - double(dt) <= T; };
    MenuState& menu = *app.menu;
    if (passing(0.1)) menu.setScreen(kMenuCredits);
    if (passing(0.45)) app.shell.capturePath = app.shell.outDir + "/god_creditos.bmp";
    if (passing(0.5)) menu.setScreen(kMenuPlay);
    if (passing(1.5)) app.shell.capturePath = app.shell.outDir + "/god_menu.bmp";
    return passing(2.0) ? 20 : 0;
}

bool godTestScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static bool held = false;
    static glm::vec3 footG{0.0f};  // G, person 3's foot when the stretch began
    static glm::vec3 centre{0.0f};  // K, where the traps and the crowds go
    static Ref<Person> struck;      // the lightning's man, who lies where the spikes go
    const auto [ctx, world, t, crossed] = scriptFrame(frame.scenario, clock);
    const ShotNamer shot = godShot(*ctx.capturePath, *ctx.outDir);

    GodInput in;
    const auto select = [&in](int category, int tool) {
        in.slot = category;
        in.toolIndex = tool;
    };
    const auto click = [&in] {
        in.primaryPressed = true;
        held = true;
    };
    const auto release = [] { held = false; };
    const auto aimTool = [&](const glm::vec3& offset, int category, int tool) {
        godAimTool(world, in, centre, offset, category, tool);
        held = true;
    };

    if (crossed(0.3)) std::printf("god: activo=%d\n", world.isGodMode() ? 1 : 0);

    // A rope on person 0's head.
    if (crossed(1.5)) {
        select(0, 2);
        godLookAtPart(world, 0, 3, {2.0f, 0.6f, 2.0f});
        click();
    }
    if (crossed(1.55)) release();
    if (crossed(2.3)) shot("colgado");

    // Lightning on person 4's chest, who stands apart: from (4, 3, 4) beside person 1
    // the click's ray met an obstacle a metre from the camera and struck 3.8 m up,
    // where no one stood, and a strike on person 1 also shocks the man the next
    // tools grab, 3 m from him.
    if (crossed(2.5)) {
        select(2, 0);
        godLookAtPart(world, 4, 2, {4.0f, 3.0f, -4.0f});
        struck = livingPersonWithPart(world, 4, PartChest);
        click();
    }
    if (crossed(2.55)) release();
    if (crossed(2.62)) shot("rayo");
    if (crossed(3.4)) shot("electrocutado");

    // Person 2 grabbed and lifted along the cursor, then thrown.
    if (crossed(3.6)) {
        select(0, 0);
        godLookAtPart(world, 2, 2, {0.0f, 1.2f, 3.0f});
        click();
    }
    if (t > 3.6 && t < 4.3 && held) in.cursor = glm::vec2(0.0f, float((t - 3.6) / 0.7 * 0.8));
    if (crossed(4.1)) shot("agarrado");
    if (crossed(4.3)) release();

    // Person 3 held by a foot, then by the head of whoever stands by it, and pulled.
    if (crossed(4.6)) {
        select(0, 1);
        godLookAtPart(world, 3, 10, {2.0f, 0.8f, 0.0f});
        world.personPartPosition(3, 10, footG);
        click();
    }
    if (crossed(4.7)) release();
    if (crossed(4.8)) {
        for (int n = 0; n < 30; ++n) {
            glm::vec3 head(0.0f);
            if (!world.personPartPosition(n, 3, head) || glm::distance(head, footG) > 2.2f) continue;
            world.setGodCamera(head + glm::vec3(2.5f, 0.5f, 0.0f), head);
            break;
        }
        click();
    }
    if (t > 4.8 && t < 6.2) {
        if (held) in.cursor = glm::vec2(0.0f, float(std::min((t - 4.8) * 1.5, 0.9)));
        if (std::fmod(t, 0.25) < double(ctx.dt))
            std::printf("god: estirando t=%.2f tension=%.2f manos=%d\n", t, double(world.godStretchTension()),
                        world.godHandsInUse());
    }
    if (crossed(5.4)) shot("estirando");
    if (crossed(6.2)) {
        release();
        std::printf("god: arrancados=%d sogas=%d electrocutados=%d manos=%d\n", limbsTornCount(world),
                    world.ropeCount(), world.electrocutedCount(), world.godHandsInUse());
    }

    // A new civilian, watched from behind person 0, then frozen.
    if (crossed(6.4)) {
        select(1, 0);
        click();
        glm::vec3 pelvis(0.0f);
        if (world.personPartPosition(0, 0, pelvis))
            world.setGodCamera(pelvis + glm::vec3(0.0f, 4.0f, 6.0f), pelvis + glm::vec3(0.0f, 0.0f, 2.0f));
    }
    if (crossed(6.45)) release();
    if (crossed(7.0)) {
        select(2, 2);
        godLookAtPart(world, 0, 2, {2.0f, 1.0f, 2.0f});
        click();
    }
    if (crossed(7.05)) release();

    // The traps, the crowds and the war around the player.
    if (crossed(7.6)) {
        // The player starts at a crossing; the centre sits 5 m back along the
        // street so that the trap clicks, seen from 6 m behind, land on the open
        // street and not on the corner buildings.
        centre = world.playerPosition() + glm::vec3(0.0f, 0.0f, -5.0f);
        world.setGodCamera(centre + glm::vec3(7.0f, 5.0f, 7.0f), centre);
    }
    if (crossed(7.9)) shot("vista");
    // The spike bed goes under the lightning's man, who lies on the street until his
    // fit kills him, and the rain of people falls on it: a bed 1.6 m across under
    // eight bodies dropped over an 8 m square might take none of them.
    static glm::vec3 spikes{8.0f, 0.0f, 0.0f};
    if (crossed(8.2)) {
        if (holdsPerson(world, struck)) spikes = struck->bodyPosition(world) - centre;
        spikes.y = 0.0f;
        aimTool(spikes, 3, 1);
    }
    if (crossed(8.4)) aimTool(spikes, 1, 4);
    if (crossed(10.4)) shot("pinches");
    if (crossed(10.6)) aimTool({-6.0f, 0.0f, 0.0f}, 3, 2);
    if (crossed(11.0)) shot("sierra");
    if (crossed(11.2)) aimTool({0.0f, 0.0f, -8.0f}, 1, 3);
    if (crossed(11.6)) aimTool({0.0f, 0.0f, -8.0f}, 4, 1);
    if (crossed(13.6)) shot("furia");
    if (crossed(13.8)) aimTool({0.0f, 0.0f, 14.0f}, 1, 5);
    for (const double up : {8.25, 8.45, 10.65, 11.25, 11.65, 13.85}) {
        if (crossed(up)) release();
    }
    if (crossed(14.0)) world.setGodCamera(centre + glm::vec3(14.0f, 9.0f, 14.0f), centre + glm::vec3(0.0f, 0.0f, 14.0f));
    if (crossed(16.5)) shot("guerra");

    // Two cinema key-frames, then the path plays.
    if (crossed(16.6)) in.kPressed = true;
    if (crossed(16.7)) {
        world.setGodCamera(centre + glm::vec3(-10.0f, 4.0f, 18.0f), centre + glm::vec3(0.0f, 0.0f, 14.0f));
        in.kPressed = true;
    }
    if (crossed(16.8)) in.enterPressed = true;
    if (crossed(18.0)) {
        shot("cine");
        std::printf("god: cine tomas=%d reproduciendo=%d progreso=%.2f\n", world.cinemaKeyframeCount(),
                    world.isCinemaPlaying() ? 1 : 0, double(world.cinemaProgress()));
    }
    const bool done = crossed(19.6);
    if (done)
        std::printf("god: final arrancados=%d sogas=%d electrocutados=%d vivos=%d empalados=%d trampas=%d furiosos=%d\n",
                    limbsTornCount(world), world.ropeCount(), world.electrocutedCount(), world.livingPeopleCount(),
                    world.god.impaledCount, world.trapCount(), world.countEnraged());

    in.primaryHeld = held;
    frame.app->scriptGodInput = in;
    return done;
}
