// Fish schools and their drawing: the species choice, spawning around a viewer
// (the god camera, so nothing else moves it) on an open sea laid over the flat
// test map, flight from the monster, dropping, and the boxes each fish costs.
#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "ocean/Leviathan.h"
#include "ocean/SeaLife.h"
#include "ocean/Sonar.h"
#include "world/world_test_support.h"

namespace {

constexpr float kSea = 60.0f;
const glm::vec3 kViewer(0.0f, 30.0f, 0.0f);  // 30 m under the surface

class SeaLifeTest : public HeadlessWorld {
protected:
    void SetUp() override {
        HeadlessWorld::SetUp();
        world->water.setupOpenSea(kSea, 200.0f, 0.0f, 0.0f);
        world->god.godMode = true;
        world->god.cameraEye = kViewer;
    }
    std::vector<FishSchool>& schools() { return seaLifeState(*world).schools; }
    void frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) updateFish(*world, dt);
    }
    FishSchool& addSchool(int species, const glm::vec3& at) {
        FishSchool s;
        s.species = species;
        s.count = 5;
        s.position = at;
        s.turnTimer = 100.0f;  // no wander choice during the test
        schools().push_back(s);
        return schools().back();
    }
};

}  // namespace

TEST(FishSpecies, TheChoiceByDepthWaterAndWeight) {
    struct Case {
        float depth;
        bool lake;
        float u;
        int row;  // -1: nothing lives there
        float total;
    };
    const Case cases[] = {
        {1.0f, false, 0.0f, -1, 0.0f},     // the silver fish's range is open at 1 m
        {3.0f, false, 0.99f, 0, 3.0f},     // only the silver fish
        {10.0f, false, 0.6f, 0, 4.6f},     // 2.76 of 4.6: within the silver fish's 3.0
        {10.0f, false, 0.7f, 1, 4.6f},     // 3.22: on to the blue fish
        {30.0f, false, 0.99f, 3, 6.8f},    // silver, blue, jellyfish, shark: the last row
        {200.0f, false, 0.5f, 4, 4.8f},    // lanternfish, squid, anglerfish
        {200.0f, false, 0.6f, 5, 4.8f},
        {200.0f, false, 0.95f, 6, 4.8f},
        {420.0f, false, 0.5f, -1, 0.0f},   // deeper than every range
        {10.0f, true, 0.99f, 7, 1.0f},     // lakes hold only the lake fish
        {0.5f, true, 0.0f, 7, 1.0f},
        {0.5f, false, 0.0f, -1, 0.0f},     // ... which never spawns on the sea
        {40.0f, true, 0.5f, -1, 0.0f},     // the lake fish's range ends at 40 m
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(fishSpawnWeight(c.depth, c.lake), c.total, 1e-5f) << c.depth << " lake " << c.lake;
        EXPECT_EQ(chooseFishSpecies(c.depth, c.lake, c.u), c.row) << c.depth << " lake " << c.lake << " u " << c.u;
    }
}

TEST_F(SeaLifeTest, SchoolsSpawnAroundTheViewerUpToTheCapOfTen) {
    size_t most = 0;
    for (int i = 0; i < 300; ++i) {
        frames(1);
        most = std::max(most, schools().size());
        ASSERT_LE(schools().size(), size_t(kSeaFishCap));
    }
    EXPECT_EQ(most, size_t(kSeaFishCap));
    for (const FishSchool& s : schools()) {
        const FishSpecies& sp = fishSpecies[size_t(s.species)];
        EXPECT_EQ(sp.lake, 0);
        EXPECT_GE(s.count, sp.schoolMin);
        EXPECT_LE(s.count, sp.schoolMax);
        EXPECT_GE(s.seed, 0);
        EXPECT_LE(s.seed, 100000);
        EXPECT_LT(glm::distance(s.position, kViewer), 80.0f);
    }
    EXPECT_GT(fishCount(*world), 0);
}

