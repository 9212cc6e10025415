// Spawning people: random places away from the player (bounded on a tiny map),
// rooms on indoor maps, the ground under a given point (hills lift, air stays),
// the collision serials, the spawn outfit with its clamped values, and the
// special figures: juggernaut, patient, shield bearer, SWAT team and battle sides.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/settings.h"
#include "people_test_support.h"

using Spawning = PeopleWorld;

TEST_F(Spawning, RandomPlacesAreAtLeastSixMetresFromThePlayer) {
    const glm::vec3 player = world->playerPosition();
    for (int i = 0; i < 25; ++i) {
        // No point is given, so the spawner has to draw a place itself.
        Person* p = world->spawnPerson(false, std::nullopt, false, 0, -1);
        ASSERT_NE(p, nullptr);
        // The distance is measured on the ground plane only, so a difference in height cannot make
        // a close spawn pass.
        EXPECT_GE(glm::length(glm::vec2(p->position.x - player.x, p->position.z - player.z)), 6.0f);
        EXPECT_LE(std::fabs(p->position.x), world->scenario.halfMapSize - 4.0f);
        EXPECT_NEAR(p->position.y, world->terrain.heightAt(p->position.x, p->position.z) + 0.02f, 1e-4f);
    }
}

TEST_F(Spawning, ATinyMapStillGetsItsPeopleWithoutHanging) {
    world->scenario.halfMapSize = 4.5f;  // every draw lies within 0.5 m of the centre
    // The player stands inside the tiny spawn area, so no draw can be 6 m away. The search
    // therefore has to stop trying at some point and accept a nearer place, instead of looping for
    // ever.
    world->placePlayerLookingAt(glm::vec3(0.0f, 0.0f, 0.2f), glm::vec3(0.0f, 0.0f, 5.0f));
    Person* p = world->spawnPerson(false, std::nullopt, false, 0, -1);
    ASSERT_NE(p, nullptr);
    EXPECT_LE(std::fabs(p->position.x), 0.5f);
    EXPECT_LE(std::fabs(p->position.z), 0.5f);
}

TEST_F(Spawning, SerialsAreTheCollisionGroupsAndOnlyGrow) {
    // The counter is read rather than assumed to be zero, because set-up may already have spawned
    // people.
    const int first = world->people.personSerial;
    Person& a = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f));
    Person* b = world->spawnPatient(glm::vec3(2.0f, 1.0f, 4.0f));
    EXPECT_EQ(a.collisionGroup, first);
    EXPECT_EQ(b->collisionGroup, first + 1);
    EXPECT_EQ(world->people.personSerial, first + 2);
    // A reset empties the list but leaves the counter running, so a person of the next level does
    // not reuse a collision group from this one.
    world->resetLevel();
    EXPECT_TRUE(world->people.list.empty());
    EXPECT_EQ(world->people.personSerial, first + 2);
}

TEST_F(Spawning, GivenPointsFindTheGroundOnOpenMaps) {
    // The flat map's floor is at 0: a point below it rises, a point in the air stays there.
    Person& low = spawnAt(glm::vec3(0.0f, -3.0f, 4.0f));
    EXPECT_NEAR(low.position.y, world->terrain.heightAt(0.0f, 4.0f) + 0.02f, 1e-5f);
    Person& high = spawnAt(glm::vec3(2.0f, 7.0f, 4.0f));
    // The given height of 7 is kept and gets the same 0.02 m lift as a spawn on the ground.
    EXPECT_NEAR(high.position.y, 7.02f, 1e-5f);
}

TEST_F(Spawning, TheMenuSceneSpawnsZombiesAndCivilians) {
    world->loadMenuScene();
    // The scene's own crowd comes after the people of its map.
    const std::vector<PersonPtr>& list = world->people.list;
    // Must be an ASSERT: with fewer than 12 people, the unsigned size() - 12 below would wrap
    // round to a huge index.
    ASSERT_GE(list.size(), 12u);
    int zombies = 0, civilians = 0;
    for (size_t i = list.size() - 12; i < list.size(); ++i) (list[i]->isZombie ? zombies : civilians) += 1;
    EXPECT_EQ(zombies, 9);
    EXPECT_EQ(civilians, 3);
    // Recording is switched on first, so that the zero below comes from the menu scene and not
    // from a disabled switch.
    world->feedback.recordStats = true;
    world->addStat("bajas", "BAJA");
    EXPECT_EQ(world->feedback.stats.get("bajas"), 0.0) << "the menu scene records nothing";
    EXPECT_TRUE(world->feedback.hudMessages.empty());
}

