// The drone mission's set-up and flight: the compounds turned hostile or left to
// civilians, the drone's circle and camera, the aim under the mouse, the three
// weapons, their shots in flight and what each does where it lands. The enemy's
// answer, the radio, the head count and the end are in drone_mission_threats.cpp;
// what the mission draws is in drone_mission_view.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "audio/Audio.h"
#include "modes/DroneMissionRules.h"
#include "terrain/MapBuild.h"
#include "voxel/FxRandom.h"
#include "voxel/PropModels.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr float kTwoPi = 6.2832f;
constexpr float kOrbitRadius = 72.0f;
constexpr float kOrbitHeight = 74.0f;
constexpr float kOrbitSpeed = 0.045f;  // rad/s: a circle in about 140 s
// Bounds the aim to a square around the origin, on each axis apart. The drone's circle of 72 m
// passes over the square's corners, so the aim can lie straight below the drone.
constexpr float kAimLimit = 58.0f;
constexpr float kAimRayLength = 400.0f;
constexpr uint32_t kAimLayers = 0b11u;  // static and moving bodies

// Start load and feel of one weapon: rounds carried, seconds between shots, camera shake added per
// shot, then the sound, its variation and the key handed to droneRadio.
struct WeaponRow {
    int ammo;
    float cooldown;
    float shake;
    Sfx sound;
    float jitter;
    const char* radio;
};
// The row's index is the weapon number used for `ammo`, `cooldown`, `shotsFired` and
// `DroneProjectile::weapon`, so the order is fixed. Cooldowns carry no remainder from shot to
// shot: at 60 frames a second the cannon's 0.085 s takes six frames, ten shots a second.
constexpr WeaponRow kWeapons[3] = {
    {320, 0.085f, 0.1f, Sfx::drone_cannon, 0.06f, ""},
    {8, 2.0f, 0.45f, Sfx::drone_missile, 0.04f, "rifle"},
    {2, 6.0f, 0.3f, Sfx::drone_bomb, 0.03f, "bomb"},
};

}  // namespace

// ---------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------
bool World::isDroneMissionActive() const { return droneMission.active; }

// Everything returns to its defaults except the time until which the radio is busy.
// startDroneMission clears the record itself and does not keep that time.
void World::resetDroneMission() {
    const float radioBusy = droneMission.radioBusyUntil;
    droneMission = DroneMission{};
    droneMission.radioBusyUntil = radioBusy;
}

