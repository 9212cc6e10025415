// Inline scripts of the undead, the heavy enemies and close combat: hospital
// patients rising as zombies, the abomination under minigun fire, the screamer
// and the spitter, a kicked and stomped zombie, the juggernaut under rifle
// fire, the katana and the chainsaw, and the fat and fast zombies closing in.
#include "app/scripts/undead_scripts.h"

#include <array>
#include <cstdio>

#include <glm/glm.hpp>

#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "voxel/PropAsset.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

// Weapon numbers as shootAt() and fireWeaponAs() take them; the scripts below pass these names so
// that a shot says which weapon it means.
constexpr int kShotgun = 1, kRifle = 2, kSniper = 3, kKatana = 6, kChainsaw = 7, kMinigun = 11;

// Keeps the spawned person in a Ref so a script can follow him over later frames. The World may
// refuse the spawn, so test the Ref, or ask holdsPerson(), before using it.
Ref<Person> spawnHeld(World& world, bool zombie, const glm::vec3& at, int zombieKind) {
    return Ref<Person>(world.spawnPerson(zombie, at, false, zombieKind, -1));
}

// The order matters: the person is looked into only once holdsPerson() has vouched for him. A part
// that has come off reads as null. The part number must be a valid index, as nothing checks its
// range here.
bool hasPart(const World& world, const Ref<Person>& person, int part) {
    return holdsPerson(world, person) && person->parts[size_t(part)] != nullptr;
}

// Makes no check of its own: call it behind hasPart(), as the scripts below do, in the same frame.
glm::vec3 partOf(const World& world, const Ref<Person>& person, int part) {
    return world.bodyPartPosition(person.get(), part);
}

// Gives "-" both before the person is spawned and after the World has lost him, so the status
// lines can print at any moment of a run.
std::string statusOf(const World& world, const Ref<Person>& person) {
    return holdsPerson(world, person) ? person->statusText() : std::string("-");
}

glm::vec3 horizontalView(const World& world) {
    glm::vec3 d;
    world.copyViewDirection(d);
    return groundDirection(d);
}

}  // namespace

RiseRoom riseRoom(const World& world) {
    RiseRoom room;
    for (int n = 1; n <= 19; ++n) {
        glm::vec3 centre, lo, hi;
        if (!world.roomBounds(n, centre, lo, hi)) continue;
        // The floor is the x extent times the z extent, and the test is strict: a 5 by 4 m room
        // comes to exactly 20 and is passed over, a 5 by 4.1 m one is taken.
        if ((hi.x - lo.x) * (hi.z - lo.z) > 20.0f) return RiseRoom{centre, lo, hi};
    }
    if (world.roomBounds(1, room.centre, room.a, room.b)) return room;
    // A map without a second room: the patients go where the player stands.
    const glm::vec3 p = world.playerPosition();
    // A room of no size: centre and both corners are the same point, so callers must not divide by
    // its extents or expect space between the corners.
    return RiseRoom{p, p, p};
}

// Two patients in the largest-enough hospital room: one killed outright, the
// other shot in the head; the first rises, the second stays down.
bool riseScript(ScenarioFrameContext& frame) {
    // The function is entered again on each frame, so whatever must outlast a frame is static: the
    // clock, the player's spot G, the two patients and the capture counter.
    static ScriptClock clock;
    static glm::vec3 G{0.0f};
    static std::array<Ref<Person>, 2> slots{};
    static int shots = 0;
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    if (crossed(0.3)) {
        const RiseRoom room = riseRoom(world);
        const glm::vec3 K = room.centre, A = room.a;
        // The player stands 0.8 m inside the low-x side, halfway along z, and looks at the centre.
        // In the fallback room of no size this still leaves 0.8 m between G and K, so the
        // direction f below is defined.
        G = glm::vec3(A.x + 0.8f, K.y + 0.05f, K.z);
        world.placePlayerLookingAt(G, K + glm::vec3(0.0f, 1.0f, 0.0f));
        const glm::vec3 f = groundDirection(K - G);
        // f turned a quarter circle on the ground: f = (0, 0, -1) gives r = (1, 0, 0). The
        // patients stand 2.2 m ahead and 0.7 m to either side, 1.4 m apart.
        const glm::vec3 r(-f.z, 0.0f, f.x);
        slots[0] = Ref<Person>(world.spawnPatient(G + 2.2f * f - 0.7f * r));
        slots[1] = Ref<Person>(world.spawnPatient(G + 2.2f * f + 0.7f * r));
    }
    if (crossed(1.5) && holdsPerson(world, slots[0])) world.killPerson(slots[0].get());
    if (crossed(1.6) && hasPart(world, slots[1], PartHead)) shootAt(world, partOf(world, slots[1], PartHead), kSniper);
    // Taken after both attacks and well before the end, as the figure to hold the 19 s count
    // against. Both count the living of the whole world, not just these two.
    if (crossed(6.0)) std::printf("antes: vivos=%d\n", world.livingPeopleCount());
    if (crossed(19.0)) {
        std::printf("levantados=%d vivos=%d\n", world.risenCount(), world.livingPeopleCount());
        // The f of the spawn step was local to that frame, so the direction is taken again, from
        // where the player looks now.
        const glm::vec3 f = horizontalView(world);
        world.setFixedCamera(true, G + glm::vec3(0.0f, 1.8f, 0.0f) - 0.5f * f, G + 2.2f * f + glm::vec3(0.0f, 0.8f, 0.0f));
    }
    // Waits 0.3 s after the camera is fixed, so that the picture is taken from the new place.
    if (crossed(19.3)) ShotNamer(*ctx.capturePath, *ctx.outDir, "/rise", shots)();
    return elapsed > 19.8;
}