TEST_F(Spawning, SpecialFigures) {
    // Set-up may already have left messages, so the juggernaut's notice is checked as one more
    // than this count.
    const size_t notes = world->feedback.hudMessages.size();
    Person* jug = world->spawnJuggernaut(glm::vec3(0.0f, 0.0f, 6.0f));
    ASSERT_NE(jug, nullptr);
    EXPECT_TRUE(jug->isJuggernaut);
    EXPECT_FLOAT_EQ(jug->armor, 250.0f);
    EXPECT_FLOAT_EQ(jug->armorMax, 250.0f);
    EXPECT_FLOAT_EQ(jug->blood, 9.0f);
    EXPECT_FLOAT_EQ(jug->bloodMax, 9.0f);
    // The fraction is taken against 5, not against his own bloodMax: 9 / 5 = 1.8. Code that reads
    // it cannot assume that 1 is the upper limit.
    EXPECT_FLOAT_EQ(jug->bloodFraction, 1.8f);
    EXPECT_EQ(jug->weaponId, 2);
    ASSERT_NE(jug->weaponBody, nullptr);
    ASSERT_EQ(world->feedback.hudMessages.size(), notes + 1) << "shown whatever the announcer says";
    EXPECT_EQ(world->feedback.hudMessages.back().colour, glm::vec3(1.0f, 0.3f, 0.2f));
    EXPECT_FLOAT_EQ(world->feedback.hudMessages.back().scale, 1.2f);

    Person* patient = world->spawnPatient(glm::vec3(3.0f, 2.5f, 6.0f));
    ASSERT_NE(patient, nullptr);
    EXPECT_TRUE(patient->isZombie);
    EXPECT_EQ(patient->zombieType, 0);
    // The ground is looked for from 1 m above the given point, here from 2.5 + 1 = 3.5, so the
    // expected height depends on what lies below that.
    EXPECT_NEAR(patient->position.y, world->terrain.groundBelow(glm::vec3(3.0f, 3.5f, 6.0f)) + 0.02f, 1e-5f);
    EXPECT_EQ(patient->weaponBody, nullptr);

    Person* shielder = world->spawnShielder(glm::vec3(-3.0f, 0.0f, 6.0f));
    ASSERT_NE(shielder, nullptr);
    EXPECT_EQ(shielder->weaponId, 0);
    ASSERT_NE(shielder->shieldBody, nullptr);
    const VoxelObject& shield = *shielder->shieldBody;
    EXPECT_FALSE(shield.destructible);
    // A kinematic body is moved by code and is not pushed by forces or hits, which suits a shield
    // that has to follow its bearer.
    EXPECT_EQ(world->physics.motionType(shield.body), Motion::Kinematic);
    EXPECT_EQ(shield.holder, shielder);
    const VoxelModel& m = shield.model;
    // At 0.04 m a voxel this makes a plate 0.64 m wide, 1.12 m high and two layers thick: z = 0 is
    // the front, z = 1 carries the handle.
    ASSERT_EQ(glm::ivec3(m.nx, m.ny, m.nz), glm::ivec3(16, 28, 2));
    EXPECT_FLOAT_EQ(m.voxelSize, 0.04f);
    // Voxels are stored with x running fastest, then y, then z. The cell (7, 7, 1) is at 7 + 16 *
    // (7 + 28 * 1) = 567.
    auto solid = [&](int x, int y, int z) { return m.voxels[size_t(x + m.nx * (y + m.ny * z))].material != 0; };
    auto colour = [&](int x, int y, int z) {
        const Voxel& v = m.voxels[size_t(x + m.nx * (y + m.ny * z))];
        return glm::ivec3(v.r, v.g, v.b);
    };
    // The corners are cut away, while the cell right beside one is solid, so the rounding is a
    // single voxel here.
    EXPECT_FALSE(solid(0, 0, 0));
    EXPECT_FALSE(solid(15, 27, 0));
    EXPECT_TRUE(solid(1, 0, 0));
    EXPECT_EQ(colour(5, 20, 0), glm::ivec3(51, 66, 81)) << "the viewing window lies in the front layer";
    EXPECT_EQ(colour(0, 10, 0), glm::ivec3(229, 229, 229)) << "the white band";
    int handle = 0;
    // Counts the whole back layer, so a stray voxel anywhere in it would show: 14 rows times 2
    // columns gives 28.
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 16; ++x) handle += solid(x, y, 1) ? 1 : 0;
    EXPECT_EQ(handle, 28) << "rows 7..20 of columns 7 and 8";
    EXPECT_TRUE(solid(7, 7, 1) && solid(8, 20, 1) && !solid(7, 21, 1) && !solid(6, 10, 1));
    // The shield never collides with its bearer.
    for (int i = 0; i < kPersonParts; ++i)
        EXPECT_FALSE(world->ragdollFilter->canCollide(uint32_t(shielder->collisionGroup), kWeaponSubGroup,
                                                       uint32_t(shielder->collisionGroup), uint32_t(i)));

    // Taken just before the team spawns, so that the three new people can be found at the end of
    // the list from this index on.
    const size_t before = world->people.list.size();
    world->spawnSwatTeam(glm::vec3(0.0f, 0.0f, 10.0f));
    ASSERT_EQ(world->people.list.size(), before + 3);
    for (int i = 0; i < 3; ++i) {
        const Person& trooper = *world->people.list[before + size_t(i)];
        EXPECT_TRUE(trooper.isSquad);
        EXPECT_EQ(trooper.squadIndex, i);
        EXPECT_EQ(trooper.squadOrder, 0);
        EXPECT_EQ(trooper.role, KindSwat);
    }
}

