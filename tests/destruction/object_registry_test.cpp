// The voxel object registry: registration (shape limit, centre of mass, solid
// counts), removal in two phases and the links it cuts at once (grab, person,
// door hinge), the sweep's order, the clear-gore action and a shield knocked off.
#include "object_fixture.h"
#include "world/VoxelShape.h"

using namespace objecttest;

using ObjectRegistry = ObjectWorld;

// Covers both sides of the box limit: a model that cannot be merged into few boxes falls back to a
// single one, a simple model keeps its exact boxes. The solid counts come from the voxels, so the
// fallback does not change them.
TEST_F(ObjectRegistry, RegistrationCountsTheVoxelsAndCapsTheShapeAt160Boxes) {
    // A checkerboard cannot be covered by fewer boxes than it has voxels.
    VoxelModel checker = block(12, 12, 4, MatWood);
    // Cells with an odd coordinate sum go, so no two remaining voxels share a face and no box can
    // hold more than one. Half of the 12 × 12 × 4 = 576 cells stay, which would need 288 boxes.
    carve(checker, [](int x, int y, int z) { return (x + y + z) % 2 == 1; });
    VoxelObject& many = add(checker);
    EXPECT_EQ(shapeBoxCount(world->physics.shape(many.body)), 1) << "past 160 boxes the object is one box";
    EXPECT_EQ(many.solidCount, 288);
    EXPECT_EQ(many.registeredSolid, 288);
    EXPECT_EQ(many.tag.owner, &many);
    // The body's user data encodes the address of the tag inside the object, and the tag's owner
    // points at the object, so a body leads back to its voxels.
    EXPECT_EQ(world->physics.userData(many.body), tagUserData(&many.tag));

    VoxelModel two = block(6, 2, 2, MatWood);
    // Without columns 2 and 3 of the six, two separate 2 × 2 × 2 blocks remain, one box each.
    carve(two, [](int x, int, int) { return x >= 2 && x <= 3; });
    VoxelObject& few = add(two);
    EXPECT_EQ(shapeBoxCount(world->physics.shape(few.body)), 2);
    EXPECT_GT(few.serial, many.serial);
}

TEST_F(ObjectRegistry, ABodyPartKeepsItsCentreOfMassAtTheGridCentre) {
    VoxelModel lopsided = block(8, 8, 8, MatFlesh);
    // Only x = 5 to 7 stay solid. Their middle is at 6.5 voxels and the grid's at 4, so the
    // voxels' own centre of mass lies 2.5 × 0.05 = 0.125 m off the grid centre.
    carve(lopsided, [](int x, int, int) { return x < 5; });
    for (const bool part : {false, true}) {
        VoxelObjectPtr object = makeVoxelObject();
        object->model = lopsided;
        // The flag is the only difference between the two passes, so it alone decides where the
        // centre of mass goes.
        object->balancerPart = part;
        BodySpec spec;
        spec.position = glm::vec3(0.0f, 5.0f, 0.0f);
        VoxelObject* o = world->addObject(std::move(object), spec);
        const float offset = glm::length(world->physics.centerOfMassPosition(o->body) - spec.position);
        if (part) {
            EXPECT_LT(offset, 1e-4f);
        } else {
            EXPECT_GT(offset, 0.05f) << "a prop's mass sits in its voxels";
        }
    }
}

// Removal has two phases: destroyObject only marks the object, and purgeRemovedObjects takes it
// off the list and frees its body. Code that runs between the two still finds a valid body.
TEST_F(ObjectRegistry, ADestroyedObjectStaysListedUntilTheSweep) {
    VoxelObject& object = add(block(2, 2, 2, MatWood));
    // The id is copied first because the object itself is gone once the sweep has run.
    const BodyId body = object.body;
    world->destroyObject(object);
    // Marking the same object twice and passing null must both be harmless, since several causes
    // can destroy one object in the same frame.
    world->destroyObject(object);
    world->destroyObject(nullptr);
    EXPECT_TRUE(object.destroyed);
    EXPECT_TRUE(listed(object));
    EXPECT_TRUE(world->physics.isValid(body)) << "the body stays until the sweep";
    world->purgeRemovedObjects();
    EXPECT_TRUE(world->objects.empty());
    EXPECT_FALSE(world->physics.isValid(body));
}

