// Lost parts and removal: what tearing off or destroying each part does, the
// statistics it counts, the status line, and the two-phase removal of people
// (bodies freed at once, the record gone at the end of the frame, every Ref
// null afterwards, nothing left by a level reset).
#include <string>

#include "people_test_support.h"

namespace {

// Takes parts off people, then people out of the world, and checks what each step changes on the
// person, in physics and in the statistics. Cutting a part leaves it as a loose piece that still
// belongs to the person, while destroying one clears the person's pointer to it. Removing a person
// frees the bodies at once but keeps the record until the sweep in a frame, so the removal tests
// run a frame before they expect the list to shrink or a Ref to read null. Statistics are recorded
// only because SetUp switches them on after the base has built the world.
class LostParts : public PeopleWorld {
protected:
    void SetUp() override {
        PeopleWorld::SetUp();
        world->feedback.recordStats = true;
    }
    double stat(const char* name) const { return world->feedback.stats.get(name); }
};

}  // namespace

TEST_F(LostParts, DismemberingEachKindOfPart) {
    struct Case {
        const char* name;
        int part;
        bool zombie;
        bool dies, down, dropsWeapon;
        float minStun;
        float bloodLost;
    };
    // Either arm costs the weapon but not the footing, a leg brings the person down with the long
    // stun, and the head or abdomen kills. The zombie's row shows the milder rule: it stays up and
    // loses a quarter of the blood.
    const Case cases[] = {
        {"left forearm", PartLeftForearm, false, false, false, true, 0.4f, 0.4f},
        {"right upper arm", PartRightUpperArm, false, false, false, true, 0.4f, 0.4f},
        {"left thigh", PartLeftThigh, false, false, true, true, 2.5f, 0.4f},
        {"right foot", PartRightFoot, false, false, true, true, 2.5f, 0.4f},
        {"head", PartHead, false, true, true, true, 0.4f, 0.4f},
        {"abdomen", PartAbdomen, false, true, true, true, 0.4f, 0.4f},
        {"zombie's arm", PartLeftUpperArm, true, false, false, false, 0.4f, 0.1f},
    };
    for (const Case& c : cases) {
        // Only humans are spawned armed. The zombie has no weapon from the start, which is why the
        // weapon check further down accepts a null pointer for it.
        Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f), -1, c.zombie, 0, !c.zombie);
        const float blood = p.blood;
        // The parent is looked up because the wound is shared: the stump on its side bleeds and
        // carries the cut artery.
        const int parent = skeletonPart(c.part).parent;
        p.dismember(*world, c.part);
        EXPECT_FALSE(p.partJointed[size_t(c.part)]) << c.name;
        EXPECT_EQ(p.joints[size_t(c.part)], kInvalidConstraintId) << c.name;
        EXPECT_NE(p.parts[size_t(c.part)], nullptr) << c.name << ": a loose piece still belongs to the person";
        EXPECT_TRUE(partDynamic(p, c.part)) << c.name;
        EXPECT_EQ(p.dead, c.dies) << c.name;
        EXPECT_EQ(p.posture == PostureDown, c.down) << c.name;
        EXPECT_EQ(p.weaponBody == nullptr, c.dropsWeapon || c.zombie) << c.name;
        EXPECT_GE(p.stun, c.minStun) << c.name;
        // Blood is compared as a difference from the level before the cut, so the starting amount
        // does not matter.
        EXPECT_NEAR(blood - p.blood, c.bloodLost, 1e-5f) << c.name;
        EXPECT_FLOAT_EQ(p.pain, 40.0f) << c.name;
        // Stumps on both sides; the parent bleeds for a human only.
        EXPECT_EQ(p.parts[size_t(parent)]->bleedPoints.size(), 1u) << c.name;
        EXPECT_EQ(p.parts[size_t(c.part)]->bleedPoints.size(), 1u) << c.name;
        EXPECT_FLOAT_EQ(p.parts[size_t(parent)]->bleedPoints[0].strength, 3.5f) << c.name;
        EXPECT_FLOAT_EQ(p.parts[size_t(c.part)]->bleedPoints[0].seconds, 8.0f) << c.name;
        // A zombie's parent part gets the visible stump but neither a cut artery nor a bleed rate,
        // so it does not go on losing blood.
        EXPECT_EQ(p.arteryCut[size_t(parent)], !c.zombie) << c.name;
        EXPECT_FLOAT_EQ(p.bleedRate[size_t(parent)], c.zombie ? 0.0f : 0.08f) << c.name;
    }
}