// Starts the mission, or with `start` false only ends it. Both ways first clear the record and
// silence the drone's loop, which updateDroneOrbit turns on again.
void World::startDroneMission(bool start, int level) {
    DroneMission& m = droneMission;
    m = DroneMission{};
    if (audio) audio->setLoop(Sfx::drone_loop, false, 1.0f, 1.0f);
    if (!start) {
        if (god.godMode) setGodMode(false);
        return;
    }
    // The mission runs in god mode with its own camera; nothing of the god tools is left over.
    resetGodTools();
    god.godMode = true;

    // A reference to the generator's state, advanced in place by each draw below: adding, dropping
    // or reordering a draw changes the later choices of the set-up.
    uint64_t& random = rng();
    m.active = true;
    m.ammo = {kWeapons[0].ammo, kWeapons[1].ammo, kWeapons[2].ammo};
    m.orbitAngle = rngFloat(random) * 6.28f;

    // Stays empty when the statistic was never written, so startLevel can tell "no best yet" from
    // a stored value.
    std::optional<float> best;
    if (feedback.stats.has("dron_nivel")) best = float(feedback.stats.get("dron_nivel"));
    m.level = drone_rules::startLevel(level, best);
    m.timeOfDay = drone_rules::timeOfDay(m.level);
    environment().hour = drone_rules::hour(m.level);
    environment().daySpeed = 0.0f;
    m.thermalMode = 0;
    m.fuel = drone_rules::fuel(m.level);

    // Which compounds hold hostile cells.
    const std::vector<VillageCompound>& compounds = terrain.compounds;
    const int n = int(compounds.size());
    const int hostileCompounds = drone_rules::hostileCompounds(m.level, n);
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // Shuffles the compound indices; the first `hostileCompounds` of them become hostile. With
    // five compounds, two hostile and the order 3, 0, 4, 1, 2, compounds 3 and 0 hold the enemy.
    for (int i = n - 1; i >= 1; --i) std::swap(order[size_t(i)], order[size_t(rngMod(random, uint32_t(i + 1)))]);

    // Whoever is already on the map counts as a civilian.
    for (const PersonPtr& person : people.list)
        if (person && !person->removed && person->isAlive() && !person->isZombie) m.civilians.emplace_back(person.get());

    // Looks for the ground from 1 m above the spot, so a floor slightly higher than the spot is
    // still found, and leaves 5 cm of clearance.
    auto standing = [&](const glm::vec3& p) {
        return glm::vec3(p.x, terrain.groundBelow(glm::vec3(p.x, p.y + 1.0f, p.z)) + 0.05f, p.z);
    };
    // Must follow the pass above, which takes everyone alive for a civilian: run earlier, the
    // hostiles spawned here would land in both lists.
    for (int k = 0; k < n; ++k) {
        const VillageCompound& c = compounds[size_t(order[size_t(k)])];
        const uint64_t r = rngStep(random);
        const std::vector<glm::vec3>& spots = c.courtyardSpots;
        if (k < hostileCompounds) {
            // Three to six people, from two bits of the draw, but no more than there are spots:
            // bits of 2 ask for five, and a courtyard with four spots gets four.
            const size_t count = std::min(size_t(3 + ((r >> 16) & 3u)), spots.size());
            for (size_t i = 0; i < count; ++i)
                if (Person* p = spawnPerson(false, standing(spots[i]), false, 0, 2)) m.hostiles.emplace_back(p);
            // In three of five hostile compounds one more person stands within 1 m, on each axis,
            // of the first house's point.
            if (!c.houses.empty() && rngFloat(random) < 0.6f) {
                const glm::vec3 b = c.houses.front().point;
                const float dx = rngRange(random, -1.0f, 1.0f);
                const float dz = rngRange(random, -1.0f, 1.0f);
                if (Person* p = spawnPerson(false, glm::vec3(b.x + dx, b.y + 0.1f, b.z + dz), false, 0, 2))
                    m.hostiles.emplace_back(p);
            }
            // Barrels take the last two spots while people fill the list from its front; with
            // eight spots even six people leave both free. The size test keeps the unsigned
            // subtraction from wrapping.
            for (size_t back = 1; back <= 2 && back <= spots.size(); ++back)
                if (rngFloat(random) < 0.7f) placeBarrel(spots[spots.size() - back]);
            if (rngFloat(random) < 0.5f) spawnJeep(c.gate, rngFloat(random) * 6.28f, -1);
        } else {
            // Two to four civilians, again limited by the spots.
            const size_t count = std::min(size_t(2 + ((r >> 16) % 3u)), spots.size());
            for (size_t i = 0; i < count; ++i)
                if (Person* p = spawnPerson(false, standing(spots[i]), false, 0, -1)) m.civilians.emplace_back(p);
        }
    }
    // Counted from the lists, not from the numbers drawn, because a spawn that returns null adds
    // nobody.
    m.hostilesTotal = m.hostilesAlive = int(m.hostiles.size());
    m.civiliansTotal = int(m.civilians.size());
    m.missileInterval = drone_rules::missileInterval(m.level);
    // The first look goes 40 % of the way from the origin to the first compound in map order,
    // hostile or not. The centre is a ground pair, so its y is the world's z: (50, -30) gives the
    // aim (20, -12).
    if (n > 0) {
        m.aimX = 0.4f * compounds.front().center.x;
        m.aimZ = 0.4f * compounds.front().center.y;
    }
    m.fov = kDroneZoomFov[0];
    options.fov = m.fov;
    // A step of no time fills in the drone's position, the designated point and the range, which
    // the first frame's mouse code reads before its own orbit step. The aim and the field of view
    // must be set by now.
    updateDroneOrbit(0.0f);
    if (audio) audio->play(Sfx::radio_beep, std::nullopt, 0.9f, 0.08f, 1.0f);
    std::printf("Dron: mision %d (hora %.1f), %d hostiles en %d de %d recintos, %d civiles\n", m.level,
                double(environment().hour), m.hostilesTotal, hostileCompounds, n, m.civiliansTotal);
}

