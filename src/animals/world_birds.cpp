// Birds: small flocks peck on the ground of the outdoor maps, grey ones anywhere
// and crows beside old corpses, and burst into the air when the player comes
// within 5 m or a noise or a quake scares them (`scareBirds`, the one way a flock
// takes off). A flying flock climbs away from the scare and is gone 12 s later.
// One instance set holds every bird's body, head and two wings.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "audio/Audio.h"
#include "people/Person.h"
#include "render/Renderer.h"
#include "voxel/FxRandom.h"
#include "world/World.h"

namespace {

constexpr int kSpawnTries = 10;
constexpr float kScareDistance = 5.0f;  // m from the player to a perched flock's centre, in x and z
constexpr int kOpenSeaMap = 21;


}  // namespace

// ---------------------------------------------------------------------------
// Spawning
// ---------------------------------------------------------------------------
bool World::trySpawnBirdFlock() {
    const glm::vec3 player = playerPosition();
    const float half = scenario.halfMapSize;
    const float a = 6.2831f * rngFloat(fxRng());
    // The inner max keeps the range from turning over on small maps: half = 50 gives 15 to 48 m
    // from the player, half = 10 gives 15 to 16 m.
    const float r = 15.0f + rngFloat(fxRng()) * (std::max(half - 2.0f, 16.0f) - 15.0f);
    float x = player.x + r * std::cos(a);
    float z = player.z + r * std::sin(a);
    if (std::abs(x) > half || std::abs(z) > half || water.hasWaterAt(x, z)) return false;
    float g = terrain.heightAt(x, z);
    bool dark = randomChance(fxRng(), 0.4f);

    // In six of ten attempts the flock moves to a corpse, if one qualifies: the first in the list
    // that has been dead for more than 8 s and lies over 12 m from the player. Otherwise the
    // random place stands.
    if (rngFloat(fxRng()) < 0.6f) {
        for (const PersonPtr& person : people.list) {
            if (!person || !person->dead || !person->hasAnyPart()) continue;
            if (time.clock - person->deathTime <= 8.0f) continue;
            if (glm::length(person->position - player) <= 12.0f) continue;
            x = person->position.x + rngRange(fxRng(), -1.2f, 1.2f);
            z = person->position.z + rngRange(fxRng(), -1.2f, 1.2f);
            // The ground is looked up from 1 m above the body instead of with heightAt, so that
            // the flock settles at the corpse's own level.
            g = terrain.groundBelow(glm::vec3(x, person->position.y + 1.0f, z));
            dark = true;
            break;
        }
    }

    BirdFlock flock;
    flock.colour = dark ? glm::vec3(0.12f, 0.1f, 0.1f) : glm::vec3(0.35f, 0.36f, 0.4f);
    flock.centre = glm::vec3(x, g, z);
    // Gives 6 to 12 birds.
    const int n = 6 + int((rngStep(fxRng()) >> 16) % 7);
    for (int i = 0; i < n; ++i) {
        Bird bird;
        const float bx = x + 3.6f * rngFloat(fxRng()) - 1.8f;
        const float bz = z + 3.6f * rngFloat(fxRng()) - 1.8f;
        float h = terrain.heightAt(bx, bz);
        // Where the terrain is more than 1 m off the flock's level, the bird takes that level
        // instead: with g = 3 and terrain at 0 it stands at 3 with the others, not below them.
        if (std::abs(h - g) > 1.0f) h = g;
        bird.position = glm::vec3(bx, h, bz);
        // One number with two uses: the direction a perched bird faces, and the starting point of
        // its wing beat in flight.
        bird.phase = 6.28f * rngFloat(fxRng());
        bird.peckTimer = 3.0f * rngFloat(fxRng());
        flock.birds.push_back(bird);
    }
    birds.flocks.push_back(std::move(flock));
    return true;
}

