// Scenario tests of the player's tools, on the empty test map:
//   "--physguntest"    the physics gun lifts a wooden crate, pulls it closer,
//                      freezes it in the air and lets it go, then lifts a person,
//                      freezes him by the chest and pulls on his arm;
//   "--graffititest"   the spray can paints strokes on a concrete wall, lets the
//                      paint drip, paints the floor and a person between colours;
//   "--shieldgrabtest" a hostage grabbed by the neck, carried and struck, then an
//                      enemy grabbed with a pistol in hand while another is shot.
// The tests judge nothing: their lines carry what is expected. Every frame the
// player takes no damage. Terms (press fire, look at, body point...) are the
// toolkit's (selftests/script_toolkit.h).
#include "selftests/scripts/tool_tests.h"

#include <cmath>
#include <cstdio>

#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "voxel/PropModels.h"
#include "voxel/Skeleton.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {

constexpr int kPhysgun = 21;
constexpr int kFists = 22;
constexpr int kSpray = 26;
constexpr int kPistol = 0;
constexpr int kHostageLook = 5;
constexpr int kTerroristLook = 2;

int alive(const World& world, const Ref<Person>& person) { return holdsPerson(world, person) && person->isAlive() ? 1 : 0; }

// ---------------------------------------------------------------------------
// Physics gun
// ---------------------------------------------------------------------------
// The crate's height, 0 without a crate.
float crateHeight(const VoxelObject* box) { return box != nullptr ? box->position().y : 0.0f; }

// The position of a body of the person's part, the origin when it is gone.
glm::vec3 partBody(const World& world, const Ref<Person>& person, int part) {
    if (!holdsPerson(world, person)) return glm::vec3(0.0f);
    const VoxelObject* object = person->parts[size_t(part)];
    return object != nullptr ? world.physics.bodyPosition(object->body) : glm::vec3(0.0f);
}

}  // namespace

