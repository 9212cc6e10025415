// The arsenal's weapon icons on a real GL context: a rendered icon shows the
// weapon, and fitting an accessory changes it at once.
#include <gtest/gtest.h>

#include <cstdlib>

#include "gl_world_frame.h"
#include "ui/menus/ArsenalScreen.h"
#include "weapons/Accessory.h"
#include "weapons/WeaponDefs.h"

namespace {

// Pixels whose colour is clearly not the icons' background (18, 11, 11).
int weaponPixels(const std::vector<uint8_t>& p) {
    int n = 0;
    for (size_t i = 0; i + 3 < p.size(); i += 4)
        if (std::abs(p[i] - 18) + std::abs(p[i + 1] - 11) + std::abs(p[i + 2] - 11) > 24) ++n;
    return n;
}

int differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int n = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        if (std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 24) ++n;
    return n;
}

}  // namespace

TEST(GlWeaponIcons, AnIconShowsTheWeaponAndFollowsItsAccessories) {
    testgl::GlWorld gl;
    ASSERT_TRUE(gl.open(-1));
    World& world = *gl.world;
    ArsenalScreen arsenal;
    createWeaponIcons(arsenal, gl.renderer, world);

    constexpr int kRifle = 2;
    ASSERT_NE(arsenal.iconTexture(kRifle), 0u);
    EXPECT_EQ(arsenal.icons[kRifle].width, 256);
    EXPECT_EQ(arsenal.icons[kRifle].height, 160);
    EXPECT_EQ(arsenal.preview.width, 640);
    for (int id = 0; id < kWeaponCount; ++id)
        EXPECT_EQ(arsenal.iconTexture(id) != 0, isUsableWeaponId(id)) << "only usable weapons get an icon: " << id;
    const std::vector<uint8_t> bare = testgl::readPixels(arsenal.icons[kRifle].fbo, 256, 160);
    EXPECT_GT(weaponPixels(bare), 400) << "the rifle shows on its icon, not plain background";

    // A muzzle device fitted: the icon changes when it is rendered again.
    int muzzle = -1;
    const std::vector<Accessory>& defs = world.accessoryDefinitions();
    for (size_t i = 0; i < defs.size() && muzzle < 0; ++i)
        if (defs[i].type == 0) muzzle = int(i);
    ASSERT_GE(muzzle, 0) << "no muzzle accessory in the assets";
    world.setAttachment(kRifle, 0, muzzle);
    ASSERT_EQ(world.attachmentIndex(kRifle, 0), muzzle);
    renderWeaponIcon(arsenal, gl.renderer, arsenal.icons[kRifle], world, kRifle, 0.35f, 0.3f);
    const std::vector<uint8_t> fitted = testgl::readPixels(arsenal.icons[kRifle].fbo, 256, 160);
    EXPECT_GT(differing(bare, fitted), 20);

    // Everything again with the settings: same pose, same picture.
    renderWeaponIcons(arsenal, gl.renderer, world);
    EXPECT_EQ(differing(fitted, testgl::readPixels(arsenal.icons[kRifle].fbo, 256, 160)), 0);
    arsenal.release();
}