TEST_F(LostParts, ThePelvisOrAPartAlreadySeveredChangeNothing) {
    Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f));
    // Marks the player's hit as just now, so a second count for the same forearm would really
    // show; outside the time window nothing would be counted and the check would prove little.
    p.playerHitTime = world->time.clock;
    p.dismember(*world, PartPelvis);
    p.dismember(*world, PartLeftForearm);
    // The values are taken after the first real cut, so whatever the repeated cut added would
    // stand out.
    const float pain = p.pain;
    const float blood = p.blood;
    const double limbs = stat("miembros_arrancados");
    p.dismember(*world, PartLeftForearm);
    EXPECT_FLOAT_EQ(p.pain, pain);
    EXPECT_FLOAT_EQ(p.blood, blood);
    EXPECT_EQ(stat("miembros_arrancados"), limbs);
    // Still one stump on the upper arm: a repeated cut must not add a second bleeding point.
    EXPECT_EQ(p.parts[PartLeftUpperArm]->bleedPoints.size(), 1u);
}

TEST_F(LostParts, TornOffPartsCountOnlyWithinThreeSecondsOfThePlayersHit) {
    struct Case {
        const char* name;
        float hitAgo;
        bool squad;
        int part;
        const char* counted;  // null: nothing counted
    };
    const Case cases[] = {
        {"head just shot", 1.0f, false, PartHead, "cabezas_arrancadas"},
        {"arm just shot", 2.9f, false, PartLeftForearm, "miembros_arrancados"},
        {"arm shot long ago", 3.1f, false, PartLeftForearm, nullptr},
        {"squad member's arm", 1.0f, true, PartLeftForearm, nullptr},
    };
    for (const Case& c : cases) {
        // A fresh store for each row, since the counts would otherwise add up from one row to the
        // next.
        world->feedback.stats = StatsStore{};
        world->time.clock = 100.0f;
        Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f));
        p.isSquad = c.squad;
        // With the clock at 100 the hits lie at 99, 97.1 and 96.9, so the arm rows fall just
        // inside and just outside the three seconds.
        p.playerHitTime = 100.0f - c.hitAgo;
        p.dismember(*world, c.part);
        // Adding both counters also catches a part counted under the wrong name or under both.
        EXPECT_EQ(stat("cabezas_arrancadas") + stat("miembros_arrancados"), c.counted ? 1.0 : 0.0) << c.name;
        if (c.counted) {
            EXPECT_EQ(stat(c.counted), 1.0) << c.name;
        }
    }
}

TEST_F(LostParts, DestroyingTheChestTakesHeadAndArmsFirstThenKills) {
    Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f));
    // Kept because the person's pointer is cleared at once, while the object itself can still be
    // read until the sweep.
    VoxelObject* chest = p.parts[PartChest];
    world->destroyObject(*chest);
    EXPECT_EQ(p.parts[PartChest], nullptr);
    EXPECT_EQ(chest->ownerPerson, nullptr);
    // These three hang on the chest. Each is cut off as its own piece, with its own stump, before
    // the chest goes, so none is left jointed to a body that no longer exists.
    for (int part : {PartHead, PartLeftUpperArm, PartRightUpperArm}) {
        EXPECT_FALSE(p.partJointed[size_t(part)]) << part;
        EXPECT_NE(p.parts[size_t(part)], nullptr) << part;
        EXPECT_EQ(p.parts[size_t(part)]->bleedPoints.size(), 1u) << part;
    }
    EXPECT_FALSE(p.partJointed[PartChest]);
    EXPECT_FLOAT_EQ(p.pain, 100.0f) << "four cuts of 40 pain each, capped";
    EXPECT_TRUE(p.dead);
    // The lost chest's loose head and arms fell to physics.
    EXPECT_TRUE(partDynamic(p, PartHead));
    run(1);  // the sweep deletes the chest object
    // Losing the chest does not empty the person: the other parts are still held after the sweep.
    EXPECT_TRUE(p.hasAnyPart());
}

