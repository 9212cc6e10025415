// The player's bare hands and the human shield. The fists key draws the fists
// from any weapon and puts them away; a tap of fire is a jab, a held fire a heavy
// punch that throws itself at full charge; the aim button raises the guard, which
// blocks a person's blow or, in its first 0.3 s, parries it. With the fists or a
// pistol the player grabs a person by the neck and holds him in front as a
// shield (his team holds its fire for 3.5 s), smashes him into a wall or the
// floor, drops or throws him. A live enemy grenade at the player's feet can be
// thrown back whatever the weapon. The clock of the punches and the small rules
// are in CloseCombatRules.h.
#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/Audio.h"
#include "player/InteractionPrompt.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "weapons/WeaponDefs.h"
#include "weapons/WeaponTable.h"
#include "weapons/close_combat_shared.h"
#include "world/World.h"

namespace {

// Runs unarmed combat. Each updateFists call handles a grenade at the feet, then the fists key,
// the human shield, the guard and last the punch clock, in that order because later steps read the
// weapon and the hold as earlier ones left them. Punches and smashes are traced like shots, with a
// row borrowed from the bat, and punchHit reads its result back from shots.lastHit. State lives in
// closeCombat.fists and closeCombat.shield, while player.humanShield names the person held.
// holdHumanShield pulls him into place with forces, not by setting positions.
constexpr int kPistol = 0, kBat = 8, kFists = 22;
constexpr float kShieldReach = 1.9f;   // m of the grab ray
// Longer than the grab ray, so someone caught at the limit of reach is not dropped at the first
// small movement.
constexpr float kShieldKeep = 2.6f;    // m from the eye to the chest that keeps the hold
constexpr float kThrowBackReach = 1.9f;

// The small offset keeps the vector from being zero when looking straight up or down, where
// normalising would give NaN.
glm::vec3 horizontal(const glm::vec3& f) { return glm::normalize(glm::vec3(f.x + 0.0001f, 0.0f, f.z)); }

// A part of a person that physics can push.
VoxelObject* pushablePart(const World& world, Person& person, int part) {
    // part indexes the array directly, so it has to be a valid part number. A missing or destroyed
    // part, or one without a dynamic body, gives nullptr, and callers skip it.
    VoxelObject* object = person.parts[size_t(part)];
    if (object == nullptr || object->destroyed || !world.physics.isValid(object->body) ||
        !world.physics.isDynamic(object->body))
        return nullptr;
    return object;
}

// Adds up but stops at 1: a shake of 0.95 plus 0.1 stays at 1.
void addShake(World& world, float amount) { world.view.cameraShake = std::min(1.0f, world.view.cameraShake + amount); }

// Rows of the bat with the columns a blow of the hands replaces.
WeaponStats handBlowRow(float crater, float penetration, float impulse, float stun, float gore, int maxMeat) {
    // Copied from the live table, so the columns not replaced here follow the bat, including
    // changes a definition made to it.
    WeaponStats row = weaponTable[kBat];
    row.crater = crater;
    row.penetration = penetration;
    row.impulse = impulse;
    row.stun = stun;
    row.gore = gore;
    row.max_meat = maxMeat;
    return row;
}

// Whether two people fight on one side: the battle side when they have one,
// else their role.
bool sameTeam(const Person& a, const Person& b) {
    // One side being set is enough to compare sides: battle sides 1 and 0 are opponents even when
    // both people have the same role.
    if (a.battleSide != 0 || b.battleSide != 0) return a.battleSide == b.battleSide;
    return a.role == b.role;
}

// Hand poses in camera space (x right, y up, -z forward).
const glm::vec3 kRestRight(0.18f, -0.19f, -0.42f), kRestLeft(-0.16f, -0.17f, -0.48f);
const glm::vec3 kGuardRight(0.10f, -0.10f, -0.30f), kGuardLeft(-0.10f, -0.09f, -0.33f);
const glm::vec3 kChargedRight(0.36f, -0.27f, -0.10f), kChargedLeft(-0.12f, -0.14f, -0.53f);
const glm::vec3 kJabRight(0.05f, -0.12f, -0.74f), kJabLeft(-0.05f, -0.12f, -0.74f);
const glm::vec3 kHeavyRight(0.0f, -0.10f, -0.80f);

}  // namespace

// ---------------------------------------------------------------------------
// Shared tests of the hand-held tools
// ---------------------------------------------------------------------------
bool World::handsFree() const { return !player.dead && !drivenTank && !robotMode && !god.godMode && !weapons.usedTurret; }

