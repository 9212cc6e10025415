// Inline scripts of the player's firearms: a reload with its dropped magazine, the
// tactical reload and the inspection; fitted accessories and the weapons menu; the
// laser and the sights in the camera's view while aiming; the scope; and the gun
// preview tool with which a weapon author checks one weapon; the cartridges of
// the wave game's first weapon, a reload and a soldier's dropped weapon.
#include "app/scripts/firearm_scripts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include <glm/glm.hpp>

#include "app/app_state.h"
#include "app/shell_world_rows.h"
#include "app/shown_text.h"
#include "audio/Sfx.h"
#include "destruction/ObjectDamage.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "voxel/VoxelObject.h"
#include "weapons/Accessory.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {

constexpr int kPistol = 0;
constexpr int kShotgun = 1;
constexpr int kRifle = 2;
constexpr int kSniper = 3;
constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};

glm::vec3 rightOf(const glm::vec3& d) { return glm::normalize(glm::cross(d, kUp)); }

// The weapons menu on the arsenal's selected weapon, drawn from this frame on.
void openWeaponsMenu(ScenarioFrameContext& frame, int weapon, bool refreshIcons) {
    if (frame.app == nullptr) return;
    frame.app->arsenal.selectedWeapon = weapon;
    if (refreshIcons) frame.app->arsenal.refreshIcons();
    frame.app->shell.weaponsMenuOpen = true;
}

// The first weapon lying free in the world (not held by anyone), or null.
const VoxelObject* firstFreeWeapon(const World& world) {
    for (const VoxelObjectPtr& object : world.objects)
        if (object && !object->destroyed && object->holder == nullptr && object->weaponId >= 0) return object.get();
    return nullptr;
}

// How far from the eye a point on a weapon may lie to be aimed at for picking
// it up: the interaction ray reaches 2.6 m, less a margin.
constexpr float kPickUpReach = 2.4f;

// A point of `weapon` that the ray from `eye` meets before anything else, within
// reach: of its cells that show, the one nearest its middle. A weapon lies where
// it fell: half under its dead owner's parts or under rubble, its middle hidden,
// and a player aims at what he sees of it.
bool visibleWeaponPoint(World& world, const VoxelObject& weapon, const glm::vec3& eye, glm::vec3& point) {
    const VoxelModel& model = weapon.model;
    const glm::vec3 middle = transformPoint(weapon.transform, glm::vec3(0.0f));
    float nearest = -1.0f;
    for (int i = 0; i < model.cellCount(); ++i) {
        if (!model.voxels[size_t(i)].solid()) continue;
        const glm::vec3 cell = transformPoint(weapon.transform, cellCentreLocal(model, i));
        const float distance = glm::length(cell - eye);
        if (distance < 0.01f || distance > kPickUpReach) continue;
        RayHit hit;
        if (!world.physics.rayCast(eye, (cell - eye) / distance, kPickUpReach, hit, BodyFilter{}, RayMask::Gameplay) ||
            hit.bodyId != weapon.body)
            continue;
        const float fromMiddle = glm::length(cell - middle);
        if (nearest >= 0.0f && fromMiddle >= nearest) continue;
        nearest = fromMiddle;
        point = cell;
    }
    return nearest >= 0.0f;
}

// Where the player stands to pick `weapon` up: 1.1 m from it on the side he
// comes from, or the nearest side around it from which some of it shows.
// False when it shows from no side.
bool standToPickUp(World& world, const VoxelObject& weapon, glm::vec3& stand) {
    const glm::vec3 P = world.playerPosition();
    const glm::vec3 eyeAbove = world.eyePosition() - P;
    const glm::vec3 at(weapon.transform[3]);
    glm::vec3 away(P.x - at.x, 0.0f, P.z - at.z);
    away = glm::length(away) > 0.01f ? glm::normalize(away) : glm::vec3(0.0f, 0.0f, 1.0f);
    // Turning away from the player's side 30 degrees at a time, left and right in turn.
    for (int k = 0; k < 12; ++k) {
        const float turn = glm::radians(30.0f) * float((k + 1) / 2) * (k % 2 == 1 ? 1.0f : -1.0f);
        const float c = std::cos(turn), s = std::sin(turn);
        const glm::vec3 side(c * away.x + s * away.z, 0.0f, c * away.z - s * away.x);
        const glm::vec3 feet = glm::vec3(at.x, P.y, at.z) + 1.1f * side;
        glm::vec3 seen;
        if (visibleWeaponPoint(world, weapon, feet + eyeAbove, seen)) {
            stand = feet;
            return true;
        }
    }
    return false;
}

}  // namespace

