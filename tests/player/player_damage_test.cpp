// Harm to the player and the player's hits: armour and robot form, the zone a
// hit lands on, the zero-damage death of the health model, immortality, the
// direction markers, hit registration, the kill feed, the bloater's burst, the
// treatments the panel asks for and the kits dead enemies drop.
#include <cmath>

#include "app/localization.h"
#include "player/player_test_support.h"

using PlayerDamage = PlayerWorld;

namespace {

// Which zones a hit flashed, as a bit per zone.
int flashedZones(const PlayerHealth& h) {
    int bits = 0;
    for (int i = 0; i < kBodyZones; ++i)
        if (h.zones[size_t(i)].hitFlash > 0.0f) bits |= 1 << i;
    return bits;
}

}  // namespace

TEST_F(PlayerDamage, ArmourTakesSixtyPercentAndTheRobotsPlatingMore) {
    world->options.realisticDamage = false;
    world->player.armour = 100.0f;
    world->damagePlayer(40.0f, glm::vec3(0.0f, 0.0f, 1.0f), P + glm::vec3(0.0f, 1.2f, 0.0f), true);
    EXPECT_FLOAT_EQ(world->player.armour, 76.0f);
    EXPECT_FLOAT_EQ(world->player.hudHealth, 84.0f);
    EXPECT_TRUE(heard(Sfx::metal_hit));
    EXPECT_TRUE(heard(Sfx::flesh_hit));

    // Robot form: 10 becomes 2.2, armour takes 1.32 of it. Its health is always the simple one.
    world->options.realisticDamage = true;
    world->robotMode = true;
    world->player.armour = 10.0f;
    world->player.hudHealth = 100.0f;
    world->damagePlayer(10.0f, glm::vec3(0.0f, 0.0f, 1.0f), P + glm::vec3(0.0f, 1.2f, 0.0f), true);
    EXPECT_NEAR(world->player.armour, 8.68f, 1e-4f);
    EXPECT_NEAR(world->player.hudHealth, 99.12f, 1e-4f);
    EXPECT_EQ(world->injuries.health.zones[ZoneTorso].health, 120.0f);

    // Destroyed mid-punch: the move ends there, the banner shows with the announcer on.
    world->options.announcerOn = true;
    world->robot.action = RobotAction::Punch;
    world->player.armour = 0.0f;
    world->damagePlayer(1000.0f, glm::vec3(0.0f, 0.0f, 1.0f), P + glm::vec3(0.0f, 1.2f, 0.0f), true);
    ASSERT_TRUE(world->player.dead);
    EXPECT_EQ(world->robot.action, RobotAction::None);
    ASSERT_FALSE(world->feedback.hudMessages.empty());
    EXPECT_EQ(world->feedback.hudMessages.back().text, tr("ROBOT DESTRUIDO"));
}

TEST_F(PlayerDamage, TheHealthModelsZeroDamageKillsWithoutASoundOrAMarker) {
    // What the model's frame does once the torso is gone: the death call with nothing in it.
    world->injuries.health.zones[ZoneTorso].health = 0.0f;
    world->view.kickPitchVelocity = 0.0f;
    world->damagePlayer(0.0f, glm::vec3(0.0f), P, false);
    EXPECT_TRUE(world->player.dead);
    EXPECT_FLOAT_EQ(world->player.respawnTimer, 3.0f);
    EXPECT_FLOAT_EQ(world->player.damageFlash, 0.45f);
    EXPECT_FLOAT_EQ(world->view.kickPitchVelocity, 1.5f);
    EXPECT_TRUE(world->feedback.damageIndicators.empty());
    EXPECT_FALSE(heard(Sfx::flesh_hit));
    EXPECT_TRUE(heard(Sfx::death_groan));
    EXPECT_GE(world->time.slowMotionTimer, 1.0f);
    // A dead player takes nothing more.
    world->player.damageFlash = 0.0f;
    world->damagePlayer(50.0f, glm::vec3(0.0f, 0.0f, 1.0f), P, true);
    EXPECT_FLOAT_EQ(world->player.damageFlash, 0.0f);
}

TEST_F(PlayerDamage, ADestroyedHeadKillsThroughTheFrame) {
    world->injuries.health.zones[ZoneHead].health = 0.0f;
    run(1);
    EXPECT_TRUE(world->player.dead);
    EXPECT_FLOAT_EQ(world->player.hudHealth, 0.0f);
    // The respawn brings a fresh body.
    run(200);
    EXPECT_FALSE(world->player.dead);
    EXPECT_FLOAT_EQ(world->injuries.health.zones[ZoneHead].health, 60.0f);
}