// The boss 14 m away walks in and slams; from 8 s the minigun works on it.
bool abominationScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static glm::vec3 S{0.0f};
    static RapidFire minigun{8.0};
    static StageTimeline captures;
    static PeriodicTimer lines{1.0};
    // The first two fall while the side camera is on, the third after it is released at 7.5 s,
    // with the minigun already firing.
    static constexpr std::array<double, 3> kCaptures = {3.0, 6.0, 10.0};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    if (crossed(0.3)) {
        S = world.playerPosition();
        std::printf("abominacion: %d\n", world.spawnAbomination(S + glm::vec3(0.0f, 0.0f, -14.0f)) ? 1 : 0);
    }
    // Set again on each frame because the target is the boss's current position. The release at
    // 7.5 s happens once, half a second before the minigun may open up.
    if (elapsed > 0.5 && elapsed < 7.5)
        world.setFixedCamera(true, S + glm::vec3(6.0f, 2.5f, 3.0f), world.abominationPosition() + glm::vec3(0.0f, 2.0f, 0.0f));
    else if (crossed(7.5))
        world.setFixedCamera(false, glm::vec3(0.0f), glm::vec3(0.0f));
    // Read once, before this frame's shot: if that shot kills the boss, the status line and the
    // end test learn of it on the next frame.
    const bool alive = world.abominationAlive();
    if (alive && minigun.due(elapsed, 0.035))
        shootAt(world, world.abominationPosition() + glm::vec3(0.0f, 2.3f, 0.0f), kMinigun);
    stagedCapture(ctx, captures, elapsed, kCaptures, "/abom");
    if (lines.due(elapsed, 1.0)) {
        const glm::vec3 p = world.playerPosition();
        // The last figure is the player's height over his starting point, which shows whether he
        // has been thrown up.
        std::printf("t=%.0f activa=%d vida=%.2f distancia=%.1f altura_jugador=%.1f\n", elapsed, alive ? 1 : 0,
                    world.abominationHealthFraction(), glm::distance(p, world.abominationPosition()), p.y - S.y);
    }
    // Without a living boss the run still lasts past 9 s; with one it stops after 20 s.
    return elapsed > 20.0 || (elapsed > 9.0 && !alive);
}

// A spitter and a screamer come at the player.
bool zombieSpecialScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static glm::vec3 S{0.0f};
    static StageTimeline captures;
    static PeriodicTimer lines{1.0};
    static constexpr std::array<double, 2> kCaptures = {3.0, 6.0};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    if (crossed(0.3)) {
        S = world.playerPosition();
        world.spawnPerson(true, S + glm::vec3(-1.5f, 0.0f, -10.0f), false, 4, -1);
        world.spawnPerson(true, S + glm::vec3(2.0f, 0.0f, -14.0f), false, 3, -1);
    }
    world.setFixedCamera(true, S + glm::vec3(3.5f, 1.8f, 2.0f), S + glm::vec3(0.0f, 0.8f, -8.0f));
    stagedCapture(ctx, captures, elapsed, kCaptures, "/zspecial");
    if (lines.due(elapsed, 1.0))
        std::printf("t=%.0f gritos=%d acido_en_la_cara=%d vivos=%d\n", elapsed, world.screamCount(), world.acidHitCount(),
                    world.livingPeopleCount());
    return elapsed > 9.0;
}