// Rifle from empty with its dropped magazine, a tactical reload and the inspection.
bool reloadScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P{0.0f};
    static glm::vec3 D{0.0f};
    static double tacticalStart = -1.0;
    const auto [ctx, world, elapsed, crossed, shot] =
        scriptFrame(frame.scenario, clock, "/reload", shots, Invulnerable::Yes);

    if (crossed(0.2)) {
        P = world.playerPosition();
        D = groundDirection(world.viewDirection());
        world.setWeaponId(kRifle);
    }
    if (elapsed > 0.2) world.lookAtPoint(P + 10.0f * D + glm::vec3(0.0f, 1.1f, 0.0f));
    if (crossed(0.4)) world.setMagazine(0);
    if (crossed(0.5)) ctx.input->reloadPressed = true;
    if (crossed(0.941)) shot("saca_el_vacio");
    if (crossed(1.34)) {
        shot("al_chaleco");
        std::printf("cargadores tirados: %d\n", world.droppedMagazineCount());
    }
    if (crossed(1.802)) shot("mete_el_lleno");
    if (crossed(2.327)) shot("palanca");
    if (crossed(2.9)) {
        std::printf("recargando=%d cargadores tirados=%d\n", world.isReloading() ? 1 : 0, world.droppedMagazineCount());
        world.setFixedCamera(true, P + 1.2f * D + glm::vec3(0.6f, 0.9f, 0.0f), P + 0.2f * D);
    }
    if (crossed(3.0)) shot("cargador_en_el_piso");
    if (crossed(3.2)) {
        fixedCameraOff(world);
        world.setMagazine(10);
    }
    if (crossed(3.3)) {
        ctx.input->reloadPressed = true;
        tacticalStart = elapsed;
    }
    if (tacticalStart > 0.0 && elapsed > tacticalStart + 0.1 && !world.isReloading()) {
        std::printf("recarga tactica: %.2f s (la vacia dura 2.10)\n", elapsed - tacticalStart);
        tacticalStart = -1.0;
    }
    if (crossed(5.6)) ctx.input->reloadPressed = true;
    if (crossed(6.72)) {
        std::printf("inspeccionando=%d\n", world.isInspecting() ? 1 : 0);
        shot("inspeccion_1");
    }
    if (crossed(8.032)) shot("inspeccion_2");
    return elapsed > 9.2;
}

// Silencer, holographic sight, grip and laser on the rifle; a shot; the side view;
// the 4x scope; the weapons menu.
bool attachmentScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P{0.0f};
    static glm::vec3 D{0.0f};
    const auto [ctx, world, elapsed, crossed, shot] =
        scriptFrame(frame.scenario, clock, "/att", shots, Invulnerable::Yes);

    if (crossed(0.3)) {
        P = world.playerPosition();
        D = groundDirection(world.viewDirection());
        std::printf("accesorios cargados: %d\n", int(accessoryDefs(world).size()));
        for (const char* name : {"silenciador", "holografica", "grip_vertical", "laser"}) fitAccessoryByName(world, kRifle, name);
        world.setWeaponId(kRifle);
        world.spawnPerson(false, P + 9.0f * D, false, 0, -1);
    }
    if (elapsed > 0.3) world.lookAtPoint(P + 9.0f * D + glm::vec3(0.0f, 1.3f, 0.0f));
    if (crossed(1.0)) shot("rifle_cadera");
    ctx.input->aimHeld = (elapsed > 1.2 && elapsed < 2.3) || (elapsed > 4.4 && elapsed < 5.4);
    if (crossed(2.0)) {
        shot("rifle_holo");
        const glm::vec3 s = world.holoSightInView();
        std::printf("mira holografica en camara: x=%.4f y=%.4f z=%.3f ads=%.2f\n", s.x, s.y, s.z, world.aimBlend());
    }
    if (crossed(2.5)) world.fireWeaponAs(kRifle);
    if (crossed(2.52)) shot("rifle_disparo_silenciado");
    if (crossed(2.8)) world.setThirdPerson(true);
    if (crossed(3.6)) {
        const glm::vec3 R = rightOf(D);
        world.setFixedCamera(true, P + 1.6f * R + 0.2f * D + glm::vec3(0.0f, 1.5f, 0.0f), P + 0.5f * D + glm::vec3(0.0f, 1.35f, 0.0f));
    }
    if (crossed(3.8)) shot("rifle_costado");
    if (crossed(4.0)) {
        fixedCameraOff(world);
        world.setThirdPerson(false);
        fitAccessoryByName(world, kRifle, "mira_4x");
    }
    if (crossed(5.2)) shot("rifle_4x");
    if (crossed(5.6)) openWeaponsMenu(frame, kRifle, true);
    if (crossed(6.2)) shot("menu");
    return elapsed > 6.5;
}

