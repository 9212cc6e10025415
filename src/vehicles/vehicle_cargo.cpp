// Bodies as cargo: the player drags a limp body to the back of a VAN, the side
// of a pickup or the garbage truck's hopper and loads it with the interact key.
// Loaded bodies lie in numbered slots of the box, ride along, bleed on the floor
// and drip under the tail; a VAN's rear doors open and close on the same key.
// Every half second the box takes in a body thrown into it by itself.
//
// Membership: a VAN's or pickup's `cargo` lists its bodies by `Ref<Person>`, and
// each listed person carries `inCargo` (the run-overs and the corpse limit spare
// it). A reference to a removed person reads null, so the update, the loading
// and `releaseCargo` never reach a record that has gone. The garbage truck keeps
// no list: a body lies in its hopper until the press grinds it
// (garbage_press.cpp).
//
// Draws that only change the looks (stains, drips, which body bleeds) come
// from the looks-only source.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/localization.h"
#include "audio/Audio.h"
#include "people/Person.h"
#include "player/InteractionPrompt.h"
#include "vehicles/CargoRules.h"
#include "vehicles/VehicleTypes.h"
#include "voxel/FxRandom.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

using namespace vehicles;

namespace {
constexpr uint8_t kGlass = 27;
const glm::vec3 kFullColour(1.0f, 0.6f, 0.2f);
const glm::vec3 kCountColour(0.85f, 0.2f, 0.15f);

bool carriesCargo(int type) { return type == kVan || type == kPickup || type == kGarbageTruck; }

// The part that stands for the whole body: chest, else abdomen, else pelvis.
const VoxelObject* referencePart(const Person& person) {
    for (int part : {PartChest, PartAbdomen, PartPelvis}) {
        const VoxelObject* o = person.parts[size_t(part)];
        if (o != nullptr && !o->destroyed) return o;
    }
    return nullptr;
}

glm::vec3 carPoint(const glm::mat4& transform, const glm::vec3& local) {
    return glm::vec3(transform * glm::vec4(local, 1.0f));
}

bool lyingPersonGone(const Person* person) { return person == nullptr || person->removed || !person->hasAnyPart(); }
}  // namespace

