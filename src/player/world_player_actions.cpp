// What the player does directly with the keys, decided in the frame update
// before the fixed sub-steps: the number keys' weapons, the slow-motion switch,
// the spawn keys, cooking and throwing hand grenades, the laser, torch, night
// vision and grenade-type switches, the interaction prompt and its actions,
// the kick's timing, the trigger with its ammunition rules, and grabbing,
// dragging and throwing bodies.
//
// When, in the frame update's order: weapon choice and spawn keys, grenades,
// switches and prompt, grenade type, night vision and dive, kick, then the
// trigger and the grab. The work these rules start (the shot, the throw, the
// kick's hit, the pickup) belongs to its own feature, called through a hook.
// The grab's hold is `stepGrab`, every fixed sub-step (player/world_grab.cpp).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/localization.h"
#include "audio/Audio.h"
#include "player/InteractionPrompt.h"
#include "player/PlayerRules.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr float kSpawnReach = 8.0f;
constexpr float kPromptReach = 2.6f;
constexpr float kGrabReach = 10.0f;
constexpr size_t kPromptLength = 95;  // characters of a formatted prompt

bool isRaidMap(int kind) { return kind == 4 || kind == 8 || kind == 9; }

// Aiming grabs too with a melee weapon (not the fists), molotovs, knives or mines.
bool aimGrabs(int id, const WeaponRowInfo& row) { return id != kFistsId && (row.melee || id == 13 || id == 15 || id == 16); }

const char* const kGrenadeTypeNotes[3] = {"GRANADA: FRAGMENTACION", "GRANADA: HUMO", "GRANADA: INCENDIARIA"};

}  // namespace

void World::setWeaponId(int weaponId) {
    if (weaponId < 0 || weaponId >= kWeaponCount) return;
    weapons.weaponId = weaponId;
}

std::string World::interactionPrompt() const { return robotMode ? std::string() : trString(player.prompt); }

// ---------------------------------------------------------------------------
// Weapon choice, slow motion and the spawn keys
// ---------------------------------------------------------------------------
void World::handleWeaponChoiceAndSpawnKeys(float, PlayerInput& input) {
    RideSeat seat;
    const bool flying = planeSeat(seat);

    const int w = input.weaponSlot >= 0 && input.weaponSlot < kWeaponSlotCount ? weapons.weaponSlots[size_t(input.weaponSlot)]
                                                                           : input.weaponId;
    if (w >= 0 && w < kWeaponCount && weapons.ownedWeapons[size_t(w)] && w != weapons.weaponId && !flying) {
        weapons.weaponId = w;
        weapons.reloading = false;
        if (!weaponRow(w).melee && audio) audio->play(Sfx::gun_cock, std::nullopt, 0.5f, 0.1f, 1.0f);
    }

    if (input.slowMotionPressed) time.slowMotionToggle = !time.slowMotionToggle;

    // One person where the view meets the ground, or 4 m ahead.
    if ((input.spawnCivilPressed || input.spawnZombiePressed || input.spawnSoldierPressed) && !flying) {
        const glm::vec3 view = viewDirection();
        const glm::vec3 d = glm::normalize(glm::vec3(view.x + 0.0001f, 0.0001f, view.z + 0.0001f));
        glm::vec3 point = playerPosition() + 4.0f * d;
        RayHit hit;
        if (physics.rayCast(eyePosition(), view, kSpawnReach, hit, BodyFilter{}, RayMask::StaticOnly) &&
            hit.normal.y > 0.5f)
            point = hit.point;
        point.y = std::max(point.y, 0.0f);
        const bool zombie = input.spawnZombiePressed;
        spawnPerson(zombie, point, input.spawnSoldierPressed, zombie ? input.zombieKind : 0, -1);
    }
    if (input.spawnCrowdPressed) {
        uint64_t& state = rng();
        for (int i = 0; i < 5; ++i) {
            const float r = rngFloat(state);
            spawnPerson(options.zombieCrowds && r < 0.25f, std::nullopt, r > 0.8f, 0, -1);
        }
    }
}

