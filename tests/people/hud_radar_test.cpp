// The HUD's record of the held weapon and the radar's blips: the reload bar as a
// rule, what kind each person shows as, and where the range ends.
#include <cmath>
#include <vector>

#include "people_test_support.h"
#include "weapons/WeaponTable.h"
#include "world/WorldRules.h"

namespace {

using HudWorld = PeopleWorld;

// Checks what the HUD is told, not what it draws: the reload share as a plain function, the weapon
// record, and the list of radar blips. The world tests set fields on the player, the weapons or
// spawned people, then have the world fill a record or list and read it. Blips come in the order
// of the people with the vehicle last, and the checks by index rely on that order.
TEST(ReloadProgress, IsTheShareOfTheReloadOrMinusOneWhenIdle) {
    struct Case {
        bool reloading;
        float time, table, expected;
    } cases[] = {
        {true, 1.0f, 2.0f, 0.5f}, {true, 0.0f, 2.0f, 0.0f}, {true, 2.0f, 2.0f, 1.0f},
        {false, 1.0f, 2.0f, -1.0f}, {true, 0.3f, 0.0f, 1.0f},  // a reload of no time never divides by zero
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(reloadProgress(c.reloading, c.time, c.table), c.expected) << c.time;
}

TEST_F(HudWorld, TheWeaponRecordReadsThePlayersWeaponAndTheTable) {
    world->weapons.weaponId = 1;  // shotgun
    world->weapons.magazine[1] = 3;
    world->weapons.reserve[1] = 20;
    world->weapons.reloading = true;
    world->weapons.reloadTime = 0.25f;
    WeaponHud hud;
    world->weaponHudInfo(hud);
    // Capacity and reload time are compared with the table's own row, so retuning the shotgun does
    // not break the test.
    const WeaponStats* row = findWeaponRow(1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(hud.weaponId, 1);
    EXPECT_EQ(hud.magazine, 3);
    EXPECT_EQ(hud.capacity, row->mag_size);
    EXPECT_EQ(hud.reserve, 20);
    EXPECT_FLOAT_EQ(hud.reloadProgress, 0.25f / row->reload_time);
    EXPECT_FALSE(hud.noAmmoCounter);
    // The same record is filled again for each tool, after the shotgun showed the flag false, so
    // the flag must be rewritten on every call.
    for (int tool : {21, 26, 27, 28}) {
        world->weapons.weaponId = tool;
        world->weaponHudInfo(hud);
        EXPECT_TRUE(hud.noAmmoCounter) << tool;
    }
}

TEST_F(HudWorld, EachPersonShowsAsItsKind) {
    const glm::vec3 o = world->playerPosition();
    struct Case {
        const char* what;
        int expected;
    };
    std::vector<std::pair<Person*, Case>> people;
    // The role is cleared after spawning so that only what each line then sets decides the kind.
    // The returned pointer allows that change after the person is already listed.
    auto add = [&](float x, Case c) {
        Person& p = spawnAt(o + glm::vec3(x, 0.0f, 6.0f), KindCivilian);
        p.role = 0;
        people.push_back({&p, c});
        return &p;
    };
    Person* freed = add(-6.0f, {"freed hostage", RadarAlly});
    freed->role = 5;
    freed->freed = true;
    Person* tied = add(-4.0f, {"tied hostage", RadarOther});
    tied->role = 5;
    tied->tied = true;
    add(-2.0f, {"armed civilian", RadarHostile})->isArmed = true;
    add(0.0f, {"juggernaut", RadarBoss})->isJuggernaut = true;
    add(2.0f, {"squad member", RadarAlly})->isSquad = true;
    add(4.0f, {"police officer", RadarHostile})->isPolice = true;
    add(6.0f, {"civilian", RadarOther});
    // Left out of the expected list on purpose: the size check below fails if a corpse gets a
    // blip.
    spawnAt(o + glm::vec3(8.0f, 0.0f, 6.0f), KindCivilian).dead = true;

    std::vector<RadarBlip> blips;
    world->radarBlips(blips, 100.0f);
    // The dead leave no blip; the flat map's jeep follows the people.
    ASSERT_EQ(blips.size(), people.size() + 1);
    for (size_t i = 0; i < people.size(); ++i) EXPECT_EQ(blips[i].kind, people[i].second.expected) << people[i].second.what;
    EXPECT_EQ(blips.back().kind, RadarVehicle);

    // The list still holds the earlier blips, so an empty result shows that it is cleared even
    // when the player is dead.
    world->player.dead = true;
    world->radarBlips(blips, 100.0f);
    EXPECT_TRUE(blips.empty());
}

TEST_F(HudWorld, ABlipExactlyAtTheRangeCountsAndHeightDoesNot) {
    const glm::vec3 o = world->playerPosition();
    Person& p = spawnAt(o + glm::vec3(3.0f, 0.0f, 4.0f));
    // Offsets of 3 and 4 make a flat distance of 5; were the 40 m of height counted, it would be
    // about 40.3.
    p.position = o + glm::vec3(3.0f, 40.0f, 4.0f);  // far above
    std::vector<RadarBlip> blips;
    world->radarBlips(blips, 1000.0f);
    ASSERT_EQ(blips.size(), 2u);  // the person, then the flat map's jeep 12.6 m away
    EXPECT_EQ(blips[1].kind, RadarVehicle);
    EXPECT_FLOAT_EQ(blips[0].height, 40.0f);
    // The range is rebuilt from the blip's own floats rather than written as 5, so the comparison
    // at the edge is exact.
    const float flat = std::sqrt(blips[0].side * blips[0].side + blips[0].ahead * blips[0].ahead);
    EXPECT_NEAR(flat, 5.0f, 1e-4f);
    world->radarBlips(blips, flat);
    EXPECT_EQ(blips.size(), 1u);
    // nextafter gives the largest float below the distance, the smallest step that must shut the
    // person out.
    world->radarBlips(blips, std::nextafter(flat, 0.0f));
    EXPECT_TRUE(blips.empty());
}

}  // namespace