// The laser switched on, aimed with the rifle and the sniper rifle, then in third person.
bool playerLaserScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P{0.0f};
    static glm::vec3 D{0.0f};
    static int sniper = kSniper;
    const auto [ctx, world, elapsed, crossed, shot] =
        scriptFrame(frame.scenario, clock, "/laser", shots, Invulnerable::Yes);

    if (crossed(0.3)) {
        P = world.playerPosition();
        D = groundDirection(world.viewDirection());
        for (const WeaponDef* def : weaponDefList())
            if (def->path.find("sniper_desierto") != std::string::npos) sniper = def->slot;
        world.setWeaponId(kRifle);
        world.spawnPerson(false, P + 8.0f * D, false, 0, -1);
    }
    if (elapsed > 0.3) world.lookAtPoint(P + 8.0f * D + glm::vec3(0.0f, 1.2f, 0.0f));
    if (crossed(0.5)) ctx.input->laserPressed = true;
    if (crossed(1.1)) shot("rifle_cadera");
    ctx.input->aimHeld = (elapsed > 1.3 && elapsed < 2.5) || (elapsed > 2.9 && elapsed < 4.1) || (elapsed > 4.6 && elapsed < 5.6);
    if (crossed(2.2)) {
        shot("rifle_laser_apuntando");
        const glm::vec3 l = world.laserPointInView();
        std::printf("laser en camara (rifle): x=%.4f y=%.4f z=%.3f  ads=%.2f  direccion del arma vs vista: %.4f\n", l.x, l.y,
                    l.z, world.aimBlend(), world.laserAimDot());
    }
    if (crossed(2.6)) world.setWeaponId(sniper);
    if (crossed(3.8)) {
        shot("sniper_laser_apuntando");
        const glm::vec3 l = world.laserPointInView();
        std::printf("laser en camara (sniper): x=%.4f y=%.4f z=%.3f  ads=%.2f\n", l.x, l.y, l.z, world.aimBlend());
    }
    if (crossed(4.2)) world.setThirdPerson(true);
    if (crossed(5.3)) shot("tercera_laser");
    return elapsed > 5.8;
}

// Four aiming steps: pistol, rifle, shotgun, then the first custom weapon (or the
// sniper rifle), each from the hip and aimed.
bool adsScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static glm::vec3 P{0.0f};
    static glm::vec3 D{0.0f};
    static int step = 0;
    static double stepStart = 0.5;
    static int hipStep = -1;
    static int aimStep = -1;
    static int shots = 0;
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    if (elapsed < 0.4) {
        P = world.playerPosition();
        D = groundDirection(world.viewDirection());
    }
    const int weapons[4] = {kPistol, kRifle, kShotgun, isUsableWeaponId(30) ? 30 : kSniper};
    if (step < 4 && elapsed >= stepStart) {
        const double t = elapsed - stepStart;
        const int w = weapons[step];
        if (t < 0.05) {
            world.setWeaponId(w);
            world.spawnPerson(false, P + 8.0f * D, false, 0, -1);
        }
        world.lookAtPoint(P + 8.0f * D + glm::vec3(0.0f, 1.4f, 0.0f));
        ctx.input->aimHeld = t > 0.5 && t < 1.5;
        if (t > 0.4 && hipStep != step) {
            hipStep = step;
            *ctx.capturePath = *ctx.outDir + "/ads" + std::to_string(shots++) + "_cadera.bmp";
        }
        if (t > 1.3 && aimStep != step) {
            aimStep = step;
            *ctx.capturePath = *ctx.outDir + "/ads" + std::to_string(shots++) + "_mira.bmp";
            const glm::vec3 s = world.holoSightInView();
            std::printf("ADS %-10s ads=%.2f  mira en camara: x=%.4f y=%.4f z=%.3f\n", weaponTable[size_t(w)].name,
                        world.aimBlend(), s.x, s.y, s.z);
        }
        if (t > 1.9) {
            step += 1;
            stepStart = elapsed;
        }
    }
    return step > 3;
}

