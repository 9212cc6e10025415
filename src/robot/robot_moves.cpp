// What the robot does to the people it holds: the slam against the floor, the
// two heads knocked together, the crushed head, the person torn in two, and a
// swung person used as a flail on the others.
#include <cmath>

#include "app/localization.h"
#include "audio/Audio.h"
#include "people/TearOff.h"
#include "player/combat/CombatHelpers.h"
#include "robot/RobotMoves.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

// Carries out what the robot does to a held person, from the first check of the grip to the last
// sound and camera shake. Each move takes its victim from the robot's hands, where hand 0 is the
// right and hand 1 the left, deals the damage inside a damage source scope, then adds blood,
// debris, sounds and a shared feel. Positions are read before the damage is done, because bodies
// may be gone afterwards. The flail differs: it takes a time step, keeps a list of cooldowns
// between calls and strikes bystanders with the moving parts of the held body.
constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};

// The feel of a landed move: shake, hit-stop and slow motion only ever raised,
// the view kicked in pitch, style points added.
struct MoveFeel {
    float shake;
    float hitStop;
    float slowMotion;
    float kickPitch;
    float style;
};
// The values fill the fields of MoveFeel in order. A zero leaves that part of the feel out: the
// floor slam asks for no slow motion and the crush gives no pitch kick.
constexpr MoveFeel kFloorSlamFeel{0.55f, 0.07f, 0.0f, -0.8f, 45.0f};
constexpr MoveFeel kHeadClashFeel{0.6f, 0.1f, 0.5f, 0.4f, 100.0f};
constexpr MoveFeel kCrushFeel{0.35f, 0.08f, 0.0f, 0.0f, 70.0f};
constexpr MoveFeel kTearFeel{0.55f, 0.1f, 0.5f, 0.3f, 90.0f};
constexpr MoveFeel kFlailFeel{0.3f, 0.04f, 0.0f, 0.0f, 35.0f};

}  // namespace

// Shake, hit-stop and slow motion take the larger value, so a weak move cannot cut short a strong
// one: a crush at 0.35 leaves a shake of 0.55 as it is. The pitch kick and the style points do add
// up, so two floor slams close together push the view by -1.6.
static void applyFeel(World& world, const MoveFeel& feel) {
    world.view.cameraShake = std::max(world.view.cameraShake, feel.shake);
    world.time.hitStop = std::max(world.time.hitStop, feel.hitStop);
    world.time.slowMotionTimer = std::max(world.time.slowMotionTimer, feel.slowMotion);
    world.view.kickPitchVelocity += feel.kickPitch;
    world.addStylePoints(feel.style);
}

