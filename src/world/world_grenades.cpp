// Hand grenades: the player's throw (cooked or not), the grenade phase of the
// projectile step that bounces, warns people and sets them off by type, the
// smoke clouds' sight test and the nearest enemy grenade for the HUD.
//
// A grenade is a real body with swept collision on the debris layer; its record
// is deleted in the sub-step its fuse runs out, right after its body goes.
#include <algorithm>
#include <cmath>

#include "audio/Audio.h"
#include "voxel/Random.h"
#include "world/GrenadeBody.h"
#include "world/World.h"

namespace {

constexpr float kFuse = 2.2f;
// A grenade cooked for 1.0 s leaves the hand with 1.2 s of fuse; one cooked for 2.5 s would be at
// -0.3 s and is raised to this floor, so it goes off almost at once.
constexpr float kShortestFuse = 0.08f;
constexpr float kWarnTime = 1.3f;   // s of fuse left when people start running
constexpr float kWarnReach = 6.0f;  // m
constexpr float kHudReach = 7.5f;   // m
constexpr int kFragmentation = 0, kSmoke = 1, kIncendiary = 2;
constexpr int kMolotovSource = 13, kExplosionSource = 100;

bool raidMap(int kind) { return kind == 4 || kind == 8 || kind == 9; }

}  // namespace

void World::throwGrenadeCooked(float cookTime) {
    weapons.grenadeCooldown = 0.6f;
    const bool raid = raidMap(scenario.mapKind);
    const glm::vec3 f = viewDirection();
    // Horizontal right of the view: looking along (0, 0, -1) gives (1, 0, 0). The tiny offset
    // keeps normalize from dividing by zero when the player looks straight up or down.
    const glm::vec3 r = glm::normalize(glm::vec3(-f.z, 0.0f, f.x) + glm::vec3(1e-6f, 0.0f, 0.0f));
    const glm::vec3 E = eyePosition();
    uint64_t& state = rng();

    auto grenade = std::make_unique<Grenade>();
    // The tag points at the heap record, whose address stays the same when the unique_ptr moves
    // into the list below.
    grenade->tag.owner = grenade.get();
    const BodySpec spec = grenadeBody(*grenade, E + 0.6f * f + 0.15f * r - glm::vec3(0.0f, 0.1f, 0.0f));
    grenade->bodyId = physics.createBody(spec);
    // The player's own velocity is added, so a throw on the run carries further forward.
    physics.setLinearVelocity(grenade->bodyId, 15.0f * f + glm::vec3(0.0f, 2.5f, 0.0f) + player.velocity);
    physics.setAngularVelocity(grenade->bodyId, 12.0f * randomUnitVector(state));
    grenade->transform = grenade->bodyId != kInvalidBodyId ? physics.bodyTransform(grenade->bodyId)
                                                           : glm::mat4(1.0f);
    // Without a body the record still gets a usable position, the spawn point, instead of the
    // origin.
    if (grenade->bodyId == kInvalidBodyId) grenade->transform[3] = glm::vec4(spec.position, 1.0f);
    grenade->kind = weapons.grenadeType;
    // The kind stays fragmentation here, so stepGrenades must test the flashbang flag before the
    // kind.
    grenade->flashbang = raid && grenade->kind == kFragmentation;
    grenade->fuse = std::max(kFuse - cookTime, kShortestFuse);
    if (raid) squadRadio("flash");
    weaponSide.liveGrenades.push_back(std::move(grenade));
    if (audio) audio->play(Sfx::grenade_pin, std::nullopt, 0.7f, 0.08f, 1.0f);
}

void World::throwGrenadeNow() { throwGrenade(); }

// Relies on throws appending to the list: the newest record is the one flagged, whatever its kind.
void World::throwFlashbang() {
    throwGrenade();
    weaponSide.liveGrenades.back()->flashbang = true;
}

