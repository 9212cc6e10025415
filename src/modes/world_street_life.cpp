// The city's street life (map kind 19): vendors behind their stalls, customers
// at the counters and chat pairs placed when the player nears a block; the
// errands that walk civilians to a free counter, keep them there a while and
// send them off; the background lines, rate-limited city-wide; and the food
// stall, which heals the player fully.
//
// A person at an activity has `standingStill` set and faces `lookPoint`; the
// unarmed brain keeps it there. An errand's walk is the brain's wander toward
// `wanderPoint` with `behaviourTimer` as its walk time.
#include "world/World.h"

#include <cmath>

#include "audio/Audio.h"
#include "modes/OpenWorld.h"
#include "modes/StreetLife.h"
#include "player/InteractionPrompt.h"
#include "voxel/Random.h"

namespace {

constexpr float kStreetLifeReach = 75.0f;  // a block's centre within this of the centre
constexpr float kErrandReach = 28.0f;      // a counter is taken only this near
constexpr float kSpotTaken = 0.9f;         // another person's activity spot this near holds the counter
constexpr float kVendorStray = 1.2f;
constexpr float kBackgroundHearing = 22.0f;

glm::vec2 flat(const glm::vec3& p) { return glm::vec2(p.x, p.z); }
float flatDistance(const glm::vec3& a, const glm::vec2& b) { return glm::length(flat(a) - b); }

// A counter is free when no one with an activity has it as their spot.
bool counterTaken(const World& world, const glm::vec2& spot, const Person& asking) {
    // A person still walking to the counter holds it as well, because the spot is stored when the
    // errand starts. The asker's own spot is ignored.
    for (const PersonPtr& other : world.people.list)
        if (other.get() != &asking && !other->removed && other->errandState != 0 && glm::length(other->errandSpot - spot) <= kSpotTaken)
            return true;
    return false;
}

// Leaves standingStill alone: the caller must have it cleared, or the person stays put despite the
// new target.
void walkTo(Person& person, const glm::vec2& target, float seconds) {
    person.behaviour = BehaviourWander;
    person.wanderPoint = target;
    person.behaviourTimer = seconds;
}

// The people the errands leave alone.
bool errandsSkip(const Person& p) {
    // While a person is skipped, their errand state and timer stand still.
    return p.removed || p.dead || p.posture == PostureDown || p.isZombie || p.isSquad || p.isPolice || p.isArmed;
}

// With a draw from 0 to 17 the first two cues come up 8 times in 18 each and the last one 2 times
// in 18.
const char* chatCue(uint32_t r) { return r < 8 ? "chat" : (r < 16 ? "chatb" : "chatc"); }

}  // namespace

// Drops any walk in progress along with its remaining time. The errand fields are not touched;
// callers set those themselves.
void standAtActivity(Person& person, const glm::vec2& face) {
    person.standingStill = true;
    person.lookPoint = face;
    person.behaviour = BehaviourIdle;
    person.behaviourTimer = 0.0f;
}

// ---------------------------------------------------------------------------
// Spots of the blocks near the player
// ---------------------------------------------------------------------------
void populateStreetLife(World& world, const glm::vec3& centre, int pedestrians) {
    OpenWorldState& state = world.openWorld;
    const int32_t bx = cityBlock(centre.x), bz = cityBlock(centre.z);
    // Blocks are filled up to 2 away but forgotten only beyond 4, so a player stepping back and
    // forth over a block edge does not fill the same block twice. This runs before the cap test,
    // so old blocks are forgotten even when the city is full.
    eraseFarKeys(state.streetLifeBlocks, bx, bz, 4);
    if (pedestrians >= kPedestrianCap) return;
    uint64_t& random = rng();
    for (int32_t dz = -2; dz <= 2; ++dz) {
        for (int32_t dx = -2; dx <= 2; ++dx) {
            const int32_t X = bx + dx, Z = bz + dz;
            const uint64_t key = openWorldKey(X, Z);
            if (state.streetLifeBlocks.count(key) != 0) continue;
            const glm::vec3 blockCentre(cityBlockCentre(X), 0.0f, cityBlockCentre(Z));
            // A block too far away or not yet loaded is left unmarked, so a later pass tries it
            // again.
            if (openWorldDistance(blockCentre, centre) > kStreetLifeReach) continue;
            if (!columnLoadedAt(world.terrain, blockCentre)) continue;
            // Marked before its spots are read, so a block without any is not looked up again on
            // each pass.
            state.streetLifeBlocks.insert(key);
            std::vector<CityWorldPath>& spots = state.spotScratch;
            world.terrain.cityBlockPaths(X, Z, spots);
            for (const CityWorldPath& spot : spots) {
                // Roughly 45 in 100 customer spots are left empty, which leaves counters for the
                // errands to claim.
                if (spot.kind == 1 && rngFloat(random) < 0.45f) continue;
                Person* person = world.spawnPerson(false, spot.start, false, 0, -1);
                if (person == nullptr) continue;
                standAtActivity(*person, flat(spot.end));
                person->staysAtSpot = spot.kind == 0;
                // A vendor gets a post to return to and no errand. Anyone else starts as if
                // already arrived, with 6 to 25 s left to stay.
                if (spot.kind == 0) {
                    person->vendor = true;
                    person->vendorPost = flat(spot.start);
                } else {
                    person->errandState = 2;
                    person->errandSpot = flat(spot.start);
                    person->errandTimer = rngFloat(random) * 19.0f + 6.0f;
                }
            }
            // One block with spots ends the pass, which spreads the spawning over time; blocks
            // without spots let the search go on.
            if (!spots.empty()) return;
        }
    }
}