// ---------------------------------------------------------------------------
// The prompts at the back
// ---------------------------------------------------------------------------
bool World::updateCargoInteraction(PlayerInput& input) {
    Person* carried = weapons.grab.person.get();
    if (carried != nullptr && (carried->removed || carried->posture != PostureDown)) carried = nullptr;
    const glm::vec3 P = playerPosition() + glm::vec3(0.0f, 0.9f, 0.0f);

    Vehicle* chosen = nullptr;
    float chosenDistance = 0.0f;
    for (const std::unique_ptr<Vehicle>& v : vehicles) {
        if (v->isMotorbike || v->isTank || v->destroyed || !carriesCargo(v->typeIndex)) continue;
        if (v->body == nullptr || v->body->destroyed || !physics.isValid(v->bodyId)) continue;
        const glm::mat4 transform = physics.bodyTransform(v->bodyId);
        const glm::vec3 local(glm::inverse(transform) * glm::vec4(P, 1.0f));
        if (!cargoApproach(v->typeIndex, local, carried != nullptr).near()) continue;
        const float d = glm::distance(P, carPoint(transform, glm::vec3(0.0f, 0.0f, carType(v->typeIndex).cargoBoxMin.z)));
        if (chosen == nullptr || d < chosenDistance) {
            chosen = v.get();
            chosenDistance = d;
        }
    }
    if (chosen == nullptr) return false;
    Vehicle& v = *chosen;

    const bool use = input.interactPressed;
    if (v.typeIndex == kGarbageTruck) {
        if (carried == nullptr && v.pressPhase >= 0.0f) return false;
        if (!claimPrompt(player.prompt, carried != nullptr ? tr("[E] Tirar el cuerpo al camion") : tr("[E] Accionar la prensa")))
            return true;
        if (use) {
            input.interactPressed = false;
            if (carried != nullptr)
                loadBodyIntoVehicle(v, carried);
            else
                startPress(v);
        }
        return true;
    }
    if (v.typeIndex == kPickup) {
        if (carried == nullptr) return false;
        if (!claimPrompt(player.prompt, tr("[E] Subir el cuerpo a la caja"))) return true;
        if (use) {
            input.interactPressed = false;
            loadBodyIntoVehicle(v, carried);
        }
        return true;
    }
    // The VAN.
    const char* offer = !v.rearDoorsOpen     ? tr("[E] Abrir las puertas")
                        : carried != nullptr ? tr("[E] Meter el cuerpo en la van")
                                             : tr("[E] Cerrar las puertas");
    if (!claimPrompt(player.prompt, offer)) return true;
    if (use) {
        input.interactPressed = false;
        if (!v.rearDoorsOpen)
            setVanDoorsOpen(v, true);
        else if (carried != nullptr)
            loadBodyIntoVehicle(v, carried);
        else
            setVanDoorsOpen(v, false);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------
bool World::loadBodyIntoVehicle(Vehicle& v, Person* person) {
    if (person == nullptr || person->removed || v.isMotorbike || v.isTank || !carriesCargo(v.typeIndex)) return false;
    if (v.body == nullptr || v.body->destroyed || !physics.isValid(v.bodyId)) return false;
    if (person->posture != PostureDown || !person->hasAnyPart()) return false;
    const glm::mat4 transform = physics.bodyTransform(v.bodyId);
    const glm::vec3 boxCentre = carPoint(transform, cargoBoxCentre(v.typeIndex));
    const bool grabbed = weapons.grab.person.refersTo(person);
    const auto leaveOtherBoxes = [&] {
        for (const std::unique_ptr<Vehicle>& other : vehicles) {
            if (other.get() == &v) continue;
            std::erase_if(other->cargo, [&](const Ref<Person>& held) { return held.refersTo(person); });
        }
    };

    // The hopper: the next free slot by the bodies already lying in it. A body
    // taken from a VAN or pickup leaves its list, or it would snap back there.
    if (v.typeIndex == kGarbageTruck) {
        leaveOtherBoxes();
        person->inCargo = false;
        const glm::mat4 toTruck = glm::inverse(transform);
        int count = 0;
        for (const PersonPtr& other : people.list) {
            if (other.get() == person || other->removed) continue;
            const VoxelObject* pelvis = other->parts[PartPelvis];
            if (pelvis == nullptr || pelvis->destroyed || !physics.isValid(pelvis->body)) continue;
            if (hopperContains(toTruck, physics.bodyPosition(pelvis->body), 0.0f)) ++count;
        }
        placeBodyInHopper(v, *person, count);
        if (grabbed) weapons.grab = GrabState{};
        if (audio) {
            audio->play(Sfx::body_fall, boxCentre, 0.9f, 0.1f, 1.0f);
            audio->play(Sfx::metal_hit, boxCentre, 0.5f, 0.1f, 1.0f);
        }
        return true;
    }

    const bool van = v.typeIndex == kVan;
    const auto listed = std::find_if(v.cargo.begin(), v.cargo.end(),
                                     [&](const Ref<Person>& held) { return held.refersTo(person); });
    if (listed == v.cargo.end() && int(v.cargo.size()) >= cargoCapacity(v.typeIndex)) {
        showMessage(van ? "LA VAN ESTA LLENA" : "LA CAJA ESTA LLENA", kFullColour, 0.6f);
        return false;
    }
    const int slot = listed != v.cargo.end() ? int(listed - v.cargo.begin()) : int(v.cargo.size());
    leaveOtherBoxes();
    if (listed == v.cargo.end()) v.cargo.emplace_back(person);
    person->inCargo = true;
    placeBodyInCargo(v, *person, slot);
    if (grabbed) weapons.grab = GrabState{};
    if (audio) {
        audio->play(Sfx::body_fall, boxCentre, 0.9f, 0.1f, 1.0f);
        audio->play(Sfx::gore_splat, boxCentre, 0.4f, 0.15f, 1.0f);
    }
    char text[96];
    std::snprintf(text, sizeof text, van ? tr("CUERPOS EN LA VAN: %d") : tr("CUERPOS EN LA CAJA: %d"),
                  int(v.cargo.size()));
    showMessage(text, kCountColour, 0.6f);
    return true;
}

// ---------------------------------------------------------------------------
// Laying a body into a slot
// ---------------------------------------------------------------------------
namespace {
// Every part still hanging on the pelvis goes to its place in the lying pose at
// the slot, moving with the vehicle.
void layBody(Physics& physics, Person& person, BodyId vehicleBody, const glm::vec3& slot, const glm::quat& lie) {
    // The parts' drawn transforms follow at once: the box and hopper scans
    // start from them.
    if (!physics.isValid(vehicleBody)) return;
    const glm::mat4 transform = physics.bodyTransform(vehicleBody);
    const glm::quat q = glm::normalize(physics.bodyRotation(vehicleBody)) * lie;
    const glm::vec3 S = carPoint(transform, slot);
    const glm::vec3 velocity = physics.linearVelocity(vehicleBody);
    for (int i = 0; i < kPersonParts; ++i) {
        VoxelObject* o = person.parts[size_t(i)];
        if (o == nullptr || o->destroyed || !physics.isValid(o->body)) continue;
        if (i != PartPelvis && !person.isPartConnected(i)) continue;
        physics.setPositionAndRotation(o->body, S + q * (kSkeletonUnit * skeletonPart(i).center), q, true);
        o->transform = physics.bodyTransform(o->body);
        physics.setLinearVelocity(o->body, velocity);
        physics.setAngularVelocity(o->body, glm::vec3(0.0f));
    }
}
}  // namespace

void World::placeBodyInCargo(Vehicle& v, Person& person, int slot) {
    layBody(physics, person, v.bodyId, cargoSlotPoint(v.typeIndex, slot), cargoLyingRotation());
}

void World::placeBodyInHopper(Vehicle& truck, Person& person, int slot) {
    layBody(physics, person, truck.bodyId, hopperSlotPoint(slot), hopperLyingRotation());
}

// ---------------------------------------------------------------------------
// The ride: doors, bodies shaken out, the box's scan, blood
// ---------------------------------------------------------------------------
void World::updateCargo(Vehicle& v, float dt) {
    // 1. The VAN's doors swing; the closed shape comes back once they are shut.
    const float target = v.rearDoorsOpen ? 1.0f : 0.0f;
    const float step = 2.2f * dt;
    v.rearDoorOpening = std::clamp(v.rearDoorOpening + std::clamp(target - v.rearDoorOpening, -step, step), 0.0f, 1.0f);
    if (v.typeIndex == kVan && !v.rearDoorsOpen && v.rearDoorOpening <= 0.0f && !v.closedShapeInUse && v.closedShape &&
        physics.isValid(v.bodyId)) {
        physics.setShape(v.bodyId, v.closedShape, false, true);
        v.closedShapeInUse = true;
    }
    if (!physics.isValid(v.bodyId)) return;

    // 2. Bodies that left the World or lost every part leave the list quietly.
    std::erase_if(v.cargo, [](const Ref<Person>& held) {
        Person* person = held.get();
        if (!lyingPersonGone(person)) return false;
        if (person != nullptr) person->inCargo = false;
        return true;
    });

    const glm::mat4 transform = physics.bodyTransform(v.bodyId);
    const glm::mat4 toCar = glm::inverse(transform);
    const glm::vec3 velocity = physics.linearVelocity(v.bodyId);
    const bool moving = glm::length(velocity) > 0.3f || glm::length(physics.angularVelocity(v.bodyId)) > 0.2f;

    // 3. Each body still in its box rides on; one outside snaps back behind
    // almost-shut doors, or falls out.
    for (size_t i = 0; i < v.cargo.size();) {
        Person& person = *v.cargo[i].get();
        const VoxelObject* ref = referencePart(person);
        const bool inside = ref != nullptr && physics.isValid(ref->body) &&
                            insideCargoRide(v.typeIndex, glm::vec3(toCar * glm::vec4(physics.bodyPosition(ref->body), 1.0f)));
        if (inside) {
            if (moving)
                for (const VoxelObject* o : person.parts)
                    if (o != nullptr && !o->destroyed && physics.isValid(o->body)) physics.activate(o->body);
            ++i;
            continue;
        }
        if (v.typeIndex == kVan && v.rearDoorOpening < 0.3f && ref != nullptr) {
            placeBodyInCargo(v, person, int(i));
            ++i;
            continue;
        }
        person.inCargo = false;
        v.cargo.erase(v.cargo.begin() + std::ptrdiff_t(i));
        if (drivenCar.get() == &v) showMessage("SE CAYO UN CUERPO", glm::vec3(1.0f, 0.5f, 0.3f), 0.6f);
    }

    // 4. Every half second the box takes in the limp bodies lying in it, and a
    // random body stains the floor under it.
    FxRng& fx = fxRng();
    v.cargoTimer += dt;
    if (v.cargoTimer >= 0.5f) {
        v.cargoTimer = 0.0f;
        const size_t capacity = size_t(cargoCapacity(v.typeIndex));
        const glm::vec3 box = carPoint(transform, cargoScanCentre(v.typeIndex));
        const float reach = cargoScanReach(v.typeIndex);
        for (const PersonPtr& candidate : people.list) {
            if (v.cargo.size() >= capacity) break;
            Person& person = *candidate;
            if (person.removed || person.posture != PostureDown || person.inCargo) continue;
            const VoxelObject* ref = referencePart(person);
            if (ref == nullptr) continue;
            const glm::vec3 last(ref->transform[3]);  // where the last frame left it
            if (glm::dot(last - box, last - box) > reach * reach || !physics.isValid(ref->body)) continue;
            if (!cargoBoxContains(v.typeIndex, glm::vec3(toCar * glm::vec4(physics.bodyPosition(ref->body), 1.0f)), 0.0f))
                continue;
            person.inCargo = true;
            v.cargo.emplace_back(&person);
        }
        if (!v.cargo.empty()) {
            const Person& bleeder = *v.cargo[rngMod(fx, uint32_t(v.cargo.size()))].get();
            if (const VoxelObject* ref = referencePart(bleeder); ref != nullptr && physics.isValid(ref->body)) {
                const float a = rngFloat(fx);
                const float b = rngFloat(fx);
                smearVehicleBlood(v, physics.bodyPosition(ref->body) + glm::vec3(0.5f * a - 0.25f, 0.0f, 0.8f * b - 0.4f));
            }
        }
    }

    // 5. Blood drips under the tail.
    if (v.cargo.empty()) return;
    if (rngFloat(fx) < std::min(4.0f, 0.6f * float(v.cargo.size())) * dt) {
        const CarType& row = carType(v.typeIndex);
        const glm::vec3 at =
            carPoint(transform, glm::vec3(1.4f * rngFloat(fx) - 0.7f, row.cargoBoxMin.y - 0.05f, row.cargoBoxMin.z - 0.14f));
        particles.spawnParticle(at, 0.9f * velocity + glm::vec3(0.0f, -0.4f, 0.0f), glm::vec3(0.4f, 0.02f, 0.02f),
                                0.01f + 0.008f * rngFloat(fx), true, 1.0f, false, 0.0f);
    }
}

// ---------------------------------------------------------------------------
// Blood on the body
// ---------------------------------------------------------------------------
bool World::smearVehicleBlood(Vehicle& v, const glm::vec3& point) {
    if (v.body == nullptr) return false;
    VoxelModel& m = v.body->model;
    const float s = m.voxelSize;
    if (s <= 0.0f || m.nx <= 0 || m.ny <= 0 || m.nz <= 0) return false;
    const glm::mat4 transform = physics.isValid(v.bodyId) ? physics.bodyTransform(v.bodyId) : v.body->transform;
    const glm::vec3 local(glm::inverse(transform) * glm::vec4(point, 1.0f));
    const int u = int(std::floor((local.x + float(m.nx) * s * 0.5f) / s));
    const int w = int(std::floor((local.z + float(m.nz) * s * 0.5f) / s));
    const float y = (local.y + float(m.ny) * s * 0.5f) / s;
    const glm::vec3 stain(0.32f, 0.02f, 0.02f);
    // A stain decides nothing: it draws from the looks' own generator, so
    // blood on a car never shifts the game's draws (and a replay stays true).
    FxRng& fx = fxRng();
    bool changed = false;
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            if ((i != 0 || j != 0) && rngFloat(fx) >= 0.5f) continue;
            const int x = u + i;
            const int z = w + j;
            if (x < 0 || x >= m.nx || z < 0 || z >= m.nz) continue;
            const int lowest = int(std::trunc(y)) - 14;
            for (int k = std::min(m.ny - 1, int(std::floor(y))); k > lowest && k >= 0; --k) {
                Voxel& cell = m.voxels[size_t(m.index(x, k, z))];
                if (cell.material == 0) continue;
                if (cell.material != kGlass) {
                    const float t = 0.35f + 0.25f * rngFloat(fx);
                    const auto blend = [t](uint8_t channel, float toward) {
                        return uint8_t(std::clamp((float(channel) / 255.0f * (1.0f - t) + toward * t) * 255.0f, 0.0f, 255.0f));
                    };
                    cell.r = blend(cell.r, stain.r);
                    cell.g = blend(cell.g, stain.g);
                    cell.b = blend(cell.b, stain.b);
                    changed = true;
                }
                break;
            }
        }
    }
    if (changed) v.body->meshDirty = true;
    return changed;
}
