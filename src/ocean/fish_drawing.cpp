// Fish drawing (ocean/SeaLife.h): every fish is a handful of unit boxes, all
// fish in one instanced draw. Nothing about a single fish is stored: its place
// in the school, size, rhythm and phase are hash draws of the school's seed and
// the fish's index, its motion follows the school's age.
//
// A full sea is about a thousand boxes a frame, so the fill is kept lean: the
// numbers of each fish (place, length, wiggle and the body's turn) are worked
// out eight fish at a time in plain loops the compiler runs several lanes at
// once, and every box is written straight from its part's axes (a column per
// axis scaled by the box size, the centre moved along them): no matrix products.
// Columns are the compiler's four-float vectors, one register each, and each
// body model has its own loop over the fish, so drawing a fish makes no choice.
#include "ocean/SeaLife.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <glm/geometric.hpp>

#include "render/FastTrig.h"
#include "render/Renderer.h"
#include "world/World.h"

namespace {

constexpr float kLit = 1.0f;   // an ordinary lit box
constexpr float kGlow = 3.0f;  // glowing, not dimmed with depth

// Four floats worked on at once (one register): a column of a box's matrix or
// a colour. The compiler's vector type, so every operation on it is one vector
// instruction; glm's vec4 is four floats the compiler only sometimes merges,
// and a fish put together from single floats costs twice as much.
typedef float F4 __attribute__((vector_size(16)));

inline F4 f4(const glm::vec4& v) { return std::bit_cast<F4>(v); }

struct FishColours {
    F4 a, dark, light, glow;
};

// A part's frame: unit axes (w = 0) and its origin (w = 1), the columns of its matrix.
struct Frame {
    F4 x, y, z, p;
};

[[gnu::always_inline]] inline ModelInstance instance(F4 x, F4 y, F4 z, F4 p, F4 colour) {
    return {glm::mat4(std::bit_cast<glm::vec4>(x), std::bit_cast<glm::vec4>(y), std::bit_cast<glm::vec4>(z),
                      std::bit_cast<glm::vec4>(p)),
            std::bit_cast<glm::vec4>(colour)};
}

// The rare append that has to grow the list, kept out of line: the usual one
// then writes its registers straight into the list.
[[gnu::noinline, gnu::cold]] void putGrowing(std::vector<ModelInstance>& out, F4 x, F4 y, F4 z, F4 p, F4 colour) {
    out.push_back(instance(x, y, z, p, colour));
}

// One box appended: its four columns and colour copied straight into the list.
[[gnu::always_inline]] inline void put(std::vector<ModelInstance>& out, F4 x, F4 y, F4 z, F4 p, F4 colour) {
    if (out.size() == out.capacity()) [[unlikely]] {
        putGrowing(out, x, y, z, p, colour);
        return;
    }
    out.push_back(instance(x, y, z, p, colour));
}

// A box of `size` centred at `offset` in a frame whose axes are one fish length
// long, so both are in fish lengths.
// The offsets are constants of the body tables, so the axes an offset does not
// move along cost nothing (a product with zero would still be worked out).
[[gnu::always_inline]] inline void box(std::vector<ModelInstance>& out, const Frame& f, const glm::vec3& size,
                                       const glm::vec3& offset, F4 colour) {
    F4 centre = f.p;
    if (offset.x != 0.0f) centre += f.x * offset.x;
    if (offset.y != 0.0f) centre += f.y * offset.y;
    if (offset.z != 0.0f) centre += f.z * offset.z;
    put(out, f.x * size.x, f.y * size.y, f.z * size.z, centre, colour);
}

// The frame turned about its own up axis by the angle of (s, c).
[[gnu::always_inline]] inline Frame turnAboutUp(const Frame& f, SinCos t) {
    return {f.x * t.c - f.z * t.s, f.y, f.x * t.s + f.z * t.c, f.p};
}

// The frame of a hinged part: moved back d fish lengths and turned about its up
// axis. Hinges swing less than 45°.
[[gnu::always_inline]] inline Frame hinge(const Frame& f, float d, SinCos turn) {
    Frame moved = f;
    moved.p -= f.z * d;
    return turnAboutUp(moved, turn);
}

// Most fish of a sea are these: the body, the bigger fish's belly and fin, the
// tail, the lanternfish's two glowing rows. Inlined, so the frame stays in
// registers.
template <bool kBig, bool kLanterns>
[[gnu::always_inline]] inline void fishOrLanternfish(std::vector<ModelInstance>& out, const Frame& b, SinCos tail,
                                                     const FishColours& c) {
    box(out, b, {0.2f, 0.34f, 0.62f}, {0.0f, 0.0f, 0.0f}, c.a);
    if constexpr (kBig) {
        box(out, b, {0.17f, 0.16f, 0.56f}, {0.0f, -0.1f, 0.02f}, c.light);
        box(out, b, {0.03f, 0.14f, 0.24f}, {0.0f, 0.2f, -0.04f}, c.dark);
    }
    box(out, hinge(b, 0.3f, tail), {0.04f, 0.34f, 0.26f}, {0.0f, 0.0f, -0.15f}, c.dark);
    if constexpr (kLanterns)
        for (const float side : {-1.0f, 1.0f})
            box(out, b, {0.03f, 0.07f, 0.3f}, {side * 0.11f, -0.08f, 0.06f}, c.glow);
}

void shark(std::vector<ModelInstance>& out, const Frame& b, SinCos tailTurn, const FishColours& c) {
    box(out, b, {0.17f, 0.17f, 0.46f}, {0.0f, 0.0f, 0.02f}, c.a);
    box(out, b, {0.15f, 0.08f, 0.44f}, {0.0f, -0.06f, 0.02f}, c.light);
    box(out, b, {0.13f, 0.11f, 0.2f}, {0.0f, 0.0f, 0.32f}, c.a);
    box(out, b, {0.025f, 0.13f, 0.12f}, {0.0f, 0.12f, -0.02f}, c.dark);
    // The pectoral fins rolled 0.35 rad about the body's long axis, down and out.
    const SinCos roll = smallSinCos(0.35f);
    for (const float side : {-1.0f, 1.0f}) {
        const float s = side * roll.s;
        const Frame rolled{b.x * roll.c + b.y * s, b.y * roll.c - b.x * s, b.z, b.p};
        box(out, rolled, {0.2f, 0.02f, 0.1f}, {side * 0.16f, -0.04f, 0.1f}, c.dark);
    }
    const Frame tail = hinge(b, 0.2f, tailTurn);
    box(out, tail, {0.09f, 0.1f, 0.32f}, {0.0f, 0.0f, -0.16f}, c.a);
    box(out, tail, {0.022f, 0.3f, 0.1f}, {0.0f, 0.06f, -0.36f}, c.dark);
}

void squid(std::vector<ModelInstance>& out, const Frame& b, float w, const FishColours& c) {
    box(out, b, {0.16f, 0.16f, 0.5f}, {0.0f, 0.0f, 0.1f}, c.a);
    box(out, b, {0.34f, 0.03f, 0.18f}, {0.0f, 0.0f, 0.3f}, c.dark);
    box(out, b, {0.12f, 0.1f, 0.12f}, {0.0f, 0.02f, -0.2f}, c.light);
    for (int j = 0; j < 4; ++j) {
        const SinCos a = sinCos(1.5708f * float(j) + 0.78f);
        box(out, hinge(b, 0.26f, smallSinCos((0.2f + 0.1f * float(j)) * w)), {0.035f, 0.035f, 0.44f},
            {0.045f * a.c, 0.045f * a.s, -0.22f}, c.dark);
    }
}

void anglerfish(std::vector<ModelInstance>& out, const FishSpecies& sp, const Frame& b, SinCos tail,
                float age, const FishColours& c) {
    const float o = 0.1f + 0.05f * sinCos(0.8f * age).s;  // the jaw's opening
    box(out, b, {0.5f, 0.52f, 0.62f}, {0.0f, 0.0f, -0.05f}, c.a);
    box(out, b, {0.44f, 0.22f, 0.26f}, {0.0f, 0.12f, 0.36f}, c.a);
    box(out, b, {0.46f, 0.1f, 0.34f}, {0.0f, -0.16f - o, 0.34f}, c.dark);
    for (int j = 0; j < 5; ++j)
        box(out, b, {0.022f, 0.14f, 0.022f}, {0.08f * float(j) - 0.16f, -0.06f - 0.5f * o, 0.5f},
            F4{0.8f, 0.78f, 0.66f, kLit});
    for (const float side : {-1.0f, 1.0f})
        box(out, b, {0.05f, 0.05f, 0.02f}, {side * 0.2f, 0.16f, 0.44f}, F4{0.9f, 0.9f, 0.8f, kLit});
    box(out, b, {0.02f, 0.3f, 0.02f}, {0.0f, 0.42f, 0.34f}, c.dark);
    box(out, b, {0.02f, 0.02f, 0.3f}, {0.0f, 0.56f, 0.5f}, c.dark);
    box(out, b, {0.075f, 0.075f, 0.075f}, {0.0f, 0.52f, 0.68f},
        f4(glm::vec4((0.75f + 0.25f * sinCos(2.1f * age).s) * sp.colorB, kGlow)));
    box(out, hinge(b, 0.36f, tail), {0.04f, 0.34f, 0.24f}, {0.0f, 0.0f, -0.12f}, c.dark);
}

// The jellyfish hangs in the world's axes, whatever its heading: a bell, its
// rim and four tentacles swaying about the x axis.
void jellyfish(std::vector<ModelInstance>& out, const FishSpecies& sp, const glm::vec3& place, float len, float g1,
               float g2, float age) {
    const float p = sinCos(1.6f * age + 6.28f * g1).s;
    const float n = 0.82f + 0.18f * p;
    const glm::vec4 bell(place + glm::vec3(0.0f, 0.1f * p, 0.0f), 1.0f);
    const auto scaled = [](const glm::vec3& k, const glm::vec4& at) {
        return glm::mat4(glm::vec4(k.x, 0.0f, 0.0f, 0.0f), glm::vec4(0.0f, k.y, 0.0f, 0.0f),
                         glm::vec4(0.0f, 0.0f, k.z, 0.0f), at);
    };
    out.push_back({scaled(len * glm::vec3(0.7f * n, 0.42f / n, 0.7f * n), bell), glm::vec4(0.5f * sp.colorB, kGlow)});
    out.push_back({scaled(len * glm::vec3(0.42f, 0.2f, 0.42f), bell + glm::vec4(0.0f, -0.16f * len, 0.0f, 0.0f)),
                   glm::vec4(0.9f * sp.colorB, kGlow)});
    const glm::vec3 k = len * glm::vec3(0.035f, 1.0f, 0.035f);
    for (int j = 0; j < 4; ++j) {
        const SinCos a = sinCos(1.5708f * float(j) + g2);
        const glm::vec4 centre(0.2f * len * a.c, -0.75f * len, 0.2f * len * a.s, 0.0f);
        const SinCos tilt = smallSinCos(0.12f * sinCos(1.6f * age + float(j)).s);
        out.push_back({glm::mat4(glm::vec4(k.x, 0.0f, 0.0f, 0.0f), glm::vec4(0.0f, tilt.c, tilt.s, 0.0f) * k.y,
                                 glm::vec4(0.0f, -tilt.s, tilt.c, 0.0f) * k.z, bell + centre),
                       glm::vec4(0.5f * sp.colorA, kLit)});
    }
}

// What every fish of a school shares: its species, frame and colours.
struct SchoolLook {
    const FishSpecies* sp;
    glm::vec3 r, u, f;
    // The same axes as columns (w = 0) and the school's centre (w = 1): a fish's
    // frame is made of these in vector operations alone, never put together
    // from single numbers.
    F4 r4, u4, f4, centre;
    float tempo;  // the wiggle's rate factor: the flight's 2.4 times the species' pace
    FishColours c;
};

SchoolLook lookOf(const FishSchool& school) {
    SchoolLook k;
    k.sp = &fishSpecies[size_t(std::clamp(school.species, 0, kFishSpeciesCount - 1))];
    k.f = school.heading;
    k.r = glm::normalize(glm::vec3(k.f.z + 0.0001f, 0.0f, -k.f.x));
    k.u = glm::cross(k.f, k.r);
    k.r4 = f4(glm::vec4(k.r, 0.0f));
    k.u4 = f4(glm::vec4(k.u, 0.0f));
    k.f4 = f4(glm::vec4(k.f, 0.0f));
    k.centre = f4(glm::vec4(school.position, 1.0f));
    k.tempo = (school.fleeTime > 0.0f ? 2.4f : 1.0f) * std::max(std::min(k.sp->speed, 2.0f), 0.5f);
    const glm::vec3 a = k.sp->colorA;
    k.c = FishColours{f4(glm::vec4(a, kLit)), f4(glm::vec4(0.6f * a, kLit)),
                      f4(glm::vec4(glm::min(glm::vec3(1.0f), 1.7f * a + 0.12f), kLit)),
                      f4(glm::vec4(k.sp->colorB, kGlow))};
    return k;
}

// How far each body's tail (or hind fin) swings per unit of wiggle; the squid
// turns each arm by its own amount.
float tailSwing(FishBody body) {
    switch (body) {
        case FishBody::Fish:
        case FishBody::Lanternfish: return 0.7f;
        case FishBody::Shark: return 0.55f;
        case FishBody::Anglerfish: return 0.5f;
        default: return 0.0f;
    }
}

// The numbers of eight fish in a row of a school: lane l is fish first + l.
constexpr int kLanes = 8;
struct FishLanes {
    float g1[kLanes], g2[kLanes];
    float len[kLanes], w[kLanes];  // length and wiggle in [-1, 1]
    float side[kLanes], rise[kLanes], along[kLanes];  // the fish's place off the centre along r, u and f
    float turnS[kLanes], turnC[kLanes];                // the body's yaw of 0.1 w
    float tailS[kLanes], tailC[kLanes];                // the tail's turn
};

// Every lane is worked out, also past the school's last fish: plain loops of a
// fixed length, without calls or branches, which the compiler vectorises. The
// two angles that grow with the school's age are reduced in float, so the loop
// runs four lanes at once where a reduction in double would run two. Where the
// processor has eight-float registers (AVX2) a second copy of the loop runs all
// eight lanes at once and multiplies the hashes' integers in one step; the
// loader picks the copy once, and both give the same numbers (no fused
// multiply-adds).
#if defined(__x86_64__) && defined(__ELF__)
[[gnu::target_clones("avx2", "default")]]
#endif
void fishLanes(const FishSchool& school, const SchoolLook& k, int32_t first, FishLanes& out) {
    const uint32_t s = uint32_t(school.seed), i0 = uint32_t(first);
    // The lane's own hash inputs step by a constant from lane to lane, so only
    // the first lane's are multiplied out.
    const uint32_t h0 = s * 0x9e3779b1u - i0 * 0x255992edu, k0 = i0 * 0xdaa66d13u - s * 0x61c8864fu + 0x3c6ef362u;
    const float age = school.age, spread = k.sp->spread, length = k.sp->length, swing = tailSwing(k.sp->body);
    for (int l = 0; l < kLanes; ++l) {
        const uint32_t h = h0 - uint32_t(l) * 0x255992edu;
        const float g1 = fishHash(h);
        const float g2 = fishHash(h + 0x9e3779b1u);
        const float g3 = fishHash(k0 + uint32_t(l) * 0xdaa66d13u);
        out.g1[l] = g1;
        out.g2[l] = g2;
        out.side[l] = 0.12f * floatSinCos((g1 + 0.5f) * age + 6.28f * g2).s + 2.0f * (g1 - 0.5f) * spread;
        out.rise[l] = 0.9f * (g2 - 0.5f) * spread;
        out.along[l] = 2.8f * (g3 - 0.5f) * spread;
        const float w = floatSinCos((4.0f * g1 + 5.0f) * age * k.tempo + 6.28f * g3).s;
        const float len = (0.36f * g2 + 0.82f) * length;
        out.w[l] = w;
        out.len[l] = len;
        const SinCos t = smallSinCos(0.1f * w);
        out.turnS[l] = t.s;
        out.turnC[l] = t.c;
        const SinCos tail = smallSinCos(swing * w);
        out.tailS[l] = tail.s;
        out.tailC[l] = tail.c;
    }
}

// The fish's place: the school's centre moved along its axes.
[[gnu::always_inline]] inline F4 placeOf(const SchoolLook& k, const FishLanes& lanes, int l) {
    return k.centre + k.r4 * lanes.side[l] + k.u4 * lanes.rise[l] + k.f4 * lanes.along[l];
}

// The body's frame, its axes one fish length long, turned by the fish's yaw.
[[gnu::always_inline]] inline Frame bodyFrame(const SchoolLook& k, const FishLanes& lanes, int l) {
    const float len = lanes.len[l];
    const Frame m{k.r4 * len, k.u4 * len, k.f4 * len, placeOf(k, lanes, l)};
    return turnAboutUp(m, SinCos{lanes.turnS[l], lanes.turnC[l]});
}

// Fish first … last - 1 of a school, eight at a time: `draw(lanes, l)` appends
// the boxes of lane l. One loop per body model, so the loop that draws a
// thousand boxes makes no choice per fish.
template <class Draw>
[[gnu::always_inline]] inline void eachFish(const FishSchool& school, const SchoolLook& k, int32_t first, int32_t last,
                                            Draw draw) {
    FishLanes lanes;
    for (int32_t i = first; i < last; i += kLanes) {
        fishLanes(school, k, i, lanes);
        const int n = int(std::min<int32_t>(kLanes, last - i));
        for (int l = 0; l < n; ++l) draw(lanes, l);
    }
}

template <bool kBig, bool kLanterns>
void fishRows(const FishSchool& school, const SchoolLook& k, int32_t first, int32_t last,
              std::vector<ModelInstance>& out) {
    eachFish(school, k, first, last, [&](const FishLanes& lanes, int l) {
        fishOrLanternfish<kBig, kLanterns>(out, bodyFrame(k, lanes, l), SinCos{lanes.tailS[l], lanes.tailC[l]}, k.c);
    });
}

void appendSchool(const FishSchool& school, int32_t first, int32_t last, std::vector<ModelInstance>& out) {
    const SchoolLook k = lookOf(school);
    const FishSpecies& sp = *k.sp;
    switch (sp.body) {
        case FishBody::Fish:
            if (sp.length > 0.5f)
                fishRows<true, false>(school, k, first, last, out);
            else
                fishRows<false, false>(school, k, first, last, out);
            break;
        case FishBody::Lanternfish:
            if (sp.length > 0.5f)
                fishRows<true, true>(school, k, first, last, out);
            else
                fishRows<false, true>(school, k, first, last, out);
            break;
        case FishBody::Jellyfish:
            eachFish(school, k, first, last, [&](const FishLanes& lanes, int l) {
                const F4 place = placeOf(k, lanes, l);
                jellyfish(out, sp, glm::vec3(place[0], place[1], place[2]), lanes.len[l], lanes.g1[l], lanes.g2[l],
                          school.age);
            });
            break;
        case FishBody::Shark:
            eachFish(school, k, first, last, [&](const FishLanes& lanes, int l) {
                shark(out, bodyFrame(k, lanes, l), SinCos{lanes.tailS[l], lanes.tailC[l]}, k.c);
            });
            break;
        case FishBody::Squid:
            eachFish(school, k, first, last,
                     [&](const FishLanes& lanes, int l) { squid(out, bodyFrame(k, lanes, l), lanes.w[l], k.c); });
            break;
        case FishBody::Anglerfish:
            eachFish(school, k, first, last, [&](const FishLanes& lanes, int l) {
                anglerfish(out, sp, bodyFrame(k, lanes, l), SinCos{lanes.tailS[l], lanes.tailC[l]}, school.age, k.c);
            });
            break;
    }
}

}  // namespace

void appendFishBoxes(const FishSchool& school, int32_t index, std::vector<ModelInstance>& out) {
    appendSchool(school, index, index + 1, out);
}

void appendFishInstances(const std::vector<FishSchool>& schools, const glm::vec3& camera, std::vector<ModelInstance>& out) {
    size_t most = out.size();
    for (const FishSchool& school : schools) most += size_t(std::max(school.count, 0)) * 14u;
    out.reserve(most);
    for (const FishSchool& school : schools) {
        if (glm::distance(school.position, camera) > 75.0f) continue;
        appendSchool(school, 0, school.count, out);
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
