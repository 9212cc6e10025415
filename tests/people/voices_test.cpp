// Voices: the five voice slots, people's lines, the announcer, the squad's
// radio, the agony loops and every cry kind's sound, on the sound engine's
// offline mixer with sound files made for the test.
#include <filesystem>
#include <memory>

#include "../audio/audio_fixtures.h"
#include "audio_people_world.h"
#include "world/VoiceLog.h"

namespace {

// A few of the game's sounds and phrases; no "gurgle" and no radio "down".
struct SoundSet {
    std::unique_ptr<fixtures::TempDir> dir;
    bool ok = true;
    SoundSet() {
        dir = std::make_unique<fixtures::TempDir>();
        std::filesystem::create_directories(dir->path / "vo");
        const fixtures::Signal shortCry{0.0f, 0.3f, 0.5f, 0.0f, 0.0f};
        const fixtures::Signal longLoop{0.0f, 3.0f, 0.5f, 300.0f, 0.0f};
        const fixtures::Signal phrase{0.0f, 0.6f, 0.5f, 500.0f, 0.0f};
        const std::pair<const char*, fixtures::Signal> files[] = {
            {"pain_scream.mp3", shortCry},     {"moan_pain.mp3", shortCry},      {"heavy_breath.mp3", shortCry},
            {"cough_blood.mp3", shortCry},     {"death_groan.mp3", shortCry},    {"zombie_growl.mp3", shortCry},
            {"agony_scream.mp3", longLoop},    {"vo/npc3_scream.mp3", phrase},   {"vo/npc0_alert.mp3", phrase},
            {"vo/swat1_contact.mp3", phrase},  {"vo/swat2_contact.mp3", phrase}, {"vo/swat1_down.mp3", phrase},
            {"vo/announcer_double.mp3", phrase}, {"vo/announcer_triple.mp3", phrase},
        };
        for (const auto& [name, signal] : files) ok = fixtures::writeMp3(dir->str() + name, signal) && ok;
    }
};

}  // namespace

class VoiceWorld : public AudioPeopleWorld {
protected:
    void SetUp() override {
        AudioPeopleWorld::SetUp();
        world->placePlayerLookingAt(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 5.0f));
    }
    // The offline engine on the test's sounds, handed to the World.
    void withSounds() {
        REQUIRE_ENCODER();
        static SoundSet sounds;
        ASSERT_TRUE(sounds.ok);
        startAudio(sounds.dir->str());
    }
    Person& civilian(float z, int voice) {
        Person& p = spawnAt(glm::vec3(0.0f, 0.0f, z));
        p.voiceIndex = voice;
        tick(1);  // the parts stand in the pose
        return p;
    }
    const VoiceSlot* slotOf(const Person& p) const {
        for (const VoiceSlot& s : world->voices.slots)
            if (s.speaker.refersTo(&p)) return &s;
        return nullptr;
    }
};

TEST_F(VoiceWorld, FiveSlotsNearTheListenerByPriority) {
    const glm::vec3 eye = world->eyePosition();
    Person& a = civilian(3.0f, 0);
    // 35 m from the eye and no farther.
    EXPECT_TRUE(world->reserveVoice(&a, eye + glm::vec3(0.0f, 0.0f, 34.9f), 1));
    EXPECT_FALSE(world->reserveVoice(&a, eye + glm::vec3(0.0f, 0.0f, 36.0f), 9));
    // A speaker saying a priority-5 line starts nothing of 5 or less, but a 6.
    world->bookVoice(&a, world->time.clock + 2.0f, 5);
    EXPECT_FALSE(world->reserveVoice(&a, eye, 5));
    EXPECT_FALSE(world->reserveVoice(&a, eye, 4));
    EXPECT_TRUE(world->reserveVoice(&a, eye, 6));
    world->voices.slots.clear();
    // Five priority-3 lines: a 2 is refused, a 4 takes the first one's slot.
    std::vector<Person*> speakers;
    for (int i = 0; i < 5; ++i) {
        speakers.push_back(&civilian(4.0f + float(i), i));
        ASSERT_TRUE(world->reserveVoice(speakers.back(), eye, 3));
        world->bookVoice(speakers.back(), world->time.clock + 2.0f, 3);
    }
    EXPECT_FALSE(world->reserveVoice(&a, eye, 2));
    EXPECT_TRUE(world->reserveVoice(&a, eye, 4));
    ASSERT_EQ(world->voices.slots.size(), 4u);
    EXPECT_TRUE(world->voices.slots[0].speaker.refersTo(speakers[1]));
    // Slots that ran out are dropped first.
    world->time.clock += 3.0f;
    EXPECT_TRUE(world->reserveVoice(&a, eye, 0));
    EXPECT_TRUE(world->voices.slots.empty());
}