bool World::pistolLikeHeld() const {
    const int id = weapons.weaponId;
    if (id == kPistol) return true;
    const WeaponDef* def = weaponDef(id);
    // A new weapon built on row 0 counts as a pistol; a definition that only changes a built-in
    // weapon does not.
    return def != nullptr && def->isNew && def->base == kPistol;
}

int World::punchHits() const { return closeCombat.fists.punchesLanded; }

// ---------------------------------------------------------------------------
// Fists: the frame update
// ---------------------------------------------------------------------------
void World::updateFists(float dt, const PlayerInput& input) {
    FistsState& fists = closeCombat.fists;
    // Runs before the weapon is looked at, since a grenade can be returned whatever is in hand.
    throwBackGrenade(input);

    // While weapons.grab holds a body, the fists, the guard and the shield are all off.
    const bool nothingGrabbed = weapons.grab.bodyId == kInvalidBodyId;
    if (input.fistsPressed && handsFree()) {
        bool grabbed = false;
        // With a pistol the key first tries to grab a person, and only if that fails does it
        // switch to the fists.
        if (pistolLikeHeld() && !player.humanShield && nothingGrabbed) grabbed = grabHumanShield();
        if (!grabbed) {
            if (weapons.weaponId == kFists) {
                const int back = fists.weaponBeforeFists;
                // The remembered weapon may be unset or no longer owned; then the fists stay out.
                if (back >= 0 && back < kWeaponCount && weapons.ownedWeapons[size_t(back)]) {
                    weapons.weaponId = back;
                    if (!weaponRow(back).melee && audio) audio->play(Sfx::gun_cock, std::nullopt, 0.5f, 0.1f);
                }
            } else {
                // Stored before weaponId is overwritten. The reload and the melee swing below are
                // cancelled because they belong to the weapon being put away.
                fists.weaponBeforeFists = weapons.weaponId;
                weapons.weaponId = kFists;
                weapons.reloading = false;
                shots.meleeSwing = -1.0f;
            }
        }
    }

    // Worked out after the key was handled, so fists drawn in this call are already active and
    // fists put away are not.
    const bool fistsActive = weapons.weaponId == kFists && handsFree() && nothingGrabbed;
    const bool shieldAllowed = handsFree() && nothingGrabbed && (weapons.weaponId == kFists || pistolLikeHeld());
    // Has to run before the guard and the punches, which read player.humanShield. When the aim
    // button has just grabbed someone, the same press does not raise the guard as well.
    updateHumanShield(dt, input, shieldAllowed);

    PunchClock& clock = fists.clock;
    // A punchTime below 0 means no punch is under way; the guard cannot go up in the middle of
    // one.
    if (fistsActive && !player.humanShield && input.aimHeld && clock.punchTime < 0.0f) {
        // Zero in the first frame of the guard and growing by dt after that. guardAnswer gets this
        // time, which is what separates a fresh guard from an old one.
        fists.blockTime = fists.blocking ? fists.blockTime + dt : 0.0f;
        fists.blocking = true;
    } else {
        fists.blocking = false;
        fists.blockTime = 0.0f;
        if (!fistsActive) {
            // Without active fists the clock is cleared, so a punch begun earlier cannot land
            // later with another weapon in hand.
            clock.punchTime = -1.0f;
            clock.chargeTime = 0.0f;
            clock.queued = false;
            return;
        }
    }
    const bool held = bool(player.humanShield);
    const PunchEvents events = stepPunchClock(clock, dt, input.fireHeld, input.firePressed, held);
    // Resolved before startPunch, because punchHit reads heavy and strength from the same clock
    // that startPunch may set anew.
    if (events.resolve) punchHit();
    if (events.started) startPunch(clock.heavy, clock.strength);
}

void World::startPunch(bool heavy, float strength) {
    PunchClock& clock = closeCombat.fists.clock;
    // The clock may have started it already (the frame update); the effects are the same.
    if (clock.punchTime != 0.0f || clock.heavy != heavy) startPunchClock(clock, heavy, strength, bool(player.humanShield));
    if (audio) audio->play(Sfx::blunt_swing, std::nullopt, heavy ? 0.7f : 0.35f, 0.2f);
    view.modelPositionVelocity += heavy ? glm::vec3(0.0f, -0.5f, -0.9f) : glm::vec3(0.0f, -0.15f, -0.3f);
}

float World::punchExtension() const { return ::punchExtension(closeCombat.fists.clock); }

