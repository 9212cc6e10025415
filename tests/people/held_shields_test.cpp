// Carried ballistic shields: held in front of the bearer every sub-step, let go
// forward when he dies, goes down or loses the shield arm, forgotten when the
// shield itself is destroyed.
#include <cmath>
#include <functional>

#include "people_test_support.h"

namespace {

// Drives carried shields by calling updateHeldShields directly and reads the shield's body back
// from physics. The bearer's shieldBody pointer is the link between the two: while it is set the
// update keeps the body in place, and when he can no longer hold it the update clears the link,
// frees the body and raises the world's count. shieldPosition follows that link, so it needs a
// shield that is still held.
class ShieldWorld : public PeopleWorld {
protected:
    Person& shielder(const glm::vec3& at = glm::vec3(2.0f, 0.02f, -6.0f)) {
        Person* p = world->spawnShielder(at);
        EXPECT_NE(p, nullptr);
        EXPECT_NE(p->shieldBody, nullptr);
        return *p;
    }
    glm::vec3 shieldPosition(const Person& p) const { return world->physics.bodyPosition(p.shieldBody->body); }
};

}  // namespace

TEST_F(ShieldWorld, TheShieldIsHeldAheadAndUpAtTheBearersYawAsHeTurns) {
    Person& p = shielder();
    for (float yaw : {0.0f, 1.2f, -2.5f, 3.0f}) {
        p.yaw = yaw;
        for (int i = 0; i < 10; ++i) {  // the bearer holds his new heading a moment
            world->updateHeldShields(kFrame);
            // The update only steers the body, so a physics step has to follow for it to arrive at
            // the new place.
            world->physics.step(kFrame);
        }
        // At yaw 0 the offset is 0.42 m along z; at yaw 1.2 it is about 0.39 m in x and 0.15 m in
        // z.
        const glm::vec3 expected = p.position + glm::vec3(0.42f * std::sin(yaw), 0.95f, 0.42f * std::cos(yaw));
        EXPECT_NEAR(glm::distance(shieldPosition(p), expected), 0.0f, 0.01f) << "yaw " << yaw;
        const glm::quat turn = world->physics.bodyRotation(p.shieldBody->body);
        const glm::vec3 ahead = turn * glm::vec3(0.0f, 0.0f, 1.0f);
        // Passing the yaw through sine, cosine and atan2 brings it into the same range as the
        // measured angle.
        EXPECT_NEAR(std::atan2(ahead.x, ahead.z), std::atan2(std::sin(yaw), std::cos(yaw)), 0.01f) << "yaw " << yaw;
        EXPECT_FALSE(world->physics.isDynamic(p.shieldBody->body));
    }
    EXPECT_EQ(world->shieldsKnockedOff(), 0);
}

TEST_F(ShieldWorld, DeathAFallOrALostShieldArmDropsItForwardAndCountsOnce) {
    const struct {
        const char* name;
        std::function<void(World&, Person&)> harm;
    } rows[] = {
        {"death", [](World& w, Person& p) { w.killPerson(&p); }},
        {"a fall", [](World&, Person& p) { p.posture = PostureDown; }},
        {"the shield arm lost", [](World& w, Person& p) { p.dismember(w, 5); }},
    };
    int counted = 0;
    for (const auto& row : rows) {
        Person& p = shielder();
        p.yaw = 0.7f;
        world->updateHeldShields(kFrame);
        // The pointer is kept aside because the update clears the person's own, while the shield
        // lives on as a loose object.
        VoxelObject* shield = p.shieldBody;
        row.harm(*world, p);
        // The yaw is set again in case the harm turned him: the velocity checked below, about 0.97
        // in x and 1.15 in z, depends on it.
        p.yaw = 0.7f;
        world->updateHeldShields(kFrame);
        counted += 1;
        EXPECT_EQ(p.shieldBody, nullptr) << row.name;
        EXPECT_EQ(world->shieldsKnockedOff(), counted) << row.name;
        EXPECT_TRUE(shield->loosePiece) << row.name;
        EXPECT_TRUE(world->physics.isDynamic(shield->body)) << row.name;
        const glm::vec3 v = world->physics.linearVelocity(shield->body);
        EXPECT_NEAR(v.x, 1.5f * std::sin(0.7f), 1e-3f) << row.name;
        EXPECT_NEAR(v.z, 1.5f * std::cos(0.7f), 1e-3f) << row.name;
        world->updateHeldShields(kFrame);
        EXPECT_EQ(world->shieldsKnockedOff(), counted) << row.name << ": once";
    }
}

TEST_F(ShieldWorld, ADestroyedShieldIsForgottenWithoutCounting) {
    Person& p = shielder();
    world->destroyObject(p.shieldBody);
    world->updateHeldShields(kFrame);
    EXPECT_EQ(p.shieldBody, nullptr);
    EXPECT_EQ(world->shieldsKnockedOff(), 0);
    // With the link already gone, his death has no shield left to drop, so the count stays at 0.
    world->killPerson(&p);
    world->updateHeldShields(kFrame);
    EXPECT_EQ(world->shieldsKnockedOff(), 0);
}