TEST_F(PlayerDamage, ImmortalNeverFallsBelowOneInEitherModel) {
    world->options.immortal = true;
    for (const bool realistic : {true, false}) {
        world->options.realisticDamage = realistic;
        world->damagePlayer(500.0f, glm::vec3(0.0f, 0.0f, 1.0f), P + glm::vec3(0.0f, 1.2f, 0.0f), true);
        EXPECT_FALSE(world->player.dead) << realistic;
        EXPECT_GE(world->player.hudHealth, 1.0f) << realistic;
    }
    run(120);
    EXPECT_FALSE(world->player.dead);
}

TEST_F(PlayerDamage, TheZoneComesFromWhereTheHitStruck) {
    // The player faces -z, so +x is his right.
    struct Case {
        const char* name;
        glm::vec3 offset;
        int zones;  // bit per zone flashed
    };
    const Case cases[] = {
        {"head", {0.0f, 1.75f, 0.1f}, 1 << ZoneHead},
        {"chest", {0.0f, 1.2f, 0.1f}, 1 << ZoneTorso},
        {"right arm", {0.3f, 1.2f, 0.0f}, 1 << ZoneRightArm},
        {"left arm", {-0.3f, 1.2f, 0.0f}, 1 << ZoneLeftArm},
        {"right leg", {0.1f, 0.5f, 0.0f}, 1 << ZoneRightLeg},
        {"left leg", {-0.05f, 0.2f, 0.0f}, 1 << ZoneLeftLeg},
        {"over the head: all over", {0.0f, 2.4f, 0.0f}, 63},
        {"too far aside: all over", {1.0f, 1.0f, 0.0f}, 63},
        {"below the feet: all over", {0.0f, -0.5f, 0.0f}, 63},
    };
    for (const Case& c : cases) {
        world->injuries.health = PlayerHealth{};
        world->distributePlayerHit(10.0f, P + c.offset, false);
        EXPECT_EQ(flashedZones(world->injuries.health), c.zones) << c.name;
    }
    // At the eye itself: one zone by chance, never a leg.
    for (int i = 0; i < 20; ++i) {
        world->injuries.health = PlayerHealth{};
        world->distributePlayerHit(10.0f, world->eyePosition(), false);
        const int bits = flashedZones(world->injuries.health);
        EXPECT_EQ(bits & (bits - 1), 0);
        EXPECT_EQ(bits & ((1 << ZoneLeftLeg) | (1 << ZoneRightLeg)), 0);
        EXPECT_NE(bits, 0);
    }
}

TEST_F(PlayerDamage, MarkersKeepTheNewestSixAndTheViewIsKicked) {
    for (int i = 0; i < 7; ++i) world->damagePlayer(1.0f, glm::vec3(0.0f, -0.3f, 2.0f), P + glm::vec3(0.0f, 1.2f, 0.0f), false);
    ASSERT_EQ(world->feedback.damageIndicators.size(), 6u);
    const DamageIndicator& last = world->feedback.damageIndicators.back();
    EXPECT_NEAR(glm::length(last.point - (P - glm::vec3(0.0f, 0.0f, 5.0f))), 0.0f, 1e-4f);
    EXPECT_NEAR(last.amount, 1.0f, 1e-6f);
    // A straight-down hit has no direction on the ground: no marker.
    world->feedback.damageIndicators.clear();
    world->view.kickPitchVelocity = 0.0f;
    world->damagePlayer(25.0f, glm::vec3(0.0f, -1.0f, 0.0f), P + glm::vec3(0.0f, 1.2f, 0.0f), false);
    EXPECT_TRUE(world->feedback.damageIndicators.empty());
    EXPECT_FLOAT_EQ(world->view.kickPitchVelocity, 5.5f);
    // Invulnerable test runs take nothing at all.
    const float before = world->player.hudHealth;
    world->selfTest.playerInvulnerable = true;
    world->damagePlayer(50.0f, glm::vec3(0.0f, 0.0f, 1.0f), P + glm::vec3(0.0f, 1.2f, 0.0f), true);
    EXPECT_FLOAT_EQ(world->player.hudHealth, before);
}