TEST_F(SeaLifeTest, NoSpawnWhileTheMonsterHuntsTheDeepIsHushedOrTheViewerIsHighAboveTheWater) {
    struct Case {
        const char* name;
        bool active;
        LeviathanState state;
        float hush;
        float viewerAbove;  // metres over the water level
        bool spawns;
    };
    const Case cases[] = {
        {"a calm sea", false, LeviathanState::Far, 0.0f, -30.0f, true},
        {"the monster circling far off", true, LeviathanState::Circle, 0.0f, -30.0f, false},
        {"the monster stalking", true, LeviathanState::Stalk, 0.0f, -30.0f, true},
        {"the hush before the attack", true, LeviathanState::Stalk, 0.25f, -30.0f, false},
        {"2.9 m above the water", false, LeviathanState::Far, 0.0f, 2.9f, true},
        {"3.1 m above the water", false, LeviathanState::Far, 0.0f, 3.1f, false},
    };
    for (const Case& c : cases) {
        schools().clear();
        Leviathan& monster = leviathanState(*world);
        monster.active = c.active;
        monster.state = c.state;
        monster.hush = c.hush;
        monster.head = glm::vec3(2000.0f, 0.0f, 0.0f);
        world->god.cameraEye = glm::vec3(0.0f, kSea + c.viewerAbove, 0.0f);
        frames(40);
        EXPECT_EQ(!schools().empty(), c.spawns) << c.name;
    }
}

TEST_F(SeaLifeTest, SchoolsNearTheMonstersHeadFleeUpAndAwayAndLeaveTheSonar) {
    Leviathan& monster = leviathanState(*world);
    monster.active = true;
    monster.state = LeviathanState::Circle;
    monster.head = kViewer + glm::vec3(0.0f, 20.0f, 80.0f);
    addSchool(1, kViewer + glm::vec3(0.0f, 0.0f, 30.0f));   // 53.9 m from the head
    addSchool(1, kViewer + glm::vec3(0.0f, 0.0f, -20.0f));  // 102 m from it
    frames(1, 1.0f / 60.0f);
    ASSERT_EQ(schools().size(), 2u);
    int fleeing = 0;
    for (const FishSchool& s : schools()) {
        if (s.fleeTime <= 0.0f) continue;
        ++fleeing;
        EXPECT_GT(s.position.z, kViewer.z);
        EXPECT_LT(s.target.z, 0.0f) << "away from the head";
        EXPECT_GT(s.target.y, 0.0f) << "and upward";
    }
    EXPECT_EQ(fleeing, 1);
    std::vector<SonarContact> contacts;
    sonarContacts(*world, kViewer, 160.0f, contacts);
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_NEAR(contacts[0].position.z, kViewer.z - 20.0f, 0.1f);
    EXPECT_EQ(contacts[0].kind, kSonarFish);
    EXPECT_EQ(contacts[0].size, 6.0f);  // twice the blue fish's spread

    // After 3.5 s of flight the school is gone; the calm one stays, and none spawns near the hunter.
    frames(40);
    ASSERT_EQ(schools().size(), 1u);
    EXPECT_LE(schools()[0].fleeTime, 0.0f);
}

TEST_F(SeaLifeTest, TheHushSendsEverySchoolFleeingFromBelowTheViewer) {
    Leviathan& monster = leviathanState(*world);
    monster.active = true;
    monster.state = LeviathanState::Stalk;
    monster.hush = 0.4f;
    monster.head = glm::vec3(5000.0f);
    addSchool(0, kViewer + glm::vec3(10.0f, 0.0f, 0.0f));
    addSchool(4, kViewer + glm::vec3(-10.0f, -5.0f, 0.0f));
    frames(1, 1.0f / 60.0f);
    for (const FishSchool& s : schools()) {
        EXPECT_GT(s.fleeTime, 0.0f);
        EXPECT_GT(s.target.y, 0.4f);  // the threat is 30 m under the viewer
    }
}

TEST_F(SeaLifeTest, SchoolsOutOfTheirDepthOrFarFromTheViewerAreDropped) {
    struct Case {
        const char* name;
        int species;
        float depth;
        float away;  // horizontal metres from the viewer
        bool kept;
    };
    const Case cases[] = {
        {"silver fish 19 m under its range", 0, 64.0f, 10.0f, true},
        {"silver fish 21 m under its range", 0, 66.0f, 10.0f, false},
        {"0.2 m under the surface", 1, 0.2f, 10.0f, false},
        {"0.5 m under the surface", 1, 0.5f, 10.0f, true},
        {"81 m from the viewer", 1, 30.0f, 81.0f, false},
    };
    world->water.setupOpenSea(kSea, 200.0f, 0.0f, 0.0f);
    for (const Case& c : cases) {
        schools().clear();
        seaLifeState(*world).spawnTimer = 100.0f;  // no new school
        world->god.cameraEye = glm::vec3(0.0f, kSea - 30.0f, 0.0f);
        FishSchool& s = addSchool(c.species, glm::vec3(c.away, kSea - c.depth, 0.0f));
        s.heading = s.target = glm::vec3(0.0f, 0.0f, 1.0f);
        frames(1, 0.01f);
        EXPECT_EQ(schools().size(), c.kept ? 1u : 0u) << c.name;
    }
}