bool physgunTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    static VoxelObject* box = nullptr;
    static float y0 = 0.0f;
    static Ref<Person> person;
    static glm::vec3 G{0.0f};
    const auto [c, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/physgun", shots, Invulnerable::Yes);
    PlayerInput& input = *ctx.input;
    if (!holdsObject(world, box)) box = nullptr;

    const glm::vec3 view = world.viewDirection();
    const glm::vec3 D = glm::normalize(glm::vec3(view.x + 0.0001f, 0.0f, view.z));
    const glm::vec3 S(-D.z, 0.0f, D.x);
    const glm::vec3 P = world.playerPosition();

    if (crossed(0.5)) {
        world.weapons.weaponId = kPhysgun;
        if (VoxelObjectPtr crate = makeVoxelObject()) {
            buildWoodenCrateModel(crate->model, 12, 0.05f, 7);
            box = world.placeObject(std::move(crate), P + 4.0f * D, 0.0f, 18.0f);
        }
    }
    if (box != nullptr && elapsed > 1.0 && elapsed < 3.5) {
        lookAt(world, P + 4.0f * D + glm::vec3(0.0f, elapsed < 1.5 ? 0.3f : 2.5f, 0.0f));
        input.fireHeld = true;
        input.firePressed = crossed(1.05);
        if (elapsed > 2.6 && elapsed < 3.0) input.wheel = -0.6f;
    }
    if (crossed(1.3)) std::printf("physgun: agarrando=%d\n", world.physgunHeld() ? 1 : 0);
    if (crossed(2.5)) {
        std::printf("physgun: la caja subio a y=%.2f\n", crateHeight(box));
        shot("rayo");
    }
    if (crossed(3.1) && box != nullptr)
        std::printf("physgun: la caja quedo a %.1f m (antes ~4)\n", glm::length(box->position() - world.eyePosition()));
    if (crossed(3.3)) {
        input.fireHeld = true;
        input.aimPressed = true;
    }
    if (crossed(3.6)) y0 = crateHeight(box);
    if (crossed(4.8)) {
        std::printf("physgun: congelados=%d, la caja sigue en el aire: y %.2f -> %.2f\n", world.frozenObjectCount(), y0,
                    crateHeight(box));
        shot("congelada");
    }
    if (crossed(5.0) && box != nullptr) {
        lookAt(world, box->position());
        input.reloadPressed = true;
    }
    if (crossed(6.5))
        std::printf("physgun: descongelada (congelados=%d) se cayo a y=%.2f\n", world.frozenObjectCount(), crateHeight(box));

    if (crossed(7.0)) {
        world.spawnPerson(false, P + 5.0f * D + 1.5f * S, false, 0, -1);
        person = Ref<Person>(world.personFromEnd(0));
    }
    const bool held = holdsPerson(world, person);
    const glm::vec3 eye = world.eyePosition();
    const glm::vec3 K = partBody(world, person, PartChest);
    if (held && elapsed > 7.6 && elapsed < 9.4) {
        if (elapsed < 8.0) {
            lookAt(world, K);
        } else {
            const glm::vec3 toward = K - eye;
            const float length = glm::length(toward);
            lookAt(world, eye + 5.0f * (length > 1e-4f ? toward / length : D) + glm::vec3(0.0f, 1.5f, 0.0f));
        }
        input.fireHeld = true;
        input.firePressed = crossed(7.65);
    }
    if (crossed(9.2)) {
        input.fireHeld = true;
        input.aimPressed = true;
    }
    if (crossed(10.5) && held) {
        std::printf("physgun: persona congelada colgando: pecho a %.2f m del piso, congelados=%d\n",
                    K.y - world.terrain.heightAt(K.x, K.z), world.frozenObjectCount());
        shot("persona");
    }
    if (held && elapsed > 11.0 && elapsed < 14.0) {
        const glm::vec3 H = partBody(world, person, PartLeftForearm);
        if (crossed(11.05)) G = H + 3.0f * S + glm::vec3(0.0f, -3.5f, 0.0f);
        lookAt(world, elapsed < 11.4 ? H : G);
        input.fireHeld = true;
        input.firePressed = crossed(11.1);
    }
    if (crossed(13.9) && held) {
        std::printf("physgun: tirando con el pecho congelado: partes arrancadas=%d, tension=%.2f\n",
                    world.personLostParts(person.get()), world.physgunTension());
        shot("arrancado");
    }
    return elapsed > 14.5;
}

