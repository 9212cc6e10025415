// Pure geometry of the small visuals (see SmallVisuals.h).
#include "world/SmallVisuals.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace {

// Turns positions, directions, clocks and a view matrix into model matrices, bead points and lamp
// colours, and keeps nothing between calls. The line boxes get their axes straight from cross
// products in boxAlong, while the railgun and laser beams go through boxTurnedTo and
// rotationBetween. The kicking leg is worked out in order: keyframed foot, then joints, then
// models stretched between those joints by basisFromDirection and partMatrix.
constexpr float kPi = 3.14159265f;

// The slope is zero at both ends, so the foot eases in and out of each keyframe; u = 0.25 gives
// 0.156.
float smoothstep01(float u) {
    u = std::clamp(u, 0.0f, 1.0f);
    return u * u * (3.0f - 2.0f * u);
}

glm::vec3 mix(const glm::vec3& a, const glm::vec3& b, float t) { return a * (1.0f - t) + b * t; }

// The foot's keyframes of a kick, in camera space.
const glm::vec3 kFootRest(0.16f, -1.25f, 0.05f);
const glm::vec3 kFootRaised(0.16f, -0.72f, -0.3f);
// About 1.47 m from kHip, farther than the two bones reach, so at full kick pose.foot stops short
// of pose.target.
const glm::vec3 kFootOut(0.12f, -0.46f, -1.08f);
const glm::vec3 kHip(0.2f, -0.95f, 0.3f);
constexpr float kPartLength = 0.336f;  // the thigh and shin models' length at scale 1
constexpr float kPartScale = 1.25f;

// Scale applies first, in the model's own axes, so scale.y stretches a limb along the basis's y
// column without shearing it.
glm::mat4 partMatrix(const glm::vec3& centre, const glm::mat3& basis, const glm::vec3& scale) {
    return glm::translate(glm::mat4(1.0f), centre) * glm::mat4(basis) * glm::scale(glm::mat4(1.0f), scale);
}

}  // namespace

glm::vec3 directionOr(const glm::vec3& v, const glm::vec3& fallback) {
    const float length = glm::length(v);
    // Dividing by a near-zero length would give infinities or NaN; a NaN length fails the test too
    // and takes the fallback.
    return length > 1e-6f ? v / length : fallback;
}

glm::quat rotationBetween(const glm::vec3& from, const glm::vec3& to) {
    const float c = glm::dot(from, to);
    if (c > 1.0f - 1e-6f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    // Here 1 + c and the cross product below both vanish, leaving nothing to normalise, so an axis
    // across `from` is picked, using y when `from` lies along x.
    if (c < -1.0f + 1e-6f) {
        glm::vec3 axis = glm::cross(glm::vec3(1.0f, 0.0f, 0.0f), from);
        if (glm::dot(axis, axis) < 1e-8f) axis = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), from);
        return glm::angleAxis(kPi, glm::normalize(axis));
    }
    const glm::vec3 axis = glm::cross(from, to);
    // (1 + c, from x to) is the half-angle quaternion before normalising: at 90 degrees, w = 1 and
    // a unit axis become w = 0.707, the cosine of 45.
    return glm::normalize(glm::quat(1.0f + c, axis.x, axis.y, axis.z));
}

