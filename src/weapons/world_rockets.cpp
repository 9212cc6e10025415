// Rockets: the RPG-7's rocket and the Javelin's missile, fired by the player or
// (the RPG) by armed people, flown as points moved by one ray per sub-step.
// A rocket is pushed out, ignites, accelerates and, for a Javelin, steers at its
// locked vehicle or the gunship (climbing and diving onto a vehicle) or at the
// crosshair. Whatever it meets (a body, the player's capsule for a person's
// rocket, the water, the gunship) or its age limit makes it burst.
//
// Vehicles are held as `Ref<Vehicle>`, so a missile never follows a new vehicle
// built at a freed address.
#include <algorithm>
#include <cmath>

#include "app/localization.h"
#include "audio/Audio.h"
#include "render/Renderer.h"
#include "voxel/PropModels.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"
#include "voxel/WeaponModels.h"
#include "weapons/RocketRules.h"
#include "world/World.h"

namespace {

// Weapon ids as the rest of the code uses them: they index the magazine and reserve counts and are
// written to weapons.damageSource when a rocket bursts.
constexpr int kRpg = 23, kJavelin = 24;
constexpr int kSprayCanId = 26;
// Only rockets fired by a person fill ignoreBodies, so this window matters to them alone. Without
// it the first ray could strike the shooter's own arm or launcher.
constexpr float kIgnoreShooterFor = 0.5f;  // s
constexpr float kTrailGap = 0.12f;         // m

// Puts a damage source in place for one scope and restores the old one on each way out, early
// returns included. It keeps a reference, so the integer must outlive it.
struct SourceScope {
    int& source;
    int saved;
    SourceScope(int& s, int id) : source(s), saved(s) { source = id; }
    ~SourceScope() { source = saved; }
};

// Appends to `out` without clearing it, so it can extend a list that already holds other bodies.
// Null parts and a missing weapon are skipped.
void addPersonBodies(const Person& person, std::vector<BodyId>& out) {
    for (const VoxelObject* part : person.parts)
        if (part != nullptr) out.push_back(part->body);
    if (person.weaponBody != nullptr) out.push_back(person.weaponBody->body);
}

// Back-blast smoke and flame at B, pushed back along `back` (unit, rearward).
void backBlast(ParticleSystem& particles, FxRng& state, const glm::vec3& B, const glm::vec3& back, int count,
               float pushMax, float greyLo, float greyHi, float lifeHi) {
    // Each step gives one smoke puff, and every third step, starting with the first, a short-lived
    // flame as well: a count of 18 makes 18 puffs and 6 flames.
    for (int i = 0; i < count; ++i) {
        const glm::vec3 at = B + 0.2f * randomUnitVector(state);
        // The random part is at most 1.8 long while the push is at least 3, so every puff still
        // moves rearward at 1.2 or more.
        const glm::vec3 velocity = 1.8f * randomUnitVector(state) + rngRange(state, 3.0f, pushMax) * back;
        const float g = rngRange(state, greyLo, greyHi);
        particles.spawnParticle(at, velocity, glm::vec3(g), rngRange(state, 0.08f, 0.17f), false, -0.15f, false,
                                rngRange(state, 1.2f, lifeHi));
        if (i % 3 == 0)
            particles.spawnParticle(B, 0.6f * velocity, glm::vec3(1.0f, 0.55f, 0.15f), rngRange(state, 0.05f, 0.09f),
                                    false, 0.0f, true, rngRange(state, 0.06f, 0.14f));
    }
}

bool gunshipAlive(const Gunship& g) { return g.active && g.state < 2; }
BodyId gunshipBody(const Gunship& g) { return g.body != nullptr ? g.body->body : kInvalidBodyId; }

}  // namespace

