// The support gadgets' list: the new game's gadgets, the per-frame driver with the
// "next" key and the radial wheel, the permission to launch, the camera override
// the gadgets fly with, and the grenade the drone lets go.
#include <algorithm>
#include <cmath>

#include "audio/Audio.h"
#include "modes/GameMode.h"
#include "voxel/Random.h"
#include "world/GrenadeBody.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {

constexpr float kWheelDelay = 0.22f;      // s of hold before the wheel opens
constexpr float kWheelRadius = 140.0f;    // the pointer's reach, mouse units
constexpr float kWheelDeadZone = 30.0f;   // closer to the centre nothing is picked
constexpr float kTwoPi = 6.28318531f;

// The indoor maps of rooms, doors and windows.
bool indoorMap(int kind) { return kind == 1 || kind == 4 || kind == 8 || kind == 9 || kind == 12; }

}  // namespace

std::vector<std::unique_ptr<Gadget>> makeGadgets() {
    std::vector<std::unique_ptr<Gadget>> list;
    list.push_back(std::make_unique<KamikazeDrone>());
    list.push_back(std::make_unique<GrenadeDrone>());
    list.push_back(std::make_unique<Mortar>());
    return list;
}

void World::makeScenarioGadgets() { gadgets = makeGadgets(); }

Gadget* World::currentGadget() const {
    const int index = weapons.selectedGadget;
    if (index < 0 || index >= static_cast<int>(gadgets.size())) return nullptr;
    return gadgets[static_cast<size_t>(index)].get();
}

void World::selectGadget(int index) {
    if (index < 0 || index >= static_cast<int>(gadgets.size())) return;
    const Gadget* current = currentGadget();
    if (current != nullptr && current->isActive()) return;
    weapons.selectedGadget = index;
}

float World::groundHeight(float x, float z) const { return terrain.heightAt(x, z); }

bool World::canUseGadgets() const {
    if (god.godMode || robotMode || scenario.menuScene || player.dead) return false;
    if (drivenTank || view.bulletCam.active) return false;
    if (const GameMode* mode = gameMode(); mode != nullptr && (!mode->allowsSupport() || mode->isZombieMode())) {
        return false;
    }
    if (indoorMap(scenario.mapKind) || isGameOver()) return false;
    RideSeat seat;
    return !planeSeat(seat) && !submarineSeat(seat);
}

void World::setCameraOverride(bool on, const glm::vec3& eye, const glm::vec3& target, float fov,
                              const glm::vec3& up) {
    scenario.fixedCamera = on;
    scenario.fixedEye = eye;
    scenario.fixedTarget = target;
    if (on) {
        scenario.fixedUp = up;
        options.fov = fov;
    } else {
        scenario.fixedUp = glm::vec3(0.0f, 1.0f, 0.0f);
        options.fov = 40.0f;
    }
}

void World::updateGadgets(float h, PlayerInput& input) {
    if (gadgets.empty()) return;
    const int count = static_cast<int>(gadgets.size());
    int& selected = weapons.selectedGadget;
    selected = std::clamp(selected, 0, count - 1);

    if (input.gadgetNextPressed && !gadgets[size_t(selected)]->isActive() && canUseGadgets()) {
        selected = (selected + 1) % count;
        if (audio) audio->play(Sfx::ui_click, std::nullopt, 0.7f, 0.0f, 1.0f);
    }

    // A launch happens when the key is let go, so a hold can open the wheel
    // instead; only a gadget already in the air sees the key go down.
    bool launch = input.gadgetPressed;
    if (gadgets[size_t(selected)]->isActive()) {
        gadgetWheel.held = false;
        gadgetWheel.open = false;
    } else if (input.gadgetHeld) {
        if (!gadgetWheel.held) {
            gadgetWheel.held = true;
            gadgetWheel.time = 0.0f;
            gadgetWheel.cursor = glm::vec2(0.0f);
            gadgetWheel.highlight = -1;
        }
        gadgetWheel.time += h;
        launch = false;
        if (gadgetWheel.time > kWheelDelay && canUseGadgets() && count >= 2) {
            if (!gadgetWheel.open) {
                if (audio) audio->play(Sfx::ui_hover, std::nullopt, 0.6f, 0.0f, 1.0f);
                gadgetWheel.open = true;
            }
            gadgetWheel.cursor += glm::vec2(input.lookDx, input.lookDy);
            const float r = glm::length(gadgetWheel.cursor);
            if (r > kWheelRadius) gadgetWheel.cursor *= kWheelRadius / r;
            int item = -1;
            if (r > kWheelDeadZone) {
                // 0 points straight up and the angle grows clockwise, as the HUD draws the items.
                float a = std::atan2(gadgetWheel.cursor.x, -gadgetWheel.cursor.y);
                if (a < 0.0f) a += kTwoPi;
                item = static_cast<int>(std::floor(a / (kTwoPi / float(count)) + 0.5f)) % count;
            }
            if (item != gadgetWheel.highlight && item >= 0 && audio) {
                audio->play(Sfx::ui_hover, std::nullopt, 0.4f, 0.05f, 1.0f);
            }
            gadgetWheel.highlight = item;
            input.lookDx = input.lookDy = 0.0f;
            input.fireHeld = input.firePressed = false;
        }
    } else if (gadgetWheel.held) {
        gadgetWheel.held = false;
        if (gadgetWheel.open) {
            if (gadgetWheel.highlight >= 0 && gadgetWheel.highlight != selected) {
                selected = gadgetWheel.highlight;
                if (audio) audio->play(Sfx::ui_click, std::nullopt, 0.8f, 0.0f, 1.0f);
            }
            launch = false;
        } else {
            launch = true;  // a tap, or a hold while the wheel could not open
        }
        gadgetWheel.open = false;
    }
    input.gadgetPressed = launch;

    PlayerInput idle;
    for (int i = 0; i < count; ++i) {
        if (i == selected) continue;
        idle = PlayerInput{};
        gadgets[size_t(i)]->update(*this, h, idle);
    }
    gadgets[size_t(selected)]->update(*this, h, input);
}

void World::drawGadgets(std::vector<ModelInstance>& out) const {
    for (const std::unique_ptr<Gadget>& gadget : gadgets) gadget->draw(out, time.clock);
}

void World::dropGrenade(const glm::vec3& point, const glm::vec3& velocity, float fuse) {
    auto grenade = std::make_unique<Grenade>();
    grenade->tag.owner = grenade.get();
    BodySpec spec = grenadeBody(*grenade, point);
    spec.friction = 0.7f;
    spec.restitution = 0.2f;
    grenade->bodyId = physics.createBody(spec);
    physics.setLinearVelocity(grenade->bodyId, velocity);
    physics.setAngularVelocity(grenade->bodyId, 6.0f * randomUnitVector(rng()));
    grenade->transform = grenade->bodyId != kInvalidBodyId ? physics.bodyTransform(grenade->bodyId) : glm::mat4(1.0f);
    if (grenade->bodyId == kInvalidBodyId) grenade->transform[3] = glm::vec4(spec.position, 1.0f);
    grenade->fuse = fuse;
    weaponSide.liveGrenades.push_back(std::move(grenade));
    if (audio) audio->play(Sfx::grenade_pin, std::nullopt, 0.7f, 0.08f, 1.0f);
}
