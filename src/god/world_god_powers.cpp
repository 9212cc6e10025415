// God mode's one-click powers (categories 1 to 5 of the tool table): people,
// lightning, fire, ice, blasts, meteors, a tornado, black holes, blood rain,
// traps, fear, fury, calm and animals at the point under the cursor. Also the two
// powers that go on working in the physics sub-step: the people shocked by
// lightning and the furious people's punches.
//
// Every power hands its work to the subsystem that owns it (spawning, fire, ice,
// blasts, disasters, shredders, mines, animals); this file only aims and fixes
// the numbers handed over.
#include <algorithm>
#include <cmath>
#include <vector>

#include "animals/AnimalKinds.h"
#include "animals/Quadruped.h"
#include "audio/Audio.h"
#include "people/BloodLoss.h"
#include "people/Person.h"
#include "terrain/MapBuild.h"
#include "voxel/PropModels.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "world/BodyTag.h"
#include "world/World.h"

namespace {

constexpr uint32_t kViewLayers = 7;  // static, moving, debris
constexpr uint32_t kStaticLayer = 1;
constexpr float kPowerRange = 400.0f;
constexpr uint32_t kBloodRainMutator = 1u << 13;

// Raises a person built this frame by `dy` metres, bodies and all. The
// streamed maps stand a new person on the first surface below its point, so
// the falling crowd is lifted back to where it is dropped from.
void liftNewPerson(Physics& physics, Person& person, float dy) {
    // The position, each remaining part and the weapon get the same offset, so the pose and the
    // grip stay as they were built. Moving only some of them would pull the person apart.
    const glm::vec3 up(0.0f, dy, 0.0f);
    person.position += up;
    for (VoxelObject* part : person.parts)
        if (part != nullptr && physics.isValid(part->body)) physics.setPosition(part->body, physics.bodyPosition(part->body) + up);
    if (person.weaponBody != nullptr && physics.isValid(person.weaponBody->body)) {
        physics.setPosition(person.weaponBody->body, physics.bodyPosition(person.weaponBody->body) + up);
        person.weaponPosition += up;
    }
}

// An explosive barrel stood upright on the clicked surface itself: a click on
// a crate or a roof puts it there, not on the terrain underneath.
void placeGodBarrel(World& world, const glm::vec3& g) {
    VoxelObjectPtr object = makeVoxelObject();
    if (!object) return;
    buildExplosiveBarrelModel(object->model, int(rngMod(rng(), 10000u)));
    object->explosive = true;
    // The height comes from the finished model, so this has to follow the build call. A model 20
    // voxels high at 0.05 m gives a half of 0.5 m, and the body is placed 0.52 m above the click,
    // leaving 2 cm of clearance.
    const float half = float(object->model.ny) * object->model.voxelSize * 0.5f;
    BodySpec spec = propBodySpec(object->model, g + glm::vec3(0.0f, half + 0.02f, 0.0f), true, 30.0f);
    // The spec is built before this line because the move empties `object`, and the spec reads its
    // model.
    world.addObject(std::move(object), spec);
}

// The voxel object a ray hit, or null (terrain, debris and the like).
VoxelObject* hitObject(const RayHit& hit) {
    // The owner pointer is untyped; the cast is valid only because the tag was first checked to be
    // of the VoxelObject kind.
    const BodyTag* tag = tagOfKind(hit.userData, BodyKind::VoxelObject);
    return tag != nullptr ? static_cast<VoxelObject*>(tag->owner) : nullptr;
}

bool usablePart(const VoxelObject* part) { return part != nullptr && !part->destroyed; }

// A ring of particles and a light in the mind tools' colour.
void mindRing(World& world, const glm::vec3& p, float radius, const glm::vec3& colour) {
    for (int i = 0; i < 60; ++i) {
        const float a = float(i) / 60.0f * 6.2832f;
        // The speed grows with the radius, so a wider reach opens a faster ring: a radius of 10
        // gives 12 outward and 1.8 upward.
        const glm::vec3 v(std::cos(a) * radius * 1.2f, radius * 0.15f * 1.2f, std::sin(a) * radius * 1.2f);
        world.particles.spawnParticle(p + glm::vec3(0.0f, 0.3f, 0.0f), v, colour, 0.05f, false, 0.0f, true, 0.6f);
    }
    world.addLight(p + glm::vec3(0.0f, 1.0f, 0.0f), colour * 8.0f, radius, 0.4f);
}

}  // namespace

