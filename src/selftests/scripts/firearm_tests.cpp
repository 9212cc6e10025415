// Scenario tests of the player's guns: which guns hurt a person, whether the aim
// stays up through a reload, the double-barrel's shots, where the optics' sight
// points sit in the camera's view and how straight the barrel points.
#include "selftests/scripts/firearm_tests.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include <glm/glm.hpp>

#include "people/Person.h"
#include "terrain/Terrain.h"
#include "voxel/VoxelObject.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "weapons/Accessory.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {

// Weapon ids are row numbers of weaponTable, so these constants and the bare ids further down must
// follow when a row moves.
constexpr int kRifle = 2;
constexpr int kDoubleBarrel = 10;

// Guns the hit test leaves out: sprays, beams, thrown and placed things, tools.
bool skippedByGunHit(int id) {
    // Matched by id alone, whatever the weapon's row says; a newly added spray or placed item has
    // to be entered here by hand unless its row is marked projectile or melee.
    static constexpr std::array kSkipped = {5, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 26, 27, 28};
    return std::find(kSkipped.begin(), kSkipped.end(), id) != kSkipped.end();
}

// The id test runs first, so the table is indexed only with ids that isUsableWeaponId accepted.
// The list and the row's two flags then each rule out weapons on their own.
bool gunHitCandidate(int id) {
    if (!isUsableWeaponId(id) || skippedByGunHit(id)) return false;
    const WeaponStats& row = weaponTable[size_t(id)];
    return !row.projectile && !row.melee;
}

// The held weapon's model space to camera space.
glm::mat4 heldInCamera(const World& world) {
    // Both steps use the same camera matrix: heldItemTransform is worked out for it, and its
    // result is then carried into that camera's space.
    const glm::mat4 camera = world.cameraTransform();
    return camera * world.heldItemTransform(camera);
}

// The transform is that of the weapon in hand and the point is that of the id passed in, so
// callers must pass the held weapon. An x and y near 0 put the sight point on the view's centre
// line; w is 1 so that the translation counts.
glm::vec3 sightInCamera(const World& world, int weapon) {
    return glm::vec3(heldInCamera(world) * glm::vec4(world.sightPoint(weapon), 1.0f));
}

// Prints the sight point's place in the view and the cosine of the angle between barrel and view
// direction. 1.00000 is parallel; a barrel one degree off prints about 0.99985.
void printSightAlignment(const World& world, const char* label) {
    const int weapon = world.weapons.weaponId;
    const glm::vec3 s = sightInCamera(world, weapon);
    // Third column of the matrix, which is the model's Z axis seen from the camera. The barrel
    // points along its negative, hence the minus sign in the dot product.
    const glm::vec3 axis(heldInCamera(world)[2]);
    const float length = glm::length(axis);
    // Dividing by the length takes out any scale in the matrix; an axis of almost no length prints
    // 0 instead of dividing by zero.
    const float aligned = length > 1e-6f ? glm::dot(-axis / length, glm::vec3(0.0f, 0.0f, -1.0f)) : 0.0f;
    std::printf("mira %s: x=%.4f y=%.4f z=%.3f ads=%.2f alineado=%.5f\n", label, s.x, s.y, s.z, world.aimBlend(), aligned);
}

// Sets the press and the hold together for the current frame only, so a script calls it once for
// each shot it wants.
void pressFire(ScenarioContext& ctx) {
    ctx.input->firePressed = true;
    ctx.input->fireHeld = true;
}

// The gun-hit run: shared by its four flags.
struct GunHitRun {
    // Set by the wrapper tests before they enter gunHitTest; with all three false the run is the
    // plain one, from the hip at 5 m.
    bool ads = false, far = false, laser = false;
    bool laserPressed = false;
    ScriptClock clock;
    // Starts one below the first id because the search steps forward before it tests, so weapon 0
    // gets its turn.
    int currentWeapon = -1;
    Ref<Person> subject;
    bool judging = false;  // a subject was spawned and has not been judged yet
    // The subject's blood at spawn, the baseline that the verdict compares with.
    float spawnBlood = 0.0f;
    double sinceSpawn = 0.0;
    int shotsFired = 0;
    int tested = 0;
    int misses = 0;
};

// One run for the whole process: the wrappers and gunHitTest all reach this same object, so a flag
// set in a wrapper is seen by the shared code in the same frame.
GunHitRun& gunHitRun() {
    static GunHitRun run;
    return run;
}

}  // namespace

