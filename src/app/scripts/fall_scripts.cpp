// Inline scripts of falls, balance and agony: a civilian shot in the thigh and
// knocked down, measured while he braces, writhes, dies and lies dead; four
// civilians catching their balance after a shotgun blast and three covering up
// from a grenade; a soldier
// staggering back from a pistol hit and getting up after a knock-down; a legless
// zombie crawling after the player; the agony screams of people who fall, lie
// and die.
#include "app/scripts/fall_scripts.h"

#include <array>
#include <cstdio>

#include <glm/glm.hpp>

#include "people/Person.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

constexpr int kPistol = 0;
constexpr int kShotgun = 1;
constexpr int kGrenadeLauncher = 4;

// A person's flag as the scripts print it.
int flag(bool value) { return value ? 1 : 0; }

}  // namespace

// A civilian 3 m ahead: a pistol shot in the thigh, knocked down at 1 s, killed
// at 4 s; four measurements with a picture each, the camera beside his pelvis.
bool ragdollScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 S{0.0f};
    static Ref<Person> P;
    static constexpr std::array<double, 4> kTimes = {1.4, 3.5, 4.3, 6.5};
    static constexpr std::array<const char*, 4> kLabels = {"atajandose", "retorciendose", "muriendo", "muerto"};
    const auto [ctx, world, elapsed, crossed, shot] =
        scriptFrame(frame.scenario, clock, "/rag", shots, Invulnerable::Yes);

    if (crossed(0.3)) {
        S = world.playerPosition();
        P = Ref<Person>(world.spawnPerson(false, S + glm::vec3(0.0f, 0.0f, -3.0f), false, 0, -1));
    }
    const bool present = holdsPerson(world, P);
    if (crossed(0.9) && present) {
        shootAt(world, world.bodyPartPosition(P.get(), PartLeftThigh), kPistol);
    }
    if (crossed(1.0) && present) P->addStun(world, 3.0f);
    if (elapsed > 1.0 && present && P->hasAnyPart()) {
        const glm::vec3 pelvis = world.bodyPartPosition(P.get(), PartPelvis);
        world.setFixedCamera(true, pelvis + glm::vec3(2.2f, 1.6f, 1.2f), pelvis + glm::vec3(0.0f, 0.2f, 0.0f));
    }
    for (size_t i = 0; i < kTimes.size(); ++i) {
        if (!crossed(kTimes[i]) || !holdsPerson(world, P)) continue;
        printPose(world, P.get(), kLabels[i]);
        shot();
    }
    if (crossed(4.0) && holdsPerson(world, P)) world.killPerson(P.get());
    return elapsed > 7.0;
}

// Four civilians in a row 6 m ahead, each hit in the chest by a shotgun blast in
// turn: how many kept or caught their feet. Then a grenade beyond three more
// civilians off to the side: how many of them cover up.
bool balanceScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 S{0.0f};
    static std::array<Ref<Person>, 4> A;
    static std::array<Ref<Person>, 3> B;
    static bool coverPrinted = false;
    const auto [ctx, world, elapsed, crossed, shot] =
        scriptFrame(frame.scenario, clock, "/balance", shots, Invulnerable::Yes);

    auto civilian = [&](const glm::vec3& at) {
        world.spawnPerson(false, at, false, 0, -1);
        return Ref<Person>(world.personFromEnd(0));
    };
    if (crossed(0.3)) {
        S = world.playerPosition();
        for (int i = 0; i < 4; ++i) A[size_t(i)] = civilian(S + glm::vec3(-3.0f + 2.0f * float(i), 0.0f, -6.0f));
        for (int i = 0; i < 3; ++i) B[size_t(i)] = civilian(S + glm::vec3(12.0f + 1.2f * float(i), 0.0f, -8.0f));
    }
    for (int i = 0; i < 4; ++i) {
        if (crossed(1.0 + 0.35 * i) && holdsPerson(world, A[size_t(i)])) {
            shootAt(world, world.bodyPartPosition(A[size_t(i)].get(), PartChest), kShotgun);
        }
    }
    if (crossed(1.08) || crossed(1.43)) shot();
    if (crossed(2.8)) {
        int up = 0;
        int saved = 0;
        for (const Ref<Person>& a : A) {
            if (!holdsPerson(world, a)) continue;
            if (a->isStanding() && a->isAlive()) ++up;
            saved += a->savedFalls;
        }
        std::printf("equilibrio: recuperados=%d de 4 (salvadas=%d)\n", up, saved);
    }
    if (crossed(3.2)) shootAt(world, S + glm::vec3(13.2f, 0.0f, -15.0f), kGrenadeLauncher);
    if (elapsed > 3.2) world.setFixedCamera(true, S + glm::vec3(10.0f, 1.8f, -3.5f), S + glm::vec3(13.2f, 0.9f, -8.0f));
    if (elapsed > 3.3 && !coverPrinted) {
        int covering = 0;
        for (const Ref<Person>& b : B) {
            if (holdsPerson(world, b) && b->isCoveringUp()) ++covering;
        }
        if (covering > 0) {
            coverPrinted = true;
            std::printf("cubriendose=%d de 3\n", covering);
            shot();
        }
    }
    return elapsed > 5.0;
}