// ---------------------------------------------------------------------------
// Dispatcher
// ---------------------------------------------------------------------------
void World::useGodPower(const glm::vec3& origin, const glm::vec3& dir) {
    // Aim: the first thing along the ray, and the ground behind the cursor.
    RayHit hit;
    // With nothing under the cursor within range the click does nothing, and this holds even for
    // powers that ignore the point, such as the blood rain switch.
    if (!physics.rayCast(origin, dir, kPowerRange, hit, BodyFilter{}, kViewLayers)) return;
    const glm::vec3 P = hit.point;
    const glm::vec3 N = hit.normal;
    VoxelObject* object = hitObject(hit);
    RayHit groundHit;
    // A second ray against the static layer alone passes through people and loose objects to what
    // lies behind them. The normal test accepts slopes up to about 72 degrees from level and turns
    // down walls and ceilings.
    const bool ground = physics.rayCast(origin, dir, kPowerRange, groundHit, BodyFilter{}, kStaticLayer) &&
                        groundHit.normal.y > 0.3f;
    // Meaningful only while `ground` is true, so each use below either returns first without
    // ground or falls back to P.
    const glm::vec3 G = groundHit.point;
    uint64_t& random = rng();
    const int tool = selectedGodTool();
    auto click = [&](float volume) {
        if (audio) audio->play(Sfx::ui_click, std::nullopt, volume, 0.08f, 1.0f);
    };

    switch (god.category) {
        case 1: {  // GENTE
            const glm::vec3 B = (ground ? G : P) + glm::vec3(0.0f, 0.05f, 0.0f);
            // Tools 0 to 3 put people down where they stand and need real ground. The falling
            // crowd and the team fight may start from any hit point.
            if (tool <= 3 && !ground) return;
            if (tool <= 2) {
                spawnPerson(tool == 1, B, tool == 2, 0, -1);
                click(0.6f);
            } else if (tool == 3) {
                for (int i = 0; i < 6; ++i) {
                    // The draws go into named variables because C++ leaves the evaluation order of
                    // function arguments open; this keeps the sequence from the shared generator
                    // fixed. The same pattern recurs wherever several draws feed one vector.
                    const float rx = rngFloat(random);
                    const float rz = rngFloat(random);
                    spawnPerson(false, B + glm::vec3(5.0f * rx - 2.5f, 0.0f, 5.0f * rz - 2.5f), false, 0, -1);
                }
                click(0.6f);
            } else if (tool == 4) {
                // Eight people dropped from 25 to 40 m, limp and tumbling.
                for (int i = 0; i < 8; ++i) {
                    const float rx = rngFloat(random);
                    const float ry = rngFloat(random);
                    const float rz = rngFloat(random);
                    const glm::vec3 drop = B + glm::vec3(8.0f * rx - 4.0f, 15.0f * ry + 25.0f, 8.0f * rz - 4.0f);
                    Person* person = spawnPerson(false, drop, false, 0, -1);
                    if (person == nullptr) continue;
                    // Lifts by the missing height only, so a person who already stands at the drop
                    // point is not raised twice. It comes before the stun and the spin, which then
                    // act on bodies in their final place.
                    if (person->position.y < drop.y) liftNewPerson(physics, *person, drop.y - person->position.y);
                    person->addStun(*this, 3.0f);
                    for (VoxelObject* part : person->parts)
                        if (part != nullptr && isDynamicBody(part->body))
                            physics.addAngularImpulse(part->body, randomUnitVector(random) * 0.6f);
                }
                if (audio) audio->play(Sfx::bullet_whiz, std::nullopt, 0.8f, 0.08f, 1.0f);
            } else if (tool == 5) {
                // A SWAT team on one side, five armed terrorists 18 m across the view.
                const glm::vec3 s =
                    9.0f * glm::normalize(glm::vec3(-(dir.z + 0.0001f), 0.0f, dir.x + 0.0001f));
                // s is a level vector 9 m long across the view, so the two sides start 18 m apart.
                // Each height is read from the terrain at its own spot, because the clicked height
                // need not hold 9 m away.
                glm::vec3 A = B - s;
                A.y = terrain.heightAt(A.x, A.z) + 0.05f;
                spawnSwatTeam(A);
                // Goes through the whole list, so squad members from earlier clicks get the order
                // as well as the new team.
                for (const PersonPtr& person : people.list)
                    if (person->isSquad) person->squadOrder = 1;
                for (int i = 0; i < 5; ++i) {
                    const float rx = rngFloat(random);
                    const float rz = rngFloat(random);
                    glm::vec3 q = B + s + glm::vec3(5.0f * rx - 2.5f, 0.0f, 5.0f * rz - 2.5f);
                    q.y = terrain.heightAt(q.x, q.z) + 0.05f;
                    if (Person* enemy = spawnPerson(false, q, false, 0, 2)) enemy->alertTo(A);
                }
                if (audio) audio->play(Sfx::radio_beep, std::nullopt, 0.9f, 0.08f, 1.0f);
            }
            return;
        }
        case 2:  // PODERES
            switch (tool) {
                case 0: strikeLightning(P); break;
                case 1:
                    if (object != nullptr) {
                        igniteObjectAlongRay(*object, P, dir);
                    } else {
                        igniteTerrainNear(P);
                    }
                    playSound(Sfx::flamethrower, P, 0.8f, 0.08f);
                    break;
                case 2: {
                    bool frozeOne = false;
                    if (object != nullptr) {
                        Person* owner = object->ownerPerson;
                        // The sound below plays only if somebody or something was newly frozen.
                        // Animals are looked up only when the object has no owning person, so a
                        // click on an already frozen person changes nothing.
                        if (owner != nullptr && !owner->frozen && owner->hasAnyPart()) {
                            freezePerson(*owner);
                            frozeOne = true;
                        } else if (owner == nullptr) {
                            Quadruped* animal = findQuadrupedByPart(*object);
                            if (animal != nullptr && !animal->frozen) {
                                animal->freeze(*this);
                                frozeOne = true;
                            }
                        }
                    }
                    if (frozeOne) playSound(Sfx::freeze_spray, P, 0.9f, 0.08f);
                    break;
                }
                // The centre is moved 0.2 m out along the normal so that the blast starts in front
                // of the surface and not on it.
                case 3: explode(P + N * 0.2f, 1.2f, true, 1.0f); break;
                case 4:
                    // Three meteors from 40 m behind their targets along the view, staggered in height.
                    for (int i = 0; i < 3; ++i) {
                        const float tx = rngFloat(random);
                        const float tz = rngFloat(random);
                        const glm::vec3 T = P + glm::vec3(4.0f * tx - 2.0f, 0.0f, 4.0f * tz - 2.0f);
                        const float a = god.cameraYaw + 0.6f * rngFloat(random) - 0.3f;
                        // Heading a is the camera's yaw with up to 0.3 radians either way, and
                        // subtracting its sine and cosine starts the meteor behind the target. The
                        // heights of 65, 77 and 89 m over 40 m of ground give paths of about 76,
                        // 87 and 98 m.
                        const glm::vec3 S(T.x - std::sin(a) * 40.0f, P.y + 65.0f + 12.0f * float(i), T.z - std::cos(a) * 40.0f);
                        Meteor meteor;
                        meteor.position = S;
                        meteor.velocity = glm::normalize(T - S) * (40.0f + 8.0f * rngFloat(random));
                        meteor.size = 0.9f + 0.6f * rngFloat(random);
                        meteor.spin = 6.28f * rngFloat(random);
                        disasters.meteors.meteors.push_back(meteor);
                    }
                    if (audio) audio->play(Sfx::meteor_whoosh, std::nullopt, 0.9f, 0.08f, 1.0f);
                    break;
                case 5: {
                    Tornado& t = disasters.tornado;
                    const int pushes = t.pushes;
                    // There is a single tornado, so a second click replaces the running one: it
                    // starts afresh at the new point with its full 30 seconds.
                    t = Tornado{};
                    t.pushes = pushes;  // the scripts' running count
                    t.active = true;
                    t.position = glm::vec3(P.x, terrain.heightAt(P.x, P.z), P.z);
                    t.heading = 6.28f * rngFloat(random);
                    t.timeLeft = 30.0f;
                    break;
                }
                case 6: spawnBlackHole(P); break;
                case 7:
                    options.mutators ^= kBloodRainMutator;
                    // The bit has just been flipped, so a clear bit here means the mutator was
                    // switched off by this click. The rain is then stopped at once; switching it
                    // on leaves the rain value alone.
                    if ((options.mutators & kBloodRainMutator) == 0u) scenario.environment.rain = 0.0f;
                    if (audio) audio->play(Sfx::thunder, std::nullopt, 0.8f, 0.08f, 1.0f);
                    break;
                default: break;
            }
            return;
        case 3:  // TRAMPAS
            if (!ground) return;
            switch (tool) {
                case 0: spawnShredder(G); break;
                // The first value is the kind that addTrap tells apart: 1 for spikes, 2 for the
                // saw. The camera's yaw becomes the trap's, so a saw's axle points along the view
                // and its blade stands across it.
                case 1: god.traps.push_back(GodTrap{1, G, god.cameraYaw, 0.0f, 0.0f}); break;
                case 2: god.traps.push_back(GodTrap{2, G, god.cameraYaw, 0.0f, 0.0f}); break;
                case 3: placeMine(G, groundHit.normal); break;
                case 4:
                    placeGodBarrel(*this, G);
                    playSound(Sfx::metal_hit, G, 0.8f, 0.08f);
                    break;
                default: break;
            }
            return;
        case 4: {  // MENTE
            const float R = tool == 1 ? 6.0f : 10.0f;
            for (const PersonPtr& ptr : people.list) {
                Person& person = *ptr;
                if (person.dead || !person.hasAnyPart() || person.isSquad) continue;
                if (glm::length(person.position - P) > R) continue;
                if (tool == 0) {
                    person.panicFrom(P, 10.0f);
                } else if (tool == 1) {
                    if (person.isZombie) continue;
                    // Setting the flag is all that is needed: updateFuriousPeople picks the person
                    // up in the next sub-step. Zombies are passed over above because that method
                    // would clear their flag again.
                    person.furious = true;
                    playPersonCry(&person, CryScream, person.position, 3, false);
                } else {
                    person.furious = false;
                    // Has to be cleared here as well: updateFuriousPeople refreshes `chasing` only
                    // for people who are still furious, so a calmed person would otherwise keep an
                    // old chase.
                    person.chasing = false;
                }
            }
            if (tool == 0)
                for (const std::unique_ptr<Quadruped>& animal : animals.list)
                    if (animal && !animal->isGone() && glm::length(animal->position - P) <= R + 4.0f) animal->scatterFrom(P);
            static constexpr glm::vec3 kColours[3] = {{0.6f, 0.4f, 1.0f}, {1.0f, 0.15f, 0.1f}, {0.4f, 1.0f, 0.6f}};
            mindRing(*this, P, R, kColours[std::clamp(tool, 0, 2)]);
            playSound(tool == 1 ? Sfx::zombie_scream : Sfx::bullet_whiz, P, 0.7f, 0.08f);
            return;
        }
        case 5: {  // ANIMALES
            if (!ground) return;
            const glm::vec3 at = G + glm::vec3(0.0f, 0.05f, 0.0f);
            if (tool == 4) {
                // Three wolves that go after the animals they find.
                for (int i = 0; i < 3; ++i) {
                    const float rx = rngFloat(random);
                    const float rz = rngFloat(random);
                    if (Dog* wolf = spawnDog(at + glm::vec3(3.0f * rx - 1.5f, 0.0f, 3.0f * rz - 1.5f), true))
                        wolf->territorial = true;
                }
            } else {
                // Indexed by tool number. Slot 4 is null because the wolves are handled above; it
                // must stay so that boar and bear keep numbers 5 and 6.
                static const QuadSpecies* (*const kSpecies[7])() = {deerSpecies, horseSpecies, cowSpecies, sheepSpecies,
                                                                    nullptr,     boarSpecies,  bearSpecies};
                if (tool < 0 || tool > 6 || kSpecies[tool] == nullptr) return;
                spawnQuadruped(*kSpecies[tool](), at, 6.28f * rngFloat(random));
            }
            click(0.6f);
            return;
        }
        default: return;
    }
}

