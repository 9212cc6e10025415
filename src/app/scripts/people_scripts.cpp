// Inline scripts of armed people and the squad: the raid squad clearing a room,
// a gang member shouted into giving up beside a hostage and a bystander, five
// kinds of people under a flashbang and the interact action, wounded civilians,
// a soldier taking cover, and a silent takedown from behind.
//
// People a script holds across frames are held by `Ref`, which reads empty once
// the person has left the World.
#include "app/scripts/people_scripts.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include <glm/glm.hpp>

#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "voxel/Skeleton.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {

constexpr int kPistol = 0;
constexpr int kChest = 2;

// A person of the role at the point, held.
Ref<Person> spawnHeld(World& world, const glm::vec3& at, int role) {
    world.spawnPerson(false, at, false, 0, role);
    return Ref<Person>(world.personFromEnd(0));
}

std::string statusOf(const Ref<Person>& person) { return person ? person->statusText() : std::string("-"); }

glm::vec3 chestOf(const World& world, const Ref<Person>& person) { return world.bodyPartPosition(person.get(), kChest); }

// Prints the voice log and empties it.
void takeVoiceLog(World& world, const char* format) {
    std::printf(format, world.voices.voiceLog.c_str());
    world.voices.voiceLog.clear();
}

}  // namespace

// The raid: the player walks in, orders the squad to clear the room of the
// nearest suspect, and follows the squad's status once a second.
bool squadScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static PeriodicTimer prints{0.5};
    static glm::vec3 S(0.0f);
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);
    const glm::vec3 player = world.playerPosition();

    if (ctx.input != nullptr && elapsed > 0.5 && elapsed < 4.0) {
        ctx.input->moveX = 0.0f;
        ctx.input->moveZ = 1.0f;
    }
    if (crossed(4.5)) {
        float d = 1e9f;
        for (Person* suspect : world.peopleWithRaidTag(1)) {
            const float distance = glm::length(suspect->position - player);
            if (suspect->isAlive() && distance < d) {
                d = distance;
                S = suspect->position;
            }
        }
        const int r = world.roomAt(S);
        const RoomLayout& layout = world.indoor.roomLayout;
        if (r >= 0 && size_t(r) < layout.rooms.size()) {
            const RoomRect& room = layout.rooms[size_t(r)];
            S = glm::vec3((room.x0 + room.x1) * 0.5f, layout.floorY, (room.z0 + room.z1) * 0.5f);
        }
        std::printf("orden: despejar cuarto %d en (%.1f, %.1f) a %.1f m\n", r, S.x, S.z, d);
        for (Person* suspect : world.peopleWithRaidTag(1)) {
            if (glm::length(suspect->position - player) >= 12.0f) continue;
            const int room = world.roomAt(suspect->position);
            std::printf("  sospechoso en (%.1f,%.1f) cuarto=%d hostil=%d vivo=%d rendido=%d cuerpo=%d amenaza_cuarto=%d\n",
                        suspect->position.x, suspect->position.z, room, world.isThreat(*suspect) ? 1 : 0,
                        suspect->isAlive() ? 1 : 0, suspect->hasSurrendered() ? 1 : 0, suspect->hasAnyPart() ? 1 : 0,
                        world.roomHasThreat(room) ? 1 : 0);
        }
        std::printf("  jugador (%.1f,%.1f)", player.x, player.z);
        for (const Person* m : world.squadMembers())
            std::printf(" aliado%d (%.1f,%.1f)", m->squadIndex, m->position.x, m->position.z);
        std::printf("\n");
        world.lookAtPoint(S + glm::vec3(0.0f, 1.0f, 0.0f));
        world.squadClearRoom(r, S);
    }
    if (crossed(12.0)) {
        const std::vector<Person*> members = world.squadMembers();
        if (!members.empty()) {
            const glm::vec3 M = members.front()->position;
            world.setFixedCamera(true, M + glm::vec3(2.5f, 2.2f, 2.5f), M + glm::vec3(0.0f, 0.8f, 0.0f));
        }
    }
    if (crossed(20.0)) world.setFixedCamera(false, glm::vec3(0.0f), glm::vec3(0.0f));
    if (crossed(21.0) && ctx.input != nullptr) ctx.input->squadOrder = 0;
    static constexpr std::array<double, 5> kShots = {3.0, 6.0, 12.5, 18.0, 26.0};
    stagedCapture(ctx, stages, elapsed, kShots, "/squad");
    if (prints.due(elapsed, 1.0)) {
        const RaidStatus& raid = world.raidStatus();
        std::printf("t=%.0f redada: restantes=%d abatidos=%d arrestados=%d rehenes=%d/%d |", elapsed, raid.suspectsAtLarge,
                    raid.suspectsKilled, raid.arrested, raid.hostagesSafe, raid.hostages);
        for (const Person* m : world.squadMembers())
            std::printf(" [%d %s d=%.1f]", m->squadIndex, m->squadStatus(), glm::length(m->position - player));
        takeVoiceLog(world, "  %s\n");
    }
    return elapsed > 30.0;
}