// A soldier 6 m ahead: a pistol shot in the belly at 1 s (how far he staggered
// back), knocked down at 2 s, and when he started to get up.
bool staggerScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static Ref<Person> P;
    static glm::vec3 X0{0.0f};
    static double knockedAt = -1.0;
    static double roseAt = -1.0;
    const auto [ctx, world, elapsed, crossed, shot] =
        scriptFrame(frame.scenario, clock, "/stagger", shots, Invulnerable::Yes);

    if (crossed(0.3)) P = Ref<Person>(world.spawnPerson(false, world.playerPosition() + glm::vec3(0.0f, 0.0f, -6.0f), true, 0, -1));
    Person* p = holdsPerson(world, P) ? P.get() : nullptr;
    if (crossed(1.0) && p != nullptr) {
        X0 = p->position;
        shootAt(world, world.bodyPartPosition(p, PartAbdomen), kPistol);
    }
    if (crossed(1.25) && p != nullptr) shot();
    if (crossed(1.8) && p != nullptr) {
        const glm::vec2 moved(p->position.x - X0.x, p->position.z - X0.z);
        std::printf("retrocedio=%.2f m de_pie=%d vivo=%d\n", double(glm::length(moved)), flag(p->isStanding()),
                    flag(p->isAlive()));
    }
    if (crossed(2.0) && p != nullptr) {
        p->addStun(world, 1.3f);
        knockedAt = elapsed;
    }
    if (knockedAt > 0.0 && roseAt < 0.0 && elapsed > knockedAt + 0.3 && p != nullptr && p->isStanding()) {
        roseAt = elapsed;
        std::printf("se empezo a levantar a los %.1f s\n", elapsed - knockedAt);
    }
    if (roseAt > 0.0 && ((shots == 1 && elapsed > roseAt + 0.45) || (shots == 2 && elapsed > roseAt + 1.1))) shot();
    if (elapsed > 1.9 && p != nullptr && p->hasAnyPart()) {
        world.setFixedCamera(true, p->position + glm::vec3(2.4f, 1.3f, 2.0f), p->position + glm::vec3(0.0f, 0.7f, 0.0f));
    }
    return elapsed > 12.0 || (roseAt > 0.0 && elapsed > roseAt + 1.5);
}