// The flag and body checks come before the search through the vehicle list, which is the slower
// part. They read through the pointer, so it must be null or point to an object still in memory.
bool World::vehicleAlive(const Vehicle* vehicle) const {
    if (vehicle == nullptr || vehicle->destroyed || vehicle->bodyId == kInvalidBodyId) return false;
    if (!physics.isValid(vehicle->bodyId)) return false;
    return std::any_of(vehicles.begin(), vehicles.end(), [&](const auto& v) { return v.get() == vehicle; });
}

// push_back can move the whole list, so a reference to a rocket in it must not be used after a
// launch.
void World::launchRocket(Rocket rocket) { rocketSide.rockets.push_back(std::move(rocket)); }

// The weapon in hand decides the kind of rocket. Both kinds share the back-blast and the noise;
// the RPG then hits people behind the shooter, while the Javelin takes over the current lock and
// uses it up.
void World::fireRocket(const glm::vec3& muzzle, const glm::vec3& direction) {
    RocketState& rs = rocketSide;
    Rocket rocket;
    rocket.position = muzzle;
    rocket.javelin = weapons.weaponId == kJavelin;
    const glm::vec3 eye = eyePosition();
    const glm::vec3 v = viewDirection();
    // Looking straight up or down makes the cross product zero. The tiny x offset then gives (1,
    // 0, 0) instead of a division by zero.
    const glm::vec3 r = glm::normalize(glm::cross(v, glm::vec3(0.0f, 1.0f, 0.0f)) + glm::vec3(1e-6f, 0.0f, 0.0f));
    const glm::vec3 B = eye - 0.9f * v + 0.18f * r;
    backBlast(particles, fxRng(), B, -v, rocket.javelin ? 18 : 45, rocket.javelin ? 6.0f : 12.0f, 0.55f, 0.75f, 2.8f);
    const float k = rocket.javelin ? 4.0f : 9.0f;
    addLight(B, k * glm::vec3(1.0f, 0.6f, 0.25f), rocket.javelin ? 4.0f : 7.0f, 0.12f);

    if (!rocket.javelin) {
        // The back-blast reaches living people within 5 m of the eye whose direction is within
        // about 53 degrees of straight behind (cosine 0.6). They are concussed and stunned, and
        // those nearer than 2.2 m die.
        for (const std::unique_ptr<Person>& p : people.list) {
            Person& person = *p;
            if (person.removed || person.dead || !person.hasAnyPart()) continue;
            const glm::vec3 to = person.position + glm::vec3(0.0f, 1.0f, 0.0f) - eye;
            const float d = glm::length(to);
            if (d > 5.0f || glm::dot(to / std::max(d, 0.01f), -v) < 0.6f) continue;
            notePlayerHit(&person);
            person.concussion = std::min(person.concussion + 0.8f, 1.0f);
            person.addStun(*this, 3.0f);
            if (d < 2.2f) person.die(*this);
        }
        rocket.velocity = rockets::kRpgLaunchSpeed * direction;
        if (audio) audio->play(Sfx::rpg_fire, std::nullopt, 1.0f, 0.04f, 1.0f);
        addLight(muzzle, glm::vec3(6.0f, 4.2f, 1.8f), 5.0f, 0.08f);
    } else {
        rocket.velocity = rockets::kJavelinLaunchSpeed * direction;
        const bool lockedVehicle = vehicleAlive(rs.lockVehicle.get());
        // Only a finished lock counts: at 0.9 the missile still follows the crosshair. The gunship
        // goes before a vehicle, and a locked vehicle that has died since also falls back to the
        // crosshair.
        if (rs.lockProgress >= 1.0f) {
            if (rs.lockGunship) rocket.targetGunship = true;
            else if (lockedVehicle) rocket.targetVehicle = rs.lockVehicle;
            else rocket.followsAim = true;
        } else {
            rocket.followsAim = true;
        }
        if (audio) audio->play(Sfx::javelin_launch, std::nullopt, 1.0f, 0.03f, 1.0f);
        // The lock is cleared after its target has been copied into the rocket, so the next
        // missile has to lock again from zero.
        rs.lockVehicle.reset();
        rs.lockGunship = false;
        rs.lockProgress = 0.0f;
    }
    // The RPG's flight loop starts at the muzzle. A Javelin gets its loop in updateRockets, when
    // its motor ignites.
    if (!rocket.javelin && audio) rocket.flightSound = audio->playTracked(Sfx::rocket_loop, muzzle, 0.9f, 0.05f, 1.0f, true);
    launchRocket(std::move(rocket));
    emitNoise(eye, 40.0f);
}