// ---------------------------------------------------------------------------
// The frame's step
// ---------------------------------------------------------------------------
void World::updateBirds(float dt) {
    // Runs down even while no flock may be added, so once a place falls free the next attempt can
    // come at once.
    birds.spawnTimer -= dt;
    const int kind = scenario.mapKind;
    const bool mayNest = !scenario.menuScene && !isIndoorMapKind(kind) && kind != kOpenSeaMap;
    if (mayNest && birds.spawnTimer <= 0.0f && int(birds.flocks.size()) < kMaxBirdFlocks) {
        // Set before the attempts, so ten failures in a row also wait 6 to 14 s instead of
        // searching again on the next frame.
        birds.spawnTimer = 6.0f + 8.0f * rngFloat(fxRng());
        for (int i = 0; i < kSpawnTries; ++i) {
            if (trySpawnBirdFlock()) break;
        }
    }

    const glm::vec3 player = playerPosition();
    // The step to the next flock is made inside the loop, because removing one puts another at the
    // same index.
    for (size_t f = 0; f < birds.flocks.size();) {
        BirdFlock& flock = birds.flocks[f];
        if (!flock.flying) {
            if (std::abs(player.x - flock.centre.x) <= kScareDistance && std::abs(player.z - flock.centre.z) <= kScareDistance)
                scareBirds(flock.centre, 1.0f);
        }
        // Tested a second time because scareBirds may just have changed it; a flock scared above
        // already flies in this frame.
        if (!flock.flying) {
            for (Bird& bird : flock.birds) {
                bird.peckTimer -= dt;
                // Starts a new wait of 0.8 to 3.5 s. buildBirdInstances shows the head lowered
                // during the last 0.25 s of it.
                if (bird.peckTimer < 0.0f) bird.peckTimer = 0.8f + 2.7f * rngFloat(fxRng());
            }
            ++f;
            continue;
        }
        flock.flightTime += dt;
        // Climbs steeply for two seconds to clear the ground, then gently.
        const float climb = flock.flightTime < 2.0f ? 4.0f : 1.2f;
        // The share of the way to the target velocity covered this frame, 0.025 at 60 frames a
        // second. The cap of 1 stops a very long frame from overshooting.
        const float k = std::min(1.5f * dt, 1.0f);
        const glm::vec3 dir = flock.direction;
        for (Bird& bird : flock.birds) {
            const float phi = bird.phase;
            // The target is 9 m/s along the flock's direction, with a sideways drift taken from
            // the bird's own phase so that the birds do not move as one block.
            bird.velocity.x += (9.0f * dir.x + 1.5f * std::sin(0.7f * phi) - bird.velocity.x) * k;
            bird.velocity.y += (climb + 9.0f * dir.y - bird.velocity.y) * k;
            bird.velocity.z += (9.0f * dir.z + 1.5f * std::cos(0.9f * phi) - bird.velocity.z) * k;
            bird.position += bird.velocity * dt;
            // 22 radians a second is about 3.5 wing beats.
            bird.phase += 22.0f * dt;
        }
        if (flock.flightTime > kBirdFlightLife) {
            // The last flock fills the gap, which avoids shifting the rest; order in the list does
            // not matter. The test avoids moving a flock onto itself when it is the last.
            if (f + 1 < birds.flocks.size()) flock = std::move(birds.flocks.back());
            birds.flocks.pop_back();
            continue;  // the moved flock is looked at next
        }
        ++f;
    }
    // Runs after every flock has moved or been removed, so the instances match this frame's state.
    buildBirdInstances();
}

void World::scareBirds(const glm::vec3& point, float radius) {
    for (BirdFlock& flock : birds.flocks) {
        // A flock already in the air ignores further scares, so its flight time does not restart
        // and its course stays the same.
        if (flock.flying || glm::length(flock.centre - point) > radius) continue;
        flock.flying = true;
        flock.flightTime = 0.0f;
        const glm::vec3 away(flock.centre.x - point.x, 0.0f, flock.centre.z - point.z);
        const float d = glm::length(away);
        // away has no height, so the course is level and the climb comes from updateBirds. Within
        // 10 cm there is no usable direction and the flock takes +x.
        flock.direction = d > 0.1f ? away / d : glm::vec3(1.0f, 0.0f, 0.0f);
        for (Bird& bird : flock.birds) {
            const float k = 2.0f + 2.0f * rngFloat(fxRng());
            glm::vec3 u;
            float u2 = 0.0f;
            // Draws points in a cube until one falls inside the unit ball, which spreads the
            // directions evenly; about half of the draws pass. Points very near the centre are
            // refused as well.
            do {
                u = glm::vec3(2.0f * rngFloat(fxRng()) - 1.0f, 2.0f * rngFloat(fxRng()) - 1.0f, 2.0f * rngFloat(fxRng()) - 1.0f);
                u2 = glm::dot(u, u);
            } while (!(u2 > 1e-4f && u2 <= 1.0f));
            // Each bird starts with 3 to 5 m/s upwards and 2 to 4 along the course, plus a random
            // part of at most 1.5, so the flock bursts apart.
            bird.velocity = 1.5f * u + glm::vec3(k * flock.direction.x, 3.0f + 2.0f * rngFloat(fxRng()) + k * flock.direction.y,
                                                  k * flock.direction.z);
        }
        if (audio) audio->play(Sfx::birds_flee, flock.centre, 0.8f, 0.1f, 1.0f);
    }
}

