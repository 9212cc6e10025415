// The World's checkpoint race: the start beside the circuit, the countdown
// with the car held, the checkpoints, the finish and its records, and the two
// turning rings over the next checkpoints.
#include <cmath>
#include <memory>
#include <optional>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>

#include "modes/Race.h"
#include "world/World.h"

namespace {

// One record per live World (see modes/Race.h).
std::unordered_map<const World*, std::unique_ptr<RaceState>>& raceStates() {
    // The map owns the records, so a reference handed out by raceState stays good until
    // dropRaceState erases that World's entry.
    static std::unordered_map<const World*, std::unique_ptr<RaceState>> states;
    return states;
}

// Silent when the World has no audio, so callers need no check of their own.
void raceSound(World& world, Sfx id, float volume) {
    if (world.audio) world.audio->play(id, std::nullopt, volume, 0.0f, 1.0f);
}

// The car the player drives: the driven tank, else the driven car.
World::Vehicle* drivenRaceCar(World& world) {
    if (World::Vehicle* tank = world.drivenTank.get()) return tank;
    return world.drivenCar.get();
}

// Closes a completed race: the session's best time and the stored one are each tested, then the
// race is emptied. The time is copied first because the reset at the end wipes it.
void finishRace(World& world, RaceState& s) {
    const float time = s.race.time;
    // Judged before bestTime is overwritten; afterwards the run would be compared with itself.
    const bool record = raceIsRecord(s.bestTime, time);
    if (record) s.bestTime = time;
    world.showMessage(raceFinishText(time, record), glm::vec3(0.4f, 1.0f, 0.4f), 1.4f);
    if (world.feedback.recordStats) {
        StatsStore& stats = world.feedback.stats;
        // The saved best is compared separately, since bestTime may have been set by a run made
        // while recordStats was off.
        if (raceIsRecord(storedBestRaceTime(stats.get("carrera_mejor")), time)) stats.set("carrera_mejor", time);
        stats.add("carreras", 1.0);
    }
    world.announce("wave", true);
    // lastTime lives outside Race, so it survives the reset on the next line and can still be read
    // after the finish.
    s.lastTime = time;
    s.race = Race{};
}

}  // namespace

RaceState& raceState(World& world) {
    std::unique_ptr<RaceState>& state = raceStates()[&world];
    if (!state) state = std::make_unique<RaceState>();
    return *state;
}

// A World that never ran a race reads a default record: the queries make none.
const RaceState& raceState(const World& world) {
    static const RaceState kNoRace;
    const auto it = raceStates().find(&world);
    return it == raceStates().end() ? kNoRace : *it->second;
}

// Records are keyed by the World's address, so an entry left behind could be picked up by a later
// World at the same address. The markers are released before the erase destroys their owner. A
// second call finds no entry and does nothing.
void dropRaceState(const World& world) {
    auto it = raceStates().find(&world);
    if (it == raceStates().end()) return;
    it->second->markers.release();
    raceStates().erase(it);
}

bool isRaceActive(const World& world) { return raceState(world).race.active; }

glm::vec3 nextCheckpointPosition(const World& world) {
    const Race& race = raceState(world).race;
    // The zero vector stands for no checkpoint, so a caller that must tell it from a real position
    // asks isRaceActive first.
    if (!race.active || race.next < 0 || race.next >= int(race.checkpoints.size())) return glm::vec3(0.0f);
    return race.checkpoints[size_t(race.next)];
}

int raceCheckpointIndex(const World& world) { return raceState(world).race.next; }
int raceCheckpointCount(const World& world) { return int(raceState(world).race.checkpoints.size()); }
float raceElapsed(const World& world) { return raceState(world).race.time; }
float lastRaceTime(const World& world) { return raceState(world).lastTime; }

bool startRace(World& world) {
    RaceState& s = raceState(world);
    if (!raceMapKind(world.scenario.mapKind) || world.scenario.menuScene || s.race.active) return false;
    const glm::vec3 p = world.playerPosition();
    const std::array<glm::vec2, 8> circuit = raceCircuit(world.scenario.mapKind, p);
    // Zero or less means no best time is known yet this session; only then is the saved one
    // loaded.
    if (s.bestTime <= 0.0f && world.feedback.recordStats)
        s.bestTime = storedBestRaceTime(world.feedback.stats.get("carrera_mejor"));
    const int start = nearestCircuitPoint(circuit, p);
    const auto ground = [&world](const glm::vec2& xz) {
        return glm::vec3(xz.x, world.terrain.groundBelow(glm::vec3(xz.x, 3.0f, xz.y)), xz.y);
    };
    std::vector<glm::vec3> checkpoints;
    for (int index : raceCheckpointOrder(start)) checkpoints.push_back(ground(circuit[size_t(index)]));
    const glm::vec3 from = ground(circuit[size_t(start)]);
    // With x as the first argument, heading 0 looks along +z: a checkpoint 10 m away along +x
    // gives atan2(10, 0), about 1.57.
    const float heading = std::atan2(checkpoints[0].x - from.x, checkpoints[0].z - from.z);
    World::Vehicle* jeep = world.spawnScriptJeep(from, heading, 0);  // the map build's jeep, reached from outside the World
    // Returning before s.race is assigned leaves the World without a half-started race.
    if (jeep == nullptr) return false;
    // The checkpoints are moved out here, so the heading had to be taken from the local list
    // earlier.
    s.race = Race{true, std::move(checkpoints), 0, 0.0f, kRaceCountdown};
    world.enterVehicle(*jeep);
    // The driver starts looking down the road to the first checkpoint: the car
    // is held through the countdown, and the seat's view only recentres once it moves.
    world.player.yaw = heading;
    world.player.pitch = -0.16f;
    world.showMessage("CARRERA: 12 PUNTOS DE CONTROL", glm::vec3(1.0f, 0.85f, 0.3f), 1.0f);
    return true;
}

