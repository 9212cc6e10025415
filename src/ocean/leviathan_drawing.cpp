// The sea monster drawn as a few hundred boxes hung on its head and body frames
// (ocean/Leviathan.h). Every jitter is a fixed hash of an index, so the monster
// looks the same every frame and every run.
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "ocean/Leviathan.h"
#include "render/Mesh.h"

namespace {

const glm::vec4 kDarkSkin(0.07f, 0.085f, 0.1f, 1.0f);
const glm::vec4 kSkin(0.12f, 0.145f, 0.165f, 1.0f);
const glm::vec4 kPaleBelly(0.42f, 0.44f, 0.43f, 1.0f);
const glm::vec4 kGum(0.4f, 0.05f, 0.06f, 1.0f);
const glm::vec4 kThroat(0.1f, 0.01f, 0.02f, 1.0f);
const glm::vec4 kTongue(0.3f, 0.03f, 0.05f, 1.0f);
const glm::vec4 kIvory(0.9f, 0.87f, 0.74f, 1.0f);
const glm::vec4 kScar(0.3f, 0.33f, 0.34f, 1.0f);
// A fourth component of 3 marks a glowing colour, as kGlow does for the fish; 1 is ordinarily lit.
const glm::vec4 kEyeGlow(1.0f, 0.92f, 0.5f, 3.0f);
const glm::vec4 kPupil(0.0f, 0.0f, 0.0f, 1.0f);

// Unsigned arithmetic of the jitter keys: a signed term wraps as its two's complement.
uint32_t key(int64_t a, int64_t i, int64_t b = 0, int64_t s = 0, int64_t c = 0) {
    // The sum is formed in 64 bits, where these small indices cannot overflow, and only then cut
    // to 32.
    return uint32_t(a * i + b * s + c);
}

void pushBox(std::vector<ModelInstance>& boxes, const glm::mat4& frame, const glm::vec3& offset, const glm::vec3& size,
             const glm::vec4& colour) {
    // Scaling is applied last, so size stretches the box alone and offset stays in the frame's own
    // units.
    boxes.push_back(ModelInstance{glm::scale(glm::translate(frame, offset), size), colour});
}

// Turns about the x axis through z = -0.8, then shifts back, so at angle 0 jaw offsets equal head
// offsets. A positive angle drops the front of the jaw, a negative one lifts it.
glm::mat4 jawFrame(const glm::mat4& head, float angle) {
    const glm::mat4 hinge = glm::translate(head, glm::vec3(0.0f, 0.0f, -0.8f));
    return glm::translate(glm::rotate(hinge, angle, glm::vec3(1.0f, 0.0f, 0.0f)), glm::vec3(0.0f, 0.0f, 0.8f));
}

}  // namespace