TEST_F(VoiceWorld, EachCryKindPlaysItsPhraseOrItsSoundForItsSlotTime) {
    withSounds();
    struct Case {
        const char* name;
        int voice;
        bool zombie;
        int kind;
        Sfx sound;       // the sound expected when no phrase plays
        float slotTime;  // 0: no slot
    };
    const Case cases[] = {
        {"scream without a phrase of the voice", 5, false, CryScream, Sfx::pain_scream, 1.0f},
        {"moan", 5, false, CryMoan, Sfx::moan_pain, 1.6f},
        {"heavy breath", 5, false, CryBreath, Sfx::heavy_breath, 1.2f},
        {"blood cough", 5, false, CryCough, Sfx::cough_blood, 1.0f},
        {"gurgle, its sound missing: silent, nothing booked", 5, false, CryGurgle, Sfx::gurgle, 0.0f},
        {"death groan", 5, false, CryDeath, Sfx::death_groan, 1.4f},
        {"a zombie's death cry is a growl", 0, true, CryDeath, Sfx::zombie_growl, 1.4f},
        {"a zombie's breath too", 0, true, CryBreath, Sfx::zombie_growl, 1.2f},
    };
    float z = 3.0f;
    for (const Case& c : cases) {
        Person& p = c.zombie ? spawnAt(glm::vec3(0.0f, 0.0f, z), -1, true, ZombiePlain) : civilian(z, c.voice);
        z += 0.8f;
        world->voices.slots.clear();  // each case alone in the budget
        world->playPersonCry(&p, c.kind, glm::vec3(0.0f, 1.5f, z), 1, c.zombie);
        const VoiceSlot* slot = slotOf(p);
        if (c.slotTime == 0.0f) {
            EXPECT_EQ(slot, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(slot, nullptr) << c.name;
        EXPECT_NEAR(slot->endTime - world->time.clock, c.slotTime, 1e-4f) << c.name;
        EXPECT_EQ(audio->lastPlay().id, c.sound) << c.name;
    }
    // The voice npc3 has its own scream: the take's length books the slot and the line is logged.
    Person& p = civilian(z, 3);
    const int spoken = world->voices.voiceLinesSpoken;
    p.cry(*world, CryScream, 2);
    const VoiceSlot* slot = slotOf(p);
    ASSERT_NE(slot, nullptr);
    EXPECT_NEAR(slot->endTime - world->time.clock, 0.6f, 0.08f);
    EXPECT_EQ(world->voices.voiceLinesSpoken, spoken + 1);
    EXPECT_NE(world->voices.voiceLog.find("npc3:scream "), std::string::npos);
    // A cry 36 m from the listener is dropped and books nothing.
    Person& far = civilian(5.0f, 5);
    world->playPersonCry(&far, CryMoan, world->eyePosition() + glm::vec3(0.0f, 0.0f, 36.0f), 9, false);
    EXPECT_EQ(slotOf(far), nullptr);
}

TEST_F(VoiceWorld, PeopleSpeakTheirLinesButZombiesCorpsesAndRepeatedSquadCuesDoNot) {
    withSounds();
    Person& civ = civilian(3.0f, 0);
    EXPECT_TRUE(world->speak(civ, "alert", 4));
    EXPECT_FALSE(world->speak(civ, "rage", 4)) << "no phrase of that voice";
    Person& zombie = spawnAt(glm::vec3(1.0f, 0.0f, 3.0f), -1, true, ZombiePlain);
    zombie.voiceIndex = 0;
    EXPECT_FALSE(world->speak(zombie, "alert", 9));
    // A corpse stays silent even with every slot free for it.
    Person& corpse = civilian(2.0f, 0);
    corpse.die(*world);
    world->forgetVoiceSpeaker(corpse);
    world->voices.slots.clear();
    EXPECT_FALSE(world->speak(corpse, "alert", 9));
    // Two squad members seeing enemies in the same second: only the first "contact".
    Person& one = civilian(4.0f, 0);
    Person& two = civilian(5.0f, 0);
    one.isSquad = two.isSquad = true;
    one.squadIndex = 0;
    two.squadIndex = 1;
    EXPECT_EQ(one.voiceName(), "swat1");
    EXPECT_EQ(two.voiceName(), "swat2");
    EXPECT_TRUE(world->speak(one, "contact", 4));
    world->time.clock += 1.0f;
    EXPECT_FALSE(world->speak(two, "contact", 4));
    world->time.clock += 2.1f;
    EXPECT_TRUE(world->speak(two, "contact", 4));
    EXPECT_NE(world->voices.voiceLog.find("npc0:alert swat1:contact swat2:contact "), std::string::npos);
}

TEST_F(VoiceWorld, AFailedRadioDownStillBlocksTheNextDownFor3Seconds) {
    withSounds();
    const float start = world->time.clock;
    EXPECT_EQ(world->squadRadio("down"), 0.0f);  // no recording of the radio's "down"
    EXPECT_FLOAT_EQ(world->voices.squadCueTimes["down"], start);
    EXPECT_EQ(world->voices.voiceLinesSpoken, 0);
    Person& member = civilian(3.0f, 0);
    member.isSquad = true;
    member.squadIndex = 0;
    world->time.clock = start + 2.9f;
    EXPECT_FALSE(world->speak(member, "down", 3));
    world->time.clock = start + 3.1f;
    EXPECT_TRUE(world->speak(member, "down", 3));
}

TEST_F(VoiceWorld, TheAnnouncerWaitsForItsLineUnlessForcedAndIsSilentWhenOff) {
    withSounds();
    world->announce("double", false);
    EXPECT_EQ(world->voices.announcerLines, 1);
    const float busy = world->voices.announcerBusyUntil - world->time.clock;
    EXPECT_NEAR(busy, 0.6f + 0.2f, 0.08f);
    world->announce("triple", false);
    EXPECT_EQ(world->voices.announcerLines, 1);
    world->announce("triple", true);
    EXPECT_EQ(world->voices.announcerLines, 2);
    world->time.clock = world->voices.announcerBusyUntil + 0.01f;
    world->announce("nope", false);  // no recording: no line, no busy time
    EXPECT_EQ(world->voices.announcerLines, 2);
    EXPECT_LT(world->voices.announcerBusyUntil, world->time.clock);
    world->options.announcerOn = false;
    world->announce("double", true);
    EXPECT_EQ(world->voices.announcerLines, 2);
}

TEST_F(VoiceWorld, AtMostFourPeopleGroanAndAFifthFallerGetsNoneNorARetry) {
    withSounds();
    std::vector<Person*> fallers;
    for (int i = 0; i < 5; ++i) fallers.push_back(&civilian(3.0f + float(i), 5));
    for (Person* p : fallers) p->fall(*world);
    EXPECT_EQ(world->voices.agonyScreams, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(fallers[size_t(i)]->groanHandle, 0) << i;
        EXPECT_EQ(fallers[size_t(i)]->groanCount, 1) << i;
        const VoiceSlot* slot = slotOf(*fallers[size_t(i)]);
        ASSERT_NE(slot, nullptr) << i;
        EXPECT_EQ(slot->priority, 6);
    }
    EXPECT_EQ(fallers[4]->groanHandle, 0);
    EXPECT_EQ(fallers[4]->groanCount, 0);
    // The loops play on; the fifth is never given one.
    for (int i = 0; i < 90; ++i) {
        tick(1);
        audio->measureRms(kFrame);
    }
    EXPECT_EQ(fallers[4]->groanCount, 0);
    EXPECT_EQ(world->voices.agonyScreams, 4);
    // Dying cuts a groan: its slot goes, the death cry's takes its place.
    fallers[0]->die(*world);
    EXPECT_EQ(fallers[0]->groanHandle, 0);
    ASSERT_NE(slotOf(*fallers[0]), nullptr);
    EXPECT_EQ(slotOf(*fallers[0])->priority, 5);
}

TEST_F(VoiceWorld, AGaspEndsInACryButNeverOnceThePersonDied) {
    withSounds();
    Person& living = civilian(3.0f, 5);
    Person& dying = civilian(4.0f, 5);
    dying.die(*world);
    world->voices.slots.clear();
    for (Person* p : {&living, &dying}) p->gaspTime = 0.05f;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(slotOf(living), nullptr) << "the gasp holds the cry back";
        living.updateWounds(*world, 0.03f);
        dying.updateWounds(*world, 0.03f);
    }
    EXPECT_NE(slotOf(living), nullptr);
    EXPECT_EQ(slotOf(dying), nullptr);
}

TEST_F(VoiceWorld, ADelayedCueIsSaidWhenDueButDroppedByOneWhoLostConsciousness) {
    withSounds();
    Person& awake = civilian(3.0f, 0);
    Person& fainted = civilian(4.0f, 0);
    for (Person* p : {&awake, &fainted}) {
        p->pendingCue = "alert";
        p->pendingCueDelay = 0.1f;
    }
    fainted.unconscious = true;
    world->voices.voiceLog.clear();
    awake.update(*world, 0.05f);
    EXPECT_EQ(awake.pendingCue, "alert") << "not due yet";
    for (int i = 0; i < 2; ++i) {
        awake.update(*world, 0.05f);
        fainted.update(*world, 0.05f);
    }
    EXPECT_TRUE(awake.pendingCue.empty());
    EXPECT_TRUE(fainted.pendingCue.empty()) << "dropped, not kept for later";
    EXPECT_EQ(world->voices.voiceLog, "npc0:alert ");
    EXPECT_EQ(slotOf(fainted), nullptr);
}

// The voice log of a long session keeps its newest lines only, never more than its
// bound, and always starts on a whole entry.
TEST(VoiceLog, KeepsTheNewestWholeEntriesWithinItsBound) {
    std::string log;
    for (int i = 0; i < 100000; ++i) {
        appendVoiceLog(log, i % 2 == 0 ? "npc3" : "swat1", "line" + std::to_string(i));
        ASSERT_LE(log.size(), kVoiceLogBytes);
    }
    EXPECT_GT(log.size(), kVoiceLogBytes - 32) << "only what no longer fits goes";
    const std::string newest = "swat1:line99999 ";
    EXPECT_EQ(log.substr(log.size() - newest.size()), newest);
    EXPECT_TRUE(log.rfind("npc3:line", 0) == 0 || log.rfind("swat1:line", 0) == 0) << log.substr(0, 40);
    // Below the bound nothing is dropped.
    std::string short_log;
    appendVoiceLog(short_log, "npc0", "alert");
    appendVoiceLog(short_log, "swat2", "contact");
    EXPECT_EQ(short_log, "npc0:alert swat2:contact ");
}
