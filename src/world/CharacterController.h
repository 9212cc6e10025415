// The kinematic capsule that carries the player (and the robot) through the world.
//
// It is not a body: it sweeps its capsule through the physics world and slides
// along what it meets (collide and slide), walks up steps, sticks to the floor
// when walking down slopes and stairs, refuses slopes steeper than its limit,
// pushes dynamic bodies with a capped force and ignores debris. It reports its
// ground state, the body it stands on and that body's velocity at the contact.
//
// The origin is the foot point: the capsule is raised so its bottom touches it.
// A small gap (`kPadding`) is kept between the capsule and every surface, so
// horizontal sweeps never graze the seams between the boxes of voxel floors.
#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "world/Physics.h"

struct CharacterSettings {
    float mass = 80.0f;           // kg
    float maxStrength = 300.0f;   // N: the most the character pushes other bodies with
    float maxSlopeAngle = 0.872664626f;  // 50 degrees
    float radius = 0.3f;          // capsule radius
    float halfHeight = 0.6f;      // half height of the capsule's cylinder
    float shapeOffsetY = 0.9f;    // capsule centre above the origin
    float supportingHeight = 0.3f;  // contacts below this height over the feet support
};

struct CharacterUpdateSettings {
    float stickToFloorStepDown = 0.5f;  // m
    float walkStairsStepUp = 0.4f;      // m
    float minStepForward = 0.02f;       // m
    float stepForwardTest = 0.15f;      // m
    float cosForwardContactAngle = 0.258819045f;  // cos 75°
};

enum class GroundState : uint8_t {
    OnGround,       // on a slope it can walk
    OnSteepGround,  // supported, but the slope is too steep to walk
    NotSupported,   // touching something that does not hold it up
    InAir,
};

class CharacterController {
public:
    static constexpr float kPadding = 0.02f;

    CharacterController(Physics& physics, const CharacterSettings& settings, const glm::vec3& position);
    ~CharacterController();
    CharacterController(const CharacterController&) = delete;
    CharacterController& operator=(const CharacterController&) = delete;

    const CharacterSettings& settings() const { return settings_; }
    glm::vec3 position() const { return position_; }
    // Teleport: no sweep, the ground is probed again.
    void setPosition(const glm::vec3& position);
    glm::vec3 linearVelocity() const { return velocity_; }
    void setLinearVelocity(const glm::vec3& velocity) { velocity_ = velocity; }

    GroundState groundState() const { return groundState_; }
    bool isSupported() const { return groundState_ == GroundState::OnGround || groundState_ == GroundState::OnSteepGround; }
    BodyId groundBodyId() const { return groundBody_; }
    glm::vec3 groundPosition() const { return groundPoint_; }
    glm::vec3 groundNormal() const { return groundNormal_; }
    glm::vec3 groundVelocity() const { return groundVelocity_; }

    // Moves by the velocity over dt with collide and slide; the velocity loses
    // what pointed into the surfaces met.
    void update(float dt, const glm::vec3& gravity);
    // `update`, then stick to the floor and walk up stairs.
    void extendedUpdate(float dt, const glm::vec3& gravity, const CharacterUpdateSettings& settings);

private:
    struct Sweep {
        bool hit = false;
        float fraction = 1.0f;
        glm::vec3 normal{0.0f};
        glm::vec3 point{0.0f};
        BodyId body = kInvalidBodyId;
    };

    Sweep sweep(const glm::vec3& from, const glm::vec3& to) const;
    // Moves as far as the way allows; true when a steep surface stopped it.
    bool moveAndSlide(const glm::vec3& displacement, float dt);
    void recoverFromPenetration();
    void probeGround();
    bool stickToFloor(float stepDown);
    bool walkStairs(const glm::vec3& horizontalStep, const CharacterUpdateSettings& settings);
    bool walkable(const glm::vec3& normal) const { return normal.y >= cosMaxSlope_; }
    void push(const Sweep& hit, float dt);

    struct Geometry;  // the capsule on the library side
    std::unique_ptr<Geometry> geometry_;
    Physics& physics_;
    CharacterSettings settings_;
    float cosMaxSlope_;
    glm::vec3 position_;
    glm::vec3 velocity_{0.0f};
    GroundState groundState_ = GroundState::InAir;
    BodyId groundBody_ = kInvalidBodyId;
    glm::vec3 groundPoint_{0.0f};
    glm::vec3 groundNormal_{0.0f, 1.0f, 0.0f};
    glm::vec3 groundVelocity_{0.0f};
    glm::vec3 steepNormal_{0.0f};  // the last steep surface that stopped the move
    float pushBudget_ = 0.0f;      // impulse left to push bodies with this update
};
