// The abomination: one hulking voxel body the World moves kinematically toward
// the player on four drawn box limbs. It roars, walks, rears up and slams the
// ground near the player, and dies when enough of its body or its heart is shot
// away or its health runs out. At most one exists.
//
// Its solid count is the object's own (kept by every carve and split); only a
// damage check, when that count fell below the last one seen, counts the heart.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "audio/Audio.h"
#include "people/Undead.h"
#include "render/Renderer.h"
#include "voxel/Materials.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

// Builds, spawns, steps, kills and draws one boss whose state lives in the World's abomination
// record. The feet position, heading and timers there lead: each living sub-step moves the
// kinematic body after them, and the limbs are boxes placed from the body's transform and the same
// walk and slam timers. Shots and blasts lower the health and set voxelsSeen above the cell count,
// which makes the next updateAbomination judge whether the boss still lives. On death the body
// turns dynamic, and about two seconds later the record is cleared.
constexpr float kVoxel = 0.08f;
constexpr int kNx = 26, kNy = 34, kNz = 18;
constexpr float kPi = 3.14159265f;
constexpr glm::vec3 kSkin{0.4f, 0.45f, 0.34f};
constexpr glm::vec3 kFlesh{0.5f, 0.08f, 0.08f};

// Hashes a cell and a seed into a value from 0 to 1, both ends included. Equal input gives equal
// output, so a seed rebuilds the same body; coordinates divided by 3 make neighbouring cells share
// one value.
float noise(int x, int y, int z, uint32_t s) {
    uint32_t h = (uint32_t(y) * 19349663u) ^ (uint32_t(x) * 73856093u) ^ (uint32_t(z) * 83492791u) ^ s;
    h ^= h >> 13;
    h *= 1540483477u;
    return float((h ^ (h >> 15)) & 0xffffu) / 65535.0f;
}

bool indoorMap(int kind) { return kind == 1 || kind == 4 || kind == 8 || kind == 9 || kind == 12; }

glm::quat yawTurn(float heading) { return glm::angleAxis(heading, glm::vec3(0.0f, 1.0f, 0.0f)); }

float wrapAngle(float a) {
    while (a > kPi) a -= 2.0f * kPi;
    while (a < -kPi) a += 2.0f * kPi;
    return a;
}

int countHeart(const VoxelModel& model) {
    int n = 0;
    for (const Voxel& v : model.voxels)
        if (v.material == MatHeart) ++n;
    return n;
}

}  // namespace

