// The body-damage overlay: which zones take a plate, what each plate says, and
// where the column sits beside the body status panel.
#include <gtest/gtest.h>

#include <string>

#include "player/PlayerHealth.h"
#include "ui/hud/BodyDamageOverlay.h"

namespace {

// Relies on a default PlayerHealth having no hurt zone; the tests then damage only the zones they
// name.
PlayerHealth healthy() { return PlayerHealth{}; }

}  // namespace

// Each case hurts one zone of a fresh body, then checks whether that zone shows, which text it
// gets, and that the other zones stay hidden.
TEST(BodyDamageOverlay, AZoneShowsWhileHurtBleedingOrBrokenAndNamesItsWorstCondition) {
    struct Case {
        const char* name;
        int zone;
        // A plain function pointer, so the lambdas in the table must capture nothing.
        void (*hurt)(ZoneHealth&);
        bool shown;
        const char* condition;  // null: no condition named
    };
    // The rows pin the precedence of the texts: destroyed over arterial, arterial and unsplinted
    // fracture each over venous, venous over a splint. Lost health alone shows the zone but names
    // no condition.
    const Case cases[] = {
        {"untouched", ZoneTorso, [](ZoneHealth&) {}, false, nullptr},
        {"lost health only", ZoneTorso, [](ZoneHealth& z) { z.health = z.maxHealth * 0.6f; }, true, nullptr},
        {"venous bleed at full health", ZoneLeftArm, [](ZoneHealth& z) { z.venousBleed = 0.01f; }, true, "SANGRA"},
        {"arterial beats venous", ZoneRightArm,
         [](ZoneHealth& z) {
             z.health = 20.0f;
             z.venousBleed = 0.01f;
             z.arterialBleed = true;
         },
         true, "ARTERIA"},
        {"fracture beats venous", ZoneLeftLeg,
         [](ZoneHealth& z) {
             z.fractured = true;
             z.venousBleed = 0.01f;
         },
         true, "FRACTURA"},
        {"bleeding beats a splint", ZoneRightLeg,
         [](ZoneHealth& z) {
             // The fracture flag stays set under a splint. With the same bleed as in the case
             // before, the splint is what lets SANGRA win over the fracture.
             z.fractured = z.splinted = true;
             z.venousBleed = 0.01f;
         },
         true, "SANGRA"},
        {"a splint still shows", ZoneRightLeg, [](ZoneHealth& z) { z.fractured = z.splinted = true; }, true,
         "ENTABLILLADA"},
        {"destroyed beats everything", ZoneHead,
         [](ZoneHealth& z) {
             z.health = 0.0f;
             z.arterialBleed = true;
         },
         true, "INUTILIZADA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, because damage left from an earlier row would fail the check
        // on the other zones.
        PlayerHealth health = healthy();
        c.hurt(health.zones[size_t(c.zone)]);
        EXPECT_EQ(zoneShowsDamage(health, c.zone), c.shown);
        const char* condition = zoneDamageCondition(health, c.zone);
        EXPECT_STREQ(condition, c.condition);  // both null, or the same text
        for (int other = 0; other < kBodyZones; ++other) {
            if (other != c.zone) {
                EXPECT_FALSE(zoneShowsDamage(health, other)) << other;
            }
        }
    }
}

TEST(BodyDamageOverlay, AnUnhurtBodyDrawsNothing) {
    const BodyDamageLayout layout = bodyDamageLayout(healthy(), 1600, 900);
    EXPECT_TRUE(layout.zones.empty());
    EXPECT_TRUE(layout.rects.empty());
    EXPECT_TRUE(layout.labels.empty());
    // The torso is hurt so that the empty result below can come only from the zero size, not from
    // a healthy body.
    PlayerHealth hurt = healthy();
    hurt.zones[ZoneTorso].health = 10.0f;
    EXPECT_TRUE(bodyDamageLayout(hurt, 0, 0).zones.empty());  // a minimised window
}

TEST(BodyDamageOverlay, PlatesListTheHurtZonesHeadFirstBesideTheBodyStatusPanel) {
    PlayerHealth health = healthy();
    ZoneHealth& leg = health.zones[ZoneLeftLeg];
    leg.health = leg.maxHealth * 0.5f;
    leg.fractured = true;
    ZoneHealth& arm = health.zones[ZoneRightArm];
    arm.health = arm.maxHealth * 0.25f;
    // A flash adds a wash rectangle to the arm's plate, which the bar search below has to pass
    // over.
    arm.hitFlash = 1.0f;

    // The overlay scales with height: 900 gives s = 1 and 450 gives s = 0.5, so every offset in
    // units is multiplied by s.
    for (const int height : {900, 450}) {
        SCOPED_TRACE(height);
        const float s = float(height) / 900.0f;
        const BodyDamageLayout layout = bodyDamageLayout(health, 2 * height, height);
        // The arm comes first although the leg was hurt first above: the order follows the body,
        // not the damage.
        ASSERT_EQ(layout.zones, (std::vector<int>{ZoneRightArm, ZoneLeftLeg}));

        std::vector<std::string> names;
        for (const BodyDamageLabel& label : layout.labels) names.push_back(label.text);
        // The arm has only lost health and adds no condition, so label 2 belongs to the leg, whose
        // name is label 1.
        EXPECT_EQ(names, (std::vector<std::string>{"BRAZO DERECHO", "PIERNA IZQUIERDA", "FRACTURA"}));
        // The second plate is below the first; the condition sits on its own plate's right.
        EXPECT_GT(layout.labels[1].y, layout.labels[0].y);
        EXPECT_TRUE(layout.labels[2].alignRight);
        EXPECT_GT(layout.labels[2].x, layout.labels[1].x);
        EXPECT_FLOAT_EQ(layout.labels[2].y - layout.labels[1].y, 1.0f * s);

        // Right of the body status panel (which ends 130 units in), inside the frame.
        for (const OverlayRect& r : layout.rects) {
            EXPECT_GE(r.x, 130.0f * s);
            EXPECT_LE(r.x + r.w, 2.0f * float(height));
            EXPECT_GE(r.y, 0.0f);
            EXPECT_LE(r.y + r.h, float(height));
        }
        // Each health bar is the one rectangle at its back bar's corner but
        // shorter: a quarter left on the arm, half on the leg.
        std::vector<float> fills;
        // Compares neighbours only, so a fill must directly follow its back bar in the draw order.
        // Writing i + 1 < size also keeps an empty list from wrapping the unsigned index.
        for (size_t i = 0; i + 1 < layout.rects.size(); ++i) {
            const OverlayRect& back = layout.rects[i];
            const OverlayRect& fill = layout.rects[i + 1];
            // The 0.6 alpha marks a back bar. Dividing the widths cancels the scale, so both
            // heights expect the same fractions.
            if (fill.x == back.x && fill.y == back.y && fill.h == back.h && fill.w < back.w && back.colour.a == 0.6f)
                fills.push_back(fill.w / back.w);
        }
        ASSERT_EQ(fills.size(), 2u);
        EXPECT_NEAR(fills[0], 0.25f, 1e-4f);
        EXPECT_NEAR(fills[1], 0.5f, 1e-4f);
    }
}

TEST(BodyDamageOverlay, ARecentHitWashesItsPlateRed) {
    PlayerHealth health = healthy();
    health.zones[ZoneTorso].health = 60.0f;
    // Counted with the torso already hurt, so its plate is in both layouts and the one extra
    // rectangle can only be the wash.
    const size_t calm = bodyDamageLayout(health, 1600, 900).rects.size();
    health.zones[ZoneTorso].hitFlash = 0.5f;
    const BodyDamageLayout flashed = bodyDamageLayout(health, 1600, 900);
    ASSERT_EQ(flashed.rects.size(), calm + 1);
    bool washed = false;
    // One rectangle must meet all the bounds at once: strong red, almost no green, and an alpha
    // between 0.2 and 0.3 at half flash.
    for (const OverlayRect& r : flashed.rects)
        washed |= r.colour.r > 0.7f && r.colour.g < 0.1f && r.colour.a > 0.2f && r.colour.a < 0.3f;
    EXPECT_TRUE(washed);
}
