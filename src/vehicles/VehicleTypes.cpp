/*
 * Holds the constant data of the car types and paints, with functions that choose a type or paint
 * and test or pose things in car space. Type lookups clamp their index before reading the table,
 * and the paint pickers reduce theirs by the length of their palette. Random choices advance only
 * the generator state the caller passes in; the box test and the plate pose depend on their
 * arguments and the constants alone.
 */
#include "vehicles/VehicleTypes.h"

#include <algorithm>

#include "voxel/Random.h"

namespace vehicles {

namespace {
glm::vec3 v(float x, float y, float z) { return glm::vec3(x, y, z); }

// Positive x comes first in each pair because +x is left, which gives the order front left, front
// right, rear left, rear right.
std::array<glm::vec3, 4> wheels(float x, float y, float front, float rear) {
    return {v(x, y, front), v(-x, y, front), v(x, y, rear), v(-x, y, rear)};
}
}  // namespace

// Rows must follow the order of CarTypeIndex, since the enum value is the array index. Values are
// matched to fields by position, so two swapped floats would still compile.
const std::array<CarType, kCarTypeCount> carTypes = {{
    {"JEEP", wheels(0.8f, -0.28f, 1.25f, -1.25f), 0.42f, 0.28f, 0.12f, 0.5f, 1.15f, 0.42f, 0.58f, 12.0f, true,
     1500.0f, 580.0f, v(0.4f, -0.11f, -0.25f), v(0.4f, 0.22f, 0.22f), 0.35f, v(0.52f, -0.39f, 0.32f),
     v(0.28f, -0.39f, 0.34f), 0.68f, 1.7f, 2.4f, v(0, 0, 0), v(0, 0, 0)},
    {"VAN", wheels(0.8f, -0.45f, 1.65f, -1.55f), 0.37f, 0.24f, 0.08f, 0.32f, 1.35f, 0.45f, 0.55f, 16.0f, false,
     2100.0f, 600.0f, v(0.45f, 0.0f, 0.98f), v(0.45f, 0.36f, 1.42f), 0.9f, v(0.48f, -0.4f, 1.7f),
     v(0.3f, -0.4f, 1.72f), 0.68f, 1.75f, 2.5f, v(-0.86f, -0.46f, -2.36f), v(0.86f, 1.16f, 0.4f)},
    {"AUTO", wheels(0.76f, -0.49f, 1.38f, -1.38f), 0.33f, 0.22f, 0.08f, 0.28f, 1.6f, 0.5f, 0.6f, 10.0f, false,
     1300.0f, 430.0f, v(0.38f, -0.47f, -0.2f), v(0.38f, -0.12f, 0.42f), 0.45f, v(0.5f, -0.7f, 0.92f),
     v(0.28f, -0.7f, 0.94f), 0.62f, 1.6f, 2.25f, v(0, 0, 0), v(0, 0, 0)},
    {"CAMIONETA", wheels(0.82f, -0.33f, 1.6f, -1.5f), 0.4f, 0.28f, 0.1f, 0.42f, 1.3f, 0.45f, 0.56f, 12.0f, true,
     1900.0f, 600.0f, v(0.42f, -0.07f, 0.36f), v(0.42f, 0.18f, 0.8f), 0.5f, v(0.54f, -0.34f, 1.0f),
     v(0.3f, -0.34f, 1.02f), 0.64f, 1.75f, 2.6f, v(-0.86f, -0.25f, -2.48f), v(0.86f, 0.55f, -0.26f)},
    {"CAMION DE BASURA", wheels(0.98f, -0.27f, 2.55f, -1.55f), 0.5f, 0.36f, 0.1f, 0.4f, 1.2f, 0.5f, 0.5f, 25.0f,
     false, 8000.0f, 3200.0f, v(0.5f, 0.35f, 2.75f), v(0.5f, 0.62f, 3.15f), 1.1f, v(0.6f, -0.15f, 3.4f),
     v(0.38f, -0.15f, 3.42f), 0.68f, 2.0f, 3.7f, v(-1.0f, -0.34f, -3.64f), v(1.0f, 1.28f, -2.42f)},
}};

const CarType& carType(int type) { return carTypes[size_t(clampCarType(type))]; }

const std::array<glm::vec3, 7> carPaints = {v(0.9f, 0.9f, 0.88f),  v(0.55f, 0.57f, 0.6f), v(0.08f, 0.08f, 0.09f),
                                            v(0.12f, 0.2f, 0.42f), v(0.45f, 0.06f, 0.06f), v(0.72f, 0.66f, 0.52f),
                                            v(0.16f, 0.3f, 0.2f)};
const std::array<glm::vec3, 3> garbageTruckPaints = {v(0.9f, 0.9f, 0.86f), v(0.16f, 0.42f, 0.2f),
                                                     v(0.92f, 0.45f, 0.08f)};
const std::array<glm::vec3, 7> jeepPaints = {v(0.72f, 0.08f, 0.07f), v(0.1f, 0.22f, 0.55f), v(0.9f, 0.9f, 0.88f),
                                             v(0.08f, 0.08f, 0.09f), v(0.85f, 0.6f, 0.1f),  v(0.15f, 0.4f, 0.2f),
                                             v(0.5f, 0.52f, 0.55f)};
const std::array<glm::vec3, 6> motorbikePaints = {v(0.8f, 0.1f, 0.06f),  v(0.1f, 0.3f, 0.7f),
                                                  v(0.95f, 0.55f, 0.05f), v(0.15f, 0.5f, 0.2f),
                                                  v(0.85f, 0.85f, 0.82f), v(0.1f, 0.1f, 0.11f)};

int carTypeForDraw(float f) {
    if (f < 0.45f) return kAuto;
    if (f < 0.65f) return kVan;
    if (f < 0.85f) return kPickup;
    return kJeep;
}

// A given paint uses no draw, a van one or two, another type one; changing that shifts every later
// result from the same state. For a van, index 0 comes up with chance 1/2 + 1/14, about 57
// percent.
int carPaintIndex(int type, int paint, uint64_t& state) {
    if (paint >= 0) return paint % 7;
    if (type == kVan && rngFloat(state) < 0.5f) return 0;
    return int(rngMod(state, 7u));
}

int garbageTruckPaintIndex(int paint, uint64_t& state) { return paint >= 0 ? paint % 3 : int(rngMod(state, 3u)); }

int jeepPaintIndex(int paint, uint64_t& state) { return paint >= 0 ? paint % 7 : int(rngMod(state, 7u)); }

bool cargoBoxContains(int type, const glm::vec3& p, float margin) {
    const CarType& t = carType(type);
    const glm::vec3 lo = t.cargoBoxMin - glm::vec3(margin);
    // For the garbage truck with margin 0.15 the top is 1.28 + 0.65 = 1.93.
    const glm::vec3 hi = t.cargoBoxMax + glm::vec3(margin, margin + 0.5f, margin);
    return lo.x < p.x && p.x < hi.x && lo.y < p.y && p.y < hi.y && lo.z < p.z && p.z < hi.z;
}

PlatePose pressPlatePose(float phase) {
    // The curve is flat at both ends, so the plate comes to rest where one stage meets the next.
    const auto smooth = [](float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        return t * t * (3.0f - 2.0f * t);
    };
    // The negated comparison also sends NaN to the idle pose.
    if (!(phase >= 0.0f) || phase >= 1.0f) return {v(0.0f, 1.55f, -2.95f), 1.4f};
    if (phase < 0.22f) {
        const float s = smooth(phase / 0.22f);
        return {v(0.0f, 1.55f + (0.75f - 1.55f) * s, -2.95f), 1.4f};
    }
    // Each stage starts at the pose the previous one ended with, so a changed constant must change
    // in its neighbours too. Here the angle goes from 1.4 to -0.8; at phase 0.41, halfway, it is
    // 0.3.
    if (phase < 0.6f) {
        const float s = smooth((phase - 0.22f) / 0.38f);
        return {v(0.0f, 0.75f, -2.95f), 1.4f - 2.2f * s};
    }
    if (phase < 0.74f) {
        const float s = smooth((phase - 0.6f) / 0.14f);
        return {v(0.0f, 0.75f, -2.95f + 0.33f * s), -0.8f};
    }
    // Lift, slide and swing are undone together, ending exactly at the idle pose, so the wrap at
    // phase 1 shows no jump.
    const float s = smooth((phase - 0.74f) / 0.26f);
    return {v(0.0f, 0.75f + 0.8f * s, -2.62f - 0.33f * s), -0.8f + 2.2f * s};
}

}  // namespace vehicles
