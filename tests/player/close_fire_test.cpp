// Guns fired at arm's length and again after their reload: a person touching
// the player does not tuck the gun away (a wall still does), and the launchers
// fire again once reloaded, by themselves or with the reload key.
#include "player_test_support.h"

namespace {

class CloseFire : public PlayerWorld {
protected:
    void SetUp() override {
        PlayerWorld::SetUp();
        world->selfTest.playerInvulnerable = true;
    }
    void holdWeapon(int id) {
        world->setWeaponId(id);
        run(40);  // raised
    }
    // Presses fire once (after a frame without it); true when a cartridge went.
    bool pressFire(int id) {
        world->update(kFrame, PlayerInput{});
        const int before = world->weapons.magazine[size_t(id)];
        PlayerInput in;
        in.fireHeld = in.firePressed = true;
        world->update(kFrame, in);
        return world->weapons.magazine[size_t(id)] < before;
    }
};

}  // namespace

TEST_F(CloseFire, APersonAtArmsLengthDoesNotTuckTheGunButAWallDoes) {
    // A wall just ahead pulls the gun back, and it does not fire.
    const BodyId wall = staticBox(P + glm::vec3(0.0f, 1.0f, -0.45f), glm::vec3(1.0f, 1.0f, 0.05f));
    holdWeapon(1);
    EXPECT_TRUE(world->moves.weaponBlocked);
    EXPECT_FALSE(pressFire(1));
    world->physics.removeBody(wall);

    // A zombie in the same place does not: every gun fires into it.
    spawnAt(P + glm::vec3(0.0f, 0.0f, -0.6f), -1, true);
    for (int id : {0, 1, 2, 10}) {
        holdWeapon(id);
        EXPECT_FALSE(world->moves.weaponBlocked) << id;
        EXPECT_TRUE(pressFire(id)) << id;
        run(60);
    }
}

TEST_F(CloseFire, LaunchersFireAgainAfterTheirReload) {
    struct Case {
        const char* name;
        int id;
        bool pressReload;
    };
    const Case cases[] = {
        {"RPG-7 reloading by itself", 23, false},
        {"RPG-7 with the reload key", 23, true},
        {"grenade launcher with the reload key", 4, true},
        {"grenade launcher, fire on the empty tube", 4, false},
    };
    // Aimed above the floor, the rockets burst in the air at the end of their
    // flight: shot into the floor 9 m ahead, each one carved it into a hundred
    // loose chunks that the physics then carried through the rest of the case.
    world->player.pitch = 0.6f;
    for (const Case& c : cases) {
        holdWeapon(c.id);
        for (int i = 0; i < 600 && world->isReloading(); ++i) run(1);  // the last case's rocket reloads itself
        world->weapons.magazine[size_t(c.id)] = 1;
        world->weapons.reserve[size_t(c.id)] = 5;
        ASSERT_TRUE(pressFire(c.id)) << c.name;
        run(70);
        if (c.pressReload) {
            PlayerInput reload;
            reload.reloadPressed = true;
            world->update(kFrame, reload);
        } else if (c.id == 4) {
            EXPECT_FALSE(pressFire(c.id)) << c.name;  // the press starts the reload
        }
        EXPECT_TRUE(world->isReloading()) << c.name;
        run(240);
        EXPECT_EQ(world->weapons.magazine[size_t(c.id)], 1) << c.name;
        EXPECT_EQ(world->weapons.reserve[size_t(c.id)], 4) << c.name;
        EXPECT_TRUE(pressFire(c.id)) << c.name;
        run(120);
    }
}
