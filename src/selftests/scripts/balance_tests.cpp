// Scenario tests of keeping and losing balance, on the empty test map:
// - "--balancertest": four balancing figures seen from the side: one left
//   alone, one pushed at 0.8 m/s, one hit in the belly from the front and one
//   from behind; how long each stood, how many steps it took, when it fell and
//   which part reached the ground first.
// - "--physfalltest": three people hit in the belly (two lightly from the
//   front, one hard in the back), measured while they stumble on a borrowed
//   balancer, fall and get up.
// The lines are the measurements; nothing is checked inside the program.
#include "selftests/scripts/balance_tests.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "people/BodyHit.h"
#include "people/balancer/Balancer.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

// The figure at an index of the World's list, or null.
Balancer* figureAt(World& world, size_t index) {
    return index < world.balancers.list.size() ? world.balancers.list[index].get() : nullptr;
}

// A belly wound from a side, as a shot would leave it.
BodyHit bellyHit(const glm::vec3& direction, float force, int voxels, int organVoxels) {
    BodyHit hit;
    hit.part = PartAbdomen;
    hit.direction = direction;
    hit.force = force;
    hit.tissueVoxels = voxels;
    hit.organVoxels = organVoxels;
    hit.localPoint = glm::vec3(0.1f, 0.0f, 0.07f);
    return hit;
}

void hitBalancer(World& world, size_t first, size_t offset, const glm::vec3& direction) {
    if (Balancer* b = figureAt(world, first + offset)) b->applyHit(world, bellyHit(direction, 0.3f, 9, 2));
}

// Seconds after the hit for a figure's clock time (the figures' clocks started
// at 0.5 s, the hit came at 3 s); -1 while it has not happened.
float afterHit(float at) { return at < 0.0f ? -1.0f : at - 2.5f; }

void printFallOf(const Balancer& b, const char* label) {
    const BalancerStats& s = *b.stats();
    const bool handsFirst = s.handsDownAt >= 0.0f && (s.chestDownAt < 0.0f || s.handsDownAt <= s.chestDownAt) &&
                            (s.headDownAt < 0.0f || s.handsDownAt <= s.headDownAt);
    std::printf("equilibrio: %s: pasos antes de caer=%d, cayo a los %.2f s, mano a la herida: minimo %.2f m, %.2f s "
                "apretando | piso: manos %.2f s, pecho %.2f s, cabeza %.2f s, pelvis %.2f s -> manos primero=%d\n",
                label, s.stepsAtFall, double(afterHit(s.fallAt)), double(s.minHandToWound), double(s.pressTime),
                double(s.handsDownAt), double(s.chestDownAt), double(s.headDownAt), double(s.pelvisDownAt),
                handsFirst ? 1 : 0);
}

// What the fall test gathers about each person while it balances.
struct FallRecord {
    Ref<Person> person;
    int usedBalancer = 0;
    float balancerTime = 0.0f;
    int steps = 0;
    int fell = 0;
};

int presentFlag(const World& world, const Ref<Person>& person, bool (*test)(const Person&)) {
    return world.hasPerson(person) ? (test(*person.get()) ? 1 : 0) : -1;
}
bool standing(const Person& p) { return p.isStanding(); }
bool alive(const Person& p) { return p.isAlive(); }
bool balancing(const Person& p) { return p.balancer != nullptr; }
bool armed(const Person& p) { return p.canUseWeapon(); }

}  // namespace