// Every usable gun fires four shots at a person 5 m ahead (20 m on the far variant);
// a gun that leaves the person unhurt is reported.
bool gunHitTest(ScenarioContext& ctx) {
    // Works as a two-state machine across frames. With no subject, it picks the next gun and
    // spawns a person; while judging, it tracks the person, fires and gives the verdict at 1.6 s,
    // which leads back to the first state in the next frame.
    GunHitRun& run = gunHitRun();
    World& world = *ctx.world;
    if (run.ads) ctx.input->aimHeld = true;
    world.selfTest.playerInvulnerable = true;
    const double elapsed = run.clock.elapsed(ctx.now);
    if (elapsed < 0.5) return false;
    // Pressed in a single frame for the whole run, the first one past the half second;
    // laserPressed keeps later frames from pressing again.
    if (run.laser && !run.laserPressed) {
        ctx.input->laserPressed = true;
        run.laserPressed = true;
    }
    run.sinceSpawn += ctx.dt;

    if (run.judging) {
        // The subject may have left the world since the last frame, so the reference is checked
        // before use. One that is gone becomes null and is not counted as missed.
        Person* subject = world.hasPerson(run.subject) ? run.subject.get() : nullptr;
        // Part 2 is the chest. The aim is renewed every frame because the subject moves; once the
        // chest is no longer connected the view stays where it was.
        if (subject != nullptr && subject->isPartConnected(2))
            world.placePlayerLookingAt(world.playerPosition(), world.bodyPartPosition(subject, 2));
        // The threshold grows with the count, so the shots fall just after 0.35, 0.60, 0.85 and
        // 1.10 s. The verdict at 1.6 s leaves the last one half a second to take effect.
        if (run.sinceSpawn > 0.35 + 0.25 * run.shotsFired && run.shotsFired < 4) {
            pressFire(ctx);
            run.shotsFired += 1;
        }
        if (run.sinceSpawn > 1.6) {
            // Blood is held in litres: "unhurt" is still 99.9 % of what the person
            // was spawned with.
            const bool missed = subject != nullptr && !subject->dead && subject->pain <= 1.0f &&
                                subject->blood >= 0.999f * run.spawnBlood;
            // Counted at the verdict and not at the spawn, so the total holds only guns that had a
            // subject to shoot at.
            run.tested += 1;
            if (missed) {
                run.misses += 1;
                std::printf("balas: NO PEGA el arma %d (%s)\n", run.currentWeapon, weaponTable[size_t(run.currentWeapon)].name);
            }
            // An unhurt subject dies now and goes with the next verdict; one the
            // shots killed goes at once.
            if (subject != nullptr && !subject->dead) subject->die(world);
            world.removeCorpsesOlderThan(0.0f);
            run.subject = {};
            run.judging = false;
        }
        // The next gun waits for the following frame, so a verdict and a spawn never share one.
        return false;
    }

    // Steps to the next candidate. The bound is tested before gunHitCandidate, so the search stops
    // at the end of the table without looking past it.
    do {
        run.currentWeapon += 1;
    } while (run.currentWeapon < kWeaponCount && !gunHitCandidate(run.currentWeapon));
    // No candidate is left: the totals are printed and the run ends.
    if (run.currentWeapon >= kWeaponCount) {
        std::printf("balas: %d armas probadas, %d no le pegaron\n", run.tested, run.misses);
        return true;
    }
    const glm::vec3 D = groundDirection(world.viewDirection());
    const float distance = run.far ? 20.0f : 5.0f;
    Person* person = world.spawnPerson(false, world.playerPosition() + distance * D, run.far, 0, run.far ? 2 : 5);
    run.subject = Ref<Person>(person);
    // If the spawn gave nobody, judging stays false and the next frame moves on to the following
    // gun, leaving both counters as they were.
    run.judging = person != nullptr;
    run.spawnBlood = person != nullptr ? person->blood : 0.0f;
    // Both the shot times and the verdict count from here, so every gun gets the same schedule
    // whatever the time since the run began.
    run.sinceSpawn = 0.0;
    // As the weapon choice does, the switch ends a reload the last gun started.
    world.weapons.weaponId = run.currentWeapon;
    world.weapons.reloading = false;
    run.shotsFired = 0;
    return false;
}

