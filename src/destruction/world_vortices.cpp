// The two vortices of the fixed sub-step: black holes, which swirl everything
// into themselves, shred whoever comes within 1.2 m and collapse in a blast
// after 5 s; and the tornado, which wanders toward the player for 55 s, throws
// loose things about and tears wood, leaves, charcoal and glass out of the map.
#include <algorithm>
#include <cmath>

#include "audio/Audio.h"
#include "destruction/Disasters.h"
#include "player/PlayerRules.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

// Ages the black holes and the tornado by dt and lets them act on the world around them. Each
// vortex is a velocity field, blackHolePull or tornadoWind, given both to steerObjects for bodies
// and to particles.steerDebris for debris, while people are stunned by distance instead. The
// player is pushed through scenario.disasterWind, which the tornado assigns and the black holes
// add to, so in a step with both the tornado must be updated first or it wipes out their share.
// Damage to the world runs on slower timers inside the same updates, once strength is above 0.5.
float u() { return rngFloat(rng()); }

// Bends the velocity of every free dynamic object (the gunship's body aside)
// toward the field at its position, by min(rate x dt, 1) with the vehicles' own
// rate, waking it and giving it a random spin; the number of objects pushed.
template <typename Field>
int steerObjects(World& world, float dt, float vehicleRate, float otherRate, float spin, const Field& field) {
    int pushed = 0;
    for (const VoxelObjectPtr& o : world.objects) {
        // The dynamic check comes before any physics call, so a null, destroyed or static object
        // is never asked for its position or velocity.
        if (!o || o->destroyed || o->isStatic || o->gunshipBody || !world.isDynamicBody(o->body)) continue;
        const glm::vec3 v = field(world.physics.bodyPosition(o->body));
        // Compares squared speed: below 0.1 m/s (0.1 squared is 0.01) the field counts as absent
        // and the body is neither woken nor spun.
        if (glm::dot(v, v) < 0.01f) continue;
        const float rate = o->vehicleBody ? vehicleRate : otherRate;
        const glm::vec3 current = world.physics.linearVelocity(o->body);
        // Closes part of the gap to the field's velocity. With rate 3 and dt 1/60 that is 5% per
        // step; the cap at 1 lands exactly on v when dt is long, instead of overshooting it.
        world.physics.setLinearVelocity(o->body, current + (v - current) * std::min(rate * dt, 1.0f));
        world.physics.addAngularImpulse(o->body, randomUnitVector() * spin);
        world.physics.activate(o->body);
        ++pushed;
    }
    return pushed;
}

}  // namespace

// ---------------------------------------------------------------------------
// Black holes
// ---------------------------------------------------------------------------
void World::spawnBlackHole(const glm::vec3& point) {
    auto& holes = disasters.blackHoles;
    // The centre sits 1.2 m above the given point. Both zeros matter: the hole starts at age zero,
    // and its shred timer is already due when strength first passes 0.5.
    holes.push_back(BlackHole{point + glm::vec3(0.0f, 1.2f, 0.0f), 0.0f, 0.0f});
    // New holes go to the back, so the front one is the oldest. It is dropped here without its
    // closing blast.
    if (int(holes.size()) > kMaxBlackHoles) holes.erase(holes.begin());
    showMessage("SINGULARIDAD", glm::vec3(0.75f, 0.4f, 1.0f), 0.8f);
    disasters.blackHolesSpawned += 1;
}

