// Fish schools around the viewer and marine snow (ocean/SeaLife.h).
//
// Schools are spawned ahead of the view, wander toward the viewer when they
// fall behind, and flee upward and away from the monster (or, when the deep
// goes quiet, from below the viewer); a fleeing school never calms down and is
// dropped after 3.5 s. Every random choice is one `rng()` draw, in a fixed order.
#include "ocean/SeaLife.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include <glm/geometric.hpp>

#include "aircraft/Boats.h"
#include "ocean/Leviathan.h"
#include "ocean/Submarines.h"
#include "voxel/Random.h"
#include "world/World.h"

// Keeps the fish schools and drifting specks of each world, with this table giving every species
// its depth band, school size, speed and spawn weight. updateFish drives it: it takes one snapshot
// of the monster, moves or drops each school, then tries a spawn and a burst of specks when their
// timers allow. The state lives in a map keyed by the world's address, is made on first access and
// stays until dropSeaLifeState removes it. The queries near the end read the same list of schools.
// Adding, removing or reordering a random draw changes all the choices that follow.
const std::array<FishSpecies, kFishSpeciesCount> fishSpecies = {{
    {1.0f, 45.0f, 22, 44, 0.24f, 2.3f, 2.4f, {0.62f, 0.68f, 0.74f}, {0.0f, 0.0f, 0.0f}, FishBody::Fish, 0, 3.0f},
    {5.0f, 90.0f, 5, 9, 0.75f, 3.0f, 3.0f, {0.3f, 0.42f, 0.55f}, {0.0f, 0.0f, 0.0f}, FishBody::Fish, 0, 1.6f},
    {14.0f, 180.0f, 3, 7, 0.55f, 0.22f, 4.5f, {0.75f, 0.4f, 0.6f}, {0.9f, 0.35f, 0.7f}, FishBody::Jellyfish, 0, 1.5f},
    {22.0f, 140.0f, 1, 1, 3.4f, 1.7f, 0.0f, {0.33f, 0.36f, 0.4f}, {0.0f, 0.0f, 0.0f}, FishBody::Shark, 0, 0.7f},
    {65.0f, 270.0f, 12, 24, 0.17f, 1.3f, 3.2f, {0.08f, 0.09f, 0.11f}, {0.25f, 0.7f, 1.0f}, FishBody::Lanternfish, 0, 2.6f},
    {100.0f, 320.0f, 1, 3, 1.3f, 2.0f, 3.5f, {0.4f, 0.08f, 0.07f}, {0.0f, 0.0f, 0.0f}, FishBody::Squid, 0, 1.0f},
    {150.0f, 420.0f, 1, 1, 0.85f, 0.45f, 0.0f, {0.05f, 0.045f, 0.05f}, {0.75f, 1.0f, 0.4f}, FishBody::Anglerfish, 0, 1.2f},
    {0.3f, 40.0f, 5, 12, 0.2f, 1.1f, 1.0f, {0.36f, 0.34f, 0.2f}, {0.0f, 0.0f, 0.0f}, FishBody::Fish, 1, 1.0f},
}};