// The flag is set again on every frame, which changes nothing after the first; it must be set
// before gunHitTest reads it.
bool gunHitAdsTest(ScenarioContext& ctx) {
    gunHitRun().ads = true;
    return gunHitTest(ctx);
}

bool gunHitFarTest(ScenarioContext& ctx) {
    gunHitRun().far = true;
    return gunHitTest(ctx);
}

bool gunHitLaserTest(ScenarioContext& ctx) {
    gunHitRun().laser = true;
    return gunHitTest(ctx);
}

// The rifle with a red dot reloads while aimed, then while the aim is let go.
bool adsReloadTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    static bool reloadSeen = false;
    // Starts at the full value and only goes down. A printed 1.00 therefore means the aim never
    // dipped, provided the line also says that a reload was seen.
    static float lowestAim = 1.0f;
    const auto [c, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/adsreload", shots, Invulnerable::Yes);

    if (crossed(0.3)) {
        fitAccessoryByName(world, kRifle, "punto_rojo");
        world.weapons.weaponId = kRifle;
    }
    // Set before the reload check below, which reads it back to tell whether this frame counts as
    // aimed.
    ctx.input->aimHeld = elapsed > 0.8 && elapsed < 5.2;
    if (crossed(1.5)) {
        // A known round count before the reload, so that the test does not depend on what the
        // rifle held at the start.
        world.weapons.magazine[size_t(world.weapons.weaponId)] = 5;
        ctx.input->reloadPressed = true;
    }
    if (elapsed > 1.6 && world.weapons.reloading) {
        reloadSeen = true;
        // Only frames with the aim held count, so letting go on purpose cannot lower the minimum.
        if (ctx.input->aimHeld) lowestAim = std::min(lowestAim, world.aimBlend());
    }
    if (crossed(2.0)) shot("saca_cargador");
    if (crossed(2.6)) shot("cargador_nuevo");
    // Reports the first reload and starts the second in the same frame. The aim is let go at 5.2
    // s, 0.6 s into that second reload.
    if (crossed(4.6)) {
        std::printf("recarga apuntando: recargo=%d ads minimo=%.2f sigue recargando=%d\n", reloadSeen ? 1 : 0, lowestAim,
                    world.weapons.reloading ? 1 : 0);
        world.weapons.magazine[size_t(world.weapons.weaponId)] = 5;
        ctx.input->reloadPressed = true;
    }
    // Taken 0.4 s after the aim was released and 1.0 s after the reload was asked for, to show
    // both states together.
    if (crossed(5.6))
        std::printf("recarga soltando la mira: ads=%.2f recargando=%d\n", world.aimBlend(), world.weapons.reloading ? 1 : 0);
    return elapsed > 5.8;
}

// The double-barrel shotgun from the hip, aimed, and reloading: seven pictures.
bool doubleBarrelTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    const auto [c, world, elapsed, crossed] = scriptFrame(ctx, clock, Invulnerable::Yes);
    // Names each picture directly instead of numbering it. There is one capture path, so two
    // pictures due in the same frame would leave only the later name.
    const auto picture = [&](const char* name) { *ctx.capturePath = *ctx.outDir + "/double_" + name + ".bmp"; };

    if (crossed(0.3)) world.weapons.weaponId = kDoubleBarrel;
    // What the pictures show, as numbers: the two barrels spent one shot at a time,
    // the sights up, the reload running and its end.
    const int loaded = world.weapons.magazine[size_t(kDoubleBarrel)];
    if (crossed(1.3)) {
        picture("cadera");
        std::printf("doble: cargado=%d\n", loaded);
    }
    // Assigned on every frame, so it also releases the trigger on all frames but one. The aimed
    // shot further down must come after this line or it would be wiped out.
    ctx.input->firePressed = ctx.input->fireHeld = crossed(1.6);
    if (crossed(1.66)) {
        picture("cadera_tiro");
        std::printf("doble: tras el tiro de cadera cargado=%d\n", loaded);
    }
    if (crossed(1.8)) picture("cadera_tiro_b");
    // The aimed pictures and the second shot at 3.5 s fall inside this window; the reload at 4.8 s
    // comes after the aim is down.
    ctx.input->aimHeld = elapsed > 2.2 && elapsed < 4.4;
    if (crossed(2.7)) picture("apuntando_a");
    if (crossed(3.2)) {
        picture("apuntando");
        std::printf("doble: apuntando ads=%.2f\n", world.aimBlend());
    }
    if (crossed(3.5)) pressFire(ctx);
    if (crossed(3.56)) {
        picture("apuntando_tiro");
        std::printf("doble: tras el tiro apuntado cargado=%d\n", loaded);
    }
    if (crossed(4.8)) ctx.input->reloadPressed = true;
    if (crossed(5.3)) {
        picture("recarga");
        std::printf("doble: recargando=%d\n", world.weapons.reloading ? 1 : 0);
    }
    // The run ends on the first frame that meets this condition, so the line prints once.
    if (elapsed > 6.0) std::printf("doble: al final cargado=%d recargando=%d\n", loaded, world.weapons.reloading ? 1 : 0);
    return elapsed > 6.0;
}