// A zombie kicked in the chest, then stomped on the head twice.
bool stompScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static glm::vec3 S{0.0f};
    static StageTimeline captures;
    static constexpr std::array<double, 2> kCaptures = {2.5, 5.0};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    if (crossed(0.3)) {
        S = world.playerPosition();
        world.spawnPerson(true, S + glm::vec3(0.0f, 0.0f, -1.3f), false, 0, -1);
    }
    glm::vec3 X;
    // X is filled only when a living part is found, so it is read only inside the branch. The mark
    // passes once: with nobody alive at that moment the kick is skipped, not retried.
    if (crossed(1.0) && world.nearestLivingPartPosition(PartChest, X)) {
        world.lookAtPoint(X);
        world.kickNow();
    }
    // The head is looked up afresh for each stomp, since the zombie may have moved in the 1.2 s
    // between them.
    if ((crossed(3.0) || crossed(4.2)) && world.nearestLivingPartPosition(PartHead, X)) {
        // Puts the player about 0.76 m from the head on the ground (0.7 and 0.3 m along the axes),
        // at his starting height, so that he looks from above at a head lying low.
        world.placePlayerLookingAt(glm::vec3(X.x + 0.7f, S.y, X.z + 0.3f), X);
        std::printf("cabeza y=%.2f\n", X.y - S.y);
        world.kickNow();
    }
    // Starts only at the first stomp: the capture at 2.5 s shows the player's own view, the one at
    // 5.0 s this side view.
    if (elapsed > 3.0) world.setFixedCamera(true, S + glm::vec3(2.2f, 1.4f, 0.8f), S + glm::vec3(0.0f, 0.2f, -1.5f));
    stagedCapture(ctx, captures, elapsed, kCaptures, "/stomp");
    if (crossed(5.5)) std::printf("pisotones=%d vivos=%d\n", world.stompCount(), world.livingPeopleCount());
    return elapsed > 6.0;
}

// The juggernaut 9 m out under rifle fire.
bool juggernautScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static RapidFire rifle{1.0};
    static StageTimeline captures;
    static PeriodicTimer lines{1.0};
    static constexpr std::array<double, 2> kCaptures = {2.0, 7.0};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    if (crossed(0.3)) world.spawnJuggernaut(world.playerPosition() + glm::vec3(0.0f, 0.0f, -9.0f));
    // The line tells how the juggernaut stands at the frame's start, before its shot.
    const Person* J = world.findJuggernaut();
    if (lines.due(elapsed, 1.0))
        std::printf("t=%.0f jefe=%d blindaje=%.0f sangre=%.1f\n", elapsed, J != nullptr ? 1 : 0,
                    J != nullptr ? J->armor : 0.0f, J != nullptr ? J->blood : 0.0f);
    // A knocked-down juggernaut lies beside the spot he stood on: the fire follows his body.
    if (J != nullptr && elapsed < 9.0 && rifle.due(elapsed, 0.12)) {
        const bool lying = J->posture == PostureDown;
        // Standing, the aim is 0.45 m above his position. Fire runs from 1 s to 9 s, at 0.12 s
        // apart some 66 shots at most, and leaves the last second quiet.
        shootAt(world, lying ? J->bodyPosition(world) : J->position + glm::vec3(0.0f, 0.45f, 0.0f), kRifle);
    }
    stagedCapture(ctx, captures, elapsed, kCaptures, "/jugg");
    return elapsed > 10.0;
}

