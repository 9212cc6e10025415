// What moves or glows on a submarine (ocean/Submarines.h): the propeller
// blades, floodlamps, beacon, navigation lights and, with power in the cabin,
// the instrument panel, as boxes of the renderer's unit cube in one instanced
// draw. The hull itself is drawn with the voxel objects.
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "ocean/Submarines.h"
#include "render/Renderer.h"
#include "world/World.h"

namespace {

// Builds the moving and glowing parts of each floating submarine as scaled cubes and hands them to
// the renderer. drawSubmarines empties the shared instance list, appendSubmarineParts refills it
// from the world and submarine state, and appendPanel adds the instruments of a powered boat.
// Positions are in hull space with the bow toward +z, and the hull body's transform carries them
// into the world. They are matched by hand to the boxes of the voxel model, so the two must be
// changed together.
constexpr float kLit = 1.0f;
constexpr float kGlow = 3.0f;

const glm::vec3 kX(1.0f, 0.0f, 0.0f);
const glm::vec3 kZ(0.0f, 0.0f, 1.0f);

// The panel's flicker noise: a value in [0, 1] from a 32-bit seed.
float panelNoise(uint32_t n) {
    n ^= n >> 13;
    n *= 1540483477u;
    return float((n ^ (n >> 15)) & 0xFFFFu) / 65535.0f;
}

void part(std::vector<ModelInstance>& out, const glm::mat4& frame, const glm::vec3& at, const glm::vec3& size,
          const glm::vec4& colour) {
    out.push_back({glm::scale(glm::translate(frame, at), size), colour});
}

void appendPanel(std::vector<ModelInstance>& out, const glm::mat4& hull, const Submarine& sub, float clock) {
    const bool blink = std::fmod(clock, 0.6f) < 0.35f;
    for (const float q : {-1.0f, 1.0f}) {
        const glm::mat4 screen = glm::rotate(glm::translate(hull, glm::vec3(0.27f * q, -0.24f, 1.79f)), -0.75f, kX);
        part(out, screen, glm::vec3(0.0f), {0.24f, 0.15f, 0.012f}, {0.01f, 0.07f, 0.08f, kGlow});
        for (uint32_t i = 0; i < 4; ++i) {
            // The truncated clock holds a bar's length for about 0.77 of a clock unit, and the
            // 0.37 offset per row makes the rows change at different moments. Row and side enter
            // the seed so that the bars differ.
            const uint32_t n = uint32_t(int32_t(clock * 1.3f + 0.37f * float(i))) * 83492791u ^ i * 73856093u ^
                               (q > 0.0f ? 2074617625u : 2098832863u);
            const float length = 0.05f + 0.15f * panelNoise(n);
            // Half the length less 0.1 pins one end at x = -0.1: a bar of 0.05 ends at -0.05 and
            // one of 0.2 at 0.1, inside the screen's half width of 0.12.
            part(out, screen, {0.5f * length - 0.1f, 0.05f - 0.032f * float(i), -0.008f}, {length, 0.012f, 0.004f},
                 {0.096f, 0.64f, 0.56f, kGlow});
        }
    }
    // Between blinks a warning lamp drops to dim red, not back to green or amber, so the warning
    // stays readable.
    const glm::vec3 warn = blink ? glm::vec3(1.0f, 0.08f, 0.05f) : glm::vec3(0.15f, 0.012f, 0.0075f);
    const glm::vec3 green(0.105f, 0.63f, 0.21f), amber(0.7f, 0.42f, 0.07f);
    const int32_t bits = sub.systems.warnings;
    for (int i = 0; i < 9; ++i) {
        glm::vec3 c = green;
        if (i == 0 || i == 3) c = amber;
        if (i == 2 && (bits & kSubWarnDepth)) c = warn;
        if (i == 4 && (bits & (kSubWarnHull | kSubWarnFlooding))) c = warn;
        if (i == 6) c = (bits & (kSubWarnBattery | kSubWarnAir)) ? warn : amber;
        part(out, hull, {0.1f * float(i) - 0.4f, -0.355f, 1.65f}, {0.018f, 0.01f, 0.018f}, glm::vec4(c, kGlow));
    }
    for (int j = 0; j < 6; ++j)
        part(out, hull, {0.1f * float(j) - 0.25f, 0.615f, 1.45f}, {0.02f, 0.01f, 0.02f}, {0.6f, 0.33f, 0.072f, kGlow});
    for (const float k : {-1.0f, 1.0f}) {
        for (uint32_t l = 0; l < 4; ++l) {
            const uint32_t n = uint32_t(int32_t(clock * 0.7f)) * 83492791u ^ l * 73856093u ^
                               (k > 0.0f ? 0x8ED407A6u : 0x8FF34739u);
            const float v = 0.35f + 0.25f * panelNoise(n);
            part(out, hull, {0.62f * k, -0.195f, 1.0f + 0.14f * float(l)}, {0.07f, 0.01f, 0.04f},
                 {0.1f * v, 0.6f * v, 0.75f * v, kGlow});
        }
    }
}

}  // namespace

