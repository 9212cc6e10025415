// The seaplanes' moving and glowing parts, drawn as boxes of one instanced
// mesh over the voxel hulls: propeller and spinner, flaps, water rudders and
// lamps always; the cockpit's switches, levers, gauges and warning lamps when
// the eye is near. The control the start checklist asks for blinks. Also the
// flown plane's landing light.
//
// Most parts hold still on the hull from one frame to the next: they are kept
// in the hull's frame with what they were built from (`PlanePartsKey`) and only
// moved by the hull's matrix each frame; they are built again when that key
// changes. The propeller, the throttle and pump levers, the needles and the
// gauge bars change every frame in flight and are built straight in the world.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "aircraft/Seaplane.h"
#include "ocean/Submarines.h"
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

// Parts are placed by moving and turning frames from the hull's (the identity
// for the parts kept in the hull's frame): no matrix products.
//
// The boxes are written over the list's entries from the last frame, which
// mostly holds as many: `count` is how many this frame has written so far, and
// the list is cut to it when all are in.
struct PartList {
    std::vector<ModelInstance>& out;
    BoxFrame hull;
    size_t count = 0;
    // A part's frame moved to `p` on the hull.
    BoxFrame at(const glm::vec3& p) const { return hull.moved(p); }
    // The entry for the next box.
    ModelInstance& next() {
        if (count == out.size()) out.emplace_back();
        return out[count++];
    }
    // One box: `place` is the part's frame before the box's own size.
    void box(const BoxFrame& place, const glm::vec3& size, const glm::vec3& colour, bool glow = false) {
        ModelInstance& m = next();
        m.model = place.box(size);
        m.color = glm::vec4(colour, glow ? 3.0f : 1.0f);
    }
    void box(const glm::vec3& offset, const glm::vec3& size, const glm::vec3& colour, bool glow = false) {
        box(at(offset), size, colour, glow);
    }
};

const BoxFrame kHullAxes = BoxFrame::of(glm::mat4(1.0f));

glm::vec3 lamp(bool lit, const glm::vec3& on, const glm::vec3& off) { return lit ? on : off; }

// ---------------------------------------------------------------------------
// The turns of the parts that move every frame
// ---------------------------------------------------------------------------

// The angles of the propeller, the two levers and the five needles change every
// frame in flight. Their sines and cosines are worked out together in one plain
// loop, which the compiler runs four lanes at once, or eight where the machine
// has AVX2 (the loader picks the copy once; both give the same numbers, without
// fused multiply-adds).
enum FrameTurn : int { kPropellerTurn, kThrottleTurn, kPumpSwing, kFirstNeedle, kFrameTurnCount = kFirstNeedle + 5 };
static_assert(kFrameTurnCount == 8, "one row of eight lanes");

struct FrameTurns {
    float angle[kFrameTurnCount] = {};
    float s[kFrameTurnCount], c[kFrameTurnCount];
    SinCos operator[](int i) const { return {s[i], c[i]}; }
};

#if defined(__x86_64__) && defined(__ELF__)
[[gnu::target_clones("avx2", "default")]]
#endif
void turnAll(FrameTurns& turns) {
    for (int i = 0; i < kFrameTurnCount; ++i) {
        const SinCos t = floatSinCos(turns.angle[i]);
        turns.s[i] = t.s;
        turns.c[i] = t.c;
    }
}