// Ten custom weapons with optics, each seen from the side and then aimed.
bool holoMagTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static bool setUp = false;
    static glm::vec3 P{0.0f};
    static glm::vec3 D{0.0f};
    static constexpr std::array<const char*, 10> kKeys = {
        "carabina_nocturna", "carabina_oliva", "centinela", "cuervo", "escorpion",
        "fusil_compacto", "nexo_90", "subfusil_dorado", "vector", "fusil_explorador"};
    World& world = *ctx.world;
    world.selfTest.playerInvulnerable = true;
    // Time counted from the set-up, 0.3 s in. Leaving while it is negative also keeps the phase
    // below from coming out as -1.
    const double t = clock.elapsed(ctx.now) - 0.3;
    if (t < 0.0) return false;
    // Position and direction are taken once, because the script turns the view afterwards and
    // every weapon must be seen from the same place.
    if (!setUp) {
        setUp = true;
        P = world.playerPosition();
        D = groundDirection(world.viewDirection());
        world.spawnPerson(false, P + 12.0f * D, false, 0, -1);
    }
    // Each weapon has 1.7 s. At t = 4.0 the phase is 2, the third key, with 0.6 s of its own time
    // gone. Phase 10 ends the test before the key list is indexed past its end.
    const int phase = int(std::floor(t / 1.7));
    if (phase > 9) return true;
    const char* key = kKeys[size_t(phase)];
    const int id = weaponIdFromKey(key);
    const double tp = t - 1.7 * phase;
    // Built on the weapon's own time, so the marks below repeat for each weapon.
    const Crossed crossed(tp, ctx.dt);
    // An unknown key is reported once and its time is left to run out, which keeps the other
    // weapons on schedule.
    if (id < 0) {
        if (crossed(0.1)) std::printf("holomag %s: no existe\n", key);
        return false;
    }
    world.weapons.weaponId = id;
    world.lookAtPoint(P + 12.0f * D + glm::vec3(0.0f, 1.4f, 0.0f));
    // For the first half second the camera stands 1.1 m to the side, and the side picture at 0.4 s
    // falls inside it. The view goes back to the player before the aim starts at 0.55 s.
    if (tp < 0.5) {
        // The ground direction turned a quarter to the right: looking along (0, 0, -1) it gives
        // (1, 0, 0).
        const glm::vec3 S(-D.z, 0.0f, D.x);
        world.setFixedCamera(true, P + 1.1f * S + 0.35f * D + glm::vec3(0.0f, 1.55f, 0.0f), P + 0.4f * D + glm::vec3(0.0f, 1.4f, 0.0f));
    } else {
        fixedCameraOff(world);
    }
    ctx.input->aimHeld = tp > 0.55;
    const std::string stem = *ctx.outDir + "/holomag" + std::to_string(phase) + "_" + key;
    if (crossed(0.4)) *ctx.capturePath = stem + "_costado.bmp";
    // One second after the aim starts and 0.15 s before the next weapon takes over.
    if (crossed(1.55)) {
        // A negative index means that nothing is fitted there; the name is then printed as a dash
        // and the default flag as 0.
        const int optic = world.attachmentIndex(id, 1);
        const char* name = optic >= 0 ? world.accessories[size_t(optic)].name.c_str() : "-";
        const int isDefault = optic >= 0 && optic == world.defaultOptic(id) ? 1 : 0;
        const glm::vec3 s = sightInCamera(world, id);
        std::printf("holomag %s: mira=%s por defecto=%d | punto de mira en camara x=%.4f y=%.4f z=%.3f ads=%.2f\n", key, name,
                    isDefault, s.x, s.y, s.z, world.aimBlend());
        *ctx.capturePath = stem + "_apuntando.bmp";
    }
    return false;
}

