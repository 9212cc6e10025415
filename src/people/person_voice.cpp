// A person's non-verbal sounds: short cries (a scream when hit, a moan, heavy
// breathing, coughing blood, a gurgle, a death groan; a growl for zombies) and
// the agony loop of the hurt on the ground. Every cry books one of the World's
// voice slots near the listener and is dropped when it finds no room; a cry
// prefers a recording of the person's own voice and falls back to a generic
// sound. Spoken cues go through `World::speak` instead (world/world_voices.cpp).
#include <algorithm>
#include <string>

#include "audio/Audio.h"
#include "audio/VoiceLines.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

// The cry kinds: the phrase of the person's voice (none: only the sound), the
// generic sound, the voice slot's time (s) and the volumes.
struct CryRow {
    const char* phrase;
    Sfx sound;
    float slotTime;
    float soundVolume;
    float phraseVolume;
};
constexpr CryRow kCries[] = {
    {voiceLine("scream"), Sfx::pain_scream, 1.0f, 0.9f, 1.0f},
    {voiceLine("moan"), Sfx::moan_pain, 1.6f, 0.9f, 0.85f},
    {nullptr, Sfx::heavy_breath, 1.2f, 0.5f, 1.0f},
    {nullptr, Sfx::cough_blood, 1.0f, 0.9f, 1.0f},
    {nullptr, Sfx::gurgle, 1.4f, 0.9f, 1.0f},
    {voiceLine("death"), Sfx::death_groan, 1.4f, 0.9f, 1.0f},
};
constexpr int kCryKinds = int(sizeof kCries / sizeof kCries[0]);

glm::vec3 headPosition(const World& world, const Person& p) {
    const VoxelObject* head = p.parts[PartHead];
    return head != nullptr ? world.physics.bodyPosition(head->body) : p.bodyPosition(world);
}

}  // namespace

// ---------------------------------------------------------------------------
// Cries
// ---------------------------------------------------------------------------
void World::playPersonCry(Person* person, int kind, const glm::vec3& position, int priority, bool zombie) {
    if (audio == nullptr || !audio->started()) return;
    const CryRow& row = kCries[std::clamp(kind, 0, kCryKinds - 1)];
    if (!reserveVoice(person, position, priority)) return;

    // Zombies growl whatever the kind.
    const Sfx sound = zombie ? Sfx::zombie_growl : row.sound;
    if (!zombie && row.phrase != nullptr && person != nullptr) {
        const std::string voice = person->voiceName();
        if (audio->hasPhrase(voice, row.phrase)) {
            const float length = audio->playPhrase(voice, row.phrase, position, row.phraseVolume);
            if (length > 0.0f) {
                bookVoice(person, time.clock + length, priority);
                noteVoiceLine(voice, row.phrase);
                return;
            }
        }
    }
    // The generic sound; nothing (and no slot) when its file is missing.
    if (audio->variantCount(sound) <= 0) return;
    audio->play(sound, position, row.soundVolume, 0.12f, 1.0f);
    bookVoice(person, time.clock + row.slotTime, priority);
}

void Person::cry(World& world, int kind, int priority) {
    if (dead || !hasAnyPart() || !isPartConnected(PartHead)) return;
    if (isZombie) kind = CryScream;
    if (jawBroken && kind == CryScream) kind = CryGurgle;
    world.playPersonCry(this, kind, headPosition(world, *this), priority, isZombie);
}

std::string Person::voiceName() const {
    if (isSquad) return "swat" + std::to_string((squadIndex % 3 + 3) % 3 + 1);
    return "npc" + std::to_string(voiceIndex);
}

// ---------------------------------------------------------------------------
// The agony loop
// ---------------------------------------------------------------------------
void Person::startGroan(World& world) {
    if (dead || unconscious || isZombie || !hasAnyPart() || !isPartConnected(PartHead)) return;
    groanHandle = world.startAgonyScream(*this, headPosition(world, *this));
    if (groanHandle != 0) ++groanCount;
}

void Person::updateGroan(World& world, float dt) {
    const bool mayGroan = !dead && !unconscious && posture == PostureDown && isPartConnected(PartHead);
    if (groanHandle != 0) {
        if (!mayGroan) {
            world.silencePerson(*this, groanHandle, dead ? 0.06f : 0.3f);
            groanHandle = 0;
            return;
        }
        if (world.audio != nullptr && world.audio->isPlaying(groanHandle)) {
            world.audio->moveTracked(groanHandle, headPosition(world, *this));
            return;
        }
        // The loop ended: half the time a second one follows after a breath.
        // Only a run with the sound set gets here, so the draw comes from the
        // looks-only source: the game's generator must not move with it.
        world.forgetVoiceSpeaker(*this);
        groanHandle = 0;
        FxRng& random = fxRng();
        if (groanCount < 2 && rngFloat(random) < 0.5f) {
            groanDelay = 0.4f + 0.9f * rngFloat(random);
            return;
        }
        groanCount = 2;
        return;
    }
    if (mayGroan && groanCount == 1) {
        groanDelay -= dt;
        if (groanDelay <= 0.0f) {
            startGroan(world);
            groanCount = 2;
        }
    }
}

void Person::stopVoice(World& world, float fade) {
    if (groanHandle == 0) return;
    world.silencePerson(*this, groanHandle, fade);
    groanHandle = 0;
}
