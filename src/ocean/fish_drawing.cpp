// Fish drawing (ocean/SeaLife.h): every fish is a handful of unit boxes, all
// fish in one instanced draw. Nothing about a single fish is stored: its place
// in the school, size, rhythm and phase are hash draws of the school's seed and
// the fish's index, its motion follows the school's age.
#include "ocean/SeaLife.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "render/Renderer.h"
#include "world/World.h"

namespace {

constexpr float kLit = 1.0f;   // an ordinary lit box
constexpr float kGlow = 3.0f;  // glowing, not dimmed with depth


struct FishColours {
    glm::vec4 a, dark, light, glow;
};

// A box of `size` centred at `offset` in the frame, both in units of the fish length.
void box(std::vector<ModelInstance>& out, const glm::mat4& frame, float len, const glm::vec3& size,
         const glm::vec3& offset, const glm::vec4& colour) {
    const glm::vec3 o = len * offset, k = len * size;
    out.push_back({glm::mat4(frame[0] * k.x, frame[1] * k.y, frame[2] * k.z,
                             frame[0] * o.x + frame[1] * o.y + frame[2] * o.z + frame[3]),
                   colour});
}

// The frame turned about its own up axis (a yaw: no general axis-angle matrix).
glm::mat4 turnAboutUp(const glm::mat4& frame, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return glm::mat4(frame[0] * c - frame[2] * s, frame[1], frame[0] * s + frame[2] * c, frame[3]);
}

// The frame of a hinged part: moved back d fish lengths and turned about its up axis.
glm::mat4 hinge(const glm::mat4& frame, float len, float d, float turn) {
    glm::mat4 moved = frame;
    moved[3] -= frame[2] * (d * len);
    return turnAboutUp(moved, turn);
}

void fishOrLanternfish(std::vector<ModelInstance>& out, const FishSpecies& sp, const glm::mat4& b, float len, float w,
                       const FishColours& c) {
    box(out, b, len, {0.2f, 0.34f, 0.62f}, {0.0f, 0.0f, 0.0f}, c.a);
    if (sp.length > 0.5f) {
        box(out, b, len, {0.17f, 0.16f, 0.56f}, {0.0f, -0.1f, 0.02f}, c.light);
        box(out, b, len, {0.03f, 0.14f, 0.24f}, {0.0f, 0.2f, -0.04f}, c.dark);
    }
    box(out, hinge(b, len, 0.3f, 0.7f * w), len, {0.04f, 0.34f, 0.26f}, {0.0f, 0.0f, -0.15f}, c.dark);
    if (sp.body == FishBody::Lanternfish)
        for (const float side : {-1.0f, 1.0f})
            box(out, b, len, {0.03f, 0.07f, 0.3f}, {side * 0.11f, -0.08f, 0.06f}, c.glow);
}

void shark(std::vector<ModelInstance>& out, const glm::mat4& b, float len, float w, const FishColours& c) {
    box(out, b, len, {0.17f, 0.17f, 0.46f}, {0.0f, 0.0f, 0.02f}, c.a);
    box(out, b, len, {0.15f, 0.08f, 0.44f}, {0.0f, -0.06f, 0.02f}, c.light);
    box(out, b, len, {0.13f, 0.11f, 0.2f}, {0.0f, 0.0f, 0.32f}, c.a);
    box(out, b, len, {0.025f, 0.13f, 0.12f}, {0.0f, 0.12f, -0.02f}, c.dark);
    for (const float side : {-1.0f, 1.0f}) {
        const glm::mat4 rolled = glm::rotate(b, side * 0.35f, glm::vec3(0.0f, 0.0f, 1.0f));
        box(out, rolled, len, {0.2f, 0.02f, 0.1f}, {side * 0.16f, -0.04f, 0.1f}, c.dark);
    }
    const glm::mat4 tail = hinge(b, len, 0.2f, 0.55f * w);
    box(out, tail, len, {0.09f, 0.1f, 0.32f}, {0.0f, 0.0f, -0.16f}, c.a);
    box(out, tail, len, {0.022f, 0.3f, 0.1f}, {0.0f, 0.06f, -0.36f}, c.dark);
}

void squid(std::vector<ModelInstance>& out, const glm::mat4& b, float len, float w, const FishColours& c) {
    box(out, b, len, {0.16f, 0.16f, 0.5f}, {0.0f, 0.0f, 0.1f}, c.a);
    box(out, b, len, {0.34f, 0.03f, 0.18f}, {0.0f, 0.0f, 0.3f}, c.dark);
    box(out, b, len, {0.12f, 0.1f, 0.12f}, {0.0f, 0.02f, -0.2f}, c.light);
    for (int j = 0; j < 4; ++j) {
        const float a = 1.5708f * float(j) + 0.78f;
        box(out, hinge(b, len, 0.26f, (0.2f + 0.1f * float(j)) * w), len, {0.035f, 0.035f, 0.44f},
            {0.045f * std::cos(a), 0.045f * std::sin(a), -0.22f}, c.dark);
    }
}

void anglerfish(std::vector<ModelInstance>& out, const FishSpecies& sp, const glm::mat4& b, float len, float w,
                float age, const FishColours& c) {
    const float o = 0.1f + 0.05f * std::sin(0.8f * age);  // the jaw's opening
    box(out, b, len, {0.5f, 0.52f, 0.62f}, {0.0f, 0.0f, -0.05f}, c.a);
    box(out, b, len, {0.44f, 0.22f, 0.26f}, {0.0f, 0.12f, 0.36f}, c.a);
    box(out, b, len, {0.46f, 0.1f, 0.34f}, {0.0f, -0.16f - o, 0.34f}, c.dark);
    for (int j = 0; j < 5; ++j)
        box(out, b, len, {0.022f, 0.14f, 0.022f}, {0.08f * float(j) - 0.16f, -0.06f - 0.5f * o, 0.5f},
            {0.8f, 0.78f, 0.66f, kLit});
    for (const float side : {-1.0f, 1.0f})
        box(out, b, len, {0.05f, 0.05f, 0.02f}, {side * 0.2f, 0.16f, 0.44f}, {0.9f, 0.9f, 0.8f, kLit});
    box(out, b, len, {0.02f, 0.3f, 0.02f}, {0.0f, 0.42f, 0.34f}, c.dark);
    box(out, b, len, {0.02f, 0.02f, 0.3f}, {0.0f, 0.56f, 0.5f}, c.dark);
    box(out, b, len, {0.075f, 0.075f, 0.075f}, {0.0f, 0.52f, 0.68f},
        glm::vec4((0.75f + 0.25f * std::sin(2.1f * age)) * sp.colorB, kGlow));
    box(out, hinge(b, len, 0.36f, 0.5f * w), len, {0.04f, 0.34f, 0.24f}, {0.0f, 0.0f, -0.12f}, c.dark);
}

// The jellyfish hangs in the world's axes, whatever its heading.
void jellyfish(std::vector<ModelInstance>& out, const FishSpecies& sp, const glm::vec3& place, float len, float g1,
               float g2, float age) {
    const float p = std::sin(1.6f * age + 6.28f * g1);
    const float n = 0.82f + 0.18f * p;
    const glm::vec3 bell = place + glm::vec3(0.0f, 0.1f * p, 0.0f);
    const glm::mat4 at = glm::translate(glm::mat4(1.0f), bell);
    out.push_back({glm::scale(at, len * glm::vec3(0.7f * n, 0.42f / n, 0.7f * n)), glm::vec4(0.5f * sp.colorB, kGlow)});
    out.push_back({glm::scale(glm::translate(at, glm::vec3(0.0f, -0.16f * len, 0.0f)), len * glm::vec3(0.42f, 0.2f, 0.42f)),
                   glm::vec4(0.9f * sp.colorB, kGlow)});
    for (int j = 0; j < 4; ++j) {
        const float a = 1.5708f * float(j) + g2;
        const glm::vec3 centre(0.2f * len * std::cos(a), -0.75f * len, 0.2f * len * std::sin(a));
        const glm::mat4 tilted = glm::rotate(glm::translate(at, centre), 0.12f * std::sin(1.6f * age + float(j)),
                                             glm::vec3(1.0f, 0.0f, 0.0f));
        out.push_back({glm::scale(tilted, len * glm::vec3(0.035f, 1.0f, 0.035f)), glm::vec4(0.5f * sp.colorA, kLit)});
    }
}

}  // namespace

