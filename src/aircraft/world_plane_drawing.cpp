// The seaplanes' moving and glowing parts, drawn as boxes of one instanced
// mesh over the voxel hulls: propeller and spinner, flaps, water rudders and
// lamps always; the cockpit's switches, levers, gauges and warning lamps when
// the eye is near. The control the start checklist asks for blinks. Also the
// flown plane's landing light.
#include <algorithm>
#include <cmath>

#include "aircraft/Seaplane.h"
#include "render/BoxFrame.h"
#include "render/Renderer.h"
#include "world/World.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kCockpitRange = 30.0f;  // m: closer than this the cockpit's parts are drawn
const glm::vec3 kPanelGrey(0.42f, 0.43f, 0.45f);
const glm::vec3 kSteel(0.6f, 0.62f, 0.66f);
const glm::vec3 kDark(0.02f, 0.02f, 0.025f);
const glm::vec3 kRed(0.75f, 0.1f, 0.08f);
const glm::vec3 kBlack(0.1f, 0.1f, 0.11f);

// Parts are placed by moving and turning frames from the hull's: no matrix products.
struct PartList {
    std::vector<ModelInstance>& out;
    BoxFrame hull;
    // A part's frame moved to `p` on the hull.
    BoxFrame at(const glm::vec3& p) const { return hull.moved(p); }
    // One box: `place` is the part's frame before the box's own size.
    void box(const BoxFrame& place, const glm::vec3& size, const glm::vec3& colour, bool glow = false) {
        out.push_back({place.box(size), glm::vec4(colour, glow ? 3.0f : 1.0f)});
    }
    void box(const glm::vec3& offset, const glm::vec3& size, const glm::vec3& colour, bool glow = false) {
        box(at(offset), size, colour, glow);
    }
};

glm::vec3 lamp(bool lit, const glm::vec3& on, const glm::vec3& off) { return lit ? on : off; }

void exteriorParts(PartList& parts, const Seaplane& plane, bool lamps) {
    const FlightModel& fm = plane.model;
    parts.box(fm.nosePoint + glm::vec3(0.0f, 0.0f, 0.05f), {0.2f, 0.2f, 0.34f}, kSteel);

    const bool fast = fm.rpm > 900.0f;
    const int blades = fast ? 6 : 3;
    const float rate = fast ? 0.37f : 1.0f;
    const SinCos bladePitch = sinCos(0.4f);
    for (int i = 0; i < blades; ++i) {
        const BoxFrame hub = parts.at(fm.nosePoint).turnedZ(sinCos(float(i) * 2.0f * kPi / float(blades) + rate * plane.propellerAngle));
        if (fast) {
            parts.box(hub.moved({0.66f, 0.0f, 0.0f}).turnedX(bladePitch), {1.2f, 0.07f, 0.012f}, {0.3f, 0.3f, 0.31f});
        } else {
            parts.box(hub.moved({0.66f, 0.0f, 0.0f}).turnedX(bladePitch), {1.2f, 0.16f, 0.03f}, {0.09f, 0.09f, 0.1f});
            parts.box(hub.moved({1.22f, 0.0f, 0.0f}).turnedX(bladePitch), {0.1f, 0.165f, 0.032f}, {0.9f, 0.75f, 0.1f});
        }
    }

    static const float kFlapAngles[4] = {0.0f, 0.26f, 0.6f, 0.87f};
    const float f = std::clamp(plane.flapPosition, 0.0f, 3.0f);
    const int lo = std::min(int(f), 2);
    const float flapAngle = kFlapAngles[lo] + (kFlapAngles[lo + 1] - kFlapAngles[lo]) * (f - float(lo));
    for (float side : {-2.25f, 2.25f}) {
        const glm::vec3 hinge(side, 1.1f, -0.1f + 0.15f);
        parts.box(parts.at(hinge).turnedX(sinCos(-flapAngle)).moved({0.0f, 0.0f, -0.15f}), {3.1f, 0.1f, 0.3f},
                  {0.82f, 0.81f, 0.77f});
    }

    if (fm.hasFloats && !fm.rudderTorn) {
        const float swing = fm.control(CockpitControl::WaterRudders) != 0 ? 0.0f : 1.4f;
        for (float side : {-fm.floatOffsetX, fm.floatOffsetX}) {
            const glm::vec3 hinge(side, fm.floatTopY - 0.2f + 0.32f, fm.floatRearZ - 0.05f);
            parts.box(parts.at(hinge).turnedX(sinCos(swing)).moved({0.0f, -0.32f, 0.0f}), {0.04f, 0.64f, 0.24f},
                      {0.5f, 0.52f, 0.55f});
        }
    }

    const float tip = fm.wingSpan / 2.0f;
    parts.box(glm::vec3(tip - 0.02f, 1.1f, 0.7f), glm::vec3(0.1f),
              lamp(lamps, {1.0f, 0.1f, 0.08f}, {0.3f, 0.05f, 0.04f}), lamps);
    parts.box(glm::vec3(0.02f - tip, 1.1f, 0.7f), glm::vec3(0.1f),
              lamp(lamps, {0.1f, 1.0f, 0.2f}, {0.04f, 0.25f, 0.07f}), lamps);
    parts.box(glm::vec3(0.0f, 1.3f, -5.16f), glm::vec3(0.08f), lamp(lamps, {1.0f, 1.0f, 0.95f}, {0.3f, 0.3f, 0.29f}),
              lamps);
    parts.box(glm::vec3(2.6f, 1.0f, 1.35f), {0.2f, 0.12f, 0.06f}, lamp(lamps, {1.0f, 0.97f, 0.85f}, {0.2f, 0.2f, 0.19f}),
              lamps);
}