glm::mat4 boxAlong(const glm::vec3& centre, const glm::vec3& d, float thickness, float length) {
    // A near-vertical d crossed with +y would shrink toward zero, so the reference switches to +x.
    const glm::vec3 ref = std::fabs(d.y) >= 0.9f ? glm::vec3(1.0f, 0.0f, 0.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::vec3 a = glm::normalize(glm::cross(d, ref));
    const glm::vec3 b = glm::cross(a, d);
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(a * thickness, 0.0f);
    m[1] = glm::vec4(b * thickness, 0.0f);
    m[2] = glm::vec4(d * length, 0.0f);
    m[3] = glm::vec4(centre, 1.0f);
    return m;
}

void addLineBox(std::vector<ModelInstance>& out, const glm::vec3& from, const glm::vec3& to, float width,
                const glm::vec4& colour) {
    const glm::vec3 d = to - from;
    const float length = glm::length(d);
    // Under a millimetre a segment has no direction worth a box.
    if (length < 0.001f) return;
    out.push_back({boxAlong(0.5f * (from + to), d / length, width, length), colour});
}

glm::mat4 boxTurnedTo(const glm::vec3& centre, const glm::vec3& d, const glm::vec3& size) {
    return glm::translate(glm::mat4(1.0f), centre) * glm::mat4_cast(rotationBetween(glm::vec3(0.0f, 0.0f, 1.0f), d)) *
           glm::scale(glm::mat4(1.0f), size);
}

glm::mat4 boxAt(const glm::vec3& centre, const glm::vec3& size) {
    return glm::scale(glm::translate(glm::mat4(1.0f), centre), size);
}

glm::mat3 basisFromDirection(const glm::vec3& d, const glm::vec3& hint) {
    const float length = glm::length(d);
    const glm::vec3 y = length > 1e-9f ? -d / length : glm::vec3(0.0f, -1.0f, 0.0f);
    // Taking out the hint's share along y leaves z square to the limb, so the hint only decides
    // how the part is turned about its length.
    glm::vec3 z = hint - glm::dot(hint, y) * y;
    const float zLength = glm::length(z);
    z = zLength > 1e-4f ? z / zLength : glm::vec3(0.0f, 0.0f, -1.0f);
    const glm::vec3 x = glm::cross(y, z);
    return glm::mat3(x, y, z);
}

glm::mat4 hipItemTransform(const glm::mat4& view, float kickTime, const glm::vec3& halfExtents, float shotKick) {
    glm::mat4 o = view;
    if (kickTime >= 0.0f) {
        // The dip peaks at 0.12 when kickTime is 0.25 and is back to zero at 0.5, where the min
        // holds it.
        const float dip = 0.12f * std::sin(kPi * std::min(2.0f * kickTime, 1.0f));
        // Multiplied on the left, the shift is in camera space; the inverse below turns it round,
        // so the item sinks by dip.
        o = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, dip, 0.0f)) * o;
    }
    const glm::mat4 w = glm::inverse(o);
    // Adding the half length keeps the item's near end at 0.3 m whatever its size; a shotKick of 1
    // brings it back 15 mm.
    const glm::mat4 hold =
        glm::translate(glm::mat4(1.0f), glm::vec3(0.19f, -0.17f, -0.3f - halfExtents.z + 0.015f * shotKick));
    // Rotating after the translation tips the item's front up about its own origin, not about the
    // eye.
    return w * glm::rotate(hold, 0.055f * shotKick, glm::vec3(1.0f, 0.0f, 0.0f));
}

KickLegPose kickLegPose(float kickTime) {
    KickLegPose pose;
    // The whole kick takes 0.5 on the clock, with segments ending at 0.06, 0.15, 0.225 and 0.5.
    // Each starts at the keyframe where the last ended, so the foot doesn't jump.
    const float e = std::clamp(2.0f * kickTime, 0.0f, 1.0f);
    pose.phase = e;
    if (e < 0.12f) {
        pose.segment = 0;
        pose.target = mix(kFootRest, kFootRaised, smoothstep01(e / 0.12f));
    } else if (e < 0.3f) {
        pose.segment = 1;
        pose.target = mix(kFootRaised, kFootOut, smoothstep01((e - 0.12f) / 0.18f));
    } else if (e < 0.45f) {
        pose.segment = 2;
        pose.target = kFootOut;
    } else {
        pose.segment = 3;
        pose.target = mix(kFootOut, kFootRest, smoothstep01((e - 0.45f) / 0.55f));
    }

    // Two bones of 0.62 m from the hip; the knee bends forward and up.
    const glm::vec3 H = kHip;
    const glm::vec3 D = pose.target - H;
    const float dLength = glm::length(D);
    const glm::vec3 along = dLength > 1e-6f ? D / dLength : glm::vec3(0.0f, -1.0f, 0.0f);
    // The upper limit sits just under two bone lengths, 1.24, so the knee keeps a slight bend.
    const float r = std::clamp(dLength, 0.05f, 1.239f);
    // Equal bones make an isosceles triangle: r = 0.62 gives cosA = 0.5, with the knee 0.31 along
    // the line and 0.54 out from it.
    const float cosA = std::clamp(r / (2.0f * kKickBone), -1.0f, 1.0f);
    const float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
    glm::vec3 bend = glm::vec3(0.0f, 0.4f, -1.0f);
    // The bend must be square to the hip-foot line, or the thigh would not come out at one bone's
    // length.
    bend -= glm::dot(bend, along) * along;
    const float bendLength = glm::length(bend);
    bend = bendLength >= 1e-4f ? bend / bendLength : glm::vec3(0.0f, 0.0f, -1.0f);
    pose.hip = H;
    pose.knee = H + along * (kKickBone * cosA) + bend * (kKickBone * sinA);
    pose.foot = H + along * r;

    const glm::vec3 thighD = pose.knee - H;
    const glm::vec3 shinD = pose.foot - pose.knee;
    const glm::vec3 forward(0.0f, 0.0f, -1.0f);
    pose.thigh = partMatrix((H + pose.knee) * 0.5f, basisFromDirection(thighD, forward),
                            glm::vec3(kPartScale, glm::length(thighD) / kPartLength, kPartScale));
    pose.shin = partMatrix((pose.knee + pose.foot) * 0.5f, basisFromDirection(shinD, forward),
                           glm::vec3(kPartScale, glm::length(shinD) / kPartLength, kPartScale));
    const float shinLength = glm::length(shinD);
    const glm::vec3 v = shinLength > 1e-6f ? shinD / shinLength : glm::vec3(0.0f, -1.0f, 0.0f);
    // The shin's direction turned a quarter in the y-z plane: a shin straight down points the toes
    // forward, one straight ahead points them up.
    const glm::vec3 w(0.0f, -v.z, v.y);
    pose.footMesh = partMatrix(pose.foot + 0.07f * (v + w), basisFromDirection(shinD, w), glm::vec3(kPartScale));
    return pose;
}