void World::updateBlackHoles(float dt) {
    auto& holes = disasters.blackHoles;
    const glm::vec3 player = playerPosition();
    // Stays huge when there are no holes, which makes the loop's volume below clamp to 0.
    float nearest = 1e9f;
    // The index moves on only when a hole survives. After an erase the next hole has slid into
    // slot i, so advancing there would skip its update for this step.
    for (size_t i = 0; i < holes.size();) {
        BlackHole& hole = holes[i];
        hole.age += dt;
        const float s = blackHoleStrength(hole.age);
        // A copy, because the effects and both field lambdas use the centre by value and must not
        // depend on the vector's storage.
        const glm::vec3 c = hole.position;
        nearest = std::min(nearest, glm::distance(player, c));
        if (hole.age >= kBlackHoleLife) {
            // The blast's damage is booked under source 100, the number shredNearBlackHole also
            // uses. The old value goes back afterwards, or later damage would be credited to the
            // hole.
            const int source = weapons.damageSource;
            weapons.damageSource = 100;
            explode(c, 2.2f, false, 1.0f);
            weapons.damageSource = source;
            particles.pushDebris(c, 9.0f, 14.0f);
            for (int n = 0; n < 40; ++n) {
                const glm::vec3 velocity = randomUnitVector() * (4.0f + 8.0f * u());
                const float size = 0.02f + 0.03f * u();
                particles.spawnParticle(c, velocity, glm::vec3(0.7f, 0.35f, 1.0f), size, false, 0.0f, true,
                                        0.3f + 0.4f * u());
            }
            addLight(c, glm::vec3(7.0f, 4.0f, 10.0f), 14.0f, 0.3f);
            if (audio) audio->play(Sfx::blackhole_end, c, 1.0f, 0.05f, 1.0f);
            view.cameraShake = std::max(view.cameraShake, 0.8f);
            holes.erase(holes.begin() + std::ptrdiff_t(i));
            continue;
        }

        // Vehicles follow the pull at a third of the rate of other objects, and the random spin
        // grows with the hole's strength.
        steerObjects(*this, dt, 1.0f, 3.0f, 1.5f * s, [c, s](const glm::vec3& at) { return blackHolePull(c, at, s); });
        particles.steerDebris(c, kBlackHoleReach, dt,
                              [c, s](const glm::vec3& at) { return blackHolePull(c, at, s); });
        for (const PersonPtr& person : people.list) {
            if (!person || person->dead || !person->hasAnyPart()) continue;
            if (glm::distance(person->position, c) <= 7.7f) person->addStun(*this, 2.0f);
        }
        startleAnimals(c, 7.7f, 2.0f, false, 0.0f, 2.0f);

        // The timer keeps falling while the hole is weak, so the first shred comes as soon as
        // strength exceeds 0.5. After that it repeats about four times a second.
        hole.shredTimer -= dt;
        if (hole.shredTimer <= 0.0f && s > 0.5f) {
            hole.shredTimer = 0.25f;
            shredNearBlackHole(c);
        }
        // Added, so the pulls of several holes combine. It is sampled 0.9 m above the player's
        // position.
        scenario.disasterWind += blackHolePull(c, player + glm::vec3(0.0f, 0.9f, 0.0f), s) * 0.45f;
        for (int n = 0; n < 4; ++n) {
            const glm::vec3 at = c + randomUnitVector() * (3.0f + 5.8f * u());
            const float size = 0.01f + 0.015f * u();
            // Uses full strength, not s, so the motes stream inward at the same speed while the
            // hole is still weak.
            particles.spawnParticle(at, blackHolePull(c, at, 1.0f) * 0.8f, glm::vec3(0.55f, 0.25f, 0.9f), size, false,
                                    0.0f, true, 0.3f + 0.3f * u());
        }
        effects.frameLights.push_back(PointLight{c, glm::vec3(1.8f * s, 0.9f * s, 3.0f * s), 8.0f});
        ++i;
    }
    // One loop serves all the holes, its volume set by the nearest: 1 - 9/45 = 0.8 at 9 m, and
    // silence from 45 m on.
    if (audio) audio->setLoop(Sfx::blackhole, !holes.empty(), std::clamp(1.0f - nearest / 45.0f, 0.0f, 1.0f), 1.0f);
}

void World::shredNearBlackHole(const glm::vec3& centre) {
    const int source = weapons.damageSource;
    weapons.damageSource = 100;
    // A copy of the table row, so the changed crater, penetration and impulse last for this call
    // and the weapon itself keeps its values.
    WeaponStats row = weaponTable[1];
    row.crater = 2.0f;
    row.penetration = 6.0f;
    row.impulse = 2.0f;
    // A shot may end a person and grow the list: walk by index over a fixed count.
    const size_t count = people.list.size();
    for (size_t i = 0; i < count && i < people.list.size(); ++i) {
        Person* person = people.list[i].get();
        // The dead are not skipped here, unlike in the stun loop, so corpses are shredded too.
        if (!person || !person->hasAnyPart()) continue;
        for (int part = 0; part < kPersonParts; ++part) {
            VoxelObject* o = person->parts[size_t(part)];
            if (o == nullptr || o->destroyed) continue;
            const glm::vec3 at = physics.bodyPosition(o->body);
            if (glm::distance(at, centre) > 1.2f) continue;
            const glm::vec3 n = glm::normalize(randomUnitVector() + glm::vec3(0.0001f));
            int budget = 10;
            // The ray starts 0.4 m short of the part's position and heads straight for it along a
            // random direction.
            traceShot(at - 0.4f * n, n, at, row, &budget, nullptr, 0.0f, 0.8f);
            particles.spawnBlood(at, randomUnitVector(), 8, 1.0f, 0.5f, 2.0f, person->customBloodColor());
            // One part per person and call, so a body near the centre comes apart over several
            // shreds.
            break;
        }
    }
    weapons.damageSource = source;
}