void World::placeBarrel(const glm::vec3& point) {
    VoxelObjectPtr object = makeVoxelObject();
    if (!object) return;
    buildExplosiveBarrelModel(object->model, int((rngStep(rng()) >> 16) % 10000u));
    object->explosive = true;
    const float half = float(object->model.ny) * object->model.voxelSize * 0.5f;
    // On the ground under the point, wherever the ground lies.
    const float ground = terrain.groundBelow(point + glm::vec3(0.0f, 1.0f, 0.0f));
    // Taken before the object is moved into addObject, since it reads the model. The centre sits
    // half the model's height plus 1 cm above the ground: 20 voxels of 0.05 m give 0.51 m.
    BodySpec spec = propBodySpec(object->model, glm::vec3(point.x, ground + half + 0.01f, point.z), true, 30.0f);
    addObject(std::move(object), spec);
}

// ---------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------
void World::updateDroneMission(float dt) {
    DroneMission& m = droneMission;
    if (!m.active) return;
    m.restartRequested = god.godConfirm;
    m.missionTime += dt;
    if (m.outcome != 0) {
        m.endTime += dt;
        updateDroneOrbit(dt);
        updateDroneProjectiles(dt);
        if (m.restartRequested) {
            // The new game comes first because the set-up reads the compounds and the people
            // already on the map.
            newGame(scenario.mapKind, false);
            startDroneMission(true, -1);
        }
        return;
    }
    if (!m.startCalled && m.missionTime > 1.2f) {
        m.startCalled = true;
        droneRadio("start", true);
    }
    const GodInput& in = god.input;

    // The ground under the aim follows the mouse at the same screen speed at every zoom.
    const glm::vec3 toAim = glm::vec3(m.aimX, 0.0f, m.aimZ) - m.dronePos;
    // With the aim straight below the drone the ground direction vanishes; the fixed heading in
    // the next lines avoids normalizing a zero vector.
    const glm::vec3 d = glm::length(toAim) > 1e-6f ? glm::normalize(toAim) : glm::vec3(0.0f, -1.0f, 0.0f);
    glm::vec2 h(d.x, d.z);
    h = glm::length(h) < 0.001f ? glm::vec2(0.0f, 1.0f) : glm::normalize(h);
    // Metres on the view plane for one mouse unit, taking the view as 900 units high: at 34
    // degrees and a range of 100 m the view spans about 61 m, so a unit is about 0.068 m. The
    // range is the one of the last orbit step.
    const float perUnit = std::tan(glm::radians(m.fov) * 0.5f) * 2.0f * m.range / 900.0f * options.mouseSensitivity;
    const float a = perUnit * in.lookDx;
    // The ground is seen at a slant, so a vertical movement covers more of it: looking down at 45
    // degrees it counts 1.41 times. The floor of 0.35 caps the factor at about 2.9.
    const float b = perUnit * in.lookDy / std::max(-d.y, 0.35f);
    // Turns the two movements into world axes by the heading. Facing +z, a positive `a` moves the
    // aim towards -x, the right of the view, and a positive `b` draws it back towards the drone.
    m.aimX += -h.y * a - h.x * b;
    m.aimZ += h.x * a - h.y * b;

    if (in.wheel > 0.5f) m.zoom = std::min(m.zoom + 1, 3);
    if (in.wheel < -0.5f) m.zoom = std::max(m.zoom - 1, 0);
    if (in.slot >= 0 && in.slot <= 2 && in.slot != m.weapon) {
        m.weapon = in.slot;
        if (audio) audio->play(Sfx::ui_hover, std::nullopt, 0.6f, 0.05f, 1.0f);
    }
    if (in.reloadPressed) {
        m.thermalMode = (m.thermalMode + 1) % 3;
        if (audio) audio->play(Sfx::ui_click, std::nullopt, 0.6f, 0.05f, 1.0f);
    }
    // After the aim and zoom changes and before the trigger, so that a shot goes to the point
    // designated in this frame.
    updateDroneOrbit(dt);
    // All three weapons cool down, the ones not selected too.
    for (float& c : m.cooldown) c = std::max(c - dt, 0.0f);

    const float fuelBefore = m.fuel;
    m.fuel = std::max(m.fuel - dt, 0.0f);
    // Compares both sides of the step so that the call goes out once, in the frame the fuel passes
    // 60 s.
    if (fuelBefore > 60.0f && m.fuel <= 60.0f) droneRadio("fuel", false);

    // The cannon fires while the button is held; the other two need a new press for each shot.
    const bool trigger = m.weapon == 0 ? in.primaryHeld : in.primaryPressed;
    if (trigger) {
        const size_t w = size_t(m.weapon);
        if (m.ammo[w] > 0 && m.cooldown[w] <= 0.0f) {
            droneFire(m.weapon);
        } else if (in.primaryPressed && audio) {
            // Heard on the press only, whether the weapon is empty or still cooling down.
            audio->play(Sfx::empty_click, std::nullopt, 0.7f, 0.05f, 1.0f);
        }
    }
    updateDroneProjectiles(dt);
    m.flareCooldown = std::max(m.flareCooldown - dt, 0.0f);
    // False skips the marker timers for this frame. The shots have been moved before this call, so
    // it sees the dead of this frame's impacts.
    if (!updateDroneThreats(dt)) return;
    m.hitMarkerTime = std::max(m.hitMarkerTime - dt, 0.0f);
    m.civilianHitTime = std::max(m.civilianHitTime - dt, 0.0f);
}