// Only the running race is emptied; the best and last times stay.
void World::resetRace() { raceState(*this).race = Race{}; }

void World::updateRace(float h) {
    RaceState& s = raceState(*this);
    Race& race = s.race;
    if (!race.active) return;
    // Death or a change to a map without races cancels the run, with no message and no recorded
    // time.
    if (!raceMapKind(scenario.mapKind) || player.dead) {
        race = Race{};
        return;
    }
    if (race.countdown > 0.0f) {
        // A sound plays when the rounded-up count changes: 2.01 to 1.99 goes from 3 to 2 and
        // clicks, while 0.01 to -0.01 reaches zero and plays the start sound.
        const float before = std::ceil(race.countdown);
        race.countdown -= h;
        const float after = std::ceil(race.countdown);
        if (after != before) raceSound(*this, after <= 0.0f ? Sfx::medal : Sfx::ui_click, 0.9f);
        // The horizontal speed is cancelled on each countdown step, but the vertical part is kept
        // so the car can still settle on the ground.
        if (Vehicle* car = drivenRaceCar(*this); car != nullptr && physics.isValid(car->bodyId)) {
            const glm::vec3 v = physics.linearVelocity(car->bodyId);
            physics.setLinearVelocity(car->bodyId, glm::vec3(0.0f, v.y, 0.0f));
        }
        // The race clock and the checkpoints wait until the countdown has run out.
        return;
    }
    race.time += h;
    const glm::vec3 p = playerPosition();
    if (race.next < int(race.checkpoints.size())) {
        const glm::vec3& c = race.checkpoints[size_t(race.next)];
        // Height is left out, so a bump or a jump does not make the car miss the checkpoint.
        if (glm::length(glm::vec2(c.x - p.x, c.z - p.z)) < kRaceCheckpointReach) {
            race.next += 1;
            raceSound(*this, Sfx::medal, 0.6f);
            if (race.next >= int(race.checkpoints.size())) {
                // finishRace replaces s.race, which frees the list that c points into; nothing may
                // use c after this call.
                finishRace(*this, s);
                return;
            }
        }
    }
    if (race.time > kRaceGiveUpTime) race = Race{};
}

void World::drawRaceCheckpoints(Renderer& renderer) {
    RaceState& s = raceState(*this);
    if (s.markers.vao == 0) {
        if (!gpuMeshes_) return;
        s.markers.create(renderer.cubeVbo, renderer.cubeIbo);
    }
    s.instances.clear();
    const Race& race = s.race;
    const float T = time.clock;
    // The second ring is missing when only the last checkpoint is left. Without an active race the
    // loop adds nothing, and the empty list uploaded below clears the old rings.
    for (int k = 0; k < 2 && race.active; ++k) {
        const int index = race.next + k;
        if (index < 0 || index >= int(race.checkpoints.size())) break;
        const glm::vec3 c = race.checkpoints[size_t(index)];
        const float omega = k == 0 ? 0.8f : 0.3f;
        const glm::vec4 colour = k == 0 ? glm::vec4(1.0f, 0.85f, 0.2f, 3.0f) : glm::vec4(0.5f, 0.45f, 0.2f, 1.0f);
        for (int j = 0; j < 28; ++j) {
            // Each of the 28 steps places one cube on each of two upright circles crossing at
            // right angles. Their radius is 3.2 and their centre 3.2 above the checkpoint, so they
            // reach from its ground to 6.4 m up.
            const float a = float(j) * 6.2831f / 28.0f + omega * T;
            const float y = c.y + 3.2f + 3.2f * std::sin(a);
            for (const glm::vec3& at : {glm::vec3(c.x + 3.2f * std::cos(a), y, c.z), glm::vec3(c.x, y, c.z + 3.2f * std::cos(a))}) {
                ModelInstance cube;
                cube.model = glm::scale(glm::translate(glm::mat4(1.0f), at), glm::vec3(0.22f));
                cube.color = colour;
                s.instances.push_back(cube);
            }
        }
    }
    s.markers.setInstances(s.instances.data(), int32_t(s.instances.size()));
    renderer.drawInstanced(s.markers);
}