// ---------------------------------------------------------------------------
// Floor slam
// ---------------------------------------------------------------------------
void robot::floorSlam(World& w) {
    // Only the right hand slams. An active hand may have no person, so both the pointer and the
    // world's list are checked before anything is counted or hurt.
    Person* person = w.robot.hands[0].active ? w.robot.hands[0].person.get() : nullptr;
    if (person == nullptr || !listedPerson(w, person)) return;
    // Declared before the first hit and alive to the end of the function, so the blow, the torn
    // limb and the death all happen within it.
    DamageSourceScope source(w.weapons.damageSource, kMoveSource);
    // Two random streams are kept apart: this one decides outcomes such as the part hit, the limb
    // and the death, while fx decides debris, dust and the callout. Drawing a visual from the
    // first would shift the outcomes that follow.
    uint64_t& random = rng();
    FxRng& fx = fxRng();

    // Heading 0 faces +z and a quarter turn faces +x, the same convention as atan2(x, z) elsewhere
    // in the robot code.
    const glm::vec3 forward(std::sin(w.robot.heading), 0.0f, std::cos(w.robot.heading));
    glm::vec3 s = w.playerPosition() + forward * 1.3f;
    // The search starts one unit above the point, so floor slightly higher than the robot's feet
    // is still found.
    s.y = w.terrain.groundBelow(s + kUp);

    w.notePlayerHit(person);
    // Mostly downward at 16, with 2 forward and a random push of length 2, so the body is driven
    // into the floor without moving quite stiffly.
    setPartVelocities(w, *person,
                      [&](const glm::vec3&) { return forward * 2.0f - kUp * 16.0f + randomUnitVector(random) * 2.0f; });
    person->bluntHit(w, rngFloat(random) < 0.5f ? PartChest : PartHead, 2.5f);

    w.robot.floorSlamCount += 1;
    // Even slams tear for certain and odd ones with a 35% chance. The random draw is skipped on
    // even slams because the first test already decides.
    const bool tears = w.robot.floorSlamCount % 2 == 0 || randomChance(random, 0.35f);
    if (tears) {
        static constexpr int kLimbs[6] = {4, 6, 8, 11, 5, 12};
        // The modulus must equal the number of entries in kLimbs.
        const int limb = kLimbs[rngMod(random, 6u)];
        // A limb that is already off is not replaced by another choice, so a slam that was due to
        // tear may take nothing.
        if (person->partJointed[size_t(limb)]) {
            const VoxelObject* object = person->parts[size_t(limb)];
            tearOffPart(w, person, limb, object != nullptr ? w.physics.bodyPosition(object->body) : s);
        }
    }
    // The blow or the torn limb may already have killed, so death is only rolled for someone still
    // alive. Pain above 80 makes it certain, otherwise it is 40%.
    if (!person->dead) {
        if (randomChance(random, 0.4f) || person->pain > 80.0f) person->die(w);
        else w.playPersonCry(person, 0, s, 5, person->isZombie);
    }

    std::vector<RemovedVoxel> removed;
    // The crater is cut before the splat below is placed. The removed voxels serve twice: about
    // half fly off as debris, and all their cells go to the check for terrain left loose.
    w.terrain.carveSphere(s, 0.4f, removed);
    VoxelList cells;
    for (const RemovedVoxel& voxel : removed) {
        cells.push_back(w.terrain.worldToCell(voxel.position));
        if (randomChance(fx, 0.5f))
            w.particles.spawnDebris(voxel.position, randomUnitVector(fx) * 2.0f + kUp * rngRange(fx, 2.0f, 5.0f),
                                  voxel.color, rngRange(fx, 0.04f, 0.07f), false);
    }
    if (!cells.empty()) w.releaseLooseTerrain(cells, false);

    const std::optional<glm::vec3> tint = person->customBloodColor();
    w.spawnBlood(s + kUp * 0.3f, kUp, 90, 1.4f, 2.0f, 8.0f, tint);
    // The ground is read again because the carving may have lowered it; reusing s.y could leave
    // the splat hanging over the crater. The 0.004 lifts it out of the floor's own plane.
    w.particles.addSplat(glm::vec3(s.x, w.terrain.groundBelow(s + kUp) + 0.004f, s.z), kUp, rngRange(fx, 0.7f, 1.2f), tint);
    // A ring of 16 dust puffs starts 0.4 from the impact and runs outward. For i = 4 the angle is
    // a quarter turn, so that puff starts and moves along +z.
    for (int i = 0; i < 16; ++i) {
        const float a = float(i) / 16.0f * 6.2831853f;
        const float speed = rngRange(fx, 2.0f, 4.0f);
        const float c = rngRange(fx, 0.45f, 0.6f);
        w.particles.spawnParticle(s + glm::vec3(0.4f * std::cos(a), 0.04f, 0.4f * std::sin(a)),
                                glm::vec3(speed * std::cos(a), 0.2f * speed, speed * std::sin(a)),
                                glm::vec3(c, 0.94f * c, 0.84f * c), rngRange(fx, 0.06f, 0.12f), false, -0.02f, false,
                                rngRange(fx, 0.8f, 1.5f));
    }

    for (const auto& other : w.people.list) {
        if (!other || other.get() == person || !other->hasAnyPart()) continue;
        const glm::vec3 b = other->bodyPosition(w);
        // Distance is measured flat and height is tested separately, so people on another storey
        // are spared. Someone offset by (0.6, 0.8) is at d = 1 and is thrown at (2.4, 3.5, 3.2).
        const glm::vec3 flat(b.x - s.x, 0.0f, b.z - s.z);
        const float d = glm::length(flat);
        if (d > 2.2f || std::fabs(b.y - s.y) > 2.0f) continue;
        other->addStun(w, 2.0f);
        // Someone standing on the impact point has no direction away from it, and dividing by that
        // distance could give invalid numbers, so the robot's forward is used.
        const glm::vec3 dir = d < 0.01f ? forward : flat / d;
        setPartVelocities(w, *other, [&](const glm::vec3&) { return dir * 4.0f + kUp * 3.5f; });
    }

    w.playSound(Sfx::robot_punch, s, 1.0f, 0.08f);
    w.playSound(Sfx::bone_crack, s, 1.0f, 0.1f);
    w.playSound(Sfx::body_fall, s, 1.0f, 0.1f);
    w.playSound(Sfx::gore_splat, s, 0.8f, 0.1f);
    applyFeel(w, kFloorSlamFeel);
    w.addStat("robot_estrellados", nullptr);
    // The first slam is announced for certain, later ones about three times in ten.
    if (w.robot.floorSlamCount == 1 || randomChance(fx, 0.3f))
        sayMove(w, "CONTRA EL PISO", glm::vec3(1.0f, 0.35f, 0.15f), 0.9f);
}