// The red dot and then the holographic sight on the rifle, aimed, with a burst.
bool redDotTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P{0.0f};
    static glm::vec3 D{0.0f};
    const auto [c, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/reddot", shots, Invulnerable::Yes);

    if (crossed(0.3)) {
        P = world.playerPosition();
        D = groundDirection(world.viewDirection());
        fitAccessoryByName(world, kRifle, "punto_rojo");
        world.weapons.weaponId = kRifle;
        world.spawnPerson(false, P + 12.0f * D, false, 0, -1);
    }
    // Two aimed spells with a gap between them, in which the optic is swapped at 2.8 s and seen
    // from the hip at 3.2 s.
    ctx.input->aimHeld = (elapsed > 1.2 && elapsed < 2.65) || (elapsed > 3.4 && elapsed < 4.6);
    if (crossed(1.0)) shot("punto_cadera");
    if (crossed(1.6)) shot("punto_entrando");
    // Measured before the burst begins at 2.25 s, so that firing does not disturb the reading.
    // Both optics are measured 1.0 s after their aim starts, which makes the two lines comparable.
    if (crossed(2.2)) {
        shot("punto_apuntando");
        printSightAlignment(world, "punto rojo");
    }
    // The trigger stays down for the burst while the press itself lasts a single frame, at 2.3 s.
    ctx.input->fireHeld = elapsed > 2.25 && elapsed < 2.6;
    if (crossed(2.3)) ctx.input->firePressed = true;
    if (crossed(2.38)) shot("punto_rafaga");
    if (crossed(2.8)) fitAccessoryByName(world, kRifle, "holografica");
    if (crossed(3.2)) shot("holo_cadera");
    if (crossed(4.4)) {
        shot("holo_apuntando");
        printSightAlignment(world, "holografica");
    }
    return elapsed > 4.8;
}

namespace {

// What is known of a subject just before the shot, kept for the comparison at the end. The voxel
// count stays at -1 if the subject or its head was not there to shoot.
struct HeadHoleSubject {
    Ref<Person> person;
    int headVoxelsBefore = -1;
    glm::vec3 chestBefore{0.0f};
};

// Reads the position from the physics body; a part that does not exist gives the zero vector.
glm::vec3 partBodyPosition(const World& world, const Person& person, int part) {
    const VoxelObject* object = person.parts[size_t(part)];
    return object != nullptr ? world.physics.bodyPosition(object->body) : glm::vec3(0.0f);
}

// Takes the before readings, turns the view to the head and fires at once through the World, not
// through the input. The readings have to come first, since the shot may change the very voxels
// they count.
void shootHeadOf(World& world, HeadHoleSubject& subject, int weapon) {
    if (!world.hasPerson(subject.person)) return;
    const Person& person = *subject.person.get();
    const VoxelObject* head = person.parts[3];
    subject.headVoxelsBefore = head != nullptr ? head->solidCount : -1;
    subject.chestBefore = partBodyPosition(world, person, 2);
    world.lookAtPoint(partBodyPosition(world, person, 3));
    world.weapons.weaponId = weapon;
    world.fireWeapon();
}

}  // namespace