// ---------------------------------------------------------------------------
// Hand grenades: thrown at once, or cooked while the key is held
// ---------------------------------------------------------------------------
void World::updateHandGrenades(float h, PlayerInput& input) {
    PlayerWeapons& w = weapons;
    w.grenadeCooldown -= h;
    const auto spendGrenade = [&w] {
        if (w.grenades > 0) w.grenades -= 1;
    };

    if (input.grenadePressed && w.grenadeCooldown <= 0.0f && w.grenades != 0 && !w.grenadeCooking) {
        if (input.grenadeHeld && !isRaidMap(scenario.mapKind)) {
            w.grenadeCooking = true;
            w.cookTime = 0.0f;
            w.cookTickTimer = 0.0f;
            if (audio) audio->play(Sfx::grenade_pin, std::nullopt, 0.7f, 0.08f, 1.0f);
        } else {
            throwGrenadeCooked(0.0f);
            spendGrenade();
        }
    }
    if (!w.grenadeCooking) return;

    // The ticking quickens as the fuse burns.
    w.cookTime += h;
    w.cookTickTimer -= h;
    if (w.cookTickTimer <= 0.0f) {
        w.cookTickTimer = cookTickInterval(w.cookTime);
        if (audio) audio->play(Sfx::ui_click, std::nullopt, 0.5f, 0.0f, 1.0f);
    }
    if (player.dead || drivenTank) {
        w.grenadeCooking = false;
    } else if (w.cookTime >= kCookLimit) {
        w.grenadeCooking = false;
        spendGrenade();
        queueExplosion(eyePosition() + 0.4f * viewDirection(), 0.0f, 1.0f);
        showMessage(tr("TE EXPLOTO EN LA MANO"), glm::vec3(1.0f, 0.3f, 0.2f), 1.0f);
    } else if (!input.grenadeHeld) {
        w.grenadeCooking = false;
        throwGrenadeCooked(w.cookTime);
        spendGrenade();
    }
}

// ---------------------------------------------------------------------------
// Switches and the interaction prompt
// ---------------------------------------------------------------------------
void World::updateSwitchesAndPrompt(float, PlayerInput& input) {
    if (input.laserPressed && weaponTakesLaser(weapons.weaponId, weaponRow(weapons.weaponId))) {
        player.laserOn = !player.laserOn;
        if (audio) audio->play(Sfx::ui_click, std::nullopt, 0.6f, 0.05f, 1.0f);
        showMessage(player.laserOn ? "LASER ENCENDIDO" : "LASER APAGADO", glm::vec3(1.0f, 0.3f, 0.25f), 0.55f);
    }
    if (input.flashlightPressed) {
        player.flashlightOn = !player.flashlightOn;
        if (audio) audio->play(Sfx::grenade_pin, std::nullopt, 0.35f, 0.3f, 1.0f);
    }
    updateInteractionPrompt(input);
}

void World::chooseGrenadeType(const PlayerInput& input) {
    if (!input.grenadeTypePressed || scenario.menuScene) return;
    weapons.grenadeType = (std::clamp(weapons.grenadeType, 0, 2) + 1) % 3;
    showMessage(kGrenadeTypeNotes[weapons.grenadeType], glm::vec3(0.8f, 0.85f, 0.7f), 0.6f);
    if (audio) audio->play(Sfx::ui_click, std::nullopt, 0.7f, 0.0f, 1.0f);
}

// The scripts' switch of the goggles; their blend follows in updateNightVisionAndDive.
void World::setNightVision(bool on) { player.nightVision = on; }