TEST_F(SeaLifeTest, WithNoCalmSchoolInViewTheEyeLooksTenMetresAhead) {
    const glm::vec3 eye = world->eyePosition();
    const glm::vec3 f = world->viewDirection();
    EXPECT_LT(glm::distance(nearestVisibleFish(*world), eye + 10.0f * f), 1e-4f);
    addSchool(1, eye - 20.0f * f);  // behind the eye
    EXPECT_LT(glm::distance(nearestVisibleFish(*world), eye + 10.0f * f), 1e-4f);
    addSchool(1, eye + 30.0f * f);
    addSchool(1, eye + 20.0f * f);
    addSchool(1, eye + 15.0f * f).fleeTime = 0.5f;  // fleeing: not looked at
    EXPECT_LT(glm::distance(nearestVisibleFish(*world), eye + 20.0f * f), 1e-4f);
}

TEST_F(SeaLifeTest, TheMenuSceneAndAMapWithoutWaterHaveNoFish) {
    addSchool(0, kViewer);
    world->scenario.menuScene = true;
    frames(1);
    EXPECT_TRUE(schools().empty());
    world->scenario.menuScene = false;
    addSchool(0, kViewer);
    world->water.clear();
    frames(1);
    EXPECT_TRUE(schools().empty());
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

TEST(FishDrawing, BoxesPerFishBySpecies) {
    // silver, blue, jellyfish, shark, lanternfish, squid, anglerfish, lake fish; the
    // anglerfish's parts are fourteen: body, upper head, jaw, five teeth, two eyes,
    // the lure's stalk, arm and bulb, and the tail
    const int boxes[kFishSpeciesCount] = {2, 4, 6, 8, 4, 7, 14, 2};
    for (int species = 0; species < kFishSpeciesCount; ++species) {
        FishSchool s;
        s.species = species;
        s.count = 3;
        s.seed = 777;
        s.age = 1.3f;
        std::vector<ModelInstance> out;
        appendFishBoxes(s, 1, out);
        EXPECT_EQ(int(out.size()), boxes[species]) << "species " << species;
        for (const ModelInstance& m : out) EXPECT_TRUE(m.color.a == 1.0f || m.color.a == 3.0f);
    }
    FishSchool shoal;
    shoal.count = 44;
    std::vector<ModelInstance> out;
    appendFishInstances({shoal}, glm::vec3(0.0f), out);
    EXPECT_EQ(out.size(), 88u);
}

// What glows in the dark deep: the jellyfish's bell and rim, the lanternfish's
// two rows and the anglerfish's lure, nothing else; no part is sized past its
// fish, and the jellyfish hangs in the world's axes whatever its school's heading.
TEST(FishDrawing, TheDeepsLightsGlowAndTheJellyfishHangsLevel) {
    // silver, blue, jellyfish, shark, lanternfish, squid, anglerfish, lake fish
    const int glowing[kFishSpeciesCount] = {0, 0, 2, 0, 2, 0, 1, 0};
    for (int species = 0; species < kFishSpeciesCount; ++species) {
        SCOPED_TRACE(species);
        FishSchool s;
        s.species = species;
        s.count = 1;
        s.seed = 4711;
        s.age = 9.0f;
        s.position = glm::vec3(10.0f, -50.0f, 20.0f);
        s.heading = glm::normalize(glm::vec3(0.5f, -0.4f, 0.7f));
        std::vector<ModelInstance> out;
        appendFishBoxes(s, 0, out);
        ASSERT_FALSE(out.empty());
        int glows = 0;
        const float length = fishSpecies[size_t(species)].length;
        for (const ModelInstance& m : out) {
            glows += m.color.a == 3.0f ? 1 : 0;
            // No part is wider than the largest fish (1.18 lengths) is long.
            EXPECT_LT(glm::length(glm::vec3(m.model[0])), 1.18f * length);
        }
        EXPECT_EQ(glows, glowing[species]);
        if (fishSpecies[size_t(species)].body == FishBody::Jellyfish) {
            const glm::mat4& bell = out[0].model;
            EXPECT_EQ(bell[0].y, 0.0f);
            EXPECT_EQ(bell[0].z, 0.0f);
            EXPECT_EQ(bell[1].x, 0.0f);
            EXPECT_EQ(bell[1].z, 0.0f);
        }
    }
}

TEST(FishDrawing, TheSameSchoolGivesTheSameInstancesAndItsFishDiffer) {
    FishSchool s;
    s.species = 1;
    s.count = 6;
    s.seed = 4242;
    s.age = 7.5f;
    s.position = glm::vec3(3.0f, -10.0f, 4.0f);
    s.heading = glm::normalize(glm::vec3(0.3f, 0.1f, 1.0f));
    std::vector<ModelInstance> a, b;
    appendFishInstances({s}, glm::vec3(0.0f), a);
    appendFishInstances({s}, glm::vec3(0.0f), b);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].model, b[i].model);
        EXPECT_EQ(a[i].color, b[i].color);
    }
    // Fish 0 and 1 (four boxes each): other places and other lengths.
    const float len0 = glm::length(glm::vec3(a[0].model[2])), len1 = glm::length(glm::vec3(a[4].model[2]));
    EXPECT_NE(glm::vec3(a[0].model[3]), glm::vec3(a[4].model[3]));
    EXPECT_NE(len0, len1);
    for (const float len : {len0, len1}) {  // the body box is 0.62 fish lengths long
        EXPECT_GE(len, 0.62f * 0.82f * 0.75f - 1e-4f);
        EXPECT_LE(len, 0.62f * 1.18f * 0.75f + 1e-4f);
    }
}