// Setting byPerson changes the whole flight: the rocket can strike the player's capsule, it does
// not skip the player's vehicles, and its burst goes through personRocketImpact.
void World::personFiresRocket(Person& person, const glm::vec3& muzzle, const glm::vec3& direction) {
    RocketState& rs = rocketSide;
    Rocket rocket;
    rocket.position = muzzle;
    rocket.velocity = rockets::kRpgLaunchSpeed * direction;
    rocket.byPerson = true;
    addPersonBodies(person, rocket.ignoreBodies);
    const glm::vec3 B = muzzle - 1.3f * direction;
    backBlast(particles, fxRng(), B, -direction, 30, 11.0f, 0.6f, 0.8f, 2.6f);
    addLight(B, glm::vec3(8.0f, 4.8f, 2.0f), 7.0f, 0.12f);
    playSound(Sfx::rpg_fire, muzzle, 1.0f, 0.06f);
    if (audio) rocket.flightSound = audio->playTracked(Sfx::rocket_loop, muzzle, 1.0f, 0.05f, 1.0f, true);

    // The warning, when the rocket's line passes near the player.
    const Vehicle* tank = drivenTank.get();
    // While a tank is driven, its body is the point to be warned about; otherwise it is a point 1
    // m above the player's position.
    const glm::vec3 P = tank != nullptr && tank->bodyId != kInvalidBodyId ? physics.bodyPosition(tank->bodyId)
                                                                          : playerPosition() + glm::vec3(0.0f, 1.0f, 0.0f);
    // h is how far along the line the player lies and e how far to the side, which needs a unit
    // direction. From a muzzle at the origin along +x, a player at (50, 3, 4) gives h = 50 and e =
    // 5, near enough to warn.
    const float h = glm::dot(direction, P - muzzle);
    const float e = glm::length(P - muzzle - h * direction);
    if (!playerDeadOrGodMode() && h > 0.0f && h < 160.0f && e < 7.0f) {
        // The gap limits only the message. The count below rises for each rocket that passes near,
        // even when no text is shown.
        if (time.clock - rs.rpgWarningTime > rockets::kWarningGap) {
            showMessage("¡RPG!", glm::vec3(1.0f, 0.25f, 0.15f), 1.1f);
            rs.rpgWarningTime = time.clock;
        }
        rs.personRocketsNearPlayer += 1;
    }
    rs.personRocketsFired += 1;
    launchRocket(std::move(rocket));
}

// `aim` is written only when the result is true, so a caller must not read it after a false.
bool World::hasRocketShotAtPlayerVehicle(const Person& person, const glm::vec3& from, glm::vec3& aim) const {
    const Vehicle* vehicle = drivenTank ? drivenTank.get() : drivenCar.get();
    if (vehicle == nullptr || vehicle->bodyId == kInvalidBodyId || vehicle->destroyed || playerDeadOrGodMode()) return false;
    const glm::vec3 K = physics.bodyPosition(vehicle->bodyId);
    const float d = glm::length(from - K);
    if (d > 130.0f || d < 8.0f) return false;
    IgnoreBodiesFilter filter;
    addPersonBodies(person, filter.ids);
    // The low point is tried first and the high one only if the low one is blocked, so a vehicle
    // behind a low wall can still be shot at.
    for (const float height : {0.7f, vehicle->isTank ? 1.7f : 1.3f}) {
        const glm::vec3 T = K + glm::vec3(0.0f, height, 0.0f);
        const float length = glm::length(T - from);
        if (length < 1e-4f) continue;
        RayHit hit;
        // A hit does not block the shot if it is the vehicle itself or lies in the last 2.5 m:
        // with 50 m to go, something struck at 48 m is let through.
        const bool blocked = physics.rayCast(from, (T - from) / length, length, hit, filter, RayMask::Gameplay) &&
                             hit.bodyId != vehicle->bodyId && !(hit.distance > length - 2.5f);
        if (blocked) continue;
        uint64_t& state = rng();
        // The lead takes d / 85 as the flight time in seconds and scales it by a random 0.7 to
        // 1.15. At 85 m, a vehicle doing 10 m/s is led by 7 to 11.5 m, so some shots fall short
        // and others run ahead.
        aim = T + physics.linearVelocity(vehicle->bodyId) * (d / 85.0f) * (0.7f + 0.45f * rngFloat(state));
        return true;
    }
    return false;
}