namespace {

// The key is only an address, so a world's entry has to be dropped before another world can occupy
// the same place, or the new one would inherit its schools.
std::unordered_map<const World*, std::unique_ptr<SeaLife>>& seaLives() {
    static std::unordered_map<const World*, std::unique_ptr<SeaLife>> states;
    return states;
}

// Lake and sea species never mix, and both depth limits are exclusive.
bool livesAt(const FishSpecies& s, float depth, bool lake) {
    return (s.lake != 0) == lake && depth > s.depthMin && depth < s.depthMax;
}

glm::vec3 viewerOf(const World& world) { return world.god.godMode ? world.god.cameraEye : world.eyePosition(); }

// The velocity the viewer is carried at: the boarded hull's, else the player's.
glm::vec3 viewerVelocity(const World& world) {
    const SubmarineState& subs = submarineState(world);
    if (const Submarine* sub = subs.boarded.get(); sub != nullptr && submarineAfloat(world, *sub))
        return world.physics.linearVelocity(sub->hullObject->body);
    return world.playerVelocity();
}

// Blends and renormalises, so k = 1 gives the target at once. The small upward term keeps the
// length above zero when heading and target are opposite and k is 0.5, where normalising would
// divide by zero.
glm::vec3 turnToward(const glm::vec3& heading, const glm::vec3& target, float k) {
    return glm::normalize((1.0f - k) * heading + k * target + glm::vec3(0.0f, 0.0001f, 0.0f));
}

// The defaults describe an absent monster: no hush, not near, and a clearance too large to pass
// any distance test.
struct Threat {
    float hush = 0.0f;  // the monster's quiet, 0 when it is not there
    bool near = false;  // active and not stalking
    glm::vec3 head{0.0f};
    float clearance = 1e9f;
};

// Moves one school; true when it is to be dropped.
bool moveSchool(const World& world, FishSchool& s, const glm::vec3& v, const Threat& threat, float dt,
                uint64_t& random) {
    const FishSpecies& sp = fishSpecies[size_t(s.species)];
    const Water& water = world.water;
    s.age += dt;
    const bool far = glm::distance(v, s.position) > 80.0f;
    // fleeTime is both flag and clock: zero means calm. This branch returns early, so a fleeing
    // school skips the depth and shore tests below.
    if (s.fleeTime > 0.0f) {
        s.fleeTime += dt;
        s.heading = turnToward(s.heading, s.target, std::min(5.0f * dt, 1.0f));
        // The floor of 1 lets slow species escape too: a jellyfish of speed 0.22 flees at 4.5, a
        // fish of speed 2.3 at 10.35.
        s.position += s.heading * std::max(1.0f, sp.speed) * 4.5f * dt;
        return far || s.fleeTime > 3.5f;
    }

    const float d = water.level - s.position.y;
    s.turnTimer -= dt;
    if (s.turnTimer <= 0.0f) {
        s.turnTimer = rngFloat(random) * 5.0f + 3.0f;
        // The new course lies within 1.1 radians of the old target. Yaw is measured from +z toward
        // +x, hence sine for x and cosine for z.
        const float yaw = std::atan2(s.target.x, s.target.z) + rngFloat(random) * 2.2f - 1.1f;
        const float u = rngFloat(random);
        // Steers back into the species' band: for limits 1 and 45 a school dives above depth 2 and
        // climbs below 43. u is drawn beforehand in either case, so the number of draws does not
        // depend on depth.
        const float vy = d < sp.depthMin + 1.0f ? -0.3f : d > sp.depthMax - 2.0f ? 0.3f : u * 0.24f - 0.12f;
        s.target = glm::normalize(glm::vec3(std::sin(yaw), vy, std::cos(yaw)));
        const glm::vec3 toViewer(v.x - s.position.x, 0.0f, v.z - s.position.z);
        // The vector to the viewer keeps its length, so its pull grows with distance: at 40 units
        // against 12 the random course can bend the result by about 17 degrees at most. It is
        // level, so schools are not drawn out of their depth.
        if (glm::length(toViewer) > 32.0f) s.target = glm::normalize(12.0f * s.target + toViewer);
    }
    s.heading = turnToward(s.heading, s.target, std::min(0.9f * dt, 1.0f));
    s.position += s.heading * sp.speed * dt;

    if (!water.openSea) {  // lakes: turn back before the shore, the floor or the surface
        if (water.submersion(s.position + 2.0f * s.heading) < 0.4f) {
            s.target = glm::vec3(-s.target.x, 0.0f, -s.target.z);
            // The heading flips at once, since a gradual turn could carry the school ashore. The
            // small term under the root prevents a division by zero when the target has no level
            // part.
            s.heading = glm::vec3(s.target.x, 0.0001f, s.target.z) /
                        std::sqrt(s.target.x * s.target.x + s.target.z * s.target.z + 0.00000001f);
        }
        if (water.submersion(s.position) < 0.2f) return true;
    }
    if (far || d < 0.3f || d > sp.depthMax + 20.0f) return true;

    // Hush alone is enough, even from a stalking monster. Otherwise it has to be near, with its
    // head within 55 of the school, or with little clearance while the school is within 45 of the
    // viewer.
    const bool scared = threat.hush > 0.35f ||
                        (threat.near && (glm::distance(s.position, threat.head) < 55.0f ||
                                         (threat.clearance < 30.0f && glm::distance(s.position, v) < 45.0f)));
    if (scared) {
        // Starts above zero, since zero would mean calm, and at a random point up to 0.41, so
        // schools scared together do not all vanish in the same frame.
        s.fleeTime = rngFloat(random) * 0.4f + 0.01f;
        const glm::vec3 from = threat.near ? threat.head : glm::vec3(v.x, v.y - 30.0f, v.z);
        const glm::vec3 away = s.position - from;
        const glm::vec3 r = randomUnitVector(random);
        // Taking the absolute height difference sends even a school below the threat upward.
        s.target = glm::normalize(glm::vec3(away.x + 0.3f * r.x, std::fabs(away.y) * 0.25f + 0.2f + 0.3f * r.y,
                                            away.z + 0.3f * r.z));
    }
    return false;
}

// One spawn attempt ahead of the viewer (the timer and the conditions are the caller's).
void trySpawn(World& world, SeaLife& life, const glm::vec3& v, uint64_t& random) {
    const Water& water = world.water;
    const bool lake = !water.openSea;
    // Aims at where the viewer will be after 3.5 s, so a fast boat does not outrun its fish: at
    // speed 4 the spawn point shifts by 14.
    const glm::vec3 lead = 3.5f * viewerVelocity(world);
    const glm::vec3 f = world.viewDirection();
    const float facing = std::atan2(f.x, f.z);
    float a = 0.0f, r = 0.0f;
    if (lake) {
        a = facing + rngFloat(random) * 6.28f - 3.14f;
        r = rngFloat(random) * 10.5f + 2.5f;
    } else {
        a = facing + rngFloat(random) * 2.6f - 1.3f;
        r = rngFloat(random) * 20.0f + 10.0f;
    }
    glm::vec3 p(v.x + lead.x + std::sin(a) * r, 0.0f, v.z + lead.z + std::cos(a) * r);
    // Lakes replace this height below, but the draw is still spent.
    p.y = v.y + lead.y + rngFloat(random) * 16.0f - 9.0f;
    if (lake) {
        // Water 4 deep gives max(3.65, 0.5) - 0.45 = 3.2, so depths run from 0.45 to 3.65. The
        // minimum of 0.5 keeps the span positive in shallows, where the floor test below then
        // rejects the point.
        const float span = std::max(water.depthAt(p.x, p.z) - 0.35f, 0.5f) - 0.45f;
        p.y = water.level - (rngFloat(random) * span + 0.45f);
    }
    const float d = water.level - p.y;
    if (water.submersion(p) <= 0.5f) return;
    if (lake && !(water.depthAt(p.x, p.z) > d + 0.3f)) return;
    // Checked first so that no draw is spent on a depth where nothing lives.
    if (fishSpawnWeight(d, lake) <= 0.0f) return;
    const int species = chooseFishSpecies(d, lake, rngFloat(random));
    if (species < 0) return;

    const FishSpecies& sp = fishSpecies[size_t(species)];
    FishSchool s;
    s.species = species;
    s.count = sp.schoolMin + int32_t(rngMod(random, uint32_t(sp.schoolMax - sp.schoolMin + 1)));
    s.seed = int32_t(rngMod(random, 100001u));
    s.position = p;
    const float b = rngFloat(random) * 6.2831f;
    s.heading = s.target = glm::vec3(std::sin(b), 0.0f, std::cos(b));
    s.turnTimer = rngFloat(random) * 4.0f + 2.0f;
    life.schools.push_back(s);
}

// Three specks of marine snow in front of an eye under water.
void spawnMarineSnow(World& world, const glm::vec3& v, uint64_t& random) {
    const glm::vec3 f = world.viewDirection();
    const glm::vec3 lead = 0.6f * viewerVelocity(world);
    // One spread is drawn for all three specks, so bursts vary from tight to loose.
    const float spread = rngFloat(random) * 3.5f + 0.5f;
    for (int i = 0; i < 3; ++i) {
        const float ahead = rngFloat(random) * 7.2f + 1.8f;
        const glm::vec3 at = v + f * ahead + randomUnitVector(random) * spread + lead;
        if (world.water.submersion(at) <= 0.2f) continue;
        const float c = rngFloat(random) * 0.4f + 0.6f;
        const glm::vec3 velocity(rngFloat(random) * 0.1f - 0.05f, rngFloat(random) * 0.08f - 0.08f,
                                 rngFloat(random) * 0.1f - 0.05f);
        const float size = rngFloat(random) * 0.008f + 0.006f;
        const float lifeTime = rngFloat(random) * 1.5f + 1.5f;
        world.particles.spawnParticle(at, velocity, c * glm::vec3(0.72f, 0.78f, 0.8f), size, false, 0.0f, false,
                                      lifeTime);
    }
}

}  // namespace