// The counts overlap: someone ducking during an errand is counted under both.
ErrandCounts countErrands(const World& world) {
    ErrandCounts counts;
    for (const PersonPtr& person : world.people.list) {
        if (person->removed) continue;
        if (person->errandState == 1) ++counts.going;
        if (person->errandState == 2) ++counts.atPlace;
        if (person->cowerTime > 0.0f) ++counts.ducking;
    }
    return counts;
}

// ---------------------------------------------------------------------------
// Errands
// ---------------------------------------------------------------------------
void World::updateCityErrands(float dt) {
    // streamMetro calls this once per 0.3 s population pass and hands over that step, so the
    // random chances below are per pass, not per frame.
    OpenWorldState& state = openWorld;
    uint64_t& random = rng();
    const glm::vec3 centre = openWorldCentre(*this);
    const int32_t bx = cityBlock(centre.x), bz = cityBlock(centre.z);
    // The counters of the 5 x 5 blocks around the centre are kept as copies and gathered again
    // only when the centre enters another block.
    if (bx != state.errandBlockX || bz != state.errandBlockZ) {
        state.errandBlockX = bx;
        state.errandBlockZ = bz;
        state.errandSpots.clear();
        for (int32_t z = bz - 2; z <= bz + 2; ++z) {
            for (int32_t x = bx - 2; x <= bx + 2; ++x) {
                terrain.cityBlockPaths(x, z, state.spotScratch);
                for (const CityWorldPath& spot : state.spotScratch)
                    if (spot.kind == 1) state.errandSpots.push_back(spot);
            }
        }
    }

    for (size_t i = 0; i < people.list.size(); ++i) {
        Person& p = *people.list[i];
        if (errandsSkip(p)) continue;
        // Fleeing cancels any activity; the flight goes on undisturbed.
        if (p.behaviour == BehaviourFlee) {
            // Clearing the state also frees the counter for others. The vendor flag stays, so a
            // vendor heads back to the post once the flight is over.
            p.errandState = 0;
            p.standingStill = false;
            continue;
        }
        if (p.vendor) {
            if (flatDistance(p.position, p.vendorPost) > kVendorStray) {
                p.standingStill = false;
                // The walk is ordered only when the target is not the post already; otherwise its
                // 25 s would start afresh on each pass.
                if (glm::length(p.wanderPoint - p.vendorPost) > 0.05f) walkTo(p, p.vendorPost, 25.0f);
            } else {
                p.standingStill = true;
                if (p.cowerTime <= 0.0f && rngFloat(random) < 0.05f) sayBackgroundLine(&p, "sell");
            }
            continue;
        }
        if (p.errandState != 0) {
            // The timer serves both states: the time left to reach the counter in state 1, the
            // time left to stay in state 2.
            p.errandTimer -= dt;
            if (p.errandState == 1) {
                // Arrival uses the same 0.9 m as the test for a taken counter. The stay is then
                // drawn between 6 and 14 s.
                if (flatDistance(p.position, p.errandSpot) <= kSpotTaken) {
                    p.errandState = 2;
                    standAtActivity(p, p.errandFacePoint);
                    p.errandTimer = rngFloat(random) * 8.0f + 6.0f;
                    ++state.errandsArrived;
                    sayBackgroundLine(&p, "order");
                } else if (p.errandTimer <= 0.0f) {
                    p.errandState = 0;  // given up
                } else if (glm::length(p.wanderPoint - p.errandSpot) > 0.05f) {
                    // Something else has changed the target, so the walk is ordered again with
                    // only the time that is left, not a new 30 s.
                    walkTo(p, p.errandSpot, p.errandTimer);
                }
            } else {
                if (rngFloat(random) < 0.08f) sayBackgroundLine(&p, chatCue(rngMod(random, 18)));
                if (p.errandTimer <= 0.0f) {
                    p.errandState = 0;
                    p.standingStill = false;
                    // Each draw becomes an offset of up to 25 m either way: 0.5 gives 0 and 0.9
                    // gives +20. Separate statements fix the order of the draws.
                    const float u1 = rngFloat(random);
                    const float u2 = rngFloat(random);
                    walkTo(p, glm::vec2(p.position.x + (2.0f * u2 - 1.0f) * 25.0f, p.position.z + (2.0f * u1 - 1.0f) * 25.0f),
                           15.0f);
                }
            }
            continue;
        }
        // The empty test must come before the pick below, which indexes by the list's size. At
        // 3.5% per 0.3 s pass, an idle person tries about once every 8.6 s.
        if (p.standingStill || state.errandSpots.empty() || rngFloat(random) >= 0.035f) continue;
        const CityWorldPath& spot = state.errandSpots[rngMod(random, uint32_t(state.errandSpots.size()))];
        // A pick that is too far away ends this try; another counter may be drawn on a later pass.
        if (openWorldDistance(spot.start, p.position) > kErrandReach) continue;
        if (!columnLoadedAt(terrain, spot.start) || counterTaken(*this, flat(spot.start), p)) continue;
        // Storing the state and the spot now reserves the counter at once, even against people
        // handled later in this same loop.
        p.errandState = 1;
        p.errandSpot = flat(spot.start);
        p.errandFacePoint = flat(spot.end);
        p.errandTimer = 30.0f;
        walkTo(p, p.errandSpot, 30.0f);
    }
}