TEST_F(Spawning, BattleSidesJoinTheSquadOnlyOnThePlayersSide) {
    Person* ally = world->spawnTeamPerson(glm::vec3(0.0f, 0.0f, 6.0f), KindSoldier, 1, 0);
    EXPECT_EQ(ally->battleSide, 1);
    EXPECT_TRUE(ally->isSquad);
    // An ally starts with the hold order, and the point to hold is the x and z of the place where
    // he was spawned.
    EXPECT_EQ(ally->squadOrder, 1);
    EXPECT_EQ(ally->orderPoint, glm::vec2(0.0f, 6.0f));
    // The list already contains the ally when this is compared, so the index is the size after
    // adding him.
    EXPECT_EQ(ally->squadIndex, int(world->people.list.size()));
    EXPECT_EQ(ally->weaponId, 0) << "the forced weapon";
    // The forced weapon travels through a shared override. It has to be back at -1 after the
    // spawn, or the next person would get the same weapon.
    EXPECT_EQ(world->people.spawnWeaponOverride, -1);
    Person* enemy = world->spawnTeamPerson(glm::vec3(3.0f, 0.0f, 6.0f), KindSoldier, 2, -1);
    EXPECT_EQ(enemy->battleSide, 2);
    EXPECT_FALSE(enemy->isSquad);
}

TEST_F(Spawning, OutfitDressesPeopleAndKeepsZombieSkin) {
    Outfit outfit;
    outfit.skin = 5;
    outfit.hair = 7;
    outfit.shirt = 7;
    outfit.trousers = 13;
    outfit.head = 9;
    outfit.top = 4;
    outfit.boots = 1;
    struct Case {
        bool keepSkin;
        bool zombie;
        bool skinChanges;
    };
    // The skin changes in one case only: when the flag asks for it and the person is no zombie.
    // Clothes and headgear change in all four.
    const Case cases[] = {{false, false, false}, {true, false, true}, {true, true, false}, {false, true, false}};
    for (const Case& c : cases) {
        world->setSpawnOutfit(2, &outfit, c.keepSkin);
        PersonLook look = randomPersonLook(c.zombie);
        // The drawn skin is saved before the outfit is applied, because it is the value expected
        // wherever the skin must stay.
        const glm::vec3 skin = look.skin;
        world->applySpawnOutfit(look);
        // A kept skin is the drawn one, which may be colour 5 by chance.
        if (c.skinChanges) {
            EXPECT_EQ(look.skin, skinPaletteColour(5)) << c.keepSkin << c.zombie;
        } else {
            EXPECT_EQ(look.skin, skin) << c.keepSkin << c.zombie;
        }
        EXPECT_EQ(look.shirt, clothingPaletteColour(7));
        EXPECT_EQ(look.trousers, clothingPaletteColour(13));
        EXPECT_EQ(look.headwear, 9);
        EXPECT_EQ(look.garment, 4);
        EXPECT_EQ(look.footwear, 1);
    }
    // The outfit is only applied while the spawner is asked to.
    world->people.outfitForSpawns = false;
    world->setSpawnOutfit(7, nullptr, false);
    EXPECT_EQ(world->people.spawnOutfitMode, 2) << "clamped to 0..2";
    // The mode is 0 from here on, so the plain look below has to come through applySpawnOutfit
    // unchanged.
    world->setSpawnOutfit(-3, nullptr, false);
    EXPECT_EQ(world->people.spawnOutfitMode, 0);
    PersonLook plain = randomPersonLook(false);
    const PersonLook copy = plain;
    world->applySpawnOutfit(plain);
    EXPECT_EQ(plain.headwear, copy.headwear);
    EXPECT_EQ(plain.shirt, copy.shirt);
}