SeaLife& seaLifeState(World& world) {
    std::unique_ptr<SeaLife>& state = seaLives()[&world];
    if (!state) state = std::make_unique<SeaLife>();
    return *state;
}

// The cast only selects the other overload; the world serves as a key and is not modified, though
// its entry may be created here.
const SeaLife& seaLifeState(const World& world) { return seaLifeState(const_cast<World&>(world)); }

void dropSeaLifeState(const World& world) {
    // Looks the entry up directly, because seaLifeState would create one just to delete it.
    auto found = seaLives().find(&world);
    if (found == seaLives().end()) return;
    found->second->mesh.release();
    seaLives().erase(found);
}

float fishSpawnWeight(float depth, bool lake) {
    float total = 0.0f;
    for (const FishSpecies& s : fishSpecies)
        if (livesAt(s, depth, lake)) total += s.weight;
    return total;
}

int chooseFishSpecies(float depth, bool lake, float u) {
    const float total = fishSpawnWeight(depth, lake);
    if (total <= 0.0f) return -1;
    // At sea depth 30 the first four species live, with weights 3, 1.6, 1.5 and 0.7, 6.8 in all.
    // With u = 0.5, w starts at 3.4; the first leaves 0.4, the second takes it below zero, and
    // index 1 is returned.
    float w = u * total;
    int last = -1;
    for (int i = 0; i < kFishSpeciesCount; ++i) {
        if (!livesAt(fishSpecies[size_t(i)], depth, lake)) continue;
        last = i;
        w -= fishSpecies[size_t(i)].weight;
        if (w <= 0.0f) return i;
    }
    return last;  // rounding left a sliver of w
}

