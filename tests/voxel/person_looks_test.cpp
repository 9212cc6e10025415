// Person looks: the number and order of generator draws of each maker (part of the
// contract: one more draw changes every later person of a run), determinism, the
// zombie variants and the roles' weapons.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "voxel/PersonLook.h"
#include "voxel/Random.h"

namespace {

// How many generator steps lie between two states (-1 when not within 64).
int stepsBetween(uint64_t from, uint64_t to) {
    // The states are compared before stepping, so equal states give 0. The first state is a
    // by-value copy, so counting never advances the caller's generator.
    for (int n = 0; n <= 64; ++n) {
        if (from == to) return n;
        rngStep(from);
    }
    // No maker in the table has -1 draws, so a state that can't be reached within 64 steps fails
    // the comparison.
    return -1;
}

// Colours are compared exactly, because a replay from the same state must repeat every bit. A
// field added to PersonLook has to be added here too, or the repeat test won't notice it.
bool sameLook(const PersonLook& a, const PersonLook& b) {
    return a.skin == b.skin && a.shirt == b.shirt && a.trousers == b.trousers && a.hair == b.hair &&
           a.shoes == b.shoes && a.eyes == b.eyes && a.gearColor == b.gearColor && a.zombie == b.zombie &&
           a.armed == b.armed && a.zombieType == b.zombieType && a.kind == b.kind && a.weapon == b.weapon &&
           a.seed == b.seed && a.headwear == b.headwear && a.facePaint == b.facePaint && a.garment == b.garment &&
           a.shirtPattern == b.shirtPattern && a.trousersPattern == b.trousersPattern && a.vest == b.vest &&
           a.gloves == b.gloves && a.footwear == b.footwear && a.bloodOnClothes == b.bloodOnClothes &&
           a.gloveColor == b.gloveColor;
}

bool isOneOf(const glm::vec3& c, std::initializer_list<glm::vec3> table) {
    // The small tolerance absorbs the rounding left when a caller divides a darkening factor back
    // out of a colour.
    for (const glm::vec3& t : table)
        if (std::fabs(c.x - t.x) < 1e-5f && std::fabs(c.y - t.y) < 1e-5f && std::fabs(c.z - t.z) < 1e-5f) return true;
    return false;
}

struct Maker {
    const char* name;
    std::function<PersonLook()> make;
    // The exact number of generator steps one call takes, whatever values are drawn.
    int draws;
};

const std::vector<Maker>& makers() {
    // The lambdas delay each call until the test has set the generator state. Kind 1 takes 15
    // draws, the civilian's 7 plus the 8 of a direct soldierLook call, while the unknown kind 9
    // takes a civilian's 7.
    static const std::vector<Maker> list = {
        {"civilian", [] { return randomPersonLook(false); }, 7},
        {"plain zombie", [] { return randomPersonLook(true); }, 5},
        {"soldier", [] { return soldierLook(); }, 8},
        {"zombie 0", [] { return zombieLook(0); }, 5},
        {"runner", [] { return zombieLook(1); }, 5},
        {"bloater", [] { return zombieLook(2); }, 5},
        {"pale", [] { return zombieLook(3); }, 5},
        {"toxic", [] { return zombieLook(4); }, 5},
        {"zombie 7", [] { return zombieLook(7); }, 5},
        {"kind 0", [] { return personLookForKind(0); }, 7},
        {"kind 1 soldier", [] { return personLookForKind(1); }, 15},
        {"kind 2 terrorist", [] { return personLookForKind(2); }, 10},
        {"kind 3 gang member", [] { return personLookForKind(3); }, 12},
        {"kind 4 junkie", [] { return personLookForKind(4); }, 10},
        {"kind 5 hostage", [] { return personLookForKind(5); }, 7},
        {"kind 6 swat", [] { return personLookForKind(6); }, 8},
        {"kind 9", [] { return personLookForKind(9); }, 7},
    };
    return list;
}

} // namespace

TEST(PersonLooks, EachMakerTakesItsFixedNumberOfDrawsAndRepeatsFromTheSameState) {
    for (const Maker& m : makers()) {
        SCOPED_TRACE(m.name);
        // Several start states give different drawn values, so a draw that happens only on some
        // outcomes shows up as a wrong count.
        for (const uint64_t start : {0xC0FFEEull, 0x123456789ull, 0xDEADBEEFCAFEull}) {
            rng() = start;
            const PersonLook a = m.make();
            EXPECT_EQ(stepsBetween(start, rng()), m.draws);
            // The first call moved the shared generator on, so it must be rewound before the
            // second call can repeat it.
            rng() = start;
            const PersonLook b = m.make();
            EXPECT_TRUE(sameLook(a, b));
        }
    }
}

