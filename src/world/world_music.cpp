// The World's side of the combat music: the danger around the player counted
// once a frame, the rules applied (world/combat_music.cpp) and the three loops set.
#include <cstdio>

#include "animals/Dog.h"
#include "people/Person.h"
#include "world/CombatMusic.h"
#include "world/World.h"

namespace {

// Dangerous people and dogs within 22 m; a flying gunship counts 3 and the abomination 4.
int musicDanger(const World& world) {
    const glm::vec3 p = world.playerPosition();
    int n = 0;
    for (const auto& owned : world.people.list) {
        const Person* q = owned.get();
        // These skips come before the danger test, so an armed person who has surrendered, is
        // cuffed or has no body part left adds nothing.
        if (q == nullptr || q->removed || q->dead || !q->hasAnyPart() || q->isSquad || q->surrendered || q->cuffed ||
            q->role == 5)
            continue;
        const bool dangerous = q->isZombie || q->isArmed || q->modeEnemy || q->raidRole == 1 || q->isBrawler();
        if (dangerous && glm::distance(q->position, p) < 22.0f) n += 1;
    }
    for (const Dog& d : world.animals.dogs)
        if (!d.dead && glm::distance(d.position, p) < 22.0f) n += 1;
    // The weights add to the head count: two armed people within 22 m and an active gunship in
    // state 0 or 1 give 2 + 3 = 5, however far off the gunship is.
    if (world.disasters.gunship.active && world.disasters.gunship.state < 2) n += 3;
    if (world.abomination.active && !world.abomination.dying) n += 4;
    return n;
}

}  // namespace

void World::updateMusic(float h) {
    if (audio == nullptr) return;
    // The menu turns all three loops off and returns before the rules run, so the stored intensity
    // keeps its value.
    if (scenario.menuScene) {
        audio->setLoop(Sfx::music_calm, false, 1.0f, 1.0f);
        audio->setLoop(Sfx::music_combat, false, 1.0f, 1.0f);
        audio->setLoop(Sfx::heartbeat, false, 1.0f, 1.0f);
        return;
    }
    MusicInput in;
    in.danger = musicDanger(*this);
    in.playerDead = player.dead;
    in.health = player.hudHealth;
    in.dread = feedback.leviathanDread;
    in.sinceKill = time.clock - kills.lastKillTime;
    in.sinceHurt = time.clock - player.lastDamageTime;
    // Intensity is carried from call to call: the last value goes in and the result is stored for
    // the next one.
    const MusicLevels levels = stepMusic(feedback.musicIntensity, in, h);
    feedback.musicIntensity = levels.intensity;
    if (levels.crossed > 0) std::printf("Musica: combate (%d cerca)\n", in.danger);
    else if (levels.crossed < 0) std::printf("Musica: calma\n");
    audio->setLoop(Sfx::heartbeat, levels.heartbeat > 0.0f, levels.heartbeatVolume, levels.heartbeatPitch);
    // Both music loops switch off at a volume of 0.01 or less, while the heartbeat above has its
    // own level as the switch.
    audio->setLoop(Sfx::music_calm, levels.calmVolume > 0.01f, levels.calmVolume, 1.0f);
    audio->setLoop(Sfx::music_combat, levels.combatVolume > 0.01f, levels.combatVolume, 1.0f);
}