// ---------------------------------------------------------------------------
// Spray can
// ---------------------------------------------------------------------------
// When there is still no civilian at 1 s the test goes on without one: it says
// so, paints the wall and the floor and leaves out the strokes and lines that
// need the person, so a failed spawn cannot hold the run open.
bool graffitiTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P0{0.0f};
    static GroundAxes axes;
    static Ref<Person> target;
    static bool withoutPerson = false;
    const auto [c, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/graffiti", shots, Invulnerable::Yes);
    PlayerInput& input = *ctx.input;

    if (crossed(0.3)) {
        P0 = world.playerPosition();
        axes = groundAxes(world);
        buildConcreteWall(world, P0, axes, WallSpan{-2.0f, 2.0f, 0.05f, 2.6f, 1.6f, 1.9f});
        // He stays where he was spawned, facing the player, so his front is
        // within the can's reach when it is painted at 7.4 s.
        target = standingCivilian(world, P0 + axes.forward + 1.6f * axes.side, P0);
        world.weapons.weaponId = kSpray;
    }
    if (elapsed < 0.4) return false;
    if (!holdsPerson(world, target) && !withoutPerson) {
        if (elapsed < 1.0) return false;
        withoutPerson = true;
        std::printf("grafiti: sin persona\n");
    }

    const glm::vec3& F = axes.forward;
    const glm::vec3& S = axes.side;
    const glm::vec3 W = P0 + 1.6f * F + glm::vec3(0.0f, 1.5f, 0.0f);
    if (elapsed > 0.8 && elapsed < 2.0) {
        const float u = float((elapsed - 0.8) / 1.2 * 1.2 - 0.6);
        lookAt(world, W + u * S);
        input.fireHeld = true;
    }
    if (crossed(2.05)) {
        std::printf("grafiti 1: celdas=%d chorreaduras=%d color=%d pintando=%d\n", world.sprayCells(), world.sprayDrips(),
                    world.sprayColorIndex(), world.spraying() ? 1 : 0);
        shot("trazo");
    }
    if (crossed(2.2)) input.aimPressed = true;
    if (crossed(2.3)) std::printf("grafiti 2: color=%d\n", world.sprayColorIndex());
    if (elapsed > 2.7 && elapsed < 3.6) {
        lookAt(world, W + glm::vec3(0.0f, float(0.4 - (elapsed - 2.7) / 0.9 * 0.8), 0.0f));
        input.fireHeld = true;
    }
    if (elapsed > 3.8 && elapsed < 5.8) {
        lookAt(world, W + 0.35f * S + glm::vec3(0.0f, 0.25f, 0.0f));
        input.fireHeld = true;
    }
    if (crossed(5.9)) {
        std::printf("grafiti 3: celdas=%d chorreaduras=%d\n", world.sprayCells(), world.sprayDrips());
        shot("cruz_chorreada");
    }
    if (elapsed > 6.0 && elapsed < 6.8) {
        lookAt(world, P0 + F + float(elapsed - 6.0 - 0.4) * S + glm::vec3(0.0f, 0.02f, 0.0f));
        input.fireHeld = true;
    }
    if (crossed(6.9)) std::printf("grafiti 4: celdas=%d\n", world.sprayCells());
    if (crossed(7.0)) input.aimPressed = true;

    // Down the person's front, from 1.65 m to 0.95 m.
    const bool valid = holdsPerson(world, target);
    if (valid && elapsed > 7.4 && elapsed < 8.8) {
        lookAt(world, target->position + glm::vec3(0.0f, float(1.65 - (elapsed - 7.4) / 1.4 * 0.7), 0.0f));
        input.fireHeld = true;
    }
    if (crossed(9.0) && !withoutPerson) {
        std::printf("grafiti 5: voxels pintados=%d persona viva=%d color=%d\n", world.sprayVoxelsPainted(),
                    alive(world, target), world.sprayColorIndex());
        if (valid) {
            world.setFixedCamera(true, P0 + 0.2f * F + 0.6f * S + glm::vec3(0.0f, 1.5f, 0.0f),
                                 target->position + glm::vec3(0.0f, 1.2f, 0.0f));
            shot("persona");
        }
    }
    if (crossed(9.15)) {
        world.setFixedCamera(true, P0 + 0.5f * F - 0.9f * S + glm::vec3(0.0f, 1.6f, 0.0f), W);
        shot("pared");
    }
    if (crossed(9.3)) fixedCameraOff(world);
    return elapsed > 9.4;
}

// ---------------------------------------------------------------------------
// Human shield
// ---------------------------------------------------------------------------
namespace {

// "report L": where the grabbed person's chest is, seen from the player.
void reportShield(const World& world, const Ref<Person>& held, const char* label) {
    glm::vec3 K;
    if (!partPoint(world, held, PartChest, K)) {
        std::printf("escudo %s: sin cuerpo\n", label);
        return;
    }
    const glm::vec3 P = world.playerPosition();
    const glm::vec3 D = groundDirection(world.viewDirection());
    const glm::vec3 d = K - P;
    const float ahead = glm::dot(d, D);
    const float sideways = std::fabs(d.x * D.z - d.z * D.x);
    std::printf("escudo %s: agarrado=%d  pecho adelante=%.2f m  alto=%.2f m  de costado=%.2f m  vivo=%d  golpes=%d\n",
                label, world.player.humanShield ? 1 : 0, ahead, d.y, sideways, alive(world, held), world.punchHits());
}

// The player stays where he is and turns to the person's chest, when it has one.
void faceChest(World& world, const Ref<Person>& person) {
    glm::vec3 K;
    if (partPoint(world, person, PartChest, K)) placePlayer(world, world.playerPosition(), K);
}

}  // namespace

