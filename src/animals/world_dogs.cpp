// Dogs and wolves: spawning, the brain every physics sub-step (chase, lunge
// and bite; the territorial wolves' hunting and wandering), the death
// bookkeeping and the queries the scripts, the radar and the wave mode read.
#include <algorithm>
#include <cmath>

#include "animals/Dog.h"
#include "animals/Quadruped.h"
#include "modes/ModeStatus.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

// The prey a territorial wolf or dog goes after: the nearest animal within 45 m
// that stands, is neither aggressive nor rideable and weighs at most 200 kg.
Quadruped* nearestPrey(World& world, const Quadruped& self, const glm::vec3& from) {
    Quadruped* best = nullptr;
    // Starts as the range limit and shrinks to the nearest find, so the one comparison below
    // serves both purposes.
    float bestDistance = 45.0f;
    for (const auto& a : world.animals.list) {
        if (!a || a.get() == &self || a->dead || a->limp || a->isGone()) continue;
        const QuadSpecies& s = *a->species;
        if (s.aggressive || s.rideable || s.mass > 200.0f) continue;
        const float d = glm::distance(a->position, from);
        if (d < bestDistance) {
            bestDistance = d;
            best = a.get();
        }
    }
    return best;
}

}  // namespace

Dog* World::spawnDog(const glm::vec3& point, bool wolf) {
    const glm::vec3 player = playerPosition();
    // A heading is measured from +z towards +x, hence x before z. The dog starts out facing the
    // player.
    const float heading = std::atan2(player.x - point.x, player.z - point.z);
    Quadruped* animal = spawnQuadruped(*makeDogSpecies(wolf), point, heading);
    if (animal == nullptr) return nullptr;
    animal->deathCounted = true;  // this brain books the death
    Dog dog;
    dog.animal = Ref<Quadruped>(animal);
    dog.wolf = wolf;
    // Position and chest body are filled in now, so dogPosition and livingDogByChest can answer
    // before the first updateDogs.
    dog.position = animal->position;
    if (const VoxelObject* chest = animal->parts[QuadChest]) dog.chestBody = chest->body;
    dog.barkTimer = rngFloat(rng()) * 1.7f + 0.3f;
    animals.dogs.push_back(dog);
    if (audio) audio->play(Sfx::dog_bark, point, 0.9f, 0.1f, 1.0f);
    // Points into the dogs list, so it must not be kept across a later spawn or the erasing at the
    // end of updateDogs.
    return &animals.dogs.back();
}

int World::countDogs(bool livingOnly) const {
    // Counts the records as they stand, including any that are marked dead or removed but not yet
    // erased.
    if (!livingOnly) return int(animals.dogs.size());
    int n = 0;
    for (const Dog& d : animals.dogs) {
        const Quadruped* a = d.animal.get();
        if (!d.dead && a != nullptr && !a->dead) n += 1;
    }
    return n;
}

// Where a living dog's body is: its chest. A dead dog, or one without a body, is
// nowhere to aim at.
bool World::dogPosition(int index, glm::vec3& out) const {
    if (index < 0 || index >= int(animals.dogs.size())) return false;
    const Dog& dog = animals.dogs[size_t(index)];
    if (dog.dead || dog.removed || !physics.isValid(dog.chestBody)) return false;
    out = physics.bodyPosition(dog.chestBody);
    return true;
}

