// The player's support gadgets: the kamikaze drone, the grenade drone and the
// mortar, as the World holds them in `World::gadgets` (kamikaze drone, grenade
// drone, mortar, in that order; a new game builds the list afresh).
//
// Once per frame `World::updateGadgets` updates every gadget: the selected one
// gets the real input, the others an empty record. A launched gadget drives the
// camera through `World::setCameraOverride` and swallows the rest of the frame's
// input with `PlayerInput::consume`. The drones fly in modes/fpv_drones.cpp, the
// mortar aims and fires in modes/mortar.cpp.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

class World;
struct PlayerInput;
struct ModelInstance;

// The gadget wheel: held open by the gadget key, a sector picked by the pointer.
struct GadgetWheel {
    bool open = false;        // the gadget key held with the wheel shown
    int highlight = -1;       // the wheel sector under the cursor; -1 none
    bool held = false;        // a hold of the gadget key is under way
    float time = 0.0f;        // s the key has been held
    glm::vec2 cursor{0.0f};   // the pointer from the wheel's centre, mouse units
};

// What the HUD shows of a gadget. The caller starts from these defaults.
struct GadgetHud {
    std::string title;      // Spanish; the HUD passes it through tr
    float recharge = 1.0f;  // 1 - cooldown left / cooldown time: 1 when it can be launched again
    float battery = -1.0f;  // flight time left as a fraction 0..1; -1: no battery
    float batteryReserve = 1.0f;  // flight time left / 4 s, clamped to 0..1
    bool flying = false;    // launched and under the player's control
    bool ending = false;    // the ending view (a drone's blast, the mortar's shells)
    std::string status;     // one line of flight or aiming data, while flying
    std::string keyHints;   // while flying
};

class Gadget {
public:
    virtual ~Gadget() = default;
    // Once per frame; the selected gadget gets the real input, the others an empty one.
    virtual void update(World& world, float dt, PlayerInput& input) = 0;
    // Launched: its state is not idle.
    virtual bool isActive() const = 0;
    virtual void hud(GadgetHud& record) const = 0;
    // Appends the gadget's boxes; `time` is the World clock in seconds.
    virtual void draw(std::vector<ModelInstance>& instances, float time) const = 0;

    float cooldownLeft = 0.0f;  // s until the next launch; 0 = ready
};

// The two drones flown from the player's view. They have no body: they move by
// their own integration and find obstacles with rays along their velocity.
class FpvDrone : public Gadget {
public:
    enum State : int { Idle = 0, Flying = 1, Ending = 2 };  // ending: the view on the blast

    void update(World& world, float dt, PlayerInput& input) override;
    bool isActive() const override { return state != Idle; }
    void hud(GadgetHud& record) const override;
    void draw(std::vector<ModelInstance>& instances, float time) const override;

    virtual const char* name() const = 0;         // Spanish title
    virtual const char* actionLabel() const = 0;  // what the fire key does
    virtual float flightTime() const = 0;         // battery seconds at launch
    virtual float rechargeTime() const = 0;       // cooldown after a flight
    virtual void onLaunch() {}
    virtual void action(World& world) = 0;        // the fire key
    virtual void crash(World& world, const glm::vec3& point) = 0;
    virtual void tick(World&, float) {}
    virtual std::string payloadText() const { return {}; }
    virtual void drawPayload(std::vector<ModelInstance>& instances, const glm::mat4& model) const = 0;

    // One frame of flight.
    void fly(World& world, float dt, PlayerInput& input);
    // The blast that ends a flight: the ending view looks at it.
    void explodeAt(World& world, const glm::vec3& point, float radius, float strength);
    // Back to the player, without a blast; the cooldown starts.
    void endFlight(World& world);

    int state = Idle;
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};  // m/s
    glm::vec3 forward{0.0f, 0.0f, 1.0f};  // the camera's view direction
    float battery = 0.0f;      // s of flight left; falls on to -6 once empty
    float stateTime = 0.0f;    // s since the launch or the crash
    float heightAboveGround = 0.0f;
    bool chaseView = false;    // the camera behind the drone; kept from flight to flight
    glm::vec3 blastPoint{0.0f};
    glm::vec3 blastEye{0.0f};  // the ending view's eye
    int blastCount = 0;        // one more per blast
    float yaw = 0.0f;          // the ground direction is (sin yaw, 0, cos yaw)
    float pitch = 0.0f;
    float forwardTilt = 0.0f;  // rad, the body's pitch into the travel
    float sideTilt = 0.0f;     // rad, the body's roll
};

// Flown into a target; blows itself up on the fire key or on impact.
class KamikazeDrone : public FpvDrone {
public:
    const char* name() const override { return "DRON BOMBA"; }
    const char* actionLabel() const override { return "detonar"; }
    float flightTime() const override { return 35.0f; }
    float rechargeTime() const override { return 30.0f; }
    void action(World& world) override;
    void crash(World& world, const glm::vec3& point) override;
    void drawPayload(std::vector<ModelInstance>& instances, const glm::mat4& model) const override;
};

// Carries three grenades and drops them one by one; the flight ends quietly
// after the last has landed.
class GrenadeDrone : public FpvDrone {
public:
    const char* name() const override { return "DRON CON GRANADAS"; }
    const char* actionLabel() const override { return "soltar granada"; }
    float flightTime() const override { return 45.0f; }
    float rechargeTime() const override { return 35.0f; }
    void onLaunch() override;
    void action(World& world) override;
    void crash(World& world, const glm::vec3& point) override;
    void tick(World& world, float dt) override;
    std::string payloadText() const override;
    void drawPayload(std::vector<ModelInstance>& instances, const glm::mat4& model) const override;

    int grenadesLeft = 0;
    float dropCooldown = 0.0f;  // s until the next drop
    float endTimer = 0.0f;      // s until the flight ends after the last grenade
};

// Five shells on a point picked from a camera high above it.
class Mortar : public Gadget {
public:
    enum State : int { Idle = 0, Aiming = 1, Firing = 2 };
    static constexpr int kShells = 5;
    static constexpr float kRecharge = 40.0f;  // s
    static constexpr float kRange = 160.0f;    // m on the ground from where the player stood

    void update(World& world, float dt, PlayerInput& input) override;
    bool isActive() const override { return state != Idle; }
    void hud(GadgetHud& record) const override;
    void draw(std::vector<ModelInstance>& instances, float time) const override;
    void finish(World& world, bool startCooldown);

    int state = Idle;
    glm::vec3 aimPoint{0.0f};  // on the ground
    glm::vec3 aimForward{0.0f, 0.0f, 1.0f};  // the view's ground direction when aiming began
    glm::vec3 origin{0.0f};    // the player's position when aiming began
    float stateTime = 0.0f;    // s since firing
    std::vector<glm::vec3> impactPoints;  // the last salvo's, 0.15 m above the ground
};

// The new game's list: kamikaze drone, grenade drone, mortar, all idle and ready.
std::vector<std::unique_ptr<Gadget>> makeGadgets();
