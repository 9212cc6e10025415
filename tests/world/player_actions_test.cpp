// What the player does with the keys in the frame update, in the headless World
// on the flat test map (floor at y = 0): the light switches of a room's circuit
// and the lamps' lights.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/Audio.h"
#include "world/world_test_support.h"

namespace {

// A World with a silent sound engine whose hook writes down every one-shot.
class PlayerActions : public HeadlessWorld {
protected:
    void SetUp() override {
        HeadlessWorld::SetUp();
        audio.hook = [this](Sfx id, std::optional<glm::vec3> at, float volume, bool) { played.push_back({id, at, volume}); };
        world->setAudio(&audio);
    }
    void TearDown() override {
        world->setAudio(nullptr);
        HeadlessWorld::TearDown();
    }

    // A static plate with the tag of its record, as the map build makes them.
    BodyId plateBody(const glm::vec3& at, const glm::vec3& half, const BodyTag& tag) {
        BodySpec spec;
        spec.halfExtents = half;
        spec.position = at;
        spec.motionType = Motion::Static;
        spec.layer = Layers::NON_MOVING;
        spec.userData = tagUserData(&tag);
        return world->physics.createBody(spec);
    }
    RoomLight& addLamp(int circuit, const glm::vec3& at, bool on, bool broken) {
        auto lamp = std::make_unique<RoomLight>();
        lamp->tag = BodyTag{BodyKind::Lamp, lamp.get()};
        lamp->pos = at;
        lamp->room = circuit;
        lamp->on = on;
        lamp->broken = broken;
        lamp->bodyId = plateBody(at, {0.18f, 0.05f, 0.18f}, lamp->tag);
        world->indoor.roomLights.push_back(std::move(lamp));
        return *world->indoor.roomLights.back();
    }
    LightSwitch& addSwitch(int circuit, const glm::vec3& at) {
        auto plate = std::make_unique<LightSwitch>();
        plate->tag = BodyTag{BodyKind::LightSwitch, plate.get()};
        plate->pos = at;
        plate->normal = {0.0f, 0.0f, -1.0f};
        plate->room = circuit;
        plate->bodyId = plateBody(at, {0.06f, 0.09f, 0.02f}, plate->tag);
        world->indoor.lightSwitches.push_back(std::move(plate));
        return *world->indoor.lightSwitches.back();
    }
    int count(Sfx id) const {
        int n = 0;
        for (const Played& p : played) n += p.id == id ? 1 : 0;
        return n;
    }

    struct Played {
        Sfx id;
        std::optional<glm::vec3> at;
        float volume;
    };
    Audio audio;  // never initialised: silent, only the hook sees the sounds
    std::vector<Played> played;
};

}  // namespace

// ---------------------------------------------------------------------------
// Lamps and light switches
// ---------------------------------------------------------------------------
TEST_F(PlayerActions, ASwitchReadsItsCircuitAndTurnsEveryWholeLampOfItToTheOpposite) {
    // Circuit 1: two whole lamps off and a broken one whose flag is on; circuit 2: one lamp on.
    RoomLight& a = addLamp(1, {-1.0f, 2.9f, 5.0f}, false, false);
    RoomLight& b = addLamp(1, {1.0f, 2.9f, 5.0f}, false, false);
    RoomLight& broken = addLamp(1, {0.0f, 2.9f, 6.0f}, true, true);
    RoomLight& other = addLamp(2, {4.0f, 2.9f, 5.0f}, true, false);
    const LightSwitch& plate = addSwitch(1, {0.0f, 1.5f, 3.0f});
    world->placePlayerLookingAt({0.0f, 0.05f, 2.0f}, plate.pos);

    PlayerInput look;
    PlayerInput press;
    press.interactPressed = true;

    // A broken lamp and another room's lamp do not light this circuit.
    world->update(kFrame, look);
    EXPECT_EQ(world->player.prompt, "[E] Prender la luz");
    EXPECT_FALSE(a.on);

    struct Step {
        const char* what;
        const char* promptBefore;  // what the switch read when E was pressed
        bool lampsAfter;
    };
    const Step steps[] = {{"switched on", "[E] Prender la luz", true}, {"switched off", "[E] Apagar la luz", false}};
    for (const Step& s : steps) {
        played.clear();
        world->update(kFrame, press);
        EXPECT_EQ(world->player.prompt, s.promptBefore) << s.what;
        EXPECT_EQ(a.on, s.lampsAfter) << s.what;
        EXPECT_EQ(b.on, s.lampsAfter) << s.what;
        EXPECT_TRUE(broken.on) << s.what << ": a broken lamp is never switched";
        EXPECT_TRUE(other.on) << s.what << ": another circuit is left alone";
        ASSERT_EQ(count(Sfx::grenade_pin), 1) << s.what;
        for (const Played& p : played) {
            if (p.id != Sfx::grenade_pin) continue;
            ASSERT_TRUE(p.at.has_value()) << s.what << ": the click sounds at the switch";
            EXPECT_LT(glm::length(*p.at - plate.pos), 0.01f) << s.what;
            EXPECT_NEAR(p.volume, 0.6f, 1e-6f) << s.what;
        }
        world->update(kFrame, look);
        EXPECT_EQ(world->player.prompt, s.lampsAfter ? "[E] Apagar la luz" : "[E] Prender la luz") << s.what;
    }

    // Any whole lamp of the circuit on is enough to read lit, and E then puts it out.
    a.on = true;
    world->update(kFrame, look);
    EXPECT_EQ(world->player.prompt, "[E] Apagar la luz");
    world->update(kFrame, press);
    EXPECT_FALSE(a.on);
    EXPECT_FALSE(b.on);
}