// A gang member shouted at until he gives up, then cuffed; a tied hostage
// freed; a bystander beside them. The voice log shows every line said.
bool voiceScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static PeriodicTimer prints{0.5};
    static glm::vec3 P(0.0f);
    static Ref<Person> G, H, B;
    static double nextShout = 1.0;
    static bool placed = false;
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);
    PlayerInput* input = ctx.input;

    if (crossed(0.0)) P = world.playerPosition();
    if (crossed(0.2)) {
        G = spawnHeld(world, P + glm::vec3(0.0f, 0.0f, -3.0f), 3);
        H = spawnHeld(world, P + glm::vec3(3.0f, 0.0f, -2.0f), 5);
        B = spawnHeld(world, P + glm::vec3(-6.0f, 0.0f, -4.0f), -1);
    }
    const bool gangFree = G && !G->hasSurrendered();
    if (gangFree && elapsed > 0.5 && elapsed < 12.0) world.lookAtPoint(chestOf(world, G));
    if (gangFree && elapsed >= nextShout && elapsed < 12.0) {
        nextShout = elapsed + 2.2;
        if (input != nullptr) input->shoutPressed = true;
    }
    if (G && G->hasSurrendered() && !G->cuffed && elapsed < 13.0) {
        const glm::vec3 D = chestOf(world, G);
        if (!placed) {
            placed = true;
            const glm::vec3 toward(P.x - D.x, 0.0f, P.z - D.z);
            const float length = glm::length(toward);
            const glm::vec3 u = length > 1e-4f ? toward / length : glm::vec3(0.0f, 0.0f, 1.0f);
            world.placePlayerLookingAt(glm::vec3(D.x, P.y, D.z) + 1.3f * u, D);
        }
        world.lookAtPoint(D);
        if (input != nullptr) input->interactPressed = true;
    }
    if (crossed(13.0) && H) {
        const glm::vec3 D = chestOf(world, H);
        world.placePlayerLookingAt(glm::vec3(D.x, P.y, D.z + 1.3f), D);
    }
    if (crossed(13.3) && input != nullptr) input->interactPressed = true;
    if (prints.due(elapsed, 1.0)) {
        std::printf("t=%.0f frases=%d | pandillero: %s | rehen: %s | civil: %s\n", elapsed, world.voices.voiceLinesSpoken,
                    statusOf(G).c_str(), statusOf(H).c_str(), statusOf(B).c_str());
        takeVoiceLog(world, "   %s\n");
    }
    return elapsed > 18.0;
}