glm::vec3 controlPosition(CockpitControl control) {
    const CockpitControlRow* rows = cockpitControlTable();
    for (int i = 0; i < kCockpitControlCount; ++i)
        if (rows[i].control == control) return rows[i].position;
    return glm::vec3(0.0f);
}

struct CockpitLook {
    int highlighted = -1;
    glm::vec3 highlight{1.0f};
    bool powered = false;
};

void cockpitControls(PartList& parts, const Seaplane& plane, const CockpitLook& look) {
    const FlightModel& fm = plane.model;
    auto colour = [&](CockpitControl c, const glm::vec3& plain) {
        return int(c) == look.highlighted ? look.highlight : plain;
    };
    auto lit = [&](CockpitControl c) { return int(c) == look.highlighted; };
    auto plate = [&](CockpitControl c, const glm::vec2& size) {
        parts.box(controlPosition(c) + glm::vec3(0.0f, 0.0f, 0.015f), {size.x, size.y, 0.01f}, kPanelGrey);
    };

    for (CockpitControl c : {CockpitControl::Master, CockpitControl::Lights}) {
        const glm::vec3 p = controlPosition(c);
        plate(c, {0.06f, 0.08f});
        const float tilt = fm.control(c) != 0 ? 0.6f : -0.6f;
        parts.box(parts.at(p).turnedX(sinCos(tilt)).moved({0.0f, 0.0f, -0.035f}), {0.02f, 0.02f, 0.07f},
                  colour(c, c == CockpitControl::Master ? glm::vec3(0.75f, 0.1f, 0.08f) : glm::vec3(0.8f, 0.8f, 0.78f)),
                  lit(c));
    }
    plate(CockpitControl::Magnetos, glm::vec2(0.085f));
    parts.box(parts.at(controlPosition(CockpitControl::Magnetos))
                  .turnedZ(sinCos(0.9f - 0.6f * float(fm.control(CockpitControl::Magnetos)))),
              {0.02f, 0.06f, 0.03f}, colour(CockpitControl::Magnetos, {0.8f, 0.8f, 0.78f}), lit(CockpitControl::Magnetos));
    plate(CockpitControl::Starter, glm::vec2(0.075f));
    const float pushed = plane.starterHeld ? 0.015f : 0.0f;
    parts.box(controlPosition(CockpitControl::Starter) + glm::vec3(0.0f, 0.0f, pushed - 0.015f), {0.045f, 0.045f, 0.03f},
              colour(CockpitControl::Starter, kBlack), lit(CockpitControl::Starter));
    plate(CockpitControl::FuelSelector, glm::vec2(0.1f));
    parts.box(parts.at(controlPosition(CockpitControl::FuelSelector))
                  .turnedZ(sinCos(fm.control(CockpitControl::FuelSelector) != 0 ? 0.0f : kPi / 2.0f)),
              {0.025f, 0.09f, 0.03f}, colour(CockpitControl::FuelSelector, kRed), lit(CockpitControl::FuelSelector));

    const bool odd = fm.primerStrokes % 2 == 1;
    const glm::vec3 primer = controlPosition(CockpitControl::Primer) - glm::vec3(0.0f, 0.0f, odd ? 0.02f : 0.0f);
    const float plunger = 0.03f + (odd ? 0.02f : 0.0f);
    parts.box(primer + glm::vec3(0.0f, 0.0f, plunger / 2.0f - 0.015f), {0.02f, 0.02f, plunger}, kSteel);
    parts.box(primer - glm::vec3(0.0f, 0.0f, 0.015f), {0.05f, 0.05f, 0.025f}, colour(CockpitControl::Primer, kBlack),
              lit(CockpitControl::Primer));

    // The throttle and the mixture on the panel's pedestal.
    const float throttleTilt = 0.5f * (2.0f * plane.throttle - 1.0f);
    const float mixtureTilt = fm.control(CockpitControl::Mixture) != 0 ? 0.5f : -0.5f;
    const BoxFrame throttle = parts.at({0.06f, 0.3f, 1.05f}).turnedX(sinCos(throttleTilt));
    const BoxFrame mixture = parts.at({-0.06f, 0.3f, 1.05f}).turnedX(sinCos(mixtureTilt));
    parts.box(throttle.moved({0.0f, 0.05f, 0.0f}), {0.014f, 0.1f, 0.014f}, kSteel);
    parts.box(throttle.moved({0.0f, 0.1f, 0.0f}), glm::vec3(0.04f), {0.08f, 0.08f, 0.09f});
    parts.box(mixture.moved({0.0f, 0.05f, 0.0f}), {0.014f, 0.1f, 0.014f}, kSteel);
    parts.box(mixture.moved({0.0f, 0.1f, 0.0f}), glm::vec3(0.04f), colour(CockpitControl::Mixture, kRed),
              lit(CockpitControl::Mixture));

    // The floor levers pivot 0.3 m under their table points.
    struct FloorLever {
        CockpitControl control;
        float tilt;
        glm::vec3 knob;
        glm::vec3 plain;
    };
    const FloorLever levers[3] = {
        {CockpitControl::FuelPump, 0.35f * std::sin(1.85f * fm.fuelPressure), glm::vec3(0.04f), kRed},
        {CockpitControl::Flaps, 0.33f * plane.flapPosition - 0.5f, {0.07f, 0.03f, 0.03f}, {0.85f, 0.85f, 0.82f}},
        {CockpitControl::WaterRudders, fm.control(CockpitControl::WaterRudders) != 0 ? 0.5f : -0.5f, glm::vec3(0.04f),
         {0.85f, 0.7f, 0.1f}},
    };
    for (const FloorLever& lever : levers) {
        const BoxFrame pivot = parts.at(controlPosition(lever.control) - glm::vec3(0.0f, 0.3f, 0.0f)).turnedX(sinCos(lever.tilt));
        parts.box(pivot.moved({0.0f, 0.15f, 0.0f}), {0.014f, 0.3f, 0.014f}, kSteel);
        parts.box(pivot.moved({0.0f, 0.3f, 0.0f}), lever.knob, colour(lever.control, lever.plain), lit(lever.control));
    }
}