void World::clearBirdFlocks() {
    birds.flocks.clear();
    // Without this the old birds would stay in the instance list until the next updateBirds.
    birds.instances.clear();
}

int World::countBirds(bool flying) const {
    int n = 0;
    for (const BirdFlock& flock : birds.flocks) {
        if (flock.flying == flying) n += int(flock.birds.size());
    }
    return n;
}

bool World::firstFlockPosition(glm::vec3& out) const {
    if (birds.flocks.empty()) return false;
    // The centre is where the flock perched. updateBirds moves the birds and not the centre, so
    // for a flying flock this is the place it left.
    out = birds.flocks.front().centre;
    return true;
}

// ---------------------------------------------------------------------------
// Instances
// ---------------------------------------------------------------------------
void World::buildBirdInstances() {
    std::vector<ModelInstance>& out = birds.instances;
    // The whole list is rebuilt each time, four entries per bird; 12 birds give 48.
    out.clear();
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    const glm::vec3 forward(0.0f, 0.0f, 1.0f);
    for (const BirdFlock& flock : birds.flocks) {
        const glm::vec4 body(flock.colour, 1.0f);
        const glm::vec4 head(0.8f * flock.colour, 0.8f);
        const glm::vec4 wingColour(0.9f * flock.colour, 0.9f);
        for (const Bird& bird : flock.birds) {
            float heading = 0.0f;
            if (flock.flying) {
                // A bird moving almost straight up has no clear heading and keeps 0, which faces
                // +z.
                if (glm::length(glm::vec2(bird.velocity.x, bird.velocity.z)) >= 0.01f)
                    heading = std::atan2(bird.velocity.x, bird.velocity.z);
            } else {
                heading = std::atan2(std::sin(bird.phase), std::cos(bird.phase));
            }
            // While pecking, the head drops 3 cm relative to the body, and the whole bird sinks by
            // another 0.9 cm.
            const float f = (!flock.flying && bird.peckTimer < 0.25f) ? -0.03f : 0.0f;
            glm::mat4 base = glm::translate(glm::mat4(1.0f), bird.position + glm::vec3(0.0f, 0.05f + 0.3f * f, 0.0f));
            // base holds position and heading but no scale, so the offsets of head and wings below
            // are in metres. Each part is scaled last, on its own.
            base = glm::rotate(base, heading, up);
            out.push_back({glm::scale(base, glm::vec3(0.08f, 0.07f, 0.16f)), body});
            out.push_back({glm::scale(glm::translate(base, glm::vec3(0.0f, 0.04f + f, 0.09f)), glm::vec3(0.05f)), head});
            // The wings swing up to 0.9 radians, about 52 degrees, to either side of level.
            const float flap = flock.flying ? 0.9f * std::sin(bird.phase) : 0.0f;
            const float o = flock.flying ? 0.09f : 0.03f;
            const glm::vec3 size = flock.flying ? glm::vec3(0.18f, 0.015f, 0.09f) : glm::vec3(0.02f, 0.05f, 0.12f);
            for (const float s : {-1.0f, 1.0f}) {
                glm::mat4 wing = glm::translate(base, glm::vec3(0.04f * s, 0.02f, 0.0f));
                wing = glm::rotate(wing, flap * s, forward);
                // The shift outwards comes after the rotation, so the wing turns about its root
                // and not its middle: 0.09 is half of the 0.18 span in flight.
                wing = glm::scale(glm::translate(wing, glm::vec3(o * s, 0.0f, 0.0f)), size);
                out.push_back({wing, wingColour});
            }
        }
    }
}