// Values straight from "profile.ini" or the menu: negative, huge, anything.
TEST_F(Spawning, OutfitValuesAreClampedBeforeAnyPaletteIsRead) {
    std::array<int, kOutfitValues> wild{};
    // Even places get the smallest int and odd places the largest, so both limits are tested. The
    // smallest is written as a subtraction because 2147483648 does not fit an int literal.
    for (int i = 0; i < kOutfitValues; ++i) wild[size_t(i)] = i % 2 == 0 ? -2147483647 - 1 : 2147483647;
    const Outfit clamped = clampedOutfit(outfitFromValues(wild));
    // Even places show the lower limit, which is 0 throughout, and odd places show the upper limit
    // of that one value, such as 7 for the second and 17 for the fourth.
    const std::array<int, kOutfitValues> expected = {0, 7, 0, 17, 0, 17, 0, 13, 0, 9, 0, 4, 0, 3, 0, 1};
    EXPECT_EQ(outfitValues(clamped), expected);
    world->people.outfitForSpawns = true;
    const Outfit raw = outfitFromValues(wild);
    // The raw values are passed on purpose: setSpawnOutfit must cope with them itself and cannot
    // rely on callers having clamped them.
    world->setSpawnOutfit(2, &raw, true);
    Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 5.0f));
    EXPECT_EQ(p.hasAnyPart(), true);
    PersonLook look = randomPersonLook(false);
    world->applySpawnOutfit(look);
    EXPECT_EQ(look.skin, skinPaletteColour(0));
    EXPECT_EQ(look.hair, hairPaletteColour(7));
    EXPECT_EQ(look.trousers, clothingPaletteColour(17));
    EXPECT_EQ(look.headwear, 13);
    // The palettes also limit their own index, so 99 reads the last skin colour, 6, and -5 reads
    // the first clothing colour.
    EXPECT_EQ(skinPaletteColour(99), skinPaletteColour(6));
    EXPECT_EQ(clothingPaletteColour(-5), clothingPaletteColour(0));
}

// The outfit from a profile written by hand: negative, huge and non-numeric values.
TEST_F(Spawning, AnOutfitFromABadProfileIsClampedBeforeThePalettes) {
    // A writable array, because mkdtemp replaces the six X characters in place with the name it
    // picked.
    char folder[] = "/tmp/ts_people_profile_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string profile = std::string(folder) + "/profile.ini";
    {
        // The inner block closes the stream, which flushes the text to disk before the settings
        // read it.
        std::ofstream out(profile);
        out << "pSkin=-40\npHair=99999999999999\npShirt=abc\npPants=17.9\npShoes=18\npHead=-1\npBoots=7\n";
    }
    Settings settings;
    ASSERT_TRUE(settings.readFile(profile));
    // The values are in memory by now, so the folder can go before the checks, and a failed EXPECT
    // below leaves nothing behind.
    std::filesystem::remove_all(folder);
    const Outfit outfit = outfitFromValues(settings.appearance());
    world->setSpawnOutfit(2, &outfit, true);
    PersonLook look = randomPersonLook(false);
    world->applySpawnOutfit(look);
    EXPECT_EQ(look.skin, skinPaletteColour(0));
    // The number in the file is too big for an int, yet it must end at the upper limit and not
    // wrap to some other value.
    EXPECT_EQ(look.hair, hairPaletteColour(7));
    EXPECT_EQ(look.shirt, clothingPaletteColour(Settings{}.pShirt)) << "a value that is no number keeps the default";
    // 17.9 loses its fraction and becomes 17, which is also the highest clothing colour; the
    // shoes' 18 is brought down to the same one.
    EXPECT_EQ(look.trousers, clothingPaletteColour(17));
    EXPECT_EQ(look.shoes, clothingPaletteColour(17));
    EXPECT_EQ(look.headwear, 0);
    EXPECT_EQ(look.footwear, 1);
}