TEST_F(LostParts, DestroyingAHeldWeaponLetsGoOfIt) {
    Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f), -1, false, 0, true);
    ASSERT_NE(p.weaponBody, nullptr);
    world->destroyObject(*p.weaponBody);
    EXPECT_EQ(p.weaponBody, nullptr);
    // The frame sweeps the destroyed weapon away with its former holder still being updated, who
    // must no longer reach for it.
    run(1);
    EXPECT_FALSE(p.dead);
}

TEST_F(LostParts, RemoveBodiesDeletesPartsAndJointsAndMarksTheDeath) {
    // The map has bodies of its own, so the person's are counted on top of this figure.
    const int bodies = world->physics.bodyCount();
    Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f));
    // One body for each of the 14 parts; the 13 joints link every part but the root to its parent.
    EXPECT_EQ(world->physics.bodyCount(), bodies + 14);
    EXPECT_EQ(world->physics.constraintCount(), 13);
    // A clock value that can be recognised, so the recorded time of death cannot be confused with
    // a default.
    world->time.clock = 7.0f;
    p.removeBodies(*world);
    EXPECT_EQ(world->physics.bodyCount(), bodies);
    EXPECT_EQ(world->physics.constraintCount(), 0);
    EXPECT_FALSE(p.hasAnyPart());
    EXPECT_TRUE(p.dead);
    EXPECT_FLOAT_EQ(p.deathTime, 7.0f) << "a living person's removal still records when it died";
    p.removeBodies(*world);
    EXPECT_FLOAT_EQ(p.deathTime, 7.0f);
    p.update(*world, kFrame);  // a person without parts is not updated
    // The age stays 0, which shows that the update returned before it advanced anything.
    EXPECT_FLOAT_EQ(p.age, 0.0f);
}

TEST_F(LostParts, StatusLineNamesEveryState) {
    Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f));
    EXPECT_EQ(p.statusText(), "de pie sangre=5.00L (0.000 L/s) dolor=0 ");
    p.cuffed = true;
    p.tied = true;
    p.surrendered = true;
    p.limp[1] = 0.2f;
    p.coverWoundTime = 3.0f;
    // The line shows the sum over all parts: 0.05 and 0.012 give the 0.062 L/s expected below. The
    // pain of 42.4 is printed without decimals, as 42.
    p.coveredWoundPart = PartChest;
    p.bleedRate[PartChest] = 0.05f;
    p.bleedRate[PartLeftThigh] = 0.012f;
    p.pain = 42.4f;
    p.heartWound = p.lungWound = p.gutWound = p.spineWound = true;
    p.concussion = 1.0f;
    p.boneBroken[PartRightForearm] = true;
    p.boneBroken[PartLeftShin] = true;
    p.arteryCut[PartLeftThigh] = true;
    EXPECT_EQ(p.statusText(),
              "[ESPOSADO] [RENDIDO] [cojea] [tapa herida] de pie sangre=5.00L (0.062 L/s) dolor=42 [corazon] [pulmon] "
              "[abdomen] [columna] [conmocion] [brazo roto] [pierna rota] [arteria] ");
    p.cuffed = false;
    // Cuffed and tied are both set above, yet only the cuffs were named; the tie shows once they
    // are off. A find position of 0 means the line begins with this tag.
    EXPECT_EQ(p.statusText().rfind("[ATADO] ", 0), 0u);
    p.fall(*world);
    EXPECT_NE(p.statusText().find("[se arrastra] EN EL PISO"), std::string::npos) << "down, unable to stand";
    p.unconscious = true;
    EXPECT_NE(p.statusText().find("INCONSCIENTE"), std::string::npos);
    // Unconsciousness takes the place of the crawling tag, though the person is just as much down
    // as before.
    EXPECT_EQ(p.statusText().find("[se arrastra]"), std::string::npos);
    p.die(*world);
    EXPECT_NE(p.statusText().find("MUERTO"), std::string::npos);
    // Values the line cannot hold stay inside its 256 bytes.
    p.blood = 1e30f;
    p.pain = -1e30f;
    // In fixed notation 1e30 alone fills 31 digits, so two such numbers on top of all the tags put
    // the limit under strain.
    EXPECT_LT(p.statusText().size(), 256u);
}