void World::punchHit() {
    FistsState& fists = closeCombat.fists;
    const PunchClock& clock = fists.clock;
    // Lives until the function returns, so the traces below run with the fists as the damage
    // source.
    DamageSourceScope source(weapons.damageSource, kFists);
    uint64_t& state = rng();
    const bool heavy = clock.heavy;
    const float R = heavy ? 1.95f : 1.7f;
    const float J = clock.strength;
    const glm::vec3 E = eyePosition();
    const glm::vec3 f = viewDirection();
    // Looking along -z this gives +x, the right-hand side, and the cross product below then gives
    // +y. The offset again covers a view straight up or down.
    const glm::vec3 r = glm::normalize(glm::vec3(-f.z + 0.0001f, 0.0f, f.x));
    const glm::vec3 u = glm::cross(r, f);
    // A narrow fan around the view, so that a fist that is slightly off still connects. The centre
    // comes first and so has first claim on the hit.
    const glm::vec3 directions[5] = {f, glm::normalize(f + 0.1f * r), glm::normalize(f - 0.1f * r),
                                     glm::normalize(f + 0.1f * u), glm::normalize(f - 0.12f * u)};
    const uint32_t mask = (1u << Layers::NON_MOVING) | (1u << Layers::MOVING) | (1u << Layers::DEBRIS);
    RayHit taken;
    glm::vec3 d = f;
    bool found = false;
    for (const glm::vec3& dir : directions) {
        RayHit hit;
        if (!physics.rayCast(E, dir, R, hit, BodyFilter{}, mask)) continue;
        // Another ray takes over only when it hits more than 0.15 m nearer: with the centre at
        // 1.40 m, a side hit at 1.30 changes nothing and one at 1.20 wins.
        if (!found || hit.distance < taken.distance - 0.15f) {
            taken = hit;
            d = dir;
            found = true;
        }
    }
    if (!found) return;

    const BodyTag* tag = tagOfKind(taken.userData, BodyKind::VoxelObject);
    VoxelObject* struck = tag != nullptr ? static_cast<VoxelObject*>(tag->owner) : nullptr;
    // Intact glass ends the blow: the pane shatters, and nothing behind it is traced or counted.
    if (struck != nullptr && struck->glassPane && !struck->destroyed) {
        shatterObject(*struck, taken.point, f);
        addShake(*this, 0.08f);
        return;
    }

    // A heavy blow grows with its strength J. At 0.5 crater is 2.2, penetration 3.25, impulse 4
    // and max_meat 7; at 1.0 they are 2.8, 4.5, 5 and 10. A jab has fixed values.
    const WeaponStats row = heavy ? handBlowRow(1.6f + 1.2f * J, 2.0f + 2.5f * J, 3.0f + 2.0f * J, 3.5f, 0.5f,
                                                4 + int(std::floor(6.0f * J)))
                                  : handBlowRow(1.1f, 1.0f, 9.0f, 1.2f, 0.2f, 1);
    // Who lies on the ground before the blow knocks anyone about: the fist may
    // first meet a chunk or a prop and reach the person behind it only in the trace.
    std::vector<const Person*> lyingBefore;
    for (const PersonPtr& person : people.list)
        if (person && person->posture == PostureDown) lyingBefore.push_back(person.get());
    int gore = row.max_meat;
    // Cleared first, so that kind 0 after the trace means this blow hit nothing and not that an
    // older hit is still stored.
    shots.lastHit = LastShotHit{};
    // Follows the winning ray, 0.1 m longer than it, so that a surface found at the very limit is
    // still reached.
    traceShot(E, d, E, row, &gore, nullptr, 0.0f, R + 0.1f);
    const LastShotHit report = shots.lastHit;
    const glm::vec3 P = report.kind != 0 ? report.point : taken.point;

    // The push goes where the trace reports a dynamic body. If the trace reports nothing, the body
    // the ray found is pushed instead, unless it is a debris chunk.
    if (report.kind != 0 && physics.isValid(report.body) && physics.isDynamic(report.body)) {
        physics.addImpulseAt(report.body, (0.9f * f + glm::vec3(0.0f, 0.2f, 0.0f)) * row.impulse, report.point);
    } else if (report.kind == 0 && physics.isValid(taken.bodyId) && physics.isDynamic(taken.bodyId) &&
               tagOfKind(taken.userData, BodyKind::DebrisChunk) == nullptr) {
        physics.addImpulseAt(taken.bodyId, f * row.impulse * 1.5f, taken.point);
    }

    // The trace can do damage, so the person it reports is looked up in the World again before
    // use.
    Person* H = report.person && hasPerson(report.person) ? report.person.get() : nullptr;
    if (H == nullptr) {
        playSound(Sfx::kick_hit, P, heavy ? 0.6f : 0.35f, 0.2f);
        addShake(*this, heavy ? 0.1f : 0.04f);
        return;
    }
    // Counts blows that reach a person; glass, walls and props have returned before this.
    fists.punchesLanded += 1;
    // Takes the larger value, so a jab does not cut short a longer stop already running.
    time.hitStop = std::max(time.hitStop, heavy ? 0.09f : 0.035f);
    const float yaw = heavy ? 2.5f : 1.0f;
    view.kickYawVelocity += (2.0f * rngFloat(state) - 1.0f) * yaw;
    view.kickPitchVelocity -= heavy ? 2.2f : 0.7f;
    addShake(*this, heavy ? 0.22f : 0.07f);
    playSound(Sfx::kick_hit, P, heavy ? 1.0f : 0.7f, 0.18f);
    if (heavy) playSound(Sfx::bone_crack, P, 0.4f * J + 0.5f, 0.15f);
    const int k = report.part;
    // Uses the list made before the trace, since the blow itself may have put him on the ground.
    const bool lying = std::find(lyingBefore.begin(), lyingBefore.end(), H) != lyingBefore.end();
    if (!heavy) {
        if (k >= 0) H->bluntHit(*this, k, 0.35f);
        return;
    }
    if (k >= 0) H->bluntHit(*this, k, 0.6f * J + 0.9f);
    // The person held as a shield gets no knock, which would work against the pull of
    // holdHumanShield.
    if (!player.humanShield.refersTo(H)) {
        for (int part : {0, 1, 2})
            if (VoxelObject* object = pushablePart(*this, *H, part))
                physics.addImpulse(object->body, (0.8f * f + glm::vec3(0.0f, 0.35f, 0.0f)) * row.impulse * 0.7f);
    }
    // A strength above 0.85 is enough on a standing person. At 0.5 the head bursts only if he was
    // already lying before the blow.
    if (k == PartHead && (J > 0.85f || lying)) {
        WeaponStats burst = row;
        burst.crater = 3.2f;
        burst.penetration = 7.0f;
        burst.gore = 0.7f;
        burst.max_meat = 14;
        // One budget is passed to all three traces, so they share it and do not get 14 each.
        int budget = 14;
        for (int i = 0; i < 3; ++i) {
            const glm::vec3 dir = glm::normalize(d + 0.05f * randomUnitVector(state));
            traceShot(E, dir, E, burst, &budget, nullptr, 0.0f, R + 0.35f);
        }
        particles.spawnBlood(P, -0.3f * f + glm::vec3(0.0f, 0.4f, 0.0f), 30, 1.0f, 1.0f, 5.0f,
                             hasPerson(Ref<Person>(H)) ? H->customBloodColor() : std::nullopt);
        time.slowMotionTimer = std::max(time.slowMotionTimer, 0.3f);
        fists.headsBurst += 1;
    }
}