bool balancerTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P0{0.0f}, F{0.0f, 0.0f, 1.0f}, S{1.0f, 0.0f, 0.0f};
    static size_t first = 0;
    const auto [sc, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/balancer", shots, Invulnerable::Yes);

    if (crossed(0.5)) {
        P0 = world.playerPosition();
        F = groundDirection(world.viewDirection());
        S = glm::vec3(-F.z, 0.0f, F.x);
        first = world.balancers.list.size();
        const float heading = std::atan2(S.x, S.z);  // every figure shows its side to the camera
        for (const glm::vec3& at : {P0 + 8.0f * F - 4.5f * S, P0 + 7.0f * F - 1.5f * S, P0 + 9.5f * F + S,
                                    P0 + 12.0f * F - 2.5f * S})
            world.spawnBalancer(at, heading);
    }
    if (elapsed < 0.6) return false;
    world.setFixedCamera(true, P0 + 0.5f * F - 0.5f * S + glm::vec3(0.0f, 1.7f, 0.0f),
                         P0 + 9.0f * F - 0.5f * S + glm::vec3(0.0f, 0.8f, 0.0f));
    if (crossed(3.0)) {
        if (const Balancer* a = figureAt(world, first)) {
            const BalancerStats& s = *a->stats();
            std::printf("equilibrio: parado 2.5 s: de pie=%d, pasos=%d, se corrio %.3f m, altura cm=%.3f, ayuda=%.1f N m\n",
                        a->isStanding() ? 1 : 0, s.totalSteps, double(s.drift), double(s.height), double(s.meanAssist));
        }
        if (Balancer* b = figureAt(world, first + 1)) b->push(world, 0.8f * S, false);
        hitBalancer(world, first, 2, -S);  // C from the front
        hitBalancer(world, first, 3, S);   // D in the back
        shot("antes");
    }
    if (crossed(3.7)) shot("trastabilla");
    if (crossed(4.4)) shot("pasos");
    if (crossed(5.2)) shot("cae");
    if (crossed(6.2)) shot("piso");
    if (crossed(9.5)) {
        if (const Balancer* a = figureAt(world, first)) {
            std::printf("equilibrio: A quieto: de pie=%d, pasos=%d, se corrio %.3f m\n", a->isStanding() ? 1 : 0,
                        a->stats()->totalSteps, double(a->stats()->drift));
        }
        if (const Balancer* b = figureAt(world, first + 1)) {
            const BalancerStats& s = *b->stats();
            std::printf("equilibrio: B empujon 0.8 m/s: pasos=%d, se recupero=%d, de pie=%d, se corrio %.2f m\n", s.steps,
                        s.regainedBalance ? 1 : 0, b->isStanding() ? 1 : 0, double(s.drift));
        }
        if (const Balancer* c = figureAt(world, first + 2)) printFallOf(*c, "C tiro de frente");
        if (const Balancer* d = figureAt(world, first + 3)) printFallOf(*d, "D tiro por la espalda");
        shot("final");
    }
    return elapsed > 9.8;
}

bool physFallTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P0{0.0f}, F{0.0f, 0.0f, 1.0f};
    static std::array<FallRecord, 3> records{};
    static constexpr std::array<char, 3> kLetters = {'A', 'B', 'C'};
    const auto [sc, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/physfall", shots, Invulnerable::Yes);

    if (crossed(0.5)) {
        P0 = world.playerPosition();
        F = groundDirection(world.viewDirection());
        const glm::vec3 S(-F.z, 0.0f, F.x);
        for (int i = 0; i < 3; ++i) {
            const glm::vec3 at = P0 + (7.0f + 1.5f * float(i)) * F + 3.0f * float(i - 1) * S + glm::vec3(0.0f, 0.05f, 0.0f);
            records[size_t(i)].person = Ref<Person>(world.spawnPerson(false, at, i == 2, 0, -1));
        }
    }
    if (elapsed < 0.6) return false;
    world.setFixedCamera(true, P0 + glm::vec3(0.0f, 1.7f, 0.0f), P0 + 8.0f * F + glm::vec3(0.0f, 0.8f, 0.0f));
    for (FallRecord& r : records) {
        if (!world.hasPerson(r.person) || r.person->balancer == nullptr) continue;
        const BalancerStats& s = *r.person->balancer->stats();
        r.usedBalancer = 1;
        r.balancerTime += ctx.dt;
        r.steps = std::max(r.steps, int(s.steps));
        if (s.state >= BalancerFalling) r.fell = 1;
    }
    if (crossed(2.5)) {
        for (size_t i = 0; i < records.size(); ++i) {
            if (!world.hasPerson(records[i].person)) continue;
            Person& p = *records[i].person.get();
            const glm::vec3 ahead(std::sin(p.yaw), 0.0f, std::cos(p.yaw));
            // A and C: a light hit from the front; B: a hard one in the back.
            p.applyHit(world, i == 1 ? bellyHit(ahead, 2.2f, 6, 0) : bellyHit(-ahead, 0.3f, 6, 0));
        }
    }
    if (crossed(3.1)) shot("trastabillan");
    if (crossed(3.8)) shot("caen");
    // Three seconds after the hits: a light hit's stumble ends in 1.5 to 2.7 s.
    if (crossed(5.5)) {
        for (size_t i = 0; i < records.size(); ++i) {
            const FallRecord& r = records[i];
            std::printf("caida fisica: %c: uso el equilibrio=%d durante %.2f s, pasos=%d, cayo=%d, ahora: de pie=%d vivo=%d "
                        "armado=%d\n",
                        kLetters[i], r.usedBalancer, double(r.balancerTime), r.steps, r.fell,
                        presentFlag(world, r.person, standing), presentFlag(world, r.person, alive),
                        presentFlag(world, r.person, armed));
        }
        shot("piso");
    }
    if (crossed(10.5)) {
        for (size_t i = 0; i < records.size(); ++i) {
            const FallRecord& r = records[i];
            const std::string status = world.hasPerson(r.person) ? r.person->statusText() : std::string();
            std::printf("caida fisica: %c a los 8 s: de pie=%d vivo=%d sigue con el equilibrio=%d | %s\n", kLetters[i],
                        presentFlag(world, r.person, standing), presentFlag(world, r.person, alive),
                        presentFlag(world, r.person, balancing), status.c_str());
        }
        shot("despues");
    }
    return elapsed > 10.8;
}