// The order of the passes matters. Blob and head make the solid shape, the organs replace cells
// that are solid already and so cannot stick out, the surface pass recolours exposed flesh, and
// the eyes come last so that no other pass paints over them.
void buildAbominationModel(VoxelModel& model, uint32_t seed) {
    model.voxelSize = kVoxel;
    model.init(kNx, kNy, kNz);
    const uint32_t g = seed * kSeedKeyMul;
    glm::vec3 last{0.55f, 0.08f, 0.08f};

    // The flesh blob, lumpy in three-voxel lumps.
    for (int x = 0; x < kNx; ++x)
        for (int y = 0; y < kNy; ++y)
            for (int z = 0; z < kNz; ++z) {
                const float f = float(y - 15);
                const float a = (float(x) - 12.5f) / 12.5f;
                // The blob's middle slides with height: c is zero at z 8.5 for y 15, but at z 6.25
                // for y 30, where f is 15.
                const float c = (float(z) - 8.5f + 0.15f * f) / 8.5f;
                // Noise raises the limit from 1 to at most 1.18, so lumps grow outward from the
                // plain ellipsoid and do not dent it.
                if (a * a + (f / 15.0f) * (f / 15.0f) + c * c > 1.0f + 0.18f * noise(x / 3, y / 3, z / 3, g)) continue;
                last = glm::vec3(0.55f, 0.08f, 0.08f) * (0.8f + 0.3f * noise(x, y, z, g + 2654435761u));
                model.setVoxel(x, y, z, MatFlesh, last);
            }
    // The head.
    for (int x = 9; x <= 16; ++x)
        for (int y = 26; y <= 33; ++y)
            for (int z = 10; z <= 17; ++z) {
                const float dx = float(x) - 12.5f, dy = float(y) - 29.5f, dz = float(z) - 14.0f;
                if ((dx * dx + dy * dy + dz * dz) * 0.0625f <= 1.0f) model.setVoxel(x, y, z, MatFlesh, last);
            }
    // Heart, brain and guts inside.
    auto fill = [&](glm::ivec3 lo, glm::ivec3 hi, uint8_t material, const glm::vec3& colour, auto&& keep) {
        for (int x = lo.x; x <= hi.x; ++x)
            for (int y = lo.y; y <= hi.y; ++y)
                for (int z = lo.z; z <= hi.z; ++z)
                    if (model.solidAt(x, y, z) && keep(x, y, z)) model.setVoxel(x, y, z, material, colour);
    };
    auto any = [](int, int, int) { return true; };
    fill({10, 17, 7}, {14, 21, 11}, MatHeart, {0.45f, 0.03f, 0.06f}, any);
    fill({11, 28, 12}, {14, 31, 15}, MatBrain, {0.85f, 0.6f, 0.62f}, any);
    fill({7, 6, 5}, {18, 13, 12}, MatGuts, {0.75f, 0.42f, 0.45f}, [&](int x, int y, int z) {
        return model.voxels[size_t(model.index(x, y, z))].material == MatFlesh && noise(x, y, z, g - 626627309u) > 0.4f;
    });
    // The surface: spines on the back, pustules, bare flesh and skin.
    for (int x = 0; x < kNx; ++x)
        for (int y = 0; y < kNy; ++y)
            for (int z = 0; z < kNz; ++z) {
                // Organ cells that lie bare keep their material, so countHeart still finds heart
                // cells after this pass.
                if (model.voxels[size_t(model.index(x, y, z))].material != MatFlesh) continue;
                const bool exposed = !model.solidAt(x - 1, y, z) || !model.solidAt(x + 1, y, z) ||
                                     !model.solidAt(x, y - 1, z) || !model.solidAt(x, y + 1, z) ||
                                     !model.solidAt(x, y, z - 1) || !model.solidAt(x, y, z + 1);
                if (!exposed) continue;
                const float n = noise(x, y, z, g + 387276917u);
                // Spines are tested first and win over pus and skin. They stand in rows at y 15,
                // 18, 21 and 24, and columns 10 to 14 stay free of them.
                if (z >= 13 && y >= 13 && y <= 24 && y % 3 == 0 && std::abs(x - 12) >= 3)
                    model.setVoxel(x, y, z, MatBone, glm::vec3(0.9f, 0.87f, 0.78f) * (0.9f + 0.1f * n));
                else if (n > 0.93f)
                    model.setVoxel(x, y, z, MatPus, {0.72f, 0.75f, 0.2f});
                else if (noise(x / 2, y / 2, z / 2, g + 1401181143u) > 0.8f)
                    model.setVoxel(x, y, z, MatFlesh, last);
                else
                    model.setVoxel(x, y, z, MatSkin, glm::vec3(0.42f, 0.47f, 0.36f) * (0.85f + 0.3f * n));
            }
    // The glowing eyes.
    model.setVoxel(kAbominationEyeLeftX, kAbominationEyeY, kAbominationEyeZ, MatEye, {1.0f, 0.9f, 0.2f});
    model.setVoxel(kAbominationEyeRightX, kAbominationEyeY, kAbominationEyeZ, MatEye, {1.0f, 0.9f, 0.2f});
}

// The slam passes the level distance from its impact point, 1.8 m ahead of the boss, not from the
// body. Limits are inclusive: 1.8 m costs 40, 3.6 m costs 22, 3.7 m costs nothing.
float abominationSlamDamage(float distance) {
    if (distance <= 1.8f) return 40.0f;
    if (distance <= 3.6f) return 22.0f;
    return 0.0f;
}

// ---------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------
void World::resetBoss() { abomination = Abomination{}; }

// Clears the record once its body is destroyed, so that later steps do not read through it. No
// kill is credited on this path.
void World::pruneBoss() {
    if (abomination.body != nullptr && abomination.body->destroyed) resetBoss();
}

// The bar reads the body's cells as they are now, not as they were when the
// body was registered: the registered count never changes, and the bar must
// empty once 22 % of the body is gone.
float World::abominationHealthFraction() const {
    const Abomination& boss = abomination;
    if (!boss.active || boss.body == nullptr) return 0.0f;
    return ::abominationHealthFraction(boss.health, boss.body->solidCount, boss.voxelsAtSpawn);
}