// The sniper rifle's scope on a zombie 40 m away.
bool scopeScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P{0.0f};
    const auto [ctx, world, elapsed, crossed, shot] =
        scriptFrame(frame.scenario, clock, "/scope", shots, Invulnerable::Yes);

    if (crossed(0.3)) {
        P = world.playerPosition();
        world.spawnPerson(true, P + glm::vec3(0.0f, 0.0f, -40.0f), false, 0, -1);
    }
    glm::vec3 head;
    if (elapsed > 0.5 && world.nearestLivingPartPosition(3, head)) world.lookAtPoint(head);
    if (crossed(0.6)) world.setWeaponId(kSniper);
    if (elapsed > 0.8) ctx.input->aimHeld = true;
    if (crossed(2.0)) {
        shot();
        std::printf("mira=%.2f\n", scopeZoom(world));
    }
    return elapsed > 2.5;
}

// "--gunpreview OUT NAME": one weapon's table row, its file's messages and its
// accessory slots; then it is shown, fired, reloaded, seen from the side and in
// the weapons menu. A name that finds no usable weapon fails the run: the report
// of the pistol that follows the not-found line is no preview of the weapon the
// author asked for, and a tool run that previewed nothing must not end as a success.
bool gunPreviewScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int weapon = -1;
    static int shots = 0;
    static glm::vec3 P{0.0f};
    static glm::vec3 D{0.0f};
    const auto [ctx, world, elapsed, crossed, shot] =
        scriptFrame(frame.scenario, clock, "/gun", shots, Invulnerable::Yes);

    if (weapon < 0) {
        const std::string name = frame.commandLine != nullptr ? frame.commandLine->gunPreviewWeapon : std::string();
        weapon = previewWeaponId(name, weaponDefList());
        bool missing = false;
        if (weapon < 0 || !isUsableWeaponId(weapon)) {
            std::printf("gunpreview: no encuentro el arma '%s' (poné el .txt en assets/weapons)\n", shownFragment(name).c_str());
            missing = true;
            weapon = kPistol;
        }
        const WeaponStats& row = weaponTable[size_t(weapon)];
        std::printf("gunpreview: %s (%s)  auto=%d cadencia=%.3f perdigones=%d dispersion=%.3f crater=%.1f cargador=%d "
                    "sonido=%s\n",
                    row.name, weaponKeyName(weapon), row.automatic ? 1 : 0, double(row.fire_interval), int(row.pellets),
                    double(row.spread), double(row.crater), int(row.mag_size), sfxName(Sfx(row.sound)));
        if (const WeaponDef* def = weaponDef(weapon))
            for (const std::string& message : def->messages) std::printf("  aviso: %s\n", message.c_str());
        const auto yes = [&](int slot) { return weaponAllowsAttachment(weapon, slot) ? "si" : "no"; };
        std::printf("  accesorios permitidos: boca=%s mira=%s bajo=%s costado=%s\n", yes(0), yes(1), yes(2), yes(3));
        if (missing) {
            world.failScenario("gunpreview: el arma '" + shownFragment(name) + "' no existe");
            return true;
        }
    }
    if (crossed(0.3)) {
        P = world.playerPosition();
        D = groundDirection(world.viewDirection());
        world.setWeaponId(weapon);
        world.spawnPerson(false, P + 7.0f * D, false, 0, -1);
    }
    if (elapsed > 0.3 && elapsed < 2.6) world.lookAtPoint(P + 7.0f * D + glm::vec3(0.0f, 1.3f, 0.0f));
    if (crossed(1.0)) shot("fp");
    if (crossed(1.3)) world.fireWeaponAs(weapon);
    if (crossed(1.34)) shot("disparo");
    if (crossed(1.9)) ctx.input->reloadPressed = true;
    if (crossed(2.45)) shot("recarga");
    if (elapsed > 2.7 && elapsed < 3.6) {
        world.lookAtPoint(P + 7.0f * D + glm::vec3(0.0f, 1.3f, 0.0f));
        const glm::vec3 R = rightOf(D);
        world.setFixedCamera(true, P + 3.2f * R - 0.3f * D + glm::vec3(0.0f, 1.55f, 0.0f), P + 0.3f * D + glm::vec3(0.0f, 1.3f, 0.0f));
    }
    if (crossed(3.3)) shot("mano");
    if (crossed(3.6)) {
        fixedCameraOff(world);
        openWeaponsMenu(frame, weapon, false);
    }
    if (crossed(4.3)) shot("menu");
    return elapsed > 4.6;
}