bool shieldGrabTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    static Ref<Person> held;
    static Ref<Person> other;
    const auto [c, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/shield", shots, Invulnerable::Yes);
    PlayerInput& input = *ctx.input;

    const auto spawnAhead = [&world](float distance, int look) {
        const glm::vec3 P = world.playerPosition();
        const glm::vec3 D = groundDirection(world.viewDirection());
        world.spawnPerson(false, P + distance * D, false, 0, look);
        return Ref<Person>(world.personFromEnd(0));
    };

    if (crossed(0.4)) {
        held = spawnAhead(1.2f, kHostageLook);
        world.weapons.weaponId = kFists;
    }
    if (elapsed > 0.6 && elapsed < 1.1) faceChest(world, held);
    if (crossed(1.0)) pressAim(input);
    if (crossed(1.8)) reportShield(world, held, "quieto");
    if (elapsed > 1.2 && elapsed < 2.0) {
        const glm::vec3 P = world.playerPosition();
        const glm::vec3 v = world.viewDirection();
        placePlayer(world, P, P + 5.0f * glm::vec3(v.x, 0.0f, v.z) + glm::vec3(0.0f, 1.62f, 0.0f));
    }
    if (crossed(1.9)) shot("agarrado");
    if (elapsed > 2.0 && elapsed < 3.4) {
        input.moveX = 0.0f;
        input.moveZ = 1.0f;
    }
    if (crossed(3.4)) reportShield(world, held, "caminando");
    if (crossed(3.5)) shot("caminando");
    if (elapsed > 3.5 && elapsed < 4.5) faceChest(world, held);
    if (crossed(3.6) || crossed(3.9) || crossed(4.2)) pressFire(input);
    if (crossed(3.75)) shot("golpe");
    if (crossed(4.5)) reportShield(world, held, "despues de 3 golpes");
    if (crossed(4.55)) pressAim(input);

    if (crossed(4.6)) {
        held = spawnAhead(1.2f, kTerroristLook);
        world.weapons.weaponId = kPistol;
    }
    if (elapsed > 4.8 && elapsed < 5.3) faceChest(world, held);
    // The grab as soon as he is in reach (by 5.2 s at the latest): a terrorist
    // left to himself may wander off, and where to is a draw.
    static bool grabPressed = false;
    if (!grabPressed && elapsed > 4.8 && (world.humanShieldCandidate() == held.get() || elapsed >= 5.2)) {
        input.fistsPressed = true;
        grabPressed = true;
    }
    if (crossed(5.5)) other = spawnAhead(7.0f, kTerroristLook);
    if (elapsed > 5.6 && elapsed < 7.0) faceChest(world, other);
    if (crossed(6.0)) {
        reportShield(world, held, "con pistola");
        const int hesitates = holdsPerson(world, other) ? (world.holdsShieldOfTeam(*other.get()) ? 1 : 0) : -1;
        std::printf("escudo: arma=%d (pistola=%d)  el compañero duda=%d\n", world.weapons.weaponId, kPistol, hesitates);
        shot("pistola");
    }
    if (crossed(6.1) || crossed(6.35) || crossed(6.6) || crossed(6.85)) pressFire(input);
    if (crossed(7.0)) {
        reportShield(world, held, "despues de 4 tiros");
        const bool otherValid = holdsPerson(world, other);
        const bool heldValid = holdsPerson(world, held);
        std::printf("escudo: el otro terrorista vivo=%d dolor=%.0f sangre=%.2f  |  el agarrado dolor=%.0f sangre=%.2f\n",
                    otherValid ? alive(world, other) : -1, otherValid ? other->pain : -1.0f,
                    otherValid ? other->blood : -1.0f, heldValid ? held->pain : -1.0f, heldValid ? held->blood : -1.0f);
    }
    if (crossed(7.1)) pressAim(input);
    if (crossed(7.7)) reportShield(world, held, "empujado");
    return elapsed > 7.9;
}