void updateFish(World& world, float dt) {
    SeaLife& life = seaLifeState(world);
    const Water& water = world.water;
    if (!water.active || world.scenario.menuScene) {
        life.schools.clear();
        return;
    }
    uint64_t& random = rng();
    const glm::vec3 v = viewerOf(world);
    const Leviathan& monster = leviathanState(world);
    Threat threat;
    if (monster.active) {
        threat.hush = monster.hush;
        threat.near = monster.state != LeviathanState::Stalk;
        threat.head = monster.head;
        threat.clearance = monster.clearance;
    }

    for (size_t i = 0; i < life.schools.size();) {
        if (moveSchool(world, life.schools[i], v, threat, dt, random)) {
            // The last school fills the gap, and i stays put because that school has not been
            // moved yet this step.
            life.schools[i] = life.schools.back();
            life.schools.pop_back();
        } else {
            ++i;
        }
    }

    life.spawnTimer -= dt;
    const size_t cap = water.openSea ? kSeaFishCap : kLakeFishCap;
    // The hush limit of 0.2 lies below the 0.35 that starts a flight, so schools are not spawned
    // only to flee at once. The timer keeps falling while spawning is blocked, so the first
    // allowed frame tries immediately.
    if (life.schools.size() < cap && life.spawnTimer <= 0.0f && threat.hush < 0.2f && !threat.near &&
        v.y - water.level < 3.0f) {
        // Set before the attempt, so a failed one also waits half a second.
        life.spawnTimer = 0.5f;
        trySpawn(world, life, v, random);
    }

    life.snowTimer -= dt;
    if (world.waterEffects.eyeUnderWater && !world.player.dead && life.snowTimer <= 0.0f) {
        life.snowTimer = 0.035f;
        spawnMarineSnow(world, v, random);
    }
}

int fishCount(const World& world) {
    int n = 0;
    for (const FishSchool& s : seaLifeState(world).schools) n += s.count;
    return n;
}

glm::vec3 nearestVisibleFish(const World& world) {
    const glm::vec3 eye = world.eyePosition();
    const glm::vec3 f = world.viewDirection();
    // With no school in view the answer is a point 10 ahead of the eye, so callers always get a
    // position to look at.
    glm::vec3 best = eye + 10.0f * f;
    float bestDistance = 1e30f;
    for (const FishSchool& s : seaLifeState(world).schools) {
        if (s.fleeTime > 0.0f) continue;
        const float d = glm::distance(eye, s.position);
        // The zero check comes first because the next test divides by d. A cosine of 0.75 accepts
        // schools within about 41 degrees of the view direction.
        if (d <= 0.0f || glm::dot((s.position - eye) / d, f) <= 0.75f || d >= bestDistance) continue;
        bestDistance = d;
        best = s.position;
    }
    return best;
}

void clearFish(World& world) { seaLifeState(world).schools.clear(); }

// The leading :: reaches the free function; the plain name would find this member instead.
void World::updateFish(float h) { ::updateFish(*this, h); }
// Map build: the fish and the underwater scooter.
void World::clearFishAndScooter() {
    clearFish(*this);
    setScooterActive(*this, false);
}