void World::updateDroneOrbit(float dt) {
    DroneMission& m = droneMission;
    m.orbitAngle += kOrbitSpeed * dt;
    m.dronePos = glm::vec3(kOrbitRadius * std::cos(m.orbitAngle), kOrbitHeight, kOrbitRadius * std::sin(m.orbitAngle));
    m.aimX = std::clamp(m.aimX, -kAimLimit, kAimLimit);
    m.aimZ = std::clamp(m.aimZ, -kAimLimit, kAimLimit);
    // A full shake dies away in 0.4 s.
    m.shake = std::max(m.shake - 2.5f * dt, 0.0f);
    m.damageFlash = std::max(m.damageFlash - dt, 0.0f);
    // Closes a share of the gap each frame, 15 % at 60 frames a second. The cap at 1 keeps a long
    // frame from overshooting the zoom's value.
    m.fov += (kDroneZoomFov[m.zoom] - m.fov) * std::min(9.0f * dt, 1.0f);
    options.fov = m.fov;

    // A slight sway always, a hard shake after shots, less when zoomed in.
    const float T = time.clock;
    // Squared, so small shakes nearly vanish: a shake of 1 gives 0.25, one of 0.5 only 0.0625.
    const float s = m.shake * m.shake * 0.25f;
    const float k = 6.0f * m.fov / 34.0f;
    const glm::vec3 look(m.aimX + (s * std::sin(31.0f * T) + 0.03f * std::sin(0.7f * T)) * k,
                         s * std::sin(27.0f * T + 1.3f) * k,
                         m.aimZ + (s * std::sin(23.0f * T + 2.1f) + 0.03f * std::cos(0.9f * T)) * k);
    scenario.fixedCamera = true;
    scenario.fixedEye = m.dronePos;
    scenario.fixedTarget = look;
    scenario.fixedUp = glm::vec3(0.0f, 1.0f, 0.0f);
    setGodCamera(m.dronePos, look);

    // Starts from the steady aim, not from the swaying `look`, so the shake moves the picture but
    // never the point the weapons go to.
    const glm::vec3 ground(m.aimX, 0.0f, m.aimZ);
    m.designatedPoint = ground;
    const glm::vec3 toGround = ground - m.dronePos;
    RayHit hit;
    // The first body on the line, such as a roof, becomes the designated point; without a hit it
    // stays on the plane at height 0.
    if (glm::length(toGround) > 1e-4f &&
        physics.rayCast(m.dronePos, glm::normalize(toGround), kAimRayLength, hit, BodyFilter{}, kAimLayers))
        m.designatedPoint = hit.point;
    m.range = glm::length(m.designatedPoint - m.dronePos);
    if (audio) audio->setLoop(Sfx::drone_loop, true, 0.32f, 1.0f);
}