// ---------------------------------------------------------------------------
// Head clash
// ---------------------------------------------------------------------------
void robot::headClash(World& w) {
    DamageSourceScope source(w.weapons.damageSource, kMoveSource);
    FxRng& fx = fxRng();
    // The point halfway between the two grips is where the heads meet; the shared blood, debris
    // and sounds come from here.
    const glm::vec3 m = 0.5f * (gripPoint(w, 0) + gripPoint(w, 1));
    // Each hand is judged by itself: one without a listed person or a live head is passed over,
    // and the other still gets its hit.
    for (const RobotHand& hand : w.robot.hands) {
        Person* person = hand.active ? hand.person.get() : nullptr;
        if (person == nullptr || !listedPerson(w, person)) continue;
        const VoxelObject* head = livePart(*person, PartHead);
        if (head == nullptr) continue;
        // The position is copied before the carving, since the head's body may not survive it.
        const glm::vec3 h = w.physics.bodyPosition(head->body);
        w.notePlayerHit(person);
        w.carveBodyPart(*person, PartHead, h, 0.24f);
        person->die(w);
        // Blood sprays away from the point of contact, tipped a little upward. If the head is so
        // placed that this vector vanishes, straight up is used in place of a division by zero.
        const glm::vec3 away = h - m + kUp * 0.3f;
        const float length = glm::length(away);
        w.spawnBlood(h, length > 1e-5f ? away / length : kUp, 110, 1.2f, 2.0f, 9.0f, person->customBloodColor());
    }
    w.spawnBlood(m, kUp, 80, 1.5f, 2.0f, 8.0f, std::nullopt);
    for (int i = 0; i < 10; ++i) {
        const glm::vec3 colour(rngRange(fx, 0.5f, 0.75f), rngRange(fx, 0.05f, 0.15f), rngRange(fx, 0.08f, 0.15f));
        w.particles.spawnDebris(m + randomUnitVector(fx) * 0.1f, randomUnitVector(fx) * rngRange(fx, 2.0f, 5.0f) + kUp * 2.0f,
                              colour, rngRange(fx, 0.02f, 0.045f), true);
    }
    w.particles.addSplat(glm::vec3(m.x, w.terrain.groundBelow(m + kUp * 0.2f) + 0.004f, m.z), kUp, rngRange(fx, 0.8f, 1.3f), std::nullopt);
    w.playSound(Sfx::robot_punch, m, 1.0f, 0.05f);
    w.playSound(Sfx::gore_splat, m, 1.0f, 0.1f);
    w.playSound(Sfx::bone_crack, m, 1.0f, 0.1f);
    w.playSound(Sfx::blood_squirt, m, 0.9f, 0.1f);
    applyFeel(w, kHeadClashFeel);
    w.robot.headClashCount += 1;
    w.addStat("robot_cabezazos", nullptr);
    sayMove(w, "CABEZAZO DOBLE", glm::vec3(1.0f, 0.2f, 0.12f), 1.1f);
    // Runs after the damage loop, so no hand changes while the loop reads it. A hand lets go,
    // without any push, only when the body it held is gone; a grip on a surviving body stays.
    for (int i = 0; i < 2; ++i)
        if (w.robot.hands[size_t(i)].active && !w.physics.isValid(w.robot.hands[size_t(i)].bodyId))
            releaseHand(w, i, glm::vec3(0.0f));
}