// Each rocket gets its new velocity first, then one ray along this step's path, and only then
// moves or bursts. The flight wobble and the smoke draw from separate random states, so the number
// of particles does not change where an RPG goes.
void World::updateRockets(float dt) {
    uint64_t& state = rng();  // the RPG's wobble
    FxRng& looks = fxRng();   // smoke and flame
    const int held = weapons.weaponId;
    // An empty launcher reloads by itself once the cooldown is over. The weapon id test must stay
    // first, since it keeps the id within the two slots meant here before it is used as an index.
    if ((held == kRpg || held == kJavelin) && weapons.magazine[size_t(held)] == 0 && !weapons.reloading &&
        weapons.reserve[size_t(held)] != 0 && weapons.fireCooldown <= 0.0f && !player.dead)
        startReload();
    updateJavelinLock(dt);

    const Gunship& gunship = disasters.gunship;
    std::vector<Rocket>& list = rocketSide.rockets;
    size_t i = 0;
    // The index advances only for a rocket that flies on. A burst one is replaced by the last in
    // the list, which then still has to be stepped at the same index.
    while (i < list.size()) {
        Rocket& r = list[i];
        r.age += dt;
        const float s = glm::length(r.velocity);
        // A rocket that is nearly still has no direction of its own. The fixed +z avoids dividing
        // by zero, which would spread NaN into its position.
        glm::vec3 u = s > 0.01f ? r.velocity / s : glm::vec3(0.0f, 0.0f, 1.0f);

        if (!r.ignited && r.age >= (r.javelin ? rockets::kJavelinIgnition : rockets::kRpgIgnition)) {
            r.ignited = true;
            const glm::vec3 Q = r.position - 0.5f * u;
            for (int k = 0; k < 14; ++k) {
                const float g = rngRange(looks, 0.6f, 0.8f);
                particles.spawnParticle(Q, 2.0f * randomUnitVector(looks) - rngRange(looks, 2.0f, 6.0f) * u, glm::vec3(g),
                                        rngRange(looks, 0.08f, 0.15f), false, -0.1f, false, rngRange(looks, 1.0f, 2.0f));
            }
            addLight(Q, glm::vec3(6.0f, 3.6f, 1.2f), 5.0f, 0.1f);
            if (r.javelin && audio) r.flightSound = audio->playTracked(Sfx::rocket_loop, r.position, 1.0f, 0.05f, 1.0f, true);
        }
        // Until the motor lights, the rocket only coasts and falls. Steering, thrust and the smoke
        // trail all wait for ignition.
        if (!r.ignited) {
            r.velocity.y -= 9.8f * dt;
        } else if (r.javelin) {
            // The wanted direction starts as the present one, so a missile with no usable target
            // flies straight on. That is also what happens to one from fireRocket whose locked
            // vehicle is destroyed in flight.
            glm::vec3 w = u;
            float R = 2.4f;
            // With `climb`, the aim point is raised by 0.55 of the horizontal distance, up to 55
            // m: 33 m at 60 m away, the full 55 from 100 m on. It sinks as the missile nears, and
            // inside 7 m it is the target itself, which makes the dive. The turn limit rises
            // within 30 m so the missile can still come round.
            const auto steerAt = [&](const glm::vec3& T, bool climb) {
                const float N = glm::length(glm::vec2(T.x - r.position.x, T.z - r.position.z));
                glm::vec3 aimPoint = T;
                if (climb && N > 7.0f) aimPoint.y += std::min(0.55f * N, 55.0f);
                const glm::vec3 to = aimPoint - r.position;
                if (glm::dot(to, to) > 1e-8f) w = glm::normalize(to);
                R = N < 30.0f ? 6.0f : 2.6f;
            };
            // Checked again on every step, because the vehicle may be destroyed while the missile
            // is on its way.
            if (vehicleAlive(r.targetVehicle.get())) {
                steerAt(physics.bodyPosition(r.targetVehicle->bodyId) + glm::vec3(0.0f, 0.8f, 0.0f), true);
            } else if (r.targetGunship && gunshipAlive(gunship)) {
                steerAt(gunship.position, false);
            } else if (r.followsAim && weapons.weaponId == kJavelin && !player.dead) {
                // Crosshair guidance lasts only while the player lives and keeps the Javelin in
                // hand. With nothing under the crosshair, the missile heads for a point 500 m
                // ahead of the eye.
                const glm::vec3 eye = eyePosition();
                const glm::vec3 v = viewDirection();
                RayHit hit;
                const glm::vec3 A =
                    physics.rayCast(eye + v, v, 500.0f, hit, BodyFilter{}, RayMask::Gameplay) ? hit.point : eye + 500.0f * v;
                // Closer than 2 m the missile keeps its heading, as the direction to so near a
                // point would swing wildly from step to step.
                if (glm::length(A - r.position) > 2.0f) w = glm::normalize(A - r.position);
                R = 3.0f;
            }
            u = rockets::rotateTowards(u, w, R * dt);
            // The velocity is rebuilt from the speed and the new direction, so turning costs no
            // speed.
            r.velocity = std::min(s + rockets::kJavelinThrust * dt, rockets::kJavelinTopSpeed) * u;
        } else {
            const float speed = std::min(s + rockets::kRpgThrust * dt, rockets::kRpgTopSpeed);
            // The wobble bends only the direction; normalizing keeps it from changing the speed.
            // The small drop afterwards is added on top, and so is part of the speed the next step
            // starts from.
            u = glm::normalize(u + 0.25f * dt * randomUnitVector(state));
            r.velocity = speed * u;
            r.velocity.y -= dt;
        }

        const glm::vec3 m = dt * r.velocity;
        const float L = glm::length(m);
        // The direction is taken again from the real step, since the RPG's drop has bent it. The
        // ray must cover exactly the path the rocket is about to move along.
        if (L > 0.00001f) u = m / L;
        IgnoreBodiesFilter filter;
        if (r.age < kIgnoreShooterFor) filter.ids = r.ignoreBodies;
        // A rocket of the player's ignores the player's vehicles for its whole flight, not just
        // for the first half second.
        if (!r.byPerson) ignorePlayerVehicles(filter);

        bool impact = false;
        glm::vec3 P(0.0f);
        BodyId b = kInvalidBodyId;
        RayHit hit;
        float playerDistance = 0.0f;
        glm::vec3 crossing;
        // The order decides what counts when several things lie in one step: solid bodies first,
        // then the player on foot, water, the gunship's surroundings and last the age limit. Only
        // the ray and the gunship set b; the other cases leave it invalid.
        if (L > 0.00001f && physics.rayCast(r.position, u, L, hit, filter, RayMask::Gameplay)) {
            impact = true;
            // The burst is drawn back 0.1 m along the path, so it starts in front of the struck
            // surface and not in it.
            P = hit.point - 0.1f * u;
            b = hit.bodyId;
        } else if (r.byPerson && !drivenTank && !drivenCar && !player.dead && L > 0.00001f &&
                   rayHitsPlayer(r.position, u, L, playerDistance)) {
            impact = true;
            P = r.position + playerDistance * u;
        } else if (water.segmentHit(r.position, r.position + m, crossing)) {
            impact = true;
            P = crossing;
        } else if (gunshipAlive(gunship) && glm::length(gunship.position - (r.position + m)) < 3.2f) {
            impact = true;
            P = r.position + m;
            b = gunshipBody(gunship);
        } else if (r.age > (r.javelin ? rockets::kJavelinLife : rockets::kRpgLife)) {
            impact = true;
            P = r.position;
        }

        if (!impact) {
            r.position += m;
            if (audio && r.flightSound != 0) audio->moveTracked(r.flightSound, r.position);
            if (r.ignited) {
                // Kept in locals: the particle list's stores could otherwise be
                // taken to reach the rocket and force it to be read again.
                float trail = r.trailDistance + L;
                const glm::vec3 Z = r.position - (r.javelin ? 0.6f : 0.35f) * u;
                const glm::vec3 drift = -1.5f * u;
                // Puffs are spaced by distance, not by time, and the rest is carried over. With
                // 0.05 m left over and a step of 0.30 m, puffs appear 0.23 m and 0.11 m behind Z
                // and 0.11 m remains for the next step.
                while (trail > kTrailGap) {
                    trail -= kTrailGap;
                    const glm::vec3 jitter = randomUnitVector(looks);
                    const glm::vec3 spread = randomUnitVector(looks);
                    const float g = rngRange(looks, 0.85f, 0.97f);
                    const float size = rngRange(looks, 0.11f, 0.19f);
                    const float life = rngRange(looks, 1.8f, 3.2f);
                    particles.spawnParticle(Z - trail * u + 0.06f * jitter, 0.35f * spread + drift, glm::vec3(g), size,
                                            false, -0.12f, false, life);
                }
                r.trailDistance = trail;
                for (int k = 0; k < 2; ++k) {
                    const glm::vec3 spread = randomUnitVector(looks);
                    const float push = rngRange(looks, 4.0f, 9.0f);
                    const float green = rngRange(looks, 0.5f, 0.75f);
                    const float size = rngRange(looks, 0.05f, 0.09f);
                    const float life = rngRange(looks, 0.05f, 0.1f);
                    particles.spawnParticle(Z, spread - push * u, glm::vec3(1.0f, green, 0.15f), size, false, 0.0f, true,
                                            life);
                }
            }
            ++i;
            continue;
        }
        // A copy is needed because r refers to a list slot that is overwritten next. The rocket
        // also leaves the list before its burst is handled, so whatever the burst does to the list
        // cannot disturb it.
        const Rocket spent = r;
        if (audio && spent.flightSound != 0) audio->fadeOutTracked(spent.flightSound, 0.05f);
        list[i] = std::move(list.back());
        list.pop_back();
        rocketImpact(spent, P, b);
    }
}