TEST(PersonLooks, CivilianDrawsSeedThenColoursInOrder) {
    const uint64_t start = 0x9E3779B97F4A7C15ull;
    uint64_t s = start;
    // This runs the generator on a private copy of the state and keeps 32 bits after dropping the
    // low 16, which predicts what the maker will draw.
    auto next = [&s] { return uint32_t(rngStep(s) >> 16); };
    const uint32_t seed = next();
    // Declarators are initialised from left to right, so their order here is the draw order under
    // test. Reordering them would give each colour another one's index.
    const uint32_t skin = next() % 5, shirt = next() % 8, trousers = next() % 5, hair = next() % 5,
                   shoes = next() % 3, eyes = next() % 4;
    rng() = start;
    const PersonLook look = randomPersonLook(false);
    EXPECT_EQ(look.seed, seed);
    const glm::vec3 skins[5] = {{0.96f, 0.8f, 0.66f}, {0.87f, 0.66f, 0.5f}, {0.72f, 0.52f, 0.38f},
                                {0.52f, 0.36f, 0.26f}, {0.36f, 0.25f, 0.18f}};
    const glm::vec3 shoeTable[3] = {{0.25f, 0.25f, 0.27f}, {0.35f, 0.22f, 0.12f}, {0.85f, 0.85f, 0.85f}};
    const glm::vec3 eyeTable[4] = {{0.1f, 0.07f, 0.05f}, {0.22f, 0.13f, 0.07f}, {0.2f, 0.3f, 0.42f}, {0.18f, 0.3f, 0.18f}};
    EXPECT_EQ(look.skin, skins[skin]);
    EXPECT_EQ(look.shoes, shoeTable[shoes]);
    EXPECT_EQ(look.eyes, eyeTable[eyes]);
    const glm::vec3 trouserTable[5] = {{0.23f, 0.22f, 0.6f}, {0.15f, 0.15f, 0.18f}, {0.4f, 0.28f, 0.18f},
                                       {0.62f, 0.56f, 0.4f}, {0.3f, 0.35f, 0.3f}};
    const glm::vec3 hairTable[5] = {{0.28f, 0.18f, 0.1f}, {0.08f, 0.07f, 0.07f}, {0.85f, 0.7f, 0.35f},
                                    {0.6f, 0.25f, 0.1f}, {0.55f, 0.55f, 0.55f}};
    EXPECT_EQ(look.trousers, trouserTable[trousers]);
    EXPECT_EQ(look.hair, hairTable[hair]);
    // Only shirt index 3 is checked, but in both directions: index 3 must give this off-white and
    // no other index may.
    EXPECT_EQ(shirt == 3, look.shirt == glm::vec3(0.92f, 0.92f, 0.9f));
    // Defaults the makers leave alone.
    EXPECT_EQ(look.headwear, -1);
    EXPECT_EQ(look.garment, -1);
    EXPECT_EQ(look.weapon, -1);
    EXPECT_FALSE(look.armed);
    EXPECT_EQ(look.gearColor, glm::vec3(0.0f));
    EXPECT_EQ(look.gloveColor, glm::vec3(0.1f));
}

TEST(PersonLooks, ZombiesDarkenTheirClothesButNotHairOrShoes) {
    rng() = 77;
    for (int i = 0; i < 50; ++i) {
        const PersonLook z = randomPersonLook(true);
        EXPECT_TRUE(z.zombie);
        EXPECT_EQ(z.skin, glm::vec3(0.42f, 0.6f, 0.38f));
        EXPECT_EQ(z.eyes, glm::vec3(0.8f, 0.1f, 0.1f));
        // Dividing by 0.6 undoes the darkening, so 0.62 stored as 0.372 matches the table again.
        // Hair and shoes below are compared undivided, which proves they were not darkened.
        EXPECT_TRUE(isOneOf(z.shirt / 0.6f, {{0.62f, 0.66f, 0.72f}, {0.75f, 0.12f, 0.12f}, {0.2f, 0.55f, 0.22f},
                                             {0.92f, 0.92f, 0.9f}, {0.12f, 0.12f, 0.14f}, {0.9f, 0.75f, 0.15f},
                                             {0.45f, 0.25f, 0.6f}, {0.95f, 0.5f, 0.15f}}));
        EXPECT_TRUE(isOneOf(z.hair, {{0.28f, 0.18f, 0.1f}, {0.08f, 0.07f, 0.07f}, {0.85f, 0.7f, 0.35f},
                                     {0.6f, 0.25f, 0.1f}, {0.55f, 0.55f, 0.55f}}));
        EXPECT_TRUE(isOneOf(z.shoes, {{0.25f, 0.25f, 0.27f}, {0.35f, 0.22f, 0.12f}, {0.85f, 0.85f, 0.85f}}));
    }
}