// The ground under a point: the floor below it indoors, else the terrain.
static float bossGround(const World& world, const glm::vec3& point, float raise) {
    // The search starts above the feet so that a slightly higher floor is found too. Walking
    // passes 0.8 m, more than the 0.6 m rise that blocks a step.
    if (indoorMap(world.scenario.mapKind)) return world.terrain.groundBelow(point + glm::vec3(0.0f, raise, 0.0f));
    return world.terrain.heightAt(point.x, point.z);
}

// Refuses in the menu's scene and while a boss is active, which includes its dying time. The
// record is written after addObject has succeeded, so a failure leaves it as it was.
bool World::spawnAbomination(const glm::vec3& point) {
    Abomination& boss = abomination;
    if (boss.active || scenario.menuScene) return false;
    uint64_t& random = rng();
    const float ground = bossGround(*this, point, 1.0f);
    const glm::vec3 toPlayer = playerPosition() - point;
    const float heading = std::atan2(toPlayer.x, toPlayer.z);

    VoxelObjectPtr object = makeVoxelObject();
    if (!object) return false;
    buildAbominationModel(object->model, rngMod(random, 100000u));
    BodySpec spec;
    spec.halfExtents = glm::vec3(kNx, kNy, kNz) * kVoxel * 0.5f;
    spec.position = glm::vec3(point.x, ground + kAbominationBodyHeight, point.z);
    spec.rotation = yawTurn(heading);
    spec.motionType = Motion::Dynamic;
    spec.layer = Layers::MOVING;
    spec.mass = 800.0f;
    spec.friction = 0.6f;
    spec.restitution = 0.1f;
    spec.linearDamping = 0.05f;
    spec.angularDamping = 0.1f;
    VoxelObject* body = addObject(std::move(object), spec);
    if (body == nullptr) return false;
    // Registered as dynamic with its mass and damping, then held kinematic while it lives;
    // killAbomination switches it back so that the corpse can fall.
    physics.setMotionType(body->body, Motion::Kinematic);

    boss = Abomination{};
    boss.active = true;
    boss.body = body;
    boss.position = glm::vec3(point.x, ground, point.z);
    boss.heading = heading;
    boss.voxelsAtSpawn = boss.voxelsSeen = body->solidCount;
    boss.heartVoxelsAtSpawn = countHeart(body->model);

    showMessage("¡ABOMINACION!", glm::vec3(0.8f, 0.9f, 0.3f), 1.3f);
    playSound(Sfx::abom_roar, point, 1.0f, 0.05f);
    return true;
}

// Ignores every object but the living boss's body. Melee costs 0.6 of the impulse plus 8, other
// weapons 0.4 of the penetration plus 2: penetration 50 takes 22 health.
void World::shotHitsBoss(VoxelObject& object, const WeaponStats& weapon) {
    Abomination& boss = abomination;
    if (!abominationAlive() || boss.body != &object) return;
    boss.health -= weapon.melee ? 0.6f * weapon.impulse + 8.0f : 0.4f * weapon.penetration + 2.0f;
    // One above the present count makes the next step run its damage check even if the shot carved
    // nothing. Without it, health could reach zero and the boss would walk on.
    boss.voxelsSeen = object.solidCount + 1;
    weapons.shotHit = true;
    view.hitMarker = std::max(view.hitMarker, 0.5f);
}

// A blast of radius r at `point`: the boss loses up to 380 r within 2.5 r + 3 of
// its chest (2 m above its feet), and its next damage check is forced.
void World::blastBoss(const glm::vec3& point, float radius) {
    Abomination& boss = abomination;
    if (!abominationAlive()) return;
    const float reach = 2.5f * radius + 3.0f;
    const float d = glm::length(point - (boss.position + glm::vec3(0.0f, 2.0f, 0.0f)));
    if (d >= reach) return;
    // The loss falls in a straight line to 40 % at the edge of the reach. For radius 2 the reach
    // is 8: a blast at the chest takes 760, one 4 m away 532.
    boss.health -= (1.0f - 0.6f * d / reach) * 380.0f * radius;
    boss.voxelsSeen = boss.body != nullptr ? boss.body->solidCount + 1 : 0;
}