void World::stepGrenades(float dt) {
    uint64_t& state = rng();
    for (const std::unique_ptr<Grenade>& owned : weaponSide.liveGrenades) {
        Grenade& g = *owned;
        if (g.exploded) continue;
        g.transform = physics.bodyTransform(g.bodyId);
        g.fuse -= dt;
        const float speed = glm::length(physics.linearVelocity(g.bodyId));
        const glm::vec3 at(g.transform[3]);
        // A sharp loss of speed within one step counts as a bounce: 9 to 6 m/s sounds, 9 to 8 does
        // not.
        if (g.lastSpeed - speed > 2.0f) playSound(Sfx::grenade_bounce, at, 0.5f, 0.15f);
        g.lastSpeed = speed;

        if (g.fuse < kWarnTime && !g.flashbang && g.kind != kSmoke) {
            for (const std::unique_ptr<Person>& p : people.list) {
                Person& person = *p;
                if (person.removed || person.dead || person.isZombie || !person.hasAnyPart()) continue;
                if (glm::length(person.position - at) > kWarnReach) continue;
                // Flight outlasts the blast by half a second; with 1.3 s of fuse left it is 1.8 s.
                const float flee = g.fuse + 0.5f;
                // This runs on every step of the warning time, so someone already fleeing only has
                // the timer extended, never shortened.
                if (person.behaviour == BehaviourFlee) person.behaviourTimer = std::max(person.behaviourTimer, flee);
                else person.panicFrom(at, flee);
            }
        }
        if (g.fuse > 0.0f) continue;

        g.exploded = true;
        physics.removeBody(g.bodyId);
        g.bodyId = kInvalidBodyId;
        // The blast calls run under a temporary damage source, put back afterwards so that later
        // damage is not credited to this grenade.
        const int saved = weapons.damageSource;
        weapons.damageSource = g.enemy ? -1 : kExplosionSource;
        if (g.flashbang) {
            flashbang(at);
        } else if (g.kind == kSmoke) {
            effects.smokePuffs.push_back(SmokePuff{at, 0.0f});
            playSound(Sfx::gas_leak, at, 0.8f, 0.1f);
        } else if (g.kind == kIncendiary) {
            weapons.damageSource = kMolotovSource;
            breakMolotov(at);
            for (int i = 0; i < 3; ++i) {
                const float u = rngRange(state, -1.2f, 1.2f);
                const float w = rngRange(state, -1.2f, 1.2f);
                breakMolotov(at + glm::vec3(u, 0.0f, w));
            }
            addLight(at, glm::vec3(8.0f, 4.8f, 1.6f), 9.0f, 0.2f);
        } else {
            explode(at, 1.0f, true, 1.0f);
        }
        weapons.damageSource = saved;
    }
    // Spent records go only after the loop, because erasing inside it would invalidate the
    // iteration.
    std::erase_if(weaponSide.liveGrenades, [](const std::unique_ptr<Grenade>& g) { return g->exploded; });
}

// Treats each puff as a sphere and measures from its centre to the nearest point of the segment,
// not of the endless line.
bool World::smokeBlocksLine(const glm::vec3& from, const glm::vec3& to) const {
    const glm::vec3 d = to - from;
    const float dd = glm::dot(d, d);
    for (const SmokePuff& puff : effects.smokePuffs) {
        const float t = puff.age;
        if (t < 1.0f || t > 13.0f) continue;
        // The radius is 1.7 m at age 1 s and stops growing at 2.25 s, at about 2.98 m.
        const float R = std::min(1.2f * t + 0.8f, 3.5f) * 0.85f;
        const glm::vec3 M = puff.position + glm::vec3(0.0f, 0.45f * R, 0.0f);
        // When both ends nearly coincide, k stays 0 and the start point alone is tested, avoiding
        // a division by zero.
        const float k = dd <= 1e-6f ? 0.0f : std::clamp(glm::dot(M - from, d) / dd, 0.0f, 1.0f);
        if (glm::length(M - (from + k * d)) < R) return true;
    }
    return false;
}

bool World::nearestEnemyGrenade(glm::vec3& out) const {
    return nearestEnemyGrenade(playerPosition(), kHudReach, out);
}

void World::removeGrenades() {
    // Bodies go first, while the records holding their ids still exist.
    for (const std::unique_ptr<Grenade>& g : weaponSide.liveGrenades) physics.removeBody(g->bodyId);
    weaponSide.liveGrenades.clear();
}