// ---------------------------------------------------------------------------
// Head crush
// ---------------------------------------------------------------------------
void robot::crushHead(World& w) {
    Person* person = w.robot.hands[0].active ? w.robot.hands[0].person.get() : nullptr;
    if (person == nullptr || !listedPerson(w, person)) return;
    VoxelObject* head = livePart(*person, PartHead);
    // Without a live head the move ends here, before any count, sound or style points.
    if (head == nullptr) return;
    DamageSourceScope source(w.weapons.damageSource, kMoveSource);
    FxRng& fx = fxRng();
    const glm::vec3 h = w.physics.bodyPosition(head->body);
    // The id is copied out because the head object may be destroyed by the carving, and the
    // release test at the end still needs it.
    const BodyId headBody = head->body;

    w.notePlayerHit(person);
    w.carveBodyPart(*person, PartHead, h, 0.24f);
    person->die(w);
    const std::optional<glm::vec3> tint = person->customBloodColor();
    w.spawnBlood(h, kUp, 160, 1.3f, 2.0f, 9.0f, tint);
    // Four smaller sprays in random directions, each tipped upward, break up the single large one
    // above.
    for (int i = 0; i < 4; ++i)
        w.spawnBlood(h, glm::normalize(randomUnitVector(fx) + kUp * 0.3f + glm::vec3(1e-4f)), 30, 0.4f, 4.0f, 10.0f, tint);
    w.particles.addSplat(glm::vec3(h.x, w.terrain.groundBelow(h + kUp * 0.2f) + 0.004f, h.z), kUp, rngRange(fx, 0.6f, 1.0f), tint);
    w.playSound(Sfx::gore_splat, h, 1.0f, 0.1f);
    w.playSound(Sfx::blood_squirt, h, 0.9f, 0.1f);
    applyFeel(w, kCrushFeel);
    w.robot.crushCount += 1;
    w.addStat("robot_cabezas", nullptr);
    sayMove(w, "CABEZA APLASTADA", glm::vec3(1.0f, 0.2f, 0.15f), 1.0f);

    // The head is looked up again instead of using the earlier pointer, which the carving may have
    // made stale. The hand opens only if the head or its body is gone; what is left of a head
    // stays in the grip.
    const VoxelObject* after = person->parts[PartHead];
    if (after == nullptr || after->destroyed || !w.physics.isValid(headBody)) releaseHand(w, 0, glm::vec3(0.0f));
}

// ---------------------------------------------------------------------------
// Tear apart
// ---------------------------------------------------------------------------
void robot::tearApart(World& w) {
    Person* person = w.robot.hands[0].active ? w.robot.hands[0].person.get() : nullptr;
    if (person == nullptr || !listedPerson(w, person)) return;
    // The left hand's grip picks what comes off. Holding part 5 takes the left upper arm and part
    // 6 the right one. Any other grip parts the body at the abdomen while that is still jointed,
    // then falls back to the gripped part itself, and to the head if the part is negative.
    const int a = w.robot.hands[1].part;
    const bool armCase = a >= 4 && a <= 7;
    int part = PartHead;
    if (armCase) part = a <= 5 ? PartLeftUpperArm : PartRightUpperArm;
    else if (person->partJointed[PartAbdomen]) part = PartAbdomen;
    else if (a >= 0) part = a;
    // A joint that is already broken cannot be torn again, so the head takes its place, and if the
    // head is off too the move does nothing.
    if (!person->partJointed[size_t(part)]) part = PartHead;
    if (!person->partJointed[PartHead] && part == PartHead) return;

    DamageSourceScope source(w.weapons.damageSource, kMoveSource);
    FxRng& fx = fxRng();
    // Both grips and the torn part's position are read before the dismembering, while the body is
    // still whole.
    const glm::vec3 r = gripPoint(w, 0), l = gripPoint(w, 1);
    const VoxelObject* torn = person->parts[size_t(part)];
    const glm::vec3 t = torn != nullptr ? w.physics.bodyPosition(torn->body) : 0.5f * (r + l);

    w.notePlayerHit(person);
    person->dismember(w, part);
    // Dismembering may already have killed the person; the test keeps death from being run twice.
    if (!person->dead) person->die(w);

    const std::optional<glm::vec3> tint = person->customBloodColor();
    const glm::vec3 apart = l - r;
    // The line from right hand to left hand gives the two opposite sprays. If the hands coincide
    // there is nothing to normalize, so the x axis stands in.
    const glm::vec3 d = glm::length(apart) > 1e-5f ? glm::normalize(apart) : glm::vec3(1.0f, 0.0f, 0.0f);
    w.spawnBlood(t, kUp, 200, 1.4f, 2.0f, 10.0f, tint);
    w.spawnBlood(t, d, 60, 0.5f, 3.0f, 9.0f, tint);
    w.spawnBlood(t, -d, 60, 0.5f, 3.0f, 9.0f, tint);
    for (int i = 0; i < 16; ++i) {
        const glm::vec3 colour(rngRange(fx, 0.45f, 0.7f), rngRange(fx, 0.05f, 0.15f), rngRange(fx, 0.08f, 0.15f));
        w.particles.spawnDebris(t + randomUnitVector(fx) * 0.1f,
                              kUp * rngRange(fx, 0.0f, 2.0f) + randomUnitVector(fx) * rngRange(fx, 1.0f, 4.0f), colour,
                              rngRange(fx, 0.02f, 0.05f), true);
    }
    const float ground = w.terrain.groundBelow(t + kUp * 0.3f);
    // Blood torn loose high in the air leaves no mark: at 2.0 over the floor there is a splat, at
    // 4.0 there is none.
    if (t.y - ground < 3.5f)
        w.particles.addSplat(glm::vec3(t.x, ground + 0.004f, t.z), kUp, rngRange(fx, 0.9f, 1.4f), tint);

    // The hands are not opened here, so the robot goes on holding what it gripped, now marked as
    // halves. The progress returns to zero, ready for another tear.
    w.robot.holdingHalves = true;
    w.robot.tearProgress = 0.0f;
    w.robot.splitCount += 1;
    const char* word = part == PartAbdomen ? "PARTIDO AL MEDIO" : armCase ? "BRAZO ARRANCADO" : "DESMEMBRADO";
    w.playSound(Sfx::gore_splat, t, 1.0f, 0.05f);
    w.playSound(Sfx::bone_crack, t, 1.0f, 0.1f);
    w.playSound(Sfx::flesh_hit, t, 1.0f, 0.1f);
    w.playSound(Sfx::blood_squirt, t, 1.0f, 0.1f);
    applyFeel(w, kTearFeel);
    w.addStat("robot_partidos", nullptr);
    sayMove(w, word, glm::vec3(1.0f, 0.15f, 0.1f), 1.1f);
}