// Two people side by side 2.6 m ahead, shot in the head with the sniper rifle and
// the shotgun; what the hole did to each.
bool headHoleTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static std::array<HeadHoleSubject, 2> subjects;
    const auto [c, world, elapsed, crossed] = scriptFrame(ctx, clock, Invulnerable::Yes);

    if (crossed(0.3)) {
        const glm::vec3 P = world.playerPosition();
        const glm::vec3 D = groundDirection(world.viewDirection());
        // Sideways on the ground. The subjects stand 0.7 m to either side of the line ahead, 1.4 m
        // apart.
        const glm::vec3 S(D.z, 0.0f, -D.x);
        subjects[0].person = Ref<Person>(world.spawnPerson(false, P + 2.6f * D + 0.7f * S + glm::vec3(0, 0.05f, 0), false, 0, -1));
        subjects[1].person = Ref<Person>(world.spawnPerson(false, P + 2.6f * D - 0.7f * S + glm::vec3(0, 0.05f, 0), false, 0, -1));
    }
    if (crossed(0.9)) shootHeadOf(world, subjects[0], 3);
    if (crossed(1.6)) shootHeadOf(world, subjects[1], 1);
    if (crossed(1.75)) *ctx.capturePath = *ctx.outDir + "/headhole0_recien.bmp";
    // Read 2.6 s after the first shot and 1.9 s after the second, to give the bodies time to fall.
    if (crossed(3.5)) {
        // In the order of the subjects array, which is also the order of the shots.
        const char* names[2] = {"francotirador", "escopeta"};
        for (size_t i = 0; i < 2; ++i) {
            const HeadHoleSubject& s = subjects[i];
            const bool valid = world.hasPerson(s.person);
            const Person* person = valid ? s.person.get() : nullptr;
            // Here and below, -1 stands for a person the World no longer holds, to tell it from a
            // plain 0.
            const int alive = person == nullptr ? -1 : (person->dead ? 0 : 1);
            // A head that is missing and one that has come off both read 0.
            const int attached = person == nullptr ? -1 : (person->parts[3] == nullptr ? 0 : (person->isPartConnected(3) ? 1 : 0));
            const int voxelsNow = person != nullptr && person->parts[3] != nullptr ? person->parts[3]->solidCount : -1;
            const float moved = person == nullptr ? -1.0f : glm::distance(s.chestBefore, partBodyPosition(world, *person, 2));
            std::printf("boquete %s: vivo=%d cabeza puesta=%d voxels %d -> %d, el cuerpo se fue a %.1f m\n", names[i], alive,
                        attached, s.headVoxelsBefore, voxelsNow, moved);
        }
        *ctx.capturePath = *ctx.outDir + "/headhole1_caidos.bmp";
    }
    return elapsed > 4.0;
}

// A concrete wall 5.25 m ahead; the rifle and the pistol held at 3, 1, 0.7 and
// 0.45 m from it, and how far each is raised.
bool gunWallTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P{0.0f};
    static glm::vec3 D{0.0f};
    static constexpr std::array<float, 4> kDistances = {3.0f, 1.0f, 0.7f, 0.45f};
    const auto [c, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/gunwall", shots, Invulnerable::Yes);

    if (crossed(0.3)) {
        P = world.playerPosition();
        D = groundDirection(world.viewDirection());
        Terrain& terrain = world.terrain;
        // Steps of half a voxel, so that no cell is skipped when the wall runs at an angle to the
        // grid. Cells are visited more than once, which does no harm.
        const float h = 0.5f * terrain.voxelSize;
        const glm::vec3 S(-D.z, 0.0f, D.x);
        // The small margin keeps the last column at +2.0 m when the added steps have drifted
        // slightly over it.
        for (float o = -2.0f; o <= 2.0f + 1e-4f; o += h)
            for (float t = 0.05f; t < 2.6f; t += h)
                for (float v = 5.25f; v < 5.55f; v += h) {
                    const glm::vec3 p = P + v * D + o * S + glm::vec3(0.0f, t, 0.0f);
                    // Floor and not a plain cast: -0.3 becomes cell -1, which the check rejects,
                    // where a cast would give cell 0.
                    const glm::ivec3 cell(glm::floor((p - terrain.origin) / terrain.voxelSize));
                    if (!terrain.isCellValid(cell.x, cell.y, cell.z)) continue;
                    uint8_t& voxel = terrain.voxels[size_t(terrain.cellIndex(cell.x, cell.y, cell.z))];
                    // Has to be read before the write; on a second visit to the same cell it is
                    // false.
                    const bool wasEmpty = voxel == 0;
                    voxel = 18;
                    terrain.markDirty(cell, wasEmpty);
                }
    }
    // Eight turns of 0.8 s, four distances for the rifle and then the same four for the pistol.
    // With k = 5 the turn starts at 5.0 s, the pistol in hand and d = 1.0, which places the player
    // 4.0 m from P.
    for (int k = 0; k < 8; ++k) {
        const double e = 1.0 + 0.8 * k;
        const int weapon = k < 4 ? 2 : 0;
        const float d = kDistances[size_t(k % 4)];
        if (elapsed >= e && elapsed < e + 0.8) {
            world.weapons.weaponId = weapon;
            // Repeated every frame of the turn to hold the player in place. The point looked at is
            // 5 m beyond the player whatever d is, so the view keeps one direction.
            world.placePlayerLookingAt(P + (5.0f - d) * D, P + (10.0f - d) * D + glm::vec3(0.0f, 1.62f, 0.0f));
        }
        // Late in the turn, 0.1 s before the next one, so the gun has had time to rise.
        if (crossed(e + 0.7)) {
            // Radians to degrees: an angle of 0.5 prints as 29.
            std::printf("arma y pared: %s a %.2f m: levantada %.0f grados\n", weaponTable[size_t(weapon)].name, d,
                        world.moves.wallTuckAngle * 57.29578f);
            // The first distance of each gun, 3 m, gets no picture; the other three do.
            if (k % 4 != 0) shot(weapon == 2 ? "fusil" : "pistola");
        }
    }
    return elapsed > 7.6;
}