// ---------------------------------------------------------------------------
// Lightning
// ---------------------------------------------------------------------------
void World::strikeLightning(const glm::vec3& P) {
    uint64_t& random = rng();
    // 1. The bolt: 23 points from 70 m up, jittered less toward the ground.
    const float topX = rngFloat(random);
    const float topZ = rngFloat(random);
    const glm::vec3 T = P + glm::vec3(10.0f * topX - 5.0f, 70.0f, 10.0f * topZ - 5.0f);
    std::vector<glm::vec3>& bolt = scenario.lightningBolt;
    bolt.clear();
    for (int i = 0; i <= 22; ++i) {
        glm::vec3 q = T + (P - T) * (float(i) / 22.0f);
        // The first and last points get no jitter, so the bolt ends exactly on P. In between the
        // spread shrinks with i: at i = 11, s is 0.65, which allows about 1.17 m sideways and 0.39
        // m in height.
        if (i > 0 && i < 22) {
            const float s = 1.0f - 0.7f * float(i) / 22.0f;
            const float jx = rngFloat(random);
            const float jy = rngFloat(random);
            const float jz = rngFloat(random);
            q += glm::vec3((3.6f * jx - 1.8f) * s, (1.2f * jy - 0.6f) * s, (3.6f * jz - 1.8f) * s);
        }
        bolt.push_back(q);
    }
    scenario.sinceLightning = 0.0f;

    // 2. Flash, crack and the thunder after it.
    addLight(P + glm::vec3(0.0f, 1.5f, 0.0f), glm::vec3(52.5f, 59.5f, 70.0f), 30.0f, 0.45f);
    if (audio) audio->play(Sfx::lightning_strike, std::nullopt, 1.0f, 0.06f, 1.0f);
    weather.thunderDelay = 0.45f;
    weather.thunderVolume = 1.0f;

    // 3-4. Sparks and smoke.
    for (int i = 0; i < 45; ++i) {
        const glm::vec3 v = randomUnitVector(random) * (5.0f * rngFloat(random) + 2.0f) + glm::vec3(0.0f, 3.0f, 0.0f);
        const float size = 0.015f + 0.02f * rngFloat(random);
        particles.spawnParticle(P + glm::vec3(0.0f, 0.1f, 0.0f), v, glm::vec3(0.75f, 0.85f, 1.0f), size, false, 1.0f, true,
                                0.2f + 0.4f * rngFloat(random));
    }
    for (int i = 0; i < 14; ++i) {
        const glm::vec3 at = P + randomUnitVector(random) * 0.4f;
        const float size = 0.06f + 0.06f * rngFloat(random);
        const float vx = rngFloat(random);
        const float vy = rngFloat(random);
        const float vz = rngFloat(random);
        particles.spawnParticle(at, glm::vec3(0.6f * vx - 0.3f, vy + 0.8f, 0.6f * vz - 0.3f), glm::vec3(0.18f, 0.17f, 0.16f),
                                size, false, -0.05f, false, 1.5f + 1.5f * rngFloat(random));
    }

    // 5. Loose objects thrown off the point.
    for (const VoxelObjectPtr& object : objects) {
        // Body parts are left out because the people loop below pushes them with its own falloff;
        // taking them here too would push them twice.
        if (!object || object->destroyed || object->ownerPerson != nullptr || !isDynamicBody(object->body)) continue;
        const glm::vec3 q = physics.bodyPosition(object->body);
        const float d = glm::length(q - P);
        if (d >= 4.0f) continue;
        // The push falls linearly to nothing at 4 m: an object 1 m away gets 75 and one 3 m away
        // gets 25. The 0.8 added to the height tilts it upward.
        physics.addImpulse(object->body, glm::normalize(q - P + glm::vec3(0.0f, 0.8f, 0.0f)) * (4.0f - d) * 25.0f);
    }

    // 6. People within 3.5 m (and 3 m in height): stunned, scorched, convulsing.
    for (const PersonPtr& ptr : people.list) {
        Person& person = *ptr;
        // The dead are not excluded, so a body on the ground convulses too; stepShockedPeople
        // checks again before it kills.
        if (!person.hasAnyPart() || person.frozen) continue;
        const float h = glm::length(glm::vec2(person.position.x - P.x, person.position.z - P.z));
        if (h > 3.5f || std::fabs(person.position.y - P.y) > 3.0f) continue;
        // Runs from 1 at the point to 0 at the edge and scales the scorch, the duration and the
        // push. At 1.4 m it is 0.6, which gives 5.1 seconds of convulsions.
        const float f = 1.0f - h / 3.5f;
        person.addStun(*this, 3.0f);
        person.scorch = std::min(person.scorch + 0.4f + f, 1.0f);
        // Keeps at most one entry per person. A second strike replaces the first and starts its
        // time again, instead of two entries shaking the same body.
        std::erase_if(god.shockedPeople, [&](const ShockedPerson& s) { return s.person.refersTo(&person); });
        // Within 2 m death is certain and no number is drawn; further out the chance is 40
        // percent. The death itself waits until stepShockedPeople reaches the end of the duration.
        const bool lethal = h < 2.0f || rngFloat(random) < 0.4f;
        god.shockedPeople.push_back(ShockedPerson{Ref<Person>(&person), 0.0f, 3.5f * f + 3.0f, lethal});
        for (VoxelObject* part : person.parts) {
            if (!usablePart(part) || !isDynamicBody(part->body)) continue;
            const glm::vec3 n = glm::normalize(physics.bodyPosition(part->body) - P + glm::vec3(0.0f, 1.5f, 0.0f));
            physics.addImpulse(part->body, glm::vec3(3.0f * n.x * f, (3.0f * n.y + 2.0f) * f, 3.0f * n.z * f));
        }
        VoxelObject* chest = person.parts[PartChest];
        if (h < 1.6f && usablePart(chest))
            igniteObjectAlongRay(*chest, physics.bodyPosition(chest->body), glm::vec3(0.0f, -1.0f, 0.0f));
        playPersonCry(&person, CryScream, person.position, 6, false);
        playSound(Sfx::electric_zap, person.position, 1.0f, 0.1f);
    }

    // 7. Animals within the same reach convulse, lethally when close.
    for (const std::unique_ptr<Quadruped>& ptr : animals.list) {
        if (!ptr) continue;
        Quadruped& animal = *ptr;
        if (animal.dead || animal.frozen || animal.isGone()) continue;
        const float h = glm::length(glm::vec2(animal.position.x - P.x, animal.position.z - P.z));
        if (h > 3.5f || std::fabs(animal.position.y - P.y) > 3.0f) continue;
        const float f = 1.0f - h / 3.5f;
        const bool lethal = h < 2.0f || rngFloat(random) < 0.4f;
        // Animals get no entry in shockedPeople. The same duration and lethal choice are handed to
        // the animal itself.
        animal.hurt(*this, 3.5f * f + 3.0f, lethal ? 1 : 0);
        animal.scorchBy(f + 0.4f);
        playSound(Sfx::electric_zap, animal.position, 1.0f, 0.1f);
    }
}