// The blades, the first at the propeller's angle and each next one a fixed
// step further round the hub.
void propeller(PartList& parts, const Seaplane& plane, SinCos turn) {
    static const SinCos bladePitch = sinCos(0.4f);
    static const SinCos thirdTurn = sinCos(2.0f * kPi / 3.0f), sixthTurn = sinCos(2.0f * kPi / 6.0f);
    const FlightModel& fm = plane.model;
    const bool fast = fm.rpm > 900.0f;
    const int blades = fast ? 6 : 3;
    const SinCos step = fast ? sixthTurn : thirdTurn;
    const BoxFrame nose = parts.at(fm.nosePoint);
    for (int i = 0; i < blades; ++i) {
        const BoxFrame hub = nose.turnedZ(turn);
        if (fast) {
            parts.box(hub.moved({0.66f, 0.0f, 0.0f}).turnedX(bladePitch), {1.2f, 0.07f, 0.012f}, {0.3f, 0.3f, 0.31f});
        } else {
            parts.box(hub.moved({0.66f, 0.0f, 0.0f}).turnedX(bladePitch), {1.2f, 0.16f, 0.03f}, {0.09f, 0.09f, 0.1f});
            parts.box(hub.moved({1.22f, 0.0f, 0.0f}).turnedX(bladePitch), {0.1f, 0.165f, 0.032f}, {0.9f, 0.75f, 0.1f});
        }
        turn = {turn.s * step.c + turn.c * step.s, turn.c * step.c - turn.s * step.s};
    }
}