void World::registerDogDeath(Dog& dog) {
    // The sound, points, statistics and kill feed below are booked once per dog.
    if (dog.dead) return;
    dog.dead = true;
    const glm::vec3 q = dog.position + glm::vec3(0.0f, 0.3f, 0.0f);
    if (audio) {
        audio->play(Sfx::dog_yelp, q, 1.0f, 0.1f, 1.0f);
        audio->play(Sfx::kill_marker, std::nullopt, 0.5f, 0.05f, 1.0f);
    }
    spawnBlood(q, glm::vec3(0.0f, 0.5f, 0.0f), 30, 1.0f, 1.0f, 4.0f, std::nullopt);
    view.hitMarker = 1.0f;
    view.hitMarkerKill = true;
    kills.lastKillTime = time.clock;
    kills.killsThisLife += 1;
    addStylePoints(55.0f);
    addStat(dog.wolf ? "lobos" : "perros", nullptr);
    const int source = weapons.damageSource >= 0 ? weapons.damageSource : weapons.weaponId;
    addKillFeed(source, dog.wolf ? "Lobo" : "Perro", "");
    // Outside the wave mode there is no status and this is skipped. A dog released by
    // takeWaveDogsWhere is no longer a wave enemy and does not count either.
    if (WaveStatus* wave = waveStatusOrNull(); wave != nullptr && dog.waveEnemy && !dog.waveCounted) {
        dog.waveCounted = true;
        wave->kills += 1;
        // The style rank raises the 75 points by 15 % a step and the fraction is dropped: rank 0
        // gives 75, rank 2 gives 97.
        wave->score += int((float(styleRank()) * 0.15f + 1.0f) * 75.0f);
    }
}