// The struck vehicle: the one whose body was hit, else the nearest within 3.6 m.
static World::Vehicle* struckVehicle(World& world, const glm::vec3& P, BodyId b) {
    World::Vehicle* nearest = nullptr;
    // The limit doubles as the starting best, so a vehicle has to be strictly closer than 3.6 m,
    // measured to its body's position. An exact body match returns at once, whatever the distance.
    float best = 3.6f;
    for (const std::unique_ptr<World::Vehicle>& owned : world.vehicles) {
        World::Vehicle* v = owned.get();
        if (!world.vehicleAlive(v)) continue;
        if (b != kInvalidBodyId && v->bodyId == b) return v;
        const float d = glm::length(world.physics.bodyPosition(v->bodyId) - P);
        if (d < best) {
            best = d;
            nearest = v;
        }
    }
    return nearest;
}

void World::rocketImpact(const Rocket& rocket, const glm::vec3& P, BodyId b) {
    if (rocket.byPerson) {
        personRocketImpact(P, b);
        return;
    }
    // Holds until the function returns, so the vehicle, gunship and blast damage below all happen
    // under the rocket's weapon id.
    SourceScope source(weapons.damageSource, rocket.javelin ? kJavelin : kRpg);
    if (Vehicle* vehicle = struckVehicle(*this, P, b)) {
        damageVehicle(*vehicle, rockets::rocketVehicleDamage(rocket.javelin, rocket.velocity), true);
        breakVehicleVoxels(*vehicle, P, 1.4f, true);
        view.hitMarker = 1.0f;
        if (vehicle->isTank && options.announcerOn) {
            if (vehicle->health <= 0.0f) showMessage("¡TANQUE DESTRUIDO!", glm::vec3(1.0f, 0.55f, 0.15f), 1.2f);
            else showMessage("¡BLINDAJE PERFORADO!", glm::vec3(1.0f, 0.55f, 0.15f), 0.9f);
        }
        // Health is read after the damage above. The vehicle's explosion comes in addition to the
        // rocket's own, which follows in any case.
        if (vehicle->health <= 0.0f) {
            view.hitMarkerKill = true;
            if (audio) audio->play(Sfx::kill_marker, std::nullopt, 0.6f, 0.05f, 1.0f);
            explodeVehicle(*vehicle);
        } else if (audio) {
            audio->play(Sfx::hit_marker, std::nullopt, 0.5f, 0.05f, 1.0f);
        }
    }
    // The 4 m here is wider than the 3.2 m at which updateRockets sets off a rocket near the
    // gunship, so such a burst always does damage.
    if (gunshipAlive(disasters.gunship) && glm::length(disasters.gunship.position - P) < 4.0f)
        damageGunship(rocket.javelin ? 800.0f : 380.0f);
    explode(P, rocket.javelin ? 1.9f : 1.5f, true, 1.0f);
    // The shake fades with distance and ends at 48 m: a burst 16 m away adds 0.6 - 0.2 = 0.4. It
    // adds to any shake already there, up to 1.
    view.cameraShake = std::min(view.cameraShake + std::max(0.6f - glm::length(eyePosition() - P) / 80.0f, 0.0f), 1.0f);
}