void instruments(PartList& parts, World& world, const Seaplane& plane, bool powered) {
    const FlightModel& fm = plane.model;
    const float vy = world.physics.linearVelocity(plane.body->body).y;
    const float height = planeHeightAboveSurface(world, plane);
    const float values[5][2] = {
        {4.4f * std::min(plane.speed / fm.neverExceedSpeed, 1.2f), 2.2f},
        {2.0f * kPi * std::fmod(height, 300.0f) / 300.0f, 0.0f},
        {2.6f * std::clamp(vy / 10.0f, -1.0f, 1.0f) + kPi / 2.0f, 0.0f},
        {4.4f * std::min(fm.rpm / fm.maxRpm, 1.1f), 2.2f},
        {4.4f * std::clamp((fm.manifoldPressure - 10.0f) / 30.0f, 0.0f, 1.0f), 2.2f},
    };
    const glm::vec3 face = powered ? glm::vec3(0.95f, 0.97f, 0.85f) : glm::vec3(0.6f, 0.6f, 0.55f);
    for (int k = 0; k < 5; ++k) {
        const glm::vec3 c(0.44f - 0.14f * float(k), 0.13f, 1.195f);
        parts.box(c + glm::vec3(0.0f, 0.0f, 0.006f), {0.12f, 0.12f, 0.01f}, kDark);
        parts.box(c, {0.1f, 0.1f, 0.004f}, face, powered);
        parts.box(parts.at(c - glm::vec3(0.0f, 0.0f, 0.004f)).turnedZ(sinCos(-(values[k][0] - values[k][1]))).moved({0.0f, 0.02f, 0.0f}),
                  {0.007f, 0.042f, 0.003f}, {0.05f, 0.05f, 0.05f});
    }

    const float bars[4] = {fm.fuel / fm.fuelCapacity, fm.fuelPressure / 6.0f, fm.oilPressure / 100.0f, fm.battery};
    for (int l = 0; l < 4; ++l) {
        const glm::vec3 c(0.02f - 0.07f * float(l), -0.04f, 1.195f);
        parts.box(c, {0.035f, 0.11f, 0.01f}, kDark);
        const float v = std::clamp(bars[l], 0.0f, 1.0f);
        if (!powered || v <= 0.01f) continue;
        const float h = 0.1f * v;
        parts.box(c + glm::vec3(0.0f, -0.05f + h / 2.0f, -0.007f), {0.02f, h, 0.004f},
                  v < 0.2f ? glm::vec3(1.0f, 0.3f, 0.1f) : glm::vec3(0.3f, 0.9f, 0.4f), true);
    }

    const bool blinkOn = std::fmod(world.time.clock, 0.5f) < 0.3f;
    const bool running = fm.engineState == FlightModel::EngineState::Running;
    const struct {
        bool lit;
        glm::vec3 colour;
    } warnings[5] = {
        {(fm.stalled || fm.liftMargin < 0.5f) && plane.airTime > 0.5f && blinkOn, {1.0f, 0.1f, 0.06f}},
        {fm.engineState == FlightModel::EngineState::Flooded, {1.0f, 0.6f, 0.1f}},
        {fm.fuel < 0.1f * fm.fuelCapacity, {1.0f, 0.6f, 0.1f}},
        {running && fm.oilPressure < 25.0f, {1.0f, 0.1f, 0.06f}},
        {!running, {1.0f, 0.1f, 0.06f}},
    };
    for (int l = 0; l < 5; ++l) {
        const bool lit = powered && warnings[l].lit;
        parts.box(glm::vec3(0.46f - 0.07f * float(l), 0.0f, 1.194f), {0.05f, 0.03f, 0.012f},
                  lit ? warnings[l].colour : 0.12f * warnings[l].colour, lit);
    }
}

}  // namespace