// ---------------------------------------------------------------------------
// Removal in two phases
// ---------------------------------------------------------------------------
using PeopleRemoval = PeopleWorld;

TEST_F(PeopleRemoval, RefsReadNullAfterTheSweepAndANewPersonIsNotTheOld) {
    Person& p = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f));
    Person* old = &p;
    // Taken before the removal, like the two holders below, so that the same reference can be
    // followed through both phases.
    const Ref<Person> ref(old);
    world->player.humanShield = Ref<Person>(old);
    world->weapons.grab.person = Ref<Person>(old);
    // The grab also keeps a bare body id, which has to be cleared with the person because the body
    // is freed at once.
    world->weapons.grab.bodyId = p.parts[PartChest]->body;
    world->removePerson(0);
    // Bodies freed and the holders the World keeps cleared at once; the record waits for the sweep.
    EXPECT_FALSE(p.hasAnyPart());
    EXPECT_FALSE(world->hasPerson(ref));
    EXPECT_FALSE(world->player.humanShield);
    EXPECT_EQ(world->weapons.grab.bodyId, kInvalidBodyId);
    // Between removal and sweep the reference still finds the record, so a non-null Ref does not
    // prove that the person is in the world; hasPerson answers that.
    EXPECT_EQ(ref.get(), old);
    EXPECT_EQ(world->people.list.size(), 1u);
    // The list still has one entry, but lookups from the end already pass over it.
    EXPECT_EQ(world->personFromEnd(0), nullptr);
    run(1);
    EXPECT_TRUE(world->people.list.empty());
    EXPECT_EQ(ref.get(), nullptr);
    // Whatever address the next person gets, the old reference never finds it.
    Person& next = spawnAt(glm::vec3(1.0f, 0.0f, 4.0f));
    // The allocator may hand the new person the old address, so a Ref that compared addresses
    // alone could come back to life here.
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_TRUE(Ref<Person>(&next));
}

TEST_F(PeopleRemoval, TheSweepKeepsTheOrderOfTheOthers) {
    Person& a = spawnAt(glm::vec3(-2.0f, 0.0f, 4.0f));
    Person& b = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f));
    Person& c = spawnAt(glm::vec3(2.0f, 0.0f, 4.0f));
    // The middle one is removed because a sweep that moved the last entry into the gap would go
    // unnoticed with either end.
    world->removePerson(b);
    world->removePerson(7);  // out of range: nothing
    world->removePerson(-1);
    run(1);
    ASSERT_EQ(world->people.list.size(), 2u);
    EXPECT_EQ(world->people.list[0].get(), &a);
    EXPECT_EQ(world->people.list[1].get(), &c);
}

TEST_F(PeopleRemoval, ALevelResetLeavesNoPersonBodyOrJoint) {
    // Resetting first makes the baseline a freshly reset level, so the figures at the end are
    // compared with like.
    world->resetLevel();
    const int bodies = world->physics.bodyCount();
    const int objects = world->objectCount();
    const int serial = world->people.personSerial;
    // Every second person is armed, so weapon bodies have to go too. These four and the two below
    // make the six serials expected at the end.
    for (int i = 0; i < 4; ++i) spawnAt(glm::vec3(float(i) * 1.5f, 0.0f, 5.0f), -1, false, 0, i % 2 == 0);
    spawnAt(glm::vec3(0.0f, 0.0f, 8.0f)).fall(*world);
    Person& dead = spawnAt(glm::vec3(2.0f, 0.0f, 8.0f));
    dead.dismember(*world, PartLeftThigh);
    // Half a second of play lets the fallen, the maimed and the standing reach different states
    // before the reset has to clear them all.
    run(30);
    world->resetLevel();
    EXPECT_TRUE(world->people.list.empty());
    EXPECT_EQ(world->physics.bodyCount(), bodies);
    EXPECT_EQ(world->physics.constraintCount(), 0);
    EXPECT_EQ(world->objectCount(), objects);
    EXPECT_EQ(world->people.personSerial, serial + 6) << "serials are never reset";
}