// ---------------------------------------------------------------------------
// Human flail
// ---------------------------------------------------------------------------
void robot::updateFlail(World& w, float dt) {
    auto& cooldowns = w.robot.flailCooldowns;
    for (size_t i = 0; i < cooldowns.size();) {
        cooldowns[i].seconds -= dt;
        if (cooldowns[i].seconds <= 0.0f || !w.hasPerson(cooldowns[i].person)) {
            // The last entry fills the gap and the index stays put, so the moved entry is examined
            // next. With A, B, C and A expired, C lands in slot 0 and is tested before B. Order in
            // the list carries no meaning.
            cooldowns[i] = cooldowns.back();
            cooldowns.pop_back();
        } else {
            ++i;
        }
    }

    const RobotHand& right = w.robot.hands[0];
    const RobotHand& left = w.robot.hands[1];
    // The right hand's person is the weapon; the left hand's is used only when the right has none.
    Person* swung = right.active ? right.person.get() : left.active ? left.person.get() : nullptr;
    if (swung == nullptr || !listedPerson(w, swung)) return;

    struct Swept {
        glm::vec3 position;
        glm::vec3 velocity;
        float speed;
    };
    // Only the first count entries are written, so the loops below must stop at count.
    std::array<Swept, kPersonParts> swept;
    int count = 0;
    float top = 0.0f;
    for (VoxelObject* part : swung->parts) {
        if (part == nullptr || part->destroyed || !w.physics.isDynamic(part->body)) continue;
        const glm::vec3 v = w.physics.linearVelocity(part->body);
        const float speed = glm::length(v);
        top = std::max(top, speed);
        // Only a part past the strike speed can hit anyone.
        if (speed > robot::kFlailSpeed) swept[size_t(count++)] = {w.physics.bodyPosition(part->body), v, speed};
    }
    // The count test matters when the fastest part moves at exactly kFlailSpeed: it passes the
    // first test, yet the strict comparison above stored nothing, and the average below would
    // divide by zero.
    if (top < robot::kFlailSpeed || count == 0) return;
    // A sphere around the striking parts: a person outside its reach is skipped
    // with one test (a hair of slack so no hit at the edge is lost).
    glm::vec3 centre(0.0f);
    for (int i = 0; i < count; ++i) centre += swept[size_t(i)].position;
    centre /= float(count);
    float spread = 0.0f;
    for (int i = 0; i < count; ++i) spread = std::max(spread, glm::distance(swept[size_t(i)].position, centre));
    // The 0.62 is the same hit radius as in the part test below and must change with it. A part
    // within 0.62 of a victim is at most spread from the centre, so with a spread of 0.5 nobody
    // beyond 1.121 can be hit.
    const float reach = spread + 0.62f + 1e-3f;

    const Person* inLeft = left.active ? left.person.get() : nullptr;
    uint64_t& random = rng();
    FxRng& fx = fxRng();
    for (const auto& victimPtr : w.people.list) {
        Person* victim = victimPtr.get();
        // Neither the swung person nor one held in the left hand can be a victim. The dead are not
        // excluded, so bodies with parts left are knocked about too.
        if (victim == nullptr || victim == swung || victim == inLeft || !victim->hasAnyPart()) continue;
        bool cooling = false;
        // Without this wait one swing would hit the same person again on every frame of contact.
        for (const RobotFlailCooldown& c : cooldowns) cooling = cooling || c.person.refersTo(victim);
        if (cooling) continue;
        const glm::vec3 b = victim->bodyPosition(w);
        const glm::vec3 fromCentre = b - centre;
        if (glm::dot(fromCentre, fromCentre) > reach * reach) continue;
        const Swept* hit = nullptr;
        // The first part within range in body order is taken, not the nearest or the fastest, and
        // its speed sets the strength of everything that follows.
        for (int i = 0; i < count && hit == nullptr; ++i)
            if (glm::distance(swept[size_t(i)].position, b) <= 0.62f) hit = &swept[size_t(i)];
        if (hit == nullptr) continue;

        DamageSourceScope source(w.weapons.damageSource, kMoveSource);
        const float o = hit->speed;
        const glm::vec3 d = hit->velocity / std::max(0.01f, o);
        w.notePlayerHit(victim);
        victim->addStun(w, 4.0f);
        victim->dropWeapon(w);
        // The force is an eighth of the speed, held between 0.6 and 2.4: a part at 16 strikes with
        // 2.0, and above 19.2 there is no further gain.
        victim->bluntHit(w, randomChance(random, 0.35f) ? PartHead : PartChest, std::clamp(o * 0.125f, 0.6f, 2.4f));
        setPartVelocities(w, *victim, [&](const glm::vec3&) {
            // The victim takes 85% of the part's speed along the swing plus a lift that grows with
            // it: at speed 10 that is 8.5 along and 4.0 up, with a random push of 1.5.
            return d * 0.85f * o + kUp * (0.15f * o + 2.5f) + randomUnitVector(random) * 1.5f;
        });
        // The victim's blood follows the swing and grows with speed, 50 at speed 10. The swung
        // person bleeds the other way, in their own colour.
        w.spawnBlood(b, d, int(o * 3.0f + 20.0f), 0.8f, 2.0f, 7.0f, victim->customBloodColor());
        w.spawnBlood(hit->position, -d, 15, 0.6f, 1.0f, 4.0f, swung->customBloodColor());
        // Harder swings have harsher results: above 12 a limb may come off, and above 14 the
        // victim surely dies if the blow or the lost limb has not killed already.
        if (o > 12.0f && randomChance(random, 0.45f)) {
            static constexpr int kLimbs[5] = {4, 6, 8, 11, 3};
            const int limb = kLimbs[rngMod(random, 5u)];
            if (victim->partJointed[size_t(limb)]) {
                const VoxelObject* object = victim->parts[size_t(limb)];
                tearOffPart(w, victim, limb, object != nullptr ? w.physics.bodyPosition(object->body) : b);
            }
        }
        if (o > 14.0f && !victim->dead) victim->die(w);
        w.playSound(Sfx::robot_punch, b, 0.8f, 0.1f);
        w.playSound(Sfx::bone_crack, b, 0.7f, 0.12f);
        applyFeel(w, kFlailFeel);
        w.robot.flailHitCount += 1;
        if (w.robot.flailHitCount == 1 || randomChance(fx, 0.25f))
            sayMove(w, "MANGUAL HUMANO", glm::vec3(1.0f, 0.55f, 0.15f), 0.8f);
        cooldowns.push_back({Ref<Person>(victim), 0.5f});
    }
}