// ---------------------------------------------------------------------------
// Sub-step: the shocked people
// ---------------------------------------------------------------------------
void World::stepShockedPeople(float dt) {
    uint64_t& random = rng();
    std::vector<ShockedPerson>& list = god.shockedPeople;
    // The index moves on only at the end of a full pass. After drop() slot i holds what was the
    // last entry, which still needs its turn, and `entry` no longer means the same person, so each
    // drop is followed at once by continue.
    for (size_t i = 0; i < list.size();) {
        ShockedPerson& entry = list[i];
        Person* person = entry.person.get();
        auto drop = [&] {
            list[i] = list.back();
            list.pop_back();
        };
        if (person == nullptr || !person->hasAnyPart()) {
            drop();
            continue;
        }
        entry.age += dt;
        const float t = entry.age / entry.duration;
        float e = 1.0f;
        // Full strength for the first 60 percent of the time, then a linear fade broken into
        // twitches: three steps in ten get the whole faded value, the others a fifth. At t = 0.8
        // that is 0.5 or 0.1.
        if (t >= 0.6f) e = std::max(1.0f - (t - 0.6f) / 0.4f, 0.0f) * (rngFloat(random) < 0.3f ? 1.0f : 0.2f);

        person->addStun(*this, 2.0f);
        for (VoxelObject* part : person->parts) {
            if (!usablePart(part) || !isDynamicBody(part->body)) continue;
            physics.addAngularImpulse(part->body, randomUnitVector(random) * 0.9f * e);
            if (rngFloat(random) < 0.5f) physics.addImpulse(part->body, randomUnitVector(random) * 1.4f * e);
        }
        // The chance of a spark is one half at full strength and sinks to 5 percent as the fit
        // dies down.
        if (rngFloat(random) < 0.45f * e + 0.05f) {
            const VoxelObject* part = person->parts[size_t(rngMod(random, 14))];
            if (usablePart(part)) {
                const glm::vec3 at = physics.bodyPosition(part->body);
                const glm::vec3 v = randomUnitVector(random) * (2.0f * rngFloat(random) + 1.0f);
                particles.spawnParticle(at, v, glm::vec3(0.7f, 0.85f, 1.0f), 0.01f + 0.01f * rngFloat(random), false, 0.6f,
                                        true, 0.2f);
                if (rngFloat(random) < 0.3f) {
                    const float vx = rngFloat(random);
                    const float vy = rngFloat(random);
                    const float vz = rngFloat(random);
                    particles.spawnParticle(at, glm::vec3(0.4f * vx - 0.2f, 0.7f * vy + 0.5f, 0.4f * vz - 0.2f),
                                            glm::vec3(0.2f, 0.19f, 0.18f), 0.05f + 0.04f * rngFloat(random), false, -0.05f,
                                            false, 1.0f + rngFloat(random));
                }
            }
        }
        // The two floors differ just in the step where the age passes a multiple of 1.8 seconds,
        // as from 1.79 to 1.81, so the zap sounds once per interval. The last half second stays
        // quiet.
        if (std::floor((entry.age - dt) / 1.8f) != std::floor(entry.age / 1.8f) && entry.age < entry.duration - 0.5f)
            playSound(Sfx::electric_zap, person->position, 0.85f, 0.12f);
        if (entry.age >= entry.duration) {
            // Reads the entry before drop() overwrites its slot. The dead test matters because the
            // person may have died of something else during the convulsions.
            if (entry.lethal && !person->dead) person->die(*this);
            drop();
            continue;
        }
        ++i;
    }
}

