// The sea monster's rams against the moored fleet of the ocean map (trawler 0,
// skiff 1, jet ski 2, raft 3) and the sweep that drops destroyed boats.
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "aircraft/BoatModels.h"
#include "aircraft/Boats.h"
#include "ocean/Leviathan.h"
#include "world/world_test_support.h"

namespace {

class BoatRams : public HeadlessWorld {
protected:
    void SetUp() override {
        HeadlessWorld::SetUp();
        world->scenario.mapKind = 21;
        world->generateMap();
        world->options.realisticDamage = false;  // plain health: damage reads off directly
        run(30);                                  // the fleet settles, the player on the trawler's deck
        world->feedback.hudMessages.clear();
    }
    Boat& boat(int i) { return *boatState(*world).list[size_t(i)]; }
    glm::vec3 centre(int i) { return glm::vec3(world->physics.bodyTransform(boat(i).object->body)[3]); }
    // A point under the hull, where the rising head strikes.
    glm::vec3 under(int i) { return centre(i) - glm::vec3(0.0f, 0.3f, 0.0f); }
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const HudMessage& m : world->feedback.hudMessages) texts.push_back(m.text);
        return texts;
    }
};

const glm::vec3 kUp(0.0f, 1.0f, 0.0f);

TEST_F(BoatRams, TheThirdRamHolesTheTrawlerAndEachRamWaitsOutTheCooldown) {
    struct Ram {
        float hull;
        bool holed;
        const char* message;  // null: none
    };
    const Ram rams[] = {
        {66.0f, false, "LE ABRIO EL CASCO"},
        {32.0f, false, "LE ABRIO EL CASCO"},
        {-2.0f, true, "EL BARCO SE HUNDE"},
        {-36.0f, true, nullptr},
    };
    Boat& trawler = boat(0);
    for (const Ram& r : rams) {
        SCOPED_TRACE(::testing::Message() << "hull " << r.hull);
        world->feedback.hudMessages.clear();
        ASSERT_TRUE(ramBoat(*world, under(0), kUp));
        EXPECT_FLOAT_EQ(trawler.hull, r.hull);
        EXPECT_EQ(trawler.holed, r.holed);
        EXPECT_FLOAT_EQ(trawler.ramCooldown, 4.0f);
        EXPECT_EQ(messages(), r.message ? std::vector<std::string>{r.message} : std::vector<std::string>{});
        // Within 4 s the same hull is out of reach of another ram.
        EXPECT_FALSE(ramBoat(*world, under(0), kUp));
        trawler.ramCooldown = 0.0f;
    }
    // The player stood on its deck: this ram cannot catch them.
    EXPECT_TRUE(leviathanState(*world).catchBlocked);
}

TEST_F(BoatRams, ABoatInItsCooldownPassesTheRamToTheNextBoatInReach) {
    // Between the trawler's starboard side and the jet ski.
    const glm::vec3 point = 0.5f * (under(0) + under(2));
    ASSERT_LT(boatBoxDistance(boat(0), point), 2.4f);
    ASSERT_LT(boatBoxDistance(boat(2), point), 2.4f);
    ASSERT_TRUE(ramBoat(*world, point, kUp));
    EXPECT_FLOAT_EQ(boat(0).hull, 66.0f);
    EXPECT_FLOAT_EQ(boat(2).hull, 100.0f);
    ASSERT_TRUE(ramBoat(*world, point, kUp));
    EXPECT_FLOAT_EQ(boat(0).hull, 66.0f);
    EXPECT_FLOAT_EQ(boat(2).hull, 0.0f);  // flung, not holed
    EXPECT_FALSE(boat(2).holed);
    EXPECT_FALSE(ramBoat(*world, point, kUp));
}

TEST_F(BoatRams, TheHelmsmanOfASmallBoatIsThrownClearAndHurt) {
    boardBoatByIndex(*world, 1);
    ASSERT_TRUE(boatState(*world).boarded.refersTo(&boat(1)));
    leviathanState(*world).catchBlocked = false;
    // Struck off-centre, so the throw's horizontal direction is a unit one.
    ASSERT_TRUE(ramBoat(*world, under(1) + glm::vec3(0.6f, 0.0f, 0.0f), kUp));
    EXPECT_FALSE(boatState(*world).boarded);
    EXPECT_TRUE(leviathanState(*world).catchBlocked);
    EXPECT_FLOAT_EQ(world->player.hudHealth, 82.0f);
    const glm::vec3 v = world->player.character->linearVelocity();
    const float across = glm::length(glm::vec2(v.x, v.z));
    EXPECT_GE(across, 5.0f - 1e-3f);
    EXPECT_LE(across, 7.5f + 1e-3f);
    EXPECT_GE(v.y, 7.0f - 1e-3f);
    EXPECT_LE(v.y, 9.0f + 1e-3f);
}

TEST_F(BoatRams, ARamOutOfReachChangesNothingAndAnotherBoatsRamLeavesTheCatchOpen) {
    leviathanState(*world).catchBlocked = false;
    EXPECT_FALSE(ramBoat(*world, glm::vec3(40.0f, 419.0f, -40.0f), kUp));
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(boat(i).hull, 100.0f);
        EXPECT_FLOAT_EQ(boat(i).ramCooldown, 0.0f);
    }
    EXPECT_TRUE(messages().empty());
    EXPECT_FLOAT_EQ(world->player.hudHealth, 100.0f);
    // The raft, far from the player on the trawler: it is flung, the catch stays open.
    ASSERT_TRUE(ramBoat(*world, under(3), kUp));
    EXPECT_FLOAT_EQ(boat(3).hull, 0.0f);
    EXPECT_FALSE(leviathanState(*world).catchBlocked);
    EXPECT_FLOAT_EQ(world->player.hudHealth, 100.0f);
}

TEST_F(BoatRams, TheSweepDropsADestroyedBoatEvenWhileItsHelmIsHeld) {
    boardBoatByIndex(*world, 1);
    const Boat* skiff = &boat(1);
    const Boat* jetSki = &boat(2);
    boat(1).object->destroyed = true;
    run(2);
    const BoatState& boats = boatState(*world);
    ASSERT_EQ(boats.list.size(), 3u);
    EXPECT_FALSE(boats.boarded);
    EXPECT_EQ(boats.list[1].get(), jetSki);  // the others keep their order
    for (const auto& b : boats.list) EXPECT_NE(b.get(), skiff);
    run(2);  // nothing left pointing at the freed record
}

}  // namespace