TEST(FishDrawing, SchoolsBeyond75MetresCostNothing) {
    FishSchool s;
    s.species = 0;
    s.count = 30;
    for (const auto& [distance, boxes] : {std::pair{74.9f, 60u}, std::pair{75.1f, 0u}}) {
        s.position = glm::vec3(0.0f, 0.0f, distance);
        std::vector<ModelInstance> out;
        appendFishInstances({s}, glm::vec3(0.0f), out);
        EXPECT_EQ(out.size(), boxes) << distance;
    }
}

namespace {

// The body and tail boxes of fish i of a school of common fish or lanternfish
// by the plain formulas: the library's sine and matrix products.
struct PlainBoxes {
    glm::mat4 body, tail;
};
PlainBoxes plainBodyAndTail(const FishSchool& s, int i) {
    const FishSpecies& sp = fishSpecies[size_t(s.species)];
    const uint32_t index = uint32_t(i), seed = uint32_t(s.seed);
    const uint32_t h = seed * 0x9e3779b1u - index * 0x255992edu;
    const float g1 = fishHash(h), g2 = fishHash(h + 0x9e3779b1u),
                g3 = fishHash(index * 0xdaa66d13u - seed * 0x61c8864fu + 0x3c6ef362u);
    const float tempo = (s.fleeTime > 0.0f ? 2.4f : 1.0f) * std::clamp(sp.speed, 0.5f, 2.0f);
    const glm::vec3 f = s.heading, r = glm::normalize(glm::vec3(f.z + 0.0001f, 0.0f, -f.x)), u = glm::cross(f, r);
    const glm::vec3 place = s.position + r * (0.12f * std::sin((g1 + 0.5f) * s.age + 6.28f * g2) + 2.0f * (g1 - 0.5f) * sp.spread) +
                            u * (0.9f * (g2 - 0.5f) * sp.spread) + f * (2.8f * (g3 - 0.5f) * sp.spread);
    const float w = std::sin((4.0f * g1 + 5.0f) * s.age * tempo + 6.28f * g3);
    const float len = (0.36f * g2 + 0.82f) * sp.length;
    const glm::mat4 frame(glm::vec4(r, 0.0f), glm::vec4(u, 0.0f), glm::vec4(f, 0.0f), glm::vec4(place, 1.0f));
    const glm::mat4 body = glm::rotate(frame, 0.1f * w, glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::mat4 tail = glm::rotate(glm::translate(body, glm::vec3(0.0f, 0.0f, -0.3f * len)), 0.7f * w, glm::vec3(0.0f, 1.0f, 0.0f));
    return {glm::scale(body, len * glm::vec3(0.2f, 0.34f, 0.62f)),
            glm::scale(glm::translate(tail, len * glm::vec3(0.0f, 0.0f, -0.15f)), len * glm::vec3(0.04f, 0.34f, 0.26f))};
}

void expectNearBox(const glm::mat4& drawn, const glm::mat4& plain, const std::string& what) {
    for (int c = 0; c < 4; ++c)
        for (int e = 0; e < 4; ++e)
            EXPECT_NEAR(drawn[c][e], plain[c][e], 2e-5f) << what << " column " << c << " row " << e;
}

}  // namespace

TEST(FishDrawing, BodyAndTailFollowTheSchoolsFrame) {
    // The fill's own shortcuts against the plain formulas: the first fish of a
    // blue school heading up and to the side, its body box and its tail box.
    FishSchool s;
    s.species = 1;
    s.count = 1;
    s.seed = 31337;
    s.age = 123.4f;
    s.position = glm::vec3(5.0f, -20.0f, -7.0f);
    s.heading = glm::normalize(glm::vec3(0.6f, 0.2f, -0.7f));
    std::vector<ModelInstance> out;
    appendFishBoxes(s, 0, out);
    ASSERT_EQ(out.size(), 4u);
    const PlainBoxes plain = plainBodyAndTail(s, 0);
    expectNearBox(out[0].model, plain.body, "body");
    expectNearBox(out[3].model, plain.tail, "tail");
}

TEST(FishDrawing, EveryFishOfASchoolFollowsThePlainFormulas) {
    // The fill works out eight fish at a time and steps each fish's hash inputs
    // from the row's first: every fish of schools of several rows (the last one
    // short), drawn with its school and alone, against the plain formulas.
    struct Case {
        int species, count, seed;
        float age, fleeTime;
        int boxes, tailBox;  // boxes per fish, and which one is the tail
    };
    const Case cases[] = {
        {0, 44, 1037, 3.0f, 0.0f, 2, 1},     // silver shoal: body and tail only
        {1, 9, 99991, 123.4f, 0.0f, 4, 3},   // blue fish: belly and fin before the tail
        {1, 9, 5, 40.0f, 2.0f, 4, 3},        // fleeing: the wiggle runs 2.4 times faster
        {4, 19, 70000, 3600.5f, 0.0f, 4, 1}, // lanternfish an hour old, glowing rows after the tail
    };
    for (const Case& c : cases) {
        FishSchool s;
        s.species = c.species;
        s.count = c.count;
        s.seed = c.seed;
        s.age = c.age;
        s.fleeTime = c.fleeTime;
        s.position = glm::vec3(-4.0f, -30.0f, 12.0f);
        s.heading = glm::normalize(glm::vec3(-0.3f, -0.4f, 0.8f));
        std::vector<ModelInstance> school;
        appendFishInstances({s}, glm::vec3(0.0f), school);
        ASSERT_EQ(int(school.size()), c.count * c.boxes) << "species " << c.species;
        for (int i = 0; i < c.count; ++i) {
            const std::string what = "species " + std::to_string(c.species) + " fish " + std::to_string(i);
            const ModelInstance* fish = &school[size_t(i * c.boxes)];
            const PlainBoxes plain = plainBodyAndTail(s, i);
            expectNearBox(fish[0].model, plain.body, what + " body");
            expectNearBox(fish[c.tailBox].model, plain.tail, what + " tail");
            std::vector<ModelInstance> alone;
            appendFishBoxes(s, i, alone);
            ASSERT_EQ(int(alone.size()), c.boxes) << what;
            for (int b = 0; b < c.boxes; ++b) {
                EXPECT_EQ(alone[size_t(b)].model, fish[b].model) << what << " box " << b;
                EXPECT_EQ(alone[size_t(b)].color, fish[b].color) << what << " box " << b;
            }
        }
    }
}