// ---------------------------------------------------------------------------
// The player's hits
// ---------------------------------------------------------------------------
TEST_F(PlayerDamage, AHitIsCreditedOnlyWithASourceAndNeverOnTheSquad) {
    Person& civilian = spawnAt(glm::vec3(0.0f, 0.0f, 2.0f));
    world->notePlayerHit(&civilian);
    EXPECT_FLOAT_EQ(civilian.playerHitTime, -100.0f);

    world->weapons.damageSource = 2;
    world->notePlayerHit(&civilian);
    EXPECT_FLOAT_EQ(civilian.playerHitTime, world->time.clock);
    EXPECT_EQ(civilian.playerHitSource, 2);
    EXPECT_TRUE(world->weapons.shotHit);
    EXPECT_FLOAT_EQ(world->view.hitMarker, 1.0f);
    EXPECT_TRUE(heard(Sfx::hit_marker));

    Person& ally = spawnAt(glm::vec3(2.0f, 0.0f, 2.0f));
    ally.isSquad = true;
    world->view.hitMarker = 0.0f;
    world->notePlayerHit(&ally);
    EXPECT_EQ(ally.playerHitSource, -1);
    EXPECT_FLOAT_EQ(world->view.hitMarker, 0.0f);

    // "Un tiro, una muerte": the hit person dies at the end of the frame.
    world->options.mutators |= Mutator::OneShotOneKill;
    world->notePlayerHit(&civilian);
    run(1);
    EXPECT_TRUE(civilian.dead);
}

TEST_F(PlayerDamage, TheKillFeedNamesItsSourcesAndKeepsSixLines) {
    struct Case {
        int source;
        const char* name;
    };
    const Case cases[] = {
        {100, "Explosion"}, {101, "Patada"}, {102, "Escombros"}, {103, "Auto"}, {104, "Cuchillo"},
        {2, "Rifle"},       {20, "Congelador"}, {-1, "???"},      {94, "???"},  {99, "???"}, {105, "???"},
    };
    for (const Case& c : cases) {
        world->addKillFeed(c.source, "Zombie", "CABEZA");
        const KillFeedEntry& e = world->feedback.killFeed.back();
        EXPECT_EQ(e.source, trString(c.name)) << c.source;
        EXPECT_EQ(e.victim, trString("Zombie"));
        EXPECT_EQ(e.detail, trString("CABEZA"));
    }
    ASSERT_EQ(world->feedback.killFeed.size(), 6u);
    EXPECT_EQ(world->feedback.killFeed.front().source, trString("Rifle"));
    // A victim's name is kept as plain text.
    world->addKillFeed(100, "%s%n", "");
    EXPECT_EQ(world->feedback.killFeed.back().victim, "%s%n");
    world->newGame(2, false);
    EXPECT_TRUE(world->feedback.killFeed.empty());
}

TEST_F(PlayerDamage, ABurstHurtsAPlayerWithinFourMetres) {
    world->goreBurst(P + glm::vec3(0.0f, 1.0f, -5.0f));
    EXPECT_FLOAT_EQ(world->player.hudHealth, 100.0f);
    EXPECT_TRUE(heard(Sfx::gore_splat));
    world->goreBurst(P + glm::vec3(0.0f, 1.0f, -1.0f));
    EXPECT_LT(world->player.hudHealth, 100.0f);
    EXPECT_FLOAT_EQ(world->player.lastDamageTime, world->time.clock);
}

// ---------------------------------------------------------------------------
// Treatments and kits
// ---------------------------------------------------------------------------
TEST_F(PlayerDamage, ThePanelsTreatmentsStartWithTheirSoundAndNotWhileDead) {
    PlayerHealth& h = world->injuries.health;
    h.zones[ZoneLeftArm].venousBleed = 0.02f;
    EXPECT_EQ(world->applyTreatment(Bandage, ZoneLeftArm), TreatmentOk);
    EXPECT_TRUE(heard(Sfx::grab));
    EXPECT_EQ(world->applyTreatment(Adrenaline, -1), TreatmentBusy);
    run(200);  // 3 s later the bandage is on
    EXPECT_FLOAT_EQ(h.zones[ZoneLeftArm].venousBleed, 0.0f);
    EXPECT_EQ(world->applyTreatment(Adrenaline, -1), TreatmentOk);
    EXPECT_TRUE(heard(Sfx::grenade_pin));
    world->player.dead = true;
    EXPECT_EQ(world->applyTreatment(Morphine, -1), TreatmentBusy);
}

