// Guns fired at close range and again after a reload.
#include "player_test_support.h"

namespace {

class CloseFire : public PlayerWorld {
protected:
    void SetUp() override {
        PlayerWorld::SetUp();
        world->selfTest.playerInvulnerable = true;
    }
    // Presses fire once (a frame without it first) and says whether a cartridge went.
    bool pressFire(int id) {
        const int before = world->weapons.magazine[size_t(id)];
        world->update(kFrame, PlayerInput{});
        PlayerInput in;
        in.fireHeld = in.firePressed = true;
        world->update(kFrame, in);
        return world->weapons.magazine[size_t(id)] < before;
    }
};

}  // namespace

TEST_F(CloseFire, Probe) {
    Person& z = spawnAt(P + glm::vec3(0.0f, 0.0f, -0.6f), -1, true);
    (void)z;
    world->setWeaponId(1);
    run(60);
    for (int i = 0; i < 6; ++i) {
        printf("shotgun i=%d fired=%d mag=%d blocked=%d tuck=%.2f sprint=%.2f cool=%.2f reloading=%d\n", i,
               int(pressFire(1)), world->weapons.magazine[1], int(world->moves.weaponBlocked), world->moves.wallTuckAngle,
               world->moves.sprintBlend, world->weapons.fireCooldown, int(world->weapons.reloading));
        run(50);
    }
    world->setWeaponId(23);
    run(60);
    for (int i = 0; i < 4; ++i) {
        printf("rpg i=%d fired=%d mag=%d res=%d reloading=%d cool=%.2f blocked=%d\n", i, int(pressFire(23)),
               world->weapons.magazine[23], world->weapons.reserve[23], int(world->weapons.reloading),
               world->weapons.fireCooldown, int(world->moves.weaponBlocked));
        run(30);
        PlayerInput r;
        r.reloadPressed = true;
        world->update(kFrame, r);
        run(300);
        printf("   after R: mag=%d res=%d reloading=%d\n", world->weapons.magazine[23], world->weapons.reserve[23],
               int(world->weapons.reloading));
    }
    world->setWeaponId(4);
    run(60);
    for (int i = 0; i < 3; ++i) {
        printf("gl i=%d fired=%d mag=%d res=%d reloading=%d\n", i, int(pressFire(4)), world->weapons.magazine[4],
               world->weapons.reserve[4], int(world->weapons.reloading));
        run(300);
    }
}