void exteriorParts(PartList& parts, const Seaplane& plane, bool lamps) {
    const FlightModel& fm = plane.model;
    parts.box(fm.nosePoint + glm::vec3(0.0f, 0.0f, 0.05f), {0.2f, 0.2f, 0.34f}, kSteel);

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

// Where each control sits on the hull, by the control's number: looked up by
// the drawing every frame, so the table's rows are sorted out once.
struct ControlPositions {
    glm::vec3 at[kCockpitControlCount] = {};
    ControlPositions() {
        const CockpitControlRow* rows = cockpitControlTable();
        for (int i = kCockpitControlCount - 1; i >= 0; --i) {  // the first row of a control counts
            const int c = int(rows[i].control);
            if (c >= 0 && c < kCockpitControlCount) at[c] = rows[i].position;
        }
    }
};

glm::vec3 controlPosition(CockpitControl control) {
    static const ControlPositions positions;
    const int c = int(control);
    return c >= 0 && c < kCockpitControlCount ? positions.at[c] : glm::vec3(0.0f);
}

// The frames the handles that stand out of the panel or the floor are drawn in,
// from the hull's frame: the drawing puts the handles there and the cockpit's
// aim picks a control by its handle (`cockpitHandlePoint`), so the control named
// under the crosshair is the one drawn there.
//
// A switch's toggle, tilted up when on, down when off, sticking 7 cm out toward
// the pilot from its table point; the frame's origin is the toggle's middle.
BoxFrame toggleFrame(const BoxFrame& hull, CockpitControl control, bool on) {
    return hull.moved(controlPosition(control)).turnedX(sinCos(on ? 0.6f : -0.6f)).moved({0.0f, 0.0f, -0.035f});
}
// A floor lever pivots 0.3 m under its table point and swings within ±0.5 rad,
// where the short series alone gives the sine and cosine; the frame is the
// pivot's, the knob sits 0.3 m up it.
BoxFrame floorLeverFrame(const BoxFrame& hull, CockpitControl control, float tilt) {
    return hull.moved(controlPosition(control) - glm::vec3(0.0f, 0.3f, 0.0f)).turnedX(smallSinCos(tilt));
}
constexpr float kFloorLeverLength = 0.3f;
// The mixture lever on the panel's pedestal, beside the throttle: tilted toward
// the panel when rich; its knob sits 0.1 m up the frame.
BoxFrame mixtureFrame(const BoxFrame& hull, bool rich) {
    return hull.moved({-0.06f, 0.3f, 1.05f}).turnedX(sinCos(rich ? 0.5f : -0.5f));
}
constexpr float kMixtureKnob = 0.1f;

// The tilts of the three floor levers: the flaps with their drawn setting, the
// water rudders up or down, the fuel pump's handle with the sine of the pressure
// it pumps.
float flapLeverTilt(const Seaplane& plane) { return 0.33f * plane.flapPosition - 0.5f; }
float rudderLeverTilt(const Seaplane& plane) { return plane.model.control(CockpitControl::WaterRudders) != 0 ? 0.5f : -0.5f; }
float pumpLeverTilt(float pumpSwingSine) { return 0.35f * pumpSwingSine; }
constexpr float kPumpSwingPerPsi = 1.85f;

struct CockpitLook {
    int highlighted = -1;
    glm::vec3 highlight{1.0f};
    bool powered = false;
    std::vector<uint16_t>* blinking = nullptr;  // where the steady parts note their highlighted boxes
};

// The colour of a control's box, the blinking one while the checklist asks for
// the control; the box about to be added is noted as blinking then.
glm::vec3 controlColour(const PartList& parts, const CockpitLook& look, CockpitControl c, const glm::vec3& plain) {
    if (int(c) != look.highlighted) return plain;
    if (look.blinking != nullptr) look.blinking->push_back(uint16_t(parts.count));
    return look.highlight;
}

// A floor lever, on its pivot's frame (`floorLeverFrame`).
void floorLever(PartList& parts, const CockpitLook& look, CockpitControl control, float tilt, const glm::vec3& knob,
                const glm::vec3& plain) {
    const BoxFrame pivot = floorLeverFrame(parts.hull, control, tilt);
    parts.box(pivot.moved({0.0f, 0.5f * kFloorLeverLength, 0.0f}), {0.014f, kFloorLeverLength, 0.014f}, kSteel);
    parts.box(pivot.moved({0.0f, kFloorLeverLength, 0.0f}), knob, controlColour(parts, look, control, plain),
              int(control) == look.highlighted);
}

void cockpitControls(PartList& parts, const Seaplane& plane, const CockpitLook& look) {
    const FlightModel& fm = plane.model;
    auto colour = [&](CockpitControl c, const glm::vec3& plain) { return controlColour(parts, look, c, plain); };
    auto lit = [&](CockpitControl c) { return int(c) == look.highlighted; };
    auto plate = [&](CockpitControl c, const glm::vec2& size) {
        parts.box(controlPosition(c) + glm::vec3(0.0f, 0.0f, 0.015f), {size.x, size.y, 0.01f}, kPanelGrey);
    };

    for (CockpitControl c : {CockpitControl::Master, CockpitControl::Lights}) {
        plate(c, {0.06f, 0.08f});
        parts.box(toggleFrame(parts.hull, c, fm.control(c) != 0), {0.02f, 0.02f, 0.07f},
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

    const BoxFrame mixture = mixtureFrame(parts.hull, fm.control(CockpitControl::Mixture) != 0);
    parts.box(mixture.moved({0.0f, 0.5f * kMixtureKnob, 0.0f}), {0.014f, kMixtureKnob, 0.014f}, kSteel);
    parts.box(mixture.moved({0.0f, kMixtureKnob, 0.0f}), glm::vec3(0.04f), colour(CockpitControl::Mixture, kRed),
              lit(CockpitControl::Mixture));

    floorLever(parts, look, CockpitControl::Flaps, flapLeverTilt(plane), {0.07f, 0.03f, 0.03f}, {0.85f, 0.85f, 0.82f});
    floorLever(parts, look, CockpitControl::WaterRudders, rudderLeverTilt(plane), glm::vec3(0.04f), {0.85f, 0.7f, 0.1f});
}

// The levers that move every frame the engine runs or the pilot holds a key:
// the throttle and the fuel pump, whose handle swings with the sine of the
// pressure it pumps.
void leverAngles(const Seaplane& plane, FrameTurns& turns) {
    // The throttle tilts within ±0.5 rad, where the full reduction leaves the
    // angle as it is: the same numbers as the short series alone.
    turns.angle[kThrottleTurn] = 0.5f * (2.0f * plane.throttle - 1.0f);
    turns.angle[kPumpSwing] = kPumpSwingPerPsi * plane.model.fuelPressure;
}

void movingLevers(PartList& parts, const CockpitLook& look, const FrameTurns& turns) {
    const BoxFrame throttle = parts.at({0.06f, 0.3f, 1.05f}).turnedX(turns[kThrottleTurn]);
    parts.box(throttle.moved({0.0f, 0.05f, 0.0f}), {0.014f, 0.1f, 0.014f}, kSteel);
    parts.box(throttle.moved({0.0f, 0.1f, 0.0f}), glm::vec3(0.04f), {0.08f, 0.08f, 0.09f});
    floorLever(parts, look, CockpitControl::FuelPump, pumpLeverTilt(turns.s[kPumpSwing]), glm::vec3(0.04f), kRed);
}

const glm::vec3 kWarningColours[5] = {{1.0f, 0.1f, 0.06f}, {1.0f, 0.6f, 0.1f}, {1.0f, 0.6f, 0.1f}, {1.0f, 0.1f, 0.06f},
                                       {1.0f, 0.1f, 0.06f}};

// The lit warning lamps, a bit each: stall (blinking), flooded, low fuel, low oil
// pressure, engine not running. None without power.
uint8_t litWarnings(const World& world, const Seaplane& plane, bool powered) {
    if (!powered) return 0;
    const FlightModel& fm = plane.model;
    const bool running = fm.engineState == FlightModel::EngineState::Running;
    // The stall lamp is lit 0.3 s of every 0.5 s: the fraction of the running
    // clock's half seconds (the clock is never negative), by truncation.
    const float halves = 2.0f * world.time.clock;
    const bool stallPhase = halves - float(int64_t(halves)) < 0.6f;
    const bool lit[5] = {
        (fm.stalled || fm.liftMargin < 0.5f) && plane.airTime > 0.5f && stallPhase,
        fm.engineState == FlightModel::EngineState::Flooded,
        fm.fuel < 0.1f * fm.fuelCapacity,
        running && fm.oilPressure < 25.0f,
        !running,
    };
    uint8_t bits = 0;
    for (int l = 0; l < 5; ++l) bits |= uint8_t(lit[l] ? 1u << l : 0u);
    return bits;
}

glm::vec3 gaugeCentre(int k) { return {0.44f - 0.14f * float(k), 0.13f, 1.195f}; }
glm::vec3 barCentre(int l) { return {0.02f - 0.07f * float(l), -0.04f, 1.195f}; }

// The five gauges' bezels and faces, the four bars' slots and the warning lamps.
void instrumentPanel(PartList& parts, bool powered, uint8_t warnings) {
    const glm::vec3 face = powered ? glm::vec3(0.95f, 0.97f, 0.85f) : glm::vec3(0.6f, 0.6f, 0.55f);
    for (int k = 0; k < 5; ++k) {
        const glm::vec3 c = gaugeCentre(k);
        parts.box(c + glm::vec3(0.0f, 0.0f, 0.006f), {0.12f, 0.12f, 0.01f}, kDark);
        parts.box(c, {0.1f, 0.1f, 0.004f}, face, powered);
    }
    for (int l = 0; l < 4; ++l) parts.box(barCentre(l), {0.035f, 0.11f, 0.01f}, kDark);
    for (int l = 0; l < 5; ++l) {
        const bool lit = (warnings >> l) & 1u;
        parts.box(glm::vec3(0.46f - 0.07f * float(l), 0.0f, 1.194f), {0.05f, 0.03f, 0.012f},
                  lit ? kWarningColours[l] : 0.12f * kWarningColours[l], lit);
    }
}

// The needles' angles: airspeed, height (a turn per 300 m), climb, rpm and
// manifold pressure.
void needleAngles(World& world, const Seaplane& plane, const glm::vec3& hullOrigin, FrameTurns& turns) {
    const FlightModel& fm = plane.model;
    const float vy = world.physics.linearVelocity(plane.body->body).y;
    const float height = planeHeightAboveSurface(world, plane, hullOrigin);
    const float values[5][2] = {
        {4.4f * std::min(plane.speed / fm.neverExceedSpeed, 1.2f), 2.2f},
        {2.0f * kPi * (height / 300.0f - float(int32_t(height / 300.0f))), 0.0f},  // the height is >= 0
        {2.6f * std::clamp(vy / 10.0f, -1.0f, 1.0f) + kPi / 2.0f, 0.0f},
        {4.4f * std::min(fm.rpm / fm.maxRpm, 1.1f), 2.2f},
        {4.4f * std::clamp((fm.manifoldPressure - 10.0f) / 30.0f, 0.0f, 1.0f), 2.2f},
    };
    for (int k = 0; k < 5; ++k) turns.angle[kFirstNeedle + k] = values[k][1] - values[k][0];
}

// The needles and the bars' fills.
void instrumentReadings(PartList& parts, const Seaplane& plane, bool powered, const FrameTurns& turns) {
    const FlightModel& fm = plane.model;
    for (int k = 0; k < 5; ++k)
        parts.box(parts.at(gaugeCentre(k) - glm::vec3(0.0f, 0.0f, 0.004f))
                      .turnedZ(turns[kFirstNeedle + k])
                      .moved({0.0f, 0.02f, 0.0f}),
                  {0.007f, 0.042f, 0.003f}, {0.05f, 0.05f, 0.05f});
    if (!powered) return;
    const float bars[4] = {fm.fuel / fm.fuelCapacity, fm.fuelPressure / 6.0f, fm.oilPressure / 100.0f, fm.battery};
    for (int l = 0; l < 4; ++l) {
        const float v = std::clamp(bars[l], 0.0f, 1.0f);
        if (v <= 0.01f) continue;
        const float h = 0.1f * v;
        parts.box(barCentre(l) + glm::vec3(0.0f, -0.05f + h / 2.0f, -0.007f), {0.02f, h, 0.004f},
                  v < 0.2f ? glm::vec3(1.0f, 0.3f, 0.1f) : glm::vec3(0.3f, 0.9f, 0.4f), true);
    }
}

PlanePartsKey steadyKey(const Seaplane& plane, bool lamps, bool cockpit, const CockpitLook& look, uint8_t warnings) {
    const FlightModel& fm = plane.model;
    PlanePartsKey key;
    key.type = plane.type;
    key.flapPosition = plane.flapPosition;
    key.rudders = uint8_t(!fm.hasFloats || fm.rudderTorn ? 0 : fm.control(CockpitControl::WaterRudders) != 0 ? 2 : 1);
    key.lamps = lamps;
    key.cockpit = cockpit;
    if (!cockpit) return key;  // the rest is inside
    std::copy(std::begin(fm.controls), std::end(fm.controls), std::begin(key.controls));
    key.highlighted = look.highlighted;
    key.powered = look.powered;
    key.starterHeld = plane.starterHeld;
    key.primerOut = uint8_t(fm.primerStrokes % 2 == 1);
    key.warnings = warnings;
    return key;
}

// Whether a box built in the hull's frame is only scaled and moved, its edges
// along the hull's axes.
bool squareToHull(const glm::mat4& m) {
    return m[0].y == 0.0f && m[0].z == 0.0f && m[1].x == 0.0f && m[1].z == 0.0f && m[2].x == 0.0f && m[2].y == 0.0f;
}

// Puts the boxes square to the hull first, in their order, then the turned ones;
// the blinking boxes are found at their new places.
void squareBoxesFirst(PlanePartCache& cache) {
    std::vector<ModelInstance> sorted;
    std::vector<uint16_t> moved(cache.steady.size());
    sorted.reserve(cache.steady.size());
    for (const bool square : {true, false}) {
        for (size_t i = 0; i < cache.steady.size(); ++i)
            if (squareToHull(cache.steady[i].model) == square) {
                moved[i] = uint16_t(sorted.size());
                sorted.push_back(cache.steady[i]);
            }
        if (square) cache.square = sorted.size();
    }
    for (uint16_t& i : cache.blinking) i = moved[i];
    cache.steady.swap(sorted);
}

// The steady parts in the hull's frame, built again when what they show changed.
const PlanePartCache& steadyParts(Seaplane& plane, const PlanePartsKey& key, CockpitLook look) {
    PlanePartCache& cache = plane.drawnParts;
    if (cache.valid && cache.key == key) return cache;
    cache.steady.clear();
    cache.blinking.clear();
    PartList parts{cache.steady, kHullAxes};
    exteriorParts(parts, plane, key.lamps != 0);
    if (key.cockpit) {
        look.blinking = &cache.blinking;
        cockpitControls(parts, plane, look);
        instrumentPanel(parts, look.powered, key.warnings);
    }
    squareBoxesFirst(cache);
    cache.key = key;
    cache.valid = true;
    return cache;
}

// The kept parts moved onto the hull, written to `out` in their order, two
// columns of a box at a time: a pair of the hull's columns times a pair of the
// box's numbers, each spread over its half (eight lanes where the machine has
// AVX2, else two halves of four). A box square to the hull is the hull's axes
// scaled, its centre placed as a point; a turned box is the full product. The
// same numbers as BoxFrame::placedSquare and ::placed, summed in the same
// order: the pairs' unused halves add -0, which leaves every float as it is.
// The loader picks the AVX2 copy once; neither uses fused multiply-adds.
typedef float ColumnPair __attribute__((vector_size(32)));

#if defined(__x86_64__) && defined(__ELF__)
[[gnu::target_clones("avx2", "default")]]
#endif
void placeKept(const ModelInstance* local, size_t square, size_t count, const BoxFrame& hull, ModelInstance* out) {
    const BoxFrame::Column none = {-0.0f, -0.0f, -0.0f, -0.0f};
    const ColumnPair ones = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
#define TS_PAIR(a, b) __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7)
    const ColumnPair xy = TS_PAIR(hull.x, hull.y), zx = TS_PAIR(hull.z, hull.x);
    const ColumnPair ny = TS_PAIR(none, hull.y), nz = TS_PAIR(none, hull.z), np = TS_PAIR(none, hull.p);
    for (size_t i = 0; i < square; ++i) {
        ColumnPair a, b;
        std::memcpy(&a, &local[i].model[0][0], sizeof a);
        std::memcpy(&b, &local[i].model[2][0], sizeof b);
        // x·sx | y·sy, then z·sz | x·px + y·py + z·pz + p.
        const ColumnPair first = xy * __builtin_shufflevector(a, a, 0, 0, 0, 0, 5, 5, 5, 5);
        const ColumnPair second = zx * __builtin_shufflevector(b, b, 2, 2, 2, 2, 4, 4, 4, 4) +
                                  ny * __builtin_shufflevector(b, ones, 8, 8, 8, 8, 5, 5, 5, 5) +
                                  nz * __builtin_shufflevector(b, ones, 8, 8, 8, 8, 6, 6, 6, 6) + np;
        std::memcpy(&out[i].model[0][0], &first, sizeof first);
        std::memcpy(&out[i].model[2][0], &second, sizeof second);
        out[i].color = local[i].color;
    }
    const ColumnPair xx = TS_PAIR(hull.x, hull.x), yy = TS_PAIR(hull.y, hull.y), zz = TS_PAIR(hull.z, hull.z);
#undef TS_PAIR
    for (size_t i = square; i < count; ++i) {
        ColumnPair a, b;
        std::memcpy(&a, &local[i].model[0][0], sizeof a);
        std::memcpy(&b, &local[i].model[2][0], sizeof b);
        const ColumnPair first = xx * __builtin_shufflevector(a, a, 0, 0, 0, 0, 4, 4, 4, 4) +
                                 yy * __builtin_shufflevector(a, a, 1, 1, 1, 1, 5, 5, 5, 5) +
                                 zz * __builtin_shufflevector(a, a, 2, 2, 2, 2, 6, 6, 6, 6);
        const ColumnPair second = xx * __builtin_shufflevector(b, b, 0, 0, 0, 0, 4, 4, 4, 4) +
                                  yy * __builtin_shufflevector(b, b, 1, 1, 1, 1, 5, 5, 5, 5) +
                                  zz * __builtin_shufflevector(b, b, 2, 2, 2, 2, 6, 6, 6, 6) + np;
        std::memcpy(&out[i].model[0][0], &first, sizeof first);
        std::memcpy(&out[i].model[2][0], &second, sizeof second);
        out[i].color = local[i].color;
    }
}

// Adds the kept parts moved onto the hull, the blinking ones in this frame's colour.
void placeSteadyParts(const PlanePartCache& cache, PartList& parts, const glm::vec3& highlight) {
    const size_t first = parts.count;
    const size_t n = cache.steady.size();
    if (parts.out.size() < first + n) parts.out.resize(first + n);
    placeKept(cache.steady.data(), cache.square, n, parts.hull, parts.out.data() + first);
    parts.count += n;
    for (const uint16_t i : cache.blinking) parts.out[first + i].color = glm::vec4(highlight, 3.0f);
}

}  // namespace

glm::vec3 cockpitHandlePoint(const Seaplane& plane, CockpitControl control) {
    const BoxFrame hull = BoxFrame::of(glm::mat4(1.0f));
    const FlightModel& fm = plane.model;
    const glm::vec3 knob(0.0f, kFloorLeverLength, 0.0f);
    switch (control) {
    case CockpitControl::Master:
    case CockpitControl::Lights: return toggleFrame(hull, control, fm.control(control) != 0).origin();
    case CockpitControl::Mixture:
        return mixtureFrame(hull, fm.control(control) != 0).moved({0.0f, kMixtureKnob, 0.0f}).origin();
    case CockpitControl::Flaps: return floorLeverFrame(hull, control, flapLeverTilt(plane)).moved(knob).origin();
    case CockpitControl::WaterRudders:
        return floorLeverFrame(hull, control, rudderLeverTilt(plane)).moved(knob).origin();
    case CockpitControl::FuelPump: {
        const float swing = pumpLeverTilt(std::sin(kPumpSwingPerPsi * fm.fuelPressure));
        return floorLeverFrame(hull, control, swing).moved(knob).origin();
    }
    default: return controlPosition(control);
    }
}

void buildPlaneParts(World& world, const glm::vec3& eye) {
    PlaneState& planes = planeState(world);
    size_t written = 0;  // the boxes of the planes before
    for (const std::unique_ptr<Seaplane>& owned : planes.list) {
        Seaplane& plane = *owned;
        const VoxelObject* hull = plane.body.get();
        if (hull == nullptr || hull->destroyed || !world.physics.isValid(hull->body)) continue;
        const FlightModel& fm = plane.model;
        // The hull's drawn matrix (the body's as the last physics step left it), so
        // the parts sit where the hull is drawn.
        PartList parts{planes.parts, BoxFrame::of(hull->transform), written};
        const bool cockpit = glm::length(parts.hull.origin() - eye) <= kCockpitRange;
        CockpitLook look;
        look.powered = !plane.wrecked && fm.hasPower();
        if (cockpit && planes.flown.refersTo(&plane) && !plane.wrecked) look.highlighted = fm.startChecklistStep();
        if (look.highlighted >= 0)
            look.highlight = (1.0f + 0.5f * std::sin(7.0f * world.time.clock)) * glm::vec3(1.0f, 0.7f, 0.12f);
        const uint8_t warnings = cockpit ? litWarnings(world, plane, look.powered) : 0;
        const bool lamps = !plane.wrecked && fm.landingLightOn();
        const PlanePartCache& kept = steadyParts(plane, steadyKey(plane, lamps, cockpit, look, warnings), look);
        placeSteadyParts(kept, parts, look.highlight);
        FrameTurns turns;
        turns.angle[kPropellerTurn] = (fm.rpm > 900.0f ? 0.37f : 1.0f) * plane.propellerAngle;
        if (cockpit) {
            leverAngles(plane, turns);
            needleAngles(world, plane, parts.hull.origin(), turns);
        }
        turnAll(turns);
        propeller(parts, plane, turns[kPropellerTurn]);
        if (cockpit) {
            movingLevers(parts, look, turns);
            instrumentReadings(parts, plane, look.powered, turns);
        }
        written = parts.count;
    }
    planes.parts.resize(written);  // fewer boxes than last frame: the rest go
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

// The seaplane's landing light; then the submarine's floodlight over it.
void World::vehicleSpotLight(SpotLight& spot) const {
    planeLandingLight(*this, spot);
    submarineSpotLight(*this, spot);                          // ocean/world_submarine_helm.cpp
}