// ---------------------------------------------------------------------------
// Sub-step: fury
// ---------------------------------------------------------------------------
int World::countEnraged() const {
    int n = 0;
    for (const PersonPtr& person : people.list)
        if (person->furious && !person->dead && !person->removed) ++n;  // one leaving the World rages no more
    return n;
}

// Every 0.2 seconds each furious person chooses whom to chase within 30 m; the calls in between
// look only for someone close enough to punch. Both ways meet at the same checks of posture, reach
// and cooldown before a blow lands.
void World::updateFuriousPeople(float dt) {
    uint64_t& random = rng();
    for (FuryCooldown& c : god.furyCooldowns) c.seconds -= dt;
    // One timer serves all the furious, so they choose anew in the same call and the wide search
    // is skipped in the others.
    god.furyRetargetTimer -= dt;
    const bool retarget = god.furyRetargetTimer <= 0.0f;
    if (retarget) god.furyRetargetTimer = 0.2f;

    // Whom the furious can go for: everyone standing with a body, in list order,
    // gathered once per call (and only when somebody is furious). A punch below
    // may kill one of them, so the dead flag is read again at the search.
    struct Candidate {
        glm::vec3 position;
        Person* person;
    };
    // Kept between calls so that its memory is reused. It holds plain pointers from the last
    // gathering, so nothing may read it before gather() has emptied and refilled it in the current
    // call.
    [[gnu::tls_model("initial-exec")]] thread_local std::vector<Candidate> candidates;
    bool gathered = false;
    const auto gather = [&] {
        if (gathered) return;
        gathered = true;
        candidates.clear();
        for (const PersonPtr& other : people.list)
            if (!other->dead && other->hasAnyPart()) candidates.push_back(Candidate{other->position, other.get()});
    };
    // The nearest other living person within reach (the last of equals, as the
    // list runs); null when nobody is that close.
    const auto nearest = [&](const Person& attacker, float reach, float& distance) -> Person* {
        Person* found = nullptr;
        // Distances are compared squared, and the search starts at the reach itself, so anybody
        // further away is rejected by the same test that keeps the nearest.
        float best = reach * reach;
        for (const Candidate& c : candidates) {
            const glm::vec3 d = c.position - attacker.position;
            const float d2 = glm::dot(d, d);
            if (d2 > best || c.person == &attacker || c.person->dead) continue;
            best = d2;
            found = c.person;
        }
        // With nobody found this is simply the reach, for example 30, so callers must test the
        // returned pointer before trusting the distance.
        distance = std::sqrt(best);
        return found;
    };
    const auto cooldownOf = [&](const Person& attacker) {
        return std::find_if(god.furyCooldowns.begin(), god.furyCooldowns.end(),
                            [&](const FuryCooldown& c) { return c.person.refersTo(&attacker); });
    };

    for (const PersonPtr& ptr : people.list) {
        Person& attacker = *ptr;
        if (!attacker.furious) continue;
        // Fury cannot stay on the dead, people without parts, zombies or squad members, wherever
        // the flag was set. Clearing it here saves the other code from repeating the test.
        if (attacker.dead || !attacker.hasAnyPart() || attacker.isZombie || attacker.isSquad) {
            attacker.furious = false;
            continue;
        }
        gather();
        Person* target = nullptr;
        float best = 0.0f;
        if (retarget) {
            // Choosing whom to chase looks 30 m round.
            target = nearest(attacker, 30.0f, best);
            attacker.chasing = target != nullptr;
            // A copy of the target's place and not a link to it, so the attacker heads for where
            // the target was at the last choice, until the next one.
            if (target != nullptr) attacker.chasePoint = glm::vec2(target->position.x, target->position.z);
        } else {
            // Between choices only a punch can follow, and only from someone up and
            // off cooldown at arm's length: the nearest within 1.3 m is the nearest.
            if (attacker.posture == PostureDown) continue;
            const auto waiting = cooldownOf(attacker);
            if (waiting != god.furyCooldowns.end() && waiting->seconds > 0.0f) continue;
            target = nearest(attacker, 1.3f, best);
        }
        // The retarget branch has looked at neither posture nor reach, so both are tested here,
        // and its cooldown just below. The null test comes first because `best` says nothing
        // without a target.
        if (target == nullptr || attacker.posture == PostureDown || best > 1.3f) continue;

        auto found = cooldownOf(attacker);
        if (found == god.furyCooldowns.end()) {
            god.furyCooldowns.push_back(FuryCooldown{Ref<Person>(&attacker), 0.0f});
            // Taken again because push_back may move the vector's storage, which would leave the
            // old iterator invalid.
            found = god.furyCooldowns.end() - 1;
        }
        if (found->seconds > 0.0f) continue;
        found->seconds = 0.5f + 0.4f * rngFloat(random);

        // The punch: the head now and then, else the chest or the belly.
        int part = PartHead;
        // The head is hit 45 percent of the time. The remaining 55 percent are split evenly by a
        // second draw, about 27 percent each for chest and belly.
        if (rngFloat(random) >= 0.45f) part = rngFloat(random) < 0.5f ? PartChest : PartAbdomen;
        VoxelObject* object = target->parts[size_t(part)];
        if (object == nullptr) object = target->parts[PartChest];
        if (object == nullptr || object->destroyed) continue;
        const glm::vec3 Q = physics.bodyPosition(object->body);
        const glm::vec3 A = attacker.position;
        // The fixed height part gives each blow the same slight lift whatever the difference in
        // height, and keeps the vector from being zero when attacker and part share a spot.
        const glm::vec3 direction = glm::normalize(glm::vec3(Q.x - A.x + 0.0001f, 0.2501f, Q.z - A.z + 0.0001f));
        target->bluntHit(*this, part, 0.6f + 0.5f * rngFloat(random));
        takeBlood(*target, part == PartHead ? 0.35f : 0.2f);
        if (rngFloat(random) < 0.35f) target->addStun(*this, 1.2f);
        if (isDynamicBody(object->body)) physics.addImpulse(object->body, direction * 45.0f);
        particles.spawnBlood(Q, direction, 10, 0.5f, 1.0f, 3.0f, target->customBloodColor());
        playSound(rngFloat(random) < 0.5f ? Sfx::kick_hit : Sfx::bat_hit, Q, 0.9f, 0.15f);

        // Fury spreads: a punched bystander hits back now and then, else runs.
        const bool catches = !target->dead && !target->isZombie && !target->furious && !target->isSquad;
        // The state is read after the blow, so a victim killed by it cannot catch the fury. One
        // who does and stands later in the list already takes a turn in this same loop.
        if (catches && rngFloat(random) < 0.3f) {
            target->furious = true;
        } else {
            target->panicFrom(A, 6.0f);
        }
    }
    // Drops the cooldowns of people who no longer exist. It runs after the loop, where no iterator
    // into the list is still in use.
    std::erase_if(god.furyCooldowns, [](const FuryCooldown& c) { return !c.person; });
}