void World::parryMeleeAttack(Person& attacker, float damage, const glm::vec3& a) {
    FistsState& fists = closeCombat.fists;
    const glm::vec3 g = horizontal(viewDirection());
    // The minus turns the blow's direction back toward its source: the product is near 1 when the
    // player faces the attacker, 0 from the side and -1 from behind.
    const GuardAnswer answer = guardAnswer(fists.blocking, fists.blockTime, glm::dot(-a, g), !player.dead);
    if (answer != GuardAnswer::None) {
        playSound(Sfx::kick_hit, eyePosition() + 0.4f * g, 0.5f, 0.2f);
        view.modelPositionVelocity += glm::vec3(0.0f, 0.0f, 0.9f);
    }
    if (answer == GuardAnswer::Parry) {
        fists.parryCount += 1;
        attacker.addStun(*this, 2.0f);
        for (int part : {0, 2})
            if (VoxelObject* object = pushablePart(*this, attacker, part))
                physics.addImpulse(object->body, (g + glm::vec3(0.0f, 0.2f, 0.0f)) * 30.0f);
        if (options.announcerOn) showMessage("PARADA", glm::vec3(0.6f, 0.85f, 1.0f), 0.6f);
        addShake(*this, 0.05f);
        // Leaves before damagePlayer, so a parried blow costs nothing.
        return;
    }
    if (answer == GuardAnswer::Block) {
        fists.blockedCount += 1;
        addShake(*this, 0.1f);
        // A block lets a quarter through: 20 becomes 5.
        damage *= 0.25f;
    }
    // The blow lands where the attacker's arm reaches: the zone model takes it at
    // his chest height, not always on the player's head.
    damagePlayer(damage, a, attacker.position + glm::vec3(0.0f, 1.4f, 0.0f), true);
}