float fishHash(uint32_t x) {
    x ^= x >> 15;
    x *= 0x85ebca77u;
    x ^= x >> 13;
    return float(x & 0xFFFFFFu) / 16777216.0f;
}

namespace {

// What every fish of a school shares: its species, frame and colours.
struct SchoolLook {
    const FishSpecies* sp;
    glm::vec3 r, u, f;
    float tempo;  // the wiggle's rate factor: the flight's 2.4 times the species' pace
    FishColours c;
};

SchoolLook lookOf(const FishSchool& school) {
    SchoolLook k;
    k.sp = &fishSpecies[size_t(std::clamp(school.species, 0, kFishSpeciesCount - 1))];
    k.f = school.heading;
    k.r = glm::normalize(glm::vec3(k.f.z + 0.0001f, 0.0f, -k.f.x));
    k.u = glm::cross(k.f, k.r);
    k.tempo = (school.fleeTime > 0.0f ? 2.4f : 1.0f) * std::max(std::min(k.sp->speed, 2.0f), 0.5f);
    const glm::vec3 a = k.sp->colorA;
    k.c = FishColours{glm::vec4(a, kLit), glm::vec4(0.6f * a, kLit),
                      glm::vec4(glm::min(glm::vec3(1.0f), 1.7f * a + 0.12f), kLit), glm::vec4(k.sp->colorB, kGlow)};
    return k;
}

void appendFish(const FishSchool& school, const SchoolLook& k, int32_t index, std::vector<ModelInstance>& out) {
    const FishSpecies& sp = *k.sp;
    const uint32_t i = uint32_t(index), s = uint32_t(school.seed);
    const uint32_t h = s * 0x9e3779b1u - i * 0x255992edu;
    const float g1 = fishHash(h);
    const float g2 = fishHash(h + 0x9e3779b1u);
    const float g3 = fishHash(i * 0xdaa66d13u - s * 0x61c8864fu + 0x3c6ef362u);
    const float age = school.age;

    const float spread = sp.spread;
    const float side = 0.12f * std::sin((g1 + 0.5f) * age + 6.28f * g2) + 2.0f * (g1 - 0.5f) * spread;
    const float rise = 0.9f * (g2 - 0.5f) * spread;
    const float along = 2.8f * (g3 - 0.5f) * spread;
    const glm::vec3 place = school.position + k.r * side + k.u * rise + k.f * along;
    const float w = std::sin((4.0f * g1 + 5.0f) * age * k.tempo + 6.28f * g3);
    const float len = (0.36f * g2 + 0.82f) * sp.length;

    if (sp.body == FishBody::Jellyfish) {
        jellyfish(out, sp, place, len, g1, g2, age);
        return;
    }
    const glm::mat4 m(glm::vec4(k.r, 0.0f), glm::vec4(k.u, 0.0f), glm::vec4(k.f, 0.0f), glm::vec4(place, 1.0f));
    const glm::mat4 b = turnAboutUp(m, 0.1f * w);
    switch (sp.body) {
        case FishBody::Fish:
        case FishBody::Lanternfish: fishOrLanternfish(out, sp, b, len, w, k.c); break;
        case FishBody::Shark: shark(out, b, len, w, k.c); break;
        case FishBody::Squid: squid(out, b, len, w, k.c); break;
        case FishBody::Anglerfish: anglerfish(out, sp, b, len, w, age, k.c); break;
        case FishBody::Jellyfish: break;
    }
}

}  // namespace

