// Doors, windows and panes: wooden door leaves hung on hinges in the CQB
// building's doorways, glass panes in window openings, and the doors' upkeep.
//
// `World::hangDoors` runs right after the CQB set-up: it leaves about one doorway
// in five open, hangs a leaf in the others on a hinge limited to +-1.75 rad, sets
// some ajar with the hinge motor for 2 s, then glazes the building's windows.
// `World::updateDoors` (every frame) switches those motors off, creaks and breaks
// the hinge of a leaf shot to pieces.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/gtc/quaternion.hpp>

#include "audio/Audio.h"
#include "terrain/IndoorMaps.h"
#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr float kFitVoxel = 1.0f / 16.0f;
constexpr float kDoorLimit = 1.75f;         // rad either way from closed
constexpr float kDoorFrictionTorque = 16.0f;
constexpr float kDoorMotorTorque = 500.0f;
constexpr float kAjarSeconds = 2.0f;
constexpr float kCreakSpeed = 1.2f;         // rad/s
constexpr float kCreakPause = 2.5f;         // s
constexpr int kHingeKeepsPercent = 45;      // of the wood at hanging
// The hinge pin sits mid-wall 8 cm from the jamb, so at its stop the leaf's
// hinge edge already presses into the jamb's corner, and a kick drives it
// deeper. The solver runs the contacts after the joints in each pass, so at the
// default count the jamb's push-out has the last word: it levers the leaf round
// past its stop a little every step (from 1.75 to about 3.1 rad in a second) and
// drags the pin off its point. Passes of the hinge alone after the contacts
// give the stop and the pin the last word.
constexpr int kDoorHingeSolverPasses = 20;

const glm::vec3 kDoorFrame{0.36f, 0.22f, 0.11f};
const glm::vec3 kDoorPanel{0.4472f, 0.2924f, 0.1548f};
const glm::vec3 kDoorWood{0.52f, 0.34f, 0.18f};
const glm::vec3 kDoorKnob{0.85f, 0.68f, 0.28f};
const glm::vec3 kGlass{0.55f, 0.7f, 0.8f};
const glm::vec3 kGlassStreak{0.82f, 0.92f, 0.98f};

// Width of an opening along its wall.
float openingWidth(const OpeningBox& box) { return box.spansX ? box.max.x - box.min.x : box.max.z - box.min.z; }

// A leaf in a wall of constant x is the model turned a quarter about y.
glm::quat openingRotation(const OpeningBox& box) {
    if (box.spansX) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return glm::angleAxis(-1.5707963f, glm::vec3(0.0f, 1.0f, 0.0f));
}

}  // namespace

// ---------------------------------------------------------------------------
// Models
// ---------------------------------------------------------------------------
void buildDoorModel(VoxelModel& model, float width, float height) {
    const int cols = std::max(6, int(std::floor(16.0f * (width - 0.16f))));
    const int rows = std::max(1, int(std::floor(16.0f * (height - 0.08f))));
    model.voxelSize = kFitVoxel;
    model.init(cols, rows, 4);
    const int l = rows / 2;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            const bool frame = col <= 1 || col >= cols - 2 || row <= 1 || row >= rows - 2 || row == l - 1 || row == l;
            const bool panelColumn = col >= 4 && col <= cols - 5;
            const bool panelRow = (row >= 5 && row <= l - 4) || (row >= l + 4 && row <= rows - 6);
            const glm::vec3 base = frame ? kDoorFrame : (panelColumn && panelRow ? kDoorPanel : kDoorWood);
            const glm::vec3 colour = base * (0.93f + 0.07f * std::sin(0.25f * float(col) + 0.9f * float(row)));
            model.setVoxel(col, row, 1, MatWood, colour);
            model.setVoxel(col, row, 2, MatWood, colour);
        }
    }
    const int knobRow = std::min(rows - 3, 16);
    for (const int col : {cols - 5, cols - 4})
        for (const int layer : {0, 3}) model.setVoxel(col, knobRow, layer, MatMetal, kDoorKnob);
}

void buildPaneModel(VoxelModel& model, float width, float height) {
    const int cols = std::max(1, int(std::floor(16.0f * width)));
    const int rows = std::max(1, int(std::floor(16.0f * height)));
    model.voxelSize = kFitVoxel;
    model.init(cols, rows, 1);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            const bool streak = i > rows / 4 && ((i + j) % 13 == 0 || (i + j) % 13 == 1);
            const glm::vec3 colour = (streak ? kGlassStreak : kGlass) * (0.95f + 0.05f * std::sin(0.7f * float(j)));
            model.setVoxel(j, i, 0, MatGlass, colour);
        }
    }
}

// ---------------------------------------------------------------------------
// Hanging and glazing
// ---------------------------------------------------------------------------
void World::removeDoors(bool removeHinges) {
    if (removeHinges)
        for (const Door& door : indoor.doors) physics.removeConstraint(door.hinge);
    indoor.doors.clear();
}