// A zombie 7 m ahead loses both thighs and is knocked down; every second, how
// far its chest is from the player as it crawls closer.
bool crawlScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static Ref<Person> P;
    static StageTimeline captures;
    static double next = 1.0;
    static constexpr std::array<double, 3> kCaptures = {2.0, 5.0, 8.0};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    const glm::vec3 player = world.playerPosition();
    if (crossed(0.3)) P = Ref<Person>(world.spawnPerson(true, player + glm::vec3(0.0f, 0.0f, -7.0f), false, 0, -1));
    Person* p = holdsPerson(world, P) ? P.get() : nullptr;
    if (crossed(0.6) && p != nullptr) {
        p->dismember(world, PartLeftThigh);
        p->dismember(world, PartRightThigh);
        p->addStun(world, 2.0f);
    }
    if (elapsed > 0.6) world.setFixedCamera(true, player + glm::vec3(3.0f, 1.8f, -1.0f), player + glm::vec3(0.0f, 0.2f, -4.0f));
    stagedCapture(ctx, captures, elapsed, kCaptures, "/crawl");
    if (p != nullptr && elapsed >= next) {
        next += 1.0;
        const float distance = glm::length(player - world.bodyPartPosition(p, PartChest));
        std::printf("t=%.0f distancia=%.1f vida=%.0f vivo=%d\n", elapsed, double(distance), double(world.playerHealth()),
                    flag(p->isAlive()));
    }
    return elapsed > 10.0;
}

// Three soldiers ahead: A is knocked down lightly, B hard; whether each screams
// in agony as it falls, when A got up, B on the ground and dead, and an arm
// shot on the third that must start no agony scream.
bool agonyScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static Ref<Person> A, B, T;
    static double roseAt = -1.0;
    const auto [ctx, world, elapsed, crossed, shot] =
        scriptFrame(frame.scenario, clock, "/agony", shots, Invulnerable::Yes);
    const auto screaming = [](const Person* p) { return flag(p != nullptr && p->isSpeaking()); };

    const glm::vec3 Q = world.playerPosition();
    if (crossed(0.3)) {
        A = Ref<Person>(world.spawnPerson(false, Q + glm::vec3(-2.0f, 0.0f, -6.0f), true, 0, -1));
        B = Ref<Person>(world.spawnPerson(false, Q + glm::vec3(2.0f, 0.0f, -6.0f), true, 0, -1));
        T = Ref<Person>(world.spawnPerson(false, Q + glm::vec3(0.0f, 0.0f, -9.0f), true, 0, -1));
    }
    Person* a = holdsPerson(world, A) ? A.get() : nullptr;
    Person* b = holdsPerson(world, B) ? B.get() : nullptr;
    Person* c = holdsPerson(world, T) ? T.get() : nullptr;
    if (crossed(0.8) && a != nullptr && b != nullptr) {
        a->addStun(world, 1.3f);
        b->addStun(world, 3.0f);
        std::printf("cayeron: A grita=%d B grita=%d gritos=%d\n", screaming(a), screaming(b), world.voices.agonyScreams);
    }
    if (crossed(1.0)) shot();
    if (roseAt < 0.0 && elapsed > 1.0 && a != nullptr && a->isStanding()) {
        roseAt = elapsed;
        std::printf("A se levanto a los %.1f s: grita=%d\n", elapsed - 0.8, screaming(a));
    }
    if (crossed(3.5) && b != nullptr) std::printf("B en el piso a 2.7 s: grita=%d\n", screaming(b));
    if (crossed(4.0) && b != nullptr) {
        b->die(world);
        std::printf("B murio: grita=%d\n", screaming(b));
    }
    if (crossed(4.5) && c != nullptr) {
        const int before = world.voices.agonyScreams;
        shootAt(world, world.bodyPartPosition(c, PartLeftUpperArm), kPistol);
        std::printf("C tiro en el brazo: de_pie=%d grito_largo=%d\n", flag(c->isStanding()),
                    world.voices.agonyScreams - before);
    }
    if (crossed(5.0)) shot();
    if (elapsed > 0.4) world.setFixedCamera(true, Q + glm::vec3(0.0f, 1.8f, -1.0f), Q + glm::vec3(0.0f, 0.6f, -6.5f));
    if (elapsed > 5.5) {
        std::printf("gritos de agonia en total=%d\n", world.voices.agonyScreams);
        return true;
    }
    return false;
}