// The katana on two civilians, the chainsaw on a zombie and the katana on a crate.
bool meleeScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static bool started = false;
    static glm::vec3 P0{0.0f};
    static Ref<Person> A, B, Z;
    static PacedUse chainsaw{0.0};
    // -1 means that no crate was placed; the verdict at the end relies on it.
    static int objectsWithCrate = -1, crateVoxels = 0;
    // A plain pointer that does not keep the crate in existence: the cut may remove it from the
    // world, so holdsObject() must be asked before it is read again.
    static const VoxelObject* crate = nullptr;
    static StageTimeline captures;
    static PeriodicTimer lines{0.5};
    // Timed to the steps below: 1.65 and 1.7 follow the cut at 1.6, 4.06 the one at 4.0, and 2.6,
    // 5.2, 8.9 and 11.2 come after a side camera has been set. Moving a step means moving its
    // capture.
    static constexpr std::array<double, 8> kCaptures = {1.65, 1.7, 2.6, 4.06, 5.2, 7.2, 8.9, 11.2};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock);
    const glm::vec3 none(0.0f);

    // The origin is fixed on the first call, so the later spots stay put even if the player is
    // pushed about.
    if (!started) {
        started = true;
        P0 = world.playerPosition();
    }
    if (crossed(0.2)) {
        const glm::vec3 p = world.playerPosition();
        std::printf("jugador en %.2f %.2f %.2f\n", p.x, p.y, p.z);
    }
    if (crossed(1.0)) A = spawnHeld(world, false, P0 + glm::vec3(0.0f, 0.0f, 1.4f), 0);
    if (crossed(1.6) && hasPart(world, A, PartHead)) {
        // Aims 0.15 m below the head's position. Aim and melee mode must both be set before the
        // swing, which takes them as they stand.
        world.lookAtPoint(partOf(world, A, PartHead) - glm::vec3(0.0f, 0.15f, 0.0f));
        world.setMeleeMode(2);
        world.fireWeaponAs(kKatana);
    }
    if (crossed(1.9) && hasPart(world, A, PartChest))
        world.setFixedCamera(true, P0 + glm::vec3(1.9f, 1.5f, 0.4f), partOf(world, A, PartChest));
    if (crossed(3.5)) {
        // Gives the view back before the next victim is aimed at; the side camera returns only
        // after the swing.
        world.setFixedCamera(false, none, none);
        B = spawnHeld(world, false, P0 + glm::vec3(-1.1f, 0.0f, 1.3f), 0);
    }
    if (crossed(4.0) && hasPart(world, B, PartChest)) {
        world.lookAtPoint(partOf(world, B, PartChest));
        world.setMeleeMode(0);
        world.fireWeaponAs(kKatana);
    }
    if (crossed(4.5) && hasPart(world, B, PartAbdomen))
        world.setFixedCamera(true, P0 + glm::vec3(-2.9f, 1.4f, 0.2f), partOf(world, B, PartAbdomen));
    if (crossed(6.0)) {
        world.setFixedCamera(false, none, none);
        Z = spawnHeld(world, true, P0 + glm::vec3(1.2f, 0.0f, 2.2f), 0);
    }
    if (holdsPerson(world, Z) && elapsed > 6.5 && elapsed < 8.6 && chainsaw.due(elapsed, 0.045)) {
        // The abdomen for the first second of sawing, the right upper arm from 7.5 s on. If that
        // part is already off, the aim stays where it was and the saw keeps running.
        const int part = elapsed < 7.5 ? PartAbdomen : PartRightUpperArm;
        if (hasPart(world, Z, part)) world.lookAtPoint(partOf(world, Z, part));
        world.fireWeaponAs(kChainsaw);
    }
    if (crossed(8.7) && hasPart(world, Z, PartPelvis)) {
        const glm::vec3 pelvis = partOf(world, Z, PartPelvis);
        world.setFixedCamera(true, pelvis + glm::vec3(1.6f, 1.2f, -1.2f), pelvis);
    }
    if (crossed(9.5)) {
        world.setFixedCamera(false, none, none);
        crate = world.spawnVoxelModel(propFromTemplate(1, 16), P0 + glm::vec3(-0.6f, 0.0f, -0.7f));
        // Counted with the crate already in the world, so any rise above this number means more
        // loose objects than the whole crate made.
        objectsWithCrate = crate != nullptr ? world.objectCount() : -1;
        crateVoxels = crate != nullptr ? crate->model.countSolid() : 0;
    }
    if (crossed(10.2)) {
        world.lookAtPoint(P0 + glm::vec3(-0.6f, 0.3f, -0.7f));
        world.setMeleeMode(1);
        world.fireWeaponAs(kKatana);
    }
    if (crossed(10.5)) world.setFixedCamera(true, P0 + glm::vec3(-2.4f, 1.2f, -2.0f), P0 + glm::vec3(-0.6f, 0.3f, -0.7f));
    stagedCapture(ctx, captures, elapsed, kCaptures, "/melee");
    if (lines.due(elapsed, 0.5))
        std::printf("t=%.1f A: %s | B: %s | C: %s | objetos=%d\n", elapsed, statusOf(world, A).c_str(),
                    statusOf(world, B).c_str(), statusOf(world, Z).c_str(), world.objectCount());
    // The cut empties the voxels in the blade's plane, at least a row across the
    // crate's 16-voxel face (a knock takes one or two); a cut right through
    // splits it into more loose objects than it was.
    if (crossed(11.9)) {
        // A crate no longer in the world counts as 0 voxels left, so all of it counts as cut. With
        // 500 voxels before, 480 left makes 20 and passes as a cut; 497 left makes 3 and passes
        // only if the object count rose.
        const int left = holdsObject(world, crate) ? crate->model.countSolid() : 0;
        const int cutVoxels = crateVoxels - left;
        const bool cut = objectsWithCrate >= 0 && (cutVoxels >= 16 || world.objectCount() > objectsWithCrate);
        std::printf("caja: puesta=%d cortada=%d (voxeles cortados %d de %d, objetos %d -> %d)\n",
                    objectsWithCrate >= 0 ? 1 : 0, cut ? 1 : 0, cutVoxels, crateVoxels, objectsWithCrate,
                    world.objectCount());
    }
    return elapsed > 12.0;
}