// M takes world points into camera space. With any weapon but the fists the answer is false and
// right and left are not written.
bool World::fistsGrabHandPose(const glm::mat4& M, glm::vec3& right, glm::vec3& left) const {
    if (weapons.weaponId != kFists) return false;
    const FistsState& fists = closeCombat.fists;
    const PunchClock& clock = fists.clock;
    // Counted from kTapLimit, not from zero, so the wind-up pose belongs to charges that have
    // outlasted a tap.
    const float a = smoothUnit((clock.chargeTime - kTapLimit) / (kFullCharge - kTapLimit));
    const float e = punchExtension();
    const bool punching = clock.punchTime >= 0.0f;
    // Up to the moment of the hit a heavy punch starts from the charged pose. After it the start
    // switches to the rest pose, so the hand returns to rest as the extension falls.
    const bool early = clock.punchTime / kHeavyPunchLength < kPunchHitFraction;
    const Person* held = player.humanShield.get();
    const VoxelObject* head = held != nullptr ? held->parts[PartHead] : nullptr;
    if (head != nullptr) {
        // The left hand grips 0.14 m below the centre of the head and follows the body, so it
        // stays on the neck when the person is pulled about.
        const glm::vec3 neck = physics.bodyPosition(head->body) - glm::vec3(0.0f, 0.14f, 0.0f);
        left = glm::vec3(M * glm::vec4(neck, 1.0f));
        right = glm::mix(kRestRight, kChargedRight, a);
        if (punching) {
            const glm::vec3 start = clock.heavy && early ? kChargedRight : kRestRight;
            right = glm::mix(start, clock.heavy ? kHeavyRight : kJabRight, e);
        }
    } else {
        // The guard pose is complete 0.12 s after the guard goes up.
        const float b = fists.blocking ? smoothUnit(fists.blockTime / 0.12f) : 0.0f;
        // The charge is mixed in last, so at full charge it replaces the guard pose entirely.
        right = glm::mix(glm::mix(kRestRight, kGuardRight, b), kChargedRight, a);
        left = glm::mix(glm::mix(kRestLeft, kGuardLeft, b), kChargedLeft, a);
        if (punching && clock.heavy) {
            right = glm::mix(early ? kChargedRight : kRestRight, kHeavyRight, e);
            left += glm::vec3(-0.03f, -0.02f, 0.08f) * e;
        } else if (punching) {
            // hand 1 jabs with the right and any other value with the left; the idle hand draws
            // back 0.05 along +z, toward the player.
            if (clock.hand == 1) {
                right = glm::mix(kRestRight, kJabRight, e);
                left += glm::vec3(0.0f, 0.0f, 0.05f) * e;
            } else {
                left = glm::mix(kRestLeft, kJabLeft, e);
                right += glm::vec3(0.0f, 0.0f, 0.05f) * e;
            }
        }
    }
    right += 0.6f * sway.recoilOffset;
    left += 0.6f * sway.recoilOffset;
    return true;
}

// ---------------------------------------------------------------------------
// Human shield
// ---------------------------------------------------------------------------
bool World::shieldPersonHoldable() const {
    if (!player.humanShield || !hasPerson(player.humanShield)) return false;
    const Person& p = *player.humanShield.get();
    // Both parts are needed: the hand follows the head, and updateHumanShield measures the
    // distance to the chest.
    return p.hasAnyPart() && p.parts[PartHead] != nullptr && p.parts[PartChest] != nullptr && p.isPartConnected(PartHead);
}

Person* World::humanShieldCandidate() {
    RayHit hit;
    const uint32_t mask = (1u << Layers::MOVING) | (1u << Layers::DEBRIS);
    if (!physics.rayCast(eyePosition(), viewDirection(), kShieldReach, hit, BodyFilter{}, mask)) return nullptr;
    const BodyTag* tag = tagOfKind(hit.userData, BodyKind::VoxelObject);
    if (tag == nullptr) return nullptr;
    const VoxelObject* object = static_cast<const VoxelObject*>(tag->owner);
    Person* p = object != nullptr ? object->ownerPerson : nullptr;
    if (p == nullptr || !hasPerson(Ref<Person>(p))) return nullptr;
    // The same parts that shieldPersonHoldable asks for; a weaker test here would start holds that
    // the next update drops.
    if (!p->hasAnyPart() || p->parts[PartHead] == nullptr || p->parts[PartChest] == nullptr) return nullptr;
    if (!p->isPartConnected(PartHead) || p->frozen) return nullptr;
    return p;
}

bool World::grabHumanShield() {
    Person* p = humanShieldCandidate();
    if (p == nullptr) return false;
    HumanShieldState& shield = closeCombat.shield;
    player.humanShield = Ref<Person>(p);
    // Starts the time that holdsShieldOfTeam compares with kShieldHoldFire.
    shield.holdTime = 0.0f;
    shield.smashTime = -1.0f;
    p->dropWeapon(*this);
    p->addStun(*this, 1.5f);
    notePlayerHit(p);
    shield.grabCount += 1;
    if (audio) audio->play(Sfx::grab, std::nullopt, 0.7f, 0.1f);
    addShake(*this, 0.06f);
    return true;
}