void appendFishBoxes(const FishSchool& school, int32_t index, std::vector<ModelInstance>& out) {
    appendFish(school, lookOf(school), index, out);
}

void appendFishInstances(const std::vector<FishSchool>& schools, const glm::vec3& camera, std::vector<ModelInstance>& out) {
    size_t most = out.size();
    for (const FishSchool& school : schools) most += size_t(std::max(school.count, 0)) * 14u;
    out.reserve(most);
    for (const FishSchool& school : schools) {
        if (glm::distance(school.position, camera) > 75.0f) continue;
        const SchoolLook look = lookOf(school);
        for (int32_t i = 0; i < school.count; ++i) appendFish(school, look, i, out);
    }
}

void drawFish(World& world, Renderer& renderer, const glm::vec3& camera) {
    SeaLife& life = seaLifeState(world);
    life.instances.clear();
    if (!world.scenario.menuScene) appendFishInstances(life.schools, camera, life.instances);
    if (renderer.cubeVbo == 0) return;  // no GL context (headless runs)
    if (life.mesh.vao == 0) life.mesh.create(renderer.cubeVbo, renderer.cubeIbo);
    life.mesh.setInstances(life.instances.data(), int32_t(life.instances.size()));
    if (!life.instances.empty()) renderer.drawInstanced(life.mesh);
}