int harpoonBeadCount(float length) {
    if (!(length > 0.0f)) return 1;
    // The length is capped before the cast because a float too large for an int is undefined
    // there; 1 m gives 9 beads, and from about 24 m the 200 beads spread apart.
    return std::min(200, 1 + int(std::min(length, 1.0e6f) / 0.12f));
}

void harpoonBeads(const glm::vec3& start, const glm::vec3& anchor, bool hooked, std::vector<glm::vec3>& out) {
    out.clear();
    const float length = glm::length(anchor - start);
    const int n = harpoonBeadCount(length);
    float sag = std::min(0.02f * length, 0.4f);
    if (hooked) sag *= 0.3f;
    for (int i = 0; i < n; ++i) {
        // Beads sit in the middle of equal shares, so none lands on an end and a lone bead sits
        // halfway.
        const float u = (float(i) + 0.5f) / float(n);
        out.push_back(mix(start, anchor, u) - glm::vec3(0.0f, std::sin(kPi * u) * sag, 0.0f));
    }
}

int corpseFlyCount(float sinceDeath, float distance) {
    // The negated tests also return 0 for NaN input.
    if (!(sinceDeath >= kFlyDelay) || !(distance <= kFlyReach)) return 0;
    // At 25 s dead, half the growth is done: 6 + 7 = 13 flies.
    return 6 + int(std::min((sinceDeath - kFlyDelay) / 20.0f, 1.0f) * 14.0f);
}

glm::vec3 flyPosition(const glm::vec3& c, int i, float clock, float phase) {
    const float fi = float(i);
    // Flies differ in speed, by i % 5, and in starting angle, so they don't circle in step.
    const float a = (float(i % 5) * 0.6f + 2.5f) * clock + phase + 2.39f * fi;
    // The horizontal reach swings between 0.05 and 0.55, and fabs keeps the height from 0.15 to
    // 0.45 above c.
    return {c.x + (std::sin(0.37f * a + fi) * 0.25f + 0.3f) * std::sin(a),
            c.y + std::fabs(std::sin(1.3f * fi + 0.71f * a)) * 0.3f + 0.15f,
            c.z + (std::cos(0.53f * a + fi) * 0.25f + 0.3f) * std::cos(1.13f * a)};
}

int railgunBeamBoxes(const glm::vec3& from, const glm::vec3& to, float life, ModelInstance out[2]) {
    const glm::vec3 d = to - from;
    const float length = glm::length(d);
    if (!(length > 0.01f)) return 0;
    // As life falls from 0.7 to 0, the halo thins from 0.05 to nothing and the core from 0.022 to
    // 0.004.
    const float r = life / 0.7f;
    const glm::vec3 centre = (from + to) * 0.5f;
    const glm::vec3 dir = d / length;
    const float core = r * 0.018f + 0.004f;
    out[0].model = boxTurnedTo(centre, dir, glm::vec3(core, core, length));
    out[0].color = glm::vec4(1.0f, 1.0f, 1.0f, 3.0f);
    out[1].model = boxTurnedTo(centre, dir, glm::vec3(r * 0.05f, r * 0.05f, length));
    out[1].color = glm::vec4(0.25f, 0.8f, 1.0f, 3.0f);
    return 2;
}

void laserBeamBoxes(const glm::vec3& origin, const glm::vec3& d, float length, const glm::vec4& color,
                    ModelInstance out[2]) {
    out[0].model = boxTurnedTo(origin + d * (length / 2.0f), d, glm::vec3(0.006f, 0.006f, length));
    out[0].color = color;
    out[1].model = boxTurnedTo(origin + d * (length - 0.01f), d, glm::vec3(0.03f));
    out[1].color = color;
}

glm::vec3 switchPlateSize(const glm::vec3& n) {
    // Swapping x and z lays the width along the wall: a normal along x gives (0.04, 0.18, 0.12).
    return glm::abs(n) * 0.04f + glm::abs(glm::vec3(n.z, 0.0f, n.x)) * 0.12f + glm::vec3(0.0f, 0.18f, 0.0f);
}

void policeBarColors(float clock, glm::vec4& first, glm::vec4& second) {
    // The pattern repeats every half second, so clock 1.3 gives t = 0.3 and the second lamp is
    // lit.
    const float t = std::fmod(clock, 0.5f);
    if (t < 0.25f) {
        first = glm::vec4(1.0f, 0.1f, 0.1f, 3.0f);
        second = glm::vec4(0.05f, 0.05f, 0.3f, 1.0f);
    } else {
        first = glm::vec4(0.3f, 0.05f, 0.05f, 1.0f);
        second = glm::vec4(0.1f, 0.3f, 1.0f, 3.0f);
    }
}
