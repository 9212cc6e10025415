// The boats' handling rows and their box hulls (see aircraft/BoatModels.h).
#include "aircraft/BoatModels.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/quaternion.hpp>

namespace {

// clang-format off
constexpr BoatType kBoatTypes[kBoatKinds] = {
    // name, mass, topSpeed, thrust, turnRate, forwardDrag, sideDrag, seat,
    // hullBottom, hullTop, waterline, sampleHalfWidth, sampleHalfLength, across, along,
    // halfExtents, propeller (y, z), boardRadius, comDrop
    {"Balsa", 240.0f, 2.4f, 1.6f, 0.9f, 0.5f, 1.4f, {0.0f, 0.14f, -0.5f},
     -0.29f, 0.13f, 0.2f, 0.95f, 1.3f, 2, 3, {1.25f, 0.35f, 1.7f}, {0.0f, 0.0f}, 3.4f, 0.0f},
    {"Lancha", 520.0f, 15.0f, 5.5f, 1.15f, 0.22f, 3.2f, {0.0f, -0.15f, 0.15f},
     -0.45f, 0.3f, 0.22f, 0.75f, 2.1f, 2, 3, {1.0f, 0.75f, 3.0f}, {-0.65f, -2.3f}, 3.6f, 0.2f},
    {"Moto de agua", 300.0f, 21.0f, 9.0f, 1.7f, 0.25f, 3.6f, {0.0f, -0.04f, -0.75f},
     -0.42f, 0.2f, 0.2f, 0.42f, 1.1f, 2, 3, {0.55f, 0.6f, 1.55f}, {-0.5f, -1.2f}, 3.0f, 0.15f},
    {"Barco pesquero", 14000.0f, 8.5f, 2.2f, 0.4f, 0.18f, 2.4f, {0.0f, -1.28f, 3.3f},
     -2.9f, -0.6f, 0.95f, 1.8f, 6.4f, 3, 5, {2.2f, 3.0f, 7.5f}, {-2.5f, -6.0f}, 2.1f, 0.9f},
};
// clang-format on

struct HullBox {
    glm::vec3 centre;
    glm::vec3 half;
    float yaw;
};

// clang-format off
const std::vector<HullBox> kRaftBoxes = {
    {{0.0f, -0.07f, 0.0f}, {1.2f, 0.2f, 1.62f}, 0.0f},
    {{0.72f, 0.235f, 1.1f}, {0.22f, 0.105f, 0.2f}, 0.0f},
};
const std::vector<HullBox> kSkiffBoxes = {
    {{0.0f, -0.31f, -0.05f}, {0.9f, 0.15f, 2.45f}, 0.0f},
    {{0.9f, 0.07f, -0.75f}, {0.05f, 0.23f, 1.75f}, 0.0f},
    {{-0.9f, 0.07f, -0.75f}, {0.05f, 0.23f, 1.75f}, 0.0f},
    {{0.0f, 0.07f, -2.45f}, {0.9f, 0.23f, 0.06f}, 0.0f},
    {{0.0f, 0.07f, 1.3f}, {0.9f, 0.25f, 0.3f}, 0.0f},
    {{0.0f, 0.07f, 2.2f}, {0.5f, 0.25f, 0.6f}, 0.0f},
    {{0.0f, 0.2f, 0.78f}, {0.32f, 0.35f, 0.18f}, 0.0f},
    {{0.0f, -0.04f, -2.07f}, {0.8f, 0.12f, 0.22f}, 0.0f},
    {{0.0f, 0.22f, -2.72f}, {0.18f, 0.28f, 0.2f}, 0.0f},
};
const std::vector<HullBox> kJetskiBoxes = {
    {{0.0f, -0.24f, 0.0f}, {0.5f, 0.19f, 1.45f}, 0.0f},
    {{0.0f, 0.075f, -0.45f}, {0.2f, 0.125f, 0.65f}, 0.0f},
    {{0.0f, 0.07f, 0.75f}, {0.35f, 0.12f, 0.5f}, 0.0f},
};
const std::vector<HullBox> kTrawlerBoxes = {
    {{0.0f, -2.1f, -1.95f}, {2.1f, 0.8f, 5.45f}, 0.0f},       // hull
    {{0.0f, -2.1f, 4.5f}, {1.7f, 0.8f, 1.0f}, 0.0f},
    {{0.0f, -2.1f, 6.3f}, {1.0f, 0.8f, 0.8f}, 0.0f},
    {{2.07f, -0.9f, -1.95f}, {0.08f, 0.4f, 5.45f}, 0.0f},     // side walls
    {{-2.07f, -0.9f, -1.95f}, {0.08f, 0.4f, 5.45f}, 0.0f},
    {{1.185f, -0.8f, 5.4f}, {0.08f, 0.5f, 2.1f}, -0.436f},    // bow walls, leaning in toward the bow
    {{-1.185f, -0.8f, 5.4f}, {0.08f, 0.5f, 2.1f}, 0.436f},
    {{0.0f, -0.9f, -7.32f}, {2.1f, 0.4f, 0.08f}, 0.0f},       // transom
    {{0.0f, -0.725f, 4.45f}, {1.4f, 0.575f, 0.08f}, 0.0f},    // wheelhouse front, below and above the windows
    {{0.0f, 0.75f, 4.45f}, {1.4f, 0.25f, 0.08f}, 0.0f},
    {{1.35f, -0.725f, 2.75f}, {0.08f, 0.575f, 1.75f}, 0.0f},  // wheelhouse sides
    {{-1.35f, -0.725f, 2.75f}, {0.08f, 0.575f, 1.75f}, 0.0f},
    {{1.35f, 0.75f, 2.75f}, {0.08f, 0.25f, 1.75f}, 0.0f},
    {{-1.35f, 0.75f, 2.75f}, {0.08f, 0.25f, 1.75f}, 0.0f},
    {{0.95f, -0.15f, 1.05f}, {0.45f, 1.15f, 0.08f}, 0.0f},    // back wall beside the door
    {{-0.95f, -0.15f, 1.05f}, {0.45f, 1.15f, 0.08f}, 0.0f},
    {{0.0f, 0.85f, 1.05f}, {0.5f, 0.15f, 0.08f}, 0.0f},       // over the door
    {{0.0f, 1.06f, 2.75f}, {1.6f, 0.06f, 1.95f}, 0.0f},       // roof
    {{0.0f, -0.8f, 4.15f}, {0.6f, 0.5f, 0.25f}, 0.0f},        // console
    {{1.02f, -1.08f, 1.95f}, {0.28f, 0.22f, 0.65f}, 0.0f},    // bench
    {{0.0f, -0.9f, -0.9f}, {0.7f, 0.4f, 0.4f}, 0.0f},         // winch
    {{1.6f, -0.85f, -3.65f}, {0.3f, 0.45f, 0.35f}, 0.0f},     // crates
    {{1.57f, -1.1f, -2.8f}, {0.33f, 0.2f, 0.3f}, 0.0f},
    {{0.0f, -1.08f, 5.9f}, {0.4f, 0.22f, 0.3f}, 0.0f},        // bow box
};
// clang-format on

const std::vector<HullBox>& hullBoxes(int kind) {
    static const std::vector<HullBox>* const lists[kBoatKinds] = {&kRaftBoxes, &kSkiffBoxes, &kJetskiBoxes,
                                                                  &kTrawlerBoxes};
    return *lists[clampBoatKind(kind)];
}

}  // namespace

int clampBoatKind(int kind) { return std::clamp(kind, 0, kBoatKinds - 1); }

const BoatType& boatType(int kind) { return kBoatTypes[clampBoatKind(kind)]; }

// The wrapper gives every box its own convex radius (a few centimetres at
// most), which rounds the seams between the deck boxes enough for the capsule.
float hullBoxConvexRadius(const glm::vec3& h) { return std::min(0.3f * std::min({h.x, h.y, h.z}), 0.03f); }

ShapeRef makeBoatHullShape(int kind) {
    std::vector<ShapePart> parts;
    for (const HullBox& box : hullBoxes(kind)) {
        ShapePart part;
        part.shape = makeBoxShape(box.half, hullBoxConvexRadius(box.half));
        part.position = box.centre;
        part.rotation = glm::angleAxis(box.yaw, glm::vec3(0.0f, 1.0f, 0.0f));
        parts.push_back(part);
    }
    return makeOffsetCenterOfMassShape(makeStaticCompoundShape(parts),
                                       glm::vec3(0.0f, -boatType(kind).comDrop, 0.0f));
}
