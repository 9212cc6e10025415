// Scenario tests of how the world answers the player:
// - "--announcertest": with the announcer off its voice and the kill signs keep
//   quiet while game notices still show; switched on again it speaks.
// - "--witnesstest" (the city): a murder seen by a passer-by raises the wanted
//   level only when the witness lives to call the police.
#include "selftests/scripts/police_tests.h"

#include <cstdio>

#include "app/settings.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "world/World.h"

namespace {

const char* okOrFail(bool ok) { return ok ? "OK" : "FALLA"; }

int witnessCount(const World& world) {
    int n = 0;
    for (const PersonPtr& p : world.people.list) n += (!p->dead && p->callPoliceTime > 0.0f) ? 1 : 0;
    return n;
}

// A passer-by in front of the player, held as the victim, and a second one beside.
Ref<Person> spawnVictimAndWitness(World& world, const glm::vec3& P) {
    Ref<Person> victim(world.spawnPerson(false, P + glm::vec3(0.5f, 0.3f, 5.0f), false, 0, -1));
    world.spawnPerson(false, P + glm::vec3(4.0f, 0.3f, 7.0f), false, 0, -1);
    return victim;
}

// The player's doing: the hit is this instant's, then the victim dies.
void murder(World& world, const Ref<Person>& victim) {
    if (!holdsPerson(world, victim)) return;
    victim->playerHitTime = world.time.clock;
    victim->die(world);
}

}  // namespace

bool announcerTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    const auto [c, world, elapsed, crossed] = scriptFrame(ctx, clock);

    if (crossed(1.0)) {
        Settings quiet;
        quiet.announcer = false;
        world.applySettings(quiet);
        const int said = world.voices.announcerLines;
        world.announce("headshot", true);
        std::printf("locutor apagado: frases dichas %d -> %d (%s)\n", said, world.voices.announcerLines,
                    okOrFail(said == world.voices.announcerLines));

        const size_t h0 = world.feedback.hudMessages.size();
        if (world.options.announcerOn) world.showMessage("CIVIL MUERTO", glm::vec3(1.0f), 1.0f);
        const size_t h1 = world.feedback.hudMessages.size();
        world.showMessage("TORRETA DISPONIBLE [U]", glm::vec3(1.0f), 1.0f);
        const size_t h2 = world.feedback.hudMessages.size();
        std::printf("carteles con locutor apagado: de bajas %d (%s), aviso de juego %d (%s)\n", int(h1) - int(h0),
                    okOrFail(h1 == h0), int(h2) - int(h1), okOrFail(h1 < h2));
    }
    if (crossed(2.0)) {
        world.applySettings(Settings{});
        const int said = world.voices.announcerLines;
        world.announce("headshot", true);
        std::printf("locutor prendido: frases dichas %d -> %d (%s)\n", said, world.voices.announcerLines,
                    okOrFail(said < world.voices.announcerLines));
    }
    std::fflush(stdout);
    return elapsed > 3.0;
}

bool witnessTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static double nextStatus = 0.5;
    static Ref<Person> victim;
    const auto [c, world, elapsed, crossed] = scriptFrame(ctx, clock, Invulnerable::Yes);
    const glm::vec3 P = world.playerPosition();

    if (elapsed >= nextStatus) {
        nextStatus += 1.0;
        std::printf("buscado: t=%.1f buscado %.2f ruido %.2f testigos %d gente %d\n", elapsed, world.police.wantedLevel,
                    world.police.gunfireNoise, witnessCount(world), int(world.people.list.size()));
        std::fflush(stdout);
    }
    if (crossed(1.0)) victim = spawnVictimAndWitness(world, P);
    if (crossed(1.6)) murder(world, victim);
    if (crossed(2.2)) {
        std::printf("buscado: asesinato a la vista: %d testigos, estrellas %d (todavia nadie llamo)\n",
                    witnessCount(world), world.wantedStars());
    }
    if (crossed(2.4)) {
        int silenced = 0;
        for (const PersonPtr& p : world.people.list) {
            if (p->dead || p->callPoliceTime <= 0.0f) continue;
            p->crimeDeathNoted = true;  // its own death is no crime of the player's to report
            p->die(world);
            ++silenced;
        }
        std::printf("buscado: se silencio a %d testigos antes de que llamaran\n", silenced);
    }
    if (crossed(15.0)) {
        std::printf("buscado: 13 s despues: estrellas %d (tiene que seguir en 0), testigos %d, helicoptero=%d\n",
                    world.wantedStars(), witnessCount(world), world.gunshipActive() ? 1 : 0);
        victim = spawnVictimAndWitness(world, P);
    }
    if (crossed(15.6)) murder(world, victim);
    if (crossed(16.2)) {
        std::printf("buscado: segundo asesinato, esta vez sin tocar a los testigos: %d testigos, estrellas %d\n",
                    witnessCount(world), world.wantedStars());
    }
    if (crossed(29.0)) {
        std::printf("buscado: 13 s despues: estrellas %d (tiene que haber subido), helicoptero=%d (no tiene que venir)\n",
                    world.wantedStars(), world.gunshipActive() ? 1 : 0);
        *ctx.capturePath = *ctx.outDir + "/buscado.bmp";
    }
    std::fflush(stdout);
    return elapsed > 29.4;
}