// Eight single shots, each measured for the view's kick, the shake and the field
// of view's kick, then a twelve-round rifle burst and how far the sight climbed.
bool recoilScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P{0.0f};
    static int shot = -1;
    static double next = 0.6;
    static double captureAt = -1.0;
    static float pitchAtStart = 0.0f;
    static int burst = 0;
    static constexpr std::array<int, 8> kWeapons = {0, 2, 1, 10, 3, 4, 17, 11};
    static constexpr std::array<const char*, 8> kLabels = {"pistola", "rifle", "escopeta", "doble",
                                                           "franco", "lanzagr", "railgun", "minigun"};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);
    const auto climb = [&] {
        const float now = std::asin(std::clamp(world.viewDirection().y, -1.0f, 1.0f));
        return (now - std::asin(std::clamp(pitchAtStart, -1.0f, 1.0f))) * 57.29578f;
    };

    if (elapsed < 0.3) P = world.playerPosition();
    if (shot < 8 && elapsed >= next) {
        if (shot >= 0)
            std::printf("%-9s golpe=%.1f grados temblor=%.2f fov=+%.1f\n", kLabels[size_t(shot)],
                        world.recoilKickPeak() * 57.29578f, world.shakePeak(), world.fovKickPeak());
        shot += 1;
        if (shot < 8) {
            world.lookAtPoint(P + glm::vec3(0.0f, 1.0f, -12.0f));
            world.recoilKickPeak() = world.shakePeak() = world.fovKickPeak() = 0.0f;
            world.setWeaponId(kWeapons[size_t(shot)]);
            world.fireWeaponAs(kWeapons[size_t(shot)]);
            next = elapsed + 1.1;
            if (shot % 2 == 0) captureAt = elapsed + 0.045;
        }
    }
    if (captureAt > 0.0 && captureAt <= elapsed && shot < 8) {
        ShotNamer(*ctx.capturePath, *ctx.outDir, "/recoil", shots)();
        captureAt = -1.0;
    }
    if (shot == 8 && burst == 0) {
        world.lookAtPoint(P + glm::vec3(0.0f, 1.0f, -12.0f));
        world.setWeaponId(kRifle);
        pitchAtStart = world.viewDirection().y;
        world.shakePeak() = 0.0f;
        burst = 1;
        next = elapsed;
    }
    if (burst >= 1 && burst <= 12 && elapsed >= next) {
        world.fireWeaponAs(kRifle);
        burst += 1;
        next = elapsed + 0.085;
        if (burst == 13)
            std::printf("rafaga 12 tiros: la mira subio %.1f grados, temblor max=%.2f\n", climb(), world.shakePeak());
    }
    if (burst == 13 && elapsed > next + 1.2) {
        std::printf("despues de 1.2 s quedo %.1f grados arriba\n", climb());
        return true;
    }
    return false;
}

// A shotgun blast at a zombie's chest 3 m away, then a rifle shot past it.
bool feelScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P{0.0f};
    const auto [ctx, world, elapsed, crossed, shot] =
        scriptFrame(frame.scenario, clock, "/feel", shots, Invulnerable::Yes);

    if (crossed(0.3)) {
        P = world.playerPosition();
        world.spawnPerson(true, P + glm::vec3(0.0f, 0.0f, -3.0f), false, 0, -1);
        world.setWeaponId(kShotgun);
    }
    glm::vec3 chest;
    if (elapsed > 0.4 && elapsed < 1.5 && world.nearestLivingPartPosition(2, chest)) world.lookAtPoint(chest);
    if (crossed(1.2)) shot();
    if (crossed(1.5)) {
        world.fireWeaponAs(kShotgun);
        // The blast's own shake: the line at 1.9 s shows it gone again.
        std::printf("trauma al disparar=%.2f\n", cameraTrauma(world));
        shot();
    }
    if (crossed(1.9)) std::printf("trauma=%.2f\n", cameraTrauma(world));
    if (crossed(2.0)) {
        shootAt(world, P + glm::vec3(1.0f, 0.0f, -3.5f), kRifle);
    }
    if (elapsed > 2.0 && elapsed >= 2.06 && shots == 2) shot();
    return elapsed > 2.2;
}