void World::personRocketImpact(const glm::vec3& P, BodyId b) {
    // Damage from a person's rocket is marked -1 and not with the id of a weapon the player holds.
    SourceScope source(weapons.damageSource, -1);
    if (Vehicle* vehicle = struckVehicle(*this, P, b)) {
        damageVehicle(*vehicle, rockets::personRocketVehicleDamage(vehicle->isTank), true);
        breakVehicleVoxels(*vehicle, P, 1.4f, true);
        if (drivenTank.refersTo(vehicle) || drivenCar.refersTo(vehicle)) {
            view.cameraShake = 1.0f;
            player.damageFlash = std::min(player.damageFlash + 0.5f, 1.0f);
            showMessage(vehicle->health <= 0.0f ? "¡TE VOLARON!" : "¡IMPACTO DE RPG!", glm::vec3(1.0f, 0.3f, 0.15f), 1.0f);
            // The driver of a struck car is hurt directly by a fixed 12, while a tank shields its
            // driver from this part.
            if (!vehicle->isTank) damagePlayer(12.0f, glm::vec3(0.0f, 1.0f, 0.0f), P, false);
        }
        if (vehicle->health <= 0.0f) explodeVehicle(*vehicle);
    }
    explode(P, 1.5f, true, 1.0f);
    if (!player.dead && !god.godMode && !drivenTank && !drivenCar) {
        const glm::vec3 M = playerPosition() + glm::vec3(0.0f, 1.0f, 0.0f);
        const float d = glm::length(P - M);
        // The splash applies only on foot and within 6 m of a point 1 m above the player's
        // position. The small upward offset keeps the direction defined when the burst is exactly
        // at that point.
        if (d < 6.0f) damagePlayer(rockets::personRocketSplash(d), glm::normalize(M - P + glm::vec3(0.0f, 0.001f, 0.0f)), P, true);
    }
    view.cameraShake = std::min(view.cameraShake + std::max(0.7f - glm::length(eyePosition() - P) / 60.0f, 0.0f), 1.0f);
}

