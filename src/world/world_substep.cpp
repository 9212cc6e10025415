// The fixed sub-step: everything that must move in step with the physics. The
// frame update calls `tick` at most four times a frame, each time with
// dt = scale / 60 s of game time (scale 1, or less while time is slowed). In
// order: the player's character (carried by a ride, else walked), the people
// (far fighters staggered), the sub-step features, the disasters, the floating
// dead, the vessels, the physics step, the objects' transforms, projectiles,
// particles, fire and bleeding.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "world/FrameProfiler.h"
#include "world/PhysicsSunkBodies.h"
#include "world/World.h"

namespace {

constexpr float kFarFighterDistance = 55.0f;  // m from the eye
constexpr int kFarFighterStride = 3;

}  // namespace

bool isFarFighter(int side, bool alive, bool standing, const glm::vec3& position, const glm::vec3& eye) {
    return side != 0 && alive && standing && glm::length(position - eye) > kFarFighterDistance;
}

// The stagger is spread over the crowd by index, so each sub-step updates about
// a third of the far fighters.
int personStepFactor(int lodCounter, int index, bool farFighter) {
    if (!farFighter) return 1;
    const long long n = (long long)lodCounter + index + 1;
    return n % kFarFighterStride == 0 ? kFarFighterStride : 0;
}

// The second term cancels the sub-step's gravity, so the part drifts up toward 1.2 m/s.
glm::vec3 floatingDeadVelocity(const glm::vec3& velocity, float dt, float gravityScale) {
    glm::vec3 v = velocity;
    v.y += std::min(2.0f * dt, 1.0f) * (1.2f - v.y) + gravityScale * 9.81f * dt;
    return v;
}

void World::tick(float dt, const PlayerInput& input) {
    ProfileScope section(kProfileFixedStep);
    fixedStepCount += 1;

    placeCharacter(dt, input);
    stepPeopleTimed(dt);

    stepGrab(dt, input);
    holdHumanShield();
    stepGodTools(dt);
    updateRobotHands(dt);
    stepHarpoon(dt);
    stepLasso(dt);
    stepSlingSwing(dt);
    pullStuckBodyPart(dt);
    updateDogs(dt);
    updateQuadrupeds(dt);
    updateBalancers(dt);
    updateAcidPools(dt);
    updateGunship(dt);
    updateHeldShields(dt);
    updateCasingsAndSmoke(dt);
    updateAbomination(dt);
    updateLeviathan(dt);
    stepShredders(dt);

    // The tornado and the black holes add their push; the next movement step reads it.
    scenario.disasterWind = glm::vec3(0.0f);
    updateTornado(dt);
    updateBlackHoles(dt);
    updateEarthquake(dt);

    if ((options.mutators & Mutator::FloatingDead) != 0) liftFloatingDead(dt);

    stepBuoyancy(dt);
    stepBoats(dt);
    stepSubmarines(dt);
    stepPlanes(dt);

    {
        ProfileScope physicsSection(kProfilePhysics);
        physics.step(dt);
        liftSunkBodies(physics, terrain);
    }
    for (const VoxelObjectPtr& object : objects) {
        if (!object || object->destroyed || object->isStatic) continue;
        object->transform = physics.bodyTransform(object->body);
    }

    stepProjectiles(dt);
    {
        ProfileScope particlesSection(kProfileParticles);
        updateParticles(dt);
    }
    updateFire(dt);
    updateObjectBleeding(dt);
}

// A ride holds the character where the player sits and lends it its velocity;
// only on foot (or as the robot) does the movement step run.
void World::placeCharacter(float dt, const PlayerInput& input) {
    RideSeat seat;
    bool seated = tankSeat(seat);
    if (!seated && player.playerRagdoll) {
        seat.position = player.ragdollParkingPoint;
        seat.velocity = glm::vec3(0.0f);
        seated = true;
    }
    seated = seated || carSeat(seat) || boatSeat(seat) || submarineSeat(seat) || planeSeat(seat) || riderSeat(seat);
    if (seated) {
        if (player.character) player.character->setPosition(seat.position);
        player.velocity = seat.velocity;
        return;
    }
    if (robotMode) {
        updateRobotMovement(dt, input);
    } else {
        movePlayer(dt, input);
    }
}

void World::stepPeopleTimed(float dt) {
    time.peopleLodCounter += 1;
    const glm::vec3 eye = god.godMode ? god.cameraEye : leanEyePosition();
    const auto start = std::chrono::steady_clock::now();
    stepPeople(dt, eye);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    selfTest.peopleUpdateMs += std::chrono::duration<double, std::milli>(elapsed).count();
    selfTest.peopleUpdateSteps += 1;
}