void World::updateHumanShield(float dt, const PlayerInput& input, bool allowed) {
    HumanShieldState& shield = closeCombat.shield;
    const bool fists = weapons.weaponId == kFists;
    if (player.humanShield) {
        // The chest is read only after this test has passed, since it is what proves that the
        // person and the part exist.
        bool keep = allowed && shieldPersonHoldable();
        if (keep) {
            const VoxelObject* chest = player.humanShield->parts[PartChest];
            keep = glm::length(physics.bodyPosition(chest->body) - eyePosition()) <= kShieldKeep;
        }
        if (!keep) {
            // Dropped, not thrown: losing the hold by distance, weapon or a lost part adds no
            // push.
            releaseHumanShield(false);
            return;
        }
        shield.holdTime += dt;
        player.prompt = fists ? "[CLICK IZQ] Pegarle   [CLICK DER] Soltarlo   [V] Estrellarlo"
                              : "[CLICK IZQ] Disparar   [CLICK DER] Soltarlo   [V] Estrellarlo";
        // While a smash runs, neither the kick nor the aim button is looked at, so it cannot be
        // started again or broken off.
        if (shield.smashTime >= 0.0f) {
            shield.smashTime += dt;
            // smashTime stays beyond kSmashImpact for several frames; the flag lets the impact
            // happen once.
            if (!shield.smashHitDone && shield.smashTime >= kSmashImpact) {
                shield.smashHitDone = true;
                smashHumanShieldImpact();
            }
            if (shield.smashTime >= kSmashLength) shield.smashTime = -1.0f;
        } else if (input.kickPressed) {
            startShieldSmash();
        } else if (input.aimPressed) {
            releaseHumanShield(true);
        }
        return;
    }
    if (!allowed || humanShieldCandidate() == nullptr) return;
    // A prompt set earlier is kept, but the grab below still works without its own text.
    if (player.prompt.empty())
        player.prompt = fists ? "[CLICK DER] Agarrar del cuello (escudo humano)" : "[0] Agarrar del cuello (escudo humano)";
    // For the fists only; with a pistol the grab comes from the fists key in updateFists.
    if (fists && input.aimPressed) grabHumanShield();
}

void World::holdHumanShield() {
    if (!player.humanShield || !hasPerson(player.humanShield) || !player.humanShield->hasAnyPart()) return;
    Person& p = *player.humanShield.get();
    const HumanShieldState& shield = closeCombat.shield;
    // Renewed at each call, so the stun does not run out as long as the hold is kept up.
    p.addStun(*this, 1.3f);
    const glm::vec3 g = horizontal(viewDirection());
    // Looking along -z this points to -x, the player's left, which is the side of the hand on the
    // neck.
    const glm::vec3 s(g.z, 0.0f, -g.x);
    const glm::vec3 pos = playerPosition();
    glm::vec3 Q = pos + 0.78f * g + 0.2f * s + glm::vec3(0.0f, 1.08f, 0.0f);
    const bool smashing = shield.smashTime >= 0.0f;
    if (smashing) {
        // m blends from the normal hold to the smash target. With a wall at 1.80 m and m = 1 the
        // chest moves 0.72 further, to 1.50 m ahead, 0.30 short of the wall. A wall nearer than
        // 1.08 m adds no forward movement. On the floor the target is 1 m ahead and 0.25 above the
        // player's position.
        const float m = smashWeight(shield.smashTime);
        if (shield.smashIntoWall)
            Q += std::max(shield.smashWallDistance - 1.08f, 0.0f) * m * g - 0.2f * m * s + glm::vec3(0.0f, 0.2f * m, 0.0f);
        else
            Q = m * (pos + g + glm::vec3(0.0f, 0.25f, 0.0f)) + (1.0f - m) * Q;
    }
    const glm::vec3 headOffset = smashing && shield.smashIntoWall ? 0.22f * g + glm::vec3(0.0f, 0.3f, 0.0f)
                                                                  : glm::vec3(0.0f, 0.36f, 0.0f);
    // A smash pulls chest and head 2.2 times as hard; the pelvis keeps its weight of 0.35 and
    // trails behind.
    const float W = smashing ? 2.2f : 1.0f;
    const struct {
        int part;
        glm::vec3 target;
        float weight;
    } targets[3] = {{PartChest, Q, W}, {PartHead, Q + headOffset, 0.45f * W}, {PartPelvis, Q - glm::vec3(0.0f, 0.5f, 0.0f), 0.35f}};
    for (const auto& t : targets) {
        VoxelObject* object = pushablePart(*this, p, t.part);
        if (object == nullptr) continue;
        const glm::vec3 x = physics.bodyPosition(object->body);
        const glm::vec3 v = physics.linearVelocity(object->body);
        // A damped spring: the distance to the target pulls, the velocity brakes. With weight 1,
        // at rest and 0.1 m off, the force is 0.1 * 110 * 25 = 275.
        glm::vec3 F = ((t.target - x) * 110.0f - v * 14.0f) * 25.0f * t.weight;
        // Bounds the pull on a part that is far off, which with weight 1 and no speed happens
        // beyond about 1.82 m. Scaling the vector keeps its direction.
        const float cap = 5000.0f * t.weight;
        const float length = glm::length(F);
        if (length > cap) F *= cap / length;
        physics.addForce(object->body, F);
    }
}