TEST(PersonLooks, ZombieVariantsOverrideTheirColours) {
    rng() = 5;
    // This has to be a copy, because rng() itself moves on with each maker. Rewinding to it gives
    // all the variants the same random colours, so any difference from the plain zombie is an
    // override.
    const uint64_t start = rng();
    const PersonLook plain = randomPersonLook(true);
    rng() = start;
    const PersonLook bloater = zombieLook(2);
    EXPECT_EQ(bloater.zombieType, 2);
    EXPECT_EQ(bloater.shirt, plain.shirt) << "keeps the darkened random shirt";
    EXPECT_EQ(bloater.trousers, glm::vec3(0.22f, 0.2f, 0.16f));
    EXPECT_EQ(bloater.skin, glm::vec3(0.42f, 0.58f, 0.26f));
    rng() = start;
    const PersonLook pale = zombieLook(3);
    EXPECT_EQ(pale.shirt, glm::vec3(0.75f, 0.72f, 0.68f));
    EXPECT_EQ(pale.eyes, glm::vec3(0.05f));
    rng() = start;
    // Type 9 has no override: its number is stored, but the colours remain the plain zombie's.
    const PersonLook odd = zombieLook(9);
    EXPECT_EQ(odd.zombieType, 9);
    EXPECT_EQ(odd.skin, plain.skin);
    EXPECT_EQ(odd.shirt, plain.shirt);
}

TEST(PersonLooks, RolesArmThemselvesAsTheirRulesSay) {
    // A fixed start makes the sampled weapons and the junkie share below the same on every run.
    rng() = 0xC0FFEE;
    std::set<int> gangWeapons;
    int junkiesArmed = 0;
    const int n = 600;
    for (int i = 0; i < n; ++i) {
        const PersonLook gang = personLookForKind(KindGangMember);
        EXPECT_TRUE(gang.armed);
        EXPECT_GE(gang.weapon, 0);
        EXPECT_LE(gang.weapon, 2);
        gangWeapons.insert(gang.weapon);

        const PersonLook junkie = personLookForKind(KindJunkie);
        // A junkie is armed exactly when holding weapon 0; otherwise the weapon stays at the
        // default -1.
        EXPECT_EQ(junkie.armed, junkie.weapon == 0);
        if (!junkie.armed) { EXPECT_EQ(junkie.weapon, -1); }
        junkiesArmed += junkie.armed;

        const PersonLook terrorist = personLookForKind(KindTerrorist);
        EXPECT_TRUE(terrorist.weapon == 1 || terrorist.weapon == 2);
        EXPECT_EQ(terrorist.trousers, terrorist.shirt * 0.9f);

        const PersonLook swat = personLookForKind(KindSwat);
        EXPECT_TRUE(swat.armed);
        EXPECT_TRUE(swat.weapon == 1 || swat.weapon == 2);
    }
    EXPECT_EQ(gangWeapons.size(), 3u);
    // Of 600 junkies, 84 to 156 may be armed. The standard deviation is about 0.016, so the margin
    // of 0.06 is wide but still tells 0.2 from 0.1 or 0.3.
    EXPECT_NEAR(double(junkiesArmed) / n, 0.2, 0.06);

    const PersonLook soldier = personLookForKind(KindSoldier);
    EXPECT_EQ(soldier.kind, KindSoldier);
    EXPECT_TRUE(soldier.armed);
    EXPECT_EQ(soldier.weapon, -1) << "the person builder chooses the soldier's gun";
    EXPECT_EQ(soldier.trousers, soldier.shirt * 0.85f);

    const PersonLook hostage = personLookForKind(KindHostage);
    EXPECT_FALSE(hostage.armed);
    EXPECT_EQ(hostage.gearColor, glm::vec3(0.62f, 0.62f, 0.64f));
    EXPECT_EQ(personLookForKind(0).kind, 0);
    // An unknown kind is stored as given, not reset to 0.
    EXPECT_EQ(personLookForKind(9).kind, 9);
}

TEST(PersonLooks, SeedsDifferBetweenPeople) {
    rng() = 0xC0FFEE;
    std::set<uint32_t> seeds;
    // Even i makes a zombie and odd i a civilian, so the seeds come from both makers, which use 5
    // and 7 draws.
    for (int i = 0; i < 200; ++i) seeds.insert(randomPersonLook(i % 2 == 0).seed);
    // At least 196 distinct seeds are needed, so up to four repeats among 200 are tolerated.
    EXPECT_GT(seeds.size(), 195u);
}