void World::hangDoors() {
    removeDoors(true);
    for (const OpeningBox& box : indoor.roomLayout.doors) {
        if (rngFloat(rng()) < 0.2f) continue;  // this doorway stays open
        const float width = openingWidth(box);
        VoxelObjectPtr object = makeVoxelObject();
        if (!object) continue;
        buildDoorModel(object->model, width, box.max.y - box.min.y);
        object->door = true;
        const glm::vec3 half = modelHalfSize(object->model);
        const glm::vec3 centre{0.5f * (box.min.x + box.max.x), box.min.y + 0.04f + half.y, 0.5f * (box.min.z + box.max.z)};
        BodySpec spec;
        spec.halfExtents = half;
        spec.position = centre;
        spec.rotation = openingRotation(box);
        spec.motionType = Motion::Dynamic;
        spec.layer = Layers::MOVING;
        spec.mass = 22.0f;
        spec.friction = 0.5f;
        spec.restitution = 0.1f;
        spec.linearDamping = 0.2f;
        spec.angularDamping = 0.6f;
        VoxelObject* leaf = addObject(std::move(object), spec);

        const float side = rngFloat(rng()) < 0.5f ? 1.0f : -1.0f;
        const glm::vec3 axis = side * (box.spansX ? glm::vec3(1.0f, 0.0f, 0.0f) : glm::vec3(0.0f, 0.0f, 1.0f));
        const glm::vec3 hingePoint = centre - 0.5f * (width - 0.16f) * axis;
        if (!leaf || !physics.isValid(leaf->body)) continue;  // a loose leaf, no door

        HingeSpec hinge;
        hinge.bodyA = leaf->body;
        hinge.point = hingePoint;
        hinge.axis = glm::vec3(0.0f, 1.0f, 0.0f);
        hinge.hasLimits = true;
        hinge.minAngle = -kDoorLimit;
        hinge.maxAngle = kDoorLimit;
        hinge.maxFrictionTorque = kDoorFrictionTorque;
        Door door;
        door.object = leaf;
        door.body = leaf->body;
        door.hinge = physics.addHinge(hinge);
        physics.setJointSolverIterations(door.hinge, kDoorHingeSolverPasses);
        door.hingePoint = hingePoint;
        door.axis = axis;
        door.solidAtHang = leaf->registeredSolid;
        leaf->hinged = true;

        // Some doors are left ajar: the motor swings them open, then lets go.
        const float ajar = rngFloat(rng());
        if (ajar < 0.5f) {
            const float sign = rngFloat(rng()) < 0.5f ? 1.0f : -1.0f;
            const float r = rngFloat(rng());
            physics.setHingeMotorTarget(door.hinge, sign * (0.9f + 0.6f * r), kDoorMotorTorque);
            door.motorTimer = kAjarSeconds;
        }
        indoor.doors.push_back(door);
    }
    glazeWindows(indoor.roomLayout.windows);
    std::printf("CQB: %d puertas, %d ventanas\n", int(indoor.doors.size()), int(indoor.roomLayout.windows.size()));
}

void World::glazeWindows(const std::vector<OpeningBox>& boxes) {
    for (const OpeningBox& box : boxes) {
        VoxelObjectPtr object = makeVoxelObject();
        if (!object) continue;
        buildPaneModel(object->model, openingWidth(box), box.max.y - box.min.y);
        object->glassPane = true;
        BodySpec spec;
        spec.halfExtents = modelHalfSize(object->model);
        spec.position = 0.5f * (box.min + box.max);
        spec.rotation = openingRotation(box);
        spec.motionType = Motion::Static;
        spec.layer = Layers::NON_MOVING;
        spec.mass = 0.0f;
        spec.friction = 0.6f;
        spec.restitution = 0.1f;
        spec.linearDamping = 0.05f;
        spec.angularDamping = 0.1f;
        addObject(std::move(object), spec);
    }
}

// ---------------------------------------------------------------------------
// Upkeep, every frame
// ---------------------------------------------------------------------------
void World::updateDoors(float h) {
    std::erase_if(indoor.doors, [this](const Door& door) { return !physics.isValid(door.body); });
    for (Door& door : indoor.doors) {
        if (!physics.isConstraintValid(door.hinge)) continue;  // broken off: a loose leaf now
        if (door.motorTimer > 0.0f) {
            door.motorTimer -= h;
            // Off means back to the hinge's own friction, which rides on the motor.
            if (door.motorTimer <= 0.0f) physics.setHingeMotorVelocity(door.hinge, 0.0f, kDoorFrictionTorque);
        }
        door.creakTimer -= h;
        const float angle = physics.hingeAngle(door.hinge);
        if (h > 0.0f && std::fabs(angle - door.lastAngle) / h > kCreakSpeed && door.creakTimer <= 0.0f) {
            if (audio) audio->play(Sfx::door_creak, physics.bodyPosition(door.body), 0.45f, 0.15f);
            door.creakTimer = kCreakPause;
        }
        door.lastAngle = angle;
        if (door.object && door.object->model.countSolid() < door.solidAtHang * kHingeKeepsPercent / 100)
            breakDoorHinge(door);
    }
}