// Takes each dog through one chain of cases, and the first that applies ends its step: gone, dead,
// lying limp, chasing the player, hunting prey, wandering. Timers are kept on the Dog record; the
// Quadruped only receives drive, jump and bite calls.
void World::updateDogs(float dt) {
    uint64_t& random = rng();
    const glm::vec3 P = playerPosition();
    const bool playerAlive = !player.dead;
    for (Dog& dog : animals.dogs) {
        Quadruped* a = dog.animal.get();
        if (a == nullptr || dog.removed || a->isGone()) {
            // Only marked here. Erasing inside the loop would upset the iteration, so the records
            // go together at the end.
            dog.removed = true;
            dog.animal.reset();
            dog.chestBody = kInvalidBodyId;
            continue;
        }
        const VoxelObject* chest = a->parts[QuadChest];
        // Read again each step, because the chest can be lost while the dog's record lives on.
        dog.chestBody = chest != nullptr ? chest->body : kInvalidBodyId;
        dog.position = a->position;
        const glm::vec3 S = dog.position + glm::vec3(0.0f, 0.35f, 0.0f);
        if (a->dead) {
            // Must come before the references are dropped. It uses dog.position, which was copied
            // from the animal just above.
            registerDogDeath(dog);
            dog.removed = true;
            dog.animal.reset();
            dog.chestBody = kInvalidBodyId;
            continue;
        }
        if (a->flinch > 0.9f) {
            // Renewed for as long as the flinch stays high, so the 0.6 s of slower running counts
            // from its end.
            dog.hurtSlowTimer = 0.6f;
            if (dog.yelpCooldown <= 0.0f) {
                dog.yelpCooldown = 0.6f;
                if (audio) audio->play(Sfx::dog_yelp, S, 0.8f, 0.15f, 1.0f);
            }
        }
        dog.hurtSlowTimer = std::max(dog.hurtSlowTimer - dt, 0.0f);
        dog.yelpCooldown -= dt;
        dog.biteCooldown -= dt;
        dog.barkTimer -= dt;
        // A limp dog yelps every 1.2 to 2.5 s and gets no orders. The timers above have already
        // run, so its bite is ready again sooner after it gets up.
        if (a->limp) {
            if (dog.yelpCooldown <= 0.0f) {
                dog.yelpCooldown = rngFloat(random) * 1.3f + 1.2f;
                if (audio) audio->play(Sfx::dog_yelp, S, 0.6f, 0.2f, 1.0f);
            }
            continue;
        }
        // Height is left out, so the distances below are measured on the ground plan.
        glm::vec3 d(P.x - dog.position.x, 0.0f, P.z - dog.position.z);
        const float R = glm::length(d);
        const glm::vec3 dir = R > 0.01f ? d / R : glm::vec3(0.0f, 0.0f, 1.0f);

        // Only territorial dogs can lose interest; for the others this stays true.
        bool chase = true;
        if (dog.territorial) {
            dog.aggroTimer -= dt;
            // Coming within 22 m or hurting the dog provokes it. The timer then carries the chase
            // on for 10 s after the last provocation.
            const bool provoked = (R < 22.0f && playerAlive) || a->flinch > 0.9f;
            if (provoked) dog.aggroTimer = 10.0f;
            chase = provoked || dog.aggroTimer > 0.0f;
            // attackPhase has three uses: -2 is resting while wandering, -1 is ready, and from 0
            // up it is the time since the lunge began. A resting dog is made ready as the chase
            // starts.
            if (chase && dog.attackPhase < -1.5f) dog.attackPhase = -1.0f;
        }

        if (chase) {
            glm::vec2 way(0.0f);
            if (playerAlive) way = pathDirectionToPlayer(dog.position);
            // Near the player, or when the path search gives no direction, the dog heads straight
            // for him.
            if (R < 3.0f || glm::length(way) < 0.01f) way = glm::vec2(dir.x, dir.z);
            float speed = 0.0f;
            // Speed stays 0 within 1 m, so the dog does not push into the player, and also once he
            // is dead. A recent hurt leaves 45 % of the running speed.
            if (R >= 1.0f && playerAlive) speed = dog.hurtSlowTimer > 0.0f ? a->species->runSpeed * 0.45f : a->species->runSpeed;
            if (dog.barkTimer <= 0.0f && playerAlive) {
                dog.barkTimer = rngFloat(random) * 2.5f + 2.0f;
                if (audio) audio->play(R < 4.0f ? Sfx::dog_growl : Sfx::dog_bark, S, 0.9f, 0.12f, 1.0f);
            }
            if (dog.attackPhase < 0.0f) {
                // A lunge needs a living player within 2.6 m, a finished cooldown, feet on the
                // ground and no recent hurt.
                if (R < 2.6f && dog.biteCooldown <= 0.0f && !a->jumping && playerAlive && dog.hurtSlowTimer <= 0.0f) {
                    dog.attackPhase = 0.0f;
                    dog.biteLanded = false;
                    a->jump(3.6f);
                    if (audio) audio->play(Sfx::dog_bite, S, 1.0f, 0.1f, 1.0f);
                }
                // A standing dog turns to the player himself and not along the path.
                const glm::vec2 aim = speed > 0.0f ? way : glm::vec2(dir.x, dir.z);
                a->drive(std::atan2(aim.x, aim.y), speed);
            } else {
                dog.attackPhase += dt;
                a->drive(std::atan2(dir.x, dir.z), 8.5f);
                // One bite at most per lunge; the flag is cleared when the next one starts.
                if (!dog.biteLanded) {
                    const VoxelObject* head = a->parts[QuadHead];
                    const glm::vec3 H = head != nullptr ? physics.bodyPosition(head->body) : S;
                    const glm::vec3 T = P + glm::vec3(0.0f, 0.9f, 0.0f);
                    // The bite lands when the head comes within 1 m of a point 0.9 m above the
                    // player's position. Without a head, the point S just above the dog stands in
                    // for it.
                    if (glm::distance(T, H) < 1.0f) {
                        dog.biteLanded = true;
                        damagePlayer(dogBiteDamage(dog.wolf), dir, T - 0.3f * dir, true);
                        if (audio) audio->play(Sfx::dog_growl, S, 1.0f, 0.1f, 1.0f);
                        view.cameraShake = std::max(view.cameraShake, 0.35f);
                    }
                }
                // The lunge ends on landing, but not within its first 0.2 s, so a jump that does
                // not show as jumping yet is not taken for a finished one. The next must wait 0.9
                // to 1.5 s.
                if (!a->jumping && dog.attackPhase > 0.2f) {
                    dog.attackPhase = -1.0f;
                    dog.biteCooldown = rngFloat(random) * 0.6f + 0.9f;
                }
            }
            continue;
        }

        // Reached only by territorial dogs that nothing has provoked lately. The prey is chosen
        // anew each step, so a nearer animal takes over at once.
        if (Quadruped* prey = nearestPrey(*this, *a, dog.position)) {
            a->drive(std::atan2(prey->position.x - dog.position.x, prey->position.z - dog.position.z), a->species->runSpeed);
            const float d3 = glm::distance(prey->position, dog.position);
            // Prey runs as soon as the hunter is within 16 m, while a bite needs 1.2 m and a
            // finished cooldown.
            if (d3 < 16.0f) prey->fleeFrom(dog.position, 1.0f);
            if (d3 < 1.2f && dog.biteCooldown <= 0.0f) {
                dog.biteCooldown = rngFloat(random) * 0.5f + 0.8f;
                prey->takeBite(*this, dog.position, 0.14f);
                if (audio) audio->play(Sfx::dog_bite, S, 0.9f, 0.12f, 1.0f);
            }
            continue;
        }
        dog.wanderTimer -= dt;
        if (dog.wanderTimer <= 0.0f) {
            dog.wanderTimer = rngFloat(random) * 5.0f + 4.0f;
            dog.wanderHeading = rngFloat(random) * 6.28f;
            // Every 4 to 9 s a new heading is drawn. With a chance of 40 % the dog rests for that
            // time, marked by -2, instead of walking.
            dog.attackPhase = rngFloat(random) < 0.4f ? -2.0f : -1.0f;
        }
        a->drive(dog.wanderHeading, dog.attackPhase < -1.5f ? 0.0f : a->species->walkSpeed);
    }
    std::erase_if(animals.dogs, [](const Dog& d) { return d.removed; });
}

