// The robot's moves: the effects the controls fire (grabs and releases, the
// moves on held people, the punch, the ground moves, the eye laser), and the
// small pure rules they apply: the hold springs, the choke's struggle, the
// pull-apart's tearing rate, the grab target's score, the hard landing's reach.
// The World's sub-step (`World::updateRobotHands`) and the move table
// (`World::fireRobotMove`) call them in robot form.
#pragma once

#include <algorithm>
#include <functional>

#include <glm/glm.hpp>

class World;
class Person;
class VoxelObject;
struct PlayerInput;

namespace robot {

// ---- Hands (robot/robot_hands.cpp) -------------------------------------------
// The person best placed in front of the robot for a neck grab, or null.
Person* findGrabTarget(World& w);
// The free-hands grab: a neck into the right hand, a loose object (not the
// driven tank) into both, or, with nothing in reach and no move running, the
// rip-earth move.
void grabNeck(World& w);
// With a person in the right hand: another person's neck into the left; true
// when one was taken.
bool grabSecondPerson(World& w);
// With a person in the right hand: that person's foot or leg (or an arm) into
// the left hand.
void grabLimb(World& w, bool arm);
// Empties a hand, sending the held body (or the person's nearby parts) off at
// `velocity`; throws faster than 5 m/s are watched for the helicopter.
void releaseHand(World& w, int hand, const glm::vec3& velocity);
// One sub-step of the hands, after the people (`World::updateRobotHands`, in
// robot form, once the ragdoll slams are checked): the flail, the thrown
// bodies, the spring at each held point, the choking, the limbs a fast swing
// tears off, the two-hand pull and the carried object's spring.
void stepHands(World& w, float dt);
// The palm point of hand 0 (right, robot part 9) or 1 (left, part 6).
glm::vec3 gripPoint(const World& w, int hand);
// The person's part when it exists (present, not marked destroyed), else null.
VoxelObject* livePart(const Person& person, int part);
// Every existing part of the person with a dynamic body gets the velocity
// `velocity(its stored position)`.
void setPartVelocities(World& w, Person& person, const std::function<glm::vec3(const glm::vec3&)>& velocity);
// A move's word, translated, while the announcer is on.
void sayMove(World& w, const char* word, const glm::vec3& colour, float size);

// ---- Moves on held people (robot/robot_moves.cpp) ------------------------------
// Each does nothing when its holder, person or head is gone.
void floorSlam(World& w);
void headClash(World& w);
void crushHead(World& w);
void tearApart(World& w);
void updateFlail(World& w, float dt);  // a swung person strikes the others, every sub-step

// ---- Fist and ground (robot/robot_ground.cpp) ----------------------------------
void punch(World& w);
void groundPound(World& w);
void ripEarth(World& w);

// ---- Eye laser and thrown bodies (robot/robot_laser.cpp) -------------------------
void updateLaser(World& w, float dt, bool firing);  // every frame in robot form
void updateThrownBodies(World& w, float dt);         // every sub-step

// ---- Inputs with full hands (robot/robot_held_controls.cpp) ----------------------
// One frame of the controls for grab state `grab` (1 one hand, 2 both, 3 an
// object): the swing and its throw, the second grab, the limb grabs, the slam
// and the crush; the stretch and the halves' throw; the head clash; the throw.
void heldControls(World& w, const PlayerInput& in, float dt, int grab);
// The throw move's effect: the carried object flies along the view and is
// watched for the helicopter.
void throwCarried(World& w);

// ---- Footsteps (robot/world_robot_movement.cpp) -------------------------------
// A footstep of the robot stamps on the people lying under the foot.
void stampFallen(World& w, const glm::vec3& foot);

// ---- Rules ---------------------------------------------------------------------

constexpr int kMoveSource = 101;   // damage source of the blows (a kick's)
constexpr int kBlastSource = 100;  // of the ground pound and the laser (an explosion's)
constexpr glm::vec3 kPalmOffset{0.0f, -0.09f, 0.02f};  // from the hand part to its palm
constexpr glm::vec3 kNeckGrabPoint{0.0f, -0.07f, 0.0f};
constexpr float kChokeSeconds = 8.0f;
constexpr float kThrowTracked = 5.0f;  // m/s: faster throws are watched for the helicopter
constexpr float kThrowDamage = 140.0f;
constexpr float kFlailSpeed = 5.5f;    // m/s: a swung part slower than this strikes nobody

// The pull of a hand on the point it holds, capped at 26000 N.
inline glm::vec3 holdForce(const glm::vec3& target, const glm::vec3& targetVelocity, const glm::vec3& point,
                           const glm::vec3& pointVelocity) {
    glm::vec3 f = 32.0f * (30.0f * (targetVelocity - pointVelocity) + 260.0f * (target - point)) +
                  glm::vec3(0.0f, 32.0f * 9.81f * 0.6f, 0.0f);
    const float length = glm::length(f);
    if (length > 26000.0f) f *= 26000.0f / length;
    return f;
}

// The carry spring on an object of `mass` kg, capped at 90000 + 250 m newtons.
inline glm::vec3 carryForce(float mass, const glm::vec3& target, const glm::vec3& targetVelocity,
                            const glm::vec3& centre, const glm::vec3& velocity) {
    glm::vec3 f = mass * (220.0f * (target - centre) + 28.0f * (targetVelocity - velocity)) +
                  glm::vec3(0.0f, 9.81f * mass, 0.0f);
    const float cap = 90000.0f + 250.0f * mass;
    const float length = glm::length(f);
    if (length > cap) f *= cap / length;
    return f;
}

// How hard a person held by the neck still kicks: fading to nothing at 8 s,
// a fifth of it while being swung.
inline float struggle(float chokeTime, float swingSpeed) {
    const float k = std::max(1.0f - chokeTime / kChokeSeconds, 0.0f);
    return swingSpeed > 2.0f ? 0.2f * k : k;
}

// Tear progress gained per second of a two-hand pull; `trail` is how far the
// two held points lag past 0.22 m behind their palms, summed. Zero means the
// progress decays instead.
inline float tearRate(float stretch, float trail) {
    return (stretch > 0.35f && trail > 0.0f) ? trail * (2.5f * stretch + 1.2f) : 0.0f;
}

// The neck grab's score of a head `flat` metres away horizontally, `rise`
// metres over the eye line, with `facing` the cosine to the view; false when
// out of reach.
inline bool grabScore(float flat, float rise, float facing, float& score) {
    if (flat > 2.9f || rise < -2.0f || rise > 1.2f || facing < 0.25f) return false;
    score = (1.0f - facing) * 2.0f + flat + std::abs(rise) * 0.3f;
    return true;
}

// A hard landing at `speed` m/s: its strength 0..1, the radius that throws
// people and the crater's radius (0: none).
struct LandingReach {
    float t;
    float radius;
    float crater;
};
inline LandingReach landingReach(float speed) {
    const float t = std::clamp((speed - 7.0f) / 12.0f, 0.0f, 1.0f);
    return {t, 3.0f * t + 2.5f, t > 0.5f ? 0.5f * t + 0.6f : 0.0f};
}

// A ripped rock's mass for `solid` voxels of `voxelSize` metres.
inline float rockMass(int solid, float voxelSize) {
    return std::clamp(float(solid) * voxelSize * voxelSize * voxelSize * 1800.0f, 60.0f, 2500.0f);
}

}  // namespace robot