void World::updateNightVisionAndDive(float h, const PlayerInput& input) {
    if (input.nightVisionPressed && !scenario.menuScene) {
        player.nightVision = !player.nightVision;
        if (audio) audio->play(Sfx::ui_click, std::nullopt, 0.7f, 0.0f, 1.0f);
    }
    const float target = player.nightVision && !player.dead ? 1.0f : 0.0f;
    const float rate = player.nightVision ? 7.0f : 14.0f;
    player.nightVisionBlend += (target - player.nightVisionBlend) * std::min(1.0f, rate * h);
    if (input.divePressed) player.diveRequested = true;
}

// The first rule that offers something owns the interact key this frame: its
// text is the prompt shown and the key does what it says (InteractionPrompt.h).
void World::updateInteractionPrompt(PlayerInput& input) {
    player.prompt.clear();
    if (animals.mountOffered) claimPrompt(player.prompt, "[E] Montar");  // the riding step offers the horse
    const bool alive = !player.dead;
    RideSeat seat;
    const bool riding = drivenTank || drivenCar || robotMode || riderSeat(seat) || planeSeat(seat) || boatSeat(seat) ||
                        submarineSeat(seat);
    if (alive && !riding) vehiclePrompt(input);
    updateFoodStand(input);
    updateBoatInteraction(input);
    updateSubmarineBoarding(input);
    updateCockpit(input);
    if (alive) rayPromptRules(input);
}