// Five kinds of people under one flashbang, then the interact action on the
// gang member and the hostage.
bool factionScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static PeriodicTimer prints{0.5};
    static glm::vec3 P(0.0f);
    static std::array<Ref<Person>, 5> F;
    static constexpr std::array<int, 5> kRoles = {2, 3, 4, 5, 1};
    static constexpr std::array<const char*, 5> kLabels = {"terr", "pand", "drog", "rehen", "sold"};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    if (crossed(0.0)) P = world.playerPosition();
    if (crossed(0.2)) {
        for (size_t i = 0; i < F.size(); ++i) {
            F[i] = spawnHeld(world, P + glm::vec3(-2.4f + 1.2f * float(i), 0.0f, -3.2f), kRoles[i]);
            if (F[i]) F[i]->isGuard = true;  // stands at his spot and looks about until alerted
        }
        world.setFixedCamera(true, P + glm::vec3(0.0f, 1.3f, -0.4f), P + glm::vec3(0.0f, 1.0f, -3.2f));
    }
    if (crossed(0.9)) world.setFixedCamera(false, glm::vec3(0.0f), glm::vec3(0.0f));
    if (crossed(1.0)) {
        world.lookAtPoint(P + glm::vec3(0.0f, 0.0f, -2.4f));
        world.throwFlashbang();
    }
    if (crossed(3.0)) world.lookAtPoint(chestOf(world, F[1]));
    if (crossed(5.0) && F[1]) {
        const glm::vec3 D = chestOf(world, F[1]);
        const glm::vec3 toward(D.x - P.x, 0.0f, D.z - P.z);
        const float length = glm::length(toward);
        const glm::vec3 u = length > 1e-4f ? toward / length : glm::vec3(0.0f, 0.0f, -1.0f);
        const float s = length - 1.4f;
        world.placePlayerLookingAt(glm::vec3(P.x + s * u.x, P.y, P.z + s * u.z), D);
    }
    if (crossed(5.3) && ctx.input != nullptr) ctx.input->interactPressed = true;
    if (crossed(6.0) && F[3]) {
        const glm::vec3 D = chestOf(world, F[3]);
        world.placePlayerLookingAt(glm::vec3(D.x, P.y, D.z + 1.3f), D);
    }
    if (crossed(6.3) && ctx.input != nullptr) ctx.input->interactPressed = true;
    static constexpr std::array<double, 5> kShots = {0.7, 2.25, 5.2, 5.8, 7.5};
    stagedCapture(ctx, stages, elapsed, kShots, "/faction");
    if (prints.due(elapsed, 0.5)) {
        std::printf("t=%.1f", elapsed);
        for (size_t i = 0; i < F.size(); ++i) std::printf(" | %s: %s", kLabels[i], statusOf(F[i]).c_str());
        std::printf("  [%s]\n", world.interactionPrompt().c_str());
    }
    return elapsed > 9.0;
}

// A civilian 8 m ahead; the player steps in 1 m behind him and kicks, which is a
// silent takedown while he has not noticed. Noticing the player (he flees or
// turns on him) makes the kick an ordinary one.
bool stealthScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static glm::vec3 P(0.0f);
    static Ref<Person> Q;
    static int shots = 0;
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    if (crossed(0.3)) {
        P = world.playerPosition();
        Q = spawnHeld(world, P + glm::vec3(0.0f, 0.0f, -8.0f), -1);
    }
    if (crossed(1.0) && Q) {
        const glm::vec3 X = Q->position;
        const glm::vec3 f = Q->forwardDirection();
        world.placePlayerLookingAt(glm::vec3(X.x, P.y, X.z) - f, X + glm::vec3(0.0f, 1.0f, 0.0f));
        std::printf("desprevenido=%d\n", Q->isUnaware() ? 1 : 0);
    }
    if (crossed(1.3)) world.kickNow();
    if (elapsed > 1.35 && Q) {
        const glm::vec3 X = Q->position;
        world.setFixedCamera(true, X + glm::vec3(1.6f, 1.5f, 1.2f), X + glm::vec3(0.0f, 1.0f, 0.0f));
    }
    if (crossed(1.7)) {
        const ShotNamer shot(*ctx.capturePath, *ctx.outDir, "/stealth", shots);
        shot();
    }
    if (crossed(3.0)) std::printf("sigilosas=%d vivos=%d\n", world.stealthKillCount(), world.livingPeopleCount());
    return elapsed > 3.3;
}