void World::startShieldSmash() {
    HumanShieldState& shield = closeCombat.shield;
    const glm::vec3 g = horizontal(viewDirection());
    const glm::vec3 pos = playerPosition();
    RayHit hit;
    // Static bodies within 2.1 m at chest height count as a wall, but only beyond 0.6 m. Otherwise
    // the smash goes to the floor, with a point 1 m ahead and a normal pointing up.
    if (physics.rayCast(pos + glm::vec3(0.0f, 1.35f, 0.0f), g, 2.1f, hit, BodyFilter{}, 1u << Layers::NON_MOVING) &&
        hit.distance > 0.6f) {
        shield.smashIntoWall = true;
        shield.smashWallDistance = hit.distance;
        shield.smashPoint = hit.point;
        shield.smashNormal = hit.normal;
    } else {
        shield.smashIntoWall = false;
        shield.smashWallDistance = 0.0f;
        shield.smashPoint = pos + g;
        shield.smashNormal = glm::vec3(0.0f, 1.0f, 0.0f);
    }
    shield.smashTime = 0.0f;
    shield.smashHitDone = false;
    if (audio) audio->play(Sfx::blunt_swing, std::nullopt, 0.8f, 0.15f);
    view.modelPositionVelocity += glm::vec3(0.0f, -0.4f, -1.0f);
}

void World::smashHumanShieldImpact() {
    if (!player.humanShield || !hasPerson(player.humanShield)) return;
    Person& p = *player.humanShield.get();
    VoxelObject* head = p.parts[PartHead];
    if (head == nullptr) return;
    HumanShieldState& shield = closeCombat.shield;
    uint64_t& state = rng();
    {
        // The inner block ends this scope right after the trace.
        DamageSourceScope source(weapons.damageSource, kFists);
        const glm::vec3 E = eyePosition();
        const glm::vec3 headPoint = physics.bodyPosition(head->body);
        const glm::vec3 toHead = headPoint - E;
        const float span = glm::length(toHead);
        const WeaponStats row = handBlowRow(2.2f, 3.0f, 2.0f, 4.0f, 0.5f, 5);
        int budget = 5;
        // If the head sits almost at the eye the view direction is used, which avoids dividing by
        // zero. The extra 0.3 m carries the trace past the centre of the head.
        traceShot(E, span > 1e-4f ? toHead / span : viewDirection(), E, row, &budget, nullptr, 0.0f, span + 0.3f);
    }
    // The trace may have removed him from the World, so the check is repeated before more is done
    // to him.
    if (!hasPerson(player.humanShield)) return;
    notePlayerHit(&p);
    p.bluntHit(*this, PartHead, 1.3f);
    if (!shield.smashIntoWall) p.bluntHit(*this, PartChest, 1.0f);
    // Read again because the trace may have destroyed the head; the smash point then stands in for
    // its position.
    const VoxelObject* headNow = p.parts[PartHead];
    const glm::vec3 H = headNow != nullptr ? physics.bodyPosition(headNow->body) : shield.smashPoint;
    const glm::vec3 N = shield.smashNormal;
    particles.spawnBlood(H, 0.8f * N + glm::vec3(0.0f, 0.3f, 0.0f), 18, 1.0f, 1.0f, 4.0f, p.customBloodColor());
    const float size = 0.25f + 0.15f * rngFloat(state);
    if (shield.smashIntoWall) {
        particles.addSplat(shield.smashPoint + 0.004f * N, N, size, p.customBloodColor());
    } else {
        // The ground is searched below the head, not taken from smashPoint, so the stain lies
        // where he landed. Both stains are raised 0.004 so they do not coincide with the surface.
        const float ground = terrain.groundBelow(H + glm::vec3(0.0f, 0.3f, 0.0f));
        particles.addSplat(glm::vec3(H.x, ground + 0.004f, H.z), N, size, p.customBloodColor());
    }
    playSound(Sfx::kick_hit, H, 1.0f, 0.12f);
    playSound(Sfx::bone_crack, H, 0.8f, 0.12f);
    time.hitStop = std::max(time.hitStop, 0.08f);
    view.kickPitchVelocity -= 2.0f;
    view.kickYawVelocity += 4.0f * rngFloat(state) - 2.0f;
    addShake(*this, 0.25f);
    addStylePoints(25.0f);
    shield.smashCount += 1;
    // Hitting the floor ends the hold; against a wall he stays held and can be smashed again.
    if (!shield.smashIntoWall) {
        player.humanShield.reset();
        shield.smashTime = -1.0f;
        p.addStun(*this, 4.0f);
    }
}

