// Giving up, cuffing and freeing: any person may surrender; the player and the
// squad cuff those who gave up, lie unconscious or are dazzled, and untie
// hostages, who then follow the player.
#include "voxel/Random.h"
#include "world/World.h"

void Person::surrender(World& world) {
    if (dead || tied || cuffed || surrendered || isZombie || isSquad) return;
    dropWeapon(world);
    surrendered = true;
    isGuard = false;
    voiceDelay = 0.3f;
    pendingCue = "surrender";
    pendingCueDelay = 0.3f + 0.5f * rngFloat(rng());
}

void Person::arrest(World& world) {
    if (dead || cuffed) return;
    if (!surrendered && !unconscious && dazzleTime <= 0.0f) return;
    cuffed = true;
    isGuard = false;
    surrendered = true;
    dazzleTime = 0.0f;
    dropWeapon(world);
    world.playSound(Sfx::handcuffs, bodyPosition(world), 1.0f, 0.05f);
    world.addStat("arrestos", "ARRESTADO");
    if (!unconscious) {
        pendingCue = "arrested";
        pendingCueDelay = 1.8f;
    }
}

void Person::freeHostage(World& world) {
    if (dead || !tied) return;
    tied = false;
    freed = true;
    surrendered = false;
    behaviour = 4;  // follow the player
    world.playSound(Sfx::grab, bodyPosition(world), 0.8f, 0.05f);
    world.addStat("rehenes", "REHEN A SALVO");
    pendingCue = "thanks";
    pendingCueDelay = 2.2f;
}

// The player's interaction prompt.
void World::freeHostage(Person& person) { person.freeHostage(*this); }
void World::arrestPerson(Person& person) { person.arrest(*this); }