TEST_F(Spawning, ShadyOutfitDrawsMasksGarmentsBloodGlovesAndBoots) {
    world->setSpawnOutfit(1, nullptr, false);
    int masks = 0, garments = 0;
    for (int i = 0; i < 200; ++i) {
        PersonLook look = randomPersonLook(false);
        world->applySpawnOutfit(look);
        // Values under 6 are ordinary headgear and are not counted. From 6 up, the value must
        // still lie within the range that ends at 13.
        if (look.headwear >= 6) {
            EXPECT_LE(look.headwear, 13);
            ++masks;
        }
        if (look.garment >= 3) {
            EXPECT_LE(look.garment, 9);
            ++garments;
        }
        EXPECT_GE(look.bloodOnClothes, 0);
        EXPECT_LE(look.bloodOnClothes, 2);
        if (look.gloves == 3) {
            EXPECT_TRUE(look.gloveColor == clothingPaletteColour(3) || look.gloveColor == clothingPaletteColour(0));
        }
    }
    // The draws are random, so the limits are wide: 130 to 190 of 200 is between 65 and 95 percent
    // for masks, and the garments below allow 60 to 90 percent.
    EXPECT_GT(masks, 130);
    EXPECT_LT(masks, 190);
    EXPECT_GT(garments, 120);
    EXPECT_LT(garments, 180);
}

TEST(IndoorSpawning, ACrowdOnAnIndoorMapStandsInRooms) {
    Renderer renderer;
    World world;
    // The map kind has to be set before init, which builds the rooms this test reads.
    world.scenario.mapKind = 1;
    ASSERT_TRUE(world.init(renderer));
    ASSERT_FALSE(world.indoor.roomLayout.rooms.empty());
    const float floor = world.indoor.roomLayout.floorY;
    for (int i = 0; i < 12; ++i) {
        Person* p = world.spawnPerson(false, std::nullopt, false, 0, -1);
        ASSERT_NE(p, nullptr);
        bool inside = false;
        for (const RoomRect& r : world.indoor.roomLayout.rooms) {
            // A room's corners may come in either order, hence the min and max. People must stand
            // 0.5 m clear of each wall, with a small tolerance for rounding.
            inside = inside || (p->position.x >= std::min(r.x0, r.x1) + 0.5f - 1e-4f &&
                                p->position.x <= std::max(r.x0, r.x1) - 0.5f + 1e-4f &&
                                p->position.z >= std::min(r.z0, r.z1) + 0.5f - 1e-4f &&
                                p->position.z <= std::max(r.z0, r.z1) - 0.5f + 1e-4f);
        }
        EXPECT_TRUE(inside) << p->position.x << "," << p->position.z;
        // The search for the ground starts 1 m above the room's floor, so it finds the surface
        // under the person and not one higher up.
        EXPECT_NEAR(p->position.y, world.terrain.groundBelow(glm::vec3(p->position.x, floor + 1.0f, p->position.z)) + 0.02f,
                    1e-4f);
    }
    world.shutdown();
}

TEST(HillSpawning, AGivenPointInsideAHillIsLiftedOntoIt) {
    Renderer renderer;
    World world;
    world.scenario.mapKind = 0;
    ASSERT_TRUE(world.init(renderer));
    // Find a column that rises above 1 m.
    glm::vec2 hill(0.0f);
    // Starts far below any terrain, so the first column is taken and the scan ends with the
    // highest one on its 0.5 m grid.
    float height = -1e9f;
    for (float x = -40.0f; x <= 40.0f; x += 0.5f)
        for (float z = -40.0f; z <= 40.0f; z += 0.5f)
            if (world.terrain.heightAt(x, z) > height) {
                height = world.terrain.heightAt(x, z);
                hill = glm::vec2(x, z);
            }
    // The test needs a real rise here: on flat ground a point at y = 0 would not lie inside a hill
    // and the lift would prove nothing.
    ASSERT_GT(height, 0.2f);
    Person* inside = world.spawnPerson(false, glm::vec3(hill.x, 0.0f, hill.y), false, 0, -1);
    EXPECT_NEAR(inside->position.y, height + 0.02f, 1e-4f);
    // The same column from 5 m above the top: the point is in the air already and must not be
    // pulled down to the hill.
    Person* above = world.spawnPerson(false, glm::vec3(hill.x, height + 5.0f, hill.y), false, 0, -1);
    EXPECT_NEAR(above->position.y, height + 5.02f, 1e-4f);
    world.shutdown();
}