void World::releaseHumanShield(bool thrown) {
    // Copied before the reset, which would otherwise lose the person to be stunned and thrown.
    Ref<Person> held = player.humanShield;
    player.humanShield.reset();
    // Cleared before the checks, so no smash is left running even when the person is already gone.
    closeCombat.shield.smashTime = -1.0f;
    if (!held || !hasPerson(held)) return;
    Person& p = *held.get();
    // A drop only stuns briefly; a throw stuns longer and pushes three parts forward and slightly
    // up.
    if (!thrown) {
        p.addStun(*this, 1.0f);
        return;
    }
    p.addStun(*this, 2.5f);
    const glm::vec3 g = horizontal(viewDirection());
    for (int part : {0, 1, 2})
        if (VoxelObject* object = pushablePart(*this, p, part))
            physics.addImpulse(object->body, (g + glm::vec3(0.0f, 0.25f, 0.0f)) * 55.0f);
    if (audio) audio->play(Sfx::blunt_swing, std::nullopt, 0.5f, 0.15f);
}

bool World::holdsShieldOfTeam(const Person& asker) const {
    // The hold protects only for its first kShieldHoldFire seconds.
    if (!player.humanShield || closeCombat.shield.holdTime >= kShieldHoldFire) return false;
    if (!hasPerson(player.humanShield)) return false;
    const Person& held = *player.humanShield.get();
    // A dead shield stops nobody, and zombies do not hold back for anyone.
    return !held.dead && !asker.isZombie && sameTeam(held, asker);
}

// ---------------------------------------------------------------------------
// Grenades thrown back
// ---------------------------------------------------------------------------
void World::throwBackGrenade(const PlayerInput& input) {
    if (player.dead || drivenTank || robotMode || god.godMode) return;
    const glm::vec3 feet = playerPosition() + glm::vec3(0.0f, 0.8f, 0.0f);
    Grenade* nearest = nullptr;
    // Starts at the reach, so one comparison both limits the distance and finds the nearest
    // grenade.
    float best = kThrowBackReach;
    for (const std::unique_ptr<Grenade>& grenade : weaponSide.liveGrenades) {
        if (!grenade || grenade->exploded || !grenade->enemy || !physics.isValid(grenade->bodyId)) continue;
        const float distance = glm::length(physics.bodyPosition(grenade->bodyId) - feet);
        if (distance < best) {
            best = distance;
            nearest = grenade.get();
        }
    }
    // If the prompt cannot be claimed the grenade is left alone, so a press of the key meant for
    // another prompt is not used here as well.
    if (nearest == nullptr || !claimPrompt(player.prompt, "[E] Devolver la granada")) return;
    if (!input.interactPressed) return;
    const glm::vec3 f = viewDirection();
    physics.setPosition(nearest->bodyId, eyePosition() + 0.7f * f - glm::vec3(0.0f, 0.15f, 0.0f), true);
    physics.setLinearVelocity(nearest->bodyId, 15.0f * f + glm::vec3(0.0f, 3.5f, 0.0f));
    // Once it is no longer an enemy grenade, the loop above skips it and it is not offered again.
    nearest->enemy = false;
    // Leaves time for the flight back: a fuse of 0.2 becomes 0.9, one of 2.0 stays.
    nearest->fuse = std::max(nearest->fuse, 0.9f);
    closeCombat.shield.grenadesReturned += 1;
    if (audio) {
        audio->play(Sfx::grab, std::nullopt, 0.7f, 0.1f);
        audio->play(Sfx::blunt_swing, std::nullopt, 0.6f, 0.15f);
    }
    if (options.announcerOn) showMessage("GRANADA DEVUELTA", glm::vec3(0.6f, 0.9f, 0.5f), 0.7f);
    addStylePoints(40.0f);
}