void buildPlaneParts(World& world, const glm::vec3& eye) {
    PlaneState& planes = planeState(world);
    planes.parts.clear();
    const float b = 0.5f + 0.5f * std::sin(7.0f * world.time.clock);
    for (const std::unique_ptr<Seaplane>& owned : planes.list) {
        const Seaplane& plane = *owned;
        const VoxelObject* hull = plane.body.get();
        if (hull == nullptr || hull->destroyed || !world.physics.isValid(hull->body)) continue;
        const FlightModel& fm = plane.model;
        PartList parts{planes.parts, BoxFrame::of(world.physics.bodyTransform(hull->body))};
        const bool powered = !plane.wrecked && fm.hasPower();
        exteriorParts(parts, plane, !plane.wrecked && fm.landingLightOn());
        if (glm::length(glm::vec3(parts.hull.p) - eye) > kCockpitRange) continue;
        CockpitLook look;
        look.powered = powered;
        look.highlight = (b + 0.5f) * glm::vec3(1.0f, 0.7f, 0.12f);
        if (planes.flown.refersTo(&plane) && !plane.wrecked) look.highlighted = fm.startChecklistStep();
        cockpitControls(parts, plane, look);
        instruments(parts, world, plane, powered);
    }
}

void drawPlanes(World& world, Renderer& renderer) {
    PlaneState& planes = planeState(world);
    if (planes.list.empty()) return;
    const glm::vec3 eye = world.scenario.fixedCamera ? world.scenario.fixedEye : world.leanEyePosition();
    buildPlaneParts(world, eye);
    if (planes.parts.empty()) return;
    if (planes.partSet.vao == 0) planes.partSet.create(renderer.cubeVbo, renderer.cubeIbo);
    planes.partSet.setInstances(planes.parts.data(), int32_t(planes.parts.size()));
    renderer.drawInstanced(planes.partSet);
}

void planeLandingLight(const World& world, SpotLight& spot) {
    const Seaplane* plane = planeState(world).flown.get();
    if (plane == nullptr) return;
    const VoxelObject* hull = plane->body.get();
    if (hull == nullptr || !world.physics.isValid(hull->body)) return;
    const glm::mat4 m = world.physics.bodyTransform(hull->body);
    const glm::vec3 nose(m[2]);
    const glm::vec3 up(m[1]);
    spot.on = plane->model.landingLightOn() && !plane->wrecked && !world.player.dead;
    spot.pos = glm::vec3(m * glm::vec4(2.6f, 1.0f, 1.45f, 1.0f));
    spot.dir = glm::normalize(nose / glm::length(nose) - 0.1f * up / glm::length(up));
    spot.color = glm::vec3(3.0f, 2.91f, 2.64f);
    spot.innerCos = std::cos(0.2443461f);
    spot.outerCos = std::cos(0.5934119f);
    spot.range = 90.0f;
}