// ---------------------------------------------------------------------------
// Background lines: the whole city says at most one every 4 to 7.5 s
// ---------------------------------------------------------------------------
bool World::sayBackgroundLine(Person* person, const char* cue) {
    OpenWorldState& state = openWorld;
    if (person == nullptr || time.clock < state.backgroundGate) return false;
    if (glm::distance(playerPosition(), person->position) > kBackgroundHearing) return false;
    // A line that could not be spoken leaves the gate open, so someone else may still speak in the
    // same pass.
    if (!speak(*person, cue, 1)) return false;
    state.backgroundGate = time.clock + 4.0f + rngFloat(rng()) * 3.5f;
    ++state.backgroundLines;
    return true;
}

// ---------------------------------------------------------------------------
// Food stall
// ---------------------------------------------------------------------------
void World::updateFoodStand(PlayerInput& input) {
    if (scenario.mapKind != 19) return;
    OpenWorldState& state = openWorld;
    // A fixed step per call: the offer comes back after 1200 calls.
    state.foodStandCooldown = std::max(state.foodStandCooldown - 1.0f / 60.0f, 0.0f);
    // The cooldown has already been lowered above, so it also runs down while the player drives or
    // is dead.
    if (player.dead || drivenTank.get() != nullptr || drivenCar.get() != nullptr || isRobotMode() || isGodMode())
        return;
    if (state.foodStandCooldown > 0.0f || player.hudHealth >= 99.5f) return;
    const glm::vec3 here = playerPosition();
    Person* vendor = nullptr;
    for (const PersonPtr& p : people.list) {
        // standingStill is cleared when a vendor strays, so nobody sells while walking back to the
        // post. The first match in the list serves, not the nearest.
        if (p->removed || !p->staysAtSpot || !p->standingStill || p->dead || p->posture == PostureDown) continue;
        if (glm::distance(p->position, here) > 2.6f) continue;
        vendor = p.get();
        break;
    }
    // The prompt is claimed only once a vendor is in reach; if the claim fails, the key press is
    // left untouched.
    if (vendor == nullptr || !claimPrompt(player.prompt, "[E] Comprar comida")) return;
    if (!input.interactPressed) return;
    // The press is used up here so that code reading the same input later does not act on it
    // again.
    input.interactPressed = false;
    fullHeal();
    state.foodStandCooldown = 20.0f;
    // Spoken directly rather than through sayBackgroundLine, so the city-wide gate neither blocks
    // this line nor is moved by it.
    speak(*vendor, "served", 3);
    if (audio) audio->play(Sfx::grab, std::nullopt, 0.7f, 0.1f, 1.0f);
    showMessage("COMISTE: SALUD AL MAXIMO", glm::vec3(0.5f, 1.0f, 0.5f), 0.8f);
}