// ---------------------------------------------------------------------------
// The sub-step
// ---------------------------------------------------------------------------
void World::updateAbomination(float dt) {
    Abomination& boss = abomination;
    if (!boss.active) return;
    VoxelObject* body = boss.body;
    if (body == nullptr || body->destroyed) {
        resetBoss();
        return;
    }
    // While dying, the step counts time and leaves the body to the physics. The record stays
    // active, so no second boss can spawn before the reset.
    if (boss.dying) {
        boss.deathTime += dt;
        if (boss.deathTime > 2.0f) resetBoss();  // the body stays as wreckage
        return;
    }
    uint64_t& random = rng();

    // Damage check.
    const int now = body->solidCount;
    if (boss.voxelsSeen > now) {
        // Each lost cell adds 4 ms of flinching, up to 0.8 s: 50 cells give 0.2 s, and the walk
        // runs at half speed meanwhile.
        boss.hurtTime = std::min(0.8f, boss.hurtTime + 0.004f * float(boss.voxelsSeen - now));
        boss.voxelsSeen = now;
        // Failing any one of the three tests kills. With 10000 cells at spawn the boss dies below
        // 7800, and a heart of 125 cells must keep 75. The heart comes last because counting it
        // walks the whole model.
        const bool lives = boss.health > 0.0f && now >= boss.voxelsAtSpawn * 78 / 100 &&
                           countHeart(body->model) >= boss.heartVoxelsAtSpawn * 6 / 10;
        if (!lives) {
            killAbomination();
            return;
        }
    }

    // Timers.
    boss.hurtTime = std::max(0.0f, boss.hurtTime - dt);
    boss.roarTimer -= dt;
    boss.slamCooldown -= dt;
    if (boss.roarTimer <= 0.0f) {
        boss.roarTimer = rngRange(random, 6.0f, 11.0f);
        playSound(Sfx::abom_roar, boss.position, 1.0f, 0.1f);
    }

    const glm::vec3 target = playerPosition();
    glm::vec3 u(target.x - boss.position.x, 0.0f, target.z - boss.position.z);
    const float d = glm::length(u);
    u = d > 0.01f ? u / d : glm::vec3(0.0f, 0.0f, 1.0f);
    const bool playerAlive = !player.dead;

    // The slam.
    if (boss.slamTime < 0.0f) {
        // A negative slamTime means idle. From 0 the arms rise, at 0.7 s the blow lands once, and
        // past 1.3 s a new cooldown is drawn. A slam once begun runs on even if the player walks
        // away.
        if (d < 3.2f && boss.slamCooldown <= 0.0f && playerAlive) {
            boss.slamTime = 0.0f;
            boss.slamLanded = false;
            playSound(Sfx::abom_roar, boss.position, 0.8f, 0.15f);
        }
    } else {
        boss.slamTime += dt;
        if (boss.slamTime >= 0.7f && !boss.slamLanded) {
            boss.slamLanded = true;
            landAbominationSlam();
        }
        if (boss.slamTime > 1.3f) {
            boss.slamTime = -1.0f;
            boss.slamCooldown = rngRange(random, 2.0f, 3.5f);
        }
    }

    // Walking.
    const bool slamming = boss.slamTime >= 0.0f;
    float speed = 0.0f;
    // It halts at 2.4 m, inside the 3.2 m at which a slam may start, so it can strike while still
    // closing in.
    if (!slamming && d >= 2.4f && playerAlive) speed = boss.hurtTime > 0.0f ? 1.15f : 2.3f;
    if (speed > 0.0f) {
        glm::vec3 way = u;
        if (d >= 4.0f) {
            const glm::vec2 path = pathDirectionToPlayer(boss.position);
            if (glm::dot(path, path) > 1e-6f) way = glm::vec3(path.x, 0.0f, path.y);
        }
        glm::vec3 next = boss.position + speed * way * dt;
        const float ground = bossGround(*this, next, 0.8f);
        // A rise of 0.6 m or more blocks the step; a drop of any depth is accepted. The feet ease
        // toward the ground by 6 dt of the gap, a tenth per step at 60 steps a second.
        if (ground - boss.position.y < 0.6f) {
            boss.position.x = next.x;
            boss.position.z = next.z;
            boss.position.y += (ground - boss.position.y) * std::min(1.0f, 6.0f * dt);
            boss.walkPhase += speed * dt * 2.2f;
        } else {
            speed = 0.0f;
        }
    }

    // Turning toward the player.
    const float turn = wrapAngle(std::atan2(u.x, u.z) - boss.heading);
    boss.heading = wrapAngle(boss.heading + std::clamp(turn, -1.8f * dt, 1.8f * dt));

    // The body: rearing up, smashing down or leaning into the walk.
    const float lean = slamming ? (boss.slamTime < 0.7f ? -0.15f : 0.35f) : 0.12f;
    const glm::quat rotation = yawTurn(boss.heading) * glm::angleAxis(lean, glm::vec3(1.0f, 0.0f, 0.0f));
    const glm::vec3 centre =
        boss.position + glm::vec3(0.0f, kAbominationBodyHeight + 0.08f * std::abs(std::sin(boss.walkPhase)), 0.0f);
    physics.moveKinematic(body->body, centre, rotation, dt);
    // True in the step in which the phase passes a multiple of pi, where the bob touches zero: one
    // thud per footfall. The shake is 0.25 up to 5 m, 0.15 at 10 m and gone from 17.5 m.
    if (speed > 0.0f && std::fmod(boss.walkPhase, 3.14159f) < speed * dt * 2.2f) {
        view.cameraShake = std::max(view.cameraShake, std::min(0.25f, std::max(0.0f, 0.35f - 0.02f * d)));
        playSound(Sfx::body_fall, boss.position, 0.7f, 0.2f);
    }
}