// ---------------------------------------------------------------------------
// Tornado
// ---------------------------------------------------------------------------
bool World::startTornado() {
    Tornado& t = disasters.tornado;
    if (t.active || scenario.menuScene) return false;
    const glm::vec3 p = playerPosition();
    const float half = scenario.halfMapSize;
    const float a = u() * 6.2831f;
    // Starts up to 35 m from the player, less on small maps: with a half size of 40 the reach is
    // min(34, 35) = 34 m.
    const float reach = std::min(half - 6.0f, 35.0f);
    // Ordered with min and max because std::clamp needs lo <= hi. A half size of 4 gives 2 and -2,
    // which would otherwise be reversed.
    const float lo = std::min(6.0f - half, half - 6.0f), hi = std::max(6.0f - half, half - 6.0f);
    // Clears age, timers and push count left by an earlier tornado, so it must come before the
    // fields set below.
    t = Tornado{};
    t.position.x = std::clamp(p.x + std::cos(a) * reach, lo, hi);
    t.position.z = std::clamp(p.z + std::sin(a) * reach, lo, hi);
    t.position.y = terrain.heightAt(t.position.x, t.position.z);
    // Angle 0 points along +z, the convention the sin/cos movement in updateTornado relies on.
    t.heading = std::atan2(p.x - t.position.x, p.z - t.position.z);
    t.timeLeft = kTornadoLife;
    t.active = true;
    showMessage("¡TORNADO!", glm::vec3(0.8f, 0.8f, 0.75f), 1.3f);
    announce("tornado", true);
    return true;
}

void World::updateTornado(float dt) {
    Tornado& t = disasters.tornado;
    if (!t.active) return;
    t.age += dt;
    t.timeLeft -= dt;
    t.strength = tornadoStrength(t.age, t.timeLeft);
    const float k = t.strength;
    // The end is handled before any wind or tearing. A player who is still alive earns the
    // statistic, then the whole state is reset, which also clears the active flag.
    if (t.timeLeft <= 0.0f) {
        if (!player.dead) addStat("catastrofes", nullptr);
        t = Tornado{};
        if (audio) audio->setLoop(Sfx::tornado, false, 1.0f, 1.0f);
        return;
    }
    const glm::vec3 p = playerPosition();
    const float delta = wrapAngle(std::atan2(p.x - t.position.x, p.z - t.position.z) - t.heading);
    // The random part turns by up to 0.8 rad/s. The pull toward the player is at most about 0.15 x
    // 3.14 = 0.47 rad/s, so the path drifts that way without homing in.
    t.heading += ((2.0f * u() - 1.0f) * 0.8f + 0.15f * delta) * dt;
    t.position.x += std::sin(t.heading) * 3.2f * dt;
    t.position.z += std::cos(t.heading) * 3.2f * dt;
    const float edge = scenario.halfMapSize - 4.0f;
    // Within 4 m of the border the funnel is held in place while its heading turns one full circle
    // per second, until it points back inside.
    if (std::abs(t.position.x) > edge || std::abs(t.position.z) > edge) {
        t.heading += 6.28318f * dt;
        t.position.x = std::clamp(t.position.x, -edge, edge);
        t.position.z = std::clamp(t.position.z, -edge, edge);
    }
    // Eases toward the ground height, closing a thirtieth of the gap per 1/60 s step, so the
    // funnel does not jump at walls and ledges.
    t.position.y += std::min(2.0f * dt, 1.0f) * (terrain.heightAt(t.position.x, t.position.z) - t.position.y);
    t.spin += 4.0f * dt;
    const glm::vec3 base = t.position;

    t.pushes += steerObjects(*this, dt, 0.8f, 2.2f, 2.0f * k,
                             [base, k](const glm::vec3& at) { return tornadoWind(base, at, k); });
    particles.steerDebris(base, kTornadoReach, dt, [base, k](const glm::vec3& at) { return tornadoWind(base, at, k); });

    const float knockReach = 11.7f * k;
    for (const PersonPtr& person : people.list) {
        if (!person || person->dead || !person->hasAnyPart()) continue;
        // Someone who is down is measured at the body, which the wind may have carried away from
        // the stored position.
        const glm::vec3 at = person->isStanding() ? person->position : person->bodyPosition(*this);
        const float dx = at.x - base.x, dz = at.z - base.z;
        // The reach is a cylinder: distance is horizontal, with a limit on height above the base
        // but none below it.
        if (std::sqrt(dx * dx + dz * dz) < knockReach && at.y < base.y + kTornadoTop) person->addStun(*this, 4.0f);
    }
    startleAnimals(base, knockReach, 4.0f, true, base.y + kTornadoTop, 4.0f);

    scenario.disasterWind = tornadoWind(base, p + glm::vec3(0.0f, 0.9f, 0.0f), k) * 0.85f;

    t.shredTimer += dt;
    // At 1/60 s steps the timer passes 0.12 on the eighth, so terrain is torn about 7.5 times a
    // second.
    if (t.shredTimer > 0.12f && k > 0.5f) {
        t.shredTimer = 0.0f;
        tearTerrainInTornado();
    }

    for (int n = 0; n < 6; ++n) {
        const float a = u() * 6.2831f;
        // The dust ring widens with strength: 1 to 6 m at full strength, 0.7 to 4.2 m at half.
        const float r = (1.0f + 5.0f * u()) * (0.4f + 0.6f * k);
        const float lift = u();
        const glm::vec3 at(base.x + std::cos(a) * r, base.y + lift, base.z + std::sin(a) * r);
        const glm::vec3 colour = (0.8f + 0.3f * u()) * glm::vec3(0.45f, 0.4f, 0.33f);
        const float size = 0.08f + 0.12f * u();
        particles.spawnParticle(at, tornadoWind(base, at, k) * 0.6f, colour, size, false, -0.1f, false, 1.0f + u());
    }

    const float d = glm::distance(p, base);
    if (audio) audio->setLoop(Sfx::tornado, true, std::clamp(1.0f - d / 90.0f, 0.0f, 1.0f) * k, 1.0f);
    // The shake is full within about 6.7 m of the base and gone at about 26.7 m. The max keeps a
    // stronger shake from another cause.
    view.cameraShake = std::max(view.cameraShake, std::clamp(0.4f - 0.015f * d, 0.0f, 0.3f) * k);
}