// A rifle shot into the ground, five pistol shots at a soldier's helmet (how many
// glance off), then the sniper rifle at the head and a rifle burst at the chest.
bool impactMaterialTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P{0.0f};
    static glm::vec3 D{0.0f};
    static Ref<Person> subject;
    static int pistolShots = 0;
    static int deflections = 0;
    const auto [c, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/impact", shots, Invulnerable::Yes);

    if (crossed(0.3)) {
        P = world.playerPosition();
        D = groundDirection(world.viewDirection());
        world.weapons.weaponId = kRifle;
    }
    // Turned to the ground 5 m ahead until the soldier appears at 1.4 s.
    if (elapsed > 0.3 && elapsed < 1.4) world.lookAtPoint(P + 5.0f * D);
    if (crossed(0.8)) pressFire(ctx);
    if (crossed(0.87)) shot("piso");
    if (crossed(1.1)) shot("piso_despues");
    if (crossed(1.4)) {
        subject = Ref<Person>(world.spawnPerson(false, P + 8.0f * D, true, 0, 1));
        world.weapons.weaponId = 0;
    }
    // Looked up again every frame, since the soldier can leave the World or lose the head in the
    // middle of the script.
    const Person* person = world.hasPerson(subject) ? subject.get() : nullptr;
    const VoxelObject* head = person != nullptr ? person->parts[3] : nullptr;
    ctx.input->aimHeld = elapsed > 1.6 && elapsed < 5.5;
    if (head != nullptr) {
        if (elapsed > 1.4) {
            // Four fifths of the way from the head's centre to its top, to hit the helmet. A head
            // 10 voxels tall with voxels of 0.03 m gives 0.12 m.
            const float h = 0.8f * 0.5f * float(head->model.ny) * head->model.voxelSize;
            world.lookAtPoint(glm::vec3(head->transform * glm::vec4(0.0f, h, 0.0f, 1.0f)));
        }
        // Inside the head check, so the count holds only shots fired while there was a head to aim
        // at.
        for (const double t : {2.0, 2.5, 3.0, 3.5, 4.0})
            if (crossed(t)) {
                pressFire(ctx);
                pistolShots += 1;
            }
    }
    if (crossed(2.04)) shot("casco");
    // Copied after the last pistol shot at 4.0 s and before the sniper shot at 5.2 s, so later
    // hits on the helmet stay out of the figure.
    if (crossed(4.5)) deflections = world.shots.helmetStops;
    if (crossed(4.6) && head != nullptr) world.weapons.weaponId = 3;
    if (crossed(5.2) && head != nullptr) pressFire(ctx);
    if (crossed(5.25)) shot("francotirador");
    if (crossed(5.8)) world.weapons.weaponId = kRifle;
    // Runs after the head aim above, so from 5.8 s this look at the chest is the one that holds
    // for the frame.
    if (elapsed > 5.8 && elapsed < 7.0 && person != nullptr && person->isPartConnected(2))
        world.lookAtPoint(world.bodyPartPosition(person, 2));
    // Four separate presses 0.12 s apart make the burst.
    for (const double t : {6.2, 6.32, 6.44, 6.56})
        if (crossed(t)) pressFire(ctx);
    if (crossed(6.62)) shot("cuerpo_en_el_piso");
    if (elapsed > 7.0) {
        std::printf("casco: %d tiros de pistola, %d rebotaron; soldado vivo=%d\n", pistolShots, deflections,
                    person != nullptr && !person->dead ? 1 : 0);
        return true;
    }
    return false;
}