// A fat, a fast and a plain zombie come at the open player; later a second fat
// one is met with the shotgun.
bool zombieScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static Ref<Person> fat, fast, fat2;
    static bool spawnFailed = false, secondDone = false;
    static StageTimeline captures;
    static PeriodicTimer lines{0.5};
    static constexpr std::array<double, 9> kCaptures = {1.4, 3.0, 4.2, 5.0, 5.8, 6.8, 10.2, 11.3, 12.5};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock);

    // The three come back while the first is gone, unless the World refuses them.
    if (elapsed > 0.3 && !holdsPerson(world, fat) && !spawnFailed) {
        // These spots are world coordinates, not offsets from the player. Only the fat one decides
        // whether the group is spawned again.
        fat = spawnHeld(world, true, glm::vec3(0.3f, 0.0f, 4.2f), 2);
        fast = spawnHeld(world, true, glm::vec3(-4.0f, 0.0f, 16.0f), 1);
        world.spawnPerson(true, glm::vec3(4.0f, 0.0f, 16.0f), false, 0, -1);
        if (!fat) {
            // Without this flag a refused fat zombie would bring the block back on the next frame,
            // adding a fast and a plain one each time.
            spawnFailed = true;
            std::printf("zombis: no se pudo crear al gordo; no se reintenta\n");
        }
    }
    // A short window rather than a single mark: the camera is aimed anew on the frames within it
    // and then stays on the last spot until 1.8 s.
    if (elapsed > 0.5 && elapsed < 0.6 && hasPart(world, fat, PartAbdomen))
        world.setFixedCamera(true, glm::vec3(2.6f, 1.9f, 2.6f), partOf(world, fat, PartAbdomen));
    if (elapsed > 1.8 && elapsed < 1.9)
        world.setFixedCamera(true, glm::vec3(6.0f, 2.5f, -1.5f), glm::vec3(0.0f, 0.8f, 4.0f));
    if (elapsed > 9.0 && !secondDone && !holdsPerson(world, fat2)) {
        // Set before the spawn, so there is one attempt whether or not it succeeds, and a second
        // fat zombie who is gone is not replaced.
        secondDone = true;
        fat2 = spawnHeld(world, true, glm::vec3(0.0f, 0.0f, 9.0f), 2);
        world.setFixedCamera(true, glm::vec3(4.5f, 2.2f, 5.0f), glm::vec3(0.0f, 0.8f, 8.5f));
    }
    if (holdsPerson(world, fat2) && elapsed > 10.5 && elapsed < 11.3 && hasPart(world, fat2, PartAbdomen)) {
        world.lookAtPoint(partOf(world, fat2, PartAbdomen));
        // Asked for on each frame of the 0.8 s window while he lives; once he is dead the aim
        // still follows his body but the shotgun stays quiet.
        if (fat2->isAlive()) world.fireWeaponAs(kShotgun);
    }
    stagedCapture(ctx, captures, elapsed, kCaptures, "/zombie");
    if (lines.due(elapsed, 0.5))
        std::printf("t=%.1f vida=%.0f gordo: %s | rapido: %s | gordo2: %s\n", elapsed, world.playerHealth(),
                    statusOf(world, fat).c_str(), statusOf(world, fast).c_str(), statusOf(world, fat2).c_str());
    return elapsed > 14.0;
}