// The sweep fills a gap with the last entry instead of shifting the rest, so list order is not
// stable: first, second, third becomes third, second. An index into the list does not survive a
// sweep.
TEST_F(ObjectRegistry, TheSweepMovesTheLastObjectIntoARemovedOnesSlot) {
    VoxelObject& first = add(block(1, 1, 1, MatWood));
    VoxelObject& second = add(block(1, 1, 1, MatWood));
    VoxelObject& third = add(block(1, 1, 1, MatWood));
    world->destroyObject(first);
    world->purgeRemovedObjects();
    ASSERT_EQ(world->objects.size(), 2u);
    EXPECT_EQ(world->objects[0].get(), &third);
    EXPECT_EQ(world->objects[1].get(), &second);

    // Several marked in a row, the last among them.
    VoxelObject& fourth = add(block(1, 1, 1, MatWood));
    // The list is now third, second, fourth. The entry moved into slot 0 is fourth, which is
    // marked too, so the sweep has to check a slot again after filling it.
    world->destroyObject(third);
    world->destroyObject(fourth);
    world->purgeRemovedObjects();
    ASSERT_EQ(world->objects.size(), 1u);
    EXPECT_EQ(world->objects[0].get(), &second);
}

TEST_F(ObjectRegistry, DestroyingADoorLeafRemovesItsHingeAtOnce) {
    const Door door = hangLeaf();
    VoxelObject& leaf = *door.object;
    world->indoor.doors.push_back(door);
    // The id is kept apart because destroying the leaf resets the one in the door entry.
    const ConstraintId id = door.hinge;
    ASSERT_TRUE(world->physics.isConstraintValid(id));

    world->destroyObject(leaf);
    ASSERT_EQ(world->indoor.doors.size(), 1u) << "the entry stays";
    EXPECT_EQ(world->indoor.doors[0].object, nullptr);
    EXPECT_EQ(world->indoor.doors[0].hinge, kInvalidConstraintId);
    EXPECT_FALSE(world->physics.isConstraintValid(id));
    // From here an entry that has already lost its leaf and hinge is broken again: no constraint
    // may go and no particles may appear.
    const int constraints = world->physics.constraintCount();
    world->breakDoorHinge(world->indoor.doors[0]);
    EXPECT_EQ(world->physics.constraintCount(), constraints);
    EXPECT_EQ(world->particleCount(), 0) << "a door without hinge breaks nothing";
}

TEST_F(ObjectRegistry, DestroyingWhatThePlayerGrabsReleasesTheGrab) {
    VoxelObject& crate = add(block(4, 4, 4, MatWood));
    world->weapons.grab.bodyId = crate.body;
    world->destroyObject(crate);
    EXPECT_EQ(world->weapons.grab.bodyId, kInvalidBodyId);

    Person& person = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f));
    // The grab holds the chest, but it also names the person, so losing the forearm, a different
    // body, is enough to end it.
    world->weapons.grab.bodyId = person.parts[PartChest]->body;
    world->weapons.grab.person = Ref<Person>(&person);
    world->destroyObject(*person.parts[PartLeftForearm]);
    EXPECT_EQ(world->weapons.grab.bodyId, kInvalidBodyId) << "one part of a grabbed person releases the grab";
    EXPECT_FALSE(world->weapons.grab.person);

    VoxelObject& other = add(block(4, 4, 4, MatWood));
    world->weapons.grab.bodyId = person.parts[PartChest]->body;
    world->destroyObject(other);
    EXPECT_EQ(world->weapons.grab.bodyId, person.parts[PartChest]->body) << "another object leaves the grab alone";
}

TEST_F(ObjectRegistry, DestroyingABodyPartOrAHeldWeaponCutsThePersonsLinkOnce) {
    Person& person = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f), -1, false, 0, true);
    // Counted after the spawn, so the number includes the person's parts and the gun. The gun and
    // the forearm account for the two missing at the end.
    const size_t objects = world->objects.size();
    VoxelObject* gun = person.weaponBody;
    ASSERT_NE(gun, nullptr);
    world->destroyObject(*gun);
    EXPECT_EQ(person.weaponBody, nullptr);
    EXPECT_EQ(gun->holder, nullptr);

    VoxelObject* forearm = person.parts[PartLeftForearm];
    world->destroyObject(*forearm);
    EXPECT_EQ(forearm->ownerPerson, nullptr);
    EXPECT_EQ(person.parts[PartLeftForearm], nullptr);
    EXPECT_FALSE(person.dead);
    // Pain and blood are read after the first removal. The second call finds the link already cut
    // and must not make the person pay again.
    const float pain = person.pain;
    const float blood = person.blood;
    world->destroyObject(*forearm);
    EXPECT_FLOAT_EQ(person.pain, pain);
    EXPECT_FLOAT_EQ(person.blood, blood);
    run(1);
    EXPECT_EQ(world->objects.size(), objects - 2) << "both are swept at the end of the frame";
}

