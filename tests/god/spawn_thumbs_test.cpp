// The spawn thumbnails' photograph list: the "THUMBS_ONLY" filter and the
// cameras the framings point at fixed subjects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "god/SpawnThumbs.h"

namespace {

// Checks the photograph list in two stages: which shots are chosen, then where the camera goes for
// one. The first tests read the full list and its filtered form, joining names with commas so that
// one string comparison covers both membership and order. The last test feeds hand-made shots and
// subjects to shotCamera and works out the expected eye and target independently. It changes its
// subjects and shots as it goes, so its checks depend on their order.
std::string names(const std::vector<Shot>& list) {
    std::string all;
    for (const Shot& s : list) all += (all.empty() ? "" : ",") + s.name;
    return all;
}

// A missing name fails the test without stopping it, so the caller still needs a valid reference:
// the static default shot outlives the call.
const Shot& shotNamed(const std::vector<Shot>& list, const std::string& name) {
    for (const Shot& s : list)
        if (s.name == name) return s;
    static const Shot none;
    ADD_FAILURE() << name;
    return none;
}

void expectNear(const glm::vec3& got, const glm::vec3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

}  // namespace

TEST(SpawnThumbs, TheListPhotographsEverySubjectOnce) {
    const std::vector<Shot> all = shots();
    ASSERT_EQ(all.size(), 61u);
    EXPECT_EQ(all.front().name, "human");
    EXPECT_EQ(all.back().name, "map_village");
    std::vector<std::string> seen;
    for (const Shot& s : all) {
        EXPECT_EQ(std::count(seen.begin(), seen.end(), s.name), 0) << s.name;
        seen.push_back(s.name);
        // The equality binds both ways: a listed subject with another framing fails, and so does
        // an unlisted one with framing 7.
        EXPECT_EQ(s.framing == 7, s.name.rfind("map_", 0) == 0 || s.name == "meteors" || s.name == "quake" ||
                                      s.name == "race")
            << s.name;
    }
    EXPECT_EQ(shotNamed(all, "quake").mapKind, 5);
    EXPECT_EQ(shotNamed(all, "race").mapKind, 19);
    EXPECT_FLOAT_EQ(shotNamed(all, "rabbit").height, 0.28f);
    EXPECT_FLOAT_EQ(shotNamed(all, "map_desert").wait, 3.0f);
    EXPECT_FALSE(shotNamed(all, "map_metro").spawn);
}

TEST(SpawnThumbs, OnlyWholeNamesBetweenCommasAreKeptInListOrder) {
    struct Case {
        const char* only;
        const char* kept;
    };
    // "car" keeps nothing although car_jeep exists, so a prefix is no match, and a repeated name
    // keeps its shot once.
    const Case cases[] = {
        {"map_desert,wolf", "wolf,map_desert"},
        {"human,car_jeep", "human,car_jeep"},
        {"car", ""},
        {"", ""},
        {"nada,tampoco", ""},
        {",,human,,", "human"},
        {"human,human", "human"},
        {"%s%n,../../etc", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(names(filteredShots(c.only)), c.kept) << c.only;
    // Null means no filter and gives the full list, unlike the empty string above, which keeps
    // nothing.
    EXPECT_EQ(filteredShots(nullptr).size(), 61u);
    const std::string longValue(100000, 'x');
    EXPECT_TRUE(filteredShots(longValue.c_str()).empty());
}

TEST(SpawnThumbs, FramingsPointTheCameraAtTheirSubject) {
    const glm::vec3 dir = glm::normalize(glm::vec3(-0.75f, 0.0f, 0.8f));
    ShotSubjects at;
    at.playerPosition = glm::vec3(3.0f, 1.0f, -2.0f);
    at.viewDirection = glm::normalize(glm::vec3(0.6f, -0.2f, 0.77f));

    // Framing 0: the spawn point.
    Shot car;
    car.framing = 0;
    car.distance = 6.0f;
    car.height = 2.0f;
    ShotCamera c = shotCamera(car, at);
    expectNear(c.target, glm::vec3(0.0f, 0.7f, 4.0f), "spawn point target");
    expectNear(c.eye, glm::vec3(0.0f, 0.7f, 4.0f) + 6.0f * dir + glm::vec3(0.0f, 1.2f, 0.0f), "spawn point eye");

    // Framing 1 without a person falls back to framing 0; with one it looks from
    // ahead of the person and a little to its side.
    Shot person = car;
    person.framing = 1;
    person.distance = 2.6f;
    person.height = 0.35f;
    // Both shots now differ only in framing, so equal eyes can only come from the fallback.
    car.distance = 2.6f;
    car.height = 0.35f;
    expectNear(shotCamera(person, at).eye, shotCamera(car, at).eye, "no person");
    at.person = true;
    at.personBody = glm::vec3(0.2f, 0.9f, 4.1f);
    at.personHeading = 0.5f;
    c = shotCamera(person, at);
    const float a = 0.5f;
    expectNear(c.target, glm::vec3(0.2f, 1.0f, 4.1f), "person target");
    // The side vector is at right angles to the heading, and its length 1.04 is 0.4 of the
    // distance 2.6.
    expectNear(c.eye,
               c.target + 2.6f * glm::vec3(std::sin(a), 0.0f, std::cos(a)) +
                   1.04f * glm::vec3(-std::cos(a), 0.0f, std::sin(a)) + glm::vec3(0.0f, 0.35f, 0.0f),
               "person eye");

    // Framing 7, the high look (distance 0) and the look from behind (distance above 0).
    Shot map;
    map.framing = 7;
    c = shotCamera(map, at);
    // The high look uses only the level part of the view; the 0.0001 keeps normalize off a zero
    // vector when the view is vertical.
    const glm::vec3 u = glm::normalize(glm::vec3(at.viewDirection.x, 0.0f, at.viewDirection.z + 0.0001f));
    expectNear(c.eye, at.playerPosition + glm::vec3(0.0f, 16.0f, 0.0f) - 20.0f * u, "high look eye");
    expectNear(c.target, at.playerPosition + 10.0f * u, "high look target");
    map.distance = 8.0f;
    map.height = 3.0f;
    c = shotCamera(map, at);
    const glm::vec3 v = at.viewDirection;
    expectNear(c.target, at.playerPosition + glm::vec3(0.0f, 1.0f, 0.0f), "behind target");
    // Here the view keeps its tilt: v.y is about -0.2, so stepping back 8 lifts the eye by 1.6, to
    // about 6.6 with the target at 2 and the height of 3.
    expectNear(c.eye, c.target - 8.0f * v + 2.8f * glm::vec3(-v.z, 0.0f, v.x) + glm::vec3(0.0f, 3.0f, 0.0f),
               "behind eye");
}