TEST_F(PlayerActions, EveryLitWholeLampGivesAWarmLightUnderItself) {
    addLamp(1, {-1.0f, 2.9f, 5.0f}, true, false);
    addLamp(1, {1.0f, 2.9f, 5.0f}, false, false);  // off
    addLamp(1, {0.0f, 2.9f, 6.0f}, true, true);    // broken
    addLamp(2, {4.0f, 2.6f, 5.0f}, true, false);
    std::vector<PointLight> lights;
    world->appendLampLights(lights);
    ASSERT_EQ(lights.size(), 2u);
    const glm::vec3 expected[] = {{-1.0f, 2.75f, 5.0f}, {4.0f, 2.45f, 5.0f}};
    for (size_t i = 0; i < lights.size(); ++i) {
        EXPECT_LT(glm::length(lights[i].pos - expected[i]), 1e-5f) << i;
        EXPECT_LT(glm::length(lights[i].color - glm::vec3(2.4f, 1.968f, 1.32f)), 1e-5f) << i;
        EXPECT_FLOAT_EQ(lights[i].radius, 7.5f) << i;
    }
}

// ---------------------------------------------------------------------------
// Frozen people
// ---------------------------------------------------------------------------
TEST_F(PlayerActions, TheFrozenGiveOffAnIcyMistAboutSixTimesASecond) {
    Person* frozen = world->spawnPerson(false, glm::vec3(3.0f, 0.0f, 3.0f), false, 0, -1);
    Person* warm = world->spawnPerson(false, glm::vec3(-6.0f, 0.0f, -6.0f), false, 0, -1);
    ASSERT_NE(frozen, nullptr);
    ASSERT_NE(warm, nullptr);
    world->freezePerson(*frozen);
    world->particles.particles.clear();

    // A wisp is new when it has lived one sub-step of its half second.
    const auto isMist = [](const Particle& p) { return p.color == glm::vec3(0.9f, 0.97f, 1.0f) && !p.blood && !p.emissive; };
    int wisps = 0;
    const int frames = 600;
    for (int i = 0; i < frames; ++i) {
        world->update(kFrame, PlayerInput{});
        for (const Particle& p : world->particles.particles) {
            if (!isMist(p) || p.life < 0.5f - 1.5f * kFrame) continue;
            wisps += 1;
            // Straight up at 0.1 m/s, less the drag of its first sub-step.
            EXPECT_EQ(p.velocity.x, 0.0f);
            EXPECT_EQ(p.velocity.z, 0.0f);
            EXPECT_NEAR(p.velocity.y, 0.1f, 0.005f);
            EXPECT_FLOAT_EQ(p.size, 0.012f);
            EXPECT_EQ(p.gravityFactor, 0.0f);
            // Within 0.12 m of one of the frozen person's parts, never near the other person.
            float nearest = 1e9f;
            for (const VoxelObject* part : frozen->parts)
                if (part) nearest = std::min(nearest, glm::length(p.position - glm::vec3(part->transform[3])));
            EXPECT_LT(nearest, 0.12f + 0.01f);
        }
    }
    // Ten seconds at 6 h a frame: about 60 wisps (binomial, sd under 8).
    EXPECT_GT(wisps, 35);
    EXPECT_LT(wisps, 90);
}