void appendSubmarineParts(const World& world, std::vector<ModelInstance>& out) {
    const float clock = world.time.clock;
    for (const std::unique_ptr<Submarine>& owned : submarineState(world).list) {
        const Submarine& sub = *owned;
        if (!submarineAfloat(world, sub)) continue;
        const glm::mat4 hull = world.physics.bodyTransform(sub.hullObject->body);
        const bool lit = submarineLightsVisible(sub);
        // A hit blanks the panel until hitTimer has run down, even with charge left in the
        // battery.
        const bool powered = !sub.lost && sub.systems.battery > 0.0f && !sub.systems.wrecked && sub.hitTimer <= 0.0f;

        const glm::mat4 hub = glm::translate(hull, glm::vec3(0.0f, -0.05f, -2.63f));
        for (int i = 0; i < 3; ++i) {
            // Spin, then offset, then pitch: each blade turns about the hub and is twisted about
            // its own length. It reaches from 0.02 to 0.38 off the axis, which clears the shroud's
            // inner radius of 0.42.
            const glm::mat4 blade = glm::rotate(
                glm::translate(glm::rotate(hub, float(i) * 2.0944f + sub.propellerAngle, kZ), glm::vec3(0.2f, 0.0f, 0.0f)),
                0.5f, kX);
            part(out, blade, glm::vec3(0.0f), {0.36f, 0.12f, 0.025f}, {0.55f, 0.45f, 0.2f, kLit});
        }
        const glm::vec4 lamp = lit ? glm::vec4(1.0f, 0.97f, 0.85f, kGlow) : glm::vec4(0.2f, 0.2f, 0.19f, kLit);
        for (const float x : {-0.72f, -0.26f, 0.26f, 0.72f}) part(out, hull, {x, 1.0f, 1.81f}, {0.15f, 0.15f, 0.03f}, lamp);
        // At clock 3.25 the remainder is 0.05 and the beacon flashes; at 3.4 it is 0.2 and the
        // beacon is dark.
        const bool flash = lit && std::fmod(clock, 1.6f) < 0.12f;
        part(out, hull, {0.0f, 1.64f, 0.78f}, glm::vec3(0.07f),
             flash ? glm::vec4(1.0f, 0.2f, 0.12f, kGlow) : glm::vec4(0.3f, 0.05f, 0.04f, kLit));
        // Red to port and green to starboard: with y up and the bow at +z, +x is the port side.
        if (lit) {
            part(out, hull, {1.0f, -0.2f, 1.2f}, glm::vec3(0.05f), {1.0f, 0.1f, 0.08f, kGlow});
            part(out, hull, {-1.0f, -0.2f, 1.2f}, glm::vec3(0.05f), {0.1f, 1.0f, 0.2f, kGlow});
        }
        if (powered) appendPanel(out, hull, sub, clock);
    }
}

void drawSubmarines(World& world, Renderer& renderer) {
    SubmarineState& subs = submarineState(world);
    // Refilled before the context check, so the list is current in headless runs too.
    subs.partInstances.clear();
    appendSubmarineParts(world, subs.partInstances);
    if (renderer.cubeVbo == 0) return;  // no GL context (headless runs)
    if (subs.partMesh.vao == 0) subs.partMesh.create(renderer.cubeVbo, renderer.cubeIbo);
    subs.partMesh.setInstances(subs.partInstances.data(), int32_t(subs.partInstances.size()));
    if (!subs.partInstances.empty()) renderer.drawInstanced(subs.partMesh);
}
