// Stationary machine guns on the flat test map: the hostile gun's target test,
// aiming and firing, bursts, removal, who mans an emplacement, the player at a
// gun, and a placed turret against a zombie.
#include <cmath>

#include "player_test_support.h"

namespace {

constexpr float kPi = 3.14159265f;

// Fixture for guns that share one yaw convention: yaw 0 looks along -z and pi along +z, so a gun
// looks toward (-sin yaw, -cos yaw). The tests point guns with atan2(-x, -z) for the same reason.
class TurretWorld : public PlayerWorld {
protected:
    void SetUp() override {
        PlayerWorld::SetUp();
        // A dead player is not chosen as a target, so a hostile gun that killed him would fall
        // silent in the middle of a test that counts its shots.
        world->selfTest.playerInvulnerable = true;
    }
    // An emplacement on the floor `ahead` metres in front of the player (-z),
    // facing him (+z) when `facingPlayer`, else facing away.
    Turret& emplacement(float ahead, bool facingPlayer = true, int side = 1) {
        Turret* t = world->spawnTurret(glm::vec3(P.x, 0.0f, P.z - ahead), facingPlayer ? kPi : 0.0f, side);
        EXPECT_NE(t, nullptr);
        return *t;
    }
    // The emplacement's seat, 0.85 m behind the gun along its base facing.
    glm::vec3 seatOf(const Turret& t) const {
        // The look direction is minus sine and minus cosine, so adding them goes backward. With a
        // base yaw of pi the seat is 0.85 m farther along -z. It depends on the base yaw, not on
        // where the gun happens to aim.
        return glm::vec3(t.position.x + 0.85f * std::sin(t.baseYaw), 0.02f, t.position.z + 0.85f * std::cos(t.baseYaw));
    }
    // Turns a spawned emplacement into a placed (self-aiming) gun of that side.
    Turret& placedGun(float ahead, int side) {
        Turret& t = emplacement(ahead, true, side);
        // Without this flag the gun needs no gunner before it aims and fires. It gets the 180
        // rounds of a turret the player places, and still faces him at first.
        t.emplacement = false;
        t.ammo = 180;
        return t;
    }
    bool showed(const std::string& text) const {
        // Looks for the exact text among the messages held at this moment.
        for (const HudMessage& m : world->feedback.hudMessages)
            if (m.text == text) return true;
        return false;
    }
    size_t turrets() const { return world->weaponSide.turrets.size(); }
};

}  // namespace

TEST_F(TurretWorld, AnEmplacementStandsOnItsTripodWithUnlimitedRounds) {
    Turret& t = emplacement(5.0f);
    EXPECT_NEAR(t.position.y, 1.21f, 1e-5f);
    EXPECT_EQ(t.ammo, 1000000);
    EXPECT_TRUE(t.emplacement);
    EXPECT_EQ(t.side, 1);
    EXPECT_GT(t.solidAtPlacement, 100);
    // The solid count at placement is the measure for later damage: a gun goes once too large a
    // share of it has been shot away.
    EXPECT_EQ(t.solidAtPlacement, t.object->model.countSolid());
    // This point is 1.4 m aside and 1 m lower, 1.72 m in a straight line, yet it counts as near,
    // while 1.6 m on the level does not. So the distance is measured over the ground.
    EXPECT_TRUE(world->turretNear(t.position + glm::vec3(1.4f, -1.0f, 0.0f)));
    EXPECT_FALSE(world->turretNear(t.position + glm::vec3(1.6f, 0.0f, 0.0f)));
    EXPECT_EQ(world->countTurretsOfSide(1), 1);
    EXPECT_EQ(world->countTurretsOfSide(0), 0);
}