// ---------------------------------------------------------------------------
// Weapons and shots
// ---------------------------------------------------------------------------
void World::droneFire(int w) {
    DroneMission& m = droneMission;
    if (w < 0 || w > 2) return;
    const WeaponRow& row = kWeapons[w];
    m.ammo[size_t(w)] -= 1;
    m.shotsFired[size_t(w)] += 1;
    DroneProjectile p;
    p.weapon = w;
    p.start = m.dronePos - glm::vec3(0.0f, 1.2f, 0.0f);
    p.target = m.designatedPoint;
    p.position = p.trailPoint = p.start;
    if (w == 0) {
        uint64_t& random = rng();
        const float angle = rngFloat(random) * kTwoPi;
        // The square root spreads the shells evenly over the disc instead of crowding its centre.
        // Its radius shrinks with the zoom: 1 m at 34 degrees, 0.65 m at about 10.
        const float r = std::sqrt(rngFloat(random)) * (0.5f + 0.5f * m.fov / 34.0f);
        p.target += glm::vec3(r * std::cos(angle), 0.0f, r * std::sin(angle));
        p.duration = glm::length(p.target - p.start) / 190.0f;
    } else if (w == 1) {
        // Fixed at launch, 2 s for 84 m: steering moves the target later but not the moment of
        // landing.
        p.duration = glm::length(p.target - p.start) / 42.0f;
        p.guided = true;
    } else {
        p.duration = 3.6f;
    }
    m.cooldown[size_t(w)] = row.cooldown;
    m.shake = std::min(m.shake + row.shake, 1.0f);
    if (audio) audio->play(row.sound, std::nullopt, 1.0f, row.jitter, 1.0f);
    droneRadio(row.radio, false);
    m.projectiles.push_back(p);
}

void World::updateDroneProjectiles(float dt) {
    DroneMission& m = droneMission;
    // The smoke draws from its own generator, leaving the sequence of rng(), which the weapons
    // use, untouched.
    FxRng& looks = fxRng();
    for (size_t i = 0; i < m.projectiles.size();) {
        DroneProjectile& p = m.projectiles[i];
        p.age += dt;
        if (p.guided && m.outcome == 0) {
            // Follows the aim at up to 28 m/s early in the flight, not at all at its end.
            const float step = std::min(3.0f * std::max(1.0f - p.age / p.duration, 0.0f), 1.0f) * 28.0f * dt;
            glm::vec3 d = m.designatedPoint - p.target;
            const float len = glm::length(d);
            if (len > step && len > 0.0001f) d *= step / len;
            p.target += d;
        }
        const float t = p.duration > 0.0f ? std::clamp(p.age / p.duration, 0.0f, 1.0f) : 1.0f;
        // The missile gathers speed: halfway through its time it has covered 39 % of the way. The
        // curve still ends at 1, on the target.
        const float h = p.weapon == 1 ? (0.45f * t + 0.55f) * t : t;
        glm::vec3 at = p.start + (p.target - p.start) * h;
        // Lifts the path by up to 4 m in mid-flight and by practically nothing at either end.
        if (p.weapon == 1) at.y += 4.0f * std::sin(3.14159f * t);
        // The bomb falls with the square of time while moving evenly along the ground: at half
        // time it has dropped a quarter of the height.
        if (p.weapon == 2) at.y = p.start.y + (p.target.y - p.start.y) * t * t;
        // Three puffs for each stretch of more than 1.2 m, scattered along it; a long frame makes
        // one long stretch, not more puffs.
        if (p.weapon != 0 && glm::length(at - p.trailPoint) > 1.2f) {
            for (int j = 0; j < 3; ++j) {
                const glm::vec3 where = p.trailPoint + (at - p.trailPoint) * rngFloat(looks) + randomUnitVector(looks) * 0.25f;
                const glm::vec3 velocity = randomUnitVector(looks) * 0.5f;
                const glm::vec3 colour = glm::vec3(0.78f, 0.77f, 0.75f) * (0.75f + 0.25f * rngFloat(looks));
                const float size = 0.07f + 0.09f * rngFloat(looks);
                particles.spawnParticle(where, velocity, colour, size, false, -0.03f, false, 0.9f + rngFloat(looks));
            }
            p.trailPoint = at;
        }
        p.position = at;
        if (p.age >= p.duration) {
            // Copied because `p` refers to the slot overwritten next. The shot leaves the list
            // before its impact runs, so nothing the impact sets off can find it there.
            const DroneProjectile landed = p;
            m.projectiles[i] = m.projectiles.back();
            m.projectiles.pop_back();
            droneImpact(landed);
            continue;  // the one moved into this slot is treated next
        }
        ++i;
    }
}