// Called once per slam, at the heading held when the blow lands. Dust, sound and shake come
// whether or not the player is in reach.
void World::landAbominationSlam() {
    Abomination& boss = abomination;
    FxRng& random = fxRng();  // the dust cloud only
    const glm::vec3 forward(std::sin(boss.heading), 0.0f, std::cos(boss.heading));
    const glm::vec3 impact = boss.position + 1.8f * forward;
    playSound(Sfx::abom_slam, impact, 1.0f, 0.05f);
    view.cameraShake = std::max(view.cameraShake, 1.0f);
    for (int i = 0; i < 40; ++i) {
        const glm::vec3 at = impact + glm::vec3(rngRange(random, -1.5f, 1.5f), 0.1f, rngRange(random, -1.5f, 1.5f));
        const glm::vec3 velocity = glm::vec3(0.0f, rngRange(random, 1.0f, 4.0f), 0.0f) + 3.0f * randomUnitVector(random);
        particles.spawnParticle(at, velocity, glm::vec3(0.45f, 0.4f, 0.33f), rngRange(random, 0.05f, 0.14f), false, -0.1f,
                                false, rngRange(random, 0.8f, 1.6f));
    }
    const glm::vec3 target = playerPosition();
    glm::vec3 away(target.x - impact.x, 0.0f, target.z - impact.z);
    const float reach = glm::length(away);
    const float damage = abominationSlamDamage(reach);
    if (damage > 0.0f && !player.dead) {
        // The throw points away from the impact, while the damage direction runs from the boss to
        // the player. Both fall back on the boss's facing when the points nearly coincide.
        away = reach > 0.01f ? away / reach : forward;
        glm::vec3 fromBoss(target.x - boss.position.x, 0.0f, target.z - boss.position.z);
        fromBoss = glm::length(fromBoss) > 0.01f ? glm::normalize(fromBoss) : forward;
        damagePlayer(damage, fromBoss, boss.position + glm::vec3(0.0f, kAbominationBodyHeight, 0.0f), true);
        const glm::vec3 thrown = 9.0f * away + glm::vec3(0.0f, 5.0f, 0.0f);
        player.velocity = thrown;
        if (player.character) player.character->setLinearVelocity(thrown);
        boss.slamHits += 1;
    }
    particles.pushDebris(impact, 5.0f, 5.0f);
    for (const PersonPtr& person : people.list) {
        if (!person || person->removed || person->dead || !person->hasAnyPart()) continue;
        if (glm::distance(person->bodyPosition(*this), impact) < 4.0f) person->addStun(*this, 2.0f);
    }
}