TEST_F(TurretWorld, TheHostileTargetTestRejectsNearBehindAndHiddenButNotPeopleInTheWay) {
    Turret& t = emplacement(10.0f);  // faces +z, toward the player
    const glm::vec3 ahead = t.position + glm::vec3(0.0f, 0.0f, 6.0f);
    // He stays for every row. A hostile gun is not held back by a person between it and its
    // target, only by something like the wall at 4.5 m.
    spawnAt(t.position + glm::vec3(0.0f, -1.19f, 3.0f));  // a person on the line of fire
    // Facing is judged by the dot product with the gun's direction. The point at (6, 1.3) gives
    // about 0.21 and is accepted, while straight to the side gives 0 and is refused.
    const struct {
        const char* name;
        glm::vec3 point;
        bool wall;
        bool accepted;
    } rows[] = {
        {"clear ahead", ahead, false, true},
        {"person in the way", ahead, false, true},
        {"closer than 1 m", t.position + glm::vec3(0.0f, 0.0f, 0.9f), false, false},
        {"sideways (dot 0)", t.position + glm::vec3(6.0f, 0.0f, 0.0f), false, false},
        {"just inside the half-plane", t.position + glm::vec3(6.0f, 0.0f, 1.3f), false, true},
        {"behind", t.position + glm::vec3(0.0f, 0.0f, -6.0f), false, false},
        {"farther than the best", t.position + glm::vec3(0.0f, 0.0f, 41.0f), false, false},
        {"behind a wall", ahead, true, false},
    };
    for (const auto& row : rows) {
        BodyId wall = kInvalidBodyId;
        if (row.wall) wall = staticBox(t.position + glm::vec3(0.0f, 0.0f, 4.5f), glm::vec3(2.0f, 2.0f, 0.1f));
        // The value goes in as the distance to beat and comes out as the new best. It starts at 40
        // for each row, so the point at 41 m loses and the one at 6 m leaves 6.
        float best = 40.0f;
        EXPECT_EQ(world->turretTargetTest(t, row.point, best), row.accepted) << row.name;
        if (row.accepted) {
            EXPECT_NEAR(best, glm::distance(row.point, t.position), 1e-4f) << row.name;
        }
        // The wall belongs to its own row and must not hide the points of later ones.
        if (wall != kInvalidBodyId) world->physics.removeBody(wall);
    }
}

