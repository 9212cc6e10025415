// The player's support gadgets: the kamikaze drone, the grenade drone and the
// mortar, as the World holds them in `World::gadgets` (kamikaze drone, grenade
// drone, mortar, in that order, when the game mode allows support).
//
// For now these are the records and fields the scenario scripts read; no game
// mode builds the list yet, so it stays empty and every gadget step stays idle.
// The gadgets' flight, aiming and firing replace these records' defaults.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

// What the HUD shows of the current gadget.
struct GadgetHud {
    std::string title;
    float recharge = 1.0f;  // 1 - cooldown left / cooldown time: 1 when it can be launched again
    float battery = 1.0f;   // fraction left
    bool flying = false;
    bool ending = false;
    std::string keyHints;
};

class Gadget {
public:
    virtual ~Gadget() = default;
    // Launched: its state is not idle.
    virtual bool isActive() const = 0;
    virtual void hud(GadgetHud& record) const {
        record = GadgetHud{};
        record.recharge = cooldownTime > 0.0f ? 1.0f - cooldownLeft / cooldownTime : 1.0f;
        record.flying = isActive();
    }

    float cooldownLeft = 0.0f;
    float cooldownTime = 0.0f;
};

// The two drones flown from the player's view.
class FpvDrone : public Gadget {
public:
    enum State : int { Idle = 0, Flying = 1, Ending = 2 };  // ending: the chase camera on the blast

    bool isActive() const override { return state != Idle; }

    int state = Idle;
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};  // m/s
    glm::vec3 blastPoint{0.0f};
    int blastCount = 0;        // one more per blast
    bool chaseView = false;    // the camera behind the drone
};

class KamikazeDrone : public FpvDrone {};

class GrenadeDrone : public FpvDrone {
public:
    int grenadesLeft = 3;
};

class Mortar : public Gadget {
public:
    enum State : int { Idle = 0, Aiming = 1, Firing = 2 };

    bool isActive() const override { return state != Idle; }

    int state = Idle;
    std::vector<glm::vec3> impactPoints;  // the last salvo's, 0.15 m above the ground
};