// The object sweep: a record whose animal left the World is marked removed.
void World::pruneDogs() {
    // The reference is empty once the animal has been destroyed. The record is only marked here,
    // and the next updateDogs erases it.
    for (Dog& dog : animals.dogs)
        if (!dog.animal) {
            dog.removed = true;
            dog.chestBody = kInvalidBodyId;
        }
}

void World::clearDogs() { animals.dogs.clear(); }

void World::radarDogPoints(std::vector<RadarPoint>& out) const {
    for (const Dog& d : animals.dogs)
        if (!d.dead && d.animal && !d.animal->dead) out.push_back(RadarPoint{d.position, 1});
}

// ---- the wave mode's dogs ----------------------------------------------------------
bool World::spawnWaveDog(const glm::vec3& point) {
    if (!spawnDog(point, false)) return false;
    // spawnDog has just appended its record, so the last one is the new dog.
    animals.dogs.back().waveEnemy = true;
    return true;
}

int World::countWaveDogs() const {
    int n = 0;
    for (const Dog& d : animals.dogs)
        if (d.waveEnemy && !d.dead && d.animal && !d.animal->dead) n += 1;
    return n;
}

int World::takeWaveDogsWhere(const std::function<bool(const glm::vec3&, float&)>& test) {
    int taken = 0;
    for (Dog& d : animals.dogs) {
        if (!d.waveEnemy || d.dead || !d.animal || d.animal->dead) continue;
        // The test receives the dog's waveTimer by reference and can keep a time of its own in it
        // from call to call.
        if (test(d.position, d.waveTimer)) {
            // The dog stays alive and in the World; it merely stops counting for countWaveDogs and
            // for the wave score.
            d.waveEnemy = false;
            taken += 1;
        }
    }
    return taken;
}

const Dog* World::livingDogByChest(BodyId chest) const {
    for (const Dog& d : animals.dogs) {
        if (d.chestBody != chest || d.dead || !d.animal || d.animal->dead) continue;
        const VoxelObject* part = d.animal->parts[QuadChest];
        // The first living record with this body settles the answer: null if its chest is missing
        // or destroyed, without looking further.
        return part != nullptr && !part->destroyed ? &d : nullptr;
    }
    return nullptr;
}