TEST_F(ObjectRegistry, DeadBarricadesLeaveTheListInTheSweepInOrder) {
    VoxelObject& a = add(block(2, 2, 2, MatWood), glm::vec3(0.0f, 0.5f, 0.0f), true);
    VoxelObject& b = add(block(2, 2, 2, MatWood), glm::vec3(3.0f, 0.5f, 0.0f), true);
    VoxelObject& c = add(block(2, 2, 2, MatWood), glm::vec3(6.0f, 0.5f, 0.0f), true);
    // The list holds plain pointers, so the sweep must drop b before it dangles. The null entry
    // goes with it, and a and c keep their order, unlike in the object list.
    world->objectDamage.barricades = {&a, &b, nullptr, &c};
    world->destroyObject(b);
    world->purgeRemovedObjects();
    EXPECT_EQ(world->objectDamage.barricades, (std::vector<VoxelObject*>{&a, &c}));
}

TEST_F(ObjectRegistry, ClearGoreKeepsPropsAndTheLivingAndTakesLoosePiecesTheDeadAndTheParticles) {
    VoxelObject& prop = add(block(4, 4, 4, MatWood), glm::vec3(2.0f, 0.5f, 0.0f));
    VoxelObject& wall = add(block(4, 4, 4, MatStone), glm::vec3(-2.0f, 0.5f, 0.0f), true);
    VoxelObject& piece = add(block(3, 3, 3, MatWood), glm::vec3(0.0f, 0.5f, 2.0f));
    // This flag is what separates the piece from the prop, which is also a dynamic wooden block.
    piece.loosePiece = true;
    Person& living = spawnAt(glm::vec3(-3.0f, 0.0f, 4.0f));
    Person& dead = spawnAt(glm::vec3(3.0f, 0.0f, 4.0f));
    dead.die(*world);
    // One debris cube, one particle and one stain, so that the zero counts after clearing mean
    // something.
    world->particles.spawnDebris(glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.0f), glm::vec3(0.5f), 0.03f, false);
    world->particles.spawnParticle(glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.0f), glm::vec3(0.5f), 0.02f, false, 1.0f,
                                   false, 1.0f);
    world->particles.addSplat(glm::vec3(0.0f, 0.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f), 0.3f);
    const size_t people = world->people.list.size();
    ASSERT_FALSE(world->particles.stains.empty());

    // No purge follows here: clearGore has to sweep the objects and people it removes by itself.
    world->clearGore();
    EXPECT_TRUE(listed(prop));
    EXPECT_TRUE(listed(wall));
    EXPECT_FALSE(listed(piece));
    EXPECT_EQ(world->particleCount(), 0);
    EXPECT_EQ(world->debrisCubeCount(), 0);
    EXPECT_TRUE(world->particles.stains.empty());
    ASSERT_EQ(world->people.list.size(), people - 1);
    EXPECT_TRUE(world->hasPerson(Ref<Person>(&living)));
    for (VoxelObject* part : living.parts) ASSERT_NE(part, nullptr);
}

TEST_F(ObjectRegistry, AKnockedOffShieldFallsLooseOnce) {
    Person* bearer = world->spawnShielder(glm::vec3(0.0f, 0.0f, 4.0f));
    ASSERT_NE(bearer, nullptr);
    VoxelObject* shield = bearer->shieldBody;
    ASSERT_NE(shield, nullptr);
    world->knockShieldOff(*bearer, glm::vec3(1.5f, 0.0f, 0.0f));
    EXPECT_EQ(bearer->shieldBody, nullptr);
    EXPECT_EQ(shield->holder, nullptr) << "the bearer no longer holds it";
    EXPECT_TRUE(shield->loosePiece);
    EXPECT_TRUE(world->physics.isDynamic(shield->body));
    EXPECT_NEAR(world->physics.linearVelocity(shield->body).x, 1.5f, 1e-4f);
    EXPECT_EQ(world->shieldsKnockedOff(), 1);
    // The bearer has no shield any more, so a second knock does nothing and is not counted.
    world->knockShieldOff(*bearer, glm::vec3(1.5f, 0.0f, 0.0f));
    EXPECT_EQ(world->shieldsKnockedOff(), 1);

    // The bearer gone and the shield destroyed afterwards: nothing points back.
    world->removePerson(*bearer);
    world->purgeRemovedPeople();
    world->destroyObject(*shield);
    world->purgeRemovedObjects();
    EXPECT_FALSE(listed(*shield));
}