bool World::hasClimbingJavelin() const {
    // Climbing means rising faster than 5 m/s with the motor lit, so a missile that has levelled
    // off or is diving no longer counts.
    return std::any_of(rocketSide.rockets.begin(), rocketSide.rockets.end(),
                       [](const Rocket& r) { return r.javelin && r.ignited && r.velocity.y > 5.0f; });
}

void World::drawRockets(Renderer& renderer) {
    for (const Rocket& r : rocketSide.rockets) {
        if (glm::length(r.velocity) < 0.01f) continue;
        // The mesh's +z axis points backward along the flight, so its nose must lie toward -z.
        const glm::vec3 Z = -glm::normalize(r.velocity);
        // For nearly vertical flight the up vector would be almost parallel to Z and the cross
        // product close to zero, so the x axis serves as reference instead.
        const glm::vec3 reference = std::abs(Z.y) >= 0.95f ? glm::vec3(1.0f, 0.0f, 0.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
        const glm::vec3 X = glm::normalize(glm::cross(reference, Z));
        const glm::vec3 Y = glm::cross(Z, X);
        const glm::mat4 model(glm::vec4(X, 0.0f), glm::vec4(Y, 0.0f), glm::vec4(Z, 0.0f), glm::vec4(r.position, 1.0f));
        renderer.drawMesh(r.javelin ? rocketSide.javelinMissileMesh : rocketSide.rpgRocketMesh, model);
    }
}

void World::buildRocketMeshes() {
    if (!gpuMeshes_) return;
    VoxelModel model;
    // One model and one scratch buffer serve all four meshes, so each build must be uploaded
    // before the next one overwrites it. The release first frees what an earlier call had
    // uploaded.
    const auto upload = [&](Mesh& mesh) {
        model.buildMesh(meshScratch_);
        mesh.release();
        mesh.upload(meshScratch_.vertices, meshScratch_.indices);
    };
    buildRpgLauncherModel(model, false);
    upload(rocketSide.launcherEmptyMesh);
    buildRpgWarheadModel(model);
    upload(rocketSide.rpgWarheadMesh);
    buildRpgRocketModel(model);
    upload(rocketSide.rpgRocketMesh);
    buildJavelinMissileModel(model);
    upload(rocketSide.javelinMissileMesh);
}

// The launcher in the hand: without its rocket while the magazine is empty,
// until the reload has pushed the new one in (past 0.7 of its time). The
// spray can is drawn in its current colour.
const Mesh* World::heldToolMesh() const {
    const int id = weapons.weaponId;
    if (id == kSprayCanId) return &spray.canMesh;
    if (id != kRpg || weapons.magazine[size_t(kRpg)] > 0) return nullptr;
    // With a reload of 3 s, the empty launcher is returned for the first 2.1 s and null after
    // that.
    if (weapons.reloading && weapons.reloadTime > 0.7f * reloadDuration()) return nullptr;
    return &rocketSide.launcherEmptyMesh;
}

// Rockets vanish here without bursting. Their sounds are faded first, because the handles are lost
// with the list.
void World::clearRockets() {
    RocketState& rs = rocketSide;
    for (const Rocket& r : rs.rockets)
        if (audio && r.flightSound != 0) audio->fadeOutTracked(r.flightSound, 0.05f);
    rs.rockets.clear();
    rs.lockVehicle.reset();
    rs.lockGunship = false;
    rs.lockProgress = 0.0f;
    if (rs.lockToneOn && audio) audio->setLoop(Sfx::javelin_lock, false, 1.0f, 1.0f);
    rs.lockToneOn = false;
}