int World::tearTerrainInTornado() {
    const Tornado& t = disasters.tornado;
    VoxelList removed;
    for (int n = 0; n < 14; ++n) {
        // Drawn in separate statements because C++ leaves the evaluation order of constructor
        // arguments open. Reordering these lines changes which random number each axis gets.
        const float oz = 6.0f * u() - 3.0f;
        const float oy = 9.0f * u();
        const float ox = 6.0f * u() - 3.0f;
        const glm::vec3 point(t.position.x + ox, t.position.y + oy, t.position.z + oz);
        const glm::ivec3 cell = terrain.worldToCell(point);
        if (!terrain.isCellValid(cell.x, cell.y, cell.z)) continue;
        // Streamed terrain may lack this column, so loading is checked before the cell is read.
        if (terrain.streamed && !terrain.isChunkColumnLoaded(cell.x, cell.z)) continue;
        const uint8_t material = terrain.cellAt(cell.x, cell.y, cell.z);
        if (!tornadoTears(material)) continue;
        // The colour is read while the voxel is still there, for the debris that replaces it.
        const glm::vec3 colour = terrain.voxelColor(cell, material);
        if (!terrain.removeVoxel(cell)) continue;
        removed.push_back(cell);
        particles.spawnDebris(terrain.voxelCenter(cell), tornadoWind(t.position, point, t.strength) + randomUnitVector(),
                              colour, 0.06f, false);
    }
    // Loose pieces are looked for once for the whole batch, after the last removal, instead of
    // after each voxel.
    if (!removed.empty()) releaseLooseTerrain(removed, false);
    return int(removed.size());
}

namespace {

// The people (with a body part) whose body lies within 11 m of the funnel's
// axis: their number, how many are down, and the greatest height above the base.
void countAroundTornado(const World& world, bool livingOnly, int& count, int& down, float& greatestLift) {
    // Zeroed before the early return, so callers get zeros when no tornado is active.
    count = 0;
    down = 0;
    greatestLift = 0.0f;
    if (!world.disasters.tornado.active) return;
    const glm::vec3 base = world.disasters.tornado.position;
    for (const PersonPtr& person : world.people.list) {
        if (!person || !person->hasAnyPart()) continue;
        if (livingOnly && (person->removed || !person->isAlive())) continue;
        const glm::vec3 at = person->bodyPosition(world);
        const float dx = at.x - base.x, dz = at.z - base.z;
        if (std::sqrt(dx * dx + dz * dz) > 11.0f) continue;
        count += 1;
        if (!person->isStanding()) down += 1;
        // Starts from 0, so people below the base never make the lift negative.
        greatestLift = std::max(greatestLift, at.y - base.y);
    }
}

}  // namespace

// Counts the dead as well, as long as a body part is left.
void World::tornadoVictims(int& count, int& down, float& greatestLift) const {
    countAroundTornado(*this, false, count, down, greatestLift);
}

// Leaves out the dead and those marked as removed, unlike tornadoVictims.
void World::peopleNearTornado(int& near, int& ragdolled, float& highest) const {
    countAroundTornado(*this, true, near, ragdolled, highest);
}