// Rifle fire every 0.09 s for 3.5 s, then the spent casings on the floor.
bool casingScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P{0.0f};
    static double nextShot = 0.5;
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(frame.scenario, clock, "/casing", shots);

    if (crossed(0.3)) P = world.playerPosition();
    if (elapsed >= nextShot && elapsed < 4.0) {
        nextShot += 0.09;
        shootAt(world, P + glm::vec3(0.0f, 0.5f, -10.0f), kRifle);
    }
    if (crossed(3.5)) shot();
    if (elapsed > 5.0) world.setFixedCamera(true, P + glm::vec3(1.2f, 0.7f, 1.2f), P + glm::vec3(0.6f, 0.0f, -0.2f));
    if (crossed(5.5)) {
        shot();
        std::printf("vainas=%d en_el_piso=%d\n", world.casingCount(), world.casingBodyCount());
    }
    return elapsed > 6.0;
}

// A sniper shot at a soldier's head 30 m away, followed by the bullet camera.
bool bulletCamScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static int shots = 0;
    static Ref<Person> target;
    static constexpr double kStages[] = {1.8, 2.2, 2.7, 3.2, 3.6, 4.2};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    if (crossed(0.3)) target = spawnHeldPerson(world, false, world.playerPosition() + glm::vec3(-3.0f, 0.0f, -30.0f), true);
    if (crossed(1.5) && holdsPerson(world, target)) {
        shootAt(world, world.bodyPartPosition(target.get(), 3), kSniper);
        std::printf("camara de bala: %d\n", world.isBulletCamActive() ? 1 : 0);
    }
    if (stages.take(elapsed, kStages) >= 0) ShotNamer(*ctx.capturePath, *ctx.outDir, "/bcam", shots)();
    return elapsed > 5.0;
}

// The wave game's first weapon fired in fourteen trigger pulls and reloaded; a
// soldier shot with the sniper rifle and his dropped weapon picked up. The HUD's
// weapon record twice a second. The player is left open to harm.
bool ammoScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static RapidFire pulls{0.5};
    static int pullCount = 0;
    static StageTimeline stages;
    static int shots = 0;
    static PeriodicTimer print{0.5};
    static constexpr double kStages[] = {5.95, 10.8};
    ScenarioContext& ctx = frame.scenario;
    World& world = *ctx.world;
    PlayerInput& input = *ctx.input;
    const double elapsed = clock.elapsed(ctx.now);
    const auto passed = [&](double T) { return passedAt(T, elapsed, ctx.dt); };

    if (pullCount < 14 && pulls.due(elapsed, 0.22)) {
        pullCount += 1;
        input.firePressed = input.fireHeld = true;
    }
    if (passed(5.0)) input.firePressed = input.fireHeld = true;
    if (passed(5.3)) input.reloadPressed = true;
    if (passed(7.0)) input.spawnSoldierPressed = true;
    glm::vec3 head;
    if (passed(8.0) && world.nearestLivingPartPosition(3, head)) {
        shootAt(world, head, kSniper);
    }
    // The player steps up to the dropped weapon (it lands a few metres off, out of
    // reach) on a side where it is not covered, and looks at what shows of it.
    const VoxelObject* dropped = firstFreeWeapon(world);
    glm::vec3 stand;
    if (passed(9.8) && dropped != nullptr && standToPickUp(world, *dropped, stand)) world.teleportPlayer(stand);
    glm::vec3 seen;
    if (elapsed > 10.0 && elapsed < 10.7 && dropped != nullptr)
        world.lookAtPoint(visibleWeaponPoint(world, *dropped, world.eyePosition(), seen) ? seen
                                                                                         : glm::vec3(dropped->transform[3]));
    if (passed(10.5)) input.interactPressed = true;
    if (stages.take(elapsed, kStages) >= 0) ShotNamer(*ctx.capturePath, *ctx.outDir, "/ammo", shots)();
    if (print.due(elapsed, 0.5)) {
        WeaponHud hud;
        world.weaponHudInfo(hud);
        std::printf("t=%.1f arma=%s cargador=%d/%d reserva=%d recarga=%.2f granadas=%d rifle=%s prompt='%s'\n", elapsed,
                    hud.name.c_str(), hud.magazine, hud.capacity, hud.reserve, double(hud.reloadProgress), hud.grenades,
                    hud.owned[size_t(kRifle)] ? "SI" : "no", world.interactionPrompt().c_str());
    }
    return elapsed > 11.5;
}