TEST_F(PeopleRemoval, PendingDeathsKillOnlyThoseStillThere) {
    Person& a = spawnAt(glm::vec3(-2.0f, 0.0f, 4.0f));
    Person& b = spawnAt(glm::vec3(2.0f, 0.0f, 4.0f));
    world->pendingDeaths.push_back(Ref<Person>(&a));
    world->pendingDeaths.push_back(Ref<Person>(&b));
    // The queue still refers to this person after the removal, so the frame has to pass over that
    // entry and empty the queue all the same.
    world->removePerson(b);
    run(1);
    EXPECT_TRUE(a.dead);
    EXPECT_TRUE(world->pendingDeaths.empty());
    // One is dead and the other is gone, so neither may be counted.
    EXPECT_EQ(world->livingPeopleCount(), 0);
}

TEST_F(PeopleRemoval, QueriesOnPeopleAndTheirParts) {
    Person& a = spawnAt(glm::vec3(-2.0f, 0.0f, 4.0f));
    Person& b = spawnAt(glm::vec3(2.0f, 0.0f, 4.0f));
    // Index 0 is the newest person and higher ones go back in time, so the second spawned comes
    // first.
    EXPECT_EQ(world->personFromEnd(0), &b);
    EXPECT_EQ(world->personFromEnd(1), &a);
    EXPECT_EQ(world->personFromEnd(2), nullptr);
    EXPECT_EQ(world->livingPeopleCount(), 2);
    a.die(*world);
    glm::vec3 p(0.0f);
    ASSERT_TRUE(world->livingPersonPosition(0, p));
    EXPECT_EQ(p, b.position);
    EXPECT_FALSE(world->livingPersonPosition(1, p));
    ASSERT_TRUE(world->personPartPosition(0, PartHead, p));
    EXPECT_EQ(p, partPosition(b, PartHead));
    // Parts run from 0 to 13, so 14 is the first index past the end.
    EXPECT_FALSE(world->personPartPosition(0, 14, p));
    EXPECT_EQ(world->bodyPartPosition(&b, PartLeftFoot), partPosition(b, PartLeftFoot));
    EXPECT_EQ(world->bodyPartPosition(nullptr, 0), glm::vec3(0.0f));
    EXPECT_TRUE(world->isPersonAlive(&b));
    EXPECT_FALSE(world->isPersonAlive(&a));
    EXPECT_TRUE(world->isLivingPersonPart(b.parts[PartChest]->body));
    EXPECT_FALSE(world->isLivingPersonPart(a.parts[PartChest]->body));
    // Dying does not set the pose by itself; it shows only after the frames below have updated the
    // body.
    EXPECT_EQ(world->personPoseState(&a), DownPoseNone);
    run(10);
    EXPECT_EQ(world->personPoseState(&a), DownPoseDying);
    EXPECT_GT(world->personTone(&a), 0.0f);
}

TEST_F(PeopleRemoval, TheNearestLivingPartIsTheOneNearestTheEyeThatStillHangsOn) {
    // An unlikely starting value, so that a write without any person to find would be noticed.
    glm::vec3 p(7.0f);
    EXPECT_FALSE(world->nearestLivingPartPosition(PartChest, p));
    EXPECT_EQ(p, glm::vec3(7.0f)) << "nothing written without anyone";

    const glm::vec3 eye = world->cameraEye();
    // Both stand in line with the eye, 3 m and 8 m away, so the order of distance is beyond doubt.
    Person& near = spawnAt(eye + glm::vec3(0.0f, 0.0f, -3.0f));
    Person& far = spawnAt(eye + glm::vec3(0.0f, 0.0f, -8.0f));
    ASSERT_TRUE(world->nearestLivingPartPosition(PartChest, p));
    EXPECT_EQ(p, partPosition(near, PartChest));

    // A forearm cut off the nearer one: its own forearm no longer counts.
    near.dismember(*world, PartLeftForearm);
    ASSERT_TRUE(world->nearestLivingPartPosition(PartLeftForearm, p));
    // The search goes part by part: the nearer person still lives, but the cut forearm sends the
    // answer on to the farther one.
    EXPECT_EQ(p, partPosition(far, PartLeftForearm));
    far.die(*world);
    // Now one is alive without that forearm and the other has it but is dead, so nobody qualifies.
    EXPECT_FALSE(world->nearestLivingPartPosition(PartLeftForearm, p));
    EXPECT_FALSE(world->nearestLivingPartPosition(-1, p));
    EXPECT_FALSE(world->nearestLivingPartPosition(kPersonParts, p));
}
