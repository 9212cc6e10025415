// Blending of stored transforms, cameras and sound pitch for replay playback.
#include "replay/ReplayMath.h"

#include <algorithm>
#include <cmath>

glm::mat4 completeModel(const AffineModel& model) {
    glm::mat4 out(1.0f);
    // w is 1 in the translation column and 0 in the three axes, so translation moves points but
    // leaves directions alone.
    for (int c = 0; c < 4; ++c) out[c] = glm::vec4(model[c], c == 3 ? 1.0f : 0.0f);
    return out;
}

glm::mat4 interpolateDraw(const AffineModel& a, const AffineModel& b, float t) {
    // Sliding across a cut would show the mesh flying through the scene, so a's pose holds for the
    // whole interval. A distance of exactly 3 still blends.
    if (glm::distance(a[3], b[3]) > 3.0f) return completeModel(a);
    glm::mat4 out(1.0f);
    for (int c = 0; c < 3; ++c) {
        glm::vec3 axis = glm::mix(a[c], b[c], t);
        const float length = glm::length(axis);
        // Plain mixing shortens a turning axis: half-way between two unit axes 90 degrees apart it
        // is about 0.707 long, and this scales it back to 1. Opposite axes can cancel to almost
        // nothing, and the length test then avoids dividing by zero.
        if (length > 0.000001f) axis *= glm::mix(glm::length(a[c]), glm::length(b[c]), t) / length;
        out[c] = glm::vec4(axis, 0.0f);
    }
    out[3] = glm::vec4(glm::mix(a[3], b[3], t), 1.0f);
    return out;
}

glm::quat blendRotation(const glm::quat& a, glm::quat b, float t) {
    float cosine = glm::dot(a, b);
    // b and -b are the same rotation; taking the one on a's side gives the shorter turn.
    if (cosine < 0.0f) {
        b = -b;
        cosine = -cosine;
    }
    // Near a cosine of 1 the sine below approaches zero, and rounding could push the cosine past
    // 1, where acos gives NaN.
    if (cosine > 0.9999999f) {
        return glm::quat(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    }
    const float angle = std::acos(cosine);
    const float sine = std::sin(angle);
    const float wa = std::sin((1.0f - t) * angle) / sine;
    const float wb = std::sin(t * angle) / sine;
    return glm::quat(a.w * wa + b.w * wb, a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb);
}

// Clamping negative speeds to 0 first keeps sqrt from giving NaN. Speed 0.5 gives about 0.71,
// while 0.25 and 0.1 both give 0.5.
float replayPitch(float speed) { return std::clamp(std::sqrt(std::max(speed, 0.0f)), 0.5f, 1.0f); }

bool layerShownInLists(uint8_t layer, bool following) {
    if (layer == 3) return false;
    if (layer == 1) return following;
    if (layer == 2) return !following;
    return true;
}

namespace {

// Sorts the draws by vertex array (keeping draw order within one) and numbers
// each one's occurrence among the draws of its vertex array.
void buildKeys(const std::vector<uint32_t>& vaos, std::vector<DrawKey>& keys) {
    keys.resize(vaos.size());
    for (size_t k = 0; k < vaos.size(); ++k) keys[k] = {vaos[k], 0, static_cast<int32_t>(k)};
    // std::sort is not stable, so the index breaks ties and keeps draw order within one vertex
    // array.
    std::sort(keys.begin(), keys.end(), [](const DrawKey& x, const DrawKey& y) {
        return x.vao != y.vao ? x.vao < y.vao : x.index < y.index;
    });
    // Arrays {7, 4, 7} sort to 4, 7, 7 with occurrences 0, 0, 1 and indices 1, 0, 2.
    for (size_t k = 1; k < keys.size(); ++k)
        if (keys[k].vao == keys[k - 1].vao) keys[k].occurrence = keys[k - 1].occurrence + 1;
}

bool keyBefore(const DrawKey& x, const DrawKey& y) {
    return x.vao != y.vao ? x.vao < y.vao : x.occurrence < y.occurrence;
}

} // namespace

void matchDraws(const std::vector<uint32_t>& from, const std::vector<uint32_t>& to, std::vector<int32_t>& out,
                std::vector<DrawKey>& fromKeys, std::vector<DrawKey>& toKeys) {
    out.assign(from.size(), -1);
    buildKeys(from, fromKeys);
    buildKeys(to, toKeys);
    // Both key lists are in keyBefore order, so one forward pass suffices and j never moves back.
    // From {7, 7, 4} to {4, 7} gives {1, -1, 0}: the second 7 has no partner.
    size_t j = 0;
    for (const DrawKey& key : fromKeys) {
        while (j < toKeys.size() && keyBefore(toKeys[j], key)) ++j;
        if (j < toKeys.size() && toKeys[j].vao == key.vao && toKeys[j].occurrence == key.occurrence)
            out[static_cast<size_t>(key.index)] = toKeys[j].index;
    }
}