// A hostile gun fires at the nearest of the player and his allies it can see;
// an ally exactly as far as the player does not take his place, and a dead or
// god-mode player, or the menu's background scene, is never chosen.
TEST_F(TurretWorld, AHostileGunPicksTheNearestOfThePlayerAndHisAllies) {
    Turret& t = emplacement(10.0f);
    const glm::vec3 feet = world->playerPosition();
    // The gun looks at the player at 0.6 of his eye height. The tie row puts the ally's point
    // exactly there, so both distances are equal.
    const glm::vec3 playerPoint = feet + glm::vec3(0.0f, 0.6f * world->player.eyeHeight, 0.0f);
    const struct {
        const char* name;
        glm::vec3 allyPoint;  // where the gun looks at him: 1 m above his feet
        bool dead, godMode, menu;
        bool targetsPlayer, targetsAlly;
    } rows[] = {
        {"an ally nearer the gun", feet + glm::vec3(0.0f, 1.0f, -4.0f), false, false, false, false, true},
        {"an ally behind the player", feet + glm::vec3(0.0f, 1.0f, 3.0f), false, false, false, true, false},
        {"an ally exactly as far", playerPoint, false, false, false, true, false},
        {"the player dead", feet + glm::vec3(0.0f, 1.0f, 3.0f), true, false, false, false, true},
        {"the player in god mode", feet + glm::vec3(0.0f, 1.0f, 3.0f), false, true, false, false, true},
        {"the menu's scene", feet + glm::vec3(0.0f, 1.0f, 3.0f), false, false, true, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Person& ally = spawnAt(row.allyPoint - glm::vec3(0.0f, 1.0f, 0.0f));
        ally.isSquad = true;
        // The position is written again after the spawn because the tie depends on it: an ally
        // even slightly nearer would rightly win.
        ally.position = row.allyPoint - glm::vec3(0.0f, 1.0f, 0.0f);
        world->player.dead = row.dead;
        world->god.godMode = row.godMode;
        world->scenario.menuScene = row.menu;
        // Both marks of an earlier choice are cleared, so what is read below comes from this one
        // call. Only one of them may be set, the player's flag or the reference to a person.
        t.target.reset();
        t.targetsPlayer = false;
        world->pickTurretTarget(t);
        EXPECT_EQ(t.targetsPlayer, row.targetsPlayer);
        EXPECT_EQ(t.target.refersTo(&ally), row.targetsAlly);
        // The flags are put back before the next row, which may need a living player who can be
        // chosen.
        world->player.dead = world->god.godMode = world->scenario.menuScene = false;
        world->removePerson(ally);
        world->purgeRemovedPeople();
    }
}

// Taking a trench turns its hostile guns about, to the player's side, without
// their gunners, and leaves the guns elsewhere and his own as they were.
TEST_F(TurretWorld, ACapturedTrenchTurnsOnlyItsHostileGunsAbout) {
    Turret& inside = emplacement(6.0f);
    // This gun stands exactly on zMin, so it shows that the bounds belong to the range.
    Turret& edge = emplacement(8.0f);
    Turret& beyond = emplacement(12.0f);
    Turret& own = emplacement(7.0f, true, 0);
    inside.targetsPlayer = true;
    // The guns start out manned so that the loss of the gunner can be seen, and so that the gun
    // outside the range can be seen to keep its own.
    inside.manned = edge.manned = beyond.manned = true;
    const float zMin = P.z - 8.0f, zMax = P.z - 5.0f;
    EXPECT_EQ(world->turnTurretsBetween(zMin, zMax), 2);
    for (const Turret* t : {&inside, &edge}) {
        EXPECT_EQ(t->side, 0);
        EXPECT_FALSE(t->targetsPlayer);
        EXPECT_FALSE(t->manned) << "its gunner is gone";
        // Half a turn is added to pi and the sum is not wrapped back, so the base yaw becomes 2
        // pi, which looks along -z.
        EXPECT_NEAR(t->baseYaw, 2.0f * kPi, 1e-4f) << "turned half a circle";
        EXPECT_FLOAT_EQ(t->yaw, t->baseYaw);
    }
    EXPECT_EQ(beyond.side, 1);
    EXPECT_TRUE(beyond.manned);
    EXPECT_NEAR(beyond.baseYaw, kPi, 1e-6f);
    EXPECT_EQ(own.side, 0);
    EXPECT_NEAR(own.baseYaw, kPi, 1e-6f) << "the player's own gun is not turned";
    // The two guns turned above now belong to the player's side, so a second call over the same
    // range finds none and does not turn them back.
    EXPECT_EQ(world->turnTurretsBetween(zMin, zMax), 0) << "nothing hostile is left there";
}

TEST_F(TurretWorld, ItTurnsAtFourPointFiveRadiansASecondAndFiresOnlyWhenOnTarget) {
    Turret& t = placedGun(3.0f, 0);
    t.yaw = 0.0f;  // looking away from a zombie that stands 10 m off to the side
    Person& zombie = spawnAt(t.position + glm::vec3(10.0f, -1.19f, 0.0f), -1, true);
    // The zombie stands along +x, and the gun's yaw for that direction is minus half pi. From 0
    // that is 1.57 radians, which takes 0.35 s or about 21 frames.
    const float wanted = std::atan2(-1.0f, 0.0f);
    bool fired = false;
    for (int i = 0; i < 60 && !fired; ++i) {
        const float before = t.yaw;
        world->updateTurrets(kFrame);
        // The remainder folds the difference into plus or minus pi, so a yaw that wraps does not
        // look like a huge turn. One frame allows 4.5 / 60 = 0.075 radians.
        EXPECT_LE(std::abs(std::remainder(t.yaw - before, 2.0f * kPi)), 4.5f * kFrame + 1e-4f);
        fired = t.ammo < 180;
        if (fired) {
            // A shot may leave while the gun is still up to 0.1 radian off, so it need not have
            // finished turning.
            EXPECT_LT(std::abs(std::remainder(wanted - t.yaw, 2.0f * kPi)), 0.1f);
        } else if (i > 0) {
            // The first frame is let off; from the second on the gun must hold the zombie as its
            // target while it turns.
            EXPECT_TRUE(t.target.refersTo(&zombie));
        }
    }
    EXPECT_TRUE(fired) << "a quarter turn takes about 0.35 s";
}

TEST_F(TurretWorld, AHostileGunFiresInBurstsOfOnePointFiveSecondsEveryTwoPointSix) {
    Turret& t = placedGun(8.0f, 1);
    // The gun starts out aimed at the player, so no part of the first burst is lost to turning.
    t.yaw = std::atan2(-(P.x - t.position.x), -(P.z - t.position.z));
    int shotsInPause = 0, shotsInBurst = 0;
    // 5.2 s cover two full cycles of 2.6 s, each with 1.5 s of fire and 1.1 s of pause.
    for (int i = 0; i < int(5.2f / kFrame); ++i) {
        const int before = t.ammo;
        world->updateTurrets(kFrame);
        const float phase = std::fmod(t.elapsed, 2.6f);
        // A drop in ammunition marks a shot, and the gun's own clock tells which part of the cycle
        // it fell in.
        if (t.ammo < before) (phase > 1.5f ? shotsInPause : shotsInBurst) += 1;
    }
    EXPECT_TRUE(t.targetsPlayer);
    EXPECT_EQ(shotsInPause, 0);
    // A burst of 1.5 s at 0.12 s a shot has room for about 12, so 11 to 13 are allowed in each,
    // with one more for the edges.
    EXPECT_GE(shotsInBurst, 2 * 11) << "0.12 s apart, two bursts";
    EXPECT_LE(shotsInBurst, 2 * 13 + 1);
}

// Each row harms a fresh gun, checks that it lasts as long as it should, and then gives it eight
// frames to go. Every way of going must also destroy the object, free the player's hold and make
// the sound.
TEST_F(TurretWorld, TurretsGoWhenDryWhenShotToPiecesOrWhenTheirObjectGoes) {
    const struct {
        const char* name;
        std::function<void(Turret&)> harm;
        int framesKept;
    } rows[] = {
        {"dry: 2.5 s after the cooldown ran out",
         [](Turret& t) {
             t.emplacement = false;
             t.ammo = 0;
             t.cooldown = 0.0f;
         },
         int(2.45f / kFrame)},
        {"40 % of the voxels shot away",
         [](Turret& t) {
             VoxelModel& m = t.object->model;
             // Takes 41 percent of the count at placement, just past the limit, voxel by voxel
             // from the bottom. With 200 voxels that is 82.
             int left = t.solidAtPlacement * 41 / 100;
             for (int y = 0; y < m.ny && left > 0; ++y)
                 for (int z = 0; z < m.nz && left > 0; ++z)
                     for (int x = 0; x < m.nx && left > 0; ++x)
                         if (m.solidAt(x, y, z)) {
                             m.setVoxel(x, y, z, 0, glm::vec3(0.0f));
                             --left;
                         }
         },
         0},
        {"object destroyed", [this](Turret& t) { world->destroyObject(t.object); }, 0},
    };
    for (const auto& row : rows) {
        world->weaponSide.turrets.clear();
        Turret& t = emplacement(4.0f, false);
        // The turret is gone after the loop below and its reference must not be used then. The
        // object's pointer can still be read, because nothing is purged in this test.
        VoxelObject* object = t.object;
        world->weapons.usedTurret = Ref<Turret>(&t);
        row.harm(t);
        // The dry gun must still stand after 2.45 s, and the eight further frames reach about 2.58
        // s, so its end has to fall close to 2.5 s.
        for (int i = 0; i < row.framesKept; ++i) world->updateTurrets(kFrame);
        EXPECT_EQ(turrets(), 1u) << row.name;
        // Earlier sounds are dropped, so the hit heard at the end belongs to the removal.
        played.clear();
        for (int i = 0; i < 8 && turrets() == 1; ++i) world->updateTurrets(kFrame);
        EXPECT_EQ(turrets(), 0u) << row.name;
        EXPECT_TRUE(object->destroyed) << row.name;
        EXPECT_FALSE(world->weapons.usedTurret) << row.name;
        EXPECT_TRUE(heard(Sfx::metal_hit)) << row.name;
    }
}

TEST_F(TurretWorld, WhoMansAnEmplacementSetsItsSide) {
    const struct {
        const char* name;
        std::function<void(Person&)> make;
        bool soldier;
        bool manned;
        int side;
    } rows[] = {
        {"an ally turns it to the player's side", [](Person& p) { p.isSquad = true; }, false, true, 0},
        {"an enemy soldier turns it to the enemy's", [](Person&) {}, true, true, 1},
        {"a surrendered one never", [](Person& p) { p.surrendered = true; }, true, false, 0},
        {"a tied one never", [](Person& p) { p.tied = true; }, true, false, 0},
        {"one lying down never", [](Person& p) { p.posture = PostureDown; }, true, false, 0},
        {"a dead one never", [](Person& p) { p.dead = true; }, true, false, 0},
    };
    for (const auto& row : rows) {
        world->weaponSide.turrets.clear();
        // A gun that should change hands starts on the side opposite to the expected one. One that
        // should not starts on the player's side, so a soldier who wrongly took it would be seen
        // to turn it to 1.
        Turret& t = emplacement(6.0f, true, row.manned ? 1 - row.side : 0);
        // He stands exactly on the seat, so his state and allegiance alone decide whether he takes
        // the gun.
        Person& p = spawnAt(seatOf(t), -1, false, 0, row.soldier);
        row.make(p);
        EXPECT_EQ(world->findTurretGunner(t), row.manned) << row.name;
        EXPECT_EQ(t.side, row.side) << row.name;
        world->removePerson(p);
        world->purgeRemovedPeople();
    }
}

TEST_F(TurretWorld, AnUnmannedEmplacementNeitherAimsNorFires) {
    Turret& t = emplacement(6.0f);
    // The mark is set beforehand to show that the update clears it. The player stands straight in
    // front, 6 m away, so only the lack of a gunner keeps the gun still.
    t.targetsPlayer = true;
    const float yaw = t.yaw;
    for (int i = 0; i < 60; ++i) world->updateTurrets(kFrame);
    EXPECT_FALSE(t.targetsPlayer);
    EXPECT_FLOAT_EQ(t.yaw, yaw);
    EXPECT_EQ(t.ammo, 1000000);
}

TEST_F(TurretWorld, ThePlayerTakesOnlyTheFirstFreeGunInReachAndLeavesItFacingHisLastAim) {
    emplacement(1.0f).manned = true;  // someone else's, the nearest
    emplacement(2.7f);                 // out of reach (2.3 m from the eye)
    // The order of spawning is the order of the search. The reference survives the next spawn
    // because the list holds pointers, and growing it does not move the turrets themselves.
    Turret& taken = emplacement(1.2f);
    emplacement(1.4f);                 // free and in reach, but later in the list
    PlayerInput press;
    press.interactPressed = true;
    world->updateTurretUse(press);
    ASSERT_TRUE(world->weapons.usedTurret.refersTo(&taken)) << "the first free one within 2.3 m";
    EXPECT_TRUE(taken.playerUsing);
    EXPECT_TRUE(heard(Sfx::reload_mag_in));

    world->weapons.reloading = true;
    // The point lies ahead and to the left, so the gun's yaw must leave both its base facing and
    // straight ahead.
    world->lookAtPoint(taken.position + glm::vec3(-5.0f, 0.0f, -5.0f));
    PlayerInput fire;
    fire.fireHeld = true;
    world->player.prompt.clear();  // as every frame does before the offers
    world->updateTurretUse(fire);
    EXPECT_FALSE(world->weapons.reloading) << "no reload at the gun";
    EXPECT_TRUE(taken.playerFiring);
    // The gun was spawned as hostile and changes to the player's side while he uses it.
    EXPECT_EQ(taken.side, 0);
    EXPECT_EQ(world->player.prompt, "[CLICK IZQ] Disparar   [E] Soltar la ametralladora");
    const glm::vec3 feet = world->playerPosition();
    EXPECT_NEAR(glm::length(glm::vec2(feet.x - taken.position.x, feet.z - taken.position.z)), 0.9f, 0.05f)
        << "0.9 m behind the pivot";
    // The aim is kept because it is compared with the base yaw after the gun has been let go.
    const float aim = taken.yaw;
    const glm::vec3 f = world->viewDirection();
    EXPECT_NEAR(aim, std::atan2(-f.x, -f.z), 1e-4f) << "the gun follows the view";
    // Being clearly off zero, the aim shows that the gun really followed the turned view.
    EXPECT_GT(aim, 0.3f);

    // The same key that takes the gun gives it back, and the use, the gunner and the firing must
    // all end in that one call.
    world->updateTurretUse(press);
    EXPECT_FALSE(world->weapons.usedTurret);
    EXPECT_FALSE(taken.playerUsing || taken.manned || taken.playerFiring);
    EXPECT_FLOAT_EQ(taken.baseYaw, aim) << "its seat turns with the last aim";
}

// Both hands are on the gun: no fists, no shield, no spray can while at it.
TEST_F(TurretWorld, AtTheGunThePlayersHandsAreNotFree) {
    Turret& gun = emplacement(1.2f);
    PlayerInput press;
    press.interactPressed = true;
    world->updateTurretUse(press);
    ASSERT_TRUE(world->weapons.usedTurret.refersTo(&gun));
    EXPECT_FALSE(world->handsFree());
    world->weapons.weaponId = 26;
    PlayerInput spray;
    spray.fireHeld = true;
    // Forty frames are 0.67 s, well past the 0.3 s without paint, so only the hands on the gun can
    // be holding the can back.
    for (int i = 0; i < 40; ++i) world->updateSprayPaint(kFrame, spray);  // past the can's shake
    EXPECT_FALSE(world->spraying());
    world->updateTurretUse(press);  // lets go
    ASSERT_FALSE(world->weapons.usedTurret);
    EXPECT_TRUE(world->handsFree());
    // The can gets the same number of frames as before, enough even if its shake starts over now.
    for (int i = 0; i < 40; ++i) world->updateSprayPaint(kFrame, spray);
    EXPECT_TRUE(world->spraying()) << "the can works again once the gun is let go";
}

TEST_F(TurretWorld, APlacedTurretKillsAZombieAndReportsItsLastRound) {
    world->lookAtPoint(P + glm::vec3(0.0f, 0.0f, -4.0f));
    ASSERT_TRUE(world->placeTurret());
    ASSERT_EQ(turrets(), 1u);
    Turret& t = *world->weaponSide.turrets[0];
    EXPECT_EQ(t.ammo, 180);
    t.yaw += 1.0f;  // it has to turn first
    Person& zombie = spawnAt(glm::vec3(t.position.x, 0.02f, t.position.z - 10.0f), -1, true);
    // The whole world runs here, not only the turrets, since the bullets have to reach the zombie
    // and kill it. The loop gives up after 1500 frames, or 25 s.
    for (int i = 0; i < 1500 && !zombie.dead; ++i) run(1);
    EXPECT_TRUE(zombie.dead);
    EXPECT_EQ(world->turretKillCount(), 1);
    EXPECT_LT(t.ammo, 180);
    // Nothing is reported while rounds are left, so the same message further down can only come
    // from the last one.
    EXPECT_FALSE(showed("TORRETA SIN BALAS"));

    spawnAt(glm::vec3(t.position.x + 2.0f, 0.02f, t.position.z - 10.0f), -1, true);
    // A single round is left with a new zombie in view, so the next shot empties the gun.
    t.ammo = 1;
    for (int i = 0; i < 120 && t.ammo > 0; ++i) run(1);
    EXPECT_EQ(t.ammo, 0);
    EXPECT_TRUE(showed("TORRETA SIN BALAS"));
}

TEST_F(TurretWorld, AFriendlyGunTurnsToWhereAFallenTargetLiesNotWhereItWentDown) {
    Turret& t = placedGun(4.0f, 0);
    // With no rounds the gun cannot kill the zombie or push it about, but it still aims.
    t.ammo = 0;  // aim only
    Person& zombie = spawnAt(glm::vec3(t.position.x, 0.02f, t.position.z - 10.0f), -1, true);
    zombie.fall(*world);
    ASSERT_EQ(zombie.posture, PostureDown);
    // His position stays where he went down while the parts are moved by their bodies alone, so
    // the two places separate.
    const glm::vec3 root = zombie.position;
    const glm::vec3 away(4.0f, 0.0f, 0.0f);  // the body was shoved 4 m aside
    for (VoxelObject* part : zombie.parts)
        if (part != nullptr)
            world->physics.setPosition(part->body, world->physics.bodyPosition(part->body) + away);
    // 1.5 s are enough for the turn of about 2.8 radians, which takes some 0.6 s, and end before
    // the 2.5 s after which a dry gun is removed.
    for (int i = 0; i < 90; ++i) world->updateTurrets(1.0f / 60.0f);
    ASSERT_TRUE(t.target.refersTo(&zombie));
    const glm::vec3 body = zombie.bodyPosition(*world);
    // Makes sure the two places really lie apart. Aiming at the old one would give a yaw near 0,
    // about 0.38 radians from the body's and far outside the 0.02 allowed.
    EXPECT_GT(glm::distance(glm::vec2(body.x, body.z), glm::vec2(root.x, root.z)), 3.0f);
    const glm::vec3 D = glm::normalize(body - t.position);
    EXPECT_NEAR(std::remainder(t.yaw - std::atan2(-D.x, -D.z), 2.0f * kPi), 0.0f, 0.02f) << "at the body";
    // The direction has length 1, so the arc sine of its height is the pitch, negative for a body
    // lying below the gun.
    EXPECT_NEAR(t.pitch, std::asin(D.y), 0.02f);
}