// Appends without clearing boxes, and adds nothing while the monster is inactive, stalking,
// without segments or 260 or more from the eye. The frames come from updateLeviathanBody, which
// has to run after the monster moves.
void appendLeviathanBoxes(const Leviathan& m, const glm::vec3& eye, float clock, std::vector<ModelInstance>& boxes) {
    if (!m.active || m.state == LeviathanState::Stalk || m.segments.empty() || glm::length(m.head - eye) >= 260.0f) return;
    const glm::mat4 h = frameMatrix(m.headSegment);
    // The jaws share one hinge and open unequally: at jaw = 1 the upper lifts 0.42 rad and the
    // lower drops 0.95 rad.
    const glm::mat4 u = jawFrame(h, -0.42f * m.jaw);
    const glm::mat4 d = jawFrame(h, 0.95f * m.jaw);

    pushBox(boxes, h, {0.0f, 0.7f, -1.7f}, {7.2f, 4.6f, 4.6f}, kDarkSkin);
    pushBox(boxes, h, {0.0f, 0.0f, -0.4f}, {5.6f, 3.4f, 0.6f}, kThroat);
    for (const float s : {-1.0f, 1.0f}) {
        pushBox(boxes, h, {2.7f * s, 3.15f, -0.9f}, {1.7f, 0.8f, 3.2f}, kDarkSkin);
        pushBox(boxes, h, {3.63f * s, 1.5f, 0.2f}, {0.16f, 0.95f, 1.5f}, kEyeGlow);
        // The pupil's outer face lies at 3.77, just beyond the eye's 3.71, so it shows in front of
        // the glow.
        pushBox(boxes, h, {3.72f * s, 1.5f, 0.2f}, {0.1f, 0.98f, 0.24f}, kPupil);
        pushBox(boxes, h, {3.63f * s, 2.45f, -1.5f}, {0.16f, 0.42f, 0.7f}, kEyeGlow);
    }
    pushBox(boxes, u, {0.0f, 1.25f, 4.0f}, {6.8f, 2.1f, 9.6f}, kDarkSkin);
    pushBox(boxes, u, {0.0f, 1.0f, 9.1f}, {5.2f, 1.5f, 1.2f}, kSkin);
    pushBox(boxes, u, {0.0f, 0.17f, 4.0f}, {5.8f, 0.12f, 8.6f}, kGum);
    pushBox(boxes, d, {0.0f, -1.15f, 3.7f}, {6.2f, 1.5f, 8.8f}, kSkin);
    pushBox(boxes, d, {0.0f, -1.95f, 3.4f}, {5.0f, 0.3f, 7.6f}, kPaleBelly);
    pushBox(boxes, d, {0.0f, -0.36f, 3.6f}, {5.2f, 0.12f, 7.8f}, kGum);
    pushBox(boxes, d, {0.0f, -0.15f, 2.8f}, {2.6f, 0.5f, 5.2f}, kTongue);

    // Side teeth along both jaws, then the front teeth.
    for (int i = 0; i <= 10; ++i) {
        for (const int s : {-1, 1}) {
            // The upper root stays at y = 0.2 whatever the length: e = 1.4 centres the tooth at
            // -0.5, reaching down to -1.2. Lower teeth likewise keep their base at -0.4 and grow
            // upward.
            const float e = 1.0f + 0.8f * leviathanHash01(key(1013904226, i, -1640531535, s, -1196751960));
            pushBox(boxes, u, {3.05f * float(s), 0.2f - 0.5f * e, 0.5f + 0.78f * float(i)}, {0.42f, e, 0.42f}, kIvory);
            // One fewer lower tooth per side, each set 0.35 further forward, so they stand between
            // the upper ones.
            if (i < 10) {
                const float l = 0.9f + 0.7f * leviathanHash01(key(1013904226, i, -1640531535, s, -1618950086));
                pushBox(boxes, d, {2.75f * float(s), 0.5f * l - 0.4f, 0.85f + 0.78f * float(i)}, {0.4f, l, 0.4f}, kIvory);
            }
        }
    }
    // Seven upper teeth span -2.31 to 2.31; the six lower ones sit half a gap across and reuse the
    // same length draw, at 0.8 of it.
    for (int j = 0; j <= 6; ++j) {
        const float f = 1.3f + 0.7f * leviathanHash01(key(2654435761, j, 1, -2041148212));
        pushBox(boxes, u, {0.77f * float(j) - 2.31f, 0.2f - 0.5f * f, 8.55f}, {0.42f, f, 0.42f}, kIvory);
        if (j < 6) pushBox(boxes, d, {0.77f * float(j) - 1.93f, 0.4f * f - 0.4f, 7.85f}, {0.4f, 0.8f * f, 0.4f}, kIvory);
    }

    // The body, segment by segment.
    const float glow = 0.65f + 0.35f * std::sin(2.3f * clock);
    const glm::vec4 spot(glow * 0.2f, glow * 0.85f, glow * 1.0f, 3.0f);
    const int count = int(m.segments.size());
    for (int j = 0; j < count; ++j) {
        const BodySegment& seg = m.segments[size_t(j)];
        const glm::mat4 b = frameMatrix(seg);
        const float r = seg.radius;
        // Same t as in updateLeviathanBody, so the limits below refer to the same places on the
        // width profile.
        const float t = float(j) / float(kLeviathanSegments - 1);
        const float jitter = leviathanHash01(key(147926525, j, 1, -1640531535));
        const float n = (0.8f + 0.6f * leviathanHash01(key(387276917, j, 1, 1013904226))) * r;
        // Three crossed boxes, from wide and flat to narrow and tall, approximate a round section.
        // Their lengths differ slightly, so their end faces do not coincide.
        pushBox(boxes, b, {0.0f, 0.0f, 0.0f}, {2.0f * r, r, 2.795f}, kSkin);
        pushBox(boxes, b, {0.0f, 0.06f * r, 0.0f}, {1.6f * r, 1.55f * r, 2.7391f}, kDarkSkin);
        pushBox(boxes, b, {0.0f, 0.12f * r, 0.0f}, {r, 1.95f * r, 2.6832f}, kDarkSkin);
        pushBox(boxes, b, {0.0f, -0.62f * r, 0.0f}, {1.25f * r, 0.75f * r, 2.71115f}, kPaleBelly);
        if (jitter > 0.6f && t < 0.8f)
            pushBox(boxes, b, {(j % 2 == 1 ? r : -r), 0.1f * r, -0.3f}, {0.1f, 0.14f * r, 1.5f}, kScar);
        // The back fin has two overlapping plates. With r = 2 and n = 2 the lower spans 2.1 to 3.3
        // above the centre and the upper 3.16 to 4.16.
        if (t < 0.62f && j % 2 == 0) {
            pushBox(boxes, b, {0.0f, 0.3f * n + 1.05f * r, -0.2f}, {0.34f, 0.6f * n, 2.6875f}, kDarkSkin);
            pushBox(boxes, b, {0.0f, 0.78f * n + 1.05f * r, -0.75f}, {0.22f, 0.5f * n, 1.29f}, kSkin);
        }
        // The tail fin deepens by 1.3 per segment: 2.2 at segment 28, 3.5 at 29.
        if (j >= 28) pushBox(boxes, b, {0.0f, 0.0f, 0.0f}, {0.22f, 2.2f + 1.3f * float(j - 28), 2.795f}, kSkin);
        if (j % 2 == 0 && j < 30)
            for (const float k : {-1.0f, 1.0f}) pushBox(boxes, b, {1.01f * k * r, -0.1f * r, 0.0f}, {0.14f, 0.34f, 0.34f}, spot);

        // Pectoral fins, swept back and paddling.
        float length = 0.0f, thick = 0.0f, chord = 0.0f;
        if (j == 3) length = 6.2f, thick = 0.32f, chord = 2.8f;
        if (j == 15) length = 3.6f, thick = 0.26f, chord = 1.8f;
        // Only segments 3 and 15 set a length; the rest end here.
        if (length <= 0.0f) continue;
        for (const float k : {-1.0f, 1.0f}) {
            glm::mat4 fin = glm::translate(b, glm::vec3(0.9f * k * r, -0.4f * r, 0.0f));
            // Both turns share the y axis and add up to k times 0 to 0.4 rad, so the fins beat
            // between straight out and swept back. The factor k mirrors the sides, and j puts the
            // two pairs out of step.
            fin = glm::rotate(fin, k * (0.2f * std::sin(0.8f * m.swimPhase + float(j)) - 0.3f), glm::vec3(0.0f, 1.0f, 0.0f));
            fin = glm::rotate(fin, 0.5f * k, glm::vec3(0.0f, 1.0f, 0.0f));
            // The inner piece covers 0 to 0.56 of the length and the outer 0.52 to 1, overlapping
            // so that no gap shows at the joint.
            pushBox(boxes, fin, {0.28f * k * length, 0.0f, 0.0f}, {0.56f * length, thick, chord}, kSkin);
            pushBox(boxes, fin, {0.76f * k * length, 0.0f, -0.22f * chord}, {0.48f * length, 0.8f * thick, 0.6f * chord}, kSkin);
        }
    }
}