TEST_F(PlayerDamage, DeadEnemiesAreRolledOnceAndKitsAreCollectedWithinReach) {
    PlayerHealth& h = world->injuries.health;
    Person& zombie = spawnAt(glm::vec3(0.0f, 0.0f, 1.0f), -1, true);
    zombie.die(*world);
    // The sandbox's unlimited kits: no corpse is even rolled.
    run(1);
    EXPECT_FALSE(zombie.kitRolled);
    EXPECT_TRUE(world->injuries.pickups.empty());

    h.reset(kModeStock);
    run(1);
    EXPECT_TRUE(zombie.kitRolled);
    const size_t dropped = world->injuries.pickups.size();
    EXPECT_LE(dropped, 1u);
    run(1);
    EXPECT_EQ(world->injuries.pickups.size(), dropped);

    // Walking over a kit: one more of its kind, a note and a sound.
    world->injuries.pickups.clear();
    TreatmentPickup kit;
    kit.type = Splint;
    kit.position = P + glm::vec3(1.0f, 0.5f, 0.5f);
    world->injuries.pickups.push_back(kit);
    world->player.dead = true;
    world->player.respawnTimer = 100.0f;
    run(1);
    EXPECT_EQ(world->injuries.pickups.size(), 1u);  // not while dead
    world->player.dead = false;
    world->feedback.hudMessages.clear();
    run(1);
    EXPECT_TRUE(world->injuries.pickups.empty());
    EXPECT_EQ(h.stock[Splint], 3);
    ASSERT_FALSE(world->feedback.hudMessages.empty());
    EXPECT_EQ(world->feedback.hudMessages.back().text, std::string("+1 ") + tr("FÉRULA"));

    // Unlimited stays unlimited; a kit nobody fetches is gone after 90 s.
    h.reset(kSandboxStock);
    world->injuries.pickups.push_back(kit);
    run(1);
    EXPECT_EQ(h.stock[Splint], -1);
    kit.position = P + glm::vec3(5.0f, 0.0f, 0.0f);
    kit.age = 89.99f;
    world->injuries.pickups.push_back(kit);
    run(2);
    EXPECT_TRUE(world->injuries.pickups.empty());
}

// A kit on the ground is a white case with a glowing red cross on its lid,
// spinning and bobbing a hand's width over the spot, whatever its kind.
TEST_F(PlayerDamage, AKitOnTheGroundIsDrawnAsAWhiteCaseWithAGlowingRedCross) {
    std::vector<ModelInstance> boxes;
    world->drawPickups(boxes);
    EXPECT_TRUE(boxes.empty());

    for (const int type : {0, int(Splint)}) {
        TreatmentPickup kit;
        kit.type = type;
        kit.position = P + glm::vec3(3.0f + float(type), 0.08f, 1.0f);
        world->injuries.pickups.push_back(kit);
    }
    float lowest = 1e9f, highest = -1e9f;
    for (int frame = 0; frame < 40; ++frame) {
        world->time.clock = 0.1f * float(frame);
        boxes.clear();
        world->drawPickups(boxes);
        ASSERT_EQ(boxes.size(), 6u) << "a case and two bars for each kit";
        for (size_t k = 0; k < 2; ++k) {
            const glm::vec3 spot = world->injuries.pickups[k].position;
            const ModelInstance& box = boxes[3 * k];
            const glm::vec3 centre(box.model[3]);
            EXPECT_NEAR(glm::length(glm::vec2(centre.x - spot.x, centre.z - spot.z)), 0.0f, 1e-4f);
            lowest = std::min(lowest, centre.y - spot.y);
            highest = std::max(highest, centre.y - spot.y);
            EXPECT_EQ(box.color, glm::vec4(0.92f, 0.92f, 0.9f, 1.0f));
            EXPECT_NEAR(glm::length(glm::vec3(box.model[0])), 0.22f, 1e-4f);
            EXPECT_NEAR(glm::length(glm::vec3(box.model[1])), 0.1f, 1e-4f);
            EXPECT_NEAR(glm::length(glm::vec3(box.model[2])), 0.16f, 1e-4f);
            EXPECT_NEAR(std::fabs(box.model[1][1]), 0.1f, 1e-4f) << "it turns about the vertical only";
            for (size_t bar = 1; bar <= 2; ++bar) {
                const ModelInstance& cross = boxes[3 * k + bar];
                EXPECT_EQ(cross.color, glm::vec4(1.0f, 0.1f, 0.08f, 3.0f));
                EXPECT_NEAR(cross.model[3][1] - centre.y, 0.051f, 1e-4f) << "on the lid";
            }
            // The two bars cross at right angles.
            EXPECT_NEAR(glm::length(glm::vec3(boxes[3 * k + 1].model[0])), 0.12f, 1e-4f);
            EXPECT_NEAR(glm::length(glm::vec3(boxes[3 * k + 2].model[2])), 0.12f, 1e-4f);
        }
    }
    EXPECT_NEAR(lowest, 0.07f, 0.01f);
    EXPECT_NEAR(highest, 0.17f, 0.01f);
}