// Needs a valid body, which updateAbomination has checked. Setting dying sends later steps to the
// death timer, so score, feed entry and kill counts are given once.
void World::killAbomination() {
    Abomination& boss = abomination;
    VoxelObject* body = boss.body;
    uint64_t& random = rng();
    boss.dying = true;
    boss.deathTime = 0.0f;
    physics.setMotionType(body->body, Motion::Dynamic);
    // This is the body's own side axis, so the corpse topples forward whichever way it faces.
    physics.setAngularVelocity(body->body, glm::vec3(1.2f * std::cos(boss.heading), 0.0f, -1.2f * std::sin(boss.heading)));
    body->disposable = true;
    const glm::vec3 centre = physics.bodyPosition(body->body);
    particles.spawnBlood(centre, glm::vec3(0.0f, 1.0f, 0.0f), 120, 1.5f, 2.0f, 8.0f);
    for (int i = 0; i < 30; ++i) {
        const glm::vec3 at = centre + 0.8f * randomUnitVector(random);
        const glm::vec3 velocity = glm::vec3(0.0f, 4.0f, 0.0f) + rngRange(random, 3.0f, 9.0f) * randomUnitVector(random);
        particles.spawnDebris(at, velocity, glm::vec3(0.55f, 0.08f, 0.08f) * rngRange(random, 0.7f, 1.2f),
                              rngRange(random, 0.04f, 0.09f), true);
    }
    playSound(Sfx::abom_roar, centre, 1.0f, 0.2f);
    if (options.announcerOn) showMessage("ABOMINACION ABATIDA", glm::vec3(0.8f, 1.0f, 0.3f), 1.3f);
    // The big-kill highlight.
    view.hitMarker = 1.0f;
    view.hitMarkerKill = true;
    if (audio) audio->play(Sfx::kill_marker, std::nullopt, 0.6f, 0.05f, 1.0f);
    addStylePoints(500.0f);
    addKillFeed(weapons.damageSource >= 0 ? weapons.damageSource : weapons.weaponId, "Abominacion", "ABATIDA");
    addStat("abominaciones", nullptr);
    undead.bossKills += 1;
    undead.bossKillTime = time.clock;
    kills.lastKillTime = time.clock;
    kills.killsThisLife += 1;
    // Paid in wave games, with 15 % more for each style rank: rank 4 gives 1.6 times 3000, or
    // 4800.
    if (waveStatusOrNull() != nullptr) addWaveScore(int((0.15f * float(styleRank()) + 1.0f) * 3000.0f));
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------
void World::drawAbomination(Renderer& renderer) {
    RenderWalkState& walk = renderWalk;
    std::vector<ModelInstance>& limbs = walk.bossLimbs;
    limbs.clear();
    const Abomination& boss = abomination;
    if (!boss.active || boss.body == nullptr || boss.body->destroyed) return;
    const glm::mat4 base = physics.bodyTransform(boss.body->body);
    // Returns the joint without the box's size, so that a claw can follow the arm's swing without
    // being stretched.
    auto limb = [&](const glm::mat4& parent, const glm::vec3& offset, float angle, const glm::vec3& size, float length,
                    const glm::vec3& colour) {
        const glm::mat4 joint = abominationLimbJoint(parent, offset, angle);
        limbs.push_back({abominationLimbBox(joint, size, length), glm::vec4(colour, 1.0f)});
        return joint;
    };
    for (int side = -1; side <= 1; side += 2) {
        const float s = float(side);
        if (!boss.dying) {
            const float swing = std::sin(boss.walkPhase + (side < 0 ? kPi : 0.0f)) * 0.45f;
            limb(base, glm::vec3(0.55f * s, -1.21f, 0.0f), swing, glm::vec3(0.5f, 1.3f, 0.55f), 1.1f, kSkin);
        }
        float swing;
        const float t = boss.slamTime;
        // The raise ends at -2.6 when t is 0.7 and the downswing starts from that same value, so
        // the arms do not jump. They reach 0.8 an eighth of a second later.
        if (t >= 0.0f)
            swing = t < 0.7f ? -2.6f * t / 0.7f : std::min(1.0f, 8.0f * (t - 0.7f)) * 3.4f - 2.6f;
        else
            swing = 0.35f * std::sin(boss.walkPhase + (side < 0 ? 0.0f : kPi)) + 0.15f;
        const glm::mat4 arm = limb(base, glm::vec3(1.15f * s, 0.6f, 0.2f), swing, glm::vec3(0.42f, 1.7f, 0.42f), 1.7f,
                                   side < 0 ? kFlesh : kSkin);
        const glm::mat4 claw = glm::translate(arm, glm::vec3(0.0f, -1.8f, 0.05f));
        limbs.push_back({glm::scale(claw, glm::vec3(0.6f, 0.45f, 0.6f)), glm::vec4(kSkin, 1.0f)});
    }
    if (walk.bossSet.vao == 0 || limbs.empty()) return;
    walk.bossSet.setInstances(limbs.data(), int32_t(limbs.size()));
    renderer.drawInstanced(walk.bossSet);
}