// Applies the weapon's damage at the target, notes the impact, wakes the enemy's defence on the
// first one, and last makes the survivors within `alert` metres react.
void World::droneImpact(const DroneProjectile& p) {
    DroneMission& m = droneMission;
    const glm::vec3 T = p.target;
    uint64_t& random = rng();
    float alert = 16.0f;
    if (p.weapon == 0) {
        // A shell kills outright anyone it lands beside, then sets off its small blast.
        for (size_t i = 0; i < people.list.size(); ++i) {
            Person* person = people.list[i].get();
            if (!person || person->removed || !person->isAlive() || !person->hasAnyPart()) continue;
            const glm::vec3 b = person->bodyPosition(*this);
            // An upright cylinder, 1.3 m around and 2.2 m up and down, so someone on a distant
            // storey is spared. Hostiles and civilians die alike.
            if (glm::length(glm::vec2(b.x - T.x, b.z - T.z)) <= 1.3f && std::abs(b.y - T.y) <= 2.2f) person->die(*this);
        }
        explode(T + glm::vec3(0.0f, 0.1f, 0.0f), 0.7f, true, 1.0f);
        m.shake = std::min(m.shake + 0.03f, 1.0f);
        // Limits the sound under steady fire: of impacts 0.1 s apart, every second one is heard.
        if (time.clock - m.lastImpactSoundTime >= 0.11f) {
            m.lastImpactSoundTime = time.clock;
            if (audio) audio->play(Sfx::drone_impact, std::nullopt, 0.75f, 0.1f, 1.0f);
        }
    } else if (p.weapon == 1) {
        explode(T + glm::vec3(0.0f, 0.3f, 0.0f), 2.3f, true, 1.0f);
        particles.spawnShockRing(T, 7.0f, 0.5f, glm::vec4(1.0f, 0.9f, 0.7f, 3.0f));
        m.shake = std::min(m.shake + 0.55f, 1.0f);
        if (audio) audio->play(Sfx::drone_boom, std::nullopt, 1.0f, 0.08f, 1.0f);
        alert = 38.0f;
    } else {
        explode(T + glm::vec3(0.0f, 0.4f, 0.0f), 4.2f, true, 1.0f);
        particles.spawnShockRing(T, 13.0f, 0.7f, glm::vec4(1.0f, 0.9f, 0.7f, 3.0f));
        // Six follow-up blasts about 60 degrees apart, 3.5 to 6.5 m out, go off one after another
        // from 0.08 s to 0.43 s later.
        for (int i = 0; i < 6; ++i) {
            const float angle = float(i) * 1.0472f + rngFloat(random) * 0.6f - 0.3f;
            const float distance = 3.5f + 3.0f * rngFloat(random);
            queueExplosion(glm::vec3(T.x + distance * std::cos(angle), T.y + 0.4f, T.z + distance * std::sin(angle)),
                           0.08f + 0.07f * float(i), 1.4f);
        }
        m.shake = 1.0f;
        if (audio) audio->play(Sfx::drone_boom, std::nullopt, 1.0f, 0.05f, 1.0f);
        alert = 60.0f;
    }
    m.lastImpactPoint = T;
    m.lastImpactTime = time.clock;
    // The first impact, not the first shot, starts the countdown to the enemy's missile: 70 to 100
    // % of the interval, so 14 to 20 s for one of 20 s.
    if (!m.engaged) {
        m.engaged = true;
        m.missileTimer = (0.7f + 0.3f * rngFloat(random)) * m.missileInterval;
    }
    // Runs after the blasts so that those already killed are passed over.
    for (size_t i = 0; i < people.list.size(); ++i) {
        Person* person = people.list[i].get();
        if (!person || person->removed || !person->isAlive()) continue;
        if (glm::length(person->position - T) > alert) continue;
        if (person->role == 2) {
            person->panicFrom(T, 9.0f + 5.0f * rngFloat(random));
        } else {
            person->alertTo(T);
        }
    }
}