// What the eye looks at within 2.6 m: the first rule that matches sets the
// prompt and acts on the interact key, unless an earlier offer owns the key.
bool World::rayPromptRules(PlayerInput& input) {
    if (!player.prompt.empty()) return false;
    RayHit hit;
    if (!physics.rayCast(eyePosition(), viewDirection(), kPromptReach, hit, BodyFilter{}, RayMask::Gameplay)) return false;
    const bool use = input.interactPressed;

    if (const BodyTag* tag = tagOfKind(hit.userData, BodyKind::VoxelObject)) {
        VoxelObject* object = static_cast<VoxelObject*>(tag->owner);
        if (object == nullptr || object->destroyed) return false;

        // a. A weapon or an ammunition box on the ground.
        if (object->holder == nullptr && (object->weaponId >= 0 || object->ammoBox)) {
            if (object->weaponId >= 0) {
                const WeaponStats* row = findWeaponRow(object->weaponId);
                char text[kPromptLength + 1];
                std::snprintf(text, sizeof text, tr("[E] Agarrar %s (+%d)"), tr(row != nullptr ? row->name : ""),
                              object->ammo);
                player.prompt = text;
            } else {
                player.prompt = tr("[E] Agarrar municion");
            }
            if (use) pickUpObject(*object);
            return true;
        }

        Person* person = object->ownerPerson;
        if (person != nullptr && !person->removed && person->isAlive()) {
            // b. A tied hostage.
            if (person->tied && !person->freed) {
                player.prompt = "[E] Liberar al rehen";
                if (use) {
                    squadRadio("safe");
                    freeHostage(*person);
                }
                return true;
            }
            // c. On a raid: someone who gave up, is out cold or dazzled.
            const bool dazzled = person->dazzleTime > 0.0f && person->raidRole != 2;
            if (isRaidMap(scenario.mapKind) && !person->cuffed && (person->surrendered || person->unconscious || dazzled)) {
                player.prompt = "[E] Arrestar";
                if (use) {
                    squadRadio("arrest");
                    arrestPerson(*person);
                }
                return true;
            }
        }

        // d. A door leaf.
        if (object->door) {
            for (Door& door : indoor.doors) {
                if (door.object != object) continue;
                const float angle = physics.isConstraintValid(door.hinge) ? physics.hingeAngle(door.hinge) : 0.0f;
                player.prompt = std::fabs(angle) > 0.3f ? "[E] Cerrar la puerta   [V] Patear" : "[E] Abrir la puerta   [V] Patear";
                if (use) toggleDoor(door, playerPosition());
                return true;
            }
        }
        return false;
    }

    // e. A light switch.
    if (const BodyTag* tag = tagOfKind(hit.userData, BodyKind::LightSwitch)) {
        const bool lit = lightSwitchLit(*tag);
        player.prompt = lit ? "[E] Apagar la luz" : "[E] Prender la luz";
        if (use) {
            flipLightSwitch(*tag, lit);
            playSound(Sfx::grenade_pin, physics.bodyPosition(hit.bodyId), 0.6f, 0.2f);
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// The kick's timing: the hit lands 0.15 s in, the kick ends at 0.5 s
// ---------------------------------------------------------------------------
void World::updateKick(float h, const PlayerInput& input) {
    PlayerWeapons& w = weapons;
    w.kickCooldown -= h;
    if (input.kickPressed && w.kickTime < 0.0f && w.kickCooldown <= 0.0f && !player.dead && !player.humanShield) {
        w.kickTime = 0.0f;
        w.kickHitDone = false;
        w.kickCooldown = 0.7f;
        if (audio) audio->play(Sfx::blunt_swing, std::nullopt, 0.5f, 0.1f, 1.0f);
    }
    if (w.kickTime < 0.0f) return;
    w.kickTime += h;
    if (!w.kickHitDone && w.kickTime >= 0.15f) {
        w.kickHitDone = true;
        kick();
    }
    if (w.kickTime >= 0.5f) w.kickTime = -1.0f;
}

// ---------------------------------------------------------------------------
// Trigger, minigun and grab
// ---------------------------------------------------------------------------
void World::updateMinigunAndGrab(float h, PlayerInput& input) {
    const int id = weapons.weaponId;
    const WeaponRowInfo row = weaponRow(id);
    pullTrigger(h, input);

    const bool aimGrab = aimGrabs(id, row);
    if ((input.grabPressed || (input.aimPressed && aimGrab)) && weapons.grab.bodyId == kInvalidBodyId &&
        !player.humanShield)
        startGrab();
    if (!input.grabHeld && !(input.aimHeld && aimGrab)) weapons.grab = GrabState{};
    // Taking a seat lets go of what was held: the hold would drag it along behind the seat.
    RideSeat seat;
    if (drivenTank || drivenCar || riderSeat(seat) || planeSeat(seat) || boatSeat(seat) || submarineSeat(seat))
        weapons.grab = GrabState{};

    if (weapons.grab.bodyId != kInvalidBodyId) {
        weapons.grab.distance = std::clamp(weapons.grab.distance + 0.4f * input.wheel, 1.2f, 10.0f);
    } else if (input.wheel < -0.5f) {
        player.thirdPerson = true;
    } else if (input.wheel > 0.5f) {
        player.thirdPerson = false;
    }
}

void World::pullTrigger(float h, PlayerInput& input) {
    const int id = weapons.weaponId;
    const WeaponRowInfo row = weaponRow(id);
    TriggerState state;
    state.fireHeld = input.fireHeld;
    state.firePressed = input.firePressed;
    state.autoFire = selfTest.autoFire;
    state.drivingTank = bool(drivenTank);
    state.sprintBlend = moves.sprintBlend;
    state.weaponBlocked = moves.weaponBlocked;
    state.usingTurret = bool(weapons.usedTurret);
    bool shoot = triggerShoots(id, row, state);

    updateMinigun(h, triggerWanted(state));
    if (id == kMinigunId && weapons.minigunSpin < kMinigunReady) shoot = false;

    // Firing while holding a body throws it instead, whatever the weapon.
    if (weapons.grab.bodyId != kInvalidBodyId && input.firePressed) {
        throwGrabbed();
        return;
    }
    if (!shoot || weapons.fireCooldown > 0.0f || weapons.grab.bodyId != kInvalidBodyId || player.dead) return;
    if (id < 0 || id >= kWeaponCount) return;
    int& magazine = weapons.magazine[size_t(id)];
    if (row.melee) {
        fireWeapon();
    } else if (weapons.reloading) {
        // Only a shell-by-shell reload can be broken off by a shot.
        if (row.shellByShell && magazine > 0 && input.firePressed) {
            weapons.reloading = false;
            fireWeapon();
            magazine -= 1;
        }
    } else if (magazine > 0) {
        fireWeapon();
        magazine -= 1;
        const int threshold = lowAmmoThreshold(row);
        if (threshold > 0 && magazine > 0 && magazine <= threshold && audio)
            audio->play(Sfx::empty_click, std::nullopt, lowAmmoClickVolume(magazine, threshold), 0.05f, 1.0f);
    } else if (input.firePressed) {
        if (weapons.reserve[size_t(id)] == 0) {
            if (audio) audio->play(Sfx::empty_click, std::nullopt, 0.8f, 0.08f, 1.0f);
            weapons.fireCooldown = 0.25f;
        } else if (magazine < row.magSize) {
            weapons.reloading = true;
            weapons.reloadTime = 0.0f;
            weapons.reloadStage = 0;
            weapons.emptyReload = true;
        }
    }
}

// The minigun spins up while the trigger is wanted and spins down otherwise;
// its two loops follow the spin. Any other weapon stops it at once.
void World::updateMinigun(float h, bool want) {
    if (weapons.weaponId != kMinigunId) {
        if (weapons.minigunSpin > 0.0f) {
            weapons.minigunSpin = 0.0f;
            if (audio) {
                audio->setLoop(Sfx::minigun_spin, false, 0.0f, 1.0f);
                audio->setLoop(Sfx::minigun_fire, false, 0.0f, 1.0f);
            }
        }
        return;
    }
    const bool spinning =
        want && weapons.grab.bodyId == kInvalidBodyId && !player.dead && !weapons.reloading;
    float& spin = weapons.minigunSpin;
    spin = minigunSpinStep(spin, spinning, h);
    weapons.minigunBarrelAngle += 45.0f * h * spin;
    if (audio == nullptr) return;
    audio->setLoop(Sfx::minigun_spin, spin > 0.02f, 0.45f * spin, 0.6f + 0.6f * spin);
    const bool firing = spinning && spin >= kMinigunReady && weapons.magazine[kMinigunId] > 0;
    audio->setLoop(Sfx::minigun_fire, firing, 0.9f, 1.0f);
}

void World::throwGrabbed() {
    GrabState& grab = weapons.grab;
    const BodyId body = grab.bodyId;
    Person* person = grab.person.get();
    if (person != nullptr) person->addStun(*this, 2.0f);
    float mass = physics.isDynamic(body) ? physics.mass(body) : 1.0f;
    if (person != nullptr) mass = 30.0f;
    if (physics.isValid(body) && physics.isDynamic(body)) physics.addImpulse(body, aimDirection() * mass * 14.0f);
    grab = GrabState{};
}

void World::startGrab() {
    RayHit hit;
    const glm::vec3 eye = eyePosition();
    if (!physics.rayCast(eye, aimDirection(), kGrabReach, hit, BodyFilter{}, RayMask::MovingAndDebris)) return;
    if (hit.userData == 0) return;
    GrabState grab;
    grab.bodyId = hit.bodyId;
    grab.localPoint = glm::vec3(glm::inverse(physics.bodyTransform(hit.bodyId)) * glm::vec4(hit.point, 1.0f));
    grab.distance = std::max(hit.distance, 1.2f);
    if (const BodyTag* tag = tagOfKind(hit.userData, BodyKind::VoxelObject)) {
        VoxelObject* object = static_cast<VoxelObject*>(tag->owner);
        if (object != nullptr) {
            if (object->ownerPerson != nullptr && !object->ownerPerson->removed) grab.person = Ref<Person>(object->ownerPerson);
            if (object->holder != nullptr) object->holder->dropWeapon(*this);
        }
    }
    if (Person* person = grab.person.get()) grab.dragLastPosition = person->bodyPosition(*this);
    weapons.grab = grab;
    if (audio) audio->play(Sfx::grab, std::nullopt, 0.5f, 0.08f, 1.0f);
}
